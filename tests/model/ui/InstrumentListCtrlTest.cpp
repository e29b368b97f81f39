// The report list of instrument definitions: its columns, a row's texts and
// the family filter.
#include "model/ui/InstrumentListCtrl.h"
#include "model/instruments/InstrumentDlg.h"
#include "support/ModalDialogs.h"

#include <QHeaderView>

#include <gtest/gtest.h>

namespace {

// Builds a definition with just the fields the list shows or filters by. It is allocated with new
// and not freed here, so the caller has to hand it on.
CInstrumentDlg* Definition(const char* name, BYTE family, const char* tuning, BYTE program)
{
    auto* d = new CInstrumentDlg;
    d->SetName(CString(name));
    d->m_family = family;
    d->m_tab.SetTuningText(CString(tuning));
    d->m_midi.m_program = program;
    return d;
}

} // namespace

TEST(InstrumentListCtrl, ShowsEachDefinitionOfTheFamilyAskedForInItsColumns)
{
    // Qt needs an application object before the first widget is created, so this comes before the
    // list.
    modal::EnsureApp();
    CObjectArray<CInstrumentDlg> definitions;
    definitions.Add(Definition("Lute in G", 0, "GDAFCG", 24));
    definitions.Add(Definition("Guitar", CInstrumentDlg::kFamilyGuitar, "EBGDAE", 25));
    definitions.Add(Definition("Lute in A", 0, "AEBGDA", 24));
    CInstrumentListCtrl list;
    list.Setup();
    ASSERT_EQ(list.columnCount(), 8);
    const char* headers[] = {"Name", "Tuning", "Tab style", "Font", "MIDI Patch", "Ornaments", "Flags", "Flag links"};
    const int widths[] = {170, 150, 100, 120, 120, 100, 100, 150};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.headerItem()->text(i), headers[i]);
        EXPECT_EQ(list.columnWidth(i), widths[i]) << headers[i];
    }

    list.AddInstrumentsOfFamily(definitions, 0);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), "Lute in G");
    EXPECT_EQ(list.topLevelItem(1)->text(0), "Lute in A");
    // A row number is not an index into the array. The guitar at index 1 is filtered out, so row 1
    // shows the definition at index 2.
    EXPECT_EQ(list.Definition(1), definitions.GetAt(2));
    const QTreeWidgetItem* row = list.topLevelItem(0);
    EXPECT_EQ(row->text(1).toStdString(), definitions.GetAt(0)->m_tab.m_tuningText.ToUtf8());
    EXPECT_EQ(row->text(2).toStdString(), definitions.GetAt(0)->NotationName().ToUtf8());
    // Programs are stored from 0 but shown from 1, so 24 appears as 25.
    EXPECT_EQ(row->text(4), "25. Acoustic Guitar (nylon)");
    EXPECT_EQ(row->text(6).toStdString(), definitions.GetAt(0)->FlagStyleName().ToUtf8());

    // A row given goes in there; every family with -1.
    list.AddInstrument(*definitions.GetAt(1), 1);
    EXPECT_EQ(list.topLevelItem(1)->text(0), "Guitar");
    EXPECT_EQ(list.Definition(1), definitions.GetAt(1));
    // The rows are removed first so that the count of 3 comes from the next call alone.
    list.clear();
    list.AddInstrumentsOfFamily(definitions, -1);
    EXPECT_EQ(list.topLevelItemCount(), 3);
    // With three rows, 5 is out of range and gives null rather than a definition.
    EXPECT_EQ(list.Definition(5), nullptr);
}
