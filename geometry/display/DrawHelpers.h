// Small drawing functions of the views and charts.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

class CDC;

// The outline of the rectangle as one closed 5-point Polyline (left-top,
// right-top, right-bottom, left-bottom, left-top) with the stock black pen,
// selected for the call only. TRUE.
BOOL DrawRectOutline(CDC* pDC, int left, int top, int right, int bottom);

// A framed text field: with the given background colour, opaque background,
// left text alignment and black text, the text is written clipped and opaque
// within the rectangle at x = left + 3h/10, y = top - h/8 (h = |bottom - top|,
// integer arithmetic); then the outline (DrawRectOutline). The four settings
// are restored afterwards. TRUE.
BOOL DrawTextBox(CDC* pDC, const CString& text, int left, int top, int right, int bottom, COLORREF background);

// The logical length of a vertical device distance: the distance of the
// device points (0, 0) and (0, length) converted to logical units (a display
// context converts with its own mapping).
double DeviceToLogicalLength(CDC* pDC, int length);
