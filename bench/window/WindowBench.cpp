// The window's paths a user waits on: the start with a large document up to
// its first page on the screen, one caret move with its redraw, and one
// keystroke that enters a note.
#include "framework/core/Prompt.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "support/ScoreBuilder.h"
#include "view/ui/PellarkView.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

class SilentPrompt : public IPrompt {
public:
    int MessageBox(const CString&, const CString&, int) override { return kAnswerOk; }
};

std::string WriteDocument(const QString& path, int sections, int systems)
{
    CPellarkDoc doc;
    for (int i = 0; i < sections; ++i) {
        auto* s = new CSystemArray;
        scorebuild::Build(*s, std::vector<std::string>(static_cast<size_t>(systems), scorebuild::Bars(4)));
        doc.m_sections.Add(s);
    }
    doc.m_sections.m_current = 0;
    doc.OnSaveDocument(path.toStdString());
    return path.toStdString();
}

void BM_StartToFirstPagePainted(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = QString::fromStdString(WriteDocument(dir.path() + "/book.plk", 40, 30));
    for (auto _ : state) {
        CCorvinTabApp app;
        app.InitInstance({"corvintab", "--no-splash", path});
        CPellarkView* view = app.MainFrame()->ActiveView();
        benchmark::DoNotOptimize(view->viewport()->grab());
        benchmark::DoNotOptimize(view->GetPageCount());
    }
}
BENCHMARK(BM_StartToFirstPagePainted)->Unit(benchmark::kMillisecond)->Iterations(5);

// A 500-system section open in a shown editing view.
struct LongSectionView {
    LongSectionView()
    {
        doc.OnOpenDocument(WriteDocument(dir.path() + "/long.plk", 1, 500));
        view = std::make_unique<CPellarkView>(&doc);
        view->resize(1200, 900);
        view->show();
        view->OnInitialUpdate();
    }
    QTemporaryDir dir;
    CPellarkDoc doc;
    std::unique_ptr<CPellarkView> view;
};

void BM_CaretMoveWithRedraw(benchmark::State& state)
{
    LongSectionView open;
    CPellarkDoc& doc = open.doc;
    CPellarkView& view = *open.view;
    for (CStaveArray* system : *doc.GetCurrentSection())
        system->GetAt(0)->GetAt(0)->m_columnCount = system->GetAt(0)->m_voice1.GetSize() + 1;
    int step = 0;
    for (auto _ : state) {
        // Back and forth along the first system's columns.
        view.OnKeyNavigation((step++ / 15) % 2 ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
        // The redraw the move asked for, rendered now.
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
}
BENCHMARK(BM_CaretMoveWithRedraw)->Unit(benchmark::kMillisecond);

// A left click on a chord of the page shown, on a 500-system section at
// 200%: the system, part, staff and cell under the pointer from the page's
// layout, the blocks under it, the caret placed; no redraw.
void BM_ClickHitTest(benchmark::State& state)
{
    LongSectionView open;
    CPellarkDoc& doc = open.doc;
    CPellarkView& view = *open.view;
    view.SetZoom(200);
    view.viewport()->repaint();
    std::vector<CPoint> clicks;
    for (const SystemLayout& system : view.CurrentPageLayout().systems)
        if (const StaffLayout* staff = system.Staff(0, 0))
            for (int cell = 0; cell < staff->CellCount(0); ++cell)
                clicks.push_back(view.LogicalToDevice(CPoint(staff->CellX(cell, 0) + 2, staff->rect.top + 2)));
    if (clicks.empty()) {
        state.SkipWithError("nothing laid out");
        return;
    }
    // The clicks must land: the second one puts the cursor on the second chord.
    view.OnLButtonDown(clicks.at(1));
    view.OnLButtonUp(clicks.at(1));
    if (doc.GetCurrentStave()->m_cursor.x != 1) {
        state.SkipWithError("the click missed its chord");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        const CPoint p = clicks[i++ % clicks.size()];
        view.OnLButtonDown(p);
        view.OnLButtonUp(p);
        benchmark::DoNotOptimize(doc.GetCurrentStave()->m_cursor);
    }
}
BENCHMARK(BM_ClickHitTest)->Unit(benchmark::kMicrosecond);

void BM_KeystrokeEntersNote(benchmark::State& state)
{
    // One typed fret sign on the first system of a 500-system section: the
    // undo snapshot of the section, the note, the relink and the redraw.
    LongSectionView open;
    CPellarkDoc& doc = open.doc;
    CPellarkView& view = *open.view;
    benchmark::DoNotOptimize(view.viewport()->grab());
    // The same chord retyped: overwrite on, the cursor staying on it.
    view.OnToggleOverwrite();
    view.SetAutoAdvance(false);
    int step = 0;
    for (auto _ : state) {
        view.OnChar(static_cast<char16_t>(u'a' + step++ % 5));
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    state.counters["undo"] = doc.m_undo.GetSize();
}
BENCHMARK(BM_KeystrokeEntersNote)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    SilentPrompt prompt;
    SetPrompt(&prompt);
    CInstrumentDlg fallback;
    fallback.AddStaff();
    CInstrumentDlg::SetDefaultProvider([&] { return &fallback; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    SetPrompt(nullptr);
    return 0;
}
