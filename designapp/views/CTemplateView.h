// View mode 16010: a browser for the templates of the template
// construction, window-free. A column of template buttons at the right
// edge (five fill the height), a strip at the top with the selected
// template's pass row along its length and a marker at the current step,
// and the main area with the selected template at the current step, as
// large as it fits, with its texts.
#pragma once

#include "platform/Types.h"

#include <functional>
#include <optional>

class CDC;
class CSchablone;
class CSchablonenbau;
class CKaliberplan;

namespace brontal {

// The colours of the frames (the window gives the system's).
struct SFrameColours {
    COLORREF face = RGB(240, 240, 240);
    COLORREF shadow = RGB(160, 160, 160);
    COLORREF highlight = RGB(255, 255, 255);
    COLORREF dark = RGB(0, 0, 0);
};

struct STemplateLayout {
    int side = 0; // s = (cy - 2) / 5
    RECT column{};
    RECT strip{};
    RECT main{};
    RECT Button(int i) const;
};
STemplateLayout ComputeTemplateLayout(int cx, int cy);

// Draws a laid-out sheet of the construction into a device rectangle, in
// the sheet mapping (g_SheetMapMode, g_SheetUnitsPerMm), with the shared
// font at the sheets' text height; true when later sheets follow. Printing
// and the tests draw the sheets through it.
bool DrawSheetPage(CDC& dc, const CSchablonenbau& templates, const RECT& device, int sheet);

// The secant iteration of the text fit: from x0 and x1 until |F| <= 0.5;
// nothing when x falls below 0.001 (the fit collapsed) or it does not
// settle.
std::optional<double> SecantFit(const std::function<double(double)>& f, double x0, double x1);

class CTemplateView {
public:
    static constexpr int kButtons = 5;
    static constexpr int kInset = 5;        // a button's template inside its frame
    static constexpr int kMainInset = 10;
    static constexpr int kGrooveWidth = 5;
    static constexpr int kStripSide = 16;   // inner box of the strip
    static constexpr int kStripTop = 3;
    static constexpr int kStripBottom = 38;
    static constexpr int kMarker = 32;      // the step marker's bitmap
    static constexpr int kMarkerTop = 37;
    static constexpr int kMarkerBottom = 5;

    // Scroll codes of the horizontal bar.
    enum EScroll { SB_LINE_LEFT, SB_LINE_RIGHT, SB_THUMB, SB_OTHER };

    // The scene set-up: with a built construction, selection and step 0
    // and the scroll range.
    void Setup(const CSchablonenbau* templates);
    bool IsBuilt() const;

    int GetSelected() const { return m_nSelected; }
    int GetStep() const { return m_nStep; }
    int GetStepMax() const { return m_nStepMax; }
    bool IsScrollBarShown() const { return m_bScrollBar; }

    // A click on a button: true when the selection changed.
    bool OnLButtonDown(int x, int y, CSize client);
    // Arrow keys: true when something changed.
    bool OnKeyDown(UINT key);
    bool OnHScroll(EScroll code, int thumb);

    // Paints the mode (the clip box decides the areas).
    void Draw(CDC* dc, CSize client, const CKaliberplan* plan);
    // The marker's left edge for a step (nothing at step 0).
    std::optional<POINT> MarkerPosition(CSize client, const CKaliberplan* plan, int step) const;
    // Whether the last fit with texts gave up (texts not drawn).
    bool LastFitCollapsed() const { return m_bLastFitCollapsed; }

    SFrameColours m_colours;

private:
    void DrawButtons(CDC* dc, const STemplateLayout& l, bool fill);
    void DrawButton(CDC* dc, const STemplateLayout& l, int i, bool pressed);
    void DrawStrip(CDC* dc, const STemplateLayout& l, const CKaliberplan* plan);
    void DrawMarker(CDC* dc, const STemplateLayout& l, const CKaliberplan* plan);
    void DrawMain(CDC* dc, const STemplateLayout& l);
    void DrawFitted(CDC* dc, const RECT& r, int index, int step, bool texts);
    void Draw3DFrame(CDC* dc, const RECT& r, bool pressed);
    void DrawGrooveV(CDC* dc, int x, int top, int bottom);
    void DrawGrooveH(CDC* dc, int y, int left, int right);
    // The strip's inner box and scales (false without data).
    bool StripMapping(const STemplateLayout& l, const CKaliberplan* plan, RECT& inner, double& kx, double& ky,
                      double& length, double& halfWidth) const;

    const CSchablonenbau* m_pTemplates = nullptr;
    int m_nSelected = 0;
    int m_nStep = 0;
    int m_nStepMax = 0;
    bool m_bScrollBar = false;
    bool m_bLastFitCollapsed = false;
};

} // namespace brontal
