#pragma once
// "Instrument properties": the sheet that edits one instrument definition,
// with its pages "Name", "Staves", "Tablature", "MIDI" and "Pedals", and the
// tablature instrument's own page and tuning editor. The pages edit the
// definition they are given; the caller hands the sheet a copy and takes it
// back after OK.
#include "framework/core/CString.h"
#include "framework/core/Types.h"
#include "framework/ui/DialogBase.h"

#include <functional>

class CInstrumentDlg;
class CPedalArray;
class CTabInstrument;
class CTrackText;
class MIDIControllers;
class nTuning;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabBar;
class QTreeWidget;

// A page that another layer adds to the sheet (the sheet owns it), what
// takes the page's values back after OK, and the MIDI program the page shows
// (chosen, not yet given back).
struct InstrumentSheetPage {
    CPropPageBg* page = nullptr;
    std::function<void()> accept;
    std::function<int()> program;
};

// What the sheet's buttons reach outside the model: the instrument
// database, the application's default instrument, the text-block editor and
// the MIDI page. The program installs them; a button whose service is missing
// is disabled, a page whose service is missing is left out.
struct InstrumentSheetServices {
    // The instrument database dialog; on OK the chosen definition has been
    // copied into the one given. True after OK.
    std::function<bool(QWidget*, CInstrumentDlg&)> viewDatabase;
    // Adds a copy of the definition to the database (and saves it).
    std::function<bool(QWidget*, CInstrumentDlg&)> addToDatabase;
    // Copies the definition into the application's default instrument and
    // saves the options.
    std::function<void(const CInstrumentDlg&)> setAsDefault;
    // The same, then the default instrument is added to the current section.
    std::function<void(const CInstrumentDlg&)> addToCurrentSection;
    // "Track text settings" on the name block; true after OK.
    std::function<bool(QWidget*, CTrackText&)> editNameBlock;
    // The "Ornaments" dialog on the definition's ornament table, which it
    // changes at once.
    std::function<void(QWidget*, CInstrumentDlg&)> customizeOrnaments;
    // The ornament glyph page on the definition the sheet edits (the sheet
    // owns it).
    std::function<CPropPageBg*(CInstrumentDlg&)> ornamentPage;
    // The "MIDI" page on the definition's MIDI settings (the MIDI layer's).
    std::function<InstrumentSheetPage(MIDIControllers&)> midiPage;
    // The alfabeto chart dialog on the tablature instrument; true when the
    // chart was changed.
    std::function<bool(QWidget*, CTabInstrument&)> editAlfabeto;
};
InstrumentSheetServices& InstalledInstrumentSheetServices();

// Runs the sheet modally on definition: 1 after OK (the pages' values are
// in definition), 0 after Cancel (definition as it was, but for the pages
// that write at once: none do).
int EditInstrumentSheet(QWidget* parent, CInstrumentDlg& definition);

// The "Tablature" page on a copy of instrument, modally; after OK the copy
// is taken back. Returns 1 when the tuning was changed through the tuning
// dialog, else 0 (also after Cancel).
int EditTabInstrumentProperties(QWidget* parent, CTabInstrument& instrument, int program);
// "Instrument tuning" on tuning; after OK the tablature lines and the
// course count are taken. 1 after OK.
int EditTuning(QWidget* parent, nTuning& tuning, int program);

// The "Name" page.
class CInstrumentName : public CPropPageBg {
public:
    explicit CInstrumentName(CInstrumentDlg& instrument);
    bool OnKillActive() override;
    QLineEdit* NameEdit() const { return m_name; }

protected:
    void OnInitDialog() override;

private:
    void TakeValues();
    void OnEditName();
    void OnSetAsDefault();
    void OnAddToSection();
    void OnViewDatabase();
    void OnAddToDatabase();
    void OnCustomizeOrnaments();

    CInstrumentDlg& m_instrument;
    QLineEdit* m_name = nullptr;
    QComboBox* m_family = nullptr;
    QCheckBox *m_close = nullptr, *m_shortSignatures = nullptr, *m_barLines = nullptr, *m_hideOrnaments = nullptr,
              *m_slanted = nullptr, *m_longStems = nullptr, *m_fingerings = nullptr;
};

// The "Staves" page: the staff fields of the definition's current staff,
// one tab a staff, and the staff presets.
class CStavesPage : public CPropPageBg {
public:
    explicit CStavesPage(CInstrumentDlg& instrument);
    bool OnKillActive() override;
    // Stores the shown staff and takes the other page fields back.
    void Store();
    QTabBar* StaffTabs() const { return m_tabs; }

protected:
    void OnInitDialog() override;

private:
    void FillTabs();
    void LoadFields();
    void StoreFields();
    void OnTabChanged(int index);
    void OnPreset(int index);

    CInstrumentDlg& m_instrument;
    QTabBar* m_tabs = nullptr;
    QComboBox* m_preset = nullptr;
    QComboBox* m_clef = nullptr;
    QComboBox* m_clefStyle = nullptr;
    QComboBox* m_notesStyle = nullptr;
    QComboBox* m_notation = nullptr;
    QComboBox* m_voices = nullptr;
    QSpinBox* m_spacing = nullptr;
    QSpinBox* m_raise = nullptr;
    QSpinBox* m_transpose = nullptr;
    QCheckBox* m_flagDirection = nullptr;
    QCheckBox* m_hideMeta = nullptr;
    bool m_loading = false;
};

// The "Tablature" page on a tablature instrument.
class TabInstrumentDlg : public CPropPageBg {
public:
    // program: the part's MIDI program as it is when the tuning is played.
    TabInstrumentDlg(CTabInstrument& instrument, std::function<int()> program);
    // The instrument's values into the controls.
    void LoadFromInstrument();
    // The controls into the instrument (the page's OK).
    void StoreToInstrument();
    bool OnKillActive() override;
    void ChangeTuning();
    bool TuningChanged() const { return m_tuningChanged; }

protected:
    void OnInitDialog() override;

private:
    CTabInstrument& m_instrument;
    std::function<int()> m_program;
    bool m_tuningChanged = false;
    bool m_loaded = false;
    QLineEdit* m_tuning = nullptr;
    QComboBox *m_style = nullptr, *m_flags = nullptr, *m_groups = nullptr, *m_frets = nullptr, *m_diapasons = nullptr;
    QCheckBox* m_flagSwitch = nullptr;
    QCheckBox *m_noGroupNumbers = nullptr, *m_printTuning = nullptr, *m_onLines = nullptr, *m_opaque = nullptr,
              *m_colouredOrnaments = nullptr, *m_firstFlags = nullptr, *m_allFlags = nullptr, *m_alfabeto = nullptr,
              *m_strumming = nullptr, *m_baroqueRests = nullptr;
    QSlider *m_lineSpacing = nullptr, *m_signatureSize = nullptr;
    QSpinBox* m_lineSpacingEdit = nullptr;
    QSpinBox *m_flagsDistance = nullptr, *m_diapasonsDistance = nullptr, *m_letters = nullptr, *m_numbers = nullptr;
};

// The "Pedals" page: ten pedals as tabs, the strings each retunes.
class CPedalControl : public CPropPageBg {
public:
    CPedalControl(CPedalArray& pedals, CTabInstrument& instrument);
    bool OnKillActive() override;
    void OnDestroy() override;
    QTreeWidget* Strings() const { return m_strings; }

protected:
    void OnInitDialog() override;

private:
    void LoadPedal();
    void StorePedal();
    void ShowColour();
    void OnColour();

    CPedalArray& m_pedals;
    CTabInstrument& m_instrument;
    int m_current = 0;
    QTabBar* m_tabs = nullptr;
    QTreeWidget* m_strings = nullptr;
    QCheckBox* m_persistent = nullptr;
    QSpinBox* m_halfSteps = nullptr;
    QLineEdit* m_caption = nullptr;
    QLabel* m_sample = nullptr;
};

// "String pitch": the pitch of one string as a note name ("E4b", "C5 ").
class CStringTuningDlg : public CDialogBg {
public:
    CStringTuningDlg(const CString& noteName, int string, QWidget* parent = nullptr);
    // After OK: the chosen name, empty after "Clear".
    CString NoteName() const { return m_noteName; }
    int MidiValue() const;
    static int MidiValueOf(const CString& noteName);

protected:
    bool OnOK() override;

private:
    void Recompute();
    void OnPlay();
    void OnClear();

    CString m_noteName;
    QComboBox* m_letter = nullptr;
    QSpinBox* m_octave = nullptr;
    QSpinBox* m_midi = nullptr;
    class QRadioButton *m_natural = nullptr, *m_sharp = nullptr, *m_flat = nullptr;
};
