/*
 * Keeps the registry that finds a class record by name, and answers ancestry questions by
 * following base records up to CObject's.
 */
#include "framework/core/Object.h"

#include "framework/core/Archive.h"

#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex lock;
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};
Registry& TheRegistry()
{
    // Made on first use, so registrars that run during static initialisation can call in whatever
    // their order.
    static Registry r;
    return r;
}
} // namespace

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Starts at this record, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    Registry& r = TheRegistry();
    std::lock_guard g(r.lock);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* cls)
{
    Registry& r = TheRegistry();
    std::lock_guard g(r.lock);
    // A second record of the same name replaces the first.
    r.byName[cls->m_lpszClassName] = cls;
}

const CRuntimeClass& CObject::class_record()
{
    static const CRuntimeClass rc{"CObject", 0xFFFF, nullptr, nullptr};
    return rc;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &class_record();
}

void CObject::Serialize(CArchive&) {}
