#pragma once
// What the ribbon and the classic toolbars show, read from
// resources/ribbon/ribbon.tsv (whose header describes the lines) and
// completed by the command table's ribbon and toolbar places: the
// application menu, the categories with their panels and elements, the tab
// row, the quick access bar's defaults, the popups that buttons open and the
// toolbars.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class CommandTable;

// A label without its mnemonic marks ("&&" stays one "&").
QString WithoutMnemonic(const QString& text);

enum class RibbonKind { kLarge, kSmall, kCheck, kSlider, kLabel, kGallery, kMenu };

struct RibbonElement {
    RibbonKind kind = RibbonKind::kLarge;
    int id = 0; // 0: no command of its own
    QString label;
    QString keyTip;
    // The row of small buttons the element stands in, counted in its panel
    // from 0; -1 outside a row.
    int row = -1;
    QString popup;     // a menu button's popup
    QStringList items; // a gallery's items
    int minimum = 0;   // a slider's range
    int maximum = 127;
};

struct RibbonPanel {
    QString label;
    QString keyTip;
    QList<RibbonElement> elements;
};

struct RibbonCategory {
    QString label;  // as given, "&" before the key tip's letter
    QString keyTip; // the letter after "&"
    QList<RibbonPanel> panels;
    // The label without "&".
    QString Name() const;
};

// An entry of the application menu: a command, or a caption over its
// sub-items; a recent-files entry lists the recent documents.
struct RibbonMenuEntry {
    int id = 0;
    QString label;
    QString caption;
    bool recent = false;
    QList<RibbonMenuEntry> items;
};

struct RibbonPopupItem {
    int id = 0; // 0: a separator
    QString text;
    int line = 0; // a line sample of that thickness shown beside the text
};

// A classic toolbar: its resource number, caption and buttons (id 0: a
// separator).
struct RibbonToolBar {
    int resource = 0;
    QString caption;
    QList<RibbonPopupItem> buttons;
};

struct RibbonQuickButton {
    int id = 0;
    bool shown = false;
};

class RibbonLayout {
public:
    // A malformed line raises std::runtime_error naming its line number.
    static RibbonLayout Parse(const QString& text);
    // The program's ribbon, with the places of the program's command table.
    static const RibbonLayout& Builtin();

    // Adds every row of table with a ribbon place ("Category/Panel", the
    // category without "&", the panel without its key tip) as a small button
    // after the panel's own elements, in the places' order; a place names a
    // panel or category that does not exist yet makes it.
    void AddTablePlaces(const CommandTable& table);

    // Adds the table's rows whose toolbar places name one of the toolbars
    // after its own buttons.
    void AddTableToolBarPlaces(const CommandTable& table);

    // Every command id the ribbon's elements, menus, popups and toolbars carry.
    QList<int> CommandIds() const;
    const RibbonCategory* FindCategory(const QString& name) const;

    QString mainLabel; // the application button's text
    QList<RibbonMenuEntry> appMenu;
    QList<RibbonMenuEntry> appFoot;
    QList<RibbonCategory> categories;
    QList<RibbonElement> tabRow;
    QList<RibbonQuickButton> quick;
    QMap<QString, QList<RibbonPopupItem>> popups;
    QList<RibbonToolBar> toolbars;
};
