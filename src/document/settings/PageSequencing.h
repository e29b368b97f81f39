#pragma once
// What each printed page of a document is, in print order: front pages,
// section pages, comments, facsimiles and blank pages.
#include "framework/core/Arrays.h"

#include <vector>

class PageSequencing : public CObjectArray<CObject> {
public:
    enum Kind {
        kTitlePage = 0,
        kContents = 1,
        kPreface = 2,
        kFacsimile = 3,
        kSectionComment = 4,
        kBlank = 5,
        kSectionPage = 6,
        kCommentsList = 7,
        kDocumentPreface = 8
    };

    class stPageSequence : public CObject {
    public:
        int position = -1;
        int kind = -1;
        int a = -1;
        int b = -1;
        int start = 0;
        int count = 0;
    };

    PageSequencing() = default;
    // Pagination rebuilds the list: a copy of page settings starts empty.
    PageSequencing(const PageSequencing&) : CObjectArray<CObject>() {}
    PageSequencing& operator=(const PageSequencing&)
    {
        Clear();
        return *this;
    }

    stPageSequence* AddSequence(int count, int kind, int a, int b);
    void AddSequences(int kind, int a, int n, int count);
    void Clear();
    // Section indexes of the section pages from the first-page table.
    void ResolveSectionPages(const std::vector<int>& pageStarts);
    stPageSequence* Entry(int i) const { return static_cast<stPageSequence*>(GetAt(i)); }

    int m_frontPageCount = 0;
    int m_runningStart = 0;
};
