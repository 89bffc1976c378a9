// The surface check of the roll segments on surfaces built here: a kinked
// pair of flat patches, a cylinder of radius 50 and a trimmed copy of the
// kinked pair, placed in the plan's segment group.
#include "rolldesign/pass/SurfaceCheck.h"

#include "Plan3DTestSupport.h"

#include "exchange/ReaderMessages.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CMarkArray.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kSide = 10.0;       // patch side of the kinked pair
constexpr double kKinkDegrees = 10.0;
constexpr double kCylinderRadius = 50.0;
constexpr double kCylinderHeight = 20.0;
constexpr int kGridPoints = 81;       // the 9 x 9 curvature samples of a patch
// Lines v = l / 8 that cross the knot rectangle's loop: 1/8 to 7/8 (the
// loop's own border lines lie inside it on one side only).
constexpr int kKinkLines = 7;

// Two bilinear patches side by side in u: the first in the plane z = 0,
// the second turned up about its joint line x = 10 by the angle.
std::unique_ptr<CBezSurf> KinkedPair(double degrees)
{
    const double a = degrees * DEG_TO_RAD;
    CPatch patches[2] = {CPatch(2, 2), CPatch(2, 2)};
    for (int j = 0; j < 2; ++j) {
        const double y = j * kSide;
        patches[0].SetControlPoint(0, j, CVertex(0.0, y, 0.0));
        patches[0].SetControlPoint(1, j, CVertex(kSide, y, 0.0));
        patches[1].SetControlPoint(0, j, CVertex(kSide, y, 0.0));
        patches[1].SetControlPoint(1, j, CVertex(kSide + kSide * std::cos(a), y, kSide * std::sin(a)));
    }
    const double ku[] = {0.0, 1.0, 2.0};
    const double kv[] = {0.0, 1.0};
    return std::make_unique<CBezSurf>(patches, 2, 1, ku, kv, nullptr, "Kinked");
}

// A quarter of the cylinder x^2 + y^2 = 50^2 as two cubic patches of 45
// degrees in u, straight along z in v; the normal Su x Sv points outward,
// so the u lines bend against it.
std::unique_ptr<CBezSurf> CylinderQuarter()
{
    const double step = PI / 4.0;
    const double k = 4.0 / 3.0 * std::tan(step / 4.0) * kCylinderRadius;
    CPatch patches[2] = {CPatch(4, 2), CPatch(4, 2)};
    for (int i = 0; i < 2; ++i) {
        const double f0 = i * step;
        const double f1 = f0 + step;
        const CVertex p0(kCylinderRadius * std::cos(f0), kCylinderRadius * std::sin(f0), 0.0);
        const CVertex p3(kCylinderRadius * std::cos(f1), kCylinderRadius * std::sin(f1), 0.0);
        const CVertex net[4] = {p0, p0 + k * CVektor(-std::sin(f0), std::cos(f0), 0.0),
                                p3 - k * CVektor(-std::sin(f1), std::cos(f1), 0.0), p3};
        for (int c = 0; c < 4; ++c) {
            patches[i].SetControlPoint(c, 0, net[c]);
            patches[i].SetControlPoint(c, 1, net[c] + CVektor(0.0, 0.0, kCylinderHeight));
        }
    }
    const double ku[] = {0.0, 1.0, 2.0};
    const double kv[] = {0.0, 1.0};
    return std::make_unique<CBezSurf>(patches, 2, 1, ku, kv, nullptr, "Cylinder");
}

// The kinked pair trimmed to the band 0.3 <= v <= 0.7 (the joint crosses
// it on the lines v = 3/8, 4/8, 5/8), or to u <= 0.9 (no joint inside).
std::unique_ptr<CBezSurf> TrimmedPair(bool band)
{
    auto s = KinkedPair(kKinkDegrees);
    CVertexArray loop;
    const double u1 = band ? 2.0 : 0.9;
    const double v0 = band ? 0.3 : 0.0;
    const double v1 = band ? 0.7 : 1.0;
    for (const CVertex& p : {CVertex(0, v0, 0), CVertex(u1, v0, 0), CVertex(u1, v1, 0), CVertex(0, v1, 0),
                             CVertex(0, v0, 0)})
        loop.Add(p);
    s->SetOuterTrimLoop(&loop);
    return s;
}

class SurfaceCheckTest : public ::testing::Test {
protected:
    // A cancel stays with the progress reporter until its next reset.
    void TearDown() override { g_Progress.Command(PROGRESS_RESET); }
    void SetUp() override
    {
        AfxGetLanguageStringTable().Set(IDS_SURFACE_CHECK_COUNT, "%d points found.");
        AfxGetLanguageStringTable().Set(IDS_SURFACE_CHECK_STATUS, "Checking");
        AfxGetLanguageStringTable().Set(IDS_PROGRESS_CANCEL, "Cancel?");
        PlanFields(m_plan).m_bHasPlan = 1;
        PlanFields(m_plan).m_bHas3D = 1;
        PlanFields(m_plan).m_p3DSegments = std::make_unique<CGroupList>(CString("3D-Segments"));
    }

    void AddSegment(std::unique_ptr<CGeo> surface) { m_plan.Get3DSegments()->GetMembers().AddTail(std::move(surface)); }

    int RowSize(int row) const { return int(m_plan.GetCheckResult()->GetAt(row)->GetSize()); }

    CKaliberplan m_plan;
    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_scope{m_boxes};
};

} // namespace

TEST_F(SurfaceCheckTest, RowsPerSurfaceAndMarkWithTheCountReported)
{
    AddSegment(KinkedPair(kKinkDegrees));
    AddSegment(CylinderQuarter());
    AddSegment(TrimmedPair(true));
    AddSegment(TrimmedPair(false));
    CMarkArray marks;
    marks.Add(CMarkitem(0x0000FF, ISO_KINK_U, 5.0, 15.0));   // degrees
    marks.Add(CMarkitem(0x00FF00, ISO_KINK_U, 15.0, 30.0));
    marks.Add(CMarkitem(0xFF0000, ISO_RADIUS_U, -55.0, -45.0)); // length units
    marks.Add(CMarkitem(0xFF00FF, ISO_RADIUS_U, 45.0, 55.0));
    marks.Add(CMarkitem(0x00FFFF, ISO_KINK_V, 5.0, 15.0));
    marks.Add(CMarkitem(0xFFFF00, 6, -1e9, 1e9));            // no such kind

    m_plan.CheckSurfaces(&marks);

    const CVertexMatrix* result = m_plan.GetCheckResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetSize(), 4 * 6);
    const struct {
        const char* what;
        int row;
        int expected;
    } cases[] = {
        {"kink of 10 degrees in [5, 15)", 0, kKinkLines},
        {"kink of 10 degrees not in [15, 30)", 1, 0},
        {"flat patches have no radius of 50", 2, 0},
        {"no v joints", 4, 0},
        {"unknown kind", 5, 0},
        {"cylinder: tangent joint is no kink", 6, 0},
        {"cylinder: radius -50 against the normal", 8, 2 * kGridPoints},
        {"cylinder: not with the positive sign", 9, 0},
        {"trimmed band: the joint on three lines", 12, 3},
        {"trimmed short of the joint", 18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RowSize(c.row), c.expected);
    }
    // The kink points lie on the joint u = 1, one per line v = l / 8.
    EXPECT_EQ(result->GetPoint(0, 0), CVertex(1, 0.125, 0));
    EXPECT_EQ(result->GetPoint(0, 6), CVertex(1, 0.875, 0));
    EXPECT_EQ(result->GetPoint(12, 0), CVertex(1, 0.375, 0));

    ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(m_boxes.GetCalls()[0].text, CString("172 points found."));
    EXPECT_EQ(m_boxes.GetCalls()[0].type & MB_ICONMASK, MB_ICONERROR);

    EXPECT_EQ(g_Progress.GetKind(), PROGRESS_KIND_SURFACE_CHECK);
    EXPECT_EQ(g_Progress.GetMax(), 4 * 6);
    EXPECT_EQ(g_Progress.GetStatusText(), CString("Checking"));
    EXPECT_FALSE(g_Progress.IsActive());
}

TEST_F(SurfaceCheckTest, NothingFoundShowsZeroWithTheInformationIcon)
{
    AddSegment(KinkedPair(kKinkDegrees));
    CMarkArray marks;
    marks.Add(CMarkitem(0, ISO_KINK_UV, 15.0, 30.0));
    m_plan.CheckSurfaces(&marks);
    ASSERT_NE(m_plan.GetCheckResult(), nullptr);
    EXPECT_EQ(m_plan.GetCheckResult()->GetSize(), 1);
    EXPECT_EQ(m_plan.GetCheckResult()->GetPointCount(), 0);
    ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(m_boxes.GetCalls()[0].text, CString("0 points found."));
    EXPECT_EQ(m_boxes.GetCalls()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
}

TEST_F(SurfaceCheckTest, EmptyMarkListDeletesThePreviousResultSilently)
{
    AddSegment(KinkedPair(kKinkDegrees));
    CMarkArray marks;
    marks.Add(CMarkitem(0, ISO_KINK_U, 5.0, 15.0));
    m_plan.CheckSurfaces(&marks);
    ASSERT_NE(m_plan.GetCheckResult(), nullptr);
    m_boxes.Clear();

    CMarkArray none;
    m_plan.CheckSurfaces(&none);
    EXPECT_EQ(m_plan.GetCheckResult(), nullptr);
    m_plan.CheckSurfaces(nullptr);
    EXPECT_EQ(m_plan.GetCheckResult(), nullptr);
    EXPECT_TRUE(m_boxes.GetCalls().empty());
}

TEST_F(SurfaceCheckTest, ACopiedOrAssignedPlanCarriesNoResult)
{
    AddSegment(KinkedPair(kKinkDegrees));
    CMarkArray marks;
    marks.Add(CMarkitem(0, ISO_KINK_U, 5.0, 15.0));
    m_plan.CheckSurfaces(&marks);
    ASSERT_NE(m_plan.GetCheckResult(), nullptr);
    const CKaliberplan copy(m_plan);
    EXPECT_EQ(copy.GetCheckResult(), nullptr);
    m_plan = CKaliberplan();
    EXPECT_EQ(m_plan.GetCheckResult(), nullptr);
}

TEST_F(SurfaceCheckTest, CancelLeavesNoResult)
{
    AddSegment(KinkedPair(kKinkDegrees));
    AddSegment(CylinderQuarter());
    CMarkArray marks;
    marks.Add(CMarkitem(0, ISO_KINK_U, 5.0, 15.0));
    marks.Add(CMarkitem(0, ISO_RADIUS_U, -55.0, -45.0));
    m_plan.CheckSurfaces(&marks);
    ASSERT_NE(m_plan.GetCheckResult(), nullptr);
    m_boxes.Clear();

    // Escape held: the first question is answered No, the second Yes.
    CRecordingHostHooks hooks;
    hooks.SetKeyDown(VK_ESCAPE, true);
    m_boxes.QueueAnswer(IDNO);
    m_boxes.QueueAnswer(IDYES);
    {
        const CHostHooksScope scope(hooks);
        m_plan.CheckSurfaces(&marks);
    }
    EXPECT_EQ(m_plan.GetCheckResult(), nullptr);
    EXPECT_EQ(m_plan.WasCancelled(), 1);
    ASSERT_EQ(m_boxes.GetCalls().size(), 2u); // the two questions, no count
    for (const auto& call : m_boxes.GetCalls()) {
        EXPECT_EQ(call.type & MB_TYPEMASK, MB_YESNO);
        EXPECT_EQ(call.text, CString("Cancel?\nChecking"));
    }
    EXPECT_FALSE(g_Progress.IsActive());

    // The next check starts afresh.
    m_boxes.Clear();
    m_plan.CheckSurfaces(&marks);
    EXPECT_EQ(m_plan.WasCancelled(), 0);
    ASSERT_NE(m_plan.GetCheckResult(), nullptr);
    EXPECT_EQ(m_plan.GetCheckResult()->GetSize(), 4);
}

TEST_F(SurfaceCheckTest, SegmentsOfAGeneratedPlan)
{
    std::unique_ptr<CKaliberplan> plan = plan3d_test::RoundPlan(2, {0.7, 0.6});
    ASSERT_EQ(plan->Build3DGroups(), 1);
    std::vector<int> patches;
    plan->Get3DSegments()->VisitMembers([&patches](CGeo& g) {
        if (g.IsSurface())
            patches.push_back(g.GetPatchCount());
        return true;
    });
    ASSERT_FALSE(patches.empty());
    CMarkArray marks;
    marks.Add(CMarkitem(0, ISO_KINK_UV, 0.0, 180.0));
    marks.Add(CMarkitem(0, ISO_RADIUS_UV, -1e300, 1e300)); // every sample, once per direction
    plan->CheckSurfaces(&marks);
    const CVertexMatrix* result = plan->GetCheckResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetSize(), INT_PTR(2 * patches.size()));
    for (size_t s = 0; s < patches.size(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(result->GetAt(INT_PTR(2 * s + 1))->GetSize(), 2 * kGridPoints * patches[s]);
    }
    ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
    EXPECT_EQ(m_boxes.GetCalls()[0].type & MB_ICONMASK, MB_ICONERROR);
}
