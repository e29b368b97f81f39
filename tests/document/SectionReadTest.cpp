// Reading a document a section at a time, each section freed before the next
// is read: what it counts, what it saves and what it says are those of the
// whole document's open and save.
#include "document/doc/PellarkDoc.h"
#include "document/doc/SectionCounts.h"
#include "framework/core/Files.h"

#include "support/ArchiveFixtures.h"
#include "support/PlktoolRun.h"
#include "support/RecordingPrompt.h"
#include "support/ScoreBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

fs::path OutDir(const char* name)
{
    const fs::path dir = fs::path(CORVIN_BUILD_DIR) / "test-output" / "section-read" / name;
    fs::create_directories(dir);
    return dir;
}

CSystemArray* Section(const std::vector<std::string>& systems, const std::vector<std::string>& voice2 = {})
{
    auto* section = new CSystemArray;
    scorebuild::Build(*section, systems, voice2);
    return section;
}

// A document's or a section's every stored byte.
using fixtures::Store;

std::string Text(const SectionCounts& c)
{
    return "sections: " + std::to_string(c.sections) + "\nsystems: " + std::to_string(c.systems) +
           "\nchords: " + std::to_string(c.chords) + "\nnotes: " + std::to_string(c.notes) + "\n";
}

std::string Messages(const CPellarkDoc& doc)
{
    std::string all;
    for (const LoadMessage& m : doc.LoadMessages()) all += m.caption.ToUtf8() + ": " + m.text.ToUtf8() + "\n";
    return all;
}

// A file may store a chord once and refer back to it from a later section,
// as the whole read allows (the later place gets a copy). This program
// stores every chord whole, so the reference is put in place of the later
// section's first chord, a rest with its own text: the number that reads
// back as a copy of the earlier section's chord "q" is the chord's.
Bytes BackReferenceAcrossSections()
{
    CPellarkDoc doc;
    doc.m_sections.Add(Section({"q b |"}));
    doc.m_sections.Add(Section({"r |"}));
    doc.m_sections.GetAt(1)->GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->text = CString("zz");
    const Bytes bytes = Store(doc);
    const Bytes text = {0xFF, 0xFE, 0xFF, 2, 'z', 0, 'z', 0};
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    // The record: class, flags, rhythm, no notes, no events, second flags,
    // the text and the mark byte.
    const long start = (at - bytes.begin()) - 12, length = 12 + static_cast<long>(text.size()) + 1;
    if (at == bytes.end() || bytes[static_cast<size_t>(start) + 1] != 0x80) return {};
    for (int number = 1; number < 0x7FFF; ++number) {
        Bytes patched(bytes.begin(), bytes.begin() + start);
        patched.insert(patched.end(), {BYTE(number), BYTE(number >> 8)});
        patched.insert(patched.end(), bytes.begin() + start + length, bytes.end());
        fixtures::RecordingPrompt quiet;
        CPellarkDoc read;
        if (!read.ReadDocument(patched.data(), patched.size(), "patched") || read.m_sections.GetSize() != 2) continue;
        const nChord* first = read.m_sections.GetAt(1)->GetAt(0)->GetAt(0)->m_voice1.GetAt(0);
        if (first->text.Get() == CString("q") && first->notes.GetSize() == 1) return patched;
    }
    return {};
}

struct Fixture {
    const char* name;
    std::function<Bytes()> bytes;
    // A later section refers back to an object of an earlier one: only a
    // whole read takes it.
    bool wholeOnly = false;
};

std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> fixtures;
    fixtures.push_back({"empty document", [] {
                            CPellarkDoc doc;
                            return Store(doc);
                        }});
    fixtures.push_back({"one section", [] {
                            CPellarkDoc doc;
                            doc.m_sections.Add(Section({"a b.h | c d", "r e.e f.e |"}, {"g r |"}));
                            return Store(doc);
                        }});
    // Sections of one instrument each, named alike: the later ones refer to
    // the classes by the numbers the first gave them. The current one is
    // not the first.
    fixtures.push_back({"many sections sharing their instrument definitions", [] {
                            CPellarkDoc doc;
                            for (int s = 0; s < 7; ++s) {
                                CSystemArray* section = Section({"a b | c", "d.e e.e | f g.h", "#2 a |"}, {"r h |"});
                                section->GetDefinition(0)->SetName(CString("Lute"));
                                section->m_titleBlock.m_text = CString(("Part " + std::to_string(s)).c_str());
                                doc.m_sections.Add(section);
                            }
                            doc.m_sections.m_current = 4;
                            return Store(doc);
                        }});
    // A system without its part fails the update after loading, and a byte
    // follows the document: two warnings.
    fixtures.push_back({"opened with warnings", [] {
                            CPellarkDoc doc;
                            doc.m_sections.Add(Section({"a |"}));
                            CSystemArray* broken = Section({"a |", "b |"});
                            broken->GetAt(1)->RemoveAll();
                            doc.m_sections.Add(broken);
                            Bytes bytes = Store(doc);
                            bytes.push_back(9);
                            return bytes;
                        }});
    // Warnings of two kinds from sections read apart: a pedal event that
    // names no pedal, and a system without its part. They come in the order
    // of the sections, as the whole open gives them.
    fixtures.push_back({"warnings of two kinds in several sections", [] {
                            CPellarkDoc doc;
                            for (int s = 0; s < 9; ++s) {
                                CSystemArray* section = Section({"a b |", "c d |", "e f |"});
                                if (s % 3 == 1)
                                    section->GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->events.AddPedalEvent(12);
                                if (s % 4 == 2) section->GetAt(1)->RemoveAll();
                                doc.m_sections.Add(section);
                            }
                            return Store(doc);
                        }});
    // An empty place before the current section: the open drops it, so the
    // count at the start of the save is one less and the current index too.
    fixtures.push_back({"an empty place in the sections", [] {
                            CPellarkDoc doc;
                            doc.m_sections.Add(Section({"a |"}));
                            doc.m_sections.Add(nullptr);
                            doc.m_sections.Add(Section({"b c |"}));
                            doc.m_sections.m_current = 2;
                            Bytes bytes = Store(doc);
                            doc.m_sections.Detach(1);
                            return bytes;
                        }});
    // The settings take the current section's fonts at the open, and they
    // are saved before any section: the start of the save changes. A
    // current index past the last section is the last.
    for (const int current : {1, 9})
        fixtures.push_back({current == 1 ? "settings with other fonts than the current section"
                                         : "a current index past the last section",
                            [current] {
                                CPellarkDoc doc;
                                doc.m_sections.Add(Section({"a |"}));
                                doc.m_sections.Add(Section({"b |"}));
                                CSystemArray& last = *doc.m_sections.GetAt(1);
                                last.m_titleBlock.m_font.SetFaceAndSize(CString("Other face"), 170);
                                last.m_authorBlock.m_font.SetFaceAndSize(CString("Other"), 90);
                                doc.m_sections.m_current = current;
                                return Store(doc);
                            }});
    fixtures.push_back({"a later section refers back to a chord of an earlier one", BackReferenceAcrossSections, true});
    return fixtures;
}

} // namespace

TEST(SectionRead, CountsMessagesAndSavedBytesAreThoseOfTheWholeDocument)
{
    const fs::path dir = OutDir("fixtures");
    int n = 0;
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        const std::string path = (dir / ("in" + std::to_string(++n) + ".plk")).string();
        const Bytes bytes = f.bytes();
        ASSERT_FALSE(bytes.empty());
        WriteFileAtomically(path, bytes);
        const std::string whole = (dir / ("whole" + std::to_string(n) + ".plk")).string();
        const std::string streamed = (dir / ("streamed" + std::to_string(n) + ".plk")).string();
        fs::remove(streamed);

        fixtures::RecordingPrompt prompt;
        CPellarkDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(path)) << prompt.All();
        SectionCounts expected;
        std::vector<Bytes> sections;
        for (CSystemArray* section : opened.m_sections) {
            expected.Add(*section);
            sections.push_back(Store(*section));
        }
        ASSERT_TRUE(opened.OnSaveDocument(whole)) << prompt.All();
        const std::string wholeShown = prompt.All();
        prompt.messages.clear();

        CPellarkDoc read;
        SectionCounts counted;
        std::vector<Bytes> visited;
        std::vector<int> places;
        const CPellarkDoc::SectionRead result = read.ReadBySection(path, [&](CSystemArray& section, int index) {
            counted.Add(section);
            visited.push_back(Store(section));
            places.push_back(index);
        });
        if (f.wholeOnly) {
            EXPECT_EQ(result, CPellarkDoc::SectionRead::wholeOnly);
            EXPECT_EQ(prompt.All(), "") << "nothing is said before the whole read";
            EXPECT_EQ(read.ResaveBySection(path, streamed), CPellarkDoc::SectionRead::wholeOnly);
            EXPECT_FALSE(fs::exists(streamed));
        } else {
            ASSERT_EQ(result, CPellarkDoc::SectionRead::read) << prompt.All();
            EXPECT_EQ(Text(counted), Text(expected));
            EXPECT_TRUE(visited == sections) << "each section as the whole open has it";
            for (size_t i = 0; i < places.size(); ++i) EXPECT_EQ(places[i], static_cast<int>(i));
            EXPECT_EQ(Messages(read), Messages(opened));
            EXPECT_EQ(prompt.All(), wholeShown);
            EXPECT_EQ(read.m_sections.m_current, opened.m_sections.m_current);
            EXPECT_EQ(read.UnreadBytes(), opened.UnreadBytes());

            prompt.messages.clear();
            CPellarkDoc resaved;
            ASSERT_EQ(resaved.ResaveBySection(path, streamed), CPellarkDoc::SectionRead::read) << prompt.All();
            EXPECT_EQ(prompt.All(), wholeShown);
            EXPECT_TRUE(ReadWholeFile(streamed) == ReadWholeFile(whole));
        }

#ifdef PLKTOOL_PATH
        // The tool: the same counts and bytes, the file read whole where it
        // must be; a warning gives status 2.
        const int status = Messages(opened).empty() ? 0 : 2;
        fixtures::ToolRun info = fixtures::RunPlktool(PLKTOOL_PATH, "info " + path, false);
        EXPECT_EQ(info.status, status);
        EXPECT_NE(info.out.find(Text(expected)), std::string::npos) << info.out;
        const std::string tool = (dir / ("tool" + std::to_string(n) + ".plk")).string();
        EXPECT_EQ(fixtures::RunPlktool(PLKTOOL_PATH, "resave " + path + " " + tool, false).status, status);
        // The section an empty document gets takes the process's default
        // instrument, which the tool's is not.
        if (std::string(f.name) != "empty document") EXPECT_TRUE(ReadWholeFile(tool) == ReadWholeFile(whole));
#endif
    }
}

// Visits come one at a time, in the order of the file, whatever thread
// reads a section; one that fails ends the read there, with what the
// sections before it said and the failure.
TEST(SectionRead, VisitsComeOneAtATimeInOrderAndAFailedOneEndsTheRead)
{
    const fs::path dir = OutDir("visits");
    CPellarkDoc doc;
    for (int s = 0; s < 60; ++s) {
        CSystemArray* section = Section({"a b c d |", "e f g h |"});
        if (s == 2) section->GetAt(0)->GetAt(0)->m_voice1.GetAt(0)->events.AddPedalEvent(12);
        doc.m_sections.Add(section);
    }
    const std::string path = (dir / "sixty.plk").string();
    WriteFileAtomically(path, Store(doc));
    // A section after the one that fails has been read and set up by then,
    // and said something: it is not said.
    for (const int failAt : {-1, 0, 1, 2, 59}) {
        SCOPED_TRACE(failAt);
        fixtures::RecordingPrompt prompt;
        std::atomic<int> inside{0};
        bool overlapped = false;
        std::vector<int> places;
        CPellarkDoc read;
        const CPellarkDoc::SectionRead result = read.ReadBySection(path, [&](CSystemArray&, int index) {
            if (inside.fetch_add(1) != 0) overlapped = true;
            places.push_back(index);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            inside.fetch_sub(1);
            if (index == failAt) throw std::runtime_error("visit failed");
        });
        EXPECT_FALSE(overlapped);
        const int visits = failAt < 0 ? 60 : failAt + 1;
        ASSERT_EQ(places.size(), static_cast<size_t>(visits));
        for (int i = 0; i < visits; ++i) EXPECT_EQ(places[i], i);
        const std::string said = Messages(read);
        if (failAt < 0) {
            EXPECT_EQ(result, CPellarkDoc::SectionRead::read);
            EXPECT_EQ(said, ": Invalid meta event\n");
        } else {
            EXPECT_EQ(result, CPellarkDoc::SectionRead::failed);
            const std::string failure = ": Cannot read the document " + path + ": visit failed\n";
            EXPECT_EQ(said, failAt >= 2 ? ": Invalid meta event\n" + failure : failure);
        }
    }
}

#ifdef PLKTOOL_PATH
// A resave that fails before it is done leaves the file it would replace as
// it was, says why on one line and ends with status 1.
TEST(SectionRead, AResaveThatFailsMidwayLeavesTheTargetAsItWas)
{
    const fs::path dir = OutDir("failures");
    // Sections enough that the save has written some before the read ends.
    CPellarkDoc doc;
    for (int s = 0; s < 40; ++s) {
        CSystemArray* section = Section({});
        for (int i = 0; i < 20; ++i)
            scorebuild::Fill(*section, section->AddSystem(0)->GetAt(0)->m_voice1, "a b c d e f g h a b c d e f g h |");
        doc.m_sections.Add(section);
    }
    const Bytes bytes = Store(doc);
    const std::string good = (dir / "good.plk").string(), cut = (dir / "cut.plk").string();
    WriteFileAtomically(good, bytes);
    WriteFileAtomically(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 3 / 4)));
    const std::string target = (dir / "target.plk").string();
    struct Case {
        const char* name;
        std::string command;
        std::string target;
        std::string reason; // with the file it names
    } cases[] = {
        {"truncated input", "resave " + cut + " " + target, target, cut + ": unexpected end of file"},
        {"folder that does not exist", "resave " + good + " " + (dir / "none" / "t.plk").string(),
         (dir / "none" / "t.plk").string(), (dir / "none" / "t.plk").string()},
        // The limit is met while sections are still being read.
        {"file-size limit", "resave " + good + " " + target, target, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(bytes.size(), size_t(600) << 10);
        WriteFileAtomically(target, Bytes{'o', 'l', 'd'});
        const std::string limit = std::string(c.name) == "file-size limit" ? "ulimit -f 300; " : "";
        const fixtures::ToolRun r = fixtures::RunCommand(limit + PLKTOOL_PATH + " " + c.command);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
        EXPECT_TRUE(ReadWholeFile(target) == (Bytes{'o', 'l', 'd'}));
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".~corvin-"), std::string::npos) << e.path();
    }
}
#endif
