#pragma once
// One staff of an instrument: tablature or notation, clef, the voices it
// shows, its spacing and display options, and its edit cursor. Where the
// staff is drawn, and the key and pedals in force there, are the view's: the
// staff keeps none of it.
#include "framework/core/Arrays.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

#include "model/instruments/Pedal.h"
#include "model/key/Key.h"
#include <memory>
#include <utility>
#include <vector>

class CInstrumentDlg;
class CTabInstrument;

class CClef : public CObject {
    DECLARE_SERIAL(CClef)
public:
    enum ClefKind { clefG8 = 0, clefG = 1, clefF = 2, clefC = 3 };
    enum VoicesShown { voicesUpper = 0, voicesLower = 1, voicesBoth = 2 };

    CClef();
    // A staff made for a definition: its spacing, notation mode and voices.
    explicit CClef(CInstrumentDlg* owner);
    CClef(const CClef& other);
    CClef& operator=(const CClef& other); // settings only: not the tablature instrument
    ~CClef() override;

    // Layout defaults, clef and the display options; keeps the tablature flag,
    // spacing, voices shown and owner.
    void ResetLayout();

    CInstrumentDlg* GetOwner() const { return m_owner; }
    CTabInstrument* GetTabInstrument() const { return m_tabInstrument; }
    void SetOwner(CInstrumentDlg* owner, CTabInstrument* tab)
    {
        m_owner = owner;
        m_tabInstrument = tab;
    }
    bool IsTablature() const { return m_tablature != 0; }

    // The staff archive: eleven 32-bit values, the same in every release.
    void Serialize(CArchive& ar) override;

    // The step at a row for a clef and offset.
    static int GetClefStepFor(int clef, int offset, int row);
    // The step of the line below the staff's bottom line for a clef type.
    static int GetClefReference(int clef);
    // MIDI pitch of the bottom and top line in a key: the key in force where
    // the staff stands (a system's, a definition's).
    int GetBottomLinePitch(const CKey& key) const;
    int GetTopLinePitch(const CKey& key) const;
    // The cursor moves, by their navigation codes (the key's code - 0x20).
    enum CursorMove {
        kCursorNext = 0, // Space
        kCursorEnd = 3,
        kCursorHome = 4,
        kCursorLeft = 5,
        kCursorUp = 6,
        kCursorRight = 7,
        kCursorDown = 8,
    };
    // Moves the cursor by a CursorMove (other codes do nothing); 1 when it moved.
    int MoveCursor(int direction, int lowestRow);

    // Settings (kept and archived).
    // A new staff shows tablature: this is a tablature editor.
    LONG m_tablature = 1;
    // Counts of the staff's music that the model keeps right itself
    // (StaffCounts.h): the drawing reads them, never writes them.
    LONG m_staffLines = 5;
    LONG m_columnCount = 0;
    LONG m_cursorLines = 0;
    LONG m_spacingBelow = 1; // steps of 4 mm, 0..14
    LONG m_clef = clefG8;
    LONG m_reservedOne = 1;  // kept and copied, read by nothing
    LONG m_reservedZero = 0; // kept and copied, read by nothing
    LONG m_clefStyle = 1;    // 0 Modern, 1 Baroque, 2 Renaissance
    LONG m_notesStyle = 0;   // 0 Regular, 1 Handwriting, 2 Square notes
    LONG m_hideMetaEvents = 0;
    LONG m_voicesShown = voicesUpper;
    LONG m_raiseClef = 0;     // staff steps, -8..8
    LONG m_flagDirection = 0; // the lowest note sets the lower voice's flags

    // The edit cursor: cell and row.
    CPoint m_cursor;
    int m_voiceSelector = 0; // the voice the caret edits when both are shown

private:
    void ClearDrawingState();

    CInstrumentDlg* m_owner = nullptr;
    CTabInstrument* m_tabInstrument = nullptr;
};

// Staff descriptors of a definition, owned, in staff order.
class CClefArray : public CObjectArray<CClef> {};
