// The IGES output of solid boundary models: the entity sequence 186 -> 514
// -> 510 -> 508 -> 504 -> 502 with its forms, status and records, the
// faces read back by our own reader, and DRAW's reading of the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"

using namespace igestest;

namespace {

using Entity = WrittenEntity;

constexpr double kIgesWriteSolidsValueTol = 1e-9;
// DRAW's box of the transferred shape against the faces' box, relative to
// its size.
constexpr double kIgesWriteSolidsDrawBoxTol = 1e-6;
// DRAW's warning on the form number (0) that faces are written with.
const char* const kFaceFormWarning = "Face   : Directory Entry (Field 15) : Form Number field is incorrect";
// The sewing tolerance of the models.
constexpr double kSewingTol = 0.01;
// IGES colour numbers of the edge curves.
constexpr int kRed = 2, kWhite = 8;

// A bilinear face over four corners (u along p00 -> p10, v along p00 -> p01).
struct Quad {
    CVertex p00, p10, p01, p11;
};

// The faces of a body, owned by a group that outlives the model.
std::unique_ptr<CGroupList> FacesOf(const std::vector<Quad>& quads)
{
    auto group = std::make_unique<CGroupList>(CString("faces"));
    for (const Quad& q : quads)
        group->GetMembers().AddTail(new CBezSurf(q.p00, q.p10, q.p01, q.p11, "face"));
    return group;
}

// Two unit squares sharing the side x = 1.
std::vector<Quad> TwoSquares()
{
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0}}};
}

// The closed box [0, 2] x [0, 3] x [0, 1], every face's normal outwards.
std::vector<Quad> SixFaceBox()
{
    return {
        {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}, {2, 3, 0}}, // z = 0
        {{0, 0, 1}, {2, 0, 1}, {0, 3, 1}, {2, 3, 1}}, // z = 1
        {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}}, // y = 0
        {{0, 3, 0}, {0, 3, 1}, {2, 3, 0}, {2, 3, 1}}, // y = 3
        {{0, 0, 0}, {0, 0, 1}, {0, 3, 0}, {0, 3, 1}}, // x = 0
        {{2, 0, 0}, {2, 3, 0}, {2, 0, 1}, {2, 3, 1}}, // x = 2
    };
}

// What a body's solid must look like in the file.
struct SolidCase {
    const char* name;
    std::vector<Quad> quads;
    int sharedEdges;
    int freeEdges;
    int vertices;    // points of the edge list's vertex list
    int usesPerLoop; // edge uses of every face's one loop
    std::vector<int> colours; // IGES colours of the edge curves, in order
    std::vector<double> box;  // xmin ymin zmin xmax ymax zmax
    int solids;               // solids of DRAW's transfer (a closed shell)
};

std::vector<SolidCase> SolidCases()
{
    return {
        {"two squares", TwoSquares(), 1, 2, 2, 2, {}, {0, 0, 0, 2, 1, 0}, 0},
        // Shared edges coloured red, green, blue, yellow, magenta, cyan,
        // black, repeating.
        {"six-face box", SixFaceBox(), 12, 0, 8, 4, {2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 2, 3, 1}, 1},
    };
}

// Every surface in an imported tree, in order.
void CollectSurfaces(const CGeo* object, std::vector<const CSurface*>& surfaces)
{
    if (const auto* surface = dynamic_cast<const CSurface*>(object)) {
        surfaces.push_back(surface);
    } else if (const auto* array = dynamic_cast<const CGroupArray*>(object)) {
        for (INT_PTR i = 0; i < array->GetMembers().GetSize(); ++i)
            CollectSurfaces(array->GetMembers().GetAt(i), surfaces);
    } else if (const auto* list = dynamic_cast<const CGroupList*>(object)) {
        for (POSITION pos = list->GetMembers().GetHeadPosition(); pos;)
            CollectSurfaces(list->GetMembers().GetNext(pos), surfaces);
    }
}

// DRAW's reading of a solid's file: no complaint but the version flag and
// the faces' form number, a valid shape of the faces in one shell (and the
// solids of a closed one), and the faces' box.
void ExpectDrawReads(const std::string& out, int faces, int solids, const std::vector<double>& box)
{
    ExpectNoDrawComplaints(out, {kFaceFormWarning});
    EXPECT_NE(out.find("This shape seems to be valid"), std::string::npos) << out;
    EXPECT_EQ(DrawShapeCount(out, "FACE"), faces) << out;
    EXPECT_EQ(DrawShapeCount(out, "SHELL"), 1) << out;
    EXPECT_EQ(DrawShapeCount(out, "SOLID"), solids) << out;
    const std::vector<double> read = DrawBoundingOf(out);
    ASSERT_EQ(read.size(), 6u) << out;
    const double size = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(read[i], box[i], kIgesWriteSolidsDrawBoxTol * size) << i << "\n" << out;
}

class IgesWriteSolidsTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestTexts texts;

    std::string Path() const { return folder.Path("solid.igs"); }
    // A file of the one object.
    std::vector<Entity> Export(const CGeo& object)
    {
        return WriteEntitiesTo(Path(), [&](CIGSFile& f) { return f.WriteObject(const_cast<CGeo*>(&object)); });
    }
};

TEST_F(IgesWriteSolidsTest, ModelWithoutFacesIsAnEmptyOpenShell)
{
    const CMSBO empty;
    const std::vector<Entity> e = Export(empty);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, IGES_SHELL);
    EXPECT_EQ(e[0].form, 2);
    EXPECT_EQ(e[0].status, 10001);
    EXPECT_EQ(e[0].params, (std::vector<std::string>{"514", "0"}));
    EXPECT_EQ(e[1].type, IGES_MANIFOLD_SOLID);
    EXPECT_EQ(e[1].form, 0);
    EXPECT_EQ(e[1].status, 1);
    EXPECT_EQ(e[1].params, (std::vector<std::string>{"186", "1", "1", "0"}));
}

TEST_F(IgesWriteSolidsTest, VertexListRecord)
{
    CVertexArray points;
    points.Add(CVertex(1, 2, 3));
    points.Add(CVertex(-4, 0.5, 6));
    const std::vector<Entity> e = WriteEntitiesTo(Path(), [&](CIGSFile& f) { return f.WriteVertexList(points); });
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, IGES_VERTEX_LIST);
    EXPECT_EQ(e[0].form, 1);
    EXPECT_EQ(e[0].status, 10000);
    EXPECT_EQ(e[0].params, (std::vector<std::string>{"502", "2", "1.", "2.", "3.", "-4.", "0.5", "6."}));
}

TEST_F(IgesWriteSolidsTest, EntitySequenceAndRecordsOfSolids)
{
    for (const SolidCase& k : SolidCases()) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<CGroupList> faces = FacesOf(k.quads);
        const CMSBO model(*faces, kSewingTol);
        const int faceCount = int(k.quads.size());
        ASSERT_EQ(model.GetFaceCount(), faceCount);
        const int edgeCount = k.sharedEdges + k.freeEdges;
        const std::vector<Entity> e = Export(model);
        // Edge curves, 502, 504; per face 114, a 106 per use, 508, 510;
        // then 514 and 186.
        const size_t perFace = 1 + size_t(k.usesPerLoop) + 2;
        ASSERT_EQ(e.size(), size_t(edgeCount) + 2 + size_t(faceCount) * perFace + 2);
        size_t at = 0;
        for (int i = 0; i < edgeCount; ++i, ++at) {
            SCOPED_TRACE(at);
            EXPECT_EQ(e[at].type, IGES_PARAMETRIC_SPLINE_CURVE);
            EXPECT_EQ(e[at].status, 10001);
            if (!k.colours.empty()) {
                EXPECT_EQ(e[at].color, k.colours[size_t(i)]);
            }
        }
        const Entity& vertices = e[at++];
        ASSERT_EQ(vertices.type, IGES_VERTEX_LIST);
        EXPECT_EQ(vertices.form, 1);
        EXPECT_EQ(vertices.status, 10000);
        ASSERT_EQ(vertices.Int(1), k.vertices);
        ASSERT_EQ(vertices.params.size(), 2 + 3 * size_t(k.vertices));
        const Entity& edges = e[at++];
        ASSERT_EQ(edges.type, IGES_EDGE_LIST);
        EXPECT_EQ(edges.form, 1);
        EXPECT_EQ(edges.status, 10501);
        ASSERT_EQ(edges.params.size(), 2 + 5 * size_t(edgeCount));
        EXPECT_EQ(edges.Int(1), edgeCount);
        // Each edge: its curve, and its ends in the vertex list.
        const CGeoArray* curves = model.GetEdgeCurves();
        ASSERT_NE(curves, nullptr);
        ASSERT_EQ(curves->GetSize(), edgeCount);
        for (int i = 0; i < edgeCount; ++i) {
            SCOPED_TRACE(i);
            const size_t r = 2 + 5 * size_t(i);
            EXPECT_EQ(edges.Int(r), e[size_t(i)].de);
            EXPECT_EQ(edges.Int(r + 1), vertices.de);
            EXPECT_EQ(edges.Int(r + 3), vertices.de);
            const CVertex ends[2] = {curves->GetAt(i)->GetStartPoint(), curves->GetAt(i)->GetEndPoint()};
            for (int end = 0; end < 2; ++end) {
                const int index = edges.Int(r + 2 + 2 * size_t(end));
                ASSERT_GE(index, 1);
                ASSERT_LE(index, k.vertices);
                const size_t v = 2 + 3 * size_t(index - 1);
                EXPECT_NEAR(PointDistance(CVertex(vertices.Real(v), vertices.Real(v + 1), vertices.Real(v + 2)),
                                          ends[end]),
                            0.0, kIgesWriteSolidsValueTol);
            }
        }
        // Faces: the surface, the parameter curve of each use, the loop.
        std::map<int, std::vector<int>> orientationsByEdge;
        std::vector<int> faceEntities;
        for (int f = 0; f < faceCount; ++f) {
            SCOPED_TRACE(f);
            const Entity& surface = e[at++];
            EXPECT_EQ(surface.type, IGES_PARAMETRIC_SPLINE_SURFACE);
            EXPECT_EQ(surface.status, 10000);
            ASSERT_EQ(model.CountLoopEdgeUses(f, 0), k.usesPerLoop);
            std::vector<int> parameterCurves;
            for (int u = 0; u < k.usesPerLoop; ++u, ++at) {
                EXPECT_EQ(e[at].type, IGES_COPIOUS_DATA);
                EXPECT_EQ(e[at].form, IGES_COPIOUS_FORM_PLANAR_PATH);
                EXPECT_EQ(e[at].status, 30500);
                EXPECT_EQ(e[at].Int(1), IGES_COPIOUS_XY);
                EXPECT_GE(e[at].Int(2), 2);
                parameterCurves.push_back(e[at].de);
            }
            const Entity& loop = e[at++];
            ASSERT_EQ(loop.type, IGES_LOOP);
            EXPECT_EQ(loop.form, 0);
            EXPECT_EQ(loop.status, 10001);
            ASSERT_EQ(loop.params.size(), 2 + 7 * size_t(k.usesPerLoop));
            EXPECT_EQ(loop.Int(1), k.usesPerLoop);
            for (int u = 0; u < k.usesPerLoop; ++u) {
                SCOPED_TRACE(u);
                const size_t r = 2 + 7 * size_t(u);
                EXPECT_EQ(loop.Int(r), IGES_EDGE_USE_EDGE);
                EXPECT_EQ(loop.Int(r + 1), edges.de);
                EXPECT_EQ(loop.Int(r + 2), model.GetEdgeUseEdge(f, 0, u) + 1);
                // The orientation flag tells whether the use runs along the
                // edge curve, which follows the unmarked use.
                EXPECT_EQ(loop.Int(r + 3), model.GetEdgeUseOrientation(f, 0, u) ? 0 : 1);
                EXPECT_EQ(loop.Int(r + 4), 1);
                EXPECT_EQ(loop.Int(r + 5), 1);
                EXPECT_EQ(loop.Int(r + 6), parameterCurves[size_t(u)]);
                orientationsByEdge[loop.Int(r + 2)].push_back(loop.Int(r + 3));
            }
            const Entity& face = e[at++];
            ASSERT_EQ(face.type, IGES_FACE);
            EXPECT_EQ(face.form, 0);
            EXPECT_EQ(face.status, 10001);
            EXPECT_EQ(face.params, (std::vector<std::string>{"510", std::to_string(surface.de), "1", "1",
                                                             std::to_string(loop.de)}));
            faceEntities.push_back(face.de);
        }
        // A shared edge has two uses, one of them running against its
        // curve (flag 0); a free edge one use along it (flag 1).
        ASSERT_EQ(orientationsByEdge.size(), size_t(edgeCount));
        int shared = 0;
        for (const auto& [ndx, flags] : orientationsByEdge) {
            SCOPED_TRACE(ndx);
            const int reversed = int(std::count(flags.begin(), flags.end(), 0));
            const int colour = e[size_t(ndx - 1)].color;
            if (flags.size() == 2) {
                ++shared;
                EXPECT_EQ(reversed, 1);
                if (k.colours.empty()) {
                    EXPECT_EQ(colour, kRed);
                }
            } else {
                ASSERT_EQ(flags.size(), 1u);
                EXPECT_EQ(reversed, 0);
                EXPECT_EQ(colour, kWhite);
            }
        }
        EXPECT_EQ(shared, k.sharedEdges);
        const Entity& shell = e[at++];
        ASSERT_EQ(shell.type, IGES_SHELL);
        EXPECT_EQ(shell.form, 2);
        EXPECT_EQ(shell.status, 10001);
        std::vector<std::string> expected = {"514", std::to_string(faceCount)};
        for (int d : faceEntities)
            expected.insert(expected.end(), {std::to_string(d), "1"});
        EXPECT_EQ(shell.params, expected);
        const Entity& solid = e[at++];
        ASSERT_EQ(solid.type, IGES_MANIFOLD_SOLID);
        EXPECT_EQ(solid.status, 1);
        EXPECT_EQ(solid.params, (std::vector<std::string>{"186", std::to_string(shell.de), "1", "0"}));
    }
}

TEST_F(IgesWriteSolidsTest, PointEdgesUseTheVertexListOfPoints)
{
    // A quad whose top side collapses onto the apex, between two triangles
    // on its slanted sides: the collapsed side is an edge that is a point.
    const CVertex apex(0.5, 1, 0);
    CGroupList faces(CString("faces"));
    faces.GetMembers().AddTail(new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), apex, apex, "quad"));
    faces.GetMembers().AddTail(new CBezSurf(apex, CVertex(1, 0, 0), CVertex(1.5, 1, 0), "right"));
    faces.GetMembers().AddTail(new CBezSurf(CVertex(0, 0, 0), apex, CVertex(-0.5, 1, 0), "left"));
    const CMSBO model(faces, kSewingTol);
    const CGeoArray* curves = model.GetEdgeCurves();
    ASSERT_NE(curves, nullptr);
    // The loops' numbering of the edges: points -1, -2, ..., curves 1, 2, ...
    std::vector<int> numbers;
    int points = 0, others = 0;
    for (INT_PTR i = 0; i < curves->GetSize(); ++i)
        numbers.push_back(curves->GetAt(i)->IsVertex() ? -++points : ++others);
    ASSERT_EQ(points, 1);

    const std::vector<Entity> e = Export(model);
    ASSERT_FALSE(e.empty());
    // The point edges' vertex list comes first.
    const Entity& pointList = e[0];
    EXPECT_EQ(pointList.type, IGES_VERTEX_LIST);
    EXPECT_EQ(pointList.form, 1);
    EXPECT_EQ(pointList.status, 10000);
    EXPECT_EQ(pointList.params, (std::vector<std::string>{"502", "1", "0.5", "1.", "0."}));
    int edgeList = 0;
    for (const Entity& x : e)
        if (x.type == IGES_EDGE_LIST)
            edgeList = x.de;
    ASSERT_NE(edgeList, 0);
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const Entity& x) { return x.type == IGES_EDGE_LIST; }), 1);
    int face = 0, pointUses = 0;
    for (const Entity& loop : e) {
        if (loop.type != IGES_LOOP)
            continue;
        SCOPED_TRACE(face);
        const int uses = model.CountLoopEdgeUses(face, 0);
        ASSERT_EQ(loop.params.size(), 2 + 7 * size_t(uses));
        for (int u = 0; u < uses; ++u) {
            SCOPED_TRACE(u);
            const int number = numbers.at(size_t(model.GetEdgeUseEdge(face, 0, u)));
            const size_t r = 2 + 7 * size_t(u);
            if (number < 0) {
                ++pointUses;
                EXPECT_EQ(loop.Int(r), IGES_EDGE_USE_VERTEX);
                EXPECT_EQ(loop.Int(r + 1), pointList.de);
            } else {
                EXPECT_EQ(loop.Int(r), IGES_EDGE_USE_EDGE);
                EXPECT_EQ(loop.Int(r + 1), edgeList);
            }
            EXPECT_EQ(loop.Int(r + 2), std::abs(number));
        }
        ++face;
    }
    EXPECT_EQ(face, 3);
    EXPECT_EQ(pointUses, 1);
    // DRAW takes the edge use of a point as well.
    ExpectDrawReads(RunDraw(DrawCheckScript(Path()), folder), 3, 0, {-0.5, 0, 0, 1.5, 1, 0});
}

TEST_F(IgesWriteSolidsTest, CancelOrAnUnwritableEdgeFailsTheSolid)
{
    const std::string path = folder.Path("old.igs");
    WriteBytes(path, "old contents");
    const std::unique_ptr<CGroupList> faces = FacesOf(SixFaceBox());
    CMSBO model(*faces, kSewingTol);
    {
        // Start and Global pass the cancel question, the first edge curve
        // stops the solid.
        CancelScope cancel({IDNO, IDNO, IDYES});
        CIGSFile f;
        EXPECT_FALSE(f.Export(path.c_str(), &model));
        EXPECT_EQ(cancel.Boxes().GetCalls().size(), 3u);
        EXPECT_EQ(ReadBytes(path), "old contents");
    }
    // A hidden edge curve writes no entity: the edge list would name
    // another entity, so the solid fails.
    model.GetEdgeCurves()->GetAt(1)->m_Visible = 0;
    CIGSFile f;
    EXPECT_FALSE(f.Export(path.c_str(), &model));
    EXPECT_EQ(ReadBytes(path), "old contents");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"old.igs"});
}

TEST_F(IgesWriteSolidsTest, FacesReadBackEqual)
{
    constexpr int kGridSteps = 8;
    for (const SolidCase& k : SolidCases()) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<CGroupList> faces = FacesOf(k.quads);
        const CMSBO model(*faces, kSewingTol);
        Export(model);
        CIGSFile reader;
        const std::unique_ptr<CGroupList> list(reader.Import(Path().c_str()));
        ASSERT_NE(list, nullptr);
        std::vector<const CSurface*> back;
        CollectSurfaces(list.get(), back);
        ASSERT_EQ(back.size(), k.quads.size());
        for (size_t f = 0; f < back.size(); ++f) {
            SCOPED_TRACE(f);
            const CSurface* source = model.GetFace(int(f));
            const CBox2D a = source->GetKnotBounds(), b = back[f]->GetKnotBounds();
            for (int i = 0; i <= kGridSteps; ++i)
                for (int j = 0; j <= kGridSteps; ++j) {
                    const double s = double(i) / kGridSteps, t = double(j) / kGridSteps;
                    const CVertex p = source->PointAt(a.xmin + s * (a.xmax - a.xmin), a.ymin + t * (a.ymax - a.ymin));
                    const CVertex q = back[f]->PointAt(b.xmin + s * (b.xmax - b.xmin), b.ymin + t * (b.ymax - b.ymin));
                    EXPECT_NEAR(PointDistance(p, q), 0.0, kIgesWriteSolidsValueTol) << s << ", " << t;
                }
        }
    }
}

TEST_F(IgesWriteSolidsTest, DrawReadsTheSolids)
{
    for (const SolidCase& k : SolidCases()) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<CGroupList> faces = FacesOf(k.quads);
        const CMSBO model(*faces, kSewingTol);
        Export(model);
        ExpectDrawReads(RunDraw(DrawCheckScript(Path()), folder), int(k.quads.size()), k.solids, k.box);
    }
}

// A can of surfaces of revolution: a tube and two disks, one disk's loop
// starting at its centre and running up its seam, round its circle and
// down the seam again. Each seam is one edge used twice, each circle an edge
// of its own, shared by the tube and a disk: DRAW reads a closed, valid
// solid.
TEST_F(IgesWriteSolidsTest, DrawReadsACanOfSurfacesOfRevolutionAsASolid)
{
    constexpr double R = 10.0, H = 5.0;
    const CLine z(ORIGIN, VEC_Z);
    const auto revolved = [&z](const CVertex& a, const CVertex& b) {
        return new CBezSurf(CCseg(a, b), CRevolveAxis(z, 0.0, TWO_PI, CRevolveAxis::U_AROUND_AXIS), "revolved");
    };
    auto faces = std::make_unique<CGroupList>(CString("faces"));
    faces->GetMembers().AddTail(revolved(CVertex(R, 0, 0), CVertex(R, 0, H)));
    faces->GetMembers().AddTail(revolved(CVertex(0, 0, 0), CVertex(R, 0, 0)));
    faces->GetMembers().AddTail(revolved(CVertex(R, 0, H), CVertex(0, 0, H)));
    const CMSBO model(*faces, kSewingTol);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    Export(model);
    ExpectDrawReads(RunDraw(DrawCheckScript(Path()), folder), 3, 1, {-R, -R, 0, R, R, H});
}

// A sphere of one face, a half circle from pole to pole turned round the y
// axis: its loop runs round one pole, up the seam, round the other pole and
// down the seam. The seam is one edge used twice, each pole a point: DRAW
// reads a closed, valid solid.
TEST_F(IgesWriteSolidsTest, DrawReadsASphereAsASolid)
{
    constexpr double R = 10.0;
    auto faces = std::make_unique<CGroupList>(CString("faces"));
    faces->GetMembers().AddTail(new CBezSurf(CCseg(ORIGIN, -PI / 2, PI / 2, R),
                                             CRevolveAxis(CLine(ORIGIN, VEC_Y), 0.0, TWO_PI, CRevolveAxis::U_AROUND_AXIS),
                                             "sphere"));
    const CMSBO model(*faces, kSewingTol);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    ASSERT_EQ(model.CountLoopEdgeUses(0, 0), 4);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(bool(model.GetEdgeCurves()->GetAt(model.GetEdgeUseEdge(0, 0, n))->IsVertex()), n % 2 == 0);
    }
    EXPECT_EQ(model.GetEdgeUseEdge(0, 0, 1), model.GetEdgeUseEdge(0, 0, 3));
    Export(model);
    const std::string out = RunDraw(DrawCheckScript(Path()), folder);
    ExpectNoDrawComplaints(out, {kFaceFormWarning});
    EXPECT_NE(out.find("This shape seems to be valid"), std::string::npos) << out;
    EXPECT_EQ(DrawShapeCount(out, "SHELL"), 1) << out;
    EXPECT_EQ(DrawShapeCount(out, "SOLID"), 1) << out;
}

} // namespace
