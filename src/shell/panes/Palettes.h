#pragma once
// The "Palettes" pane: an upper and a lower palette pane, each offering six
// palettes of command buttons, one shown at a time and chosen from a
// drop-down list or a selector toolbar. A button is the command table's
// action of its id, so a click runs the command through the router like
// the menu item does, and the button shows the command's state.
#include "framework/gdi/GlyphService.h"

#include <QDockWidget>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <string>
#include <vector>

class CommandRouter;
struct CommandInfo;
class QComboBox;
class QSplitter;
class QToolButton;

// One palette: the buttons of a place of the command table in a grid of a
// fixed number of columns, with the palette's caption painted below them.
class CToolsPalette : public QWidget {
public:
    static constexpr int kMargin = 5;
    static constexpr int kCaptionRoom = 60;
    static constexpr int kMinCaptionHeight = 11;

    explicit CToolsPalette(QWidget* parent = nullptr);

    // The palette of the table's place (CreatePaletteBar): caption, command
    // id of the palette and the resource it stands for; the table's
    // separators leave no gap. False when the place holds no button.
    bool Create(CommandRouter& router, const QString& caption, int commandId, int resource, const std::string& place);
    int CommandId() const { return m_commandId; }
    int Resource() const { return m_resource; }
    const std::string& Place() const { return m_place; }
    int Columns() const { return m_columns; }
    void SetColumns(int n);
    const std::vector<QToolButton*>& Buttons() const { return m_buttons; }
    // The caption's rectangle from the last layout; empty when the buttons
    // leave less room than the caption needs.
    QRect CaptionRect() const { return m_captionRect; }
    // Cell of a button (image plus its frame).
    QSize CellSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The button at index of the palette for the row; null leaves it out.
    virtual QToolButton* MakeButton(CommandRouter& router, const CommandInfo& row, int image, int index);

private:
    void AdjustLocations();

    int m_resource = 0;
    int m_commandId = 0;
    int m_columns = 5;
    std::string m_place;
    std::vector<QToolButton*> m_buttons;
    QRect m_captionRect;
};

// The ornament palette: its buttons from the fourth on show the current
// instrument's ornament glyphs.
class COrnamentPalette : public CToolsPalette {
public:
    static constexpr int kFirstGlyphButton = 3;
    using CToolsPalette::CToolsPalette;
    // flag 0: the tablature flag font, else the notation font; code i goes
    // to button i + 3.
    void LoadButtons(int flag, const std::vector<int>& codes);
    int FontFlag() const { return m_fontFlag; }
    const std::vector<int>& GlyphCodes() const { return m_codes; }
    MusicFont GlyphFont() const { return m_fontFlag ? MusicFont::Notation : MusicFont::TabFlags; }

protected:
    // From the fourth on: glyph buttons.
    QToolButton* MakeButton(CommandRouter& router, const CommandInfo& row, int image, int index) override;

private:
    int m_fontFlag = 0;
    std::vector<int> m_codes;
};

// The small locked toolbar inside a pane (selector and tool row).
class CPalettesToolBar : public QToolBar {
public:
    CPalettesToolBar(const QString& title, QWidget* parent);
    // The table's buttons of a toolbar place.
    void AddPlace(CommandRouter& router, const std::string& place);
};

// One palette pane: drop-down, selector toolbar and the current palette.
class CPalettePane : public QWidget {
public:
    struct PaletteSpec {
        const char* entry; // drop-down entry and the table's place
        int commandId;
        const char* caption;
        int resource;
        int creationOrder;
    };
    static constexpr int kOrnamentResource = 729;

    CPalettePane(CommandRouter& router, int baseId, int floatingId, std::vector<PaletteSpec> specs,
                 const std::string& selectorPlace, QWidget* parent = nullptr);
    ~CPalettePane() override;

    void ShowPalette(int commandId);
    bool IsCurrent(int commandId) const { return m_currentId == commandId; }
    int CurrentId() const { return m_currentId; }
    CToolsPalette* Current() const { return m_current; }
    CToolsPalette* Palette(int commandId) const;
    // The created palettes in creation order.
    const std::vector<CToolsPalette*>& Palettes() const { return m_created; }
    QComboBox* DropDown() const { return m_dropDown; }
    CPalettesToolBar* Selector() const { return m_selector; }
    // A floating copy of a palette (one per pane): shown again when it is
    // of the same resource, otherwise replaced. Null when it cannot be made.
    CToolsPalette* FloatPaletteCopy(CToolsPalette* source);
    QDockWidget* FloatingCopy() const { return m_floating; }
    void SetPaletteColumns(int n);
    // A drop-down entry chosen (index); "No such toolbar" outside the list.
    void OnSelectEntry(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool CreatePalettes();
    void AdjustLayout();

    CommandRouter& m_router;
    int m_baseId;
    int m_floatingId;
    std::vector<PaletteSpec> m_specs; // in drop-down order
    std::vector<CToolsPalette*> m_created;
    CToolsPalette* m_current = nullptr;
    int m_currentId = 0;
    QComboBox* m_dropDown = nullptr;
    CPalettesToolBar* m_selector = nullptr;
    QPointer<QDockWidget> m_floating;
    CToolsPalette* m_floatingPalette = nullptr;
};

// The "Palettes" docking pane: tool row above the two palette panes.
class CSplitPalettePane : public QDockWidget {
public:
    static constexpr int kUpperBaseId = 990, kLowerBaseId = 991;
    explicit CSplitPalettePane(CommandRouter& router, QWidget* parent = nullptr);

    CPalettePane& Upper() const { return *m_upper; }
    CPalettePane& Lower() const { return *m_lower; }
    // The pane holding a palette command id; null for none.
    CPalettePane* PaneOf(int paletteId) const;
    CPalettesToolBar* ToolRow() const { return m_toolRow; }
    QSplitter* Splitter() const { return m_splitter; }
    int Columns() const { return m_columns; }
    // "Set toolbar columns": 5, 4, 3, 7, 6, 5, ... on both panes.
    void CycleColumns();
    // The ornament palette the document's glyphs go to: the floating copy
    // when it is one, else the lower pane's.
    COrnamentPalette* OrnamentPalette() const;

private:
    void LayOut();
    friend class CSplitPaletteBody;

    CPalettePane* m_upper = nullptr;
    CPalettePane* m_lower = nullptr;
    CPalettesToolBar* m_toolRow = nullptr;
    QSplitter* m_splitter = nullptr;
    int m_columns = 5;
};
