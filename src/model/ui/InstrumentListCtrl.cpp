/*
 * Shows instrument definitions as rows of a flat, eight-column tree widget. Setup creates the
 * columns, AddInstrument fills a row from a definition and stores the definition's address in it,
 * and Definition turns a row number back into that address. The rows do not own the definitions,
 * so these must outlive the list's use of them.
 */
#include "model/ui/InstrumentListCtrl.h"

#include "framework/ui/QtStrings.h"
#include "model/instruments/InstrumentDlg.h"
#include "model/instruments/InstrumentPresets.h"

#include <QHeaderView>

namespace {

// Both values sit on column 0 under user roles, apart from the text the row shows.
constexpr int kDefinitionRole = Qt::UserRole;
constexpr int kFamilyRole = Qt::UserRole + 1;

QString OrnamentFamily(int family)
{
    switch (family) {
    case 0: return "Baroque";
    case 1: return "Renaissance";
    case 2: return "Baroque guitar";
    default: return {};
    }
}

} // namespace

CInstrumentListCtrl::CInstrumentListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setAccessibleName("Instruments");
}

void CInstrumentListCtrl::Setup()
{
    struct Column {
        const char* header;
        int width;
        Qt::Alignment alignment;
    };
    // The order here fixes the column numbers that AddInstrument writes its texts to; a column
    // moved or added needs changes there and in the counts of 8 below.
    static const Column kColumns[] = {{"Name", 170, Qt::AlignLeft},        {"Tuning", 150, Qt::AlignRight},
                                      {"Tab style", 100, Qt::AlignRight},  {"Font", 120, Qt::AlignRight},
                                      {"MIDI Patch", 120, Qt::AlignRight}, {"Ornaments", 100, Qt::AlignRight},
                                      {"Flags", 100, Qt::AlignLeft},       {"Flag links", 150, Qt::AlignLeft}};
    setColumnCount(8);
    QStringList headers;
    for (const Column& c : kColumns) headers << c.header;
    setHeaderLabels(headers);
    for (int i = 0; i < 8; ++i) {
        setColumnWidth(i, kColumns[i].width);
        headerItem()->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
    }
}

void CInstrumentListCtrl::AddInstrument(CInstrumentDlg& d, int row)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQString(d.GetName()));
    // Stored as void*, so Definition must cast back to exactly CInstrumentDlg*.
    item->setData(0, kDefinitionRole, QVariant::fromValue(static_cast<void*>(&d)));
    item->setData(0, kFamilyRole, static_cast<int>(d.m_family));
    item->setText(1, ToQString(d.m_tab.m_tuningText));
    item->setText(2, ToQString(d.NotationName()));
    item->setText(3, ToQString(d.m_tab.m_tabFont.GetFaceName()));
    item->setText(4, QString::fromUtf16(GeneralMidiProgramName(d.m_midi.m_program)));
    // The definition keeps no ornament family: the column stays empty.
    item->setText(5, OrnamentFamily(-1));
    item->setText(6, ToQString(d.FlagStyleName()));
    item->setText(7, ToQString(d.m_tab.m_flagFont.m_face));
    // Columns 1 to 5 are set to the right to match their headers; 0, 6 and 7 keep the default
    // left.
    for (int i = 1; i < 6; ++i) item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    // With 3 rows, row 1 inserts before the second one, while -1 or 3 appends.
    if (row >= 0 && row < topLevelItemCount())
        insertTopLevelItem(row, item);
    else
        addTopLevelItem(item);
}

void CInstrumentListCtrl::AddInstrumentsOfFamily(const CObjectArray<CInstrumentDlg>& definitions, int family)
{
    // Null entries in the array are skipped. Passing the current row count makes each row go to
    // the end, which keeps the array's order.
    for (int i = 0; i < definitions.GetSize(); ++i)
        if (CInstrumentDlg* d = definitions.GetAt(i); d && (family == -1 || d->m_family == family))
            AddInstrument(*d, topLevelItemCount());
}

CInstrumentDlg* CInstrumentListCtrl::Definition(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // topLevelItem gives null for a row outside the list, and that null is passed on.
    return item ? static_cast<CInstrumentDlg*>(item->data(0, kDefinitionRole).value<void*>()) : nullptr;
}
