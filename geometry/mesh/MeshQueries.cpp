// Queries of a mesh: planar faces and their outlines, the boundary loops of
// the active region in parameter space, segment and line hits, the
// mesh-mesh intersection by a sorted sweep, orderings and measures.
#include "geometry/mesh/CTrirep.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/algorithms/MeetPoints.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

namespace {

// Loops of the active region are cleaned at this tolerance.
constexpr double MESH_LOOP_CLEAN_TOL = 1e-6;
// A loop needs this many points (a triangle and its closing point).
constexpr int MESH_LOOP_MIN_POINTS = 4;
// Unit normals shorter (squared) than this make the triangle test fail.
constexpr double MESH_UNIT_NORMAL_MIN2 = 1e-20;
// Squared length of the planes' cut direction below which they are parallel.
constexpr double MESH_PARALLEL_DIR2 = 1e-12;
// The two triangles' intervals on the cut line must overlap by more.
constexpr double MESH_INTERVAL_OVERLAP = 1e-12;
// A corner distance of exactly 0 is taken as this in IntersectionSegment.
constexpr double MESH_ZERO_DISTANCE = 1e-20;
// Edge length of RefineMarked in MarkIntersectingAndRefine.
constexpr double MESH_REFINE_LENGTH = 0.02;

// The index isn't checked and the vertex array must exist, so a caller has to know that k is in
// range.
CVertex Vertex(const CTrirep& mesh, int k)
{
    return mesh.GetVertices()->GetData()[k];
}

// The signed distances of a triangle's corners from a plane.
void CornerDistances(const CVertex c[3], const CPlane& plane, double d[3])
{
    for (int k = 0; k < 3; ++k)
        d[k] = plane.SignedDistance(c[k]);
}

// The projections on dir of the points where the triangle's edges cross the
// plane given by the corner distances; false unless there are two.
bool CrossingInterval(const CVertex c[3], const double d[3], const CVektor& dir, double& lo, double& hi)
{
    // Edge e lies opposite corner e, from corner e+1 to corner e+2. With d = {-1, 1, 3} edge 0
    // stays on one side and is skipped, edge 1 crosses at t = 3/4 and edge 2 at t = 1/2.
    int found = 0;
    double s[3];
    for (int e = 0; e < 3; ++e) {
        const int i = (e + 1) % 3;
        const int j = (e + 2) % 3;
        // A corner on the plane is a side of its own, so an edge that touches the plane with one
        // end counts as a crossing. With d = {0, -1, 1} all three edges count, two of them at the
        // same corner, which is why s has room for three.
        const auto side = [](double x) { return x < 0.0 ? 1 : x > 0.0 ? 2 : 0; };
        if (side(d[i]) == side(d[j]))
            continue;
        const double t = d[i] == d[j] ? 0.0 : d[i] / (d[i] - d[j]);
        const CVertex p = c[i] + t * (c[j] - c[i]);
        if (found < 3)
            s[found++] = DotProduct(dir, p - ORIGIN);
    }
    if (found < 2)
        return false;
    // A triangle that touches the plane with one corner finds that corner twice, so lo equals hi
    // and the interval has no length.
    lo = *std::min_element(s, s + found);
    hi = *std::max_element(s, s + found);
    return true;
}

} // namespace

// ---------------------------------------------------------------- triangle queries

double IntersectTriangleSegment(const CTripel& triangle, const CVertex& a, const CVertex& b)
{
    CVertex corners[3];
    if (!triangle.GetCornerPoints(corners))
        return -1.0;
    // The normal is tested before it is normalised, because a sliver's normal is too short to give
    // a usable direction.
    const CVektor normal = triangle.GetNormal();
    if (DotProduct(normal, normal) <= MESH_FACET_NORMAL_ZERO2)
        return -1.0;
    const CVektor n = Normalize(normal);
    const double da = DotProduct(n, a - corners[0]);
    const double db = DotProduct(n, b - corners[0]);
    // Ends strictly on the same side can't reach the plane. An end exactly on it gives a product
    // of 0 and goes on.
    if (da * db > 0.0)
        return -1.0;
    // The distances change linearly along the segment: da = 2 and db = -1 give t = 2/3. Equal
    // distances get here only when both are 0, so the segment lies in the plane and its start
    // point is the one tested.
    const double t = da == db ? 0.0 : da / (da - db);
    const CVertex p = a + t * (b - a);
    return PointInTriangle(corners, p) ? t : -1.0;
}

// Returns the hit as a fraction from 0 at the start point to 1 at the end point, or -1 for a miss.
double CTripel::IntersectSegment(const CGeo& line) const
{
    return IntersectTriangleSegment(*this, line.GetStartPoint(), line.GetEndPoint());
}

bool CTripel::ContainsPoint(const CVertex& p) const
{
    CVertex c[3];
    return GetCornerPoints(c) && PointInTriangle(c, p);
}

// GetNormal isn't a unit vector: its length is twice the triangle's area.
double CTripel::GetArea() const
{
    return 0.5 * VectorLength(GetNormal());
}

// Runs from the cheap tests to the dear ones: boxes, then each triangle against the other's plane,
// then the overlap on the line common to both planes. Parallel or coplanar triangles and mere
// touching at a point count as no intersection.
bool CTripel::Intersects(const CTripel& other) const
{
    if (!GetBox().Overlaps(other.GetBox()))
        return false;
    CVertex a[3];
    CVertex b[3];
    if (!GetCornerPoints(a) || !other.GetCornerPoints(b))
        return false;
    const CPlane pa(*this);
    const CPlane pb(other);
    if (!CrossesPlane(pb) || !other.CrossesPlane(pa))
        return false;
    const CVektor na = pa.m_Normal;
    const CVektor nb = pb.m_Normal;
    if (DotProduct(na, na) < MESH_UNIT_NORMAL_MIN2 || DotProduct(nb, nb) < MESH_UNIT_NORMAL_MIN2)
        return false;
    const CVektor cross = CrossProduct(na, nb);
    // For unit normals this is the squared sine of the angle between the planes, so planes less
    // than about 1e-6 radians apart count as parallel. It also keeps Normalize away from a
    // vanishing vector.
    if (DotProduct(cross, cross) < MESH_PARALLEL_DIR2)
        return false;
    // Both triangles cut the common line of the planes in an interval along d, so the projections
    // on d can be compared directly.
    const CVektor d = Normalize(cross);
    double da[3];
    double db[3];
    CornerDistances(a, pb, da);
    CornerDistances(b, pa, db);
    double aLo = 0.0, aHi = 0.0, bLo = 0.0, bHi = 0.0;
    if (!CrossingInterval(a, da, d, aLo, aHi) || !CrossingInterval(b, db, d, bLo, bHi))
        return false;
    // Intervals [0, 2] and [1.5, 4] share 0.5 and intersect; [0, 1] and [1, 3] share 0 and don't.
    return std::min(aHi, bHi) - std::max(aLo, bLo) > MESH_INTERVAL_OVERLAP;
}

// Expects a pair that has passed Intersects: whether the two intervals overlap isn't tested again
// here, and without an overlap the ends would come out swapped. Returns a default CEdge when the
// planes are parallel or a triangle doesn't cross the other's plane.
CEdge CTripel::IntersectionSegment(const CTripel& other) const
{
    CVertex a[3];
    CVertex b[3];
    if (!GetCornerPoints(a) || !other.GetCornerPoints(b))
        return CEdge();
    const CPlane pa(*this);
    const CPlane pb(other);
    const CVektor cross = CrossProduct(pa.m_Normal, pb.m_Normal);
    if (DotProduct(cross, cross) < MESH_PARALLEL_DIR2)
        return CEdge();
    const CVektor d = Normalize(cross);
    double da[3];
    double db[3];
    CornerDistances(a, pb, da);
    CornerDistances(b, pa, db);
    // A corner exactly on the plane is moved to its positive side, so a triangle has two crossings
    // or none. With d = {0, -1, 1} the crossings drop from three to two and the corner is no
    // longer found twice.
    for (int k = 0; k < 3; ++k) {
        if (da[k] == 0.0)
            da[k] = MESH_ZERO_DISTANCE;
        if (db[k] == 0.0)
            db[k] = MESH_ZERO_DISTANCE;
    }
    double aLo = 0.0, aHi = 0.0, bLo = 0.0, bHi = 0.0;
    if (!CrossingInterval(a, da, d, aLo, aHi) || !CrossingInterval(b, db, d, bLo, bHi))
        return CEdge();
    // A point on both planes: the foot of a's crossing line.
    const double lo = std::max(aLo, bLo);
    const double hi = std::min(aHi, bHi);
    // The line of the two planes: x . na = na . a0, x . nb = nb . b0, x . d = s.
    const CVektor r(DotProduct(pa.m_Normal, a[0] - ORIGIN), DotProduct(pb.m_Normal, b[0] - ORIGIN), 0.0);
    // The arguments are the columns of the matrix whose rows are the two normals and d. The last
    // right-hand side is 0, so base has projection 0 on d, and adding lo * d or hi * d lands
    // exactly on those projections. The parallel test above keeps the rows independent.
    const CVektor base = SolveLinear3(CVektor(pa.m_Normal.x, pb.m_Normal.x, d.x),
                                      CVektor(pa.m_Normal.y, pb.m_Normal.y, d.y),
                                      CVektor(pa.m_Normal.z, pb.m_Normal.z, d.z), r);
    const CVertex o = ORIGIN + base;
    return CEdge(o + lo * d, o + hi * d);
}

// Carries the barycentric weights of p in space over to the triangle's parameter points, so
// weights (0.5, 0.5, 0) give the middle of the first two. Without corners or parameter points the
// result is ORIGIN, which a caller can't tell from a real hit there.
CVertex CTripel::ToParameter(const CVertex& p) const
{
    CVertex c[3];
    CVertex q[3];
    if (!GetCornerPoints(c) || !GetParamPoints(q))
        return ORIGIN;
    const CVektor l = BarycentricCoords(c, p);
    return CVertex(l.x * q[0].x + l.y * q[1].x + l.z * q[2].x, l.x * q[0].y + l.y * q[1].y + l.z * q[2].y, 0.0);
}

double CTripel::GetProjectedArea(const CTransMatrix& m, double scale, double dx, double dy) const
{
    CVertex c[3];
    if (!GetCornerPoints(c))
        return 0.0;
    double x[3];
    double y[3];
    for (int k = 0; k < 3; ++k) {
        const CVertex t = m.TransformPoint(c[k]);
        x[k] = t.x * scale + dx;
        y[k] = t.y * scale + dy;
    }
    // The shoelace sum is twice the signed area: (0,0), (2,0), (0,2) sum to 4 and give 2. The
    // shift by dx and dy cancels out, scale enters squared, and the absolute value makes the
    // winding irrelevant.
    double sum = 0.0;
    for (int k = 0; k < 3; ++k)
        sum += x[k] * y[(k + 1) % 3] - x[(k + 1) % 3] * y[k];
    return std::fabs(sum) / 2.0;
}

// Unlike IntersectSegment this sets no upper limit: a hit beyond the line's end point counts, one
// before its start doesn't. The value is the line's own parameter as GetParamOfPoint gives it, or
// -1 for a miss.
double CTripel::IntersectLineParam(const CGeo& line) const
{
    CVertex c[3];
    if (!GetBox().IntersectsLine(line) || !GetCornerPoints(c))
        return -1.0;
    const CPlane plane(*this);
    const CVertex p = IntersectLineOfPlane(line, plane);
    // A miss is reported through a global and not through the returned point, so this test has to
    // follow the call directly.
    if (g_NoIntersection)
        return -1.0;
    const double t = line.GetParamOfPoint(p);
    return t >= 0.0 && PointInTriangle(c, p) ? t : -1.0;
}

// ---------------------------------------------------------------- lines

double CTrirep::IntersectLine(const CGeo& line)
{
    UpdateBoundingBox();
    // The first hit in index order, not necessarily the nearest.
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        const double s = t->IntersectSegment(line);
        // A hit exactly at the start point (s = 0) is passed over here, while HitsLine accepts it.
        if (s > 0.0)
            return s;
    }
    return -1.0;
}

int CTrirep::HitsLine(const CGeo& line)
{
    UpdateBoundingBox();
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        // The box test spares most triangles the exact computation.
        if (!t || !t->m_Active || !t->GetBox().ClipSegment(line))
            continue;
        const double s = t->IntersectSegment(line);
        // The point is evaluated again from the line itself and has to lie in the triangle as
        // well.
        if (s >= 0.0 && t->ContainsPoint(line.GetPointAt(s)))
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- planar faces

int CTrirep::AssignPlanarFaces(double tol)
{
    // Grows faces by flood fill from the largest unassigned triangle and returns their number;
    // faces count from 1. Starting with the largest gives each face the best defined plane, as
    // small slivers have unreliable normals.
    const int n = GetTriangleCount();
    std::vector<std::pair<double, int>> order;
    order.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        if (const CTripel* t = m_pTriangles->GetAt(i))
            order.emplace_back(-t->GetArea(), i);
    // The areas are stored negated, so an ascending sort puts the largest first: areas 1, 5, 3
    // become -5, -3, -1. Equal areas go by index.
    std::sort(order.begin(), order.end());
    ResetMarks();
    int face = 0;
    std::vector<int> stack;
    for (const auto& [key, seed] : order) {
        if (m_pTriangles->GetAt(seed)->m_Mark)
            continue;
        ++face;
        // The whole face is measured against the seed's plane, not against the neighbour just
        // left. Small bends therefore can't add up and carry a face around a curved surface.
        const CPlane plane(*m_pTriangles->GetAt(seed));
        stack.assign(1, seed);
        while (!stack.empty()) {
            CTripel& t = *m_pTriangles->GetAt(stack.back());
            stack.pop_back();
            // Two neighbours may both push a triangle before it is taken off the stack; the second
            // copy is dropped here.
            if (t.m_Mark)
                continue;
            t.SetFace(face);
            t.m_Mark = 1;
            for (int e = 0; e < 3; ++e) {
                // Neighbour e lies across the edge from corner e+1 to corner e+2, the one opposite
                // corner e.
                const int nb = t.m_Neighbours[e];
                if (nb < 0 || nb >= n)
                    continue;
                const CTripel& o = *m_pTriangles->GetAt(nb);
                if (o.m_Mark)
                    continue;
                // The neighbour's corner off the shared edge.
                const int a = t.m_VertexCorners[(e + 1) % 3];
                const int b = t.m_VertexCorners[(e + 2) % 3];
                for (int c = 0; c < 3; ++c) {
                    const int k = o.m_VertexCorners[c];
                    if (k == a || k == b || !m_pVertices || k < 0 || k >= m_pVertices->GetSize())
                        continue;
                    // One corner is enough, since the two on the shared edge belong to a triangle
                    // already accepted.
                    if (std::fabs(plane.SignedDistance(Vertex(*this, k))) < tol)
                        stack.push_back(nb);
                    break;
                }
            }
        }
    }
    ClearFlags(MESH_MARKS_CLEAR);
    return face;
}

// Starts with the three edges of the first triangle of the face, kept as a cyclic list, and
// absorbs neighbours of the same face one by one, replacing the shared edges with the neighbour's
// remaining ones. The result is closed, with its first point repeated at the end, and belongs to
// the caller; it is null when no triangle has this face.
CVertexArray* CTrirep::GetFaceBoundary(int face)
{
    const int n = GetTriangleCount();
    ResetMarks();
    int seed = -1;
    for (int i = 0; i < n && seed < 0; ++i)
        if (m_pTriangles->GetAt(i)->GetFace() == face)
            seed = i;
    if (seed < 0 || !m_pVertices) {
        ClearFlags(MESH_MARKS_CLEAR);
        return nullptr;
    }
    auto tri = [this](int i) -> CTripel& { return *m_pTriangles->GetAt(i); };
    // A list entry holds the triangle, the edge slot and the vertex where that edge ends, so the
    // end vertices read in list order are the outline.
    auto node = [&](int t, int e) { return CRandNode{t, e, tri(t).m_VertexCorners[(e + 2) % 3]}; };
    tri(seed).m_Mark = 1;
    std::list<CRandNode> edges{node(seed, 0), node(seed, 1), node(seed, 2)};
    auto borders = [&](const CRandNode& r, int nb) { return tri(r.triangle).m_Neighbours[r.edge] == nb; };
    auto prev = [&](std::list<CRandNode>::iterator it) { return it == edges.begin() ? std::prev(edges.end()) : std::prev(it); };
    auto next = [&](std::list<CRandNode>::iterator it) { return std::next(it) == edges.end() ? edges.begin() : std::next(it); };
    for (auto it = edges.begin(); it != edges.end();) {
        const int nb = tri(it->triangle).m_Neighbours[it->edge];
        // An edge passed here needs no second look: its neighbour is missing, of another face or
        // already marked, and marks stay set until the loop is done.
        if (nb < 0 || nb >= n || tri(nb).GetFace() != face || tri(nb).m_Mark) {
            ++it;
            continue;
        }
        tri(nb).m_Mark = 1;
        // The run of consecutive list edges bordering nb (cyclic).
        auto first = it;
        // The neighbour may touch the outline along several edges in a row, also across the list's
        // end, and they must go together. Counting the run against the list size stops the cyclic
        // walk after one round.
        int run = 1;
        while (run < int(edges.size()) && borders(*prev(first), nb)) {
            first = prev(first);
            ++run;
        }
        auto last = it;
        while (run < int(edges.size()) && borders(*next(last), nb) && next(last) != first) {
            last = next(last);
            ++run;
        }
        // nb's slots of the run, and its remaining edges in boundary order:
        // after the run's last shared slot, nb's edges follow in its own order.
        const CTripel& o = tri(nb);
        int lastSlot = -1;
        bool shared[3] = {false, false, false};
        for (auto k = first;; k = next(k)) {
            for (int s = 0; s < 3; ++s)
                if (o.m_Neighbours[s] == k->triangle && o.m_VertexCorners[(s + 1) % 3] == k->vertex) {
                    shared[s] = true;
                    lastSlot = s;
                }
            if (k == last)
                break;
        }
        if (lastSlot < 0) {
            ++it;
            continue;
        }
        std::vector<CRandNode> replacement;
        // Take triangle 0, 1, 2 and neighbour 2, 1, 3 across edge 1-2. The edge 1-2 is replaced by
        // 1-3 and 3-2, so the outline becomes 3, 2, 0, 1 and closes with 3.
        for (int s = 1; s <= 2; ++s) {
            const int slot = (lastSlot + s) % 3;
            if (!shared[slot])
                replacement.push_back(node(nb, slot));
        }
        // Remove the run and insert the replacement where it began.
        auto after = next(last);
        // This has to be settled before the erasing: if the run is the whole list, after points to
        // an entry about to go, and the insertion must use the list's end instead.
        const bool wrapsToHead = after == edges.begin() || run == int(edges.size());
        for (int k = 0; k < run; ++k) {
            auto victim = first;
            // Step on before erasing, as erasing from a std::list invalidates just the iterator of
            // the erased entry; after stays valid for the same reason.
            first = next(first);
            edges.erase(victim);
        }
        auto pos = edges.empty() || wrapsToHead ? edges.end() : after;
        auto inserted = edges.insert(pos, replacement.begin(), replacement.end());
        // Go on with the first new edge, whose own neighbour may belong to the face too.
        it = inserted;
        if (it == edges.end())
            it = edges.begin();
    }
    ClearFlags(MESH_MARKS_CLEAR);
    if (edges.empty())
        return nullptr;
    auto outline = std::make_unique<CVertexArray>();
    for (const CRandNode& r : edges)
        outline->Add(Vertex(*this, r.vertex));
    outline->Add(outline->GetAt(0));
    return outline.release();
}

// ---------------------------------------------------------------- boundary loops in parameter space

CVertexMatrix* CTrirep::GetBoundaryPolylines()
{
    // Returns one closed polyline of parameter points for each boundary loop kept, owned by the
    // caller, or null when there is none.
    const int n = GetTriangleCount();
    if (n == 0 || !m_pParamPoints)
        return nullptr;
    ClassifyTrimRegions();
    ResetMarks();
    auto tri = [this](int i) -> CTripel& { return *m_pTriangles->GetAt(i); };
    // An edge bounds the region if nothing lies across it or if it carries a constraint mark. Any
    // other edge therefore has a valid neighbour index, which the walk below relies on.
    auto isBoundary = [&](const CTripel& t, int e) {
        return t.m_Neighbours[e] < 0 || t.m_Neighbours[e] >= n || (t.m_EdgeMarks[e] & EDGE_CONSTRAINT);
    };
    // Edges already traced, three bits per triangle.
    std::vector<BYTE> traced(size_t(n), 0);
    auto loops = std::make_unique<CVertexMatrix>();
    // There are 3n pairs of triangle and corner, so a walk that closes stays well below the limit:
    // 66 steps against 30 pairs for n = 10. It ends a walk that never gets back to its first
    // point.
    const long long stepLimit = 6LL * n + 6;
    for (int start = 0; start < n; ++start) {
        if (!tri(start).m_Active)
            continue;
        for (int e0 = 0; e0 < 3; ++e0) {
            if (!isBoundary(tri(start), e0) || (traced[start] & (1 << e0)))
                continue;
            // Along the boundary with the active region on the left: from
            // the edge's end, turn through the fan to the next boundary edge.
            auto loop = std::make_unique<CVertexArray>();
            int t = start;
            int c = (e0 + 2) % 3; // the current point's corner in t
            const int firstPoint = tri(t).ParamCorners()[c];
            traced[start] |= BYTE(1 << e0);
            for (long long steps = 0; steps < stepLimit; ++steps) {
                CTripel& cur = tri(t);
                // Edge e runs from corner e+1 to e+2, so the one leaving corner c has slot c+2. At
                // corner 2 that is slot 1, from corner 2 to corner 0.
                const int e = (c + 2) % 3; // the edge starting at the point
                if (isBoundary(cur, e)) {
                    loop->Add(m_pParamPoints->GetAt(cur.ParamCorners()[c]));
                    cur.m_Mark = 1;
                    traced[t] |= BYTE(1 << e);
                    c = (c + 1) % 3;
                    // Points are compared by index, not by position. A lone triangle started at
                    // edge 0 adds its points 2, 0, 1 and stops on returning to 2; the closing
                    // point then makes four, just enough for MESH_LOOP_MIN_POINTS.
                    if (cur.ParamCorners()[c] == firstPoint)
                        break;
                    continue;
                }
                const int nb = cur.m_Neighbours[e];
                const int point = cur.ParamCorners()[c];
                // Crossing into the neighbour turns about the same point, so no point is added;
                // the neighbour numbers its corners differently and the corner has to be looked
                // up.
                const int nc = tri(nb).FindPointCorner(point);
                if (nc < 0)
                    break;
                t = nb;
                c = nc;
            }
            if (loop->GetSize() == 0)
                continue;
            loop->Add(loop->GetAt(0));
            loop->RemoveDuplicates(MESH_LOOP_CLEAN_TOL);
            loop->Thin(MESH_LOOP_CLEAN_TOL);
            if (loop->GetSize() >= MESH_LOOP_MIN_POINTS)
                loops->Add(std::move(loop));
            ClearFlags(MESH_MARKS_CLEAR);
        }
    }
    ClearFlags(MESH_MARKS_CLEAR);
    if (loops->GetSize() == 0)
        return nullptr;
    return loops.release();
}

// ---------------------------------------------------------------- orderings and the sweep

void CTrirep::SortTrianglesAlong(const CVektor& direction)
{
    // Orders the triangles by their lowest corner along the direction and renumbers stored indices
    // and neighbours to match. Triangle indices a caller held before are no longer valid
    // afterwards.
    const int n = GetTriangleCount();
    if (n == 0)
        return;
    std::vector<std::pair<double, int>> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        // Null and inactive triangles and those without corners keep the largest key and so go to
        // the end, which the sweep relies on.
        double key = DBL_MAX;
        CVertex c[3];
        if (t && t->m_Active && t->GetCornerPoints(c))
            key = std::min({DotProduct(direction, c[0] - ORIGIN), DotProduct(direction, c[1] - ORIGIN),
                            DotProduct(direction, c[2] - ORIGIN)});
        keys[i] = {key, i};
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The inverse of the sorted order, from old index to new. Keys 5, 1, 3 sort as old indices 1,
    // 2, 0, so newIndex is 2, 0, 1.
    std::vector<int> newIndex(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        newIndex[keys[k].second] = k;
    auto sorted = std::make_unique<CTripelArray>();
    sorted->SetSize(n);
    for (int k = 0; k < n; ++k) {
        CTripel* t = m_pTriangles->GetAt(keys[k].second);
        if (t) {
            t->SetStoredIndex(k);
            for (int& nb : t->m_Neighbours)
                if (nb >= 0 && nb < n)
                    nb = newIndex[nb];
        }
        sorted->SetAt(k, t);
    }
    m_pTriangles->RemoveAll(); // the triangles moved to the new array
    m_pTriangles.reset();
    m_pTriangles.reset(sorted.release());
}

// Returns sizes, not a place: the minima stay 0 and each maximum is the greatest width on that
// axis, which may come from different triangles.
CBox3D CTrirep::GetMaxTriangleExtent()
{
    UpdateBoundingBox();
    CBox3D extent(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        const CBox3D box = t->GetBox();
        if (box.xmin > box.xmax)
            continue;
        extent.xmax = std::max(extent.xmax, box.xmax - box.xmin);
        extent.ymax = std::max(extent.ymax, box.ymax - box.ymin);
        extent.zmax = std::max(extent.zmax, box.zmax - box.zmin);
    }
    return extent;
}

// Collects the pairs of intersecting triangles by moving along x. Both meshes are sorted anew, so
// the indices in pairs refer to the new order and hold until the next sort.
void CTrirep::SweepIntersecting(CTrirep& other, bool firstOnly, std::vector<std::pair<int, int>>& pairs)
{
    SortTrianglesAlong(VEC_X);
    other.SortTrianglesAlong(VEC_X);
    const double w = other.GetMaxTriangleExtent().xmax;
    // Read after GetMaxTriangleExtent, which has just updated other's box.
    const double otherMax = other.m_Box.xmax;
    const int np = GetTriangleCount();
    const int nq = other.GetTriangleCount();
    // The x ranges of the triangles, computed once: the sweep compares each
    // triangle many times. An inactive triangle has an empty range (it
    // comes last in the sorted order).
    const auto xRanges = [](const CTrirep& mesh, int n) {
        std::vector<std::pair<double, double>> ranges(size_t(n), {DBL_MAX, -DBL_MAX});
        for (int i = 0; i < n; ++i) {
            const CTripel& t = *mesh.GetTriangles()->GetAt(i);
            if (t.m_Active) {
                const CBox3D box = t.GetBox();
                ranges[size_t(i)] = {box.xmin, box.xmax};
            }
        }
        return ranges;
    };
    const std::vector<std::pair<double, double>> px = xRanges(*this, np);
    const std::vector<std::pair<double, double>> qx = xRanges(other, nq);
    int first = 0;
    for (int i = 0; i < np; ++i) {
        const CTripel& p = *m_pTriangles->GetAt(i);
        // The triangles ascend by their lowest x, so once one starts beyond the other mesh, the
        // later ones do too.
        if (p.m_Active && px[size_t(i)].first > otherMax)
            break;
        if (!p.m_Active)
            continue;
        for (int j = first; j < nq; ++j) {
            const CTripel& q = *other.GetTriangles()->GetAt(j);
            // No triangle of other is wider than w, so this one ends before p starts: with w = 2
            // and p from 5, a triangle from 2.5 ends at 4.5 at the latest. Later p start no
            // further left, so first moves past it for good.
            if (px[size_t(i)].first > w + qx[size_t(j)].first) {
                if (j == first)
                    ++first;
                continue;
            }
            // The later triangles of other start at least as far right, so none of them can reach
            // p. The inactive ones at the end, with DBL_MAX, stop here as well.
            if (qx[size_t(j)].first > px[size_t(i)].second)
                break;
            if (q.m_Active && p.Intersects(q)) {
                pairs.emplace_back(i, j);
                if (firstOnly)
                    return;
            }
        }
    }
}

// Both boxes are read as they stand, so they must be up to date before the call. When they
// overlap, the sweep reorders the triangles of both meshes.
bool CTrirep::Intersects(CTrirep& other)
{
    if (!m_Box.Overlaps(other.m_Box))
        return false;
    std::vector<std::pair<int, int>> pairs;
    SweepIntersecting(other, true, pairs);
    return !pairs.empty();
}

// ---------------------------------------------------------------- measures

double CTrirep::GetProjectedArea(const CTransMatrix& m, double scale, double dx, double dy) const
{
    // The areas are added without regard to overlap, so layers behind each other count separately:
    // a closed convex body gives twice its shadow.
    double sum = 0.0;
    for (int i = 0; i < GetTriangleCount(); ++i)
        if (const CTripel* t = m_pTriangles->GetAt(i); t && t->m_Active)
            sum += t->GetProjectedArea(m, scale, dx, dy);
    return sum;
}

// Each term is six times the signed volume of the tetrahedron from the triangle to p, and the sum
// isn't divided. Corners (0,0,0), (1,0,0), (0,1,0) with p = (0,0,1) give 1 for a volume of 1/6.
// The sign is positive when p lies on the side the normal points to.
double CTrirep::GetVolumeMeasure(const CVertex& p) const
{
    double sum = 0.0;
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        CVertex c[3];
        if (t && t->m_Active && t->GetCornerPoints(c))
            sum += DotProduct(CrossProduct(c[1] - c[0], c[2] - c[0]), p - c[0]);
    }
    return sum;
}

// Considers just the perpendicular feet that fall inside an active triangle, not the nearest
// points on edges or corners. If there is none the result is false and param stays untouched.
bool CTrirep::GetClosestFoot(const CVertex& p, CVertex& param) const
{
    double best = HUGE_VAL;
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        const CPlane plane(*t);
        if (DotProduct(plane.m_Normal, plane.m_Normal) <= 0.0)
            continue;
        const double d = plane.SignedDistance(p);
        const CVertex foot = plane.GetStartPoint() + RemoveNormalComponent(plane, p - plane.GetStartPoint());
        // The distance is compared first, so the containment test runs just for triangles that
        // would improve the result.
        if (std::fabs(d) < best && t->ContainsPoint(foot)) {
            best = std::fabs(d);
            param = t->ToParameter(foot);
        }
    }
    return best < HUGE_VAL;
}

// The mean of the lowest corner projections, the same key as in SortTrianglesAlong; lows of 1 and
// 3 give 2. With no usable triangle the result is 0.
double CTrirep::GetAverageProjection(const CVektor& direction) const
{
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        CVertex c[3];
        if (!t || !t->m_Active || !t->GetCornerPoints(c))
            continue;
        sum += std::min({DotProduct(direction, c[0] - ORIGIN), DotProduct(direction, c[1] - ORIGIN),
                         DotProduct(direction, c[2] - ORIGIN)});
        ++count;
    }
    return count ? sum / count : 0.0;
}

// Searches corner by corner, because a corner slot is what ties a vertex to its parameter point.
// If a vertex has several parameter points, the first one met wins, as an equal distance doesn't
// replace it. ORIGIN is returned when nothing is found.
CVertex CTrirep::NearestVertexParameter(const CVertex& p, bool activeOnly)
{
    EvaluateVertices();
    double best = HUGE_VAL;
    CVertex result = ORIGIN;
    if (!m_pVertices || !m_pParamPoints)
        return result;
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t || (activeOnly && !t->m_Active))
            continue;
        for (int c = 0; c < 3; ++c) {
            const int v = t->m_VertexCorners[c];
            const int q = t->ParamCorners()[c];
            if (v < 0 || v >= m_pVertices->GetSize() || q < 0 || q >= m_pParamPoints->GetSize())
                continue;
            const CVektor d = Vertex(*this, v) - p;
            const double d2 = DotProduct(d, d);
            if (d2 < best) {
                best = d2;
                result = m_pParamPoints->GetAt(q);
            }
        }
    }
    return result;
}

// Without vertices this gives a new empty array, not null; the caller owns the result.
CVertexArray* CTrirep::VerticesInBox(const CBox3D& box) const
{
    return m_pVertices ? m_pVertices->PointsInBox(box) : new CVertexArray;
}

// ---------------------------------------------------------------- mesh against mesh

CVertexMatrix* CTrirep::IntersectionCurves(CTrirep& other)
{
    // The result has two rows, first the points in this mesh's parameters, then those in other's,
    // and belongs to the caller. It is null when the boxes are apart or both rows are empty.
    // Triangles of both meshes may be reordered on the way.
    ClearMarks();
    other.ClearMarks();
    UpdateBoundingBox();
    other.UpdateBoundingBox();
    if (!m_Box.Overlaps(other.m_Box))
        return nullptr;
    std::vector<std::pair<int, int>> pairs;
    SweepIntersecting(other, false, pairs);
    auto mine = std::make_unique<CVertexArray>();
    auto theirs = std::make_unique<CVertexArray>();
    for (const auto& [i, j] : pairs) {
        const CTripel& p = *m_pTriangles->GetAt(i);
        const CTripel& q = *other.GetTriangles()->GetAt(j);
        const CEdge s = p.IntersectionSegment(q);
        // Each pair adds two points to both rows, in sweep order and not joined into a continuous
        // curve.
        for (const CVertex& x : {s.GetStartPoint(), s.GetEndPoint()}) {
            mine->Add(p.ToParameter(x));
            theirs->Add(q.ToParameter(x));
        }
    }
    // The rows are cleaned separately and may lose different points, so equal positions in the two
    // need not match afterwards.
    mine->RemoveDuplicates(MESH_LOOP_CLEAN_TOL);
    theirs->RemoveDuplicates(MESH_LOOP_CLEAN_TOL);
    mine->Thin(MESH_LOOP_CLEAN_TOL);
    theirs->Thin(MESH_LOOP_CLEAN_TOL);
    if (mine->GetSize() == 0 && theirs->GetSize() == 0)
        return nullptr;
    auto result = std::make_unique<CVertexMatrix>();
    result->Add(std::move(mine));
    result->Add(std::move(theirs));
    return result.release();
}

bool CTrirep::MarkIntersectingAndRefine(CTrirep& other)
{
    ClearMarks();
    other.ClearMarks();
    UpdateBoundingBox();
    other.UpdateBoundingBox();
    std::vector<std::pair<int, int>> pairs;
    if (m_Box.Overlaps(other.m_Box))
        SweepIntersecting(other, false, pairs);
    // The marks are set after the sweep because the indices in pairs refer to the order it has
    // just made.
    for (const auto& [i, j] : pairs) {
        m_pTriangles->GetAt(i)->m_Mark = 1;
        other.GetTriangle(j)->m_Mark = 1;
    }
    for (CTrirep* mesh : {this, &other}) {
        mesh->ExpandMarks(1);
        mesh->ActivateMarked();
    }
    // Two separate statements, so both meshes are refined; calling them inside a || b would skip
    // the second once the first succeeds.
    const bool a = RefineMarked(MESH_REFINE_LENGTH);
    const bool b = other.RefineMarked(MESH_REFINE_LENGTH);
    return a || b;
}

// One pass that adds the midpoint of each edge longer than d, measured in parameter space: (0,0)
// to (0.05,0) with d = 0.02 adds (0.025,0). Halves may still be longer than d.
bool CTrirep::RefineMarked(double d)
{
    if (!m_pParamPoints)
        return false;
    CVertexArray midpoints;
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        CVertex c[3];
        if (!t || !t->m_Mark || !t->GetParamPoints(c))
            continue;
        for (int e = 0; e < 3; ++e) {
            const CVertex& a = c[(e + 1) % 3];
            const CVertex& b = c[(e + 2) % 3];
            if (PointDistance(a, b) > d)
                midpoints.Add(CVertex(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.0));
        }
    }
    // The count before and after tells whether a point was really added; having midpoints to offer
    // isn't enough.
    const INT_PTR before = m_pParamPoints->GetSize();
    InsertConstraintPoints(&midpoints);
    return m_pParamPoints->GetSize() > before;
}

void CTrirep::OffsetSortAndBox(double d, const CVektor& direction)
{
    // The offset comes first, as the sort keys and the box are taken from the moved corners.
    OffsetAlongNormals(d);
    SortTrianglesAlong(direction);
    UpdateBoundingBox();
}

// The plane of a triangle is declared with the plane and defined here, with
// the mesh that holds the triangle's corners.
CPlane::CPlane(const CTripel& triangle) : m_Normal(FromTriangle(ORIGIN, triangle.GetNormal()).m_Normal)
{
    // The point is the triangle's first corner, looked up through its owner. Without an owner,
    // vertices or a valid index m_Point isn't assigned here, and just the normal comes from the
    // triangle.
    const CTrirep* owner = triangle.m_pOwner;
    const int corner = triangle.m_VertexCorners[0];
    if (owner && owner->GetVertices() && corner >= 0 && corner < owner->GetVertices()->GetSize())
        m_Point = owner->GetVertices()->GetAt(corner);
}
