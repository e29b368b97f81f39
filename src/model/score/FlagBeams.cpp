// Where a voice's stems turn: at the chords where the voice crosses its
// staff's top line. The limit is a pitch, so the chords are compared by
// their pitches.
#include <algorithm>

#include "model/score/Score.h"

void CSystemArray::FormatFlagBeams(int part)
{
    for (CStaveArray* system : items()) {
        if (!system || part < 0 || part >= system->GetSize() || !system->GetAt(part)) continue;
        CInstrument& p = *system->GetAt(part);
        if (p.GetSize() == 0) continue;
        const CClef& staff = *p.GetAt(std::clamp(p.m_currentStaff, 0, p.GetSize() - 1));
        // The key in force in this system, whether or not it was ever drawn.
        const int limit = (staff.GetTopLinePitch(system->m_key) & 0xFF) + (staff.m_clef <= CClef::clefF ? 6 : 7);
        p.GetActiveVoice().MarkVoiceSplit(limit, staff.m_flagDirection, true);
    }
}

void CInstrumentDlg::SetStemDirectionsFromStaves()
{
    for (int i = 0; i < GetStaffCount() && i < m_voices.GetSize(); ++i) {
        const CClef* staff = GetStaff(i);
        nChordArray* voice = m_voices.GetAt(i);
        if (staff && voice) voice->MarkVoiceSplit(staff->GetTopLinePitch(m_key) & 0xFF, staff->m_flagDirection, true);
    }
}
