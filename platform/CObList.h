// Doubly linked lists with POSITION iteration: the list template CList and
// the framework's lists of object pointers, plain pointers and strings, and
// the typed pointer list over either pointer list.
//
// A POSITION is the address of a list node. It stays valid while other
// elements are inserted or removed anywhere in the list, and becomes invalid
// only when its own element is removed (or the list emptied or destroyed).
// Iteration: GetHeadPosition, then GetNext(pos) answers the element at pos
// and moves pos on to the next one (null after the tail); GetPrev walks
// backwards. A null POSITION passed where an element is needed raises
// CInvalidArgException, as do GetHead/GetTail/RemoveHead/RemoveTail on an
// empty list. None of the lists owns what its pointers point to.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    // The block size of the framework's node pools; nodes are allocated one
    // by one here, so it has no effect.
    explicit CList(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    CList(const CList& src) : CObject(src), m_nBlockSize(src.m_nBlockSize) { AppendAll(src); }
    CList& operator=(const CList& src)
    {
        if (this != &src) {
            RemoveAll();
            AppendAll(src);
        }
        return *this;
    }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return NonEmpty(m_pHead)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_pHead)->data; }
    TYPE& GetTail() { return NonEmpty(m_pTail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_pTail)->data; }

    TYPE RemoveHead()
    {
        CNode* pNode = NonEmpty(m_pHead);
        TYPE value(std::move(pNode->data));
        FreeNode(pNode);
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* pNode = NonEmpty(m_pTail);
        TYPE value(std::move(pNode->data));
        FreeNode(pNode);
        return value;
    }

    POSITION AddHead(ARG_TYPE newElement) { return Pos(LinkBefore(m_pHead, newElement)); }
    POSITION AddTail(ARG_TYPE newElement) { return Pos(LinkAfter(m_pTail, newElement)); }
    // A null element in a pointer list (a bare nullptr would also fit the
    // whole-list forms below).
    POSITION AddHead(std::nullptr_t)
        requires std::is_pointer_v<TYPE>
    {
        return AddHead(TYPE(nullptr));
    }
    POSITION AddTail(std::nullptr_t)
        requires std::is_pointer_v<TYPE>
    {
        return AddTail(TYPE(nullptr));
    }
    // Adds the elements of another list (which may be this list) before the
    // head or after the tail, keeping their order.
    void AddHead(CList* pNewList)
    {
        if (pNewList == nullptr)
            AfxThrowInvalidArgException();
        CList copy(*pNewList);
        for (CNode* p = copy.m_pTail; p != nullptr; p = p->pPrev)
            AddHead(p->data);
    }
    void AddTail(CList* pNewList)
    {
        if (pNewList == nullptr)
            AfxThrowInvalidArgException();
        // Count first, so that adding a list to itself doubles it once.
        INT_PTR n = pNewList->m_nCount;
        for (CNode* p = pNewList->m_pHead; n > 0; p = p->pNext, --n)
            AddTail(p->data);
    }

    void RemoveAll()
    {
        CNode* p = m_pHead;
        while (p != nullptr) {
            CNode* pNext = p->pNext;
            delete p;
            p = pNext;
        }
        m_pHead = m_pTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }

    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* pNode = Node(rPosition);
        rPosition = Pos(pNode->pNext);
        return pNode->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* pNode = Node(rPosition);
        rPosition = Pos(pNode->pNext);
        return pNode->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* pNode = Node(rPosition);
        rPosition = Pos(pNode->pPrev);
        return pNode->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* pNode = Node(rPosition);
        rPosition = Pos(pNode->pPrev);
        return pNode->data;
    }

    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    void RemoveAt(POSITION position) { FreeNode(Node(position)); }

    // Insert next to the element at position; a null position inserts at
    // the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        if (position == nullptr)
            return AddHead(newElement);
        return Pos(LinkBefore(Node(position), newElement));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        if (position == nullptr)
            return AddTail(newElement);
        return Pos(LinkAfter(Node(position), newElement));
    }

    // First element equal to searchValue after startAfter (from the head
    // when null); null when there is none.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        CNode* p = startAfter == nullptr ? m_pHead : Node(startAfter)->pNext;
        for (; p != nullptr; p = p->pNext) {
            if (p->data == searchValue)
                return Pos(p);
        }
        return nullptr;
    }
    // Position of the element with this 0-based index; null when out of range.
    POSITION FindIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* p = m_pHead;
        while (nIndex-- > 0)
            p = p->pNext;
        return Pos(p);
    }

    // Archive layout: the count in the archive's count form, then every
    // element. Loading appends to the list, one element at a time, so a
    // damaged count fails at the end of the data.
    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_nCount));
            for (CNode* p = m_pHead; p != nullptr; p = p->pNext)
                SerializeElements<TYPE>(ar, &p->data, 1);
        } else {
            DWORD_PTR nCount = ar.ReadCount();
            ar.CheckCount(nCount, MinStoredBytes<TYPE>);
            while (nCount-- > 0) {
                TYPE newData{};
                SerializeElements<TYPE>(ar, &newData, 1);
                AddTail(newData);
            }
        }
    }

protected:
    static POSITION Pos(CNode* p) { return reinterpret_cast<POSITION>(p); }
    static CNode* Node(POSITION pos)
    {
        if (pos == nullptr)
            AfxThrowInvalidArgException();
        return reinterpret_cast<CNode*>(pos);
    }
    static CNode* NonEmpty(CNode* p)
    {
        if (p == nullptr)
            AfxThrowInvalidArgException();
        return p;
    }

    CNode* NewNode(ARG_TYPE value)
    {
        try {
            return new CNode{nullptr, nullptr, TYPE(value)};
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    }
    // Links a new node before pNext (null: at the tail) or after pPrev
    // (null: at the head).
    CNode* LinkBefore(CNode* pNext, ARG_TYPE value)
    {
        CNode* pNew = NewNode(value);
        pNew->pNext = pNext;
        pNew->pPrev = pNext != nullptr ? pNext->pPrev : m_pTail;
        Link(pNew);
        return pNew;
    }
    CNode* LinkAfter(CNode* pPrev, ARG_TYPE value)
    {
        CNode* pNew = NewNode(value);
        pNew->pPrev = pPrev;
        pNew->pNext = pPrev != nullptr ? pPrev->pNext : m_pHead;
        Link(pNew);
        return pNew;
    }
    void Link(CNode* pNew)
    {
        if (pNew->pPrev != nullptr)
            pNew->pPrev->pNext = pNew;
        else
            m_pHead = pNew;
        if (pNew->pNext != nullptr)
            pNew->pNext->pPrev = pNew;
        else
            m_pTail = pNew;
        ++m_nCount;
    }
    void FreeNode(CNode* pNode)
    {
        if (pNode->pPrev != nullptr)
            pNode->pPrev->pNext = pNode->pNext;
        else
            m_pHead = pNode->pNext;
        if (pNode->pNext != nullptr)
            pNode->pNext->pPrev = pNode->pPrev;
        else
            m_pTail = pNode->pPrev;
        --m_nCount;
        delete pNode;
    }
    void AppendAll(const CList& src)
    {
        for (CNode* p = src.m_pHead; p != nullptr; p = p->pNext)
            AddTail(p->data);
    }

    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;
};

// List of CObject pointers. Archive layout: the count, then every element as
// an object reference (class tag and data, or a null tag); loading appends.
class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    using BASE_TYPE = CObject*;
    using BASE_ARG_TYPE = CObject*;

    explicit CObList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// List of untyped pointers; Serialize writes and reads nothing, as the
// framework's does (pointers cannot be archived).
class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    using BASE_TYPE = void*;
    using BASE_ARG_TYPE = void*;

    explicit CPtrList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// List of strings. Archive layout: the count, then every string; loading
// appends.
class CStringList : public CList<CString, const CString&> {
    DECLARE_SERIAL(CStringList)
public:
    using BASE_TYPE = CString;
    using BASE_ARG_TYPE = const CString&;

    explicit CStringList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// A CObList or CPtrList whose elements are handed out as TYPE (a pointer
// type); the references given out alias the base's pointer storage, which is
// sound for classes whose CObject part starts at the object's address.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
    static_assert(std::is_pointer_v<TYPE>, "CTypedPtrList holds pointers");
    static_assert(sizeof(TYPE) == sizeof(typename BASE_CLASS::BASE_TYPE));

public:
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }

    TYPE& GetNext(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetNext(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetNext(rPosition)); }
    TYPE& GetPrev(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(position)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }

    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    POSITION AddHead(std::nullptr_t) { return BASE_CLASS::AddHead(TYPE(nullptr)); }
    POSITION AddTail(std::nullptr_t) { return BASE_CLASS::AddTail(TYPE(nullptr)); }
    void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
    void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
    POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
    POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
};
