// The viewer's OpenGL view base: the window's rendering context, the view
// orientation (two principal axes and two angles, turned into the view
// matrix), the model window mapped onto the client area with a parallel
// projection, the stereo parameters, the character display lists of the
// labels, the stack of earlier windows for zoom previous and at most one
// mouse interaction (Interactions.h). CQapView derives from it.
//
// The arithmetic (orientation, fitting, zoom, snap) is in ViewNavigation;
// this class applies it to the window and to OpenGL.
#pragma once

#include "viewer/app/CGLContext.h"
#include "viewer/view/Interactions.h"
#include "viewer/view/ViewNavigation.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertex.h"

#include <wx/docview.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>

class wxGLCanvas;
class wxMouseEvent;
class wxKeyEvent;

namespace qap {

class CColorSetup;

// The stereo parameters' defaults and bounds.
inline constexpr double kDefaultStereoBase = 0.0358333;
inline constexpr double kDefaultStereoShift = -0.0123611;
inline constexpr double kDefaultStereoDistance = 2.2;
inline constexpr double kStereoBaseMax = 0.358333;
inline constexpr double kStereoShiftMax = -0.123611;
inline constexpr double kStereoDistanceMax = 22.0;

enum StereoMode : BYTE {
    STEREO_ANAGLYPH = 1,
    STEREO_QUAD_BUFFER = 2,
    STEREO_STENCIL = 3,
};

// The first of the 127 character display lists (characters 0 to 126).
inline constexpr unsigned kCharacterListBase = 1000;
inline constexpr int kCharacterListCount = 127;

// Whether the display granted stereo buffers and more than one stencil bit
// (set by the last view created).
extern bool g_bStereoBuffers;
extern bool g_bStencilBuffers;

class CCADView : public wxView {
public:
    CCADView();
    ~CCADView() override;

    // ---- state ----
    std::deque<std::array<double, 4>> m_WindowStack; // xmin, ymin, xmax, ymax; newest first
    double m_dStereoBase = kDefaultStereoBase;
    double m_dStereoShift = kDefaultStereoShift;
    double m_dStereoDistance = kDefaultStereoDistance;
    double m_dStereoBaseMax = kStereoBaseMax;
    double m_dStereoShiftMax = kStereoShiftMax;
    double m_dStereoDistanceMax = kStereoDistanceMax;
    BYTE m_bPerspective = 0;
    BYTE m_bStereo = 0;
    BYTE m_nStereoMode = STEREO_ANAGLYPH;
    int m_bStereoBuffer = 0;
    int m_bStencilBuffer = 0;
    const CColorSetup* m_pColors = nullptr;
    std::unique_ptr<CGLContext> m_pGL;
    std::unique_ptr<CStrg> m_pStrg;
    int m_bDynamicActive = 0;
    int m_bStereoAdjustActive = 0;
    double m_dDelayTime = 0.0;
    int m_cx = 0;
    int m_cy = 0;
    CBox3D m_Window{-100.0, 100.0, -100.0, 100.0, -100.0, 100.0};
    double m_VisibleWindow[4] = {0.0, 1.0, 0.0, 1.0};
    double m_dScale = 1.0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    CViewOrientation m_Orientation;
    CTransMatrix m_ViewMatrix;
    CVertex m_RotationCentre;
    // Frames drawn and invalidations asked for (statistics and tests).
    int m_nFrames = 0;
    int m_nInvalidations = 0;

    // ---- the window ----
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnDraw(wxDC*) override {}
    wxGLCanvas* GetCanvas() const { return m_pCanvas; }

    // Makes the view's context current; false without a context or window.
    bool MakeCurrent();
    // Invalidates the picture; Redraw also paints it now.
    void Invalidate();
    void Redraw();

    // ---- commands ----
    void OnDynamic();
    void OnStereoAdjust();
    void OnZoomBox();
    void OnCentre();
    void OnPerspectiveDialog();
    void OnFit();
    void OnZoomBack();

    // ---- navigation ----
    void UpdateProjection();
    void FitView();
    void ApplyViewMatrix();
    CVertex ScreenToModel(int x, int y, bool snap) const;
    void EndInteraction();
    void ReloadViewMatrix(bool refit);
    void RotateBy(int dx, int dy, double increment, bool recentre);
    void PanBy(double dx, double dy);
    void ZoomBy(double d);
    // Message 0x401 of an interaction.
    void OnInteractionResult(const SInteractionResult& result);
    // Starts an interaction (ending the one before).
    void StartInteraction(std::unique_ptr<CStrg> interaction);
    // Ends the interaction once the slot that asked for it has returned.
    void EndInteractionLater() { m_bEndInteraction = true; }
    void CaptureMouse(bool capture);
    void SetViewCursor(int id);

    // The pixel mapping of the last projection update.
    SPixelMapping PixelMapping() const;
    // The scene box of the document (view subclasses give theirs).
    virtual CBox3D SceneBox() const;
    // Whether the cursor snaps, and its step.
    virtual bool SnapSettings(bool& on, double& step) const;

    // Called with the context current right before every swap of a frame
    // (the tests read the back buffer there).
    static void SetBeforeSwapHook(std::function<void(CCADView&)> hook);

protected:
    // Draws one frame (the context is current; the caller swaps).
    virtual void DrawFrame() = 0;
    // The frame: current context, DrawFrame, the hook, the swap.
    void PaintFrame();
    // Builds the character display lists 1000 to 1126 from the view's glyphs.
    void BuildCharacterLists();
    // The model-view matrix loaded with the view matrix.
    void LoadViewMatrix();
    // Mouse and keys (the interaction first).
    virtual void OnMouseEvent(wxMouseEvent& event);
    virtual void OnKeyDown(wxKeyEvent& event);
    virtual void OnKeyUp(wxKeyEvent& event);
    // Alt with an arrow key (only while an interaction runs).
    virtual void OnSysKeyDown(int key) { (void)key; }
    void FlushInteractionEnd();

    static int VirtualKey(const wxKeyEvent& event);
    static UINT KeyFlags(const wxMouseEvent& event);

    wxGLCanvas* m_pCanvas = nullptr;
    std::shared_ptr<CCADView*> m_pSelf; // what the canvas's handlers reach
    bool m_bEndInteraction = false;
    bool m_bListsBuilt = false;
};

} // namespace qap
