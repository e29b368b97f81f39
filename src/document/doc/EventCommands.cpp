// The document's event and chord-effect commands: meta-events put on the
// chord at the cursor, special-event and bar-line chords inserted there, and
// the presentation options of a chord switched.
#include "document/doc/EditScope.h"
#include "document/doc/PellarkDoc.h"

#include "framework/core/Prompt.h"
#include "model/commands/StaffCursor.h"

#include <algorithm>
#include <memory>

namespace {

constexpr long kHintCursor = 1;

// The function-local static is built empty on first use and shared by all documents, so a dialog
// set through one document serves them all.
CPellarkDoc::ChordEffectDialog& EffectDialog()
{
    static CPellarkDoc::ChordEffectDialog dialog;
    return dialog;
}

// The placement an event is edited in: the tablature pair on tablature.
int PlacementOf(const CClef& staff)
{
    return staff.IsTablature() ? 1 : 0;
}

// The word a clef change names its staff by, as the staff drawing numbers
// staves: the part's place in the system (bits 8 to 13) and the staff's in
// the part (bits 0 to 3).
WORD ClefChangeStaffWord(const CStaveArray& system, const CInstrument& part)
{
    // Part 2 with staff 1 gives 0x0201. The masks keep each number inside its own field, so a part
    // number above 63 wraps instead of spilling into higher bits.
    return static_cast<WORD>(((system.m_currentPart & 0x3F) << 8) | (part.m_currentStaff & 15));
}

// A field of a word set to x, or cleared when it holds x already.
WORD ToggleField(WORD word, WORD mask, int shift, int x)
{
    // With mask 0x0F00 and shift 8, word 0x0430 and x 4 give 0x0030, since the field already holds
    // 4; x 6 gives 0x0630. Bits outside the mask are kept.
    const int held = (word & mask) >> shift;
    const int value = held == x ? 0 : x;
    return static_cast<WORD>((word & ~mask) | ((value << shift) & mask));
}

constexpr WORD kChordOption = 0x0F00; // flags bits 8-11
constexpr WORD kBeamOption = 0x0070;  // flags bits 4-6
constexpr WORD kBeamDirection = 0x0080;

using ChordEffect = CPellarkDoc::ChordEffect;

// The chord options the effects toggle.
struct OptionToggle {
    ChordEffect effect;
    WORD mask;
    int shift;
    int value;
};
// Entries with the same mask share one field, so turning one on replaces whichever of the others
// was set: Mute over Hide changes the field from 1 to 15. A new value must fit its mask and differ
// from those already used there, including the 3, 5 and 6 that ApplyChordEffect writes to the beam
// field.
constexpr OptionToggle kOptionToggles[] = {
    {ChordEffect::SlashChord, kChordOption, 8, 4},   {ChordEffect::OffsetGlyphs, kChordOption, 8, 6},
    {ChordEffect::HideTabFlag, kChordOption, 8, 3},  {ChordEffect::ShowTabFlag, kChordOption, 8, 2},
    {ChordEffect::FlagGroups, kChordOption, 8, 12},  {ChordEffect::TieTabFlag, kChordOption, 8, 5},
    {ChordEffect::OffsetLeft, kChordOption, 8, 7},   {ChordEffect::OffsetRight, kChordOption, 8, 8},
    {ChordEffect::BracketLeft, kChordOption, 8, 9},  {ChordEffect::BracketRight, kChordOption, 8, 10},
    {ChordEffect::Bracket, kChordOption, 8, 11},     {ChordEffect::BreakBeamGroup, kBeamOption, 4, 2},
    {ChordEffect::Mute, kChordOption, 8, 15},        {ChordEffect::Hide, kChordOption, 8, 1},
    {ChordEffect::NoteBeamSlope, kBeamOption, 4, 4},
};

// Effects that replace the whole second flags word, or clear it when its
// kind (bits 8-11) is already theirs.
struct EffectToggle {
    ChordEffect effect;
    int kind;
    WORD word;
};
// Bits 8 to 11 of each word must equal its kind, as in 0x1542 with kind 5; otherwise choosing the
// effect a second time would not clear it.
constexpr EffectToggle kEffectToggles[] = {{ChordEffect::Slide, 1, 0x106},
                                           {ChordEffect::Bend, 3, 0x314},
                                           {ChordEffect::Accent, 5, 0x1542},
                                           {ChordEffect::BreathMark, 6, 0x1612}};

} // namespace

// An empty dialog is accepted: EditChordEffects then returns false without opening anything.
void CPellarkDoc::SetChordEffectDialog(ChordEffectDialog dialog)
{
    EffectDialog() = std::move(dialog);
}

bool CPellarkDoc::AddMetaEvent(int type, CMetaEvent** event)
{
    int value = 0;
    if (type == MetaType::Tempo && !m_sections.IsEmpty()) {
        const CSystemArray* section = GetCurrentSection();
        // Bits 0 to 11 come from the low bits of the tempo word, bits 16 to 23 from its top byte
        // and bits 24 to 31 from the metre numerator. A tempo word of 0x04000078 with numerator 3
        // gives 0x03040078.
        value = static_cast<int>((section->m_tempoWord & 0xFFF) | ((section->m_tempoWord >> 24) & 0xFF) << 16 |
                                 static_cast<DWORD>(section->m_metreNumerator & 0xFF) << 24);
    }
    return AddMetaEventWithValue(type, value, event);
}

bool CPellarkDoc::AddMetaEventWithValue(int type, int value, CMetaEvent** event)
{
    // Cleared before any return, so a caller that ignores the result still finds null after a
    // failure.
    if (event) *event = nullptr;
    EditScope edit(*this);
    nChord* chord = GetCurrentChord();
    // GetCurrentChord gives null when there is no current staff or the cursor is outside the
    // voice, so past this test the staff can be used without a check of its own.
    if (!chord) return false;
    CClef* staff = GetCurrentStave();
    CInstrument* part = GetCurrentInstrument();
    part->GetActiveVoice().cursor = staff->m_cursor.x;
    CMetaEvent* e = nullptr;
    // A refused event leaves here before the document is marked modified or the views are updated.
    if (!edit.Changed(chord->events.SetLinkEvent(type & 0xFF, PlacementOf(*staff), value, &e))) return false;
    // The chart is drawn from the chord that carries it.
    if (e && e->type == MetaType::TabChordChart) e->linkedChord = chord;
    if (event) *event = e;
    SetModifiedAndUpdate(kHintCursor);
    return true;
}

void CPellarkDoc::InsertFullBarRest()
{
    EditScope edit(*this);
    CClef* staff = GetCurrentStave();
    nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    // A space before, the one-bar repeat bar line, a space after.
    constexpr WORD kChords[] = {0x182, 0x24D, 0xB2};
    // The upper bound is the size itself, not the last index, so a cursor past the end appends the
    // chords.
    int at = std::clamp(static_cast<int>(staff->m_cursor.x), 0, voice.GetSize());
    for (WORD flags : kChords) {
        auto* c = new nChord;
        c->flags = flags;
        // IsRepeatBar is asked after the flags are set, so that the new chord can be recognised
        // and given its count event.
        if (c->IsRepeatBar()) c->events.Add(new CMetaEvent(MetaType::RepeatCount, CString(), 0, 0, 0));
        voice.InsertAt(at++, c);
        ++staff->m_columnCount;
    }
    voice.totalTicks = 0;
    edit.Changed(true);
    RelinkAndUpdate(kHintCursor);
}

// Inserts the chord only. The caller holds the EditScope, and relinks and updates afterwards, as
// InsertEventChord does.
void CPellarkDoc::InsertSpaceChord(int k)
{
    auto* space = new nChord;
    // The kind sits above a low nibble of 2: 11 gives 0xB2 and 24 gives 0x182, the same two spaces
    // InsertFullBarRest puts around its bar line.
    space->flags = static_cast<WORD>(k * 16 + 2);
    CClef* staff = GetCurrentStave();
    nChordArray& voice = GetCurrentInstrument()->GetActiveVoice();
    voice.InsertAt(std::clamp(static_cast<int>(staff->m_cursor.x), 0, voice.GetSize()), space);
    voice.totalTicks = 0;
    ++staff->m_columnCount;
}

void CPellarkDoc::InsertEventChord(int type)
{
    EditScope edit(*this);
    CClef* staff = GetCurrentStave();
    CInstrument* part = GetCurrentInstrument();
    CSystemArray* section = GetCurrentSection();
    CStaveArray* system = GetCurrentSystem();
    nChord* c = GetCurrentChord();
    if (type == MetaType::ClefChange && c && c->IsBarLine()) {
        // A clef or key on a bar line belongs to the first part's bar line.
        if (system->m_currentPart != 0) {
            const nChordArray& first = system->GetAt(0)->m_voice1;
            // The parts' voices can hold different numbers of chords, so the bar line is looked up
            // by position rather than by the cursor's index. If none is found, the command ends
            // before anything has changed.
            const int at = first.FindBarLineAtOrAfter(c->position);
            c = at >= 0 && at < first.GetSize() ? first.GetAt(at) : nullptr;
            if (!c || !c->IsBarLine()) {
                Beep(kBeepExclamation);
                return;
            }
        }
    } else if (type == 11) {
        int k = 11;
        // A space directly after a bar line is of kind 24, any other of kind 11.
        if (nChord* before = part->GetChordBeforeCursor(); before && before->IsBarLine()) {
            k = 24;
            if (before->IsBareBar()) before->flags = nChord::kPlainBar;
        }
        edit.Changed(true);
        InsertSpaceChord(k);
        RelinkAndLocateChord(nullptr);
        SetModifiedAndUpdate(0);
        return;
    }
    // Owns a new chord until it is put in the voice, so the return after a refused event frees it.
    // It stays null when the chord at the cursor is reused.
    std::unique_ptr<nChord> made;
    const bool eventChord = type == MetaType::TimeSignature || type == MetaType::Caption ||
                            type == MetaType::OrnamentGlyph || type == MetaType::ClefChange ||
                            type == MetaType::RepeatCount;
    if (!eventChord) {
        if (!c || !c->IsSpecial()) {
            made = std::make_unique<nChord>();
            c = made.get();
        }
    } else if (!c || c->IsOrdinary() || (type == MetaType::RepeatCount && c->TypeField() != nChord::kRepeatCountType)) {
        made = std::make_unique<nChord>();
        made->flags = nChord::Special;
        c = made.get();
    }
    int value = 0;
    if (type == MetaType::TimeSignature) {
        const CInstrumentDlg& d = DefinitionOf(*part);
        // Bit 0 is always set, bit 2 asks for short signatures, and the upper half holds the size
        // less 50: size 60 with short signatures gives 0xA0005.
        value = 1 | (d.m_shortTimeSignatures ? 4 : 0) | (d.m_tab.m_timeSignatureSize - 50) * 65536;
    }
    CMetaEvent* e = nullptr;
    if (!c->events.SetLinkEvent(type & 0xFF, PlacementOf(*staff), value, &e)) return;
    edit.Changed(true);
    // Taken now because release() below empties made.
    const bool isNew = made != nullptr;
    if (isNew) {
        // The column is kept from before the insertion, so both calls for the other parts use the
        // same place.
        const int at = staff->m_cursor.x;
        if (type == MetaType::RepeatCount) section->InsertEventInAllParts(section->m_currentSystem, at, true);
        PutChordAtCursor(made.release());
        if (type == MetaType::RepeatCount) {
            section->InsertEventInAllParts(section->m_currentSystem, at, false);
            c->flags = nChord::kBareBar;
        }
    } else if (type == MetaType::RepeatCount) {
        c->flags = nChord::kBareBar;
    }
    if (c->IsSpecial()) {
        c->flags = static_cast<WORD>(type * 16 + 2);
    } else {
        // The bar line's bits 4 to 7 are saved in the event before SetBarType runs on the chord.
        if (c->IsBarLine() && e && type == MetaType::OrnamentGlyph) e->value2 = (c->flags >> 4) & 15;
        if (c->IsBarLine() && e && type == MetaType::Caption) e->value3 = (c->flags >> 4) & 15;
        c->SetBarType(type);
    }
    // The staff the clef or key applies to.
    if (type == MetaType::ClefChange) c->rhythm = ClefChangeStaffWord(*system, *part);
    RelinkAndLocateChord(c);
    SetModifiedAndUpdate(0);
}

bool CPellarkDoc::EditChordEffects()
{
    nChord* c = m_sections.IsEmpty() ? nullptr : GetCurrentChord();
    // Only a chord of notes has effects; the dialog edits its effect word.
    if (!c || !c->IsOrdinary()) {
        Beep(kBeepExclamation);
        return false;
    }
    if (!EffectDialog()) return false;
    EditScope edit(*this);
    // The dialog works on a copy, so cancelling leaves the chord untouched. Accepting an unchanged
    // word also returns false.
    WORD effect = c->extraFlags;
    if (!EffectDialog()(effect) || !edit.Changed(effect != c->extraFlags)) return false;
    c->extraFlags = effect;
    SetModifiedAndUpdate(kHintCursor);
    return true;
}

void CPellarkDoc::ApplyChordEffect(ChordEffect what)
{
    nChord* c = GetCurrentChord();
    if (!c) return;
    if (what == ChordEffect::Split) {
        SplitCursorChord();
        return;
    }
    if (what == ChordEffect::ChordChart) {
        AddMetaEvent(MetaType::TabChordChart);
        return;
    }
    if (what == ChordEffect::EffectDialog) {
        EditChordEffects();
        return;
    }
    // Opened only after the branches above, since AddMetaEvent and EditChordEffects open scopes of
    // their own.
    EditScope edit(*this);
    // A reference: the cases write straight into the chord, so the old words are kept for the
    // comparison at the end.
    WORD& effect = c->extraFlags;
    const WORD before = effect, flagsBefore = c->flags;
    switch (what) {
    case ChordEffect::StrumUp: effect = effect == 6 ? 0 : 6; break;
    case ChordEffect::StrumDown: effect = effect == 7 ? 0 : 7; break;
    // The tremolos are set, not toggled; choosing one again leaves it on.
    case ChordEffect::Tremolo: effect = 0x204; break;
    case ChordEffect::Tremolo2: effect = 0x208; break;
    case ChordEffect::SmallerFont:
        // Smaller and bigger undo each other: from 6 this returns to 0, and from any other value
        // it goes to 5. Choosing it again stays at 5.
        c->flags = static_cast<WORD>((c->flags & ~kBeamOption) | (((c->flags >> 4) & 7) == 6 ? 0 : 5 << 4));
        break;
    case ChordEffect::BiggerFont:
        c->flags = static_cast<WORD>((c->flags & ~kBeamOption) | (((c->flags >> 4) & 7) == 5 ? 0 : 6 << 4));
        break;
    case ChordEffect::ForceGroupTie:
        // A group tie joins only unbeamed eighths and shorter.
        if (c->groupIndex == 0 && c->ValueCode() >= 4)
            c->flags = ToggleField(c->flags, kBeamOption, 4, 3);
        else
            Beep(kBeepAsterisk);
        break;
    case ChordEffect::FlagBeamDirection: c->flags ^= kBeamDirection; break;
    default:
        // An effect may have only one entry across both tables, since a second match would toggle
        // it again. Slide turns 0x314 into 0x106, and 0x106 into 0.
        for (const EffectToggle& t : kEffectToggles)
            if (t.effect == what) effect = ((effect >> 8) & 15) == t.kind ? 0 : t.word;
        for (const OptionToggle& t : kOptionToggles)
            if (t.effect == what) c->flags = ToggleField(c->flags, t.mask, t.shift, t.value);
        break;
    }
    edit.Changed(effect != before || c->flags != flagsBefore);
    SetModifiedAndUpdate(kHintCursor);
}
