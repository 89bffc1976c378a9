// A rational B-spline curve (NURBS curve): one order k for the whole curve,
// a clamped knot vector of order k with s + 2k - 1 knots, n = s + k - 1
// control points and, for a rational curve, one weight per control point
// (no weight array means every weight is 1.0). Span i is influenced by the
// control points and weights i .. i + k - 1; entry i of the segment table
// points at control point i.
//
// Archive (schema 0): the spline record (counts, range, knots, points), the
// order (WORD), the rational flag and a second flag byte, n weights (ones
// for a curve without weights) and the n control points a second time; the
// loaded curve takes the second copy of the points. A record whose order,
// knots and counts do not agree, or whose numbers are not finite, raises
// the archive exception and leaves the curve as it was.
#pragma once

#include "geometry/curves/CSpline.h"

class CConic;
class CDoubleArray;
class CVertexArray;

class CCnurb : public CSpline {
    DECLARE_SERIAL(CCnurb)
public:
    // Weights within this of 1.0 make a curve non-rational.
    static constexpr double UNIT_WEIGHT_TOL = 1e-6;

    int m_Order = 0;
    BYTE m_Rational = 0;
    // Copied and stored; no operation reads it.
    BYTE m_Flag2 = 0;
    std::unique_ptr<double[]> m_pWeights;

    // ---- construction ----
    CCnurb();
    CCnurb(const CCnurb& src);
    CCnurb& operator=(const CCnurb& src);
    // s spans of order k: s + 2k - 1 knots, s + k - 1 points and, when not
    // null, as many weights.
    CCnurb(int spans, int order, const double* knots, const double* weights, const CVertex* points,
           const CString& name);
    // Order k, the knots (n + k of them for n points), weights taken only
    // when given with exactly n entries.
    CCnurb(int order, const CDoubleArray& knots, const CDoubleArray* weights, const CVertexArray& points,
           CString name);
    // A straight line: order 2, one span, uniform knots.
    CCnurb(const CVertex& a, const CVertex& b);
    // The straight line from the element's start point to its end point.
    explicit CCnurb(const CGeo& straight);
    // The exact circular arc about the centre in its plane z = const from
    // angle a0 to angle a1 (radians): arcs of at most 90 degrees, the angle
    // as parameter over [min, max].
    CCnurb(const CVertex& centre, double a0, double a1, double radius);
    // The conic arc as rational quadratic arcs (at most 4) over [0, 1].
    explicit CCnurb(const CConic& conic);
    // A Bezier chain or polynomial curve as a non-rational curve of its
    // highest degree, with the knots that the shape allows removed.
    explicit CCnurb(const CSpline& src);
    // A followed by B (the lower order raised first); a straight bridge
    // spans a gap of 1e-6 or more.
    CCnurb(const CCnurb& A, const CCnurb& B);
    ~CCnurb() override;

    void Serialize(CArchive& ar) override;

    // ---- weights and arrays ----
    double GetWeight(int i) const { return m_pWeights ? m_pWeights[i] : 1.0; }
    void SetWeight(int i, double w)
    {
        if (m_pWeights)
            m_pWeights[i] = w;
    }
    double GetMinWeight() const;
    // New arrays (new[]) owned by the caller.
    double* NewWeightCopy() const;
    double* NewUnitWeights() const;
    void MakeRational();
    void FreeWeights() { m_pWeights.reset(); }
    void UpdateRationalFlag();
    // Fresh point array of m points and, for a rational curve, weight array.
    void AllocatePoints(int m);
    void AllocateControlArrays() { AllocatePoints(m_SegmentCount + m_Order - 1); }
    void UpdateSegmentPointers();

    // ---- evaluation ----
    void BasisFunctions(double x, int span, double* out) const { m_Knots.BasisFunctions(x, span, out); }
    void BasisFunctionDerivatives(double x, int span, int m, double* out) const
    {
        m_Knots.BasisFunctionDerivatives(x, span, m, out);
    }
    // A[r] (r = 0..m) the derivatives of the homogeneous point; w[r] those
    // of the weight (rational curves only; w is not written otherwise).
    void HomogeneousDerivatives(double x, int span, int m, CVertex* A, double* w) const;
    CVertex PolynomialPointAt(double x) const;
    CVertex RationalPointAt(double x) const;

    // ---- spline operations ----
    int GetSegmentDegree(int i) const override;
    int GetDegreeAt(double t) const override;
    int GetKnotCount() const override;
    int GetDegreeSum() const override;
    int GetMaxDegree() const override;
    void ResetKnots() override;
    void EvaluateDerivatives(double t, CVektor out[2]) const override;
    CVektor SecondDerivativeAt(double t) const override;
    // Cuts the curve to [a, b]; a == b gives the straight curve from the
    // point at a to itself.
    void TrimToRange(double a, double b) override;
    void InsertBreakpoint(double t) override { InsertKnot(t, 1); }

    // ---- editing (CCnurbEdit.cpp); the curve's shape stays ----
    // Inserts the knot x r times (at most up to multiplicity k - 1).
    void InsertKnot(double x, int r);
    // Inserts x[j] r[j] times for j = 0..m - 1 in turn.
    void InsertKnots(const double* x, const int* r, int m);
    // Gives both ends multiplicity k; counts and range stay.
    void ClampEnds();
    // Removes the interior knot x as often as the curve stays the same (at
    // most its multiplicity - 1 times); returns the number of removals. The
    // tolerance is the curve's own (tol is not used).
    int RemoveKnot(double x, double tol);
    // Raises the order to k' (up to 16) without changing the curve.
    void RaiseOrder(int order);

    // ---- CGeo operations ----
    int IsCnurb() const override;
    int IsRational() const override;
    void Reverse() override;
    CVertex GetPointAt(double t) const override;
    CVektor GetTangentAt(double t) const override;
    CBox3D GetBoundingBox() const override;
    void Transform(const CTransMatrix& m) override;
    CGeo* ToNurbs() const override;
    // A Bezier chain of the curve (rational curves approximated within the
    // tolerance by polynomial segments); the caller owns it.
    CGeo* ToBezier(double tolerance) const override;

private:
    // The span that evaluates x: FindSpan, stepping back over spans of
    // length 0.
    int EvalSpan(double x) const;
    // RemoveKnot with at most `most` removals.
    int RemoveKnotUpTo(double x, int most);
    // Derivatives 0..m of the curve at x (m <= 2).
    void Derivatives(double x, int m, CVektor* out) const;
};

// t (1 + 0.4204688902 ((2t - 3) t + 1) / ((1 - t) t + 3.79761537)): a
// monotonic warp of [0, 1] that keeps 0, 0.5 and 1.
double ParamWarpA(double t);
