// The subdivision counts of the surface triangulation's cells and the
// arithmetic of its cell strips.
#pragma once

#include "geometry/mesh/CTriCellWork.h"

#include <cstddef>
#include <vector>

// ---- surface triangulation (cell grid, counts and cell strips) ----

class CKnotenvektor;

// Largest number of subdivisions of one cell side.
inline constexpr int TRI_MAX_SIDE_STEPS = 30;
// A parameter interval is at least this fraction of its knot span wide.
inline constexpr double TRI_MIN_SPAN_FRACTION = 0.05;
// A length limit above this value means "no length limit".
inline constexpr double TRI_NO_LENGTH_LIMIT = 999.0;
// Neighbour placeholders of a cell side whose cell is not built yet.
inline constexpr int TRI_PENDING_NEXT_U = -2;
inline constexpr int TRI_PENDING_NEXT_V = -3;

// Widens [lo, hi] to at least 5 % of the knot span of lo, kept inside the
// span when both ends lie in one span.
void WidenToSpanFraction(const CKnotenvektor& knots, double& lo, double& hi);

// Balances the counts of two opposite cell sides: both at least 2 when one
// exceeds 2, then the smaller one raised to half the larger.
void BalanceCountPair(int& a, int& b);

// The subdivision counts of a grid of nu x nv cells: U(j, i) is the count of
// the u-edge of cell column i on the line v_j (j = 0 .. nv), V(i, j) that of
// the v-edge of cell row j on the line u_i (i = 0 .. nu).
class CTriCountGrid {
public:
    CTriCountGrid(int nu, int nv);
    int CellsU() const { return m_nu; }
    int CellsV() const { return m_nv; }
    int& U(int j, int i) { return m_U[size_t(j) * m_nu + i]; }
    int& V(int i, int j) { return m_V[size_t(i) * m_nv + j]; }
    int U(int j, int i) const { return m_U[size_t(j) * m_nu + i]; }
    int V(int i, int j) const { return m_V[size_t(i) * m_nv + j]; }
    // BalanceCountPair over every cell's U pair, then every V pair.
    void Balance();
    // Raises counts until every cell has a pair of equal opposite counts,
    // rechecking the neighbour that shares a raised side.
    void Propagate();

private:
    int m_nu, m_nv;
    std::vector<int> m_U, m_V;
};

// The number of segments of row c of n rows between sides of a and b
// segments: ceil((c b + (n - c) a) / n).
int CellRowSegments(int a, int b, int n, int c);

// The points and triangles TriangulateCell adds for the record's counts,
// with or without left and lower neighbours.
void CountCellItems(const CTriCellWork& work, bool hasLeft, bool hasLower, int& points, int& triangles);
