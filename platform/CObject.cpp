#include "platform/CObject.h"

#include <cstring>
#include <map>
#include <string>

#include "platform/CArchive.h"

CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), NONSERIAL_SCHEMA, nullptr,
                                       nullptr};

namespace {
// The registry lives in a function-local static so that registrations made
// by static initialisers of any source file find it constructed.
std::map<std::string, CRuntimeClass*>& ClassRegistry()
{
    static std::map<std::string, CRuntimeClass*> registry;
    return registry;
}
} // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    // The first registration of a name wins; a second class under the same
    // name would make stored files ambiguous.
    ClassRegistry().emplace(pNewClass->m_lpszClassName, pNewClass);
}

CObject* CRuntimeClass::CreateObject() const
{
    if (!m_pfnCreateObject)
        return nullptr;
    return m_pfnCreateObject();
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return true;
    return false;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    auto& reg = ClassRegistry();
    auto it = reg.find(lpszClassName);
    return it == reg.end() ? nullptr : it->second;
}

CObject* CRuntimeClass::CreateObject(const char* lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    const WORD nLen = WORD(std::strlen(m_lpszClassName));
    ar << WORD(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema = 0, nLen = 0;
    ar >> wSchema >> nLen;
    *pwSchemaNum = wSchema;
    // Class names are short identifiers; anything longer is a damaged tag.
    constexpr WORD maxNameLength = 64;
    if (nLen == 0 || nLen >= maxNameLength)
        return nullptr;
    char name[maxNameLength];
    if (ar.Read(name, nLen) != nLen)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    name[nLen] = '\0';
    return FromName(name);
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

bool CObject::IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

CObject* AfxReadObject(CArchive& ar, const CRuntimeClass* pClassRefRequested)
{
    return ar.ReadObject(pClassRefRequested);
}
