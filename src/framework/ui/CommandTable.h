#pragma once
// The commands of the window: ids, menu places, texts, accelerators and
// status-bar prompts, read from the table compiled into the program.
#include <string>
#include <vector>

struct CommandInfo {
    int id = 0;       // 0 for a separator
    std::string menu; // top-level menu; empty for commands without a menu item
    std::string text;
    std::vector<std::string> keys;
    std::string status; // status-bar prompt
    std::string tooltip;
};

class CommandTable {
public:
    // Parses lines "id\tmenu\ttext\tkeys\tprompt"; "-" as id is a separator.
    // A malformed line raises std::runtime_error naming its line number.
    static CommandTable Parse(const std::string& text);
    // The table of the program.
    static const CommandTable& Builtin();

    const std::vector<CommandInfo>& Entries() const { return m_entries; }
    // Null for an id the table does not hold.
    const CommandInfo* Find(int id) const;
    // Top-level menus in the order they first appear.
    std::vector<std::string> Menus() const;

private:
    std::vector<CommandInfo> m_entries;
};
