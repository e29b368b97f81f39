#pragma once
// The XML writer's indentation and line breaks are its own affair: tests
// of what is written compare the markup only.
#include <regex>
#include <string>

namespace fixtures {

inline std::string Markup(const std::string& xml)
{
    std::string s = xml.substr(xml.find("?>") + 2);
    s = std::regex_replace(s, std::regex("[\t\n]"), "");
    s = std::regex_replace(s, std::regex("\\s+(/?>)"), "$1");
    return s;
}

} // namespace fixtures
