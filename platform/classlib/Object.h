// CObject and CRuntimeClass: run-time class records, kind tests, creation by class and by name.
#pragma once

#include "platform/types/WinTypes.h"

#include <memory>

class CArchive;
class CObject;

// Or-ed into a class's schema: the class reads every schema of its own and asks GetObjectSchema which.
#define VERSIONABLE_SCHEMA (0x80000000)

// The class record every dynamic class has. The records are constant-initialised, so they may be used
// from any static constructor; the list for lookups by name is linked at start-up.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF for a class that cannot be serialised by class
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass;

    // A new object of the class, or null when the class has no creator.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The class of that exact name (letter case counts), or null.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);

    // The class as the archive writes it: schema, name length, name.
    void Store(CArchive& ar) const;
    // Reads what Store wrote and looks the class up by name; null when no such class exists.
    // Throws the archive's end-of-file exception when the data ends early.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Links a class record into the list of classes when the program starts.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                                                                           \
    DECLARE_DYNCREATE(class_name)                                                                            \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define ORV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                             \
    CRuntimeClass class_name::class##class_name = {                                                          \
        #class_name, sizeof(class_name), wSchema, pfnNew, RUNTIME_CLASS(base_class_name), nullptr};          \
    static AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                                 \
    CRuntimeClass* class_name::GetRuntimeClass() const {                                                     \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    ORV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject() {                                                                    \
        return new class_name;                                                                               \
    }                                                                                                        \
    ORV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                               \
    CObject* class_name::CreateObject() {                                                                    \
        return new class_name;                                                                               \
    }                                                                                                        \
    ORV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)               \
    [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb) {                                  \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));                            \
        return ar;                                                                                           \
    }

// What the weak references to one object share (platform/classlib/WeakRef.h): made by the first of
// them, cleared by the object's destructor.
struct CWeakRefBlock {
    BOOL bAlive = TRUE;
};

// The root of the class library's classes.
class CObject {
public:
    static CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() {
        if (m_pWeakRefBlock)
            m_pWeakRefBlock->bAlive = FALSE;
    }

    // TRUE when the object's class is pClass or derives from it.
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    // TRUE when the class was declared with DECLARE_SERIAL.
    BOOL IsSerializable() const;

    // Stores or loads the object's own data; the default has none.
    virtual void Serialize(CArchive& ar);

protected:
    CObject() = default;
    // Copies only where a derived class asks for them (exceptions are thrown by value). A copy is an
    // object of its own: the references to the original do not follow it.
    CObject(const CObject&) noexcept {}
    CObject& operator=(const CObject&) noexcept { return *this; }

private:
    template <class> friend class CWeakRef;
    const std::shared_ptr<CWeakRefBlock>& GetWeakRefBlock() const {
        if (!m_pWeakRefBlock)
            m_pWeakRefBlock = std::make_shared<CWeakRefBlock>();
        return m_pWeakRefBlock;
    }

    mutable std::shared_ptr<CWeakRefBlock> m_pWeakRefBlock;
};
