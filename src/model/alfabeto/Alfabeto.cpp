/*
 * Keeps a chart of chords that are found by the letter in their type-2 meta event, and lets the
 * user add, replace and retag them. No separate index exists, so each lookup walks the chords and
 * the first match wins. Questions and dialogs go through one shared set of callbacks, any of which
 * may be unset; the dialog works directly on the chart's letter and name fields, which are filled
 * before it runs and read after it. The chart holds its own copies of chords.
 */
#include "model/alfabeto/Alfabeto.h"

#include "framework/xmlwriter/XMLWriter.h"
#include "model/chords/MetaEvent.h"

#include <exception>
#include <memory>

IMPLEMENT_SERIAL(CAlfabeto, CObject, 0)

namespace {

AlfabetoPrompts& Prompts()
{
    // Built on first use, so it exists even for a caller that runs during static initialisation.
    static AlfabetoPrompts prompts;
    return prompts;
}

CMetaEvent* LetterEvent(const nChord& chord)
{
    return chord.events.FindType(CAlfabeto::kLetterType);
}

} // namespace

void SetAlfabetoPrompts(AlfabetoPrompts prompts)
{
    Prompts() = std::move(prompts);
}

CAlfabeto::CAlfabeto() = default;

nChord* CAlfabeto::FindChordByLetter(WORD letter, int& index) const
{
    for (index = 0; index < m_chords.GetSize(); ++index) {
        nChord* chord = m_chords.GetAt(index);
        const CMetaEvent* e = LetterEvent(*chord);
        if (e && e->value1 == letter) return chord;
    }
    return nullptr;
}

int CAlfabeto::AssignLetter(WORD letter, const nChord& chord)
{
    int index = 0;
    if (FindChordByLetter(letter, index)) {
        // Asked before anything changes: a refusal, or no callback to ask, leaves the chart as it
        // was.
        const auto& confirm = Prompts().confirm;
        if (!confirm || !confirm(u"Do you want to replace the existing chord chart?", u"Letter is already assigned"))
            return 0;
        m_chords.DeleteAt(index);
    }
    auto* copy = new nChord(chord);
    // The tag goes on the copy, so the caller's chord is not altered. A copy that already has a
    // letter event reuses it, since lookup reads only the first one.
    if (CMetaEvent* e = LetterEvent(*copy))
        e->value1 = letter;
    else
        copy->events.Add(new CMetaEvent(kLetterType, m_chordName, letter, 0, 0));
    m_chords.Add(copy);
    return 1;
}

WORD CAlfabeto::ProposeLetter() const
{
    // Gaps are filled first: with A, B and D in use, the result is C.
    for (WORD l = 'A'; l <= 'Z'; ++l)
        if (!FindChordByLetter(l)) return l;
    return kPlusLetter;
}

int CAlfabeto::RunForChord(const nChord& chord)
{
    m_letter = CString(static_cast<char16_t>(ProposeLetter()));
    m_chordName = chord.text;
    if (!RunDialog()) return 0;
    const WORD letter = m_letter.IsEmpty() ? 0 : LetterFromTyped(m_letter[0]);
    AssignLetter(letter, chord);
    return 1;
}

bool CAlfabeto::RunDialog()
{
    const auto& run = Prompts().runDialog;
    return !run || run(*this);
}

int nChord::EditAlfabetoEvent()
{
    CMetaEvent* e = LetterEvent(*this);
    // Owns a new event until the user accepts; on cancel it is freed and the chord has gained
    // nothing.
    std::unique_ptr<CMetaEvent> made;
    if (!e) {
        made = std::make_unique<CMetaEvent>(CAlfabeto::kLetterType, CString(), 0x20, 0, 0);
        e = made.get();
    }
    CAlfabeto fields;
    fields.m_letter = CString(static_cast<char16_t>(e->value1 & 0xFFFF));
    fields.m_chordName = e->text;
    if (!fields.RunDialog()) return 0;
    const WORD letter = fields.m_letter.IsEmpty() ? 0 : CAlfabeto::LetterFromTyped(fields.m_letter[0]);
    // Only the low 16 bits hold the letter here; the upper ones are kept. For example, 0x00010041
    // with B typed becomes 0x00010042.
    e->value1 = static_cast<int>((static_cast<unsigned>(e->value1) & 0xFFFF0000u) | letter);
    e->text = fields.m_chordName;
    if (made) events.Add(made.release());
    return 1;
}

int CAlfabeto::CopyTo(CAlfabeto& target) const
{
    // Copying onto itself would clear the chords before they could be read.
    if (&target == this) return 1;
    target.m_font = m_font;
    target.m_scale = m_scale;
    target.m_sizeWords[0] = m_sizeWords[0];
    target.m_sizeWords[1] = m_sizeWords[1];
    target.m_switch = m_switch;
    target.m_chords.RemoveAll();
    try {
        for (const nChord* chord : m_chords) target.m_chords.Add(new nChord(*chord));
    } catch (const std::exception&) {
        // A failed copy leaves no partial chart: the target ends up with no chords, though the
        // font, sizes and switch are already replaced, and the result is still 1.
        target.m_chords.RemoveAll();
        if (Prompts().message) Prompts().message(u"Invalid alfabeto data");
    }
    return 1;
}

void CAlfabeto::WriteXml(XMLWriter& w, const std::function<int(int pitch, int course)>& fretOf) const
{
    if (m_chords.IsEmpty()) return;
    w.AddIntAttribute(u"size", m_chords.GetSize());
    w.AddAttribute(u"class", u"Italian Baroque");
    w.OpenElement(u"alfabeto");
    w.WriteFontElement(u"alfabeto-font", m_font.GetXmlFontInfo());
    // Going by letter rather than by position writes the chords in alphabetical order, whatever
    // order they were added in.
    for (WORD letter = 'A'; letter <= 'Z'; ++letter) {
        const nChord* chord = FindChordByLetter(letter);
        if (!chord) continue;
        w.AddAttribute(u"identifier", CString(static_cast<char16_t>(letter)));
        w.AddAttribute(u"description", chord->text);
        w.OpenElement(u"alfabeto-chord");
        for (const nNotes* note : chord->notes) {
            w.AddIntAttribute(u"index", note->course);
            w.AddIntAttribute(u"pitch", note->pitch);
            // Without a fret callback every fret is written as 0.
            w.AddIntAttribute(u"fret", fretOf ? fretOf(note->pitch, note->course) : 0);
            w.WriteEmptyElement(u"string");
        }
        w.CloseElement(u"alfabeto-chord");
    }
    w.CloseElement(u"alfabeto");
}

void CAlfabeto::Serialize(CArchive& ar)
{
    // The order of these calls is the stored layout and must stay the same for reading and
    // writing. The scale and size words are not part of it.
    m_font.Serialize(ar);
    m_chords.Serialize(ar);
    ar.Value(m_switch);
    // The walk runs backwards so that a deletion does not shift entries still to be checked.
    if (ar.IsLoading()) {
        // Every lookup walks the chords: a null reference from a damaged file goes.
        for (int i = m_chords.GetUpperBound(); i >= 0; --i)
            if (!m_chords.GetAt(i)) m_chords.DeleteAt(i);
    }
}

WORD CAlfabeto::LetterFromTyped(char16_t ch)
{
    // Lower case is raised by its distance from a: c is 2 further on and becomes C.
    if (ch >= u'a' && ch <= u'z') return static_cast<WORD>(ch - u'a' + u'A');
    if ((ch >= u'A' && ch <= u'Z') || ch == u'[') return ch;
    if (ch == u'+') return kPlusLetter;
    return 0;
}

CString CAlfabeto::GetLetterText(WORD letter, bool starred)
{
    CString text = letter == kPlusLetter ? CString(u"+") : CString(static_cast<char16_t>(letter));
    if (starred) text += u'*';
    return text;
}
