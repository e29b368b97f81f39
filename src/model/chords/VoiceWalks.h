#pragma once
// The timing pass and the rest merge as walks that take one slot at a time,
// so that the voice split can run both while each new chord is still in the
// cache. The whole-voice operations drive the same walks.
#include "model/chords/ChordArray.h"

#include <vector>

class nChordArray::TimingWalk {
public:
    // Starts the pass: clears the voice's bar records, extremes and grouping.
    TimingWalk(nChordArray& voice, int defaultNumerator, int defaultDenominator);
    // Times one slot and appends what the voice keeps of it (a bare bar line
    // may come before it; a bare bar line of its own is deleted).
    void Step(nChord* c, std::vector<nChord*>& out);
    void Finish() { m_voice.totalTicks = m_t; }

private:
    // The flag groups of the bar being walked.
    struct Grouping {
        int ticks = 0;
        int barTicks = 0;
        int pos = 0;
        BYTE counter = 0;
        int divisor = 0;
        int length = 0;
        void Clear() { *this = Grouping(); }
        // Gives the chord its place in the group, or starts a new group with it.
        void Step(nChord& chord, int prevDuration, int g, int denominator);
        void Advance(int duration, int g);
    };

    void TakeMetre();

    nChordArray& m_voice;
    Grouping m_group;
    int m_defNum;
    int m_defDen;
    int m_num = 4;
    int m_den = 4;
    int m_bar = 0;
    int m_g = 0;
    int m_longLimit = 4;
    int m_t = 0;
    int m_prevDuration = 0;
    int m_prevDivisor = 0;
    int m_tupletCounter = 0;
};

class nChordArray::RestMerge {
public:
    RestMerge(nChordArray& voice, int barLength, int numerator);
    // Takes the next slot; what is settled so far goes to out.
    void Push(nChord* c, std::vector<nChord*>& out);
    void Finish(std::vector<nChord*>& out)
    {
        if (m_run) EndRun(out);
    }

private:
    void EndRun(std::vector<nChord*>& out);

    nChordArray& m_voice;
    int m_barLength;
    int m_unit;
    int m_p = 0;
    // The chord whose run of rests is being gathered.
    nChord* m_run = nullptr;
    int m_acc = 0;
    bool m_merged = false;
    int m_emptied = 0; // empty slots after it, the merged rests' among them
};
