// Whole-box comparisons for tests: every bound is compared, so that a
// wrong minimum or maximum on any axis fails.
#pragma once

#include "geometry/core/CBox3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace boxtest {

inline bool Same(double a, double b, double tol)
{
    return tol > 0.0 ? std::fabs(a - b) <= tol : a == b;
}

// The six bounds in the order xmin, xmax, ymin, ymax, zmin, zmax, exactly
// or within tol.
inline testing::AssertionResult BoxIs(const CBox3D& box, double x0, double x1, double y0, double y1, double z0,
                                      double z1, double tol = 0.0)
{
    const double got[6] = {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
    const double want[6] = {x0, x1, y0, y1, z0, z1};
    for (int i = 0; i < 6; ++i)
        if (!Same(got[i], want[i], tol))
            return testing::AssertionFailure()
                   << "box (" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3] << ", " << got[4] << ", "
                   << got[5] << ") is not (" << want[0] << ", " << want[1] << ", " << want[2] << ", " << want[3]
                   << ", " << want[4] << ", " << want[5] << ")";
    return testing::AssertionSuccess();
}

inline testing::AssertionResult BoxIs(const CBox3D& box, const CBox3D& want, double tol = 0.0)
{
    return BoxIs(box, want.xmin, want.xmax, want.ymin, want.ymax, want.zmin, want.zmax, tol);
}

// The four bounds in the order xmin, xmax, ymin, ymax.
inline testing::AssertionResult BoxIs(const CBox2D& box, double x0, double x1, double y0, double y1,
                                      double tol = 0.0)
{
    const double got[4] = {box.xmin, box.xmax, box.ymin, box.ymax};
    const double want[4] = {x0, x1, y0, y1};
    for (int i = 0; i < 4; ++i)
        if (!Same(got[i], want[i], tol))
            return testing::AssertionFailure() << "box (" << got[0] << ", " << got[1] << ", " << got[2] << ", "
                                               << got[3] << ") is not (" << want[0] << ", " << want[1] << ", "
                                               << want[2] << ", " << want[3] << ")";
    return testing::AssertionSuccess();
}

// The empty box: every minimum +DBL_MAX, every maximum -DBL_MAX.
inline testing::AssertionResult IsEmptyBox(const CBox3D& box)
{
    return BoxIs(box, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX);
}

// Every bound of box within tol of the same bound of expected.
inline void ExpectBoxNear(const CBox3D& box, const CBox3D& expected, double tol)
{
    EXPECT_NEAR(box.xmin, expected.xmin, tol);
    EXPECT_NEAR(box.xmax, expected.xmax, tol);
    EXPECT_NEAR(box.ymin, expected.ymin, tol);
    EXPECT_NEAR(box.ymax, expected.ymax, tol);
    EXPECT_NEAR(box.zmin, expected.zmin, tol);
    EXPECT_NEAR(box.zmax, expected.zmax, tol);
}

} // namespace boxtest
