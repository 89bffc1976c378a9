// The merging of coincident points that a mesh's MergeCoincidentVertices
// does, for points that are not (yet) a mesh: a writer uses it to write
// points as a reader that merges them will read them back.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/core/CVertex.h"
#include "geometry/mesh/HugeBlocks.h"

class CVertexArray;

// For n points the index of the point that stands for each when points
// closer than MESH_VERTEX_MERGE_TOL are merged, exactly as
// CTrirep::MergeCoincidentVertices merges them: kept points stand for
// themselves, and kept points lie farther apart than the tolerance.
std::vector<int> CoincidentVertexRepresentatives(const CVertex* points, int n);

// Points made one as they come when they are bit-for-bit equal (every
// coordinate the same double, so 0 and -0 stay apart): a new point is
// appended to the array, an equal one answers the index of the first. A
// reader gives its facets shared corners with it instead of a vertex per
// corner, which takes a sixth of the memory on a closed mesh; the merging
// within MESH_VERTEX_MERGE_TOL comes later, as for any mesh.
class CExactPointTable {
public:
    // Takes room in the array (appended to, not owned) and in the table for
    // `expected` points; both grow when more come.
    CExactPointTable(CVertexArray& points, int expected);
    // The index in the array of the point equal to p, appended when new.
    int Add(const CVertex& p);
    // Add for n points in turn, their indices into `indices`: the same
    // answers, with the table's slots asked for a few points ahead (a large
    // table lies all over the memory).
    void Add(const CVertex* points, int n, int* indices);

private:
    // A slot holds the index of a point plus one (0: empty) in its low
    // m_indexBits bits and, above them, the upper bits of the point's hash,
    // so that a probe meets a point of another hash mostly without reading
    // it (the points lie all over the array: each read is a cache miss).
    // Four bytes a slot: the table is as large as the points' normals.
    static uint64_t Hash(const CVertex& p);
    uint32_t TagOf(uint64_t hash) const;
    int AddHashed(const CVertex& p, uint64_t hash);
    // Puts point k of the array into the first free slot from its hash.
    void Place(int k);
    // A table of `size` slots (a power of two), empty.
    void Resize(size_t size);
    void Grow();

    CVertexArray& m_points;
    // Mapped on its own (the heap would keep its pages once it is freed).
    ScratchVector<uint32_t> m_slots; // points by hash
    int m_indexBits = 0;           // log2 of the slot count
    uint64_t m_indexMask = 0;      // the slot count less one
    size_t m_used = 0;
};
