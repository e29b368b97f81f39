/*
 * Edits a private copy of the links and captions of a facsimile list. The constructor fills two
 * parallel arrays and a list widget whose rows carry the same indexes, and the button handlers
 * change those copies. OnOK takes the row texts back into the links, and ApplyTo then writes both
 * arrays to the caller's list if they differ. EditFacsimileLinks runs that whole sequence, while
 * AddUrlLink appends one address without opening the dialog.
 */
#include "shell/dialogs/FacsimileLinksDlg.h"

#include "document/ui/RichTextDlg.h"
#include "framework/core/Prompt.h"
#include "framework/core/Shell.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "view/draw/GraphicUtil.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CFacsimileLinksDlg::CFacsimileLinksDlg(const CFacsimileListDlg& list, QWidget* parent)
    : CDialogBg(kTemplateId, parent, kBitmapSmallPattern, RGB(240, 240, 240))
{
    setWindowTitle("Add digital facsimile");
    for (int i = 0; i < list.GetCount(); ++i) {
        m_links.Add(list.GetImagePath(i));
        // The source may hold fewer captions than links, so the gap is filled with empty ones.
        // Three links with one caption give three captions here, which lets later code use one row
        // index for both arrays.
        m_captions.Add(i < list.m_captions.GetSize() ? list.m_captions.GetAt(i) : CString());
    }
    auto* layout = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setAccessibleName("Facsimile links");
    for (int i = 0; i < m_links.GetSize(); ++i) m_list->addItem(ToQString(m_links.GetAt(i)));
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnEditLink(); });
    layout->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char* text, void (CFacsimileLinksDlg::*handler)()) {
        auto* b = new QPushButton(text, this);
        // Buttons in a QDialog are auto-default unless told otherwise, so Enter could set off one
        // of these commands instead of OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(b);
    };
    button("Add", &CFacsimileLinksDlg::OnAddImage);
    button("Delete", &CFacsimileLinksDlg::OnDeleteImage);
    button("Add HTTP Link", &CFacsimileLinksDlg::OnAddHttpLink);
    button("Edit caption", &CFacsimileLinksDlg::OnEditCaption);
    button("View image", &CFacsimileLinksDlg::OnViewImage);
    buttons->addStretch();
    AddOkCancel(buttons);
    layout->addLayout(buttons);
}

// Adds to both arrays and the widget in one go to keep their indexes in step. The new row becomes
// current, so "Edit caption" or "View image" applies to it straight away.
void CFacsimileLinksDlg::Append(const CString& link)
{
    m_links.Add(link);
    m_captions.Add(CString());
    m_list->addItem(ToQString(link));
    m_list->setCurrentRow(m_list->count() - 1);
}

void CFacsimileLinksDlg::OnAddImage()
{
    const CString path = GraphicUtil::BrowseImageFile();
    if (!path.IsEmpty()) Append(path);
}

void CFacsimileLinksDlg::OnDeleteImage()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_links.GetSize()) return;
    m_links.RemoveAt(row);
    m_captions.RemoveAt(row);
    // takeItem only detaches the item and passes its ownership to the caller, so it has to be
    // deleted here.
    delete m_list->takeItem(row);
}

namespace {

// Returns a null string on Cancel. Callers test isEmpty, so confirming a blank field counts as
// giving no link too.
QString AskUrl(QWidget* parent)
{
    QString url;
    if (!UiPrompts().GetText(parent, "Enter the full URL, including the http prefix:", url)) return QString();
    return url;
}

} // namespace

void CFacsimileLinksDlg::OnAddHttpLink()
{
    const QString url = AskUrl(this);
    if (!url.isEmpty()) Append(ToCString(url));
}

bool AddUrlLink(CFacsimileListDlg& list, QWidget* parent)
{
    const QString url = AskUrl(parent);
    if (url.isEmpty()) return false;
    list.AddLink(ToCString(url));
    return true;
}

void CFacsimileLinksDlg::OnEditCaption()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_captions.GetSize()) {
        ShowMessage(CString("No image selected"));
        return;
    }
    CRichTextDlg editor(this);
    editor.m_rtf = m_captions.GetAt(row);
    // The editor works on its own copy of the rich text, which goes back only on OK.
    if (editor.exec() == QDialog::Accepted) m_captions.SetAt(row, editor.m_rtf);
}

void CFacsimileLinksDlg::OnViewImage()
{
    const int row = m_list->currentRow();
    if (row >= 0 && row < m_links.GetSize()) Shell().Open(m_links.GetAt(row));
}

void CFacsimileLinksDlg::OnEditLink()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_links.GetSize()) return;
    QString link = ToQString(m_links.GetAt(row));
    // An emptied field leaves the link as it was; removing a link is left to OnDeleteImage.
    if (!UiPrompts().GetText(this, "Edit image link:", link) || link.isEmpty()) return;
    m_links.SetAt(row, ToCString(link));
    // The row text must follow the array, because OnOK copies the row texts over the links.
    m_list->item(row)->setText(link);
}

bool CFacsimileLinksDlg::OnOK()
{
    // The list's order is the links' order.
    for (int i = 0; i < m_list->count() && i < m_links.GetSize(); ++i)
        m_links.SetAt(i, ToCString(m_list->item(i)->text()));
    return true;
}

bool CFacsimileLinksDlg::ApplyTo(CFacsimileListDlg& list) const
{
    // Sizes are compared first, so the loop below never indexes past either array. A list that
    // came with fewer captions than links already counts as changed, since the constructor padded
    // the copy.
    bool changed = list.m_links.GetSize() != m_links.GetSize() || list.m_captions.GetSize() != m_captions.GetSize();
    for (int i = 0; !changed && i < m_links.GetSize(); ++i)
        changed = list.m_links.GetAt(i) != m_links.GetAt(i) || list.m_captions.GetAt(i) != m_captions.GetAt(i);
    if (!changed) return false;
    list.m_links.RemoveAll();
    list.m_captions.RemoveAll();
    for (int i = 0; i < m_links.GetSize(); ++i) {
        list.m_links.Add(m_links.GetAt(i));
        list.m_captions.Add(m_captions.GetAt(i));
    }
    return true;
}

bool EditFacsimileLinks(CFacsimileListDlg& list, QWidget* parent)
{
    CFacsimileLinksDlg dialog(list, parent);
    // After Cancel the && stops before ApplyTo, so the caller's list is not touched.
    return dialog.exec() == QDialog::Accepted && dialog.ApplyTo(list);
}
