// The owning triangle array of a mesh.
#pragma once

#include "geometry/mesh/CTripel.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"
#include "platform/HandOver.h"

#include <cstddef>
#include <memory>

// The slots of a triangle array as the loops over a whole mesh read them:
// either a block of pointers or, for an array in the dense form, triangle i
// at first + i * stride. Reading slot i of the pointer form costs a branch
// that is always taken the same way.
class TripelSlots {
public:
    TripelSlots() = default;
    explicit TripelSlots(CTripel* const* slots) : m_slots(slots) {}
    TripelSlots(char* first, size_t stride) : m_first(first), m_stride(stride) {}

    CTripel* operator[](size_t i) const
    {
        if (m_first)
            return reinterpret_cast<CTripel*>(m_first + i * m_stride);
        return m_slots[i];
    }
    // Whether the triangles lie in a run (no slot is null then).
    bool Dense() const { return m_first != nullptr; }
    // The address of slot i's pointer in the pointer form (for prefetching).
    CTripel* const* SlotAddress(size_t i) const { return m_slots + i; }

private:
    CTripel* const* m_slots = nullptr;
    char* m_first = nullptr;
    size_t m_stride = 0;
};

// The triangle array of a mesh; owns its triangles. A triangle is no
// CObject, so the array is one of plain pointers.
//
// A freshly read mesh has its triangles one after another in index order in
// one run of pool slots: such an array may be kept in the dense form, which
// holds only the first triangle, the stride and the count, and no slot
// array (8 bytes a triangle less). Every read answers the triangle at its
// place in the run; the first change that breaks that order (another
// pointer set, an insertion, a removal inside, a null, growth other than by
// the next triangle of the run, a copy into the array) first makes the
// pointer form, which may fail with a memory exception and then leaves the
// array as it was. The array's element storage is reached only through
// these members: the base class's own members are hidden.
class CTripelArray : public CTypedPtrArray<CPtrArray, CTripel*> {
    DECLARE_SERIAL(CTripelArray)
    using Base = CTypedPtrArray<CPtrArray, CTripel*>;

public:
    CTripelArray() = default;
    // Deep copy: each triangle copied (the copies keep the owner pointer);
    // the copy has the pointer form.
    CTripelArray(const CTripelArray& other);
    CTripelArray& operator=(const CTripelArray& other);
    ~CTripelArray() override;

    INT_PTR GetSize() const { return m_pDense ? m_DenseCount : Base::GetSize(); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return GetSize() == 0; }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    CTripel* GetAt(INT_PTR nIndex) const
    {
        if (m_pDense) {
            if (nIndex < 0 || nIndex >= m_DenseCount)
                AfxThrowInvalidArgException();
            return DenseAt(nIndex);
        }
        return Base::GetAt(nIndex);
    }
    CTripel* operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    // A slot is changed through SetAt only: a reference to it would need
    // the pointer form.
    CTripel*& ElementAt(INT_PTR) = delete;
    const CTripel*& ElementAt(INT_PTR) const = delete;

    void SetAt(INT_PTR nIndex, CTripel* ptr);
    void SetAtGrow(INT_PTR nIndex, CTripel* ptr);
    INT_PTR Add(CTripel* ptr);
    // Appends the triangle and takes it over; when the array cannot grow
    // the triangle is deleted and the exception passes on.
    INT_PTR Add(std::unique_ptr<CTripel> t)
    {
        return HandOver(std::move(t), [this](CTripel* p) { return Add(p); });
    }
    INT_PTR Append(const CTripelArray& src);
    void Copy(const CTripelArray& src);
    void InsertAt(INT_PTR nIndex, CTripel* ptr, INT_PTR nCount = 1);
    void InsertAt(INT_PTR nIndex, std::nullptr_t, INT_PTR nCount = 1) { InsertAt(nIndex, (CTripel*)nullptr, nCount); }
    void InsertAt(INT_PTR nStartIndex, CTripelArray* pNewArray);
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);
    // Empties the array without deleting the triangles.
    void RemoveAll();
    // A smaller size keeps the dense form; a larger one adds null slots.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    void SetCapacity(INT_PTR nCount);
    INT_PTR GetCapacity() const { return m_pDense ? m_DenseCount : Base::GetCapacity(); }
    void FreeExtra()
    {
        if (!m_pDense)
            Base::FreeExtra();
    }
    void SwapElements(CArray<void*, void*>&) = delete;

    // The slots for reading in either form (valid until the array changes).
    TripelSlots Slots() const
    {
        if (m_pDense)
            return TripelSlots(m_pDense, m_DenseStride);
        return TripelSlots(reinterpret_cast<CTripel* const*>(CPtrArray::GetData()));
    }
    // The block of slot pointers, made first for an array in the dense form.
    CTripel** PointerSlots();
    // The base's raw block would miss the dense form: Slots or PointerSlots.
    void GetData() const = delete;

    // The slot holding the triangle, or -1 when it holds none: computed
    // from the triangle's place in a dense run, searched in the pointer
    // form.
    INT_PTR IndexOf(const CTripel* triangle) const;
    // Whether the array has the dense form.
    bool IsDense() const { return m_pDense != nullptr; }
    // The stride of a dense run (0 in the pointer form).
    size_t DenseStride() const { return m_pDense ? m_DenseStride : 0; }
    // Takes the dense form over count triangles (count > 0) made one after
    // another at first + i * stride. The array must be empty or already
    // dense over the same run (then only the count changes); the triangles
    // are owned by the array from then on.
    void TakeDenseRun(CTripel* first, size_t stride, INT_PTR count);

    // Deletes every triangle and empties the array.
    void DeleteAll();
    // The layout of an object array whose elements are objects of the
    // class CTripel without data (or null). Loading takes only triangles
    // (or null), each a new one, and replaces the old ones only when all
    // were read: a damaged archive leaves the array as it was.
    void Serialize(CArchive& ar) override;

private:
    CTripel* DenseAt(INT_PTR i) const { return reinterpret_cast<CTripel*>(m_pDense + size_t(i) * m_DenseStride); }
    // Makes the pointer form (nothing in it already).
    void ToPointers();

    char* m_pDense = nullptr; // the first triangle of the run, or null
    size_t m_DenseStride = 0;
    INT_PTR m_DenseCount = 0;
};
