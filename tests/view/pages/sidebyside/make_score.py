#!/usr/bin/env python3
"""Writes a partwise MusicXML score of several parts for printing tests:
every bar numbered, every note of the first part carrying a numbered lyric
syllable, a title, a composer, words directions and a chord name."""
import sys

def score(parts, measures, title="Sonata Seconda", composer="Anonimo"):
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
           '<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 2.0 Partwise//EN" '
           '"http://www.musicxml.org/dtds/partwise.dtd">',
           '<score-partwise version="2.0">',
           f'<work><work-title>{title}</work-title></work>',
           f'<identification><creator type="composer">{composer}</creator></identification>',
           '<part-list>']
    for p in range(parts):
        out.append(f'<score-part id="P{p + 1}"><part-name>Voice {p + 1}</part-name></score-part>')
    out.append('</part-list>')
    steps = "CDEFGAB"
    for p in range(parts):
        out.append(f'<part id="P{p + 1}">')
        for m in range(1, measures + 1):
            out.append(f'<measure number="{m}">')
            if m == 1:
                out.append('<attributes><divisions>1</divisions><key><fifths>0</fifths></key>'
                           '<time><beats>4</beats><beat-type>4</beat-type></time>'
                           f'<clef><sign>G</sign><line>2</line></clef></attributes>')
                if p == 0:
                    out.append('<direction placement="above"><direction-type>'
                               '<words>Tuning D-A-D-G-B-D, Capo 4th fret</words></direction-type></direction>')
            for n in range(4):
                step = steps[(m + n + p * 2) % 7]
                octave = 4 if p == 0 else 3
                out.append(f'<note><pitch><step>{step}</step><octave>{octave}</octave></pitch>'
                           '<duration>1</duration><voice>1</voice><type>quarter</type>')
                if p == 0:
                    out.append(f'<lyric number="1"><syllabic>single</syllabic><text>la{m}x{n + 1}</text></lyric>')
                out.append('</note>')
            out.append('</measure>')
        out.append('</part>')
    out.append('</score-partwise>')
    return "\n".join(out) + "\n"

if __name__ == "__main__":
    parts = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    measures = int(sys.argv[2]) if len(sys.argv) > 2 else 120
    sys.stdout.write(score(parts, measures))
