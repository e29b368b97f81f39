/*
 * Lets chord operations ask a CKey for steps and accidentals, and hand key changes back to it,
 * through two abstract interfaces. The adapter holds a reference, so the key must outlive it, and
 * a change applied here shows in the next spelling query.
 */
#pragma once
// The section's key as the chord operations see it.
#include "model/chords/PitchProviders.h"
#include "model/key/Key.h"

class nKeyAdapter : public nKeySpelling, public nKeyChangeTarget {
public:
    explicit nKeyAdapter(CKey& key) : m_key(key) {}
    int PitchToStep(int pitch) const override { return m_key.PitchToStep(pitch); }
    int AlterationForDegree(int degree) const override { return m_key.GetKeyAccidental(degree); }
    bool NeedsAccidental(int pitch) const override
    {
        const int step = m_key.PitchToStep(pitch);
        return m_key.GetAccidentalSign(step, static_cast<BYTE>(pitch)) != 0;
    }
    void ApplyKeyChange(int accidentalCount, bool flats, int clefValue) override
    {
        m_key.Set(accidentalCount, flats);
        m_key.m_unarchived[0] = clefValue;
    }
    CKey& Key() const { return m_key; }

private:
    CKey& m_key;
};
