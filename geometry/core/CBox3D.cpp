/*
 * Implements axis-aligned boxes in three and two dimensions, each stored as a minimum and a
 * maximum per axis. Constructors that take bounds or two corners put them in order, while those
 * that take a set of points grow the default box point by point through Extend. Containment, line
 * tests and segment clipping rest on shared outcode templates in which the bounds themselves count
 * as inside. Most changes to the bounds do not reorder them, so a box can end up reversed, meaning
 * without points, until Normalize is called.
 */
#include "geometry/core/CBox3D.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/core/CTransMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

void Order(double& lo, double& hi)
{
    if (lo > hi)
        std::swap(lo, hi);
}

// Upper bound on clipping steps: each step settles one outcode bit of one
// end, so a proper run needs at most 2 x 6; the bound only guards against
// rounding that would keep re-setting a bit.
constexpr int kMaxClipSteps = 64;

// Outcodes and Cohen-Sutherland clipping over N axes, shared by the 3D and
// the 2D box. Axis k has bit 1 << 2k below lo[k] and 1 << (2k + 1) above
// hi[k].
template <int N>
int OutcodeOf(const double (&p)[N], const double (&lo)[N], const double (&hi)[N])
{
    // In 3D the bits are 1 and 2 for x, 4 and 8 for y, 16 and 32 for z. For a box of 0 to 2 on
    // each axis, the point (-1, 5, 1) gets 1 + 8 = 9. A point exactly on a bound sets no bit.
    int code = 0;
    for (int k = 0; k < N; ++k) {
        if (p[k] < lo[k])
            code |= 1 << (2 * k);
        else if (p[k] > hi[k])
            code |= 2 << (2 * k);
    }
    return code;
}

// True when the segment s-e meets the box; the ends are moved onto the
// bounds one outcode bit at a time, in bit order.
template <int N>
bool ClipSegmentOf(double (&s)[N], double (&e)[N], const double (&lo)[N], const double (&hi)[N])
{
    int cs = OutcodeOf(s, lo, hi);
    int ce = OutcodeOf(e, lo, hi);
    for (int step = 0; step < kMaxClipSteps; ++step) {
        if ((cs | ce) == 0)
            return true;
        // A shared bit means both ends lie beyond the same bound, so nothing between them can
        // reach the box.
        if (cs & ce)
            return false;
        // The start is worked on until it has no bits left, and only then the end.
        const bool startOutside = cs != 0;
        const int code = startOutside ? cs : ce;
        int bit = 0;
        while (!(code & (1 << bit)))
            ++bit;
        const int axis = bit / 2;
        const double bound = (bit % 2 == 0) ? lo[axis] : hi[axis];
        // The two ends have no bit in common here, so they lie on different sides of this bound
        // and the divisor is not zero. The parameter runs from s even when e is the end to move: s
        // = -2, e = 6 and bound 0 give t = -2 / -8 = 0.25.
        const double t = (s[axis] - bound) / (s[axis] - e[axis]);
        double p[N];
        for (int k = 0; k < N; ++k)
            p[k] = s[k] + t * (e[k] - s[k]);
        // Interpolation may land a rounding error off the bound; the exact value makes sure this
        // bit is cleared.
        p[axis] = bound;
        double (&moved)[N] = startOutside ? s : e;
        std::copy(p, p + N, moved);
        (startOutside ? cs : ce) = OutcodeOf(moved, lo, hi);
    }
    // Running out of steps counts as a miss.
    return false;
}

} // namespace

// ---------------------------------------------------------------- CBox3D

CBox3D::CBox3D(double x0, double x1, double y0, double y1, double z0, double z1)
    : xmin(x0), xmax(x1), ymin(y0), ymax(y1), zmin(z0), zmax(z1)
{
    // Each pair may be given in either order: 5 and 2 become 2 and 5.
    Normalize();
}

CBox3D::CBox3D(const CVertex& a, const CVertex& b) : CBox3D(a.x, b.x, a.y, b.y, a.z, b.z) {}

CBox3D::CBox3D(const CVertex& a, const CVertex& b, const CVertex& c)
{
    // Extend only widens, so the result is the exact bounds of the points only if the default box
    // starts out reversed, with its minimum above its maximum.
    Extend(a);
    Extend(b);
    Extend(c);
}

CBox3D::CBox3D(const CVertex* points, int n)
{
    // A null pointer or a count of zero or less leaves the default box.
    if (!points)
        return;
    for (int i = 0; i < n; ++i)
        Extend(points[i]);
}

CBox3D::CBox3D(const CVertexArray& points)
{
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        Extend(points[i]);
}

// The argument is half the edge of a cube about the origin: 2 gives -2 to 2 on each axis. The
// bounds are not ordered here, so a negative value gives a reversed box.
CBox3D::CBox3D(double a) : xmin(-a), xmax(a), ymin(-a), ymax(a), zmin(-a), zmax(a) {}

// The result is flat at z = 0, so IsEmpty answers true for it even when HasPoints does too.
// Reversed bounds are put in order on the way.
CBox3D::CBox3D(const CBox2D& box) : CBox3D(box.xmin, box.xmax, box.ymin, box.ymax, 0.0, 0.0) {}

CBox3D::CBox3D(const double (&b)[6]) : CBox3D(b[0], b[1], b[2], b[3], b[4], b[5]) {}

bool CBox3D::Overlaps(const CBox3D& o) const
{
    if (this == &o)
        return true;
    // Boxes that only touch overlap, as 0 to 1 and 1 to 2 do. The identity test above makes a box
    // overlap itself even when its bounds are reversed.
    return !(xmin > o.xmax || o.xmin > xmax || ymin > o.ymax || o.ymin > ymax || zmin > o.zmax ||
             o.zmin > zmax);
}

void CBox3D::Offset(const CVektor& v)
{
    xmin += v.x;
    xmax += v.x;
    ymin += v.y;
    ymax += v.y;
    zmin += v.z;
    zmax += v.z;
}

void CBox3D::Intersect(const CBox3D& o)
{
    // Disjoint boxes leave reversed bounds: 0 to 1 with 2 to 3 gives 2 to 1, which HasPoints
    // reports. Calling Normalize on that would turn the gap into a box.
    xmin = std::max(xmin, o.xmin);
    xmax = std::min(xmax, o.xmax);
    ymin = std::max(ymin, o.ymin);
    ymax = std::min(ymax, o.ymax);
    zmin = std::max(zmin, o.zmin);
    zmax = std::min(zmax, o.zmax);
}

void CBox3D::Union(const CBox3D& o)
{
    xmin = std::min(xmin, o.xmin);
    xmax = std::max(xmax, o.xmax);
    ymin = std::min(ymin, o.ymin);
    ymax = std::max(ymax, o.ymax);
    zmin = std::min(zmin, o.zmin);
    zmax = std::max(zmax, o.zmax);
}

void CBox3D::Extend(const CVertex& p)
{
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
    zmin = std::min(zmin, p.z);
    zmax = std::max(zmax, p.z);
}

void CBox3D::AddToBounds(double dx0, double dx1, double dy0, double dy1, double dz0, double dz1)
{
    // The amounts are signed and simply added, so growing by 1 on both sides takes -1 for the
    // minimum and 1 for the maximum.
    xmin += dx0;
    xmax += dx1;
    ymin += dy0;
    ymax += dy1;
    zmin += dz0;
    zmax += dz1;
}

int CBox3D::Outcode(const CVertex& p) const
{
    const double q[3] = {p.x, p.y, p.z};
    return OutcodeOf(q, {xmin, ymin, zmin}, {xmax, ymax, zmax});
}

bool CBox3D::Contains(const CVertex& p) const
{
    return Outcode(p) == 0;
}

bool CBox3D::ClipSegment(const CGeo& segment) const
{
    // Only the end points are used, so a curved object is judged by its chord. Clipping works on
    // local copies and the object stays as it is.
    const CVertex a = segment.GetStartPoint();
    const CVertex b = segment.GetEndPoint();
    double s[3] = {a.x, a.y, a.z};
    double e[3] = {b.x, b.y, b.z};
    return ClipSegmentOf(s, e, {xmin, ymin, zmin}, {xmax, ymax, zmax});
}

// Treats the line as unbounded both ways, since t is not limited. A line that meets the box must
// cross one of its faces, so it is cut with the six face planes and each cut point is tested
// against the box.
bool CBox3D::IntersectsLine(const CGeo& line) const
{
    const CVertex p = line.GetStartPoint();
    const CVektor d = line.GetStartDirection();
    const double pc[3] = {p.x, p.y, p.z};
    const double dc[3] = {d.x, d.y, d.z};
    const double bounds[3][2] = {{xmin, xmax}, {ymin, ymax}, {zmin, zmax}};
    for (int k = 0; k < 3; ++k) {
        // A line parallel to this pair of planes is left to the other axes, which avoids dividing
        // by almost zero. A zero direction skips all three and answers false.
        if (std::fabs(dc[k]) <= ZERO_TOL)
            continue;
        for (double b : bounds[k]) {
            const double t = (b - pc[k]) / dc[k];
            CVertex q(p.x + t * d.x, p.y + t * d.y, p.z + t * d.z);
            (k == 0 ? q.x : k == 1 ? q.y : q.z) = b;
            if (Outcode(q) == 0)
                return true;
        }
    }
    return false;
}

bool CBox3D::IsEmpty() const
{
    // Means without volume: a box that is flat on one axis is empty here, yet HasPoints accepts
    // it.
    return xmin >= xmax || ymin >= ymax || zmin >= zmax;
}

bool CBox3D::HasPoints() const
{
    return xmin <= xmax && ymin <= ymax && zmin <= zmax;
}

bool CBox3D::IsValid() const
{
    const double v[6] = {xmin, xmax, ymin, ymax, zmin, zmax};
    for (double b : v) {
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // rejected along with bounds beyond 1e6.
        if (!(std::fabs(b) <= 1e6))
            return false;
    }
    return xmin <= xmax && ymin <= ymax && zmin <= zmax;
}

void CBox3D::Normalize()
{
    Order(xmin, xmax);
    Order(ymin, ymax);
    Order(zmin, zmax);
}

void CBox3D::Inflate(double d)
{
    // A negative amount shrinks the box and can reverse it: 0 to 1 inflated by -1 becomes 1 to 0.
    xmin -= d;
    xmax += d;
    ymin -= d;
    ymax += d;
    zmin -= d;
    zmax += d;
}

double CBox3D::MaxExtent() const
{
    return std::max({xmax - xmin, ymax - ymin, zmax - zmin});
}

double CBox3D::DiagonalLength() const
{
    return PointDistance(GetCornerXminYminZmin(), GetCornerXmaxYmaxZmax());
}

int CBox3D::LongestAxis() const
{
    return GetSize().DominantAxis();
}

CVektor CBox3D::GetSize() const
{
    return CVektor(xmax - xmin, ymax - ymin, zmax - zmin);
}

CVertex CBox3D::GetCentre() const
{
    // Only x and y are averaged and z is 0; GetPoint(0) gives the middle on all three axes.
    return CVertex((xmin + xmax) / 2.0, (ymin + ymax) / 2.0, 0.0);
}

// Picks a corner, an edge middle, a face middle or the centre, with two flag bits per axis;
// neither or both bits of an axis mean its middle. For example 0x19 is 0x10 + 0x8 + 0x1 and gives
// xmin, ymin, zmin. The y bits run opposite to those of Outcode, where 4 stands for below ymin, so
// the two kinds of code cannot be exchanged.
CVertex CBox3D::GetPoint(int flags) const
{
    CVertex p;
    switch (flags & 0x3) {
    case 0x1: p.x = xmin; break;
    case 0x2: p.x = xmax; break;
    default: p.x = (xmin + xmax) / 2.0; break;
    }
    // y runs the other way: 4 is the top, 8 the bottom.
    switch (flags & 0xC) {
    case 0x4: p.y = ymax; break;
    case 0x8: p.y = ymin; break;
    default: p.y = (ymin + ymax) / 2.0; break;
    }
    switch (flags & 0x30) {
    case 0x10: p.z = zmin; break;
    case 0x20: p.z = zmax; break;
    default: p.z = (zmin + zmax) / 2.0; break;
    }
    return p;
}

CBox3D CBox3D::GetIntegerHull() const
{
    // Rounds outwards so that the hull covers the box: -1.2 to 2.3 becomes -2 to 3.
    CBox3D b;
    b.xmin = std::floor(xmin);
    b.xmax = std::ceil(xmax);
    b.ymin = std::floor(ymin);
    b.ymax = std::ceil(ymax);
    b.zmin = std::floor(zmin);
    b.zmax = std::ceil(zmax);
    return b;
}

// ---------------------------------------------------------------- CBox2D

CBox2D::CBox2D(double x0, double x1, double y0, double y1) : xmin(x0), xmax(x1), ymin(y0), ymax(y1)
{
    Normalize();
}

CBox2D::CBox2D(const CVertex& a, const CVertex& b) : CBox2D(a.x, b.x, a.y, b.y) {}

CBox2D::CBox2D(const CBox3D& box) : CBox2D(box.xmin, box.xmax, box.ymin, box.ymax) {}

// Spans the start and end points only; a curve that bulges beyond them is not covered.
CBox2D::CBox2D(const CGeo& object) : CBox2D(object.GetStartPoint(), object.GetEndPoint()) {}

CBox2D::CBox2D(const CPoint2D* points, int n)
{
    if (!points)
        return;
    for (int i = 0; i < n; ++i)
        Extend(points[i]);
}

CBox2D::CBox2D(const double (&b)[4]) : CBox2D(b[0], b[1], b[2], b[3]) {}

CBox2D CBox2D::MinMaxOfThree(const CVertex& a, const CVertex& b, const CVertex& c)
{
    CBox2D box;
    box.Extend(CPoint2D(a.x, a.y));
    box.Extend(CPoint2D(b.x, b.y));
    box.Extend(CPoint2D(c.x, c.y));
    return box;
}

bool CBox2D::operator==(const CBox2D& o) const
{
    if (this == &o)
        return true;
    // Each bound may differ by up to GEO_TOL, so equality is not transitive: a chain of equal
    // boxes can drift apart.
    return !(std::fabs(xmin - o.xmin) > GEO_TOL || std::fabs(xmax - o.xmax) > GEO_TOL ||
             std::fabs(ymin - o.ymin) > GEO_TOL || std::fabs(ymax - o.ymax) > GEO_TOL);
}

CBox2D CBox2D::operator*(double f) const
{
    // The constructor reorders the products, so a negative factor still gives ordered bounds: 1 to
    // 3 times -2 is -6 to -2. ScaleXY does not do this.
    return CBox2D(xmin * f, xmax * f, ymin * f, ymax * f);
}

CBox2D CBox2D::Shifted(double a, double b) const
{
    // The amounts are subtracted, the opposite of Offset: 1 to 3 shifted by 1 is 0 to 2.
    return CBox2D(xmin - a, xmax - a, ymin - b, ymax - b);
}

CBox2D operator+(const CBox2D& a, const CBox2D& b)
{
    // Adds bound to bound and does not form the union: 0 to 1 plus 2 to 3 is 2 to 4.
    return CBox2D(a.xmin + b.xmin, a.xmax + b.xmax, a.ymin + b.ymin, a.ymax + b.ymax);
}

bool CBox2D::Overlaps(const CBox2D& o) const
{
    if (this == &o)
        return true;
    return !(xmin > o.xmax || o.xmin > xmax || ymin > o.ymax || o.ymin > ymax);
}

void CBox2D::OffsetXY(const CVektor& v)
{
    Offset(v.x, v.y);
}

void CBox2D::OffsetXZ(const CVektor& v)
{
    // For boxes whose second axis holds z: the vector's z moves the y bounds.
    Offset(v.x, v.z);
}

void CBox2D::Union(const CBox2D& o)
{
    xmin = std::min(xmin, o.xmin);
    xmax = std::max(xmax, o.xmax);
    ymin = std::min(ymin, o.ymin);
    ymax = std::max(ymax, o.ymax);
}

void CBox2D::Extend(const CPoint2D& p)
{
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
}

double CBox2D::MaxExtent() const
{
    return std::max(xmax - xmin, ymax - ymin);
}

void CBox2D::MoveToOrigin()
{
    // Moves the minimum corner to (0, 0) and keeps the size: 2 to 5 becomes 0 to 3.
    Offset(-xmin, -ymin);
}

CRect CBox2D::ToRect() const
{
    // CRect takes left, top, right, bottom. The top gets ymax, so for an ordered box with y
    // upwards Height() is zero or negative, and calls that expect a normalized rectangle need
    // NormalizeRect first.
    return CRect(RoundToInt(xmin), RoundToInt(ymax), RoundToInt(xmax), RoundToInt(ymin));
}

CSize CBox2D::GetSizeRounded() const
{
    // The difference is rounded, not the bounds, so it can disagree with ToRect: with rounding to
    // nearest, 0.4 to 1.6 has size 1 here but spans 0 to 2 there.
    return CSize(RoundToInt(xmax - xmin), RoundToInt(ymax - ymin));
}

int CBox2D::Outcode(const CPoint2D& p) const
{
    const double q[2] = {p.x, p.y};
    return OutcodeOf(q, {xmin, ymin}, {xmax, ymax});
}

int CBox2D::OutcodeXY(const CVertex& p) const
{
    return Outcode(CPoint2D(p.x, p.y));
}

bool CBox2D::Contains(const CPoint2D& p) const
{
    return Outcode(p) == 0;
}

bool CBox2D::ContainsPoint(const CVertex& p) const
{
    return OutcodeXY(p) == 0;
}

bool CBox2D::ContainsBox(const CBox2D& b) const
{
    // Shared edges are allowed, so a box with ordered bounds contains itself.
    return b.xmin >= xmin && b.xmin <= xmax && b.xmax >= xmin && b.xmax <= xmax && b.ymin >= ymin &&
           b.ymin <= ymax && b.ymax >= ymin && b.ymax <= ymax;
}

bool CBox2D::ClipSegment(const CGeo& segment) const
{
    const CVertex a = segment.GetStartPoint();
    const CVertex b = segment.GetEndPoint();
    double s[2] = {a.x, a.y};
    double e[2] = {b.x, b.y};
    // Clips the projection onto the xy plane; z plays no part.
    return ClipSegmentOf(s, e, {xmin, ymin}, {xmax, ymax});
}

bool CBox2D::IsEmpty() const
{
    return xmin >= xmax || ymin >= ymax;
}

void CBox2D::Normalize()
{
    Order(xmin, xmax);
    Order(ymin, ymax);
}

void CBox2D::Inflate(double d)
{
    AddToBounds(-d, d, -d, d);
}

void CBox2D::AddToBounds(double dx0, double dx1, double dy0, double dy1)
{
    xmin += dx0;
    xmax += dx1;
    ymin += dy0;
    ymax += dy1;
}

void CBox2D::Offset(double dx, double dy)
{
    AddToBounds(dx, dx, dy, dy);
}

void CBox2D::Scale(double f)
{
    ScaleXY(f, f);
}

void CBox2D::ScaleXY(double fx, double fy)
{
    // Scales about the origin, not the centre, so the box also moves: 2 to 4 by 2 becomes 4 to 8.
    // A negative factor leaves the bounds reversed.
    xmin *= fx;
    xmax *= fx;
    ymin *= fy;
    ymax *= fy;
}

double CBox2D::DiagonalLength() const
{
    const double dx = xmax - xmin;
    const double dy = ymax - ymin;
    return std::sqrt(dx * dx + dy * dy);
}

CBox2D CBox2D::GetIntegerHull() const
{
    CBox2D b;
    b.xmin = std::floor(xmin);
    b.xmax = std::ceil(xmax);
    b.ymin = std::floor(ymin);
    b.ymax = std::ceil(ymax);
    return b;
}

CRect CBox2D::ToDeviceRect(const CTransMatrix& m) const
{
    POINT a{};
    POINT b{};
    // Only two opposite corners are projected, at z = 0, so under a rotation the result is not the
    // extent of all four. The rectangle's top comes from the ymin corner and its bottom from the
    // ymax corner, the reverse of ToRect, and it is not normalized.
    m.ProjectTo(CVertex(xmin, ymax, 0.0), a);
    m.ProjectTo(CVertex(xmax, ymin, 0.0), b);
    return CRect(a.x, b.y, b.x, a.y);
}
