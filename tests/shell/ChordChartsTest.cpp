// The alfabeto chords of a baroque guitar as a player uses them: the
// "Chord charts" pane shows the instrument's chart, a double click enters
// the chosen chord at the caret and sounds it; capital letters typed on
// tablature do the same in each input mode; the chart manager generates,
// assigns and keeps chords with the document; the glyph chart shows a
// font's every glyph.
#include "view/ui/ChordCharts.h"
#include "DialogInput.h"
#include "WindowFixtures.h"
#include "framework/core/Exceptions.h"
#include "framework/gdi/GlyphService.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/midiout/MidiSink.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandTable.h"
#include "framework/ui/DialogBase.h"
#include "model/commands/StaffCursor.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/ui/AlfabetoDlg.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "shell/dialogs/ChordDialogs.h"
#include "shell/dialogs/EditingDialogs.h"
#include "shell/panes/ChordPalette.h"
#include "view/ui/ChordChartDlg.h"
#include "view/ui/PellarkView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A five-course baroque guitar in French tablature with the common chart.
std::unique_ptr<CInstrumentDlg> BaroqueGuitar()
{
    const stInstrumentPreset preset{u"Baroque guitar",          1, u"EBGDA", u"CV_Orlevant",
                                    {12, 0, 5, 30, 0, 0, 1, 0}, 0, 24,       0};
    auto guitar = std::make_unique<CInstrumentDlg>();
    if (guitar->GetStaffCount() == 0) guitar->AddStaff();
    guitar->ApplyInstrumentPreset(preset);
    guitar->m_tab.GetTuning().SetLineCourses(5);
    guitar->m_tab.GenerateAlfabetoChart();
    return guitar;
}

// The program with a new document for the baroque guitar, its chord pane
// following it; the view's echo output is recorded instead of sounded.
struct GuitarSession {
    GuitarSession()
    {
        CPellarkView::SetEchoOutputs([this] { return echo; });
        EXPECT_TRUE(app.InitInstance({"corvintab", "--no-splash"}));
        app.m_options.m_defaultInstrument = BaroqueGuitar();
        window::FinishNextWizard();
        EXPECT_TRUE(app.Router().Execute(cmd::kFileNew));
        doc = app.Documents().at(0);
        view = app.MainFrame()->ActiveView();
        palette = app.MainFrame()->ChordPalette();
        view->setFocus();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        view->viewport()->repaint();
        view->GoToSystem(0);
        palette->Follow();
    }
    ~GuitarSession() { CPellarkView::SetEchoOutputs({}); }
    // The notes the view's echo output was sent, in order.
    std::vector<int> Sounded() const
    {
        std::vector<int> pitches;
        for (const auto& e : echo->Entries())
            if ((e.message & 0xF0) == 0x90) pitches.push_back(static_cast<int>((e.message >> 8) & 0x7F));
        return pitches;
    }
    static std::vector<int> Pitches(const nChord& chord)
    {
        std::vector<int> pitches;
        for (const nNotes* n : chord.notes.items())
            if (n) pitches.push_back(n->pitch);
        return pitches;
    }

    CTabInstrument& Tab() { return DefinitionOf(*doc->GetCurrentInstrument()).m_tab; }
    // (course, fret) of every note.
    std::vector<std::pair<int, int>> Frets(const nChord& chord) const
    {
        std::vector<std::pair<int, int>> frets;
        const CTabInstrument& tab = DefinitionOf(*doc->GetCurrentInstrument()).m_tab;
        for (const nNotes* n : chord.notes.items())
            if (n) frets.emplace_back(n->course, n->pitch - tab.GetOpenPitch(n->course) - 23);
        return frets;
    }
    std::vector<std::pair<int, int>> ChartFrets(char16_t letter)
    {
        const nChord* chord = Tab().m_alfabeto.FindChordByLetter(letter);
        return chord ? Frets(*chord) : std::vector<std::pair<int, int>>{};
    }
    nChordArray& Voice() { return doc->GetCurrentInstrument()->GetActiveVoice(); }
    // The cell of the pane's chart for a letter, clicked twice.
    void DoubleClickPaletteCell(char16_t letter)
    {
        CStaticChordChart* chart = palette->Chart();
        const int cell = letter - u'A';
        const QPoint at((cell % chart->Columns()) * 50 + 25, (cell / chart->Columns()) * 75 + 30);
        QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at);
    }
    void PaletteButton(int id)
    {
        palette->UpdateToolStates();
        QAction* a = palette->ToolAction(id);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }

    window::ScriptedPrompts prompts;
    CCorvinTabApp app;
    CPellarkDoc* doc = nullptr;
    CPellarkView* view = nullptr;
    CChordPalette* palette = nullptr;
    std::shared_ptr<midiout::RecordingSink> echo = std::make_shared<midiout::RecordingSink>();
};

TEST(ChordPalette, ShowsTheChartAndEntersTheChordDoubleClickedAtTheCaret)
{
    GuitarSession s;
    ASSERT_NE(s.palette, nullptr);
    EXPECT_EQ(s.palette->windowTitle(), "Chord charts");
    EXPECT_EQ(s.palette->Instrument(), &s.Tab());
    // The chart the pane draws is the instrument's: A to H major, I to P minor.
    EXPECT_EQ(s.palette->Chart()->Instrument().m_alfabeto.GetCount(), 16);
    EXPECT_EQ(s.palette->Chart()->GetSelection(), CStaticChordChart::kNoSelection);

    s.PaletteButton(33373); // input the chord
    EXPECT_EQ(s.app.m_alfabetoInputMode, 1521);
    s.palette->UpdateToolStates();
    EXPECT_TRUE(s.palette->ToolAction(33373)->isChecked());
    EXPECT_FALSE(s.palette->ToolAction(33372)->isChecked());

    const int before = s.Voice().GetSize();
    s.DoubleClickPaletteCell(u'C');
    EXPECT_EQ(s.palette->Chart()->GetSelection(), 2);
    ASSERT_EQ(s.Voice().GetSize(), before + 1);
    const nChord* entered = s.Voice().GetAt(0);
    ASSERT_FALSE(s.ChartFrets(u'C').empty());
    EXPECT_EQ(s.Frets(*entered), s.ChartFrets(u'C'));
    EXPECT_EQ(s.Sounded(), GuitarSession::Pitches(*entered));
    EXPECT_TRUE(s.doc->IsModified());
    s.doc->OnEditUndo();
    EXPECT_EQ(s.Voice().GetSize(), before);
}

TEST(ChordPalette, ChartModeSetsTheChartOfTheChordAtTheCaret)
{
    GuitarSession s;
    s.DoubleClickPaletteCell(u'A'); // a chord to carry the chart
    QTest::keyClick(s.view, Qt::Key_Home);
    s.PaletteButton(33374);
    EXPECT_EQ(s.app.m_alfabetoInputMode, 1522);
    s.DoubleClickPaletteCell(u'I');
    const CMetaEvent* chart = s.Voice().GetAt(0)->events.FindType(MetaType::AlfabetoChart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->value1, u'I' - u'A');
    EXPECT_EQ(chart->text, CString("Am"));
}

TEST(ChordPalette, RemoveAndEditChangeTheDocumentsChartAsOneUndoStep)
{
    GuitarSession s;
    CStaticChordChart* chart = s.palette->Chart();
    // Nothing chosen: a beep and no change.
    s.PaletteButton(33375);
    EXPECT_EQ(s.Tab().m_alfabeto.GetCount(), 16);
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(75, 30)); // B
    EXPECT_EQ(chart->GetSelection(), 1);
    s.PaletteButton(33375);
    EXPECT_EQ(s.Tab().m_alfabeto.FindChordByLetter(u'B'), nullptr);
    EXPECT_EQ(s.Tab().m_alfabeto.GetCount(), 15);
    EXPECT_EQ(chart->Instrument().m_alfabeto.GetCount(), 15);
    EXPECT_TRUE(s.doc->IsModified());
    s.doc->OnEditUndo();
    s.palette->Follow();
    EXPECT_EQ(s.palette->Instrument()->m_alfabeto.GetCount(), 16);

    // Edit: the chord properties dialog's "Asterixed" state is the chord's star.
    CChordChartDlg::SetChordProperties([](QWidget*, nChord&, const CTabInstrument&, const CString& title, bool& star) {
        EXPECT_EQ(title, CString("D"));
        star = true;
        return true;
    });
    QTest::mouseClick(s.palette->Chart(), Qt::LeftButton, Qt::NoModifier, QPoint(175, 30)); // D
    s.PaletteButton(33370);
    CChordChartDlg::SetChordProperties({});
    const nChord* d = s.palette->Instrument()->m_alfabeto.FindChordByLetter(u'D');
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->markByte & 1, 1);
    EXPECT_EQ(d->Kind(), nChord::Ordinary);
}

// "Edit chord" runs the chord properties on the chosen chart chord: the
// strings show their frets, a typed fret is stored as the course's pitch,
// -1 takes the string's note away, "Barre" and "Asterixed" are kept; Cancel
// keeps the chord as it was.
TEST(ChordPalette, EditChordShowsAndStoresTheChordsStrings)
{
    GuitarSession s;
    QTest::mouseClick(s.palette->Chart(), Qt::LeftButton, Qt::NoModifier, QPoint(175, 30)); // D
    const std::vector<std::pair<int, int>> before = s.ChartFrets(u'D');
    ASSERT_FALSE(before.empty());
    modal::WhenShown<CChordProperties>([&](CChordProperties& d) {
        d.setFocus();
        d.reject();
    });
    s.PaletteButton(33370);
    EXPECT_EQ(s.ChartFrets(u'D'), before);

    const int open0 = s.Tab().GetOpenPitch(0);
    modal::WhenShown<CChordProperties>([&](CChordProperties& d) {
        EXPECT_EQ(d.windowTitle(), "Chord Properties");
        EXPECT_EQ(modal::Control<QLabel>(d, "Chord letter")->text(), "D");
        // Five fretted courses: the sixth string is not offered.
        EXPECT_FALSE(d.Fret(5)->isVisible());
        for (int course = 0; course < 5; ++course) {
            int fret = -1;
            for (const auto& [c, f] : before)
                if (c == course) fret = f;
            EXPECT_EQ(d.Fret(course)->value(), fret) << course;
        }
        const auto type = [](QSpinBox* box, const QString& text) {
            QLineEdit* edit = box->findChild<QLineEdit*>();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
        };
        type(d.Fret(0), "12");
        EXPECT_TRUE(modal::Control<QLabel>(d, "Pitch 1")->text().startsWith(QString("%1 [").arg(open0 + 35)));
        type(d.Fret(1), "-1");
        EXPECT_TRUE(d.Fret(1)->findChild<QLineEdit*>()->isReadOnly());
        input::Toggle(d, "Barre 3");
        input::Toggle(d, "Asterixed");
        input::Press(d, "OK");
    });
    s.PaletteButton(33370);
    const nChord* chord = s.Tab().m_alfabeto.FindChordByLetter(u'D');
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->notes.FindByCourse(0).first->pitch, open0 + 35);
    EXPECT_EQ(chord->notes.FindByCourse(1).first, nullptr);
    ASSERT_NE(chord->notes.FindByCourse(2).first, nullptr);
    EXPECT_EQ(chord->notes.FindByCourse(2).first->fingering >> 4, 8);
    EXPECT_EQ(chord->markByte & 1, 1);
    EXPECT_TRUE(s.doc->IsModified());
    // Opened again, the first string shows fret 12.
    modal::WhenShown<CChordProperties>([](CChordProperties& d) {
        EXPECT_EQ(d.Fret(0)->value(), 12);
        EXPECT_EQ(d.Fret(1)->value(), -1);
        EXPECT_TRUE(input::Checked(d, "Barre 3"));
        EXPECT_TRUE(input::Checked(d, "Asterixed"));
        input::Press(d, "Cancel");
    });
    s.PaletteButton(33370);
    s.doc->OnEditUndo();
    s.palette->Follow();
    EXPECT_EQ(s.ChartFrets(u'D'), before);
}

// "Configure chord charts" runs the alfabeto chart manager on the current
// instrument modally; what it did stays after OK, Cancel drops it.
TEST(AlfabetoManager, ConfigureChordChartsKeepsWhatTheManagerDidAfterOk)
{
    GuitarSession s;
    s.Tab().m_alfabeto.m_chords.RemoveAll();
    for (bool ok : {false, true}) {
        modal::WhenShown<CChordChartDlg>([ok](CChordChartDlg& d) {
            EXPECT_EQ(d.Instrument().m_alfabeto.GetCount(), 0);
            input::Press(d, "Load common chords");
            EXPECT_EQ(d.Instrument().m_alfabeto.GetCount(), 16);
            ok ? d.accept() : d.reject();
        });
        s.app.Router().UpdateActions();
        QAction* action = s.app.Router().Action(33323);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(s.Tab().m_alfabeto.GetCount(), ok ? 16 : 0) << ok;
    }
    EXPECT_TRUE(s.doc->IsModified());
    s.doc->OnEditUndo();
    EXPECT_EQ(s.Tab().m_alfabeto.GetCount(), 0);
}

TEST(ChordPalette, EveryControlHasAnAccessibleNameAndEveryCommandARow)
{
    GuitarSession s;
    for (QWidget* w : UnnamedControls(s.palette)) ADD_FAILURE() << w->metaObject()->className();
    s.palette->ToolBar()->setFixedWidth(40); // its overflow button shows
    QCoreApplication::processEvents();
    EXPECT_TRUE(UnnamedControls(s.palette).empty());
    for (int id : {33370, 33371, 33372, 33373, 33374, 33375, 33310, 33311, 33322, 32793})
        EXPECT_NE(CommandTable::Builtin().Find(id), nullptr) << id;
    for (int id = 33303; id <= 33312; ++id)
        if (id != 33308) EXPECT_NE(CommandTable::Builtin().Find(id), nullptr) << id;
}

TEST(ChordChart, GridHitTestAndSelection)
{
    // The pane's grid for its width: 50 by 75 a cell, room for 25 chords.
    EXPECT_EQ(PaletteGridFor(120).columns, 2);
    EXPECT_EQ(PaletteGridFor(120).rows, 13);
    EXPECT_EQ(PaletteGridFor(40).columns, 1);
    EXPECT_EQ(PaletteGridFor(40).rows, 26);

    CStaticChordChart chart;
    chart.SetGrid(9, 3);
    chart.resize(455, 230); // cells of 50 by 76, the grid 450 by 228
    int told = 0;
    chart.SetNotify([&told](int code, CStaticChordChart&) { told = code; });
    struct Case {
        QPoint at;
        int cell;
    } cases[] = {{{0, 0}, 0}, {{49, 75}, 0}, {{50, 0}, 1}, {{449, 227}, 26}, {{450, 10}, -1}, {{10, 228}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(chart.HitTest(CPoint(c.at.x(), c.at.y())), c.cell) << c.at.x() << "," << c.at.y();

    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90)); // column 2, row 1
    EXPECT_EQ(chart.GetSelection(), 11);
    EXPECT_EQ(told, CStaticChordChart::kNotifySelected);
    EXPECT_EQ(chart.SelectionFrame(), CRect(101, 77, 150, 152));
    // The selected cell again, or a point outside the grid: nothing new.
    told = 0;
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(452, 90));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(chart.GetSelection(), 11);
    QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    EXPECT_EQ(told, CStaticChordChart::kNotifyDoubleClick);
    chart.SetDoubleClickFlag(true);
    QTest::mouseDClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
    EXPECT_EQ(told, CStaticChordChart::kNotifyCandidate);

    // A new instrument: no cell chosen.
    CTabInstrument guitar;
    chart.SetInstrument(&guitar);
    EXPECT_EQ(chart.GetSelection(), CStaticChordChart::kNoSelection);
    EXPECT_TRUE(chart.SelectionFrame().IsRectEmpty());

    // A chart too small for a cell hits nothing instead of dividing by zero.
    chart.resize(5, 2);
    EXPECT_EQ(chart.HitTest(CPoint(1, 1)), -1);
    chart.repaint();

    // The cell list takes the first columns x rows codes; fewer are refused.
    chart.SetGrid(2, 2);
    chart.SetCells({1, 2, 3, 4, 5});
    EXPECT_EQ(chart.Cells(), (std::vector<unsigned>{1, 2, 3, 4}));
    EXPECT_THROW(chart.SetCells({1, 2, 3}), CInvalidArgException);
}

TEST(GlyphChart, ShowsEveryGlyphOfTheFontAndGivesTheChosenOne)
{
    CStaticGlyphChart chart;
    EXPECT_EQ(chart.Face(), CString("CVORNAMENT"));
    const std::vector<int> codes = GlyphService::Instance().Codes(MusicFont::Ornament);
    chart.SetGlyphs("CVORNAMENT", CStaticGlyphChart::FontCodes("CVORNAMENT"));
    ASSERT_EQ(chart.Glyphs().size(), codes.size());
    EXPECT_EQ(chart.Columns(), 9);
    EXPECT_GE(chart.Rows() * chart.Columns(), static_cast<int>(codes.size()));
    chart.resize(9 * 40, chart.Rows() * 40);

    // Painted, every code is drawn in its cell, in order.
    CRecordingDC dc;
    chart.Paint(dc);
    std::vector<int> drawn;
    const std::vector<std::string>& log = dc.Log();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].rfind("BeginGroup glyph ", 0) == 0) {
            drawn.push_back(std::stoi(log[i].substr(17)));
            // Something is drawn for it, unless it is the blank.
            if (drawn.back() != 32) {
                ASSERT_LT(i + 1, log.size());
                EXPECT_NE(log[i + 1].rfind("BeginGroup", 0), 0u) << drawn.back();
            }
        }
    EXPECT_EQ(drawn, codes);

    // The chosen cell gives its code; a cell past the glyphs none.
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(3 * 40 + 5, 40 + 5));
    EXPECT_EQ(chart.SelectedCode(), codes.at(12));
    chart.SetSelection(static_cast<BYTE>(codes.size()));
    EXPECT_EQ(chart.SelectedCode(), -1);
    // A text face gives its printable characters; a face not installed none.
    EXPECT_FALSE(CStaticGlyphChart::FontCodes("DejaVu Sans").empty());
    EXPECT_TRUE(CStaticGlyphChart::FontCodes("No Such Face 12345").empty());
}

TEST(SpellPitch, WritesTheRecordOnlyInsideTheArray)
{
    std::vector<SpelledPitch> records(2);
    EXPECT_EQ(SpellPitch(60, 0, records), 1);
    EXPECT_EQ(records[0].letter, 'C');
    EXPECT_EQ(records[0].octave, 5);
    EXPECT_EQ(records[0].accidental, ' ');
    EXPECT_EQ(records[0].stored, 37);
    EXPECT_EQ(SpellPitch(70, 1, records), 1);
    EXPECT_EQ(records[1].letter, 'B');
    EXPECT_EQ(records[1].accidental, 'b');
    // The index equal to the count is past the end: nothing written.
    EXPECT_EQ(SpellPitch(61, 2, records), 0);
    EXPECT_EQ(records.size(), 2u);
}

TEST(AlfabetoEntry, CapitalsTypedOnTablatureInEachMode)
{
    GuitarSession s;
    // 1521: the chord of the letter at the caret, sounded.
    s.app.m_alfabetoInputMode = 1521;
    QTest::keyClicks(s.view, "D");
    ASSERT_GE(s.Voice().GetSize(), 1);
    EXPECT_EQ(s.Frets(*s.Voice().GetAt(0)), s.ChartFrets(u'D'));
    EXPECT_EQ(s.Sounded(), GuitarSession::Pitches(*s.Voice().GetAt(0)));
    // A letter the chart does not hold enters nothing.
    const int size = s.Voice().GetSize();
    QTest::keyClicks(s.view, "W");
    EXPECT_EQ(s.Voice().GetSize(), size);

    // 1522: the chart of the letter on the chord at the caret.
    QTest::keyClick(s.view, Qt::Key_Home);
    s.app.m_alfabetoInputMode = 1522;
    QTest::keyClicks(s.view, "J");
    const CMetaEvent* chart = s.Voice().GetAt(0)->events.FindType(MetaType::AlfabetoChart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->value1, u'J' - u'A');
    EXPECT_EQ(s.Voice().GetSize(), size);

    // 1523: the alfabeto symbol, its chord taking the place at the caret.
    QTest::keyClick(s.view, Qt::Key_Home);
    s.app.m_alfabetoInputMode = 1523;
    QTest::keyClicks(s.view, "E");
    EXPECT_EQ(s.Voice().GetSize(), size);
    const CMetaEvent* letter = s.Voice().GetAt(0)->events.FindType(MetaType::AlfabetoLetter);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->value1, u'E');
    EXPECT_EQ(s.Frets(*s.Voice().GetAt(0)), s.ChartFrets(u'E'));
}

// A capital typed in chart mode on a chord is one undo step, undone to the
// saved bytes and redone; a letter the chart lacks sets nothing and leaves
// no step.
TEST(AlfabetoEntry, AChartLetterOnAChordIsOneUndoStepAndAMissingLetterNone)
{
    GuitarSession s;
    s.app.m_alfabetoInputMode = 1521;
    QTest::keyClicks(s.view, "D");
    QTest::keyClick(s.view, Qt::Key_Home);
    s.app.m_alfabetoInputMode = 1522;
    const auto edit = [&s](const QString& name) {
        QAction* item = nullptr;
        for (QAction* top : s.app.MainFrame()->menuBar()->actions())
            if (QString(top->text()).remove('&') == "Edit" && top->menu())
                item = window::FindMenuItem(top->menu(), name);
        ASSERT_NE(item, nullptr);
        s.app.Router().UpdateActions();
        ASSERT_TRUE(item->isEnabled()) << name.toStdString();
        item->trigger();
    };
    s.doc->m_undo.RemoveAll();
    s.doc->SetModifiedFlag(false);
    const std::string saved = window::DocumentBytes(*s.doc);
    QTest::keyClicks(s.view, "W");
    EXPECT_FALSE(s.doc->CanUndo());
    EXPECT_FALSE(s.doc->IsModified());
    EXPECT_TRUE(window::SameBytes(window::DocumentBytes(*s.doc), saved));

    QTest::keyClicks(s.view, "J");
    ASSERT_NE(s.Voice().GetAt(0)->events.FindType(MetaType::AlfabetoChart), nullptr);
    const std::string after = window::DocumentBytes(*s.doc);
    EXPECT_EQ(s.doc->m_undo.GetSize(), 1);
    EXPECT_TRUE(s.doc->IsModified());
    edit("Undo");
    EXPECT_TRUE(window::SameBytes(window::DocumentBytes(*s.doc), saved));
    edit("Redo");
    EXPECT_TRUE(window::SameBytes(window::DocumentBytes(*s.doc), after));
}

TEST(AlfabetoManager, GeneratesAssignsAndKeepsTheChartWithTheDocument)
{
    GuitarSession s;
    s.Tab().m_alfabeto.m_chords.RemoveAll();
    s.view->ToggleChordChart();
    CChordChartDlg& dialog = s.view->ChordChartDialog();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Manage alfabeto charts  ");
    EXPECT_TRUE(UnnamedControls(&dialog).empty());

    // On an empty chart "Load common chords" asks nothing.
    s.prompts.messages.clear();
    input::Press(dialog, "Load common chords");
    EXPECT_TRUE(s.prompts.messages.empty()) << s.prompts.messages.front();
    EXPECT_EQ(s.Tab().m_alfabeto.GetCount(), 16);
    EXPECT_TRUE(s.doc->IsModified());

    // "Auto fill" with "7m": candidates lettered within "A" to "X".
    dialog.findChild<QComboBox*>()->setCurrentIndex(3);
    input::Press(dialog, "Auto fill");
    ASSERT_TRUE(dialog.CandidatesShown());
    const CAlfabeto& candidates = dialog.Candidates()->Instrument().m_alfabeto;
    EXPECT_GT(candidates.GetCount(), 0);
    EXPECT_LE(candidates.GetCount(), 24);
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const WORD letter = static_cast<WORD>(candidates.GetChord(i)->events.FindType(2)->value1);
        EXPECT_TRUE(letter >= u'A' && letter <= u'X') << letter;
    }
    const nChord* first = candidates.GetChord(0);
    const char16_t candidateLetter = static_cast<char16_t>(first->events.FindType(2)->value1);

    // The letter Q chosen in the chart, the candidate double-clicked: Q holds it.
    const int q = u'Q' - u'A';
    QTest::mouseClick(dialog.Chart(), Qt::LeftButton, Qt::NoModifier, QPoint((q % 9) * 60 + 30, (q / 9) * 80 + 40));
    EXPECT_EQ(dialog.Letter(), u'Q');
    const int c = candidateLetter - u'A';
    QTest::mouseDClick(dialog.Candidates(), Qt::LeftButton, Qt::NoModifier,
                       QPoint((c % 9) * 60 + 30, (c / 9) * 80 + 40));
    const nChord* q7m = s.Tab().m_alfabeto.FindChordByLetter(u'Q');
    ASSERT_NE(q7m, nullptr);
    EXPECT_EQ(q7m->text, first->text);

    // Reassigning a used letter asks first; Cancel keeps the chord there.
    const int a = 0;
    QTest::mouseClick(dialog.Chart(), Qt::LeftButton, Qt::NoModifier, QPoint(a * 60 + 30, 40));
    s.prompts.answers.push_back(kAnswerCancel);
    QTest::mouseDClick(dialog.Candidates(), Qt::LeftButton, Qt::NoModifier,
                       QPoint((c % 9) * 60 + 30, (c / 9) * 80 + 40));
    ASSERT_FALSE(s.prompts.messages.empty());
    EXPECT_EQ(s.prompts.messages.back(), "Do you want to replace the existing chord chart?");
    EXPECT_EQ(s.Tab().m_alfabeto.FindChordByLetter(u'A')->text, CString("A"));

    // Saved with the document and read back.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/alfabeto.plk").toStdString();
    ASSERT_TRUE(s.doc->OnSaveDocument(path));
    CPellarkDoc reopened(8);
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    const CTabInstrument& tab = DefinitionOf(*reopened.GetCurrentInstrument()).m_tab;
    ASSERT_NE(tab.m_alfabeto.FindChordByLetter(u'Q'), nullptr);
    EXPECT_EQ(tab.m_alfabeto.FindChordByLetter(u'Q')->text, first->text);
    EXPECT_EQ(tab.m_alfabeto.GetCount(), 17);

    // Delete twice on one letter: the second beeps and changes nothing.
    QTest::mouseClick(dialog.Chart(), Qt::LeftButton, Qt::NoModifier, QPoint((q % 9) * 60 + 30, (q / 9) * 80 + 40));
    s.prompts.answers.push_back(kAnswerYes);
    input::Press(dialog, "Delete chord");
    EXPECT_EQ(s.Tab().m_alfabeto.FindChordByLetter(u'Q'), nullptr);
    s.prompts.answers.push_back(kAnswerYes);
    input::Press(dialog, "Delete chord");
    EXPECT_EQ(s.Tab().m_alfabeto.GetCount(), 16);
    // Declining "Clear all" keeps every chord.
    s.prompts.answers.push_back(kAnswerNo);
    input::Press(dialog, "Clear all");
    EXPECT_EQ(s.Tab().m_alfabeto.GetCount(), 16);
    EXPECT_EQ(s.prompts.messages.back(), "OK to clear all alfabeto definitions?");
}

TEST(AlfabetoManager, DoubleClickInsertsTheLetterInTheCheckedMode)
{
    GuitarSession s;
    s.view->ToggleChordChart();
    CChordChartDlg& dialog = s.view->ChordChartDialog();
    input::Toggle(dialog, "an alfabeto symbol");
    const int b = 1;
    QTest::mouseDClick(dialog.Chart(), Qt::LeftButton, Qt::NoModifier, QPoint(b * 60 + 30, 40));
    EXPECT_EQ(dialog.Mode(), 1523);
    ASSERT_GE(s.Voice().GetSize(), 1);
    const CMetaEvent* letter = s.Voice().GetAt(0)->events.FindType(MetaType::AlfabetoLetter);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->value1, u'B');
    // The star of the letter's event, toggled by "Asterisk alfabeto".
    input::Press(dialog, "Asterisk alfabeto");
    EXPECT_NE(s.Tab().m_alfabeto.FindChordByLetter(u'B')->events.FindType(2)->value3 & 1, 0);
    // Shown and hidden again by its command.
    s.view->DispatchCommand(32793);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AlfabetoCommands, EachCommandOnTheCurrentChord)
{
    GuitarSession s;
    s.app.m_alfabetoInputMode = 1521;
    QTest::keyClicks(s.view, "C");
    QTest::keyClick(s.view, Qt::Key_Home);
    nChord* chord = s.Voice().GetAt(0);
    // The inserted chord keeps the chart's letter: adding it again is not offered.
    s.app.Router().UpdateActions();
    EXPECT_FALSE(s.app.Router().Action(33303)->isEnabled());
    EXPECT_TRUE(s.app.Router().Action(33312)->isEnabled());

    const auto run = [&](int id) {
        s.app.Router().UpdateActions();
        ASSERT_TRUE(s.app.Router().Action(id)->isEnabled()) << id;
        s.app.Router().Action(id)->trigger();
    };
    const std::vector<std::pair<int, int>> frets = s.Frets(*chord);
    run(33304);
    for (size_t i = 0; i < frets.size(); ++i) EXPECT_EQ(s.Frets(*chord)[i].second, frets[i].second + 1);
    run(33305);
    EXPECT_EQ(s.Frets(*chord), frets);

    s.prompts.numbers.push_back(3);
    run(33306);
    EXPECT_EQ(s.prompts.captions.back(), "Number of frets to raise root fret position:");
    EXPECT_EQ(chord->markByte, 0x30);

    run(33308);
    EXPECT_EQ(chord->events.FindType(2)->value2, 1);
    run(33309);
    EXPECT_EQ(s.Tab().m_baroqueOptions & 1, 1);
    s.app.Router().UpdateActions();
    EXPECT_TRUE(s.app.Router().Action(33309)->isChecked());
    const int shown = s.Tab().m_alfabeto.m_switch;
    run(33311);
    EXPECT_NE(s.Tab().m_alfabeto.m_switch, shown);

    // "Edit alfabeto letter" runs the "Alfabeto function" dialog.
    modal::WhenShown<CAlfabetoDlg>([](CAlfabetoDlg& d) {
        input::Type(d, "Letter", "+");
        EXPECT_EQ(d.LetterEdit()->text(), "+");
        input::Type(d, "Chord name", "Plus");
        d.accept();
    });
    run(33307);
    EXPECT_EQ(chord->events.FindType(2)->value1, CAlfabeto::kPlusLetter);
    EXPECT_EQ(chord->events.FindType(2)->text, CString("Plus"));

    run(33312);
    EXPECT_EQ(chord->events.FindType(2), nullptr);
    EXPECT_EQ(chord->events.FindType(3), nullptr);

    // Now the chord can go into the chart: the dialog proposes the first free letter.
    modal::WhenShown<CAlfabetoDlg>([](CAlfabetoDlg& d) {
        EXPECT_EQ(d.LetterEdit()->text(), "Q");
        EXPECT_TRUE(UnnamedControls(&d).empty());
        d.accept();
    });
    run(33303);
    ASSERT_NE(s.Tab().m_alfabeto.FindChordByLetter(u'Q'), nullptr);
    // Each was one undo step of the document.
    EXPECT_TRUE(s.doc->CanUndo());
    s.doc->OnEditUndo();
    EXPECT_EQ(DefinitionOf(*s.doc->GetCurrentInstrument()).m_tab.m_alfabeto.FindChordByLetter(u'Q'), nullptr);
}

} // namespace
