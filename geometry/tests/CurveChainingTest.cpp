// Chaining curves at their nearest ends, reversing chains of curves, and the
// joins of chains and splines that the chaining builds on.
#include <gtest/gtest.h>

#include "geometry/curves/CurveChaining.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/tests/SplineTestCurves.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"

#include <memory>
#include <vector>

namespace {

// A cubic from a to b bulging to the left by h.
CCseg* Arc(const CVertex& a, const CVertex& b, double h)
{
    // The inner control points are the end points moved by h along +y, whichever way the curve
    // runs, and their z is fixed at 0. With both ends at the same y, the curve rises to 0.75 h at
    // its middle.
    const CVertex p[4] = {a, CVertex(a.x, a.y + h, 0), CVertex(b.x, b.y + h, 0), b};
    return new CCseg(1, p, 3);
}


// Deletes whatever the array holds when the scope ends. As the array is read only then, this also
// covers joined curves that ChainCurves has put in place of the ones added by the test.
struct OwnedArray {
    CObArray a;
    ~OwnedArray()
    {
        for (INT_PTR i = 0; i < a.GetSize(); ++i)
            delete a.GetAt(i);
    }
};

TEST(ChainCurves, JoinsWithinTheGapOnly)
{
    struct Case {
        const char* name;
        double gap;
        int curvesLeft;
    };
    // The limit of 1 is inclusive. The middle case hits it exactly, because 2 + 1.0 is represented
    // without rounding.
    const Case cases[] = {{"0.9 apart", 0.9, 1}, {"exactly 1", 1.0, 1}, {"1.5 apart", 1.5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedArray curves;
        curves.a.Add(Arc(CVertex(0, 0, 0), CVertex(2, 0, 0), 1));
        curves.a.Add(Arc(CVertex(2 + c.gap, 0, 0), CVertex(5, 0, 0), 1));
        ChainCurves(curves.a);
        ASSERT_EQ(curves.a.GetSize(), c.curvesLeft);
        if (c.curvesLeft == 1) {
            const auto* joined = dynamic_cast<const CCseg*>(curves.a.GetAt(0));
            ASSERT_NE(joined, nullptr);
            // The gap is bridged by a straight segment of one parameter unit.
            EXPECT_EQ(joined->m_SegmentCount, 3);
            EXPECT_EQ(joined->GetSegmentDegree(1), 1);
            // The arcs and the bridge take one unit each. The bridge gets a full unit for a gap of
            // 0.9 as well, so its parameter length does not follow its geometric length.
            EXPECT_EQ(SplineBreakpoints(*joined), (std::vector<double>{0, 1, 2, 3}));
            EXPECT_EQ(joined->GetStartPoint(), CVertex(0, 0, 0));
            EXPECT_EQ(joined->GetEndPoint(), CVertex(5, 0, 0));
        }
    }
}

TEST(ChainCurves, OrientsEveryEndPair)
{
    // Curve A runs (0,0)-(2,0); B touches one of A's ends with one of its own.
    struct Case {
        const char* name;
        CVertex b0, b1;
        CVertex start, end;
    };
    // Each row lists the ends of B and then the expected ends of the joined curve. A keeps its
    // direction throughout, while B is appended or put in front, and reversed where needed. In
    // "start to start", B is reversed and placed first, so the result runs from (-3, 1) to (2, 0).
    const Case cases[] = {
        {"end to start", CVertex(2, 0, 0), CVertex(4, 1, 0), CVertex(0, 0, 0), CVertex(4, 1, 0)},
        {"end to end", CVertex(4, 1, 0), CVertex(2, 0, 0), CVertex(0, 0, 0), CVertex(4, 1, 0)},
        {"start to end", CVertex(-3, 1, 0), CVertex(0, 0, 0), CVertex(-3, 1, 0), CVertex(2, 0, 0)},
        {"start to start", CVertex(0, 0, 0), CVertex(-3, 1, 0), CVertex(-3, 1, 0), CVertex(2, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedArray curves;
        curves.a.Add(Arc(CVertex(0, 0, 0), CVertex(2, 0, 0), 1));
        curves.a.Add(Arc(c.b0, c.b1, 0.5));
        ChainCurves(curves.a);
        ASSERT_EQ(curves.a.GetSize(), 1);
        const auto* joined = dynamic_cast<const CCseg*>(curves.a.GetAt(0));
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->m_SegmentCount, 2);
        // Two cubics have four control points each; the common end is stored once, so 4 + 4 - 1 =
        // 7. A bridge would have shown up as a third segment.
        EXPECT_EQ(joined->m_PointCount, 7);
        EXPECT_EQ(joined->GetStartPoint(), c.start);
        EXPECT_EQ(joined->GetEndPoint(), c.end);
    }
}

TEST(ChainCurves, ChainsSeveralCurvesAndLeavesOthers)
{
    OwnedArray curves;
    // The pieces cover x from 4 to 6, 0 to 2, 20 to 22 and 4 back to 2. The first two are 2 apart,
    // beyond the gap limit, and become connected only through the last one, which runs against
    // them.
    curves.a.Add(Arc(CVertex(4, 0, 0), CVertex(6, 0, 0), 1));
    curves.a.Add(Arc(CVertex(0, 0, 0), CVertex(2, 0, 0), 1));
    curves.a.Add(Arc(CVertex(20, 0, 0), CVertex(22, 0, 0), 1));
    curves.a.Add(Arc(CVertex(4, 0, 0), CVertex(2, 0, 0), 1));
    ChainCurves(curves.a);
    ASSERT_EQ(curves.a.GetSize(), 2);
    // The far curve stays first; the chain of three is appended.
    EXPECT_EQ(dynamic_cast<const CGeo*>(curves.a.GetAt(0))->GetStartPoint(), CVertex(20, 0, 0));
    const auto* chain = dynamic_cast<const CSpline*>(curves.a.GetAt(1));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->m_SegmentCount, 3);
    const CVertex s = chain->GetStartPoint();
    const CVertex e = chain->GetEndPoint();
    // Either direction of the finished chain is accepted, since it depends on which curve the
    // chaining starts from.
    EXPECT_TRUE((s == CVertex(0, 0, 0) && e == CVertex(6, 0, 0)) || (s == CVertex(6, 0, 0) && e == CVertex(0, 0, 0)));
}

TEST(ChainCurves, PowerBasisCurvesJoinAndNothingIsLost)
{
    OwnedArray curves;
    curves.a.Add(Arc(CVertex(0, 0, 0), CVertex(2, 0, 0), 1));
    // Starts 0.5 after the end of the arc, which is close enough to be bridged.
    curves.a.Add(new CCpoly(CVertex(2.5, 0, 0), CVertex(4, 1, 0)));
    // A spline without a Bezier form stays as it is.
    curves.a.Add(new CSpline());
    ChainCurves(curves.a);
    // The empty spline ends up at index 0, and the joined curve is appended behind it.
    ASSERT_EQ(curves.a.GetSize(), 2);
    EXPECT_FALSE(dynamic_cast<const CGeo*>(curves.a.GetAt(0))->IsCseg());
    const auto* joined = dynamic_cast<const CCseg*>(curves.a.GetAt(1));
    ASSERT_NE(joined, nullptr);
    // The cubic arc, the straight bridge and the converted line, in that order.
    EXPECT_EQ(SplineDegrees(*joined), (std::vector<int>{3, 1, 1}));
    EXPECT_EQ(joined->GetEndPoint(), CVertex(4, 1, 0));
}

TEST(ReverseChain, ReversesCurvesAndOrder)
{
    OwnedArray curves;
    curves.a.Add(Arc(CVertex(0, 0, 0), CVertex(1, 0, 0), 1));
    curves.a.Add(Arc(CVertex(1, 0, 0), CVertex(2, 0, 0), 1));
    curves.a.Add(Arc(CVertex(2, 0, 0), CVertex(3, 0, 0), 1));
    // Both the order of the entries and the direction of each curve are turned, so the result
    // still runs head to tail: 3 to 2, 2 to 1, 1 to 0.
    ReverseChain(curves.a);
    for (INT_PTR i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* c = dynamic_cast<const CGeo*>(curves.a.GetAt(i));
        EXPECT_EQ(c->GetStartPoint(), CVertex(3.0 - i, 0, 0));
        EXPECT_EQ(c->GetEndPoint(), CVertex(2.0 - i, 0, 0));
    }

    // The list refers to the same curve objects, so reversing it turns them back and the sequence
    // runs from 0 to 3 again.
    CObList list;
    for (INT_PTR i = 0; i < 3; ++i)
        list.AddTail(curves.a.GetAt(i));
    ReverseChainList(list);
    int k = 0;
    // GetNext moves pos forward, so the loop header only has to count. The check of k afterwards
    // shows that all three entries were visited.
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr; ++k) {
        SCOPED_TRACE(k);
        const auto* c = dynamic_cast<const CGeo*>(list.GetNext(pos));
        EXPECT_EQ(c->GetStartPoint(), CVertex(k, 0, 0));
        EXPECT_EQ(c->GetEndPoint(), CVertex(k + 1, 0, 0));
    }
    EXPECT_EQ(k, 3);
    list.RemoveAll();
}

TEST(JoinChains, MeetReverseBridgeAndNull)
{
    const std::unique_ptr<CCseg> a(Arc(CVertex(0, 0, 0), CVertex(2, 0, 0), 1));
    // B over [0, 2] with two segments, so its first span length shows.
    const BYTE d[2] = {3, 1};
    // The spans are 0.5 and 1.5 long, unequal on purpose so that a mix-up of the two changes the
    // breakpoints. Degrees 3 and 1 need 3 + 1 + 1 = 5 control points, the joint being shared.
    const double knots[3] = {0.0, 0.5, 2.0};
    const CVertex pb[5] = {CVertex(2, 0, 0), CVertex(2, -1, 0), CVertex(3, -1, 0), CVertex(3, 0, 0),
                           CVertex(4, 0, 0)};
    const CCseg b(2, d, knots, pb);

    const CCseg meet(a.get(), &b);
    EXPECT_EQ(meet.m_SegmentCount, 3);
    EXPECT_EQ(meet.m_PointCount, 4 + 5 - 1);
    // The second curve is shifted to begin where the first ends, at 1, and keeps its span lengths:
    // 1 + 0.5 = 1.5 and 1.5 + 1.5 = 3.
    EXPECT_EQ(SplineBreakpoints(meet), (std::vector<double>{0, 1, 1.5, 3}));
    EXPECT_EQ(meet.GetEndPoint(), CVertex(4, 0, 0));
    EXPECT_EQ(meet.GetPointAt(1.5), CVertex(3, 0, 0));

    CCseg bReversed = b;
    bReversed.Reverse();
    // The reversed curve meets the first one with its end, so the constructor has to take it
    // backwards. The degrees then come out as 3 and 1 again, as in b.
    const CCseg reversed(a.get(), &bReversed);
    EXPECT_EQ(reversed.m_SegmentCount, 3);
    EXPECT_EQ(reversed.m_PointCount, 8);
    EXPECT_EQ(reversed.GetSegmentDegree(1), 3);
    EXPECT_EQ(reversed.GetSegmentDegree(2), 1);
    EXPECT_EQ(reversed.GetEndPoint(), CVertex(4, 0, 0));

    const std::unique_ptr<CCseg> far(Arc(CVertex(3, 0, 0), CVertex(5, 0, 0), 1));
    const CCseg bridged(a.get(), far.get());
    EXPECT_EQ(bridged.m_SegmentCount, 3);
    // The bridge adds a segment but no control points, as its ends are the last point of one arc
    // and the first of the other: 4 + 4 = 8.
    EXPECT_EQ(bridged.m_PointCount, 8);
    EXPECT_EQ(SplineBreakpoints(bridged), (std::vector<double>{0, 1, 2, 3}));
    // The bridge covers the parameters 1 to 2, so 1.5 is the middle between x = 2 and x = 3.
    EXPECT_EQ(bridged.GetPointAt(1.5), CVertex(2.5, 0, 0));

    // A missing second curve leaves just the first. With both missing, the constructor gives a
    // curve without segments, while JoinCurves returns null.
    const CCseg onlyA(a.get(), nullptr);
    EXPECT_EQ(onlyA.m_PointCount, 4);
    EXPECT_EQ(onlyA.GetEndPoint(), CVertex(2, 0, 0));
    const CCseg none(nullptr, nullptr);
    EXPECT_EQ(none.m_SegmentCount, 0);
    EXPECT_EQ(JoinCurves(nullptr, nullptr), nullptr);
}

TEST(JoinCurves, BezierUnlessRational)
{
    const std::unique_ptr<CCseg> chain(Arc(CVertex(0, 0, 0), CVertex(2, 0, 0), 1));
    // A NURBS line without weights that matter can be written in Bezier form, so the join remains
    // a Bezier chain.
    const CCnurb straight(CVertex(2, 0, 0), CVertex(4, 0, 0));
    std::unique_ptr<CSpline> joined(JoinCurves(chain.get(), &straight));
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->IsCseg());
    EXPECT_EQ(joined->m_SegmentCount, 2);
    EXPECT_EQ(joined->GetEndPoint(), CVertex(4, 0, 0));

    // A rational quarter circle makes the join a NURBS curve.
    const CCnurb quarter(CVertex(4, 1, 0), -0.5 * 3.141592653589793, 0.0, 1.0);
    ASSERT_TRUE(quarter.IsRational());
    std::unique_ptr<CSpline> rational(JoinCurves(joined.get(), &quarter));
    ASSERT_NE(rational, nullptr);
    EXPECT_TRUE(rational->IsCnurb());
    EXPECT_NEAR(rational->GetEndPoint().x, 5.0, 1e-12);
    EXPECT_NEAR(rational->GetEndPoint().y, 1.0, 1e-12);
}

} // namespace
