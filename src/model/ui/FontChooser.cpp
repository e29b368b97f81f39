/*
 * Runs Qt's font dialog on the two kinds of font record and hands the choice back through
 * ApplyChosenFont. Each ChooseFont turns its record into a QFont, lets RunDialog edit it, then
 * fills a copy of the record's LOGFONTW and passes it on with the size in tenths of a point. A
 * cancelled dialog returns before the record is touched. Only the text font passes a colour, which
 * adds the colour row to the dialog.
 */
#include "model/ui/FontChooser.h"

#include "framework/ui/DialogBase.h"
#include "framework/ui/QtStrings.h"
#include "model/fonts/FontRecords.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFont>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

QString Face(const LOGFONTW& lf)
{
    const std::u16string_view face = lf.FaceView();
    return QString::fromUtf16(face.data(), qsizetype(face.size()));
}

// The point size the dialog gives, in tenths of a point (at least one point).
int ChosenSizeTenths(const QFont& f)
{
    // 10.5 points gives 105. A font sized in pixels reports -1 points, which gives -10 and is
    // raised to 10.
    return std::max(10, static_cast<int>(std::lround(f.pointSizeF() * 10)));
}

void ShowColour(QLabel* swatch, COLORREF c)
{
    swatch->setStyleSheet(QString("background-color: rgb(%1, %2, %3); border: 1px solid gray;")
                              .arg(GetRValue(c))
                              .arg(GetGValue(c))
                              .arg(GetBValue(c)));
}

// The text colour beside the effects, as the system's font dialog has it:
// a "Color" button and a swatch of the colour chosen so far.
void AddColourChoice(QFontDialog& dialog, COLORREF& colour)
{
    auto* row = new QHBoxLayout;
    auto* button = new QPushButton("Color...", &dialog);
    button->setAccessibleName("Color");
    auto* swatch = new QLabel(&dialog);
    swatch->setAccessibleName("Color sample");
    swatch->setFixedSize(40, 16);
    ShowColour(swatch, colour);
    row->addWidget(button);
    row->addWidget(swatch);
    row->addStretch();
    // The handler writes through the reference, so the caller's colour variable has to live as
    // long as the dialog.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &colour, swatch] {
        if (PickColour(colour, &dialog)) ShowColour(swatch, colour);
    });
    // Under the underline switch in the effects group when the dialog has one.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (auto* effects = box->parentWidget(); effects && effects != &dialog)
            if (auto* list = qobject_cast<QBoxLayout*>(effects->layout())) {
                list->addLayout(row);
                return;
            }
    // No check box sits in a group with a box layout: the row goes below everything else, across
    // all columns of the grid.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addLayout(row, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    else if (auto* list = qobject_cast<QBoxLayout*>(dialog.layout()))
        list->addLayout(row);
}

// With colour the dialog offers the text colour too, taken only after OK.
bool RunDialog(QFont& font, QWidget* parent, COLORREF* colour = nullptr)
{
    QFontDialog dialog(font, parent);
    dialog.setWindowTitle("Font");
    // AddColourChoice searches the dialog's child widgets and layout, which only Qt's own dialog
    // has; a native one would give it nothing to extend.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    COLORREF chosen = colour ? *colour : 0;
    if (colour) AddColourChoice(dialog, chosen);
    if (dialog.exec() != QDialog::Accepted) return false;
    font = dialog.selectedFont();
    if (colour) *colour = chosen;
    return true;
}

} // namespace

QFont DialogFont(const dfLogFont& record)
{
    QFont f(Face(record.m_lf));
    // Sizes are in tenths: 125 gives 12.5 points, and anything under 10 is shown as one point.
    f.setPointSizeF(std::max<LONG>(10, record.m_size) / 10.0);
    // A weight of 0 means no preference in a LOGFONT, so Qt's default stays; others are held to
    // 100..900.
    if (record.m_lf.lfWeight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(record.m_lf.lfWeight, 100, 900)));
    f.setItalic(record.m_lf.lfItalic != 0);
    f.setUnderline(record.m_lf.lfUnderline != 0);
    f.setStrikeOut(record.m_lf.lfStrikeOut != 0);
    return f;
}

bool ChooseFont(dfLogFont& record, QWidget* parent)
{
    QFont f = DialogFont(record);
    COLORREF colour = record.m_color;
    if (!RunDialog(f, parent, &colour)) return false;
    // Starting from the record's own values keeps the LOGFONTW fields that the dialog does not
    // offer.
    LOGFONTW lf = record.m_lf;
    lf.SetFaceName(ToCString(f.family()));
    lf.lfHeight = record.GetDialogHeight();
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfUnderline = f.underline() ? 1 : 0;
    lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    record.ApplyChosenFont(lf, ChosenSizeTenths(f), colour);
    return true;
}

bool ChooseFont(CNotationFont& record, QWidget* parent)
{
    QFont f(ToQString(record.m_face));
    f.setPointSizeF(std::max<LONG>(10, record.m_size) / 10.0);
    if (!RunDialog(f, parent)) return false;
    LOGFONTW lf = record.m_lf;
    lf.SetFaceName(ToCString(f.family()));
    lf.lfHeight = record.GetDialogHeight();
    // Of the style only the weight is taken; italic, underline and strike-out stay as the record
    // has them.
    lf.lfWeight = f.weight();
    record.ApplyChosenFont(lf, ChosenSizeTenths(f));
    return true;
}
