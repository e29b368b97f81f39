/*
 * Writes score sections as the credits, part list and parts of a partwise MusicXML score. Each
 * staff of an instrument definition becomes a part of its own that runs through the sections in
 * order, so the outer loop goes by part and the inner one by section. A MusicXmlPartWriter
 * produces the music: it takes a section's chords as flat voices, joined across the systems,
 * together with a callback for the attributes and tempo. Where a section lacks a part, rest
 * measures fill the gap. Attributes are added to the XML writer before the element that carries
 * them is opened.
 */
#include "interchange/musicxml/MusicXmlExport.h"

#include "framework/xmlwriter/XMLWriter.h"
#include "interchange/musicxml/MusicXmlNotes.h"

#include <algorithm>
#include <map>

namespace {

const CString kMusicXml(u"MusicXML");

// Indexes 0 to 8 give channels 1 to 9, 9 to 14 give 11 to 16, and 15 starts again at 1.
int MidiChannel(int index)
{
    // Channel 10 is the percussion channel of General MIDI.
    const int c = index % 15 + 1;
    return c >= 10 ? c + 1 : c;
}

// The id joins the definition counted from 1 and the staff counted from 0, as in P1-0. It must
// stay equal to the id WriteMusicXmlSections puts on the part element, or the list and the music
// no longer match.
void WriteScorePart(XMLWriter& w, const CInstrumentDlg& d, int index, int staff)
{
    w.AddAttribute(u"id", CString::Formatted("P%d-%d", index + 1, staff));
    w.OpenElement(u"score-part");
    w.WriteElement(u"part-name", CString::Formatted("Part %d - ", index + 1) + d.GetName());
    const CString instrument = CString::Formatted("P%d-I%d-%d", index + 1, index + 1, staff);
    w.AddAttribute(u"id", instrument);
    w.OpenElement(u"score-instrument");
    w.WriteElement(u"instrument-name", d.GetName());
    w.CloseElement(u"score-instrument");
    w.AddAttribute(u"id", instrument);
    w.OpenElement(u"midi-instrument");
    w.WriteIntElement(u"midi-channel", MidiChannel(index));
    // MusicXML numbers programs from 1 to 128, so a stored 0 is written as 1.
    w.WriteIntElement(u"midi-program", d.m_midi.m_program % 128 + 1);
    w.CloseElement(u"midi-instrument");
    w.CloseElement(u"score-part");
}

bool SaneMetre(int n, int d)
{
    // The last test accepts powers of two only: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails.
    return n > 0 && n < 100 && d > 0 && d <= 64 && (d & (d - 1)) == 0;
}

void WriteKeyAndTime(XMLWriter& w, const CSystemArray& s)
{
    w.OpenElement(u"key");
    const int count = std::clamp(s.m_key.GetCount(), 0, 7);
    // The sign carries the direction round the circle of fifths: two flats are -2, two sharps 2.
    w.WriteIntElement(u"fifths", s.m_key.IsFlats() ? -count : count);
    w.WriteElement(u"mode", s.m_key.IsMinor() ? u"minor" : u"major");
    w.CloseElement(u"key");
    // Both numbers are replaced together, so an unusable 5/6 is written as 4/4 and not as 5/4.
    const bool sane = SaneMetre(s.m_metreNumerator, s.m_metreDenominator);
    w.OpenElement(u"time");
    w.WriteIntElement(u"beats", sane ? s.m_metreNumerator : 4);
    w.WriteIntElement(u"beat-type", sane ? s.m_metreDenominator : 4);
    w.CloseElement(u"time");
}

// The definition is null when the section lacks the part being written; the tempo still goes out,
// without the dynamics.
void WriteTempo(XMLWriter& w, const CSystemArray& s, const CInstrumentDlg* d)
{
    static const char16_t* const kWords[7] = {u"Presto",   u"Allegro", u"Allegretto", u"Andante",
                                              u"Moderato", u"Largo",   u"Lento"};
    w.AddAttribute(u"placement", u"above");
    w.OpenElement(u"direction");
    w.OpenElement(u"direction-type");
    w.AddAttribute(u"font-weight", u"bold");
    w.AddAttribute(u"relative-x", u"-40");
    w.WriteElement(u"words", kWords[std::clamp(s.m_movementWord, 0, 6)]);
    w.CloseElement(u"direction-type");
    // MusicXML counts the tempo in quarter notes a minute.
    const int quarters = s.TempoBpm() * CSystemArray::TempoUnitTicks(s.TempoUnit()) / 192;
    // With 60 beats a minute and a unit of 384 ticks, 60 * 384 / 192 gives 120. The division drops
    // fractions, and a result of 0 leaves the attribute out.
    if (quarters > 0) w.AddIntAttribute(u"tempo", quarters);
    // Dynamics are a percentage of a forte, MIDI velocity 90.
    if (d) w.AddIntAttribute(u"dynamics", d->m_midi.m_pressure * 100 / 90);
    w.WriteEmptyElement(u"sound");
    w.CloseElement(u"direction");
}

void WriteCredits(XMLWriter& w, const CSystemArray& s)
{
    // Without a title no credit is written at all, even when the author or comments block has
    // text.
    if (s.m_titleBlock.m_text.IsEmpty()) return;
    struct Words {
        const CTrackText* block;
        const char16_t* values[7];
    };
    const Words words[3] = {
        {&s.m_titleBlock, {u"624", u"1500", u"14", u"bold", u"center", u"center", u"top"}},
        {&s.m_authorBlock, {u"124", u"1450", u"12", u"bold", u"left", u"left", u"top"}},
        {&s.m_commentsBlock, {u"1124", u"1450", u"12", u"bold", u"right", u"center", u"top"}},
    };
    static const char16_t* const kNames[7] = {u"default-x", u"default-y", u"font-size", u"font-weight",
                                              u"halign",    u"justify",   u"valign"};
    w.AddAttribute(u"page", u"1");
    w.OpenElement(u"credit");
    for (const Words& line : words) {
        for (int k = 0; k < 7; ++k) w.AddAttribute(kNames[k], line.values[k]);
        w.WriteElement(u"credit-words", line.block->m_text);
    }
    w.CloseElement(u"credit");
}

// Null means that the section has no such definition or staff; WriteMusicXmlSections then fills
// the part with rests.
const CClef* StaffOf(const CSystemArray& s, int definition, int staff)
{
    if (definition >= s.m_definitions.GetSize()) return nullptr;
    const CInstrumentDlg* d = s.m_definitions.GetAt(definition);
    if (!d || staff >= d->GetStaffCount()) return nullptr;
    return d->GetStaff(staff);
}

// The measure lengths of a section, as its first part writes them.
std::vector<int> MeasureLengths(const CSystemArray& s)
{
    // The lengths are a by-product of writing the music, so the voice is written to an in-memory
    // writer whose text is thrown away.
    XMLWriter scratch(kMusicXml);
    scratch.OpenInMemory();
    MusicXmlPartWriter part(scratch);
    for (int i = 0; i < s.m_definitions.GetSize(); ++i) {
        const CClef* staff = StaffOf(s, i, 0);
        // Definitions without a first staff are passed over; the first one that has it settles the
        // lengths, and a section with none gives an empty list.
        if (!staff) continue;
        part.BeginSection(&s.m_definitions.GetAt(i)->m_tab, staff->IsTablature(), nullptr);
        part.WriteVoiceMusicXml(FirstVoiceOf(s, i));
        part.Finish();
        return part.SectionMeasures();
    }
    return {};
}

} // namespace

void WriteMusicXmlDocumentType(XMLWriter& w)
{
    w.WriteRaw("<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 2.0 Partwise//EN\" "
               "\"http://www.musicxml.org/dtds/partwise.dtd\">");
}

void WriteMusicXmlPartList(XMLWriter& w, const CInstrumentDlg& d, int index)
{
    for (int j = 0; j < d.GetStaffCount(); ++j) WriteScorePart(w, d, index, j);
}

// MusicXML fixes the order inside attributes: divisions, key and time come first, written by the
// caller, then the clef, then the staff details or the transposition.
void WriteMusicXmlAttributes(XMLWriter& w, const CInstrumentDlg& d, int staffIndex)
{
    const CClef* staff = d.GetStaff(staffIndex);
    w.OpenElement(u"clef");
    if (staff->IsTablature()) {
        w.WriteElement(u"sign", u"TAB");
        w.WriteIntElement(u"line", 5);
    } else {
        static const char16_t* const kSigns[4] = {u"G", u"G", u"F", u"C"};
        static const int kLines[4] = {2, 2, 4, 3};
        const int kind = staff->m_clef >= 0 && staff->m_clef <= 3 ? staff->m_clef : 1;
        w.WriteElement(u"sign", kSigns[kind]);
        w.WriteIntElement(u"line", kLines[kind]);
        if (kind == CClef::clefG8) w.WriteIntElement(u"clef-octave-change", -1);
    }
    w.CloseElement(u"clef");
    if (staff->IsTablature()) {
        d.m_tab.WriteStaffDetails(w, 0);
    } else if (d.m_key.m_transposition != 0) {
        w.OpenElement(u"transpose");
        w.WriteIntElement(u"chromatic", d.m_key.m_transposition);
        w.CloseElement(u"transpose");
    }
}

std::vector<const nChord*> FirstVoiceOf(const CSystemArray& s, int definition)
{
    return VoiceOf(s, definition, 0);
}

// Joins one voice of a definition across all systems of the section. The result points into the
// section, which must outlive it; systems without the definition add nothing.
std::vector<const nChord*> VoiceOf(const CSystemArray& s, int definition, int voiceIndex)
{
    std::vector<const nChord*> voice;
    for (int k = 0; k < s.GetSize(); ++k) {
        const CStaveArray* system = s.GetAt(k);
        if (!system || definition >= system->GetSize() || !system->GetAt(definition)) continue;
        const CInstrument* part = system->GetAt(definition);
        for (const nChord* c : voiceIndex ? part->m_voice2 : part->m_voice1) voice.push_back(c);
        // The section's own m_systemBreak stands between systems as a marker, recognised by its
        // address. Trailing markers are removed below, so a voice with no chords in any system
        // comes back empty.
        voice.push_back(&s.m_systemBreak);
    }
    while (!voice.empty() && voice.back() == &s.m_systemBreak) voice.pop_back();
    return voice;
}

void WriteMusicXmlSections(XMLWriter& w, const std::vector<const CSystemArray*>& sections)
{
    if (sections.empty()) return;
    WriteCredits(w, *sections.front());

    // The parts: every (definition, staff) that any section has, described
    // by the first section that has it.
    std::map<std::pair<int, int>, const CInstrumentDlg*> parts;
    for (const CSystemArray* s : sections)
        for (int i = 0; i < s->m_definitions.GetSize(); ++i)
            if (const CInstrumentDlg* d = s->m_definitions.GetAt(i))
                for (int j = 0; j < d->GetStaffCount(); ++j) parts.emplace(std::make_pair(i, j), d);
    // The map is sorted by definition and then staff, and the part elements below follow the same
    // order.
    w.OpenElement(u"part-list");
    for (const auto& [key, d] : parts) WriteScorePart(w, *d, key.first, key.second);
    w.CloseElement(u"part-list");

    std::vector<std::vector<int>> lengths(sections.size());
    // A separate flag is needed because an empty list is a valid result. Each section is measured
    // once at most, however many parts it lacks.
    std::vector<bool> measured(sections.size(), false);
    for (const auto& entry : parts) {
        // Plain variables: lambdas below capture them, which a structured
        // binding does not allow everywhere.
        const int i = entry.first.first;
        const int j = entry.first.second;
        w.AddAttribute(u"id", CString::Formatted("P%d-%d", i + 1, j));
        w.OpenElement(u"part");
        MusicXmlPartWriter part(w);
        // Lives outside the section loop, so the divisions are stated once per part while key,
        // time and clef are given again for later sections.
        bool described = false;
        for (size_t k = 0; k < sections.size(); ++k) {
            const CSystemArray& s = *sections[k];
            const CClef* staff = StaffOf(s, i, j);
            const CInstrumentDlg* d = staff ? s.m_definitions.GetAt(i) : nullptr;
            // Handed to the part writer as a callback. It captures by reference, and with no
            // definition it leaves out the clef and the dynamics.
            auto head = [&] {
                w.OpenElement(u"attributes");
                if (!described) w.WriteIntElement(u"divisions", kMusicXmlDivisions);
                WriteKeyAndTime(w, s);
                if (d) WriteMusicXmlAttributes(w, *d, j);
                w.CloseElement(u"attributes");
                described = true;
                WriteTempo(w, s, d);
            };
            if (d) {
                part.BeginSection(&d->m_tab, staff->IsTablature(), head);
                // Every staff of a definition gets the same two voices; what differs is the clef
                // and whether it is written as tablature.
                part.WriteVoiceMusicXml(FirstVoiceOf(s, i), VoiceOf(s, i, 1));
            } else {
                if (!measured[k]) {
                    lengths[k] = MeasureLengths(s);
                    measured[k] = true;
                }
                part.BeginSection(nullptr, false, head);
                // Rests of the section's own measure lengths keep this part in step with the parts
                // that do have music here.
                part.WriteRestMeasures(lengths[k]);
            }
        }
        part.Finish();
        w.CloseElement(u"part");
    }
}
