/*
 * Turns a Guitar Pro song read by m_reader into a tablature section and appends it to the owner
 * document. Control runs from the file chooser through ImportFile and ImportSong to BuildSection,
 * which makes one instrument definition per track and has ImportTracks fill its voices beat by
 * beat. The state shared across tracks is m_metreTaken and m_keyTaken, which let the first metre
 * and key become the section's own; they must be cleared before a song is built. The document is
 * touched only after the section has been built completely, so a failed import adds nothing to it.
 */
#include "interchange/guitarpro/GuitarProDoc.h"

#include "document/doc/PellarkDoc.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Prompt.h"
#include "interchange/importing/ImportedSection.h"
#include "model/instruments/InstrumentPresets.h"
#include "model/score/Score.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace corvin::gp;

namespace {

// Ornament codes and note flag words of the marks a Guitar Pro note carries.
constexpr BYTE kOrnamentAccent = 17;
constexpr BYTE kOrnamentStaccato = 87;
constexpr BYTE kOrnamentMuted = 91; // dead notes and palm mutes
constexpr BYTE kOrnamentHarmonic = 27;
constexpr BYTE kOrnamentTrill = 4;
// A grace note before the note: the acciaccaturas of the ornament table,
// from below or from above.
constexpr BYTE kOrnamentGraceBelow = 5;
constexpr BYTE kOrnamentGraceAbove = 69;
constexpr WORD kLinkHammer = 0x0001;
constexpr WORD kLinkTied = 0x0800;
constexpr WORD kLinkSlide = 0x2400;
constexpr int kCodeLetRing = 4; // in bits 8-11 of the flags word
constexpr int kCodeBend = 5;

// Replaces the 4-bit code in bits 8-11 of the flags word and keeps the other bits. It toggles:
// setting the code the field already holds clears it, so a repeated call undoes the first.
void SetCode(nNotes& note, int code)
{
    const int old = (note.links >> 8) & 15;
    const int value = old == code ? 0 : code;
    note.links = static_cast<WORD>((note.links & ~0x0F00) | (value << 8));
}

// A 4-bit field of the marking byte: set to the value, or cleared when it holds it.
void SetFinger(nNotes& note, bool upper, int value)
{
    // Cut to four bits first so that the shifted value cannot spill into the other finger's half
    // of the byte. With fingering 0x21, upper and value 3, the result is 0x31.
    value &= 15;
    const int shift = upper ? 4 : 0;
    const int old = (note.fingering >> shift) & 15;
    const int v = old == value ? 0 : value;
    note.fingering = static_cast<BYTE>((note.fingering & ~(15 << shift)) | (v << shift));
}

// Rests that fill ticks, the longest values first.
void AppendRestTicks(nChordArray& voice, int ticks)
{
    // A remainder below 12 ticks is dropped, and one rest takes at most 1536, so longer gaps
    // become several rests.
    while (ticks >= 12) {
        const int piece = std::min(ticks, 1536);
        auto* c = new nChord;
        voice.Add(c);
        // SetTicks hands back what it could not fit, so the difference is what this rest really
        // covers. The loop ends when nothing was placed, as ticks would then never shrink.
        const int placed = piece - c->SetTicks(piece);
        if (placed <= 0) break;
        ticks -= placed;
    }
}

// Measures a beat through a scratch chord with the same rhythm word ImportTracks gives the real
// one, so both lengths agree. The value code sits in bits 0-2 and the tuplet code in bits 4-6: a
// quarter (3) in a triplet (1) gives 0x13 before the dot flag. Change both places together.
int BeatTicks(const gp_beat& beat)
{
    nChord c;
    c.rhythm = static_cast<WORD>((beat.duration & 7) | ((beat.tuplet & 7) << 4) |
                                 ((beat.flags & kBeatDotted) ? nChord::kDot : 0));
    return c.DurationTicks();
}

// Dynamic levels 1 (ppp) to 8 (fff): velocity and index of the dynamics mark.
std::pair<int, int> DynamicMark(int level)
{
    switch (level) {
    case 1: return {64, 0};
    case 2: return {74, 1};
    case 3: return {84, 2};
    case 4: return {94, 3};
    case 5: return {100, 4};
    case 7: return {118, 6};
    case 8: return {127, 7}; // a MIDI velocity stops at 127
    default: return {110, 0};
    }
}

} // namespace

// Returns 0, the failure result of the import methods, so that callers can report and leave in one
// statement.
int GuitarProDoc::Fail(const CString& message)
{
    m_error = message;
    ShowMessage(message);
    return 0;
}

int GuitarProDoc::OnNewDocument()
{
    std::string path;
    // A cancelled or empty choice ends quietly with 0: no message is shown and m_error keeps its
    // earlier value.
    if (!m_chooseFile || !m_chooseFile(kFilePattern, kDialogTitle, path) || path.empty()) return 0;
    return ImportFile(path);
}

int GuitarProDoc::ImportFile(const std::string& path)
{
    m_error.Empty();
    if (!m_owner) return Fail(CString("No document to import into"));
    m_metreTaken = m_keyTaken = 0;
    if (!m_reader.import(path)) return Fail(CString(kUnreadable));
    return ImportSong();
}

// Works on the song m_reader already holds, so it repeats the owner check and the resets instead
// of relying on ImportFile to have run just before.
int GuitarProDoc::ImportSong()
{
    m_error.Empty();
    if (!m_owner) return Fail(CString("No document to import into"));
    m_metreTaken = m_keyTaken = 0;
    m_trackCount = m_reader.track_count;
    m_barCount = m_reader.bar_count;

    std::unique_ptr<CSystemArray> section;
    int notes = 0;
    try {
        section = BuildSection(notes);
    } catch (const std::exception& e) {
        // Exceptions raised while building end here as a message; the half-built section is
        // released by its unique_ptr.
        return Fail(CString(kUnreadable) + "\n" + CString(e.what()));
    }
    // A null section means that no track was converted at all. Tracks that hold nothing but rests
    // still produce one.
    if (!section) return Fail(CString(kNoNotes));

    AppendImportedSection(*m_owner, std::move(section));
    return 1;
}

std::unique_ptr<CSystemArray> GuitarProDoc::BuildSection(int& notes)
{
    auto section = std::make_unique<CSystemArray>();
    section->ClearAll();
    ImportSongInfo(m_reader.song.info, *section);

    gp_song& song = m_reader.song;
    // A first bar that names no key plays in the song's key.
    if (!song.tracks.empty() && !song.tracks[0].bars.empty() && !(song.tracks[0].bars[0].flags & kBarKey)) {
        // The empty voice only fills the parameter: m_keyTaken is still 0 here, so AddKeyChange
        // sets the section's key and returns before it touches the voice.
        nChordArray none;
        AddKeyChange(*section, none, song.tracks[0].bars[0].key);
    }
    notes = 0;
    song.current_track = 0;
    std::vector<std::pair<std::unique_ptr<CInstrumentDlg>, int>> tracks; // with the notes each holds
    // Bounded by the reader's track count and by the tracks really present, so the index stays
    // valid if the two differ.
    for (int t = 0; t < m_trackCount && song.current_track < static_cast<int>(song.tracks.size()); ++t) {
        const gp_track& track = song.tracks[song.current_track];
        auto definition = std::make_unique<CInstrumentDlg>();
        definition->DeleteStaves();
        CClef* staff = definition->AddStaff();
        definition->m_currentStaff = 0;
        staff->m_tablature = 1;
        definition->m_pageNotationMode = 1;
        staff->m_voicesShown = CClef::voicesUpper;
        definition->m_pageVoices = CClef::voicesUpper;
        for (CClef* s : definition->GetStaves())
            if (s) s->m_spacingBelow = 3;
        definition->m_pageSpacing = 3;

        definition->SetName(CString::FromCp1252(track.name));
        // Clamped before the cast, since a value above 255 would otherwise wrap to an unrelated
        // program in the BYTE.
        const int program = std::clamp(track.program, 0, 127);
        definition->m_midi.m_program = static_cast<BYTE>(program);
        definition->SetGlyphSet(1);

        CTabInstrument& tab = definition->m_tab;
        tab.GetTuning().SetFromPitches(static_cast<int>(track.tuning.size()), track.tuning.data());
        tab.m_tuningText = tab.GetTuning().Format();
        // Channels count from 1 here, so 10 is the General MIDI percussion channel.
        if (track.channel == 10) tab.GetTuning().SetLineCourses(3);
        tab.m_style = CTabInstrument::styleModern;
        tab.m_tabFont.SetFaceAndSize(CString("Dizerove"), -110);
        tab.SetSpacings(60, 30);

        const int met = ImportTracks(*section, track, *definition);
        notes += met;
        // The definition waits here with its note count, because whether a track without notes is
        // dropped depends on the total over the whole song.
        tracks.emplace_back(std::move(definition), met);
        ++song.current_track;
    }
    song.current_track = 0;
    // Tracks without notes are left out, unless no track has any: then
    // every track comes in as its bars of rests, with its tuning and metre.
    for (auto& [definition, met] : tracks)
        if (met > 0 || notes == 0) section->m_definitions.Add(definition.release());
    if (section->m_definitions.IsEmpty()) return nullptr;

    section->LayOutImported(CSystemArray::kTakeSectionKey);
    return section;
}

// Keys each bar by the index in track.beats where its first voice starts. If bar 0 has four beats
// in voice 0 and one in voice 1, bar 1 is found under 5. Bars sharing a start index leave only the
// last one in the map. The pointers refer into track.bars, so the track must outlive the map and
// stay unchanged.
std::map<int, const gp_bar*> GuitarProDoc::BuildBarMap(const gp_track& track)
{
    std::map<int, const gp_bar*> map;
    for (const gp_bar& bar : track.bars) map[bar.first_beat] = &bar;
    return map;
}

// Fills the definition's voices in one pass over the track's beats and returns the number of notes
// met. First voice beats open the bars through the bar map; second voice beats are padded with
// rests to the first voice's bar lengths, then merged into it at the end.
int GuitarProDoc::ImportTracks(CSystemArray& section, const gp_track& track, CInstrumentDlg& definition)
{
    const std::map<int, const gp_bar*> barMap = BuildBarMap(track);
    CVoicesArray& voices = definition.m_voices;
    // Until the section's systems take them, the chords belong to the definition.
    definition.m_voice1.SetOwning(true);
    definition.m_voice2.SetOwning(true);
    const int strings = static_cast<int>(track.tuning.size());
    int noteCount = 0;
    m_dynamic = 6; // the level a Guitar Pro note has unless it says otherwise

    // The second voice keeps in step with the first bar by bar: a bar of it
    // that holds no notes becomes rests as long as the first voice's bar.
    std::vector<int> firstVoiceTicks(track.bars.size(), 0);
    for (std::size_t m = 0; m < track.bars.size(); ++m) {
        const gp_bar& bar = track.bars[m];
        const int n = bar.voice_beat_count[0];
        const int first = bar.voice_first_beat[0];
        // A single beat without notes stands for a full bar of rest whatever its written value: in
        // 3/4 a lone quarter rest counts as three quarters. The main loop applies the same rule
        // when it writes the first voice, and the two must agree or the voices drift apart.
        bool empty = n == 1 && first < static_cast<int>(track.beats.size()) && track.beats[first].notes.empty();
        if (empty) {
            firstVoiceTicks[m] = nChordArray::BarLength(bar.time_numerator, bar.time_denominator);
            continue;
        }
        for (int b = 0; b < n && first + b < static_cast<int>(track.beats.size()); ++b)
            firstVoiceTicks[m] += BeatTicks(track.beats[first + b]);
    }

    int beatIndex = 0;
    nChordArray* second = voices.GetSize() > 1 ? voices.GetAt(1) : nullptr;
    int secondBar = -1;  // the bar the second voice is in
    int secondTicks = 0; // its ticks in that bar
    bool secondHasNotes = false;
    // Brings the second voice's current bar up to the first voice's length; does nothing before
    // the first bar is opened. With 1536 ticks wanted and 1152 present, rests for 384 follow. A
    // bar that is already longer is left as it is.
    auto closeSecondBar = [&]() {
        if (secondBar < 0) return;
        const int want = firstVoiceTicks[static_cast<std::size_t>(secondBar)];
        if (!secondHasNotes) {
            // The rests of an empty bar give way to one bar's length of rests.
            while (!second->IsEmpty() && secondTicks > 0) {
                // Rests are taken off from the end, only as far as the ticks counted for this bar,
                // so earlier bars are not eaten into.
                nChord* last = second->GetAt(second->GetSize() - 1);
                if (!last || !last->IsRest()) break;
                secondTicks -= last->DurationTicks();
                second->DeleteChords(second->GetSize() - 1, 1, true);
            }
            secondTicks = std::max(secondTicks, 0);
        }
        if (want > secondTicks) AppendRestTicks(*second, want - secondTicks);
    };
    auto openSecondBar = [&](int bar) {
        // The old bar must be closed before secondBar and secondTicks are overwritten, as closing
        // reads both. Bars the voice skipped are then filled: going from bar 2 to bar 5 writes
        // rests for 3 and 4.
        closeSecondBar();
        for (int b = secondBar + 1; b < bar && b < static_cast<int>(firstVoiceTicks.size()); ++b)
            AppendRestTicks(*second, firstVoiceTicks[static_cast<std::size_t>(b)]);
        secondBar = bar;
        secondTicks = 0;
        secondHasNotes = false;
    };

    int barLength = 0, inBar = 0; // of the first voice's bar
    for (const gp_beat& beat : track.beats) {
        const int vi = beat.voice;
        nChordArray& voice = *voices.GetAt(vi);
        if (vi == 0) {
            auto it = barMap.find(beatIndex);
            if (it != barMap.end()) {
                const gp_bar& bar = *it->second;
                AddBarStart(section, voice, bar);
                barLength = nChordArray::BarLength(bar.time_numerator, bar.time_denominator);
                inBar = 0;
                if (beat.notes.empty() && bar.beat_count == 1) {
                    voice.AppendRests(bar.time_numerator, bar.time_denominator);
                    // The index counts beats of both voices, as the keys of the bar map do, so it
                    // has to advance here too; otherwise later bars would not be found.
                    ++beatIndex;
                    continue;
                }
            }
            // A bar that holds more than its metre goes on in a bar of its
            // own, cut where the metre's length ends, wherever the systems
            // break: the bars after it stay as the file gives them.
            if (barLength > 0 && inBar >= barLength) {
                auto* line = new nChord;
                line->flags = nChord::kPlainBar;
                voice.Add(line);
                // The overrun is carried over, since a beat crossing the limit is not split. Six
                // quarters in a 4/4 bar get an extra bar line before the fifth, and counting
                // restarts from 0.
                inBar %= barLength;
            }
            inBar += BeatTicks(beat);
        } else if (beat.bar != secondBar && beat.bar >= 0 && beat.bar < static_cast<int>(firstVoiceTicks.size())) {
            openSecondBar(beat.bar);
        }

        auto* chord = new nChord;
        // The chord goes into the voice before its notes are read, because ResolveTie skips the
        // last slot as the chord in progress.
        voice.Add(chord);
        chord->rhythm = static_cast<WORD>((beat.duration & 7) | ((beat.tuplet & 7) << 4) |
                                          ((beat.flags & kBeatDotted) ? nChord::kDot : 0));
        if (!beat.chord_name.empty())
            chord->events.SetEvent(MetaType::ChordName, CString::FromCp1252(beat.chord_name), 0, 0, 0);
        if (!beat.chord_frets.empty()) {
            std::vector<std::pair<int, int>> frets;
            for (std::size_t i = 0; i < beat.chord_frets.size(); ++i)
                frets.emplace_back(static_cast<int>(i), beat.chord_frets[i]);
            ShowChordChart(definition.m_tab, definition.m_key, *chord, frets, CString::FromCp1252(beat.chord_name));
        }
        if (!beat.lyric.empty()) chord->events.SetEvent(MetaType::Lyric, CString::FromCp1252(beat.lyric), 0, 0, 0);

        for (const gp_note& gn : beat.notes) {
            ++noteCount;
            // A string beyond the tuning has no open pitch, and its index below would fall outside
            // the vector.
            if (gn.string < 0 || gn.string >= strings) continue;
            auto note = std::make_unique<nNotes>();
            // Strings count from the highest while the tuning starts with the lowest, so the index
            // is reversed: string 0 of 6 reads tuning[5]. With 64 there, fret 3 gives pitch 67.
            const int open = track.tuning[static_cast<std::size_t>(strings - 1 - gn.string)];
            note->pitch = static_cast<BYTE>(std::clamp(open + gn.fret, 1, 127));
            note->course = static_cast<BYTE>(gn.string);
            // A tie with nothing before it on the course stays a plain note.
            if ((gn.flags & kNoteTied) && !ResolveTie(voice, *note)) note->links = 0;
            // A note has one ornament slot, so the order of these tests is a ranking: a later mark
            // replaces an earlier one, and a trill from the attributes replaces them all. An
            // accented palm mute ends up as muted.
            if (gn.flags & kNoteAccent) note->ornament = kOrnamentAccent;
            if (gn.flags & kNoteHammer) note->links = static_cast<WORD>(note->links | kLinkHammer);
            if (gn.flags & kNoteLetRing) SetCode(*note, kCodeLetRing);
            if (gn.flags & kNoteStaccato) note->ornament = kOrnamentStaccato;
            if (gn.flags & (kNoteDead | kNotePalmMute)) note->ornament = kOrnamentMuted;
            if (gn.flags & kNoteSlide) note->links = kLinkSlide;
            if (gn.flags & kNoteNaturalHarmonic) note->ornament = kOrnamentHarmonic;
            if (!gn.attributes.empty()) ApplyNoteAttributes(*chord, gn.attributes, *note);
            // Another mark of the note stays; the grace note is its ornament otherwise.
            if (auto g = gn.attributes.find(kAttrGrace); g != gn.attributes.end() && note->ornament == 0)
                note->ornament = g->second > gn.fret ? kOrnamentGraceAbove : kOrnamentGraceBelow;
            // A mark is written only where the level changes. Levels 6, 6, 8, 8 from the start of
            // a track give a single mark, at the first 8.
            if (auto d = gn.attributes.find(kAttrDynamic); d != gn.attributes.end() && d->second != m_dynamic) {
                m_dynamic = d->second;
                const auto [velocity, index] = DynamicMark(m_dynamic);
                // The velocity takes the low 16 bits and the mark's index the bits above: level 8
                // gives (7 << 16) + 127.
                chord->events.SetEvent(MetaType::Dynamic, CString(), 0, 0, (index << 16) + velocity);
            }
            chord->notes.Add(note.release());
        }
        chord->notes.SortByCourse();
        if (vi != 0) {
            secondTicks += chord->DurationTicks();
            secondHasNotes = secondHasNotes || !chord->notes.IsEmpty();
        }
        ++beatIndex;
    }
    if (track.voices > 1 && voices.GetSize() > 1) {
        // The last bar has no successor to close it, so it is padded here, before the merge reads
        // the voice.
        closeSecondBar();
        voices.GetAt(1)->MergeIntoVoice(*voices.GetAt(0), section.m_metreNumerator, section.m_metreDenominator);
        // What the merge did not take (a second voice running past the first) goes.
        voices.GetAt(1)->RemoveAll();
    }
    return noteCount;
}

// Writes the bar line first and then what belongs to the bar's start. The line pointer stays in
// use after the chord is added, because the flags below settle which kind of line it becomes.
void GuitarProDoc::AddBarStart(CSystemArray& section, nChordArray& voice, const gp_bar& bar)
{
    auto* line = new nChord;
    line->flags = nChord::kPlainBar;
    voice.Add(line);
    // A bar that gives only one half of its signature keeps the other half.
    if ((bar.flags & (kBarNumerator | kBarDenominator)) && bar.time_numerator > 0 && bar.time_denominator > 0) {
        voice.AddTimeSignatureChord(bar.time_numerator, bar.time_denominator);
        // The first signature met also becomes the section's metre, which the merge of the voices
        // uses later. Signatures of later bars and tracks are written into their voice only.
        if (!m_metreTaken) {
            section.m_metreNumerator = bar.time_numerator;
            section.m_metreDenominator = bar.time_denominator;
            m_metreTaken = 1;
        }
    }
    if (bar.flags & kBarRepeatBegin) line->flags = nChord::kBeginRepeatBar;
    if (bar.flags & kBarRepeatEnd) line->flags = nChord::kEndRepeatBar;
    if (bar.flags & kBarMarker) {
        if (!bar.marker.empty()) line->events.SetEvent(MetaType::Caption, CString::FromCp1252(bar.marker), 0, 0, 0);
        line->flags = nChord::kDoubleBar;
    }
    if (bar.flags & kBarKey) AddKeyChange(section, voice, bar.key);
    if (bar.flags & kBarDoubleBar) line->flags = nChord::kDoubleBar;
}

// Sets the section's key on the first call of an import, without a sign in the voice, and writes a
// key change on later calls, whichever track they come from.
void GuitarProDoc::AddKeyChange(CSystemArray& section, nChordArray& voice, int key)
{
    key = std::clamp(key, -7, 7);
    // The sign becomes a flag: -3 gives three with the flats flag true, 2 gives two with it false.
    // Zero passes as 0 with the flag true.
    const int count = std::abs(key);
    if (!m_keyTaken) {
        section.m_key.Set(count, key <= 0);
        m_keyTaken = 1;
        return;
    }
    auto event = NewKeyChangeEvent(count, key <= 0);
    nChord* last = voice.IsEmpty() ? nullptr : voice.GetAt(voice.GetSize() - 1);
    // A change right at a bar line is carried by that line; otherwise the key needs a chord of its
    // own.
    if (last && last->IsBarLine()) {
        last->flags = nChord::kBarWithKey;
        last->events.Add(event.release());
        return;
    }
    auto* chord = new nChord;
    chord->flags = nChord::kKeyChangeChord;
    chord->events.Add(event.release());
    voice.Add(chord);
}

// Ties the note to the nearest earlier ordinary chord and looks no further: if that chord has
// nothing on the course, the result is false and the note is left unchanged. On success the
// earlier pitch replaces the one computed from the fret, so a tied note given as fret 0 after a 69
// also becomes 69.
bool GuitarProDoc::ResolveTie(const nChordArray& voice, nNotes& note)
{
    // The chord being filled is already the voice's last slot.
    for (int i = voice.GetSize() - 2; i >= 0; --i) {
        const nChord* c = voice.GetAt(i);
        if (!c || !c->IsOrdinary() || c->IsContinuationBar()) continue;
        const nNotes* before = c->FindNoteOnCourse(note.course);
        if (!before) return false;
        note.pitch = before->pitch;
        note.staffPitch = before->staffPitch;
        note.links = kLinkTied;
        return true;
    }
    return false;
}

void GuitarProDoc::ApplyNoteAttributes(nChord& chord, const std::map<int, int>& attributes, nNotes& note)
{
    if (auto it = attributes.find(kAttrDuration); it != attributes.end() && chord.notes.GetSize() > 1) {
        const int own = (it->second >> 4) & 7;
        // The note's own value is stored relative to the chord's: the low two bits hold the
        // distance, 0x08 marks a note with the higher code, meaning shorter, and 0x04 a dot. Chord
        // code 3 and own code 4 give a difference of -1, stored as 0x09.
        const int diff = chord.ValueCode() - own;
        int options = note.options;
        if (it->second & 0x100) options |= 0x04;
        options = (options & ~3) | (std::abs(diff) & 3);
        if (diff < 0) options |= 0x08;
        note.options = static_cast<BYTE>(options);
    }
    // The left hand's finger goes into the upper half of the byte and the right hand's into the
    // lower.
    if (auto it = attributes.find(kAttrLeftFinger); it != attributes.end()) SetFinger(note, true, it->second);
    if (auto it = attributes.find(kAttrRightFinger); it != attributes.end()) SetFinger(note, false, it->second);
    // For trill and bend only the presence of the attribute counts; the trill's fret and the
    // bend's size are not carried over.
    if (attributes.count(kAttrTrill)) note.ornament = kOrnamentTrill;
    if (attributes.count(kAttrBend)) SetCode(note, kCodeBend);
}

void GuitarProDoc::ImportSongInfo(const std::map<std::string, std::string>& info, CSystemArray& section)
{
    // A key missing from the map reads as empty text, so the tests below treat missing and blank
    // entries alike.
    auto text = [&](const char* key) {
        auto it = info.find(key);
        return it == info.end() ? CString() : CString::FromCp1252(it->second);
    };
    // A carriage return separates the lines inside a block, so the subtitle stands under the
    // title.
    CString title = text("TITLE");
    if (!text("SUBTITLE").IsEmpty()) title += CString("\r") + text("SUBTITLE");
    CString author = text("COMPOSER");
    if (!text("ARTIST").IsEmpty()) author += CString("\rInterpret: ") + text("ARTIST");
    if (!text("ALBUM").IsEmpty()) author += CString(" -- in: ") + text("ALBUM");
    if (!text("COPYRIGHT").IsEmpty()) author += CString("Copyright: ") + text("COPYRIGHT");
    if (!text("TRANSCRIBER").IsEmpty()) author += CString("Transcribed by: ") + text("TRANSCRIBER");
    section.m_authorBlock.m_text = author;
    section.m_titleBlock.m_text = title;
    section.m_commentsBlock.m_text = text("INSTRUCTIONS");
}

int ImportGuitarProFile(CPellarkDoc& document, const GuitarProDoc::FileChooser& chooser)
{
    GuitarProDoc import;
    import.m_owner = &document;
    import.m_chooseFile = chooser;
    // A cancelled choice and a failed import both return 0 here, before the document is marked as
    // modified.
    if (!import.OnNewDocument()) return 0;
    document.SetModifiedFlag();
    return 1;
}
