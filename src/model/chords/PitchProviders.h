#pragma once
// What the chord operations need of a tablature instrument and of a key.
// The instrument and key classes provide these through small adapters.

// The courses of a tablature instrument.
class nCourseTuning {
public:
    virtual ~nCourseTuning() = default;
    // Fretted courses (the count used for mirroring and moving notes).
    virtual int CourseCount() const = 0;
    // Fretted courses and basses.
    virtual int TotalCourseCount() const { return CourseCount(); }
    // The tuning value of a course: pitch code = open pitch + fret + 23.
    virtual int OpenPitch(int course) const = 0;
    // A course that can play the pitch (given without the +23), searching
    // courses above the bound (-1: no bound); -1 when none can.
    virtual int GetCourseForPitch(int pitch, int bound) const = 0;
    // The course that carries a bass root (pitch class, 0 = A); -1 when none.
    virtual int FindBassCourse(int root) const
    {
        (void)root;
        return -1;
    }
};

// The spelling of a key: staff steps for pitch codes and back.
class nKeySpelling {
public:
    virtual ~nKeySpelling() = default;
    // The staff step (octave * 7 + degree) the key gives a pitch code.
    virtual int PitchToStep(int pitch) const = 0;
    // Semitones the key adds to a degree 0..6 (-1 flat, +1 sharp, 0).
    virtual int AlterationForDegree(int degree) const = 0;
    // Whether the pitch needs an accidental sign in this key.
    virtual bool NeedsAccidental(int pitch) const
    {
        (void)pitch;
        return false;
    }
};

// A running key that the key changes of a voice are applied to.
class nKeyChangeTarget {
public:
    virtual ~nKeyChangeTarget() = default;
    virtual void ApplyKeyChange(int accidentalCount, bool flats, int clefValue) = 0;
};

// Semitones of the degrees 0..6.
inline constexpr int kDiatonicSteps[7] = {0, 2, 4, 5, 7, 9, 11};
