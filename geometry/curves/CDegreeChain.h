// What the Bezier chain (CCseg) and the power-basis chain (CCpoly) share:
// one degree byte per segment and a knot vector of order 0 whose n + 1
// breakpoints bound the n segments. The class only keeps that bookkeeping;
// it is no runtime class of its own (the two chains register as splines).
#pragma once

#include "geometry/curves/CSpline.h"

#include <memory>
#include <vector>

class CByteArray;

// Sum of the n degree bytes (the point count of a chain is this + 1).
int SumDegrees(int n, const BYTE* degrees);
int SumDegreeBytes(const CByteArray& degrees);

class CDegreeChain : public CSpline {
public:
    // One degree byte per segment (null while the chain is empty).
    std::unique_ptr<BYTE[]> m_pDegrees;

    // The degree of segment i, clamped to the chain (0 for an empty chain).
    int GetSegmentDegree(int i) const override;
    int GetDegreeAt(double t) const override;
    // The n + 1 breakpoints.
    int GetKnotCount() const override;
    int GetDegreeSum() const override;
    int GetMaxDegree() const override;
    // Uniform breakpoints 0 .. n, the range set to the whole vector.
    void ResetKnots() override;
    // A copy of the degree bytes (the caller owns it), or null when empty.
    BYTE* NewDegreeArray() const override;

protected:
    // Ignored outside the chain.
    void SetSegmentDegree(int i, int degree) override;
    CDegreeChain() = default;
    // The spline part and a copy of the source's degree bytes.
    explicit CDegreeChain(const CSpline& src);
    ~CDegreeChain() override;

    // The first step of trimming the chain to [a, b]: breakpoints are
    // inserted at a and b, and the segments first to last - 1 with their
    // breakpoints make the trimmed chain. False when the chain already is
    // [a, b] or nothing of it lies between.
    bool SpansBetween(double a, double b, int* first, int* last, std::vector<double>* knots);
};
