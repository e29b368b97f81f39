#pragma once
// The exports of the document library: the XML list of contents of one
// document ("XML Table Export"), its web package ("XML WEB Export") and the
// list of contents of a document group.
#include "framework/ui/DialogBase.h"
#include "library/WebExport.h"

#include <QStringList>

namespace library {
class CCorvinDatabase;
}
class CPellarkDoc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class XMLTableExport : public CDialogBg {
public:
    XMLTableExport(CPellarkDoc& doc, const QString& documentPath, const QString& folder, const QString& pdfPath,
                   QWidget* parent = nullptr);

    // The detail level (1 to 3) and whether the table is of a single document.
    void SetPresets(int detailLevel, int singleDocument);
    void SetPager(library::SectionPager pager) { m_pager = std::move(pager); }
    QString Target() const;
    // Written when OK was pressed and the export succeeded.
    bool Written() const { return m_written; }

protected:
    XMLTableExport(CPellarkDoc& doc, const QString& documentPath, const QString& folder, const QString& pdfPath,
                   const QString& title, const QString& targetLabel, QWidget* parent);
    bool OnOK() override;
    virtual bool Export(std::string* error);
    library::ContentsOptions Options() const;

    CPellarkDoc& m_doc;
    QString m_documentPath;
    QString m_folder;
    QLineEdit* m_target = nullptr;
    QLineEdit* m_pdf = nullptr;
    QSpinBox* m_detail = nullptr;
    QCheckBox* m_single = nullptr;
    library::SectionPager m_pager;
    bool m_written = false;
};

class XMLWEB_ExportDlg : public XMLTableExport {
public:
    XMLWEB_ExportDlg(CPellarkDoc& doc, const QString& documentPath, const QString& folder, QWidget* parent = nullptr);
    void SetPdfRenderer(library::PdfRenderer pdf) { m_renderer = std::move(pdf); }
    const library::WebResult& Result() const { return m_result; }

protected:
    bool Export(std::string* error) override;

private:
    QCheckBox* m_zip = nullptr;
    QCheckBox* m_withPdf = nullptr;
    library::PdfRenderer m_renderer;
    library::WebResult m_result;
};

// The list of contents of one group of the database.
class XMLTableGroup : public CDialogBg {
public:
    XMLTableGroup(library::CCorvinDatabase& database, const QStringList& groups, int selected,
                  QWidget* parent = nullptr);
    void SetPager(library::SectionPager pager) { m_pager = std::move(pager); }
    QString Target() const;
    bool Written() const { return m_written; }
    int Skipped() const { return m_skipped; }

protected:
    bool OnOK() override;

private:
    library::CCorvinDatabase& m_database;
    QComboBox* m_group = nullptr;
    QLineEdit* m_target = nullptr;
    QSpinBox* m_detail = nullptr;
    library::SectionPager m_pager;
    bool m_written = false;
    int m_skipped = 0;
};
