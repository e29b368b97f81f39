#pragma once
// The one player of short previews from dialogs (a tuning, a string's pitch,
// a patch): made on first use and kept until it is destroyed. It has no
// window: its notices are worked off on a thread of its own, so that its
// stream closes by itself when its events end and never blocks the view's
// player on a device that takes one stream at a time.
#include "midi/player/MidiOutStream.h"

class nChordArray;

// The devices previews open; by default the machine's output device 0.
void SetPreviewDevices(MidiStreamFactory devices, std::function<int()> count = {});
// Stops a preview that is playing; the player stays for the next one.
void StopSharedPreview();
// Stops and deletes the shared player (the tuning dialog's "Stop").
void DestroySharedPreviewPlayer();
bool HasSharedPreviewPlayer();
bool SharedPreviewIsPlaying();

// Plays the notes of a timed voice list, at tempo quarters a minute with
// program on channel 0, after stopping what the preview played before.
// 1 when it started; 0 for nothing to play or a device failure (reported).
int PlayPreviewChords(const nChordArray& chords, int tempo, int program);
// A controller or program change sent at once while a preview plays.
void SendPreviewController(int value, int controller, int channel);

// Makes nTuning::PlayTuning play through the shared player, and
// nTuning::StopPreview stop and delete it.
void InstallTuningPreview();
