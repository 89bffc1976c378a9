// The main view's modes 16009 (mass chart), 16010 (templates) and 16011
// (text tables): their set-up, paint, mouse, keys and scroll bars, and the
// page drawers of printing and the copy, window-free. CMainView holds one
// and calls it from its set-up, paint and result handling; the toolkit view
// routes the window's events through it first.
#pragma once

#include "designapp/views/CChartView.h"
#include "designapp/views/CTemplateView.h"
#include "designapp/views/CTextTables.h"
#include "designapp/views/ViewCommandIds.h"

#include "platform/CString.h"
#include "platform/Types.h"

#include <functional>

class CDC;

namespace brontal {

class CMainView;

class CMainViewModes : public IChartHost {
public:
    explicit CMainViewModes(CMainView& view);

    // What the window gives: the document's path (empty when never
    // saved), a beep, the pointer's screen position and a screen context
    // for measuring (null: a 96 dpi stand-in).
    std::function<CString()> m_documentPath;
    std::function<void()> m_beep;
    std::function<POINT(POINT)> m_clientToScreen;
    std::function<CDC*()> m_screenDC;

    // The scene set-up of the mode; false when the mode is not one of these.
    bool Setup(UINT mode);
    // Paints the mode; false when it is not one of these.
    bool Draw(UINT mode, CDC* dc, CSize client);
    // The overlay of the chart's curve drawing.
    void DrawOverlay(UINT mode, CDC* dc) const;

    // Events in the view's mode; true when taken (the base handling of the
    // interactions does not run then).
    bool OnLButtonDown(UINT mode, UINT flags, int x, int y);
    bool OnRButtonDown(UINT mode, UINT flags, int x, int y);
    // false: the base handling must not run.
    bool OnMouseMove(UINT mode, UINT flags, int x, int y);
    void OnMButtonDown(int x, int y) { m_chart.OnMButtonDown(x, y); }
    bool OnMouseWheel(UINT mode, int delta, int x, int y, bool middleDown);
    bool OnKeyDown(UINT mode, UINT key);
    // Vertical bar (every mode) and horizontal bar (mode 16010).
    bool OnVScroll(CTextTableView::EScroll code, int thumb);
    bool OnHScroll(UINT mode, CTemplateView::EScroll code, int thumb);
    // The tables' horizontal bar (codes as the vertical one's, up = left).
    bool OnTablesHScroll(CTextTableView::EScroll code, int thumb);
    void OnSize(UINT mode, int cx, int cy);
    // 0x403 results of 16103 (mode 16009) and 16794; true when handled.
    bool HandleResult(UINT mode, int command, int event);
    // Command 16794: the cross-hair of the curve drawing.
    void StartChartPolygon(UINT mode);
    // The document's title changed: the header's file cell.
    void UpdateHeaderFileName(UINT mode, const CString& path);

    CTextTableView& Tables() { return m_tables; }
    CChartView& Chart() { return m_chart; }
    CTemplateView& Templates() { return m_templates; }

    // ---- IChartHost ----
    void Invalidate() override;
    void Beep() override;
    CSize GetClientSize() const override;
    POINT ClientToScreen(POINT p) const override;

private:
    CDC* Screen();

    CMainView& m_view;
    CTextTableView m_tables;
    CChartView m_chart;
    CTemplateView m_templates;
};

} // namespace brontal
