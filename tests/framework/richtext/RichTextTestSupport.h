/*
 * Gives the tests a running GUI application, widens their RTF bytes to UTF-16 and prints a
 * finished document as text that one string comparison can check. Dump starts at the root frame;
 * DumpFrame walks blocks and tables in document order, hands blocks to DumpBlock and calls itself
 * for a child frame that is no table. Margins, breaks and colours are printed only where they are
 * set, so an unwanted one shows as extra text in a failed comparison.
 */
#pragma once
// Shared by the rich-text tests: a GUI application for text layout and a
// readable dump of what a document holds.
#include "framework/richtext/RtfReader.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rttest {

inline void EnsureApp()
{
    if (QGuiApplication::instance()) return;
    // Qt keeps references to argc and argv for as long as the application lives, so they are
    // static, as is the application, which is not deleted.
    static int argc = 1;
    static char name[] = "richtext_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

inline std::string Utf8(const QString& s)
{
    return s.toStdString();
}

// One line per block: its paragraph settings, then its runs as
// [text|flags]. Tables show as "table RxC" followed by their cells' blocks.
inline std::string DumpBlock(const QTextBlock& b)
{
    QTextBlockFormat bf = b.blockFormat();
    std::string s = "P";
    Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    s += (a & Qt::AlignHCenter) ? " c" : (a & Qt::AlignRight) ? " r" : (a & Qt::AlignJustify) ? " j" : " l";
    // Rounds to hundredths, so lengths converted from twips compare as short text: 66.6667 prints
    // as 66.67 and 12.0 as 12.
    auto num = [](double v) { return QString::number(std::round(v * 100) / 100).toStdString(); };
    if (bf.leftMargin() || bf.rightMargin() || bf.textIndent())
        s += " ind(" + num(bf.leftMargin()) + "," + num(bf.rightMargin()) + "," + num(bf.textIndent()) + ")";
    if (bf.topMargin() || bf.bottomMargin()) s += " sp(" + num(bf.topMargin()) + "," + num(bf.bottomMargin()) + ")";
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) s += " pagebreak";
    for (const auto& t : bf.tabPositions()) s += " tab" + std::to_string(int(t.type)) + "@" + num(t.position);
    if (b.textList()) s += b.textList()->format().style() == QTextListFormat::ListDisc ? " bullet" : " numbered";
    s += ":";
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        QTextFragment f = it.fragment();
        QTextCharFormat c = f.charFormat();
        s += " [" + Utf8(f.text()) + "|";
        QStringList fam = c.fontFamilies().toStringList();
        s += fam.isEmpty() ? std::string("-") : Utf8(fam.first());
        s += "," + num(c.fontPointSize());
        if (c.fontWeight() >= QFont::DemiBold) s += ",b";
        if (c.fontItalic()) s += ",i";
        if (c.fontUnderline()) s += ",u";
        if (c.fontStrikeOut()) s += ",s";
        // An unset brush still returns a colour, so the property is tested first; otherwise runs
        // without a colour would print one too.
        if (c.hasProperty(QTextFormat::ForegroundBrush)) s += ",fg" + Utf8(c.foreground().color().name());
        if (c.hasProperty(QTextFormat::BackgroundBrush)) s += ",bg" + Utf8(c.background().color().name());
        if (c.isAnchor()) s += ",href=" + Utf8(c.anchorHref());
        if (c.isImageFormat()) s += ",img " + num(c.toImageFormat().width()) + "x" + num(c.toImageFormat().height());
        s += "]";
    }
    return s;
}

inline std::string DumpFrame(QTextFrame* frame)
{
    std::string s;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        // currentFrame() is null while the iterator stands on a block, which sends plain
        // paragraphs to the else branch.
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(child)) {
                s += "table " + std::to_string(t->rows()) + "x" + std::to_string(t->columns());
                if (t->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) s += " pagebreak";
                s += "\n";
                for (int r = 0; r < t->rows(); ++r)
                    for (int c = 0; c < t->columns(); ++c) {
                        QTextTableCell cell = t->cellAt(r, c);
                        // A cell may hold several paragraphs, each printed on its own line with
                        // the same row and column. Frames nested in a cell are left out.
                        for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                            if (!ci.currentFrame())
                                s += " cell" + std::to_string(r) + "," + std::to_string(c) + " " +
                                     DumpBlock(ci.currentBlock()) + "\n";
                    }
                s += "end table\n";
            } else {
                s += DumpFrame(child);
            }
        } else {
            s += DumpBlock(it.currentBlock()) + "\n";
        }
    }
    return s;
}

inline std::string Dump(const QTextDocument& doc)
{
    return DumpFrame(doc.rootFrame());
}

inline std::u16string Wide(std::string_view ascii)
{
    std::u16string w;
    // Going through unsigned char keeps high bytes in range: 0xE9 becomes U+00E9, where a signed
    // char would widen to U+FFE9.
    for (unsigned char c : ascii) w += static_cast<char16_t>(c);
    return w;
}

} // namespace rttest
