/*
 * Implements archiving for the pointer and string arrays: object arrays go element by element as
 * object references, while strings use the template's own loop.
 */
#include "platform/CObArray.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

void CObArray::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_data.size()));
        for (CObject* pOb : m_data)
            ar.WriteObject(pOb);
    } else {
        // Each stored object takes at least its 2-byte tag.
        DWORD_PTR nCount = ar.ReadCount();
        ar.CheckCount(nCount, 2);
        // Cleared only after the count has been read and checked, so an exception from either step
        // leaves the old elements in place.
        RemoveAll();
        while (nCount-- > 0)
            Add(ar.ReadObject(nullptr));
    }
}

void CPtrArray::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}

void CStringArray::Serialize(CArchive& ar)
{
    CArray::Serialize(ar);
}
