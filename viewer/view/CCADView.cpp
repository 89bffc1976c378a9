/*
 * Turns menu commands and canvas events into changes of the view state, and the view state into a
 * picture. Mouse and key events go to the one running interaction, if there is one. A change to
 * m_Window or m_ViewMatrix shows only after UpdateProjection or LoadViewMatrix has handed it to
 * OpenGL and PaintFrame has run the subclass's DrawFrame and swapped. OpenGL setup waits for the
 * first successful MakeCurrent, so OpenGL work needs that call before it. Pixel conversions use
 * the scale and offsets kept by the last UpdateProjection, so they lag behind m_Window until it
 * runs again.
 */
#include "viewer/view/CCADView.h"

#include "appshell/CChildFrame.h"
#include "appshell/CDlgPerspektive.h"
#include "appshell/CommandIds.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/QapCommands.h"
#include "viewer/view/GlyphTable.h"
#include "viewer/view/ViewCursors.h"

#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <GL/gl.h>

#include <algorithm>

namespace qap {

// Both flags hold what the settings asked for from OnCreate on, and what the context really
// granted once MakeCurrent has done its first-time setup.
bool g_bStereoBuffers = false;
bool g_bStencilBuffers = false;

namespace {

// One hook serves all views. As a function-local static it is constructed on first use, so it can
// be set at any point of the start-up.
std::function<void(CCADView&)>& BeforeSwapHook()
{
    static std::function<void(CCADView&)> hook;
    return hook;
}

constexpr const char* kSettings = "Settings";
constexpr int kRequestedDepthBits = 32;
constexpr int kMinClientSide = 4;
constexpr unsigned kDocumentMenu = 129; // the menu of a document window // a client at most this wide or high keeps the identity mapping

} // namespace

CCADView::CCADView()
{
    // The matrix is derived from the orientation; whoever changes m_Orientation has to rebuild it,
    // as RotateBy and OnPerspectiveDialog do.
    m_ViewMatrix = m_Orientation.BuildRotation();
    using brontal::WxId;
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDynamic(); }, WxId(ID_VIEW_DYNAMIC));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStereoAdjust(); }, WxId(ID_VIEW_STEREO_ADJUST));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnZoomBox(); }, WxId(ID_VIEW_ZOOM_BOX));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCentre(); }, WxId(ID_VIEW_CENTRE));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnPerspectiveDialog(); }, WxId(ID_VIEW_PERSPECTIVE));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFit(); }, WxId(ID_VIEW_FIT));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnZoomBack(); }, WxId(ID_VIEW_ZOOM_BACK));
    // The two toggles show their check mark from the active flags, the same flags OnDynamic and
    // OnStereoAdjust test to choose between starting and ending.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(true); e.Check(m_bDynamicActive != 0); },
         WxId(ID_VIEW_DYNAMIC));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(true); e.Check(m_bStereoAdjustActive != 0); },
         WxId(ID_VIEW_STEREO_ADJUST));
    // These commands stay enabled in every state, so their handlers must cope with having nothing
    // to do, as OnZoomBack does with an empty stack.
    for (UINT id : {ID_VIEW_ZOOM_BOX, ID_VIEW_CENTRE, ID_VIEW_PERSPECTIVE, ID_VIEW_FIT, ID_VIEW_ZOOM_BACK})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, WxId(id));
}

CCADView::~CCADView()
{
    // OnClose clears this pointer too; doing it here covers a view that is destroyed without
    // having been closed that way.
    if (m_pSelf)
        *m_pSelf = nullptr;
    m_WindowStack.clear();
    // The interaction holds a reference to this view, so it goes while the view's members, the
    // context among them, are still there.
    m_pStrg.reset();
    if (m_pGL)
        m_pGL->Release();
}

void CCADView::SetBeforeSwapHook(std::function<void(CCADView&)> hook)
{
    BeforeSwapHook() = std::move(hook);
}

// Builds the frame, the canvas and the context, but issues no drawing setup: that is left to
// MakeCurrent. Fails if the base class refuses or the application's top window is not an AUI MDI
// parent frame.
bool CCADView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    auto* parent = dynamic_cast<wxAuiMDIParentFrame*>(wxTheApp->GetTopWindow());
    if (!parent)
        return false;
    auto* frame = new brontal::CChildFrame(doc, this, parent, brontal::CChildFrame::ECaption::Viewer);
    // The menu of a document window (resource 129).
    if (wxMenuBar* menuBar = wxXmlResource::Get()->LoadMenuBar(wxString::Format("IDR_%u", kDocumentMenu))) {
        if (auto* mainFrame = dynamic_cast<CMainFrame*>(parent))
            mainFrame->PrepareMenuBar(menuBar);
        frame->SetMenuBar(menuBar);
    }
    SetFrame(frame);

    // 1. The buffers asked for and the pace of the animation.
    CProfile& profile = AfxGetProfile();
    const bool stereo = profile.GetProfileInt(kSettings, "Stereo Buffer", 0) != 0;
    const bool stencil = profile.GetProfileInt(kSettings, "Stencil Buffer", 0) != 0;
    g_bStereoBuffers = stereo;
    g_bStencilBuffers = stencil;
    m_dDelayTime = profile.GetProfileDouble(kSettings, "Delay time", 0.0);

    // 2. and 3. The pixel format and the context.
    SPixelFormat format;
    format.doubleBuffer = true;
    format.depthBits = kRequestedDepthBits;
    format.stereo = stereo;
    // Any non-zero setting asks for a single bit; MakeCurrent later looks at how many bits were
    // really granted.
    format.stencilBits = stencil ? 1 : 0;
    m_pCanvas = CGLContext::CreateCanvas(frame, format);
    m_pCanvas->SetName("view");
    m_pGL = std::make_unique<CGLContext>();
    m_pGL->Create(m_pCanvas);

    // The canvas may outlive the view until its frame is destroyed at idle
    // time: its handlers reach the view only while it lives.
    m_pSelf = std::make_shared<CCADView*>(this);
    // Each handler captures its own copy of the shared pointer. The pointer cell therefore lives
    // as long as the canvas's handlers do, and a null inside it tells them that the view is gone.
    auto self = m_pSelf;
    m_pCanvas->Bind(wxEVT_PAINT, [self](wxPaintEvent& event) {
        // The paint DC is created even when the view is gone, because a paint handler has to
        // validate the window or some platforms send the event again and again.
        wxPaintDC dc(static_cast<wxWindow*>(event.GetEventObject()));
        if (*self)
            (*self)->PaintFrame();
    });
    // The empty handler suppresses the background erase, which would flicker since DrawFrame's
    // picture covers the whole client area.
    m_pCanvas->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    m_pCanvas->Bind(wxEVT_SIZE, [self](wxSizeEvent& event) {
        event.Skip();
        if (CCADView* view = *self) {
            const wxSize size = view->m_pCanvas->GetClientSize();
            view->m_cx = size.x;
            view->m_cy = size.y;
            // The projection update calls OpenGL, so it needs this view's context rather than that
            // of whichever view was drawn last.
            if (view->MakeCurrent())
                view->UpdateProjection();
            view->m_pCanvas->Refresh(false);
        }
    });
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_MOTION, wxEVT_LEFT_DCLICK})
        m_pCanvas->Bind(type, [self](wxMouseEvent& event) {
            if (*self)
                (*self)->OnMouseEvent(event);
            else
                event.Skip();
        });
    m_pCanvas->Bind(wxEVT_KEY_DOWN, [self](wxKeyEvent& event) {
        if (*self)
            (*self)->OnKeyDown(event);
    });
    m_pCanvas->Bind(wxEVT_KEY_UP, [self](wxKeyEvent& event) {
        if (*self)
            (*self)->OnKeyUp(event);
    });

    frame->OnUpdateFrameTitle();
    frame->Show();
    return true;
}

// Takes the window down in a fixed order: the document's consent, then the display lists while the
// context still works, then the interaction and the menu, and the canvas last. A refusal by the
// document returns before anything has been released.
bool CCADView::OnClose(bool deleteWindow)
{
    // Only the document's last window closes the document (and asks to save).
    wxDocument* doc = GetDocument();
    // With two windows on a document the count is 2, so closing one skips the base class and
    // leaves the document open; the last one, with a count of 1, goes through it.
    const bool lastView = !doc || doc->GetViewsVector().size() <= 1;
    if (lastView && !wxView::OnClose(deleteWindow))
        return false;
    // The lists belong to the context, so it must be current to delete them. The order of the test
    // matters too: a first successful MakeCurrent builds the lists and sets the flag.
    if (MakeCurrent() && m_bListsBuilt)
        glDeleteLists(kCharacterListBase, kCharacterListCount);
    // EndInteraction still refreshes the canvas and resets its cursor, so it has to come before
    // m_pCanvas is cleared below.
    EndInteraction();
    Activate(false);
    // The recent-file list forgets this window's menu before it goes.
    if (auto* frame = dynamic_cast<wxFrame*>(GetFrame()); frame && frame->GetMenuBar()) {
        wxMenuBar* menuBar = frame->GetMenuBar();
        for (size_t m = 0; m < menuBar->GetMenuCount(); ++m)
            if (wxMenuItem* mru = menuBar->GetMenu(m)->FindItem(XRCID("mru")); mru && mru->GetSubMenu())
                GetDocumentManager()->FileHistoryRemoveMenu(mru->GetSubMenu());
    }
    // Destroy only schedules the frame's deletion, so events may still reach the canvas; from here
    // on its handlers find a null view.
    if (m_pSelf)
        *m_pSelf = nullptr;
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
        m_pCanvas = nullptr;
    }
    return true;
}

// Besides switching the context, the first success does the one-time OpenGL setup. It cannot be
// done in OnCreate because the queries and display lists need a current context.
bool CCADView::MakeCurrent()
{
    if (!m_pGL || !m_pCanvas || !m_pGL->MakeCurrent(m_pCanvas))
        return false;
    if (!m_bListsBuilt) {
        // 4. to 6. of the creation, once the window can be drawn into.
        m_bListsBuilt = true;
        GLboolean stereo = GL_FALSE;
        glGetBooleanv(GL_STEREO, &stereo);
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        m_bStereoBuffer = stereo ? 1 : 0;
        // A single stencil bit does not count as a stencil buffer here: 1 gives 0, while 8 gives
        // 1.
        m_bStencilBuffer = stencilBits > 1 ? 1 : 0;
        g_bStereoBuffers = m_bStereoBuffer != 0;
        g_bStencilBuffers = m_bStencilBuffer != 0;
        BuildCharacterLists();
        glEnable(GL_SCISSOR_TEST);
        glDepthFunc(GL_LEQUAL);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        m_pGL->SetLights(nullptr);
        m_pGL->SetLightPositions();
        m_pGL->SetMaterials(nullptr);
        const wxSize size = m_pCanvas->GetClientSize();
        m_cx = size.x;
        m_cy = size.y;
        // The window's matrix and projection are loaded here once, so that the first frame does
        // not depend on a size event having arrived.
        LoadViewMatrix();
        UpdateProjection();
    }
    return true;
}

// Gives each character code its own list at base plus code, so 'A' (65) is list 1065. A code
// without a glyph gets an empty bitmap that still advances, which keeps the text spacing.
void CCADView::BuildCharacterLists()
{
    // Each bitmap row is one byte. With OpenGL's default alignment of 4, glBitmap would step four
    // bytes per row and read past the seven-byte array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int c = 0; c < kCharacterListCount; ++c) {
        GLubyte rows[7] = {};
        for (int g = 0; g < kGlyph5x7Count; ++g) {
            if (kGlyphs5x7[g].ch != char(c))
                continue;
            // glBitmap rows run from the bottom; bit 7 is the left column.
            for (int r = 0; r < 7; ++r)
                rows[6 - r] = GLubyte(kGlyphs5x7[g].rows[r] << 3);
        }
        glNewList(kCharacterListBase + unsigned(c), GL_COMPILE);
        // The raster position moves 6 pixels per character: five columns and one of space.
        glBitmap(8, 7, 0.0f, 0.0f, 6.0f, 0.0f, rows);
        glEndList();
    }
}

void CCADView::PaintFrame()
{
    // A hidden canvas is skipped, since its context may not be usable yet; the setup in
    // MakeCurrent then waits for a later paint.
    if (!m_pCanvas || !m_pCanvas->IsShownOnScreen() || !MakeCurrent())
        return;
    const wxSize size = m_pCanvas->GetClientSize();
    // Catches a size that changed without the size handler having updated the view, so the frame
    // is not drawn with an old projection.
    if (size.x != m_cx || size.y != m_cy) {
        m_cx = size.x;
        m_cy = size.y;
        UpdateProjection();
    }
    if (m_cx <= 0 || m_cy <= 0)
        return;
    // MakeCurrent enables the scissor test for good, so the box must follow the client size or
    // clearing and drawing would be cut off at the old one.
    glScissor(0, 0, m_cx, m_cy);
    ++m_nFrames;
    DrawFrame();
    // Drawing is complete before the hook runs, and the hook comes before the swap because the
    // back buffer's contents are undefined after it.
    glFinish();
    if (BeforeSwapHook())
        BeforeSwapHook()(*this);
    m_pCanvas->SwapBuffers();
}

void CCADView::Invalidate()
{
    ++m_nInvalidations;
    if (m_pCanvas)
        m_pCanvas->Refresh(false);
}

// Paints within the call, without queuing a paint event or counting an invalidation. Rotating,
// panning and zooming use it so that the picture follows each step.
void CCADView::Redraw()
{
    PaintFrame();
}

// Replaces the model-view matrix and leaves GL_MODELVIEW as the current matrix mode.
// ApplyViewMatrix, by contrast, multiplies onto whatever matrix is current.
void CCADView::LoadViewMatrix()
{
    double gl[16];
    ToGLMatrix(m_ViewMatrix, gl);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(gl);
}

SPixelMapping CCADView::PixelMapping() const
{
    return {m_dScale, m_dOffsetX, m_dOffsetY, m_cy};
}

// A stand-by cube of side 200 around the origin, equal to the initial m_Window. Fitting, depth and
// the rotation centre all use this box, so a subclass's override affects all three.
CBox3D CCADView::SceneBox() const
{
    return CBox3D(-100.0, 100.0, -100.0, 100.0, -100.0, 100.0);
}

bool CCADView::SnapSettings(bool& on, double& step) const
{
    on = false;
    step = 0.0;
    return false;
}

// ---- navigation ----

void CCADView::UpdateProjection()
{
    // Both sides must be at least 5 pixels. Otherwise the mapping falls back to scale 1 and a unit
    // visible window, which avoids deriving a scale from a degenerate client area.
    if (m_cx > kMinClientSide && m_cy > kMinClientSide && m_pGL) {
        m_pGL->SetViewport(0, 0, m_cx, m_cy, m_Window.xmin, m_Window.xmax, m_Window.ymin, m_Window.ymax,
                           m_Window.zmin, m_Window.zmax, m_VisibleWindow);
        m_dScale = m_pGL->m_dScale;
        m_dOffsetX = m_pGL->m_dOffsetX;
        m_dOffsetY = m_pGL->m_dOffsetY;
    } else {
        m_dScale = 1.0;
        m_dOffsetX = 0.0;
        m_dOffsetY = 0.0;
        m_VisibleWindow[0] = 0.0;
        m_VisibleWindow[1] = 1.0;
        m_VisibleWindow[2] = 0.0;
        m_VisibleWindow[3] = 1.0;
    }
}

void CCADView::FitView()
{
    // The earlier windows were recorded before the refit, and possibly under another orientation,
    // so a fit cannot be undone with zoom back.
    m_WindowStack.clear();
    m_Window = FitWindowAround(TransformedBox(SceneBox(), m_ViewMatrix));
}

void CCADView::ApplyViewMatrix()
{
    RefitDepth(m_Window, TransformedBox(SceneBox(), m_ViewMatrix));
    double gl[16];
    ToGLMatrix(m_ViewMatrix, gl);
    glMultMatrixd(gl);
}

CVertex CCADView::ScreenToModel(int x, int y, bool snap) const
{
    // Goes from pixel to view plane to model space. Snapping comes last, so it rounds model
    // coordinates and not screen ones; SnapApplies decides whether the orientation and step allow
    // it.
    CVertex p = ViewToModel(m_ViewMatrix, PixelToView(PixelMapping(), x, y));
    bool snapOn = false;
    double step = 0.0;
    SnapSettings(snapOn, step);
    if (snap && SnapApplies(m_Orientation, snapOn, step)) {
        p.x = SnapToStep(p.x, step);
        p.y = SnapToStep(p.y, step);
        p.z = SnapToStep(p.z, step);
    }
    return p;
}

// Can be called with no interaction running: it then only clears the pending flag and restores the
// cursor, without asking for a repaint.
void CCADView::EndInteraction()
{
    // What the interaction drew over the picture (the zoom box's crosses)
    // goes with it.
    if (m_pStrg)
        Invalidate();
    m_pStrg.reset();
    m_bEndInteraction = false;
    SetViewCursor(0);
}

// Called after an interaction's handler has returned. Ending it inside the handler would destroy
// the object whose method is still running.
void CCADView::FlushInteractionEnd()
{
    if (m_bEndInteraction)
        EndInteraction();
}

// The caller has already built the new interaction, so its constructor runs before the old one
// ends and before the cursor is reset.
void CCADView::StartInteraction(std::unique_ptr<CStrg> interaction)
{
    EndInteraction();
    m_pStrg = std::move(interaction);
}

void CCADView::CaptureMouse(bool capture)
{
    if (!m_pCanvas)
        return;
    // Capture calls in wxWidgets must be balanced, and releasing without holding the capture is an
    // error, so both directions check the present state first.
    if (capture && !m_pCanvas->HasCapture())
        m_pCanvas->CaptureMouse();
    else if (!capture && m_pCanvas->HasCapture())
        m_pCanvas->ReleaseMouse();
}

void CCADView::SetViewCursor(int id)
{
    if (m_pCanvas)
        m_pCanvas->SetCursor(id ? ViewCursor(id) : wxNullCursor);
}

void CCADView::ReloadViewMatrix(bool refit)
{
    if (MakeCurrent())
        LoadViewMatrix();
    if (refit)
        FitView();
    UpdateProjection();
}

// Turns the scene about a point that stays put on the screen: it measures where the new matrix
// moves that point and shifts the window by the same amount. Without recentre the point of an
// earlier call is used again, so a whole drag can turn about one centre.
void CCADView::RotateBy(int dx, int dy, double increment, bool recentre)
{
    // 1. The point kept in place: the centre of the visible part of the scene.
    if (recentre) {
        CBox3D visible(m_VisibleWindow[0], m_VisibleWindow[1], m_VisibleWindow[2], m_VisibleWindow[3],
                       m_Window.zmin, m_Window.zmax);
        CBox3D scene = TransformedBox(SceneBox(), m_ViewMatrix);
        const bool meets = scene.xmin <= visible.xmax && scene.xmax >= visible.xmin && scene.ymin <= visible.ymax
                           && scene.ymax >= visible.ymin && scene.zmin <= visible.zmax && scene.zmax >= visible.zmin;
        // Intersecting makes sense only if the boxes meet. If the scene lies wholly outside the
        // visible part, the centre of the visible box is used instead.
        if (meets)
            scene.Intersect(visible);
        const CBox3D& box = meets ? scene : visible;
        const CVertex centre((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2, (box.zmin + box.zmax) / 2);
        m_RotationCentre = ViewToModel(m_ViewMatrix, centre);
    }
    // 2. to 6.
    const CVertex before = m_ViewMatrix.TransformPoint(m_RotationCentre);
    TurnOrientation(m_Orientation, dx, dy, increment);
    m_ViewMatrix = m_Orientation.BuildRotation();
    // 7.
    RefitDepth(m_Window, TransformedBox(SceneBox(), m_ViewMatrix));
    const CVertex after = m_ViewMatrix.TransformPoint(m_RotationCentre);
    if (MakeCurrent())
        LoadViewMatrix();
    // If the centre moves from x 10 to x 15, a window from -100 to 100 becomes -95 to 105, and the
    // point keeps its place in it.
    m_Window.xmin += after.x - before.x;
    m_Window.xmax += after.x - before.x;
    m_Window.ymin += after.y - before.y;
    m_Window.ymax += after.y - before.y;
    UpdateProjection();
    Redraw();
}

void CCADView::PanBy(double dx, double dy)
{
    PanWindow(m_Window, dx, dy);
    if (MakeCurrent())
        UpdateProjection();
    Redraw();
}

void CCADView::ZoomBy(double d)
{
    // A refused zoom step sounds the bell and leaves the picture unpainted.
    if (!ZoomWindow(m_Window, d)) {
        wxBell();
        return;
    }
    if (MakeCurrent())
        UpdateProjection();
    Redraw();
}

// Receives what an interaction reports. A right click ends it without touching the window; a left
// click applies the centre or zoom box command and ends it; other messages and commands are
// ignored and leave it running.
void CCADView::OnInteractionResult(const SInteractionResult& r)
{
    if (r.message == MSG_RBUTTON_DOWN) {
        EndInteractionLater();
        return;
    }
    if (r.message != MSG_LBUTTON_DOWN)
        return;
    // The mapping is copied before m_Window changes, so both corners are converted with the
    // projection the user clicked on.
    const SPixelMapping m = PixelMapping();
    const CVertex p1 = PixelToView(m, r.x1, r.y1);
    if (r.command == ID_VIEW_CENTRE) {
        m_WindowStack.push_front({m_Window.xmin, m_Window.ymin, m_Window.xmax, m_Window.ymax});
        // Keeps the window's size and moves its middle to the click: x from 0 to 200 with a click
        // at 150 becomes 50 to 250.
        const double hw = (m_Window.xmax - m_Window.xmin) / 2, hh = (m_Window.ymax - m_Window.ymin) / 2;
        m_Window.xmin = p1.x - hw;
        m_Window.xmax = p1.x + hw;
        m_Window.ymin = p1.y - hh;
        m_Window.ymax = p1.y + hh;
    } else if (r.command == ID_VIEW_ZOOM_BOX) {
        const CVertex p2 = PixelToView(m, r.x2, r.y2);
        m_WindowStack.push_front({m_Window.xmin, m_Window.ymin, m_Window.xmax, m_Window.ymax});
        // The corners may be given in any order, so a box drawn from right to left still yields
        // xmin below xmax.
        m_Window.xmin = std::min(p1.x, p2.x);
        m_Window.xmax = std::max(p1.x, p2.x);
        m_Window.ymin = std::min(p1.y, p2.y);
        m_Window.ymax = std::max(p1.y, p2.y);
    } else {
        return;
    }
    EndInteractionLater();
    if (MakeCurrent())
        UpdateProjection();
    Redraw();
    if (m_pCanvas)
        m_pCanvas->SetFocus();
}

// ---- commands ----

void CCADView::OnDynamic()
{
    if (m_bDynamicActive)
        EndInteraction();
    else
        StartInteraction(std::make_unique<CDynamic>(*this));
}

void CCADView::OnStereoAdjust()
{
    if (m_bStereoAdjustActive)
        EndInteraction();
    else
        StartInteraction(std::make_unique<CQapProp>(*this));
}

void CCADView::OnZoomBox()
{
    StartInteraction(std::make_unique<CZoomBox>(*this));
}

void CCADView::OnCentre()
{
    StartInteraction(std::make_unique<CHCursor>(*this, ID_VIEW_CENTRE));
}

void CCADView::OnPerspectiveDialog()
{
    EndInteraction();
    brontal::CDlgPerspektive dialog(m_pCanvas);
    dialog.SetSelection(m_Orientation.m_nAxis1, m_Orientation.m_nAxis2, m_Orientation.m_dAngleH, m_Orientation.m_dAngleV);
    dialog.DoModal();
    dialog.GetSelection(m_Orientation.m_nAxis1, m_Orientation.m_nAxis2, m_Orientation.m_dAngleH, m_Orientation.m_dAngleV);
    m_ViewMatrix = m_Orientation.BuildRotation();
    // The refit suits the window to the new orientation and also empties the stack of earlier
    // windows.
    ReloadViewMatrix(true);
    Invalidate();
}

void CCADView::OnFit()
{
    EndInteraction();
    FitView();
    if (MakeCurrent())
        UpdateProjection();
    Invalidate();
}

void CCADView::OnZoomBack()
{
    EndInteraction();
    if (m_WindowStack.empty())
        return;
    const std::array<double, 4> w = m_WindowStack.front();
    // The entry is copied out first because popping destroys it. Only x and y were stored, so the
    // depth range stays as it is now.
    m_WindowStack.pop_front();
    m_Window.xmin = w[0];
    m_Window.ymin = w[1];
    m_Window.xmax = w[2];
    m_Window.ymax = w[3];
    if (MakeCurrent())
        UpdateProjection();
    Invalidate();
}

// ---- mouse and keys ----

UINT CCADView::KeyFlags(const wxMouseEvent& event)
{
    UINT flags = brontal::ModifierFlags(event);
    if (event.LeftIsDown())
        flags |= MK_LBUTTON;
    return flags;
}

int CCADView::VirtualKey(const wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_LEFT: return KEY_LEFT;
    case WXK_UP: return KEY_UP;
    case WXK_RIGHT: return KEY_RIGHT;
    case WXK_DOWN: return KEY_DOWN;
    case WXK_ESCAPE: return KEY_ESCAPE;
    case WXK_F2: return KEY_F2;
    case WXK_F6: return KEY_F6;
    case WXK_SHIFT: return KEY_SHIFT;
    case WXK_CONTROL: return KEY_CONTROL;
    default: break;
    }
    // Ctrl+C gets a code of its own so that interactions can tell it from a plain C; keys not
    // listed keep their wxWidgets code.
    if (event.ControlDown() && (event.GetKeyCode() == 'C' || event.GetKeyCode() == 'c'))
        return KEY_CTRL_C;
    return event.GetKeyCode();
}

void CCADView::OnMouseEvent(wxMouseEvent& event)
{
    const UINT flags = KeyFlags(event);
    const int x = event.GetX(), y = event.GetY();
    if (m_pStrg) {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN)
            m_pStrg->OnLButtonDown(flags, x, y);
        else if (type == wxEVT_LEFT_UP)
            m_pStrg->OnLButtonUp(flags, x, y);
        else if (type == wxEVT_RIGHT_DOWN)
            m_pStrg->OnRButtonDown(flags, x, y);
        else if (type == wxEVT_MOTION) {
            // While the mouse is captured, motion outside the client area arrives too, with
            // negative or too large coordinates. The interaction then only hides its cursor and
            // gets no move.
            const bool inside = x >= 0 && y >= 0 && x < m_cx && y < m_cy;
            m_pStrg->ShowCursor(inside);
            if (inside)
                m_pStrg->OnMouseMove(flags, x, y);
        }
        FlushInteractionEnd();
    }
    event.Skip();
}

void CCADView::OnKeyDown(wxKeyEvent& event)
{
    // Alt combinations are split off before the ordinary keys, and neither kind is skipped while
    // an interaction runs, so it keeps the keys to itself.
    if (event.AltDown() && m_pStrg) {
        OnSysKeyDown(VirtualKey(event));
        return;
    }
    if (m_pStrg) {
        const UINT flags = brontal::ModifierFlags(event);
        m_pStrg->OnKeyDown(VirtualKey(event), 1, flags);
        FlushInteractionEnd();
        return;
    }
    event.Skip();
}

void CCADView::OnKeyUp(wxKeyEvent& event)
{
    if (m_pStrg) {
        const UINT flags = brontal::ModifierFlags(event);
        m_pStrg->OnKeyUp(VirtualKey(event), 1, flags);
        FlushInteractionEnd();
    }
    // Unlike a key press, a release is passed on even when an interaction has seen it.
    event.Skip();
}

} // namespace qap
