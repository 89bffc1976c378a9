#include "geometry/mesh/FaceSeams.h"
#include "geometry/mesh/DisjointSets.h"

#include "geometry/algorithms/Distances.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CellGrid.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <tuple>
#include <utility>

namespace {

// A boundary vertex of one of the welded meshes.
struct SSeamVertex {
    int mesh;
    int vertex;
};

// An edge that bounds the active triangles of a mesh: its two vertices
// (lower first), and the triangle and the triangle's edge that hold it.
struct SSeamEdge {
    int mesh;
    int lo;
    int hi;
    int triangle;
    int edge;
    std::pair<int, int> Key() const { return {lo, hi}; }
};

// The edges that one active triangle of the mesh uses (the mesh's links are
// not asked: a trimmed mesh links its active triangles to inactive ones),
// ascending by their vertices.
std::vector<SSeamEdge> SeamBoundaryEdges(const CTrirep& mesh, int meshIndex)
{
    const int count = mesh.GetVertexCount();
    std::vector<SSeamEdge> edges;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        const CTripel* t = mesh.GetTriangle(i);
        if (!t || !t->m_Active)
            continue;
        const int* c = t->m_VertexCorners;
        if (std::any_of(c, c + 3, [count](int k) { return k < 0 || k >= count; }))
            continue;
        for (int e = 0; e < 3; ++e) {
            const int a = c[(e + 1) % 3], b = c[(e + 2) % 3];
            if (a != b)
                edges.push_back({meshIndex, std::min(a, b), std::max(a, b), i, e});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const SSeamEdge& a, const SSeamEdge& b) { return a.Key() < b.Key(); });
    std::vector<SSeamEdge> out;
    for (size_t k = 0; k < edges.size();) {
        size_t end = k + 1;
        while (end < edges.size() && edges[end].Key() == edges[k].Key())
            ++end;
        if (end - k == 1)
            out.push_back(edges[k]);
        k = end;
    }
    return out;
}

// The vertices of the edges, ascending.
std::vector<int> SeamBoundaryVertices(const std::vector<SSeamEdge>& edges)
{
    std::vector<int> out;
    out.reserve(2 * edges.size());
    for (const SSeamEdge& e : edges) {
        out.push_back(e.lo);
        out.push_back(e.hi);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A point of another face at which a boundary edge of a mesh is split.
struct SSeamSplit {
    std::pair<int, int> edge; // its vertices, lower first
    CVertex point;
};

// Splits the mesh's boundary edges at the points: the triangle that holds
// an edge becomes a fan from its third corner over the edge's pieces, each
// point a new vertex (at the point, bit for bit) with a parameter point
// between those of the edge's ends. The normals are evaluated again when
// they were.
void SplitSeamEdges(CTrirep& mesh, int meshIndex, std::vector<SSeamSplit>& splits)
{
    if (splits.empty() || !mesh.m_pParamPoints || !mesh.GetVertices())
        return;
    std::map<std::pair<int, int>, std::pair<int, int>> holder; // edge -> (triangle, edge of it)
    for (const SSeamEdge& e : SeamBoundaryEdges(mesh, meshIndex))
        holder[e.Key()] = {e.triangle, e.edge};
    std::stable_sort(splits.begin(), splits.end(),
                     [](const SSeamSplit& a, const SSeamSplit& b) { return a.edge < b.edge; });
    for (size_t k = 0; k < splits.size();) {
        size_t end = k + 1;
        while (end < splits.size() && splits[end].edge == splits[k].edge)
            ++end;
        const auto found = holder.find(splits[k].edge);
        if (found == holder.end()) {
            k = end;
            continue;
        }
        const auto [ti, e] = found->second;
        holder.erase(found);
        const int e1 = (e + 1) % 3, e2 = (e + 2) % 3;
        const CTripel* first = mesh.GetTriangle(ti);
        const CVertex from = mesh.GetVertices()->GetAt(first->m_VertexCorners[e1]);
        const CVertex to = mesh.GetVertices()->GetAt(first->m_VertexCorners[e2]);
        // The points in their order from corner e1: each split cuts the
        // piece next to that corner off into a new triangle.
        std::vector<std::pair<double, CVertex>> along;
        for (size_t j = k; j < end; ++j)
            along.emplace_back(ProjectionParameter(from, to, splits[j].point), splits[j].point);
        std::sort(along.begin(), along.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [param, p] : along) {
            CTripel* t = mesh.GetTriangle(ti);
            const int* pc = t->ParamCorners();
            // A corner may already be a point of an earlier split.
            const int paramCount = int(mesh.m_pParamPoints->GetSize());
            if (!(param > 0.0 && param < 1.0) || pc[e1] < 0 || pc[e1] >= paramCount || pc[e2] < 0 ||
                pc[e2] >= paramCount)
                continue;
            const CVertex& a = mesh.GetVertices()->GetAt(t->m_VertexCorners[e1]);
            const CVertex& b = mesh.GetVertices()->GetAt(t->m_VertexCorners[e2]);
            const double s = ProjectionParameter(a, b, p);
            if (!(s > 0.0 && s < 1.0))
                continue;
            const CVertex ua = mesh.m_pParamPoints->GetAt(pc[e1]);
            const CVertex ub = mesh.m_pParamPoints->GetAt(pc[e2]);
            const int oldCorner = t->m_VertexCorners[e1];
            const int apex = t->m_VertexCorners[e];
            const int v = mesh.AddVertex(p);
            const int uv = int(mesh.m_pParamPoints->Add(ua + s * (ub - ua)));
            const int ci = mesh.GetTriangleCount();
            std::unique_ptr<CTripel> cut = t->Clone();
            cut->SetStoredIndex(ci);
            cut->m_VertexCorners[e2] = v;
            cut->SetParamCorner(e2, uv);
            cut->m_Neighbours[e1] = ti;
            cut->m_EdgeMarks[e1] = 0;
            t->m_VertexCorners[e1] = v;
            t->SetParamCorner(e1, uv);
            const int across = t->m_Neighbours[e2];
            t->m_Neighbours[e2] = ci;
            t->m_EdgeMarks[e2] = 0;
            if (across >= 0 && across < ci) {
                if (CTripel* u = mesh.GetTriangle(across))
                    std::replace(u->m_Neighbours, u->m_Neighbours + 3, ti, ci);
            }
            mesh.AddTriangle(std::move(cut));
            // The side from the apex to the old corner went to the new
            // triangle, as its edge e2.
            const auto side = holder.find({std::min(apex, oldCorner), std::max(apex, oldCorner)});
            if (side != holder.end() && side->second == std::make_pair(ti, e2))
                side->second = {ci, e2};
        }
        k = end;
    }
    mesh.SetTriangleOwner();
    mesh.ClearFlags(MESH_BOX_VALID | MESH_SCALES_VALID);
    if (mesh.HasFlags(MESH_NORMALS_EVALUATED)) {
        mesh.ClearFlags(MESH_NORMALS_EVALUATED);
        mesh.EvaluateNormals();
    }
}

// Groups of boundary vertices joined pair by pair, none holding two
// vertices of one mesh.
class CSeamGroups {
public:
    explicit CSeamGroups(const std::vector<SSeamVertex>& vertices) : m_sets(vertices.size()), m_meshes(vertices.size())
    {
        for (size_t k = 0; k < vertices.size(); ++k)
            m_meshes[k] = {vertices[k].mesh};
    }

    size_t Root(size_t k) { return m_sets.Root(k); }

    // Joins the groups of a and b unless they share a mesh.
    void Join(size_t a, size_t b)
    {
        a = Root(a);
        b = Root(b);
        if (a == b)
            return;
        const std::vector<int>& ma = m_meshes[a];
        const std::vector<int>& mb = m_meshes[b];
        for (int m : mb)
            if (std::find(ma.begin(), ma.end(), m) != ma.end())
                return;
        // The lower index stays the root: a group's first vertex is its root.
        m_sets.Join(a, b);
        if (b < a)
            std::swap(a, b);
        std::vector<int>& into = m_meshes[a];
        const std::vector<int>& from = m_meshes[b];
        into.insert(into.end(), from.begin(), from.end());
        m_meshes[b].clear();
    }

    // The number of vertices in the group of each vertex.
    std::vector<int> Sizes()
    {
        std::vector<int> rootSize(m_sets.Size(), 0), out(m_sets.Size());
        for (size_t k = 0; k < m_sets.Size(); ++k)
            ++rootSize[Root(k)];
        for (size_t k = 0; k < m_sets.Size(); ++k)
            out[k] = rootSize[Root(k)];
        return out;
    }

private:
    CDisjointSets m_sets;
    std::vector<std::vector<int>> m_meshes; // of each root's group
};

// The boundary vertices and edges of the welded meshes, and the distance
// within which they are one.
struct SSeams {
    std::vector<CTrirep*> meshes;
    std::vector<SSeamVertex> vertices;
    std::vector<SSeamEdge> edges;
    double tol = 0.0;

    const CVertex& At(int mesh, int vertex) const { return meshes[size_t(mesh)]->GetVertices()->GetData()[vertex]; }
    const CVertex& PointOf(size_t k) const { return At(vertices[k].mesh, vertices[k].vertex); }
    // Welded before: its vertices stay.
    bool Kept(int mesh) const { return meshes[size_t(mesh)]->HasFlags(MESH_SEAMS_WELDED); }
};

// Joins every two vertices of different meshes within the tolerance that
// are each other's nearest on the other's mesh, the nearest pairs first.
CSeamGroups PairSeamVertices(const SSeams& seams)
{
    const std::vector<SSeamVertex>& seam = seams.vertices;
    CCellGrid<int> cells(seams.tol);
    cells.Reserve(seam.size());
    for (size_t k = 0; k < seam.size(); ++k)
        cells.Add(int(k), seams.PointOf(k));
    // For every vertex its nearest within the tolerance on each other
    // mesh: (vertex, nearest, distance).
    std::vector<std::tuple<int, int, double>> nearest;
    std::vector<std::pair<int, double>> best; // by mesh: the nearest so far
    for (size_t k = 0; k < seam.size(); ++k) {
        const CVertex& p = seams.PointOf(k);
        CCellGrid<int>::Cell c{};
        if (!cells.CellOf(p, c))
            continue;
        best.clear();
        cells.VisitCells({c[0] - 1, c[1] - 1, c[2] - 1}, {c[0] + 1, c[1] + 1, c[2] + 1}, [&](int j) {
            const SSeamVertex& other = seam[size_t(j)];
            if (other.mesh == seam[k].mesh)
                return false;
            const double d = PointDistance(p, seams.PointOf(size_t(j)));
            if (!(d <= seams.tol))
                return false;
            auto same = std::find_if(best.begin(), best.end(), [&](const std::pair<int, double>& b) {
                return seam[size_t(b.first)].mesh == other.mesh;
            });
            if (same == best.end())
                best.emplace_back(j, d);
            else if (d < same->second || (d == same->second && j < same->first))
                *same = {j, d};
            return false;
        });
        for (const auto& [j, d] : best)
            nearest.emplace_back(int(k), j, d);
    }
    // A pair is each other's nearest when it is listed both ways.
    std::sort(nearest.begin(), nearest.end(), [](const auto& a, const auto& b) {
        return std::minmax(std::get<0>(a), std::get<1>(a)) < std::minmax(std::get<0>(b), std::get<1>(b));
    });
    std::vector<std::tuple<double, int, int>> pairs;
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
    return groups;
}

// Gives each group one position: that of its first vertex on a kept mesh,
// else that of its first vertex. Only new meshes' vertices move.
void MoveGroupsTogether(SSeams& seams, CSeamGroups& groups)
{
    const size_t n = seams.vertices.size();
    std::vector<int> source(n, -1);
    for (size_t k = 0; k < n; ++k) {
        const size_t root = groups.Root(k);
        if (source[root] < 0 ||
            (seams.Kept(seams.vertices[k].mesh) && !seams.Kept(seams.vertices[size_t(source[root])].mesh)))
            source[root] = int(k);
    }
    for (size_t k = 0; k < n; ++k) {
        const SSeamVertex& s = seams.vertices[k];
        const int from = source[groups.Root(k)];
        if (seams.Kept(s.mesh) || from == int(k))
            continue;
        const CVertex target = seams.PointOf(size_t(from));
        seams.meshes[size_t(s.mesh)]->SetVertex(s.vertex, target);
        seams.meshes[size_t(s.mesh)]->ClearFlags(MESH_BOX_VALID);
    }
}

// Where two faces placed their points along an edge apart, a vertex that
// found no partner lies on an edge of the other face (a T-junction). A new
// mesh's edge is split at it, so that both faces hold it; a kept mesh's
// edge stays, and a new mesh's vertex moves onto it instead.
void CloseSeamJunctions(SSeams& seams, CSeamGroups& groups)
{
    const std::vector<int> groupSize = groups.Sizes();
    const double tol = seams.tol;
    // An edge's box reaches twice the tolerance: its ends may move by up
    // to the tolerance before a vertex asks for it.
    CLevelGrid<int> edgeCells(tol);
    const CVektor reach(2.0 * tol, 2.0 * tol, 2.0 * tol);
    for (size_t k = 0; k < seams.edges.size(); ++k) {
        const SSeamEdge& e = seams.edges[k];
        CBox3D edgeBox;
        edgeBox.Extend(seams.At(e.mesh, e.lo));
        edgeBox.Extend(seams.At(e.mesh, e.hi));
        edgeCells.Add(int(k), edgeBox.GetCornerXminYminZmin() - reach, edgeBox.GetCornerXmaxYmaxZmax() + reach);
    }
    // The nearest edge within the tolerance on each other mesh, kept or
    // new as asked.
    struct SFoot {
        int edge;
        CVertex foot;
        double distance;
    };
    std::vector<SFoot> feet;
    auto nearestEdges = [&](size_t k, bool onKeptMeshes) {
        feet.clear();
        const CVertex p = seams.PointOf(k);
        edgeCells.Visit(p, p, [&](int j) {
            const SSeamEdge& e = seams.edges[size_t(j)];
            if (e.mesh == seams.vertices[k].mesh || seams.Kept(e.mesh) != onKeptMeshes)
                return;
            const CVertex& a = seams.At(e.mesh, e.lo);
            const CVertex& b = seams.At(e.mesh, e.hi);
            const CVertex q = a + std::clamp(ProjectionParameter(a, b, p), 0.0, 1.0) * (b - a);
            const double d = PointDistance(p, q);
            if (!(d < tol))
                return;
            auto same = std::find_if(feet.begin(), feet.end(),
                                     [&](const SFoot& f) { return seams.edges[size_t(f.edge)].mesh == e.mesh; });
            if (same == feet.end())
                feet.push_back({j, q, d});
            else if (d < same->distance)
                *same = {j, q, d};
        });
    };
    for (size_t k = 0; k < seams.vertices.size(); ++k) {
        const SSeamVertex& s = seams.vertices[k];
        if (seams.Kept(s.mesh) || groupSize[k] > 1)
            continue;
        nearestEdges(k, true);
        const auto nearest = std::min_element(feet.begin(), feet.end(),
                                              [](const SFoot& a, const SFoot& b) { return a.distance < b.distance; });
        if (nearest != feet.end() && nearest->distance > 0.0) {
            seams.meshes[size_t(s.mesh)]->SetVertex(s.vertex, nearest->foot);
            seams.meshes[size_t(s.mesh)]->ClearFlags(MESH_BOX_VALID);
        }
    }
    std::vector<std::vector<SSeamSplit>> splits(seams.meshes.size());
    for (size_t k = 0; k < seams.vertices.size(); ++k) {
        if (groupSize[k] > 1)
            continue;
        nearestEdges(k, false);
        const CVertex p = seams.PointOf(k);
        for (const SFoot& f : feet) {
            const SSeamEdge& e = seams.edges[size_t(f.edge)];
            if (p != seams.At(e.mesh, e.lo) && p != seams.At(e.mesh, e.hi))
                splits[size_t(e.mesh)].push_back({e.Key(), p});
        }
    }
    for (size_t m = 0; m < seams.meshes.size(); ++m)
        SplitSeamEdges(*seams.meshes[m], int(m), splits[m]);
}

} // namespace

void MeshFacesWithWeldedSeams(const std::vector<CSurface*>& faces, const CTriParams& params)
{
    SSeams seams;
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
        seams.meshes.push_back(mesh);
    }
    if (!fresh)
        return;
    CBox3D box;
    for (size_t m = 0; m < seams.meshes.size(); ++m) {
        box.Union(seams.meshes[m]->GetBoundingBox());
        const std::vector<SSeamEdge> edges = SeamBoundaryEdges(*seams.meshes[m], int(m));
        for (int v : SeamBoundaryVertices(edges))
            seams.vertices.push_back({int(m), v});
        seams.edges.insert(seams.edges.end(), edges.begin(), edges.end());
    }
    seams.tol = box.HasPoints() ? FACE_SEAM_WELD_SHARE * box.DiagonalLength() : 0.0;
    if (std::isfinite(seams.tol) && seams.tol > 0.0 && seams.meshes.size() > 1) {
        CSeamGroups groups = PairSeamVertices(seams);
        MoveGroupsTogether(seams, groups);
        CloseSeamJunctions(seams, groups);
    }
    for (CTrirep* mesh : seams.meshes)
        mesh->SetFlags(MESH_SEAMS_WELDED);
}
