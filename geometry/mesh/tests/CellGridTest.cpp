// The cell grid that the neighbour searches of the meshes share: a query
// meets every entry within its reach (compared with all entries one by one),
// far and huge coordinates included, and a cell's entries come in the order
// they were added.
#include "geometry/mesh/CellGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct GridCase {
    const char* name;
    double width;
    double reach;
    std::vector<CVertex> points;
};

std::vector<GridCase> GridCases()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<GridCase> cases;
    GridCase cloud{"a cloud about the origin", 0.05, 0.02, {}};
    for (int k = 0; k < 2000; ++k)
        cloud.points.emplace_back(unit(random), unit(random), unit(random));
    cases.push_back(cloud);
    GridCase far{"points beyond the cell coordinates a 64-bit integer holds", 1.6e-5, 1e-6, {}};
    for (int k = 0; k < 200; ++k) {
        const double s = k % 2 ? 1e30 : -1e30;
        far.points.emplace_back(s * (1.0 + 1e-20 * k), s * unit(random), 3e38 * unit(random));
        far.points.emplace_back(unit(random) * 1e-4, unit(random) * 1e-4, unit(random) * 1e-4);
    }
    far.points.emplace_back(1e30, 1e30, 1e30);
    far.points.emplace_back(1e30, 1e30, 1e30);
    cases.push_back(far);
    return cases;
}

TEST(CellGrid, AQueryMeetsEveryPointWithinItsReach)
{
    for (const GridCase& c : GridCases()) {
        SCOPED_TRACE(c.name);
        CCellGrid<int> grid(c.width);
        for (size_t k = 0; k < c.points.size(); ++k)
            grid.Add(int(k), c.points[k]);
        for (const CVertex& p : c.points) {
            const CVektor reach(c.reach, c.reach, c.reach);
            std::vector<int> met;
            grid.Visit(p - reach, p + reach, [&](int id) { met.push_back(id); });
            for (size_t k = 0; k < c.points.size(); ++k) {
                const CVertex& q = c.points[k];
                if (std::fabs(q.x - p.x) <= c.reach && std::fabs(q.y - p.y) <= c.reach &&
                    std::fabs(q.z - p.z) <= c.reach)
                    ASSERT_NE(std::find(met.begin(), met.end(), int(k)), met.end()) << k;
            }
        }
    }
}

TEST(CellGrid, BoxesAreMetInEveryCellTheyCoverAndWideOnesByEveryQuery)
{
    CCellGrid<int> grid(1.0);
    grid.Add(0, CVertex(0.5, 0.5, 0.5), CVertex(2.5, 0.5, 0.5)); // three cells
    grid.Add(1, CVertex(0.0, 0.0, 0.0), CVertex(100.0, 100.0, 0.0)); // too many cells: met everywhere
    const double nan = std::numeric_limits<double>::quiet_NaN();
    grid.Add(2, CVertex(nan, 0.0, 0.0)); // not a number: met everywhere
    grid.Add(3, CVertex(2.2, 0.2, 0.2));
    grid.Add(4, CVertex(2.7, 0.7, 0.7));
    const auto met = [&](const CVertex& p) {
        std::vector<int> ids;
        grid.Visit(p, p, [&](int id) { ids.push_back(id); });
        return ids;
    };
    // The entries apart first, then a cell's entries as they were added.
    EXPECT_EQ(met(CVertex(2.9, 0.1, 0.9)), (std::vector<int>{1, 2, 0, 3, 4}));
    EXPECT_EQ(met(CVertex(1.5, 0.5, 0.5)), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(met(CVertex(-5.0, 50.0, 0.0)), (std::vector<int>{1, 2}));
    // Stopping early.
    int seen = 0;
    EXPECT_TRUE(grid.VisitCells({2, 0, 0}, {2, 0, 0}, [&](int id) { return ++seen, id == 3; }));
    EXPECT_EQ(seen, 2);
}

} // namespace
