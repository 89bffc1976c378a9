// The 3D results of a pass schedule: position volumes, the length
// iteration, the groups "3D-Products" and "3D-Segments", cancelling, and
// the row caches restored after loading.
#include <gtest/gtest.h>

#include "PassArchiveSupport.h"
#include "Plan3DTestSupport.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace plan3d_test;

namespace {

// Escape is held down from the given poll on; the question is answered Yes.
class CEscapeAfter : public IHostHooks {
public:
    explicit CEscapeAfter(int polls) : m_polls(polls) {}
    // The key is compared before the counter is raised, so queries for other keys do not count as
    // polls. With m_polls = 3 the first three Escape queries return 0 and the fourth returns
    // 0x8000, the high bit that means "down". The counter is not set back, so the key stays down
    // from then on.
    short GetAsyncKeyState(int key) override { return key == VK_ESCAPE && ++m_calls > m_polls ? short(0x8000) : 0; }
    int m_polls;
    int m_calls = 0;
};

// Replaces the global host hooks and the message box service for as long as the object lives. The
// order of the members matters: boxScope refers to boxes and previous is initialised with the
// address of hooks, so both targets are declared first and destroyed last.
struct SCancelScope {
    CEscapeAfter hooks;
    CRecordingMessageBoxService boxes;
    IHostHooks* previous;
    CMessageBoxServiceScope boxScope{boxes};
    explicit SCancelScope(int polls) : hooks(polls), previous(SetHostHooks(&hooks))
    {
        // g_Progress is shared by the whole process, so it is reset here and again in the
        // destructor; otherwise a cancel from one case could carry over into the next build.
        g_Progress.Command(PROGRESS_RESET);
        for (int i = 0; i < 20; ++i)
            boxes.QueueAnswer(IDYES);
    }
    // The body runs before the members are destroyed, so the previous hooks are back in place
    // while hooks still exists. Without that the global pointer would refer to a dead object.
    ~SCancelScope()
    {
        SetHostHooks(previous);
        g_Progress.Command(PROGRESS_RESET);
    }
};

// Copies the pointers only, in list order; they are valid as long as the group list keeps its
// members. The cast is unchecked, so the list must hold CGeo objects. An empty list gives an empty
// vector.
std::vector<CGeo*> Members(const CGroupList& list)
{
    std::vector<CGeo*> out;
    POSITION pos = list.GetMembers().GetHeadPosition();
    while (pos)
        out.push_back(static_cast<CGeo*>(list.GetMembers().GetNext(pos)));
    return out;
}

bool AnyRowCache(const CKaliberplan& plan)
{
    for (int i = 0; i < plan.GetRowCount(); ++i)
        for (int selector : kGeometrySelectors)
            if (plan.GetRow(i).GetCachedGeometry(selector))
                return true;
    return false;
}

// The counts are asserted first because the loops index b with the sizes of a. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void ExpectSameNet(const CBezSurf& a, const CBezSurf& b, double tol)
{
    ASSERT_EQ(a.m_nU, b.m_nU);
    ASSERT_EQ(a.m_nV, b.m_nV);
    for (int i = 0; i < a.m_PatchCount; ++i) {
        const CPatch* p = a.GetPatch(i);
        const CPatch* q = b.GetPatch(i);
        ASSERT_EQ(p->GetCountU(), q->GetCountU());
        ASSERT_EQ(p->GetCountV(), q->GetCountV());
        for (int r = 0; r < p->GetCountV(); ++r)
            for (int c = 0; c < p->GetCountU(); ++c)
                EXPECT_LT(PointDistance(p->GetControlPoint(c, r), q->GetControlPoint(c, r)), tol);
    }
}

} // namespace

TEST(OutputGroups, TableNotCalculatedGivesNothing)
{
    auto plan = RoundPlan(5, {0.5, 0.35, 0.25});
    // Only the flag is cleared and the rows stay. A table that exists but is not calculated is
    // refused, whereas an empty one is built on demand, as NewDocumentBuildsItsTableFirst shows.
    PlanFields(*plan).m_bTableCalculated = 0;
    EXPECT_EQ(plan->Build3DGroups(), 0);
    EXPECT_EQ(plan->Get3DProducts(), nullptr);
    EXPECT_EQ(plan->Get3DSegments(), nullptr);
    EXPECT_EQ(plan->Has3D(), 0);
}

TEST(OutputGroups, PrismVolumesAreAreaTimesLength)
{
    SRowPlan rp;
    auto row = rp.Row({0.0, 40.0, 30.0, 50.0}, {2000.0, 2000.0, 2000.0, 2000.0});
    row->ComputePositionVolumes();
    // The four sections are made with equal areas, so the value of position 1 serves for the
    // others too. The tolerance below is relative: an expected volume of 80000 may be off by 80.
    const double area = row->GetPosition(1)->GetSection()->m_dNominalArea;
    for (int j = 1; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(row->GetPosition(j)->m_dVolume, area * row->GetPosition(j)->m_dLength,
                    1e-3 * area * row->GetPosition(j)->m_dLength);
    }
}

TEST(OutputGroups, FivePassPlanBuildsTheGroupsAndMatchesTheVolumes)
{
    auto plan = RoundPlan(5, {0.5, 0.35, 0.25});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(plan->Build3DGroups(), 1);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    ASSERT_NE(plan->Get3DProducts(), nullptr);
    ASSERT_NE(plan->Get3DSegments(), nullptr);
    EXPECT_EQ(plan->Get3DProducts()->GetName(), CString("3D-Products"));
    EXPECT_EQ(plan->Get3DSegments()->GetName(), CString("3D-Segments"));
    // A product is itself a group, so the colour is checked on its members; a segment carries the
    // colour directly. COLORREF stores blue, green, red from the high byte down, which makes
    // 0x00FF00 green.
    for (CGeo* g : Members(*plan->Get3DProducts())) {
        static_cast<CGroup*>(g)->VisitMembers([](CGeo& s) {
            EXPECT_EQ(s.m_Color, COLORREF(0x00FF00));
            return true;
        });
    }
    for (CGeo* s : Members(*plan->Get3DSegments()))
        EXPECT_EQ(s->m_Color, COLORREF(0xFFFFFF));
    EXPECT_EQ(plan->Has3D(), 1);
    EXPECT_EQ(plan->IsBusy(), 0);
    EXPECT_GT(plan->Get3DTime(), 0);

    const int rows = plan->GetRowCount();
    const int N = plan->GetPassCount();
    const std::vector<CGeo*> products = Members(*plan->Get3DProducts());
    ASSERT_EQ(int(products.size()), rows);
    // Laid out side by side: row i at y = (rows - i) m + R, z stepping by
    // the stands' segment widths.
    const double m = std::ceil(1.1 * plan->GetRow(N).GetMaxWidth());
    // A greatest width of 25 would give m = ceil(27.5) = 28. With six rows, row 0 then lies at y =
    // 6 * 28 + R and row 5 at 28 + R.
    const double R = kRollDiameter / 2.0;
    // Starts one step of 120 before the origin, so the first row that passes CheckIndex is
    // expected at z = 0. A row that fails it keeps the z of the row before.
    double z = -120.0;
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(i);
        if (plan->CheckIndex(i))
            z += 120.0;
        const CBox3D box = products[size_t(i)]->GetBoundingBox();
        EXPECT_NEAR(0.5 * (box.ymin + box.ymax), (rows - i) * m + R, 0.5);
        EXPECT_NEAR(0.5 * (box.zmin + box.zmax), z, 0.5);
        EXPECT_NEAR(box.xmin, 0.0, 1e-6);
    }
    int stands = 0;
    // Counting starts at 1 because row 0 is the starting stock, which has no segment.
    for (int i = 1; i < rows; ++i)
        stands += plan->CheckIndex(i) ? 1 : 0;
    EXPECT_EQ(int(Members(*plan->Get3DSegments()).size()), stands);

    // Every earlier row holds the last row's volumes, expanded by its
    // thermal factor.
    double e = 0.0, k = 0.0, loss = 0.0;
    plan->GetStartingStock()->GetParameters(e, k, loss);
    CWalzprodukt& last = plan->GetRow(N);
    // The geometry is freed first so that the volumes come from newly made surfaces. The last row
    // has to be done before the loop, which reads its volumes as targets. The plan's caches change
    // here, so the checks of the groups come earlier.
    last.FreeGeometry();
    last.ComputePositionVolumes();
    for (int i = 0; i < N; ++i) {
        // The ratio of the linear expansion of row i to that of row N, cubed below for volumes.
        // With e = 0.015, k = 0.0015 and N = 5, row 0 gives 1.015 / 1.0135, about 1.00148, and a
        // volume factor of about 1.00445.
        const double lin = (1.0 + e - i * k / N) / (1.0 + e - k);
        CWalzprodukt& row = plan->GetRow(i);
        row.FreeGeometry();
        row.ComputePositionVolumes();
        for (int j = 2; j < row.GetPositionCount(); ++j) {
            SCOPED_TRACE(testing::Message() << "row " << i << " position " << j);
            const double target = last.GetPosition(j)->m_dVolume * lin * lin * lin;
            EXPECT_NEAR(row.GetPosition(j)->m_dVolume / target, 1.0, 1e-4);
        }
    }
}

TEST(OutputGroups, NewDocumentBuildsItsTableFirst)
{
    auto plan = RoundPlan(3, {0.5, 0.35}, 5.0, false);
    // Confirms the premise: with false as its last argument RoundPlan leaves the table empty, so
    // the rows seen below come from Build3DGroups.
    ASSERT_TRUE(PlanFields(*plan).m_passTable.empty());
    EXPECT_EQ(plan->Build3DGroups(), 1);
    EXPECT_EQ(plan->IsTableCalculated(), 1);
    EXPECT_EQ(plan->GetRowCount(), plan->GetPassCount() + 1);
    ASSERT_NE(plan->Get3DProducts(), nullptr);
}

TEST(OutputGroups, CancelLeavesNoGroupsAndNoCaches)
{
    // The first poll comes after the last row's volumes, the next ones after
    // each row of the iteration, then after each group member.
    for (int polls : {1, 3, 8}) {
        SCOPED_TRACE(polls);
        auto plan = RoundPlan(5, {0.5, 0.35, 0.25});
        // Created after the plan, so that polls made while the plan is set up would not count.
        // Escape is first seen at poll polls + 1, here the 2nd, 4th and 9th.
        SCancelScope cancel(polls);
        EXPECT_EQ(plan->Build3DGroups(), 0);
        // A return of 0 alone could also mean a refused table; this tells the two apart.
        EXPECT_EQ(plan->WasCancelled(), 1);
        EXPECT_EQ(plan->Get3DProducts(), nullptr);
        EXPECT_EQ(plan->Get3DSegments(), nullptr);
        EXPECT_FALSE(AnyRowCache(*plan));
    }
}

TEST(OutputGroups, StoredGroupsRestoreTheRowCaches)
{
    auto plan = RoundPlan(5, {0.5, 0.35, 0.25});
    ASSERT_EQ(plan->Build3DGroups(), 1);
    const pass_archive::Bytes bytes = pass_archive::StoreRecord(*plan);
    CKaliberplan read;
    pass_archive::LoadRecord(read, bytes);
    ASSERT_EQ(read.Has3D(), 1);
    for (int i = 0; i < plan->GetRowCount(); ++i) {
        for (int selector : {9, 5, 6, 10}) {
            SCOPED_TRACE(testing::Message() << "row " << i << " kind " << selector);
            const CBezSurf* built = Surface(plan->GetRow(i).GetCachedGeometry(selector));
            const CBezSurf* restored = Surface(read.GetRow(i).GetCachedGeometry(selector));
            // A surface may be absent for a row and kind, but then it must be absent on both
            // sides.
            ASSERT_EQ(built != nullptr, restored != nullptr);
            if (!built)
                continue;
            ExpectSameNet(*built, *restored, 1e-9);
            // Its parameters run over its own patches, as the built one's
            // do: it is evaluated and meshed where the built one is.
            const CBox2D pb = built->GetParamBounds();
            const CBox2D pr = restored->GetParamBounds();
            EXPECT_NEAR(pr.xmin, pb.xmin, 1e-9);
            EXPECT_NEAR(pr.xmax, pb.xmax, 1e-9);
            EXPECT_NEAR(pr.ymin, pb.ymin, 1e-9);
            EXPECT_NEAR(pr.ymax, pb.ymax, 1e-9);
            for (const double f : {0.25, 0.5, 0.75}) {
                // Three points on the diagonal of the parameter box. With u from 0 to 4 and v from
                // 0 to 2, f = 0.25 gives (1, 0.5).
                const double uv[2] = {pr.xmin + f * (pr.xmax - pr.xmin), pr.ymin + f * (pr.ymax - pr.ymin)};
                CVertex p, q;
                built->EvaluateAtUV(p, uv);
                restored->EvaluateAtUV(q, uv);
                EXPECT_LT(PointDistance(p, q), 1e-6) << f;
            }
        }
    }
}

TEST(OutputGroups, TooFewStoredSurfacesDropThe3DResults)
{
    auto plan = RoundPlan(5, {0.5, 0.35, 0.25});
    ASSERT_EQ(plan->Build3DGroups(), 1);
    // One row's product goes missing from the stored group.
    POSITION pos = plan->Get3DProducts()->GetMembers().GetTailPosition();
    // Deleting the object does not unlink it, so the entry is removed as well; otherwise storing
    // the plan would follow a dangling pointer. The member is fetched before RemoveAt, which
    // invalidates pos.
    delete static_cast<CGeo*>(plan->Get3DProducts()->GetMembers().GetAt(pos));
    plan->Get3DProducts()->GetMembers().RemoveAt(pos);
    const pass_archive::Bytes bytes = pass_archive::StoreRecord(*plan);
    CKaliberplan read;
    pass_archive::LoadRecord(read, bytes);
    // One missing product is enough to drop both groups and the row caches; nothing is restored in
    // part.
    EXPECT_EQ(read.Has3D(), 0);
    EXPECT_EQ(read.Get3DProducts(), nullptr);
    EXPECT_EQ(read.Get3DSegments(), nullptr);
    EXPECT_FALSE(AnyRowCache(read));
    // The next build makes them again.
    EXPECT_EQ(read.Build3DGroups(), 1);
}

TEST(OutputGroups, LengthStepsAreSecantStepsOfAtMostFivePercent)
{
    struct Case {
        const char* name;
        int iteration;
        // Current length v, its volume V and the target volume T, followed by the length and
        // volume of the step before. Iteration 0 has no previous step, so its last two inputs are
        // 0.
        double v, V, T, vPrev, VPrev, expected;
    };
    // First step: 40 * 1000 / 800 = 50, a change of 25 % that is not capped. Secant step: (40 -
    // 39.5) / (1000 - 990) * 10 = 0.5, giving 40.5. The capped cases would move by +1000 and -990
    // and are held to 5 % of 40, which is 2. In the last case the volumes differ by 1e-7, too
    // little to divide by, and the length stays.
    const Case cases[] = {
        {"first: scaled to the target", 0, 40.0, 800.0, 1000.0, 0.0, 0.0, 50.0},
        {"secant step", 1, 40.0, 1000.0, 1010.0, 39.5, 990.0, 40.0 + 0.5 * 10.0 / 10.0},
        {"capped at 5 %", 1, 40.0, 1000.0, 2000.0, 39.0, 999.0, 42.0},
        {"capped downwards", 1, 40.0, 1000.0, 10.0, 39.0, 999.0, 38.0},
        {"volume unchanged within 1e-6", 1, 40.0, 1000.0, 1100.0, 39.0, 1000.0 - 1e-7, 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CKaliberplan::NextPositionLength(c.iteration, c.v, c.V, c.T, c.vPrev, c.VPrev), c.expected, 1e-12);
    }
}

TEST(OutputGroups, PassesWithoutAStandShareThePreviousPlace)
{
    // Two passes in the first stand: pass 2 opens no stand.
    auto plan = RoundPlan(4, {0.5, 0.35}, 5.0, false);
    // Has to be set before BuildPassTable, which is why the plan is made without a table.
    PlanFields(*plan).m_nFirstStandPassCount = 2;
    ASSERT_EQ(plan->BuildPassTable(), 1);
    plan->Recalculate();
    ASSERT_FALSE(plan->CheckIndex(2));
    ASSERT_EQ(plan->Build3DGroups(), 1);
    const std::vector<CGeo*> products = Members(*plan->Get3DProducts());
    ASSERT_EQ(int(products.size()), plan->GetRowCount());
    const auto midZ = [&](int i) {
        const CBox3D b = products[size_t(i)]->GetBoundingBox();
        return 0.5 * (b.zmin + b.zmax);
    };
    EXPECT_NEAR(midZ(2), midZ(1), 1e-6);
    EXPECT_NEAR(midZ(3), midZ(1) + 120.0, 1e-6);
    int stands = 0;
    for (int i = 1; i < plan->GetRowCount(); ++i)
        stands += plan->CheckIndex(i) ? 1 : 0;
    EXPECT_EQ(int(Members(*plan->Get3DSegments()).size()), stands);
    // Row 0 and pass 2 open no stand: with five rows, three segments remain.
    EXPECT_EQ(stands, plan->GetRowCount() - 2);
}

TEST(OutputGroups, LowerSegmentOnlyForAFlaggedLastRow)
{
    struct Case {
        const char* name;
        int flaggedRow; // -1: none; else the row whose section carries the flag
        int extra;
    };
    // The plan has rows 0 to 3, so row 3 is the last. The flag on row 2 shows that an earlier row
    // adds no segment.
    for (const Case& c : {Case{"no flags", -1, 0}, Case{"last row", 3, 1}, Case{"earlier row", 2, 0}}) {
        SCOPED_TRACE(c.name);
        auto plan = RoundPlan(3, {0.5, 0.35});
        if (c.flaggedRow >= 0)
            plan->GetPosition(c.flaggedRow, 2)->GetSection()->m_nFlags |= SECTION_PROFILE_B;
        ASSERT_EQ(plan->Build3DGroups(), 1);
        int stands = 0;
        for (int i = 1; i < plan->GetRowCount(); ++i)
            stands += plan->CheckIndex(i) ? 1 : 0;
        const std::vector<CGeo*> segments = Members(*plan->Get3DSegments());
        ASSERT_EQ(int(segments.size()), stands + c.extra);
        if (c.extra) {
            // The lower segment is the last row's side A, mirrored in x = 0:
            // it lies at x <= 0 where the others lie at x >= 0.
            EXPECT_LE(segments.back()->GetBoundingBox().xmax, 1e-6);
            // The lower segment is appended last, so the front one still belongs to the ordinary
            // segments.
            EXPECT_GE(segments.front()->GetBoundingBox().xmin, -1e-6);
            EXPECT_NE(plan->GetRow(3).GetCachedGeometry(10), nullptr);
        }
    }
}
