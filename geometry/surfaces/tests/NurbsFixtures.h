// NURBS surfaces for the tests: nets sampled from a function over
// non-uniform clamped knots, surfaces of revolution about the z axis, and
// comparisons of whole nets.
#pragma once

#include "BezierFixtures.h"
#include "CBezSurf.h"
#include "CNurbsSurf.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCnurb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nurbs_test {

using NetFn = std::function<CVertex(int i, int j)>;
using WeightFn = std::function<double(int i, int j)>;

// Clamped knots of s spans and order k with the breakpoints i (1 + 0.1 i).
inline std::vector<double> ClampedKnots(int s, int k)
{
    std::vector<double> knots;
    for (int c = 0; c < k - 1; ++c)
        knots.push_back(0.0);
    for (int i = 0; i <= s; ++i)
        knots.push_back(i * (1.0 + 0.1 * i));
    for (int c = 0; c < k - 1; ++c)
        knots.push_back(knots.back());
    return knots;
}

inline CVertex WavyNet(int i, int j)
{
    return CVertex(1.0 * i + 0.1 * j, 0.8 * j, 0.3 * std::sin(1.0 * i) + 0.2 * i * j - 0.05 * j * j);
}

// The general constructor over ClampedKnots with the net f and, when w is
// given, the weights w.
inline std::unique_ptr<CNurbsSurf> MakeSurface(int nu, int nv, int ku, int kv, const NetFn& f = WavyNet,
                                               const WeightFn& w = nullptr)
{
    const std::vector<double> knotsU = ClampedKnots(nu, ku);
    const std::vector<double> knotsV = ClampedKnots(nv, kv);
    const int mu = nu + ku - 1;
    const int mv = nv + kv - 1;
    std::vector<std::vector<double>> points(static_cast<size_t>(mv));
    std::vector<std::vector<double>> weights(static_cast<size_t>(mv));
    std::vector<const double*> pointRows;
    std::vector<const double*> weightRows;
    for (int j = 0; j < mv; ++j) {
        for (int i = 0; i < mu; ++i) {
            const CVertex p = f(i, j);
            points[j].insert(points[j].end(), {p.x, p.y, p.z});
            weights[j].push_back(w ? w(i, j) : 1.0);
        }
        pointRows.push_back(points[j].data());
        weightRows.push_back(weights[j].data());
    }
    return std::make_unique<CNurbsSurf>(nu, nv, ku, kv, knotsU.data(), knotsV.data(),
                                        w ? weightRows.data() : nullptr, pointRows.data(), nullptr,
                                        CString("Nurbssurf"));
}

// Weights between 0.6 and 1.4 that vary over the net.
inline double VaryingWeight(int i, int j)
{
    return 1.0 + 0.4 * std::sin(0.9 * i + 1.3 * j);
}

// The z axis through the origin.
inline CLine ZAxis()
{
    return CLine(CVertex(0.0, 0.0, 0.0), CVektor(0.0, 0.0, 1.0));
}

// The straight profile from a to b turned about the z axis from 0 to the
// angle, u along the arc (code 1) or along the profile (code 2).
inline std::unique_ptr<CNurbsSurf> Revolved(const CVertex& a, const CVertex& b, double angle, int code = 1)
{
    const CCnurb profile(a, b);
    return std::make_unique<CNurbsSurf>(profile, CRevolveAxis(ZAxis(), 0.0, angle, code), CString("Rev"));
}

// The quarter turn of a slanted straight profile: a rational surface.
inline std::unique_ptr<CNurbsSurf> QuarterTurn()
{
    return Revolved(CVertex(2.0, 0.0, 0.0), CVertex(3.0, 0.0, 1.5), 0.5 * PI);
}

inline double AxisDistance(const CVertex& p)
{
    return std::hypot(p.x, p.y);
}

using bezier_test::ExpectNear;

// Largest distance of a and b at the same parameters over a grid of a's
// knot rectangle.
inline double GridDistance(const CSurface& a, const CSurface& b, int steps = 12)
{
    const CBox2D r = a.GetKnotBounds();
    double worst = 0.0;
    for (int j = 0; j <= steps; ++j)
        for (int i = 0; i <= steps; ++i) {
            const double u = r.xmin + (r.xmax - r.xmin) * i / steps;
            const double v = r.ymin + (r.ymax - r.ymin) * j / steps;
            worst = std::max(worst, PointDistance(a.PointAt(u, v), b.PointAt(u, v)));
        }
    return worst;
}

// Orders, counts, flags, knots, net and weights are exactly the same.
inline void ExpectSameSurface(const CNurbsSurf& a, const CNurbsSurf& b)
{
    ASSERT_EQ(a.m_OrderU, b.m_OrderU);
    ASSERT_EQ(a.m_OrderV, b.m_OrderV);
    ASSERT_EQ(a.m_nU, b.m_nU);
    ASSERT_EQ(a.m_nV, b.m_nV);
    EXPECT_EQ(a.m_PatchCount, b.m_PatchCount);
    EXPECT_EQ(a.m_Rational, b.m_Rational);
    EXPECT_EQ(a.m_Flag1, b.m_Flag1);
    EXPECT_EQ(a.m_Flag2, b.m_Flag2);
    EXPECT_EQ(a.m_ppWeights != nullptr, b.m_ppWeights != nullptr);
    for (int i = 0; i < a.GetKnotCountU(); ++i)
        EXPECT_EQ(a.m_KnotsU.GetKnot(i), b.m_KnotsU.GetKnot(i)) << "u knot " << i;
    for (int i = 0; i < a.GetKnotCountV(); ++i)
        EXPECT_EQ(a.m_KnotsV.GetKnot(i), b.m_KnotsV.GetKnot(i)) << "v knot " << i;
    for (int j = 0; j < a.GetPointCountV(); ++j)
        for (int i = 0; i < a.GetPointCountU(); ++i) {
            EXPECT_EQ(a.GetControlPoint(i, j), b.GetControlPoint(i, j)) << i << ", " << j;
            EXPECT_EQ(a.GetWeight(i, j), b.GetWeight(i, j)) << i << ", " << j;
        }
}

} // namespace nurbs_test
