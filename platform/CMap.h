// Hash maps with POSITION iteration: the map template CMap and the
// framework's word-to-pointer, string-to-pointer, string-to-object and
// pointer-to-pointer maps. None of them owns what its values point to.
//
// Iteration order: GetStartPosition / GetNextAssoc give the entries in the
// order in which their keys were first added (SetAt or operator[] on a key
// that is already present keeps its place; a key removed and added again
// moves to the end). Lookup is by hash, independent of that order.
// Why this order: the framework walked its hash buckets, an order that
// follows no visible rule and, for pointer keys, changes from run to run
// with the addresses. The stored files that list map entries (the table of
// limit reductions) are read back key by key, so they open in either order;
// insertion order makes what we write reproducible and keeps the order of
// the source for maps filled from a file (the VDA-FS element table then
// converts its elements in file order).
//
// A POSITION names one entry; it stays valid while other entries are added
// or removed. GetNextAssoc answers the entry at the position and moves the
// position on to the next entry (null after the last), so removing the entry
// just answered while iterating is safe.
#pragma once

#include <new>
#include <unordered_map>
#include <utility>

#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext;
        CAssoc* pPrev;
        const KEY* pKey;
        VALUE value;
    };

public:
    // The framework's hash table size when none is given.
    static constexpr UINT kDefaultHashTableSize = 17;

    // The block size of the framework's entry pools; entries are allocated
    // one by one here, so it has no effect.
    explicit CMap(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    CMap(const CMap& src) : CObject(src), m_nBlockSize(src.m_nBlockSize), m_nHashTableSize(src.m_nHashTableSize)
    {
        CopyEntries(src);
    }
    CMap& operator=(const CMap& src)
    {
        if (this != &src) {
            RemoveAll();
            CopyEntries(src);
        }
        return *this;
    }
    ~CMap() override = default;

    INT_PTR GetCount() const { return INT_PTR(m_table.size()); }
    INT_PTR GetSize() const { return INT_PTR(m_table.size()); }
    bool IsEmpty() const { return m_table.empty(); }

    // True and the value when the key is present; false and rValue unchanged
    // otherwise.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const auto it = m_table.find(KEY(key));
        if (it == m_table.end())
            return FALSE;
        rValue = it->second.value;
        return TRUE;
    }

    // The value of the key, added (value-initialised) when it is new.
    VALUE& operator[](ARG_KEY key)
    {
        try {
            auto [it, inserted] = m_table.try_emplace(KEY(key));
            CAssoc& a = it->second;
            if (inserted) {
                a.pKey = &it->first;
                a.pNext = nullptr;
                a.pPrev = m_pTail;
                if (m_pTail != nullptr)
                    m_pTail->pNext = &a;
                else
                    m_pHead = &a;
                m_pTail = &a;
            }
            return a.value;
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    }

    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    // True when the key was present and is now removed.
    BOOL RemoveKey(ARG_KEY key)
    {
        const auto it = m_table.find(KEY(key));
        if (it == m_table.end())
            return FALSE;
        CAssoc& a = it->second;
        if (a.pPrev != nullptr)
            a.pPrev->pNext = a.pNext;
        else
            m_pHead = a.pNext;
        if (a.pNext != nullptr)
            a.pNext->pPrev = a.pPrev;
        else
            m_pTail = a.pPrev;
        m_table.erase(it);
        return TRUE;
    }

    void RemoveAll()
    {
        m_table.clear();
        m_pHead = m_pTail = nullptr;
    }

    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(m_pHead); }

    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        if (rNextPosition == nullptr)
            AfxThrowInvalidArgException();
        const CAssoc* a = reinterpret_cast<const CAssoc*>(rNextPosition);
        rKey = *a->pKey;
        rValue = a->value;
        rNextPosition = reinterpret_cast<POSITION>(a->pNext);
    }

    // The framework sized its bucket table here; the size is kept as a hint
    // (and answered back) but changes neither lookup nor order.
    UINT GetHashTableSize() const { return m_nHashTableSize; }
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        m_nHashTableSize = hashSize;
        if (bAllocNow) {
            try {
                m_table.reserve(hashSize);
            } catch (const std::bad_alloc&) {
                AfxThrowMemoryException();
            }
        }
    }

    // Archive layout: the count in the archive's count form, then per entry
    // in iteration order the key and the value. Loading adds to the map.
    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_table.size()));
            for (CAssoc* a = m_pHead; a != nullptr; a = a->pNext) {
                KEY key(*a->pKey);
                SerializeElements<KEY>(ar, &key, 1);
                SerializeElements<VALUE>(ar, &a->value, 1);
            }
        } else {
            DWORD_PTR nCount = ar.ReadCount();
            ar.CheckCount(nCount, MinStoredBytes<KEY> + MinStoredBytes<VALUE>);
            while (nCount-- > 0) {
                KEY key{};
                VALUE value{};
                SerializeElements<KEY>(ar, &key, 1);
                SerializeElements<VALUE>(ar, &value, 1);
                (*this)[key] = value;
            }
        }
    }

protected:
    void CopyEntries(const CMap& src)
    {
        for (const CAssoc* a = src.m_pHead; a != nullptr; a = a->pNext)
            (*this)[*a->pKey] = a->value;
    }

    // Entries live in the hash table's nodes, whose addresses never change;
    // the links between them keep the insertion order.
    std::unordered_map<KEY, CAssoc> m_table;
    CAssoc* m_pHead = nullptr;
    CAssoc* m_pTail = nullptr;
    INT_PTR m_nBlockSize;
    UINT m_nHashTableSize = kDefaultHashTableSize;
};

// Map from 16-bit keys to pointers. Not archived (Serialize does nothing).
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// Map from pointers to pointers. Not archived (Serialize does nothing).
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// Map from strings (compared exactly, case-sensitive) to pointers. Not
// archived (Serialize does nothing).
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

// Map from strings (compared exactly, case-sensitive) to object pointers.
// Archive layout: the count in the archive's count form, then per entry in
// iteration order the key string and the value as an object reference (class
// tag and data, or a null tag). Loading adds to the map; a key read twice
// keeps the later value.
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};
