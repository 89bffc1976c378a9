// The merging of coincident points that a mesh's MergeCoincidentVertices
// does, for points that are not (yet) a mesh: a writer uses it to write
// points as a reader that merges them will read them back.
#pragma once

#include <vector>

#include "geometry/core/CVertex.h"

// For n points the index of the point that stands for each when points
// closer than MESH_VERTEX_MERGE_TOL are merged, exactly as
// CTrirep::MergeCoincidentVertices merges them: kept points stand for
// themselves, and kept points lie farther apart than the tolerance.
std::vector<int> CoincidentVertexRepresentatives(const CVertex* points, int n);
