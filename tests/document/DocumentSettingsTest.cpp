/*
 * Checks that document settings and a few dialog records survive their archive form. Bytes built
 * by the fixture builders for a chosen version are loaded under a version scope, compared field by
 * field and, in one test, stored again and compared byte for byte. The remaining tests work on
 * settings in memory: resetting, page labels, taking over a template's look and counting front
 * matter pages.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;

TEST(DocumentSettings, PathGatesAndTheBlocksBefore)
{
    // An empty string marks a path that the version does not hold. 6.57 fails the "> 6.57" gate
    // for the images folder and 6.58 passes it. 9.3 must rank above 9.27, although 3 is less than
    // 27 as a whole number.
    struct Case {
        const char* version;
        const char* images;
        const char* pdf;
    } cases[] = {
        {"6.57", "", ""},
        {"6.58", "images", ""},
        {"9.2", "images", ""},
        {"9.27", "images", "doc.pdf"},
        {"9.3", "images", "doc.pdf"},
        {"9.7.5.4", "images", "doc.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CDocumentSettings s;
        s.ResetToDefaults();
        {
            const Bytes b = SettingsAt(c.version);
            // The block itself carries no version, so the scope has to be open while Serialize
            // runs.
            ArchiveVersionScope scope{CString(c.version)};
            CArchive ar(b.data(), b.size());
            s.Serialize(ar);
            // A wrongly gated item would leave bytes over or shift everything behind it.
            EXPECT_EQ(ar.BytesRemaining(), 0u);
        }
        EXPECT_EQ(s.m_imagesFolder, c.images);
        EXPECT_EQ(s.m_pdfFile, c.pdf);
        // The PDF and XML paths share the 9.27 gate, so one column of the table decides both.
        EXPECT_EQ(s.m_xmlTableFile, *c.pdf ? "doc.xml" : "");
        // Entabulator is stored before copyright.
        EXPECT_EQ(s.m_entabulatorBlock.m_text, "E");
        EXPECT_EQ(s.m_copyrightBlock.m_text, "C");
        // SettingsAt writes nine ints starting with 7, then the text, then 1 and 8. Checking the
        // first value, the text and the last value shows that the block stayed aligned.
        EXPECT_EQ(s.m_midiExport.m_values[0], 7);
        EXPECT_EQ(s.m_midiExport.m_text, "midi");
        EXPECT_EQ(s.m_midiExport.m_after[1], 8);
        EXPECT_EQ(s.m_titlePage.m_mainTitle.m_text, "Lute Book");
        EXPECT_EQ(s.m_pageSettings.m_columnWidth, 120);
    }
}

TEST(DocumentSettings, StoringWritesEveryItem)
{
    const Bytes current = SettingsAt(CString(kProgramVersion).ToUtf8());
    CDocumentSettings s = LoadAt<CDocumentSettings>(current, "9.7.5.4");
    s.m_titlePage.m_picture.m_captionPosition = 2; // loading always sets 3
    EXPECT_EQ(Store(s), current);
    // A document read from an old file is written whole.
    CDocumentSettings old = LoadAt<CDocumentSettings>(SettingsAt("6.58"), "6.58");
    old.m_titlePage.m_picture.m_captionPosition = 2;
    const Bytes again = Store(old);
    CDocumentSettings back = LoadAt<CDocumentSettings>(again, "9.7.5.4");
    EXPECT_EQ(back.m_imagesFolder, "images");
    EXPECT_EQ(back.m_pageSettings.m_tabLineThickness, 3);
}

TEST(DocumentSettings, ResetTextsAndLabels)
{
    CDocumentSettings s;
    // A new object starts with placeholder texts, while ResetToDefaults further down leaves the
    // title empty.
    EXPECT_EQ(s.m_title, "Untitled");
    EXPECT_EQ(s.m_author, "Anonymous");
    EXPECT_EQ(s.m_sourcesBlock.m_offset, CPoint(200, 300));
    s.m_titleBlock.m_text = "A\r\n  title   with \nbreaks";
    s.m_pageSettings.m_topMargin = 1;
    // The label comes from the title block, not from m_title, which is still "Untitled". Each run
    // of blanks and line breaks becomes one space, and page index 2 prints as 3.
    EXPECT_EQ(s.PageLabel(2), "A title with breaks : p. 3");
    s.m_pdfFile = "x.pdf";
    s.ResetToDefaults();
    EXPECT_EQ(s.m_title, "");
    EXPECT_EQ(s.m_titleBlock.m_text, "");
    EXPECT_EQ(s.m_pdfFile, "");
    // Resetting clears texts and paths but leaves the page settings alone.
    EXPECT_EQ(s.m_pageSettings.m_topMargin, 1);

    s.m_title = "New";
    s.CopyTextsToBlocks();
    EXPECT_EQ(s.m_titleBlock.m_text, "New");

    CDocumentSettings look;
    look.m_titleBlock.m_font.m_size = 240;
    // A negative height must arrive as its absolute value, 17.
    look.m_titlePage.m_contentsHeader.m_font.m_lf.lfHeight = -17;
    look.m_titleBlock.m_text = "other";
    look.m_titlePage.m_frameKind = 2;
    look.m_pageSettings.m_systemsPerPage = 5;
    s.ApplyTemplateSettings(look);
    EXPECT_EQ(s.m_titleBlock.m_font.m_size, 240);
    EXPECT_EQ(s.m_titlePage.m_contentsHeader.m_font.m_lf.lfHeight, 17);
    // A template hands over fonts and layout, never its texts.
    EXPECT_EQ(s.m_titleBlock.m_text, "New");
    EXPECT_EQ(s.m_titlePage.m_frameKind, 2);
    EXPECT_EQ(s.m_pageSettings.m_systemsPerPage, 5);
}

} // namespace

#include "document/settings/DialogRecords.h"

namespace {

TEST(DialogRecords, FixedSequencesWithoutVersions)
{
    using namespace fixtures;
    using namespace dialogrecords;
    CTempoDlg tempo;
    // Needs more than 16 bits, so a field stored too narrow would show.
    tempo.m_value = 0x12345;
    EXPECT_EQ(Store(tempo), Int(0x12345));
    LegatoDlg legato;
    legato.m_beginLine = -7;
    legato.m_endLine = 7;
    legato.m_steps = -2;
    Bytes lb = Store(legato);
    Bytes expected = Int(-7);
    Put(expected, Int(7));
    Put(expected, Int(-2));
    EXPECT_EQ(lb, expected);
    CTimeSignatureDlg ts;
    ts.m_beats = 3;
    ts.m_beatValue = 2;
    ts.m_format44And22 = 1;
    Bytes tb = Int(3);
    Put(tb, Int(2));
    Put(tb, Int(1));
    EXPECT_EQ(Store(ts), tb);
    CLyricsDlg lyrics;
    lyrics.m_spacing = -1;
    Bytes yb = Int(-1);
    Put(yb, Str(""));
    EXPECT_EQ(Store(lyrics), yb);
    CLyricsDlg back = LoadAt<CLyricsDlg>(yb, "9.7.5.4");
    EXPECT_EQ(back.m_spacing, -1);
    EXPECT_TRUE(back.m_text.IsEmpty());
    // A short record raises, keeping what was read before.
    LegatoDlg part;
    // Six bytes hold the first four-byte int and half of the second, so reading fails inside
    // m_endLine.
    Bytes shortened(lb.begin(), lb.begin() + 6);
    CArchive ar(shortened.data(), shortened.size());
    EXPECT_THROW(part.Serialize(ar), CArchiveException);
    EXPECT_EQ(part.m_beginLine, -7);
}

// MFC writes the runtime class name into an archive with a stored object and looks the class up by
// it on loading, so renaming one of these classes would break reading. The names carry no
// namespace.
TEST(DialogRecords, KeepTheDialogsClassNamesInArchives)
{
    using namespace dialogrecords;
    EXPECT_STREQ(RUNTIME_CLASS(LegatoDlg)->m_lpszClassName, "LegatoDlg");
    EXPECT_STREQ(RUNTIME_CLASS(CTimeSignatureDlg)->m_lpszClassName, "CTimeSignatureDlg");
    EXPECT_STREQ(RUNTIME_CLASS(CLyricsDlg)->m_lpszClassName, "CLyricsDlg");
}

} // namespace

namespace {

TEST(DocumentSettings, FrontMatterOnlyWhenAllSectionsPrint)
{
    CDocumentSettings s;
    s.m_titlePage.m_titlePageFlags = 1;
    s.m_titlePage.m_contentsFlags = 1;
    // Both pages are switched on, yet nothing is added until m_printAllSections is set; then the
    // title page and the contents give 2.
    EXPECT_EQ(s.AddFrontMatterPages(nullptr), 0);
    s.m_pageSettings.m_printAllSections = 1;
    EXPECT_EQ(s.AddFrontMatterPages(nullptr), 2);
    EXPECT_EQ(s.m_pageSettings.m_pages.m_frontPageCount, 2);
}

} // namespace
