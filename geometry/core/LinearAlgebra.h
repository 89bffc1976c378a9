// Small dense linear algebra for the geometry kernel: the eigen-decomposition
// of a symmetric 3x3 matrix and linear least squares by Householder QR.
//
// The routines never throw: a failure of the matrix library (a singular or
// rank-deficient system, bad sizes, no memory) is answered with false and
// leaves the outputs unspecified.
#pragma once

namespace LinearAlgebra {

// Eigenvalues of the symmetric matrix a (only its lower triangle is read),
// ascending, and the unit eigenvectors as the columns of vectors:
// vectors[r][j] is component r of the eigenvector of values[j].
bool SymmetricEigen3(const double a[3][3], double values[3], double vectors[3][3]);

// The least-squares solution X of A X = B by Householder QR. A holds rows x
// cols values row by row (rows >= cols >= 1), B rows x rhs values and X
// receives cols x rhs values, both row by row. False when A does not have
// full column rank (relative to its largest diagonal factor entry).
bool SolveLeastSquaresQR(const double* a, int rows, int cols, const double* b, int rhs, double* x);

} // namespace LinearAlgebra
