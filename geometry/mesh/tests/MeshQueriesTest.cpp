// Segment queries of a mesh: the first hit in index order, hits at the
// segment's ends, misses and inactive triangles.
#include "CEdge.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mesh_test::Facet;
using mesh_test::Soup;

// The unit square at height z as two facets.
std::vector<Facet> Square(double z)
{
    return {{{0, 0, z}, {1, 0, z}, {1, 1, z}, {}}, {{0, 0, z}, {1, 1, z}, {0, 1, z}, {}}};
}

TEST(MeshQueries, IntersectLineTakesTheFirstHitInIndexOrder)
{
    // Triangle 0 lies at z = 0.5, triangle 2 at z = -0.5: the segment from
    // z = -1 meets triangle 2 first, but triangle 0 answers.
    std::vector<Facet> facets = Square(0.5);
    for (const Facet& f : Square(-0.5))
        facets.push_back(f);
    CTrirep mesh = Soup(facets);
    const CEdge up(CVertex(0.75, 0.25, -1.0), CVertex(0.75, 0.25, 1.0));
    EXPECT_DOUBLE_EQ(mesh.IntersectLine(up), 0.75);
    EXPECT_EQ(mesh.HitsLine(up), 1);
    // Without triangle 0 the next hit in order is triangle 2.
    mesh_test::Tri(mesh, 0).m_Active = 0;
    EXPECT_DOUBLE_EQ(mesh.IntersectLine(up), 0.25);
}

TEST(MeshQueries, SegmentEndsAndMisses)
{
    CTrirep mesh = Soup(Square(0.0));
    const struct {
        const char* name;
        CVertex a, b;
        double intersect;
        int hits;
    } cases[] = {
        {"ends exactly on the square", {0.5, 0.2, 1.0}, {0.5, 0.2, 0.0}, 1.0, 1},
        {"starts on it: no positive parameter", {0.5, 0.2, 0.0}, {0.5, 0.2, 1.0}, -1.0, 1},
        {"crosses it on the diagonal", {0.5, 0.5, -1.0}, {0.5, 0.5, 3.0}, 0.25, 1},
        {"crosses its plane outside", {1.5, 0.5, -1.0}, {1.5, 0.5, 1.0}, -1.0, 0},
        {"stops short of it", {0.5, 0.5, 2.0}, {0.5, 0.5, 0.1}, -1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CEdge line(c.a, c.b);
        EXPECT_DOUBLE_EQ(mesh.IntersectLine(line), c.intersect);
        EXPECT_EQ(mesh.HitsLine(line), c.hits);
    }
    // All triangles inactive: nothing is hit.
    for (int i = 0; i < mesh.GetTriangleCount(); ++i)
        mesh_test::Tri(mesh, i).m_Active = 0;
    const CEdge through(CVertex(0.5, 0.2, 1.0), CVertex(0.5, 0.2, -1.0));
    EXPECT_EQ(mesh.IntersectLine(through), -1.0);
    EXPECT_EQ(mesh.HitsLine(through), 0);
}

} // namespace
