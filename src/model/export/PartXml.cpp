/*
 * Writes a part as a stave element with one numbered staff element per staff, leaving the measures
 * to an installed writer. Without that writer the staff elements stay empty.
 */
#include "model/export/PartXml.h"

#include "framework/core/Exceptions.h"
#include "framework/xmlwriter/XMLWriter.h"

namespace {

MeasureXmlWriter& Measures()
{
    static MeasureXmlWriter writer;
    return writer;
}

} // namespace

void SetMeasureXmlWriter(MeasureXmlWriter writer)
{
    Measures() = std::move(writer);
}

void WritePartXml(const CInstrument& part, int index, XMLWriter& w)
{
    const nChordArray* voice = part.m_voices.GetAt(0);
    // Thrown before any output, so a failing part leaves no half-open element.
    if (!voice) throw CInvalidArgException("part without voices");
    // Stays null for a part without a definition, so the measure writer has to accept that.
    const CTabInstrument* tab = part.m_definition ? &part.m_definition->m_tab : nullptr;
    w.AddIntAttribute(u"InstrumentID", index + 1);
    w.OpenElement(u"stave");
    for (int k = 1; k <= part.GetSize(); ++k) {
        w.AddAttribute(u"index", CString::Formatted("%d", k));
        w.OpenElement(u"staff");
        // Each staff gets the same first voice.
        if (Measures()) Measures()(*voice, tab, w);
        w.CloseElement(u"staff");
    }
    w.CloseElement(u"stave");
}
