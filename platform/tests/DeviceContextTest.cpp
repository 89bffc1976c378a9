/*
 * These tests drive the device context classes through mapping, selection, clipping, paths and
 * text, then check the results in logical units, in device units or as recorded lines. A test
 * usually sets up the mapping first, because later drawing calls take logical coordinates while
 * the records hold device coordinates. Drawing leaves its trace in the recording context, which
 * the tests read as text lines or as single records. Expected numbers are worked out by hand from
 * the extents, so a change in rounding, clamping or evaluation order shows up as a changed number.
 */
#include "platform/CDC.h"
#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// A 300 x 300 device square centred at (200, 150) showing 1000 x 1000 logical
// units with y up: one logical unit is 0.3 device units.
void SetIsotropicYUp(CDC& dc)
{
    // The mode comes first because the default mode has fixed extents. The window extent precedes
    // the viewport extent so that the viewport is fitted to the final window.
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    // The 400 is cut to 300: the scales would be 0.4 across and 0.3 down, and the smaller one wins
    // while the signs stay. The y extent is negative, so y grows upward.
    dc.SetViewportExt(400, -300);
    dc.SetViewportOrg(200, 150);
}

// A 600 dpi printer page: 4800 x 6600 pixels, 203 x 279 mm.
CDeviceCaps PrinterCaps()
{
    CDeviceCaps caps;
    // The sizes agree with the resolution: 4800 / 600 is 8 inches or 203.2 mm, and 6600 / 600 is
    // 11 inches or 279.4 mm, both kept as whole millimetres. Tests that derive extents from the
    // millimetres depend on these values.
    caps.horzRes = 4800;
    caps.vertRes = 6600;
    caps.logPixelsX = caps.logPixelsY = 600;
    caps.horzSize = 203;
    caps.vertSize = 279;
    caps.physicalWidth = 5100;
    caps.physicalHeight = 6900;
    caps.physicalOffsetX = 150;
    caps.physicalOffsetY = 140;
    caps.technology = DT_RASPRINTER;
    return caps;
}

CPoint ToDevice(const CDC& dc, POINT p)
{
    // The conversion works in place, on the by-value parameter, so the caller's point keeps its
    // logical coordinates.
    dc.LPtoDP(&p);
    return CPoint(p);
}

CPoint ToLogical(const CDC& dc, POINT p)
{
    dc.DPtoLP(&p);
    return CPoint(p);
}

} // namespace

TEST(DeviceContextMapping, IsotropicYUpMapsAndRoundTrips)
{
    CRecordingDC dc;
    SetIsotropicYUp(dc);
    EXPECT_EQ(dc.GetViewportExt(), CSize(300, -300));

    struct Case { POINT logical; POINT device; };
    // With 0.3 device units per logical unit, (100, 100) becomes 200 + 30 = 230 and 150 - 30 =
    // 120.
    const Case cases[] = {
        {{0, 0}, {200, 150}},
        {{100, 100}, {230, 120}},     // y up: above the centre
        {{-500, -500}, {50, 300}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToDevice(dc, c.logical), CPoint(c.device)) << c.logical.x << "," << c.logical.y;
        EXPECT_EQ(ToLogical(dc, c.device), CPoint(c.logical)) << c.device.x << "," << c.device.y;
    }
    // Halves round away from zero: 201.5, 148.5, 198.5 and 151.5.
    EXPECT_EQ(ToDevice(dc, POINT{5, 5}), CPoint(202, 149));
    // Rounding has to follow the addition of the origin. Here x is 200 - 1.5 = 198.5, which gives
    // 199; rounding -1.5 to -2 first would give 198.
    EXPECT_EQ(ToDevice(dc, POINT{-5, -5}), CPoint(199, 152));
    EXPECT_EQ(ToDevice(dc, POINT{-675, 675}), CPoint(-3, -53)); // -2.5 and -52.5
    // Every device point survives the way to logical units and back.
    for (int x = -7; x <= 407; x += 13)
        for (int y = -5; y <= 305; y += 31)
            EXPECT_EQ(ToDevice(dc, ToLogical(dc, POINT{x, y})), CPoint(x, y));

    RECT r{0, 0, 100, 100};
    dc.LPtoDP(&r);
    EXPECT_EQ(CRect(r), CRect(200, 150, 230, 120)); // corners converted, not normalised
    // The y scale is negative here, yet the height stays +30: a size has no origin and does not
    // take part in the flip of the y axis.
    SIZE s{100, 100};
    dc.LPtoDP(&s);
    EXPECT_EQ(CSize(s), CSize(30, 30)); // sizes keep their sign
    dc.DPtoLP(&s);
    EXPECT_EQ(CSize(s), CSize(100, 100));
}

TEST(DeviceContextMapping, LometricFollowsDeviceSize)
{
    // 1000 x 800 pixels at 96 dpi: 265 x 212 mm.
    CRecordingDC dc;
    // The millimetres come from pixels and dpi, rounded: 1000 * 25.4 / 96 = 264.6 gives 265, and
    // 800 * 25.4 / 96 = 211.7 gives 212.
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 265);
    EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), 212);
    EXPECT_EQ(dc.SetMapMode(MM_LOMETRIC), MM_TEXT);
    // The window extent is the page in tenths of a millimetre and the viewport extent is the page
    // in pixels, with y negated. One pixel is therefore 2650 / 1000 = 2.65 logical units.
    EXPECT_EQ(dc.GetWindowExt(), CSize(2650, 2120));
    EXPECT_EQ(dc.GetViewportExt(), CSize(1000, -800));

    EXPECT_EQ(ToDevice(dc, POINT{265, -212}), CPoint(100, 80));
    EXPECT_EQ(ToLogical(dc, POINT{100, 80}), CPoint(265, -212));
    // 100 / 2.65 = 37.7 rounds to pixel 38, and 38 * 2.65 = 100.7 rounds back to 101. A pixel is
    // coarser than a logical unit, so a logical point need not return exactly.
    EXPECT_EQ(ToDevice(dc, POINT{100, -100}), CPoint(38, 38));
    EXPECT_EQ(ToLogical(dc, POINT{38, 38}), CPoint(101, -101));

    for (int x = 0; x <= 1000; x += 37)
        for (int y = 0; y <= 800; y += 53) {
            const CPoint d(x, y);
            EXPECT_EQ(ToDevice(dc, ToLogical(dc, d)), d);
            // A logical point comes back within half a device unit (1.325).
            const CPoint l(x * 3 - 1000, -y * 2);
            const CPoint back = ToLogical(dc, ToDevice(dc, l));
            // The device point is off by at most half a pixel, or 1.325 logical units. Rounded to
            // a whole number, that leaves a difference of at most 1.
            EXPECT_LE(std::abs(back.x - l.x), 1);
            EXPECT_LE(std::abs(back.y - l.y), 1);
        }
}

TEST(DeviceContextMapping, MetricModesTakeTheirExtentsFromTheDevice)
{
    struct Case { int mode; CSize window; CSize viewport; };
    // The window extents are the millimetre sizes expressed in the unit of the mode. 203 mm are
    // 7.992 inches: 799 hundredths, 7992 thousandths. In twips 203 * 1440 / 25.4 = 11508.7 is
    // expected as 11508, so the fraction is dropped, not rounded. Starting from pixels instead
    // would give 8 * 1440 = 11520.
    const Case cases[] = {
        {MM_TEXT, {1, 1}, {1, 1}},
        {MM_LOMETRIC, {2030, 2790}, {4800, -6600}},
        {MM_HIMETRIC, {20300, 27900}, {4800, -6600}},
        {MM_LOENGLISH, {799, 1098}, {4800, -6600}},
        {MM_HIENGLISH, {7992, 10984}, {4800, -6600}},
        {MM_TWIPS, {11508, 15817}, {4800, -6600}},
    };
    for (const Case& c : cases) {
        CRecordingDC dc(PrinterCaps(), TRUE);
        // The origin is set before the mode so that the check below can show that the mode change
        // did not reset it.
        dc.SetViewportOrg(10, 20);
        dc.SetMapMode(c.mode);
        EXPECT_EQ(dc.GetWindowExt(), c.window) << c.mode;
        EXPECT_EQ(dc.GetViewportExt(), c.viewport) << c.mode;
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(10, 20)) << "the mode leaves the origins alone";
        // Extents are fixed in these modes.
        EXPECT_EQ(dc.SetWindowExt(5, 5), c.window);
        EXPECT_EQ(dc.GetWindowExt(), c.window);
    }

    CRecordingDC dc;
    // The mapping modes run from 1 (MM_TEXT) to 8 (MM_ANISOTROPIC). A value on either side answers
    // 0 and leaves the current mode in force.
    EXPECT_EQ(dc.SetMapMode(0), 0);
    EXPECT_EQ(dc.SetMapMode(9), 0);
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 50);
    // One zero is enough to refuse the whole call: the valid height of 10 is not taken over
    // either. The answer is still the extent in force.
    EXPECT_EQ(dc.SetWindowExt(0, 10), CSize(100, 50)) << "a zero extent is refused";
    EXPECT_EQ(dc.GetWindowExt(), CSize(100, 50));
}

TEST(DeviceContextMapping, OffsetAndScaleAnswerThePreviousValues)
{
    CRecordingDC dc;
    // An anisotropic mode is needed here, since its extents can be set freely and are not adjusted
    // to each other.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 200);
    dc.SetViewportOrg(10, 20);
    EXPECT_EQ(dc.OffsetViewportOrg(5, -5), CPoint(10, 20));
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(15, 15));
    dc.SetWindowOrg(1, 2);
    EXPECT_EQ(dc.OffsetWindowOrg(-1, 3), CPoint(1, 2));
    EXPECT_EQ(dc.GetWindowOrg(), CPoint(0, 5));
    // The arguments are numerator and denominator for x, then for y: 100 * 2 / 1 = 200 and 200 * 3
    // / 1 = 600.
    EXPECT_EQ(dc.ScaleWindowExt(2, 1, 3, 1), CSize(100, 200));
    EXPECT_EQ(dc.GetWindowExt(), CSize(200, 600));
    EXPECT_EQ(dc.ScaleWindowExt(1, 0, 1, 1), CSize(200, 600)); // a zero denominator changes nothing
    EXPECT_EQ(dc.GetWindowExt(), CSize(200, 600));
    dc.SetViewportExt(40, 80);
    EXPECT_EQ(dc.ScaleViewportExt(1, 2, 1, 4), CSize(40, 80));
    EXPECT_EQ(dc.GetViewportExt(), CSize(20, 20));
}

TEST(DeviceContextMapping, IsotropicKeepsTheAspectRatio)
{
    struct Case { int dpiX, dpiY; CSize window; CSize viewport; CSize adjusted; };
    // The axis with the smaller physical scale keeps its viewport extent and the other shrinks to
    // match, keeping its sign. For a 200 x 100 window in 400 x 400 the scales are 2 and 4, so the
    // height becomes 100 * 2 = 200. With unequal dpi the lengths must match on the device: 400
    // pixels at 192 dpi are as long as 200 pixels at 96 dpi.
    const Case cases[] = {
        {96, 96, {100, 100}, {400, -300}, {300, -300}},
        {96, 96, {200, 100}, {400, 400}, {400, 200}},
        {96, 96, {1000, 500}, {-600, -600}, {-600, -300}},
        {96, 96, {100, 100}, {300, 300}, {300, 300}},
        {96, 192, {100, 100}, {400, 400}, {200, 400}}, // pixels twice as tall as wide
    };
    for (const Case& c : cases) {
        CDeviceCaps caps;
        caps.logPixelsX = c.dpiX;
        caps.logPixelsY = c.dpiY;
        CRecordingDC dc(caps);
        dc.SetMapMode(MM_ISOTROPIC);
        dc.SetWindowExt(c.window);
        dc.SetViewportExt(c.viewport);
        EXPECT_EQ(dc.GetViewportExt(), c.adjusted) << c.viewport.cx << "x" << c.viewport.cy;
        EXPECT_EQ(dc.GetWindowExt(), c.window);
    }

    // Changing the window extent afterwards adjusts the viewport again.
    CRecordingDC dc;
    SetIsotropicYUp(dc);
    // The fit starts from the viewport already cut to 300 x -300, not from the 400 x -300 once
    // asked for: scales 0.3 and 0.6 give 300 x -150. The original request would have led to 400 x
    // -200.
    dc.SetWindowExt(1000, 500);
    EXPECT_EQ(dc.GetViewportExt(), CSize(300, -150));
    // Choosing the mode again keeps the extents.
    dc.SetMapMode(MM_ISOTROPIC);
    EXPECT_EQ(dc.GetViewportExt(), CSize(300, -150));
}

TEST(DeviceContextRecording, SmallDrawingGivesHandComputedDeviceCoordinates)
{
    CRecordingDC dc;
    SetIsotropicYUp(dc);

    // The pen is declared after the context and so is destroyed before it, while still selected.
    // The context must cope with that; SelectedObjectSurvivesItsDeletion covers the case.
    CPen red(PS_SOLID, 0, RGB(255, 0, 0));
    dc.SelectObject(&red);
    const POINT line[] = {{0, 0}, {100, 0}, {100, 100}};
    EXPECT_TRUE(dc.Polyline(line, 3));
    // A single point makes no line. The call fails and must add no record, which the complete list
    // compared at the end confirms.
    EXPECT_FALSE(dc.Polyline(line, 1));

    // 100 logical units high are 30 device units: characters 18 wide,
    // ascent 24; "abc" is 54 wide.
    CFont font;
    font.CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&font);
    // The anchor (0, 0) is device (200, 150). Centring moves the box left by 54 / 2 = 27 to 173,
    // and the baseline lies 24 below the top, so the top is 126.
    dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    dc.SetTextColor(RGB(0, 0, 255));
    dc.SetBkMode(TRANSPARENT);
    EXPECT_TRUE(dc.TextOut(0, 0, CString("abc")));

    CBrush green(RGB(0, 255, 0));
    const RECT area{-100, 100, 100, -100};
    dc.FillRect(&area, &green);

    const std::vector<std::string> expected = {
        "Polyline (200,150) (230,150) (230,120) pen(solid,0,RGB(255,0,0))",
        "Text (173,126) \"abc\" font(Arial,-30,0,0,400) colour(RGB(0,0,255)) bk(transparent)",
        "FillRect (170,120,230,180) RGB(0,255,0)",
    };
    EXPECT_EQ(dc.Lines(), expected) << dc.Dump();
}

TEST(DeviceContextRecording, TextAlignmentAndEscapementPlaceTheTextBox)
{
    // Height 20: characters 12 wide, ascent 16; "abcd" is 48 x 20.
    struct Case { UINT align; int escapement; POINT topLeft; };
    // The alignment shifts the box from the anchor (100, 100): centring by 48 / 2 = 24, right
    // alignment by 48, baseline by 16, bottom by 20. An escapement of 900 is 90 degrees in tenths,
    // so these shifts turn with the text: the ascent moves the corner left to 84, and centring
    // moves it down to 124.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 0, {100, 100}},
        {TA_CENTER | TA_TOP, 0, {76, 100}},
        {TA_RIGHT | TA_TOP, 0, {52, 100}},
        {TA_LEFT | TA_BASELINE, 0, {100, 84}},
        {TA_LEFT | TA_BOTTOM, 0, {100, 80}},
        {TA_RIGHT | TA_BASELINE, 0, {52, 84}},
        {TA_LEFT | TA_BASELINE, 900, {84, 100}},   // reading upward
        {TA_CENTER | TA_BASELINE, 900, {84, 124}},
    };
    for (const Case& c : cases) {
        CRecordingDC dc;
        CFont font;
        font.CreateFont(-20, 0, c.escapement, c.escapement, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
        dc.SelectObject(&font);
        dc.SetTextAlign(c.align);
        dc.TextOut(100, 100, CString("abcd"));
        // This stops the test before the record is indexed, should the text have recorded nothing.
        ASSERT_EQ(dc.GetRecords().size(), 1u);
        const POINT p = dc.GetRecords()[0].points[0];
        EXPECT_EQ(CPoint(p), CPoint(c.topLeft)) << "align " << c.align << " escapement " << c.escapement;
    }

    // ExtTextOut passes its rectangle in device units with the options.
    CRecordingDC dc;
    CFont font;
    font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
    dc.SelectObject(&font);
    dc.SetBkColor(RGB(255, 255, 198));
    // Top and bottom are given swapped, and the record shows the rectangle in order. The text
    // position is recorded as passed; the clip is noted beside it.
    const RECT box{10, 30, 60, 10};
    dc.ExtTextOut(22, 5, ETO_CLIPPED | ETO_OPAQUE, &box, CString("x"));
    EXPECT_EQ(dc.GetRecords().at(0).ToString(),
              "Text (22,5) \"x\" font(Sans,-20,0,0,700) colour(RGB(0,0,0)) bk(opaque,RGB(255,255,198))"
              " opaque(10,10,60,30) clipped(10,10,60,30)");
}

TEST(DeviceContextRecording, TextBoxNearTheIntRangeIsClamped)
{
    // Height 20: characters 12 wide, ascent 16; "abcd" is 48 x 20. The box
    // corner is the anchor moved by the alignment, clamped to the int range.
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case { const char* name; UINT align; POINT anchor; POINT topLeft; };
    // The pairs sit on either side of the limit. With an ascent of 16, kMin + 16 lands exactly on
    // kMin, while kMin + 15 would be one below it and must clamp instead of wrapping to a large
    // positive value. The width of 48 gives the same pair for right alignment.
    const Case cases[] = {
        {"baseline just fits", TA_LEFT | TA_BASELINE, {0, kMin + 16}, {0, kMin}},
        {"baseline beyond the end", TA_LEFT | TA_BASELINE, {0, kMin + 15}, {0, kMin}},
        {"bottom at the end", TA_LEFT | TA_BOTTOM, {0, kMin + 5}, {0, kMin}},
        {"right aligned just fits", TA_RIGHT | TA_TOP, {kMin + 48, 0}, {kMin, 0}},
        {"right aligned beyond the end", TA_RIGHT | TA_TOP, {kMin + 47, 0}, {kMin, 0}},
        {"centred beyond the end", TA_CENTER | TA_TOP, {kMin, kMax}, {kMin, kMax}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingDC dc;
        CFont font;
        font.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
        dc.SelectObject(&font);
        dc.SetTextAlign(c.align);
        EXPECT_TRUE(dc.TextOut(c.anchor.x, c.anchor.y, CString("abcd")));
        ASSERT_EQ(dc.GetRecords().size(), 1u);
        EXPECT_EQ(CPoint(dc.GetRecords()[0].points[0]), CPoint(c.topLeft));
    }

    // A damaged text height (the most negative int) near the range's end.
    CRecordingDC dc;
    CFont damaged;
    // The magnitude of kMin is one more than kMax, so negating it as an int would overflow. The
    // box shifts must be computed in a wider type or clamped beforehand.
    damaged.CreateFont(kMin, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
    dc.SelectObject(&damaged);
    dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    EXPECT_TRUE(dc.TextOut(kMin + 1, kMin + 1, CString("abcd")));
    ASSERT_EQ(dc.GetRecords().size(), 1u);
    EXPECT_EQ(CPoint(dc.GetRecords()[0].points[0]), CPoint(kMin, kMin));
}

TEST(DeviceContextRecording, HugeFontsMeasureWithinTheIntRange)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case { const char* name; int height; int width; const char* text; CSize extent; };
    // An explicit width is multiplied by the character count: kMax / 4 times 4 still fits, kMax /
    // 3 times 4 does not and clamps to kMax. A width of 0 is derived from the height, and a
    // negative height or width counts by its magnitude, which for the most negative int is also
    // beyond kMax.
    const Case cases[] = {
        {"width just fits", -10, kMax / 4, "abcd", CSize(kMax / 4 * 4, 10)},
        {"width beyond the range", -10, kMax / 3, "abcd", CSize(kMax, 10)},
        {"most negative height", std::numeric_limits<int>::min(), 0, "ab", CSize(kMax, kMax)},
        {"most negative width", -10, std::numeric_limits<int>::min(), "a", CSize(kMax, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingDC dc;
        CFont font;
        font.CreateFont(c.height, c.width, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
        dc.SelectObject(&font);
        EXPECT_EQ(dc.GetTextExtent(CString(c.text)), c.extent);
    }
}

TEST(DeviceContextState, SaveAndRestoreBringBackMappingAndObjects)
{
    CRecordingDC dc;
    CPen penA(PS_SOLID, 0, RGB(1, 2, 3));
    CPen penB(PS_DASHDOT, 0, RGB(9, 9, 9));
    CFont fontA;
    fontA.CreatePointFont(100, "Sans");

    SetIsotropicYUp(dc);
    dc.SelectObject(&penA);
    dc.SelectObject(&fontA);
    dc.SetTextColor(RGB(10, 20, 30));
    const int first = dc.SaveDC();
    EXPECT_GT(first, 0);

    // Mapping, pen, font, colour and clip are each changed after the first save, so that a part
    // left out of the saved state would show after the restore.
    dc.SetMapMode(MM_LOMETRIC);
    dc.SetViewportOrg(0, 0);
    EXPECT_EQ(dc.SelectObject(&penB), &penA);
    dc.SelectStockObject(SYSTEM_FONT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.IntersectClipRect(0, 0, 100, -100);
    const int second = dc.SaveDC();
    EXPECT_EQ(second, first + 1);
    dc.SetMapMode(MM_TEXT);

    // A negative number counts back from the latest save, so -1 restores the second one and uses
    // it up. A positive number, as below, names the level that SaveDC returned.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetMapMode(), MM_LOMETRIC);
    EXPECT_EQ(dc.GetCurrentPen(), &penB);

    EXPECT_TRUE(dc.RestoreDC(first));
    EXPECT_EQ(dc.GetMapMode(), MM_ISOTROPIC);
    EXPECT_EQ(dc.GetWindowExt(), CSize(1000, 1000));
    EXPECT_EQ(dc.GetViewportExt(), CSize(300, -300));
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(200, 150));
    EXPECT_EQ(dc.GetCurrentPen(), &penA);
    EXPECT_EQ(dc.GetCurrentFont(), &fontA);
    EXPECT_EQ(dc.GetTextColor(), RGB(10, 20, 30));
    dc.MoveTo(0, 0);
    dc.LineTo(100, 0);
    // The line carries no clip suffix, and its coordinates come from the restored isotropic
    // mapping: 200 + 100 * 0.3 = 230.
    EXPECT_EQ(dc.Lines(), std::vector<std::string>{"Line (200,150) (230,150) pen(solid,0,RGB(1,2,3))"})
        << "the clip of the later state is gone";

    EXPECT_FALSE(dc.RestoreDC(second)) << "a restore drops the later saves";
    EXPECT_FALSE(dc.RestoreDC(first)) << "and the restored one";
    EXPECT_FALSE(dc.RestoreDC(0));
}

TEST(DeviceContextState, SelectedObjectSurvivesItsDeletion)
{
    CRecordingDC dc;
    EXPECT_EQ(dc.GetCurrentPen(), CGdiObject::GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.GetCurrentBrush(), CGdiObject::GetStockObject(WHITE_BRUSH));

    CPen* previous = nullptr;
    {
        CPen temporary(PS_DOT, 0, RGB(200, 0, 0));
        previous = dc.SelectObject(&temporary);
    } // deleted while still selected
    EXPECT_EQ(previous, CGdiObject::GetStockObject(BLACK_PEN));

    dc.MoveTo(0, 0);
    dc.LineTo(10, 0);
    CPen other(PS_SOLID, 0, RGB(0, 0, 0));
    // The pen selected here before is already destroyed, so the context answers an object of its
    // own with the same attributes. It has to stay valid after being deselected, because it is
    // selected again below.
    CPen* standIn = dc.SelectObject(&other);
    ASSERT_NE(standIn, nullptr);
    LOGPEN lp{};
    ASSERT_TRUE(standIn->GetLogPen(&lp));
    EXPECT_EQ(lp.lopnColor, RGB(200, 0, 0));
    dc.SelectObject(standIn);
    dc.LineTo(20, 0);

    const std::vector<std::string> expected = {
        "Line (0,0) (10,0) pen(dot,0,RGB(200,0,0))",
        "Line (10,0) (20,0) pen(dot,0,RGB(200,0,0))",
    };
    EXPECT_EQ(dc.Lines(), expected);

    CPen empty;
    EXPECT_EQ(dc.SelectObject(&empty), nullptr) << "an empty object is not selected";
    EXPECT_EQ(dc.GetCurrentPen(), standIn);
}

TEST(DeviceContextState, ClipBoxAndClipRectangleInLogicalUnits)
{
    CRecordingDC dc;
    SetIsotropicYUp(dc);
    RECT box{};
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    // The device corners are mapped back through the origin: (0 - 200) / 0.3 = -666.7 gives -667
    // and (150 - 800) / 0.3 = -2166.7 gives -2167. Top stays above bottom in value because y
    // points up.
    EXPECT_EQ(CRect(box), CRect(-667, 500, 2667, -2167)) << "device (0,0)-(1000,800), y up";

    EXPECT_EQ(dc.IntersectClipRect(-100, 100, 100, -100), SIMPLEREGION);
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(CRect(box), CRect(-100, 100, 100, -100));
    EXPECT_TRUE(dc.PtVisible(0, 0));
    // Logical x 200 is device 260, right of the clip, which ends at 230.
    EXPECT_FALSE(dc.PtVisible(200, 0));
    const RECT outside{200, 0, 300, -50};
    EXPECT_FALSE(dc.RectVisible(&outside));
    dc.Rectangle(0, 0, 50, 50);
    EXPECT_EQ(dc.GetRecords().at(0).ToString(),
              "Rectangle (200,135,215,150) pen(solid,0,RGB(0,0,0)) brush(solid,RGB(255,255,255)) clip(170,120,230,180)");

    // The new rectangle does not meet the clip in force, so the result is empty. An empty clip is
    // a state of its own, different from having no clip, which the null region below brings back.
    EXPECT_EQ(dc.IntersectClipRect(500, 500, 600, 600), NULLREGION);
    EXPECT_EQ(dc.GetClipBox(&box), NULLREGION);

    EXPECT_EQ(dc.SelectClipRgn(nullptr), SIMPLEREGION);
    CRgn region;
    region.CreateRectRgn(10, 20, 110, 220);
    dc.SelectClipRgn(&region);
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(CRect(box), CRect(-633, 433, -300, -233)) << "region in device units";

    // A paint's update area limits the clip box too.
    const RECT update{0, 0, 50, 50};
    // The region is removed first so that the box below is limited by the update area alone. That
    // area is in device units too: (50 - 200) / 0.3 = -500.
    dc.SelectClipRgn(nullptr);
    dc.SetVisibleRect(&update);
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(CRect(box), CRect(-667, 500, -500, 333));
}

TEST(DeviceContextSides, TextIsMeasuredOnTheAttributeSideAndDrawnOnTheOutputSide)
{
    CRecordingDC screen;                  // 96 dpi
    CRecordingDC printer(PrinterCaps(), TRUE); // 600 dpi
    CDC preview;
    // Both sides receive the mapping mode, but each derives its extents from its own device. That
    // is why one font height gives 237 pixels on the printer and 38 on the screen.
    preview.SetOutputDC(screen.m_hDC);
    preview.SetAttribDC(printer.m_hAttribDC);
    preview.SetMapMode(MM_LOMETRIC);

    CFont font;
    font.CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Sans"); // 10 mm
    preview.SelectObject(&font);
    // On the printer 10 mm are 237 pixels: characters 142 wide, ascent 190.
    EXPECT_EQ(preview.GetTextExtent(CString("ab")), CSize(120, 100));
    TEXTMETRIC tm{};
    ASSERT_TRUE(preview.GetTextMetrics(&tm));
    // The metrics are scaled back from printer pixels: 237 * 2790 / 6600 = 100.2, 190 gives 80.3
    // and 142 * 2030 / 4800 = 60.05, each rounded. The text extent scales the whole width, 2 * 142
    // = 284 pixels, to 120.
    EXPECT_EQ(tm.tmHeight, 100);
    EXPECT_EQ(tm.tmAscent, 80);
    EXPECT_EQ(tm.tmAveCharWidth, 60);
    EXPECT_EQ(preview.GetDeviceCaps(LOGPIXELSX), 600);

    preview.TextOut(0, 0, CString("ab"));
    EXPECT_TRUE(printer.GetRecords().empty());
    ASSERT_EQ(screen.GetRecords().size(), 1u);
    EXPECT_EQ(screen.GetRecords()[0].font.lfHeight, -38) << "10 mm on the 96 dpi screen";
}

TEST(DeviceContextSides, BorrowedHandlesDrawOnTheDevice)
{
    CRecordingDC device;
    {
        CDC borrower;
        // The handles are copied and not handed over, so destroying the borrower must not release
        // them.
        borrower.m_hDC = device.m_hDC;
        borrower.m_hAttribDC = device.m_hAttribDC;
        borrower.m_bPrinting = device.m_bPrinting;
        SetIsotropicYUp(borrower);
        borrower.MoveTo(0, 0);
        borrower.LineTo(0, 100);
    }
    // The borrower is gone; the device keeps its handle and the state set.
    EXPECT_EQ(device.GetMapMode(), MM_ISOTROPIC);
    // No MoveTo comes first: the line starts at (200, 120), where the borrower stopped, because
    // the current position belongs to the device.
    device.LineTo(100, 100);
    const std::vector<std::string> expected = {
        "Line (200,150) (200,120) pen(solid,0,RGB(0,0,0))",
        "Line (200,120) (230,120) pen(solid,0,RGB(0,0,0))",
    };
    EXPECT_EQ(device.Lines(), expected);
}

TEST(DeviceContextDevice, PrinterQueriesAndPointFonts)
{
    CRecordingDC printer(PrinterCaps(), TRUE);
    EXPECT_TRUE(printer.IsPrinting());
    POINT p{};
    EXPECT_EQ(printer.Escape(GETPHYSPAGESIZE, 0, nullptr, &p), 1);
    EXPECT_EQ(CPoint(p), CPoint(5100, 6900));
    EXPECT_EQ(printer.Escape(GETPRINTINGOFFSET, 0, nullptr, &p), 1);
    EXPECT_EQ(CPoint(p), CPoint(150, 140));

    CRecordingDC screen;
    EXPECT_FALSE(screen.IsPrinting());
    EXPECT_EQ(screen.Escape(GETPHYSPAGESIZE, 0, nullptr, &p), 0);

    // 12 points at 96 dpi are 16 pixels; in MM_LOMETRIC 42 logical units.
    struct Case { int mode; LONG height; };
    // The size is in tenths of a point: 12 * 96 / 72 = 16 pixels, and 16 * 2120 / 800 = 42.4 gives
    // 42 in tenths of a millimetre. The negative sign asks for character height. The context is
    // passed to CreatePointFont so that its dpi and mapping count.
    for (const Case c : {Case{MM_TEXT, -16}, Case{MM_LOMETRIC, -42}}) {
        screen.SetMapMode(c.mode);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(120, "Sans", &screen));
        LOGFONT lf{};
        ASSERT_TRUE(font.GetLogFont(&lf));
        EXPECT_EQ(lf.lfHeight, c.height) << c.mode;
        EXPECT_STREQ(lf.lfFaceName, "Sans");
    }
}

TEST(DeviceContextDevice, FrameAndShapesUseTheirOwnBrushOrTheSelectedOnes)
{
    CRecordingDC dc;
    CBrush black(RGB(0, 0, 0));
    const RECT frame{10, 10, 20, 16};
    // The frame is four fills one unit thick. Top and bottom take the full width and the sides run
    // from 11 to 15 between them, so no corner is painted twice.
    dc.FrameRect(&frame, &black);
    dc.SelectStockObject(NULL_BRUSH);
    dc.SelectStockObject(NULL_PEN);
    const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    dc.Polygon(tri, 3);
    // The corners are given in reverse and are recorded in order, as (0,0,20,20).
    dc.Ellipse(20, 20, 0, 0);
    dc.SetROP2(R2_NOTXORPEN);
    dc.MoveTo(1, 1);
    dc.LineTo(2, 2);

    const std::vector<std::string> expected = {
        "FillRect (10,10,20,11) RGB(0,0,0)",
        "FillRect (10,15,20,16) RGB(0,0,0)",
        "FillRect (10,11,11,15) RGB(0,0,0)",
        "FillRect (19,11,20,15) RGB(0,0,0)",
        "Polygon (0,0) (10,0) (0,10) pen(null,0,RGB(0,0,0)) brush(null)",
        "Ellipse (0,0,20,20) pen(null,0,RGB(0,0,0)) brush(null)",
        "Line (1,1) (2,2) pen(null,0,RGB(0,0,0)) rop(10)",
    };
    EXPECT_EQ(dc.Lines(), expected) << dc.Dump();
}

TEST(DeviceContextState, ARectangularPathBecomesTheClip)
{
    CRecordingDC dc;
    SetIsotropicYUp(dc);
    RECT box{};

    // Figures between BeginPath and EndPath build the path and draw nothing.
    EXPECT_TRUE(dc.BeginPath());
    dc.Rectangle(-100, 100, 100, -100);
    // The refused call must leave the open path intact, since EndPath still has to succeed and the
    // clip is then taken from the same path.
    EXPECT_FALSE(dc.SelectClipPath(RGN_COPY)) << "the path is still open";
    EXPECT_TRUE(dc.EndPath());
    EXPECT_TRUE(dc.GetRecords().empty());
    EXPECT_TRUE(dc.SelectClipPath(RGN_COPY));
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(CRect(box), CRect(-100, 100, 100, -100));
    dc.Rectangle(0, 0, 50, 50);
    ASSERT_EQ(dc.GetRecords().size(), 1u);
    EXPECT_EQ(dc.GetRecords().at(0).ToString(),
              "Rectangle (200,135,215,150) pen(solid,0,RGB(0,0,0)) brush(solid,RGB(255,255,255)) clip(170,120,230,180)");
    EXPECT_FALSE(dc.SelectClipPath(RGN_COPY)) << "the path was used up";

    // RGN_AND cuts the clip in force.
    dc.BeginPath();
    dc.Rectangle(0, 100, 200, -100);
    dc.EndPath();
    // The path spans x from 0 to 200 and the clip from -100 to 100, so 0 to 100 remains. RGN_COPY
    // would have given 200 as the right edge.
    EXPECT_TRUE(dc.SelectClipPath(RGN_AND));
    dc.GetClipBox(&box);
    EXPECT_EQ(CRect(box), CRect(0, 100, 100, -100));

    // A path that is not one rectangle cannot be a clip here; the clip stays.
    dc.BeginPath();
    dc.MoveTo(0, 0);
    dc.LineTo(50, 50);
    dc.Rectangle(0, 0, 10, 10);
    dc.EndPath();
    EXPECT_FALSE(dc.SelectClipPath(RGN_COPY));
    // Lines move the current position even while a path is built, and the rectangle after them
    // does not.
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(50, 50));
    dc.GetClipBox(&box);
    EXPECT_EQ(CRect(box), CRect(0, 100, 100, -100));
    // The refused clip did not use up the path, so it is still there to be dropped. Until then the
    // context would not be back to plain drawing.
    EXPECT_TRUE(dc.AbortPath());
    dc.LineTo(0, 0);
    EXPECT_EQ(dc.GetRecords().size(), 2u) << "drawing again after the path";
}
