/*
 * Turns the tab-separated text of the commands into rows and answers lookups on them. Parse checks
 * each line as it reads it and throws through Fail at the first bad one, so a caller gets a
 * complete table or none. Rows stay in text order in m_entries, separators included, and m_index
 * maps an id to its position there. The lookups return pointers into m_entries, so these are good
 * only while the table lives.
 */
#include "framework/ui/CommandTable.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

// Builtin makes a std::string of the result, so it must be a non-null text that ends in a zero
// byte.
const char* CorvinCommandTableText();

namespace {

// A command row must reach f[4], the prompt; f[16] is the last column Parse reads.
constexpr size_t kMinColumns = 5, kMaxColumns = 17;

// "a;;b" gives "a", "" and "b", and an empty string gives one empty part, which is why Parse can
// read f[0] unchecked.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

[[noreturn]] void Fail(int line, const std::string& what)
{
    throw std::runtime_error("command table line " + std::to_string(line) + ": " + what);
}

template <class T, size_t N>
T Word(const std::string& s, const std::pair<const char*, T> (&words)[N], int line, const char* column)
{
    // An empty column takes the first pair, so the first entries of kKinds, kScopes and kEdits are
    // the defaults.
    if (s.empty()) return words[0].second;
    for (const auto& [w, v] : words)
        if (s == w) return v;
    Fail(line, std::string("unknown ") + column + " '" + s + "'");
}

constexpr std::pair<const char*, CommandKind> kKinds[] = {
    {"action", CommandKind::kAction}, {"check", CommandKind::kCheck}, {"radio", CommandKind::kRadio}};
constexpr std::pair<const char*, CommandScope> kScopes[] = {{"application", CommandScope::kApplication},
                                                            {"frame", CommandScope::kFrame},
                                                            {"document", CommandScope::kDocument},
                                                            {"view", CommandScope::kView},
                                                            {"pane", CommandScope::kPane}};
constexpr std::pair<const char*, CommandEdit> kEdits[] = {{"", CommandEdit::kNone},
                                                          {"edit", CommandEdit::kEdit},
                                                          {"modify", CommandEdit::kModify},
                                                          {"document", CommandEdit::kDocument}};

std::vector<CommandPlace> Places(const std::string& s, int line)
{
    std::vector<CommandPlace> places;
    if (s.empty()) return places;
    for (const std::string& p : Split(s, ';')) {
        CommandPlace place;
        // The last colon parts name from order: "Home/Clipboard:20" gives "Home/Clipboard" and 20.
        // Without a colon substr takes the whole text and the order stays 0.
        const size_t colon = p.rfind(':');
        place.name = p.substr(0, colon);
        if (colon != std::string::npos) {
            size_t used = 0;
            try {
                place.order = std::stoi(p.substr(colon + 1), &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // Everything after the colon must be the number: "x:12a" uses 2 of 3 characters and
            // fails, as does "x:", where stoi throws.
            if (used == 0 || used != p.size() - colon - 1) Fail(line, "bad place '" + p + "'");
        }
        // A ";" at the end of the column fails here too, since Split then gives an empty last
        // part.
        if (place.name.empty()) Fail(line, "place without a name");
        places.push_back(place);
    }
    return places;
}

} // namespace

std::string CommandInfo::AccessibleName() const
{
    if (!accessible.empty()) return accessible;
    // A single "&" marks the key letter and is dropped, "&&" stands for one "&": "&Save As..."
    // gives "Save As", "Cut && Paste" gives "Cut & Paste".
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            name += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            name += '&';
            ++i;
        }
    }
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

bool CommandInfo::Shown() const
{
    return !menu.empty() || !keys.empty() || !ribbon.empty() || !toolbars.empty() || !palettes.empty() ||
           !contexts.empty();
}

CommandTable CommandTable::Parse(const std::string& text)
{
    CommandTable table;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so that an error names the line's real number in the text.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Split(line, '\t');
        if (f.size() > kMaxColumns) Fail(number, "more than " + std::to_string(kMaxColumns) + " columns");
        const bool separator = f[0] == "-";
        if (!separator && f.size() < kMinColumns) Fail(number, "five columns at least expected");
        // Left-out columns at the end become empty, so each index up to f[16] is valid below.
        f.resize(kMaxColumns);
        CommandInfo info;
        info.menu = f[1];
        info.submenu = f[6];
        info.toolbars = Places(f[14], number);
        info.palettes = Places(f[15], number);
        info.contexts = Places(f[16], number);
        if (separator) {
            if (info.menu.empty() && info.toolbars.empty() && info.palettes.empty() && info.contexts.empty())
                Fail(number, "separator without a menu or other place");
            // A separator keeps id 0 and gets no entry in m_index, so Find cannot return it.
            table.m_entries.push_back(info);
            continue;
        }
        size_t used = 0;
        try {
            info.id = std::stoi(f[0], &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // An empty id column passes the length test with 0 against 0, but info.id is then still 0
        // and is refused.
        if (used != f[0].size() || info.id <= 0 || info.id > 0xFFFF) Fail(number, "bad id '" + f[0] + "'");
        if (table.Find(info.id)) Fail(number, "id " + f[0] + " twice");
        info.text = f[2];
        // Split would make one empty key of an empty column, and Shown would then count the
        // command as having a key.
        if (!f[3].empty()) info.keys = Split(f[3], ';');
        // The mark is a backslash and an "n", two characters in the text, hence br + 2 for the
        // tooltip.
        const size_t br = f[4].find("\\n");
        info.status = br == std::string::npos ? f[4] : f[4].substr(0, br);
        info.tooltip = br == std::string::npos ? std::string() : f[4].substr(br + 2);
        info.name = f[5];
        info.kind = Word(f[7], kKinds, number, "kind");
        info.scope = Word(f[8], kScopes, number, "scope");
        info.edit = Word(f[9], kEdits, number, "edit");
        info.icon = f[10];
        info.accessible = f[11];
        info.description = f[12];
        info.ribbon = Places(f[13], number);
        // Before the push, the size is the position this row is about to get.
        table.m_index[info.id] = table.m_entries.size();
        table.m_entries.push_back(info);
    }
    return table;
}

const CommandTable& CommandTable::Builtin()
{
    // Parsed at the first call. If Parse throws, the table stays unset and the next call parses
    // again.
    static const CommandTable table = Parse(CorvinCommandTableText());
    return table;
}

const CommandInfo* CommandTable::Find(int id) const
{
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

std::vector<std::string> CommandTable::Menus() const
{
    std::vector<std::string> menus;
    for (const CommandInfo& e : m_entries)
        if (!e.menu.empty() && std::find(menus.begin(), menus.end(), e.menu) == menus.end()) menus.push_back(e.menu);
    return menus;
}

std::vector<const CommandInfo*> CommandTable::ItemsOf(std::vector<CommandPlace> CommandInfo::*places,
                                                      const std::string& name) const
{
    std::vector<std::pair<int, const CommandInfo*>> items;
    for (const CommandInfo& e : m_entries)
        for (const CommandPlace& p : e.*places)
            if (p.name == name) items.emplace_back(p.order, &e);
    // Stable, so rows with equal orders keep their table order.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const CommandInfo*> out;
    for (const auto& [order, e] : items) out.push_back(e);
    return out;
}

std::vector<CommandTable::PlacedItem> CommandTable::ItemsUnder(std::vector<CommandPlace> CommandInfo::*places,
                                                               const std::string& name) const
{
    struct Found {
        int order;
        PlacedItem item;
    };
    std::vector<Found> found;
    // With the slash, "Homepage" does not count as below "Home", while "Home/Clipboard" does and
    // leaves the path "Clipboard".
    const std::string below = name + "/";
    for (const CommandInfo& e : m_entries)
        for (const CommandPlace& p : e.*places) {
            if (p.name == name)
                found.push_back({p.order, {&e, std::string()}});
            else if (p.name.compare(0, below.size(), below) == 0)
                found.push_back({p.order, {&e, p.name.substr(below.size())}});
        }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.order < b.order; });
    std::vector<PlacedItem> out;
    for (const Found& f : found) out.push_back(f.item);
    return out;
}
