// Sections as damaged or hand-made files can leave them: the export still
// writes well-formed XML, closes what it opens and never reads outside the
// model's arrays.
#include "MusicXmlFixtures.h"
#include "support/DefaultInstrument.h"

#include <gtest/gtest.h>

namespace {

CORVIN_INSTALL_DEFAULT_INSTRUMENT();

using mxl::Bar;
using mxl::Chord;

TEST(MusicXmlOddInput, DamagedChordsNotesAndDefinitionsWriteBalancedMarkup)
{
    auto s = mxl::Section({mxl::Lute(), new CInstrumentDlg}, 2);
    s->m_definitions.GetAt(1)->DeleteStaves(); // a definition without staves gives no part
    s->m_metreNumerator = 0;                   // no sane metre: 4/4
    s->m_metreDenominator = 3;
    s->m_movementWord = 99;
    s->m_tempoWord = 0xFF000FFF;
    s->m_key.m_count = 40;
    const CTabInstrument& t = s->m_definitions.GetAt(0)->m_tab;
    nChordArray& v = mxl::Voice(*s, 0);
    v.Add(nullptr);
    nChord* odd = Chord(t, 0xFF, {{0, 0, 200, 0xFF, 0xFFFF}}); // every field at its largest
    auto* noPitch = new nNotes;
    noPitch->course = 255;
    odd->notes.Add(noPitch);
    auto* low = new nNotes;
    low->pitch = 30; // below its course: no fret
    low->course = 0;
    odd->notes.Add(low);
    odd->notes.Add(nullptr);
    v.Add(odd);
    v.Add(Bar(0xFFFF & ~2)); // every bar bit
    v.Add(mxl::Metre(0, 5)); // a metre change that makes no sense
    v.Add(mxl::WithEvent(Bar(25), MetaType::Lyric, "no key event"));
    v.Add(Chord(t, 3, {{40, 0}})); // a course the instrument lacks
    v.Add(Bar(0x80 | 1));
    s->GetSystem(1)->DeleteAt(1);       // a system with fewer parts than definitions
    s->GetSystem(1)->SetAt(0, nullptr); // and an empty place for the first

    const std::string xml = mxl::ScoreText({s.get()});
    EXPECT_EQ(xml.find("<!--"), std::string::npos) << xml;
    EXPECT_NE(xml.find("</score-partwise>"), std::string::npos);
    EXPECT_NE(xml.find("<beats>4</beats>"), std::string::npos);
    if (mxl::Shell("command -v xmllint").status == 0) {
        const std::string path = std::string(CORVIN_BUILD_DIR) + "/musicxml-odd-" + std::to_string(::getpid()) + ".xml";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(xml.data(), 1, xml.size(), f);
        std::fclose(f);
        const mxl::Outcome r = mxl::Shell("xmllint --noout " + path);
        std::remove(path.c_str());
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

} // namespace
