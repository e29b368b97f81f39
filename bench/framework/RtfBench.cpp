// Reading RTF of many paragraphs, into a document without a layout and into
// one with a layout of a page's width (as the editor's is), and into plain
// text alone (as plktool rtf-text reads): the time should grow with the text.
#include "framework/richtext/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void EnsureApp()
{
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

std::u16string Paragraphs(int n)
{
    std::u16string rtf = u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}";
    for (int k = 0; k < n; ++k)
        rtf += (k % 4 == 0) ? u"\\pard\\b Bold words\\b0  and plain ones\\par " : u"A line of text\\par ";
    rtf += u"}";
    return rtf;
}

void Read(benchmark::State& state, bool laidOut)
{
    EnsureApp();
    const std::u16string rtf = Paragraphs(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument doc;
        if (laidOut) {
            doc.documentLayout();
            doc.setTextWidth(600);
        }
        if (!richtext::ReadRtf(rtf, doc).ok) state.SkipWithError("not read");
        benchmark::DoNotOptimize(doc.blockCount());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}

void BM_ReadRtfParagraphs(benchmark::State& state)
{
    Read(state, false);
}
void BM_ReadRtfParagraphsLaidOut(benchmark::State& state)
{
    Read(state, true);
}

// The plain text alone, without a document: no piece table, so nothing but
// the text itself grows.
void BM_ReadRtfText(benchmark::State& state)
{
    const std::u16string rtf = Paragraphs(int(state.range(0)));
    for (auto _ : state) {
        QString text;
        if (!richtext::ReadRtfText(rtf, text).ok) state.SkipWithError("not read");
        benchmark::DoNotOptimize(text.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}

// The document's own cost of the same paragraphs, without the reader: a
// cursor inserting each paragraph's runs and block in one edit, and the whole
// plain text in a single insertion. What grows faster than the text here
// grows in Qt's piece table, not in the reader.
void InsertByCursor(benchmark::State& state, bool oneInsertion)
{
    EnsureApp();
    const int n = int(state.range(0));
    QString all;
    if (oneInsertion)
        for (int k = 0; k < n; ++k)
            all += (k % 4 == 0) ? QStringLiteral("Bold words and plain ones") + QChar(0x2029)
                                : QStringLiteral("A line of text") + QChar(0x2029);
    QTextCharFormat bold, plain;
    bold.setFontWeight(QFont::Bold);
    for (auto _ : state) {
        QTextDocument doc;
        QTextCursor cur(&doc);
        cur.beginEditBlock();
        if (oneInsertion) {
            cur.insertText(all);
        } else {
            for (int k = 0; k < n; ++k) {
                if (k % 4 == 0) {
                    cur.insertText(QStringLiteral("Bold words"), bold);
                    cur.insertText(QStringLiteral(" and plain ones"), plain);
                } else {
                    cur.insertText(QStringLiteral("A line of text"), plain);
                }
                cur.insertBlock();
            }
        }
        cur.endEditBlock();
        benchmark::DoNotOptimize(doc.blockCount());
    }
    state.SetComplexityN(state.range(0));
}

void BM_QtCursorParagraphs(benchmark::State& state)
{
    InsertByCursor(state, false);
}
void BM_QtOneInsertion(benchmark::State& state)
{
    InsertByCursor(state, true);
}

BENCHMARK(BM_ReadRtfParagraphs)->RangeMultiplier(4)->Range(10000, 640000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ReadRtfParagraphsLaidOut)
    ->RangeMultiplier(4)
    ->Range(10000, 160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_ReadRtfText)->RangeMultiplier(4)->Range(10000, 2000000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_QtCursorParagraphs)->RangeMultiplier(4)->Range(10000, 640000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_QtOneInsertion)->RangeMultiplier(4)->Range(10000, 640000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
