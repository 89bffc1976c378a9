// Small meshes for the mesh tests: facet soups as an STL file gives them
// (every facet with its own three corners) and a flat test surface.
#pragma once

#include "CTrirep.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace mesh_test {

struct Facet {
    CVertex a, b, c;
    CVektor normal; // the zero vector: computed from the corners
};

// A mesh with the facets added one by one by AddFacet.
inline CTrirep Soup(const std::vector<Facet>& facets)
{
    CTrirep mesh;
    for (size_t i = 0; i < facets.size(); ++i) {
        const CVertex corners[3] = {facets[i].a, facets[i].b, facets[i].c};
        mesh.AddFacet(int(i), corners, facets[i].normal);
    }
    return mesh;
}

// The 12 facets of the unit cube [0, 1]^3, counter-clockwise seen from
// outside, with outward normals; each square face split along one diagonal.
inline std::vector<Facet> CubeFacets()
{
    const CVertex p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each face as four corners counter-clockwise from outside, and its normal.
    const struct {
        int q[4];
        CVektor n;
    } faces[] = {{{0, 3, 2, 1}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}},  {{0, 1, 5, 4}, {0, -1, 0}},
                 {{2, 3, 7, 6}, {0, 1, 0}},  {{1, 2, 6, 5}, {1, 0, 0}},  {{0, 4, 7, 3}, {-1, 0, 0}}};
    std::vector<Facet> out;
    for (const auto& f : faces) {
        out.push_back({p[f.q[0]], p[f.q[1]], p[f.q[2]], f.n});
        out.push_back({p[f.q[0]], p[f.q[2]], p[f.q[3]], f.n});
    }
    return out;
}

inline CTripel& Tri(CTrirep& mesh, int i)
{
    return *mesh.GetTriangles()->GetAt(i);
}

inline const CTripel& Tri(const CTrirep& mesh, int i)
{
    return *mesh.GetTriangles()->GetAt(i);
}

// The parameter scale of a triangle of a surface triangulation, to set it
// (std::bad_cast for a triangle without parameter corners).
inline double& ScaleOf(CTripel& t)
{
    if (!t.HasParamCorners())
        throw std::bad_cast();
    return static_cast<CParamTripel&>(t).m_Scale;
}

inline void ExpectVertex(const CVertex& got, const CVertex& want, double tol = 1e-12)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

inline void ExpectBox(const CBox3D& got, const CBox3D& want)
{
    EXPECT_EQ(got.xmin, want.xmin);
    EXPECT_EQ(got.xmax, want.xmax);
    EXPECT_EQ(got.ymin, want.ymin);
    EXPECT_EQ(got.ymax, want.ymax);
    EXPECT_EQ(got.zmin, want.zmin);
    EXPECT_EQ(got.zmax, want.zmax);
}

// The plane z = height over the parameter plane: point (u, v, height),
// normal +Z, derivatives (2, 0, 0) in u and (0, 1, 0) in v (so that the
// triangle scale is (2 + eps) / (1 + eps)). Counts its point evaluations.
class FlatSurface : public CSurface {
public:
    explicit FlatSurface(double height = 0.0) : m_Height(height) {}
    CVertex PointAt(double u, double v) const override
    {
        ++pointCalls;
        return CVertex(2 * u, v, m_Height);
    }
    CVektor Normal(double, double) const override { return VEC_Z; }
    CVektor DerivativeU(double, double) const override { return CVektor(2, 0, 0); }
    CVektor DerivativeV(double, double) const override { return CVektor(0, 1, 0); }

    mutable int pointCalls = 0;

private:
    double m_Height;
};

// The plane z = 0 over the given breakpoints, (u, v, 0), on the analytic
// test surface base of the surface tests.
template <class ANALYTIC_BASE>
class PlaneOver : public ANALYTIC_BASE {
public:
    PlaneOver(const std::vector<double>& us, const std::vector<double>& vs) : ANALYTIC_BASE(us, vs) {}
    void Eval(double u, double v, CVertex& p, CVektor d[5]) const override
    {
        p = CVertex(u, v, 0.0);
        d[0] = CVektor(1, 0, 0);
        d[1] = CVektor(0, 1, 0);
        d[2] = d[3] = d[4] = CVektor(0, 0, 0);
    }
};

// A surface mesh over a 2 x 1 grid of parameter squares (6 points, 4
// triangles counter-clockwise in (u, v)), with the neighbour links of the
// grid, as the surface triangulation would hand it over.
inline std::unique_ptr<CTrirep> GridMesh(CSurface* source)
{
    CTriCellWork work;
    work.points = std::make_unique<CVertexArray>();
    for (const CVertex& p : {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(0, 1, 0),
                             CVertex(1, 1, 0), CVertex(2, 1, 0)})
        work.points->Add(p);
    work.triangles = std::make_unique<CTripelArray>();
    const int corners[4][3] = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};
    const int neighbours[4][3] = {{3, 1, -1}, {-1, -1, 0}, {-1, 3, -1}, {-1, 0, 2}};
    const BYTE marks[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i)
        work.triangles->Add(CTripel::NewParamTriangle(corners[i], neighbours[i], marks, i));
    work.pointCount = 6;
    work.triangleCount = 4;
    return std::make_unique<CTrirep>(CTriParams(0.1, 1000.0, 1), source, work);
}

// The vertices of the edges that bound the active triangles of the mesh
// (an edge whose neighbour is missing or inactive) that `keep` takes, each
// once, ordered by y, x, z.
template <class KEEP>
std::vector<CVertex> ActiveBoundaryVertices(const CTrirep& mesh, KEEP&& keep)
{
    std::vector<CVertex> out;
    if (!mesh.GetTriangles() || !mesh.GetVertices())
        return out;
    const CTripelArray& triangles = *mesh.GetTriangles();
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const CTripel& t = *triangles.GetAt(i);
        if (!t.m_Active)
            continue;
        for (int e = 0; e < 3; ++e) {
            const int n = t.m_Neighbours[e];
            if (n >= 0 && triangles.GetAt(n)->m_Active)
                continue;
            for (int c : {(e + 1) % 3, (e + 2) % 3}) {
                const CVertex& p = (*mesh.GetVertices())[t.m_VertexCorners[c]];
                if (keep(p))
                    out.push_back(p);
            }
        }
    }
    std::sort(out.begin(), out.end(),
              [](const CVertex& a, const CVertex& b) { return std::tie(a.y, a.x, a.z) < std::tie(b.y, b.x, b.z); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace mesh_test
