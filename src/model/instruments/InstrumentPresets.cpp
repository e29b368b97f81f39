/*
 * Holds two constant tables, the built-in instrument presets and the display names of the General
 * MIDI programs, and gives access to both by index. A preset's program number is also an index
 * into the names: 24 gives "25. Acoustic Guitar (nylon)". The two lookups treat a bad index
 * differently, one raising an error and the other returning an empty text. Both hand out static
 * data, which callers neither free nor change.
 */
#include "model/instruments/InstrumentPresets.h"

#include "framework/core/Exceptions.h"

namespace {
// Row order matters: the MIDI import tries the rows from index 0 and takes the first tuning that
// plays the track. It skips a tuning text it has already tried, so of the first five rows, which
// share one, it tries just the first. A row added here needs a higher kInstrumentPresetCount; with
// too few rows the rest would be zero-filled, and the import builds a string from the tuning
// pointer, which must not be null. In the first row, layout {12, 0, 6, 30, ...} means 12 points,
// style 0, six line courses and 3.0 mm spacing.
constexpr stInstrumentPreset kPresets[kInstrumentPresetCount] = {
    {u"Renaissance lute in G (vieil ton)", 1, u"GDAFCGFEDCBAG", u"CV_Orlevant", {12, 0, 6, 30, 0, 0, 1, 0}, 6, 24, 0},
    {u"Italian Renaissance lute in G", 1, u"GDAFCGFEDCBAG", u"CV_Pemrose", {12, 2, 6, 30, 1, 0, 1, 1}, 6, 24, 0},
    {u"Spanish Renaissance lute in G", 1, u"GDAFCGFEDCBAG", u"CV_Pemrose", {12, 1, 6, 27, 1, 0, 1, 1}, 6, 24, 0},
    {u"English Renaissance in G (linked flags)", 1, u"GDAFCGFEDCBAG", u"CV_Orlevant", {12, 0, 6, 27, 6, 1, 1, 1}, 6, 24, 0},
    {u"Sorvane in G - numbered bourdons", 1, u"GDAFCGFEDCBAG", u"CV_Pemrose", {12, 3, 6, 27, 6, 1, 1, 1}, 6, 24, 0},
    {u"Renaissance in A", 1, u"AEBGDAGFEDCBA", u"CV_Orlevant", {12, 0, 6, 27, 6, 1, 1, 1}, 6, 24, 0},
    {u"Bass lute in D", 1, u"DAECGDCBAGFEDC", u"CV_Orlevant", {12, 0, 6, 27, 6, 1, 1, 1}, 6, 46, 0},
    {u"Renaissance guitar", 1, u"EBGD", u"CV_Orlevant", {12, 0, 4, 25, 4, 0, 1, 1}, 0, 24, 4},
    {u"Bandora", 1, u"EBGDAG", u"CV_Orlevant", {12, 0, 6, 25, 7, 0, 1, 1}, 0, 25, 6},
    {u"English 4-course Cittern", 1, u"EDGB", u"CV_Orlevant", {12, 0, 4, 25, 7, 0, 1, 1}, 0, 25, 6},
    {u"Violin", 0, u"GDAE", u"CV_Orlevant", {12, 0, 4, 25, 1, 0, 1, 1}, 0, 40, 7},
    {u"Viola da gamba", 1, u"DAECGDC", u"CV_Orlevant", {12, 0, 6, 25, 6, 0, 0, 0}, 1, 42, 5},
};

// The number inside each text is one higher than its index, so index 0 holds "1.  Acoustic Grand
// Piano". Entries must stay in program order, since nothing looks at the printed number.
constexpr const char16_t* kGeneralMidiNames[128] = {
    u"1.  Acoustic Grand Piano", u"2.  Bright Acoustic Piano", u"3.  Electric Grand Piano", u"4.  Honky-tonk Piano",
    u"5.  Electric Piano 1", u"6.  Electric Piano 2", u"7.  Harpsichord", u"8.  Clavinet",
    u"9.  Celesta", u"10. Glockenspiel", u"11. Music Box", u"12. Vibraphone",
    u"13. Marimba", u"14. Xylophone", u"15. Tubular Bells", u"16. Dulcimer",
    u"17. Drawbar Organ", u"18. Percussive Organ", u"19. Rock Organ", u"20. Church Organ",
    u"21. Reed Organ", u"22. Accordion", u"23. Harmonica", u"24. Tango Accordion",
    u"25. Acoustic Guitar (nylon)", u"26. Acoustic Guitar (steel)", u"27. Electric Guitar (jazz)", u"28. Electric Guitar (clean)",
    u"29. Electric Guitar (muted)", u"30. Overdriven Guitar", u"31. Distortion Guitar", u"32. Guitar harmonics",
    u"33. Acoustic Bass", u"34. Electric Bass (finger)", u"35. Electric Bass (pick)", u"36. Fretless Bass",
    u"37. Slap Bass 1", u"38. Slap Bass 2", u"39. Synth Bass 1", u"40. Synth Bass 2",
    u"41. Violin", u"42. Viola", u"43. Cello", u"44. Contrabass",
    u"45. Tremolo Strings", u"46. Pizzicato Strings", u"47. Orchestral Harp", u"48. Timpani",
    u"49. String Ensemble 1", u"50. String Ensemble 2", u"51. SynthStrings 1", u"52. SynthStrings 2",
    u"53. Choir Aahs", u"54. Voice Oohs", u"55. Synth Voice", u"56. Orchestra Hit",
    u"57. Trumpet", u"58. Trombone ", u"59. Tuba ", u"60. Muted Trumpet ",
    u"61. French Horn ", u"62. Brass Section ", u"63. SynthBrass 1 ", u"64. SynthBrass 2 ",
    u"65. Soprano Sax", u"66. Alto Sax", u"67. Tenor Sax", u"68. Baritone Sax",
    u"69. Oboe", u"70. English Horn", u"71. Bassoon", u"72. Clarinet",
    u"73. Piccolo", u"74. Flute", u"75. Recorder", u"76. Pan Flute",
    u"77. Blown Bottle", u"78. Shakuhachi", u"79. Whistle", u"80. Ocarina",
    u"81. Lead 1 (square)", u"82. Lead 2 (sawtooth)", u"83. Lead 3 (calliope)", u"84. Lead 4 (chiff)",
    u"85. Lead 5 (charang)", u"86. Lead 6 (voice)", u"87. Lead 7 (fifths)", u"88. Lead 8 (bass + lead)",
    u"89. Pad 1 (new age)", u"90. Pad 2 (warm)", u"91. Pad 3 (polysynth)", u"92. Pad 4 (choir)",
    u"93. Pad 5 (bowed)", u"94. Pad 6 (metallic)", u"95. Pad 7 (halo)", u"96. Pad 8 (sweep)",
    u"97. FX 1 (rain)", u"98. FX 2 (soundtrack)", u"99. FX 3 (crystal)", u"100. FX 4 (atmosphere)",
    u"101. FX 5 (brightness)", u"102. FX 6 (goblins)", u"103. FX 7 (echoes)", u"104. FX 8 (sci-fi)",
    u"105. Sitar", u"106. Banjo", u"107. Shamisen", u"108. Koto",
    u"109. Kalimba", u"110. Bag pipe", u"111. Fiddle", u"112. Shanai",
    u"113. Tinkle Bell", u"114. Agogo", u"115. Steel Drums", u"116. Woodblock",
    u"117. Taiko Drum", u"118. Melodic Tom", u"119. Synth Drum", u"120. Reverse Cymbal",
    u"121. Guitar Fret Noise", u"122. Breath Noise", u"123. Seashore", u"124. Bird Tweet",
    u"125. Telephone Ring", u"126. Helicopter", u"127. Applause", u"128. Gunshot",
};
} // namespace

// The reference points into the static table, so it stays valid for the whole run.
const stInstrumentPreset& GetInstrumentPreset(int index)
{
    // Must come before the table access, which has no bounds check of its own.
    CheckIndex(index, kInstrumentPresetCount, "instrument preset");
    return kPresets[index];
}

const char16_t* GeneralMidiProgramName(int program)
{
    // Both ends are tested because program is signed: -1 and 128 give the empty text, 127 gives
    // "128. Gunshot". The result is never null.
    return program >= 0 && program < 128 ? kGeneralMidiNames[program] : u"";
}
