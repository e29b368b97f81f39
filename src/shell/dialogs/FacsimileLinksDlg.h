#pragma once
// "Add digital facsimile": the facsimile links of a section or of the title
// page, each a picture file, another file or a web address, with a caption.
// The dialog edits a copy; OK hands back links and captions together, so
// that Cancel leaves both as they were.
#include "framework/ui/DialogBase.h"
#include "model/blocks/TrackText.h"

class QListWidget;
class QPushButton;

class CFacsimileLinksDlg : public CDialogBg {
public:
    static constexpr int kTemplateId = 724;

    explicit CFacsimileLinksDlg(const CFacsimileListDlg& list, QWidget* parent = nullptr);

    // The links and captions as OK left them.
    const CStringArray& Links() const { return m_links; }
    const CStringArray& Captions() const { return m_captions; }
    // Copies them into list; true when anything differs.
    bool ApplyTo(CFacsimileListDlg& list) const;

    QListWidget* List() const { return m_list; }
    void OnAddImage();
    void OnDeleteImage();
    void OnAddHttpLink();
    void OnEditCaption();
    void OnViewImage();
    void OnEditLink();

protected:
    bool OnOK() override;

private:
    void Append(const CString& link);

    CStringArray m_links;
    CStringArray m_captions;
    QListWidget* m_list = nullptr;
};

// Runs the dialog on list; true when OK changed it.
bool EditFacsimileLinks(CFacsimileListDlg& list, QWidget* parent);
// Asks for a web address and appends it to list with an empty caption;
// false when none was given.
bool AddUrlLink(CFacsimileListDlg& list, QWidget* parent);
