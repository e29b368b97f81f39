/*
 * Shows the chord chart of the active score's current instrument as a grid of cells and edits it
 * from a toolbar. Commands dispatched anywhere reach FollowActiveDocument, which posts a single
 * Follow to the event loop. Follow compares document, instrument and edit count with the
 * remembered ones and reloads the chart only where they differ. Changes made here run through
 * Edit, which brackets them with the document's BeginEdit and EndEdit and then remembers the new
 * edit count, so the pane does not take its own change for a foreign one. The document and
 * instrument pointers are not owned, so the editing handlers call Follow before they use them.
 */
#include "shell/panes/ChordPalette.h"

#include "framework/ui/CommandIds.h"
#include "framework/ui/DialogBase.h"
#include "model/commands/StaffCursor.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/score/Score.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "view/ui/ChordChartDlg.h"
#include "view/ui/ChordCharts.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The toolbar's buttons, in order; 0 for a separator.
constexpr int kButtons[] = {cmd::kConfigureAlfabeto,
                            cmd::kEditSelectedChord,
                            cmd::kRemoveAlfabetoChord,
                            0,
                            cmd::kInputChordOnDoubleClick,
                            cmd::kInputChartOnDoubleClick,
                            cmd::kInputAlfabetoOnDoubleClick,
                            0,
                            cmd::kAlfabetoFont,
                            cmd::kShowAlfabeto};

} // namespace

// The commands are registered before the end of the constructor, where UpdateToolStates asks for
// the state of each button. LayoutChart needs both the chart and the scroll area.
CChordPalette::CChordPalette(CCorvinTabApp& app, QWidget* parent)
    : QDockWidget("Chord charts", parent), CCmdTarget(CommandScope::kPane), m_app(app)
{
    setObjectName("ChordCharts");
    setAccessibleName("Chord charts");
    auto* body = new QWidget(this);
    body->setAutoFillBackground(true);
    QPalette background = body->palette();
    background.setColor(QPalette::Window, QColor(200, 220, 220));
    body->setPalette(background);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar("Chord charts", body);
    m_toolbar->setAccessibleName("Chord charts toolbar");
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    RegisterCommands();
    for (int id : kButtons) {
        if (id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        // A command missing from the table still gets a button: its number becomes the label, and
        // it has no tip, no icon and no check mark.
        const CommandInfo* info = CommandTable::Builtin().Find(id);
        QAction* a = m_toolbar->addAction(info ? QString::fromStdString(info->AccessibleName()) : QString::number(id));
        if (info) {
            a->setToolTip(QString::fromStdString(info->tooltip));
            a->setStatusTip(QString::fromStdString(info->status));
            if (!info->icon.empty()) a->setIcon(QIcon::fromTheme(QString::fromStdString(info->icon)));
        }
        a->setCheckable(info && info->Checkable());
        // Qt flips a checkable action by itself on a click. Asking for the states again after the
        // command sets the check mark to what the command reports.
        connect(a, &QAction::triggered, this, [this, id] {
            DispatchCommand(id);
            UpdateToolStates();
        });
        m_actions[id] = a;
    }
    layout->addWidget(m_toolbar);
    m_scroll = new QScrollArea(body);
    m_scroll->setAccessibleName("Chord charts grid");
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The chart keeps the fixed size LayoutChart gives it, and the area scrolls when it does not
    // fit.
    m_scroll->setWidgetResizable(false);
    m_chart = new CStaticChordChart;
    // A starting grid only; LayoutChart further down replaces it.
    m_chart->SetGrid(3, 8);
    m_chart->SetNotify([this](int code, CStaticChordChart&) {
        if (code == CStaticChordChart::kNotifyDoubleClick) OnDoubleClick();
    });
    m_scroll->setWidget(m_chart);
    layout->addWidget(m_scroll, 1);
    setWidget(body);
    NameControls(body);
    // The toolbar's overflow button has no caption of its own.
    for (QToolButton* b : m_toolbar->findChildren<QToolButton*>())
        if (b->accessibleName().isEmpty()) b->setAccessibleName("More chord chart buttons");
    // A provisional width, until the first resizeEvent brings the real width of the viewport.
    LayoutChart(200);
    UpdateToolStates();
    // A command given anywhere may change the mode or the chart.
    app.Router().WatchDispatches(this, [this](int, const CCmdTarget&) { FollowActiveDocument(); });
}

// Null for a command that has no button in kButtons.
QAction* CChordPalette::ToolAction(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CChordPalette::RegisterCommands()
{
    using P = CChordPalette;
    Register(cmd::kConfigureAlfabeto, &P::OnConfigure);
    Register(cmd::kEditSelectedChord, &P::OnEditChord);
    Register(cmd::kRemoveAlfabetoChord, &P::OnRemoveChord);
    // The input modes, the font and the show switch are the view's commands.
    for (int id : {cmd::kInputChordOnDoubleClick, cmd::kInputChartOnDoubleClick, cmd::kInputAlfabetoOnDoubleClick,
                   cmd::kAlfabetoFont, cmd::kShowAlfabeto})
        RegisterRange(id, id, &P::OnViewCommand, &P::UpdateViewCommand);
}

// Passed on to the router only while an instrument is shown, the same condition under which
// UpdateViewCommand enables the button.
void CChordPalette::OnViewCommand(int id)
{
    if (m_instrument) m_app.Router().Execute(id);
}

// The router is asked for the command's state, and the pane adds its own condition of a shown
// instrument. A check mark is copied only when the router reports one, so a command without a
// check state gets none.
void CChordPalette::UpdateViewCommand(CCmdUI& ui)
{
    const CCmdUI state = m_app.Router().QueryState(ui.GetID());
    ui.Enable(m_instrument && state.IsEnabled());
    if (state.Checked()) ui.SetCheck(*state.Checked());
}

// setChecked emits toggled but not triggered, so bringing the buttons up to date here does not
// dispatch their commands again.
void CChordPalette::UpdateToolStates()
{
    for (auto [id, action] : m_actions) {
        CCmdUI ui(id);
        UpdateCommand(ui);
        action->setEnabled(ui.IsEnabled());
        if (ui.Checked()) action->setChecked(*ui.Checked());
    }
}

// Leaves m_doc and m_seenEdits alone; Follow sets both before it calls this.
void CChordPalette::SetInstrument(CTabInstrument* instrument)
{
    m_instrument = instrument;
    m_chart->SetInstrument(instrument);
    m_chart->update();
    UpdateToolStates();
}

void CChordPalette::FollowActiveDocument()
{
    // Notices come in bursts; the pane looks once they are over.
    if (m_followPending) return;
    // Follow lowers the flag, so ten calls in one burst leave one timer.
    m_followPending = true;
    // With the pane as the timer's context, the call is dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, [this] { Follow(); });
}

void CChordPalette::Follow()
{
    // Lowered before the work, so a notice that arrives meanwhile can post another pass. When a
    // handler calls Follow directly, a timer already posted still fires and, with nothing changed
    // since, only refreshes the buttons.
    m_followPending = false;
    {
        CPellarkView* view = m_app.MainFrame() ? m_app.MainFrame()->ActiveView() : nullptr;
        CPellarkDoc* doc = view ? view->GetDocument() : nullptr;
        CInstrument* part = doc ? doc->GetCurrentInstrument() : nullptr;
        CTabInstrument* tab = part ? &DefinitionOf(*part).m_tab : nullptr;
        // -1 stands for no document and is also the starting value of m_seenEdits, so a pane
        // without a score reloads nothing.
        const int edits = doc ? doc->EditCount() : -1;
        // The document is compared as well as the instrument. Moving between two scores that both
        // count 5 edits still loads the chart afresh.
        if (tab != m_instrument || doc != m_doc) {
            m_doc = doc;
            m_seenEdits = edits;
            SetInstrument(tab);
        } else if (edits != m_seenEdits) {
            // The same instrument, edited: its chart drawn again, the choice kept.
            m_seenEdits = edits;
            const BYTE selected = m_chart->GetSelection();
            m_chart->SetInstrument(tab);
            m_chart->SetSelection(selected);
        }
        UpdateToolStates();
    }
}

void CChordPalette::resizeEvent(QResizeEvent* e)
{
    QDockWidget::resizeEvent(e);
    // The viewport's width is used, not the event's, because the frame and a scroll bar take their
    // share of the dock.
    LayoutChart(m_scroll->viewport()->width());
}

// The chart's size follows from its cells: 3 columns by 8 rows makes 3 * 50 = 150 by 8 * 75 = 600
// pixels.
void CChordPalette::LayoutChart(int width)
{
    const ChordPaletteGrid grid = PaletteGridFor(width);
    m_chart->SetGrid(grid.columns, grid.rows);
    m_chart->setFixedSize(grid.columns * kCellWidth, grid.rows * kCellHeight);
}

void CChordPalette::OnDoubleClick()
{
    CPellarkView* view = m_app.MainFrame() ? m_app.MainFrame()->ActiveView() : nullptr;
    const BYTE cell = m_chart->GetSelection();
    // The cell number becomes a letter counted from A, so cell 0 sends A and cell 2 sends C. The
    // tests run in order: with no view or no selected cell nothing is sent, and a character the
    // view refuses ends in the same beep.
    if (!view || cell == CStaticChordChart::kNoSelection ||
        !view->OnPaletteCharacter(m_app.m_alfabetoInputMode, view->GetRhythmValue(),
                                  static_cast<char16_t>(u'A' + cell)))
        QApplication::beep();
}

void CChordPalette::Edit(const std::function<bool()>& change)
{
    // The chart belongs to the section's instrument definition: an undo
    // step of the section, and the document marked modified.
    if (m_doc) m_doc->BeginEdit();
    // The change reports whether it altered anything. EndEdit gets that answer, so a cancelled
    // dialog closes the edit as unchanged.
    const bool changed = change();
    if (m_doc) {
        m_doc->EndEdit(changed);
        if (changed) m_doc->UpdateAllViews(nullptr);
        // Remembered after EndEdit, so the next Follow finds the same count and does not reload
        // the chart for this edit.
        m_seenEdits = m_doc->EditCount();
    }
    if (!changed) return;
    // Loading the instrument again would lose the selected cell, so it is saved and put back.
    const BYTE selected = m_chart->GetSelection();
    m_chart->SetInstrument(m_instrument);
    m_chart->SetSelection(selected);
}

void CChordPalette::OnConfigure()
{
    // A follow may still be waiting in the event loop; running it now makes m_instrument and m_doc
    // match the active view.
    Follow();
    if (!m_instrument) return;
    CChordChartDlg dialog(this);
    dialog.SetInstrument(*m_instrument);
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Only an accepted dialog gets this far. Its chart is copied over the instrument's within one
    // edit, and a zero from CopyTo counts as no change.
    Edit([&] { return dialog.Instrument().m_alfabeto.CopyTo(m_instrument->m_alfabeto) != 0; });
}

void CChordPalette::OnEditChord()
{
    Follow();
    if (!m_instrument) return;
    const char16_t letter = m_chart->SelectedLetter();
    // Letter 0 means no letter is selected; it takes the same way out as a letter without a chord.
    nChord* chord = letter ? m_instrument->m_alfabeto.FindChordByLetter(letter) : nullptr;
    if (!chord) {
        QApplication::beep();
        return;
    }
    Edit([&] {
        // The star lives in the mark byte: bit 0 of the flags word is the chord's kind.
        bool asterisked = (chord->markByte & 1) != 0;
        if (!CChordChartDlg::RunChordProperties(this, *chord, *m_instrument, CString(letter), asterisked)) return false;
        // Only bit 0 is replaced: 6 with the star becomes 7, 7 without it becomes 6, and the other
        // seven bits stay.
        chord->markByte = static_cast<BYTE>((chord->markByte & ~1) | (asterisked ? 1 : 0));
        return true;
    });
}

void CChordPalette::OnRemoveChord()
{
    Follow();
    if (!m_instrument) return;
    const char16_t letter = m_chart->SelectedLetter();
    int index = 0;
    // This overload also gives the chord's place in m_chords, which DeleteAt needs.
    nChord* chord = letter ? m_instrument->m_alfabeto.FindChordByLetter(letter, index) : nullptr;
    if (!chord) {
        QApplication::beep();
        return;
    }
    Edit([&] {
        m_instrument->m_alfabeto.m_chords.DeleteAt(index);
        return true;
    });
    // Edit has put the former selection back on the reloaded chart, but the chord it stood for is
    // gone.
    m_chart->ClearSelection();
}
