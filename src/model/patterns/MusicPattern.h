#pragma once
// The figure of small notes drawn for an ornament on a staff-notation note:
// signed step offsets from the main note, one per small note.
#include "framework/core/Arrays.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

#include <memory>

class CMusicPattern : public CObject {
public:
    struct LeadingZero {};
    static constexpr int kMaxIndex = 102;

    CMusicPattern(int kind, int a);
    CMusicPattern(int kind, int a, int b);
    CMusicPattern(int kind, int a, int b, int c);
    // Four values: 0, then a, b, c.
    CMusicPattern(int kind, int a, int b, int c, LeadingZero);

    // The figure of ornament code index + 1; none for codes without one or
    // for an index outside 0-102.
    static std::unique_ptr<CMusicPattern> Create(int index);

    int GetKind() const { return m_kind; }
    int GetCount() const { return m_values.GetSize(); }
    // Signed step offset of small note i.
    int GetValue(int i) const { return static_cast<std::int16_t>(m_values.GetAt(i)); }
    WORD GetWord(int i) const { return m_values.GetAt(i); }

private:
    void Push(int v) { m_values.Add(static_cast<WORD>(static_cast<std::int16_t>(v))); }

    int m_kind;
    CWordArray m_values;
};
