// A closed body of many faces, sewn into a solid boundary model and written
// as an IGES solid, stays closed: DRAW (Open CASCADE) reads it back as one
// solid, not as an open shell. Its faces meet with their corners at
// different places along the shared edges (T-junctions) and their loops are
// sampled at different places.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>
#include <string>
#include <utility>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/MSBOBuild.h"
#include "geometry/mesh/tests/SolidBodies.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"

using namespace igestest;

namespace {

// The sewing tolerance.
constexpr double kSewingTol = 0.01;
// DRAW's warning on the form number (0) that faces are written with.
const char* const kFaceFormWarning = "Face   : Directory Entry (Field 15) : Form Number field is incorrect";

class IgesSolidSewingTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestTexts texts;

    // The model written as an IGES solid is read by DRAW as one valid solid
    // of the model's faces.
    void ExpectReadBackAsOneSolid(const CMSBO& model, const char* name)
    {
        const std::string path = folder.Path(name);
        CIGSFile writer;
        ASSERT_TRUE(writer.Export(path.c_str(), const_cast<CMSBO*>(&model)));
        const std::string out = RunDraw(DrawCheckScript(path), folder);
        ExpectNoDrawComplaints(out, {kFaceFormWarning});
        EXPECT_NE(out.find("This shape seems to be valid"), std::string::npos) << out;
        EXPECT_EQ(DrawShapeCount(out, "FACE"), model.GetFaceCount()) << out;
        EXPECT_EQ(DrawShapeCount(out, "SHELL"), 1) << out;
        EXPECT_EQ(DrawShapeCount(out, "SOLID"), 1) << out;
    }
};

TEST_F(IgesSolidSewingTest, GriddedBodyIsReadBackAsOneSolid)
{
    const std::unique_ptr<CGroupArray> faces = msbo_test::GriddedBox(1);
    const CMSBO model(*faces, kSewingTol);
    ASSERT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    ExpectReadBackAsOneSolid(model, "gridded.igs");
}

TEST_F(IgesSolidSewingTest, FaceWhoseLoopStraysAcrossTheToleranceIsReadBackClosed)
{
    // The top's loop strays from the side's edge by 0.002 to 0.015: sewn
    // at 0.01 where it comes within the tolerance and along the slits
    // between, the box is written closed, twice in a row alike.
    const std::unique_ptr<CGroupArray> faces = msbo_test::BoxWithWanderingSide(0.002, 0.015);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const CMSBO model(*faces, kSewingTol);
        ASSERT_EQ(model.GetNodes()->CountFreeEdges(), 0);
        ExpectReadBackAsOneSolid(model, "wandering.igs");
    }
}

TEST_F(IgesSolidSewingTest, BoxWithFacesTurnedInwardsIsReadBackAsOneSolid)
{
    // Two of the six faces' surfaces point into the box: the model sews
    // them reversed, and the file gives every face's loop round its own
    // surface, the turned ones reversed in the shell.
    const CVertex c[8] = {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {3, 2, 0}, {0, 0, 1}, {3, 0, 1}, {0, 2, 1}, {3, 2, 1}};
    struct Side {
        int p00, p10, p01, p11; // corners, u x v outwards
        bool turned;
    };
    const Side sides[] = {{0, 2, 1, 3, false}, {4, 5, 6, 7, true},  {0, 1, 4, 5, false},
                          {2, 6, 3, 7, true},  {0, 4, 2, 6, false}, {1, 3, 5, 7, false}};
    auto faces = std::make_unique<CGroupArray>("box");
    for (const Side& s : sides) {
        // A turned side swaps u and v: its normal points inwards.
        faces->GetMembers().Add(s.turned ? new CBezSurf(c[s.p00], c[s.p01], c[s.p10], c[s.p11], "turned")
                                         : new CBezSurf(c[s.p00], c[s.p10], c[s.p01], c[s.p11], "side"));
    }
    const CMSBO model(*faces, kSewingTol);
    ASSERT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    ASSERT_EQ(model.IsFaceReversed(1) + model.IsFaceReversed(3), 2);
    ExpectReadBackAsOneSolid(model, "turned.igs");
}

TEST_F(IgesSolidSewingTest, RealSolidOnToriAndConesKeepsOneLoopPerFace)
{
    // A solid of 14 faces: planes, cylinders, cones and tori, each revolved
    // face split into two halves along the axis and trimmed by one
    // model-space loop that runs along the surface's seams (on the tori
    // along both). Each face keeps one loop, on its own half: no two faces
    // have the middle of their loops (the image of the loop points' mean in
    // the parameter plane) in the same place; the halves of a surface share
    // their corners but not their middles.
    const std::string path = "/usr/share/petsc/3.18/share/petsc/datafiles/meshes/nozzle.igs";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "missing " << path << ": install libpetsc3.18-dev-examples (tools/install-deps.sh test)";
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile reader;
    std::unique_ptr<CGroupList> list(reader.Import(path.c_str()));
    ASSERT_NE(list, nullptr);
    // The part is about 0.14 by 0.24 by 0.14 units.
    constexpr double kPartSewingTol = 1e-4;
    constexpr double kSamePlace = 1e-6;
    const CMSBO model(*list, kPartSewingTol);
    ASSERT_EQ(model.GetFaceCount(), 14);
    std::vector<CVertex> centres;
    for (int i = 0; i < model.GetFaceCount(); ++i) {
        SCOPED_TRACE("face " + std::to_string(i));
        const CSurface* face = model.GetFace(i);
        ASSERT_EQ(face->GetTrimLoopCount(), 1);
        const CVertexArray& loop = *face->GetTrimLoop(0);
        ASSERT_GT(loop.GetSize(), 1);
        double u = 0.0, v = 0.0;
        for (INT_PTR k = 1; k < loop.GetSize(); ++k)
            u += loop[k].x, v += loop[k].y;
        const CVertex centre = face->PointAt(u / double(loop.GetSize() - 1), v / double(loop.GetSize() - 1));
        for (size_t other = 0; other < centres.size(); ++other)
            EXPECT_GT(PointDistance(centre, centres[other]), kSamePlace) << "face " << other;
        centres.push_back(centre);
    }
    // Two of the faces (a B-spline face and a torus half) disagree with
    // the shell, and the cone halves meet two torus halves each at their
    // seams: every face keeps its side, so the sewing closes the body, and
    // the body written as a solid is read back as one.
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    ExpectReadBackAsOneSolid(model, "nozzle-solid.igs");
}

TEST_F(IgesSolidSewingTest, SmallConeBandBetweenTwoCapsIsReadBackAsOneSolid)
{
    // A band on a cone about 0.03 across (its apex 0.011 below the band)
    // between two planar caps: the cone's surface reaches beyond the band
    // along its axis, never past its apex (on the other nappe its normal
    // would point at the axis), and its normal points away from the axis,
    // as the face's agreeing with the shell says.
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile reader;
    std::unique_ptr<CGroupList> list(reader.Import((std::string(TEST_DATA_DIR) + "/brep-cone.igs").c_str()));
    ASSERT_NE(list, nullptr);
    constexpr double kBodySewingTol = 1e-4;
    constexpr double kApexZ = -0.01;
    const CMSBO model(*list, kBodySewingTol);
    ASSERT_EQ(model.GetFaceCount(), 3);
    int cones = 0;
    for (int i = 0; i < model.GetFaceCount(); ++i) {
        const CSurface* face = model.GetFace(i);
        if (face->GetName() == CString("Plane3D"))
            continue;
        ++cones;
        EXPECT_GT(face->GetBoundingBox().zmin, kApexZ);
        const CVertexArray& loop = *face->GetTrimLoop(0);
        ASSERT_GT(loop.GetSize(), 1);
        const double uv[2] = {loop[0].x, loop[0].y};
        const CVertex at = face->PointAtUV(uv);
        EXPECT_GT(DotProduct(face->NormalAtUV(uv), CVektor(at.x, at.y, 0.0)), 0.0);
    }
    EXPECT_EQ(cones, 1);
    EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    ExpectReadBackAsOneSolid(model, "cone-band.igs");
}

// A closed solid of a real file: an IGES file with a B-rep solid (entity
// 186) read in place, or one that DRAW writes from a STEP file read in
// place (as another system writes its solids), and the sewing tolerance for
// the part's size.
struct RealSolid {
    const char* name;
    const char* path;
    bool fromStep;
    double tolerance;
};

// DRAW's IGES solid of a STEP file's first body.
std::string SolidFromStep(const std::string& step, const std::string& iges, const TempFolder& folder)
{
    RunDraw("pload XDE\npload MODELING\nstepread " + step + " s *\nparam write.iges.brep.mode 1\nbrepiges s_1 " +
                iges + "\n",
            folder);
    return iges;
}

TEST_F(IgesSolidSewingTest, ClosedSolidsOfRealFilesAreWrittenClosed)
{
    // Each body was closed when read, so it is closed when written: no free
    // edge after sewing, and DRAW reads the written file back as one solid.
    constexpr const char* kPetsc = "/usr/share/petsc/3.18/share/petsc/datafiles/meshes/";
    constexpr const char* kIdf = "/usr/share/freecad/Mod/Idf/Idflibs/";
    // The part files are in mm, a few mm in size; nozzle.igs is about 0.2
    // units across.
    const RealSolid solids[] = {
        {"nozzle (14 faces)", "nozzle.igs", false, 1e-4},
        {"TSSOP-8 (129 faces)", "TSS0P_8.stp", true, 0.01},
        {"DPAK (49 faces)", "SOT428_DPAK.stp", true, 0.01},
        // Lines that end where the neighbouring face's plane is, splines
        // that end at the vertex 0.0025 beside them.
        {"DO-214AA (44 faces)", "SMB_DO_214AA.stp", true, 0.01},
        {"DO-214AB (44 faces)", "SMC_DO_214AB.stp", true, 0.01},
        // Resistors with rounded corners: each corner sphere's face is an
        // eighth of a sphere whose loop runs along the pole, an edge that
        // collapses to the pole point and that no other face shares. Their
        // marking letters stand 0.002 high on the top face: the tolerance
        // stays below half of that. The library's 0805, 1206, 1812 and 2512
        // are the same body at other sizes (closed as well); DRAW's check of
        // each written part takes most of a minute, so two stand for them.
        {"0603 (90 faces)", "0603_SMD.stp", true, 0.001},
        {"VC0603 (90 faces)", "VC0603_SMD.stp", true, 0.001},
        // Each lead's outer side has a flat 0.011 high between its two
        // bends that folds back: the upper bend ends below where the lower
        // one starts, so the flat, its neighbours' sides and the lead's side
        // face run within 0.0005 of each other there.
        {"MSOP-10 (157 faces)", "MSOP_10.stp", true, 0.01},
        // The body's top edge has a fillet strip 0.0035 wide, which each
        // lead cuts down to 0.0017 where it leaves the body: the lead's top
        // and the body's top run along each other within the tolerance.
        {"SOT-96 (141 faces)", "SOT_96.stp", true, 0.01},
        // A resistor whose end caps' planar faces round their corners by
        // arcs of 0.04 in loops 6 long, arcs that the fillets share.
        {"2225 (52 faces)", "2225_SMD.stp", true, 0.001},
        // An inductor whose drum's band goes all the way round its cylinder:
        // its loop runs up the seam and down again.
        {"RLF-7030 (72 faces)", "RLF_7030.stp", true, 0.01},
    };
    for (const RealSolid& solid : solids) {
        SCOPED_TRACE(solid.name);
        const std::string source = std::string(solid.fromStep ? kIdf : kPetsc) + solid.path;
        if (!std::filesystem::exists(source))
            GTEST_SKIP() << "missing " << source << ": install the test packages (tools/install-deps.sh test)";
        const std::string path =
            solid.fromStep ? SolidFromStep(source, folder.Path(std::string(solid.path) + ".igs"), folder) : source;
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile reader;
        std::unique_ptr<CGroupList> list(reader.Import(path.c_str()));
        ASSERT_NE(list, nullptr);
        const auto start = std::chrono::steady_clock::now();
        const CMSBO model(*list, solid.tolerance);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        RecordProperty(std::string(solid.path) + "-seconds", std::to_string(seconds));
        EXPECT_EQ(model.GetNodes()->CountFreeEdges(), 0) << seconds << " s";
        ExpectReadBackAsOneSolid(model, (std::string(solid.path) + "-written.igs").c_str());
    }
}

TEST_F(IgesSolidSewingTest, LongPartAtAFineToleranceIsWrittenWithEveryFace)
{
    // hammer.iges is 16,000 long: its loops are about 560,000 long. Chords
    // of half the tolerance gave the model hundreds of millions of points
    // at 0.01 (it held 7.9 GB and kept growing); at 1 it took 1.1 million.
    // Its chords are bounded: the model stays small, and the part written
    // as a solid is read back with all its faces in the box of the part.
    const std::string path = "/usr/share/opencascade/data/iges/hammer.iges";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "missing " << path << ": install occt-misc (tools/install-deps.sh test)";
    constexpr double kPartSewingTol = 0.01;
    constexpr int kFaces = 45;
    CIGSFile reader;
    std::unique_ptr<CGroupList> part(reader.Import(path.c_str()));
    ASSERT_NE(part, nullptr);
    const CBox3D box = part->GetBoundingBox();
    const CMSBO model(*part, kPartSewingTol);
    ASSERT_EQ(model.GetFaceCount(), kFaces);
    // The chords' bound, and as many again for the points where the loops
    // bend.
    EXPECT_LE(model.GetLoopPointCount(), 2 * msbo::LOOP_CHORD_POINTS);
    EXPECT_LE(model.GetNodes()->GetCount(), model.GetLoopPointCount());
    for (int i = 0; i < kFaces; ++i)
        EXPECT_GT(model.CountLoopEdgeUses(i, 0), 0) << "face " << i;
    const std::string written = folder.Path("hammer-solid.igs");
    CIGSFile writer;
    ASSERT_TRUE(writer.Export(written.c_str(), const_cast<CMSBO*>(&model)));
    CIGSFile back;
    std::unique_ptr<CGroupList> read(back.Import(written.c_str()));
    ASSERT_NE(read, nullptr);
    const CBox3D readBox = read->GetBoundingBox();
    for (const auto& [got, want] : {std::pair{readBox.xmin, box.xmin}, {readBox.xmax, box.xmax},
                                    {readBox.ymin, box.ymin}, {readBox.ymax, box.ymax},
                                    {readBox.zmin, box.zmin}, {readBox.zmax, box.zmax}})
        EXPECT_NEAR(got, want, kPartSewingTol);
    const std::unique_ptr<CGeoArray> faces(read->CollectKindOf(RUNTIME_CLASS(CSurface)));
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->GetSize(), kFaces);
    faces->RemoveAll(); // the surfaces belong to the part read
}

} // namespace
