/*
 * Turns the result of a MIDI import into a record of notes and changes, and lets the model build a
 * section from it. BuildImportedSection is the way through: it makes the record, prepares the
 * trace's folder and then fills a fresh section. Making the record rescales times inside the
 * result itself, so one result must not be converted twice.
 */
#include "midi/section/ImportSection.h"

#include "framework/core/Files.h"
#include "model/score/Score.h"

#include <algorithm>
#include <filesystem>

std::string MidiImportTracePath()
{
    return UserCacheFile("midiimportdump.txt");
}

nMidiImportRecord MakeMidiImportRecord(MidiImport::Result& result, int fileDivision, int gridExponent)
{
    // A division of zero or below cannot scale anything, so 192 ticks a quarter stand in for it.
    const int division = fileDivision > 0 ? fileDivision : 192;
    nMidiImportRecord record;
    record.numerator = result.numerator;
    record.denominator = result.denominator;
    record.keyAccidentals = result.keyAccidentals;
    record.keyMode = result.keyMode;
    record.tempo = result.tempo;
    for (auto& part : result.parts) {
        ImportedTrack& track = *part;
        track.notes.ComputeNoteDurations(gridExponent, division);
        nMidiImportTrack& out = record.tracks.emplace_back();
        out.name = track.name;
        out.program = track.program;
        out.events.reserve(static_cast<size_t>(track.notes.GetSize()));
        int delta = 0; // of the events skipped since the last note
        for (const strMidiNote* e : track.notes) {
            if (!e) continue;
            // Track times are deltas, and a skipped event's share passes to the next note: a
            // note-off at 96 and then a note-on at 0 give that note 96. The sum is made in 64 bits
            // and capped, so it cannot overflow an int.
            delta = static_cast<int>(std::min<std::int64_t>(std::int64_t(delta) + e->time, INT32_MAX));
            if (e->kind != kMidiImportOn || e->key == 0) continue;
            out.events.push_back({delta, e->key, 0, std::max(e->duration, 0), e->text});
            delta = 0;
        }
    }
    // The first values of the file are the section's own; the changes are
    // what follows them.
    result.metaEvents.RescaleTimes(gridExponent, division);
    for (const strMidiNote* e : result.metaEvents) {
        if (!e || e->kind != kMidiImportMeta) continue;
        nImportedChange ch;
        ch.tick = e->time;
        if (e->data == 1) {
            if (e->time == 0) continue;
            ch.kind = nImportedChange::Metre;
            ch.a = e->key;
            ch.b = e->velocity;
        } else if (e->data == 2) {
            if (e->time == 0) continue;
            ch.kind = nImportedChange::Key;
            // The count of accidentals is signed: a byte of 253 becomes -3, three flats.
            ch.a = static_cast<signed char>(e->key);
            ch.b = e->velocity;
        } else if (e->data == 3) {
            if (e->time == 0) continue;
            ch.kind = nImportedChange::Tempo;
            ch.a = e->duration > 0 ? e->duration : e->key;
        } else if (e->data == 4) {
            // A marker at tick 0 is kept, because the record has no field for a first text as it
            // has for metre, key and tempo.
            ch.kind = nImportedChange::Marker;
            ch.text = e->text;
        } else {
            continue;
        }
        record.changes.push_back(std::move(ch));
    }
    return record;
}

std::unique_ptr<CSystemArray> BuildImportedSection(MidiImport::Result& result, int fileDivision, int gridExponent,
                                                   CString& error, unsigned reflowWidth, const std::string& tracePath)
{
    nMidiImportRecord record = MakeMidiImportRecord(result, fileDivision, gridExponent);
    record.tracePath = tracePath;
    if (!tracePath.empty()) EnsureParentFolder(tracePath);
    auto section = std::make_unique<CSystemArray>();
    section->ClearAll();
    if (!section->BuildFromMidiImport(record, error, reflowWidth)) return nullptr;
    return section;
}

void NameImportedSection(CSystemArray& section, const std::string& path)
{
    if (path.empty()) return;
    const std::filesystem::path file(path);
    // The path "a/song.mid" gives the title "song" and the comments "MIDI FILE: song.mid".
    section.m_titleBlock.m_text = CString::FromUtf8(file.stem().string());
    section.m_commentsBlock.m_text = CString("MIDI FILE: ") + CString::FromUtf8(file.filename().string());
}
