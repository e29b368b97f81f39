// Drawing a 40-system section at print resolution into an image, and the
// same section laid out through the bounding-box context alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/settings/PageSettings.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "model/score/Score.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffLayout.h"
#include "view/staff/SystemImage.h"

namespace {

constexpr int kSystems = 40;
constexpr int kDpi = 600;

// A lute part in French tablature over a part in staff notation: four bars
// of eighths, sixteenths and quarters in each system.
std::unique_ptr<CSystemArray> BuildSection()
{
    auto s = std::make_unique<CSystemArray>();
    s->RemoveAll();
    s->m_definitions.Add(new CInstrumentDlg);
    CInstrumentDlg& lute = *s->GetDefinition(0);
    lute.m_tab.SetTuningText(CString("GDAFCGFDC"));
    lute.m_tab.GetTuning().SetLineCourses(6);
    CClef* tab = lute.AddStaff();
    tab->m_tablature = 1;
    CInstrumentDlg& voice = *s->GetDefinition(1);
    CClef* staff = voice.AddStaff();
    staff->m_clef = CClef::clefG;
    staff->m_spacingBelow = 3;
    for (int i = 0; i < kSystems; ++i) {
        CStaveArray* system = s->AddSystem(0);
        for (int part = 0; part < 2; ++part) {
            nChordArray& v = system->GetAt(part)->m_voice1;
            for (int bar = 0; bar < 4; ++bar) {
                for (int k = 0; k < 8; ++k) {
                    auto* c = new nChord;
                    c->rhythm = static_cast<WORD>(k < 4 ? 4 : k < 6 ? 5 : 3);
                    if (part == 0) {
                        const int course = (k + bar) % 6;
                        c->notes.SetNote(lute.m_tab.GetOpenPitch(course) + 23 + k % 4, course, 0, true);
                        if (k % 3 == 0) c->notes.SetNote(lute.m_tab.GetOpenPitch(6) + 23, 6, 0, true);
                    } else {
                        const int pitch = 64 + (k * 3 + bar) % 14;
                        c->notes.SetNote(pitch, 0, CKey().PitchToStep(pitch), false);
                    }
                    v.Add(c);
                }
                auto* b = new nChord;
                b->flags = nChord::kPlainBar;
                v.Add(b);
            }
            v.RebuildTiming(4, 4);
            v.FitTicks(4, 4);
        }
    }
    return s;
}

void BM_DrawSectionToImage(benchmark::State& state)
{
    EnsureQtDrawing();
    auto section = BuildSection();
    CPageDlg page;
    page.m_systemTrackers = 0;
    CImageDC measure(1, 1, kDpi);
    const SystemImageLayout layout = MeasureSystemImage(*section, 0, &page, kDpi, true, &measure);
    CImageDC dc(layout.size.cx, layout.size.cy, kDpi, true);
    for (auto _ : state) {
        for (int i = 0; i < kSystems; ++i) DrawSystemImage(dc, *section, i, &page, layout);
    }
    state.SetItemsProcessed(state.iterations() * kSystems);
}
BENCHMARK(BM_DrawSectionToImage)->Unit(benchmark::kMillisecond);

void BM_LayoutSectionThroughBounds(benchmark::State& state)
{
    EnsureQtDrawing();
    auto section = BuildSection();
    CPageDlg page;
    CImageDC measure(1, 1, kDpi);
    for (auto _ : state) {
        for (int i = 0; i < kSystems; ++i) {
            CBoundsDC dc(kDpi, kDpi, true, CSize(5000, 20000), &measure);
            DrawSystemParts(*section->GetAt(i), &dc, &page, 0, CRect(350, 500, 4700, 500),
                            (ULONGLONG{kSystems - 1} << 16) | i);
            benchmark::DoNotOptimize(dc.Bounds());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSystems);
}
BENCHMARK(BM_LayoutSectionThroughBounds)->Unit(benchmark::kMillisecond);

// The section drawn page-wise at screen-to-print resolution, as the view
// draws it: every system laid out (its layout kept, where the drawing keeps
// one) and painted into an image of A4's width. kept: the parts' measures
// kept from one drawing to the next, as the view keeps them until an edit.
void LayOutAndDrawAt150Dpi(benchmark::State& state, bool kept)
{
    EnsureQtDrawing();
    auto section = BuildSection();
    CPageDlg page;
    page.m_systemTrackers = 0;
    constexpr int kDpi150 = 150;
    CImageDC dc(1240, 400, kDpi150, false);
    PartInks inks;
    PartInks* saved = PartInks::Current();
    if (kept) PartInks::Current() = &inks;
    for (auto _ : state) {
        LayoutRecorder recorder;
        dc.SetLayoutSink(&recorder);
        for (int i = 0; i < kSystems; ++i) {
            dc.FillSolidRect(CRect(0, 0, 1240, 400), RGB(255, 255, 255));
            DrawSystemParts(*section->GetAt(i), &dc, &page, 0, CRect(90, 100, 1150, 100),
                            (ULONGLONG{kSystems - 1} << 16) | i);
        }
        dc.SetLayoutSink(nullptr);
        benchmark::DoNotOptimize(recorder.page.systems.size());
    }
    PartInks::Current() = saved;
    state.SetItemsProcessed(state.iterations() * kSystems);
}

void BM_LayOutAndDrawSectionAt150Dpi(benchmark::State& state)
{
    LayOutAndDrawAt150Dpi(state, false);
}
BENCHMARK(BM_LayOutAndDrawSectionAt150Dpi)->Unit(benchmark::kMillisecond);

// The same drawn again with nothing edited, as the view repaints it.
void BM_RepaintSectionAt150Dpi(benchmark::State& state)
{
    LayOutAndDrawAt150Dpi(state, true);
}
BENCHMARK(BM_RepaintSectionAt150Dpi)->Unit(benchmark::kMillisecond);

} // namespace
