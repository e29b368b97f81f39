// The view's event commands (events put on the chord at the caret, event
// chords inserted there) and the chord-effect commands with their check
// marks. The document does the editing.
#include "view/ui/PellarkView.h"

#include "framework/ui/CommandIds.h"
#include "model/chords/MetaEvent.h"

namespace {

// Commands that put an event of a type on the chord at the caret.
struct EventCommand {
    int id;
    int type;
};
constexpr EventCommand kAddEvent[] = {
    {cmd::kLyrics, MetaType::Lyric},
    {cmd::kMidiEvent, MetaType::MidiController},
    {cmd::kLegato, MetaType::Legato},
    {cmd::kContinuoMarking, MetaType::FiguredBass},
    {cmd::kEndings, MetaType::ExtendedAction},
    {cmd::kTempoChange, MetaType::Tempo},
    {cmd::kCrescendo, MetaType::Crescendo},
    {cmd::kRasgueado, MetaType::Rasgueado},
    {cmd::kFootnote, MetaType::Footnote},
    {cmd::kHyperlink, MetaType::Hyperlink},
    {cmd::kMultiStaffBracket, MetaType::Bracket},
    {cmd::kDynamics, MetaType::Dynamic},
    {cmd::kChordName, MetaType::ChordName},
};
// Commands that insert a chord of an event type at the caret.
constexpr EventCommand kInsertEvent[] = {
    {cmd::kStaticSpace, 11},
    {cmd::kInsertClef, MetaType::ClefChange},
    {cmd::kNewKeySignature, MetaType::ClefChange},
    {cmd::kInsertTimeSignature, MetaType::TimeSignature},
    {cmd::kGraphicOrnament, MetaType::OrnamentGlyph},
    {cmd::kSpecialEventChord, 20},
};

// The chord-effect commands, what each does and when it is checked, from
// the chord's flags word and its second flags word (the effect).
using ChordEffect = CPellarkDoc::ChordEffect;
struct EffectState {
    int id;
    ChordEffect effect;
    bool (*checked)(const nChord& c); // null: never checked
};
int EffectKind(const nChord& c)
{
    return (c.extraFlags >> 8) & 15;
}
int DisplayCode(const nChord& c)
{
    return (c.flags >> 8) & 15;
}
int ChordMode(const nChord& c)
{
    return (c.flags >> 4) & 7;
}
template <int code> bool Display(const nChord& c)
{
    return DisplayCode(c) == code;
}
template <int mode> bool Mode(const nChord& c)
{
    return ChordMode(c) == mode;
}
template <int kind> bool Effect(const nChord& c)
{
    return EffectKind(c) == kind;
}
constexpr EffectState kEffects[] = {
    {cmd::kStrumUp, ChordEffect::StrumUp,
     [](const nChord& c) { return EffectKind(c) == 0 && (c.extraFlags & 3) == 2; }},
    {cmd::kStrumDown, ChordEffect::StrumDown,
     [](const nChord& c) { return EffectKind(c) == 0 && ((c.extraFlags & 3) == 1 || (c.extraFlags & 3) == 3); }},
    {cmd::kChordEffect, ChordEffect::EffectDialog, [](const nChord& c) { return c.extraFlags != 0; }},
    {cmd::kSlideChord, ChordEffect::Slide, Effect<1>},
    {cmd::kChordBend, ChordEffect::Bend, Effect<3>},
    {cmd::kChordAccent, ChordEffect::Accent, Effect<5>},
    {cmd::kBreathMark, ChordEffect::BreathMark, Effect<6>},
    {cmd::kSlashChord, ChordEffect::SlashChord, Display<4>},
    {cmd::kChordChartAbove, ChordEffect::ChordChart, nullptr},
    {cmd::kOffsetGlyphs, ChordEffect::OffsetGlyphs, Display<6>},
    {cmd::kHideTabFlag, ChordEffect::HideTabFlag, Display<3>},
    {cmd::kShowTabFlag, ChordEffect::ShowTabFlag, Display<2>},
    {cmd::kToggleFlagGroups, ChordEffect::FlagGroups, Display<12>},
    {cmd::kTieTabFlag, ChordEffect::TieTabFlag, Display<5>},
    // The smaller size is option 5 and the bigger 6, as the command sets them.
    {cmd::kSmallerChordFont, ChordEffect::SmallerFont, Mode<5>},
    {cmd::kBiggerChordFont, ChordEffect::BiggerFont, Mode<6>},
    {cmd::kSplitChord, ChordEffect::Split, nullptr},
    {cmd::kOffsetChordLeft, ChordEffect::OffsetLeft, Display<7>},
    {cmd::kOffsetChordRight, ChordEffect::OffsetRight, Display<8>},
    {cmd::kChordBracketLeft, ChordEffect::BracketLeft, Display<9>},
    {cmd::kChordBracketRight, ChordEffect::BracketRight, Display<10>},
    {cmd::kBracketChord, ChordEffect::Bracket, Display<11>},
    {cmd::kBreakBeamGroup, ChordEffect::BreakBeamGroup, Mode<2>},
    {cmd::kForceGroupTie, ChordEffect::ForceGroupTie, Mode<3>},
    {cmd::kTremolo, ChordEffect::Tremolo,
     [](const nChord& c) { return EffectKind(c) == 2 && ((c.extraFlags >> 2) & 3) == 1; }},
    {cmd::kTremolo2, ChordEffect::Tremolo2,
     [](const nChord& c) { return EffectKind(c) == 2 && ((c.extraFlags >> 2) & 3) == 2; }},
    {cmd::kMuteChord, ChordEffect::Mute, Display<15>},
    {cmd::kHideChord, ChordEffect::Hide, Display<1>},
    {cmd::kFlagBeamDirection, ChordEffect::FlagBeamDirection, [](const nChord& c) { return (c.flags & 0x80) != 0; }},
    {cmd::kNoteBeamSlope, ChordEffect::NoteBeamSlope, Mode<4>},
};

// The row of a command in one of the tables above.
template <class Command, std::size_t N> const Command* Find(const Command (&table)[N], int id)
{
    for (const Command& c : table)
        if (c.id == id) return &c;
    return nullptr;
}

} // namespace

void CPellarkView::RegisterEventCommands()
{
    using V = CPellarkView;
    for (const EventCommand& e : kAddEvent) RegisterRange(e.id, e.id, &V::OnAddEvent, &V::HasOrdinaryChord);
    for (const EventCommand& e : kInsertEvent) RegisterRange(e.id, e.id, &V::OnInsertEvent, &V::CanInsertEvent);
    Register(cmd::kCaptionText, &V::OnCaption, &V::CanCaption);
    for (const EffectState& s : kEffects)
        if (s.checked)
            RegisterRange(s.id, s.id, &V::OnChordEffect, &V::HasOrdinaryChord, &V::IsChordEffect);
        else
            RegisterRange(s.id, s.id, &V::OnChordEffect, &V::HasOrdinaryChord);
}

bool CPellarkView::HasOrdinaryChord() const
{
    const nChord* c = !IsPlaying() && GetCurrentStave() ? m_doc->GetCurrentChord() : nullptr;
    return c && c->IsOrdinary();
}

void CPellarkView::OnAddEvent(int id)
{
    if (const EventCommand* e = Find(kAddEvent, id); e && GetCurrentStave()) m_doc->AddMetaEvent(e->type);
    AfterEventCommand();
}

void CPellarkView::OnInsertEvent(int id)
{
    if (const EventCommand* e = Find(kInsertEvent, id); e && GetCurrentStave()) m_doc->InsertEventChord(e->type);
    AfterEventCommand();
}

bool CPellarkView::CanInsertEvent(int id) const
{
    // A graphic ornament goes on a chord of any kind.
    return !IsPlaying() && GetCurrentStave() != nullptr &&
           (id != cmd::kGraphicOrnament || m_doc->GetCurrentChord() != nullptr);
}

void CPellarkView::OnCaption()
{
    if (!GetCurrentStave()) return;
    // A caption of a bar line stands on a chord of its own.
    const nChord* c = m_doc->GetCurrentChord();
    if (c && !c->IsBarLine())
        m_doc->AddMetaEvent(MetaType::Caption);
    else
        m_doc->InsertEventChord(MetaType::Caption);
    AfterEventCommand();
}

bool CPellarkView::CanCaption() const
{
    return !IsPlaying() && GetCurrentStave() && m_doc->GetCurrentChord();
}

void CPellarkView::OnChordEffect(int id)
{
    if (const EffectState* s = Find(kEffects, id); s && GetCurrentStave()) m_doc->ApplyChordEffect(s->effect);
    AfterEventCommand();
}

bool CPellarkView::IsChordEffect(int id) const
{
    const EffectState* s = Find(kEffects, id);
    return s && s->checked && HasOrdinaryChord() && s->checked(*m_doc->GetCurrentChord());
}

void CPellarkView::AfterEventCommand()
{
    InvalidateLayout();
    viewport()->update();
    setFocus();
    PlaceCaret();
}
