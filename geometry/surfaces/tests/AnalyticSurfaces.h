// Surfaces with exact formulas for the tests of the surface base: a
// paraboloid over a grid of spans and a cylinder closed in u. Both keep their
// knots as breakpoint lists (order 0), as the Bezier surfaces do, and answer
// every evaluation slot from the formulas.
#pragma once

#include "CSurface.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace surface_test {

inline CKnotenvektor Breakpoints(const std::vector<double>& values)
{
    return CKnotenvektor(values.data(), int(values.size()), 0);
}

inline std::vector<double> Evenly(int spans, double end)
{
    std::vector<double> x;
    for (int i = 0; i <= spans; ++i)
        x.push_back(end * i / spans);
    return x;
}

// The point and the derivatives (Su, Sv, Suu, Suv, Svv) come from Eval; all
// slots are answered from them. Triangulate records its parameters and
// builds an empty mesh that carries them, as the mesh code would.
class AnalyticSurface : public CSurface {
public:
    AnalyticSurface(const std::vector<double>& us, const std::vector<double>& vs)
    {
        m_KnotsU = Breakpoints(us);
        m_KnotsV = Breakpoints(vs);
        m_nU = int(us.size()) - 1;
        m_nV = int(vs.size()) - 1;
        m_PatchCount = m_nU * m_nV;
    }

    virtual void Eval(double u, double v, CVertex& p, CVektor d[5]) const = 0;

    CVertex PointAt(double u, double v) const override
    {
        CVertex p;
        CVektor d[5];
        Eval(u, v, p, d);
        return p;
    }
    CVektor DerivativeU(double u, double v) const override { return Derivative(u, v, 0); }
    CVektor DerivativeV(double u, double v) const override { return Derivative(u, v, 1); }
    CVektor DerivativeUInSpan(double u, double v, int, int) const override { return Derivative(u, v, 0); }
    CVektor DerivativeVInSpan(double u, double v, int, int) const override { return Derivative(u, v, 1); }
    CVektor Normal(double u, double v) const override
    {
        return ::Normalize(CrossProduct(Derivative(u, v, 0), Derivative(u, v, 1)));
    }
    CVektor NormalInSpan(double u, double v, int, int) const override { return Normal(u, v); }
    void TangentFrame(double u, double v, CVektor out[3]) const override
    {
        out[0] = Derivative(u, v, 0);
        out[1] = Derivative(u, v, 1);
        out[2] = Normal(u, v);
    }
    void SecondDerivatives(double u, double v, CVektor out[5]) const override
    {
        CVertex p;
        Eval(u, v, p, out);
    }
    void DerivativesU(double u, double v, CVektor out[2]) const override
    {
        out[0] = Derivative(u, v, 0);
        out[1] = Derivative(u, v, 2);
    }
    void DerivativesV(double u, double v, CVektor out[2]) const override
    {
        out[0] = Derivative(u, v, 1);
        out[1] = Derivative(u, v, 4);
    }
    void ResetKnotsU() override { m_KnotsU = CKnotenvektor(nullptr, m_nU + 1, 0); }
    void ResetKnotsV() override { m_KnotsV = CKnotenvektor(nullptr, m_nV + 1, 0); }
    void ReverseV() override { ++reversedV; }
    void Triangulate(const CTriParams& params) override
    {
        triangulated.push_back(params);
        m_pMesh = std::make_unique<CTrirep>();
        m_pMesh->m_Params = params;
    }

    int reversedV = 0;
    std::vector<CTriParams> triangulated;

private:
    CVektor Derivative(double u, double v, int k) const
    {
        CVertex p;
        CVektor d[5];
        Eval(u, v, p, d);
        return d[k];
    }
};

// z = a (u^2 + v^2) over [0, nu] x [0, nv] in unit spans (or the given
// breakpoints); the normal points up.
class Paraboloid : public AnalyticSurface {
public:
    static constexpr double a = 0.1;

    Paraboloid(int nu, int nv) : AnalyticSurface(Evenly(nu, nu), Evenly(nv, nv)) {}
    Paraboloid(const std::vector<double>& us, const std::vector<double>& vs) : AnalyticSurface(us, vs) {}

    void Eval(double u, double v, CVertex& p, CVektor d[5]) const override
    {
        p = CVertex(u, v, a * (u * u + v * v));
        d[0] = CVektor(1.0, 0.0, 2.0 * a * u);
        d[1] = CVektor(0.0, 1.0, 2.0 * a * v);
        d[2] = CVektor(0.0, 0.0, 2.0 * a);
        d[3] = CVektor(0.0, 0.0, 0.0);
        d[4] = CVektor(0.0, 0.0, 2.0 * a);
    }
};

// (r cos u, r sin u, v): u the angle over four quarter-turn spans, closed in
// u; v over unit spans. The normal points outward.
class Cylinder : public AnalyticSurface {
public:
    explicit Cylinder(double radius = 10.0, int nv = 3) : AnalyticSurface(Evenly(4, TWO_PI), Evenly(nv, nv)), r(radius)
    {
        m_ClosedU = 1;
    }

    void Eval(double u, double v, CVertex& p, CVektor d[5]) const override
    {
        const double c = std::cos(u);
        const double s = std::sin(u);
        p = CVertex(r * c, r * s, v);
        d[0] = CVektor(-r * s, r * c, 0.0);
        d[1] = CVektor(0.0, 0.0, 1.0);
        d[2] = CVektor(-r * c, -r * s, 0.0);
        d[3] = CVektor(0.0, 0.0, 0.0);
        d[4] = CVektor(0.0, 0.0, 0.0);
    }

    double r;
};

inline std::unique_ptr<CVertexArray> Polyline(std::initializer_list<CVertex> points)
{
    auto a = std::make_unique<CVertexArray>();
    for (const CVertex& p : points)
        a->Add(p);
    return a;
}

inline std::vector<CVertex> Points(const CVertexArray& a)
{
    std::vector<CVertex> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i]);
    return out;
}

// The points of a polyline, each coordinate within tol.
inline void ExpectPoints(const CVertexArray& a, const std::vector<CVertex>& expected, double tol = 1e-12)
{
    ASSERT_EQ(a.GetSize(), INT_PTR(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a[i].x, expected[i].x, tol);
        EXPECT_NEAR(a[i].y, expected[i].y, tol);
        EXPECT_NEAR(a[i].z, expected[i].z, tol);
    }
}

} // namespace surface_test
