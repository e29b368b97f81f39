/*
 * Reads back stored instruments with single bytes changed or the end cut off, and accepts no
 * failure other than CArchiveException. Both tests store and load under the program's own release,
 * set by a scope.
 */
#include "framework/core/Version.h"
#include "model/instruments/InstrumentDlg.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

// Loads damaged copies of a stored instrument list: each one must load or end
// in the archive exception, never in anything else.
TEST(DamagedArchive, InstrumentListWithChangedBytes)
{
    ArchiveVersionScope scope(kProgramVersion);
    CInstrumentArray list;
    list.InitDefaults();
    list[0]->ApplyStaffPreset(6);
    list[0]->m_tab.GenerateAlfabetoChart();
    const auto stored = StoreObject(list);
    int loaded = 0, refused = 0;
    const BYTE replacements[] = {0x00, 0xFF, 0x11};
    for (size_t pos = 0; pos < stored.size(); pos += 13) {
        for (BYTE r : replacements) {
            // A byte that already has the replacement value would give an undamaged copy and count
            // as a load that proves nothing.
            if (stored[pos] == r) continue;
            auto damaged = stored;
            damaged[pos] = r;
            CInstrumentArray back;
            try {
                LoadObject(back, damaged);
                ++loaded;
            } catch (const CArchiveException&) {
                ++refused;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "byte " << pos << " = " << int(r) << ": " << e.what();
            }
            // Loading a list switches the archive version for its definitions, so the caller's
            // must be back even after an exception.
            EXPECT_EQ(GetArchiveVersion(), CString(kProgramVersion));
        }
    }
    // Both outcomes must occur, or the damage tested just one path.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

TEST(DamagedArchive, TruncatedDefinitions)
{
    ArchiveVersionScope scope(kProgramVersion);
    CInstrumentDlg d;
    d.ApplyStaffPreset(6);
    const auto stored = StoreObject(d);
    // Starts with no bytes at all and stops short of the full length, so each part must throw.
    for (size_t n = 0; n < stored.size(); n += 5) {
        std::vector<BYTE> part(stored.begin(), stored.begin() + static_cast<long>(n));
        CInstrumentDlg back;
        EXPECT_THROW(LoadObject(back, part), CArchiveException) << n;
    }
}

} // namespace
