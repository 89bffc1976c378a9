#include "geometry/containers/CGeoArray.h"

#include "geometry/containers/CGroup.h"
#include "geometry/containers/GeoDelete.h"
#include "platform/CArchive.h"

#include <memory>

IMPLEMENT_SERIAL(CGeoArray, CObArray, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CGeoList, CObList, VERSIONABLE_SCHEMA | 0)

// The array and the list share every operation through the helpers below,
// which differ only in how they walk and append.

namespace {

CGeo* CopyOrNull(const CGeo* p)
{
    return p ? CopyGeo(*p) : nullptr;
}

// Least bytes of one stored object reference (its tag word).
constexpr ULONGLONG kMinObjectBytes = 2;

// Every entry in order, null ones included.
template <class F>
void ForEachEntry(const CGeoArray& array, F f)
{
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        f(array.GetAt(i));
}

template <class F>
void ForEachEntry(const CGeoList& list, F f)
{
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        f(list.GetNext(pos));
}

void AddEntry(CGeoArray& array, std::unique_ptr<CGeo> p)
{
    array.Add(std::move(p));
}

void AddEntry(CGeoList& list, std::unique_ptr<CGeo> p)
{
    list.AddTail(std::move(p));
}

// Moves every entry of from to the end of to, in order; from is left
// empty. An entry belongs to exactly one of the two at every moment, so a
// failure part way loses nothing and frees nothing twice.
template <class C>
void MoveEntries(C& to, C& from);

template <>
void MoveEntries(CGeoArray& to, CGeoArray& from)
{
    for (INT_PTR i = 0; i < from.GetSize(); ++i) {
        to.Add(from.GetAt(i));
        from.SetAt(i, nullptr);
    }
    from.RemoveAll();
}

template <>
void MoveEntries(CGeoList& to, CGeoList& from)
{
    while (!from.IsEmpty()) {
        to.AddTail(from.GetHead());
        from.RemoveHead();
    }
}

// Appends a CopyGeo copy of every entry (null for what it does not copy).
// The copies are made in a container of their own first (freed with it on
// failure), so that a failed copy leaves the destination as it was.
template <class DEST, class SRC>
void AppendCopies(DEST& dest, const SRC& src)
{
    DEST copies;
    ForEachEntry(src, [&](const CGeo* p) { AddEntry(copies, std::unique_ptr<CGeo>(CopyOrNull(p))); });
    MoveEntries(dest, copies);
}

// Deep assignment: copies first, so that a failed copy leaves the target.
template <class C>
void AssignCopies(C& dest, const C& src)
{
    if (&dest == &src)
        return;
    C copy(src);
    dest.DeleteAll();
    MoveEntries(dest, copy);
}

CBox3D BoxOf(const auto& members)
{
    CBox3D box;
    members.ForEachMember([&](CGeo* p) { box.Union(p->GetBoundingBox()); });
    return box;
}

// The object-array and object-list layouts: the count, then every entry as
// a tagged object. Loading accepts only new CGeo objects; the entries are
// read into a container of their own and replace the old ones only when all
// of them were read, so that a damaged archive leaves the members as they
// were.
template <class C>
void SerializeEntries(C& members, CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(members.GetCount()));
        ForEachEntry(members, [&](CGeo* p) { ar.WriteObject(p); });
        return;
    }
    DWORD_PTR count = ar.ReadCount();
    ar.CheckCount(count, kMinObjectBytes);
    C loaded;
    while (count-- > 0)
        AddEntry(loaded, std::unique_ptr<CGeo>(static_cast<CGeo*>(ar.ReadOwnedObject(RUNTIME_CLASS(CGeo)))));
    members.DeleteAll();
    MoveEntries(members, loaded);
}

} // namespace

void DeleteBorrowed(CGeoArray* array)
{
    if (array) {
        array->RemoveAll();
        delete array;
    }
}

void DeleteBorrowed(CGeoList* list)
{
    if (list) {
        list->RemoveAll();
        delete list;
    }
}

// ---- CGeoArray ----

CGeoArray::CGeoArray(const CGeoArray& src) : CTypedPtrArray()
{
    AppendCopies(*this, src);
}

CGeoArray::CGeoArray(const CGeoList& src) : CTypedPtrArray()
{
    AppendCopies(*this, src);
}

CGeoArray& CGeoArray::operator=(const CGeoArray& src)
{
    AssignCopies(*this, src);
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
    return BoxOf(*this);
}

void CGeoArray::Transform(const CTransMatrix& m)
{
    ForEachMember([&](CGeo* p) { p->Transform(m); });
}

CGeoArray* CGeoArray::CollectAll() const
{
    return CollectArrays(*this, [](CGeo* p) { return p->CollectAll(); });
}

CGeoList* CGeoArray::CollectAllList() const
{
    return CollectLists(*this, [](CGeo* p) { return p->CollectAllList(); });
}

void CGeoArray::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    SerializeEntries(*this, ar);
}

// ---- CGeoList ----

CGeoList::CGeoList(const CGeoList& src) : CTypedPtrList(10)
{
    AppendCopies(*this, src);
}

CGeoList::CGeoList(const CGeoArray& src) : CTypedPtrList(10)
{
    AppendCopies(*this, src);
}

CGeoList::CGeoList(const CGroupArray& group) : CTypedPtrList(10)
{
    AppendCopies(*this, group.GetMembers());
}

CGeoList::CGeoList(const CGroupList& group) : CTypedPtrList(10)
{
    AppendCopies(*this, group.GetMembers());
}

CGeoList::CGeoList(const CObList& src, CGeoShallow) : CTypedPtrList(10)
{
    for (POSITION pos = src.GetHeadPosition(); pos != nullptr;)
        AddTail(static_cast<CGeo*>(src.GetNext(pos)));
}

CGeoList::CGeoList(const CGeoArray& src, CGeoShallow) : CTypedPtrList(10)
{
    ForEachEntry(src, [&](CGeo* p) { AddTail(p); });
}

CGeoList::CGeoList(const CGroupArray& group, CGeoShallow) : CGeoList(group.GetMembers(), GEO_SHALLOW) {}

CGeoList::CGeoList(const CGroupList& group, CGeoShallow) : CGeoList(group.GetMembers(), GEO_SHALLOW) {}

CGeoList& CGeoList::operator=(const CGeoList& src)
{
    AssignCopies(*this, src);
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
    return BoxOf(*this);
}

void CGeoList::Transform(const CTransMatrix& m)
{
    ForEachMember([&](CGeo* p) { p->Transform(m); });
}

CGeoArray* CGeoList::CollectAll() const
{
    return CollectArrays(*this, [](CGeo* p) { return p->CollectAll(); });
}

CGeoList* CGeoList::CollectAllList() const
{
    return CollectLists(*this, [](CGeo* p) { return p->CollectAllList(); });
}

void CGeoList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    SerializeEntries(*this, ar);
}
