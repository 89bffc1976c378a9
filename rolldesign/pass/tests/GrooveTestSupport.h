// A pass schedule with starting stock and roll dimensions for the contour
// tests of the groove sections, and checks of built contours.
#pragma once

#include <gtest/gtest.h>

#include "CKaliberplan.h"
#include "CQuerschnitt.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"

#include <memory>
#include <string>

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

} // namespace groove_test
