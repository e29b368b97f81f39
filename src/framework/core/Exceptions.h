#pragma once
#include <stdexcept>
#include <string>

// Raised for an index outside an array or an argument a routine cannot take.
class CInvalidArgException : public std::invalid_argument {
public:
    explicit CInvalidArgException(const std::string& what = "invalid argument") : std::invalid_argument(what) {}
};

// Raised when a file cannot be opened, read or written.
class CFileException : public std::runtime_error {
public:
    CFileException(const std::string& path, const std::string& reason)
        : std::runtime_error(path + ": " + reason), m_path(path)
    {
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Throws CInvalidArgException when index is outside [0, size).
[[noreturn, gnu::cold, gnu::noinline]] inline void ThrowIndexOutside(long long index, long long size, const char* where)
{
    throw CInvalidArgException(std::string(where) + ": index " + std::to_string(index) + " outside 0.." +
                               std::to_string(size - 1));
}

// Inlined into every checked access: the message is built out of line.
inline void CheckIndex(long long index, long long size, const char* where)
{
    if (index < 0 || index >= size) ThrowIndexOutside(index, size, where);
}
