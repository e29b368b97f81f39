/*
 * Gives a short smart-pointer type name to each MusicXML element class that the conversion code
 * handles, from the score roots down to notes, lyrics, harmony and frame notes. Every alias comes
 * from one macro, which ties an element's tag constant to the library's class template. The header
 * holds types only, so including it adds no data or functions of its own.
 */
#pragma once
// Handles of the element classes the conversion visitors take.
#include "xmltree/elements/musicxml.h"

namespace MusicXML2 {

// The argument is only ever pasted onto a prefix, so element names that are also common
// identifiers cannot clash: string gives S_string, a SMARTP to the musicxml class for k_string.
// That k_ constant must exist in the included header under the same spelling, or the line does not
// compile. Each use supplies its own semicolon.
#define CORVIN_ELEMENT(name) using S_##name = SMARTP<musicxml<k_##name>>
CORVIN_ELEMENT(score_partwise);
CORVIN_ELEMENT(score_timewise);
CORVIN_ELEMENT(movement_title);
CORVIN_ELEMENT(creator);
CORVIN_ELEMENT(work_title);
CORVIN_ELEMENT(work_number);
CORVIN_ELEMENT(part_list);
CORVIN_ELEMENT(score_part);
CORVIN_ELEMENT(part_name);
CORVIN_ELEMENT(midi_instrument);
CORVIN_ELEMENT(midi_program);
CORVIN_ELEMENT(part);
CORVIN_ELEMENT(measure);
CORVIN_ELEMENT(attributes);
CORVIN_ELEMENT(divisions);
CORVIN_ELEMENT(key);
CORVIN_ELEMENT(fifths);
CORVIN_ELEMENT(time);
CORVIN_ELEMENT(beats);
CORVIN_ELEMENT(beat_type);
CORVIN_ELEMENT(senza_misura);
CORVIN_ELEMENT(staves);
CORVIN_ELEMENT(clef);
CORVIN_ELEMENT(sign);
CORVIN_ELEMENT(line);
CORVIN_ELEMENT(clef_octave_change);
CORVIN_ELEMENT(staff_details);
CORVIN_ELEMENT(staff_tuning);
CORVIN_ELEMENT(tuning_step);
CORVIN_ELEMENT(tuning_alter);
CORVIN_ELEMENT(tuning_octave);
CORVIN_ELEMENT(capo);
CORVIN_ELEMENT(note);
CORVIN_ELEMENT(chord);
CORVIN_ELEMENT(grace);
CORVIN_ELEMENT(cue);
CORVIN_ELEMENT(rest);
CORVIN_ELEMENT(pitch);
CORVIN_ELEMENT(unpitched);
CORVIN_ELEMENT(step);
CORVIN_ELEMENT(alter);
CORVIN_ELEMENT(octave);
CORVIN_ELEMENT(display_step);
CORVIN_ELEMENT(display_octave);
CORVIN_ELEMENT(duration);
CORVIN_ELEMENT(type);
CORVIN_ELEMENT(dot);
CORVIN_ELEMENT(time_modification);
CORVIN_ELEMENT(actual_notes);
CORVIN_ELEMENT(normal_notes);
CORVIN_ELEMENT(tie);
CORVIN_ELEMENT(slur);
CORVIN_ELEMENT(staff);
CORVIN_ELEMENT(voice);
CORVIN_ELEMENT(accidental);
CORVIN_ELEMENT(string);
CORVIN_ELEMENT(fret);
CORVIN_ELEMENT(fermata);
CORVIN_ELEMENT(lyric);
CORVIN_ELEMENT(syllabic);
CORVIN_ELEMENT(elision);
CORVIN_ELEMENT(text);
CORVIN_ELEMENT(backup);
CORVIN_ELEMENT(forward);
CORVIN_ELEMENT(direction);
CORVIN_ELEMENT(words);
CORVIN_ELEMENT(dynamics);
CORVIN_ELEMENT(metronome);
CORVIN_ELEMENT(beat_unit);
CORVIN_ELEMENT(beat_unit_dot);
CORVIN_ELEMENT(per_minute);
CORVIN_ELEMENT(sound);
CORVIN_ELEMENT(barline);
CORVIN_ELEMENT(bar_style);
CORVIN_ELEMENT(repeat);
CORVIN_ELEMENT(ending);
CORVIN_ELEMENT(harmony);
CORVIN_ELEMENT(root_step);
CORVIN_ELEMENT(root_alter);
CORVIN_ELEMENT(kind);
CORVIN_ELEMENT(bass_step);
CORVIN_ELEMENT(bass_alter);
CORVIN_ELEMENT(frame_note);
#undef CORVIN_ELEMENT

} // namespace MusicXML2
