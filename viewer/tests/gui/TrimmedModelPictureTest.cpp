// What the user sees of a small trimmed model drawn shaded at Fit: the
// faces meet without gaps, however small the model is beside the mesh
// tolerance of the settings. The model is imported through the import
// command and drawn in a 1024 x 768 picture; a background pixel that the
// model's outline encloses is a gap between faces; the test fails on gaps a
// pixel wide or wider.
#include "GuiTestSupport.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/QapCommands.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CQapView.h"

#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/glcanvas.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace guitest;
using namespace qap;
namespace fs = std::filesystem;

namespace {

constexpr int kTrimmedPictureWidth = 1024;
constexpr int kTrimmedPictureHeight = 768;
// The settings' default mesh tolerance in millimetres.
constexpr double kDefaultSettingTolerance = 0.1;
constexpr int kTrimmedAxesCorner = CQapView::kAxesPosition + CQapView::kAxesSize + 2;

// The background pixels that the drawing encloses (those that no path of
// background pixels, 4-neighbours, joins to the picture's border) and that
// lie in a 2 x 2 block of such pixels: a gap a pixel wide or wider. A crack
// narrower than a pixel between faces uncovers single pixel centres along
// the seam but never a 2 x 2 block. The gaps are marked magenta in the copy
// of the frame; enclosedCount receives the number of all enclosed
// background pixels, single ones included.
int WideEnclosedGapPixels(const SFrame& f, COLORREF background, SFrame& marked, int& enclosedCount)
{
    const int w = f.width, h = f.height;
    auto index = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };
    std::vector<char> reached(size_t(w) * size_t(h), 0);
    std::vector<size_t> stack;
    auto push = [&](int x, int y) {
        if (!reached[index(x, y)] && f.At(x, y) == background) {
            reached[index(x, y)] = 1;
            stack.push_back(index(x, y));
        }
    };
    for (int x = 0; x < w; ++x) {
        push(x, 0);
        push(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        push(0, y);
        push(w - 1, y);
    }
    // The axes overlay in the bottom left corner is no part of the model.
    for (int y = 0; y < std::min(kTrimmedAxesCorner, h); ++y)
        for (int x = 0; x < std::min(kTrimmedAxesCorner, w); ++x)
            push(x, y);
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        const int x = int(i % size_t(w)), y = int(i / size_t(w));
        if (x > 0)
            push(x - 1, y);
        if (x + 1 < w)
            push(x + 1, y);
        if (y > 0)
            push(x, y - 1);
        if (y + 1 < h)
            push(x, y + 1);
    }
    auto enclosed = [&](int x, int y) { return !reached[index(x, y)] && f.At(x, y) == background; };
    enclosedCount = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            enclosedCount += enclosed(x, y) ? 1 : 0;
    std::vector<char> wide(size_t(w) * size_t(h), 0);
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x)
            if (enclosed(x, y) && enclosed(x + 1, y) && enclosed(x, y + 1) && enclosed(x + 1, y + 1))
                wide[index(x, y)] = wide[index(x + 1, y)] = wide[index(x, y + 1)] = wide[index(x + 1, y + 1)] = 1;
    int count = 0;
    for (size_t i = 0; i < wide.size(); ++i)
        if (wide[i]) {
            ++count;
            marked.rgb[3 * i] = 255;
            marked.rgb[3 * i + 1] = 0;
            marked.rgb[3 * i + 2] = 255;
        }
    return count;
}

// A small part of our own, 0.1 x 0.1 x 0.02 units: a square plate with a
// round hole (a face trimmed by a circle of 128 points in its parameter
// square) and a cone on the hole's rim up to its apex (a ruled face between
// two exact circles, bounded by its parameter rectangle). Each face is
// meshed by itself: the plate follows the hole's loop, the cone its grid.
constexpr double kPartSide = 0.1;
constexpr double kHoleRadius = 0.03;
constexpr double kConeHeight = 0.02;
constexpr int kHoleLoopPoints = 128;
constexpr double kTrimmedPi = 3.14159265358979323846;

std::unique_ptr<CGroupList> PlateWithCone()
{
    auto part = std::make_unique<CGroupList>(CString("plate"));
    const double knots[4] = {0, 0, 1, 1};
    const double near[6] = {0, 0, 0, kPartSide, 0, 0};
    const double far[6] = {0, kPartSide, 0, kPartSide, kPartSide, 0};
    const double* rows[2] = {near, far};
    auto* plate = new CNurbsSurf(1, 1, 2, 2, knots, knots, nullptr, rows, nullptr, CString("plate"));
    CVertexArray hole;
    for (int i = 0; i <= kHoleLoopPoints; ++i) {
        const double a = 2.0 * kTrimmedPi * (i % kHoleLoopPoints) / kHoleLoopPoints;
        hole.Add(CVertex(0.5 + kHoleRadius / kPartSide * std::cos(a), 0.5 + kHoleRadius / kPartSide * std::sin(a), 0.0));
    }
    plate->AddInnerTrimLoop(&hole);
    part->GetMembers().AddTail(plate);
    const CCnurb rim(CVertex(kPartSide / 2, kPartSide / 2, 0.0), 0.0, 2.0 * kTrimmedPi, kHoleRadius);
    const CCnurb apex(CVertex(kPartSide / 2, kPartSide / 2, kConeHeight), 0.0, 2.0 * kTrimmedPi, 0.0);
    part->GetMembers().AddTail(new CNurbsSurf(rim, apex, CString("cone")));
    return part;
}

struct STrimmedModel {
    const char* name; // of the screenshots
    std::string path;
    // The most background pixels that the model's outline may enclose: the
    // meshes of faces that share an edge have the very same points along
    // it, so no pixel's centre falls between two faces. Negative: not
    // counted.
    int mostEnclosed;
};
// bearing.iges: some of its neighbouring surfaces lie 2e-6 to 4e-6 units
// apart along their common edges (0.01 to 0.02 of a pixel at Fit here);
// with the same edge parameters on both faces these seams uncovered 16
// single pixels (273 when each face placed its own points along its
// edges), none once the faces' boundary points are welded.
constexpr int kBearingMostEnclosedPixels = 0;

} // namespace

TEST(TrimmedModelPicture, SmallModelShadedAtFitShowsNoGapsBetweenFaces)
{
    REQUIRE_RUNNING_PROGRAM();
    // The part of our own goes through our IGES writer, as a file to import.
    const fs::path folder = fs::temp_directory_path() / ("qap-trimmed-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path ownPart = folder / "plate-with-cone.igs";
    {
        std::unique_ptr<CGroupList> part = PlateWithCone();
        ASSERT_TRUE(CIGSFile().Export(ownPart.string().c_str(), part.get()));
    }
    const STrimmedModel models[] = {
        {"plate_with_cone", ownPart.string(), -1},
        // 0.10 x 0.12 x 0.03 units, 213 faces: trimmed planes and cylinders
        // of a hub and arms, fillets between them.
        {"bearing", "/usr/share/opencascade/data/iges/bearing.iges", kBearingMostEnclosedPixels},
        // 45 trimmed surfaces; seen along the handle (the default top view),
        // the knob at the handle's far end is a disc behind the handle.
        {"hammer", "/usr/share/opencascade/data/iges/hammer.iges", -1},
    };
    for (const STrimmedModel& model : models) {
        SCOPED_TRACE(model.name);
        if (!fs::exists(model.path)) {
            std::printf("skipped %s: %s is not installed\n", model.name, model.path.c_str());
            continue;
        }
        CQapView* view = ActiveView();
        CQapDoc* doc = ActiveDoc();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(doc, nullptr);
        doc->m_pPicked = nullptr;
        doc->m_nPickIndex = -1;
        doc->m_pSelection->GetMembers().RemoveAll();
        doc->m_pMarked->GetMembers().RemoveAll();
        doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
        doc->m_Settings.m_bGridOn = 0;
        doc->m_Settings.m_dMeshTolerance = kDefaultSettingTolerance;
        view->m_bStereo = 0;
        view->m_bPerspective = 0;
        view->m_Orientation = CViewOrientation();
        view->m_ViewMatrix = view->m_Orientation.BuildRotation();
        view->ForgetLists();
        doc->NotifyChange(CHANGE_GEOMETRY);
        ASSERT_NE(view->GetCanvas(), nullptr);
        view->GetCanvas()->SetSize(kTrimmedPictureWidth, kTrimmedPictureHeight);
        Pump();
        Boxes().Clear();
        {
            ImportFileHost host(model.path);
            SendMenuCommand(ID_IMPORT_CAD);
        }
        ASSERT_TRUE(Boxes().GetCalls().empty()) << Boxes().GetCalls()[0].text;
        ASSERT_GT(doc->m_pRoot->GetMembers().GetCount(), 0);
        SendMenuCommand(ID_MODE_SHADED);
        SendMenuCommand(ID_VIEW_FIT);

        const SFrame frame = DrawFrame(*view);
        ASSERT_EQ(frame.width, kTrimmedPictureWidth);
        ASSERT_EQ(frame.height, kTrimmedPictureHeight);
        float rgb[3] = {0, 0, 0};
        view->m_pScreenColors->GetColorF(COLOR_BACKGROUND, rgb);
        const COLORREF background =
            RGB(int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255)));
        // The model fills a good part of the picture.
        const int drawn = frame.width * frame.height - frame.Count(background);
        EXPECT_GT(drawn, frame.width * frame.height / 10);
        SaveFrame(frame, (std::string("trimmed_") + model.name + "_shaded.png").c_str());
        // No gap a pixel wide (magenta in the _gaps screenshot) and, where
        // the model says, no more enclosed background pixels than it allows.
        auto expectNoGaps = [&](const SFrame& picture, const char* suffix, const char* when) {
            SFrame marked = picture;
            int enclosed = 0;
            EXPECT_EQ(WideEnclosedGapPixels(picture, background, marked, enclosed), 0)
                << "background pixels in gaps between faces " << when;
            if (model.mostEnclosed >= 0) {
                EXPECT_LE(enclosed, model.mostEnclosed) << "background pixels inside the model's outline " << when;
            }
            SaveFrame(marked, (std::string("trimmed_") + model.name + suffix).c_str());
        };
        expectNoGaps(frame, "_gaps.png", "at Fit");
        if (model.mostEnclosed >= 0) {
            // A change of the mesh settings frees every mesh of the tree:
            // the faces are meshed again at the next frame, and their seams
            // welded again.
            doc->m_pRoot->FreeMesh();
            view->ForgetLists();
            doc->NotifyChange(CHANGE_GEOMETRY);
            expectNoGaps(DrawFrame(*view), "_meshed_again_gaps.png", "after the meshes were made again");
            // Three times nearer, a zoom box about the picture's middle (the
            // central boss and the fillets around it): a crack between faces
            // narrower than a pixel at Fit opens with the zoom.
            wxWindow* canvas = view->GetCanvas();
            const int w = frame.width, h = frame.height;
            view->OnZoomBox();
            SendToCanvas(*canvas, wxEVT_MOTION, w / 3, h / 3);
            SendToCanvas(*canvas, wxEVT_LEFT_DOWN, w / 3, h / 3);
            SendToCanvas(*canvas, wxEVT_MOTION, 2 * w / 3, 2 * h / 3);
            SendToCanvas(*canvas, wxEVT_LEFT_DOWN, 2 * w / 3, 2 * h / 3);
            expectNoGaps(DrawFrame(*view), "_nearer_gaps.png", "three times nearer");
            SendMenuCommand(ID_VIEW_FIT);
        }

        doc->SetModifiedFlag(false);
        if (wxDocument* document = view->GetDocument())
            document->Modify(false);
    }
    fs::remove_all(folder);
}
