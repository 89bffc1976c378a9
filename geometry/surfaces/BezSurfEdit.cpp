// Editing of Bezier surfaces: knot insertion by patch splitting, the seam
// move of closed surfaces, writing control columns and rows, reversal,
// power-basis conversion, snapping a side onto a plane, transforms, the
// coarse closest point, volumes, mean curvature and the cut back to a plane.
#include "CBezSurf.h"

#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A span shorter than this gives no volume.
constexpr double VOLUME_SPAN_TOL = 1e-10;
// Bounding lines flatter than this are taken as horizontal.
constexpr double VOLUME_FLAT_SLOPE = 0.001;
// Keeps the mean-curvature quotient finite at a degenerate point.
constexpr double MEAN_CURVATURE_GUARD = 1e-12;
// Share of the first span between the breakpoints added to short chains.
constexpr double CUT_FILL_STEP = 0.05;

// One line of a patch net (a row or a column) addressed by index.
struct NetLine {
    CPatch* patch;
    int fixed;   // the row (alongU) or the column index
    bool alongU; // a row: points vary in the column index
    CVertex& operator[](int k) const
    {
        return alongU ? *patch->ControlPointPtr(k, fixed) : *patch->ControlPointPtr(fixed, k);
    }
};

// De Casteljau on the n points of line at t: the left part stays in left,
// the right part in right (both start as copies of the line).
void SplitLine(const NetLine& left, const NetLine& right, int n, double t)
{
    for (int j = 0; j + 1 < n; ++j) {
        for (int k = n - 1; k >= j + 1; --k)
            left[k] = CVertex((1.0 - t) * CVektor(left[k - 1]) + t * CVektor(left[k]));
        for (int k = 0; k <= n - 2 - j; ++k)
            right[k] = CVertex((1.0 - t) * CVektor(right[k]) + t * CVektor(right[k + 1]));
    }
}

// Where the line through a and b meets the plane; false when it runs
// parallel to the plane (or a and b coincide), leaving out untouched.
bool MeetPlane(const CVertex& a, const CVertex& b, const CPlane& plane, CVertex& out)
{
    const CVertex p = LinePlaneIntersection(CLine(a, b), plane);
    if (g_NoIntersection)
        return false;
    out = p;
    return true;
}

// Snaps one net line of n points onto the plane; atEnd: the line's end is
// the side (else its start).
void SnapLine(const NetLine& line, int n, const CPlane& plane, bool atEnd)
{
    if (n < 2)
        return;
    if (n == 2) {
        CVertex p;
        if (MeetPlane(line[0], line[1], plane, p))
            line[atEnd ? 1 : 0] = p;
        return;
    }
    double d[CPatch::MAX_COUNT];
    for (int k = 0; k < n; ++k)
        d[k] = plane.SignedDistance(line[k]);
    if (d[0] * d[n - 1] < 0.0) {
        const double root = Bezsolve(d, n - 1, 0.0, 1.0);
        if (root < 0.0)
            return;
        CVertex pts[2 * CPatch::MAX_COUNT];
        for (int k = 0; k < n; ++k)
            pts[k] = line[k];
        SubdivideBezier(pts, n - 1, root);
        const int first = atEnd ? 0 : n - 1;
        for (int k = 0; k < n; ++k)
            line[k] = pts[first + k];
        return;
    }
    CVertex p;
    if (atEnd) {
        if (MeetPlane(line[n - 2], line[n - 1], plane, p))
            line[n - 1] = p;
    } else if (MeetPlane(line[0], line[1], plane, p)) {
        line[0] = p;
    }
}

// Polynomials in (s, t): c[j * (du + 1) + i] is the coefficient of s^i t^j.
struct Poly2 {
    int du = 0;
    int dv = 0;
    std::vector<double> c;
    Poly2(int du, int dv) : du(du), dv(dv), c(size_t(du + 1) * size_t(dv + 1), 0.0) {}
    double& at(int i, int j) { return c[size_t(j) * (du + 1) + i]; }
    double at(int i, int j) const { return c[size_t(j) * (du + 1) + i]; }
};

Poly2 Multiply(const Poly2& a, const Poly2& b)
{
    Poly2 r(a.du + b.du, a.dv + b.dv);
    for (int j = 0; j <= a.dv; ++j)
        for (int i = 0; i <= a.du; ++i)
            if (a.at(i, j) != 0.0)
                for (int l = 0; l <= b.dv; ++l)
                    for (int k = 0; k <= b.du; ++k)
                        r.at(i + k, j + l) += a.at(i, j) * b.at(k, l);
    return r;
}

// One coordinate of a power-basis net, differentiated ds times in s and dt
// times in t.
Poly2 CoordinatePoly(const CPatch& p, int axis, int ds, int dt)
{
    const int m = p.GetDegreeU();
    const int n = p.GetDegreeV();
    Poly2 r(std::max(m - ds, 0), std::max(n - dt, 0));
    for (int j = dt; j <= n; ++j) {
        for (int i = ds; i <= m; ++i) {
            const CVertex q = p.GetControlPoint(i, j);
            double v = axis == 0 ? q.x : (axis == 1 ? q.y : q.z);
            for (int k = 0; k < ds; ++k)
                v *= i - k;
            for (int k = 0; k < dt; ++k)
                v *= j - k;
            r.at(i - ds, j - dt) = v;
        }
    }
    return r;
}

// Coefficients in s of (a + b s)^k for k = 0 .. n.
std::vector<std::vector<double>> LinearPowers(double a, double b, int n)
{
    std::vector<std::vector<double>> pw(size_t(n + 1));
    pw[0] = {1.0};
    for (int k = 1; k <= n; ++k) {
        pw[k].assign(size_t(k + 1), 0.0);
        for (int i = 0; i < k; ++i) {
            pw[k][i] += a * pw[k - 1][i];
            pw[k][i + 1] += b * pw[k - 1][i];
        }
    }
    return pw;
}

} // namespace

// ------------------------------------------------------------ patches

void CPatch::SetSidePoint(int side, int j, const CVertex& p)
{
    int column = 0;
    int row = 0;
    if (SideIndex(side & 7, j, column, row))
        SetControlPoint(column, row, p);
}

void CPatch::SplitU(double t, CPatch& left, CPatch& right) const
{
    left = *this;
    right = *this;
    for (int r = 0; r < m_CountV; ++r)
        SplitLine({&left, r, true}, {&right, r, true}, m_CountU, t);
}

void CPatch::SplitV(double t, CPatch& lower, CPatch& upper) const
{
    lower = *this;
    upper = *this;
    for (int c = 0; c < m_CountU; ++c)
        SplitLine({&lower, c, false}, {&upper, c, false}, m_CountV, t);
}

void CPatch::ReverseU()
{
    for (int r = 0; r < m_CountV; ++r)
        std::reverse(m_pNet.get()[r], m_pNet.get()[r] + m_CountU);
}

void CPatch::ReverseV()
{
    CVertex** net = m_pNet.get();
    for (int r = 0; r < m_CountV / 2; ++r)
        std::swap_ranges(net[r], net[r] + m_CountU, net[m_CountV - 1 - r]);
}

void CPatch::Swap(CPatch& a, CPatch& b)
{
    if (&a == &b)
        return;
    std::swap(a.m_CountU, b.m_CountU);
    std::swap(a.m_CountV, b.m_CountV);
    std::swap(a.m_pNet, b.m_pNet);
}

void CPatch::FromPowerBasis(double du, double dv)
{
    const int n = m_CountU - 1;
    const int m = m_CountV - 1;
    if (n < 0 || m < 0)
        return;
    CVertex** net = m_pNet.get();
    const CPatch a(*this);
    // v direction into this net, then u direction in place from a copy.
    for (int c = 0; c <= n; ++c) {
        for (int i = 1; i <= m; ++i) {
            const double* e = g_Binomial.GetEntry(m, i);
            CVektor sum(a.GetControlPoint(c, 0));
            double f = 1.0;
            for (int k = 1; k <= i; ++k) {
                f *= dv;
                sum += e[k] * f * CVektor(a.GetControlPoint(c, k));
            }
            net[i][c] = CVertex(sum);
        }
    }
    const CPatch w(*this);
    for (int r = 0; r <= m; ++r) {
        for (int i = 1; i <= n; ++i) {
            const double* e = g_Binomial.GetEntry(n, i);
            CVektor sum(w.GetControlPoint(0, r));
            double f = 1.0;
            for (int k = 1; k <= i; ++k) {
                f *= du;
                sum += e[k] * f * CVektor(w.GetControlPoint(k, r));
            }
            net[r][i] = CVertex(sum);
        }
    }
}

void CPatch::ToPowerBasis()
{
    const int n = m_CountU - 1;
    const int m = m_CountV - 1;
    if (n < 0 || m < 0)
        return;
    CVertex** net = m_pNet.get();
    int g[MAX_COUNT];
    const CPatch a(*this);
    for (int i = 0; i <= m; ++i) {
        g_Binomial.GetConversionRow(m, i, g);
        for (int c = 0; c <= n; ++c) {
            CVektor sum;
            for (int k = 0; k <= i; ++k)
                sum += double(g[k]) * CVektor(a.GetControlPoint(c, k));
            net[i][c] = CVertex(sum);
        }
    }
    const CPatch w(*this);
    for (int i = 0; i <= n; ++i) {
        g_Binomial.GetConversionRow(n, i, g);
        for (int r = 0; r <= m; ++r) {
            CVektor sum;
            for (int k = 0; k <= i; ++k)
                sum += double(g[k]) * CVektor(w.GetControlPoint(k, r));
            net[r][i] = CVertex(sum);
        }
    }
}

void CPatch::Transform(const CTransMatrix& m)
{
    for (int k = 0; k < GetPointCount(); ++k)
        m_pNet.get()[0][k].Transform(m);
}

void CPatch::SnapEdgeToPlane(const CPlane* plane, int side)
{
    if (!plane || GetPointCount() == 0)
        return;
    const bool uSide = side == SIDE_U_END || side == SIDE_U_START;
    const bool atEnd = side == SIDE_U_END || side == SIDE_V_END;
    if (uSide) {
        for (int r = 0; r < m_CountV; ++r)
            SnapLine({this, r, true}, m_CountU, *plane, atEnd);
    } else {
        for (int c = 0; c < m_CountU; ++c)
            SnapLine({this, c, false}, m_CountV, *plane, atEnd);
    }
}

double CPatch::VolumeIntegral(double s0, double t0, double t1, double s1, double t2, double t3) const
{
    if (std::fabs(s1 - s0) < VOLUME_SPAN_TOL || GetPointCount() == 0)
        return 0.0;
    // f = z (x_s y_t - x_t y_s) as a polynomial in s and t.
    const Poly2 jac = [&] {
        Poly2 a = Multiply(CoordinatePoly(*this, 0, 1, 0), CoordinatePoly(*this, 1, 0, 1));
        const Poly2 b = Multiply(CoordinatePoly(*this, 0, 0, 1), CoordinatePoly(*this, 1, 1, 0));
        Poly2 r(std::max(a.du, b.du), std::max(a.dv, b.dv));
        for (int j = 0; j <= a.dv; ++j)
            for (int i = 0; i <= a.du; ++i)
                r.at(i, j) += a.at(i, j);
        for (int j = 0; j <= b.dv; ++j)
            for (int i = 0; i <= b.du; ++i)
                r.at(i, j) -= b.at(i, j);
        return r;
    }();
    const Poly2 f = Multiply(CoordinatePoly(*this, 2, 0, 0), jac);
    const double h = s1 - s0;
    double lowSlope = (t2 - t0) / h;
    double highSlope = (t3 - t1) / h;
    if (std::fabs(lowSlope) < VOLUME_FLAT_SLOPE && std::fabs(highSlope) < VOLUME_FLAT_SLOPE)
        lowSlope = highSlope = 0.0;
    // The bounding lines t = a + b s.
    const auto low = LinearPowers(t0 - lowSlope * s0, lowSlope, f.dv + 1);
    const auto high = LinearPowers(t1 - highSlope * s0, highSlope, f.dv + 1);
    // g(s) = sum c_ij s^i (high^(j+1) - low^(j+1)) / (j + 1).
    std::vector<double> g(size_t(f.du + f.dv + 2), 0.0);
    for (int j = 0; j <= f.dv; ++j) {
        for (int i = 0; i <= f.du; ++i) {
            const double c = f.at(i, j) / double(j + 1);
            if (c == 0.0)
                continue;
            for (int k = 0; k <= j + 1; ++k)
                g[size_t(i + k)] += c * (high[j + 1][k] - low[j + 1][k]);
        }
    }
    double sum = 0.0;
    for (size_t k = 0; k < g.size(); ++k)
        sum += g[k] * (std::pow(s1, double(k + 1)) - std::pow(s0, double(k + 1))) / double(k + 1);
    return sum;
}

double CPatch::MeanCurvature(double s, double t) const
{
    // H = (0.5 (N E + L G) - M F) / (|n| (E G - F^2)) with L, M, N taken on
    // the unnormalised normal n; CurvatureTerms gives |n| times the
    // numerator and |n|^2 times the denominator. A vanishing normal makes
    // L, M and N vanish too.
    double o = 0.0;
    double b = 0.0;
    double c = 0.0;
    double length = 0.0;
    CurvatureTerms(s, t, o, b, c, &length);
    if (length <= 0.0)
        return 0.0;
    return (o / length) / (c / length + MEAN_CURVATURE_GUARD);
}

// ----------------------------------------------------- knots and seams

void CBezSurf::SplitPatchColumnsAt(double u)
{
    SplitPatchLinesAt(true, u);
}

void CBezSurf::SplitPatchRowsAt(double v)
{
    SplitPatchLinesAt(false, v);
}

void CBezSurf::SplitPatchLinesAt(bool columns, double x)
{
    CKnotenvektor& knots = columns ? m_KnotsU : m_KnotsV;
    // Outside the open range a split would extrapolate and disorder the knots.
    if (!m_pPatches || knots.IsBreakpoint(x) || !(x > knots.GetStartParam() && x < knots.GetEndParam()))
        return;
    InvalidateCaches();
    const int a = knots.FindSpan(x);
    const double t = knots.GetLocalParam(x, a);
    const int nu = columns ? m_nU + 1 : m_nU;
    const int nv = columns ? m_nV : m_nV + 1;
    auto patches = std::make_unique<CPatch[]>(size_t(nu) * size_t(nv));
    for (int iv = 0; iv < m_nV; ++iv) {
        for (int iu = 0; iu < m_nU; ++iu) {
            const CPatch& p = *GetPatchAt(iu, iv);
            const int i = columns ? iu : iv; // the index along the split direction
            // Index of the patch at (iu, iv) shifted by d along the split
            // direction in the new grid.
            const auto at = [&](int d) -> CPatch& {
                return patches[columns ? (iu + d) + iv * nu : iu + (iv + d) * nu];
            };
            if (i == a) {
                if (columns)
                    p.SplitU(t, at(0), at(1));
                else
                    p.SplitV(t, at(0), at(1));
            } else {
                at(i < a ? 0 : 1) = p;
            }
        }
    }
    m_pPatches = std::move(patches);
    m_nU = nu;
    m_nV = nv;
    m_PatchCount = nu * nv;
    knots.InsertKnot(x, 1);
}

namespace {

// The loops after a seam move to x on a range of the given length: loops on
// the old knot rectangle become the new rectangle; other loop points before
// the new seam move one period on. coordinate: 0 for u, 1 for v.
void MoveLoopsToSeam(CSurface& s, bool onRectangle, double x, double period, int coordinate)
{
    if (!s.m_pTrimLoops)
        return;
    if (onRectangle) {
        s.ResetTrimLoops();
        return;
    }
    for (INT_PTR r = 0; r < s.m_pTrimLoops->GetSize(); ++r) {
        CVertexArray& row = *s.m_pTrimLoops->GetAt(r);
        for (INT_PTR i = 0; i < row.GetSize(); ++i) {
            double& value = coordinate == 0 ? row.ElementAt(i).x : row.ElementAt(i).y;
            if (value < x - CKnotenvektor::KNOT_TOL)
                value += period;
        }
    }
}

} // namespace

void CBezSurf::InsertKnotU(double u)
{
    MoveSeamTo(true, u);
}

void CBezSurf::InsertKnotV(double v)
{
    MoveSeamTo(false, v);
}

void CBezSurf::MoveSeamTo(bool inU, double x)
{
    CKnotenvektor& knots = inU ? m_KnotsU : m_KnotsV;
    const double start = knots.GetStartParam();
    const double end = knots.GetEndParam();
    if (!(inU ? m_ClosedU : m_ClosedV) || !m_pPatches ||
        !(x > start + CKnotenvektor::KNOT_TOL && x < end - CKnotenvektor::KNOT_TOL))
        return;
    SplitPatchLinesAt(inU, x);
    const int f = knots.NearestBreakpointIndex(x);
    const double seam = knots.GetBreakpoint(f);
    auto patches = std::make_unique<CPatch[]>(size_t(m_PatchCount));
    for (int iv = 0; iv < m_nV; ++iv)
        for (int iu = 0; iu < m_nU; ++iu)
            patches[iu + iv * m_nU] = inU ? *GetPatchAt((f + iu) % m_nU, iv) : *GetPatchAt(iu, (f + iv) % m_nV);
    m_pPatches = std::move(patches);
    const bool onRectangle = m_pTrimLoops && GetTrimKind() == TRIM_RECTANGLE;
    knots.MoveSeamTo(seam);
    MoveLoopsToSeam(*this, onRectangle, seam, end - start, inU ? 0 : 1);
    InvalidateCaches();
}

// -------------------------------------------------------- control lines

int CBezSurf::SetControlColumn(int iu, int j, const CVertexArray& points)
{
    return SetControlLine(true, iu, j, points);
}

int CBezSurf::SetControlRow(int iv, int i, const CVertexArray& points)
{
    SetControlLine(false, iv, i, points);
    return iv;
}

int CBezSurf::SetControlLine(bool column, int line, int j, const CVertexArray& points)
{
    // "along": the direction of the written net line; "across": the one in
    // which the patch line lies.
    const int count = column ? m_nV : m_nU;
    const int lines = column ? m_nU : m_nV;
    const auto patch = [&](int across, int along) { return column ? GetPatchAt(across, along) : GetPatchAt(along, across); };
    const auto acrossCount = [column](const CPatch* p) { return column ? p->GetCountU() : p->GetCountV(); };
    const auto alongCount = [column](const CPatch* p) { return column ? p->GetCountV() : p->GetCountU(); };
    const auto point = [column](CPatch* p, int across, int along) -> CVertex& {
        return column ? *p->ControlPointPtr(across, along) : *p->ControlPointPtr(along, across);
    };
    int k = 0;
    for (int a = 0; a < count; ++a) {
        CPatch* p = patch(line, a);
        const int c = NetIndex(j, acrossCount(p));
        for (int r = 0; r < alongCount(p); ++r)
            point(p, c, r) = points.GetAt(k++);
        --k; // the last point is the next patch's first
        CPatch* n = nullptr;
        int shared = 0;
        if (c == acrossCount(p) - 1 && line < lines - 1) {
            n = patch(line + 1, a);
        } else if (c == 0 && line > 0) {
            n = patch(line - 1, a);
            shared = acrossCount(n) - 1;
        }
        if (!n)
            continue;
        // The shared line needs one point count on both sides.
        CPatch* lower = alongCount(n) < alongCount(p) ? n : p;
        const int degree = std::max(alongCount(n), alongCount(p)) - 1;
        if (column)
            lower->ElevateDegreeV(degree);
        else
            lower->ElevateDegreeU(degree);
        for (int r = 0; r < alongCount(p); ++r)
            point(n, shared, r) = point(p, c, r);
    }
    return k;
}

// ------------------------------------------------------------- reversal

void CBezSurf::ReverseU()
{
    // The cut series and the triangle tree describe the old
    // parameterisation too, not only the mesh.
    InvalidateCaches();
    for (int iv = 0; iv < m_nV; ++iv)
        for (int iu = 0; iu < m_nU / 2; ++iu)
            CPatch::Swap(*GetPatchAt(iu, iv), *GetPatchAt(m_nU - 1 - iu, iv));
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i].ReverseU();
    if (m_pTrimLoops) {
        m_pTrimLoops->ScaleAbout(CVektor(-1.0, 1.0, 0.0), CVertex(m_KnotsU.GetMidParam(), 0.0, 0.0));
        m_pTrimLoops->ReverseRows();
    }
    m_KnotsU.Reverse();
}

void CBezSurf::ReverseV()
{
    InvalidateCaches();
    for (int iv = 0; iv < m_nV / 2; ++iv)
        for (int iu = 0; iu < m_nU; ++iu)
            CPatch::Swap(*GetPatchAt(iu, iv), *GetPatchAt(iu, m_nV - 1 - iv));
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i].ReverseV();
    if (m_pTrimLoops) {
        m_pTrimLoops->ScaleAbout(CVektor(1.0, -1.0, 0.0), CVertex(0.0, m_KnotsV.GetMidParam(), 0.0));
        m_pTrimLoops->ReverseRows();
    }
    m_KnotsV.Reverse();
}

// ------------------------------------------------------ power basis, sides

CBezSurf* CBezSurf::ToPowerBasis() const
{
    auto copy = std::make_unique<CBezSurf>(*this);
    for (int i = 0; i < copy->m_PatchCount; ++i)
        copy->m_pPatches[i].ToPowerBasis();
    return copy.release();
}

void CBezSurf::SnapEdgeToPlane(const CPlane* plane, int side)
{
    if (!plane || !m_pPatches)
        return;
    switch (side) {
    case SIDE_U_END:
    case SIDE_U_START:
        for (int iv = 0; iv < m_nV; ++iv)
            GetPatchAt(side == SIDE_U_END ? m_nU - 1 : 0, iv)->SnapEdgeToPlane(plane, side);
        break;
    case SIDE_V_END:
    case SIDE_V_START:
        for (int iu = 0; iu < m_nU; ++iu)
            GetPatchAt(iu, side == SIDE_V_END ? m_nV - 1 : 0)->SnapEdgeToPlane(plane, side);
        break;
    default:
        return;
    }
    // The border moved (see CNurbsSurf::SnapEdgeToPlane).
    InvalidateCaches();
    UpdateClosedU();
    UpdateClosedV();
}

void CBezSurf::Transform(const CTransMatrix& m)
{
    InvalidateCaches();
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i].Transform(m);
    TransformTrimSourceCurves(m);
    // The closed flags follow the patches (see CNurbsSurf::Transform).
    UpdateClosedU();
    UpdateClosedV();
}

CVertex CBezSurf::GetClosestPointTo(const CGeo& other) const
{
    CVertex best = ORIGIN;
    double bestDistance = DBL_MAX;
    for (int i = 0; i < m_PatchCount; ++i) {
        CVertex c;
        double area = 0.0;
        m_pPatches[i].ApproxCentroid(c, area);
        const double d = other.SignedDistance(c);
        if (i == 0 || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// --------------------------------------------------------------- volumes

double CBezSurf::GetRevolvedVolume() const
{
    const std::unique_ptr<CBezSurf> power(ToPowerBasis());
    double sum = 0.0;
    for (int i = 0; i < power->m_PatchCount; ++i)
        sum += power->m_pPatches[i].VolumeIntegral(0.0, 0.0, 1.0, 1.0, 0.0, 1.0);
    return sum;
}

double CBezSurf::GetVolumeBetween(int n1, const CVertex* lower, int n2, const CVertex* upper) const
{
    if (!m_pPatches || (n1 < 1 && n2 < 1))
        return 0.0;
    double vmin = DBL_MAX;
    double vmax = -DBL_MAX;
    for (int k = 0; k < n1; ++k) {
        vmin = std::min(vmin, lower[k].y);
        vmax = std::max(vmax, lower[k].y);
    }
    for (int k = 0; k < n2; ++k) {
        vmin = std::min(vmin, upper[k].y);
        vmax = std::max(vmax, upper[k].y);
    }
    const int a = m_KnotsV.FindKnotAtOrBelow(vmin);
    const int b = std::min(m_KnotsV.FindKnotAtOrAbove(vmax), m_nV);
    double volume = 0.0;
    for (int iv = a; iv < b; ++iv)
        for (int iu = 0; iu < m_nU; ++iu)
            volume += GetPatchAt(iu, iv)->VolumeIntegral(0.0, 0.0, 1.0, 1.0, 0.0, 1.0);
    // The patch column of a segment; one on the last breakpoint belongs to
    // the last column.
    const auto column = [this](double s0, double s1) {
        return std::clamp(int(std::floor(0.5 * (s0 + s1))), 0, m_nU - 1);
    };
    for (int k = 0; k + 1 < n1; ++k) {
        const CVertex& p = lower[k];
        const CVertex& q = lower[k + 1];
        const int iu = column(p.x, q.x);
        for (int iv = a; iv < b; ++iv) {
            if (double(iv) >= std::max(p.y, q.y))
                break;
            const double h0 = std::min(p.y - iv, 1.0);
            const double h1 = std::min(q.y - iv, 1.0);
            volume -= GetPatchAt(iu, iv)->VolumeIntegral(p.x - iu, 0.0, h0, q.x - iu, 0.0, h1);
        }
    }
    for (int k = 0; k + 1 < n2; ++k) {
        const CVertex& p = upper[k];
        const CVertex& q = upper[k + 1];
        const int iu = column(p.x, q.x);
        for (int iv = a; iv < b; ++iv) {
            const CPatch* patch = GetPatchAt(iu, iv);
            if (double(iv + 1) <= std::min(p.y, q.y))
                continue;
            if (double(iv) >= std::max(p.y, q.y)) {
                volume -= patch->VolumeIntegral(p.x - iu, 0.0, 1.0, q.x - iu, 0.0, 1.0);
                continue;
            }
            volume -= patch->VolumeIntegral(p.x - iu, p.y - iv, 1.0, q.x - iu, q.y - iv, 1.0);
        }
    }
    return volume;
}

// ------------------------------------------------------- cut at a plane

void CBezSurf::CutAtPlaneV(const CPlane& plane, const CVertex& start)
{
    if (!m_pPatches)
        return;
    ElevateToMaxDegree();
    const int p = m_pPatches[0].GetDegreeU();
    const int q = m_pPatches[0].GetDegreeV();
    if (p < 1 || q < 1)
        return;
    std::vector<std::unique_ptr<CCseg>> chains;
    for (int i = 0; i < m_nU; ++i) {
        for (int j = i > 0 ? 1 : 0; j <= p; ++j) {
            const std::unique_ptr<CVertexArray> column(NewControlRow(i, j));
            chains.push_back(std::make_unique<CCseg>(m_nV, column->GetData(), q));
        }
    }
    int c = 0;
    for (auto& chain : chains) {
        const double t = chain->IntersectPlane(start.y, plane);
        chain->TrimToRange(t, chain->m_Knots.GetEndParam());
        c = std::max(c, chain->m_SegmentCount);
    }
    for (auto& chain : chains) {
        const int f = chain->m_SegmentCount;
        const double s = chain->m_Knots.GetStartParam();
        const double h = chain->m_Knots.GetSpanLength(0);
        for (int k = 1; k <= c - f; ++k)
            chain->InsertBreakpoint(s + k * CUT_FILL_STEP * h);
    }
    auto patches = std::make_unique<CPatch[]>(size_t(m_nU) * size_t(c));
    for (int w = 0; w < c; ++w) {
        for (int i = 0; i < m_nU; ++i) {
            CPatch& patch = patches[i + w * m_nU];
            patch.Allocate(p + 1, q + 1);
            for (int k = 0; k <= p; ++k)
                for (int r = 0; r <= q; ++r)
                    patch.SetControlPoint(k, r, chains[size_t(i * p + k)]->GetSegmentPoint(w, r));
        }
    }
    m_pPatches = std::move(patches);
    m_nV = c;
    m_PatchCount = m_nU * c;
    ResetKnotsU();
    ResetKnotsV();
    ResetTrimLoops();
}
