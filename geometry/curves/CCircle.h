// A circular arc (or full circle) in a plane parallel to the xy plane: a
// centre, a start and an end point on the circle and a signed radius whose
// absolute value is the radius and whose sign is the sense of travel from
// start to end (positive counter-clockwise about +z, negative clockwise).
//
// Conventions: angles run counter-clockwise from +x in radians; the tangent
// at a point Q is sign(radius) PerpendicularXY(Q - centre); the normalised
// parameter t runs from 0 at the start to 1 at the end in proportion to the
// angle travelled. A full circle is stored with start and end both on the +x
// side of the centre, (centre.x + |radius|, centre.y, centre.z); its sweep
// is 2 pi and it evaluates over the whole turn.
//
// Archive (schema 1 of the class): start mark, end mark (int32 each),
// centre, start, end (three doubles each), radius (double); schema 0 (files
// of the older layout) carries no data.
//
// The tangent-arc constructors (fillets, arcs to points and lines, circles
// touching three elements) are defined in TangentArcs.cpp. In every fillet
// the arc starts on the first element and ends on the second; the signed
// radius chooses the side (r > 0 turns left). Element kinds are told apart
// by the type tests: a point object (its start point), a segment (its
// carrying line), a line, an arc; any other kind gives the default arc.
// Constructions that cannot succeed do not report it: the meet-point
// building blocks give their nearest-point fallbacks, and a construction
// whose formula has no solution (a point on the tangent line, no real
// radius) gives the default arc, never a NaN.
#pragma once

#include "geometry/core/CGeo.h"

class CLine;

class CCircle : public CGeo {
    DECLARE_SERIAL(CCircle)
public:
    int m_StartMark = -1;
    int m_EndMark = -1;
    CVertex m_Center;
    CVertex m_StartPoint;
    CVertex m_EndPoint;
    double m_Radius = 0.0; // signed

    // ---- construction and copying ----
    // Centre, start and end at the origin, radius 0 (the default arc).
    CCircle();
    // The full circle about the centre.
    CCircle(const CVertex& centre, double radius);
    // Start and end on the circle at the two angles (radians).
    CCircle(const CVertex& centre, double radius, double startAngle, double endAngle);
    // All four values stored unchanged.
    CCircle(const CVertex& centre, const CVertex& start, const CVertex& end, double radius);
    // The full circle about the centre through the point (positive radius).
    CCircle(const CVertex& centre, const CVertex& point);
    // Concentric with the model: its centre, the new radius, start and end
    // on the rays from the centre through the model's start and end.
    CCircle(const CCircle& model, double radius);
    CCircle(const CCircle& src);
    CCircle& operator=(const CCircle& src);

    // ---- tangent-arc constructions (TangentArcs.cpp) ----
    // Fillets of radius r from the first element to the second; dispatched
    // by the kinds of both: point, segment or line, arc.
    CCircle(const CGeo& first, const CGeo& second, double radius);
    CCircle(const CLine& line1, const CLine& line2, double radius);
    CCircle(const CCircle& arc1, const CCircle& arc2, double radius);
    CCircle(const CLine& line, const CCircle& arc, double radius);
    CCircle(const CGeo& first, const CLine& line, double radius);
    CCircle(const CLine& line, const CGeo& second, double radius);
    CCircle(const CGeo& first, const CCircle& arc, double radius);
    // Arcs of radius r from a point to an element and from an element to a
    // point. From S to E: the arc of at most half a turn, centre left of
    // S -> E for r > 0 (the point at |r| from S towards E when they are more
    // than 2|r| apart).
    CCircle(const CVertex& start, const CVertex& end, double radius);
    CCircle(const CVertex& start, const CLine& line, double radius);
    CCircle(const CVertex& start, const CCircle& arc, double radius);
    CCircle(const CVertex& start, const CGeo& second, double radius);
    CCircle(const CLine& line, const CVertex& end, double radius);
    CCircle(const CCircle& arc, const CVertex& end, double radius);
    CCircle(const CGeo& first, const CVertex& end, double radius);
    // Arcs with a prescribed tangent: leaving the start along startTangent,
    // or arriving at the end along endTangent.
    CCircle(const CVertex& start, const CVektor& startTangent, const CVertex& end);
    CCircle(const CVertex& start, const CVektor& startTangent, const CLine& line);
    CCircle(const CVertex& start, const CVektor& startTangent, const CCircle& arc);
    CCircle(const CVertex& start, const CVektor& startTangent, const CGeo& second);
    CCircle(const CVertex& start, const CVertex& end, const CVektor& endTangent);
    CCircle(const CLine& line, const CVertex& end, const CVektor& endTangent);
    CCircle(const CCircle& arc, const CVertex& end, const CVektor& endTangent);
    CCircle(const CGeo& first, const CVertex& end, const CVektor& endTangent);
    // Full circles: through three points (negative radius when they run
    // clockwise); about a centre touching a line (positive when the centre
    // lies left of the line); through a point with a tangent there (start
    // and end stay at the point).
    CCircle(const CVertex& a, const CVertex& b, const CVertex& c);
    CCircle(const CVertex& centre, const CLine& line);
    CCircle(const CVertex& centre, const CGeo& straight);
    CCircle(const CVertex& point, const CVektor& tangent, double radius);
    // The circle touching three elements (lines and arcs; segments count as
    // their lines, other kinds are skipped), lines taken first. It runs
    // along every line in the line's direction and touches every arc in the
    // arc's sense (its centre |r - R| from the arc's); of two such circles
    // the smaller is taken, and none gives the default arc. It starts on
    // the first element and ends on the last.
    CCircle(const CGeo& element1, const CGeo& element2, const CGeo& element3);
    CCircle(const CLine& line1, const CLine& line2, const CLine& line3);
    CCircle(const CLine& line1, const CLine& line2, const CCircle& arc);
    CCircle(const CLine& line, const CCircle& arc1, const CCircle& arc2);
    CCircle(const CCircle& arc1, const CCircle& arc2, const CCircle& arc3);

    void Serialize(CArchive& ar) override;

    // ---- accessors and edits ----
    // +1 or -1: the sign of the radius.
    int GetSense() const;
    // The angle travelled from start to end in the sense of rotation, in
    // [0, 2 pi]; 2 pi for a stored full circle.
    double GetSweepAngle() const;
    double GetStartAngle() const;
    // Start angle + sweep (counter-clockwise) or - sweep (clockwise), not
    // reduced to [0, 2 pi).
    double GetEndAngle() const;
    double GetStartTangentAngle() const;
    double GetEndTangentAngle() const;
    // Start and end at (centre.x + |radius|, centre.y, centre.z).
    void ResetEnds();
    void SetStartByDirection(const CVektor& v);
    void SetEndByDirection(const CVektor& v);
    void SetEndsByDirections(const CVektor& u, const CVektor& w);
    // The point where the arc's tangent has the direction d.
    void SetStartByTangent(const CVektor& d);
    void SetEndByTangent(const CVektor& d);
    void SetEndsByTangents(const CVektor& d0, const CVektor& d1);
    void SetStartByTangentAngle(double angle);
    void SetEndByTangentAngle(double angle);
    void SetEndsByTangentAngles(double a0, double a1);
    void SetAngles(double a0, double a1);
    // Start and end move onto the new circle along their rays.
    void SetRadius(double r);
    // 0 for a zero radius, ends off the circle, or coinciding ends that are
    // not a stored full circle; else 1 when the length is at least 1e-6.
    int IsValid() const;
    bool IsSameCircle(const CGeo& other) const;
    bool ContainsPoint(const CVertex& p) const;
    bool ContainsCircle(const CGeo& other) const;
    bool ContainsStartOf(const CGeo& element) const;
    bool IsCrossedByLine(const CGeo& element) const;
    bool OverlapsElement(const CGeo& element) const;
    // 1 to 4 cubic pieces, one per started quarter turn of the sweep.
    int GetBezierSegmentCount() const;
    // The corner of the two end tangents.
    CVertex GetTangentCorner() const;
    double GetMinX() const;
    double GetMaxX() const;
    // True for a stored full circle (start and end on the +x side).
    bool IsFullCircle() const;

    // ---- overrides of the CGeo operations ----
    int IsCircle() const override;
    int GetStartMark() const override;
    int GetEndMark() const override;
    void SetStartMark(int mark) override;
    void SetEndMark(int mark) override;
    // Radius negated, start and end exchanged.
    void Reverse() override;
    // The integral of y dx over the shared x range, the arc taken as the
    // half circle that an arc running toward +x with its sense follows.
    double GetAreaBetween(double x0, double x1) const override;
    double GetRevolvedVolumeBetween(double x0, double x1) const override;
    // The integrals of y dx and of pi y^2 dx along the whole arc from its
    // start to its end, exact also for an arc that passes its leftmost or
    // rightmost point; signed like a segment's (negative for an arc running
    // toward -x). A zero radius counts as the chord.
    double GetArea() const override;
    double GetRevolvedVolume() const override;
    // Cubic pieces: degrees[i] = 3, points[3i .. 3i + 3]; returns the count.
    int GetBezierSegments(BYTE* degrees, CVertex* points) const override;
    // sign(radius) PerpendicularXY(start - centre), resp. (end - centre):
    // tangents of length |radius|, not unit vectors.
    CVektor GetStartDirection() const override;
    CVektor GetEndDirection() const override;
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    CVertex GetCenterPoint() const override;
    double GetRadius() const override;
    CVertex GetPointAt(double t) const override;
    CVektor GetTangentAt(double t) const override;
    // Start or end on the ray at the angle.
    void SetStartParam(double angle) override;
    void SetEndParam(double angle) override;
    void SetStartPoint(const CVertex& p) override;
    void SetEndPoint(const CVertex& p) override;
    // Trimming beyond the other end moves onto the other end.
    void TrimStartTo(const CVertex& p) override;
    void TrimEndTo(const CVertex& p) override;
    void UpdateDisplayCache() override;
    CBox3D GetBoundingBox() const override;
    // A mirroring transform reverses the sense.
    void Transform(const CTransMatrix& m) override;
    // t of p (t < 0 or t > 1 beyond the ends; in [0, 1) on a full circle).
    double GetParamOfPoint(const CVertex& p) const override;
    double GetLength() const override;
    double GetMinY() const override;
    double GetMaxY() const override;
    double DistanceFrom(const CGeo& other) const override;
    // distance(centre, p) - |radius|: negative inside.
    double SignedDistance(const CVertex& p) const override;
    // The arc parameter of the first meeting with the line ahead of its
    // point, in [0, 1]; -1.0 for none.
    double IntersectParam(const CGeo& line) const override;
    double DeviationFrom(const CGeo& other) const override;
    // Start, at least count interior points evenly along the arc (one per
    // 3 degrees at least), end. step and limit are not used.
    CVertexArray* ToPolyline(int count, double tolerance, double step) const override;

private:
    // The extreme of the start's and end's coordinate, replaced by the
    // circle's extreme point in the direction when the arc passes it.
    double Extreme(const CVektor& direction, bool largest, bool alongX) const;
};

// x^2 + y^2.
double SquaredLengthXY(const CVektor& v);

// The arc behind an object that answers IsCircle: a copy of it when it is a
// CCircle, else an arc made from its centre, ends and signed radius.
CCircle CircleOf(const CGeo& g);
