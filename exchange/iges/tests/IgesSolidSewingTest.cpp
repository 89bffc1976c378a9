// A closed body of many faces, sewn into a solid boundary model and written
// as an IGES solid, stays closed: DRAW (Open CASCADE) reads it back as one
// solid, not as an open shell. Its faces meet with their corners at
// different places along the shared edges (T-junctions) and their loops are
// sampled at different places.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/tests/SolidBodies.h"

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
};

TEST_F(IgesSolidSewingTest, GriddedBodyIsReadBackAsOneSolid)
{
    const std::unique_ptr<CGroupArray> faces = msbo_test::GriddedBox(1);
    const CMSBO model(*faces, kSewingTol);
    ASSERT_EQ(model.GetNodes()->CountFreeEdges(), 0);
    const std::string path = folder.Path("gridded.igs");
    CIGSFile writer;
    ASSERT_TRUE(writer.Export(path.c_str(), const_cast<CMSBO*>(&model)));
    const std::string out = RunDraw(DrawCheckScript(path), folder);
    ExpectNoDrawComplaints(out, {kFaceFormWarning});
    EXPECT_NE(out.find("This shape seems to be valid"), std::string::npos) << out;
    EXPECT_EQ(DrawShapeCount(out, "FACE"), model.GetFaceCount()) << out;
    EXPECT_EQ(DrawShapeCount(out, "SHELL"), 1) << out;
    EXPECT_EQ(DrawShapeCount(out, "SOLID"), 1) << out;
}

} // namespace
