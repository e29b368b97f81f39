/*
 * Shows a document's settings and those of its current section as a two-column tree, and writes
 * edits back. One constant table describes the rows, and the row number links everything: it
 * indexes the table, the pane's item arrays and the switches of ReadValue and WriteValue, and each
 * table row's cells carry it as item data. UpdateFromDocument fills the tree through ReadValue
 * with m_updating set, so its own changes are not taken for edits. A typed edit runs from the
 * delegate's editor through the sort proxy into the model, then to OnPropertyChanged, WriteValue
 * and back to UpdateFromDocument. Font rows use ChooseRowFont instead.
 */
#include "shell/panes/PropertiesWnd.h"

#include "document/doc/PellarkDoc.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/QtStrings.h"
#include "model/fonts/FontRecords.h"
#include "model/ui/FontChooser.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

using prop::Kind;

// One row of the table. low and high bound the spin box of a number row, initial is shown until a
// document is read, and choices fills the list of a choice row. Rows of the same group must stand
// next to each other, because Build opens a new heading whenever the group changes from one row to
// the next.
struct RowInfo {
    const char* group;
    const char* name;
    const char* description;
    Kind kind;
    int low, high;
    const char* initial;
    std::initializer_list<const char*> choices;
};

// Indexed by m_movementWord when the Movement row is read. The seven names repeat, in the same
// order, the choices of that row in kRows, so a change here belongs there too, and the limit of 7
// in ReadValue goes with both.
const char* const kMovements[] = {"Presto", "Allegro", "Allegretto", "Andante", "Moderato", "Largo", "Lento"};
// The key letter by key name index.
const char kKeyLetters[] = "CDEFGAB";

// Indexed by prop::Row, so the entries must follow the order of that enum exactly: entry 20, for
// example, is kKeyName. The compiler rejects an entry too many, but one too few only leaves the
// last element with null strings.
const RowInfo kRows[prop::kRowCount] = {
    {"Document Titles", "Document title", "Document title", Kind::kText, 0, 0, "Book title", {}},
    {"Document Titles", "Document composer", "Document author", Kind::kText, 0, 0, "Book author", {}},
    {"Document Titles", "Document editor", "Document editor", Kind::kText, 0, 0, "Book editor", {}},
    {"Page Layout", "Horizontal cursor", "Horizontal cursor step size", Kind::kNumber, 10, 200, "0", {}},
    {"Page Layout", "Left margin", "Left margin", Kind::kNumber, 50, 400, "0", {}},
    {"Page Layout", "Top margin", "Top margin", Kind::kNumber, 50, 400, "0", {}},
    {"Page Layout", "Right margin", "Right margin", Kind::kNumber, 50, 400, "0", {}},
    {"Page Layout", "Bottom margin", "Bottom margin", Kind::kNumber, 50, 400, "0", {}},
    {"Page Layout", "Section page breaks", "New page on new section", Kind::kCheck, 0, 1, "1", {}},
    {"Page Layout", "Proportional spacing", "Proportional spacing", Kind::kCheck, 0, 1, "1", {}},
    {"Page Layout", "Bar numbers inside", "Print every 5th bar number", Kind::kCheck, 0, 1, "1", {}},
    {"Page Layout", "Page orientation", "Page orientation", Kind::kChoice, 0, 0, "Portrait", {"Portrait", "Landscape"}},
    {"Section Titles", "Section title", "Section title", Kind::kText, 0, 0, "Bourree", {}},
    {"Section Titles", "Composer", "Section composer", Kind::kText, 0, 0, "Anonymous", {}},
    {"Section Titles",
     "Global author",
     "Set this composer to the whole document/sections",
     Kind::kCheck,
     0,
     1,
     "1",
     {}},
    {"Section Titles", "Sub-title", "Sub-title or comment", Kind::kText, 0, 0, "1st part", {}},
    {"Section Fonts", "Title font", "Specifies the font for the section title", Kind::kFont, 0, 0, "Arial", {}},
    {"Section Fonts", "Composer font", "Specifies the font for the composer", Kind::kFont, 0, 0, "Arial", {}},
    {"Section Fonts", "Sub-title font", "Specifies the font for the sub-title", Kind::kFont, 0, 0, "Arial", {}},
    {"Key and mode", "Key description", "Key description", Kind::kText, 0, 0, "C major", {}},
    {"Key and mode",
     "Key name",
     "Key name",
     Kind::kChoice,
     0,
     0,
     "C",
     {"A / la", "B / si", "C / do", "D / re", "E / mi", "F / fa", "G / sol"}},
    {"Key and mode",
     "Alterations type",
     "Flats or sharps / dieses ou bemol",
     Kind::kChoice,
     0,
     0,
     "Flat",
     {"Flat", "Sharp"}},
    {"Key and mode",
     "Alterations",
     "Number of flats or sharps / nombre de dieses ou bemols",
     Kind::kNumber,
     0,
     7,
     "0",
     {}},
    {"Key and mode", "minor", "Minor mode", Kind::kCheck, 0, 1, "1", {}},
    {"Signature and movement", "Beats", "Beats per bar", Kind::kNumber, 2, 12, "0", {}},
    {"Signature and movement", "Beat value", "Beat value", Kind::kNumber, 2, 12, "0", {}},
    {"Signature and movement", "Tempo", "Tempo", Kind::kNumber, 20, 200, "0", {}},
    {"Signature and movement",
     "Movement",
     "Movement description",
     Kind::kChoice,
     0,
     0,
     "Andante",
     {"Presto", "Allegro", "Allegretto", "Andante", "Moderato", "Largo", "Lento"}},
    {"Formatting", "Bar number offset", "Bar number offset", Kind::kNumber, 0, 100, "0", {}},
    {"Formatting", "Staves per page", "Set the number of staves per page", Kind::kNumber, 0, 100, "0", {}},
    {"Formatting", "Clef left offset", "Clef left offset in millimeters", Kind::kNumber, 0, 100, "0", {}},
    {"Formatting", "Reset offset", "Reset offsets for all sections", Kind::kCheck, 0, 1, "1", {}},
    {"Formatting", "MIDI repeats", "Play repeats on MIDI export", Kind::kCheck, 0, 1, "1", {}},
    {"Formatting",
     "Exclude from table of contents",
     "Do not include section in table of contents",
     Kind::kCheck,
     0,
     1,
     "1",
     {}},
    {"Formatting", "Page break after", "Add page break after this section", Kind::kCheck, 0, 1, "1", {}},
};

// The 16-bit value of a number row, sign-extended, as the page fields keep it.
int Low16(const QVariant& v)
{
    // Keeps the low 16 bits and lets the top one of them be the sign: 300 stays 300, 70000 becomes
    // 4464 and 40000 becomes -25536.
    return static_cast<int16_t>(v.toInt() & 0xFFFF);
}

// Maps a font row to the font it edits in the section. Null means that the row is not a font row,
// and callers rely on that to tell. The pointer reaches into s, so it must not outlive it.
dfLogFont* RowFont(int row, CSystemArray& s)
{
    switch (row) {
    case prop::kTitleFont: return &s.m_titleBlock.m_font;
    case prop::kComposerFont: return &s.m_authorBlock.m_font;
    case prop::kSubTitleFont: return &s.m_commentsBlock.m_font;
    default: return nullptr;
    }
}

// Maps a text row to its text block: the first three belong to the document, the others to the
// section. kKeyDescription is of the text kind but has no block, so it gives null here and is left
// to the switch in ReadValue.
CTrackText* RowText(int row, CSystemArray& s, CDocumentSettings& d)
{
    switch (row) {
    case prop::kDocumentTitle: return &d.m_titleBlock;
    case prop::kDocumentComposer: return &d.m_authorBlock;
    case prop::kDocumentEditor: return &d.m_entabulatorBlock;
    case prop::kSectionTitle: return &s.m_titleBlock;
    case prop::kComposer: return &s.m_authorBlock;
    case prop::kSubTitle: return &s.m_commentsBlock;
    default: return nullptr;
    }
}

// Maps the page rows that are plain copies of a number to their fields, so reading and writing
// share one list. The two check rows among them pass through as 0 or 1. Proportional spacing and
// orientation are absent because they need more than a copy and have cases of their own.
int* PageField(int row, CPageDlg& p)
{
    switch (row) {
    case prop::kHorizontalCursor: return &p.m_columnWidth;
    case prop::kLeftMargin: return &p.m_leftMargin;
    case prop::kTopMargin: return &p.m_topMargin;
    case prop::kRightMargin: return &p.m_rightMargin;
    case prop::kBottomMargin: return &p.m_bottomMargin;
    case prop::kSectionPageBreaks: return &p.m_newPageOnNewSection;
    case prop::kBarNumbersInside: return &p.m_everyFifthBarNumber;
    default: return nullptr;
    }
}

} // namespace

namespace prop {

// Gives the row's value in the type its cell works with: a string, a number, or a bool for a check
// row. The three lookups answer first and the switch takes the rows they do not know. A row
// unknown to all of them gives an invalid QVariant.
QVariant ReadValue(int row, const CSystemArray& cs, const CDocumentSettings& cd)
{
    // The lookup functions return writable pointers and so take non-const references. Nothing is
    // assigned through them here, which keeps the promise of the const parameters.
    auto& s = const_cast<CSystemArray&>(cs);
    auto& d = const_cast<CDocumentSettings&>(cd);
    const CPageDlg& p = d.m_pageSettings;
    if (CTrackText* t = RowText(row, s, d)) return ToQString(t->m_text);
    // Cut to 16 signed bits just as Low16 does on writing, so a value reads back as it was stored.
    if (int* f = PageField(row, d.m_pageSettings)) return static_cast<int>(static_cast<int16_t>(*f));
    if (dfLogFont* f = RowFont(row, s)) return ToQString(f->GetDescription());
    switch (row) {
    case kProportionalSpacing: return p.m_proportionalSpacing != 0;
    case kPageOrientation: return p.m_orientation ? "Landscape" : "Portrait";
    case kGlobalAuthor: return true;
    // Derived from the key and without a case in WriteValue, so text typed into this row is
    // replaced by the derived name at the next UpdateFromDocument.
    case kKeyDescription: return ToQString(s.m_key.GetKeyName());
    case kKeyName: {
        // An index outside 0 to 6 gives an empty cell instead of reading past the letters. The
        // Movement row guards its table in the same way.
        const int i = s.m_key.m_keyNameIndex;
        return i >= 0 && i < 7 ? QString(QChar(kKeyLetters[i])) : QString();
    }
    case kAlterationsType: return s.m_key.IsFlats() ? "Flat" : "Sharp";
    case kAlterations: return s.m_key.GetCount();
    case kMinor: return (s.m_key.m_modeWord & 1) != 0;
    case kBeats: return s.m_metreNumerator;
    case kBeatValue: return s.m_metreDenominator;
    case kTempo: return s.TempoBpm();
    case kMovement: {
        const int i = s.m_movementWord;
        return i >= 0 && i < 7 ? QString(kMovements[i]) : QString();
    }
    case kBarNumberOffset: return s.m_barNumberOffset;
    case kStavesPerPage: return s.m_stavesPerPage;
    case kClefLeftOffset: return s.m_leftOffset;
    case kResetOffset: return false;
    case kMidiRepeats: return s.m_midiRepeats != 0;
    case kExcludeFromContents: return (s.m_flags & 0x10) != 0;
    case kPageBreakAfter: return (s.m_flags & 1) != 0;
    default: return {};
    }
}

// Returns true when the row was handled, which OnPropertyChanged passes to EndEdit and uses to
// decide on a redraw. The key cases leave the switch with break because a changed key needs one
// more step after it; the other cases return directly. Numbers are masked to a width, so 300 beats
// would be stored as 44, though the spin box stops at 12 before that.
bool WriteValue(int row, const QVariant& value, CSystemArray& s, CDocumentSettings& d)
{
    CPageDlg& p = d.m_pageSettings;
    if (CTrackText* t = RowText(row, s, d)) {
        t->m_text = ToCString(value.toString());
        return true;
    }
    if (int* f = PageField(row, p)) {
        *f = Low16(value.toInt());
        return true;
    }
    // Changes one bit and leaves the section's other flags as they are.
    const auto setBit = [&s](DWORD bit, bool on) { s.m_flags = on ? (s.m_flags | bit) : (s.m_flags & ~bit); };
    switch (row) {
    case kProportionalSpacing: p.m_proportionalShown = value.toBool() ? p.m_proportionalSpacing : 0; return true;
    case kPageOrientation: p.m_orientation = value.toString() == "Landscape" ? 1 : 0; return true;
    case kKeyName: {
        // Only a key letter names a key; anything else typed is left alone.
        const QString text = value.toString().trimmed();
        // The first letter decides, so "D / re" from the list, "D" and "d" all mean D. Blank input
        // becomes a null QChar, which lies below 'A' and is refused like other characters outside
        // A to G.
        const QChar c = text.isEmpty() ? QChar() : text[0].toUpper();
        if (c < 'A' || c > 'G') return false;
        // Turns the letter into its place in kKeyLetters, which starts at C. 'C' is 67, and 7 % 7
        // gives 0; 'G' gives 11 % 7 = 4; 'A' gives 5 and 'B' gives 6.
        s.m_key.m_keyNameIndex = (c.unicode() - 60) % 7;
        break;
    }
    case kAlterationsType: s.m_key.m_flats = value.toString() == "Flat" ? 1 : 0; break;
    // Masked first and capped second, so the stored count never exceeds kMaxAccidentals and cannot
    // be negative.
    case kAlterations: s.m_key.m_count = std::min(value.toInt() & 0xFF, CKey::kMaxAccidentals); break;
    // Bit 0 carries the minor mode; the other bits of the word stay as they were.
    case kMinor: s.m_key.m_modeWord = (s.m_key.m_modeWord & ~1) | (value.toBool() ? 1 : 0); break;
    case kBeats: s.m_metreNumerator = value.toInt() & 0xFF; return true;
    case kBeatValue: s.m_metreDenominator = value.toInt() & 0xFF; return true;
    // The tempo takes the low 12 bits, 0 to 4095, and the bits above them are carried over
    // unchanged.
    case kTempo: s.m_tempoWord = (s.m_tempoWord & ~0xFFFu) | static_cast<DWORD>(value.toInt() & 0xFFF); return true;
    case kMovement: s.SetTempoFromWord(ToCString(value.toString())); return true;
    case kBarNumberOffset: s.m_barNumberOffset = value.toInt() & 0xFF; return true;
    case kStavesPerPage: s.m_stavesPerPage = value.toInt() & 0xFFF; return true;
    case kClefLeftOffset: s.m_leftOffset = value.toInt() & 0xFF; return true;
    case kMidiRepeats: s.m_midiRepeats = value.toBool() ? 1 : 0; return true;
    // Kept in two places, a flag bit and m_tocExclusion, which must change together. ReadValue
    // looks at the flag bit.
    case kExcludeFromContents:
        setBit(0x10, value.toBool());
        s.m_tocExclusion = value.toBool() ? 1 : 0;
        return true;
    case kPageBreakAfter: setBit(1, value.toBool()); return true;
    default: return false;
    }
    // The key reaches the instruments' staves.
    s.CopyKeyToDefinitions();
    return true;
}

} // namespace prop

// ---- Editors -----------------------------------------------------------------

QWidget* CPropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // Headings and instrument rows carry no id. They end up as -1 and get a null editor, which
    // tells the view to open none.
    const int id = index.data(prop::kIdRole).isValid() ? index.data(prop::kIdRole).toInt() : -1;
    if (id < 0 || id >= prop::kRowCount) return nullptr;
    const RowInfo& row = kRows[id];
    switch (row.kind) {
    case Kind::kNumber: {
        auto* spin = new QSpinBox(parent);
        // The spin box pulls a value outside the range to the nearer limit when the editor is
        // filled, so a left margin of 20 appears as 50.
        spin->setRange(row.low, row.high);
        spin->setAccessibleName(row.name);
        return spin;
    }
    case Kind::kChoice: {
        // A value of one's own may be typed as well.
        auto* box = new QComboBox(parent);
        // Being editable also lets setCurrentText show text that is missing from the list: the key
        // name reads as "C" while the list holds "C / do".
        box->setEditable(true);
        for (const char* c : row.choices) box->addItem(c);
        box->setAccessibleName(row.name);
        return box;
    }
    case Kind::kText: {
        auto* line = new QLineEdit(parent);
        line->setAccessibleName(row.name);
        return line;
    }
    default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

// Recognises the row's kind by the class of the editor, so the branches here and in setModelData
// must match the widgets that createEditor makes.
void CPropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(value.toInt());
    else if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentText(value.toString());
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(value.toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

// Writes to the view's model, which is the sort proxy. The proxy passes the value on to m_model,
// whose itemChanged signal brings the edit to OnPropertyChanged.
void CPropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Takes in text that was typed but not yet turned into a number; without it value() could
        // still return the number from before the typing.
        spin->interpretText();
        model->setData(index, spin->value(), Qt::EditRole);
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text(), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

// ---- The pane ----------------------------------------------------------------

CPropertiesWnd::CPropertiesWnd(QWidget* parent) : QDockWidget("Properties", parent), CCmdTarget(CommandScope::kPane)
{
    setObjectName("PropertiesPane");
    setAccessibleName("Properties");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_objects = new QComboBox(body);
    m_objects->setAccessibleName("Properties of");
    m_objects->addItems({"Current Document", "Current Section"});
    m_objects->setCurrentIndex(0);
    m_toolbar = new QToolBar("Properties", body);
    m_toolbar->setObjectName("PropertiesToolBar");
    m_toolbar->setAccessibleName("Properties");
    m_toolbar->setIconSize(QSize(16, 16));
    // The model keeps the rows in the table's order and only the proxy is sorted. That is why
    // OnSort can return to the table's order, and why sorting never disturbs the item pointers in
    // m_names and m_values.
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({"Property", "Value"});
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_view = new QTreeView(body);
    m_view->setObjectName("PropertiesTree");
    m_view->setAccessibleName("Properties");
    m_view->setModel(m_sorted);
    // A view does not take ownership of its delegate; with the view as parent, the delegate is
    // deleted along with it.
    m_view->setItemDelegate(new CPropertyDelegate(m_view));
    m_view->setAlternatingRowColors(true);
    m_view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_view->header()->setAccessibleName("Property, Value");
    layout->addWidget(m_objects);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_view, 1);
    setWidget(body);
    setFocusProxy(m_view);
    Build();
    // Connected after Build, so filling in the initial values raises no edits. The signal also
    // comes for changes the pane makes itself, which m_updating filters out.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) { OnPropertyChanged(item); });
    // A font row opens the font dialog.
    connect(m_view, &QTreeView::activated, this, [this](const QModelIndex& index) {
        // The view deals in proxy indexes, while the items belong to the source model. Going to
        // column 1 finds the value cell, the one that carries the kind, whichever cell was
        // activated. On a heading the kind is missing and reads as 0, which is kText, so nothing
        // opens.
        const QModelIndex source = m_sorted->mapToSource(index);
        const QStandardItem* item = m_model->itemFromIndex(source.siblingAtColumn(1));
        if (item && item->data(prop::kKindRole).toInt() == static_cast<int>(Kind::kFont))
            ChooseRowFont(item->data(prop::kIdRole).toInt());
    });
    RegisterCommands();
}

// Creates the items once with their initial values; later updates change their contents and
// replace only the instrument rows. Needs m_model and m_view to exist. The model owns the items
// once they are appended, and m_names and m_values keep plain pointers to them by row number.
void CPropertiesWnd::Build()
{
    QStandardItem* group = nullptr;
    QString groupName;
    for (int id = 0; id < prop::kRowCount; ++id) {
        const RowInfo& row = kRows[id];
        // The first row is compared with an empty name, so it opens a heading as well, and group
        // is set before a row is appended to it.
        if (groupName != row.group) {
            groupName = row.group;
            group = new QStandardItem(groupName);
            group->setEditable(false);
            auto* empty = new QStandardItem;
            empty->setEditable(false);
            m_model->appendRow({group, empty});
        }
        auto* name = new QStandardItem(row.name);
        name->setEditable(false);
        name->setToolTip(row.description);
        // Both cells carry the id, because a tick changes the name cell and a typed value the
        // other one, and OnPropertyChanged must find the row from either.
        name->setData(id, prop::kIdRole);
        auto* value = new QStandardItem;
        value->setData(id, prop::kIdRole);
        value->setData(static_cast<int>(row.kind), prop::kKindRole);
        value->setToolTip(row.description);
        if (row.kind == Kind::kCheck) {
            // The check box stands in the name column; the value cell is empty.
            name->setCheckable(true);
            name->setCheckState(QString(row.initial) == "1" ? Qt::Checked : Qt::Unchecked);
            value->setEditable(false);
        } else if (row.kind == Kind::kNumber) {
            // Stored as a number rather than text, so the comparison in UpdateFromDocument meets
            // the same type that ReadValue returns.
            value->setData(QString(row.initial).toInt(), Qt::EditRole);
        } else {
            value->setData(QString(row.initial), Qt::EditRole);
            // A font cell only displays a description of the font, so it takes no typing.
            value->setEditable(row.kind != Kind::kFont);
        }
        m_names[id] = name;
        m_values[id] = value;
        group->appendRow({name, value});
    }
    m_instruments = new QStandardItem("Instruments");
    m_instruments->setEditable(false);
    auto* empty = new QStandardItem;
    empty->setEditable(false);
    m_model->appendRow({m_instruments, empty});
    // Sample rows, which stand until UpdateFromDocument meets a section whose instrument list
    // differs.
    for (const char* v : {"Lute", "Bass"}) {
        auto* name = new QStandardItem("Strings");
        name->setEditable(false);
        name->setToolTip("Instrument name and family");
        auto* value = new QStandardItem(v);
        value->setEditable(false);
        m_instruments->appendRow({name, value});
    }
    m_view->expandAll();
}

void CPropertiesWnd::RegisterCommands()
{
    using P = CPropertiesWnd;
    Register(cmd::kPropertiesExpandAll, &P::OnExpandAll);
    Register(cmd::kPropertiesSort, &P::OnSort, nullptr, &P::IsSorted);
    Register(cmd::kPropertiesDocument, &P::OnDocumentProperties);
}

// Makes doc the pane's document and refreshes the rows from it. With a null doc, or one without
// sections, m_doc becomes null and the cells keep their last contents. The pane does not own
// m_doc, so it must be given null or another document before the current one is destroyed.
void CPropertiesWnd::UpdateFromDocument(CPellarkDoc* doc)
{
    CSystemArray* section = doc && !doc->m_sections.IsEmpty() ? doc->GetCurrentSection() : nullptr;
    m_doc = section ? doc : nullptr;
    if (!section) return;
    // Each cell changed below raises itemChanged at once. Without the flag, OnPropertyChanged
    // would take that for an edit, write it to the document and call this function again.
    m_updating = true;
    for (int id = 0; id < prop::kRowCount; ++id) {
        const QVariant v = prop::ReadValue(id, *section, doc->m_settings);
        // A check row shows its state in the name cell, the other kinds show theirs in the value
        // cell. Cells that are already right are left alone.
        if (kRows[id].kind == Kind::kCheck) {
            const Qt::CheckState state = v.toBool() ? Qt::Checked : Qt::Unchecked;
            if (m_names[id]->checkState() != state) m_names[id]->setCheckState(state);
        } else if (m_values[id]->data(Qt::EditRole) != v) {
            m_values[id]->setData(v, Qt::EditRole);
        }
    }
    // One row per instrument: its family, its name.
    QStringList shown, wanted;
    // Both lists hold one string per instrument, family and name joined by a line break, so a
    // single comparison tells whether the rows must be rebuilt. Null definitions are skipped.
    for (int i = 0; i < m_instruments->rowCount(); ++i)
        shown << m_instruments->child(i, 0)->text() + '\n' + m_instruments->child(i, 1)->text();
    for (int i = 0; i < section->m_definitions.GetSize(); ++i)
        if (const CInstrumentDlg* d = section->GetDefinition(i))
            wanted << ToQString(d->FamilyName()) + '\n' + ToQString(d->GetName());
    if (shown != wanted) {
        m_instruments->removeRows(0, m_instruments->rowCount());
        for (const QString& w : wanted) {
            // Split at the first line break only: the value cell takes all that follows it, so a
            // name with a break of its own stays whole.
            auto* name = new QStandardItem(w.section('\n', 0, 0));
            name->setEditable(false);
            name->setToolTip("Instrument family and name");
            auto* value = new QStandardItem(w.section('\n', 1));
            value->setEditable(false);
            m_instruments->appendRow({name, value});
        }
        // The rows are new, so the group is opened again unless the user has collapsed the tree.
        // The view expects an index of the proxy, not of the model.
        if (m_expandAll) m_view->expand(m_sorted->mapFromSource(m_instruments->index()));
    }
    m_updating = false;
}

// Turns a changed cell into an edit of the document. BeginEdit must come before the write and
// EndEdit after it; the rows are read again last. The argument of BeginEdit depends on the order
// of prop::Row: kPageOrientation, 11, is the last document row and gives false, while
// kSectionTitle, 12, and the rows after it give true.
void CPropertiesWnd::OnPropertyChanged(QStandardItem* item)
{
    if (m_updating || !m_doc || m_doc->m_sections.IsEmpty()) return;
    const QVariant idData = item->data(prop::kIdRole);
    if (!idData.isValid()) return;
    const int id = idData.toInt();
    if (id < 0 || id >= prop::kRowCount || kRows[id].kind == Kind::kFont) return;
    // item may be either cell of the row, so the value is fetched from the cell that holds it for
    // this kind.
    const QVariant value = kRows[id].kind == Kind::kCheck ? QVariant(m_names[id]->checkState() == Qt::Checked)
                                                          : m_values[id]->data(Qt::EditRole);
    CSystemArray* section = m_doc->GetCurrentSection();
    // A section row is one undo step, as every edit of the section; the
    // document's settings only mark the document, as their dialogs do.
    m_doc->BeginEdit(id >= prop::kSectionTitle);
    const bool wrote = prop::WriteValue(id, value, *section, m_doc->m_settings);
    m_doc->EndEdit(wrote);
    // A refused edit, such as "H" for the key name, skips the redraw, but the refresh below still
    // puts the old value back into the cell.
    if (wrote) {
        section->Update(false);
        m_doc->UpdateAllViews(nullptr);
    }
    // The row shows what the document holds now.
    UpdateFromDocument(m_doc);
    if (onChanged) onChanged();
}

// Lets the user pick a font for a font row and stores it as a section edit. The dialog works on a
// copy, so leaving it without a choice changes nothing and opens no edit. Rows that are not font
// rows are ignored.
void CPropertiesWnd::ChooseRowFont(int row)
{
    if (!m_doc || m_doc->m_sections.IsEmpty()) return;
    CSystemArray* section = m_doc->GetCurrentSection();
    dfLogFont* font = RowFont(row, *section);
    if (!font) return;
    dfLogFont chosen = *font;
    if (!ChooseFont(chosen, this)) return;
    // The edit begins only once a font has been chosen. The field to write is then looked up again
    // instead of using the pointer taken before the dialog.
    m_doc->BeginEdit(true);
    *RowFont(row, *m_doc->GetCurrentSection()) = chosen;
    m_doc->EndEdit(true);
    m_doc->UpdateAllViews(nullptr);
    UpdateFromDocument(m_doc);
    if (onChanged) onChanged();
}

void CPropertiesWnd::OnExpandAll()
{
    // Starts at 1 because Build expands the tree, so the first call collapses it. OnSort and
    // UpdateFromDocument read the flag to decide whether to reopen what they disturbed.
    m_expandAll = !m_expandAll;
    m_expandAll ? m_view->expandAll() : m_view->collapseAll();
}

// Sorts the proxy by the name column, which orders the headings and also the rows within each
// heading. Column -1 gives back the order of the source model.
void CPropertiesWnd::OnSort()
{
    // Alphabetical, or back in the table's order.
    if (IsSorted())
        m_sorted->sort(-1);
    else
        m_sorted->sort(0, Qt::AscendingOrder);
    if (m_expandAll) m_view->expandAll();
}

bool CPropertiesWnd::IsSorted() const
{
    // The proxy itself is asked, so there is no separate flag to keep in step; unsorted, it
    // reports column -1.
    return m_sorted->sortColumn() == 0;
}

void CPropertiesWnd::OnDocumentProperties()
{
    // Calling an empty std::function throws, so the command does nothing as long as runCommand is
    // not set.
    if (runCommand) runCommand(cmd::kDocumentSettings);
}
