// Power-basis curves: conversion from and to Bezier chains, evaluation,
// coefficient scaling, reversal, splitting and trimming, box, transform,
// archive and copy.
#include <gtest/gtest.h>

#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/tests/SplineTestCurves.h"
#include "geometry/tests/BoxTestSupport.h"
#include "platform/CArchive.h"
#include "ArchiveRoundTrip.h"
#include "platform/CArray.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <cstring>
#include <random>
#include <memory>
#include <vector>

namespace {

// Bound for results that take little arithmetic, such as derivatives and rescaled coefficients.
// Points of a curve that was converted, split or transformed take the wider kShapeTol, while
// results built from exactly representable numbers are compared with ==.
constexpr double kCCpolyTol = 1e-12;
// Curves recomputed from their coefficients agree to rounding.
constexpr double kShapeTol = 1e-9;

using Bytes = std::vector<BYTE>;

// Turns both vectors into points so that the point comparison serves for derivatives and direction
// coefficients too.
void ExpectVec(const CVektor& a, const CVektor& b, double tol = kCCpolyTol)
{
    ExpectNear(CVertex(a), CVertex(b), tol);
}


// Two segments of degrees 3 and 2 over the breakpoints 0, 2, 2.5.
CCpoly TwoSegmentCurve()
{
    // Segment i has d[i] + 1 coefficients of its own, constant term first, so 4 + 3 = 7 are
    // needed. The local parameter u runs from 0 to 1 over a segment. At u = 1 segment 0 sums to
    // (0.5, 2.5, 0), which is the constant of segment 1, so the curve is continuous at parameter
    // 2. It ends at (2.5, 1.5, 1.5).
    const BYTE d[2] = {3, 2};
    const double knots[3] = {0.0, 2.0, 2.5};
    const CVertex a[7] = {CVertex(0, 0, 0), CVertex(1, 2, 0),  CVertex(-1, 0.5, 1), CVertex(0.5, 0, -1),
                          CVertex(0.5, 2.5, 0), CVertex(2, 0, 1), CVertex(0, -1, 0.5)};
    return CCpoly(2, d, knots, a);
}


TEST(CCpoly, PowerFormOfABezierCubic)
{
    // By hand: a0 = b0, a1 = 3(b1 - b0) = (3, 0, 0), a2 = 3(b0 - 2 b1 + b2) = (0, 3, 0) and a3 =
    // b3 - 3 b2 + 3 b1 - b0 = 0. The vanishing cubic coefficient is still stored, so the degree
    // stays 3 and the way back yields four points. These numbers convert exactly, hence the ==
    // comparisons.
    const CVertex b[4] = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 3, 0)};
    const CCseg chain(1, b, 3);
    const CCpoly poly(static_cast<const CGeo&>(chain));
    EXPECT_TRUE(poly.IsCpoly());
    EXPECT_TRUE(poly.IsSpline());
    EXPECT_EQ(SplinePoints(poly), (std::vector<CVertex>{CVertex(0, 0, 0), CVertex(3, 0, 0), CVertex(0, 3, 0),
                                                         CVertex(0, 0, 0)}));
    EXPECT_EQ(poly.GetPointAt(0.5), CVertex(1.5, 0.75, 0));
    EXPECT_EQ(chain.GetPointAt(0.5), CVertex(1.5, 0.75, 0));
    // A chain handed over as a spline is converted as well.
    const CCpoly fromSpline(static_cast<const CSpline&>(chain));
    EXPECT_EQ(SplinePoints(fromSpline), SplinePoints(poly));

    // And back: the Bezier chain of the power form has the same points.
    const CCseg back(poly);
    EXPECT_EQ(std::vector<CVertex>(back.m_pPoints.get(), back.m_pPoints.get() + back.m_PointCount),
              std::vector<CVertex>(b, b + 4));
}

TEST(CCpoly, ChainRoundTripKeepsKnotsAndShape)
{
    const CCseg chain = TestMixedChain();
    const CCpoly poly(static_cast<const CGeo&>(chain));
    EXPECT_EQ(poly.m_SegmentCount, 3);
    // Power-basis segments share no joint point: degrees 3, 3 and 1 take 4 + 4 + 2 = 10
    // coefficients, where the chain needs 3 + 3 + 1 + 1 = 8 points. Converting back has to merge
    // the joints again.
    EXPECT_EQ(poly.m_PointCount, 3 + 3 + 1 + 3);
    const CCseg back(poly);
    ASSERT_EQ(back.m_PointCount, chain.m_PointCount);
    for (int k = 0; k < chain.m_PointCount; ++k) {
        SCOPED_TRACE(k);
        ExpectNear(back.m_pPoints[k], chain.m_pPoints[k], kShapeTol);
    }
    // The spans are uneven, 0 to 0.5 to 2 to 3, so a wrong division by the span length would show:
    // 1.1 lies in the second span at u = (1.1 - 0.5) / 1.5 = 0.4.
    for (double t : {0.0, 0.25, 0.5, 1.1, 2.0, 2.7, 3.0}) {
        SCOPED_TRACE(t);
        ExpectNear(poly.GetPointAt(t), chain.GetPointAt(t), kShapeTol);
        EXPECT_EQ(back.m_Knots.GetBreakpoint(2), 2.0);
    }
    // NURBS form of the same curve.
    std::unique_ptr<CGeo> nurbs(poly.ToNurbs());
    ASSERT_NE(nurbs, nullptr);
    EXPECT_TRUE(nurbs->IsCnurb());
    for (double t : {0.0, 0.25, 1.1, 2.7, 3.0}) {
        SCOPED_TRACE(t);
        ExpectNear(nurbs->GetPointAt(t), chain.GetPointAt(t), kShapeTol);
    }
}

TEST(CCpoly, LineAndDerivatives)
{
    // The two points become a0 = start and a1 = end - start = (2, 4, 0). With degree 1 the tangent
    // is a1 everywhere and the second derivative is zero.
    const CCpoly line(CVertex(0, 0, 0), CVertex(2, 4, 0));
    EXPECT_EQ(line.GetPointAt(0.5), CVertex(1, 2, 0));
    for (double t : {0.0, 0.3, 1.0}) {
        SCOPED_TRACE(t);
        ExpectVec(line.GetTangentAt(t), CVektor(2, 4, 0));
        ExpectVec(line.SecondDerivativeAt(t), CVektor());
    }
    EXPECT_EQ(line.m_StartParam, 0.0);
    EXPECT_EQ(line.m_EndParam, 1.0);
    EXPECT_DOUBLE_EQ(line.GetLength(), std::sqrt(20.0));
    // A curved power-basis curve measures like its Bezier form, within the
    // chord tolerance of the lengths.
    const CCpoly curve2 = TwoSegmentCurve();
    EXPECT_NEAR(curve2.GetLength(), CCseg(curve2).GetLength(), 0.02);

    // Derivatives with respect to the local parameter, not the span length.
    const CCpoly curve = TwoSegmentCurve();
    // Takes the first derivative in d[0] and the second in d[1]. At parameter 1 they are (0.375,
    // 2.5, 0.25) and (-0.5, 1, -1); dividing by the span length 2 would halve the first and
    // quarter the second.
    CVektor d[2];
    curve.EvaluateDerivatives(1.0, d); // u = 0.5 in segment 0
    ExpectVec(d[0], CVektor(1 + 2 * (-1) * 0.5 + 3 * 0.5 * 0.25, 2 + 2 * 0.5 * 0.5 + 0, 0 + 2 * 1 * 0.5 - 3 * 0.25));
    ExpectVec(d[1], CVektor(2 * (-1) + 6 * 0.5 * 0.5, 2 * 0.5 + 0, 2 * 1 - 6 * 0.5));
    // 2.25 is the middle of the span from 2 to 2.5, so u = 0.5 in segment 1 and the point is (1.5,
    // 2.25, 0.625).
    EXPECT_EQ(curve.GetPointAt(2.25), CVertex(0.5 + 1 + 0, 2.5 + 0 - 0.25, 0 + 0.5 + 0.125));
    EXPECT_EQ(curve.GetDegreeAt(2.25), 2);
    // An index past the end is clamped to the last segment, so 7 reads segment 1.
    EXPECT_EQ(curve.GetSegmentDegree(7), 2);
    EXPECT_EQ(curve.GetMaxDegree(), 3);
    EXPECT_EQ(curve.GetDegreeSum(), 5);
    EXPECT_EQ(curve.GetKnotCount(), 3);
}

TEST(CCpoly, SegmentTableAndCoefficientAccess)
{
    const CCpoly curve = TwoSegmentCurve();
    EXPECT_EQ(curve.m_PointCount, 7);
    // The segment table points into the one coefficient array. Segment 0 takes four entries, so
    // segment 1 starts at offset 4.
    EXPECT_EQ(curve.m_ppSegmentPoints[1], curve.m_pPoints.get() + 4);
    EXPECT_EQ(curve.GetCoefficient(1, 0), CVertex(0.5, 2.5, 0));
    EXPECT_EQ(curve.GetCoefficient(0, 3), CVertex(0.5, 0, -1));
    std::unique_ptr<BYTE[]> degrees(curve.NewDegreeArray());
    EXPECT_EQ(degrees[0], 3);
    EXPECT_EQ(degrees[1], 2);

    // The array constructor: uniform knots, coefficients in order.
    CByteArray bytes;
    // Degrees 1 and 2 use up 2 + 3 coefficients. The knots become 0, 1, 2, so parameter 2 is u = 1
    // in segment 1, where its three coefficients simply add up to (1, 1, 1).
    bytes.Add(1);
    bytes.Add(2);
    CVertexArray coef;
    for (const CVertex& p : {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(0, 0, 1)})
        coef.Add(p);
    const CCpoly fromArrays(bytes, coef);
    EXPECT_EQ(fromArrays.m_SegmentCount, 2);
    EXPECT_EQ(fromArrays.m_EndParam, 2.0);
    EXPECT_EQ(fromArrays.GetPointAt(2.0), CVertex(1, 1, 1));
    EXPECT_EQ(SumOfByteArray(bytes), 3);
    EXPECT_EQ(SumOfBytes(2, bytes.GetData()), 3);

    // The weights are the factors of the coefficients, starting at a0 for the value, a1 for the
    // first derivative and a2 for the second, so 4, 3 and 2 entries count for degree 3. At u = 0.5
    // the derivative weights are 1, 2u, 3u² = 1, 1, 0.75 and the second ones 2, 6u = 2, 3.
    double w[5];
    PowerWeights(0.5, 3, w);
    EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{1, 0.5, 0.25, 0.125}));
    PowerDerivativeWeights(0.5, 3, w);
    EXPECT_EQ(std::vector<double>(w, w + 3), (std::vector<double>{1, 1, 0.75}));
    PowerSecondDerivativeWeights(0.5, 3, w);
    EXPECT_EQ(std::vector<double>(w, w + 2), (std::vector<double>{2, 3}));
}

TEST(CCpoly, CoefficientScaling)
{
    CCpoly curve = TwoSegmentCurve();
    const auto before = SplinePoints(curve);
    curve.NormalizeCoefficients();
    // Segment 0 spans 2: a_j * 2^j; a0 unchanged.
    EXPECT_EQ(curve.GetCoefficient(0, 0), before[0]);
    EXPECT_EQ(curve.GetCoefficient(0, 3), CVertex(4, 0, -8));
    // Segment 1 spans 0.5, so its a2 is multiplied by 0.5² = 0.25. A span below 1 shrinks the
    // higher coefficients where segment 0 enlarges them. ScaleCoefficientsToSpans divides by the
    // same powers and so undoes this.
    EXPECT_EQ(curve.GetCoefficient(1, 2), CVertex(0, -0.25, 0.125));
    curve.ScaleCoefficientsToSpans();
    const auto after = SplinePoints(curve);
    for (size_t k = 0; k < before.size(); ++k) {
        SCOPED_TRACE(k);
        ExpectNear(after[k], before[k], kCCpolyTol);
    }

    // A span without length is left alone rather than scaled to infinity.
    const BYTE d2[2] = {2, 1};
    const double flat[3] = {0.0, 1.0, 1.0};
    const CVertex a2[5] = {CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(5, 5, 5)};
    // Segment 1 runs from 1 to 1. Multiplying its a1 by the zero span would wipe it out as surely
    // as dividing would overflow it, so both calls must leave (5, 5, 5) alone. Segment 0 spans 1
    // and does not change either.
    CCpoly degenerate(2, d2, flat, a2);
    degenerate.ScaleCoefficientsToSpans();
    EXPECT_EQ(degenerate.GetCoefficient(1, 1), CVertex(5, 5, 5));
    degenerate.NormalizeCoefficients();
    EXPECT_EQ(SplinePoints(degenerate), std::vector<CVertex>(a2, a2 + 5));

    // Spans of length 1 change nothing.
    const CVertex b[4] = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 3, 0)};
    CCpoly unit(static_cast<const CGeo&>(CCseg(1, b, 3)));
    const auto unitBefore = SplinePoints(unit);
    unit.NormalizeCoefficients();
    EXPECT_EQ(SplinePoints(unit), unitBefore);
    unit.ScaleCoefficientsToSpans();
    EXPECT_EQ(SplinePoints(unit), unitBefore);
}

TEST(CCpoly, ReverseSplitAndTrimKeepTheCurve)
{
    const CCpoly original = TwoSegmentCurve();
    const double params[] = {0.0, 0.3, 1.0, 1.9, 2.0, 2.2, 2.5};

    CCpoly reversed = original;
    // The range stays 0 to 2.5 and the segments swap places, so the degree 2 piece comes first.
    // Power coefficients belong to one direction of travel and must be recomputed for 1 - u, which
    // is why two reversals are compared within a tolerance.
    reversed.Reverse();
    EXPECT_EQ(reversed.m_StartParam, 0.0);
    EXPECT_EQ(reversed.m_EndParam, 2.5);
    EXPECT_EQ(reversed.GetSegmentDegree(0), 2);
    ExpectNear(reversed.GetStartPoint(), original.GetEndPoint(), kShapeTol);
    for (double t : params) {
        SCOPED_TRACE(t);
        ExpectNear(reversed.GetPointAt(2.5 - t), original.GetPointAt(t), kShapeTol);
    }
    reversed.Reverse();
    for (size_t k = 0; k < size_t(original.m_PointCount); ++k)
        ExpectNear(reversed.m_pPoints[k], original.m_pPoints[k], kShapeTol);

    CCpoly split = original;
    split.InsertBreakpoint(0.5);
    split.InsertBreakpoint(2.4);
    EXPECT_EQ(split.m_SegmentCount, 4);
    // A split gives the new segment a full set of coefficients: 4 for the cut in the cubic, 3 for
    // the cut in the quadratic.
    EXPECT_EQ(split.m_PointCount, 7 + 4 + 3);
    EXPECT_EQ(split.m_Knots.GetBreakpoint(1), 0.5);
    for (double t : params) {
        SCOPED_TRACE(t);
        ExpectNear(split.GetPointAt(t), original.GetPointAt(t), kShapeTol);
    }
    // Outside the open range and at a breakpoint nothing happens.
    for (double t : {0.0, 2.0, 2.5, 3.0}) {
        CCpoly same = original;
        same.InsertBreakpoint(t);
        EXPECT_EQ(same.m_SegmentCount, 2);
    }

    CCpoly trimmed = original;
    // Both cuts fall inside a segment, leaving 0.5 to 2 and 2 to 2.25. The kept piece is not
    // shifted to 0, so old parameters still find the same points.
    trimmed.TrimToRange(0.5, 2.25);
    EXPECT_EQ(trimmed.m_SegmentCount, 2);
    EXPECT_EQ(trimmed.m_StartParam, 0.5);
    EXPECT_EQ(trimmed.m_EndParam, 2.25);
    ExpectNear(trimmed.GetStartPoint(), original.GetPointAt(0.5), kShapeTol);
    ExpectNear(trimmed.GetEndPoint(), original.GetPointAt(2.25), kShapeTol);
    ExpectNear(trimmed.GetPointAt(1.3), original.GetPointAt(1.3), kShapeTol);
}

TEST(CCpoly, DegreeElevationKeepsTheCurve)
{
    CCpoly curve = TwoSegmentCurve();
    const CCpoly original = curve;
    // Going from degree 2 to 4 adds two coefficients, 7 + 2 = 9. The sample at 0.5 checks that
    // segment 0 is unaffected.
    curve.ElevateSegmentDegree(1, 4);
    EXPECT_EQ(curve.GetSegmentDegree(1), 4);
    EXPECT_EQ(curve.m_PointCount, 9);
    for (double t : {0.5, 2.1, 2.4}) {
        SCOPED_TRACE(t);
        ExpectNear(curve.GetPointAt(t), original.GetPointAt(t), kShapeTol);
    }
}

TEST(CCpoly, BoxHoldsTheWholeCurve)
{
    const CVertex b[4] = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 3, 0)};
    const CCpoly cubic(static_cast<const CGeo&>(CCseg(1, b, 3)));
    const CBox3D box = cubic.GetBoundingBox();
    // The curve is x = 3u, y = 3u², so its extent is exactly 0 to 3 in both directions and flat in
    // z.
    EXPECT_TRUE(boxtest::BoxIs(box, 0, 3, 0, 3, 0, 0));

    const CCpoly curve = TwoSegmentCurve();
    const CBox3D big = curve.GetBoundingBox();
    for (int k = 0; k <= 50; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(big.Contains(curve.GetPointAt(2.5 * k / 50)));
    }
}

TEST(CCpoly, TransformMovesOnlyThePoints)
{
    CCpoly curve = TwoSegmentCurve();
    const CCpoly original = curve;
    CTransMatrix m;
    m.ApplyTranslation(CVektor(1, -2, 3));
    m.ApplyRotation(CVektor(0, 0, 1), 0.7);
    // The curve is a0 + a1 u + ..., so the translation may enter through a0 alone. Added to a1 as
    // well, it would move a point by an extra share of u.
    curve.Transform(m);
    // Higher coefficients are directions: turned, not moved.
    ExpectVec(CVektor(curve.GetCoefficient(0, 1)), m.TransformVector(CVektor(original.GetCoefficient(0, 1))));
    for (double t : {0.0, 1.3, 2.4}) {
        SCOPED_TRACE(t);
        ExpectNear(curve.GetPointAt(t), m.TransformPoint(original.GetPointAt(t)), kShapeTol);
    }
}

TEST(CCpoly, CopyGeoAndAssignment)
{
    const CCpoly curve = TwoSegmentCurve();
    std::unique_ptr<CGeo> copy(CopyGeo(curve));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsCpoly());
    const auto& c = static_cast<const CCpoly&>(*copy);
    EXPECT_EQ(SplinePoints(c), SplinePoints(curve));
    // The copy's segment table must point into its own coefficients. Copied pointers would still
    // refer to the source and dangle once that is gone.
    EXPECT_EQ(c.m_ppSegmentPoints[1], c.m_pPoints.get() + 4);
    CCpoly assigned;
    assigned = curve;
    EXPECT_EQ(SplinePoints(assigned), SplinePoints(curve));
    EXPECT_EQ(assigned.GetPointAt(2.3), curve.GetPointAt(2.3));
}

TEST(CCpolyArchive, RoundTripAndDamagedRecords)
{
    CCpoly curve = TwoSegmentCurve();
    curve.m_Name = "spline";
    const Bytes bytes = ArchiveStore(&curve);
    const auto back = ArchiveLoad<CCpoly>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(SplinePoints(*back), SplinePoints(curve));
    EXPECT_EQ(back->GetSegmentDegree(0), 3);
    EXPECT_EQ(back->GetSegmentDegree(1), 2);
    EXPECT_EQ(back->m_Knots.GetBreakpoint(1), 2.0);
    EXPECT_EQ(back->m_Name, CString("spline"));
    EXPECT_EQ(back->GetPointAt(2.3), curve.GetPointAt(2.3));

    // The degree bytes end the record.
    struct Case {
        const char* name;
        BYTE lastDegree;
        size_t cut;
    };
    // The last byte is the degree of segment 1. With 1 in place of 2 the segments need 4 + 2 = 6
    // coefficients while the record holds 7. The truncated case keeps the right degree 2 and then
    // loses that byte.
    const Case cases[] = {{"degree sum too small", 1, 0}, {"degree above 16", 17, 0}, {"truncated", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = bytes;
        bad.back() = c.lastDegree;
        bad.resize(bad.size() - c.cut);
        EXPECT_THROW(ArchiveLoad<CCpoly>(bad), CArchiveException);
    }
}

TEST(CCpolyArchive, MutatedRecordsLoadOrFail)
{
    CCpoly curve = TwoSegmentCurve();
    const Bytes good = ArchiveStore(&curve);
    std::mt19937 rng(29);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes b = good;
        // Drawn in each round, though the overwriting rounds ignore it. The fixed seed makes a
        // failing round repeatable. The position is below the size, so a cut always removes at
        // least one byte.
        const size_t at = std::uniform_int_distribution<size_t>(0, b.size() - 1)(rng);
        switch (round % 3) {
        case 0:
            for (int k = 0; k < 3; ++k)
                b[std::uniform_int_distribution<size_t>(0, b.size() - 1)(rng)] = BYTE(rng());
            break;
        case 1:
            b.resize(at);
            break;
        default:
            b.insert(b.begin() + std::ptrdiff_t(at), BYTE(rng()));
        }
        SCOPED_TRACE(round);
        try {
            const auto c = ArchiveLoad<CCpoly>(b);
            if (!c)
                continue;
            ++loaded;
            // -1 and 10 lie outside the stored range, so evaluation has to cope with such
            // parameters on whatever knots the altered record produced.
            for (double t : {-1.0, 0.0, 0.7, 2.2, 10.0}) {
                (void)c->GetPointAt(t);
                (void)c->GetTangentAt(t);
                (void)c->SecondDerivativeAt(t);
            }
            (void)c->GetBoundingBox();
            c->Reverse();
            (void)ArchiveStore(c.get());
        } catch (const CArchiveException&) {
        }
    }
    // Without this the test would also pass if every altered record were refused and no loaded
    // curve were ever evaluated.
    EXPECT_GT(loaded, 0);
}

} // namespace
