#include "framework/ui/CommandTable.h"

#include <sstream>
#include <stdexcept>

const char* CorvinCommandTableText();

namespace {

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

} // namespace

CommandTable CommandTable::Parse(const std::string& text)
{
    CommandTable table;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, '\t');
        CommandInfo info;
        if (f[0] == "-") {
            if (f.size() < 2 || f[1].empty())
                throw std::runtime_error("command table line " + std::to_string(number) + ": separator without a menu");
            info.menu = f[1];
            table.m_entries.push_back(info);
            continue;
        }
        if (f.size() != 5)
            throw std::runtime_error("command table line " + std::to_string(number) + ": five columns expected");
        size_t used = 0;
        try {
            info.id = std::stoi(f[0], &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != f[0].size() || info.id <= 0 || info.id > 0xFFFF)
            throw std::runtime_error("command table line " + std::to_string(number) + ": bad id '" + f[0] + "'");
        if (table.Find(info.id))
            throw std::runtime_error("command table line " + std::to_string(number) + ": id " + f[0] + " twice");
        info.menu = f[1];
        info.text = f[2];
        if (!f[3].empty()) info.keys = Split(f[3], ';');
        const size_t br = f[4].find("\\n");
        info.status = br == std::string::npos ? f[4] : f[4].substr(0, br);
        info.tooltip = br == std::string::npos ? std::string() : f[4].substr(br + 2);
        table.m_entries.push_back(info);
    }
    return table;
}

const CommandTable& CommandTable::Builtin()
{
    static const CommandTable table = Parse(CorvinCommandTableText());
    return table;
}

const CommandInfo* CommandTable::Find(int id) const
{
    for (const CommandInfo& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

std::vector<std::string> CommandTable::Menus() const
{
    std::vector<std::string> menus;
    for (const CommandInfo& e : m_entries) {
        if (e.menu.empty()) continue;
        bool seen = false;
        for (const std::string& m : menus) seen = seen || m == e.menu;
        if (!seen) menus.push_back(e.menu);
    }
    return menus;
}
