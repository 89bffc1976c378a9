// The solid boundary model: sewing faces into shared and free edges, the
// edge uses a writer walks, the edge colours, and the stored node list.
#include "geometry/containers/CGeoArray.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/MSBOBuild.h"
#include "geometry/mesh/tests/SolidBodies.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/tests/BoxTestSupport.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double T = 0.01;
constexpr double EXACT = 1e-12;

// Faces given by their four corners (p00, p10, p01, p11); the group owns them.
struct Quad {
    CVertex p00, p10, p01, p11;
};

std::unique_ptr<CGroupArray> Faces(const std::vector<Quad>& quads)
{
    auto group = std::make_unique<CGroupArray>("faces");
    for (const Quad& q : quads)
        group->GetMembers().Add(new CBezSurf(q.p00, q.p10, q.p01, q.p11, "face"));
    return group;
}

// The sides of a prism along `along` over a closed profile, one face for
// each profile side from point k to point k + 1 (the last back to the first).
template <size_t N>
std::vector<Quad> PrismSideQuads(const CVertex (&profile)[N], const CVektor& along)
{
    std::vector<Quad> quads;
    for (size_t k = 0; k < N; ++k) {
        const CVertex& p = profile[k];
        const CVertex& q = profile[(k + 1) % N];
        quads.push_back({p, q, p + along, q + along});
    }
    return quads;
}

// Two unit squares side by side in z = 0 sharing the side x = 0, the second
// moved by `shift`.
std::unique_ptr<CGroupArray> TwoSquares(const CVektor& shift = VEC_ZERO)
{
    const CVertex o = ORIGIN + shift;
    return Faces({{{-1, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {0, 1, 0}},
                  {o, o + CVektor(1, 0, 0), o + CVektor(0, 1, 0), o + CVektor(1, 1, 0)}});
}

// The unit cube, every face's normal (u x v) pointing outwards.
std::unique_ptr<CGroupArray> Cube()
{
    const CVertex c[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    return Faces({{c[0], c[2], c[1], c[3]},   // z = 0
                  {c[4], c[5], c[6], c[7]},   // z = 1
                  {c[0], c[1], c[4], c[5]},   // y = 0
                  {c[2], c[6], c[3], c[7]},   // y = 1
                  {c[0], c[4], c[2], c[6]},   // x = 0
                  {c[1], c[3], c[5], c[7]}}); // x = 1
}

void ExpectPoint(const CVertex& actual, const CVertex& expected, double tol = EXACT)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// One edge use as the writer sees it.
struct UseView {
    int face, loop, n;
    int row, edge, marked;
};

std::vector<UseView> AllUses(const CMSBO& model)
{
    std::vector<UseView> uses;
    for (int f = 0; f < model.GetFaceCount(); ++f) {
        for (int l = 0; l < model.GetFace(f)->GetTrimLoopCount(); ++l) {
            for (int n = 0; n < model.CountLoopEdgeUses(f, l); ++n)
                uses.push_back({f, l, n, model.GetEdgeUseCurve(f, l, n), model.GetEdgeUseEdge(f, l, n),
                                model.GetEdgeUseOrientation(f, l, n)});
        }
    }
    return uses;
}

// The model points of the ends of an edge curve.
void CurveEnds(const CGeo& curve, CVertex& start, CVertex& end)
{
    if (curve.IsVertex()) {
        start = end = static_cast<const CGeoVertex&>(curve).m_Point;
        return;
    }
    start = curve.GetStartPoint();
    end = curve.GetEndPoint();
}

// The model points where a use starts and ends, along the loop (a marked
// use runs against its edge's curve).
void UseEnds(const CMSBO& model, const UseView& u, CVertex& start, CVertex& end)
{
    CurveEnds(*model.GetEdgeCurves()->GetAt(u.edge), start, end);
    if (u.marked)
        std::swap(start, end);
}

// Checks the structure every sewn model has: each use's row exists and
// starts where the previous use of its loop ends, each edge has one or two
// uses, a pair of uses has exactly one mark, each use's curve ends are its
// face's surface at its row ends (reversed for a marked use), and the
// curves of a loop's uses meet: each ends exactly where the next one starts,
// the last where the first starts.
void ExpectConsistent(const CMSBO& model)
{
    const std::vector<UseView> uses = AllUses(model);
    const CVertexMatrix& rows = *model.GetParameterCurves();
    const CGeoArray& curves = *model.GetEdgeCurves();
    ASSERT_EQ(int(rows.GetSize()), int(uses.size()));
    std::map<int, std::vector<UseView>> byEdge;
    std::set<int> rowsSeen;
    for (size_t i = 0; i < uses.size(); ++i) {
        const UseView& u = uses[i];
        if (u.edge < 0 || u.edge >= int(curves.GetSize()))
            continue; // reported below
        const size_t next = i + 1 < uses.size() && uses[i + 1].n > 0 ? i + 1 : i - size_t(u.n);
        if (uses[next].edge < 0 || uses[next].edge >= int(curves.GetSize()))
            continue;
        SCOPED_TRACE(testing::Message() << "face " << u.face << " loop " << u.loop << " use " << u.n << " meets "
                                        << uses[next].n);
        CVertex start, end, nextStart, nextEnd;
        UseEnds(model, u, start, end);
        UseEnds(model, uses[next], nextStart, nextEnd);
        ExpectPoint(end, nextStart, 0.0);
    }
    for (size_t i = 0; i < uses.size(); ++i) {
        const UseView& u = uses[i];
        SCOPED_TRACE(testing::Message() << "face " << u.face << " loop " << u.loop << " use " << u.n);
        ASSERT_GE(u.row, 0);
        ASSERT_LT(u.row, int(rows.GetSize()));
        ASSERT_GE(u.edge, 0);
        ASSERT_LT(u.edge, int(curves.GetSize()));
        EXPECT_TRUE(rowsSeen.insert(u.row).second);
        byEdge[u.edge].push_back(u);
        const CVertexArray& row = *rows.GetAt(u.row);
        ASSERT_GE(row.GetSize(), 2);
        if (u.n > 0) {
            const CVertexArray& previous = *rows.GetAt(uses[i - 1].row);
            ExpectPoint(row[0], previous[previous.GetSize() - 1]);
        }
        const CSurface& face = *model.GetFace(u.face);
        CVertex start, end;
        CurveEnds(*curves.GetAt(u.edge), start, end);
        const CVertex first = face.PointAt(row[0].x, row[0].y);
        const CVertex last = face.PointAt(row[row.GetSize() - 1].x, row[row.GetSize() - 1].y);
        ExpectPoint(u.marked ? end : start, first, 2 * T);
        ExpectPoint(u.marked ? start : end, last, 2 * T);
    }
    for (const auto& [edge, list] : byEdge) {
        SCOPED_TRACE(testing::Message() << "edge " << edge);
        ASSERT_LE(list.size(), 2u);
        EXPECT_EQ(list.size() == 2 ? list[0].marked + list[1].marked : list[0].marked, list.size() == 2 ? 1 : 0);
    }
    EXPECT_EQ(int(byEdge.size()), int(curves.GetSize()));

    // The node list: loops contiguous, each opening with its closing point
    // (at the place of its last point) and ending with its last point;
    // sweep links and partners point into the list and back.
    const CMSBOList& nodes = *model.GetNodes();
    std::set<const CMSBOnode*> inList;
    for (POSITION pos = nodes.GetHeadPosition(); pos;)
        inList.insert(&nodes.GetNext(pos));
    const CMSBOnode* head = nullptr;
    const CMSBOnode* previous = nullptr;
    int sortHeads = 0;
    for (POSITION pos = nodes.GetHeadPosition(); pos;) {
        const CMSBOnode& n = nodes.GetNext(pos);
        const bool first = n.flags & MSBO_LOOP_FIRST;
        EXPECT_NE(first, bool(n.flags & MSBO_EDGE_POINT));
        if (first) {
            EXPECT_TRUE(!previous || (previous->flags & MSBO_LOOP_LAST));
            head = &n;
        } else {
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(n.face, head->face);
            EXPECT_EQ(n.loop, head->loop);
            if (n.flags & MSBO_LOOP_LAST)
                ExpectPoint(n.point, head->point);
        }
        for (const CMSBOnode* link : {n.sortPrev, n.sortNext, n.partner})
            EXPECT_TRUE(!link || inList.count(link));
        EXPECT_EQ(n.pairLink, nullptr);
        if (n.sortNext) {
            EXPECT_EQ(n.sortNext->sortPrev, &n);
        }
        sortHeads += n.sortPrev ? 0 : 1;
        if (n.partner) {
            EXPECT_NE(n.partner->face, n.face);
        }
        previous = &n;
    }
    EXPECT_TRUE(!previous || (previous->flags & MSBO_LOOP_LAST));
    EXPECT_EQ(sortHeads, nodes.IsEmpty() ? 0 : 1);
}

} // namespace

TEST(MSBO, EmptyModelAnswersNothing)
{
    CMSBO empty;
    EXPECT_EQ(empty.IsMSBO(), 1);
    EXPECT_EQ(empty.GetOpenShellFlag(), 1);
    EXPECT_EQ(empty.GetFaceCount(), 0);
    EXPECT_EQ(empty.GetFace(0), nullptr);
    EXPECT_EQ(empty.GetEdgeCurves(), nullptr);
    EXPECT_EQ(empty.GetParameterCurves(), nullptr);
    EXPECT_EQ(empty.CountLoopEdgeUses(0, 0), 0);
    EXPECT_EQ(empty.GetEdgeUseCurve(0, 0, 0), -1);
    EXPECT_EQ(empty.GetEdgeUseEdge(0, 0, 0), -1);
    EXPECT_EQ(empty.GetEdgeUseOrientation(0, 0, 0), 0);
    EXPECT_EQ(empty.CountInnerEdgeUses(0), 0);

    // A source without surfaces sews nothing.
    CGroupArray nothing("nothing");
    CMSBO none(nothing, T);
    EXPECT_EQ(none.GetFaceCount(), 0);
    ASSERT_NE(none.GetEdgeCurves(), nullptr);
    EXPECT_EQ(none.GetEdgeCurves()->GetSize(), 0);
    EXPECT_EQ(none.GetParameterCurves()->GetSize(), 0);
    EXPECT_EQ(none.GetNodes()->CountFreeEdges(), 0);

    // An archived model keeps only its CGeo part: it loads as an empty model.
    const auto faces = TwoSquares();
    const CMSBO built(*faces, T);
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        out.WriteObject(&built);
        out.Close();
    }
    CMemFile in(file.GetBufferBytes());
    CArchive ar(&in, CArchive::load);
    std::unique_ptr<CObject> loaded(ar.ReadObject(RUNTIME_CLASS(CMSBO)));
    const auto* model = dynamic_cast<const CMSBO*>(loaded.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFaceCount(), 0);
    EXPECT_EQ(model->GetNodes(), nullptr);

    // The tolerance must be a positive number.
    constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    constexpr double INFINITE = std::numeric_limits<double>::infinity();
    for (const double bad : {0.0, -T, NOT_A_NUMBER, INFINITE})
        EXPECT_THROW(CMSBO(*faces, bad), CInvalidArgException) << bad;
}

TEST(MSBO, TwoSquaresShareOneRedEdge)
{
    const auto faces = TwoSquares();
    const CMSBO model(*faces, T);
    EXPECT_EQ(model.IsMSBO(), 1);
    EXPECT_EQ(model.GetOpenShellFlag(), 1);
    EXPECT_EQ(model.GetTolerance(), T);
    ASSERT_EQ(model.GetFaceCount(), 2);
    EXPECT_EQ(model.GetFace(0), faces->GetMembers().GetAt(0));
    EXPECT_EQ(model.GetFace(1), faces->GetMembers().GetAt(1));
    EXPECT_TRUE(boxtest::BoxIs(model.GetBoundingBox(), -1, 1, 0, 1, 0, 0, EXACT));
    EXPECT_TRUE(boxtest::BoxIs(model.GetNodes()->GetBoundingBox(), -1, 1, 0, 1, 0, 0, EXACT));
    ExpectConsistent(model);

    // Three edges: the shared side and one free edge of three sides per square.
    const CGeoArray& curves = *model.GetEdgeCurves();
    ASSERT_EQ(curves.GetSize(), 3);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 2);
    ASSERT_EQ(model.CountLoopEdgeUses(0, 0), 2);
    ASSERT_EQ(model.CountLoopEdgeUses(1, 0), 2);
    EXPECT_EQ(model.CountInnerEdgeUses(0), 0);
    EXPECT_EQ(model.GetParameterCurves()->GetSize(), 4);

    int shared = -1;
    for (int n = 0; n < 2; ++n) {
        for (int m = 0; m < 2; ++m) {
            if (model.GetEdgeUseEdge(0, 0, n) == model.GetEdgeUseEdge(1, 0, m)) {
                shared = model.GetEdgeUseEdge(0, 0, n);
                EXPECT_EQ(model.GetEdgeUseOrientation(0, 0, n) + model.GetEdgeUseOrientation(1, 0, m), 1);
                // The shared side in each square's parameters, thinned to
                // its ends.
                const CVertexArray& a = *model.GetParameterCurves()->GetAt(model.GetEdgeUseCurve(0, 0, n));
                const CVertexArray& b = *model.GetParameterCurves()->GetAt(model.GetEdgeUseCurve(1, 0, m));
                ASSERT_EQ(a.GetSize(), 2);
                ASSERT_EQ(b.GetSize(), 2);
                ExpectPoint(a[0], CVertex(1, 0, 0));
                ExpectPoint(a[a.GetSize() - 1], CVertex(1, 1, 0));
                ExpectPoint(b[0], CVertex(0, 1, 0));
                ExpectPoint(b[b.GetSize() - 1], CVertex(0, 0, 0));
            }
        }
    }
    ASSERT_GE(shared, 0);
    CVertex start, end;
    CurveEnds(*curves.GetAt(shared), start, end);
    EXPECT_EQ(curves.GetAt(shared)->m_Color, RGB(255, 0, 0));
    for (int e = 0; e < 3; ++e) {
        SCOPED_TRACE(e);
        EXPECT_FALSE(curves.GetAt(e)->IsVertex());
        if (e != shared) {
            EXPECT_EQ(curves.GetAt(e)->m_Color, RGB(255, 255, 255));
        }
    }
    // Each free edge runs over three sides of its square: from one end of
    // the shared side round to the other.
    for (int f = 0; f < 2; ++f) {
        for (int n = 0; n < 2; ++n) {
            if (model.GetEdgeUseEdge(f, 0, n) == shared)
                continue;
            SCOPED_TRACE(f);
            const CVertexArray& row = *model.GetParameterCurves()->GetAt(model.GetEdgeUseCurve(f, 0, n));
            const std::vector<CVertex> corners =
                f == 0 ? std::vector<CVertex>{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}
                       : std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            ASSERT_EQ(row.GetSize(), 4);
            for (int k = 0; k < 4; ++k)
                ExpectPoint(row[k], corners[size_t(k)]);
        }
    }
}

TEST(MSBO, FaceWithoutLoopsContributesNothing)
{
    const auto faces = TwoSquares();
    static_cast<CSurface*>(faces->GetMembers().GetAt(1))->ClearTrimLoops();
    const CMSBO model(*faces, T);
    ExpectConsistent(model);
    ASSERT_EQ(model.GetFaceCount(), 2);
    EXPECT_EQ(model.CountLoopEdgeUses(0, 0), 1);
    EXPECT_EQ(model.CountLoopEdgeUses(1, 0), 0);
    ASSERT_EQ(model.GetEdgeCurves()->GetSize(), 1);
    EXPECT_EQ(model.GetEdgeCurves()->GetAt(0)->m_Color, RGB(255, 255, 255));
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 1);
    // The nodes are the first square's; the box is both faces'.
    EXPECT_TRUE(boxtest::BoxIs(model.GetNodes()->GetBoundingBox(), -1, 0, 0, 1, 0, 0, EXACT));
    EXPECT_TRUE(boxtest::BoxIs(model.GetBoundingBox(), -1, 1, 0, 1, 0, 0, EXACT));
}

// The unit tetrahedron of four triangles, normals outwards.
std::unique_ptr<CGroupArray> Tetrahedron()
{
    const CVertex a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, 0, 1);
    auto group = std::make_unique<CGroupArray>("tetrahedron");
    using Corners = std::tuple<CVertex, CVertex, CVertex>;
    for (const auto& [p0, p1, p2] : {Corners{a, c, b}, Corners{a, b, d}, Corners{a, d, c}, Corners{b, c, d}})
        group->GetMembers().Add(new CBezSurf(p0, p1, p2, "face"));
    return group;
}

TEST(MSBO, ClosedSolidsShareEveryEdgeInTheColourCycle)
{
    const COLORREF cycle[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255), RGB(255, 255, 0),
                              RGB(255, 0, 127), RGB(0, 255, 255), RGB(0, 0, 0)};
    const struct {
        const char* name;
        std::unique_ptr<CGroupArray> faces;
        int sides; // per face
        int edges;
        std::vector<CVertex> corners;
        CBox3D box; // of the untrimmed faces: a triangle's patch is a parallelogram
    } solids[] = {
        {"cube", Cube(), 4, 12,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}},
         CBox3D(0, 1, 0, 1, 0, 1)},
        {"tetrahedron", Tetrahedron(), 3, 6, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, CBox3D(-1, 1, 0, 1, 0, 1)},
    };
    for (const auto& solid : solids) {
        SCOPED_TRACE(solid.name);
        const CMSBO model(*solid.faces, T);
        ExpectConsistent(model);
        EXPECT_TRUE(boxtest::BoxIs(model.GetBoundingBox(), solid.box, EXACT));
        EXPECT_TRUE(boxtest::BoxIs(model.GetNodes()->GetBoundingBox(), 0, 1, 0, 1, 0, 1, EXACT));
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
        for (int f = 0; f < model.GetFaceCount(); ++f)
            EXPECT_EQ(model.CountLoopEdgeUses(f, 0), solid.sides) << "face " << f;

        const CGeoArray& curves = *model.GetEdgeCurves();
        ASSERT_EQ(curves.GetSize(), solid.edges);
        std::set<std::pair<int, int>> ends;
        for (int e = 0; e < solid.edges; ++e) {
            SCOPED_TRACE(e);
            EXPECT_EQ(curves.GetAt(e)->m_Color, cycle[e % 7]);
            EXPECT_FALSE(curves.GetAt(e)->IsVertex());
            // Every edge joins two corners of the solid, each pair once.
            CVertex start, end;
            CurveEnds(*curves.GetAt(e), start, end);
            int k[2] = {-1, -1};
            for (int i = 0; i < int(solid.corners.size()); ++i) {
                if (PointDistance(start, solid.corners[size_t(i)]) < EXACT)
                    k[0] = i;
                if (PointDistance(end, solid.corners[size_t(i)]) < EXACT)
                    k[1] = i;
            }
            ASSERT_GE(std::min(k[0], k[1]), 0);
            EXPECT_NE(k[0], k[1]);
            EXPECT_TRUE(ends.insert({std::min(k[0], k[1]), std::max(k[0], k[1])}).second);
        }
    }
}

TEST(MSBO, FacesWhoseCornersLieApartMeetAtOnePointPerCorner)
{
    // A cube whose faces each place the solid's corners a little off, each
    // face its own way, up to 0.4 of the tolerance: the three faces at a
    // corner have three points there. The written edges must still meet:
    // every curve that ends at a corner ends at one point, which is a point
    // of one face's sewn loop (not a point between the faces), within the
    // tolerance of the corner.
    const CVertex c[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const int quads[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
    std::vector<Quad> faces;
    for (int f = 0; f < 6; ++f) {
        CVertex p[4];
        for (int k = 0; k < 4; ++k) {
            // Offsets of -0.2 to 0.2 tolerances per axis, different for
            // each face and corner.
            const int s = 5 * f + 3 * k;
            p[k] = c[quads[f][k]] + CVektor(0.1 * T * (s % 5 - 2), 0.1 * T * ((s + 1) % 5 - 2),
                                                0.1 * T * ((s + 3) % 5 - 2));
        }
        faces.push_back({p[0], p[1], p[2], p[3]});
    }
    const auto group = Faces(faces);
    const CMSBO model(*group, T);
    ExpectConsistent(model);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    const CGeoArray& curves = *model.GetEdgeCurves();
    ASSERT_EQ(curves.GetSize(), 12);
    std::vector<CVertex> ends;
    for (int e = 0; e < 12; ++e) {
        CVertex start, end;
        CurveEnds(*curves.GetAt(e), start, end);
        for (const CVertex& p : {start, end}) {
            if (std::find(ends.begin(), ends.end(), p) == ends.end())
                ends.push_back(p);
        }
    }
    ASSERT_EQ(ends.size(), 8u);
    for (const CVertex& p : ends) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        bool ofAFace = false;
        const CMSBOList& nodes = *model.GetNodes();
        for (POSITION pos = nodes.GetHeadPosition(); pos && !ofAFace;)
            ofAFace = nodes.GetNext(pos).point == p;
        EXPECT_TRUE(ofAFace);
        double nearest = 1.0;
        for (const CVertex& corner : c)
            nearest = std::min(nearest, PointDistance(p, corner));
        EXPECT_LE(nearest, T);
    }
}

TEST(MSBO, FacesWhoseSurfacesPointInwardsAreSewnAndReportedReversed)
{
    // The unit cube with some faces turned (u and v swapped: the normal
    // points inwards, and the loop runs along its neighbours' loops instead
    // of against them). The model closes all the same, and reports the
    // turned faces as reversed, unless they are most of the shell: then the
    // others are the reversed ones.
    const CVertex c[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const std::vector<Quad> outwards = {{c[0], c[2], c[1], c[3]}, {c[4], c[5], c[6], c[7]},
                                        {c[0], c[1], c[4], c[5]}, {c[2], c[6], c[3], c[7]},
                                        {c[0], c[4], c[2], c[6]}, {c[1], c[3], c[5], c[7]}};
    const struct {
        const char* name;
        std::set<int> turned;
        std::set<int> reversed;
    } cases[] = {
        {"none turned", {}, {}},
        {"the bottom turned", {0}, {0}},
        {"two opposite faces turned", {2, 3}, {2, 3}},
        {"four turned", {0, 1, 2, 4}, {3, 5}},
        {"all turned", {0, 1, 2, 3, 4, 5}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Quad> quads = outwards;
        for (int f : k.turned)
            std::swap(quads[size_t(f)].p10, quads[size_t(f)].p01);
        const auto faces = Faces(quads);
        // Built twice: the same answer from the same faces.
        for (int run = 0; run < 2; ++run) {
            const CMSBO model(*faces, T);
            ExpectConsistent(model);
            EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
            EXPECT_EQ(model.GetEdgeCurves()->GetSize(), 12);
            for (int f = 0; f < 6; ++f) {
                EXPECT_EQ(model.CountLoopEdgeUses(f, 0), 4) << "face " << f;
                EXPECT_EQ(model.IsFaceReversed(f), k.reversed.count(f) ? 1 : 0) << "face " << f;
            }
            EXPECT_EQ(model.IsFaceReversed(-1), 0);
            EXPECT_EQ(model.IsFaceReversed(6), 0);
        }
    }
}

TEST(MSBO, PointsHalfTheToleranceApartAreSewnInTheLastRound)
{
    struct Case {
        const char* name;
        double gap; // between the squares' facing sides
        int round;  // the round that matches them; -1: never
    };
    // A round sews what lies closer than its tolerance (T/32, T/16, ... T);
    // ROUNDING keeps a gap on its side of a limit whatever the surface
    // evaluation rounds.
    constexpr double ROUNDING = 1e-12;
    const Case cases[] = {
        {"touching", 0.0, 0},
        {"under T/32", T / 32 - ROUNDING, 0},
        {"T/32", T / 32 + ROUNDING, 1},
        {"under half T", 0.5 * T - ROUNDING, msbo::SEW_ROUNDS - 2},
        {"half T", 0.5 * T + ROUNDING, msbo::SEW_ROUNDS - 1},
        {"under T", T - ROUNDING, msbo::SEW_ROUNDS - 1},
        {"T", T + ROUNDING, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto faces = TwoSquares(CVektor(c.gap, 0, 0));
        const msbo::BuildResult built = msbo::Build(*faces, T);
        for (int r = 0; r < msbo::SEW_ROUNDS; ++r) {
            if (r == c.round) {
                EXPECT_GT(built.matchesPerRound[size_t(r)], 0) << "round " << r;
            } else {
                EXPECT_EQ(built.matchesPerRound[size_t(r)], 0) << "round " << r;
            }
        }
        const CMSBO model(*faces, T);
        ExpectConsistent(model);
        EXPECT_EQ(model.GetEdgeCurves()->GetSize(), c.round < 0 ? 2 : 3);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 2);
    }
}

TEST(MSBO, SplitNearASegmentEndReusesTheEnd)
{
    const struct {
        double s;
        msbo::SplitAt at;
    } cases[] = {
        {-0.5, msbo::SplitAt::Start},  {0.0, msbo::SplitAt::Start},  {0.0099, msbo::SplitAt::Start},
        {0.0101, msbo::SplitAt::Inside}, {0.5, msbo::SplitAt::Inside}, {0.9899, msbo::SplitAt::Inside},
        {0.9901, msbo::SplitAt::End},  {1.0, msbo::SplitAt::End},    {1.5, msbo::SplitAt::End},
    };
    for (const auto& c : cases)
        EXPECT_EQ(msbo::ClassifySplit(c.s), c.at) << c.s;

    // The facing sides have their points every T/2; the second square slid
    // along the shared side by a fraction of that step: within 1 % the
    // existing points are matched, beyond it points are inserted.
    const double step = T / 2;
    const struct {
        double slide;
        bool inserts;
    } slides[] = {{0.0, false}, {0.005 * step, false}, {0.02 * step, true}, {0.5 * step, true}};
    for (const auto& c : slides) {
        SCOPED_TRACE(c.slide);
        const auto faces = TwoSquares(CVektor(0, c.slide, 0));
        const msbo::BuildResult built = msbo::Build(*faces, T);
        EXPECT_EQ(built.insertedNodes > 0, c.inserts) << built.insertedNodes;
        const CMSBO model(*faces, T);
        ExpectConsistent(model);
        EXPECT_EQ(model.GetEdgeCurves()->GetSize(), 3);
    }
}

// A quad whose top side is short (or collapses onto a point) between two
// triangles that share its slanted sides: the top side is an edge of its
// own, a point object when all its points lie within 0.001 of its start.
TEST(MSBO, ShortEdgeBecomesAPoint)
{
    const struct {
        double top; // length of the top side
        bool point;
    } cases[] = {{0.0, true}, {0.0009, true}, {0.0011, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        const CVertex left(0.5 - c.top / 2, 1, 0), right(0.5 + c.top / 2, 1, 0);
        auto faces = std::make_unique<CGroupArray>("faces");
        faces->GetMembers().Add(new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), left, right, "quad"));
        faces->GetMembers().Add(new CBezSurf(right, CVertex(1, 0, 0), CVertex(1.5, 1, 0), "right"));
        faces->GetMembers().Add(new CBezSurf(CVertex(0, 0, 0), left, CVertex(-0.5, 1, 0), "left"));
        const CMSBO model(*faces, T);
        ExpectConsistent(model);
        ASSERT_EQ(model.CountLoopEdgeUses(0, 0), 4);

        // The quad's uses: its bottom (free), right side (shared), top
        // (free) and left side (shared).
        const CGeoArray& curves = *model.GetEdgeCurves();
        const COLORREF white = RGB(255, 255, 255);
        int top = -1;
        for (int n = 0; n < 4; ++n) {
            const int edge = model.GetEdgeUseEdge(0, 0, n);
            const CVertexArray& row = *model.GetParameterCurves()->GetAt(model.GetEdgeUseCurve(0, 0, n));
            if (row[0].y == 1.0 && row[row.GetSize() - 1].y == 1.0)
                top = edge;
            else
                EXPECT_EQ(curves.GetAt(edge)->m_Color == white, row[0].y == 0.0 && row[row.GetSize() - 1].y == 0.0);
        }
        ASSERT_GE(top, 0);
        const CGeo& edge = *curves.GetAt(top);
        EXPECT_EQ(edge.m_Color, white);
        EXPECT_EQ(bool(edge.IsVertex()), c.point);
        if (c.point) {
            // The point is a corner of the faces, within half the top of its middle.
            ExpectPoint(static_cast<const CGeoVertex&>(edge).m_Point, CVertex(0.5, 1, 0), c.top / 2 + EXACT);
        } else {
            ExpectPoint(edge.GetStartPoint(), right);
            ExpectPoint(edge.GetEndPoint(), left);
        }
        int points = 0;
        for (int e = 0; e < int(curves.GetSize()); ++e)
            points += curves.GetAt(e)->IsVertex() ? 1 : 0;
        EXPECT_EQ(points, c.point ? 1 : 0);
    }
}

TEST(MSBO, HoleLoopIsSewnToThePlugThatFillsIt)
{
    auto faces = Faces({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                        {{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.25, 0.75, 0}, {0.75, 0.75, 0}}});
    CVertexArray hole;
    for (const CVertex& p : {CVertex(0.25, 0.25, 0), CVertex(0.75, 0.25, 0), CVertex(0.75, 0.75, 0),
                             CVertex(0.25, 0.75, 0), CVertex(0.25, 0.25, 0)})
        hole.Add(p);
    static_cast<CSurface*>(faces->GetMembers().GetAt(0))->AddInnerTrimLoop(&hole);
    const CMSBO model(*faces, T);
    ExpectConsistent(model);

    EXPECT_EQ(model.CountLoopEdgeUses(0, 0), 1);
    EXPECT_EQ(model.CountLoopEdgeUses(0, 1), 1);
    EXPECT_EQ(model.CountLoopEdgeUses(1, 0), 1);
    EXPECT_EQ(model.CountLoopEdgeUses(0, 2), 0);
    EXPECT_EQ(model.CountInnerEdgeUses(0), 1);
    EXPECT_EQ(model.CountInnerEdgeUses(1), 0);
    EXPECT_EQ(model.GetEdgeUseEdge(0, 1, 0), model.GetEdgeUseEdge(1, 0, 0));
    EXPECT_NE(model.GetEdgeUseEdge(0, 0, 0), model.GetEdgeUseEdge(0, 1, 0));
    EXPECT_EQ(model.GetEdgeUseOrientation(0, 1, 0) + model.GetEdgeUseOrientation(1, 0, 0), 1);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 1);
    const CGeoArray& curves = *model.GetEdgeCurves();
    ASSERT_EQ(curves.GetSize(), 2);
    EXPECT_EQ(curves.GetAt(model.GetEdgeUseEdge(0, 1, 0))->m_Color, RGB(255, 0, 0));
    EXPECT_EQ(curves.GetAt(model.GetEdgeUseEdge(0, 0, 0))->m_Color, RGB(255, 255, 255));
    // Queries outside the model answer nothing.
    EXPECT_EQ(model.GetEdgeUseCurve(0, 1, 1), -1);
    EXPECT_EQ(model.GetEdgeUseEdge(2, 0, 0), -1);
    EXPECT_EQ(model.GetEdgeUseOrientation(0, 0, -1), 0);
    EXPECT_EQ(model.CountInnerEdgeUses(5), 0);
}

// A loop corner just past a knot line is replaced by the line's crossing
// when the loop is refined; that point is no trim corner any more, but the
// loop bends there, so it stays in the edge.
TEST(MSBO, BendOffTheTrimCornersIsKept)
{
    const CVertex row0[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const CVertex row1[3] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const CVertex* rows[2] = {row0, row1};
    const BYTE linear[2] = {1, 1};
    const double knotsU[3] = {0, 1, 2};
    const double knotsV[2] = {0, 1};
    auto* face = new CBezSurf(rows, 2, 1, linear, linear, knotsU, knotsV, nullptr, "two spans");
    constexpr double PAST_KNOT = 4e-7;
    CVertexArray loop;
    for (const CVertex& p : {CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(1 + PAST_KNOT, 1, 0), CVertex(0, 0, 0)})
        loop.Add(p);
    face->SetOuterTrimLoop(&loop);
    CGroupArray faces("faces");
    faces.GetMembers().Add(face);
    const CMSBO model(faces, T);
    ExpectConsistent(model);
    ASSERT_EQ(model.CountLoopEdgeUses(0, 0), 1);
    const CVertexArray& edge = *model.GetParameterCurves()->GetAt(model.GetEdgeUseCurve(0, 0, 0));
    ASSERT_EQ(edge.GetSize(), 4);
    ExpectPoint(edge[0], CVertex(0, 0, 0));
    ExpectPoint(edge[1], CVertex(2, 0, 0));
    ExpectPoint(edge[2], CVertex(1, 1, 0), 2 * PAST_KNOT);
    ExpectPoint(edge[3], CVertex(0, 0, 0));
}

// A face that cannot trace its loops (a NURBS surface) gets polylines
// through its boundary points as edge curves.
TEST(MSBO, UntracedFaceGetsPolylineEdges)
{
    const CBezSurf left(CVertex(-1, 0, 0), CVertex(0, 0, 0), CVertex(-1, 1, 0), CVertex(0, 1, 0), "left");
    auto faces = std::make_unique<CGroupArray>("faces");
    faces->GetMembers().Add(new CNurbsSurf(left));
    faces->GetMembers().Add(
        new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0), "right"));
    const CMSBO model(*faces, T);
    ExpectConsistent(model);
    ASSERT_EQ(model.GetEdgeCurves()->GetSize(), 3);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 2);
    ASSERT_EQ(model.CountLoopEdgeUses(0, 0), 2);
    for (int n = 0; n < 2; ++n) {
        const CGeo* curve = model.GetEdgeCurves()->GetAt(model.GetEdgeUseEdge(0, 0, n));
        if (model.GetEdgeUseOrientation(0, 0, n) == 0) {
            EXPECT_NE(dynamic_cast<const CCseg*>(curve), nullptr);
        }
    }
}

// Two ruled faces meeting along a cubic curve: the shared edge follows the
// curve, not the chord.
TEST(MSBO, CurvedSharedEdgeFollowsTheSurfaces)
{
    const CVertex arc[4] = {{0, 0, 0}, {0.3, 0.4, 0}, {0.7, 0.4, 0}, {1, 0, 0}};
    const CCseg curve(1, arc, 3);
    const CCseg near(CVertex(0, 0, 1), CVertex(1, 0, 1));
    const CCseg far(CVertex(0, 0, -1), CVertex(1, 0, -1));
    auto faces = std::make_unique<CGroupArray>("faces");
    faces->GetMembers().Add(new CBezSurf(curve, near, "upper"));
    faces->GetMembers().Add(new CBezSurf(far, curve, "lower"));
    const CMSBO model(*faces, T);
    ExpectConsistent(model);
    ASSERT_EQ(model.GetEdgeCurves()->GetSize(), 3);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 2);
    int shared = -1;
    for (int e = 0; e < 3; ++e) {
        if (model.GetEdgeCurves()->GetAt(e)->m_Color == RGB(255, 0, 0))
            shared = e;
    }
    ASSERT_GE(shared, 0);
    const CGeo& edge = *model.GetEdgeCurves()->GetAt(shared);
    // The curve's middle, (0.5, 0.3, 0), lies on the edge curve.
    CVertex start, end;
    CurveEnds(edge, start, end);
    ExpectPoint(start.x < end.x ? start : end, arc[0]);
    ExpectPoint(start.x < end.x ? end : start, arc[3]);
    // Sampled finely enough that a sample lies within SAMPLED of it.
    constexpr int SAMPLES = 1000;
    constexpr double SAMPLED = 1e-3;
    const CCseg& traced = dynamic_cast<const CCseg&>(edge);
    double nearest = 1.0;
    for (int i = 0; i <= SAMPLES; ++i)
        nearest = std::min(nearest, PointDistance(traced.GetPointAt(double(i) / SAMPLES), CVertex(0.5, 0.3, 0)));
    EXPECT_LT(nearest, SAMPLED);
}

// A curved face that cannot trace its loops: its edges are polylines on
// the surface, also where the parameter polyline runs straight between two
// points far apart (a straight parameter line is a curve in space), so
// they follow the surface within the edge curves' tolerance. Their chords
// were written straight across: half-round faces of a real part were read
// back by another system as flat.
TEST(MSBO, UntracedCurvedFaceEdgesFollowTheSurface)
{
    const CVertex arc[4] = {{0, 0, 0}, {0.3, 0.4, 0}, {0.7, 0.4, 0}, {1, 0, 0}};
    const CCseg curve(1, arc, 3);
    const CCseg near(CVertex(0, 0, 1), CVertex(1, 0, 1));
    const CBezSurf ruled(curve, near, "ruled");
    auto faces = std::make_unique<CGroupArray>("faces");
    faces->GetMembers().Add(new CNurbsSurf(ruled));
    for (double tol : {0.001, T}) {
        SCOPED_TRACE(tol);
        const CMSBO model(*faces, tol);
        ExpectConsistent(model);
        // The edge along the curve, and its point nearest the curve's
        // middle.
        const CVertex MIDDLE(0.5, 0.3, 0);
        double nearest = 1.0;
        int alongCurve = 0;
        for (INT_PTR e = 0; e < model.GetEdgeCurves()->GetSize(); ++e) {
            const auto* polyline = dynamic_cast<const CCseg*>(model.GetEdgeCurves()->GetAt(e));
            if (!polyline)
                continue;
            CVertex start, end;
            CurveEnds(*polyline, start, end);
            if (std::fabs(start.z) > EXACT || std::fabs(end.z) > EXACT)
                continue;
            ++alongCurve;
            for (int k = 1; k < polyline->m_PointCount; ++k) {
                const CVertex a = polyline->GetControlPoint(k - 1), b = polyline->GetControlPoint(k);
                const double s = std::clamp(ProjectionParameter(a, b, MIDDLE), 0.0, 1.0);
                nearest = std::min(nearest, PointDistance(CVertex(a, b, s), MIDDLE));
            }
        }
        EXPECT_EQ(alongCurve, 1);
        EXPECT_LT(nearest, msbo::EDGE_CURVE_TOL);
    }
}

namespace {

using Bytes = std::vector<BYTE>;

Bytes StoreList(CMSBOList& list)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    ar.Close();
    return file.GetBufferBytes();
}

void LoadList(const Bytes& bytes, CMSBOList& list)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    list.Serialize(ar);
}

template <class T>
T ReadAt(const Bytes& bytes, size_t at)
{
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof(T));
    return v;
}

CMSBOnode SampleNode(int16_t face, double base)
{
    CMSBOnode n;
    n.face = face;
    n.loop = 2;
    n.flags = MSBO_EDGE_POINT | MSBO_MATCHED;
    n.reserved = 0x1234;
    n.param = CVertex(base + 0.25, base + 0.5, base + 0.75);
    n.point = CVertex(base + 1.25, base + 1.5, base + 1.75);
    n.index.edgeUse = 7;
    n.index.edge = -3;
    return n;
}

} // namespace

TEST(MSBOList, StoresEightyByteRecordsWithoutLinks)
{
    CMSBOList list;
    list.AddTail(SampleNode(4, 0.0));
    list.AddTail(SampleNode(5, 10.0));
    // Links that point somewhere are never written.
    CMSBOnode& first = list.GetHead();
    CMSBOnode& second = list.GetTail();
    first.sortNext = first.partner = first.pairLink = &second;
    second.sortPrev = second.partner = &first;

    const Bytes bytes = StoreList(list);
    ASSERT_EQ(bytes.size(), 4u + 2 * 80u);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 0), 2);
    for (size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const size_t at = 4 + 80 * r;
        const double base = r == 0 ? 0.0 : 10.0;
        EXPECT_EQ(ReadAt<int16_t>(bytes, at + 0), r == 0 ? 4 : 5);
        EXPECT_EQ(ReadAt<int16_t>(bytes, at + 2), 2);
        EXPECT_EQ(ReadAt<int16_t>(bytes, at + 4), MSBO_EDGE_POINT | MSBO_MATCHED);
        EXPECT_EQ(ReadAt<int16_t>(bytes, at + 6), 0x1234);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ReadAt<double>(bytes, at + 8 + 8 * size_t(k)), base + 0.25 * (k + 1));
            EXPECT_EQ(ReadAt<double>(bytes, at + 32 + 8 * size_t(k)), base + 1.0 + 0.25 * (k + 1));
        }
        for (size_t b = 56; b < 72; ++b)
            EXPECT_EQ(bytes[at + b], 0) << "link byte " << b;
        EXPECT_EQ(ReadAt<int32_t>(bytes, at + 72), 7);
        EXPECT_EQ(ReadAt<int32_t>(bytes, at + 76), -3);
    }

    // Read back with every link cleared, over what the list held.
    CMSBOList loaded;
    loaded.AddTail(SampleNode(9, 99.0));
    LoadList(bytes, loaded);
    ASSERT_EQ(loaded.GetCount(), 2);
    int16_t face = 4;
    for (POSITION pos = loaded.GetHeadPosition(); pos; ++face) {
        const CMSBOnode& n = loaded.GetNext(pos);
        const CMSBOnode expected = SampleNode(face, face == 4 ? 0.0 : 10.0);
        EXPECT_EQ(n.face, expected.face);
        EXPECT_EQ(n.loop, expected.loop);
        EXPECT_EQ(n.flags, expected.flags);
        EXPECT_EQ(n.reserved, expected.reserved);
        EXPECT_EQ(n.param, expected.param);
        EXPECT_EQ(n.point, expected.point);
        EXPECT_EQ(n.sortPrev, nullptr);
        EXPECT_EQ(n.sortNext, nullptr);
        EXPECT_EQ(n.partner, nullptr);
        EXPECT_EQ(n.pairLink, nullptr);
        EXPECT_EQ(n.index.edgeUse, 7);
        EXPECT_EQ(n.index.edge, -3);
    }
}

TEST(MSBOList, RejectsDamagedStoredLists)
{
    CMSBOList list;
    list.AddTail(SampleNode(1, 0.0));
    list.AddTail(SampleNode(2, 5.0));
    const Bytes good = StoreList(list);

    auto withCount = [&good](int32_t count) {
        Bytes b = good;
        std::memcpy(b.data(), &count, sizeof(count));
        return b;
    };
    Bytes infinite = good;
    const double inf = std::numeric_limits<double>::infinity();
    std::memcpy(infinite.data() + 4 + 80 + 32, &inf, sizeof(inf));
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"one record more than the bytes", withCount(3)},
        {"huge count", withCount(std::numeric_limits<int32_t>::max())},
        {"negative count", withCount(-1)},
        {"cut inside a record", Bytes(good.begin(), good.end() - 1)},
        {"cut inside the count", Bytes(good.begin(), good.begin() + 3)},
        {"infinite model point", infinite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMSBOList target;
        target.AddTail(SampleNode(9, 99.0));
        EXPECT_THROW(LoadList(c.bytes, target), CArchiveException);
        // The list keeps what it held.
        ASSERT_EQ(target.GetCount(), 1);
        EXPECT_EQ(target.GetHead().face, 9);
    }
    // An empty list round-trips as its count alone.
    CMSBOList empty;
    const Bytes none = StoreList(empty);
    EXPECT_EQ(none, Bytes(4, 0));
    CMSBOList loaded;
    LoadList(none, loaded);
    EXPECT_EQ(loaded.GetCount(), 0);
}

namespace {

// A node of a hand-made list in sweep order.
struct SweepNode {
    const char* name;
    int16_t face;
    CVertex point;
    double key;
};

// The nodes, given by ascending key, linked in that order; `byName` finds them.
void MakeSweepList(const std::vector<SweepNode>& nodes, CMSBOList& list,
                   std::map<std::string, const CMSBOnode*>& byName)
{
    CMSBOnode* previous = nullptr;
    for (const SweepNode& s : nodes) {
        CMSBOnode n;
        n.face = s.face;
        n.flags = MSBO_EDGE_POINT;
        n.point = s.point;
        n.sweepKey = s.key;
        CMSBOnode* added = &list.GetAt(list.AddTail(n));
        added->sortPrev = previous;
        if (previous)
            previous->sortNext = added;
        previous = added;
        byName[s.name] = added;
    }
}

} // namespace

TEST(MSBOList, NearestNodeSearchesWalkTheSweepOrderBothWays)
{
    // Around F at the origin, keys along x; the distances from F are exact
    // multiples of Q. D's key lies within 12 Q of F's but its point does
    // not; X lies next to F but its key puts it far along the sweep.
    constexpr double Q = 0.0625;
    CMSBOList list;
    std::map<std::string, const CMSBOnode*> node;
    MakeSweepList({{"E", 1, {-6 * Q, 8 * Q, 0}, -6 * Q},  // 10 Q from F
                   {"C", 2, {-3 * Q, -4 * Q, 0}, -3 * Q}, // 5 Q
                   {"F", 0, {0, 0, 0}, 0.0},
                   {"A", 0, {2 * Q, 0, 0}, 2 * Q},       // 2 Q
                   {"B", 1, {6 * Q, 0, 0}, 6 * Q},       // 6 Q
                   {"D", 3, {9 * Q, 12 * Q, 0}, 9 * Q},  // 15 Q
                   {"X", 4, {0, Q, 0}, 100.0}},          // Q
                  list, node);

    enum Search { ON_FACE, OTHER_FACE, OFF_FACES };
    constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* from;
        Search search;
        int face1, face2;
        double distance;
        const char* found; // null: none
    } cases[] = {
        {"F", ON_FACE, 1, 0, 12 * Q, "B"},
        {"F", ON_FACE, 2, 0, 12 * Q, "C"},
        {"F", ON_FACE, 0, 0, 12 * Q, "A"}, // its own face, itself left out
        {"F", ON_FACE, 3, 0, 12 * Q, nullptr},
        {"F", ON_FACE, 3, 0, 15 * Q, "D"},
        {"F", ON_FACE, 3, 0, std::nextafter(15 * Q, 0.0), nullptr},
        {"F", ON_FACE, 4, 0, 12 * Q, nullptr}, // beyond the key window
        {"F", ON_FACE, 4, 0, 100.0, "X"},
        {"F", ON_FACE, 5, 0, 100.0, nullptr},
        {"F", ON_FACE, 0, 0, -Q, nullptr},
        {"F", ON_FACE, 0, 0, NOT_A_NUMBER, nullptr},
        {"F", OTHER_FACE, 0, 0, 12 * Q, "C"},
        {"F", OTHER_FACE, 0, 0, 4 * Q, nullptr},
        {"X", OTHER_FACE, 0, 0, 100.0, "F"},
        {"A", OTHER_FACE, 0, 0, 12 * Q, "B"},
        {"F", OFF_FACES, 0, 2, 12 * Q, "B"},
        {"F", OFF_FACES, 0, 1, 12 * Q, "C"},
        {"F", OFF_FACES, 1, 2, 12 * Q, "A"},
        {"F", OFF_FACES, 0, 2, 5 * Q, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " search " << c.search << " faces " << c.face1
                                        << ", " << c.face2 << " within " << c.distance);
        const CMSBOnode& from = *node.at(c.from);
        const CMSBOnode* found = c.search == ON_FACE      ? list.FindNearestOnFace(from, c.face1, c.distance)
                                 : c.search == OTHER_FACE ? list.FindNearestOnOtherFace(from, c.distance)
                                                          : list.FindNearestOffFaces(from, c.face1, c.face2, c.distance);
        EXPECT_EQ(found, c.found ? node.at(c.found) : nullptr);
    }
}

TEST(MSBOList, MatchedCyclesMoveToTheirMeanPoint)
{
    struct Node {
        CVertex point;
        int partner; // index in the case, -1 none
        bool matched;
    };
    const struct {
        const char* name;
        std::vector<Node> nodes;
        int cycles;
        std::vector<CVertex> after;
    } cases[] = {
        {"pair", {{{0, 0, 0}, 1, true}, {{0.5, 0.25, -1}, 0, true}}, 1, {{0.25, 0.125, -0.5}, {0.25, 0.125, -0.5}}},
        {"three faces at a corner",
         {{{0, 0, 0}, 1, true}, {{0.75, 0, 0}, 2, true}, {{0, 0.75, 1.5}, 0, true}},
         1,
         {{0.25, 0.25, 0.5}, {0.25, 0.25, 0.5}, {0.25, 0.25, 0.5}}},
        {"two pairs",
         {{{0, 0, 0}, 2, true}, {{1, 0, 0}, 3, true}, {{0, 0.5, 0}, 0, true}, {{1, 0.5, 0}, 1, true}},
         2,
         {{0, 0.25, 0}, {1, 0.25, 0}, {0, 0.25, 0}, {1, 0.25, 0}}},
        {"chain without an end", {{{0, 0, 0}, 1, true}, {{1, 0, 0}, -1, true}}, 0, {{0, 0, 0}, {1, 0, 0}}},
        {"partner not matched", {{{0, 0, 0}, 1, true}, {{1, 0, 0}, 0, false}}, 0, {{0, 0, 0}, {1, 0, 0}}},
        {"own partner", {{{1, 2, 3}, 0, true}}, 0, {{1, 2, 3}}},
        {"chain into a pair",
         {{{0, 0, 0}, 1, true}, {{1, 0, 0}, 2, true}, {{1, 1, 0}, 1, true}},
         1,
         {{0, 0, 0}, {1, 0.5, 0}, {1, 0.5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMSBOList list;
        std::vector<CMSBOnode*> nodes;
        for (const Node& n : c.nodes) {
            CMSBOnode rec;
            rec.flags = int16_t(MSBO_EDGE_POINT | (n.matched ? MSBO_MATCHED : 0));
            rec.point = n.point;
            nodes.push_back(&list.GetAt(list.AddTail(rec)));
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i]->partner = c.nodes[i].partner < 0 ? nullptr : nodes[size_t(c.nodes[i].partner)];
        EXPECT_EQ(list.MoveMatchedToMean(), c.cycles);
        for (size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(nodes[i]->point, c.after[i]) << "node " << i;
    }

    // The longest cycle moved, and one node more.
    for (const int length : {CMSBOList::MAX_MATCHED_CYCLE, CMSBOList::MAX_MATCHED_CYCLE + 1}) {
        SCOPED_TRACE(length);
        CMSBOList list;
        std::vector<CMSBOnode*> nodes;
        for (int k = 0; k < length; ++k) {
            CMSBOnode rec;
            rec.flags = MSBO_EDGE_POINT | MSBO_MATCHED;
            rec.point = CVertex(k, 0, 0);
            nodes.push_back(&list.GetAt(list.AddTail(rec)));
        }
        for (size_t k = 0; k < nodes.size(); ++k)
            nodes[k]->partner = nodes[(k + 1) % nodes.size()];
        const bool moves = length <= CMSBOList::MAX_MATCHED_CYCLE;
        EXPECT_EQ(list.MoveMatchedToMean(), moves ? 1 : 0);
        for (int k = 0; k < length; ++k)
            EXPECT_EQ(nodes[size_t(k)]->point, CVertex(moves ? (length - 1) / 2.0 : k, 0, 0)) << "node " << k;
    }
}

// Sewn across a gap, the matched points of the shared side meet in the
// middle of the gap; every other point stays.
TEST(MSBOList, SewnPartnersMeetInTheMiddle)
{
    constexpr double GAP = 0.5 * T;
    const auto faces = TwoSquares(CVektor(GAP, 0, 0));
    const msbo::BuildResult built = msbo::Build(*faces, T);
    std::vector<CVertex> before;
    int pairs = 0;
    for (POSITION pos = built.nodes->GetHeadPosition(); pos;) {
        const CMSBOnode& n = built.nodes->GetNext(pos);
        before.push_back(n.point);
        pairs += n.partner && n.partner->partner == &n ? 1 : 0;
    }
    ASSERT_GT(pairs, 0);
    EXPECT_EQ(built.nodes->MoveMatchedToMean(), pairs / 2);
    size_t i = 0;
    for (POSITION pos = built.nodes->GetHeadPosition(); pos; ++i) {
        const CMSBOnode& n = built.nodes->GetNext(pos);
        SCOPED_TRACE(i);
        if (n.partner) {
            EXPECT_EQ(n.point, n.partner->point);
            EXPECT_NEAR(n.point.x, GAP / 2, EXACT);
            EXPECT_EQ(n.point.z, 0.0);
        } else {
            EXPECT_EQ(n.point, before[i]);
        }
    }
}

// A body of many faces whose neighbouring faces meet with their corners at
// different places along the shared box edges (T-junctions): closed, every
// edge shared by two faces, at every size.
TEST(MSBO, FaceNarrowerThanTheToleranceKeepsItsNeighboursApart)
{
    // A prism along x over the quadrilateral (y, z) = (0, 0), (1, 0), (w, 1),
    // (0, 1): its top side is a strip w wide, narrower than the tolerance,
    // so the side y = 0 and the slanted side run along each other within
    // the tolerance, the opposite way, on the two sides of the strip. Each
    // is sewn to the strip, the loop it lies on, not across it to the
    // other.
    for (double w : {0.15 * T, 0.3 * T, 0.4 * T}) {
        SCOPED_TRACE(w);
        const CVertex section[4] = {{0, 0, 0}, {0, 1, 0}, {0, w, 1}, {0, 0, 1}};
        const CVektor along(1, 0, 0);
        std::vector<Quad> quads = PrismSideQuads(section, along);
        quads.push_back({section[0], section[3], section[1], section[2]});
        quads.push_back({section[0] + along, section[1] + along, section[3] + along, section[2] + along});
        const auto faces = Faces(quads);
        const CMSBO model(*faces, T);
        ExpectConsistent(model);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
        // The side y = 0 (face 3) and the slanted side (face 1) share no
        // edge.
        std::map<int, std::set<int>> facesOfEdge;
        for (const UseView& u : AllUses(model))
            facesOfEdge[u.edge].insert(u.face);
        for (const auto& [edge, users] : facesOfEdge)
            EXPECT_FALSE(users.count(1) && users.count(3)) << "edge " << edge;
    }
}

TEST(MSBO, FoldNarrowerThanTheToleranceIsSewnSideBySide)
{
    // A prism along x over a profile (y, z) with a fold: its side y = 1 runs
    // down to A, a strip a little higher than the tolerance runs back up to
    // B, and the next side runs down from B again, each a step d further
    // out. Along the strip three sides run within 2 d of each other, each
    // against its neighbours, and each end face's loop runs along all three.
    // Each is sewn to the faces it meets at its corners: the strip (face 2) shares one edge with each of the sides
    // before and after it (faces 1 and 3), the side along x at B and at A,
    // and the body is closed.
    const double h = 1.1 * T;
    for (double d : {0.1 * T, 0.01 * T}) {
        SCOPED_TRACE(d);
        const CVertex a(0, 1, 0.5), b(0, 1 + d, 0.5 + h), c(0, 1 + 2 * d, 0);
        // Counter-clockwise in (y, z), as the faces' normals point outwards.
        const CVertex profile[6] = {{0, 0, 0}, c, b, a, {0, 1, 1}, {0, 0, 1}};
        const CVektor along(1, 0, 0);
        auto faces = Faces(PrismSideQuads(profile, along));
        // Each end is a plane trimmed to the profile, its loop running the
        // other way round at x = 0 (u along z there, so that u x v points
        // outwards and the loop runs counter-clockwise in (u, v) at both).
        const double width = 1 + 2 * d;
        for (const bool far : {false, true}) {
            const CVertex o = far ? ORIGIN + along : ORIGIN;
            const CVektor y(0, width, 0), z(0, 0, 1);
            auto* end = far ? new CBezSurf(o, o + y, o + z, o + y + z, "end")
                            : new CBezSurf(o, o + z, o + y, o + y + z, "end");
            CVertexArray loop;
            for (int k = 0; k <= 6; ++k) {
                const CVertex& p = profile[(far ? k : 6 - k) % 6];
                loop.Add(far ? CVertex(p.y / width, p.z, 0) : CVertex(p.z, p.y / width, 0));
            }
            end->SetOuterTrimLoop(&loop);
            faces->GetMembers().Add(end);
        }
        const CMSBO model(*faces, T);
        ExpectConsistent(model);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
        std::map<int, std::set<int>> facesOfEdge;
        for (const UseView& u : AllUses(model))
            facesOfEdge[u.edge].insert(u.face);
        int withBefore = 0, withAfter = 0;
        for (const auto& [edge, users] : facesOfEdge) {
            withBefore += users.count(1) && users.count(2) ? 1 : 0;
            withAfter += users.count(2) && users.count(3) ? 1 : 0;
        }
        EXPECT_EQ(withBefore, 1);
        EXPECT_EQ(withAfter, 1);
    }
}

TEST(MSBO, GriddedBoxIsClosed)
{
    for (int scale : {1, 2, 4}) {
        SCOPED_TRACE(scale);
        const auto faces = msbo_test::GriddedBox(scale);
        const CMSBO model(*faces, T);
        ASSERT_EQ(model.GetFaceCount(), 96 * scale * scale);
        ExpectConsistent(model);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
        // Every edge has exactly two uses.
        std::map<int, int> uses;
        for (const UseView& u : AllUses(model))
            ++uses[u.edge];
        ASSERT_EQ(uses.size(), size_t(model.GetEdgeCurves()->GetSize()));
        for (const auto& [edge, count] : uses)
            EXPECT_EQ(count, 2) << "edge " << edge;
    }
}

// A face whose loop strays from its neighbour's side by a gap that wanders
// across the tolerance is sewn to it where the gap is within the tolerance;
// the slits between those places are sewn up as well, so a larger
// tolerance never leaves more free edges than a smaller one. Where the gap
// stays above the tolerance all along, the side stays free.
TEST(MSBO, LargerToleranceNeverLeavesMoreFreeEdges)
{
    struct Case {
        const char* name;
        double least, most; // the gap's range
        int freeFine, freeCoarse; // free edges at FINE and at T (-1: not fixed)
        int periods = msbo_test::WANDER_PERIODS;
        int sideFaces = 1; // the faces the top's wandering side runs along
    };
    constexpr double FINE = 0.001;
    const Case cases[] = {
        {"gap across the coarse tolerance", 0.002, 0.015, -1, 0},
        {"gap across both tolerances", 0.0002, 0.015, 0, 0},
        {"gap within both", 0.0001, 0.0008, 0, 0},
        // One slit along the sides of two faces (three), whose corners lie
        // where the gap is widest, beyond twice the tolerance.
        {"slit along two faces", 0.002, 0.018, -1, 0, 1, 2},
        {"slit along three faces", 0.002, 0.018, -1, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto faces = msbo_test::BoxWithWanderingSide(c.least, c.most, c.periods, c.sideFaces);
        const CMSBO fine(*faces, FINE);
        const CMSBO coarse(*faces, T);
        ExpectConsistent(fine);
        ExpectConsistent(coarse);
        const int freeFine = fine.GetNodes()->CountFreeEdges();
        const int freeCoarse = coarse.GetNodes()->CountFreeEdges();
        EXPECT_LE(freeCoarse, freeFine);
        if (c.freeFine >= 0) {
            EXPECT_EQ(freeFine, c.freeFine);
        }
        EXPECT_EQ(freeCoarse, c.freeCoarse);
        // Sewn a second time, the same.
        EXPECT_EQ(CMSBO(*faces, T).GetNodes()->CountFreeEdges(), freeCoarse);
    }
}

TEST(MSBO, LongBodyAtAFineToleranceKeepsItsPointsBounded)
{
    // The gridded box 3000 x 2000 x 1000 sewn at 0.001: chords of half the
    // tolerance would give its loops (190,000 long) 3.8e8 points, and the
    // sewing would hold gigabytes. With the chords bounded, the loop points
    // stay within the bound (and the faces' corners), the points after
    // sewing and the cells of the segment grids within a few per loop
    // point; every face keeps its loop, sewn all round to its neighbours.
    constexpr double SIZE = 1000.0;
    constexpr double FINE = 0.001;
    constexpr double CHORD_POINTS = 20000.0;
    constexpr int FACES = 96;
    constexpr int CORNERS = 5; // per face's loop, its closing point included
    const auto faces = msbo_test::GriddedBox(1, 1, SIZE);
    const msbo::BuildResult built = msbo::Build(*faces, FINE, CHORD_POINTS);
    ASSERT_EQ(built.faces->GetSize(), FACES);
    EXPECT_GT(built.loopPoints, CHORD_POINTS / 2);
    EXPECT_LE(built.loopPoints, CHORD_POINTS + FACES * CORNERS);
    EXPECT_LE(built.insertedNodes, built.loopPoints);
    EXPECT_LE(double(built.mostGridCells), 8.0 * (built.loopPoints + built.insertedNodes));
    EXPECT_LE(built.nodes->GetCount(), built.loopPoints + built.insertedNodes);
    EXPECT_EQ(built.nodes->CountFreeEdges(), 0);
    // Every face's loop has its edge uses, and the nodes span the body.
    std::set<int> facesWithPoints;
    for (POSITION pos = built.nodes->GetHeadPosition(); pos;)
        facesWithPoints.insert(built.nodes->GetNext(pos).face);
    EXPECT_EQ(int(facesWithPoints.size()), FACES);
    EXPECT_TRUE(boxtest::BoxIs(built.nodes->GetBoundingBox(), 0, 3 * SIZE, 0, 2 * SIZE, 0, SIZE, FINE));
}

namespace {

// A face in y = 0 whose loop runs along its top z = 1 twice: out towards
// -x over the whole top, and back towards +x over the middle third (a cut
// of no width from the top into a notch). A face in z = 1 reaching to +y
// lies across the way out; another face in z = 1, reaching to -y, across
// the way back: both lie on the line at every tolerance. A loose face
// 0.005 below the way back and 0.005 in front of the line keeps the
// coarser rounds from seeding a match there.
std::unique_ptr<CGroupArray> FaceRunningOutAndBack()
{
    auto group = std::make_unique<CGroupArray>("out and back");
    auto* front = new CBezSurf(CVertex(0, 0, 0), CVertex(3, 0, 0), CVertex(0, 0, 1), CVertex(3, 0, 1), "front");
    CVertexArray loop;
    for (const auto& [x, z] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {2.0, 1.0}, {2.0, 0.0}, {3.0, 0.0},
                               {3.0, 1.0}, {0.0, 1.0}, {0.0, 0.0}})
        loop.Add(CVertex(x / 3.0, z, 0));
    front->SetOuterTrimLoop(&loop);
    group->GetMembers().Add(new CBezSurf(CVertex(1, 0, 1), CVertex(1, -1, 1), CVertex(2, 0, 1), CVertex(2, -1, 1),
                                         "across the way back"));
    group->GetMembers().Add(front);
    group->GetMembers().Add(
        new CBezSurf(CVertex(0, 0, 1), CVertex(3, 0, 1), CVertex(0, 2, 1), CVertex(3, 2, 1), "across the way out"));
    group->GetMembers().Add(new CBezSurf(CVertex(0.5, -0.005, 0.995), CVertex(2.5, -0.005, 0.995),
                                         CVertex(0.5, -0.5, 0.995), CVertex(2.5, -0.5, 0.995), "loose"));
    return group;
}

} // namespace

// Both ways along the top are sewn, each to the face across it, at the fine
// tolerance and at the coarse one (where the face across the way back, in
// the plane of the face across the way out, took the points of the way out
// and left both ways free: 29 free edges). Free: two runs of the front's
// sides and the outer sides of each of the three others.
TEST(MSBO, FaceRunningOutAndBackIsSewnToTheFacesAcrossBothWays)
{
    const auto faces = FaceRunningOutAndBack();
    for (const double tolerance : {0.001, T}) {
        SCOPED_TRACE(tolerance);
        const CMSBO model(*faces, tolerance);
        ExpectConsistent(model);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 5);
        // Sewn a second time, the same.
        EXPECT_EQ(CMSBO(*faces, tolerance).GetNodes()->CountFreeEdges(), 5);
    }
}

// A square with a notch cut in from its top, narrower than the tolerance:
// the notch's two sides lie within the tolerance of each other and are sewn
// to each other, and its bottom (0.8 of the tolerance wide) joins them. The
// ends of the bottom stay two corners: joined through the sides into one,
// the bottom's edge would close on itself or become a point, and the faces
// across it would lose the edge they share with the square.
TEST(MSBO, SidesSewnAcrossANarrowNotchKeepTheEndsOfItsBottomApart)
{
    const double w = 0.8 * T;
    auto group = std::make_unique<CGroupArray>("notch");
    auto* face = new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0), "notched");
    CVertexArray loop;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.5 + w / 2, 1.0}, {0.5 + w / 2, 0.5},
                               {0.5 - w / 2, 0.5}, {0.5 - w / 2, 1.0}, {0.0, 1.0}, {0.0, 0.0}})
        loop.Add(CVertex(x, y, 0));
    face->SetOuterTrimLoop(&loop);
    group->GetMembers().Add(face);
    // A face standing on the notch's bottom.
    group->GetMembers().Add(new CBezSurf(CVertex(0.5 - w / 2, 0.5, 0), CVertex(0.5 + w / 2, 0.5, 0),
                                         CVertex(0.5 - w / 2, 0.5, -1), CVertex(0.5 + w / 2, 0.5, -1), "below"));
    for (const double tolerance : {0.001, T}) {
        SCOPED_TRACE(tolerance);
        const CMSBO model(*group, tolerance);
        const CVertexMatrix& rows = *model.GetParameterCurves();
        for (const UseView& u : AllUses(model)) {
            const CVertexArray& row = *rows.GetAt(u.row);
            const CSurface& surface = *model.GetFace(u.face);
            const CVertex& a = row[0];
            const CVertex& b = row[row.GetSize() - 1];
            if (PointDistance(surface.PointAt(a.x, a.y), surface.PointAt(b.x, b.y)) <= 0.5 * w)
                continue;
            SCOPED_TRACE(testing::Message() << "face " << u.face << " use " << u.n);
            CVertex start, end;
            CurveEnds(*model.GetEdgeCurves()->GetAt(u.edge), start, end);
            EXPECT_GT(PointDistance(start, end), 0.5 * w);
        }
    }
}

// Two faces along one side, their loops in chords as long as the sides (as
// on a long part), each bent near x = 3.5 within the tolerance. Sewing
// them, the walk along the side matches the lower face's bend to a point of
// the upper face's next chord (1.5 long) at a hundredth of it, and the
// upper face's bend is split onto the lower face's side: the upper face
// keeps a step of 1.5 tolerances between its bend and that point, which
// nothing pairs, and whose ends are sewn to each other's places on the
// lower face. The step is no edge of its own: the side is sewn all along,
// and each face keeps one free edge, its outline. (The lower bend 1.5
// tolerances beyond the upper one: sewn as well.)
TEST(MSBO, StepBetweenAPointAndTheCornerItIsSewnToIsNoEdge)
{
    constexpr double CHORD_POINTS = 5.0; // chords as long as the sides
    constexpr double DIP = 0.2 * T;      // how far the bends lie off the straight side
    for (const double step : {0.3 * T, 0.5 * T, 1.5 * T}) {
        SCOPED_TRACE(step);
        auto faces = std::make_unique<CGroupArray>("faces");
        // Below: [0, 5] x [-1, 0], its upper side bent `step` beyond
        // x = 3.5 and at x = 3.4.
        auto* below = new CBezSurf(CVertex(0, -1, 0), CVertex(5, -1, 0), CVertex(0, 0, 0), CVertex(5, 0, 0), "below");
        CVertexArray belowLoop;
        for (const CVertex& uv : {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex((3.5 + step) / 5, 1 - DIP, 0),
                                  CVertex(3.4 / 5, 1, 0), CVertex(0, 1, 0), CVertex(0, 0, 0)})
            belowLoop.Add(uv);
        below->SetOuterTrimLoop(&belowLoop);
        // Above: [0, 5] x [0, 1], its lower side bent at (3.5, 0).
        auto* above = new CBezSurf(CVertex(0, 0, 0), CVertex(5, 0, 0), CVertex(0, 1, 0), CVertex(5, 1, 0), "above");
        CVertexArray aboveLoop;
        for (const CVertex& uv : {CVertex(0, 0, 0), CVertex(0.7, 0, 0), CVertex(1, DIP, 0), CVertex(1, 1, 0),
                                  CVertex(0, 1, 0), CVertex(0, 0, 0)})
            aboveLoop.Add(uv);
        above->SetOuterTrimLoop(&aboveLoop);
        faces->GetMembers().Add(below);
        faces->GetMembers().Add(above);
        const msbo::BuildResult built = msbo::Build(*faces, T, CHORD_POINTS);
        EXPECT_EQ(built.nodes->CountFreeEdges(), 2);
    }
}

TEST(MSBO, FlatFaceNarrowerThanTheToleranceIsNoSeam)
{
    // A lone flat strip 2 tolerances long and w wide: its two long sides
    // run against each other within the tolerance, their parameters the
    // whole face apart, as the two sides of a seam would. But the flat face
    // lies between them: nothing closes it onto itself, and its loop stays
    // one free edge whose curve runs the whole way round.
    for (double w : {0.8 * T, 0.95 * T}) {
        SCOPED_TRACE(w);
        const auto faces = Faces({{{0, 0, 0}, {2 * T, 0, 0}, {0, w, 0}, {2 * T, w, 0}}});
        const CMSBO model(*faces, T);
        ExpectConsistent(model);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 1);
        std::set<int> edges;
        for (const UseView& u : AllUses(model))
            edges.insert(u.edge);
        EXPECT_EQ(edges.size(), 1u);
    }
}

TEST(MSBO, RolledFaceWhoseSidesMeetWithinTheToleranceIsSewnAlongItsSeam)
{
    // A cylinder of radius R rolled round its axis all but a gap: its two
    // straight sides lie `gap` apart, within the tolerance, and the face
    // runs round the far side of the axis between them. Its loop is sewn
    // to itself along the sides (one edge with two uses), and only the two
    // circles stay free. With no gap the circles are whole: they are sewn
    // along their length, not taken for points because their ends meet.
    constexpr double R = 0.1;
    for (double gap : {0.0, 0.5 * T, 0.9 * T}) {
        SCOPED_TRACE(gap);
        const CLine axis(ORIGIN, VEC_Z);
        auto faces = std::make_unique<CGroupArray>("faces");
        faces->GetMembers().Add(new CBezSurf(CCseg(CVertex(R, 0, 0), CVertex(R, 0, 5 * T)),
                                             CRevolveAxis(axis, 0.0, TWO_PI - gap / R, 1), "rolled"));
        const CMSBO model(*faces, T);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 2);
        std::map<int, int> usesOfEdge;
        for (const UseView& u : AllUses(model))
            ++usesOfEdge[u.edge];
        EXPECT_EQ(std::count_if(usesOfEdge.begin(), usesOfEdge.end(), [](const auto& e) { return e.second == 2; }), 1);
    }
}
TEST(MSBO, WholeCirclesOfSurfacesOfRevolutionAreEdgesNotPoints)
{
    // A tube round the z axis, alone and closed by two disks, each face a
    // surface of revolution whose circle side is one straight line in its
    // parameters that runs round and back to the point where it started.
    // Each circle is an edge as long as the circle: free on the tube alone,
    // shared with a disk on the closed can.
    constexpr double R = 0.1;
    constexpr double H = 5 * T;
    const CLine axis(ORIGIN, VEC_Z);
    const auto revolved = [&axis](const CVertex& a, const CVertex& b, const char* name) {
        return new CBezSurf(CCseg(a, b), CRevolveAxis(axis, 0.0, TWO_PI, CRevolveAxis::U_AROUND_AXIS), name);
    };
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed can" : "tube alone");
        auto faces = std::make_unique<CGroupArray>("faces");
        faces->GetMembers().Add(revolved(CVertex(R, 0, 0), CVertex(R, 0, H), "tube"));
        if (closed) {
            faces->GetMembers().Add(revolved(CVertex(0, 0, 0), CVertex(R, 0, 0), "bottom"));
            faces->GetMembers().Add(revolved(CVertex(R, 0, H), CVertex(0, 0, H), "top"));
        }
        const CMSBO model(*faces, T);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), closed ? 0 : 2);
        std::map<int, int> usesOfEdge;
        for (const UseView& u : AllUses(model))
            ++usesOfEdge[u.edge];
        const CGeoArray& curves = *model.GetEdgeCurves();
        int circles = 0;
        for (int e = 0; e < int(curves.GetSize()); ++e) {
            const CBox3D box = curves.GetAt(e)->GetBoundingBox();
            if (box.ymax - box.ymin < R)
                continue;
            SCOPED_TRACE(e);
            ++circles;
            EXPECT_FALSE(curves.GetAt(e)->IsVertex());
            EXPECT_TRUE(boxtest::BoxIs(box, -R, R, -R, R, box.zmin, box.zmin, T));
            EXPECT_EQ(usesOfEdge[e], closed ? 2 : 1);
        }
        EXPECT_EQ(circles, 2);
    }
}

namespace {

// The edges of the node list that two uses share.
int SharedEdges(const CMSBOList& nodes)
{
    std::map<int32_t, std::set<int32_t>> usesOfEdge;
    for (POSITION pos = nodes.GetHeadPosition(); pos;) {
        const CMSBOnode& n = nodes.GetNext(pos);
        if (n.flags & MSBO_EDGE_POINT)
            usesOfEdge[n.index.edge].insert(n.index.edgeUse);
    }
    return int(std::count_if(usesOfEdge.begin(), usesOfEdge.end(),
                             [](const auto& edge) { return edge.second.size() == 2; }));
}

// A flat sheet of four faces in z = 0 meeting along the line y = 0 from
// x = 0 to 30: below it face "left below" over [0, 10] and "right below"
// over [10, 30], above it "left above" over [0, 20] and "right above" over
// [20, 30]; the two below share the side x = 10, the two above the side
// x = 20. So the corner of the faces below at x = 10 lies on the side of
// "left above", and the corner of the faces above at x = 20 on the side of
// "right below". Each face's side along the line runs through points on the
// line every 2.5 and between each two of them bows into its face by `bow`
// (as trim curves that stray from the edge between the corners they
// share), but for a straight piece 5 long across the other faces' corner.
// The loops run counter-clockwise; the faces come in the order given, or
// the other way round (`reversed`).
std::unique_ptr<CGroupArray> StaggeredSheet(double bow, bool reversed)
{
    struct Sheet {
        const char* name;
        double x0, x1;
        bool above;
        std::vector<double> onLine;
    };
    const Sheet sheets[] = {
        {"left below", 0, 10, false, {0, 2.5, 5, 7.5, 10}},
        {"right below", 10, 30, false, {10, 12.5, 15, 17.5, 22.5, 25, 27.5, 30}},
        {"left above", 0, 20, true, {0, 2.5, 5, 7.5, 12.5, 15, 17.5, 20}},
        {"right above", 20, 30, true, {20, 22.5, 25, 27.5, 30}},
    };
    constexpr double DEPTH = 10.0;
    constexpr double BOWED_PIECE = 2.5;
    auto group = std::make_unique<CGroupArray>("staggered sheet");
    for (size_t f = 0; f < std::size(sheets); ++f) {
        const Sheet& s = sheets[reversed ? std::size(sheets) - 1 - f : f];
        const double y0 = s.above ? 0.0 : -DEPTH;
        auto* face = new CBezSurf(CVertex(s.x0, y0, 0), CVertex(s.x1, y0, 0), CVertex(s.x0, y0 + DEPTH, 0),
                                  CVertex(s.x1, y0 + DEPTH, 0), s.name);
        auto uv = [&](double x, double y) { return CVertex((x - s.x0) / (s.x1 - s.x0), (y - y0) / DEPTH, 0); };
        // The side along the line, in the loop's direction (+x above, -x
        // below).
        std::vector<CVertex> side;
        const double into = s.above ? bow : -bow;
        for (size_t k = 0; k < s.onLine.size(); ++k) {
            const size_t i = s.above ? k : s.onLine.size() - 1 - k;
            const size_t j = s.above ? i - 1 : i + 1;
            if (k > 0 && std::fabs(s.onLine[i] - s.onLine[j]) <= BOWED_PIECE)
                side.push_back(uv((s.onLine[i] + s.onLine[j]) / 2, into));
            side.push_back(uv(s.onLine[i], 0));
        }
        CVertexArray loop;
        if (s.above) {
            for (const CVertex& p : side)
                loop.Add(p);
            loop.Add(uv(s.x1, DEPTH));
            loop.Add(uv(s.x0, DEPTH));
        } else {
            loop.Add(uv(s.x0, -DEPTH));
            loop.Add(uv(s.x1, -DEPTH));
            for (const CVertex& p : side)
                loop.Add(p);
        }
        loop.Add(loop[0]);
        face->SetOuterTrimLoop(&loop);
        group->GetMembers().Add(face);
    }
    return group;
}

} // namespace

// The staggered sheet's sides along the line, sewn to each other only at
// the points where they touch (chords as long as the sides, as on a long
// part: between those points the sides lie apart by more than the
// tolerance), are sewn all along, across both corners that lie on the side
// of a face: three edges along the line and the two sides x = 10 and
// x = 20 are shared, and what stays free is each face's outline, one edge
// each. (The sides along the line stayed free, each part of its face's
// free outline: two shared edges.) The faces in either order, each sewn
// twice: the same.
TEST(MSBO, SidesSewnAtSinglePointsAcrossStaggeredCornersAreSewnAllAlong)
{
    constexpr double CHORD_POINTS = 5.0; // chords as long as the sides
    constexpr double BOW = 0.03;
    constexpr int OUTLINES = 4;
    constexpr int SHARED = 5;
    for (const bool reversed : {false, true}) {
        const auto faces = StaggeredSheet(BOW, reversed);
        for (const double tolerance : {0.001, T}) {
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << (reversed ? ", faces reversed" : ""));
            for (int run = 0; run < 2; ++run) {
                SCOPED_TRACE(run);
                const msbo::BuildResult built = msbo::Build(*faces, tolerance, CHORD_POINTS);
                EXPECT_EQ(built.nodes->CountFreeEdges(), OUTLINES);
                EXPECT_EQ(SharedEdges(*built.nodes), SHARED);
                // The sewing moves no point by more than the tolerance.
                EXPECT_TRUE(boxtest::BoxIs(built.nodes->GetBoundingBox(), 0, 30, -10, 10, 0, 0, tolerance));
            }
        }
    }
}

// Two faces in z = 0 sharing the side x = 0 from y = 0 to 10: "left" over
// [-10, 0] with a straight side, "right" over [0, 10] whose side along it
// touches the line at a few points and bows into the face by 0.03 between, more
// than either tolerance (chords as long as the sides): no segment of
// either face lies within the tolerance of the other's, and the two are
// sewn only at single points. So the right face's surface turned (u and v
// swapped, its loop running along the left face's loop) is reversed by the
// faces near it within the width of a slit, and the side is sewn piece by
// piece with no sewn segment to start from: one shared edge, and each
// face's other three sides one free edge. (The side stayed free, both
// loops whole free edges; turned, the right face was not reversed.)
TEST(MSBO, FaceSewnOnlyAtSinglePointsIsOrientedAndSewnAllAlong)
{
    constexpr double CHORD_POINTS = 5.0;
    constexpr double BOW = 0.03;
    constexpr double SIZE = 10.0;
    // Where the right face's side touches the line (not at the middle of
    // the left face's side, where a segment of the right face would lie
    // within the tolerance of the left face's).
    constexpr double ON_LINE[] = {0.0, 3.0, 6.0, 8.0, 10.0};
    for (const bool turned : {false, true}) {
        auto faces = std::make_unique<CGroupArray>("bowed side");
        faces->GetMembers().Add(new CBezSurf(CVertex(-SIZE, 0, 0), CVertex(0, 0, 0), CVertex(-SIZE, SIZE, 0),
                                             CVertex(0, SIZE, 0), "left"));
        // The right face's loop, counter-clockwise in z = 0.
        std::vector<CVertex> outline = {{0, 0, 0}, {SIZE, 0, 0}, {SIZE, SIZE, 0}, {0, SIZE, 0}};
        for (const double y : {9.0, 8.0, 7.0, 6.0, 4.5, 3.0, 1.5, 0.0})
            outline.push_back(CVertex(std::count(std::begin(ON_LINE), std::end(ON_LINE), y) ? 0.0 : BOW, y, 0));
        CVertexArray loop;
        if (turned) {
            // Counter-clockwise in its own parameters (u along y).
            for (auto p = outline.rbegin(); p != outline.rend(); ++p)
                loop.Add(CVertex(p->y / SIZE, p->x / SIZE, 0));
        } else {
            for (const CVertex& p : outline)
                loop.Add(CVertex(p.x / SIZE, p.y / SIZE, 0));
        }
        auto* right = turned ? new CBezSurf(CVertex(0, 0, 0), CVertex(0, SIZE, 0), CVertex(SIZE, 0, 0),
                                            CVertex(SIZE, SIZE, 0), "right")
                             : new CBezSurf(CVertex(0, 0, 0), CVertex(SIZE, 0, 0), CVertex(0, SIZE, 0),
                                            CVertex(SIZE, SIZE, 0), "right");
        right->SetOuterTrimLoop(&loop);
        faces->GetMembers().Add(right);
        for (const double tolerance : {0.001, T}) {
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << (turned ? ", right face turned" : ""));
            for (int run = 0; run < 2; ++run) {
                SCOPED_TRACE(run);
                const msbo::BuildResult built = msbo::Build(*faces, tolerance, CHORD_POINTS);
                EXPECT_EQ(built.reversedFaces, std::vector<char>({0, char(turned)}));
                EXPECT_EQ(built.nodes->CountFreeEdges(), 2);
                EXPECT_EQ(SharedEdges(*built.nodes), 1);
            }
        }
    }
}

// A face smaller than the tolerance all round, a strip whose two long sides
// lie within the tolerance of each other, the opposite way and far apart in
// its parameters, and beside one long side (or both) a face in its plane.
// The strip lies between its two sides, not round a closed surface: each
// side is sewn to the face beside it, never the strip to itself, so no
// face beside is left with a side that has nothing to pair, and the
// tolerance that holds the whole strip leaves no more free edges than one
// finer than its width.
TEST(MSBO, FaceSmallerThanTheToleranceIsSewnToTheFacesBesideNotToItself)
{
    constexpr double LENGTH = 0.6 * T;
    constexpr double OVER = 2 * T; // how far the faces beside reach past the strip
    for (const double width : {0.05 * T, 0.03 * T}) {
        for (const int besideCount : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", faces beside " << besideCount);
            // The strip [0, LENGTH] x [0, width]; below it [-OVER, LENGTH +
            // OVER] x [-OVER, 0], above it the same beyond y = width.
            const double a = -OVER, b = LENGTH + OVER, c = OVER + width;
            std::vector<Quad> quads = {{{0, 0, 0}, {LENGTH, 0, 0}, {0, width, 0}, {LENGTH, width, 0}},
                                       {{a, -OVER, 0}, {b, -OVER, 0}, {a, 0, 0}, {b, 0, 0}}};
            if (besideCount == 2)
                quads.push_back({{a, width, 0}, {b, width, 0}, {a, c, 0}, {b, c, 0}});
            const auto faces = Faces(quads);
            int freeAt[2] = {0, 0};
            for (int t = 0; t < 2; ++t) {
                const double tolerance = t == 0 ? width / 3 : T;
                SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
                const CMSBO model(*faces, tolerance);
                ExpectConsistent(model);
                std::map<int, std::set<int>> facesOfEdge;
                std::map<int, int> usesOfEdge;
                for (const UseView& u : AllUses(model)) {
                    facesOfEdge[u.edge].insert(u.face);
                    ++usesOfEdge[u.edge];
                }
                std::set<int> besideSewn;
                for (const auto& [edge, users] : facesOfEdge) {
                    EXPECT_FALSE(users.size() == 1 && usesOfEdge[edge] == 2) << "the strip sewn to itself, edge " << edge;
                    if (users.count(0) && users.size() == 2)
                        besideSewn.insert(*users.rbegin());
                }
                EXPECT_EQ(int(besideSewn.size()), besideCount);
                freeAt[t] = model.GetNodes()->CountFreeEdges();
            }
            EXPECT_LE(freeAt[1], freeAt[0]);
        }
    }
}

// A side sewn to a row of faces each a little narrower than
// POINT_EDGE_TOL (and wider than the tolerance): each use of the side
// collapses to a point, and the corners at the two ends of each are one.
// One after the other along the loop they would join every corner of the
// side into one, 36 times the tolerance long: the face would lose its
// side. Each corner of its loop stays within POINT_EDGE_TOL of the loop
// points that meet in it.
TEST(MSBO, UsesThatCollapseOneAfterTheOtherKeepTheCornersAlongTheSide)
{
    constexpr double TOLERANCE = 0.5 * msbo::POINT_EDGE_TOL;
    constexpr double WIDTH = 0.9 * msbo::POINT_EDGE_TOL;
    constexpr int ROW = 20;
    constexpr double SIDE = ROW * WIDTH;
    std::vector<Quad> quads = {{{0, 0, 0}, {SIDE, 0, 0}, {0, SIDE, 0}, {SIDE, SIDE, 0}}};
    for (int k = 0; k < ROW; ++k) {
        const double x0 = k * WIDTH, x1 = (k + 1) * WIDTH;
        quads.push_back({{x0, -SIDE, 0}, {x1, -SIDE, 0}, {x0, 0, 0}, {x1, 0, 0}});
    }
    const auto faces = Faces(quads);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "built" : "built again");
        const CMSBO model(*faces, TOLERANCE);
        ExpectConsistent(model);
        const CVertexMatrix& rows = *model.GetParameterCurves();
        const CSurface& face = *model.GetFace(0);
        int uses = 0;
        for (const UseView& u : AllUses(model)) {
            if (u.face != 0)
                continue;
            SCOPED_TRACE(testing::Message() << "use " << u.n);
            ++uses;
            const CVertexArray& row = *rows.GetAt(u.row);
            CVertex start, end;
            UseEnds(model, u, start, end);
            EXPECT_LE(PointDistance(start, face.PointAt(row[0].x, row[0].y)), msbo::POINT_EDGE_TOL);
            const CVertex& last = row[row.GetSize() - 1];
            EXPECT_LE(PointDistance(end, face.PointAt(last.x, last.y)), msbo::POINT_EDGE_TOL);
        }
        // The three free sides and one use per face of the row.
        EXPECT_EQ(uses, 1 + ROW);
    }
}

TEST(MSBO, ClosedSurfaceOfRevolutionIsSewnAlongItsSeamFromPoleToPole)
{
    // A sphere: one face whose loop runs round one pole, up the seam to the
    // other pole, round that and down the seam again. The two sides of the
    // seam are two uses of one edge, the poles are points, and nothing is
    // free, whichever tolerance.
    for (double tolerance : {T, 0.1 * T}) {
        SCOPED_TRACE(tolerance);
        auto faces = std::make_unique<CGroupArray>("faces");
        faces->GetMembers().Add(new CBezSurf(CVertex(0, 0, 0), 0.1, "sphere"));
        const CMSBO model(*faces, tolerance);
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
        std::map<int, int> usesOfEdge;
        for (const UseView& u : AllUses(model))
            ++usesOfEdge[u.edge];
        int seams = 0;
        for (const auto& [edge, uses] : usesOfEdge) {
            if (model.GetEdgeCurves()->GetAt(edge)->IsVertex())
                continue;
            EXPECT_EQ(uses, 2) << "edge " << edge;
            ++seams;
        }
        EXPECT_EQ(seams, 1);
    }
}
