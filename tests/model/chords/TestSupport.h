/*
 * Builds archive bytes, a simple tuning and single slots in memory, so that a test can state its
 * input in a line or two. The writer's calls append to one buffer in the order they are made and
 * return the writer, so a whole record can be one chained expression. The slot makers return new
 * objects that the caller must add to a voice or delete.
 */
#pragma once
// Byte builders and small voices for the chord tests.
#include "framework/core/Archive.h"
#include "model/chords/ChordArray.h"

#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

struct ByteWriter {
    Bytes b;
    ByteWriter& u8(int v)
    {
        b.push_back(static_cast<BYTE>(v));
        return *this;
    }
    ByteWriter& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    // Going through unsigned keeps the bit pattern of negative values: -2 is written as FE FF FF
    // FF.
    ByteWriter& i32(int v)
    {
        const auto u = static_cast<unsigned>(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8((u >> 24) & 0xFF);
    }
    // Wide string: FF FE FF, a one-byte length (short strings), UTF-16LE units.
    ByteWriter& str(const std::u16string& s)
    {
        // The length counts UTF-16 units, not bytes.
        u8(0xFF).u8(0xFE).u8(0xFF).u8(static_cast<int>(s.size()));
        for (char16_t c : s) u16(c);
        return *this;
    }
    // First use of a class: new-class tag, schema, name length, name.
    ByteWriter& newClass(const std::string& name, int schema = 0)
    {
        u16(0xFFFF).u16(schema).u16(static_cast<int>(name.size()));
        for (char c : name) u8(c);
        return *this;
    }
    ByteWriter& classRef(int index) { return u16(0x8000 | index); }
    ByteWriter& rect(int l, int t, int r, int bt) { return i32(l).i32(t).i32(r).i32(bt); }
};

// A course set for tests: course c is tuned to open[c]; a course plays
// frets 0..12.
class TestTuning : public nCourseTuning {
public:
    explicit TestTuning(std::vector<int> open, int fretted = -1, int bass = -1)
        : m_open(std::move(open)), m_fretted(fretted < 0 ? static_cast<int>(m_open.size()) : fretted), m_bass(bass)
    {
    }
    int CourseCount() const override { return m_fretted; }
    int TotalCourseCount() const override { return static_cast<int>(m_open.size()); }
    int OpenPitch(int course) const override
    {
        return course >= 0 && course < static_cast<int>(m_open.size()) ? m_open[static_cast<size_t>(course)] : 0;
    }
    // The search starts after bound, so -1 tries every fretted course. With courses tuned to 44
    // and 39, pitch 49 gives course 0 (fret 5), or course 1 (fret 10) when bound is 0.
    int GetCourseForPitch(int pitch, int bound) const override
    {
        for (int c = bound + 1; c < m_fretted; ++c) {
            const int fret = pitch - m_open[static_cast<size_t>(c)];
            if (fret >= 0 && fret <= 12) return c;
        }
        return -1;
    }
    int FindBassCourse(int root) const override
    {
        (void)root;
        return m_bass;
    }

private:
    // Must stay declared before m_fretted, whose initializer reads m_open.size() after the
    // constructor's argument has been moved away.
    std::vector<int> m_open;
    int m_fretted;
    int m_bass;
};

// Pitches go to courses 0, 1, 2 and so on in the order given; with none the slot is a rest.
inline nChord* MakeChord(int rhythm, std::initializer_list<int> pitches = {}, WORD flags = 0)
{
    auto* c = new nChord;
    c->rhythm = static_cast<WORD>(rhythm);
    c->flags = flags;
    int course = 0;
    for (int p : pitches) c->notes.SetNote(p, course++, p / 2, true);
    return c;
}

inline nChord* MakeBar(WORD flags = nChord::kPlainBar)
{
    auto* c = new nChord;
    c->flags = flags;
    return c;
}
