#pragma once
// The instrument database dialog: its definitions by name; OK copies the
// chosen one into the instrument it was opened with. Definitions can be
// added (the instrument itself) and removed; changes are offered for saving
// when the dialog closes.
#include "document/settings/InstrumentTemplates.h"
#include "framework/ui/DialogBase.h"

#include <string>

class QListWidget;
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
    int Selected() const;
    bool Changed() const { return m_changed; }
    QListWidget* List() const { return m_list; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    void done(int result) override;

private:
    void Fill(int select);

    CInstrumentTemplates& m_database;
    std::string m_path;
    CInstrumentDlg* m_instrument;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    bool m_changed = false;
};
