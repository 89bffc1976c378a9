/*
 * Deletes the objects a container points to, and gathers the members of geometry arrays, lists and
 * groups into object arrays or lists. Gathering calls CollectAll or CollectAllList on the source;
 * AppendArray or AppendList then moves the pointers of that temporary container into the target
 * and deletes it. The Copy functions clear the target and then append, and the group overloads
 * pass on the address of the group's member container.
 */
#include "geometry/GeoDelete.h"

#include "geometry/CGeoArray.h"
#include "geometry/CGroup.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"

void DeleteAllObjects(CObArray& array)
{
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        CObject* p = array.GetAt(i);
        // The slot is cleared before the delete, so a destructor that looks at the array finds no
        // pointer to a half-destroyed object. An object must occur only once in the array, or it
        // would be deleted twice.
        array.SetAt(i, nullptr);
        delete p;
    }
    array.RemoveAll();
}

void DeleteAllObjectsOfList(CObList& list)
{
    // RemoveHead detaches the pointer before its object is deleted, and testing IsEmpty afresh
    // keeps the loop valid if a destructor changes the list.
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

namespace {

// Takes over found and deletes it on every path; a null found adds nothing.
void AppendArray(CObArray& array, CGeoArray* found)
{
    if (!found)
        return;
    try {
        for (INT_PTR i = 0; i < found->GetSize(); ++i)
            array.Add(found->GetAt(i));
    } catch (...) {
        // Pointers added before the exception stay in the target. The temporary container is
        // emptied first, so its destructor meets no members.
        found->RemoveAll();
        delete found;
        throw;
    }
    found->RemoveAll();
    delete found;
}

void AppendList(CObList& list, CGeoList* found)
{
    if (!found)
        return;
    try {
        for (POSITION pos = found->GetHeadPosition(); pos != nullptr;)
            list.AddTail(found->GetNext(pos));
    } catch (...) {
        found->RemoveAll();
        delete found;
        throw;
    }
    found->RemoveAll();
    delete found;
}

} // namespace

void AppendAllMembersOfArray(CObArray& array, const CGeoArray* members)
{
    if (members)
        AppendArray(array, members->CollectAll());
}

void AppendAllMembers(CObArray& array, const CGeoList* members)
{
    if (members)
        AppendArray(array, members->CollectAll());
}

void AppendAllMembersOfArrayToList(CObList& list, const CGeoArray* members)
{
    if (members)
        AppendList(list, members->CollectAllList());
}

void AppendAllMembersOfListToList(CObList& list, const CGeoList* members)
{
    if (members)
        AppendList(list, members->CollectAllList());
}

void CopyAllMembers(CObArray& array, const CGeoArray* members)
{
    // Cleared even when members is null, which leaves the target empty. The objects it pointed to
    // are not deleted here.
    array.RemoveAll();
    AppendAllMembersOfArray(array, members);
}

void CopyAllMembersOfList(CObArray& array, const CGeoList* members)
{
    array.RemoveAll();
    AppendAllMembers(array, members);
}

void CopyAllMembersToList(CObList& list, const CGeoArray* members)
{
    list.RemoveAll();
    AppendAllMembersOfArrayToList(list, members);
}

void CopyAllMembersOfListToList(CObList& list, const CGeoList* members)
{
    list.RemoveAll();
    AppendAllMembersOfListToList(list, members);
}

void AppendAllMembers(CObArray& array, const CGroupArray& group) { AppendAllMembersOfArray(array, &group.GetMembers()); }
void AppendAllMembers(CObArray& array, const CGroupList& group) { AppendAllMembers(array, &group.GetMembers()); }

void AppendAllMembersToList(CObList& list, const CGroupArray& group)
{
    AppendAllMembersOfArrayToList(list, &group.GetMembers());
}

void AppendAllMembersToList(CObList& list, const CGroupList& group)
{
    AppendAllMembersOfListToList(list, &group.GetMembers());
}

void CopyAllMembers(CObArray& array, const CGroupArray& group) { CopyAllMembers(array, &group.GetMembers()); }
void CopyAllMembers(CObArray& array, const CGroupList& group) { CopyAllMembersOfList(array, &group.GetMembers()); }
void CopyAllMembersToList(CObList& list, const CGroupArray& group) { CopyAllMembersToList(list, &group.GetMembers()); }

void CopyAllMembersToList(CObList& list, const CGroupList& group)
{
    CopyAllMembersOfListToList(list, &group.GetMembers());
}
