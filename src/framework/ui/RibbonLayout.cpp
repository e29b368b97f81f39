/*
 * Reads the ribbon's description, a text of tab-separated lines, into a RibbonLayout and adds the
 * places that the command table names. Parse goes through the lines once; a category, panel, popup
 * or toolbar line opens a container and the lines after it go in there, so their order matters. An
 * error throws std::runtime_error, and no partial layout comes out. Builtin parses first and adds
 * the table's places afterwards, since these look for categories, panels and toolbars that already
 * exist.
 */
#include "framework/ui/RibbonLayout.h"

#include "framework/ui/CommandTable.h"

#include <algorithm>
#include <stdexcept>

const char* CorvinRibbonLayoutText();

namespace {

[[noreturn]] void Fail(int line, const QString& what)
{
    throw std::runtime_error(QString("ribbon layout line %1: %2").arg(line).arg(what).toStdString());
}

// "Label\nTip" as one text with a written "\n": the label and the key tip.
std::pair<QString, QString> SplitKeyTip(const QString& text)
{
    // The text holds a backslash and the letter n, two characters and not a line break, hence the
    // 2: "Copy\nC" gives "Copy" and "C".
    const int br = text.indexOf("\\n");
    if (br < 0) return {text, QString()};
    return {text.left(br), text.mid(br + 2)};
}

QString Mnemonic(const QString& text)
{
    // A doubled "&" is a written "&" and is stepped over whole: "Cut && &Paste" gives "P". Without
    // a mnemonic the result is empty, and the ribbon shows no tip for an empty text.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text[i + 1].toUpper();
        ++i;
    }
    return QString();
}

// "row" and "and" are small buttons too; Parse tells them apart by the word, to place them in
// rows.
const std::pair<const char*, RibbonKind> kElementKinds[] = {
    {"large", RibbonKind::kLarge},   {"small", RibbonKind::kSmall}, {"check", RibbonKind::kCheck},
    {"slider", RibbonKind::kSlider}, {"label", RibbonKind::kLabel}, {"gallery", RibbonKind::kGallery},
    {"menu", RibbonKind::kMenu},     {"row", RibbonKind::kSmall},   {"and", RibbonKind::kSmall}};

} // namespace

QString WithoutMnemonic(const QString& text)
{
    QString out;
    // "Save && E&xit" becomes "Save & Exit"; a single "&" at the very end is dropped.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            out += text[i];
        else if (i + 1 < text.size() && text[i + 1] == '&')
            out += text[++i];
    }
    return out;
}

QString RibbonCategory::Name() const
{
    return WithoutMnemonic(label);
}

RibbonLayout RibbonLayout::Parse(const QString& text)
{
    RibbonLayout layout;
    // These pointers reach into lists inside layout, and an append may move a list's elements. So
    // each is taken anew when its own list grows, and set to null when its container closes.
    RibbonCategory* category = nullptr;
    RibbonPanel* panel = nullptr;
    QList<RibbonPopupItem>* popup = nullptr;    // where items and separators go
    QList<RibbonMenuEntry>* lastMenu = nullptr; // the list the last app or foot entry went in
    int rows = 0;                               // rows opened in the current panel
    bool inRow = false;
    bool mainCategory = false;
    int number = 0;
    for (QString line : text.split('\n')) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the text.
        ++number;
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith('#')) continue;
        // Short lines are filled up to four fields, so f[1] to f[3] can be read without a test.
        QStringList f = line.split('\t');
        while (f.size() < 4) f << QString();
        const QString& kind = f[0];
        // 0 means that no id was given; a written id must be 1 to 65535, so "0" and "70000" both
        // fail.
        int id = 0;
        if (!f[1].isEmpty()) {
            bool ok = false;
            id = f[1].toInt(&ok);
            if (!ok || id <= 0 || id > 0xFFFF) Fail(number, "bad id '" + f[1] + "'");
        }
        const auto [label, tip] = SplitKeyTip(f[2]);
        const bool element = std::any_of(std::begin(kElementKinds), std::end(kElementKinds),
                                         [&](const auto& k) { return kind == k.first; });
        if (kind == "category") {
            // The main category is not put in categories, so its label and entries are what shows
            // that it has been read.
            if (layout.categories.isEmpty() && layout.mainLabel.isEmpty() && layout.appMenu.isEmpty()) {
                // The first category is the application menu's.
                layout.mainLabel = label;
                mainCategory = true;
                category = nullptr;
            } else {
                layout.categories.append(RibbonCategory{label, Mnemonic(label), {}});
                category = &layout.categories.last();
                mainCategory = false;
            }
            // Closing both keeps a stray element or item from landing in the container before.
            panel = nullptr;
            popup = nullptr;
        } else if (kind == "panel") {
            if (!category) Fail(number, "panel outside a category");
            category->panels.append(RibbonPanel{label, tip, {}});
            panel = &category->panels.last();
            rows = 0;
            inRow = false;
        } else if (element) {
            if (!panel) Fail(number, "element outside a panel");
            RibbonElement e;
            for (const auto& [word, k] : kElementKinds)
                if (kind == word) e.kind = k;
            e.id = id;
            e.label = label;
            e.keyTip = tip;
            if (kind == "row") {
                // The first "row" of a panel gets 0, an "and" after it gets 0 as well, and the
                // next "row" gets 1. Any other element ends the row, so an "and" right after it
                // fails.
                e.row = rows++;
                inRow = true;
            } else if (kind == "and") {
                if (!inRow) Fail(number, "'and' without a row");
                e.row = rows - 1;
            } else {
                inRow = false;
            }
            if (e.kind == RibbonKind::kMenu) {
                if (f[3].isEmpty()) Fail(number, "menu button without a popup");
                e.popup = f[3];
            } else if (e.kind == RibbonKind::kGallery) {
                e.items = f[3].split(';', Qt::SkipEmptyParts);
            } else if (e.kind == RibbonKind::kSlider && !f[3].isEmpty()) {
                const QStringList range = f[3].split(',');
                bool a = false, b = false;
                // A range without exactly two parts leaves a and b false and fails below. "0,100"
                // passes; "100,0" and "5,5" do not.
                if (range.size() == 2) {
                    e.minimum = range[0].toInt(&a);
                    e.maximum = range[1].toInt(&b);
                }
                if (!a || !b || e.minimum >= e.maximum) Fail(number, "bad slider range '" + f[3] + "'");
            }
            // A label runs nothing and a menu button leaves the commands to its popup, so these
            // two may lack an id.
            if (e.id == 0 && e.kind != RibbonKind::kLabel && e.kind != RibbonKind::kMenu)
                Fail(number, "element without a command");
            panel->elements.append(e);
        } else if (kind == "app" || kind == "foot") {
            if (!mainCategory) Fail(number, "application menu entry outside the first category");
            // lastMenu points at the whole list, whose last entry owns the sub-items that follow.
            lastMenu = kind == "app" ? &layout.appMenu : &layout.appFoot;
            lastMenu->append(RibbonMenuEntry{id, label, {}, false, {}});
        } else if (kind == "sub" || kind == "sublabel") {
            if (!lastMenu || lastMenu->isEmpty()) Fail(number, "sub-item without an entry");
            RibbonMenuEntry& owner = lastMenu->last();
            if (kind == "sub")
                owner.items.append(RibbonMenuEntry{id, label, {}, false, {}});
            else
                owner.caption = label;
        } else if (kind == "recent") {
            if (!mainCategory) Fail(number, "recent files outside the first category");
            // The entry goes to appMenu even after foot lines. Clearing lastMenu makes a sub-item
            // right after it an error, as this menu is filled when it opens.
            layout.appMenu.append(RibbonMenuEntry{0, label, {}, true, {}});
            lastMenu = nullptr;
        } else if (kind == "tab") {
            // A tab line leaves the open containers as they are; a popup name in the fourth field
            // makes it a menu button.
            RibbonElement e;
            e.kind = f[3].isEmpty() ? RibbonKind::kSmall : RibbonKind::kMenu;
            e.id = id;
            e.label = label;
            e.keyTip = tip;
            e.popup = f[3];
            layout.tabRow.append(e);
        } else if (kind == "quick") {
            if (id == 0 || (f[3] != "yes" && f[3] != "no")) Fail(number, "quick button needs an id and yes or no");
            layout.quick.append(RibbonQuickButton{id, f[3] == "yes"});
        } else if (kind == "popup") {
            if (label.isEmpty()) Fail(number, "popup without a name");
            // A second popup line with the same name goes on filling the first list.
            popup = &layout.popups[label];
            category = nullptr;
            panel = nullptr;
        } else if (kind == "toolbar") {
            if (id == 0 || label.isEmpty()) Fail(number, "toolbar needs a number and a caption");
            layout.toolbars.append(RibbonToolBar{id, label, {}});
            // From here on a toolbar's buttons take the same path as popup items.
            popup = &layout.toolbars.last().buttons;
            category = nullptr;
            panel = nullptr;
        } else if (kind == "item" || kind == "button" || kind == "separator") {
            if (!popup) Fail(number, "item outside a popup or toolbar");
            if (kind != "separator" && id == 0) Fail(number, "item without a command");
            RibbonPopupItem item{id, label, 0};
            if (f[3].startsWith("line ")) {
                bool ok = false;
                item.line = f[3].mid(5).toInt(&ok);
                if (!ok || item.line < 1) Fail(number, "bad line thickness '" + f[3] + "'");
            }
            popup->append(item);
        } else {
            Fail(number, "unknown kind '" + kind + "'");
        }
    }
    // Checked after the last line, so a popup may be described below the button that opens it.
    for (const RibbonCategory& c : layout.categories)
        for (const RibbonPanel& p : c.panels)
            for (const RibbonElement& e : p.elements)
                if (!e.popup.isEmpty() && !layout.popups.contains(e.popup))
                    throw std::runtime_error(("ribbon layout: no popup " + e.popup).toStdString());
    return layout;
}

void RibbonLayout::AddTablePlaces(const CommandTable& table)
{
    // Places in table order, then each panel's additions by their order.
    struct Added {
        QString category, panel;
        int order;
        const CommandInfo* info;
    };
    QList<Added> added;
    for (const CommandInfo& info : table.Entries())
        for (const CommandPlace& place : info.ribbon) {
            const QString name = QString::fromStdString(place.name);
            const int slash = name.indexOf('/');
            // "Edit/Notes" is split at its first slash. A name without one, or with nothing before
            // or after it, is passed over without an error, as is an entry without an id.
            if (info.id == 0 || slash <= 0 || slash == name.size() - 1) continue;
            added.append(Added{name.left(slash), name.mid(slash + 1), place.order, &info});
        }
    // A stable sort keeps the table's order among places with equal order numbers.
    std::stable_sort(added.begin(), added.end(), [](const Added& a, const Added& b) { return a.order < b.order; });
    for (const Added& a : added) {
        // Categories compare by their shown name, so the label "&Edit" is found as "Edit"; panels
        // compare by the label as it stands.
        auto c = std::find_if(categories.begin(), categories.end(),
                              [&](const RibbonCategory& cat) { return cat.Name() == a.category; });
        if (c == categories.end()) {
            categories.append(RibbonCategory{a.category, QString(), {}});
            // The append can move the list's elements, so the iterator is taken afresh.
            c = categories.end() - 1;
        }
        auto p = std::find_if(c->panels.begin(), c->panels.end(),
                              [&](const RibbonPanel& panel) { return panel.label == a.panel; });
        if (p == c->panels.end()) {
            c->panels.append(RibbonPanel{a.panel, QString(), {}});
            p = c->panels.end() - 1;
        }
        // A command already in this panel is not added twice; the same command in another panel
        // does not count.
        const bool there = std::any_of(p->elements.begin(), p->elements.end(),
                                       [&](const RibbonElement& e) { return e.id == a.info->id; });
        if (there) continue;
        RibbonElement e;
        e.kind = a.info->kind == CommandKind::kAction ? RibbonKind::kSmall : RibbonKind::kCheck;
        e.id = a.info->id;
        // "&Open..." becomes "Open": the mnemonic goes here and the trailing dots one by one
        // below.
        e.label = WithoutMnemonic(QString::fromStdString(a.info->text));
        while (e.label.endsWith('.')) e.label.chop(1);
        p->elements.append(e);
    }
}

void RibbonLayout::AddTableToolBarPlaces(const CommandTable& table)
{
    // Additions go only to toolbars the layout already has. An entry with id 0 is never taken for
    // a duplicate, so it is added each time.
    for (RibbonToolBar& bar : toolbars)
        for (const CommandInfo* info : table.ItemsOf(&CommandInfo::toolbars, bar.caption.toStdString())) {
            const bool there = info->id != 0 && std::any_of(bar.buttons.begin(), bar.buttons.end(),
                                                            [&](const RibbonPopupItem& b) { return b.id == info->id; });
            if (!there) bar.buttons.append(RibbonPopupItem{info->id, QString()});
        }
}

QList<int> RibbonLayout::CommandIds() const
{
    QList<int> ids;
    const auto add = [&ids](int id) {
        // Ids come out in the order they are first met, without repeats; 0 names no command and is
        // left out.
        if (id != 0 && !ids.contains(id)) ids.append(id);
    };
    for (const RibbonMenuEntry& e : appMenu + appFoot) {
        add(e.id);
        for (const RibbonMenuEntry& s : e.items) add(s.id);
    }
    for (const RibbonCategory& c : categories)
        for (const RibbonPanel& p : c.panels)
            for (const RibbonElement& e : p.elements) add(e.id);
    for (const RibbonElement& e : tabRow) add(e.id);
    for (const RibbonQuickButton& q : quick) add(q.id);
    for (const QList<RibbonPopupItem>& items : popups)
        for (const RibbonPopupItem& i : items) add(i.id);
    for (const RibbonToolBar& t : toolbars)
        for (const RibbonPopupItem& i : t.buttons) add(i.id);
    return ids;
}

const RibbonCategory* RibbonLayout::FindCategory(const QString& name) const
{
    // The first of equal names wins, and the pointer holds only until categories changes.
    for (const RibbonCategory& c : categories)
        if (c.Name() == name) return &c;
    return nullptr;
}

const RibbonLayout& RibbonLayout::Builtin()
{
    // Built on the first call and shared afterwards. If Parse throws, the exception reaches the
    // caller and the next call tries again.
    static const RibbonLayout layout = [] {
        RibbonLayout l = Parse(QString::fromUtf8(CorvinRibbonLayoutText()));
        l.AddTablePlaces(CommandTable::Builtin());
        l.AddTableToolBarPlaces(CommandTable::Builtin());
        return l;
    }();
    return layout;
}
