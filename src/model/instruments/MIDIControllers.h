#pragma once
// How one instrument is played through MIDI: program, controller values,
// pedal and voice switches, transposition, echo and bourdon octaves.
#include "framework/core/Archive.h"
#include "framework/core/CString.h"
#include "framework/core/Object.h"
#include "framework/core/Types.h"

class MIDIControllers : public CObject {
    DECLARE_SERIAL(MIDIControllers)
public:
    MIDIControllers() = default;
    MIDIControllers(const MIDIControllers&) = default;
    MIDIControllers& operator=(const MIDIControllers&) = default;

    // The values of the "Defaults" choice; bass/treble, echo octave and the
    // portamento value are kept.
    void SetDefaults();
    void CopyFrom(const MIDIControllers& other)
    {
        if (&other != this) *this = other;
    }
    void Serialize(CArchive& ar) override;

    LONG m_bassTreble = 0; // -64..64
    BOOL m_playOrnaments = 1;
    LONG m_transposition = 0; // half-steps, -24..24
    CString m_patchName;
    BYTE m_program = 0; // General MIDI, 0-based
    BYTE m_bourdonChannel = 6;
    BYTE m_echoDelay = 30; // 0..12 on the dialog's slider
    BOOL m_echoEnabled = 0;
    BYTE m_echoChannel = 8; // 0..24
    BYTE m_echoVolume = 60;
    std::int8_t m_echoOctave = 0; // -1, 0, 1
    BYTE m_echoProgram = 25;
    BOOL m_monophonic = 0;
    LONG m_bourdonDelay = 0;
    LONG m_bourdonVelocity = 40;
    LONG m_bourdonBeginString = 0;
    BOOL m_mute = 0;
    BYTE m_volume = 100;
    BYTE m_expression = 100;
    BYTE m_sustain = 0;
    BYTE m_vibrato = 0;
    BYTE m_pressure = 64;
    BYTE m_pan = 64;
    BYTE m_portamentoValue = 0;
    BOOL m_softPedal = 0;
    BOOL m_portamento = 0;
    BOOL m_mergeVoices = 0;
    BOOL m_holdPedal = 0;
    LONG m_celeste = 0;
    LONG m_attack = 0;
    LONG m_dynamicAmplitude = 10; // percent
    LONG m_chorus = 10;
    LONG m_release = 60;
    LONG m_reverb = 60;
    BOOL m_bourdonOctave = 0;
};
