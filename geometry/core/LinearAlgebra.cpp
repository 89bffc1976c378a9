// The one source file of the system that includes the matrix library: its
// headers define macros and a global using-directive, and its exceptions do
// not derive from std::exception, so everything stays inside this file.
#include "geometry/core/LinearAlgebra.h"

#include <newmat/newmatap.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// A diagonal element of R this small against the largest makes the system
// rank deficient.
constexpr double PIVOT_REL_TOL = 1e-14;
} // namespace

namespace LinearAlgebra {

bool SymmetricEigen3(const double a[3][3], double values[3], double vectors[3][3])
{
    try {
        NEWMAT::SymmetricMatrix s(3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c <= r; ++c)
                s(r + 1, c + 1) = a[r][c];
        NEWMAT::DiagonalMatrix d;
        NEWMAT::Matrix v;
        NEWMAT::EigenValues(s, d, v);
        // The library sorts ascending already; keep that promise regardless.
        int order[3] = {0, 1, 2};
        std::stable_sort(order, order + 3, [&](int i, int j) { return d(i + 1) < d(j + 1); });
        for (int j = 0; j < 3; ++j) {
            values[j] = d(order[j] + 1);
            for (int r = 0; r < 3; ++r)
                vectors[r][j] = v(r + 1, order[j] + 1);
        }
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(values[j]))
                return false;
        return true;
    } catch (const RBD_COMMON::BaseException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SolveLeastSquaresQR(const double* a, int rows, int cols, const double* b, int rhs, double* x)
{
    if (a == nullptr || b == nullptr || x == nullptr || cols < 1 || rhs < 1 || rows < cols)
        return false;
    try {
        NEWMAT::Matrix m(rows, cols);
        NEWMAT::Matrix y(rows, rhs);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                m(r + 1, c + 1) = a[r * cols + c];
            for (int c = 0; c < rhs; ++c)
                y(r + 1, c + 1) = b[r * rhs + c];
        }
        // m = Q U; then y becomes Q^T y in its first cols rows (returned in t).
        NEWMAT::UpperTriangularMatrix u;
        NEWMAT::QRZ(m, u);
        NEWMAT::Matrix t;
        NEWMAT::QRZ(m, y, t);

        double largest = 0.0;
        for (int i = 1; i <= cols; ++i)
            largest = std::max(largest, std::fabs(u(i, i)));
        if (!(largest > 0.0))
            return false;
        for (int i = 1; i <= cols; ++i)
            if (std::fabs(u(i, i)) <= PIVOT_REL_TOL * largest)
                return false;

        // Back substitution U X = T.
        for (int c = 1; c <= rhs; ++c) {
            for (int i = cols; i >= 1; --i) {
                double sum = t(i, c);
                for (int j = i + 1; j <= cols; ++j)
                    sum -= u(i, j) * x[(j - 1) * rhs + (c - 1)];
                x[(i - 1) * rhs + (c - 1)] = sum / u(i, i);
            }
        }
        for (int i = 0; i < cols * rhs; ++i)
            if (!std::isfinite(x[i]))
                return false;
        return true;
    } catch (const RBD_COMMON::BaseException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace LinearAlgebra
