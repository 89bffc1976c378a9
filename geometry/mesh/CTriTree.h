// The triangle search tree.
#pragma once

#include "geometry/mesh/CTripelArray.h"

#include <memory>
#include <vector>

// The triangle search tree over a triangle array (a surface keeps one built
// over a copy of its mesh's triangles): a two-way partition at medians of
// the corner coordinates. The root owns the given array and its triangles;
// each leaf holds an array of pointers to the triangles of its part (a
// triangle straddling a split is in both parts).
class CTriTree {
public:
    explicit CTriTree(CTripelArray* pTriangles);
    ~CTriTree();
    CTriTree(const CTriTree&) = delete;
    CTriTree& operator=(const CTriTree&) = delete;

    // The root's array (all triangles); null below the root.
    const CTripelArray* GetTriangles() const { return m_pTriangles; }
    bool IsLeaf() const { return !m_pBelow; }
    int GetAxis() const { return m_Axis; }
    double GetSplit() const { return m_Split; }
    const CTriTree* GetBelow() const { return m_pBelow.get(); }
    const CTriTree* GetAbove() const { return m_pAbove.get(); }
    // A leaf's triangles (not owned by the array); null in inner nodes.
    const CTripelArray* GetLeafTriangles() const { return m_pLeaf; }
    // The position in the root's array of a leaf's triangle i.
    int GetLeafIndex(INT_PTR i) const { return m_LeafIndices[size_t(i)]; }
    // The index of the first triangle of the leaf reached by the triangle
    // that intersects it (a straddling triangle tries the lower child, then
    // the upper one); -1 when none.
    int FindIntersecting(const CTripel& triangle) const;

private:
    // A triangle of a node and its position in the root's array (a plain
    // triangle does not keep its position).
    struct Entry {
        CTripel* triangle;
        int index;
    };
    // A node over the given triangles (not owned).
    explicit CTriTree(std::vector<Entry> triangles);
    void Build(std::vector<Entry> triangles);

    CTripelArray* m_pTriangles = nullptr; // owned with its triangles (root only)
    int m_Axis = 0;
    double m_Split = 0.0;
    std::unique_ptr<CTriTree> m_pBelow;
    std::unique_ptr<CTriTree> m_pAbove;
    CTripelArray* m_pLeaf = nullptr; // owned array, triangles not owned
    std::vector<int> m_LeafIndices;  // beside m_pLeaf: the triangles' positions
};
