#pragma once
// The "Chord charts" pane: the alfabeto chords of the current instrument as
// a grid of chord diagrams; a double click enters the chosen chord at the
// caret of the editing view in the alfabeto input mode. Its toolbar edits,
// configures and removes chords and sets the mode.
#include "framework/ui/CommandRouter.h"

#include <QDockWidget>
#include <QPointer>

#include <functional>
#include <map>

class CCorvinTabApp;
class CPellarkDoc;
class CStaticChordChart;
class CTabInstrument;
class QAction;
class QScrollArea;
class QToolBar;

class CChordPalette : public QDockWidget, public CCmdTarget {
public:
    static constexpr int kCellWidth = 50;
    static constexpr int kCellHeight = 75;

    explicit CChordPalette(CCorvinTabApp& app, QWidget* parent = nullptr);

    // The instrument whose chart is shown (none when no score is active);
    // the selection is cleared.
    void SetInstrument(CTabInstrument* instrument);
    CTabInstrument* Instrument() const { return m_instrument; }
    // Follows the active document's current instrument; a changed chart is
    // drawn again, another instrument shown afresh.
    void FollowActiveDocument();
    // The same, now.
    void Follow();
    CStaticChordChart* Chart() const { return m_chart; }
    QToolBar* ToolBar() const { return m_toolbar; }
    // The toolbar's button of a command.
    QAction* ToolAction(int id) const;
    // The cell of the chart entered at the caret in the input mode.
    void OnDoubleClick();
    void UpdateToolStates();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void LayoutChart(int width);
    void RegisterCommands();
    void OnConfigure();
    void OnEditChord();
    void OnRemoveChord();
    // The toolbar's view commands, given to the view while a chart is shown.
    void OnViewCommand(int id);
    void UpdateViewCommand(CCmdUI& ui);
    // A change of the instrument's chart as one edit of the document; the
    // chart reloads the instrument when change says it changed something.
    void Edit(const std::function<bool()>& change);

    CCorvinTabApp& m_app;
    QToolBar* m_toolbar = nullptr;
    QScrollArea* m_scroll = nullptr;
    CStaticChordChart* m_chart = nullptr;
    CTabInstrument* m_instrument = nullptr;
    CPellarkDoc* m_doc = nullptr;
    int m_seenEdits = -1;
    bool m_followPending = false;
    std::map<int, QAction*> m_actions;
};
