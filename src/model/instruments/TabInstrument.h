#pragma once
// The plucked instrument behind a tablature staff: courses and tuning, the
// tablature and flag styles, fonts and presentation options, its alfabeto
// chart, and the rules between pitches, courses, frets and fret symbols.
#include "framework/core/Archive.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"
#include "model/alfabeto/Alfabeto.h"
#include "model/chords/PitchProviders.h"
#include "model/fonts/FontRecords.h"
#include "model/instruments/Tuning.h"

#include <memory>
#include <utility>

class nChord;
class nChordArray;
class XMLWriter;
struct stInstrumentPreset;

class CTabInstrument;

// The courses of a tablature instrument as the chord operations use them.
class CTabCourses : public nCourseTuning {
public:
    explicit CTabCourses(const CTabInstrument& instrument) : m_instrument(instrument) {}
    int CourseCount() const override;
    int TotalCourseCount() const override;
    int OpenPitch(int course) const override;
    int GetCourseForPitch(int pitch, int bound) const override;
    // The lowest-sounding course that reaches the root within four frets
    // (diapasons only open); -1 when none does.
    int FindBassCourse(int root) const override;

private:
    const CTabInstrument& m_instrument;
};

class CTabInstrument : public CObject {
    DECLARE_SERIAL(CTabInstrument)
public:
    enum Style { styleFrench = 0, styleModern = 1, styleItalian = 2, styleMixed = 3, stylePercussion = 4 };
    enum FretScale { fretsChromatic = 0, fretsDulcimer = 1 };
    // The format marker this program writes; older files carry larger values.
    static constexpr LONG kFormatMarker = -23;
    // Frets from this one up have no symbol.
    static constexpr int kMaxFret = 51;

    CTabInstrument();
    CTabInstrument(const CTabInstrument&) = delete;
    CTabInstrument& operator=(const CTabInstrument&) = delete;

    void SetDefaults();
    // Copies this instrument into another; returns 1.
    int Assign(CTabInstrument& destination) const;
    // Copies the presentation only: not the tuning, its text, the chart or the text font.
    void CopyLayout(CTabInstrument& destination) const;
    void InitFromPreset(const stInstrumentPreset& preset);
    // MIDI pitches from the list's third entry on; 0 (nothing changed) when one is 128 or more.
    int SetTuningFromString(int n, const WORD* list);

    // Parses a tuning text and keeps its formatted form.
    bool SetTuningText(const CString& text);
    nTuning& GetTuning() { return m_tuning; }
    const nTuning& GetTuning() const { return m_tuning; }
    int GetCourseCount() const { return m_tuning.GetCourseCount(); }
    int GetLineCourses() const { return m_tuning.GetLineCourses(); }
    int GetOpenPitch(int course) const { return m_tuning.GetOpenPitch(course); }
    int GetLowestOpenPitch() const; // 127 without courses

    int GetCourseIndex(int course) const;
    // A course after the given one (-1: all) that can play the pitch; -1 when none.
    int GetCourseForPitch(int pitch, int afterCourse = -1) const;
    int PitchFromStep(int step, int course, bool shiftHeld = false) const;
    // The MIDI pitch of a fret symbol on a course; -1 for a character that is no fret.
    int GetPitch(char16_t ch, int course) const;
    // The symbol of a note on a course; 0 when it has none.
    int GetFretText(int pitch, int course, CString& text) const;
    // Fret number and "+" for a semitone between two diatonic frets; false for a negative distance.
    static bool DulcimerFretText(int semitones, CString& text);
    int GetLowestFret(const nChord& chord) const;

    static CString GetPitchName(int midiPitch) { return nTuning::PitchName(midiPitch); }
    CString GetCoursePitchName(int course) const { return GetPitchName(m_tuning.GetOpenMidi(course)); }
    CString GetCourseName(int course) const { return CString::FromNumber(m_tuning.GetOpenMidi(course)); }
    CString GetStyleName() const;

    // (second spacing, line spacing) in device pixels, kept for the drawing.
    std::pair<int, int> ScaleSpacingToDevice(int pixelsPerInchX, int pixelsPerInchY);
    int ScaleForFlagStyle(int length) const;
    // The flag font's code of the rhythm sign of value y.
    int GetTextBaseline(int y) const;
    static constexpr int kSorvaneEighthFlag = 376;
    // What accepting the "Tablature" page does to the edited copy's spacings.
    static void FixAcceptedSpacings(CTabInstrument& copy);

    CTabCourses Courses() const { return CTabCourses(*this); }
    // A chord on the root (pitch + 2, 0 = A) named like "C#m7"; null when none can be built.
    std::unique_ptr<nChord> BuildNamedChord(int root, int kind, bool minor, bool voicing) const;
    // The default alfabeto chart from the tuning: majors A..H, minors I..P.
    void GenerateAlfabetoChart();
    // The voice that previews the tuning: one chord per open course, the last
    // course first when reversed. The preview player sounds it.
    void BuildTuningPreview(nChordArray& voice, bool lower, bool reverse) const;

    void WriteXML(XMLWriter& writer) const;
    void WriteStaffDetails(XMLWriter& writer, int staff) const;

    void Serialize(CArchive& ar) override;

    // Spacings kept in the tablature font's first two integers (tenths of a mm).
    int GetSecondSpacing() const { return m_tabFont.m_block1[0]; }
    int GetLineSpacing() const { return m_tabFont.m_block1[1]; }
    void SetSpacings(int second, int line)
    {
        m_tabFont.m_block1[0] = second;
        m_tabFont.m_block1[1] = line;
    }

    LONG m_spare = 0;
    LONG m_letterSizeAdjust = 0; // tenths of a point
    LONG m_colouredOrnaments = 1;
    LONG m_working1 = 1;
    CAlfabeto m_alfabeto;
    LONG m_working2 = 0;
    LONG m_flagOption = 0;
    LONG m_showFirstFlags = 1;
    dfLogFont m_textFont;
    LONG m_working3[3] = {0, 0, 0};
    LONG m_flagStyle = 0;
    LONG m_working4 = 0;
    LONG m_flagGrouping = 0; // bits 0-1: 0 flags, 1 lute beams, 2 guitar beams, 3 hidden
    LONG m_deviceSpacings[2] = {0, 0};
    LONG m_fretScale = fretsChromatic;
    LONG m_valueB = 35;
    CString m_name;
    nTuning m_tuning;
    CString m_tuningText;
    LONG m_style = styleFrench;
    LONG m_drawOnLines = 0;
    dfLogFont m_tabFont;
    LONG m_printTuning = 0;
    LONG m_staffOffsets = 0;
    LONG m_valueC = 1;
    LONG m_diapasonStyle = 0;
    // Letters break the staff lines behind them; files from before the
    // setting existed read as drawn through.
    WORD m_drawOpaque = 1;
    LONG m_shortTimeSignatures = 0;
    LONG m_baroqueOptions = 0;
    LONG m_diagramFlag = 0;
    LONG m_flagOptionB = 0;
    LONG m_timeSignatureSize = 80;
    LONG m_showAllFlags = 0;
    CNotationFont m_flagFont;
};
