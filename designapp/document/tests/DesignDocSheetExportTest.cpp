// Command 16817: the templates laid out on sheets, their views numbered,
// the save dialog asked and the sheets written as IGES.
#include "designapp/document/tests/DesignDocTestSupport.h"

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/tests/IgesTestSupport.h"
#include "geometry/containers/CGroup.h"
#include "rolldesign/pass/tests/Plan3DTestSupport.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace brontal;
using doctest::CDocumentFixture;

namespace {

// A design whose templates were built from a calculated plan of two
// passes.
class CSheetFixture : public CDocumentFixture {
public:
    CSheetFixture()
    {
        doc.m_pKaliberplan = plan3d_test::RoundPlan(2, {0.5, 0.35});
        set().BuildTemplates(*doc.GetKaliberplan());
    }
    CSchablonenbau& set() { return *doc.GetSchablonenbau(); }

    igestest::TempFolder folder;
};

} // namespace

TEST(SheetExportCommand, LaysOutNumbersAsksAndWrites)
{
    CSheetFixture f;
    ASSERT_NE(f.set().Built, 0);
    ASSERT_EQ(f.doc.IsCommandEnabled(ID_EXPORT_TEMPLATES_IGES), std::optional<bool>(true));
    const std::string path = f.folder.Path("sheets.igs");
    f.dialogs.exportPath = CString(path.c_str());
    const size_t boxesBefore = f.boxes.GetCalls().size();

    // Cancelled: laid out and numbered, nothing written.
    f.dialogs.exportChosen = false;
    EXPECT_TRUE(f.doc.OnCommand(ID_EXPORT_TEMPLATES_IGES));
    EXPECT_EQ(f.dialogs.sheetExportAsked, 1);
    ASSERT_FALSE(f.set().SheetEntries.empty());
    for (const auto& entry : f.set().SheetEntries)
        EXPECT_GT(entry->ViewNumber, 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    // Chosen: one subfigure and one instance per sheet entry.
    f.dialogs.exportChosen = true;
    EXPECT_TRUE(f.doc.OnCommand(ID_EXPORT_TEMPLATES_IGES));
    EXPECT_EQ(f.dialogs.sheetExportAsked, 2);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::vector<igestest::WrittenEntity> entities = igestest::ReadEntities(path);
    const auto count = [&](int type) {
        return std::count_if(entities.begin(), entities.end(), [type](const auto& e) { return e.type == type; });
    };
    EXPECT_EQ(count(308), long(f.set().SheetEntries.size()));
    EXPECT_EQ(count(408), long(f.set().SheetEntries.size()));
    CIGSFile reader;
    const std::unique_ptr<CGroupList> back(reader.Import(CString(path.c_str())));
    ASSERT_NE(back, nullptr);
    EXPECT_GT(back->GetObjectCount(), 0);
    // Writing the sheets changes nothing of the design.
    EXPECT_FALSE(f.doc.IsModified());
    // No message of its own (building the templates may have said
    // something before).
    EXPECT_EQ(f.boxes.GetCalls().size(), boxesBefore);
}

TEST(SheetExportCommand, GreyedUntilTheTemplatesAreBuilt)
{
    CSheetFixture f;
    f.set().Clear();
    ASSERT_EQ(f.set().Built, 0);
    EXPECT_EQ(f.doc.IsCommandEnabled(ID_EXPORT_TEMPLATES_IGES), std::optional<bool>(false));
    f.dialogs.exportChosen = true;
    EXPECT_TRUE(f.doc.OnCommand(ID_EXPORT_TEMPLATES_IGES));
    EXPECT_EQ(f.dialogs.sheetExportAsked, 0);
}
