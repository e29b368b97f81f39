#pragma once
// The editing view of a score document: shows one page of the current
// section at the document's zoom, keeps the caret on the edit cursor, a
// selection over chord columns, navigates by page, system, section and bar,
// and prints, previews and exports the pages. The music itself is drawn by
// the page drawing; the view owns no music logic.
#include "document/doc/PellarkDoc.h"
#include "framework/ui/CommandRouter.h"
#include "midi/player/MidiOutStream.h"
#include "view/pages/PageSheet.h"
#include "view/staff/StaffLayout.h"
#include "view/ui/ScrollViewBase.h"

#include <QBasicTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CChordChartDlg;
class CMetaEvent;
class CInstrumentDlg;
class CPagedDC;
class QMenu;
class QPrintPreviewDialog;
class QPrinter;

class CPellarkView : public MSJSuperView, public CCmdTarget, public CDocView {
public:
    enum StaveKind { kNotation = 0, kTablature = 1 };
    enum CaretShape { kCaretNotation, kCaretTablature, kCaretProportional, kCaretPlayback };

    // The view registers itself with doc, which must outlive it.
    explicit CPellarkView(CPellarkDoc* doc, QWidget* parent = nullptr);
    ~CPellarkView() override;

    CPellarkDoc* GetDocument() const { return m_doc; }

    // Where the view writes its status texts (pane index, text) and posts
    // commands to the main window.
    static void SetStatusSink(std::function<void(int pane, const QString& text)> sink);
    void SetPostCommand(std::function<void(int id)> post) { m_postCommand = std::move(post); }
    // The zoom a new view starts with (the preferences' default zoom).
    static void SetDefaultZoom(int percent);

    // --- Construction, drawing and scroll sizes ---------------------------
    void OnInitialUpdate();
    void OnUpdate(CDocView* sender, long hint, CObject* hintObject) override;
    // The page rectangle for the screen (dc null) or a printer; never negative.
    CSize ComputeScrollSizes(CDC* printer = nullptr);
    void UpdateScrollSizes();
    int GetCurrentPage() const { return m_currentPage; }
    int GetPageCount();
    // Zoom percentage of the document, kept within [10, 800].
    void SetZoom(int percent);
    int GetZoom() const;

    // --- Caret, selection and navigation ------------------------------------
    CClef* GetCurrentStave() const;
    CInstrument* GetCurrentPart() const;
    void PlaceCaret();
    // The caret point in logical units, as placed; none without a stave.
    std::optional<CPoint> CaretPoint() const;
    bool IsCaretShown() const { return m_caretShown; }
    CaretShape GetCaretShape() const { return m_caretShape; }
    void EnsureCaretVisible();
    void ScrollSystemIntoView();
    int GoToSystem(int index);
    // Makes part index of the current system current, as a click on it does.
    void SetCurrentPart(int index);
    // The tracker's rectangle snapped to the current stave's columns.
    CRect GetSelectionRect();
    // --- Layout of the page shown -------------------------------------------
    // Kept from the page's last paint; an edit, another zoom or another page
    // makes it stale, and the next paint (or the caret, laying the page out
    // without drawing) makes it anew.
    const PageLayout& CurrentPageLayout() const;
    // The current staff's layout; null without one.
    const StaffLayout* CurrentStaffLayout() const;
    // The page shown laid out as given, as if just drawn.
    void SetPageLayout(PageLayout layout) const;
    // Where the view's pages stand: its page and client size, and the
    // sheet and text area of the page last drawn.
    const PageGeometry& Sheet() const { return m_sheet; }
    // The document's page settings and the view's page geometry become the
    // ones drawing reads.
    void ActivatePage() const;
    // The layout is stale; so are the measures of the parts' ink kept for it.
    void InvalidateLayout() const
    {
        m_layoutValid = false;
        m_partInks.Clear();
    }
    void SetTrackerRect(const CRect& r) { m_tracker = r; }
    CRect GetTrackerRect() const { return m_tracker; }
    int SetCursorToBar(int bar);
    // Asks for a bar number and puts the cursor on it; the page shown.
    int FindBar();
    // A link to bar (counted from 1 over the section) of section (from 1):
    // that section shown, the cursor on the bar.
    void GoToBar(int bar, int section);
    // A hyperlink event: an internal link (value 3 zero) goes to its section
    // and bar; an http, https or file link goes to the desktop's opener; any
    // other is refused with a message. 1.
    int OpenHyperlink(const CMetaEvent& link);
    static bool IsOpenableLink(const CString& target);
    // A double click in the sections pane's section list: that section
    // shown from its first page.
    void OnSectionSelected();
    // A double click in its facsimile list: the chosen facsimile opened, or
    // with none chosen a new picture asked for and added to the links.
    void OnFacsimileSelected();
    // Entry index of the instrument database as the current part's
    // definition in every system (ask: "Replace current instrument
    // definition?" first); undoable. False when refused or there is none.
    bool ApplyInstrumentTemplate(int index, const QString& database, bool ask);
    // Entry index of the database as a new instrument of the current section.
    bool AddInstrumentTemplate(int index, const QString& database);
    // The note-name highlight: the name of the note at the caret, shown
    // beside it for a second.
    static constexpr int kHighlightTimer = 33163;
    static constexpr int kHighlightMs = 1000;
    bool IsHighlightShown() const { return m_highlightShown; }
    const QString& HighlightText() const { return m_highlightText; }
    CRect HighlightRect() const { return m_highlightRect; }
    void ShowPitchLabel(CPoint devicePoint, int pitch);
    void EraseHighlight();
    // Navigation and editing keys (Tab, Enter, arrows, Home, End, Space,
    // Backspace, Delete, Insert); shift and ctrl as the modifier state. True
    // when the key was one of them.
    bool OnKeyNavigation(int key, Qt::KeyboardModifiers mods);

    // --- Mouse --------------------------------------------------------------
    // The left button at a client point: the system, part and chord under it
    // become current; then a page block under it is dragged, or a selection
    // band drawn, until the button comes up.
    void OnLButtonDown(CPoint client);
    void OnMouseDrag(CPoint client);
    void OnLButtonUp(CPoint client);
    // A heading block's properties at the point, else the view centred there.
    void OnLButtonDblClk(CPoint client);
    // The table's context menu at a client point: "selection" inside the
    // selection, "system" inside the current system, else none ("").
    std::string ContextMenuAt(CPoint client);
    // That menu popped up at a screen point; null when none is shown.
    QMenu* OnContextMenu(CPoint client, const QPoint& global);
    QMenu* ShownContextMenu() const { return m_contextMenu.get(); }
    // What fills a context menu of the table by its name (the application
    // installs it), and where copied chords go.
    static void SetContextMenuFiller(std::function<void(QMenu&, const std::string&)> fill);
    static void SetChordBuffer(nChordArray* buffer);
    // A staff's label chosen at logical: that system, part and staff made
    // current (each only when the one before exists) and the frame's menu
    // of toolbar elements shown there (client point of the view).
    void GoToPosition(int system, int part, int stave, CPoint logical);
    static void SetToolbarMenu(std::function<void(const QPoint& client)> show);
    // The chords of the selection in the active voice: first and count; the
    // cursor chord without a selection.
    std::pair<int, int> SelectedChords();
    void OnCopy();
    // --- Keyboard and character entry -----------------------------------------
    // A key pressed (Qt key code; keypad for the keypad's + and -). True when
    // the key is used up and no character follows it.
    bool OnKeyDown(int key, Qt::KeyboardModifiers mods, bool keypad = false);
    // A typed character: a fret sign, a note letter, a duration or an alfabeto letter.
    void OnChar(char16_t c);
    void OnRest();
    // A note of a MIDI pitch from the on-screen keyboard.
    void EnterNoteByPitch(int pitch);
    // An alfabeto letter in input mode 1521, 1522 or 1523; 1 when handled.
    int OnPaletteCharacter(int mode, int rhythm, char16_t letter);
    // The chord sounded; nothing while the echo is off or nothing sounds it.
    void EchoChord(const nChord* chord);
    // What sounds an echoed chord (the playback installs it).
    using EchoFunction = std::function<void(CPellarkView& view, const nChord& chord)>;
    static void SetEchoFunction(EchoFunction echo);
    // Where the alfabeto input mode of the application is read.
    static void SetAlfabetoModeSource(std::function<int()> source);
    static int CurrentAlfabetoMode();
    // --- Alfabeto -------------------------------------------------------------
    // The view's alfabeto chart manager, made hidden when first asked for.
    CChordChartDlg& ChordChartDialog();
    bool IsChordChartShown() const;
    // Shows the manager on the current part's chart, or hides it.
    void ToggleChordChart();
    // The manager's chosen letter at the caret in its checked mode.
    bool OnInsertAlfabetoOrChart();
    // The alfabeto commands on the current chord of a tablature staff.
    bool OnAlfabetoCommand(int id);
    bool CanAlfabetoCommand(int id) const;
    bool IsAlfabetoChecked(int id) const;
    // The buffer SetChordBuffer installed; null when none.
    static nChordArray* GetChordBuffer();
    // The slur dialog: length 1..8, height 0..14, position flag, link kind
    // and the below-the-level flag it shows; false for Cancel.
    struct SlurSettings {
        int length, height;
        bool position;
        int kind;
        bool below;
    };
    using SlurDialog = std::function<bool(SlurSettings&)>;
    static void SetSlurDialog(SlurDialog dialog);
    bool IsLinearMode() const;
    // The rhythm byte of new chords: flag group in bits 4 and up, value in 0-2.
    int RhythmByte() const { return ((m_flagGroup * 16) | m_rhythm) & 0xFF; }
    int GetRhythmValue() const { return m_rhythm; }
    int GetFlagGroup() const { return m_flagGroup; }
    bool IsOverwriteMode() const { return m_overwrite != 0; }
    bool IsAutoAdvance() const { return m_autoAdvance != 0; }
    void SetAutoAdvance(bool on) { m_autoAdvance = on ? 1 : 0; }
    void SetAutoAdvanceToNextSystem(bool on) { m_autoAdvanceSystem = on ? 1 : 0; }
    void SetEchoOn(bool on) { m_echoOn = on ? 1 : 0; }
    bool IsEchoOn() const { return m_echoOn != 0; }
    void OnEchoOnUpdate() { m_echoOn = !m_echoOn; }

    // --- Navigation, key and note-formatting commands ------------------------
    // Edits return whether they changed anything (false: no undo step).
    void OnMenuPageUp();
    void OnMenuPageDown();
    void OnSectionEnd();
    // The keyboard console's commands.
    void OnFormatStaff();
    void OnDeleteChord();
    void OnInsertDynamicSpace();
    void OnInsertSystemSpace();
    void OnToggleOverwrite();
    void OnToggleAutoAdvance();
    void OnChordChart();
    bool CanShowChordChart() const;
    void OnCursorStepRight();
    void OnCursorStepBack();
    // A flag value longer or shorter: the rhythm before or after the current one.
    void OnIncreaseFlagValue();
    bool CanIncreaseFlagValue() const;
    void OnDecreaseFlagValue();
    bool CanDecreaseFlagValue() const;
    void OnDottedNotes();
    bool OnNoteFlagCommand(int id);
    bool OnRaiseNote();
    bool OnLowerNote();
    bool OnExtendNoteDuration();
    bool OnDecreaseNoteDuration();
    bool OnRemoveBeamFormatting();
    bool OnRecalculateNotation();
    bool OnFormatFlagBeams();
    bool HasSectionAndStaff() const;
    bool CanEditAtStaff() const;
    bool CanMoveInSection() const;
    bool CanEditSectionStaff() const;
    // The note under the caret, or none.
    nNotes* GetCaretNote();
    int ShiftCaretNotePitch(int step);
    int ToggleCaretNoteDisplayFlag(int bit);
    int ToggleCaretNoteDurationFlag(int bit);
    bool ExtendCaretNoteDuration();
    bool ShortenCaretNoteDuration();
    bool AddSpacingBelowStaff();
    bool CloseSpacingBelowStaff();
    bool ShiftStaffDataUp();
    // The rhythm commands: value id - cmd::kBreve for the selection or the cursor chord.
    void OnRhythmCommand(int id);
    bool IsRhythm(int id) const;
    // The bar-line commands in the order of nChord::kBarStyles.
    void OnBarline(int id);
    // The note signs: fingerings, right-hand signs and ornaments at the caret.
    void OnNoteSign(int id);
    bool CanNoteSign(int id) const;

    // --- Printing ---------------------------------------------------------
    // Prints every page of the job on an open paged context; the number of
    // pages printed. Zoom and scroll position are restored afterwards.
    int PrintPages(CPagedDC& dc);
    bool ExportPdf(const std::string& path);
    void OnFilePrint();
    void OnFilePrintPreview();
    // The preview of the job's pages on printer (not yet shown), opening on
    // the first page of the current section.
    std::unique_ptr<QPrintPreviewDialog> CreatePrintPreview(QPrinter& printer);
    // The job's page (from 1) where the current section begins; 0 when the
    // job does not hold it. Valid after the job was laid out.
    int CurrentSectionFirstPage() const;
    // After a preview closed on page (from 1): a page of another section
    // makes that section current, shown from its first page.
    void OnEndPrintPreview(int page);
    // The view became the active one of its frame.
    void OnActivateView();
    void OnExportPdf();

    // --- Playback and the echo of entered notes ---------------------------
    enum PlayMode { kPlayVoice = 1, kPlayInstrument = 2, kPlayAll = 3 };
    // The streams every view's player opens, and how many devices there
    // are; by default (or given none) the machine's MIDI output devices.
    static void SetPlayerDevices(MidiStreamFactory devices, std::function<int()> count = {});
    // Where echoed notes sound; it gives null when nothing can sound them.
    // By default (or given none) the output device of the preferences.
    using EchoOutputFactory = std::function<std::shared_ptr<midiout::MidiSink>()>;
    static void SetEchoOutputs(EchoOutputFactory open);
    static constexpr int kEchoTimer = 33162;
    static constexpr int kEchoMs = 1000;
    static constexpr DWORD kPauseCleared = 1342;
    // Plays the current section from the bar of the caret in the play mode;
    // while the player is open it stops it instead.
    void OnPlay();
    void OnPlayAll();
    void OnPlayInstrument();
    void OnPlayVoice();
    void OnPause();
    void OnTempo();
    void OnMidiPatch();
    // A MIDI control (33965 to 33978): its value into the current
    // definition's setting, and to the part's channel while playing.
    void OnMidiControl(int id);
    // "Transpose": the current part's transposition in half steps, 0 to 12.
    void OnMidiTranspose();
    bool HasDefinition() const;
    // Where a MIDI control's command finds the value its control set (the
    // application installs it); none: the command asks for one.
    static void SetControlValueSource(std::function<std::optional<int>(int id)> source);
    // What the player says, on the view's thread: 1 when it was handled.
    int OnPlayerMessage(const MidiOutStream* sender, DWORD lParam);
    // Stops a playing player; the playing flag is cleared.
    void StopPlayback();
    bool IsPaused() const { return m_paused != 0; }
    int GetPlayMode() const { return m_playMode; }
    MidiOutStream* GetPlayer() const { return m_player.get(); }
    // Sounds a chord's notes on the echo output, which closes a second after
    // the last echo.
    void SoundEcho(const nChord& chord);
    bool IsEchoOpen() const { return m_echoOutput != nullptr; }

protected:
    void OnDraw(CDC& dc) override;
    void OnPaintOverlay(QPainter& painter) override;
    QColor BackgroundColour() const override;
    bool OnMouseWheel(Qt::KeyboardModifiers mods, int delta, CPoint point) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Tab and Shift+Tab move the cursor by bars, not the focus.
    bool focusNextPrevChild(bool) override { return false; }
    void timerEvent(QTimerEvent* e) override;

private:
    void RegisterCommands();
    bool HasSection() const;
    bool IsIdle() const;
    int LastPage() const;
    void OnPageUp();
    bool CanPageUp() const;
    void OnPageDown();
    bool CanPageDown() const;
    void OnPreviousSystem();
    bool CanGoToPreviousSystem() const;
    void OnNextSystem();
    bool CanGoToNextSystem() const;
    void OnSectionBeginning();
    void OnPreviousSection();
    bool CanGoToPreviousSection() const;
    void OnNextSection();
    bool CanGoToNextSection() const;
    void OnZoomPreset(int id);
    bool IsZoomPreset(int id) const;
    // The keypad's plus and minus.
    void OnZoomIn();
    void OnZoomOut();
    void RegisterEditCommands();
    void RegisterAlfabetoCommands();
    // The current chord of a tablature staff; null elsewhere.
    nChord* AlfabetoChord() const;
    // The manager's edited chart into the definition it was opened on.
    void TakeBackChart(const CTabInstrument& edited);
    void RegisterSelectionCommands();
    void RegisterEventCommands();
    bool HasOrdinaryChord() const;
    // Events of a type put on the chord at the caret, chords of an event
    // type inserted there, a caption, the chord effects.
    void OnAddEvent(int id);
    void OnInsertEvent(int id);
    bool CanInsertEvent(int id) const;
    void OnCaption();
    bool CanCaption() const;
    void OnChordEffect(int id);
    bool IsChordEffect(int id) const;
    // The view after an event or chord-effect command: redrawn, focused,
    // the caret placed.
    void AfterEventCommand();
    // Shift with Left or Right: the selection runs from where the first such
    // move started to the cursor; without Shift the next one starts anew.
    void ExtendSelection(int from, bool shift);
    bool OnCutChords();
    bool CanCutChords() const;
    bool HasStaveFor(int) const;
    // The flag-group item checked for the chord at the caret.
    bool IsCaretFlagGroup(int id) const;
    bool HasCursorChordOfNotes() const;
    bool OnDeletePedalEvents();
    bool HasCursorChordEvents() const;
    bool OnDeleteChordEvents();
    bool HasTablatureStaveFor(int) const;
    bool HasCaretNoteFor(int) const;
    bool IsTiedNote(int id) const;
    bool ConfigureSlur();
    bool OnPasteChords();
    bool CanPasteChords() const;
    bool OnFlagValues(int id);
    bool OnFlagGroup(int id);
    bool OnBourdon(int id);
    bool HasTablatureStave() const;
    void OnBourdonFret(int id);
    bool IsBourdonFret(int id) const;
    bool OnPedal(int id);
    bool CanAddPedal(int id) const;
    bool OnNoteLinkCommand(int id);
    bool HasCaretNote() const;
    bool IsOrnamentChecked(int id) const;
    bool OnInsertSystem(int id);
    bool OnDeleteSystem();
    bool HasSystems() const;
    void OnLinearMode();
    void OnAutoAdvanceToNextSystem();
    bool IsAutoAdvanceToNextSystem() const;
    void OnToggleActiveVoice();
    bool CanToggleActiveVoice() const;
    // "Delete instrument": after asking, the current part goes (its music
    // alone when it is the only one) and the caret goes to the beginning.
    bool OnDeleteInstrument();
    // The current staff's font: the part's notation or tablature font.
    bool OnChooseStaffFont();
    bool HasStave() const;
    // "System options" on the current system.
    bool OnSystemOptions();
    // The "System options" dialog on a system; true after OK.
    bool EditSystemProperties(CStaveArray& system);
    // "Dynamic legato": a band dragged from the caret sets the cursor
    // chord's legato line (its span in columns and its two heights).
    void OnDynamicLegato();
    bool HasCursorChord() const;
    // Right hand index on a selection marks its off-beat notes.
    bool MarkSelectionOffbeats();
    // The display commands (PellarkViewDisplay.cpp).
    void RegisterDisplayCommands();
    // The whole view drawn anew, the menus' states too.
    void Repaint();
    CInstrumentDlg* CurrentDefinition() const;
    bool OnColorSyntax();
    bool IsColorSyntaxOn() const;
    bool OnColoredVoices();
    bool IsColoredVoicesOn() const;
    void OnSystemTrackers();
    bool IsSystemTrackersOn() const;
    bool OnNotationKind(int id);
    bool OnTablatureVariant(int id);
    bool IsNotationKind(int id) const;
    bool OnTablatureAcrossLine();
    bool IsTablatureAcrossLine() const;
    bool OnVoiceView(int id);
    bool IsVoiceView(int id) const;
    // The section reflowed to the printer page; with the dialog, "Page
    // formatting" chooses the values and the titles' places. False when
    // nothing was reformatted (Cancel).
    bool ReformatPage(bool dialog);
    bool OnReformatPage();
    bool OnResetTitlesPosition();
    bool OnReformatAllSections();
    void OnPositionTitles();
    bool OnViewEventPlacements();
    bool IsViewEventPlacementsOn() const;
    // The cursor one place on: caret placed, kept in sight.
    void AdvanceCursor();
    // Shift+0 on a notation staff: the note of the cursor line into the chord.
    void EnterCursorLineNote();
    void Beep() const;
    bool ChangeSpacingBelowStaff(bool add);
    // A change of the note under the caret (the router keeps the undo
    // snapshot); the warning beep and 0 without one.
    int ChangeCaretNote(const std::function<void(nNotes&)>& change);
    void DrawSelection(CDC& dc, bool recompute);
    // The band or the dragged block's frame while the button is down.
    void DrawMouseFeedback(QPainter& painter) const;
    void FinishBand(const CRect& band);
    void FinishBlockDrag(const PageBlock& dragged, CSize moved);
    bool EditTextBlockAt(CPoint logical);
    // A double click on a system's picture or text block opens the system's
    // options, on its rich-text block the rich-text editor; true when one
    // was under the point.
    bool EditSystemAt(CPoint logical);
    // A click on an instrument's name makes its part, in the name's system,
    // current; true when the block was a name.
    bool GoToLabel(const PageBlock& label);
    // The legato line of the cursor chord from a band dragged from the caret.
    void FinishLegato(CPoint from, CPoint to);
    // The event of the current part's active voice drawn under a point, in
    // the placement of the current staff; its chord too.
    // The current part's event drawn under the point on a staff of the
    // current staff's kind, and where it was drawn.
    CMetaEvent* EventAt(CPoint logical, nChord** chord, int& which, CRect* drawn = nullptr);
    bool EditEventAt(CPoint logical);
    void DrawHighlight(CDC& dc);
    // The section of each page of the last print job; -1 for other pages.
    std::vector<int> m_jobPageSections;
    void SetStatus(int pane, const QString& text) const;
    void SelectSection(int index);
    bool IsPlaying() const { return m_playing != 0; }
    int PageOfCurrentSystem() const;
    // One step of the staff cursor (a CClef::CursorMove).
    bool MoveCursor(CClef& staff, int direction);

    CPellarkDoc* m_doc;
    std::function<void(int)> m_postCommand;
    CRect m_tracker;
    CRect m_pageRect;
    int m_lastStaveKind = kNotation;
    int m_playing = 0;
    void RegisterPlayCommands();
    bool CanPlay() const;
    bool CanControl(int id) const;
    bool IsPlayingInstrument() const;
    bool IsPlayingOther() const;
    void OnPlayerStep();
    // The cursor on the first chord with notes from column on.
    void PutCursorOnNoteFrom(int column);
    void OnPlaybackEnded();
    void CloseEcho();
    // The channel the current part sounds on in the play mode.
    int CurrentPartChannel() const;
    class PlayerOwner;
    std::unique_ptr<MidiPlayerOwner> m_playerOwner;
    std::unique_ptr<MidiOutStream> m_player;
    int m_paused = 0;
    int m_playMode = kPlayInstrument;
    std::vector<int> m_partChannels; // of the playback last started, by definition
    std::shared_ptr<midiout::MidiSink> m_echoOutput;
    QBasicTimer m_echoTimer;
    int m_savedZoom = 100;
    CPoint m_savedScroll;
    int m_scrollSystemIntoView = 0;
    bool m_caretShown = false;
    CaretShape m_caretShape = kCaretNotation;
    CPoint m_caretLogical;
    bool m_caretPlaced = false;
    int m_currentPage = 0;
    bool m_highlightShown = false;
    CRect m_highlightRect; // logical units
    QString m_highlightText;
    QBasicTimer m_highlightTimer;
    std::optional<CPoint> m_labelledCaret; // where the caret last named a note
    // The page cache: the layout of page m_layoutPage at zoom m_layoutZoom.
    mutable PageLayout m_pageLayout;
    mutable PageGeometry m_sheet;
    mutable bool m_layoutValid = false;
    mutable int m_layoutPage = -1;
    mutable int m_layoutZoom = 0;
    mutable int m_layoutSection = -1;
    // What the screen's drawings measured of the parts, until an edit.
    mutable PartInks m_partInks;
    mutable int m_partInksEdits = -1;
    PartInks& ScreenPartInks() const;
    // What the left button does while it is down.
    // kLegato: the band of "Dynamic legato", tracked from the caret until a click.
    enum class DragKind { kNone, kBand, kBlock, kEvent, kLegato };
    struct Drag {
        DragKind kind = DragKind::kNone;
        CPoint from, to; // logical
        PageBlock block;
        CMetaEvent* event = nullptr;
        int which = 0;   // the event's placement: 1 on tablature
        CRect eventRect; // where it was drawn
    };
    Drag m_drag;
    // Set by a double click: the next press draws no band.
    bool m_doubleClicked = false;
    std::unique_ptr<QMenu> m_contextMenu;
    std::unique_ptr<CChordChartDlg> m_chordChart;
    CInstrumentDlg* m_chartDefinition = nullptr; // what the manager was opened on
    int m_echoOn = 1;
    int m_autoAdvance = 1;
    int m_autoAdvanceSystem = 0;
    int m_selectionAnchor = -1;
    int m_bourdonFret = 0; // 0, 1 or 2 frets on the bourdon commands' notes
    int m_overwrite = 0;
    int m_flagGroup = 0;
    int m_rhythm = 3;
};
