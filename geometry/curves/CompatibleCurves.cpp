// Curves made compatible for ruled and swept surfaces: one representation,
// one parameter range, the same breakpoints and the same segment degrees.
#include "geometry/curves/CurveFitting.h"

#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Range ends, merged breakpoints and own breakpoints within this are one.
constexpr double kSameValueTol = GEO_TOL;
// The merge tolerance of MakeCurvesCompatible.
constexpr double kCompatibleMergeTol = 0.001;
// The merge tolerance of MakeCurvesCompatibleUnitRange.
constexpr double kUnitRangeMergeTol = 0.01;
// The gap of a pair of positions that one curve owns both of: such a pair
// is merged only by a tolerance above it.
constexpr double kOwnedPairGap = 1.0;
// Breakpoints of one curve closer than this chord are spread apart.
constexpr double kSpreadChord = 0.1;
// Smallest total of the start-point distances that places the curves.
constexpr double kMinPlacementTotal = GEO_TOL;
// Smallest turning counted between two breakpoints.
constexpr double kMinTurnStep = 0.001;

// How a curve's own breakpoint finds its merged position. FirstWithin takes the first position
// inside kSameValueTol and may find none; Nearest has no distance limit, so a breakpoint is
// credited even when the merged list holds a slightly different value.
enum class OwnMatch { FirstWithin, Nearest };

// The merged breakpoint positions and, per curve, its value at each
// position and how many of its own breakpoints lie there.
struct BreakpointPlan {
    // One row per curve and one column per position. The rows start out identical and drift apart
    // as merges and spreading give each curve its own parameter for the same position.
    std::vector<std::vector<double>> values;
    // Same shape as values. A count of 0 means the curve still needs a breakpoint there; 2 or more
    // means several of its breakpoints fell on one position.
    std::vector<std::vector<int>> counts;

    // Reads the first row because the rows are kept at equal length; whoever erases a column must
    // erase it from every row of both tables.
    int Size() const { return values.empty() ? 0 : int(values[0].size()); }
    bool Owns(size_t c, int k) const { return counts[c][size_t(k)] >= 1; }
};

// Expects the unskipped part of each curve to run from 0 to 1. The loops take breakpoints strictly
// inside that part: with 5 segments and one skipped at each end they visit 2 and 3, while 1 and 4
// are the part's ends at 0 and 1.
BreakpointPlan BuildPlan(CSpline** curves, int count, int skipStart, int skipEnd, OwnMatch match)
{
    // Seeding both ends gives the plan a first and last position even when no curve has an inner
    // breakpoint.
    std::vector<double> merged = {0.0, 1.0};
    for (int c = 0; c < count; ++c)
        for (int i = skipStart + 1; i <= curves[c]->m_SegmentCount - skipEnd - 1; ++i)
            merged.push_back(curves[c]->m_Knots.GetBreakpoint(i));
    std::sort(merged.begin(), merged.end());
    merged.resize(size_t(CompactSortedDoubles(merged.data(), int(merged.size()), kSameValueTol)));
    const size_t m = merged.size();

    BreakpointPlan plan;
    plan.values.assign(size_t(count), merged);
    plan.counts.assign(size_t(count), std::vector<int>(m, 0));
    for (int c = 0; c < count; ++c) {
        auto& row = plan.counts[size_t(c)];
        // Both ends count as owned by each curve, so the walks in SpreadPositions have something
        // to stop at.
        row.front() = 1;
        row.back() = 1;
        for (int i = skipStart + 1; i <= curves[c]->m_SegmentCount - skipEnd - 1; ++i) {
            const double v = curves[c]->m_Knots.GetBreakpoint(i);
            size_t at = m;
            if (match == OwnMatch::FirstWithin) {
                for (size_t k = 0; k < m && at == m; ++k)
                    if (std::fabs(merged[k] - v) <= kSameValueTol)
                        at = k;
            } else {
                // The strict comparison keeps the lower position when two are equally near, and an
                // exact hit ends the search early.
                double best = HUGE_VAL;
                for (size_t k = 0; k < m; ++k) {
                    const double d = std::fabs(merged[k] - v);
                    if (d < best) {
                        best = d;
                        at = k;
                        if (d == 0.0)
                            break;
                    }
                }
            }
            // Still m when no position was within tolerance; such a breakpoint stays uncounted.
            if (at < m)
                ++row[at];
        }
    }
    return plan;
}

// The gap of the positions w - 1 and w.
double PairGap(const BreakpointPlan& plan, int w)
{
    double gap = 0.0;
    for (size_t c = 0; c < plan.values.size(); ++c) {
        if (plan.Owns(c, w - 1) && plan.Owns(c, w))
            return kOwnedPairGap;
        // The widest gap over the curves decides, so a pair counts as close only if it is close on
        // each of them. With gaps of 0.003 on one curve and 0.02 on another the result is 0.02.
        gap = std::max(gap, std::fabs(plan.values[c][size_t(w)] - plan.values[c][size_t(w - 1)]));
    }
    return gap;
}

// Merges position w into w - 1. A curve owning one of the two keeps its own
// value; the others are interpolated between the nearest owning curves
// before and after them by their keys.
void MergePositions(BreakpointPlan& plan, int w, const std::vector<double>& keys)
{
    const size_t count = plan.values.size();
    std::vector<double> merged(count, 0.0);
    std::vector<bool> owns(count, false);
    // First pass: settle the owners, whose values are fixed. Ownership of w - 1 is tested first,
    // so a curve owning both would keep the lower value.
    for (size_t c = 0; c < count; ++c) {
        if (plan.Owns(c, w - 1)) {
            owns[c] = true;
            merged[c] = plan.values[c][size_t(w - 1)];
        } else if (plan.Owns(c, w)) {
            owns[c] = true;
            merged[c] = plan.values[c][size_t(w)];
        }
    }
    for (size_t c = 0; c < count; ++c) {
        if (owns[c])
            continue;
        // Nearest owners on either side in list order. With keys 0, 1, 2 and outer curves owning
        // 0.30 and 0.32, the middle curve gets f = 0.5 and the value 0.31.
        int before = -1, after = -1;
        for (int b = int(c) - 1; b >= 0 && before < 0; --b)
            if (owns[size_t(b)])
                before = b;
        for (size_t a = c + 1; a < count && after < 0; ++a)
            if (owns[a])
                after = int(a);
        if (before >= 0 && after >= 0) {
            const double kb = keys[size_t(before)];
            const double ka = keys[size_t(after)];
            // Fraction by list index, kept when the two owners' keys coincide. That happens when
            // their start points lie together, and dividing by the key difference would then fail.
            double f = (double(c) - before) / double(after - before);
            if (std::fabs(ka - kb) > kSameValueTol)
                f = (keys[c] - kb) / (ka - kb);
            merged[c] = merged[size_t(before)] + f * (merged[size_t(after)] - merged[size_t(before)]);
        } else if (before >= 0) {
            // With owners on one side only, the nearest owner's value is carried over unchanged
            // instead of being extrapolated.
            merged[c] = merged[size_t(before)];
        } else if (after >= 0) {
            merged[c] = merged[size_t(after)];
        } else {
            merged[c] = plan.values[c][size_t(w - 1)];
        }
    }
    // Written back only now, so the interpolation above read unmodified rows. A curve that owned
    // either position owns the merged one, and removing column w from both tables keeps the rows
    // equally long.
    for (size_t c = 0; c < count; ++c) {
        plan.values[c][size_t(w - 1)] = merged[c];
        plan.counts[c][size_t(w - 1)] = owns[c] ? 1 : 0;
        plan.values[c].erase(plan.values[c].begin() + w);
        plan.counts[c].erase(plan.counts[c].begin() + w);
    }
}

// Merges the closest inner pair while its gap is below tol.
void MergeClosePositions(BreakpointPlan& plan, double tol, const std::vector<double>& keys)
{
    // Gaps are measured again after each merge because the merged values have moved. Each round
    // removes one position, so the loop ends.
    for (;;) {
        const int m = plan.Size();
        int best = -1;
        double smallest = HUGE_VAL;
        // Starting at 2 and stopping at m - 2 leaves out the pairs that contain the first or last
        // position, so the ends stay at 0 and 1. With 5 positions, only the pairs (1, 2) and (2,
        // 3) are candidates.
        for (int w = 2; w <= m - 2; ++w) {
            const double g = PairGap(plan, w);
            if (g < smallest) {
                smallest = g;
                best = w;
            }
        }
        // A gap equal to tol is not merged, and best stays -1 when there are too few inner
        // positions to form a pair.
        if (best < 0 || !(smallest < tol))
            return;
        MergePositions(plan, best, keys);
    }
}

// Breakpoints of one curve that would lie closer than kSpreadChord are
// moved apart towards the room that the curve's own breakpoints leave.
void SpreadPositions(BreakpointPlan& plan, CSpline** curves)
{
    const int m = plan.Size();
    for (size_t c = 0; c < plan.values.size(); ++c) {
        auto& v = plan.values[c];
        const CSpline& curve = *curves[c];
        for (int k = 0; k + 1 < m; ++k) {
            const bool ownE = plan.Owns(c, k);
            const bool ownU = plan.Owns(c, k + 1);
            // Both positions are real breakpoints of this curve, so neither can be moved.
            if (ownE && ownU)
                continue;
            const double e = v[size_t(k)];
            const double u = v[size_t(k + 1)];
            // Closeness is measured in space, not in parameter, because equal parameter steps can
            // cover very different lengths. A chord that cannot be compared also skips the pair.
            if (!(PointDistance(curve.GetPointAt(e), curve.GetPointAt(u)) < kSpreadChord))
                continue;
            int I = k, J = k + 1;
            while (I > 0 && !plan.Owns(c, I))
                --I;
            while (J < m - 1 && !plan.Owns(c, J))
                ++J;
            if (ownE || (!ownU && v[size_t(J)] - u > e - v[size_t(I)])) {
                double p = curve.ParamAtChordDistance(e, kSpreadChord);
                // Too little room for the full chord: halfway to the fixed neighbour keeps the
                // position strictly on this side of it whenever some room exists.
                if (p > v[size_t(J)])
                    p = 0.5 * (e + v[size_t(J)]);
                // Raising the free positions up to J as well keeps the row in ascending order.
                // Those that now coincide with p are pulled apart by the following values of k.
                for (int q = k + 1; q <= J - 1; ++q)
                    v[size_t(q)] = std::max(v[size_t(q)], p);
            } else {
                double p = curve.ParamAtChordDistance(u, -kSpreadChord);
                if (p < v[size_t(I)])
                    p = 0.5 * (u + v[size_t(I)]);
                for (int q = I + 1; q <= k; ++q)
                    v[size_t(q)] = std::min(v[size_t(q)], p);
            }
        }
    }
}

// Uniform knots for every curve; the range follows the knots (a NURBS
// curve's ResetKnots keeps its old range, which would cut the curve short).
void ResetAllKnots(CSpline** curves, int count)
{
    for (int c = 0; c < count; ++c) {
        curves[c]->ResetKnots();
        curves[c]->m_StartParam = curves[c]->m_Knots.GetStartParam();
        curves[c]->m_EndParam = curves[c]->m_Knots.GetEndParam();
    }
}

// Shifts and scales the knots so that breakpoint skipStart becomes 0 and
// breakpoint n - skipEnd becomes 1; the range follows the knots.
void ScaleKnotsToUnit(CSpline& c, int skipStart, int skipEnd)
{
    const double s = c.m_Knots.GetBreakpoint(skipStart);
    const double e = c.m_Knots.GetBreakpoint(c.m_SegmentCount - skipEnd);
    // A stretch without length, or one that does not compare, leaves the knots as they are;
    // scaling would divide by zero.
    if (!(e - s > 0.0))
        return;
    // The shift has to come first, because scaling then leaves the new zero in place. A stretch
    // from 2 to 6 becomes 0 to 4 and, times 0.25, 0 to 1. Skipped segments end up below 0 and
    // above 1.
    c.ShiftKnots(-s);
    c.ScaleKnots(1.0 / (e - s));
    c.m_StartParam = c.m_Knots.GetStartParam();
    c.m_EndParam = c.m_Knots.GetEndParam();
}

// Every knot moved piecewise linearly from the old breakpoints to the new.
void MapBreakpoints(CSpline& c, const std::vector<double>& target)
{
    // The target needs n + 1 ascending values, one per old breakpoint. All old values are read
    // before the curve is changed.
    const int n = c.m_SegmentCount;
    std::vector<double> old(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        old[size_t(i)] = c.m_Knots.GetBreakpoint(i);
    const int total = c.m_Knots.GetKnotCount();
    std::vector<double> knots(static_cast<size_t>(total));
    for (int j = 0; j < total; ++j) {
        const double x = c.m_Knots.GetKnot(j);
        // Index of the last breakpoint not above x. The clamp puts the end knot into the last span
        // with f = 1 and lets knots outside the range continue the first or last span. With old
        // {0, 1, 3}, target {0, 0.2, 1} and x = 2, i is 1, f is 0.5 and the knot becomes 0.6.
        const int i = std::clamp(int(std::upper_bound(old.begin(), old.end(), x) - old.begin()) - 1, 0, n - 1);
        const double h = old[size_t(i + 1)] - old[size_t(i)];
        const double f = h > 0.0 ? (x - old[size_t(i)]) / h : 0.0;
        knots[size_t(j)] = target[size_t(i)] + f * (target[size_t(i + 1)] - target[size_t(i)]);
    }
    c.SetKnotValues(knots.data(), total);
}

// Keys 0, 1, 2 and so on make MergePositions interpolate by place in the list, regardless of how
// far apart the curves lie.
std::vector<double> PlacesAsKeys(int count)
{
    std::vector<double> keys(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c)
        keys[size_t(c)] = c;
    return keys;
}

// Returns a new object for the caller to own, or null when the curve can stay as it is. Without a
// NURBS curve in the set only edges are converted; with one, edges, Bezier chains and polylines
// become NURBS as well.
std::unique_ptr<CGeo> ConvertedForCompatibility(const CGeo& g, bool nurbs)
{
    if (nurbs) {
        if (g.IsEdge())
            return std::make_unique<CCnurb>(g);
        // The cast to CSpline selects the constructor that takes a spline.
        if (g.IsCseg())
            return std::make_unique<CCnurb>(static_cast<const CSpline&>(dynamic_cast<const CCseg&>(g)));
        if (g.IsCpoly())
            return std::unique_ptr<CGeo>(g.ToNurbs());
        return nullptr;
    }
    if (g.IsEdge())
        return std::make_unique<CCseg>(g);
    return nullptr;
}

} // namespace

// Entries must be heap objects owned through this array: a converted curve is deleted and its slot
// overwritten, so other pointers to it become invalid.
void MakeCurvesCompatible(CGeo** curves, int count)
{
    if (count < 1)
        return;
    bool nurbs = false;
    // The scan finishes before anything is converted, so a null entry leaves the whole array
    // untouched. A single NURBS curve is enough to turn the set into NURBS.
    for (int c = 0; c < count; ++c) {
        if (!curves[c])
            return; // nothing to align against
        nurbs = nurbs || curves[c]->IsCnurb();
    }
    for (int c = 0; c < count; ++c) {
        if (auto converted = ConvertedForCompatibility(*curves[c], nurbs)) {
            delete curves[c];
            curves[c] = converted.release();
        }
    }
    std::vector<CSpline*> splines(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        // Conversions already made remain in the array when this returns early.
        splines[size_t(c)] = dynamic_cast<CSpline*>(curves[c]);
        if (!splines[size_t(c)])
            return; // neither an edge nor a spline
    }
    // Ranges are compared with the first curve's, and one deviation resets all of them to 0 to 1.
    const CSpline& first = *splines[0];
    bool rangesDiffer = false;
    for (const CSpline* s : splines)
        rangesDiffer = rangesDiffer || std::fabs(s->m_StartParam - first.m_StartParam) > kSameValueTol ||
                       std::fabs(s->m_EndParam - first.m_EndParam) > kSameValueTol;
    if (rangesDiffer)
        for (CSpline* s : splines)
            s->SetParamRange(0.0, 1.0);
    // NURBS curves are brought to the highest order present: orders 3 and 4 both end at 4.
    if (nurbs) {
        int order = 0;
        for (const CSpline* s : splines)
            if (const auto* n = dynamic_cast<const CCnurb*>(s))
                order = std::max(order, n->m_Order);
        for (CSpline* s : splines)
            if (auto* n = dynamic_cast<CCnurb*>(s))
                n->RaiseOrder(order);
    }
    // Merging is started by differing counts alone; curves with equal counts keep their
    // breakpoints where they are.
    bool countsDiffer = false;
    for (const CSpline* s : splines)
        countsDiffer = countsDiffer || s->m_SegmentCount != first.m_SegmentCount;
    if (countsDiffer)
        MakeBreakpointsCompatible(splines.data(), count, kCompatibleMergeTol, 0, 0);
}

void MakeCurvesCompatible(CSpline** curves, int count)
{
    if (count < 1)
        return;
    // A CSpline** cannot be passed as a CGeo**, so the pointers go through a copy. They must be
    // written back afterwards, because converted curves have been deleted and replaced.
    std::vector<CGeo*> geos(curves, curves + count);
    MakeCurvesCompatible(geos.data(), count);
    for (int c = 0; c < count; ++c)
        curves[c] = dynamic_cast<CSpline*>(geos[size_t(c)]);
}

// Each curve receives what it lacks at the merged positions, counting multiplicity. Curve sets of
// fewer than two are left alone, knots included.
void MakeBreakpointsCompatible(CSpline** curves, int count, double tol, int skipStart, int skipEnd)
{
    if (count < 2)
        return;
    BreakpointPlan plan = BuildPlan(curves, count, skipStart, skipEnd, OwnMatch::FirstWithin);
    MergeClosePositions(plan, tol, PlacesAsKeys(count));
    const int m = plan.Size();
    for (int k = 1; k <= m - 2; ++k) {
        // The highest multiplicity at this position sets the goal. With NURBS counts of 2, 1 and 0
        // the curves receive 0, 1 and 2 knots.
        int most = 0;
        for (int c = 0; c < count; ++c)
            most = std::max(most, plan.counts[size_t(c)][size_t(k)]);
        for (int c = 0; c < count; ++c) {
            const int own = plan.counts[size_t(c)][size_t(k)];
            if (own >= most)
                continue;
            // Plan values are parameters, not indexes, so earlier insertions do not invalidate
            // them.
            const double v = plan.values[size_t(c)][size_t(k)];
            if (auto* n = dynamic_cast<CCnurb*>(curves[c]))
                n->InsertKnot(v, most - own);
            else
                curves[c]->InsertBreakpoint(v);
        }
    }
    // Has to come last: the plan refers to the old parameters, which are lost here.
    ResetAllKnots(curves, count);
}

void SpreadBreakpointsCompatible(CSpline** curves, int count, double tol, int skipStart, int skipEnd)
{
    if (count < 2)
        return;
    // Each curve's place along the list: the distances of consecutive start
    // points, accumulated and divided by the total.
    std::vector<double> keys(size_t(count), 0.0);
    for (int c = 1; c < count; ++c)
        keys[size_t(c)] =
            keys[size_t(c - 1)] + PointDistance(curves[c - 1]->GetPointAt(0.0), curves[c]->GetPointAt(0.0));
    // The lower bound avoids dividing by zero when the start points coincide; the keys then stay
    // near 0 and MergePositions falls back to list indexes. Distances of 2 and 6 give the keys 0,
    // 0.25 and 1.
    const double total = std::max(keys.back(), kMinPlacementTotal);
    for (double& k : keys)
        k /= total;

    BreakpointPlan plan = BuildPlan(curves, count, skipStart, skipEnd, OwnMatch::Nearest);
    MergeClosePositions(plan, tol, keys);
    // Runs after merging and before the insertions, so it evaluates the curves with the parameters
    // the plan was built from.
    SpreadPositions(plan, curves);
    const int m = plan.Size();
    for (int c = 0; c < count; ++c)
        for (int k = 1; k <= m - 2; ++k)
            if (!plan.Owns(size_t(c), k))
                curves[c]->InsertBreakpoint(plan.values[size_t(c)][size_t(k)]);
    ResetAllKnots(curves, count);
}

void MakeCurvesCompatibleByLength(CSpline** curves, int count, double tol, int skipStart, int skipEnd)
{
    for (int c = 0; c < count; ++c) {
        // Length first, then scaling: the reparametrization sets new knots, which would undo an
        // earlier scaling. A single curve is still reparametrized, although the spreading step
        // then returns at once.
        curves[c]->ReparametrizeByLength();
        ScaleKnotsToUnit(*curves[c], skipStart, skipEnd);
    }
    SpreadBreakpointsCompatible(curves, count, tol, skipStart, skipEnd);
}

void MakeCurvesCompatibleUnitRange(CSpline** curves, int count)
{
    for (int c = 0; c < count; ++c)
        curves[c]->SetParamRange(0.0, 1.0);
    SpreadBreakpointsCompatible(curves, count, kUnitRangeMergeTol, 0, 0);
}

void MakeCurvesCompatibleByTurning(CSpline** curves, int count, double tol, int skipStart, int skipEnd)
{
    for (int c = 0; c < count; ++c) {
        CSpline& s = *curves[c];
        const int n = s.m_SegmentCount;
        if (n <= 0)
            continue;
        std::vector<double> turn(size_t(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i) {
            // Compares the tangents at the two breakpoints, so bending back and forth within a
            // segment is not added up. The minimum keeps the sums strictly rising on straight
            // segments: turns of 30, 0 and 60 degrees give about 0, 0.333, 0.334 and 1.
            const double step = VectorAngle(s.GetTangentAt(s.m_Knots.GetBreakpoint(i - 1)),
                                            s.GetTangentAt(s.m_Knots.GetBreakpoint(i)));
            turn[size_t(i)] = turn[size_t(i - 1)] + std::max(step, kMinTurnStep);
        }
        // Dividing in place works because back() is the last element reached; the others still see
        // the undivided total.
        for (double& t : turn)
            t /= turn.back();
        MapBreakpoints(s, turn);
        // The turning covers the whole curve, so the part between the skipped segments has to be
        // stretched to 0 to 1 again.
        ScaleKnotsToUnit(s, skipStart, skipEnd);
    }
    SpreadBreakpointsCompatible(curves, count, tol, skipStart, skipEnd);
}

// Needs equal segment counts, since the first curve's count drives the loop over all of them.
// Degrees 1, 3 and 2 in a segment all become 3.
void MatchSegmentDegrees(CSpline** curves, int count)
{
    if (count < 1)
        return;
    for (int i = 0; i < curves[0]->m_SegmentCount; ++i) {
        int m = 0;
        for (int c = 0; c < count; ++c)
            m = std::max(m, curves[c]->GetSegmentDegree(i));
        for (int c = 0; c < count; ++c)
            curves[c]->ElevateSegmentDegree(i, m);
    }
}

void MakeSegmentCountsEqual(CSpline** curves, int count)
{
    if (count < 2)
        return;
    int most = 0;
    for (int c = 0; c < count; ++c)
        most = std::max(most, curves[c]->m_SegmentCount);
    // With no curve above one segment there is nothing to hand over, and the parametrization is
    // left alone.
    if (most <= 1)
        return;
    for (int c = 0; c < count; ++c)
        curves[c]->ReparametrizeByLength();
    // Breakpoints travel from the richest curve outwards, neighbour to neighbour. While some curve
    // is below the maximum, one of them has a neighbour with more segments, so a candidate is
    // found. Counts 1, 3, 5 give two shortfalls of 2, and the first curve is chosen.
    for (;;) {
        // The curve that falls shortest of a neighbour's segment count.
        int chosen = -1, shortfall = 0;
        for (int c = 0; c < count; ++c) {
            const int n = curves[c]->m_SegmentCount;
            if (n >= most)
                continue;
            for (int nb : {c - 1, c + 1})
                if (nb >= 0 && nb < count && curves[nb]->m_SegmentCount - n > shortfall) {
                    shortfall = curves[nb]->m_SegmentCount - n;
                    chosen = c;
                }
        }
        if (chosen < 0)
            break;
        CSpline& curve = *curves[chosen];
        const int before = curve.m_SegmentCount;
        double limit = 1.0;
        for (;;) {
            // The largest inner breakpoint of the neighbours below the limit.
            double best = -HUGE_VAL;
            for (int nb : {chosen - 1, chosen + 1}) {
                if (nb < 0 || nb >= count)
                    continue;
                const CSpline& other = *curves[nb];
                for (int i = 1; i < other.m_SegmentCount; ++i) {
                    const double v = other.m_Knots.GetBreakpoint(i);
                    if (v < limit)
                        best = std::max(best, v);
                }
            }
            if (best == -HUGE_VAL)
                break;
            curve.InsertBreakpoint(best);
            // The count stays the same when the breakpoint added nothing, for example because the
            // curve already had it; the next lower one is then tried.
            if (curve.m_SegmentCount > before)
                break;
            // The limit drops strictly with each try, so the neighbours' breakpoints run out at
            // some point and the search ends.
            limit = best;
        }
        // No breakpoint left to take over: stop rather than loop.
        if (curve.m_SegmentCount == before)
            break;
    }
    ResetAllKnots(curves, count);
}
