#pragma once
// The score document: its sections, settings, undo and redo stacks, and the
// ".plk" and ".pkt" files. Headless: messages go through the prompt
// interface, and nothing here opens a window.
#include "document/doc/DocView.h"
#include "document/doc/PageRuns.h"
#include "document/settings/DocumentSettings.h"
#include "framework/core/LoadMessages.h"
#include "midi/import/MidiImport.h"
#include "model/score/Score.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPLViewerDoc;

// What the "Page formatting" dialog gives the reformat: the page settings'
// scale (average spacing, percent) and staves per page, which apply when
// "Reformat staves" is on, and where the section's title, author and
// comments stand (0 left, 1 right, 2 centred).
struct PageReformat {
    int spacing = 100;
    int stavesPerPage = 5;
    int titleAlignment = 2;
    int authorAlignment = 1;
    int commentsAlignment = 0;
    bool reformatStaves = false;
    bool allSections = false;
};

class CPellarkDoc {
public:
    static constexpr const char* kSignature = "Pellark";
    static constexpr const char* kTemplateSignature = "PellarkTemplate";

    explicit CPellarkDoc(int undoDepth = 24);
    ~CPellarkDoc();
    CPellarkDoc(const CPellarkDoc&) = delete;
    CPellarkDoc& operator=(const CPellarkDoc&) = delete;

    // The whole document in the archive's direction. A file of a newer
    // program is refused with a message and leaves one empty section.
    void Serialize(CArchive& ar);
    // What the last open or template read had to say, in the order found;
    // shown after the read, never from inside it.
    const std::vector<LoadMessage>& LoadMessages() const { return m_loadMessages; }
    // True when the last load refused a newer file.
    bool WasRefused() const { return m_refused; }
    // Bytes of the last file read that follow the end of its archive; such a
    // document opens with a warning and unbound from its file.
    size_t UnreadBytes() const { return m_unreadBytes; }

    // Opens a ".plk" file. A missing file gives one empty section and
    // succeeds. A damaged, truncated or newer file gives its message and
    // fails, so that no document stays bound to that path and nothing can
    // overwrite the file.
    bool OnOpenDocument(const std::string& path);
    // The reading half of opening: a document from the bytes of a file
    // (name is for the message), with the steps after loading.
    bool ReadDocument(const BYTE* data, size_t size, const std::string& name);
    // Writes the whole archive to a temporary file beside the target and
    // renames it over the old file only when complete.
    bool OnSaveDocument(const std::string& path);
    void DeleteContents();

    // --- Reading a section at a time (tools that look at each section once) ---
    // What such a read gave: the document, a failure to read (its message
    // shown), a failure to save what was read (the same), or a file only a
    // whole read can take (a section refers back to an object of an earlier
    // one, which the whole read copies; nothing was shown).
    enum class SectionRead { read, failed, unsaved, wholeOnly };
    // Opens path as OnOpenDocument does, for a document without a window, but
    // hands each section, as soon as it is read and set up as an open sets it
    // up, to visit with its place among the sections, and frees it when visit
    // returns: a large file takes the memory of its settings and one section,
    // and each section's memory serves the next. A file without a section
    // gives the empty one an open adds. The document keeps no section; its
    // settings, current index and messages are the open's.
    using SectionVisit = std::function<void(CSystemArray& section, int index)>;
    SectionRead ReadBySection(const std::string& path, const SectionVisit& visit);
    // Opens path a section at a time and writes each section to out as soon
    // as it is read: the bytes OnSaveDocument writes after OnOpenDocument,
    // and out is replaced only once they are complete. The open's messages
    // first; a save that fails shows OnSaveDocument's.
    SectionRead ResaveBySection(const std::string& path, const std::string& out);

    // The font checks and the format copy that need the main window.
    void PostLoad();
    void UpgradeOldDocument();
    // 0: the settings take the current section's four text fonts; other
    // values: every section takes the settings' ones.
    void SyncSectionFormat(int direction);

    // ".pkt" templates: settings and one section, in the archive's direction.
    // Loading keeps the settings read only when the whole template was read,
    // and refuses a template of a newer program with an archive exception.
    void SerializeTemplate(CArchive& ar, CSystemArray& section);
    // Appends the template's section; false (with its message) when it cannot be read.
    bool LoadTemplate(const std::string& path);
    // fromList false writes the settings and section to path, with a message
    // when it cannot; true reads the template at path into the settings and
    // section (a template chosen from the list), which stay as they were when
    // it cannot be read whole. A missing template gives false silently.
    bool SaveTemplate(bool fromList, const std::string& path, CSystemArray& section);
    // The first event of the list whose type (its 8-bit id) is id; null when none.
    static CMetaEvent* FindObjectById(const CMetaEventArray& list, int id) { return list.FindType(id & 0xFF); }
    // "name" gets ".pkt" unless it ends in exactly ".pkt".
    static std::string TemplateFileName(const std::string& name);

    // Undo and redo of whole sections. An editing command calls PushUndo
    // before it changes the current section; a new edit also empties the
    // redo stack, so that a redo never brings back a state of another edit.
    int PushUndo();
    // What the undo step of an edit keeps: nothing, the current section,
    // or every section and the document's settings.
    enum class UndoStep { kNone, kSection, kDocument };
    // An edit in two steps, as the window brackets its edit commands:
    // BeginEdit takes the snapshot; EndEdit(true) makes it the newest undo
    // step, empties the redo stack and sets the modified flag;
    // EndEdit(false) drops it and changes nothing. The document's own
    // edits made in between take no step of their own.
    void BeginEdit(UndoStep step);
    void BeginEdit(bool snapshot = true) { BeginEdit(snapshot ? UndoStep::kSection : UndoStep::kNone); }
    void EndEdit(bool changed);
    // Makes the pending snapshot the newest undo step now, without setting
    // the modified flag: a command that asks first keeps its step though
    // the question is cancelled.
    void KeepEditStep();
    bool CanUndo() const { return !m_undo.IsEmpty(); }
    bool CanRedo() const { return !m_redo.IsEmpty(); }
    void OnEditUndo();
    void OnEditRedo();
    // The application's section buffer, shared by all documents.
    int OnCopySection(CUndoSectionArray& buffer);
    // Asks "Reformat data to match this document?" when there is something to paste.
    void OnPasteSection(CUndoSectionArray& buffer);
    // The reformat step of a paste: target takes fonts, systems per page and
    // instrument settings from source.
    static void CopyPageSettings(CSystemArray& target, const CSystemArray& source);

    // --- Commands over whole sections (SectionCommands.cpp) --------------------
    // Section from to index to; the current section stays current and the
    // undo stacks go.
    void MoveSection(int from, int to);
    // Deletes the current section when there are two or more; the one
    // before it (or the new first) becomes current. The undo steps, being
    // of the deleted section, go with it. 0 when nothing was deleted.
    int DeleteCurrentSection();
    // The sections in the order given (old indexes, each once); an order
    // that is not one raises CInvalidArgException and changes nothing.
    void ReorderSections(const std::vector<int>& order);
    // Deep copies of every section into buffer (emptied first), newest first.
    int OnCopyAllSections(CUndoSectionArray& buffer);
    // The template's settings for the document and its section's page,
    // font and instrument settings for every section; false (with the
    // template's message) when it cannot be read, nothing changed.
    bool ApplyTemplateFormat(const std::string& path);
    // The same after the user agreed, the current section undoable.
    bool ApplyTemplate(const std::string& path);
    // The current section's staves per page one down (-1, not below 1) or
    // up (+1, not above 15); 1 when it changed.
    int StepStavesPerPage(int direction);
    // The active voice of the current part, as an instrument definition of
    // one staff whose first list holds copies of its chords.
    int CopyVoice(std::unique_ptr<CInstrumentDlg>& buffer) const;
    // The buffer's first list at the cursor of the active voice; the chords
    // go to the section, so a second paste inserts nothing. 0 when empty.
    int PasteVoice(CInstrumentDlg* buffer);
    // The current part's presentation settings for the same part of every
    // other section; how many sections took them.
    int ApplyInstrumentToAllSections();
    // A begin (end false) or end mark on the ordinary chord at the cursor,
    // or the mark there taken off; the part's range follows.
    int SetMarker(bool end);
    bool HasMarkedRange() const;
    bool HasMarkedCopy() const { return !m_defaultInstrument->m_voice1.IsEmpty(); }
    // The marked chords into the document's marked-area buffer; pasted at
    // the range start; deleted with their marks; or the marks alone removed.
    int CopyMarkedArea();
    int PasteMarkedArea();
    int DeleteMarkedArea();
    int RemoveMarkedZone();

    // The recalculation commands on the current section; each sets the
    // modified flag ("Format alterations" only when it changed something).
    void RecalculateNotation();
    void RecalculateNotationForAllInstruments();
    int FormatAlterations();
    // The current section as a standard MIDI file, with the document's title
    // and author; "Cannot open file for writing" when it cannot be written.
    bool WriteMidiFile(const std::string& path);
    // The file name "Create MIDI file" proposes: this document's path with
    // ".mid" for ".plk"; empty for a document never saved.
    std::string ProposedMidiFileName() const;
    // The current section (or with section -1 every section, as one score)
    // as a MusicXML 2.0 file; "Cannot open file" when it cannot be written.
    // The document does not change.
    // The file name the MusicXML export proposes: title and section number.
    std::string ProposedMusicXmlFileName() const;
    // A new section from an imported MIDI file's chosen tracks, added after
    // the current one; false with the import's message.
    bool ImportMidiSection(MidiImport& import, const std::vector<int>& rowStates, int gridExponent);

    // --- Pages ----------------------------------------------------------------
    // (Pagination and the drawing of pages: view/pages/DocumentPages.h.)
    // The width the current system takes in linear mode: its longest part in
    // ticks (at least 50) times the page settings' scale.
    int GetCurrentSystemWidth() const;
    // The current section reflowed to the paper's height over the page
    // settings' scale (tenths of a millimetre), without an undo step.
    void ReflowToPaper(CSize paper);
    // The sections pane's lines: "[x] " marks a section left out of the
    // contents; "%d. %s" numbers them when the title page asks.
    void FillSectionList();
    // A picture link as a local file: as stored, then by its name in the
    // images folder and beside the document. A web link gives its copy in
    // the picture cache, fetched first when fetch is set (never while drawing).
    CString ResolveImagePath(const CString& link, bool fetch = false) const;

    // --- Facsimiles -------------------------------------------------------------
    // (The picture shown beside the score: view/pages/DocumentPages.h.)
    // Appends a link to the current section's facsimiles; nothing without a section.
    void AddFacsimileEntry(const CString& name);
    // Asks "OK to remove this facsimile: %s"; on Yes the link and its caption
    // leave the current section's list and the document is modified. An index
    // outside the list throws std::invalid_argument. The caller refills the
    // list box.
    bool RemoveFacsimile(int index);

    // "Save as template": the current section's instruments and layout with
    // empty music, written with the document's settings.
    bool SaveSectionAsTemplate(const std::string& path);

    // --- Edits at the cursor ---------------------------------------------------
    // Each takes an undo snapshot of the current section, changes the current
    // part, sets the modified flag and updates the views. An edit that changes
    // nothing keeps no snapshot, so that Undo always takes back a change.
    // An empty chord (a dynamic space) when chord is null; the section owns it.
    void InsertChordAtCursor(nChord* chord);
    int DeleteChordAtCursor();
    void InsertRest(int flagGroup, int rhythm);
    // A typed character; the chord it changed, or null.
    nChord* InputKey(char16_t c, int rhythm, bool overwrite);
    nChord* InputNoteByPitch(int pitch, int rhythm);
    int RemoveNoteAtCursor();
    // The note under the cursor one staff step up (+1) or down (-1): on
    // notation the next step's pitch, on tablature the same fret one line over.
    nChord* StepNoteAtCursor(int direction);
    // The notes of the ordinary chords of slots first..first+count-1 of the
    // active voice one course up (-1) or down (+1) on a tablature staff; the
    // number moved. No snapshot of its own.
    int MoveNotesToAdjacentString(int first, int count, int direction);
    // The note under the cursor into the part's other voice; 0 when none
    // moved. No snapshot of its own.
    int SwitchNoteVoice();
    // The note of the cursor line of a notation staff into the chord at the
    // cursor, unless one stands there; the chord, or null.
    nChord* InputCursorLineNote();
    // The chord at the cursor split in two (a bar line with a repeat count
    // expanded into its bars); tie ties the halves' notes.
    int SplitCursorChord(bool tie = false);
    int OnMoveLastBarDown();
    nChord* InsertAlfabetoByLetter(char letter, int rhythm, bool replace);
    // The alfabeto letter index (0 for A) on the chord at the cursor, from
    // the chart of its part; 0 when there is no chord or no such letter.
    int SetChordAlfabetoLetter(BYTE index);
    int InsertSystemSpace();
    int ToggleNoteSign(int sign);
    // A bar line of flags word at the cursor, or the bar line there restyled.
    void InsertBarline(WORD flags);
    // An event of type on the cursor chord: a new one through its editor,
    // an existing one edited, or (placed glyphs, fermata, chord chart) taken
    // off. False when nothing changed (no chord, or the editor cancelled);
    // the event added or edited in *event (null when one was taken off).
    bool AddMetaEvent(int type, CMetaEvent** event = nullptr);
    // The same with the value a new event starts from given.
    bool AddMetaEventWithValue(int type, int value, CMetaEvent** event = nullptr);
    // An event of type at the cursor on a chord of its own (time signature
    // 1, caption 5, ornament glyph 7, clef or key 9, static space 11, full
    // bar rest 36), or on the bar line or special chord there.
    void InsertEventChord(int type);
    // "Full bar rest": a space, a one-bar repeat bar line and a space at the
    // cursor, in that order, as one edit.
    void InsertFullBarRest();
    // A special chord of class k (11 or 24) at the cursor; no snapshot.
    void InsertSpaceChord(int k);
    // What the chord-effect commands do to the cursor chord: strums,
    // tremolos, bends, accents, the chord's display options (flags bits
    // 8-11) and its beam options (bits 4-7); the effect dialog, the chord
    // chart above it and the split.
    enum class ChordEffect {
        StrumUp,
        StrumDown,
        EffectDialog,
        Slide,
        Bend,
        Accent,
        BreathMark,
        Tremolo,
        Tremolo2,
        SlashChord,
        ChordChart,
        OffsetGlyphs,
        HideTabFlag,
        ShowTabFlag,
        FlagGroups,
        TieTabFlag,
        OffsetLeft,
        OffsetRight,
        BracketLeft,
        BracketRight,
        Bracket,
        Mute,
        Hide,
        SmallerFont,
        BiggerFont,
        BreakBeamGroup,
        ForceGroupTie,
        NoteBeamSlope,
        FlagBeamDirection,
        Split
    };
    void ApplyChordEffect(ChordEffect effect);
    // The effect dialog: the chord's second flags word, edited in place;
    // false for Cancel. Without one installed the command does nothing.
    using ChordEffectDialog = std::function<bool(WORD& effect)>;
    static void SetChordEffectDialog(ChordEffectDialog dialog);
    // The effect dialog on the cursor chord's effect word; any other kind of
    // chord, or none, gives the warning beep. True when the word changed.
    bool EditChordEffects();
    // An event set on chord as importers build it: no snapshot, no update.
    static CMetaEvent* ChordModelForward(nChord& chord, int type, const CString& text, int v1, int v2, int v3)
    {
        return chord.events.SetEvent(type, text, v1, v2, v3);
    }
    // Rhythm value (or -1 to keep each chord's) and flag group into the chords
    // first..first+count-1 of the active voice.
    void SetSelectionRhythm(int rhythm, int flagGroup, int first, int count);
    void ToggleSelectionDots(int first, int count);
    // The chords first..first+count-1 of the active voice: copies into buffer
    // (what was there goes); Cut takes them out of the voice too.
    void CopyChords(int first, int count, nChordArray& buffer) const;
    int CutChords(int first, int count, nChordArray& buffer);
    // Copies of the buffer's chords at the cursor; the cursor on the first.
    int PasteChords(const nChordArray& buffer);
    // Direction 0 one value longer ("Double"), 1 shorter ("Divide"): the
    // chords of a selection (count > 0), or after confirmation every chord
    // of the current part in every system.
    int ShiftFlagValues(int direction, int first, int count);
    // A diapason note of index (8 removes them) with the fret letter on the
    // cursor chord; the chord, or null.
    nChord* SetBourdonNote(int index, int rhythm, char fret, bool overwrite);
    // A pedal event on the ordinary chord at the cursor.
    int AddPedal(int index);
    // An event of type on the cursor chord taken off, or a new empty one put on.
    int ToggleCursorEvent(int type);
    // The section as one long system, or back to its systems. Back without
    // an edit in between gives the systems exactly as they were.
    void ReflowForLinearMode();
    // The end of an edit made on the model directly: the section relinked and
    // renumbered as reading it back would, the modified flag, the views told.
    void RelinkAndUpdate(long hint);
    // Relinks and renumbers the current system, updates the views and gives
    // the cursor pair of chord in the active voice ((-1, -1) when absent).
    CPoint RelinkAndLocateChord(const nChord* chord);

    // The current chain; indexes outside their lists raise CInvalidArgException.
    CSystemArray* GetCurrentSection() const;
    CStaveArray* GetCurrentSystem() const;
    CInstrument* GetCurrentInstrument() const;
    CClef* GetCurrentStave() const;
    // Null when the cursor is outside the active voice.
    nChord* GetCurrentChord() const;
    // 1 when the current section changed.
    int SetCurrentSection(int index);

    // A new document: its first section comes from the new-document
    // wizard; 0 when the wizard is cancelled (no message).
    // wizard false: one empty section, no wizard (a document that could
    // not be read).
    int OnNewDocument(bool wizard = true);
    // The new-document wizard: the section it built, or null when cancelled.
    // Without one installed a new document gets one empty section.
    using DocumentWizard = std::function<CSystemArray*(CPellarkDoc& doc)>;
    static void SetDocumentWizard(DocumentWizard wizard);
    // Runs the wizard (the new-document one while the document has no
    // section, else the new-section one) and puts the section it built after
    // the current one, made current: 1, or 0 when the user cancelled. The
    // window refills its section list.
    int RunDocumentWizard();

    // Makes system index (clamped to the section's systems) current with its
    // cursor at the first column; returns the page of the section that shows it.
    int SelectSystem(int index);
    // The current section's pages as the last pagination broke them (by the
    // staves per page until it has): the page that shows system index, the
    // first system of page p (clamped), and how many pages there are.
    int PageOfSystem(int index) const;
    int FirstSystemOfPage(int page) const;
    int SectionPageCount() const;

    // The views that show this document (not owned).
    void AddView(CDocView* view);
    void RemoveView(CDocView* view);
    const std::vector<CDocView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CDocView* sender, long hint = 0, CObject* hintObject = nullptr);
    // The one notice that command states may have changed: the document
    // changed, or one of its views moved its caret, page or zoom. The
    // window's command layer listens and refreshes every surface.
    void SetStateListener(std::function<void()> listener) { m_stateListener = std::move(listener); }
    void NotifyStateChanged() const
    {
        if (m_stateListener) m_stateListener();
    }
    // Sets the modified flag and updates every view with hint and the
    // current section's current system.
    void SetModifiedAndUpdate(long hint);

    void SetModifiedFlag(bool modified = true)
    {
        m_modified = modified;
        if (modified) ++m_editCount;
        NotifyStateChanged();
    }
    bool IsModified() const { return m_modified; }
    // Grows with every change that set the modified flag.
    int EditCount() const { return m_editCount; }
    const std::string& GetPathName() const { return m_path; }
    // Whether a main window exists for the post-load steps.
    void SetHasMainWindow(bool has) { m_hasMainWindow = has; }

    CString m_version;
    CSectionArray m_sections;
    std::unique_ptr<CInstrumentDlg> m_defaultInstrument;
    CUndoSectionArray m_undo;
    CUndoSectionArray m_redo;
    // The section as it stood before linear mode, and the edit count then.
    CUndoSectionArray m_beforeLinear{1};
    int m_linearEdits = -1;
    int m_editCount = 0;
    CUIntArray m_pageStarts;  // first page of each section
    CUIntArray m_pageSystems; // staves of each page of systems
    // The systems of every section in printing order, null for an empty
    // place; refers to systems the sections own.
    std::vector<CStaveArray*> m_workSection;
    PageBreakTable m_pagination;
    CStringArray m_sectionList;
    CDocumentSettings m_settings;
    // The facsimile picture shown beside the score, made by the pages
    // library, which knows the picture document.
    std::shared_ptr<CPLViewerDoc> m_facsimile;

private:
    // Puts section (null: none, 0) after the current one and makes it current.
    int InsertNewSection(CSystemArray* section);
    // Reading from ar, with the messages shown.
    bool ReadFrom(CArchive& ar, const std::string& name);
    bool ReadCollectingMessages(CArchive& ar, const std::string& name);
    // The signature, version and settings; false when a newer program wrote
    // the file (refused, with its message). Leaves the file's version set.
    bool ReadHead(CArchive& ar);
    void StoreHead(CArchive& ar);
    // The steps of a read a section at a time, and the read.
    struct SectionSteps;
    SectionRead ReadSections(const std::string& path, const SectionSteps& steps);
    class EditScope;
    struct DocumentRest;
    // A snapshot of the current section, of every section and the settings
    // when step is kDocument; null when there is nothing to keep.
    std::unique_ptr<CSectionSnapshot> TakeSnapshot(UndoStep step);
    // Undo of a whole-document step: the sections and settings it kept.
    void RestoreDocument(std::unique_ptr<CSectionSnapshot> step);
    // Inserts chord into the active voice at the cursor; no snapshot.
    void PutChordAtCursor(nChord* chord);
    void RelinkCurrentSystem();
    // RelinkAndUpdate after an edit of the current system's own music alone:
    // pagination keeps the measured sizes of the systems it cannot reach.
    void RelinkAfterSystemEdit();
    // An edit of the chords first..first+count-1 of the active voice, clamped to it.
    void EditRange(int first, int count, const std::function<void(nChordArray&, int, int)>& change);
    // Reads a template file with read; false when the file is missing (no
    // message) or the read failed (its message shown).
    bool ReadTemplate(const std::string& path, const std::function<void(CArchive&)>& read);

    bool m_refused = false;
    bool m_modified = false;
    bool m_hasMainWindow = false;
    size_t m_unreadBytes = 0;
    std::vector<LoadMessage> m_loadMessages;
    std::string m_path;
    std::vector<CDocView*> m_views;
    std::function<void()> m_stateListener;
    std::unique_ptr<CUndoSectionArray> m_pendingUndo; // between BeginEdit and EndEdit
};
