// Plans of more passes than the roll dimensions have stands: the passes of
// a sixth or seventh stand are rolled with the fifth stand's segments, and
// the checks measure them against that width.
#include <gtest/gtest.h>

#include "rolldesign/pass/tests/Plan3DTestSupport.h"

#include <string>

namespace {

// Each stand's segment a width and angle of its own.
void GiveStandsTheirOwnSegments(CKaliberplan& plan)
{
    auto& d = plan.GetRollDimensions()->m_values;
    for (int s = 0; s < ROLL_STAND_COUNT; ++s) {
        d[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 200.0 + 10.0 * s;
        d[size_t(ROLL_SEGMENT_ANGLE_1 + s)] = 40.0 + 5.0 * s;
    }
    plan.ApplyRollDimensionsToRows();
}

} // namespace

TEST(StandsBeyondFive, LaterPassesTakeTheFifthStandsSegment)
{
    for (int n : {5, 6, 7}) {
        SCOPED_TRACE(std::to_string(n) + " passes");
        auto plan = plan3d_test::RoundPlan(n, {0.3});
        ASSERT_EQ(plan->GetPassCount(), n);
        GiveStandsTheirOwnSegments(*plan);
        const auto& d = plan->GetRollDimensions()->m_values;
        for (int pass = 1; pass <= n; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            const int stand = std::min(pass - 1, ROLL_STAND_COUNT - 1);
            EXPECT_EQ(plan->GetRow(pass).m_dSegmentWidth, d[size_t(ROLL_SEGMENT_WIDTH_1 + stand)]);
            EXPECT_EQ(plan->GetRow(pass).m_dSegmentAngle, d[size_t(ROLL_SEGMENT_ANGLE_1 + stand)]);
            EXPECT_EQ(plan->GetStandRollValue(pass), d[size_t(ROLL_SEGMENT_WIDTH_1 + stand)]);
        }
        // The pass names go on counting the stands.
        EXPECT_EQ(plan->GetPassName(n), CString(std::to_string(n).c_str()));
        // The fifth stand's segment too narrow for the later passes' grooves:
        // every pass of it is named, none of the other stands.
        auto& w = plan->GetRollDimensions()->m_values;
        w[size_t(ROLL_SEGMENT_WIDTH_1 + ROLL_STAND_COUNT - 1)] = 2.0;
        plan->ApplyRollDimensionsToRows();
        CStringArray list;
        EXPECT_EQ(plan->CheckErrors(list, 1), 1);
        int narrow = 0;
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            narrow += list[i].Find("segment width") >= 0 ? 1 : 0;
        EXPECT_EQ(narrow, n - ROLL_STAND_COUNT + 1);
    }
}
