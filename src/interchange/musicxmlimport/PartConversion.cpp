/*
 * Converts a partwise MusicXML tree into a flat list of named tags from which a score can be
 * built. Each part passes two stages: Read turns its measures into events placed in time, counted
 * in whole notes from the start of the measure, and Emit writes them as one or two runs, each from
 * a staff tag to an endstaff tag. The parts append to one list and share a state that remembers
 * whether metre and tempo were given, so they are converted one after another. Small visitors
 * collect the content of single elements, and helpers cut lengths into values that the duration
 * code can carry.
 */
#include "interchange/musicxmlimport/PartConversion.h"

#include "interchange/musicxmlimport/ElementTypes.h"
#include "model/chords/Chord.h"
#include "xmltree/values/enumtables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace MusicXML2 {

namespace {

// Longest stretch of time a gap in one measure is filled for, in whole
// notes: a hostile duration must not make rests without end.
constexpr int kMaxMeasureWholes = 64;

// Uses nothing but the less-than operator, the same one the sorts and cuts below use, so equality
// cannot disagree with their order.
bool Equal(const rational& a, const rational& b)
{
    return !(a < b) && !(b < a);
}
// The first argument is a copy, so the addition leaves the caller's value alone. The result is not
// reduced here; callers that keep adding to a position reduce it themselves.
rational Sum(rational a, const rational& b)
{
    a += b;
    return a;
}
rational Reduced(rational r)
{
    r.Rationalise();
    return r;
}

// Callers must test for -1 before doing sums with the result: Pitch then answers 0, and a tuning
// line is left out.
int Semitone(const std::string& step)
{
    static const std::map<std::string, int> k = {{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5}, {"G", 7}, {"A", 9}, {"B", 11}};
    auto it = k.find(step);
    return it == k.end() ? -1 : it->second;
}

// The sum of a beats text such as "3+2"; 0 when it holds no number.
int BeatsValue(const std::string& text)
{
    int sum = 0;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) {
            // Stepping over a character that starts no number also makes sure that the loop comes
            // to an end.
            ++p;
            continue;
        }
        // strtol takes a sign together with its digits, so "3+2" is read as 3 and then +2, which
        // gives 5. A negative number counts as 0, and the clamp comes before the cast so that a
        // huge number still fits an int.
        sum += static_cast<int>(std::clamp(v, 0L, 999L));
        p = end;
    }
    return std::min(sum, 999);
}

// Note type word to whole notes; 0/1 for an unknown word.
rational TypeLength(const std::string& word)
{
    // The value table stops at the whole note.
    if (word == "breve") return rational(2, 1);
    if (word == "long") return rational(4, 1);
    if (word == "maxima") return rational(8, 1);
    // The table's names for the short values begin with a letter t, so "16th" is looked up as
    // "t16th"; other words, such as "quarter", are looked up as they stand.
    return NoteTypeToRational(NoteType::ValueOf(word == "16th"    ? "t16th"
                                                : word == "32nd"  ? "t32nd"
                                                : word == "64th"  ? "t64th"
                                                : word == "128th" ? "t128th"
                                                : word == "256th" ? "t256th"
                                                                  : word));
}

// A word outside this list is returned unchanged, so the tag carries either a short sign or the
// file's own word.
std::string SignOf(const std::string& accidental)
{
    if (accidental == "sharp") return "#";
    if (accidental == "flat") return "b";
    if (accidental == "natural") return "n";
    if (accidental == "double-sharp" || accidental == "sharp-sharp") return "x";
    if (accidental == "flat-flat") return "bb";
    return accidental;
}

// One written value the model holds: an undotted length of a breve or
// less, with at most one dot.
struct Piece {
    // Counted in whole notes without the dot: a dotted quarter is 1/4 with one dot. PiecesFor may
    // also store a tuplet's value here, such as 1/12.
    rational written;
    int dots = 0;
};

// A length as plain and dotted values, longest first; what is left below a
// 64th is dropped.
void AddValues(rational total, std::vector<Piece>& out)
{
    // Each size is tried once, dotted before plain, so the total may be 3 wholes at most; callers
    // take breves off first. A length of 5/8 is too short for a dotted half (3/4), takes a half,
    // leaves 1/8 and ends with an eighth. A length of 7/8 takes the dotted half and then an
    // eighth.
    for (rational v(2, 1); !(v < rational(1, 64)) && rational(0, 1) < total; v *= rational(1, 2)) {
        rational dotted = v;
        dotted *= rational(3, 2);
        if (!(total < dotted)) {
            out.push_back(Piece{v, 1});
            total = Reduced(total - dotted);
        } else if (!(total < v)) {
            out.push_back(Piece{v, 0});
            total = Reduced(total - v);
        }
    }
}

// The tied pieces of a note value with its dots: more than one dot gives a
// dotted value and the rest, a value beyond a dotted breve gives breves
// first.
std::vector<Piece> Pieces(const rational& written, int dots)
{
    const rational breve(2, 1);
    // A value the model can hold as it stands is passed through, tuplet values included.
    if (!(breve < written) && dots <= 1) return {Piece{written, dots}};
    std::vector<Piece> out;
    if (breve < written) {
        rational total = written, add = written;
        for (int d = 0; d < dots; ++d) {
            add *= rational(1, 2);
            total += add;
        }
        total.Rationalise();
        // The limit is 3 and not 2 because a dotted breve is still one value. An undotted long of
        // 4 wholes gives one breve here and leaves 2, which AddValues turns into a second breve.
        for (int n = 0; rational(3, 1) < total && n < kMaxMeasureWholes; ++n) {
            out.push_back(Piece{breve, 0});
            total = Reduced(total - breve);
        }
        AddValues(total, out);
        return out;
    }
    out.push_back(Piece{written, 1});
    // The dotted value covers one and a half times the written one, so the second dot's share, a
    // quarter of it, is still to come. A quarter with two dots gives a dotted quarter (3/8) and
    // then 1/16, together 7/16; a third dot goes to the small piece, 3/32 instead of 1/16.
    rational rest = written;
    rest *= rational(1, 4);
    for (const Piece& p : Pieces(Reduced(rest), dots - 2)) out.push_back(p);
    return out;
}

rational LengthOfPiece(const Piece& p)
{
    rational r = p.written;
    if (p.dots) r *= rational(3, 2);
    return Reduced(r);
}

// EmitChord compares this with the length of the event to see whether the written value and the
// duration agree.
rational Total(const std::vector<Piece>& pieces)
{
    rational t(0, 1);
    for (const Piece& p : pieces) t += LengthOfPiece(p);
    return Reduced(t);
}

bool Dyadic(const rational& r)
{
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. The
    // fraction must be reduced first, or 3/6 would fail although it is a half.
    const int32_t d = r.getDenominator();
    return d > 0 && (d & (d - 1)) == 0;
}

// A length as tied values the model holds, longest first: plain and dotted
// values, or values of triplets or quintuplets where the length is made of
// those; else the length as one value, for the builder to find the tuplet
// that holds it, or the nearest. Empty for no length.
std::vector<Piece> PiecesFor(rational total)
{
    total.Rationalise();
    const rational zero(0, 1);
    if (!(zero < total)) return {};
    static const rational kTuplets[] = {rational(1, 1), rational(2, 3), rational(4, 5)};
    // Plain values are tried before triplets and quintuplets. For 1/12 the denominator 12 is no
    // power of two; divided by 2/3 it becomes 1/8, which AddValues can write, and scaling back
    // gives one piece of 1/12, a triplet eighth.
    for (const rational& factor : kTuplets) {
        rational plain = total;
        plain *= rational(factor.getDenominator(), factor.getNumerator());
        plain.Rationalise();
        // A finer denominator than 64 is refused because AddValues stops at the 64th and would
        // lose the rest.
        if (!Dyadic(plain) || plain.getDenominator() > 64) continue;
        std::vector<Piece> out;
        for (int n = 0; rational(3, 1) < plain && n < kMaxMeasureWholes; ++n) {
            out.push_back(Piece{rational(2, 1), 0});
            plain = Reduced(plain - rational(2, 1));
        }
        AddValues(plain, out);
        // The pieces were found on the plain scale and must be brought back to the tuplet's scale,
        // or they would add up to more than the length asked for.
        for (Piece& p : out) {
            p.written *= factor;
            p.written.Rationalise();
        }
        return out;
    }
    // A length such as 1/7 fits none of the three scales and goes on as one undotted value.
    return {Piece{total, 0}};
}

// --- visitors over one element each -------------------------------------------

class notevisitor : public visitor<S_chord>,
                    public visitor<S_grace>,
                    public visitor<S_cue>,
                    public visitor<S_rest>,
                    public visitor<S_step>,
                    public visitor<S_alter>,
                    public visitor<S_octave>,
                    public visitor<S_display_step>,
                    public visitor<S_display_octave>,
                    public visitor<S_duration>,
                    public visitor<S_type>,
                    public visitor<S_dot>,
                    public visitor<S_actual_notes>,
                    public visitor<S_normal_notes>,
                    public visitor<S_tie>,
                    public visitor<S_slur>,
                    public visitor<S_staff>,
                    public visitor<S_voice>,
                    public visitor<S_accidental>,
                    public visitor<S_string>,
                    public visitor<S_fret>,
                    public visitor<S_fermata>,
                    public visitor<S_lyric>,
                    public visitor<S_syllabic>,
                    public visitor<S_elision>,
                    public visitor<S_text> {
public:
    NoteData note;

    void visitStart(S_chord&) override { note.chord = true; }
    void visitStart(S_grace&) override { note.grace = true; }
    void visitStart(S_cue&) override { note.cue = true; }
    void visitStart(S_rest& e) override
    {
        note.rest = true;
        // A rest marked as filling its measure takes its length from the duration; its note type,
        // if it has one, is not used.
        note.measureRest = e->GetAttributeValue("measure") == "yes";
    }
    void visitStart(S_step& e) override
    {
        note.step = e->getValue();
        note.pitched = true;
    }
    void visitStart(S_alter& e) override { note.alter = e->ValueAsFloat(); }
    void visitStart(S_octave& e) override { note.octave = e->ValueAsInt(); }
    void visitStart(S_display_step& e) override
    {
        if (note.step.empty()) note.step = e->getValue();
        // The rest element is visited before a display step inside it, so the flag is already set
        // and a placed rest stays without pitch. An unpitched note, as on a percussion staff,
        // takes its display place as its pitch.
        note.pitched = !note.rest;
    }
    void visitStart(S_display_octave& e) override { note.octave = e->ValueAsInt(); }
    // A negative duration counts as 0; the length methods treat a value of 0 or more as a duration
    // that was given.
    void visitStart(S_duration& e) override { note.duration = std::max(0L, e->ValueAsLong()); }
    void visitStart(S_type& e) override { note.type = e->getValue(); }
    // The limit of three also bounds the work in Pieces, which handles two dots at a time.
    void visitStart(S_dot&) override { note.dots = std::min(note.dots + 1, 3); }
    void visitStart(S_actual_notes& e) override { note.actual = e->ValueAsInt(); }
    void visitStart(S_normal_notes& e) override { note.normal = e->ValueAsInt(); }
    // A note inside a chain of ties has both a stop and a start, so the values are combined. The
    // emitting code reads bit 1 as a tie that begins and bit 2 as one that ends.
    void visitStart(S_tie& e) override { note.tie |= StartStop::ValueOf(e->GetAttributeValue("type")); }
    void visitStart(S_slur& e) override
    {
        // A slur without a number is number 1. The flag stored with a start is true when the slur
        // is placed below; types other than start and stop leave no trace.
        const int number = e->GetAttributeIntValue("number", 1);
        const std::string type = e->GetAttributeValue("type");
        if (type == "start")
            note.slurStarts.emplace_back(number, e->GetAttributeValue("placement") == "below");
        else if (type == "stop")
            note.slurStops.push_back(number);
    }
    void visitStart(S_staff& e) override { note.staff = e->ValueAsInt(); }
    void visitStart(S_voice& e) override { note.voice = e->getValue(); }
    void visitStart(S_accidental& e) override { note.accidental = SignOf(e->getValue()); }
    void visitStart(S_string& e) override { note.string = e->ValueAsInt(); }
    void visitStart(S_fret& e) override { note.fret = e->ValueAsInt(); }
    void visitStart(S_fermata&) override { note.fermata = true; }
    void visitStart(S_lyric&) override
    {
        // A note may carry several lyrics, one for each verse. The first one that yields text is
        // kept: while the text is still empty the next lyric is let in, afterwards the rest are
        // ignored.
        fInLyric = note.lyric.empty();
        fWordGoesOn = false;
    }
    void visitEnd(S_lyric&) override
    {
        // A syllable that a later one of its word follows carries the
        // hyphen, as a syllable typed or read from Guitar Pro does.
        if (fInLyric && fWordGoesOn && !note.lyric.empty() && note.lyric.back() != '-') note.lyric += '-';
        fInLyric = false;
    }
    void visitStart(S_syllabic& e) override
    {
        if (!fInLyric) return;
        const std::string& s = e->getValue();
        // "begin" and "middle" mean that more syllables of the word follow, so "Hal" with "begin"
        // ends up as "Hal-" when the lyric closes. Where an elision joins two syllables, the last
        // syllabic decides.
        fWordGoesOn = s == "begin" || s == "middle";
    }
    // Two words sung on one note stay two words: the elision's sign, or a blank.
    void visitStart(S_elision& e) override
    {
        if (fInLyric && !note.lyric.empty()) note.lyric += e->getValue().empty() ? std::string(" ") : e->getValue();
    }
    void visitStart(S_text& e) override
    {
        if (fInLyric) note.lyric += e->getValue();
    }

private:
    bool fInLyric = false;
    bool fWordGoesOn = false;
};

struct ClefData {
    int staff = 1;
    int sign = 0; // 0 G, 1 F, 2 C, 3 percussion, 4 TAB, 5 none
    int line = 0;
    int octave = 0;
    // The staff is left out, since EmitRun uses this to find out whether a clef differs from the
    // last one written in the same run.
    bool operator==(const ClefData& o) const { return sign == o.sign && line == o.line && octave == o.octave; }
};

struct TuningData {
    std::map<int, int> pitches; // line -> MIDI pitch
    int capo = 0;
};

class attributesvisitor : public visitor<S_divisions>,
                          public visitor<S_fifths>,
                          public visitor<S_beats>,
                          public visitor<S_beat_type>,
                          public visitor<S_senza_misura>,
                          public visitor<S_staves>,
                          public visitor<S_clef>,
                          public visitor<S_sign>,
                          public visitor<S_line>,
                          public visitor<S_clef_octave_change>,
                          public visitor<S_staff_details>,
                          public visitor<S_staff_tuning>,
                          public visitor<S_tuning_step>,
                          public visitor<S_tuning_alter>,
                          public visitor<S_tuning_octave>,
                          public visitor<S_capo> {
public:
    // Zero stands for not given in the numbers here; ReadMeasure tests each before it uses it and
    // otherwise leaves the part's earlier setting alone.
    long divisions = 0;
    bool hasKey = false;
    int fifths = 0;
    int beats = 0, beatType = 0;
    bool senza = false;
    int staves = 0;
    std::vector<ClefData> clefs;
    bool hasTuning = false;
    TuningData tuning;

    void visitStart(S_divisions& e) override { divisions = e->ValueAsLong(); }
    void visitStart(S_fifths& e) override
    {
        hasKey = true;
        fifths = std::clamp(e->ValueAsInt(), -7, 7);
    }
    void visitStart(S_beats& e) override
    {
        // A time element may list several pairs of beats and beat type. The first pair with a
        // number stays, so 2/4 with 3/8 is taken as 2/4.
        if (beats == 0) beats = BeatsValue(e->getValue());
    }
    void visitStart(S_beat_type& e) override
    {
        if (beatType == 0) beatType = std::clamp(e->ValueAsInt(), 0, 999);
    }
    void visitStart(S_senza_misura&) override { senza = true; }
    void visitStart(S_staves& e) override { staves = e->ValueAsInt(); }
    void visitStart(S_clef& e) override
    {
        // Sign, line and octave change come as children of the clef and are written to the last
        // entry, so the entry must exist before they are visited.
        clefs.push_back(ClefData{});
        clefs.back().staff = e->GetAttributeIntValue("number", 1);
    }
    void visitStart(S_sign& e) override
    {
        static const std::map<std::string, int> k = {{"G", 0},          {"F", 1},   {"C", 2},
                                                     {"percussion", 3}, {"TAB", 4}, {"none", 5}};
        auto it = k.find(e->getValue());
        // A sign the table does not know is treated like "none".
        if (!clefs.empty()) clefs.back().sign = it == k.end() ? 5 : it->second;
    }
    void visitStart(S_line& e) override
    {
        if (!clefs.empty()) clefs.back().line = e->ValueAsInt();
    }
    void visitStart(S_clef_octave_change& e) override
    {
        if (!clefs.empty()) clefs.back().octave = e->ValueAsInt();
    }
    void visitStart(S_staff_details&) override { fTuningLine = 0; }
    void visitStart(S_staff_tuning& e) override
    {
        // Step, alteration and octave start afresh for each string: the alteration is optional,
        // and without the reset a string would inherit the one before it.
        fTuningLine = e->GetAttributeIntValue("line", 0);
        fStep.clear();
        fAlter = 0;
        fOctave = 0;
    }
    void visitStart(S_tuning_step& e) override { fStep = e->getValue(); }
    // Bounded before any sum: a file may give any number.
    void visitStart(S_tuning_alter& e) override
    {
        fAlter = static_cast<int>(std::lround(std::clamp(static_cast<double>(e->ValueAsFloat()), -12.0, 12.0)));
    }
    void visitStart(S_tuning_octave& e) override { fOctave = std::clamp(e->ValueAsInt(), -2, 12); }
    void visitEnd(S_staff_tuning&) override
    {
        const int s = Semitone(fStep);
        // The octave is shifted by one to reach MIDI numbers: E in octave 2 gives 3 * 12 + 4 = 40.
        // An unknown step yields -1 and is turned away by the test below, as are pitches outside
        // 24 to 127 and lines outside 1 to 16.
        const int midi = (fOctave + 1) * 12 + s + fAlter;
        if (s >= 0 && fTuningLine >= 1 && fTuningLine <= 16 && midi > 23 && midi < 128) {
            tuning.pitches[fTuningLine] = midi;
            hasTuning = true;
        }
    }
    void visitStart(S_capo& e) override { tuning.capo = std::clamp(e->ValueAsInt(), 0, 24); }

private:
    int fTuningLine = 0;
    std::string fStep;
    int fAlter = 0, fOctave = 0;
};

class directionvisitor : public visitor<S_words>,
                         public visitor<S_dynamics>,
                         public visitor<S_beat_unit>,
                         public visitor<S_beat_unit_dot>,
                         public visitor<S_per_minute>,
                         public visitor<S_sound>,
                         public visitor<S_staff> {
public:
    std::vector<std::string> dynamics;
    std::string words;
    double tempo = 0; // quarter notes a minute
    int staff = 1;

    void visitStart(S_words& e) override { words += e->getValue(); }
    void visitStart(S_dynamics& e) override
    {
        // A dynamic mark is the name of the child element itself, such as "p" or "mf";
        // other-dynamics is the exception and carries its mark as text.
        for (const Sxmlelement& c : e->elements)
            if (c && c->getType() > 2)
                dynamics.push_back(c->getType() == k_other_dynamics ? c->getValue() : c->getName());
    }
    void visitStart(S_beat_unit& e) override
    {
        const rational r = TypeLength(e->getValue());
        // The unit is held in quarter notes: an eighth is 0.5 and a half is 2. An unknown word
        // leaves 0, and the number a minute is then ignored.
        fUnit = r.getDenominator() ? 4.0 * r.getNumerator() / r.getDenominator() : 0;
    }
    void visitStart(S_beat_unit_dot&) override { fUnit *= 1.5; }
    void visitStart(S_per_minute& e) override
    {
        const double v = std::atof(e->getValue().c_str());
        // A dotted quarter at 80 has the unit 1.5 and gives 120 quarters a minute. Text that does
        // not begin with a number reads as 0 and sets nothing.
        if (tempo == 0 && fUnit > 0 && v > 0) tempo = v * fUnit;
    }
    void visitStart(S_sound& e) override
    {
        const double t = e->GetAttributeFloatValue("tempo", 0);
        // A sound element's tempo is already in quarters a minute and replaces a metronome mark,
        // while a later mark does not replace it, so the two may come in either order.
        if (t > 0) tempo = t;
    }
    void visitStart(S_staff& e) override { staff = e->ValueAsInt(); }

private:
    double fUnit = 0;
};

class harmonyvisitor : public visitor<S_root_step>,
                       public visitor<S_root_alter>,
                       public visitor<S_kind>,
                       public visitor<S_bass_step>,
                       public visitor<S_bass_alter>,
                       public visitor<S_frame_note>,
                       public visitor<S_string>,
                       public visitor<S_fret>,
                       public visitor<S_staff> {
public:
    std::string root, kind, bass;
    int staff = 1;
    std::vector<std::pair<int, int>> frame; // string (1 the highest), fret of each dot of a diagram

    // The dot starts with values that ReadMeasure refuses, so one whose string or fret never
    // arrives is dropped instead of landing on an open string.
    void visitStart(S_frame_note&) override { frame.emplace_back(0, -1); }
    void visitStart(S_string& e) override
    {
        if (!frame.empty()) frame.back().first = e->ValueAsInt();
    }
    void visitStart(S_fret& e) override
    {
        if (!frame.empty()) frame.back().second = e->ValueAsInt();
    }

    void visitStart(S_root_step& e) override { root = e->getValue(); }
    // The alteration is appended to the step, which therefore has to be visited first: B with -1
    // becomes "Bb".
    void visitStart(S_root_alter& e) override { root += Alteration(e->ValueAsInt()); }
    void visitStart(S_kind& e) override
    {
        static const std::map<std::string, std::string> k = {{"major", ""},
                                                             {"minor", "m"},
                                                             {"augmented", "aug"},
                                                             {"diminished", "dim"},
                                                             {"dominant", "7"},
                                                             {"major-seventh", "maj7"},
                                                             {"minor-seventh", "m7"},
                                                             {"diminished-seventh", "dim7"},
                                                             {"augmented-seventh", "aug7"},
                                                             {"half-diminished", "m7b5"},
                                                             {"major-minor", "m(maj7)"},
                                                             {"major-sixth", "6"},
                                                             {"minor-sixth", "m6"},
                                                             {"dominant-ninth", "9"},
                                                             {"major-ninth", "maj9"},
                                                             {"minor-ninth", "m9"},
                                                             {"suspended-second", "sus2"},
                                                             {"suspended-fourth", "sus4"},
                                                             {"power", "5"}};
        const std::string text = e->GetAttributeValue("text");
        // The file's own text goes before the table, even when it is empty: a minor chord with an
        // empty text attribute shows its root alone. That is why the attribute's presence is
        // tested besides its content.
        if (!text.empty() || e->GetAttribute("text")) {
            kind = text;
            return;
        }
        auto it = k.find(e->getValue());
        kind = it == k.end() ? "" : it->second;
    }
    void visitStart(S_bass_step& e) override { bass = e->getValue(); }
    void visitStart(S_bass_alter& e) override { bass += Alteration(e->ValueAsInt()); }
    void visitStart(S_staff& e) override { staff = e->ValueAsInt(); }

    // C with the kind "m7" and the bass G gives "Cm7/G". Without a root the name is empty, and
    // ReadMeasure then keeps the harmony only if it has a diagram.
    std::string Name() const { return root.empty() ? std::string() : root + kind + (bass.empty() ? "" : "/" + bass); }

private:
    static std::string Alteration(int a)
    {
        // At most two signs are written, and 0 takes the second branch with a count of 0, which
        // gives an empty string.
        return a > 0 ? std::string(std::min(a, 2), '#') : std::string(std::min(-a, 2), 'b');
    }
};

class barlinevisitor : public visitor<S_repeat>, public visitor<S_bar_style>, public visitor<S_ending> {
public:
    bool forward = false, backward = false;
    std::string style;
    std::string endingStart; // the text of an ending that begins here
    bool endingStop = false;
    void visitStart(S_ending& e) override
    {
        const std::string type = e->GetAttributeValue("type");
        if (type == "start") {
            endingStart = e->getValue();
            if (endingStart.find_first_not_of(" \t\r\n") == std::string::npos) {
                // No printed text: the numbers, each with its full stop.
                endingStart.clear();
                std::string number = e->GetAttributeValue("number");
                for (char& c : number)
                    if (c == ',') c = ' ';
                // With the commas turned into blanks the stream splits the list: "1,2" becomes "1
                // 2" and then "1., 2.".
                std::istringstream in(number);
                for (std::string n; in >> n;) endingStart += (endingStart.empty() ? "" : ", ") + n + ".";
            }
            // The text must not stay empty, because a text that is not empty is the sign by which
            // ReadMeasure and EmitRun know that an ending begins.
            if (endingStart.empty()) endingStart = "1.";
        } else if (type == "stop" || type == "discontinue") {
            endingStop = true;
        }
    }
    void visitStart(S_repeat& e) override
    {
        const std::string d = e->GetAttributeValue("direction");
        forward = forward || d == "forward";
        backward = backward || d == "backward";
    }
    void visitStart(S_bar_style& e) override { style = e->getValue(); }
};

// The bar line the model draws for a bar style word; 0 for a plain one.
int BarStyleFlags(const std::string& style)
{
    static const std::map<std::string, int> k = {
        {"light-light", nChord::kDoubleBar}, {"light-heavy", nChord::kFinalBar}, {"heavy", nChord::kThickBar},
        {"heavy-heavy", nChord::kThickBar},  {"heavy-light", nChord::kThickBar}, {"dotted", nChord::kDottedBar},
        {"dashed", nChord::kDottedBar},      {"none", nChord::kHiddenBar}};
    auto it = k.find(style);
    // The 0 lets BarFlagsBetween look further, first at the next measure's left style and then at
    // the plain bar.
    return it == k.end() ? 0 : it->second;
}

template <class V> void Visit(V& v, const Sxmlelement& e)
{
    tree_browser<xmlelement> browser(&v);
    browser.browse(*e);
}

// --- one part ------------------------------------------------------------------

struct Event {
    enum Kind { Notes, Clef, Key, Time, Direction, Harmony } kind = Notes;
    // Counted in whole notes from the start of the measure, not of the part.
    rational start;
    rational length;             // notes
    std::vector<NoteData> notes; // notes: the chord, first note first
    ClefData clef;
    int value1 = 0, value2 = 0; // key: fifths; time: beats, beat type
    int staff = 1;
    std::vector<std::string> dynamics;
    std::string text; // words, chord name
    int tempo = 0;
    std::vector<std::pair<int, int>> frame; // a chord name's diagram: string, fret
};

struct Measure {
    std::vector<Event> events;
    // The furthest point that a voice or a forward step reached, not the length of the metre: a
    // short opening measure stays short, and each run is filled with rests up to this point.
    rational length;
    std::string endingStart; // an ending's text when one begins with the measure
    bool endingStop = false; // an ending ends with it
    bool repeatForward = false, repeatBackward = false;
    int leftStyle = 0, rightStyle = 0; // bar line flags of the styles at either end, 0 plain
};

// The bar line between two measures (next null after the last): repeats
// first, then the style at the end of the one or the start of the other.
int BarFlagsBetween(const Measure& m, const Measure* next)
{
    const bool forward = next && next->repeatForward;
    // A repeat that ends here and one that begins in the next measure fall on the same bar line,
    // so they merge into one two-sided repeat bar.
    if (m.repeatBackward) return forward ? nChord::kEndAndBeginRepeatBar : nChord::kEndRepeatBar;
    if (forward) return nChord::kBeginRepeatBar;
    if (m.rightStyle) return m.rightStyle;
    if (next && next->leftStyle) return next->leftStyle;
    return nChord::kPlainBar;
}

// Holds one part while it is converted. Read must be done before Emit, because the split into runs
// depends on the number of staves and the order of voices in the whole part, which are known only
// after its last measure.
class xmlpart2corvin {
public:
    xmlpart2corvin(int index, ConversionState& state, const Scorvinelement& list)
        : fIndex(index), fState(state), fList(list)
    {
    }

    void Read(const Sxmlelement& part)
    {
        for (const Sxmlelement& m : part->elements)
            if (m && m->getType() == k_measure) ReadMeasure(m);
    }

    // The model holds two voices a part: on one staff the part's first
    // voice and all the others, on two or more staves the first staff and
    // all the others. What shares a model voice is sounded together.
    void Emit()
    {
        if (fHasTuning) EmitTuning();
        // A part of several staves gets both runs, even when the second holds no notes. A part of
        // one staff gets the second run when at least one note belongs to a voice other than its
        // first.
        bool second = fStaves > 1;
        for (const Measure& m : fMeasures)
            for (const Event& ev : m.events)
                if (ev.kind == Event::Notes)
                    for (const NoteData& n : ev.notes) second = second || RunOf(n) == 1;
        EmitRun(0);
        if (second) EmitRun(1);
    }

private:
    // Gives a final answer only after Read: a staff found in a late measure raises fStaves, and
    // from then on the staff decides instead of the voice.
    int RunOf(const NoteData& n) const
    {
        if (fStaves > 1) return n.staff == 1 ? 0 : 1;
        return fVoiceOrder.empty() || n.voice == fVoiceOrder.front() ? 0 : 1;
    }
    // The run a staff's clefs, texts and dynamics go with.
    int RunOfStaff(int staff) const { return fStaves > 1 && staff > 1 ? 1 : 0; }

    rational LengthOf(long long divisionsCount) const
    {
        // Until the part has stated its divisions a count has no length, and this test also
        // prevents a division by zero.
        if (fDivisions <= 0) return rational(0, 1);
        // Divisions count parts of a quarter, so a whole note holds four times as many: 6 at 4
        // divisions is 6/16, or 3/8. The limit is applied in 64 bits, before the cast to 32 bits
        // that a huge duration would not survive.
        const long long cap = static_cast<long long>(fDivisions) * 4 * kMaxMeasureWholes;
        return Reduced(
            rational(static_cast<int32_t>(std::min(divisionsCount, cap)), static_cast<int32_t>(fDivisions * 4)));
    }

    // The undotted written length: the type, or the duration when there is none.
    rational WrittenLength(const NoteData& n) const
    {
        rational r = TypeLength(n.type);
        // Without a usable type the duration stands in, and without either the note is taken as a
        // quarter.
        if (n.measureRest || r.getNumerator() == 0) return n.duration >= 0 ? LengthOf(n.duration) : rational(1, 4);
        // An eighth with three notes in the time of two becomes 1/8 * 2/3 = 1/12. The written
        // length thus already includes the tuplet, and later steps must not apply it again.
        if (n.actual > 0 && n.normal > 0) r *= rational(std::min(n.normal, 999), std::min(n.actual, 999));
        return Reduced(r);
    }

    rational SoundingLength(const NoteData& n) const
    {
        // A grace note takes no time, so the reading position stays where it is and the main note
        // starts at the same point.
        if (n.grace) return rational(0, 1);
        // A duration in the file wins over the note type; EmitChord sorts out a difference between
        // the two.
        if (n.duration >= 0 && fDivisions > 0) return LengthOf(n.duration);
        rational r = WrittenLength(n);
        if (n.measureRest || TypeLength(n.type).getNumerator() == 0) return r;
        rational dotted = r;
        rational add = r;
        // Each dot adds half of what the one before it added: a quarter with two dots is 1/4 + 1/8
        // + 1/16 = 7/16.
        for (int d = 0; d < n.dots; ++d) {
            add *= rational(1, 2);
            dotted += add;
        }
        return Reduced(dotted);
    }

    void ReadMeasure(const Sxmlelement& m)
    {
        Measure measure;
        // Two marks are needed: a backup moves pos back to write another voice, while maxPos keeps
        // the furthest point for the measure's length.
        rational pos(0, 1), maxPos(0, 1);
        const rational cap(kMaxMeasureWholes, 1);
        int lastNotes = -1;
        auto advance = [&](const rational& by) {
            pos += by;
            pos.Rationalise();
            // The position stops at the limit, so a file with endless durations cannot ask for
            // endless rests later on.
            if (cap < pos) pos = cap;
            if (maxPos < pos) maxPos = pos;
        };
        for (const Sxmlelement& e : m->elements) {
            if (!e) continue;
            switch (e->getType()) {
            case k_note: {
                notevisitor v;
                Visit(v, e);
                NoteData& n = v.note;
                // The staff is put in range before it takes part in the count of staves, which
                // must not exceed 16 for the clamp on a later staves element to be valid.
                if (n.staff < 1 || n.staff > 16) n.staff = 1;
                if (n.voice.empty()) n.voice = "1";
                fStaves = std::max(fStaves, n.staff);
                if (std::find(fVoiceOrder.begin(), fVoiceOrder.end(), n.voice) == fVoiceOrder.end())
                    fVoiceOrder.push_back(n.voice);
                // A chord note joins the note before it, whatever stands between.
                if (n.chord && lastNotes >= 0) {
                    // The note shares the start and length of the first note in its chord and does
                    // not move the position. A chord note with nothing before it in the measure
                    // falls through and becomes a note of its own.
                    measure.events[static_cast<size_t>(lastNotes)].notes.push_back(n);
                    break;
                }
                // An index rather than a pointer, because adding events may move them in memory.
                // It holds until the sort at the end of the measure, when it is no longer needed.
                lastNotes = static_cast<int>(measure.events.size());
                Event ev;
                ev.kind = Event::Notes;
                ev.start = pos;
                ev.length = SoundingLength(n);
                ev.staff = n.staff;
                ev.notes.push_back(n);
                advance(ev.length);
                measure.events.push_back(std::move(ev));
                break;
            }
            case k_backup: {
                rational back = LengthOf(std::max(0L, e->GetLongValue(k_duration, 0)));
                // A backup longer than the time already passed stops at the start of the measure
                // instead of going negative.
                pos = pos < back ? rational(0, 1) : Reduced(pos - back);
                break;
            }
            // A forward step leaves a gap without an event; it counts towards the measure's
            // length, and the runs fill it with rests.
            case k_forward: advance(LengthOf(std::max(0L, e->GetLongValue(k_duration, 0)))); break;
            case k_attributes: {
                attributesvisitor v;
                Visit(v, e);
                // Divisions stay in force for the following measures until a new value comes. The
                // limit keeps four times the value well inside 32 bits in LengthOf.
                if (v.divisions > 0) fDivisions = std::min(v.divisions, 100000L);
                // The lower bound is the number of staves already found, so a smaller number in
                // the file cannot take away a staff that notes or clefs use.
                if (v.staves > 0) fStaves = std::clamp(v.staves, fStaves, 16);
                // A new key stands after the metre change's bar line and signature.
                if (v.beats > 0 && v.beatType > 0 && !v.senza) Add(measure, Event::Time, pos, v.beats, v.beatType);
                if (v.hasKey) Add(measure, Event::Key, pos, v.fifths, 0);
                for (const ClefData& c : v.clefs) {
                    Event ev;
                    ev.kind = Event::Clef;
                    ev.start = pos;
                    ev.clef = c;
                    ev.staff = std::clamp(c.staff, 1, 16);
                    fStaves = std::max(fStaves, ev.staff);
                    measure.events.push_back(ev);
                }
                // The part's first tuning stands; later ones are ignored, as the tuning is written
                // once, ahead of the staves.
                if (v.hasTuning && !fHasTuning) {
                    fHasTuning = true;
                    fTuning = v.tuning;
                }
                break;
            }
            case k_direction:
            case k_sound: {
                directionvisitor v;
                Visit(v, e);
                Event ev;
                ev.kind = Event::Direction;
                ev.start = pos;
                ev.staff = v.staff >= 1 && v.staff <= 16 ? v.staff : 1;
                ev.dynamics = v.dynamics;
                ev.text = v.words;
                // The cap comes before the rounding and the cast, so a huge tempo fits. A tempo
                // that rounds to 0 counts as none.
                ev.tempo = static_cast<int>(std::lround(std::min(v.tempo, 9999.0)));
                if (!ev.dynamics.empty() || !ev.text.empty() || ev.tempo > 0) measure.events.push_back(ev);
                break;
            }
            case k_harmony: {
                harmonyvisitor v;
                Visit(v, e);
                Event ev;
                ev.kind = Event::Harmony;
                ev.start = pos;
                ev.staff = v.staff >= 1 && v.staff <= 16 ? v.staff : 1;
                ev.text = v.Name();
                for (const auto& [string, fret] : v.frame)
                    if (string >= 1 && string <= 16 && fret >= 0 && fret <= 24) ev.frame.emplace_back(string, fret);
                if (!ev.text.empty() || !ev.frame.empty()) measure.events.push_back(ev);
                break;
            }
            case k_barline: {
                barlinevisitor v;
                Visit(v, e);
                measure.repeatForward = measure.repeatForward || v.forward;
                measure.repeatBackward = measure.repeatBackward || v.backward;
                if (!v.endingStart.empty()) measure.endingStart = v.endingStart;
                measure.endingStop = measure.endingStop || v.endingStop;
                const std::string location = e->GetAttributeValue("location");
                // A bar line without a location belongs to the right end of the measure, and a
                // style in the middle is not kept.
                if (location == "left")
                    measure.leftStyle = BarStyleFlags(v.style);
                else if (location.empty() || location == "right")
                    measure.rightStyle = BarStyleFlags(v.style);
                break;
            }
            default: break;
            }
        }
        measure.length = maxPos;
        // Events in time order; those at one time keep the file's order.
        std::stable_sort(measure.events.begin(), measure.events.end(),
                         [](const Event& a, const Event& b) { return a.start < b.start; });
        // The measure is moved into the list and is empty from here on, so this has to come last.
        fMeasures.push_back(std::move(measure));
    }

    static void Add(Measure& m, Event::Kind kind, const rational& at, int v1, int v2)
    {
        Event ev;
        ev.kind = kind;
        ev.start = at;
        ev.value1 = v1;
        ev.value2 = v2;
        m.events.push_back(ev);
    }

    void EmitTuning()
    {
        AddTag(fList, "tuning", {fIndex});
        // Counts the lines that passed the range checks, so it agrees with the number of pitches
        // listed below.
        AddTag(fList, "courses", {static_cast<long long>(fTuning.pitches.size())});
        AddTag(fList, "capo", {fTuning.capo});
        Scorvinelement pitches = AddTag(fList, "pitches");
        for (const auto& [line, midi] : fTuning.pitches) pitches->add(midi);
        AddTag(fList, "endtuning");
    }

    // Rests for a gap: whole notes, then halves down to 256ths; a length that
    // is one note value of a tuplet stays one rest.
    void EmitRests(rational gap)
    {
        gap.Rationalise();
        const rational zero(0, 1);
        int wholes = 0;
        while (!(gap < rational(1, 1)) && wholes++ < kMaxMeasureWholes) {
            EmitNoteTag(0, "", 1, 1, 0, 0);
            gap = Reduced(gap - rational(1, 1));
        }
        if (!(zero < gap) || !(gap < rational(1, 1))) return;
        const int num = gap.getNumerator(), den = gap.getDenominator();
        // A gap of 1/6 stays a single rest instead of being broken into powers of two that never
        // add up to it. The bound 255 is the largest denominator DurationCode can hold.
        if (num == 1 && den <= 255) {
            EmitNoteTag(0, "", 1, den, 0, 0);
            return;
        }
        // Largest first, each size at most once: 3/8 becomes a quarter rest and an eighth rest.
        for (int d = 2; d <= 256 && zero < gap; d *= 2) {
            const rational piece(1, d);
            if (!(gap < piece)) {
                EmitNoteTag(0, "", 1, d, 0, 0);
                gap = Reduced(gap - piece);
            }
        }
    }

    // Writes its values in the same order as EmitNote: pitch, staff, voice, accidental, duration,
    // course. The two must be kept in step.
    void EmitNoteTag(int pitch, const std::string& accidental, int num, int den, int dots, int course)
    {
        Scorvinelement tag = AddTag(fList, "note", {pitch, fRunStaff, fRunVoice});
        tag->add(accidental);
        tag->add(DurationCode(rational(num, den), dots));
        tag->add(course);
    }

    bool Typed(const NoteData& n) const { return !n.measureRest && TypeLength(n.type).getNumerator() != 0; }

    // The written values a note is drawn with, tied one to the next.
    std::vector<Piece> PiecesOf(const NoteData& n) const
    {
        // A note without a usable type stays one undotted piece of its whole duration; 3/8 is
        // passed on as the fraction 3/8.
        if (!Typed(n)) return {Piece{WrittenLength(n), 0}};
        return Pieces(WrittenLength(n), n.dots);
    }

    void EmitNote(const NoteData& n, const Piece& piece, bool first)
    {
        // String and fret share one number: string 6, fret 3 gives 6 * 256 + 3 = 1539. A note
        // without a valid string gets 0.
        const int course = n.string >= 1 && n.string <= 255 ? (n.string << 8) | std::clamp(n.fret, 0, 255) : 0;
        Scorvinelement tag = AddTag(fList, "note", {n.rest ? 0 : n.Pitch(), fRunStaff, fRunVoice});
        // The accidental is written on the first piece alone; the tied pieces after it continue
        // the same sounding note and would otherwise repeat the sign.
        tag->add(first ? n.accidental : std::string());
        tag->add(DurationCode(piece.written, piece.dots));
        tag->add(course);
    }

    void EmitChord(const Event& ev, bool primary)
    {
        const std::vector<NoteData>& notes = ev.notes;
        const NoteData& first = notes.front();
        // A rest of no note value (a whole bar's, or one of a length alone)
        // becomes rests of note values.
        if (first.rest && !first.grace && !Typed(first)) {
            EmitRests(SoundingLength(first));
            return;
        }
        std::vector<Piece> pieces = PiecesOf(first);
        if (first.grace) {
            AddTag(fList, "grace");
            // Grace notes use the first piece of the chord's written value and get no ties, slurs
            // or lyric. The group tags around them also keep them out of the count in Columns.
            for (const NoteData& n : notes) EmitNote(n, pieces.front(), true);
            AddTag(fList, "endgroup")->add("");
            return;
        }
        // The duration places the notes after it: where it and the written
        // value differ, the duration holds.
        if (!Equal(Total(pieces), ev.length) && rational(0, 1) < ev.length) {
            // A note typed as a quarter that lasts 3/8 is drawn as a dotted quarter, so the next
            // note falls in the right place. A chord with an event length of 0 keeps its written
            // value.
            std::vector<Piece> timed = PiecesFor(ev.length);
            if (!timed.empty()) pieces = std::move(timed);
        }
        // The lyric tag stands before the note it belongs to and comes from the chord's first
        // note.
        if (primary && !first.lyric.empty()) AddTag(fList, "lyric")->add(first.lyric);
        const bool chord = notes.size() > 1;
        bool fermata = false;
        for (size_t k = 0; k < pieces.size(); ++k) {
            // A chord of 5/8 is written as a half and an eighth. The half is the opening piece and
            // starts a tie, the eighth is the closing one and ends it. Slurs that start go on the
            // opening piece and slurs that stop on the closing one, so a slur spans all of the
            // tied pieces.
            const bool opening = k == 0, closing = k + 1 == pieces.size();
            if (chord) AddTag(fList, "chord");
            for (const NoteData& n : notes) {
                // A piece that is not the last is tied to the next; the last piece begins a tie
                // only when the file asks for one. Tags that begin something stand before their
                // note, tags that end something after it.
                if (!n.rest && (!closing || (n.tie & 1))) AddTag(fList, "tieBegin");
                if (opening)
                    for (const auto& [number, below] : n.slurStarts)
                        AddTag(fList, "slurBegin", {number, below ? 1 : 0});
                EmitNote(n, pieces[k], opening);
                if (!n.rest && (!opening || (n.tie & 2))) AddTag(fList, "tieEnd");
                if (closing)
                    for (int number : n.slurStops) AddTag(fList, "slurEnd", {number});
                fermata = fermata || n.fermata;
            }
            if (chord) AddTag(fList, "endchord");
        }
        // One fermata for the whole chord, however many of its notes carry the sign, written after
        // the last piece.
        if (fermata) AddTag(fList, "fermata");
    }

    // The chords of a measure that go to one run, each with the notes of
    // that run (a chord across two staves gives each staff its notes).
    std::vector<Event> NotesOfRun(const Measure& m, int run) const
    {
        std::vector<Event> out;
        for (const Event& ev : m.events) {
            if (ev.kind != Event::Notes) continue;
            // The copy keeps the start and length of the whole chord, so the notes on either staff
            // stay together in time. An event with no note for this run is left out, and EmitRun
            // relies on that when it walks both lists side by side.
            Event part = ev;
            part.notes.clear();
            for (const NoteData& n : ev.notes)
                if (RunOf(n) == run) part.notes.push_back(n);
            if (!part.notes.empty()) out.push_back(std::move(part));
        }
        return out;
    }

    // True when a chord starts before the one before it ends: two voices
    // sounding at once in one run.
    static bool Overlapping(const std::vector<Event>& chords)
    {
        rational end(0, 1);
        for (const Event& ev : chords) {
            if (ev.notes.front().grace) continue;
            if (ev.start < end) return true;
            // No maximum is needed: a chord that starts before the current end has already
            // returned true, so the end cannot move back. The chords must come in order of their
            // start.
            end = Sum(ev.start, ev.length);
        }
        return false;
    }

    // Voices sounding at once, as one voice: the time is cut wherever a note
    // of either starts or ends, each cut holds the notes sounding in it, and
    // a note cut in two is tied across. Grace notes leave no trace here.
    class Sounding {
    public:
        Sounding(xmlpart2corvin& part, std::vector<Event> chords, bool primary) : fPart(part), fPrimary(primary)
        {
            // Rests are dropped along with grace notes: one voice's rest must not silence the
            // other, and where nothing sounds Cut writes the rests itself.
            for (Event& ev : chords)
                if (!ev.notes.front().grace && !ev.notes.front().rest) fChords.push_back(std::move(ev));
            std::stable_sort(fChords.begin(), fChords.end(),
                             [](const Event& a, const Event& b) { return a.start < b.start; });
            // A half note at 0 against a quarter at 1/4 gives the points 0, 1/4 and 1/2. The half
            // is then written as two tied quarters, the second of them in a chord with the other
            // voice.
            for (const Event& ev : fChords) {
                fCuts.push_back(ev.start);
                fCuts.push_back(Sum(ev.start, ev.length));
            }
            std::sort(fCuts.begin(), fCuts.end(), [](const rational& a, const rational& b) { return a < b; });
            // unique removes equal neighbours only, so the sort has to come first.
            fCuts.erase(std::unique(fCuts.begin(), fCuts.end(), Equal), fCuts.end());
        }
        // Emits the notes from where the last call ended up to t.
        void To(const rational& t)
        {
            // A time that is already passed does nothing, so callers may ask for the same point
            // more than once.
            while (fPos < t) {
                while (fNextCut < fCuts.size() && !(fPos < fCuts[fNextCut])) ++fNextCut;
                // The stretch ends at the next cut or at t, whichever comes first. When t falls
                // inside a note, for example at a clef change, the note is divided there as well
                // and tied across.
                const rational next = fNextCut < fCuts.size() && fCuts[fNextCut] < t ? fCuts[fNextCut] : t;
                Cut(fPos, next);
                fPos = Reduced(next);
            }
        }
        const rational& Pos() const { return fPos; }

    private:
        void Cut(const rational& from, const rational& to)
        {
            // The notes sounding from `from` on: those begun and not ended.
            fOn.erase(std::remove_if(fOn.begin(), fOn.end(),
                                     [&](const Event* ev) { return !(from < Sum(ev->start, ev->length)); }),
                      fOn.end());
            // The index only moves forward, since To calls with rising times. A chord that has
            // ended by now, or has no length, is passed over and never becomes active.
            for (; fNextChord < fChords.size() && !(from < fChords[fNextChord].start); ++fNextChord)
                if (from < Sum(fChords[fNextChord].start, fChords[fNextChord].length))
                    fOn.push_back(&fChords[fNextChord]);
            const std::vector<const Event*>& on = fOn;
            if (on.empty()) {
                fPart.EmitRests(Reduced(to - from));
                return;
            }
            if (fPrimary)
                for (const Event* ev : on)
                    if (Equal(ev->start, from) && !ev->notes.front().lyric.empty()) {
                        AddTag(fPart.fList, "lyric")->add(ev->notes.front().lyric);
                        break;
                    }
            std::vector<Piece> pieces = PiecesFor(Reduced(to - from));
            if (pieces.empty()) pieces.push_back(Piece{Reduced(to - from), 0});
            size_t count = 0;
            for (const Event* ev : on) count += ev->notes.size();
            bool fermata = false;
            for (size_t k = 0; k < pieces.size(); ++k) {
                if (count > 1) AddTag(fPart.fList, "chord");
                for (const Event* ev : on) {
                    // Opening and closing are judged for each chord by its own start and end: in
                    // the same stretch one note may begin while another is held over. A held note
                    // is therefore tied on both sides, and its slurs and accidental appear just
                    // where it really starts or stops.
                    const bool opening = k == 0 && Equal(ev->start, from);
                    const bool closing = k + 1 == pieces.size() && Equal(Sum(ev->start, ev->length), to);
                    for (const NoteData& n : ev->notes) {
                        if (!closing || (n.tie & 1)) AddTag(fPart.fList, "tieBegin");
                        if (opening)
                            for (const auto& [number, below] : n.slurStarts)
                                AddTag(fPart.fList, "slurBegin", {number, below ? 1 : 0});
                        fPart.EmitNote(n, pieces[k], opening);
                        if (!opening || (n.tie & 2)) AddTag(fPart.fList, "tieEnd");
                        if (closing)
                            for (int number : n.slurStops) AddTag(fPart.fList, "slurEnd", {number});
                        fermata = fermata || (closing && n.fermata);
                    }
                }
                if (count > 1) AddTag(fPart.fList, "endchord");
            }
            if (fermata) AddTag(fPart.fList, "fermata");
        }

        xmlpart2corvin& fPart;
        bool fPrimary;
        std::vector<Event> fChords;    // the sounding ones, by start
        std::vector<rational> fCuts;   // every start and end, in order
        // These point into fChords, which must not change after the constructor; a copy of this
        // object would still point at the chords of the original.
        std::vector<const Event*> fOn; // sounding at the last cut
        size_t fNextChord = 0, fNextCut = 0;
        rational fPos{0, 1};
    };

    void EmitRun(int run)
    {
        // The tags count two staves at most: the model draws two.
        const int staves = std::min(fStaves, 2);
        // With several staves the second run is staff 2, and with one staff it is a second voice
        // on staff 1. The note methods read these two fields, so they must be set before the first
        // note is written.
        fRunStaff = fStaves > 1 ? run + 1 : 1;
        fRunVoice = run + 1;
        // Texts and dynamics go with the first voice of each staff.
        const bool primary = fStaves > 1 || run == 0;
        AddTag(fList, "staff", {fRunStaff, staves, fRunVoice, run, fIndex});
        bool clefSeen = false;
        ClefData clef;
        // The metre this run has reached, 0 before its first one. The shared state merely tells
        // whether the score has any metre yet, so each run has to follow the changes for itself.
        int beats = 0, beatType = 0;
        bool keySeen = false;
        int fifths = 0;
        // The run that set the section's tempo carries the later changes.
        const bool tempoRun = !fState.tempoSeen || (fState.tempoPart == fIndex && fState.tempoRun == run);
        size_t endingTag = 0, endingLast = 0; // an open ending: its tag's place, its last measure
        Scorvinelement ending;
        for (size_t mi = 0; mi < fMeasures.size(); ++mi) {
            const Measure& m = fMeasures[mi];
            // A change of metre at the start makes its own bar line, unless
            // the bar line before it has a style of its own.
            bool metreChange = false;
            // Looks ahead for a metre at the very start of the measure that differs from the one
            // in force, because the bar line in front has to be decided before the events are
            // written.
            for (const Event& ev : m.events)
                if (ev.kind == Event::Time && Equal(ev.start, rational(0, 1)) && fState.metreSeen && mi > 0 &&
                    (ev.value1 != beats || ev.value2 != beatType))
                    metreChange = true;
            bool barStands = false;
            if (mi > 0) {
                const int flags = BarFlagsBetween(fMeasures[mi - 1], &m);
                if (!metreChange || flags != nChord::kPlainBar) {
                    AddTag(fList, "bar", {flags});
                    // Remembers that a repeat or styled bar line was written although the metre
                    // changes; the meter tag then says in its last value that the bar line already
                    // stands.
                    barStands = metreChange;
                }
                if (ending && endingLast == mi - 1) {
                    // The ending was written with a provisional 1 and gets its real width now.
                    // This comes after the bar tag above, so the bar line that closes its last
                    // measure is counted too.
                    ending->set(0, Columns(endingTag));
                    ending = nullptr;
                }
            }
            // An ending is drawn from the bar line before its first measure
            // over the chords and bar lines of its measures.
            if (primary && !m.endingStart.empty() && mi > 0) {
                ending = AddTag(fList, "ending", {1});
                ending->add(m.endingStart);
                // The place just after the ending tag, so Columns does not start before the
                // ending's own content.
                endingTag = fList->elements().size();
                endingLast = EndingLast(mi);
            }
            const std::vector<Event> chords = NotesOfRun(m, run);
            const bool together = Overlapping(chords);
            // When the chords simply follow one another the list stays empty, and the object is
            // not used to write anything.
            Sounding sounding(*this, together ? chords : std::vector<Event>{}, primary);
            size_t next = 0; // the next of the run's chords, when they follow one another
            rational pos(0, 1);
            // Brings the run up to a point in time: merged voices write their notes on the way,
            // otherwise the gap is filled with rests. A point already passed adds nothing.
            auto fillTo = [&](const rational& t) {
                if (together) {
                    sounding.To(t);
                    pos = sounding.Pos();
                } else if (pos < t) {
                    EmitRests(t - pos);
                    pos = t;
                }
            };
            for (const Event& ev : m.events) {
                switch (ev.kind) {
                case Event::Notes: {
                    const bool mine = std::any_of(ev.notes.begin(), ev.notes.end(),
                                                  [&](const NoteData& n) { return RunOf(n) == run; });
                    // Merged voices are written by fillTo, so their note events are skipped here.
                    // Otherwise next moves on once for each event that has a note of this run, in
                    // step with the list from NotesOfRun.
                    if (together || !mine || next >= chords.size()) break;
                    const Event& c = chords[next++];
                    fillTo(c.start);
                    EmitChord(c, primary);
                    // The position never moves back, and after a grace note it stays where it was,
                    // as the length is 0.
                    if (pos < Sum(c.start, c.length)) pos = Reduced(Sum(c.start, c.length));
                    break;
                }
                case Event::Clef:
                    // A clef goes to the run of its staff, and one equal to the clef in force is
                    // not repeated. Staves beyond the second share the second run, so their clefs
                    // are left out: they would displace the clef of staff 2.
                    if (RunOfStaff(ev.staff) != run || (fStaves > 1 && ev.staff > 2) || (clefSeen && ev.clef == clef))
                        break;
                    fillTo(ev.start);
                    AddTag(fList, "clef", {ev.clef.sign, ev.clef.line, ev.clef.octave});
                    clef = ev.clef;
                    clefSeen = true;
                    break;
                case Event::Key:
                    // The staff's first key, then each change of it.
                    if (keySeen && ev.value1 == fifths) break;
                    // Key events carry no staff test, so each run of the part writes the key for
                    // itself.
                    fillTo(ev.start);
                    AddTag(fList, "key", {ev.value1});
                    keySeen = true;
                    fifths = ev.value1;
                    break;
                case Event::Time:
                    // The first metre of the whole score is written by whichever run meets it
                    // first; later runs take the branches below.
                    if (!fState.metreSeen) {
                        AddTag(fList, "meter", {0, ev.value1, ev.value2});
                        fState.metreSeen = true;
                    } else if (mi == 0 && primary && beats == 0) {
                        // Every part's staff opens with the metre, with no bar line before it.
                        fillTo(ev.start);
                        AddTag(fList, "meter", {0, ev.value1, ev.value2, 1});
                    } else if (mi > 0 && (ev.value1 != beats || ev.value2 != beatType)) {
                        fillTo(ev.start);
                        AddTag(fList, "meter",
                               {0, ev.value1, ev.value2, barStands && Equal(ev.start, rational(0, 1)) ? 1 : 0});
                    }
                    // Kept up to date even when no tag was written, because the search for a metre
                    // change in later measures compares against these.
                    beats = ev.value1;
                    beatType = ev.value2;
                    break;
                case Event::Direction:
                    // Tempo is handled before the tests on run and staff, so a mark given for the
                    // second staff is not lost when the first run reads it.
                    if (ev.tempo > 0 && !fState.tempoSeen) {
                        AddTag(fList, "tempo", {ev.tempo});
                        fState.tempoSeen = true;
                        fState.tempoPart = fIndex;
                        fState.tempoRun = run;
                        fState.tempo = ev.tempo;
                    } else if (ev.tempo > 0 && tempoRun && ev.tempo != fState.tempo) {
                        // Whether this run may write changes was settled before the loop. It was
                        // allowed if no tempo had been set by then, so the run that sets the first
                        // tempo can also write the changes that follow it.
                        AddTag(fList, "tempoChange", {ev.tempo});
                        fState.tempo = ev.tempo;
                    }
                    if (!primary || RunOfStaff(ev.staff) != run) break;
                    // The notes of merged voices are written only when time is moved on, so they
                    // must be brought up to this point or the text would stand before notes that
                    // precede it. In the other case the earlier chords have been written already.
                    if (together) fillTo(ev.start);
                    for (const std::string& d : ev.dynamics) AddTag(fList, "intens")->add(d);
                    if (!ev.text.empty()) AddTag(fList, "words")->add(ev.text);
                    break;
                case Event::Harmony:
                    if (!primary || RunOfStaff(ev.staff) != run) break;
                    if (together) fillTo(ev.start);
                    if (!ev.text.empty()) AddTag(fList, "chord_name")->add(ev.text);
                    if (!ev.frame.empty()) {
                        Scorvinelement frame = AddTag(fList, "frame");
                        // Packed like the course of a note, the string times 256 plus the fret,
                        // but with no 0 for a missing string: ReadMeasure has let only valid dots
                        // through.
                        for (const auto& [string, fret] : ev.frame) frame->add((string << 8) | fret);
                    }
                    break;
                }
            }
            // Fills the run to the full length of the measure, so that both runs reach the bar
            // line at the same time even when one voice stops early.
            fillTo(m.length);
        }
        if (!fMeasures.empty()) AddTag(fList, "bar", {BarFlagsBetween(fMeasures.back(), nullptr)});
        // An ending that lasts to the end of the part finds no following measure to close it, so
        // its width is set here, after the final bar line.
        if (ending) ending->set(0, Columns(endingTag));
        AddTag(fList, "endstaff");
    }

    // The last measure of the ending that begins with measure mi: the one
    // that stops it, the one before the next ending, or the part's last.
    size_t EndingLast(size_t mi) const
    {
        size_t k = mi;
        while (k + 1 < fMeasures.size() && !fMeasures[k].endingStop && fMeasures[k + 1].endingStart.empty()) ++k;
        return k;
    }

    // The chords and bar lines the tags from place `from` on make.
    int Columns(size_t from) const
    {
        // A chord counts as one column however many notes it holds, a single note or rest as one,
        // a bar line as one and grace notes as none: a chord of three notes, a rest and a bar make
        // 3. The open flags keep the notes inside a group from being counted again.
        int columns = 0;
        bool chord = false, grace = false;
        const auto& tags = fList->elements();
        for (size_t i = from; i < tags.size(); ++i) {
            const std::string& name = tags[i]->getName();
            if (name == "chord") {
                chord = true;
                ++columns;
            } else if (name == "endchord") {
                chord = false;
            } else if (name == "grace") {
                grace = true;
            } else if (name == "endgroup") {
                grace = false;
            } else if ((name == "note" && !chord && !grace) || name == "bar") {
                ++columns;
            }
        }
        return columns;
    }

    int fIndex;
    ConversionState& fState;
    Scorvinelement fList;
    std::vector<Measure> fMeasures;
    // The first entry is the voice that forms the first run of a part with one staff, so the order
    // of appearance matters and not the voice's number.
    std::vector<std::string> fVoiceOrder; // the part's voices in order of appearance
    // The highest of the declared number and the staves found on notes and clefs; it only grows
    // while the part is read.
    int fStaves = 1;
    // Stays 0 until the part states its divisions; durations have no length before that.
    long fDivisions = 0;
    bool fHasTuning = false;
    TuningData fTuning;
    int fRunStaff = 1, fRunVoice = 1;
};

} // namespace

int NoteData::Pitch() const
{
    const int s = Semitone(step);
    if (s < 0) return 0;
    // C in octave 4 gives 48 and F sharp in the same octave 54, so the count lies twelve below the
    // MIDI numbers used for the tuning. Octave and alteration are clamped before the sum, and a
    // quarter tone is rounded to the nearest semitone, with halves going away from zero.
    const int p = std::clamp(octave, 0, 9) * 12 + s + static_cast<int>(std::lround(std::clamp(alter, -3.0, 3.0)));
    return std::max(p, 0);
}

int DurationCode(const rational& length, int dots)
{
    // The denominator takes the low 8 bits, the numerator the next 4 and the dots the 4 above: a
    // dotted quarter is 4 + 256 + 4096 = 4356. A length of 0 gives the code 0.
    long long num = std::max(length.getNumerator(), 0), den = std::max(length.getDenominator(), 1);
    if (num == 0) return 0;
    // Halve both until they fit their fields: a near length beats none.
    while (num > 15 || den > 255) {
        // Both halves are rounded up, so neither can reach 0: 17/32 becomes 9/16. The loop goes on
        // until the numerator is at most 15 and the denominator at most 255, or one would spill
        // into the other's bits.
        num = (num + 1) / 2;
        den = (den + 1) / 2;
    }
    num = std::max(num, 1LL);
    return static_cast<int>(den | (num << 8) | (std::clamp(dots, 0, 15) << 12));
}

// The flags are sized from the stored ids, not from the argument, which is empty after the move;
// fIds therefore has to be initialised before fDone.
xml2corvinvisitor::xml2corvinvisitor(std::vector<std::string> partIds)
    : fIds(std::move(partIds)), fDone(fIds.size(), false), fList(corvinelement::create("corvin"))
{
}

void xml2corvinvisitor::Convert(const Sxmlelement& partwise)
{
    for (const Sxmlelement& part : partwise->elements) {
        if (!part || part->getType() != k_part) continue;
        // A part the part list does not name has no instrument to go to.
        auto it = std::find(fIds.begin(), fIds.end(), part->GetAttributeValue("id"));
        if (it == fIds.end()) continue;
        const size_t index = static_cast<size_t>(it - fIds.begin());
        // A second part element with the same id is passed over, so one instrument does not
        // receive two sets of staves.
        if (fDone[index]) continue;
        fDone[index] = true;
        // Each part gets a fresh converter, so staves, voices and divisions do not carry over,
        // while the state for metre and tempo and the tag list are shared by all parts.
        xmlpart2corvin conversion(static_cast<int>(index), fState, fList);
        conversion.Read(part);
        conversion.Emit();
    }
}

} // namespace MusicXML2
