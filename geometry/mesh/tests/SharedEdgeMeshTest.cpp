// Two faces that share an edge are meshed with the same points along it, so
// that no crack opens between them: each face samples the edge by one rule
// of its shape in model space, whatever the face's own parametrisation,
// direction and cell layout along it.
#include "CTrirep.h"
#include "MeshTestSupport.h"
#include "geometry/algorithms/EdgeSampling.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kSharedRadius = 1.0;
constexpr double kRingOuterRadius = 3.0;
constexpr double kConeHeight = 0.5;
// The points of the two faces lie in z = 0 within rounding; they agree to
// a millionth of the radius (the rule measures the edge's length by chords
// of its own samples, which differ a little between parametrisations).
constexpr double kOnEdgeTol = 1e-9;
constexpr double kSharedPointTol = 1e-6;

// The vertices of the edges that bound the active region of the surface's
// mesh and lie on the half circle of radius 1 about the origin in z = 0 (or
// on a chord of it).
std::vector<CVertex> VerticesAlongTheSharedEdge(CSurface& surface, const CTriParams& params)
{
    surface.Triangulate(params);
    const CTrirep* mesh = surface.GetMesh();
    if (!mesh)
        return {};
    return mesh_test::ActiveBoundaryVertices(*mesh, [](const CVertex& p) {
        return std::fabs(p.z) < kOnEdgeTol && std::hypot(p.x, p.y) < kSharedRadius + kOnEdgeTol;
    });
}

double NearestDistance(const CVertex& p, const std::vector<CVertex>& points)
{
    double best = HUGE_VAL;
    for (const CVertex& q : points)
        best = std::min(best, PointDistance(p, q));
    return best;
}

} // namespace

TEST(SharedEdgeMesh, FacesSharingAnEdgeGetTheSamePointsAlongIt)
{
    const CVertex centre(0.0, 0.0, 0.0);
    const CVertex apex(0.0, 0.0, kConeHeight);
    const CCnurb rim(centre, 0.0, PI, kSharedRadius);
    CCnurb rimReversed(rim);
    rimReversed.Reverse();
    const CCnurb outer(centre, 0.0, PI, kRingOuterRadius);
    CCnurb outerReversed(outer);
    outerReversed.Reverse();
    // A cone from the half circle up to its apex, and a flat ring from it
    // out to radius 3: along the half circle the ring's cells are balanced
    // against its long outer side, the cone's against a point.
    const struct {
        const char* name;
        const CCnurb* ringInner;
        const CCnurb* ringOuter;
    } cases[] = {
        {"the ring runs along the edge as the cone does", &rim, &outer},
        {"the ring runs against the cone along the edge", &rimReversed, &outerReversed},
    };
    const CTriParams params(0.001, 0.2, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNurbsSurf cone(rim, CCnurb(apex, 0.0, PI, 0.0), CString("cone"));
        CNurbsSurf ring(*c.ringInner, *c.ringOuter, CString("ring"));
        // Both faces bounded by their knot rectangles, faces of one model.
        cone.ResetTrimLoops();
        ring.ResetTrimLoops();
        cone.m_SharedEdgeSampling = ring.m_SharedEdgeSampling = true;
        const std::vector<CVertex> onCone = VerticesAlongTheSharedEdge(cone, params);
        const std::vector<CVertex> onRing = VerticesAlongTheSharedEdge(ring, params);
        ASSERT_GT(onCone.size(), 2u);
        ASSERT_GT(onRing.size(), 2u);
        for (const CVertex& p : onCone)
            EXPECT_LT(NearestDistance(p, onRing), kSharedPointTol) << p.x << " " << p.y;
        for (const CVertex& p : onRing)
            EXPECT_LT(NearestDistance(p, onCone), kSharedPointTol) << p.x << " " << p.y;
        // The points follow the half circle: EDGE_CHORD_TURN a chord.
        double angleMax = 0.0;
        std::vector<double> angles;
        for (const CVertex& p : onCone)
            angles.push_back(std::atan2(p.y, p.x));
        std::sort(angles.begin(), angles.end());
        for (size_t k = 1; k < angles.size(); ++k)
            angleMax = std::max(angleMax, angles[k] - angles[k - 1]);
        EXPECT_LE(angleMax, EDGE_CHORD_TURN * (1.0 + EDGE_CHORD_SLACK));
    }
}
