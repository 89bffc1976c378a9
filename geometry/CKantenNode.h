// The edge search tree over straight edges in the xy plane (built by
// CGeo::BuildEdgeTree, CVertexArray::BuildEdgeTree or directly from points;
// the creator owns the tree). It answers where a segment first meets an
// edge, whether it meets any, and whether a point lies inside, outside or
// on the closed boundary that the edges form. Only x and y take part; z is
// ignored.
//
// Each node holds the box of all edges below it; a node with more than a
// few edges splits them by the median of their midpoints along the longer
// side of its box. Edges are never cut, so every hit is computed from the
// whole edge.
#pragma once

#include "geometry/CVertex.h"

#include <memory>
#include <vector>

class CKantenNode {
public:
    // One edge between consecutive points: n - 1 edges for n points (a
    // closed polygon repeats its first point at its end). No points give an
    // empty tree that nothing hits.
    CKantenNode(const CVertex* points, int n);
    // Edges given as point pairs: edge k runs from pairs[2k] to pairs[2k + 1].
    static std::unique_ptr<CKantenNode> FromPairs(const CVertex* pairs, int nPairs);
    // Frees the node with both subtrees and its edges.
    ~CKantenNode();
    CKantenNode(const CKantenNode&) = delete;
    CKantenNode& operator=(const CKantenNode&) = delete;

    // Non-zero when the segment a-b meets a stored edge (x and y only).
    int Crosses(const CVertex& a, const CVertex& b) const;
    // The smallest t in [0, 1] at which a + t (b - a) meets a stored edge;
    // 2 when there is none. An edge collinear with the segment that holds
    // one of the segment's ends counts as a hit at t = 1.
    double FirstHit(const CVertex& a, const CVertex& b) const;
    // 1 inside the closed edge set, -1 outside, 0 on an edge; corner is the
    // (xmax, ymax) corner of the range [0, xmax] x [0, ymax] that holds the
    // edges (the range widens to the edges' own box where they reach
    // beyond it). A ray from just outside the nearest side of that range
    // counts the crossings, stepping 1e-9 past each one.
    int ClassifyPoint(const CVertex& p, const CVertex& corner) const;

    // The parameters t in [0, 1] along a-b of every crossing of the segment's
    // line by an edge, ascending. An edge counts when its ends lie on
    // different sides of the line, an end on the line counting as the left
    // side: so a line through a vertex where the boundary passes through
    // gives one crossing, a line touching a vertex gives none or two, and an
    // edge lying on the line gives none. Paired in order, the values bound
    // the pieces of the segment inside a closed polygon.
    void CollectCrossings(const CVertex& a, const CVertex& b, std::vector<double>& out) const;

    int GetEdgeCount() const { return m_nEdges; }

private:
    struct Edge {
        double ax, ay, bx, by;
    };

    CKantenNode() = default;
    void Build(std::vector<Edge> edges);
    bool BoxMisses(double x0, double y0, double x1, double y1) const;
    void FirstHitIn(double ax, double ay, double bx, double by, double& best) const;
    void CrossingsIn(double ax, double ay, double bx, double by, std::vector<double>& out) const;

    double m_xmin = 0.0, m_xmax = -1.0, m_ymin = 0.0, m_ymax = -1.0;
    int m_nEdges = 0;
    std::vector<Edge> m_Edges; // leaves only
    std::unique_ptr<CKantenNode> m_pLow;
    std::unique_ptr<CKantenNode> m_pHigh;
};
