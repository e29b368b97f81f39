/*
 * Writes a document as the program's own XML, and separately a short header form of its sections.
 * The full form goes down from document to sections, systems and parts, each level opening its
 * element, calling the next and closing it. The header form ends at the section's headings,
 * defaults and key, and skips sections with m_tocExclusion set, which the full form writes.
 * ExportOwnXml wraps the full form in a temporary file, so the target is replaced only once the
 * writing has finished.
 */
#include "interchange/ownxml/OwnXmlDocument.h"

#include "document/doc/PellarkDoc.h"
#include "framework/xmlwriter/XMLWriter.h"
#include "interchange/ownxml/OwnXmlMeasures.h"
#include "model/export/PartXml.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr const char16_t* kMovementWords[7] = {u"Presto",   u"Allegro", u"Allegretto", u"Andante",
                                               u"Moderato", u"Largo",   u"Lento"};

// Index 0 gives Presto and 6 Lento; 7 or -1 gives Andante.
CString MovementWord(int index)
{
    // An index outside the table (a damaged file) gets the section default.
    return index >= 0 && index < 7 ? kMovementWords[index] : kMovementWords[3];
}

void WriteTime(XMLWriter& w, const CSystemArray& s)
{
    w.OpenElement(u"time");
    w.WriteIntElement(u"beats", s.m_metreNumerator);
    w.WriteIntElement(u"beat-type", s.m_metreDenominator);
    w.CloseElement();
    // Added only after time is closed, so that the tempo lands on sound.
    w.AddIntAttribute(u"tempo", static_cast<int>(s.m_tempoWord));
    w.WriteEmptyElement(u"sound");
}

// A staff of the header form: the definition's staff count and its label
// with its tuning (tablature) or clef.
void WriteStaffSummary(XMLWriter& w, const CInstrumentDlg& d, int staff)
{
    // The count is that of the whole definition, repeated for each staff. It must come before the
    // attributes, which are meant for Instrument.
    w.WriteIntElement(u"staves", d.GetStaffCount());
    const CClef* clef = d.GetStaff(staff);
    if (clef && clef->m_tablature) {
        w.AddAttribute(u"tuning", d.m_tab.m_tuningText);
    } else {
        // A missing clef counts as kind 1; kinds other than 2 and 3 are written as G.
        const int kind = clef ? clef->m_clef : 1;
        w.AddAttribute(u"clef", kind == 2 ? u"F" : kind == 3 ? u"C" : u"G");
    }
    w.WriteElement(u"Instrument", d.GetName());
}

} // namespace

void WriteXmlInstrumentList(XMLWriter& w, const CInstrumentDlg& d, int index)
{
    w.AddIntAttribute(u"index", index);
    // A definition without a name of its own takes the tablature's, here and in midi-instrument
    // below, so the two agree.
    w.AddAttribute(u"name", d.GetName().IsEmpty() ? d.m_tab.m_name : d.GetName());
    w.OpenElement(u"instrument");
    d.m_tab.WriteXML(w);
    w.AddIntAttribute(u"channel", index);
    w.AddIntAttribute(u"program", d.m_midi.m_program);
    w.AddIntAttribute(u"volume", d.m_midi.m_volume);
    w.AddIntAttribute(u"pan", d.m_midi.m_pan);
    w.AddIntAttribute(u"velocity", d.m_midi.m_expression);
    w.WriteElement(u"midi-instrument", d.GetName().IsEmpty() ? d.m_tab.m_name : d.GetName());
    w.CloseElement();
}

void WriteSystemXml(XMLWriter& w, const CStaveArray& system)
{
    // Only the low 12 bits are used as the position: 0x3004 gives index 5.
    w.AddIntAttribute(u"index", static_cast<int>(system.m_positionWord & 0xFFF) + 1);
    w.OpenElement(u"system");
    // A null part is skipped but still uses up its number, so i stays the part's place in the
    // system.
    for (int i = 0; i < system.GetSize(); ++i)
        if (const CInstrument* part = system.GetAt(i)) WritePartXml(*part, i, w);
    w.CloseElement();
}

void WriteSectionXml(XMLWriter& w, const CSystemArray& s)
{
    w.AddIntAttribute(u"index", s.m_position + 1);
    w.OpenElement(u"section");
    w.OpenElement(u"section-header");
    const std::pair<const char16_t*, const CTrackText*> headings[3] = {
        {u"title", &s.m_titleBlock}, {u"comment", &s.m_commentsBlock}, {u"author", &s.m_authorBlock}};
    for (const auto& [type, block] : headings) {
        w.AddAttribute(u"type", type);
        w.WriteElement(u"section-text", block->m_text);
    }
    w.CloseElement();
    w.OpenElement(u"instrumentlist");
    for (int i = 0; i < s.m_definitions.GetSize(); ++i)
        if (const CInstrumentDlg* d = s.m_definitions.GetAt(i)) WriteXmlInstrumentList(w, *d, i);
    w.CloseElement();
    w.OpenElement(u"section-defaults");
    WriteTime(w, s);
    w.WriteElement(u"movement", MovementWord(s.m_movementWord));
    w.AddIntAttribute(u"alterations", s.m_key.GetCount());
    w.AddAttribute(u"type", s.m_key.IsFlats() ? u"flat" : u"sharp");
    w.WriteEmptyElement(u"key");
    w.CloseElement();
    w.OpenElement(u"systems");
    for (const CStaveArray* system : s)
        if (system) WriteSystemXml(w, *system);
    w.CloseElement();
    w.CloseElement();
}

void WriteSectionsXml(XMLWriter& w, const CSectionArray& sections)
{
    w.OpenElement(u"sections");
    for (const CSystemArray* s : sections)
        if (s) WriteSectionXml(w, *s);
    w.CloseElement();
}

void ExportXml(XMLWriter& w, const CSystemArray& s, int detailLevel)
{
    // ExportSectionXml makes the same test before it opens Section; this one covers direct calls.
    if (s.m_tocExclusion) return;
    w.WriteElement(u"movement-title", s.m_titleBlock.m_text);
    w.WriteElement(u"comment", s.m_commentsBlock.m_text);
    w.AddAttribute(u"type", u"composer");
    w.WriteElement(u"creator", s.m_authorBlock.m_text);
    if (detailLevel > 1) {
        s.m_facsimiles.WriteXml(w);
        if (w.m_singleDocument && !s.m_midiFile.IsEmpty()) {
            CString path = s.m_midiFile;
            path.Replace(u'\\', u'/');
            // "tunes\air.mid" gives path "tunes/" and name "air.mid". Without a slash the index is
            // -1, so the path is empty and the whole string is the name.
            const int slash = path.ReverseFind(u'/');
            w.AddAttribute(u"path", path.Left(slash + 1));
            w.WriteElement(u"MidiFile", path.Mid(slash + 1));
        }
        w.OpenElement(u"InstrumentList");
        const int count = s.m_definitions.GetSize();
        for (int i = 0; i < count; ++i)
            if (const CInstrumentDlg* d = s.m_definitions.GetAt(i))
                for (int j = 0; j < d->GetStaffCount(); ++j) WriteStaffSummary(w, *d, j);
        w.CloseElement();
        WriteTime(w, s);
    }
    // Three flats give fifths "-3" and alterations "3 flat"; a key that is not in flats gets a
    // plus sign, even with a count of 0.
    w.AddAttribute(u"fifths", CString::Formatted("%c%d", s.m_key.IsFlats() ? '-' : '+', s.m_key.GetCount()));
    w.AddAttribute(u"alterations",
                   CString::Formatted("%d %s", s.m_key.GetCount(), s.m_key.IsFlats() ? "flat" : "sharp"));
    w.WriteElement(u"key", s.m_key.GetKeyName());
}

void ExportSectionXml(XMLWriter& w, const CSectionArray& sections, const std::vector<int>& pageOfSection,
                      int detailLevel)
{
    // This counts the whole list, with the null and excluded sections that the loop skips.
    w.AddIntAttribute(u"size", sections.GetSize());
    w.OpenElement(u"Sections");
    for (int i = 0; i < sections.GetSize(); ++i) {
        const CSystemArray* s = sections.GetAt(i);
        if (!s || s->m_tocExclusion) continue;
        w.OpenElement(u"Section");
        ExportXml(w, *s, detailLevel);
        // The list's strings are the program's own text: escaped like any other.
        if (i < sections.m_strings.GetSize()) w.WriteRaw(XMLWriter::EscapeText(sections.m_strings.GetAt(i)));
        // Labels and pages are matched by list index, not by the count of sections written, and
        // either list may be shorter. Page 0 is written as 1.
        if (i < static_cast<int>(pageOfSection.size()) && pageOfSection[i] != -1)
            w.WriteIntElement(u"Page", pageOfSection[i] + 1);
        w.CloseElement();
    }
    w.CloseElement();
}

void WriteOwnXmlDocument(XMLWriter& w, const CPellarkDoc& doc)
{
    // Registered before any part is written, because the measures go through this callback.
    InstallMeasureXmlWriter();
    w.AddAttribute(u"version", u"1.0");
    w.OpenElement(kOwnXmlFormat);
    // Labels are gathered first because the document information that takes them precedes the
    // sections.
    std::vector<CString> titles;
    for (int i = 0; i < doc.m_sections.GetSize(); ++i) titles.push_back(doc.m_sections.GetSectionLabel(i));
    doc.m_settings.WriteXmlDocumentInfo(w, titles);
    WriteSectionsXml(w, doc.m_sections);
    w.CloseElement();
}

bool ExportOwnXml(const CPellarkDoc& doc, const std::string& path, std::string* error)
{
    // Written beside the target first, so a failed export leaves what was there.
    const std::string temporary = path + ".part";
    try {
        // The writer lives inside the try block, so it is destroyed before the handler removes the
        // temporary file.
        XMLWriter w(kOwnXmlFormat);
        if (!w.Open(temporary)) {
            if (error) *error = "Cannot open file";
            return false;
        }
        WriteOwnXmlDocument(w, doc);
        // Closing is checked before the rename, as a write error may show only then. The rename
        // replaces an existing target and throws on failure, which leads to the handler.
        if (!w.Close()) throw std::runtime_error("the file could not be written");
        std::filesystem::rename(temporary, path);
        return true;
    } catch (const std::exception& e) {
        std::error_code ec;
        // The error_code form does not throw, so a failed removal cannot hide the first error.
        std::filesystem::remove(temporary, ec);
        if (error) *error = e.what();
        return false;
    }
}
