// Reading RTF of many paragraphs, into a document without a layout and into
// one with a layout of a page's width (as the editor's is): the time should
// grow with the text.
#include "framework/richtext/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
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
    for (int k = 0; k < n; ++k) rtf += (k % 4 == 0) ? u"\\pard\\b Bold words\\b0  and plain ones\\par " : u"A line of text\\par ";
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

void BM_ReadRtfParagraphs(benchmark::State& state) { Read(state, false); }
void BM_ReadRtfParagraphsLaidOut(benchmark::State& state) { Read(state, true); }

BENCHMARK(BM_ReadRtfParagraphs)->RangeMultiplier(4)->Range(10000, 640000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ReadRtfParagraphsLaidOut)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
