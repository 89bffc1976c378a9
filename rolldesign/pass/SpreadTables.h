// Empirical spread coefficient tables of the pass calculation.
//
// Six tables of rows (x, y, z) give, for a relative area reduction x, the
// spread factor z of a pass and the spread ratio y (the reduction already
// covered by the spread of the previous pass). A trivariate Bernstein
// polynomial over 48 control records gives the spread factor of a round
// entering an oval groove. The data are constant and built at compile
// time, so they are ready before any static initialiser runs.
#pragma once

#include <array>

// Number of general tables and the selector meaning "no table".
inline constexpr int SPREAD_TABLE_COUNT = 6;
inline constexpr int SPREAD_TABLE_NONE = 99;

// Control records of the round-into-oval polynomial: 4 reductions, 3
// diameter ratios and 4 contact lengths.
inline constexpr int SPREAD_CONTROL_I = 4;
inline constexpr int SPREAD_CONTROL_J = 3;
inline constexpr int SPREAD_CONTROL_K = 4;
inline constexpr int SPREAD_CONTROL_COUNT = SPREAD_CONTROL_I * SPREAD_CONTROL_J * SPREAD_CONTROL_K;

// One row of a general table.
struct SpreadRow {
    double x; // relative area reduction
    double y; // spread ratio
    double z; // spread factor
};

// One control record; value = base + correction.
struct SpreadControl {
    double a;          // reduction in percent
    double b;          // roll diameter over round diameter
    double c;          // relative contact length
    double base;
    double correction;
    double value;
};

struct SpreadTableView {
    const SpreadRow* rows;
    int count;
};

struct SpreadTables {
    std::array<SpreadTableView, SPREAD_TABLE_COUNT> tables;
    std::array<SpreadControl, SPREAD_CONTROL_COUNT> controls;
};

// The one set of tables of the program (constant data).
extern constinit const SpreadTables g_SpreadTables;

// z of table h at reduction x: linear in the segment of the last row whose
// x is not above the argument, a line from (0, 1) below the first row, the
// last two rows extrapolated at or beyond the last row. The line from
// (0, 1) needs a first row above x = 0; where the first row lies at 0 the
// factor below it stays at that row's z instead of dividing by zero.
double LookupSpreadFactor(int h, double x);
// y of table h at spread factor z, the same way by the z column; below the
// first row y = (z - 1) y0 / (z0 - 1), or y0 where z0 is 1.
double LookupSpreadRatio(int h, double z);
// The round-into-oval spread factor at reduction r, diameter ratio b and
// relative contact length c; 1 when within 0.001 of 1.
double InterpolateCoefficients(double r, double b, double c);
