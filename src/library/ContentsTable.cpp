/*
 * Builds the XML contents table in memory and writes it to disk when complete, with the style
 * sheet that displays it placed in the same folder. A table starts with OpenTable, gains one
 * Document element per document through WriteDocumentEntryXml, and ends in Finish, which closes it
 * and writes both files. One document comes from the caller already open; for a group, the
 * documents are loaded one after another and an unreadable one still gets an entry. Exceptions
 * from any of these steps become false and an error text at the public functions.
 */
#include "library/ContentsTable.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Version.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "interchange/ownxml/OwnXmlDocument.h"
#include "library/CorvinDatabase.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace library {

namespace {

// The style sheet matches this name in its template, and its XPath expressions name the elements
// and attributes written below, so a change on one side needs the same change on the other.
constexpr const char* kTableRoot = "CorvinDatabase";

const char* const kStyleSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/CorvinDatabase">
    <html>
      <head><title><xsl:value-of select="@title"/></title></head>
      <body>
        <h1><xsl:value-of select="@title"/></h1>
        <xsl:for-each select="Document">
          <h2><xsl:value-of select="identification/document-title"/> (<xsl:value-of select="@name"/>)</h2>
          <xsl:if test="@pdf != ''"><p><a href="{@pdf}">PDF</a></p></xsl:if>
          <table border="1">
            <tr><th>Page</th><th>Section</th><th>Composer</th><th>Key</th></tr>
            <xsl:for-each select="Sections/Section">
              <tr>
                <td><xsl:value-of select="Page"/></td>
                <td><xsl:value-of select="movement-title"/></td>
                <td><xsl:value-of select="creator"/></td>
                <td><xsl:value-of select="key"/></td>
              </tr>
            </xsl:for-each>
          </table>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
)";

// Callers close the elements first, because the text is taken exactly as it stands in the writer.
void Commit(const std::string& path, const XMLWriter& w)
{
    const std::string& text = w.GetText();
    WriteFileAtomically(path, text.data(), text.size());
}

// The style sheet line must come before the root element, as XML requires of a processing
// instruction that belongs to the prolog. Attributes are added ahead of the OpenElement or
// WriteEmptyElement call they belong to, here and throughout the file.
void OpenTable(XMLWriter& w, const std::string& title)
{
    w.OpenInMemory();
    w.WriteRaw(std::string("<?xml-stylesheet type=\"text/xsl\" href=\"") + kStyleSheetName + "\"?>\n");
    w.AddAttribute(u"version", u"1.0");
    w.AddAttribute(u"title", CString::FromUtf8(title));
    w.OpenElement(CString(kTableRoot));
}

// Ends the table, writes it whole and puts the style sheet beside it.
bool Finish(XMLWriter& w, const std::string& xmlPath, std::string* error)
{
    // The table is written before the style sheet, so a false result from WriteStyleSheet can come
    // with the new table already on disk. Both share a folder because the table refers to the
    // style sheet by bare file name.
    w.CloseAllElements();
    Commit(xmlPath, w);
    return WriteStyleSheet(fs::path(xmlPath).parent_path().string(), error);
}

// The document is not const because a pager takes it by plain reference. Without a pager, the
// pages are those already stored in the document.
std::vector<int> Pages(CPellarkDoc& doc, const ContentsOptions& options)
{
    return options.pager ? options.pager(doc) : StoredSectionPages(doc);
}

} // namespace

// Gives one value per section however long the page list is: surplus page starts are ignored and
// sections without one keep -1. Three sections with page starts 0 and 4 give 0, 4, -1.
std::vector<int> StoredSectionPages(const CPellarkDoc& doc)
{
    std::vector<int> first(static_cast<size_t>(doc.m_sections.GetSize()), -1);
    for (int i = 0; i < doc.m_pageStarts.GetSize() && i < static_cast<int>(first.size()); ++i)
        first[static_cast<size_t>(i)] = static_cast<int>(doc.m_pageStarts.GetAt(i));
    return first;
}

// pageOfSection runs parallel to the document's sections. The folder is stored through
// MakeRoamingPath, so a document under root gets a subdirectory that does not depend on where root
// lies on this machine.
void WriteDocumentEntryXml(XMLWriter& w, const CPellarkDoc& doc, int index, const std::string& path,
                           const std::string& root, const std::vector<int>& pageOfSection, int detailLevel)
{
    const fs::path p(path);
    const std::string stored = MakeRoamingPath(p.parent_path().string(), root);
    w.AddIntAttribute(u"index", index);
    w.AddAttribute(u"name", CString::FromUtf8(p.filename().string()));
    w.AddAttribute(u"subdirectory", CString::FromUtf8(stored));
    // A document that carries no version is listed with the version of the running program.
    w.AddAttribute(u"version", doc.m_version.IsEmpty() ? CString(kProgramVersion) : doc.m_version);
    w.AddIntAttribute(u"sections", doc.m_sections.GetSize());
    // Without a PDF the attribute is left out, and the style sheet's test on it then shows no
    // link.
    if (!doc.m_settings.m_pdfFile.IsEmpty()) w.AddAttribute(u"pdf", doc.m_settings.m_pdfFile);
    w.OpenElement(u"Document");
    std::vector<CString> titles;
    for (int i = 0; i < doc.m_sections.GetSize(); ++i) titles.push_back(doc.m_sections.GetSectionLabel(i));
    doc.m_settings.WriteXmlDocumentInfo(w, titles);
    doc.m_settings.WriteXmlSettings(w);
    ExportSectionXml(w, doc.m_sections, pageOfSection, detailLevel);
    w.CloseElement();
}

// The document's own folder serves as root, so the subdirectory normally comes out as the bare
// roaming token.
bool WriteDocumentContents(const std::string& xmlPath, CPellarkDoc& doc, const std::string& documentPath,
                           const std::string& pdfPath, const ContentsOptions& options, std::string* error)
{
    try {
        XMLWriter w;
        w.m_singleDocument = options.singleDocument ? 1 : 0;
        OpenTable(w, doc.m_settings.m_title.ToUtf8());
        const CString pdfBefore = doc.m_settings.m_pdfFile;
        // An empty pdfPath keeps the PDF name the document already has. WriteDocumentEntryXml
        // reads the name from the settings, so it has to be there before the call.
        if (!pdfPath.empty()) doc.m_settings.m_pdfFile = CString::FromUtf8(pdfPath);
        WriteDocumentEntryXml(w, doc, 1, documentPath, fs::path(documentPath).parent_path().string(),
                              Pages(doc, options), options.detailLevel);
        doc.m_settings.m_pdfFile = pdfBefore;
        return Finish(w, xmlPath, error);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

// An unreadable document does not make the result false; the caller learns of it from skipped. Of
// three documents with the second unreadable, the table lists 1, 2 and 3, and skipped is 1.
bool WriteGroupContents(const std::string& xmlPath, const DocumentGroup& group, const std::string& root,
                        const ContentsOptions& options, std::string* error, int* skipped)
{
    if (skipped) *skipped = 0;
    try {
        XMLWriter w;
        OpenTable(w, group.title);
        int index = 0;
        for (const DocumentEntry& d : group.documents) {
            // Counted before loading, so index remains the position in the group even after a
            // document that fails.
            ++index;
            const std::string path = ResolveRoamingPath(d.path, root);
            // A fresh document for each pass keeps one entry's contents out of the next and
            // releases each document before another is opened.
            CPellarkDoc doc;
            std::string why;
            if (!LoadDocumentQuietly(path, doc, &why)) {
                if (skipped) ++*skipped;
                w.AddIntAttribute(u"index", index);
                w.AddAttribute(u"name", CString::FromUtf8(fs::path(path).filename().string()));
                w.AddAttribute(u"unreadable", CString::FromUtf8(why));
                w.WriteEmptyElement(u"Document");
                continue;
            }
            WriteDocumentEntryXml(w, doc, index, path, root, Pages(doc, options), options.detailLevel);
        }
        return Finish(w, xmlPath, error);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

bool WriteStyleSheet(const std::string& folder, std::string* error)
{
    try {
        // The parent path of a bare file name is empty, which here stands for the current
        // directory.
        const std::string path = (fs::path(folder.empty() ? "." : folder) / kStyleSheetName).string();
        WriteFileAtomically(path, kStyleSheet, std::char_traits<char>::length(kStyleSheet));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

} // namespace library
