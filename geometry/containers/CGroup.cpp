/*
 * Implements named groups that behave as one geometry object: a group holds a container of
 * members, forwards a call to them and combines what they answer by summing, choosing, collecting
 * or building a new group. The template CGroupOf carries this for an array and a list form, and
 * the helpers in the unnamed namespace do the walking, so the two forms differ mainly in how
 * entries are stored and removed. Nested groups need no code of their own, because a member that
 * is a group receives the same call and forwards it again. The container owns the members, so
 * deleting or assigning a group deletes them unless the container was emptied before.
 */
#include "geometry/containers/CGroup.h"

#include <type_traits>
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"

#include <vector>

IMPLEMENT_SERIAL(CGroup, CGeo, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CGroupArray, CGroup, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CGroupList, CGroup, VERSIONABLE_SCHEMA | 0)

static const CopyGeoRegistration<CGroupArray> s_CopyGroupArray(
    COPYGEO_GROUPARRAY, [](const CGeo& g) { return g.IsKindOf(RUNTIME_CLASS(CGroupArray)); });
// Both tests use IsKindOf, so an object of a class derived from one of the two group classes
// matches as well, while a plain CGroup matches neither.
static const CopyGeoRegistration<CGroupList> s_CopyGroupList(
    COPYGEO_GROUPLIST, [](const CGeo& g) { return g.IsKindOf(RUNTIME_CLASS(CGroupList)); });

// ---- CGroup ----

CGroup::CGroup(const CString& name) : m_Name(name) {}

// The CGeo part starts from its defaults and is not copied; the name is what a copy takes over, in
// line with operator= below.
CGroup::CGroup(const CGroup& src) : CGeo(), m_Name(src.m_Name) {}

CGroup& CGroup::operator=(const CGroup& src)
{
    m_Name = src.m_Name;
    return *this;
}

void CGroup::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    // Storing and loading must keep the same order: the CGeo part, then the name, then the members
    // that CGroupOf appends.
    if (ar.IsStoring())
        ar << m_Name;
    else
        ar >> m_Name;
}

int CGroup::IsGroup() const { return 1; }
CString CGroup::GetName() const { return m_Name; }
void CGroup::SetName(const CString& name) { m_Name = name; }
// A plain group has no members, so the visit counts as completed; false is reserved for a visitor
// that stopped the walk.
bool CGroup::VisitMembers(const std::function<bool(CGeo&)>&) { return true; }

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

// n counts from 0 and, being captured by reference, holds how many matches are still to be passed
// over. Example with n = 5: a matching member lowers it to 4, a non-matching group with 3 matches
// inside answers null and lowers it to 1, and the second match after that is the result. This
// works only while a member's GetNthKindOf and CountKindOf agree on what they count. Null when
// there are too few matches.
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
            return;
        }
        if (CGeo* inner = p->GetNthKindOf(pClass, n))
            result = inner;
        else
            n -= p->CountKindOf(pClass);
    });
    return result;
}

// Asks each member for its point closest to other and keeps the one for which other.SignedDistance
// is least; on a tie the earlier member wins. Without members the answer is ORIGIN, which a caller
// cannot tell from a real result.
template <class C>
CVertex ClosestPointOfMembers(const C& members, const CGeo& other)
{
    CVertex best = ORIGIN;
    bool found = false;
    double bestDistance = 0.0;
    members.ForEachMember([&](CGeo* p) {
        const CVertex c = p->GetClosestPointTo(other);
        const double d = other.SignedDistance(c);
        // The found flag lets the first candidate in whatever its distance; compared with the
        // initial 0.0, a first distance of 5 would be refused.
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

// The index runs through the members like a thread: each gets the value the previous one returned,
// so a nested group uses up as many numbers as its members do. The group's own name stays as it
// is.
template <class C>
int NumberMembers(C& members, const CString& prefix, int index)
{
    members.ForEachMember([&](CGeo* p) { index = p->NumberName(prefix, index); });
    return index;
}

// Members that give no polyline leave no row, so a row index need not equal the member index. The
// matrix is made with the first row, hence null, not an empty matrix, when no member answers. The
// caller owns the result.
template <class C>
CVertexMatrix* PolylinesOfMembers(const C& members, int count, double tolerance, double step)
{
    std::unique_ptr<CVertexMatrix> result;
    members.ForEachMember([&](CGeo* p) {
        std::unique_ptr<CVertexArray> row(p->ToPolyline(count, tolerance, step));
        if (!row)
            return;
        if (!result)
            result = std::make_unique<CVertexMatrix>();
        result->Add(std::move(row));
    });
    return result.release();
}

template <class C>
CVertexMatrix* CutPolylinesOfMembers(const C& members, int plane)
{
    std::unique_ptr<CVertexMatrix> result;
    members.ForEachMember([&](CGeo* p) {
        std::unique_ptr<CVertexMatrix> rows(p->GetCutPolylines(plane));
        if (!rows)
            return;
        if (!result) {
            // The first answer is taken over whole, which saves moving its rows.
            result = std::move(rows);
            return;
        }
        // The rows move into the result one by one; the emptied matrix is
        // freed.
        for (INT_PTR i = 0; i < rows->GetSize(); ++i) {
            std::unique_ptr<CVertexArray> row(rows->GetAt(i));
            // The slot is cleared before the row goes on to the result; otherwise rows would still
            // hold the array and free it a second time when it is destroyed.
            rows->SetAt(i, nullptr);
            result->Add(std::move(row));
        }
    });
    return result.release();
}

// A member's converted form, or a plain copy where it gives none.
std::unique_ptr<CGeo> ConvertedOrCopy(const CGeo& member, bool toBezier, double tolerance)
{
    std::unique_ptr<CGeo> converted(toBezier ? member.ToBezier(tolerance) : member.ToNurbs());
    // CopyGeo gives null for an object it does not copy; the new group then gets a null entry,
    // which ForEachMember skips.
    return converted ? std::move(converted) : std::unique_ptr<CGeo>(CopyGeo(member));
}

// Reverses the order of the members.
void ReverseOrder(CGeoArray& a)
{
    // Swaps from both ends towards the middle, null entries included. With 5 entries, 0 and 4
    // change places, then 1 and 3, and entry 2 stays; for an empty array j starts at -1 and
    // nothing happens.
    for (INT_PTR i = 0, j = a.GetSize() - 1; i < j; ++i, --j) {
        CGeo* t = a.GetAt(i);
        a.SetAt(i, a.GetAt(j));
        a.SetAt(j, t);
    }
}

void ReverseOrder(CGeoList& l)
{
    std::vector<CGeo*> order;
    // The memory for the pointers is taken before the list is touched, so a failure here leaves
    // the list as it was.
    order.reserve(size_t(l.GetCount()));
    for (POSITION pos = l.GetTailPosition(); pos != nullptr;)
        order.push_back(l.GetPrev(pos));
    // RemoveAll drops the entries but does not delete the objects; until they are added again,
    // order is what still knows them.
    l.RemoveAll();
    for (CGeo* p : order)
        l.AddTail(p);
}

// Walks the members from the last to the first: a marked member is deleted
// and removed, any other removes its own marked members.
void RemoveMarkedMembers(CGeoArray& a)
{
    // Going downwards matters: RemoveAt shifts just the entries behind i, which were already
    // visited, so none is skipped.
    for (INT_PTR i = a.GetSize() - 1; i >= 0; --i) {
        CGeo* p = a.GetAt(i);
        if (!p)
            continue;
        if (p->m_RemoveMark != 0) {
            // Taken out before it is deleted, so that the array never holds a pointer to a freed
            // object.
            a.RemoveAt(i);
            delete p;
        } else {
            p->RemoveMarked();
        }
    }
}

void RemoveMarkedMembers(CGeoList& l)
{
    for (POSITION pos = l.GetTailPosition(); pos != nullptr;) {
        const POSITION current = pos;
        // GetPrev moves pos on to the preceding entry, so pos stays valid when current is removed
        // below.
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

// This overload and the next give ConvertedGroup one name for the array's Add and the list's
// AddTail.
void AddMember(CGeoArray& a, std::unique_ptr<CGeo> p)
{
    a.Add(std::move(p));
}

void AddMember(CGeoList& l, std::unique_ptr<CGeo> p)
{
    l.AddTail(std::move(p));
}

// A new group of the same class and name whose members are the members'
// converted forms (or plain copies where they give none).
template <class GROUP, class MEMBERS>
GROUP* ConvertedGroup(const CString& name, const MEMBERS& members, bool toBezier, double tolerance)
{
    // The unique_ptr keeps the unfinished group, so a conversion that throws frees it with the
    // members added so far. Null entries of the source are not carried over.
    auto group = std::make_unique<GROUP>(name);
    members.ForEachMember(
        [&](CGeo* p) { AddMember(group->GetMembers(), ConvertedOrCopy(*p, toBezier, tolerance)); });
    return group.release();
}

} // namespace

// ---- forwarding shared by the two group classes ----

template <class GROUP, class MEMBERS>
CGroupOf<GROUP, MEMBERS>::CGroupOf(std::unique_ptr<MEMBERS> members, const CString& name)
    : CGroup(name), m_pMembers(members ? std::move(members) : std::make_unique<MEMBERS>())
{
}

template <class GROUP, class MEMBERS>
CGroupOf<GROUP, MEMBERS>::CGroupOf(const CGroupOf& src)
    : CGroup(src), m_pMembers(std::make_unique<MEMBERS>(*src.m_pMembers))
{
}

template <class GROUP, class MEMBERS>
void CGroupOf<GROUP, MEMBERS>::Assign(const CGroupOf& src)
{
    if (this != &src) {
        // The members are copied before anything changes, so a failed copy leaves this group as it
        // was. The old members are deleted when the new container takes their place, which makes
        // pointers to them invalid.
        auto copy = std::make_unique<MEMBERS>(*src.m_pMembers);
        CGroup::operator=(src);
        m_pMembers = std::move(copy);
    }
}

// Destroying the container deletes the members it still holds; a group with borrowed members must
// have its container emptied with RemoveAll first.
template <class GROUP, class MEMBERS>
CGroupOf<GROUP, MEMBERS>::~CGroupOf() = default;

template <class GROUP, class MEMBERS>
void CGroupOf<GROUP, MEMBERS>::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CGroup::Serialize(ar);
        m_pMembers->Serialize(ar);
        return;
    }
    // The members keep themselves when their part is damaged; the name is
    // put back too, so that the whole group stays as it was.
    const CString name = m_Name;
    try {
        CGroup::Serialize(ar);
        m_pMembers->Serialize(ar);
    } catch (...) {
        m_Name = name;
        throw;
    }
}

template <class GROUP, class MEMBERS>
bool CGroupOf<GROUP, MEMBERS>::VisitMembers(const std::function<bool(CGeo&)>& visit)
{
    // Resolved at compile time, since the index calls exist for the array and the POSITION calls
    // for the list. Only direct members are visited; a visitor that wants the contents of a nested
    // group has to descend itself.
    if constexpr (std::is_same_v<MEMBERS, CGeoArray>) {
        for (INT_PTR i = 0; i < m_pMembers->GetSize(); ++i)
            if (CGeo* p = m_pMembers->GetAt(i); p && !visit(*p))
                return false;
    } else {
        for (POSITION pos = m_pMembers->GetHeadPosition(); pos != nullptr;)
            if (CGeo* p = m_pMembers->GetNext(pos); p && !visit(*p))
                return false;
    }
    return true;
}

// Shortens the heads of the definitions below: GROUP_OF(int)::GetPatchCount() defines that method
// of CGroupOf<GROUP, MEMBERS>. The bodies can use GROUP and MEMBERS, as ToBezier does.
#define GROUP_OF(result) template <class GROUP, class MEMBERS> result CGroupOf<GROUP, MEMBERS>

GROUP_OF(void)::FreeMesh() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeMesh(); }); }
GROUP_OF(void)::FreeCutSeries() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeCutSeries(); }); }

// Reversing a chain takes both steps: A to B, B to C first becomes B to A, C to B, and the new
// order then makes it C to B, B to A, which is connected again.
GROUP_OF(void)::Reverse()
{
    ForAll(*m_pMembers, [](CGeo* p) { p->Reverse(); });
    ReverseOrder(*m_pMembers);
}

GROUP_OF(int)::GetObjectCount() const
{
    // The group counts itself too: with two leaves and a nested group of three leaves, each leaf
    // answering 1, the result is 1 + 2 + (1 + 3) = 7.
    return 1 + SumOver(*m_pMembers, [](CGeo* p) { return p->GetObjectCount(); });
}

GROUP_OF(void)::SetColor(COLORREF color) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetColor(color); }); }

// Bit 0 is kept in the group itself; the members hear of the call only when 0x1000 is set. They
// receive the flags unchanged, so nested groups pass them on as well: 0x1001 reaches the whole
// tree, 1 just this group.
GROUP_OF(void)::SetVisible(int flags)
{
    m_Visible = flags & 1;
    if (flags & 0x1000)
        ForAll(*m_pMembers, [&](CGeo* p) { p->SetVisible(flags); });
}

// The mark goes to the members and not to the group's own m_RemoveMark. A later RemoveMarked on an
// enclosing group therefore empties a nested group marked this way but keeps the empty group.
GROUP_OF(void)::SetRemoveMark(int mark) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetRemoveMark(mark); }); }
GROUP_OF(void)::SetExtraAttribute(int value) { ForAll(*m_pMembers, [&](CGeo* p) { p->SetExtraAttribute(value); }); }
GROUP_OF(void)::BuildTriangleTree() { ForAll(*m_pMembers, [](CGeo* p) { p->BuildTriangleTree(); }); }
GROUP_OF(void)::FreeTriangleTree() { ForAll(*m_pMembers, [](CGeo* p) { p->FreeTriangleTree(); }); }
GROUP_OF(void)::Triangulate(const CTriParams& params) { ForAll(*m_pMembers, [&](CGeo* p) { p->Triangulate(params); }); }
GROUP_OF(CBox3D)::GetBoundingBox() const { return m_pMembers->GetBox(); }
GROUP_OF(int)::GetPatchCount() const { return SumOver(*m_pMembers, [](CGeo* p) { return p->GetPatchCount(); }); }
GROUP_OF(int)::GetFacetCount() const { return SumOver(*m_pMembers, [](CGeo* p) { return p->GetFacetCount(); }); }

// The group itself is not counted, even when it is of the class.
GROUP_OF(int)::CountKindOf(const CRuntimeClass* pClass) const
{
    return CountKindOfMembers(*m_pMembers, pClass);
}

GROUP_OF(CGeo*)::GetNthKindOf(const CRuntimeClass* pClass, int n)
{
    return GetNthKindOfMembers(*m_pMembers, pClass, n);
}

GROUP_OF(CVertex)::GetClosestPointTo(const CGeo& other) const
{
    return ClosestPointOfMembers(*m_pMembers, other);
}

GROUP_OF(double)::GetMeasure(int kind, double a, double b, double c) const
{
    return MeasureOfMembers(*m_pMembers, kind, a, b, c);
}

// Differs from CountKindOf for nested groups: a member group is never collected itself, since its
// override asks its members in turn. Searching for CGroupArray, a nested CGroupArray of plain
// leaves counts as 1 but is not in the collected array. The answer shares the objects, so release
// it with DeleteBorrowed.
GROUP_OF(CGeoArray*)::CollectKindOf(const CRuntimeClass* pClass)
{
    return CollectArrays(*m_pMembers, [&](CGeo* p) { return p->CollectKindOf(pClass); });
}

GROUP_OF(CGeoList*)::CollectKindOfList(const CRuntimeClass* pClass)
{
    return CollectLists(*m_pMembers, [&](CGeo* p) { return p->CollectKindOfList(pClass); });
}

// The type code of the group itself is not compared; the leaves decide.
GROUP_OF(CGeoArray*)::CollectTypeCode(int code)
{
    return CollectArrays(*m_pMembers, [&](CGeo* p) { return p->CollectTypeCode(code); });
}

GROUP_OF(CGeoList*)::CollectTypeCodeList(int code)
{
    return CollectLists(*m_pMembers, [&](CGeo* p) { return p->CollectTypeCodeList(code); });
}

GROUP_OF(CGeoArray*)::CollectAll() { return m_pMembers->CollectAll(); }
GROUP_OF(CGeoList*)::CollectAllList() { return m_pMembers->CollectAllList(); }
GROUP_OF(void)::RemoveMarked() { RemoveMarkedMembers(*m_pMembers); }
GROUP_OF(void)::FlipNormal() { ForAll(*m_pMembers, [](CGeo* p) { p->FlipNormal(); }); }
GROUP_OF(void)::Transform(const CTransMatrix& m) { m_pMembers->Transform(m); }
GROUP_OF(void)::ReduceDegree() { ForAll(*m_pMembers, [](CGeo* p) { p->ReduceDegree(); }); }
GROUP_OF(void)::CropToTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->CropToTrimLoops(); }); }
GROUP_OF(void)::NormalizeTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->NormalizeTrimLoops(); }); }
GROUP_OF(void)::ClampTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->ClampTrimLoops(); }); }
GROUP_OF(void)::ReverseU() { ForAll(*m_pMembers, [](CGeo* p) { p->ReverseU(); }); }
GROUP_OF(void)::ReverseV() { ForAll(*m_pMembers, [](CGeo* p) { p->ReverseV(); }); }

GROUP_OF(void)::MapDistanceFromLine(const CLine& line, const CVektor& direction)
{
    ForAll(*m_pMembers, [&](CGeo* p) { p->MapDistanceFromLine(line, direction); });
}

// The caller owns the new group. A nested group is converted through its own ToBezier, so the
// structure of the tree is kept.
GROUP_OF(CGeo*)::ToBezier(double tolerance) const
{
    return ConvertedGroup<GROUP>(m_Name, *m_pMembers, true, tolerance);
}

GROUP_OF(CGeo*)::ToNurbs() const
{
    // The 0.0 is not used: ConvertedOrCopy passes the tolerance to ToBezier alone.
    return ConvertedGroup<GROUP>(m_Name, *m_pMembers, false, 0.0);
}

GROUP_OF(int)::NumberName(const CString& prefix, int index) { return NumberMembers(*m_pMembers, prefix, index); }

GROUP_OF(CVertexMatrix*)::ToPolylineMatrix(int count, double tolerance, double step) const
{
    return PolylinesOfMembers(*m_pMembers, count, tolerance, step);
}

GROUP_OF(CVertexMatrix*)::GetCutPolylines(int plane) const { return CutPolylinesOfMembers(*m_pMembers, plane); }

#undef GROUP_OF

// The template's methods are defined in this source file, so they exist for other sources only
// through these two instantiations. Another container type would need its own line here, and
// VisitMembers treats whatever is not a CGeoArray as a list.
template class CGroupOf<CGroupArray, CGeoArray>;
template class CGroupOf<CGroupList, CGeoList>;

// ---- CGroupArray ----

CGroupArray::CGroupArray() : CGroupOf(nullptr) {}

CGroupArray::CGroupArray(const CString& name) : CGroupOf(nullptr, name) {}

CGroupArray::CGroupArray(std::unique_ptr<CGeoArray> members, const CString& name)
    : CGroupOf(std::move(members), name)
{
}

// Takes over the container and its members, so it must come from new and the caller must not
// delete it; null gives an empty group.
CGroupArray::CGroupArray(CGeoArray* members) : CGroupOf(std::unique_ptr<CGeoArray>(members)) {}

CGroupArray::CGroupArray(CGeoArray* members, const CString& name)
    : CGroupOf(std::unique_ptr<CGeoArray>(members), name)
{
}

CGroupArray::CGroupArray(const CGroupArray& src) : CGroupOf(src) {}

CGroupArray& CGroupArray::operator=(const CGroupArray& src)
{
    Assign(src);
    return *this;
}

int CGroupArray::IsGroupArray() const { return 1; }

void CGroupArray::CutByPlanes(const CVertexArray& points, const CVektor& normal)
{
    ForAll(*m_pMembers, [&](CGeo* p) { p->CutByPlanes(points, normal); });
}

// ---- CGroupList ----

CGroupList::CGroupList() : CGroupOf(nullptr) {}

CGroupList::CGroupList(const CString& name) : CGroupOf(nullptr, name) {}

// Copies the objects, so src keeps its own; the CGeoShallow form below shares them instead.
CGroupList::CGroupList(const CGeoArray& src, const CString& name) : CGroupOf(std::make_unique<CGeoList>(src), name)
{
}

CGroupList::CGroupList(const CGeoList& src, const CString& name) : CGroupOf(std::make_unique<CGeoList>(src), name)
{
}

// The shared list takes the members' place only once the group stands: a
// group that failed to build must not delete objects that it borrows.
CGroupList::CGroupList(const CGeoArray& src, CGeoShallow, const CString& name) : CGroupOf(nullptr, name)
{
    // From here on the list points to objects of src, and its destructor would delete them: call
    // RemoveAll on the members before the group is destroyed or assigned to.
    m_pMembers = std::make_unique<CGeoList>(src, GEO_SHALLOW);
}

CGroupList::CGroupList(std::unique_ptr<CGeoList> members, const CString& name) : CGroupOf(std::move(members), name)
{
}

CGroupList::CGroupList(CGeoList* members, const CString& name) : CGroupOf(std::unique_ptr<CGeoList>(members), name) {}

CGroupList::CGroupList(const CGroupList& src) : CGroupOf(src) {}

CGroupList& CGroupList::operator=(const CGroupList& src)
{
    Assign(src);
    return *this;
}

int CGroupList::IsGroupList() const { return 1; }

void CGroupList::ResetTrimLoops() { ForAll(*m_pMembers, [](CGeo* p) { p->ResetTrimLoops(); }); }

void CGroupList::CutByPlanes(const CVertexArray& points, const CVektor& normal)
{
    ForAll(*m_pMembers, [&](CGeo* p) {
        p->CutByPlanes(points, normal);
        // One step after each non-null member, which the array form does not report. A nested
        // CGroupList adds steps for its own members: two leaves and a nested list of three give 3
        // + 3 = 6 steps from this method.
        g_Progress.Command(PROGRESS_STEP);
    });
}
