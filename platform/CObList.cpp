/*
 * Implements archiving for the three plain lists; only the object list needs its own loop, because
 * its elements travel as object references.
 */
#include "platform/CObList.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 0)

void CObList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(m_nCount));
        for (CNode* p = m_pHead; p != nullptr; p = p->pNext)
            ar.WriteObject(p->data);
    } else {
        // Each stored object takes at least its 2-byte tag.
        DWORD_PTR nCount = ar.ReadCount();
        ar.CheckCount(nCount, 2);
        // The count is unsigned, so it is tested before it is decremented: 0 ends the loop at
        // once.
        while (nCount-- > 0)
            AddTail(ar.ReadObject(nullptr));
    }
}

void CPtrList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}

void CStringList::Serialize(CArchive& ar)
{
    CList::Serialize(ar);
}
