// Shaded meshes are drawn from vertex buffers built once: the picture must
// be the one the immediate-mode pass (each corner with its normal) gives,
// for facet normals (drawn flat from one vertex a triangle) and for corner
// normals (smooth). Both are drawn into the same back buffer with the
// frame's state and compared pixel by pixel.
#include "GuiTestSupport.h"

#include "viewer/app/QapCommands.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/view/CQapView.h"
#include "viewer/view/RenderGL.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace guitest;
using namespace qap;

namespace {

constexpr double kHalf = 40.0;
constexpr double kApex = 30.0;

// A pyramid of four faces over a square: with `facetNormals` each face has
// its own normal at its three corners, else each corner has the normal of
// its point (the apex straight up, the base corners outwards).
CTrirep* MakePyramid(bool facetNormals)
{
    CTriParams params;
    const CVertex points[5] = {{-kHalf, -kHalf, 0}, {kHalf, -kHalf, 0}, {kHalf, kHalf, 0}, {-kHalf, kHalf, 0},
                               {0, 0, kApex}};
    auto* mesh = new CTrirep(params, 4, 0, 5, facetNormals ? 4 : 5);
    for (int i = 0; i < 5; ++i)
        mesh->SetVertex(i, points[i]);
    auto unit = [](double x, double y, double z) {
        const double l = std::sqrt(x * x + y * y + z * z);
        return CVektor(x / l, y / l, z / l);
    };
    if (facetNormals) {
        mesh->m_pNormals->SetAt(0, unit(0, -kApex, kHalf));
        mesh->m_pNormals->SetAt(1, unit(kApex, 0, kHalf));
        mesh->m_pNormals->SetAt(2, unit(0, kApex, kHalf));
        mesh->m_pNormals->SetAt(3, unit(-kApex, 0, kHalf));
    } else {
        for (int i = 0; i < 4; ++i)
            mesh->m_pNormals->SetAt(i, unit(points[i].x, points[i].y, kHalf));
        mesh->m_pNormals->SetAt(4, CVektor(0, 0, 1));
    }
    for (int t = 0; t < 4; ++t) {
        auto* tri = new CTripel;
        const int corners[3] = {t, (t + 1) % 4, 4};
        for (int k = 0; k < 3; ++k) {
            tri->m_VertexCorners[k] = corners[k];
            tri->m_NormalCorners[k] = facetNormals ? t : corners[k];
        }
        tri->m_Active = 1;
        mesh->PutTriangle(int(t), std::unique_ptr<CTripel>(tri));
    }
    mesh->SetTriangleOwner();
    return mesh;
}

// A torus of n x m quads about the z axis (radii 60 and 25), each quad two
// triangles turning counter-clockwise seen from outside, with facet normals
// as an STL file gives them; `gap` quads of the first ring left out open it.
CTrirep* MakeTorus(int n, int m, int gap)
{
    constexpr double kPi = 3.14159265358979323846;
    constexpr double R = 60.0, r = 25.0;
    CTriParams params;
    const int triangles = 2 * (n * m - gap);
    auto* mesh = new CTrirep(params, triangles, 0, n * m, triangles);
    auto index = [n, m](int i, int j) { return (i % n) * m + (j % m); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double u = 2 * kPi * i / n, v = 2 * kPi * j / m;
            mesh->SetVertex(index(i, j), CVertex((R + r * std::cos(v)) * std::cos(u),
                                                          (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
        }
    const CVertex* p = mesh->GetVertices()->GetData();
    int t = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            if (i == 0 && j < gap)
                continue;
            const int quad[4] = {index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)};
            for (const auto& corners : {std::array<int, 3>{quad[0], quad[1], quad[2]},
                                        std::array<int, 3>{quad[0], quad[2], quad[3]}}) {
                const CVertex& a = p[corners[0]];
                const CVertex& b = p[corners[1]];
                const CVertex& c = p[corners[2]];
                const double e[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, f[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
                double nx = e[1] * f[2] - e[2] * f[1], ny = e[2] * f[0] - e[0] * f[2], nz = e[0] * f[1] - e[1] * f[0];
                const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
                mesh->m_pNormals->SetAt(t, CVektor(nx / l, ny / l, nz / l));
                auto* tri = new CTripel;
                for (int k = 0; k < 3; ++k) {
                    tri->m_VertexCorners[k] = corners[size_t(k)];
                    tri->m_NormalCorners[k] = t;
                }
                tri->m_Active = 1;
                mesh->PutTriangle(int(t++), std::unique_ptr<CTripel>(tri));
            }
        }
    mesh->SetTriangleOwner();
    return mesh;
}

// The mesh alone in the document, nothing picked, selected or marked, shaded
// in the start orientation without grid, stereo or central projection.
void ShowAloneShaded(CQapDoc& doc, CQapView& view, CTrirep* mesh)
{
    doc.m_pPicked = nullptr;
    doc.m_pSelection->GetMembers().RemoveAll();
    doc.m_pMarked->GetMembers().RemoveAll();
    doc.m_pRoot = std::make_unique<CGroupList>(CString("Root"));
    doc.m_pRoot->GetMembers().AddTail(mesh);
    doc.RebuildMarked(true);
    doc.m_Settings.m_bGridOn = 0;
    view.m_bStereo = 0;
    view.m_bPerspective = 0;
    view.m_Orientation = CViewOrientation();
    view.m_ViewMatrix = view.m_Orientation.BuildRotation();
    view.m_nDisplayMode = ID_MODE_SHADED;
    doc.NotifyChange(CHANGE_GEOMETRY);
    Pump();
}

std::vector<unsigned char> ReadBack(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

} // namespace

TEST(MeshBuffers, ShadedPictureEqualsTheImmediateModePass)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    for (const bool facetNormals : {true, false}) {
        SCOPED_TRACE(facetNormals ? "facet normals" : "corner normals");
        CTrirep* mesh = MakePyramid(facetNormals);
        ShowAloneShaded(*doc, *view, mesh);

        std::vector<unsigned char> buffers, immediate;
        int width = 0, height = 0;
        CCADView::SetBeforeSwapHook([&](CCADView& v) {
            width = v.m_cx;
            height = v.m_cy;
            buffers = ReadBack(width, height);
            // The same mesh again, corner by corner, with the frame's state.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            CDrawParams params;
            params.m_Mode = RENDER_SHADED;
            params.m_ColorItem = 0;
            params.m_LineMode = DRAW_TARGET_OPENGL;
            params.m_pTriParams = nullptr;
            params.m_pTarget = nullptr;
            SetScheme(params, view->m_pScreenColors.get());
            RenderGL(*mesh, params, nullptr);
            glFinish();
            immediate = ReadBack(width, height);
        });
        view->Redraw();
        CCADView::SetBeforeSwapHook(nullptr);
        ASSERT_FALSE(buffers.empty());
        ASSERT_EQ(buffers.size(), immediate.size());

        // Inside the pyramid's square (away from the axes overlay).
        const int x0 = int(view->m_dScale * -kHalf + view->m_dOffsetX) + 2;
        const int x1 = int(view->m_dScale * kHalf + view->m_dOffsetX) - 2;
        const int y0 = int(view->m_dScale * -kHalf + view->m_dOffsetY) + 2;
        const int y1 = int(view->m_dScale * kHalf + view->m_dOffsetY) - 2;
        ASSERT_GT(x1 - x0, 20);
        ASSERT_GT(y1 - y0, 20);
        std::set<unsigned> colours;
        int differing = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
                colours.insert(unsigned(buffers[i]) << 16 | unsigned(buffers[i + 1]) << 8 | buffers[i + 2]);
                for (int c = 0; c < 3; ++c)
                    differing += std::abs(int(buffers[i + size_t(c)]) - int(immediate[i + size_t(c)])) > 1;
            }
        EXPECT_GE(colours.size(), 2u) << "the faces are lit differently";
        EXPECT_EQ(differing, 0) << "of " << (x1 - x0) * (y1 - y0) << " pixels";
    }
    doc->SetModifiedFlag(false);
    if (wxDocument* document = view->GetDocument())
        document->Modify(false);
}

// The back faces of a closed mesh seen from outside are culled: the frames
// are the same pixel for pixel (the whole window, overlays included) as
// without culling, from several directions and in the central projection,
// but for the few pixels whose centres lie exactly on the outline; culling
// did happen, and the groups of faces that all turn away were not even
// sent in the parallel projection. An open torus is drawn whole.
TEST(MeshBuffers, CullingTheHiddenFacesOfAClosedMeshChangesNoPixel)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    constexpr int kSegments = 96, kRings = 48;
    constexpr int kOnEdgePixels = 8;
    for (const int gap : {0, 3}) {
        SCOPED_TRACE(gap ? "open torus" : "closed torus");
        doc->m_Settings.m_bCullBackFaces = 0;
        ShowAloneShaded(*doc, *view, MakeTorus(kSegments, kRings, gap));
        for (int step = 0; step < 5; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            if (step == 4)
                view->OnCentralProjection();
            else if (step > 0)
                view->RotateBy(1, 1, 25.0, false);
            g_nCulledMeshDraws = 0;
            g_nSentMeshIndices = 0;
            const SFrame culled = DrawFrame(*view);
            const int culledDraws = g_nCulledMeshDraws;
            const long long sent = g_nSentMeshIndices;
            g_bSkipTurnedAwayFaces = false;
            g_nSentMeshIndices = 0;
            const SFrame allSent = DrawFrame(*view);
            const long long allIndices = g_nSentMeshIndices;
            g_bSkipTurnedAwayFaces = true;
            g_bCullHiddenFaces = false;
            const SFrame whole = DrawFrame(*view);
            g_bCullHiddenFaces = true;
            EXPECT_EQ(culledDraws, gap ? 0 : 1);
            // Leaving out the groups of faces that all turn away changes
            // no pixel at all; in the parallel projection of the closed
            // torus it leaves out a good share of them.
            EXPECT_EQ(allSent.rgb, culled.rgb);
            EXPECT_EQ(allIndices, 6LL * (kSegments * kRings - gap));
            if (gap == 0 && step < 4)
                EXPECT_LT(sent, allIndices * 3 / 4);
            else
                EXPECT_EQ(sent, allIndices);
            ASSERT_EQ(culled.rgb.size(), whole.rgb.size());
            ASSERT_FALSE(culled.rgb.empty());
            int differing = 0;
            for (size_t i = 0; i < culled.rgb.size(); i += 3)
                differing += culled.rgb[i] != whole.rgb[i] || culled.rgb[i + 1] != whole.rgb[i + 1] ||
                             culled.rgb[i + 2] != whole.rgb[i + 2];
            // A few pixel centres may lie exactly on an edge of the outline,
            // where a front and a back face meet: the renderer's fill rule
            // may give such a pixel to the back face (drawn dark) or leave
            // it empty, and culling changes it. Every other pixel stays.
            if (gap == 0)
                EXPECT_LE(differing, kOnEdgePixels) << "of " << culled.rgb.size() / 3 << " pixels";
            else
                EXPECT_EQ(differing, 0) << "of " << culled.rgb.size() / 3 << " pixels";
            if (step == 3 && gap == 0)
                SaveFrame(culled, "viewer-culled-torus.png");
        }
        if (view->m_bPerspective)
            view->OnCentralProjection();
    }
    view->m_Orientation = CViewOrientation();
    view->m_ViewMatrix = view->m_Orientation.BuildRotation();
    view->ReloadViewMatrix(true);
    doc->SetModifiedFlag(false);
    if (wxDocument* document = view->GetDocument())
        document->Modify(false);
}

// A large mesh (drawn in the order of its triangles' places, each facet
// turned so that its normal rides on a corner not just shaded) gives the
// picture of the immediate-mode pass in the mesh's own order: both drawn
// whole, without culling, from two directions.
TEST(MeshBuffers, LargeMeshPictureEqualsTheImmediateModePass)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    constexpr int kSegments = 192, kRings = 48; // 18432 triangles: drawn in the order of their places
    // The axes overlay's corner of the window, left out of the comparison.
    constexpr int kOverlayCorner = 80;
    doc->m_Settings.m_bCullBackFaces = 0;
    CTrirep* mesh = MakeTorus(kSegments, kRings, 0);
    ShowAloneShaded(*doc, *view, mesh);
    g_bCullHiddenFaces = false;
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step > 0)
            view->RotateBy(1, 1, 25.0, false);
        std::vector<unsigned char> buffers, immediate;
        int width = 0, height = 0;
        CCADView::SetBeforeSwapHook([&](CCADView& v) {
            width = v.m_cx;
            height = v.m_cy;
            buffers = ReadBack(width, height);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            CDrawParams params;
            params.m_Mode = RENDER_SHADED;
            params.m_ColorItem = 0;
            params.m_LineMode = DRAW_TARGET_OPENGL;
            params.m_pTriParams = nullptr;
            params.m_pTarget = nullptr;
            SetScheme(params, view->m_pScreenColors.get());
            RenderGL(*mesh, params, nullptr);
            glFinish();
            immediate = ReadBack(width, height);
        });
        view->Redraw();
        CCADView::SetBeforeSwapHook(nullptr);
        ASSERT_FALSE(buffers.empty());
        ASSERT_EQ(buffers.size(), immediate.size());
        std::set<unsigned> colours;
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (x < kOverlayCorner && y < kOverlayCorner)
                    continue;
                const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
                colours.insert(unsigned(buffers[i]) << 16 | unsigned(buffers[i + 1]) << 8 | buffers[i + 2]);
                for (int c = 0; c < 3; ++c)
                    differing += std::abs(int(buffers[i + size_t(c)]) - int(immediate[i + size_t(c)])) > 1;
            }
        EXPECT_GT(colours.size(), 20u) << "the facets are lit differently";
        EXPECT_EQ(differing, 0) << "of " << width * height << " pixels";
    }
    g_bCullHiddenFaces = true;
    view->m_Orientation = CViewOrientation();
    view->m_ViewMatrix = view->m_Orientation.BuildRotation();
    view->ReloadViewMatrix(true);
    doc->SetModifiedFlag(false);
    if (wxDocument* document = view->GetDocument())
        document->Modify(false);
}

// A large mesh drawn by the software renderer sends only the triangles
// that can give a pixel: a fine torus, small in the window beside a far
// pyramid, gives the same frames pixel for pixel (the whole window) as with
// every triangle sent, from several directions and in the central
// projection, closed (its back faces culled) and open; far fewer triangles
// are sent.
TEST(MeshBuffers, SendingOnlyTheTrianglesThatCoverPixelsChangesNoPixel)
{
    REQUIRE_RUNNING_PROGRAM();
    CQapView* view = ActiveView();
    CQapDoc* doc = ActiveDoc();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    constexpr int kSegments = 256, kRings = 64; // 32768 triangles, a few pixels each or less
    constexpr double kPyramidShift = 1500.0;
    for (const int gap : {0, 3}) {
        SCOPED_TRACE(gap ? "open torus" : "closed torus");
        doc->m_Settings.m_bCullBackFaces = 0;
        ShowAloneShaded(*doc, *view, MakeTorus(kSegments, kRings, gap));
        CTrirep* pyramid = MakePyramid(true);
        for (int i = 0; i < pyramid->GetVertices()->GetSize(); ++i) {
            CVertex p = pyramid->GetVertices()->GetData()[i];
            p.x += kPyramidShift;
            pyramid->SetVertex(i, p);
        }
        doc->m_pRoot->GetMembers().AddTail(pyramid);
        doc->NotifyChange(CHANGE_GEOMETRY);
        view->ReloadViewMatrix(true);
        Pump();
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            if (step == 3)
                view->OnCentralProjection();
            else if (step > 0)
                view->RotateBy(1, 1, 35.0, false);
            g_nSentMeshIndices = 0;
            const SFrame picked = DrawFrame(*view);
            const long long sentPicked = g_nSentMeshIndices;
            g_bPickCoveringTriangles = false;
            g_nSentMeshIndices = 0;
            const SFrame allSent = DrawFrame(*view);
            const long long sentAll = g_nSentMeshIndices;
            g_bPickCoveringTriangles = true;
            ASSERT_FALSE(picked.rgb.empty());
            int differing = 0;
            for (size_t i = 0; i < picked.rgb.size() && i < allSent.rgb.size(); i += 3)
                differing += picked.rgb[i] != allSent.rgb[i] || picked.rgb[i + 1] != allSent.rgb[i + 1] ||
                             picked.rgb[i + 2] != allSent.rgb[i + 2];
            EXPECT_EQ(picked.rgb.size(), allSent.rgb.size());
            EXPECT_EQ(differing, 0) << "of " << picked.rgb.size() / 3 << " pixels";
            // The pyramid is sent whole (too small a mesh to pick from).
            EXPECT_LT(sentPicked, sentAll * 2 / 3) << sentPicked << " of " << sentAll << " indices sent";
            if (step == 1 && gap == 0)
                SaveFrame(picked, "viewer-picked-torus.png");
        }
        if (view->m_bPerspective)
            view->OnCentralProjection();
    }
    view->m_Orientation = CViewOrientation();
    view->m_ViewMatrix = view->m_Orientation.BuildRotation();
    view->ReloadViewMatrix(true);
    doc->SetModifiedFlag(false);
    if (wxDocument* document = view->GetDocument())
        document->Modify(false);
}
