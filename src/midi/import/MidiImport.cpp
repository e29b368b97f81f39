/*
 * Parses a MIDI file held in memory into one TrackInfo per track chunk, then hands out copies of
 * the events. Read checks the header and the chunk frames first and runs ParseTrack only when all
 * declared tracks are there. ParseTrack sorts what it finds into notes, other records and the
 * summary values that RowTexts shows. ImportTracks and MergeTrackEvents copy from these buffers
 * and leave them whole, so they can be called again after one Read with other choices.
 */
#include "midi/import/MidiImport.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(TrackInfo, CObject)

namespace {

// Reads inside [pos, end); every read fails once it would pass end.
struct Reader {
    const std::vector<BYTE>& b;
    size_t pos;
    size_t end;
    bool ok = true;

    // A failed read returns 0 and leaves ok false from then on, so a caller may do several reads
    // and test ok once after them.
    int Byte()
    {
        if (pos >= end) {
            ok = false;
            return 0;
        }
        return b[pos++];
    }
    DWORD VarLen()
    {
        DWORD v = 0;
        for (int i = 0; i < 4; ++i) { // at most four bytes: 28 bits
            const int c = Byte();
            if (!ok) return 0;
            // Seven bits a byte, highest group first: 0x81 0x40 gives 1 * 128 + 64 = 192.
            v = (v << 7) | static_cast<DWORD>(c & 0x7F);
            if (!(c & 0x80)) return v;
        }
        // The fourth byte still announced another one.
        ok = false;
        return 0;
    }
    bool Skip(size_t n)
    {
        // Compared with what is left, because pos + n could wrap; pos never passes end, so the
        // subtraction cannot.
        if (n > end - pos) {
            ok = false;
            pos = end;
            return false;
        }
        pos += n;
        return true;
    }
};

// Does no bounds check: the caller must know that four bytes stand at p.
DWORD Be32(const std::vector<BYTE>& b, size_t p)
{
    return LoadBE32(b.data() + p);
}

// Text of a meta-event. Files written by this program hold UTF-16LE, which
// reads back by dropping the zero bytes; other programs write UTF-8 or a
// code page.
CString MetaText(const std::vector<BYTE>& raw)
{
    std::string kept;
    for (BYTE c : raw)
        if (c) kept += static_cast<char>(c);
    bool ascii = std::all_of(kept.begin(), kept.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        // A replacement character in the result is taken to mean that the bytes were not UTF-8,
        // and the code page is used instead.
        const CString utf8 = CString::FromUtf8(kept);
        if (utf8.Find(u'\uFFFD') < 0) return utf8;
    }
    return CString::FromCp1252(kept);
}

CString Number(int v)
{
    // -1 marks a value the track never set and gives an empty cell.
    return v == -1 ? CString() : CString::FromNumber(v);
}

} // namespace

CString MidiKeyName(int accidentals, int mode)
{
    static const char* const kMajor[15] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                           "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
    static const char* const kMinor[15] = {"Ab", "Eb", "Bb", "F",  "C",  "G",  "D", "A",
                                           "E",  "B",  "F#", "C#", "G#", "D#", "A#"};
    // Moves -7 to 7 onto 0 to 14: three flats give index 4, which is Eb in major and C in minor.
    const int i = std::clamp(accidentals, -7, 7) + 7;
    return CString(mode ? kMinor[i] : kMajor[i]);
}

bool MidiImport::Fail(const char* message)
{
    // The tracks go as well, so after a failed read the track count is 0 and no half-read file can
    // be imported.
    m_error = message;
    m_tracks.RemoveAll();
    return false;
}

bool MidiImport::Open(const std::string& path)
{
    std::vector<BYTE> bytes;
    try {
        bytes = ReadWholeFile(path, kMaxFileBytes);
    } catch (const CFileException&) {
        return Fail(kCannotOpen);
    }
    const bool read = Read(bytes);
    // Set after Read, which clears it, and set even when Read fails.
    m_path = path;
    return read;
}

bool MidiImport::Read(const std::vector<BYTE>& b)
{
    m_path.clear();
    m_error.Empty();
    m_tracks.RemoveAll();
    // The size test stands first because the tests after it, and the header fields read below,
    // index up to byte 13.
    if (b.size() < 14 || b[0] != 'M' || b[1] != 'T' || b[2] != 'h' || b[3] != 'd' || Be32(b, 4) != 6)
        return Fail(kCannotRead);
    m_format = LoadBE16(b.data() + 8);
    const int declared = LoadBE16(b.data() + 10);
    m_division = LoadBE16(b.data() + 12);
    // Time codes (bit 15) and a zero division give no ticks per quarter.
    if (m_format > 2 || m_division == 0 || (m_division & 0x8000)) return Fail(kCannotRead);
    size_t pos = 14;
    while (m_tracks.GetSize() < declared && pos + 8 <= b.size()) {
        const DWORD size = Be32(b, pos + 4);
        const size_t start = pos + 8;
        // The loop condition keeps start within the file, so this subtraction cannot wrap, and a
        // chunk length beyond the end is refused before it is used.
        if (size > b.size() - start) return Fail(kCannotRead);
        const bool isTrack = b[pos] == 'M' && b[pos + 1] == 'T' && b[pos + 2] == 'r' && b[pos + 3] == 'k';
        // Moved on before the kind is tested; otherwise a skipped chunk would be read again for
        // ever.
        pos = start + size;
        if (!isTrack) continue; // chunks of other kinds are skipped
        // A track chunk has to end with the end-of-track event FF 2F 00; the size test keeps the
        // three indexes inside the chunk.
        if (size < 3 || b[start + size - 3] != 0xFF || b[start + size - 2] != 0x2F || b[start + size - 1] != 0x00)
            return Fail(kCannotRead);
        auto* t = new TrackInfo;
        t->dataStart = start;
        t->size = size;
        m_tracks.Add(t);
    }
    if (m_tracks.GetSize() < declared) return Fail(kCannotRead);
    // A track whose parsing stops early does not reject the file: it stays in the list with the
    // events stored up to that point.
    for (TrackInfo* t : m_tracks) ParseTrack(b, *t);
    return true;
}

bool MidiImport::ParseTrack(const std::vector<BYTE>& bytes, TrackInfo& t)
{
    Reader r{bytes, t.dataStart, t.dataStart + t.size};
    t.absoluteTime = 0;
    t.endSeen = false;
    t.currentChannel = -1;
    int status = 0; // running status: the whole status byte
    auto store = [&](int kind, int key, int velocity) {
        // The running sum has 64 bits; a time too large for the event's DWORD is held at the
        // maximum instead of wrapping.
        const DWORD time = static_cast<DWORD>(std::min<std::uint64_t>(t.absoluteTime, 0xFFFFFFFFu));
        // A note-on with velocity 0 is a note-off by the MIDI standard, and is stored as one so
        // that later code has one form to handle.
        if (kind == 9 && velocity == 0) kind = 8;
        auto* e = new strMidiNote(static_cast<BYTE>(kind), time, static_cast<BYTE>(key), static_cast<BYTE>(velocity),
                                  static_cast<BYTE>(std::max(t.currentChannel, 0)));
        if (kind == 8 || kind == 9) {
            e->data = t.dataByte;
            // A waiting lyric goes to the next note event stored and is then emptied, so that it
            // is not repeated on the ones after it.
            e->text = t.pendingLyric;
            t.pendingLyric.Empty();
            t.notes.Add(e);
        } else {
            t.others.Add(e);
        }
    };
    // Adds a record to t.others and returns it, so that the caller can still fill in the text or
    // the full tempo.
    auto meta = [&](int dataByte, int key, int velocity) {
        auto* e =
            new strMidiNote(kMidiImportMeta, static_cast<DWORD>(std::min<std::uint64_t>(t.absoluteTime, 0xFFFFFFFFu)),
                            static_cast<BYTE>(key), static_cast<BYTE>(velocity));
        e->data = static_cast<BYTE>(dataByte);
        t.others.Add(e);
        return e;
    };
    while (!t.endSeen) {
        t.absoluteTime += r.VarLen();
        int c = r.Byte();
        if (!r.ok) return false; // ran past the chunk without its end
        if (c == 0xFF) {
            const int type = r.Byte();
            const DWORD len = r.VarLen();
            // Tested before the vector is made, so a false length cannot cause a large allocation.
            if (!r.ok || len > r.end - r.pos) return false;
            std::vector<BYTE> data(bytes.begin() + static_cast<long>(r.pos),
                                   bytes.begin() + static_cast<long>(r.pos + len));
            r.pos += len;
            switch (type) {
            case 0x01:
            case 0x02: t.comments += MetaText(data); break;
            case 0x03: t.trackName = MetaText(data); break;
            case 0x04: t.instrumentName = MetaText(data); break;
            case 0x05: t.pendingLyric = MetaText(data); break;
            case 0x06: meta(4, 0, 0)->text = MetaText(data); break;
            case 0x10: t.name = MetaText(data); break;
            case 0x11:
                // Stays in force for the notes that follow until another such event changes it.
                if (!data.empty()) t.dataByte = data[0];
                break;
            case 0x51:
                if (len == 3) {
                    const DWORD us = DWORD(data[0]) << 16 | DWORD(data[1]) << 8 | data[2];
                    if (us == 0) break; // no tempo at all
                    // Rounded: 90 a minute is written as 666667 microseconds.
                    const int bpm = static_cast<int>((60000000u + us / 2) / us);
                    // The track row shows the first tempo, while each one also becomes a record of
                    // its own.
                    if (t.tempo < 0) t.tempo = bpm;
                    // The key is one byte, so the full value goes into duration: 300 a minute
                    // leaves 44 in key and 300 in duration.
                    meta(3, bpm & 0xFF, 0)->duration = bpm;
                }
                break;
            case 0x58:
                if (len == 4) {
                    const int num = data[0];
                    // The file stores the power of two, so 3 means 8; the cap keeps the result at
                    // 64 or below.
                    const int den = 1 << std::min<int>(data[1], 6);
                    if (t.numerator < 0) {
                        t.numerator = num;
                        t.denominator = den;
                    }
                    meta(1, num, den);
                }
                break;
            case 0x59:
                if (len == 2) {
                    const int sf = static_cast<signed char>(data[0]);
                    // A flag is needed here because -1, the starting value of keyAccidentals, is
                    // also a real key with one flat.
                    if (!t.keySet) {
                        t.keyAccidentals = sf;
                        t.keyMode = data[1];
                        t.keySet = true;
                    }
                    meta(2, static_cast<BYTE>(sf), data[1]);
                }
                break;
            case 0x2F: t.endSeen = true; break;
            default: break;
            }
            continue;
        }
        if (c == 0xF0 || c == 0xF7) {
            // A failed skip is caught by the ok test at the top of the next round.
            r.Skip(r.VarLen());
            continue;
        }
        if (c > 0xF0) continue; // system messages carry nothing for a score
        int d1;
        if (c < 0x80) {
            if (!status) continue; // a data byte without any status: skip it
            d1 = c;
            c = status;
        } else {
            // Meta-events and system messages have left the loop body by now, so they do not
            // disturb the running status.
            status = c;
            d1 = r.Byte();
        }
        const int nibble = c >> 4;
        t.currentChannel = c & 0x0F;
        // Program change (0xC) and channel pressure (0xD) carry one data byte, the other channel
        // messages two.
        const bool twoBytes = nibble != 0xC && nibble != 0xD;
        const int d2 = twoBytes ? r.Byte() : 0;
        if (!r.ok) return false;
        if (nibble == 0xC) {
            // Overwritten each time, so the last program change of the track remains. The stored
            // record keeps the whole status byte in key and the program in velocity.
            t.patch = d1 & 0x7F;
            store(12, c, d1 & 0x7F);
        } else {
            store(nibble, d1 & 0x7F, d2 & 0x7F);
        }
    }
    if (t.notes.CountChannels() > 1) {
        t.multiChannel = true;
        // One channel number would be wrong for a track that uses several, so the row cell is left
        // empty.
        t.currentChannel = -1;
    }
    // Counts note-offs as well as note-ons.
    t.noteCount = t.notes.GetSize();
    // Takes the controllers out again. The pointers are detached from the buffer here, so each one
    // has to be either deleted or given back through Adopt.
    std::vector<strMidiNote*> others = t.others.DetachAll();
    std::vector<strMidiNote*> kept;
    for (strMidiNote* e : others) {
        if (e->kind == kMidiImportController)
            delete e;
        else
            kept.push_back(e);
    }
    t.others.Adopt(std::move(kept));
    return true;
}

CString MidiImport::TitleLine() const
{
    return CString::Formatted("MIDI Format: %d. Time division: %d. Tracks: %d", m_format, m_division, TrackCount());
}

std::vector<CString> MidiImport::RowTexts(int track) const
{
    const TrackInfo& t = Track(track);
    CString signature = t.numerator < 0 ? CString() : CString::Formatted("%d/%d", t.numerator, t.denominator);
    CString key =
        t.keySet ? MidiKeyName(t.keyAccidentals, t.keyMode) + " " + (t.keyMode ? "minor" : "Major") : CString();
    return {t.trackName,
            t.instrumentName,
            CString::FromNumber(t.size),
            CString::FromNumber(t.noteCount),
            Number(t.tempo),
            Number(t.currentChannel),
            signature,
            key,
            Number(t.patch),
            t.comments};
}

bool MidiImport::ImportTracks(const std::vector<int>& rowStates, Result& result)
{
    result.events.RemoveAll();
    result.tracks.clear();
    result.tempo = 120;
    result.numerator = result.denominator = 4;
    result.keyAccidentals = result.keyMode = 0;
    // Tracks beyond the end of rowStates count as not chosen.
    const int n = std::min<int>(TrackCount(), static_cast<int>(rowStates.size()));
    bool any = false;
    for (int i = 0; i < n; ++i) any = any || rowStates[static_cast<size_t>(i)] == 2;
    if (!any) {
        // Sets the message without Fail, which would throw the tracks away; the user can still
        // choose others.
        m_error = kNothingChosen;
        return false;
    }
    // Tempo, metre and key each come from the first track that has one, whether chosen or not.
    for (const TrackInfo* t : m_tracks) {
        if (t->tempo > 0) {
            result.tempo = t->tempo;
            break;
        }
    }
    for (const TrackInfo* t : m_tracks) {
        if (t->numerator > 0 && t->denominator > 0) {
            result.numerator = t->numerator;
            result.denominator = t->denominator;
            break;
        }
    }
    for (const TrackInfo* t : m_tracks) {
        if (t->keySet) {
            result.keyAccidentals = t->keyAccidentals;
            result.keyMode = t->keyMode;
            break;
        }
    }
    result.parts.clear();
    for (int i = 0; i < n; ++i) {
        const TrackInfo& t = *m_tracks.GetAt(i);
        // A chosen track without notes adds no part, so a successful import may still hold none.
        if (rowStates[static_cast<size_t>(i)] != 2 || t.notes.IsEmpty()) continue;
        result.tracks.push_back(i);
        // Merge empties the buffer it is given, so the merged list and the part each need a copy
        // of their own.
        strMidiBuffer copy;
        copy.CopyWithoutCues(t.notes, 0, t.notes.GetSize());
        auto part = std::make_unique<ImportedTrack>();
        part->index = i;
        part->name = !t.trackName.IsEmpty() ? t.trackName : !t.instrumentName.IsEmpty() ? t.instrumentName : t.name;
        if (part->name.IsEmpty()) part->name = CString::Formatted("Track %d", i + 1);
        part->program = std::max(t.patch, 0);
        part->notes.CopyWithoutCues(t.notes, 0, t.notes.GetSize());
        result.parts.push_back(std::move(part));
        // At equal times the events already merged come first, so earlier tracks lead.
        result.events.Merge(copy);
    }
    // Tempo and signatures often stand in a track without notes of its own.
    result.metaEvents.RemoveAll();
    for (const TrackInfo* t : m_tracks) {
        strMidiBuffer meta;
        for (const strMidiNote* e : t->others)
            if (e->kind == kMidiImportMeta) meta.Add(new strMidiNote(*e));
        result.metaEvents.Merge(meta);
    }
    return true;
}

void MidiImport::MergeTrackEvents(strMidiBuffer& out) const
{
    out.RemoveAll();
    for (const TrackInfo* t : m_tracks) {
        strMidiBuffer track;
        track.CopyWithoutCues(t->notes, 0, t->notes.GetSize());
        strMidiBuffer others;
        others.CopyWithoutCues(t->others, 0, t->others.GetSize());
        // At equal times a track's notes come before its other records.
        track.Merge(others);
        out.Merge(track);
    }
    // The sort is stable, so events at one time keep the order the merges gave them.
    out.SortByPlayOrder();
}
