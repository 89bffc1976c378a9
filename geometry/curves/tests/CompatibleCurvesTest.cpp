// Curves made compatible: one class, one range, shared breakpoints and
// segment degrees, equal segment counts.
#include <gtest/gtest.h>

#include "geometry/primitives/CEdge.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CurveFitting.h"
#include "geometry/curves/tests/SplineTestCurves.h"

#include <memory>
#include <vector>

namespace {

// Each test builds short cubic chains or other simple curves, passes an array of pointers to one
// of the matching functions, and then inspects the same array. Curves in a CSpline array are
// changed in place, while entries of a CGeo array can be replaced by new objects, which decides
// how each test owns its curves. Where shape matters, points are compared with copies made before
// the call or with coordinates known in advance.
constexpr double kCompatibleCurvesShapeTol = 1e-9;


// A uniform chain of n cubics along a wave.
CCseg* Wave(int n, double y)
{
    // Neighbouring cubics share an end point, so n segments need 3n + 1 points. For n = 2 these
    // are x = 0 to 6, with points 1 and 4 lifted by 1 above y.
    std::vector<CVertex> p;
    for (int k = 0; k <= 3 * n; ++k)
        p.emplace_back(k, y + ((k % 3) == 1 ? 1.0 : 0.0), 0.0);
    return new CCseg(n, p.data(), 3);
}

// The destructor deletes whatever the array holds at scope exit, so replacement curves are freed
// too. A unique_ptr per curve would keep the old address after a replacement.
struct Owned {
    std::vector<CGeo*> geos;
    ~Owned()
    {
        for (CGeo* g : geos)
            delete g;
    }
};

TEST(MakeCurvesCompatible, TwoAndThreeSegmentsGiveFourAndFour)
{
    Owned curves;
    curves.geos = {Wave(2, 0), Wave(3, 5)};
    // Copies must be made before the call, because they preserve the old shape and parameter range
    // for the comparison below.
    const std::unique_ptr<CCseg> a(new CCseg(*static_cast<CCseg*>(curves.geos[0])));
    const std::unique_ptr<CCseg> b(new CCseg(*static_cast<CCseg*>(curves.geos[1])));
    MakeCurvesCompatible(curves.geos.data(), 2);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(curves.geos[size_t(c)]->IsCseg());
        const auto& s = static_cast<const CSpline&>(*curves.geos[size_t(c)]);
        EXPECT_EQ(s.m_SegmentCount, 4);
        // Two segments split the unit range at 1/2 and three split it at 1/3 and 2/3. Together
        // that gives three inner breakpoints, hence four segments, renumbered to whole parameters.
        EXPECT_EQ(SplineBreakpoints(s), (std::vector<double>{0, 1, 2, 3, 4}));
        EXPECT_EQ(s.m_StartParam, 0.0);
        EXPECT_EQ(s.m_EndParam, 4.0);
    }
    // The merged breakpoints 1/3, 1/2, 2/3 of [0, 1], on the old curves.
    const auto& na = static_cast<const CSpline&>(*curves.geos[0]);
    const auto& nb = static_cast<const CSpline&>(*curves.geos[1]);
    const double old[5] = {0.0, 1.0 / 3, 0.5, 2.0 / 3, 1.0};
    for (int k = 0; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // The copies still run over [0, 2] and [0, 3], so the unit fractions are scaled by 2 and
        // 3. At k = 1 the old parameters are 2/3 and 1.
        ExpectNear(na.GetPointAt(k), a->GetPointAt(2 * old[k]), kCompatibleCurvesShapeTol);
        ExpectNear(nb.GetPointAt(k), b->GetPointAt(3 * old[k]), kCompatibleCurvesShapeTol);
    }
}

TEST(MakeCurvesCompatible, NurbsCaseReplacesEntries)
{
    Owned curves;
    const CVertex p[4] = {CVertex(0, 1, 0), CVertex(1, 2, 0), CVertex(2, 2, 0), CVertex(3, 1, 0)};
    const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
    CGeo* edge = new CEdge(CVertex(0, 0, 0), CVertex(3, 0, 0));
    // Two spans of order 3 take 2 + 3 - 1 = 4 points and 4 + 3 = 7 knots.
    curves.geos = {edge, new CCnurb(2, 3, knots, nullptr, p, CString())};
    MakeCurvesCompatible(curves.geos.data(), 2);
    // The edge was replaced by a NURBS curve of the same order and spans.
    ASSERT_NE(curves.geos[0], edge);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        // This check must be fatal, since the cast below is valid only for a CCnurb.
        ASSERT_TRUE(curves.geos[size_t(c)]->IsCnurb());
        const auto& n = static_cast<const CCnurb&>(*curves.geos[size_t(c)]);
        EXPECT_EQ(n.m_Order, 3);
        EXPECT_EQ(n.m_SegmentCount, 2);
        EXPECT_EQ(n.m_PointCount, 4);
    }
    // Uniform knots over [0, 2]; the range follows, so the ends stay.
    ExpectNear(curves.geos[0]->GetPointAt(1.0), CVertex(1.5, 0, 0), kCompatibleCurvesShapeTol);
    ExpectNear(curves.geos[0]->GetEndPoint(), CVertex(3, 0, 0), kCompatibleCurvesShapeTol);
    ExpectNear(curves.geos[1]->GetEndPoint(), CVertex(3, 1, 0), kCompatibleCurvesShapeTol);
}

TEST(MakeCurvesCompatible, SplineArrayAndEqualCurvesStay)
{
    std::unique_ptr<CCseg> a(Wave(2, 0)), b(Wave(2, 3));
    // The unique_ptrs keep ownership, which works only while the call leaves the array's pointers
    // unchanged.
    CSpline* arr[2] = {a.get(), b.get()};
    MakeCurvesCompatible(arr, 2);
    EXPECT_EQ(arr[0], a.get());
    EXPECT_EQ(arr[1], b.get());
    EXPECT_EQ(SplineBreakpoints(*a), (std::vector<double>{0, 1, 2}));
}

TEST(MatchSegmentDegrees, RaisesTheStraightChain)
{
    std::unique_ptr<CCseg> line(new CCseg(CVertex(0, 0, 0), CVertex(3, 3, 0)));
    std::unique_ptr<CCseg> cubic(Wave(1, 0));
    CSpline* arr[2] = {line.get(), cubic.get()};
    MatchSegmentDegrees(arr, 2);
    EXPECT_EQ(line->GetSegmentDegree(0), 3);
    EXPECT_EQ(line->m_PointCount, 4);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Raising a line to degree 3 spaces its control points at thirds, here (0,0), (1,1), (2,2)
        // and (3,3).
        ExpectNear(line->m_pPoints[k], CVertex(k, k, 0), 1e-12);
    }
}

TEST(MakeSegmentCountsEqual, FillsUpToTheLargestCount)
{
    std::unique_ptr<CCseg> a(Wave(1, 0)), b(Wave(3, 2)), c(Wave(2, 4));
    CSpline* arr[3] = {a.get(), b.get(), c.get()};
    MakeSegmentCountsEqual(arr, 3);
    for (CSpline* s : arr) {
        EXPECT_EQ(s->m_SegmentCount, 3);
        EXPECT_EQ(SplineBreakpoints(*s), (std::vector<double>{0, 1, 2, 3}));
    }
}

TEST(SpreadBreakpointsCompatible, AlignsCurvesAndKeepsShape)
{
    std::unique_ptr<CCseg> a(Wave(2, 0)), b(Wave(3, 5));
    const CCseg a0(*a), b0(*b);
    CSpline* arr[2] = {a.get(), b.get()};
    MakeCurvesCompatibleUnitRange(arr, 2);
    EXPECT_EQ(a->m_SegmentCount, b->m_SegmentCount);
    // Merging cannot go below the larger initial count, 3.
    EXPECT_GE(a->m_SegmentCount, 3);
    ExpectNear(a->GetEndPoint(), a0.GetEndPoint(), kCompatibleCurvesShapeTol);
    ExpectNear(b->GetEndPoint(), b0.GetEndPoint(), kCompatibleCurvesShapeTol);

    std::unique_ptr<CCseg> c(Wave(2, 0)), d(Wave(4, 5));
    CSpline* byLength[2] = {c.get(), d.get()};
    MakeCurvesCompatibleByLength(byLength, 2, 0.01, 0, 0);
    EXPECT_EQ(c->m_SegmentCount, d->m_SegmentCount);

    std::unique_ptr<CCseg> e(Wave(2, 0)), f(Wave(3, 5));
    CSpline* byTurning[2] = {e.get(), f.get()};
    MakeCurvesCompatibleByTurning(byTurning, 2, 0.01, 0, 0);
    EXPECT_EQ(e->m_SegmentCount, f->m_SegmentCount);
}

} // namespace
