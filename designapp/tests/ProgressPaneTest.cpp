// The progress display of the status bar, drawn on a recording device.
#include "appshell/CProgressPaneRenderer.h"

#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

using brontal::CProgressPaneRenderer;

namespace {

// The stock GUI font is 11 pixels high; the recording device makes each
// character round(0.6 * 11) = 7 pixels wide, so w = 7 below.
std::vector<std::string> DrawPane(const CRect& item, int percent, const char* left, const char* right)
{
    CRecordingDC dc;
    CProgressPaneRenderer::Draw(dc, item, percent, left, right);
    return dc.Lines();
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}

} // namespace

TEST(ProgressPane, WidePaneShowsBothTextsAndTheBar)
{
    // R = 400 - 7 = 393. Left text 7 chars = 49 px: 49 + 91 < 393, drawn at
    // (7, 0); the bar starts at 3*7 + 49 = 70. Right text 21 px: 21 + 84 <
    // 323, drawn right-aligned at 393 (box from 372); R = 393 - 35 = 358.
    // width = 358 - 70 - 2 = 286, filled = 286 * 50 / 100 = 143, h = 5:
    // frame (70, 4, 358, 14), inner (71, 5, 357, 13).
    const auto lines = DrawPane(CRect(0, 0, 400, 20), 50, "Reading", "Esc");
    const std::string all = testing::PrintToString(lines);
    EXPECT_TRUE(HasLineStarting(lines, "Text (7,0) \"Reading\"")) << all;
    EXPECT_TRUE(HasLineStarting(lines, "Text (372,0) \"Esc\"")) << all;
    EXPECT_TRUE(HasLineStarting(lines, "FillRect (71,5,214,13) RGB(0,0,255)")) << all;
    EXPECT_TRUE(HasLineStarting(lines, "FillRect (215,5,357,13) RGB(255,255,255)")) << all;
    // the frame's four sides in black
    EXPECT_TRUE(HasLineStarting(lines, "FillRect (70,4,358,5) RGB(0,0,0)")) << all;
    EXPECT_TRUE(HasLineStarting(lines, "FillRect (70,13,358,14) RGB(0,0,0)")) << all;
}

TEST(ProgressPane, NarrowPaneDrawsOnlyTheBar)
{
    // R = 53; neither text fits; the bar starts at w = 7: width = 44.
    struct Case { int percent; const char* blue; const char* white; };
    const Case cases[] = {
        {0, "FillRect (8,5,9,13) RGB(0,0,255)", "FillRect (10,5,52,13) RGB(255,255,255)"},
        {100, "FillRect (8,5,52,13) RGB(0,0,255)", nullptr},
        {250, "FillRect (8,5,52,13) RGB(0,0,255)", nullptr},
    };
    for (const Case& c : cases) {
        const auto lines = DrawPane(CRect(0, 0, 60, 20), c.percent, "Reading", "Esc");
        const std::string all = testing::PrintToString(lines);
        EXPECT_FALSE(HasLineStarting(lines, "Text")) << c.percent << all;
        EXPECT_TRUE(HasLineStarting(lines, c.blue)) << c.percent << all;
        if (c.white)
            EXPECT_TRUE(HasLineStarting(lines, c.white)) << c.percent << all;
        else
            EXPECT_FALSE(HasLineStarting(lines, "FillRect (8,5,52,13) RGB(255,255,255)")) << all;
    }
}

TEST(ProgressPane, TooNarrowPaneDrawsNothing)
{
    EXPECT_TRUE(DrawPane(CRect(10, 0, 14, 20), 50, "x", "y").empty());
    // the bar would be under 3 pixels: R = 18 - 7 = 11, L = 7, width = 2;
    // one pixel wider and it is drawn
    EXPECT_TRUE(DrawPane(CRect(0, 0, 18, 20), 50, "", "").empty());
    EXPECT_FALSE(DrawPane(CRect(0, 0, 19, 20), 50, "", "").empty());
}

TEST(ProgressPane, PercentText)
{
    EXPECT_EQ(CProgressPaneRenderer::FormatPercent(7), "7  %");
    EXPECT_EQ(CProgressPaneRenderer::FormatPercent(42), "42 %");
    EXPECT_EQ(CProgressPaneRenderer::FormatPercent(100), "100%");
    EXPECT_EQ(CProgressPaneRenderer::FormatPercent(-1), "0  %");
}
