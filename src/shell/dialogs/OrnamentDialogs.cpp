/*
 * Lets the user choose music-font glyphs, for a single event or for the ornament definitions of a
 * table. COrnamentDlg is the picker beneath the rest: ChooseOrnamentGlyph runs it on a row's fixed
 * list, EditOrnamentGlyphEvent runs it with a free choice of font. Table entries are numbered row
 * * kOrnamentTypes + type, with tablature in row 0 and notation in row 1. CCustomOrnamentDlg
 * writes each pick straight into the table, while COrnamentPropsDlg, opened from
 * COrnamentGlyphPage, writes its definition on OK. Callers fill the picker's public fields before
 * DoModal, because OnInitDialog loads the controls from them.
 */
#include "shell/dialogs/OrnamentDialogs.h"

#include "framework/gdi/GlyphService.h"
#include "framework/gdi/qt/QtDC.h"
#include "framework/ui/QtStrings.h"
#include "model/chords/MetaEvent.h"
#include "model/fonts/FontRecords.h"
#include "model/ornaments/OrnamentTable.h"
#include "model/ui/FontChooser.h"
#include "shell/dialogs/MetaEventEditor.h"
#include "view/ui/ChordCharts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kColumns = 14;
constexpr int kCell = 40;
// A picker without a list shows these codes of its face.
constexpr unsigned kFirstFreeCode = 32, kLastFreeCode = 159;

// The list's length is fixed and not marked in the data, so the copy takes exactly
// kOrnamentGlyphListSize codes. Cell n of a chart filled from it shows code n of the row's list.
std::vector<unsigned> RowList(int row)
{
    const int* list = GetOrnamentGlyphList(row);
    return std::vector<unsigned>(list, list + kOrnamentGlyphListSize);
}

} // namespace

// ---- "Ornament glyphs" -------------------------------------------------------

COrnamentDlg::COrnamentDlg(const CString& face, std::vector<unsigned> codes, int row, bool fixedFont, QWidget* parent)
    : CDialogBg(770, parent, kBitmapSmallPattern, RGB(230, 230, 230)), m_face(face), m_codes(std::move(codes)),
      m_listGiven(!m_codes.empty()), m_row(row), m_fixedFont(fixedFont)
{
    setWindowTitle("Ornament glyphs");
    // m_listGiven is initialised from m_codes, not from the parameter, which has been moved from
    // by then. This relies on m_codes being declared before it in the class.
    if (!m_listGiven)
        for (unsigned c = kFirstFreeCode; c <= kLastFreeCode; ++c) m_codes.push_back(c);
    auto* layout = new QVBoxLayout(this);
    m_chart = new CStaticGlyphChart(this);
    m_chart->SetGrid(kColumns, 9);
    layout->addWidget(m_chart, 0, Qt::AlignHCenter);
    auto* form = new QFormLayout;
    m_shown = new QLabel(this);
    m_shown->setAccessibleName("Glyph");
    form->addRow("Glyph:", m_shown);
    m_kindShown = new QLabel(this);
    m_kindShown->setAccessibleName("Glyph kind");
    form->addRow("Glyph kind:", m_kindShown);
    m_kindBox = new QComboBox(this);
    m_kindBox->setAccessibleName("Kind");
    for (const char* k : {"Regular", "Bold", "Italic", "Bold italic"}) m_kindBox->addItem(k);
    form->addRow("Kind:", m_kindBox);
    m_sizeBox = new QSpinBox(this);
    m_sizeBox->setAccessibleName("Size");
    form->addRow("Size:", m_sizeBox);
    auto* fontRow = new QHBoxLayout;
    m_fontName = new QLineEdit(this);
    m_fontName->setReadOnly(true);
    m_fontName->setAccessibleName("Font name");
    m_fontButton = new QPushButton("Font...", this);
    m_fontButton->setAccessibleName("Font");
    fontRow->addWidget(m_fontName, 1);
    fontRow->addWidget(m_fontButton);
    form->addRow("Font:", fontRow);
    layout->addLayout(form);
    AddOkCancel(layout);
    // Each selection updates m_glyph and the labels at once. A double click counts as OK, but only
    // on a cell that holds a code.
    m_chart->SetNotify([this](int code, CStaticChordChart&) {
        if (code == CStaticChordChart::kNotifySelected) ShowSelection();
        if (code == CStaticChordChart::kNotifyDoubleClick && m_chart->SelectedCode() >= 0) accept();
    });
    connect(m_fontButton, &QPushButton::clicked, this, [this] { OnFont(); });
}

void COrnamentDlg::OnInitDialog()
{
    // A definition's glyph has no size of its own to choose, so the box is pinned to 100. For an
    // event the size is held to 20 to 200: a stored 500 opens as 200, a stored 5 as 20.
    if (m_fixedFont)
        m_sizeBox->setRange(100, 100);
    else
        m_sizeBox->setRange(20, 200);
    m_sizeBox->setValue(m_fixedFont ? 100 : std::clamp(m_size, 20, 200));
    m_kindBox->setCurrentIndex(std::clamp(m_kind, 0, m_kindBox->count() - 1));
    m_fontButton->setEnabled(!m_fixedFont);
    Fill();
    // The glyph given is selected; the first cell when the list lacks it.
    const auto found = std::find(m_codes.begin(), m_codes.end(), static_cast<unsigned>(m_glyph));
    // The chart selects by cell, not by code: in the free list, which starts at 32, glyph 65 is
    // cell 33. ShowSelection then copies the cell's code back, so a glyph missing from the list,
    // say 200, is replaced in m_glyph by the first code, 32.
    m_chart->SetSelection(static_cast<BYTE>(found == m_codes.end() ? 0 : found - m_codes.begin()));
    ShowSelection();
}

void COrnamentDlg::Fill()
{
    m_chart->SetGlyphs(m_face, m_codes);
    // The chart is sized after it has its glyphs, so that the height follows its current row
    // count. The width stays 14 * 40 = 560 pixels.
    m_chart->setFixedSize(kColumns * kCell, m_chart->Rows() * kCell);
    m_fontName->setText(ToQString(m_face));
}

void COrnamentDlg::ShowSelection()
{
    const int code = m_chart->SelectedCode();
    // Without a selected code only the labels are emptied; m_glyph keeps the last code chosen.
    if (code < 0) {
        m_shown->clear();
        m_kindShown->clear();
        return;
    }
    m_glyph = code;
    m_shown->setText(QString("%1 [%2]").arg(code).arg(QChar(static_cast<char16_t>(code))));
    // Kinds are looked up by row, so a picker opened with row -1, as for glyph events, shows none.
    m_kindShown->setText(m_row >= 0 ? QString::number(LookupOrnamentGlyphKind(m_row, code)) : QString());
}

void COrnamentDlg::OnFont()
{
    if (m_fixedFont) return;
    dfLogFont font;
    font.SetFaceAndSize(m_face, 240);
    if (!ChooseFont(font, this)) return;
    // Only the face is taken from the chooser; the size remains the one in the size box. The codes
    // stay the same and are redrawn in the new face, with the selection back on the first cell.
    m_face = font.GetFaceName();
    Fill();
    m_chart->SetSelection(0);
    ShowSelection();
}

bool COrnamentDlg::OnOK()
{
    // OK is refused while no code is selected, so the caller gets a glyph that is really in the
    // chart. The other results are read from the controls only here, which leaves m_size and
    // m_kind unchanged on Cancel.
    if (m_chart->SelectedCode() < 0) return false;
    ShowSelection();
    m_size = m_sizeBox->value();
    m_kind = std::max(m_kindBox->currentIndex(), 0);
    return true;
}

// Zero stands for "nothing chosen", so callers must test for it before storing the result. The row
// picks the font and the code list together, since a code has its meaning only in its own font.
int ChooseOrnamentGlyph(bool tablature, int current, QWidget* parent)
{
    const int row = tablature ? 0 : 1;
    COrnamentDlg d(CString(GetOrnamentFontName(row)), RowList(row), row, true, parent);
    d.m_glyph = current;
    return d.DoModal() == QDialog::Accepted ? d.m_glyph : 0;
}

int EditOrnamentGlyphEvent(CMetaEvent& e, int, const MetaEditContext& cx)
{
    // An event of size 0 gets a size and a face before the dialog is built, because the picker
    // takes its face from e.text.
    if (e.value3 == 0) {
        e.value3 = 100;
        e.text = CString("CVOrnament");
    }
    COrnamentDlg d(e.text, {}, -1, false, cx.parent);
    d.m_glyph = e.value1 & 0xFF;
    d.m_size = e.value3;
    d.m_kind = e.value2;
    if (d.DoModal() != QDialog::Accepted) return 0;
    e.value3 = d.m_size;
    e.value2 = d.m_kind;
    // Only the low byte of value1 is the glyph; the higher bits pass through untouched. With
    // value1 0x0341 and glyph 0x52 chosen, the event ends up with 0x0352.
    e.value1 = (e.value1 & ~0xFF) | (d.m_glyph & 0xFF);
    e.text = d.m_face;
    return 1;
}

// ---- Glyph buttons -------------------------------------------------------------

CGlyphButton::CGlyphButton(QWidget* parent) : QPushButton(parent)
{
    setFixedSize(kCell + 8, kCell + 8);
}

void CGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, QColor(240, 240, 245));
    {
        // The DC draws through the same painter, so its block ends before the painter is used
        // directly again for the edges.
        CPainterDC dc(&painter, this);
        LOGFONT lf;
        lf.lfFaceName = CString(GetOrnamentFontName(m_fontFlag == 0 ? 0 : 1));
        // A negative height asks for the character height rather than the cell height, as in GDI.
        // For the 48 pixel button it is -(48 - 6) * 2 / 3 = -28, with the baseline at 48 * 2 / 3 =
        // 32.
        lf.lfHeight = -(height() - 6) * 2 / 3;
        const CFont old = dc.SelectObject(CFont(lf));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(30, 25, 12));
        dc.SetTextAlign(TA_CENTER | TA_BASELINE);
        dc.TextOut(all.width() / 2, all.height() * 2 / 3, CString(std::u16string(1, static_cast<char16_t>(m_glyph))));
        dc.SelectObject(old);
    }
    // A sunken edge while pressed, a raised one otherwise.
    const QColor light(255, 255, 255), dark(120, 120, 120);
    const bool down = isDown();
    painter.setPen(down ? dark : light);
    painter.drawLine(all.topLeft(), all.topRight());
    painter.drawLine(all.topLeft(), all.bottomLeft());
    painter.setPen(down ? light : dark);
    painter.drawLine(all.bottomLeft(), all.bottomRight());
    painter.drawLine(all.topRight(), all.bottomRight());
    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // drawRect draws one pixel beyond the rectangle's width and height, hence -4 against 3:
        // the dotted frame then keeps 3 pixels from every edge.
        painter.drawRect(all.adjusted(3, 3, -4, -4));
    }
}

// ---- "Ornaments" -------------------------------------------------------------

CCustomOrnamentDlg::CCustomOrnamentDlg(COrnamentTable& table, QWidget* parent)
    : CDialogBg(774, parent, 0, RGB(240, 240, 240)), m_table(table)
{
    setWindowTitle("Ornaments");
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    m_tabs->setAccessibleName("Ornament set");
    layout->addWidget(m_tabs);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kOrnamentTypes; ++i) {
        auto* b = new CGlyphButton(this);
        b->m_index = i;
        b->setAccessibleName(GetOrnamentType(i).name);
        b->setToolTip(GetOrnamentType(i).name);
        connect(b, &QPushButton::clicked, this, [this, i] { OnGlyphButton(i); });
        grid->addWidget(b, i / 8, i % 8);
        m_buttons.push_back(b);
    }
    layout->addLayout(grid);
    auto* reset = new QPushButton("Load Default Set", this);
    connect(reset, &QPushButton::clicked, this, [this] { OnLoadDefaultSet(); });
    layout->addWidget(reset);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    box->button(QDialogButtonBox::Ok)->setAccessibleName("OK");
    connect(box, &QDialogButtonBox::accepted, this, [this] { accept(); });
    layout->addWidget(box);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        m_tab = tab;
        FillButtons();
    });
}

// Button 5 stands for entry 37 on the Notation tab and for entry 5 on the Tablature tab. The tab
// order is the reverse of the table's row order, so a tab number must not be used as a row.
int CCustomOrnamentDlg::Entry(int i) const
{
    // The table keeps the tablature glyphs in its first row, the notation glyphs in its second.
    return (m_tab == 1 ? 0 : kOrnamentTypes) + i;
}

void CCustomOrnamentDlg::OnInitDialog()
{
    // Adding the first tab makes it current and would signal tab 0, overwriting an m_tab of 1 set
    // by the caller. With the signals blocked the choice survives, and the buttons are filled
    // explicitly below.
    const QSignalBlocker quiet(m_tabs);
    if (m_tabs->count() == 0) {
        m_tabs->addTab("Notation");
        m_tabs->addTab("Tablature");
    }
    m_tab = std::clamp(m_tab, 0, 1);
    m_tabs->setCurrentIndex(m_tab);
    FillButtons();
}

void CCustomOrnamentDlg::FillButtons()
{
    for (int i = 0; i < kOrnamentTypes; ++i) {
        CGlyphButton* b = m_buttons[size_t(i)];
        // The table may be shorter than both sets; a button without an entry shows code 32, and
        // OnGlyphButton ignores clicks on it.
        const COrnamentProps* p = Entry(i) < m_table.GetSize() ? m_table.GetDefinition(Entry(i)) : nullptr;
        b->m_glyph = p ? p->GetGlyph() : 32;
        // Each set is drawn in its own staff's font.
        b->m_fontFlag = m_tab == 1 ? 0 : 1;
        b->update();
    }
    update();
}

void CCustomOrnamentDlg::OnGlyphButton(int i)
{
    if (Entry(i) >= m_table.GetSize()) return;
    // The lookup gives the definition its row, whose list the kind comes from.
    COrnamentProps* p = m_table.GetDefinitionInRow(i, m_tab == 1 ? 0 : 1, false);
    const int chosen = ChooseOrnamentGlyph(m_tab == 1, p->GetGlyph(), this);
    // A cancelled picker returns 0 and the definition keeps its glyph.
    if (chosen != 0) p->SetGlyph(chosen);
    FillButtons();
}

void CCustomOrnamentDlg::OnLoadDefaultSet()
{
    // Only the row of the current tab is reset; glyphs changed on the other tab stay as they are.
    if (m_preset >= 0 && m_preset <= 4) m_table.SetGlyphSet(m_tab == 1 ? 0 : 1);
    FillButtons();
}

// ---- "Music ornament" ------------------------------------------------------------

namespace {

// The position in this list is the value stored in m_glyphKind, and the looked-up glyph kinds use
// the same numbers. "Left" is 1, for example, so inserting a name in between would change the
// meaning of later values.
const char* const kAlignments[] = {"Right",       "Left",        "Center ",     "Center bottom",
                                   "Center top",  "Upper left",  "Upper right", "Lower left",
                                   "Lower right", "Above staff", "Below staff", "Top lower"};
constexpr int kPlaybackKinds = 10;

// Unlike the picker, this leaves nothing selected when the chart lacks the code, so that OnOK
// keeps a definition's unlisted glyph instead of replacing it with the first one.
void SelectCode(CStaticGlyphChart& chart, int code)
{
    const std::vector<unsigned>& glyphs = chart.Glyphs();
    const auto found = std::find(glyphs.begin(), glyphs.end(), static_cast<unsigned>(code));
    if (found == glyphs.end())
        chart.ClearSelection();
    else
        chart.SetSelection(static_cast<BYTE>(found - glyphs.begin()));
}

} // namespace

COrnamentPropsDlg::COrnamentPropsDlg(COrnamentProps& definition, QWidget* parent)
    : CDialogBg(775, parent, 0, RGB(240, 240, 240)), m_definition(definition)
{
    setWindowTitle("Music ornament");
    auto* layout = new QVBoxLayout(this);
    m_typeName = new QLabel(this);
    m_typeName->setAccessibleName("Ornament type");
    layout->addWidget(m_typeName);
    m_chart = new CStaticGlyphChart(this);
    m_chart->SetGrid(kColumns, 9);
    layout->addWidget(m_chart, 0, Qt::AlignHCenter);
    auto* form = new QFormLayout;
    m_label = new QLabel(this);
    m_label->setAccessibleName("Glyph code");
    form->addRow("Glyph code:", m_label);
    m_alignment = new QComboBox(this);
    m_alignment->setAccessibleName("Alignment");
    for (const char* a : kAlignments) m_alignment->addItem(a);
    form->addRow("Alignment:", m_alignment);
    m_playback = new QComboBox(this);
    m_playback->setAccessibleName("Playback notes");
    for (int i = 0; i < kPlaybackKinds; ++i) m_playback->addItem(QString::number(i));
    form->addRow("Playback notes:", m_playback);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* glyph = new QPushButton("Glyph...", this);
    glyph->setAccessibleName("Glyph");
    auto* colour = new QPushButton("Color...", this);
    colour->setAccessibleName("Color");
    buttons->addWidget(glyph);
    buttons->addWidget(colour);
    layout->addLayout(buttons);
    AddOkCancel(layout);
    m_chart->SetNotify([this](int code, CStaticChordChart&) {
        if (code == CStaticChordChart::kNotifySelected) ShowSelection(true);
    });
    connect(glyph, &QPushButton::clicked, this, [this] { OnGlyphButton(); });
    // The colour goes into the dialog's own copy and reaches the definition only in OnOK, so
    // Cancel drops it.
    connect(colour, &QPushButton::clicked, this, [this] { PickColour(m_colour, this); });
}

void COrnamentPropsDlg::OnInitDialog()
{
    // Any row other than 0 is taken as notation, which keeps the value usable for the font and
    // list lookups below.
    m_row = m_definition.m_row == 0 ? 0 : 1;
    m_colour = m_definition.m_color;
    const int type = std::clamp(m_definition.m_nameIndex, 0, kOrnamentTypes - 1);
    m_typeName->setText(GetOrnamentType(type).name);
    m_chart->SetGlyphs(CString(GetOrnamentFontName(m_row)), RowList(m_row));
    m_chart->setFixedSize(kColumns * kCell, m_chart->Rows() * kCell);
    SelectCode(*m_chart, m_definition.GetGlyph());
    // The stored alignment is set after the glyph is selected, and ShowSelection(false) leaves it
    // alone. An alignment that differs from the glyph's usual kind therefore survives opening the
    // dialog.
    m_alignment->setCurrentIndex(std::clamp(m_definition.m_glyphKind, 0, m_alignment->count() - 1));
    m_playback->setCurrentIndex(std::clamp(m_definition.m_playbackKind, 0, kPlaybackKinds - 1));
    ShowSelection(false);
}

void COrnamentPropsDlg::ShowSelection(bool takeKind)
{
    const int code = m_chart->SelectedCode();
    m_label->setText(code < 0 ? QString() : QString::number(code));
    // A newly picked glyph brings its usual alignment with it. The user can still change the
    // alignment afterwards, since OnOK reads the box and does not repeat the lookup.
    if (takeKind && code >= 0)
        m_alignment->setCurrentIndex(std::clamp(LookupOrnamentGlyphKind(m_row, code), 0, m_alignment->count() - 1));
}

void COrnamentPropsDlg::OnGlyphButton()
{
    // With no cell selected the picker gets 0 rather than a negative code.
    const int chosen = ChooseOrnamentGlyph(m_row == 0, std::max(m_chart->SelectedCode(), 0), this);
    if (chosen == 0) return;
    SelectCode(*m_chart, chosen);
    ShowSelection(true);
}

bool COrnamentPropsDlg::OnOK()
{
    const int code = m_chart->SelectedCode();
    // The glyph and its label change together: code 65 gives the label "65". Without a selection
    // both keep their old values, while alignment, playback and colour are still written.
    if (code >= 0) {
        m_definition.m_glyph = code;
        m_definition.m_label = CString::FromNumber(code);
    }
    m_definition.m_glyphKind = std::max(m_alignment->currentIndex(), 0);
    m_definition.m_playbackKind = std::max(m_playback->currentIndex(), 0);
    m_definition.m_color = m_colour;
    return true;
}

// ---- The ornament glyph page -----------------------------------------------------

COrnamentGlyphPage::COrnamentGlyphPage(COrnamentTable& table) : CPropPageBg(1027, kBitmapPattern), m_table(table)
{
    setWindowTitle("Ornament glyphs");
    auto* layout = new QVBoxLayout(this);
    const char* const captions[] = {"Tablature ornaments:", "Notation ornaments:"};
    for (int row = 0; row < 2; ++row) {
        layout->addWidget(new QLabel(captions[row], this));
        m_charts[row] = new CStaticGlyphChart(this);
        m_charts[row]->setAccessibleName(row == 0 ? "Tablature ornaments" : "Notation ornaments");
        // Eight columns by four lines give one cell for each of the 32 types, so the cell number
        // is also the type.
        m_charts[row]->SetGrid(kOrnamentTypes / 4, 4);
        m_charts[row]->setFixedSize(kOrnamentTypes / 4 * kCell, 4 * kCell);
        layout->addWidget(m_charts[row]);
        m_charts[row]->SetNotify([this, row](int code, CStaticChordChart&) {
            if (code == CStaticChordChart::kNotifySelected) OnSelected(row);
            if (code == CStaticChordChart::kNotifyDoubleClick) OnEdit(row);
        });
    }
    auto* form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setReadOnly(true);
    m_code->setAccessibleName("Glyph code");
    form->addRow("Glyph code:", m_code);
    m_preset = new QComboBox(this);
    m_preset->setAccessibleName("Preset");
    for (int i = 0; i < 5; ++i) m_preset->addItem(QString("Preset %1").arg(i + 1));
    form->addRow("Preset:", m_preset);
    layout->addLayout(form);
    layout->addStretch(1);
    // The activated signal comes only from the user and also when the same preset is picked again,
    // so choosing it twice reloads the glyphs.
    connect(m_preset, &QComboBox::activated, this, [this](int preset) { OnPreset(preset); });
}

void COrnamentGlyphPage::OnInitDialog()
{
    CPropPageBg::OnInitDialog();
    Fill();
}

void COrnamentGlyphPage::Fill()
{
    for (int row = 0; row < 2; ++row) {
        std::vector<unsigned> glyphs;
        for (int i = 0; i < kOrnamentTypes; ++i) {
            const int entry = row * kOrnamentTypes + i;
            glyphs.push_back(entry < m_table.GetSize() ? static_cast<unsigned>(m_table.GetAt(entry)->GetGlyph()) : 32u);
        }
        // The selection is read before the glyphs are replaced and set again afterwards, so
        // refilling keeps the user's cell marked.
        const BYTE selected = m_charts[row]->GetSelection();
        m_charts[row]->SetGlyphs(CString(GetOrnamentFontName(row)), glyphs);
        m_charts[row]->SetGrid(kOrnamentTypes / 4, 4);
        m_charts[row]->SetSelection(selected);
    }
}

void COrnamentGlyphPage::OnSelected(int row)
{
    const BYTE cell = m_charts[row]->GetSelection();
    // A cell number beyond the types names no definition, so the current entry and the shown code
    // stay as they were.
    if (cell >= kOrnamentTypes) return;
    // One entry is current across both charts, so selecting in one clears the other. Notation cell
    // 5 then becomes entry 1 * 32 + 5 = 37.
    m_charts[1 - row]->ClearSelection();
    m_entry = row * kOrnamentTypes + cell;
    const int code = m_charts[row]->SelectedCode();
    m_code->setText(code < 0 ? QString() : QString::number(code));
}

void COrnamentGlyphPage::OnEdit(int row)
{
    OnSelected(row);
    if (m_entry < 0 || m_entry >= m_table.GetSize()) return;
    COrnamentProps& definition = *m_table.GetAt(m_entry);
    // The dialog takes its title, font and glyph list from these two fields, so they must be set
    // from the entry's position first. Entry 37 gives name index 5 and row 1.
    definition.m_nameIndex = m_entry % kOrnamentTypes;
    definition.m_row = row;
    COrnamentPropsDlg dialog(definition, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    Fill();
    // The definition may have a new glyph now; selecting again refreshes the code field, which
    // Fill does not touch.
    OnSelected(row);
}

void COrnamentGlyphPage::OnPreset(int)
{
    // Every preset gives both rows their built-in glyphs and kinds.
    m_table.SetGlyphSet(0);
    m_table.SetGlyphSet(1);
    Fill();
}
