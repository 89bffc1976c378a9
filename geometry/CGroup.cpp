/*
 * Implements the named groups of geometry objects, one class keeping its members in an array and
 * the other in a list. An operation on a group is mostly passed on to each member; a member that
 * is itself a group passes it on again, so a call on the root reaches the whole tree. Work that
 * needs more than plain forwarding, such as counting, searching or gathering polylines, sits in
 * templates that both classes share. A group owns its member container, and through it the
 * members.
 */
#include "geometry/CGroup.h"

#include "geometry/CProgressReporter.h"
#include "geometry/CVertexArray.h"
#include "platform/CArchive.h"

#include <vector>

IMPLEMENT_SERIAL(CGroup, CGeo, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CGroupArray, CGroup, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CGroupList, CGroup, VERSIONABLE_SCHEMA | 0)

static const CopyGeoRegistration<CGroupArray> s_CopyGroupArray(
    COPYGEO_GROUPARRAY, [](const CGeo& g) { return g.IsKindOf(RUNTIME_CLASS(CGroupArray)); });
// The test is IsKindOf, so an object of a class derived from CGroupList passes as well. Copying a
// group copies its members through CopyGeo, which is how nested groups come to need these
// registrations.
static const CopyGeoRegistration<CGroupList> s_CopyGroupList(
    COPYGEO_GROUPLIST, [](const CGeo& g) { return g.IsKindOf(RUNTIME_CLASS(CGroupList)); });

// ---- CGroup ----

CGroup::CGroup(const CString& name) : m_Name(name) {}

// Only the name is taken over; the CGeo part starts from its default constructor, and the
// assignment below leaves it alone too.
CGroup::CGroup(const CGroup& src) : CGeo(), m_Name(src.m_Name) {}

CGroup& CGroup::operator=(const CGroup& src)
{
    m_Name = src.m_Name;
    return *this;
}

void CGroup::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring())
        ar << m_Name;
    else
        ar >> m_Name;
}

int CGroup::IsGroup() const { return 1; }
CString CGroup::GetName() const { return m_Name; }
void CGroup::SetName(const CString& name) { m_Name = name; }

// ---- forwarding shared by the two group classes ----
//
// Each helper works on a member container (CGeoArray or CGeoList) through
// its ForEachMember, which skips null entries.

namespace {

template <class C, class F>
void ForAll(C& members, F f)
{
    members.ForEachMember(f);
}

// An empty group gives 0.
template <class C, class F>
int SumOver(const C& members, F f)
{
    int sum = 0;
    members.ForEachMember([&](CGeo* p) { sum += f(p); });
    return sum;
}

// A member of the class counts once (its own members are not searched, as
// in GetNthKindOf); any other member answers for itself.
template <class C>
int CountKindOfMembers(const C& members, const CRuntimeClass* pClass)
{
    int count = 0;
    members.ForEachMember([&](CGeo* p) { count += p->IsKindOf(pClass) ? 1 : p->CountKindOf(pClass); });
    return count;
}

// Counts n down from zero-based. With one matching member, then a group holding two, n = 2 drops
// to 1 at the first and the group answers its second; n = 3 drops to 2, the group answers null and
// its count of 2 brings n to 0 for the next match. Null means there are too few matches.
template <class C>
CGeo* GetNthKindOfMembers(const C& members, const CRuntimeClass* pClass, int n)
{
    CGeo* result = nullptr;
    // ForEachMember has no early exit: skip the rest once found.
    members.ForEachMember([&](CGeo* p) {
        if (result)
            return;
        if (p->IsKindOf(pClass)) {
            if (n == 0)
                result = p;
            else
                --n;
            // A matching member is not searched inside, even when it is a group.
            // CountKindOfMembers follows the same rule, and the two must agree or the numbering
            // would shift.
            return;
        }
        if (CGeo* inner = p->GetNthKindOf(pClass, n))
            result = inner;
        else
            n -= p->CountKindOf(pClass);
    });
    return result;
}

// Asks each member for its closest point and keeps the one with the least distance from other; on
// a tie the earlier member stays. Without members the answer is ORIGIN, which a caller cannot tell
// from a real point there.
template <class C>
CVertex ClosestPointOfMembers(const C& members, const CGeo& other)
{
    CVertex best = ORIGIN;
    bool found = false;
    double bestDistance = 0.0;
    members.ForEachMember([&](CGeo* p) {
        const CVertex c = p->GetClosestPointTo(other);
        // The distance has a sign and is compared with it: of 3, 1 and -2, the point at -2 wins.
        const double d = other.SignedDistance(c);
        if (!found || d < bestDistance) {
            best = c;
            bestDistance = d;
            found = true;
        }
    });
    return best;
}

template <class C>
double MeasureOfMembers(const C& members, int kind, double a, double b, double c)
{
    double sum = 0.0;
    members.ForEachMember([&](CGeo* p) { sum += p->GetMeasure(kind, a, b, c); });
    return sum;
}

// Each member gets the index that the one before it returned, so the numbering runs on through
// nested groups. Three members that use one number each turn a start of 5 into a result of 8.
template <class C>
int NumberMembers(C& members, const CString& prefix, int index)
{
    members.ForEachMember([&](CGeo* p) { index = p->NumberName(prefix, index); });
    return index;
}

// Makes one row per member that answers a polyline. Members without one leave no gap, so a row's
// index need not be the member's index; null means that there was no row at all.
template <class C>
CVertexMatrix* PolylinesOfMembers(const C& members, int count, double tolerance, double step)
{
    CVertexMatrix* result = nullptr;
    try {
        members.ForEachMember([&](CGeo* p) {
            CVertexArray* row = p->ToPolyline(count, tolerance, step);
            if (!row)
                return;
            try {
                if (!result)
                    result = new CVertexMatrix;
                result->Add(row);
            } catch (...) {
                // Until Add succeeds the row belongs to nobody else; afterwards the matrix frees
                // it.
                delete row;
                throw;
            }
        });
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

// A member may answer several rows here. The first matrix is adopted whole and the rows of later
// ones are moved into it; null means that no member had a cut polyline.
template <class C>
CVertexMatrix* CutPolylinesOfMembers(const C& members, int plane)
{
    CVertexMatrix* result = nullptr;
    try {
        members.ForEachMember([&](CGeo* p) {
            CVertexMatrix* rows = p->GetCutPolylines(plane);
            if (!rows)
                return;
            if (!result) {
                result = rows;
                return;
            }
            // The rows move into the result; the emptied matrix is freed.
            for (INT_PTR i = 0; i < rows->GetSize(); ++i) {
                result->Add(rows->GetAt(i));
                // Clearing the slot keeps the old matrix from freeing a row that the result now
                // owns.
                rows->SetAt(i, nullptr);
            }
            rows->RemoveAll();
            delete rows;
        });
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

// A member's converted form, or a plain copy where it gives none.
CGeo* ConvertedOrCopy(const CGeo& member, bool toBezier, double tolerance)
{
    // Either way the caller gets an object of its own, never the member itself, because the new
    // group will delete what it holds. The tolerance matters for Bezier only.
    CGeo* converted = toBezier ? member.ToBezier(tolerance) : member.ToNurbs();
    return converted ? converted : CopyGeo(member);
}

} // namespace

// ---- CGroupArray ----

CGroupArray::CGroupArray() : m_pMembers(new CGeoArray) {}

CGroupArray::CGroupArray(const CString& name) : CGroup(name), m_pMembers(new CGeoArray) {}

// Takes over the container itself, not a copy, and deletes it in the destructor. Null becomes an
// empty array, as the methods use m_pMembers without testing it.
CGroupArray::CGroupArray(CGeoArray* members) : m_pMembers(members ? members : new CGeoArray) {}

CGroupArray::CGroupArray(CGeoArray* members, const CString& name)
    : CGroup(name), m_pMembers(members ? members : new CGeoArray)
{
}

CGroupArray::CGroupArray(const CGroupArray& src) : CGroup(src), m_pMembers(new CGeoArray(*src.m_pMembers)) {}

CGroupArray& CGroupArray::operator=(const CGroupArray& src)
{
    if (this != &src) {
        // Copied before anything changes, so a failed copy leaves the name and the members as they
        // were.
        auto* copy = new CGeoArray(*src.m_pMembers);
        CGroup::operator=(src);
        delete m_pMembers;
        m_pMembers = copy;
    }
    return *this;
}

CGroupArray::~CGroupArray()
{
    delete m_pMembers;
}

void CGroupArray::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    // Called directly, not through WriteObject, so no class record for the container goes into the
    // archive. Loading deletes the members held until then.
    m_pMembers->Serialize(ar);
}

int CGroupArray::IsGroupArray() const { return 1; }

void CGroupArray::FreeMesh() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeMesh(); }); }
void CGroupArray::FreeCutSeries() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeCutSeries(); }); }

// Reverses each member and then their order, so that a chain still joins up: A to B, B to C
// becomes C to B, B to A. Of five members, 0 swaps with 4 and 1 with 3, and the middle one stays.
void CGroupArray::Reverse()
{
    ForAll(*m_pMembers, [](CGeo* p) { p->Reverse(); });
    CGeoArray& a = *m_pMembers;
    for (INT_PTR i = 0, j = a.GetSize() - 1; i < j; ++i, --j) {
        CGeo* t = a.GetAt(i);
        a.SetAt(i, a.GetAt(j));
        a.SetAt(j, t);
    }
}

int CGroupArray::GetObjectCount() const
{
    // The group counts itself: with three members that answer 1 each, the result is 4.
    return 1 + SumOver(*m_pMembers, [](CGeo* p) { return p->GetObjectCount(); });
}

void CGroupArray::SetColor(COLORREF color) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetColor(color); }); }

// Bit 0 is the visibility and 0x1000 asks for it to be passed down. So 1 shows only this group,
// 0x1001 shows it with everything below, and 0x1000 hides all of it. The flags go on unchanged,
// which lets nested groups pass them down in turn.
void CGroupArray::SetVisible(int flags)
{
    m_Visible = flags & 1;
    if (flags & 0x1000)
        ForAll(*m_pMembers, [&](CGeo* p) { p->SetVisible(flags); });
}

// The mark goes to the members and not to the group itself. After marking a tree this way,
// RemoveMarked therefore empties nested groups but leaves the groups in place, unless they were
// marked by other means.
void CGroupArray::SetRemoveMark(int mark) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetRemoveMark(mark); }); }
void CGroupArray::SetExtraAttribute(int value) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetExtraAttribute(value); }); }
void CGroupArray::BuildTriangleTree() { ForAll(*m_pMembers, [](CGeo* p) { p->BuildTriangleTree(); }); }
void CGroupArray::FreeTriangleTree() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeTriangleTree(); }); }
void CGroupArray::Triangulate(const CTriParams& params) { ForAll(*m_pMembers, [&](CGeo* p) { p->Triangulate(params); }); }
CBox3D CGroupArray::GetBoundingBox() const { return m_pMembers->GetBox(); }
int CGroupArray::GetPatchCount() const { return SumOver(*m_pMembers, [](CGeo* p) { return p->GetPatchCount(); }); }
int CGroupArray::GetFacetCount() const { return SumOver(*m_pMembers, [](CGeo* p) { return p->GetFacetCount(); }); }

int CGroupArray::CountKindOf(const CRuntimeClass* pClass) const
{
    return CountKindOfMembers(*m_pMembers, pClass);
}

CGeo* CGroupArray::GetNthKindOf(const CRuntimeClass* pClass, int n)
{
    return GetNthKindOfMembers(*m_pMembers, pClass, n);
}

CVertex CGroupArray::GetClosestPointTo(const CGeo& other) const { return ClosestPointOfMembers(*m_pMembers, other); }

double CGroupArray::GetMeasure(int kind, double a, double b, double c) const
{
    return MeasureOfMembers(*m_pMembers, kind, a, b, c);
}

// The group asks its members and adds nothing for itself, so a search for a group class does not
// return the nested groups that CountKindOf counts.
CGeoArray* CGroupArray::CollectKindOf(const CRuntimeClass* pClass)
{
    return CollectArrays(*m_pMembers, [&](CGeo* p) { return p->CollectKindOf(pClass); });
}

CGeoList* CGroupArray::CollectKindOfList(const CRuntimeClass* pClass)
{
    return CollectLists(*m_pMembers, [&](CGeo* p) { return p->CollectKindOfList(pClass); });
}

CGeoArray* CGroupArray::CollectTypeCode(int code)
{
    return CollectArrays(*m_pMembers, [&](CGeo* p) { return p->CollectTypeCode(code); });
}

CGeoList* CGroupArray::CollectTypeCodeList(int code)
{
    return CollectLists(*m_pMembers, [&](CGeo* p) { return p->CollectTypeCodeList(code); });
}

// Nested groups answer with their contents, so the tree comes back flat, without the groups.
CGeoArray* CGroupArray::CollectAll()
{
    return CollectArrays(*m_pMembers, [](CGeo* p) { return p->CollectAll(); });
}

CGeoList* CGroupArray::CollectAllList()
{
    return CollectLists(*m_pMembers, [](CGeo* p) { return p->CollectAllList(); });
}

// Deletes marked members with all they contain and looks for marks inside the others. The group's
// own mark is not tested; that is up to whoever holds it.
void CGroupArray::RemoveMarked()
{
    CGeoArray& a = *m_pMembers;
    // Runs from the end because RemoveAt moves the later entries down: removing entry 2 leaves
    // entries 0 and 1, still to be visited, where they are.
    for (INT_PTR i = a.GetSize() - 1; i >= 0; --i) {
        CGeo* p = a.GetAt(i);
        if (!p)
            continue;
        if (p->m_RemoveMark != 0) {
            a.RemoveAt(i);
            delete p;
        } else {
            p->RemoveMarked();
        }
    }
}

void CGroupArray::FlipNormal() { ForAll(*m_pMembers, [](CGeo* p) { p->FlipNormal(); }); }
void CGroupArray::Transform(const CTransMatrix& m) { m_pMembers->Transform(m); }
void CGroupArray::ReduceDegree() { ForAll(*m_pMembers, [](CGeo* p) { p->ReduceDegree(); }); }
void CGroupArray::CropToTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->CropToTrimLoops(); }); }
void CGroupArray::NormalizeTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->NormalizeTrimLoops(); }); }
void CGroupArray::ClampTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->ClampTrimLoops(); }); }
void CGroupArray::ReverseU() { ForAll(*m_pMembers, [](CGeo* p) { p->ReverseU(); }); }
void CGroupArray::ReverseV() { ForAll(*m_pMembers, [](CGeo* p) { p->ReverseV(); }); }

void CGroupArray::CutByPlanes(const CVertexArray& points, const CVektor& normal)
{
    ForAll(*m_pMembers, [&](CGeo* p) { p->CutByPlanes(points, normal); });
}

void CGroupArray::MapDistanceFromLine(const CLine& line, const CVektor& direction)
{
    ForAll(*m_pMembers, [&](CGeo* p) { p->MapDistanceFromLine(line, direction); });
}

// Builds a new group of the same name that the caller owns, with converted members, or copies of
// those that have no converted form. The group itself stays unchanged. Null entries are dropped,
// whereas the copy constructor keeps them.
CGeo* CGroupArray::ToBezier(double tolerance) const
{
    auto* group = new CGroupArray(m_Name);
    try {
        m_pMembers->ForEachMember(
            [&](CGeo* p) { group->m_pMembers->Add(ConvertedOrCopy(*p, true, tolerance)); });
    } catch (...) {
        // Deleting the unfinished group also deletes the members converted so far.
        delete group;
        throw;
    }
    return group;
}

CGeo* CGroupArray::ToNurbs() const
{
    auto* group = new CGroupArray(m_Name);
    try {
        // The 0.0 only fills the tolerance parameter, which this conversion does not use.
        m_pMembers->ForEachMember([&](CGeo* p) { group->m_pMembers->Add(ConvertedOrCopy(*p, false, 0.0)); });
    } catch (...) {
        delete group;
        throw;
    }
    return group;
}

int CGroupArray::NumberName(const CString& prefix, int index) { return NumberMembers(*m_pMembers, prefix, index); }

CVertexMatrix* CGroupArray::ToPolylineMatrix(int count, double tolerance, double step) const
{
    return PolylinesOfMembers(*m_pMembers, count, tolerance, step);
}

CVertexMatrix* CGroupArray::GetCutPolylines(int plane) const { return CutPolylinesOfMembers(*m_pMembers, plane); }

// ---- CGroupList ----

CGroupList::CGroupList() : m_pMembers(new CGeoList) {}

CGroupList::CGroupList(const CString& name) : CGroup(name), m_pMembers(new CGeoList) {}

// Copies the objects, so the source keeps its own; the constructor with CGeoShallow below does
// not.
CGroupList::CGroupList(const CGeoArray& src, const CString& name) : CGroup(name), m_pMembers(new CGeoList(src)) {}

CGroupList::CGroupList(const CGeoList& src, const CString& name) : CGroup(name), m_pMembers(new CGeoList(src)) {}

// The group takes the very objects that src points to and will delete them. The source array must
// be emptied with RemoveAll before it is destroyed, or they would be deleted twice.
CGroupList::CGroupList(const CGeoArray& src, CGeoShallow, const CString& name)
    : CGroup(name), m_pMembers(new CGeoList(src, GEO_SHALLOW))
{
}

// Takes over the list itself, with its members; null gives an empty group.
CGroupList::CGroupList(CGeoList* members, const CString& name)
    : CGroup(name), m_pMembers(members ? members : new CGeoList)
{
}

CGroupList::CGroupList(const CGroupList& src) : CGroup(src), m_pMembers(new CGeoList(*src.m_pMembers)) {}

CGroupList& CGroupList::operator=(const CGroupList& src)
{
    if (this != &src) {
        auto* copy = new CGeoList(*src.m_pMembers);
        CGroup::operator=(src);
        delete m_pMembers;
        m_pMembers = copy;
    }
    return *this;
}

CGroupList::~CGroupList()
{
    delete m_pMembers;
}

void CGroupList::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    m_pMembers->Serialize(ar);
}

int CGroupList::IsGroupList() const { return 1; }

void CGroupList::FreeMesh() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeMesh(); }); }
void CGroupList::FreeCutSeries() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeCutSeries(); }); }

// Same result as for the array, but the list is rebuilt: the pointers are gathered from tail to
// head and added again in that order.
void CGroupList::Reverse()
{
    ForAll(*m_pMembers, [](CGeo* p) { p->Reverse(); });
    CGeoList& l = *m_pMembers;
    std::vector<CGeo*> order;
    // Reserving first means that the vector cannot run out of memory later, once the list has been
    // emptied.
    order.reserve(size_t(l.GetCount()));
    for (POSITION pos = l.GetTailPosition(); pos != nullptr;)
        order.push_back(l.GetPrev(pos));
    // Drops the list's nodes only; the objects live on in order.
    l.RemoveAll();
    for (CGeo* p : order)
        l.AddTail(p);
}

int CGroupList::GetObjectCount() const
{
    return 1 + SumOver(*m_pMembers, [](CGeo* p) { return p->GetObjectCount(); });
}

void CGroupList::SetColor(COLORREF color) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetColor(color); }); }

void CGroupList::SetVisible(int flags)
{
    m_Visible = flags & 1;
    if (flags & 0x1000)
        ForAll(*m_pMembers, [&](CGeo* p) { p->SetVisible(flags); });
}

void CGroupList::SetRemoveMark(int mark) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetRemoveMark(mark); }); }
void CGroupList::SetExtraAttribute(int value) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetExtraAttribute(value); }); }
void CGroupList::BuildTriangleTree() { ForAll(*m_pMembers, [](CGeo* p) { p->BuildTriangleTree(); }); }
void CGroupList::FreeTriangleTree() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeTriangleTree(); }); }
void CGroupList::Triangulate(const CTriParams& params) { ForAll(*m_pMembers, [&](CGeo* p) { p->Triangulate(params); }); }
CBox3D CGroupList::GetBoundingBox() const { return m_pMembers->GetBox(); }
int CGroupList::GetPatchCount() const { return SumOver(*m_pMembers, [](CGeo* p) { return p->GetPatchCount(); }); }
int CGroupList::GetFacetCount() const { return SumOver(*m_pMembers, [](CGeo* p) { return p->GetFacetCount(); }); }

int CGroupList::CountKindOf(const CRuntimeClass* pClass) const
{
    return CountKindOfMembers(*m_pMembers, pClass);
}

CGeo* CGroupList::GetNthKindOf(const CRuntimeClass* pClass, int n)
{
    return GetNthKindOfMembers(*m_pMembers, pClass, n);
}

CVertex CGroupList::GetClosestPointTo(const CGeo& other) const { return ClosestPointOfMembers(*m_pMembers, other); }

double CGroupList::GetMeasure(int kind, double a, double b, double c) const
{
    return MeasureOfMembers(*m_pMembers, kind, a, b, c);
}

CGeoArray* CGroupList::CollectKindOf(const CRuntimeClass* pClass)
{
    return CollectArrays(*m_pMembers, [&](CGeo* p) { return p->CollectKindOf(pClass); });
}

CGeoList* CGroupList::CollectKindOfList(const CRuntimeClass* pClass)
{
    return CollectLists(*m_pMembers, [&](CGeo* p) { return p->CollectKindOfList(pClass); });
}

CGeoArray* CGroupList::CollectTypeCode(int code)
{
    return CollectArrays(*m_pMembers, [&](CGeo* p) { return p->CollectTypeCode(code); });
}

CGeoList* CGroupList::CollectTypeCodeList(int code)
{
    return CollectLists(*m_pMembers, [&](CGeo* p) { return p->CollectTypeCodeList(code); });
}

CGeoArray* CGroupList::CollectAll()
{
    return CollectArrays(*m_pMembers, [](CGeo* p) { return p->CollectAll(); });
}

CGeoList* CGroupList::CollectAllList()
{
    return CollectLists(*m_pMembers, [](CGeo* p) { return p->CollectAllList(); });
}

// Same rule as in CGroupArray. GetPrev has already moved pos to the node before, so removing the
// current node does not break the walk.
void CGroupList::RemoveMarked()
{
    CGeoList& l = *m_pMembers;
    for (POSITION pos = l.GetTailPosition(); pos != nullptr;) {
        const POSITION current = pos;
        CGeo* p = l.GetPrev(pos);
        if (!p)
            continue;
        if (p->m_RemoveMark != 0) {
            l.RemoveAt(current);
            delete p;
        } else {
            p->RemoveMarked();
        }
    }
}

void CGroupList::FlipNormal() { ForAll(*m_pMembers, [](CGeo* p) { p->FlipNormal(); }); }
void CGroupList::Transform(const CTransMatrix& m) { m_pMembers->Transform(m); }
void CGroupList::ReduceDegree() { ForAll(*m_pMembers, [](CGeo* p) { p->ReduceDegree(); }); }
void CGroupList::CropToTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->CropToTrimLoops(); }); }
void CGroupList::NormalizeTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->NormalizeTrimLoops(); }); }
void CGroupList::ResetTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->ResetTrimLoops(); }); }
void CGroupList::ClampTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->ClampTrimLoops(); }); }
void CGroupList::ReverseU() { ForAll(*m_pMembers, [](CGeo* p) { p->ReverseU(); }); }
void CGroupList::ReverseV() { ForAll(*m_pMembers, [](CGeo* p) { p->ReverseV(); }); }

void CGroupList::CutByPlanes(const CVertexArray& points, const CVektor& normal)
{
    ForAll(*m_pMembers, [&](CGeo* p) {
        p->CutByPlanes(points, normal);
        // One step follows each member, and a nested CGroupList adds its own steps. A list with
        // one plain member and a nested list of three plain ones makes 1 + 3 + 1 = 5 steps.
        // CGroupArray reports none of its own.
        g_Progress.Command(PROGRESS_STEP);
    });
}

void CGroupList::MapDistanceFromLine(const CLine& line, const CVektor& direction)
{
    ForAll(*m_pMembers, [&](CGeo* p) { p->MapDistanceFromLine(line, direction); });
}

// As in CGroupArray::ToBezier, but the result is again a CGroupList, so the kind of container
// survives the conversion at each level.
CGeo* CGroupList::ToBezier(double tolerance) const
{
    auto* group = new CGroupList(m_Name);
    try {
        m_pMembers->ForEachMember(
            [&](CGeo* p) { group->m_pMembers->AddTail(ConvertedOrCopy(*p, true, tolerance)); });
    } catch (...) {
        delete group;
        throw;
    }
    return group;
}

CGeo* CGroupList::ToNurbs() const
{
    auto* group = new CGroupList(m_Name);
    try {
        m_pMembers->ForEachMember([&](CGeo* p) { group->m_pMembers->AddTail(ConvertedOrCopy(*p, false, 0.0)); });
    } catch (...) {
        delete group;
        throw;
    }
    return group;
}

int CGroupList::NumberName(const CString& prefix, int index) { return NumberMembers(*m_pMembers, prefix, index); }

// The caller owns the matrix and must be ready for null, which is the answer for an empty group.
CVertexMatrix* CGroupList::ToPolylineMatrix(int count, double tolerance, double step) const
{
    return PolylinesOfMembers(*m_pMembers, count, tolerance, step);
}

CVertexMatrix* CGroupList::GetCutPolylines(int plane) const { return CutPolylinesOfMembers(*m_pMembers, plane); }
