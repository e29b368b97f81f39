#pragma once
// The operations that run over every chord of a staff: what the "Remove
// all" commands, the marked range and the imports ask of the chords, notes
// and events. The window maps its command ids onto them.
enum class StaffOperation {
    kRemoveFingerings,         // every note's fingering
    kRemoveOrnaments,          // every note's ornament
    kRemoveLinks,              // every note's links
    kRemoveVoicingCues,        // the chord's cue flags and the notes' cue options
    kRemoveNoteBeamFormatting, // the chord's cue flags, every option of the notes
    kIndividualNoteValues,     // the low four option bits of every note
    kRemoveLyrics,             // the lyric events
    kRemoveMetaEvents,         // every event
    kRemoveStaticSpaces,       // the voices' static spaces
    kClearForcedBarlines,      // the voices retimed, their bar lines set again
    kAddOffbeatDots,           // the off-beat fingering dots of the first voice
    kClearRangeMarks,          // the begin and end marks of the marked range
    kClearRangeEndMarks,       // range marks that close a range
};
