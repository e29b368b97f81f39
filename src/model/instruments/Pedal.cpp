/*
 * Stores an instrument's pedals and answers which of them retunes a string or stays engaged. The
 * array owns its pedals, and loading ends by filling gaps, so later code finds at least ten
 * non-null entries.
 */
#include "model/instruments/Pedal.h"

#include "framework/core/Version.h"

IMPLEMENT_SERIAL(CPedal, CObject, 0)
IMPLEMENT_SERIAL(CPedalArray, CObject, 0)

void CPedal::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_persistent << m_halfSteps << m_stringMask << m_color << m_caption;
        return;
    }
    // Same order as the writing above; a file older than 8.05 has no caption, and reading one
    // would shift everything after it.
    ar >> m_persistent >> m_halfSteps >> m_stringMask >> m_color;
    if (VersionAtLeast(u"8.05")) ar >> m_caption;
}

CPedalArray::CPedalArray(int count)
{
    for (int i = 0; i < count; ++i) Add(new CPedal);
}

const char16_t* CPedalArray::PedalLabel(int index)
{
    static const char16_t* const kLabels[kPedals] = {u"ped.1", u"ped.2", u"ped.3", u"ped.4", u"ped.5",
                                                     u"ped.6", u"LKL",   u"LKR",   u"RKL",   u"RKR"};
    return index >= 0 && index < kPedals ? kLabels[index] : u"";
}

CPedal* CPedalArray::FindPedalForString(int string) const
{
    return FirstPedalForString(*this, string);
}

// Copies values into the existing pedals, so pointers to them stay valid; entries beyond the
// shorter array, or null on either side, are left alone.
void CPedalArray::CopyFrom(const CPedalArray& source)
{
    if (&source == this) return;
    const int n = std::min(GetSize(), source.GetSize());
    for (int i = 0; i < n; ++i) {
        CPedal* to = GetAt(i);
        const CPedal* from = source.GetAt(i);
        if (to && from) *to = *from;
    }
}

std::vector<CPedal*> CPedalArray::CollectPersistentPedals() const
{
    std::vector<CPedal*> engaged;
    for (CPedal* pedal : *this)
        if (pedal && pedal->m_persistent != 0) engaged.push_back(pedal);
    return engaged;
}

// Six entries with one null end as ten pedals; an array longer than ten keeps its length.
void CPedalArray::PadToDefault()
{
    for (int i = 0; i < GetSize(); ++i)
        if (!GetAt(i)) {
            // A null reference in a file stands for a default pedal.
            this->m_items[static_cast<size_t>(i)] = new CPedal;
        }
    while (GetSize() < kPedals) Add(new CPedal);
}

void CPedalArray::Serialize(CArchive& ar)
{
    CObjectArray<CPedal>::Serialize(ar);
    // The pedal page and its ten tabs expect ten pedals.
    if (ar.IsLoading()) PadToDefault();
}
