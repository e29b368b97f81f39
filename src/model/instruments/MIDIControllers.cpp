/*
 * Sets the default playback settings of an instrument and moves them to and from an archive. One
 * routine serves both directions, so the sequence of its Value calls is the file layout. Groups
 * added by later releases are read only if the file's release has them, and some values from older
 * files are then replaced.
 */
#include "model/instruments/MIDIControllers.h"

#include "framework/core/Version.h"

IMPLEMENT_SERIAL(MIDIControllers, CObject, 0)

void MIDIControllers::SetDefaults()
{
    m_playOrnaments = 1;
    m_transposition = 0;
    // Text and program number are stored separately and must agree: index 24 of the General MIDI
    // names is this text.
    m_patchName = u"25. Acoustic Guitar (nylon)";
    m_program = 24;
    m_bourdonChannel = 0;
    m_echoDelay = 0;
    m_echoEnabled = 0;
    m_echoChannel = 10;
    m_echoVolume = 0;
    m_echoProgram = 0;
    m_monophonic = 0;
    m_bourdonDelay = 0;
    m_bourdonVelocity = 0;
    m_bourdonBeginString = 0;
    m_mute = 0;
    m_volume = 120;
    m_expression = 100;
    m_sustain = 8;
    m_vibrato = 0;
    m_pressure = 64;
    m_pan = 64;
    m_softPedal = 0;
    m_portamento = 0;
    m_mergeVoices = 0;
    m_holdPedal = 0;
    m_celeste = 0;
    m_attack = 0;
    m_dynamicAmplitude = 10;
    m_chorus = 0;
    m_release = 0;
    m_reverb = 40;
    m_bourdonOctave = 0;
}

// Fields of a group that is not read keep the values they had before the call.
void MIDIControllers::Serialize(CArchive& ar)
{
    // Storing writes every group; loading reads a group only when the file's
    // release has it.
    const bool storing = ar.IsStoring();
    ar.Value(m_volume).Value(m_expression).Value(m_sustain).Value(m_vibrato).Value(m_pressure).Value(m_pan);
    ar.Value(m_softPedal).Value(m_portamento).Value(m_mergeVoices).Value(m_holdPedal);
    // Strictly above: a 6.42 file does not have this group yet.
    if (storing || VersionAbove(u"6.42")) {
        ar.Value(m_bourdonDelay).Value(m_bourdonBeginString).Value(m_bourdonVelocity);
        ar.Value(m_monophonic).Value(m_mute).Value(m_portamentoValue);
    }
    if (storing || VersionAtLeast(u"6.45")) {
        ar.Value(m_bourdonChannel).Value(m_echoDelay).Value(m_echoEnabled);
        ar.Value(m_echoChannel).Value(m_echoVolume).Value(m_echoOctave).Value(m_echoProgram);
    }
    if (storing || VersionAtLeast(u"6.51")) ar.Value(m_patchName).Value(m_program).Value(m_transposition);
    if (storing || VersionAtLeast(u"6.54")) ar.Value(m_bassTreble).Value(m_playOrnaments);
    // Runs after the reads above, so it overrides what they brought in: a 6.51 file ends with
    // sustain 80 and echo delay 0, whatever it stored.
    if (!storing) {
        if (VersionAtMost(u"6.58")) m_sustain = 80;
        if (VersionBelow(u"6.59")) m_echoDelay = 0;
    }
    if (storing || VersionAtLeast(u"7.0")) {
        ar.Value(m_attack).Value(m_dynamicAmplitude).Value(m_celeste).Value(m_chorus);
        ar.Value(m_release).Value(m_reverb).Value(m_bourdonOctave);
    }
    // Values over the limit become 20, not 100: 100 stays, 101 turns into 20.
    if (m_dynamicAmplitude > 100) m_dynamicAmplitude = 20;
    // Comes last because it needs the begin string read earlier and replaces the octave that a 7.0
    // file has just supplied.
    if (VersionBelow(u"7.96")) m_bourdonOctave = m_bourdonBeginString;
}
