/*
 * Reads ABC music text and appends one section to the document for each tune that has notes.
 * ImportFile loads the bytes and ImportText runs a Parser over them line by line, which fills Tune
 * records whose Voices hold flat lists of Events. BuildVoice then turns one voice's events into
 * the chords of an instrument definition. A musical problem the import can leave out becomes a
 * warning, while one that makes lengths or structure meaningless throws AbcError and ends the
 * whole import. Sections reach the document after all tunes are built, so a failed parse adds none
 * of them.
 */
#include "interchange/abc/AbcImport.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"
#include "framework/core/Prompt.h"
#include "interchange/importing/ImportedSection.h"
#include "model/score/Score.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Ticks in a whole note, so a quarter is 192 and an eighth 96. The factor 3 in 768 lets triplets
// come out whole: an eighth in a triplet is 64.
constexpr int kWhole = 768;
// Set in nNotes::links on a note that prolongs the one before it instead of being struck again.
constexpr WORD kLinkTied = 0x0800;

// Does not derive from std::exception, so ImportText needs a catch clause of its own for it. The
// file name is put in front of the message there.
struct AbcError {
    std::string message;
};

// One step in a voice, with kind telling which of the other fields count. Bars, metres and keys
// have 0 ticks; notes, chords and rests share the kind Notes, so a search for the previous Notes
// event can also find a rest.
struct Event {
    enum Kind { Notes, Bar, Metre, Key } kind = Notes;
    long ticks = 0;
    std::vector<int> pitches; // empty: a rest
    std::vector<bool> tied;   // per pitch: continues the note before
    WORD barFlags = nChord::kPlainBar;
    int a = 0, b = 0; // metre numerator and denominator, or the key's fifths
};

// Besides the finished events this keeps the reading state of the voice, since the lines of
// several voices may alternate in the text.
struct Voice {
    explicit Voice(std::string voiceId) : id(std::move(voiceId)) {}
    std::string id;
    std::string name;
    bool named = false; // by a voice field
    std::vector<Event> events;
    // A key, metre or unit length field inside the voice holds for this voice
    // only; until then it reads in the tune's.
    bool keyGiven = false;
    // Position on the circle of fifths: 2 is two sharps, -3 three flats, 0 neither.
    int fifths = 0;
    bool metreGiven = false;
    int numerator = 4, denominator = 4;
    bool unitGiven = false;
    int unitNum = 1, unitDen = 8;
    // Where the voice's music stands when another voice takes over: its next
    // line goes on from here.
    std::map<int, int> barAccidentals; // pitch of the natural note -> alteration
    // While tupletLeft is above 0, Ticks multiplies a length by tupletQ/tupletP and counts one
    // off.
    int tupletLeft = 0, tupletP = 1, tupletQ = 1;
    int broken = 0; // >0: the next note is shortened by 2^n, <0 lengthened
    // Set by a hyphen and used up by the next note, chord or rest that AddNotes takes.
    bool tiePending = false;
    bool bassClef = false; // "clef=bass" in its voice or key field
};

// Holds the values from the header, which a voice falls back on through Fifths, Metre and Unit
// until it has its own.
struct Tune {
    std::string title, composer;
    int numerator = 4, denominator = 4;
    int unitNum = 1, unitDen = 8;
    bool unitGiven = false;
    // 0 means no usable tempo was given; the section then keeps the one it was created with.
    int tempo = 0;
    int fifths = 0;
    bool haveKey = false;
    bool bassClef = false; // the header's key field names the bass clef
    std::vector<Voice> voices;
};

// A key or voice field that names the bass clef: "clef=bass", "clef=F" or
// the bare word "bass".
bool NamesBassClef(const std::string& value)
{
    std::istringstream in(value);
    std::string word;
    while (in >> word) {
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The prefix test lets a suffix follow, as in "clef=bass-8", while "clef=f" and "bass"
        // must be the whole word.
        if (word == "clef=bass" || word == "clef=f" || word == "bass" || word.rfind("clef=bass", 0) == 0) return true;
    }
    return false;
}

// The digits at i as a number, no larger than cap.
int ReadNumber(const std::string& s, std::size_t& i, int cap = 100000)
{
    // Capping at each digit keeps n * 10 within an int however long the number is, and the digits
    // past the cap are still consumed. Without a digit at i the result is 0 and i stays put.
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = std::min(n * 10 + (s[i++] - '0'), cap);
    return n;
}

// Strips blanks, tabs and carriage returns at both ends; a string of nothing else gives an empty
// one.
std::string Trim(const std::string& s)
{
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Starts from the major key on the tonic, moves 7 for a sharp or flat after the letter, then
// shifts by the mode. "F#m" gives -1 + 7 - 3 = 3 sharps, "Bb" gives 5 - 7 = -2, and "Ddor" gives 2
// - 2 = 0.
int FifthsOfKey(const std::string& text, bool& ok)
{
    ok = true;
    std::string k = Trim(text);
    // No key at all is a valid answer, so ok stays true and the caller gives no warning.
    if (k.empty() || k.rfind("none", 0) == 0) return 0;
    static const int major[7] = {3, 5, 0, 2, 4, -1, 1}; // A B C D E F G
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    if (letter < 'A' || letter > 'G') {
        ok = false;
        return 0;
    }
    int fifths = major[letter - 'A'];
    std::size_t i = 1;
    if (i < k.size() && k[i] == '#')
        fifths += 7, ++i;
    else if (i < k.size() && k[i] == 'b')
        fifths -= 7, ++i;
    // Collects the letters after the tonic in lower case. A word that matches no mode below, such
    // as "major" or the "clef" of "C clef=bass", leaves the key major.
    std::string mode;
    while (i < k.size() && k[i] == ' ') ++i;
    while (i < k.size() && std::isalpha(static_cast<unsigned char>(k[i])))
        mode += static_cast<char>(std::tolower(static_cast<unsigned char>(k[i++])));
    // "m" has to match as a whole, since as a prefix it would also take "major" and "mix".
    if (mode == "m" || mode.rfind("min", 0) == 0 || mode.rfind("aeo", 0) == 0)
        fifths -= 3;
    else if (mode.rfind("dor", 0) == 0)
        fifths -= 2;
    else if (mode.rfind("mix", 0) == 0)
        fifths -= 1;
    else if (mode.rfind("lyd", 0) == 0)
        fifths += 1;
    else if (mode.rfind("phr", 0) == 0)
        fifths -= 4;
    else if (mode.rfind("loc", 0) == 0)
        fifths -= 5;
    // KeyAlteration indexes tables of seven entries by this number, so it must stay within -7 to
    // 7. "G#" major would be 1 + 7 = 8 and becomes 7.
    return std::clamp(fifths, -7, 7);
}

// Alteration of a letter (0 = C .. 6 = B) under a key.
int KeyAlteration(int fifths, int step)
{
    // Both tables give letters in the order in which a key signature adds them. For fifths = -2
    // the loop looks at 6 and 2, so B and E get -1 and the other letters 0.
    static const int sharps[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
    static const int flats[7] = {6, 2, 5, 1, 4, 0, 3};  // B E A D G C F
    for (int i = 0; i < std::abs(fifths); ++i)
        if ((fifths > 0 ? sharps[i] : flats[i]) == step) return fifths > 0 ? 1 : -1;
    return 0;
}

// Keeps its position in members, so one instance reads one text. Parse splits lines and sends them
// to Field or Body; Body hands inline fields back to Field.
class Parser {
public:
    Parser(std::vector<std::string>& warnings) : m_warnings(warnings) {}
    std::vector<Tune> Parse(const std::string& text);

private:
    void Warn(const std::string& w)
    {
        // A message already in the list is not added again, so a tune full of slurs gives one
        // warning about them.
        if (std::find(m_warnings.begin(), m_warnings.end(), w) == m_warnings.end()) m_warnings.push_back(w);
    }
    // Ends the import by unwinding to ImportText, so tunes already read are dropped with it. The
    // number is that of the line Parse is on, counted from 1.
    [[noreturn]] void Fail(const std::string& w) { throw AbcError{"line " + std::to_string(m_line) + ": " + w}; }
    void Field(char name, const std::string& value, bool body);
    void Body(const std::string& line);
    Voice& Current();
    void SelectVoice(const std::string& value);
    int ReadLength(const std::string& s, std::size_t& i, int& num, int& den);
    long Ticks(int num, int den);
    int ReadPitch(const std::string& s, std::size_t& i, bool& ok);
    void AddNotes(std::vector<int> pitches, long ticks);
    void AddBar(WORD flags);
    // Fifths, Metre and Unit are the one place where a voice's own value takes precedence over the
    // tune's; read through them and not from the fields.
    int Fifths() { return Current().keyGiven ? Current().fifths : m_tune->fifths; }
    std::pair<int, int> Metre()
    {
        const Voice& v = Current();
        return v.metreGiven ? std::pair(v.numerator, v.denominator) : std::pair(m_tune->numerator, m_tune->denominator);
    }
    std::pair<int, int> Unit()
    {
        const Voice& v = Current();
        return v.unitGiven ? std::pair(v.unitNum, v.unitDen) : std::pair(m_tune->unitNum, m_tune->unitDen);
    }

    // Belongs to the caller and must outlive the parser; warnings given before a failure therefore
    // remain there.
    std::vector<std::string>& m_warnings;
    std::vector<Tune> m_tunes;
    // Points into m_tunes, or is null between tunes. Adding a tune can move the elements, so it
    // has to be set again right after.
    Tune* m_tune = nullptr;
    bool m_inBody = false;
    int m_line = 0;
    // An index and not a pointer, because adding a voice can move the others.
    std::size_t m_voice = 0;
    // Until the body names a voice or has music, its fields hold for the
    // whole tune as the header's do.
    bool m_tuneWide = false;
};

// Makes a voice "1" when the tune has none, so music without a voice field has somewhere to go.
// The reference holds until SelectVoice adds a voice.
Voice& Parser::Current()
{
    if (m_tune->voices.empty()) m_tune->voices.push_back(Voice("1"));
    return m_tune->voices[std::min(m_voice, m_tune->voices.size() - 1)];
}

// Finds the voice by the first word of the field or creates it, then makes it current. A later
// field for a known voice can still add a name or a bass clef.
void Parser::SelectVoice(const std::string& value)
{
    std::istringstream in(value);
    std::string id;
    in >> id;
    // A field without an id leaves the current voice as it is.
    if (id.empty()) return;
    std::string name;
    std::size_t at = value.find("name=");
    if (at == std::string::npos) at = value.find("nm=");
    if (at != std::string::npos) {
        std::size_t q = value.find('"', at);
        // If the closing quote is missing, the length comes out huge and substr takes the rest of
        // the field.
        if (q != std::string::npos) name = value.substr(q + 1, value.find('"', q + 1) - q - 1);
    }
    auto it = std::find_if(m_tune->voices.begin(), m_tune->voices.end(), [&](const Voice& v) { return v.id == id; });
    if (it == m_tune->voices.end()) {
        // The voice made before any voice field, while it holds nothing yet,
        // becomes the first voice named; one a voice field named stays.
        if (m_tune->voices.size() == 1 && !m_tune->voices[0].named && m_tune->voices[0].events.empty()) {
            // Renaming keeps the key, metre or unit already stored in that voice, and avoids an
            // extra empty part beside it.
            m_tune->voices[0].id = id;
            it = m_tune->voices.begin();
        } else {
            m_tune->voices.push_back(Voice(id));
            it = m_tune->voices.end() - 1;
        }
        it->named = true;
    }
    // The clef is sought after the id, so a voice that is merely called "bass" does not get the
    // bass clef.
    if (NamesBassClef(value.substr(value.find(id) + id.size()))) it->bassClef = true;
    if (!name.empty()) it->name = name;
    m_voice = static_cast<std::size_t>(it - m_tune->voices.begin());
}

// In the header, and in the body while m_tuneWide holds, metre, key and unit length go to the
// tune; after that they go to the current voice. Title, composer and tempo go to the tune wherever
// they appear.
void Parser::Field(char name, const std::string& raw, bool body)
{
    const std::string value = Trim(raw);
    switch (name) {
    case 'T':
        // The first title stays; further T: lines are ignored without a warning.
        if (m_tune->title.empty()) m_tune->title = value;
        return;
    case 'C':
        if (m_tune->composer.empty()) m_tune->composer = value;
        return;
    case 'M': {
        int num = 4, den = 4;
        if (value == "C")
            num = den = 4;
        else if (value == "C|")
            num = den = 2;
        else if (value.empty() || value == "none")
            num = den = 4;
        else if (std::sscanf(value.c_str(), "%d/%d", &num, &den) != 2) {
            Warn("skipped the metre \"" + value + "\"");
            return;
        }
        // den & (den - 1) is 0 just for powers of two: 8 & 7 is 0, but 6 & 5 is 4, so 3/6 is
        // skipped. A skipped metre leaves the one before in force.
        if (num < 1 || num > 64 || den < 1 || den > 64 || (den & (den - 1))) {
            Warn("skipped the metre \"" + value + "\"");
            return;
        }
        if (body && !m_tuneWide) {
            Voice& voice = Current();
            // The event marks the place where BuildVoice writes the new time signature, while the
            // voice's own fields serve the parser for tuplets and whole-bar rests.
            voice.events.push_back(Event{Event::Metre, 0, {}, {}, 0, num, den});
            voice.metreGiven = true;
            voice.numerator = num;
            voice.denominator = den;
        } else {
            m_tune->numerator = num;
            m_tune->denominator = den;
        }
        return;
    }
    case 'L': {
        int num = 0, den = 0;
        // Unlike a bad metre this ends the import, because all later lengths rest on the unit and
        // Ticks divides by its denominator.
        if (std::sscanf(value.c_str(), "%d/%d", &num, &den) != 2 || num <= 0 || den <= 0) Fail("a unit length of 0");
        if (body && !m_tuneWide) {
            Voice& voice = Current();
            voice.unitGiven = true;
            voice.unitNum = num;
            voice.unitDen = den;
        } else {
            m_tune->unitNum = num;
            m_tune->unitDen = den;
            m_tune->unitGiven = true;
        }
        return;
    }
    case 'Q': {
        std::size_t eq = value.find('=');
        // The beat before the equals sign is not taken into account: "1/4=120" and "120" both give
        // 120.
        std::string bpm = eq == std::string::npos ? value : value.substr(eq + 1);
        // atoi gives 0 for text without a leading number, which then counts as no tempo and is
        // warned about.
        int q = std::atoi(Trim(bpm).c_str());
        if (q > 0)
            m_tune->tempo = std::min(q, 4095);
        else
            Warn("skipped the tempo \"" + value + "\"");
        return;
    }
    case 'K': {
        bool ok = true;
        const int fifths = FifthsOfKey(value, ok);
        // The key is still applied as 0 fifths after this warning.
        if (!ok) Warn("skipped the key \"" + value + "\"");
        // The first key ends the header. Further ones still replace the tune's key until a voice
        // field or music clears m_tuneWide; from then on a key is a change inside a voice.
        if (!m_tune->haveKey || (body && m_tuneWide)) {
            if (!m_tune->haveKey && NamesBassClef(value)) m_tune->bassClef = true;
            m_tune->haveKey = true;
            m_tune->fifths = fifths;
            m_inBody = m_tuneWide = true;
            // Voices named in the header only declare themselves: the music
            // starts in the first.
            m_voice = 0;
        } else if (body) {
            Voice& voice = Current();
            if (NamesBassClef(value)) voice.bassClef = true;
            // The fifths travel in a, sign included; BuildVoice splits them into a count and a
            // flag.
            voice.events.push_back(Event{Event::Key, 0, {}, {}, 0, fifths, 0});
            voice.keyGiven = true;
            voice.fifths = fifths;
        }
        return;
    }
    case 'V':
        // From here on fields concern the named voice. In the header a voice field just declares,
        // and the tune-wide state has not begun yet.
        if (body) m_tuneWide = false;
        SelectVoice(value);
        return;
    // Parse handles X: lines itself, so one arrives here just as an inline field and has no
    // effect.
    case 'X': return;
    default: Warn(std::string("skipped the field ") + name + ":");
    }
}

// Reads a multiplier of the unit length: "3/2" gives 3 and 2, a lone "/" gives 1 and 2, "//" gives
// 1 and 4. Without any length it is 1 and 1.
int Parser::ReadLength(const std::string& s, std::size_t& i, int& num, int& den)
{
    num = 1;
    den = 1;
    if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num = ReadNumber(s, i);
    while (i < s.size() && s[i] == '/') {
        ++i;
        const int d = i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) ? ReadNumber(s, i) : 2;
        // Multiplied as long long and capped at 2^20, so that a long run of slashes cannot
        // overflow den.
        den = static_cast<int>(std::min<long long>(static_cast<long long>(den) * d, 1 << 20));
    }
    if (num == 0 || den == 0) Fail("a note length of 0");
    return num;
}

// Turns a multiple of the unit length into ticks. With a unit of 1/8, "3/2" gives 768 * 3 / 16 =
// 144, a dotted eighth; a plain note in a 3:2 triplet gives 1536 / 24 = 64. It counts down the
// tuplet, so call it once per note, chord or rest.
long Parser::Ticks(int num, int den)
{
    const auto [unitNum, unitDen] = Unit();
    long long t = static_cast<long long>(kWhole) * unitNum * num;
    long long d = static_cast<long long>(unitDen) * den;
    Voice& voice = Current();
    if (voice.tupletLeft > 0) {
        t *= voice.tupletQ;
        d *= voice.tupletP;
        --voice.tupletLeft;
    }
    // Adding half the divisor rounds to the nearest tick, as a 5- or 7-tuplet rarely divides
    // evenly.
    const long ticks = static_cast<long>((t + d / 2) / d);
    if (ticks <= 0) Fail("a note too short to place");
    if (ticks > 64L * kWhole) Fail("a note longer than 64 whole notes");
    return ticks;
}

// Gives the pitch in semitones with "C" as 60 and "c" as 72: "^f'" is 72 + 5 + 12 + 1 = 90. On
// failure ok is false, and i may already have passed some accidentals, which the callers must
// allow for.
int Parser::ReadPitch(const std::string& s, std::size_t& i, bool& ok)
{
    ok = false;
    int alter = 0;
    bool explicitAlter = false;
    while (i < s.size() && (s[i] == '^' || s[i] == '_' || s[i] == '=')) {
        explicitAlter = true;
        // Signs add up, so "^^" is 2 and "__" is -2; a "=" sets the sum back to 0.
        alter += s[i] == '^' ? 1 : s[i] == '_' ? -1 : 0;
        if (s[i] == '=') alter = 0;
        ++i;
    }
    if (i >= s.size()) return 0;
    const char c = s[i];
    // Semitones above the C below, since the octave of a letter runs from C to B; that is why A is
    // 9 and not 0.
    static const int natural[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    static const int steps[7] = {5, 6, 0, 1, 2, 3, 4};
    int base;
    if (c >= 'A' && c <= 'G')
        base = 60 + natural[c - 'A'];
    else if (c >= 'a' && c <= 'g')
        base = 72 + natural[c - 'a'];
    else
        return 0;
    const int step = steps[std::toupper(static_cast<unsigned char>(c)) - 'A'];
    ++i;
    while (i < s.size() && (s[i] == '\'' || s[i] == ',')) base += s[i++] == '\'' ? 12 : -12;
    auto& barAccidentals = Current().barAccidentals;
    // A written accidental comes first, then one from earlier in the bar, then the key. The map is
    // keyed by the natural pitch with its octave, so after "^C" another "C" is 61 but "c" stays 72
    // in C major. A written natural is stored as 0 and so overrides the key until the bar ends.
    if (explicitAlter)
        barAccidentals[base] = alter;
    else if (auto it = barAccidentals.find(base); it != barAccidentals.end())
        alter = it->second;
    else
        alter = KeyAlteration(Fifths(), step);
    ok = true;
    return base + alter;
}

// Adds a note, a chord or, with no pitches, a rest. A pending broken rhythm is settled first,
// because it changes both this length and that of the event before.
void Parser::AddNotes(std::vector<int> pitches, long ticks)
{
    Voice& voice = Current();
    auto& events = voice.events;
    if (voice.broken != 0) {
        // The note before gives or takes what this one takes or gives.
        Event* prev = nullptr;
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == Event::Notes) {
                prev = &*it;
                break;
            }
        // With two eighths of 96 ticks, ">" makes them 144 and 48, "<" makes them 48 and 144, and
        // ">>" makes them 168 and 24. The sum stays the same. Bars between the two are passed
        // over, and a mark with nothing before it is dropped.
        const int n = std::abs(voice.broken);
        const long part = ticks >> n;
        if (prev) {
            if (voice.broken > 0) {
                prev->ticks += ticks - part;
                ticks = part;
            } else {
                const long prevPart = prev->ticks >> n;
                ticks += prev->ticks - prevPart;
                prev->ticks = prevPart;
            }
        }
        voice.broken = 0;
        if (ticks <= 0 || (prev && prev->ticks <= 0)) Fail("a broken rhythm too short to place");
    }
    Event e;
    e.kind = Event::Notes;
    e.ticks = ticks;
    e.tied.assign(pitches.size(), false);
    // A hyphen ties just those pitches that the previous event also has; the others are struck
    // anew. A rest uses up the hyphen too.
    if (voice.tiePending) {
        const Event* prev = nullptr;
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == Event::Notes) {
                prev = &*it;
                break;
            }
        for (std::size_t k = 0; k < pitches.size(); ++k)
            e.tied[k] =
                prev && std::find(prev->pitches.begin(), prev->pitches.end(), pitches[k]) != prev->pitches.end();
        voice.tiePending = false;
    }
    e.pitches = std::move(pitches);
    events.push_back(std::move(e));
}

void Parser::AddBar(WORD flags)
{
    Voice& voice = Current();
    voice.events.push_back(Event{Event::Bar, 0, {}, {}, flags, 0, 0});
    // Accidentals hold to the end of the bar, so the next one starts from the key again.
    voice.barAccidentals.clear();
}

// Reads one line of music, with the branches tried in order. "[" can begin a bar line, an inline
// field, an ending or a chord, so the chord must come last of these. Each branch has to move i
// forward or the loop would not end.
void Parser::Body(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '`' || c == '\r' || c == '$' || c == '\\') {
            ++i;
            continue;
        }
        // Bar lines and repeats.
        if (c == '|' || c == ':' || (c == '[' && i + 1 < s.size() && s[i + 1] == '|')) {
            std::size_t j = i;
            while (j < s.size() && (s[j] == '|' || s[j] == ':' || s[j] == '[' || s[j] == ']')) {
                // A bracket is of the bar only in "[|" and "|]"; otherwise an
                // inline field, a chord or an ending follows the bar.
                if (s[j] == '[' && j > i && !(j + 1 < s.size() && s[j + 1] == '|')) break;
                // s[j - 1] exists here because a bar token never begins with "]".
                if (s[j] == ']' && s[j - 1] != '|') break;
                ++j;
            }
            const std::string bar = s.substr(i, j - i);
            i = j;
            // Colons at the ends decide the kind: ":|" ends a repeat, "|:" begins one, "::" does
            // both. Without them a token longer than one sign, such as "||" or "|]", is a double
            // bar.
            const bool left = bar.front() == ':', right = bar.back() == ':';
            WORD flags = nChord::kPlainBar;
            if (left && right)
                flags = nChord::kEndAndBeginRepeatBar;
            else if (left)
                flags = nChord::kEndRepeatBar;
            else if (right)
                flags = nChord::kBeginRepeatBar;
            else if (bar.size() > 1)
                flags = nChord::kDoubleBar;
            AddBar(flags);
            const auto digit = [&](std::size_t k) {
                return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]));
            };
            // Takes "|1", ":|2" and "|[1,3" alike. The ending mark goes, but its music is kept and
            // follows on in written order.
            if (digit(i) || (i < s.size() && s[i] == '[' && digit(i + 1))) {
                if (s[i] == '[') ++i;
                while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ',' || s[i] == '-'))
                    ++i;
                Warn("skipped first and second endings");
            }
            continue;
        }
        // Inline fields.
        if (c == '[' && i + 2 < s.size() && std::isalpha(static_cast<unsigned char>(s[i + 1])) && s[i + 2] == ':') {
            std::size_t end = s.find(']', i);
            // Without a closing bracket the field runs to the end of the line; i then lies past
            // the end and the loop stops.
            if (end == std::string::npos) end = s.size();
            Field(s[i + 1], s.substr(i + 3, end - i - 3), true);
            i = end + 1;
            continue;
        }
        if (c == '[' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            i += 2;
            Warn("skipped first and second endings");
            continue;
        }
        if (c == '"' || c == '!' || c == '+' || c == '{') {
            // Chord symbols, annotations, decorations and grace notes.
            const char close = c == '{' ? '}' : c;
            // The whole enclosed text is passed over, as its letters would otherwise be read as
            // notes. If the closing sign is missing, the rest of the line is lost with it.
            std::size_t end = s.find(close, i + 1);
            Warn(c == '"'   ? "skipped chord symbols and annotations"
                 : c == '{' ? "skipped grace notes"
                            : "skipped decorations");
            i = end == std::string::npos ? s.size() : end + 1;
            continue;
        }
        if (std::string(".~HLMOPSTuv").find(c) != std::string::npos) {
            Warn("skipped decorations");
            ++i;
            continue;
        }
        if (c == '(') {
            if (i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
                ++i;
                // The forms are "(p", "(p:q" and "(p:q:r". In "(3::2" q is read as 0 and gets its
                // default below, while r is 2.
                int p = ReadNumber(s, i), q = 0, r = 0;
                if (i < s.size() && s[i] == ':') {
                    ++i;
                    q = ReadNumber(s, i);
                    if (i < s.size() && s[i] == ':') {
                        ++i;
                        r = ReadNumber(s, i);
                    }
                }
                if (p < 2 || p > 9 || q > 9) {
                    // The mark alone is dropped; the notes after it keep their plain lengths.
                    Warn("skipped a tuplet of " + std::to_string(p) + (q ? ":" + std::to_string(q) : std::string()));
                    continue;
                }
                const int numerator = Metre().first;
                const bool compound = numerator % 3 == 0 && numerator > 3;
                // The default q depends on the metre for 5, 7 and 9: "(5" puts five notes in the
                // time of 2 in 4/4, but in the time of 3 in 6/8. Compound here means a numerator
                // of 6, 9, 12 and so on, not 3.
                if (q == 0) q = (p == 2 || p == 4 || p == 8) ? 3 : (p == 3 || p == 6) ? 2 : compound ? 3 : 2;
                Voice& voice = Current();
                voice.tupletP = p;
                voice.tupletQ = q;
                // r tells how many notes the ratio covers, p of them if it is missing.
                voice.tupletLeft = r > 0 ? std::min(r, 32) : p;
            } else {
                Warn("skipped slurs");
                ++i;
            }
            continue;
        }
        if (c == ')') {
            ++i;
            continue;
        }
        if (c == '-') {
            Current().tiePending = true;
            ++i;
            continue;
        }
        if (c == '>' || c == '<') {
            int n = 0;
            while (i < s.size() && s[i] == c && n < 3) ++n, ++i;
            // Merely noted here, since the length of the second note is not known yet; AddNotes
            // applies it.
            Current().broken = c == '>' ? n : -n;
            continue;
        }
        if (c == 'z' || c == 'x') {
            // The invisible rest x is treated like z.
            ++i;
            int num, den;
            ReadLength(s, i, num, den);
            AddNotes({}, Ticks(num, den));
            continue;
        }
        if (c == 'Z' || c == 'X') {
            ++i;
            int bars = 1, den = 1;
            ReadLength(s, i, bars, den);
            const auto [numerator, denominator] = Metre();
            // A bar rest takes its length from the metre and not from the unit, so it bypasses
            // Ticks: in 6/8 it is 768 * 6 / 8 = 576.
            const long bar = static_cast<long>(kWhole) * numerator / denominator;
            for (int k = 0; k < std::min(bars, 256); ++k) {
                // Bar lines go between the rests and none after the last, whose bar line stands in
                // the text: "Z4" adds four rests and three bars. At most 256 rests are made,
                // whatever the number says.
                if (k) AddBar(nChord::kPlainBar);
                AddNotes({}, bar);
            }
            continue;
        }
        if (c == '[') {
            // A chord: its notes, then one length for all of them.
            ++i;
            std::vector<int> pitches;
            int num = 1, den = 1;
            bool firstLength = true;
            while (i < s.size() && s[i] != ']') {
                bool ok = false;
                const std::size_t before = i;
                const int pitch = ReadPitch(s, i, ok);
                if (!ok) {
                    // If ReadPitch took nothing, the sign is skipped so the loop moves on; if it
                    // took accidentals, i has already advanced.
                    if (i == before) ++i;
                    continue;
                }
                int n, d;
                ReadLength(s, i, n, d);
                // The first note's length stands for the whole chord, multiplied by the one after
                // the bracket: "[C2E2G2]/2" is 2 * 1 over 1 * 2, one unit. The lengths of the
                // other notes are read and dropped.
                if (firstLength) num = n, den = d, firstLength = false;
                if (i < s.size() && s[i] == '-') Current().tiePending = true, ++i;
                pitches.push_back(pitch);
                if (pitches.size() > static_cast<std::size_t>(CAbcImport::kMaxChordNotes))
                    Fail("a chord of more than " + std::to_string(CAbcImport::kMaxChordNotes) + " notes");
            }
            if (i < s.size()) ++i;
            int n, d;
            ReadLength(s, i, n, d);
            const bool tie = Current().tiePending;
            Current().tiePending = false;
            // Brackets without a readable note add no event.
            if (pitches.empty()) continue;
            const bool tieBefore = tie; // a tie written inside the chord ties to the next chord
            AddNotes(pitches, Ticks(num * n, den * d));
            if (tieBefore) Current().tiePending = true;
            continue;
        }
        {
            bool ok = false;
            const std::size_t before = i;
            const int pitch = ReadPitch(s, i, ok);
            if (ok) {
                int num, den;
                ReadLength(s, i, num, den);
                AddNotes({pitch}, Ticks(num, den));
                continue;
            }
            // Moves at least one character on, even when ReadPitch stopped at once, so an unknown
            // sign cannot hold up the loop.
            i = std::max(i, before + 1);
            Warn(std::string("skipped '") + c + "'");
        }
    }
}

// Sorts lines into tune starts, blank lines, fields and music, and keeps m_tune and m_inBody in
// step with them. The tunes come back in the order of the text.
std::vector<Tune> Parser::Parse(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    bool sawMusic = false;
    while (std::getline(in, line)) {
        ++m_line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comments, but not an escaped percent sign.
        for (std::size_t p = 0; (p = line.find('%', p)) != std::string::npos; ++p)
            if (p == 0 || line[p - 1] != '\\') {
                line.resize(p);
                break;
            }
        const std::string t = Trim(line);
        // A letter with a colon right after it counts as a field, in the header and in the body
        // alike.
        const bool field = t.size() >= 2 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':';
        if (field && t[0] == 'X') {
            if (m_tune && !m_tune->haveKey) Fail("a tune without K:");
            m_tunes.emplace_back();
            // Set at once, since emplace_back may have moved the tunes the old pointer looked at.
            // The members below go back to header state with it.
            m_tune = &m_tunes.back();
            m_inBody = false;
            m_voice = 0;
            m_tuneWide = false;
            continue;
        }
        // In the header a blank line is ignored; it ends a tune only after its key.
        if (t.empty()) {
            // A blank line ends the tune.
            if (m_tune && m_inBody) m_tune = nullptr;
            continue;
        }
        if (!m_tune) {
            if (field) {
                Warn(std::string("skipped the field ") + t[0] + ": outside a tune");
                continue;
            }
            if (!m_tunes.empty()) {
                Warn("skipped text between tunes");
                continue;
            }
            // Music with no X: before it: a loose tune of its own.
            m_tunes.emplace_back();
            m_tune = &m_tunes.back();
        }
        if (field) {
            if (!m_inBody && t[0] != 'K' && t[0] != 'V' && std::string("TCMLQX").find(t[0]) == std::string::npos) {
                Warn(std::string("skipped the field ") + t[0] + ":");
                continue;
            }
            if (m_inBody && (t[0] == 'w' || t[0] == 'W')) {
                Warn("skipped lyrics");
                continue;
            }
            // Passes on what follows the colon; Field trims it.
            Field(t[0], t.substr(2), m_inBody);
            continue;
        }
        // The key closes the header, so music ahead of it has no valid place.
        if (!m_inBody) Fail("a tune without K:");
        sawMusic = true;
        m_tuneWide = false;
        Body(t);
    }
    if (m_tune && !m_tune->haveKey) Fail("a tune without K:");
    // Thrown without a line number, as it concerns the whole text. A file with headers but no line
    // of music ends here too.
    if (m_tunes.empty() || !sawMusic) throw AbcError{"no tune in this file"};
    return m_tunes;
}

// One voice's events as the chords of a definition's first voice.
int BuildVoice(const Voice& voice, const Tune& tune, CInstrumentDlg& d, std::vector<std::string>& warnings)
{
    // Both arrays are made owners before chords go in, as the chords below are handed over as raw
    // pointers.
    nChordArray& out = d.m_voice1;
    out.SetOwning(true);
    d.m_voice2.SetOwning(true);
    const CTabCourses courses = d.m_tab.Courses();
    // The voice starts with a plain bar line and the tune's metre; later metres come from events.
    auto line = new nChord;
    line->flags = nChord::kPlainBar;
    out.Add(line);
    out.AddTimeSignatureChord(tune.numerator, tune.denominator);
    int notes = 0;
    bool outside = false;
    for (const Event& e : voice.events) {
        if (e.kind == Event::Bar) {
            nChord* last = out.IsEmpty() ? nullptr : out.GetAt(out.GetSize() - 1);
            if (last && last->IsBarLine()) {
                // Two bar lines in a row make one; ":| |:" keeps both repeats.
                if (last->flags == nChord::kEndRepeatBar && e.barFlags == nChord::kBeginRepeatBar)
                    last->flags = nChord::kEndAndBeginRepeatBar;
                else if (e.barFlags != nChord::kPlainBar)
                    last->flags = e.barFlags;
                continue;
            }
            auto* c = new nChord;
            c->flags = e.barFlags;
            out.Add(c);
            continue;
        }
        if (e.kind == Event::Metre) {
            out.AddTimeSignatureChord(e.a, e.b);
            continue;
        }
        if (e.kind == Event::Key) {
            auto* c = new nChord;
            c->flags = nChord::kKeyChangeChord;
            // The flag is true for flats and for a key without accidentals: -2 becomes 2 and true,
            // 3 becomes 3 and false. ImportText sets the section's key the same way.
            c->events.Add(NewKeyChangeEvent(std::abs(e.a), e.a <= 0).release());
            out.Add(c);
            continue;
        }
        // The length in the values the model has: a longer or odder one is
        // several chords tied together.
        long ticks = e.ticks;
        bool continuation = false;
        // 12 ticks are a sixty-fourth note; a remainder below that is dropped.
        while (ticks >= 12) {
            auto* c = new nChord;
            out.Add(c);
            // One chord is asked to take two whole notes at most, so 2000 ticks begin with a piece
            // of 1536. SetTicks returns what it could not take, and that stays in ticks for the
            // next round.
            const long piece = std::min<long>(ticks, 1536);
            const long left = c->SetTicks(static_cast<int>(piece));
            // Without this the loop would never end when SetTicks takes nothing.
            if (piece - left <= 0) break;
            ticks -= piece - left;
            for (std::size_t k = 0; k < e.pitches.size(); ++k) {
                const int pitch = e.pitches[k];
                // The note is left out with a warning for the voice instead of ending the import;
                // the upper limit also keeps the cast to BYTE exact.
                if (pitch < 24 || pitch > 127) {
                    outside = true;
                    continue;
                }
                auto* n = new nNotes;
                n->pitch = static_cast<BYTE>(pitch);
                // From the second piece on all notes are tied to the piece before; the first piece
                // follows the ties in the text.
                if (continuation || e.tied[k]) n->links = kLinkTied;
                c->notes.Add(n);
            }
            if (!c->notes.IsEmpty()) nChordArray::RespellNotes(*c, courses);
            // A note that no course reaches cannot be placed.
            for (int k = c->notes.GetSize() - 1; k >= 0; --k)
                if (c->notes.GetAt(k)->course == nNotes::kInvalidCourse) {
                    // Going from the last note to the first keeps the remaining indexes valid
                    // after a deletion.
                    c->notes.DeleteAt(k);
                    outside = true;
                }
            // Counted on the first piece alone, so a long note split into several chords counts
            // once. ImportText uses the sum to find tunes without notes.
            if (!continuation) notes += c->notes.GetSize();
            continuation = true;
        }
    }
    // Added once per voice at most, however many notes were left out.
    if (outside) warnings.push_back("skipped notes that no course of the instrument reaches");
    return notes;
}

} // namespace

// Returns 0, the count of imported sections, so callers can write "return Fail(...)".
int CAbcImport::Fail(const CString& message)
{
    m_error = message;
    ShowMessage(message);
    return 0;
}

int CAbcImport::Import()
{
    std::string path;
    // No chooser, a cancelled choice or an empty path gives 0 without any message.
    if (!m_chooseFile || !m_chooseFile("*.abc", "Import abc file", path) || path.empty()) return 0;
    return ImportFile(path);
}

int CAbcImport::ImportFile(const std::string& path)
{
    std::vector<BYTE> bytes;
    try {
        // Judged by its size before anything is read.
        bytes = ReadWholeFile(path, kMaxFileBytes);
    } catch (const CFileException& e) {
        return Fail(CString(e.what()));
    } catch (const std::exception& e) {
        return Fail(CString(path) + ": " + CString(e.what()));
    }
    // Built from the byte range, so a zero byte in the file does not cut the text short.
    return ImportText(std::string(bytes.begin(), bytes.end()), path);
}

// Builds a section for each tune first and appends them together at the end. Returns the number of
// sections added, or 0 with m_error set; warnings of an earlier run are cleared.
int CAbcImport::ImportText(const std::string& text, const std::string& name)
{
    m_error.Empty();
    m_warnings.clear();
    if (!m_document) return Fail(CString("No document to import into"));
    // Borrowed from the document's current section, and used before the document is changed below.
    // It may be null; the parts then start from a new definition instead of a copy.
    const CInstrumentDlg* instrument = nullptr;
    try {
        CSystemArray* current = m_document->GetCurrentSection();
        instrument = current ? current->GetCurrentPartDefinition() : nullptr;
    } catch (const std::exception&) {
        instrument = nullptr;
    }
    std::vector<std::unique_ptr<CSystemArray>> sections;
    try {
        Parser parser(m_warnings);
        const std::vector<Tune> tunes = parser.Parse(text);
        for (const Tune& tune : tunes) {
            auto section = std::make_unique<CSystemArray>();
            section->ClearAll();
            section->m_titleBlock.m_text = CString::FromUtf8(tune.title);
            section->m_authorBlock.m_text = CString::FromUtf8(tune.composer);
            section->m_metreNumerator = tune.numerator;
            section->m_metreDenominator = tune.denominator;
            if (tune.tempo > 0) section->m_tempoWord = static_cast<DWORD>(tune.tempo);
            section->m_key.Set(std::abs(tune.fifths), tune.fifths <= 0);
            int notes = 0;
            for (const Voice& v : tune.voices) {
                auto d = std::make_unique<CInstrumentDlg>();
                // Each voice gets its own copy, so changes to staves, clef and name leave the
                // document's instrument alone.
                if (instrument) {
                    d->CopyFrom(*instrument);
                    d->LinkStaves();
                }
                if (d->GetStaffCount() == 0) d->AddStaff();
                // ABC music is written on staves: a part whose instrument shows
                // tablature only gets its first staff in notation.
                const CClef* notation = nullptr;
                for (const CClef* staff : d->GetStaves())
                    if (staff && !staff->IsTablature()) notation = staff;
                // Runs when all staves are tablature; one staff with notation is enough to leave
                // them as they are.
                if (!notation && d->GetStaff(0)) d->GetStaff(0)->m_tablature = 0;
                // Has to follow the step above, so that a first staff just turned into notation
                // gets the bass clef as well.
                if (v.bassClef || tune.bassClef)
                    for (CClef* staff : d->GetStaves())
                        if (staff && !staff->IsTablature()) staff->m_clef = CClef::clefF;
                // A voice without a name shows its id, "1" for the voice made when the tune names
                // none.
                d->SetName(CString::FromUtf8(v.name.empty() ? v.id : v.name));
                notes += BuildVoice(v, tune, *d, m_warnings);
                section->m_definitions.Add(d.release());
            }
            // The unfinished section is freed on leaving this round, and the other tunes go on.
            if (section->m_definitions.IsEmpty() || notes == 0) {
                m_warnings.push_back("skipped a tune without notes: " + tune.title);
                continue;
            }
            // Laid out while still apart from the document, so an exception here also leaves the
            // document without new sections.
            section->LayOutImported(CSystemArray::kTakeSectionKey | CSystemArray::kClearForcedBarLines);
            sections.push_back(std::move(section));
        }
    } catch (const AbcError& e) {
        return Fail(CString::FromUtf8(name + ": " + e.message));
    } catch (const std::exception& e) {
        return Fail(CString::FromUtf8(name + ": " + e.what()));
    }
    if (sections.empty()) return Fail(CString::FromUtf8(name + ": no notes in this file"));
    const int added = static_cast<int>(sections.size());
    for (auto& s : sections) AppendImportedSection(*m_document, std::move(s));
    m_document->SetModifiedFlag();
    return added;
}
