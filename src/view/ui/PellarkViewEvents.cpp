// The view's event commands (events put on the chord at the caret, event
// chords inserted there) and the chord-effect commands with their check
// marks. The document does the editing.
#include "view/ui/PellarkView.h"

#include "model/chords/MetaEvent.h"

namespace {

// Commands that put an event of a type on the chord at the caret.
struct EventCommand {
    int id;
    int type;
};
constexpr EventCommand kAddEvent[] = {
    {33345, MetaType::Lyric},       {33350, MetaType::MidiController}, {33343, MetaType::Legato},
    {33341, MetaType::FiguredBass}, {33340, MetaType::ExtendedAction}, {33347, MetaType::Tempo},
    {33401, MetaType::Crescendo},   {33353, MetaType::Rasgueado},      {33346, MetaType::Footnote},
    {33348, MetaType::Hyperlink},   {33349, MetaType::Bracket},        {33400, MetaType::Dynamic},
    {33342, MetaType::ChordName},
};
// Commands that insert a chord of an event type at the caret.
constexpr EventCommand kInsertEvent[] = {
    {33111, 11},
    {33201, MetaType::ClefChange},
    {33506, MetaType::ClefChange},
    {33240, MetaType::TimeSignature},
    {33351, MetaType::OrnamentGlyph},
    {33242, 20},
};
constexpr int kGraphicOrnament = 33351;
constexpr int kCaption = 33344;

// The chord-effect commands and when each is checked, from the chord's
// flags word and its second flags word (the effect).
struct EffectState {
    int id;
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
    {33313, [](const nChord& c) { return EffectKind(c) == 0 && (c.extraFlags & 3) == 2; }},
    {33314, [](const nChord& c) { return EffectKind(c) == 0 && ((c.extraFlags & 3) == 1 || (c.extraFlags & 3) == 3); }},
    {33315, [](const nChord& c) { return c.extraFlags != 0; }},
    {33316, Effect<1>},
    {33317, Effect<3>},
    {33318, Effect<5>},
    {33319, Effect<6>},
    {33321, Display<4>},
    {33324, nullptr},
    {33325, Display<6>},
    {33326, Display<3>},
    {33327, Display<2>},
    {33328, Display<12>},
    {33329, Display<5>},
    // The smaller size is option 5 and the bigger 6, as the command sets them.
    {33330, Mode<5>},
    {33331, Mode<6>},
    {33332, nullptr},
    {33334, Display<7>},
    {33335, Display<8>},
    {33336, Display<9>},
    {33337, Display<10>},
    {33338, Display<11>},
    {33354, Mode<2>},
    {33355, Mode<3>},
    {33356, [](const nChord& c) { return EffectKind(c) == 2 && ((c.extraFlags >> 2) & 3) == 1; }},
    {33357, [](const nChord& c) { return EffectKind(c) == 2 && ((c.extraFlags >> 2) & 3) == 2; }},
    {33358, Display<15>},
    {33360, Display<1>},
    {33361, [](const nChord& c) { return (c.flags & 0x80) != 0; }},
    {33362, Mode<4>},
};

} // namespace

void CPellarkView::RegisterEventCommands()
{
    const auto ordinaryChord = [this](CCmdUI& ui) {
        const nChord* c = !IsPlaying() && GetCurrentStave() ? m_doc->GetCurrentChord() : nullptr;
        ui.Enable(c && c->IsOrdinary());
    };
    for (const EventCommand& e : kAddEvent)
        OnCommand(
            e.id,
            [this, type = e.type] {
                if (GetCurrentStave()) m_doc->AddMetaEvent(type);
                AfterEventCommand();
            },
            ordinaryChord);
    for (const EventCommand& e : kInsertEvent)
        OnCommand(
            e.id,
            [this, type = e.type] {
                if (GetCurrentStave()) m_doc->InsertEventChord(type);
                AfterEventCommand();
            },
            [this, id = e.id](CCmdUI& ui) {
                // A graphic ornament goes on a chord of any kind.
                ui.Enable(!IsPlaying() && GetCurrentStave() != nullptr &&
                          (id != kGraphicOrnament || m_doc->GetCurrentChord() != nullptr));
            });
    OnCommand(
        kCaption,
        [this] {
            if (!GetCurrentStave()) return;
            // A caption of a bar line stands on a chord of its own.
            const nChord* c = m_doc->GetCurrentChord();
            if (c && !c->IsBarLine())
                m_doc->AddMetaEvent(MetaType::Caption);
            else
                m_doc->InsertEventChord(MetaType::Caption);
            AfterEventCommand();
        },
        [this](CCmdUI& ui) { ui.Enable(!IsPlaying() && GetCurrentStave() && m_doc->GetCurrentChord()); });
    for (const EffectState& s : kEffects)
        OnCommand(
            s.id,
            [this, id = s.id] {
                if (GetCurrentStave()) m_doc->ApplyChordEffect(id);
                AfterEventCommand();
            },
            [this, checked = s.checked](CCmdUI& ui) {
                const nChord* c = !IsPlaying() && GetCurrentStave() ? m_doc->GetCurrentChord() : nullptr;
                ui.Enable(c && c->IsOrdinary());
                if (c && c->IsOrdinary() && checked) ui.SetCheck(checked(*c));
            });
}

void CPellarkView::AfterEventCommand()
{
    InvalidateLayout();
    viewport()->update();
    setFocus();
    PlaceCaret();
}
