/*
 * Keeps a document's descriptive texts in two parallel forms: working strings for editing, and
 * text blocks that also hold a font and an offset. Serialize archives the blocks but not the six
 * working strings, so CopyTextsToBlocks has to run before a save for edits to reach the file, and
 * CopyBlocksToTexts after a load for the strings to show what was read. Around a load,
 * ResetToDefaults comes first and CheckFontsAfterLoad last. The remaining methods take over a
 * template's look, or derive page labels, front pages and reflow widths from the title page and
 * page settings.
 */
#include "document/settings/DocumentSettings.h"

#include "framework/core/Version.h"

#include <algorithm>

IMPLEMENT_SERIAL(CDocumentSettings, CObject, 0)

CDocumentSettings::CDocumentSettings()
{
    // The five blocks share x 200 and lie 100 apart in y, from the author at 100 to the
    // entabulator at 500. The header block keeps the offset it was built with.
    m_titleBlock.m_offset = CPoint(200, 200);
    m_authorBlock.m_offset = CPoint(200, 100);
    m_sourcesBlock.m_offset = CPoint(200, 300);
    m_copyrightBlock.m_offset = CPoint(200, 400);
    m_entabulatorBlock.m_offset = CPoint(200, 500);
}

void CDocumentSettings::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    m_titleBlock.Serialize(ar);
    m_authorBlock.Serialize(ar);
    m_sourcesBlock.Serialize(ar);
    m_entabulatorBlock.Serialize(ar);
    m_copyrightBlock.Serialize(ar);
    m_headerBlock.Serialize(ar);
    m_pageSettings.Serialize(ar);
    m_midiExport.Serialize(ar);
    m_titlePage.Serialize(ar);
    // A save writes these paths regardless of version. A load that skips one leaves the member as
    // it was, which is why ResetToDefaults empties the paths beforehand.
    if (storing || VersionAbove(u"6.57")) ar.Value(m_imagesFolder);
    if (storing || VersionAtLeast(u"9.27")) ar.Value(m_pdfFile).Value(m_xmlTableFile);
}

void CDocumentSettings::ResetToDefaults()
{
    for (CString* s : {&m_author, &m_title, &m_sources, &m_entabulator, &m_copyright, &m_header, &m_imagesFolder,
                       &m_pdfFile, &m_xmlTableFile})
        s->Empty();
    // The title page's contents header is not in this list, so its text survives a reset.
    for (CTrackText* b :
         {&m_authorBlock, &m_titleBlock, &m_headerBlock, &m_sourcesBlock, &m_copyrightBlock, &m_entabulatorBlock,
          &m_titlePage.m_mainTitle, &m_titlePage.m_author, &m_titlePage.m_publisher})
        b->m_text.Empty();
    m_linearMode = 0;
}

void CDocumentSettings::CopyTextsToBlocks()
{
    // Only the text is assigned; each block keeps its font and offset. The title page's own blocks
    // have no working string here.
    m_authorBlock.m_text = m_author;
    m_titleBlock.m_text = m_title;
    m_sourcesBlock.m_text = m_sources;
    m_entabulatorBlock.m_text = m_entabulator;
    m_copyrightBlock.m_text = m_copyright;
    m_headerBlock.m_text = m_header;
}

void CDocumentSettings::CopyBlocksToTexts()
{
    // Overwrites the working strings, so edits not yet passed to CopyTextsToBlocks are lost.
    m_author = m_authorBlock.m_text;
    m_title = m_titleBlock.m_text;
    m_sources = m_sourcesBlock.m_text;
    m_entabulator = m_entabulatorBlock.m_text;
    m_copyright = m_copyrightBlock.m_text;
    m_header = m_headerBlock.m_text;
}

void CDocumentSettings::ApplyTemplateSettings(const CDocumentSettings& s)
{
    // The two arrays are paired by index: a block added to one must be added at the same place in
    // the other, or fonts would go to the wrong block.
    CTrackText* mine[] = {&m_titleBlock,
                          &m_authorBlock,
                          &m_sourcesBlock,
                          &m_copyrightBlock,
                          &m_entabulatorBlock,
                          &m_headerBlock,
                          &m_titlePage.m_mainTitle,
                          &m_titlePage.m_author,
                          &m_titlePage.m_publisher,
                          &m_titlePage.m_contentsHeader};
    const CTrackText* theirs[] = {&s.m_titleBlock,
                                  &s.m_authorBlock,
                                  &s.m_sourcesBlock,
                                  &s.m_copyrightBlock,
                                  &s.m_entabulatorBlock,
                                  &s.m_headerBlock,
                                  &s.m_titlePage.m_mainTitle,
                                  &s.m_titlePage.m_author,
                                  &s.m_titlePage.m_publisher,
                                  &s.m_titlePage.m_contentsHeader};
    for (size_t i = 0; i < std::size(mine); ++i) {
        // The assignment brings the whole record, size included. It has to come first, since a
        // plain copy afterwards would undo the height that SetLogFont adjusts.
        mine[i]->m_font = theirs[i]->m_font;
        mine[i]->m_font.SetLogFont(theirs[i]->m_font.m_lf); // height made positive
    }
    m_titlePage.m_titlePageFlags = s.m_titlePage.m_titlePageFlags;
    m_titlePage.m_contentsFlags = s.m_titlePage.m_contentsFlags;
    m_titlePage.m_frameKind = s.m_titlePage.m_frameKind;
    m_titlePage.m_twoColumns = s.m_titlePage.m_twoColumns;
    m_titlePage.m_printPreface = s.m_titlePage.m_printPreface;
    m_pageSettings.CopyPageSettings(s.m_pageSettings);
}

CString CDocumentSettings::PageLabel(int pageIndex) const
{
    // The index counts from 0: title "Suite" with index 2 gives "Suite : p. 3".
    CString label = CString::Formatted("%s : p. %d", m_titleBlock.m_text.ToUtf8().c_str(), pageIndex + 1);
    label.Remove('\n');
    label.Remove('\r');
    // One pass halves a run of blanks at best, so four become two and then one; the loop ends when
    // a pass replaces nothing.
    while (label.Replace(CString("  "), CString(" ")) > 0) {
    }
    return label;
}

int CDocumentSettings::AddFrontMatterPages(const std::function<int(const CRTFPreface&)>& measurePages)
{
    if (!m_pageSettings.m_printAllSections) return 0;
    PageSequencing& pages = m_pageSettings.m_pages;
    // The list may already hold entries, so the result is the growth in size, not the size itself.
    const int before = pages.GetSize();
    m_titlePage.BuildPageSequences(pages, measurePages);
    return pages.GetSize() - before;
}

unsigned CDocumentSettings::GetReflowWidth(int printerPageWidth) const
{
    // A scale of 0 or less counts as 100, which rules out a division by zero and a negative value
    // turning into a huge unsigned one. The default width gives 2100 / 100 = 21, while a width of
    // 50 gives 0 and is raised to 1.
    const unsigned scale = m_pageSettings.m_scale > 0 ? static_cast<unsigned>(m_pageSettings.m_scale) : 100u;
    const unsigned width = printerPageWidth > 0 ? static_cast<unsigned>(printerPageWidth) : unsigned(kNoPrinterWidth);
    return std::max(1u, width / scale);
}

void CDocumentSettings::CheckFontsAfterLoad(const std::function<bool(const CString&)>& isInstalled)
{
    for (CTrackText* block : {&m_titleBlock, &m_authorBlock, &m_sourcesBlock, &m_copyrightBlock, &m_entabulatorBlock,
                              &m_titlePage.m_mainTitle, &m_titlePage.m_author, &m_titlePage.m_publisher})
        block->m_font.CheckFaceInstalled(isInstalled);
    // Indexes 0 to 2 are the captions, lyrics and comments fonts.
    for (int i = 0; i < 3; ++i) m_pageSettings.m_fonts[static_cast<size_t>(i)].CheckFaceInstalled(isInstalled);
}

std::vector<CTrackText*> CDocumentSettings::TitleTextBlocks()
{
    // The pointers refer to members of this object: the caller owns nothing and must not use them
    // after the settings are gone.
    return {&m_titleBlock,  &m_authorBlock,           &m_sourcesBlock,       &m_entabulatorBlock,     &m_copyrightBlock,
            &m_headerBlock, &m_titlePage.m_mainTitle, &m_titlePage.m_author, &m_titlePage.m_publisher};
}
