#include "viewer/view/MeshArrays.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include <unordered_map>

namespace qap {

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// The normal index of a corner drawn before any valid normal was sent.
constexpr int kDefaultNormal = -1;

} // namespace

SShadedMeshArrays BuildShadedMeshArrays(const CTrirep& mesh)
{
    SShadedMeshArrays arrays;
    if (!mesh.m_pTriangles || !mesh.m_pVertices)
        return arrays;
    const CVertexArray& vertices = *mesh.m_pVertices;
    const int vertexCount = int(vertices.GetSize());
    const CVertex* v = vertices.GetData();
    const CVektorArray* normals = mesh.m_pNormals.get();
    const int normalCount = normals ? int(normals->GetSize()) : 0;
    const CVektor* n = normals ? normals->GetData() : nullptr;
    const CTripelArray& triangles = *mesh.m_pTriangles;
    const int count = int(triangles.GetSize());

    // Most vertices carry one normal: the first pair of each vertex is kept
    // in two flat arrays, further pairs in a map.
    std::vector<int> firstNormal;
    std::vector<uint32_t> firstIndex;
    std::unordered_map<uint64_t, uint32_t> morePairs;
    arrays.indices.reserve(size_t(count) * 3);

    auto add = [&](int vertex, int normal) {
        const CVertex& p = v[vertex];
        const CVektor q = normal >= 0 ? n[normal] : CVektor(0.0, 0.0, 1.0);
        const uint32_t index = uint32_t(arrays.VertexCount());
        arrays.vertices.insert(arrays.vertices.end(), {float(p.x), float(p.y), float(p.z), float(q.x), float(q.y),
                                                       float(q.z)});
        return index;
    };
    auto isDrawn = [&](const CTripel* tri) {
        if (!tri || !tri->m_Active)
            return false;
        for (int c : tri->m_VertexCorners)
            if (c < 0 || c >= vertexCount)
                return false;
        return true;
    };
    // The normal in force at each corner, as the immediate-mode pass sends
    // them; `visit` gets the triangle and its three normals.
    auto forEachTriangle = [&](auto&& visit) {
        int current = kDefaultNormal;
        for (int t = 0; t < count; ++t) {
            const CTripel* tri = triangles.GetAt(t);
            if (!isDrawn(tri))
                continue;
            int corner[3];
            for (int k = 0; k < 3; ++k) {
                const int normal = tri->m_NormalCorners[k];
                if (normal >= 0 && normal < normalCount)
                    current = normal;
                corner[k] = current;
            }
            visit(*tri, corner);
        }
    };

    arrays.flat = true;
    forEachTriangle([&](const CTripel&, const int (&corner)[3]) {
        arrays.flat = arrays.flat && corner[0] == corner[1] && corner[1] == corner[2];
    });

    if (arrays.flat) {
        // The latest array vertex at each position (recent ones are still in
        // the renderer's vertex cache).
        std::vector<uint32_t> copy(size_t(vertexCount), kNone);
        arrays.vertices.reserve(size_t(count) * SShadedMeshArrays::kFloatsPerVertex);
        forEachTriangle([&](const CTripel& tri, const int (&corner)[3]) {
            for (int k = 0; k < 2; ++k) {
                uint32_t& at = copy[size_t(tri.m_VertexCorners[k])];
                if (at == kNone)
                    at = add(tri.m_VertexCorners[k], corner[k]);
                arrays.indices.push_back(at);
            }
            const int last = tri.m_VertexCorners[2];
            copy[size_t(last)] = add(last, corner[2]);
            arrays.indices.push_back(copy[size_t(last)]);
        });
        return arrays;
    }

    firstNormal.assign(size_t(vertexCount), 0);
    firstIndex.assign(size_t(vertexCount), kNone);
    arrays.vertices.reserve(size_t(vertexCount) * SShadedMeshArrays::kFloatsPerVertex);
    forEachTriangle([&](const CTripel& tri, const int (&corner)[3]) {
        for (int k = 0; k < 3; ++k) {
            const int current = corner[k];
            const int vertex = tri.m_VertexCorners[k];
            uint32_t& first = firstIndex[size_t(vertex)];
            uint32_t index;
            if (first == kNone) {
                first = index = add(vertex, current);
                firstNormal[size_t(vertex)] = current;
            } else if (firstNormal[size_t(vertex)] == current) {
                index = first;
            } else {
                const uint64_t key = (uint64_t(uint32_t(vertex)) << 32) | uint32_t(current);
                const auto found = morePairs.find(key);
                if (found != morePairs.end()) {
                    index = found->second;
                } else {
                    index = add(vertex, current);
                    morePairs.emplace(key, index);
                }
            }
            arrays.indices.push_back(index);
        }
    });
    return arrays;
}

} // namespace qap
