// Plane section cuts of a triangle mesh: each plane of a parallel family is
// followed from triangle to triangle through the neighbour links, and the
// cut segments are chained at their ends into the lines of the plane.
#include "geometry/algorithms/CCutSeries.h"
#include "CTrirep.h"
#include "geometry/core/Visibility.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"

#include <memory>

namespace {

// CPlane::Side of a point exactly on the plane.
constexpr int SIDE_ON = 0;

// The point of edge e (from corner (e + 1) mod 3 to corner (e + 2) mod 3)
// on the plane, given the corners' signed distances d; the edge number, or
// -1 when the point is one of the edge's corners.
CVertex EdgePoint(const CVertex corners[3], const double d[3], int e, int& edge)
{
    const int a = (e + 1) % 3;
    const int b = (e + 2) % 3;
    if (d[b] == 0.0) {
        edge = -1;
        return corners[b];
    }
    if (d[a] == 0.0) {
        edge = -1;
        return corners[a];
    }
    edge = e;
    const double t = d[a] / (d[a] - d[b]);
    return corners[a] + (corners[b] - corners[a]) * t;
}

// Adds the segment to the first chain having an end within CUT_JOIN_TOL of
// one of its ends, or starts a new chain.
void JoinSegment(CCutListStack& chains, const CVertex& s, const CVertex& e, const CVektor& dir)
{
    const auto near = [](const CVertex& a, const CVertex& b) { return PointDistance(a, b) < CUT_JOIN_TOL; };
    const auto point = [&dir](const CVertex& p) { return CCutPoint{p, dir, 0.0, 0}; };
    for (const auto& chain : chains) {
        const CVertex head = chain->front().point;
        const CVertex tail = chain->back().point;
        if (near(s, head))
            chain->push_front(point(e));
        else if (near(e, head))
            chain->push_front(point(s));
        else if (near(s, tail))
            chain->push_back(point(e));
        else if (near(e, tail))
            chain->push_back(point(s));
        else
            continue;
        return;
    }
    auto chain = std::make_unique<CCutList>();
    chain->push_back(point(s));
    chain->push_back(point(e));
    chains.push_back(std::move(chain));
}

// The lines of one plane from its chains, in stack order, at most
// CUT_MESH_MAX_LINES of them; null when there is no chain.
std::unique_ptr<CCutPlane> PlaneOfChains(const CCutListStack& chains)
{
    if (chains.empty())
        return nullptr;
    auto plane = std::make_unique<CCutPlane>();
    for (const auto& chain : chains) {
        if (plane->GetSize() >= CUT_MESH_MAX_LINES)
            break;
        auto line = std::make_unique<CCutLine>();
        line->SetSize(INT_PTR(chain->size()));
        INT_PTR k = 0;
        for (const CCutPoint& p : *chain)
            line->SetAt(k++, CCutMDI{p.point, p.vector});
        plane->Add(std::move(line));
    }
    return plane;
}

} // namespace

bool CTripel::GetCornerPoints(CVertex corners[3]) const
{
    const CVertexArray* vertices = m_pOwner ? m_pOwner->GetVertices() : nullptr;
    if (!vertices)
        return false;
    for (int k = 0; k < 3; ++k) {
        const int v = m_VertexCorners[k];
        if (v < 0 || v >= vertices->GetSize())
            return false;
        corners[k] = vertices->GetAt(v);
    }
    return true;
}

bool CTripel::CrossesPlane(const CPlane& plane) const
{
    CVertex corners[3];
    if (!GetCornerPoints(corners))
        return false;
    int side[3];
    int onPlane = 0;
    for (int k = 0; k < 3; ++k) {
        side[k] = plane.Side(corners[k]);
        onPlane += side[k] == SIDE_ON;
    }
    if (side[0] == side[1] && side[1] == side[2])
        return false; // all on one side, or lying in the plane
    if (onPlane == 1) {
        // Through one corner: cut only when the other two lie on opposite
        // sides (the two sides then are 1 and 2).
        return side[0] + side[1] + side[2] == 3;
    }
    return onPlane != 3;
}

CEdge CTripel::CutByPlane(const CPlane& plane) const
{
    CVertex corners[3];
    CEdge cut(ORIGIN, ORIGIN);
    if (!GetCornerPoints(corners))
        return cut;
    double d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = DotProduct(plane.m_Normal, corners[k] - plane.m_Point);
    int taken = 0;
    for (int e = 0; e < 3 && taken < 2; ++e) {
        const int a = (e + 1) % 3;
        const int b = (e + 2) % 3;
        if ((d[a] > 0.0 && d[b] > 0.0) || (d[a] < 0.0 && d[b] < 0.0))
            continue;
        int edge = -1;
        const CVertex p = EdgePoint(corners, d, e, edge);
        if (taken == 0) {
            cut.m_StartPoint = p;
            cut.m_StartMark = edge;
        } else {
            // A corner on the plane ends two edges: it is taken once.
            if (p == cut.m_StartPoint)
                continue;
            cut.m_EndPoint = p;
            cut.m_EndMark = edge;
        }
        ++taken;
    }
    return cut;
}

void CTrirep::CutByPlanes(const CVertexArray& points, const CVektor& normal)
{
    if (!IsShown(*this))
        return;
    FreeCutSeries();
    if (!m_pTriangles)
        return;
    EvaluateVertices();
    const int nTriangles = GetTriangleCount();
    std::unique_ptr<CCutSeries> series;
    for (INT_PTR k = 0; k < points.GetSize(); ++k) {
        g_Progress.Command(PROGRESS_STEP);
        const CPlane plane(points.GetAt(k), normal);
        CCutListStack chains;
        ClearFlags(MESH_MARKS_CLEAR);
        ResetMarks(); // inactive triangles count as visited
        for (int start = 0; start < nTriangles; ++start) {
            // Two pending slots; slot 2 (the exit side) is taken first.
            int slot1 = start;
            int slot2 = -1;
            while (slot1 >= 0 || slot2 >= 0) {
                int t;
                if (slot2 >= 0) {
                    t = slot2;
                    slot2 = -1;
                } else {
                    t = slot1;
                    slot1 = -1;
                }
                if (t >= nTriangles)
                    continue;
                CTripel* tri = m_pTriangles->GetAt(t);
                if (!tri || tri->m_Mark)
                    continue;
                tri->m_Mark = 1;
                if (!tri->CrossesPlane(plane))
                    continue;
                const CEdge cut = tri->CutByPlane(plane);
                if (cut.m_StartMark >= 0 && tri->m_Neighbours[cut.m_StartMark] >= 0)
                    slot1 = tri->m_Neighbours[cut.m_StartMark];
                if (cut.m_EndMark >= 0 && tri->m_Neighbours[cut.m_EndMark] >= 0)
                    slot2 = tri->m_Neighbours[cut.m_EndMark];
                JoinSegment(chains, cut.m_StartPoint, cut.m_EndPoint, cut.m_EndPoint - cut.m_StartPoint);
            }
        }
        ClearFlags(MESH_MARKS_CLEAR);
        std::unique_ptr<CCutPlane> cut = PlaneOfChains(chains);
        if (!cut)
            continue;
        if (!series)
            series = std::make_unique<CCutSeries>();
        if (series->GetSize() <= k)
            series->SetSize(k + 1);
        series->SetAt(k, cut.release());
    }
    m_pCutSeries.reset(series.release());
}

CVertexMatrix* CTrirep::GetCutPolylines(int plane) const
{
    return CutSeriesRows(m_pCutSeries.get(), plane, [](const CVertex& p) { return p; });
}
