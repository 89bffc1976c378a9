// First contact in a design read from its file: the products restored from
// the stored 3D groups are the stock, and stock and roll meet as in the
// design that was generated (the design of the first-design run).
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "rolldesign/pass/CErstkontakt.h"
#include "rolldesign/pass/CKaliberplan.h"

#include <gtest/gtest.h>

#include <filesystem>

using doctest::CDocumentFixture;

TEST(FirstContactReopened, StockAndRollMeetAsInTheGeneratedDesign)
{
    CDocumentFixture stored;
    ASSERT_TRUE(stored.doc.OnOpenDocument((std::filesystem::path(TEST_DATA_DIR) / "first-design.prj").c_str()));
    CKaliberplan& reopened = *stored.doc.GetKaliberplan();
    ASSERT_TRUE(reopened.Has3D());
    CDocumentFixture rebuilt;
    ASSERT_TRUE(rebuilt.doc.OnOpenDocument((std::filesystem::path(TEST_DATA_DIR) / "first-design.prj").c_str()));
    CKaliberplan& generated = *rebuilt.doc.GetKaliberplan();
    generated.Clear3DGroups();
    ASSERT_EQ(generated.Build3DGroups(), 1);

    reopened.CalcFirstContact();
    generated.CalcFirstContact();
    ASSERT_EQ(reopened.GetRowCount(), generated.GetRowCount());
    int meeting = 0;
    for (int i = 1; i < reopened.GetRowCount(); ++i) {
        SCOPED_TRACE(i);
        const double angle = reopened.GetRow(i).GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE];
        const double built = generated.GetRow(i).GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE];
        EXPECT_EQ(angle > 0.0, built > 0.0);
        meeting += angle > 0.0 ? 1 : 0;
    }
    EXPECT_GT(meeting, 0);
}
