// The shaded drawing of a mesh as vertex arrays: one vertex per distinct
// pair of vertex corner and normal corner, the triangles as indices into
// them. Built once per change of the mesh and drawn from buffers on the
// GPU side (or Mesa's software renderer), so a mesh of a million facets
// costs one draw call a frame and its shared corners are lit once.
//
// What is drawn is the picture of the immediate-mode pass: active triangles
// whose three vertex corners are valid, each corner with its normal; a
// corner whose normal index is out of range keeps the normal in force from
// the corner before (none yet: +Z).
//
// A mesh whose triangles each have one normal at all three corners (facet
// normals, as STL files give them) is lit the same at its three corners
// (the lights are directional and the viewer infinitely far), so it is
// drawn with flat shading: only the last corner of each triangle (OpenGL's
// provoking vertex) needs the triangle's normal, and the other corners
// reuse any vertex at their position. A closed mesh of T triangles then
// needs about T vertices instead of 3T.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CTrirep;

namespace qap {

struct SShadedMeshArrays {
    // Per vertex: position x, y, z, then normal x, y, z.
    static constexpr int kFloatsPerVertex = 6;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    // Drawn with flat shading: each triangle's normal at its last corner.
    bool flat = false;

    size_t VertexCount() const { return vertices.size() / kFloatsPerVertex; }
    size_t TriangleCount() const { return indices.size() / 3; }
};

// The arrays of the mesh's vertices and normals as they are now (the
// caller evaluates them first).
SShadedMeshArrays BuildShadedMeshArrays(const CTrirep& mesh);

} // namespace qap
