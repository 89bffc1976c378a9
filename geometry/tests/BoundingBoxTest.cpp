// The box of every geometry class against the box of its points: points and
// edges their end points, conic arcs dense samples of the arc, groups their
// members; lines, planes and free vectors have no finite extent and answer
// the empty box.
#include "geometry/primitives/CConic.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/GeoConst.h"
#include "geometry/tests/BoxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A conic arc given by a parametrisation in its own frame (centre c, axes
// turned by r) and the coefficients of the same conic in x and y, oriented
// so that the arc runs along the parameter.
struct ConicArc {
    std::unique_ptr<CConic> conic;
    CBox3D box; // of dense samples of the arc
};

// q(u, v) = uu u^2 + vv v^2 + u0 u + v0 v + k in the frame (c, r), written
// in x and y.
std::vector<double> Coefficients(double uu, double vv, double u0, double v0, double k, double cx, double cy, double r)
{
    const double c = std::cos(r), s = std::sin(r);
    const double a = uu * c * c + vv * s * s;
    const double b = 2 * c * s * (uu - vv);
    const double g = uu * s * s + vv * c * c;
    const double d = u0 * c - v0 * s;
    const double e = u0 * s + v0 * c;
    return {a, b, g, d - 2 * a * cx - b * cy, e - b * cx - 2 * g * cy,
            a * cx * cx + b * cx * cy + g * cy * cy - d * cx - e * cy + k};
}

ConicArc MakeArc(std::vector<double> coef, const std::function<CPoint2D(double)>& uv, double t0, double t1, double cx,
                 double cy, double r, double z)
{
    constexpr int kSamples = 200000;
    auto at = [&](double t) {
        const CPoint2D p = uv(t);
        return CVertex(cx + p.x * std::cos(r) - p.y * std::sin(r), cy + p.x * std::sin(r) + p.y * std::cos(r), z);
    };
    ConicArc arc;
    for (int i = 0; i <= kSamples; ++i)
        arc.box.Extend(at(t0 + (t1 - t0) * i / kSamples));
    const CVertex start = at(t0);
    const CVertex end = at(t1);
    arc.conic = std::make_unique<CConic>(coef.data(), start, end);
    const CVektor along = at(t0 + 1e-6 * (t1 - t0)) - start;
    if (DotProduct(arc.conic->GetStartDirection(), along) < 0) {
        for (double& v : coef)
            v = -v;
        arc.conic = std::make_unique<CConic>(coef.data(), start, end);
    }
    return arc;
}

ConicArc Ellipse(double a, double b, double t0, double t1, double r)
{
    return MakeArc(Coefficients(1 / (a * a), 1 / (b * b), 0, 0, -1, 3, -2, r),
                   [=](double t) { return CPoint2D(a * std::cos(t), b * std::sin(t)); }, t0, t1, 3, -2, r, 2.0);
}

ConicArc Hyperbola(double a, double b, double t0, double t1, double r, double branch)
{
    return MakeArc(Coefficients(1 / (a * a), -1 / (b * b), 0, 0, -1, -1, 4, r),
                   [=](double t) { return CPoint2D(branch * a * std::cosh(t), b * std::sinh(t)); }, t0, t1, -1, 4, r,
                   -1.0);
}

ConicArc Parabola(double k, double t0, double t1, double r)
{
    return MakeArc(Coefficients(k, 0, 0, -1, 0, 2, 1, r), [=](double t) { return CPoint2D(t, k * t * t); }, t0, t1, 2,
                   1, r, 0.5);
}

CBox3D BoxOf(std::initializer_list<CVertex> pts)
{
    CBox3D box;
    for (const CVertex& p : pts)
        box.Extend(p);
    return box;
}

} // namespace

TEST(BoundingBoxTest, EveryClassAnswersTheBoxOfItsPoints)
{
    struct Case {
        std::string name;
        std::unique_ptr<CGeo> object;
        CBox3D expected;
        double tol;
    };
    std::vector<Case> cases;
    const CVertex p(1, -2, 3), q(-2, 5, 4), r(0.5, 7, -1), s(4, 0, 0);

    cases.push_back({"point", std::make_unique<CGeoVertex>(p), BoxOf({p}), 0.0});
    cases.push_back({"edge", std::make_unique<CEdge>(p, q), BoxOf({p, q}), 0.0});
    cases.push_back({"edge, reversed", std::make_unique<CEdge>(q, p), BoxOf({p, q}), 0.0});

    auto lines = std::make_unique<CGroupArray>(CString("lines"));
    lines->GetMembers().Add(new CEdge(p, q));
    lines->GetMembers().Add(new CEdge(r, s));
    cases.push_back({"group array of lines", std::move(lines), BoxOf({p, q, r, s}), 0.0});
    auto list = std::make_unique<CGroupList>(CString("list"));
    list->GetMembers().AddTail(new CEdge(r, s));
    list->GetMembers().AddTail(new CGeoVertex(q));
    list->GetMembers().AddTail(new CLine(ORIGIN, VEC_X)); // adds nothing
    cases.push_back({"group list of a line, a point and an unbounded line", std::move(list), BoxOf({q, r, s}), 0.0});
    auto nested = std::make_unique<CGroupArray>(CString("outer"));
    auto inner = std::make_unique<CGroupList>(CString("inner"));
    inner->GetMembers().AddTail(new CEdge(p, r));
    nested->GetMembers().Add(std::move(inner));
    nested->GetMembers().Add(new CGeoVertex(s));
    cases.push_back({"nested groups", std::move(nested), BoxOf({p, r, s}), 0.0});
    cases.push_back({"empty group", std::make_unique<CGroupArray>(CString("none")), CBox3D(), 0.0});

    // Unbounded or without position: the empty box.
    cases.push_back({"line", std::make_unique<CLine>(p, VEC_Y), CBox3D(), 0.0});
    cases.push_back({"plane", std::make_unique<CPlane>(p, VEC_Z), CBox3D(), 0.0});
    cases.push_back({"vector", std::make_unique<CGeoVektor>(CVektor(1, 2, 3)), CBox3D(), 0.0});

    // Conic arcs: the box of dense samples, within the sampling error.
    constexpr double kSampled = 1e-6;
    struct Arc {
        const char* name;
        ConicArc arc;
    };
    Arc arcs[] = {
        {"ellipse arc without an extreme inside", Ellipse(5, 2, 0.2, 0.9, 0.0)},
        {"ellipse arc over two extremes, turned", Ellipse(5, 2, 0.5, 4.0, 0.4)},
        {"ellipse arc against the coefficients' sense", Ellipse(5, 2, 2.0, -1.0, -0.7)},
        {"ellipse arc across the start angle", Ellipse(4, 3, 5.5, 7.5, 1.1)},
        {"whole ellipse", Ellipse(5, 2, 1.0, 1.0 + TWO_PI, 0.3)},
        {"hyperbola arc over its vertex", Hyperbola(2, 1, -1.0, 1.5, 0.0, 1.0)},
        {"hyperbola arc, turned", Hyperbola(2, 1, -1.2, 0.8, 0.9, 1.0)},
        {"hyperbola arc of the other branch", Hyperbola(2, 1, -0.5, 1.3, 0.5, -1.0)},
        {"parabola arc over its vertex", Parabola(0.5, -1.0, 2.0, 0.0)},
        {"parabola arc, turned", Parabola(0.5, -1.5, 1.0, 2.2)},
        {"parabola arc on one side", Parabola(0.5, 0.5, 2.0, 0.3)},
    };
    for (Arc& a : arcs)
        cases.push_back({a.name, std::move(a.arc.conic), a.arc.box, kSampled});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(boxtest::BoxIs(c.object->GetBoundingBox(), c.expected, c.tol));
    }
}

TEST(BoundingBoxTest, ConicWithoutARealCurveGivesItsEnds)
{
    // x^2 + y^2 + 1 = 0 has no real point: only the end points count.
    const double coef[6] = {1, 0, 1, 0, 0, 1};
    const CConic none(coef, CVertex(1, 2, 3), CVertex(-1, 0, 3));
    EXPECT_TRUE(boxtest::BoxIs(none.GetBoundingBox(), -1, 1, 0, 2, 3, 3));
    const CConic bare(CVertex(1, 2, 3), CVertex(-1, 0, 5)); // no coefficients
    EXPECT_TRUE(boxtest::BoxIs(bare.GetBoundingBox(), -1, 1, 0, 2, 3, 5));
}
