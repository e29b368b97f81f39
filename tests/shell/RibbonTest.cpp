// The ribbon and the toolbars as a user drives them: what the ribbon shows
// against the commands' own lists, each element running its command's one
// handler and showing its update state, the zoom bar, the toolbars'
// customisation, floating and saved state, key tips and accessible names.
#include "AppFixture.h"
#include "WindowFixtures.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandRouter.h"
#include "framework/ui/LineStyleMenuItem.h"
#include "framework/ui/Profile.h"
#include "framework/ui/RibbonBar.h"
#include "framework/ui/ToolBarEx.h"
#include "framework/ui/UndoZoomBars.h"
#include "shell/ChildFrame.h"
#include "shell/CorvinTabApp.h"
#include "shell/DocumentController.h"
#include "shell/MainFrame.h"
#include "shell/UndoJournal.h"
#include "support/Patience.h"
#include "view/ui/PellarkView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The ribbon's categories, panels and elements as the program's command
// lists give them: kind (L large, S small, R a row's first button, A the
// next button of that row, C check box, Z slider, B label, G gallery,
// M a button that only opens a menu), command id, label with its key tip.
const char* const kExpectedRibbon = R"(category &Document
panel Actions\nzc
L 57600 New document\nv
L 57601 Open document\nv
L 57603 Save document\nv
L 57602 Close document\nv
L 33070 Search files\nv
panel Settings\nzc
L 33059 Book settings\nv
L 32967 Edit title page\nv
panel Format\nzc
L 33294 Page layout\nv
L 33407 Document fonts\nv
L 33412 Reformat all sections\nv
R 34252 Manage document's facsimiles\nzc
A 33707 Create ZIP archive\nzc
R 33812 Apply document template\nzc
A 33411 Reformat pages\nRedraw
panel Manage Sections\nzc
L 32638 View Sections tree\nv
L 33840 Copy all sections
L 33901 Paste all sections
L 34257 Clear section buffer\nv
panel Printing\nzc
L 57607 Print document\nv
L 57609 Print preview\nv
L 57606 Print set-up\nv
L 34211 View PDF rendition
C 33520 Print all sections
panel Options\nzc
L 33064 Page texture
C 34254 ON
category &Book Settings
panel Preliminaries\nzc
L 33059 Document settings\nv
L 33425 Edit preface\nv
panel Title page\nzc
L 32967 Format title page\nv
L 32970 Title page settings\nv
L 33426 Document formatted title\nv
L 34076 Add titlepage image
L 33178 Center all titlepage elements
panel Frame styles\nzs
G 34078 Frame styles
panel Print elements\nzc
C 33520 Print all sections
C 33524 Print title page
C 33522 Print table of contents
C 33523 Print RTF contents
C 33521 Print preface
C 33525 Print facsimiles
L 33501 Export table of contents
category &Sections
panel Edit Section\nzc
L 33297 Current section settings
R 33300 Add a new section
A 33299 Delete this section
R 33298 Copy section
A 33302 Paste section
A 33172 Move section
panel Description\nzc
L 33427 Edit section notes
L 33113 Add facsimile image
panel Instruments\nzc
L 33010 Add a new instrument
L 33289 Delete current instrument
L 33631 Clone instrument across sections\nv
R 33171 Clean section\nRedraw
A 33411 Reformat pages\nRedraw
A 33045 Set fixed number of bars per staves
R 33192 Reset end text font
A 34089 Edit end text\nEdit end text
A 33283 Reset meta-event positions in all sections
R 33050 Switch instruments positions\nzc
A 34233 Position titles\nPosition section titles
A 33043 Globally reset staves per page\nzc
R 810 Add new blank page
A 33044 Delete blank staves
panel Navigation\nzc
L 32768 Find bar
R 32766 Previous section
A 32767 Next section
R 32764 Top of section
A 32765 Bottom of section
R 32790 Previous stave
A 32791 Next stave
R 32762 Page up
A 32763 Page down
category &Instruments
panel Edit
L 33010 Instrument database\nzc
L 33181 Instrument settings\nzc
panel Copy & Paste
R 33030 Copy instrument
A 33293 Clear instrument data
A 33050 Switch instrument positions
R 33035 Paste instrument as new
A 33036 Paste instrument data
A 33200 Transfer voice to a new instrument
panel Settings\nzc
R 33180 Toggle tab/notation
A 33189 Instrument tuning
A 33182 Tablature font
R 33183 French tablature\nzc
A 33185 Italian tablature\nzc
A 33184 Modern tablature\nzc
A 33186 Mixed numbers/letters\nzc
R 33187 Guitar beams\nzc
A 33188 Glyph position\nzc
R 33051 Transpose Instrument\nzc
A 33015 Change course tuning
A 33052 Recalculate fingerings
R 33631 Copy instrument definition across sections\nv
A 33176 Reset tablature font across sections\nv
panel Tablature flags\nzc
M  Flag style
M  Group style
M  Tablature line thickness
panel Global options\nzc
C 34081 Close systems
C 34082 Short signatures
C 34083 Hide ornaments
C 34084 Show barlines
panel Marked area\nMarkers
R 34226 Transpose Instrument\nzc
A 34231 Marked zone active\nzc
A 34227 Transpose Instrument\nzc
R 34228 Transpose Instrument\nzc
A 34229 Transpose Instrument\nzc
A 34230 Transpose Instrument\nzc
panel Voicing operations\nzc
L 33211 Parse voices
S 33137 Remove all beam formatting
S 33103 Remove all voicing clues
S 33809 Create 4-voice staff\n
L 33811 Create grand staff\n
L 34247 Export voices to separate instruments\n
L 34261 Merge instrument voices\n
L 33804 Run key analysis
category &Chords
panel Manage alfabeto
R 32793 Manage chord charts
A 33310 Alfabeto font\nzc
A 33311 Show alfabeto\nzc
R 33303 Add current chord to alfabeto\nzc
A 33307 Edit alfabeto letter\nzc
A 33306 Raise alfabeto position\nzc
A 33312 Remove alfabeto\nConvert alfabeto to chord
panel Alter chord
R 33321 Insert slash chord\nzc
A 33309 Baroque strumming\nzc
R 33304 Raise chord position\nzc
A 33305 Lower chord position\nzc
panel Alfabeto input mode
C 33373 Input chord
C 33374 Input chart
C 33372 Input alfabeto letter
panel Chord effects
L 33315 Add a chord effect\nzc
R 33313 Strum up\nzc
A 33314 Strum down\nzc
A 33316 Slide chord\nzc
A 33317 Chord bend\nzc
R 33356 Add a tremolo\nzc
A 33357 Add a tremolo (2)\nzc
A 33318 Add an accent\nzc
A 33319 Add an breath mark\nzc
panel Flags & Layout
R 33326 Hide tab flag\nzc
A 33327 Show tab flag\nzc
A 33329 Tie tab flag\nzc
A 33328 Toggle flag groups\nzc
R 33325 Offset glyphs\nzc
A 33334 Offset left\nzc
A 33335 Offset right\nzc
A 33360 Hide chord\nzc
panel Operations\nzc
R 32786 Insert a chord at cursor position
A 32787 Insert a static space across staves
A 33332 Split chord\nzc
A 33333 Split chord and tie notes\nzc
A 32785 Delete a chord at cursor position
R 33342 Name current chord\n
A 33341 Add continuo marking\n
A 32869 Add extended action\n
A 33324 Draw dynamic chart above chord\nzc
A 33358 Mute chord\nzc
category &Editing
panel Clipboard\nzc
R 57634 Copy\nc
A 57635 Cut\nx
A 57637 Paste\nv
R 33032 Copy voice
A 33033 Copy bar range
R 57643 Undo
A 57644 Redo
M  Remove all...\nv
panel Chords\nzc
R 32786 Insert a chord at cursor position
A 32787 Insert a left static space across staves
A 32788 Insert a right static space across staves
A 32785 Delete a chord at cursor position
R 33332 Split chord
A 33333 Split chord and tie notes
panel Format\nzc
S 33171 Clean up\nx
S 33411 Reformat section\nx
S 32945 Full screen\nx
panel Editing modes\nzc
R 1107 Linear mode\nx
A 33110 Proportional spacing\nx
A 33406 Corored syntax\nx
R 32792 Cursor auto-advance\nx
A 33011 Play note on input\nx
A 33500 View metaevent trackers\nx
panel View mode\nzc
R 33213 Top voice
A 33214 Lower voice
A 33215 Both voices
R 33180 Toggle tab/notation
A 33210 Toggle active voice
A 33423 View colored voices
panel Spacings\nzc
R 1176 More staves per pages
A 1175 Less staves per pages
R 32769 Add space below staff
A 32770 Decrease space below staff
A 34087 Reset meta-event positions
R 33004 Shift first bar to previous system
A 33003 Shift last bar to next system
R 33006 Shift last voice bar to next system\nShift last voice bar
A 33005 Shift first voice bar to previous system\nShift voice bar up
A 32771 Merge stave with previous one\nzc
panel Systems\nzc
R 810 Add new blank staves
A 33044 Delete blank staves
R 33000 Insert system before
A 32946 Insert system after
panel Hidden Systems\nzc
R 32968 Delete current system
A 33405 Delete voice
A 33292 Delete staff
R 33255 Insert blank system at top
A 33254 Show all hidden systems
A 34085 Hide system
panel Transformations\nzc
R 33194 Recalculate notation
A 33142 Format flag beams\nzc
A 33137 Remove flag beam formatting
R 32962 Double flag values
A 32961 Divide flag values
panel Tools\nzc
L 33244 Keyboard tool\nKeyboard toolbar
panel Zooming\nzc
M  Zoom\nZoom value
category &MIDI play bar
panel Play\nzc
L 32826 MIDI to WAV
S 32823 Play instrument
S 32829 Play active voice
S 32824 Play tutti
S 32825 Pause play
S 33979 Mute instrument
S 32827 Tempo
panel Export\nzc
L 32832 MIDI All
panel Settings\nzc
R 32828 Select MIDI patch
A 33986 Echo\nzc
A 33987 Reset default\nzc
M  Transpose\ns
L 33164 Save to MIDI file
panel Voicing\nzc
C 33981 Play ornaments\nx
C 33985 Merge voices\n to same channel
C 33982 Resonate\nHold Pedal
C 33983 Enable echo\nil
C 33984 Enable octaves\nPlay octaves for diapasons
C 33988 Play repeats\nOn export to MIDI file
panel Controllers\nzc
B  Volume
Z 33965 Volume
B  Pan
Z 33969 Pan
B  Velocity
Z 33967 Velocity
B  Expression
Z 33966 Expression
B  Dynamic amplitude
Z 33970 Dynamic amplitude
B  Brightness
Z 33968 Brightness
panel Effects\nzc
B  Reverb level
Z 33973 Reverb level
B  Chorus level
Z 33974 Chorus level
B  Celeste level
Z 33975 Celeste level
B  Portamento level
Z 33972 Portamento level
B  Vibrato level
Z 33978 Vibrato level
B  Bass/Treble balance
Z 33977 Bass/Treble balance
category &About
panel About\nzc
L 57666 Online Help\nv
L 57664 About Corvin\nv
L 33286 Corvin Homepage\nv)";

// The window shown with a document of two sections.
struct OpenApp : window::OpenApp {
    // The base is built first, so the application and its document exist before the body asks for
    // the main frame. The default sections give a document of two sections, which the tests of
    // moving between sections rely on.
    explicit OpenApp(const std::vector<int>& sections = {3, 2}) : window::OpenApp("ribbon.plk", sections, 1)
    {
        frame = app.MainFrame();
        // Guarded because the application may have no main frame when opening failed. The
        // constructor then still ends normally and the test's own assertion on ok reports the
        // failure.
        if (frame) frame->show();
    }
    // Borrowed from the application and not deleted here. It stays null when there is no frame, so
    // tests assert ok before they use it.
    CMainFrame* frame = nullptr;
};

// Every object of the accessibility tree under root with that name and,
// when given, that role.
void FindAccessible(QAccessibleInterface* at, const QString& name, std::vector<QObject*>& out, int depth = 0)
{
    // The null check lets callers pass a failed interface lookup or an absent child straight in.
    // The depth limit ends the walk at 40 levels below the root, so an object deeper than that is
    // not found.
    if (!at || depth > 40) return;
    // An interface can stand for something that is no QObject, such as a single tab of a tab bar.
    // Those are passed over, since callers can only cast and compare objects.
    if (at->text(QAccessible::Name) == name && at->object()) out.push_back(at->object());
    // A parent is added before its children and siblings keep their order, so callers that take
    // the first hit get the outermost, earliest match.
    for (int i = 0; i < at->childCount(); ++i) FindAccessible(at->child(i), name, out, depth + 1);
}

// Every object of the accessibility tree under at by its name: one walk for
// many names (the window's tree is large, slow to walk under the sanitizers).
void IndexAccessible(QAccessibleInterface* at, std::multimap<QString, QObject*>& out, int depth = 0)
{
    if (!at || depth > 40) return;
    // Several objects may share a name, which is why the map is a multimap: a caller must go
    // through the whole equal range and not take its first entry. Objects with an empty name are
    // stored too, under the empty string.
    if (at->object()) out.emplace(at->text(QAccessible::Name), at->object());
    for (int i = 0; i < at->childCount(); ++i) IndexAccessible(at->child(i), out, depth + 1);
}

// Gives the first object in tree order whose accessible name is exactly the given one and whose
// type is W, or null. The type matters where names repeat: "Volume" is both the text of a label
// and the name of a slider, and asking for a QSlider picks the right one.
template <class W = QWidget> W* Accessible(QWidget* root, const QString& name)
{
    std::vector<QObject*> found;
    FindAccessible(QAccessible::queryAccessibleInterface(root), name, found);
    for (QObject* o : found)
        if (auto* w = qobject_cast<W*>(o)) return w;
    return nullptr;
}

// Waits for the router's idle update to reach the surfaces.
void Settle()
{
    // One pass may post further events, such as a zero timer or a queued update, that only a later
    // pass delivers, hence three passes. The call does not sleep, so it is no use for waiting on a
    // timer with a real delay.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Writes one element as a line of the expected list, read from the live widget and its properties,
// so the comparison covers what was really built. A button inside a row gets the kind "row",
// because only the caller, who sees its neighbours, can tell the first button of a row from the
// next ones.
QString Describe(QWidget* w)
{
    // An unset property converts to 0, which stands for "no command" in these tests: labels and
    // buttons that only open a menu have it.
    const int id = w->property("ribbonCommand").toInt();
    const int row = w->property("ribbonRow").toInt();
    QString kind;
    QString label;
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        kind = "C";
        label = box->text();
    } else if (auto* b = qobject_cast<QToolButton*>(w)) {
        // A menu alone is not enough for kind M: a button with both a menu and a default action
        // still runs a command, so it is described by its row or its icon size instead.
        if (b->menu() && !b->defaultAction())
            kind = "M";
        else if (row >= 0)
            kind = "row";
        else
            kind = b->iconSize().height() >= 32 ? "L" : "S";
        label = b->text();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        // Labels are settled before the two tests below, which recognise sliders and galleries by
        // what the widget contains and not by its own class.
        kind = "B";
        label = l->text();
    } else if (QSlider* s = w->findChild<QSlider*>()) {
        kind = "Z";
        // The text comes from the slider's accessible name, since the enclosing widget shows its
        // caption through a separate label element.
        label = s->accessibleName();
    } else if (w->findChild<QToolButton*>()) {
        kind = "G";
        label = w->accessibleName();
    }
    const QString tip = w->property("ribbonKeyTip").toString();
    // With id 0 the number is left empty but both blanks stay, so a menu button reads "M  Flag
    // style" with two spaces. The separator before the tip is a backslash and the letter n, two
    // characters, the same as in the raw string of expected lines; an empty tip adds nothing.
    return kind + " " + (id ? QString::number(id) : QString()) + " " + label + (tip.isEmpty() ? "" : "\\n" + tip);
}

// The ribbon's elements of one panel, in order.
QList<QWidget*> Elements(QWidget* panel)
{
    // Only direct children are looked at, so the slider or the buttons inside an element are not
    // listed as elements of their own. A child without the row property is decoration of the panel
    // and is skipped. The order is that in which the children were added to the panel.
    QList<QWidget*> out;
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->property("ribbonRow").isValid()) out.append(w);
    return out;
}

// Finds the panels of a category page by the key tip property. It tests that the property is set,
// not that it has text: a panel with an empty tip, such as "Edit" under Instruments, still counts.
QList<QWidget*> Panels(QWidget* page)
{
    QList<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->property("ribbonKeyTip").isValid()) out.append(w);
    return out;
}

// A controller that handles every command of the table and says what its
// update handlers were told to.
struct Recorder : CCmdTarget {
    // Each row becomes a range of a single id, so that one pair of member functions serves the
    // whole table and is still told which command was meant. Rows with id 0 are left out because
    // they name no command to run.
    Recorder() : CCmdTarget(CommandScope::kView)
    {
        for (const CommandInfo& info : CommandTable::Builtin().Entries())
            if (info.id != 0) RegisterRange(info.id, info.id, &Recorder::Run, &Recorder::Update);
    }
    // Leaves the sets below untouched, so running a command never changes the state its update
    // handler reports. The check box test depends on that.
    void Run(int id) { ran.push_back(id); }
    void Update(CCmdUI& ui)
    {
        // Enable is called with true as well as false, so a command taken out of the disabled set
        // becomes available again at the next update.
        ui.Enable(!disabled.count(ui.GetID()));
        // The count comes first for two reasons: a command absent from the map gets no check state
        // at all, which differs from unchecked, and operator[] would otherwise insert an entry for
        // each id asked about.
        if (checked.count(ui.GetID())) ui.SetCheck(checked[ui.GetID()]);
    }
    std::vector<int> ran;
    // Tests fill this and the map below, then call the router's UpdateActions; until an update
    // runs, the widgets keep showing the earlier state.
    std::set<int> disabled;
    std::map<int, bool> checked;
};

// A ribbon of the program's layout on a router whose only controller is a
// recorder, with the menu bar of the same router beside it.
struct RecordedRibbon {
    // Wires the same router to a menu bar and to the ribbon, so a test can compare what a menu
    // action and a ribbon element reach.
    RecordedRibbon()
    {
        router.SetChain([this] { return std::vector<CCmdTarget*>{&recorder}; });
        router.CreateActions(&window);
        router.BuildMenus(&menus);
        ribbon = new CRibbonBar(router, RibbonLayout::Builtin(), &window);
        // Notes both the command and the object that handled it. The address is what lets a test
        // say that a button and a menu item ended in the same handler, not merely in the same id.
        router.WatchDispatches(&window, [this](int id, const CCmdTarget& target) {
            dispatched.push_back({id, &target});
        });
        window.resize(1400, 200);
        window.show();
        // Brings the actions to the recorder's state at once, so tests need not wait for an idle
        // update before the first click.
        router.UpdateActions();
    }
    QWidget window;
    QMenuBar menus;
    Recorder recorder;
    // Uses the table that the recorder registered its handlers from, so a command with a nonzero
    // id finds its handler in the recorder.
    CommandRouter router{CommandTable::Builtin()};
    CRibbonBar* ribbon = nullptr;
    std::vector<std::pair<int, const CCmdTarget*>> dispatched;
};

// Clicks what a ribbon element is: a button, a check box, a slider moved
// by one step, a gallery's second item.
void Press(QWidget* w)
{
    // Tool buttons and check boxes are both abstract buttons and get a real click. A widget that
    // fits none of the branches is left alone, and the caller's count of dispatches then reports
    // it.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QTest::mouseClick(b, Qt::LeftButton);
    } else if (QSlider* s = w->findChild<QSlider*>()) {
        // The slider takes the focus first, as a user's would before the arrow key. One key press
        // is one step and so should give exactly one dispatch.
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Right);
    } else if (w->findChildren<QToolButton*>().size() > 1) {
        // The condition above asks for more than one button, which makes index 1 valid.
        QTest::mouseClick(w->findChildren<QToolButton*>()[1], Qt::LeftButton);
    }
}

} // namespace

// Turns the built ribbon back into the text form of the expected list and compares line by line,
// so a moved, missing, renamed or rewired element shows up as a difference at its own line.
TEST(Ribbon, ShowsEveryCategoryPanelAndElementInOrderWithLabelKeyTipKindAndCommand)
{
    RecordedRibbon r;
    QStringList shown;
    for (int c = 0; c < r.ribbon->Tabs()->count(); ++c) {
        const RibbonCategory& category = r.ribbon->Layout().categories[c];
        // The tab shows the plain name, while the line added below uses the raw label with its
        // ampersand: tab "Document", line "category &Document".
        EXPECT_EQ(r.ribbon->Tabs()->tabText(c), category.Name());
        shown << "category " + category.label;
        for (QWidget* panel : Panels(r.ribbon->CategoryPage(c))) {
            const QString tip = panel->property("ribbonKeyTip").toString();
            shown << "panel " + panel->accessibleName() + (tip.isEmpty() ? "" : "\\n" + tip);
            // Starts again for each panel, and at a value no row button has, so the first row
            // button of a panel is always written as R.
            int lastRow = -1;
            for (QWidget* e : Elements(panel)) {
                QString line = Describe(e);
                const int row = e->property("ribbonRow").toInt();
                // Replaces just the word "row" and keeps the blank after it. In the Format panel
                // 34252 opens a row and becomes "R 34252 ...", 33707 has the same row number and
                // becomes "A 33707 ...", and 33812 has another number and is R again.
                if (line.startsWith("row ")) line.replace(0, 3, row == lastRow ? "A" : "R");
                // Set for large buttons and the other kinds too, so a row that follows one of them
                // begins with R.
                lastRow = row;
                shown << line;
            }
        }
    }
    // Splits at real line ends only. The backslash-n pairs inside the raw string are ordinary
    // characters and stay in their lines.
    const QStringList expected = QString(kExpectedRibbon).split('\n');
    // Runs to the longer of the two lists, so elements beyond the expected ones are noticed as
    // well as absent ones. The two assertions come before any indexing of both lists and stop the
    // test at the first line that exists on one side only.
    for (int i = 0; i < std::max(expected.size(), shown.size()); ++i) {
        ASSERT_LT(i, shown.size()) << "missing from " << expected[i].toStdString();
        ASSERT_LT(i, expected.size()) << "more than expected: " << shown[i].toStdString();
        // Labels that end in an empty key tip show as the label alone.
        QString want = expected[i];
        // Describe writes no separator for an empty tip, so the expected line must lose its own:
        // "S 33809 Create 4-voice staff\n" is compared without the last two characters.
        if (want.endsWith("\\n")) want.chop(2);
        EXPECT_EQ(shown[i].toStdString(), want.toStdString()) << "line " << i;
    }
}

// Covers what the panel list does not: the application menu, the lists behind the menu buttons and
// the buttons of the quick access bar.
TEST(Ribbon, TheApplicationMenuTabRowQuickBarAndPopupsHoldTheirCommands)
{
    RecordedRibbon r;
    QMenu* app = r.ribbon->ApplicationMenu();
    QStringList entries;
    for (QAction* a : app->actions())
        if (!a->isSeparator()) entries << a->text();
    EXPECT_EQ(entries, QStringList({"&New", "&Open...", "&Save", "Save &As...", "Export...", "Import...", "&Print",
                                    "Sen&d...", "&Close", "Recent Documents", "Prefe&rences", "E&xit"}));
    // An entry with sub-items opens them; the print entry's list has its caption.
    QMenu* print = nullptr;
    // The submenu is taken from the action itself. It is null for an entry that has no sub-items,
    // and the assertion below catches that before the list is read.
    for (QAction* a : app->actions())
        if (a->text() == "&Print") print = a->menu();
    ASSERT_NE(print, nullptr);
    QStringList printItems;
    for (QAction* a : print->actions()) printItems << a->text();
    EXPECT_EQ(printItems, QStringList({"&Print", "Preview and print the document", "&Quick Print", "Print Pre&view",
                                       "Print Setup"}));

    // The buttons that only open a list run nothing when pressed.
    for (const char* name :
         {"Zoom", "Transpose", "Remove all...", "Style", "Flag style", "Group style", "Tablature line thickness"}) {
        // Searched in the whole ribbon because "Style" is not an element of any category panel,
        // unlike the other names.
        auto* b = Accessible<QToolButton>(r.ribbon, name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_NE(b->menu(), nullptr) << name;
        // The missing default action is what makes these buttons open their list instead of
        // running a command, and it is also how Describe tells kind M.
        EXPECT_EQ(b->defaultAction(), nullptr) << name;
    }
    // Category 5 is Editing. The lookup is confined to its page so that nothing else in the ribbon
    // named "Zoom" can be picked up.
    auto* zoom = Accessible<QToolButton>(r.ribbon->CategoryPage(5), "Zoom");
    ASSERT_NE(zoom, nullptr);
    QStringList zooms;
    for (QAction* a : zoom->menu()->actions()) zooms << a->text();
    EXPECT_EQ(zooms, QStringList({"75%", "100%", "120%", "140%", "150%", "200%", "400%", "800%", "Fit width"}));
    // Choosing "150%" there is the command of 150%.
    r.dispatched.clear();
    // Counting from 0, the entries are 75, 100, 120, 140 and 150 percent, so index 4 is "150%".
    zoom->menu()->actions()[4]->trigger();
    ASSERT_EQ(r.dispatched.size(), 1u);
    EXPECT_EQ(r.dispatched[0].first, cmd::kZoom150);

    // The quick access bar shows Save and Quick Print; the others are offered.
    EXPECT_FALSE(r.ribbon->IsQuickButtonShown(cmd::kFileNew));
    EXPECT_TRUE(r.ribbon->IsQuickButtonShown(cmd::kFileSave));
    EXPECT_FALSE(r.ribbon->IsQuickButtonShown(cmd::kPrintPreview));
}

// Presses each element that carries a command and checks that it causes one dispatch, of its own
// id, to the object the menu action reached. The second half changes the recorder's state and
// checks that it arrives on the widgets.
TEST(Ribbon, EveryElementRunsTheHandlerOfItsMenuItemOnceAndShowsItsState)
{
    RecordedRibbon r;
    // The same command from a menu item, for comparison.
    r.router.Action(cmd::kFileSave)->trigger();
    ASSERT_EQ(r.dispatched.size(), 1u);
    // Kept aside because the list of dispatches is cleared before each press below.
    const CCmdTarget* menuTarget = r.dispatched[0].second;

    int pressed = 0;
    for (int c = 0; c < r.ribbon->Tabs()->count(); ++c) {
        // The category is opened through its tab, so the elements pressed next are on the visible
        // page.
        QTest::mouseClick(r.ribbon->Tabs(), Qt::LeftButton, {}, r.ribbon->Tabs()->tabRect(c).center());
        ASSERT_EQ(r.ribbon->CurrentCategory(), c);
        for (QWidget* panel : Panels(r.ribbon->CategoryPage(c)))
            for (QWidget* e : Elements(panel)) {
                const int id = e->property("ribbonCommand").toInt();
                // Captions and buttons that only open a list have no command; pressing one of the
                // latter would open its menu in the middle of the loop.
                if (id == 0) continue;
                r.dispatched.clear();
                Press(e);
                // Exactly one, since an element connected both to its action and to a handler of
                // its own would run the command twice. This is an assertion because the next two
                // lines index the list.
                ASSERT_EQ(r.dispatched.size(), 1u) << Describe(e).toStdString();
                EXPECT_EQ(r.dispatched[0].first, id) << Describe(e).toStdString();
                EXPECT_EQ(r.dispatched[0].second, menuTarget);
                ++pressed;
            }
    }
    // Without this the test would also pass if the loops had found no element at all.
    EXPECT_GT(pressed, 0);

    // Update handlers: disabled, checked and unchecked reach every copy of
    // a command (33411 stands in three categories).
    r.recorder.disabled = {cmd::kFileSave, 33411};
    // Sets one command checked and another explicitly unchecked; the commands missing from the map
    // get no check state.
    r.recorder.checked = {{33520, true}, {34081, false}};
    r.router.UpdateActions();
    for (QWidget* w : r.ribbon->findChildren<QWidget*>()) {
        const int id = w->property("ribbonCommand").toInt();
        // isHidden is true only for a widget that was itself hidden. Elements on the pages of the
        // other categories are merely invisible through their parent, so they are still checked
        // here.
        if (w->isHidden()) continue; // the quick access bar's hidden buttons
        if (id == cmd::kFileSave || id == 33411) EXPECT_FALSE(w->isEnabled()) << Describe(w).toStdString();
        if (id == 33520) EXPECT_TRUE(qobject_cast<QCheckBox*>(w)->isChecked());
        if (id == 34081) EXPECT_FALSE(qobject_cast<QCheckBox*>(w)->isChecked());
        if (id == cmd::kFileNew) EXPECT_TRUE(w->isEnabled()) << Describe(w).toStdString();
    }
    int copies = 0;
    // The row property is required so that only panel elements are counted: one each in Document,
    // Sections and Editing.
    for (QWidget* w : r.ribbon->findChildren<QWidget*>())
        copies += w->property("ribbonCommand").toInt() == 33411 && w->property("ribbonRow").isValid();
    EXPECT_EQ(copies, 3);
    // A disabled element runs nothing.
    r.dispatched.clear();
    // Clicks each copy, on whichever page it stands. The disabled state set above must stop them,
    // so the cleared list stays empty.
    for (QWidget* w : r.ribbon->findChildren<QToolButton*>())
        if (w->property("ribbonCommand").toInt() == 33411) QTest::mouseClick(w, Qt::LeftButton);
    EXPECT_TRUE(r.dispatched.empty());
    // Checked by its update handler, the box stays checked after a click
    // whose handler changed nothing.
    r.recorder.checked[33520] = true;
    for (QCheckBox* box : r.ribbon->findChildren<QCheckBox*>())
        if (box->property("ribbonCommand").toInt() == 33520) {
            // The click flips the box to unchecked by itself. The recorder still reports the
            // command as checked, so the update that Settle lets through has to set the mark
            // again.
            QTest::mouseClick(box, Qt::LeftButton);
            Settle();
            EXPECT_TRUE(box->isChecked());
        }
}

// Covers both directions of a slider: a value set through the router moves the widget silently,
// and a key press by the user changes the router's value and runs the command.
TEST(Ribbon, SlidersStartInTheMiddleAndFollowTheValuesTheDocumentSets)
{
    RecordedRibbon r;
    auto* volume = Accessible<QSlider>(r.ribbon, "Volume");
    auto* balance = Accessible<QSlider>(r.ribbon, "Bass/Treble balance");
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(volume->value(), 50);
    // The balance slider runs from -64 to 64 and still starts at 50, so the starting value is the
    // same number for both sliders and is not worked out from the range.
    EXPECT_EQ(balance->value(), 50);
    EXPECT_EQ(balance->minimum(), -64);
    EXPECT_EQ(balance->maximum(), 64);
    // A refresh moves the slider and its value label without running the command.
    r.router.SetControlValue(33965, 100);
    // Setting a value must not count as a user's move. If it did, each refresh from the document
    // would run the command and change the document again.
    EXPECT_EQ(volume->value(), 100);
    EXPECT_TRUE(r.dispatched.empty());
    // The number beside the slider is a label of its own, named after the slider with "value"
    // added.
    EXPECT_NE(Accessible<QLabel>(r.ribbon, "Volume value"), nullptr);
    EXPECT_EQ(Accessible<QLabel>(r.ribbon, "Volume value")->text(), "100");
    // The user's move runs the command with the new position.
    volume->setFocus();
    // One step to the left of the 100 set above gives 99, which is read back from the router
    // below.
    QTest::keyClick(volume, Qt::Key_Left);
    ASSERT_EQ(r.dispatched.size(), 1u);
    EXPECT_EQ(r.dispatched[0].first, 33965);
    EXPECT_EQ(r.router.ControlValue(33965), 99);
    // The gallery's choice is its command's value.
    auto* single = Accessible<QToolButton>(r.ribbon, "Double border");
    ASSERT_NE(single, nullptr);
    QTest::mouseClick(single, Qt::LeftButton);
    // The choice is stored as a number like a slider position: the "Double border" item is value
    // 2.
    EXPECT_EQ(r.router.ControlValue(34078, -1), 2);
}

// Checks the layout's data against the command table first, without any widget, and then asks
// accessibility for a name of each control that was built.
TEST(Ribbon, EveryCommandItCarriesIsInTheCommandTableAndEveryControlHasAName)
{
    const CommandTable& table = CommandTable::Builtin();
    for (int id : RibbonLayout::Builtin().CommandIds()) EXPECT_NE(table.Find(id), nullptr) << "no row for " << id;
    RecordedRibbon r;
    for (QWidget* w : r.ribbon->findChildren<QWidget*>()) {
        // Buttons, sliders, combo boxes and tab bars are what a user can operate; containers and
        // labels may go without a name.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QTabBar*>(w);
        if (!control) continue;
        QAccessibleInterface* at = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(at, nullptr);
        // Trimmed, so a name made of blanks fails as well.
        EXPECT_FALSE(at->text(QAccessible::Name).trimmed().isEmpty()) << w->metaObject()->className();
    }
    // The tabs are there by name for a screen reader.
    QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(r.ribbon->Tabs());
    QStringList names;
    // The tab bar's accessible children may include more than the tabs, such as its scroll
    // buttons, so the test asks whether names are contained and does not compare the whole list.
    // The names come without the ampersand of the labels.
    for (int i = 0; i < tabs->childCount(); ++i) names << tabs->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains("Document"));
    EXPECT_TRUE(names.contains("MIDI play bar"));
}

// Walks through the two levels of key tips: the first chooses a category, the second an element
// within it.
TEST(Ribbon, AltShowsKeyTipsAndTypingThemChoosesACategory)
{
    RecordedRibbon r;
    r.window.activateWindow();
    // Alt pressed and let go with no other key in between is what brings up the tips. The release
    // is sent without the modifier, as Alt is no longer down at that point.
    QTest::keyPress(&r.window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(&r.window, Qt::Key_Alt, Qt::NoModifier);
    ASSERT_TRUE(r.ribbon->KeyTipsShown());
    // The letters D, B, S, I, C, E, M and A are those marked by an ampersand in the category
    // labels.
    const QStringList top = r.ribbon->ShownKeyTips();
    for (const char* tip : {"F", "D", "B", "S", "I", "C", "E", "M", "A", "1", "2"})
        EXPECT_TRUE(top.contains(tip)) << tip;
    // Editing is the sixth category, index 5. Its tips replace the first level, so C, which meant
    // Chords a moment ago, now means Copy.
    QTest::keyClick(&r.window, Qt::Key_E);
    EXPECT_EQ(r.ribbon->CurrentCategory(), 5);
    // The Editing category's own tips: "c" copies.
    EXPECT_TRUE(r.ribbon->ShownKeyTips().contains("C"));
    r.dispatched.clear();
    QTest::keyClick(&r.window, Qt::Key_C);
    ASSERT_EQ(r.dispatched.size(), 1u);
    EXPECT_EQ(r.dispatched[0].first, cmd::kCopy);
    // Running a command ends the key tip mode, so the next letters typed go to the window again.
    EXPECT_FALSE(r.ribbon->KeyTipsShown());
    // Escape leaves the tips without running anything.
    QTest::keyPress(&r.window, Qt::Key_Alt, Qt::AltModifier);
    // The tips are opened anew because the command above closed them; Escape is then tried at the
    // first level.
    QTest::keyRelease(&r.window, Qt::Key_Alt, Qt::NoModifier);
    QTest::keyClick(&r.window, Qt::Key_Escape);
    EXPECT_FALSE(r.ribbon->KeyTipsShown());
}

// Each case holds one mistake, placed after just enough valid lines to reach it, and names the
// words the error must contain.
TEST(RibbonLayoutText, MalformedLinesAreRefusedWithTheirLineNumber)
{
    struct Case {
        const char* text;
        // A part of the message and not the whole of it. Most cases include the line number,
        // counted from 1; the one for a missing popup does not.
        const char* says;
    };
    // Fields are separated by tabs: the kind, the id, the label and then an argument whose meaning
    // depends on the kind. An empty field still needs its tab, as in "large\t\tA", which is an
    // element without an id. The slider range "5,5" is refused because both ends are the same.
    const Case cases[] = {
        {"category\t\tFile\ncategory\t\t&One\nlarge\t1\tA", "line 3: element outside a panel"},
        {"category\t\tFile\ncategory\t\t&One\npanel\t\tP\nand\t1\tA", "line 4: 'and' without a row"},
        {"category\t\tFile\ncategory\t\t&One\npanel\t\tP\nlarge\t\tA", "line 4: element without a command"},
        {"category\t\tFile\ncategory\t\t&One\npanel\t\tP\nlarge\tx1\tA", "line 4: bad id 'x1'"},
        {"category\t\tFile\ncategory\t\t&One\npanel\t\tP\nslider\t1\tS\t5,5", "line 4: bad slider range '5,5'"},
        {"category\t\tFile\ncategory\t\t&One\npanel\t\tP\nmenu\t\tM", "line 4: menu button without a popup"},
        {"category\t\tFile\ncategory\t\t&One\npanel\t\tP\nmenu\t\tM\tnone", "no popup none"},
        {"frob\t1\tA", "line 1: unknown kind 'frob'"},
        {"item\t1\tA", "line 1: item outside a popup or toolbar"},
        {"quick\t1\t\tperhaps", "line 1: quick button needs an id and yes or no"},
    };
    for (const Case& c : cases) {
        try {
            RibbonLayout::Parse(c.text);
            // Reached only when Parse did not throw, so text that is silently accepted counts as a
            // failure.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// Shows how the last column of a command row, "Category/Panel" with an optional ":order", adds
// elements to a layout that was parsed from text.
TEST(RibbonLayoutText, TableRowsWithARibbonPlaceJoinTheirPanelInOrder)
{
    // The panel begins with one element, 57634, which the table below also places there.
    RibbonLayout layout = RibbonLayout::Parse("category\t\tFile\ncategory\t\t&Editing\npanel\t\tClipboard\\nzc\n"
                                              "large\t57634\tCopy\\nc\n");
    // The rows are deliberately out of order: 7 asks for place 20 and stands before 8, which asks
    // for place 10. Row 9 names a category and a panel that the layout does not have.
    const CommandTable table =
        CommandTable::Parse("7\t\t&Late...\t\tl\tkLate\t\taction\tview\t\t\t\t\tEditing/Clipboard:20\n"
                            "8\t\tEarly\t\te\tkEarly\t\tcheck\tview\t\t\t\t\tEditing/Clipboard:10\n"
                            "9\t\tElsewhere\t\te\tkElse\t\taction\tview\t\t\t\t\tNew tab/New panel\n"
                            "57634\t\tCopy\t\tc\tkCopy2\t\taction\tview\t\t\t\t\tEditing/Clipboard\n");
    layout.AddTablePlaces(table);
    // The two are Editing and the newly made "New tab". The leading File category of the text is
    // not counted in this list.
    ASSERT_EQ(layout.categories.size(), 2);
    const QList<RibbonElement>& clip = layout.categories[0].panels[0].elements;
    ASSERT_EQ(clip.size(), 3); // the copy already there is not shown twice
    // Places decide, not the order of the table: 8 with 10 comes before 7 with 20, and both follow
    // the element the layout already had.
    EXPECT_EQ(clip[1].id, 8);
    // The kind comes from the row too: "check" in the table gives a check box on the ribbon.
    EXPECT_EQ(clip[1].kind, RibbonKind::kCheck);
    EXPECT_EQ(clip[2].id, 7);
    // The ribbon's label drops the ampersand and the trailing dots of the menu text "&Late...".
    EXPECT_EQ(clip[2].label, "Late");
    // An unknown category is added after the existing ones, with the panel inside it, so a row can
    // open a new tab by naming it.
    EXPECT_EQ(layout.categories[1].Name(), "New tab");
    EXPECT_EQ(layout.categories[1].panels[0].label, "New panel");
    EXPECT_EQ(layout.categories[1].panels[0].elements[0].id, 9);
}

// Unlike the tests above, this one uses the real window and document, so the buttons act on the
// document and are enabled by its state.
TEST(RibbonWindow, SectionButtonsMoveTheDocumentAndFollowItsState)
{
    OpenApp a({3, 2});
    ASSERT_TRUE(a.ok);
    ASSERT_NE(Accessible(a.frame, "Ribbon"), nullptr);
    CRibbonBar* ribbon = a.frame->Ribbon();
    QTabBar* tabs = ribbon->Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(tabs->tabText(2), "Sections");
    Settle();
    // The buttons are looked up once and used to the end, as updates change their state and do not
    // replace them.
    auto* next = Accessible<QToolButton>(ribbon->CategoryPage(2), "Next section");
    auto* previous = Accessible<QToolButton>(ribbon->CategoryPage(2), "Previous section");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    // The document opens at section 0 of two, so there is nothing before it and one section after
    // it.
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    Settle();
    // The index counts from 0, so 1 is the last of the two sections. Settle has to come first: the
    // enabled states checked next arrive only with an update.
    EXPECT_EQ(a.doc->m_sections.m_current, 1);
    // At the last section the button is off and the other on.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    Settle();
    EXPECT_EQ(a.doc->m_sections.m_current, 0);
}

// The first half folds the ribbon and opens it again, the second changes the look through the
// style menu. Each state is checked in more than one place because the widget, the command's
// action and the profile must agree.
TEST(RibbonWindow, PinRibbonHidesThePagesAndTheLooksAreKept)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CRibbonBar* ribbon = a.frame->Ribbon();
    auto* pin = Accessible<QToolButton>(ribbon, "Pin ribbon");
    ASSERT_NE(pin, nullptr);
    QTest::mouseClick(pin, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(ribbon->IsMinimized());
    EXPECT_FALSE(ribbon->CategoryPage(0)->isVisible());
    // The command's action is checked while the ribbon is minimized, so a menu item for it shows
    // the same state as the pin.
    EXPECT_TRUE(a.app.Router().Action(cmd::kToggleRibbon)->isChecked());
    QTest::mouseClick(pin, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(ribbon->IsMinimized());
    EXPECT_TRUE(ribbon->CategoryPage(ribbon->CurrentCategory())->isVisible());

    // The style menu's "Black Style" is the look now and in the profile.
    EXPECT_EQ(a.frame->ApplicationLook(), cmd::kLookVs2008);
    auto* style = Accessible<QToolButton>(ribbon, "Style");
    ASSERT_NE(style, nullptr);
    QAction* black = nullptr;
    for (QAction* item : style->menu()->actions())
        if (item->text() == "B&lack Style") black = item;
    ASSERT_NE(black, nullptr);
    black->trigger();
    Settle();
    EXPECT_EQ(a.frame->ApplicationLook(), cmd::kLookBlack);
    EXPECT_EQ(Profile::GetInt(Profile::kSection, "ApplicationLook", 0), cmd::kLookBlack);
    EXPECT_TRUE(a.app.Router().Action(cmd::kLookBlack)->isChecked());
    // The looks exclude each other: choosing one must also clear the mark of the one before.
    EXPECT_FALSE(a.app.Router().Action(cmd::kLookVs2008)->isChecked());
    EXPECT_TRUE(black->isChecked());
}

// Drives the combo box by keys only and reads the zoom back from the active view.
TEST(ZoomBar, ListsTwelvePercentagesAndChoosingOneZoomsTheView)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    auto* combo = a.frame->findChild<QComboBox*>("ZoomComboBox");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->accessibleName(), "Zoom Combo Box");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    // This list is longer than the one behind the ribbon's Zoom button: it has 90, 175, 300 and
    // 500 percent in addition, and no "Fit width".
    EXPECT_EQ(items, QStringList({"75%", "90%", "100%", "120%", "140%", "150%", "175%", "200%", "300%", "400%", "500%",
                                  "800%"}));
    EXPECT_EQ(combo->currentText(), "120%");
    // The user opens the list and picks "100%" with the keys.
    combo->setFocus();
    // From "120%" at index 3, one step up is "100%" at index 2.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(a.frame->ActiveView()->GetZoom(), 100);
    // Nine steps down from index 2 lead to index 11, the last entry.
    for (int i = 0; i < 9; ++i) QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "800%");
    EXPECT_EQ(a.frame->ActiveView()->GetZoom(), 800);
    // Typed text is not read: the zoom stays.
    combo->lineEdit()->selectAll();
    // The old text is selected so that the digits replace it; "333" is a number that is not in the
    // list.
    QTest::keyClicks(combo->lineEdit(), "333");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(a.frame->ActiveView()->GetZoom(), 800);
}

namespace {

// Runs the toolbar's Customize dialog, doing what act says while it is open.
void CustomizeWith(CToolBarEx& bar, const std::function<void(CCustomizeDialog&)>& act)
{
    // Queued before the dialog opens because Customize returns only after it has closed. The timer
    // then fires inside the dialog's own event loop. The callback is copied into the lambda.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CCustomizeDialog*>(w); d && d->isVisible()) {
                // An ASSERT that fails inside act returns from act alone, so the reject below
                // still closes the dialog and the test goes on to its end. Closing this way does
                // not undo what was chosen: the test that follows expects the choices to hold.
                act(*d);
                d->reject();
                return;
            }
    });
    bar.Customize();
}

// Gives the first row with exactly that text, or null, which callers must check before they use
// it.
QListWidgetItem* ItemNamed(QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name) return list->item(i);
    return nullptr;
}

// Moves by arrow keys so that the box reports a change made by the user, passing through each
// entry on the way. The index must be one of the box's entries, as the loops end only when it is
// reached.
void Choose(QComboBox* combo, int index)
{
    combo->setFocus();
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
}

} // namespace

// Two rounds with the dialog: the first changes the buttons, the text and the icons, the second
// resets them. The second relies on what the first left behind.
TEST(ToolBars, CustomizingHidesButtonsAppliesTextAtOnceIconsOnCloseAndResetsToDefaults)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CToolBarEx* bar = a.frame->ToolBar("Editing options");
    ASSERT_NE(bar, nullptr);
    // Taken before anything is changed, to compare with the state after Reset, order included.
    const QList<int> defaults = bar->ShownButtons();
    ASSERT_TRUE(defaults.contains(cmd::kFullScreen));
    // Undo and Redo are drop-downs of their steps.
    EXPECT_NE(dynamic_cast<CUndoButton*>(bar->ButtonWidget(cmd::kEditUndo)), nullptr);
    EXPECT_NE(dynamic_cast<CUndoButton*>(bar->ButtonWidget(cmd::kEditRedo)), nullptr);
    ASSERT_NE(bar->ButtonWidget(cmd::kFullScreen), nullptr);

    CustomizeWith(*bar, [&](CCustomizeDialog& d) {
        // Unchecking a button takes it off the toolbar.
        QListWidgetItem* full = ItemNamed(d.ButtonList(), "Full screen");
        ASSERT_NE(full, nullptr);
        // No confirmation is needed: the button's widget is gone while the dialog is still open.
        full->setCheckState(Qt::Unchecked);
        EXPECT_EQ(bar->ButtonWidget(cmd::kFullScreen), nullptr);
        // The text option shows at once, the icon option waits for the close.
        Choose(d.TextCombo(), CToolBarEx::kShowTextLabels);
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        Choose(d.IconCombo(), CToolBarEx::kSmallIcons);
        // The bar still has its large icons at this point, although the combo box already says
        // small. The lines after CustomizeWith see the change.
        EXPECT_EQ(bar->IconOptions(), CToolBarEx::kLargeIcons);
    });
    EXPECT_EQ(bar->IconOptions(), CToolBarEx::kSmallIcons);
    EXPECT_EQ(bar->iconSize(), CToolBarEx::kSmallIconSize);
    EXPECT_FALSE(bar->ShownButtons().contains(cmd::kFullScreen));

    // Reset brings every default button back with no text and small icons.
    CustomizeWith(*bar, [&](CCustomizeDialog& d) {
        // Moves the icons away from small first, so that Reset has to change them and cannot pass
        // by finding them right already.
        Choose(d.IconCombo(), CToolBarEx::kLargeIcons);
        auto* reset = Accessible<QPushButton>(&d, "Reset");
        ASSERT_NE(reset, nullptr);
        QTest::mouseClick(reset, Qt::LeftButton);
        // The combo boxes must follow the reset too, or the dialog would show options that are no
        // longer in force.
        EXPECT_EQ(d.TextCombo()->currentText(), "No Text Labels");
        EXPECT_EQ(d.IconCombo()->currentText(), "Small Icons");
    });
    // Comparing the lists covers Full screen being back and also its place among the other
    // buttons. The icons end up small, although the bar had large ones at the start of the test.
    EXPECT_EQ(bar->ShownButtons(), defaults);
    EXPECT_EQ(bar->TextOptions(), CToolBarEx::kNoTextLabels);
    EXPECT_EQ(bar->IconOptions(), CToolBarEx::kSmallIcons);
}

// The menu is compared with the bar entry by entry, so it must have one item for each button and
// for each separator, in the same order.
TEST(ToolBars, TheToolMenuShowsEachButtonByItsTooltipWithItsStateAndRunsIt)
{
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CToolBarEx* bar = a.frame->ToolBar("Editing options");
    ASSERT_NE(bar, nullptr);
    QMenu menu;
    a.frame->FillToolMenu(menu);
    const QList<QAction*> items = menu.actions();
    const QList<int> buttons = bar->ShownButtons();
    ASSERT_EQ(items.size(), buttons.size());
    QAction* proportional = nullptr;
    for (int i = 0; i < buttons.size(); ++i) {
        // An id of 0 among the shown buttons stands for a separator and has no row in the command
        // table, so it must not reach the lookup below.
        if (buttons[i] == 0) {
            EXPECT_TRUE(items[i]->isSeparator()) << i;
            continue;
        }
        const CommandInfo* row = a.app.Router().Table().Find(buttons[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(items[i]->text().toStdString(), row->tooltip) << buttons[i];
        // The router's action holds the command's current state. The menu item is a separate
        // action, so its enabled and checked states have to be copied correctly to match.
        QAction* real = a.app.Router().Action(buttons[i]);
        EXPECT_EQ(items[i]->isEnabled(), real->isEnabled()) << buttons[i];
        EXPECT_EQ(items[i]->isChecked(), real->isChecked()) << buttons[i];
        if (buttons[i] == cmd::kProportionalSpacing) proportional = items[i];
    }
    ASSERT_NE(proportional, nullptr);
    EXPECT_EQ(proportional->text(), "Proportional spacing");
    // Choosing an item runs the button's command.
    const bool before = a.app.Router().Action(cmd::kProportionalSpacing)->isChecked();
    proportional->trigger();
    // The checked state is refreshed by an update and not by the trigger itself, so without this
    // call the old state would be read.
    a.app.Router().UpdateActions();
    // Compared with the earlier state and not with a fixed one, so the test does not depend on
    // whether the option starts on or off.
    EXPECT_NE(a.app.Router().Action(cmd::kProportionalSpacing)->isChecked(), before);
}

// Starts the program twice in one process. The inner block ends the first application before the
// second is built, and the second must find in the profile what the first one left.
TEST(ToolBars, FloatDockAndCustomizedStateComeBackAtTheNextStart)
{
    {
        // Toolbars get their profile names from a running number. It has to be set back before
        // each window is built, otherwise the second window's bars would look for their state
        // under other names than the first window's bars used.
        CToolBarEx::StartNumberingAgain();
        OpenApp a;
        ASSERT_TRUE(a.ok);
        CToolBarEx* midi = a.frame->ToolBar("MIDI Play Bar");
        CToolBarEx* editing = a.frame->ToolBar("Editing options");
        ASSERT_NE(midi, nullptr);
        ASSERT_NE(editing, nullptr);
        EXPECT_EQ(editing->ProfileValueName(), "ToolBarEx1");
        EXPECT_EQ(midi->ProfileValueName(), "ToolBarEx2");
        // Float the MIDI bar: hidden first, so the command shows it floating at 100, 100.
        a.app.Router().Execute(cmd::kFloatMidiToolbar);
        // The first run of the command only hides the docked bar; the second one shows it
        // floating.
        EXPECT_FALSE(midi->IsFloatingWindow());
        a.app.Router().Execute(cmd::kFloatMidiToolbar);
        ASSERT_TRUE(midi->IsFloatingWindow());
        EXPECT_EQ(midi->FloatingWindow()->pos(), QPoint(100, 100));
        // Which window contains the bar tells where it lives: its own floating window now, the
        // main frame once it is docked again.
        EXPECT_EQ(midi->window(), midi->FloatingWindow());
        // A double click on its caption docks it; floating it again keeps it afloat.
        QTest::mouseDClick(midi->FloatingWindow()->Caption(), Qt::LeftButton);
        EXPECT_FALSE(midi->IsFloatingWindow());
        EXPECT_EQ(midi->window(), a.frame);
        EXPECT_TRUE(midi->isVisible());
        // A position other than the default of 100, 100, so that finding it after the restart
        // proves it was saved.
        midi->FloatAt(QPoint(300, 200));
        // The editing bar without its Cut button and with text labels.
        QList<int> shown = editing->ShownButtons();
        // Only Cut, 57635, is removed; Copy, 57634, stays and is checked later, to show that the
        // rest of the bar came back.
        shown.removeAll(57635);
        editing->SetShownButtons(shown);
        editing->SetTextOptions(CToolBarEx::kShowTextLabels);
        a.frame->close();
    }
    CToolBarEx::StartNumberingAgain();
    OpenApp b;
    ASSERT_TRUE(b.ok);
    CToolBarEx* midi = b.frame->ToolBar("MIDI Play Bar");
    CToolBarEx* editing = b.frame->ToolBar("Editing options");
    // Nothing has been run in the second application yet, so the floating state can only come from
    // the profile.
    ASSERT_TRUE(midi->IsFloatingWindow());
    EXPECT_EQ(midi->FloatingWindow()->pos(), QPoint(300, 200));
    EXPECT_FALSE(editing->ShownButtons().contains(57635));
    EXPECT_TRUE(editing->ShownButtons().contains(57634));
    EXPECT_EQ(editing->TextOptions(), CToolBarEx::kShowTextLabels);
    // The saved value starts with the icon and text options.
    const QByteArray saved = Profile::Settings().value("Settings/ToolBarEx1").toByteArray();
    ASSERT_GE(saved.size(), 8);
    // Compares the raw bytes, since the form of the value is what profiles already on disk hold. A
    // change in its order or width would make those read differently.
    EXPECT_EQ(saved.mid(0, 8), QByteArray::fromHex("0100000000000000"));
}

// First puts unusable data where the editing bar looks for its state, then checks the command that
// hides and shows the toolbars together.
TEST(ToolBars, ABrokenSavedStateIsIgnoredAndShowToolbarsTwiceRestoresEachBar)
{
    // What another program or a damaged profile left under the name.
    for (const QByteArray& junk : {QByteArray("abc"), QByteArray::fromHex("0700000000000000"), QByteArray()}) {
        CToolBarEx::StartNumberingAgain();
        // Must come after the numbering is set back and before the window is built, because the
        // bar reads its state under this name as it starts. The values are too short, eight bytes
        // with an unexpected first one, and empty.
        Profile::Settings().setValue("Settings/ToolBarEx1", junk);
        OpenApp a;
        ASSERT_TRUE(a.ok);
        CToolBarEx* editing = a.frame->ToolBar("Editing options");
        // Full screen is one of the default buttons, so its presence shows that the bar fell back
        // to its defaults and was not left empty.
        EXPECT_TRUE(editing->ShownButtons().contains(cmd::kFullScreen)) << junk.toHex().toStdString();
        EXPECT_EQ(editing->TextOptions(), CToolBarEx::kNoTextLabels);
    }
    OpenApp a;
    ASSERT_TRUE(a.ok);
    CToolBarEx* midi = a.frame->ToolBar("MIDI Play Bar");
    // Hidden by itself beforehand, so that the command has bars of both states to remember.
    midi->hide();
    a.app.Router().Execute(cmd::kShowToolbars);
    for (CToolBarEx* bar : a.frame->ToolBars()) EXPECT_FALSE(bar->isVisible()) << bar->windowTitle().toStdString();
    // The second run shows only the bars that were visible before the first; the MIDI bar was
    // already hidden and has to stay so.
    a.app.Router().Execute(cmd::kShowToolbars);
    EXPECT_TRUE(a.frame->ToolBar("Editing options")->isVisible());
    EXPECT_TRUE(a.frame->ToolBar("Zoom")->isVisible());
    EXPECT_FALSE(midi->isVisible());
}

// Under a virtual X server (tests/shell/xvfb_ribbon.sh sets the folder):
// the window on each category, kept as pictures for review, and every
// element of the category found by its label in the accessibility tree.
TEST(RibbonScreens, EachCategoryIsShownAndNamedInTheAccessibilityTree)
{
    const QString folder = qEnvironmentVariable("CORVIN_RIBBON_SCREENS");
    // The folder doubles as the switch: without it there is nowhere to write pictures, and the
    // test is skipped instead of failing.
    if (folder.isEmpty()) GTEST_SKIP() << "only under the virtual X server";
    OpenApp a;
    ASSERT_TRUE(a.ok);
    a.frame->resize(1280, 1000);
    a.frame->activateWindow();
    // The picture is taken from the screen, so the window must really be there before the first
    // grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.frame, kPatienceMs));
    CRibbonBar* ribbon = a.frame->Ribbon();
    for (int c = 0; c < ribbon->Tabs()->count(); ++c) {
        QTest::mouseClick(ribbon->Tabs(), Qt::LeftButton, {}, ribbon->Tabs()->tabRect(c).center());
        // Gives the newly chosen page time to be laid out and painted before it is grabbed.
        QTest::qWait(200);
        const QString name = ribbon->Tabs()->tabText(c);
        const QPixmap shot = a.frame->screen()->grabWindow(a.frame->winId());
        // The number counts from 1 and keeps the files in tab order, and blanks become hyphens:
        // the seventh tab gives "ribbon-7-MIDI-play-bar.png".
        const QString file = QString("%1/ribbon-%2-%3.png").arg(folder).arg(c + 1).arg(QString(name).replace(' ', '-'));
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        std::multimap<QString, QObject*> named;
        // Built again for each category because the objects on show change with the tab, but only
        // once per category and not once per element.
        IndexAccessible(QAccessible::queryAccessibleInterface(a.frame), named);
        for (QWidget* panel : Panels(ribbon->CategoryPage(c)))
            for (QWidget* e : Elements(panel)) {
                if (qobject_cast<QLabel*>(e)) continue;
                EXPECT_TRUE(e->isVisible()) << Describe(e).toStdString();
                std::vector<QObject*> found;
                // Takes all objects with that name, since labels repeat, and then looks for this
                // very element among them.
                const auto [from, to] = named.equal_range(e->accessibleName());
                for (auto it = from; it != to; ++it) found.push_back(it->second);
                // For a slider or a gallery the named object may be a child of the element and not
                // the element itself, so a match inside it counts as well.
                const bool there = std::find(found.begin(), found.end(), e) != found.end() ||
                                   std::any_of(found.begin(), found.end(),
                                               [e](QObject* o) { return e->isAncestorOf(qobject_cast<QWidget*>(o)); });
                EXPECT_TRUE(there) << name.toStdString() << ": " << Describe(e).toStdString();
            }
    }
}

// Checks the list's entries and their sizes directly, then opens the menu and clicks a sample as a
// user would.
TEST(Ribbon, TheLineThicknessListShowsSampleLinesThatRunTheirCommands)
{
    RecordedRibbon r;
    auto* button = Accessible<QToolButton>(r.ribbon, "Tablature line thickness");
    ASSERT_NE(button, nullptr);
    QMenu* menu = button->menu();
    const QList<QAction*> items = menu->actions();
    // Five sample lines, a separator and one plain entry make seven.
    ASSERT_EQ(items.size(), 7);
    EXPECT_TRUE(items[5]->isSeparator());
    EXPECT_EQ(dynamic_cast<CLineStyleMenuItem*>(items[6]), nullptr); // "Thick..." is plain text
    const QFontMetrics metrics(menu->font());
    for (int i = 0; i < 5; ++i) {
        auto* line = dynamic_cast<CLineStyleMenuItem*>(items[i]);
        ASSERT_NE(line, nullptr) << i;
        // The samples are ordered by thickness, from 1 to 5.
        EXPECT_EQ(line->Thickness(), i + 1);
    }
    // One pixel thick: four pixels taller than the text; thirty: 34 tall.
    EXPECT_EQ(CLineStyleMenuItem::ItemSize(metrics, 1).height(), metrics.height() + 4);
    // The taller of line and text decides, plus 4: with text 15 high, a line of 1 gives 19 and a
    // line of 30 gives 34.
    EXPECT_EQ(CLineStyleMenuItem::ItemSize(metrics, 30).height(), std::max(30, metrics.height()) + 4);
    // The width depends on the font and not on the thickness: with an average character width of 6
    // it is 4 * 6 + 50 = 74.
    EXPECT_EQ(CLineStyleMenuItem::ItemSize(metrics, 1).width(), 4 * metrics.averageCharWidth() + 50);

    // The user opens the list and clicks the third sample.
    QTimer::singleShot(0, [&] {
        QWidget* sample = nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>())
            if (w->accessibleName() == "0.15mm" && w->isVisible()) sample = w;
        if (!sample) {
            ADD_FAILURE() << "no sample line shown";
            // Closes the menu so that exec returns and the failure is reported instead of the test
            // waiting for good.
            menu->close();
            return;
        }
        QTest::mouseClick(sample, Qt::LeftButton, {}, sample->rect().center());
    });
    r.dispatched.clear();
    menu->exec(r.window.mapToGlobal(QPoint(10, 10)));
    // One dispatch shows that the click on the sample widget ran its action once, although the
    // widget is drawn by the item and is no ordinary menu row.
    ASSERT_EQ(r.dispatched.size(), 1u);
    EXPECT_EQ(r.dispatched[0].first, 34026);
}

namespace {

// A document's own undo and redo behind the table's Undo and Redo, and
// edits of the table's kind that change the section's staves per page.
struct UndoCommands : CCmdTarget {
    // Keeps a reference, so the document must outlive this object; the test declares the document
    // first.
    explicit UndoCommands(CPellarkDoc& d) : CCmdTarget(CommandScope::kDocument), doc(d)
    {
        Register(cmd::kEditUndo, &UndoCommands::Undo);
        Register(cmd::kEditRedo, &UndoCommands::Redo);
        // One handler serves the four edit commands and learns from the id which one it is.
        RegisterRange(1, 4, &UndoCommands::SetStavesPerPage);
    }
    void Undo() { doc.OnEditUndo(); }
    void Redo() { doc.OnEditRedo(); }
    // Each command leaves its own value, 11 to 14, so the value found after an undo tells which
    // edit is still in force. The handler only writes the field and pushes no undo step itself.
    void SetStavesPerPage(int id) { doc.GetCurrentSection()->m_stavesPerPage = 10 + id; }
    CPellarkDoc& doc;
};

} // namespace

// Runs four edits, takes back three through the drop-down list, and checks the document, its undo
// stack and the journal of names against each other.
TEST(UndoDropDown, ListsTheStepsByNameAndChoosingTheThirdUndoesThree)
{
    window::ScriptedPrompts prompts;
    CPellarkDoc doc(8);
    // The starting value of 4 is none that the commands set, so undoing one step too many would be
    // noticed.
    window::AddCurrentSection(doc, 2, 1).m_stavesPerPage = 4;
    CDocumentController controller(nullptr, doc);
    // A small table of its own: four rows marked as edits, whose texts become the names in the
    // list, and the two rows for Undo and Redo.
    const CommandTable table = CommandTable::Parse("1\t\tFirst\t\tf\tkA\t\taction\tview\tedit\n"
                                                   "2\t\tSecond\t\ts\tkB\t\taction\tview\tedit\n"
                                                   "3\t\tThird\t\tt\tkC\t\taction\tview\tedit\n"
                                                   "4\t\tFourth\t\tt\tkD\t\taction\tview\tedit\n"
                                                   "57643\t\t&Undo\t\tUndo\tkEditUndo\n"
                                                   "57644\t\t&Redo\t\tRedo\tkEditRedo\n");
    UndoCommands commands(doc);
    CommandRouter router(table);
    // The recorder of edits stands before the controller in the chain, so it is asked first for
    // the commands both might handle.
    router.SetChain([&] { return std::vector<CCmdTarget*>{&commands, &controller}; });
    QWidget window;
    router.CreateActions(&window);
    CUndoJournal journal;
    router.WatchDispatches(&window, [&](int id, const CCmdTarget&) {
        // The journal is brought up to date from the event loop, once the command has finished and
        // the document's undo stack has its new size. The id is captured by value because the
        // watcher has returned by then, and window as the context drops the call if the window is
        // gone.
        QTimer::singleShot(0, &window, [&, id] {
            // The last two arguments tell an undo and a redo apart from a new edit, as each moves
            // the names differently.
            journal.Sync(&doc, QString::fromStdString(table.Find(id)->AccessibleName()), id == cmd::kEditUndo,
                         id == cmd::kEditRedo);
        });
    });
    // The window is the parent and deletes the button. The names are fetched through a function,
    // so the list shows the journal as it is when opened.
    auto* undo = new CUndoButton(
        router, cmd::kEditUndo, [&] { return journal.UndoNames(&doc); }, &window);
    window.show();
    for (int id = 1; id <= 4; ++id) {
        router.Execute(id);
        // Lets the queued Sync of this edit run before the next edit starts; otherwise one Sync
        // would meet several new steps at once.
        Settle();
    }
    ASSERT_EQ(doc.m_undo.GetSize(), 4);
    // The newest step comes first, in the order in which undoing takes them.
    EXPECT_EQ(journal.UndoNames(&doc), QStringList({"Fourth", "Third", "Second", "First"}));

    // The user opens the list, points at the fifth place (none), then the
    // third item, back to the first and down to the third, and lets go.
    QString captionAtFirst;
    // Queued before showMenu so that it runs while the list is open.
    QTimer::singleShot(0, [&] {
        CUndoBar* bar = undo->OpenBar();
        if (!bar) {
            ADD_FAILURE() << "no list";
            return;
        }
        QListWidget* list = bar->List();
        EXPECT_EQ(list->count(), 4);
        // The middle of a row in the viewport's coordinates, which is where the mouse events below
        // are sent.
        const auto at = [list](int row) { return list->visualItemRect(list->item(row)).center(); };
        QTest::mouseMove(list->viewport(), at(2));
        // Pointing at a row selects it and the rows above it, because a step cannot be undone
        // without the newer ones: row 2 means three steps.
        EXPECT_EQ(list->selectedItems().size(), 3);
        QTest::mouseMove(list->viewport(), at(0));
        // Moving back up must shrink the selection to one. The caption is stored and compared
        // after the list has closed.
        captionAtFirst = bar->CaptionText();
        EXPECT_TRUE(list->item(0)->isSelected());
        EXPECT_FALSE(list->item(1)->isSelected());
        EXPECT_FALSE(list->item(2)->isSelected());
        QTest::mouseMove(list->viewport(), at(2));
        EXPECT_EQ(bar->CaptionText(), "Undo 3 Actions");
        // Letting go over the third row is the choice itself; no separate click follows.
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at(2));
    });
    undo->showMenu();
    Settle();
    EXPECT_EQ(captionAtFirst, "Undo 1 Actions");
    EXPECT_EQ(undo->ChosenCount(), 3);
    ASSERT_EQ(doc.m_undo.GetSize(), 1);
    // Undoing Fourth, Third and Second takes the value from 14 through 13 and 12 back to 11, which
    // First had set.
    EXPECT_EQ(doc.GetCurrentSection()->m_stavesPerPage, 11);
    EXPECT_EQ(journal.UndoNames(&doc), QStringList({"First"}));
    // The step undone last is the first to redo, so the names now run from Second to Fourth.
    EXPECT_EQ(journal.RedoNames(&doc), QStringList({"Second", "Third", "Fourth"}));
    // A new edit after them leaves nothing to redo.
    router.Execute(2);
    Settle();
    // Second is here as a new edit on top of First, not as the earlier one redone, which the empty
    // redo list below confirms.
    EXPECT_EQ(journal.UndoNames(&doc), QStringList({"Second", "First"}));
    EXPECT_TRUE(journal.RedoNames(&doc).isEmpty());
}
