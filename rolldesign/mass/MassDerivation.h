// Steps of the polygon derivation that stand on their own: spreading the
// cells' volumes along the spine and reducing the resulting curve.
#pragma once

#include "geometry/core/CVertexArray.h"

#include <vector>

class CCellArray;

// Every cell's volume m becomes a triangle of area m over the spine
// positions s (ascending), added to y: its peak at the cell's spine point,
// its ends at the nearest spine points more than h away on either side (the
// first and last spine points when there are none). The progress reporter
// advances by the sections passed.
void SpreadAlongSpine(const CCellArray& cells, const std::vector<double>& s, std::vector<double>& y, double h);

// The curve (x, y) with runs that a straight segment of the same area
// describes within 1e-4 of the largest y merged into that segment; the
// first and last x stay.
CVertexArray ReduceCurve(const std::vector<double>& x, const std::vector<double>& y);
