// Root object and runtime classes.
//
// Every persistent class carries a CRuntimeClass that names it, gives its
// schema number and its base class, and can create an empty instance. Serial
// classes are registered under their class name so that an archive can build
// an object from the name it reads. A class declares itself with one line in
// its body and one line in its source file:
//
//   class CFoo : public CBar { DECLARE_SERIAL(CFoo) ... };
//   IMPLEMENT_SERIAL(CFoo, CBar, VERSIONABLE_SCHEMA | 1)
//
// DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC give the runtime class only,
// DECLARE_DYNCREATE / IMPLEMENT_DYNCREATE add creation by name.
#pragma once

#include "platform/Types.h"

class CArchive;
class CObject;

// Schema bit of a class that can load every stored schema of itself; the
// schema actually read is then available through CArchive::GetObjectSchema.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;
// Schema of a class that cannot be stored.
constexpr UINT NONSERIAL_SCHEMA = 0xFFFFu;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    bool IsSerializable() const { return m_pfnCreateObject != nullptr && m_wSchema != NONSERIAL_SCHEMA; }
    // The stored schema: the schema number without the versionable bit.
    UINT GetStoredSchema() const { return m_wSchema & ~VERSIONABLE_SCHEMA; }

    // Class registered for serialization under this name, or null.
    static CRuntimeClass* FromName(const char* lpszClassName);
    static CObject* CreateObject(const char* lpszClassName);

    // Writes and reads the class part of a new-class tag: schema WORD,
    // name length WORD, name bytes. Load answers null for an unknown or
    // malformed name and sets *pwSchemaNum to the schema read.
    void Store(CArchive& ar) const;
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Registers a class for creation by name; used by IMPLEMENT_SERIAL.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* pClass) const;
    bool IsSerializable() const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// CArchive::ReadObject, callable where only this header is included.
CObject* AfxReadObject(CArchive& ar, const CRuntimeClass* pClassRefRequested);

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                          \
public:                                                                                      \
    static CRuntimeClass class##class_name;                                                  \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                        \
    DECLARE_DYNAMIC(class_name)                                                              \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                                                           \
    DECLARE_DYNCREATE(class_name)                                                            \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, wSchema, pfnNew)                \
    CRuntimeClass class_name::class##class_name = {                                          \
        #class_name, int(sizeof(class_name)), (wSchema), (pfnNew),                           \
        RUNTIME_CLASS(base_class_name)};                                                     \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                       \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, NONSERIAL_SCHEMA, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                     \
    CObject* class_name::CreateObject() { return new class_name; }                          \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, NONSERIAL_SCHEMA,                   \
                            class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                               \
    CObject* class_name::CreateObject() { return new class_name; }                          \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, (wSchema), class_name::CreateObject) \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                \
    CArchive& operator>>(CArchive& ar, class_name*& pOb)                                     \
    {                                                                                        \
        pOb = static_cast<class_name*>(AfxReadObject(ar, RUNTIME_CLASS(class_name)));        \
        return ar;                                                                           \
    }
