#pragma once
// Events attached to the slots of a voice: lyrics, captions, metre and key
// changes, dynamics, marks. The type code decides what the values mean.
#include "framework/core/Arrays.h"
#include "framework/core/BlockPool.h"
#include "framework/core/CString.h"
#include "framework/core/CompactVector.h"
#include "framework/core/Geometry.h"
#include "framework/core/Object.h"

#include <functional>

class CClef;
class nChord;
class nNotes;

// Where the user moved an event (offsets in 0.01 mm at zoom 100) and the
// rectangles the file holds. "which" 0 picks the ordinary-staff pair,
// anything else the alternate-layout pair. Where an event is drawn is the
// drawing's (the staff's layout), never the event's.
class EventLocation : public CObject {
    DECLARE_SERIAL(EventLocation)
public:
    CPoint offset1;
    CPoint offset2;

    CPoint& Offset(int which) { return which ? offset2 : offset1; }
    const CPoint& Offset(int which) const { return which ? offset2 : offset1; }
    // The rectangles as read, stored again as they were: where an event is
    // drawn depends on the device, and drawing is no edit.
    const CRect& StoredRect(int which) const { return which ? m_storedRect2 : m_storedRect1; }

    // Moves the event by moved device units, drawn at zoomPercent on a device
    // of unitsPerInch; 0 when zoom or resolution is none.
    int MoveOffset(int which, CSize moved, int zoomPercent, int unitsPerInch = 2540);
    void Serialize(CArchive& ar) override;

private:
    CRect m_storedRect1;
    CRect m_storedRect2;
};

namespace MetaType {
enum : int {
    Lyric = 0,
    TimeSignature = 1,
    AlfabetoLetter = 2,
    AlfabetoChart = 3,
    MidiController = 4,
    Caption = 5,
    Legato = 6,
    OrnamentGlyph = 7,
    FiguredBass = 8,
    ClefChange = 9,
    Pedal = 10,
    ExtendedAction = 12,
    Tempo = 14,
    Crescendo = 15,
    ChordName = 16,
    PlacedGlyph = 17,
    Fermata = 18,
    TabChordChart = 19,
    Rasgueado = 21,
    Footnote = 23,
    NoteGlyphLink = 25,
    Hyperlink = 32,
    Bracket = 33,
    Dynamic = 34,
    RepeatCount = 36,
    GraceNotes = 38,
    PlacedGlyph39 = 39,
    PlacedGlyph40 = 40,
    RangeMarker = 48,
    PlacedGlyph50 = 50,
    Deleted = 255
};
}

class CMetaEvent : public CObject {
    DECLARE_SERIAL(CMetaEvent)
public:
    CMetaEvent() = default;
    CMetaEvent(int type, CString text, int v1, int v2, int v3);
    CMetaEvent(const CMetaEvent& other);
    CMetaEvent& operator=(const CMetaEvent&) = delete;
    static void* operator new(size_t n) { return CBlockPool::New<CMetaEvent>(n); }
    static void operator delete(void* p, size_t n) { CBlockPool::Delete<CMetaEvent>(p, n); }

    // An event belongs to its chord's list alone; the links below are never stored.
    static constexpr bool kOwnedOnlyByItsList = true;

    EventLocation location;
    BYTE type = 0;
    CString text;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;

    // Live targets of the events whose value 1 "refers to" a chord (types 19
    // and 48) or a note (type 25). value1 keeps what was read from the file;
    // these are relinked after loading and never stored.
    nChord* linkedChord = nullptr;
    nNotes* linkedNote = nullptr;

    // Text, type, values and offsets; the stored rectangles are not copied.
    void Copy(const CMetaEvent& other);
    void ClearPosition();
    void SetVerticalStep(int step, int which);
    int GetVerticalStep(int which) const;
    // Opens the event's editor (see SetMetaEventEditor): 1 when the event was
    // changed or handled (type 255 then asks for its removal), 0 on cancel
    // and for types with nothing to edit. Placed glyphs go back to their
    // default offset without a dialog.
    int Edit(int which);
    void Serialize(CArchive& ar) override;
    CObject* CopyForSecondOwner() const override { return new CMetaEvent(*this); }

private:
    void UpgradeAfterRead();
};

// The editor that Edit runs for the types that have a dialog (dialogs live
// outside the model). Without one installed such an edit is refused (0).
using MetaEventEditor = std::function<int(CMetaEvent&, int which)>;
void SetMetaEventEditor(MetaEventEditor editor);

// A chord's events: a list in the room of one pointer, as most chords have none.
class CMetaEventArray : public CObjectList<CMetaEvent, CCompactVector<CMetaEvent*>> {
public:
    CMetaEvent* FindType(int type) const;
    int FindTypeIndex(int type) const;
    CMetaEvent* SetEvent(int type, const CString& text, int v1, int v2, int v3);
    CMetaEvent* AddPedalEvent(int index);
    int RemoveType(int type);
    // Removes the type-38 and type-25 events that belong to the note whose
    // key byte (staff step) is given; type 25 matches its linked note too.
    int RemoveLinked(const nNotes* note);
    void ResetPlacements();
    void AppendCopies(const CMetaEventArray& source);
    CMetaEvent* CopyEventTo(int type, CMetaEventArray& destination) const;
    // Adds, edits or (types 17-19) toggles an event; returns whether the list
    // changed, with the added or edited event in *event.
    bool SetLinkEvent(int type, int which, int value, CMetaEvent** event = nullptr);
    // Removes events pending deletion (type 255) and empty text events, so
    // that drawing never has to change the model.
    int PurgeDeleted();
    void DeleteAll() { RemoveAll(); }
};
