#include "geometry/mesh/FaceSeams.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CellGrid.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <tuple>
#include <utility>

namespace {

// A boundary vertex of one of the welded meshes.
struct SSeamVertex {
    int mesh;
    int vertex;
};

// The vertices on the edges that bound the active triangles: edges that
// one active triangle uses (the mesh's links are not asked; a trimmed mesh
// links its active triangles to inactive ones). Ascending.
std::vector<int> SeamBoundaryVertices(const CTrirep& mesh)
{
    const int count = mesh.GetVertexCount();
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const CTripel* t = mesh.GetTriangle(i);
        if (!t || !t->m_Active)
            continue;
        const int* c = t->m_VertexCorners;
        if (std::any_of(c, c + 3, [count](int k) { return k < 0 || k >= count; }))
            continue;
        for (int e = 0; e < 3; ++e) {
            const int a = c[e], b = c[(e + 1) % 3];
            if (a != b)
                edges.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<char> boundary(size_t(count), 0);
    for (size_t k = 0; k < edges.size();) {
        size_t end = k + 1;
        while (end < edges.size() && edges[end] == edges[k])
            ++end;
        if (end - k == 1)
            boundary[size_t(edges[k].first)] = boundary[size_t(edges[k].second)] = 1;
        k = end;
    }
    std::vector<int> out;
    for (int v = 0; v < count; ++v)
        if (boundary[size_t(v)])
            out.push_back(v);
    return out;
}

// Groups of boundary vertices joined pair by pair, none holding two
// vertices of one mesh.
class CSeamGroups {
public:
    explicit CSeamGroups(const std::vector<SSeamVertex>& vertices)
        : m_parent(vertices.size()), m_meshes(vertices.size())
    {
        std::iota(m_parent.begin(), m_parent.end(), size_t(0));
        for (size_t k = 0; k < vertices.size(); ++k)
            m_meshes[k] = {vertices[k].mesh};
    }

    size_t Root(size_t k)
    {
        while (m_parent[k] != k) {
            m_parent[k] = m_parent[m_parent[k]];
            k = m_parent[k];
        }
        return k;
    }

    // Joins the groups of a and b unless they share a mesh.
    void Join(size_t a, size_t b)
    {
        a = Root(a);
        b = Root(b);
        if (a == b)
            return;
        std::vector<int>& ma = m_meshes[a];
        const std::vector<int>& mb = m_meshes[b];
        for (int m : mb)
            if (std::find(ma.begin(), ma.end(), m) != ma.end())
                return;
        // The lower index stays the root: a group's first vertex is its root.
        if (b < a)
            std::swap(a, b);
        m_parent[b] = a;
        std::vector<int>& into = m_meshes[a];
        const std::vector<int>& from = m_meshes[b];
        into.insert(into.end(), from.begin(), from.end());
        m_meshes[b].clear();
    }

private:
    std::vector<size_t> m_parent;
    std::vector<std::vector<int>> m_meshes; // of each root's group
};

} // namespace

void MeshFacesWithWeldedSeams(const std::vector<CSurface*>& faces, const CTriParams& params)
{
    std::vector<CTrirep*> meshes;
    bool fresh = false;
    for (CSurface* face : faces) {
        if (!face)
            continue;
        face->Triangulate(params);
        CTrirep* mesh = face->GetMesh();
        if (!face->m_SharedEdgeSampling || !mesh)
            continue;
        mesh->EvaluateVertices();
        fresh = fresh || !mesh->HasFlags(MESH_SEAMS_WELDED);
        meshes.push_back(mesh);
    }
    if (!fresh)
        return;

    CBox3D box;
    std::vector<SSeamVertex> seam;
    for (size_t m = 0; m < meshes.size(); ++m) {
        box.Union(meshes[m]->GetBoundingBox());
        for (int v : SeamBoundaryVertices(*meshes[m]))
            seam.push_back({int(m), v});
    }
    auto pointOf = [&](const SSeamVertex& s) -> const CVertex& {
        return meshes[size_t(s.mesh)]->GetVertices()->GetData()[s.vertex];
    };
    const double tol = box.HasPoints() ? FACE_SEAM_WELD_SHARE * box.DiagonalLength() : 0.0;
    if (std::isfinite(tol) && tol > 0.0 && meshes.size() > 1) {
        CCellGrid<int> cells(tol);
        cells.Reserve(seam.size());
        for (size_t k = 0; k < seam.size(); ++k)
            cells.Add(int(k), pointOf(seam[k]));
        // For every vertex its nearest within the tolerance on each other
        // mesh: (vertex, nearest, distance).
        std::vector<std::tuple<int, int, double>> nearest;
        std::vector<std::pair<int, double>> best; // by mesh: the nearest so far
        for (size_t k = 0; k < seam.size(); ++k) {
            const CVertex& p = pointOf(seam[k]);
            CCellGrid<int>::Cell c{};
            if (!cells.CellOf(p, c))
                continue;
            best.clear();
            cells.VisitCells({c[0] - 1, c[1] - 1, c[2] - 1}, {c[0] + 1, c[1] + 1, c[2] + 1}, [&](int j) {
                const SSeamVertex& other = seam[size_t(j)];
                if (other.mesh == seam[k].mesh)
                    return false;
                const double d = PointDistance(p, pointOf(other));
                if (!(d <= tol))
                    return false;
                auto at = std::find_if(best.begin(), best.end(),
                                       [&](const std::pair<int, double>& b) { return seam[size_t(b.first)].mesh == other.mesh; });
                if (at == best.end())
                    best.emplace_back(j, d);
                else if (d < at->second || (d == at->second && j < at->first))
                    *at = {j, d};
                return false;
            });
            for (const auto& [j, d] : best)
                nearest.emplace_back(int(k), j, d);
        }
        // A pair is welded when each is the other's nearest: it is listed
        // both ways. The nearest pairs are joined first.
        std::vector<std::tuple<double, int, int>> pairs;
        std::sort(nearest.begin(), nearest.end(), [](const auto& a, const auto& b) {
            return std::minmax(std::get<0>(a), std::get<1>(a)) < std::minmax(std::get<0>(b), std::get<1>(b));
        });
        for (size_t k = 0; k + 1 < nearest.size(); ++k) {
            const auto& [a, b, d] = nearest[k];
            const auto& [c, e, f] = nearest[k + 1];
            if (a == e && b == c) {
                pairs.emplace_back(d, std::min(a, b), std::max(a, b));
                ++k;
            }
        }
        std::sort(pairs.begin(), pairs.end());
        CSeamGroups groups(seam);
        for (const auto& [d, a, b] : pairs)
            groups.Join(size_t(a), size_t(b));

        // Each group's position: that of its first vertex on a mesh welded
        // before, else that of its first vertex.
        std::vector<int> source(seam.size(), -1);
        for (size_t k = 0; k < seam.size(); ++k) {
            const size_t root = groups.Root(k);
            const bool settled = meshes[size_t(seam[k].mesh)]->HasFlags(MESH_SEAMS_WELDED);
            if (source[root] < 0 || (settled && !meshes[size_t(seam[size_t(source[root])].mesh)]->HasFlags(MESH_SEAMS_WELDED)))
                source[root] = int(k);
        }
        for (size_t k = 0; k < seam.size(); ++k) {
            CTrirep& mesh = *meshes[size_t(seam[k].mesh)];
            const int from = source[groups.Root(k)];
            if (mesh.HasFlags(MESH_SEAMS_WELDED) || from == int(k))
                continue;
            const CVertex target = pointOf(seam[size_t(from)]);
            mesh.SetVertex(seam[k].vertex, target);
            mesh.ClearFlags(MESH_BOX_VALID);
        }
    }
    for (CTrirep* mesh : meshes)
        mesh->SetFlags(MESH_SEAMS_WELDED);
}
