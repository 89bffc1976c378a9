// Owning array and list of geometry objects.
//
// Both delete their (non-null) members in their destructor and assignment;
// copies are deep (every member through CopyGeo, a member that CopyGeo does
// not copy becomes a null entry). A container filled with borrowed pointers
// (the shallow constructors, the collect operations) must be emptied with
// RemoveAll before it is deleted.
//
// Archive layouts: the object-array and object-list layouts of the
// framework: the count, then every member as a tagged object. Loading
// accepts only CGeo objects (others raise the archive's bad-class error)
// and only new objects (a back-reference would give a member two owners).
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"
#include "platform/HandOver.h"

#include <memory>

class CGeoList;
class CGroupArray;
class CGroupList;
class CSurfaceList;
class CTransMatrix;

// Selects the shallow (pointer-sharing) constructors.
struct CGeoShallow {
    explicit CGeoShallow() = default;
};
inline constexpr CGeoShallow GEO_SHALLOW{};

class CGeoArray : public CTypedPtrArray<CObArray, CGeo*> {
    DECLARE_SERIAL(CGeoArray)
public:
    CGeoArray() = default;
    // The strokes of character c (c AND 0x7F) of the built-in stroke font as
    // polyline chains; empty for a character without an outline (the blank).
    // Defined with the font (StrokeFont.cpp).
    explicit CGeoArray(char c);
    // Deep copies.
    CGeoArray(const CGeoArray& src);
    explicit CGeoArray(const CGeoList& src);
    CGeoArray& operator=(const CGeoArray& src);
    ~CGeoArray() override;

    using CTypedPtrArray<CObArray, CGeo*>::Add;
    using CTypedPtrArray<CObArray, CGeo*>::InsertAt;
    // Appends the object and takes it over; when the array cannot grow the
    // object is deleted and the exception passes on. Returns its index.
    INT_PTR Add(std::unique_ptr<CGeo> p)
    {
        return HandOver(std::move(p), [this](CGeo* q) { return Add(q); });
    }
    // Inserts the object at index and takes it over; when the array cannot
    // grow (or the index is negative) the object is deleted and the
    // exception passes on.
    void InsertAt(INT_PTR index, std::unique_ptr<CGeo> p)
    {
        HandOver(std::move(p), [this, index](CGeo* q) { InsertAt(index, q); });
    }

    // Deletes every member and empties the array.
    void DeleteAll();
    // Calls f(CGeo*) for every non-null member in order.
    template <class F>
    void ForEachMember(F&& f) const
    {
        for (INT_PTR i = 0; i < GetSize(); ++i) {
            if (CGeo* p = GetAt(i))
                f(p);
        }
    }
    // The union of the members' bounding boxes (the empty box for none).
    CBox3D GetBox() const;
    // Transform of every member in order.
    void Transform(const CTransMatrix& m);

    // New containers with the leaf objects of all members (groups are
    // searched, their leaves collected); the objects are shared, not copied.
    // The array form answers null when nothing is found.
    CGeoArray* CollectAll() const;
    CGeoList* CollectAllList() const;

    void Serialize(CArchive& ar) override;
};

class CGeoList : public CTypedPtrList<CObList, CGeo*> {
    DECLARE_SERIAL(CGeoList)
public:
    CGeoList() : CTypedPtrList(10) {}
    // Deep copies (each member through CopyGeo, appended at the tail).
    CGeoList(const CGeoList& src);
    explicit CGeoList(const CGeoArray& src);
    explicit CGeoList(const CGroupArray& group);
    explicit CGeoList(const CGroupList& group);
    // A new copy of every surface of the list (null members skipped).
    explicit CGeoList(const CSurfaceList& surfaces);
    // Shallow forms: the pointers are shared, not copied.
    CGeoList(const CObList& src, CGeoShallow);
    CGeoList(const CGeoArray& src, CGeoShallow);
    CGeoList(const CGroupArray& group, CGeoShallow);
    CGeoList(const CGroupList& group, CGeoShallow);
    CGeoList& operator=(const CGeoList& src);
    ~CGeoList() override;

    using CTypedPtrList<CObList, CGeo*>::AddTail;
    // Appends the object and takes it over; when the list cannot grow the
    // object is deleted and the exception passes on.
    POSITION AddTail(std::unique_ptr<CGeo> p)
    {
        return HandOver(std::move(p), [this](CGeo* q) { return AddTail(q); });
    }

    void DeleteAll();
    template <class F>
    void ForEachMember(F&& f) const
    {
        for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
            if (CGeo* p = GetNext(pos))
                f(p);
        }
    }
    CBox3D GetBox() const;
    void Transform(const CTransMatrix& m);
    // SetTypeCode on every member.
    void SetTypeCode(int code);
    // Members with type code 4 get 20, those with 8 get 24.
    void PromoteTypeCodes();

    CGeoArray* CollectAll() const;
    CGeoList* CollectAllList() const;

    void Serialize(CArchive& ar) override;
};

// Empties a container that holds borrowed pointers and deletes it (nothing
// for null); the objects stay.
void DeleteBorrowed(CGeoArray* array);
void DeleteBorrowed(CGeoList* list);

// Frees a container of borrowed pointers without its objects: the owner
// of the collecting operations' answers until they are handed over.
struct CBorrowedDeleter {
    void operator()(CGeoArray* array) const { DeleteBorrowed(array); }
    void operator()(CGeoList* list) const { DeleteBorrowed(list); }
};
template <class C>
using CBorrowedPtr = std::unique_ptr<C, CBorrowedDeleter>;

// The collecting pattern shared by the containers and the groups: asks
// every (non-null) member of an array or list for a new container, f(p).
// CollectArrays: the first non-null answer becomes the result, later ones
// are appended to it and freed; null when nobody answers. CollectLists:
// every answer is appended to a new list and freed; never null. The objects
// are shared, not copied.
template <class MEMBERS, class F>
CGeoArray* CollectArrays(const MEMBERS& members, F f)
{
    CBorrowedPtr<CGeoArray> result;
    members.ForEachMember([&](CGeo* p) {
        CBorrowedPtr<CGeoArray> found(f(p));
        if (!found)
            return;
        if (!result)
            result = std::move(found);
        else
            result->Append(*found);
    });
    return result.release();
}

template <class MEMBERS, class F>
CGeoList* CollectLists(const MEMBERS& members, F f)
{
    CBorrowedPtr<CGeoList> result(new CGeoList);
    members.ForEachMember([&](CGeo* p) {
        CBorrowedPtr<CGeoList> found(f(p));
        if (found)
            result->AddTail(found.get());
    });
    return result.release();
}
