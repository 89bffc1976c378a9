/*
 * Builds a contour as an owned chain of edges, arcs and point elements, either from a polyline or
 * from one with rounded corners, and then answers read-only questions about it. Access to a single
 * element mostly goes through Element, which turns a null entry into an exception, while searches
 * go through Find, which steps over nulls and reports -1. Edge, arc and segment lookups are thin
 * wrappers that give Find a start index, a direction and a predicate. Corner angles, turn signs
 * and validity build on those lookups to reach the real segments on both sides of a joint. The
 * corner queries share one traversal, so their results line up index by index.
 */
#include "geometry/curves/CComposite.h"

#include "geometry/core/CDoubleArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCircle.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

// VERSIONABLE_SCHEMA lets a stored schema number that differs from this one reach Serialize
// instead of being rejected by the archive, so the check there is the one that counts. The 0 has
// to stay equal to kArchiveSchema.
IMPLEMENT_SERIAL(CComposite, CGeoArray, VERSIONABLE_SCHEMA | 0)

namespace {

// The only archive layout of the class (and the answer of an object read
// without a class tag).
constexpr UINT kArchiveSchema = 0;
constexpr UINT kNoSchema = UINT(-1);

bool IsPoint(const CGeo& g)
{
    return g.IsVertex() != 0;
}

bool IsSegment(const CGeo& g)
{
    return g.IsVertex() == 0;
}

bool IsArc(const CGeo& g)
{
    return g.IsCircle() != 0;
}

bool IsStraight(const CGeo& g)
{
    return g.IsEdge() != 0;
}

bool IsLeftArc(const CGeo& g)
{
    return g.IsCircle() && g.GetRadius() > 0.0;
}

bool IsRightArc(const CGeo& g)
{
    return g.IsCircle() && g.GetRadius() < 0.0;
}

bool IsAxial(const CGeo& g)
{
    const auto* e = dynamic_cast<const CEdge*>(&g);
    // The cast alone does not decide: an object derived from CEdge that does not report itself as
    // an edge is turned down, and a failed cast stops the test before the null pointer is used.
    return e && e->IsEdge() && e->IsAlongX();
}

// p + (t / |d|) d, or p for a vanishing d.
CVertex AlongBy(const CVertex& p, const CVektor& d, double t)
{
    const double len = VectorLength(d);
    return len > 0.0 ? p + d * (t / len) : p;
}

// Appends an element, deleting it when the array cannot take it.
void AddOwned(CGeoArray& array, std::unique_ptr<CGeo> g)
{
    array.Add(std::move(g));
}

} // namespace

// ---- construction ----

CComposite::CComposite(const CGeoArray& src) : CGeoArray(src) {}

CComposite::CComposite(const CComposite& src) : CGeoArray(src) {}

CComposite& CComposite::operator=(const CComposite& src)
{
    CGeoArray::operator=(src);
    return *this;
}

CComposite::CComposite(const CVertexArray& points)
{
    const int n = int(points.GetSize());
    if (n == 0)
        AfxThrowInvalidArgException();
    for (int i = 0; i + 1 < n; ++i)
        AddOwned(*this, std::make_unique<CEdge>(points[i], points[i + 1]));
    SetElementTags(0);
}

// Works out how much each corner takes from its two sides, then walks the sides and emits the
// shortened edge followed by the arc at its far end. With points (0,0), (10,0), (10,10) and a
// fitted radius of 2 at the right-angled middle corner, the tangent length is 2: an edge to (8,0),
// an arc to (10,2), an edge to (10,10).
CComposite::CComposite(const CVertexArray& points, const CDoubleArray& radii)
{
    const int n = int(points.GetSize());
    if (n == 0)
        AfxThrowInvalidArgException();
    // Two points have no corner between them, so the radii are not consulted.
    if (n == 2)
        AddOwned(*this, std::make_unique<CEdge>(points[0], points[1]));
    if (n > 2) {
        const std::unique_ptr<CDoubleArray> fitted(points.FitFilletRadii(radii));
        const bool closed = points.IsClosed(GEO_TOL);
        // The point after corner i; the closing corner continues along the
        // first side.
        auto after = [&](int i) { return i == n - 1 ? points[1] : points[i + 1]; };
        std::vector<double> tangent(size_t(n), 0.0);
        // In a closed polyline the last point repeats the first, so corner n - 1 is the seam and
        // is measured between the last side and the first. In an open one its tangent length stays
        // 0 and the last side runs to the end point.
        const int lastCorner = closed ? n - 1 : n - 2;
        for (int i = 1; i <= lastCorner; ++i) {
            const CVertex corner[3] = {points[i - 1], points[i], after(i)};
            tangent[size_t(i)] = FilletTangentLength(corner, (*fitted)[i]);
        }
        // The seam arc also cuts into the first side, so its length must be known before side 0 is
        // built.
        tangent[0] = closed ? tangent[size_t(n - 1)] : 0.0;
        for (int e = 0; e + 1 < n; ++e) {
            const CVertex& a = points[e];
            const CVertex& b = points[e + 1];
            const double te = tangent[size_t(e)];
            const double tb = tangent[size_t(e + 1)];
            const CVertex s1 = AlongBy(a, b - a, te);
            const CVertex s2 = AlongBy(b, a - b, tb);
            // When the two tangent lengths use up the side, no edge is added and the neighbouring
            // arcs meet directly; a sliver shorter than GEO_TOL would make IsValid fail.
            if (PointDistance(a, b) - te - tb > GEO_TOL)
                AddOwned(*this, std::make_unique<CEdge>(s1, s2));
            // A corner with practically no tangent length stays sharp, without an arc. At the last
            // point this is passed only by a closed polyline, which is why after() may wrap to
            // points[1].
            if (tb > GEO_TOL) {
                const CVertex end = AlongBy(b, after(e + 1) - b, tb);
                AddOwned(*this, std::make_unique<CCircle>(s2, b - a, end));
            }
        }
    }
    SetElementTags(0);
}

void CComposite::Serialize(CArchive& ar)
{
    // The schema is checked before the base class reads anything, so an unknown layout leaves the
    // elements untouched.
    if (ar.IsLoading()) {
        const UINT schema = ar.GetObjectSchema();
        if (schema != kArchiveSchema && schema != kNoSchema)
            AfxThrowArchiveException(CArchiveException::badSchema);
    }
    CGeoArray::Serialize(ar);
}

// ---- ends and elements ----

CGeo& CComposite::Element(int i) const
{
    // The result is a mutable reference even though the method is const, so a caller can alter an
    // element of a const contour.
    CGeo* g = GetAt(i);
    if (!g)
        AfxThrowInvalidArgException();
    return *g;
}

CVertex CComposite::GetStartPoint() const
{
    return Element(0).GetStartPoint();
}

CVertex CComposite::GetEndPoint() const
{
    // On an empty contour the index becomes -1, which Element answers with an exception.
    return Element(Count() - 1).GetEndPoint();
}

int CComposite::IndexOf(const CGeo* element) const
{
    // Compares addresses, not geometry, and uses GetAt so that a null entry does not raise.
    for (int i = 0; i < Count(); ++i) {
        if (GetAt(i) == element)
            return i;
    }
    return -1;
}

int CComposite::GetElementStartMark(int i) const
{
    return Element(i).GetStartMark();
}

int CComposite::GetElementEndMark(int i) const
{
    return Element(i).GetEndMark();
}

int CComposite::CountSegments() const
{
    return Count() == 0 ? 0 : CountSegments(0, -1);
}

int CComposite::CountSegments(int from, int to) const
{
    if (to < 0)
        to = Count() - 1;
    int n = 0;
    for (int i = from; i <= to; ++i) {
        if (IsSegment(Element(i)))
            ++n;
    }
    return n;
}

// ---- navigation ----

int CComposite::Find(int from, int step, bool (*test)(const CGeo&)) const
{
    // Step is +1 or -1. A start index already outside the contour ends the loop at once with -1,
    // so callers need not check theirs beforehand.
    for (int i = from; i >= 0 && i < Count(); i += step) {
        const CGeo* g = GetAt(i);
        if (g && test(*g))
            return i;
    }
    return -1;
}

namespace {

// Any negative index starts the forward search at element 0: After(-5) and After(-1) give 0,
// After(2) gives 3. The backward searches do the counterpart with min(i, Count()) - 1, so an index
// beyond the end starts at the last element.
int After(int i)
{
    return i < -1 ? 0 : i + 1;
}

} // namespace

int CComposite::NextSegment(int i) const
{
    return Find(After(i), 1, IsSegment);
}

int CComposite::PrevSegment(int i) const
{
    return Find(std::min(i, Count()) - 1, -1, IsSegment);
}

int CComposite::NextSegmentOrLast(int i) const
{
    const int k = NextSegment(i);
    // The fallback index may belong to a point element, and it is -1 on an empty contour.
    return k < 0 ? Count() - 1 : k;
}

int CComposite::PrevSegmentOrFirst(int i) const
{
    const int k = PrevSegment(i);
    return k <= 0 ? 0 : k;
}

int CComposite::NextSegmentOf(const CGeo* element) const
{
    const int i = IndexOf(element);
    return i < 0 ? -1 : NextSegment(i);
}

int CComposite::PrevSegmentOf(const CGeo* element) const
{
    const int i = IndexOf(element);
    return i < 0 ? -1 : PrevSegment(i);
}

int CComposite::NextSegmentOrLastOf(const CGeo* element) const
{
    const int i = IndexOf(element);
    return i < 0 ? -1 : NextSegmentOrLast(i);
}

int CComposite::PrevSegmentOrFirstOf(const CGeo* element) const
{
    const int i = IndexOf(element);
    return i < 0 ? -1 : PrevSegmentOrFirst(i);
}

int CComposite::SkipSegmentsForward(int i, int n) const
{
    if (i < 0)
        i = -1;
    for (int k = 0; k < n; ++k) {
        i = NextSegment(i);
        // Must leave here: passing -1 back to NextSegment would restart the search at the first
        // element.
        if (i < 0)
            return -1;
    }
    return i;
}

int CComposite::SkipSegmentsBack(int i, int n) const
{
    // With n = 0 and a negative i the answer is therefore Count(), which is not the index of an
    // element.
    if (i < 0)
        i = Count();
    for (int k = 0; k < n; ++k) {
        i = PrevSegment(i);
        if (i < 0)
            return -1;
    }
    return i;
}

int CComposite::ArcAfter(int i) const
{
    return Find(After(i), 1, IsArc);
}

int CComposite::ArcBefore(int i) const
{
    return Find(std::min(i, Count()) - 1, -1, IsArc);
}

int CComposite::EdgeAfter(int i) const
{
    return Find(After(i), 1, IsStraight);
}

int CComposite::EdgeBefore(int i) const
{
    return Find(std::min(i, Count()) - 1, -1, IsStraight);
}

int CComposite::LeftArcAfter(int i) const
{
    return Find(After(i), 1, IsLeftArc);
}

int CComposite::LeftArcBefore(int i) const
{
    return Find(std::min(i, Count()) - 1, -1, IsLeftArc);
}

int CComposite::RightArcAfter(int i) const
{
    return Find(After(i), 1, IsRightArc);
}

int CComposite::RightArcBefore(int i) const
{
    return Find(std::min(i, Count()) - 1, -1, IsRightArc);
}

int CComposite::AxialEdgeAfter(int i) const
{
    return Find(After(i), 1, IsAxial);
}

int CComposite::AxialEdgeBefore(int i) const
{
    return Find(std::min(i, Count()) - 1, -1, IsAxial);
}

int CComposite::IsAxialEdge(int i) const
{
    return IsAxial(Element(i)) ? 1 : 0;
}

// ---- evaluation and lookup ----

CVertex CComposite::PointAt(double u) const
{
    // Splits u into element and local parameter: 2.25 is element 2 at 0.25. A u of -0.5 truncates
    // to element 0 and extrapolates before its start, while u = Count() passes the range check
    // below but is refused by Element.
    const double index = std::trunc(u);
    if (!(std::fabs(index) < double(Count()) + 1.0))
        AfxThrowInvalidArgException(); // also NaN; keeps the int conversion defined
    return Element(int(index)).GetPointAt(u - index);
}

double CComposite::IntersectLineNearest(const CLine& line) const
{
    const CVertex p = line.GetStartPoint();
    const CVektor d = line.GetStartDirection();
    double best = DBL_MAX;
    double result = -1.0;
    for (int i = 0; i < Count(); ++i) {
        const CGeo& g = Element(i);
        if (!IsSegment(g))
            continue;
        const double t = g.IntersectParam(line);
        if (t < 0.0)
            continue;
        // Projects the hit onto the line's direction; a negative value lies behind the line's
        // point. Since a hit yields i + t, which is at least 0, the result -1.0 cannot be confused
        // with one.
        const double s = DotProduct(d, g.GetPointAt(t) - p);
        if (s >= 0.0 && s < best) {
            best = s;
            result = i + t;
        }
    }
    return result;
}

int CComposite::ElementAtX(double x) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const CGeo& g = Element(i);
        const double xs = g.GetStartPoint().x;
        const double xe = g.GetEndPoint().x;
        const double lo = std::min(xs, xe);
        const double hi = std::max(xs, xe);
        // The half-open range gives a joint to the element that begins there: with ranges 0..5 and
        // 5..9, x = 5 finds the second. Only end points are compared, so vertical edges and point
        // elements have an empty range and can match only through the tolerance cases for the
        // first and last element.
        if (lo <= x && x < hi)
            return i;
        if (i == 0 && x <= lo && lo - x < GEO_TOL)
            return i;
        if (i == n - 1 && x >= hi && x - hi < GEO_TOL)
            return i;
    }
    return -1;
}

CVertex CComposite::PointAtX(double x) const
{
    // Meets the element with a vertical line through x. When no element covers x, ElementAtX
    // returns -1 and Element raises.
    CLine line(CVertex(x, 0.0, 0.0), VEC_Y);
    const CGeo& g = Element(ElementAtX(x));
    if (g.IsCircle()) {
        // A vertical line can cut the full circle twice, so its direction follows the turn of the
        // arc: +y for a positive radius, -y for a negative one.
        if (g.GetRadius() < 0.0)
            line.m_Direction = -line.m_Direction;
        return LineCircleMeetPoint(line, CircleOf(g), 0.0);
    }
    if (g.IsEdge())
        return ClosestPointToLine(line, g);
    return CVertex(x, 0.0, 0.0);
}

int CComposite::FindEdgeInXRange(double a, double b) const
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double mid = (a + b) / 2.0;
    double best = DBL_MAX;
    int found = -1;
    for (int i = 0; i < Count(); ++i) {
        const CGeo& g = Element(i);
        if (!g.IsEdge())
            continue;
        const CVertex s = g.GetStartPoint();
        const CVertex e = g.GetEndPoint();
        if (s.x >= lo && e.x <= hi) {
            // For the interval 0..10 the middle is 5: an edge from 0 to 4 is 3 away, one from 4 to
            // 10 is 2 away, so the second is chosen.
            const double dist = std::fabs(mid - (s.x + e.x) / 2.0);
            if (dist < best) {
                best = dist;
                found = i;
            }
        } else if (s.x > hi) {
            // Relies on the contour advancing in x: edges after this one are not looked at, even
            // if the contour turns back into the interval.
            break;
        }
    }
    return found;
}

// ---- measurement ----

double CComposite::GetArea() const
{
    double sum = 0.0;
    // Contributions are signed, so those of opposite sign cancel; an empty contour gives 0.
    ForEachMember([&](CGeo* g) { sum += g->GetArea(); });
    return sum;
}

double CComposite::GetAreaBetween(double x0, double x1) const
{
    double sum = 0.0;
    ForEachMember([&](CGeo* g) { sum += g->GetAreaBetween(x0, x1); });
    return sum;
}

double CComposite::GetRevolvedVolume() const
{
    double sum = 0.0;
    ForEachMember([&](CGeo* g) { sum += g->GetRevolvedVolume(); });
    return sum;
}

double CComposite::GetRevolvedVolumeBetween(double x0, double x1) const
{
    double sum = 0.0;
    ForEachMember([&](CGeo* g) { sum += g->GetRevolvedVolumeBetween(x0, x1); });
    return sum;
}

double CComposite::GetMaxY(int a, int b) const
{
    double y = -DBL_MAX;
    for (int i = a; i <= b; ++i)
        y = std::max(y, Element(i).GetMaxY());
    return y;
}

double CComposite::GetMinY(int a, int b) const
{
    double y = DBL_MAX;
    for (int i = a; i <= b; ++i)
        y = std::min(y, Element(i).GetMinY());
    return y;
}

int CComposite::IndexOfMaxY(int a, int b) const
{
    int found = a;
    double y = -DBL_MAX;
    for (int i = a; i <= b; ++i) {
        const double v = Element(i).GetMaxY();
        // The first element is taken unconditionally so that y starts from a real value; the
        // strict comparison then keeps the earlier index on ties.
        if (i == a || v > y) {
            y = v;
            found = i;
        }
    }
    return found;
}

int CComposite::IndexOfMinY(int a, int b) const
{
    int found = a;
    double y = DBL_MAX;
    for (int i = a; i <= b; ++i) {
        const double v = Element(i).GetMinY();
        if (i == a || v < y) {
            y = v;
            found = i;
        }
    }
    return found;
}

// ---- corner geometry ----

double CComposite::CornerAngle(int a, int b) const
{
    if (a == b) {
        const CGeo& g = Element(a);
        // The angle is at most pi, so an arc sweeping 270 degrees reports 90.
        if (g.IsCircle())
            return VectorAngle(g.GetStartDirection(), g.GetEndDirection());
        // Searching back from a + 1 includes element a itself. An edge at 2 stays a = 2 and b
        // becomes the next segment; a point at 2 between edges 1 and 3 gives a = 1, b = 3. The
        // second search has to use the updated a.
        a = PrevSegment(a + 1);
        b = NextSegment(a);
    }
    // A missing neighbour at an open end gives 0, the same answer as a tangent joint.
    if (a < 0 || b < 0)
        return 0.0;
    return VectorAngle(Element(a).GetEndDirection(), Element(b).GetStartDirection());
}

double CComposite::TurnSign(int a, int b) const
{
    if (a < 0 || b < 0)
        return 0.0;
    if (a == b) {
        const CGeo& g = Element(a);
        if (g.IsCircle())
            return g.GetRadius() < 0.0 ? -1.0 : 1.0;
        // Recurses once at most: the neighbours found lie on opposite sides of the point, so they
        // differ, or one is -1 and the result is 0.
        if (IsPoint(g))
            return TurnSign(PrevSegment(a), NextSegment(a));
        return 0.0;
    }
    const int c = PrevSegment(a + 1);
    const int d = NextSegment(b - 1);
    if (c < 0 || d < 0)
        return 0.0;
    const CVektor u = Element(c).GetEndDirection();
    const CVektor v = Element(d).GetStartDirection();
    // Written as a negated comparison so that a NaN angle also counts as no turn.
    if (!(VectorAngle(u, v) > DEG_0_01))
        return 0.0;
    // Travelling along +x and then +y gives z = 1, a left turn. An exact reversal passes the angle
    // test but has z = 0 and therefore no sign.
    const double z = CrossProduct(u, v).z;
    return z > 0.0 ? 1.0 : (z < 0.0 ? -1.0 : 0.0);
}

int CComposite::IsValid(int requireTangent) const
{
    if (Count() == 0)
        return 0;
    for (int i = 0; i < Count(); ++i) {
        const CGeo& g = Element(i);
        if (!IsSegment(g))
            continue;
        // The tests in this loop are negated so that a NaN length, radius, angle or distance fails
        // the contour instead of slipping through.
        if (!(g.GetLength() >= GEO_TOL))
            return 0;
        if (g.IsCircle() && !(std::fabs(g.GetRadius()) >= GEO_TOL))
            return 0;
        const int next = NextSegment(i);
        // The last segment has no joint to check; the seam of a closed contour is not compared.
        if (next < 0)
            continue;
        if (requireTangent && !(CornerAngle(i, next) <= DEG_0_01))
            return 0;
        if (!(PointDistance(g.GetEndPoint(), Element(next).GetStartPoint()) <= GEO_TOL))
            return 0;
    }
    return 1;
}

int CComposite::ArcsMonotoneInY() const
{
    for (int i = 0; i < Count(); ++i) {
        const CGeo& g = Element(i);
        if (!g.IsCircle())
            continue;
        const double cx = g.GetCenterPoint().x;
        const double ds = g.GetStartPoint().x - cx;
        const double de = g.GetEndPoint().x - cx;
        // The top and bottom of a circle lie at its centre's x, so ends on opposite sides of it
        // mean the arc passes one of them. With the centre at 5 and ends at 3 and 8, the product
        // is -2 * 3 = -6. An end within GEO_TOL of the centre's x counts as stopping at the
        // extreme.
        if (ds * de < 0.0 && std::fabs(ds) > GEO_TOL && std::fabs(de) > GEO_TOL)
            return 0;
    }
    return 1;
}

namespace {

// Calls f(element) for every corner of the contour in order: every arc,
// and every edge that follows an edge at a kink larger than DEG_0_1.
template <class F>
void ForEachCorner(const CComposite& c, F f)
{
    for (int i = 0; i < c.Count(); ++i) {
        const CGeo& g = c.Element(i);
        if (g.IsCircle()) {
            f(g);
        } else if (g.IsEdge()) {
            // PrevSegmentOrFirst answers 0 when nothing precedes i. The test p < i then excludes
            // element 0 itself, and the IsEdge test excludes a leading point element. An edge
            // after an arc is not reported, since the arc already stands for that corner.
            const int p = c.PrevSegmentOrFirst(i);
            if (p < i && c.Element(p).IsEdge() && c.CornerAngle(p, i) > DEG_0_1)
                f(g);
        }
    }
}

} // namespace

int CComposite::CountCorners() const
{
    int n = 2;
    ForEachCorner(*this, [&](const CGeo&) { ++n; });
    return n;
}

CVertexArray* CComposite::GetCornerPoints() const
{
    // Held by a unique_ptr until the end so that an exception, such as the one GetStartPoint
    // raises on an empty contour, does not leak the array.
    auto points = std::make_unique<CVertexArray>();
    points->Add(GetStartPoint());
    ForEachCorner(*this, [&](const CGeo& g) {
        // The tangent corner undoes the rounding: an arc of radius 2 from (8,0) to (10,2) between
        // an edge along +x and one along +y yields (10,0).
        points->Add(g.IsCircle() ? CircleOf(g).GetTangentCorner() : g.GetStartPoint());
    });
    points->Add(GetEndPoint());
    return points.release();
}

CDoubleArray* CComposite::GetCornerRadii() const
{
    auto radii = std::make_unique<CDoubleArray>();
    radii->Add(0.0);
    // The sign is dropped because the order of the corner points already tells which way the
    // contour turns. The zeros added before and after keep this array parallel to GetCornerPoints.
    ForEachCorner(*this, [&](const CGeo& g) { radii->Add(g.IsCircle() ? std::fabs(g.GetRadius()) : 0.0); });
    radii->Add(0.0);
    return radii.release();
}
