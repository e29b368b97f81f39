/*
 * Builds the list of printed pages as a running tally, where each entry records its list position
 * and the total of the counts before it. ResolveSectionPages runs afterwards, as it needs the
 * finished list and m_frontPageCount.
 */
#include "document/settings/PageSequencing.h"

#include <algorithm>

PageSequencing::stPageSequence* PageSequencing::AddSequence(int count, int kind, int a, int b)
{
    auto* e = new stPageSequence;
    e->position = GetSize();
    e->kind = kind;
    e->a = a;
    e->b = b;
    // Counts of 2 and 3 give starts 0 and 2, and leave the total at 5.
    e->start = m_runningStart;
    e->count = count;
    Add(e);
    m_runningStart += count;
    return e;
}

void PageSequencing::AddSequences(int kind, int a, int n, int count)
{
    for (int i = 0; i < n; ++i) AddSequence(count, kind, a, i);
}

void PageSequencing::Clear()
{
    m_runningStart = 0;
    m_frontPageCount = 0;
    RemoveAll();
}

void PageSequencing::ResolveSectionPages(const std::vector<int>& pageStarts)
{
    int last = 0;
    for (int i = 0; i < GetSize(); ++i) {
        stPageSequence* e = Entry(i);
        if (e->kind != kSectionPage) continue;
        // With 2 front pages and starts {0, 3}, position 5 is section page 3 and gets section 1.
        // Position 6 is not in the table and, if its a is 0, takes over that 1.
        auto it = std::find(pageStarts.begin(), pageStarts.end(), e->position - m_frontPageCount);
        if (it != pageStarts.end()) {
            e->a = static_cast<int>(it - pageStarts.begin());
            last = e->a;
        }
        if (e->a == 0) e->a = last;
    }
}
