// Operations on the current part across all systems: staff settings, voice-wide
// transformations, pasting, and sections made from a template.
#include "model/chords/KeyAdapter.h"
#include "model/score/Score.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Changes to the current part are made once and carried through all systems of the section, with
// staff settings also written to the part's definition. `PartIn` and `StaffIn` turn a missing
// system, part or staff into an exception, so callers can use the references unchecked. Voice
// edits work either on the chords in the systems or on the definition's voice lists, which gather
// the same chord objects. Such a list therefore has to be rebuilt before it is used and poured
// back with `DistributeVoice` when its order changes.
CInstrument& PartIn(CStaveArray* system, int p)
{
    if (!system) throw CInvalidArgException("system missing");
    CInstrument* part = system->GetAt(p);
    if (!part) throw CInvalidArgException("part missing");
    return *part;
}

CClef& StaffIn(CInstrument& part, int k)
{
    CClef* staff = part.GetAt(k);
    if (!staff) throw CInvalidArgException("staff missing");
    return *staff;
}

} // namespace

CSystemArray::CSystemArray(const CSystemArray* templ) : CSystemArray()
{
    // Read before the template's `m_stavesPerPage` replaces it below, so the new section gets its
    // own default number of systems.
    const int systems = m_stavesPerPage;
    ClearAll();
    if (!templ) return;
    for (const CInstrumentDlg* d : templ->m_definitions) {
        // A null definition in the template becomes a default one, which keeps the part indices
        // the same.
        auto* copy = new CInstrumentDlg;
        if (d) copy->CopyFrom(*d);
        m_definitions.Add(copy);
    }
    for (int i = 0; i < systems; ++i) AddSystem(0);
    m_layoutPair[0] = templ->m_layoutPair[0];
    m_layoutPair[1] = templ->m_layoutPair[1];
    m_stavesPerPage = templ->m_stavesPerPage;
    m_key.TakeStoredFields(templ->m_key);
    m_leftOffset = templ->m_leftOffset;
    m_titleBlock.CopyFrom(templ->m_titleBlock);
    m_commentsBlock.CopyFrom(templ->m_commentsBlock);
    m_authorBlock.CopyFrom(templ->m_authorBlock);
    m_endTextBlock.CopyFrom(templ->m_endTextBlock);
    // The block copies above bring the formatting along; only the texts are replaced here.
    m_titleBlock.m_text = u"Section title";
    m_authorBlock.m_text = u"Section author";
    m_commentsBlock.m_text = CString();
    m_endTextBlock.m_text = CString();
}

std::pair<int, int> CStaveArray::GetVoiceRange() const
{
    // Starting values are the reverse of a real range, so the first part sets both ends. A system
    // without parts returns {65535, 0}, where the low end lies above the high one.
    int lo = 65535, hi = 0;
    for (const CInstrument* part : *this) {
        if (!part) continue;
        const auto [a, b] = part->m_voices.GetDurationRange();
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
    return {lo, hi};
}

// ---- staff settings -------------------------------------------------------------

CInstrumentDlg* CSystemArray::GetCurrentPartDefinition() const
{
    return m_definitions.GetAt(GetCurrentPartIndex());
}

void CSystemArray::CopyStaffToAllSystems(int p, int k, const CClef& settings)
{
    for (CStaveArray* system : *this) {
        CClef& staff = StaffIn(PartIn(system, p), k);
        // `settings` may itself be one of these staves, as in `ToggleNotationMode`, so it is not
        // assigned to itself.
        if (&staff == &settings) continue;
        staff = settings;
    }
}

namespace {

// Working set for the staff under the caret: part index, staff index and borrowed pointers to what
// they select. `part` and `staff` are set or `Current` throws; `definition` is passed on
// unchecked.
struct CurrentStaff {
    int p, k;
    CInstrument* part;
    CClef* staff;
    CInstrumentDlg* definition;
};

CurrentStaff Current(const CSystemArray& s)
{
    CurrentStaff c{};
    c.p = s.GetCurrentPartIndex();
    c.part = &PartIn(s.GetAt(s.m_currentSystem), c.p);
    c.k = c.part->m_currentStaff;
    c.staff = &StaffIn(*c.part, c.k);
    c.definition = s.m_definitions.GetAt(c.p);
    return c;
}

} // namespace

void CSystemArray::ToggleNotationMode()
{
    CurrentStaff c = Current(*this);
    // Any nonzero mode switches to 0, and 0 switches to 1.
    c.staff->m_tablature = c.staff->m_tablature == 0 ? 1 : 0;
    // A part may show more staves than its definition describes, so the index is tested before the
    // descriptor follows.
    if (c.definition && c.k < c.definition->GetStaffCount())
        if (CClef* descriptor = c.definition->GetStaff(c.k)) descriptor->m_tablature = c.staff->m_tablature;
    CopyStaffToAllSystems(c.p, c.k, *c.staff);
}

void CSystemArray::SetClefOfCurrentStave(int clef)
{
    CurrentStaff c = Current(*this);
    if (CClef* descriptor = c.definition->GetStaff(c.k)) descriptor->m_clef = clef;
    // Only the clef is written, so other settings that differ between systems survive, unlike with
    // `CopyStaffToAllSystems`.
    for (CStaveArray* system : *this) StaffIn(PartIn(system, c.p), c.k).m_clef = clef;
}

void CSystemArray::SetStaffOptionInAllSystems(int voices)
{
    CurrentStaff c = Current(*this);
    if (CClef* descriptor = c.definition->GetStaff(c.k)) descriptor->m_voicesShown = voices;
    for (CStaveArray* system : *this) StaffIn(PartIn(system, c.p), c.k).m_voicesShown = voices;
}

void CSystemArray::ChangeSpacingBelowStaff(bool up)
{
    CurrentStaff c = Current(*this);
    CClef* descriptor = c.definition->GetStaff(c.k);
    if (!descriptor) throw CInvalidArgException("staff descriptor missing");
    // The staff archive keeps four bits with 15 read as 1: stay within 0..14.
    descriptor->m_spacingBelow = std::clamp<LONG>(descriptor->m_spacingBelow + (up ? 1 : -1), 0, 14);
    // The definition's own spacing field follows the staff changed last.
    c.definition->m_closeSystems = descriptor->m_spacingBelow;
    // The whole descriptor is copied, so every other setting of this staff is also brought back to
    // the definition's in all systems.
    CopyStaffToAllSystems(c.p, c.k, *descriptor);
}

void CSystemArray::ReapplyStaffClefs()
{
    for (int i = 0; i < m_definitions.GetSize(); ++i) {
        CInstrumentDlg* d = m_definitions.GetAt(i);
        if (!d || d->GetStaffCount() == 0) throw CInvalidArgException("definition without staff");
        DistributeVoice(d->m_voice1, i, 0);
        CopyStaffToAllSystems(i, 0, *d->GetStaff(0));
        // An empty second list ends the work for this part: neither the second voice nor the
        // second staff's settings are touched in the systems.
        if (d->m_voice2.IsEmpty()) continue;
        DistributeVoice(d->m_voice2, i, 1);
        if (d->GetStaffCount() >= 2) CopyStaffToAllSystems(i, 1, *d->GetStaff(1));
    }
}

// ---- voice-wide transformations ----------------------------------------------------

int CSystemArray::ApplyStaffOperation(StaffOperation op)
{
    const int p = GetCurrentPartIndex();
    for (CStaveArray* system : *this) {
        CInstrument& part = PartIn(system, p);
        // This operation and the next need the section's metre, which the voices are not given
        // otherwise, so they are handled here and the rest are passed on.
        if (op == StaffOperation::kClearForcedBarlines) {
            for (nChordArray* v : part.m_voices.voices)
                if (v) v->RetimeAndResetBarLines(m_metreNumerator, m_metreDenominator);
        } else if (op == StaffOperation::kAddOffbeatDots) {
            // Only the first voice gets the dots.
            nChordArray* first = part.m_voices.GetAt(0);
            if (first) first->ApplyOffbeatFingering(m_metreNumerator, m_metreDenominator);
        } else {
            part.m_voices.ApplyStaffOperation(op);
        }
    }
    return 1;
}

CKey CSystemArray::TransposedKey(const CKey& key)
{
    CKey working = key;
    // A key with no transposition, or with a count outside 0 to 7, is returned untransposed.
    if (key.m_transposition != 0 && key.m_count >= 0 && key.m_count <= 7)
        working = key.GetTransposedKey(key.m_transposition);
    // Cleared on the copy in either case; the caller's key stays as it is.
    working.m_unarchived[0] = working.m_unarchived[1] = 0;
    return working;
}

int CSystemArray::FormatAlterations()
{
    const int p = GetCurrentPartIndex();
    CKey key = TransposedKey(m_definitions.GetAt(p)->m_key);
    // One adapter, built from the part's transposed key, serves both voices of all systems, so the
    // whole part is spelled in the same key.
    nKeyAdapter spelling(key);
    int signs = 0;
    for (CStaveArray* system : *this) {
        CInstrument& part = PartIn(system, p);
        signs += part.m_voice1.FormatAccidentals(spelling);
        signs += part.m_voice2.FormatAccidentals(spelling);
    }
    return signs;
}

void CSystemArray::RecalculateFingerings()
{
    const int p = GetCurrentPartIndex();
    const CTabCourses courses = m_definitions.GetAt(p)->m_tab.Courses();
    for (CStaveArray* system : *this)
        for (nChordArray* v : PartIn(system, p).m_voices.voices)
            if (v)
                for (nChord* c : *v)
                    if (c && c->IsOrdinary()) nChordArray::RespellNotes(*c, courses);
}

int CSystemArray::TransposeInstrument(int interval)
{
    CInstrumentDlg* d = GetCurrentInstrumentDef();
    if (!d) return 0;
    // The lists hold the systems' own chords, so a pitch changed here shows in the systems without
    // pouring anything back.
    d->TransposeVoices(interval);
    d->ReleaseVoiceLists();
    return 1;
}

int CSystemArray::TransposeNoteRange(bool up, int limit)
{
    CInstrumentDlg* d = GetCurrentInstrumentDef();
    if (!d) return 0;
    return d->m_voice2.ShiftOctaveBeyond(limit, up) + d->m_voice1.ShiftOctaveBeyond(limit, up);
}

void CSystemArray::ChangeCourseTuning(int course, int amount)
{
    CInstrumentDlg* d = GetCurrentInstrumentDef();
    if (!d) return;
    d->m_voice2.ShiftCoursePitch(course, amount);
    d->m_voice1.ShiftCoursePitch(course, amount);
}

void CSystemArray::ResetTablatureFonts(const dfLogFont& font)
{
    for (CInstrumentDlg* d : m_definitions)
        if (d) d->m_tab.m_tabFont = font;
}

void CSectionArray::ResetEndTextFont(const dfLogFont& font)
{
    for (CSystemArray* s : *this)
        if (s) s->m_endTextBlock.m_font = font;
}

int CSystemArray::InsertEventInAllParts(int system, int position, bool kindFlag)
{
    if (m_definitions.GetSize() == 0) return 0;
    int inserted = 0;
    for (CInstrument* part : *GetAt(system)) {
        if (!part) continue;
        for (nChordArray* v : {&part->m_voice1, &part->m_voice2}) {
            // `position` must name an existing chord. In a voice of four chords, position 4 is
            // skipped, so nothing is appended and an empty voice stays empty.
            if (v->GetSize() <= position || position < 0) continue;
            // Each voice owns its chords, so each needs a new one.
            auto* c = new nChord;
            c->flags = kindFlag ? nChord::kBarSpaceChord : nChord::kStaticSpaceChord;
            v->InsertAt(position, c);
            inserted = 1;
        }
    }
    return inserted;
}

int CSystemArray::InsertStaticSpaceAcrossSystem()
{
    CInstrument& part = PartIn(GetAt(m_currentSystem), GetCurrentPartIndex());
    const int at = part.GetCurrentStave()->m_cursor.x;
    const nChordArray& voice = part.GetActiveVoice();
    // Directly after a bar line the inserted chord is a bar space. At position 0 there is no chord
    // before the caret, so it is a static space.
    const bool afterBar = at > 0 && at < voice.GetSize() && voice.GetAt(at - 1) && voice.GetAt(at - 1)->IsBarLine();
    return InsertEventInAllParts(m_currentSystem, at, afterBar);
}

void CInstrument::MakeTimeSignatureChord(int numerator, int denominator)
{
    LONG value1 = 1;
    if (m_definition) {
        if (m_definition->m_shortTimeSignatures) value1 |= 4;
        // The size is packed above the low 16 bits as its difference from 50. Size 60 with short
        // signatures gives 5 + 10 * 65536 = 655365; size 50 adds nothing. It is added, not or-ed,
        // because sizes below 50 make the term negative.
        value1 += (m_definition->m_tab.m_timeSignatureSize - 50) * 65536;
    }
    auto* chord = new nChord;
    chord->flags = nChord::kTimeSignatureChord;
    chord->events.Add(new CMetaEvent(MetaType::TimeSignature, CString(u"true"), value1, numerator, denominator));
    GetActiveVoice().InsertAt(0, chord);
}

int CSystemArray::InsertInitialTimeSignature()
{
    if (IsEmpty()) return 0;
    // The space goes in first, and the signature is then inserted at 0 in front of it. The active
    // voice begins with signature, space and its old first chord, while the other voice gets the
    // space alone.
    InsertEventInAllParts(0, 0, false);
    for (CInstrument* part : *GetAt(0))
        if (part) part->MakeTimeSignatureChord(m_metreNumerator, m_metreDenominator);
    return 1;
}

int CSystemArray::InsertChordsAtCaret(nChordArray& chords, const std::vector<nTransformStep>& steps, int index)
{
    CInstrument& part = PartIn(GetAt(m_currentSystem), GetCurrentPartIndex());
    // Taken before the bar lines are stripped, so they count towards the number of chords replaced
    // below.
    const int count = chords.GetSize();
    chords.StripBarLines();
    nKeyAdapter key(m_key);
    // A pattern that fails returns before the voice is touched.
    if (!nChordArray::ApplyPattern(chords, steps, key)) return 0;
    if (count == 0) return 1;
    nChordArray& voice = part.GetActiveVoice();
    voice.DeleteChords(index, count, true);
    // Clamped after the deletion, since the voice may now be shorter: index 9 in a voice of 6
    // chords becomes 6 and appends.
    int at = std::clamp(index, 0, voice.GetSize());
    // Detaching hands the chords over to the voice, so `chords` no longer holds them when it is
    // destroyed.
    for (nChord* c : chords.DetachAll()) {
        if (c && c->IsContinuationBar() && c != &m_systemBreak) {
            // Breaks are the section's own shared chord.
            if (chords.IsOwning() && !c->IsSharedChord()) delete c;
            c = &m_systemBreak;
        }
        voice.InsertAt(at++, c);
    }
    Reflow(1, 20);
    Reflow(0, 20);
    return 1;
}

int CSystemArray::PasteInstrumentData(const CInstrumentDlg& definition)
{
    CInstrument& part = PartIn(GetAt(m_currentSystem), GetCurrentPartIndex());
    const int at = part.GetCurrentStave()->m_cursor.x;
    // A definition carries two voice lists, so further voices of the part receive nothing.
    for (int k = 0; k < part.m_voices.GetSize() && k < 2; ++k) {
        nChordArray* voice = part.m_voices.GetAt(k);
        const nChordArray& list = k == 0 ? definition.m_voice1 : definition.m_voice2;
        if (!voice) continue;
        // One caret column serves both voices; a voice that ends before it gets the chords at its
        // end.
        int i = std::clamp(at, 0, voice->GetSize());
        // Copies: the buffer may be pasted again, and a chord has one owner.
        for (const nChord* c : list) {
            if (!c) continue;
            // Continuation bars are not copied: each one becomes the section's shared break chord.
            voice->InsertAt(i++, c->IsContinuationBar() ? &m_systemBreak : new nChord(*c));
        }
    }
    Reflow(1, 20);
    Reflow(0, 20);
    return 1;
}

int CSystemArray::GetCursorPlayPosition()
{
    const int p = GetCurrentPartIndex();
    CInstrument& part = PartIn(GetAt(m_currentSystem), p);
    int at = part.GetCurrentStave()->m_cursor.x;
    nChord* chord = part.GetActiveVoice().NextPlayableChord(at);
    // -1 means that there is nothing to play, since 0 is a valid tick.
    if (!chord) return -1;
    // The caret moves along to the chord found.
    part.GetCurrentStave()->m_cursor.x = at;
    // The list is rebuilt before the tick is read, and a chord that does not turn up in it has no
    // position to report.
    CInstrumentDlg* d = RebuildVoiceList(m_currentSystem, p, part.m_activeVoice, 0);
    if (d->GetVoice(part.m_activeVoice ? 1 : 0).Find(chord) < 0) return -1;
    return chord->startTick;
}

int CSystemArray::RebuildSecondVoice()
{
    const int p = GetCurrentPartIndex();
    CInstrumentDlg* d = GetCurrentInstrumentDef();
    // Without a second voice list there is nothing to merge, so the systems stay untouched.
    if (!d || d->m_voice2.IsEmpty()) return 0;
    d->m_voice2.MergeIntoVoice(d->m_voice1, m_metreNumerator, m_metreDenominator);
    // The first list now holds both voices; pouring the second back as well
    // would play its moved or copied notes twice. What is in neither the
    // first list nor a system any more goes with the emptied voices.
    std::unordered_set<const nChord*> kept(d->m_voice1.begin(), d->m_voice1.end());
    // Detached, not deleted: the systems still hold these chords, and the loop below decides which
    // of them go.
    d->m_voice2.DetachAll();
    for (CStaveArray* system : *this) {
        CInstrument& part = PartIn(system, p);
        for (nChordArray* v : {&part.m_voice1, &part.m_voice2})
            for (nChord* c : v->DetachAll())
                if (c && !kept.count(c) && !c->IsSharedChord()) delete c;
    }
    // Needs the voices emptied above, or the kept chords would stand in them twice.
    DistributeVoice(d->m_voice1, p, 0);
    Update(true);
    return 1;
}

// ---- the file database's view of a document ----------------------------------------------

bool CSectionArray::LoadTitlesOnly(CArchive& ar, CString& error)
{
    try {
        RemoveAll();
        m_strings.RemoveAll();
        const size_t n = ar.ReadCount(2);
        for (size_t i = 0; i < n; ++i) {
            auto* s = static_cast<CSystemArray*>(ar.ReadObject(RUNTIME_CLASS(CSystemArray)));
            // Added before the null test, so a null section keeps its slot in the list but
            // contributes no string.
            Add(s);
            if (!s) continue;
            // The text is built from the definitions, so it has to be taken before `ClearAll`
            // removes them. Titles and other section fields remain.
            m_strings.Add(s->GetInstrumentListText());
            s->ClearAll();
        }
        // The current index is stored after the sections, which is why each one is read in full
        // even though only its titles are wanted.
        ar >> m_current;
        return true;
    } catch (const std::exception& e) {
        // Sections read before the failure stay in the list.
        error = CString::FromUtf8(e.what());
        return false;
    }
}

void CSystemArray::IsTablatureFontInstalled(const std::function<bool(const CString&)>& isInstalled)
{
    if (!isInstalled) return;
    for (CInstrumentDlg* d : m_definitions)
        if (d && !isInstalled(d->m_tab.m_tabFont.GetFaceName())) {
            // The face and its scale only: the line spacing kept in the record stays.
            d->m_tab.m_tabFont.m_lf.SetFaceName(u"CV_Orlevant");
            d->m_tab.m_tabFont.m_zoom = 100.0f;
        }
}

int CSystemArray::GetVoiceSplitPreset() const
{
    const CStaveArray* system = GetAt(m_currentSystem);
    const CInstrument* part = system ? system->GetAt(GetCurrentPartIndex()) : nullptr;
    const CClef* staff = part ? part->GetCurrentStave() : nullptr;
    if (!staff) return 60;
    switch (staff->m_clef) {
    case CClef::clefG8: return 60;
    case CClef::clefG: return 70;
    case CClef::clefF: return 49;
    // Each raise step lowers the split by two: raise 0 gives 60 and raise 5 gives 50. The mask
    // keeps the result within 0 to 255.
    case CClef::clefC: return ((30 - staff->m_raiseClef) * 2) & 0xFF;
    default: return 60;
    }
}

int CSystemArray::SplitVoicesAtPitch(const std::function<bool(int& splitPitch, int& upperRange)>& ask)
{
    if (m_definitions.GetSize() == 0) return 0;
    int split = GetVoiceSplitPreset();
    int range = 0;
    // The preset is offered as the starting value and may be changed through the reference. A
    // refusal returns before any list is rebuilt.
    if (!ask || !ask(split, range)) return 0;
    const int p = GetCurrentPartIndex();
    const CInstrument& part = PartIn(GetAt(m_currentSystem), p);
    // Both voice lists are rebuilt, whichever voice is active, because the split below may use
    // either.
    RebuildVoiceList(0, p, 0, 0);
    CInstrumentDlg* d = RebuildVoiceList(0, p, 1, 0);
    if (!d) return 0;
    nChordArray& list = part.m_activeVoice ? d->m_voice2 : d->m_voice1;
    list.AssignVoicesByPitch(split, range, m_metreDenominator);
    return 1;
}

int CStaveArray::GetMaxPartDuration() const
{
    int best = 0;
    for (const CInstrument* part : items()) {
        if (!part) continue;
        for (const nChordArray* v : {&part->m_voice1, &part->m_voice2})
            for (int i = v->GetSize() - 1; i >= 0; --i) {
                const nChord* c = v->GetAt(i);
                if (c && c->IsOrdinary()) {
                    best = std::max(best, c->startTick + c->DurationTicks());
                    break;
                }
            }
    }
    return best;
}
