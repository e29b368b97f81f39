/*
 * Turns packed MIDI messages into sound, either played at once through an audio driver or rendered
 * into a 16-bit stereo WAV file. When rendering, messages only change the synthesizer's state, and
 * Advance produces the sound for the time up to the next one, so the two must be called in musical
 * order. The samples wait as floats in a temporary file while their peak is tracked.
 * FinishRendering must come last: it scales them all by one gain into the WAV file and completes
 * the header.
 */
#include "framework/midiout/FluidSynthSink.h"

#include "framework/core/LoadedLibrary.h"
#include "framework/midiout/AlsaLibrary.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace midiout {

// A non-empty environment variable wins without a check that its file exists; then the first font
// found in the list is taken.
std::string DefaultSoundFont()
{
    if (const char* env = std::getenv("CORVIN_SOUNDFONT"); env && *env) return env;
    for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                          "/usr/share/sounds/sf2/default-GM.sf2"})
        if (std::filesystem::exists(p)) return p;
    // With none found, a path is still returned, so that loading it fails with a message that
    // names a file.
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

namespace {

// The synthesizer's library is loaded when the first synthesizer is made:
// it brings some sixty libraries of its own, which commands and programs
// that never sound should not load at start.
// clang-format off
#define CORVIN_FLUID_FUNCTIONS(X)                                                                               \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(new_fluid_synth)                 \
    X(delete_fluid_synth) X(fluid_synth_sfload) X(new_fluid_audio_driver) X(delete_fluid_audio_driver)         \
    X(fluid_set_log_function) X(fluid_synth_noteon) X(fluid_synth_noteoff) X(fluid_synth_key_pressure)         \
    X(fluid_synth_cc) X(fluid_synth_program_change) X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend) \
    X(fluid_synth_all_notes_off) X(fluid_synth_write_float)
// clang-format on

struct FluidLibrary {
    // The list above serves both these pointers and the loading in Fluid(), so a new function is
    // added in one place.
    CORVIN_FLUID_FUNCTIONS(CORVIN_LIBRARY_POINTER)
};

// Throws std::runtime_error when the library or one of its functions is missing.
const FluidLibrary& Fluid()
{
    // Loaded once, on the first call. If loading throws, the static stays uninitialized and the
    // next call tries again.
    static const FluidLibrary library =
        CORVIN_LIBRARY_LOAD(FluidLibrary, CORVIN_FLUID_FUNCTIONS, CORVIN_FLUIDSYNTH_SONAME, "the synthesizer library");
    return library;
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietFluidLog()
{
    // The library prints to the terminal by default; failures are reported by exceptions here.
    static bool done = false;
    if (done) return;
    done = true;
    // Fluid() may throw here, and that reaches the caller, since nothing can sound without the
    // synthesizer; a missing sound library is ignored below.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        Fluid().fluid_set_log_function(level, nullptr, nullptr);
    // So does the sound library under the audio driver, on a machine without
    // sound cards; without that library there is nothing to quiet.
    try {
        Alsa().snd_lib_error_set_handler(IgnoreAlsaError);
    } catch (const std::exception&) {
    }
}

void WriteLe(std::FILE* f, std::uint32_t v, int bytes)
{
    // Lowest byte first, whatever the machine's own order: 44100 (0xAC44) in four bytes is 44 AC
    // 00 00.
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// The header is 44 bytes whatever the size given, so it can be written with zero first and
// overwritten later without moving the samples.
void WriteWavHeader(std::FILE* f, int rate, std::uint32_t dataBytes)
{
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8 bytes of the 44, hence 36 plus the data.
    WriteLe(f, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    WriteLe(f, 16, 4);
    WriteLe(f, 1, 2); // PCM
    WriteLe(f, 2, 2); // stereo
    WriteLe(f, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, at 4 bytes a frame (two channels of 16 bits): 176400 at 44100 Hz. The next
    // two fields are the bytes of a frame and the bits of a sample.
    WriteLe(f, static_cast<std::uint32_t>(rate) * 4, 4);
    WriteLe(f, 4, 2);
    WriteLe(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    WriteLe(f, dataBytes, 4);
}

} // namespace

std::unique_ptr<FluidSynthSink> FluidSynthSink::CreateLive(const std::string& soundFont)
{
    QuietFluidLog();
    // Owned from the start, so that when a later step throws, the destructor releases what was
    // made so far.
    std::unique_ptr<FluidSynthSink> s(new FluidSynthSink);
    s->m_settings = Fluid().new_fluid_settings();
    s->m_synth = Fluid().new_fluid_synth(s->m_settings);
    if (!s->m_synth) throw std::runtime_error("the synthesizer could not be started");
    // The sound output first: without one the soundfont is not loaded in
    // vain (a typed note's echo would wait for it).
    s->m_driver = Fluid().new_fluid_audio_driver(s->m_settings, s->m_synth);
    if (!s->m_driver) throw std::runtime_error("no audio output is available for the synthesizer");
    if (Fluid().fluid_synth_sfload(s->m_synth, soundFont.c_str(), 1) == FLUID_FAILED)
        throw std::runtime_error("the soundfont " + soundFont + " could not be loaded");
    return s;
}

std::unique_ptr<FluidSynthSink> FluidSynthSink::CreateRenderer(const std::string& wavPath, const std::string& soundFont,
                                                               int sampleRate)
{
    QuietFluidLog();
    std::unique_ptr<FluidSynthSink> s(new FluidSynthSink);
    s->m_rate = sampleRate;
    s->m_settings = Fluid().new_fluid_settings();
    // The rate must be set before the synthesizer is made, which reads it then; otherwise the
    // sound would not match the rate in the WAV header.
    Fluid().fluid_settings_setnum(s->m_settings, "synth.sample-rate", sampleRate);
    s->m_synth = Fluid().new_fluid_synth(s->m_settings);
    if (!s->m_synth) throw std::runtime_error("the synthesizer could not be started");
    if (Fluid().fluid_synth_sfload(s->m_synth, soundFont.c_str(), 1) == FLUID_FAILED)
        throw std::runtime_error("the soundfont " + soundFont + " could not be loaded");
    s->m_wavPath = wavPath;
    s->m_wav = std::fopen(wavPath.c_str(), "wb");
    if (!s->m_wav) throw std::runtime_error("cannot write " + wavPath);
    // Holds the place of the final header until the data size is known.
    WriteWavHeader(s->m_wav, sampleRate, 0);
    // The unscaled sound waits in a file of its own, gone from the folder
    // at once, so that nothing of it stays whatever happens to the program.
    const std::string samples = wavPath + ".samples";
    s->m_samples = std::fopen(samples.c_str(), "w+b");
    if (!s->m_samples) throw std::runtime_error("cannot write " + samples);
    // On POSIX systems the open handle keeps the data reachable after the name is gone, and
    // closing it frees the space.
    std::filesystem::remove(samples);
    return s;
}

FluidSynthSink::~FluidSynthSink()
{
    // The driver goes first because its thread draws sound from the synthesizer; the settings go
    // last because both were made from them.
    if (m_driver) Fluid().delete_fluid_audio_driver(m_driver);
    if (m_wav) std::fclose(m_wav);
    if (m_samples) std::fclose(m_samples);
    if (m_synth) Fluid().delete_fluid_synth(m_synth);
    if (m_settings) Fluid().delete_fluid_settings(m_settings);
}

void FluidSynthSink::ShortMessage(std::uint32_t message)
{
    // The status is the lowest byte, followed by two data bytes of 7 bits: 0x643C90 is a note on
    // for channel 0, key 60, velocity 100.
    const int status = static_cast<int>(message & 0xFF);
    const int d1 = static_cast<int>((message >> 8) & 0x7F);
    const int d2 = static_cast<int>((message >> 16) & 0x7F);
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: Fluid().fluid_synth_noteoff(m_synth, ch, d1); break;
    case 0x90:
        // In MIDI a note on with velocity 0 means note off.
        if (d2 == 0)
            Fluid().fluid_synth_noteoff(m_synth, ch, d1);
        else
            Fluid().fluid_synth_noteon(m_synth, ch, d1, d2);
        break;
    case 0xA0: Fluid().fluid_synth_key_pressure(m_synth, ch, d1, d2); break;
    case 0xB0: Fluid().fluid_synth_cc(m_synth, ch, d1, d2); break;
    case 0xC0: Fluid().fluid_synth_program_change(m_synth, ch, d1); break;
    case 0xD0: Fluid().fluid_synth_channel_pressure(m_synth, ch, d1); break;
    // The bend has 14 bits, the low seven in the first data byte: 0 and 64 give 8192, the centre.
    case 0xE0: Fluid().fluid_synth_pitch_bend(m_synth, ch, d1 | (d2 << 7)); break;
    default: break;
    }
}

void FluidSynthSink::Reset()
{
    // Notes are released, not cut, so their decay still sounds; FinishRendering renders it as the
    // tail.
    for (int ch = 0; ch < 16; ++ch) Fluid().fluid_synth_all_notes_off(m_synth, ch);
}

void FluidSynthSink::Advance(std::uint64_t microseconds)
{
    // A live sink has no WAV file, and its driver keeps the time itself.
    if (!m_wav) return;
    // The fraction of a frame is carried over, so that many short steps do not drift: 1000
    // microseconds at 44100 Hz are 44.1 frames, of which 44 are rendered and 0.1 waits for the
    // next call.
    m_pendingFrames += static_cast<double>(microseconds) * m_rate / 1e6;
    const auto whole = static_cast<std::uint64_t>(m_pendingFrames);
    m_pendingFrames -= static_cast<double>(whole);
    RenderFrames(whole);
}

std::uint64_t FluidSynthSink::WavBytes(double seconds, std::uint64_t tailMicroseconds, int sampleRate)
{
    // Ten seconds with a two-second tail at 44100 Hz are 529200 frames, which makes 2116844 bytes
    // with the header. The cap below keeps the conversion to an integer in range for huge lengths.
    const double frames = (std::max(seconds, 0.0) + double(tailMicroseconds) / 1e6) * sampleRate;
    return 44 + static_cast<std::uint64_t>(std::min(frames, 1e15)) * 4;
}

void FluidSynthSink::RenderFrames(std::uint64_t frames)
{
    std::vector<float> block(2 * 1024);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<std::uint64_t>(frames, 1024));
        // Stopped as soon as the file would outgrow what a WAV file holds.
        if ((m_frames + static_cast<std::uint64_t>(n)) * 4 > kMaxWavDataBytes)
            throw std::runtime_error("the music is longer than a WAV file holds (4 GB, about 6 hours 45 minutes)");
        // Both channels share one buffer, left from index 0 and right from index 1, each in steps
        // of 2, which interleaves them as the WAV file needs.
        Fluid().fluid_synth_write_float(m_synth, n, block.data(), 0, 2, block.data(), 1, 2);
        for (int i = 0; i < 2 * n; ++i) m_peak = std::max(m_peak, std::fabs(block[static_cast<size_t>(i)]));
        // A frame here is two floats, 8 bytes. A failed write is only noted, and FinishRendering
        // reports it.
        if (std::fwrite(block.data(), 8, static_cast<size_t>(n), m_samples) != static_cast<size_t>(n))
            m_writeFailed = true;
        m_frames += static_cast<std::uint64_t>(n);
        frames -= static_cast<std::uint64_t>(n);
    }
}

double FluidSynthSink::LevelFor(float peak)
{
    // The loudest sample lands at -3 dBFS; a near-silent rendering is not
    // raised by more than 60 dB.
    constexpr double kTarget = 0.70794578; // 10^(-3/20)
    // Silence has no level to raise, and the negated test also catches a NaN.
    if (!(peak > 0)) return 1.0;
    // A peak of 0.5 gives a gain of about 1.42, a peak of 2 lowers the sound to 0.35, and a peak
    // of 0.0001 would ask for 7079 but gets 1000.
    return std::min(kTarget / double(peak), 1000.0);
}

void FluidSynthSink::WriteScaledSamples()
{
    const double scale = LevelFor(m_peak) * 32767.0;
    std::vector<float> in(2 * 1024);
    std::vector<std::int16_t> out(2 * 1024);
    // Besides going back to the start, this is the repositioning that C requires between writing
    // and reading the same stream.
    std::rewind(m_samples);
    for (std::uint64_t left = m_frames; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<std::uint64_t>(left, 1024));
        if (std::fread(in.data(), 8, n, m_samples) != n) {
            m_writeFailed = true;
            return;
        }
        // The gain already brings the peak to about 23197; the clamp keeps the narrowing to 16
        // bits in range regardless.
        for (size_t i = 0; i < 2 * n; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(std::lround(in[i] * scale), -32767L, 32767L));
        if (std::fwrite(out.data(), 4, n, m_wav) != n) m_writeFailed = true;
        left -= n;
    }
}

void FluidSynthSink::FinishRendering(std::uint64_t tailMicroseconds)
{
    if (!m_wav) return;
    // The notes are released before the tail is rendered, so that it holds their decay. Both need
    // the WAV file still open, and the frame count is final only after them.
    Reset();
    Advance(tailMicroseconds);
    const std::uint64_t bytes = m_frames * 4;
    if (bytes > 0xFFFFFFFFull - 36) m_writeFailed = true;
    if (!m_writeFailed) WriteScaledSamples();
    std::fclose(m_samples);
    m_samples = nullptr;
    std::fseek(m_wav, 0, SEEK_SET);
    WriteWavHeader(m_wav, m_rate, static_cast<std::uint32_t>(bytes));
    // Flushing brings out errors of buffered writes, such as a full disk, while they can still be
    // reported; ferror also covers the header's unchecked writes.
    if (std::fflush(m_wav) != 0 || std::ferror(m_wav)) m_writeFailed = true;
    std::fclose(m_wav);
    // Cleared so that the destructor does not close it again and a second call returns at once.
    m_wav = nullptr;
    // A failed rendering leaves no partial WAV file behind.
    if (m_writeFailed) {
        std::filesystem::remove(m_wavPath);
        throw std::runtime_error("cannot write " + m_wavPath);
    }
}

} // namespace midiout
