/*
 * Cleans, measures, fits and rearranges polylines held as point arrays, mostly in place. Closed
 * polylines repeat their first point at the end; IsClosed tests this, and FitFilletRadii,
 * GetTotalTurning and NextDistinctIndex wrap round the seam on its answer. GetNormal serves the
 * planarity test and is the fallback of the plane fit. The profile functions work on 2D points
 * whose y is a cross-section area and switch to radii for the angle tests. Functions that return a
 * pointer hand the caller a new array.
 */
#include "geometry/PolylineAlgorithms.h"

#include "geometry/CDoubleArray.h"
#include "geometry/CEdge.h"
#include "geometry/CLine.h"
#include "geometry/CVertexArray.h"
#include "geometry/GeoConst.h"
#include "geometry/LinearAlgebra.h"
#include "geometry/MeetPoints.h"
#include "geometry/NumericHelpers.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

int Count(const CVertexArray& a)
{
    return int(a.GetSize());
}

// Cuts the array to its first kept points, once a compaction loop has moved the survivors to the
// front, and releases the spare capacity.
void Truncate(CVertexArray& pts, int kept)
{
    pts.SetSize(kept);
    pts.FreeExtra();
}

double SquaredLength(const CVektor& v)
{
    return DotProduct(v, v);
}

} // namespace

// ---------------------------------------------------------------------------
// Clean-up

int RemoveDuplicates(CVertexArray& pts, double tol)
{
    // Compacts in place: kept is both the number of survivors and the next write position, and it
    // never passes i, so no unread point is overwritten. Each point is compared with the last
    // survivor, not with its original neighbour. Arrays of fewer than three points stay as they
    // are, even with equal points.
    const int n = Count(pts);
    if (n < 3)
        return n;
    const double tol2 = tol * tol;
    CVertex* p = pts.GetData();
    int kept = 1;
    for (int i = 1; i < n - 1; ++i) {
        if (SquaredDistance(p[i], p[kept - 1]) > tol2)
            p[kept++] = p[i];
    }
    // The end point must survive, so when it is too close to the last survivor it replaces that
    // one. With tol 1 and x = 0, 0.5, 2, 2.5 the loop keeps 0 and 2, then 2.5 replaces 2, giving
    // 0, 2.5. With only the first point kept, the end is added whatever its distance, so two
    // points always remain.
    const CVertex last = p[n - 1];
    if (SquaredDistance(last, p[kept - 1]) > tol2 || kept == 1)
        p[kept++] = last;
    else
        p[kept - 1] = last;
    Truncate(pts, kept);
    return kept;
}

// Drops inner points that lie within tol of the line from the last survivor to the following
// point. The first and last points always stay.
int Thin(CVertexArray& pts, double tol)
{
    const int n = Count(pts);
    if (n < 3)
        return n;
    const double tol2 = tol * tol;
    CVertex* p = pts.GetData();
    int kept = 1;
    for (int i = 1; i < n - 1; ++i) {
        const CVertex& k = p[kept - 1];
        const CVektor u = p[i] - k;
        const CVektor v = p[i + 1] - k;
        const double vv = SquaredLength(v);
        // A point also stays when it lies behind the survivor or farther away than the next point,
        // since the path turns back there. The distance from the line is |u x v| / |v|; comparing
        // squares multiplied by vv avoids the division, which would fail for a zero v. With tol
        // 0.2, u = (1, 0.1) and v = (2, 0) give 0.04 against 0.16, so the point goes.
        const bool keep = DotProduct(u, v) < 0.0 || SquaredLength(u) > vv ||
                          SquaredLength(CrossProduct(u, v)) > tol2 * vv;
        if (keep)
            p[kept++] = p[i];
    }
    p[kept++] = p[n - 1];
    Truncate(pts, kept);
    return kept;
}

int Simplify(CVertexArray& pts, double tol)
{
    // Near-equal points go first, so that Thin measures directions over segments that are mostly
    // longer than tol.
    RemoveDuplicates(pts, tol);
    return Thin(pts, tol);
}

int RemoveDuplicates(CVertexMatrix& rows, double tol)
{
    int result = 0;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (CVertexArray* row = rows.GetAt(r))
            result = RemoveDuplicates(*row, tol);
    return result;
}

int Thin(CVertexMatrix& rows, double tol)
{
    int result = 0;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (CVertexArray* row = rows.GetAt(r))
            result = Thin(*row, tol);
    return result;
}

int Simplify(CVertexMatrix& rows, double tol)
{
    int result = 0;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (CVertexArray* row = rows.GetAt(r))
            result = Simplify(*row, tol);
    return result;
}

// Closes the polyline either by extending its first and last edges to a common corner or by
// repeating the first point. Fewer than two points raise the invalid-argument exception, because
// each end needs an edge.
void CloseWithCorner(CVertexArray& pts)
{
    const int n = Count(pts);
    if (n < 2)
        AfxThrowInvalidArgException();
    const CVertex first = pts[0];
    const CVertex last = pts[n - 1];
    const CEdge startEdge(first, pts[1]);
    const CEdge endEdge(last, pts[n - 2]);
    const CVertex x = ClosestPointOfLinesThrough(startEdge, endEdge);
    const double gap = PointDistance(first, last);
    // The corner is taken only if the way through it is shorter than twice the gap. With ends (1,
    // 0) and (0, 1) whose edges run along the axes, x is the origin and 2.83 > 2, so both ends
    // move there. A distant or non-finite crossing leads to the plain closing segment.
    if (std::isfinite(x.x) && 2.0 * gap > PointDistance(last, x) + PointDistance(first, x)) {
        pts[0] = x;
        pts[n - 1] = x;
    } else {
        pts.Add(first);
    }
}

// ---------------------------------------------------------------------------
// Fitting and normals

CDoubleArray* FitFilletRadii(const CVertexArray& pts, const CDoubleArray& requested)
{
    // Grows every corner's radius step by step towards the requested one, paying for it with
    // length from the two adjoining segments. The requested array needs an entry for every point.
    // The result is new, has one entry per point and belongs to the caller.
    const int n = Count(pts);
    auto* out = new CDoubleArray;
    out->SetSize(n);
    if (n == 0)
        return out;
    for (int i = 0; i < n; ++i)
        (*out)[i] = 0.0;
    if (n < 3) {
        if (n > 1)
            (*out)[n - 1] = requested[n - 1];
        return out;
    }
    const bool closed = IsClosed(pts, GEO_TOL);
    // len[i] is the length still free on the segment from i to i + 1, k[i] the length a corner
    // uses per unit of radius, and r[i] the radius granted so far.
    std::vector<double> len(size_t(n), 0.0);
    std::vector<double> k(size_t(n), 0.0);
    std::vector<double> r(size_t(n), 0.0);
    for (int i = 0; i + 1 < n; ++i)
        len[size_t(i)] = PointDistance(pts[i], pts[i + 1]);
    const int lastCorner = closed ? n - 1 : n - 2;
    for (int i = 1; i <= lastCorner; ++i) {
        // In a closed polyline point n - 1 repeats point 0, so the corner there continues to point
        // 1.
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
            if (!(r[size_t(i)] < want))
                continue;
            // If the next corner still wants more, this one takes only half of the shared segment.
            // Two corners with k = 1 that want 8 each across a segment of 10, with long outer
            // segments, get 5 and 5: the first takes half, the second the remaining 5, and the
            // next pass changes nothing.
            double next = len[size_t(i)];
            if (i != lastCorner) {
                const int j = i + 1;
                if (r[size_t(j)] < requested[j])
                    next = len[size_t(i)] / 2.0;
            }
            const double prev = len[size_t(i - 1)];
            // A corner with no sharpness uses no length, so it gets its full request at once; this
            // also avoids dividing by zero.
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
    // Point 0 of a closed polyline is the same corner as the last point. In an open one the first
    // entry stays 0 and the last is copied from the request unchanged.
    if (closed)
        (*out)[0] = r[size_t(n - 1)];
    else
        (*out)[n - 1] = requested[n - 1];
    return out;
}

// Finds the point farthest from the first one, then the point whose cross product with that
// direction is largest, which keeps the normal stable for nearly straight input. The sign follows
// from these two points, not from the winding: the counterclockwise triangle (0, 0), (1, 0), (0,
// 2) gives -Z. A zero vector comes back for fewer than two points or when all coincide.
CVektor GetNormal(const CVertexArray& pts)
{
    const int n = Count(pts);
    if (n < 2)
        return VEC_ZERO;
    const CVertex p = pts[0];
    int far = -1;
    double largest = 0.0;
    for (int i = 1; i < n; ++i) {
        const double d = PointDistance(pts[i], p);
        if (d > 5e-11 && d > largest) {
            largest = d;
            far = i;
        }
    }
    if (far < 0 || largest < 1e-10)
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
    // best is a squared length, so the cross product itself must exceed 1e-6.
    if (best > 1e-12)
        return Normalize(bestCross);
    // All points on one line: the plane through the origin and the line.
    const CPlane plane(ORIGIN, p, f);
    // A normal shorter than 0.5 means that no plane was found, as when the line runs through the
    // origin. The axis is then chosen from the coordinate plane that holds the line, with Z as the
    // last resort.
    if (VectorLength(plane.m_Normal) >= 0.5)
        return plane.m_Normal;
    if (p.x == 0.0 && f.x == 0.0)
        return VEC_X;
    if (p.y == 0.0 && f.y == 0.0)
        return VEC_Y;
    return VEC_Z;
}

CPlane FitPlane(const CVertexArray& pts)
{
    // Sums the products of the coordinate offsets from the centroid into a 3 x 3 scatter matrix.
    // The plane passes through the centroid and takes column 0 of the eigenvectors as its normal;
    // if the solver fails, GetNormal supplies it. At least one point is needed.
    const CVertex c = GetCentroid(pts);
    double s[3][3] = {};
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        const CVektor d = pts[i] - c;
        const double v[3] = {d.x, d.y, d.z};
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q)
                s[r][q] += v[r] * v[q];
    }
    double values[3];
    double vectors[3][3];
    if (!LinearAlgebra::SymmetricEigen3(s, values, vectors))
        return CPlane(c, GetNormal(pts));
    return CPlane(c, CVektor(vectors[0][0], vectors[1][0], vectors[2][0]));
}

bool IsCollinear(const CVertexArray& pts)
{
    const int n = Count(pts);
    if (n <= 2)
        return true;
    // The last segment needs no test of its own: it is the chord minus the others, so it is
    // parallel when they are. The limit applies to the cross product, which grows with both
    // lengths, and is not an angle.
    const CVektor chord = pts[n - 1] - pts[0];
    for (int i = 1; i <= n - 2; ++i)
        if (VectorLength(CrossProduct(chord, pts[i] - pts[i - 1])) > 1e-6)
            return false;
    return true;
}

bool IsPlanar(const CPolygon& polygon)
{
    const CVertexArray& corners = *polygon.m_pPoints;
    // The normal is computed afresh from the corners; the stored m_Normal is not consulted. A zero
    // normal means coincident or too few points, which count as planar.
    const CVektor n = GetNormal(corners);
    if (VectorLength(n) < 0.5)
        return true;
    const CPlane plane(corners[0], n);
    for (INT_PTR i = 0; i < corners.GetSize(); ++i)
        if (std::fabs(plane.SignedDistance(corners[i])) > 0.001)
            return false;
    return true;
}

void Reverse(CPolygon& polygon)
{
    // The normal turns with the point order, so the two keep their relation.
    polygon.m_Normal.Negate();
    Reverse(*polygon.m_pPoints);
}

// ---------------------------------------------------------------------------
// Measures

double AreaXYRange(const CVertexArray& pts, int first, int last)
{
    // Signed trapezoid sum over the segments from first to last, positive for a counterclockwise
    // loop: the closed unit square from the origin gives 0 + 0 + 2 + 0, halved to 1. No closing
    // segment is added, so the points must repeat the start to give an enclosed area.
    double sum = 0.0;
    for (int i = first; i < last; ++i)
        sum += (pts[i].y + pts[i + 1].y) * (pts[i].x - pts[i + 1].x);
    return 0.5 * sum;
}

double AreaXY(const CVertexArray& pts)
{
    return AreaXYRange(pts, 0, Count(pts) - 1);
}

// Counts positive where x rises, the opposite sign to AreaXY.
double AreaUnder(const CPoint2DArray& pts)
{
    double sum = 0.0;
    for (INT_PTR i = 1; i < pts.GetSize(); ++i)
        sum += (pts[i].y + pts[i - 1].y) * (pts[i].x - pts[i - 1].x);
    return 0.5 * sum;
}

// Area under the profile between x = a and x = b, with a below b. Segments are turned to rising x
// first, so the direction of the profile does not affect the sign.
double AreaBetween(const CPoint2DArray& pts, double a, double b)
{
    if (a == b)
        return 0.0;
    double sum = 0.0;
    for (INT_PTR i = 1; i < pts.GetSize(); ++i) {
        CPoint2D l = pts[i - 1];
        CPoint2D r = pts[i];
        if (l.x > r.x)
            std::swap(l, r);
        if (!(a < r.x && b > l.x))
            continue;
        // Both cuts interpolate on the uncut ends, because the first cut may already have moved l.
        // For (0, 0) to (4, 4) with a = 1 and b = 3 the ends become (1, 1) and (3, 3), which gives
        // 4 * 2 / 2 = 4. A vertical segment that gets here lies strictly between a and b, so
        // neither division by its zero width is reached.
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

// Adds the signed angles between successive segments of non-zero length, seen along Z, with left
// turns positive. A closed counterclockwise square gives four times PI / 2, that is 2 PI.
double GetTotalTurning(const CVertexArray& pts)
{
    const int n = Count(pts);
    if (n < 3)
        return 0.0;
    const bool closed = IsClosed(pts, GEO_TOL);
    const int first = NextDistinctIndex(pts, 0);
    if (first < 0)
        return 0.0;
    double total = 0.0;
    int cur = first;
    for (int step = 0; step <= n; ++step) {
        const int next = NextDistinctIndex(pts, cur + 1 <= n - 1 ? cur + 1 : 0);
        // An open polyline has no turn across its ends, so an index that wraps back ends the walk.
        if (next < 0 || (!closed && next <= cur))
            break;
        const CVektor u = GetSegmentVector(pts, cur);
        const CVektor v = GetSegmentVector(pts, next);
        const double angle = VectorAngle(u, v);
        total += CrossProduct(u, v).z < 0.0 ? -angle : angle;
        // Tested after adding, so that the turn at the seam of a closed polyline is counted once.
        if (next == first)
            break;
        cur = next;
    }
    return total;
}

double PolylineLength(const CVertex* pts, int n)
{
    double sum = 0.0;
    for (int i = 0; i + 1 < n; ++i)
        sum += PointDistance(pts[i + 1], pts[i]);
    return sum;
}

// Pairs the points by index; other must hold at least as many as pts.
double SumOfDistances(const CVertexArray& pts, const CVertexArray& other)
{
    double sum = 0.0;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i)
        sum += PointDistance(pts[i], other[i]);
    return sum;
}

// n must be positive, since the sum is divided by it.
CVertex CentroidOf(const CVertex* pts, int n)
{
    CVektor sum = VEC_ZERO;
    for (int i = 0; i < n; ++i)
        sum += CVektor(pts[i]);
    return CVertex(sum / double(n));
}

CVertex GetCentroid(const CVertexArray& pts)
{
    return CentroidOf(pts.GetData(), Count(pts));
}

double GetMaxCoord(const CVertexArray& pts, int k)
{
    if (pts.GetSize() == 0)
        return 0.0;
    double best = -DBL_MAX;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        const CVertex& p = pts[i];
        best = std::max(best, k == 0 ? p.x : (k == 1 ? p.y : p.z));
    }
    return best;
}

// Needs at least one point, as the range starts from the first.
void GetZRange(const CVertexArray& pts, double& zmin, double& zmax)
{
    zmin = zmax = pts[0].z;
    for (INT_PTR i = 1; i < pts.GetSize(); ++i) {
        zmin = std::min(zmin, pts[i].z);
        zmax = std::max(zmax, pts[i].z);
    }
}

CBox3D GetBox(const CPoint2DArray& pts)
{
    CBox3D box;
    for (INT_PTR i = 0; i < pts.GetSize(); ++i)
        box.Extend(CVertex(pts[i].x, pts[i].y, 0.0));
    return box;
}

CBox3D GetBox(const CVertexMatrix& rows)
{
    CBox3D box;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (const CVertexArray* row = rows.GetAt(r))
            for (INT_PTR i = 0; i < row->GetSize(); ++i)
                box.Extend((*row)[i]);
    return box;
}

int GetPointCount(const CVertexMatrix& rows)
{
    int total = 0;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (const CVertexArray* row = rows.GetAt(r))
            total += int(row->GetSize());
    return total;
}

// Needs at least one point. The comparison is strict, so a gap of exactly tol counts as open.
bool IsClosed(const CVertexArray& pts, double tol)
{
    return PointDistance(pts[0], pts[pts.GetSize() - 1]) < tol;
}

// ---------------------------------------------------------------------------
// Intersections

CVertex IntersectPlane(const CVertexArray& pts, const CPlane& plane)
{
    // Walks the points and returns the first one on the plane or the crossing of the first segment
    // that changes sides. Only the sign of the distance matters, so the normal need not have unit
    // length.
    auto side = [&](const CVertex& p) {
        const double d = DotProduct(p - plane.m_Point, plane.m_Normal);
        return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
    };
    int prev = side(pts[0]);
    if (prev == 0)
        return pts[0];
    for (INT_PTR i = 1; i < pts.GetSize(); ++i) {
        const int s = side(pts[i]);
        if (s == 0)
            return pts[i];
        // Here both ends lie strictly on opposite sides, so the segment cannot be parallel to the
        // plane.
        if (s != prev)
            return LinePlaneIntersection(CLine(pts[i - 1], pts[i]), plane);
        prev = s;
    }
    // Also returned when nothing crosses, so a caller cannot tell this from a real hit at the
    // origin.
    return ORIGIN;
}

// ---------------------------------------------------------------------------
// Profiles

void AreaToRadius(CPoint2DArray& pts)
{
    for (INT_PTR i = 0; i < pts.GetSize(); ++i)
        pts[i].y = std::sqrt(pts[i].y / PI);
}

void RadiusToArea(CPoint2DArray& pts)
{
    for (INT_PTR i = 0; i < pts.GetSize(); ++i)
        pts[i].y = pts[i].y * PI * pts[i].y;
}

void MakeRadiusProfile(CPoint2DArray& pts)
{
    // One degree in radians.
    const double limit = PI / 180.0;
    if (pts.GetSize() < 3)
        return;
    // The angles below belong to the radius contour, so y must be a radius until the final
    // conversion back to areas.
    AreaToRadius(pts);
    for (INT_PTR i = 1; i < pts.GetSize(); ++i) {
        if (VectorAngle(CVektor(pts[i - 1], pts[i]), VEC_X) < limit) {
            // Nearly level segments are levelled to their larger radius. Going forwards, a raised
            // point carries its new height into the test of the next segment.
            const double y = std::max(pts[i - 1].y, pts[i].y);
            pts[i - 1].y = y;
            pts[i].y = y;
        }
    }
    // Removes inner points where the direction changes by less than a degree. Running backwards
    // keeps the smaller indices valid after RemoveAt, and the end points are never candidates.
    for (INT_PTR k = pts.GetSize() - 2; k >= 1; --k) {
        const CVektor ahead(pts[k + 1], pts[k]);
        const CVektor behind(pts[k], pts[k - 1]);
        if (VectorAngle(ahead, behind) < limit)
            pts.RemoveAt(k);
    }
    RadiusToArea(pts);
}

// Adds a point at x on the profile, which must be non-empty and ascending in x. Values at or
// beyond the ends, and values met exactly by the search, add nothing.
void InsertInterpolated(CPoint2DArray& pts, double x)
{
    const INT_PTR n = pts.GetSize();
    if (x <= pts[0].x || x >= pts[n - 1].x)
        return;
    INT_PTR lo = 0;
    INT_PTR hi = n - 1;
    // Throughout, pts[lo].x < x < pts[hi].x holds, so the final interpolation has a positive
    // width. Between (0, 0) and (4, 8), x = 1 inserts (1, 2).
    while (hi - lo > 1) {
        const INT_PTR mid = (lo + hi) / 2;
        if (x == pts[mid].x)
            return;
        if (x < pts[mid].x)
            hi = mid;
        else
            lo = mid;
    }
    const CPoint2D a = pts[lo];
    const CPoint2D b = pts[lo + 1];
    pts.InsertAt(lo + 1, CPoint2D(x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)));
}

// ---------------------------------------------------------------------------
// Extraction and order

CVertexArray* ExtractRange(const CVertexArray& pts, int first, int last)
{
    if (first == last)
        return nullptr;
    const int n = Count(pts);
    // A last index below first wraps past the end: with n = 5, first = 3 and last = 1 the count is
    // 4, for the points 3, 4, 0, 1.
    const int count = last - first + 1 + (last < first ? n : 0);
    auto* out = new CVertexArray;
    out->SetSize(count);
    for (int j = 0; j < count; ++j)
        (*out)[j] = pts[(first + j) % n];
    return out;
}

CVertexArray* ExtractIndices(const CVertexArray& pts, const CUIntArray& indices)
{
    auto* out = new CVertexArray;
    out->SetSize(indices.GetSize());
    for (INT_PTR j = 0; j < indices.GetSize(); ++j)
        (*out)[j] = pts[INT_PTR(indices[j])];
    return out;
}

// Returns the first index i, from start onwards, whose segment to i + 1 has non-zero length. The
// last point starts no segment, so the search goes on at 0 for a closed polyline and ends with -1
// for an open one. It also answers -1 after a full round without success.
int NextDistinctIndex(const CVertexArray& pts, int start)
{
    const int n = Count(pts);
    if (n < 2 || start < 0 || start >= n)
        return -1;
    const bool closed = IsClosed(pts, GEO_TOL);
    int i = start;
    for (int step = 0; step <= n; ++step) {
        if (i >= n - 1) {
            if (!closed)
                return -1;
            i = 0;
            if (step > 0 && i == start)
                return -1;
        }
        if (SquaredDistance(pts[i + 1], pts[i]) > 0.0)
            return i;
        ++i;
        if (i == start)
            return -1;
    }
    return -1;
}

// i must be at most the size minus 2, since point i + 1 is read.
CVektor GetSegmentVector(const CVertexArray& pts, int i)
{
    return pts[i + 1] - pts[i];
}

void Reverse(CVertexArray& pts)
{
    std::reverse(pts.GetData(), pts.GetData() + pts.GetSize());
}

void Reverse(CPoint2DArray& pts)
{
    std::reverse(pts.GetData(), pts.GetData() + pts.GetSize());
}

void Reverse(CVektorArray& vecs)
{
    std::reverse(vecs.GetData(), vecs.GetData() + vecs.GetSize());
}

void ReverseRows(CVertexMatrix& rows)
{
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (CVertexArray* row = rows.GetAt(r))
            Reverse(*row);
}

// Ascending by x, y or z for key 0, 1 or 2; other keys leave the array alone. The order of equal
// keys is unspecified.
void SortBy(CVertexArray& pts, int key)
{
    if (key < 0 || key > 2)
        return;
    auto coord = [key](const CVertex& p) { return key == 0 ? p.x : (key == 1 ? p.y : p.z); };
    std::sort(pts.GetData(), pts.GetData() + pts.GetSize(),
              [&](const CVertex& a, const CVertex& b) { return coord(a) < coord(b); });
}

// Compares position by position, so the same loop started at another point is not equal.
bool IsEqual(const CVertexArray& a, const CVertexArray& b)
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

bool IsEqual(const CPoint2DArray& a, const CPoint2DArray& b)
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
