#pragma once
// The root of serialisable classes: run-time class records (name, schema,
// factory) and a registry that creates objects by the name stored in files.
#include "framework/core/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    WORD m_wSchema;
    // Makes an object that is about to be read from an archive; null for
    // classes that cannot be created by name.
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;
    // Loading accepts any schema: the file's version string decides the layout.
    bool m_acceptsAnySchema = true;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // Registered classes by name; null when unknown.
    static const CRuntimeClass* FromName(std::string_view name);
    static void Register(const CRuntimeClass* cls);
};

class CObject {
public:
    // The tag of a constructor for an object the archive is about to read:
    // it may leave out the defaults that the read replaces in full. A class
    // without one is made by its default constructor.
    struct ForLoading {};

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    bool IsSerializable() const { return GetRuntimeClass()->m_pfnCreateObject != nullptr; }
    // A deep copy for a second owner: a file may store an owned object once
    // and refer back to it from another owner. Null for classes that have no
    // copy, which such a file cannot give.
    virtual CObject* CopyForSecondOwner() const { return nullptr; }
    // True in a class whose objects are stored only by the one list that
    // owns them, never referred to from elsewhere in a file: the store
    // keeps no address for them.
    static constexpr bool kOwnedOnlyByItsList = false;

    static const CRuntimeClass& class_record();

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

template <class T> inline const CRuntimeClass* RuntimeClassOf()
{
    return &T::class_record();
}
#define RUNTIME_CLASS(T) (&T::class_record())

// In the class body: run-time class support for a class that is not created by name.
#define DECLARE_DYNAMIC(T)                                                                                             \
public:                                                                                                                \
    static const CRuntimeClass& class_record();                                                                        \
    const CRuntimeClass* GetRuntimeClass() const override                                                              \
    {                                                                                                                  \
        return &class_record();                                                                                        \
    }

// In the class body: the class is stored in archives and created by its name.
#define DECLARE_SERIAL(T)                                                                                              \
    DECLARE_DYNAMIC(T)                                                                                                 \
    static CObject* CreateObject();                                                                                    \
    friend CArchive& operator>>(CArchive& ar, T*& p);

namespace corvin_detail {
template <class T> CObject* MakeForLoading()
{
    if constexpr (std::is_constructible_v<T, CObject::ForLoading>)
        return new T(CObject::ForLoading{});
    else
        return new T;
}

struct ClassRegistrar {
    explicit ClassRegistrar(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};
} // namespace corvin_detail

#define IMPLEMENT_DYNAMIC(T, Base)                                                                                     \
    const CRuntimeClass& T::class_record()                                                                             \
    {                                                                                                                  \
        static const CRuntimeClass rc{#T, 0xFFFF, nullptr, RUNTIME_CLASS(Base)};                                       \
        return rc;                                                                                                     \
    }

#define IMPLEMENT_SERIAL(T, Base, schema)                                                                              \
    CObject* T::CreateObject()                                                                                         \
    {                                                                                                                  \
        return corvin_detail::MakeForLoading<T>();                                                                     \
    }                                                                                                                  \
    const CRuntimeClass& T::class_record()                                                                             \
    {                                                                                                                  \
        static const CRuntimeClass rc{#T, static_cast<WORD>(schema), &T::CreateObject, RUNTIME_CLASS(Base)};           \
        return rc;                                                                                                     \
    }                                                                                                                  \
    static const corvin_detail::ClassRegistrar corvin_registrar_##T(&T::class_record());                               \
    [[maybe_unused]] CArchive& operator>>(CArchive& ar, T*& p)                                                         \
    {                                                                                                                  \
        p = static_cast<T*>(ar.ReadObject(RUNTIME_CLASS(T)));                                                          \
        return ar;                                                                                                     \
    }
