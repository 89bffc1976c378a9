// Areas and volumes of revolution of closed contours against closed forms:
// circles, stadiums, rounded polygons and segments of arcs over 180
// degrees, whose arcs pass their leftmost or rightmost points, in both
// orientations; and the degenerate elements that must not give NaN.
#include <gtest/gtest.h>

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using contour_test::Points;
using contour_test::Values;

void Append(CComposite& c, std::unique_ptr<CGeo> g)
{
    c.Add(std::move(g));
}

CVertex OnCircle(const CVertex& c, double R, double angle)
{
    return CVertex(c.x + R * std::cos(angle), c.y + R * std::sin(angle), 0.0);
}

// The counter-clockwise arc about c from angle a0 to a1 (a1 > a0).
std::unique_ptr<CGeo> Arc(const CVertex& c, double R, double a0, double a1)
{
    return std::make_unique<CCircle>(c, OnCircle(c, R, a0), OnCircle(c, R, a1), R);
}

// The same way backwards: the elements in reverse order, each reversed.
CComposite Reversed(const CComposite& c)
{
    CComposite r;
    for (int i = c.Count() - 1; i >= 0; --i) {
        std::unique_ptr<CGeo> g(CopyGeo(c.Element(i)));
        g->Reverse();
        r.Add(std::move(g));
    }
    return r;
}

struct Shape {
    std::string name;
    std::function<CComposite()> make; // counter-clockwise
    double area;                      // enclosed area
    double centroidY;                 // of the enclosed region
};

std::vector<Shape> Shapes()
{
    const CVertex c(3.0, 5.0, 0.0);
    const double R = 2.0;
    std::vector<Shape> shapes;
    shapes.push_back({"full circle, one element",
                      [=] {
                          CComposite k;
                          Append(k, std::make_unique<CCircle>(c, R));
                          return k;
                      },
                      PI * R * R, c.y});
    // Halves from the top to the bottom and back: each passes an x extreme.
    shapes.push_back({"circle as a left and a right half",
                      [=] {
                          CComposite k;
                          Append(k, Arc(c, R, PI / 2, 3 * PI / 2));
                          Append(k, Arc(c, R, 3 * PI / 2, 5 * PI / 2));
                          return k;
                      },
                      PI * R * R, c.y});
    shapes.push_back({"circle in three arcs of 120 degrees",
                      [=] {
                          CComposite k;
                          for (int i = 0; i < 3; ++i)
                              Append(k, Arc(c, R, 0.3 + i * TWO_PI / 3, 0.3 + (i + 1) * TWO_PI / 3));
                          return k;
                      },
                      PI * R * R, c.y});
    // Stadium: straight sides of length L, half circles of radius r at both
    // ends, axis at y = 4.
    {
        const double L = 6.0, r = 1.5, y = 4.0;
        const CVertex left(1.0, y, 0.0), right(1.0 + L, y, 0.0);
        shapes.push_back({"stadium",
                          [=] {
                              CComposite k;
                              Append(k, std::make_unique<CEdge>(CVertex(left.x, y - r, 0), CVertex(right.x, y - r, 0)));
                              Append(k, Arc(right, r, -PI / 2, PI / 2));
                              Append(k, std::make_unique<CEdge>(CVertex(right.x, y + r, 0), CVertex(left.x, y + r, 0)));
                              Append(k, Arc(left, r, PI / 2, 3 * PI / 2));
                              return k;
                          },
                          2 * r * L + PI * r * r, y});
    }
    // A square of side s with rounded corners (the radii constructor).
    for (double r : {0.5, 1.9}) {
        const double s = 4.0, x0 = 2.0, y0 = 3.0;
        shapes.push_back({"rounded square r=" + std::to_string(r),
                          [=] {
                              return CComposite(Points({{x0, y0, 0}, {x0 + s, y0, 0}, {x0 + s, y0 + s, 0}, {x0, y0 + s, 0},
                                                        {x0, y0, 0}}),
                                                Values({r, r, r, r, r}));
                          },
                          s * s - (4 - PI) * r * r, y0 + s / 2});
    }
    // Grooves: a major arc (sweep theta > 180 degrees) closed by its
    // horizontal chord below the centre.
    for (double theta : {1.2 * PI, 1.5 * PI, 1.9 * PI}) {
        const double g = PI - theta / 2; // half the angle that the chord sees
        const double d = 4 * R * std::pow(std::sin(theta / 2), 3) / (3 * (theta - std::sin(theta)));
        shapes.push_back({"groove of sweep " + std::to_string(theta * 180 / PI),
                          [=] {
                              CComposite k;
                              const double a0 = -PI / 2 + g, a1 = a0 + theta;
                              Append(k, Arc(c, R, a0, a1));
                              Append(k, std::make_unique<CEdge>(OnCircle(c, R, a1), OnCircle(c, R, a0)));
                              return k;
                          },
                          R * R / 2 * (theta - std::sin(theta)), c.y + d});
    }
    return shapes;
}

} // namespace

TEST(ContourArea, ClosedFormsInBothOrientations)
{
    for (const Shape& s : Shapes()) {
        SCOPED_TRACE(s.name);
        CComposite ccw = s.make();
        // Pappus: the region turned about the x axis.
        const double volume = TWO_PI * s.centroidY * s.area;
        // The integrals of y dx run against the enclosed area on a
        // counter-clockwise contour.
        EXPECT_NEAR(ccw.GetArea(), -s.area, 1e-10 * s.area);
        EXPECT_NEAR(ccw.GetRevolvedVolume(), -volume, 1e-10 * volume);
        const CComposite cw = Reversed(s.make());
        EXPECT_NEAR(cw.GetArea(), s.area, 1e-10 * s.area);
        EXPECT_NEAR(cw.GetRevolvedVolume(), volume, 1e-10 * volume);
    }
}

// Each arc on its own: the integral along it equals that of its two halves
// split at the x extreme it passes.
TEST(ContourArea, ArcEqualsItsHalvesSplitAtTheXExtreme)
{
    const CVertex c(1.0, 2.0, 0.0);
    const double R = 1.5;
    for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        // From 60 to 300 degrees (through the leftmost point at 180).
        const CVertex a = OnCircle(c, R, PI / 3), m = OnCircle(c, R, PI), b = OnCircle(c, R, 5 * PI / 3);
        const CCircle whole = sign > 0 ? CCircle(c, a, b, R) : CCircle(c, b, a, -R);
        const CCircle first = sign > 0 ? CCircle(c, a, m, R) : CCircle(c, b, m, -R);
        const CCircle second = sign > 0 ? CCircle(c, m, b, R) : CCircle(c, m, a, -R);
        EXPECT_NEAR(whole.GetArea(), first.GetArea() + second.GetArea(), 1e-12);
        EXPECT_NEAR(whole.GetRevolvedVolume(), first.GetRevolvedVolume() + second.GetRevolvedVolume(), 1e-11);
    }
}

// Degenerate elements: a zero radius, a zero-length edge and a contour of
// one point element give finite values (those of their chords).
TEST(ContourArea, DegenerateElementsGiveFiniteValues)
{
    const CCircle zero(CVertex(1, 1, 0), CVertex(1, 1, 0), CVertex(2, 1, 0), 0.0);
    EXPECT_DOUBLE_EQ(zero.GetArea(), 1.0);
    EXPECT_DOUBLE_EQ(zero.GetRevolvedVolume(), PI);
    const CEdge point(CVertex(2, 3, 0), CVertex(2, 3, 0));
    EXPECT_EQ(point.GetArea(), 0.0);
    EXPECT_EQ(point.GetRevolvedVolume(), 0.0);
    CComposite one;
    Append(one, std::make_unique<CGeoVertex>(CVertex(3, 4, 0)));
    EXPECT_EQ(one.GetArea(), 0.0);
    EXPECT_EQ(one.GetRevolvedVolume(), 0.0);
}
