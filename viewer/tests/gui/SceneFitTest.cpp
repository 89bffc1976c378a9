// What the user sees of a scene that the view fits: a flat one (a plate, a
// drawing in one plane) fills the window as a solid does, and a scene much
// deeper than wide, far from the origin, is whole in the picture after Fit
// in the parallel and the central projection and in stereo, in a wide and
// in a tall window. The scenes are imported through the import command.
#include "GuiTestSupport.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/QapCommands.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/model/CColorSetup.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CQapView.h"

#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/curves/CCircle.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/glcanvas.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace guitest;
using namespace qap;
namespace fs = std::filesystem;

namespace {

// The axes overlay in the bottom left corner is no part of the scene.
constexpr int kFitAxesCorner = CQapView::kAxesPosition + CQapView::kAxesSize + 2;

COLORREF FitBackground(const CQapView& view)
{
    float rgb[3] = {0, 0, 0};
    view.m_pScreenColors->GetColorF(COLOR_BACKGROUND, rgb);
    return RGB(int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255)));
}

// The pixel box of what is drawn (not the background, not the axes).
struct SFitExtent {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
    int Width() const { return count ? x1 - x0 + 1 : 0; }
    int Height() const { return count ? y1 - y0 + 1 : 0; }
};
bool IsScenePixel(const SFrame& f, int x, int y, COLORREF background)
{
    return f.At(x, y) != background && (x >= kFitAxesCorner || y >= kFitAxesCorner);
}
SFitExtent FitDrawnExtent(const SFrame& f, COLORREF background)
{
    SFitExtent e;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (IsScenePixel(f, x, y, background)) {
                e.x0 = std::min(e.x0, x);
                e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y);
                e.y1 = std::max(e.y1, y);
                ++e.count;
            }
    return e;
}

// The runs of drawn pixels along a row (horizontal) or a column: their
// middles, in order.
std::vector<double> DrawnRuns(const SFrame& f, COLORREF background, bool row, int at)
{
    std::vector<double> runs;
    const int length = row ? f.width : f.height;
    int start = -1;
    for (int i = 0; i <= length; ++i) {
        const bool drawn = i < length && (row ? IsScenePixel(f, i, at, background) : IsScenePixel(f, at, i, background));
        if (drawn && start < 0)
            start = i;
        if (!drawn && start >= 0) {
            runs.push_back((start + i - 1) / 2.0);
            start = -1;
        }
    }
    return runs;
}

// A fresh document, its view unturned, parallel, mono and wireframe, its
// picture cx x cy pixels.
void FreshScene(CQapView& view, CQapDoc& doc, int cx, int cy)
{
    doc.m_pPicked = nullptr;
    doc.m_nPickIndex = -1;
    doc.m_pSelection->GetMembers().RemoveAll();
    doc.m_pMarked->GetMembers().RemoveAll();
    doc.m_pRoot = std::make_unique<CGroupList>(CString("Root"));
    doc.m_Settings.m_bGridOn = 0;
    view.m_bStereo = 0;
    view.m_bPerspective = 0;
    view.m_nStereoMode = STEREO_ANAGLYPH;
    view.m_nDisplayMode = ID_MODE_WIREFRAME;
    view.m_Orientation = CViewOrientation();
    view.m_ViewMatrix = view.m_Orientation.BuildRotation();
    view.ForgetLists();
    doc.NotifyChange(CHANGE_GEOMETRY);
    view.GetCanvas()->SetSize(cx, cy);
    Pump();
}

void ImportForFit(const std::string& path)
{
    Boxes().Clear();
    ImportFileHost host(path);
    SendMenuCommand(ID_IMPORT_CAD);
}

void ForgetChanges(CQapView& view, CQapDoc& doc)
{
    doc.SetModifiedFlag(false);
    if (wxDocument* document = view.GetDocument())
        document->Modify(false);
}

// A temporary folder of the test's own files.
class FitFolder {
public:
    explicit FitFolder(const char* stem)
        : m_path(fs::temp_directory_path() / (std::string(stem) + "-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_path);
    }
    ~FitFolder() { fs::remove_all(m_path); }
    fs::path operator/(const char* name) const { return m_path / name; }

private:
    fs::path m_path;
};

} // namespace

TEST(SceneFit, FlatSceneFillsTheWindowAsASolidDoes)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(view->GetCanvas(), nullptr);
    constexpr int kWidth = 800, kHeight = 400;

    // Curves in the plane z = -300 far from the origin: a frame of four
    // lines 200 x 100 and a circle inside, through our IGES writer.
    const FitFolder folder("qap-flat");
    const fs::path curves = folder / "planar-curves.igs";
    {
        CGroupList drawing{CString("drawing")};
        const double x0 = -2000, x1 = -1800, y0 = 700, y1 = 800, z = -300;
        drawing.GetMembers().AddTail(new CEdge(CVertex(x0, y0, z), CVertex(x1, y0, z)));
        drawing.GetMembers().AddTail(new CEdge(CVertex(x1, y0, z), CVertex(x1, y1, z)));
        drawing.GetMembers().AddTail(new CEdge(CVertex(x1, y1, z), CVertex(x0, y1, z)));
        drawing.GetMembers().AddTail(new CEdge(CVertex(x0, y1, z), CVertex(x0, y0, z)));
        drawing.GetMembers().AddTail(new CCircle(CVertex((x0 + x1) / 2, (y0 + y1) / 2, z), 40.0));
        ASSERT_TRUE(CIGSFile().Export(curves.string().c_str(), &drawing));
    }
    struct Case {
        const char* name; // of the screenshot
        std::string path;
    };
    const Case cases[] = {
        {"block", std::string(TEST_DATA_DIR) + "/block.stl"},
        {"flat_plate", std::string(TEST_DATA_DIR) + "/flat-plate.stl"},
        {"planar_curves", curves.string()},
    };
    SFitExtent solid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScene(*view, *doc, kWidth, kHeight);
        ImportForFit(c.path);
        ASSERT_TRUE(Boxes().GetCalls().empty()) << Boxes().GetCalls()[0].text;
        ASSERT_GT(doc->m_pRoot->GetMembers().GetCount(), 0);
        const SFrame f = DrawFrame(*view);
        ASSERT_EQ(f.width, kWidth);
        ASSERT_EQ(f.height, kHeight);
        SaveFrame(f, (std::string("fit_flat_") + c.name + ".png").c_str());
        const SFitExtent e = FitDrawnExtent(f, FitBackground(*view));
        ASSERT_GT(e.count, 0) << "the scene is drawn";
        // Both ratios 2:1: the scene fills the window but for the fit's
        // margins of 2 % on each side, in the middle.
        EXPECT_GE(e.Width(), kWidth * 94 / 100);
        EXPECT_GE(e.Height(), kHeight * 94 / 100);
        EXPECT_NEAR((e.x0 + e.x1) / 2.0, kWidth / 2.0, 2.0);
        EXPECT_NEAR((e.y0 + e.y1) / 2.0, kHeight / 2.0, 2.0);
        // The plate over the block's rectangle is drawn where the block is.
        if (c.name == std::string("block"))
            solid = e;
        else if (c.name == std::string("flat_plate")) {
            EXPECT_NEAR(e.x0, solid.x0, 1);
            EXPECT_NEAR(e.x1, solid.x1, 1);
            EXPECT_NEAR(e.y0, solid.y0, 1);
            EXPECT_NEAR(e.y1, solid.y1, 1);
        }
        ForgetChanges(*view, *doc);
    }
}

TEST(SceneFit, DeepSceneIsWholeInThePictureInEveryProjectionAndWindowShape)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(view->GetCanvas(), nullptr);

    // Along the view direction (the model's z), far from the origin: a near
    // plate 40 x 40 at z = 5400, a far plate 20 x 20 at z = 5000, and the
    // four lines joining their corners; ten times deeper than wide.
    constexpr double kCx = 300, kCy = -200, kNearZ = 5400, kFarZ = 5000;
    constexpr double kNearHalf = 20, kFarHalf = 10;
    const FitFolder folder("qap-deep");
    const fs::path bar = folder / "deep-bar.igs";
    {
        CGroupList scene{CString("bar")};
        auto plate = [&](double half, double z, const char* name) {
            scene.GetMembers().AddTail(new CBezSurf(CVertex(kCx - half, kCy - half, z), CVertex(kCx + half, kCy - half, z),
                                                    CVertex(kCx - half, kCy + half, z), CVertex(kCx + half, kCy + half, z),
                                                    CString(name)));
        };
        plate(kNearHalf, kNearZ, "near");
        plate(kFarHalf, kFarZ, "far");
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                scene.GetMembers().AddTail(new CEdge(CVertex(kCx + sx * kNearHalf, kCy + sy * kNearHalf, kNearZ),
                                                     CVertex(kCx + sx * kFarHalf, kCy + sy * kFarHalf, kFarZ)));
        ASSERT_TRUE(CIGSFile().Export(bar.string().c_str(), &scene));
    }
    enum class EProjection { Parallel, Central, Stereo };
    struct Projection {
        const char* name;
        EProjection kind;
    };
    const Projection projections[] = {
        {"parallel", EProjection::Parallel},
        {"central", EProjection::Central},
        {"anaglyph_stereo", EProjection::Stereo},
    };
    struct Shape {
        const char* name;
        int cx, cy;
    };
    const Shape shapes[] = {{"wide", 800, 400}, {"tall", 400, 800}};
    // Drawn pixels keep this far from the picture's border.
    constexpr int kBorderClearance = 3;
    for (const Shape& shape : shapes)
        for (const Projection& projection : projections) {
            const std::string name = std::string(shape.name) + "_" + projection.name;
            SCOPED_TRACE(name);
            FreshScene(*view, *doc, shape.cx, shape.cy);
            ImportForFit(bar.string());
            ASSERT_TRUE(Boxes().GetCalls().empty()) << Boxes().GetCalls()[0].text;
            if (projection.kind == EProjection::Central)
                SendMenuCommand(ID_VIEW_CENTRAL); // the command fits as well
            else if (projection.kind == EProjection::Stereo)
                SendMenuCommand(ID_VIEW_STEREO);
            SendMenuCommand(ID_VIEW_FIT);
            const SFrame f = DrawFrame(*view);
            ASSERT_EQ(f.width, shape.cx);
            ASSERT_EQ(f.height, shape.cy);
            SaveFrame(f, ("fit_deep_" + name + ".png").c_str());
            const COLORREF background = FitBackground(*view);
            const SFitExtent e = FitDrawnExtent(f, background);
            ASSERT_GT(e.count, 0) << "the scene is drawn";
            // Whole in the picture: nothing reaches the border.
            EXPECT_GE(e.x0, kBorderClearance);
            EXPECT_GE(e.y0, kBorderClearance);
            EXPECT_LT(e.x1, f.width - kBorderClearance);
            EXPECT_LT(e.y1, f.height - kBorderClearance);
            // Through the middle of the picture the row and the column cross
            // the near plate's two sides far out and the far plate's two
            // sides near the middle (the joining lines stay off both): the
            // near end and the far end are drawn.
            const int side = std::min(f.width, f.height);
            for (bool row : {true, false}) {
                SCOPED_TRACE(row ? "middle row" : "middle column");
                const std::vector<double> runs = DrawnRuns(f, background, row, row ? f.height / 2 : f.width / 2);
                const double middle = (row ? f.width : f.height) / 2.0;
                ASSERT_GE(runs.size(), 4u);
                EXPECT_GT(middle - runs.front(), side * 0.4) << "near plate";
                EXPECT_GT(runs.back() - middle, side * 0.4) << "near plate";
                const bool farLeft = std::any_of(runs.begin(), runs.end(), [&](double r) {
                    return r < middle && middle - r < side * 0.3;
                });
                const bool farRight = std::any_of(runs.begin(), runs.end(), [&](double r) {
                    return r > middle && r - middle < side * 0.3;
                });
                EXPECT_TRUE(farLeft) << "far plate";
                EXPECT_TRUE(farRight) << "far plate";
            }
            if (view->m_bStereo)
                view->OnStereo();
            if (view->m_bPerspective)
                view->OnCentralProjection();
            ForgetChanges(*view, *doc);
        }
}
