/*
 * Streams a one-part test score to disk, header first, then a block per measure, then the closing
 * tags, so memory use does not grow with the measure count. Each note is computed from its measure
 * number and its index alone, so the same count gives the same bytes on every run. A caller needs
 * only the return value to know whether the file can be used.
 */
#pragma once
// The benchmarks' MusicXML score: one part of measures of sixteen notes with
// the usual attributes, directions and notations (about 4.2 kB a measure).
#include <cstdio>
#include <string>

namespace benchxml {

// Writes the score of the given measures to path; false when it cannot.
inline bool WriteScore(int measures, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
               "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 2.0 Partwise//EN\" "
               "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
               "<score-partwise version=\"2.0\">\n  <part-list>\n    <score-part id=\"P1\">"
               "<part-name>Lute</part-name></score-part>\n  </part-list>\n  <part id=\"P1\">\n",
               f);
    const char* steps = "CDEFGAB";
    // Measures count from 1; with zero or fewer the loop is skipped and the part stays empty.
    for (int m = 1; m <= measures; ++m) {
        std::fprintf(f, "    <measure number=\"%d\" width=\"240\">\n", m);
        // Stated once, as attributes hold for later measures. With 4 divisions to a quarter, a
        // duration of 1 is a sixteenth, so sixteen notes fill the 4/4 bar.
        if (m == 1)
            std::fputs("      <attributes><divisions>4</divisions><key><fifths>0</fifths></key>"
                       "<time><beats>4</beats><beat-type>4</beat-type></time>"
                       "<clef><sign>G</sign><line>2</line></clef></attributes>\n",
                       f);
        std::fputs("      <direction placement=\"above\"><direction-type><words>dolce</words>"
                   "</direction-type></direction>\n",
                   f);
        // In measure 1, note 0 takes steps[1], a D in octave 3 on string 1, fret 0. Beams run in
        // fours: begin, two continues, end.
        for (int n = 0; n < 16; ++n)
            std::fprintf(f,
                         "      <note default-x=\"%d\">\n        <pitch><step>%c</step><octave>%d</octave></pitch>\n"
                         "        <duration>1</duration><voice>1</voice><type>16th</type>"
                         "<stem>up</stem><beam number=\"1\">%s</beam>\n"
                         "        <notations><technical><string>%d</string><fret>%d</fret></technical>"
                         "</notations>\n      </note>\n",
                         10 + n * 14, steps[(m + n) % 7], 3 + n % 3,
                         n % 4 == 0   ? "begin"
                         : n % 4 == 3 ? "end"
                                      : "continue",
                         1 + n % 6, n % 5);
        std::fputs("    </measure>\n", f);
    }
    std::fputs("  </part>\n</score-partwise>\n", f);
    // Closing flushes what is still buffered, so a failure at that point also returns false.
    return std::fclose(f) == 0;
}

} // namespace benchxml
