// Deleting, collecting and copying the objects of object arrays and lists.
#pragma once

class CGeoArray;
class CGeoList;
class CGroupArray;
class CGroupList;
class CObArray;
class CObList;

// Deletes every non-null element and empties the container.
void DeleteAllObjects(CObArray& array);
void DeleteAllObjectsOfList(CObList& list);

// Append to the container every leaf object that the members' CollectAll
// (CollectAllList) gathers; the objects are shared. Nothing for null.
void AppendAllMembersOfArray(CObArray& array, const CGeoArray* members);
void AppendAllMembers(CObArray& array, const CGeoList* members);
void AppendAllMembersOfArrayToList(CObList& list, const CGeoArray* members);
void AppendAllMembersOfListToList(CObList& list, const CGeoList* members);

// The container's contents are replaced by what the append forms gather;
// it is emptied when nothing is gathered or the source is null.
void CopyAllMembers(CObArray& array, const CGeoArray* members);
void CopyAllMembersOfList(CObArray& array, const CGeoList* members);
void CopyAllMembersToList(CObList& list, const CGeoArray* members);
void CopyAllMembersOfListToList(CObList& list, const CGeoList* members);

// The same over a group's member container.
void AppendAllMembers(CObArray& array, const CGroupArray& group);
void AppendAllMembers(CObArray& array, const CGroupList& group);
void AppendAllMembersToList(CObList& list, const CGroupArray& group);
void AppendAllMembersToList(CObList& list, const CGroupList& group);
void CopyAllMembers(CObArray& array, const CGroupArray& group);
void CopyAllMembers(CObArray& array, const CGroupList& group);
void CopyAllMembersToList(CObList& list, const CGroupArray& group);
void CopyAllMembersToList(CObList& list, const CGroupList& group);
