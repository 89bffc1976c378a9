// Builders and checks shared by the contour tests.
#pragma once

#include <gtest/gtest.h>

#include "geometry/core/CDoubleArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CComposite.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace contour_test {

constexpr double kTol = 1e-12;
// Results of fitted fillets and of arc evaluation.
constexpr double kGeomTol = 1e-9;

inline void ExpectNearContour(const CVertex& a, const CVertex& b, double tol = kGeomTol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline CVertexArray Points(std::initializer_list<CVertex> pts)
{
    CVertexArray a;
    for (const CVertex& p : pts)
        a.Add(p);
    return a;
}

inline CDoubleArray Values(std::initializer_list<double> values)
{
    CDoubleArray a;
    for (double v : values)
        a.Add(v);
    return a;
}

// The open polyline through the points.
inline CComposite Polyline(std::initializer_list<CVertex> pts)
{
    return CComposite(Points(pts));
}

// The kinds of the elements in order: 'E' edge, 'A' arc, 'P' point.
inline std::string Kinds(const CComposite& c)
{
    std::string s;
    for (int i = 0; i < c.Count(); ++i) {
        const CGeo& g = c.Element(i);
        s += g.IsEdge() ? 'E' : g.IsCircle() ? 'A' : g.IsVertex() ? 'P' : '?';
    }
    return s;
}

// Start mark, end mark of every element in order.
inline std::vector<int> Marks(const CComposite& c)
{
    std::vector<int> m;
    for (int i = 0; i < c.Count(); ++i) {
        m.push_back(c.GetElementStartMark(i));
        m.push_back(c.GetElementEndMark(i));
    }
    return m;
}

inline void SetMarks(CComposite& c, const std::vector<int>& marks)
{
    for (int i = 0; i < c.Count(); ++i) {
        c.Element(i).SetStartMark(marks.at(size_t(2 * i)));
        c.Element(i).SetEndMark(marks.at(size_t(2 * i + 1)));
    }
}

// Every joint between consecutive segment elements is closed.
inline void ExpectHeadToTail(const CComposite& c)
{
    for (int i = c.NextSegment(-1), j = c.NextSegment(i); j >= 0; i = j, j = c.NextSegment(j)) {
        SCOPED_TRACE(i);
        ExpectNearContour(c.Element(i).GetEndPoint(), c.Element(j).GetStartPoint(), GEO_TOL);
    }
}

// Two edges from (-first, 0) through the origin, the second turned left by
// the angle (degrees).
inline CComposite Kinked(double degrees, double first = 1.0, double second = 1.0)
{
    const double a = degrees * PI / 180.0;
    CComposite c;
    c.Add(new CEdge(CVertex(-first, 0, 0), ORIGIN));
    c.Add(new CEdge(ORIGIN, CVertex(second * std::cos(a), second * std::sin(a), 0)));
    return c;
}

} // namespace contour_test
