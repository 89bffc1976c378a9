// Curves and checks shared by the spline tests.
#pragma once

#include <gtest/gtest.h>

#include "geometry/curves/CCseg.h"
#include "PointChecks.h"

#include <vector>

// A cubic over [0, 1] that bends in the plane and rises in z.
inline CCseg TestCubic()
{
    const CVertex p[4] = {CVertex(0, 0, 0), CVertex(1, 2, 0), CVertex(3, 2, 1), CVertex(4, 0, 1)};
    return CCseg(1, p, 3);
}

// Two cubics and a straight segment with the breakpoints 0, 0.5, 2, 3.
inline CCseg TestMixedChain()
{
    const BYTE d[3] = {3, 3, 1};
    const double knots[4] = {0.0, 0.5, 2.0, 3.0};
    const CVertex p[8] = {CVertex(0, 0, 0), CVertex(1, 1, 0), CVertex(2, 2.5, 0), CVertex(3, 0, 0),
                          CVertex(4, -1, 0), CVertex(5, -1, 2), CVertex(6, 0, 2), CVertex(8, 0, 2)};
    return CCseg(3, d, knots, p);
}

// The breakpoints, segment degrees and stored points of a spline.
inline std::vector<double> SplineBreakpoints(const CSpline& c)
{
    std::vector<double> out;
    for (int i = 0; i <= c.m_SegmentCount; ++i)
        out.push_back(c.m_Knots.GetBreakpoint(i));
    return out;
}

inline std::vector<int> SplineDegrees(const CSpline& c)
{
    std::vector<int> out;
    for (int i = 0; i < c.m_SegmentCount; ++i)
        out.push_back(c.GetSegmentDegree(i));
    return out;
}

inline std::vector<CVertex> SplinePoints(const CSpline& c)
{
    return std::vector<CVertex>(c.m_pPoints.get(), c.m_pPoints.get() + c.m_PointCount);
}
