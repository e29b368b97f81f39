/*
 * Checks the element written for one part of a system, with its staves nested inside. The measures
 * come from a replaceable global writer, so MeasureStub installs itself there, writes a small
 * marker element and records which voice and tablature it was handed. The tests then compare both
 * the markup and those recorded pointers.
 */
#include "model/export/PartXml.h"
#include "framework/xmlwriter/XMLWriter.h"

#include "support/XmlMarkup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::Markup;

// Stands for the measure writer: one element naming the voice's size and
// whether it was given the instrument's tablature.
class MeasureStub {
public:
    // The installed function captures this, so the stub has to stay in place for as long as it is
    // registered.
    MeasureStub()
    {
        SetMeasureXmlWriter([this](const nChordArray& voice, const CTabInstrument* tab, XMLWriter& w) {
            voices.push_back(&voice);
            tabs.push_back(tab);
            w.AddIntAttribute(u"slots", voice.GetSize());
            w.WriteEmptyElement(u"measures");
        });
    }
    // The writer is global and would otherwise keep a pointer to a destroyed stub into the next
    // test.
    ~MeasureStub() { SetMeasureXmlWriter(nullptr); }
    std::vector<const nChordArray*> voices;
    std::vector<const CTabInstrument*> tabs;
};

void AddStaves(CInstrument& part, int n)
{
    for (int i = 0; i < n; ++i) part.Add(new CClef);
}

TEST(PartXml, OneStaffPart)
{
    MeasureStub stub;
    CInstrumentDlg definition;
    CInstrument part;
    part.m_definition = &definition;
    AddStaves(part, 1);
    part.m_voice1.Add(new nChord);
    // Voice 2 gets two chords against one in voice 1, so slots="1" shows which voice was passed
    // on.
    part.m_voice2.Add(new nChord);
    part.m_voice2.Add(new nChord);
    XMLWriter w;
    w.OpenInMemory();
    WritePartXml(part, 0, w);
    EXPECT_EQ(Markup(w.GetText()), R"(<stave InstrumentID="1"><staff index="1"><measures slots="1"/></staff></stave>)");
    EXPECT_EQ(w.GetDepth(), 0);
    ASSERT_EQ(stub.voices.size(), 1u);
    EXPECT_EQ(stub.voices[0], &part.m_voice1);
    EXPECT_EQ(stub.tabs[0], &definition.m_tab);
}

TEST(PartXml, EveryStaffHoldsTheFirstVoice)
{
    MeasureStub stub;
    CInstrument part;
    AddStaves(part, 2);
    part.m_voice1.Add(new nChord);
    part.m_voice1.Add(new nChord);
    XMLWriter w;
    w.OpenInMemory();
    // The index counts from 0 and the written InstrumentID from 1, so 2 becomes 3. The part has no
    // definition, so the measure writer gets a null tablature.
    WritePartXml(part, 2, w);
    EXPECT_EQ(Markup(w.GetText()), R"(<stave InstrumentID="3"><staff index="1"><measures slots="2"/></staff>)"
                                   R"(<staff index="2"><measures slots="2"/></staff></stave>)");
    ASSERT_EQ(stub.voices.size(), 2u);
    EXPECT_EQ(stub.voices[1], &part.m_voice1);
    EXPECT_EQ(stub.tabs[1], nullptr);
}

TEST(PartXml, PartWithoutVoicesRaisesAndWritesNothing)
{
    CInstrument part;
    AddStaves(part, 1);
    part.m_voices.voices.clear();
    XMLWriter w;
    w.OpenInMemory();
    EXPECT_THROW(WritePartXml(part, 0, w), CInvalidArgException);
    EXPECT_EQ(Markup(w.GetText()), "");
    // An attribute set before the check would stay behind and end up on the next element, so the
    // voices must be checked first.
    EXPECT_TRUE(w.GetPendingAttributes().IsEmpty());
}

} // namespace
