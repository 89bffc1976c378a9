/*
 * Draws outlined rectangles and framed text fields and converts device lengths, answering FALSE or
 * 0 for a null context. The text field draws its frame last, through the outline function, and
 * both put back the context settings they changed.
 */
#include "DrawHelpers.h"

#include "CDC3D.h"
#include "platform/CDC.h"

#include <cmath>

namespace {

// Offsets of the text inside a text box, as fractions of the box height.
constexpr int TEXT_BOX_INDENT_NUM = 3;  // 3/10 of the height from the left edge
constexpr int TEXT_BOX_INDENT_DEN = 10;
constexpr int TEXT_BOX_DROP_DEN = 8;    // 1/8 of the height below the top edge

} // namespace

BOOL DrawRectOutline(CDC* pDC, int left, int top, int right, int bottom)
{
    if (!pDC)
        return FALSE;
    // Polyline does not close a figure by itself, so the first corner is repeated.
    const POINT outline[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    CGdiObject* previous = pDC->SelectStockObject(BLACK_PEN);
    pDC->Polyline(outline, 5);
    if (previous)
        pDC->SelectObject(previous);
    return TRUE;
}

BOOL DrawTextBox(CDC* pDC, const CString& text, int left, int top, int right, int bottom, COLORREF background)
{
    if (!pDC)
        return FALSE;
    const COLORREF oldBackground = pDC->SetBkColor(background);
    const int oldMode = pDC->SetBkMode(OPAQUE);
    const UINT oldAlign = pDC->SetTextAlign(TA_LEFT);
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));

    const int h = std::abs(bottom - top);
    const RECT box{left, top, right, bottom};
    // Multiplying before dividing keeps the integer indent from becoming 0. With left 10, top 100
    // and bottom 60, h is 40 and the text starts at (22, 95).
    pDC->ExtTextOut(left + TEXT_BOX_INDENT_NUM * h / TEXT_BOX_INDENT_DEN, top - h / TEXT_BOX_DROP_DEN,
                    ETO_CLIPPED | ETO_OPAQUE, &box, text);
    DrawRectOutline(pDC, left, top, right, bottom);

    pDC->SetBkColor(oldBackground);
    pDC->SetBkMode(oldMode);
    pDC->SetTextAlign(oldAlign);
    pDC->SetTextColor(oldText);
    return TRUE;
}

double DeviceToLogicalLength(CDC* pDC, int length)
{
    if (!pDC)
        return 0.0;
    // Taking the distance between two converted points cancels the mapping's origin and the
    // direction of its axes.
    POINT pts[2] = {{0, 0}, {0, length}};
    if (const auto* dc3 = dynamic_cast<const CDC3D*>(pDC))
        dc3->DPtoLP(pts, 2);
    else
        pDC->DPtoLP(pts, 2);
    return std::hypot(double(pts[1].x) - pts[0].x, double(pts[1].y) - pts[0].y);
}
