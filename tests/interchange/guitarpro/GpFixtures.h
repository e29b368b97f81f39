#pragma once
// Small Guitar Pro files laid out by hand, one per layout, with the offsets
// of the fields that the damage tests overwrite.
#include "GpBytes.h"

namespace gptest {

struct Marks {
    std::size_t measures = 0, tracks = 0, strings = 0, tuning = 0, port = 0, channel = 0;
    std::size_t beats = 0, duration = 0, noteType = 0, chordFormat = 0, ibsLength = 0;
    std::size_t bendCount = 0, harmonicKind = 0;
};

// Version 3: two 6-string bars with a key change, a repeat, a marker, a rest,
// a tie, an old-format chord, a mix table and a dead note with a grace note.
inline Bytes MakeV3(Marks& m)
{
    Bytes f;
    f.fs("FICHIER GUITAR PRO v3.00", 30);
    m.ibsLength = f.size();
    f.ibs("Title").ibs("Sub").ibs("Artist").ibs("Album").ibs("Author").ibs("(c) 2001").ibs("Tabber").ibs("Play it");
    f.i32(1).ibs("a notice line");
    f.u8(0);    // triplet feel
    f.i32(120); // tempo
    f.i32(-2);  // key
    f.channels();
    m.measures = f.size();
    f.i32(2);
    m.tracks = f.size();
    f.i32(1);
    // Bar 1: 3/4 and three flats (version 3 files may carry a key).
    f.u8(0x01 | 0x02 | 0x40).u8(3).u8(4).u8(0xFD).u8(0);
    // Bar 2: repeat begin and end (one repeat), marker, double bar.
    f.u8(0x04 | 0x08 | 0x20 | 0x80).u8(1).ibs("Verse").u8(255).u8(0).u8(0).u8(0);
    // Track: flags, name, strings, seven tuning slots, port, channel, effect channel, frets, capo, colour.
    f.u8(0).fs("Lute", 40);
    m.strings = f.size();
    f.i32(6);
    m.tuning = f.size();
    for (int p : {64, 59, 55, 50, 45, 40, -1}) f.i32(p);
    m.port = f.size();
    f.i32(1);
    m.channel = f.size();
    f.i32(3).i32(4).i32(24).i32(0).i32(0);
    // Bar 1: a dotted quarter on strings 1 and 6, then an eighth rest.
    m.beats = f.size();
    f.i32(2);
    f.u8(0x01);
    m.duration = f.size();
    f.u8(0).u8(0x42);
    f.u8(0x20);
    m.noteType = f.size();
    f.u8(1).u8(3);                          // string 1: normal, fret 3
    f.u8(0x20 | 0x08).u8(1).u8(0).u8(0x02); // string 6: fret 0, hammer-on
    f.u8(0x40).u8(2).u8(1).u8(0);           // rest
    // Bar 2: a tie on string 1 (stored fret 0), then a triplet eighth.
    f.i32(2);
    f.u8(0x00).u8(0).u8(0x40).u8(0x20).u8(2).u8(0);
    f.u8(0x02 | 0x04 | 0x08 | 0x10 | 0x20).u8(1).i32(3);
    m.chordFormat = f.size();
    f.u8(0).ibs("G7").i32(1);
    for (int fr : {1, 0, 0, 0, 2, 3}) f.i32(fr);
    f.ibs("beat text");
    f.u8(0x04 | 0x20 | 0x40).u8(0).i32(50).u8(0).u8(3); // harmonic on the beat, tremolo bar, stroke
    // Mix table: instrument unchanged, volume 10, tempo 90; transitions for both.
    f.u8(0xFF).u8(10).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).i32(90).u8(0).u8(0);
    f.u8(0x10);                                       // string 3
    f.u8(0x20 | 0x01 | 0x10 | 0x08).u8(3);            // dead note
    f.u8(2).u8(3);                                    // own duration: sixteenth triplet
    f.u8(9);                                          // dynamics out of range
    f.u8(0xFF);                                       // fret -1
    f.u8(0x10 | 0x08 | 0x04).u8(5).u8(6).u8(1).u8(2); // grace, let ring, slide
    f.zeros(4);                                       // trailing zeros Guitar Pro 3 writes
    return f;
}

// Version 4.06: bar header field order, lyrics, every note effect, a chord
// diagram of the version 4 kind, beat effects with a tremolo bar, a 4-string
// track with a note above its strings.
inline Bytes MakeV4(Marks& m)
{
    Bytes f;
    f.fs("FICHIER GUITAR PRO v4.06", 30);
    f.ibs("Song4").ibs("").ibs("").ibs("").ibs("Composer4").ibs("").ibs("").ibs("");
    f.i32(0).u8(1);
    f.i32(1).i32(1).is("Hel-lo big+world\r\nend");
    for (int i = 0; i < 4; ++i) f.i32(1).is("");
    f.i32(100).i32(0).u8(0);
    f.channels();
    m.measures = f.size();
    f.i32(2);
    m.tracks = f.size();
    f.i32(1);
    // 3/4, end of repeat (2 repeats), second ending, marker, 4 sharps minor.
    f.u8(0x01 | 0x02 | 0x08 | 0x10 | 0x20 | 0x40).u8(3).u8(4).u8(2).u8(2).ibs("Intro").zeros(4).u8(4).u8(1);
    f.u8(0x00);
    f.u8(0).fs("Bass", 40).i32(4);
    for (int p : {43, 38, 33, 28, -1, -1, -1}) f.i32(p);
    f.i32(1).i32(3).i32(4).i32(24).i32(0).zeros(4);
    m.beats = f.size();
    f.i32(5);
    // Beat 1: one note with all the effects.
    f.u8(0x00).u8(0).u8(0x40);
    f.u8(0x20 | 0x40 | 0x10 | 0x80 | 0x08).u8(1).u8(7).u8(5).u8(1).u8(2);
    f.u8(0x01 | 0x10 | 0x08).u8(0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20);
    f.u8(1).i32(100);
    m.bendCount = f.size();
    f.i32(2).i32(0).i32(0).u8(0).i32(60).i32(100).u8(0); // bend
    f.u8(0xFF).u8(6).u8(1).u8(2);                        // grace note, dead
    f.u8(2);                                             // tremolo picking
    f.u8(2);                                             // legato slide
    f.u8(1);                                             // natural harmonic
    f.u8(7).u8(1);                                       // trill
    // Beat 2: rest. Beat 3: tie on string 1 (stored fret 0).
    f.u8(0x40).u8(2).u8(0).u8(0);
    f.u8(0x00).u8(0).u8(0x40).u8(0x20).u8(2).u8(0);
    // Beat 4: chord "Am", beat effects, a mix table changing the instrument.
    f.u8(0x02 | 0x08 | 0x10).u8(0);
    f.u8(1).zeros(16).fs("Am", 22).zeros(67);
    f.u8(0x20 | 0x40).u8(0x04 | 0x02).u8(1);
    f.u8(6).i32(-50).i32(1).i32(30).i32(-50).u8(0); // tremolo bar
    f.u8(3).u8(0).u8(1);                            // stroke, pick stroke
    f.u8(5).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).i32(-1).u8(0);
    f.u8(0x20).u8(0x20).u8(1).u8(2); // string 2, fret 2
    // Beat 5: a note without type or fret, and one on string 6 of a 4-string track.
    f.u8(0x00).u8(0).u8(0x08 | 0x02);
    f.u8(0x00);
    f.u8(0x20).u8(1).u8(9);
    // Bar 2: one empty beat.
    f.i32(1).u8(0x40).u8(0).u8(0).u8(0);
    return f;
}

// Version 5.10: two voices, the version 5 header order, the track record's
// sound settings, version 5 note fields and mix table.
inline Bytes MakeV5(Marks& m)
{
    Bytes f;
    f.fs("FICHIER GUITAR PRO v5.10", 30);
    f.ibs("Five").ibs("").ibs("Band").ibs("").ibs("Lyricist").ibs("Composer5").ibs("").ibs("").ibs("");
    f.i32(0);
    f.i32(0);
    for (int i = 0; i < 5; ++i) f.i32(1).is("");
    f.i32(100).i32(0).zeros(11); // master effect
    for (int v : {210, 297, 10, 10, 15, 10, 100}) f.i32(v);
    f.i16(0x1FF);
    for (int i = 0; i < 10; ++i) f.ibs("%TITLE%");
    f.ibs("Moderate").i32(96).u8(0);
    f.i32(-1).u8(0); // key: one flat, octave
    f.channels();
    for (int i = 0; i < 19; ++i) f.i16(-1);
    f.i32(0);
    m.measures = f.size();
    f.i32(2);
    m.tracks = f.size();
    f.i32(1);
    // 3/4, end of repeat (two passes), marker, 4 sharps minor, beams, ending mask 0x02.
    f.u8(0x01 | 0x02 | 0x08 | 0x10 | 0x20 | 0x40).u8(3).u8(4).u8(2).ibs("Solo").zeros(4).u8(4).u8(1);
    f.u8(2).u8(2).u8(2).u8(0).u8(0x02).u8(0).u8(0);
    f.u8(0x10).u8(0x05).u8(1).u8(0); // endings 1 and 3
    f.u8(0x08).fs("Gtr", 40).i32(6);
    for (int p : {64, 59, 55, 50, 45, 40, 0}) f.i32(p);
    f.i32(1).i32(1).i32(2).i32(24).i32(0).zeros(4);
    f.u8(0x03).u8(0x01).u8(0).u8(0).u8(0).i32(0).i32(0).i32(100);
    for (int i = 1; i <= 10; ++i) f.u8(i);
    f.u8(255).u8(3).i32(-1).i32(-1).i32(-1).i32(-1);
    f.zeros(4).ibs("Acoustic - Default").ibs("Acoustic Tones");
    // Bar 1: padding, voice 1 with two beats, voice 2 with one.
    f.u8(0);
    m.beats = f.size();
    f.i32(2);
    f.u8(0x00).u8(0).u8(0x40);
    f.u8(0x20 | 0x10 | 0x80 | 0x01 | 0x08).u8(1).u8(4).u8(12).u8(0).u8(3);
    f.zeros(6).u8(0xE0).u8(0x3F); // duration percent 0.5
    f.u8(0);                      // more note flags
    f.u8(0x10).u8(0x08 | 0x10);
    f.u8(3).u8(6).u8(1).u8(2).u8(0x02); // grace note on the beat
    f.u8(0x02);                         // legato slide
    m.harmonicKind = f.size();
    f.u8(2).u8(7).u8(0).u8(1); // artificial harmonic
    f.i16(0x0800).u8(1);       // beat flags with a beam break byte
    f.u8(0x10).u8(1);
    f.u8(0xFF).i32(-1).i32(-1).i32(-1).i32(-1);
    f.u8(12).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).ibs("").i32(120).u8(0).u8(0).u8(0).u8(0).u8(0xFF);
    f.ibs("").ibs("");
    f.u8(0x04).u8(0x20).u8(1).u8(7).u8(0).i16(0);
    f.i32(1).u8(0x00).u8(0xFF).u8(0x02).u8(0x20).u8(2).u8(5).u8(0).i16(0);
    // Bar 2: voice 1 one empty beat, voice 2 none.
    f.u8(0).i32(1).u8(0x40).u8(0).u8(0).u8(0).i16(0).i32(0);
    return f;
}

// Version 3: one 7-string track of plain quarter-note beats, each with the
// given number of open-string notes.
inline Bytes MakeV3Plain(int measures, int beatsPerMeasure, int notesPerBeat)
{
    Bytes f;
    f.fs("FICHIER GUITAR PRO v3.00", 30);
    for (int i = 0; i < 8; ++i) f.ibs("");
    f.i32(0).u8(0).i32(120).i32(0).channels();
    f.i32(measures).i32(1);
    for (int m = 0; m < measures; ++m) f.u8(0);
    f.u8(0).fs("", 40).i32(7);
    for (int p : {64, 59, 55, 50, 45, 40, 35}) f.i32(p);
    f.i32(1).i32(1).i32(2).i32(24).i32(0).zeros(4);
    const int mask = (1 << 7) - (1 << (7 - notesPerBeat));
    for (int m = 0; m < measures; ++m) {
        f.i32(beatsPerMeasure);
        for (int b = 0; b < beatsPerMeasure; ++b) {
            f.u8(0).u8(0).u8(mask);
            for (int n = 0; n < notesPerBeat; ++n) f.u8(0);
        }
    }
    return f;
}

} // namespace gptest
