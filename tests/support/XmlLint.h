#pragma once
// Checks written files with xmllint (libxml2-utils) for well-formedness.
#include <cstdio>
#include <string>
#include <sys/wait.h>

inline std::string& XmlLintMessage()
{
    static std::string message;
    return message;
}

inline bool XmlLintAvailable() { return std::system("xmllint --version > /dev/null 2>&1") == 0; }

// True when xmllint --noout reads the file without a complaint.
inline bool XmlLintAccepts(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string command = "xmllint --noout " + quoted + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        XmlLintMessage() = "cannot run xmllint";
        return false;
    }
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = pclose(pipe);
    XmlLintMessage() = out;
    return status == 0 && out.empty();
}

// The file as xmllint reads it, re-encoded as UTF-8; empty when it cannot run.
inline std::string XmlLintAsUtf8(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    std::FILE* pipe = popen(("xmllint --encode UTF-8 " + quoted + " 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
    return out;
}
