/*
 * Lays out the status bar's panes from their command numbers and turns pane 0 into a progress
 * display on demand. The setters store the new state and then repaint: mode and text changes paint
 * on the spot through RedrawProgressPane, while SetPercent does so only when the last such paint
 * is old enough and otherwise marks the panes for a later paint event. Either way pane 0 is drawn
 * by DrawFieldText from the stored percentage and texts.
 */
#include "appshell/CStatusBarEx.h"

#include "appshell/CProgressPaneRenderer.h"
#include "appshell/CWxDC.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

namespace brontal {

CStatusBarEx::CStatusBarEx(wxWindow* parent, wxWindowID id, const std::vector<UINT>& indicators)
    : wxStatusBar(parent, id, wxSTB_DEFAULT_STYLE), m_indicators(indicators)
{
    if (m_indicators.empty())
        m_indicators.push_back(0);
    std::vector<int> widths;
    for (UINT indicator : m_indicators) {
        if (indicator == 0) {
            // wxStatusBar takes a negative width as a share of the space that the fixed panes
            // leave over.
            widths.push_back(-1);
            continue;
        }
        // The pane is as wide as its string, with a margin for the bevel.
        CString sample;
        sample.LoadString(indicator);
        if (sample.IsEmpty())
            sample = "XXXX";
        widths.push_back(GetTextExtent(wxString::FromUTF8(sample.GetString())).x + 16);
    }
    SetFieldsCount(int(widths.size()), widths.data());
}

int CStatusBarEx::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_indicators.size(); ++i)
        if (m_indicators[i] == id)
            return int(i);
    return -1;
}

bool CStatusBarEx::SetProgressMode(bool on)
{
    // Setting the mode it already has must not reset a running percentage to 0.
    if (on == m_bProgressMode)
        return false;
    m_bProgressMode = on;
    m_nPercent = 0;
    // The percentage pane shows the percentage only while the mode is on.
    const int pane = CommandToIndex(ID_PROGRESS_PANE);
    if (pane >= 0)
        SetStatusText(on ? wxString(CProgressPaneRenderer::FormatPercent(0).GetString()) : wxString(), pane);
    RedrawProgressPane();
    return true;
}

void CStatusBarEx::SetPercent(int percent)
{
    const int previous = m_nPercent;
    m_nPercent = percent;
    if (!m_bProgressMode || percent == previous)
        return;
    // The texts are always current; the painting waits while the last
    // immediate paint is recent, and the pane is then only marked.
    m_bDeferPaint = !PercentPaintDue();
    const int pane = CommandToIndex(ID_PROGRESS_PANE);
    // The text change reaches DoUpdateStatusText, which reads m_bDeferPaint, so the flag is set
    // before this call and cleared only at the end.
    if (pane >= 0)
        SetStatusText(CProgressPaneRenderer::FormatPercent(percent).GetString(), pane);
    if (m_bDeferPaint) {
        wxRect rect;
        if (GetFieldRect(0, rect))
            RefreshRect(rect, false);
    } else {
        RedrawProgressPane();
    }
    m_bDeferPaint = false;
}

bool CStatusBarEx::PercentPaintDue() const
{
    // After a paint at 0 ms, a change at 40 ms is only marked and one at 120 ms is painted.
    return Clock::now() - m_lastPaint >= kPercentPaintInterval;
}

void CStatusBarEx::DoUpdateStatusText(int number)
{
    if (!m_bDeferPaint) {
        wxStatusBar::DoUpdateStatusText(number);
        return;
    }
    wxRect rect;
    if (GetFieldRect(number, rect))
        RefreshRect(rect, true);
}

void CStatusBarEx::SetProgressText(const CString& text)
{
    m_strLeft = text;
    RedrawProgressPane();
}

void CStatusBarEx::SetRightText(const CString& text)
{
    m_strRight = text;
    RedrawProgressPane();
}

void CStatusBarEx::RedrawProgressPane()
{
    wxRect rect;
    if (!GetFieldRect(0, rect))
        return;
    RefreshRect(rect, false);
    // Paint now: a long computation keeps the event loop from running.
    Update();
    // Mode and text changes come through here too, so they also restart the interval for
    // percentages.
    m_lastPaint = Clock::now();
    ++m_nImmediatePaints;
}

void CStatusBarEx::DrawFieldText(wxDC& dc, const wxRect& rc, int i, int textHeight)
{
    if (i != 0 || !m_bProgressMode) {
        wxStatusBar::DrawFieldText(dc, rc, i, textHeight);
        return;
    }
    CWxDC cdc(dc);
    wxRect field;
    GetFieldRect(0, field);
    // wxRect's right and bottom edges are inclusive and CRect's are not: x 2 with width 100 gives
    // GetRight() 101 and a right edge of 102.
    CProgressPaneRenderer::Draw(cdc, CRect(field.x, field.y, field.GetRight() + 1, field.GetBottom() + 1),
                                m_nPercent, m_strLeft, m_strRight);
}

void CStatusBarEx::UpdateKeyPanes()
{
    const struct { UINT id; wxKeyCode key; } keys[] = {
        {ID_INDICATOR_CAPS, WXK_CAPITAL},
        {ID_INDICATOR_NUM, WXK_NUMLOCK},
        {ID_INDICATOR_SCRL, WXK_SCROLL},
    };
    for (const auto& k : keys) {
        const int pane = CommandToIndex(k.id);
        if (pane < 0)
            continue;
        CString text;
        if (wxGetKeyState(k.key))
            text.LoadString(k.id);
        const wxString wanted = wxString::FromUTF8(text.GetString());
        // Unchanged panes are left alone, since setting a text repaints the pane.
        if (GetStatusText(pane) != wanted)
            SetStatusText(wanted, pane);
    }
}

} // namespace brontal
