/*
 * Converts between MIDI pitches and diatonic steps under a key signature, and names, transposes
 * and stores that signature. The accidental count, clamped to 0-7, and the flat or sharp side pick
 * rows of the constant tables, which give the altered steps, the tonic and the name. Pitch to step
 * goes through the tonic and a spelling correction; step to pitch adds the key's alteration to the
 * natural pitch, and the accidental sign is derived from the difference to that result.
 * GetDescription also updates the tonic accidental, so it changes the key it describes.
 */
#include "model/key/Key.h"

#include "framework/core/Version.h"

#include <algorithm>

IMPLEMENT_SERIAL(CKey, CObject, 0)

namespace {

constexpr int kNaturalPitch[7] = {0, 2, 4, 5, 7, 9, 11};
// Steps in the order the accidentals are added.
constexpr int kSharpSteps[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
constexpr int kFlatSteps[7] = {6, 2, 5, 1, 4, 0, 3};  // B E A D G C F
// PitchToStep takes the first entry not below the remainder. Remainder 10 stops at index 6 (B
// flat) in the flat row but at index 5 (A sharp) in the sharp row.
constexpr int kFlatThresholds[8] = {0, 2, 4, 5, 7, 9, 11, 13};
constexpr int kSharpThresholds[8] = {1, 3, 4, 6, 8, 10, 12, 13};
constexpr int kFlatTonic[8] = {0, 5, 10, 3, 8, 1, 6, 11};
constexpr int kSharpTonic[8] = {0, 7, 2, 9, 4, 11, 6, 13};
constexpr int kMajorCorrection[12] = {0, 1, 0, -1, 0, 0, 1, 0, 1, 0, -1, 0};
constexpr int kMinorCorrection[12] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, -1, 0};
// Runs up the circle of fifths: sharps index from the front, flats from the back. Enharmonic keys
// share a name, so seven sharps read Db/Bbm and seven flats B/G#m.
constexpr const char16_t* kKeyNames[13] = {u"C/Am",   u"G/Em",  u"D/Bm",  u"A/F#m", u"E/C#m", u"B/G#m", u"F#/D#m",
                                           u"Db/Bbm", u"Ab/Fm", u"Eb/Cm", u"Bb/Gm", u"F/Dm",  u"C/Am"};
constexpr char kLetters[] = "CCDEEFFGGABB";
constexpr int kLetterAlteration[12] = {0, 1, 0, -1, 0, 0, 1, 0, 1, 0, -1, 0};

// Major key reached by each tonic pitch class, by the circle of fifths with
// the fewer accidentals: {sharps, count}.
constexpr int kKeyOfTonic[12][2] = {{0, 0}, {0, 5}, {1, 2}, {0, 3}, {1, 4}, {0, 1},
                                    {1, 6}, {1, 1}, {0, 4}, {1, 3}, {0, 2}, {1, 5}};

int FloorDiv(int a, int b)
{
    // Rounds down where plain division rounds toward zero: -1 by 12 gives -1, so pitches below 0
    // fall in the octave beneath.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int Mod(int a, int b)
{
    return ((a % b) + b) % b;
}

} // namespace

bool CKey::operator==(const CKey& o) const
{
    // The m_unarchived values are left out, so keys that differ only there compare equal.
    return m_tonicAccidental == o.m_tonicAccidental && m_keyValue2 == o.m_keyValue2 &&
           m_transposition == o.m_transposition && m_modeWord == o.m_modeWord && m_keyNameIndex == o.m_keyNameIndex &&
           m_flats == o.m_flats && m_count == o.m_count;
}

int CKey::Row() const
{
    return std::clamp(m_count, 0, kMaxAccidentals);
}

int CKey::GetKeyAccidental(int step) const
{
    const int n = Row();
    if (n == 0) return 0;
    const int s = Mod(step, 7);
    const int* order = m_flats ? kFlatSteps : kSharpSteps;
    for (int i = 0; i < n; ++i)
        if (order[i] == s) return m_flats ? -1 : 1;
    return 0;
}

int CKey::StepToPitch(int step) const
{
    return FloorDiv(step, 7) * 12 + kNaturalPitch[Mod(step, 7)] + GetKeyAccidental(step);
}

int CKey::GetMajorTonic() const
{
    const int t = m_flats ? kFlatTonic[Row()] : kSharpTonic[Row()];
    return t % 12;
}

int CKey::GetSpellingCorrection(int pitch) const
{
    const int interval = Mod(pitch - GetMajorTonic(), 12);
    // The two tables differ only at interval 3: over C, pitch 63 gets -1 (E flat) in major and +1
    // (D sharp) in minor.
    return m_modeWord != 0 ? kMinorCorrection[interval] : kMajorCorrection[interval];
}

int CKey::PitchToStep(int pitch) const
{
    const int octave = FloorDiv(pitch, 12);
    // Taking the correction off first leaves the pitch of the uninflected step: in C major, 66
    // gives 6 - 1 = 5, hence step 5 * 7 + 3 = 38, an F.
    const int r = pitch - 12 * octave - GetSpellingCorrection(pitch);
    int thresholds[8];
    std::copy(std::begin(m_flats ? kFlatThresholds : kSharpThresholds),
              std::end(m_flats ? kFlatThresholds : kSharpThresholds), thresholds);
    if (m_flats && Row() >= 6) thresholds[2] = 3; // F flat
    int i = 0;
    while (i < 7 && thresholds[i] < r) ++i;
    return octave * 7 + i;
}

char CKey::GetAccidentalSign(int step, BYTE writtenPitch) const
{
    const int k = StepToPitch(step);
    // The step's pitch is reduced to a byte to match writtenPitch. With one sharp, step 38 is 66;
    // a written 65 gives 1 - 1 + 2 = 2, a natural.
    const int d = static_cast<int>(writtenPitch) - Mod(k, 256);
    if (d == 0) return 0;
    switch (GetKeyAccidental(step) + d + 2) {
    case 0: return 'z';
    case 1: return 'b';
    case 2: return 'n';
    case 3: return '#';
    case 4: return 'x';
    default: return 0;
    }
}

char CKey::GetNoteLetter(int pitch, int& alteration)
{
    const int pc = Mod(pitch, 12);
    alteration = kLetterAlteration[pc];
    return kLetters[pc];
}

CString CKey::GetKeyName() const
{
    const int n = Row();
    return CString(kKeyNames[m_flats ? 12 - n : n]);
}

CString CKey::GetDescription()
{
    const CString name = GetKeyName();
    const int slash = name.Find(u'/');
    CString part = (m_modeWord & 1) ? name.Mid(slash + 1) : name.Left(slash);
    if (part.GetLength() > 1 && part[1] == u'#')
        m_tonicAccidental = tonicSharp;
    else if (part.GetLength() > 1 && part[1] == u'b')
        m_tonicAccidental = tonicFlat;
    else
        m_tonicAccidental = tonicNone;
    if (m_count == 0) return part;
    return CString::Formatted("%s [%d%s]", part.ToUtf8().c_str(), m_count, m_flats ? "b" : "#");
}

bool CKey::NeedsAccidental(char writtenSign, int /*step*/, int pitch) const
{
    const int correction = GetSpellingCorrection(pitch);
    if (writtenSign == '#' || writtenSign == 's') return correction == -1;
    if (writtenSign == '&' || writtenSign == 'b') return correction == 1;
    return false;
}

CKey CKey::GetTransposedKey(int transposition) const
{
    CKey key(*this);
    if (transposition == 0) return key;
    // Only count and side change; mode and the other fields carry over. A shift of 12 can respell:
    // seven sharps become five flats.
    const int* row = kKeyOfTonic[Mod(GetMajorTonic() + transposition, 12)];
    key.Set(row[1], row[0] == 0);
    return key;
}

void CKey::TakeStoredFields(const CKey& other)
{
    m_tonicAccidental = other.m_tonicAccidental;
    m_keyValue2 = other.m_keyValue2;
    m_transposition = other.m_transposition;
    m_modeWord = other.m_modeWord;
    m_keyNameIndex = other.m_keyNameIndex;
    m_flats = other.m_flats;
    m_count = other.m_count;
    m_unarchived[1] = 0;
}

void CKey::Serialize(CArchive& ar)
{
    ar.Value(m_count).Value(m_flats).Value(m_keyNameIndex).Value(m_modeWord).Value(m_transposition).Value(m_keyValue2);
    // When an older file is loaded, m_tonicAccidental keeps the value it had before the call.
    if (ar.IsStoring() || VersionAbove(u"6.2")) ar.Value(m_tonicAccidental);
}
