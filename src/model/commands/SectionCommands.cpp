/*
 * Applies edits to a whole section, keeping two parallel structures in step: the list of
 * instrument definitions and, in each system, the parts at the same indexes. A definition's staves
 * are the pattern, and the parts hold their own copies of them. Adding, deleting or reshaping an
 * instrument or staff therefore touches the definition and then, or first, the matching part of
 * each system. Several edits check indexes in all systems before changing one, so that an error
 * leaves the section whole. Dialogs come in as callbacks that work on values or a copy where
 * Cancel must discard the changes.
 */
#include "model/commands/SectionCommands.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Prompt.h"
#include "model/score/StaffCounts.h"

#include <algorithm>

CStaveArray& CurrentSystem(CSystemArray& s)
{
    CStaveArray* system = s.GetAt(s.m_currentSystem);
    if (!system) throw CInvalidArgException("no current system");
    return *system;
}

CInstrument& CurrentPart(CSystemArray& s)
{
    CStaveArray& system = CurrentSystem(s);
    CInstrument* part = system.GetAt(system.m_currentPart);
    if (!part) throw CInvalidArgException("no current part");
    return *part;
}

// ---- Section properties -----------------------------------------------------

SectionProperties GetSectionProperties(const CSystemArray& s)
{
    SectionProperties v;
    v.tempo = s.TempoBpm();
    v.tempoUnit = s.TempoUnit();
    v.movementWord = s.m_movementWord;
    v.numerator = s.m_metreNumerator;
    v.denominator = s.m_metreDenominator;
    v.flats = s.m_key.IsFlats();
    v.accidentals = s.m_key.GetCount();
    // The mode word packs two values: bits 8 to 11 hold the mode index and bit 0 tells minor. For
    // example, 0x0301 reads as index 3, minor.
    v.modeIndex = (s.m_key.m_modeWord >> 8) & 15;
    v.minor = (s.m_key.m_modeWord & 1) != 0;
    v.keyNameIndex = s.m_key.m_keyNameIndex;
    v.tonicAccidental = s.m_key.m_tonicAccidental;
    v.leftOffset = s.m_leftOffset;
    v.barNumberOffset = s.m_barNumberOffset;
    v.stavesPerPage = s.m_stavesPerPage;
    v.midiRepeats = s.m_midiRepeats;
    v.pageBreakAfter = (s.m_flags & 1) != 0;
    v.excludeFromContents = (s.m_flags & 0x10) != 0;
    v.title = s.m_titleBlock.m_text;
    v.comments = s.m_commentsBlock.m_text;
    v.author = s.m_authorBlock.m_text;
    v.endText = s.m_endTextBlock.m_text;
    return v;
}

void ApplySectionProperties(CSystemArray& s, const SectionProperties& v)
{
    // The dialog's own limits; values from elsewhere get the same bounds.
    s.m_metreNumerator = std::clamp(v.numerator, 1, 32);
    s.m_metreDenominator = std::clamp(v.denominator, 1, 32);
    // The unit goes in the top byte and the tempo in the low 12 bits: unit 2 at 120 gives
    // 0x02000078. The tempo is masked, not clamped, so 4096 would become 0.
    s.m_tempoWord = (static_cast<DWORD>(v.tempoUnit & 0xFF) << 24) | static_cast<DWORD>(v.tempo & 0xFFF);
    s.m_movementWord = v.movementWord;
    s.m_key.m_flats = v.flats ? 1 : 0;
    s.m_key.m_count = std::clamp(v.accidentals, 0, CKey::kMaxAccidentals);
    // Packs what GetSectionProperties unpacks: index 3 and minor give 3 * 256 + 1 = 769.
    s.m_key.m_modeWord = (v.minor ? 1 : 0) + (v.modeIndex & 15) * 256;
    s.m_key.m_keyNameIndex = v.keyNameIndex;
    s.m_key.m_tonicAccidental = v.tonicAccidental;
    s.m_leftOffset = std::clamp(v.leftOffset, -10, 10);
    s.m_barNumberOffset = std::clamp(v.barNumberOffset, 0, 127);
    s.m_stavesPerPage = std::clamp(v.stavesPerPage, 1, 24);
    s.m_midiRepeats = v.midiRepeats;
    s.m_flags = (v.pageBreakAfter ? 1u : 0u) | (v.excludeFromContents ? 0x10u : 0u);
    // Bit 4 of the flags is kept a second time as 0 or 1, so a change to one must be made to the
    // other.
    s.m_tocExclusion = (s.m_flags >> 4) & 1;
    s.m_titleBlock.m_text = v.title;
    s.m_commentsBlock.m_text = v.comments;
    s.m_authorBlock.m_text = v.author;
    s.m_endTextBlock.m_text = v.endText;
    // The key fields must be complete by now, since the definitions take their key from the
    // section; the update comes after both agree.
    s.CopyKeyToDefinitions();
    s.Update(false);
}

int EditSectionProperties(CSystemArray& s,
                          const std::function<bool(SectionProperties&, bool& resetAllOffsets)>& runDialog,
                          bool& resetAllOffsets)
{
    // The dialog edits a detached set of values and a local reset flag. On Cancel neither the
    // section nor the caller's resetAllOffsets is written.
    SectionProperties values = GetSectionProperties(s);
    bool reset = false;
    if (!runDialog || !runDialog(values, reset)) return 0;
    ApplySectionProperties(s, values);
    resetAllOffsets = reset;
    return 1;
}

// ---- Definitions and staves ---------------------------------------------------

static CInstrument& PartOf(CStaveArray& system, int part)
{
    CInstrument* p = system.GetAt(part);
    if (!p) throw CInvalidArgException("empty part slot");
    return *p;
}

// Removes staff k of a part; the part's height is the next drawing's.
static void RemoveStaffFromPart(CInstrument& part, int k)
{
    part.DeleteAt(k);
    // The old index may have named the removed staff or one past the new end, so the selection
    // returns to the first staff.
    part.m_currentStaff = 0;
}

static void AppendStaffToPart(CInstrument& part, CInstrumentDlg& d, const CClef& descriptor)
{
    auto* copy = new CClef(descriptor);
    // Each system owns a separate copy, but all of these copies refer back to the one definition
    // and its tablature. The definition must therefore outlive the staves.
    copy->SetOwner(&d, &d.m_tab);
    part.Add(copy);
}

void ApplyInstrumentDefinition(CSystemArray& s, CInstrumentDlg& d, int part)
{
    const int n = d.GetStaffCount();
    if (s.IsEmpty()) return;
    // Every system is checked first, so a bad part index changes nothing.
    for (CStaveArray* system : s)
        if (system) PartOf(*system, part);
    // The first system's staff count stands for the section when deciding how many staves to
    // remove or append.
    const int m = PartOf(*s.GetAt(0), part).GetSize();
    // Each pass takes one staff at index n from the parts that still have more than n. Going from
    // 4 staves to 2 makes two passes, both deleting index 2, because the later staff moves down
    // into its place.
    for (int have = m; have > n; --have)
        for (CStaveArray* system : s)
            if (system) {
                CInstrument& p = PartOf(*system, part);
                if (p.GetSize() > n) RemoveStaffFromPart(p, n);
            }
    for (int k = m; k < n; ++k) {
        const CClef* descriptor = d.GetStaff(k);
        if (!descriptor) continue;
        for (CStaveArray* system : s)
            if (system) AppendStaffToPart(PartOf(*system, part), d, *descriptor);
    }
    // Old and new staves alike now take the descriptor's settings. Afterwards the descriptor takes
    // its spacing from the last system's staff, so the definition ends up with the value in use
    // there.
    for (int k = 0; k < n; ++k) {
        CClef* descriptor = d.GetStaff(k);
        if (!descriptor) continue;
        descriptor->SetOwner(&d, &d.m_tab);
        s.CopyStaffToAllSystems(part, k, *descriptor);
        const CClef* last = s.IsEmpty() ? nullptr : PartOf(*s.GetAt(s.GetSize() - 1), part).GetAt(k);
        if (last) descriptor->m_spacingBelow = last->m_spacingBelow;
    }
    s.CopyKeyToDefinitions();
    // The staves follow the definition's layout and letters.
    SettleStaffCounts(s);
}

// The section owns d from the moment of the call, so the failure path for a definition without
// staves has to delete it before throwing.
CInstrumentDlg* AddInstrumentToSection(CSystemArray& s, CInstrumentDlg* d)
{
    if (!d) throw CInvalidArgException("no instrument definition");
    const int staves = d->GetStaffCount();
    if (staves < 1) {
        delete d;
        throw CInvalidArgException("instrument definition without staves");
    }
    // Staves within the new part are joined; the part's last staff is not.
    for (int k = 0; k < staves; ++k)
        if (d->GetStaff(k)) d->GetStaff(k)->m_spacingBelow = k + 1 < staves ? 3 : 0;
    d->m_closeSystems = 3;
    if (d->GetStaff(0)) d->GetStaff(0)->SetOwner(d, &d->m_tab);
    // This is the index the definition will get at the end. A system with fewer parts than that
    // gets the new part at its own end instead, hence the two min calls.
    const int at = s.m_definitions.GetSize();
    for (CStaveArray* system : s) {
        if (!system) continue;
        system->InsertAt(std::min(at, system->GetSize()), new CInstrument(d));
        const int index = std::min(at, system->GetSize() - 1);
        // After the insertion, index names the new part: with two parts before, it is 2, and the
        // part above is 1. The last staff of that part was the bottom of the system and must now
        // be joined to the newcomer.
        if (system->GetSize() >= 2 && index > 0) {
            CInstrument* above = system->GetAt(index - 1);
            if (above && above->GetSize() > 0 && above->GetAt(above->GetSize() - 1))
                above->GetAt(above->GetSize() - 1)->m_spacingBelow = 3;
        }
    }
    if (s.m_definitions.GetSize() >= 2) {
        CInstrumentDlg* last = s.m_definitions.GetAt(s.m_definitions.GetSize() - 1);
        if (last) {
            for (CClef* staff : last->GetStaves())
                if (staff) staff->m_spacingBelow = 3;
            last->m_closeSystems = 3;
        }
    }
    // Adding comes last, because the code above reads the final entry of the list as the
    // instrument that precedes the new one.
    s.m_definitions.Add(d);
    return d;
}

int DeleteInstrument(CSystemArray& s, int index, bool remove)
{
    CheckIndex(index, s.m_definitions.GetSize(), "instrument");
    if (!remove) {
        s.ClearVoice(index, 1);
        return 1;
    }
    if (s.m_definitions.GetSize() < 2) return 0;
    // All systems are checked before the first deletion, so a bad index cannot leave some systems
    // with the part and others without it.
    for (CStaveArray* system : s)
        if (system) CheckIndex(index, system->GetSize(), "part");
    for (CStaveArray* system : s) {
        if (!system) continue;
        system->DeleteAt(index);
        // The selected part may be the one deleted or may have moved, so the first part becomes
        // current.
        system->m_currentPart = 0;
    }
    // Detaching hands the definition over to this function, which reads the staff count before
    // freeing it.
    CInstrumentDlg* d = s.m_definitions.Detach(index);
    const int staves = d ? d->GetStaffCount() : 0;
    delete d;
    return staves;
}

int DeleteSystem(CSystemArray& s)
{
    CheckIndex(s.m_currentSystem, s.GetSize(), "system");
    if (s.GetSize() >= 2) {
        s.DeleteAt(s.m_currentSystem);
    } else if (CStaveArray* lone = s.GetAt(0)) {
        for (CInstrument* part : *lone)
            if (part) {
                part->m_voice1.RemoveAll();
                part->m_voice2.RemoveAll();
            }
    }
    // Deleting system 3 selects system 2. Deleting system 0 keeps index 0, which now names the
    // system that followed.
    if (s.m_currentSystem > 0) --s.m_currentSystem;
    return 1;
}

int AddStaffToCurrentPart(CSystemArray& s, const std::function<bool(CInstrumentDlg&)>& runSheet)
{
    CStaveArray& system = CurrentSystem(s);
    const int part = system.m_currentPart;
    CInstrumentDlg* d = s.m_definitions.GetAt(part);
    if (!d) throw CInvalidArgException("no definition for the current part");
    // Called only for its exception: an empty part slot must show up before the definition gains a
    // staff.
    for (CStaveArray* sys : s)
        if (sys) PartOf(*sys, part);
    // The staff is added before the sheet runs so that the sheet can edit it. Cancel has to take
    // it out again, and k remembers where it is.
    d->AddStaff();
    const int k = d->GetStaffCount() - 1;
    if (!runSheet || !runSheet(*d)) {
        if (k < d->GetStaffCount()) d->GetStaves().DeleteAt(k);
        return 0;
    }
    // The sheet may have changed the number of staves, so the index is held to the last one that
    // exists.
    const CClef* descriptor = d->GetStaff(std::min(k, d->GetStaffCount() - 1));
    if (!descriptor) return 1;
    for (CStaveArray* sys : s)
        if (sys) AppendStaffToPart(PartOf(*sys, part), *d, *descriptor);
    return 1;
}

int DeleteStaff(CSystemArray& s, int part, int staff)
{
    // A first pass that changes nothing: the staff index has to fit the part in all systems before
    // any staff is removed.
    for (CStaveArray* system : s)
        if (system) CheckIndex(staff, PartOf(*system, part).GetSize(), "staff");
    for (CStaveArray* system : s)
        if (system) RemoveStaffFromPart(PartOf(*system, part), staff);
    // With no definition at this index, only the systems lose the staff.
    CInstrumentDlg* d = part < s.m_definitions.GetSize() ? s.m_definitions.GetAt(part) : nullptr;
    if (d && staff >= 0 && staff < d->GetStaffCount()) d->GetStaves().DeleteAt(staff);
    return 1;
}

int DeleteCurrentStaff(CSystemArray& s)
{
    CStaveArray& system = CurrentSystem(s);
    CInstrument& part = CurrentPart(s);
    if (part.GetSize() < 2) return 0;
    CInstrumentDlg* d = s.m_definitions.GetAt(system.m_currentPart);
    // Read before the deletion, which shrinks the definition's list; the caller is promised the
    // earlier count.
    const int before = d ? d->GetStaffCount() : 0;
    DeleteStaff(s, system.m_currentPart, part.m_currentStaff);
    return before;
}

int GetMaxPartDuration(const CStaveArray& system)
{
    int longest = 0;
    for (const CInstrument* part : system) {
        if (!part) continue;
        // The voices are measured separately and the longer one counts: 300 and 480 ticks give
        // 480, not 780. Chords that are not ordinary add nothing.
        for (const nChordArray* voice : {&part->m_voice1, &part->m_voice2}) {
            int total = 0;
            for (const nChord* c : voice->items())
                if (c && c->IsOrdinary()) total += c->DurationTicks();
            longest = std::max(longest, total);
        }
    }
    return longest;
}

// ---- Instrument properties, bar ranges, imports ------------------------------

namespace {

constexpr const char* kRetuneQuestion =
    "You have modified the instrument tuning. This may cause \n some data to become unavailable. Do you want to \n "
    "tranpose all tab fingerings? \n Notes:  These changes may not be reversible. \n Answer No if you have only "
    "modified the bourdons";

// The same measure as GetMaxPartDuration, taken on the definition's own two voices, which
// RebuildVoiceList must have filled beforehand.
int LongestLinearVoice(const CInstrumentDlg& d)
{
    int longest = 0;
    for (const nChordArray* voice : {&d.m_voice1, &d.m_voice2}) {
        int total = 0;
        for (const nChord* c : voice->items())
            if (c && c->IsOrdinary()) total += c->DurationTicks();
        longest = std::max(longest, total);
    }
    return longest;
}

// Index of the first slot of a bar counted from 1: after the previous bar
// line. The breaks between systems in a linear voice are not bar lines.
int BarStart(const nChordArray& voice, int bar)
{
    if (bar <= 1) return 0;
    int seen = 0;
    for (int i = 0; i < voice.GetSize(); ++i) {
        const nChord* c = voice.GetAt(i);
        // The counter stands last in the condition so that only real bar lines raise it. For bar 3
        // it stops at the second bar line; if that is at index 9, the result is 10. A bar past the
        // end gives the voice's length.
        if (c && c->IsBarLine() && !c->IsContinuationBar() && ++seen == bar - 1) return i + 1;
    }
    return voice.GetSize();
}

} // namespace

bool EditInstrumentProperties(CSystemArray& s, const std::function<bool(CInstrumentDlg&)>& runSheet)
{
    CStaveArray& system = CurrentSystem(s);
    const int part = system.m_currentPart;
    CInstrumentDlg* d = s.m_definitions.GetAt(part);
    if (!d) throw CInvalidArgException("no definition for the current part");
    d->m_currentStaff = CurrentPart(s).m_currentStaff;
    // This has to be a copy of the text, since CopyFrom below overwrites the definition before the
    // comparison.
    const CString tuning = d->m_tab.m_tuningText;
    // The sheet works on this copy, so on Cancel the definition keeps its tuning and staves.
    CInstrumentDlg copy;
    copy.CopyFrom(*d);
    copy.m_currentStaff = d->m_currentStaff;
    if (!runSheet || !runSheet(copy)) return false;
    d->CopyFrom(copy);
    d->m_currentStaff = copy.m_currentStaff;
    d->LinkStaves();
    if (d->m_tab.m_tuningText != tuning) {
        // Both voices are needed in linear form before the music can be measured or respelled.
        s.RebuildVoiceList(0, part, 0, 0);
        s.RebuildVoiceList(0, part, 1, 0);
        // The question is asked only if there is music longer than one tick. Any answer but Yes
        // leaves the fingerings alone, while the new definition is still applied below.
        if (LongestLinearVoice(*d) > 1 && ShowMessage(kRetuneQuestion, "Please confirm", kPromptYesNo) == kAnswerYes)
            d->ApplyKeyToVoices();
        d->ReleaseVoiceLists();
    }
    ApplyInstrumentDefinition(s, *d, part);
    return true;
}

int CopyBarRange(CSystemArray& s, nChordArray& target, int firstBar, int endBar)
{
    CInstrumentDlg* d = s.GetCurrentInstrumentDef();
    if (!d) return 0;
    // The second voice is used only when the first is empty; the two are never merged.
    const nChordArray& source = d->m_voice1.IsEmpty() ? d->m_voice2 : d->m_voice1;
    const int start = BarStart(source, firstBar);
    // The end bar itself is left out: 2 and 4 copy bars 2 and 3. If the end is not after the
    // start, target stays as it was.
    const int end = BarStart(source, endBar);
    if (end > start) {
        target.CopyRange(source, start, end - start);
        // Copies of the system breaks would paste as stray breaks.
        for (int i = target.GetSize() - 1; i >= 0; --i)
            if (const nChord* c = target.GetAt(i); c && c->IsContinuationBar()) target.DeleteAt(i);
    }
    // Must follow the copying, because source refers to a voice held by the definition. It also
    // runs when the range was empty.
    s.ClearVoiceLists();
    return 0;
}

void RebuildAfterImport(CSystemArray& s)
{
    for (int i = 0; i < s.m_definitions.GetSize(); ++i) {
        CInstrumentDlg* d = s.m_definitions.GetAt(i);
        if (!d) continue;
        // Both voices are rebuilt before the key is applied, and the lists are released before the
        // next instrument is handled.
        s.RebuildVoiceList(0, i, 1, 0);
        s.RebuildVoiceList(0, i, 0, 0);
        d->ApplyKeyToVoices();
        d->ReleaseVoiceLists();
    }
}
