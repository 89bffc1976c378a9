/*
 * Checks how curves turn themselves into the polylines kept for display. The arc tests call
 * UpdateDisplayCache, read the points back through m_pDisplayCache and compare them with the arc's
 * own ends and radius; one more draws an arc through CDC3D without building the cache first and
 * looks at what the recording device received. The spline tests put a subclass in place of the
 * real chain to see which sampling values UpdateDisplayCache passes to ToPolyline, then run a real
 * chain through the same call.
 */
#include "CDC3D.h"
#include "geometry/core/CDisplayCache.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double FLOAT_TOL = 1e-5; // floats of coordinates below 20

struct ArcCase {
    const char* name;
    CCircle arc;
    // Worked from the sweep: 90 degrees gives 90 / 3 + 2 = 32 and 180 degrees gives 180 / 3 + 2 =
    // 62, while the 2 degree arc has just its two ends.
    int points;      // in the cache: start, one interior point per started 3 degrees, end
    // The two half arcs share both end points and differ in the sign of the radius, so the side of
    // the middle point is what tells them apart.
    double midSideY; // sign of y of the middle point
};

} // namespace

TEST(ArcDisplayCache, OnePolylineWithAPointPerThreeDegreesOnTheArc)
{
    const ArcCase cases[] = {
        {"quarter, counter-clockwise", CCircle(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(0, 10, 0), 10.0), 32,
         1.0},
        {"half, clockwise", CCircle(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(-10, 0, 0), -10.0), 62, -1.0},
        {"half, counter-clockwise", CCircle(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(-10, 0, 0), 10.0), 62,
         1.0},
        {"under 3 degrees", CCircle(CVertex(0, 0, 0), 10.0, 0.0, 2.0 * M_PI / 180.0), 2, 1.0},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCircle arc(c.arc);
        arc.UpdateDisplayCache();
        const CDisplayCache* cache = arc.m_pDisplayCache;
        ASSERT_NE(cache, nullptr);
        ASSERT_EQ(cache->GetPolylineCount(), 1u);
        ASSERT_EQ(cache->GetPointCount(), c.points);
        const CVertex first = cache->GetPoint(0);
        const CVertex last = cache->GetPoint(c.points - 1);
        EXPECT_NEAR(first.x, arc.m_StartPoint.x, FLOAT_TOL);
        EXPECT_NEAR(first.y, arc.m_StartPoint.y, FLOAT_TOL);
        EXPECT_NEAR(last.x, arc.m_EndPoint.x, FLOAT_TOL);
        EXPECT_NEAR(last.y, arc.m_EndPoint.y, FLOAT_TOL);
        for (int i = 0; i < c.points; ++i) {
            const CVertex p = cache->GetPoint(i);
            // The centre is the origin in each case, so hypot is the distance from it; a clockwise
            // arc has a negative radius, hence fabs.
            EXPECT_NEAR(std::hypot(p.x, p.y), std::fabs(arc.m_Radius), FLOAT_TOL) << "point " << i;
        }
        // With two points the index 2 / 2 = 1 is already the end, so there is no middle to test.
        if (c.points > 2) {
            EXPECT_GT(cache->GetPoint(c.points / 2).y * c.midSideY, 0.0) << "the arc runs on its own side";
        }
    }
}

TEST(ArcDisplayCache, AnArcIsDrawnAsOnePolylineThroughTheDisplayContext)
{
    CRecordingDC device;
    CDC3D dc(&device);
    dc.m_matView[0][0] = dc.m_matView[1][1] = 100.0; // no two samples on one device point
    CCircle arc(CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(0, 10, 0), 10.0);
    dc.DrawGeo(&arc, FALSE);
    const auto& records = device.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, CDrawRecord::Kind::Polyline);
    ASSERT_EQ(records[0].points.size(), 32u);
    EXPECT_EQ(records[0].points.front().x, 1000);
    EXPECT_EQ(records[0].points.front().y, 0);
    EXPECT_EQ(records[0].points.back().x, 0);
    EXPECT_EQ(records[0].points.back().y, 1000);

    // A change of shape drops the cache; the next drawing builds it again.
    arc.Transform(CTransMatrix());
    EXPECT_EQ(arc.m_pDisplayCache, nullptr);
}

namespace {

// A Bezier chain of a given box that records the sampling it is asked for
// and answers a two-point polyline across its box.
class SampledChain : public CCseg {
public:
    explicit SampledChain(double width) : m_Box(CVertex(0, 0, 0), CVertex(width, 1, 0)) {}
    CBox3D GetBoundingBox() const override { return m_Box; }
    // m_Step takes the second argument and m_Limit the third, whatever the parameters are called
    // here.
    CVertexArray* ToPolyline(int count, double tolerance, double step) const override
    {
        m_Count = count;
        m_Step = tolerance;
        m_Limit = step;
        auto points = std::make_unique<CVertexArray>();
        points->Add(CVertex(m_Box.xmin, 0, 0));
        points->Add(CVertex(m_Box.xmax, 0, 0));
        return points.release();
    }

    CBox3D m_Box;
    // Starts at a value no case expects, so a missing call cannot pass for a count of 0; mutable
    // because ToPolyline is const.
    mutable int m_Count = -5;
    mutable double m_Step = 0.0;
    mutable double m_Limit = 0.0;
};

} // namespace

TEST(SplineDisplayCache, TheStepGrowsWithTheBoxAboveTheLeastStep)
{
    struct Case {
        const char* name;
        double width;
        double step;
    };
    // The expected step is width / 1000000 but at least 0.01: 50000 gives 0.05, while 20 would
    // give 0.00002 and is raised to 0.01.
    const Case cases[] = {
        {"50000 wide", 50000.0, 0.05},
        {"20 wide", 20.0, 0.01},
        {"10000 wide, exactly the least step", 10000.0, 0.01},
        {"20000 wide", 20000.0, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampledChain chain(c.width);
        chain.UpdateDisplayCache();
        EXPECT_EQ(chain.m_Count, 0);
        EXPECT_DOUBLE_EQ(chain.m_Step, c.step);
        EXPECT_DOUBLE_EQ(chain.m_Limit, 1000.0);
        ASSERT_NE(chain.m_pDisplayCache, nullptr);
        EXPECT_EQ(chain.m_pDisplayCache->GetPolylineCount(), 1u);
        EXPECT_EQ(chain.m_pDisplayCache->GetPointCount(), 2);
    }
}

TEST(SplineDisplayCache, ARealChainIsCachedAsOneCleanedPolylineOnTheCurve)
{
    const CVertex pts[4] = {CVertex(0, 0, 0), CVertex(1, 2, 0), CVertex(3, 2, 0), CVertex(4, 0, 0)};
    CCseg chain(1, pts, 3);
    chain.UpdateDisplayCache();
    const CDisplayCache* cache = chain.m_pDisplayCache;
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->GetPolylineCount(), 1u);
    // At its middle the curve is (3 * 2 + 3 * 2) / 8 = 1.5 high, so cleaning cannot reduce it to
    // its two ends.
    ASSERT_GT(cache->GetPointCount(), 2);
    const CVertex first = cache->GetPoint(0);
    const CVertex last = cache->GetPoint(cache->GetPointCount() - 1);
    EXPECT_NEAR(first.x, 0.0, FLOAT_TOL);
    EXPECT_NEAR(last.x, 4.0, FLOAT_TOL);
    EXPECT_NEAR(last.y, 0.0, FLOAT_TOL);
}
