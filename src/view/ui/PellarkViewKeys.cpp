// Keyboard and character entry in the editing view, and the view's
// navigation, key and note-formatting commands. The view turns keys into
// document edits; the document and the model do the editing.
#include "view/ui/PellarkView.h"

#include "framework/ui/CommandIds.h"
#include "model/chords/NoteLinks.h"
#include "model/commands/CursorOperations.h"
#include "model/commands/NoteEntry.h"
#include "view/draw/GraphicUtil.h"

#include <QApplication>

#include <algorithm>

namespace {

CPellarkView::EchoFunction& Echo()
{
    static CPellarkView::EchoFunction echo;
    return echo;
}

std::function<int()>& AlfabetoModeSource()
{
    static std::function<int()> source;
    return source;
}

constexpr int kAlfabetoOnChord = 1522;
constexpr int kAlfabetoReplacing = 1523;

// The first of the note-sign commands; '0'..'4' on notation run the first five.
constexpr int kFirstSign = 32863;
// The last of the note-sign commands (fingerings and ornaments).
constexpr int kLastSign = 32924;
constexpr int kFirstRhythm = 32801;
constexpr int kLastRhythm = 32808;
constexpr int kFirstBarline = 32809;
constexpr int kLastBarline = 32819;

bool IsBarCountChord(const nChord* chord)
{
    return chord && chord->IsRepeatBar();
}

} // namespace

void CPellarkView::SetEchoFunction(EchoFunction echo)
{
    Echo() = std::move(echo);
}

void CPellarkView::SetAlfabetoModeSource(std::function<int()> source)
{
    AlfabetoModeSource() = std::move(source);
}

int CPellarkView::CurrentAlfabetoMode()
{
    return AlfabetoModeSource() ? AlfabetoModeSource()() : 1521;
}

void CPellarkView::EchoChord(const nChord* chord)
{
    if (!m_echoOn || !chord || !Echo()) return;
    Echo()(*this, *chord);
}

void CPellarkView::Beep() const
{
    QApplication::beep();
}

void CPellarkView::AdvanceCursor()
{
    CClef* staff = GetCurrentStave();
    if (!staff) return;
    if (MoveCursor(*staff, CClef::kCursorRight)) PlaceCaret();
    EnsureCaretVisible();
}

bool CPellarkView::OnKeyDown(int key, Qt::KeyboardModifiers mods, bool keypad)
{
    if (IsPlaying()) {
        // A key only stops the playback.
        StopPlayback();
        return true;
    }
    // The keypad's + and - are the zoom commands' keys in the table.
    if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) return true;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    OnKeyNavigation(key, mods);
    if ((key == Qt::Key_0 || key == Qt::Key_ParenRight) && shift && !ctrl) {
        if (CClef* staff = GetCurrentStave(); staff && !staff->IsTablature()) EnterCursorLineNote();
        return false;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && ctrl) {
        // Ctrl+0..9 types 'l'..'u'.
        OnChar(static_cast<char16_t>(key + 60));
        return true;
    }
    if (key == Qt::Key_Backslash && !m_doc->m_sections.IsEmpty() && IsBarCountChord(m_doc->GetCurrentChord()))
        m_doc->SplitCursorChord();
    return ctrl;
}

void CPellarkView::EnterCursorLineNote()
{
    nChord* chord = m_doc->InputCursorLineNote();
    if (chord) EchoChord(chord);
}

void CPellarkView::OnChar(char16_t c)
{
    if (m_doc->m_sections.IsEmpty()) return;
    CPageDlg& ps = m_doc->m_settings.m_pageSettings;
    if (ps.m_proportionalShown) {
        // The first character only brings the editing layout back.
        ps.m_proportionalShown = 0;
        InvalidateLayout();
        viewport()->update();
        return;
    }
    CClef* staff = GetCurrentStave();
    if (!staff) return;
    bool converted = false;
    if (!staff->IsTablature()) {
        if (c >= u'0' && c <= u'4') {
            DispatchCommand(kFirstSign + (c - u'0'));
            return;
        }
        static constexpr char16_t kTopRow[] = u"qwertyui";
        if (const char16_t* at = std::char_traits<char16_t>::find(kTopRow, 8, c)) {
            m_rhythm = static_cast<int>(at - kTopRow);
            c = u'a';
            converted = true;
        } else if (c == u'p') {
            OnRest();
            return;
        }
    } else if (c >= u'A' && c <= u'Z') {
        if (OnPaletteCharacter(CurrentAlfabetoMode(), m_rhythm, c)) return;
    }
    if (!converted) {
        if (c == u'<' && m_rhythm > 0) {
            OnRhythmCommand(32800 + m_rhythm);
            return;
        }
        if (c == u'>' && m_rhythm < 7) {
            OnRhythmCommand(32802 + m_rhythm);
            return;
        }
    }
    if (m_autoAdvanceSystem && staff->m_cursor.x >= staff->m_columnCount - 1) {
        CInstrument* part = GetCurrentPart();
        if (nChord* before = part ? part->GetChordTwoBeforeCursor() : nullptr; before && !before->IsOrdinary())
            m_doc->OnMoveLastBarDown();
        viewport()->update();
        GoToSystem(m_doc->GetCurrentSection()->m_currentSystem + 1);
    }
    nChord* chord = m_doc->InputKey(c, RhythmByte(), m_overwrite != 0);
    // The chord already has the rhythm byte, its value and flag group, from
    // the entry, before the relink: writing them again now would clear the
    // timing bits the relink set, and the chord would differ from what a
    // save or an undo reads back.
    if (!chord) return;
    const nChord* current = m_doc->GetCurrentChord();
    EchoChord(current);
    if ((current && !current->IsOrdinary()) || m_autoAdvance) AdvanceCursor();
}

void CPellarkView::OnRest()
{
    if (!GetCurrentStave()) return;
    m_doc->InsertRest(m_flagGroup, m_rhythm);
    if (m_autoAdvance) AdvanceCursor();
}

void CPellarkView::EnterNoteByPitch(int pitch)
{
    if (!GetCurrentStave()) return;
    nChord* chord = m_doc->InputNoteByPitch(pitch, RhythmByte());
    if (!chord) {
        Beep();
        return;
    }
    EchoChord(chord);
    if (m_doc->GetCurrentChord() != chord) {
        AdvanceCursor();
        if (CClef* staff = GetCurrentStave()) ++staff->m_columnCount;
    }
    if (m_autoAdvance) AdvanceCursor();
}

int CPellarkView::OnPaletteCharacter(int mode, int rhythm, char16_t letter)
{
    CInstrument* part = GetCurrentPart();
    if (!part || letter < u'A' || letter > u'Z') return 0;
    if (mode == kAlfabetoOnChord) {
        m_doc->PushUndo();
        if (!SetAlfabetoLetter(*part, static_cast<BYTE>(letter - u'A'))) return 0;
        m_doc->RelinkAndUpdate(0);
        return 1;
    }
    nChord* chord = m_doc->InsertAlfabetoByLetter(static_cast<char>(letter), rhythm, mode == kAlfabetoReplacing);
    if (!chord) return 0;
    EchoChord(chord);
    if (m_autoAdvance) AdvanceCursor();
    return 1;
}

void CPellarkView::OnRhythmCommand(int id)
{
    m_rhythm = id - kFirstRhythm;
    if (GetCurrentStave()) {
        const auto [first, count] = SelectedChords();
        m_doc->SetSelectionRhythm(m_rhythm, m_flagGroup, first, count);
    }
    setFocus();
}

// --- Navigation, key and note-formatting commands ------------------------------

void CPellarkView::OnMenuPageUp()
{
    DispatchCommand(cmd::kPageUp);
}

void CPellarkView::OnMenuPageDown()
{
    DispatchCommand(cmd::kPageDown);
}

void CPellarkView::OnSectionEnd()
{
    GoToSystem(32000);
    OnKeyNavigation(Qt::Key_End, Qt::NoModifier);
}

bool CPellarkView::AddSpacingBelowStaff()
{
    return ChangeSpacingBelowStaff(true);
}

bool CPellarkView::CloseSpacingBelowStaff()
{
    return ChangeSpacingBelowStaff(false);
}

bool CPellarkView::ChangeSpacingBelowStaff(bool add)
{
    if (m_doc->m_sections.IsEmpty() || !GetCurrentStave()) {
        Beep();
        return false;
    }
    m_doc->GetCurrentSection()->ChangeSpacingBelowStaff(add);
    m_doc->RelinkAndUpdate(0);
    return true;
}

bool CPellarkView::ShiftStaffDataUp()
{
    if (m_doc->m_sections.IsEmpty()) return false;
    CSystemArray* section = m_doc->GetCurrentSection();
    if (section->m_currentSystem <= 0) {
        Beep();
        return false;
    }
    section->MergeSystemWithPrevious(section->m_currentSystem);
    section->Update(true);
    m_doc->RelinkAndUpdate(0);
    GoToSystem(m_doc->GetCurrentSection()->m_currentSystem - 1);
    GoToSystem(m_doc->GetCurrentSection()->m_currentSystem + 1);
    return true;
}

void CPellarkView::OnKeyboardCommand(int id)
{
    const bool haveStaff = GetCurrentStave() != nullptr;
    switch (id) {
    case 32784:
        if (!m_doc->m_sections.IsEmpty() && haveStaff) m_doc->RelinkAndLocateChord(nullptr);
        ScrollSystemIntoView();
        break;
    case 32785:
        if (haveStaff) m_doc->DeleteChordAtCursor();
        break;
    case 32786:
        if (haveStaff) m_doc->InsertChordAtCursor(nullptr);
        break;
    case 32787:
    case 32788:
        if (haveStaff) m_doc->InsertSystemSpace();
        break;
    case 32789: m_overwrite = !m_overwrite; break;
    case 32790:
    case 32791: DispatchCommand(id); break;
    case 32792: m_autoAdvance = !m_autoAdvance; break;
    case cmd::kChordChart: ToggleChordChart(); return;
    case 32794: AdvanceCursor(); break;
    case 32795: OnKeyNavigation(Qt::Key_Left, Qt::NoModifier); break;
    case 32796:
        if (m_rhythm != 0) OnRhythmCommand(32800 + m_rhythm);
        break;
    case 32797: DecreaseFlagValue(); break;
    case 32798:
        if (haveStaff) {
            const auto [first, count] = SelectedChords();
            m_doc->ToggleSelectionDots(first, count);
        }
        break;
    default: break;
    }
    setFocus();
}

void CPellarkView::DecreaseFlagValue()
{
    if (m_rhythm < 7) OnRhythmCommand(32802 + m_rhythm);
    if (m_autoAdvance) AdvanceCursor();
}

nNotes* CPellarkView::GetCaretNote()
{
    CInstrument* part = GetCurrentPart();
    CClef* staff = GetCurrentStave();
    if (!part || !staff) return nullptr;
    return LocateChord(*part, staff->m_cursor.x, staff->m_cursor.y, staff->IsTablature());
}

int CPellarkView::ChangeCaretNote(const std::function<void(nNotes&)>& change)
{
    if (!GetCaretNote()) {
        Beep();
        return 0;
    }
    change(*GetCaretNote());
    m_doc->RelinkAndUpdate(0);
    return 1;
}

int CPellarkView::ShiftCaretNotePitch(int step)
{
    return ChangeCaretNote([step](nNotes& note) { note.pitch = static_cast<BYTE>(note.pitch + step); });
}

int CPellarkView::ToggleCaretNoteDisplayFlag(int bit)
{
    return ChangeCaretNote([bit](nNotes& note) { note.extra ^= static_cast<BYTE>(bit); });
}

int CPellarkView::ToggleCaretNoteDurationFlag(int bit)
{
    return ChangeCaretNote([bit](nNotes& note) { note.options ^= static_cast<BYTE>(bit); });
}

namespace {

// The duration adjustment of a note's second flag byte: magnitude in bits 0-1,
// sign in bit 3.
int Adjustment(const nNotes& note)
{
    const int magnitude = note.options & 3;
    return (note.options & 0x08) ? -magnitude : magnitude;
}

void StoreAdjustment(nNotes& note, int a, bool negative)
{
    note.options = static_cast<BYTE>((note.options & ~0x0B) | (std::abs(a) & 3) | (negative ? 0x08 : 0));
}

} // namespace

bool CPellarkView::ExtendCaretNoteDuration()
{
    const nChord* chord = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentChord();
    if (!chord || chord->ValueCode() < 1) return false;
    return ChangeCaretNote([](nNotes& note) {
        const int a = Adjustment(note) + 1;
        StoreAdjustment(note, a, a < 0);
    });
}

bool CPellarkView::ShortenCaretNoteDuration()
{
    const nChord* chord = m_doc->m_sections.IsEmpty() ? nullptr : m_doc->GetCurrentChord();
    const int word = chord ? chord->rhythm : 0;
    return ChangeCaretNote([word](nNotes& note) {
        const int a = Adjustment(note) - 1;
        if ((word & (7 - a)) > 7)
            StoreAdjustment(note, 0, false);
        else
            StoreAdjustment(note, a, a < 0);
    });
}

bool CPellarkView::OnNoteFlagCommand(int id)
{
    struct Flag {
        int id;
        bool duration;
        int bit;
    };
    static constexpr Flag kFlags[] = {
        {cmd::kReverseStem, true, 0x80},
        {cmd::kHideAlteration, false, 0x20},
        {cmd::kExtendNoteDurationByHalf, true, 0x04},
        {cmd::kSwitchAlteration, false, 0x04},
        {cmd::kShowStringNumber, false, 0x40},
        {cmd::kHarmonicNote, false, 0x08},
        {cmd::kOctavedNote, false, 0x80},
        {cmd::kOctavaNote, false, 0x02},
        {cmd::kSmallNote, false, 0x10},
        {cmd::kShowRest, true, 0x10},
        {cmd::kDoubleVoicing, false, 0x01},
        {cmd::kOffsetNotesInChord, true, 0x20},
    };
    bool changed = false;
    for (const Flag& f : kFlags)
        if (f.id == id) changed = f.duration ? ToggleCaretNoteDurationFlag(f.bit) : ToggleCaretNoteDisplayFlag(f.bit);
    setFocus();
    return changed;
}

bool CPellarkView::OnRaiseNote()
{
    const bool changed = ShiftCaretNotePitch(+1);
    setFocus();
    return changed;
}

bool CPellarkView::OnLowerNote()
{
    const bool changed = ShiftCaretNotePitch(-1);
    setFocus();
    return changed;
}

bool CPellarkView::OnExtendNoteDuration()
{
    const bool changed = ExtendCaretNoteDuration();
    setFocus();
    return changed;
}

bool CPellarkView::OnDecreaseNoteDuration()
{
    const bool changed = ShortenCaretNoteDuration();
    setFocus();
    return changed;
}

bool CPellarkView::OnRemoveBeamFormatting()
{
    if (!HasSectionAndStaff()) return false;
    m_doc->GetCurrentSection()->ApplyStaffOperation(StaffOperation::kRemoveNoteBeamFormatting);
    m_doc->RelinkAndUpdate(0);
    setFocus();
    return true;
}

bool CPellarkView::OnRecalculateNotation()
{
    if (!HasSectionAndStaff()) return false;
    m_doc->RecalculateNotation();
    m_doc->RelinkAndUpdate(0);
    setFocus();
    return true;
}

bool CPellarkView::OnFormatFlagBeams()
{
    if (!HasSectionAndStaff()) return false;
    m_doc->GetCurrentSection()->FormatFlagBeams(m_doc->GetCurrentSection()->GetCurrentPartIndex());
    m_doc->RelinkAndUpdate(0);
    setFocus();
    return true;
}

bool CPellarkView::HasSectionAndStaff() const
{
    return !m_doc->m_sections.IsEmpty() && GetCurrentStave();
}

bool CPellarkView::CanEditAtStaff() const
{
    return !IsPlaying() && GetCurrentStave() != nullptr;
}

bool CPellarkView::CanMoveInSection() const
{
    return !m_doc->m_sections.IsEmpty() && !IsPlaying();
}

bool CPellarkView::CanEditSectionStaff() const
{
    return CanMoveInSection() && GetCurrentStave();
}

void CPellarkView::RegisterEditCommands()
{
    const auto hasStaff = [this] { return !IsPlaying() && GetCurrentStave() != nullptr; };
    using V = CPellarkView;
    Register(cmd::kMenuPageUp, &V::OnMenuPageUp, &V::CanMoveInSection);
    Register(cmd::kMenuPageDown, &V::OnMenuPageDown, &V::CanMoveInSection);
    Register(cmd::kSectionEnd, &V::OnSectionEnd, &V::CanMoveInSection);
    Register(cmd::kAddSpacingBelowStaff, &V::AddSpacingBelowStaff, &V::CanEditSectionStaff);
    Register(cmd::kCloseSpacingBelowStaff, &V::CloseSpacingBelowStaff, &V::CanEditSectionStaff);
    Register(cmd::kShiftStaffDataUp, &V::ShiftStaffDataUp, &V::CanEditSectionStaff);
    OnCommandRange(
        32784, 32798, [this](int id) { OnKeyboardCommand(id); },
        [this, hasStaff](CCmdUI& ui) {
            switch (ui.GetID()) {
            case 32789: ui.SetCheck(m_overwrite); break;
            case 32792: ui.SetCheck(m_autoAdvance); break;
            case cmd::kChordChart: ui.Enable(!IsPlaying() && GetCurrentPart() != nullptr); break;
            case 32796: ui.Enable(hasStaff() && m_rhythm > 0); break;
            case 32797: ui.Enable(hasStaff() && m_rhythm < 7); break;
            default: ui.Enable(hasStaff()); break;
            }
        });
    // The note under the caret; the beam slant (33138) is the instrument
    // definition's, answered by the document.
    Register(cmd::kRaiseNote, &V::OnRaiseNote, &V::HasCaretNote);
    Register(cmd::kLowerNote, &V::OnLowerNote, &V::HasCaretNote);
    Register(cmd::kExtendNoteDuration, &V::OnExtendNoteDuration, &V::HasCaretNote);
    Register(cmd::kDecreaseNoteDuration, &V::OnDecreaseNoteDuration, &V::HasCaretNote);
    RegisterRange(cmd::kReverseStem, cmd::kHideAlteration, &V::OnNoteFlagCommand, &V::HasCaretNoteFor);
    RegisterRange(cmd::kExtendNoteDurationByHalf, cmd::kDoubleVoicing, &V::OnNoteFlagCommand, &V::HasCaretNoteFor);
    RegisterRange(cmd::kOffsetNotesInChord, cmd::kOffsetNotesInChord, &V::OnNoteFlagCommand, &V::HasCaretNoteFor);
    Register(cmd::kRemoveBeamFormatting, &V::OnRemoveBeamFormatting, &V::CanEditAtStaff);
    Register(cmd::kRecalculateNotation, &V::OnRecalculateNotation, &V::CanEditAtStaff);
    Register(cmd::kFormatFlagBeams, &V::OnFormatFlagBeams, &V::CanEditAtStaff);
    OnCommandRange(
        kFirstRhythm, kLastRhythm, [this](int id) { OnRhythmCommand(id); },
        [this, hasStaff](CCmdUI& ui) {
            ui.Enable(hasStaff());
            ui.SetCheck(m_rhythm == ui.GetID() - kFirstRhythm);
        });
    OnCommandRange(
        kFirstBarline, kLastBarline,
        [this](int id) {
            if (GetCurrentStave()) m_doc->InsertBarline(nChord::kBarStyles[id - kFirstBarline]);
            setFocus();
        },
        [hasStaff](CCmdUI& ui) { ui.Enable(hasStaff()); });
    OnCommandRange(
        kFirstSign, kLastSign,
        [this](int id) {
            // Right hand index over a selection marks the off-beat notes in it.
            if (id == cmd::kRightHandIndex && !m_tracker.IsRectEmpty())
                MarkSelectionOffbeats();
            else if (GetCurrentStave())
                m_doc->ToggleNoteSign(id - kFirstSign);
            setFocus();
        },
        [this, hasStaff](CCmdUI& ui) {
            CInstrument* part = GetCurrentPart();
            const bool offbeats = ui.GetID() == cmd::kRightHandIndex && !m_tracker.IsRectEmpty();
            ui.Enable(hasStaff() && part && (offbeats || FindNoteAtCursor(*part)));
            if (ui.GetID() >= cmd::kFirstOrnament && ui.GetID() < cmd::kFirstOrnament + 32)
                ui.SetCheck(IsOrnamentChecked(ui.GetID()));
        });
    OnCommand(
        33007, [this] { OnRest(); }, [hasStaff](CCmdUI& ui) { ui.Enable(hasStaff()); });
}
