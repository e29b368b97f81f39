#include "interchange/ownxml/OwnXmlMeasures.h"

#include "interchange/xmlwriter/XMLWriter.h"
#include "model/export/MetaEventXml.h"
#include "model/export/PartXml.h"

namespace {

constexpr int kSlurStopType = 35;

// Bits 4-6 and 8-11 of a chord's flags word as attributes.
void AddChordAttributes(XMLWriter& w, const nChord& c)
{
    switch ((c.flags >> 4) & 7) {
    case 2: w.AddAttribute(u"end-group", u"true"); break;
    case 3: w.AddAttribute(u"tie-group", u"true"); break;
    case 5: w.AddAttribute(u"font-size", u"smaller"); break;
    case 6: w.AddAttribute(u"font-size", u"bigger"); break;
    default: break;
    }
    if (c.flags & 0x80) w.AddAttribute(u"flag-direction", u"reverse");
    static constexpr const char16_t* kDisplay[16][2] = {
        {nullptr, nullptr},           {u"visible", u"false"},         {u"flag-show", u"always"},
        {u"flag-show", u"false"},     {u"slash-chord", u"true"},      {u"flag-tied", u"true"},
        {u"alternate-glyphs", u"true"}, {u"default-x", u"-10"},       {u"default-x", u"10"},
        {u"bracketted", u"left"},     {u"bracketted", u"right"},      {u"bracketted", u"both"},
        {u"flag-group-set", u"switch"}, {u"tremolo", u"2"},           {u"tremolo", u"3"},
        {u"tremolo", u"4"}};
    const auto& display = kDisplay[(c.flags >> 8) & 15];
    if (display[0]) w.AddAttribute(display[0], display[1]);
    if (c.groupIndex == 0) w.AddAttribute(u"flag-group", u"open");
    w.AddIntAttribute(u"duration", c.DurationTicks() / 12);
    const int strum = c.extraFlags & 15;
    if (strum == 1) w.AddAttribute(u"strum", u"down");
    else if (strum >= 2) w.AddAttribute(u"strum", u"up");
}

void WritePluck(XMLWriter& w, const char16_t* text, std::initializer_list<std::pair<const char16_t*, const char16_t*>> attributes)
{
    for (const auto& [name, value] : attributes) w.AddAttribute(name, value);
    w.WriteElement(u"pluck", text);
}

void WriteRightHand(XMLWriter& w, int code)
{
    switch (code) {
    case 1:
    case 3:
    case 5: WritePluck(w, code == 3 ? u"third" : u"index", {{u"placement", u"below"}}); break;
    case 2:
    case 14: WritePluck(w, u"medius", {{u"default-x", u"-10"}}); break;
    case 4:
    case 12: WritePluck(w, u"thumb", {}); break;
    case 7: WritePluck(w, u"medius", {{u"placement", u"below"}, {u"default-x", u"-10"}}); break;
    case 8: w.WriteEmptyElement(u"up-bow"); break;
    case 9: w.WriteEmptyElement(u"down-bow"); break;
    case 10: WritePluck(w, u"index", {{u"default-x", u"10"}, {u"placement", u"below"}}); break;
    case 11:
    case 15: WritePluck(w, u"third", {}); break;
    case 13: WritePluck(w, u"index", {}); break;
    default: break;
    }
}

void WriteLeftHand(XMLWriter& w, int code)
{
    if (code >= 1 && code <= 4) w.WriteIntElement(u"fingering", code);
    else if (code == 5) w.WriteIntElement(u"fingering", 0);
    else if (code == 6) w.WriteEmptyElement(u"open-string");
    else if (code == 11 || code == 12) w.WriteElement(u"tap", u"T");
}

void WriteOrnament(XMLWriter& w, int code)
{
    struct Row {
        int code;
        const char16_t* element;
        const char16_t* a1;
        const char16_t* v1;
        const char16_t* a2;
        const char16_t* v2;
    };
    static constexpr Row kRows[] = {
        {1, u"appogiatura", u"placement", u"below", u"steal-time-previous", u"20%"},
        {65, u"appogiatura", u"placement", u"above", u"steal-time-previous", u"20%"},
        {5, u"accaciatura", u"direction", u"ascending", u"steal-time-previous", u"10%"},
        {69, u"accaciatura", u"direction", u"descending", u"steal-time-previous", u"10%"},
        {33, u"coule", u"direction", u"ascending", u"steal-time-following", u"10%"},
        {97, u"coule", u"direction", u"descending", u"steal-time-following", u"10%"},
        {36, u"double-coule", u"direction", u"ascending", u"steal-time-following", u"10%"},
        {100, u"double-coule", u"direction", u"descending", u"steal-time-following", u"10%"},
        {2, u"mordent", u"placement", u"above", nullptr, nullptr},
        {66, u"inverted-mordent", u"placement", u"above", nullptr, nullptr},
        {4, u"trill-mark", u"placement", u"above", nullptr, nullptr},
        {68, u"trill-mark", u"placement", u"below", nullptr, nullptr},
        {34, u"turn", u"placement", u"above", nullptr, nullptr},
        {98, u"inverted-turn", u"placement", u"above", nullptr, nullptr},
        {18, u"tremolo", nullptr, nullptr, nullptr, nullptr},
        {17, u"other-ornament", u"type", u"accent", nullptr, nullptr},
        {22, u"other-ornament", u"type", u"asterisk", nullptr, nullptr},
    };
    for (const Row& r : kRows)
        if (r.code == code) {
            if (r.a1) w.AddAttribute(r.a1, r.v1);
            if (r.a2) w.AddAttribute(r.a2, r.v2);
            w.WriteEmptyElement(r.element);
            return;
        }
    w.WriteEmptyElement(u"other-ornament");
}

void WriteTechnicals(XMLWriter& w, const nNotes& note, int noteIndex)
{
    const int slur = note.links & 0xFF;
    if (slur) {
        w.AddAttribute(u"type", u"start");
        w.AddIntAttribute(u"number", noteIndex + 1);
        if (slur & 0x80) w.AddAttribute(u"placement", u"above");
        if (slur & 0x40) w.AddAttribute(u"direction", u"descending");
        else if (slur & 0x38) w.AddAttribute(u"direction", u"ascending");
        w.AddIntAttribute(u"horizontal_steps", (slur & 7) + 1);
        w.AddIntAttribute(u"vertical_steps", (slur >> 3) & 7);
        w.WriteEmptyElement(u"slur");
    }
    switch ((note.links >> 8) & 15) {
    case 1:
    case 2:
        w.OpenElement(u"technical");
        w.AddAttribute(u"type", ((note.links >> 8) & 15) == 1 ? u"stop" : u"start");
        w.WriteEmptyElement(((note.links >> 8) & 15) == 1 ? u"pull-off" : u"hammer-on");
        w.CloseElement();
        break;
    case 3:
    case 4:
        w.AddAttribute(u"type", u"start");
        w.AddAttribute(u"line-type", ((note.links >> 8) & 15) == 3 ? u"wavy" : u"straight");
        w.WriteEmptyElement(u"slide");
        break;
    case 5:
    case 6:
        w.OpenElement(u"technical");
        w.OpenElement(u"bend");
        w.WriteElement(u"bend-alter", ((note.links >> 8) & 15) == 5 ? u"1" : u"-1");
        w.CloseElement();
        w.CloseElement();
        break;
    default: break;
    }
    const int articulation = (note.links >> 12) & 7;
    if (articulation >= 3) {
        w.OpenElement(u"articulations");
        switch (articulation) {
        case 3:
        case 4:
            w.AddAttribute(u"placement", u"above");
            w.AddAttribute(u"default-x", articulation == 3 ? u"10" : u"-10");
            w.WriteEmptyElement(u"detached-legato");
            break;
        case 5:
            w.AddAttribute(u"placement", u"below");
            w.WriteEmptyElement(u"tenuto");
            break;
        case 6: w.WriteEmptyElement(u"staccato"); break;
        case 7:
            w.AddAttribute(u"type", u"verticalbar");
            w.WriteEmptyElement(u"liaison");
            break;
        default: break;
        }
        w.CloseElement();
    }
    if (note.ornament == 17) {
        w.OpenElement(u"articulations");
        w.WriteEmptyElement(u"accent");
        w.CloseElement();
    }
}

// Whether the technique word holds anything to write: the melody bit and
// the hidden-note code 11 are written on the note element instead.
bool HasTechnique(const nNotes& note)
{
    const int code = (note.links >> 8) & 15;
    return (note.links & 0xFF) || (code != 0 && code != 11) || ((note.links >> 12) & 7) >= 3;
}

} // namespace

SlurStops PrepareSlurStops(const nChordArray& voice)
{
    SlurStops stops;
    const int n = voice.GetSize();
    for (int i = 0; i < n; ++i) {
        const nChord* c = voice.GetAt(i);
        if (!c || !c->IsOrdinary()) continue;
        for (int j = 0; j < c->notes.GetSize(); ++j) {
            const nNotes* note = c->notes.GetAt(j);
            if (!note || (note->links & 0xFF) == 0) continue;
            int remaining = (note->links & 7) + 1;
            for (int k = i + 1; k < n; ++k) {
                const nChord* t = voice.GetAt(k);
                if (!t || !t->IsOrdinary() || --remaining > 0) continue;
                stops[t].push_back(SlurStop{j, note->links & 0xFF});
                break;
            }
        }
    }
    return stops;
}

CString MakeSlurStopText(const SlurStop& stop)
{
    return CString::Formatted("<slur placement=\"%s\" number=\"%d\" type=\"stop\" />",
                              (stop.slurField & 0x80) ? "above" : "below", stop.noteIndex + 1);
}

void WriteOwnNotationsXml(XMLWriter& w, const nNotes& note, int noteIndex, const std::vector<const SlurStop*>& stops)
{
    if (note.ornament == 0 && note.fingering == 0 && stops.empty() && !HasTechnique(note)) return;
    w.OpenElement(u"notations");
    for (const SlurStop* s : stops) w.WriteRaw(MakeSlurStopText(*s));
    if (note.fingering) {
        w.OpenElement(u"technical");
        WriteRightHand(w, note.fingering & 15);
        WriteLeftHand(w, note.fingering >> 4);
        w.CloseElement();
    }
    if (note.ornament) {
        w.OpenElement(u"ornaments");
        WriteOrnament(w, note.ornament);
        w.CloseElement(u"ornaments");
    }
    WriteTechnicals(w, note, noteIndex);
    w.CloseElement();
}

void WriteNotesXml(XMLWriter& w, const nChord& chord, const CTabInstrument* tab, const std::vector<SlurStop>* stops)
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
        if (!note) continue;
        w.AddIntAttribute(u"pitch", note->pitch);
        if (note->links & 0x8000) w.AddAttribute(u"type", u"melody");
        if (((note->links >> 8) & 15) == 11) w.AddAttribute(u"visible", u"false");
        w.OpenElement(u"note");
        w.AddIntAttribute(u"string", note->course);
        w.AddIntAttribute(u"fret", note->pitch - (tab ? tab->GetOpenPitch(note->course) : 0) - 23);
        w.OpenElement(u"tab");
        CString sign;
        if (tab && tab->GetFretText(note->pitch, note->course, sign)) w.WriteRaw(XMLWriter::EscapeText(sign));
        w.CloseElement();
        // Every stop is written; one whose note is missing goes on the last note.
        std::vector<const SlurStop*> mine;
        if (stops)
            for (const SlurStop& s : *stops)
                if (s.noteIndex == j || (s.noteIndex >= count && j == count - 1)) mine.push_back(&s);
        WriteOwnNotationsXml(w, *note, j, mine);
        w.CloseElement(u"note");
    }
}

void WriteOwnBarlineXml(XMLWriter& w, const nChord& c)
{
    if (!c.IsBarLine()) return;
    const bool b = (c.flags & 0x80) != 0;
    const int s = (c.flags >> 4) & 7;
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
    if (b && (s == 0 || s == 2)) barline(u"right", u"light-heavy", u"backward");
    if (b && s == 3) {
        barline(u"right", u"light-heavy", nullptr);
        return;
    }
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
    if (b && s == 0) return;
    if (b && (s == 1 || s == 2)) {
        barline(u"left", u"light-heavy", u"forward");
        return;
    }
    w.AddAttribute(u"location", u"left");
    w.OpenElement(u"barline");
    if (masked == 17) w.AddAttribute(u"color", u"red");
    w.WriteElement(u"bar-style", masked == 49 ? u"light-light" : (b && s == 4) ? u"dotted" : u"regular");
    w.CloseElement();
}

void WriteChordXml(XMLWriter& w, const nChord& chord, const CTabInstrument* tab, const SlurStops& stops)
{
    if (chord.IsBarLine()) {
        WriteOwnBarlineXml(w, chord);
        return;
    }
    if (!chord.IsOrdinary()) return;
    AddChordAttributes(w, chord);
    w.OpenElement(u"chord");
    const auto it = stops.find(&chord);
    WriteNotesXml(w, chord, tab, it == stops.end() ? nullptr : &it->second);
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
    const SlurStops stops = PrepareSlurStops(voice);
    w.OpenElement(u"measure");
    for (const nChord* c : voice)
        if (c) WriteChordXml(w, *c, tab, stops);
    w.CloseElement(u"measure");
}

void InstallMeasureXmlWriter()
{
    SetMeasureXmlWriter([](const nChordArray& voice, const CTabInstrument* tab, XMLWriter& w) {
        WriteMeasureXml(w, voice, tab);
    });
}

namespace {
const bool kInstalled = (InstallMeasureXmlWriter(), true);
} // namespace
