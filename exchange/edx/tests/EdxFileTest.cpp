// Tests of the EDX file: the colour table, the writer's grammar, number
// rule and line cutting, round trips of groups, curves, surfaces and
// meshes, the reader's forms (unnamed groups, arcs in curves) and its
// handling of damaged and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "exchange/tests/ScratchFolder.h"
#include "exchange/edx/CEdxFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CSurface1.h"
#include "platform/CArray.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

namespace fs = std::filesystem;

// Round trips write with this many significant digits.
constexpr int ROUND_TRIP_DECIMALS = 12;
constexpr double ROUND_TRIP_TOL = 1e-9;

// The members of a group list in order.
std::vector<CGeo*> Members(CGeo* group)
{
    std::vector<CGeo*> out;
    auto* list = dynamic_cast<CGroupList*>(group);
    if (!list)
        return out;
    for (POSITION pos = list->GetMembers().GetHeadPosition(); pos;)
        out.push_back(list->GetMembers().GetNext(pos));
    return out;
}

// h(x, y) = x y / 4 + x / 2: a bilinear height, so the Bezier points of
// any degree are its values at the Greville points and neighbouring patches
// of different degrees share their borders exactly.
CVertex Height(double x, double y)
{
    return CVertex(x, y, x * y / 4 + x / 2);
}

// A 2 x 2 patch grid over [0, 2] x [0, 2] with the degrees (du, dv) of
// each patch, in the order (0, 0), (1, 0), (0, 1), (1, 1).
std::unique_ptr<CBezSurf> MakeMixedSurface(const int degrees[4][2])
{
    CSurface1 record;
    record.m_nU = 2;
    record.m_nV = 2;
    record.m_PatchCount = 4;
    record.m_Name = "mixed";
    record.m_pPatches = std::make_unique<CPatch[]>(4);
    for (int i = 0; i < 4; ++i) {
        const int du = degrees[i][0];
        const int dv = degrees[i][1];
        const double x0 = i % 2;
        const double y0 = i / 2;
        CPatch patch(du + 1, dv + 1);
        for (int r = 0; r <= dv; ++r)
            for (int c = 0; c <= du; ++c)
                patch.SetControlPoint(c, r, Height(x0 + double(c) / du, y0 + double(r) / dv));
        record.m_pPatches[size_t(i)] = patch;
    }
    return std::make_unique<CBezSurf>(record);
}

CVertexArray* Loop(std::initializer_list<CVertex> points)
{
    auto* loop = new CVertexArray;
    for (const CVertex& p : points)
        loop->Add(p);
    return loop;
}

void ExpectNear(const CVertex& a, const CVertex& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class EdxFileTest : public ::testing::Test {
protected:
    EdxFileTest() : m_boxScope(m_boxes)
    {
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        t.Set(12152, "Reading ");
        t.Set(12153, "Writing ");
        t.Set(12155, "Cancel?");
        t.Set(361, "Group %d");
    }
    ~EdxFileTest() override
    {
        AfxGetLanguageStringTable().Clear();
    }
    std::string Path(const std::string& name) const { return m_folder.Path(name); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    // Exports the object and answers the file's text (line ends as LF).
    std::string Export(CGeo* object, int decimals, const std::string& name = "out.edx")
    {
        CEdxFile file;
        file.SetPrecision(decimals);
        EXPECT_TRUE(file.Export(Path(name).c_str(), object));
        return ReadText(Path(name));
    }
    std::unique_ptr<CGroupList> Import(const std::string& path)
    {
        CEdxFile file;
        return std::unique_ptr<CGroupList>(file.Import(path.c_str()));
    }

    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope;
    ScratchFolder m_folder{"edxtest"};
};

} // namespace

TEST(EdxColor, TableAndNearestMatch)
{
    const COLORREF table[16] = {
        RGB(255, 255, 255), RGB(102, 255, 255), RGB(255, 0, 0),   RGB(255, 0, 171),
        RGB(0, 255, 0),     RGB(128, 0, 255),   RGB(255, 255, 0), RGB(0, 0, 255),
        RGB(255, 0, 255),   RGB(255, 0, 84),    RGB(255, 171, 0), RGB(191, 255, 0),
        RGB(0, 255, 148),   RGB(0, 148, 255),   RGB(89, 166, 166), RGB(156, 201, 201),
    };
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EdxColorToRgb(i), table[i]);
        if (i > 0) {
            EXPECT_EQ(RgbToEdxColor(table[i]), i);
        }
    }
    EXPECT_EQ(EdxColorToRgb(-1), table[0]);
    EXPECT_EQ(EdxColorToRgb(16), table[15]);

    const struct {
        const char* name;
        COLORREF color;
        int index;
    } cases[] = {
        {"no colour", GEO_NO_COLOR, 0},
        {"no colour bit over a colour", GEO_NO_COLOR | RGB(255, 0, 0), 0},
        {"white is not searched at index 0", RGB(255, 255, 255), 15},
        {"near red", RGB(250, 10, 5), 2},
        {"halfway between 2 and 9: the lower index", RGB(255, 0, 42), 2},
        {"one step nearer to 9", RGB(255, 0, 43), 9},
        {"black: nearer to 14 than to blue", RGB(0, 0, 0), 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RgbToEdxColor(c.color), c.index);
    }
}

TEST_F(EdxFileTest, CurveGrammarAndNumberRule)
{
    const struct {
        const char* name;
        int decimals;
        std::vector<CVertex> points;
        std::string text;
    } cases[] = {
        {"origin and trailing zero", 0, {{0, 0, 0}, {0, 2, 0}}, "{0:\"g\",{0:UT1024,{0:.(),.(0,2)},{1}}}\n"},
        {"decimals 3", 3, {{1.0004, 0.0004, 1}, {1.5, 2, 0}}, "{0:\"g\",{0:UT1024,{0:.(1,0.0004,1),.(1.5,2)},{1}}}\n"},
        {"decimals 3: a trailing 0.0004 is within the tolerance", 3, {{2, 0.0004, 0}, {1.23456, 0, 0}},
         "{0:\"g\",{0:UT1024,{0:.(2),.(1.23)},{1}}}\n"},
        {"near zero with %G", 0, {{1e-7, 1, 0}, {-2.5, 0, 3}}, "{0:\"g\",{0:UT1024,{0:.(1E-007,1),.(-2.5,0,3)},{1}}}\n"},
        {"below the tolerance is left out", 0, {{5, 1e-7, 1e-7}, {0, 0, -1}}, "{0:\"g\",{0:UT1024,{0:.(5),.(0,0,-1)},{1}}}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGroupList group(CString("g"));
        group.GetMembers().AddTail(new CCseg(c.points[0], c.points[1]));
        EXPECT_EQ(Export(&group, c.decimals), c.text);
        EXPECT_EQ(g_Progress.GetKind(), EDX_PROGRESS_KIND_EXPORT);

        // Read back: the file's group, then the written group, then the line.
        std::unique_ptr<CGroupList> root = Import(Path("out.edx"));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(g_Progress.GetKind(), EDX_PROGRESS_KIND_IMPORT);
        EXPECT_EQ(root->GetName(), CString("out.edx"));
        const auto groups = Members(root.get());
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0]->GetName(), CString("g"));
        const auto curves = Members(groups[0]);
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_TRUE(curves[0]->IsCseg());
        EXPECT_EQ(curves[0]->m_Color, EDX_CURVE_COLOR);
        const double tol = c.decimals == 0 ? 1e-6 : 5e-3;
        ExpectNear(curves[0]->GetStartPoint(), c.points[0], tol);
        ExpectNear(curves[0]->GetEndPoint(), c.points[1], tol);
    }
}

TEST_F(EdxFileTest, WriterFlagsAndInvisibleObjects)
{
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(new CCseg(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    auto* hidden = new CCseg(CVertex(0, 0, 0), CVertex(2, 0, 0));
    hidden->m_Visible = 0;
    group.GetMembers().AddTail(hidden);
    {
        CEdxFile file;
        file.SetWriteFlag(EDX_WRITE_GROUPS, 0);
        ASSERT_TRUE(file.Export(Path("flat.edx").c_str(), &group));
    }
    EXPECT_EQ(ReadText(Path("flat.edx")), "{0:UT1024,{0:.(),.(1)},{1}}\n");
    {
        CEdxFile file;
        file.SetWriteFlag(EDX_WRITE_CURVES, 0);
        ASSERT_TRUE(file.Export(Path("nocurves.edx").c_str(), &group));
    }
    EXPECT_EQ(ReadText(Path("nocurves.edx")), "{0:\"g\",}\n");
}

TEST_F(EdxFileTest, UnnamedGroupsAreNumbered)
{
    const std::string path = Write("unnamed.edx", "{0:{0:UT1024,{0:.(),.(1)},{1}}}{0:{0:\"named\",}}"
                                                  "{0:{0:UT1024,{0:.(),.(2)},{1}}}");
    std::unique_ptr<CGroupList> root = Import(path);
    ASSERT_NE(root, nullptr);
    const auto groups = Members(root.get());
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->GetName(), CString("Group 0"));
    EXPECT_EQ(Members(groups[0]).size(), 1u);
    EXPECT_EQ(groups[1]->GetName(), CString("Group 1"));
    ASSERT_EQ(Members(groups[1]).size(), 1u);
    EXPECT_EQ(Members(groups[1])[0]->GetName(), CString("named"));
    EXPECT_EQ(groups[2]->GetName(), CString("Group 2"));
}

TEST_F(EdxFileTest, LineArcLineBecomeOneCurve)
{
    // Line (-1,0) to (0,0); arc from (0,0) about (0,1), radius from the
    // negated z of the third point, to (1,1); line to (1,2).
    const std::string path = Write("arc.edx", "{0:UT1024,{0:.(-1),.(),.(0,1),.(0,0,-1),.(1,1),.(1,2)},{1,19,1}}");
    std::unique_ptr<CGroupList> root = Import(path);
    ASSERT_NE(root, nullptr);
    const auto curves = Members(root.get());
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_TRUE(curves[0]->IsCseg());
    const auto* chain = static_cast<const CCseg*>(curves[0]);
    EXPECT_EQ(chain->m_Color, EDX_CURVE_COLOR);
    ExpectNear(chain->GetStartPoint(), CVertex(-1, 0, 0), 1e-9);
    ExpectNear(chain->GetEndPoint(), CVertex(1, 2, 0), 1e-9);
    // Every point of the chain lies on one of the three pieces.
    constexpr int samples = 400;
    constexpr double onPiece = 1e-3;
    bool sawArc = false;
    for (int i = 0; i <= samples; ++i) {
        const double t = chain->m_StartParam + chain->GetParamLength() * i / samples;
        const CVertex p = chain->GetPointAt(t);
        const double toFirst = std::hypot(p.y, std::max(0.0, p.x) + std::max(0.0, -1 - p.x));
        const double toArc = std::fabs(std::hypot(p.x, p.y - 1) - 1) + std::max(0.0, -p.x) + std::max(0.0, p.y - 1);
        const double toLast = std::fabs(p.x - 1) + std::max(0.0, 1 - p.y);
        EXPECT_LT(std::min({toFirst, toArc, toLast}), onPiece) << "t " << t;
        sawArc = sawArc || (toArc < onPiece && p.x > 0.1 && p.y < 0.9);
    }
    EXPECT_TRUE(sawArc);
}

TEST_F(EdxFileTest, RoundTripOfGroupsCurvesSurfacesAndMeshes)
{
    CGroupList root(CString("parts"));
    // A chain of mixed degrees.
    const BYTE degrees[] = {1, 3, 2};
    const CVertex chainPoints[] = {{0, 0, 0}, {1, 0, 0}, {1.5, 1, 0.25}, {2.5, 1, -0.5},
                                   {3, 0, 0}, {3.5, -1, 1}, {4, 0, 2}};
    auto* chain = new CCseg(3, degrees, nullptr, chainPoints);
    root.GetMembers().AddTail(chain);
    // A trimmed surface of mixed patch degrees with a colour, in a group.
    const int patchDegrees[4][2] = {{1, 1}, {2, 1}, {1, 2}, {3, 3}};
    std::unique_ptr<CBezSurf> surface = MakeMixedSurface(patchDegrees);
    CVertexMatrix loops;
    loops.Add(Loop({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}));
    loops.Add(Loop({{0.5, 0.5, 0}, {0.5, 1.5, 0}, {1.5, 1.5, 0}, {1.5, 0.5, 0}, {0.5, 0.5, 0}}));
    surface->SetTrimLoops(&loops);
    surface->SetName("panel");
    surface->m_Color = RGB(0, 148, 255);
    const CBezSurf original(*surface);
    auto* inner = new CGroupList(CString("inner"));
    inner->GetMembers().AddTail(std::move(surface));
    // An untrimmed surface without colour: its rectangle is its loop.
    std::unique_ptr<CBezSurf> plain = MakeMixedSurface(patchDegrees);
    plain->ClearTrimLoops();
    plain->SetName("plain");
    inner->GetMembers().AddTail(std::move(plain));
    root.GetMembers().AddTail(inner);
    // A mesh of two triangles.
    auto* mesh = new CTrirep(CTriParams(), 2, 0, 6, 2);
    const CVertex t0[3] = {{0, 0, 1}, {2, 0, 1}, {0, 3, 1}};
    const CVertex t1[3] = {{2, 0, 1}, {2, 3, 2}, {0, 3, 1}};
    mesh->AddFacet(0, t0, CVektor(0, 0, 1));
    mesh->AddFacet(1, t1, CVektor(0, 0, 1));
    mesh->SetTriangleCount(2);
    mesh->CleanReadStlFile();
    mesh->m_Color = RGB(255, 0, 0);
    root.GetMembers().AddTail(mesh);

    const std::string text = Export(&root, ROUND_TRIP_DECIMALS, "trip.edx");
    for (const std::string& line : Lines(text))
        EXPECT_LE(line.size(), 80u) << line;
    // Only the coloured surfaces carry the colour field.
    std::string joined = text;
    std::erase(joined, '\n');
    EXPECT_NE(joined.find("{\"panel\",3:},8:{1:4:13}}"), std::string::npos);
    EXPECT_NE(joined.find("{\"plain\",3:}}"), std::string::npos);
    EXPECT_NE(joined.find("{\"Tri\",3:},8:{1:4:2}}"), std::string::npos);

    std::unique_ptr<CGroupList> file = Import(Path("trip.edx"));
    ASSERT_NE(file, nullptr);
    const auto top = Members(file.get());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->GetName(), CString("parts"));
    const auto members = Members(top[0]);
    ASSERT_EQ(members.size(), 4u); // chain, group, two triangles

    ASSERT_TRUE(members[0]->IsCseg());
    const auto* readChain = static_cast<const CCseg*>(members[0]);
    std::unique_ptr<CByteArray> readDegrees(readChain->NewDegreeByteArray());
    ASSERT_EQ(readDegrees->GetSize(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*readDegrees)[i], degrees[i]);
    std::unique_ptr<CVertexArray> readPoints(readChain->NewVertexArray());
    ASSERT_EQ(readPoints->GetSize(), 7);
    for (int i = 0; i < 7; ++i)
        ExpectNear((*readPoints)[i], chainPoints[i], ROUND_TRIP_TOL);

    EXPECT_EQ(members[1]->GetName(), CString("inner"));
    const auto surfaces = Members(members[1]);
    ASSERT_EQ(surfaces.size(), 2u);
    ASSERT_TRUE(surfaces[0]->IsBezSurf());
    ASSERT_TRUE(surfaces[1]->IsBezSurf());
    const auto& panel = static_cast<const CBezSurf&>(*surfaces[0]);
    EXPECT_EQ(panel.GetName(), CString("panel"));
    EXPECT_EQ(panel.m_Color, RGB(0, 148, 255));
    EXPECT_EQ(surfaces[1]->GetName(), CString("plain"));
    EXPECT_EQ(surfaces[1]->m_Color, GEO_NO_COLOR);
    for (const CBezSurf* s : {&panel, static_cast<const CBezSurf*>(surfaces[1])}) {
        SCOPED_TRACE(s->GetName().GetString());
        ASSERT_EQ(s->m_nU, 2);
        ASSERT_EQ(s->m_nV, 2);
        for (double u = 0; u <= 2; u += 0.25)
            for (double v = 0; v <= 2; v += 0.25)
                ExpectNear(s->PointAt(u, v), original.PointAt(u, v), ROUND_TRIP_TOL);
    }
    ASSERT_EQ(panel.GetTrimLoopCount(), 2);
    EXPECT_NEAR(std::fabs(panel.GetTrimLoop(0)->AreaXY()), 4.0, ROUND_TRIP_TOL);
    EXPECT_NEAR(std::fabs(panel.GetTrimLoop(1)->AreaXY()), 1.0, ROUND_TRIP_TOL);
    const CBox3D hole(*panel.GetTrimLoop(1));
    EXPECT_NEAR(hole.xmin, 0.5, ROUND_TRIP_TOL);
    EXPECT_NEAR(hole.xmax, 1.5, ROUND_TRIP_TOL);
    EXPECT_NEAR(hole.ymin, 0.5, ROUND_TRIP_TOL);
    EXPECT_NEAR(hole.ymax, 1.5, ROUND_TRIP_TOL);
    const auto& plainRead = static_cast<const CBezSurf&>(*surfaces[1]);
    ASSERT_EQ(plainRead.GetTrimLoopCount(), 1);
    EXPECT_NEAR(std::fabs(plainRead.GetTrimLoop(0)->AreaXY()), 4.0, ROUND_TRIP_TOL);

    const CVertex* triangles[2] = {t0, t1};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(members[2 + i]->IsBezSurf());
        const auto& tri = static_cast<const CBezSurf&>(*members[2 + i]);
        EXPECT_EQ(tri.GetName(), CString("Tri"));
        EXPECT_EQ(tri.m_Color, RGB(255, 0, 0));
        ExpectNear(tri.PointAt(0, 0), triangles[i][0], ROUND_TRIP_TOL);
        ExpectNear(tri.PointAt(1, 0), triangles[i][1], ROUND_TRIP_TOL);
        ExpectNear(tri.PointAt(0, 1), triangles[i][2], ROUND_TRIP_TOL);
        ASSERT_EQ(tri.GetTrimLoopCount(), 1);
        EXPECT_NEAR(std::fabs(tri.GetTrimLoop(0)->AreaXY()), 0.5, ROUND_TRIP_TOL);
    }
}

TEST_F(EdxFileTest, NurbsSurfaceIsWrittenAsBezierSurface)
{
    const int patchDegrees[4][2] = {{1, 1}, {2, 1}, {1, 2}, {3, 3}};
    std::unique_ptr<CBezSurf> bezier = MakeMixedSurface(patchDegrees);
    auto* nurbs = new CNurbsSurf(*bezier);
    nurbs->SetName("nurbs");
    nurbs->m_Color = RGB(255, 171, 0);
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(nurbs);
    Export(&group, ROUND_TRIP_DECIMALS);

    std::unique_ptr<CGroupList> root = Import(Path("out.edx"));
    ASSERT_NE(root, nullptr);
    const auto groups = Members(root.get());
    ASSERT_EQ(groups.size(), 1u);
    const auto surfaces = Members(groups[0]);
    ASSERT_EQ(surfaces.size(), 1u);
    ASSERT_TRUE(surfaces[0]->IsBezSurf());
    const auto& read = static_cast<const CBezSurf&>(*surfaces[0]);
    EXPECT_EQ(read.GetName(), CString("nurbs"));
    EXPECT_EQ(read.m_Color, RGB(255, 171, 0));
    ASSERT_EQ(read.m_nU, 2);
    ASSERT_EQ(read.m_nV, 2);
    for (double u = 0; u <= 2; u += 0.25)
        for (double v = 0; v <= 2; v += 0.25)
            ExpectNear(read.PointAt(u, v), bezier->PointAt(u, v), ROUND_TRIP_TOL);
}

TEST_F(EdxFileTest, FlatRationalSurfaceIsConvertedWithinItsSizeShare)
{
    // A quarter of the flat ring 1 <= r <= 2 in the plane z = 0: rational,
    // and its box has no depth. The Bezier form is made within the share of
    // the box's largest side, as for any other surface (a flat box must not
    // count as no size, which would split the patches over and over).
    const CCnurb profile(CVertex(1, 0, 0), CVertex(2, 0, 0));
    auto* ring = new CNurbsSurf(profile, CRevolveAxis(CLine(ORIGIN, VEC_Z), 0.0, 0.5 * PI, 1), CString("ring"));
    const std::unique_ptr<CGeo> expected(ring->ToBezier(EDX_SURFACE_CONVERSION_SHARE * 2.0));
    ASSERT_NE(expected, nullptr);
    const auto& bezier = static_cast<const CBezSurf&>(*expected);
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(ring);
    Export(&group, ROUND_TRIP_DECIMALS);

    std::unique_ptr<CGroupList> root = Import(Path("out.edx"));
    ASSERT_NE(root, nullptr);
    const auto groups = Members(root.get());
    ASSERT_EQ(groups.size(), 1u);
    const auto surfaces = Members(groups[0]);
    ASSERT_EQ(surfaces.size(), 1u);
    ASSERT_TRUE(surfaces[0]->IsBezSurf());
    const auto& read = static_cast<const CBezSurf&>(*surfaces[0]);
    EXPECT_EQ(read.m_nU, bezier.m_nU);
    EXPECT_EQ(read.m_nV, bezier.m_nV);
}

TEST_F(EdxFileTest, LongNamesAreSplitAndShortened)
{
    std::string longName;
    for (int i = 0; i < 15; ++i)
        longName += "section-" + std::to_string(i) + ";";
    ASSERT_GT(longName.size(), 80u);
    ASSERT_LT(longName.size(), 254u);
    const std::string tooLong(300, 'n');
    const struct {
        const char* name;
        std::string written;
        std::string read;
    } cases[] = {
        {"split over lines", longName, longName},
        {"quote inside", "a\"b", "a'b"},
        {"too long for the limit", tooLong, tooLong.substr(0, 254)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGroupList group(CString(c.written.c_str()));
        group.GetMembers().AddTail(new CCseg(CVertex(0, 0, 0), CVertex(1, 0, 0)));
        const std::string text = Export(&group, 0);
        const auto lines = Lines(text);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), 80u);
            if (i + 1 < lines.size() && lines[i].back() == '"' && c.written.size() > 80) {
                EXPECT_EQ(lines[i].size(), 80u);
                EXPECT_EQ(lines[i + 1].front(), '"');
            }
        }
        if (c.written.size() > 80) {
            EXPECT_GE(lines.size(), 2u);
        }
        std::unique_ptr<CGroupList> root = Import(Path("out.edx"));
        ASSERT_NE(root, nullptr);
        const auto groups = Members(root.get());
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(std::string(groups[0]->GetName().GetString()), c.read);
        EXPECT_EQ(Members(groups[0]).size(), 1u);
    }
}

// The tree as text: each group its name and members in brackets, every
// other object its class; equal texts mean every object came back in place.
std::string TreeText(CGeo* object)
{
    auto* group = dynamic_cast<CGroupList*>(object);
    if (!group)
        return typeid(*object).name();
    std::string text = "<" + std::string(group->GetName().GetString()) + ">[";
    for (CGeo* member : Members(group))
        text += TreeText(member) + ";";
    return text + "]";
}

TEST_F(EdxFileTest, GroupNamesWithSpecialCharactersRoundTripAtEveryLineOffset)
{
    // Names with the format's own characters and non-ASCII text; groups of
    // many lengths in a row put a name at every place of a line, also where
    // the record key fits the line but the quoted name does not.
    const char* const names[] = {
        "T106[5]", "T106[7]", "a{b}c", "}", "{", "x,y", ",", "it's", "0:UT1024", "D\xC3\xBCse \xE2\x80\x93 \xC3\x98", "",
    };
    CGroupList root("assembly");
    int count = 0;
    for (int round = 0; round < 6; ++round) {
        for (const char* base : names) {
            const std::string name = base + std::string(size_t(count % 7), '_');
            auto* group = new CGroupList(CString(name.c_str()));
            if (count % 3 != 0)
                group->GetMembers().AddTail(new CCseg(CVertex(count, 0, 0), CVertex(count, 1, 0)));
            root.GetMembers().AddTail(group);
            root.GetMembers().AddTail(new CCseg(CVertex(0, count, 0), CVertex(1, count, 0)));
            ++count;
        }
    }
    Export(&root, 0);
    std::unique_ptr<CGroupList> read = Import(Path("out.edx"));
    ASSERT_NE(read, nullptr);
    const auto top = Members(read.get());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(TreeText(top[0]), TreeText(&root));
}

TEST_F(EdxFileTest, GroupNameOnTheLineAfterItsKeyIsRead)
{
    // Earlier writers put a quoted name that did not fit the key's line on
    // the next one; the records after that group must not be lost.
    const std::string path = Write("wrapped.edx", "{0:\"curves.igs\",{0:UT1024,{0:.(),.(1)},{1}}{0:\"T106[5]\",}{0:\r\n"
                                                  "\"T106[7]\",}{0:UT1024,{0:.(),.(2)},{1}}{\n0:\n{0:\"inner\",}}}");
    std::unique_ptr<CGroupList> root = Import(path);
    ASSERT_NE(root, nullptr);
    const auto top = Members(root.get());
    ASSERT_EQ(top.size(), 1u);
    const auto members = Members(top[0]);
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[1]->GetName(), CString("T106[5]"));
    EXPECT_EQ(members[2]->GetName(), CString("T106[7]"));
    EXPECT_NE(dynamic_cast<CCseg*>(members[3]), nullptr);
    ASSERT_EQ(Members(members[4]).size(), 1u);
    EXPECT_EQ(Members(members[4])[0]->GetName(), CString("inner"));
}

TEST_F(EdxFileTest, LineEndsAndTheEndMarkReadAsInATextRead)
{
    // The reader takes the bytes without turning CR LF into LF: what it
    // reads must still be what a text read gives. A CR LF inside a quoted
    // name is its LF (also where the name reaches its longest length), a
    // lone CR stays, and Ctrl-Z ends the text.
    const std::string curve = "{0:UT1024,{0:.(),\r\n.(1)},{1\r\n}}";
    const std::string longest(EDX_MAX_NAME - 1, 'x');
    const struct {
        const char* name;
        std::string text;
        std::string group; // the name of the only group
        size_t members;    // of that group
    } cases[] = {
        {"CR LF in a name", "{0:\"two\r\nlines\"," + curve + "}", "two\nlines", 1},
        {"lone CR in a name", "{0:\"lone\rcr\"," + curve + "}", "lone\rcr", 1},
        {"CR CR LF in a name", "{0:\"a\r\r\nb\"," + curve + curve + "}", "a\r\nb", 2},
        {"CR LF at the longest name", "{0:\"" + longest + "\r\nyy\"," + curve + "}", longest + "\n", 1},
        {"CR LF past the longest name", "{0:\"" + longest + "y\r\nyy\"," + curve + "}", longest + "y", 1},
        {"pieces on CR LF lines", "{0:\"ab\"\r\n\"c\r\nd\"\r\n," + curve + "}", "abc\nd", 1},
        {"end mark after the group", "{0:\"g\"," + curve + "}\x1A{0:\"lost\",}", "g", 1},
        {"end mark inside the group", "{0:\"g\"," + curve + "\x1A" + curve + "}", "g", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CGroupList> root = Import(Write("line-ends.edx", c.text));
        ASSERT_NE(root, nullptr);
        const auto groups = Members(root.get());
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0]->GetName().std(), c.group);
        EXPECT_EQ(Members(groups[0]).size(), c.members);
    }
}

TEST_F(EdxFileTest, DamagedAndHostileFiles)
{
    const std::string good = "{0:UT1024,{0:.(),.(1)},{1}}";
    const std::string row = "{0:.(),.(1)}";
    const std::string rows = "{0:" + row + "," + row + "}";
    const std::string loops = "{{0:UT1034,.(),.(1),.(1,1),.()},6:}";
    const struct {
        const char* name;
        std::string text;
        int kept; // records of the root group read; -1: nothing is kept
    } cases[] = {
        {"degree list longer than its points", good + "{0:UT1024,{0:.(),.(1)},{1,1}}" + good, 1},
        {"degree 200", good + "{0:UT1024,{0:.(),.(1)},{200}}", 1},
        {"degree 0", good + "{0:UT1024,{0:.()},{0}}", 1},
        {"degree 17", good + "{0:UT1024,{0:.(),.(1)},{17}}", 1},
        {"arc without its points", good + "{0:UT1024,{0:.(),.(1),.(2)},{19}}", 1},
        {"unterminated tuple", good + "{0:UT1024,{0:.(),.(1,2", 1},
        {"tuple of four values", good + "{0:UT1024,{0:.(),.(1,2,3,4)},{1}}", 1},
        {"number of 101 characters", good + "{0:UT1024,{0:.()," + ".(" + std::string(101, '1') + ")},{1}}", 1},
        {"number of 100 characters", good + "{0:UT1024,{0:.(),.(1" + std::string(99, '0') + ")},{1}}", 2},
        {"overflowing number", good + "{0:UT1024,{0:.(),.(1E999)},{1}}", 1},
        {"unterminated point list", good + "{0:UT1024,{0:.(),.(1)", 1},
        {"unknown record type", good + "{0:UT9999,{}}" + good, 1},
        {"surface rows against degrees", good + "{0:UT1042," + rows + ",{2},{1}," + loops + ",{\"s\",3:}}", 1},
        {"surface well formed", good + "{0:UT1042," + rows + ",{1},{1}," + loops + ",{\"s\",3:}}", 2},
        {"surface loop of one point", good + "{0:UT1042," + rows + ",{1},{1},{{0:UT1034,.(1)},6:},{\"s\",3:}}", 1},
        {"surface without end", good + "{0:UT1042," + rows + ",{1},{1}," + loops + ",{\"s\",3:}", 1},
        // A field key at the largest int and a comma after it: the field
        // count must not run past the largest int.
        {"field key at the largest int",
         good + "{0:UT1042," + rows + ",{1},{1}," + loops + ",{\"s\",2147483647:,99999999999:,3:}}", 2},
        {"unterminated name", good + "{0:\"abc", 1},
        {"bad record inside a group", "{0:\"A\"," + good + "{0:UT1024,{0:.()},{1}}" + good + "}" + good, 2},
        {"malformed record inside a group", "{0:\"A\"," + good + "{0:UT1024,{0:.(1,2,3,4)},{1}}" + good + "}" + good,
         2},
        {"100,000 nested braces", good + std::string(100000, '{'), 2},
        {"100,000 nested closed braces", std::string(100000, '{') + std::string(100000, '}'), 1},
        {"bad record after a group named with braces",
         "{0:\"A\",{0:\"}{\"," + good + "}{0:UT9999,{\"}\"}}" + good + "}" + good, 2},
        {"binary bytes", std::string("\x01\xff{\x00{0:UT1024", 12), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("bad.edx", c.text);
        std::unique_ptr<CGroupList> root = Import(path);
        if (c.kept < 0) {
            EXPECT_EQ(root, nullptr);
            continue;
        }
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Members(root.get()).size(), size_t(c.kept));
    }
    // The rest of a group after its bad record is dropped, not moved into
    // the parent.
    const std::string nested = "{0:\"A\"," + good + "{0:UT1024,{0:.()},{1}}" + good + "{0:\"B\"," + good + "}}" + good;
    std::unique_ptr<CGroupList> root = Import(Write("nested.edx", nested));
    ASSERT_NE(root, nullptr);
    const auto top = Members(root.get());
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->GetName(), CString("A"));
    EXPECT_EQ(Members(top[0]).size(), 1u);
    EXPECT_TRUE(top[1]->IsCseg());
    // A file that cannot be opened.
    EXPECT_EQ(Import(Path("missing.edx")), nullptr);
}

TEST_F(EdxFileTest, SkipOfABadGroupFindsItsEndAtEveryOffset)
{
    // The skip to a failed group's end passes over runs a word at a time:
    // a brace or quote at any place in a word, and the file's end at any
    // distance, must be found. Group A fails at its unknown record; the
    // curve after A is read, and A's closing brace inside a quoted text is
    // not taken as its end.
    const std::string curve = "{0:UT1024,{0:.(),.(1)},{1}}";
    for (size_t pad = 0; pad < 80; ++pad) {
        SCOPED_TRACE(pad);
        const std::string padding(pad, 'x');
        const std::string bad = "{0:\"A\",{0:UT9999," + padding + "\"}" + padding + "\"" + padding + "}" + padding + "}";
        std::unique_ptr<CGroupList> root = Import(Write("skip.edx", bad + curve));
        ASSERT_NE(root, nullptr);
        const auto top = Members(root.get());
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(top[0]->GetName(), CString("A"));
        EXPECT_TRUE(top[1]->IsCseg());
        // Cut anywhere before A's end: A is all there is.
        root = Import(Write("cut.edx", bad.substr(0, bad.size() - 1 - pad % 8)));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Members(root.get()).size(), 1u);
    }
}

// Groups nested `depth` deep, the innermost holding `texts` quoted texts,
// each group ending in a record of an unknown type after its child: every
// group fails, and every level skips the rest of its group.
std::string DeepFailingGroups(int depth, int texts)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "{0:\"g\",";
    for (int i = 0; i < texts; ++i)
        text += "\"n\",";
    for (int i = 0; i < depth; ++i)
        text += "{0:UT9999}}";
    return text;
}

// The depth of the chain of single groups below the root (each level one
// member; the innermost none).
int ChainDepth(CGeo* root)
{
    int depth = 0;
    for (auto members = Members(root); members.size() == 1; members = Members(members[0]))
        ++depth;
    return depth;
}

TEST_F(EdxFileTest, DeepNestingOfBadGroupsIsReadInLinearTime)
{
    // The saved file: 200 levels around 93 KB of quoted texts.
    std::unique_ptr<CGroupList> saved = Import(std::string(TEST_DATA_DIR) + "/deep-nesting.edx");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(ChainDepth(saved.get()), EDX_MAX_NESTING);

    // Skipping the rest of a failed group scans each byte once: the deepest
    // nesting takes about as long as one failing group of the same size.
    // The bound is ten times that (a re-scan per level takes a hundred).
    constexpr int TEXTS = 250000;
    constexpr int RUNS = 3;
    constexpr double BOUND_FACTOR = 10.0;
    const std::string deepPath = Write("deep.edx", DeepFailingGroups(EDX_MAX_NESTING, TEXTS));
    const std::string flatPath = Write("flat.edx", DeepFailingGroups(1, TEXTS + EDX_MAX_NESTING * 4));
    const auto bestTime = [&](const std::string& path, int expectedDepth) {
        double best = 1e9;
        for (int run = 0; run < RUNS; ++run) {
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<CGroupList> root = Import(path);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
            EXPECT_NE(root, nullptr);
            if (root) {
                EXPECT_EQ(ChainDepth(root.get()), expectedDepth);
            }
        }
        return best;
    };
    const double flat = bestTime(flatPath, 1);
    const double deep = bestTime(deepPath, EDX_MAX_NESTING);
    EXPECT_LT(deep, BOUND_FACTOR * flat) << "deep " << deep << " s, flat " << flat << " s";
}

TEST_F(EdxFileTest, GroupsDeeperThanTheReaderTakesAreWrittenIntoTheDeepestOne)
{
    // 250 groups in each other, a curve in the innermost: the file holds
    // the 200 outer ones (the most the reader takes) and the curve in the
    // 200th, and storing what was read gives the same file.
    constexpr int DEPTH = EDX_MAX_NESTING + 50;
    CGroupList root(CString("g0"));
    CGroupList* inner = &root;
    for (int i = 1; i < DEPTH; ++i) {
        auto* child = new CGroupList(CString(("g" + std::to_string(i)).c_str()));
        inner->GetMembers().AddTail(child);
        inner = child;
    }
    inner->GetMembers().AddTail(new CCseg(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    const std::string text = Export(&root, ROUND_TRIP_DECIMALS);

    std::unique_ptr<CGroupList> read = Import(Path("out.edx"));
    ASSERT_NE(read, nullptr);
    CGeo* group = read.get();
    for (int level = 0; level < EDX_MAX_NESTING; ++level) {
        const auto members = Members(group);
        ASSERT_EQ(members.size(), 1u) << "level " << level;
        group = members[0];
        EXPECT_EQ(group->GetName(), CString(("g" + std::to_string(level)).c_str()));
    }
    const auto last = Members(group);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(last[0]->IsCseg());
    EXPECT_EQ(Export(Members(read.get())[0], ROUND_TRIP_DECIMALS, "again.edx"), text);
}

TEST_F(EdxFileTest, FileDeeperThanTheReaderTakesRoundTripsAfterItsFirstStore)
{
    // Read, store, read, store: the two stores are the same bytes.
    std::unique_ptr<CGroupList> first = Import(std::string(TEST_DATA_DIR) + "/deeper-than-read.edx");
    ASSERT_NE(first, nullptr);
    const std::string stored = Export(first.get(), ROUND_TRIP_DECIMALS);
    std::unique_ptr<CGroupList> second = Import(Path("out.edx"));
    ASSERT_NE(second, nullptr);
    const auto members = Members(second.get());
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(Export(members[0], ROUND_TRIP_DECIMALS, "again.edx"), stored);
    EXPECT_EQ(ChainDepth(second.get()), EDX_MAX_NESTING);
}

TEST_F(EdxFileTest, FailedExportLeavesTheTarget)
{
    const std::string path = Write("old.edx", "old contents");
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(new CCseg(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    {
        CRecordingHostHooks hooks;
        CHostHooksScope hooksScope(hooks);
        hooks.SetKeyDown(VK_ESCAPE, true);
        m_boxes.QueueAnswer(IDYES);
        CEdxFile file;
        EXPECT_FALSE(file.Export(path.c_str(), &group));
    }
    EXPECT_EQ(ReadText(path), "old contents");
    CEdxFile file;
    EXPECT_FALSE(file.Export(Path("no/such/folder/x.edx").c_str(), &group));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_folder.Folder()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"old.edx"});
}

TEST_F(EdxFileTest, ImportCancelGivesNull)
{
    const std::string path = Write("c.edx", "{0:UT1024,{0:.(),.(1)},{1}}{0:UT1024,{0:.(),.(2)},{1}}");
    CRecordingHostHooks hooks;
    CHostHooksScope hooksScope(hooks);
    hooks.SetKeyDown(VK_ESCAPE, true);
    m_boxes.QueueAnswer(IDYES);
    CEdxFile file;
    EXPECT_EQ(file.Import(path.c_str()), nullptr);
}

TEST_F(EdxFileTest, DataFilesOfThisFolder)
{
    std::unique_ptr<CGroupList> written = Import(std::string(TEST_DATA_DIR) + "/written.edx");
    ASSERT_NE(written, nullptr);
    const auto parts = Members(written.get());
    ASSERT_EQ(parts.size(), 1u);
    const auto members = Members(parts[0]);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0]->GetName(), CString("panel"));
    EXPECT_EQ(members[0]->m_Color, EdxColorToRgb(13));
    ASSERT_TRUE(members[0]->IsBezSurf());
    EXPECT_EQ(static_cast<const CBezSurf*>(members[0])->GetTrimLoopCount(), 2);
    EXPECT_TRUE(members[1]->IsCseg());
    EXPECT_EQ(members[2]->GetName(), CString("Tri"));
    EXPECT_EQ(members[2]->m_Color, EdxColorToRgb(2));

    std::unique_ptr<CGroupList> hand = Import(std::string(TEST_DATA_DIR) + "/hand.edx");
    ASSERT_NE(hand, nullptr);
    const auto named = Members(hand.get());
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0]->GetName(), CString("hand made"));
    const auto groups = Members(named[0]);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->GetName(), CString("Group 0"));
    EXPECT_EQ(groups[1]->GetName(), CString("Group 1"));
    ASSERT_EQ(Members(groups[0]).size(), 1u);
    EXPECT_TRUE(Members(groups[0])[0]->IsCseg());
    ASSERT_EQ(Members(groups[1]).size(), 1u);
    EXPECT_EQ(Members(groups[1])[0]->GetName(), CString("quad"));
    EXPECT_EQ(Members(groups[1])[0]->m_Color, GEO_NO_COLOR);
}

TEST_F(EdxFileTest, SavedFuzzInputsAreRead)
{
    // A surface's name record with a field key that reads as the largest
    // int, followed by a comma (the field count overflowed).
    std::unique_ptr<CGroupList> read = Import(std::string(TEST_DATA_DIR) + "/fuzz-field-key-at-int-max.edx");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Members(read.get()).size(), 1u);
}

TEST_F(EdxFileTest, TrimsThatBoundNoAreaAreNeverTheWholeSurface)
{
    // Loops that enclose no area: one whose repeated point leaves it going
    // there and back, one that goes there and back as written, and a hole
    // of no area; then a triangle written without its closing point. The
    // surface takes a loop of three points as none at all (its whole
    // parameter rectangle): an empty outer trim leaves the surface out with
    // one message, a hole of no area removes nothing, and the open triangle
    // is closed.
    AfxGetLanguageStringTable().Set(13029, "%d surfaces whose trim encloses no area were left out.");
    const std::unique_ptr<CGroupList> read = Import(std::string(TEST_DATA_DIR) + "/degenerate-trims.edx");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(m_boxes.GetCalls()[0].text, CString("2 surfaces whose trim encloses no area were left out."));
    const std::vector<CGeo*> groups = Members(read.get());
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<CGeo*> surfaces = Members(groups[0]);
    ASSERT_EQ(surfaces.size(), 2u);
    const struct {
        const char* name;
        double area; // of the only loop left, in the unit parameter square
    } kept[] = {{"flat hole", 0.5}, {"open triangle", 0.5}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(kept[i].name);
        const auto* surface = dynamic_cast<const CBezSurf*>(surfaces[i]);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->GetName(), CString(kept[i].name));
        ASSERT_EQ(surface->GetTrimLoopCount(), 1);
        EXPECT_DOUBLE_EQ(std::fabs(surface->GetTrimLoop(0)->AreaXY()), kept[i].area);
    }

    // What was read stores, reads and stores again to the same text.
    const std::string once = Export(groups[0], 0, "once.edx");
    const std::unique_ptr<CGroupList> again = Import(Path("once.edx"));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(Members(again.get()).size(), 1u);
    EXPECT_EQ(Export(Members(again.get())[0], 0, "twice.edx"), once);
    EXPECT_EQ(m_boxes.GetCalls().size(), 1u);
}

// A part of four curves as a writer cuts it into lines: records run on
// across line ends.
const char* const kFourCurves[] = {
    "{0:\"part\",{0:UT1024,{0:.(),.(1,1),\n",
    ".(2)},{1,1}}{0:UT1024,{0:.(),.(1,2),.(2)},{1,1}}\n",
    "{0:UT1024,{0:.(),.(1,3),\n",
    ".(2)},{1,1}}{0:UT1024,{0:.(),.(1,4),.(2)},{1,1}}}\n",
};

TEST_F(EdxFileTest, DamagedFilesKeepWhatWasReadAndSayWhereTheyBroke)
{
    AfxGetLanguageStringTable().Set(13014, "ends in line %d, %d read");
    AfxGetLanguageStringTable().Set(13015, "damaged in line %d, %d read");
    const auto lines = [](std::initializer_list<int> which) {
        std::string text;
        for (int i : which)
            text += kFourCurves[i];
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        int curves;          // in the part group; -1: nothing is kept
        const char* message; // none: ""
    } cases[] = {
        {"whole file", lines({0, 1, 2, 3}), 4, ""},
        // Cut inside the third curve's degree list.
        {"cut file", lines({0, 1, 2}) + ".(2)},{1", 2, "ends in line 4, 2 read"},
        // Cut after the second curve: the part's group stays open.
        {"cut after a record", lines({0, 1}), 2, "ends in line 2, 2 read"},
        // The first line missing: the rest starts inside a point list, and
        // its first brace closes nothing.
        {"without its first line", lines({1, 2, 3}), -1, "damaged in line 1, 0 read"},
        // The third line missing: the part closes early, and the next
        // brace opens no record.
        {"a line deleted", lines({0, 1, 3}), 2, "damaged in line 3, 2 read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        std::unique_ptr<CGroupList> root = Import(Write("damaged.edx", c.text));
        if (*c.message) {
            ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
            EXPECT_EQ(m_boxes.GetCalls()[0].text, CString(c.message));
        } else {
            EXPECT_TRUE(m_boxes.GetCalls().empty());
        }
        if (c.curves < 0) {
            EXPECT_EQ(root, nullptr);
            continue;
        }
        ASSERT_NE(root, nullptr);
        const auto top = Members(root.get());
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(top[0]->GetName(), CString("part"));
        EXPECT_EQ(Members(top[0]).size(), size_t(c.curves));
    }
}

TEST_F(EdxFileTest, FileWithoutRecordsIsRefused)
{
    // An IGES file given to the EDX filter, and files without a record:
    // refused with one message, not read as an empty group.
    AfxGetLanguageStringTable().Set(13016, "%s holds no %s data");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"IGES file",
         "Part written by a test                                                  S      1\n"
         "1H,,1H;,4HPART,8Hpart.igs,4HTEST,3H1.0,32,38,6,308,15,4HPART,1.,2,2HMM,G      1\n"
         "     110       1       0       0       0       0       0       000000000D      1\n"
         "     110       0       0       1       0                               0D      2\n"
         "110,0.,0.,0.,1.,1.,1.;                                                 1P      1\n"
         "S      1G      2D      2P      1                                        T      1\n"},
        {"empty file", ""},
        {"text without braces", "no records here\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        EXPECT_EQ(Import(Write("foreign.edx", c.text)), nullptr);
        ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
        EXPECT_EQ(m_boxes.GetCalls()[0].text, CString("foreign.edx holds no EDX data"));
    }
}
