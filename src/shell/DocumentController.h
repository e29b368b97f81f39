#pragma once
// The controller of the document scope: the commands one open document
// answers (save, save as, close, the imports and exports, opening a
// facsimile) and the undo snapshot and modified flag around the table's edit
// commands.
#include "framework/core/Types.h"
#include "framework/ui/CommandRouter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QWidget;

class CCorvinTabApp;
class CInstrumentDlg;
enum class MidiSwitch;
class CPellarkDoc;
class FittedLines;

class CDocumentController : public CCmdTarget, public CEditableDocument {
public:
    // app may be null: the edit bracket alone (the document's own commands
    // then do nothing).
    CDocumentController(CCorvinTabApp* app, CPellarkDoc& doc);
    ~CDocumentController() override;

    CPellarkDoc& Document() const { return m_doc; }
    CEditableDocument* EditableDocument() override { return this; }
    void BeginEdit(CommandEdit edit) override;
    void EndEdit(bool changed) override;
    // The switch of a definition a MIDI switch command turns over; none for
    // other commands.
    static std::optional<MidiSwitch> MidiSwitchOf(int id);

private:
    // The section edits of the document (chord events, blank staves,
    // moving bars, clearing an instrument).
    void RegisterSectionEdits();
    bool OnToggleChordEvent(int id);
    bool HasCursorChord(int id) const;
    bool OnDeleteBlankStaves();
    bool OnCleanSection();
    bool OnMoveBar(int id);
    bool OnClearInstrumentData();
    bool OnRecalculateFingerings();
    bool HasSystems() const;
    bool OnSwapInstrument();
    void OnCopyInstrument();
    bool OnPasteInstrumentAsNew();
    bool OnPasteInstrumentAtCursor();
    bool HasInstrumentCopy() const;
    // Systems, bars per system, instruments and sections of the current
    // section (DocumentSectionEdits.cpp).
    bool OnAddNewPage();
    bool OnBarsPerSystem();
    bool OnTransposeInstrument();
    bool OnAddInstrument();
    bool OnDeleteSection();
    bool HasSections() const;
    // The notes of the selection one course over, the caret's note into the
    // other voice (StaveCommands.cpp).
    bool OnNotesToAdjacentString(int id);
    bool OnSwitchNoteVoice();
    bool HasTablatureStaff(int) const;
    bool HasNotationStaff() const;
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();
    void OnImportMidiFile();
    void OnOpenFacsimileImage();
    void OnExportContentsXml();
    void OnExportWeb();
    bool OnEditPreface();
    bool OnEditSectionNotes();
    bool HasSectionNotes() const;
    bool OnNewSection();
    bool OnSectionProperties();
    bool HasSection() const;
    bool OnDocumentSettings();
    bool OnTitlePageSettings();
    // The title page in a window of its own, at zoom 100.
    bool OnEditTitlePage();
    bool HasApplication() const { return m_app != nullptr; }
    // Undo and redo, and whole sections copied and pasted through the
    // application's section buffer.
    void OnEditUndo();
    bool CanUndo() const;
    void OnEditRedo();
    bool CanRedo() const;
    void OnCopySection();
    bool CanCopySection() const;
    void OnPasteSection();
    bool CanPasteSection() const;
    bool CanPasteAllSections() const;
    // Undo, redo and paste swap whole sections: every view shows the section anew.
    void ShowSectionsAnew();
    // The instrument of the current part: its properties sheet, its staves
    // and its MIDI switches (InstrumentCommands.cpp).
    bool OnInstrumentProperties();
    bool OnAddStaff();
    bool OnImportDefaultInstrument();
    bool OnDeleteStaff();
    bool OnMidiSwitch(int id);
    // The "Ornaments" dialog on the current definition's ornament table, and
    // the alfabeto chart manager on its tablature instrument.
    bool OnCustomizeOrnaments();
    bool OnConfigureChordCharts();
    bool HasInstrument() const;
    bool HasInstrumentAt(int) const { return HasInstrument(); }
    bool CanDeleteStaff() const;
    bool IsMidiSwitchOn(int id) const;
    CInstrumentDlg* CurrentDefinition() const;

    // The display switches of the document, the current definition and the
    // current system (DocumentDisplay.cpp).
    void RegisterDisplayCommands();
    void OnFitWidth();
    bool OnTabStyle(int id);
    bool IsTabStyle(int id) const;
    bool OnSemitones(int id);
    bool IsSemitones(int id) const;
    bool OnFlagStyle(int id);
    bool IsFlagStyle(int id) const;
    bool OnLineThickness(int id);
    bool IsLineThickness(int id) const;
    // The definition's switch of a command from "Close systems" to "Show barlines".
    LONG* InstrumentSwitch(int id) const;
    bool OnInstrumentSwitch(int id);
    bool IsInstrumentSwitchOn(int id) const;
    bool OnHideSystem();
    bool OnPlayRepeats();
    bool IsPlayRepeatsOn() const;
    // Events on the chord at the cursor (DocumentChordEvents.cpp).
    void RegisterChordEventCommands();
    bool OnDynamics(int id);
    bool CanStaveBracket(int id) const;
    bool OnStaveBracket(int id);
    bool OnRepeatEnding();
    bool HasCursorNote() const;
    bool HasGraceNotes() const;
    bool OnGraceNotes();
    bool ChordHasEvents() const;
    bool OnResetChordEventPositions();
    bool OnEditSectionEndText();
    void OnInsertFullBarPause();
    void OnInsertFullBarRest();
    // The staves, voices and selection of the current part (StaveCommands.cpp).
    void RegisterStaveCommands();
    bool HasStaff() const;
    bool HasStaffAt(int) const { return HasStaff(); }
    // First chord and count of the active view's selection in the active
    // voice; the cursor chord alone when nothing is selected.
    std::pair<int, int> SelectionRange() const;
    void ShowChanged(long hint);
    bool OnSplitChordTied();
    bool OnShiftBars(int id);
    bool OnToggleNoBarNumber();
    bool OnInitialTimeSignature();
    bool OnResetEventPositions();
    void OnCopyBarRange();
    bool OnStaveCommand(int id);
    bool OnToggleNotation();
    bool OnSetClef(int id);
    bool IsClef(int id) const;
    bool OnSlantedBeams();
    bool IsSlantedBeams() const;
    bool OnChangeStringTuning();
    bool OnVoiceSplit();
    bool OnDeleteVoice();
    bool OnTransferVoice();
    bool OnSplitVoices();
    bool OnMergeVoices();
    bool OnVoiceVersion(int id);
    bool OnCenterRests();
    bool OnVoicingOperation();
    bool OnKeyAnalysis();
    void OnSaveInstrument();
    bool OnMidiEchoSettings();
    bool OnMidiDefaults();
    bool OnTransposeSelection(int id);
    bool OnCloneRange();
    bool OnTransformSelection();
    // Sections, voices, layout, templates and the marked area (SectionCommands.cpp).
    void RegisterSectionCommands();
    bool HasSectionCopy() const;
    bool HasSectionAndApplication() const;
    bool HasCursorChordOnly() const;
    bool HasOrdinaryCursorChord(int) const;
    bool HasVoiceCopy() const;
    bool HasMarkedRange() const;
    bool HasMarkedCopy() const;
    bool OnMoveSection();
    void OnViewSectionsTree();
    void OnCopyAllSections();
    void OnClearSectionBuffer();
    bool OnResetTablatureFonts();
    bool OnApplyInstrumentToAllSections();
    bool OnEditInstrumentTuning();
    void OnRecalculateNotationAll();
    void OnFormatAlterations();
    bool OnAlignDataVertically();
    bool OnClearChordChart();
    bool OnTransposeOctave();
    void OnCopyVoice();
    bool OnPasteVoice();
    void OnFewerStavesPerPage();
    void OnMoreStavesPerPage();
    void OnSaveAsTemplate();
    void OnApplyDocumentTemplate();
    void OnSetMarker(int id);
    void OnCopyMarkedArea();
    bool OnPasteMarkedArea();
    bool OnDeleteMarkedArea();
    bool OnRemoveMarkedZone();

    // The page commands.
    bool OnPageLayout();
    bool OnEditFormattedTitle();
    bool OnDocumentFonts();
    bool OnStavesPerPage();
    void OnProportionalSpacing();
    bool IsProportionalSpacingShown() const;
    bool OnShowHiddenSystems();
    bool OnSpaceAtTop();

    // Exports of the current section or the whole document (DocumentExchange.cpp).
    void OnExportSectionMusicXml();
    void OnExportXml();
    void OnExportTabFormat();
    void OnExportBraille();
    void OnCreateMidiFile();
    void OnExportAllSectionsMidi();
    void OnZipDocument();
    void OnSendMail();
    void OnViewPdf();
    void OnPlayThruTimidity();
    bool OnLoadTableOfContents();
    // "Add digital facsimile" on the current section's links or the title page's.
    bool OnViewSectionFacsimiles();
    bool OnManageFacsimiles();
    // The section's links: the dialog ("Add facsimile image"), or an address
    // asked for and added without it.
    bool OnAddFacsimileImage();
    bool OnAddFacsimileUrl();
    bool OnPrintOption(int id);
    bool IsPrintOptionOn(int id) const;
    // Imports into this document: each adds its sections after the last and
    // makes the first added current; a file that cannot be read gives its
    // message and leaves the document as it was.
    void OnImportMusicXml();
    void OnImportGuitarPro();
    void OnImportAbc();
    void OnImportTab();
    void OnImportTabrite();
    void OnImportTabFolder();
    void OnImportFt2File();
    void OnImportFt2Folder();
    void OnImportImageList();
    QWidget* Parent() const;
    // The open-file prompt as the importers ask for it.
    bool ChooseFile(const char* pattern, const char* title, std::string& path) const;
    // An import that asks for its file itself.
    using ChooserImport = int (*)(CPellarkDoc&, const std::function<bool(const char*, const char*, std::string&)>&);
    void ImportWithChooser(ChooserImport import);
    // The window shows what an import added.
    void ShowImported();

    CCorvinTabApp* m_app;
    CPellarkDoc& m_doc;
    // While an edit runs, the lines it lays out again fit their syllables.
    std::unique_ptr<FittedLines> m_fittedLines;
};
