#pragma once
// Everything about a score document that is not music: the descriptive
// texts as six page blocks, the page settings, the title page, the MIDI
// export settings and the paths of related files. The "Document
// information" dialog edits a copy.
#include "document/settings/MidiExportSettings.h"
#include "document/settings/PageSettings.h"
#include "document/settings/TitlePage.h"

#include <ctime>
#include <functional>
#include <vector>

class CDocumentSettings : public CObject {
    DECLARE_SERIAL(CDocumentSettings)
public:
    CDocumentSettings();
    void Serialize(CArchive& ar) override;

    // Empties the texts and paths before a document is read; fonts,
    // positions and the other settings stay.
    void ResetToDefaults();
    // After loading: the fonts of the title, author, sources, copyright and
    // entabulator blocks, the title page's three text blocks and the first
    // three of the page settings fall back to the default face when theirs
    // is not installed. The header block's font is not checked.
    void CheckFontsAfterLoad(const std::function<bool(const CString&)>& isInstalled);
    // The dialog's working strings into the blocks.
    void CopyTextsToBlocks();
    // The blocks' texts into the working strings, as the dialog opens.
    void CopyBlocksToTexts();
    // Fonts of the ten blocks, five title page values and the page settings
    // of another document.
    void ApplyTemplateSettings(const CDocumentSettings& source);
    // The front pages of a printed document appended to the page list, when
    // all sections are printed; returns how many.
    int AddFrontMatterPages(const std::function<int(const CRTFPreface&)>& measurePages);
    // Elements per system for re-laying a section after a reformat or an
    // import: the printer's page width (tenths of a millimetre; an A4 page
    // when there is no printer) by the page settings' scale.
    static constexpr int kNoPrinterWidth = 2100;
    static constexpr int kNoPrinterHeight = 2970;
    unsigned GetReflowWidth(int printerPageWidth = kNoPrinterWidth) const;
    // "%s : p. %d" without line breaks or double blanks.
    CString PageLabel(int pageIndex) const;

    // The document's six blocks (title, author, sources, entabulator,
    // copyright, header), then the title page's main title, author, publisher.
    std::vector<CTrackText*> TitleTextBlocks();

    // The descriptive data as XML: the MusicXML header, the own XML
    // document part (with the section titles in document order), the file
    // database's settings element and their parts.
    // The movement title is movementTitle, or the document's title when that is empty.
    void WriteMusicXmlIdentification(XMLWriter& w, const CString& movementTitle = CString()) const;
    void WriteXmlEncoding(XMLWriter& w) const;
    void WriteXmlDocumentInfo(XMLWriter& w, const std::vector<CString>& sectionTitles) const;
    void WriteXmlSettings(XMLWriter& w) const;
    void WriteXmlCredits(XMLWriter& w) const;
    // "%A, %B %d, %Y" in the current locale.
    static CString FormatXmlDate(std::time_t t);
    // "%Y-%m-%d", the date form of MusicXML.
    static CString FormatIsoDate(std::time_t t);

    int m_linearMode = 0;
    CTitlePage m_titlePage;
    CMIDIExportDlg m_midiExport;
    CString m_author = u"Anonymous";
    CString m_title = u"Untitled";
    CString m_sources, m_entabulator, m_copyright, m_header;
    CString m_imagesFolder, m_pdfFile, m_xmlTableFile;
    CTrackText m_titleBlock, m_authorBlock, m_sourcesBlock, m_copyrightBlock, m_entabulatorBlock, m_headerBlock;
    CPageDlg m_pageSettings;
};
