/*
 * Keeps a tablature instrument's settings and converts between pitches, courses and fret symbols.
 * The tuning holds the open pitches, and the tuning text is formatted again from it after a parse
 * or an Assign. Two pitch scales meet here: GetCourseForPitch and PitchFromStep work in the
 * tuning's own scale, while GetPitch, GetFretText and GetLowestFret use MIDI numbers, which are 23
 * higher. Serialize writes the newest layout and also reads older ones, guided by a format marker
 * that falls as the format grows.
 */
#include "model/instruments/TabInstrument.h"

#include "framework/core/MulDiv.h"
#include "framework/core/Version.h"
#include "model/chords/Chord.h"
#include "model/instruments/InstrumentMessages.h"
#include "model/instruments/InstrumentPresets.h"

#include <algorithm>

IMPLEMENT_SERIAL(CTabInstrument, CObject, 0)

namespace {
constexpr const char16_t* kDefaultName = u"7-course Lute in G";
constexpr const char16_t* kDefaultTuning = u"GDAFCGF";
constexpr const char16_t* kFlagFontFace = u"CorvinTabFlags";

// Letter frets skip 'j'.
char16_t FretLetter(int fret)
{
    // Fret 8 gives 'i' and fret 9 gives 'k'.
    return static_cast<char16_t>(u'a' + fret + (fret >= 9 ? 1 : 0));
}

// Older tablature font names carried these prefixes.
constexpr const char16_t* kOldFontPrefixes[] = {u"TF_", u"TF "};
} // namespace

CTabInstrument::CTabInstrument()
{
    SetDefaults();
    m_flagFont.SetFace(kFlagFontFace);
}

// Resets only the name, text font zoom, spacings and tuning. Style, flag and print options keep
// their values, so calling this on a used instrument is not a full reset.
void CTabInstrument::SetDefaults()
{
    m_name = kDefaultName;
    m_textFont.m_zoom = 100.0f;
    SetSpacings(50, 25);
    m_tuning.Parse(kDefaultTuning);
    m_tuningText = m_tuning.Format();
}

// The text is replaced by the formatted tuning even when parsing reports false, so it describes
// what the tuning now holds and not what was typed.
bool CTabInstrument::SetTuningText(const CString& text)
{
    const bool ok = m_tuning.Parse(text);
    m_tuningText = m_tuning.Format();
    return ok;
}

int CTabInstrument::Assign(CTabInstrument& d) const
{
    if (&d == this) return 1;
    d.m_name = m_name;
    d.m_drawOnLines = m_drawOnLines;
    d.m_valueB = m_valueB;
    d.m_fretScale = m_fretScale;
    d.m_flagGrouping = m_flagGrouping;
    d.m_flagStyle = m_flagStyle;
    d.m_style = m_style;
    d.m_tabFont = m_tabFont;
    d.m_showFirstFlags = m_showFirstFlags;
    d.m_flagOption = m_flagOption;
    d.m_working2 = m_working2;
    d.m_tuning.Assign(m_tuning);
    // Formatted from the destination's own tuning, so it has to follow the tuning's Assign.
    d.m_tuningText = d.m_tuning.Format();
    d.m_deviceSpacings[0] = m_deviceSpacings[0];
    d.m_deviceSpacings[1] = m_deviceSpacings[1];
    d.m_colouredOrnaments = m_colouredOrnaments;
    m_alfabeto.CopyTo(d.m_alfabeto);
    d.m_textFont = m_textFont;
    d.m_showAllFlags = m_showAllFlags;
    d.m_flagOptionB = m_flagOptionB;
    d.m_flagFont = m_flagFont;
    d.m_baroqueOptions = m_baroqueOptions;
    d.m_shortTimeSignatures = m_shortTimeSignatures;
    d.m_drawOpaque = m_drawOpaque;
    d.m_diapasonStyle = m_diapasonStyle;
    d.m_valueC = m_valueC;
    d.m_staffOffsets = m_staffOffsets;
    d.m_printTuning = m_printTuning;
    d.m_letterSizeAdjust = m_letterSizeAdjust;
    // Must come after the whole font is assigned above, which would otherwise overwrite it; the
    // instrument's letter size setting wins over the font's own value.
    d.m_tabFont.m_sizeAdjust = m_letterSizeAdjust;
    d.m_timeSignatureSize = m_timeSignatureSize;
    return 1;
}

void CTabInstrument::CopyLayout(CTabInstrument& d) const
{
    if (&d == this) return;
    d.m_drawOnLines = m_drawOnLines;
    d.m_flagGrouping = m_flagGrouping;
    d.m_flagStyle = m_flagStyle;
    d.m_style = m_style;
    d.m_showFirstFlags = m_showFirstFlags;
    d.m_tabFont = m_tabFont;
    d.m_flagOption = m_flagOption;
    d.m_colouredOrnaments = m_colouredOrnaments;
    d.m_flagOptionB = m_flagOptionB;
    d.m_flagFont = m_flagFont;
    d.m_baroqueOptions = m_baroqueOptions;
    d.m_drawOpaque = m_drawOpaque;
    d.m_diapasonStyle = m_diapasonStyle;
    d.m_staffOffsets = m_staffOffsets;
    d.m_showAllFlags = m_showAllFlags;
    d.m_name = m_name;
    d.m_valueC = m_valueC;
    d.m_timeSignatureSize = m_timeSignatureSize;
    d.m_fretScale = m_fretScale;
}

void CTabInstrument::InitFromPreset(const stInstrumentPreset& preset)
{
    m_name = preset.name;
    // The tuning comes before the line courses, because their limit below is the course count of
    // this tuning: a preset asking for 7 lines on 6 courses gets 6.
    SetTuningText(preset.tuning);
    m_tabFont.m_lf.SetFaceName(preset.tabFont);
    m_tabFont.m_size = preset.layout[0] * 10;
    m_tabFont.m_afterSize = 0;
    m_tabFont.m_sizeAdjust = 0;
    m_style = preset.layout[1];
    m_tuning.SetLineCourses(std::min<int>(preset.layout[2], m_tuning.GetCourseCount()));
    m_tabFont.m_block1[1] = preset.layout[3];
    m_flagStyle = preset.layout[4];
    m_fretScale = preset.layout[5];
    m_showFirstFlags = preset.layout[6];
    m_drawOnLines = preset.layout[7];
}

int CTabInstrument::SetTuningFromString(int n, const WORD* list)
{
    if (n > 2 && !list) return 0;
    // The whole list is checked before anything is cleared, so a bad entry leaves the old tuning
    // intact. The first two entries are skipped unchecked, and with n of 2 or less the list may be
    // null and the courses are just cleared.
    for (int i = 2; i < n; ++i)
        if (list[i] >= 128) return 0;
    m_tuning.ClearCourses();
    // Courses beyond the fixed table are dropped.
    for (int i = 2; i < n && i - 2 < nTuning::kMaxCourses; ++i) {
        const int midi = list[i];
        nTuning::Course& c = m_tuning.CourseAt(i - 2);
        // The name has three parts at fixed places. MIDI 60 is "C 5": letter C, a blank stored as
        // 'n', octave 5, and pitch 60 - 23 = 37.
        const CString name = GetPitchName(midi);
        c.letter = static_cast<BYTE>(name[0]);
        c.accidental = name[1] == u' ' ? 'n' : static_cast<BYTE>(name[1]);
        c.octave = static_cast<BYTE>(name[2] - u'0');
        c.pitch = static_cast<BYTE>(midi - 23);
    }
    return 1;
}

int CTabInstrument::GetLowestOpenPitch() const
{
    int lowest = 127;
    for (int c = 0; c < GetCourseCount(); ++c) lowest = std::min(lowest, GetOpenPitch(c));
    return lowest;
}

int CTabInstrument::GetCourseIndex(int course) const
{
    // Italian style mirrors the order: with 7 courses, 0 becomes 6 and 6 becomes 0. An index
    // outside the courses comes back unchanged.
    if (m_style == styleItalian && course >= 0 && course < GetCourseCount()) return GetCourseCount() - course - 1;
    return course;
}

int CTabInstrument::GetCourseForPitch(int pitch, int afterCourse) const
{
    const int count = GetCourseCount();
    if (count == 0) return -1;
    // The upper limit is two octaves above course 0, whatever course the search starts from, so a
    // lower course can be returned with a fret above 24.
    if (pitch < GetLowestOpenPitch() || pitch > GetOpenPitch(0) + 24) return -1;
    int best = -1, bestFret = 0;
    for (int c = std::max(afterCourse + 1, 0); c < count; ++c) {
        const int fret = pitch - GetOpenPitch(c);
        if (fret == 0) return c;
        // An open course ends the search at once; otherwise the smallest fret wins and, on a tie,
        // the earlier course. With open pitches 44 and 39, pitch 46 lies at frets 2 and 7, so
        // course 0 is chosen, or course 1 when the search starts after course 0.
        if (fret > 0 && (best < 0 || fret < bestFret)) {
            best = c;
            bestFret = fret;
        }
    }
    return best;
}

int CTabInstrument::PitchFromStep(int step, int course, bool shiftHeld) const
{
    if (course < 0 || course > GetCourseCount()) return 255;
    const int open = GetOpenPitch(course);
    // On a chromatic fretboard a step is one semitone and the shift key has no effect.
    if (m_fretScale != fretsDulcimer) return open + step;
    static constexpr int kDiatonic[10] = {0, 2, 4, 5, 7, 9, 10, 12, 14, 16};
    int octave = step / 7;
    // Division truncates toward zero, so negative steps need rounding down to keep the table index
    // within 0 to 6. Step -1 gives octave -1 and index 6, hence 10 - 12 = 2 semitones below the
    // open course; step 8 gives 2 + 12 = 14 above it.
    if (step < 0 && step % 7 != 0) --octave;
    return kDiatonic[step - 7 * octave] + open + 12 * octave + (shiftHeld ? 1 : 0);
}

int CTabInstrument::GetPitch(char16_t ch, int course) const
{
    const int pitch = TabLetterToPitch(ch, course, m_tuning);
    // The test for a negative result precedes the cast, which would turn -1 into 255.
    return pitch < 0 ? -1 : static_cast<BYTE>(pitch);
}

bool CTabInstrument::DulcimerFretText(int semitones, CString& text)
{
    if (semitones < 0) return false;
    static constexpr int kFrets[9] = {0, 2, 4, 5, 7, 9, 10, 12, 14};
    const int octave = semitones / 12;
    const int rest = semitones % 12;
    int k = 0;
    for (int i = 0; i < 9; ++i)
        if (kFrets[i] <= rest) k = i;
    // Seven frets make an octave. For 15 semitones the octave is 1 and the rest 3; the nearest
    // fret not above it is 1, at 2 semitones, so the text is "8+".
    text = CString::FromNumber(7 * octave + k);
    if (kFrets[k] != rest) text += "+";
    return true;
}

int CTabInstrument::GetFretText(int pitch, int course, CString& text) const
{
    text.Empty();
    // Course 255 means no course. The text has been emptied by now, so a caller that gets 0 never
    // sees an old symbol.
    if (course == 255 || course < 0) return 0;
    const int fret = pitch - GetOpenPitch(course) - 23;
    // A note below its open course has no symbol either.
    if (fret >= kMaxFret || fret < 0) return 0;
    const int style = m_style & 7;
    // Courses on the staff lines show a fret; those beyond are diapasons with their own signs
    // below. The letter styles are tested first, so the dulcimer scale matters only for number
    // styles.
    if (course < GetLineCourses()) {
        if (style == styleFrench || style == styleMixed) {
            text = CString(FretLetter(fret));
        } else if (m_fretScale == fretsDulcimer) {
            if (!DulcimerFretText(fret, text)) {
                ShowInstrumentMessage("Invalid fret value");
                return 0;
            }
        } else if (style == styleItalian && fret >= 10 && fret <= 12) {
            static constexpr const char16_t* kItalian[3] = {u"x", u"x1", u"i2"};
            text = kItalian[fret - 10];
        } else {
            text = CString::FromNumber(fret);
        }
        return 1;
    }
    // French diapasons up to index 9 take a fret letter, and from index 10 a number: 10 gives "4".
    // The other styles write the course number counted from 1, so index 7 gives "8" whatever the
    // fret.
    if (style == styleFrench)
        text = course <= 9 ? CString(FretLetter(fret)) : CString::FromNumber(course - 6);
    else
        text = CString::FromNumber(course + 1);
    return 1;
}

// Gives 255 for a chord without notes. A note below its open course counts with its negative fret,
// so the result can be below zero.
int CTabInstrument::GetLowestFret(const nChord& chord) const
{
    int lowest = 255;
    bool any = false;
    for (const nNotes* note : chord.notes) {
        if (!note) continue;
        const int fret = static_cast<int>(note->pitch) - GetOpenPitch(note->course) - 23;
        if (!any || fret < lowest) lowest = fret;
        any = true;
    }
    return lowest;
}

CString CTabInstrument::GetStyleName() const
{
    switch (m_style) {
    case styleFrench: return u"French";
    case styleModern: return u"Modern";
    case styleItalian: return u"Italian";
    case styleMixed: return u"Mixed";
    default: return u"undefined";
    }
}

std::pair<int, int> CTabInstrument::ScaleSpacingToDevice(int pixelsPerInchX, int pixelsPerInchY)
{
    // Spacings are tenths of a millimetre and an inch has 254 of them: 127 at 96 pixels per inch
    // gives 48. The second spacing uses the vertical resolution, the line spacing the horizontal
    // one.
    m_deviceSpacings[0] = MulDiv(GetSecondSpacing(), pixelsPerInchY, 254);
    m_deviceSpacings[1] = MulDiv(GetLineSpacing(), pixelsPerInchX, 254);
    return {m_deviceSpacings[0], m_deviceSpacings[1]};
}

int CTabInstrument::ScaleForFlagStyle(int length) const
{
    float factor = 4.0f;
    switch (m_flagStyle) {
    case 1: factor = 5.5f; break;
    case 4: factor = 4.5f; break;
    case 5:
    case 7: factor = 5.0f; break;
    case 6: factor = 3.5f; break;
    default: break;
    }
    // The fraction is cut off: length 3 in style 1 is 16.5 and gives 16.
    return static_cast<int>(static_cast<float>(length) * factor);
}

int CTabInstrument::GetTextBaseline(int y) const
{
    // The order of the tests matters: percussion overrides the grouping, and the grouping
    // overrides the flag style.
    if (m_style == stylePercussion) return y + 368;
    if ((m_flagGrouping & 7) == 2) return y + 288;
    // The Sorvane eighth's own place holds the grid dot.
    if (m_flagStyle == 4 && y == 4) return kSorvaneEighthFlag;
    // Each flag style starts 10 codes after the previous one, with 120 more from style 9 on: style
    // 0 gives y + 110, style 9 gives y + 320.
    return y + 10 * (m_flagStyle + 11) + (m_flagStyle > 8 ? 120 : 0);
}

void CTabInstrument::FixAcceptedSpacings(CTabInstrument& copy)
{
    // A zero second spacing replaces both values, even a line spacing that was set.
    if (copy.GetSecondSpacing() == 0) copy.SetSpacings(60, 30);
}

void CTabInstrument::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The constant zero fills a slot that loading reads and drops; it must stay, or the fields
        // after it would shift.
        ar << m_name << static_cast<LONG>(m_tuning.GetLineCourses()) << LONG{0} << m_style << m_tuningText;
        ar << m_drawOnLines << static_cast<WORD>(m_drawOpaque & 1) << m_showFirstFlags << kFormatMarker;
        ar << m_valueB << m_fretScale;
        m_tabFont.Serialize(ar);
        ar << m_flagGrouping << m_flagStyle << m_flagOption << m_showAllFlags;
        m_tuning.Serialize(ar);
        m_alfabeto.Serialize(ar);
        m_flagFont.Serialize(ar);
        ar << m_flagOptionB << m_colouredOrnaments << m_baroqueOptions << m_shortTimeSignatures;
        ar << m_diapasonStyle << m_valueC << m_printTuning << m_staffOffsets << m_letterSizeAdjust;
        ar << m_timeSignatureSize;
        return;
    }

    LONG lineCourses = 0, zero = 0, marker = 0;
    WORD opaque = 0;
    ar >> m_name >> lineCourses >> zero >> m_style >> m_tuningText >> m_drawOnLines >> opaque >> m_showFirstFlags;
    ar >> marker >> m_valueB >> m_fretScale;
    m_tuning.SetLineCourses(lineCourses);
    // A lower marker means a newer file. Each test below admits a field only from the marker that
    // introduced it, so a new field needs a lower marker and a place at the end.
    const LONG m = marker;
    // Set before the fonts, tuning and chart are read, so that the version is in place while they
    // load.
    if (m <= -12 && GetArchiveVersion().IsEmpty()) SetArchiveVersion(u"6.35");
    m_tabFont.Serialize(ar);
    ar >> m_flagGrouping >> m_flagStyle >> m_flagOption;
    if (m <= -12)
        ar >> m_showAllFlags;
    else
        m_flagGrouping = 0;
    // The stored pitches are the truth; the text is not parsed again.
    m_tuning.Serialize(ar);
    m_alfabeto.Serialize(ar);
    if (m <= -10) m_flagFont.Serialize(ar);
    // Applied after any stored flag font has been read, so the face in the file never survives.
    m_flagFont.SetFace(kFlagFontFace);
    if (m >= -10) m_showFirstFlags = 1;
    const LONG oldStaffOffsets = m_staffOffsets;
    if (m <= -13) ar >> m_flagOptionB;
    if (m <= -14) ar >> m_colouredOrnaments;
    if (m <= -15) ar >> m_baroqueOptions;
    if (m <= -16) ar >> m_shortTimeSignatures;
    // The word is read from every file above, but its value counts only from marker -17 on.
    m_drawOpaque = m <= -17 ? static_cast<WORD>(opaque & 1) : WORD{0};
    if (m <= -18) ar >> m_diapasonStyle >> m_valueC;
    if (m <= -19) ar >> m_printTuning;
    if (m <= -20) ar >> m_staffOffsets;
    if (m <= -21) {
        ar >> m_letterSizeAdjust;
        m_tabFont.m_sizeAdjust = m_letterSizeAdjust;
    }
    if (m <= -22) ar >> m_timeSignatureSize;
    if (m > -23) {
        // Files before marker -23 keep just whether the offset was non-zero. A stored 1 with a
        // diapason style set becomes 0x5600 + 0x40 + 4 = 0x5644.
        const LONG old = (m <= -20) ? m_staffOffsets : oldStaffOffsets;
        m_staffOffsets = 0x5600 + (m_diapasonStyle != 0 ? 0x40 : 0) + (old != 0 ? 4 : 0);
    }
    if (m_baroqueOptions < 0) m_baroqueOptions = 0;
    CString face = m_tabFont.m_lf.GetFaceName();
    for (const char16_t* prefix : kOldFontPrefixes) {
        if (face.Left(3) == CString(prefix)) {
            // Swaps the three-character prefix and keeps the rest, cut to 32 characters in all:
            // "TF_Abc" becomes "CV_Abc".
            face = CString(u"CV_") + face.Mid(3);
            m_tabFont.m_lf.SetFaceName(face.Left(32));
            break;
        }
    }
    // A line spacing of zero in the file is replaced by 2.8 mm.
    if (m_tabFont.m_block1[1] == 0) m_tabFont.m_block1[1] = 28;
}
