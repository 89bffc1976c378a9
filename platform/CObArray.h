// Arrays of object pointers, plain pointers and strings, and the typed
// pointer array over either pointer array. None of them owns its elements:
// removing or destroying never deletes what a pointer points to.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/CArray.h"
#include "platform/CString.h"

// Array of CObject pointers. Archive layout: the count in the archive's
// count form, then every element as an object reference (class tag and the
// object's own data, or a null tag).
class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    using BASE_TYPE = CObject*;
    using BASE_ARG_TYPE = CObject*;

    // Loading replaces the elements with the objects read, adding each as it
    // is read, so after a damaged archive the array holds exactly the
    // objects that were built (an owner can still delete them).
    void Serialize(CArchive& ar) override;
};

// Array of untyped pointers. Pointers cannot be archived, so Serialize
// writes and reads nothing, as the framework's does.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    using BASE_TYPE = void*;
    using BASE_ARG_TYPE = void*;

    void Serialize(CArchive& ar) override;
};

// Array of strings. Archive layout: the count, then every string in the
// archive's string form.
class CStringArray : public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
public:
    using BASE_TYPE = CString;
    using BASE_ARG_TYPE = const CString&;

    void Serialize(CArchive& ar) override;
};

// A CObArray or CPtrArray whose elements are handed out as TYPE (a pointer
// type). The elements are stored as the base's pointers; ElementAt and the
// non-const operator[] give a TYPE& onto that storage, which is sound for
// classes whose CObject part starts at the object's address (every class of
// this system: single inheritance from CObject).
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
    static_assert(std::is_pointer_v<TYPE>, "CTypedPtrArray holds pointers");
    static_assert(sizeof(TYPE) == sizeof(typename BASE_CLASS::BASE_TYPE));

public:
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
    const TYPE& ElementAt(INT_PTR nIndex) const
    {
        return reinterpret_cast<const TYPE&>(BASE_CLASS::ElementAt(nIndex));
    }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
    {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
    void InsertAt(INT_PTR nIndex, std::nullptr_t, INT_PTR nCount = 1)
    {
        BASE_CLASS::InsertAt(nIndex, TYPE(nullptr), nCount);
    }
    void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }

    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
};
