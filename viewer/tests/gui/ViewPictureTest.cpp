// What the user sees of a shaded sphere: lit in anaglyph stereo, the same
// picture after the zoom box, the mesh wireframe and printing, framed in a
// new window, round and drawn in the central projection wherever the scene
// lies; no cross left by the zoom box; a box fitted in both projections; a
// recoloured surface shaded in its new colour at once; and what the import
// does with a file that is not of the chosen format or that its reader
// fails on. Frames are read from the back buffer before the swap.
#include "GuiTestSupport.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/GLMapping.h"
#include "viewer/dialogs/CGLTileRenderer.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/ObjectColor.h"
#include "viewer/view/CQapView.h"

#include "exchange/ExchangeFormats.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/glcanvas.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace guitest;
using namespace qap;
namespace fs = std::filesystem;

namespace {

constexpr double kSpherePi = 3.14159265358979323846;

// A sphere of latitude rings and meridians with smooth normals.
CTrirep* MakeSphere(const CVertex& centre, double radius)
{
    constexpr int kRings = 24, kMeridians = 48;
    const int vertices = (kRings + 1) * (kMeridians + 1);
    CTriParams params;
    auto* mesh = new CTrirep(params, 2 * kRings * kMeridians, 0, vertices, vertices);
    auto at = [](int ring, int meridian) { return ring * (kMeridians + 1) + meridian; };
    for (int i = 0; i <= kRings; ++i)
        for (int j = 0; j <= kMeridians; ++j) {
            const double theta = kSpherePi * i / kRings, phi = 2 * kSpherePi * j / kMeridians;
            const CVektor n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            mesh->SetVertex(at(i, j), CVertex(centre.x + radius * n.x, centre.y + radius * n.y,
                                                       centre.z + radius * n.z));
            mesh->m_pNormals->SetAt(at(i, j), n);
        }
    int t = 0;
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kMeridians; ++j) {
            const int quad[2][3] = {{at(i, j), at(i + 1, j), at(i + 1, j + 1)}, {at(i, j), at(i + 1, j + 1), at(i, j + 1)}};
            for (const auto& corners : quad) {
                auto* tri = new CTripel;
                for (int k = 0; k < 3; ++k) {
                    tri->m_VertexCorners[k] = corners[k];
                    tri->m_NormalCorners[k] = corners[k];
                }
                tri->m_Active = 1;
                mesh->PutTriangle(int(t++), std::unique_ptr<CTripel>(tri));
            }
        }
    mesh->SetTriangleOwner();
    return mesh;
}

// The pixel box of what differs from the background colour.
struct SExtent {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
    int Width() const { return count ? x1 - x0 + 1 : 0; }
    int Height() const { return count ? y1 - y0 + 1 : 0; }
};

// The axes overlay's corner (bottom left) is not part of the scene.
constexpr int kAxesCorner = CQapView::kAxesPosition + CQapView::kAxesSize + 2;

SExtent DrawnExtent(const SFrame& f, COLORREF background)
{
    SExtent e;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.At(x, y) != background && (x >= kAxesCorner || y >= kAxesCorner)) {
                e.x0 = std::min(e.x0, x);
                e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y);
                e.y1 = std::max(e.y1, y);
                ++e.count;
            }
    return e;
}

// The colours of the frame inside the rectangle (y from the bottom).
size_t ColoursIn(const SFrame& f, int x0, int y0, int x1, int y1)
{
    std::set<COLORREF> colours;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            colours.insert(f.At(x, y));
    return colours.size();
}

class PictureFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!IsRunning())
            return;
        view = ActiveView();
        doc = ActiveDoc();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(doc, nullptr);
        doc->m_pPicked = nullptr;
        doc->m_nPickIndex = -1;
        doc->m_pSelection->GetMembers().RemoveAll();
        doc->m_pMarked->GetMembers().RemoveAll();
        doc->m_Settings.m_bGridOn = 0;
        view->m_bStereo = 0;
        view->m_bPerspective = 0;
        view->m_nStereoMode = STEREO_ANAGLYPH;
        view->m_Orientation = CViewOrientation();
        view->m_ViewMatrix = view->m_Orientation.BuildRotation();
        view->m_nDisplayMode = ID_MODE_SHADED;
        SetScene(CVertex(0, 0, 0), 50.0);
        view->m_pScreenColors->GetColorF(COLOR_BACKGROUND, rgb);
        background = RGB(int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255)));
    }

    void TearDown() override
    {
        if (doc) {
            doc->SetModifiedFlag(false);
            if (wxDocument* document = view->GetDocument())
                document->Modify(false);
        }
    }

    // A new tree of one sphere, fitted in every view.
    void SetScene(const CVertex& centre, double radius)
    {
        doc->m_pPicked = nullptr;
        doc->m_pMarked->GetMembers().RemoveAll();
        doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
        auto* group = new CGroupList(CString("sphere"));
        sphere = MakeSphere(centre, radius);
        group->GetMembers().AddTail(sphere);
        doc->m_pRoot->GetMembers().AddTail(group);
        doc->RebuildMarked(true);
        doc->NotifyChange(CHANGE_GEOMETRY);
        Boxes().Clear();
        Pump();
    }

    CQapView* view = nullptr;
    CQapDoc* doc = nullptr;
    CTrirep* sphere = nullptr; // owned by the document's tree
    float rgb[3] = {0, 0, 0};
    COLORREF background = 0;
};

} // namespace

TEST_F(PictureFixture, AnaglyphShadedSphereIsLit)
{
    REQUIRE_RUNNING_PROGRAM();
    view->OnStereo();
    ASSERT_TRUE(view->m_bStereo);
    const SFrame f = DrawFrame(*view);
    view->OnStereo();
    SaveFrame(f, "picture_anaglyph_shaded.png");
    const SExtent e = DrawnExtent(f, background);
    ASSERT_GT(e.count, 1000) << "both images drawn";
    // A flat silhouette has a colour per image and one where they overlap;
    // a lit sphere runs through many shades.
    EXPECT_GT(ColoursIn(f, e.x0, e.y0, e.x1 + 1, e.y1 + 1), 50u);
}

TEST_F(PictureFixture, ShadedObjectIsLitInItsOwnColour)
{
    REQUIRE_RUNNING_PROGRAM();
    // Colour material: ambient and diffuse follow the object's colour, so
    // no pixel of the object is darker than the scheme's ambient light on
    // that colour (the lights' own ambient is 0). The scheme's colour is
    // the one left current by the frame before, so it shows whether the
    // colour reaches the material when it does not change.
    struct Case {
        const char* name;
        COLORREF own; // GEO_NO_COLOR: the scheme's item
    };
    const Case cases[] = {
        {"the scheme's colour", GEO_NO_COLOR},
        {"its own colour", RGB(230, 140, 60)},
    };
    const float ambient = kLightSets[LightModelOf(view->m_pScreenColors.get())].modelAmbient.r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sphere->m_Color = c.own;
        DrawFrame(*view);
        const SFrame f = DrawFrame(*view);
        const COLORREF colour = ObjectDrawColor(*sphere, view->m_pScreenColors.get());
        const int floor[3] = {int(ambient * GetRValue(colour)) - 1, int(ambient * GetGValue(colour)) - 1,
                              int(ambient * GetBValue(colour)) - 1};
        int sphereCount = 0, darker = 0;
        for (int y = kAxesCorner; y < f.height; ++y)
            for (int x = kAxesCorner; x < f.width; ++x) {
                const COLORREF p = f.At(x, y);
                if (p == background)
                    continue;
                ++sphereCount;
                darker += GetRValue(p) < floor[0] || GetGValue(p) < floor[1] || GetBValue(p) < floor[2];
            }
        ASSERT_GT(sphereCount, 1000);
        if (darker)
            SaveFrame(f, (std::string("picture_shaded_colour_") + c.name + ".png").c_str());
        EXPECT_EQ(darker, 0) << "of " << sphereCount << " pixels";
    }
}

TEST_F(PictureFixture, ShadedPictureUnchangedByZoomBoxMeshWireframeAndPrinting)
{
    REQUIRE_RUNNING_PROGRAM();
    wxWindow* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const SFrame before = DrawFrame(*view);
    SaveFrame(before, "picture_shaded_before.png");
    struct Case {
        const char* name;
        std::function<void()> disturb;
    };
    const Case cases[] = {
        {"zoom box",
         [&] {
             // The cross over the picture, two corners, then Fit.
             view->OnZoomBox();
             const int cx = view->m_cx, cy = view->m_cy;
             SendToCanvas(*canvas, wxEVT_MOTION, cx / 3, cy / 3);
             DrawFrame(*view);
             SendToCanvas(*canvas, wxEVT_LEFT_DOWN, cx / 3, cy / 3);
             SendToCanvas(*canvas, wxEVT_MOTION, 2 * cx / 3, 2 * cy / 3);
             DrawFrame(*view);
             SendToCanvas(*canvas, wxEVT_LEFT_DOWN, 2 * cx / 3, 2 * cy / 3);
             SaveFrame(DrawFrame(*view), "picture_shaded_zoomed.png");
             view->OnFit();
         }},
        {"mesh wireframe",
         [&] {
             view->OnDisplayMode(ID_MODE_MESH);
             DrawFrame(*view);
             view->OnDisplayMode(ID_MODE_SHADED);
         }},
        {"printing",
         [&] {
             const int w = 296, h = 420; // A6 at 2 pixels a millimetre
             wxBitmap bitmap(w, h, 24);
             wxMemoryDC dc(bitmap);
             dc.SetBackground(*wxWHITE_BRUSH);
             dc.Clear();
             std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
             ASSERT_NE(printout, nullptr);
             printout->SetDC(&dc);
             printout->SetPageSizePixels(w, h);
             printout->SetPageSizeMM(148, 210);
             printout->SetPaperRectPixels(wxRect(0, 0, w, h));
             ASSERT_TRUE(printout->OnPrintPage(1));
             dc.SelectObject(wxNullBitmap);
         }},
    };
    // The frame drawn at once, before the events that the disturbance
    // queued (a repaint, idle events) have run, and the frame drawn after
    // them: the picture may depend on neither order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.disturb();
        const SFrame first = DrawFrame(*view);
        Pump();
        const SFrame later = DrawFrame(*view);
        for (const SFrame* after : {&first, &later}) {
            SCOPED_TRACE(after == &first ? "drawn before the queued events" : "drawn after the queued events");
            ASSERT_EQ(after->rgb.size(), before.rgb.size());
            int differing = 0;
            for (size_t i = 0; i < after->rgb.size(); i += 3)
                differing += after->rgb[i] != before.rgb[i] || after->rgb[i + 1] != before.rgb[i + 1] ||
                             after->rgb[i + 2] != before.rgb[i + 2];
            if (differing)
                SaveFrame(*after, (std::string("picture_shaded_after_") + c.name +
                                   (after == &first ? "_at_once.png" : "_later.png"))
                                      .c_str());
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST_F(PictureFixture, NewWindowFramesTheScene)
{
    REQUIRE_RUNNING_PROGRAM();
    // Far outside the window of a view that was never fitted.
    SetScene(CVertex(2000, -1500, 300), 40.0);
    Frame().NewWindow();
    Pump();
    CQapView* second = ActiveView();
    ASSERT_NE(second, view);
    ASSERT_EQ(second->Doc(), doc);
    const SFrame f = DrawFrame(*second);
    SaveFrame(f, "picture_new_window.png");
    EXPECT_DOUBLE_EQ(second->m_Window.xmin, view->m_Window.xmin);
    EXPECT_DOUBLE_EQ(second->m_Window.xmax, view->m_Window.xmax);
    EXPECT_DOUBLE_EQ(second->m_Window.ymin, view->m_Window.ymin);
    EXPECT_DOUBLE_EQ(second->m_Window.ymax, view->m_Window.ymax);
    // The sphere fills the height of the picture but for the margins.
    const SExtent e = DrawnExtent(f, background);
    EXPECT_GT(e.Height(), f.height * 9 / 10);
    second->OnCloseWindow();
    Pump();
}

TEST_F(PictureFixture, CentralProjectionRoundInAWideWindowWhereverTheSceneLies)
{
    REQUIRE_RUNNING_PROGRAM();
    wxWindow* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // The main window sized so that the picture is twice as wide as high.
    const bool maximised = Frame().IsMaximized();
    Frame().Maximize(false);
    Pump();
    constexpr int kWidth = 640, kHeight = 320;
    for (int attempt = 0; attempt < 5 && canvas->GetClientSize() != wxSize(kWidth, kHeight); ++attempt) {
        const wxSize size = Frame().GetSize() + wxSize(kWidth, kHeight) - canvas->GetClientSize();
        Frame().SetSize(size);
        Pump();
    }
    DrawFrame(*view);
    ASSERT_EQ(view->m_cx, kWidth);
    ASSERT_EQ(view->m_cy, kHeight);
    struct Case {
        const char* name;
        CVertex centre;
    };
    const Case cases[] = {
        {"at the origin", CVertex(0, 0, 0)},
        {"far from the origin", CVertex(300, -200, 5000)},
        {"far in front", CVertex(0, 0, -8000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetScene(c.centre, 50.0);
        view->OnCentralProjection();
        ASSERT_TRUE(view->m_bPerspective);
        const SFrame f = DrawFrame(*view);
        view->OnCentralProjection();
        SaveFrame(f, (std::string("picture_central_") + c.name + ".png").c_str());
        const SExtent e = DrawnExtent(f, background);
        ASSERT_GT(e.count, 1000) << "the sphere is drawn";
        // Round: as wide as high, to a pixel of each edge's rounding.
        EXPECT_NEAR(e.Width(), e.Height(), 2);
        // In the middle of the picture.
        EXPECT_NEAR((e.x0 + e.x1) / 2.0, f.width / 2.0, 2.0);
        EXPECT_NEAR((e.y0 + e.y1) / 2.0, f.height / 2.0, 2.0);
    }
    Frame().Maximize(maximised);
    Pump();
}

namespace {

int CountSurfaces(CGeo& object)
{
    if (!object.IsGroupArray() && !object.IsGroupList())
        return 1;
    int n = 0;
    static_cast<CGroup&>(object).VisitMembers([&n](CGeo& member) {
        n += CountSurfaces(member);
        return true;
    });
    return n;
}

} // namespace

TEST(ViewerImport, FileNotOfTheChosenFormatAddsNothingAndSaysSo)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    doc->m_pPicked = nullptr;
    doc->m_pSelection->GetMembers().RemoveAll();
    doc->m_pMarked->GetMembers().RemoveAll();
    doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
    doc->NotifyChange(CHANGE_GEOMETRY);
    // An IGES file of one face under an extension that the import does not
    // know, and under IGES's other extension.
    const fs::path folder = fs::temp_directory_path() / ("qap-import-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    CGroupList face{CString("face")};
    face.GetMembers().AddTail(
        new CBezSurf(CVertex(0, 0, 0), CVertex(40, 0, 0), CVertex(0, 30, 0), CVertex(40, 30, 0), "face"));
    const fs::path foreign = folder / "face.dat", iges = folder / "face.iges";
    ASSERT_TRUE(CIGSFile().Export(foreign.string().c_str(), &face));
    fs::copy_file(foreign, iges, fs::copy_options::overwrite_existing);

    // Through the EDX filter: nothing added, and the user is told.
    Boxes().Clear();
    {
        ImportFileHost host(foreign.string());
        wxCommandEvent event(wxEVT_MENU, brontal::WxId(ID_IMPORT_CAD));
        event.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(event);
        Pump();
    }
    EXPECT_EQ(doc->m_pRoot->GetMembers().GetCount(), 0);
    // One message, the reader's: it names the file and the format.
    ASSERT_EQ(Boxes().GetCalls().size(), 1u);
    EXPECT_NE(Boxes().GetCalls()[0].text.std().find("face.dat"), std::string::npos) << Boxes().GetCalls()[0].text;
    EXPECT_NE(Boxes().GetCalls()[0].text.std().find("EDX"), std::string::npos) << Boxes().GetCalls()[0].text;

    // ".iges" is read as IGES whatever the filter.
    Boxes().Clear();
    {
        ImportFileHost host(iges.string());
        wxCommandEvent event(wxEVT_MENU, brontal::WxId(ID_IMPORT_CAD));
        event.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(event);
        Pump();
    }
    EXPECT_EQ(doc->m_pRoot->GetMembers().GetCount(), 1);
    EXPECT_EQ(CountSurfaces(*doc->m_pRoot), 1);
    EXPECT_TRUE(Boxes().GetCalls().empty());
    fs::remove_all(folder);
    doc->SetModifiedFlag(false);
    if (CQapView* view = ActiveView())
        if (wxDocument* document = view->GetDocument())
            document->Modify(false);
}

namespace {

// Pixels of pure red, the colour of the interactions' crosses.
int RedPixels(const SFrame& f)
{
    return f.Count(RGB(255, 0, 0));
}

// A closed box mesh from `low` to `high`, a normal per face.
CTrirep* MakeBoxMesh(const CVertex& low, const CVertex& high)
{
    CTriParams params;
    auto* mesh = new CTrirep(params, 12, 0, 8, 6);
    for (int i = 0; i < 8; ++i)
        mesh->SetVertex(i, CVertex((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z));
    // Each face: its normal and its corners counter-clockwise seen from outside.
    struct Face {
        CVektor normal;
        int corners[4];
    };
    const Face faces[6] = {
        {CVektor(-1, 0, 0), {0, 4, 6, 2}}, {CVektor(1, 0, 0), {1, 3, 7, 5}}, {CVektor(0, -1, 0), {0, 1, 5, 4}},
        {CVektor(0, 1, 0), {2, 6, 7, 3}},  {CVektor(0, 0, -1), {0, 2, 3, 1}}, {CVektor(0, 0, 1), {4, 5, 7, 6}},
    };
    int t = 0;
    for (int f = 0; f < 6; ++f) {
        mesh->m_pNormals->SetAt(f, faces[f].normal);
        const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& half : halves) {
            auto* tri = new CTripel;
            for (int k = 0; k < 3; ++k) {
                tri->m_VertexCorners[k] = faces[f].corners[half[k]];
                tri->m_NormalCorners[k] = f;
            }
            tri->m_Active = 1;
            mesh->PutTriangle(t++, std::unique_ptr<CTripel>(tri));
        }
    }
    mesh->SetTriangleOwner();
    return mesh;
}

void RunImport(const std::string& path)
{
    ImportFileHost host(path);
    wxCommandEvent event(wxEVT_MENU, brontal::WxId(ID_IMPORT_CAD));
    event.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(event);
    Pump();
}

} // namespace

// The zoom box's two crosses go with the box: the last frame that reaches
// the screen after the second corner holds no pixel of them.
TEST_F(PictureFixture, ZoomBoxTakenLeavesNoCross)
{
    REQUIRE_RUNNING_PROGRAM();
    wxWindow* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(RedPixels(DrawFrame(*view)), 0) << "no red in the sphere's picture";
    const int cx = view->m_cx, cy = view->m_cy;
    FrameRecorder frames;
    view->OnZoomBox();
    SendToCanvas(*canvas, wxEVT_MOTION, cx / 3, cy / 3);
    SendToCanvas(*canvas, wxEVT_LEFT_DOWN, cx / 3, cy / 3);
    SendToCanvas(*canvas, wxEVT_MOTION, 2 * cx / 3, 2 * cy / 3);
    view->Redraw();
    const int crossDrawn = RedPixels(frames.Last());
    SendToCanvas(*canvas, wxEVT_LEFT_DOWN, 2 * cx / 3, 2 * cy / 3);
    Pump();
    ASSERT_GT(frames.Count(), 0);
    SaveFrame(frames.Last(), "picture_zoom_box_taken.png");
    EXPECT_GT(crossDrawn, cx + cy) << "both crosses shown while the box is drawn";
    EXPECT_EQ(RedPixels(frames.Last()), 0);
    EXPECT_EQ(view->m_pStrg, nullptr);
    view->OnFit();
}

// Fit frames a box in both projections: its picture (the scene's box seen
// from the top) spans at least 90 % of the window in one direction, in a
// wide and in a tall window.
TEST_F(PictureFixture, FitFillsTheWindowInBothProjections)
{
    REQUIRE_RUNNING_PROGRAM();
    wxWindow* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const bool maximised = Frame().IsMaximized();
    Frame().Maximize(false);
    Pump();
    doc->m_pPicked = nullptr;
    doc->m_pMarked->GetMembers().RemoveAll();
    doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
    auto* group = new CGroupList(CString("box"));
    group->GetMembers().AddTail(MakeBoxMesh(CVertex(-60, -30, -20), CVertex(60, 30, 20)));
    doc->m_pRoot->GetMembers().AddTail(group);
    doc->RebuildMarked(true);
    doc->NotifyChange(CHANGE_GEOMETRY);
    Pump();
    struct Window {
        int width, height;
    };
    for (const Window w : {Window{640, 320}, Window{360, 540}}) {
        for (int attempt = 0; attempt < 5 && canvas->GetClientSize() != wxSize(w.width, w.height); ++attempt) {
            Frame().SetSize(Frame().GetSize() + wxSize(w.width, w.height) - canvas->GetClientSize());
            Pump();
        }
        // The view takes its size from the canvas's size event, which a busy
        // machine may deliver some passes of the event loop later: the fit
        // must see the new size, or it frames the box for the old window.
        for (int pass = 0; pass < 100 && (view->m_cx != w.width || view->m_cy != w.height); ++pass) {
            wxMilliSleep(10);
            Pump();
        }
        ASSERT_EQ(wxSize(view->m_cx, view->m_cy), wxSize(w.width, w.height));
        for (const bool central : {false, true}) {
            SCOPED_TRACE(testing::Message() << w.width << " x " << w.height << (central ? ", central" : ", parallel"));
            if (central)
                view->OnCentralProjection(); // runs the fit
            else
                view->OnFit();
            ASSERT_EQ(bool(view->m_bPerspective), central);
            const SFrame f = DrawFrame(*view);
            if (central)
                view->OnCentralProjection();
            SaveFrame(f, (std::string("picture_fit_") + (central ? "central_" : "parallel_") +
                          std::to_string(w.width) + "x" + std::to_string(w.height) + ".png")
                             .c_str());
            const SExtent e = DrawnExtent(f, background);
            ASSERT_GT(e.count, 1000);
            EXPECT_GE(std::max(double(e.Width()) / f.width, double(e.Height()) / f.height), 0.9)
                << e.Width() << " x " << e.Height() << " of " << f.width << " x " << f.height;
            EXPECT_LE(e.Width(), f.width);
            EXPECT_GT(e.x0, 0) << "whole: clear of the left edge";
            EXPECT_LT(e.x1, f.width - 1) << "whole: clear of the right edge";
            EXPECT_GT(e.y0, 0);
            EXPECT_LT(e.y1, f.height - 1);
        }
    }
    Frame().Maximize(maximised);
    Pump();
}

// A new colour reaches the shaded picture at once, and the colour chooser
// opens at the object's colour.
TEST_F(PictureFixture, RecolouredSurfaceIsShadedInItsNewColourAtOnce)
{
    REQUIRE_RUNNING_PROGRAM();
    doc->m_pPicked = nullptr;
    doc->m_pMarked->GetMembers().RemoveAll();
    doc->m_pRoot = std::make_unique<CGroupList>(CString("Root"));
    auto* group = new CGroupList(CString("face"));
    group->GetMembers().AddTail(
        new CBezSurf(CVertex(-40, -30, 0), CVertex(40, -30, 0), CVertex(-40, 30, 0), CVertex(40, 30, 0), "face"));
    doc->m_pRoot->GetMembers().AddTail(group);
    doc->RebuildMarked(true);
    doc->NotifyChange(CHANGE_GEOMETRY);
    Pump();
    const COLORREF before = DrawFrame(*view).At(view->m_cx / 2, view->m_cy / 2);
    ASSERT_NE(before, background) << "the surface fills the middle";

    std::vector<COLORREF> offered;
    COLORREF chosen = 0;
    DialogHost host = GetDialogHost();
    host.chooseColor = [&](wxWindow*, COLORREF& colour, COLORREF(&)[kCustomColorCount]) {
        offered.push_back(colour);
        colour = chosen;
        return true;
    };
    const DialogHost previous = SetDialogHost(host);
    auto recolour = [&](COLORREF colour) {
        chosen = colour;
        SendMenuCommand(ID_SELECT_ALL);
        SendMenuCommand(ID_COLOR_SELECTION);
        SendMenuCommand(ID_CLEAR_SELECTION);
        return DrawFrame(*view);
    };
    const SFrame orange = recolour(RGB(255, 128, 0));
    const SFrame blue = recolour(RGB(0, 0, 255));
    SetDialogHost(previous);
    SaveFrame(orange, "picture_recoloured_orange.png");
    SaveFrame(blue, "picture_recoloured_blue.png");
    const COLORREF o = orange.At(view->m_cx / 2, view->m_cy / 2), b = blue.At(view->m_cx / 2, view->m_cy / 2);
    // Lit: the channels keep the order of the colour's.
    EXPECT_GT(GetRValue(o), GetGValue(o)) << std::hex << o;
    EXPECT_GT(GetGValue(o), GetBValue(o)) << std::hex << o;
    EXPECT_GT(GetBValue(b), GetRValue(b)) << std::hex << b;
    EXPECT_GT(GetBValue(b), GetGValue(b)) << std::hex << b;
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], RGB(255, 128, 0)) << "the chooser opens at the object's colour";
}

// A failed import changes nothing: not the tree, not the view's window, not
// the changed mark, whatever the reader gives back.
TEST_F(PictureFixture, FailedImportLeavesTreeViewAndChangedMark)
{
    REQUIRE_RUNNING_PROGRAM();
    doc->SetModifiedFlag(false);
    if (wxDocument* document = view->GetDocument())
        document->Modify(false);
    view->OnZoomBox();
    wxWindow* canvas = view->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // A zoomed view, whose window a refit would change.
    const int cx = view->m_cx, cy = view->m_cy;
    SendToCanvas(*canvas, wxEVT_LEFT_DOWN, cx / 3, cy / 3);
    SendToCanvas(*canvas, wxEVT_LEFT_DOWN, cx / 2, cy / 2);
    const CBox3D window = view->m_Window;
    const fs::path folder = fs::temp_directory_path() / ("qap-failed-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The bytes of a picture file under the STL extension: the signature,
    // then bytes that read as numbers near 3.4e38.
    const fs::path picture = folder / "picture.stl";
    {
        std::ofstream out(picture, std::ios::binary);
        const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        out.write(reinterpret_cast<const char*>(signature), sizeof signature);
        const std::string rest(80 - 8 + 4 + 50 * 40, char(0x7f));
        out.write(rest.data(), std::streamsize(rest.size()));
    }
    // Text that is no IGES file under the IGES extension.
    const fs::path notIges = folder / "notes.igs";
    std::ofstream(notIges) << "These are notes, not an exchange file.\n";
    // What a reader may give back from garbage: extents near 1e32.
    const auto garbage = [](const CString&) {
        auto group = std::make_unique<CGroupList>(CString("garbage"));
        group->GetMembers().AddTail(new CBezSurf(CVertex(-1e32, -1e32, 0), CVertex(1e32, -1e32, 0),
                                                 CVertex(-1e32, 1e32, 0), CVertex(1e32, 1e32, 0), "g"));
        return group;
    };
    // A mesh that finds the table of meshes full, as a new mesh throws then.
    const auto tableFull = [](const CString&) -> std::unique_ptr<CGroupList> {
        auto group = std::make_unique<CGroupList>(CString("read so far"));
        group->GetMembers().AddTail(new CTrirep);
        throw TriangleOwnerTableFull();
    };
    struct Case {
        const char* name;
        fs::path path;
        CadReader reader;  // null: the program's own
        const char* told;          // a part of the message, or null
    };
    const Case cases[] = {
        {"a picture named .stl", picture, nullptr, nullptr},
        {"a file the IGES reader rejects", notIges, nullptr, nullptr},
        {"a reader that fails but gives back a group", picture, garbage, nullptr},
        {"a reader that finds the table of meshes full", picture, tableFull, "too many meshes and faces at once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reader)
            doc->SetCadReader(FILETYPE_STL, c.reader);
        Boxes().Clear();
        RunImport(c.path.string());
        if (c.told) {
            ASSERT_EQ(Boxes().GetCalls().size(), 1u);
            const std::string text = Boxes().GetCalls()[0].text.GetString();
            EXPECT_NE(text.find(c.told), std::string::npos) << text;
            EXPECT_NE(text.find("picture.stl"), std::string::npos) << text;
        }
        doc->SetCadReader(FILETYPE_STL, nullptr);
        EXPECT_EQ(doc->m_pRoot->GetMembers().GetCount(), 1) << "the sphere's group only";
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(view->m_Window.xmin, window.xmin);
        EXPECT_EQ(view->m_Window.xmax, window.xmax);
        EXPECT_EQ(view->m_Window.ymin, window.ymin);
        EXPECT_EQ(view->m_Window.ymax, window.ymax);
        EXPECT_FALSE(Boxes().GetCalls().empty()) << "the user is told";
    }
    fs::remove_all(folder);
}
