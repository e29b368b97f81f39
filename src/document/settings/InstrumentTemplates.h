#pragma once
// The instrument database: a file of instrument definitions, each with its
// name, that new sections and parts are made from. A missing file holds the
// built-in presets; a file that cannot be read is never written over.
#include "model/instruments/InstrumentDlg.h"

#include <string>

class CInstrumentTemplates {
public:
    enum class LoadResult { kRead, kPresets, kUnreadable };

    // Reads the database at path; with no file there, the built-in presets.
    LoadResult Load(const std::string& path);
    // The database the application keeps (its instrument database path),
    // which the dialogs that offer instruments read.
    static void SetApplicationPath(const std::string& path);
    static const std::string& ApplicationPath();
    LoadResult LoadApplicationDatabase() { return Load(ApplicationPath()); }
    int GetSize() const { return m_instruments.GetSize(); }
    // The definition at index; null outside the database.
    CInstrumentDlg* GetAt(int index) const;
    // The names of the definitions, in database order.
    std::vector<CString> Names() const;
    const CInstrumentArray& Definitions() const { return m_instruments; }
    // Removes the definition at index; false outside the database.
    bool RemoveAt(int index);
    // A copy of definition, after the last definition of its family or of an
    // earlier one; its index, or -1 when it cannot be copied.
    int Add(const CInstrumentDlg& definition);
    // Asks "Save your changes to the instrument database?" and writes the
    // file whole (never a database that was unreadable); false when not written.
    bool SaveDatabase(const std::string& path, CString* message = nullptr);

private:
    CInstrumentArray m_instruments;
    LoadResult m_loaded = LoadResult::kUnreadable;
};
