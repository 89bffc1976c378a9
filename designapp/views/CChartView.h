// View mode 16009: the mass distribution as a chart, window-free. The chart
// is drawn in MM_LOMETRIC; the wheel zooms about the pointer, the middle
// button pans, a tool-tip shows the data point under the pointer, a left
// click on a curve shifts it, the right button offers the item menu, the
// zoom box sets the range and command 16794 draws a new curve point by
// point. Every accepted edit of a document item marks the document
// modified.
//
// The dialogs and the menu are the document's dialog interface; what needs
// the window (repaint, beep, tool-tip) goes through IChartHost.
#pragma once

#include "designapp/views/CStrg.h"
#include "geometry/core/CVertex.h"
#include "platform/CString.h"
#include "platform/GdiObjects.h"
#include "platform/Types.h"

#include <memory>
#include <optional>
#include <vector>

class CDC;
class CMassChart;
class CMasListItem;

namespace brontal {

class CDesignDocument;

class IChartHost {
public:
    virtual ~IChartHost() = default;
    virtual void Invalidate() = 0;
    virtual void Beep() = 0;
    virtual CSize GetClientSize() const = 0;
    // The pointer's screen position for the menu.
    virtual POINT ClientToScreen(POINT p) const { return p; }
};

// Commands of the item menu.
enum EChartMenuCommand : UINT {
    ID_CHART_EDIT = 16959,
    ID_CHART_SHIFT = 16960,
    ID_CHART_DUPLICATE = 16961,
    ID_CHART_COLOUR = 16962,
    ID_CHART_HIDE = 16963,
    ID_CHART_SHOW_LAST = 16964,
    ID_CHART_RESET_START = 16965,
    ID_CHART_SCALE_2 = 16966,
    ID_CHART_SCALE_4 = 16967,
};

class CChartView {
public:
    static constexpr double kWheelZoomStep = 0.02; // per notch
    static constexpr int kWheelDelta = 120;
    static constexpr double kMinPointStep = 3.0;   // along x between picked points
    static constexpr int kMarkArm = 5;             // the picked points' X marks
    static constexpr UINT IDS_NEW_CURVE = 12232;
    static constexpr COLORREF kNewCurveColour = RGB(0, 255, 0);

    CChartView(CDesignDocument& document, IChartHost& host);
    ~CChartView();

    // The scene set-up: a new chart of the document's distribution; false
    // (no chart) without one or without a valid item.
    bool Build();
    void Clear();
    CMassChart* GetChart() const { return m_pChart.get(); }

    // Paints the chart on a client area (device units).
    void Draw(CDC* dc, CSize client);
    // The same into a device rectangle with a base font (printing: the
    // shared font scaled to the printer).
    void DrawArea(CDC* dc, const RECT& area, const LOGFONT& baseFont);
    // The picked points' marks and rubber line, over the painted chart.
    void DrawOverlay(CDC* dc) const;

    // Device point to data point (through the MM_LOMETRIC mapping of the
    // last paint).
    CPoint2D ScreenToChart(POINT device) const;
    POINT ChartToScreen(const CPoint2D& data) const;
    bool InDataRange(const CPoint2D& p) const;

    // ---- mouse ----
    void OnMButtonDown(int x, int y) { m_ptMiddle = POINT{x, y}; }
    // Pan with the middle button, tool-tip; false when the base handling
    // must not run (the middle button did not move).
    bool OnMouseMove(UINT flags, int x, int y);
    // The tool-tip: its text while active.
    bool HasToolTip() const { return m_bToolTip; }
    void EnsureToolTip() { m_bToolTip = true; }
    bool IsToolTipActive() const { return m_bToolTipActive; }
    void ActivateToolTip(bool active) { m_bToolTipActive = active; }
    const CString& GetToolTipText() const { return m_strToolTip; }
    // Wheel: zoom about the pointer (client point); nothing with the
    // middle button down.
    void OnMouseWheel(int delta, int x, int y, bool middleDown);
    // Left click: the shift dialog on the curve under the pointer; false
    // when there is none.
    bool OnLButtonDown(int x, int y);
    // Right click: the item menu; false when no item (or no document item)
    // is under the pointer.
    bool OnRButtonDown(int x, int y);
    // 16103's result: the device rectangle becomes the range.
    void ZoomToBox(const RECT& device);

    // ---- edits (chart index) ----
    void ShiftItem(int index);
    void EditItem(int index);
    void EditItemColor(int index);
    void ScaleItem(int index, double factor);
    void RunMenuCommand(UINT command, int index);

    // ---- curve drawing (16794) ----
    // Events of the cross-hair: 8 focus lost, 512 move, 513 point, 516
    // finish. point: the interaction's device point. Answers true when
    // the interaction must end.
    bool OnPickChartPolygon(int event, POINT point);
    bool IsPicking() const { return m_pPicked != nullptr; }
    const std::vector<CPoint2D>* GetPickedPoints() const { return m_pPicked.get(); }
    const std::vector<POINT>& GetMarks() const { return m_marks; }
    std::optional<std::pair<POINT, POINT>> GetRubberLine() const;

private:
    CMasListItem* DocumentItemOf(int chartIndex);

    CDesignDocument& m_document;
    IChartHost& m_host;
    std::unique_ptr<CMassChart> m_pChart;
    // MM_LOMETRIC of the last paint: logical = (device - org) * num / den.
    int m_numX = 254, m_denX = 96, m_numY = -254, m_denY = 96;
    POINT m_ptMiddle{0, 0};
    POINT m_ptToolTip{-1, -1};
    bool m_bToolTip = false;
    bool m_bToolTipActive = false;
    CString m_strToolTip;
    std::unique_ptr<std::vector<CPoint2D>> m_pPicked;
    std::vector<POINT> m_marks;
    POINT m_ptLastClick{0, 0};
    POINT m_ptRubberEnd{0, 0};
};

} // namespace brontal
