// Spread coefficient tables: the look-ups inside, below and beyond the
// rows, the doubled row of table 5 and the round-into-oval polynomial.
#include <gtest/gtest.h>

#include "SpreadTables.h"

namespace {

// The expected values below are written with up to six decimals, so a tighter tolerance would fail
// on their rounding alone.
constexpr double kSpreadTablesTol = 1e-6;

// The factor is linear between rows, and past the last row it continues with the slope of the last
// interval: table 0 climbs 0.38 over 0.03, so 0.07 beyond its end adds 0.886667 to 4.35. Table 5
// has two rows at x = 0.12, which makes a jump: just below, the factor approaches 1.402, and at
// 0.12 itself the second row's 1.428 applies.
TEST(SpreadTables, FactorLookup)
{
    struct Case {
        const char* name;
        int h;
        double x;
        double z;
    };
    const Case cases[] = {
        {"table 0 between the first rows", 0, 0.035, 1.105},
        {"table 0 on a row", 0, 0.2, 1.72},
        {"table 0 beyond the last row", 0, 0.6, 4.35 + 0.38 * 0.07 / 0.03},
        // Every first row lies at x = 0: below it the factor holds z0.
        {"table 0 below the first row", 0, -0.01, 1.0},
        {"table 3 below the first row", 3, -0.12, 1.3},
        {"table 5 just below the doubled row", 5, 0.119999, 1.376 + 0.026 * 0.019999 / 0.02},
        {"table 5 at the doubled row", 5, 0.12, 1.428},
        {"table 5 at its last row", 5, 0.13, 1.455},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(LookupSpreadFactor(c.h, c.x), c.z, kSpreadTablesTol);
    }
    // The same two results as plain decimals, a cross-check on the formulas written in the table
    // above.
    EXPECT_NEAR(LookupSpreadFactor(0, 0.6), 5.236667, kSpreadTablesTol);
    EXPECT_NEAR(LookupSpreadFactor(5, 0.119999), 1.401999, kSpreadTablesTol);
}

// This look-up goes by the z column instead of x and returns y, so feeding it each row's z must
// give back that row's y.
TEST(SpreadTables, RatioReproducesTheYColumnAtEveryRow)
{
    for (int h = 0; h < SPREAD_TABLE_COUNT; ++h) {
        const SpreadTableView& t = g_SpreadTables.tables[size_t(h)];
        for (int i = 0; i < t.count; ++i) {
            SCOPED_TRACE("table " + std::to_string(h) + " row " + std::to_string(i));
            EXPECT_NEAR(LookupSpreadRatio(h, t.rows[i].z), t.rows[i].y, kSpreadTablesTol);
        }
    }
    // Below the first row: (z - 1) y0 / (z0 - 1).
    EXPECT_NEAR(LookupSpreadRatio(3, 1.2), 0.2 * 0.04 / 0.3, kSpreadTablesTol);
    // With z0 = 1 the scaling for values below the first row would divide by zero, so y0 is
    // returned unscaled.
    EXPECT_NEAR(LookupSpreadRatio(1, 0.9), 0.1, kSpreadTablesTol); // z0 = 1: y0
}

TEST(SpreadTables, TableSizesAndControlRecords)
{
    // A row lost from or added to a table would shift the interpolation without any other sign, so
    // the sizes are fixed here.
    const int counts[SPREAD_TABLE_COUNT] = {15, 13, 13, 12, 14, 14};
    for (int h = 0; h < SPREAD_TABLE_COUNT; ++h)
        EXPECT_EQ(g_SpreadTables.tables[size_t(h)].count, counts[h]) << "table " << h;
    // Record index i + 4j + 12k; k = 3 repeats k = 2 with its corrections.
    const SpreadControl& r = g_SpreadTables.controls[1 + 4 * 1 + 12 * 2];
    EXPECT_DOUBLE_EQ(r.a, 16.6667);
    EXPECT_DOUBLE_EQ(r.b, 10.0);
    EXPECT_DOUBLE_EQ(r.c, 1.4);
    EXPECT_DOUBLE_EQ(r.base, 1.19866);
    EXPECT_DOUBLE_EQ(r.correction, 0.046);
    EXPECT_DOUBLE_EQ(r.value, 1.19866 + 0.046);
    // The strides give index 1 + 4 + 36 = 41 here, against 29 for the record above. Only c grows,
    // from 1.4 to 2.0; the value stays the same.
    const SpreadControl& r3 = g_SpreadTables.controls[1 + 4 * 1 + 12 * 3];
    EXPECT_DOUBLE_EQ(r3.c, 2.0);
    EXPECT_DOUBLE_EQ(r3.value, r.value);
    EXPECT_DOUBLE_EQ(g_SpreadTables.controls[3 + 4 * 1].value, 2.6732 - 0.028);
}

TEST(SpreadTables, RoundIntoOvalPolynomial)
{
    for (double b : {4.0, 6.0, 10.0, 14.0, 20.0})
        for (double c : {0.2, 0.6, 1.0, 1.4, 2.0}) {
            SCOPED_TRACE(testing::Message() << "b " << b << " c " << c);
            // At r = 0 the result must be exactly 1 for every b and c, so this comparison has no
            // tolerance.
            EXPECT_EQ(InterpolateCoefficients(0.0, b, c), 1.0);
        }
    struct Case {
        const char* name;
        double r, b, c, value;
    };
    // The third case repeats the second with c raised from 1.4 to 2.0 and expects the same
    // 4.17259: beyond 1.4 a larger c adds nothing there, in line with the control records repeated
    // for k = 3.
    const Case cases[] = {
        {"corner low", 0.5, 6, 0.6, 2.25107},
        {"corner high", 0.5, 14, 1.4, 4.17259},
        {"contact length limited", 0.5, 14, 2.0, 4.17259},
        {"inner 1", 0.25, 10, 1.0, 1.617026},
        {"inner 2", 0.5, 10, 1.0, 3.326223},
        {"inner 3", 0.3, 8, 0.9, 1.690374},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(InterpolateCoefficients(c.r, c.b, c.c), c.value, kSpreadTablesTol);
    }
}

} // namespace
