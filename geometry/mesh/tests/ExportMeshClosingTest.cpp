// The closing of the STL export's bodies on small meshes: the check of edge
// pairing finds open, backward and degenerate facets, and the closing fills
// the thin slits between two faces' meshes but leaves larger holes open.
#include "geometry/mesh/ExportMeshClosing.h"
#include "geometry/mesh/CTriParams.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

TEST(EdgePairing, FindsOpenBackwardAndDegenerateFacets)
{
    const CVertex o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // A tetrahedron facing outward.
    std::vector<std::array<CVertex, 3>> tet = {{o, y, x}, {o, x, z}, {o, z, y}, {x, y, z}};
    SEdgePairing p = CheckEdgePairing(tet);
    EXPECT_EQ(p.openEdges, 0);
    EXPECT_EQ(p.backwardEdges, 0);
    EXPECT_NEAR(p.volume, 1.0 / 6.0, 1e-12);
    // One facet turned: three edges run the same way as their neighbours'.
    std::swap(tet[3][1], tet[3][2]);
    p = CheckEdgePairing(tet);
    EXPECT_EQ(p.backwardEdges, 3);
    // One facet gone: three open edges; one point moved a little: the edges
    // no longer pair exactly.
    tet.pop_back();
    EXPECT_EQ(CheckEdgePairing(tet).openEdges, 3);
    tet.push_back({x, y, CVertex(0, 0, 1.0001)});
    EXPECT_EQ(CheckEdgePairing(tet).openEdges, 4);
    tet.push_back({x, x, y});
    EXPECT_EQ(CheckEdgePairing(tet).degenerate, 1);
}

TEST(ExportMeshClosing, ThinSlitsBetweenFacesAreFilledLargerHolesStayOpen)
{
    // A tetrahedron whose slanted face meets the floor not along the floor's
    // edge from x to y but through a point m moved off it: a triangular hole
    // x, y, m between the two faces' meshes. A slit of 0.15 (two faces that
    // approximate one curve each within the tolerance 0.1) is filled; a hole
    // of 2, or a face that is missing, is left open.
    const double size = 10.0;
    const CVertex o(0, 0, 0), x(size, 0, 0), y(0, size, 0), z(0, 0, size);
    struct Case {
        const char* name;
        double offset;
        bool dropFace;
        int openEdges;
    };
    const Case cases[] = {{"slit of 0.15", 0.15, false, 0}, {"hole of 2", 2.0, false, 3}, {"missing face", 0.0, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double d = c.offset / std::sqrt(2.0);
        const CVertex m(size / 2 + d, size / 2 + d, 0.0);
        SExportMesh mesh;
        mesh.vertices = {o, x, y, z, m};
        if (c.offset > 0.0)
            mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 4, 3}, {4, 2, 3}};
        else
            mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        if (c.dropFace)
            mesh.triangles.erase(mesh.triangles.begin() + 1);
        mesh.bodies.assign(mesh.triangles.size(), 0);
        CloseExportBodies(mesh, {}, 1, CTriParams(0.1, 1000.0, 1));
        std::vector<std::array<CVertex, 3>> facets;
        for (const auto& t : mesh.triangles)
            facets.push_back({mesh.vertices[size_t(t[0])], mesh.vertices[size_t(t[1])], mesh.vertices[size_t(t[2])]});
        const SEdgePairing p = CheckEdgePairing(facets);
        EXPECT_EQ(p.openEdges, c.openEdges);
        EXPECT_EQ(p.backwardEdges, 0);
        EXPECT_EQ(p.degenerate, 0);
        EXPECT_GT(p.volume, 0.0);
    }
}
