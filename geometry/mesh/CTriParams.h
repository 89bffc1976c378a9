// The triangulation parameters and the state flags and tolerances of a mesh.
#pragma once

#include "geometry/core/GeoConst.h"
#include "platform/Types.h"

// State flags of a mesh (CTriParams::flags of the record embedded in it).
enum MeshState : DWORD {
    MESH_BUILT = 0x001,              // the triangle array was built for this mesh
    MESH_VERTICES_EVALUATED = 0x002, // vertices are up to date with the parameter points
    MESH_BOX_VALID = 0x004,          // the mesh box is up to date
    MESH_NORMALS_EVALUATED = 0x008,  // corner normals are up to date
    MESH_TRIMMED = 0x010,            // trim loops were applied
    MESH_EDGE_MARKS_REDUCED = 0x020, // edge marks hold only EDGE_CONSTRAINT and EDGE_BORDER
    MESH_MARKS_CLEAR = 0x080,        // every mark equals the negation of its active byte
    MESH_SCALES_VALID = 0x100,       // triangle parameter scales are up to date
    MESH_OFFSET = 0x200,             // vertices were moved along their normals once
    // The facet normals were merged as they were read (MergeFacetNormals)
    // and no normal came since: the read cleaning sequences leave their
    // MergeCoincidentNormals out, and clear the flag.
    MESH_NORMALS_MERGED = 0x400,
    // The reader merged the vertices (MergeReadVertices) while its facet
    // normals were being merged, and nothing changed since: the read
    // cleaning sequences leave their MergeReadVertices out, and clear the
    // flag.
    MESH_READ_VERTICES_MERGED = 0x800,
    // The boundary vertices were welded to those of the neighbouring faces
    // (FaceSeams.h); evaluated again, the vertices lose the weld.
    MESH_SEAMS_WELDED = 0x1000,
    // What a change of the source surface makes stale.
    MESH_SURFACE_DERIVED = MESH_VERTICES_EVALUATED | MESH_BOX_VALID | MESH_NORMALS_EVALUATED |
                           MESH_SCALES_VALID | MESH_OFFSET | MESH_SEAMS_WELDED,
    // What inserting a point into the triangulation makes stale.
    MESH_POINT_DERIVED =
        MESH_VERTICES_EVALUATED | MESH_BOX_VALID | MESH_NORMALS_EVALUATED | MESH_OFFSET | MESH_SEAMS_WELDED
};

// Tolerances and limits of the mesh code.
inline constexpr double MESH_VERTEX_MERGE_TOL = 1e-6;  // vertices closer than this are one
inline constexpr double MESH_NORMAL_MERGE_TOL = 1e-4;  // normals closer than this are one
inline constexpr double MESH_FEATURE_ANGLE = DEG_15;      // strictly above: feature edge
inline constexpr double MESH_TJUNCTION_DIST = 0.1;     // a vertex this near an open edge splits it
inline constexpr double MESH_BOUNDARY_SLAB = 0.1;      // half-width of RemoveBoundaryFaces' slabs
inline constexpr double MESH_FINENESS_FACTOR = 0.99;   // IsAtLeastAsFine's allowance
inline constexpr double MESH_PARAM_MIN = 0.001;        // CTriParams::Clamp's least tolerance and length
inline constexpr double MESH_FACET_NORMAL_MIN2 = 1e-6; // a shorter given facet normal is recomputed
inline constexpr double MESH_FACET_NORMAL_ZERO2 = 1e-10; // a computed normal this short is (0, 0, 1)
inline constexpr double MESH_SCALE_EPS = 1e-6;         // added to both derivative lengths of a scale

// Triangulation parameters, passed unchanged through CGeo::Triangulate and
// embedded in every mesh (where flags holds the mesh's state bits).
class CTriParams {
public:
    double tolerance = 0.1;  // chord tolerance
    double length = 1000.0;  // largest edge length; above 999 no length limit
    double step = 0.0;       // sample spacing of section sampling (only copied)
    int minSteps = 1;        // least number of subdivisions of a cell edge
    DWORD flags = 0;

    CTriParams() = default;
    CTriParams(double tol, double len, int steps) : tolerance(tol), length(len), minSteps(steps) {}

    // Raises tolerance and length to at least 0.001 and minSteps to 0.
    void Clamp();
};
