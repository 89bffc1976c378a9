/*
 * Supplies the maps' class information and archiving: the pointer maps store no entries, while the
 * string-to-object map walks its insertion-ordered links to store and refills itself through
 * SetAt.
 */
#include "platform/CMap.h"

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)

void CMapWordToPtr::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}

void CMapPtrToPtr::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}

void CMapStringToPtr::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}

void CMapStringToOb::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_table.size()));
        for (CAssoc* a = m_pHead; a != nullptr; a = a->pNext) {
            ar << *a->pKey;
            ar.WriteObject(a->value);
        }
    } else {
        // Each entry takes at least a length byte and a 2-byte object tag.
        DWORD_PTR nCount = ar.ReadCount();
        // Checked before any entry is read; a count of 10 stands for at least 30 bytes.
        ar.CheckCount(nCount, 3);
        while (nCount-- > 0) {
            CString key;
            ar >> key;
            CObject* pValue = ar.ReadObject(nullptr);
            // The map does not own the loaded object.
            SetAt(key, pValue);
        }
    }
}
