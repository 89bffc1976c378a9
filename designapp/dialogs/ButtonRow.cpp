/*
 * Computes the left edges of equally wide buttons in whole units; margin and gap are truncated
 * before they are multiplied.
 */
#include "designapp/dialogs/ButtonRow.h"

#include <algorithm>

namespace brontal {

namespace {

int Part(double fraction, int h)
{
    return int(fraction * h);
}

} // namespace

SButtonRow MarginButtonRow(int sheetWidth, int w, int h)
{
    const int m = Part(BUTTON_ROW_MARGIN, h);
    const int g = Part(BUTTON_ROW_GAP, h);
    SButtonRow row;
    // With w = 75 and h = 23, m is 9 and g is 4: the least width is 409, and the last place ends
    // at 400.
    row.sheetWidth = std::max(sheetWidth, 5 * w + 4 * g + 2 * m);
    for (int k = 0; k < BUTTON_SLOT_COUNT; ++k)
        row.x[size_t(k)] = m + k * (w + g);
    return row;
}

SButtonRow SpacedButtonRow(int sheetWidth, int w, int h)
{
    const int m = Part(BUTTON_ROW_MARGIN, h);
    // A sheet 5 or more narrower than 5w + 2m makes s negative, and the places overlap.
    const int s = (sheetWidth - 5 * w - 2 * m) / 5;
    SButtonRow row;
    row.sheetWidth = sheetWidth;
    for (int k = 0; k < BUTTON_SLOT_COUNT; ++k)
        row.x[size_t(k)] = s + k * (w + s);
    return row;
}

SInterfaceButtonRow InterfaceButtonRow(int sheetWidth, int w, int h, int checkBoxWidth)
{
    const int g = Part(BUTTON_ROW_GAP, h);
    const int m = Part(INTERFACE_ROW_MARGIN, h);
    // With w = 75 and checkBoxWidth = 100, OK moves right by 25.
    const int extra = std::max(0, checkBoxWidth - w);
    SInterfaceButtonRow row;
    row.sheetWidth = std::max(sheetWidth, 5 * w + 4 * g + 2 * m + extra);
    row.checkBoxX = m;
    row.okX = m + (w + g) + extra;
    row.cancelX = row.okX + (w + g);
    row.applyX = row.okX + 2 * (w + g);
    row.helpX = row.okX + 3 * (w + g);
    return row;
}

} // namespace brontal
