/*
 * Renders one document through the print loop and hands the results to the two export dialogs.
 * Both dialogs take PrintedSectionPages as their pager, and the web dialog takes WriteDocumentPdf
 * as its renderer too, so page numbers and PDFs come from the same printing code. Each print turns
 * on the document's all-sections setting for its own duration.
 */
#include "shell/LibraryExports.h"

#include "document/doc/PellarkDoc.h"
#include "framework/ui/QtStrings.h"
#include "library/ui/XmlTableExportDlg.h"
#include "view/pages/qt/QtPageServices.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace libraryexports {

namespace {

QString FolderOf(const CPellarkDoc& doc)
{
    const QString path = QString::fromStdString(doc.GetPathName());
    return path.isEmpty() ? QDir::homePath() : QFileInfo(path).absolutePath();
}

// A rendition of the document is of all its sections, whatever its printing
// is set to; the setting is put back after.
class AllSectionsScope {
public:
    // m_flag refers into the document's settings, so doc must outlive the scope. It is declared
    // before m_before, which copies the old value through it before the body writes 1.
    explicit AllSectionsScope(CPellarkDoc& doc)
        : m_flag(doc.m_settings.m_pageSettings.m_printAllSections), m_before(m_flag)
    {
        m_flag = 1;
    }
    ~AllSectionsScope() { m_flag = m_before; }
    AllSectionsScope(const AllSectionsScope&) = delete;
    AllSectionsScope& operator=(const AllSectionsScope&) = delete;

private:
    int& m_flag;
    int m_before;
};

} // namespace

bool WriteDocumentPdf(CPellarkDoc& doc, const std::string& path, std::string* error)
{
    AllSectionsScope all(doc);
    std::string why;
    // No pages counts as a failure too, and gets a message of its own when why is empty.
    if (PrintDocumentToPdf(doc, path, why) > 0) return true;
    if (error) *error = path + ": " + (why.empty() ? std::string("the document prints no page") : why);
    return false;
}

std::vector<int> PrintedSectionPages(CPellarkDoc& doc)
{
    std::vector<int> first(static_cast<size_t>(doc.m_sections.GetSize()), -1);
    AllSectionsScope all(doc);
    QTemporaryDir scratch;
    std::string error;
    // The PDF is thrown away with scratch; what is wanted is the pagination the print leaves in
    // doc. On failure the sections keep their -1.
    if (!scratch.isValid() || PrintDocumentToPdf(doc, scratch.filePath("pages.pdf").toStdString(), error, 72) < 0)
        return first;
    // Pagination of every section leaves each one's first page, counted
    // after the front matter, as the contents list numbers them.
    for (int i = 0; i < doc.m_sections.GetSize(); ++i)
        if (doc.m_sections.GetAt(i)) first[static_cast<size_t>(i)] = doc.m_pagination.StartOf(i).page;
    return first;
}

bool RunContentsExport(CPellarkDoc& doc, QWidget* parent)
{
    XMLTableExport dialog(doc, QString::fromStdString(doc.GetPathName()), FolderOf(doc),
                          ToQString(doc.m_settings.m_pdfFile), parent);
    dialog.SetPager(PrintedSectionPages);
    return dialog.exec() == QDialog::Accepted && dialog.Written();
}

bool RunWebExport(CPellarkDoc& doc, QWidget* parent)
{
    XMLWEB_ExportDlg dialog(doc, QString::fromStdString(doc.GetPathName()), FolderOf(doc), parent);
    dialog.SetPresets(3, 1);
    dialog.SetPager(PrintedSectionPages);
    dialog.SetPdfRenderer(WriteDocumentPdf);
    return dialog.exec() == QDialog::Accepted && dialog.Written();
}

} // namespace libraryexports
