// Polyline and point-set algorithms: the members of the point containers
// declared in CVertexArray.h under "polyline algorithms", and the loose
// forms of PolylineAlgorithms.h.
#include "geometry/algorithms/PolylineAlgorithms.h"

#include "geometry/core/CDoubleArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/LinearAlgebra.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/NumericHelpers.h"
#include "platform/CObArray.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Points closer than this to the first point are not candidates for the
// farthest point.
constexpr double FAR_POINT_MIN = 5e-11;

int Count(const CVertexArray& a)
{
    return int(a.GetSize());
}

// Shrinks the array to its first kept points and gives the spare memory back, so a pointer taken
// from GetData before the call must not be used after it.
void Truncate(CVertexArray& pts, int kept)
{
    pts.SetSize(kept);
    pts.FreeExtra();
}

double SquaredLength(const CVektor& v)
{
    return DotProduct(v, v);
}

// Any k other than 0 or 1 selects z, so callers that must reject a bad index have to do it
// themselves, as SortBy does.
double Coordinate(const CVertex& p, int k)
{
    return k == 0 ? p.x : (k == 1 ? p.y : p.z);
}

// Applies a row operation to every (non-null) row; the answer of the last
// row, 0 for none.
template <class F>
int ForEachRowCount(CVertexMatrix& rows, F f)
{
    // The answers are not added up: for rows that answer 5, 3 and 4 the result is 4. Null rows are
    // skipped and leave the previous answer standing.
    int result = 0;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (CVertexArray* row = rows.GetAt(r))
            result = f(*row);
    return result;
}

template <class ARRAY>
void ReverseElements(ARRAY& a)
{
    std::reverse(a.GetData(), a.GetData() + a.GetSize());
}

template <class ARRAY>
bool SameElements(const ARRAY& a, const ARRAY& b)
{
    if (&a == &b)
        return true;
    if (a.GetSize() != b.GetSize())
        return false;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Clean-up

int CVertexArray::RemoveDuplicates(double tol)
{
    // Works in place with a read index i and a write index kept, where kept never passes i. The
    // first and last points always survive, and arrays of fewer than three points are left alone
    // even if their points coincide.
    const int n = Count(*this);
    if (n < 3)
        return n;
    const double tol2 = tol * tol;
    CVertex* p = GetData();
    int kept = 1;
    for (int i = 1; i < n - 1; ++i) {
        // The distance is taken to the last kept point, not to the direct predecessor, so a long
        // run of tiny steps still yields a point once it has moved more than tol away.
        if (SquaredDistance(p[i], p[kept - 1]) > tol2)
            p[kept++] = p[i];
    }
    const CVertex last = p[n - 1];
    // When the last point is too near the last kept one, it takes that one's place, so the end
    // stays exact: x = 0, 0.5, 1, 1.05 with tol 0.1 becomes 0, 0.5, 1.05. If only the first point
    // has been kept, the last is added regardless, so two points remain.
    if (SquaredDistance(last, p[kept - 1]) > tol2 || kept == 1)
        p[kept++] = last;
    else
        p[kept - 1] = last;
    Truncate(*this, kept);
    return kept;
}

int CVertexArray::Thin(double tol)
{
    const int n = Count(*this);
    if (n < 3)
        return n;
    const double tol2 = tol * tol;
    CVertex* p = GetData();
    int kept = 1;
    for (int i = 1; i < n - 1; ++i) {
        // Each point is judged against the chord from the last kept point to its own successor.
        // Writing in place is possible because p[i + 1] has not been overwritten yet.
        const CVertex& k = p[kept - 1];
        const CVektor u = p[i] - k;
        const CVektor v = p[i + 1] - k;
        const double vv = SquaredLength(v);
        // A point stays if it lies behind the chord's start, is farther from the start than the
        // chord is long, or is more than tol off the chord's line. The cross product's length is
        // offset times chord length, so squaring both sides avoids a root and a division: u = (1,
        // 0.05), v = (2, 0), tol 0.1 gives 0.01 against 0.04, and the point goes. A spike that
        // returns to its start has vv = 0 and is kept by the second test.
        const bool keep = DotProduct(u, v) < 0.0 || SquaredLength(u) > vv ||
                          SquaredLength(CrossProduct(u, v)) > tol2 * vv;
        if (keep)
            p[kept++] = p[i];
    }
    p[kept++] = p[n - 1];
    Truncate(*this, kept);
    return kept;
}

int CVertexArray::Simplify(double tol)
{
    // Near-coincident points go first, so that Thin measures its chords between separated points;
    // the count returned is the one after both steps.
    RemoveDuplicates(tol);
    return Thin(tol);
}

int CVertexMatrix::RemoveDuplicates(double tol)
{
    return ForEachRowCount(*this, [&](CVertexArray& row) { return row.RemoveDuplicates(tol); });
}

int CVertexMatrix::Thin(double tol)
{
    return ForEachRowCount(*this, [&](CVertexArray& row) { return row.Thin(tol); });
}

int CVertexMatrix::Simplify(double tol)
{
    return ForEachRowCount(*this, [&](CVertexArray& row) { return row.Simplify(tol); });
}

namespace {

// The look-ahead of the loop search: how many segments after the adjacent
// one are tested against each segment.
int LoopLookAhead(int n)
{
    // With n points there are n - 1 segments; looking at most half way round keeps a closed
    // polyline's search from reaching the neighbour on the other side. n = 5 gives 1, n = 24 and
    // above give 10, and n of 4 or less gives nothing to test.
    const int half = (n - 1) / 2;
    return half < 12 ? half - 1 : 10;
}

// Makes p(index) stand for the crossing point x: the point before it when
// that lies within 1e-6 of x (index moves back), the point itself when it
// does, else x inserted at index. Answers whether a point was inserted.
bool PlaceCrossing(CVertexArray& pts, int& index, const CVertex& x)
{
    // Reads the point before index, so index must be at least 1; FindLoop's segment numbers start
    // at 1 and meet this.
    if (PointDistance(pts[index - 1], x) < GEO_TOL) {
        --index;
        return false;
    }
    if (PointDistance(pts[index], x) > GEO_TOL) {
        pts.InsertAt(index, x);
        return true;
    }
    return false;
}

// Finds the first crossing of a segment with one of the segments that
// follow its neighbour; false when there is none. Segment k runs from
// p(k - 1) to p(k); a closed polyline wraps (the segment ending at n is the
// one ending at 1).
bool FindLoop(const CVertexArray& pts, bool closed, int& s, int& e, CVertex& x)
{
    const int n = Count(pts);
    const int lookAhead = LoopLookAhead(n);
    for (s = 1; s < n; ++s) {
        const CEdge a(pts[s - 1], pts[s]);
        // Starts at 2 because segment s + 1 shares the point p(s) with segment s and would always
        // meet it there.
        for (int k = 2; k <= lookAhead + 1; ++k) {
            e = s + k;
            if (e > n - 1) {
                if (!closed)
                    break;
                // Wraps the segment number, not a point index: with n = 10, s = 8 and k = 3, e
                // goes from 11 to 2, the segment from p(1) to p(2). After a wrap e can be smaller
                // than s, which is why RemoveLoops sorts the two.
                e -= n - 1;
            }
            const CEdge b(pts[e - 1], pts[e]);
            if (a.Intersects(b)) {
                x = ClosestPointOfLinesThrough(a, b);
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Repeatedly finds a crossing, makes it a point at both places where the polyline passes through
// it, and drops one of the two parts that meet there, judged by area. Returns the number of points
// left.
int CVertexArray::RemoveLoops()
{
    if (GetSize() <= 4) // no look-ahead: nothing to find
        return Count(*this);
    const bool closed = IsClosed(GEO_TOL);
    // Every cut removes points or shrinks the polyline to a loop; the bound
    // only guards against rounding that keeps finding the same crossing.
    const int maxCuts = 4 * Count(*this) + 16;
    int s = 0;
    int e = 0;
    CVertex x;
    for (int cut = 0; cut < maxCuts && FindLoop(*this, closed, s, e, x); ++cut) {
        int lo = std::min(s, e);
        int hi = std::max(s, e);
        // The higher index is handled first, since an insertion there does not move lo. An
        // insertion at lo then shifts everything behind it by one, so hi follows.
        PlaceCrossing(*this, hi, x);
        if (PlaceCrossing(*this, lo, x))
            ++hi;
        const int n = Count(*this);
        // Both parts are measured by signed sums over their index ranges and compared by absolute
        // value, so the direction of travel does not matter. On equal areas the loop is the part
        // that is kept.
        const double rest = std::fabs(AreaXYRange(hi, n - 1) + AreaXYRange(0, lo));
        const double loop = std::fabs(AreaXYRange(lo, hi));
        if (loop < rest) {
            // Removes p(lo) to p(hi - 1) and leaves p(hi) as the single crossing point: with 10
            // points, lo = 3 and hi = 6, points 3, 4 and 5 go and 7 remain.
            RemoveAt(lo, hi - lo);
        } else {
            // The tail is removed before the head, because removing the head first would shift the
            // indices the tail is addressed by.
            RemoveAt(hi + 1, n - 1 - hi);
            RemoveAt(0, lo);
            CloseLoop();
        }
        if (GetSize() <= 4)
            break;
    }
    return Count(*this);
}

void CVertexArray::CloseWithCorner()
{
    // Closes the polyline either by moving both ends to the point where the end segments' lines
    // meet, or by appending the first point. Fewer than two points have no end segments, so that
    // case throws.
    const int n = Count(*this);
    if (n < 2)
        AfxThrowInvalidArgException();
    const CVertex first = GetAt(0);
    const CVertex last = GetAt(n - 1);
    const CEdge startEdge(first, GetAt(1));
    const CEdge endEdge(last, GetAt(n - 2));
    const CVertex x = ClosestPointOfLinesThrough(startEdge, endEdge);
    const double gap = PointDistance(first, last);
    // The corner is taken only if the way from last to first through x is shorter than twice the
    // gap, which rules out far-off meeting points of nearly parallel ends. Ends (1, 0) and (0, 1)
    // with x = (0, 0) give 2.83 against 2, so the corner is used.
    if (std::isfinite(x.x) && 2.0 * gap > PointDistance(last, x) + PointDistance(first, x)) {
        ElementAt(0) = x;
        ElementAt(n - 1) = x;
    } else {
        Add(first);
    }
}

// ---------------------------------------------------------------------------
// Fitting and normals

CDoubleArray* CVertexArray::FitFilletRadii(const CDoubleArray& requested) const
{
    // Gives each corner as much of its requested radius as the adjoining segments allow. Here len
    // is the length still free on each segment, k the length a unit of radius uses on both sides
    // of a corner, and r the radius granted so far. For two or more points, requested must have an
    // entry for every point; the result belongs to the caller.
    const CVertexArray& pts = *this;
    const int n = Count(pts);
    auto out = std::make_unique<CDoubleArray>();
    out->SetSize(n);
    if (n == 0)
        return out.release();
    for (int i = 0; i < n; ++i)
        (*out)[i] = 0.0;
    if (n < 3) {
        if (n > 1)
            (*out)[n - 1] = requested[n - 1];
        return out.release();
    }
    const bool closed = IsClosed(GEO_TOL);
    std::vector<double> len(size_t(n), 0.0);
    std::vector<double> k(size_t(n), 0.0);
    std::vector<double> r(size_t(n), 0.0);
    for (int i = 0; i + 1 < n; ++i)
        len[size_t(i)] = PointDistance(pts[i], pts[i + 1]);
    // In a closed polyline point n - 1 is the same corner as point 0 and is handled in its place,
    // with p(1) as its successor; in an open one the end points are not corners.
    const int lastCorner = closed ? n - 1 : n - 2;
    for (int i = 1; i <= lastCorner; ++i) {
        const CVertex corner[3] = {pts[i - 1], pts[i], i == n - 1 ? pts[1] : pts[i + 1]};
        k[size_t(i)] = CornerSharpness(corner);
    }
    if (closed) {
        k[0] = k[size_t(n - 1)];
        len[size_t(n - 1)] = len[0];
    }
    // Passes until nothing changes; a segment shared by two unfinished corners
    // is halved on every pass, so the passes are bounded as well.
    for (int pass = 0; pass < 200; ++pass) {
        bool changed = false;
        for (int i = 1; i <= lastCorner; ++i) {
            const double want = requested[i];
            // Corners that already have their radius take no more length, and a requested radius
            // of zero or less leaves the corner at 0.
            if (!(r[size_t(i)] < want))
                continue;
            // If the next corner is still unfinished, only half of the shared segment is offered,
            // so the corner visited first cannot use it all. With three segments of length 10, k =
            // 1 and radius 8 wanted at both corners, corner 1 gets 5, corner 2 gets the other 5 of
            // the middle segment, and the next pass changes nothing.
            double next = len[size_t(i)];
            if (i != lastCorner) {
                const int j = i + 1;
                if (r[size_t(j)] < requested[j])
                    next = len[size_t(i)] / 2.0;
            }
            const double prev = len[size_t(i - 1)];
            // A corner with k of zero or less uses no length and gets its full radius at once,
            // which also avoids the division by zero.
            double delta = k[size_t(i)] <= 0.0 ? want : std::min(next, prev) / k[size_t(i)];
            delta = std::min(delta, want - r[size_t(i)]);
            if (delta > 0.0) {
                r[size_t(i)] += delta;
                const double used = delta * k[size_t(i)];
                len[size_t(i - 1)] -= used;
                len[size_t(i)] -= used;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    for (int i = 1; i <= lastCorner; ++i)
        (*out)[i] = r[size_t(i)];
    // The closed polyline's shared corner reports the same radius at both indices. In an open one
    // the last entry is passed through as requested and the first stays 0.
    if (closed)
        (*out)[0] = r[size_t(n - 1)];
    else
        (*out)[n - 1] = requested[n - 1];
    return out.release();
}

CVektor CVertexArray::GetNormal() const
{
    // Builds the normal from the vector to the point farthest from p(0) and the point that gives
    // the largest cross product with it, so short or nearly collinear first segments do not spoil
    // it. The answer is the zero vector for fewer than two points or when all points coincide.
    const CVertexArray& pts = *this;
    const int n = Count(pts);
    if (n < 2)
        return VEC_ZERO;
    const CVertex p = pts[0];
    int far = -1;
    double largest = 0.0;
    for (int i = 1; i < n; ++i) {
        const double d = PointDistance(pts[i], p);
        if (d > FAR_POINT_MIN && d > largest) {
            largest = d;
            far = i;
        }
    }
    if (far < 0 || largest < DEGENERATE_TOL)
        return VEC_ZERO;
    const CVertex f = pts[far];
    const CVektor a = f - p;
    double best = 0.0;
    CVektor bestCross = VEC_ZERO;
    for (int i = 0; i < n; ++i) {
        const CVektor c = CrossProduct(a, pts[i] - p);
        const double c2 = SquaredLength(c);
        if (c2 > best) {
            best = c2;
            bestCross = c;
        }
    }
    // The sign follows the point with the largest cross product, and on a tie the earlier one,
    // because only a strictly larger value replaces the best.
    if (best > ZERO_TOL)
        return Normalize(bestCross);
    // All points on one line: the plane through the origin and the line.
    const CPlane plane(ORIGIN, p, f);
    // The 0.5 separates a unit normal from a zero one. A line that itself passes through the
    // origin spans no plane with it, and an axis is chosen instead: points on the z axis have x =
    // 0 and get the x axis.
    if (VectorLength(plane.m_Normal) >= 0.5)
        return plane.m_Normal;
    if (p.x == 0.0 && f.x == 0.0)
        return VEC_X;
    if (p.y == 0.0 && f.y == 0.0)
        return VEC_Y;
    return VEC_Z;
}

CPlane CVertexArray::FitPlane() const
{
    // Sums the products of the offsets from the centroid into a symmetric 3 x 3 matrix and reads
    // the normal from its eigenvectors. There must be at least one point, as the centroid divides
    // by the count.
    const CVertex c = GetCentroid();
    double s[3][3] = {};
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        const CVektor d = GetAt(i) - c;
        const double v[3] = {d.x, d.y, d.z};
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q)
                s[r][q] += v[r] * v[q];
    }
    double values[3];
    double vectors[3][3];
    // If the eigenvectors cannot be found, the normal built from the points by GetNormal is used
    // with the same centroid.
    if (!LinearAlgebra::SymmetricEigen3(s, values, vectors))
        return CPlane(c, GetNormal());
    // The eigenvectors are the columns, and the first is used as the normal, so this relies on
    // SymmetricEigen3 placing the direction of least spread in column 0.
    return CPlane(c, CVektor(vectors[0][0], vectors[1][0], vectors[2][0]));
}

bool CVertexArray::IsCollinear() const
{
    const int n = Count(*this);
    if (n <= 2)
        return true;
    // The tolerance applies to the cross product, which is chord length times the step's sideways
    // offset, not to a distance: on a chord 10 long, an offset of 1e-6 already gives 1e-5 and
    // fails.
    const CVektor chord = GetAt(n - 1) - GetAt(0);
    for (int i = 1; i <= n - 2; ++i)
        if (VectorLength(CrossProduct(chord, GetAt(i) - GetAt(i - 1))) > GEO_TOL)
            return false;
    return true;
}

bool CPolygon::IsPlanar() const
{
    const CVertexArray& corners = *m_pPoints;
    const CVektor n = corners.GetNormal();
    // A zero normal means fewer than two corners or coinciding ones, which count as planar.
    // Returning here also keeps corners[0] from being read in an empty polygon.
    if (VectorLength(n) < 0.5)
        return true;
    const CPlane plane(corners[0], n);
    for (INT_PTR i = 0; i < corners.GetSize(); ++i)
        if (std::fabs(plane.SignedDistance(corners[i])) > 0.001)
            return false;
    return true;
}

void CPolygon::Reverse()
{
    // The normal and the corner order are turned together so that their relation to each other
    // stays the same.
    m_Normal.Negate();
    m_pPoints->Reverse();
}

// ---------------------------------------------------------------------------
// Measures

double CVertexArray::AreaXYRange(int first, int last) const
{
    // Sums trapezoids towards the x axis, positive for a counterclockwise ring: the unit square
    // from (0, 0) through (1, 0) gives 1. No closing segment is added, and a range with last not
    // above first gives 0.
    double sum = 0.0;
    for (int i = first; i < last; ++i)
        sum += (GetAt(i).y + GetAt(i + 1).y) * (GetAt(i).x - GetAt(i + 1).x);
    return 0.5 * sum;
}

double CVertexArray::AreaXY() const
{
    return AreaXYRange(0, Count(*this) - 1);
}

double CPoint2DArray::AreaUnder() const
{
    // The sign is opposite to AreaXYRange: travel towards growing x counts as positive, so (0, 1)
    // to (2, 3) gives 4.
    double sum = 0.0;
    for (INT_PTR i = 1; i < GetSize(); ++i)
        sum += (GetAt(i).y + GetAt(i - 1).y) * (GetAt(i).x - GetAt(i - 1).x);
    return 0.5 * sum;
}

double CPoint2DArray::AreaBetween(double a, double b) const
{
    if (a == b)
        return 0.0;
    // Each segment is turned to run left to right, so stretches that go back in x add to the area
    // instead of cancelling. The bound a is meant to be the lower one.
    double sum = 0.0;
    for (INT_PTR i = 1; i < GetSize(); ++i) {
        CPoint2D l = GetAt(i - 1);
        CPoint2D r = GetAt(i);
        if (l.x > r.x)
            std::swap(l, r);
        if (!(a < r.x && b > l.x))
            continue;
        // Both cuts interpolate on the unclipped segment, hence the copies. For (0, 0) to (10, 10)
        // with a = 2 and b = 4, the piece runs from (2, 2) to (4, 4) and adds 6. A vertical
        // segment reaches neither division, since a < x < b holds there.
        const CPoint2D l0 = l;
        const CPoint2D r0 = r;
        if (a > l0.x)
            l = CPoint2D(a, l0.y + (a - l0.x) * (r0.y - l0.y) / (r0.x - l0.x));
        if (b < r0.x)
            r = CPoint2D(b, l0.y + (b - l0.x) * (r0.y - l0.y) / (r0.x - l0.x));
        sum += (l.y + r.y) * (r.x - l.x);
    }
    return 0.5 * sum;
}

double CVertexArray::GetTotalTurning() const
{
    // Adds the angles between successive segments of non-zero length, with the sign of the cross
    // product's z, so left turns seen from above are positive. A closed counterclockwise square
    // gives four quarter turns, 2 PI.
    const int n = Count(*this);
    if (n < 3)
        return 0.0;
    const bool closed = IsClosed(GEO_TOL);
    const int first = NextDistinctIndex(0);
    if (first < 0)
        return 0.0;
    double total = 0.0;
    int cur = first;
    for (int step = 0; step <= n; ++step) {
        const int next = NextDistinctIndex(cur + 1 <= n - 1 ? cur + 1 : 0);
        if (next < 0 || (!closed && next <= cur))
            break;
        const CVektor u = GetSegmentVector(cur);
        const CVektor v = GetSegmentVector(next);
        const double angle = VectorAngle(u, v);
        total += CrossProduct(u, v).z < 0.0 ? -angle : angle;
        // Tested after the angle has been added, so the turn at the closing point of a closed
        // polyline is included exactly once.
        if (next == first)
            break;
        cur = next;
    }
    return total;
}

// Compares the end direction of each curve with the start direction of the next; the last curve is
// not compared with the first. A pair with an element that is not a CGeo is passed over.
double MaxKinkAngle(const CObArray& curves)
{
    double largest = 0.0;
    for (INT_PTR i = 1; i < curves.GetSize(); ++i) {
        const auto* before = dynamic_cast<const CGeo*>(curves.GetAt(i - 1));
        const auto* after = dynamic_cast<const CGeo*>(curves.GetAt(i));
        if (before && after)
            largest = std::max(largest, VectorAngle(before->GetEndDirection(), after->GetStartDirection()));
    }
    return largest;
}

double PolylineLength(const CVertex* pts, int n)
{
    double sum = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        sum += PointDistance(pts[i + 1], pts[i]);
    return sum;
}

// Pairs points by index, so other must hold at least as many points as this array; further points
// in it are ignored.
double CVertexArray::SumOfDistances(const CVertexArray& other) const
{
    double sum = 0.0;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        sum += PointDistance(GetAt(i), other[i]);
    return sum;
}

// Divides by n, so there must be at least one point. A closing point equal to the first counts
// twice in the mean.
CVertex CentroidOf(const CVertex* pts, int n)
{
    CVektor sum = VEC_ZERO;
    for (int i = 0; i < n; ++i)
        sum += CVektor(pts[i]);
    return CVertex(sum / double(n));
}

CVertex CVertexArray::GetCentroid() const
{
    return CentroidOf(GetData(), Count(*this));
}

// An empty array answers 0, which cannot be told from a real maximum of 0.
double CVertexArray::GetMaxCoord(int k) const
{
    if (GetSize() == 0)
        return 0.0;
    double best = -DBL_MAX;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        best = std::max(best, Coordinate(GetAt(i), k));
    return best;
}

void CVertexArray::GetZRange(double& zmin, double& zmax) const
{
    zmin = zmax = GetAt(0).z;
    for (INT_PTR i = 1; i < GetSize(); ++i) {
        zmin = std::min(zmin, GetAt(i).z);
        zmax = std::max(zmax, GetAt(i).z);
    }
}

CBox3D CPoint2DArray::GetBox() const
{
    CBox3D box;
    for (INT_PTR i = 0; i < GetSize(); ++i)
        box.Extend(CVertex(GetAt(i).x, GetAt(i).y, 0.0));
    return box;
}

CBox3D CVertexMatrix::GetBox() const
{
    CBox3D box;
    for (INT_PTR r = 0; r < GetSize(); ++r)
        if (const CVertexArray* row = GetAt(r))
            for (INT_PTR i = 0; i < row->GetSize(); ++i)
                box.Extend((*row)[i]);
    return box;
}

int CVertexMatrix::GetPointCount() const
{
    int total = 0;
    for (INT_PTR r = 0; r < GetSize(); ++r)
        if (const CVertexArray* row = GetAt(r))
            total += int(row->GetSize());
    return total;
}

// Needs at least one point; a single point counts as closed for any positive tol. The comparison
// is strict, so tol = 0 never answers true.
bool CVertexArray::IsClosed(double tol) const
{
    return PointDistance(GetAt(0), GetAt(GetSize() - 1)) < tol;
}

bool CPoint2DArray::IsMonotoneAlongChord() const
{
    const INT_PTR n = GetSize();
    if (n < 2)
        return true;
    const CPoint2D first = GetAt(0);
    const CPoint2D last = GetAt(n - 1);
    const double dx = last.x - first.x;
    const double dy = last.y - first.y;
    // The foot of a point on the chord lies at its projection along the
    // chord direction: the feet advance when the projections never drop.
    double previous = 0.0;
    // The projections are left undivided by the chord's length, as only their order matters. For
    // (0, 0), (3, 1), (2, 2), (4, 0) they are 12 and then 8, so the answer is false; starting from
    // 0 also rejects a point behind the first.
    for (INT_PTR i = 1; i < n - 1; ++i) {
        const double t = (GetAt(i).x - first.x) * dx + (GetAt(i).y - first.y) * dy;
        if (t < previous)
            return false;
        previous = t;
    }
    return true;
}

namespace {

// The run of points after p(start) whose coordinate k stays within 1e-6 of
// each other and that keep going away from p(start).
int CountMonotone(const CVertexArray& pts, int start, int k)
{
    const int n = Count(pts);
    const CVertex origin = pts[start];
    if (start >= n - 1)
        return 0;
    double lo = Coordinate(origin, k);
    double hi = lo;
    int count = 0;
    for (int j = start + 1; j < n; ++j) {
        const double c = Coordinate(pts[j], k);
        // Tests the spread of the whole run including the start point, so a slow drift ends the
        // run even if each single step is tiny.
        if (std::max(hi, c) - std::min(lo, c) > GEO_TOL)
            break;
        // Compares the latest step with the direction from the start to the point before it, which
        // needs two points after the start. With y fixed and x = 0, 1, 3, 2 the run counts 2;
        // repeated points give 0 and are counted.
        if (j >= start + 2 && DotProduct(pts[j] - pts[j - 1], pts[j - 1] - origin) < 0.0)
            break;
        lo = std::min(lo, c);
        hi = std::max(hi, c);
        ++count;
    }
    return count;
}

} // namespace

// The coordinate held fixed is x; the run itself moves in the others. CountMonotoneY does the same
// with y fixed.
int CVertexArray::CountMonotoneX(int start) const
{
    return CountMonotone(*this, start, 0);
}

int CVertexArray::CountMonotoneY(int start) const
{
    return CountMonotone(*this, start, 1);
}

bool CVertexArray::IsSegmentOnGridLine(int i) const
{
    const CVertex a = GetAt(i);
    const CVertex b = GetAt(i + 1);
    for (int k = 0; k < 2; ++k) {
        const double ca = Coordinate(a, k);
        const double cb = Coordinate(b, k);
        // The rounded midpoint gives the one integer both ends have to lie on. Ends at x = 2 and x
        // = 3 each lie on an integer, but not on the same one, so x does not qualify.
        const double line = RoundToInt(0.5 * (ca + cb));
        if (std::fabs(ca - line) <= GEO_TOL && std::fabs(cb - line) <= GEO_TOL)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Intersections

CVertex CVertexArray::IntersectPlane(const CPlane& plane) const
{
    // Classifies the points exactly, without tolerance, and stops at the first point on the plane
    // or the first change of side. The array must not be empty, and the origin is returned when
    // there is no crossing.
    auto side = [&](const CVertex& p) {
        const double d = DotProduct(p - plane.m_Point, plane.m_Normal);
        return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
    };
    int prev = side(GetAt(0));
    if (prev == 0)
        return GetAt(0);
    for (INT_PTR i = 1; i < GetSize(); ++i) {
        const int s = side(GetAt(i));
        if (s == 0)
            return GetAt(i);
        if (s != prev)
            return LinePlaneIntersection(CLine(GetAt(i - 1), GetAt(i)), plane);
        prev = s;
    }
    return ORIGIN;
}

CVertex CPoint2DArray::IntersectLine(const CLine& line) const
{
    for (INT_PTR i = 1; i < GetSize(); ++i) {
        const CVertex a(GetAt(i - 1).x, GetAt(i - 1).y, 0.0);
        const CVertex b(GetAt(i).x, GetAt(i).y, 0.0);
        if (line.IsPointOnLeft(a) != line.IsPointOnLeft(b))
            return ClosestPointOfLines(CLine(a, b), line, 0);
    }
    return ORIGIN;
}

// ---------------------------------------------------------------------------
// Profiles

void CPoint2DArray::AreaToRadius()
{
    // The y values are areas of circles and become their radii, so they must not be negative: an
    // area of 4 PI becomes 2. RadiusToArea undoes this.
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i).y = std::sqrt(GetAt(i).y / PI);
}

void CPoint2DArray::RadiusToArea()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        ElementAt(i).y = GetAt(i).y * PI * GetAt(i).y;
}

void CPoint2DArray::MakeRadiusProfile()
{
    const double limit = PI / 180.0;
    if (GetSize() < 3)
        return;
    // The angles below are measured on the radii, so the areas are converted first and converted
    // back at the end.
    AreaToRadius();
    for (INT_PTR i = 1; i < GetSize(); ++i) {
        // Segments within one degree of the x direction are levelled to the larger radius: 10 and
        // 10.1 over a length of 10 both become 10.1. Going forward, the raised value already
        // counts for the next segment.
        if (VectorAngle(CVektor(GetAt(i - 1), GetAt(i)), VEC_X) < limit) {
            const double y = std::max(GetAt(i - 1).y, GetAt(i).y);
            ElementAt(i - 1).y = y;
            ElementAt(i).y = y;
        }
    }
    // Runs from the back so that a removal does not shift the points still to be visited, and
    // leaves the two end points in place.
    for (INT_PTR k = GetSize() - 2; k >= 1; --k) {
        const CVektor ahead(GetAt(k + 1), GetAt(k));
        const CVektor behind(GetAt(k), GetAt(k - 1));
        if (VectorAngle(ahead, behind) < limit)
            RemoveAt(k);
    }
    RadiusToArea();
}

void CPoint2DArray::InsertInterpolated(double x)
{
    // Expects at least one point and x ascending. Values at or outside the ends add nothing, and
    // neither does an x that is already there.
    const INT_PTR n = GetSize();
    if (x <= GetAt(0).x || x >= GetAt(n - 1).x)
        return;
    INT_PTR lo = 0;
    INT_PTR hi = n - 1;
    // Throughout the search x lies strictly between the x of lo and of hi, so the two neighbours
    // found differ in x and the division below is defined.
    while (hi - lo > 1) {
        const INT_PTR mid = (lo + hi) / 2;
        if (x == GetAt(mid).x)
            return;
        if (x < GetAt(mid).x)
            hi = mid;
        else
            lo = mid;
    }
    const CPoint2D a = GetAt(lo);
    const CPoint2D b = GetAt(lo + 1);
    InsertAt(lo + 1, CPoint2D(x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)));
}

// ---------------------------------------------------------------------------
// Extraction and order

CVertexArray* CVertexArray::ExtractRange(int first, int last) const
{
    // Copies both ends and wraps past the end when last is before first: with 6 points, first = 4
    // and last = 1 give the 4 points 4, 5, 0, 1. Equal indices give a null pointer, which the
    // caller has to expect.
    if (first == last)
        return nullptr;
    const int n = Count(*this);
    const int count = last - first + 1 + (last < first ? n : 0);
    auto out = std::make_unique<CVertexArray>();
    out->SetSize(count);
    for (int j = 0; j < count; ++j)
        (*out)[j] = GetAt((first + j) % n);
    return out.release();
}

CVertexArray* CVertexArray::ExtractIndices(const CUIntArray& indices) const
{
    auto out = std::make_unique<CVertexArray>();
    out->SetSize(indices.GetSize());
    for (INT_PTR j = 0; j < indices.GetSize(); ++j)
        (*out)[j] = GetAt(INT_PTR(indices[j]));
    return out.release();
}

int CVertexArray::NextDistinctIndex(int start) const
{
    // Returns the first index from start on whose segment to the next point has a length above
    // exactly 0. A closed polyline continues at 0 after its last segment; -1 means that an open
    // one ran out or a full round found none.
    const int n = Count(*this);
    if (n < 2 || start < 0 || start >= n)
        return -1;
    const bool closed = IsClosed(GEO_TOL);
    int i = start;
    for (int step = 0; step <= n; ++step) {
        if (i >= n - 1) {
            if (!closed)
                return -1;
            i = 0;
            if (step > 0 && i == start)
                return -1;
        }
        if (SquaredDistance(GetAt(i + 1), GetAt(i)) > 0.0)
            return i;
        ++i;
        if (i == start)
            return -1;
    }
    return -1;
}

CVektor CVertexArray::GetSegmentVector(int i) const
{
    return GetAt(i + 1) - GetAt(i);
}

void CVertexArray::Reverse()
{
    ReverseElements(*this);
}

void CPoint2DArray::Reverse()
{
    ReverseElements(*this);
}

void CVektorArray::Reverse()
{
    ReverseElements(*this);
}

// Reverses the points within each row; the rows keep their places.
void CVertexMatrix::ReverseRows()
{
    ForEachRowCount(*this, [](CVertexArray& row) {
        row.Reverse();
        return 0;
    });
}

CVertex CVertexMatrix::GetPoint(int row, int i) const
{
    const CVertexArray* r = GetAt(row);
    if (r == nullptr)
        AfxThrowInvalidArgException();
    return r->GetAt(i);
}

void CVertexMatrix::Transpose()
{
    const INT_PTR rows = GetSize();
    if (rows == 0)
        return;
    const CVertexArray* first = GetAt(0);
    if (first == nullptr)
        AfxThrowInvalidArgException();
    // The first row sets the number of new rows, so points that longer rows have beyond it are
    // dropped. Two rows of three points become three rows of two.
    const INT_PTR m = first->GetSize();
    // The new rows are built completely before the old ones go, so that a
    // short row leaves the matrix as it was.
    CVertexMatrix result;
    for (INT_PTR i = 0; i < m; ++i) {
        auto row = std::make_unique<CVertexArray>();
        row->SetSize(rows);
        for (INT_PTR j = 0; j < rows; ++j)
            (*row)[j] = GetPoint(int(j), int(i));
        result.Add(std::move(row));
    }
    DeleteRows();
    // Hands the new rows over to this matrix; result then has to let go of the same pointers, so
    // that each row keeps a single owner.
    Append(result);
    result.RemoveAll();
}

void CVertexArray::SortBy(int key)
{
    if (key < 0 || key > 2)
        return;
    // The order of points with equal keys is unspecified, since std::sort is not stable.
    std::sort(GetData(), GetData() + GetSize(),
              [key](const CVertex& a, const CVertex& b) { return Coordinate(a, key) < Coordinate(b, key); });
}

bool CVertexArray::IsEqual(const CVertexArray& other) const
{
    return SameElements(*this, other);
}

bool CPoint2DArray::IsEqual(const CPoint2DArray& other) const
{
    return SameElements(*this, other);
}

void CVertexArray::DumpPoints(int kind) const
{
    // The kind is the number of coordinates printed, and any other value prints nothing. Very
    // large values are cut at the buffer's size by snprintf.
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        const CVertex& p = GetAt(i);
        char line[80];
        switch (kind) {
        case 1: std::snprintf(line, sizeof line, "%d:  %f\n", int(i), p.x); break;
        case 2: std::snprintf(line, sizeof line, "%d:  %f; %f\n", int(i), p.x, p.y); break;
        case 3: std::snprintf(line, sizeof line, "%d:  %f; %f; %f\n", int(i), p.x, p.y, p.z); break;
        default: return;
        }
        std::fputs(line, stderr);
    }
}
