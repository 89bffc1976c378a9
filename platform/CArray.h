// The framework's growable array and its fixed-type forms.
//
// CArray<TYPE, ARG_TYPE> keeps its elements in one contiguous block (a
// std::vector inside). Indices are INT_PTR; every index and count is checked
// and a bad one raises CInvalidArgException, an allocation failure raises
// CMemoryException. New elements are value-initialised (numbers and pointers
// become 0). The grow-by value sets the least room a growing array takes:
// a positive value adds at least that many elements, 0 (the default) at
// least an eighth of its size, at least 4 and at most 1024 elements. Beyond
// that the room grows by half of what the array holds already, so that
// filling an array element by element copies each element a bounded number
// of times whatever the grow-by says. The grow-by is kept as set
// (GetGrowBy), since stored layouts and callers read it.
//
// Archive layout of the default Serialize: the element count in the
// archive's count form (WORD, or 0xFFFF then a DWORD), then the elements.
// Trivially copyable element types are written as their raw little-endian
// bytes; other types with archive operators (CString, ...) one by one. A
// class that needs another layout specialises SerializeElements or
// overrides Serialize. Loading never trusts the stored count: elements are
// read in bounded chunks into a fresh block, so a damaged count fails with
// CArchiveException(endOfFile) when the data runs out, without allocating
// what the count claims and without touching the array's old contents.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CObject.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

// Writes or reads nCount elements at pElements. The default handles raw
// bytes for trivially copyable types and the archive operators otherwise;
// a type without either cannot be archived and raises CArchiveException.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    if (nCount <= 0)
        return;
    if constexpr (std::is_trivially_copyable_v<TYPE>) {
        // Whole bytes in pieces that a UINT byte count can carry.
        constexpr std::size_t kPiece = std::size_t(1) << 30;
        auto* p = reinterpret_cast<unsigned char*>(pElements);
        std::size_t left = std::size_t(nCount) * sizeof(TYPE);
        while (left > 0) {
            const UINT n = UINT(std::min(left, kPiece));
            if (ar.IsStoring()) {
                ar.Write(p, n);
            } else if (ar.Read(p, n) != n) {
                AfxThrowArchiveException(CArchiveException::endOfFile);
            }
            p += n;
            left -= n;
        }
    } else if constexpr (requires(CArchive& a, TYPE& e) {
                             a << e;
                             a >> e;
                         }) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    } else {
        AfxThrowArchiveException(CArchiveException::genericException);
    }
}

// Least number of bytes that SerializeElements stores for one element: the
// raw size, or one (a length byte) for the other archivable types. Loaders
// check a count read from a file against it before they allocate.
template <class TYPE>
inline constexpr ULONGLONG MinStoredBytes = std::is_trivially_copyable_v<TYPE> ? sizeof(TYPE) : 1;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
    static_assert(!std::is_same_v<TYPE, bool>, "store BOOL or BYTE: a vector of bool has no element block");

public:
    CArray() = default;

    INT_PTR GetSize() const { return INT_PTR(m_data.size()); }
    INT_PTR GetCount() const { return INT_PTR(m_data.size()); }
    bool IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return INT_PTR(m_data.size()) - 1; }
    // The grow-by value last set with SetSize (0 when never set).
    INT_PTR GetGrowBy() const { return m_nGrowBy; }

    // Sets the element count; nGrowBy >= 0 also sets the grow-by value.
    // New elements are value-initialised; size 0 releases the memory.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize == 0) {
            std::vector<TYPE>().swap(m_data);
            return;
        }
        Reserve(nNewSize);
        Guard([&] { m_data.resize(std::size_t(nNewSize)); });
    }

    // Makes room for at least nCount elements without changing the size or
    // the grow-by: filling the array up to nCount then never moves the
    // block. A caller that knows the final size takes the room once, exactly
    // (a smaller count than the room there is does nothing).
    void SetCapacity(INT_PTR nCount)
    {
        if (nCount < 0)
            AfxThrowInvalidArgException();
        if (std::size_t(nCount) > m_data.max_size())
            AfxThrowMemoryException();
        if (std::size_t(nCount) > m_data.capacity())
            Guard([&] { m_data.reserve(std::size_t(nCount)); });
    }
    // The number of elements the block has room for.
    INT_PTR GetCapacity() const { return INT_PTR(m_data.capacity()); }
    // Exchanges the elements and their blocks with other (the grow-by values
    // stay with their arrays); moves and copies no element.
    void SwapElements(CArray& other) noexcept { m_data.swap(other.m_data); }

    // Releases the room beyond the current size.
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Check(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[Check(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Check(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_data[Check(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data[Check(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    // Direct access to the element block; null or dangling after the array
    // shrinks to 0 or grows.
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    // Sets element nIndex, growing the array when nIndex is past the end.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        if (nIndex >= GetSize()) {
            // The new element may live in this array's own block, which the
            // growth moves: copy it first.
            TYPE value(newElement);
            SetSize(nIndex + 1, -1);
            m_data[std::size_t(nIndex)] = std::move(value);
        } else {
            m_data[std::size_t(nIndex)] = newElement;
        }
    }

    // Appends one element and answers its index.
    INT_PTR Add(ARG_TYPE newElement)
    {
        const INT_PTR nIndex = GetSize();
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }

    // Appends the elements of src (which may be this array) and answers the
    // old size.
    INT_PTR Append(const CArray& src)
    {
        const INT_PTR nOldSize = GetSize();
        const INT_PTR nAdd = src.GetSize();
        if (nAdd > 0) {
            Reserve(nOldSize + nAdd);
            // Room is reserved, so copying from this array's own block stays
            // valid while it is appended.
            Guard([&] {
                for (INT_PTR i = 0; i < nAdd; ++i)
                    m_data.push_back(src.m_data[std::size_t(i)]);
            });
        }
        return nOldSize;
    }

    // Makes this array a copy of src's elements (the grow-by stays).
    void Copy(const CArray& src)
    {
        if (this == &src)
            return;
        SetSize(src.GetSize(), -1);
        std::copy(src.m_data.begin(), src.m_data.end(), m_data.begin());
    }

    // Inserts nCount copies of newElement at nIndex; an index past the end
    // first grows the array to nIndex with value-initialised elements.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0)
            AfxThrowInvalidArgException();
        TYPE value(newElement);
        if (nIndex >= GetSize()) {
            SetSize(nIndex + nCount, -1);
        } else {
            Reserve(GetSize() + nCount);
            Guard([&] { m_data.insert(m_data.begin() + nIndex, std::size_t(nCount), value); });
            return;
        }
        std::fill(m_data.begin() + nIndex, m_data.end(), value);
    }

    // A null element in a pointer array (a bare nullptr would also fit the
    // whole-array form below).
    void InsertAt(INT_PTR nIndex, std::nullptr_t, INT_PTR nCount = 1)
        requires std::is_pointer_v<TYPE>
    {
        InsertAt(nIndex, TYPE(nullptr), nCount);
    }

    // Inserts all elements of pNewArray (which may be this array) at
    // nStartIndex.
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
    {
        if (pNewArray == nullptr || nStartIndex < 0)
            AfxThrowInvalidArgException();
        const INT_PTR nCount = pNewArray->GetSize();
        if (nCount == 0)
            return;
        std::vector<TYPE> copy(pNewArray->m_data);
        InsertAt(nStartIndex, copy[0], nCount);
        std::copy(copy.begin(), copy.end(), m_data.begin() + nStartIndex);
    }

    // Removes nCount elements from nIndex on; the range must lie inside the
    // array.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nCount > GetSize() - nIndex)
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_data.size()));
            SerializeElements<TYPE>(ar, m_data.data(), GetSize());
        } else {
            const DWORD_PTR nCount = ar.ReadCount();
            ar.CheckCount(nCount, MinStoredBytes<TYPE>);
            std::vector<TYPE> loaded;
            const std::size_t nChunk = std::max<std::size_t>(1, kLoadChunkBytes / sizeof(TYPE));
            std::size_t done = 0;
            while (done < nCount) {
                const std::size_t n = std::min<std::size_t>(nCount - done, nChunk);
                Guard([&] { loaded.resize(done + n); });
                SerializeElements<TYPE>(ar, loaded.data() + done, INT_PTR(n));
                done += n;
            }
            m_data.swap(loaded);
        }
    }

protected:
    // A full block grows by at least its size divided by this.
    static constexpr std::size_t kGrowthDivisor = 2;
    // Bytes of elements read at a time while loading.
    static constexpr std::size_t kLoadChunkBytes = std::size_t(1) << 20;

    std::size_t Check(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetSize())
            AfxThrowInvalidArgException();
        return std::size_t(nIndex);
    }

    // Runs an allocating step, turning the standard library's allocation
    // failures into the framework's memory exception.
    template <class F>
    static void Guard(F&& f)
    {
        try {
            f();
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        } catch (const std::length_error&) {
            AfxThrowMemoryException();
        }
    }

    // Makes room for nNewSize elements by the grow-by rule, and at least
    // half as much again as the room there is (geometric growth).
    void Reserve(INT_PTR nNewSize)
    {
        const std::size_t want = std::size_t(nNewSize);
        if (want > m_data.max_size())
            AfxThrowMemoryException();
        const std::size_t cap = m_data.capacity();
        if (want <= cap)
            return;
        std::size_t newMax = want;
        if (cap == 0) {
            newMax = std::max(want, std::size_t(m_nGrowBy));
        } else {
            std::size_t grow = std::size_t(m_nGrowBy);
            if (grow == 0)
                grow = std::clamp<std::size_t>(m_data.size() / 8, 4, 1024);
            newMax = std::max({want, cap + grow, cap + cap / kGrowthDivisor});
        }
        newMax = std::min(newMax, m_data.max_size());
        Guard([&] { m_data.reserve(newMax); });
    }

    std::vector<TYPE> m_data;
    INT_PTR m_nGrowBy = 0;
};

// Arrays of fixed-size unsigned numbers. Each archives as its count and the
// elements as little-endian values of 1, 2, 4 and 4 bytes.
class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    void Serialize(CArchive& ar) override;
};

class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    void Serialize(CArchive& ar) override;
};

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    void Serialize(CArchive& ar) override;
};

// Not a serial class (it never appears with a class tag in an archive), but
// its Serialize still writes the count and the 4-byte elements so that a
// direct call loses nothing.
class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
public:
    void Serialize(CArchive& ar) override;
};
