// A node of the edge search tree over the segments of a polygon in the xy
// plane (built by CGeo::BuildEdgeTree and CVertexArray::BuildEdgeTree; the
// creator owns the tree). Only the interface is fixed here; the tree itself
// comes with the point-set algorithms.
#pragma once

#include "geometry/CVertex.h"

class CKantenNode {
public:
    // Frees the node with both subtrees and its edge array.
    ~CKantenNode();

    // Non-zero when the segment a-b crosses a stored edge (x and y only).
    int Crosses(const CVertex& a, const CVertex& b) const;
    // The smallest t in [0, 1] at which a + t (b - a) meets a stored edge;
    // 2 when there is none.
    double FirstHit(const CVertex& a, const CVertex& b) const;
    // 1 inside the closed edge set, -1 outside, 0 on an edge; corner is the
    // (xmax, ymax) corner of the set's box.
    int ClassifyPoint(const CVertex& p, const CVertex& corner) const;
};
