#pragma once
// The ornament glyph dialogs: the glyph picker ("Ornament glyphs") over a
// music font, and an instrument's ornament sets ("Ornaments"), 32 glyph
// buttons for notation and 32 for tablature.
#include "framework/core/CString.h"
#include "framework/ui/DialogBase.h"

#include <QPushButton>

#include <vector>

class CMetaEvent;
class COrnamentProps;
class COrnamentTable;
class CStaticGlyphChart;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabBar;
struct MetaEditContext;

class COrnamentDlg : public CDialogBg {
public:
    // The glyphs of face in the order given; with none given, the codes 32 to
    // 159 of the face. row (0 tablature, 1 notation, -1 none) gives the kinds
    // shown. fixedFont: the face and size cannot change (a definition's glyph).
    COrnamentDlg(const CString& face, std::vector<unsigned> codes, int row, bool fixedFont, QWidget* parent = nullptr);

    int m_glyph = 0; // in: preselected (the first cell when absent); out: the chosen code
    int m_size = 100;
    int m_kind = 0; // the kind choice (font style of a glyph event)
    CString m_face;

    CStaticGlyphChart& Chart() const { return *m_chart; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void Fill();
    void ShowSelection();
    void OnFont();

    std::vector<unsigned> m_codes;
    bool m_listGiven;
    int m_row;
    bool m_fixedFont;
    CStaticGlyphChart* m_chart = nullptr;
    QLabel* m_shown = nullptr;
    QLabel* m_kindShown = nullptr;
    QComboBox* m_kindBox = nullptr;
    QSpinBox* m_sizeBox = nullptr;
    QLineEdit* m_fontName = nullptr;
    QPushButton* m_fontButton = nullptr;
};

// The picker over the 140 ornament glyphs of the tablature or the notation
// font with current preselected: the chosen code, 0 when cancelled.
int ChooseOrnamentGlyph(bool tablature, int current, QWidget* parent = nullptr);

// A button showing one glyph of the tablature font (font flag 0) or of the
// notation font.
class CGlyphButton : public QPushButton {
public:
    explicit CGlyphButton(QWidget* parent = nullptr);
    int m_glyph = 32;
    int m_index = 0;
    int m_fontFlag = 1;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class CCustomOrnamentDlg : public CDialogBg {
public:
    // Changes go into table at once.
    explicit CCustomOrnamentDlg(COrnamentTable& table, QWidget* parent = nullptr);

    int m_tab = 0; // 0 "Notation", 1 "Tablature"
    int m_preset = 0;

    CGlyphButton* Button(int i) const { return m_buttons[size_t(i)]; }
    // The table's entry of button i on the current tab.
    int Entry(int i) const;

protected:
    void OnInitDialog() override;

private:
    void FillButtons();
    void OnGlyphButton(int i);
    void OnLoadDefaultSet();

    COrnamentTable& m_table;
    QTabBar* m_tabs = nullptr;
    std::vector<CGlyphButton*> m_buttons;
};

// "Music ornament": one definition's glyph from its row's list, with its
// alignment, how many notes it plays and its colour. OK writes them into
// the definition.
class COrnamentPropsDlg : public CDialogBg {
public:
    explicit COrnamentPropsDlg(COrnamentProps& definition, QWidget* parent = nullptr);

    CStaticGlyphChart& Chart() const { return *m_chart; }

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    // The selected glyph shown, its alignment the looked-up kind.
    void ShowSelection(bool takeKind);
    void OnGlyphButton();

    COrnamentProps& m_definition;
    int m_row = 0;
    COLORREF m_colour = 0;
    CStaticGlyphChart* m_chart = nullptr;
    QLabel *m_typeName = nullptr, *m_label = nullptr;
    QComboBox *m_alignment = nullptr, *m_playback = nullptr;
};

// The ornament glyph page of the instrument sheet: the 32 glyphs of each
// row in a chart; a double click runs "Music ornament" on the definition.
class COrnamentGlyphPage : public CPropPageBg {
public:
    explicit COrnamentGlyphPage(COrnamentTable& table);

    CStaticGlyphChart& Chart(int row) const { return *m_charts[row == 0 ? 0 : 1]; }
    // The entry of the cell last clicked; -1 before one.
    int CurrentEntry() const { return m_entry; }

protected:
    void OnInitDialog() override;

private:
    void Fill();
    void OnSelected(int row);
    void OnEdit(int row);
    void OnPreset(int preset);

    COrnamentTable& m_table;
    int m_entry = -1;
    CStaticGlyphChart* m_charts[2] = {};
    QLineEdit* m_code = nullptr;
    QComboBox* m_preset = nullptr;
};

// The editor of ornament glyph events (type 7) for the meta-event editor.
int EditOrnamentGlyphEvent(CMetaEvent& e, int which, const MetaEditContext& context);
