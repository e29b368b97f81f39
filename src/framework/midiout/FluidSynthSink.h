#pragma once
// The embedded synthesizer. Live, it plays through the machine's audio
// output; rendering, it writes 16-bit stereo WAV as its stream's clock
// advances, which a free-running clock does faster than real time.
#include "framework/midiout/MidiSink.h"

#include <cstdio>
#include <string>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

namespace midiout {

// The General MIDI soundfont that setup installs; a setting may name another.
std::string DefaultSoundFont();

class FluidSynthSink : public MidiSink {
public:
    // Throws std::runtime_error with a readable reason when the synthesizer,
    // the soundfont or (live) the audio output cannot be set up.
    static std::unique_ptr<FluidSynthSink> CreateLive(const std::string& soundFont = DefaultSoundFont());
    static std::unique_ptr<FluidSynthSink> CreateRenderer(const std::string& wavPath,
                                                          const std::string& soundFont = DefaultSoundFont(),
                                                          int sampleRate = 44100);
    ~FluidSynthSink() override;

    void ShortMessage(std::uint32_t message) override;
    void Reset() override;
    void Advance(std::uint64_t microseconds) override;
    std::string Name() const override { return "CorvinTab Synthesizer"; }

    // Renders a tail (release of the last notes) and completes the WAV file,
    // its level set so that the loudest sample peaks at -3 dBFS; throws
    // std::runtime_error when writing failed.
    void FinishRendering(std::uint64_t tailMicroseconds = 500000);
    std::uint64_t RenderedFrames() const { return m_frames; }
    // The most sound a WAV file holds: its sizes are 32-bit.
    static constexpr std::uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;
    // The bytes the WAV file of seconds of music and its tail takes on disk
    // (while rendering, three times as much).
    static std::uint64_t WavBytes(double seconds, std::uint64_t tailMicroseconds = 500000, int sampleRate = 44100);

private:
    FluidSynthSink() = default;
    void RenderFrames(std::uint64_t frames);
    void WriteScaledSamples();
    // The factor that brings a rendering of this peak to its level.
    static double LevelFor(float peak);

    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    _fluid_audio_driver_t* m_driver = nullptr;
    std::FILE* m_wav = nullptr;
    std::FILE* m_samples = nullptr; // float stereo frames, before the level is set
    float m_peak = 0;
    std::string m_wavPath;
    int m_rate = 44100;
    std::uint64_t m_frames = 0;
    double m_pendingFrames = 0;
    bool m_writeFailed = false;
};

} // namespace midiout
