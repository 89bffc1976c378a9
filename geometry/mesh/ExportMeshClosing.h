// The STL export's closing of bodies: the meshes of a body's curved surfaces
// welded into one, turned consistently, their holes in the planes of the
// body's planar faces filled from exactly the boundary points the curved
// meshes have there, and every body turned so that its facets face outward.
#pragma once

#include "geometry/core/CVertex.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CGeo;
class CSurface;
class CTrirep;
class CTriParams;

// The cleaning steps of the export mesh, in their order.
enum EMeshCleaningStep : int {
    MESH_STEP_TIDY,
    MESH_STEP_REMOVE_UNUSED_VERTICES,
    MESH_STEP_MERGE_VERTICES,
    MESH_STEP_REMOVE_DEGENERATE,
    MESH_STEP_REMOVE_DUPLICATES,
    MESH_STEP_BUILD_NEIGHBOURS,
    MESH_STEP_FIX_BOUNDARY_VERTICES,
};

// One mesh of every surface of the group, triangulated with the parameters
// (tolerance and length raised to at least 0.001) and, for more than one
// surface, cleaned and closed body by body; the observer hears each
// cleaning step.
std::unique_ptr<CTrirep> BuildExportMesh(CGeo& group, const CTriParams& params,
                                         const std::function<void(EMeshCleaningStep)>& observer = {});

// Vertices closer than this are one vertex of the export mesh: well below
// every mesh tolerance the options allow, and above the resolution of the
// 32-bit floats of a binary STL file at the sizes of a pass plan, so that
// two vertices never become one only in the file.
inline constexpr double EXPORT_WELD_TOLERANCE = 1e-3;

// A triangle mesh as vertex indices, each triangle with the body it
// belongs to.
struct SExportMesh {
    std::vector<CVertex> vertices;
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> bodies;
};

// A planar face of a body that closes it (trimmed and flat): its plane and
// its boundary loops in space.
struct SPlanarCap {
    int body = 0;
    CVertex origin;
    CVektor normal;
    std::vector<std::vector<CVertex>> loops;
    CSurface* surface = nullptr; // meshed on its own when it cannot be filled
};

// True with the plane and boundary of a trimmed flat surface.
bool DescribePlanarCap(CSurface& surface, SPlanarCap& cap);

// The bodies of an export group: each member of a group list (the export's
// output) is a body; any other object is one body.
// The surfaces of each body in member order.
std::vector<std::vector<CSurface*>> CollectExportBodies(CGeo& group);

// Welds, turns consistently, fills the caps' holes and turns each body
// outward. The parameters' tolerance says how far a mesh edge may lie from
// the face boundary it approximates; a cap that finds no hole to fill is
// meshed with them on its own.
void CloseExportBodies(SExportMesh& mesh, const std::vector<SPlanarCap>& caps, int bodyCount,
                       const CTriParams& params);

// The edge pairing of a triangle soup whose corners are compared exactly:
// what an STL reader that matches edges exactly finds.
struct SEdgePairing {
    int facets = 0;
    int degenerate = 0;   // facets with two equal corners
    int openEdges = 0;    // edges used by one facet
    int backwardEdges = 0; // edges whose two facets run them the same way
    int overusedEdges = 0; // edges of more than two facets
    double volume = 0.0;   // signed: positive when the facets face outward
};
SEdgePairing CheckEdgePairing(const std::vector<std::array<CVertex, 3>>& facets);

