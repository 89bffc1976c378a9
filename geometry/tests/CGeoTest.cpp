// The geometry root: attributes, copy and assignment rules, neutral
// defaults, naming, the copy dispatch and the (empty) archive form.
#include "geometry/algorithms/CCutSeries.h"
#include "geometry/core/CDisplayCache.h"
#include "geometry/core/CGeo.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"

#include "geometry/tests/BoxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

namespace {

// An object with a name of its own, like splines, surfaces and groups.
class NamedGeo : public CGeo {
public:
    // Lets NumberName read a name and write the numbered one back; a plain CGeo answers an empty
    // name.
    CString m_Name;
    CString GetName() const override { return m_Name; }
    void SetName(const CString& name) override { m_Name = name; }
};

// Records the point setters that the trim defaults must call.
class RecordingGeo : public CGeo {
public:
    // Calls are kept in order with their arguments, so a test sees both how often a setter ran and
    // with which point.
    std::vector<CVertex> starts, ends;
    void SetStartPoint(const CVertex& p) override { starts.push_back(p); }
    void SetEndPoint(const CVertex& p) override { ends.push_back(p); }
};

// Answers the mesh type test without being a mesh.
class FakeMesh : public CGeo {
public:
    // The class declares no runtime class of its own, so IsTrirep says mesh while IsKindOf does
    // not.
    int IsTrirep() const override { return 1; }
};

// Gives the attributes values that differ from the defaults, so that a copy which skips one can be
// told from a copy which takes it. g must not hold a display cache yet: the pointer is overwritten
// without freeing the old one.
void SetAllAttributes(CGeo& g)
{
    g.m_Color = RGB(255, 0, 0);
    g.m_Visible = 0;
    g.m_Tag = 17;
    g.m_RemoveMark = 1;
    g.m_ExtraAttribute = 42;
    g.m_pDisplayCache = new CDisplayCache;
}

} // namespace

TEST(CGeoTest, DefaultAttributes)
{
    const CGeo g;
    // The set bit lies above the 24 bits that RGB fills, so no RGB colour, black included, can
    // equal this default.
    EXPECT_EQ(g.m_Color, 0x01000000u);
    EXPECT_EQ(g.m_Visible, 1);
    EXPECT_EQ(g.m_Tag, -1);
    EXPECT_EQ(g.m_RemoveMark, 0);
    EXPECT_EQ(g.m_ExtraAttribute, 0);
    EXPECT_EQ(g.m_pDisplayCache, nullptr);
}

TEST(CGeoTest, AttributeSetters)
{
    // Bit 0 alone decides: 6 (binary 110) and 0x1000 have it clear and hide the object, while 3,
    // 0x1001 and -1 have it set and give exactly 1, not the flags passed in.
    const struct {
        int flags;
        int visible;
    } cases[] = {{6, 0}, {3, 1}, {0x1000, 0}, {0x1001, 1}, {-1, 1}};
    for (const auto& c : cases) {
        CGeo g;
        g.SetVisible(c.flags);
        EXPECT_EQ(g.m_Visible, c.visible) << c.flags;
    }
    CGeo g;
    g.SetColor(RGB(1, 2, 3));
    g.SetRemoveMark(5);
    g.SetExtraAttribute(-7);
    EXPECT_EQ(g.m_Color, RGB(1, 2, 3));
    EXPECT_EQ(g.m_RemoveMark, 5);
    EXPECT_EQ(g.m_ExtraAttribute, -7);
}

TEST(CGeoTest, CopyTakesColourVisibilityAndTagOnly)
{
    CGeo src;
    SetAllAttributes(src);
    const CGeo copy(src);
    EXPECT_EQ(copy.m_Color, RGB(255, 0, 0));
    EXPECT_EQ(copy.m_Visible, 0);
    EXPECT_EQ(copy.m_Tag, 17);
    // These two fall back to their defaults although the source holds 1 and 42; assignment, tested
    // next, carries them over.
    EXPECT_EQ(copy.m_RemoveMark, 0);
    EXPECT_EQ(copy.m_ExtraAttribute, 0);
    EXPECT_EQ(copy.m_pDisplayCache, nullptr);
    EXPECT_NE(src.m_pDisplayCache, nullptr);
}

TEST(CGeoTest, AssignmentTakesAllAttributesAndDropsTheCache)
{
    CGeo src;
    SetAllAttributes(src);
    CGeo target;
    // The target starts with a cache of its own, so the null expected below shows that the old one
    // was dropped and the source's pointer was not taken.
    target.m_pDisplayCache = new CDisplayCache;
    target = src;
    EXPECT_EQ(target.m_Color, RGB(255, 0, 0));
    EXPECT_EQ(target.m_Visible, 0);
    EXPECT_EQ(target.m_Tag, 17);
    EXPECT_EQ(target.m_RemoveMark, 1);
    EXPECT_EQ(target.m_ExtraAttribute, 42);
    EXPECT_EQ(target.m_pDisplayCache, nullptr); // freed, never shared
    EXPECT_NE(src.m_pDisplayCache, nullptr);

    // Self-assignment keeps everything, the cache included.
    CDisplayCache* cache = src.m_pDisplayCache;
    // A second name for the same object: an assignment that dropped the target's cache without
    // first noticing this would lose it here.
    CGeo& alias = src;
    src = alias;
    EXPECT_EQ(src.m_pDisplayCache, cache);
    EXPECT_EQ(src.m_ExtraAttribute, 42);

    src.FreeDisplayCache();
    EXPECT_EQ(src.m_pDisplayCache, nullptr);
    EXPECT_EQ(src.FreeDisplayCache(), 0); // a second call is harmless
}

TEST(CGeoTest, NeutralDefaults)
{
    CGeo g;
    // The range is reversed, minimum above maximum, so that merging it with a real range by min
    // and max changes nothing.
    EXPECT_EQ(g.GetMinY(), DBL_MAX);
    EXPECT_EQ(g.GetMaxY(), -DBL_MAX);
    EXPECT_EQ(g.IntersectParam(g), -1.0);
    EXPECT_EQ(g.Classify(g), -1.0);
    EXPECT_EQ(g.GetObjectCount(), 1);
    EXPECT_EQ(g.GetLength(), 0.0);
    EXPECT_EQ(g.GetStartPoint(), ORIGIN);
    EXPECT_EQ(g.GetPointAt(0.5), ORIGIN);
    const CVektor d = g.GetStartDirection();
    EXPECT_EQ(VectorLength(d), 0.0);
    EXPECT_TRUE(boxtest::IsEmptyBox(g.GetBoundingBox()));
    EXPECT_EQ(g.ToBezier(0.01), nullptr);
    EXPECT_EQ(g.ToNurbs(), nullptr);
    EXPECT_EQ(g.ToPolyline(2, 0.1, 1000.0), nullptr);
    EXPECT_EQ(g.GetMesh(), nullptr);
    EXPECT_TRUE(g.GetName().IsEmpty());
    EXPECT_EQ(g.IsComposite(), 0);
    EXPECT_EQ(g.IsTrirep(), 0);

    // Base classes count as well: a CGeo is a CObject, but it is not the derived CTrirep.
    EXPECT_EQ(g.CountKindOf(RUNTIME_CLASS(CGeo)), 1);
    EXPECT_EQ(g.CountKindOf(RUNTIME_CLASS(CObject)), 1);
    EXPECT_EQ(g.CountKindOf(RUNTIME_CLASS(CTrirep)), 0);
    // A count of 1 does not promise an object here: the default lookup answers null even for index
    // 0, so callers have to check the pointer.
    EXPECT_EQ(g.GetNthKindOf(RUNTIME_CLASS(CGeo), 0), nullptr);

    // The minimum over mixed objects ignores those without a y range.
    const double ys[] = {g.GetMinY(), 3.0, g.GetMinY()};
    // The two default objects contribute DBL_MAX and leave 3 as the minimum; a default of 0 would
    // have won instead.
    double lowest = DBL_MAX;
    for (double y : ys)
        lowest = std::min(lowest, y);
    EXPECT_EQ(lowest, 3.0);
}

TEST(CGeoTest, TrimDefaultsSetTheEndPoints)
{
    RecordingGeo g;
    // The base class stores no end points, so trimming has an effect through the virtual setters.
    // The two points differ, which makes a swapped start and end fail.
    g.TrimStartTo(CVertex(1, 2, 3));
    g.TrimEndTo(CVertex(4, 5, 6));
    ASSERT_EQ(g.starts.size(), 1u);
    ASSERT_EQ(g.ends.size(), 1u);
    EXPECT_EQ(g.starts[0], CVertex(1, 2, 3));
    EXPECT_EQ(g.ends[0], CVertex(4, 5, 6));
}

TEST(CGeoTest, NumberName)
{
    // The object's own name wins over the prefix, the prefix over the fallback "Id"; then an
    // underscore and the index follow, with the sign of a negative index kept.
    const struct {
        const char* name;
        const char* prefix;
        int index;
        const char* result;
    } cases[] = {
        {"", "", 0, "Id_0"},
        {"Curve", "P", 7, "Curve_7"},
        {"Curve", "", 7, "Curve_7"},
        {"", "Grp", 3, "Grp_3"},
        {"", "", -2, "Id_-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        NamedGeo g;
        g.m_Name = c.name;
        // The answer is the next number to use, so a caller can pass it on to the following
        // object: 7 names this one and gives 8.
        EXPECT_EQ(g.NumberName(c.prefix, c.index), c.index + 1);
        EXPECT_STREQ(g.m_Name.GetString(), c.result);
    }
    // A class that ignores names still counts.
    CGeo plain;
    EXPECT_EQ(plain.NumberName("X", 9), 10);
}

TEST(CGeoTest, CopyGeo)
{
    const CGeo plain;
    // Null means that the class has no copy here, so callers must test the result before using it.
    EXPECT_EQ(CopyGeo(plain), nullptr);
    // A class that only claims to be a mesh is not copied through a bad cast.
    const FakeMesh fake;
    EXPECT_EQ(CopyGeo(fake), nullptr);

    CTrirep mesh;
    mesh.m_Color = RGB(0, 0, 255);
    mesh.m_Tag = 4;
    mesh.m_ExtraAttribute = 9;
    mesh.m_Params.tolerance = 0.5;
    std::unique_ptr<CGeo> copy(CopyGeo(mesh));
    ASSERT_NE(copy, nullptr);
    // This must hold before the static_cast below, which does no check of its own.
    ASSERT_TRUE(copy->IsKindOf(RUNTIME_CLASS(CTrirep)));
    EXPECT_EQ(copy->m_Color, RGB(0, 0, 255));
    EXPECT_EQ(copy->m_Tag, 4);
    // The source holds 9: the copy follows the rule of the copy constructor, not that of
    // assignment.
    EXPECT_EQ(copy->m_ExtraAttribute, 0);
    EXPECT_EQ(static_cast<CTrirep*>(copy.get())->m_Params.tolerance, 0.5);
    // A mesh answers itself, so the copy must answer its own address and not the source's.
    EXPECT_EQ(copy->GetMesh(), copy.get());
}

TEST(CGeoTest, ArchiveHoldsOnlyTheClassTag)
{
    CMemFile file;
    {
        // The archive works on the file, so it is closed and gone before the buffer is read.
        CArchive ar(&file, CArchive::store);
        CGeo g;
        g.m_Color = RGB(9, 9, 9);
        g.m_Tag = 3;
        ar.WriteObject(&g);
        ar.Close();
    }
    // New class tag 0xFFFF, schema 0 (versionable bit not stored), name.
    const std::vector<BYTE> expected = {0xFF, 0xFF, 0x00, 0x00, 0x04, 0x00, 'C', 'G', 'e', 'o'};
    // The ten bytes are two for the tag, two for the schema, two for the name length (4, low byte
    // first) and four for the name. Nothing of the colour or tag set above appears.
    EXPECT_EQ(file.GetBufferBytes(), expected);

    CMemFile in(expected);
    CArchive ar(&in, CArchive::load);
    // The loaded object belongs to the caller, hence the unique_ptr; the required class is what
    // makes the cast to CGeo below valid.
    std::unique_ptr<CObject> obj(ar.ReadObject(RUNTIME_CLASS(CGeo)));
    ASSERT_NE(obj, nullptr);
    const CGeo* g = static_cast<const CGeo*>(obj.get());
    EXPECT_EQ(g->m_Color, GEO_NO_COLOR);
    EXPECT_EQ(g->m_Tag, -1);
    EXPECT_EQ(g->m_Visible, 1);
}

TEST(CGeoTest, CutSeriesCopiesAreDeep)
{
    CCutSeries series;
    series.SetSize(3); // slots 0 and 2 stay null: those planes left no line
    auto* plane = new CCutPlane;
    auto* line = new CCutLine;
    line->Add(CCutMDI{CVertex(1, 2, 0), CVektor(0, 1, 0)});
    line->Add(CCutMDI{CVertex(1, 3, 0), CVektor(0, 1, 0)});
    plane->Add(line);
    series.SetAt(1, plane);

    CCutSeries copy(series);
    ASSERT_EQ(copy.GetSize(), 3);
    EXPECT_EQ(copy.GetAt(0), nullptr);
    EXPECT_EQ(copy.GetAt(2), nullptr);
    ASSERT_NE(copy.GetAt(1), plane);
    ASSERT_NE(copy.GetAt(1)->GetAt(0), line);
    // Add and SetAt store the pointers themselves, so line is still part of series. The change
    // comes after the first copy, which keeps 3, and before the assignment, which sees 99.
    line->GetAt(1).point.y = 99;
    EXPECT_EQ(copy.GetAt(1)->GetAt(0)->GetAt(1).point.y, 3.0);

    CCutSeries assigned;
    // Starting with one plane makes the assignment replace existing content and grow from one slot
    // to three.
    assigned.SetSize(1);
    assigned.SetAt(0, new CCutPlane);
    assigned = series;
    ASSERT_EQ(assigned.GetSize(), 3);
    EXPECT_EQ(assigned.GetAt(1)->GetAt(0)->GetAt(1).point.y, 99.0);
    // Index 3 is one past the end and raises, whereas an empty slot inside the range answers null.
    EXPECT_THROW(series.GetAt(3), CInvalidArgException);
}

TEST(CGeoTest, CutLinePointsDropNearDuplicates)
{
    CCutSeries series;
    series.SetSize(2);
    auto* plane = new CCutPlane;
    auto* line = new CCutLine;
    // The points differ in y alone, so these gaps are their distances: 5e-7 after 0 and 9e-7 after
    // 1 are dropped, while 2e-6 after 1 is kept. The limit therefore lies between 9e-7 and 2e-6.
    const double ys[] = {0, 5e-7, 1, 1 + 9e-7, 1 + 2e-6, 3};
    for (double y : ys)
        line->Add(CCutMDI{CVertex(2, y, 0), CVektor(0, 1, 0)});
    plane->Add(line);
    series.SetAt(1, plane);

    // The plane index comes first, then the line index; the array is new and the caller frees it.
    std::unique_ptr<CVertexArray> points(series.GetCutLine(1, 0));
    const double kept[] = {0, 1, 1 + 2e-6, 3};
    ASSERT_EQ(points->GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(points->GetAt(i), CVertex(2, kept[i], 0)) << i;
    EXPECT_THROW(series.GetCutLine(0, 0), CInvalidArgException); // plane without lines
    EXPECT_THROW(series.GetCutLine(1, 1), CInvalidArgException);
    EXPECT_THROW(series.GetCutLine(2, 0), CInvalidArgException);
}

namespace {

// A cache with points, as the display code fills it.
class FilledCache : public CDisplayCache {
public:
    // Takes x, y, z triples in one flat list and records them as a single polyline. The counts
    // have to agree with the list: six floats give two points.
    explicit FilledCache(const std::vector<float>& points)
    {
        m_Points = points;
        m_PointCount = int(points.size() / 3);
        m_Counts.push_back(m_PointCount);
        m_PolylineCount = 1;
    }
};

} // namespace

TEST(MeshRecordsTest, ParametersCacheAndEmptyMesh)
{
    const CTriParams defaults;
    EXPECT_EQ(defaults.tolerance, 0.1);
    EXPECT_EQ(defaults.length, 1000.0);
    EXPECT_EQ(defaults.minSteps, 1);
    EXPECT_EQ(defaults.flags, 0u);
    CTriParams p(0.5, 20.0, 3);
    p.step = 2.0;
    p.flags = 7;
    CTriParams q;
    q = p;
    EXPECT_EQ(q.tolerance, 0.5);
    EXPECT_EQ(q.length, 20.0);
    EXPECT_EQ(q.step, 2.0);
    EXPECT_EQ(q.minSteps, 3);
    EXPECT_EQ(q.flags, 7u);

    EXPECT_TRUE(boxtest::IsEmptyBox(CDisplayCache().GetBoundingBox()));
    // The points are (1, 5, -2) and (-3, 2, 4). Neither holds all the minima or all the maxima, so
    // the box must be built axis by axis.
    FilledCache cache({1, 5, -2, -3, 2, 4});
    EXPECT_TRUE(boxtest::BoxIs(cache.GetBoundingBox(), -3, 1, 2, 5, -2, 4));
    cache.Clear();
    EXPECT_TRUE(boxtest::IsEmptyBox(cache.GetBoundingBox()));

    CTrirep empty;
    EXPECT_EQ(empty.IsTrirep(), 1);
    EXPECT_EQ(empty.IsSurface(), 0);
    EXPECT_EQ(empty.GetFacetCount(), 0);
    // Unlike the CGeo default of 1, a mesh counts its facets, so an empty one gives 0.
    EXPECT_EQ(empty.GetObjectCount(), 0);
    EXPECT_TRUE(boxtest::IsEmptyBox(empty.GetBoundingBox()));
    EXPECT_EQ(empty.GetMesh(), &empty);
    empty.FreeCutSeries(); // nothing to free
}

TEST(MeshRecordsTest, TriangleNormalsAndDeepCopy)
{
    CTrirep mesh;
    // The array is handed over before the first AddVertex, and the triangle array likewise before
    // the first AddTriangle; the mesh takes ownership of both.
    mesh.SetVertices(std::make_unique<CVertexArray>());
    for (const CVertex& v : {CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 3, 0), CVertex(4, 0, 0)})
        mesh.AddVertex(v);
    mesh.SetTriangles(std::make_unique<CTripelArray>());
    const int corners[][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 1}};
    for (const auto& c : corners) {
        auto* t = new CTripel;
        t->m_Active = 1;
        std::copy(c, c + 3, t->m_VertexCorners);
        mesh.AddTriangle(std::unique_ptr<CTripel>(t));
    }
    // An inactive triangle stays in the array and still has a normal; it just drops out of the
    // counts below.
    mesh.GetTriangles()->GetAt(2)->m_Active = 0;
    // Corners are mere indices, so a triangle needs its owning mesh to find the vertices, and
    // GetNormal depends on that link.
    mesh.SetTriangleOwner();

    // Unnormalised: the cross product of the two edges from the first corner.
    const struct {
        int triangle;
        CVektor normal;
    } normals[] = {{0, CVektor(0, 0, 6)}, {1, CVektor(0, 0, 0)}, {2, CVektor(0, 0, -6)}};
    // Triangle 0 has the edges (2,0,0) and (0,3,0), giving z = 2 * 3 = 6, twice its area. Triangle
    // 1 has its corners on one line and gives zero; triangle 2 swaps two corners of triangle 0,
    // which flips the sign.
    for (const auto& n : normals) {
        const CVektor v = mesh.GetTriangles()->GetAt(n.triangle)->GetNormal();
        EXPECT_EQ(v.x, n.normal.x) << n.triangle;
        EXPECT_EQ(v.y, n.normal.y) << n.triangle;
        EXPECT_EQ(v.z, n.normal.z) << n.triangle;
    }
    EXPECT_EQ(mesh.GetFacetCount(), 2); // the inactive triangle does not count
    EXPECT_EQ(mesh.GetObjectCount(), 2);

    // A bad corner index or a triangle without a mesh gives no normal.
    CTripel loose;
    EXPECT_EQ(VectorLength(loose.GetNormal()), 0.0);
    mesh.GetTriangles()->GetAt(1)->m_VertexCorners[2] = 4;
    EXPECT_EQ(VectorLength(mesh.GetTriangles()->GetAt(1)->GetNormal()), 0.0);

    const CTrirep copy(mesh);
    ASSERT_NE(copy.GetVertices(), mesh.GetVertices());
    ASSERT_NE(copy.GetTriangles(), mesh.GetTriangles());
    ASSERT_EQ(copy.GetTriangles()->GetSize(), 3);
    for (INT_PTR i = 0; i < 3; ++i) {
        EXPECT_NE(copy.GetTriangles()->GetAt(i), mesh.GetTriangles()->GetAt(i));
        // The owner must be moved to the copy; with the old pointer the copied triangles would
        // read the source's vertices and dangle once it is gone.
        EXPECT_EQ(copy.GetTriangles()->GetAt(i)->m_pOwner, &copy);
    }
    // In the source the normal of triangle 0 now has z = 2 * 1 = 2, so the 6 below can come from
    // the copy's own vertices alone.
    mesh.SetVertex(2, CVertex(0, 1, 0));
    EXPECT_EQ(copy.GetTriangles()->GetAt(0)->GetNormal().z, 6.0); // reads the copy's vertices
    EXPECT_EQ(copy.m_pNormals, nullptr);
    // The inactive mark is copied too: three triangles stored, two counted.
    EXPECT_EQ(copy.GetFacetCount(), 2);
}
