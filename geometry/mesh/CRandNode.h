// An open edge of a growing face region.
#pragma once

// An open edge of a growing face region: the triangle, its edge and the
// vertex at the edge's end.
struct CRandNode {
    int triangle;
    int edge;
    int vertex;
};
