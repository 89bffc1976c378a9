// Knot vector of a B-spline of order k (degree k - 1), clamped at both ends.
//
// A uniform vector keeps no values: its knots are implied by the span count s
// and the order k (0 repeated k times, 1 .. s - 1, s repeated k times; for
// k = 0 the plain breakpoint list 0 .. n - 1). An explicit vector holds all n
// knots, n = s + 2k - 1 (n = s + 1 for k = 0). Breakpoint i is knot k - 1 + i
// (knot i when k is 0), i = 0 .. s; span i lies between breakpoints i and
// i + 1 and carries the k basis functions of control points i .. i + k - 1.
//
// Arrays returned by the New... members are allocated with new[] and belong
// to the caller. Index arguments are the caller's business, as everywhere in
// the kernel; reading a knot outside the sequence answers the nearest one
// instead of reading outside the array.
#pragma once

#include "platform/CObject.h"

#include <memory>

class CArchive;

class CKnotenvektor : public CObject {
    DECLARE_SERIAL(CKnotenvektor)

public:
    // The largest order that the basis routines support, and the row length
    // of the derivative table of BasisFunctionDerivatives.
    static constexpr int MAX_ORDER = 16;
    static constexpr int DERIV_ROW = 17;
    // Knot values closer than this count as one breakpoint.
    static constexpr double KNOT_TOL = 1e-12;

    CKnotenvektor();
    // values may be null (the uniform vector of n knots and order k). An
    // order above MAX_ORDER raises the invalid-argument exception.
    CKnotenvektor(const double* values, int n, int k);
    CKnotenvektor(const CKnotenvektor& other);
    CKnotenvektor& operator=(const CKnotenvektor& other);
    ~CKnotenvektor() override;

    void Serialize(CArchive& ar) override;
    // Writes the order, count, flag and every knot to the debug output.
    void DebugPrint() const;

    // Span count of a vector of n knots and order k.
    static int SpansFromCount(int n, int k) { return k == 0 ? n - 1 : n - 2 * k + 1; }

    // State.
    bool IsUniform() const { return m_bUniform != 0; }
    int GetOrder() const { return m_Order; }
    int GetSpanCount() const { return m_nSpans; }
    int GetKnotCount() const { return m_nKnots; }
    int GetCapacity() const { return m_nCapacity; }
    // The explicit knot values, null for a uniform vector.
    const double* GetKnotArray() const { return m_pKnots.get(); }

    // Parameter range and values.
    double GetStartParam() const;
    double GetEndParam() const;
    double GetMidParam() const { return 0.5 * (GetStartParam() + GetEndParam()); }
    int GetStartIndex() const { return m_Order == 0 ? 0 : m_Order - 1; }
    int GetEndIndex() const { return m_Order == 0 ? m_nSpans : m_nKnots - m_Order; }
    double GetKnot(int i) const;
    double& KnotAt(int i);
    double* NewKnotArray() const;
    double GetBreakpoint(int i) const;
    double GetSpanLength(int i) const;
    double GetSpanMid(int i) const;
    double GetSpanOffset(double x, int i) const { return x - GetBreakpoint(i); }
    double GetSpanOffset(double x) const { return GetSpanOffset(x, FindSpan(x)); }
    double GetLocalParam(double x, int i) const;
    double GetLocalParam(double x) const { return GetLocalParam(x, FindSpan(x)); }
    double MapParamTo(double x, const CKnotenvektor& other) const;

    // Span and breakpoint search.
    int FindSpan(double x) const;
    int FindKnotIndex(double x) const;
    int FindBreakpointAbove(double x) const;
    int FindKnotAtOrAbove(double x) const;
    int FindBreakpointBelow(double x) const;
    int FindKnotAtOrBelow(double x) const;
    double BreakpointAbove(double x) const { return GetBreakpoint(FindBreakpointAbove(x)); }
    double BreakpointAtOrAbove(double x) const { return GetBreakpoint(FindKnotAtOrAbove(x)); }
    double BreakpointBelow(double x) const { return GetBreakpoint(FindBreakpointBelow(x)); }
    double BreakpointAtOrBelow(double x) const { return GetBreakpoint(FindKnotAtOrBelow(x)); }
    int NearestBreakpointIndex(double x) const;
    double NearestBreakpoint(double x) const { return GetBreakpoint(NearestBreakpointIndex(x)); }
    int FirstBreakpointIndexAt(double x) const;
    int LastBreakpointIndexAt(double x) const;
    double NextBreakpointFrom(double x, int i) const;
    double NextBreakpoint(double x) const { return NextBreakpointFrom(x, FindSpan(x)); }
    double PrevBreakpointFrom(double x, int i) const;
    double PrevBreakpoint(double x) const { return PrevBreakpointFrom(x, FindSpan(x)); }
    bool IsEndParam(double x) const;
    bool IsBreakpoint(double x) const;
    bool IsExactBreakpoint(double x) const;
    int GetMultiplicity(double x) const;
    int CountSpans() const;
    double* NewBreakpoints() const;
    int* NewMultiplicities() const;
    int CountBreakpointsBetween(double a, double b) const;
    double* NewBreakpointsBetween(double a, double b) const;
    double StepWithinSpan(double a, double d) const;
    int StepAcrossBreakpoint(double a, double d, double& out) const;

    // Basis functions of span i at x: out[0 .. k-1].
    void BasisFunctions(double x, int i, double* out) const;
    // Basis functions and derivatives up to order m of span i at x:
    // out[r * DERIV_ROW + j] is derivative r of basis function i + j.
    void BasisFunctionDerivatives(double x, int i, int m, double* out) const;

    // Edits.
    void MakeExplicit();
    void SetEvenKnots(double a, double b);
    int SetKnots(const double* values);
    void Reserve(int m);
    void InsertKnot(double x, int m);
    void RemoveKnots(int i, int m);
    void SetOrder(int newOrder);
    // Rescales the knots onto [a, b]; b < a (or a NaN) raises the
    // invalid-argument exception, as the knots would decrease.
    void SetRange(double a, double b);
    void Shift(double d);
    // Multiplies every knot by f; a negative f (or a NaN) raises the
    // invalid-argument exception.
    void Scale(double f);
    void Reverse();
    void Append(const CKnotenvektor& other, int i, double gap);
    void MoveSeamTo(double x);

    // Sorts the knots and merges values within KNOT_TOL; excess multiplicity
    // is moved KNOT_TOL higher. Returns 1 when nothing had to be moved.
    int Normalize();
    // Drops the array when the values equal the uniform pattern.
    void CheckUniform();

private:
    // Knot i of the uniform vector with the present order and counts.
    double UniformKnot(int i) const;
    // Offset of breakpoint 0 in the knot sequence.
    int BreakpointOffset() const { return m_Order == 0 ? 0 : m_Order - 1; }
    void AllocateKnots();
    // Replaces the array by one of at least m entries, keeping the values.
    void GrowArray(int m);
    void FreeKnots();
    friend void KnotsToSpanIndices(CKnotenvektor& v);

    BYTE m_bUniform = 1;
    BYTE m_Order = 0;
    int m_nSpans = 0;
    int m_nKnots = 0;
    int m_nCapacity = 0;
    std::unique_ptr<double[]> m_pKnots;
};

// Rewrites every explicit knot as the number of distinct values above the
// start parameter met up to it, so that the breakpoints become 0, 1, 2, ...
void KnotsToSpanIndices(CKnotenvektor& v);
