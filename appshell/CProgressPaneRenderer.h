// Draws the progress display of the status bar's first pane: the activity
// text at the left, a blue bar for the percentage, a second text at the right.
#pragma once

#include "platform/CDC.h"
#include "platform/CString.h"

namespace brontal {

class CProgressPaneRenderer {
public:
    // item is the pane's rectangle in the device's pixels.
    static void Draw(CDC& dc, const CRect& item, int percent, const CString& leftText,
                     const CString& rightText);

    // The pane text of a percentage: the number left-aligned in three
    // characters, then a percent sign ("7  %", "100%").
    static CString FormatPercent(int percent);
};

} // namespace brontal
