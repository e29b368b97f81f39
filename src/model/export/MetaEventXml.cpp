/*
 * Writes one meta event as MusicXML, choosing the output by the event's type; types without a case
 * write nothing. Attributes are always added before the element they belong to, because the writer
 * holds them until the next element opens. Moving an AddAttribute call past its OpenElement would
 * put the attribute on another element.
 */
#include "model/export/MetaEventXml.h"

#include "framework/xmlwriter/XMLWriter.h"

namespace {

// Bit 7 the sign, bits 0-6 the magnitude.
int SignMagnitude(int byte)
{
    // 0x83 gives -3 and 0x03 gives 3; 0x80 is simply 0.
    return (byte & 0x80) ? -(byte & 0x7F) : (byte & 0x7F);
}

} // namespace

void WriteMetaEventXml(const CMetaEvent& e, XMLWriter& w)
{
    switch (e.type) {
    case MetaType::Lyric:
        w.AddAttribute(u"default-y", u"-80");
        w.AddIntAttribute(u"number", 1);
        w.OpenElement(u"lyric");
        w.WriteElement(u"syllabic", u"single");
        w.WriteElement(u"text", e.text);
        w.CloseElement();
        break;
    case MetaType::AlfabetoLetter: {
        // A letter code 0 gives an empty element, never a NUL in the text.
        const char16_t letter = static_cast<char16_t>(e.value1 & 0xFFFF);
        w.WriteElement(u"alfabeto", letter ? CString(letter) : CString());
        break;
    }
    case MetaType::Caption: w.WriteWordsDirection(e.text, u"above", 26, 9, CString()); break;
    case MetaType::FiguredBass: w.WriteWordsDirection(e.text, u"above", 26, 12, u"italic"); break;
    case MetaType::Legato: {
        // The curve is packed in value1: bits 24 to 27 choose the line style and bits 16 to 23
        // hold the vertical steps. For example, 0x01830000 is wavy with -3 steps.
        const unsigned v1 = static_cast<unsigned>(e.value1);
        w.AddAttribute(u"line-style", (v1 >> 24) & 15 ? u"wavy" : u"straight");
        w.AddIntAttribute(u"vertical_steps", SignMagnitude((v1 >> 16) & 0xFF));
        w.AddIntAttribute(u"horizontal_steps", v1 != 0 ? 1 : 0);
        w.AddIntAttribute(u"curvature", e.value2);
        break;
    }
    case MetaType::Crescendo:
        w.AddAttribute(u"placement", u"above");
        w.OpenElement(u"direction");
        w.OpenElement(u"direction-type");
        w.AddIntAttribute(u"default-y", 21);
        w.AddIntAttribute(u"spread", 0);
        // The sign alone decides, and zero counts as a diminuendo.
        w.AddAttribute(u"type", e.value3 > 0 ? u"crescendo" : u"diminuendo");
        w.WriteEmptyElement(u"wedge");
        w.CloseElement();
        w.WriteIntElement(u"h-steps", 2);
        w.CloseElement();
        break;
    case MetaType::Fermata:
        w.OpenElement(u"notations");
        w.AddAttribute(u"type", u"upright");
        w.WriteEmptyElement(u"fermata");
        w.CloseElement();
        break;
    default: break;
    }
}
