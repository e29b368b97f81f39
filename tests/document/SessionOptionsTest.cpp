/*
 * Checks that session options keep their values when stored and read back, and how files of older
 * formats or with damage are read. Most tests build a file in memory, the bytes of Head first and
 * then what the format adds, and Load reads it into a fresh object through Serialize. Fields are
 * then checked one by one, and what is stored again is compared as bytes. One test goes through
 * the disk instead, with SaveOptionsFile and LoadOptionsFile.
 */
#include "document/settings/SessionOptions.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace fixtures;

// The reference is not const because the same Serialize also loads, and so changes the object.
template <class T> Bytes StoreInPlace(T& obj)
{
    Bytes out;
    CArchive ar(CArchive::store, out);
    obj.Serialize(ar);
    return out;
}

// Holds the fields up to the texture name, which the formats tested here share. The third int, 3,
// is the MIDI device the tests look for.
Bytes Head(int format)
{
    Bytes b = Int(format);
    Put(b, Str("9.7.5.4"));
    for (int x : {1, 1, 3, 0}) Put(b, Int(x));
    Put(b, Str("paper.bmp"));
    return b;
}

// Formats 7 and 8 take the instrument as WriteObject writes it, whereas the format 1 test puts in
// the bare Serialize output of a CTabInstrument.
Bytes InstrumentObject()
{
    CInstrumentDlg def;
    def.AddStaff();
    Bytes out;
    CArchive ar(CArchive::store, out);
    ar.WriteObject(&def);
    return out;
}

// A failed read is reported in m_lastMessage, so the object comes back even then and the caller
// can check what it kept.
std::unique_ptr<CSessionOptionsDlg> Load(const Bytes& b)
{
    auto o = std::make_unique<CSessionOptionsDlg>();
    CArchive ar(b.data(), b.size());
    o->Serialize(ar);
    return o;
}

TEST(SessionOptions, FormatsOfOldFiles)
{
    dfLogFont font;
    font.m_size = 333;
    // Format 1: the tablature part only.
    Bytes f1 = Head(1);
    CTabInstrument tab;
    Put(f1, StoreInPlace(tab));
    auto p1 = Load(f1);
    auto& o1 = *p1;
    EXPECT_TRUE(o1.m_lastMessage.IsEmpty()) << o1.m_lastMessage;
    EXPECT_EQ(o1.m_midiDevice, 3);
    EXPECT_EQ(o1.m_paperTexture, "paper.bmp");
    EXPECT_EQ(o1.DefaultInstrument().GetStaffCount(), 1);
    // Neither format 1 nor format 7 stores a depth, so 24 is what remains without one.
    EXPECT_EQ(o1.m_undoDepth, 24);
    // Format 7: the font, not the undo depth.
    Bytes f7 = Head(7);
    Put(f7, InstrumentObject());
    Put(f7, Store(font));
    auto p7 = Load(f7);
    auto& o7 = *p7;
    EXPECT_TRUE(o7.m_lastMessage.IsEmpty()) << o7.m_lastMessage;
    EXPECT_EQ(o7.m_titleFont.m_size, 333);
    EXPECT_EQ(o7.m_undoDepth, 24);
    // Format 8: everything; stored again it is the same file.
    Bytes f8 = Head(8);
    Put(f8, InstrumentObject());
    Put(f8, Store(font));
    Put(f8, Int(40));
    auto p8 = Load(f8);
    auto& o8 = *p8;
    EXPECT_EQ(o8.m_undoDepth, 40);
    const Bytes stored8 = StoreInPlace(o8);
    const Bytes head = Head(8);
    Bytes tail = Store(font);
    Put(tail, Int(40));
    // Keeps the two iterator ranges below inside the buffer and shows that something lies between
    // head and tail: the instrument, whose bytes are not compared.
    ASSERT_GT(stored8.size(), head.size() + tail.size());
    EXPECT_EQ(Bytes(stored8.begin(), stored8.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(Bytes(stored8.end() - static_cast<long>(tail.size()), stored8.end()), tail);
    // Whatever was read, saving writes format 8.
    const Bytes again = StoreInPlace(o7);
    EXPECT_EQ(Bytes(again.begin(), again.begin() + 4), Int(8));
}

TEST(SessionOptions, DamagedFileKeepsWhatWasReadAndResetsTheInstrument)
{
    Bytes f = Head(8);
    Bytes inst = InstrumentObject();
    // The cut falls inside the instrument, after a complete Head: the MIDI device can still be
    // read, but the font and the undo depth are not there.
    Put(f, Bytes(inst.begin(), inst.begin() + static_cast<long>(inst.size() / 2)));
    auto p = Load(f);
    auto& o = *p;
    EXPECT_EQ(o.m_lastMessage, "Illegible default file");
    EXPECT_EQ(o.m_midiDevice, 3);
    EXPECT_EQ(o.DefaultInstrument().GetStaffCount(), 1);
    // The archive version is shared state outside the object. A read that breaks off must leave it
    // at the program's own version, or later archives would be read by the wrong rules.
    EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
}

TEST(SessionOptions, FileSaveAndLoad)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("corvin-options-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / CSessionOptionsDlg::kFileName).string();
    CSessionOptionsDlg o;
    o.m_undoDepth = 12;
    ASSERT_TRUE(o.SaveOptionsFile(path));
    CSessionOptionsDlg back;
    CString message;
    ASSERT_TRUE(back.LoadOptionsFile(path, &message));
    EXPECT_TRUE(message.IsEmpty());
    EXPECT_EQ(back.m_undoDepth, 12);
    EXPECT_FALSE(back.LoadOptionsFile((dir / "missing").string()));
    EXPECT_FALSE(o.SaveOptionsFile((dir / "no" / "such" / "dir" / "x.ini").string(), &message));
    // Only the fixed start of the message, 37 characters, is compared.
    EXPECT_EQ(message.Left(37), "Unable to create options settings fil");
    // Without a path the file goes into the templates folder.
    fs::remove(dir / CSessionOptionsDlg::kFileName);
    o.m_templatesPath = CString(dir.string());
    // The earlier file is gone, so the check below passes only if this call wrote a new one.
    ASSERT_TRUE(o.SaveOptionsFile(""));
    EXPECT_TRUE(fs::exists(dir / CSessionOptionsDlg::kFileName));
    fs::remove_all(dir);
}

TEST(SessionOptions, StoredUndoDepthIsKeptInTheDialogRange)
{
    // A negative depth would make every edit fail; a huge one keeps
    // thousands of section copies.
    for (auto [stored, read] : {std::pair{-3, 0}, std::pair{0, 0}, std::pair{100, 100}, std::pair{5000, 100}}) {
        SCOPED_TRACE(stored);
        CSessionOptionsDlg o;
        o.m_undoDepth = stored;
        std::vector<BYTE> bytes;
        {
            CArchive ar(CArchive::store, bytes);
            o.Serialize(ar);
        }
        // The depth is the last field, four bytes with the lowest first: 5000 is 0x1388 and ends
        // the file as 88 13 00 00. It is stored unlimited; the limits 0 and 100 apply on reading.
        ASSERT_EQ(std::vector<BYTE>(bytes.end() - 4, bytes.end()),
                  (std::vector<BYTE>{BYTE(stored), BYTE(stored >> 8), BYTE(stored >> 16), BYTE(stored >> 24)}));
        CSessionOptionsDlg back;
        CArchive ar(bytes.data(), bytes.size());
        back.Serialize(ar);
        EXPECT_EQ(back.m_lastMessage, "");
        EXPECT_EQ(back.m_undoDepth, read);
    }
}

} // namespace
