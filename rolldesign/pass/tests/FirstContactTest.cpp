// The first contact of stock and roll on surfaces built here. The stock of
// every row is a flat bar quarter whose lower face lies, once the
// calculation has laid it in front of the roll, in the plane y = rc; the
// kept span of every segment is a cylinder strip of radius 90 about the
// roll axis covering the angles 0.2 to 0.85 on the entry side. The strip
// crosses the plane while its trailing edge lies beyond the crossing angle
// acos(rc / 90), so the search ends at 0.85 - acos(rc / 90).
#include "rolldesign/pass/FirstContact.h"

#include "exchange/stl/CSTLFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "Plan3DTestSupport.h"
#include "geometry/containers/CGroup.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace {

constexpr double kRollRadius = 100.0;
constexpr double kStockDiameter = 40.0; // the round section of every row: W
constexpr double kFront = 100.0;        // length of position 1: the front length F
constexpr double kBarHalfY = 30.0;      // the bar quarter's extent along y
constexpr double kBarHalfZ = kStockDiameter / 2.0;
constexpr double kRc = kRollRadius - kStockDiameter / 2.0;
constexpr double kSegmentRadius = 90.0;
constexpr double kSegmentMissRadius = 70.0; // below the stock: never meets
constexpr double kSpanAngles[3] = {0.0, 0.2, 0.85}; // the dropped span, then the kept one
constexpr double kSpanZ[3] = {-40.0, -28.0, -2.0};
constexpr double kBaseAngle = 0.05;
constexpr double kUntouched = 7.0; // result values a pass must not reach
constexpr double kAngleTol = 0.002; // bisection width and mesh chords
constexpr double kBarMeshTol = 0.05;   // triangulation of the bar written as STL
constexpr double kBarMeshLength = 2.0;
constexpr double kFileTol = 1e-4;      // single-precision coordinates of STL files

// The angle the search should find with the stock's lower face at y.
double ExpectedAngle(double y)
{
    return kSpanAngles[2] - std::acos(y / kSegmentRadius);
}

// The quarter y in [0, a], z in [-b, 0] of a bar along x of length
// kFront: its face z = -b, then its face y = a (two patches in v).
std::unique_ptr<CBezSurf> BarQuarter(double a, double b)
{
    CPatch patches[2] = {CPatch(2, 2), CPatch(2, 2)};
    const CVertex net[2][2][2] = {
        {{{0, 0, -b}, {kFront, 0, -b}}, {{0, a, -b}, {kFront, a, -b}}},
        {{{0, a, -b}, {kFront, a, -b}}, {{0, a, 0}, {kFront, a, 0}}},
    };
    for (int p = 0; p < 2; ++p)
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                patches[p].SetControlPoint(col, row, net[p][row][col]);
    const double ku[] = {0.0, 1.0};
    const double kv[] = {0.0, 1.0, 2.0};
    return std::make_unique<CBezSurf>(patches, 1, 2, ku, kv, nullptr, "Stock");
}

// A cylinder piece about the z axis, point (-r sin t, r cos t, z): 2 x 2
// patches, cubic arcs over kSpanAngles in u, straight over kSpanZ in v.
std::unique_ptr<CBezSurf> SegmentStrip(double r)
{
    CPatch patches[4] = {CPatch(4, 2), CPatch(4, 2), CPatch(4, 2), CPatch(4, 2)};
    auto point = [r](double t, double z) { return CVertex(-r * std::sin(t), r * std::cos(t), z); };
    auto tangent = [](double t) { return CVektor(-std::cos(t), -std::sin(t), 0.0); };
    for (int iv = 0; iv < 2; ++iv) {
        for (int iu = 0; iu < 2; ++iu) {
            const double t0 = kSpanAngles[iu];
            const double t1 = kSpanAngles[iu + 1];
            const double k = r * 4.0 / 3.0 * std::tan((t1 - t0) / 4.0);
            for (int row = 0; row < 2; ++row) {
                const double z = kSpanZ[iv + row];
                const CVertex net[4] = {point(t0, z), point(t0, z) + k * tangent(t0), point(t1, z) - k * tangent(t1),
                                        point(t1, z)};
                for (int c = 0; c < 4; ++c)
                    patches[iu + 2 * iv].SetControlPoint(c, row, net[c]);
            }
        }
    }
    const double ku[] = {0.0, 1.0, 2.0};
    const double kv[] = {0.0, 1.0, 2.0};
    return std::make_unique<CBezSurf>(patches, 2, 2, ku, kv, nullptr, "Segment");
}

// A plan of the given passes with valid 3D results: every row holds two
// positions of the round stock section, the bar quarter as its product
// surface and (passes only) the segment strip; the records carry the
// base angle and results that a pass must overwrite.
std::unique_ptr<CKaliberplan> ContactPlan(int passes, int mode = 0)
{
    auto plan = std::make_unique<CKaliberplan>();
    auto dims = std::make_unique<CWalzenabmessung>();
    dims->m_values[ROLL_DIAMETER] = 2.0 * kRollRadius;
    plan->SetRollDimensionValues(std::move(dims));
    PlanFields(*plan).m_bHasPlan = 1;
    PlanFields(*plan).m_bTableCalculated = 1;
    PlanFields(*plan).m_bHas3D = 1;
    PlanFields(*plan).m_nPassCount = WORD(passes);
    PlanFields(*plan).m_nFirstStandPassCount = WORD(mode);
    const CKreis round(PI * kBarHalfZ * kBarHalfZ);
    const std::unique_ptr<CBezSurf> stock = BarQuarter(kBarHalfY, kBarHalfZ);
    const std::unique_ptr<CBezSurf> segment = SegmentStrip(kSegmentRadius);
    for (int i = 0; i <= passes; ++i) {
        auto row = std::make_unique<CWalzprodukt>();
        row->AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, &round));
        row->AddPosition(std::make_unique<CWalzposition>(kFront, 1.0, &round));
        row->SetCachedGeometry(5, *stock);
        if (i > 0)
            row->SetCachedGeometry(6, *segment);
        CErstkontakt& record = *row->GetErstkontakt();
        record.m_values[CONTACT_BASE_ANGLE] = kBaseAngle * (i + 1);
        record.m_values[CONTACT_RESULT_ANGLE] = kUntouched;
        record.m_values[CONTACT_RESULT_SHIFT] = kUntouched;
        PlanFields(*plan).m_passTable.push_back(std::move(row));
    }
    return plan;
}

const CErstkontakt& Record(const CKaliberplan& plan, int row)
{
    return *plan.GetRow(row).GetErstkontakt();
}

double ContactAngle(const CKaliberplan& plan, int row)
{
    return Record(plan, row).m_values[CONTACT_RESULT_ANGLE];
}

void ExpectUntouched(const CKaliberplan& plan, int row)
{
    EXPECT_EQ(Record(plan, row).m_values[CONTACT_RESULT_ANGLE], kUntouched);
    EXPECT_EQ(Record(plan, row).m_values[CONTACT_RESULT_SHIFT], kUntouched);
}


// The whole bar of half sizes a along y and b along z over x in [0,
// kFront], as our STL writer writes a stock body: the four quarters of its
// side faces and of its end caps, triangulated, turned by the matrix.
void WriteWholeBar(const std::string& path, double a, double b, const CTransMatrix& turn)
{
    CGroupList bar(CString("Bar"));
    for (const double sy : {1.0, -1.0}) {
        for (const double sz : {1.0, -1.0}) {
            const double y = sy * a;
            const double z = sz * b;
            auto add = [&bar](const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11) {
                bar.GetMembers().AddTail(new CBezSurf(p00, p10, p01, p11, CString("Face")));
            };
            add(CVertex(0, 0, z), CVertex(kFront, 0, z), CVertex(0, y, z), CVertex(kFront, y, z));
            add(CVertex(0, y, 0), CVertex(kFront, y, 0), CVertex(0, y, z), CVertex(kFront, y, z));
            for (const double x : {0.0, kFront})
                add(CVertex(x, 0, 0), CVertex(x, y, 0), CVertex(x, 0, z), CVertex(x, y, z));
        }
    }
    bar.Transform(turn);
    bar.Triangulate(CTriParams(kBarMeshTol, kBarMeshLength, 1));
    CSTLFile out(CString(path.c_str()), 1);
    ASSERT_EQ(out.Export(&bar), 1);
}

CTransMatrix Turned(const CVektor& axis, double angle)
{
    CTransMatrix m;
    m.ApplyRotation(axis, angle);
    return m;
}

// The orientations in which a stock body may lie in its file.
struct SLying {
    const char* what;
    CVektor axis;
    double angle;
};
const SLying kLyings[] = {
    {"along x", CVektor(0, 0, 1), 0.0},
    {"along y", CVektor(0, 0, 1), -PI / 2.0},
    {"along z", CVektor(0, 1, 0), -PI / 2.0},
};

class FirstContactTest : public ::testing::Test {
protected:
    // A cancel stays with the progress reporter until its next reset.
    void TearDown() override { g_Progress.Command(PROGRESS_RESET); }
    ScratchFolder m_folder{"FirstContactTest"};
    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_scope{m_boxes};
};

} // namespace

TEST(FirstContactNumbers, LargestAngleStepsAndSegmentRows)
{
    // R = 185 and a stock width of 60.7.
    const double alpha0 = FirstContactMaxAngle(185.0, 60.7);
    EXPECT_NEAR(alpha0, std::acos((185.0 - 30.35) / 185.0), 1e-15);
    EXPECT_NEAR(alpha0, 0.580942, 1e-6);
    EXPECT_NEAR(FirstContactStepCount(alpha0), 9.18, 0.005);

    const struct {
        const char* what;
        double radius, width;
    } unusable[] = {
        {"no width", 185.0, 0.0},
        {"negative width", 185.0, -5.0},
        {"stock beyond the roll's far side", 185.0, 740.5},
        {"no roll", 0.0, 60.7},
        {"not a number", 185.0, std::nan("")},
    };
    for (const auto& c : unusable) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FirstContactMaxAngle(c.radius, c.width), 0.0);
    }
    // rc down to -R still gives an angle.
    EXPECT_NEAR(FirstContactMaxAngle(185.0, 370.0), PI / 2.0, 1e-15);
    EXPECT_NEAR(FirstContactMaxAngle(185.0, 740.0), PI, 1e-15);

    const struct {
        int mode;
        int rows[5]; // passes 1 to 5
    } modes[] = {
        {0, {1, 2, 3, 4, 5}},
        {1, {1, 2, 3, 4, 5}},
        {2, {1, 1, 2, 3, 4}},
        {3, {1, 1, 1, 2, 3}},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        for (int p = 1; p <= 5; ++p)
            EXPECT_EQ(FirstContactSegmentRow(p, m.mode), m.rows[p - 1]) << "pass " << p;
    }
}

TEST_F(FirstContactTest, AngleAndDisplacementOfAPass)
{
    std::unique_ptr<CKaliberplan> plan = ContactPlan(1);
    ASSERT_DOUBLE_EQ(plan->GetRow(0).GetMaxWidth(), kStockDiameter);
    // The front length adds the offset of the stock's position 1.
    constexpr double offset = 10.0;
    ASSERT_EQ(plan->GetRow(0).GetPosition(1)->SetValue(ID_OFFSET, offset), 1);
    plan->CalcFirstContact();

    const double a = ContactAngle(*plan, 1) - 2.0 * kBaseAngle; // row 1's base angle
    EXPECT_NEAR(a, ExpectedAngle(kRc), kAngleTol);
    EXPECT_NEAR(Record(*plan, 1).m_values[CONTACT_RESULT_SHIFT], a * kRc - (kFront + offset), 1e-9);
    ExpectUntouched(*plan, 0);

    const double alpha0 = FirstContactMaxAngle(kRollRadius, kStockDiameter);
    EXPECT_EQ(g_Progress.GetKind(), PROGRESS_KIND_FIRST_CONTACT);
    EXPECT_EQ(g_Progress.GetMax(), (int(FirstContactStepCount(alpha0)) + 3) * 1);
    EXPECT_FALSE(g_Progress.IsActive());
    ASSERT_EQ(m_boxes.GetBeeps().size(), 1u);
    EXPECT_EQ(m_boxes.GetBeeps()[0], 0u);
    EXPECT_TRUE(m_boxes.GetCalls().empty());
    // The cached surfaces keep their meshes.
    EXPECT_NE(plan->GetRow(0).GetCachedGeometry(5)->GetMesh(), nullptr);
}

TEST_F(FirstContactTest, HeightOffsetLowersTheStockUpTo100)
{
    const struct {
        const char* what;
        double offset;
        double lowerFace; // y of the stock's lower face
    } cases[] = {
        {"5 lowers the stock", 5.0, kRc - 5.0},
        {"100 is still used", 100.0, kRc - 100.0},
        {"above 100 is ignored", 100.5, kRc},
        {"below -100 is ignored", -150.0, kRc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CKaliberplan> plan = ContactPlan(1);
        plan->GetRow(1).GetErstkontakt()->m_values[CONTACT_HEIGHT_OFFSET] = c.offset;
        plan->CalcFirstContact();
        const double a = ContactAngle(*plan, 1) - 2.0 * kBaseAngle;
        if (c.lowerFace < kSegmentRadius * std::cos(kSpanAngles[2])) {
            EXPECT_EQ(a, 0.0); // the strip lies wholly above the face: never meets
        } else {
            EXPECT_NEAR(a, ExpectedAngle(c.lowerFace), kAngleTol);
        }
    }
}

TEST_F(FirstContactTest, MeshesThatNeverMeetKeepTheBaseAngle)
{
    std::unique_ptr<CKaliberplan> plan = ContactPlan(1);
    plan->GetRow(1).SetCachedGeometry(6, *SegmentStrip(kSegmentMissRadius));
    plan->CalcFirstContact();
    EXPECT_EQ(ContactAngle(*plan, 1), 2.0 * kBaseAngle);
    // Every test misses: hi halves from alpha0 until it is within 0.001 of
    // 0, and the last midpoint is half of it.
    double hi = FirstContactMaxAngle(kRollRadius, kStockDiameter);
    do
        hi /= 2.0;
    while (hi > 0.001);
    EXPECT_NEAR(Record(*plan, 1).m_values[CONTACT_RESULT_SHIFT], hi / 2.0 * kRc - kFront, 1e-9);
}

TEST_F(FirstContactTest, NothingHappensWithoutUsableResults)
{
    const struct {
        const char* what;
        void (*spoil)(CKaliberplan&);
    } cases[] = {
        {"no 3D results", [](CKaliberplan& p) { PlanFields(p).m_bHas3D = 0; }},
        {"no stock width",
         [](CKaliberplan& p) {
             const CKreis nothing(0.0);
             p.GetRow(0).SetPositionSection(0, std::make_unique<CKreis>(nothing));
             p.GetRow(0).SetPositionSection(1, std::make_unique<CKreis>(nothing));
         }},
        {"stock beyond the roll's far side",
         [](CKaliberplan& p) { p.GetRollDimensions()->m_values[ROLL_DIAMETER] = kStockDiameter / 2.0 - 1.0; }},
        {"no roll dimensions", [](CKaliberplan& p) { p.SetRollDimensionValues(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CKaliberplan> plan = ContactPlan(2);
        c.spoil(*plan);
        plan->CalcFirstContact();
        ExpectUntouched(*plan, 1);
        ExpectUntouched(*plan, 2);
    }
    // A plan whose table has no rows.
    CKaliberplan empty;
    PlanFields(empty).m_bHas3D = 1;
    PlanFields(empty).m_nPassCount = 3;
    empty.CalcFirstContact();
    EXPECT_TRUE(m_boxes.GetBeeps().empty());
}

TEST_F(FirstContactTest, ProcessModesChooseTheSegmentRow)
{
    // Row 2's segment never meets the stock; the results go to the row
    // whose segment was used, with the base angle of the pass.
    const struct {
        int mode;
        bool secondPassOnRow1;
    } cases[] = {{0, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<CKaliberplan> plan = ContactPlan(2, c.mode);
        plan->GetRow(2).SetCachedGeometry(6, *SegmentStrip(kSegmentMissRadius));
        plan->CalcFirstContact();
        if (c.secondPassOnRow1) {
            EXPECT_NEAR(ContactAngle(*plan, 1), 3.0 * kBaseAngle + ExpectedAngle(kRc), kAngleTol);
            ExpectUntouched(*plan, 2);
        } else {
            EXPECT_NEAR(ContactAngle(*plan, 1), 2.0 * kBaseAngle + ExpectedAngle(kRc), kAngleTol);
            EXPECT_EQ(ContactAngle(*plan, 2), 3.0 * kBaseAngle);
        }
    }
}

TEST_F(FirstContactTest, ScannedStockIsTurnedCutToItsQuarterAndMatched)
{
    // The computed stock: the bar quarter's mesh as the calculation makes it.
    const std::unique_ptr<CBezSurf> quarter = BarQuarter(kBarHalfY, kBarHalfZ);
    quarter->Triangulate(CTriParams(FIRST_CONTACT_MESH_TOL, FIRST_CONTACT_MESH_LENGTH, FIRST_CONTACT_MESH_MIN_STEPS));
    CTrirep& computed = *quarter->GetMesh();
    computed.UpdateBoundingBox();

    // The same bar, and the bar with its section turned (its quarter is the
    // computed one mirrored across the quarter's diagonal), in every lying.
    const struct {
        const char* what;
        double a, b;
    } bars[] = {{"same section", kBarHalfY, kBarHalfZ}, {"section across", kBarHalfZ, kBarHalfY}};
    for (const auto& bar : bars) {
        for (const SLying& lying : kLyings) {
            SCOPED_TRACE(std::string(bar.what) + ", " + lying.what);
            const std::string path = m_folder.Path("bar.stl");
            WriteWholeBar(path, bar.a, bar.b, Turned(lying.axis, lying.angle));
            CSTLFile in(CString(path.c_str()), 0);
            std::unique_ptr<CTrirep> read(in.ImportMesh());
            ASSERT_NE(read, nullptr);
            const std::unique_ptr<CTrirep> stock = PrepareScannedStock(std::move(read), computed);
            ASSERT_NE(stock, nullptr);
            // Only the quarter's two side faces are left: no end cap, nothing
            // on the symmetry planes, nothing within 1 of the ends.
            const CBox3D box = stock->GetBoundingBox();
            EXPECT_NEAR(box.ymin, 0.0, kFileTol);
            EXPECT_NEAR(box.ymax, kBarHalfY, kFileTol);
            EXPECT_NEAR(box.zmin, -kBarHalfZ, kFileTol);
            EXPECT_NEAR(box.zmax, 0.0, kFileTol);
            EXPECT_GE(box.xmin, SCANNED_STOCK_END_MARGIN - kFileTol);
            EXPECT_LE(box.xmax, kFront - SCANNED_STOCK_END_MARGIN + kFileTol);
            EXPECT_GT(box.xmax - box.xmin, 0.9 * kFront);
            for (int i = 0; i < stock->GetTriangleCount(); ++i) {
                CVertex c[3];
                ASSERT_TRUE(stock->GetTriangles()->GetAt(i)->GetCornerPoints(c));
                const CVektor n = CrossProduct(c[1] - c[0], c[2] - c[0]);
                EXPECT_LT(std::fabs(n.x), 1e-6 * VectorLength(n)) << "an end face is left";
            }
        }
    }
}

TEST_F(FirstContactTest, StockFromAnStlFile)
{
    // A scanned bar thinner than the computed stock, so that its lower face
    // lies higher: whole, lying along z, and with its section across.
    constexpr double thinZ = 17.0;
    const struct {
        const char* what;
        double a, b;
        SLying lying;
    } cases[] = {
        {"along z", kBarHalfY, thinZ, kLyings[2]},
        {"section across, along y", thinZ, kBarHalfY, kLyings[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_folder.Path("stock.stl");
        WriteWholeBar(path, c.a, c.b, Turned(c.lying.axis, c.lying.angle));
        std::unique_ptr<CKaliberplan> plan = ContactPlan(1);
        *plan->GetRow(1).GetErstkontakt() = CErstkontakt(1, 0.0, kBaseAngle, CString(path.c_str()));
        plan->CalcFirstContact();
        const double a = ContactAngle(*plan, 1) - kBaseAngle;
        EXPECT_NEAR(a, ExpectedAngle(kRollRadius - thinZ), kAngleTol);
        EXPECT_GT(a, 0.0);
        EXPECT_LT(a, FirstContactMaxAngle(kRollRadius, kStockDiameter));
    }
}

TEST_F(FirstContactTest, UnreadableStlFileFallsBackSilently)
{
    const std::string empty = m_folder.Path("empty.stl");
    std::ofstream(empty).close();
    const std::string broken = m_folder.Path("broken.stl");
    std::ofstream(broken) << "solid broken\nfacet normal 0 0 1\nouter loop\nvertex 1 2\n";
    const std::string missing = m_folder.Path("missing.stl");
    for (const std::string& path : {empty, broken, missing}) {
        SCOPED_TRACE(path);
        std::unique_ptr<CKaliberplan> plan = ContactPlan(1);
        *plan->GetRow(1).GetErstkontakt() = CErstkontakt(1, 0.0, kBaseAngle, CString(path.c_str()));
        plan->CalcFirstContact();
        EXPECT_NEAR(ContactAngle(*plan, 1) - kBaseAngle, ExpectedAngle(kRc), kAngleTol);
    }
    EXPECT_TRUE(m_boxes.GetCalls().empty());
    // Read on its own, the broken file is reported.
    CSTLFile in(CString(broken.c_str()), 0);
    EXPECT_EQ(std::unique_ptr<CTrirep>(in.ImportMesh()), nullptr);
    EXPECT_FALSE(m_boxes.GetCalls().empty());
}

TEST_F(FirstContactTest, CancelStopsWithWhatTheInterruptedPassReached)
{
    // Escape is held; the n-th cancel question is answered Yes. Pass 1 asks
    // after its stock, after its segment and after every bisection step;
    // its first test (at alpha0 / 2, below the contact angle) meets, so
    // the second midpoint is 3 alpha0 / 4.
    const double alpha0 = FirstContactMaxAngle(kRollRadius, kStockDiameter);
    const int pass1Questions = 2 + int(std::ceil(FirstContactStepCount(alpha0)));
    const struct {
        const char* what;
        int yesAt;
    } cases[] = {
        {"after the stock of pass 1", 1},
        {"after the segment of pass 1", 2},
        {"in the first bisection step", 3},
        {"after the stock of pass 2", pass1Questions + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CKaliberplan> plan = ContactPlan(2);
        m_boxes.Clear();
        for (int i = 1; i < c.yesAt; ++i)
            m_boxes.QueueAnswer(IDNO);
        m_boxes.QueueAnswer(IDYES);
        CRecordingHostHooks hooks;
        hooks.SetKeyDown(VK_ESCAPE, true);
        {
            const CHostHooksScope scope(hooks);
            plan->CalcFirstContact();
        }
        EXPECT_EQ(int(m_boxes.GetCalls().size()), c.yesAt); // no question after the Yes
        EXPECT_EQ(m_boxes.GetBeeps().size(), 1u);
        EXPECT_EQ(plan->WasCancelled(), 1);
        ExpectUntouched(*plan, 2);
        if (c.yesAt <= 2) {
            ExpectUntouched(*plan, 1);
        } else if (c.yesAt == 3) {
            EXPECT_DOUBLE_EQ(ContactAngle(*plan, 1), 2.0 * kBaseAngle + 0.75 * alpha0);
            EXPECT_DOUBLE_EQ(Record(*plan, 1).m_values[CONTACT_RESULT_SHIFT], 0.75 * alpha0 * kRc - kFront);
        } else {
            EXPECT_NEAR(ContactAngle(*plan, 1) - 2.0 * kBaseAngle, ExpectedAngle(kRc), kAngleTol);
        }
    }
}

TEST_F(FirstContactTest, GeneratedPlanWithAStockBodyFromOurStlWriter)
{
    std::unique_ptr<CKaliberplan> plan = plan3d_test::RoundPlan(2, {0.7, 0.6});
    ASSERT_EQ(plan->Build3DGroups(), 1);
    const double alpha0 = FirstContactMaxAngle(plan3d_test::kRollDiameter / 2.0, plan->GetRow(0).GetMaxWidth());
    ASSERT_GT(alpha0, 0.0);
    plan->CalcFirstContact();
    for (int p = 1; p <= plan->GetPassCount(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_GT(ContactAngle(*plan, p), 0.0);
        EXPECT_LT(ContactAngle(*plan, p), alpha0);
    }

    // The whole stock body, written lying along z.
    std::unique_ptr<CGroupArray> body = plan->GetRow(0).BuildSurfaceGroup(15);
    ASSERT_NE(body, nullptr);
    body->Transform(Turned(CVektor(0, 1, 0), -PI / 2.0));
    body->Triangulate(CTriParams(kBarMeshTol, kBarMeshLength, 1));
    const std::string path = m_folder.Path("stock-body.stl");
    {
        CSTLFile out(CString(path.c_str()), 1);
        ASSERT_EQ(out.Export(body.get()), 1);
    }
    *plan->GetRow(1).GetErstkontakt() = CErstkontakt(1, 0.0, 0.0, CString(path.c_str()));
    plan->CalcFirstContact();
    EXPECT_GT(ContactAngle(*plan, 1), 0.0);
    EXPECT_LT(ContactAngle(*plan, 1), alpha0);
}
