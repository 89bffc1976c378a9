// Constraint edges in the parameter triangulation of a surface: points are
// inserted by splitting triangles or edges, edges are flipped towards the
// Delaunay property in a metric scaled by the surface's derivative ratio,
// trim polylines become chains of constraint edges marked on both sides, and
// the triangles are classified as inside (active) or outside the trimmed
// region by flooding across those edges.
//
// Every walk over the mesh is bounded by the number of triangles: a walk
// that does not arrive falls back to a direct search, a constraint segment
// that cannot be completed is left incomplete, and the flood stacks grow as
// needed.
#include "geometry/mesh/CTrirep.h"

#include "geometry/algorithms/EdgeSampling.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace {

// A point this near (squared, in (u, v)) an existing point is that point.
constexpr double TRIM_COINCIDENT_DIST2 = 1e-8;
// A point this near (squared perpendicular distance) an edge lies on it.
constexpr double TRIM_ON_EDGE_DIST2 = 2e-8;
// The two distances above hold for a parameter box of this size or
// larger; in a smaller box they shrink with it (squared).
constexpr double TRIM_DIST_FULL_EXTENT = 1.0;
// A point is in a circle only when the lifted test is below this fraction
// of its magnitude (cocircular points are not inside).
constexpr double TRIM_INCIRCLE_REL_TOL = 1e-12;
// A flip needs both diagonal crosses squared above this times |D|^2.
constexpr double TRIM_FLIP_CONVEX = 1e-8;
// A crossing this far along an edge is interpolated from its other end.
constexpr double TRIM_CROSSING_FAR_END = 0.95;
// A polyline whose ends lie this close is closed.
constexpr double TRIM_CLOSED_TOL = 1e-6;
// FindParamCorner's tolerance (|du| + |dv|).
constexpr double TRIM_CORNER_MATCH = 1e-9;

// The z-component of (b - a) x (p - a): positive when p lies left of a->b.
double Orient(const CVertex& a, const CVertex& b, const CVertex& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

double Cross2(const CVektor& a, const CVektor& b)
{
    return a.x * b.y - a.y * b.x;
}

// Squared perpendicular distance of p from the line a-b (squared distance
// to a for a degenerate edge).
double LineDist2(const CVertex& a, const CVertex& b, const CVertex& p)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    if (l2 <= 0.0)
        return (p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y);
    const double c = Orient(a, b, p);
    return c * c / l2;
}

double Dist2(const CVertex& a, const CVertex& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// One corner's three indices, carried together by splits and flips.
struct Corner {
    int param, vertex, normal;
};

Corner CornerOf(const CTripel& t, int c)
{
    return {t.ParamCorners()[c], t.m_VertexCorners[c], t.m_NormalCorners[c]};
}

// The position of a triangle of the parameter triangulation in its owner's
// array, as the triangle stores it. Every triangle of a triangulation with
// parameter points has parameter corners (the triangulation, the archive and
// the copies make them so); one without them has no stored position, and
// the trimming stops rather than name a wrong neighbour.
int TrimTriangleIndex(const CTripel& t)
{
    if (!t.HasParamCorners())
        throw std::logic_error("trimming a triangle without parameter corners");
    return static_cast<const CParamTripel&>(t).m_Index;
}

void SetTriangle(CTripel& t, const Corner (&c)[3], const int (&nb)[3], const BYTE (&marks)[3])
{
    if (t.m_pOwner)
        t.m_pOwner->NoteChanged(TrimTriangleIndex(t));
    for (int k = 0; k < 3; ++k) {
        t.SetParamCorner(k, c[k].param);
        t.m_VertexCorners[k] = c[k].vertex;
        t.m_NormalCorners[k] = c[k].normal;
        t.m_Neighbours[k] = nb[k];
        t.m_EdgeMarks[k] = marks[k];
    }
}

// The surface's trim loops with the inner points of each segment's image in
// model space added, placed by EdgeSampleParameters: a straight segment in
// (u, v) along a curved edge (the side of a fillet) gets the points that a
// face sharing that edge places along it.
std::unique_ptr<CVertexMatrix> EdgeSampledLoops(const CSurface& surface, const CVertexMatrix& loops)
{
    auto out = std::make_unique<CVertexMatrix>();
    for (INT_PTR r = 0; r < loops.GetSize(); ++r) {
        const CVertexArray* loop = loops.GetAt(r);
        if (!loop || loop->GetSize() == 0)
            continue;
        auto sampled = std::make_unique<CVertexArray>();
        sampled->Add(loop->GetAt(0));
        for (INT_PTR k = 1; k < loop->GetSize(); ++k) {
            const CVertex a = loop->GetAt(k - 1);
            const CVertex b = loop->GetAt(k);
            const std::vector<double> t = EdgeSampleParameters([&](double s) {
                return surface.PointAt(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y));
            });
            for (size_t i = 1; i + 1 < t.size(); ++i)
                sampled->Add(CVertex(a.x + t[i] * (b.x - a.x), a.y + t[i] * (b.y - a.y), 0.0));
            sampled->Add(b);
        }
        out->Add(std::move(sampled));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- triangle level

bool CTripel::GetParamPoints(CVertex corners[3]) const
{
    if (!m_pOwner || !m_pOwner->m_pParamPoints)
        return false;
    const INT_PTR n = m_pOwner->m_pParamPoints->GetSize();
    for (int k = 0; k < 3; ++k) {
        if (ParamCorners()[k] < 0 || ParamCorners()[k] >= n)
            return false;
        corners[k] = m_pOwner->m_pParamPoints->GetData()[ParamCorners()[k]];
    }
    return true;
}

bool CTripel::InCircle(const CVertex& p) const
{
    if (m_pOwner)
        m_pOwner->UpdateTriangleScales();
    CVertex c[3];
    if (!GetParamPoints(c))
        return false;
    const double s = GetScale();
    auto lift = [s](const CVertex& q) {
        const double u = s * q.x;
        return CVektor(u, q.y, u * u + q.y * q.y);
    };
    const CVektor P0 = lift(c[0]);
    const CVektor n = CrossProduct(lift(c[1]) - P0, lift(c[2]) - P0);
    const CVektor d = lift(p) - P0;
    // Four corners of a rectangle lie on one circle in any scaling of u:
    // rounding must not decide, or two neighbours would flip their shared
    // edge back and forth.
    return DotProduct(n, d) < -TRIM_INCIRCLE_REL_TOL * VectorLength(n) * VectorLength(d);
}

bool CTripel::TryFlip(int e)
{
    if (e < 0 || e > 2 || !m_pOwner || !m_pOwner->GetTriangles())
        return false;
    const int nb = m_Neighbours[e];
    if (nb < 0 || nb >= m_pOwner->GetTriangleCount() || (m_EdgeMarks[e] & (EDGE_CONSTRAINT | EDGE_BORDER)))
        return false;
    const CTripel* n = m_pOwner->GetTriangles()->GetAt(nb);
    if (!n)
        return false;
    const int self = TrimTriangleIndex(*this);
    int f = -1;
    for (int k = 0; k < 3; ++k)
        if (n->m_Neighbours[k] == self)
            f = k;
    if (f < 0 || n->ParamCorners()[f] < 0 || n->ParamCorners()[f] >= m_pOwner->m_pParamPoints->GetSize())
        return false;
    if (!InCircle(m_pOwner->m_pParamPoints->GetAt(n->ParamCorners()[f])))
        return false;
    return Flip(e);
}

bool CTripel::Flip(int e)
{
    if (e < 0 || e > 2 || !m_pOwner || !m_pOwner->GetTriangles())
        return false;
    CTrirep& mesh = *m_pOwner;
    const int nbIndex = m_Neighbours[e];
    const int self = TrimTriangleIndex(*this);
    if (nbIndex < 0 || nbIndex >= mesh.GetTriangleCount() || nbIndex == self)
        return false;
    CTripel* n = mesh.GetTriangle(nbIndex);
    if (!n)
        return false;
    TrimTriangleIndex(*n); // refused before either triangle changes
    int f = -1;
    for (int k = 0; k < 3; ++k)
        if (n->m_Neighbours[k] == self)
            f = k;
    if (f < 0)
        return false;
    // This triangle (C, A, B), the neighbour (D, B, A); the shared edge A-B.
    const Corner C = CornerOf(*this, e), A = CornerOf(*this, (e + 1) % 3), B = CornerOf(*this, (e + 2) % 3);
    const Corner D = CornerOf(*n, f);
    if (n->ParamCorners()[(f + 1) % 3] != B.param || n->ParamCorners()[(f + 2) % 3] != A.param)
        return false;
    const CVertexArray& pts = *mesh.m_pParamPoints;
    const INT_PTR np = pts.GetSize();
    for (int k : {A.param, B.param, C.param, D.param})
        if (k < 0 || k >= np)
            return false;
    const CVertex& pa = pts[A.param];
    const CVertex& pb = pts[B.param];
    const CVertex& pc = pts[C.param];
    const CVertex& pd = pts[D.param];
    const CVektor d = pc - pd;
    const double c1 = Cross2(d, pa - pd);
    const double c2 = Cross2(d, pb - pd);
    const double limit = TRIM_FLIP_CONVEX * DotProduct(d, d);
    if (!(c1 * c2 < 0.0) || c1 * c1 <= limit || c2 * c2 <= limit)
        return false;
    const int nbA = m_Neighbours[(e + 1) % 3]; // across B-C
    const int nbB = m_Neighbours[(e + 2) % 3]; // across C-A
    const BYTE mA = m_EdgeMarks[(e + 1) % 3];
    const BYTE mB = m_EdgeMarks[(e + 2) % 3];
    const int nAD = n->m_Neighbours[(f + 1) % 3]; // across A-D
    const int nDB = n->m_Neighbours[(f + 2) % 3]; // across D-B
    const BYTE mAD = n->m_EdgeMarks[(f + 1) % 3];
    const BYTE mDB = n->m_EdgeMarks[(f + 2) % 3];
    // This triangle becomes (C, A, D), the neighbour (D, B, C).
    SetTriangle(*this, {C, A, D}, {nAD, nbIndex, nbB}, {mAD, 0, mB});
    SetTriangle(*n, {D, B, C}, {nbA, self, nDB}, {mA, 0, mDB});
    auto relink = [&mesh](int at, int from, int to) {
        if (at < 0 || at >= mesh.GetTriangleCount())
            return;
        if (CTripel* o = mesh.GetTriangle(at))
            for (int& k : o->m_Neighbours)
                if (k == from) {
                    k = to;
                    break;
                }
    };
    relink(nAD, nbIndex, self);
    relink(nbA, self, nbIndex);
    UpdateScale();
    n->UpdateScale();
    return true;
}

int CTripel::FindParamCorner(double u, double v) const
{
    CVertex c[3];
    if (!GetParamPoints(c))
        return -1;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(c[k].x - u) + std::fabs(c[k].y - v) < TRIM_CORNER_MATCH)
            return k;
    return -1;
}

int CTripel::FindPointCorner(int k) const
{
    for (int c = 0; c < 3; ++c)
        if (ParamCorners()[c] == k)
            return c;
    return -1;
}

namespace {

// The triangles around corner c of a triangle: first turning across edge
// (c + 1) mod 3 until the start or an open edge, then the other way; at
// most as many as the mesh has triangles.
std::vector<int> FanAround(const CTripel& start, int corner)
{
    std::vector<int> fan;
    if (corner < 0 || corner > 2 || !start.m_pOwner)
        return fan;
    const CTrirep& mesh = *start.m_pOwner;
    const int n = mesh.GetTriangleCount();
    const int point = start.ParamCorners()[corner];
    const int first = TrimTriangleIndex(start);
    fan.push_back(first);
    for (int dir = 1; dir <= 2; ++dir) {
        const CTripel* t = &start;
        int c = corner;
        for (int steps = 0; steps < n && int(fan.size()) < n; ++steps) {
            const int nb = t->m_Neighbours[(c + dir) % 3];
            if (nb == first)
                return fan; // closed around the point: no second way
            if (nb < 0 || nb >= n)
                break;
            t = mesh.GetTriangle(nb);
            c = t ? t->FindPointCorner(point) : -1;
            if (c < 0)
                break;
            fan.push_back(nb);
        }
    }
    return fan;
}

} // namespace

int CTripel::GetFan(int corner, int* list, int capacity) const
{
    if (!list || capacity < 1)
        return 0;
    const std::vector<int> fan = FanAround(*this, corner);
    const int count = std::min(int(fan.size()), capacity);
    std::copy(fan.begin(), fan.begin() + count, list);
    return count;
}

namespace {

// The parameter h along edge e1 -> e2 where the line through p along dir
// crosses it, and the crossing point with the 0.95 rule.
CVertex CrossingPoint(const CVertex& e1, const CVertex& e2, const CVertex& p, const CVektor& dir)
{
    const double s1 = Cross2(e1 - p, dir);
    const double s2 = Cross2(e2 - p, dir);
    const double den = s1 - s2;
    if (den == 0.0)
        return e1;
    const double h = s1 / den;
    if (h >= TRIM_CROSSING_FAR_END) {
        const double g = -s2 / den;
        return CVertex(e2.x + g * (e1.x - e2.x), e2.y + g * (e1.y - e2.y), 0.0);
    }
    return CVertex(e1.x + h * (e2.x - e1.x), e1.y + h * (e2.y - e1.y), 0.0);
}

} // namespace

int CTripel::ExitEdge(const CVertex& p, const CVektor& dir) const
{
    CVertex c[3];
    if (!GetParamPoints(c))
        return -1;
    // The ray leaves through the edge whose start lies right of (or on) it
    // and whose end lies left of it, with p not beyond the edge.
    for (int e = 0; e < 3; ++e) {
        const CVertex& a = c[(e + 1) % 3];
        const CVertex& b = c[(e + 2) % 3];
        const double sa = Cross2(a - p, dir);
        const double sb = Cross2(b - p, dir);
        if (sa >= 0.0 && sb < 0.0 && Orient(a, b, p) >= 0.0)
            return e;
    }
    return -1;
}

CVertex CTripel::ExitPoint(const CVertex& p, const CVektor& dir) const
{
    const int e = ExitEdge(p, dir);
    CVertex c[3];
    if (e < 0 || !GetParamPoints(c))
        return p;
    return CrossingPoint(c[(e + 1) % 3], c[(e + 2) % 3], p, dir);
}

namespace {

// Whether p lies strictly outside one of the edges of the counterclockwise
// corners in the xy plane; true when the corners could not be read.
bool OutsideOfCorners(bool read, const CVertex c[3], const CVertex& p)
{
    if (!read)
        return true;
    for (int e = 0; e < 3; ++e)
        if (Orient(c[(e + 1) % 3], c[(e + 2) % 3], p) < 0.0)
            return true;
    return false;
}

} // namespace

bool CTripel::IsOutsideXY(const CVertex& p) const
{
    CVertex c[3];
    const bool read = GetCornerPoints(c);
    return OutsideOfCorners(read, c, p);
}

bool CTripel::IsOutsideParam(const CVertex& p) const
{
    CVertex c[3];
    const bool read = GetParamPoints(c);
    return OutsideOfCorners(read, c, p);
}

bool CTripel::IsRightOfParamEdge(const CVertex& p, int edge) const
{
    CVertex c[3];
    if (edge < 0 || edge > 2 || !GetParamPoints(c))
        return false;
    return Orient(c[(edge + 1) % 3], c[(edge + 2) % 3], p) < 0.0;
}

bool CTripel::IsValid() const
{
    CVertex c[3];
    if (!m_pOwner || !GetParamPoints(c) || Orient(c[0], c[1], c[2]) <= 0.0)
        return false;
    const CTrirep& mesh = *m_pOwner;
    const INT_PTR nv = mesh.GetVertices() ? mesh.GetVertices()->GetSize() : 0;
    const int self = TrimTriangleIndex(*this);
    for (int k = 0; k < 3; ++k) {
        if (m_VertexCorners[k] < 0 || (mesh.GetVertices() && m_VertexCorners[k] >= nv))
            return false;
        const int nb = m_Neighbours[k];
        if (nb < 0)
            continue;
        if (nb >= mesh.GetTriangleCount())
            return false;
        const CTripel* o = mesh.GetTriangle(nb);
        if (!o || std::find(o->m_Neighbours, o->m_Neighbours + 3, self) == o->m_Neighbours + 3)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- point insertion

CParamTripel& CTrirep::AppendTriangle()
{
    if (!m_pTriangles)
        m_pTriangles.reset(new CTripelArray);
    auto t = std::make_unique<CParamTripel>();
    t->m_pOwner = this;
    t->m_Index = int(m_pTriangles->GetSize());
    t->m_Active = 1;
    CParamTripel& ref = *t;
    m_pTriangles->Add(std::move(t));
    return ref;
}

namespace {

void Relink(CTrirep& mesh, int at, int from, int to)
{
    if (at < 0 || at >= mesh.GetTriangleCount())
        return;
    if (CTripel* o = mesh.GetTriangle(at))
        for (int& k : o->m_Neighbours)
            if (k == from) {
                k = to;
                return;
            }
}

} // namespace

void CTrirep::SplitTriangleAt(int ti, int k)
{
    // Triangles live on the heap: references stay valid while the array grows.
    CTripel& t0 = *m_pTriangles->GetAt(ti);
    const Corner c0 = CornerOf(t0, 0), c1 = CornerOf(t0, 1), c2 = CornerOf(t0, 2);
    const Corner p{k, k, 0};
    const int n0 = t0.m_Neighbours[0], n1 = t0.m_Neighbours[1], n2 = t0.m_Neighbours[2];
    const BYTE m0 = t0.m_EdgeMarks[0], m1 = t0.m_EdgeMarks[1], m2 = t0.m_EdgeMarks[2];
    CParamTripel& t1 = AppendTriangle();
    CParamTripel& t2 = AppendTriangle();
    t1.m_Active = t2.m_Active = t0.m_Active;
    SetTriangle(t0, {c0, c1, p}, {t1.m_Index, t2.m_Index, n2}, {0, 0, m2});
    SetTriangle(t1, {c1, c2, p}, {t2.m_Index, ti, n0}, {0, 0, m0});
    SetTriangle(t2, {c2, c0, p}, {ti, t1.m_Index, n1}, {0, 0, m1});
    Relink(*this, n0, ti, t1.m_Index);
    Relink(*this, n1, ti, t2.m_Index);
    t0.UpdateScale();
    t1.UpdateScale();
    t2.UpdateScale();
    t0.TryFlip(2);
    t1.TryFlip(2);
    t2.TryFlip(2);
}

void CTrirep::SplitEdgeAt(int ti, int e, int k)
{
    CTripel* t = m_pTriangles->GetAt(ti);
    const Corner C = CornerOf(*t, e), A = CornerOf(*t, (e + 1) % 3), B = CornerOf(*t, (e + 2) % 3);
    const Corner P{k, k, 0};
    const int ni = t->m_Neighbours[e];
    const int nA = t->m_Neighbours[(e + 1) % 3], nB = t->m_Neighbours[(e + 2) % 3];
    const BYTE mC = t->m_EdgeMarks[e], mA = t->m_EdgeMarks[(e + 1) % 3], mB = t->m_EdgeMarks[(e + 2) % 3];
    CTripel* n = ni >= 0 && ni < GetTriangleCount() ? m_pTriangles->GetAt(ni) : nullptr;
    int f = -1;
    if (n)
        for (int s = 0; s < 3; ++s)
            if (n->m_Neighbours[s] == ti)
                f = s;
    if (f < 0)
        n = nullptr;
    CParamTripel& t2 = AppendTriangle();
    t2.m_Active = t->m_Active;
    CParamTripel* n2 = nullptr;
    if (n) {
        n2 = &AppendTriangle();
        n2->m_Active = n->m_Active;
    }
    const int t2i = t2.m_Index;
    const int n2i = n2 ? n2->m_Index : -1;
    // (C, A, P) and (C, P, B); the neighbour (D, B, P) and (D, P, A).
    SetTriangle(*t, {C, A, P}, {n ? n2i : -1, t2i, nB}, {mC, 0, mB});
    SetTriangle(t2, {C, P, B}, {n ? ni : -1, nA, ti}, {mC, mA, 0});
    Relink(*this, nA, ti, t2i);
    t->UpdateScale();
    t2.UpdateScale();
    if (n) {
        const Corner D = CornerOf(*n, f), NB = CornerOf(*n, (f + 1) % 3), NA = CornerOf(*n, (f + 2) % 3);
        const int nNB = n->m_Neighbours[(f + 1) % 3], nNA = n->m_Neighbours[(f + 2) % 3];
        const BYTE mD = n->m_EdgeMarks[f], mNB = n->m_EdgeMarks[(f + 1) % 3], mNA = n->m_EdgeMarks[(f + 2) % 3];
        SetTriangle(*n, {D, NB, P}, {t2i, n2i, nNA}, {mD, 0, mNA});
        SetTriangle(*n2, {D, P, NA}, {ti, nNB, ni}, {mD, mNB, 0});
        Relink(*this, nNB, ni, n2i);
        n->UpdateScale();
        n2->UpdateScale();
    }
    t->TryFlip(2);
    t2.TryFlip(1);
    if (n) {
        n->TryFlip(2);
        n2->TryFlip(1);
    }
}

namespace {
// The share of the coincidence and on-edge distances that holds in the
// mesh's parameter box, squared: a surface whose parameters span a
// hundredth would otherwise snap a trim point onto a grid point a
// hundredth of the box away, and the trimmed region gains or loses a
// sliver along the trim edge.
double TrimDistScale2(const CBox2D& box)
{
    const double extent = std::max(box.xmax - box.xmin, box.ymax - box.ymin);
    if (!(extent > 0.0) || extent >= TRIM_DIST_FULL_EXTENT)
        return 1.0;
    const double share = extent / TRIM_DIST_FULL_EXTENT;
    return share * share;
}
} // namespace

int CTrirep::LocatePoint(const CVertex& p, int hint, int& triangle, int& edge)
{
    triangle = -1;
    edge = -1;
    const double scale2 = TrimDistScale2(m_ParamBox);
    const double onEdge2 = TRIM_ON_EDGE_DIST2 * scale2;
    const int n = GetTriangleCount();
    if (n == 0 || !m_pParamPoints)
        return -1;
    int t = hint >= 0 && hint < n ? hint : n / 2;
    auto pointsOf = [this](int i, CVertex c[3]) {
        const CTripel* tri = m_pTriangles->GetAt(i);
        return tri && tri->GetParamPoints(c);
    };
    // The walk, at most n steps.
    CVertex c[3];
    bool arrived = false;
    if (pointsOf(t, c)) {
        int e = 0;
        int passed = 0;
        for (int steps = 0; steps <= n && passed < 3;) {
            const CTripel& tri = *m_pTriangles->GetAt(t);
            const int nb = tri.m_Neighbours[e];
            if (nb >= 0 && nb < n && Orient(c[(e + 1) % 3], c[(e + 2) % 3], p) < 0.0 && pointsOf(nb, c)) {
                const CTripel& next = *m_pTriangles->GetAt(nb);
                int back = 0;
                for (int s = 0; s < 3; ++s)
                    if (next.m_Neighbours[s] == t)
                        back = s;
                t = nb;
                e = (back + 1) % 3;
                passed = 0;
                ++steps;
                continue;
            }
            pointsOf(t, c);
            ++passed;
            e = (e + 1) % 3;
        }
        arrived = passed >= 3;
    }
    // How far p lies outside triangle i (0 inside or on): the largest
    // squared distance beyond one of its edges.
    auto outside = [&](int i) {
        CVertex q[3];
        if (!pointsOf(i, q))
            return HUGE_VAL;
        double worst = 0.0;
        for (int e = 0; e < 3; ++e)
            if (Orient(q[(e + 1) % 3], q[(e + 2) % 3], p) < 0.0)
                worst = std::max(worst, LineDist2(q[(e + 1) % 3], q[(e + 2) % 3], p));
        return worst;
    };
    if (!arrived || outside(t) >= onEdge2) {
        // Direct search: a triangle holding p, else one it lies on.
        int best = -1;
        double bestOut = onEdge2;
        for (int i = 0; i < n && bestOut > 0.0; ++i) {
            const double o = outside(i);
            if (o < bestOut) {
                best = i;
                bestOut = o;
            }
        }
        if (best < 0)
            return -1;
        t = best;
    }
    triangle = t;
    const CTripel& tri = *m_pTriangles->GetAt(t);
    tri.GetParamPoints(c);
    for (int k = 0; k < 3; ++k)
        if (Dist2(c[k], p) < TRIM_COINCIDENT_DIST2 * scale2)
            return tri.ParamCorners()[k];
    double best = onEdge2;
    for (int e = 0; e < 3; ++e) {
        const double d = LineDist2(c[(e + 1) % 3], c[(e + 2) % 3], p);
        if (d < best) {
            best = d;
            edge = e;
        }
    }
    return -1;
}

int CTrirep::InsertPoint(CVertex p, int hint, int* triangle)
{
    int t = -1;
    int e = -1;
    const int existing = LocatePoint(p, hint, t, e);
    if (triangle)
        *triangle = t;
    if (existing >= 0 || t < 0)
        return existing;
    CTripel& tri = *m_pTriangles->GetAt(t);
    CVertex c[3];
    tri.GetParamPoints(c);
    p.z = 0.0;
    bool splitEdge = false;
    if (e >= 0) {
        const CVertex& a = c[(e + 1) % 3];
        const CVertex& b = c[(e + 2) % 3];
        const int nb = tri.m_Neighbours[e];
        if (nb < 0) {
            // Onto the border line, from the edge's start.
            if (std::fabs(b.y - a.y) > std::fabs(b.x - a.x))
                p.x = a.x;
            else
                p.y = a.y;
            splitEdge = true;
        } else if (const CTripel* n = m_pTriangles->GetAt(nb)) {
            int f = -1;
            for (int s = 0; s < 3; ++s)
                if (n->m_Neighbours[s] == t)
                    f = s;
            CVertex d[3];
            if (f >= 0 && n->GetParamPoints(d))
                splitEdge = Orient(d[f], p, a) * Orient(d[f], p, b) < 0.0;
        }
    }
    const int k = int(m_pParamPoints->Add(p));
    ClearFlags(MESH_POINT_DERIVED);
    if (splitEdge)
        SplitEdgeAt(t, e, k);
    else
        SplitTriangleAt(t, k);
    if (triangle)
        *triangle = m_pTriangles->GetAt(t)->FindPointCorner(k) >= 0 ? t : TriangleAtPoint(k, t);
    return k;
}

int CTrirep::TriangleAtPoint(int k, int hint)
{
    const int n = GetTriangleCount();
    if (!m_pParamPoints || k < 0 || k >= m_pParamPoints->GetSize())
        return -1;
    int t = -1;
    int e = -1;
    const CVertex p = m_pParamPoints->GetAt(k);
    LocatePoint(p, hint, t, e);
    if (t >= 0 && m_pTriangles->GetAt(t)->FindPointCorner(k) >= 0)
        return t;
    if (t >= 0) {
        // A neighbour of the located triangle, else any triangle.
        for (int nb : m_pTriangles->GetAt(t)->m_Neighbours)
            if (nb >= 0 && nb < n && m_pTriangles->GetAt(nb)->FindPointCorner(k) >= 0)
                return nb;
    }
    for (int i = 0; i < n; ++i)
        if (const CTripel* tri = m_pTriangles->GetAt(i); tri && tri->FindPointCorner(k) >= 0)
            return i;
    return -1;
}

void CTrirep::LegalizeAll()
{
    FlipTracking& k = m_FlipTracking;
    const int n = GetTriangleCount();
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        if (!k.active) {
            for (int e = 0; e < 3; ++e)
                t->TryFlip(e);
            continue;
        }
        const unsigned last = k.tested[size_t(i)];
        k.tested[size_t(i)] = ++k.clock;
        for (int e = 0; e < 3; ++e) {
            const int nb = t->m_Neighbours[e];
            if (nb < 0 || nb >= n || (t->m_EdgeMarks[e] & (EDGE_CONSTRAINT | EDGE_BORDER)))
                continue;
            if (k.changed[size_t(i)] < last && k.changed[size_t(nb)] < last)
                continue;
            t->TryFlip(e);
        }
    }
}

void CTrirep::NoteChanged(int t)
{
    FlipTracking& k = m_FlipTracking;
    if (!k.active || t < 0)
        return;
    if (size_t(t) >= k.changed.size()) {
        k.changed.resize(size_t(t) + 1, 0);
        k.tested.resize(size_t(t) + 1, 0);
    }
    k.changed[size_t(t)] = ++k.clock;
}

void CTrirep::StartFlipTracking()
{
    // Everything counts as changed: the first LegalizeAll tests every edge.
    FlipTracking& k = m_FlipTracking;
    const size_t n = size_t(GetTriangleCount());
    k.active = true;
    k.clock = 1;
    k.changed.assign(n, 1);
    k.tested.assign(n, 0);
}

void CTrirep::StopFlipTracking()
{
    m_FlipTracking = FlipTracking();
}

// ---------------------------------------------------------------- polylines

namespace {

// The positions of n points in balanced order: for level k = L .. 1 the
// indices 2^(k-1) - 1 + m 2^k; the levels end with -1.
std::vector<int> BalancedOrder(int n)
{
    std::vector<int> order;
    int levels = 0;
    while ((1LL << levels) < (long long)n + 1)
        ++levels;
    for (int k = levels; k >= 1; --k) {
        const long long first = (1LL << (k - 1)) - 1;
        for (long long i = first; i < n; i += 1LL << k)
            order.push_back(int(i));
        order.push_back(-1);
    }
    return order;
}

} // namespace

DWORD CTrirep::InsertConstraintPoints(const CVertexArray* points)
{
    if (!points || points->GetSize() == 0 || !m_pParamPoints || GetTriangleCount() == 0)
        return 0;
    const int n = int(points->GetSize());
    m_pParamPoints->SetSize(m_pParamPoints->GetSize(), n);
    m_pTriangles->SetSize(m_pTriangles->GetSize(), 2 * INT_PTR(n));
    StartFlipTracking();
    int hint = -1;
    bool any = false;
    for (int i : BalancedOrder(n)) {
        if (i < 0) {
            LegalizeAll();
            continue;
        }
        const INT_PTR before = m_pParamPoints->GetSize();
        int t = -1;
        InsertPoint(points->GetAt(i), hint, &t);
        any = any || m_pParamPoints->GetSize() > before;
        if (t >= 0)
            hint = t;
    }
    StopFlipTracking();
    ClearFlags(MESH_EDGE_MARKS_REDUCED);
    return any ? m_Params.flags : 0;
}

void CTrirep::InsertConstraintPolyline(CVertexArray* polyline)
{
    if (!polyline || polyline->GetSize() == 0 || !m_pParamPoints || GetTriangleCount() == 0)
        return;
    const int n = int(polyline->GetSize());
    // Room for n more points and 2n more triangles: the arrays grow by
    // that much when they next grow.
    m_pParamPoints->SetSize(m_pParamPoints->GetSize(), n);
    m_pTriangles->SetSize(m_pTriangles->GetSize(), 2 * INT_PTR(n));
    std::vector<int> index(size_t(n), -1);
    std::vector<int> at(size_t(n), -1);
    StartFlipTracking();
    int hint = -1;
    for (int i : BalancedOrder(n)) {
        if (i < 0) {
            LegalizeAll();
            continue;
        }
        index[i] = InsertPoint(polyline->GetAt(i), hint, &at[i]);
        if (at[i] >= 0)
            hint = at[i];
    }
    const CVertex& first = polyline->GetAt(0);
    const CVertex& last = polyline->GetAt(n - 1);
    if (n > 1 && PointDistance(first, last) < TRIM_CLOSED_TOL)
        index[n - 1] = index[0];
    for (int i = 0; i + 1 < n; ++i) {
        if (index[i] < 0 || index[i + 1] < 0 || index[i] == index[i + 1])
            continue;
        const int t = InsertConstraintEdge(index[i], index[i + 1], at[i] >= 0 ? at[i] : hint);
        if (t >= 0)
            at[i + 1] = t;
    }
    LegalizeAll();
    StopFlipTracking();
    ClearFlags(MESH_MARKS_CLEAR | MESH_EDGE_MARKS_REDUCED);
}

void CTrirep::AddConstraintPolylines(CVertexMatrix* polylines)
{
    if (!polylines)
        return;
    for (INT_PTR i = 0; i < polylines->GetSize(); ++i)
        InsertConstraintPolyline(polylines->GetAt(i));
}

// ---------------------------------------------------------------- constraint segments

int CTrirep::FindEdgeTriangle(int a, int b, int hint, int& edge)
{
    edge = -1;
    const int t = TriangleAtPoint(a, hint);
    if (t < 0)
        return -1;
    const CTripel& start = *m_pTriangles->GetAt(t);
    const std::vector<int> fan = FanAround(start, start.FindPointCorner(a));
    for (size_t k = 0; k < fan.size(); ++k) {
        const CTripel& tri = *m_pTriangles->GetAt(fan[k]);
        const int c = tri.FindPointCorner(a);
        if (tri.ParamCorners()[(c + 1) % 3] == b) {
            edge = (c + 2) % 3;
            return fan[k];
        }
    }
    return -1;
}

int CTrirep::MarkConstraintSegment(int a, int b, int hint)
{
    int e = -1;
    int left = FindEdgeTriangle(a, b, hint, e);
    int right = -1;
    int f = -1;
    if (left >= 0) {
        right = m_pTriangles->GetAt(left)->m_Neighbours[e];
    } else {
        right = FindEdgeTriangle(b, a, hint, f);
        if (right < 0)
            return -1;
    }
    if (left >= 0 && right >= 0) {
        const CTripel& r = *m_pTriangles->GetAt(right);
        for (int s = 0; s < 3; ++s)
            if (r.m_Neighbours[s] == left)
                f = s;
        if (f < 0)
            right = -1;
    }
    const CTripel& first = *m_pTriangles->GetAt(left >= 0 ? left : right);
    const BYTE border = first.m_EdgeMarks[left >= 0 ? e : f] & EDGE_BORDER;
    if (left >= 0) {
        m_pTriangles->GetAt(left)->m_EdgeMarks[e] = BYTE(EDGE_CONSTRAINT | EDGE_LEFT | border);
        NoteChanged(left);
    }
    if (right >= 0) {
        m_pTriangles->GetAt(right)->m_EdgeMarks[f] = BYTE(EDGE_CONSTRAINT | EDGE_RIGHT | border);
        NoteChanged(right);
    }
    return left >= 0 ? left : right;
}

void CTrirep::ToggleConstraintMark(int t, int e)
{
    if (t < 0 || t >= GetTriangleCount() || e < 0 || e > 2)
        return;
    CTripel& tri = *m_pTriangles->GetAt(t);
    auto toggle = [](TriangleEdgeMarks::Ref m, BYTE side) {
        m = (m & EDGE_CONSTRAINT) ? BYTE(m & ~EDGE_CONSTRAINT) : BYTE(EDGE_CONSTRAINT | side);
    };
    toggle(tri.m_EdgeMarks[e], EDGE_LEFT);
    NoteChanged(t);
    const int nb = tri.m_Neighbours[e];
    if (nb < 0 || nb >= GetTriangleCount())
        return;
    NoteChanged(nb);
    CTripel& o = *m_pTriangles->GetAt(nb);
    for (int s = 0; s < 3; ++s)
        if (o.m_Neighbours[s] == t)
            toggle(o.m_EdgeMarks[s], EDGE_RIGHT);
}

bool CTrirep::AreJoinedByConstraints(int a, int b, int hint)
{
    // A walk from a along constraint or open edges, at most one step per
    // triangle, that reaches b.
    const int n = GetTriangleCount();
    int cur = a;
    int previous = -1;
    int t = hint;
    for (int steps = 0; steps < n; ++steps) {
        const int ti = TriangleAtPoint(cur, t);
        if (ti < 0)
            return false;
        const CTripel& start = *m_pTriangles->GetAt(ti);
        const std::vector<int> fan = FanAround(start, start.FindPointCorner(cur));
        int next = -1;
        for (size_t k = 0; k < fan.size() && next < 0; ++k) {
            const CTripel& tri = *m_pTriangles->GetAt(fan[k]);
            const int c = tri.FindPointCorner(cur);
            for (int s : {(c + 1) % 3, (c + 2) % 3}) {
                const int other = tri.ParamCorners()[s == (c + 1) % 3 ? (c + 2) % 3 : (c + 1) % 3];
                const bool joined = (tri.m_EdgeMarks[s] & EDGE_CONSTRAINT) || tri.m_Neighbours[s] < 0;
                if (joined && other == b)
                    return true;
                if (joined && other != previous && next < 0) {
                    next = other;
                    t = fan[k];
                }
            }
        }
        if (next < 0 || next == a)
            return false;
        previous = cur;
        cur = next;
    }
    return false;
}

int CTrirep::InsertConstraintEdge(int a, int b, int hint)
{
    return InsertSegment(a, b, hint, false);
}

int CTrirep::InsertTrimSegment(int a, int b, int hint)
{
    if (AreJoinedByConstraints(a, b, hint))
        return hint;
    return InsertSegment(a, b, hint, true);
}

int CTrirep::InsertSegment(int a, int b, int hint, bool toggle)
{
    if (!m_pParamPoints || a < 0 || b < 0 || a >= m_pParamPoints->GetSize() || b >= m_pParamPoints->GetSize())
        return -1;
    int cur = TriangleAtPoint(a, hint);
    if (cur < 0)
        return -1;
    const int bound = GetTriangleCount();
    int result = cur;
    // The walk goes from point to point along the segment. On degenerate
    // geometry (points that nearly coincide, a segment along an edge) the
    // crossing found can lead back to a point already passed; the walk
    // would then go to and fro, inserting a new point each time: it stops.
    std::unordered_set<int> passed{a};
    const int from = a;
    for (int crossings = 0; a != b && crossings <= bound; ++crossings) {
        const CVertex pa = m_pParamPoints->GetAt(a);
        const CVertex pb = m_pParamPoints->GetAt(b);
        const CVektor d = pb - pa;
        // Turn around a to the triangle whose wedge holds a->b.
        int i = -1;
        bool found = false;
        for (int steps = 0; steps <= bound; ++steps) {
            CTripel* tri = m_pTriangles->GetAt(cur);
            i = tri->FindPointCorner(a);
            if (i < 0)
                break;
            tri->TryFlip(i);
            i = tri->FindPointCorner(a);
            CVertex c[3];
            tri->GetParamPoints(c);
            const int e1 = tri->ParamCorners()[(i + 1) % 3];
            const int e2 = tri->ParamCorners()[(i + 2) % 3];
            if (e1 == b || e2 == b) {
                found = true;
                break;
            }
            const bool afterFirst = Cross2(c[(i + 1) % 3] - pa, d) >= 0.0;
            const bool beforeSecond = Cross2(d, c[(i + 2) % 3] - pa) >= 0.0;
            if (afterFirst && beforeSecond) {
                found = true;
                break;
            }
            const int nb = tri->m_Neighbours[afterFirst ? (i + 1) % 3 : (i + 2) % 3];
            if (nb < 0)
                break;
            cur = nb;
        }
        if (!found)
            break;
        CTripel* tri = m_pTriangles->GetAt(cur);
        const int e1 = tri->ParamCorners()[(i + 1) % 3];
        const int e2 = tri->ParamCorners()[(i + 2) % 3];
        int t = -1;
        if (e1 == b || e2 == b) {
            t = b;
        } else {
            const CVertex cross =
                CrossingPoint(m_pParamPoints->GetAt(e1), m_pParamPoints->GetAt(e2), pa, d);
            const INT_PTR before = m_pParamPoints->GetSize();
            const int r = InsertPoint(cross, cur);
            if (m_pParamPoints->GetSize() > before || r == e1 || r == e2) {
                t = r;
            } else {
                t = int(m_pParamPoints->Add(cross));
                ClearFlags(MESH_POINT_DERIVED);
                tri = m_pTriangles->GetAt(cur);
                const int ia = tri->FindPointCorner(a);
                if (ia < 0 || tri->ParamCorners()[(ia + 1) % 3] != e1 || tri->ParamCorners()[(ia + 2) % 3] != e2)
                    break;
                SplitEdgeAt(cur, ia, t);
            }
        }
        if (t < 0 || t == a || !passed.insert(t).second)
            break;
        if (m_RecordChordPoints && t != b)
            m_ChordPoints.push_back({t, from, b});
        int e = -1;
        const int left = FindEdgeTriangle(a, t, cur, e);
        if (toggle && left >= 0 && (m_pTriangles->GetAt(left)->m_EdgeMarks[e] & EDGE_CONSTRAINT)) {
            ToggleConstraintMark(left, e);
            cur = left;
        } else {
            const int marked = MarkConstraintSegment(a, t, cur);
            if (marked < 0)
                break;
            cur = marked;
        }
        result = cur;
        a = t;
    }
    ClearFlags(MESH_MARKS_CLEAR);
    return result;
}

// ---------------------------------------------------------------- classification

void CTrirep::FloodMark(int start)
{
    const int n = GetTriangleCount();
    if (start < 0 || start >= n)
        return;
    std::vector<int> stack{start};
    m_pTriangles->GetAt(start)->m_Mark = 1;
    while (!stack.empty()) {
        const CTripel& t = *m_pTriangles->GetAt(stack.back());
        stack.pop_back();
        for (int e = 0; e < 3; ++e) {
            const int nb = t.m_Neighbours[e];
            if (nb < 0 || nb >= n || (t.m_EdgeMarks[e] & EDGE_CONSTRAINT))
                continue;
            CTripel& o = *m_pTriangles->GetAt(nb);
            if (!o.m_Mark) {
                o.m_Mark = 1;
                stack.push_back(nb);
            }
        }
    }
    ClearFlags(MESH_MARKS_CLEAR);
}

int CTrirep::CountRegions(int& active, int& inactive)
{
    active = 0;
    inactive = 0;
    ClearMarks();
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel& t = *m_pTriangles->GetAt(i);
        if (t.m_Mark)
            continue;
        ++(t.m_Active ? active : inactive);
        FloodMark(i);
    }
    return active + inactive;
}

void CTrirep::ClassifyTrimRegions()
{
    const int n = GetTriangleCount();
    if (n == 0)
        return;
    int seed = -1;
    BYTE seedActive = 1;
    for (int i = 0; i < n && seed < 0; ++i) {
        const CTripel& t = *m_pTriangles->GetAt(i);
        for (int e = 0; e < 3; ++e)
            if (t.m_Neighbours[e] < 0 && (t.m_EdgeMarks[e] & EDGE_CONSTRAINT))
                seed = i;
    }
    for (int i = 0; i < n && seed < 0; ++i) {
        const CTripel& t = *m_pTriangles->GetAt(i);
        for (int e = 0; e < 3 && seed < 0; ++e)
            if (t.m_EdgeMarks[e] & EDGE_CONSTRAINT) {
                seed = i;
                seedActive = (t.m_EdgeMarks[e] & EDGE_LEFT) ? 1 : 0;
            }
    }
    for (int i = n - 1; i >= 0 && seed < 0; --i) {
        const CTripel& t = *m_pTriangles->GetAt(i);
        if (std::find(t.m_Neighbours, t.m_Neighbours + 3, -1) != t.m_Neighbours + 3) {
            seed = i;
            seedActive = 0;
        }
    }
    if (seed < 0)
        seed = 0;
    ClearMarks();
    CTripel& s = *m_pTriangles->GetAt(seed);
    s.m_Mark = 1;
    s.m_Active = seedActive;
    std::vector<int> stack{seed};
    while (!stack.empty()) {
        const CTripel& t = *m_pTriangles->GetAt(stack.back());
        stack.pop_back();
        for (int e = 0; e < 3; ++e) {
            const int nb = t.m_Neighbours[e];
            if (nb < 0 || nb >= n)
                continue;
            CTripel& o = *m_pTriangles->GetAt(nb);
            if (o.m_Mark)
                continue;
            o.m_Mark = 1;
            o.m_Active = (t.m_EdgeMarks[e] & EDGE_CONSTRAINT) ? BYTE(!t.m_Active) : t.m_Active;
            stack.push_back(nb);
        }
    }
    int active = 0;
    int inactive = 0;
    CountRegions(active, inactive);
    if (active == 1 || inactive != 1)
        return;
    const CSurface* surface = m_pSourceSurface;
    if (active == 2 && surface && (surface->IsClosedU() || surface->IsClosedV()))
        return;
    for (int i = 0; i < n; ++i) {
        CTripel& t = *m_pTriangles->GetAt(i);
        t.m_Active = t.m_Active ? 0 : 1;
    }
}

void CTrirep::ReduceEdgeMarks()
{
    if (HasFlags(MESH_EDGE_MARKS_REDUCED))
        return;
    for (int i = 0; i < GetTriangleCount(); ++i)
        if (CTripel* t = m_pTriangles->GetAt(i))
            for (int k = 0; k < 3; ++k)
                t->m_EdgeMarks[k] &= BYTE(EDGE_CONSTRAINT | EDGE_BORDER);
    SetFlags(MESH_EDGE_MARKS_REDUCED);
}

void CTrirep::ApplyTrimLoops()
{
    CSurface* surface = m_pSourceSurface;
    if (!surface || !m_pTriangles || !surface->m_pTrimLoops || surface->m_pTrimLoops->GetSize() == 0)
        return;
    const int kind = surface->GetTrimKind();
    if (kind == TRIM_NONE)
        return;
    m_ChordPoints.clear();
    if (surface->m_SharedEdgeSampling) {
        // Also a loop along the knot rectangle is inserted: its sides are
        // edges that other faces share, sampled by the same rule there.
        std::unique_ptr<CVertexMatrix> loops = EdgeSampledLoops(*surface, *surface->m_pTrimLoops);
        m_RecordChordPoints = true;
        AddConstraintPolylines(loops.get());
        m_RecordChordPoints = false;
    } else if (kind != TRIM_RECTANGLE) {
        AddConstraintPolylines(surface->m_pTrimLoops.get());
    }
    // The whole domain's border bounds the region of a loop along the knot
    // rectangle (also the border of a mesh over a part of the domain).
    if (kind == TRIM_RECTANGLE) {
        for (int i = 0; i < GetTriangleCount(); ++i) {
            CTripel* t = m_pTriangles->GetAt(i);
            if (!t)
                continue;
            for (int s = 0; s < 3; ++s)
                if (t->m_Neighbours[s] < 0)
                    t->m_EdgeMarks[s] |= BYTE(EDGE_CONSTRAINT | EDGE_LEFT);
        }
    }
    ClassifyTrimRegions();
    ResetMarks();
    ReduceEdgeMarks();
    SetFlags(MESH_TRIMMED);
}

// ---------------------------------------------------------------- chord points

void CTrirep::PlaceChordPoints(CVertexArray& vertices) const
{
    if (m_ChordPoints.empty() || !m_pParamPoints)
        return;
    const INT_PTR n = std::min(vertices.GetSize(), m_pParamPoints->GetSize());
    const CVertexArray& uv = *m_pParamPoints;
    // A point that ends a segment is a sample of an edge: it stays on the
    // surface, also where another segment passes through it.
    std::unordered_set<int> ends;
    for (const SChordPoint& c : m_ChordPoints) {
        ends.insert(c.from);
        ends.insert(c.to);
    }
    for (const SChordPoint& c : m_ChordPoints) {
        if (c.point < 0 || c.point >= n || c.from < 0 || c.from >= n || c.to < 0 || c.to >= n ||
            ends.count(c.point))
            continue;
        const CVertex& a = uv[c.from];
        const CVertex& b = uv[c.to];
        const CVertex& p = uv[c.point];
        const double l2 = Dist2(a, b);
        if (!(l2 > 0.0))
            continue;
        const double f = std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / l2, 0.0, 1.0);
        const CVertex va = vertices.GetAt(c.from);
        const CVertex vb = vertices.GetAt(c.to);
        vertices.SetAt(c.point, CVertex(va.x + f * (vb.x - va.x), va.y + f * (vb.y - va.y), va.z + f * (vb.z - va.z)));
    }
}

// ---------------------------------------------------------------- queries of the trimmed region

int CTrirep::IsOutsideOrOnTrim(const CVertex& p, int hint)
{
    int t = -1;
    int e = -1;
    const int k = LocatePoint(p, hint, t, e);
    if (t < 0)
        return 1;
    const CTripel& tri = *m_pTriangles->GetAt(t);
    if (!tri.m_Active)
        return 1;
    auto bounding = [](const CTripel& x, int s) {
        return x.m_Neighbours[s] < 0 || (x.m_EdgeMarks[s] & EDGE_CONSTRAINT);
    };
    if (k >= 0) {
        const std::vector<int> fan = FanAround(tri, tri.FindPointCorner(k));
        for (size_t i = 0; i < fan.size(); ++i) {
            const CTripel& f = *m_pTriangles->GetAt(fan[i]);
            const int c = f.FindPointCorner(k);
            if (!f.m_Active || bounding(f, (c + 1) % 3) || bounding(f, (c + 2) % 3))
                return 1;
        }
        return 0;
    }
    return e >= 0 && bounding(tri, e) ? 1 : 0;
}

int CTrirep::InsertIfInactive(const CVertex& p, int hint)
{
    int t = -1;
    int e = -1;
    const int k = LocatePoint(p, hint, t, e);
    if (k >= 0)
        return k;
    if (t < 0)
        return -1;
    const CTripel& tri = *m_pTriangles->GetAt(t);
    if (tri.m_Active) {
        if (e < 0)
            return -1;
        const int nb = tri.m_Neighbours[e];
        if (nb >= 0 && m_pTriangles->GetAt(nb)->m_Active)
            return -1;
    }
    return InsertPoint(p, t);
}

bool CTrirep::IsPointConnected(const CVertex& p, int hint)
{
    int t = -1;
    int e = -1;
    const int k = LocatePoint(p, hint, t, e);
    if (t < 0 || hint < 0 || hint >= GetTriangleCount())
        return false;
    const CTripel& h = *m_pTriangles->GetAt(hint);
    if (t == hint || std::find(h.m_Neighbours, h.m_Neighbours + 3, t) != h.m_Neighbours + 3)
        return true;
    return k >= 0 && h.FindPointCorner(k) >= 0;
}

CVertexArray* CTrirep::GetNextInsideRun(const CVertexArray& polyline, int& position)
{
    const int n = int(polyline.GetSize());
    if (position < 0 || position >= n)
        return nullptr;
    int hint = -1;
    auto inside = [&](const CVertex& p) { return IsOutsideOrOnTrim(p, hint) == 0; };
    auto mid = [&](int i) {
        const CVertex& a = polyline[i - 1];
        const CVertex& b = polyline[i];
        return CVertex(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.0);
    };
    int i = position;
    while (i < n && !inside(polyline[i]))
        ++i;
    if (i >= n) {
        position = n;
        return nullptr;
    }
    auto run = std::make_unique<CVertexArray>();
    if (i > position)
        run->Add(polyline[i - 1]);
    run->Add(polyline[i]);
    int j = i + 1;
    while (j < n && inside(polyline[j]) && inside(mid(j))) {
        run->Add(polyline[j]);
        ++j;
    }
    if (j < n)
        run->Add(polyline[j]);
    position = std::min(j, n);
    if (run->GetSize() < 2)
        return nullptr;
    return run.release();
}

CVertexMatrix* CTrirep::WalkPolyline(CVertexMatrix* polylines)
{
    if (!polylines || !m_pParamPoints || GetTriangleCount() == 0)
        return polylines;
    const int n = GetTriangleCount();
    for (INT_PTR row = 0; row < polylines->GetSize(); ++row) {
        CVertexArray* line = polylines->GetAt(row);
        if (!line || line->GetSize() == 0)
            continue;
        std::vector<std::unique_ptr<CVertexArray>> parts;
        std::unique_ptr<CVertexArray> part;
        int t = -1;
        int e = -1;
        LocatePoint(line->GetAt(0), -1, t, e);
        bool active = t >= 0 && m_pTriangles->GetAt(t)->m_Active;
        if (active) {
            part = std::make_unique<CVertexArray>();
            part->Add(line->GetAt(0));
        }
        for (INT_PTR i = 1; i < line->GetSize() && t >= 0; ++i) {
            CVertex cur = line->GetAt(i - 1);
            const CVertex q = line->GetAt(i);
            const CVektor dir = q - cur;
            // Triangle by triangle along the segment, at most n steps.
            for (int steps = 0; steps < n && m_pTriangles->GetAt(t)->IsOutsideParam(q); ++steps) {
                const CTripel& tri = *m_pTriangles->GetAt(t);
                const int exit = tri.ExitEdge(cur, dir);
                const int nb = exit >= 0 ? tri.m_Neighbours[exit] : -1;
                if (nb < 0)
                    break;
                const CVertex x = tri.ExitPoint(cur, dir);
                const bool nextActive = m_pTriangles->GetAt(nb)->m_Active != 0;
                if (nextActive != active) {
                    if (active) {
                        part->Add(x);
                        parts.push_back(std::move(part));
                    } else {
                        part = std::make_unique<CVertexArray>();
                        part->Add(x);
                    }
                    active = nextActive;
                }
                cur = x;
                t = nb;
            }
            if (active)
                part->Add(q);
        }
        if (active && part)
            parts.push_back(std::move(part));
        line->RemoveAll();
        if (!parts.empty())
            line->Append(*parts.front());
        for (size_t k = 1; k < parts.size(); ++k)
            polylines->InsertAt(row + INT_PTR(k), std::move(parts[k]));
        row += INT_PTR(parts.size() > 1 ? parts.size() - 1 : 0);
    }
    return polylines;
}
