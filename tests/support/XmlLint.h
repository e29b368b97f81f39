#pragma once
// Checks written files with xmllint (libxml2-utils) for well-formedness.
#include "support/PlktoolRun.h"

#include <cstdlib>
#include <string>

inline std::string& XmlLintMessage()
{
    static std::string message;
    return message;
}

inline bool XmlLintAvailable()
{
    return std::system("xmllint --version > /dev/null 2>&1") == 0;
}

// True when xmllint --noout reads the file without a complaint.
inline bool XmlLintAccepts(const std::string& path)
{
    const fixtures::ToolRun r = fixtures::RunCommand("xmllint --noout " + fixtures::ShellQuote(path));
    XmlLintMessage() = r.status < 0 && r.out.empty() ? std::string("cannot run xmllint") : r.out;
    return r.status == 0 && r.out.empty();
}

// The file as xmllint reads it, re-encoded as UTF-8; empty when it cannot run.
inline std::string XmlLintAsUtf8(const std::string& path)
{
    return fixtures::RunCommand("xmllint --encode UTF-8 " + fixtures::ShellQuote(path), false).out;
}
