#pragma once
// What pagination leaves for the page drawing and the view: how much room
// each system takes and which systems each page of the current section
// holds. Run-time only; pagination rebuilds it.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CStaveArray;
class CSystemArray;

// Tenths of a millimetre at zoom 100: the ink a system has above its top,
// and its height from its top to the lowest of its own bottom, its ink and
// the end text after it.
struct SystemExtent {
    int above = 0;
    int height = 0;
};

// Entries first to first + count - 1 of a list of systems.
struct PageRun {
    int first = 0;
    int count = 0;
};

// Where a section begins when every section is printed: its page, counted
// from the first page of systems, and the row of its first system there.
struct SectionStart {
    int page = 0;
    int row = 0;
    bool operator==(const SectionStart&) const = default;
};

struct PageBreakTable {
    std::unordered_map<const CStaveArray*, SystemExtent> extents;
    // The current section's systems as its last break measured them, with a
    // stamp of what each one's drawing reads from outside its own music.
    struct Measured {
        SystemExtent extent;
        std::uint64_t stamp = 0;
    };
    std::unordered_map<const CStaveArray*, Measured> measured;
    std::uint64_t measuredContext = 0;
    // Set while views are told of an edit of this system's own music alone:
    // the next break measures it, its neighbours and any system whose stamp
    // changed, and keeps the rest.
    const CStaveArray* editedOnly = nullptr;
    // The pages of one section as the screen shows it (and as it prints
    // when only the current section is printed).
    const CSystemArray* section = nullptr;
    int sectionSize = 0;
    std::vector<PageRun> sectionPages;
    // Each section's start, by index, as the last pagination of every
    // section found it.
    std::vector<SectionStart> sectionStarts;

    SectionStart StartOf(int section) const
    {
        return section >= 0 && section < static_cast<int>(sectionStarts.size())
                   ? sectionStarts[static_cast<std::size_t>(section)]
                   : SectionStart{};
    }
    void Clear()
    {
        extents.clear();
        measured.clear();
        section = nullptr;
        sectionSize = 0;
        sectionPages.clear();
        sectionStarts.clear();
    }
};
