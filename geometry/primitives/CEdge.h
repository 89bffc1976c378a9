// A straight segment from a start point P0 to an end point P1, with the two
// end marks that contours use to tag the ends of an element.
//
// Archive (schema 1 of the class): start mark, end mark (int32 each), P0,
// P1 (three doubles each); schema 0 carries no data.
#pragma once

#include "geometry/core/CGeo.h"

class CEdge : public CGeo {
    DECLARE_SERIAL(CEdge)
public:
    int m_StartMark = -1;
    int m_EndMark = -1;
    CVertex m_StartPoint;
    CVertex m_EndPoint;

    // From ORIGIN to (1, 0, 0).
    CEdge();
    CEdge(const CVertex& start, const CVertex& end);
    CEdge(const CEdge& src);
    // A copy (attributes and marks kept) moved by d times the perpendicular
    // (in the xy plane) of its unit direction.
    CEdge(const CEdge& e, double d);
    CEdge& operator=(const CEdge& src);

    // Connecting segments (marks -1), defined with the meet points
    // (CEdgeMeetPoints.cpp, as GetParamOfPoint, IntersectParam and
    // CrossesWithin):
    // a circle: from its tangent point towards p; a point object: from its
    // point to p; a line or segment: from the foot of p on it to p.
    CEdge(const CGeo& a, const CVertex& p);
    // b a circle: from p to its tangent point; a point object: from p to its
    // point; a line or segment: from p to the foot of p on it.
    CEdge(const CVertex& p, const CGeo& b);
    // By b: a point object as CEdge(a, its point); a circle: from a point
    // object's point to the tangent point, or the segment tangent to both
    // circles when a is a circle too. Other combinations leave the default
    // segment.
    CEdge(const CGeo& a, const CGeo& b);

    void Serialize(CArchive& ar) override;

    int IsEdge() const override;
    int GetStartMark() const override;
    int GetEndMark() const override;
    void SetStartMark(int mark) override;
    void SetEndMark(int mark) override;
    void FreeMesh() override;
    void FreeCutSeries() override;
    // Swaps P0 and P1.
    void Reverse() override;

    // Clipped to [x0, x1]: the trapezoid integral of y dx, and the frustum
    // volume about the x axis; 0 for a vertical segment or no overlap.
    double GetAreaBetween(double x0, double x1) const override;
    double GetRevolvedVolumeBetween(double x0, double x1) const override;
    // Signed: (P1.x - P0.x) (P0.y + P1.y) / 2, and the swept frustum volume.
    double GetArea() const override;
    double GetRevolvedVolume() const override;
    // Degree 1 and P0, P1; one segment.
    int GetBezierSegments(BYTE* degrees, CVertex* points) const override;

    // P1 - P0 (not unit) for the directions and the tangent.
    CVektor GetStartDirection() const override;
    CVektor GetEndDirection() const override;
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    CVertex GetCenterPoint() const override;
    // P0 at exactly 0, P1 at exactly 1, else P0 + t (P1 - P0).
    CVertex GetPointAt(double t) const override;
    // The box of the two end points.
    CBox3D GetBoundingBox() const override;
    CVektor GetTangentAt(double t) const override;
    void SetStartPoint(const CVertex& p) override;
    void SetEndPoint(const CVertex& p) override;

    void UpdateDisplayCache() override;
    int Intersects(const CGeo& other) const override;
    void Transform(const CTransMatrix& m) override;
    // New Bezier chain / NURBS curve of the segment; the bodies come with
    // those curve classes, until then null.
    CGeo* ToBezier(double tolerance) const override;
    CGeo* ToNurbs() const override;

    // The projection parameter of p (0 at P0, 1 at P1; 0 for a zero-length
    // segment).
    double GetParamOfPoint(const CVertex& p) const override;
    double GetLength() const override;
    double GetMinY() const override;
    double GetMaxY() const override;
    // The larger of the other object's signed distances of P0 and P1.
    double DistanceFrom(const CGeo& other) const override;
    // The distance of p from the carrying line.
    double SignedDistance(const CVertex& p) const override;
    // Where the line (a ray from its point along its direction) crosses the
    // segment, as a segment parameter in [0, 1]; -1.0 for none.
    double IntersectParam(const CGeo& line) const override;
    double DeviationFrom(const CGeo& other) const override;
    // n + 1 points from P0 to P1 (both exact); n = max(count, 1), raised to
    // int(length / step) + 1 when 0 < step < 1000.
    CVertexArray* ToPolyline(int count, double tolerance, double step) const override;

    // The distance of p from the segment (a zero-length segment: from P0).
    double DistanceToPoint(const CVertex& p) const;
    // The distance between this segment and the other object's start-end
    // segment (the true distance of the two segments).
    double DistanceToEdge(const CGeo& other) const;
    // True when the carrying lines meet inside both segments; parallel
    // edges only when they lie on one line (within GEO_TOL) and overlap.
    bool CrossesWithin(const CGeo& other) const;
    // The direction is within 0.1 degree of +x.
    bool IsAlongX() const;
    // The x range [a, b] that [x0, x1] shares with the segment; false when
    // there is none.
    bool ClipXRange(double x0, double x1, double& a, double& b) const;

private:
    // The shared x range [a, b] with the segment's y at both ends; false
    // when there is none or the segment is vertical (within 1e-10).
    bool ClipToXRange(double x0, double x1, double& a, double& ya, double& b, double& yb) const;
};

// The x range [a, b] shared by [x0, x1] and the object's start-to-end x
// range; false (a, b untouched) when they do not overlap.
bool ClipXRange(const CGeo& g, double x0, double x1, double& a, double& b);
