#pragma once
// The instrument database dialog: its definitions in the instrument list
// (name, tuning, tab style, font, patch and flags); OK copies the
// chosen one into the instrument it was opened with. Definitions can be
// added (the instrument itself) and removed; changes are offered for saving
// when the dialog closes.
#include "document/settings/InstrumentTemplates.h"
#include "framework/ui/DialogBase.h"

#include <string>

class CInstrumentListCtrl;
class QPushButton;

class CInstrumentTemplatesDlg : public CDialogBg {
public:
    // instrument may be null (nothing to choose into or add); databasePath
    // is where changes are saved.
    CInstrumentTemplatesDlg(CInstrumentTemplates& database, std::string databasePath, CInstrumentDlg* instrument,
                            QWidget* parent = nullptr);

    // "Add to database": the instrument goes in at once and is selected.
    bool AddInstrument();
    bool RemoveSelected();
    // The database index of the chosen row, -1 without one.
    int Selected() const;
    bool Changed() const { return m_changed; }
    CInstrumentListCtrl* List() const { return m_list; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    void done(int result) override;

private:
    void Fill(int select);

    CInstrumentTemplates& m_database;
    std::string m_path;
    CInstrumentDlg* m_instrument;
    CInstrumentListCtrl* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    bool m_changed = false;
};
