/*
 * Empties object containers with or without deleting their contents, and fills them with the leaf
 * objects of geometry containers and groups. The public append and copy functions are one-line
 * forwards to AppendLeaves and ReplaceWithLeaves, whose overloads pick the gathering call by the
 * type of the destination. What is gathered stays owned by its source, so a filled container must
 * not be handed to the deleting functions while that source still holds the objects.
 */
#include "geometry/containers/GeoDelete.h"

#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"

void DeleteAllObjects(CObArray& array)
{
    // The size is read again on each pass, and a slot is cleared before its object dies, so a
    // destructor that looks into the array finds null there and no dangling pointer. An object
    // held in two slots would be deleted twice.
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        CObject* p = array.GetAt(i);
        array.SetAt(i, nullptr);
        delete p;
    }
    array.RemoveAll();
}

void DeleteAllObjectsOfList(CObList& list)
{
    // RemoveHead unlinks the pointer first, so the list does not hold the object while its
    // destructor runs.
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

namespace {

// Appends what a collect operation gathered, then frees the gathering
// container (the objects are shared, not deleted).
void AppendGathered(CObArray& array, CGeoArray* gathered)
{
    const CBorrowedPtr<CGeoArray> found(gathered);
    if (found)
        array.Append(*found);
}

void AppendGathered(CObList& list, CGeoList* gathered)
{
    const CBorrowedPtr<CGeoList> found(gathered);
    // The cast selects the AddTail overload that takes a list, which adds the elements and not the
    // list object itself.
    if (found)
        list.AddTail(static_cast<CObList*>(found.get()));
}

// The leaf objects of an array's or list's members: into an array through
// CollectAll, into a list through CollectAllList. Nothing for null.
template <class MEMBERS>
void AppendLeaves(CObArray& array, const MEMBERS* members)
{
    if (members)
        AppendGathered(array, members->CollectAll());
}

template <class MEMBERS>
void AppendLeaves(CObList& list, const MEMBERS* members)
{
    if (members)
        AppendGathered(list, members->CollectAllList());
}

template <class DEST, class MEMBERS>
void ReplaceWithLeaves(DEST& dest, const MEMBERS* members)
{
    // Clearing drops the pointers without deleting the objects. It comes before gathering, so the
    // source must not be dest itself, or nothing would be left to collect.
    dest.RemoveAll();
    AppendLeaves(dest, members);
}

} // namespace

// The unsuffixed names differ in their source: AppendAllMembers takes a CGeoList pointer, while
// CopyAllMembers takes a CGeoArray pointer.
void AppendAllMembersOfArray(CObArray& array, const CGeoArray* members) { AppendLeaves(array, members); }
void AppendAllMembers(CObArray& array, const CGeoList* members) { AppendLeaves(array, members); }
void AppendAllMembersOfArrayToList(CObList& list, const CGeoArray* members) { AppendLeaves(list, members); }
void AppendAllMembersOfListToList(CObList& list, const CGeoList* members) { AppendLeaves(list, members); }

void CopyAllMembers(CObArray& array, const CGeoArray* members) { ReplaceWithLeaves(array, members); }
void CopyAllMembersOfList(CObArray& array, const CGeoList* members) { ReplaceWithLeaves(array, members); }
void CopyAllMembersToList(CObList& list, const CGeoArray* members) { ReplaceWithLeaves(list, members); }
void CopyAllMembersOfListToList(CObList& list, const CGeoList* members) { ReplaceWithLeaves(list, members); }

// The member container is asked because CollectAll of a group is not const and cannot be called on
// these references.
void AppendAllMembers(CObArray& array, const CGroupArray& group) { AppendLeaves(array, &group.GetMembers()); }
void AppendAllMembers(CObArray& array, const CGroupList& group) { AppendLeaves(array, &group.GetMembers()); }
void AppendAllMembersToList(CObList& list, const CGroupArray& group) { AppendLeaves(list, &group.GetMembers()); }
void AppendAllMembersToList(CObList& list, const CGroupList& group) { AppendLeaves(list, &group.GetMembers()); }
void CopyAllMembers(CObArray& array, const CGroupArray& group) { ReplaceWithLeaves(array, &group.GetMembers()); }
void CopyAllMembers(CObArray& array, const CGroupList& group) { ReplaceWithLeaves(array, &group.GetMembers()); }
void CopyAllMembersToList(CObList& list, const CGroupArray& group) { ReplaceWithLeaves(list, &group.GetMembers()); }
void CopyAllMembersToList(CObList& list, const CGroupList& group) { ReplaceWithLeaves(list, &group.GetMembers()); }
