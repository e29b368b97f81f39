/*
 * Stores and loads a document's music as nested lists of sections, systems and parts, and joins
 * the loaded pieces together again. Values are written in the newest layout, while reading leaves
 * out those that the file's version does not have. Once a section is read, its parts are tied to
 * the definitions by their place in the list, unknown pedal events are taken out, and an update
 * retimes the chords system by system. That last step can be put off on a thread, and whoever does
 * so has to run it. The staves' line, cursor and column counts are worked out from the definitions
 * and voices before a system is stored.
 */
#include "model/score/Score.h"

#include "framework/core/Exceptions.h"
#include "framework/core/LoadMessages.h"
#include "framework/core/Version.h"
#include "model/chords/PedalEvents.h"
#include "model/score/StaffCounts.h"

IMPLEMENT_SERIAL(CInstrument, CObject, 0)
IMPLEMENT_SERIAL(CStaveArray, CObject, 0)
IMPLEMENT_SERIAL(CSystemArray, CObject, 0)
IMPLEMENT_SERIAL(CSectionArray, CObject, 0)

// ---- CInstrument ----------------------------------------------------------

CInstrument::CInstrument()
{
    // The array holds the addresses of this part's own two voices, so the part must stay where it
    // is while the array is in use.
    m_voices.Add(&m_voice1);
    m_voices.Add(&m_voice2);
}

// Without a definition the part has no staves. The descriptor's owner is set before the copy is
// made, so that the copy starts from one that already points at this definition.
CInstrument::CInstrument(CInstrumentDlg* definition) : CInstrument()
{
    m_definition = definition;
    if (!definition) return;
    for (int k = 0; k < definition->GetStaffCount(); ++k) {
        CClef* descriptor = definition->GetStaff(k);
        if (!descriptor) continue;
        descriptor->SetOwner(definition, &definition->m_tab);
        Add(new CClef(*descriptor));
    }
}

CInstrument::~CInstrument()
{
    m_voice1.RemoveAll();
    m_voice2.RemoveAll();
}

void CInstrument::Serialize(CArchive& ar)
{
    CObjectArray<CClef>::Serialize(ar);
    ar.Value(m_currentStaff);
    m_voice1.Serialize(ar);
    // Files before "6.2" have one voice.
    if (ar.IsStoring() || VersionAbove(u"6.1")) m_voice2.Serialize(ar);
}

// The cursor's x is an index into the active voice. Without create, an index outside the voice
// gives null, including the place just after the last chord; with create the index goes unchecked
// to GetChordAt.
nChord* CInstrument::GetChordAtCursor(bool create)
{
    const int index = GetCurrentStave()->m_cursor.x;
    nChordArray& voice = GetActiveVoice();
    if (create) return voice.GetChordAt(index);
    if (index < 0 || index >= voice.GetSize()) return nullptr;
    return voice.GetAt(index);
}

// A chord that is not in the active voice leaves the cursor alone, and its old place is returned;
// only a null chord gives -1, -1.
std::pair<int, int> CInstrument::SetCursorToChord(const nChord* chord)
{
    if (!chord) return {-1, -1};
    CClef* staff = GetCurrentStave();
    const int i = GetActiveVoice().Find(chord);
    if (i >= 0) staff->m_cursor.x = i;
    return {staff->m_cursor.x, staff->m_cursor.y};
}

nChord* CInstrument::GetChordBeforeCursor()
{
    const int i = GetCurrentStave()->m_cursor.x - 1;
    nChordArray& voice = GetActiveVoice();
    return i >= 0 && i < voice.GetSize() ? voice.GetAt(i) : nullptr;
}

// Unlike GetChordBeforeCursor, this clamps to the voice and gives null only when the voice is
// empty or the slot itself is. With five chords, a cursor at 1 gives chord 0 and a cursor at 9
// gives chord 4.
nChord* CInstrument::GetChordTwoBeforeCursor()
{
    nChordArray& voice = GetActiveVoice();
    if (voice.IsEmpty()) return nullptr;
    const int i = std::clamp(GetCurrentStave()->m_cursor.x - 2, 0, voice.GetSize() - 1);
    return voice.GetAt(i);
}

void CInstrument::AttachDefinition(CInstrumentDlg* d)
{
    m_definition = d;
    for (int k = 0; k < GetSize(); ++k) {
        try {
            CClef* staff = GetAt(k);
            if (!staff) continue;
            // A staff the definition lacks is taken over from the part. After that the definition
            // wins: the part's staff is overwritten with the descriptor, so later systems get the
            // settings of the first one that supplied it.
            if (d->GetStaffCount() <= k) d->GetStaves().Add(new CClef(*staff));
            CClef* descriptor = d->GetStaff(k);
            if (!descriptor) continue;
            descriptor->SetOwner(d, &d->m_tab);
            *staff = *descriptor;
            staff->SetOwner(d, &d->m_tab);
        } catch (const CInvalidArgException&) {
            // One damaged staff does not stop the others.
        }
    }
}

// ---- staff counts ----------------------------------------------------------

StaffCounts StaffLineCounts(const CClef& staff, const CTabInstrument& tab)
{
    // Staves that are neither tablature nor percussion keep the default line and cursor counts.
    // The line count is raised to at least 1, the cursor rows are not.
    StaffCounts counts;
    if (staff.IsTablature() || tab.m_style == CTabInstrument::stylePercussion) {
        counts.lines = std::max(1, tab.GetLineCourses());
        counts.cursorRows = tab.GetCourseCount();
    }
    return counts;
}

// Bit 2 decides before bit 1: modes 0, 2 and 3 give the upper voice, mode 1 the lower, and a mode
// such as 4, with neither bit, gives null.
const nChordArray* LastDrawnVoice(const CClef& staff, const nChordArray& upper, const nChordArray& lower)
{
    const LONG mode = staff.m_voicesShown;
    if (mode == 0 || (mode & 2) != 0) return &upper;
    if ((mode & 3) != 0) return &lower;
    return nullptr;
}

// Gives nothing when no tab or no drawn voice is found, and the caller then leaves the staff's old
// counts as they are. The column count is one more than the chords: eight chords give 9, an empty
// voice 1.
std::optional<StaffCounts> DrawnStaffCounts(const CClef& staff, const CInstrumentDlg* definition,
                                            const nChordArray& upper, const nChordArray& lower)
{
    // The drawing's letters: the staff's own, else its owner's, else its part's definition's.
    const CTabInstrument* tab = staff.GetTabInstrument();
    if (!tab && staff.GetOwner()) tab = &staff.GetOwner()->m_tab;
    if (!tab && definition) tab = &definition->m_tab;
    const nChordArray* last = LastDrawnVoice(staff, upper, lower);
    if (!tab || !last) return std::nullopt;
    StaffCounts counts = StaffLineCounts(staff, *tab);
    counts.columns = last->GetSize() + 1;
    return counts;
}

void SettleStaffCounts(CStaveArray& system)
{
    // A system that holds no music of its own draws no staff.
    if (system.m_skip) return;
    for (CInstrument* part : system) {
        if (!part) continue;
        for (CClef* staff : *part) {
            if (!staff) continue;
            if (const auto counts = DrawnStaffCounts(*staff, part->m_definition, part->m_voice1, part->m_voice2)) {
                staff->m_staffLines = counts->lines;
                staff->m_cursorLines = counts->cursorRows;
                staff->m_columnCount = counts->columns;
            }
        }
    }
}

void SettleStaffCounts(CSystemArray& section)
{
    for (CStaveArray* system : section)
        if (system) SettleStaffCounts(*system);
    section.m_countsSettled = true;
}

// ---- CStaveArray ----------------------------------------------------------

namespace {
const CSystemBlocks& DefaultBlocks()
{
    static CSystemBlocks blocks; // never changed: stored from, copied
    return blocks;
}

// The default blocks as reading their stored form leaves them.
const CSystemBlocks& ReadDefaultBlocks()
{
    // Built once and shared by the systems that were read without blocks of their own. Loading
    // compares against it, so it has to match what reading stored default blocks gives.
    static CSystemBlocks blocks = [] {
        CSystemBlocks b;
        b.picture.m_captionPosition = 1;
        return b;
    }();
    return blocks;
}
} // namespace

bool CSystemBlocks::IsSameAs(const CSystemBlocks& o) const
{
    return picture.IsSameAs(o.picture) && text.IsSameAs(o.text) && richText.IsSameAs(o.richText);
}

const CSystemBlocks& CStaveArray::Blocks() const
{
    if (m_blocks) return *m_blocks;
    return m_readBlocks ? ReadDefaultBlocks() : DefaultBlocks();
}

// The first call copies the shared blocks, so changes stay within this system. The changing
// accessors come here even if the caller only reads, and the system then counts as having blocks
// of its own.
CSystemBlocks& CStaveArray::OwnBlocks()
{
    if (!m_blocks) m_blocks = std::make_unique<CSystemBlocks>(Blocks());
    return *m_blocks;
}

void CStaveArray::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    // The staves store the counts their drawing gives them, drawn or not.
    if (storing) SettleStaffCounts(*this);
    CObjectArray<CInstrument>::Serialize(ar);
    // A system from these files ends after its parts; everything below keeps the value it had
    // before reading.
    if (!storing && VersionBelow(u"6.59")) return;
    if (storing) {
        // Serialize is not const, so the cast lets shared blocks be stored without first giving
        // the system a copy.
        const CSystemBlocks& blocks = Blocks();
        const_cast<DIBornament&>(blocks.picture).Serialize(ar);
        const_cast<CTrackText&>(blocks.text).Serialize(ar);
        const_cast<CRTFTrackText&>(blocks.richText).Serialize(ar);
    } else {
        auto blocks = std::make_unique<CSystemBlocks>(Blocks());
        blocks->picture.Serialize(ar);
        if (VersionAbove(u"9.51")) blocks->text.Serialize(ar);
        if (VersionAbove(u"9.6.5.7")) blocks->richText.Serialize(ar);
        // Blocks equal to the read defaults are dropped again, so a system without content of its
        // own goes on using the shared ones.
        if (blocks->IsSameAs(ReadDefaultBlocks())) {
            m_blocks.reset();
            m_readBlocks = true;
        } else {
            m_blocks = std::move(blocks);
        }
    }
    // The same lines read and write, so their order is the file's layout. Moving a value, or
    // adding one without a version check, would misread existing files.
    ar.Value(m_positionWord).Value(m_layoutC2).Value(m_layoutC3).Value(m_skip).Value(m_layoutC1);
    ar.Value(m_storedRect);
    if (storing || VersionAtLeast(u"7.9")) ar.Value(m_currentPart);
    if (storing || VersionAtLeast(u"9.175")) ar.Value(m_label);
    if (storing || VersionAtLeast(u"9.6.5.9")) ar.Value(m_restart).Value(m_systemOption);
}

// ---- CSystemArray ---------------------------------------------------------

CSystemArray::CSystemArray() : CSystemArray(ForLoading{})
{
    // The definition has to be there first, since AddSystem makes one part per definition.
    m_definitions.Add(new CInstrumentDlg);
    for (int i = 0; i < 8; ++i) AddSystem(0);
}

// Loading replaces the systems and the definitions whatever the version.
CSystemArray::CSystemArray(ForLoading)
{
    // The voice lists hold this member by address as their break, and the flag is what tells it
    // apart from music.
    m_systemBreak.flags = nChord::kContinuationBar;
    m_titleBlock.m_text = "New section";
}

CSystemArray::~CSystemArray()
{
    // Systems go before the definitions because their parts point at definitions they do not own.
    RemoveAll();
    m_definitions.RemoveAll();
}

// Parts are added in the order of the definitions, so part d belongs to definition d; the reflow
// relies on this. The place is clamped: mode 1 with a current system of 9 in a section of three
// appends. The current system index is not changed.
CStaveArray* CSystemArray::AddSystem(int mode)
{
    auto* system = new CStaveArray;
    for (CInstrumentDlg* d : m_definitions) system->Add(new CInstrument(d));
    system->m_layoutPair[0] = m_layoutPair[0];
    system->m_layoutPair[1] = m_layoutPair[1];
    const int at = mode == 1 ? m_currentSystem : mode == 2 ? m_currentSystem + 1 : GetSize();
    InsertAt(std::clamp(at, 0, GetSize()), system);
    return system;
}

void CSystemArray::AddInstrument(CInstrumentDlg* definition)
{
    m_definitions.Add(definition);
    for (CStaveArray* system : *this)
        if (system) system->Add(new CInstrument(definition));
}

// Takes the metre event that system i-1 ended with in its first part's first voice and retimes
// system i from it. System 0, or one after an empty slot, starts from the section's metre without
// a reference.
void CSystemArray::LinkSystem(int i, bool wholeSystem)
{
    CStaveArray* system = GetAt(i);
    if (!system) return; // a damaged file can hold an empty slot
    CMetaEvent* reference = nullptr;
    if (i > 0) {
        CStaveArray* previous = GetAt(i - 1);
        if (previous && previous->GetSize() > 0 && previous->GetAt(0))
            reference = previous->GetAt(0)->m_voice1.metreEvent;
    }
    if (!wholeSystem) {
        for (CInstrument* part : *system) {
            if (!part || part->m_voices.GetSize() == 0) continue;
            // Parts are timed one after another, and each hands its first voice's metre event on
            // to the next.
            part->m_voices.RetimeAll(reference, m_metreNumerator, m_metreDenominator);
            reference = part->m_voice1.metreEvent;
        }
        return;
    }
    // Here the filled voices of all parts are timed as one group, so that they can be lined up
    // with each other across the system.
    CVoicesArray gathered;
    for (CInstrument* part : *system)
        if (part)
            for (nChordArray* v : part->m_voices.voices)
                if (v && !v->IsEmpty()) gathered.Add(v);
    if (gathered.GetSize() == 0) return;
    gathered.RetimeAll(reference, m_metreNumerator, m_metreDenominator);
    gathered.AlignVoices();
}

namespace {
thread_local bool t_fixUpLater = false;
} // namespace

bool CSystemArray::FixUpAfterLoad()
{
    if (m_definitions.GetSize() == 1) {
        CInstrumentDlg* d = m_definitions.GetAt(0);
        if (d && d->GetStaffCount() == 1 && d->m_pageVoices != 2) {
            d->m_closeSystems = 1;
            if (d->GetStaff(0)) d->GetStaff(0)->m_spacingBelow = 1;
        }
    }
    // This must come before the pedal check and the update, since the pedal check reads the part's
    // definition. Parts or definitions beyond the shorter of the two lists are left unattached.
    for (CStaveArray* system : *this) {
        if (!system) continue;
        for (int p = 0; p < system->GetSize() && p < m_definitions.GetSize(); ++p)
            if (system->GetAt(p) && m_definitions.GetAt(p)) system->GetAt(p)->AttachDefinition(m_definitions.GetAt(p));
    }
    // Said once for the file, not on every paint of the chords.
    if (RemoveInvalidPedalEvents() > 0) ReportLoadMessage(CString(kInvalidMetaEventMessage));
    try {
        Update(false);
    } catch (const std::exception&) {
        // A failed update does not discard the section: it stays loaded with metre 2/2, and the
        // message is both kept and reported.
        m_lastError = "Error setting instruments";
        ReportLoadMessage(m_lastError);
        m_metreNumerator = m_metreDenominator = 2;
        return false;
    }
    return true;
}

int CSystemArray::RemoveInvalidPedalEvents()
{
    int removed = 0;
    for (CStaveArray* system : *this) {
        if (!system) continue;
        for (CInstrument* part : *system) {
            // Without a definition there is no pedal list to check against, so the events of such
            // a part stay.
            if (!part || !part->m_definition) continue;
            const CPedalArray& pedals = part->m_definition->m_pedals;
            for (nChordArray* voice : {&part->m_voice1, &part->m_voice2})
                for (nChord* c : *voice)
                    if (c && !c->events.IsEmpty()) removed += ::RemoveInvalidPedalEvents(c->events, pedals);
        }
    }
    return removed;
}

void CSystemArray::Serialize(CArchive& ar)
{
    const bool storing = ar.IsStoring();
    // Storing writes every block whatever the version test says; the test matters only when
    // reading.
    auto embedded = [&](bool passes) { return storing || passes; };
    CObjectArray<CStaveArray>::Serialize(ar);
    m_titleBlock.Serialize(ar);
    m_key.Serialize(ar);
    m_definitions.Serialize(ar);
    // Parts find their definition by its place in the list: an empty place
    // is never written, and nothing could play or show its parts.
    if (!storing)
        for (const CInstrumentDlg* d : m_definitions)
            if (!d) throw CArchiveException(CArchiveException::malformed, "an instrument definition is missing");
    m_preface.Serialize(ar);
    m_picture.Serialize(ar);
    if (embedded(VersionAbove(u"6.2"))) m_commentsBlock.Serialize(ar);
    if (embedded(VersionAbove(u"6.51"))) m_endTextBlock.Serialize(ar);
    if (embedded(VersionAbove(u"6.55"))) m_facsimiles.Serialize(ar);
    if (embedded(VersionAtLeast(u"7.4"))) m_authorBlock.Serialize(ar);
    if (embedded(VersionAbove(u"9.6.5.7"))) m_secondPreface.Serialize(ar);
    ar.Value(m_metreDenominator).Value(m_metreNumerator).Value(m_tempoWord).Value(m_movementWord);
    ar.Value(m_valueA).Value(m_valueB);
    if (storing || VersionAtLeast(u"7.3")) ar.Value(m_stavesPerPage);
    if (storing || VersionAtLeast(u"7.35")) ar.Value(m_leftOffset);
    if (storing || VersionAtLeast(u"7.36")) ar.Value(m_barNumberOffset);
    if (storing || VersionAtLeast(u"7.9")) ar.Value(m_currentSystem);
    if (storing || VersionAtLeast(u"8.3")) ar.Value(m_midiRepeats);
    if (storing || VersionAbove(u"9.22")) ar.Value(m_midiFile);
    if (storing || VersionAbove(u"9.6.5.7")) ar.Value(m_flags);
    if (storing) return;

    // The value has been read above to keep the archive in step, and is then discarded for these
    // files.
    if (VersionBelow(u"9.7.3.1")) m_leftOffset = 0;
    // Bit 12 lies just above the twelve bits that TempoBpm reads, so a word of 100 becomes 4196
    // and the tempo is still 100.
    if (VersionAbove(u"9.7.4.0") && VersionAtMost(u"9.7.5.0") && m_metreDenominator == 2 && (m_tempoWord >> 24) == 0)
        m_tempoWord |= 1u << 12;
    m_tocExclusion = (m_flags >> 4) & 1;
    // Runs last because the update needs the definitions and the metre read above.
    if (!t_fixUpLater) FixUpAfterLoad();
}

// The earlier flag is remembered, so when one of these ends inside another the fix-up stays put
// off until the outer one ends too. The flag belongs to the thread, so the object must end on the
// thread that made it.
CSystemArray::FixUpLater::FixUpLater() : m_outer(t_fixUpLater)
{
    t_fixUpLater = true;
}

CSystemArray::FixUpLater::~FixUpLater()
{
    t_fixUpLater = m_outer;
}

// ---- CSectionArray ----------------------------------------------------------

void CSectionArray::Serialize(CArchive& ar)
{
    // A section's position is not stored; it is set from its place in the list after all sections
    // are read, so the fix-up run while reading cannot rely on it.
    CObjectArray<CSystemArray>::Serialize(ar);
    ar.Value(m_current);
    if (ar.IsLoading())
        for (int i = 0; i < GetSize(); ++i)
            if (GetAt(i)) GetAt(i)->m_position = i;
}
