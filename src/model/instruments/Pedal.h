#pragma once
// Pedals and knee levers that retune a set of strings while engaged.
#include "framework/core/Arrays.h"
#include "framework/core/BlockPool.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

#include <vector>

class CPedal : public CObject {
    DECLARE_SERIAL(CPedal)
public:
    CPedal() = default;
    CPedal(const CPedal&) = default;
    CPedal& operator=(const CPedal&) = default;
    // Every staff holds ten.
    static void* operator new(size_t n) { return CBlockPool::New<CPedal>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<CPedal>(p, n); }

    bool AffectsString(int string) const { return string >= 0 && string < 32 && (m_stringMask >> string) & 1u; }
    void Serialize(CArchive& ar) override;

    LONG m_persistent = 0;  // stays engaged
    DWORD m_stringMask = 0; // bit i: string i+1
    LONG m_halfSteps = 0;   // 0: inactive
    COLORREF m_color = 0x464696;
    CString m_caption;
};

// The first pedal of pedals that retunes the string (0-based); null when none.
template <class Pedals> CPedal* FirstPedalForString(const Pedals& pedals, int string)
{
    for (CPedal* pedal : pedals)
        if (pedal && pedal->m_halfSteps != 0 && pedal->AffectsString(string)) return pedal;
    return nullptr;
}

// The ten pedals of an instrument. Owns them; the copy operations keep sizes.
class CPedalArray : public CObjectArray<CPedal> {
    DECLARE_SERIAL(CPedalArray)
public:
    static constexpr int kPedals = 10;

    CPedalArray() : CPedalArray(kPedals) {}
    // count default pedals.
    explicit CPedalArray(int count);
    // Tab labels of the ten pedals, in order.
    static const char16_t* PedalLabel(int index);

    // The first active pedal whose mask has bit string (0-based); null when none.
    CPedal* FindPedalForString(int string) const;
    // Copies every pedal present in both arrays.
    void CopyFrom(const CPedalArray& source);
    // The engaged pedals, not owned by the result.
    std::vector<CPedal*> CollectPersistentPedals() const;
    // A file may hold fewer than ten: pad with default pedals.
    void PadToDefault();

    void Serialize(CArchive& ar) override;

    int m_pedalCount = kPedals;
    int m_stringCount = 16; // rows the pedal page lists
};
