/*
 * Writes one voice as measures, chords and notes of the own XML, and registers that writer as a
 * callback. WriteMeasureXml plans the slurs of the whole voice, opens the first measure and hands
 * on each chord. Bar lines in the voice close the current measure and open the next, so one
 * measure is open throughout and the last is closed at the end. Attributes wait in the writer for
 * the next element, which fixes the order of many calls.
 */
#include "interchange/ownxml/OwnXmlMeasures.h"

#include "framework/xmlwriter/XMLWriter.h"
#include "model/export/MetaEventXml.h"
#include "model/export/PartXml.h"

namespace {

// SlurPlan works out the slur ends and they are written with the notes, so WriteChordXml passes
// over events of this type.
constexpr int kSlurStopType = 35;

// Bits 4-6 and 8-11 of a chord's flags word as attributes.
void AddChordAttributes(XMLWriter& w, const nChord& c)
{
    // The caller must open chord straight after, to take these attributes. Flags 0x0A20 have 2 in
    // bits 4-6 and 10 in bits 8-11, giving end-group "true" and bracketted "right".
    switch ((c.flags >> 4) & 7) {
    case 2: w.AddAttribute(u"end-group", u"true"); break;
    case 3: w.AddAttribute(u"tie-group", u"true"); break;
    case 5: w.AddAttribute(u"font-size", u"smaller"); break;
    case 6: w.AddAttribute(u"font-size", u"bigger"); break;
    default: break;
    }
    if (c.flags & 0x80) w.AddAttribute(u"flag-direction", u"reverse");
    static constexpr const char16_t* kDisplay[16][2] = {{nullptr, nullptr},
                                                        {u"visible", u"false"},
                                                        {u"flag-show", u"always"},
                                                        {u"flag-show", u"false"},
                                                        {u"slash-chord", u"true"},
                                                        {u"flag-tied", u"true"},
                                                        {u"alternate-glyphs", u"true"},
                                                        {u"default-x", u"-10"},
                                                        {u"default-x", u"10"},
                                                        {u"bracketted", u"left"},
                                                        {u"bracketted", u"right"},
                                                        {u"bracketted", u"both"},
                                                        {u"flag-group-set", u"switch"},
                                                        {u"tremolo", u"2"},
                                                        {u"tremolo", u"3"},
                                                        {u"tremolo", u"4"}};
    const auto& display = kDisplay[(c.flags >> 8) & 15];
    if (display[0]) w.AddAttribute(display[0], display[1]);
    if (c.groupIndex == 0) w.AddAttribute(u"flag-group", u"open");
    // Whole-number division: a remainder below 12 ticks is dropped.
    w.AddIntAttribute(u"duration", c.DurationTicks() / 12);
    const int strum = c.extraFlags & 15;
    if (strum == 1)
        w.AddAttribute(u"strum", u"down");
    else if (strum >= 2)
        w.AddAttribute(u"strum", u"up");
}

} // namespace

void WriteNotesXml(XMLWriter& w, const nChord& chord, const CTabInstrument* tab, const SlurPlan& slurs)
{
    if (chord.notes.IsEmpty()) {
        w.OpenElement(u"note");
        w.WriteEmptyElement(u"rest");
        w.CloseElement();
        return;
    }
    const int count = chord.notes.GetSize();
    for (int j = 0; j < count; ++j) {
        const nNotes* note = chord.notes.GetAt(j);
        // Skipped without renumbering, since j must stay the index the slur plan used.
        if (!note) continue;
        w.AddIntAttribute(u"pitch", note->pitch);
        if (note->links & 0x8000) w.AddAttribute(u"type", u"melody");
        if (((note->links >> 8) & 15) == 11) w.AddAttribute(u"visible", u"false");
        w.OpenElement(u"note");
        w.AddIntAttribute(u"string", note->course);
        // Pitch 40 on a course whose open pitch is 15 gives fret 2. Without an instrument the open
        // pitch counts as 0.
        w.AddIntAttribute(u"fret", note->pitch - (tab ? tab->GetOpenPitch(note->course) : 0) - 23);
        w.OpenElement(u"tab");
        CString sign;
        if (tab && tab->GetFretText(note->pitch, note->course, sign)) w.WriteRaw(XMLWriter::EscapeText(sign));
        w.CloseElement();
        // A slur whose end lies beyond this system's voice still shows its start.
        int number = slurs.StartNumber(&chord, j);
        // j + 1 is what kNoteIndex numbering would have given, so such a start is numbered like
        // the others.
        if (!number && SlurField(*note)) number = j + 1;
        const std::vector<SlurStopMark> stops = slurs.StopsOn(&chord, j);
        if (HasNotations(*note, stops, number)) WriteNotationsXml(w, *note, j, stops, number);
        w.CloseElement(u"note");
    }
}

void WriteOwnBarlineXml(XMLWriter& w, const nChord& c)
{
    if (!c.IsBarLine()) return;
    const bool b = (c.flags & 0x80) != 0;
    const int s = (c.flags >> 4) & 7;
    // Bits 2 and 3 are cleared so that they do not affect the comparisons with the bar constants.
    const int masked = c.flags & 0xFFF3;
    auto barline = [&](const char16_t* location, const char16_t* style, const char16_t* repeat) {
        w.AddAttribute(u"location", location);
        w.OpenElement(u"barline");
        w.WriteElement(u"bar-style", style);
        if (repeat) {
            w.AddAttribute(u"direction", repeat);
            w.WriteEmptyElement(u"repeat");
        }
        w.CloseElement();
    };
    // This bar line belongs to the measure that is ending, so it must be written before the close
    // below. Code 2 repeats both ways: backward here, then forward in the new measure.
    if (b && (s == 0 || s == 2)) barline(u"right", u"light-heavy", u"backward");
    if (b && s == 3) {
        barline(u"right", u"light-heavy", nullptr);
        return;
    }
    // A bar with rhythm 128 stays inside the current measure. The first measure, opened by
    // WriteMeasureXml, carries no number.
    if (c.rhythm != 128) {
        w.CloseElement(u"measure");
        w.AddIntAttribute(u"number", c.barIndex);
        w.OpenElement(u"measure");
    }
    if (masked == nChord::kContinuationBar) {
        w.AddAttribute(u"new-system", u"yes");
        w.WriteEmptyElement(u"print");
        return;
    }
    // The backward repeat already stands at the end of the previous bar, so no left bar line
    // follows.
    if (b && s == 0) return;
    if (b && (s == 1 || s == 2)) {
        barline(u"left", u"light-heavy", u"forward");
        return;
    }
    w.AddAttribute(u"location", u"left");
    w.OpenElement(u"barline");
    if (masked == nChord::kPlainBar) w.AddAttribute(u"color", u"red");
    w.WriteElement(u"bar-style", masked == nChord::kDoubleBar ? u"light-light"
                                 : (b && s == 4)              ? u"dotted"
                                                              : u"regular");
    w.CloseElement();
}

void WriteChordXml(XMLWriter& w, const nChord& chord, const CTabInstrument* tab, const SlurPlan& slurs)
{
    if (chord.IsBarLine()) {
        WriteOwnBarlineXml(w, chord);
        return;
    }
    // Entries that are neither bar lines nor ordinary chords write nothing, and their events are
    // passed over too.
    if (!chord.IsOrdinary()) return;
    AddChordAttributes(w, chord);
    w.OpenElement(u"chord");
    WriteNotesXml(w, chord, tab, slurs);
    for (const CMetaEvent* e : chord.events) {
        if (!e || e->type == kSlurStopType) continue;
        WriteMetaEventXml(*e, w);
        // A legato leaves its attributes for the next element; here that
        // would be the next chord, or a second legato's would clash with them.
        if (w.GetPendingAttributes().GetSize()) w.WriteEmptyElement(u"legato");
    }
    w.CloseElement();
}

void WriteMeasureXml(XMLWriter& w, const nChordArray& voice, const CTabInstrument* tab)
{
    // The plan needs the whole voice, since a slur can cross bar lines. It is keyed by the same
    // chord pointers that are passed on below.
    const SlurPlan slurs(std::vector<const nChord*>(voice.begin(), voice.end()), SlurPlan::kNoteIndex);
    w.OpenElement(u"measure");
    for (const nChord* c : voice)
        if (c) WriteChordXml(w, *c, tab, slurs);
    w.CloseElement(u"measure");
}

void InstallMeasureXmlWriter()
{
    SetMeasureXmlWriter(
        [](const nChordArray& voice, const CTabInstrument* tab, XMLWriter& w) { WriteMeasureXml(w, voice, tab); });
}

namespace {
// Registers the callback during static initialization; the comma expression supplies a bool after
// the void call. WriteOwnXmlDocument registers it again itself and so does not depend on this.
const bool kInstalled = (InstallMeasureXmlWriter(), true);
} // namespace
