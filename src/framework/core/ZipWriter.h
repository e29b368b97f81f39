#pragma once
// Writes zip archives of files on disk, each entry deflated. The archive is
// written beside its target and takes its name only when it is complete, so
// a failure never leaves a half archive or harms an older one.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class CZipWriter {
public:
    CZipWriter() = default;
    ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // False when the archive cannot be made there.
    bool Create(const std::string& path);
    bool IsOpen() const { return m_out.is_open(); }
    // Adds the file at source under storedName; false when it cannot be read
    // or a name is stored twice (the archive goes on without it).
    bool AddFile(const std::string& source, const std::string& storedName);
    // The bytes under storedName.
    bool AddData(const std::string& data, const std::string& storedName);
    // Writes the directory and gives the archive its name; false when it
    // could not (nothing is left behind then).
    bool Close();
    // Drops the archive being written.
    void Abandon();

private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0, packed = 0, size = 0, offset = 0;
        std::uint16_t method = 8;
    };
    static void PutEntryFields(std::string& b, const Entry& e);

    std::ofstream m_out;
    std::string m_path, m_partial;
    std::vector<Entry> m_entries;
    bool m_failed = false;
};
