// The work record of the surface triangulation.
#pragma once

#include "geometry/mesh/CTripelArray.h"
#include "platform/CArray.h"

#include <memory>

class CVertexArray;

// The work record of the surface triangulation, cell by cell: the cell
// being triangulated and everything built so far. The mesh constructor from
// a triangulation takes over its points and triangles.
struct CTriCellWork {
    double uMin = 0.0, uMax = 0.0, vMin = 0.0, vMax = 0.0; // the cell's parameter rectangle
    int countLeft = 0, countRight = 0;   // subdivisions of the sides u = uMin and u = uMax
    int countTop = 0, countBottom = 0;   // subdivisions of the sides v = vMax and v = vMin
    int lastInU = 0, lastInV = 0;        // the cell is the last of its row / column
    // Point and triangle indices along the side shared with the next cell
    // in u and with the next row.
    CArray<int, int> sharedPointsU, sharedTrianglesU, sharedPointsV, sharedTrianglesV;
    int pointCount = 0;                  // parameter points created so far
    std::unique_ptr<CVertexArray> points;    // all parameter points (u, v, 0)
    int triangleCount = 0;               // triangles created so far
    std::unique_ptr<CTripelArray> triangles; // all triangles

    CTriCellWork();
    ~CTriCellWork();
};
