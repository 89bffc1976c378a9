// Editing of NURBS surfaces that keeps their shape (knot insertion,
// clamping, moving the seam, reversal), snapping a boundary onto a plane,
// the conversion into Bezier patches and the separation of coincident
// control points; and the conversions of Bezier surfaces to and from NURBS
// form.
//
// The algorithms along u run on every row as a NURBS curve (CCnurb, in
// homogeneous form), so that a surface is refined exactly as its curves
// are; the v direction works on the surface with u and v exchanged.
#include "CNurbsSurf.h"

#include "CBezSurf.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/curves/CCnurb.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A seam closer than this to an end of the range is no new seam.
constexpr double SEAM_END_TOL = CKnotenvektor::KNOT_TOL;
// Spans shorter than this are not split by ToBezier.
constexpr double MIN_SPAN_LENGTH = 1e-6;
// Breakpoints closer than this are tried once by ToBezier.
constexpr double BREAKPOINT_STEP_TOL = 1e-6;
// Splitting passes of ToBezier per direction for rational surfaces.
constexpr int MAX_BEZIER_PASSES = 5;
// Knot insertion directions.
constexpr int EDIT_DIRECTION_U = 1;
constexpr int DIRECTION_V = 2;

} // namespace

// ----------------------------------------------------------- row editing

void CNurbsSurf::EditRowsU(const std::function<void(CCnurb&)>& edit)
{
    // The rows are first edited as separate curves, and the net is replaced only when they are
    // complete. The rows are built from the old net, so AllocateNetOfSize must not run earlier.
    if (!m_ppPoints || m_OrderU < 1)
        return;
    const int mu = GetPointCountU();
    const int mv = GetPointCountV();
    const std::unique_ptr<double[]> knots(m_KnotsU.NewKnotArray());
    auto rowCurve = [&](int j) {
        auto c = std::make_unique<CCnurb>(m_nU, m_OrderU, knots.get(), nullptr, m_ppPoints.get()[j], CString());
        // The row keeps its weights exactly, also those within the unit
        // tolerance.
        if (m_ppWeights) {
            // The curve is built without weights and gets them here, so that the edit works on the
            // row in homogeneous form.
            c->m_Rational = 1;
            c->m_pWeights = std::make_unique<double[]>(size_t(mu));
            std::copy(m_ppWeights.get()[j], m_ppWeights.get()[j] + mu, c->m_pWeights.get());
        }
        edit(*c);
        return c;
    };
    std::vector<std::unique_ptr<CCnurb>> rows;
    rows.reserve(size_t(mv));
    for (int j = 0; j < mv; ++j) {
        rows.push_back(rowCurve(j));
        // Every row has the same knots, so every edit gives the same counts.
        if (rows.back()->m_PointCount != rows.front()->m_PointCount)
            return;
    }
    const CCnurb& first = *rows.front();
    // Counts and knots are taken from the first row and hold for the whole surface. They may
    // differ from the old ones, for example 7 points become 9 after two insertions.
    const int newMu = first.m_PointCount;
    m_nU = first.m_SegmentCount;
    m_PatchCount = m_nU * m_nV;
    m_KnotsU = first.m_Knots;
    AllocateNetOfSize(newMu, mv);
    for (int j = 0; j < mv; ++j)
        for (int i = 0; i < newMu; ++i) {
            m_ppPoints.get()[j][i] = rows[size_t(j)]->m_pPoints[i];
            // GetWeight covers rows that came back without weights of their own.
            if (m_ppWeights)
                m_ppWeights.get()[j][i] = rows[size_t(j)]->GetWeight(i);
        }
}

// Applying it twice restores the surface, which lets the u algorithms serve v: swap, edit, swap
// back. m_PatchCount needs no change, being the product of both counts. Caches are not touched, so
// callers that change the shape or the knots must see to them.
void CNurbsSurf::SwapDirections()
{
    const int mu = GetPointCountU();
    const int mv = GetPointCountV();
    if (m_ppPoints) {
        // The new rows are mu by mv, and entry (i, j) of the old net becomes (j, i). Both nets are
        // finished before the members are replaced, because the copy reads the old ones.
        PointRows points(AllocRowArrayOf<CVertex>(mu, mv));
        WeightRows weights(m_ppWeights ? AllocRowArrayOf<double>(mu, mv) : nullptr);
        for (int j = 0; j < mv; ++j)
            for (int i = 0; i < mu; ++i) {
                points.get()[i][j] = m_ppPoints.get()[j][i];
                if (weights)
                    weights.get()[i][j] = m_ppWeights.get()[j][i];
            }
        m_ppPoints = std::move(points);
        m_ppWeights = std::move(weights);
    }
    std::swap(m_OrderU, m_OrderV);
    std::swap(m_nU, m_nV);
    std::swap(m_KnotsU, m_KnotsV);
    std::swap(m_ClosedU, m_ClosedV);
    // Trim loops lie in the parameter plane with u in x and v in y, so they are exchanged along
    // with the knots.
    if (m_pTrimLoops)
        for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r) {
            CVertexArray& row = *m_pTrimLoops->GetAt(r);
            for (INT_PTR i = 0; i < row.GetSize(); ++i)
                std::swap(row[i].x, row[i].y);
        }
}

// ---------------------------------------------------------- knot insertion

int CNurbsSurf::InsertKnots(const double* x, const int* r, int m, int direction)
{
    // Negative counts become 0, and a negative m gives an empty list. When nothing is left to
    // insert, the function returns 0 before any swap or copy of the net.
    std::vector<int> counts(size_t(std::max(m, 0)));
    bool any = false;
    for (int j = 0; j < m; ++j) {
        counts[size_t(j)] = std::max(r[j], 0);
        any = any || counts[size_t(j)] > 0;
    }
    if (!any)
        return 0;
    const bool alongV = direction != EDIT_DIRECTION_U;
    if (alongV)
        SwapDirections();
    // The same values and counts go to the rows one by one, which keeps their point counts equal,
    // as EditRowsU requires.
    EditRowsU([&](CCnurb& c) { c.InsertKnots(x, counts.data(), m); });
    if (alongV)
        SwapDirections();
    return 1;
}

void CNurbsSurf::InsertKnotToMultiplicityU(double x, int m)
{
    // Inserts just the missing copies: for a wanted multiplicity of 3 and one knot present, r is
    // 2. With enough knots present, net and caches stay untouched.
    const int r = m - m_KnotsU.GetMultiplicity(x);
    if (r <= 0)
        return;
    // InsertKnots leaves the caches alone, so they are dropped here.
    InvalidateCaches();
    InsertKnots(&x, &r, 1, EDIT_DIRECTION_U);
}

void CNurbsSurf::InsertKnotToMultiplicityV(double x, int m)
{
    const int r = m - m_KnotsV.GetMultiplicity(x);
    if (r <= 0)
        return;
    InvalidateCaches();
    InsertKnots(&x, &r, 1, DIRECTION_V);
}

void CNurbsSurf::ClampEndsU()
{
    const int k = m_OrderU;
    // Multiplicity k - 1 counts as clamped. For order 4 an end knot that occurs once gives 4 - 1 -
    // 1 = 2 missing copies; a result of 0 or less at both ends means there is nothing to do.
    const int ra = k - 1 - m_KnotsU.GetMultiplicity(m_KnotsU.GetStartParam());
    const int rb = k - 1 - m_KnotsU.GetMultiplicity(m_KnotsU.GetEndParam());
    if (ra <= 0 && rb <= 0)
        return;
    EditRowsU([](CCnurb& c) { c.ClampEnds(); });
}

void CNurbsSurf::ClampEnds()
{
    ClampEndsU();
    // The second ClampEndsU works on v, since the directions are exchanged around it.
    SwapDirections();
    ClampEndsU();
    SwapDirections();
}

// -------------------------------------------------------------- the seam

void CNurbsSurf::MoveSeamU(double x)
{
    // Moving the seam keeps the shape only when the first and last points of the rows coincide, so
    // open directions are left alone.
    if (!m_ClosedU || !m_ppPoints)
        return;
    const double a = m_KnotsU.GetStartParam();
    const double b = m_KnotsU.GetEndParam();
    // Written as a negated test so that a NaN is refused as well as values at or beyond the ends.
    if (!(x > a + SEAM_END_TOL && x < b - SEAM_END_TOL))
        return;
    // With k - 1 knots at x the surface passes through a row of control points there, and that row
    // can become the new border.
    InsertKnotToMultiplicityU(x, m_OrderU - 1);
    // Span, counts and net are read after the insertion, which has changed them.
    const int s = m_KnotsU.FindSpan(x);
    const int mu = GetPointCountU();
    const int mv = GetPointCountV();
    std::vector<CVertex> points(static_cast<size_t>(mu));
    std::vector<double> weights(static_cast<size_t>(mu));
    for (int j = 0; j < mv; ++j) {
        // Old points s .. mU - 1, then 1 .. s: the first point of a closed
        // row repeats its last.
        for (int i = 0; i < mu; ++i) {
            // With 7 points and s = 3 the order becomes 3, 4, 5, 6, 1, 2, 3. Old point 0 is left
            // out because it equals point 6, and point 3 appears at both ends, so the row stays
            // closed.
            const int from = i < mu - s ? s + i : i - (mu - s) + 1;
            points[size_t(i)] = m_ppPoints.get()[j][from];
            weights[size_t(i)] = GetWeight(from, j);
        }
        std::copy(points.begin(), points.end(), m_ppPoints.get()[j]);
        if (m_ppWeights)
            std::copy(weights.begin(), weights.end(), m_ppWeights.get()[j]);
    }
    // The old knots are kept because the trim loops are still in the old parameters and MapParamTo
    // needs both vectors to carry them over.
    const CKnotenvektor old = m_KnotsU;
    m_KnotsU.MoveSeamTo(x);
    if (m_pTrimLoops)
        for (INT_PTR r = 0; r < m_pTrimLoops->GetSize(); ++r) {
            CVertexArray& row = *m_pTrimLoops->GetAt(r);
            for (INT_PTR i = 0; i < row.GetSize(); ++i)
                row[i].x = old.MapParamTo(row[i].x, m_KnotsU);
        }
    // Needed although InsertKnotToMultiplicityU may have done it: that call returns early when x
    // already has enough knots, and the net has changed since.
    InvalidateCaches();
}

// Makes u the seam of a surface closed in u. On an open surface, or for a value at the ends of the
// range, nothing happens.
void CNurbsSurf::InsertKnotU(double u) { MoveSeamU(u); }

void CNurbsSurf::InsertKnotV(double v)
{
    // Tested before the swap to spare two transpositions of the net. After the swap the v flag
    // stands in m_ClosedU, where MoveSeamU tests it.
    if (!m_ClosedV)
        return;
    SwapDirections();
    MoveSeamU(v);
    SwapDirections();
}

// --------------------------------------------------------------- reversal

void CNurbsSurf::ReverseU()
{
    // The parametrization changes even though the shape does not, so cached results no longer fit.
    InvalidateCaches();
    if (m_ppPoints)
        for (int j = 0; j < GetPointCountV(); ++j) {
            std::reverse(m_ppPoints.get()[j], m_ppPoints.get()[j] + GetPointCountU());
            if (m_ppWeights)
                std::reverse(m_ppWeights.get()[j], m_ppWeights.get()[j] + GetPointCountU());
        }
    if (m_pTrimLoops) {
        // Mirrors u about the middle of the range: for 0 to 4, u = 1 becomes 3. The middle is
        // taken before the knots are reversed.
        const double mid = 0.5 * (m_KnotsU.GetStartParam() + m_KnotsU.GetEndParam());
        m_pTrimLoops->ScaleAbout(CVektor(-1.0, 1.0, 0.0), CVertex(mid, 0.0, 0.0));
        // A mirror image turns the sense of the loops round; reversing the point order restores
        // it.
        m_pTrimLoops->ReverseRows();
    }
    m_KnotsU.Reverse();
}

void CNurbsSurf::ReverseV()
{
    InvalidateCaches();
    if (m_ppPoints) {
        const int mv = GetPointCountV();
        // Exchanges whole rows from the outside in. Of 5 rows, 0 and 4 then 1 and 3 change places,
        // and row 2 stays.
        for (int j = 0; j < mv / 2; ++j) {
            std::swap_ranges(m_ppPoints.get()[j], m_ppPoints.get()[j] + GetPointCountU(),
                             m_ppPoints.get()[mv - 1 - j]);
            if (m_ppWeights)
                std::swap_ranges(m_ppWeights.get()[j], m_ppWeights.get()[j] + GetPointCountU(),
                                 m_ppWeights.get()[mv - 1 - j]);
        }
    }
    if (m_pTrimLoops) {
        // Mirrors v about the middle of its range, as ReverseU does for u.
        const double mid = 0.5 * (m_KnotsV.GetStartParam() + m_KnotsV.GetEndParam());
        m_pTrimLoops->ScaleAbout(CVektor(1.0, -1.0, 0.0), CVertex(0.0, mid, 0.0));
        m_pTrimLoops->ReverseRows();
    }
    m_KnotsV.Reverse();
}

// ---------------------------------------------------------------- snapping

void CNurbsSurf::SnapEdgeToPlane(const CPlane* plane, int side)
{
    if (!plane || !m_ppPoints)
        return;
    const int mu = GetPointCountU();
    const int mv = GetPointCountV();
    CVertex** P = m_ppPoints.get();
    // Extends or shortens the line from the inner neighbour through the border point until it
    // meets the plane. The inner point does not move, so the direction of the net towards the
    // border is kept. This needs at least two points across the border.
    auto snap = [&](CVertex& p, const CVertex& inner) { p = LinePlaneIntersection(CLine(inner, p), *plane); };
    switch (side) {
    case SIDE_U_END:
        for (int j = 0; j < mv; ++j)
            snap(P[j][mu - 1], P[j][mu - 2]);
        break;
    case SIDE_U_START:
        for (int j = 0; j < mv; ++j)
            snap(P[j][0], P[j][1]);
        break;
    case SIDE_V_END:
        for (int i = 0; i < mu; ++i)
            snap(P[mv - 1][i], P[mv - 2][i]);
        break;
    // Side values other than the three above mean the start of v.
    default:
        for (int i = 0; i < mu; ++i)
            snap(P[0][i], P[1][i]);
        break;
    }
    // The border moved: what was derived from the net follows it (a plane
    // that meets the border lines in one point closes the surface there).
    InvalidateCaches();
    UpdateClosedU();
    UpdateClosedV();
}

// --------------------------------------------------------- Bezier form

CGeo* CNurbsSurf::ToBezier(double tol) const
{
    // The degrees are one less than the orders. A direction of order 1 has degree 0 and no Bezier
    // form here, so the result is null.
    const int pu = m_OrderU - 1;
    const int pv = m_OrderV - 1;
    if (!m_ppPoints || pu < 1 || pv < 1)
        return nullptr;
    // Clamping and insertion run on a copy; this surface stays as it is and serves as the exact
    // reference for the tolerance test.
    CNurbsSurf copy(*this);
    copy.ClampEnds();

    // Every distinct inner breakpoint up to multiplicity k - 1: every span
    // pair is one Bezier patch.
    for (const int direction : {EDIT_DIRECTION_U, DIRECTION_V}) {
        const CKnotenvektor& knots = direction == EDIT_DIRECTION_U ? copy.m_KnotsU : copy.m_KnotsV;
        const int p = direction == EDIT_DIRECTION_U ? pu : pv;
        const int spans = knots.CountSpans();
        const std::unique_ptr<double[]> bps(knots.NewBreakpoints());
        const std::unique_ptr<int[]> mults(knots.NewMultiplicities());
        std::vector<double> xs;
        std::vector<int> rs;
        // Entries 1 to spans - 1 are the inner breakpoints. The ends are left out because
        // ClampEnds has dealt with them.
        for (int j = 1; j < spans; ++j) {
            xs.push_back(bps[j]);
            // Degree 3 and a single knot need 3 - 1 = 2 more. A knot that already has more copies
            // than the degree gets 0.
            rs.push_back(std::max(0, p - mults[j]));
        }
        copy.InsertKnots(xs.data(), rs.data(), int(xs.size()), direction);
    }

    // A rational surface: split the spans whose polynomial form strays more
    // than the tolerance from the surface, first in u, then in v.
    if (copy.m_ppWeights) {
        for (const int direction : {EDIT_DIRECTION_U, DIRECTION_V}) {
            const bool inU = direction == EDIT_DIRECTION_U;
            for (int pass = 0; pass < MAX_BEZIER_PASSES; ++pass) {
                // Taken anew in each pass, because the insertion at the end of a pass changes the
                // knots.
                const CKnotenvektor& along = inU ? copy.m_KnotsU : copy.m_KnotsV;
                const CKnotenvektor& across = inU ? copy.m_KnotsV : copy.m_KnotsU;
                const int acrossSpans = across.CountSpans();
                const std::unique_ptr<double[]> acrossBps(across.NewBreakpoints());
                std::vector<double> xs;
                for (int i = 0; i < along.GetSpanCount(); ++i) {
                    if (along.GetSpanLength(i) < MIN_SPAN_LENGTH)
                        continue;
                    const double mid = along.GetSpanMid(i);
                    // The error is measured at the middle of the span along, at the breakpoints
                    // across. A breakpoint that lies too close to the last one tried is skipped;
                    // the first one is tried regardless.
                    double tried = -DBL_MAX;
                    for (int j = 0; j <= acrossSpans; ++j) {
                        const double y = acrossBps[j];
                        if (j > 0 && y - tried < BREAKPOINT_STEP_TOL)
                            continue;
                        tried = y;
                        const double u = inU ? mid : y;
                        const double v = inU ? y : mid;
                        // Compares the exact surface with the copy evaluated as if its weights
                        // were 1, which is what the patches will be. One point beyond tol is
                        // enough to split the span at its middle.
                        if (PointDistance(RationalPointAt(u, v), copy.PolynomialPointAt(u, v)) > tol) {
                            xs.push_back(mid);
                            break;
                        }
                    }
                }
                // No span strayed, so this direction is finished. Otherwise a later pass tests the
                // halves; after five passes the result is taken as it stands, with a span cut into
                // at most 2^5 = 32 pieces.
                if (xs.empty())
                    break;
                // Full multiplicity at the new breakpoints keeps every piece a Bezier patch.
                const std::vector<int> rs(xs.size(), inU ? pu : pv);
                copy.InsertKnots(xs.data(), rs.data(), int(xs.size()), direction);
            }
        }
    }

    // Neighbouring patches share their border points, so 3 patches of degree 3 need 3 * 3 + 1 = 10
    // points. An inner knot of multiplicity 4 would make it 11, and the test below refuses that.
    const int nu = copy.m_KnotsU.CountSpans();
    const int nv = copy.m_KnotsV.CountSpans();
    // A surface broken inside (a knot of multiplicity k) has no patch grid
    // of this form.
    if (nu * pu + 1 != copy.GetPointCountU() || nv * pv + 1 != copy.GetPointCountV())
        return nullptr;
    const std::unique_ptr<double[]> ku(copy.m_KnotsU.NewBreakpoints());
    const std::unique_ptr<double[]> kv(copy.m_KnotsV.NewBreakpoints());
    const std::vector<BYTE> du(static_cast<size_t>(nu), static_cast<BYTE>(pu));
    const std::vector<BYTE> dv(static_cast<size_t>(nv), static_cast<BYTE>(pv));
    // The weights are not passed on: the patches are polynomial. Knot insertion leaves the
    // parameters alone, so the trim loops of this surface fit as they are.
    auto bezier = std::make_unique<CBezSurf>(copy.m_ppPoints.get(), nu, nv, du.data(), dv.data(), ku.get(), kv.get(),
                                             m_pTrimLoops.get(), m_Name);
    bezier->SetColor(m_Color);
    bezier->ReduceDegree();
    // The caller owns the new surface.
    return bezier.release();
}

// ------------------------------------------------- coincident control points

int CNurbsSurf::CheckControlNet()
{
    if (!m_ppPoints)
        return 1;
    const int mu = GetPointCountU();
    const int mv = GetPointCountV();
    CVertex** P = m_ppPoints.get();
    const size_t n = size_t(mu) * size_t(mv);
    auto at = [mu](int i, int j) { return size_t(j) * size_t(mu) + size_t(i); };
    // DBL_MAX marks points without a predecessor in their row or column, so the border does not
    // count as too close.
    std::vector<double> du(n, DBL_MAX);
    std::vector<double> dv(n, DBL_MAX);
    bool close = false;
    for (int j = 0; j < mv; ++j)
        for (int i = 0; i < mu; ++i) {
            if (i >= 1)
                du[at(i, j)] = PointDistance(P[j][i], P[j][i - 1]);
            if (j >= 1)
                dv[at(i, j)] = PointDistance(P[j][i], P[j - 1][i]);
            close = close || du[at(i, j)] < NET_SEPARATION || dv[at(i, j)] < NET_SEPARATION;
        }
    // A net without close neighbours is left untouched, and the direction estimates are not
    // computed.
    if (!close)
        return 1;

    const CVektor zero;
    auto isZero = [](const CVektor& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; };
    // The difference across point i of row k (one-sided at the ends).
    auto rowDiff = [&](int i, int k, int d) {
        // The indices are cut off at the ends of the row, so at i = 0 with d = 1 the difference
        // runs from point 0 to point 1.
        const int lo = std::max(i - d, 0);
        const int hi = std::min(i + d, mu - 1);
        return P[k][hi] - P[k][lo];
    };
    auto columnDiff = [&](int c, int j, int d) {
        const int lo = std::max(j - d, 0);
        const int hi = std::min(j + d, mv - 1);
        return P[hi][c] - P[lo][c];
    };
    // Direction estimates from the unchanged net.
    std::vector<CVektor> tu(n);
    std::vector<CVektor> tv(n);
    for (int j = 0; j < mv; ++j)
        for (int i = 0; i < mu; ++i) {
            // The direction along u at a point is borrowed from the nearest row on each side whose
            // difference there is not zero, because the point's own row may have collapsed.
            CVektor after = zero;
            for (int k = j + 1; k < mv && isZero(after); ++k)
                after = rowDiff(i, k, 1);
            CVektor before = zero;
            for (int k = j - 1; k >= 0 && isZero(before); --k)
                before = rowDiff(i, k, 1);
            CVektor t = after + before;
            // If the neighbours give nothing or cancel out, the point's own row is searched with a
            // growing distance. When that fails too, the direction stays zero and spread does not
            // move the point.
            for (int d = 1; isZero(t) && d < mu; ++d)
                t = rowDiff(i, j, d);
            tu[at(i, j)] = t;

            // The same estimate for v, with differences along the nearest columns to the left and
            // right.
            CVektor left = zero;
            for (int c = i - 1; c >= 0 && isZero(left); --c)
                left = columnDiff(c, j, 1);
            CVektor right = zero;
            for (int c = i + 1; c < mu && isZero(right); ++c)
                right = columnDiff(c, j, 1);
            t = left + right;
            for (int d = 1; isZero(t) && d < mv; ++d)
                t = columnDiff(i, j, d);
            tv[at(i, j)] = t;
        }

    // From the middle of every row (column) outwards: a point too close to
    // its inner neighbour is set NET_SEPARATION beyond it along the net.
    auto spread = [&](int count, int lines, auto point, auto dist, auto dir) {
        for (int line = 0; line < lines; ++line) {
            // The middle point is the fixed start of both walks, so corrections push outwards.
            const int c = count / 2;
            double carry = 0.0;
            for (int i = c - 1; i >= 0; --i) {
                // The distances were measured before points moved. carry corrects for the shift of
                // the inner neighbour: a gap of 0.0004 widened to 0.001 leaves carry = -0.0006, so
                // a following gap of 0.0012 counts as 0.0006 and is widened too.
                const double s = dist(i + 1, line) + carry;
                const CVektor t = dir(i, line);
                const double len = VectorLength(t);
                if (s > NET_SEPARATION) {
                    carry = 0.0;
                } else if (len > 0.0) {
                    // t points towards rising indices, so the walk to lower indices subtracts it
                    // and the second walk adds it.
                    point(i, line) = point(i + 1, line) - t * (NET_SEPARATION / len);
                    carry = s - NET_SEPARATION;
                } else {
                    carry = s;
                }
            }
            carry = 0.0;
            for (int i = c + 1; i < count; ++i) {
                const double s = dist(i, line) + carry;
                const CVektor t = dir(i, line);
                const double len = VectorLength(t);
                if (s > NET_SEPARATION) {
                    carry = 0.0;
                } else if (len > 0.0) {
                    point(i, line) = point(i - 1, line) + t * (NET_SEPARATION / len);
                    carry = s - NET_SEPARATION;
                } else {
                    carry = s;
                }
            }
        }
    };
    // First along the rows: the position is the column and the line is the row.
    spread(
        mu, mv, [&](int i, int j) -> CVertex& { return P[j][i]; }, [&](int i, int j) { return du[at(i, j)]; },
        [&](int i, int j) { return tu[at(i, j)]; });
    // Then along the columns, with the two indices exchanged. Distances and directions still come
    // from the net as it was before the row pass.
    spread(
        mv, mu, [&](int j, int i) -> CVertex& { return P[j][i]; }, [&](int j, int i) { return dv[at(i, j)]; },
        [&](int j, int i) { return tv[at(i, j)]; });
    return 1;
}

// ----------------------------------------------- Bezier surfaces, NURBS form

CGeo* CBezSurf::ToNurbs() const
{
    // A patch of degree 16 has no NURBS form within order 16.
    if (GetOrderU() >= CNurbsSurf::MAX_ORDER || GetOrderV() >= CNurbsSurf::MAX_ORDER || !m_pPatches)
        return nullptr;
    // The constructor works on its own copy of the patches, so this surface does not change. The
    // caller owns the result.
    return new CNurbsSurf(*this);
}

CBezSurf::CBezSurf(const CNurbsSurf& nurbs, double tolerance)
{
    // ToBezier returns null for a surface without a net or without a patch grid. The cast then
    // gives null as well, and the new surface stays as default construction left it.
    const std::unique_ptr<CGeo> bezier(nurbs.ToBezier(tolerance));
    if (const auto* b = dynamic_cast<const CBezSurf*>(bezier.get()))
        *this = *b;
}
