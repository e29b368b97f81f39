/*
 * Prints the program's version, or the order of two version strings as a single sign.
 */
#include "Command.h"

#include "framework/core/CString.h"
#include "framework/core/Version.h"

#include <cstdio>

namespace {

int Version(const plktool::Args&)
{
    std::printf("%s\n", CString(kProgramVersion).ToUtf8().c_str());
    return 0;
}

// Orders release strings as stored files are gated: plain string comparison.
int CompareVersions(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("compare-versions needs two version strings");
    int c = CompareVersion(CString(args[0]), CString(args[1]));
    // Just the sign of c matters; the exit status is 0 for all three outcomes.
    std::printf("%s\n", c < 0 ? "<" : (c > 0 ? ">" : "="));
    return 0;
}

} // namespace

PLKTOOL_COMMAND(version, "version", "", Version);
PLKTOOL_COMMAND(compare_versions, "compare-versions", "A B", CompareVersions);
