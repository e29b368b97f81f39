#pragma once
// A document with every kind of page: a title page, a preface of more than
// one page, a table of contents with page numbers, the document's facsimile
// pictures, three sections (one with a comments page, one with a facsimile
// and a page break), a system with a text block and one with a picture.
#include "../../support/ScoreBuilder.h"
#include "document/doc/PellarkDoc.h"
#include "framework/core/MulDiv.h"
#include "framework/gdi/BoundsDC.h"
#include "view/pages/PrintLoop.h"
#include "view/pages/RtfText.h"

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pagesfixture {

namespace fs = std::filesystem;

inline const std::vector<std::string> kSectionTitles = {"Fantasia Prima", "Gagliarda Seconda", "Pavana Terza"};

// Words of the preface, numbered so that every one of them can be looked for.
inline std::string PrefaceWords(int n)
{
    std::string out;
    for (int i = 1; i <= n; ++i) out += "word" + std::to_string(i) + (i % 12 == 0 ? "\n" : " ");
    return out;
}

// A picture of w x h pixels: a dark frame on light grey.
inline void WritePicture(const fs::path& path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(220, 220, 220));
    for (int x = 0; x < w; ++x)
        for (int t = 0; t < 4; ++t) img.setPixel(x, t, 0), img.setPixel(x, h - 1 - t, 0);
    for (int y = 0; y < h; ++y)
        for (int t = 0; t < 4; ++t) img.setPixel(t, y, 0), img.setPixel(w - 1 - t, y, 0);
    img.save(QString::fromStdString(path.string()));
}

// systems[i] systems of bars of four quarters, five bars a system.
inline void FillSection(CSystemArray& s, const std::string& title, int systems)
{
    std::vector<std::string> texts;
    for (int i = 0; i < systems; ++i) texts.push_back(scorebuild::Bars(5));
    scorebuild::Build(s, texts);
    if (systems > 0) s.Update(true);
    s.m_titleBlock.m_text = title.c_str();
    s.m_titleBlock.m_offset = CPoint(0, -60);
    s.m_authorBlock.m_text = "";
    s.m_commentsBlock.m_text = "";
    s.m_stavesPerPage = 4;
}

// The document; pictures are written into dir.
inline void Build(CPellarkDoc& doc, const fs::path& dir)
{
    WritePicture(dir / "scan1.png", 400, 600);
    WritePicture(dir / "scan2.png", 300, 200);
    WritePicture(dir / "ornament.png", 120, 60);

    CDocumentSettings& st = doc.m_settings;
    CPageDlg& page = st.m_pageSettings;
    page.m_printAllSections = 1;
    page.m_newPageOnNewSection = 1;
    page.m_printSectionComments = 1;
    page.m_printFacsimiles = 1;
    page.m_everyFifthBarNumber = 1;
    page.m_paperSize = 9; // A4
    page.m_pageNumberText = "page %";

    CTitlePage& title = st.m_titlePage;
    title.m_titlePageFlags = CTitlePage::kPrintTitlePage;
    title.m_frameKind = 2;
    title.m_mainTitle.m_text = "The Corvin Lute Book";
    title.m_mainTitle.m_offset = CPoint(300, 600);
    title.m_mainTitle.m_font.m_size = 240;
    title.m_author.m_text = "Collected by Anonymous";
    title.m_author.m_offset = CPoint(300, 900);
    title.m_publisher.m_text = "Printed at Leiden";
    title.m_publisher.m_offset = CPoint(300, 1100);
    title.m_picture.m_fileName = CString::FromUtf8((dir / "ornament.png").string());
    title.m_picture.m_offset = CPoint(3000, 15000);
    title.m_contentsFlags = 1;
    title.m_includePageNumbers = 1;
    title.m_printPreface = 1;
    FormatRtfTitleAndText(title.m_preface, CString("Preface"), CString(PrefaceWords(900).c_str()));
    title.m_facsimiles.AddLink(CString::FromUtf8((dir / "scan1.png").string()));
    title.m_facsimiles.AddLink(CString("notes.pdf"));
    st.m_titleBlock.m_text = "";
    st.m_authorBlock.m_text = "";

    doc.m_sections.RemoveAll();
    const int systems[] = {6, 9, 3};
    for (int i = 0; i < 3; ++i) {
        auto* s = new CSystemArray;
        FillSection(*s, kSectionTitles[i], systems[i]);
        s->m_position = i;
        doc.m_sections.Add(s);
    }
    CSystemArray& second = *doc.m_sections.GetAt(1);
    FormatRtfTitleAndText(second.m_secondPreface, CString("Comments"), CString("commentary on the galliard"));
    second.GetAt(1)->Text().m_text = "da capo al segno";
    CSystemArray& third = *doc.m_sections.GetAt(2);
    third.m_facsimiles.AddLink(CString::FromUtf8((dir / "scan2.png").string()));
    third.m_flags |= 1; // a page break after it
    third.GetAt(0)->Picture().m_fileName = CString::FromUtf8((dir / "ornament.png").string());
    doc.m_sections.m_current = 0;
}

// Prints the job on an A4 page at 600 dpi and returns, page by page, the
// boxes of the systems drawn; a system not drawn at all is missing.
inline std::vector<std::vector<std::pair<const void*, CRect>>> PrintedSystems(CPellarkDoc& doc, CSize& page)
{
    std::vector<std::vector<std::pair<const void*, CRect>>> pages;
    page = CSize(MulDiv(2100, 600, 254), MulDiv(2970, 600, 254));
    CBoundsDC dc(600, 600, true, page);
    CPrintJob job(doc, dc);
    for (int n = 1; n <= job.PageCount(); ++n) {
        dc.Clear();
        job.PrintPage(n);
        pages.emplace_back();
        for (const CBoundsDC::Box& b : dc.Groups())
            if (std::string(b.group.kind) == "system") pages.back().emplace_back(b.group.object, b.rect);
    }
    return pages;
}

} // namespace pagesfixture
