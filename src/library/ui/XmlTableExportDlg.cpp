/*
 * Three dialogs gather a target path, a detail level and a pager and hand them to the library's
 * export functions. XMLTableExport carries the shared form and the OnOK() sequence: check the
 * target, call the virtual Export(), record m_written and show the error on failure.
 * XMLWEB_ExportDlg reuses both and replaces Export() to build a web package. XMLTableGroup stands
 * apart and loads the chosen group into the database before writing its contents. The pager, and
 * the web dialog's PDF renderer, must be set before OK to take effect.
 */
#include "library/ui/XmlTableExportDlg.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Prompt.h"
#include "framework/ui/UiPrompts.h"
#include "library/CorvinDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Adds a labelled path field with its Browse button and returns the field; what browsing does is
// up to the caller's function, which is given the field to fill. The accessible names come from
// the label: "Table file:" gives "Table file" and "Browse for table file".
QLineEdit* PathRow(QWidget* owner, QFormLayout* form, const QString& label, const QString& value,
                   std::function<void(QLineEdit*)> browse)
{
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(value, owner);
    QString name = label;
    // In a Qt label an & marks the shortcut key, so it is not part of the name to be read out.
    name.remove('&');
    if (name.endsWith(':')) name.chop(1);
    edit->setAccessibleName(name);
    auto* button = new QPushButton("Browse...", owner);
    button->setAccessibleName("Browse for " + name.toLower());
    row->addWidget(edit);
    row->addWidget(button);
    form->addRow(label, row);
    QObject::connect(button, &QPushButton::clicked, owner, [edit, browse] { browse(edit); });
    return edit;
}

QSpinBox* DetailBox(QWidget* owner, QFormLayout* form)
{
    auto* detail = new QSpinBox(owner);
    // This range also bounds SetPresets(): QSpinBox clamps what it is given, so 5 becomes 3 and 0
    // becomes 1.
    detail->setRange(1, 3);
    detail->setValue(3);
    form->addRow("Detail level:", detail);
    return detail;
}

} // namespace

XMLTableExport::XMLTableExport(CPellarkDoc& doc, const QString& documentPath, const QString& folder,
                               const QString& pdfPath, QWidget* parent)
    : XMLTableExport(doc, documentPath, folder, pdfPath, "XML Table Export", "Table file:", parent)
{
}

XMLTableExport::XMLTableExport(CPellarkDoc& doc, const QString& documentPath, const QString& folder,
                               const QString& pdfPath, const QString& title, const QString& targetLabel,
                               QWidget* parent)
    : CDialogBg(0, parent, kBitmapPattern, RGB(240, 240, 240)), m_doc(doc), m_documentPath(documentPath),
      m_folder(folder)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const QString stem = QFileInfo(documentPath).completeBaseName();
    // The window title picks the mode: exactly this text makes the target a folder, so it must
    // match what XMLWEB_ExportDlg passes. For Song.plk the suggestion is the folder Song-web or
    // the file Song.xml.
    const bool folderTarget = title == "XML WEB Export";
    const QString target = QDir(folder).filePath(folderTarget ? stem + "-web" : stem + ".xml");
    m_target = PathRow(this, form, targetLabel, target, [this, folderTarget](QLineEdit* edit) {
        const QString chosen =
            folderTarget ? UiPrompts().FolderName(this, "Choose the web folder", edit->text())
                         : UiPrompts().SaveFileName(this, "Create an XML file", edit->text(), "XML files (*.xml)");
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    m_pdf = PathRow(this, form, "PDF rendition:", pdfPath, [this](QLineEdit* edit) {
        const QString chosen = UiPrompts().OpenFileName(this, "PDF rendition", m_folder, "PDF files (*.pdf)");
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    m_detail = DetailBox(this, form);
    m_single = new QCheckBox("Single document", this);
    m_single->setChecked(true);
    form->addRow(m_single);
    layout->addLayout(form);
    AddOkCancel(layout);
    resize(520, 200);
}

void XMLTableExport::SetPresets(int detailLevel, int singleDocument)
{
    m_detail->setValue(detailLevel);
    m_single->setChecked(singleDocument != 0);
}

QString XMLTableExport::Target() const
{
    return m_target->text().trimmed();
}

library::ContentsOptions XMLTableExport::Options() const
{
    library::ContentsOptions o;
    o.detailLevel = m_detail->value();
    o.singleDocument = m_single->isChecked();
    o.pager = m_pager;
    return o;
}

bool XMLTableExport::Export(std::string* error)
{
    return library::WriteDocumentContents(Target().toStdString(), m_doc, m_documentPath.toStdString(),
                                          m_pdf->text().trimmed().toStdString(), Options(), error);
}

bool XMLTableExport::OnOK()
{
    if (Target().isEmpty()) {
        ShowMessage(CString("Please choose where to write the export"));
        return false;
    }
    std::string error;
    m_written = Export(&error);
    if (!m_written) {
        ShowMessage(CString::FromUtf8(error), CString("The export was not written"));
        return false;
    }
    return true;
}

XMLWEB_ExportDlg::XMLWEB_ExportDlg(CPellarkDoc& doc, const QString& documentPath, const QString& folder,
                                   QWidget* parent)
    : XMLTableExport(doc, documentPath, folder, QString(), "XML WEB Export", "Web folder:", parent)
{
    // The base constructor made the form but keeps no member for it. It is the dialog's only
    // QFormLayout, so a search by type finds it.
    auto* form = findChild<QFormLayout*>();
    m_withPdf = new QCheckBox("Include the PDF rendition", this);
    m_withPdf->setChecked(true);
    m_zip = new QCheckBox("Pack as a zip file", this);
    form->addRow(m_withPdf);
    form->addRow(m_zip);
    // The web package makes its own PDF rendition.
    m_pdf->parentWidget()->setVisible(false);
    m_pdf->setVisible(false);
    if (auto* label = form->labelForField(m_pdf->parentWidget())) label->setVisible(false);
}

bool XMLWEB_ExportDlg::Export(std::string* error)
{
    library::WebOptions options;
    // The package title comes from the open document, but the pages are built from the file at
    // m_documentPath, so changes not yet saved there do not reach them.
    options.title = m_doc.m_settings.m_title.ToUtf8();
    options.contents = Options();
    options.zip = m_zip->isChecked();
    // Left unset, the package has no PDFs; the same happens when the box is checked but no
    // renderer was given.
    if (m_withPdf->isChecked()) options.pdf = m_renderer;
    // A document that cannot be read is no failure here: the call can still return true, and
    // Result() lists it as skipped.
    return library::ExportWebPackage(Target().toStdString(), {m_documentPath.toStdString()}, options, &m_result, error);
}

XMLTableGroup::XMLTableGroup(library::CCorvinDatabase& database, const QStringList& groups, int selected,
                             QWidget* parent)
    : CDialogBg(0, parent, kBitmapPattern, RGB(240, 240, 240)), m_database(database)
{
    setWindowTitle("XML Table Export");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_group = new QComboBox(this);
    m_group->addItems(groups);
    // An index out of range is ignored, and the combo box keeps its own current entry.
    if (selected >= 0 && selected < groups.size()) m_group->setCurrentIndex(selected);
    form->addRow("Document group:", m_group);
    const QString folder = QString::fromStdString(database.GroupsFolder());
    // With no groups the suggested file is contents.xml; otherwise it takes the name of the group
    // selected at opening.
    const QString first = groups.isEmpty() ? QString("contents") : QFileInfo(m_group->currentText()).completeBaseName();
    m_target = PathRow(this, form, "Table file:", QDir(folder).filePath(first + ".xml"), [this](QLineEdit* edit) {
        const QString chosen = UiPrompts().SaveFileName(this, "Create an XML file", edit->text(), "XML files (*.xml)");
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    m_detail = DetailBox(this, form);
    layout->addLayout(form);
    AddOkCancel(layout);
}

QString XMLTableGroup::Target() const
{
    return m_target->text().trimmed();
}

bool XMLTableGroup::OnOK()
{
    // currentIndex() is -1 when there are no groups, so OK is refused before anything is loaded.
    if (m_group->currentIndex() < 0 || Target().isEmpty()) {
        ShowMessage(CString("Please select a document group first"));
        return false;
    }
    // Must come before the export, because Group() below hands over the group loaded here.
    if (!m_database.LoadGroup(m_group->currentText().toStdString())) return false;
    library::ContentsOptions options;
    options.detailLevel = m_detail->value();
    options.pager = m_pager;
    std::string error;
    m_written = library::WriteGroupContents(Target().toStdString(), m_database.Group(), m_database.DocumentsRoot(),
                                            options, &error, &m_skipped);
    if (!m_written) {
        ShowMessage(CString::FromUtf8(error), CString("The export was not written"));
        return false;
    }
    return true;
}
