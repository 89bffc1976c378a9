// An infinite oriented line: a point and a unit direction.
//
// Archive (schema 1 of the class): the point, then the direction (three
// doubles each); schema 0 carries no data.
#pragma once

#include "geometry/core/CGeo.h"

class CPlane;

class CLine : public CGeo {
    DECLARE_SERIAL(CLine)
public:
    CVertex m_Point;
    CVektor m_Direction; // unit length after every constructor

    // ORIGIN along VEC_X.
    CLine();
    CLine(const CVertex& p, const CVektor& d);
    // Through a towards b.
    CLine(const CVertex& a, const CVertex& b);
    // Through p along b - a.
    CLine(const CVertex& p, const CVertex& a, const CVertex& b);
    // The object's start point and unit start direction.
    explicit CLine(const CGeo& g);
    // The parallel line at signed distance d: shifted by -d times the
    // perpendicular (in the xy plane) of the direction.
    CLine(const CLine& l, double d);
    // The intersection line of two planes; parallel planes give ORIGIN and
    // the zero direction.
    CLine(const CPlane& p1, const CPlane& p2);
    // The line of the connecting segment CEdge(a, p): from a circle's
    // tangent point towards p, or from a point object's point to p.
    CLine(const CGeo& a, const CVertex& p);
    // The line of the connecting segment CEdge(p, b): from p to the tangent
    // point of a circle, or to a point object's point.
    CLine(const CVertex& p, const CGeo& b);
    // The line of the connecting segment CEdge(a, b), e.g. the common
    // tangent of two circles.
    CLine(const CGeo& a, const CGeo& b);
    // Point and direction only; the attributes are those of a new object.
    CLine(const CLine& src);
    // Point and direction only (no attributes).
    CLine& operator=(const CLine& src);

    void Serialize(CArchive& ar) override;

    int IsLine() const override;
    CVertex GetStartPoint() const override;
    CVektor GetStartDirection() const override;
    CVertex GetCenterPoint() const override;
    // The area under the line seen as y(x) between x0 and x1; 0 for a
    // vertical line.
    double GetAreaBetween(double x0, double x1) const override;
    // The distance of skew lines, or of the other line's point from this
    // line when they are parallel.
    double DistanceFrom(const CGeo& other) const override;
    // |d x (p - Q)|: the distance from the line, never negative.
    double SignedDistance(const CVertex& p) const override;
    // Turns the direction round.
    void Reverse() override;
    // Point and direction through the matrix; the direction is not
    // normalised again.
    void Transform(const CTransMatrix& m) override;
    // The display polyline; the body comes with the display code.
    void UpdateDisplayCache() override;

    // Side tests in the xy plane, seen along the direction.
    bool IsPointOnLeft(const CVertex& p) const;
    bool IsPointOnRight(const CVertex& p) const;
    bool IsPointOnLeftAhead(const CVertex& p) const;
    bool IsPointOnRightAhead(const CVertex& p) const;
    // The same object, or |d1 x d2| < 1e-6 (opposite directions count).
    static bool IsParallel(const CLine& l1, const CLine& l2);
    // The same test for two planes, with their normals.
    static bool IsParallel(const CPlane& p1, const CPlane& p2);
    // direction := Normalize(v).
    void SetDirection(const CVektor& v);

    // Defined with the object transforms (ObjectTransforms.cpp):
    // point and direction wrapped round the circle of radius r about the Z
    // axis (CVertex::WrapAroundCircle, CVektor::WrapAroundCircle at the
    // unrolled point); the direction is normalised afterwards.
    void WrapAroundCircle(double r);
    // Direction components within 1e-12 of an integer become that integer,
    // so that axis-parallel directions read back exactly.
    void SnapDirection();
};
