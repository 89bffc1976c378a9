#include "appshell/CProgressPaneRenderer.h"

#include <algorithm>

namespace brontal {

void CProgressPaneRenderer::Draw(CDC& dc, const CRect& item, int percent, const CString& leftText,
                                 const CString& rightText)
{
    if (item.Width() < 5)
        return;

    CGdiObject* previousFont = dc.SelectStockObject(DEFAULT_GUI_FONT);
    if (previousFont == nullptr)
        previousFont = dc.SelectStockObject(ANSI_VAR_FONT);
    const UINT previousAlign = dc.GetTextAlign();
    const COLORREF previousColour = dc.GetTextColor();
    const int previousMode = dc.GetBkMode();

    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    const int w = tm.tmAveCharWidth;
    int left = item.left;
    int right = item.right - w;
    const int top = item.top;
    const int bottom = item.bottom;

    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);

    // Activity text at the left when it leaves room for the bar.
    const CSize leftSize = dc.GetTextExtent(leftText);
    if (leftSize.cx + 13 * w < right - left) {
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        dc.TextOut(left + w, top, leftText);
        left += 3 * w + leftSize.cx;
    } else {
        left += w;
    }

    // Second text at the right, likewise.
    const CSize rightSize = dc.GetTextExtent(rightText);
    if (rightSize.cx + 2 * w + 10 * w < right - left) {
        dc.SetTextAlign(TA_RIGHT | TA_TOP);
        dc.TextOut(right, top, rightText);
        right -= rightSize.cx + 2 * w;
    }

    const int width = right - left - 2;
    if (width >= 3) {
        const int filled = std::clamp(MulDiv(percent, width, 100), 1, width);
        const int h = (bottom - top) / 4;
        CRect frame(left, top + h - 1, right, bottom - h - 1);
        CBrush* black = static_cast<CBrush*>(CGdiObject::GetStockObject(BLACK_BRUSH));
        dc.FrameRect(&frame, black);
        CRect inner = frame;
        inner.InflateRect(-1, -1);
        const CRect blue(inner.left, inner.top, inner.left + filled, inner.bottom);
        dc.FillSolidRect(&blue, RGB(0, 0, 255));
        // one column stays untouched between the blue part and the white rest
        const CRect white(inner.left + filled + 1, inner.top, inner.right, inner.bottom);
        if (white.left < white.right)
            dc.FillSolidRect(&white, RGB(255, 255, 255));
    }

    dc.SetTextAlign(previousAlign);
    dc.SetTextColor(previousColour);
    dc.SetBkMode(previousMode);
    if (previousFont)
        dc.SelectObject(previousFont);
}

CString CProgressPaneRenderer::FormatPercent(int percent)
{
    // A percentage outside 0..100 (an empty range gives -1) is shown clamped
    // so the pane never shows a wrapped-around number.
    CString text;
    text.Format("%-3u%%", unsigned(std::clamp(percent, 0, 100)));
    return text;
}

} // namespace brontal
