/*
 * Keeps each thread's archive version as a string and as a raw pointer into it, which the inline
 * gates read.
 */
#include "framework/core/Version.h"

namespace {
CString& ArchiveVersionStore()
{
    thread_local CString version(kProgramVersion);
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

thread_local constinit const char16_t* corvin_detail::g_archiveVersionText = kProgramVersion;

void SetArchiveVersion(const CString& version)
{
    CString& store = ArchiveVersionStore();
    store = version;
    // The gates stop at a zero, so such text takes the full string compare.
    const bool zero = store.str().find(u'\0') != std::u16string::npos;
    corvin_detail::g_archiveVersionText = zero ? nullptr : store.c_str();
}
