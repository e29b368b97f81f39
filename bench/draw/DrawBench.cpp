// Drawing into an image: 10,000 music glyphs and 10,000 curves per iteration.
#include <benchmark/benchmark.h>

#include "framework/gdi/qt/QtDC.h"
#include "view/draw/GraphicUtil.h"

namespace {

constexpr int kCount = 10000;

void BM_Glyphs(benchmark::State& state)
{
    EnsureQtDrawing();
    CImageDC dc(2000, 2000, 96);
    LOGFONT lf;
    lf.lfHeight = -40;
    // Arg 0 draws with the notation font and Arg 1 with the flag font; the code table below is
    // picked by the same argument, so the two choices must change together.
    lf.lfFaceName = CString(state.range(0) ? "CorvinTabFlags" : "CorvinNotation");
    dc.SelectObject(CFont(lf));
    dc.SetTextAlign(TA_BASELINE | TA_LEFT);
    // Codes of notes, rests and clefs, or of rhythm flags drawn from outlines.
    const char16_t notation[] = {34, 35, 100, 103, 104, 113, 123, 150, 151, 154};
    const char16_t flags[] = {110, 113, 120, 123, 133, 143, 153, 163, 173, 183};
    // The loop indexes with i % 10, so both tables need at least ten codes.
    const char16_t* codes = state.range(0) ? flags : notation;
    for (auto _ : state) {
        // Rows of a hundred glyphs: the last, i = 9999, lands at x = 1980, y = 1921, still inside
        // the image.
        for (int i = 0; i < kCount; ++i) dc.TextOut((i % 100) * 20, 40 + (i / 100) * 19, CString(codes[i % 10]));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Glyphs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Curves(benchmark::State& state)
{
    EnsureQtDrawing();
    CImageDC dc(2000, 2000, 96);
    GraphicUtil gu(&dc, 100);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            int x = (i % 50) * 40, y = 20 + (i / 50) * 10;
            // The sign of the 12 alternates and the right end lies -3 to 3 off the left one, so
            // the curves are not one shape repeated.
            gu.DrawLigature(false, (i % 2) ? 12 : -12, 0, x, y, x + 35, y + (i % 7) - 3);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Curves)->Unit(benchmark::kMillisecond);

void BM_WavyLines(benchmark::State& state)
{
    EnsureQtDrawing();
    CImageDC dc(2000, 2000, 96);
    GraphicUtil gu(&dc, 100);
    for (auto _ : state) {
        // 10,000 curves as 1,000 wavy lines of ten waves.
        for (int i = 0; i < kCount / 10; ++i) {
            int x = (i % 10) * 190, y = 20 + (i / 10) * 19;
            gu.DrawCurve(6, 18, x, y, x + 180, y, 0, 4);
        }
    }
    // Counts waves, not calls: 1,000 calls of ten waves give the same 10,000 items as BM_Curves.
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WavyLines)->Unit(benchmark::kMillisecond);

} // namespace
