// Where the shell puts a dialog that does not fit the screen's work area.
#include "appshell/DialogFit.h"

#include <gtest/gtest.h>

using namespace brontal;

TEST(DialogFit, ARectangleIsCutToTheAreaAndMovedOntoItAsLittleAsItMust)
{
    const wxRect area(0, 25, 1024, 743); // below a panel of 25 pixels
    const struct {
        const char* what;
        wxRect rect;
        wxRect fitted;
    } cases[] = {
        {"fits and lies on the area", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"larger than the area (the file chooser)", {-36, -27, 1096, 822}, {0, 25, 1024, 743}},
        {"the groove editor below the panel, too tall", {0, 25, 966, 768}, {0, 25, 966, 743}},
        {"over the left and top edges", {-50, 0, 400, 300}, {0, 25, 400, 300}},
        {"over the right and bottom edges", {900, 700, 400, 300}, {624, 468, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitRectOnArea(c.rect, area), c.fitted);
    }
}
