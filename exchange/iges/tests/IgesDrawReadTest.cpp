// Our IGES import against DRAW, the independent reader of Open CASCADE:
// a real file and files that DRAW writes from its primitives read back with
// the faces and the exact boxes that DRAW reports for them.
//
// DRAW's plain "bounding" widens the box by the shapes' tolerances (1e-7 on
// these files); "-optimal" gives the box of the trimmed shape itself, and
// "-noTriangulation" takes it from the geometry rather than from a mesh.
// Ours is the exact box of the trimmed surfaces (ExactBoundingBox).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/core/CBox3D.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"

using namespace igestest;

namespace {

// Boxes agree within this share of their largest side.
constexpr double kBoxShare = 1e-6;
// A face trimmed by model-space curves follows them as the polylines that
// the surface samples (chords of its trim-curve sampling): on a cone the
// chords' midpoints lie up to this share of the size off the true rim.
constexpr double kSampledLoopShare = 1e-3;

// The face count that DRAW's "nbshapes" printed behind "SHAPE <tag>", or -1.
int DrawFaces(const std::string& out, const std::string& tag)
{
    const size_t at = out.find("SHAPE " + tag + "\n");
    return at == std::string::npos ? -1 : DrawShapeCount(out.substr(at), "FACE");
}

// The surfaces in a result, descending through the groups.
int CountSurfaces(const CGeo& geo)
{
    if (dynamic_cast<const CSurface*>(&geo))
        return 1;
    int n = 0;
    auto add = [&](CGeo* member) { n += CountSurfaces(*member); };
    if (const auto* group = dynamic_cast<const CGroupArray*>(&geo))
        group->GetMembers().ForEachMember(add);
    else if (const auto* list = dynamic_cast<const CGroupList*>(&geo))
        list->GetMembers().ForEachMember(add);
    return n;
}

// Our box against DRAW's, all six bounds, within kBoxShare of the size.
void ExpectSameBox(const CBox3D& ours, const std::vector<double>& draw, double share = kBoxShare)
{
    ASSERT_EQ(draw.size(), 6u);
    const double size = std::max({draw[3] - draw[0], draw[4] - draw[1], draw[5] - draw[2]});
    const double tol = share * size;
    EXPECT_NEAR(ours.xmin, draw[0], tol);
    EXPECT_NEAR(ours.ymin, draw[1], tol);
    EXPECT_NEAR(ours.zmin, draw[2], tol);
    EXPECT_NEAR(ours.xmax, draw[3], tol);
    EXPECT_NEAR(ours.ymax, draw[4], tol);
    EXPECT_NEAR(ours.zmax, draw[5], tol);
}

class IgesDrawReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (FindDraw().empty())
            GTEST_SKIP() << "DRAW (package occt-draw) is not installed: run tools/install-deps.sh test";
    }

    // Our import of the file, with no message and no failed entity.
    std::unique_ptr<CGroupList> Import(const std::string& path)
    {
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        std::unique_ptr<CGroupList> list(f.Import(path.c_str()));
        EXPECT_EQ(f.GetFailedCount(), 0);
        EXPECT_TRUE(boxes.GetCalls().empty());
        return list;
    }

    TempFolder folder;
    TestTexts texts;
};

} // namespace

TEST_F(IgesDrawReadTest, RealFileHasTheBoxOfDraw)
{
    const std::string path = "/usr/share/freecad/Mod/Idf/Idflibs/SOD_323.igs";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "missing " << path << ": install freecad-common (tools/install-deps.sh test)";
    const std::string out = RunDraw("pload MODELING\npload XDE\nigesread " + path +
                                        " s *\nputs \"BOX s [bounding s -optimal -noTriangulation]\"\n",
                                    folder);
    std::unique_ptr<CGroupList> list = Import(path);
    ASSERT_NE(list, nullptr);
    ExpectSameBox(ExactBoundingBox(*list), DrawBox(out, "BOX s"));
}

TEST_F(IgesDrawReadTest, PrimitivesWrittenByDrawReadBack)
{
    // The B-rep file trims the lateral faces by their edges in model space
    // (this reader's choice on analytic surfaces); the faces file by
    // parameter-space curves on surfaces of revolution.
    const struct {
        const char* tag;
        const char* make;
        double brepShare; // box tolerance of the B-rep file
    } primitives[] = {
        {"box", "box box 10 20 30", kBoxShare},
        {"cylinder", "pcylinder cylinder 5 12", kBoxShare},
        {"cone", "pcone cone 6 2 8", kSampledLoopShare},
        {"torus", "ptorus torus 10 3", kBoxShare},
    };
    const struct {
        const char* mode;
        int value; // write.iges.brep.mode
    } modes[] = {{"brep", 1}, {"faces", 0}};

    std::string script = "pload MODELING\npload XDE\n";
    for (const auto& p : primitives) {
        const std::string tag = p.tag;
        script += std::string(p.make) + "\nputs \"SHAPE " + tag + "\"\nnbshapes " + tag + "\nputs \"BOX " + tag +
                  " [bounding " + tag + " -optimal -noTriangulation]\"\n";
        for (const auto& m : modes)
            script += "param write.iges.brep.mode " + std::to_string(m.value) + "\nbrepiges " + tag + " " +
                      folder.Path(tag + "-" + m.mode + ".igs") + "\n";
    }
    const std::string out = RunDraw(script, folder);

    for (const auto& p : primitives) {
        const int faces = DrawFaces(out, p.tag);
        const std::vector<double> box = DrawBox(out, std::string("BOX ") + p.tag);
        for (const auto& m : modes) {
            const std::string path = folder.Path(std::string(p.tag) + "-" + m.mode + ".igs");
            SCOPED_TRACE(path);
            ASSERT_TRUE(std::filesystem::exists(path)) << out;
            std::unique_ptr<CGroupList> list = Import(path);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(CountSurfaces(*list), faces) << out;
            ExpectSameBox(ExactBoundingBox(*list), box, m.value == 1 ? p.brepShare : kBoxShare);
        }
    }
}
