// Crowded chords printed: no two signs drawn over each other. The boxes are
// the ink of what was drawn (letters and glyphs by their outlines, lines by
// their pens), per draw group, so that a letter and the sign beside it are
// told apart.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainterPath>
#include <QRawFont>

#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "StaffFixtures.h"
#include "document/settings/PageSettings.h"
#include "framework/gdi/BoundsDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "support/ReferenceImage.h"
#include "view/staff/StaffDraw.h"
#include "view/staff/StaffLayout.h"
#include "view/staff/SystemImage.h"

namespace {

using stafffix::Section;

// Text boxes are the ink of the glyphs, not their cells.
class InkBoundsDC : public CBoundsDC {
public:
    InkBoundsDC(int dpi, CDC* measure) : CBoundsDC(dpi, dpi, true, CSize(20000, 20000), measure) {}

protected:
    void DoTextOut(CPoint ref, const CString& text, const LOGFONT& font) override
    {
        if (text.IsEmpty()) return;
        const QString s = QString::fromUtf16(text.str().data(), static_cast<qsizetype>(text.str().size()));
        QRectF ink;
        double width = 0, ascent = 0, descent = 0;
        if (const QRawFont raw = MusicRunFont(font); raw.isValid()) {
            const QList<quint32> glyphs = raw.glyphIndexesForString(s);
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                ink |= raw.pathForGlyph(glyphs[i]).boundingRect().translated(width, 0);
                width += advances[i].x();
            }
            ascent = raw.ascent();
            descent = raw.descent();
        } else {
            const QFontMetricsF m(CPainterDC::MakeQFont(font));
            ink = m.tightBoundingRect(s);
            width = m.horizontalAdvance(s);
            ascent = m.ascent();
            descent = m.descent();
        }
        if (ink.isEmpty()) return;
        const QPointF at =
            QPointF(ref.x, ref.y) + TextAlignmentOffset(CurrentState().textAlign, width, ascent, descent);
        const QRectF r = ink.translated(at);
        DoFillRect(CRect(static_cast<int>(std::floor(r.left())), static_cast<int>(std::floor(r.top())),
                         static_cast<int>(std::ceil(r.right())), static_cast<int>(std::ceil(r.bottom()))),
                   CBrush());
    }
};

// The signs whose ink is checked: each drawn in a group of its own.
bool IsSign(const std::string& kind)
{
    for (const char* k : {"letter", "fingering", "ornament", "flag", "tuplet", "event", "marking", "sign", "figure"})
        if (kind == k) return true;
    return false;
}

bool Encloses(const std::vector<CBoundsDC::Box>& boxes, int outer, int inner)
{
    for (int p = boxes[static_cast<size_t>(inner)].parent; p >= 0; p = boxes[static_cast<size_t>(p)].parent)
        if (p == outer) return true;
    return false;
}

// The chord a box was drawn for, -1 outside any.
int ChordOf(const std::vector<CBoundsDC::Box>& boxes, int i)
{
    for (int p = boxes[static_cast<size_t>(i)].parent; p >= 0; p = boxes[static_cast<size_t>(p)].parent)
        if (std::string(boxes[static_cast<size_t>(p)].group.kind) == "chord") return p;
    return -1;
}

// A chord's own letters stand one above the other by the line spacing the
// instrument sets; what is checked is everything around them.
bool LettersOfOneChord(const std::vector<CBoundsDC::Box>& boxes, int i, int j)
{
    const auto letter = [&](int k) { return std::string(boxes[static_cast<size_t>(k)].group.kind) == "letter"; };
    return letter(i) && letter(j) && ChordOf(boxes, i) >= 0 && ChordOf(boxes, i) == ChordOf(boxes, j);
}

std::string Name(const CBoundsDC::Box& b)
{
    std::ostringstream s;
    s << b.group.kind << " " << b.group.index << " [" << b.rect.left << "," << b.rect.top << " " << b.rect.right << ","
      << b.rect.bottom << "]";
    return s.str();
}

// Each pair of signs whose ink meets, one line each.
std::string Overlaps(const CBoundsDC& dc)
{
    const std::vector<CBoundsDC::Box>& boxes = dc.Groups();
    std::string out;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!IsSign(boxes[i].group.kind) || boxes[i].rect.IsRectEmpty()) continue;
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (!IsSign(boxes[j].group.kind) || boxes[j].rect.IsRectEmpty()) continue;
            if (Encloses(boxes, static_cast<int>(i), static_cast<int>(j)) ||
                Encloses(boxes, static_cast<int>(j), static_cast<int>(i)) ||
                LettersOfOneChord(boxes, static_cast<int>(i), static_cast<int>(j)))
                continue;
            CRect both;
            if (both.IntersectRect(boxes[i].rect, boxes[j].rect))
                out += Name(boxes[i]) + " meets " + Name(boxes[j]) + "\n";
        }
    }
    return out;
}

CMetaEvent* Event(nChord* c, int type, const char* text, int v1 = 0, int v2 = 0, int v3 = 0)
{
    auto* e = new CMetaEvent(type, CString(text), v1, v2, v3);
    c->events.Add(e);
    return e;
}

struct Crowd {
    const char* name;
    std::function<void(Section&)> build;
    bool proportional = false;
};

void Lute13(CInstrumentDlg& d)
{
    stafffix::Lute(d, "GDAFCGFEDCBAG", 6);
    stafffix::Staff(d, true);
}

// A 13-course lute over a guitar, one system.
void LuteAndGuitar(Section& f)
{
    f.Parts(2);
    Lute13(f.Def(0));
    stafffix::Lute(f.Def(1), "EBGDAE", 6, CTabInstrument::styleModern);
    stafffix::Staff(f.Def(1), true);
    f.System();
}

// A guitar part under a 13-course lute's part, the lute's diapasons over
// the guitar's flags.
void GuitarUnderLute(Section& f)
{
    LuteAndGuitar(f);
    f.Voices(0, "3:5/0,9/0,12/0 3:5/2,11/0 3:4/0,10/0 3:5/0,8/0,12/0 |");
    f.Voices(1, "4:0/0 4:1/2 4:2/0 5:0/0 5:1/2 5:2/0 5:0/2 3:3/2 |");
}

// A syllable under each slot of the voice; an empty one for a bar line.
void Syllables(nChordArray& v, const std::vector<const char*>& words)
{
    for (size_t i = 0; i < words.size(); ++i)
        if (*words[i]) Event(v.GetAt(static_cast<int>(i)), MetaType::Lyric, words[i]);
}

// Syllables wider than the room their chords leave them.
void LongSyllables(Section& f)
{
    Lute13(f.Def());
    f.Voices(0, "4:0/2 4:0/3 4:1/0 4:0/0 | 4:0/2 4:1/0 4:0/3 4:2/0 | 4:0/0 4:1/2 |");
    Syllables(f.Part().m_voice1, {"Benedictus", "qui", "venit", "Hosanna", "", "excelsis", "Sanctissima", "Dominus",
                                  "Sabaoth", "", "gloria", "tua"});
}

// Two parts whose bars hold different numbers of chords, both with long syllables.
void LongSyllablesOfTwoParts(Section& f)
{
    LuteAndGuitar(f);
    f.Voices(0, "3:0/2 3:0/3 | 4:1/0 4:0/0 4:0/2 4:1/0 | 3:0/3 3:2/0 |");
    f.Voices(1, "4:0/0 4:1/2 4:2/0 4:0/0 | 3:1/2 3:2/0 | 4:0/2 4:3/2 4:0/0 4:1/0 |");
    Syllables(f.Part(0).m_voice1, {"Miserere", "nobis", "", "Agnus", "Dei", "qui", "tollis", "", "peccata", "mundi"});
    Syllables(f.Part(1).m_voice1, {"Kyrie", "eleison", "Christe", "eleison", "", "Domine", "Deus", "", "Laudamus", "te",
                                   "benedicimus", "te"});
}

// A bar of half notes beside one of sixteenths under long syllables: the
// line cannot widen the short notes' bar as a whole.
void LongSyllablesInALongBar(Section& f)
{
    Lute13(f.Def());
    f.Voices(0, "2:0/2 2:0/3 | 5:1/0 5:0/0 5:0/2 5:1/0 5:0/3 5:2/0 5:0/0 5:1/2 5:0/2 5:0/3 5:1/0 5:0/0 5:0/2 5:1/0 "
                "5:0/3 5:2/0 |");
    Syllables(f.Part().m_voice1, {"Ave", "Maria", "", "gratia", "et", "plena", "in", "tecum", "et", "Jesus", "in",
                                  "fructus", "et", "ventris", "in", "Sancta", "et", "Domine", "in"});
}

// Words of many syllables under sixteenths: their hyphens in the gaps.
void HyphenatedWords(Section& f)
{
    Lute13(f.Def());
    f.Voices(0, "5:0/2 5:0/3 5:1/0 5:0/0 4:0/2 4:1/0 | 5:0/3 5:2/0 5:0/0 5:1/2 4:0/2 4:1/0 |");
    Syllables(f.Part().m_voice1,
              {"Be-", "ne-", "dic-", "tus", "Glo-", "ri-", "", "a", "Ho-", "san-", "na", "ex-", "cel-"});
}

const Crowd kCrowds[] = {
    {"lyrics under letters and diapasons",
     [](Section& f) {
         Lute13(f.Def());
         f.Voices(0, "3:0/2,1/0,2/1,3/3,4/2,5/0 3:5/3,6/0 3:5/2,7/0,9/0 3:4/0,8/0,11/0,12/0 | 2:5/1,10/0 2:5/5 |");
         const char* words[] = {"Fla", "vi", "us", "ge", "", "Lam", "ma"};
         for (int i = 0; i < 7; ++i)
             if (*words[i]) Event(f.Part().m_voice1.GetAt(i), MetaType::Lyric, words[i]);
     }},
    {"fingering dots and ornaments under letters, with lyrics",
     [](Section& f) {
         Lute13(f.Def());
         f.Voices(0, "4:5/0,4/2 4:5/2 4:4/0 4:5/3,3/2 | 3:5/0,7/0 3:5/1 |");
         nChordArray& v = f.Part().m_voice1;
         v.GetAt(0)->notes.GetAt(0)->fingering = 1;
         v.GetAt(1)->notes.GetAt(0)->fingering = 2;
         v.GetAt(2)->notes.GetAt(0)->fingering = 3;
         v.GetAt(3)->notes.GetAt(0)->fingering = 3;
         for (int i : {0, 1, 2, 3, 5, 6}) Event(v.GetAt(i), MetaType::Lyric, "la");
     }},
    {"words over the top course",
     [](Section& f) {
         Lute13(f.Def());
         f.Voices(0, "3:0/2,1/0 3:0/3 3:1/2 3:0/0 |");
         Event(f.Part().m_voice1.GetAt(0), MetaType::Caption, "Tuning D-A-D-G-B-D, Capo 4th fret");
     }},
    {"a trill over triplets",
     [](Section& f) {
         Lute13(f.Def());
         f.Voices(0, "4:0/2 4:0/3 4:1/0 3:0/0 | 3:0/2 3:1/0 3:0/3 3:2/0 |");
         nChordArray& v = f.Part().m_voice1;
         for (int i : {0, 1, 2, 5, 6, 7}) v.GetAt(i)->rhythm |= 0x10;
         // A trill over the staff, on a flag's number and in a bracket.
         COrnamentTable& t = f.Def().m_glyphPage.m_table;
         t.GetAt(0)->m_code = 4;
         t.GetAt(0)->m_glyph = 97;
         t.GetAt(0)->m_glyphKind = 9;
         for (int i : {0, 1, 6}) v.GetAt(i)->notes.GetAt(0)->ornament = 4;
     }},
    {"dynamics and chord names over flags",
     [](Section& f) {
         Lute13(f.Def());
         f.Voices(0, "3:0/2,1/0 4:0/3 4:1/2 3:0/0 | 5:0/2 5:1/0 5:0/3 5:2/0 2:0/0 |");
         nChordArray& v = f.Part().m_voice1;
         // Dynamics of the sign kinds: f and p.
         Event(v.GetAt(0), MetaType::ChordName, "Dm7");
         Event(v.GetAt(0), MetaType::Dynamic, "", 0, 0, 3 << 16);
         Event(v.GetAt(3), MetaType::ChordName, "A7");
         Event(v.GetAt(5), MetaType::Dynamic, "", 0, 0, 1 << 16);
         Event(v.GetAt(5), MetaType::ChordName, "Gm");
     }},
    {"words and chord names on neighbouring chords",
     [](Section& f) {
         Lute13(f.Def());
         f.Voices(0, "4:0/2 4:0/3 4:1/0 4:0/0 | 4:0/2 4:1/0 4:0/3 4:2/0 |");
         nChordArray& v = f.Part().m_voice1;
         Event(v.GetAt(0), MetaType::Caption, "Tuning D-A-D-G-B-D, Capo 4th fret");
         Event(v.GetAt(1), MetaType::ChordName, "Dm7");
         Event(v.GetAt(2), MetaType::ChordName, "A7sus4");
         Event(v.GetAt(5), MetaType::ChordName, "Gmaj7(#11)");
         Event(v.GetAt(6), MetaType::ChordName, "Cmaj7(b9)");
         Event(v.GetAt(7), MetaType::ChordName, "F#m7b5");
     }},
    {"syllables wider than their columns", LongSyllables},
    {"syllables of two parts in shared bars", LongSyllablesOfTwoParts},
    {"syllables wider than their columns, proportional", LongSyllables, true},
    {"syllables of two parts in shared bars, proportional", LongSyllablesOfTwoParts, true},
    {"syllables in a long bar of short notes, proportional", LongSyllablesInALongBar, true},
    {"hyphenated words under quick notes", HyphenatedWords},
    {"hyphenated words under quick notes, proportional", HyphenatedWords, true},
    {"a guitar under a lute's diapasons",
     [](Section& f) {
         GuitarUnderLute(f);
         nChordArray& v = f.Part(1).m_voice1;
         for (int i : {0, 1, 2}) v.GetAt(i)->rhythm |= 0x10;
     }},
    {"guitar beams under a lute's diapasons",
     [](Section& f) {
         Lute13(f.Def());
         f.Def().m_tab.m_flagGrouping = 2;
         f.Voices(0, "3:5/0,7/0 3.:5/2,9/0 4:4/0,12/0 | 4:5/0,8/0 4:5/2,11/0 4:4/0,10/0 4:5/3,12/0 2:3/0,7/0 |");
         nChordArray& v = f.Part().m_voice1;
         for (int i : {4, 5, 6, 7}) v.GetAt(i)->groupIndex = static_cast<BYTE>(i - 3);
     }},
};

// A crowd printed at 300 dpi onto a context that keeps the ink of each group.
struct Printed {
    Section f;
    CPageDlg page;
    CImageDC measure{1, 1, 300, true};
    InkBoundsDC dc{300, &measure};
    SystemLayout laid;
    bool drawn = false;
    explicit Printed(const Crowd& c)
    {
        c.build(f);
        page.m_proportionalShown = c.proportional ? 1 : 0;
        // Proportional rows as the first of two systems, whose columns fill the line.
        const ULONGLONG position = c.proportional ? ULONGLONG{1} << 16 : 0;
        drawn = DrawSystemParts(f.System(), &dc, &page, 0, CRect(300, 600, 2400, 600), position, &laid) != 0;
    }
};

class CrowdedChords : public testing::TestWithParam<Crowd> {};

TEST_P(CrowdedChords, NoTwoSignsOverlap)
{
    ASSERT_TRUE(IsBravuraAvailable());
    const Printed p(GetParam());
    ASSERT_TRUE(p.drawn);
    EXPECT_EQ(Overlaps(p.dc), "");
}

std::string CaseName(const char* name)
{
    std::string n;
    for (const char* p = name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Crowds, CrowdedChords, testing::ValuesIn(kCrowds),
                         [](const auto& i) { return CaseName(i.param.name); });

// Staves one under the other, of one part or of two: the ink of each (its
// lines, letters, notes, flags and texts) clears the ink of the one above.
const Crowd kStacks[] = {
    {"a guitar's flags and beams under its own staff notation", stafffix::GuitarOverTablature},
    {"a lute's flags under its staff notation's low notes and lyrics",
     [](Section& f) {
         auto& d = f.Def();
         stafffix::Lute(d, "GDAFCG", 6);
         stafffix::Staff(d, false, CClef::clefF).m_spacingBelow = 1;
         stafffix::Staff(d, true);
         f.Voices(0, "5:0/0,5/0 5:5/2 5:5/3 5:4/0 3:5/0 | 2:3/0 2:5/5 |");
         Event(f.Part().m_voice1.GetAt(4), MetaType::Lyric, "Lam");
     }},
    {"a guitar part under a lute part's diapasons", GuitarUnderLute},
};

class StackedStaves : public testing::TestWithParam<Crowd> {};

TEST_P(StackedStaves, EachClearsTheInkOfTheStaffAbove)
{
    ASSERT_TRUE(IsBravuraAvailable());
    const Printed p(GetParam());
    ASSERT_TRUE(p.drawn);
    std::vector<CRect> staves;
    for (const CBoundsDC::Box& b : p.dc.Groups())
        if (std::string(b.group.kind) == "staff") staves.push_back(b.rect);
    ASSERT_GE(staves.size(), 2u);
    for (size_t k = 1; k < staves.size(); ++k)
        EXPECT_LT(staves[k - 1].bottom, staves[k].top)
            << "staff " << k << " [" << staves[k].top << "," << staves[k].bottom << "] under [" << staves[k - 1].top
            << "," << staves[k - 1].bottom << "]";
}

INSTANTIATE_TEST_SUITE_P(Stacks, StackedStaves, testing::ValuesIn(kStacks),
                         [](const auto& i) { return CaseName(i.param.name); });

// Systems of two parts, with and without a part of two staves: the system's
// bracket and a part's brace stand left of the opening line, the bracket
// left of the brace, the bracket's hooks within the system, and the brace
// opens towards the staves ("{", its tip at the left).
const Crowd kOpenings[] = {
    {"two parts of one staff", GuitarUnderLute},
    {"a guitar's notation and tablature over a lute",
     [](Section& f) {
         f.Parts(2);
         stafffix::GuitarOverTablature(f);
         Lute13(f.Def(1));
         f.System();
         f.Voices(1, "3:5/0,9/0 3:5/2 3:4/0,10/0 3:5/0 |");
     }},
};

class SystemOpenings : public testing::TestWithParam<Crowd> {};

TEST_P(SystemOpenings, BracketAndBraceStandLeftOfTheOpeningLine)
{
    ASSERT_TRUE(IsBravuraAvailable());
    Printed p(GetParam());
    ASSERT_TRUE(p.drawn);
    CRect bracket, brace, staves;
    int opening = INT_MAX;
    for (const CBoundsDC::Box& b : p.dc.Groups()) {
        const std::string kind = b.group.kind;
        if (kind == "bracket") bracket = b.rect;
        if (kind == "brace") brace = b.rect;
        if (kind == "staff") {
            opening = std::min(opening, static_cast<int>(b.rect.left));
            staves.UnionRect(staves.IsRectEmpty() ? b.rect : staves, b.rect);
        }
    }
    ASSERT_FALSE(bracket.IsRectEmpty());
    EXPECT_LE(bracket.right, opening);
    // The hooks stay within the system: over its first staff's ink, above
    // where the next system may begin.
    EXPECT_GE(bracket.top, staves.top);
    EXPECT_LE(bracket.bottom, p.laid.rect.bottom);
    const bool braced = p.f.Part(0).GetSize() >= 2;
    EXPECT_EQ(!brace.IsRectEmpty(), braced);
    if (!braced) return;
    // The brace's ink, printed: its tip at the middle, left of its ends,
    // its ends left of the opening line, the bracket left of it all.
    CImageDC image(3000, brace.bottom + 100, 300, true);
    Section again;
    GetParam().build(again);
    ASSERT_NE(DrawSystemParts(again.System(), &image, &p.page, 0, CRect(300, 600, 2400, 600)), 0);
    const QImage& img = image.Image();
    const auto leftmost = [&](int y) {
        for (int x = brace.left; x <= brace.right; ++x)
            if (qGray(img.pixel(x, y)) < 200) return x;
        return INT_MAX;
    };
    const int tip = leftmost((brace.top + brace.bottom) / 2), end = leftmost(brace.top + 2);
    EXPECT_LT(tip, end);
    EXPECT_LT(end, opening);
    EXPECT_LE(bracket.right, tip);
}

INSTANTIATE_TEST_SUITE_P(Openings, SystemOpenings, testing::ValuesIn(kOpenings),
                         [](const auto& i) { return CaseName(i.param.name); });

} // namespace
