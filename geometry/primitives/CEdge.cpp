/*
 * Keeps a straight segment as two points and derives its lengths, areas, volumes, distances and
 * subdivisions from them on request. Integrals over an x interval run through one chain: the free
 * ClipXRange finds the shared range, ClipToXRange adds the heights at its ends, and the area or
 * volume formula uses both. The distance between two segments builds on DistanceToPoint. Reverse,
 * Transform and the point setters drop the display cache, which would otherwise still describe the
 * old points.
 */
#include "geometry/primitives/CEdge.h"

#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CTransMatrix.h"
#include "platform/CArchive.h"

#include <algorithm>
#include <cmath>

// VERSIONABLE_SCHEMA lets objects stored with another schema number reach Serialize, where
// PrimitiveHasData decides what to read.
IMPLEMENT_SERIAL(CEdge, CGeo, VERSIONABLE_SCHEMA | 1)

static const CopyGeoRegistration<CEdge> s_CopyEdge(COPYGEO_EDGE, [](const CGeo& g) { return g.IsEdge() != 0; });

namespace {

// Segments count as parallel for their distance when A B - (d1.d2)^2 is at
// most this (A, B the squared lengths).
constexpr double kSegmentParallelDen = 1e-12;

} // namespace

// Looks only at the two end points and does not sort the limits, so x0 must not exceed x1.
bool ClipXRange(const CGeo& g, double x0, double x1, double& a, double& b)
{
    const double xs = g.GetStartPoint().x;
    const double xe = g.GetEndPoint().x;
    const double lo = std::min(xs, xe);
    const double hi = std::max(xs, xe);
    // Strict comparisons reject ranges that merely touch: an object from 2 to 5 shares nothing
    // with [5, 8]. A vertical segment strictly inside the limits still passes, with a equal to b.
    if (!(x1 > lo && x0 < hi))
        return false;
    a = std::max(x0, lo);
    b = std::min(x1, hi);
    return true;
}

CEdge::CEdge() : m_StartPoint(ORIGIN), m_EndPoint(1.0, 0.0, 0.0) {}

CEdge::CEdge(const CVertex& start, const CVertex& end) : m_StartPoint(start), m_EndPoint(end) {}

CEdge::CEdge(const CEdge& src)
    : CGeo(src), m_StartMark(src.m_StartMark), m_EndMark(src.m_EndMark), m_StartPoint(src.m_StartPoint),
      m_EndPoint(src.m_EndPoint)
{
}

CEdge::CEdge(const CEdge& e, double d) : CEdge(e)
{
    // Computed once before either end moves, so both ends get the same shift and the length and
    // direction stay. A negative d moves to the opposite side.
    const CVektor shift = d * PerpendicularXY(Normalize(m_EndPoint - m_StartPoint));
    m_StartPoint += shift;
    m_EndPoint += shift;
}

CEdge& CEdge::operator=(const CEdge& src)
{
    if (this != &src) {
        CGeo::operator=(src);
        m_StartMark = src.m_StartMark;
        m_EndMark = src.m_EndMark;
        m_StartPoint = src.m_StartPoint;
        m_EndPoint = src.m_EndPoint;
    }
    return *this;
}

void CEdge::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_StartMark << m_EndMark;
        SerializeVertex(ar, m_StartPoint);
        SerializeVertex(ar, m_EndPoint);
    } else if (PrimitiveHasData(ar)) {
        // Everything is read into locals first, so an exception halfway leaves the old marks and
        // points in place. The reading order must match the storing branch.
        int marks[2];
        ar >> marks[0] >> marks[1];
        CVertex p0, p1;
        SerializeVertex(ar, p0);
        SerializeVertex(ar, p1);
        m_StartMark = marks[0];
        m_EndMark = marks[1];
        m_StartPoint = p0;
        m_EndPoint = p1;
        FreeDisplayCache();
    }
}

int CEdge::IsEdge() const { return 1; }
int CEdge::GetStartMark() const { return m_StartMark; }
int CEdge::GetEndMark() const { return m_EndMark; }
void CEdge::SetStartMark(int mark) { m_StartMark = mark; }
void CEdge::SetEndMark(int mark) { m_EndMark = mark; }
void CEdge::FreeMesh() {}
void CEdge::FreeCutSeries() {}

void CEdge::Reverse()
{
    FreeDisplayCache();
    // Only the points change places, not the marks. GetArea and GetRevolvedVolume change sign.
    std::swap(m_StartPoint, m_EndPoint);
}

bool CEdge::ClipXRange(double x0, double x1, double& a, double& b) const
{
    // The scope operator is needed because the member of the same name hides the free function.
    return ::ClipXRange(*this, x0, x1, a, b);
}

bool CEdge::ClipToXRange(double x0, double x1, double& a, double& ya, double& b, double& yb) const
{
    const CVertex& s = m_StartPoint;
    const CVertex& e = m_EndPoint;
    // A vertical segment can pass the clip, so its x extent is tested before the slope divides by
    // it. On that path a and b are already written although the result is false.
    if (!ClipXRange(x0, x1, a, b) || std::fabs(e.x - s.x) <= DEGENERATE_TOL)
        return false;
    // From (0, 0) to (4, 2) clipped to [1, 9], k is 0.5, a = 1 with ya = 0.5, and b = 4 with yb =
    // 2. The reversed segment gives the same values.
    const double k = (e.y - s.y) / (e.x - s.x);
    ya = s.y + (a - s.x) * k;
    yb = s.y + (b - s.x) * k;
    return true;
}

double CEdge::GetAreaBetween(double x0, double x1) const
{
    double a, ya, b, yb;
    if (!ClipToXRange(x0, x1, a, ya, b, yb))
        return 0.0;
    // The width b - a does not depend on the segment's direction, so unlike GetArea the sign comes
    // from the heights alone. The example above gives 2.5 / 2 * 3 = 3.75.
    return (ya + yb) / 2.0 * (b - a);
}

double CEdge::GetRevolvedVolumeBetween(double x0, double x1) const
{
    double a, ya, b, yb;
    if (!ClipToXRange(x0, x1, a, ya, b, yb))
        return 0.0;
    // This is the exact integral of PI y^2, so it also holds when the segment crosses the x axis:
    // heights -1 and 1 over a width of 2 give 2 PI / 3, the volume of two cones.
    return PI * (b - a) * (ya * ya + ya * yb + yb * yb) / 3.0;
}

double CEdge::GetArea() const
{
    // The sign follows the direction: (0, 1) to (2, 3) gives 4, the reverse -4. Summed around a
    // closed outline, the parts outside it cancel.
    return (m_EndPoint.x - m_StartPoint.x) * (m_StartPoint.y + m_EndPoint.y) / 2.0;
}

double CEdge::GetRevolvedVolume() const
{
    const double y0 = m_StartPoint.y;
    const double y1 = m_EndPoint.y;
    return PI * (m_EndPoint.x - m_StartPoint.x) * (y0 * y0 + y0 * y1 + y1 * y1) / 3.0;
}

int CEdge::GetBezierSegments(BYTE* degrees, CVertex* points) const
{
    // The caller's buffers must hold at least one degree and two points.
    degrees[0] = 1;
    points[0] = m_StartPoint;
    points[1] = m_EndPoint;
    return 1;
}

CVektor CEdge::GetStartDirection() const { return m_EndPoint - m_StartPoint; }
CVektor CEdge::GetEndDirection() const { return m_EndPoint - m_StartPoint; }
CVertex CEdge::GetStartPoint() const { return m_StartPoint; }
CVertex CEdge::GetEndPoint() const { return m_EndPoint; }
CVertex CEdge::GetCenterPoint() const { return CVertex(m_StartPoint, m_EndPoint); }

CBox3D CEdge::GetBoundingBox() const
{
    CBox3D box;
    box.Extend(m_StartPoint);
    box.Extend(m_EndPoint);
    return box;
}

CVertex CEdge::GetPointAt(double t) const
{
    // The ends are returned directly because P0 + 1 * (P1 - P0) can differ from P1 by rounding.
    // Values of t outside 0 to 1 extrapolate along the line.
    if (t == 0.0)
        return m_StartPoint;
    if (t == 1.0)
        return m_EndPoint;
    return m_StartPoint + t * (m_EndPoint - m_StartPoint);
}

CVektor CEdge::GetTangentAt(double) const { return m_EndPoint - m_StartPoint; }

void CEdge::SetStartPoint(const CVertex& p)
{
    FreeDisplayCache();
    m_StartPoint = p;
}

void CEdge::SetEndPoint(const CVertex& p)
{
    FreeDisplayCache();
    m_EndPoint = p;
}

int CEdge::Intersects(const CGeo& other) const
{
    // The box test comes first as a cheap rejection. After it each object is tested against the
    // other's carrying line, since one test alone would accept a crossing beyond the end of the
    // object that served as the line.
    const CBox2D box(m_StartPoint, m_EndPoint);
    if (!box.ClipSegment(other))
        return 0;
    if (IntersectParam(CLine(other)) < 0.0)
        return 0;
    return other.IntersectParam(CLine(*this)) >= 0.0 ? 1 : 0;
}

void CEdge::Transform(const CTransMatrix& m)
{
    FreeDisplayCache();
    m_StartPoint = m.TransformPoint(m_StartPoint);
    m_EndPoint = m.TransformPoint(m_EndPoint);
}


double CEdge::GetLength() const { return PointDistance(m_StartPoint, m_EndPoint); }
double CEdge::GetMinY() const { return std::min(m_StartPoint.y, m_EndPoint.y); }
double CEdge::GetMaxY() const { return std::max(m_StartPoint.y, m_EndPoint.y); }

double CEdge::DistanceFrom(const CGeo& other) const
{
    const double d0 = other.SignedDistance(m_StartPoint);
    const double d1 = other.SignedDistance(m_EndPoint);
    return d0 > d1 ? d0 : d1;
}

double CEdge::SignedDistance(const CVertex& p) const
{
    return CLine(*this).SignedDistance(p);
}

double CEdge::DeviationFrom(const CGeo& other) const
{
    const CVektor r = m_EndPoint - m_StartPoint;
    double result = 0.0;
    if (other.IsVektor() || other.IsEdge()) {
        const CVektor q = other.IsVektor() ? other.GetStartDirection() : other.GetEndPoint() - other.GetStartPoint();
        const double lr = VectorLengthXY(r);
        const double lq = VectorLengthXY(q);
        // Without a direction there is no angle, and the division below needs both lengths above
        // zero.
        if (lr <= 0.0 || lq <= 0.0)
            return 0.0;
        const double cosine = DotProduct(r, q) / (lr * lq);
        // The deviation grows from 0 for equal directions to the full length for opposite ones.
        // Two perpendicular segments of lengths 3 and 5 give 4; against a vector only this
        // segment's length counts.
        result = other.IsVektor() ? (1.0 - cosine) * lr / 2.0 : (1.0 - cosine) * (lr + lq) / 2.0;
    } else if (other.IsCircle()) {
        result = other.DeviationFrom(*this);
    }
    // Rounding can lift the cosine slightly above 1, which would make the result negative.
    return result < 0.0 ? 0.0 : result;
}

CVertexArray* CEdge::ToPolyline(int count, double, double step) const
{
    // A bound on the pieces, so that a tiny step cannot ask for more points
    // than memory holds.
    constexpr double kMaxPieces = 1e6;
    int n = std::max(count, 1);
    if (step > 0.0 && step < 1000.0) {
        // The count stays a double until it is capped, because converting a value too large for
        // int is undefined. Length 10 with step 3 gives 4 pieces, and so does length 9, so a piece
        // comes out shorter than the step unless the cap applies.
        const double pieces = std::floor(GetLength() / step) + 1.0;
        if (pieces > n)
            n = pieces > kMaxPieces ? int(kMaxPieces) : int(pieces);
    }
    n = std::min(n, int(kMaxPieces));
    // The smart pointer frees the array if sizing it throws; after release the caller owns it.
    auto points = std::make_unique<CVertexArray>();
    points->SetSize(n + 1);
    const CVektor d = m_EndPoint - m_StartPoint;
    (*points)[0] = m_StartPoint;
    for (int i = 1; i < n; ++i)
        (*points)[i] = m_StartPoint + (double(i) / n) * d;
    (*points)[n] = m_EndPoint;
    return points.release();
}

double CEdge::DistanceToPoint(const CVertex& p) const
{
    const CVektor d = m_EndPoint - m_StartPoint;
    const double len2 = DotProduct(d, d);
    if (len2 <= 0.0)
        return PointDistance(p, m_StartPoint);
    // The parameter of the perpendicular foot, limited to the segment below. For (0, 0) to (4, 0)
    // and p = (7, 4), t is 1.75, so the foot is (4, 0) and the distance 5.
    const double t = DotProduct(p - m_StartPoint, d) / len2;
    CVertex foot;
    if (t < 0.0)
        foot = m_StartPoint;
    else if (t > 1.0)
        foot = m_EndPoint;
    else
        foot = m_StartPoint + t * d;
    return PointDistance(p, foot);
}

double CEdge::DistanceToEdge(const CGeo& other) const
{
    const CVertex& p0 = m_StartPoint;
    const CVertex& p1 = m_EndPoint;
    const CVertex q0 = other.GetStartPoint();
    const CVertex q1 = other.GetEndPoint();
    const CEdge otherEdge(q0, q1);
    const CVektor d1 = p1 - p0;
    // For a segment this is q1 - q0 at full length, which makes t below run from 0 to 1 across it.
    const CVektor d2 = other.GetStartDirection();
    const double a = DotProduct(d1, d2);
    const double lenA = DotProduct(d1, d1);
    const double lenB = DotProduct(d2, d2);
    const double den = lenA * lenB - a * a;
    // The nearest pair has an end point of one segment, or lies inside both
    // where the carrying lines come closest. Every candidate is a distance
    // of two points of the segments, so the smallest is the true distance;
    // taking only the end on the side where a line parameter falls outside
    // would miss the other segment's ends, and for nearly parallel segments
    // rounding makes the inner pair inexact.
    double best = std::min({otherEdge.DistanceToPoint(p0), otherEdge.DistanceToPoint(p1), DistanceToPoint(q0),
                            DistanceToPoint(q1)});
    if (den > kSegmentParallelDen) {
        const CVektor w = q0 - p0;
        // s and t solve the two conditions that the connecting vector is perpendicular to both
        // directions. For (0, 0) to (4, 0) and (2, -1) to (2, 1) both are 0.5, which lowers the
        // end point result of 1 to 0.
        const double s = DotProduct(lenB * d1 - a * d2, w) / den;
        const double t = DotProduct(a * d1 - lenA * d2, w) / den;
        if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0)
            best = std::min(best, PointDistance(p0 + s * d1, q0 + t * d2));
    }
    return best;
}

bool CEdge::IsAlongX() const
{
    return VectorAngle(m_EndPoint - m_StartPoint, VEC_X) < DEG_0_1;
}
