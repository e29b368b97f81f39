/*
 * Writes the instrument as XML in two forms: WriteXML describes staff, flags, all courses and the
 * alfabeto chart, while WriteStaffDetails emits the MusicXML staff-details element for the line
 * courses alone. Attributes are added before the call that opens or writes their element, so the
 * order of these lines decides which element carries them.
 */
#include "framework/xmlwriter/XMLWriter.h"
#include "model/instruments/TabInstrument.h"

#include <algorithm>

void CTabInstrument::WriteXML(XMLWriter& w) const
{
    w.AddAttribute(u"style", GetStyleName());
    w.AddAttribute(u"frets-layout", m_fretScale == fretsDulcimer ? u"diatonic" : u"chromatic");
    w.OpenElement(u"tablature-staff");

    w.AddIntAttribute(u"spacing", m_deviceSpacings[1]);
    w.AddIntAttribute(u"thickness", 2);
    w.AddAttribute(u"glyph-justification", m_drawOnLines ? u"between-lines" : u"across-lines");
    w.AddAttribute(u"top-line", m_style == styleItalian ? u"bass" : u"treble");
    w.WriteIntElement(u"lines", GetLineCourses());

    w.AddAttribute(u"placement", m_flagGrouping == 2 ? u"below-staff" : u"above-staff");
    // Any grouping other than 0 counts as linked, hidden flags included.
    w.AddAttribute(u"style", m_flagGrouping == 0 ? u"detached" : u"linked");
    w.AddIntAttribute(u"justification", 60);
    w.WriteEmptyElement(u"flags");

    w.WriteElement(u"descriptor", u"TAB");
    w.WriteFontElement(u"tab-font", m_tabFont.GetXmlFontInfo());
    w.CloseElement(u"tablature-staff");

    w.OpenElement(u"tuning");
    for (int c = 0; c < GetCourseCount(); ++c) {
        w.AddIntAttribute(u"string", c + 1);
        w.AddIntAttribute(u"midi-value", m_tuning.GetOpenMidi(c));
        CString note = GetCoursePitchName(c);
        // Natural names carry a padding blank: MIDI 60 is "C 5" and is written as "C5". The octave
        // here is MIDI / 12, one more than the MusicXML octave written by WriteStaffDetails.
        note.Remove(u' ');
        w.AddAttribute(u"note", note);
        if (c >= GetLineCourses()) w.AddAttribute(u"diapason", u"true");
        w.WriteEmptyElement(u"string");
    }
    w.CloseElement(u"tuning");

    // The callback turns a MIDI pitch into a fret. Open pitches are stored 23 below MIDI, so MIDI
    // 48 on a course with open pitch 20 is fret 48 - 20 - 23 = 5.
    m_alfabeto.WriteXml(w, [this](int pitch, int course) { return pitch - GetOpenPitch(course) - 23; });
}

void CTabInstrument::WriteStaffDetails(XMLWriter& w, int staff) const
{
    const int style = m_style & 7;
    w.AddAttribute(u"show-frets", (style == styleFrench || style == styleMixed) ? u"letters" : u"numbers");
    w.AddIntAttribute(u"number", staff + 1);
    w.OpenElement(u"staff-details");
    const int lines = GetLineCourses();
    w.WriteIntElement(u"staff-lines", lines);
    for (int line = 1; line <= lines; ++line) {
        // Line 1 is the lowest line course.
        const nTuning::Course c = m_tuning.GetCourse(lines - line);
        // A course tuned to MIDI 0 keeps 233 in its byte (0 - 23): the
        // sounding pitch is the byte's wrap-around, within MIDI's range.
        const int midi = (c.pitch + 23) & 0x7F;
        // The octave below is taken from the pitch without its accidental, so it belongs to the
        // written letter: a C flat at MIDI 59 gives (59 + 1) / 12 - 1 = 4.
        const int alter = c.accidental == '#' ? 1 : c.accidental == 'b' ? -1 : 0;
        // MusicXML spells the course as written, with its octave counted
        // from middle C = 4; an 'H' course sounds as the A above.
        char16_t step = c.letter ? c.letter : u'C';
        if (step == u'H') step = u'A';
        w.AddIntAttribute(u"line", line);
        w.OpenElement(u"staff-tuning");
        w.WriteElement(u"tuning-step", CString(step));
        if (alter != 0) w.WriteIntElement(u"tuning-alter", alter);
        // MusicXML's octaves run from 0 to 9.
        w.WriteIntElement(u"tuning-octave", std::clamp((midi - alter) / 12 - 1, 0, 9));
        w.CloseElement(u"staff-tuning");
    }
    w.WriteIntElement(u"capo", 0);
    w.CloseElement(u"staff-details");
}
