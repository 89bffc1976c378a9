// Closing the bodies of the STL export. Each surface is triangulated on its
// own, so two faces that meet along a seam approximate it with their own
// points; a planar end face traced from the side surface's edge has other
// boundary points than the side mesh and leaves slits along the seam. Here
// the planar faces are not triangulated from their own boundary: their hole
// in the welded mesh of the curved surfaces is filled from the very boundary
// vertices that mesh has in their plane, so that every seam edge has the
// same two vertices on both sides, and the filling runs its edges against
// the neighbouring facets, so that it faces the same way as they do.
#include "geometry/mesh/ExportMeshClosing.h"
#include "geometry/mesh/DisjointSets.h"

#include "geometry/containers/CGroup.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CellGrid.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace {

// A face is flat when its points lie this near its plane (relative to its
// size).
constexpr double FLAT_FACE_TOLERANCE = 1e-6;
// Samples per parameter direction when a face is checked for flatness.
constexpr int FLAT_FACE_SAMPLES = 5;
// Mesh vertices this near a cap's plane lie in it.
constexpr double CAP_PLANE_TOLERANCE = 1e-3;
// The face's boundary curve was traced from the side surface's edge with
// this tolerance, on top of the mesh tolerance of both sides.
constexpr double CAP_TRACE_TOLERANCE = 0.1;
// A boundary point of a cap is a corner where its loop turns by more than
// this (radians); points on straight runs are not corners.
constexpr double CAP_CORNER_TURN = 0.02;

uint64_t ClosingEdgeKey(int a, int b)
{
    const auto lo = uint32_t(std::min(a, b));
    const auto hi = uint32_t(std::max(a, b));
    return (uint64_t(lo) << 32) | hi;
}

CVektor NewellNormal(const std::vector<CVertex>& loop)
{
    CVektor sum(0.0, 0.0, 0.0);
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        const CVertex& a = loop[i];
        const CVertex& b = loop[(i + 1) % n];
        sum.x += (a.y - b.y) * (a.z + b.z);
        sum.y += (a.z - b.z) * (a.x + b.x);
        sum.z += (a.x - b.x) * (a.y + b.y);
    }
    return sum;
}

double DistanceToSegment(const CVertex& p, const CVertex& a, const CVertex& b)
{
    const CVektor d = b - a;
    const double len2 = DotProduct(d, d);
    double t = len2 > 0.0 ? DotProduct(p - a, d) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const CVertex q(a.x + t * d.x, a.y + t * d.y, a.z + t * d.z);
    return PointDistance(p, q);
}

double LoopDistance(const CVertex& p, const std::vector<std::vector<CVertex>>& loops)
{
    double best = HUGE_VAL;
    for (const std::vector<CVertex>& loop : loops)
        for (size_t i = 0; i < loop.size(); ++i)
            best = std::min(best, DistanceToSegment(p, loop[i], loop[(i + 1) % loop.size()]));
    return best;
}

// Merges vertices closer than the weld tolerance (a grid of cells that
// wide; a vertex looks in its cell and the 26 around it).
void Weld(SExportMesh& mesh)
{
    CCellGrid<int> cells(EXPORT_WELD_TOLERANCE);
    std::vector<CVertex> kept;
    std::vector<int> map(mesh.vertices.size(), -1);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const CVertex& p = mesh.vertices[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        CCellGrid<int>::Cell k{};
        if (!cells.CellOf(p, k))
            continue;
        int found = -1;
        cells.VisitCells({k[0] - 1, k[1] - 1, k[2] - 1}, {k[0] + 1, k[1] + 1, k[2] + 1}, [&](int j) {
            if (PointDistance(kept[size_t(j)], p) < EXPORT_WELD_TOLERANCE)
                found = j;
            return found >= 0;
        });
        if (found < 0) {
            found = int(kept.size());
            kept.push_back(p);
            cells.Add(found, p);
        }
        map[i] = found;
    }
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> bodies;
    std::map<std::pair<int, std::array<int, 3>>, int> seen;
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        std::array<int, 3> t = mesh.triangles[i];
        bool valid = true;
        for (int& c : t) {
            valid = valid && c >= 0 && size_t(c) < map.size() && map[size_t(c)] >= 0;
            if (valid)
                c = map[size_t(c)];
        }
        if (!valid || t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        std::array<int, 3> sorted = t;
        std::sort(sorted.begin(), sorted.end());
        if (!seen.emplace(std::make_pair(mesh.bodies[i], sorted), 1).second)
            continue; // the same facet twice
        triangles.push_back(t);
        bodies.push_back(mesh.bodies[i]);
    }
    mesh.vertices = std::move(kept);
    mesh.triangles = std::move(triangles);
    mesh.bodies = std::move(bodies);
}

// The edges of a set of triangles: for each undirected edge the triangles
// that use it.
using EdgeUses = std::unordered_map<uint64_t, std::vector<int>>;

EdgeUses CollectEdges(const SExportMesh& mesh, const std::vector<int>& tris)
{
    EdgeUses uses;
    for (int t : tris)
        for (int e = 0; e < 3; ++e)
            uses[ClosingEdgeKey(mesh.triangles[size_t(t)][size_t(e)], mesh.triangles[size_t(t)][size_t((e + 1) % 3)])]
                .push_back(t);
    return uses;
}

// True when triangle t runs from a to b.
bool RunsAlong(const std::array<int, 3>& t, int a, int b)
{
    for (int e = 0; e < 3; ++e)
        if (t[size_t(e)] == a && t[size_t((e + 1) % 3)] == b)
            return true;
    return false;
}

void ReverseTriangle(std::array<int, 3>& t) { std::swap(t[1], t[2]); }

// Turns the triangles of each connected part like its first one: across an
// edge of two triangles each runs it the other way.
void OrientConsistently(SExportMesh& mesh, const std::vector<int>& tris)
{
    const EdgeUses uses = CollectEdges(mesh, tris);
    std::unordered_map<int, char> done;
    for (int seed : tris) {
        if (done.count(seed))
            continue;
        done[seed] = 1;
        std::vector<int> stack = {seed};
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            const std::array<int, 3> tri = mesh.triangles[size_t(t)];
            for (int e = 0; e < 3; ++e) {
                const int a = tri[size_t(e)], b = tri[size_t((e + 1) % 3)];
                const std::vector<int>& across = uses.at(ClosingEdgeKey(a, b));
                if (across.size() != 2)
                    continue; // an open or overused edge says nothing
                const int u = across[0] == t ? across[1] : across[0];
                if (done.count(u))
                    continue;
                done[u] = 1;
                if (RunsAlong(mesh.triangles[size_t(u)], a, b))
                    ReverseTriangle(mesh.triangles[size_t(u)]);
                stack.push_back(u);
            }
        }
    }
}

// Six times the signed volume of the triangles about the point.
double SignedVolume(const SExportMesh& mesh, const std::vector<int>& tris, const CVertex& about)
{
    double sum = 0.0;
    for (int t : tris) {
        const CVektor a = mesh.vertices[size_t(mesh.triangles[size_t(t)][0])] - about;
        const CVektor b = mesh.vertices[size_t(mesh.triangles[size_t(t)][1])] - about;
        const CVektor c = mesh.vertices[size_t(mesh.triangles[size_t(t)][2])] - about;
        sum += DotProduct(a, CrossProduct(b, c));
    }
    return sum;
}

// Ear clipping of a simple planar polygon given by vertex indices; the
// triangles keep the polygon's sense.
void ClipEars(const SExportMesh& mesh, std::vector<int> poly, const CVektor& normal,
              std::vector<std::array<int, 3>>& out)
{
    // Plane coordinates.
    CVektor e1 = std::fabs(normal.x) < 0.9 ? CVektor(1.0, 0.0, 0.0) : CVektor(0.0, 1.0, 0.0);
    e1 = Normalize(CrossProduct(normal, e1));
    const CVektor e2 = CrossProduct(normal, e1);
    auto at = [&](int v) {
        const CVertex& p = mesh.vertices[size_t(v)];
        return std::array<double, 2>{DotProduct(p - ORIGIN, e1), DotProduct(p - ORIGIN, e2)};
    };
    double area = 0.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto a = at(poly[i]);
        const auto b = at(poly[(i + 1) % poly.size()]);
        area += a[0] * b[1] - b[0] * a[1];
    }
    const double sense = area < 0.0 ? -1.0 : 1.0;
    auto cross = [&](int p, int q, int r) {
        const auto a = at(p), b = at(q), c = at(r);
        return sense * ((b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]));
    };
    auto inside = [&](int p, int a, int b, int c) {
        // Strictly inside or on an edge of the triangle (a, b, c) of the
        // polygon's sense.
        return cross(a, b, p) >= 0.0 && cross(b, c, p) >= 0.0 && cross(c, a, p) >= 0.0;
    };
    while (poly.size() > 3) {
        const size_t n = poly.size();
        size_t best = n;
        double bestCross = -HUGE_VAL;
        for (size_t i = 0; i < n; ++i) {
            const int a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            const double k = cross(a, b, c);
            if (k > bestCross) {
                bestCross = k;
                best = i;
            }
            if (k <= 0.0)
                continue;
            bool ear = true;
            for (size_t j = 0; j < n && ear; ++j) {
                const int p = poly[j];
                if (p == a || p == b || p == c)
                    continue;
                const auto pp = at(p);
                if ((pp == at(a)) || (pp == at(b)) || (pp == at(c)))
                    continue;
                // Only a reflex or straight vertex can lie in a convex ear.
                if (cross(poly[(j + n - 1) % n], p, poly[(j + 1) % n]) > 0.0)
                    continue;
                ear = !inside(p, a, b, c);
            }
            if (ear) {
                best = i;
                bestCross = HUGE_VAL;
                break;
            }
        }
        // Without a clean ear (a polygon with straight runs only, or a
        // slightly self-touching one) the most convex corner goes.
        const int a = poly[(best + n - 1) % n], b = poly[best], c = poly[(best + 1) % n];
        out.push_back({a, b, c});
        poly.erase(poly.begin() + std::ptrdiff_t(best));
    }
    if (poly.size() == 3)
        out.push_back({poly[0], poly[1], poly[2]});
}

// The edges of the triangles that no other of them uses, each run the
// other way (from its end to its start): the sense in which a face filling
// the hole must run them.
std::vector<std::pair<int, int>> ReversedOpenEdges(const SExportMesh& mesh, const std::vector<int>& tris)
{
    const EdgeUses uses = CollectEdges(mesh, tris);
    std::vector<std::pair<int, int>> edges;
    for (int t : tris) {
        const std::array<int, 3>& tri = mesh.triangles[size_t(t)];
        for (int e = 0; e < 3; ++e) {
            const int a = tri[size_t(e)], b = tri[size_t((e + 1) % 3)];
            if (uses.at(ClosingEdgeKey(a, b)).size() == 1)
                edges.emplace_back(b, a);
        }
    }
    return edges;
}

// Fills the cap's hole in its body: the open edges in the cap's plane along
// its boundary, run the other way, chained into loops; where the boundary
// leaves the mesh (the product axis of a quarter), its corners join the
// chains. Answers false when there is nothing to fill.
bool FillCap(SExportMesh& mesh, const SPlanarCap& cap, const std::vector<int>& tris, double tolerance)
{
    const double near = CAP_TRACE_TOLERANCE + 2.0 * tolerance + CAP_PLANE_TOLERANCE;
    const CVektor n = cap.normal;
    auto offPlane = [&](const CVertex& p) { return std::fabs(DotProduct(p - cap.origin, n)); };
    // The open edges in the plane and on the boundary.
    std::vector<std::pair<int, int>> edges;
    for (const auto& [b, a] : ReversedOpenEdges(mesh, tris)) {
        const CVertex& pa = mesh.vertices[size_t(a)];
        const CVertex& pb = mesh.vertices[size_t(b)];
        if (offPlane(pa) > CAP_PLANE_TOLERANCE || offPlane(pb) > CAP_PLANE_TOLERANCE)
            continue;
        const CVertex mid((pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0, (pa.z + pb.z) / 2.0);
        if (LoopDistance(mid, cap.loops) > near)
            continue;
        edges.emplace_back(b, a);
    }
    if (edges.empty())
        return false;

    // Chains of the edges.
    std::unordered_map<int, size_t> from;
    std::unordered_map<int, int> incoming;
    for (size_t i = 0; i < edges.size(); ++i) {
        from.emplace(edges[i].first, i);
        ++incoming[edges[i].second];
    }
    std::vector<char> used(edges.size(), 0);
    std::vector<std::vector<int>> open, closed;
    auto walk = [&](size_t i) {
        std::vector<int> chain = {edges[i].first};
        while (!used[i]) {
            used[i] = 1;
            chain.push_back(edges[i].second);
            const auto next = from.find(edges[i].second);
            if (next == from.end())
                break;
            i = next->second;
        }
        if (chain.size() > 2 && chain.front() == chain.back()) {
            chain.pop_back();
            closed.push_back(std::move(chain));
        } else {
            open.push_back(std::move(chain));
        }
    };
    for (size_t i = 0; i < edges.size(); ++i)
        if (!used[i] && !incoming.count(edges[i].first))
            walk(i);
    for (size_t i = 0; i < edges.size(); ++i)
        if (!used[i])
            walk(i);

    if (!open.empty()) {
        // Corners of the boundary that no edge reaches become vertices.
        auto covered = [&](const CVertex& p) {
            for (const auto& [a, b] : edges)
                if (DistanceToSegment(p, mesh.vertices[size_t(a)], mesh.vertices[size_t(b)]) <= near)
                    return true;
            return false;
        };
        for (const std::vector<CVertex>& loop : cap.loops) {
            const size_t m = loop.size();
            for (size_t i = 0; i < m && m >= 3; ++i) {
                const CVertex& p = loop[i];
                const CVektor in = p - loop[(i + m - 1) % m];
                const CVektor out = loop[(i + 1) % m] - p;
                if (VectorLength(in) <= 0.0 || VectorLength(out) <= 0.0)
                    continue;
                const double turn = std::acos(std::clamp(DotProduct(Normalize(in), Normalize(out)), -1.0, 1.0));
                if (turn < CAP_CORNER_TURN || covered(p))
                    continue;
                // Projected into the plane exactly.
                const double d = DotProduct(p - cap.origin, n);
                mesh.vertices.emplace_back(p.x - d * n.x, p.y - d * n.y, p.z - d * n.z);
                open.push_back({int(mesh.vertices.size()) - 1});
            }
        }
        // The pieces joined end to start, always to the nearest one left,
        // until the first piece's start is the nearest.
        std::vector<char> taken(open.size(), 0);
        for (size_t s = 0; s < open.size(); ++s) {
            if (taken[s])
                continue;
            taken[s] = 1;
            std::vector<int> loop = open[s];
            for (;;) {
                const CVertex& end = mesh.vertices[size_t(loop.back())];
                double best = PointDistance(end, mesh.vertices[size_t(loop.front())]);
                size_t pick = open.size();
                for (size_t k = 0; k < open.size(); ++k) {
                    if (taken[k])
                        continue;
                    const double d = PointDistance(end, mesh.vertices[size_t(open[k].front())]);
                    if (d < best) {
                        best = d;
                        pick = k;
                    }
                }
                if (pick == open.size())
                    break;
                taken[pick] = 1;
                loop.insert(loop.end(), open[pick].begin(), open[pick].end());
            }
            if (loop.size() >= 3)
                closed.push_back(std::move(loop));
        }
    }

    bool filled = false;
    for (const std::vector<int>& loop : closed) {
        std::vector<std::array<int, 3>> out;
        ClipEars(mesh, loop, n, out);
        for (const auto& t : out) {
            mesh.triangles.push_back(t);
            mesh.bodies.push_back(cap.body);
        }
        filled = filled || !out.empty();
    }
    return filled;
}

// Fills the slits left between two curved faces of a body: where both
// approximate their common edge within the mesh tolerance, and one of them
// (a face bounded by a curve traced from the other) within the trace
// tolerance more, their meshes may part by more than the distance at which
// the mesh cleaning joins a vertex to an edge. Such a slit is a closed loop
// of open edges that encloses almost no area: no wider on average than the
// two tolerances. A larger hole (a face that is missing) stays open.
void FillSlits(SExportMesh& mesh, const std::vector<int>& tris, double tolerance)
{
    const double widest = CAP_TRACE_TOLERANCE + 2.0 * tolerance;
    // The open edges, run the other way, go the slit's own sense.
    std::unordered_map<int, int> next;
    std::unordered_map<int, int> starts;
    for (const auto& [from, to] : ReversedOpenEdges(mesh, tris)) {
        ++starts[from];
        next.emplace(from, to);
    }
    std::unordered_map<int, char> used;
    for (const auto& [first, count] : starts) {
        if (count != 1 || used.count(first))
            continue;
        std::vector<int> loop = {first};
        bool closed = false;
        for (int v = first;;) {
            const auto it = next.find(v);
            if (it == next.end() || starts[v] != 1)
                break;
            v = it->second;
            if (v == first) {
                closed = true;
                break;
            }
            if (used.count(v) || loop.size() > next.size())
                break;
            loop.push_back(v);
        }
        for (int v : loop)
            used[v] = 1;
        if (!closed || loop.size() < 3)
            continue;
        std::vector<CVertex> points;
        double perimeter = 0.0;
        for (size_t i = 0; i < loop.size(); ++i) {
            points.push_back(mesh.vertices[size_t(loop[i])]);
            perimeter += PointDistance(mesh.vertices[size_t(loop[i])], mesh.vertices[size_t(loop[(i + 1) % loop.size()])]);
        }
        const CVektor normal = NewellNormal(points);
        const double area = 0.5 * VectorLength(normal);
        // A slit of width w and length l: area about w l / 2, perimeter 2 l.
        if (!(area > 0.0) || 4.0 * area / perimeter > widest)
            continue;
        std::vector<std::array<int, 3>> out;
        ClipEars(mesh, loop, Normalize(normal), out);
        for (const auto& t : out) {
            mesh.triangles.push_back(t);
            mesh.bodies.push_back(mesh.bodies[size_t(tris.front())]);
        }
    }
}

std::vector<int> BodyTriangles(const SExportMesh& mesh, int body)
{
    std::vector<int> tris;
    for (size_t i = 0; i < mesh.triangles.size(); ++i)
        if (mesh.bodies[i] == body)
            tris.push_back(int(i));
    return tris;
}

// The face's own triangulation, for a face whose hole was not found.
void AppendOwnMesh(SExportMesh& mesh, CSurface& surface, int body, const CTriParams& params)
{
    surface.Triangulate(params);
    const CTrirep* own = surface.GetMesh();
    if (!own || !own->GetVertices() || !own->GetTriangles())
        return;
    const int base = int(mesh.vertices.size());
    const INT_PTR count = own->GetVertices()->GetSize();
    for (INT_PTR i = 0; i < count; ++i)
        mesh.vertices.push_back((*own->GetVertices())[i]);
    for (INT_PTR i = 0; i < own->GetTriangles()->GetSize(); ++i) {
        const CTripel* t = own->GetTriangles()->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        bool valid = true;
        for (int c : t->m_VertexCorners)
            valid = valid && c >= 0 && c < count;
        if (!valid)
            continue;
        mesh.triangles.push_back({base + t->m_VertexCorners[0], base + t->m_VertexCorners[1], base + t->m_VertexCorners[2]});
        mesh.bodies.push_back(body);
    }
}

} // namespace

bool DescribePlanarCap(CSurface& surface, SPlanarCap& cap)
{
    // A face trimmed to its parameter rectangle is meshed as it is.
    if (!surface.m_pTrimLoops || surface.m_pTrimLoops->GetSize() == 0)
        return false;
    const int kind = surface.GetTrimKind();
    if (kind != TRIM_TRIMMED && kind != TRIM_WITH_HOLES)
        return false;
    cap.loops.clear();
    for (INT_PTR i = 0; i < surface.m_pTrimLoops->GetSize(); ++i) {
        const CVertexArray* row = surface.m_pTrimLoops->GetAt(i);
        if (!row)
            continue;
        std::vector<CVertex> loop;
        for (INT_PTR k = 0; k < row->GetSize(); ++k) {
            const CVertex p = surface.PointAt((*row)[k].x, (*row)[k].y);
            if (!loop.empty() && PointDistance(loop.back(), p) <= 0.0)
                continue;
            loop.push_back(p);
        }
        if (loop.size() > 1 && PointDistance(loop.front(), loop.back()) <= 0.0)
            loop.pop_back();
        if (loop.size() >= 3)
            cap.loops.push_back(std::move(loop));
    }
    if (cap.loops.empty())
        return false;
    const CVektor newell = NewellNormal(cap.loops.front());
    if (!(VectorLength(newell) > 0.0))
        return false;
    cap.normal = Normalize(newell);
    cap.origin = cap.loops.front().front();
    // Flat: points spread over the parameter rectangle lie in the plane.
    double size = 0.0;
    for (const CVertex& p : cap.loops.front())
        size = std::max(size, PointDistance(p, cap.origin));
    const double u0 = surface.m_KnotsU.GetStartParam(), u1 = surface.m_KnotsU.GetEndParam();
    const double v0 = surface.m_KnotsV.GetStartParam(), v1 = surface.m_KnotsV.GetEndParam();
    for (int i = 0; i < FLAT_FACE_SAMPLES; ++i)
        for (int j = 0; j < FLAT_FACE_SAMPLES; ++j) {
            const double u = u0 + (u1 - u0) * i / (FLAT_FACE_SAMPLES - 1);
            const double v = v0 + (v1 - v0) * j / (FLAT_FACE_SAMPLES - 1);
            const CVertex p = surface.PointAt(u, v);
            if (std::fabs(DotProduct(p - cap.origin, cap.normal)) > FLAT_FACE_TOLERANCE * std::max(size, 1.0))
                return false;
        }
    for (const auto& loop : cap.loops)
        for (const CVertex& p : loop)
            if (std::fabs(DotProduct(p - cap.origin, cap.normal)) > FLAT_FACE_TOLERANCE * std::max(size, 1.0))
                return false;
    cap.surface = &surface;
    return true;
}

std::vector<std::vector<CSurface*>> CollectExportBodies(CGeo& group)
{
    std::vector<CGeo*> members;
    if (auto* list = dynamic_cast<CGroupList*>(&group))
        list->VisitMembers([&](CGeo& m) {
            members.push_back(&m);
            return true;
        });
    else
        members = {&group};
    std::vector<std::vector<CSurface*>> bodies;
    for (CGeo* m : members) {
        std::vector<CSurface*> surfaces;
        if (auto* s = dynamic_cast<CSurface*>(m)) {
            surfaces.push_back(s);
        } else if (CGeoArray* all = m->CollectKindOf(RUNTIME_CLASS(CSurface))) {
            for (INT_PTR i = 0; i < all->GetSize(); ++i)
                surfaces.push_back(static_cast<CSurface*>(all->GetAt(i)));
            all->RemoveAll(); // the surfaces stay the group's
            delete all;
        }
        bodies.push_back(std::move(surfaces));
    }
    return bodies;
}

namespace {

// Bodies whose meshes share an edge are one body here: neighbouring roll
// segments that leave out the side faces where they meet close each other,
// neither on its own. Answers each body's new number.
std::vector<int> JoinBodiesSharingEdges(SExportMesh& mesh, int bodyCount)
{
    CDisjointSets sets(size_t(std::max(bodyCount, 0)));
    std::unordered_map<uint64_t, int> owner;
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        const int body = mesh.bodies[i];
        if (body < 0 || body >= bodyCount)
            continue;
        const auto& t = mesh.triangles[i];
        for (int k = 0; k < 3; ++k) {
            const auto [it, added] = owner.emplace(ClosingEdgeKey(t[size_t(k)], t[size_t((k + 1) % 3)]), body);
            if (!added)
                sets.Join(size_t(it->second), size_t(body));
        }
    }
    std::vector<int> joined(sets.Size());
    for (int b = 0; b < bodyCount; ++b)
        joined[size_t(b)] = int(sets.Root(size_t(b)));
    for (int& body : mesh.bodies)
        if (body >= 0 && body < bodyCount)
            body = joined[size_t(body)];
    return joined;
}

} // namespace

void CloseExportBodies(SExportMesh& mesh, const std::vector<SPlanarCap>& givenCaps, int bodyCount,
                       const CTriParams& params)
{
    Weld(mesh);
    const std::vector<int> joined = JoinBodiesSharingEdges(mesh, bodyCount);
    std::vector<SPlanarCap> caps = givenCaps;
    for (SPlanarCap& cap : caps)
        if (cap.body >= 0 && cap.body < bodyCount)
            cap.body = joined[size_t(cap.body)];
    bool unfilled = false;
    for (int body = 0; body < bodyCount; ++body) {
        std::vector<int> tris = BodyTriangles(mesh, body);
        OrientConsistently(mesh, tris);
        for (const SPlanarCap& cap : caps) {
            if (cap.body != body || FillCap(mesh, cap, BodyTriangles(mesh, body), params.tolerance))
                continue;
            if (cap.surface)
                AppendOwnMesh(mesh, *cap.surface, body, params);
            unfilled = true;
        }
        if (unfilled) {
            Weld(mesh);
            unfilled = false;
        }
        tris = BodyTriangles(mesh, body);
        if (tris.empty())
            continue;
        FillSlits(mesh, tris, params.tolerance);
        tris = BodyTriangles(mesh, body);
        OrientConsistently(mesh, tris);
        // Outward: a closed body's volume is positive whatever point it is
        // taken about; an open one is judged about its centre.
        CVertex centre(0.0, 0.0, 0.0);
        size_t count = 0;
        for (int t : tris)
            for (int c : mesh.triangles[size_t(t)]) {
                centre.x += mesh.vertices[size_t(c)].x;
                centre.y += mesh.vertices[size_t(c)].y;
                centre.z += mesh.vertices[size_t(c)].z;
                ++count;
            }
        centre = CVertex(centre.x / double(count), centre.y / double(count), centre.z / double(count));
        if (SignedVolume(mesh, tris, centre) < 0.0)
            for (int t : tris)
                ReverseTriangle(mesh.triangles[size_t(t)]);
    }
}

std::unique_ptr<CTrirep> BuildExportMesh(CGeo& group, const CTriParams& given,
                                         const std::function<void(EMeshCleaningStep)>& observer)
{
    CTriParams params = given;
    params.Clamp();
    auto mesh = std::make_unique<CTrirep>();
    const std::vector<std::vector<CSurface*>> bodies = CollectExportBodies(group);
    size_t count = 0;
    for (const auto& body : bodies)
        count += body.size();
    if (count <= 1) {
        // A single surface is written as it is meshed.
        for (const auto& body : bodies)
            for (CSurface* surface : body) {
                surface->Triangulate(params);
                mesh->Append(surface->GetMesh());
            }
        return mesh;
    }
    // The curved surfaces are meshed; the planar faces that close a body
    // are filled in later from the curved meshes' own boundary points.
    std::vector<SPlanarCap> caps;
    for (size_t b = 0; b < bodies.size(); ++b) {
        for (CSurface* surface : bodies[b]) {
            SPlanarCap cap;
            if (DescribePlanarCap(*surface, cap)) {
                cap.body = int(b);
                caps.push_back(std::move(cap));
                continue;
            }
            surface->Triangulate(params);
            const int first = mesh->GetTriangleCount();
            mesh->Append(surface->GetMesh());
            for (int i = first; i < mesh->GetTriangleCount(); ++i)
                if (CTripel* t = mesh->GetTriangle(i))
                    t->SetFace(int(b) + 1);
        }
    }
    // The surfaces' meshes meet at shared edges: one clean mesh.
    using Step = void (CTrirep::*)();
    static constexpr std::pair<EMeshCleaningStep, Step> kSteps[] = {
        {MESH_STEP_TIDY, &CTrirep::Tidy},
        {MESH_STEP_REMOVE_UNUSED_VERTICES, &CTrirep::RemoveUnusedVertices},
        {MESH_STEP_MERGE_VERTICES, &CTrirep::MergeCoincidentVertices},
        {MESH_STEP_REMOVE_DEGENERATE, &CTrirep::RemoveDegenerateTriangles},
        {MESH_STEP_REMOVE_DUPLICATES, &CTrirep::RemoveDuplicateTriangles},
        {MESH_STEP_BUILD_NEIGHBOURS, &CTrirep::BuildNeighbours},
        {MESH_STEP_FIX_BOUNDARY_VERTICES, &CTrirep::FixBoundaryVertices},
    };
    for (const auto& [step, run] : kSteps) {
        if (observer)
            observer(step);
        ((*mesh).*run)();
    }

    SExportMesh work;
    if (mesh->GetVertices())
        work.vertices.assign(mesh->GetVertices()->GetData(), mesh->GetVertices()->GetData() + mesh->GetVertices()->GetSize());
    for (int i = 0; i < mesh->GetTriangleCount(); ++i) {
        const CTripel* t = mesh->GetTriangles()->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        work.triangles.push_back({t->m_VertexCorners[0], t->m_VertexCorners[1], t->m_VertexCorners[2]});
        work.bodies.push_back(std::max(t->GetFace(), 1) - 1);
    }
    CloseExportBodies(work, caps, int(bodies.size()), params);

    auto closed = std::make_unique<CTrirep>();
    for (size_t i = 0; i < work.triangles.size(); ++i) {
        const CVertex corners[3] = {work.vertices[size_t(work.triangles[i][0])],
                                    work.vertices[size_t(work.triangles[i][1])],
                                    work.vertices[size_t(work.triangles[i][2])]};
        closed->AddFacet(int(i), corners, CVektor(0.0, 0.0, 0.0));
    }
    closed->MergeCoincidentVertices();
    closed->BuildNeighbours();
    return closed;
}

SEdgePairing CheckEdgePairing(const std::vector<std::array<CVertex, 3>>& facets)
{
    SEdgePairing result;
    struct Less {
        bool operator()(const CVertex& a, const CVertex& b) const
        {
            if (a.x != b.x)
                return a.x < b.x;
            if (a.y != b.y)
                return a.y < b.y;
            return a.z < b.z;
        }
    };
    std::map<CVertex, int, Less> ids;
    auto id = [&](const CVertex& p) { return ids.emplace(p, int(ids.size())).first->second; };
    // Per undirected edge: uses, and the balance of its two directions.
    std::unordered_map<uint64_t, std::pair<int, int>> edges;
    for (const auto& f : facets) {
        ++result.facets;
        const int v[3] = {id(f[0]), id(f[1]), id(f[2])};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) {
            ++result.degenerate;
            continue;
        }
        for (int e = 0; e < 3; ++e) {
            const int a = v[e], b = v[(e + 1) % 3];
            auto& [count, balance] = edges[ClosingEdgeKey(a, b)];
            ++count;
            balance += a < b ? 1 : -1;
        }
        const CVektor a = f[0] - ORIGIN, b = f[1] - ORIGIN, c = f[2] - ORIGIN;
        result.volume += DotProduct(a, CrossProduct(b, c)) / 6.0;
    }
    for (const auto& [key, use] : edges) {
        if (use.first == 1)
            ++result.openEdges;
        else if (use.first > 2)
            ++result.overusedEdges;
        else if (use.second != 0)
            ++result.backwardEdges;
    }
    return result;
}

