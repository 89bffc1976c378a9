// An arc of the conic A x^2 + B xy + C y^2 + D x + E y + F = 0 from a start
// to an end point. The type code is 1 for an ellipse, 2 for a parabola, 3
// for a hyperbola.
//
// Archive (schema 1 of the class): type code (int32), A to F, start point,
// end point (doubles); schema 0 carries no data.
#pragma once

#include "geometry/core/CGeo.h"

class CConic : public CGeo {
    DECLARE_SERIAL(CConic)
public:
    int m_TypeCode = 0;
    double m_A = 0.0, m_B = 0.0, m_C = 0.0, m_D = 0.0, m_E = 0.0, m_F = 0.0;
    CVertex m_StartPoint;
    CVertex m_EndPoint;

    CConic() = default;
    // Six coefficients A to F; classified at once.
    CConic(const double* coefficients, const CVertex& start, const CVertex& end);
    // Coefficients 0, type code 0.
    CConic(const CVertex& start, const CVertex& end);
    CConic(const CConic& src);
    // Type code, coefficients and points (not the base attributes).
    CConic& operator=(const CConic& src);

    void Serialize(CArchive& ar) override;

    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    CVektor GetStartDirection() const override;
    CVektor GetEndDirection() const override;
    int GetTypeCode() const override;
    // The box of the arc: its end points and the points between them where
    // the tangent runs along x or y. The arc runs from the start point in
    // the direction of TangentAt; an ellipse whose end point is its start
    // point is whole. In z the box spans the end points. A conic without a
    // real curve gives the box of the end points.
    CBox3D GetBoundingBox() const override;

    // Type code from the coefficients: 1 when A C - B^2/4 > 0, 3 when < 0,
    // 2 when exactly 0.
    void UpdateType();
    // The unit tangent at (x, y) (the gradient turned by +90 degrees), or
    // the chord end - start when the gradient is zero.
    CVektor TangentAt(double x, double y) const;
    // The point where the tangent is parallel to (dx, dy), for central
    // conics; the start point for a conic without a centre.
    CVertex PointInDirection(double dx, double dy) const;
    // The intersection with the line through the object (its start point
    // and start direction), in x and y.
    CVertex IntersectLine(const CGeo& obj) const;

private:
    // The value of the conic's polynomial at (x, y).
    double ValueAt(double x, double y) const;
    // True when the point of the conic lies on the arc from the start to
    // the end point.
    bool IsOnArc(double x, double y) const;
};
