/*
 * Runs the chart, template and table modes by passing each request to one of three view objects,
 * chosen by the mode the caller hands in. Setup prepares the chosen object and clears the other
 * two, so it has to run before the paint and event calls of a newly chosen mode. Those calls
 * return a flag that tells the caller whether the event was taken, and ask the platform for a
 * repaint where they see a change. The chart calls back through the host interface, while clicks
 * of a running interaction return as results to HandleResult.
 */
#include "designapp/views/CMainViewModes.h"

#include "designapp/views/CMainView.h"
#include "designapp/document/CDesignDocument.h"

#include "platform/CDC.h"
#include "platform/CRecordingDC.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <memory>

namespace brontal {

// The view builds this object from a default member initializer, during its own construction.
// GetDocument already works then because the view declares m_document before m_pModes; keep that
// order.
CMainViewModes::CMainViewModes(CMainView& view) : m_view(view), m_chart(view.GetDocument(), *this) {}

// Never null: without a hook, or when the hook gives null, one static recording context shared by
// all instances is returned.
CDC* CMainViewModes::Screen()
{
    static CRecordingDC standIn;
    CDC* dc = m_screenDC ? m_screenDC() : nullptr;
    return dc ? dc : &standIn;
}

void CMainViewModes::Invalidate() { m_view.Platform().Invalidate(); }

void CMainViewModes::Beep()
{
    if (m_beep)
        m_beep();
}

CSize CMainViewModes::GetClientSize() const { return m_view.Platform().GetClientSize(); }

POINT CMainViewModes::ClientToScreen(POINT p) const { return m_clientToScreen ? m_clientToScreen(p) : p; }

// The clearing runs before the mode is examined, so a switch to a mode that returns false here
// still releases the chart, templates and tables.
bool CMainViewModes::Setup(UINT mode)
{
    CDesignDocument& doc = m_view.GetDocument();
    // Scroll bars of the other modes go.
    if (mode != ID_MODE_TABLES)
        m_tables.Destroy();
    if (mode != ID_MODE_TEMPLATES)
        m_templates.Setup(nullptr);
    if (mode != ID_MODE_MASS_CHART)
        m_chart.Clear();
    const CSize client = GetClientSize();
    switch (mode) {
    case ID_MODE_MASS_CHART:
        if (m_chart.Build())
            m_view.EnsureToolTip();
        return true;
    case ID_MODE_TEMPLATES: {
        const CSchablonenbau* templates = doc.GetSchablonenbau();
        // Templates that exist but are not built count as none, and the view gets the same null as
        // when it is cleared.
        m_templates.Setup(templates && templates->Built ? templates : nullptr);
        return true;
    }
    case ID_MODE_TABLES:
        m_tables.Setup(doc.GetKaliberplan(), m_documentPath ? m_documentPath() : CString(), Screen(), client.cy);
        m_tables.SetClientWidth(client.cx);
        // Read only after Setup has laid out the tables: the window extent is the size of the
        // whole text, not of the client area.
        m_view.m_szInitialWindowExt = CSize(m_tables.GetLargestWidth(), m_tables.GetTotalHeight());
        m_view.m_ptInitialWindowOrg = CPoint(0, 0);
        return true;
    default: return false;
    }
}

bool CMainViewModes::Draw(UINT mode, CDC* dc, CSize client)
{
    switch (mode) {
    case ID_MODE_MASS_CHART: m_chart.Draw(dc, client); return true;
    case ID_MODE_TEMPLATES: m_templates.Draw(dc, client, m_view.GetDocument().GetKaliberplan()); return true;
    case ID_MODE_TABLES: m_tables.Draw(dc, Screen()); return true;
    default: return false;
    }
}

void CMainViewModes::DrawOverlay(UINT mode, CDC* dc) const
{
    if (mode == ID_MODE_MASS_CHART)
        m_chart.DrawOverlay(dc);
}

bool CMainViewModes::OnLButtonDown(UINT mode, UINT /*flags*/, int x, int y)
{
    // While an interaction is active the click is left to the base handling, which needs it to
    // produce the interaction's result.
    if (mode == ID_MODE_MASS_CHART && m_chart.GetChart() && !m_view.GetInteraction()) {
        m_chart.OnLButtonDown(x, y);
        return true;
    }
    if (mode == ID_MODE_TEMPLATES) {
        if (m_templates.OnLButtonDown(x, y, GetClientSize()))
            Invalidate();
        return true;
    }
    return false;
}

bool CMainViewModes::OnRButtonDown(UINT mode, UINT /*flags*/, int x, int y)
{
    // The chart's own answer is dropped; once passed on, the click counts as taken.
    if (mode == ID_MODE_MASS_CHART && m_chart.GetChart() && !m_view.GetInteraction())
        return m_chart.OnRButtonDown(x, y) || true;
    return false;
}

bool CMainViewModes::OnMouseMove(UINT mode, UINT flags, int x, int y)
{
    // The return value runs opposite to the other handlers: true lets the base handling go on.
    if (mode != ID_MODE_MASS_CHART || !m_chart.GetChart())
        return true;
    const bool goOn = m_chart.OnMouseMove(flags, x, y);
    // Asked after the chart has seen the move, so the tool tip follows the state this move left.
    if (m_view.HasToolTip())
        m_view.ActivateToolTip(m_chart.IsToolTipActive());
    return goOn;
}

bool CMainViewModes::OnMouseWheel(UINT mode, int delta, int x, int y, bool middleDown)
{
    if (mode == ID_MODE_MASS_CHART) {
        m_chart.OnMouseWheel(delta, x, y, middleDown);
        return true;
    }
    if (mode == ID_MODE_TABLES) {
        // Comparing positions avoids a repaint when the wheel moves nothing, for example at the
        // end of the text.
        const int before = m_tables.GetScrollPos();
        m_tables.OnWheel(delta, GetClientSize().cy);
        if (m_tables.GetScrollPos() != before)
            Invalidate();
        return true;
    }
    return false;
}

bool CMainViewModes::OnKeyDown(UINT mode, UINT key)
{
    if (mode == ID_MODE_TEMPLATES) {
        if (m_templates.OnKeyDown(key))
            Invalidate();
        return true;
    }
    if (mode == ID_MODE_TABLES && m_tables.HasTables()) {
        const int before = m_tables.GetScrollPos();
        // Taken and moved are separate answers: a key can be consumed without changing the scroll
        // position.
        const bool taken = m_tables.OnKeyDown(key, GetClientSize().cy);
        if (m_tables.GetScrollPos() != before)
            Invalidate();
        return taken;
    }
    return false;
}

bool CMainViewModes::OnVScroll(CTextTableView::EScroll code, int thumb)
{
    if (!m_tables.OnVScroll(code, thumb, GetClientSize().cy))
        return false;
    Invalidate();
    return true;
}

bool CMainViewModes::OnHScroll(UINT mode, CTemplateView::EScroll code, int thumb)
{
    if (mode != ID_MODE_TEMPLATES || !m_templates.OnHScroll(code, thumb))
        return false;
    Invalidate();
    return true;
}

void CMainViewModes::OnSize(UINT mode, int cx, int cy)
{
    if (mode == ID_MODE_TABLES) {
        m_tables.OnSize(cy);
        m_tables.SetClientWidth(cx);
    }
}

bool CMainViewModes::OnTablesHScroll(CTextTableView::EScroll code, int thumb)
{
    if (!m_tables.OnHScroll(code, thumb, GetClientSize().cx))
        return false;
    Invalidate();
    return true;
}

bool CMainViewModes::HandleResult(UINT mode, int command, int event)
{
    // In other modes, or without a chart, the zoom box falls through to false, leaving it to the
    // caller.
    if (command == ID_VIEW_ZOOM_BOX && event == EVENT_LBUTTONDOWN && mode == ID_MODE_MASS_CHART && m_chart.GetChart()) {
        m_chart.ZoomToBox(m_view.m_rcZoom);
        return true;
    }
    if (command == ID_CHART_POLYGON) {
        m_view.ActivateToolTip(false);
        // True from the chart ends the interaction; otherwise it stays active for the next point.
        // The overlay is refreshed either way, so the last step shows too.
        if (m_chart.OnPickChartPolygon(event, m_view.m_ptInteraction))
            m_view.EndInteraction();
        m_view.Platform().OverlayChanged();
        return true;
    }
    return false;
}

void CMainViewModes::StartChartPolygon(UINT mode)
{
    // The command id given to the cursor is the one HandleResult tests, which is how its clicks
    // reach the chart's curve drawing.
    if (mode == ID_MODE_MASS_CHART && m_chart.GetChart())
        m_view.SetInteraction(std::make_unique<CHCursor>(ID_CHART_POLYGON, &m_view));
}

void CMainViewModes::UpdateHeaderFileName(UINT mode, const CString& path)
{
    if (mode == ID_MODE_TABLES && m_tables.SetHeaderFileName(path))
        Invalidate();
}

} // namespace brontal
