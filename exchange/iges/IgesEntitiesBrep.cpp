// Parameter readers and builders of the boundary representation: vertex
// lists (502), edge lists (504), loops (508), faces (510), shells (514) and
// manifold solids (186). A solid becomes a group of shells, a shell a group
// of faces, a face a trimmed copy of its surface.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "exchange/iges/IgesTrimming.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CBox3D.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/curves/CurveChaining.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CSpline.h"
#include "geometry/surfaces/CSurface.h"

static const IgesEntityTypeRegistration s_Solid({IGES_MANIFOLD_SOLID, "manifold solid B-rep object", 1,
                                                 &CIGSFile::ReadT186});
static const IgesEntityTypeRegistration s_VertexList({IGES_VERTEX_LIST, "vertex list", 1, &CIGSFile::ReadT502});
static const IgesEntityTypeRegistration s_EdgeList({IGES_EDGE_LIST, "edge list", 2, &CIGSFile::ReadT504});
static const IgesEntityTypeRegistration s_Loop({IGES_LOOP, "loop", 2, &CIGSFile::ReadT508});
static const IgesEntityTypeRegistration s_Face({IGES_FACE, "face", 5, &CIGSFile::ReadT510});
static const IgesEntityTypeRegistration s_Shell({IGES_SHELL, "shell", 1, &CIGSFile::ReadT514});

namespace {
// Least characters of the repeated fields (a digit and a delimiter each):
// a vertex (3 reals), an edge (5 fields), an edge use (5 fields), a face
// or void pair (2 fields).
constexpr int kVertexLeastBytes = 6;
constexpr int kEdgeLeastBytes = 10;
constexpr int kEdgeUseLeastBytes = 10;
constexpr int kPairLeastBytes = 4;

// Side codes of the control net's first and last row (start and end of
// the profile).
constexpr int kSideProfileStart = 6;
constexpr int kSideProfileEnd = 2;
// How far a cylinder or cone reaches beyond its face's loops along the axis.
constexpr double kAxialMargin = 1.0;
// A cone reaches at most this share of the way from its loops towards its
// apex: beyond the apex lies the other nappe, whose normal points the
// other way.
constexpr double kApexShare = 0.5;

// A cylinder or cone (built at a fixed height) cut to reach a margin beyond
// the loops at both ends along its axis, short of a cone's apex; then
// turned so that v runs along the axis and the normal points away from the
// axis.
void FitAxialSurface(CSurface& surface, const CIgesRevolvedAnalytic& analytic, const CGeoArray& loops,
                     bool cone)
{
    if (loops.GetSize() == 0)
        return;
    CBox3D box = loops[0]->GetBoundingBox();
    for (INT_PTR i = 1; i < loops.GetSize(); ++i)
        box.Union(loops[i]->GetBoundingBox());
    const CVektor a = Normalize(analytic.m_Axis);
    box.AlignToDirection(a);
    // The same margin at both ends, short of a cone's apex.
    double margin = kAxialMargin;
    const double slope = cone ? std::tan(analytic.m_Size[1]) : 0.0;
    bool atApex = false;
    if (slope != 0.0 && std::isfinite(slope)) {
        // The radius R + (z - zL) * slope along the axis is 0 at the apex.
        const double apex = DotProduct(analytic.m_Location - ORIGIN, a) - analytic.m_Size[0] / slope;
        const double toApex = slope > 0.0 ? box.zmin - apex : apex - box.zmax;
        if (toApex > 0.0)
            margin = std::min(margin, kApexShare * toApex);
        else
            atApex = true; // loops that reach the apex end the surface there
        if (atApex && slope > 0.0)
            box.zmin = apex;
        else if (atApex)
            box.zmax = apex;
    }
    const double below = atApex && slope > 0.0 ? 0.0 : margin;
    const double above = atApex && slope < 0.0 ? 0.0 : margin;
    const CPlane lower(ORIGIN + (box.zmin - below) * a, a);
    const CPlane upper(ORIGIN + (box.zmax + above) * a, a);
    surface.SnapEdgeToPlane(&lower, kSideProfileStart);
    surface.SnapEdgeToPlane(&upper, kSideProfileEnd);
    // Both tests halfway along the axis, away from an apex.
    const CBox2D knots = surface.GetKnotBounds();
    const double middle[2] = {knots.xmin, 0.5 * (knots.ymin + knots.ymax)};
    if (DotProduct(surface.DerivativeVAt(CVertex(middle[0], middle[1], 0.0)), a) < 0.0)
        surface.ReverseV();
    // Away from the axis: the point's offset from its foot on the axis.
    const CVertex at = surface.PointAtUV(middle);
    const CVektor offset = (at - analytic.m_Location) - a * DotProduct(at - analytic.m_Location, a);
    if (DotProduct(surface.NormalAtUV(middle), offset) < 0.0)
        surface.ReverseU();
}


// An edge's curve whose end lies this close to the edge's vertex (as a share
// of the curve's extent) is ended at the vertex. A sender may write the
// curves of a body within a tolerance of its own: a line that ends where the
// neighbouring face's plane is and a spline that ends at the vertex between
// them. Ended at the vertex, every loop through the vertex has its corner
// there, and no loop gets a short gap step that no other face shares.
constexpr double kVertexSnapShare = 0.1;
// A control point within this share of the snapping reach of the curve's
// end is the end (the curve interpolates its end control points). An end
// within it of its vertex is left as the file wrote it: moving it changes
// nothing a tolerance sees.
constexpr double kEndControlShare = 1e-6;

// Ends the curve (a spline that interpolates its end control points) at the
// vertices given, each one near enough to its end and not already there.
void EndAtVertices(CGeo& curve, const CVertex* start, const CVertex* end)
{
    auto* spline = dynamic_cast<CSpline*>(&curve);
    if (!spline || spline->m_PointCount < 2 || !spline->m_pPoints)
        return;
    const double reach = kVertexSnapShare * VectorLength(spline->GetBoundingBox().GetSize());
    const CVertex ends[2] = {spline->GetStartPoint(), spline->GetEndPoint()};
    const CVertex* vertices[2] = {start, end};
    const int controls[2] = {0, spline->m_PointCount - 1};
    for (int k = 0; k < 2; ++k) {
        const double gap = vertices[k] ? PointDistance(ends[k], *vertices[k]) : 0.0;
        if (!vertices[k] || !(gap <= reach) || gap <= kEndControlShare * reach)
            continue;
        const CVertex was = spline->GetControlPoint(controls[k]);
        if (PointDistance(was, ends[k]) > kEndControlShare * reach)
            continue;
        spline->SetControlPoint(controls[k], *vertices[k]);
        const CVertex now = k == 0 ? spline->GetStartPoint() : spline->GetEndPoint();
        if (PointDistance(now, *vertices[k]) > kEndControlShare * reach)
            spline->SetControlPoint(controls[k], was); // the end did not follow its control point
    }
    spline->FreeDisplayCache();
}

// Reads count pairs of a required pointer and a flag of at least 0.
int ReadPointerFlagPairs(CIGSFile& file, int count, std::vector<int>& pointers, std::vector<int>& flags)
{
    if (!file.IsCountPlausible(count, kPairLeastBytes))
        return 0;
    pointers.resize(size_t(count));
    flags.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        if (!file.ReadPointer(pointers[size_t(i)]) || !file.ReadInteger(flags[size_t(i)]) || flags[size_t(i)] < 0)
            return 0;
    return 1;
}

// A copy of the entry's geometry, reversed in v when the flag says so.
std::unique_ptr<CGeo> OrientedCopy(CIgesDirectory* directory, int index, int orientation)
{
    std::unique_ptr<CGeo> copy(IgesCopyOfEntry(directory, index));
    if (copy && orientation == IGES_ORIENTATION_REVERSED)
        copy->ReverseV();
    return copy;
}
} // namespace

// ---------------------------------------------------------------------------
// 502 vertex list
// ---------------------------------------------------------------------------

int CIGSFile::ReadT502(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int count = 0;
    if (!ReadInteger(count) || count < 1 || !IsCountPlausible(count, kVertexLeastBytes))
        return 0;
    auto item = std::make_unique<CIgesT502>();
    item->m_Points.resize(size_t(count));
    for (CVertex& p : item->m_Points)
        if (!ReadPoint(p))
            return 0;
    entry.m_pItem = item.release();
    return 1;
}

// ---------------------------------------------------------------------------
// 504 edge list
// ---------------------------------------------------------------------------

int CIGSFile::ReadT504(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int count = 0;
    if (!ReadInteger(count) || count < 1 || !IsCountPlausible(count, kEdgeLeastBytes))
        return 0;
    auto item = std::make_unique<CIgesT504>();
    item->m_Curves.resize(size_t(count));
    item->m_Starts.resize(size_t(count));
    item->m_Ends.resize(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i) {
        CIgesT504::VertexRef& start = item->m_Starts[i];
        CIgesT504::VertexRef& end = item->m_Ends[i];
        if (!ReadPointer(item->m_Curves[i]) || !ReadPointer(start.list) || !ReadInteger(start.index) ||
            start.index < 0 || !ReadPointer(end.list) || !ReadInteger(end.index) || end.index < 0)
            return 0;
    }
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT504::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    auto curves = std::make_unique<CGeoArray>();
    m_Slots.assign(m_Curves.size(), -1);
    for (size_t i = 0; i < m_Curves.size(); ++i) {
        if (std::unique_ptr<CGeo> copy{IgesCopyOfEntry(directory, m_Curves[i])})
            m_Slots[i] = int(curves->Add(std::move(copy)));
    }
    m_pGeometry = new CGroupArray(std::move(curves));
}

const CGeo* CIgesT504::GetEdgeCurve(int i) const
{
    const auto* group = dynamic_cast<const CGroupArray*>(m_pGeometry);
    if (!group || i < 0 || size_t(i) >= m_Slots.size() || m_Slots[size_t(i)] < 0)
        return nullptr;
    const int slot = m_Slots[size_t(i)];
    return slot < group->GetMembers().GetSize() ? group->GetMembers().GetAt(slot) : nullptr;
}

bool CIgesT504::GetEdgeVertex(CIgesDirectory* directory, int i, bool terminate, CVertex& point) const
{
    const std::vector<VertexRef>& refs = terminate ? m_Ends : m_Starts;
    if (!directory || i < 0 || size_t(i) >= refs.size())
        return false;
    const VertexRef& ref = refs[size_t(i)];
    const CIgesDirEntry* entry = directory->GetEntry(ref.list);
    const auto* list = entry ? dynamic_cast<const CIgesT502*>(entry->m_pItem) : nullptr;
    if (!list || ref.index < 1 || size_t(ref.index) > list->m_Points.size())
        return false;
    point = list->m_Points[size_t(ref.index) - 1];
    return true;
}

// ---------------------------------------------------------------------------
// 508 loop
// ---------------------------------------------------------------------------

int CIGSFile::ReadT508(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int count = 0;
    if (!ReadInteger(count) || count < 1 || !IsCountPlausible(count, kEdgeUseLeastBytes))
        return 0;
    auto item = std::make_unique<CIgesT508>();
    item->m_Uses.resize(size_t(count));
    for (CIgesT508::EdgeUse& use : item->m_Uses) {
        int k = 0;
        if (!ReadInteger(use.type) || (use.type != IGES_EDGE_USE_EDGE && use.type != IGES_EDGE_USE_VERTEX) ||
            !ReadPointer(use.edgeList) || !ReadInteger(use.ndx) || use.ndx < 0 || !ReadInteger(use.orientation) ||
            use.orientation < 0 || !ReadInteger(k) || k < 0 || !IsCountPlausible(k, kPairLeastBytes))
            return 0;
        use.parameterCurves.resize(size_t(k));
        for (int& curve : use.parameterCurves) {
            int isop = 0;
            if (!ReadInteger(isop) || isop < 0 || !ReadPointer(curve))
                return 0;
        }
    }
    entry.m_pItem = item.release();
    return 1;
}

std::vector<bool> CIgesT508::FindSeamUses() const
{
    // Per edge (list and number): which ways the loop runs along it.
    constexpr int kAlong = 1, kAgainst = 2, kBothWays = kAlong | kAgainst;
    std::map<std::pair<int, int>, int> ways;
    for (const EdgeUse& use : m_Uses)
        if (use.type == IGES_EDGE_USE_EDGE)
            ways[{use.edgeList, use.ndx}] |= use.orientation == IGES_ORIENTATION_REVERSED ? kAgainst : kAlong;
    std::vector<bool> seams(m_Uses.size(), false);
    for (size_t i = 0; i < m_Uses.size(); ++i)
        seams[i] = m_Uses[i].type == IGES_EDGE_USE_EDGE && ways[{m_Uses[i].edgeList, m_Uses[i].ndx}] == kBothWays;
    return seams;
}

int CIgesT508::HasParameterCurves() const
{
    for (const EdgeUse& use : m_Uses)
        if (use.parameterCurves.empty())
            return 0;
    return 1;
}

void CIgesT508::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    m_pGeometry = NewLoopGeometry(directory, HasParameterCurves() != 0);
}

CGeo* CIgesT508::NewLoopGeometry(CIgesDirectory* directory, bool parameterSpace) const
{
    std::vector<std::unique_ptr<CGeo>> curves;
    const std::vector<bool> seams = parameterSpace ? std::vector<bool>() : FindSeamUses();
    for (size_t i = 0; i < m_Uses.size(); ++i) {
        const EdgeUse& use = m_Uses[i];
        if (!parameterSpace && seams[i])
            continue;
        if (parameterSpace) {
            std::vector<std::unique_ptr<CGeo>> parts;
            for (int index : use.parameterCurves)
                if (std::unique_ptr<CGeo> copy{IgesCopyOfEntry(directory, index)})
                    parts.push_back(std::move(copy));
            if (parts.empty())
                continue;
            if (std::unique_ptr<CGeo> joined{JoinCompositeMembers(parts)})
                curves.push_back(std::move(joined));
            continue;
        }
        if (use.type == IGES_EDGE_USE_VERTEX)
            continue;
        CIgesDirEntry* listEntry = directory->GetEntry(use.edgeList);
        const auto* list = listEntry ? dynamic_cast<const CIgesT504*>(listEntry->m_pItem) : nullptr;
        if (!list)
            continue;
        listEntry->EnsureBuilt(directory);
        const CGeo* edge = list->GetEdgeCurve(use.ndx - 1);
        if (!edge)
            continue;
        std::unique_ptr<CGeo> copy(CopyGeo(*edge));
        if (!copy)
            continue; // a kind of curve that is not copied
        if (copy->IsEdge())
            copy = std::make_unique<CCseg>(*copy);
        CVertex vertices[2];
        const bool known[2] = {list->GetEdgeVertex(directory, use.ndx - 1, false, vertices[0]),
                               list->GetEdgeVertex(directory, use.ndx - 1, true, vertices[1])};
        EndAtVertices(*copy, known[0] ? &vertices[0] : nullptr, known[1] ? &vertices[1] : nullptr);
        if (use.orientation == IGES_ORIENTATION_REVERSED)
            copy->Reverse();
        curves.push_back(std::move(copy));
    }
    if (curves.empty())
        return nullptr;
    // Joined where they meet; fragments that stay apart form a group.
    auto chained = std::make_unique<CGeoArray>();
    for (std::unique_ptr<CGeo>& c : curves) {
        if (c->IsEdge())
            c = std::make_unique<CCseg>(*c);
        chained->Add(std::move(c));
    }
    ChainCurves(*chained);
    if (chained->GetSize() == 1) {
        CGeo* loop = chained->GetAt(0);
        chained->RemoveAll();
        return loop;
    }
    return new CGroupArray(std::move(chained));
}

// ---------------------------------------------------------------------------
// 510 face
// ---------------------------------------------------------------------------

int CIGSFile::ReadT510(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT510>();
    int count = 0;
    if (!ReadPointer(item->m_Surface) || !ReadInteger(count) || count < 1 || !ReadInteger(item->m_OuterFlag) ||
        item->m_OuterFlag < 0 || !ReadPointerArray(count, item->m_Loops))
        return 0;
    // This sender writes faces whose first loop is the outer one without
    // saying so.
    if (GetSenderMode() == IGES_SENDER_PROENGINEER)
        item->m_OuterFlag = IGES_FIRST_LOOP_OUTER;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT510::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    std::unique_ptr<CGeo> base(IgesCopyOfEntry(directory, m_Surface));
    if (!base)
        return;
    // Planes and the revolved analytic surfaces are rebuilt here with
    // parameters of their own, not the file's (angle and height): their
    // loops are always taken in model space, from the edges.
    const CIgesDirEntry* surfaceEntry = directory->GetEntry(m_Surface);
    const bool ownParameters = surfaceEntry && (surfaceEntry->m_Type == IGES_PLANE_SURFACE ||
                                                dynamic_cast<const CIgesRevolvedAnalytic*>(surfaceEntry->m_pItem));
    // The loops' curves, and those of loops in parameter space.
    CGeoArray faceCurves;
    CGeoArray parameterCurves;
    bool parameterMode = false;
    for (int index : m_Loops) {
        CIgesDirEntry* entry = directory->GetEntry(index);
        const auto* loop = entry ? dynamic_cast<const CIgesT508*>(entry->m_pItem) : nullptr;
        if (!loop)
            continue;
        const bool inParameterSpace = loop->HasParameterCurves() && !ownParameters;
        std::unique_ptr<CGeo> copy(inParameterSpace || !loop->HasParameterCurves()
                                       ? entry->GetGeometryCopy(directory)
                                       : loop->NewLoopGeometry(directory, false));
        if (!copy)
            continue;
        parameterMode = parameterMode || inParameterSpace;
        // A group of fragments gives its members.
        std::vector<std::unique_ptr<CGeo>> members;
        if (auto* group = dynamic_cast<CGroupArray*>(copy.get())) {
            CGeoArray& list = group->GetMembers();
            for (INT_PTR i = 0; i < list.GetSize(); ++i) {
                std::unique_ptr<CGeo> member(list[i] ? CopyGeo(*list[i]) : nullptr);
                members.push_back(std::move(member));
            }
        } else {
            members.push_back(std::move(copy));
        }
        for (std::unique_ptr<CGeo>& member : members) {
            if (!member)
                continue; // a kind of curve that is not copied
            if (inParameterSpace)
                parameterCurves.Add(std::unique_ptr<CGeo>(CopyGeo(*member)));
            faceCurves.Add(std::move(member));
        }
    }
    if (surfaceEntry &&
        (surfaceEntry->m_Type == IGES_CYLINDRICAL_SURFACE || surfaceEntry->m_Type == IGES_CONICAL_SURFACE)) {
        auto* surface = dynamic_cast<CSurface*>(base.get());
        const auto* analytic = dynamic_cast<const CIgesRevolvedAnalytic*>(surfaceEntry->m_pItem);
        if (surface && analytic)
            FitAxialSurface(*surface, *analytic, faceCurves, surfaceEntry->m_Type == IGES_CONICAL_SURFACE);
    }
    const CGeoArray none;
    const bool outer = m_OuterFlag == IGES_FIRST_LOOP_OUTER;
    if (base->IsPlane())
        m_pGeometry = IgesTrimSurface(directory, m_Surface, std::move(base), none, faceCurves, outer);
    else if (parameterMode)
        m_pGeometry = IgesTrimSurface(directory, m_Surface, std::move(base), parameterCurves, none, outer);
    else
        m_pGeometry = IgesTrimSurface(directory, m_Surface, std::move(base), none, faceCurves, outer);
}

// ---------------------------------------------------------------------------
// 514 shell
// ---------------------------------------------------------------------------

int CIGSFile::ReadT514(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT514>();
    int count = 0;
    if (!ReadInteger(count) || count < 1 || !ReadPointerFlagPairs(*this, count, item->m_Faces, item->m_Orientations))
        return 0;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT514::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    auto faces = std::make_unique<CGeoArray>();
    for (size_t i = 0; i < m_Faces.size(); ++i)
        if (std::unique_ptr<CGeo> face = OrientedCopy(directory, m_Faces[i], m_Orientations[i]))
            faces->Add(std::move(face));
    m_pGeometry = new CGroupArray(std::move(faces));
}

// ---------------------------------------------------------------------------
// 186 manifold solid
// ---------------------------------------------------------------------------

int CIGSFile::ReadT186(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT186>();
    int count = 0;
    if (!ReadPointer(item->m_Shell) || !ReadInteger(item->m_ShellOrientation) || item->m_ShellOrientation < 0 ||
        !ReadInteger(count) || count < 0 ||
        !ReadPointerFlagPairs(*this, count, item->m_Voids, item->m_VoidOrientations))
        return 0;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT186::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    auto shells = std::make_unique<CGeoArray>();
    // A shell pointer may name the shell's second directory record: then
    // the entry before it is the shell.
    int shell = m_Shell;
    const CIgesDirEntry* entry = directory->GetEntry(shell);
    if ((!entry || entry->m_Type != IGES_SHELL) && shell > 0) {
        --shell;
        entry = directory->GetEntry(shell);
    }
    if (entry && entry->m_Type == IGES_SHELL) {
        if (std::unique_ptr<CGeo> outer = OrientedCopy(directory, shell, m_ShellOrientation))
            shells->Add(std::move(outer));
        for (size_t i = 0; i < m_Voids.size(); ++i)
            if (std::unique_ptr<CGeo> inner = OrientedCopy(directory, m_Voids[i], m_VoidOrientations[i]))
                shells->Add(std::move(inner));
    }
    m_pGeometry = new CGroupArray(std::move(shells));
}
