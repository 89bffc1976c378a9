// Bezier patches and surfaces for the tests: nets sampled from a function of
// the global grid coordinates (so that neighbouring patches share their
// borders), built through the legacy record, and an independent evaluation
// by de Casteljau on forward differences.
#pragma once

#include "CBezSurf.h"
#include "CSurface1.h"
#include "geometry/core/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bezier_test {

using PointFn = std::function<CVertex(double x, double y)>;
using CountFn = std::function<int(int iu, int iv)>;

// A patch of cu x cv points f(x0 + i / (cu - 1), y0 + j / (cv - 1)).
inline CPatch SamplePatch(int cu, int cv, double x0, double y0, const PointFn& f)
{
    CPatch p(cu, cv);
    for (int j = 0; j < cv; ++j)
        for (int i = 0; i < cu; ++i)
            p.SetControlPoint(i, j, f(x0 + (cu > 1 ? double(i) / (cu - 1) : 0.0),
                                      y0 + (cv > 1 ? double(j) / (cv - 1) : 0.0)));
    return p;
}

inline CVertex Plane(double x, double y)
{
    return CVertex(x, y, 0.0);
}

inline CVertex Wavy(double x, double y)
{
    return CVertex(2.0 * x, 1.5 * y + 0.1 * x * x, 0.3 * std::sin(x) + 0.2 * x * y - 0.1 * y * y);
}

// A legacy record of nu x nv patches sampled from f.
inline std::unique_ptr<CSurface1> Record(int nu, int nv, const CountFn& cu, const CountFn& cv, const PointFn& f,
                        const char* name = "Patches")
{
    auto r = std::make_unique<CSurface1>();
    r->m_nU = nu;
    r->m_nV = nv;
    r->m_PatchCount = nu * nv;
    r->m_Name = name;
    if (r->m_PatchCount > 0)
        r->m_pPatches = std::make_unique<CPatch[]>(size_t(r->m_PatchCount));
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu)
            r->m_pPatches[iu + iv * nu] = SamplePatch(cu(iu, iv), cv(iu, iv), iu, iv, f);
    return r;
}

// A surface with uniform knots, the rectangle loop and updated flags.
inline std::unique_ptr<CBezSurf> Grid(int nu, int nv, int cu, int cv, const PointFn& f = Wavy)
{
    return std::make_unique<CBezSurf>(
        *Record(nu, nv, [cu](int, int) { return cu; }, [cv](int, int) { return cv; }, f));
}

// --- independent evaluation ---

// The derivative of order (ds, dt) of the patch at (s, t): ds-fold forward
// differences along u and dt-fold along v scaled by the falling factorials,
// then de Casteljau in u on every row and in v on the results.
inline CVektor ReferenceDerivative(const CPatch& p, double s, double t, int ds, int dt)
{
    const int m = p.GetDegreeU();
    const int n = p.GetDegreeV();
    if (ds > m || dt > n)
        return CVektor();
    std::vector<std::vector<CVertex>> net(size_t(n + 1), std::vector<CVertex>(size_t(m + 1)));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= m; ++i)
            net[j][i] = p.GetControlPoint(i, j);
    double scale = 1.0;
    for (int k = 0; k < ds; ++k) {
        scale *= m - k;
        for (auto& row : net)
            for (int i = 0; i + 1 < int(row.size()) - k; ++i)
                row[i] = CVertex(row[i + 1] - row[i]);
    }
    for (int k = 0; k < dt; ++k) {
        scale *= n - k;
        for (int j = 0; j < n - k; ++j)
            for (int i = 0; i <= m; ++i)
                net[j][i] = CVertex(net[j + 1][i] - net[j][i]);
    }
    std::vector<CVertex> column(size_t(n - dt + 1));
    for (int j = 0; j <= n - dt; ++j)
        column[j] = DeCasteljau(net[j].data(), m - ds, s);
    const CVertex value = DeCasteljau(column.data(), n - dt, t);
    return scale * CVektor(value);
}

inline CVertex ReferencePoint(const CPatch& p, double s, double t)
{
    return CVertex(ReferenceDerivative(p, s, t, 0, 0));
}

inline void ExpectNear(const CVektor& a, const CVektor& b, double tol, const std::string& what = {})
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

inline void ExpectNear(const CVertex& a, const CVertex& b, double tol, const std::string& what = {})
{
    ExpectNear(CVektor(a), CVektor(b), tol, what);
}

// The breakpoints of a knot vector.
inline std::vector<double> Breakpoints(const CKnotenvektor& k)
{
    std::vector<double> out;
    for (int i = 0; i <= k.GetSpanCount(); ++i)
        out.push_back(k.GetBreakpoint(i));
    return out;
}

inline void ExpectSamePatch(const CPatch& a, const CPatch& b)
{
    ASSERT_EQ(a.GetCountU(), b.GetCountU());
    ASSERT_EQ(a.GetCountV(), b.GetCountV());
    for (int j = 0; j < a.GetCountV(); ++j)
        for (int i = 0; i < a.GetCountU(); ++i)
            EXPECT_EQ(a.GetControlPoint(i, j), b.GetControlPoint(i, j)) << i << ", " << j;
}

} // namespace bezier_test
