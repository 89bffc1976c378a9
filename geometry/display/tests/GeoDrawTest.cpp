/*
 * Checks the way from a geometry object to the lines on a device. The first tests fill a
 * CDisplayCache directly, or through UpdateDisplayCache of a line, plane, edge or mesh, and read
 * its polylines back. The drawing tests pass a CDrawParams to Draw and compare the lines that a
 * CRecordingDC recorded behind a CDC3D; the draw mode decides whether the cache is built and
 * drawn, whether a mesh has its vertices and normals evaluated, or whether nothing happens. The
 * last test watches the address of the cache's point storage to bound how often it is reallocated.
 */
#include "CDC3D.h"
#include "geometry/core/CDisplayCache.h"
#include "CDrawParams.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Between 8 and 16 neighbouring floats are about 9.5e-7 apart, so storing a coordinate as float
// moves it by at most about 4.8e-7, which fits within this.
constexpr double GEO_DRAW_FLOAT_TOL = 1e-6; // floats of coordinates below 10

void ExpectPoint(const CVertex& actual, const CVertex& expected, double tol = GEO_DRAW_FLOAT_TOL)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Every point of every polyline of a cache.
std::vector<std::vector<CVertex>> Polylines(const CDisplayCache& cache)
{
    std::vector<std::vector<CVertex>> out;
    // GetPoint numbers the points through the whole cache, not per polyline, so this index runs on
    // from one polyline to the next.
    int point = 0;
    for (unsigned int i = 0; i < cache.GetPolylineCount(); ++i) {
        out.emplace_back();
        for (int k = 0; k < cache.GetCount(int(i)); ++k)
            out.back().push_back(cache.GetPoint(point++));
    }
    return out;
}

CVertexArray Points(std::initializer_list<CVertex> pts)
{
    CVertexArray a;
    for (const CVertex& p : pts)
        a.Add(p);
    return a;
}

// A context that records immediate drawing of model points scaled by 10.
struct Drawing {
    // Must be declared before dc: members are initialised in declaration order, and dc is given
    // the address of this one.
    CRecordingDC device;
    CDC3D dc{&device};
    CDrawParams params;

    explicit Drawing(int mode = DRAW_WIREFRAME)
    {
        dc.m_matView[0][0] = dc.m_matView[1][1] = 10.0;
        params.m_Mode = mode;
        // Points into this same object, so a copied Drawing would still draw to the dc of the one
        // it was copied from.
        params.m_pTarget = &dc;
    }
};

} // namespace

TEST(DrawParams, DefaultsOfANewRecord)
{
    const CDrawParams p;
    EXPECT_EQ(p.m_Mode, 0);
    EXPECT_EQ(p.m_ColorItem, 0);
    // The drawing tests leave this default in place, and with it a cache does send its lines to
    // the context.
    EXPECT_EQ(p.m_LineMode, 3);
    EXPECT_EQ(p.m_Reserved1, 0);
    EXPECT_EQ(p.m_Reserved2, 1);
    EXPECT_EQ(p.m_pTriParams, nullptr);
    EXPECT_EQ(p.m_pColors, nullptr);
    EXPECT_EQ(p.m_pTarget, nullptr);
    EXPECT_EQ(p.m_Reserved3, 0);
    for (double v : p.m_Reserved4)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(p.m_Reserved5, 1);
    EXPECT_EQ(p.m_Reserved6, 1);
    EXPECT_EQ(p.m_Reserved7, 0);
    EXPECT_EQ(p.m_Reserved8, 0);
}

TEST(DisplayCache, PolylinesAreCleanedAsTheyEnter)
{
    // A repeated point (within 0.001) and a point within 0.001 of the chord
    // are dropped; the far corner stays.
    const CVertexArray line = Points({{0, 0, 0}, {0.0005, 0, 0}, {1, 0.0004, 0}, {2, 0, 0}, {2, 1, 0}});
    CDisplayCache cache(line);
    ASSERT_EQ(cache.GetPolylineCount(), 1u);
    // Of the five points, (0.0005,0) goes as a repeat of the first and (1,0.0004) as lying 0.0004
    // off the chord to (2,0); (2,0) itself stays because the line turns there.
    EXPECT_EQ(cache.GetPointCount(), 3);
    const auto lines = Polylines(cache);
    ExpectPoint(lines[0][0], CVertex(0, 0, 0));
    ExpectPoint(lines[0][1], CVertex(2, 0, 0));
    ExpectPoint(lines[0][2], CVertex(2, 1, 0));

    cache.AddPolyline(CVertexArray());
    EXPECT_EQ(cache.GetPolylineCount(), 1u) << "an empty array adds nothing";

    // The point form takes the points as they are.
    const CVertex raw[3] = {{0, 0, 0}, {0.0001, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(CDisplayCache(raw, 3).GetPointCount(), 3);
}

TEST(DisplayCache, RowsKeepAtLeastTwoPointsAfterCleaning)
{
    CVertexMatrix rows;
    rows.Add(new CVertexArray(Points({{0, 0, 0}, {1, 1, 1}})));
    rows.Add(new CVertexArray(Points({{5, 5, 5}, {5.0002, 5, 5}, {5, 5.0003, 5}})));
    rows.Add(new CVertexArray(Points({{9, 9, 9}})));
    rows.Add(new CVertexArray());
    CDisplayCache cache(rows);
    // The second row keeps its first and last point (RemoveDuplicates keeps
    // the last), so it stays; the single point and the empty row do not.
    ASSERT_EQ(cache.GetPolylineCount(), 2u);
    EXPECT_EQ(cache.GetCount(0), 2);
    EXPECT_EQ(cache.GetCount(1), 2);

    const CBox3D box = cache.GetBoundingBox();
    EXPECT_EQ(box.xmin, 0.0);
    // 5.0 and not 5.0002: the middle point of the second row was dropped and does not widen the
    // box.
    EXPECT_EQ(box.xmax, 5.0);
    EXPECT_EQ(box.ymin, 0.0);
    // The float nearest to 5.0003 is not the double 5.0003, so the expected value takes the same
    // way through float to allow an exact comparison.
    EXPECT_EQ(box.ymax, double(5.0003f)) << "points are kept as floats";
    EXPECT_EQ(box.zmin, 0.0);
    EXPECT_EQ(box.zmax, 5.0);

    cache.Clear();
    EXPECT_EQ(cache.GetPolylineCount(), 0u);
    EXPECT_EQ(cache.GetPointCount(), 0);
    EXPECT_TRUE(cache.GetBoundingBox().IsEmpty());
}

TEST(DisplayCache, DrawsThroughTheContextOnly)
{
    CVertexMatrix rows;
    rows.Add(new CVertexArray(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})));
    rows.Add(new CVertexArray(Points({{3, 3, 0}, {4, 3, 0}})));
    const CDisplayCache cache(rows);

    Drawing d;
    cache.Draw(d.params);
    // No line joins (10,10) to (30,30): each polyline begins with a move, so separate polylines
    // stay separate.
    EXPECT_EQ(d.device.Lines(), (std::vector<std::string>{
                                    "Line (0,0) (10,0) pen(solid,0,RGB(0,0,0))",
                                    "Line (10,0) (10,10) pen(solid,0,RGB(0,0,0))",
                                    "Line (30,30) (40,30) pen(solid,0,RGB(0,0,0))",
                                }));

    Drawing viewer;
    // With this line mode the cache must send nothing to the context, although m_pTarget is still
    // set.
    viewer.params.m_LineMode = DRAW_TARGET_OPENGL;
    cache.Draw(viewer.params);
    EXPECT_TRUE(viewer.device.GetRecords().empty());

    // A polyline of one point is only a move.
    const CVertex single(2, 2, 0);
    Drawing one;
    CDisplayCache(&single, 1).Draw(one.params);
    EXPECT_TRUE(one.device.GetRecords().empty());
    EXPECT_EQ(one.device.GetCurrentPosition(), CPoint(20, 20));
}

TEST(DisplayCache, LineSymbol)
{
    CLine line(CVertex(0, 0, 0), CVektor(0, 0, 1));
    line.UpdateDisplayCache();
    ASSERT_NE(line.m_pDisplayCache, nullptr);
    const auto lines = Polylines(*line.m_pDisplayCache);
    ASSERT_EQ(lines.size(), 1u);
    // 19 circle points at 20 degree steps, where 18 * 20 = 360 closes the circle, then the centre
    // and the tip of the stroke 6 units along the direction.
    ASSERT_EQ(lines[0].size(), 21u);
    for (int i = 0; i <= 18; ++i) {
        SCOPED_TRACE(i);
        const double a = i * 20.0 * PI / 180.0;
        ExpectPoint(lines[0][size_t(i)], CVertex(0.2 * std::cos(a), 0.2 * std::sin(a), 0));
    }
    EXPECT_EQ(lines[0][0], lines[0][18]);
    EXPECT_EQ(lines[0][19], CVertex(0, 0, 0));
    EXPECT_EQ(lines[0][20], CVertex(0, 0, 6));

    // The plane's symbol lies in the plane and strokes along the normal.
    const CVertex p(1, 2, 3);
    CPlane plane(p, CVektor(1, 0, 0));
    plane.UpdateDisplayCache();
    ASSERT_NE(plane.m_pDisplayCache, nullptr);
    const auto symbol = Polylines(*plane.m_pDisplayCache);
    ASSERT_EQ(symbol[0].size(), 21u);
    for (int i = 0; i <= 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(symbol[0][size_t(i)].x, 1.0, GEO_DRAW_FLOAT_TOL);
        // Just the plane and the distance from the centre are checked, which leaves open at what
        // angle the circle starts.
        EXPECT_NEAR(PointDistance(symbol[0][size_t(i)], p), 0.2, GEO_DRAW_FLOAT_TOL);
    }
    EXPECT_EQ(symbol[0][19], p);
    // The normal is the x axis, so the stroke ends at 1 + 6 = 7 in x with y and z unchanged.
    EXPECT_EQ(symbol[0][20], CVertex(7, 2, 3));

    // Drawn: one polyline of the 21 points (seen so that z goes up).
    Drawing d;
    // The [1][2] entry adds z to the device y. Without it the stroke along z would collapse to one
    // point; with it the tip (0,0,6) lands at y = 600, and the radius 0.2 becomes 20.
    d.dc.m_matView[0][0] = d.dc.m_matView[1][1] = d.dc.m_matView[1][2] = 100.0;
    // Between these two calls the moves and lines are gathered, so the symbol arrives as one
    // record of 21 points; unbuffered drawing, as in DrawsThroughTheContextOnly, records each
    // segment by itself.
    d.dc.BeginBuffering();
    line.Draw(d.params);
    d.dc.EndBuffering();
    const auto& records = d.device.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].points.size(), 21u);
    EXPECT_TRUE(records[0].points[0].x == 20 && records[0].points[0].y == 0);
    EXPECT_TRUE(records[0].points[18].x == 20 && records[0].points[18].y == 0);
    EXPECT_TRUE(records[0].points[19].x == 0 && records[0].points[19].y == 0);
    EXPECT_TRUE(records[0].points[20].x == 0 && records[0].points[20].y == 600);
}

TEST(DisplayCache, EdgeAndMeshOutlines)
{
    // The ends are 0.0001 apart, well within the 0.001 at which cleaning merges points, so a
    // cleaned edge would lose one of them.
    CEdge edge(CVertex(0, 0, 0), CVertex(0.0001, 0, 0));
    edge.UpdateDisplayCache();
    ASSERT_NE(edge.m_pDisplayCache, nullptr);
    EXPECT_EQ(edge.m_pDisplayCache->GetPointCount(), 2) << "not cleaned";

    // Ten triangles over a fan of 12 vertices, three of them inactive.
    CTrirep mesh;
    mesh.SetVertices(std::make_unique<CVertexArray>());
    // Triangle t uses the vertices 0, t + 1 and t + 2, so the last one, t = 9, needs vertex 11 and
    // thus 12 vertices.
    for (int i = 0; i < 12; ++i)
        mesh.AddVertex(CVertex(std::cos(i * 0.5), std::sin(i * 0.5), i));
    mesh.SetTriangles(std::make_unique<CTripelArray>());
    for (int t = 0; t < 10; ++t) {
        auto* tri = new CTripel;
        tri->m_VertexCorners[0] = 0;
        tri->m_VertexCorners[1] = t + 1;
        tri->m_VertexCorners[2] = t + 2;
        // A gap after two triangles, one further on and one at the very end: the outlines that
        // remain must close up in order, 10 - 3 = 7 of them.
        tri->m_Active = (t == 2 || t == 5 || t == 9) ? 0 : 1;
        mesh.AddTriangle(std::unique_ptr<CTripel>(tri));
    }
    mesh.UpdateDisplayCache();
    ASSERT_NE(mesh.m_pDisplayCache, nullptr);
    const auto outlines = Polylines(*mesh.m_pDisplayCache);
    ASSERT_EQ(outlines.size(), 7u);
    const int active[] = {0, 1, 3, 4, 6, 7, 8};
    for (size_t k = 0; k < outlines.size(); ++k) {
        SCOPED_TRACE(k);
        // Outline k belongs to the k-th active triangle: k = 2 is triangle 3, with the vertices 0,
        // 4 and 5.
        const int t = active[k];
        ASSERT_EQ(outlines[k].size(), 4u);
        ExpectPoint(outlines[k][0], (*mesh.GetVertices())[0]);
        ExpectPoint(outlines[k][1], (*mesh.GetVertices())[t + 1]);
        ExpectPoint(outlines[k][2], (*mesh.GetVertices())[t + 2]);
        EXPECT_EQ(outlines[k][3], outlines[k][0]);
    }

    CTrirep empty;
    empty.UpdateDisplayCache();
    // A mesh without triangles gets no cache object at all rather than an empty one, so users of
    // m_pDisplayCache have to expect null after an update.
    EXPECT_EQ(empty.m_pDisplayCache, nullptr);
}

TEST(GeoDraw, ModesOnASegment)
{
    struct Case {
        int mode;
        bool drawn;
    };
    const Case cases[] = {
        {DRAW_NOTHING, false},       {DRAW_WIREFRAME, true}, {DRAW_MESH, false},
        {DRAW_MESH_NORMALS, false},  {DRAW_MESH_WIREFRAME, true}, {DRAW_MESH_NORMALS_ALT, false},
        {DRAW_CONTROL_NET, false},   {DRAW_MESH_AS_STORED, false}, {8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CEdge edge(CVertex(1, 1, 0), CVertex(2, 1, 0));
        CTriParams tri;
        Drawing d(c.mode);
        d.params.m_pTriParams = &tri;
        edge.Draw(d.params);
        if (c.drawn)
            EXPECT_EQ(d.device.Lines(), (std::vector<std::string>{"Line (10,10) (20,10) pen(solid,0,RGB(0,0,0))"}));
        else
            EXPECT_TRUE(d.device.GetRecords().empty());
        // Draw builds the cache itself when the mode needs it; the caller does not have to call
        // UpdateDisplayCache first.
        EXPECT_EQ(edge.m_pDisplayCache != nullptr, c.drawn) << "only the wire-frame modes build the cache";
    }
}

TEST(GeoDraw, GroupsDrawTheirVisibleMembers)
{
    CGroupArray group;
    group.GetMembers().Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    auto* hidden = new CEdge(CVertex(0, 1, 0), CVertex(1, 1, 0));
    hidden->SetVisible(0);
    group.GetMembers().Add(hidden);
    // A null member must be passed over without ending the walk, since the inner group after it is
    // still expected to draw.
    group.GetMembers().Add(nullptr);
    auto* inner = new CGroupList;
    inner->SetVisible(0); // a group's own bit is not asked
    inner->GetMembers().AddTail(new CEdge(CVertex(0, 2, 0), CVertex(1, 2, 0)));
    auto* hiddenInner = new CEdge(CVertex(0, 3, 0), CVertex(1, 3, 0));
    hiddenInner->SetVisible(0);
    inner->GetMembers().AddTail(hiddenInner);
    group.GetMembers().Add(inner);

    Drawing d;
    group.Draw(d.params);
    // The line at y = 20 comes from the visible edge of the inner group, whose own visible bit is
    // off; the edges at y = 1 and y = 3 are missing because their own bits are off.
    EXPECT_EQ(d.device.Lines(), (std::vector<std::string>{
                                    "Line (0,0) (10,0) pen(solid,0,RGB(0,0,0))",
                                    "Line (0,20) (10,20) pen(solid,0,RGB(0,0,0))",
                                }));
    // The hidden edge is skipped before its cache is built, not merely left out of the output.
    EXPECT_EQ(hidden->m_pDisplayCache, nullptr);
}

TEST(GeoDraw, PointArrays)
{
    const CVertexArray pts = Points({{0, 0, 0}, {1, 0, 0}, {2, 0.0001, 0}, {2, 1, 0}, {3, 3, 0}});
    Drawing d;
    pts.Draw(d.params);
    EXPECT_EQ(d.device.Lines(), (std::vector<std::string>{
                                    "Line (0,0) (20,0) pen(solid,0,RGB(0,0,0))",
                                    "Line (20,0) (20,10) pen(solid,0,RGB(0,0,0))",
                                    "Line (20,10) (30,30) pen(solid,0,RGB(0,0,0))",
                                }))
        << "cleaned before drawing";

    Drawing s;
    // Takes the points two by two, 0 with 1 and 2 with 3, and does not clean them: (1,0), which
    // Draw removed above, is still an end here.
    pts.DrawSegments(&s.dc);
    EXPECT_EQ(s.device.Lines(), (std::vector<std::string>{
                                    "Line (0,0) (10,0) pen(solid,0,RGB(0,0,0))",
                                    "Line (20,0) (20,10) pen(solid,0,RGB(0,0,0))",
                                }))
        << "pairs only; the odd last point is left";

    // Draws into d, which already holds the three lines from pts, so an unchanged count of 3 means
    // the triple added none.
    CTripel tri;
    tri.Draw(d.params);
    EXPECT_EQ(d.device.GetRecords().size(), 3u);
}

TEST(GeoDraw, MeshModesReadyTheMeshAndDrawNothing)
{
    struct Case {
        int mode;
        bool vertices;
        bool normals;
    };
    // In the modes that need normals the vertices are evaluated too; wire frame, control net and
    // the as-stored mode leave both flags alone.
    const Case cases[] = {
        {DRAW_WIREFRAME, false, false},        {DRAW_MESH, true, false},
        {DRAW_MESH_NORMALS, true, true},       {DRAW_MESH_WIREFRAME, true, false},
        {DRAW_MESH_NORMALS_ALT, true, true},   {DRAW_CONTROL_NET, false, false},
        {DRAW_MESH_AS_STORED, false, false},
    };
    const DWORD evaluated = MESH_VERTICES_EVALUATED | MESH_NORMALS_EVALUATED;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CTrirep mesh;
        // Cleared first, so that a flag found set afterwards can only come from Draw.
        mesh.ClearFlags(evaluated);
        Drawing d(c.mode); // no triangulation parameters: the defaults
        mesh.Draw(d.params);
        EXPECT_EQ(mesh.HasFlags(MESH_VERTICES_EVALUATED), c.vertices);
        EXPECT_EQ(mesh.HasFlags(MESH_NORMALS_EVALUATED), c.normals);
        EXPECT_TRUE(d.device.GetRecords().empty()) << "an empty mesh has no outlines";

        // PrepareForDraw of a hidden mesh does nothing.
        CTrirep hidden;
        hidden.ClearFlags(evaluated);
        hidden.SetVisible(0);
        hidden.PrepareForDraw(d.params);
        EXPECT_FALSE(hidden.HasFlags(MESH_VERTICES_EVALUATED));
        EXPECT_FALSE(hidden.HasFlags(MESH_NORMALS_EVALUATED));
    }
}

namespace {

// Sees how often the cache's point storage moves.
class CCountedCache : public CDisplayCache {
public:
    // A changed address means the vector was reallocated; reaching m_Points is what the subclass
    // is for.
    const float* Data() const { return m_Points.data(); }
};

} // namespace

TEST(DisplayCache, PointStorageGrowsGeometricallyNotPerPolyline)
{
    CCountedCache cache;
    // The last point repeats the first but is not its neighbour, so cleaning keeps all four. Each
    // polyline then adds 4 * 3 = 12 floats, and 4096 of them make 49152.
    const CVertex outline[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    CVertexArray points;
    for (const CVertex& p : outline)
        points.Add(p);
    constexpr int kPolylines = 4096;
    int moves = 0;
    const float* last = cache.Data();
    for (int i = 0; i < kPolylines; ++i) {
        cache.AddPolyline(points);
        if (cache.Data() != last) {
            ++moves;
            last = cache.Data();
        }
    }
    EXPECT_EQ(cache.GetPolylineCount(), unsigned(kPolylines));
    EXPECT_EQ(cache.GetPointCount(), 4 * kPolylines);
    // Doubling moves the storage about log2(49152) times, not once per polyline.
    EXPECT_LE(moves, 32);
}
