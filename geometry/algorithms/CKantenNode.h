// The edge search tree over straight edges in the xy plane (built by
// CGeo::BuildEdgeTree, CVertexArray::BuildEdgeTree, CSurface's trim-loop
// tree or directly from points; the creator owns the tree). It answers where
// a segment first meets an edge, whether it meets any, and whether a point
// lies inside, outside or on the closed boundary that the edges form. Only x
// and y take part; z is ignored.
//
// Each inner node halves the plane along x or y at the upper median of its
// edges' end coordinates; an edge crossing the line is cut there into two
// portions that both keep the whole edge (CKante), so that hits are computed
// from the whole edge on either side. A node stays a leaf when no split
// would make its larger side smaller, or when the copies of crossing edges
// would take the tree beyond twice as many portions as edges (its size
// stays linear in the edges).
#pragma once

#include "geometry/core/CVertex.h"
#include "geometry/algorithms/CKantenArray.h"

#include <memory>
#include <vector>

class CKantenNode {
public:
    // Builds the (sub)tree over the edges and takes the array over (a leaf
    // keeps it, an inner node frees it after distributing the edges). Null
    // gives an empty tree that nothing hits.
    explicit CKantenNode(CKantenArray* edges);
    // One edge between consecutive points: n - 1 edges for n points (a
    // closed polygon repeats its first point at its end). No points give an
    // empty tree that nothing hits.
    CKantenNode(const CVertex* points, int n);
    // Edges given as point pairs: edge k runs from pairs[2k] to pairs[2k + 1].
    static std::unique_ptr<CKantenNode> FromPairs(const CVertex* pairs, int nPairs);
    // Frees both subtrees, then the edges.
    ~CKantenNode();
    CKantenNode(const CKantenNode&) = delete;
    CKantenNode& operator=(const CKantenNode&) = delete;

    // 1 when the segment a-b meets a stored edge, else 0.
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

    // The number of edge portions below this node (whole edges at a root
    // that did not split).
    int GetEdgeCount() const { return m_nEdges; }
    bool IsLeaf() const { return m_pEdges != nullptr; }
    int GetAxis() const { return m_Axis; }
    double GetSplitValue() const { return m_Split; }
    const CKantenNode* GetLeft() const { return m_pLeft.get(); }
    const CKantenNode* GetRight() const { return m_pRight.get(); }
    const CKantenArray* GetEdges() const { return m_pEdges.get(); }

private:
    // A subtree over the portions that may hold at most budget portions.
    CKantenNode(std::unique_ptr<CKantenArray> edges, double budget);
    void Build(std::unique_ptr<CKantenArray> edges, double budget);
    // The smallest hit parameter of the query portion (a, b) of the whole
    // query (a0, b0); 2 when none. stopAtAny: return on the first hit.
    double Hit(const CKante& query, bool stopAtAny) const;
    double LeafHit(const CKante& query, bool stopAtAny) const;
    void CrossingsIn(const CVertex& a, const CVertex& b, std::vector<double>& out) const;

    BYTE m_Axis = 0;      // 0: split on x, 1: split on y
    double m_Split = 0.0; // the splitting line's coordinate
    std::unique_ptr<CKantenNode> m_pLeft;   // low side
    std::unique_ptr<CKantenNode> m_pRight;  // high side
    std::unique_ptr<CKantenArray> m_pEdges; // leaves only
    int m_nEdges = 0;
    double m_xmin = 0.0, m_xmax = -1.0, m_ymin = 0.0, m_ymax = -1.0; // box of the portions
};
