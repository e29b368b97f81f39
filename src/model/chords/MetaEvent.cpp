/*
 * Holds the behaviour of the events on a chord: their file form, their editing and the list
 * operations that find, add, copy and remove them. Reading fills the raw values and then rewrites
 * older layouts, so the rest of the code sees one form. Editing goes by type: some types are
 * settled on the spot, others go to one editor shared by the whole program, and the result tells
 * the list whether to keep a new event. Removal can be delayed by giving an event the Deleted
 * type, which a later purge drops.
 */
#include "model/chords/MetaEvent.h"

#include "framework/core/Archive.h"
#include "framework/core/MulDiv.h"
#include "framework/core/Version.h"
#include "model/chords/Chord.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

IMPLEMENT_SERIAL(EventLocation, CObject, 0)
IMPLEMENT_SERIAL(CMetaEvent, CObject, 0)

int EventLocation::MoveOffset(int which, CSize moved, int zoomPercent, int unitsPerInch)
{
    // Both values are divisors below.
    if (zoomPercent <= 0 || unitsPerInch <= 0) return 0;
    CPoint& off = Offset(which);
    // Offsets are kept in 0.01 mm at zoom 100; device moves are scaled back to it.
    const int lx = MulDiv(off.x, unitsPerInch, 2540) + MulDiv(moved.cx, 100, zoomPercent);
    // Both terms are now device units at zoom 100. With 254 units per inch, an offset of 100 is 10
    // units; a move of 10 at zoom 50 adds 20, and the sum of 30 goes back as 300.
    const int ly = MulDiv(off.y, unitsPerInch, 2540) + MulDiv(moved.cy, 100, zoomPercent);
    off.x = MulDiv(lx, 2540, unitsPerInch);
    off.y = MulDiv(ly, 2540, unitsPerInch);
    return 1;
}

void EventLocation::Serialize(CArchive& ar)
{
    // This order is the file layout, for reading and writing alike.
    ar.Value(m_storedRect1).Value(m_storedRect2).Value(offset1).Value(offset2);
}

CMetaEvent::CMetaEvent(int t, CString s, int v1, int v2, int v3)
    : type(static_cast<BYTE>(t)), text(std::move(s)), value1(v1), value2(v2), value3(v3)
{
}

CMetaEvent::CMetaEvent(const CMetaEvent& other) : CObject()
{
    Copy(other);
}

void CMetaEvent::Copy(const CMetaEvent& other)
{
    text = other.text;
    type = other.type;
    value1 = other.value1;
    value2 = other.value2;
    value3 = other.value3;
    location.offset1 = other.location.offset1;
    location.offset2 = other.location.offset2;
    // The live links belong to the source's chord; the copy's chord sets its own.
    linkedChord = nullptr;
    linkedNote = nullptr;
}

void CMetaEvent::ClearPosition()
{
    // This also empties the stored rectangles, not just the offsets.
    location = EventLocation();
    switch (type) {
    case MetaType::PlacedGlyph:
    case MetaType::Fermata:
    case MetaType::PlacedGlyph39:
    case MetaType::PlacedGlyph40:
        location.offset1 = CPoint(-100, -300);
        location.offset2 = CPoint(-200, -750);
        break;
    default: break;
    }
}

// Packs the step as a sign bit (0x80) and a 7-bit size into value1: bits 8-15 for which 0,
// otherwise bits 16-23. The low byte is kept. Step -3 becomes 0x83, so which 0 stores 0x8300.
// Sizes above 127 lose their high bits.
void CMetaEvent::SetVerticalStep(int step, int which)
{
    const unsigned byte = static_cast<unsigned>(std::abs(step) & 0x7F) | (step < 0 ? 0x80u : 0u);
    unsigned v = static_cast<unsigned>(value1);
    if (which == 0)
        v = (v & 0x00FF00FFu) | (byte << 8);
    else
        v = (v & 0x0000FFFFu) | (byte << 16);
    value1 = static_cast<int>(v);
}

// Reverses SetVerticalStep: byte 0x83 gives -3, and 0x80 gives plain 0.
int CMetaEvent::GetVerticalStep(int which) const
{
    const unsigned b = (static_cast<unsigned>(value1) >> (which ? 16 : 8)) & 0xFF;
    const int mag = static_cast<int>(b & 0x7F);
    return (b & 0x80) ? -mag : mag;
}

namespace {
MetaEventEditor& Editor()
{
    // A local static is built on first use, so an editor may be installed even during static
    // initialisation.
    static MetaEventEditor editor;
    return editor;
}
} // namespace

void SetMetaEventEditor(MetaEventEditor editor)
{
    Editor() = std::move(editor);
}

namespace {

// The types whose editing opens a dialog.
bool HasDialog(int type)
{
    switch (type) {
    case MetaType::Lyric:
    case MetaType::TimeSignature:
    case MetaType::MidiController:
    case MetaType::Caption:
    case MetaType::Legato:
    case MetaType::OrnamentGlyph:
    case MetaType::FiguredBass:
    case MetaType::ClefChange:
    case MetaType::ExtendedAction:
    case MetaType::Tempo:
    case MetaType::Crescendo:
    case MetaType::ChordName:
    case MetaType::Rasgueado:
    case MetaType::Footnote:
    case MetaType::Hyperlink:
    case MetaType::Bracket:
    case MetaType::Dynamic:
    case MetaType::RepeatCount:
    case MetaType::GraceNotes: return true;
    default: return false;
    }
}

} // namespace

int CMetaEvent::Edit(int which)
{
    switch (type) {
    case MetaType::PlacedGlyph:
    case MetaType::Fermata:
    case MetaType::PlacedGlyph39:
    case MetaType::PlacedGlyph40:
        // Opening a placed glyph puts it back at its default place.
        location.Offset(which) = which ? CPoint(-200, -700) : CPoint(0, -250);
        return 1;
    // Nothing to ask here, but the 1 matters: SetLinkEvent discards a new event whose Edit gives
    // 0.
    case MetaType::TabChordChart:
    case MetaType::NoteGlyphLink: return 1;
    default: break;
    }
    if (!HasDialog(type)) return 0;
    // Without an editor nothing was shown, so nothing was accepted.
    return Editor() ? Editor()(*this, which) : 0;
}

void CMetaEvent::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The casts fix the stored width at 32 bits, matching the variables used for reading.
        ar << text << type << static_cast<std::int32_t>(value1) << static_cast<std::int32_t>(value2)
           << static_cast<std::int32_t>(value3);
        location.Serialize(ar);
        return;
    }
    std::int32_t v1 = 0, v2 = 0, v3 = 0;
    ar >> text >> type >> v1 >> v2 >> v3;
    value1 = v1;
    value2 = v2;
    value3 = v3;
    UpgradeAfterRead();
    // Files up to 9.15 hold no location, so reading one there would consume the data that follows.
    if (VersionAbove(u"9.15")) location.Serialize(ar);
}

// Brings values from older files to the present layout. The version test guards only the first
// group; the two conversions after it go by the values themselves.
void CMetaEvent::UpgradeAfterRead()
{
    if (VersionBelow(u"8.6")) {
        if (type == MetaType::Legato) {
            // Old legatos kept their line heights in values 2 and 3.
            const int a = static_cast<int>(std::min<long long>(std::max(value2, 0) * 16LL / 7, 15));
            // Heights are rescaled by 16/7 and capped at 15 to fit four bits each. Old values 3
            // and 7 give a = 6 and b = 15, so c is 0xF6 and goes into both bits 8-15 and bits
            // 16-23 of value1.
            const int b = static_cast<int>(std::min<long long>(std::max(value3, 0) * 16LL / 7, 15));
            const unsigned c = static_cast<unsigned>(b * 16 + a);
            value1 = static_cast<int>(static_cast<unsigned>(value1) | (c << 8) | (c << 16));
            value2 = value3 = text.IsEmpty() ? 0 : 3;
            text.Empty();
        } else if (type == MetaType::ExtendedAction) {
            value1 = static_cast<int>((static_cast<unsigned>(value3) + 2u) << 16);
            value2 = value3 = 0;
        } else if (type == MetaType::Caption) {
            value1 = static_cast<int>((static_cast<unsigned>(value3) + 7u) << 16);
            value2 = value3 = 0;
        }
    }
    if (type == MetaType::ExtendedAction && value3 >= 11) {
        // Dynamics were once extended actions 11 and up.
        const int v = value3;
        type = MetaType::Dynamic;
        // For v = 12 the low word becomes 170 and the high word 1.
        value3 = static_cast<int>((10u * static_cast<unsigned>(v) + 50u) | ((static_cast<unsigned>(v) - 11u) << 16));
    }
    // An all-zero time signature becomes a caption without text, which PurgeDeleted drops.
    if (type == MetaType::TimeSignature && value1 == 0 && value2 == 0 && value3 == 0) {
        text.Empty();
        type = MetaType::Caption;
    }
}

// ---------------------------------------------------------------------------

CMetaEvent* CMetaEventArray::FindType(int t) const
{
    const int i = FindTypeIndex(t);
    return i < 0 ? nullptr : GetAt(i);
}

int CMetaEventArray::FindTypeIndex(int t) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) && GetAt(i)->type == t) return i;
    return -1;
}

// Overwrites the first event of the type, leaving its location and links alone, or appends a new
// one. The list owns the result either way.
CMetaEvent* CMetaEventArray::SetEvent(int t, const CString& s, int v1, int v2, int v3)
{
    if (CMetaEvent* e = FindType(t)) {
        e->text = s;
        e->value1 = v1;
        e->value2 = v2;
        e->value3 = v3;
        return e;
    }
    auto* e = new CMetaEvent(t, s, v1, v2, v3);
    Add(e);
    return e;
}

// Appends without looking for an existing event, so a chord can carry several pedals.
CMetaEvent* CMetaEventArray::AddPedalEvent(int index)
{
    auto* e = new CMetaEvent(MetaType::Pedal, CString(), index, 0, 0);
    Add(e);
    return e;
}

int CMetaEventArray::RemoveType(int t)
{
    int removed = 0;
    for (int i = 0; i < GetSize(); ++i) {
        if (GetAt(i) && GetAt(i)->type == t) {
            DeleteAt(i--);
            ++removed;
        }
    }
    return removed;
}

// Reads the note's staffPitch, so call it while the note still exists. Grace events match by step
// alone; a glyph event with a linked note matches by that pointer alone.
int CMetaEventArray::RemoveLinked(const nNotes* note)
{
    if (!note) return 0;
    int removed = 0;
    for (int i = 0; i < GetSize(); ++i) {
        const CMetaEvent* e = GetAt(i);
        if (!e) continue;
        const bool grace =
            e->type == MetaType::GraceNotes && ((static_cast<unsigned>(e->value1) >> 16) & 0xFFFF) == note->staffPitch;
        const bool glyph = e->type == MetaType::NoteGlyphLink &&
                           (e->linkedNote == note || (!e->linkedNote && (e->value1 & 0xFF) == note->staffPitch));
        if (grace || glyph) {
            // The following event moves into this index, so step back to examine it.
            DeleteAt(i--);
            ++removed;
        }
    }
    return removed;
}

void CMetaEventArray::ResetPlacements()
{
    for (CMetaEvent* e : items())
        if (e) e->ClearPosition();
}

void CMetaEventArray::AppendCopies(const CMetaEventArray& source)
{
    for (const CMetaEvent* e : source.items()) {
        if (!e) continue;
        auto* copy = new CMetaEvent;
        copy->Copy(*e);
        Add(copy);
    }
}

// Returns the source's own event, not the copy added to destination. A missing Caption is replaced
// by the first OrnamentGlyph.
CMetaEvent* CMetaEventArray::CopyEventTo(int t, CMetaEventArray& destination) const
{
    if (IsEmpty()) return nullptr;
    CMetaEvent* e = FindType(t);
    if (!e && t == MetaType::Caption) e = FindType(MetaType::OrnamentGlyph);
    if (!e) return nullptr;
    destination.Add(new CMetaEvent(*e));
    return e;
}

bool CMetaEventArray::SetLinkEvent(int t, int which, int value, CMetaEvent** event)
{
    if (event) *event = nullptr;
    CMetaEvent* e = FindType(t);
    if (e && (t == MetaType::PlacedGlyph || t == MetaType::Fermata || t == MetaType::TabChordChart)) {
        // Here *event stays null although the list changed, so test the return value rather than
        // the pointer.
        RemoveType(t); // these toggle
        return true;
    }
    // This overrides the caller's value, which then matters only if a new event is made.
    if (t == MetaType::ExtendedAction) value = 0x50200;
    const bool isNew = e == nullptr;
    if (isNew)
        e = new CMetaEvent(t, CString(), value, 0, 0);
    else if (t == MetaType::Hyperlink)
        e->value1 = value;
    // A new event is edited before it joins the list, so a refusal can delete it and leave the
    // list as it was.
    if (e->Edit(which) == 0) {
        if (isNew) delete e;
        return false;
    }
    if (isNew) Add(e);
    if (event) *event = e;
    return true;
}

int CMetaEventArray::PurgeDeleted()
{
    int removed = 0;
    for (int i = 0; i < GetSize(); ++i) {
        const CMetaEvent* e = GetAt(i);
        bool drop = !e || e->type == MetaType::Deleted;
        // These types consist of their text, so an empty one would show nothing.
        if (e && e->text.IsEmpty()) {
            switch (e->type) {
            case MetaType::Lyric:
            case MetaType::Caption:
            case MetaType::FiguredBass:
            case MetaType::ChordName:
            case MetaType::Footnote: drop = true; break;
            default: break;
            }
        }
        if (drop) {
            DeleteAt(i--);
            ++removed;
        }
    }
    return removed;
}
