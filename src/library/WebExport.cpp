/*
 * Builds the web package in one pass over the documents: each readable one is copied into the
 * folder, rendered to PDF if asked, and given its own XHTML page, while its entry is gathered in a
 * group. The index page, the list of contents and the zip are then made from what that pass
 * collected. The zip takes its files from WebResult::written, so a file must be recorded there
 * before the packing step. Whatever throws ends the export in one catch, which still hands out the
 * partial result.
 */
#include "library/WebExport.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Files.h"
#include "framework/core/ZipWriter.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "library/CorvinDatabase.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace library {

namespace {

// What the index still needs of a document once its own page is saved. file, plk and pdf are names
// relative to the package folder, so links made from them hold when the folder is moved.
struct Page {
    std::string file; // the document's page
    std::string plk;  // its copy in the package
    std::string pdf;  // empty when none was made
    std::string title, author;
    std::vector<SectionEntry> sections;
};

CString U(const std::string& s)
{
    return CString::FromUtf8(s);
}

// Leaves html and body open for the caller to fill and close. Attributes are added before the
// element they belong to, so xmlns lands on html.
void OpenPage(XMLWriter& w, const std::string& title)
{
    w.OpenInMemory();
    w.AddAttribute(u"xmlns", u"http://www.w3.org/1999/xhtml");
    w.OpenElement(u"html");
    w.OpenElement(u"head");
    w.WriteElement(u"title", U(title));
    w.CloseElement();
    w.OpenElement(u"body");
    w.WriteElement(u"h1", U(title));
}

void Link(XMLWriter& w, const std::string& href, const std::string& text)
{
    w.AddAttribute(u"href", U(href));
    w.WriteElement(u"a", U(text));
}

// A file name of the package: the source's own name, numbered when another
// document of the package already took it.
std::string UniqueName(const std::string& stem, const std::string& extension, std::set<std::string>& taken)
{
    std::string name = stem + extension;
    // Numbers start at 2 and are counted per extension: with Song.plk taken, a second Song gives
    // Song-2.plk. A document called index keeps index.plk, but its page becomes index-2.html,
    // because index.html is reserved from the start.
    for (int n = 2; taken.count(name); ++n) name = stem + "-" + std::to_string(n) + extension;
    taken.insert(name);
    return name;
}

void Save(const fs::path& folder, const std::string& name, const XMLWriter& w, WebResult& result)
{
    const std::string& text = w.GetText();
    WriteFileAtomically((folder / name).string(), text.data(), text.size());
    result.written.push_back(name);
}

} // namespace

bool ExportWebPackage(const std::string& folderPath, const std::vector<std::string>& documents,
                      const WebOptions& options, WebResult* resultOut, std::string* error)
{
    WebResult result;
    const fs::path folder(folderPath);
    try {
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Asks the folder itself rather than ec, so one that was there before passes too.
        if (!fs::is_directory(folder)) throw std::runtime_error(folderPath + ": the folder cannot be made");

        std::set<std::string> taken = {"index.html", "contents.xml", kStyleSheetName};
        std::vector<Page> pages;
        DocumentGroup group;
        group.title = options.title;
        for (const std::string& path : documents) {
            CPellarkDoc doc;
            std::string why;
            // An unreadable document is dropped before it takes a name or leaves a file; only the
            // reason is kept.
            if (!LoadDocumentQuietly(path, doc, &why)) {
                result.skipped.push_back(why);
                continue;
            }
            const std::string stem = fs::path(path).stem().string();
            Page page;
            page.plk = UniqueName(stem, ".plk", taken);
            page.file = UniqueName(stem, ".html", taken);
            // This overload throws when the copy fails, which ends the whole export. A copy left
            // by an earlier export is replaced.
            fs::copy_file(path, folder / page.plk, fs::copy_options::overwrite_existing);
            result.written.push_back(page.plk);
            if (options.pdf) {
                const std::string pdf = UniqueName(stem, ".pdf", taken);
                std::string pdfError;
                // A failed rendition does not stop the package: page.pdf stays empty, and both the
                // document's page and the index leave out the link.
                if (options.pdf(doc, (folder / pdf).string(), &pdfError)) {
                    page.pdf = pdf;
                    result.written.push_back(pdf);
                    // Set on the loaded document only, after its file was copied, so the copy in
                    // the package stays as it was.
                    doc.m_settings.m_pdfFile = U(pdf);
                }
            }
            DocumentEntry entry = EntryFromDocument(doc, (folder / page.plk).string());
            const std::vector<int> firstPages =
                options.contents.pager ? options.contents.pager(doc) : StoredSectionPages(doc);
            // The page list may be shorter than the sections; those past its end keep the
            // firstPage their entry came with.
            for (size_t i = 0; i < entry.sections.size() && i < firstPages.size(); ++i)
                entry.sections[i].firstPage = firstPages[i];
            page.title = entry.title;
            page.author = entry.author;
            page.sections = entry.sections;
            group.documents.push_back(entry);

            XMLWriter w;
            OpenPage(w, page.title);
            w.WriteElement(u"p", U(page.author));
            w.OpenElement(u"p");
            Link(w, page.plk, "Document");
            if (!page.pdf.empty()) Link(w, page.pdf, "PDF");
            Link(w, "index.html", "Index");
            w.CloseElement();
            w.OpenElement(u"table");
            w.OpenElement(u"tr");
            for (const char* head : {"Page", "Section", "Composer"}) w.WriteElement(u"th", U(head));
            w.CloseElement();
            for (const SectionEntry& s : page.sections) {
                w.OpenElement(u"tr");
                // Pages count from 0 inside and from 1 for readers: 0 shows as 1, and -1 gives an
                // empty cell.
                w.WriteElement(u"td", s.firstPage >= 0 ? U(std::to_string(s.firstPage + 1)) : CString());
                w.WriteElement(u"td", U(s.title));
                w.WriteElement(u"td", U(s.author));
                w.CloseElement();
            }
            w.CloseAllElements();
            Save(folder, page.file, w, result);
            pages.push_back(std::move(page));
        }

        XMLWriter index;
        OpenPage(index, options.title);
        index.OpenElement(u"ul");
        for (const Page& p : pages) {
            index.OpenElement(u"li");
            Link(index, p.file, p.title.empty() ? p.plk : p.title);
            Link(index, p.plk, "Document");
            if (!p.pdf.empty()) Link(index, p.pdf, "PDF");
            index.CloseElement();
        }
        index.CloseAllElements();
        Save(folder, "index.html", index, result);

        std::string tableError;
        if (!WriteGroupContents((folder / "contents.xml").string(), group, folderPath, options.contents, &tableError))
            throw std::runtime_error(tableError);
        result.written.push_back("contents.xml");
        result.written.push_back(kStyleSheetName);

        if (options.zip) {
            CZipWriter zip;
            // Trailing slashes go first, so that out/web/ gives out/web.zip beside the folder and
            // not out/web/.zip inside it.
            std::string zipPath = folder.string();
            while (!zipPath.empty() && zipPath.back() == '/') zipPath.pop_back();
            zipPath += ".zip";
            if (!zip.Create(zipPath)) throw std::runtime_error(zipPath + ": the zip file cannot be made");
            for (const std::string& name : result.written)
                if (!zip.AddFile((folder / name).string(), name)) {
                    zip.Abandon();
                    throw std::runtime_error(name + ": cannot be added to the zip file");
                }
            if (!zip.Close()) throw std::runtime_error(zipPath + ": the zip file cannot be written");
            result.zipPath = zipPath;
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        if (resultOut) *resultOut = result;
        return false;
    }
    if (resultOut) *resultOut = result;
    return true;
}

} // namespace library
