// The edges of the edge search tree (CKantenNode): an edge portion with the
// whole edge it belongs to, and the growable array of them.
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/CArray.h"

// One edge portion. a and b bound the portion held in a tree node; a0 and b0
// are the whole edge as inserted. Split points and hit parameters are always
// computed from the whole edge, so that the portions of one edge on the two
// sides of a split give exactly the same values.
struct CKante {
    CVertex a, b;   // the portion
    CVertex a0, b0; // the whole edge

    CKante() = default;
    // A whole edge: the portion is the edge.
    CKante(const CVertex& from, const CVertex& to) : a(from), b(to), a0(from), b0(to) {}
    CKante(const CVertex& pa, const CVertex& pb, const CVertex& wa, const CVertex& wb) : a(pa), b(pb), a0(wa), b0(wb) {}
};

// Arrays of edges made while the tree splits grow by this many elements.
inline constexpr int KANTEN_GROW_BY = 5;

class CKantenArray : public CArray<CKante, const CKante&> {
public:
    CKantenArray() { SetSize(0, KANTEN_GROW_BY); }
};
