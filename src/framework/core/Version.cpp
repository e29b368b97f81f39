#include "framework/core/Version.h"

namespace {
CString& ArchiveVersionStore()
{
    static CString version(kProgramVersion);
    return version;
}
} // namespace

int CompareVersion(const CString& a, const CString& b)
{
    return a.Compare(b);
}

const CString& GetArchiveVersion()
{
    return ArchiveVersionStore();
}

void SetArchiveVersion(const CString& version)
{
    ArchiveVersionStore() = version;
}
