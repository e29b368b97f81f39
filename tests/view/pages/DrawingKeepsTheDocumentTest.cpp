// Drawing is no edit: a document opened and saved gives the same bytes
// whether or not its pages were drawn in between, on the screen or for
// print, at any resolution, in linear mode too, and drawing never marks it
// modified.
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "framework/gdi/RecordingDC.h"
#include "framework/gdi/qt/QtDC.h"
#include "support/OwnTempFolder.h"
#include "support/TabSections.h"
#include "view/draw/GraphicUtil.h"
#include "view/pages/DocumentPages.h"
#include "view/pages/PageBreaks.h"
#include "view/pages/PageServices.h"
#include "view/pages/PageSheet.h"
#include "view/pages/PrintLoop.h"
#include "view/pages/TitlePageDraw.h"
#include "view/pages/qt/QtPageServices.h"
#include "view/staff/StaffLayout.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace {

fs::path Dir(const std::string& name)
{
    fs::path d = testsupport::OwnTempFolder() / "drawing-keeps-the-document" / name;
    fs::create_directories(d);
    return d;
}

std::string Saved(CPellarkDoc& doc, const fs::path& path)
{
    EXPECT_TRUE(doc.OnSaveDocument(path.string()));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where two saves part, for the message.
std::string Difference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "none";
    return "at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size());
}

// Chords on the given courses, a bar line after each four.
std::vector<nChord*> Music(const CTabInstrument& tab, const std::vector<tabfix::N>& notes)
{
    std::vector<nChord*> chords;
    for (size_t i = 0; i < notes.size(); ++i) {
        chords.push_back(tabfix::Chord(tab, 4, {notes[i]}));
        if (i % 4 == 3) chords.push_back(tabfix::Bar(0));
    }
    return chords;
}

void Section(CSystemArray& s, CInstrumentDlg* d, int systems, const std::vector<tabfix::N>& notes)
{
    std::vector<std::vector<nChord*>> music;
    for (int i = 0; i < systems; ++i) music.push_back(Music(d->m_tab, notes));
    tabfix::Build(s, d, music);
    s.Update(true);
    s.m_titleBlock.m_offset = CPoint(0, -60);
}

void OneSection(CPellarkDoc& doc, CSystemArray* s)
{
    doc.m_sections.RemoveAll();
    s->m_position = 0;
    doc.m_sections.Add(s);
    doc.m_sections.m_current = 0;
}

void Guitar(CPellarkDoc& doc, const fs::path&)
{
    auto* s = new CSystemArray;
    CInstrumentDlg* d = tabfix::Instrument(1, 6, {64, 59, 55, 50, 45, 40}, "Guitar");
    // Tablature over staff notation.
    d->AddStaff()->m_tablature = 0;
    Section(*s, d, 7, {{0, 0}, {1, 3}, {5, 2}, {2, 0}, {3, 2}, {4, 3}});
    // Two sharps from the fourth system on: the later systems are drawn in
    // another key than the definition's.
    auto* change = new nChord;
    change->flags = 1 | 8;
    change->events.Add(new CMetaEvent(MetaType::ClefChange, CString(), 0, 0, 256 + 2 + 16));
    s->GetAt(3)->GetAt(0)->m_voice1.InsertAt(0, change);
    s->Update(true);
    OneSection(doc, s);
}

void LuteWithDiapasons(CPellarkDoc& doc, const fs::path&)
{
    auto* s = new CSystemArray;
    CInstrumentDlg* d = tabfix::Instrument(0, 6, tabfix::LuteInG(), "Lute");
    d->m_tab.m_printTuning = 1;
    // Courses 7 to 10 are diapasons, below the lines.
    Section(*s, d, 9, {{6, 0}, {7, 0}, {0, 2}, {8, 0}, {9, 0}, {1, 1}, {10, 0}, {2, 3}});
    // Events whose drawing records where they stand; a dynamic storing
    // steps of its own, which its drawing does not take.
    CMetaEventArray& events = s->GetAt(1)->GetAt(0)->m_voice1.GetAt(0)->events;
    events.Add(new CMetaEvent(MetaType::Dynamic, CString(), 0x030501, 0, 1 << 16));
    events.Add(new CMetaEvent(MetaType::ChordName, CString("Gm"), 0, 0, 0));
    s->GetAt(2)->GetAt(0)->m_voice1.GetAt(1)->events.Add(new CMetaEvent(MetaType::Lyric, CString("la"), 0, 0, 0));
    OneSection(doc, s);
}

void MultiPart(CPellarkDoc& doc, const fs::path&)
{
    doc.m_sections.RemoveAll();
    for (int k = 0; k < 2; ++k) {
        auto* s = new CSystemArray;
        CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG(), "Lute");
        Section(*s, lute, 5 + k, {{0, 2}, {6, 0}, {1, 0}, {2, 1}});
        CInstrumentDlg* guitar = tabfix::Instrument(1, 6, {64, 59, 55, 50, 45, 40}, "Guitar");
        s->AddInstrument(guitar);
        for (CStaveArray* system : *s)
            for (nChord* c : Music(guitar->m_tab, {{1, 1}, {0, 3}, {2, 2}, {3, 0}})) system->GetAt(1)->m_voice1.Add(c);
        // Each section its own indent, which the page drawing takes in turn.
        s->m_leftOffset = k == 0 ? 3 : -4;
        s->Update(true);
        s->m_position = k;
        doc.m_sections.Add(s);
    }
    doc.m_sections.GetAt(0)->GetAt(0)->m_layoutC1 |= 1; // the parts' names
    doc.m_sections.m_current = 1;
    doc.m_settings.m_pageSettings.m_leftOffset = 1;
    doc.m_settings.m_pageSettings.m_printAllSections = 1;
}

// Two footnotes on each of twelve systems (two pages), every fifth bar
// numbered, a system text and the tuning printed: what the drawing of a
// system reads of the page settings beside the music.
void Footnotes(CPellarkDoc& doc, const fs::path&)
{
    auto* s = new CSystemArray;
    CInstrumentDlg* d = tabfix::Instrument(0, 6, tabfix::LuteInG(), "Lute");
    d->m_tab.m_printTuning = 1;
    Section(*s, d, 12, {{0, 2}, {1, 0}, {2, 1}, {0, 0}, {3, 2}, {1, 1}, {2, 0}, {0, 3}});
    int n = 0;
    for (CStaveArray* system : *s)
        for (const int chord : {0, 2})
            system->GetAt(0)->m_voice1.GetAt(chord)->events.Add(
                new CMetaEvent(MetaType::Footnote, CString("note ") + CString::FromNumber(++n), 0, 0, 0));
    CTrackText& text = s->GetAt(1)->Text();
    text.m_text = "a system text";
    text.m_flags = 1;
    OneSection(doc, s);
    doc.m_settings.m_pageSettings.m_everyFifthBarNumber = 1;
}

// Every kind of page and block: a title page with its blocks and formatted
// title, document blocks placed by offset alone, a preface, the contents,
// comments, facsimiles, a system text and a rich text, headings never
// placed.
void Blocks(CPellarkDoc& doc, const fs::path& dir)
{
    pagesfixture::Build(doc, dir);
    CDocumentSettings& st = doc.m_settings;
    st.m_titlePage.m_formattedTitle.m_text = "{\\rtf1\\ansi \\qc\\b Lute Book\\b0\\par for the lute\\par}";
    st.m_titleBlock.m_text = "Lute Book";
    st.m_titleBlock.m_offset = CPoint(200, 300);
    st.m_copyrightBlock.m_text = "(c) nobody";
    st.m_copyrightBlock.m_offset = CPoint(200, 2500);
    CSystemArray& second = *doc.m_sections.GetAt(1);
    second.m_titleBlock.m_offset = CPoint(0, 0);
    second.m_authorBlock.m_text = "A. Composer";
    second.m_commentsBlock.m_text = "first line\nsecond line";
    CRTFTrackText& rich = second.GetAt(2)->RichText();
    rich.m_text = "{\\rtf1\\ansi a rich text beside the music\\par}";
    rich.m_offset = CPoint(500, 200);
    doc.m_sections.m_current = 1;
}

// Every page drawn at zoom 100 and 150, as the view sets it: the whole print
// job, then each section's pages on the screen, each device at 96 and at
// 600 dots an inch. Gives what was drawn; no drawing changes the zoom.
std::string DrawEverything(CPellarkDoc& doc)
{
    CPageDlg& page = doc.m_settings.m_pageSettings;
    const int zoom = page.m_zoom;
    std::string drawn;
    for (const int dpi : {96, 600}) {
        for (const int shown : {100, 150}) {
            page.m_zoom = shown;
            CRecordingDC printer(dpi, dpi, true, CSize(dpi * 8, dpi * 11));
            PrintDocument(doc, printer, {}, nullptr);
            EXPECT_EQ(page.m_zoom, shown) << "printed at " << dpi << " dpi";
            drawn += printer.Joined();
            const int current = doc.m_sections.m_current;
            for (int s = 0; s < doc.m_sections.GetSize(); ++s) {
                doc.m_sections.m_current = s;
                Paginate(doc, false);
                const int pages = BreakCurrentSection(doc);
                for (int p = 0; p < std::max(pages, 1); ++p) {
                    CRecordingDC screen(dpi, dpi, false, CSize(dpi * 9, dpi * 12));
                    PreparePageRect(doc, screen);
                    DrawDocumentPage(doc, screen, p);
                    EXPECT_EQ(page.m_zoom, shown) << "section " << s << " page " << p << " at " << dpi << " dpi";
                    drawn += screen.Joined();
                }
            }
            doc.m_sections.m_current = current;
            Paginate(doc, false);
        }
    }
    page.m_zoom = zoom;
    // The screen as the window paints it, through Qt, and the title page as
    // its view draws it.
    QImage image(900, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    CPainterDC dc(&painter, 96, 96, false, QSize(900, 1200));
    PreparePageRect(doc, dc);
    DrawDocumentPage(doc, dc, 0);
    TitleBlockPlaces places;
    GetTitleTextRect(doc.m_settings, dc, SheetGeometry().pageRect, &places);
    return drawn;
}

// What a drawing could leave in the model that a save does not show: the
// staves' stored counts (a save works them out again), their clef, raise and
// cursor, the definitions' keys, which the systems' keys are drawn in, and
// what of the blocks on pages is not stored (where they were measured and
// placed).
std::string ModelState(CPellarkDoc& doc)
{
    std::ostringstream out;
    const auto block = [&](const CTrackText& b) {
        out << b.m_measured.cx << ',' << b.m_measured.cy << ',' << b.m_scale << ',' << b.m_origin.x << ','
            << b.m_origin.y << ',' << b.m_position.x << ',' << b.m_position.y << ',' << b.m_offset.x << ','
            << b.m_offset.y << ',' << b.m_alignment << ',' << b.m_flags << ' ';
        if (const auto* rich = dynamic_cast<const CRTFTrackText*>(&b))
            out << "rect " << rich->m_blockRect.left << ',' << rich->m_blockRect.top << ',' << rich->m_blockRect.right
                << ',' << rich->m_blockRect.bottom << ' ';
        if (const auto* picture = dynamic_cast<const DIBornament*>(&b))
            out << "picture " << picture->m_pictureRect.left << ',' << picture->m_pictureRect.top << ','
                << picture->m_pictureRect.right << ',' << picture->m_pictureRect.bottom << ' ';
    };
    CDocumentSettings& settings = doc.m_settings;
    out << "blocks ";
    for (const CTrackText* b : settings.TitleTextBlocks()) block(*b);
    block(settings.m_titlePage.m_formattedTitle);
    block(settings.m_titlePage.m_picture);
    block(settings.m_pageSettings.m_pageNumberBlock);
    block(settings.m_pageSettings.m_extraBlock);
    out << '\n';
    for (const CSystemArray* section : doc.m_sections) {
        for (const CTrackText* b :
             {&section->m_titleBlock, &section->m_commentsBlock, &section->m_authorBlock, &section->m_endTextBlock})
            block(*b);
        for (const CStaveArray* system : *section) {
            block(system->Text());
            block(system->RichText());
            block(system->Picture());
        }
        out << '\n';
    }
    const auto staff = [&](const CClef& c) {
        out << c.m_staffLines << ',' << c.m_columnCount << ',' << c.m_cursorLines << ',' << c.m_clef << ','
            << c.m_raiseClef << ',' << c.m_cursor.x << ',' << c.m_cursor.y << ' ';
    };
    for (const CSystemArray* section : doc.m_sections) {
        for (const CInstrumentDlg* d : section->m_definitions) {
            const CKey& k = d->m_key;
            out << "key " << k.m_count << ',' << k.m_flats << ',' << k.m_transposition << ',' << k.m_modeWord << ','
                << k.m_keyNameIndex << ',' << k.m_tonicAccidental << ',' << k.m_unarchived[0] << ','
                << k.m_unarchived[1] << " staves ";
            for (int i = 0; i < d->GetStaffCount(); ++i) staff(*d->GetStaff(i));
            out << '\n';
        }
        for (const CStaveArray* system : *section) {
            for (const CInstrument* part : *system)
                for (const CClef* c : *part) staff(*c);
            out << '\n';
        }
    }
    return out.str();
}

struct Fixture {
    const char* name;
    std::function<void(CPellarkDoc&, const fs::path&)> build;
    friend void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }
};

class DrawingKeepsTheDocument : public testing::TestWithParam<Fixture> {
protected:
    void SetUp() override { InstallQtPageServices(); }
};

TEST_P(DrawingKeepsTheDocument, SavedBytesAndModifiedFlag)
{
    const fs::path dir = Dir(GetParam().name);
    {
        // Made in memory and never drawn: the model already holds what the
        // drawing would work out, and two drawings change none of it.
        CPellarkDoc made;
        GetParam().build(made, dir);
        made.SetModifiedFlag(false);
        const std::string state = ModelState(made);
        std::string first;
        for (int round = 0; round < 2; ++round) {
            const std::string drawn = DrawEverything(made);
            EXPECT_EQ(ModelState(made), state) << "round " << round;
            EXPECT_FALSE(made.IsModified()) << "round " << round;
            if (round == 0)
                first = drawn;
            else
                EXPECT_TRUE(drawn == first) << "the second drawing " << Difference(drawn, first);
        }
        ASSERT_TRUE(made.OnSaveDocument((dir / "made.plk").string()));
    }
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "linear mode" : "pages");
        CPellarkDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument((dir / "made.plk").string()));
        if (linear) {
            doc.ReflowForLinearMode();
            doc.SetModifiedFlag(false);
        }
        // Opened and saved, never drawn.
        const std::string mode = linear ? "-linear" : "";
        const std::string opened = Saved(doc, dir / ("opened" + mode + ".plk"));
        doc.SetModifiedFlag(false);
        const std::string state = ModelState(doc);
        for (int round = 0; round < 2; ++round) {
            DrawEverything(doc);
            EXPECT_FALSE(doc.IsModified()) << "round " << round;
            EXPECT_EQ(ModelState(doc), state) << "round " << round;
            const std::string drawn = Saved(doc, dir / ("drawn" + mode + ".plk"));
            EXPECT_TRUE(drawn == opened) << "round " << round << ": " << Difference(drawn, opened);
            doc.SetModifiedFlag(false);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, DrawingKeepsTheDocument,
                         testing::Values(Fixture{"Guitar", Guitar}, Fixture{"LuteWithDiapasons", LuteWithDiapasons},
                                         Fixture{"MultiPart", MultiPart}, Fixture{"Blocks", Blocks},
                                         Fixture{"Footnotes", Footnotes}),
                         [](const testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });

// Stems turn where a voice crosses its staff's top line, a pitch that the
// key in force in the system gives: the same whether or not, and wherever,
// the section was drawn before.
TEST(FlagBeams, StemsTurnInTheKeyOfTheirSystemWhetherOrNotItWasDrawn)
{
    InstallQtPageServices();
    const fs::path file = Dir("FlagBeams") / "guitar.plk";
    {
        CPellarkDoc made;
        Guitar(made, {});
        ASSERT_TRUE(made.OnSaveDocument(file.string()));
    }
    CPellarkDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.string()));
    CSystemArray& s = *doc.m_sections.GetAt(0);
    // B4 opens systems 1 (C major) and 5 (two sharps). The staff notation's
    // G8 clef has its top line on F4 (F sharp in two sharps), the limit six
    // semitones above: 71 in C, 72 in two sharps.
    for (CStaveArray* system : s) {
        system->GetAt(0)->m_currentStaff = 0;
        for (int at : {1, 5})
            if (system == s.GetAt(at)) system->GetAt(0)->m_voice1.GetAt(0)->notes.GetAt(0)->pitch = 71;
    }
    const CClef& staff = *s.GetAt(5)->GetAt(0)->GetAt(0);
    ASSERT_EQ(staff.m_tablature, 0);
    ASSERT_EQ(staff.GetTopLinePitch(s.GetAt(5)->m_key), 66);
    const auto turns = [&] {
        s.FormatFlagBeams(0);
        std::vector<bool> marked;
        for (int at : {1, 5}) marked.push_back((s.GetAt(at)->GetAt(0)->m_voice1.GetAt(0)->flags & 0x80) != 0);
        return marked;
    };
    const std::vector<bool> expected{true, false};
    EXPECT_EQ(turns(), expected) << "never drawn";
    const auto drawPage = [&](int page) {
        Paginate(doc, false);
        CRecordingDC screen(96, 96, false, CSize(96 * 9, 96 * 12));
        PreparePageRect(doc, screen);
        DrawDocumentPage(doc, screen, page);
    };
    const int last = std::max(1, Paginate(doc, false)) - 1;
    drawPage(last);
    EXPECT_EQ(turns(), expected) << "after the last page";
    drawPage(0);
    EXPECT_EQ(turns(), expected) << "after the first page";
    DrawEverything(doc);
    EXPECT_EQ(turns(), expected) << "after every page";
}

// A print job measures the ink of its systems' parts once, in its
// pagination, and prints each part where a measure at every drawing puts it.
TEST(PrintJob, PartsMeasuredOnceInTheJobStandWhereAFreshMeasurePutsThem)
{
    InstallQtPageServices();
    CPellarkDoc doc;
    MultiPart(doc, {});
    struct Printed {
        std::string log;
        std::vector<int> partTops;
    };
    // edit: a chord name over the guitar's first chord of every system,
    // added after the job's pagination measured the systems.
    const auto print = [&](bool keptInks, bool edit) {
        CRecordingDC dc(600, 600, true, CSize(4961, 7016));
        LayoutRecorder recorder;
        dc.SetLayoutSink(&recorder);
        Printed printed;
        {
            CPrintJob job(doc, dc);
            PartInks* inks = PartInks::Current();
            EXPECT_NE(inks, nullptr);
            if (!keptInks) PartInks::Current() = nullptr;
            if (edit)
                for (CSystemArray* section : doc.m_sections)
                    for (CStaveArray* system : *section)
                        system->GetAt(1)->m_voice1.GetAt(0)->events.Add(
                            new CMetaEvent(MetaType::ChordName, CString("Gm7"), 0, 0, 0));
            for (int n = 1; n <= job.PageCount(); ++n) job.PrintPage(n);
            PartInks::Current() = inks;
        }
        for (CSystemArray* section : doc.m_sections)
            for (CStaveArray* system : *section)
                system->GetAt(1)->m_voice1.GetAt(0)->events.RemoveType(MetaType::ChordName);
        printed.log = dc.Joined();
        for (const SystemLayout& system : recorder.page.systems)
            for (const PartLayout& part : system.parts) printed.partTops.push_back(part.rect.top);
        return printed;
    };
    const Printed fresh = print(false, false);
    ASSERT_GE(fresh.partTops.size(), 4u);
    EXPECT_EQ(print(true, false).log, fresh.log) << "the same pages";
    // Measured once: a change after the pagination leaves the parts where it measured them.
    EXPECT_EQ(print(true, true).partTops, fresh.partTops);
    EXPECT_NE(print(false, true).partTops, fresh.partTops) << "a fresh measure sees the chord names";
}

// A lute over a guitar of tablature and staff notation, the parts' names
// shown, lyrics under the lute and chord names over the guitar.
void DuoWithTexts(CPellarkDoc& doc)
{
    auto* s = new CSystemArray;
    CInstrumentDlg* lute = tabfix::Instrument(0, 6, tabfix::LuteInG(), "Lute");
    Section(*s, lute, 4, {{0, 2}, {6, 0}, {1, 0}, {2, 1}});
    CInstrumentDlg* guitar = tabfix::Instrument(1, 6, {64, 59, 55, 50, 45, 40}, "Guitar");
    guitar->AddStaff()->m_tablature = 0;
    s->AddInstrument(guitar);
    for (CStaveArray* system : *s) {
        for (nChord* c : Music(guitar->m_tab, {{1, 1}, {0, 3}, {2, 2}, {3, 0}})) system->GetAt(1)->m_voice1.Add(c);
        system->GetAt(0)->m_voice1.GetAt(0)->events.Add(new CMetaEvent(MetaType::Lyric, CString("la"), 0, 0, 0));
        system->GetAt(1)->m_voice1.GetAt(0)->events.Add(new CMetaEvent(MetaType::ChordName, CString("Gm7"), 0, 0, 0));
        system->m_layoutC1 |= 1;
    }
    s->Update(true);
    OneSection(doc, s);
}

// Pagination measures a system for its extent alone and draws each of its
// parts once, taking what the part's measure drew where the part stands:
// the extent is the one a whole drawing of the system gives.
TEST(SystemMeasure, AnExtentDrawingEachPartOnceIsTheWholeDrawings)
{
    InstallQtPageServices();
    for (const auto build : {+[](CPellarkDoc& d) { MultiPart(d, {}); }, +[](CPellarkDoc& d) { DuoWithTexts(d); }}) {
        CPellarkDoc doc;
        build(doc);
        int systems = 0;
        for (CSystemArray* section : doc.m_sections)
            for (CStaveArray* system : *section) {
                SCOPED_TRACE(testing::Message() << "system " << systems++);
                LayoutRecorder layout;
                const SystemExtent whole = MeasureSystem(doc, system, &layout);
                ASSERT_EQ(layout.page.systems.size(), 1u);
                ASSERT_EQ(layout.page.systems[0].parts.size(), 2u);
                const SystemExtent once = MeasureSystem(doc, system);
                EXPECT_EQ(once.above, whole.above);
                EXPECT_EQ(once.height, whole.height);
            }
        EXPECT_GT(systems, 3);
    }
}

// Footnotes are numbered from 1 on every page of the screen, whatever the
// drawing measured first, and its measures number none of their own.
TEST(PageFootnotes, EveryScreenPageNumbersItsOwnFromOne)
{
    InstallQtPageServices();
    CPellarkDoc doc;
    Footnotes(doc, {});
    const auto draw = [&](int p) {
        CRecordingDC screen(96, 96, false, CSize(96 * 9, 96 * 12));
        PreparePageRect(doc, screen);
        DrawDocumentPage(doc, screen, p);
        return screen.Joined();
    };
    const auto has = [](const std::string& log, const std::string& text) {
        return log.find("\"" + text + "\"") != std::string::npos;
    };
    // Drawn first, the second page measures every system of the section.
    const std::string cold = draw(1);
    ASSERT_GE(BreakCurrentSection(doc), 2);
    const std::string first = draw(0);
    EXPECT_TRUE(draw(1) == cold) << Difference(draw(1), cold);
    // Two notes a system, shown under each of its staves, and the text of
    // each at the foot; the second page's first is the fifth system's first.
    const std::vector<PageRun> runs = doc.m_pagination.sectionPages;
    const int staves = doc.m_sections.GetAt(0)->GetAt(0)->GetAt(0)->GetSize();
    const auto marks = [&](int page) { return 2 * staves * runs[static_cast<size_t>(page)].count; };
    const std::string secondFirst = "1. note " + std::to_string(2 * runs[1].first + 1);
    for (const auto& [log, notes, opening] :
         {std::tuple{&first, marks(0), std::string("1. note 1")}, std::tuple{&cold, marks(1), secondFirst}}) {
        SCOPED_TRACE(notes);
        for (int n = 1; n <= notes; ++n) {
            EXPECT_TRUE(has(*log, "(" + std::to_string(n) + "*)")) << n;
            EXPECT_NE(log->find("\"" + std::to_string(n) + ". note "), std::string::npos) << n;
        }
        EXPECT_FALSE(has(*log, "(" + std::to_string(notes + 1) + "*)"));
        EXPECT_EQ(log->find("\"" + std::to_string(notes + 1) + ". note"), std::string::npos);
        EXPECT_FALSE(has(*log, "(0*)"));
        EXPECT_NE(log->find("\"" + opening + "\""), std::string::npos) << opening;
    }
}

// Measured at any zoom the screen shows, a system takes the room it takes in
// print: its bar numbers, texts, tuning letters and footnotes are measured
// at 100.
TEST(SystemMeasure, AnExtentIsTheSameAtEveryZoom)
{
    InstallQtPageServices();
    CPellarkDoc doc;
    Footnotes(doc, {});
    CSystemArray& s = *doc.m_sections.GetAt(0);
    CPageDlg& page = doc.m_settings.m_pageSettings;
    const auto extents = [&] {
        std::vector<std::pair<int, int>> all;
        for (CStaveArray* system : s) {
            const SystemExtent e = MeasureSystem(doc, system);
            all.emplace_back(e.above, e.height);
        }
        return all;
    };
    const auto at100 = extents();
    for (const int zoom : {25, 150, 400}) {
        page.m_zoom = zoom;
        EXPECT_EQ(extents(), at100) << "zoom " << zoom;
        EXPECT_EQ(page.m_zoom, zoom);
    }
}

// Drawing reads the page settings and writes none of them, not even for the
// length of a measure: the zoom stays the screen's and the left offset the
// page's own while the systems are measured and drawn.
TEST(PageSettings, NoDrawingWritesThemEvenWhileItMeasures)
{
    InstallQtPageServices();
    CPellarkDoc doc;
    MultiPart(doc, {}); // sections indented 3 and -4, the page 1
    CPageDlg& page = doc.m_settings.m_pageSettings;
    page.m_printAllSections = 0;
    page.m_zoom = 150;
    struct Seen {
        bool printing;
        int zoom, offset;
    };
    std::vector<Seen> seen;
    SetSystemPainter([&](CStaveArray&, GraphicUtil& g, CPageDlg&, int, CRect& rect) {
        seen.push_back({g.m_pDC->IsPrinting(), page.m_zoom, page.m_leftOffset});
        rect.bottom = rect.top + 500;
        return 1;
    });
    struct Uninstall {
        ~Uninstall() { SetSystemPainter({}); }
    } uninstall;
    for (const int section : {0, 1}) {
        doc.m_sections.m_current = section;
        Paginate(doc, false);
        CRecordingDC screen(96, 96, false, CSize(96 * 9, 96 * 12));
        PreparePageRect(doc, screen);
        DrawDocumentPage(doc, screen, 0);
    }
    const auto measures = std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.printing; });
    EXPECT_GE(measures, 11); // every system of both sections
    EXPECT_GT(static_cast<long>(seen.size()), measures);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.zoom, 150) << (s.printing ? "measuring" : "drawing");
        EXPECT_EQ(s.offset, 1) << (s.printing ? "measuring" : "drawing");
    }
}

// A system is drawn with its section's left offset, never with the page
// settings' own, which only a system outside any section takes.
TEST(SystemDraw, EachSystemTakesItsSectionsIndent)
{
    InstallQtPageServices();
    CPellarkDoc doc;
    MultiPart(doc, {});
    CSystemArray& s = *doc.m_sections.GetAt(0);
    CPageDlg& page = doc.m_settings.m_pageSettings;
    const auto header = [&] {
        LayoutRecorder layout;
        MeasureSystem(doc, s.GetAt(1), &layout);
        EXPECT_EQ(layout.page.systems.size(), 1u);
        return layout.page.systems.empty() ? 0 : layout.page.systems[0].header;
    };
    const int three = header();
    page.m_leftOffset = -10;
    EXPECT_EQ(header(), three) << "the page's own offset";
    s.m_leftOffset = -4;
    const int less = header();
    s.m_leftOffset = 10;
    const int more = header();
    EXPECT_LT(less, three);
    EXPECT_GT(more, three);
    EXPECT_EQ(page.m_leftOffset, -10);
}

} // namespace
