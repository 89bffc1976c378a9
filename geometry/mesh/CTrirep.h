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
#include "geometry/core/CNormalArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/mesh/CParamTripel.h"
#include "geometry/mesh/CRandNode.h"
#include "geometry/mesh/CTriCellWork.h"
#include "geometry/mesh/CTriCountGrid.h"
#include "geometry/mesh/CTriParams.h"
#include "geometry/mesh/CTriTree.h"
#include "geometry/mesh/CTripel.h"
#include "geometry/mesh/CTripelArray.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CCutSeries;
class CDrawParams;
class CEdge;
class CPlane;
class CSurface;
class CVertexArray;
class CVertexMatrix;
class PageFiller;

// A mesh's entries in the table of meshes that its triangles name as their
// owner (TriangleOwner): its own, taken when the mesh is made, and one for
// each face other than 0 that its triangles were given, taken at the
// face's first use; all given back when the mesh goes. A copy of a mesh
// takes entries of its own.
class TriangleOwnerEntry {
public:
    // Throws TriangleOwnerTableFull when the table is full or has no room.
    explicit TriangleOwnerEntry(CTrirep* mesh);
    ~TriangleOwnerEntry();
    TriangleOwnerEntry(const TriangleOwnerEntry&) = delete;
    TriangleOwnerEntry& operator=(const TriangleOwnerEntry&) = delete;
    uint32_t Number() const { return m_Number; }

private:
    friend class TriangleOwner;
    // The numbers of the faces (made at the first; under the table's lock).
    std::unordered_map<int, uint32_t>& Faces();

    uint32_t m_Number = 0;
    std::unique_ptr<std::unordered_map<int, uint32_t>> m_pFaces;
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
    std::unique_ptr<CNormalArray> m_pNormals;     // may be null; floats (see CNormalArray)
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
    // The shared vertices and the triangles, for reading; null when missing.
    const CVertexArray* GetVertices() const { return m_pVertices.get(); }
    const CTripelArray* GetTriangles() const { return m_pTriangles.get(); }
    // The number of vertices (0 without a vertex array).
    int GetVertexCount() const;
    // The triangle in slot i, to change it; null when the slot is empty or
    // missing.
    CTripel* GetTriangle(int i);
    const CTripel* GetTriangle(int i) const;
    // Takes over a vertex array or a triangle array in place of the mesh's
    // (the triangles keep their owner: SetTriangleOwner).
    void SetVertices(std::unique_ptr<CVertexArray> vertices);
    void SetTriangles(std::unique_ptr<CTripelArray> triangles);
    // Appends a vertex or a triangle (the array created when missing) and
    // answers its index.
    int AddVertex(const CVertex& p);
    int AddTriangle(std::unique_ptr<CTripel> triangle);
    // Moves vertex i (an index of the vertex array).
    void SetVertex(int i, const CVertex& p);
    // Puts the triangle into slot i of the triangle array (grown when
    // shorter), deleting the one there; a surface triangle stores i as its
    // position.
    void PutTriangle(int i, std::unique_ptr<CTripel> triangle);
    // The vertex array, created empty when missing, for a reader that
    // appends its points itself (CExactPointTable).
    CVertexArray& ReaderVertices();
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
    //
    // With `run` set (and triangles from the pool), the triangles' room is a
    // run of slots of their own (CTripel::ReserveRun) instead of a slot
    // array and pool room: the result is its start, handed to
    // AddFacetInRun (null otherwise, and always without a filler, when
    // only the array's room is spared).
    void* ReserveFacets(int facets, int vertices, PageFiller* filler = nullptr, bool run = false);
    // As AddFacet, the corners given as indices of vertices the mesh holds
    // (a reader that shares equal corners as it reads: CExactPointTable).
    void AddFacetOnVertices(int i, const int vertices[3], const CVektor& normal);
    // A reader that merges the facet normals on a thread of its own while
    // it makes the triangles: SetFacetNormal puts the normal of facet i at
    // i as AddFacet computes it. MergeFacetNormals then merges the normals
    // as MergeCoincidentNormals does and writes the new index of every
    // normal (as many as there were) to newIndex; it touches the normals
    // only, so that AddFacetOnOwnNormal may add facets on another thread
    // meanwhile (nothing else may run on the mesh then). AddFacetOnOwnNormal
    // adds facet i on vertices (below vertexCount), all three corners on
    // normal i (the facet's normal before the merge). TakeMergedFacetNormals,
    // after both, puts every facet on its merged normal and sets
    // MESH_NORMALS_MERGED.
    void SetFacetNormal(int i, const CVertex corners[3], const CVektor& given);
    void MergeFacetNormals(int* newIndex);
    void AddFacetOnOwnNormal(int i, const int vertices[3], INT_PTR vertexCount);
    // As AddFacetOnOwnNormal, the triangle made in its slot of the run of
    // ReserveFacets: facet i must be the next one (i is the triangle
    // count), and the triangle array keeps the dense form.
    void AddFacetInRun(void* run, int i, const int vertices[3], INT_PTR vertexCount);
    void TakeMergedFacetNormals(const int* newIndex, int n);
    // Appends the other mesh's vertices, normals and triangles; drops this
    // mesh's parameter points; the state becomes exactly MESH_BUILT. Nothing
    // for null or a mesh without triangle array.
    void Append(const CTrirep* other);

    // ---- cleaning ----
    // The passes' large scratch arrays are mapped on their own and unmapped
    // when freed (ScratchAllocator).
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
    // RemoveDegenerateTriangles and RemoveDuplicateTriangles in one pass.
    void RemoveDegenerateAndDuplicateTriangles();
    void RemoveUnusedVertices();
    // ResetMarks, PurgeDeletedTriangles: removes the inactive triangles.
    void Tidy();
    // Links open neighbour slots across shared edges.
    void BuildNeighbours();
    // BuildNeighbours; answers whether the links were made by pairing the
    // triangles' edges (no triangle was linked before and every one has
    // three distinct corners): then every link is returned across the edge
    // slot that holds the same two corners.
    bool BuildPairedNeighbours();
    // EDGE_CONSTRAINT on open edges, EDGE_BORDER on both sides of edges
    // whose normals differ by more than 15 degrees.
    void MarkFeatureEdges();
    // MarkFeatureEdges right after BuildPairedNeighbours answered true, the
    // links unchanged since: the same marks, without first checking that
    // every link is returned.
    void MarkFeatureEdgesOfPairedLinks();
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
    // SetTriangleOwner and TrimUnusedTail in one sweep over the triangles.
    void SetOwnerAndTrimUnusedTail();

    // ---- the three cleaning sequences ----
    // A read STL file, as the import cleans it (CSTLFile::Import): the room
    // the reader left is cut (TrimUnusedTail), then SetTriangleOwner,
    // MergeCoincidentNormals, MergeReadVertices (the two merges touch
    // apart: either order gives the same mesh), RemoveDegenerateTriangles,
    // RemoveDuplicateTriangles, Compact, BuildNeighbours and
    // MarkFeatureEdges, calling `step` (when given) after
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
    // constraint polylines otherwise; on a surface with m_SharedEdgeSampling
    // the loops' segments are sampled by EdgeSampleParameters on their
    // images in model space and inserted, a loop along the knot rectangle
    // too (its sides are edges that other faces share); then
    // ClassifyTrimRegions, ResetMarks, ReduceEdgeMarks and MESH_TRIMMED.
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
    friend class TriangleOwner;
    // The number by which the triangles name this mesh.
    TriangleOwnerEntry m_OwnerEntry{this};
    std::unique_ptr<CVertexArray> m_pVertices;    // may be null
    std::unique_ptr<CTripelArray> m_pTriangles;   // may be null
    // Removes in one pass the triangles for which remove(triangle, old
    // position) holds, and null slots; the others move to the front with
    // their new index and mark 0, and the links are renumbered (a link to a
    // removed triangle becomes -1).
    template <class PRED>
    void PurgeIf(PRED remove);
    // MarkFeatureEdges; pairedLinks: the links are known to be returned
    // across the edge slots that hold the same corners.
    void MarkFeatures(bool pairedLinks);
    // TrimUnusedTail; setOwner: SetTriangleOwner in the same sweep.
    void TrimTail(bool setOwner);
    // RemoveDuplicateTriangles; degenerateToo: RemoveDegenerateTriangles
    // first, in the same pass.
    void RemoveDuplicates(bool degenerateToo);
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
    // The points of a trimmed region's border that lie on a trim segment
    // between its two ends (the crossings of the cells' edges, and the
    // cells' points that the segment passes through): EvaluateVertices puts
    // their vertices on the chord between the vertices of the segment's ends.
    // The border in model space is then the chord polyline of the trim
    // loops' points, which ApplyTrimLoops places on each edge by the rule of
    // EdgeSampleParameters: a face that shares the edge has the same one,
    // and the points of either lie on it (not beside it, where a pixel's
    // centre could fall between the two faces).
    struct SChordPoint {
        int point, from, to;
    };
    std::vector<SChordPoint> m_ChordPoints;
    bool m_RecordChordPoints = false;
    // The vertices of the chord points on their chords.
    void PlaceChordPoints(CVertexArray& vertices) const;
    void StartFlipTracking();
    void StopFlipTracking();
    // A new triangle of the surface triangulation (with parameter corners)
    // appended to the array (owner, index, active 1).
    CParamTripel& AppendTriangle();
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
    // points (the vertex count when that is larger) over the box `frame`
    // (when null, over the box that the vertices give).
    void MergeVertices(int layout, const CBox3D* frame);
    // The triangle at index i on the given vertices, its normal corners
    // all `normal` (an argument exception when an index is bad).
    void AddTriangleOnVertices(int i, const int vertices[3], int normal);
    // MergeCoincidentNormals; the new index of every normal to newIndex
    // when given.
    void MergeNormals(int* newIndex);
    // Whether triangle k alone uses normal k, on all three corners, for
    // every normal (a mesh read facet by facet, before its normals merge).
    bool NormalsAreFacetsOwn() const;
    // MergeNormals for such a mesh, with less scratch at its peak.
    void MergeFacetsOwnNormals();
    // Renumbers the vertex (or normal) corners after a merge: newIndex[k]
    // (k < n) is the new index of old entry k.
    void RenumberCorners(int kind, const int* newIndex, int n);
};

// The regular grid mesh over a rectangle: one cell with
// ceil(width / length) subdivisions on its u-sides and ceil(height /
// length) on its v-sides; MESH_BUILT; no source surface.
std::unique_ptr<CTrirep> NewRectangleMesh(const CTriParams& params, double uLow, double uHigh, double vLow,
                                          double vHigh);
