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
#include <utility>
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
                    std::fabs(q.z - p.z) <= c.reach) {
                    ASSERT_NE(std::find(met.begin(), met.end(), int(k)), met.end()) << k;
                }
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

TEST(CellGrid, LevelsHoldBoxesOfAnySizeInAFewCellsEach)
{
    // Boxes from a thousandth to ten thousand long, scattered over a region
    // ten thousand wide, in a grid whose finest cells are a thousandth
    // wide: one level of such cells would list a long box in billions of
    // cells (or meet it in every query). Each box sits in at most eight
    // cells of its level, and a query at a point meets every box that
    // holds it (compared with all boxes one by one) and few others.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(0.0, 1.0e4);
    std::uniform_real_distribution<double> exponent(-3.0, 4.0);
    constexpr int BOXES = 3000;
    constexpr size_t MOST_CELLS_PER_BOX = 8;
    CLevelGrid<int> grid(1e-3);
    std::vector<std::pair<CVertex, CVertex>> boxes;
    for (int k = 0; k < BOXES; ++k) {
        const CVertex from(place(random), place(random), place(random));
        const double size = std::pow(10.0, exponent(random));
        const CVertex to = from + CVektor(size, size / 2, size / 3);
        boxes.emplace_back(from, to);
        grid.Add(k, from, to);
    }
    EXPECT_LE(grid.CellCount(), MOST_CELLS_PER_BOX * BOXES);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    size_t metInAll = 0, holdingInAll = 0;
    for (int k = 0; k < BOXES; ++k) {
        // A point inside box k, and the boxes that hold it.
        const auto& [from, to] = boxes[size_t(k)];
        const CVertex p(from.x + share(random) * (to.x - from.x), from.y + share(random) * (to.y - from.y),
                        from.z + share(random) * (to.z - from.z));
        std::vector<int> met;
        grid.Visit(p, p, [&](int id) { met.push_back(id); });
        metInAll += met.size();
        for (int j = 0; j < BOXES; ++j) {
            const auto& [a, b] = boxes[size_t(j)];
            if (p.x < a.x || p.x > b.x || p.y < a.y || p.y > b.y || p.z < a.z || p.z > b.z)
                continue;
            ++holdingInAll;
            ASSERT_NE(std::find(met.begin(), met.end(), j), met.end()) << k << " " << j;
        }
    }
    // A box's cells reach at most its own size beyond it on each side:
    // the candidates are the boxes that hold the point and a few more.
    EXPECT_LE(metInAll, 30 * holdingInAll);
    // Stopping early: the first box met ends the visit.
    int seen = 0;
    const CVertex inFirst = boxes[0].first;
    EXPECT_TRUE(grid.VisitUntil(inFirst, inFirst, [&](int) { return ++seen, true; }));
    EXPECT_EQ(seen, 1);
}

} // namespace
