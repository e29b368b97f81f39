#pragma once
// "Manage alfabeto charts": the alfabeto chart of a tablature instrument as a
// grid of chords. A double click inserts the chosen chord, its chart or its
// symbol into the score; candidate chords for twelve roots are generated and
// assigned to letters; chords are renamed, deleted, starred and edited; the
// standard chart is loaded. The editing view keeps one, hidden until asked
// for; the chord palette runs one modally on a copy of the instrument.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"
#include "model/instruments/TabInstrument.h"

#include <functional>
#include <memory>

class CStaticChordChart;
class QCheckBox;
class QComboBox;
class QRadioButton;
class nChord;

class CChordChartDlg : public CDialogBg {
public:
    static constexpr int kModeChord = 1521;
    static constexpr int kModeChart = 1522;
    static constexpr int kModeSymbol = 1523;
    static constexpr int kKindCount = 11;

    explicit CChordChartDlg(QWidget* parent = nullptr);
    ~CChordChartDlg() override;

    // Runs the dialog modally on a copy of instrument; after OK the chart
    // goes back into instrument. True when the chart changed.
    static bool EditChart(QWidget* parent, CTabInstrument& instrument);

    // The instrument whose chart is edited: a copy of source, kept by the dialog.
    void SetInstrument(const CTabInstrument& source);
    CTabInstrument& Instrument() { return *m_instrument; }
    // Called after every change of the chart, with the chart's instrument.
    void SetChartChanged(std::function<void(const CTabInstrument&)> changed) { m_changed = std::move(changed); }
    // Called by a double click on the chart, to insert the chosen letter.
    void SetInsert(std::function<void()> insert) { m_insert = std::move(insert); }

    // The checked radio button (1521 to 1523), as the last notice read it;
    // 1 until then.
    int Mode() const { return m_mode; }
    int ReadMode();
    // The chosen letter's index (0 for "A"), 255 for none.
    BYTE LetterIndex() const;
    char16_t Letter() const { return static_cast<char16_t>(u'A' + LetterIndex()); }

    CStaticChordChart* Chart() const { return m_chart; }
    CStaticChordChart* Candidates() const { return m_candidates; }
    bool CandidatesShown() const;

    // The buttons' handlers.
    void OnAutoFill();
    void OnToggleCandidates();
    void OnFont();
    void OnRename();
    void OnDelete();
    void OnClearAll();
    void OnLoadCommon();
    void OnAsterisk();
    void OnEditChord();
    // A candidate taken for the letter chosen in the chart.
    void OnCandidateChosen();
    // A double click on the chart.
    void OnChartDoubleClick();

    // What runs the chord properties dialog on a chord: title, the
    // "Asterixed" state in and out; false for Cancel. The window installs it.
    using ChordProperties = std::function<bool(QWidget* parent, nChord& chord, const CTabInstrument& instrument,
                                               const CString& title, bool& asterisked)>;
    static void SetChordProperties(ChordProperties dialog);
    static bool RunChordProperties(QWidget* parent, nChord& chord, const CTabInstrument& instrument,
                                   const CString& title, bool& asterisked);

protected:
    void OnInitDialog() override;

private:
    nChord* SelectedChord() const;
    // The chart shows the instrument again and the owner hears of the change.
    void Refresh(bool keepSelection = false);

    std::unique_ptr<CTabInstrument> m_instrument;
    CStaticChordChart* m_candidates = nullptr;
    CStaticChordChart* m_chart = nullptr;
    QRadioButton* m_modes[3] = {};
    QComboBox* m_kind = nullptr;
    QCheckBox* m_skipThird = nullptr;
    int m_mode = 1;
    std::function<void(const CTabInstrument&)> m_changed;
    std::function<void()> m_insert;
};
