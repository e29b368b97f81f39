#pragma once
// "Section wizard": the page of the new-document wizard that prepares a new
// section (title, author, key, metre, tempo, left offset, systems per page
// and up to eight instruments from the instrument database). The section is
// built when the page's window goes; the wizard then takes it.
#include "document/settings/InstrumentTemplates.h"
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

#include <array>
#include <memory>

class CPellarkDoc;
class CSystemArray;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CWizardSection : public CPropPageBg {
public:
    static constexpr int kRows = 8;

    CWizardSection();
    ~CWizardSection() override;

    // Keeps the document and makes the new section: modelled on the
    // document's current section when it has one.
    void Attach(CPellarkDoc* doc);
    // The slots take copies of the new section's instruments.
    void LoadInstruments();
    // fromSection true: the section's values into the fields; false: the
    // fields into the section.
    void SyncSection(bool fromSection);
    void FillInstrumentLists();
    // The section made from the slots, with empty systems.
    void BuildSection();
    CSystemArray* NewSection() const { return m_newSection.get(); }
    // A section read from a template takes the place of the new one.
    void ReplaceSection(std::unique_ptr<CSystemArray> section);
    // The wizard takes the section after OK.
    std::unique_ptr<CSystemArray> TakeSection() { return std::move(m_newSection); }
    // The instrument in row (0-based), null for an empty row.
    const CInstrumentDlg* SlotInstrument(int row) const;
    const CInstrumentTemplates& Database() const { return *m_database; }

    // The buttons and lists of the page.
    void OnInstrumentChanged(int row);
    void EditInstrument(int row);
    void ClearInstrument(int row);
    void OnEditName();
    void OnEditAuthor();
    void OnPageSettings();
    void OnInstrumentDatabase();
    void OnMoreOptions();

    void OnSetActive() override;
    bool OnKillActive() override;
    // The controls' values into the fields, when the page has been shown.
    void TakeControls();
    void OnDestroy() override;

    // Fields, as the page's controls show them.
    CString m_name, m_author;
    int m_clefAlterations = 0;
    int m_alterationSign = 0; // 0 flats ("Bemol"), 1 sharps
    int m_metreDenominator = 4;
    int m_metreNumerator = 4;
    int m_tempo = 100;
    int m_leftOffset = 0;
    std::array<int, kRows> m_choices{0, -1, -1, -1, -1, -1, -1, -1};
    int m_systemsPerPage = 8;

protected:
    void OnInitDialog() override;

private:
    // A row's instrument: a preset of the database or an edited copy of its own.
    struct Slot {
        const CInstrumentDlg* preset = nullptr;
        std::unique_ptr<CInstrumentDlg> own;
        const CInstrumentDlg* Get() const { return own ? own.get() : preset; }
        void Clear()
        {
            preset = nullptr;
            own.reset();
        }
    };
    // Fields into the controls (save false) or the controls into the fields.
    void UpdateData(bool save);
    void EditBlock(CString& field, bool title);

    CPellarkDoc* m_doc = nullptr;
    std::array<Slot, kRows> m_slots;
    std::unique_ptr<CSystemArray> m_newSection;
    std::unique_ptr<CInstrumentTemplates> m_database;

    QLineEdit *m_nameEdit, *m_authorEdit;
    QSpinBox *m_alterationsSpin, *m_numeratorSpin, *m_denominatorSpin, *m_tempoSpin, *m_offsetSpin, *m_perPageSpin;
    QRadioButton *m_flat, *m_sharp;
    std::array<QComboBox*, kRows> m_lists{};
    QPushButton *m_pageSettings, *m_more;
};
