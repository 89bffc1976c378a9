// A pass schedule with starting stock and roll dimensions for the contour
// tests of the groove sections, and checks of built contours.
#pragma once

#include <gtest/gtest.h>

#include "CKaliberplan.h"
#include "CQuerschnitt.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace groove_test {

// Positions and radii computed by the tests themselves.
constexpr double kTol = 1e-9;
// Values the task gives to three decimals.
constexpr double kGiven = 0.0005;

// A plan with square stock of the default area factor and roll dimensions
// whose roll gap, collar radius and cap fillet radius the test chooses.
struct SPlan {
    CKaliberplan plan;
    SPlan(double gap = 3.0, double collar = 3.0, double capFillet = 5.1)
    {
        plan.SetStartingStock(std::make_unique<CAusgangsmaterial>());
        plan.SetRollDimensionValues(std::make_unique<CWalzenabmessung>());
        SetRoll(ROLL_GAP, gap);
        SetRoll(ROLL_COLLAR_RADIUS, collar);
        SetRoll(ROLL_CAP_FILLET_RADIUS, capFillet);
    }
    void SetRoll(int index, double value) { plan.GetRollDimensions()->m_values[size_t(index)] = value; }
    template <class T>
    std::unique_ptr<T> Attach(std::unique_ptr<T> s)
    {
        s->m_pPlan = &plan;
        return s;
    }
};

inline void ExpectPoint(const CVertex& p, double x, double y, double tol = kTol)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, 0.0, tol);
}

// The kinds of the elements in order: 'E' edge, 'A' arc, 'P' point.
using contour_test::Kinds;

// A finished contour: it starts on the y axis above the origin, ends on
// the x axis (or the line y = endLevel) right of it, and its elements are
// joined within GEO_TOL.
inline void ExpectQuarterContour(const CComposite& c, double endLevel = 0.0)
{
    ASSERT_GT(c.Count(), 0);
    EXPECT_NEAR(c.GetStartPoint().x, 0.0, GEO_TOL);
    EXPECT_GT(c.GetStartPoint().y, 0.0);
    EXPECT_NEAR(c.GetEndPoint().y, endLevel, GEO_TOL);
    EXPECT_GT(c.GetEndPoint().x, 0.0);
    for (int i = 0; i + 1 < c.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(PointDistance(c.Element(i).GetEndPoint(), c.Element(i + 1).GetStartPoint()), GEO_TOL);
    }
}

struct SPt {
    double x, y;
};

// The contour as a polyline: edges by their ends, arcs by points every few
// degrees.
inline std::vector<SPt> Polyline(const CComposite& c)
{
    std::vector<SPt> pts;
    for (int i = 0; i < c.Count(); ++i) {
        const CGeo& g = c.Element(i);
        int n = 1;
        if (g.IsCircle()) {
            const double sweep = static_cast<const CCircle&>(g).GetSweepAngle();
            n = std::max(2, int(std::ceil(sweep / (3.0 * DEG_TO_RAD))));
        }
        for (int k = 0; k <= n; ++k) {
            if (k == 0 && !pts.empty())
                continue;
            const CVertex p = g.GetPointAt(double(k) / n);
            pts.push_back({p.x, p.y});
        }
    }
    return pts;
}

inline double Cross(SPt o, SPt a, SPt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Whether two segments cross in their inner points (a proper crossing).
inline bool ProperCrossing(SPt a, SPt b, SPt c, SPt d, double eps)
{
    const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

// Empty when the contour is a simple quarter outline: it starts on the y
// axis above the origin, ends on the x axis right of it, stays in the
// first quadrant and does not cross itself.
inline std::string QuarterFault(const CComposite& c)
{
    if (c.Count() == 0)
        return "empty";
    const CVertex s = c.GetStartPoint(), e = c.GetEndPoint();
    const double size = std::max(std::fabs(s.y), std::fabs(e.x));
    const double tol = 1e-7 * std::max(size, 1.0);
    if (!(std::fabs(s.x) <= tol && s.y > tol))
        return "start off the y axis";
    if (!(std::fabs(e.y) <= tol && e.x > tol))
        return "end off the x axis";
    const std::vector<SPt> pts = Polyline(c);
    for (const SPt& p : pts)
        if (!(p.x >= -tol && p.y >= -tol))
            return "leaves the quadrant";
    const double eps = 1e-12 * size * size;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        for (size_t j = i + 2; j + 1 < pts.size(); ++j)
            if (ProperCrossing(pts[i], pts[i + 1], pts[j], pts[j + 1], eps))
                return "crosses itself";
    return {};
}

// The fit of the section either converges on simple quarter outlines
// enclosing the nominal area within relTol of it (true), or refuses the
// section and keeps no contours (false).
inline bool ExpectSoundFit(CQuerschnitt& s, double relTol = 1e-6)
{
    if (!s.FitContour()) {
        EXPECT_EQ(s.m_nFitStatus, FIT_STATUS_FAILED);
        EXPECT_EQ(s.m_pProductContourA, nullptr);
        EXPECT_EQ(s.m_pProductContourB, nullptr);
        return false;
    }
    EXPECT_EQ(s.m_nFitStatus, FIT_STATUS_CONVERGED);
    if (!s.m_pProductContourA || !s.m_pProductContourB) {
        ADD_FAILURE() << "fitted without contours";
        return true;
    }
    EXPECT_EQ(QuarterFault(*s.m_pProductContourB), "");
    EXPECT_EQ(QuarterFault(*s.m_pProductContourA), "");
    const double built = 2.0 * (s.m_pProductContourB->GetArea() + s.m_pProductContourA->GetArea());
    EXPECT_NEAR(built, s.m_dNominalArea, relTol * s.m_dNominalArea);
    return true;
}

} // namespace groove_test
