// Operations that rewrite patch nets and the patch grid: degree elevation
// and exact reduction, unified grid degrees, the exchange of u and v,
// power-coefficient scaling, hodograph and normal nets, the height mapping,
// the smoothing of row joints, snapping net lines onto planes and the trim
// of a surface to a parameter rectangle.
#include "CBezSurf.h"

#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/LinearAlgebra.h"
#include "geometry/algorithms/MeetPoints.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Share of the squared chord of a net line below which a forward
// difference counts as zero in the degree reduction.
constexpr double REDUCE_RELATIVE_TOL = 1e-8;
// Least u and v degree of a patch row after AlignRowJoints.
constexpr int ALIGN_ROW_DEGREE = 3;
// A straight patch has at most this many points along u.
constexpr int STRAIGHT_COUNT = 2;
// Weight of the damping rows of the corner fit relative to the largest
// coefficient.
constexpr double CORNER_DAMPING = 0.001;

double SquaredLength(const CVektor& v)
{
    return DotProduct(v, v);
}

// The points of a degree-p line raised to degree d in place (the array has
// room for d + 1 points).
void ElevateLine(CVertex* line, int p, int d)
{
    for (; p < d; ++p) {
        // Q_j = j / (p + 1) P_(j - 1) + (1 - j / (p + 1)) P_j, from the end.
        line[p + 1] = line[p];
        for (int j = p; j >= 1; --j) {
            const double a = double(j) / double(p + 1);
            line[j] = CVertex(a * CVektor(line[j - 1]) + (1.0 - a) * CVektor(line[j]));
        }
    }
}

// The least degree (at least 1, at most m) whose forward differences above
// it all vanish on the line of m + 1 points; known: a degree already needed.
int NeededDegree(const CVertex* line, int m, int known)
{
    const double tol = REDUCE_RELATIVE_TOL * SquaredLength(line[m] - line[0]);
    std::vector<CVektor> diff(size_t(m + 1));
    for (int i = 0; i <= m; ++i)
        diff[i] = CVektor(line[i]);
    int needed = known;
    for (int j = 1; j <= m; ++j) {
        for (int i = 0; i + j <= m; ++i)
            diff[i] = diff[i + 1] - diff[i];
        if (j <= needed)
            continue;
        for (int i = 0; i + j <= m; ++i) {
            if (SquaredLength(diff[i]) > tol) {
                needed = j;
                break;
            }
        }
    }
    return needed;
}

// Inverse elevation of a degree-m line to degree r in place: the first r
// points and the last one (placed at r) remain.
void ReduceLine(CVertex* line, int m, int r)
{
    const CVertex last = line[m];
    for (int p = m; p > r; --p) {
        // P_j = (p Q_j - j P_(j - 1)) / (p - j), from the left.
        for (int j = 1; j <= r - 1; ++j)
            line[j] = CVertex((double(p) * CVektor(line[j]) - double(j) * CVektor(line[j - 1])) / double(p - j));
    }
    line[r] = last;
}

} // namespace

// --------------------------------------------------------------- patches

void CPatch::ElevateDegreeU(int d)
{
    const int m = m_CountU - 1;
    if (m < 0 || m >= d)
        return;
    const CPatch copy(*this);
    Allocate(d + 1, copy.m_CountV);
    for (int r = 0; r < m_CountV; ++r) {
        CVertex* row = m_pNet.get()[r];
        std::copy_n(copy.m_pNet.get()[r], m + 1, row);
        ElevateLine(row, m, d);
    }
}

void CPatch::ElevateDegreeV(int d)
{
    if (m_CountV < 1 || m_CountV - 1 >= d)
        return;
    Transpose();
    ElevateDegreeU(d);
    Transpose();
}

void CPatch::ReduceDegree()
{
    for (int pass = 0; pass < 2; ++pass) {
        const int m = m_CountU - 1;
        if (m >= 2) {
            int r = 1;
            for (int row = 0; row < m_CountV; ++row)
                r = NeededDegree(m_pNet.get()[row], m, r);
            if (r < m) {
                const CPatch copy(*this);
                Allocate(r + 1, copy.m_CountV);
                std::vector<CVertex> line(size_t(m + 1));
                for (int row = 0; row < m_CountV; ++row) {
                    std::copy_n(copy.m_pNet.get()[row], m + 1, line.data());
                    ReduceLine(line.data(), m, r);
                    std::copy_n(line.data(), r + 1, m_pNet.get()[row]);
                }
            }
        }
        // The second pass works on the columns as rows.
        Transpose();
    }
}

void CPatch::Transpose()
{
    const CPatch copy(*this);
    Allocate(copy.m_CountV, copy.m_CountU);
    for (int r = 0; r < m_CountV; ++r)
        for (int c = 0; c < m_CountU; ++c)
            m_pNet.get()[r][c] = copy.m_pNet.get()[c][r];
}

void CPatch::ScalePowerCoefficients(double a, double b)
{
    double fb = 1.0;
    for (int j = 0; j < m_CountV; ++j, fb *= b) {
        double fa = 1.0;
        for (int i = 0; i < m_CountU; ++i, fa *= a)
            m_pNet.get()[j][i] = CVertex(fa * fb * CVektor(m_pNet.get()[j][i]));
    }
}

void CPatch::ToDerivativeNetU()
{
    const int m = m_CountU - 1;
    if (m < 0)
        return;
    const CPatch copy(*this);
    Allocate(m, m > 0 ? copy.m_CountV : 0);
    for (int r = 0; r < m_CountV; ++r)
        for (int i = 0; i < m; ++i)
            m_pNet.get()[r][i] = CVertex(double(m) * (copy.m_pNet.get()[r][i + 1] - copy.m_pNet.get()[r][i]));
}

void CPatch::ToDerivativeNetV()
{
    if (m_CountV < 1)
        return;
    Transpose();
    ToDerivativeNetU();
    Transpose();
}

void CPatch::ToNormalNet()
{
    const int m = m_CountU - 1;
    const int n = m_CountV - 1;
    if (m < 0 || n < 0 || m > MAX_NORMAL_NET_DEGREE || n > MAX_NORMAL_NET_DEGREE)
        return;
    CPatch su(*this);
    su.ToDerivativeNetU(); // degrees (m - 1, n)
    CPatch sv(*this);
    sv.ToDerivativeNetV(); // degrees (m, n - 1)
    Allocate(2 * m, 2 * n);
    if (GetPointCount() == 0)
        return;
    const auto& b = g_Binomial;
    for (int J = 0; J <= 2 * n - 1; ++J) {
        for (int I = 0; I <= 2 * m - 1; ++I) {
            CVektor sum;
            for (int i = std::max(0, I - m); i <= std::min(m - 1, I); ++i) {
                const int k = I - i;
                const double wu = double(b.Binomial(m - 1, i)) * b.Binomial(m, k) / b.Binomial(2 * m - 1, I);
                for (int j = std::max(0, J - (n - 1)); j <= std::min(n, J); ++j) {
                    const int l = J - j;
                    const double wv = double(b.Binomial(n, j)) * b.Binomial(n - 1, l) / b.Binomial(2 * n - 1, J);
                    sum += wu * wv * CrossProduct(CVektor(su.GetControlPoint(i, j)), CVektor(sv.GetControlPoint(k, l)));
                }
            }
            m_pNet.get()[J][I] = CVertex(sum);
        }
    }
}

void CPatch::SnapEdgeLineToPlane(const CPlane& plane, int side)
{
    const bool column = (side & PATCH_SIDE_U) != 0;
    const int count = column ? m_CountU : m_CountV;
    if (count < 2)
        return;
    const int edge = (side & PATCH_SIDE_START) ? 0 : count - 1;
    const int inner = (side & PATCH_SIDE_START) ? 1 : count - 2;
    const int moved = (side & PATCH_SIDE_INNER) ? inner : edge;
    const int partner = (side & PATCH_SIDE_INNER) ? edge : inner;
    const int length = column ? m_CountV : m_CountU;
    for (int k = 0; k < length; ++k) {
        CVertex& p = column ? m_pNet.get()[k][moved] : m_pNet.get()[moved][k];
        const CVertex& q = column ? m_pNet.get()[k][partner] : m_pNet.get()[partner][k];
        const CVertex meet = LinePlaneIntersection(CLine(p, q), plane);
        // A line parallel to the plane (or of no length) keeps its point.
        if (!g_NoIntersection)
            p = meet;
    }
}

// ------------------------------------------------------------- surfaces

void CBezSurf::ElevateColumnDegreeU(int iu, int d)
{
    for (int iv = 0; iv < m_nV; ++iv)
        GetPatchAt(iu, iv)->ElevateDegreeU(d);
}

void CBezSurf::ElevateRowDegreeV(int iv, int d)
{
    for (int iu = 0; iu < m_nU; ++iu)
        GetPatchAt(iu, iv)->ElevateDegreeV(d);
}

void CBezSurf::ElevateToMaxDegree()
{
    const int du = GetOrderU();
    const int dv = GetOrderV();
    for (int i = 0; i < m_PatchCount; ++i) {
        m_pPatches[i].ElevateDegreeU(du);
        m_pPatches[i].ElevateDegreeV(dv);
    }
}

void CBezSurf::UnifyPatchDegrees()
{
    ElevateColumnsToMaxU();
    ElevateRowsToMaxV();
}

void CBezSurf::ElevateColumnsToMaxU()
{
    for (int iu = 0; iu < m_nU; ++iu)
        ElevateColumnDegreeU(iu, GetColumnMaxDegreeU(iu));
}

void CBezSurf::ElevateRowsToMaxV()
{
    for (int iv = 0; iv < m_nV; ++iv)
        ElevateRowDegreeV(iv, GetRowMaxDegreeV(iv));
}

void CBezSurf::ReduceDegree()
{
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i].ReduceDegree();
}

void CBezSurf::SwapUV()
{
    InvalidateCaches();
    if (m_pPatches) {
        auto patches = std::make_unique<CPatch[]>(size_t(m_PatchCount));
        for (int iv = 0; iv < m_nV; ++iv) {
            for (int iu = 0; iu < m_nU; ++iu) {
                CPatch& p = patches[iv + iu * m_nV];
                p = *GetPatchAt(iu, iv);
                p.Transpose();
            }
        }
        m_pPatches = std::move(patches);
    }
    std::swap(m_nU, m_nV);
    std::swap(m_ClosedU, m_ClosedV);
    if (m_pTrimLoops) {
        for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r) {
            CVertexArray& row = *m_pTrimLoops->GetAt(r);
            for (INT_PTR i = 0; i < row.GetSize(); ++i)
                std::swap(row.ElementAt(i).x, row.ElementAt(i).y);
        }
        // Exchanging the axes mirrors the parameter plane: the outer loop
        // turns counter-clockwise again only with its order reversed.
        m_pTrimLoops->ReverseRows();
    }
    std::swap(m_KnotsU, m_KnotsV);
}

void CBezSurf::ScalePowerBasisToSpans()
{
    for (int iv = 0; iv < m_nV; ++iv)
        for (int iu = 0; iu < m_nU; ++iu)
            GetPatchAt(iu, iv)->ScalePowerCoefficients(1.0 / m_KnotsU.GetSpanLength(iu),
                                                       1.0 / m_KnotsV.GetSpanLength(iv));
}

void CBezSurf::ToDerivativeNetsU()
{
    InvalidateCaches();
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i].ToDerivativeNetU();
}

void CBezSurf::ToDerivativeNetsV()
{
    InvalidateCaches();
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i].ToDerivativeNetV();
}

void CBezSurf::ToNormalNets()
{
    InvalidateCaches();
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i].ToNormalNet();
}

void CBezSurf::MapDistanceFromLine(const CLine& line, const CVektor&)
{
    InvalidateCaches();
    for (int i = 0; i < m_PatchCount; ++i) {
        CPatch& p = m_pPatches[i];
        for (int r = 0; r < p.GetCountV(); ++r) {
            for (int c = 0; c < p.GetCountU(); ++c) {
                CVertex* q = p.ControlPointPtr(c, r);
                q->z = line.SignedDistance(*q);
            }
        }
    }
}

void CBezSurf::AlignRowJoints()
{
    if (!m_pPatches)
        return;
    InvalidateCaches();
    ElevateRowDegreeV(0, ALIGN_ROW_DEGREE);
    for (int k = 0; k <= ALIGN_ROW_DEGREE; ++k) {
        const std::unique_ptr<CVertexArray> row(NewControlRowU(0, k));
        int joint = 0;
        for (int iu = 1; iu < m_nU; ++iu) {
            const int e = GetPatchAt(iu - 1, 0)->GetCountU();
            const int c = GetPatchAt(iu, 0)->GetCountU();
            joint += e - 1;
            if (joint < 1 || joint + 1 >= row->GetSize())
                continue;
            CVertex& a = row->ElementAt(joint - 1);
            CVertex& j = row->ElementAt(joint);
            CVertex& b = row->ElementAt(joint + 1);
            const bool curvedLeft = e > STRAIGHT_COUNT;
            const bool curvedRight = c > STRAIGHT_COUNT;
            if (curvedLeft && !curvedRight) {
                a = ProjectPointToLine(CLine(j, b), a);
            } else if (curvedLeft && curvedRight) {
                const CVertex f = ProjectPointToLine(CLine(a, b), j);
                const CVertex mid((CVektor(j) + CVektor(f)) / 2.0);
                const CLine parallel(mid, b - a);
                a = ProjectPointToLine(parallel, a);
                b = ProjectPointToLine(parallel, b);
                j = mid;
            } else if (!curvedLeft && curvedRight) {
                b = ProjectPointToLine(CLine(a, j), b);
            }
        }
        SetControlRow(0, k, *row);
    }
}

// ------------------------------------------------------ corner tangents

int CBezSurf::FitCornerTangentPlane(int a, int b, int flags)
{
    // The four patches at the corner in the order of the unknowns x1 .. x4.
    enum { LL, LR, UR, UL, CORNERS };
    static constexpr int OFFSET_U[CORNERS] = {-1, 0, 0, -1};
    static constexpr int OFFSET_V[CORNERS] = {-1, -1, 0, 0};
    static constexpr int FLAG[CORNERS] = {CORNER_LL, CORNER_LR, CORNER_UR, CORNER_UL};
    // The edges (down, right, up, left) and the patches on either side.
    enum { DOWN, RIGHT, UP, LEFT, EDGES };
    static constexpr int EDGE_FIRST[EDGES] = {LL, LR, UR, UL};
    static constexpr int EDGE_SECOND[EDGES] = {LR, UR, UL, LL};

    CPatch* patch[CORNERS] = {};
    bool selected[CORNERS] = {};
    int k = 0;
    for (int i = 0; i < CORNERS; ++i) {
        const int iu = a + OFFSET_U[i];
        const int iv = b + OFFSET_V[i];
        // A patch needs a second point each way to have an inner corner point.
        if (m_pPatches && iu >= 0 && iu < m_nU && iv >= 0 && iv < m_nV && GetPatchAt(iu, iv)->GetCountU() >= 2 &&
            GetPatchAt(iu, iv)->GetCountV() >= 2)
            patch[i] = GetPatchAt(iu, iv);
        selected[i] = patch[i] && (flags & FLAG[i]);
        k += selected[i] ? 1 : 0;
    }
    if (k < 2)
        return k;

    // Net positions, per patch, of the corner, of the edge points next to it
    // (by edge) and of the inner corner point; -1 where a patch has none.
    struct Position {
        int column;
        int row;
    };
    const auto at = [&](int i, int column, int row) -> CVertex& {
        return *patch[i]->ControlPointPtr(column < 0 ? column + patch[i]->GetCountU() : column,
                                          row < 0 ? row + patch[i]->GetCountV() : row);
    };
    static constexpr Position CORNER[CORNERS] = {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}};
    static constexpr Position INNER[CORNERS] = {{-2, -2}, {1, -2}, {1, 1}, {-2, 1}};
    // EDGE_POINT[i][e]: the point of edge e in patch i (column -9: none).
    static constexpr int NONE = -9;
    static constexpr Position EDGE_POINT[CORNERS][EDGES] = {
        {{-1, -2}, {NONE, 0}, {NONE, 0}, {-2, -1}}, // LL: down, left
        {{0, -2}, {1, -1}, {NONE, 0}, {NONE, 0}},   // LR: down, right
        {{NONE, 0}, {1, 0}, {0, 1}, {NONE, 0}},     // UR: right, up
        {{NONE, 0}, {NONE, 0}, {-1, 1}, {-2, 0}},   // UL: up, left
    };

    CVertex c;
    CVertex edge[EDGES];
    bool hasEdge[EDGES] = {};
    for (int i = 0; i < CORNERS; ++i) {
        if (!patch[i])
            continue;
        c = at(i, CORNER[i].column, CORNER[i].row);
        for (int e = 0; e < EDGES; ++e) {
            if (EDGE_POINT[i][e].column == NONE)
                continue;
            edge[e] = at(i, EDGE_POINT[i][e].column, EDGE_POINT[i][e].row);
            hasEdge[e] = true;
        }
    }
    // The tangent plane: the sum of the corner triangles' unit normals.
    CVektor sum;
    for (int i = 0; i < CORNERS; ++i) {
        if (!patch[i])
            continue;
        // Patch i lies between edges i (first side) and i - 1.
        const CVektor from = edge[(i + EDGES - 1) % EDGES] - c;
        const CVektor to = edge[i] - c;
        sum += Normalize(CrossProduct(from, to));
    }
    const CPlane plane(c, sum);
    const CVektor& n = plane.m_Normal;

    CVektor direction[EDGES];
    for (int e = 0; e < EDGES; ++e) {
        if (!hasEdge[e])
            continue;
        edge[e] = plane.ProjectPoint(edge[e]);
        direction[e] = Normalize(edge[e] - c);
        for (int i = 0; i < CORNERS; ++i)
            if (patch[i] && EDGE_POINT[i][e].column != NONE)
                at(i, EDGE_POINT[i][e].column, EDGE_POINT[i][e].row) = edge[e];
    }

    CVektor inner[CORNERS];
    for (int i = 0; i < CORNERS; ++i)
        if (patch[i])
            inner[i] = at(i, INNER[i].column, INNER[i].row) - c;

    // Edge e: ((n x k_s) . e) x_f - ((n x k_f) . e) x_s = (k_s x k_f) . e
    // with f and s the patches on its two sides; then four damping rows.
    double matrix[2 * CORNERS][CORNERS] = {};
    double rhs[2 * CORNERS] = {};
    double largest = 0.0;
    for (int e = 0; e < EDGES; ++e) {
        const int f = EDGE_FIRST[e];
        const int s = EDGE_SECOND[e];
        if (selected[f])
            matrix[e][f] = DotProduct(CrossProduct(n, inner[s]), direction[e]);
        if (selected[s])
            matrix[e][s] = -DotProduct(CrossProduct(n, inner[f]), direction[e]);
        if (selected[f] || selected[s])
            rhs[e] = DotProduct(CrossProduct(inner[s], inner[f]), direction[e]);
        largest = std::max({largest, std::fabs(matrix[e][f]), std::fabs(matrix[e][s])});
    }
    // Without any coefficient the system says nothing: nothing moves.
    const double w = CORNER_DAMPING * largest;
    if (!(w > 0.0))
        return k;
    for (int i = 0; i < CORNERS; ++i)
        matrix[EDGES + i][i] = w;
    double x[CORNERS] = {};
    if (!LinearAlgebra::SolveLeastSquaresQR(&matrix[0][0], 2 * CORNERS, CORNERS, rhs, 1, x))
        return k;
    InvalidateCaches();
    for (int i = 0; i < CORNERS; ++i)
        if (selected[i] && std::isfinite(x[i]))
            at(i, INNER[i].column, INNER[i].row) = c + inner[i] + x[i] * n;
    return k;
}

// ------------------------------------------------- parameter rectangles

int CSurface::TrimToRect(double, double, double, double)
{
    return 0;
}

int CSurface::TrimToRectFromStart(double u, double v)
{
    return TrimToRect(m_KnotsU.GetStartParam(), m_KnotsV.GetStartParam(), u, v);
}

int CSurface::TrimToRectToEnd(double u, double v)
{
    return TrimToRect(u, v, m_KnotsU.GetEndParam(), m_KnotsV.GetEndParam());
}

int CBezSurf::TrimToRect(double ua, double va, double ub, double vb)
{
    if (ua > ub)
        std::swap(ua, ub);
    if (va > vb)
        std::swap(va, vb);
    SplitPatchColumnsAt(ua);
    SplitPatchColumnsAt(ub);
    SplitPatchRowsAt(va);
    SplitPatchRowsAt(vb);
    const int a = m_KnotsU.FindKnotAtOrBelow(ua);
    const int b = m_KnotsU.FindKnotAtOrAbove(ub);
    const int c = m_KnotsV.FindKnotAtOrBelow(va);
    const int d = m_KnotsV.FindKnotAtOrAbove(vb);
    const int count = (b - a) * (d - c);
    if (count <= 0 || count == m_PatchCount)
        return b - a;
    InvalidateCaches();
    auto patches = std::make_unique<CPatch[]>(size_t(count));
    for (int iv = c; iv < d; ++iv)
        for (int iu = a; iu < b; ++iu)
            patches[(iu - a) + (iv - c) * (b - a)] = *GetPatchAt(iu, iv);
    std::vector<double> knotsU(size_t(b - a + 1));
    for (int i = a; i <= b; ++i)
        knotsU[i - a] = m_KnotsU.GetBreakpoint(i);
    std::vector<double> knotsV(size_t(d - c + 1));
    for (int i = c; i <= d; ++i)
        knotsV[i - c] = m_KnotsV.GetBreakpoint(i);
    m_pPatches = std::move(patches);
    m_nU = b - a;
    m_nV = d - c;
    m_PatchCount = count;
    m_KnotsU = CKnotenvektor(knotsU.data(), m_nU + 1, 0);
    m_KnotsV = CKnotenvektor(knotsV.data(), m_nV + 1, 0);
    ClampTrimLoops();
    return m_nU;
}

void CBezSurf::CropToTrimLoops()
{
    const CBox2D box = GetParamBounds();
    TrimToRect(box.xmin, box.ymin, box.xmax, box.ymax);
}
