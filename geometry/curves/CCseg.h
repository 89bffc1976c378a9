// A Bezier chain: segments of their own degree (1 to 16) laid end to end
// over a knot vector of order 0 whose n + 1 breakpoints bound the segments.
// Consecutive segments share their joining control point, so the chain
// holds the sum of the degrees + 1 points. A freshly built chain has the
// uniform breakpoints 0 .. n.
//
// Evaluation uses the Bernstein weights of the local parameter of the span
// holding t; derivatives are taken with respect to t (divided by the span
// length, except on a uniform vector where every span has length 1).
//
// Archive (schema 1, versionable): the spline record, then n degree bytes.
// Documents up to version 263 hold only the segment count, the degree bytes
// and the points (uniform knots). A record whose degrees lie outside 1..16,
// whose point count is not the degree sum + 1 or whose knots do not have n
// spans raises the archive exception.
//
// MakeCsegFromCurves (MakeCsegFromCurves.cpp) joins chained curves into one
// chain.
#pragma once

#include "geometry/curves/CDegreeChain.h"

#include <vector>

class CBox2D;
class CByteArray;
class CCircle;
class CComposite;
class CCpoly;
class CDoubleArray;
class CObArray;
class CObList;
class CPlane;
class CVertexArray;

class CCseg : public CDegreeChain {
    DECLARE_SERIAL(CCseg)
public:
    // The largest segment degree.
    static constexpr int MAX_DEGREE = CKnotenvektor::MAX_ORDER;

    // ---- construction ----
    CCseg();
    // A copy of a chain (the degree bytes from the source's NewDegreeArray).
    CCseg(const CSpline& src);
    CCseg(const CCseg& src);
    CCseg& operator=(const CCseg& src);
    // One straight segment.
    CCseg(const CVertex& a, const CVertex& b);
    // One cubic from a to b leaving along da and arriving along db.
    CCseg(const CVertex& a, const CVertex& b, const CVektor& da, const CVektor& db);
    // One straight segment from the element's start to its end; colour kept.
    explicit CCseg(const CGeo& straight);
    // The closed rectangle (xmin, ymax), (xmax, ymax), (xmax, ymin),
    // (xmin, ymin), (xmin, ymax) at z = 0.
    explicit CCseg(const CBox2D& box);
    // The arc's cubic pieces; colour kept.
    explicit CCseg(const CCircle& arc);
    // n segments with the degrees, n + 1 breakpoints (null: uniform) and the
    // degree sum + 1 points.
    CCseg(int n, const BYTE* degrees, const double* knots, const CVertex* points);
    // n segments of one degree from n * degree + 1 points.
    CCseg(int n, const CVertex* points, int degree);
    // The polyline through k >= 2 points.
    explicit CCseg(const CVertexArray& points);
    // Degrees from the bytes, points from the array.
    CCseg(const CVertexArray& points, const CByteArray& degrees);
    // The Bezier form of a power-basis curve: degrees and knots taken over
    // (CCpoly.cpp).
    explicit CCseg(const CCpoly& poly);
    // The join of two chains (CubicChains.cpp): A, then B when B starts
    // where A ends, B reversed when B ends there, otherwise a straight
    // segment of one parameter unit between them. One null chain gives a
    // copy of the other, two give the empty chain.
    CCseg(const CCseg* a, const CCseg* b);
    // ---- constructions (CubicChains.cpp); uniform knots unless said ----
    // The arc about the centre from angle a to angle b (radians) of radius
    // r in the xy plane: cubics of at most a quarter turn, the angle as the
    // parameter over [min(a, b), max(a, b)]; running from a to b. No
    // segment for a sweep of at most GEO_TOL.
    CCseg(const CVertex& centre, double a, double b, double r);
    // The polyline with its corners rounded by arc cubics of radius r (one
    // arc up to a quarter turn, two beyond; a smaller radius where the
    // setback would take more than 0.8 of the shorter leg). A closed
    // polyline rounds its closing corner too and starts after that arc.
    CCseg(const CVertexArray& points, double r);
    // One segment per edge: straight where longer than lengthLimit (> 0) or
    // next to a corner turning by more than angleLimit (> 0), otherwise a
    // cubic through the tangents of its neighbours.
    CCseg(const CVertexArray& points, double angleLimit, double lengthLimit);
    // The polyline with tangent arcs of the radii (one per point).
    CCseg(const CVertexArray& points, const CDoubleArray& radii);
    // A Bezier chain preceded by a straight lead-in from p (one parameter
    // unit before it), or a copy when p is its start point.
    CCseg(const CVertex& p, const CGeo& bezierChain);
    // A Bezier chain followed by a straight lead-out to p.
    CCseg(const CGeo& bezierChain, const CVertex& p);
    // The first curve, a cubic fillet of radius |radius|, the second curve.
    CCseg(const CSpline& first, const CSpline& second, double radius);
    // The legacy record: degree bytes and points as they are, the last
    // point repeated up to the degree sum + 1 points that a chain holds.
    explicit CCseg(const CCseg1& legacy);
    ~CCseg() override;

    void Serialize(CArchive& ar) override;

    // ---- members ----
    CVertexArray* NewVertexArray() const;
    CByteArray* NewDegreeByteArray() const;
    // The smallest degree; INT_MAX for no segments.
    int GetMinDegree() const;
    // The derivative at t in span s when t lies on the border of s.
    CVektor GetTangentAtInSpan(double t, int s) const;
    // Inserts t into the knots once and widens the range; adds no segment.
    void AddBreakpoint(double t);
    // p becomes the first point of the segment at the breakpoint nearest t.
    int SetBreakpointPoint(double t, const CVertex& p);
    void ElevateToMaxDegree();
    void ElevateAllByOne();
    void RebuildKnots() { ResetKnots(); }

    // A closing straight segment when the ends lie at least gap apart.
    void CloseWithLine(double gap);
    // Straight segments from p to the start and from the end to p.
    void JoinEndsThroughPoint(const CVertex& p);
    // Rounds the curve at t with a cubic fillet of radius r: 1 done or not
    // needed (no corner and a larger radius of curvature), 0 when the
    // search does not settle (the chain unchanged).
    int RoundCornerAt(double t, double r);
    // Rounds the corner at the breakpoint nearest t between its legs: 1
    // done, 0 when the radius does not fit.
    int RoundBreakpoint(double t, double r);
    // Segments i .. j - 1 become one segment of the degree with the
    // degree + 1 points; the breakpoints between them are removed.
    void ReplaceSegments(int i, int j, int degree, const CVertex* points);

    // ---- simplification within a tolerance (ChainSimplify.cpp) ----
    // The steps below after an exact degree reduction, each against a copy
    // of the chain as it was.
    void Simplify(double tol);
    // The steps take the reference to sample (null: a copy of the chain).
    // Segments of degree 4 and more become cubics with their end directions.
    void ReduceToCubics(double tol, const CCseg* reference);
    // Adjacent pairs of degree 2 and more become one fitted cubic, pass after
    // pass until none merges.
    void MergeSegmentsByFit(double tol, const CCseg* reference);
    // The same with the cubic of SetCubicTangentPoints.
    void MergeSegments(double tol, const CCseg* reference);
    // Segments that stay within tol of their chord become straight.
    void StraightenSegments(double tol, const CCseg* reference);
    // A new contour of straight elements and circular arcs within tol of
    // the chain; the caller owns it.
    CComposite* ToArcsAndLines(double tol) const;

    // ---- queries (SplineQueries.cpp) ----
    // Parameter near t0 where the curve meets the plane (Newton with a
    // second-order step, at most 50 steps).
    double IntersectPlane(double t0, const CPlane& plane) const;
    // Volume swept by the chain turning about the x axis.
    double RevolvedVolumeAboutX() const;

    // ---- spline operations ----
    void EvaluateDerivatives(double t, CVektor out[2]) const override;
    CVektor SecondDerivativeAt(double t) const override;
    double GetMaxCurvature() const override;
    void TrimToRange(double a, double b) override;
    // Breakpoints proportional to arc length over [0, 1]; the range stays.
    // A chain of length 0 keeps its breakpoints.
    void ReparametrizeByLength() override;
    void InsertBreakpoint(double t) override;
    void DumpPoints() const override;

    // ---- CGeo operations ----
    int IsCseg() const override;
    void Reverse() override;
    int GetBezierSegments(BYTE* degrees, CVertex* points) const override;
    CVertex GetPointAt(double t) const override;
    CVektor GetTangentAt(double t) const override;
    CBox3D GetBoundingBox() const override;
    void Transform(const CTransMatrix& m) override;
    // Segments that are exactly of a lower degree lose their surplus points.
    void ReduceDegree() override;
    CGeo* ToBezier(double tolerance) const override;
    // The chain as a NURBS curve (CCnurbEdit.cpp); the caller owns it.
    CGeo* ToNurbs() const override;

private:
    // Degrees and points replaced by copies of the vectors; knots kept.
    void ReplaceAll(const std::vector<BYTE>& degrees, const std::vector<CVertex>& points);
    // Replaces degrees, points and counts and rebuilds the table.
    void Replace(int n, std::unique_ptr<BYTE[]> degrees, std::unique_ptr<CVertex[]> points, int pointCount);
    // Copies n degrees, the points and the knots (null: uniform).
    void Init(int n, const BYTE* degrees, const double* knots, const CVertex* points);
    // First point index of segment i.
    int FirstPointOf(int i) const;
    // Span, degree and local parameter of t; the span length h (1 on a
    // uniform vector).
    int Locate(double t, int* degree, double* u, double* h) const;
    CVektor TangentInSpan(double t, int i) const;
};


// Fills pts[1] and pts[2] of the cubic from pts[0] to pts[3] with start
// direction d0 and end direction d3 (CurveFitting.cpp): at a third of the
// chord when the directions are parallel, else at the handle length of the
// circular arc that turns between them.
void SetCubicTangentPoints(CVertex pts[4], const CVektor& d0, const CVektor& d3);

// Cubic fillet arc of radius r at the corner pts[1] (CubicChains.cpp):
// out[0] and out[3] on the legs; the number of cubics written (out[3..6]
// hold the second one where the arc turns by more than a quarter).
int FilletCornerArc(const CVertex pts[3], double r, CVertex out[7]);
// Fills the cubic arc of signed radius r (positive counter-clockwise, the
// shorter arc) from pts[0] to pts[3] in the xy plane; beyond a quarter turn
// the halves go to pts[0..3] and pts[3..6]. Returns the cubics written, 0
// for coincident end points.
int CubicArcBetween(CVertex pts[7], double r);

// The join of two splines (CubicChains.cpp): a Bezier chain when neither is
// a rational NURBS curve (the others converted with ToBezier, power-basis
// curves by their Bezier form), else the NURBS join (the others converted
// with ToNurbs); one null curve gives a copy of the other in that form.
// Null when both are null or a curve has no such form. The caller owns the
// result.
CSpline* JoinCurves(const CSpline* a, const CSpline* b);

// One Bezier chain from the Bezier segments of chained curves (each curve's
// first point replaces the previous curve's last); null when the array or
// list is empty or no curve gives a segment. The caller owns the chain.
CCseg* MakeCsegFromCurves(const CObArray& curves);
CCseg* MakeCsegFromCurveList(const CObList& curves);
