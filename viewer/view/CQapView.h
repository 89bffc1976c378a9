// The viewer's document view: the document's geometry tree drawn with
// OpenGL in one of four display modes, in mono, with a central projection or
// in stereo (anaglyph, quad buffer), the axes and grid overlays, the cursor
// coordinates in the status bar, the document's update hints, picking with
// the mouse and the Alt+arrow animation.
//
// Every frame is drawn into the back buffer and swapped; the parallel
// display loads the view matrix and its projection itself, so that it never
// draws with the matrices of the last stereo or central image.
#pragma once

#include "appshell/CChildFrame.h"
#include "viewer/model/QapDocInterfaces.h"
#include "viewer/dialogs/CGLTileRenderer.h"
#include "viewer/view/CCADView.h"
#include "viewer/view/RenderGL.h"

#include "geometry/mesh/CTrirep.h"

#include <memory>

class CGeo;

namespace qap {

class CColorSetup;
class CQapDoc;

// Set while a page is printed: the screen frames draw nothing meanwhile.
extern bool g_bPrinting;
// Seconds of the scene pass of the last frame drawn by any view.
extern double g_dLastDrawTime;

// Messages of the stereo switches and sheet.
enum : UINT {
    IDS_NO_STEREO_BUFFERS = 14201,
    IDS_NO_QUAD_BUFFER_CAPTION = 14202,
    IDS_NO_QUAD_BUFFER = 14203,
    IDS_NO_STENCIL_CAPTION = 14204,
    IDS_NO_STENCIL = 14205,
};

class CQapView : public CCADView, public IQapView, public brontal::IFrameTitleSource {
public:
    // The animation: 45 steps of 2 degrees.
    static constexpr int kAnimationSteps = 45;
    static constexpr double kAnimationIncrement = 2.0;
    // The axes overlay: 60 pixels at (10, 10).
    static constexpr int kAxesSize = 60;
    static constexpr int kAxesPosition = 10;
    // How far the wireframe overlay comes forward, per unit of depth.
    static constexpr double kOverlayDepthShift = 3e-4;
    // The quad-buffer images are scaled in y by this much more.
    static constexpr double kQuadBufferYScale = 1.4;
    // The test figure (F6).
    static constexpr double kTestCircleRadius = 100.0;
    static constexpr double kTestArcRadius = 100.5;
    static constexpr int kTestCircleOrder = 7;

    CQapView();
    ~CQapView() override;

    std::unique_ptr<CColorSetup> m_pScreenColors;
    std::unique_ptr<CColorSetup> m_pPrinterColors;
    int m_nDisplayMode;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnChangeFilename() override;

    // IQapView
    void OnUpdate(IQapView* sender, int hint, CObject* hintObject) override;
    double GetLastFrameSeconds() const override;
    double MeasureUnderView(const CGeo& tree) const override;
    // IFrameTitleSource: "Geometry".
    CString GetTitle() const override;

    CQapDoc* Doc() const;
    CBox3D SceneBox() const override;
    bool SnapSettings(bool& on, double& step) const override;

    // Replaces both schemes by copies and invalidates.
    void SetColorSchemes(const CColorSetup& screen, const CColorSetup& printer);

    // ---- commands ----
    void OnDisplayMode(int mode);
    void OnStereo();
    void OnCentralProjection();
    void OnStereoSheet();
    void OnCloseWindow();
    // The refit of hint 1 and command 16106.
    void FitCommand();

    // ---- drawing ----
    void DrawScene(CGeo* object);
    void SetupStereoImage(int image);
    void DrawAxesOverlay(int x, int y, int size);
    void DrawGridOverlay();
    void LitState();
    void FlatState();
    void DrawObjectHighlight(CGeo* object);
    void UpdateObject(CGeo* object);
    void DrawTestFigure();
    // The mesh parameters of the shaded and mesh modes (document settings).
    CTriParams MeshParams() const;
    // Drops the display lists (the geometry or its meshes changed).
    void ForgetLists();

    // ---- picture output ----
    // Draws the scene in the display mode with the matrices the caller
    // loaded (a tile of a bitmap, copy or printout), never the view's own
    // projection or stereo images; the screen scheme's lights.
    void DrawForOutput();
    // The same for a printed page: the printer scheme's colours, lights and
    // materials without a scheme.
    void DrawForPrinting();
    // Command 16116: the bitmap export of what the view shows, drawn in
    // tiles on the view's context. False when cancelled or failed.
    bool ExportBitmap();
    // Command 57634: the view's picture with the axes overlay on the
    // clipboard. False when it could not be drawn or put there.
    bool CopyPicture();
    // The printed page (printing and the toolkit's print preview): the
    // view's picture in tiles on white inside the page's margins, with a
    // border; nothing is drawn in the preview.
    wxPrintout* OnCreatePrintout() override;
    // Command 57607: the page printed through the dialog host (the print
    // dialog, or straight to the print data's file). False when cancelled
    // or failed.
    bool Print();

    // ---- picking and animation ----
    void Pick(int x, int y);
    void Animate(int dx, int dy);
    // Sends the document's pick-next command (15025) through the view.
    void PickNext();

    // The frame time of the last frame of this view.
    double LastFrameSeconds() const { return m_dLastFrame; }
    // Whether 14201 was shown (once, when stereo was switched on without buffers).
    int NoStereoBufferMessages() const { return m_nNoBufferMessages; }

protected:
    void DrawFrame() override;
    void OnMouseEvent(wxMouseEvent& event) override;
    void OnKeyUp(wxKeyEvent& event) override;
    void OnSysKeyDown(int key) override;

private:
    CDrawParams Params(int renderType, CTriParams* mesh) const;
    void RenderMode(CGeo& object, int mode, CTriParams& mesh);
    // Meshes the exchange-file faces of the tree with welded seams when the
    // display mode draws meshes.
    void MeshModelFaces(CGeo& root, const CTriParams& mesh) const;
    void LoadParallelMatrices();
    void DrawOutputScene(CColorSetup* colours, const CColorSetup* lights);
    // The output scene of the view: its view matrix, depth range, the
    // screen background and `draw` (DrawForOutput unless given).
    GLTileScene OutputScene();
    ModelWindow OutputWindow() const;
    void BindCommands();

    CGLListCache m_lists;
    double m_dLastFrame = 0.0;
    bool m_bTestFigure = false;
    int m_nNoBufferMessages = 0;
    bool m_bFitted = false;

    wxDECLARE_DYNAMIC_CLASS(CQapView);
};

} // namespace qap
