#pragma once
// The sound library's functions that the MIDI output uses, loaded when
// first needed: commands and programs that never sound do not load it.
#include "framework/core/LoadedLibrary.h"

#include <alsa/asoundlib.h>

namespace midiout {

// clang-format off
#define CORVIN_ALSA_FUNCTIONS(X)                                                                                    \
    X(snd_lib_error_set_handler) X(snd_seq_open) X(snd_seq_close) X(snd_seq_client_id)                             \
    X(snd_seq_set_client_name) X(snd_seq_create_simple_port) X(snd_seq_connect_to) X(snd_seq_event_output_direct) \
    X(snd_seq_query_next_client) X(snd_seq_query_next_port) X(snd_seq_client_info_sizeof)                          \
    X(snd_seq_client_info_set_client) X(snd_seq_client_info_get_client) X(snd_seq_client_info_get_name)           \
    X(snd_seq_port_info_sizeof) X(snd_seq_port_info_set_client) X(snd_seq_port_info_set_port)                     \
    X(snd_seq_port_info_get_port) X(snd_seq_port_info_get_name) X(snd_seq_port_info_get_capability)               \
    X(snd_midi_event_new) X(snd_midi_event_free) X(snd_midi_event_no_status) X(snd_midi_event_reset_encode)        \
    X(snd_midi_event_encode)
// clang-format on

struct AlsaLibrary {
    CORVIN_ALSA_FUNCTIONS(CORVIN_LIBRARY_POINTER)
};

// Throws std::runtime_error when the library or one of its functions is missing.
const AlsaLibrary& Alsa();

} // namespace midiout
