// A plan of seven passes: the passes of the sixth and seventh stand are
// rolled with the fifth stand's segments, and their segment bodies close
// as every other pass's do.
#include "designapp/document/CDesignDocument.h"
#include "designapp/document/DesignDocOutput.h"
#include "designapp/document/tests/StlFacetsSupport.h"

#include "exchange/ExchangeFormats.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/tests/Plan3DTestSupport.h"
#include "rolldesign/sheets/CDocOptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace brontal;

TEST(SevenPassSegments, EveryPassesSegmentBodiesClose)
{
    auto plan = plan3d_test::RoundPlan(7, {0.3});
    ASSERT_EQ(plan->GetPassCount(), 7);
    const double fifth = plan->GetRollDimensions()->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + ROLL_STAND_COUNT - 1)];
    ASSERT_EQ(plan->Build3DGroups(), 1);
    ScratchFolder scratch("seven-pass-segments");
    CDocOptions options;
    options.m_nStlFormat = 0;
    for (int row = 1; row < plan->GetRowCount(); ++row) {
        // Passes 5 to 7 share the fifth stand's segment.
        if (row >= ROLL_STAND_COUNT) {
            EXPECT_EQ(plan->GetRow(row).m_dSegmentWidth, fifth);
        }
        // Both rolls' segments, with every face.
        for (const int selector : {6, 10}) {
            SCOPED_TRACE("row " + std::to_string(row) + " selector " + std::to_string(selector));
            CGroupList output(CString("3D-Output"));
            output.GetMembers().AddTail(plan->GetRow(row).BuildSideFaces(selector, 15, 0).release());
            const std::string path = scratch.Path("s" + std::to_string(row) + "_" + std::to_string(selector) + ".stl");
            ASSERT_TRUE(WriteExportGroup(output, FILETYPE_STL, options, CString(path.c_str())));
            stlfacets::ExpectClosedAndOutward(path);
        }
    }
}
