// The solid boundary model: sewing faces into shared and free edges, the
// edge uses a writer walks, the edge colours, and the stored node list.
#include "geometry/CGeoArray.h"
#include "geometry/CGeoVertex.h"
#include "geometry/CGroup.h"
#include "geometry/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/MSBOBuild.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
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

// Two unit squares side by side in z = 0 sharing the side x = 0 (there
// distances come out exact), the second moved by `shift`.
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

void ExpectBox(const CBox3D& box, double x0, double x1, double y0, double y1, double z0, double z1)
{
    EXPECT_NEAR(box.xmin, x0, EXACT);
    EXPECT_NEAR(box.xmax, x1, EXACT);
    EXPECT_NEAR(box.ymin, y0, EXACT);
    EXPECT_NEAR(box.ymax, y1, EXACT);
    EXPECT_NEAR(box.zmin, z0, EXACT);
    EXPECT_NEAR(box.zmax, z1, EXACT);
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

// Checks the structure every sewn model has: each use's row exists and
// starts where the previous use of its loop ends, each edge has one or two
// uses, a pair of uses has exactly one mark, and each use's curve ends are
// its face's surface at its row ends (reversed for a marked use).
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
    ExpectBox(model.GetBoundingBox(), -1, 1, 0, 1, 0, 0);
    ExpectBox(model.GetNodes()->GetBoundingBox(), -1, 1, 0, 1, 0, 0);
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
                // The shared side in each square's parameters.
                const CVertexArray& a = *model.GetParameterCurves()->GetAt(model.GetEdgeUseCurve(0, 0, n));
                const CVertexArray& b = *model.GetParameterCurves()->GetAt(model.GetEdgeUseCurve(1, 0, m));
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
            const std::vector<CVertex> corners = f == 0 ? std::vector<CVertex>{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}
                                                        : std::vector<CVertex>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            ASSERT_EQ(row.GetSize(), 4);
            for (int k = 0; k < 4; ++k)
                ExpectPoint(row[k], corners[size_t(k)]);
        }
    }
}

TEST(MSBO, ClosedBoxHasTwelveColouredEdges)
{
    const auto faces = Cube();
    const CMSBO model(*faces, T);
    ASSERT_EQ(model.GetFaceCount(), 6);
    ExpectBox(model.GetBoundingBox(), 0, 1, 0, 1, 0, 1);
    ExpectConsistent(model);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(model.CountLoopEdgeUses(f, 0), 4) << "face " << f;

    const CGeoArray& curves = *model.GetEdgeCurves();
    ASSERT_EQ(curves.GetSize(), 12);
    const COLORREF cycle[12] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255), RGB(255, 255, 0),
                                RGB(255, 0, 127), RGB(0, 255, 255), RGB(0, 0, 0),   RGB(255, 0, 0),
                                RGB(0, 255, 0),   RGB(0, 0, 255),   RGB(255, 255, 0), RGB(255, 0, 127)};
    for (int e = 0; e < 12; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(curves.GetAt(e)->m_Color, cycle[e]);
        // Every edge is a whole side of the cube: its ends are two corners
        // one unit apart.
        CVertex start, end;
        CurveEnds(*curves.GetAt(e), start, end);
        EXPECT_NEAR(PointDistance(start, end), 1.0, EXACT);
        for (const CVertex& p : {start, end}) {
            for (const double c : {p.x, p.y, p.z})
                EXPECT_TRUE(std::fabs(c) < EXACT || std::fabs(c - 1.0) < EXACT) << c;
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

// A triangle given as a quad whose top side collapses onto the apex, between
// two triangles that share its slanted sides: the collapsed side becomes an
// edge of its own whose points all lie on the apex.
TEST(MSBO, CollapsedEdgeBecomesAPoint)
{
    const CVertex apex(0.5, 1, 0);
    auto faces = std::make_unique<CGroupArray>("faces");
    faces->GetMembers().Add(new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), apex, apex, "quad"));
    faces->GetMembers().Add(new CBezSurf(apex, CVertex(1, 0, 0), CVertex(1.5, 1, 0), "right"));
    faces->GetMembers().Add(new CBezSurf(CVertex(0, 0, 0), apex, CVertex(-0.5, 1, 0), "left"));
    const CMSBO model(*faces, T);
    ExpectConsistent(model);
    ASSERT_EQ(model.CountLoopEdgeUses(0, 0), 4);

    const CGeoArray& curves = *model.GetEdgeCurves();
    int points = 0;
    for (int n = 0; n < 4; ++n) {
        const CGeo& curve = *curves.GetAt(model.GetEdgeUseEdge(0, 0, n));
        if (!curve.IsVertex())
            continue;
        ++points;
        ExpectPoint(static_cast<const CGeoVertex&>(curve).m_Point, apex);
        EXPECT_EQ(curve.m_Color, RGB(255, 255, 255));
    }
    EXPECT_EQ(points, 1);
    // Two shared edges (red, green) and free edges for the rest.
    int shared = 0;
    for (int e = 0; e < int(curves.GetSize()); ++e) {
        if (curves.GetAt(e)->m_Color != RGB(255, 255, 255)) {
            EXPECT_EQ(curves.GetAt(e)->m_Color, shared++ == 0 ? RGB(255, 0, 0) : RGB(0, 255, 0));
        }
    }
    EXPECT_EQ(shared, 2);
}
