// Intersections of a surface with a line, a segment against a strip, and a
// second surface.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "CBezSurf.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CLine.h"

#include <chrono>
#include <memory>

namespace {

using LineMember = CVertex (CSurface::*)(const CGeo&, const CBox2D&, double) const;
// Each entry pairs a label for SCOPED_TRACE with a member pointer, so the tests run the same input
// through all four line intersections and a failure names the one that broke. A new variant joins
// both line tests by being added here, provided it has the LineMember signature.
const struct {
    const char* name;
    LineMember member;
} LINE_MEMBERS[] = {{"cell", &CSurface::IntersectLineCell},
                    {"iterated", &CSurface::IntersectLine},
                    {"recursive", &CSurface::IntersectLineRecursive},
                    {"boxed", &CSurface::IntersectLineBoxed}};

// One bilinear patch on which u equals x and v equals y, so expected parameters can be read
// straight off the model coordinates.
std::unique_ptr<CBezSurf> Flat()
{
    return bezier_test::Grid(1, 1, 2, 2, bezier_test::Plane);
}

} // namespace

TEST(SurfaceIntersect, FlatCellIsSolvedExactly)
{
    auto s = Flat();
    // The line runs along the plane's normal, so an offset d moves the hit only along the line: u
    // = 0.3 and v = 0.7 hold for d = 0 and d = 0.5 alike.
    const CLine line(CVertex(0.3, 0.7, 5.0), CVertex(0.3, 0.7, -5.0));
    const struct {
        double d;
        double z;
    } offsets[] = {{0.0, 0.0}, {0.5, 0.5}};
    for (const auto& m : LINE_MEMBERS) {
        for (const auto& o : offsets) {
            SCOPED_TRACE(testing::Message() << m.name << " d=" << o.d);
            const CVertex x = ((*s).*m.member)(line, CBox2D(0.0, 1.0, 0.0, 1.0), o.d);
            EXPECT_NEAR(x.x, 0.3, 1e-12);
            EXPECT_NEAR(x.y, 0.7, 1e-12);
            EXPECT_EQ(x.z, 0.0);
        }
    }
}

TEST(SurfaceIntersect, MissingLineGetsNoHitInBoundedTime)
{
    const auto wavy = bezier_test::Grid(3, 2, 4, 4);
    // The first line passes far to the side of the grid, the second runs along x at height 40.
    const CLine lines[] = {CLine(CVertex(50.0, 50.0, 5.0), CVertex(50.0, 50.0, -5.0)),
                           CLine(CVertex(-10.0, 0.0, 40.0), CVertex(10.0, 0.0, 40.0))};
    for (const auto& m : LINE_MEMBERS) {
        for (const CLine& line : lines) {
            SCOPED_TRACE(m.name);
            const auto start = std::chrono::steady_clock::now();
            const CVertex x = ((*wavy).*m.member)(line, CBox2D(0.0, 3.0, 0.0, 2.0), 0.0);
            // A miss is reported as (-1, -1, 0). Its z is the same as that of a hit, so only x and
            // y tell the two apart.
            EXPECT_EQ(x.x, -1.0);
            EXPECT_EQ(x.y, -1.0);
            EXPECT_EQ(x.z, 0.0);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        }
    }
}

TEST(SurfaceIntersect, EdgeStripCanAnswerBeyondTheStrip)
{
    auto s = Flat();
    const struct {
        // With the box ending at v = 1, 0.6 lies inside and 1.5 beyond it, yet 1.5 must come back
        // as v and not as a miss.
        double y;
    } cases[] = {{0.6}, {1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        const CEdge edge(CVertex(0.4, c.y, -1.0), CVertex(0.4, c.y, 1.0));
        const CVertex x = s->IntersectEdgeStrip(edge, CBox2D(0.0, 1.0, 0.0, 1.0), 0.0);
        EXPECT_NEAR(x.x, 0.4, 1e-6);
        EXPECT_NEAR(x.y, c.y, 1e-6);
        EXPECT_EQ(x.z, 0.0);
    }
}

TEST(SurfaceIntersect, SurfacePointsThatMeet)
{
    auto a = Flat();
    auto b = Flat();
    using PairMember = int (CSurface::*)(CSurface&, CVertex&, CVertex&, double) const;
    const struct {
        const char* name;
        PairMember member;
    } members[] = {{"projected", &CSurface::IntersectSurfacePoint},
                   {"by lines", &CSurface::IntersectSurfacePointByLines}};
    for (const auto& m : members) {
        SCOPED_TRACE(m.name);
        // Coincident from the start: 1 at once, nothing moves.
        CVertex uv1(0.3, 0.4, 0.0);
        CVertex uv2(0.3, 0.4, 0.0);
        EXPECT_EQ(((*a).*m.member)(*b, uv1, uv2, 0.0), 1);
        EXPECT_EQ(uv1.x, 0.3);
        EXPECT_EQ(uv1.y, 0.4);
        EXPECT_EQ(uv2.x, 0.3);
        EXPECT_EQ(uv2.y, 0.4);
    }
}
