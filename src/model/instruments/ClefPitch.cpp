// The pitches and steps a staff's clef and key give its lines.
#include "model/instruments/Clef.h"

namespace {

int ClefReference(int clef)
{
    static constexpr int kReference[5] = {21, 28, 16, 22, 25};
    return clef >= 0 && clef < 5 ? kReference[clef] : 0;
}

} // namespace

int CClef::GetClefReference(int clef)
{
    return ClefReference(clef);
}

int CClef::GetClefStepFor(int clef, int offset, int row)
{
    return ClefReference(clef) + 17 - row - offset;
}

int CClef::GetBottomLinePitch(const CKey& key) const
{
    static constexpr int kNaturals[7] = {0, 2, 4, 5, 7, 9, 11};
    const int s = static_cast<BYTE>(ClefReference(m_clef) - m_raiseClef + 9);
    return 12 * (s / 7) + kNaturals[s % 7] + key.GetKeyAccidental(s % 7);
}

int CClef::GetTopLinePitch(const CKey& key) const
{
    // The top line is the cursor's row 0.
    return key.StepToPitch(GetClefStepFor(m_clef, m_raiseClef, 0));
}
