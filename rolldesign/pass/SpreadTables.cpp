// Spread coefficient tables: constant data and their look-ups.
#include "SpreadTables.h"

#include "geometry/core/NumericHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// In this and the following tables neither x nor z may fall from one row to the next, because
// Lookup does a binary search by either column.
constexpr SpreadRow kTable0[] = {
    {0, 0, 1},         {0.07, 0.055, 1.21},  {0.1, 0.08, 1.32},    {0.125, 0.099, 1.41},
    {0.15, 0.117, 1.51}, {0.175, 0.134, 1.6}, {0.2, 0.149, 1.72},   {0.225, 0.163, 1.85},
    {0.25, 0.176, 1.97}, {0.275, 0.189, 2.11}, {0.3, 0.2, 2.25},    {0.35, 0.227, 2.59},
    {0.4, 0.26, 2.98},   {0.5, 0.341, 3.97},  {0.53, 0.368, 4.35},
};

constexpr SpreadRow kTable1[] = {
    {0, 0.1, 1},          {0.07, 0.12, 1.19},   {0.1, 0.129, 1.28},   {0.15, 0.146, 1.44},
    {0.175, 0.155, 1.53}, {0.2, 0.165, 1.625},  {0.225, 0.176, 1.73}, {0.25, 0.188, 1.845},
    {0.275, 0.204, 1.965}, {0.3, 0.219, 2.095}, {0.35, 0.25, 2.375},  {0.4, 0.28, 2.7},
    {0.5, 0.34, 3.55},
};

constexpr SpreadRow kTable2[] = {
    {0, 0, 1},             {0.07, 0.058, 1.19},  {0.1, 0.083, 1.28},   {0.15, 0.121, 1.45},
    {0.175, 0.139, 1.535}, {0.2, 0.156, 1.635},  {0.225, 0.172, 1.73}, {0.25, 0.188, 1.845},
    {0.275, 0.204, 1.965}, {0.3, 0.219, 2.096},  {0.35, 0.25, 2.39},   {0.4, 0.28, 2.73},
    {0.5, 0.34, 3.64},
};

constexpr SpreadRow kTable3[] = {
    {0, 0.04, 1.3},        {0.12, 0.114, 1.85},  {0.15, 0.131, 1.99}, {0.175, 0.144, 2.105},
    {0.2, 0.156, 2.215},   {0.225, 0.168, 2.33}, {0.25, 0.179, 2.436}, {0.3, 0.2, 2.63},
    {0.35, 0.219, 2.86},   {0.4, 0.24, 3.12},    {0.45, 0.263, 3.45},  {0.5, 0.2995, 3.82},
};

constexpr SpreadRow kTable4[] = {
    {0, 0, 1.45},           {0.12, 0.1, 1.98},     {0.15, 0.122, 2.105}, {0.175, 0.139, 2.22},
    {0.2, 0.154, 2.32},     {0.225, 0.168, 2.43},  {0.25, 0.179, 2.53},  {0.3, 0.2, 2.765},
    {0.33, 0.2125, 2.895},  {0.35, 0.2203, 3.0},   {0.4, 0.239, 3.265},  {0.45, 0.261, 3.58},
    {0.5, 0.299, 3.98},     {0.53, 0.332, 4.25},
};

// x = 0.12 appears twice: both rows are data.
constexpr SpreadRow kTable5[] = {
    {0, 0, 1},           {0.01, 0.01, 1.054}, {0.02, 0.02, 1.111}, {0.03, 0.03, 1.171},
    {0.04, 0.04, 1.213}, {0.05, 0.05, 1.257}, {0.06, 0.06, 1.28},  {0.07, 0.07, 1.303},
    {0.08, 0.08, 1.327}, {0.09, 0.09, 1.351}, {0.1, 0.1, 1.376},   {0.12, 0.11, 1.402},
    {0.12, 0.12, 1.428}, {0.13, 0.13, 1.455},
};

// N is deduced from the array, so a table can gain or lose rows without a count to maintain. The
// view only points at the rows, which therefore need static storage.
template <int N>
constexpr SpreadTableView View(const SpreadRow (&rows)[N])
{
    return {rows, N};
}

constexpr double kControlA[SPREAD_CONTROL_I] = {0, 16.6667, 33.3333, 50};
constexpr double kControlB[SPREAD_CONTROL_J] = {6, 10, 14};
constexpr double kControlC[SPREAD_CONTROL_K] = {0.6, 1.0, 1.4, 2.0};

// Base values by [k][j][i] for k = 0..2 (k = 3 repeats k = 2).
constexpr double kControlBase[3][SPREAD_CONTROL_J][SPREAD_CONTROL_I] = {
    {{1, 1.17961, 1.32288, 2.25107}, {1, 1.19549, 1.52154, 2.6732}, {1, 1.19267, 1.76248, 3.15021}},
    {{1, 1.15146, 1.38451, 2.3924}, {1, 1.18445, 1.6978, 3.18704}, {1, 1.23117, 1.85138, 3.83992}},
    {{1, 1.07156, 1.68992, 2.89687}, {1, 1.19866, 1.73081, 3.6213}, {1, 1.20433, 1.86453, 4.17259}},
};
// Added to the base value at the same [k][j][i]; for k = 0, j = 1, i = 1 this gives 1.19549 +
// 0.004 = 1.19949. The entries for i = 0 are zero, which keeps the spread factor at 1 for no
// reduction.
constexpr double kControlCorrection[3][SPREAD_CONTROL_J][SPREAD_CONTROL_I] = {
    {{0, 0, 0, 0}, {0, 0.004, -0.015, -0.028}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0, 0.046, -0.038, 0.085}, {0, 0, 0, 0}},
};

constexpr std::array<SpreadControl, SPREAD_CONTROL_COUNT> BuildControls()
{
    std::array<SpreadControl, SPREAD_CONTROL_COUNT> out{};
    for (int k = 0; k < SPREAD_CONTROL_K; ++k)
        for (int j = 0; j < SPREAD_CONTROL_J; ++j)
            for (int i = 0; i < SPREAD_CONTROL_I; ++i) {
                // The fourth layer takes its values from k = 2 but still records its own c of 2.0.
                const int src = std::min(k, 2);
                const double base = kControlBase[src][j][i];
                const double corr = kControlCorrection[src][j][i];
                // i runs fastest, then j, then k: i = 1, j = 2, k = 3 lands at 1 + 8 + 36 = 45.
                // InterpolateCoefficients reads with the same formula, so the two must change
                // together.
                out[i + SPREAD_CONTROL_I * j + SPREAD_CONTROL_I * SPREAD_CONTROL_J * k] =
                    {kControlA[i], kControlB[j], kControlC[k], base, corr, base + corr};
            }
    return out;
}

// Results this close to 1 count as no spread.
constexpr double kUnitSpreadTolerance = 0.001;

// Linear look-up of column `out` by column `in` (pointers to members).
double Lookup(int h, double arg, double SpreadRow::*in, double SpreadRow::*out)
{
    if (h < 0 || h >= SPREAD_TABLE_COUNT)
        return 1.0;
    const SpreadTableView& t = g_SpreadTables.tables[h];
    const SpreadRow* rows = t.rows;
    const int n = t.count;
    if (arg < rows[0].*in)
        return -1.0; // caller handles the part below the first row
    // Finds the last row not above the argument. With equal rows the later one wins: x = 0.12 in
    // kTable5 starts from z = 1.428, not 1.402.
    int seg = int(std::upper_bound(rows, rows + n, arg, [in](double v, const SpreadRow& r) { return v < r.*in; }) - rows) - 1;
    // The last row has no successor, so the final segment is extended. In kTable0, x = 0.6 gives
    // 3.97 + 0.38 * 0.1 / 0.03, about 5.24.
    if (seg >= n - 1)
        seg = n - 2;
    const SpreadRow& p = rows[seg];
    const SpreadRow& q = rows[seg + 1];
    const double dx = q.*in - p.*in;
    // Guards the division below. The search steps past equal rows, so this can only happen when
    // the last two rows share the same value.
    if (dx == 0.0)
        return q.*out;
    return p.*out + (q.*out - p.*out) * (arg - p.*in) / dx;
}

} // namespace

// The position in this list is the selector h, so reordering the views changes which table a
// caller gets. constinit makes the build fail if the data stop being constant.
constinit const SpreadTables g_SpreadTables = {
    {View(kTable0), View(kTable1), View(kTable2), View(kTable3), View(kTable4), View(kTable5)},
    BuildControls(),
};

double LookupSpreadFactor(int h, double x)
{
    if (h < 0 || h >= SPREAD_TABLE_COUNT)
        return 1.0;
    const SpreadRow& first = g_SpreadTables.tables[h].rows[0];
    // Must come before Lookup, which answers -1 below the first row. All six tables start at x =
    // 0, so only a negative x gets here and receives the first z, such as 1.45 from kTable4.
    if (x < first.x)
        return first.x != 0.0 ? (first.z - 1.0) * x / first.x + 1.0 : first.z;
    return Lookup(h, x, &SpreadRow::x, &SpreadRow::z);
}

double LookupSpreadRatio(int h, double z)
{
    if (h < 0 || h >= SPREAD_TABLE_COUNT)
        return 0.0;
    const SpreadRow& first = g_SpreadTables.tables[h].rows[0];
    // The line runs from y = 0 at z = 1 to the first row. In kTable3, z = 1.15 gives 0.15 * 0.04 /
    // 0.3 = 0.02.
    if (z < first.z)
        return first.z != 1.0 ? (z - 1.0) * first.y / (first.z - 1.0) : first.y;
    return Lookup(h, z, &SpreadRow::z, &SpreadRow::y);
}

double InterpolateCoefficients(double r, double b, double c)
{
    // Maps a reduction of 0 to 0.5 onto 0 to 1. Negative reductions count as 0, but there is no
    // upper limit, so beyond 0.5 the polynomial is extrapolated, unlike the other two arguments,
    // which are held at their ends.
    const double alpha = std::max(0.0, 2.0 * r);
    const double beta = std::clamp((b - 6.0) / 8.0, 0.0, 1.0);
    const double gamma = std::clamp((c - 0.6) / 0.8, 0.0, 1.0);
    double bi[SPREAD_CONTROL_I], bj[SPREAD_CONTROL_J], bk[SPREAD_CONTROL_K];
    // The degree is one less than the number of control values, so each array is filled
    // completely. At alpha = 0 only bi[0] is nonzero, and its control values are all 1, so the sum
    // is 1.
    g_Binomial.Bernstein(alpha, SPREAD_CONTROL_I - 1, bi);
    g_Binomial.Bernstein(beta, SPREAD_CONTROL_J - 1, bj);
    g_Binomial.Bernstein(gamma, SPREAD_CONTROL_K - 1, bk);
    double sum = 0.0;
    for (int k = 0; k < SPREAD_CONTROL_K; ++k)
        for (int j = 0; j < SPREAD_CONTROL_J; ++j)
            for (int i = 0; i < SPREAD_CONTROL_I; ++i)
                sum += bi[i] * bj[j] * bk[k] *
                       g_SpreadTables.controls[i + SPREAD_CONTROL_I * j + SPREAD_CONTROL_I * SPREAD_CONTROL_J * k].value;
    return std::fabs(sum - 1.0) <= kUnitSpreadTolerance ? 1.0 : sum;
}
