#pragma once
// How a section's lines are chosen beyond counting slots. Counting cannot
// tell how wide a line's syllables print; the page drawing can, and puts a
// fitter in place while a document's commands lay its lines out again.
class CSystemArray;

class LineFitter {
public:
    // The most a line takes: elements (slots) and bars, 0 for no limit.
    struct Limit {
        int elements = 0;
        int bars = 0;
    };
    virtual ~LineFitter() = default;
    // Lays the section's lines out again where they do not hold what they carry.
    virtual void Fit(CSystemArray& section, const Limit& limit) = 0;
    // The fitter in place, or null; a reflow calls it once it has laid out its lines.
    static LineFitter*& Current();
    // Hands a laid-out section to the fitter in place, if any; a fit's own
    // re-layouts are not handed on again.
    static void Apply(CSystemArray& section, const Limit& limit);
};
