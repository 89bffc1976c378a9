/*
 * Draws a document's geometry with OpenGL in four display modes, under parallel, central or stereo
 * projection, and handles the view's commands, picking, printing and picture export. DrawFrame
 * sets colours, lights and a cleared back buffer, DrawScene chooses the projection, RenderMode
 * issues the passes, and the overlays follow. Printing, bitmap export and the clipboard reach the
 * same RenderMode through DrawOutputScene, with the projection left to the tile renderer. Stereo
 * and central projection exclude each other: turning one on turns the other off. Display lists in
 * m_lists belong to the GL context, so they are cleared with it current and otherwise just
 * forgotten.
 */
#include "viewer/view/CQapView.h"

#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapDocument.h"
#include "viewer/app/QapCommands.h"
#include "viewer/dialogs/CGLTileRenderer.h"
#include "viewer/dialogs/CWxDialogControls.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/dialogs/PictureOutput.h"
#include "viewer/model/CColorSetup.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/DisplayMeshTolerance.h"
#include "viewer/model/ExchangeFaceMeshes.h"
#include "viewer/output/CDibImage.h"
#include "viewer/view/CDlgStereoPropertySheet.h"
#include "viewer/view/ViewNavigation.h"

#include "geometry/algorithms/PointMatching.h"
#include "geometry/containers/CGroup.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/primitives/CEdge.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/glcanvas.h>
#include <wx/toplevel.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace qap {

wxIMPLEMENT_DYNAMIC_CLASS(CQapView, wxView);

// Set and cleared by the printout's prepare and finish callbacks. Being global, it holds back
// DrawFrame in every view of this class while a print runs.
bool g_bPrinting = false;
// Shared by the views: GetLastFrameSeconds returns the time of whichever view drew last, while
// m_dLastFrame keeps a view's own.
double g_dLastDrawTime = 0.0;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

CMainFrame* MainFrame()
{
    // Null without an application object, or when the top window is of another type; callers must
    // test it.
    return wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
}

bool MainWindowVisible()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return top && top->IsShown();
}

constexpr double kPi = 3.14159265358979323846;

// Whether the tree gives no work (its object count is 0). A group counts
// itself and is never empty by that count: it is not asked, so that a frame
// does not count the facets of every mesh below it.
bool NothingToDraw(const CGeo& object)
{
    if (object.IsGroupArray() || object.IsGroupList())
        return false;
    return object.GetObjectCount() == 0;
}

} // namespace

// A new view starts in wireframe with its own copies of the profile's default screen and printer
// schemes. SetColorSchemes later replaces both copies.
CQapView::CQapView() : m_nDisplayMode(int(ID_MODE_WIREFRAME))
{
    CColorConfig config;
    config.Load(AfxGetProfile());
    m_pScreenColors = config.CopyDefaultScheme(COLUMN_SCREEN);
    m_pPrinterColors = config.CopyDefaultScheme(COLUMN_PRINTER);
    BindCommands();
}

CQapView::~CQapView() = default;

// Ties the menu ids to the handlers. The update handlers read the current members when asked, so a
// check mark follows the state without being set by the commands.
void CQapView::BindCommands()
{
    using brontal::WxId;
    for (UINT mode : {ID_MODE_SHADED_WIRE, ID_MODE_WIREFRAME, ID_MODE_SHADED, ID_MODE_MESH}) {
        // The mode is captured by value because the loop variable is gone by the time the handler
        // runs.
        Bind(wxEVT_MENU, [this, mode](wxCommandEvent&) { OnDisplayMode(int(mode)); }, WxId(mode));
        Bind(wxEVT_UPDATE_UI, [this, mode](wxUpdateUIEvent& e) { e.Enable(true); e.Check(m_nDisplayMode == int(mode)); },
             WxId(mode));
    }
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStereo(); }, WxId(ID_VIEW_STEREO));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(true); e.Check(m_bStereo != 0); }, WxId(ID_VIEW_STEREO));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCentralProjection(); }, WxId(ID_VIEW_CENTRAL));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(true); e.Check(m_bPerspective != 0); },
         WxId(ID_VIEW_CENTRAL));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStereoSheet(); }, WxId(ID_VIEW_STEREO_SHEET));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCloseWindow(); }, WxId(ID_VIEW_CLOSE));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Print(); }, WxId(brontal::ID_FILE_PRINT));
    for (UINT id : {UINT(ID_VIEW_STEREO_SHEET), UINT(ID_VIEW_CLOSE), UINT(brontal::ID_FILE_PRINT)})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, WxId(id));
}

bool CQapView::OnCreate(wxDocument* doc, long flags)
{
    if (!CCADView::OnCreate(doc, flags))
        return false;
    // Registers the view with the model once the base has succeeded; OnClose takes it out again.
    if (CQapDoc* model = Doc())
        model->AddView(this);
    return true;
}

bool CQapView::OnClose(bool deleteWindow)
{
    // The lists go first, while the canvas and its context may still be there; the base class's
    // close comes last.
    if (MakeCurrent())
        m_lists.Clear();
    else
        m_lists.Forget();
    if (CQapDoc* model = Doc())
        model->RemoveView(this);
    return CCADView::OnClose(deleteWindow);
}

CQapDoc* CQapView::Doc() const
{
    // Null when the view has no document or one of another type. The drawing and picking code
    // tests for this and falls back to defaults or does nothing.
    auto* document = dynamic_cast<CQapDocument*>(GetDocument());
    return document ? &document->Doc() : nullptr;
}

CBox3D CQapView::SceneBox() const
{
    const CQapDoc* doc = Doc();
    return doc ? doc->m_SceneBox : CCADView::SceneBox();
}

bool CQapView::SnapSettings(bool& on, double& step) const
{
    const CQapDoc* doc = Doc();
    // Both outputs are written even without a document, as off and step 0, so the caller has no
    // unset values.
    on = doc && doc->m_Settings.m_bSnapOn;
    step = doc ? doc->m_Settings.m_dSnapStep : 0.0;
    return on;
}

CString CQapView::GetTitle() const
{
    return "Geometry";
}

void CQapView::OnChangeFilename()
{
    if (auto* frame = dynamic_cast<brontal::CChildFrame*>(GetFrame()))
        frame->OnUpdateFrameTitle();
}

void CQapView::SetColorSchemes(const CColorSetup& screen, const CColorSetup& printer)
{
    // The schemes are copied, so the caller's objects need not outlive the call.
    m_pScreenColors = std::make_unique<CColorSetup>(screen);
    m_pPrinterColors = std::make_unique<CColorSetup>(printer);
    Invalidate();
}

double CQapView::GetLastFrameSeconds() const
{
    return g_dLastDrawTime;
}

double CQapView::MeasureUnderView(const CGeo& tree) const
{
    return tree.GetMeasure(0, m_dScale, m_dOffsetX, m_dOffsetY);
}

// ---- update hints ----

void CQapView::OnUpdate(wxView*, wxObject*)
{
    // The toolkit's update (a document opened, a new window): refit.
    FitCommand();
}

void CQapView::OnUpdate(IQapView* sender, int hint, CObject* hintObject)
{
    switch (hint) {
    case HINT_REFIT:
        // A refit also drops the lists, so the next frame builds its geometry anew instead of
        // replaying stored drawing.
        ForgetLists();
        FitCommand();
        break;
    case HINT_REDRAW_OBJECT:
        UpdateObject(dynamic_cast<CGeo*>(hintObject));
        break;
    case HINT_HIGHLIGHT_PICKED:
        // Draws the highlight at once and then asks for a whole frame; the lists stay, since they
        // are not touched by a pick.
        DrawObjectHighlight(dynamic_cast<CGeo*>(hintObject));
        Invalidate();
        break;
    case HINT_INVALIDATE:
        // The lists go even when this view sent the hint; only the repaint is left out for the
        // sender.
        ForgetLists();
        if (sender != this)
            Invalidate();
        break;
    default:
        break;
    }
}

void CQapView::ForgetLists()
{
    // With no lists there is nothing to release, so the context is not made current for it.
    if (m_lists.IsEmpty())
        return;
    if (MakeCurrent())
        m_lists.Clear();
    else
        m_lists.Forget();
}

void CQapView::FitCommand()
{
    // The running interaction ends before the window is refitted. The projection is then loaded
    // from the fitted window, so FitView has to come before UpdateProjection.
    EndInteraction();
    FitView();
    if (MakeCurrent())
        UpdateProjection();
    Redraw();
    // A canvas that is not on screen does not take the focus.
    if (m_pCanvas && m_pCanvas->IsShownOnScreen())
        m_pCanvas->SetFocus();
}

// ---- commands ----

void CQapView::OnDisplayMode(int mode)
{
    // Choosing the mode already shown causes no repaint, but still gives the canvas the focus.
    if (mode != m_nDisplayMode) {
        m_nDisplayMode = mode;
        Invalidate();
    }
    if (m_pCanvas)
        m_pCanvas->SetFocus();
}

// Puts back the model-view and projection matrices of the parallel view. SetupStereoImage replaces
// both, so this is needed after a stereo or central picture; without a current context it does
// nothing.
void CQapView::LoadParallelMatrices()
{
    if (!MakeCurrent())
        return;
    LoadViewMatrix();
    UpdateProjection();
}

void CQapView::OnStereo()
{
    // Turning stereo off reloads the parallel matrices at once. Turning it on loads none:
    // DrawScene sets them up for each image.
    if (m_bStereo) {
        m_bStereo = 0;
        LoadParallelMatrices();
    } else {
        m_bStereo = 1;
        m_bPerspective = 0;
        // Quad-buffer stereo without stereo buffers: said once, here.
        if (m_nStereoMode == STEREO_QUAD_BUFFER && !m_bStereoBuffer) {
            ++m_nNoBufferMessages;
            AfxMessageBox(IDS_NO_STEREO_BUFFERS, MB_OK);
        }
    }
    Redraw();
    if (m_pCanvas)
        m_pCanvas->SetFocus();
}

void CQapView::OnCentralProjection()
{
    if (m_bPerspective) {
        m_bPerspective = 0;
        LoadParallelMatrices();
    } else {
        m_bPerspective = 1;
        m_bStereo = 0;
    }
    // Both directions refit the view, where OnStereo just redraws it.
    FitCommand();
}

void CQapView::OnStereoSheet()
{
    // The sheet edits a copy and ApplyToView runs however it was closed. After Cancel the copy
    // holds the default shift, base and distance if the eye page had been shown, and unchanged
    // ones if not.
    CStereoSheetValues values = CStereoSheetValues::FromView(*this);
    RunStereoSheet(m_pCanvas, values);
    values.ApplyToView(*this);
}

void CQapView::OnCloseWindow()
{
    if (wxWindow* frame = GetFrame())
        frame->Close();
}

// ---- drawing ----

CTriParams CQapView::MeshParams() const
{
    const CQapDoc* doc = Doc();
    // The setting's tolerance, capped by the scene's size (a small model is
    // meshed as finely, for its size, as one of the setting's scale).
    CTriParams params(doc ? DisplayMeshTolerance(doc->m_Settings.m_dMeshTolerance, doc->m_SceneBox) : 0.1,
                      doc ? doc->m_Settings.m_dMeshMaxLength : 1000.0, 1);
    // Without a document the tolerance is 0.1 and the maximum length 1000.
    params.flags = 0;
    return params;
}

void CQapView::MeshModelFaces(CGeo& root, const CTriParams& mesh) const
{
    // The faces of an exchange file are meshed all at once, before any is
    // drawn, so that their seams are welded in the meshes drawn.
    if (m_nDisplayMode != int(ID_MODE_WIREFRAME))
        MeshExchangeFaces(root, mesh);
}

// Builds the parameters of one pass. The mesh pointer is stored, not the object, so the caller's
// CTriParams must outlive the rendering; wireframe passes give null. The colours come from
// m_pColors, so that has to be set before the call.
CDrawParams CQapView::Params(int renderType, CTriParams* mesh) const
{
    CDrawParams params;
    params.m_Mode = renderType;
    params.m_ColorItem = 0;
    params.m_LineMode = DRAW_TARGET_OPENGL;
    params.m_Reserved1 = 0;
    params.m_Reserved2 = 1;
    params.m_pTriParams = mesh;
    SetScheme(params, m_pColors);
    params.m_pTarget = nullptr;
    return params;
}

// Sets depth test, lighting and smooth shading for faces. FlatState is its opposite, and neither
// restores what was there before, so a caller that needs the old state must push it.
void CQapView::LitState()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
}

void CQapView::FlatState()
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_FLAT);
}

void CQapView::RenderMode(CGeo& object, int mode, CTriParams& mesh)
{
    switch (mode) {
    case ID_MODE_WIREFRAME:
        // Sets no state of its own: it relies on the caller having switched lighting and depth
        // test off, as DrawFrame and DrawOutputScene do.
        RenderGL(object, Params(RENDER_WIREFRAME, nullptr), &m_lists);
        break;
    case ID_MODE_SHADED:
        LitState();
        RenderGL(object, Params(RENDER_SHADED, &mesh), &m_lists);
        break;
    case ID_MODE_MESH:
        FlatState();
        RenderGL(object, Params(RENDER_MESH_WIREFRAME, &mesh), &m_lists);
        break;
    case ID_MODE_SHADED_WIRE: {
        LitState();
        // The shaded pass comes first because it fills the depth buffer that hides the covered
        // lines of the wireframe pass.
        RenderGL(object, Params(RENDER_SHADED, &mesh), &m_lists);
        FlatState();
        glMatrixMode(GL_PROJECTION);
        // glPushAttrib does not save matrices, so the projection needs its own push, and its pop
        // must run with GL_PROJECTION selected.
        glPushMatrix();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Shifts the lines in depth so that they do not tie with the faces they lie on. The shift
        // scales with the window's depth: a range of -50 to 150 gives 200 times
        // kOverlayDepthShift, while a flat scene counts as depth 1 so that the shift never becomes
        // 0.
        glTranslated(0.0, 0.0, std::max(m_Window.zmax - m_Window.zmin, 1.0) * kOverlayDepthShift);
        glMatrixMode(GL_MODELVIEW);
        RenderGL(object, Params(RENDER_WIREFRAME, nullptr), &m_lists);
        glPopAttrib();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        break;
    }
    default:
        break;
    }
}

void CQapView::DrawScene(CGeo* object)
{
    // A missing or empty tree draws nothing, leaving the background that DrawFrame cleared.
    if (!object || NothingToDraw(*object))
        return;
    const CQapDoc* doc = Doc();
    if (doc && doc->m_Settings.m_bCullBackFaces)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    CTriParams mesh = MeshParams();
    // Comes before the passes below, and does nothing in wireframe mode, which uses no mesh.
    MeshModelFaces(*object, mesh);

    // Stencil stereo draws the mono picture of the display mode.
    const bool stereo = m_bStereo && m_nStereoMode != STEREO_STENCIL;
    if (!stereo) {
        // Image 0 is the single eye of the central projection. The parallel matrices are reloaded
        // for each frame, so a frame does not inherit those of a stereo one.
        if (m_bPerspective)
            SetupStereoImage(0);
        else
            LoadParallelMatrices();
        RenderMode(*object, m_nDisplayMode, mesh);
        return;
    }
    if (m_nStereoMode == STEREO_ANAGLYPH) {
        const bool shaded = m_nDisplayMode == int(ID_MODE_SHADED) || m_nDisplayMode == int(ID_MODE_SHADED_WIRE);
        // Once is enough for wireframe; the other modes set their own state inside the loop.
        if (m_nDisplayMode == int(ID_MODE_WIREFRAME))
            FlatState();
        for (int image = 1; image <= 2; ++image) {
            SetupStereoImage(image);
            // Shuts off writes to red, so the second image cannot overwrite the red one drawn
            // first. SetupStereoImage clears just the depth for image 2, so the first image's
            // colours survive as well.
            if (image == 2)
                glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
            SetGLColor(image == 1 ? RGB(255, 0, 0) : RGB(0, 255, 0));
            if (shaded) {
                LitState();
                RenderGL(*object, Params(RENDER_SHADED, &mesh), &m_lists);
            } else if (m_nDisplayMode == int(ID_MODE_MESH)) {
                FlatState();
                RenderGL(*object, Params(RENDER_MESH_WIREFRAME, &mesh), &m_lists);
            } else {
                RenderGL(*object, Params(RENDER_WIREFRAME, nullptr), &m_lists);
            }
        }
        // The mask also governs glClear: left as it was, the next frame could not clear the red
        // channel.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    // Quad buffer: each eye with the mono renderer of the mode; the shaded
    // mode with the wireframe overlay draws the shaded pass.
    const int mode = m_nDisplayMode == int(ID_MODE_SHADED_WIRE) ? int(ID_MODE_SHADED) : m_nDisplayMode;
    for (int image = 1; image <= 2; ++image) {
        SetupStereoImage(image);
        RenderMode(*object, mode, mesh);
    }
    // GL_BACK covers both back buffers, so the overlays drawn after the scene appear to both eyes.
    if (m_bStereoBuffer)
        glDrawBuffer(GL_BACK);
}

// Prepares buffers and matrices for one image: 0 for the central projection, 1 and 2 for the two
// eyes. Image 1 must come before image 2, since it alone clears the colours.
void CQapView::SetupStereoImage(int image)
{
    // 1. and 2. The buffer of the image.
    if (image == 1) {
        // Clearing through GL_BACK reaches both eyes' buffers, so it has to happen before one of
        // them is selected below.
        glDrawBuffer(GL_BACK);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (m_bStereo && m_nStereoMode == STEREO_QUAD_BUFFER && m_bStereoBuffer)
        glDrawBuffer(image == 1 ? GL_BACK_LEFT : GL_BACK_RIGHT);
    // The images share one depth buffer. Without this clear, the first image would hide parts of
    // the second.
    glClear(GL_DEPTH_BUFFER_BIT);
    // The view, centred on the middle of the window and of the scene's
    // depth range (refitted to the orientation here).
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyViewMatrix();
    const CBox3D scene = TransformedBox(SceneBox(), m_ViewMatrix);
    // The middle is found in view coordinates, for example x = 10 for a window from -10 to 30. It
    // is then carried back to model coordinates, because a translation issued after the view
    // matrix acts on model points.
    const CVertex centre((m_Window.xmin + m_Window.xmax) / 2, (m_Window.ymin + m_Window.ymax) / 2,
                         (scene.zmin + scene.zmax) / 2);
    const CVertex p = ViewToModel(m_ViewMatrix, centre);
    glTranslated(-p.x, -p.y, -p.z);
    // The frustum of the eye: as wide as the viewport against its height,
    // deep enough for the scene, and the eye far enough from the scene's
    // front to see it whole (the scene's own depth, not the window's with
    // its margins: a deep scene's front comes as near as it may).
    SCentralEye eye;
    eye.distance = m_dStereoDistance;
    eye.base = m_dStereoBase;
    eye.shift = m_dStereoShift;
    eye.eye = image == 1 ? -1 : 1;
    eye.yStretch = m_bStereo && m_nStereoMode == STEREO_QUAD_BUFFER ? kQuadBufferYScale : 1.0;
    // The central projection fills the picture with the window as the
    // parallel one does; a stereo pair keeps the frustum of both eyes.
    eye.fillWindow = image == 0;
    const SCentralFrustum f = CentralFrustum(m_cx, m_cy, m_Window.xmin, m_Window.xmax, m_Window.ymin, m_Window.ymax,
                                             scene.zmin, scene.zmax, eye);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(f.left, f.right, f.bottom, f.top, f.nearPlane, f.farPlane);
    // Image 1 has eye -1, so a base of 2 moves the scene by +2, the same as an eye at -2; image 2
    // moves it by -2. GL applies the last call first: points are scaled, then moved, then put
    // through the frustum.
    glTranslated(-eye.eye * eye.base, 0.0, -f.eyeDistance);
    glScaled(f.scale, f.scale * eye.yStretch, f.scale);
    glMatrixMode(GL_MODELVIEW);
}

// Draws the model axes, turned as the view is, in a square viewport of their own at (x, y),
// counted in pixels from the lower left corner. Attributes and both matrices are pushed and
// popped, so the scene's viewport and projection come back unchanged.
void CQapView::DrawAxesOverlay(int x, int y, int size)
{
    const CVertex origin = m_ViewMatrix.TransformPoint(CVertex(0, 0, 0));
    const CVertex units[3] = {m_ViewMatrix.TransformPoint(CVertex(1, 0, 0)),
                              m_ViewMatrix.TransformPoint(CVertex(0, 1, 0)),
                              m_ViewMatrix.TransformPoint(CVertex(0, 0, 1))};
    // Bounds the projected origin and axis ends so that they fit the square in any orientation.
    // With an identity view matrix x and y run from 0 to 1, and the margin of 0.5 makes the
    // projection -0.5 to 1.5, which leaves room for the letters.
    double xmin = origin.x, xmax = origin.x, ymin = origin.y, ymax = origin.y;
    for (const CVertex& u : units) {
        xmin = std::min(xmin, u.x);
        xmax = std::max(xmax, u.x);
        ymin = std::min(ymin, u.y);
        ymax = std::max(ymax, u.y);
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(x, y, size, size);
    glScissor(x, y, size, size);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(xmin - 0.5, xmax + 0.5, ymin - 0.5, ymax + 0.5, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    double gl[16];
    ToGLMatrix(m_ViewMatrix, gl);
    glLoadMatrixd(gl);
    // Without depth test the axes are drawn over the scene whatever its depth.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_FLAT);
    SetGLColor(m_pColors ? m_pColors->GetColor(COLOR_CROSS_AXIS) : DefaultItemColor(COLOR_CROSS_AXIS, false));
    static const double ends[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    glBegin(GL_LINES);
    for (const auto& e : ends) {
        glVertex3d(0, 0, 0);
        glVertex3dv(e);
    }
    glEnd();
    static const char* const labels[3] = {"x", "y", "z"};
    // Each letter's code is added to this base to find its display list: "x" calls
    // kCharacterListBase + 120. Those lists must exist in the current context.
    glListBase(kCharacterListBase);
    for (int i = 0; i < 3; ++i) {
        glRasterPos3dv(ends[i]);
        glCallLists(1, GL_UNSIGNED_BYTE, labels[i]);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void CQapView::DrawGridOverlay()
{
    const CQapDoc* doc = Doc();
    // The grid belongs to the unturned view: once the model is rotated, or in stereo, it is left
    // out.
    if (m_bStereo || !m_Orientation.IsUnturned() || !doc || !doc->m_Settings.m_bGridOn)
        return;
    const double a = doc->m_Settings.m_dGridSpacing;
    // Written this way round, the test also rejects a scale that is not a number, before the
    // divisions below.
    if (!(m_dScale > 0.0))
        return;
    // Turns the canvas edges from pixels into model units. With scale 2, offset 100 and width 500,
    // x runs from (0 - 100) / 2 = -50 to (500 - 100) / 2 = 200.
    const SGridExtent g = GridExtent((0 - m_dOffsetX) / m_dScale, (m_cx - m_dOffsetX) / m_dScale,
                                     (0 - m_dOffsetY) / m_dScale, (m_cy - m_dOffsetY) / m_dScale, a);
    if (!g.draw)
        return;
    const double m = (m_Window.zmin + m_Window.zmax) / 2;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glShadeModel(GL_FLAT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Used as a model-view matrix here: x and y pass unchanged and z = 0 goes to m. With zmin -20
    // and zmax 60 the points lie at depth 20, in the middle of the window's range, where they are
    // not clipped.
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0 - m, 1.0 - m);
    glColor3ub(255, 255, 255);
    glBegin(GL_POINTS);
    // The limits reach half a spacing past the last point, so that rounding in the repeated steps
    // cannot drop it. From 0 to 10 with spacing 5, x takes 0, 5 and 10 and stops at 15, beyond
    // 12.5.
    for (double y = g.top; y > g.bottom - a / 2; y -= a)
        for (double x = g.left; x < g.right + a / 2; x += a)
            glVertex3d(x, y, 0.0);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void CQapView::DrawObjectHighlight(CGeo* object)
{
    if (!object)
        return;
    // These three groups cover what FlatState changes, shade model included, and the current
    // colour.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    FlatState();
    // No list cache is passed, so the highlight leaves m_lists alone.
    RenderGL(*object, Params(RENDER_WIREFRAME, nullptr), nullptr);
    glFlush();
    glPopAttrib();
}

void CQapView::UpdateObject(CGeo*)
{
    // The frame is drawn whole into the back buffer: the object's new
    // colour shows in a fresh frame.
    Redraw();
}

void CQapView::DrawTestFigure()
{
    CCnurb circle(CVertex(0, 0, 0), 0.0, 2.0 * kPi, kTestCircleRadius);
    circle.RaiseOrder(kTestCircleOrder);
    CCircle arc(CVertex(0, 0, 0), kTestArcRadius);
    // Both curves are locals that end with this call, so they are drawn without the list cache.
    RenderGL(circle, Params(RENDER_WIREFRAME, nullptr), nullptr);
    RenderGL(arc, Params(RENDER_WIREFRAME, nullptr), nullptr);
}

void CQapView::DrawForOutput()
{
    DrawOutputScene(m_pScreenColors.get(), m_pScreenColors.get());
}

void CQapView::DrawForPrinting()
{
    // The printer scheme's colours, the lights and materials without a
    // scheme (light model 0, light 0 only).
    DrawOutputScene(m_pPrinterColors.get(), nullptr);
}

// Draws the scene for a tile of printed or exported output. It neither clears nor loads matrices,
// which are the caller's work, and it ignores stereo and central projection. Null lights stand for
// drawing without a scheme's lights and materials.
void CQapView::DrawOutputScene(CColorSetup* colours, const CColorSetup* lights)
{
    CQapDoc* doc = Doc();
    if (!doc || !doc->m_pRoot || NothingToDraw(*doc->m_pRoot))
        return;
    // Stays in force after the call; DrawFrame points it back at the screen scheme.
    m_pColors = colours;
    m_pGL->SetLights(lights);
    m_pGL->SetMaterials(lights);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (doc->m_Settings.m_bCullBackFaces)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    CTriParams mesh = MeshParams();
    MeshModelFaces(*doc->m_pRoot, mesh);
    RenderMode(*doc->m_pRoot, m_nDisplayMode, mesh);
    // The tile renderer reads back; display lists made on this context stay valid.
}

GLTileScene CQapView::OutputScene()
{
    GLTileScene scene;
    // The callback holds this view by pointer, so the view must outlive the scene and whatever it
    // is moved into.
    scene.draw = [this](const ModelWindow&, int) { DrawForOutput(); };
    ToGLMatrix(m_ViewMatrix, scene.viewMatrix);
    scene.zmin = m_Window.zmin;
    scene.zmax = m_Window.zmax;
    float background[3];
    m_pScreenColors->GetColorF(COLOR_BACKGROUND, background);
    scene.clear[0] = background[0];
    scene.clear[1] = background[1];
    scene.clear[2] = background[2];
    return scene;
}

ModelWindow CQapView::OutputWindow() const
{
    return {m_VisibleWindow[0], m_VisibleWindow[1], m_VisibleWindow[2], m_VisibleWindow[3]};
}

wxPrintout* CQapView::OnCreatePrintout()
{
    if (!m_pCanvas)
        return nullptr;
    GLTileScene scene = OutputScene();
    // Replaces the screen-coloured drawing that OutputScene put in; view matrix and depth range
    // are kept.
    scene.draw = [this](const ModelWindow&, int) { DrawForPrinting(); };
    // Printing clears to white whatever the schemes say.
    std::fill(std::begin(scene.clear), std::end(scene.clear), 1.0f);
    auto* printout = new CGLTilePrintout(ToWx(GetTitle()), std::move(scene), OutputWindow());
    printout->m_prepare = [this] {
        // From here until m_finish DrawFrame returns at once. The Invalidate there brings back the
        // frames that were held off meanwhile.
        g_bPrinting = true;
        MakeCurrent();
    };
    printout->m_finish = [this] {
        g_bPrinting = false;
        Invalidate();
    };
    return printout;
}

bool CQapView::Print()
{
    // OnCreatePrintout hands over ownership, so the printout is freed on every way out. The host
    // gets a reference, valid until this method returns.
    std::unique_ptr<wxPrintout> printout(OnCreatePrintout());
    if (!printout)
        return false;
    wxPrintData data;
    if (wxDocManager* manager = GetDocumentManager())
        data = manager->GetPageSetupDialogData().GetPrintData();
    wxPrintDialogData dialogData(data);
    const DialogHost& host = GetDialogHost();
    // An unset print function means that nothing is printed, reported as false.
    if (!host.print)
        return false;
    return host.print(wxGetTopLevelParent(m_pCanvas), *printout, dialogData);
}

bool CQapView::ExportBitmap()
{
    // The context must be current before the viewport limit is asked for and the tiles are drawn.
    if (!m_pCanvas || !MakeCurrent())
        return false;
    CGLTileRenderer renderer(OutputScene());
    int maxWidth = 0;
    int maxHeight = 0;
    MaxTileViewport(maxWidth, maxHeight);
    const bool written = RunBitmapExport(wxGetTopLevelParent(m_pCanvas), {m_cx, m_cy}, OutputWindow(), maxWidth,
                                         maxHeight, renderer);
    // The screen is redrawn whether or not a picture was written.
    Redraw();
    return written;
}

bool CQapView::CopyPicture()
{
    // A canvas of zero width or height is turned away here, before a picture of that size is made.
    if (!m_pCanvas || m_cx <= 0 || m_cy <= 0 || !MakeCurrent())
        return false;
    GLTileScene scene = OutputScene();
    // Unlike the bitmap export, the copied picture also shows the axes.
    scene.draw = [this](const ModelWindow&, int) {
        DrawForOutput();
        DrawAxesOverlay(kAxesPosition, kAxesPosition, kAxesSize);
    };
    CGLTileRenderer renderer(std::move(scene));
    CDibImage picture(m_cx, m_cy);
    const bool drawn =
        RenderTiled(picture, WidenToPicture(OutputWindow(), m_cx, m_cy), std::max(m_cx, m_cy), renderer);
    Redraw();
    // The clipboard is not touched when the drawing failed.
    return drawn && CopyPictureToClipboard(picture);
}

void CQapView::DrawFrame()
{
    if (g_bPrinting)
        return;
    CQapDoc* doc = Doc();
    // 4. The screen scheme, its lights and background.
    m_pColors = m_pScreenColors.get();
    // Lights and materials are set for each frame, because an output pass may have left those of
    // another scheme, or none.
    m_pGL->SetLights(m_pColors);
    m_pGL->SetMaterials(m_pColors);
    float background[3];
    m_pColors->GetColorF(COLOR_BACKGROUND, background);
    glClearColor(background[0], background[1], background[2], 1.0f);
    // 5. The back buffer. Every frame starts unlit and without depth test,
    // so that a frame does not depend on the mode of the one before.
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // 6. The scene pass, timed.
    const Clock::time_point start = Clock::now();
    if (doc)
        DrawScene(doc->m_pRoot.get());
    // GL may queue its commands; waiting for them makes the time cover the drawing itself. The
    // overlays come later and are not counted.
    glFinish();
    m_dLastFrame = Seconds(Clock::now() - start);
    g_dLastDrawTime = m_dLastFrame;
    // 7. The overlays.
    DrawAxesOverlay(kAxesPosition, kAxesPosition, kAxesSize);
    if (!m_bStereo && !m_bPerspective)
        DrawGridOverlay();
    // 9. The picked object over the picture.
    if (doc && doc->m_pPicked)
        DrawObjectHighlight(doc->m_pPicked);
    if (m_bTestFigure) {
        // FlatState leaves no trace outside this push. The flag is cleared after one drawing, so
        // the figure lasts for a single frame.
        glPushAttrib(GL_ENABLE_BIT);
        FlatState();
        DrawTestFigure();
        glPopAttrib();
        m_bTestFigure = false;
    }
    // The interaction's cross, unless the interaction has ended (its result
    // is drawn before it is deleted).
    if (m_pStrg && !m_bEndInteraction)
        m_pStrg->DrawOverlay();
}

// ---- mouse, keys, picking ----

void CQapView::OnMouseEvent(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Without an interaction a left press picks and does not reach the base class. Skip leaves the
    // toolkit's own handling of the press in place.
    if (type == wxEVT_LEFT_DOWN && !m_pStrg) {
        Pick(event.GetX(), event.GetY());
        event.Skip();
        return;
    }
    // Swallowed, since the first press of the double click has already picked.
    if (type == wxEVT_LEFT_DCLICK && !m_pStrg)
        return;
    CCADView::OnMouseEvent(event);
    if (type == wxEVT_MOTION) {
        const CVertex p = ScreenToModel(event.GetX(), event.GetY(), true);
        if (CMainFrame* frame = MainFrame())
            frame->ShowCoordinates(&p);
        // Tested after the base class has seen the event, which may have changed the interaction.
        // A running one keeps its own cursor.
        if (!m_pStrg) {
            if (MainWindowVisible())
                SetViewCursor(CURSOR_PICK);
            else
                SetViewCursor(0);
        }
    }
}

void CQapView::PickNext()
{
    if (auto* document = dynamic_cast<CQapDocument*>(GetDocument())) {
        // Sent to the document as a menu command, so a click and the menu item run the same
        // handler.
        wxCommandEvent command(wxEVT_MENU, brontal::WxId(ID_PICK_NEXT));
        document->ProcessEvent(command);
    }
}

void CQapView::Pick(int x, int y)
{
    CQapDoc* doc = Doc();
    // 1.
    if (!doc || !doc->m_pMarked || !MainWindowVisible())
        return;
    // 2. The earlier pick goes.
    if (doc->m_pPicked) {
        CGeo* picked = doc->m_pPicked;
        // The views are told while the old pick is still set, and its pointer is passed along
        // because m_pPicked is cleared right after.
        doc->UpdateAllViews(nullptr, HINT_HIGHLIGHT_PICKED, picked);
        doc->m_pPicked = nullptr;
    }
    // The cycle starts from -1 whatever an earlier command left.
    doc->m_nPickIndex = -1;
    // 3. The ray through the clicked point.
    const CVertex onScreen = PixelToView(PixelMapping(), x, y);
    // The ray spans the window's whole depth at the clicked point: a click at (5, 7) with depths
    // -100 to 100 runs from (5, 7, -100) to (5, 7, 100) in view coordinates. Both ends are then
    // carried to model coordinates, where the objects are.
    const CVertex nearEnd = ViewToModel(m_ViewMatrix, CVertex(onScreen.x, onScreen.y, m_Window.zmin));
    const CVertex farEnd = ViewToModel(m_ViewMatrix, CVertex(onScreen.x, onScreen.y, m_Window.zmax));
    const CEdge ray(nearEnd, farEnd);
    // 4. Objects met first, nearest first.
    SortByDistance(doc->m_pMarked->GetMembers(), ray);
    // 5.
    PickNext();
}

void CQapView::OnKeyUp(wxKeyEvent& event)
{
    if (VirtualKey(event) == KEY_F6) {
        // Set before Redraw, because the frame it draws uses up the flag.
        m_bTestFigure = true;
        Redraw();
    }
    CCADView::OnKeyUp(event);
}

void CQapView::OnSysKeyDown(int key)
{
    int dx = 0, dy = 0;
    switch (key) {
    case KEY_LEFT: dx = -1; break;
    case KEY_UP: dy = 1; break;
    case KEY_RIGHT: dx = 1; break;
    case KEY_DOWN: dy = -1; break;
    // Other keys start no animation.
    default: return;
    }
    Animate(dx, dy);
}

// Turns the view in kAnimationSteps small steps, paced by m_dDelayTime in seconds. It runs on the
// calling thread and returns when the last step is done.
void CQapView::Animate(int dx, int dy)
{
    const Clock::time_point start = Clock::now();
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_dDelayTime));
    Clock::time_point target = start;
    for (int i = 0; i < kAnimationSteps; ++i) {
        RotateBy(dx, dy, kAnimationIncrement, false);
        // Deadlines are counted from the start, not from the last frame, so lost time is made up.
        // With steps of 20 ms, a second frame that ends at 70 ms is past its deadline of 40; the
        // following ones run without sleep until they are back on schedule.
        target += step;
        const Clock::time_point now = Clock::now();
        if (target > now)
            std::this_thread::sleep_for(target - now);
    }
}

} // namespace qap
