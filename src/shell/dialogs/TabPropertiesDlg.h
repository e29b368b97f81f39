#pragma once
// "Tab formatting options": the typesetter's flags for a plain-text
// tablature export, with the piece's name and whether every section is
// written. Every choice starts unset each time the dialog is made.
#include "framework/ui/DialogBase.h"
#include "interchange/tabtext/TabText.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CTabPropertiesDlg : public CDialogBg {
public:
    static constexpr int kTemplateId = 353;

    explicit CTabPropertiesDlg(const QString& pieceName, QWidget* parent = nullptr);

    // The choices as OK left them.
    const CTabProperties& Properties() const { return m_properties; }
    QString PieceName() const;

protected:
    bool OnOK() override;

private:
    CTabProperties m_properties;
    QLineEdit* m_piece = nullptr;
    QCheckBox *m_baroque = nullptr, *m_landscape = nullptr, *m_pageBreaks = nullptr, *m_barNumbers = nullptr,
              *m_onLines = nullptr, *m_italian = nullptr, *m_allSections = nullptr;
    QComboBox *m_flags = nullptr, *m_staveLines = nullptr, *m_styles = nullptr, *m_fontSize = nullptr;
};
