// Rows of the tool bars docked at the top of the main frame. The bars keep
// their order (row, then position in the row); each row takes bars while
// they fit in the frame's width, and a bar that does not fit starts the
// next row. A bar wider than the whole width has a row of its own, where
// its overflow button offers the buttons that are cut off.
#pragma once

#include <vector>

namespace brontal {

class CToolbarLayout {
public:
    struct SBar {
        int row = 0;      // dock row
        int position = 0; // place in the row
        int width = 0;    // width the bar needs for all its buttons
    };

    // Whether every row holds its bars within `available` (a row of one bar
    // always counts as fitting).
    static bool Fits(const std::vector<SBar>& bars, int available);

    // The bars in their order, flowed into rows from row 0; answers the bars
    // (same order as given) with their new rows and positions.
    static std::vector<SBar> Flow(const std::vector<SBar>& bars, int available);
};

} // namespace brontal
