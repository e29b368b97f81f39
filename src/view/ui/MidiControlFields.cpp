/*
 * Maps command numbers to members of MIDIControllers through one table, so listing, reading and
 * storing a setting share the same source and a new control needs one new entry.
 */
#include "view/ui/MidiControlFields.h"

#include <variant>

namespace {

using Field = std::variant<BYTE MIDIControllers::*, LONG MIDIControllers::*>;

// The variant remembers whether the member is a byte or a 32-bit value, and std::visit picks the
// matching access.
struct Control {
    int id;
    Field field;
};

// The numbers are not contiguous: 33971 and 33976 have no setting. MidiControlCommands returns the
// ids in this order.
const Control kControls[] = {
    {33965, &MIDIControllers::m_volume},           {33966, &MIDIControllers::m_expression},
    {33967, &MIDIControllers::m_pressure}, // velocity
    {33968, &MIDIControllers::m_sustain},          {33969, &MIDIControllers::m_pan},
    {33970, &MIDIControllers::m_dynamicAmplitude}, {33972, &MIDIControllers::m_portamentoValue},
    {33973, &MIDIControllers::m_reverb},           {33974, &MIDIControllers::m_chorus},
    {33975, &MIDIControllers::m_celeste},          {33977, &MIDIControllers::m_bassTreble},
    {33978, &MIDIControllers::m_vibrato},
};

const Control* Find(int id)
{
    for (const Control& c : kControls)
        if (c.id == id) return &c;
    return nullptr;
}

} // namespace

const std::vector<int>& MidiControlCommands()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        for (const Control& c : kControls) v.push_back(c.id);
        return v;
    }();
    return ids;
}

std::optional<int> MidiControlSetting(const MIDIControllers& midi, int id)
{
    const Control* c = Find(id);
    if (!c) return std::nullopt;
    return std::visit([&](auto field) { return static_cast<int>(midi.*field); }, c->field);
}

bool StoreMidiControlSetting(MIDIControllers& midi, int id, int value)
{
    const Control* c = Find(id);
    if (!c) return false;
    // The value is cut to the member's width, not clamped: 300 stored in a byte becomes 44. The
    // reference is stripped because midi.*field is an lvalue and decltype yields a reference type.
    std::visit([&](auto field) { midi.*field = static_cast<std::remove_reference_t<decltype(midi.*field)>>(value); },
               c->field);
    return true;
}
