/*
 * Works out the mapping mode, page rectangle and title of a print job from values passed in,
 * without a device context. The functions are independent of one another and need no call order.
 */
#include "designapp/views/CPrintLayout.h"

#include "designapp/views/CTextTables.h"

#include "platform/CDC.h"

namespace brontal {

int g_ViewPrinting = 0;

namespace {
constexpr double kHiMetricPerMm = 100.0;
constexpr double kHiEnglishPerMm = 1000.0 / 25.4;
constexpr double kLoMetricPerMm = 10.0;
} // namespace

SSheetMapping ChooseSheetMapping(double d)
{
    // The limits are exclusive: 327.68 mm in MM_HIMETRIC would be 32768 units, one more than a
    // signed 16-bit coordinate holds. A 420 mm sheet takes MM_HIENGLISH, about 16535 units.
    if (d < kSheetHiMetricLimitMm)
        return {MM_HIMETRIC, kHiMetricPerMm};
    if (d < kSheetHiEnglishLimitMm)
        return {MM_HIENGLISH, kHiEnglishPerMm};
    return {MM_LOMETRIC, kLoMetricPerMm};
}

RECT PrintPageRect(const SPrintPage& p, bool wholePaper)
{
    if (wholePaper)
        return RECT{-p.offsetX, -p.offsetY, p.physicalWidth - p.offsetX, p.physicalHeight - p.offsetY};
    const bool portrait = p.height >= p.width;
    const int leftMm = portrait ? kMarginLongMm : kMarginShortMm;
    const int topMm = portrait ? kMarginShortMm : kMarginLongMm;
    // A printer that reports no size in millimetres gets a zero margin instead of a division by
    // zero.
    auto px = [&](int mm) { return p.sizeMmX > 0 ? MulDiv(mm, p.resX, p.sizeMmX) : 0; };
    auto py = [&](int mm) { return p.sizeMmY > 0 ? MulDiv(mm, p.resY, p.sizeMmY) : 0; };
    const int l = px(leftMm), t = py(topMm), r = px(kMarginEndMm), b = py(kMarginEndMm);
    const int w = p.width, h = p.height;
    // The strip the printer cannot reach counts towards the end margin. With paper 2480, offset
    // 50, width 2380 and margin 177, the strip is 50 and the right side 2253, which is 177 from
    // the paper edge.
    return RECT{l - p.offsetX, t - p.offsetY, w - (r - (p.physicalWidth - p.offsetX - w)),
                h - (b - (p.physicalHeight - p.offsetY - h))};
}

CString PrintHeaderTitle(const CString& documentPath, const CString& viewTitle, bool textTables)
{
    CString title = TextTableFileName(documentPath);
    if (!textTables) {
        title += " - ";
        title += viewTitle;
    }
    return title;
}

} // namespace brontal
