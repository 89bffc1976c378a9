// The surface triangulation: the parameter rectangle is split at the knot
// breakpoints into cells, every cell side gets a subdivision count from the
// chord length and curvature of the surface along it, opposite counts are
// balanced so that every cell has one pair of equal opposite sides, and each
// cell is cut into strips across that pair. Points on cell sides are shared
// between the cells, and the triangles are linked across cell sides, so the
// result is one connected mesh in (u, v).
#include "geometry/mesh/CTrirep.h"

#include "geometry/core/CKnotenvektor.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// ---------------------------------------------------------------- intervals and counts

void WidenToSpanFraction(const CKnotenvektor& knots, double& lo, double& hi)
{
    const int sLow = knots.FindSpan(lo);
    int sHigh = knots.FindSpan(hi);
    // An upper end on a breakpoint closes the span below it; the span that
    // starts there holds nothing of the interval.
    if (sHigh > sLow && knots.GetBreakpoint(sHigh) >= hi)
        --sHigh;
    const double w = TRI_MIN_SPAN_FRACTION * knots.GetSpanLength(sLow);
    const double above = knots.NextBreakpointFrom(lo, sLow);
    if (sLow == sHigh) {
        if (hi - lo < w) {
            const double lower = knots.GetBreakpoint(sHigh);
            const double mid = 0.5 * (lo + hi);
            lo = mid - 0.5 * w;
            hi = mid + 0.5 * w;
            if (hi > above) {
                lo -= hi - above;
                hi = above;
            }
            if (lo < lower) {
                hi += lower - lo;
                lo = lower;
            }
        }
        return;
    }
    if (above - lo < w)
        lo = above - w;
    const double start = knots.GetBreakpoint(sHigh);
    const double wHigh = TRI_MIN_SPAN_FRACTION * knots.GetSpanLength(sHigh);
    if (hi - start < wHigh)
        hi = start + wHigh;
}

void BalanceCountPair(int& a, int& b)
{
    if (a > 2 || b > 2) {
        a = std::max(a, 2);
        b = std::max(b, 2);
    }
    if (2 * a < b)
        a = b / 2;
    else if (2 * b < a)
        b = a / 2;
}

CTriCountGrid::CTriCountGrid(int nu, int nv)
    : m_nu(nu), m_nv(nv), m_U(size_t(nu) * (nv + 1), 1), m_V(size_t(nv) * (nu + 1), 1)
{
}

void CTriCountGrid::Balance()
{
    for (int j = 0; j < m_nv; ++j)
        for (int i = 0; i < m_nu; ++i)
            BalanceCountPair(U(j, i), U(j + 1, i));
    for (int j = 0; j < m_nv; ++j)
        for (int i = 0; i < m_nu; ++i)
            BalanceCountPair(V(i, j), V(i + 1, j));
}

void CTriCountGrid::Propagate()
{
    // Counts only grow and are bounded by the largest one, so the stack
    // empties.
    std::vector<int> stack;
    stack.reserve(size_t(m_nu) * m_nv);
    for (int k = 0; k < m_nu * m_nv; ++k)
        stack.push_back(k);
    while (!stack.empty()) {
        const int k = stack.back();
        stack.pop_back();
        const int i = k % m_nu;
        const int j = k / m_nu;
        int& a0 = U(j, i);
        int& a1 = U(j + 1, i);
        int& b0 = V(i, j);
        int& b1 = V(i + 1, j);
        if (a0 == a1 || b0 == b1)
            continue;
        // Equalise the pair that costs fewer triangles.
        const long x = long(a0 + a1) * std::max(b0, b1);
        const long y = long(b0 + b1) * std::max(a0, a1);
        bool equaliseV;
        if (x != y)
            equaliseV = x < y;
        else if ((i == 0 && b0 < b1) || (i == m_nu - 1 && b1 < b0))
            equaliseV = true; // raise an inner side rather than the domain border
        else if ((j == 0 && a0 < a1) || (j == m_nv - 1 && a1 < a0))
            equaliseV = false;
        else
            equaliseV = std::min(b0, b1) <= std::min(a0, a1);
        if (equaliseV) {
            if (b0 < b1) {
                b0 = b1;
                if (i > 0)
                    stack.push_back(k - 1);
            } else {
                b1 = b0;
                if (i < m_nu - 1)
                    stack.push_back(k + 1);
            }
        } else {
            if (a0 < a1) {
                a0 = a1;
                if (j > 0)
                    stack.push_back(k - m_nu);
            } else {
                a1 = a0;
                if (j < m_nv - 1)
                    stack.push_back(k + m_nu);
            }
        }
    }
}

int CellRowSegments(int a, int b, int n, int c)
{
    return (c * b + (n - c) * a + n - 1) / n;
}

// ---------------------------------------------------------------- one cell

namespace {

// The sides of a cell in the order of its strips: the first and last row,
// and the sides the rows start and end on.
enum StripSide { LOW_ROW, HIGH_ROW, ROW_START, ROW_END, STRIP_SIDES };

// The strip layout of a cell: rows of constant v (stacked in v, running
// along u) when the left and right counts agree, else rows of constant u.
struct StripLayout {
    bool rowsAlongU;
    int n; // strips
    int a; // segments of the first row
    int b; // segments of the last row

    explicit StripLayout(const CTriCellWork& w)
        : rowsAlongU(w.countLeft == w.countRight), n(rowsAlongU ? w.countLeft : w.countTop),
          a(rowsAlongU ? w.countBottom : w.countLeft), b(rowsAlongU ? w.countTop : w.countRight)
    {
    }
};

// A triangle edge on a cell side.
struct SideEdge {
    int triangle;
    int slot;
};

double Lerp(double x0, double x1, int k, int m)
{
    // Exact end values at both ends.
    if (k == 0)
        return x0;
    if (k == m)
        return x1;
    return x0 + (x1 - x0) * k / m;
}

bool HasNeighbourLists(const CArray<int, int>& points, const CArray<int, int>& triangles, int count)
{
    return count > 0 && points.GetSize() == count + 1 && triangles.GetSize() == count;
}

// The physical sides of a cell.
enum CellSide { CELL_LEFT, CELL_RIGHT, CELL_BOTTOM, CELL_TOP, CELL_SIDES };

// The point indices of a cell, row by row of its strips.
using CellRows = std::vector<std::vector<int>>;

CTripel& CellTriangle(const CTriCellWork& w, int i)
{
    return *w.triangles->GetAt(i);
}

// The points row by row; points of the neighbours are reused: the first row
// from lowRowPoints, the start of every row from startPoints (either may be
// null: no neighbour there).
CellRows CellPointRows(CTriCellWork& w, const StripLayout& L, const CArray<int, int>* lowRowPoints,
                        const CArray<int, int>* startPoints)
{
    CellRows rows(size_t(L.n) + 1);
    for (int c = 0; c <= L.n; ++c) {
        const int m = CellRowSegments(L.a, L.b, L.n, c);
        rows[c].resize(size_t(m) + 1);
        for (int k = 0; k <= m; ++k) {
            if (c == 0 && lowRowPoints) {
                rows[c][k] = lowRowPoints->GetAt(k);
            } else if (k == 0 && startPoints) {
                rows[c][k] = startPoints->GetAt(c);
            } else {
                const double u = L.rowsAlongU ? Lerp(w.uMin, w.uMax, k, m) : Lerp(w.uMin, w.uMax, c, L.n);
                const double v = L.rowsAlongU ? Lerp(w.vMin, w.vMax, c, L.n) : Lerp(w.vMin, w.vMax, k, m);
                w.points->SetAtGrow(w.pointCount, CVertex(u, v, 0.0));
                rows[c][k] = w.pointCount++;
            }
        }
    }
    return rows;
}

// The triangles strip by strip, linked to each other inside the cell; the
// triangle edges on the four strip sides go to sides.
//
// Strips of rows of constant u run in (v, u), a left-handed frame: the
// second and third corner (and their edges) trade places there (perm).
// Logical corners: a triangle on a segment of the lower row is
// (L0, L1, U0), one on a segment of the upper row (L0, U1, U0); edge 1
// runs back to the previous triangle of the strip, edge 2 (lower) or 0
// (upper) lies on the row, the remaining edge leads to the next one.
void BuildCellStrips(CTriCellWork& w, const StripLayout& L, const CellRows& rows, const int perm[3],
                     std::vector<SideEdge> sides[STRIP_SIDES])
{
    auto link = [&](int t0, int logical0, int t1, int logical1) {
        CellTriangle(w, t0).m_Neighbours[perm[logical0]] = t1;
        CellTriangle(w, t1).m_Neighbours[perm[logical1]] = t0;
    };
    std::vector<int> previousUpper;
    for (int c = 1; c <= L.n; ++c) {
        const std::vector<int>& lo = rows[c - 1];
        const std::vector<int>& up = rows[c];
        const int p = int(lo.size()) - 1;
        const int q = int(up.size()) - 1;
        std::vector<int> lowerTris(p), upperTris(q);
        long sp = q;
        long sq = p;
        int kp = 0;
        int kq = 0;
        int previous = -1;
        int previousNextSlot = 0;
        while (kp < p || kq < q) {
            const bool lower = kp < p && (kq == q || sp < sq);
            int logical[3];
            if (lower) {
                logical[0] = lo[kp];
                logical[1] = lo[kp + 1];
                logical[2] = up[kq];
            } else {
                logical[0] = lo[kp];
                logical[1] = up[kq + 1];
                logical[2] = up[kq];
            }
            int corners[3];
            for (int s = 0; s < 3; ++s)
                corners[perm[s]] = logical[s];
            const int none[3] = {-1, -1, -1};
            const BYTE marks[3] = {0, 0, 0};
            const int index = w.triangleCount++;
            w.triangles->SetAtGrow(index, CTripel::NewParamTriangle(corners, none, marks, index).release());
            if (previous < 0)
                sides[ROW_START].push_back({index, perm[1]});
            else
                link(previous, previousNextSlot, index, 1);
            previous = index;
            if (lower) {
                lowerTris[kp++] = index;
                sp += 2L * q;
                previousNextSlot = 0;
            } else {
                upperTris[kq++] = index;
                sq += 2L * p;
                previousNextSlot = 2;
            }
        }
        sides[ROW_END].push_back({previous, perm[previousNextSlot]});
        for (int k = 0; k < p; ++k) {
            if (c == 1)
                sides[LOW_ROW].push_back({lowerTris[k], perm[2]});
            else
                link(lowerTris[k], 2, previousUpper[k], 0);
        }
        if (c == L.n)
            for (int k = 0; k < q; ++k)
                sides[HIGH_ROW].push_back({upperTris[k], perm[0]});
        previousUpper = std::move(upperTris);
    }
}

// The points along each physical side, in increasing parameter, and the
// strip sides' edges moved to their physical sides, marked as border edges.
void CollectCellSides(CTriCellWork& w, const StripLayout& L, const CellRows& rows, const int physical[STRIP_SIDES],
                      std::vector<SideEdge> sides[STRIP_SIDES], std::vector<int> sidePoints[CELL_SIDES],
                      std::vector<SideEdge> sideEdges[CELL_SIDES])
{
    sidePoints[physical[LOW_ROW]] = rows[0];
    sidePoints[physical[HIGH_ROW]] = rows[L.n];
    for (int c = 0; c <= L.n; ++c) {
        sidePoints[physical[ROW_START]].push_back(rows[c].front());
        sidePoints[physical[ROW_END]].push_back(rows[c].back());
    }
    for (int s = 0; s < STRIP_SIDES; ++s)
        sideEdges[physical[s]] = std::move(sides[s]);
    for (int side = 0; side < CELL_SIDES; ++side)
        for (const SideEdge& e : sideEdges[side])
            CellTriangle(w, e.triangle).m_EdgeMarks[e.slot] |= BYTE(EDGE_BORDER);
}

// An incoming side: link to the built neighbour and replace its
// placeholder, or open at the domain border.
void JoinIncomingSide(CTriCellWork& w, const std::vector<SideEdge>& edges, bool present,
                      const CArray<int, int>& others, int placeholder)
{
    for (size_t k = 0; k < edges.size(); ++k) {
        CTripel& t = CellTriangle(w, edges[k].triangle);
        t.m_Neighbours[edges[k].slot] = -1;
        if (!present)
            continue;
        const int o = others.GetAt(INT_PTR(k));
        if (o < 0 || o >= w.triangles->GetSize() || !w.triangles->GetAt(o))
            continue;
        CTripel& other = CellTriangle(w, o);
        for (int s = 0; s < 3; ++s) {
            if (other.m_Neighbours[s] == placeholder) {
                other.m_Neighbours[s] = edges[k].triangle;
                t.m_Neighbours[edges[k].slot] = o;
                break;
            }
        }
    }
}

// An outgoing side: placeholders on its edges and the lists for the next
// cell; open and without lists on the last cell.
void PassOnSide(CTriCellWork& w, const std::vector<SideEdge>& edges, const std::vector<int>& sidePoints, bool last,
                int placeholder, CArray<int, int>& points, CArray<int, int>& triangles)
{
    points.RemoveAll();
    triangles.RemoveAll();
    for (const SideEdge& e : edges) {
        CellTriangle(w, e.triangle).m_Neighbours[e.slot] = last ? -1 : placeholder;
        if (!last)
            triangles.Add(e.triangle);
    }
    if (!last)
        for (int p : sidePoints)
            points.Add(p);
}

} // namespace

void CountCellItems(const CTriCellWork& work, bool hasLeft, bool hasLower, int& points, int& triangles)
{
    const StripLayout L(work);
    points = 0;
    triangles = 0;
    int previous = 0;
    for (int c = 0; c <= L.n; ++c) {
        const int m = CellRowSegments(L.a, L.b, L.n, c);
        points += m + 1;
        if (c > 0)
            triangles += previous + m;
        previous = m;
    }
    if (hasLower)
        points -= work.countBottom + 1;
    if (hasLeft)
        points -= work.countLeft + 1;
    if (hasLeft && hasLower)
        ++points; // the shared corner
}

void CTrirep::TriangulateCell(CTriCellWork& w)
{
    const StripLayout L(w);
    if (L.n < 1 || L.a < 1 || L.b < 1)
        return;
    if (!w.points)
        w.points = std::make_unique<CVertexArray>();
    if (!w.triangles)
        w.triangles = std::make_unique<CTripelArray>();
    const bool hasLeft = HasNeighbourLists(w.sharedPointsU, w.sharedTrianglesU, w.countLeft);
    const bool hasLower = HasNeighbourLists(w.sharedPointsV, w.sharedTrianglesV, w.countBottom);

    // The physical side of each strip side, and the points that the
    // neighbours below and before the strips share.
    const int physical[STRIP_SIDES] = {L.rowsAlongU ? CELL_BOTTOM : CELL_LEFT, L.rowsAlongU ? CELL_TOP : CELL_RIGHT,
                                       L.rowsAlongU ? CELL_LEFT : CELL_BOTTOM, L.rowsAlongU ? CELL_RIGHT : CELL_TOP};
    const CArray<int, int>* lowRowPoints = nullptr;
    const CArray<int, int>* startPoints = nullptr;
    if (L.rowsAlongU) {
        lowRowPoints = hasLower ? &w.sharedPointsV : nullptr;
        startPoints = hasLeft ? &w.sharedPointsU : nullptr;
    } else {
        lowRowPoints = hasLeft ? &w.sharedPointsU : nullptr;
        startPoints = hasLower ? &w.sharedPointsV : nullptr;
    }

    const CellRows rows = CellPointRows(w, L, lowRowPoints, startPoints);
    const int perm[3] = {0, L.rowsAlongU ? 1 : 2, L.rowsAlongU ? 2 : 1};
    std::vector<SideEdge> sides[STRIP_SIDES];
    BuildCellStrips(w, L, rows, perm, sides);
    std::vector<int> sidePoints[CELL_SIDES];
    std::vector<SideEdge> sideEdges[CELL_SIDES];
    CollectCellSides(w, L, rows, physical, sides, sidePoints, sideEdges);
    JoinIncomingSide(w, sideEdges[CELL_LEFT], hasLeft, w.sharedTrianglesU, TRI_PENDING_NEXT_U);
    JoinIncomingSide(w, sideEdges[CELL_BOTTOM], hasLower, w.sharedTrianglesV, TRI_PENDING_NEXT_V);
    PassOnSide(w, sideEdges[CELL_RIGHT], sidePoints[CELL_RIGHT], w.lastInU != 0, TRI_PENDING_NEXT_U, w.sharedPointsU,
               w.sharedTrianglesU);
    PassOnSide(w, sideEdges[CELL_TOP], sidePoints[CELL_TOP], w.lastInV != 0, TRI_PENDING_NEXT_V, w.sharedPointsV,
               w.sharedTrianglesV);
}

// ---------------------------------------------------------------- meshes

std::unique_ptr<CTrirep> NewRectangleMesh(const CTriParams& params, double uLow, double uHigh, double vLow,
                                          double vHigh)
{
    const double length = std::max(params.length, MESH_PARAM_MIN);
    CTriCellWork work;
    work.uMin = uLow;
    work.uMax = uHigh;
    work.vMin = vLow;
    work.vMax = vHigh;
    work.countBottom = work.countTop = std::max(1, int(std::ceil((uHigh - uLow) / length)));
    work.countLeft = work.countRight = std::max(1, int(std::ceil((vHigh - vLow) / length)));
    work.lastInU = work.lastInV = 1;
    CTrirep::TriangulateCell(work);
    return std::make_unique<CTrirep>(params, nullptr, work);
}

namespace {

// The grid lines of one direction: the ends and the breakpoints between.
std::vector<double> GridLines(const CKnotenvektor& knots, double lo, double hi)
{
    std::vector<double> lines{lo};
    const int n = knots.CountBreakpointsBetween(lo, hi);
    std::unique_ptr<double[]> inner(knots.NewBreakpointsBetween(lo, hi));
    for (int k = 0; k < n; ++k)
        lines.push_back(inner[k]);
    lines.push_back(hi);
    return lines;
}

// The count of a cell side from its chord and curvature step counts.
int SideSteps(int chord, int curvature, const CTriParams& params)
{
    int n = std::max({chord, curvature, params.minSteps, 1});
    return std::min(n, TRI_MAX_SIDE_STEPS);
}

} // namespace

void CSurface::Triangulate(const CTriParams& params)
{
    if (m_pMesh && m_pMesh->IsAtLeastAsFine(params))
        return;
    FreeTriangleTree();
    FreeMesh();
    // A surface without patches has nothing to triangulate.
    if (m_PatchCount < 1 || m_nU < 1 || m_nV < 1)
        return;
    CBox2D r = GetParamBounds();
    if (m_MeshRegion) {
        r.xmin = std::max(r.xmin, m_MeshRegion->xmin);
        r.xmax = std::min(r.xmax, m_MeshRegion->xmax);
        r.ymin = std::max(r.ymin, m_MeshRegion->ymin);
        r.ymax = std::min(r.ymax, m_MeshRegion->ymax);
    }
    if (!(r.xmin <= r.xmax && r.ymin <= r.ymax))
        return;
    WidenToSpanFraction(m_KnotsU, r.xmin, r.xmax);
    WidenToSpanFraction(m_KnotsV, r.ymin, r.ymax);
    const std::vector<double> us = GridLines(m_KnotsU, r.xmin, r.xmax);
    const std::vector<double> vs = GridLines(m_KnotsV, r.ymin, r.ymax);
    const int nu = int(us.size()) - 1;
    const int nv = int(vs.size()) - 1;
    const bool chord = params.length <= TRI_NO_LENGTH_LIMIT;

    CTriCountGrid counts(nu, nv);
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i < nu; ++i)
            counts.U(j, i) = SideSteps(chord ? CountStepsU(us[i], us[i + 1], vs[j], params.length) : 1,
                                       CountCurvatureStepsU(us[i], us[i + 1], vs[j], params.tolerance), params);
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j < nv; ++j)
            counts.V(i, j) = SideSteps(chord ? CountStepsV(vs[j], vs[j + 1], us[i], params.length) : 1,
                                       CountCurvatureStepsV(vs[j], vs[j + 1], us[i], params.tolerance), params);
    counts.Balance();
    counts.Propagate();

    CTriCellWork work;
    auto setCell = [&](int i, int j) {
        work.uMin = us[i];
        work.uMax = us[i + 1];
        work.vMin = vs[j];
        work.vMax = vs[j + 1];
        work.countBottom = counts.U(j, i);
        work.countTop = counts.U(j + 1, i);
        work.countLeft = counts.V(i, j);
        work.countRight = counts.V(i + 1, j);
        work.lastInU = i == nu - 1;
        work.lastInV = j == nv - 1;
    };
    // Sizing once for the whole surface.
    int pointTotal = 0;
    int triangleTotal = 0;
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            setCell(i, j);
            int points = 0;
            int triangles = 0;
            CountCellItems(work, i > 0, j > 0, points, triangles);
            pointTotal += points;
            triangleTotal += triangles;
        }
    }
    work.points = std::make_unique<CVertexArray>();
    work.points->SetSize(pointTotal);
    work.triangles = std::make_unique<CTripelArray>();
    work.triangles->SetSize(triangleTotal);

    // The upper side lists of the cells of the previous row, by column.
    std::vector<CArray<int, int>> topPoints(nu), topTriangles(nu);
    for (int j = 0; j < nv; ++j) {
        work.sharedPointsU.RemoveAll();
        work.sharedTrianglesU.RemoveAll();
        for (int i = 0; i < nu; ++i) {
            setCell(i, j);
            work.sharedPointsV.Copy(topPoints[i]);
            work.sharedTrianglesV.Copy(topTriangles[i]);
            CTrirep::TriangulateCell(work);
            topPoints[i].Copy(work.sharedPointsV);
            topTriangles[i].Copy(work.sharedTrianglesV);
        }
    }
    work.points->SetSize(work.pointCount);
    work.triangles->SetSize(work.triangleCount);

    m_pMesh = std::make_unique<CTrirep>(params, this, work);
    m_pMesh->SetColor(m_Color);
    m_pMesh->ApplyTrimLoops();
    m_pMesh->EvaluateVertices();
    if (!m_DeferMeshNormals)
        m_pMesh->EvaluateNormals();
}

// A Bezier surface's cells are its patches: its knot vectors hold exactly
// the patch borders, so the grid lines of the surface triangulation are
// the patch borders inside the parameter bounds. A surface whose patch
// array does not match its counts (a damaged or half-built one) gets no
// mesh rather than an evaluation outside its patches.
void CBezSurf::Triangulate(const CTriParams& params)
{
    if (m_PatchCount > 0 && (!m_pPatches || m_PatchCount != m_nU * m_nV)) {
        FreeTriangleTree();
        FreeMesh();
        return;
    }
    CSurface::Triangulate(params);
}

CVektor CSurface::DerivativeUAtUV(const CVertex& uv) const
{
    return DerivativeU(uv.x, uv.y);
}

CVektor CSurface::DerivativeVAt(const CVertex& uv) const
{
    return DerivativeV(uv.x, uv.y);
}

// ---------------------------------------------------------------- planar point sets and sections

CTrirep::CTrirep(const CVertexArray& points, const CVektor& normal)
{
    ZeroMembers();
    m_Params.flags = MESH_BUILT;
    CVertexArray turned(points);
    turned.AlignToZ(normal);
    CBox2D box;
    for (INT_PTR i = 0; i < turned.GetSize(); ++i)
        box.Extend(CPoint2D(turned[i].x, turned[i].y));
    // A set without area (collinear or fewer than three points) has no
    // triangulation.
    if (turned.GetSize() < 3 || !(box.xmin < box.xmax) || !(box.ymin < box.ymax))
        return;
    CTriCellWork work;
    work.uMin = box.xmin;
    work.uMax = box.xmax;
    work.vMin = box.ymin;
    work.vMax = box.ymax;
    work.countLeft = work.countRight = work.countTop = work.countBottom = 1;
    work.lastInU = work.lastInV = 1;
    TriangulateCell(work);
    m_pParamPoints.reset(work.points.release());
    m_pTriangles.reset(work.triangles.release());
    m_ParamBox = box;
    SetTriangleOwner();
    InsertConstraintPoints(&turned);
    // Without a surface the vertices are the turned points themselves.
    m_pVertices.reset(new CVertexArray(*m_pParamPoints));
    for (int i = 0; i < GetTriangleCount(); ++i) {
        CTripel& t = *m_pTriangles->GetAt(i);
        std::copy(t.ParamCorners(), t.ParamCorners() + 3, t.m_VertexCorners);
    }
    SetFlags(MESH_VERTICES_EVALUATED);
}

namespace {

// A section shorter than this in v gives at most one sample.
constexpr double SECTION_MIN_SPAN = 1e-6;
// The most samples one section gives (a tiny step must not run away).
constexpr double SECTION_MAX_SAMPLES = 1e6;

} // namespace

void CTripel::SampleSectionAtX(double x, CVertexArray& points) const
{
    CVertex c[3];
    CVertex q[3];
    if (!m_Active || !m_pOwner || !m_pOwner->m_pSourceSurface || !GetCornerPoints(c) || !GetParamPoints(q))
        return;
    const double step = m_pOwner->m_Params.step;
    if (!(step > 0.0))
        return;
    const double lo = std::min({c[0].x, c[1].x, c[2].x});
    const double hi = std::max({c[0].x, c[1].x, c[2].x});
    if (x < lo || x > hi)
        return;
    // The section's ends in parameter space: where the edges cross x.
    std::vector<CVertex> ends;
    for (int e = 0; e < 3 && ends.size() < 2; ++e) {
        const int i = (e + 1) % 3;
        const int j = (e + 2) % 3;
        const double a = c[i].x - x;
        const double b = c[j].x - x;
        if ((a < 0.0 && b < 0.0) || (a > 0.0 && b > 0.0) || (a == 0.0 && b == 0.0))
            continue;
        const double t = a / (a - b);
        const CVertex p(q[i].x + t * (q[j].x - q[i].x), q[i].y + t * (q[j].y - q[i].y), 0.0);
        if (ends.empty() || SquaredDistance(ends.back(), p) > 0.0)
            ends.push_back(p);
    }
    if (ends.empty())
        return;
    if (ends.size() == 1)
        ends.push_back(ends.front());
    const CVertex& s = ends[0].y <= ends[1].y ? ends[0] : ends[1];
    const CVertex& f = ends[0].y <= ends[1].y ? ends[1] : ends[0];
    const double k0 = std::ceil(s.y / step);
    const double k1 = std::floor(f.y / step);
    if (k1 < k0 || k1 - k0 > SECTION_MAX_SAMPLES)
        return;
    const CSurface& surface = *m_pOwner->m_pSourceSurface;
    if (f.y - s.y < SECTION_MIN_SPAN) {
        points.Add(surface.PointAt(s.x, k0 * step));
        return;
    }
    for (double k = k0; k <= k1; k += 1.0) {
        const double v = k * step;
        const double t = (v - s.y) / (f.y - s.y);
        points.Add(surface.PointAt(s.x + t * (f.x - s.x), v));
    }
}
