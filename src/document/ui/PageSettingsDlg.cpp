/*
 * Runs the page settings dialog and the document fonts dialog directly on the caller's CPageDlg
 * record. FieldsToControls shows the record, and ControlsToFields checks and stores what the user
 * entered. A handler that opens another dialog and then refreshes must store first, or typed
 * values are lost. The record changes while the dialog is open, so reject() puts back a copy taken
 * at construction. The proportional spacing flag and the application's Braille numbers are written
 * only by OnOK.
 */
#include "document/ui/PageSettingsDlg.h"

#include "document/ui/DocumentDialogs.h"
#include "framework/core/Prompt.h"
#include "framework/gdi/FontSubstitution.h"
#include "framework/ui/PrinterPage.h"
#include "framework/ui/Profile.h"
#include "framework/ui/QtStrings.h"
#include "model/ui/FontChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The list position is the value stored in m_pageNumberPlacement, so "Bottom center" is 2.
// Reordering the names would change what existing records mean, and a new name also needs the
// bound of 8 in FieldsToControls raised.
constexpr const char* kPlacements[] = {"Alternate top", "Alternate bottom", "Bottom center", "Top center",
                                       "Top left",      "Top right",        "Bottom left",   "Bottom right"};

// The range also clamps values set from code: a record's 20 systems per page would show as 15, and
// ControlsToFields would then store 15.
QSpinBox* Spin(QWidget* parent, int minimum, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    return spin;
}

QSlider* Slider(QWidget* parent, const QString& name, int minimum, int maximum, int tick)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setTickInterval(tick);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setAccessibleName(name);
    return slider;
}

// The framework's range check of an edit: the message and false when out.
bool InRange(int value, int minimum, int maximum)
{
    if (value >= minimum && value <= maximum) return true;
    ShowMessage(CString::Formatted("Please enter an integer between %d and %d.", minimum, maximum));
    return false;
}

} // namespace

bool ChooseDocumentFont(CPageDlg& page, int index, QWidget* parent)
{
    dfLogFont copy = page.GetDocumentFontSlot(index);
    if (!ChooseFont(copy, parent)) return false;
    page.GetDocumentFontSlot(index) = copy;
    if (index == CPageDlg::kSmallFont)
        Profile::WriteString(Profile::kSection, "SmallFont", ToQString(copy.GetFaceName()));
    return true;
}

// m_saved is copied from page here, before OnInitDialog brings in the Braille values, so a
// restored record has the Braille numbers it came with. The controls are created without values.
// page is held by reference and must outlive the dialog.
CPageSettingsDlg::CPageSettingsDlg(CPageDlg& page, BrailleProfileValues braille, QWidget* parent)
    : CDialogBg(0, parent, kBitmapPattern, RGB(240, 240, 240)), m_page(page), m_saved(page), m_braille(braille)
{
    setWindowTitle("Page settings");
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    layout->addLayout(columns);

    auto* sections = new QGroupBox("Sections layout and options", this);
    auto* sectionsForm = new QFormLayout(sections);
    m_systemsPerPage = Spin(sections, 1, 15);
    sectionsForm->addRow("Systems per page:", m_systemsPerPage);
    m_blanks = Spin(sections, 0, 5);
    sectionsForm->addRow("Blanks between sections", m_blanks);
    // The box accepts more than the record does, so a typed 400 stays visible until
    // ControlsToFields refuses it with the 15 to 300 message.
    m_columnWidth = Spin(sections, 0, 9999);
    m_columnSlider = Slider(sections, "Horizontal cursor slider", 15, 300, 5);
    auto* cursorRow = new QHBoxLayout;
    cursorRow->addWidget(m_columnWidth);
    cursorRow->addWidget(m_columnSlider);
    cursorRow->addWidget(new QLabel("x0.10mm", sections));
    sectionsForm->addRow("Horizontal cursor", cursorRow);
    m_columnWidth->setAccessibleName("Horizontal cursor");
    m_lineThickness = Slider(sections, "Tab lines thickness", 1, 5, 2);
    auto* thicknessRow = new QHBoxLayout;
    thicknessRow->addWidget(m_lineThickness);
    thicknessRow->addWidget(new QLabel("x0.05mm", sections));
    sectionsForm->addRow("Tab lines thickness:", thicknessRow);
    left->addWidget(sections);

    auto* braillePaper = new QGroupBox("Braille Paper settings", this);
    auto* brailleForm = new QFormLayout(braillePaper);
    m_brailleColumns = Spin(braillePaper, 20, 120);
    brailleForm->addRow("Columns", m_brailleColumns);
    m_brailleLines = Spin(braillePaper, 12, 50);
    brailleForm->addRow("Lines", m_brailleLines);
    // Both buttons have the group box as parent, so Qt makes them exclusive; ControlsToFields
    // therefore reads only m_landscape.
    m_portrait = new QRadioButton("Portrait", braillePaper);
    m_landscape = new QRadioButton("Landscape", braillePaper);
    brailleForm->addRow(m_portrait);
    brailleForm->addRow(m_landscape);
    left->addWidget(braillePaper);

    auto* numbering = new QGroupBox("Page numbering", this);
    auto* numberingForm = new QFormLayout(numbering);
    m_pageNumberText = new QLineEdit(numbering);
    auto* pageFont = new QPushButton("Font", numbering);
    pageFont->setAccessibleName("Page number font");
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(m_pageNumberText);
    textRow->addWidget(pageFont);
    numberingForm->addRow("Text:", textRow);
    m_pageNumberText->setAccessibleName("Text");
    m_placement = new QComboBox(numbering);
    for (const char* p : kPlacements) m_placement->addItem(p);
    numberingForm->addRow("Alignment:", m_placement);
    m_noPageNumbers = new QCheckBox("Do not print page numbers", numbering);
    numberingForm->addRow(m_noPageNumbers);
    m_pageOffset = Spin(numbering, -9999, 9999);
    numberingForm->addRow("Document page offset: ", m_pageOffset);
    m_pageOffset->setAccessibleName("Document page offset");
    m_skipFirst = new QCheckBox("Skip fist page number", numbering);
    numberingForm->addRow(m_skipFirst);
    middle->addWidget(numbering);

    auto* bars = new QGroupBox("Bar numbers", this);
    auto* barsForm = new QFormLayout(bars);
    m_everyFifth = new QCheckBox("Print every 5th bar number", bars);
    barsForm->addRow(m_everyFifth);
    m_outline = new QCheckBox("Outline numbers", bars);
    barsForm->addRow(m_outline);
    m_barNumberHeight = Slider(bars, "Bar number height", 0, 7, 1);
    barsForm->addRow("Bar number height: ", m_barNumberHeight);
    auto* barFont = new QPushButton("Font", bars);
    barFont->setAccessibleName("Bar number font");
    barsForm->addRow(barFont);
    middle->addWidget(bars);

    auto* paper = new QGroupBox("Paper sizes and margins", this);
    auto* paperGrid = new QGridLayout(paper);
    // These names, the margins array in FieldsToControls and the four reads in ControlsToFields
    // must keep the same order, or a value lands under another margin's label.
    const char* marginNames[] = {"Top", "Left", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(marginNames[i], paper);
        m_margins[size_t(i)] = Spin(paper, 0, 500);
        label->setBuddy(m_margins[size_t(i)]);
        paperGrid->addWidget(label, i, 0);
        paperGrid->addWidget(m_margins[size_t(i)], i, 1);
        paperGrid->addWidget(new QLabel("mm.", paper), i, 2);
    }
    auto* printSetup = new QPushButton("Set page sizes and orientation", paper);
    paperGrid->addWidget(printSetup, 4, 0, 1, 3);
    right->addWidget(paper);

    auto* options = new QGroupBox("Options", this);
    auto* optionsLayout = new QVBoxLayout(options);
    const auto box = [&](const char* text) {
        auto* c = new QCheckBox(text, options);
        optionsLayout->addWidget(c);
        return c;
    };
    m_printAll = box("Print all sections");
    m_alternate = box("Alternate margins");
    m_newPage = box("New page on new section");
    m_proportional = box("Proportional spacing");
    m_facsimiles = box("Print facsimiles");
    m_justify = box("Vertical justification:");
    m_noTitles = box("Do not print titles");
    m_bracket = box("Bracket systems");
    right->addWidget(options);

    auto* comments = new QGroupBox("Section comments", this);
    auto* commentsLayout = new QVBoxLayout(comments);
    m_comments = new QCheckBox("Print section comments ", comments);
    m_commentsAtEnd = new QCheckBox("Print section comments at end of document", comments);
    commentsLayout->addWidget(m_comments);
    commentsLayout->addWidget(m_commentsAtEnd);
    auto* fonts = new QPushButton("Document fonts", comments);
    commentsLayout->addWidget(fonts);
    right->addWidget(comments);

    AddOkCancel(layout);

    // valueChanged also fires when code moves the slider, not just when the user drags it;
    // m_refreshing tells the two apart.
    connect(m_columnSlider, &QSlider::valueChanged, this, [this](int v) { OnHorizontalCursorMoved(v); });
    connect(pageFont, &QPushButton::clicked, this, [this] { OnPageNumberFont(); });
    connect(barFont, &QPushButton::clicked, this, [this] { OnBarNumberFont(); });
    connect(printSetup, &QPushButton::clicked, this, [this] { OnPrintSetup(); });
    // A value out of range keeps the fonts dialog from opening. No refresh is needed afterwards,
    // as this dialog shows no font descriptions.
    connect(fonts, &QPushButton::clicked, this, [this] {
        if (ControlsToFields()) RunPageFontsDlg();
    });
}

// m_proportionalShown is the working copy the check box uses until OK. The Braille numbers cross
// over: a brailleColumns of 40 goes to m_brailleLines and shows in the Lines box, and OnOK writes
// it back the same way round. A null pointer leaves the record's own number in place.
void CPageSettingsDlg::OnInitDialog()
{
    m_page.m_proportionalShown = m_page.m_proportionalSpacing;
    if (m_braille.brailleColumns) m_page.m_brailleLines = *m_braille.brailleColumns;
    if (m_braille.brailleLines) m_page.m_brailleColumns = *m_braille.brailleLines;
    FieldsToControls();
}

// Shows the whole record and discards whatever was typed but not stored. The ranges of boxes and
// sliders clamp what is shown, while the record keeps its own value until the next
// ControlsToFields.
void CPageSettingsDlg::FieldsToControls()
{
    // Setting the slider below fires valueChanged. With a stored width of 400 the slider clamps to
    // 300, and without this flag the handler would write 300 into the record in the middle of the
    // refresh.
    m_refreshing = true;
    CPageDlg& p = m_page;
    m_systemsPerPage->setValue(p.m_systemsPerPage);
    m_blanks->setValue(p.m_blanksBetweenSections);
    m_columnWidth->setValue(p.m_columnWidth);
    m_columnSlider->setValue(p.m_columnWidth);
    m_lineThickness->setValue(p.m_tabLineThickness);
    m_brailleColumns->setValue(p.m_brailleColumns);
    m_brailleLines->setValue(p.m_brailleLines);
    (p.m_orientation ? m_landscape : m_portrait)->setChecked(true);
    m_pageNumberText->setText(ToQString(p.m_pageNumberText));
    // A stored placement outside 0 to 7 selects nothing, and ControlsToFields leaves the field
    // alone while the index is -1, so an unknown value survives OK.
    m_placement->setCurrentIndex(p.m_pageNumberPlacement >= 0 && p.m_pageNumberPlacement < 8 ? p.m_pageNumberPlacement
                                                                                             : -1);
    m_noPageNumbers->setChecked(p.m_doNotPrintPageNumbers != 0);
    m_pageOffset->setValue(p.m_documentPageOffset);
    m_skipFirst->setChecked(p.m_skipFirstPageNumber != 0);
    m_everyFifth->setChecked(p.m_everyFifthBarNumber != 0);
    m_outline->setChecked(p.m_outlineBarNumbers != 0);
    m_barNumberHeight->setValue(p.m_barNumberHeight);
    const int margins[] = {p.m_topMargin, p.m_leftMargin, p.m_rightMargin, p.m_bottomMargin};
    for (size_t i = 0; i < 4; ++i) m_margins[i]->setValue(margins[i]);
    m_printAll->setChecked(p.m_printAllSections != 0);
    m_alternate->setChecked(p.m_alternateMargins != 0);
    m_newPage->setChecked(p.m_newPageOnNewSection != 0);
    m_proportional->setChecked(p.m_proportionalShown != 0);
    m_facsimiles->setChecked(p.m_printFacsimiles != 0);
    m_justify->setChecked(p.m_verticalJustification != 0);
    m_noTitles->setChecked(p.m_doNotPrintTitles != 0);
    m_bracket->setChecked(p.m_bracketSystems != 0);
    m_comments->setChecked(p.m_printSectionComments != 0);
    m_commentsAtEnd->setChecked(p.m_commentsAtEnd != 0);
    m_refreshing = false;
}

// The checks come before the first assignment, so a refused value leaves the record untouched.
// They stop at the first failure, which means one message at a time. Values without a check here
// are held to their limits by the controls alone.
bool CPageSettingsDlg::ControlsToFields()
{
    if (!InRange(m_systemsPerPage->value(), 1, 15) || !InRange(m_blanks->value(), 0, 4) ||
        !InRange(m_columnWidth->value(), 15, 300))
        return false;
    for (QSpinBox* margin : m_margins)
        if (!InRange(margin->value(), 0, 500)) return false;
    CPageDlg& p = m_page;
    p.m_systemsPerPage = m_systemsPerPage->value();
    p.m_blanksBetweenSections = m_blanks->value();
    p.m_columnWidth = m_columnWidth->value();
    p.m_tabLineThickness = m_lineThickness->value();
    p.m_brailleColumns = m_brailleColumns->value();
    p.m_brailleLines = m_brailleLines->value();
    p.m_orientation = m_landscape->isChecked() ? 1 : 0;
    p.m_pageNumberText = ToCString(m_pageNumberText->text());
    if (m_placement->currentIndex() >= 0) p.m_pageNumberPlacement = m_placement->currentIndex();
    p.m_doNotPrintPageNumbers = m_noPageNumbers->isChecked();
    p.m_documentPageOffset = m_pageOffset->value();
    p.m_skipFirstPageNumber = m_skipFirst->isChecked();
    p.m_everyFifthBarNumber = m_everyFifth->isChecked();
    p.m_outlineBarNumbers = m_outline->isChecked();
    p.m_barNumberHeight = m_barNumberHeight->value();
    p.m_topMargin = m_margins[0]->value();
    p.m_leftMargin = m_margins[1]->value();
    p.m_rightMargin = m_margins[2]->value();
    p.m_bottomMargin = m_margins[3]->value();
    p.m_printAllSections = m_printAll->isChecked();
    p.m_alternateMargins = m_alternate->isChecked();
    p.m_newPageOnNewSection = m_newPage->isChecked();
    p.m_proportionalShown = m_proportional->isChecked();
    p.m_printFacsimiles = m_facsimiles->isChecked();
    p.m_verticalJustification = m_justify->isChecked();
    p.m_doNotPrintTitles = m_noTitles->isChecked();
    p.m_bracketSystems = m_bracket->isChecked();
    p.m_printSectionComments = m_comments->isChecked();
    p.m_commentsAtEnd = m_commentsAtEnd->isChecked();
    return true;
}

// A drag stores just the slider's position. With a width of 100 dragged to 120, the first refresh
// puts the slider back to 100 along with the other controls; then the field becomes 120 and the
// second refresh shows it in both the box and the slider.
void CPageSettingsDlg::OnHorizontalCursorMoved(int position)
{
    if (m_refreshing) return;
    // What was typed elsewhere and not yet taken is dropped, as the slider
    // refreshes every control from the fields.
    FieldsToControls();
    m_page.m_columnWidth = position;
    FieldsToControls();
}

// A refused value ends here with false, before anything reaches the application or the profile.
// Otherwise the record already has the controls' values, and what is left is to publish the
// Braille numbers and commit the spacing flag.
bool CPageSettingsDlg::OnOK()
{
    if (!ControlsToFields()) return false;
    if (m_braille.brailleColumns) {
        *m_braille.brailleColumns = m_page.m_brailleLines;
        Profile::WriteInt(Profile::kSection, "BrailleColumns", m_page.m_brailleLines);
    }
    if (m_braille.brailleLines) {
        *m_braille.brailleLines = m_page.m_brailleColumns;
        Profile::WriteInt(Profile::kSection, "BrailleLines", m_page.m_brailleColumns);
    }
    m_page.m_proportionalSpacing = m_page.m_proportionalShown;
    return true;
}

// Restores the record before the base class closes the dialog. The whole record is assigned, so
// fonts, paper and page number text changed through the other dialogs go back together with the
// plain fields.
void CPageSettingsDlg::reject()
{
    m_page = m_saved;
    CDialogBg::reject();
}

bool CPageSettingsDlg::RunPageFontsDlg()
{
    CPageFonts fonts(m_page, this);
    return fonts.DoModal() == QDialog::Accepted;
}

// The typed text is stored first and handed to the block, so the text block editor starts from
// what the edit shows. Without an installed editor only the font of the page numbers can be
// chosen, and the block's text comes back unchanged.
void CPageSettingsDlg::OnPageNumberFont()
{
    if (!ControlsToFields()) return;
    CTrackText& block = m_page.m_pageNumberBlock;
    block.m_text = m_page.m_pageNumberText;
    const auto& edit = InstalledDocumentDialogs().editTextBlock;
    const bool ok = edit ? edit(this, block) : ChooseDocumentFont(m_page, CPageDlg::kPageNumbers, this);
    if (!ok) return;
    m_page.m_pageNumberText = block.m_text;
    FieldsToControls();
}

// The chooser works on the record's font itself, without the copy ChooseDocumentFont makes.
// Storing the controls first keeps the refresh after OK from dropping typed values.
void CPageSettingsDlg::OnBarNumberFont()
{
    if (!ControlsToFields()) return;
    if (ChooseFont(m_page.m_fonts[CPageDlg::kBarNumbers], this)) FieldsToControls();
}

// The printer's paper and orientation are separate from the Portrait and Landscape buttons, which
// set m_orientation. No control shows them here, so nothing is stored or refreshed.
void CPageSettingsDlg::OnPrintSetup()
{
    ChoosePrinterPaper(this, m_page.m_printerLandscape, m_page.m_paperSize);
}

CPageFonts::CPageFonts(CPageDlg& page, QWidget* parent)
    : CDialogBg(367, parent, kBitmapPattern, RGB(0xfa, 0xfa, 0xfa)), m_page(page)
{
    setWindowTitle("Document fonts");
    // The position of a name is the font index its button passes on, so the order must follow
    // CPageDlg's indexes: "Small font" comes last, at 14. With a name too few, the last entry
    // would be a null pointer.
    static const char* const kNames[CPageDlg::kFontCount] = {
        "Captions",    "Lyrics",      "Comments",    "Titles",    "Signatures",   "Continuo", "Author",    "End Text",
        "Chord Names", "MIDI Events", "Bar numbers", "Footnotes", "Page numbers", "Endings",  "Small font"};
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < CPageDlg::kFontCount; ++i) {
        auto* button = new QPushButton(kNames[i], this);
        auto* description = new QLineEdit(this);
        description->setReadOnly(true);
        description->setAccessibleName(QString(kNames[i]) + " font");
        grid->addWidget(button, i, 0);
        grid->addWidget(description, i, 1);
        m_descriptions[size_t(i)] = description;
        connect(button, &QPushButton::clicked, this, [this, i] { OnFont(i); });
    }
    layout->addLayout(grid);
    auto* themeRow = new QFormLayout;
    m_theme = new QComboBox(this);
    m_theme->addItems({"Times New Roman", "Linux Libertine"});
    m_theme->setCurrentIndex(-1);
    themeRow->addRow("Font theme", m_theme);
    layout->addLayout(themeRow);
    // activated fires for the user's choice and not for setCurrentIndex, so building the dialog
    // asks nothing. Choosing the same entry again fires too and repeats the questions.
    connect(m_theme, &QComboBox::activated, this, [this](int theme) { OnTheme(theme); });
    AddOkCancel(layout);
}

void CPageFonts::OnInitDialog()
{
    SetActivePageSettings(&m_page);
    FillDescriptions();
}

void CPageFonts::FillDescriptions()
{
    for (int i = 0; i < CPageDlg::kFontCount; ++i)
        m_descriptions[size_t(i)]->setText(ToQString(m_page.GetDocumentFontSlot(i).GetDescription()));
}

void CPageFonts::OnFont(int index)
{
    if (ChooseDocumentFont(m_page, index, this)) FillDescriptions();
}

// Index 1 picks the Linux Libertine pair; another index picks Times New Roman with Arial. The
// fonts are replaced only after the last question is answered with OK; a serif face that is not
// installed brings one more question before it. The descriptions are refreshed because
// SetDefaultFonts changes the record behind them.
void CPageFonts::OnTheme(int theme)
{
    const CString serif(theme == 1 ? "Linux Libertine" : "Times New Roman");
    const CString sans(theme == 1 ? "Linux Biolinum" : "Arial");
    if (!IsFaceInstalled(serif) &&
        ShowMessage(CString("This font is not installed on your system. Do you still want to continue?"), CString(),
                    kPromptOkCancel) != kAnswerOk)
        return;
    const CString question = CString::Formatted(
        "This will replace the current fonts with the %s serif font and %s sans serif font. Do you want to continue?",
        serif.ToUtf8().c_str(), sans.ToUtf8().c_str());
    if (ShowMessage(question, CString(), kPromptOkCancel) != kAnswerOk) return;
    m_page.SetDefaultFonts(theme == 1);
    FillDescriptions();
}
