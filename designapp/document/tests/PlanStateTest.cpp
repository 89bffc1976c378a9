// The two test designs as the document meets them: the project's own
// first design, which passes its checks and generates, and the bad case of
// a reduction its passes cannot reach, whose stored 3D groups are not
// offered as current.
#include "designapp/document/DesignDocCommandIds.h"
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace brontal;
using namespace doctest;

namespace {

namespace fs = std::filesystem;

// What depends on the generated plan.
constexpr UINT kPlanResults[] = {ID_EXPORT_3D, ID_EXPORT_TEMPLATES_IGES, ID_SURFACE_CHECK, ID_FIRST_CONTACT};

} // namespace

TEST(PlanState, TheFirstDesignPassesItsChecksAndGenerates)
{
    CDocumentFixture f;
    ASSERT_TRUE(f.doc.OnOpenDocument((fs::path(TEST_DATA_DIR) / "first-design.prj").c_str()));
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    CStringArray errors;
    EXPECT_EQ(plan.CheckErrors(errors, 1), 0) << (errors.GetSize() ? errors[0].GetString() : "");
    EXPECT_EQ(plan.GetPassCount(), 5);
    EXPECT_TRUE(plan.HasCurrent3D());
    for (const UINT id : kPlanResults)
        EXPECT_EQ(f.doc.IsCommandEnabled(id), std::optional<bool>(true)) << id;
    f.doc.OnCommand(ID_GENERATE);
    EXPECT_TRUE(f.dialogs.shownErrors.empty());
    EXPECT_TRUE(plan.HasCurrent3D());
    EXPECT_EQ(f.views.statusTexts.size(), 1u);
}

TEST(PlanState, APlanReadWithFailingChecksOffersNoResults)
{
    CDocumentFixture f;
    ASSERT_TRUE(f.doc.OnOpenDocument((fs::path(TEST_DATA_DIR) / "unreachable-reduction.prj").c_str()));
    CKaliberplan& plan = *f.doc.GetKaliberplan();
    // It keeps what it holds (nothing is lost) but offers none of it.
    EXPECT_TRUE(plan.Has3D());
    EXPECT_TRUE(plan.Is3DStale());
    EXPECT_NE(f.doc.GetSchablonenbau()->Built, 0);
    for (const UINT id : kPlanResults)
        EXPECT_EQ(f.doc.IsCommandEnabled(id), std::optional<bool>(false)) << id;
    // Generate refuses it and changes nothing of that.
    f.doc.OnCommand(ID_GENERATE);
    EXPECT_FALSE(f.dialogs.shownErrors.empty());
    EXPECT_EQ(f.views.statusTexts, std::vector<std::string>{""}) << "the status line is cleared";
    EXPECT_TRUE(plan.Is3DStale());
    for (const UINT id : kPlanResults)
        EXPECT_EQ(f.doc.IsCommandEnabled(id), std::optional<bool>(false)) << id;
    const int asked = f.dialogs.calls;
    f.doc.OnCommand(ID_EXPORT_3D);
    EXPECT_EQ(f.dialogs.calls, asked);
    // Saved and read again, it is still not offered.
    const std::vector<BYTE> bytes = f.doc.GetFileBytes();
    CDocumentFixture g;
    g.doc.LoadFromBytes(bytes.data(), bytes.size(), "again.prj");
    EXPECT_TRUE(g.doc.GetKaliberplan()->Is3DStale());
    EXPECT_EQ(g.doc.IsCommandEnabled(ID_EXPORT_3D), std::optional<bool>(false));
}
