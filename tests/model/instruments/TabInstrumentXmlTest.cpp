/*
 * Writes instruments to XML in memory and looks for the expected elements and attributes in the
 * text. Xml() wraps either the instrument's own description or its MusicXML staff details in one
 * root element, and the tests search the string it returns. ExpectWellFormed then passes the text
 * to xmllint, which catches escaping and nesting errors that a text search would miss. Octaves
 * differ between the two outputs: the instrument's own numbering is one higher than that of
 * MusicXML.
 */
#include "framework/xmlwriter/XMLWriter.h"
#include "model/instruments/TabInstrument.h"
#include "support/OwnTempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

std::string Xml(const CTabInstrument& t, bool staffDetails)
{
    XMLWriter w;
    w.OpenInMemory();
    w.OpenElement(u"instrument");
    if (staffDetails)
        t.WriteStaffDetails(w, 0);
    else
        t.WriteXML(w);
    w.CloseElement(u"instrument");
    return w.GetText();
}

// The search resumes one character after each hit, so overlapping matches count as well.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// xmllint's verdict; skips when the tool is missing.
void ExpectWellFormed(const std::string& xml, const char* name)
{
    // The skip returns from this helper only. The calling test goes on with its next statement.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
    const auto path = testsupport::OwnTempFolder() / (std::string("corvin_tab_") + name + ".xml");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // xmllint opens it.
    std::ofstream(path, std::ios::binary) << xml;
    // The quotes keep a folder name with blanks together as one shell argument.
    const std::string command = "xmllint --noout '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << xml;
    std::filesystem::remove(path);
}

TEST(TabInstrumentXml, DefaultInstrumentIsWellFormed)
{
    CTabInstrument t;
    // The face name holds characters that XML reserves. If they were written unescaped, the check
    // with xmllint at the end would fail.
    t.m_tabFont.m_lf.SetFaceName(u"CV_<Orlevant> & \"Co\"");
    const std::string xml = Xml(t, false);
    EXPECT_EQ(Count(xml, "<string "), 7);
    // Seven courses on six lines leave one course off the staff, and only that one is marked.
    EXPECT_EQ(Count(xml, "diapason=\"true\""), 1);
    // The octave is the MIDI number divided by 12: 41 gives 3, and 67 gives 5 for the first
    // course.
    EXPECT_NE(xml.find("string=\"7\" midi-value=\"41\" note=\"F3\" diapason=\"true\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("string=\"1\" midi-value=\"67\" note=\"G5\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<tablature-staff style=\"French\" frets-layout=\"chromatic\" >"), std::string::npos) << xml;
    EXPECT_NE(xml.find("top-line=\"treble\""), std::string::npos);
    EXPECT_NE(xml.find(">6</lines>"), std::string::npos);
    EXPECT_NE(xml.find("<flags placement=\"above-staff\" style=\"detached\" justification=\"60\""), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<descriptor>TAB</descriptor>"), std::string::npos);
    EXPECT_NE(xml.find("<tab-font "), std::string::npos);
    ExpectWellFormed(xml, "default");
}

TEST(TabInstrumentXml, StyleAndLayoutAttributes)
{
    CTabInstrument t;
    t.m_style = CTabInstrument::styleItalian;
    t.m_fretScale = CTabInstrument::fretsDulcimer;
    t.m_drawOnLines = 1;
    t.m_flagGrouping = 2;
    t.SetTuningText(u"EBGDAE");
    t.GetTuning().SetLineCourses(6);
    const std::string xml = Xml(t, false);
    EXPECT_NE(xml.find("style=\"Italian\" frets-layout=\"diatonic\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("glyph-justification=\"between-lines\" top-line=\"bass\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("placement=\"below-staff\" style=\"linked\""), std::string::npos) << xml;
    // With as many lines as courses none lies off the staff, so the attribute is left out and not
    // written as false.
    EXPECT_EQ(Count(xml, "diapason"), 0);
    ExpectWellFormed(xml, "italian");
}

TEST(TabInstrumentXml, StaffDetailsSpellTheTuningInMusicXmlOctaves)
{
    CTabInstrument t;
    t.SetTuningText(u"EBGDAE");
    t.GetTuning().SetLineCourses(6);
    // Source and target are the same object here. The copy must leave the tuning whole, because
    // the checks below need all six courses.
    t.CopyLayout(t);
    const std::string xml = Xml(t, true);
    // Staff index 0 is written as number 1, as MusicXML counts staves from one.
    EXPECT_NE(xml.find("<staff-details show-frets=\"letters\" number=\"1\" >"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<staff-lines>6</staff-lines>"), std::string::npos);
    // Line 1 is the lowest course: the guitar's low E is E2, its first course E4.
    const std::regex line1(
        "<staff-tuning line=\"1\" >\\s*<tuning-step>E</tuning-step>\\s*<tuning-octave>2</tuning-octave>");
    const std::regex line6(
        "<staff-tuning line=\"6\" >\\s*<tuning-step>E</tuning-step>\\s*<tuning-octave>4</tuning-octave>");
    EXPECT_TRUE(std::regex_search(xml, line1)) << xml;
    EXPECT_TRUE(std::regex_search(xml, line6)) << xml;
    EXPECT_NE(xml.find("<capo>0</capo>"), std::string::npos);
    ExpectWellFormed(xml, "details");

    // An altered course keeps its letter and says how it is altered.
    CTabInstrument sharp;
    // The first course becomes F sharp, MIDI 66. The step stays F with an alteration of 1, in
    // octave 5 - 1 = 4.
    sharp.SetTuningText(u"F#C#");
    sharp.GetTuning().SetLineCourses(2);
    sharp.m_style = CTabInstrument::styleModern;
    const std::string s = Xml(sharp, true);
    const std::regex f(
        "<tuning-step>F</tuning-step>\\s*<tuning-alter>1</tuning-alter>\\s*<tuning-octave>4</tuning-octave>");
    EXPECT_TRUE(std::regex_search(s, f)) << s;
    EXPECT_NE(s.find("show-frets=\"numbers\""), std::string::npos);
    ExpectWellFormed(s, "sharp");
}

TEST(TabInstrumentXml, InstrumentWithoutCourses)
{
    CTabInstrument t;
    t.SetTuningText(u"");
    const std::string xml = Xml(t, false);
    EXPECT_EQ(Count(xml, "<string "), 0);
    // The tuning element is still written without courses; only its string entries are missing.
    EXPECT_NE(xml.find("<tuning"), std::string::npos);
    const std::string details = Xml(t, true);
    // The line count follows the tuning down to 0, so no staff line is left without a course.
    EXPECT_NE(details.find("<staff-lines>0</staff-lines>"), std::string::npos) << details;
    EXPECT_EQ(Count(details, "staff-tuning"), 0);
    EXPECT_NE(details.find("<capo>0</capo>"), std::string::npos);
    ExpectWellFormed(xml, "empty");
    ExpectWellFormed(details, "empty_details");
}

} // namespace
