// The document's events on the chord at the cursor: dynamics, stave
// brackets, repeat endings, grace notes, placements, the section's end text
// and full-bar rests.
#include "document/doc/PellarkDoc.h"
#include "framework/ui/CommandIds.h"
#include "model/chords/MetaEvent.h"
#include "model/commands/CursorOperations.h"
#include "shell/DocumentController.h"
#include "shell/dialogs/TrackTextDlg.h"

#include <iterator>

namespace {

// Turns commands into changes to the chord at the cursor, or to the current section or staff.
// Registration pairs each command with a handler and with a test of whether it can be used. A
// handler that edits an event directly finds it on the chord or makes it, changes only the bits
// that belong to the command, and then has the views redrawn. Others pass the work to the
// document. The event values are packed integers, so a change to one part must keep the rest.
constexpr long kHintChord = 4;

// The text of a dynamic and the number OnDynamics stores with it in value3.
struct Dynamic {
    const char* mark;
    int velocity;
};
// In command order from "ppp".
constexpr Dynamic kDynamics[] = {{"ppp", 64}, {"pp", 74},   {"p", 84},   {"mp", 94},  {"mf", 100},   {"f", 110},
                                 {"ff", 118}, {"fff", 128}, {"fz", 120}, {"sf", 128}, {"pedal", 120}};

// The bracket kinds (the event's bits 1-3 of value 2) of the first six
// bracket commands, in command order.
constexpr int kBracketStyles[] = {0, 7, 6, 1, 2, 3};
// Offsets from cmd::kStaveBracketLeft, so their order must follow the command ids. Offsets 0 to 5
// are indexes into kBracketStyles, which is why the names start at 6.
enum BracketCommand {
    kMultipleEndings = 6,
    kFlipBracket,
    kLengthenBracket,
    kShortenBracket,
    kDeleteBracket,
    kEditBracket,
};
constexpr int kLongestBracket = 64;

// The half of value 3 that holds the bracket's length on this staff: the
// high half on staff notation, the low half on tablature.
int LengthShift(const CClef& staff)
{
    return staff.IsTablature() ? 0 : 16;
}

} // namespace

void CDocumentController::RegisterChordEventCommands()
{
    using C = CDocumentController;
    // The handlers of the two ranges subtract the first id to get a table index or an offset, so
    // the ids in a range must be consecutive and in table order.
    RegisterRange(cmd::kDynamicPpp, cmd::kDynamicRfz, &C::OnDynamics, &C::HasCursorChord);
    RegisterRange(cmd::kStaveBracketLeft, cmd::kStaveDivider, &C::OnStaveBracket, &C::CanStaveBracket);
    Register(cmd::kRepeatEnding, &C::OnRepeatEnding, &C::HasCursorChordOnly);
    Register(cmd::kGraceNotes, &C::OnGraceNotes, &C::HasCursorNote, &C::HasGraceNotes);
    Register(cmd::kResetChordEventPositions, &C::OnResetChordEventPositions, &C::ChordHasEvents);
    Register(cmd::kEditSectionEndText, &C::OnEditSectionEndText, &C::HasSection);
    Register(cmd::kInsertFullBarPause, &C::OnInsertFullBarPause, &C::HasStaff);
    Register(cmd::kInsertFullBarRest, &C::OnInsertFullBarRest, &C::HasStaff);
}

bool CDocumentController::OnDynamics(int id)
{
    nChord* c = HasSystems() ? m_doc.GetCurrentChord() : nullptr;
    const int index = id - cmd::kDynamicPpp;
    if (!c || index < 0 || index >= static_cast<int>(std::size(kDynamics))) return false;
    // The table index goes in the high half and the velocity in the low half: "mf" has index 4 and
    // velocity 100, which gives 4 * 65536 + 100 = 262244.
    const int value = index << 16 | kDynamics[index].velocity;
    // An event already on the chord is rewritten, so a second dynamic replaces the first instead
    // of joining it.
    CMetaEvent* e = c->events.FindType(MetaType::Dynamic);
    if (!e) e = c->events.SetEvent(MetaType::Dynamic, CString(), 0, 0, 0);
    e->text = CString(kDynamics[index].mark);
    e->value3 = value;
    m_doc.UpdateAllViews(nullptr, kHintChord, m_doc.GetCurrentSystem());
    return true;
}

bool CDocumentController::CanStaveBracket(int id) const
{
    if (!HasCursorChord(id)) return false;
    // The first seven commands can make the event they need. The later ones change a bracket, so
    // one must exist; OnStaveBracket relies on this when it uses e without a test of its own.
    if (id - cmd::kStaveBracketLeft < kFlipBracket) return true;
    return m_doc.GetCurrentChord()->events.FindType(MetaType::Bracket) != nullptr;
}

bool CDocumentController::OnStaveBracket(int id)
{
    const int index = id - cmd::kStaveBracketLeft;
    if (!CanStaveBracket(id)) return false;
    if (index == kMultipleEndings) return m_doc.AddMetaEvent(MetaType::ExtendedAction);
    nChord* c = m_doc.GetCurrentChord();
    CClef* staff = m_doc.GetCurrentStave();
    CMetaEvent* e = c->events.FindType(MetaType::Bracket);
    bool changed = true;
    if (index < kMultipleEndings) {
        if (!e) e = c->events.SetEvent(MetaType::Bracket, CString(), 0, 0, 0);
        // The mask clears bits 1 to 3 and keeps the others, among them the flip bit 0. A flipped
        // bracket (value2 of 1) given style 7 becomes 1 | 14 = 15.
        e->value2 = (e->value2 & ~0xE) | kBracketStyles[index] << 1;
    } else if (index == kFlipBracket) {
        e->value2 ^= 1;
    } else if (index == kLengthenBracket || index == kShortenBracket) {
        const int shift = LengthShift(*staff);
        // Worked on as unsigned, so that a set top bit is not spread by the shift. On staff
        // notation 0x00030005 has length 3; lengthening gives 0x00040005, and the tablature length
        // 5 in the low half stays.
        const unsigned v3 = static_cast<unsigned>(e->value3);
        int length = static_cast<int>((v3 >> shift) & 0xFFFF);
        const int before = length;
        if (index == kLengthenBracket && length < kLongestBracket) ++length;
        if (index == kShortenBracket && length > 0) --length;
        // At 0 or kLongestBracket the length stays as it was, so nothing is redrawn and the
        // command returns false.
        changed = length != before;
        e->value3 = static_cast<int>((v3 & ~(0xFFFFu << shift)) | static_cast<unsigned>(length) << shift);
    } else if (index == kDeleteBracket) {
        c->events.RemoveType(MetaType::Bracket);
    } else {
        changed = e->Edit(staff->IsTablature() ? 1 : 0) != 0;
        // Editing can mark the event as deleted. It is purged only after e has been read, and e is
        // not used again.
        if (e->type == MetaType::Deleted) c->events.PurgeDeleted();
    }
    if (changed) m_doc.UpdateAllViews(nullptr, 0, m_doc.GetCurrentSystem());
    return changed;
}

bool CDocumentController::OnRepeatEnding()
{
    nChord* c = HasSystems() ? m_doc.GetCurrentChord() : nullptr;
    CMetaEvent* e = nullptr;
    if (!c || !m_doc.AddMetaEvent(MetaType::ExtendedAction, &e) || !e) return false;
    // Multiplying by 16 moves bits 4-7 of the chord's flags to bits 8-11: 0x30 becomes 0x300. This
    // must come before the flags of a bar line are overwritten below.
    e->value3 = (c->flags & 0xF0) * 16;
    // A bar line becomes the repeat bar that carries the ending.
    if (c->IsBarLine()) c->flags = nChord::kEndingBar;
    m_doc.UpdateAllViews(nullptr, 0, m_doc.GetCurrentSystem());
    return true;
}

bool CDocumentController::HasCursorNote() const
{
    return HasSystems() && LocateCursorChord(*m_doc.GetCurrentInstrument()) != nullptr;
}

bool CDocumentController::HasGraceNotes() const
{
    const nChord* c = HasSystems() ? m_doc.GetCurrentChord() : nullptr;
    return c && c->events.FindType(MetaType::GraceNotes);
}

bool CDocumentController::OnGraceNotes()
{
    const nNotes* note = HasSystems() ? LocateCursorChord(*m_doc.GetCurrentInstrument()) : nullptr;
    if (!note) return false;
    // The note the group belongs to: its pitch code, course and staff step.
    const int value = note->pitch << 16 | note->course << 8 | note->staffPitch;
    // Pitch 60, course 2 and staff step 5 pack to 0x3C0205. The course and the step have eight
    // bits each, so a larger number would run into the field above.
    return m_doc.AddMetaEventWithValue(MetaType::GraceNotes, value);
}

bool CDocumentController::ChordHasEvents() const
{
    const nChord* c = HasSystems() ? m_doc.GetCurrentChord() : nullptr;
    return c && !c->events.IsEmpty();
}

bool CDocumentController::OnResetChordEventPositions()
{
    if (!ChordHasEvents()) return false;
    m_doc.GetCurrentChord()->events.ResetPlacements();
    m_doc.UpdateAllViews(nullptr, 0, m_doc.GetCurrentSystem());
    return true;
}

bool CDocumentController::OnEditSectionEndText()
{
    CSystemArray* section = m_doc.GetCurrentSection();
    // The section is tested before its text block is touched. When EditTrackText returns false
    // there is no redraw.
    if (!section || !EditTrackText(section->m_endTextBlock, Parent())) return false;
    m_doc.UpdateAllViews(nullptr, 0, m_doc.GetCurrentSystem());
    return true;
}

void CDocumentController::OnInsertFullBarPause()
{
    if (HasStaff()) m_doc.InsertEventChord(MetaType::RepeatCount);
}

void CDocumentController::OnInsertFullBarRest()
{
    // Without a staff nothing is inserted, and since the method returns nothing, the caller is not
    // told.
    if (HasStaff()) m_doc.InsertFullBarRest();
}
