// The triangle mesh and its records: the triangulation parameters, the
// triangle record, the owning triangle array, the triangle search tree and
// the mesh itself (a CGeo that answers IsTrirep).
//
// A mesh holds shared vertices, per-corner normals, optional parameter
// points (u, v, 0) of a surface triangulation and an array of triangles with
// neighbour links and per-edge marks. Derived data (vertices from parameter
// points, normals, boxes, triangle scales) is computed lazily and guarded by
// the state flags in m_Params.flags.
//
// Corner and edge numbering: edge i lies opposite corner i and runs from
// corner (i + 1) mod 3 to corner (i + 2) mod 3; neighbour i is the triangle
// across edge i (-1 when the edge is open).
//
// The triangle marks are a shared scratch resource: an operation that uses
// them starts with ResetMarks or ClearMarks and ends by clearing
// MESH_MARKS_CLEAR, so the next user resets them again.
//
// Archive layout (schema 1 of the versionable class "CTrirep"): tolerance
// and length (doubles), minSteps (int32); the vertex, normal and
// parameter-point arrays in the CVertexArray layout (count 0 for a missing
// array); int32 triangle count; per triangle the three vertex, three normal
// and three parameter corners, the three neighbours and the face number
// (int32 each), then the active byte and the three edge-mark bytes. Schema 0
// held one int32 and no mesh: it loads as an empty mesh. A loaded mesh has no
// source surface and the state MESH_BUILT.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"
#include "platform/HandOver.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CCutSeries;
class CDrawParams;
class CEdge;
class CPlane;
class CSurface;
class CTrirep;
class CVektorArray;
class CVertexArray;
class CVertexMatrix;
class PageFiller;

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
    // What a change of the source surface makes stale.
    MESH_SURFACE_DERIVED = MESH_VERTICES_EVALUATED | MESH_BOX_VALID | MESH_NORMALS_EVALUATED |
                           MESH_SCALES_VALID | MESH_OFFSET,
    // What inserting a point into the triangulation makes stale.
    MESH_POINT_DERIVED = MESH_VERTICES_EVALUATED | MESH_BOX_VALID | MESH_NORMALS_EVALUATED | MESH_OFFSET
};

// Edge mark bits of a triangle edge.
enum EdgeMark : BYTE {
    EDGE_CONSTRAINT = 1, // open STL edge, trim segment or domain boundary: floods stop here
    EDGE_BORDER = 2,     // cell side of the triangulation or feature edge
    EDGE_LEFT = 4,       // the triangle lies left of the constraint's direction
    EDGE_RIGHT = 8       // the triangle lies right of it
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

// One triangle of a mesh; the indices refer to its owner's arrays.
//
// A triangle of a surface triangulation also has parameter corners (into
// the owner's parameter points) and a parameter scale: it is a
// CParamTripel, made by NewParamTriangle (or copied from one by Clone).
// Every other triangle (an STL file's, a loaded mesh's without parameter
// points) has neither: ParamCorners answers 0, 0, 0 and GetScale 1, the
// values a surface triangle starts with, and a large mesh does without the
// room for them.
class CParamTripel;
class CTripel : public CObject {
    DECLARE_SERIAL(CTripel)
public:
    // A large mesh holds millions of triangles: the fields are ordered so
    // that the record has no padding inside (72 bytes with the object's
    // table pointer), and the triangle's box is computed when asked for
    // (GetBox) rather than kept.
    CTrirep* m_pOwner = nullptr; // not owned
    int m_Index = 0;
    int m_Face = 0;
    int m_VertexCorners[3] = {0, 0, 0};
    int m_NormalCorners[3] = {0, 0, 0};
    int m_Neighbours[3] = {-1, -1, -1};
    BYTE m_Mark = 0;
    BYTE m_Active = 0;
    BYTE m_EdgeMarks[3] = {0, 0, 0};

    // All indices 0, neighbours -1, marks and flags 0; no parameter corners.
    CTripel() = default;
    // Every field, owner included; a copy of a CParamTripel made this way
    // has no parameter corners (Clone keeps them).
    CTripel(const CTripel& other);
    // Every field; the parameter corners and scale too when both triangles
    // have them (a triangle without them keeps none).
    CTripel& operator=(const CTripel& other);

    // A new active triangle of the surface triangulation: parameter corners,
    // neighbours, edge marks and its index; vertex and normal corners 0,
    // scale 1, no owner.
    static std::unique_ptr<CTripel> NewParamTriangle(const int paramCorners[3], const int neighbours[3],
                                                     const BYTE edgeMarks[3], int index);
    // A new triangle with parameter corners 0 and scale 1.
    static std::unique_ptr<CTripel> NewParamTriangle();
    // A copy of the same kind: with parameter corners and scale when this
    // triangle has them.
    std::unique_ptr<CTripel> Clone() const;

    // Whether the triangle has parameter corners and a scale of its own.
    bool HasParamCorners() const { return m_HasParams != 0; }
    // The parameter corners (0, 0, 0 without them).
    inline const int* ParamCorners() const;
    // Sets parameter corner k (0, 1 or 2); a triangle without parameter
    // corners takes only 0 and throws an invalid-argument exception else.
    inline void SetParamCorner(int k, int point);
    // Exchanges two parameter corners (nothing without them).
    inline void SwapParamCorners(int a, int b);
    // The parameter scale (1 without parameter corners).
    inline double GetScale() const;

    // Triangles come from a pool of huge-page blocks: a large mesh holds
    // millions of them, and separate heap blocks would cost a page fault
    // every few dozen triangles. The pool keeps its blocks for later
    // triangles.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    // Takes the pool's room for the next count triangles (without
    // parameter corners) now and hands the
    // memory that they will fill to the filler (nothing when triangles come
    // from the heap).
    static void ReserveSlots(size_t count, PageFiller& filler);
    // Gives the pages of the pool's room that no triangle uses yet back to
    // the system (after the filler ended): a reader that stopped early
    // leaves none of the room it had taken.
    static void ReleaseUnusedSlots();

    // The box of the three corners from the owner's vertices; the empty
    // box when the owner or its vertices are missing or an index is bad.
    CBox3D GetBox() const;
    // The unnormalised normal: the cross product of the two edge vectors
    // from the first corner, from the owner's vertices; the zero vector
    // when the owner or its vertices are missing or an index is bad.
    CVektor GetNormal() const;
    // A drawing hook for diagnostics; draws nothing (display code).
    void Draw(const CDrawParams& params) const;
    // The mean of the three vertices (ORIGIN when they cannot be read).
    CVertex GetCentroid() const;
    // The parameter-space vector of an edge, from its start corner to its
    // end corner (the zero vector when the points cannot be read).
    CVektor GetParamEdgeVector(int edge) const;
    // The mean of the three parameter points (ORIGIN when they cannot be read).
    CVertex GetParamCentroid() const;
    // The slot of the edge joining vertices a and b (either direction), or
    // -1 when the triangle has no such edge.
    int FindEdge(int a, int b) const;

    // ---- plane cut ----
    // Whether the plane cuts the triangle: corners on both sides, or two
    // corners on the plane, or one corner on it with the other two on
    // opposite sides. A triangle touching the plane in one corner only, or
    // lying in it, is not cut.
    bool CrossesPlane(const CPlane& plane) const;
    // The segment along which the plane cuts the triangle, from the entry to
    // the exit point; its start and end marks are the edges crossed there,
    // -1 where the point is a corner of the triangle.
    CEdge CutByPlane(const CPlane& plane) const;
    // The three corner points from the owner's vertices; false when they
    // cannot be read.
    bool GetCornerPoints(CVertex corners[3]) const;
    // The three parameter points (u, v, 0); false when they cannot be read.
    bool GetParamPoints(CVertex corners[3]) const;

    // ---- parameter scale and plane ----
    // scale := (|Su| + eps) / (|Sv| + eps) of the owner's source surface at
    // the parameter centroid; unchanged without a surface.
    void UpdateScale();
    // The plane through the three parameter points.
    CPlane GetParamPlane() const;

    // ---- constrained triangulation in (u, v) ----
    // Whether p lies inside the circumcircle in the scaled metric (s u, v).
    bool InCircle(const CVertex& p) const;
    // Flips edge e when it is neither constraint nor border and the
    // neighbour's far corner lies in the circumcircle; true when flipped.
    bool TryFlip(int edge);
    // Flips edge e when the quadrilateral of the two triangles is strictly
    // convex; true when flipped.
    bool Flip(int edge);
    // The corner whose parameter point lies within 1e-9 (|du| + |dv|) of
    // (u, v); -1 when none.
    int FindParamCorner(double u, double v) const;
    // The corner holding parameter point k; -1 when none.
    int FindPointCorner(int k) const;
    // The triangles around corner c: first turning across edge (c + 1) mod
    // 3 until the start or an open edge, then the other way; at most
    // capacity of them are written to list; answers how many.
    int GetFan(int corner, int* list, int capacity) const;
    // The edge through which the ray from p along dir leaves the triangle
    // in parameter space; -1 when none.
    int ExitEdge(const CVertex& p, const CVektor& dir) const;
    // The crossing point of that ray with its exit edge (the 0.95 rule: near
    // the edge's end the point is interpolated from that end); p when the
    // ray leaves through no edge.
    CVertex ExitPoint(const CVertex& p, const CVektor& dir) const;
    // Orientation tests: whether p lies strictly outside one of the edges,
    // in the xy plane of the vertices or in parameter space; whether p lies
    // strictly right of edge e in parameter space.
    bool IsOutsideXY(const CVertex& p) const;
    bool IsOutsideParam(const CVertex& p) const;
    bool IsRightOfParamEdge(const CVertex& p, int edge) const;
    // Parameter corners counterclockwise, vertex corners inside the vertex
    // array and every neighbour pointing back.
    bool IsValid() const;

    // ---- 3D queries ----
    // Half the length of (b - a) x (c - a).
    double GetArea() const;
    // p inside or on the triangle.
    bool ContainsPoint(const CVertex& p) const;
    // The parameter in [0, 1] where the segment meets the triangle, -1
    // otherwise.
    double IntersectSegment(const CGeo& line) const;
    // Triangle-triangle test (coplanar triangles do not intersect).
    bool Intersects(const CTripel& other) const;
    // The segment along which the two triangles' planes cut both triangles.
    CEdge IntersectionSegment(const CTripel& other) const;
    // Barycentric coordinates of p in the vertices applied to the parameter
    // corners: (u, v, 0).
    CVertex ToParameter(const CVertex& p) const;
    // The area of the triangle with every vertex transformed by m and then
    // x, y scaled and shifted.
    double GetProjectedArea(const CTransMatrix& m, double scale, double dx, double dy) const;
    // The line parameter where the line meets the triangle (the line passes
    // through the box, the point lies in the triangle, the parameter is not
    // negative); -1 otherwise.
    double IntersectLineParam(const CGeo& line) const;
    // For an active triangle whose box spans x: the section by the plane
    // x = const mapped to the surface, with points at the multiples of the
    // mesh's step in v between the section's ends.
    void SampleSectionAtX(double x, CVertexArray& points) const;

protected:
    // Only a CParamTripel sets it (then 1).
    explicit CTripel(BYTE hasParams) : m_HasParams(hasParams) {}

private:
    // Whether this is a CParamTripel (in the record's last free byte).
    BYTE m_HasParams = 0;
};

// A triangle of a surface triangulation: a triangle with parameter corners
// and the parameter scale. Its fields lie in the room after the triangle's
// own (88 bytes in all).
class CParamTripel : public CTripel {
public:
    int m_ParamCorners[3] = {0, 0, 0};
    // scale := (|Su| + eps) / (|Sv| + eps) at the parameter centroid; see
    // UpdateScale.
    double m_Scale = 1.0;

    CParamTripel() : CTripel(BYTE(1)) {}
    CParamTripel(const int paramCorners[3], const int neighbours[3], const BYTE edgeMarks[3], int index);
    CParamTripel(const CParamTripel& other);
    CParamTripel& operator=(const CParamTripel& other);
};

inline const int* CTripel::ParamCorners() const
{
    static constexpr int kNone[3] = {0, 0, 0};
    return m_HasParams ? static_cast<const CParamTripel*>(this)->m_ParamCorners : kNone;
}

inline void CTripel::SetParamCorner(int k, int point)
{
    if (m_HasParams)
        static_cast<CParamTripel*>(this)->m_ParamCorners[k] = point;
    else if (point != 0)
        AfxThrowInvalidArgException();
}

inline void CTripel::SwapParamCorners(int a, int b)
{
    if (m_HasParams) {
        int* c = static_cast<CParamTripel*>(this)->m_ParamCorners;
        std::swap(c[a], c[b]);
    }
}

inline double CTripel::GetScale() const
{
    return m_HasParams ? static_cast<const CParamTripel*>(this)->m_Scale : 1.0;
}

// The triangle array of a mesh; owns its triangles.
class CTripelArray : public CTypedPtrArray<CObArray, CTripel*> {
    DECLARE_SERIAL(CTripelArray)
public:
    CTripelArray() = default;
    // Deep copy: each triangle copied (the copies keep the owner pointer).
    CTripelArray(const CTripelArray& other);
    CTripelArray& operator=(const CTripelArray& other);
    ~CTripelArray() override;

    using CTypedPtrArray<CObArray, CTripel*>::Add;
    // Appends the triangle and takes it over; when the array cannot grow
    // the triangle is deleted and the exception passes on.
    INT_PTR Add(std::unique_ptr<CTripel> t)
    {
        return HandOver(std::move(t), [this](CTripel* p) { return Add(p); });
    }

    // Deletes every triangle and empties the array.
    void DeleteAll();
    // The layout of an object array. Loading takes only triangles (or
    // null), each a new object, and replaces the old ones only when all
    // were read: a damaged archive leaves the array as it was.
    void Serialize(CArchive& ar) override;
};

// The triangle search tree over a triangle array (a surface keeps one built
// over a copy of its mesh's triangles): a two-way partition at medians of
// the corner coordinates. The root owns the given array and its triangles;
// each leaf holds an array of pointers to the triangles of its part (a
// triangle straddling a split is in both parts).
class CTriTree {
public:
    explicit CTriTree(CTripelArray* pTriangles);
    ~CTriTree();
    CTriTree(const CTriTree&) = delete;
    CTriTree& operator=(const CTriTree&) = delete;

    // The root's array (all triangles); null below the root.
    const CTripelArray* GetTriangles() const { return m_pTriangles; }
    bool IsLeaf() const { return !m_pBelow; }
    int GetAxis() const { return m_Axis; }
    double GetSplit() const { return m_Split; }
    const CTriTree* GetBelow() const { return m_pBelow.get(); }
    const CTriTree* GetAbove() const { return m_pAbove.get(); }
    // A leaf's triangles (not owned by the array); null in inner nodes.
    const CTripelArray* GetLeafTriangles() const { return m_pLeaf; }
    // The index of the first triangle of the leaf reached by the triangle
    // that intersects it (a straddling triangle tries the lower child, then
    // the upper one); -1 when none.
    int FindIntersecting(const CTripel& triangle) const;

private:
    // A node over the given triangles (not owned).
    explicit CTriTree(std::vector<CTripel*> triangles);
    void Build(std::vector<CTripel*> triangles);

    CTripelArray* m_pTriangles = nullptr; // owned with its triangles (root only)
    int m_Axis = 0;
    double m_Split = 0.0;
    std::unique_ptr<CTriTree> m_pBelow;
    std::unique_ptr<CTriTree> m_pAbove;
    CTripelArray* m_pLeaf = nullptr; // owned array, triangles not owned
};

// The work record of the surface triangulation, cell by cell: the cell
// being triangulated and everything built so far. The mesh constructor from
// a triangulation takes over its points and triangles.
struct CTriCellWork {
    double uMin = 0.0, uMax = 0.0, vMin = 0.0, vMax = 0.0; // the cell's parameter rectangle
    int countLeft = 0, countRight = 0;   // subdivisions of the sides u = uMin and u = uMax
    int countTop = 0, countBottom = 0;   // subdivisions of the sides v = vMax and v = vMin
    int lastInU = 0, lastInV = 0;        // the cell is the last of its row / column
    // Point and triangle indices along the side shared with the next cell
    // in u and with the next row.
    CArray<int, int> sharedPointsU, sharedTrianglesU, sharedPointsV, sharedTrianglesV;
    int pointCount = 0;                  // parameter points created so far
    std::unique_ptr<CVertexArray> points;    // all parameter points (u, v, 0)
    int triangleCount = 0;               // triangles created so far
    std::unique_ptr<CTripelArray> triangles; // all triangles

    CTriCellWork();
    ~CTriCellWork();
};

// The triangle mesh.
class CTrirep : public CGeo {
    DECLARE_SERIAL(CTrirep)
public:
    CSurface* m_pSourceSurface;    // not owned; null for meshes read or appended
    CTriParams m_Params;           // parameters; flags holds the state bits
    CBox3D m_Box;                  // box of the active triangles
    CBox2D m_ParamBox;             // box of the parameter points
    std::unique_ptr<CVertexArray> m_pParamPoints; // may be null
    std::unique_ptr<CVertexArray> m_pVertices;    // may be null
    std::unique_ptr<CVektorArray> m_pNormals;     // may be null
    std::unique_ptr<CTripelArray> m_pTriangles;   // may be null
    std::unique_ptr<CCutSeries> m_pCutSeries;     // may be null

    CTrirep();
    // Deep copy: the CGeo part (by its copy rules), parameters, boxes and the
    // source-surface pointer; the arrays copied when present and the copied
    // triangles owned by the copy. The cut series is not copied.
    CTrirep(const CTrirep& other);
    // Copies the parameters; every count above 0 creates its array with
    // that size (triangle slots null, points zero).
    CTrirep(const CTriParams& params, int triangles, int paramPoints, int vertices, int normals);
    // Takes over the work record's points and triangles; the parameter box
    // is the points' box, the state exactly MESH_BUILT, the triangles owned
    // by this mesh and their scales computed.
    CTrirep(const CTriParams& params, CSurface* source, CTriCellWork& work);
    CTrirep& operator=(const CTrirep&) = delete;
    ~CTrirep() override;

    void Serialize(CArchive& ar) override;

    // Sets the source-surface pointer and the five owned pointers to null
    // (without freeing anything).
    void ZeroMembers();
    // Sets every triangle's owner to this mesh.
    void SetTriangleOwner();

    // ---- state flags and parameters ----
    void SetFlags(DWORD bits) { m_Params.flags |= bits; }
    void ClearFlags(DWORD bits) { m_Params.flags &= ~bits; }
    bool HasFlags(DWORD bits) const { return (m_Params.flags & bits) == bits; }
    // True unless the mesh is coarser than the request: fewer minSteps, or
    // 0.99 x tolerance or 0.99 x length above the requested value.
    bool IsAtLeastAsFine(const CTriParams& requested) const;
    // A different surface makes everything derived from it stale.
    void SetSourceSurface(CSurface* surface);

    // ---- arrays ----
    // Creates the triangle array when missing; new slots are null.
    void SetTriangleCount(int n);
    int GetTriangleCount() const;
    // Gives the spare room of the four arrays (the whole pages beyond their
    // elements) back to the system without moving the elements: copying an
    // array into a block of its size would cost fresh memory and, for a
    // moment, both blocks. The room stays reserved for the arrays.
    void Compact();

    // ---- marks ----
    // Unless MESH_MARKS_CLEAR is set: mark := !active for every triangle;
    // sets MESH_MARKS_CLEAR.
    void ResetMarks();
    // Every mark 0; clears MESH_MARKS_CLEAR.
    void ClearMarks();
    // mark := !mark; clears MESH_MARKS_CLEAR.
    void InvertMarks();
    // Marks every active triangle; clears MESH_MARKS_CLEAR.
    void MarkActive();
    // active := (mark != 0).
    void ActivateMarked();
    // For every active triangle: active |= bits, mark := 1; clears
    // MESH_MARKS_CLEAR.
    void OrActiveOfActive(BYTE bits);
    // Clears the marks of the listed triangles; clears MESH_MARKS_CLEAR.
    void UnmarkTriangles(const CDWordArray& indices);
    int CountMarkedTriangles() const;
    // active := active & 1.
    void ClearTriangleFlags();

    // ---- queries ----
    int CountFaceTriangles(int face) const;
    // -1 when none.
    int FirstActiveTriangle() const;
    // Neighbour slots holding -1; -1 without a triangle array.
    int CountOpenEdges() const;

    // ---- neighbours, faces, edge marks ----
    void ClearFaceNumbers();
    void ResetNeighbours();
    // Edge mark 0 on every edge whose two triangles have equal marks.
    void ClearEdgeMarksWithinMarks();
    void ClearEdgeMarkBits(BYTE bits);
    // A link that the other triangle does not return becomes -1.
    void DropOneSidedNeighbours();

    // ---- boxes ----
    // Unless MESH_BOX_VALID: EvaluateVertices, then the box of the mesh's
    // active triangles; sets MESH_BOX_VALID.
    void UpdateBoundingBox();
    // Every triangle's parameter scale (|Su| + eps) / (|Sv| + eps) at its
    // parameter centroid; guarded by MESH_SCALES_VALID. Without a source
    // surface the scales stay as they are.
    void UpdateTriangleScales();

    // ---- assembly ----
    // Puts a new triangle at index i with vertices 3i, 3i + 1, 3i + 2 (the
    // corner points) and normal i (the facet normal, computed when shorter
    // than 1e-3, (0, 0, 1) when it cannot be).
    void AddFacet(int i, const CVertex corners[3], const CVektor& normal);
    // As AddFacet with one normal per corner at normals 3i .. 3i + 2, taken
    // as they are.
    void AddFacetWithCornerNormals(int i, const CVertex corners[3], const CVektor normals[3]);
    // Takes room for a reader's facets, added next with AddFacetOnVertices:
    // `facets` triangles and facet normals and `vertices` vertices (arrays
    // created when missing). The room is advised for huge pages and not
    // touched: room that is never filled costs no memory. With a filler,
    // the room of the triangles (their records included) and of the facet
    // normals is handed to it: a reader that knows its facet count has the
    // pages given while it reads (the vertices' room is a guess, and is not
    // handed over).
    // (When MESH_NORMALS_MERGED is set, the normals are not handed over:
    // the facets take the merged normals.)
    void ReserveFacets(int facets, int vertices, PageFiller* filler = nullptr);
    // As AddFacet, the corners given as indices of vertices the mesh holds
    // (a reader that shares equal corners as it reads: CExactPointTable).
    void AddFacetOnVertices(int i, const int vertices[3], const CVektor& normal);
    // A reader that merges the facet normals before it makes any triangle
    // (all normals and their merge take far less room than the triangles):
    // SetFacetNormal puts the normal of facet i at i as AddFacet computes
    // it; MergeFacetNormals then merges the normals as
    // MergeCoincidentNormals does, writes the new index of every normal
    // (as many as there were) to newIndex and sets MESH_NORMALS_MERGED;
    // AddFacetOnNormal adds facet i on vertices, all three corners on the
    // given normal (an index into the normals).
    void SetFacetNormal(int i, const CVertex corners[3], const CVektor& given);
    void MergeFacetNormals(int* newIndex);
    void AddFacetOnNormal(int i, const int vertices[3], int normal);
    // Appends the other mesh's vertices, normals and triangles; drops this
    // mesh's parameter points; the state becomes exactly MESH_BUILT. Nothing
    // for null or a mesh without triangle array.
    void Append(const CTrirep* other);

    // ---- cleaning ----
    void MergeCoincidentVertices();
    // MergeCoincidentVertices for a read mesh whose reader made corners that
    // are bit-for-bit equal one vertex (CExactPointTable): the points are
    // matched as if every corner of every triangle had a vertex of its own
    // (the merge lays out its cells for max(vertices, 3 x triangles) points),
    // so that the merged mesh is the one that a vertex per corner gives
    // (where copies of a point could be matched otherwise than the point,
    // the mesh is given a vertex per corner first).
    void MergeReadVertices();
    void MergeCoincidentNormals();
    // Deletes the marked triangles and renumbers the rest and the links.
    void PurgeDeletedTriangles();
    void RemoveDegenerateTriangles();
    // Deletes later triangles with the same three vertices (any order).
    void RemoveDuplicateTriangles();
    void RemoveUnusedVertices();
    // ResetMarks, PurgeDeletedTriangles: removes the inactive triangles.
    void Tidy();
    // Links open neighbour slots across shared edges.
    void BuildNeighbours();
    // EDGE_CONSTRAINT on open edges, EDGE_BORDER on both sides of edges
    // whose normals differ by more than 15 degrees.
    void MarkFeatureEdges();
    // Splits open edges at boundary vertices lying on them (T-junctions),
    // then BuildNeighbours.
    void FixBoundaryVertices();
    // Marks the triangles whose three vertices lie in the box; the count.
    int DeleteTrianglesInBox(const CBox3D& box);
    // Deletes the triangles in the slabs about z = 0, y = 0, x = xmin and
    // x = xmax of the mesh box, then the unused vertices.
    void RemoveBoundaryFaces();

    // Cuts the vertex and normal arrays after the last entry that a
    // triangle uses: a reader that stopped early leaves the room it had
    // made for the facets it did not read.
    void TrimUnusedTail();

    // ---- the three cleaning sequences ----
    // A read STL file, as the import cleans it (CSTLFile::Import): the room
    // the reader left is cut (TrimUnusedTail), then SetTriangleOwner,
    // MergeReadVertices, MergeCoincidentNormals,
    // RemoveDegenerateTriangles, RemoveDuplicateTriangles, Compact,
    // BuildNeighbours and MarkFeatureEdges, calling `step` (when given) after
    // each of these eight; then MESH_VERTICES_EVALUATED is set and
    // MESH_BOX_VALID cleared.
    void CleanReadStlFile(const std::function<void()>& step = {});
    // The same for a mesh read on its own (CSTLFile::ImportMesh), in the
    // order MergeReadVertices, RemoveDegenerateTriangles,
    // RemoveDuplicateTriangles, MergeCoincidentNormals after
    // SetTriangleOwner.
    void CleanReadStlIntoMesh(const std::function<void()>& step = {});
    // Several appended surface meshes before the STL export.
    void CleanForStlExport();

    // ---- surface triangulation ----
    // Triangulates the cell described by the work record in strips across
    // its pair of equal opposite counts; the shared point and triangle
    // lists of its left and lower neighbours (empty at the domain border)
    // are used and replaced by those of its right and upper sides (empty
    // when last).
    static void TriangulateCell(CTriCellWork& work);
    // The triangulation of a planar point set: the points turned so that
    // the normal becomes +z, one cell over their xy box, then the points
    // inserted. Parameter points and vertices are the turned points.
    CTrirep(const CVertexArray& points, const CVektor& normal);

    // ---- surface meshes ----
    // Once: every corner moved by d along its normal (one new vertex per
    // corner, then merged).
    void OffsetAlongNormals(double d);
    void EvaluateVertices();
    void EvaluateNormals();

    // ---- regions ----
    // The triangles reached from t without crossing EDGE_CONSTRAINT edges;
    // new array owned by the caller.
    CDWordArray* CollectRegion(int t);
    // Face numbers cleared, marked triangles get face 1, then n times the
    // neighbours of every triangle with a face number are marked.
    void ExpandMarks(int n);
    // The parameter points of CollectRegion(t)'s triangles, in increasing
    // point order; new array owned by the caller (empty without points).
    CVertexArray* RegionParameterPoints(int t);

    // For every marked triangle the parameter midpoints of its edges longer
    // than d are inserted (InsertConstraintPoints); true when any was.
    bool RefineMarked(double d);
    // OffsetAlongNormals(d), SortTrianglesAlong(direction),
    // UpdateBoundingBox.
    void OffsetSortAndBox(double d, const CVektor& direction);

    // ---- trim constraints in the parameter triangulation ----
    // The source surface's trim loops: nothing without loops, mark 5 on
    // every open edge for one loop along the knot rectangle, the loops as
    // constraint polylines otherwise; then ClassifyTrimRegions, ResetMarks,
    // ReduceEdgeMarks and MESH_TRIMMED.
    void ApplyTrimLoops();
    // Every row as a constraint polyline.
    void AddConstraintPolylines(CVertexMatrix* polylines);
    // The points in balanced order, then its segments as constraint edges
    // (a closed polyline ends on its first point).
    void InsertConstraintPolyline(CVertexArray* polyline);
    // The points in balanced order without segments; 0 when nothing was
    // inserted, else the state flags afterwards.
    DWORD InsertConstraintPoints(const CVertexArray* points);
    // Inserts p (u, v, 0) into the triangulation: the index of a point
    // within 1e-4, a new point (snapped onto a border edge it lies on), or
    // -1 outside the domain. triangle (when given) receives a triangle
    // having the point as a corner.
    int InsertPoint(CVertex p, int hint, int* triangle = nullptr);
    // The triangle holding p (walk from hint, at most as many steps as
    // there are triangles, then a direct search; -1 in none) and the edge p
    // lies on (-1 when none); answers the index of a corner within 1e-4 of
    // p, else -1.
    int LocatePoint(const CVertex& p, int hint, int& triangle, int& edge);
    // The segment from point a to point b as constraint edges, splitting
    // the mesh where it crosses edges; answers the triangle left of the last
    // segment. Stops after as many crossings as there are triangles.
    int InsertConstraintEdge(int a, int b, int hint);
    // Marks the mesh edge a-b: 5 on the triangle left of a->b, 9 on the one
    // right of it (7 and 11 when the edge had EDGE_BORDER); answers the left
    // triangle (the right one when there is none, -1 when no such edge).
    int MarkConstraintSegment(int a, int b, int hint);
    // As InsertConstraintEdge, but nothing when a and b are already joined
    // along constraint or open edges, and existing constraint marks are
    // toggled.
    int InsertTrimSegment(int a, int b, int hint);
    bool AreJoinedByConstraints(int a, int b, int hint);
    // A mark with EDGE_CONSTRAINT loses that bit, others become 5 (left) or
    // 9 (right) on the two sides of edge e of triangle t.
    void ToggleConstraintMark(int t, int e);
    // The triangle holding the mesh edge a->b in its corner order, with the
    // edge's number; -1 when there is none.
    int FindEdgeTriangle(int a, int b, int hint, int& edge);
    // Active by flooding from a seed, inverting across constraint edges;
    // one inactive band between active regions is inverted unless the
    // surface is closed.
    void ClassifyTrimRegions();
    // The regions bounded by constraint edges; answers their number.
    int CountRegions(int& active, int& inactive);
    // Marks the region of triangle t (not crossing constraint edges).
    void FloodMark(int t);
    // TryFlip on every edge of every triangle once.
    void LegalizeAll();
    // Records that triangle t changed (corners, links, marks or scale), so
    // that a later LegalizeAll tests its edges again; nothing unless a
    // constraint insertion is tracking changes.
    void NoteChanged(int t);
    // Once: every edge mark := mark & 3.
    void ReduceEdgeMarks();
    // Clips parameter polylines to the active region; the parts become
    // rows of the same matrix (in place), which is answered.
    CVertexMatrix* WalkPolyline(CVertexMatrix* polylines);
    // The next run of a polyline inside the active region from position;
    // new array, null when shorter than 2 points.
    CVertexArray* GetNextInsideRun(const CVertexArray& polyline, int& position);
    int IsOutsideOrOnTrim(const CVertex& p, int hint);
    int InsertIfInactive(const CVertex& p, int hint);
    bool IsPointConnected(const CVertex& p, int hint);

    // ---- queries ----
    // Planar faces numbered 1..count (flood within tol of a seed's plane).
    int AssignPlanarFaces(double tol);
    // The closed 3D outline of a face; new array, null when none.
    CVertexArray* GetFaceBoundary(int face);
    // The loops of the active region in parameter space (along constraint
    // and open edges); new matrix, null when none.
    CVertexMatrix* GetBoundaryPolylines();
    // Whether a segment meets an active triangle.
    int HitsLine(const CGeo& line);
    // The parameter of the first hit (in triangle order), -1 when none.
    double IntersectLine(const CGeo& line);
    // Whether the two meshes intersect (both boxes must be valid); sorts
    // both meshes along +x.
    bool Intersects(CTrirep& other);
    // Reorders the triangles by their least projection on direction
    // (inactive ones last) and renumbers the links.
    void SortTrianglesAlong(const CVektor& direction);
    // Per axis the largest extent of an active triangle's box (minima 0).
    CBox3D GetMaxTriangleExtent();
    double GetProjectedArea(const CTransMatrix& m, double scale, double dx, double dy) const;
    double GetVolumeMeasure(const CVertex& p) const;
    bool GetClosestFoot(const CVertex& p, CVertex& param) const;
    double GetAverageProjection(const CVektor& direction) const;
    // The parameter point of the vertex nearest to p (only the corners of
    // active triangles with activeOnly).
    CVertex NearestVertexParameter(const CVertex& p, bool activeOnly = false);
    CVertexArray* VerticesInBox(const CBox3D& box) const;
    // The intersection of two meshes in both parameter spaces: row 0 in
    // this mesh's, row 1 in the other's; null when none.
    CVertexMatrix* IntersectionCurves(CTrirep& other);
    // Marks intersecting triangles of both meshes, grows the marks by one
    // ring, makes them the active bytes and refines (0.02); true when
    // either mesh was refined.
    bool MarkIntersectingAndRefine(CTrirep& other);

    // ---- CGeo slots ----
    int IsTrirep() const override;
    void FreeCutSeries() override;
    // The facet count.
    int GetObjectCount() const override;
    // UpdateBoundingBox, then the stored box.
    CBox3D GetBoundingBox() const override;
    // The number of active triangles; 0 without a triangle array.
    int GetFacetCount() const override;
    CTrirep* GetMesh() override;
    // One closed outline per active triangle (display code).
    void UpdateDisplayCache() override;
    // Readies a visible mesh for the mesh drawing modes (display code).
    void PrepareForDraw(const CDrawParams& params);
    // Every vertex through the matrix; clears MESH_BOX_VALID.
    void Transform(const CTransMatrix& m) override;
    // Reverses every triangle's corner order and negates the normals.
    void FlipNormal() override;

    // ---- plane section cuts ----
    // Visible meshes only: the cut series is replaced by the chains of the
    // active triangles' cut segments, one plane per point (at most 201
    // lines per plane). An invisible mesh keeps its old series.
    void CutByPlanes(const CVertexArray& points, const CVektor& normal) override;
    // One row per non-empty line of plane i of the series; null when there
    // is none.
    CVertexMatrix* GetCutPolylines(int plane) const override;

private:
    // Removes in one pass the triangles for which remove(triangle, old
    // position) holds, and null slots; the others move to the front with
    // their new index and mark 0, and the links are renumbered (a link to a
    // removed triangle becomes -1).
    template <class PRED>
    void PurgeIf(PRED remove);
    // While constraints are inserted, LegalizeAll skips the edges whose
    // two triangles have not changed since the edge was last tested: the
    // test would give the same answer. changed[t] is the clock when
    // triangle t last changed, tested[t] when its edges were last tested.
    struct FlipTracking {
        bool active = false;
        unsigned clock = 0;
        std::vector<unsigned> changed;
        std::vector<unsigned> tested;
    };
    FlipTracking m_FlipTracking;
    void StartFlipTracking();
    void StopFlipTracking();
    // A new triangle of the surface triangulation (with parameter corners)
    // appended to the array (owner, index, active 1).
    CTripel& AppendTriangle();
    // Splits edge e of triangle t (and its neighbour's) at point k.
    void SplitEdgeAt(int t, int e, int k);
    // Splits triangle t into three at point k.
    void SplitTriangleAt(int t, int k);
    // A triangle having point k as a corner, found from the hint.
    int TriangleAtPoint(int k, int hint);
    // Shared body of InsertConstraintEdge and InsertTrimSegment.
    int InsertSegment(int a, int b, int hint, bool toggle);
    // The pairs of active triangles of the two meshes that intersect (by
    // the sweep along +x); stops at the first when firstOnly.
    void SweepIntersecting(CTrirep& other, bool firstOnly, std::vector<std::pair<int, int>>& pairs);
    // A new active triangle at index i with vertex corners 3i .. 3i + 2
    // holding the corner points (arrays created and grown as needed).
    CTripel& NewFacet(int i, const CVertex corners[3]);
    // Creates the vertex, normal and triangle arrays that are missing.
    void EnsureFacetArrays();
    // One vertex per corner, in triangle order (3i + c), from the shared
    // ones; false (nothing changed) when a triangle is missing or a corner
    // is not a vertex.
    bool SpreadCornersToVertices();
    // MergeCoincidentVertices with the merge's cells laid out for `layout`
    // points (the vertex count when that is larger).
    void MergeVertices(int layout);
    // The triangle at index i on the given vertices, its normal corners
    // all `normal` (an argument exception when an index is bad).
    void AddTriangleOnVertices(int i, const int vertices[3], int normal);
    // MergeCoincidentNormals; the new index of every normal to newIndex
    // when given.
    void MergeNormals(int* newIndex);
    // Renumbers the vertex (or normal) corners after a merge: newIndex[k]
    // (k < n) is the new index of old entry k.
    void RenumberCorners(int kind, const int* newIndex, int n);
};

// ---- surface triangulation (cell grid, counts and cell strips) ----

class CKnotenvektor;

// Largest number of subdivisions of one cell side.
inline constexpr int TRI_MAX_SIDE_STEPS = 30;
// A parameter interval is at least this fraction of its knot span wide.
inline constexpr double TRI_MIN_SPAN_FRACTION = 0.05;
// A length limit above this value means "no length limit".
inline constexpr double TRI_NO_LENGTH_LIMIT = 999.0;
// Neighbour placeholders of a cell side whose cell is not built yet.
inline constexpr int TRI_PENDING_NEXT_U = -2;
inline constexpr int TRI_PENDING_NEXT_V = -3;

// Widens [lo, hi] to at least 5 % of the knot span of lo, kept inside the
// span when both ends lie in one span.
void WidenToSpanFraction(const CKnotenvektor& knots, double& lo, double& hi);

// Balances the counts of two opposite cell sides: both at least 2 when one
// exceeds 2, then the smaller one raised to half the larger.
void BalanceCountPair(int& a, int& b);

// The subdivision counts of a grid of nu x nv cells: U(j, i) is the count of
// the u-edge of cell column i on the line v_j (j = 0 .. nv), V(i, j) that of
// the v-edge of cell row j on the line u_i (i = 0 .. nu).
class CTriCountGrid {
public:
    CTriCountGrid(int nu, int nv);
    int CellsU() const { return m_nu; }
    int CellsV() const { return m_nv; }
    int& U(int j, int i) { return m_U[size_t(j) * m_nu + i]; }
    int& V(int i, int j) { return m_V[size_t(i) * m_nv + j]; }
    int U(int j, int i) const { return m_U[size_t(j) * m_nu + i]; }
    int V(int i, int j) const { return m_V[size_t(i) * m_nv + j]; }
    // BalanceCountPair over every cell's U pair, then every V pair.
    void Balance();
    // Raises counts until every cell has a pair of equal opposite counts,
    // rechecking the neighbour that shares a raised side.
    void Propagate();

private:
    int m_nu, m_nv;
    std::vector<int> m_U, m_V;
};

// The number of segments of row c of n rows between sides of a and b
// segments: ceil((c b + (n - c) a) / n).
int CellRowSegments(int a, int b, int n, int c);

// The points and triangles TriangulateCell adds for the record's counts,
// with or without left and lower neighbours.
void CountCellItems(const CTriCellWork& work, bool hasLeft, bool hasLower, int& points, int& triangles);

// The regular grid mesh over a rectangle: one cell with
// ceil(width / length) subdivisions on its u-sides and ceil(height /
// length) on its v-sides; MESH_BUILT; no source surface.
std::unique_ptr<CTrirep> NewRectangleMesh(const CTriParams& params, double uLow, double uHigh, double vLow,
                                          double vHigh);


// ---- queries ----

// An open edge of a growing face region: the triangle, its edge and the
// vertex at the edge's end.
struct CRandNode {
    int triangle;
    int edge;
    int vertex;
};

// The parameter t in [0, 1] at which the segment a-b meets the triangle
// (inside or on it) through the triangle's plane, -1 when it does not or
// the triangle is degenerate or its vertices cannot be read.
double IntersectTriangleSegment(const CTripel& triangle, const CVertex& a, const CVertex& b);
