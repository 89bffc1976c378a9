// The faces of one exchange file whose surfaces part by a few millionths
// along a common edge: welded after meshing, both meshes hold the very same
// points along it; faces of other origin, and the rest of each mesh, stay
// as they were meshed.
#include "CTrirep.h"
#include "MeshTestSupport.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/mesh/FaceSeams.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr double kSeamRadius = 1.0;
constexpr double kSeamRingOuter = 3.0;
constexpr double kSeamConeHeight = 0.5;
// How far the ring's edge lies from the cone's (in the file's units: the
// model is 6.7 across), and the reach that finds a face's points along it.
constexpr double kSeamApart = 4e-6;
constexpr double kSeamReach = 1e-4;

// The boundary vertices of the face's mesh near the circle of radius 1
// about the origin in z = 0, each once.
std::vector<CVertex> SeamPointsOf(CSurface& face)
{
    return mesh_test::ActiveBoundaryVertices(*face.GetMesh(), [](const CVertex& p) {
        return std::fabs(p.z) < kSeamReach && std::fabs(std::hypot(p.x, p.y) - kSeamRadius) < kSeamReach;
    });
}

bool HoldsExactly(const std::vector<CVertex>& points, const CVertex& p)
{
    return std::find(points.begin(), points.end(), p) != points.end(); // bit for bit
}

std::vector<CVertex> AllVerticesOf(CSurface& face)
{
    const CVertexArray& v = *face.GetMesh()->GetVertices();
    return std::vector<CVertex>(v.GetData(), v.GetData() + v.GetSize());
}

// A bilinear face over the corners (p00, p10; p01, p11), parameters [0, 1].
std::unique_ptr<CNurbsSurf> SeamPlate(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11)
{
    const double knots[4] = {0, 0, 1, 1};
    const double near[6] = {p00.x, p00.y, p00.z, p10.x, p10.y, p10.z};
    const double far[6] = {p01.x, p01.y, p01.z, p11.x, p11.y, p11.z};
    const double* rows[2] = {near, far};
    return std::make_unique<CNurbsSurf>(1, 1, 2, 2, knots, knots, nullptr, rows, nullptr, CString("plate"));
}

} // namespace

TEST(FaceSeams, FacesOfAFileThatPartAlongAnEdgeMeetInTheSamePoints)
{
    const CVertex centre(0.0, 0.0, 0.0);
    const CCnurb rim(centre, 0.0, PI, kSeamRadius);
    const CCnurb apex(CVertex(0.0, 0.0, kSeamConeHeight), 0.0, PI, 0.0);
    // The ring's own inner edge: wider than the cone's rim, or above it.
    const CCnurb wider(centre, 0.0, PI, kSeamRadius + kSeamApart);
    const CCnurb above(CVertex(0.0, 0.0, kSeamApart), 0.0, PI, kSeamRadius);
    const CCnurb outer(centre, 0.0, PI, kSeamRingOuter);
    const struct {
        const char* name;
        const CCnurb* ringInner;
        bool fromFile; // m_SharedEdgeSampling
    } cases[] = {
        {"the ring's edge a few millionths wider", &wider, true},
        {"the ring's edge a few millionths higher", &above, true},
        {"faces of no exchange file are left as meshed", &wider, false},
    };
    const CTriParams params(0.001, 0.2, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNurbsSurf cone(rim, apex, CString("cone"));
        CNurbsSurf ring(*c.ringInner, outer, CString("ring"));
        cone.ResetTrimLoops();
        ring.ResetTrimLoops();
        cone.m_SharedEdgeSampling = ring.m_SharedEdgeSampling = c.fromFile;
        // Each face's mesh as it is by itself.
        cone.Triangulate(params);
        ring.Triangulate(params);
        const std::vector<CVertex> coneAlone = AllVerticesOf(cone);
        const std::vector<CVertex> ringAlone = AllVerticesOf(ring);
        cone.FreeMesh();
        ring.FreeMesh();

        MeshFacesWithWeldedSeams({&cone, &ring}, params);
        const std::vector<CVertex> onCone = SeamPointsOf(cone);
        const std::vector<CVertex> onRing = SeamPointsOf(ring);
        ASSERT_GT(onCone.size(), 2u);
        ASSERT_GT(onRing.size(), 2u);
        int shared = 0;
        for (const CVertex& p : onCone)
            shared += HoldsExactly(onRing, p) ? 1 : 0;
        if (!c.fromFile) {
            EXPECT_EQ(shared, 0);
            EXPECT_FALSE(cone.GetMesh()->HasFlags(MESH_SEAMS_WELDED));
        } else {
            EXPECT_EQ(size_t(shared), onCone.size());
            for (const CVertex& p : onRing)
                EXPECT_TRUE(HoldsExactly(onCone, p)) << p.x << " " << p.y << " " << p.z;
            EXPECT_TRUE(cone.GetMesh()->HasFlags(MESH_SEAMS_WELDED));
            EXPECT_TRUE(ring.GetMesh()->HasFlags(MESH_SEAMS_WELDED));
        }
        // The cone, first of the two, keeps its points; the ring's move
        // along the edge only, by the parting.
        EXPECT_EQ(AllVerticesOf(cone), coneAlone);
        const std::vector<CVertex> ringWelded = AllVerticesOf(ring);
        ASSERT_EQ(ringWelded.size(), ringAlone.size());
        int moved = 0;
        for (size_t k = 0; k < ringAlone.size(); ++k) {
            if (ringWelded[k] == ringAlone[k])
                continue;
            ++moved;
            EXPECT_LE(PointDistance(ringWelded[k], ringAlone[k]), 2.0 * kSeamApart);
        }
        EXPECT_EQ(moved, c.fromFile ? int(onRing.size()) : 0);

        if (c.fromFile) {
            // The cone meshed again (a finer tolerance, a reopened view):
            // its new mesh takes the points that the ring holds, and the
            // ring keeps them.
            cone.FreeMesh();
            MeshFacesWithWeldedSeams({&cone, &ring}, params);
            EXPECT_EQ(AllVerticesOf(ring), ringWelded);
            const std::vector<CVertex> again = SeamPointsOf(cone);
            ASSERT_EQ(again.size(), onCone.size());
            for (const CVertex& p : again)
                EXPECT_TRUE(HoldsExactly(onRing, p)) << p.x << " " << p.y << " " << p.z;
        }
    }
}

TEST(FaceSeams, FacesThatPlacedTheirPointsAlongAnEdgeApartShareThemAll)
{
    // A flat quarter disc of radius 1 and, a few millionths above it, the
    // rest of a flat square 1.5 wide about it; the disc's trim loop follows
    // the quarter circle by chords of a half or a third of the turning of
    // the square's, so that one or two points of the square's lie on each
    // chord of the disc's (within the chords' sagitta, 5e-6): T-junctions,
    // one or two on an edge.
    constexpr int kDiscChords = 256;
    constexpr double kSquareSide = 1.5;
    for (const int pointsOnAChord : {1, 2}) {
        SCOPED_TRACE(pointsOnAChord);
        const int squareChords = (pointsOnAChord + 1) * kDiscChords;
        std::unique_ptr<CNurbsSurf> disc = SeamPlate({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
        std::unique_ptr<CNurbsSurf> square =
            SeamPlate({0, 0, kSeamApart}, {kSquareSide, 0, kSeamApart}, {0, kSquareSide, kSeamApart},
                      {kSquareSide, kSquareSide, kSeamApart});
        auto arc = [](int k, int chords) {
            const double a = 0.5 * PI * k / chords;
            return CVertex(kSeamRadius * std::cos(a), kSeamRadius * std::sin(a), 0.0);
        };
        CVertexArray discLoop;
        discLoop.Add(CVertex(0, 0, 0));
        for (int k = 0; k <= kDiscChords; ++k)
            discLoop.Add(arc(k, kDiscChords));
        discLoop.Add(CVertex(0, 0, 0));
        CVertexArray squareLoop;
        const double side = kSeamRadius / kSquareSide; // of the circle in the square's parameters
        squareLoop.Add(CVertex(side, 0, 0));
        squareLoop.Add(CVertex(1, 0, 0));
        squareLoop.Add(CVertex(1, 1, 0));
        squareLoop.Add(CVertex(0, 1, 0));
        for (int k = squareChords; k >= 0; --k) {
            const CVertex p = arc(k, squareChords);
            squareLoop.Add(CVertex(p.x / kSquareSide, p.y / kSquareSide, 0));
        }
        disc->SetOuterTrimLoop(&discLoop);
        square->SetOuterTrimLoop(&squareLoop);
        disc->m_SharedEdgeSampling = square->m_SharedEdgeSampling = true;

        MeshFacesWithWeldedSeams({disc.get(), square.get()}, CTriParams(0.001, 0.2, 1));
        const std::vector<CVertex> onDisc = SeamPointsOf(*disc);
        const std::vector<CVertex> onSquare = SeamPointsOf(*square);
        EXPECT_GE(onDisc.size(), size_t(squareChords + 1));
        EXPECT_TRUE(onDisc == onSquare) << onDisc.size() << " points on the disc, " << onSquare.size()
                                        << " on the square";
        // The disc's mesh stays whole: its triangles cover it once, out to
        // the square's points along the circle (a triangle lost or doubled
        // there would count 1e-4 or more).
        double area = 0.0;
        const CTrirep& mesh = *disc->GetMesh();
        for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
            const CTripel& t = *mesh.GetTriangles()->GetAt(i);
            if (!t.m_Active)
                continue;
            const CVertex& a = (*mesh.GetVertices())[t.m_VertexCorners[0]];
            const CVertex& b = (*mesh.GetVertices())[t.m_VertexCorners[1]];
            const CVertex& c = (*mesh.GetVertices())[t.m_VertexCorners[2]];
            area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        }
        const double chordArea = 0.5 * squareChords * std::sin(0.5 * PI / squareChords);
        EXPECT_NEAR(std::fabs(area), chordArea, 1e-5);
    }
}
