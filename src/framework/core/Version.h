#pragma once
// Release strings such as "9.7.5.4" are compared as plain strings, code unit
// by code unit ("9.6.5.7" > "9.22", "10.0" < "9.0"), because stored files
// were always gated that way.
#include "framework/core/CString.h"

inline constexpr const char16_t* kProgramVersion = u"9.7.5.4";

// <0, 0, >0 by ordinal comparison.
int CompareVersion(const CString& a, const CString& b);

// The version of the archive this thread reads or writes: the file's version
// while loading, the program's own otherwise. Each thread has its own, so
// that one thread may store sections while another reads a file's.
const CString& GetArchiveVersion();
void SetArchiveVersion(const CString& version);

// Gates against the archive version, each written with its release as a
// literal beside the item it guards, without making a string for each gate:
// loading passes several gates for every chord and note.
namespace corvin_detail {
// The archive version's characters, or null when they hold a zero (a damaged
// file's): the gates then compare them in place, stopping at the first
// difference, without a call.
extern thread_local constinit const char16_t* g_archiveVersionText __attribute__((tls_model("initial-exec")));
} // namespace corvin_detail

[[gnu::always_inline]] inline int CompareArchiveVersion(const char16_t* literal)
{
    const char16_t* a = corvin_detail::g_archiveVersionText;
    if (!a) return GetArchiveVersion().str().compare(literal);
    while (*a && *a == *literal) ++a, ++literal;
    return static_cast<int>(*a) - static_cast<int>(*literal);
}
inline bool VersionAbove(const char16_t* literal)
{
    return CompareArchiveVersion(literal) > 0;
}
inline bool VersionAtLeast(const char16_t* literal)
{
    return CompareArchiveVersion(literal) >= 0;
}
inline bool VersionBelow(const char16_t* literal)
{
    return CompareArchiveVersion(literal) < 0;
}
inline bool VersionAtMost(const char16_t* literal)
{
    return CompareArchiveVersion(literal) <= 0;
}

// Sets the archive version for a scope and restores the previous one on every
// way out, exceptions included.
class ArchiveVersionScope {
public:
    explicit ArchiveVersionScope(const CString& version) : m_saved(GetArchiveVersion()) { SetArchiveVersion(version); }
    ~ArchiveVersionScope() { SetArchiveVersion(m_saved); }
    ArchiveVersionScope(const ArchiveVersionScope&) = delete;
    ArchiveVersionScope& operator=(const ArchiveVersionScope&) = delete;

private:
    CString m_saved;
};
