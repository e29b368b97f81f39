/*
 * Translates a part's cursor into musical terms: a line becomes a staff step on notation or a
 * course on tablature. The step depends on the clef in force, which callers get from ClefAtCursor
 * and pass to ClefStepFor. An installed step function replaces the built-in rule completely, and
 * it is shared by all parts.
 */
#include "model/commands/StaffCursor.h"

#include "framework/core/Exceptions.h"

namespace {

// Steps of the top staff line: F5, F4 (octave treble), A3 (bass), G4 (alto).
int TopLineStep(int clef)
{
    switch (clef) {
    case CClef::clefG: return 6 * 7 + 3;
    case CClef::clefF: return 4 * 7 + 5;
    case CClef::clefC: return 5 * 7 + 4;
    default: return 5 * 7 + 3;
    }
}

ClefStepFunction& StepFunction()
{
    static ClefStepFunction f;
    return f;
}

} // namespace

void SetClefStepFunction(ClefStepFunction function)
{
    StepFunction() = std::move(function);
}

int ClefStepFor(const CClef& staff, int line, int clef)
{
    if (StepFunction()) return StepFunction()(staff, line, clef);
    return TopLineStep(clef) + static_cast<int>(staff.m_raiseClef) - line;
}

CClef& CurrentStaff(const CInstrument& part)
{
    CClef* staff = part.GetAt(part.m_currentStaff);
    if (!staff) throw CInvalidArgException("empty staff slot");
    return *staff;
}

CInstrumentDlg& DefinitionOf(const CInstrument& part)
{
    if (!part.m_definition) throw CInvalidArgException("part without instrument definition");
    return *part.m_definition;
}

int ClefAtCursor(CInstrument& part)
{
    CClef& staff = CurrentStaff(part);
    const nChordArray& voice = part.GetActiveVoice();
    // A cursor before the first column has no earlier clef change to look for. A change found
    // keeps its clef in the low four bits of value1.
    if (staff.m_cursor.x >= 0)
        if (const CMetaEvent* change = voice.FindPreviousBarMark(staff.m_cursor.x)) return change->value1 & 15;
    return static_cast<int>(staff.m_clef);
}

int CourseForLine(const CInstrument& part, int line)
{
    return DefinitionOf(part).m_tab.GetCourseIndex(line);
}

int EntryTransposition(const CKey& key)
{
    // The low byte is read as signed: 0xFE means -2, so subtracting it raises the pitch by 2.
    return static_cast<signed char>(key.m_transposition & 0xFF);
}
