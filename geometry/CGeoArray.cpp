/*
 * Implements an array and a list that own the geometry objects they point to: copying them copies
 * the objects, and destroying or reloading them deletes the objects. Work on the members runs
 * through ForEachMember, while copying and storing visit each entry, so null entries keep their
 * places there. Wherever pointers pass from one container to another, the source must be emptied
 * with RemoveAll, or its destructor would delete objects that the other still holds.
 */
#include "geometry/CGeoArray.h"

#include "geometry/CGroup.h"
#include "geometry/GeoDelete.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(CGeoArray, CObArray, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CGeoList, CObList, VERSIONABLE_SCHEMA | 0)

namespace {

CGeo* CopyOrNull(const CGeo* p)
{
    return p ? CopyGeo(*p) : nullptr;
}

// Least bytes of one stored object reference (its tag word).
constexpr ULONGLONG kMinObjectBytes = 2;

} // namespace

// ---- CGeoArray ----

CGeoArray::CGeoArray(const CGeoArray& src) : CTypedPtrArray()
{
    // The destructor does not run for an object whose constructor throws, so the copies made so
    // far are deleted here.
    try {
        for (INT_PTR i = 0; i < src.GetSize(); ++i)
            Add(CopyOrNull(src.GetAt(i)));
    } catch (...) {
        DeleteAll();
        throw;
    }
}

CGeoArray::CGeoArray(const CGeoList& src) : CTypedPtrArray()
{
    try {
        for (POSITION pos = src.GetHeadPosition(); pos != nullptr;)
            Add(CopyOrNull(src.GetNext(pos)));
    } catch (...) {
        DeleteAll();
        throw;
    }
}

CGeoArray& CGeoArray::operator=(const CGeoArray& src)
{
    if (this != &src) {
        // The copy is made before the old members go, so a failed copy leaves this array as it
        // was.
        CGeoArray copy(src);
        DeleteAll();
        Append(copy);
        // The objects now belong to this array; the temporary must forget them before its
        // destructor runs.
        copy.RemoveAll();
    }
    return *this;
}

CGeoArray::~CGeoArray()
{
    DeleteAll();
}

void CGeoArray::DeleteAll()
{
    DeleteAllObjects(*this);
}

CBox3D CGeoArray::GetBox() const
{
    CBox3D box;
    ForEachMember([&](CGeo* p) { box.Union(p->GetBoundingBox()); });
    return box;
}

void CGeoArray::Transform(const CTransMatrix& m)
{
    ForEachMember([&](CGeo* p) { p->Transform(m); });
}

// Adopts the first array that a member answers and appends the later ones to it; null means that
// no member answered one. The collected objects still belong to their geometry, so the catch block
// empties the result before deleting it.
CGeoArray* CGeoArray::CollectAll() const
{
    CGeoArray* result = nullptr;
    try {
        ForEachMember([&](CGeo* p) {
            CGeoArray* found = p->CollectAll();
            if (!found)
                return;
            if (!result) {
                result = found;
                return;
            }
            result->Append(*found);
            found->RemoveAll();
            delete found;
        });
    } catch (...) {
        if (result) {
            result->RemoveAll();
            delete result;
        }
        throw;
    }
    return result;
}

// Unlike CollectAll, this answers an empty list, not null, when nothing was found.
CGeoList* CGeoArray::CollectAllList() const
{
    auto* result = new CGeoList;
    try {
        ForEachMember([&](CGeo* p) {
            CGeoList* found = p->CollectAllList();
            if (!found)
                return;
            result->AddTail(found);
            found->RemoveAll();
            delete found;
        });
    } catch (...) {
        result->RemoveAll();
        delete result;
        throw;
    }
    return result;
}

void CGeoArray::Serialize(CArchive& ar)
{
    // CObArray::Serialize would store the count and the elements itself, so the call goes past it
    // to CObject.
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetSize()));
        for (INT_PTR i = 0; i < GetSize(); ++i)
            ar.WriteObject(GetAt(i));
        return;
    }
    DeleteAll();
    DWORD_PTR count = ar.ReadCount();
    // The count comes from the file, so it is checked before the loop: 1000 entries need at least
    // 2000 bytes.
    ar.CheckCount(count, kMinObjectBytes);
    while (count-- > 0) {
        auto* p = static_cast<CGeo*>(ar.ReadOwnedObject(RUNTIME_CLASS(CGeo)));
        try {
            Add(p);
        } catch (...) {
            // The object is not in the array yet, so nothing else would delete it.
            delete p;
            throw;
        }
    }
}

// ---- CGeoList ----

void CGeoList::AppendCopies(const CGeoArray& src)
{
    try {
        for (INT_PTR i = 0; i < src.GetSize(); ++i)
            AddTail(CopyOrNull(src.GetAt(i)));
    } catch (...) {
        DeleteAll();
        throw;
    }
}

void CGeoList::AppendCopies(const CGeoList& src)
{
    try {
        for (POSITION pos = src.GetHeadPosition(); pos != nullptr;)
            AddTail(CopyOrNull(src.GetNext(pos)));
    } catch (...) {
        DeleteAll();
        throw;
    }
}

CGeoList::CGeoList(const CGeoList& src) : CTypedPtrList(10)
{
    AppendCopies(src);
}

CGeoList::CGeoList(const CGeoArray& src) : CTypedPtrList(10)
{
    AppendCopies(src);
}

CGeoList::CGeoList(const CGroupArray& group) : CTypedPtrList(10)
{
    AppendCopies(group.GetMembers());
}

CGeoList::CGeoList(const CGroupList& group) : CTypedPtrList(10)
{
    AppendCopies(group.GetMembers());
}

// Takes the pointers without copying the objects. Both lists then refer to the same objects and
// this one deletes them in its destructor, so one of the two must be emptied with RemoveAll first.
// The cast is unchecked: src may hold only CGeo objects or null.
CGeoList::CGeoList(const CObList& src, CGeoShallow) : CTypedPtrList(10)
{
    for (POSITION pos = src.GetHeadPosition(); pos != nullptr;)
        AddTail(static_cast<CGeo*>(src.GetNext(pos)));
}

CGeoList::CGeoList(const CGeoArray& src, CGeoShallow) : CTypedPtrList(10)
{
    for (INT_PTR i = 0; i < src.GetSize(); ++i)
        AddTail(src.GetAt(i));
}

CGeoList::CGeoList(const CGroupArray& group, CGeoShallow) : CGeoList(group.GetMembers(), GEO_SHALLOW) {}

CGeoList::CGeoList(const CGroupList& group, CGeoShallow) : CGeoList(group.GetMembers(), GEO_SHALLOW) {}

CGeoList& CGeoList::operator=(const CGeoList& src)
{
    if (this != &src) {
        CGeoList copy(src);
        DeleteAll();
        AddTail(&copy);
        copy.RemoveAll();
    }
    return *this;
}

CGeoList::~CGeoList()
{
    DeleteAll();
}

void CGeoList::DeleteAll()
{
    DeleteAllObjectsOfList(*this);
}

CBox3D CGeoList::GetBox() const
{
    CBox3D box;
    ForEachMember([&](CGeo* p) { box.Union(p->GetBoundingBox()); });
    return box;
}

void CGeoList::Transform(const CTransMatrix& m)
{
    ForEachMember([&](CGeo* p) { p->Transform(m); });
}

// Same ownership as in CGeoArray::CollectAll: the result lists objects that it must not delete.
CGeoArray* CGeoList::CollectAll() const
{
    CGeoArray* result = nullptr;
    try {
        ForEachMember([&](CGeo* p) {
            CGeoArray* found = p->CollectAll();
            if (!found)
                return;
            if (!result) {
                result = found;
                return;
            }
            result->Append(*found);
            found->RemoveAll();
            delete found;
        });
    } catch (...) {
        if (result) {
            result->RemoveAll();
            delete result;
        }
        throw;
    }
    return result;
}

CGeoList* CGeoList::CollectAllList() const
{
    auto* result = new CGeoList;
    try {
        ForEachMember([&](CGeo* p) {
            CGeoList* found = p->CollectAllList();
            if (!found)
                return;
            result->AddTail(found);
            found->RemoveAll();
            delete found;
        });
    } catch (...) {
        result->RemoveAll();
        delete result;
        throw;
    }
    return result;
}

// Stores the same sequence as CGeoArray, a count and then the objects, and likewise replaces the
// present members on loading.
void CGeoList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos != nullptr;)
            ar.WriteObject(GetNext(pos));
        return;
    }
    DeleteAll();
    DWORD_PTR count = ar.ReadCount();
    ar.CheckCount(count, kMinObjectBytes);
    while (count-- > 0) {
        auto* p = static_cast<CGeo*>(ar.ReadOwnedObject(RUNTIME_CLASS(CGeo)));
        try {
            AddTail(p);
        } catch (...) {
            delete p;
            throw;
        }
    }
}
