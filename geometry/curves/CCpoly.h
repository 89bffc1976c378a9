// A piecewise polynomial curve in power (monomial) form, the form in which
// the exchange formats carry parametric splines. Segment i has degree d(i)
// and d(i) + 1 coefficients of its local parameter u in [0, 1]:
//
//     P(u) = a0 + a1 u + a2 u^2 + ... + ad u^d
//
// a0 is a point, a1 .. ad are vectors (stored as points). The coefficients
// lie segment after segment without sharing, so the curve holds the degree
// sum + n coefficients; entry i of the segment table points at a0 of
// segment i. The knot vector has order 0 and n + 1 breakpoints; segment i
// spans breakpoints i to i + 1. Derivatives are taken with respect to the
// local parameter u (not divided by the span length).
//
// Reverse and InsertBreakpoint recompute the coefficients, so that the
// reversed curve runs backwards over the same points and a split keeps the
// curve unchanged. The bounding box is the box of every segment's Bezier
// control points, so it holds the whole curve.
//
// Archive (schema 0): the spline record, then n degree bytes. A record whose
// degrees exceed MAX_DEGREE, whose coefficient count is not the degree sum
// + n or whose knots do not have n spans raises the archive exception and
// leaves the curve as it was.
#pragma once

#include "geometry/curves/CDegreeChain.h"

class CByteArray;
class CVertexArray;

class CCpoly : public CDegreeChain {
    DECLARE_SERIAL(CCpoly)
public:
    // The largest segment degree.
    static constexpr int MAX_DEGREE = CKnotenvektor::MAX_ORDER;

    // ---- construction ----
    CCpoly();
    // n segments with the degree bytes, n + 1 breakpoints (null: uniform
    // 0..n) and the degree sum + n coefficients.
    CCpoly(int n, const BYTE* degrees, const double* knots, const CVertex* coefficients);
    // The power form of a Bezier chain: the same segments, degrees and knots
    // (an empty curve for anything else).
    explicit CCpoly(const CGeo& bezierChain);
    // A copy of a power-basis curve (its coefficients are taken as stored);
    // a Bezier chain is converted as by the constructor above.
    CCpoly(const CSpline& src);
    CCpoly(const CCpoly& src);
    // The straight segment from p to q over [0, 1].
    CCpoly(const CVertex& p, const CVertex& q);
    // One segment per degree byte, uniform knots, coefficients in order.
    CCpoly(const CByteArray& degrees, const CVertexArray& coefficients);
    ~CCpoly() override;
    // As the copy constructor from a spline.
    CCpoly& operator=(const CSpline& src);
    CCpoly& operator=(const CCpoly& src) { return *this = static_cast<const CSpline&>(src); }

    void Serialize(CArchive& ar) override;

    // ---- coefficients ----
    // Coefficient j (0..degree) of segment i; no range check.
    CVertex GetCoefficient(int i, int j) const;
    // Coefficients given for the offset t - t_i become coefficients of the
    // local parameter: a_j *= s^j with s the span length.
    void NormalizeCoefficients();
    // The inverse for output: a_j *= (1 / s)^j.
    void ScaleCoefficientsToSpans();

    // ---- spline operations ----
    void EvaluateDerivatives(double t, CVektor out[2]) const override;
    CVektor SecondDerivativeAt(double t) const override;
    void TrimToRange(double a, double b) override;
    // Splits the segment holding t at t; the curve stays the same.
    void InsertBreakpoint(double t) override;
    void DumpPoints() const override;

    // ---- CGeo operations ----
    int IsCpoly() const override;
    // The same points in the opposite order of travel.
    void Reverse() override;
    CVertex GetPointAt(double t) const override;
    CVektor GetTangentAt(double t) const override;
    CBox3D GetBoundingBox() const override;
    void Transform(const CTransMatrix& m) override;
    // A new CCnurb of the curve (through its Bezier chain); the caller owns it.
    CGeo* ToNurbs() const override;

private:
    void ConvertBezierChain(const CSpline& chain);
    // a_j *= s^j with s the span length, or its inverse.
    void ScaleBySpanPowers(bool inverse);
    void Init(int n, const BYTE* degrees, const double* knots, const CVertex* coefficients);
    void Replace(int n, std::unique_ptr<BYTE[]> degrees, std::unique_ptr<CVertex[]> coefficients, int count);
    // Span, degree and local parameter of t.
    int Locate(double t, int* degree, double* u) const;
    // Index of the first coefficient of segment i.
    int FirstCoefficientOf(int i) const;
};

// out[k] = u^k for k = 0..d.
void PowerWeights(double u, int d, double* out);
// out[k - 1] = k u^(k - 1) for k = 1..d.
void PowerDerivativeWeights(double u, int d, double* out);
// out[k - 2] = k (k - 1) u^(k - 2) for k = 2..d.
void PowerSecondDerivativeWeights(double u, int d, double* out);
// The sum of n bytes, of a byte array's elements.
int SumOfBytes(int n, const BYTE* bytes);
int SumOfByteArray(const CByteArray& bytes);

// The Bezier points b[0..d] of the power coefficients a[0..d] of one
// segment, and the inverse.
void PowerToBezier(const CVertex* a, int d, CVertex* b);
void BezierToPower(const CVertex* b, int d, CVertex* a);
