#include "model/export/SectionDump.h"
#include "framework/core/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Stands for the tablature text writer: records the linear voices it is
// given and writes one line per instrument.
class TextWriterStub {
public:
    TextWriterStub()
    {
        SetInstrumentTextWriter([this](CSystemArray&, CInstrumentDlg& d, CTextDumpWriter& out, const DumpPage& page) {
            calls.push_back(d.GetName().ToUtf8() + " " + std::to_string(d.m_voice1.GetSize()) + "/" +
                            std::to_string(d.m_voice2.GetSize()));
            linesBefore.push_back(TextExportLineCounter());
            columns = page.columns;
            out.Write(CString("<tab ") + d.GetName() + CString(">\n"));
            TextExportLineCounter() += 1;
        });
    }
    ~TextWriterStub() { SetInstrumentTextWriter(nullptr); }
    std::vector<std::string> calls;
    std::vector<int> linesBefore;
    int columns = 0;
};

// Definitions with these names, each with a part in every system.
void NameDefinitions(CSystemArray& s, std::initializer_list<const char*> names)
{
    s.RemoveAll();
    s.m_definitions.RemoveAll();
    for (const char* n : names) {
        auto* d = new CInstrumentDlg;
        d->AddStaff();
        d->SetName(CString(n));
        s.m_definitions.Add(d);
    }
    s.AddSystem(0);
    s.AddSystem(0);
}

TEST(SectionDump, FullSectionWithANonLatinTitle)
{
    TextWriterStub hooks;
    CSystemArray s;
    NameDefinitions(s, {"Lute", "Voice"});
    s.m_titleBlock.m_text = CString(u"Λαούτο — 琵琶");
    s.m_commentsBlock.m_text = CString(u"Für Laute");
    s.m_endTextBlock.m_text = CString(u"Fine ☺");
    s.m_metreNumerator = 6;
    s.m_metreDenominator = 8;
    s.m_tempoWord = (4u << 24) | 90u; // the unit does not show
    // Two chords of the lute in each system, one of the voice in the second.
    for (CStaveArray* sys : s) {
        sys->GetAt(0)->m_voice1.Add(new nChord);
        sys->GetAt(0)->m_voice1.Add(new nChord);
    }
    s.GetSystem(1)->GetAt(1)->m_voice2.Add(new nChord);
    TextExportLineCounter() = 10;

    DumpPage page;
    page.columns = 32;
    CTextDumpWriter out;
    ExportSectionText(s, out, page);

    const std::string expected = "[begin section]\n"
                                 "Title: Λαούτο — 琵琶\n"
                                 "Comments: Für Laute\n"
                                 "Signature: 6/8 - Tempo: 90\n"
                                 "<tab Lute>\n"
                                 "<tab Voice>\n"
                                 "[endtext]:\n"
                                 "Fine ☺\n"
                                 "[end section: Λαούτο — 琵琶]\n"
                                 "\f";
    EXPECT_EQ(out.GetUtf8(), expected);
    // The counter counts on from where the export stood, then starts again.
    EXPECT_EQ(hooks.linesBefore, (std::vector<int>{14, 15}));
    EXPECT_EQ(TextExportLineCounter(), 0);
    EXPECT_EQ(hooks.columns, 32);
    // The writer sees the linear voices, each system followed by the shared
    // system break but the last; afterwards they are empty again.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"Lute 5/0", "Voice 0/2"}));
    for (CInstrumentDlg* d : s.m_definitions) {
        EXPECT_TRUE(d->m_voice1.IsEmpty());
        EXPECT_TRUE(d->m_voice2.IsEmpty());
    }
    EXPECT_EQ(s.GetSystem(0)->GetAt(0)->m_voice1.GetSize(), 2);
}

TEST(SectionDump, WithoutCommentsAndEndText)
{
    TextWriterStub hooks;
    CSystemArray s;
    NameDefinitions(s, {"Lute"});
    s.m_titleBlock.m_text = CString("Pavan");
    s.m_metreNumerator = 3;
    s.m_metreDenominator = 2;
    s.m_tempoWord = 0x7FFF0078; // bits above the 12 of the tempo do not show
    TextExportLineCounter() = 0;
    EXPECT_EQ(DumpSection(s).ToUtf8(), "[begin section]\n"
                                       "Title: Pavan\n"
                                       "Signature: 3/2 - Tempo: 120\n"
                                       "<tab Lute>\n"
                                       "[end section: Pavan]\n"
                                       "\f");
    EXPECT_EQ(hooks.linesBefore, (std::vector<int>{3}));
}

TEST(SectionDump, SavedAsUtf8Bytes)
{
    CSystemArray s;
    NameDefinitions(s, {"Lute"});
    s.m_titleBlock.m_text = CString(u"Λ");
    s.m_metreNumerator = 4;
    s.m_metreDenominator = 4;
    s.m_tempoWord = 60;
    CTextDumpWriter out;
    ExportSectionText(s, out);
    const std::string path = std::string(CORVIN_BUILD_DIR) + "/section-dump-test.txt";
    out.SaveTo(path);
    const std::vector<BYTE> bytes = ReadWholeFile(path);
    std::remove(path.c_str());
    // "Title: " then capital lambda, U+039B, as CE 9B.
    const std::string head = "[begin section]\nTitle: ";
    ASSERT_GT(bytes.size(), head.size() + 3);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(bytes[head.size()], 0xCE);
    EXPECT_EQ(bytes[head.size() + 1], 0x9B);
    EXPECT_EQ(bytes[head.size() + 2], '\n');
    EXPECT_EQ(bytes.back(), 0x0C);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), out.GetUtf8());
}

} // namespace
