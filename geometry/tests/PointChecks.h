// Comparing points and vectors coordinate by coordinate.
#pragma once

#include <gtest/gtest.h>

#include "geometry/core/CVertex.h"

// All three coordinates within tol.
inline void ExpectNear(const CVertex& a, const CVertex& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline void ExpectNear(const CVektor& a, const CVektor& b, double tol = 1e-12)
{
    ExpectNear(CVertex(a), CVertex(b), tol);
}
