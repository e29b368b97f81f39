/*
 * Lists the tracks of an imported MIDI file and collects what the user wants imported. The
 * constructor fills the rows from the MidiImport, which it does not keep, and gives check boxes
 * only to tracks whose initial state is 2. RowStates, GridExponent and the default instrument
 * field are then read from the widgets themselves, so no second copy of the choices has to be kept
 * in step.
 */
#include "midi/ui/MidiTrackList.h"

#include "framework/ui/QtStrings.h"
#include "midi/import/MidiImport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Width is in dialog units, not pixels; the alignment serves the heading and the cells below it.
struct Column {
    const char* title;
    int width;
    Qt::Alignment alignment;
};

// The order must match the texts RowTexts returns, since cells are paired with columns by index
// alone.
constexpr Column kColumns[] = {
    {"Name", 150, Qt::AlignLeft},        {"Instrument", 70, Qt::AlignRight}, {"Size", 50, Qt::AlignRight},
    {"Actions", 50, Qt::AlignRight},     {"Tempo", 50, Qt::AlignRight},      {"Channel", 50, Qt::AlignRight},
    {"Signature", 50, Qt::AlignHCenter}, {"Key", 45, Qt::AlignHCenter},      {"Patch", 45, Qt::AlignHCenter},
    {"Comments", 300, Qt::AlignLeft},
};

// The grid choices, finest first: exponent 0 is a 128th note.
constexpr const char* kGrids[] = {"1/128", "1/64", "1/32", "1/16", "1/8", "1/4"};

} // namespace

CMidiTrackList::CMidiTrackList(const MidiImport& import, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Imported Midi tracks");
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(ToQString(import.TitleLine()), this);
    layout->addWidget(m_title);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    QStringList titles;
    for (const Column& c : kColumns) titles << c.title;
    m_list->setHeaderLabels(titles);
    // With characters 6 pixels wide on average, a column of 50 units gets 50 * 6 / 4 * 2 = 150
    // pixels. Multiplying first matters, as 6 / 4 alone would be cut to 1.
    const int unit = fontMetrics().averageCharWidth();
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        // Dialog units are a quarter of the average character's width.
        m_list->setColumnWidth(i, kColumns[i].width * unit / 4 * 2);
        m_list->headerItem()->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
    }
    for (int t = 0; t < import.TrackCount(); ++t) {
        auto* row = new QTreeWidgetItem(m_list);
        const std::vector<CString> texts = import.RowTexts(t);
        // Bounded by both counts, so a row with fewer texts leaves cells blank and surplus texts
        // are dropped.
        for (int i = 0; i < int(texts.size()) && i < int(std::size(kColumns)); ++i) {
            row->setText(i, ToQString(texts[size_t(i)]));
            row->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
        }
        if (import.InitialRowState(t) == 2) {
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Checked);
        } else {
            // A track without notes has nothing to import: it never toggles.
            row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
            row->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
    layout->addWidget(m_list, 1);

    auto* form = new QFormLayout;
    m_quantization = new QComboBox(this);
    // The item's index is the grid exponent: "1/16" at index 3 stands for 6 * 2^3 = 48 ticks, a
    // quarter of the 192 in a quarter note.
    for (const char* grid : kGrids) m_quantization->addItem(grid);
    form->addRow("Quantization", m_quantization);
    auto* instrumentRow = new QHBoxLayout;
    m_defaultInstrument = new QLineEdit(this);
    m_defaultInstrument->setReadOnly(true);
    m_chooseInstrument = new QPushButton("...", this);
    m_chooseInstrument->setEnabled(false);
    // m_choose is looked up at the click, so a chooser set after construction is found. An empty
    // name keeps the instrument shown.
    connect(m_chooseInstrument, &QPushButton::clicked, this, [this] {
        const QString name = m_choose ? m_choose() : QString();
        if (!name.isEmpty()) m_defaultInstrument->setText(name);
    });
    instrumentRow->addWidget(m_defaultInstrument, 1);
    instrumentRow->addWidget(m_chooseInstrument);
    form->addRow("Default instrument", instrumentRow);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 360);
}

// Rows were appended in track order, so entry i belongs to track i.
std::vector<int> CMidiTrackList::RowStates() const
{
    std::vector<int> states;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        // The flag is tested first because a row without a check state also reads as unchecked and
        // would come out as 1 instead of 0.
        if (!(row->flags() & Qt::ItemIsUserCheckable))
            states.push_back(0);
        else
            states.push_back(row->checkState(0) == Qt::Checked ? 2 : 1);
    }
    return states;
}

int CMidiTrackList::GridExponent() const
{
    return m_quantization->currentIndex();
}

void CMidiTrackList::SetGridExponent(int exponent)
{
    // Out of range exponents go to the nearest grid: -1 selects "1/128" and 9 selects "1/4".
    m_quantization->setCurrentIndex(std::clamp(exponent, 0, m_quantization->count() - 1));
}

void CMidiTrackList::SetDefaultInstrumentChooser(const QString& current, std::function<QString()> choose)
{
    m_defaultInstrument->setText(current);
    m_choose = std::move(choose);
    // An empty function disables the button again.
    m_chooseInstrument->setEnabled(m_choose != nullptr);
}
