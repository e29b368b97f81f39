#pragma once
// The one exception type of the picture library: a code callers can test and
// a text meant for the user.
#include <stdexcept>
#include <string>

enum PLErrorCode {
    PL_ERROK = 0,
    PL_ERRWRONG_SIGNATURE,   // the data is not of the format its decoder expects
    PL_ERRUNKNOWN_FILE_TYPE, // no decoder recognises the data
    PL_ERRFILE_NOT_FOUND,    // the file cannot be opened or read
    PL_ERRFORMAT_NOT_SUPPORTED,
    PL_ERRBAD_DATA,    // corrupt or inconsistent contents
    PL_ERREND_OF_FILE, // the data ends before the picture does
    PL_ERRTOO_LARGE,   // declared size beyond what the library accepts
    PL_ERRBAD_ARGUMENT,
    PL_ERRWRITE_FAILED,
    PL_ERRNO_CLIPBOARD, // nothing usable on the clipboard, or no clipboard
    PL_ERRINTERNAL,
};

class PLTextException : public std::runtime_error {
public:
    PLTextException(int code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    int GetCode() const { return m_code; }
    std::string GetText() const { return what(); }
    operator const char*() const { return what(); }

private:
    int m_code;
};
