// Rows of the tool bars at the top of the main frame.
#include "designapp/CToolbarLayout.h"

#include <gtest/gtest.h>

using brontal::CToolbarLayout;
using Bars = std::vector<CToolbarLayout::SBar>;

namespace {

// Row and position of each bar, "row.position" in the order given.
std::vector<std::string> Places(const Bars& bars)
{
    std::vector<std::string> places;
    for (const auto& bar : bars)
        places.push_back(std::to_string(bar.row) + "." + std::to_string(bar.position));
    return places;
}

} // namespace

TEST(ToolbarLayout, FlowKeepsTheOrderAndStartsARowWhereABarDoesNotFit)
{
    struct Case {
        const char* name;
        Bars bars;
        int available;
        std::vector<std::string> places;
    };
    // Bars A..E as the frame docks them at first: A, C, D, B, E in one row.
    const Bars fiveInARow = {{0, 0, 280}, {0, 3, 330}, {0, 1, 230}, {0, 2, 170}, {0, 4, 190}};
    const Case cases[] = {
        {"all fit", fiveInARow, 1600, {"0.0", "0.3", "0.1", "0.2", "0.4"}},
        {"exactly the width", fiveInARow, 1200, {"0.0", "0.3", "0.1", "0.2", "0.4"}},
        {"one pixel short: the last bar goes down", fiveInARow, 1199, {"0.0", "0.3", "0.1", "0.2", "1.0"}},
        {"1024 pixels", fiveInARow, 1024, {"0.0", "0.3", "0.1", "0.2", "1.0"}},
        {"800 pixels", fiveInARow, 800, {"0.0", "1.0", "0.1", "0.2", "1.1"}},
        {"narrow: a row each", fiveInARow, 300, {"0.0", "3.0", "1.0", "2.0", "4.0"}},
        {"a bar wider than the frame has its own row", {{0, 0, 100}, {0, 1, 900}, {0, 2, 100}}, 500,
         {"0.0", "1.0", "2.0"}},
        {"rows given by the user are read in order", {{1, 0, 100}, {0, 0, 100}, {0, 1, 100}}, 1000,
         {"0.2", "0.0", "0.1"}},
        {"no bars", {}, 800, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Places(CToolbarLayout::Flow(c.bars, c.available)), c.places);
    }
}

TEST(ToolbarLayout, FitsWhenEveryRowOfSeveralBarsIsWithinTheWidth)
{
    const Bars twoRows = {{0, 0, 400}, {0, 1, 400}, {1, 0, 700}};
    EXPECT_TRUE(CToolbarLayout::Fits(twoRows, 800));
    EXPECT_FALSE(CToolbarLayout::Fits(twoRows, 799));
    EXPECT_TRUE(CToolbarLayout::Fits({{0, 0, 900}}, 800)); // alone, with its overflow button
    EXPECT_TRUE(CToolbarLayout::Fits({}, 0));
}
