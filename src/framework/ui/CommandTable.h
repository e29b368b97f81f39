#pragma once
// The commands of the window: ids, names, menu places, texts, accelerators,
// prompts, kinds, scopes and the surfaces that show them, read from the
// table compiled into the program (resources/commands/commands.tsv, whose
// header describes the columns).
#include <string>
#include <unordered_map>
#include <vector>

enum class CommandKind { kAction, kCheck, kRadio };
enum class CommandScope { kApplication, kFrame, kDocument, kView, kPane };
// What a command does to the document: nothing, an undoable edit of the
// current section, a change that only sets the modified flag, or an
// undoable edit of any sections and the document's settings.
enum class CommandEdit { kNone, kEdit, kModify, kDocument };

// One place of a surface: its name ("facsimile", "Home/Clipboard") and the
// item's order there.
struct CommandPlace {
    std::string name;
    int order = 0;
};

struct CommandInfo {
    int id = 0;       // 0 for a separator
    std::string menu; // top-level menu; empty for commands without a menu item
    std::string text;
    std::vector<std::string> keys;
    std::string status; // status-bar prompt
    std::string tooltip;
    std::string name;    // symbolic name, "kFileNew"
    std::string submenu; // path under the menu, "/" between levels
    CommandKind kind = CommandKind::kAction;
    CommandScope scope = CommandScope::kApplication;
    CommandEdit edit = CommandEdit::kNone;
    std::string icon; // freedesktop theme name
    std::string accessible;
    std::string description;
    std::vector<CommandPlace> ribbon, toolbars, palettes, contexts;

    bool Checkable() const { return kind != CommandKind::kAction; }
    // The accessible name: the column, else the text without "&" and "...".
    std::string AccessibleName() const;
    // The description: the column, else the status prompt.
    const std::string& Description() const { return description.empty() ? status : description; }
    // Whether any surface shows the command or a key runs it.
    bool Shown() const;
};

class CommandTable {
public:
    // Parses the table's rows (see the file's header); "-" as id is a
    // separator. A malformed line raises std::runtime_error naming its
    // line number.
    static CommandTable Parse(const std::string& text);
    // The table of the program.
    static const CommandTable& Builtin();

    const std::vector<CommandInfo>& Entries() const { return m_entries; }
    // Null for an id the table does not hold.
    const CommandInfo* Find(int id) const;
    // Top-level menus in the order they first appear.
    std::vector<std::string> Menus() const;
    // The rows (separators included) that a place of a surface shows, in
    // their order there: places is one of the CommandInfo place lists.
    std::vector<const CommandInfo*> ItemsOf(std::vector<CommandPlace> CommandInfo::*places,
                                            const std::string& name) const;
    // The rows of a place and of the places below it ("name/Sub/Subsub"),
    // all in one order, each with its path below the place ("" at its top).
    struct PlacedItem {
        const CommandInfo* info;
        std::string path;
    };
    std::vector<PlacedItem> ItemsUnder(std::vector<CommandPlace> CommandInfo::*places, const std::string& name) const;

private:
    std::vector<CommandInfo> m_entries;
    std::unordered_map<int, size_t> m_index;
};
