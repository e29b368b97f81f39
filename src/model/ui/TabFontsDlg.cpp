/*
 * Lets the user change fonts, size adjustments and colours, writing each change straight into the
 * instrument, notation font and colour table held by reference. Four font groups share one set of
 * handlers, told apart by a group index; the seven score elements work the same way with an
 * element index. The constructor builds the widgets and connects them, and OnInitDialog fills them
 * from the model each time it runs. After a change of font or colour the handlers redraw the
 * descriptions or swatches from the model, so what is shown is what is stored.
 */
#include "model/ui/TabFontsDlg.h"

#include "framework/core/MulDiv.h"
#include "framework/ui/QtStrings.h"
#include "model/fonts/FontRecords.h"
#include "model/instruments/TabInstrument.h"
#include "model/ornaments/OrnamentTable.h"
#include "model/ui/FontChooser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

struct GroupInfo {
    const char* name;
    int range; // the slider runs from -range to range
};
// Indexed by the Group enum, so the rows must keep its order.
constexpr GroupInfo kGroups[CTabFontsDlg::kGroupCount] = {
    {"Tablature", 30}, {"Flags and Ornaments", 30}, {"Notation", 36}, {"Alfabeto", 30}};

const char* const kElements[CTabFontsDlg::kElementCount] = {"Fingerings", "Ornament",   "Metaevents", "Melody",
                                                            "Slurs",      "Tied notes", "Legatos"};
// Same order as kElements. A COLORREF has red in its lowest byte: 0x507d00 is red 0, green 125,
// blue 80.
constexpr COLORREF kDefaultElementColours[CTabFontsDlg::kElementCount] = {0x507d00, 0x50007d, 0x1e0a00, 0x0000c8,
                                                                          0x000032, 0,        0};

void Paint(QLabel* swatch, COLORREF c)
{
    // A COLORREF's bytes run the other way from a style sheet's rgb(), so the parts are taken out
    // one by one.
    swatch->setStyleSheet(QString("background-color: rgb(%1, %2, %3); border: 1px solid gray;")
                              .arg(GetRValue(c))
                              .arg(GetGValue(c))
                              .arg(GetBValue(c)));
}

QLabel* Swatch(QWidget* parent, const QString& name)
{
    auto* swatch = new QLabel(parent);
    // The label has no text, so this name is the only thing that tells one swatch from another to
    // a screen reader or a search by name.
    swatch->setAccessibleName(name);
    swatch->setFixedSize(32, 16);
    return swatch;
}

} // namespace

// The three objects are kept as references and must outlive the page.
CTabFontsDlg::CTabFontsDlg(CTabInstrument& instrument, CNotationFont& notation, COrnamentTable& colours)
    : CPropPageBg(437, kBitmapPattern), m_instrument(instrument), m_notation(notation), m_colours(colours)
{
    setWindowTitle("Fonts and Colors");
    TakeModelValues();
    auto* layout = new QVBoxLayout(this);
    for (int g = 0; g < kGroupCount; ++g) {
        const size_t i = static_cast<size_t>(g);
        const QString name = kGroups[g].name;
        auto* box = new QGroupBox(name, this);
        auto* grid = new QGridLayout(box);
        auto* family = new QPushButton("Family", box);
        family->setAccessibleName(name + " family");
        grid->addWidget(family, 0, 0);
        // Range and position are left to OnInitDialog, which sets them with signals blocked.
        m_sliders[i] = new QSlider(Qt::Horizontal, box);
        m_sliders[i]->setAccessibleName(name + " size adjustment");
        grid->addWidget(m_sliders[i], 0, 1);
        m_shown[i] = new QLabel(box);
        m_shown[i]->setAccessibleName(name + " size adjustment value");
        grid->addWidget(m_shown[i], 0, 2);
        m_groupSwatches[i] = Swatch(box, name + " color sample");
        grid->addWidget(m_groupSwatches[i], 0, 3);
        auto* pick = new QPushButton("?", box);
        pick->setAccessibleName(name + " color");
        grid->addWidget(pick, 0, 4);
        m_descriptions[i] = new QLabel(box);
        m_descriptions[i]->setAccessibleName(name + " font");
        grid->addWidget(m_descriptions[i], 1, 0, 1, 5);
        layout->addWidget(box);
        // g is captured by value: it is gone by the time a button is clicked.
        connect(family, &QPushButton::clicked, this, [this, g] { OnFamily(g); });
        connect(m_sliders[i], &QSlider::valueChanged, this, [this, g](int v) { OnSlider(g, v); });
        connect(pick, &QPushButton::clicked, this, [this, g] { OnGroupColour(g); });
    }
    auto* elements = new QGroupBox("Colors", this);
    auto* grid = new QGridLayout(elements);
    for (int k = 0; k < kElementCount; ++k) {
        auto* button = new QPushButton(kElements[k], elements);
        m_elementSwatches[static_cast<size_t>(k)] = Swatch(elements, QString(kElements[k]) + " color sample");
        // Two button and swatch pairs to a row: element 5 goes to row 2, with its button in column
        // 2 and its swatch in column 3.
        grid->addWidget(button, k / 2, (k % 2) * 2);
        grid->addWidget(m_elementSwatches[static_cast<size_t>(k)], k / 2, (k % 2) * 2 + 1);
        connect(button, &QPushButton::clicked, this, [this, k] { OnElementColour(k); });
    }
    auto* defaults = new QPushButton("Default colors", elements);
    // The seventh element leaves the right half of row 3 free, and this button fills it.
    grid->addWidget(defaults, 3, 2, 1, 2);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaultColours(); });
    layout->addWidget(elements);
}

void CTabFontsDlg::TakeModelValues()
{
    for (int g = 0; g < kGroupCount; ++g) m_groupColours[static_cast<size_t>(g)] = GroupColour(g);
    // Listed in the order of the Group enum. For the tablature the instrument's own
    // m_letterSizeAdjust is read, and OnSlider keeps the font's copy equal to it.
    m_adjustments = {static_cast<int>(m_instrument.m_letterSizeAdjust),
                     static_cast<int>(m_instrument.m_flagFont.m_afterSize), static_cast<int>(m_notation.m_afterSize),
                     static_cast<int>(m_instrument.m_alfabeto.m_font.m_sizeAdjust)};
}

void CTabFontsDlg::OnInitDialog()
{
    CPropPageBg::OnInitDialog();
    // Shown again after the sheet took another instrument: its values.
    TakeModelValues();
    for (int g = 0; g < kGroupCount; ++g) {
        QSlider* s = m_sliders[static_cast<size_t>(g)];
        // The sliders are already connected, so without this setRange and setValue would reach
        // OnSlider and write into the model merely because the page is shown.
        const QSignalBlocker quiet(s);
        // Must come before setValue: a new slider starts at 0, and a stored -5 would be cut to 0.
        s->setRange(-kGroups[g].range, kGroups[g].range);
        s->setTickInterval(4);
        s->setTickPosition(QSlider::TicksBelow);
        s->setValue(m_adjustments[static_cast<size_t>(g)]);
        // OnSlider does not run here, so the label is set by hand. It takes the slider's own
        // value: a stored 40 in a group with range 30 shows as 30, while the model keeps 40 until
        // the slider is moved.
        m_shown[static_cast<size_t>(g)]->setText(QString::number(s->value()));
    }
    ShowDescriptions();
    ShowSwatches();
}

// Text fonts keep their colour in m_color, the flag and notation fonts in m_first, a signed field,
// hence the casts. SetGroupColour must use the same fields, or a swatch would not show the colour
// just chosen.
COLORREF CTabFontsDlg::GroupColour(int group) const
{
    switch (group) {
    case kTablature: return m_instrument.m_tabFont.m_color;
    case kFlags: return static_cast<COLORREF>(m_instrument.m_flagFont.m_first);
    case kNotation: return static_cast<COLORREF>(m_notation.m_first);
    default: return m_instrument.m_alfabeto.m_font.m_color;
    }
}

void CTabFontsDlg::SetGroupColour(int group, COLORREF c)
{
    switch (group) {
    case kTablature: m_instrument.m_tabFont.m_color = c; break;
    case kFlags: m_instrument.m_flagFont.m_first = static_cast<LONG>(c); break;
    case kNotation: m_notation.m_first = static_cast<LONG>(c); break;
    default: m_instrument.m_alfabeto.m_font.m_color = c; break;
    }
}

// Fingerings, ornaments and meta-events are the table's three colours; the
// others its four display values.
COLORREF CTabFontsDlg::ElementColour(int element) const
{
    if (element < 3) return m_colours.m_displayColors[element];
    // Elements 3 to 6 map to display values 0 to 3, so "Melody" is value 0 and "Legatos" value 3.
    return static_cast<COLORREF>(m_colours.m_displayValues[element - 3]);
}

void CTabFontsDlg::SetElementColour(int element, COLORREF c)
{
    if (element < 3)
        m_colours.m_displayColors[element] = c;
    else
        m_colours.m_displayValues[element - 3] = static_cast<int>(c);
}

CString CTabFontsDlg::Description(int group) const
{
    switch (group) {
    case kTablature: return m_instrument.m_tabFont.GetDescription();
    case kFlags: return m_instrument.m_flagFont.GetDescription();
    case kNotation: return m_notation.GetDescription();
    default: return m_instrument.m_alfabeto.m_font.GetDescription();
    }
}

void CTabFontsDlg::ShowDescriptions()
{
    for (int g = 0; g < kGroupCount; ++g) m_descriptions[static_cast<size_t>(g)]->setText(ToQString(Description(g)));
}

void CTabFontsDlg::ShowSwatches()
{
    for (int g = 0; g < kGroupCount; ++g) Paint(m_groupSwatches[static_cast<size_t>(g)], GroupColour(g));
    for (int k = 0; k < kElementCount; ++k) Paint(m_elementSwatches[static_cast<size_t>(k)], ElementColour(k));
}

void CTabFontsDlg::OnFamily(int group)
{
    // Stays false when the font dialog is cancelled; then neither the notation height nor the kept
    // colour is touched.
    bool chosen = false;
    switch (group) {
    case kTablature: chosen = ChooseFont(m_instrument.m_tabFont, this); break;
    case kFlags: chosen = ChooseFont(m_instrument.m_flagFont, this); break;
    case kAlfabeto: chosen = ChooseFont(m_instrument.m_alfabeto.m_font, this); break;
    default:
        // The notation font also needs its pixel height worked out from the new size: an m_size of
        // 127 on a screen of 96 dots per inch gives 127 * 96 / 254 = 48.
        chosen = ChooseFont(m_notation, this);
        // The height the notation is drawn with, in pixels of the screen.
        if (chosen) m_notation.m_lf.lfHeight = MulDiv(m_notation.m_size, logicalDpiY(), 254);
        break;
    }
    // A text font's colour comes from its dialog; the swatch shows it.
    if (chosen) m_groupColours[static_cast<size_t>(group)] = GroupColour(group);
    ShowDescriptions();
    ShowSwatches();
}

void CTabFontsDlg::OnSlider(int group, int value)
{
    m_adjustments[static_cast<size_t>(group)] = value;
    switch (group) {
    case kTablature:
        // The tablature adjustment is held in two places, and both must change together.
        m_instrument.m_letterSizeAdjust = value;
        m_instrument.m_tabFont.m_sizeAdjust = value;
        break;
    case kFlags: m_instrument.m_flagFont.m_afterSize = value; break;
    case kNotation: m_notation.m_afterSize = value; break;
    default: m_instrument.m_alfabeto.m_font.m_sizeAdjust = value; break;
    }
    m_shown[static_cast<size_t>(group)]->setText(QString::number(value));
}

void CTabFontsDlg::OnGroupColour(int group)
{
    // A reference into m_groupColours, so the picked colour is kept there and then copied to the
    // model.
    COLORREF& kept = m_groupColours[static_cast<size_t>(group)];
    PickColour(kept, this);
    SetGroupColour(group, kept);
    ShowSwatches();
}

void CTabFontsDlg::OnElementColour(int element)
{
    // Works on a copy, so a cancelled pick leaves the table as it was.
    COLORREF c = ElementColour(element);
    if (!PickColour(c, this)) return;
    SetElementColour(element, c);
    ShowSwatches();
}

void CTabFontsDlg::OnDefaultColours()
{
    // Resets the seven element colours only; the colours of the four font groups stay.
    for (int k = 0; k < kElementCount; ++k) SetElementColour(k, kDefaultElementColours[k]);
    ShowSwatches();
}
