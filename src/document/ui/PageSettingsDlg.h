#pragma once
// The "Page settings" dialog on a document's page settings, and the
// "Document fonts" dialog on their fifteen text fonts. Both change the record
// they are given while they are open; Cancel puts every value back.
#include "document/settings/PageSettings.h"
#include "framework/ui/DialogBase.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

// The application's two Braille values, by their profile names: the page
// settings show "BrailleColumns" as their Lines and "BrailleLines" as their
// Columns. Null values are neither read nor written.
struct BrailleProfileValues {
    int* brailleColumns = nullptr;
    int* brailleLines = nullptr;
};

// Font index (0..14) of the page settings in the font dialog, on a copy: the
// copy replaces the font only after OK. Font 14's face goes to the profile
// as "SmallFont". True after OK.
bool ChooseDocumentFont(CPageDlg& page, int index, QWidget* parent);

class CPageSettingsDlg : public CDialogBg {
public:
    CPageSettingsDlg(CPageDlg& page, BrailleProfileValues braille, QWidget* parent = nullptr);

    // "Document fonts" on the same page settings; true after OK.
    bool RunPageFontsDlg();

protected:
    void OnInitDialog() override;
    bool OnOK() override;
    void reject() override;

private:
    void FieldsToControls();
    // The controls into the fields; false (with the range message) when a
    // value is out of its range, the fields then as they were.
    bool ControlsToFields();
    void OnHorizontalCursorMoved(int position);
    void OnPageNumberFont();
    void OnBarNumberFont();
    void OnPrintSetup();

    CPageDlg& m_page;
    CPageDlg m_saved; // what Cancel puts back
    BrailleProfileValues m_braille;
    bool m_refreshing = false;

    QSpinBox *m_systemsPerPage, *m_blanks, *m_columnWidth, *m_brailleColumns, *m_brailleLines, *m_pageOffset;
    QSlider *m_columnSlider, *m_lineThickness, *m_barNumberHeight;
    QRadioButton *m_portrait, *m_landscape;
    QLineEdit* m_pageNumberText;
    QComboBox* m_placement;
    QCheckBox *m_noPageNumbers, *m_skipFirst, *m_everyFifth, *m_outline;
    std::array<QSpinBox*, 4> m_margins{}; // top, left, right, bottom
    QCheckBox *m_printAll, *m_alternate, *m_newPage, *m_proportional, *m_facsimiles, *m_justify, *m_noTitles,
        *m_bracket, *m_comments, *m_commentsAtEnd;
};

class CPageFonts : public CDialogBg {
public:
    explicit CPageFonts(CPageDlg& page, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;

private:
    void FillDescriptions();
    void OnFont(int index);
    void OnTheme(int theme);

    CPageDlg& m_page;
    std::array<QLineEdit*, CPageDlg::kFontCount> m_descriptions{};
    QComboBox* m_theme;
};
