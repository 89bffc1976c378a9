// CSurface: the common base of the free-form surfaces (Bezier patch grids and
// NURBS nets).
//
// It holds what does not depend on the representation: the counts of the
// patch grid, the two knot vectors that map the grid to parameter values
// (breakpoint 0 .. m_nU in u, 0 .. m_nV in v), the closed flags, name, type
// code and rational flag, the trim loops in knot parameters and three caches
// that other subsystems build: the triangle mesh, a search tree over a copy
// of its triangles and the result of the last plane-cut series.
//
// The surface owns its loops and caches. Copies copy the loops but never the
// caches; any change of shape, knots or loops drops the caches first
// (InvalidateCaches), so a cache never outlives its geometry.
//
// Trim loops are closed polylines of points (u, v, 0): row 0 is the outer
// loop (counter-clockwise), further rows are holes (clockwise). Without loops
// (null matrix) the surface is untrimmed.
//
// The evaluation slots (PointAt, the derivatives, normals) answer neutral
// values here; the derived classes give them their bodies, and everything
// that samples, measures or projects works through them.
//
// Archive layout (always written in the newest form): int patch count, int
// m_nV, int m_nU, WORD closed u, WORD closed v, DWORD colour, name, BYTE
// rational, DWORD trim kind, DWORD type code, u knots, v knots, then the loop
// matrix in place when the trim kind is not 0. Older documents (by
// g_FileVersion) are read in their own layouts.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/algorithms/CCutSeries.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CKnotenvektor.h"
#include "platform/CString.h"

#include <memory>
#include <optional>
#include <vector>

class CCseg;
class CDC3D;
class CEdge;
class CKantenNode;
class CRevolveAxis;
class CDisplayCache;
class CPlane;
class CTriParams;
class CTransMatrix;
class CTriTree;
class CTrirep;
class CVertexArray;
class CVertexMatrix;

// Side codes of a surface side.
enum SurfaceSide {
    SIDE_U_END = 1,
    SIDE_V_END = 2,
    SIDE_U_START = 5,
    SIDE_V_START = 6
};

// Frees a surface's mesh caches. Defined with the mesh code
// (SurfaceMesh.cpp): a surface holds its mesh and triangle tree without
// seeing the mesh classes, which sit above the surfaces. It takes over the
// deleter of std::make_unique, so a made mesh can be handed to a surface.
struct CMeshCacheDelete {
    CMeshCacheDelete() = default;
    CMeshCacheDelete(std::default_delete<CTrirep>) {}
    CMeshCacheDelete(std::default_delete<CTriTree>) {}
    void operator()(CTrirep* mesh) const;
    void operator()(CTriTree* tree) const;
};

// Trim kinds (CSurface::GetTrimKind).
enum TrimKind {
    TRIM_NONE = 0,       // no loops
    TRIM_RECTANGLE = 1,  // one loop with corner points of the knot rectangle only
    TRIM_WITH_HOLES = 2, // several loops, the outer one on the rectangle
    TRIM_TRIMMED = 3     // the outer loop has a point off the rectangle's corners
};

// Types of the surface check (CSurface::IsoCurve).
enum IsoCurveType {
    ISO_KINK_U = 0,       // kinks across u knot lines
    ISO_KINK_V = 1,       // kinks across v knot lines
    ISO_KINK_UV = 2,      // both
    ISO_RADIUS_U = 3,     // iso-line radius in u
    ISO_RADIUS_V = 4,     // iso-line radius in v
    ISO_RADIUS_UV = 5     // either radius
};

class CSurface : public CGeo {
    DECLARE_SERIAL(CSurface)

public:
    // Document versions of the stored layouts.
    static constexpr int FIRST_VERSION_WITH_DATA = 264;
    static constexpr int FIRST_VERSION_WITH_FLAGS = 272;
    static constexpr int FIRST_VERSION_LOOPS_BY_KIND = 280;

    // Tolerances of the loop and parameter code.
    static constexpr double CORNER_TOL = 1e-10;      // a loop point on a rectangle corner
    static constexpr double DEGENERATE_AREA = 1e-6;  // least area of a sound outer loop

    int m_PatchCount;
    int m_nU;
    int m_nV;
    WORD m_ClosedU;
    WORD m_ClosedV;
    CString m_Name;
    CKnotenvektor m_KnotsU;
    CKnotenvektor m_KnotsV;
    std::unique_ptr<CVertexMatrix> m_pTrimLoops; // may be null: untrimmed
    // The model-space Bezier chain a planar face's loop was made from
    // (KeepTrimSourceCurve): it follows the surface's transforms and copies,
    // goes with its loops and is never archived (see GetExactTrimLoop).
    std::vector<std::unique_ptr<CCseg>> m_TrimSourceCurves;
    std::unique_ptr<CTrirep, CMeshCacheDelete> m_pMesh;
    std::unique_ptr<CTriTree, CMeshCacheDelete> m_pTriTree;
    // Set on a face read from an exchange file among faces that share its
    // edges: its mesh places the points along its trim loops by the rule
    // that the faces sharing an edge all follow (EdgeSampleParameters), so
    // that their meshes meet without cracks. Carried by copies, never
    // archived.
    bool m_SharedEdgeSampling = false;
    // Set while a mesh is built to take constraints: its normals are left
    // to whoever first asks for them (never copied, never archived).
    bool m_DeferMeshNormals = false;
    // Set while a mesh is built to take constraints that all lie in this
    // part of the parameter rectangle: only that part is meshed.
    std::optional<CBox2D> m_MeshRegion;
    std::unique_ptr<CCutSeries> m_pCutSeries;
    BYTE m_Rational;
    int m_Spare; // carried by copies, never archived
    int m_TypeCode;

    CSurface();
    explicit CSurface(const CString& name);
    // Copies attributes, counts, flags, name, knots and the loops; the
    // caches start empty.
    CSurface(const CSurface& other);
    // Frees the own caches and loops, then copies as the copy constructor.
    CSurface& operator=(const CSurface& other);
    ~CSurface() override;

    void Serialize(CArchive& ar) override;

    // ---- caches ----
    // Frees cut series, triangle tree, mesh and display cache.
    void InvalidateCaches();
    // Deletes the loops (and then the mesh) when there are any.
    void ClearTrimLoops();
    // The mesh's boundary loops become the trim loops; 0 when there is no
    // mesh or it has no boundary, else 1.
    int TrimLoopsFromMesh();
    // The same when every boundary loop lies within the box; else 0 and
    // the loops stay as they are.
    int TrimLoopsFromMeshWithin(const CBox2D& box);
    // Creates the mesh on demand, then inserts the parameter polyline (or
    // every row) as constraint edges.
    void InsertMeshConstraint(CVertexArray* polyline);
    void InsertMeshConstraints(CVertexMatrix* polylines);
    // Triangulates with parameters scaled to the bounding box's diagonal s:
    // (0.001 s, 0.1 s, 3); an empty box gives the default parameters.
    // Answers the mesh afterwards (null when none was built).
    CTrirep* TriangulateAuto();
    // TriangulateAuto for a mesh that is to take constraint edges: the
    // points they insert clear the mesh's normals, so the mesh is built
    // without them (the display and the offset evaluate them on demand).
    CTrirep* TriangulateForConstraints();
    // The same over the part of the parameter bounds within the region
    // only, with the parameters of the whole surface (for constraints that
    // bound a part of the region).
    CTrirep* TriangulateForConstraints(const CBox2D& region);
    double GetMeshTolerance() const;
    CTriParams GetMeshParams() const;
    void OffsetMesh(double distance);
    void ClearMeshFlags();

    // ---- small members ----
    int IsClosed() const { return (m_ClosedU || m_ClosedV) ? 1 : 0; }
    int IsClosedU() const { return m_ClosedU; }
    int IsClosedV() const { return m_ClosedV; }
    void ResetKnots();
    void SetEvenKnotsU(double a, double b);
    void SetEvenKnotsV(double a, double b);
    void SetKnotRangeU(double a, double b);
    void SetKnotRangeV(double a, double b);
    // values holds the knot vector's knot count of values; answers
    // CKnotenvektor::SetKnots.
    int SetKnotsU(const double* values);
    int SetKnotsV(const double* values);

    // ---- CGeo slots ----
    int IsSurface() const override;
    void FreeMesh() override;
    void FreeCutSeries() override;
    int IsRational() const override;
    void SetName(const CString& name) override;
    void UpdateDisplayCache() override;
    void BuildTriangleTree() override;
    void FreeTriangleTree() override;
    void Triangulate(const CTriParams& params) override;
    // The mesh's box, else the display cache's box, else the empty box.
    CBox3D GetBoundingBox() const override;
    int GetPatchCount() const override;
    int GetFacetCount() const override;
    CTrirep* GetMesh() override;
    int Intersects(const CGeo& other) const override;
    // ReverseV, then the mesh's FlipNormal.
    void FlipNormal() override;
    void NormalizeTrimLoops() override;
    void ResetTrimLoops() override;
    void ClampTrimLoops() override;
    void SetTypeCode(int code) override;
    CString GetName() const override;
    int GetTypeCode() const override;
    double Classify(const CGeo& segment) const override;
    // The surface points of the cut lines of plane i, one row per line with
    // points; null without a series, for a plane index outside it and for a
    // plane without lines.
    CVertexMatrix* GetCutPolylines(int plane) const override;

    // ---- exact box (SurfaceExactBox.cpp) ----
    // The box of the trimmed region (the knot rectangle when untrimmed)
    // from the surface itself: the loops' images refined to their extremes
    // and the extremes inside the loops. GetBoundingBox stays the cheap
    // box (mesh, display cache or control net) that display, trees and
    // clipping ask for; this one costs thousands of evaluations.
    CBox3D GetExactBoundingBox() const;

    // ---- slots of surfaces (neutral defaults) ----
    virtual void ResetKnotsU();
    virtual void ResetKnotsV();
    virtual int GetKnotCountU() const;
    virtual int GetKnotCountV() const;
    virtual int GetOrderU() const;
    virtual int GetOrderV() const;
    virtual CVertex PointAt(double u, double v) const;
    // PointAt and Normal at a parameter pair uv[0], uv[1].
    CVertex PointAtUV(const double* uv) const { return PointAt(uv[0], uv[1]); }
    CVektor NormalAtUV(const double* uv) const { return Normal(uv[0], uv[1]); }
    // PointAtFast at a stored (u, v) of a cut record; the point is also
    // written to out.
    CVertex EvaluateAtUV(CVertex& out, const double* uv) const { return out = PointAtFast(uv[0], uv[1]); }
    // PointAt by default.
    virtual CVertex PointAtFast(double u, double v) const;
    virtual CVektor DerivativeUInSpan(double u, double v, int iu, int iv) const;
    virtual CVektor DerivativeU(double u, double v) const;
    virtual CVektor DerivativeVInSpan(double u, double v, int iu, int iv) const;
    virtual CVektor DerivativeV(double u, double v) const;
    // DerivativeU and DerivativeV at the (u, v) held in a point's x and y.
    CVektor DerivativeUAtUV(const CVertex& uv) const;
    CVektor DerivativeVAt(const CVertex& uv) const;
    // out = (Su, Sv), the values of DerivativeU and DerivativeV, from one
    // evaluation where the surface can.
    virtual void FirstDerivatives(double u, double v, CVektor out[2]) const;
    virtual CVektor DirectionalDerivativeInSpan(double u, double v, int iu, int iv, const double* direction) const;
    virtual CVektor DirectionalDerivative(double u, double v, const double* direction) const;
    virtual CVektor NormalInSpan(double u, double v, int iu, int iv) const;
    virtual CVektor Normal(double u, double v) const;
    // out = (Su, Sv, unit normal).
    virtual void TangentFrame(double u, double v, CVektor out[3]) const;
    // out = (Su, Sv, Suu, Suv, Svv).
    virtual void SecondDerivatives(double u, double v, CVektor out[5]) const;
    // out = (Su, Suu) and (Sv, Svv).
    virtual void DerivativesU(double u, double v, CVektor out[2]) const;
    virtual void DerivativesV(double u, double v, CVektor out[2]) const;
    // The control net, row by row, in one block (AllocRowArray); null here.
    virtual CVertex** NewControlNet() const;
    virtual void UpdateClosedU();
    virtual void UpdateClosedV();
    virtual void SnapEdgeToPlane(const CPlane* plane, int side);
    virtual void InsertKnotU(double u);
    virtual void InsertKnotV(double v);
    // The surface image of a parameter segment drawn through the context;
    // with withStart a move to its start first, else it continues the
    // context's polyline. Nothing here.
    virtual void DrawRegion(double u0, double v0, double u1, double v1, int withStart, CDC3D* dc);
    virtual void DrawIsoLineU(double u, double v0, double v1, int withStart, CDC3D* dc);
    virtual void DrawIsoLineV(double v, double u0, double u1, int withStart, CDC3D* dc);
    // DrawRegion for every consecutive pair of the parameter points (x, y
    // are u, v), withStart for the first pair only; nothing under 2 points.
    void DrawParamPolyline(const CVertexArray& params, CDC3D* dc);

    // ---- traced loops (SurfaceTrace.cpp; null on surfaces other than
    // Bezier surfaces) ----
    // The traced loop i; null without loops or for i outside the range.
    CCseg* GetTrimLoopCurve(int i, double tolerance) const;
    // The traced loop with its first and last control point set to the
    // given points.
    CCseg* GetTrimLoopCurveWithEnds(const CVertexArray& loop, const CVertex& start, const CVertex& end,
                                    double tolerance) const;

    // ---- exact loops (TrimCurves.cpp) ----
    // Loop i as exact curves where it is known exactly: the surface is one
    // flat bilinear patch whose corners form a parallelogram (so that (u, v)
    // is an affine function of the point), and its only loop was made from
    // one Bezier chain lying in it. model: that chain, closed; param: its
    // image in (u, v) (z = 0), run the way the loop runs. A face written
    // with these meets the faces whose edges are the same chain exactly,
    // where the loop's polyline lies a chord's sag away. False otherwise.
    bool GetExactTrimLoop(int i, std::unique_ptr<CCseg>& model, std::unique_ptr<CCseg>& param) const;
    // The source chains moved with the surface (by its Transform).
    void TransformTrimSourceCurves(const CTransMatrix& m);
    // Keeps a copy of the curve the loops were just made from, when it is
    // a Bezier chain (only that one: any earlier one goes).
    void KeepTrimSourceCurve(const CGeo& curve);

    // ---- parameter rectangle ----
    // Keeps the part of the surface inside the rectangle [ua, ub] x [va, vb]
    // (bounds ordered first); answers the kept column count. Nothing here.
    virtual int TrimToRect(double ua, double va, double ub, double vb);
    int TrimToRectFromStart(double u, double v);
    int TrimToRectToEnd(double u, double v);

    // ---- trim loops ----
    int GetTrimLoopCount() const;
    // Loop i (owned by the surface); null outside the range.
    CVertexArray* GetTrimLoop(int i) const;
    int GetTrimLoopPointCount() const;
    // An edge search tree over the edges between consecutive points of every
    // trim loop (parameter plane), all loops in one tree; new, owned by the
    // caller. No loops give an empty tree.
    CKantenNode* BuildTrimEdgeTree() const;
    // A null loop or one of at most 3 points resets the loops to the
    // rectangle; otherwise a copy becomes the only loop.
    void SetOuterTrimLoop(const CVertexArray* loop);
    // A null loop or one of at most 3 points is ignored. A loop whose box
    // holds the outer loop's box and is larger (both as the surface holds
    // them) becomes the outer loop, any other a hole; on a surface without
    // loops it becomes the outer loop.
    void AddInnerTrimLoop(const CVertexArray* loop);
    // Row 0 as the outer loop, the others added in order; null or empty
    // resets to the rectangle. The caller keeps its matrix.
    void SetTrimLoops(const CVertexMatrix* loops);
    void OrientTrimLoops();
    void RemoveLoopSelfIntersections();
    CVertex GetLastLoopStartPoint() const;
    CVektor GetLastLoopStartNormal() const;

    // ---- queries ----
    // TRIM_NONE .. TRIM_TRIMMED; a loop matrix without rows raises the
    // invalid-argument exception.
    int GetTrimKind() const;
    int IsOuterTrimLoopDegenerate() const;
    CBox2D GetKnotBounds() const;
    CBox2D GetParamBounds() const;
    CBox2D GetSpanAlignedBounds() const;
    int IsSegmentOnKnotLine(const CVertex& a, const CVertex& b) const;

    // ---- parameter mapping and sampling (new results owned by the caller) ----
    void TrimLoopsToSpanParams();
    void InsertKnotLineCrossingsAll(int flag);
    CVertexArray* InsertKnotLineCrossings(const CVertexArray& polyline, int flag) const;
    CVertexArray* DensifyParamPolyline(const CVertexArray& polyline, double tolerance, double step,
                                       int flag) const;
    CVertexMatrix* TrimLoopsToPolylines(double tolerance, double step, int flag) const;
    // As TrimLoopsToPolylines, null without loops.
    CVertexMatrix* GetTrimLoopPolylines(double tolerance, double step, int flag) const;
    CVertexArray* ParamToPoints(const CVertexArray& params) const;
    CVertexMatrix* TrimLoopsToMatrix(const CVertexMatrix& rows) const;
    CVertex OffsetPoint(const CVertex& uv, double distance) const;
    CVertexArray* OffsetPoints(const CVertexArray& params, double distance) const;
    CVertexMatrix* OffsetPolylines(const CVertexMatrix& rows, double distance) const;
    CVertexArray* IsoParamLineU(double v, int perSpan) const;
    CVertexArray* IsoParamLineV(double u, int perSpan) const;
    CVertexMatrix* ParamGrid(int perSpanU, int perSpanV) const;
    double ParamLengthOf(const CVertex& a, const CVertex& b) const;
    double PolylineLength(const CVertex* params, int n) const;
    int CountSteps(const CVertex& a, const CVertex& b, double step) const;
    int CountStepsU(double u0, double u1, double v, double step) const;
    int CountStepsV(double v0, double v1, double u, double step) const;
    int CountCurvatureSteps(const CVertex& a, const CVertex& b, double tolerance) const;
    int CountCurvatureStepsU(double u0, double u1, double v, double tolerance) const;
    int CountCurvatureStepsV(double v0, double v1, double u, double tolerance) const;
    double CurvatureRadiusU(const CVertex& uv) const;
    double CurvatureRadiusV(const CVertex& uv) const;
    CPlane PlaneThroughParams(const CVertex& a, const CVertex& b) const;
    CVertexArray* IsoCurve(int type, double low, double high) const;

    // ---- warped span parameters and traced segments ----
    // Every point's u (direction 1) or v (any other) moved inside its knot
    // span by the warp of the span's local parameter: ParamWarpA on a NURBS
    // surface, ParamWarpB on any other.
    void PointsToSpanParams(int direction, CVertexArray& points) const;
    // PointsToSpanParams on every trim loop.
    void WarpLoopParams(int direction);
    // The surface image of the parameter segment a-b as a uniform chain of
    // cubics, one per piece between knot lines and curvature steps, with
    // the end tangents of slot 120; new, owned by the caller.
    CCseg* TraceParamSegment(const CVertex& a, const CVertex& b, double tolerance) const;

    // ---- projection of a point (results (u, v, 0)) ----
    // remaining: iterations left on convergence, 0 when the method ran out.
    CVertex ProjectPointGrid(const CVertex& start, const CVertex& target, int* remaining) const;
    CVertex ProjectPoint(const CVertex& start, const CVertex& target, int* remaining) const;
    CVertex ProjectPointByFrame(const CVertex& target, const CVertex& start) const;

    // ---- boundary curves on the surface as trim loops ----
    // Points per segment when sampling a curve of that many segments.
    static int SamplesPerSegment(int segmentCount);
    // Every curve of a group array (or the one curve) into the mesh as
    // constraints, then TrimLoopsFromMesh's answer. resetFirst clears the
    // loops first; anything but a curve or group array adds nothing.
    int AddTrimCurves(const CGeo& curves, int resetFirst);
    void AddTrimCurve(const CGeo& curve);
    // The parameter strands (MapCurveToParamLoops) of a curve sampled as
    // AddTrimCurve samples it; null when it gives no points.
    std::unique_ptr<CVertexMatrix> TrimCurveStrands(const CGeo& curve) const;
    void AddTrimCurveFixed(const CGeo& curve);
    // Parameter strands (new, owned by the caller) of a 3D polyline on the
    // surface: projected, split at seams, refined, joined, closed.
    CVertexMatrix* MapCurveToParamLoops(const CVertexArray& points3D) const;
    CVertexArray* ProjectPolyline(const CVertexArray& points3D) const;
    CVertexMatrix* SplitAtSeams(const CVertexArray& params) const;
    // Strands (new, owned by the caller) of a projected polyline on a closed
    // surface: the polyline is unwrapped continuously across the seams (each
    // point taken at the period nearest its predecessor); a polyline that
    // then fits into the parameter box (touching a seam or running along it
    // included) is one strand there; one that crosses a seam is cut at each
    // crossing and every piece moved by whole periods into the box. The
    // strands of a closed polyline keep its sense, so that the side it
    // encloses stays on the same side of it.
    CVertexMatrix* UnwrapAcrossSeams(const CVertexArray& params) const;
    // Inserts at most 100 points where the image strays; how many.
    int RefineParamPolyline(CVertexArray& params) const;
    void CloseOpenLoops(CVertexMatrix& strands) const;
    int CheckOpenLoopEnds(const CVertexMatrix& strands) const;
    // SurfaceSide of the point, 0 inside; the closed flags are not read.
    int GetSeamSide(const CVertex& uv) const;
    int WrapAcrossSeam(CVertex& uv) const;
    // Where the image of a-b crosses the seam (a bounded bisection).
    CVertex FindSeamCrossing(const CVertex& a, const CVertex& b) const;
    CVertex SnapToBreakpoints(const CVertex& uv) const;
    int MoveSeamsOutOfLoop(const CVertexArray& params);

    // ---- intersections of the offset surface (d along the normal) ----
    // Parameter points (u, v, 0); (-1, -1, 0) for no intersection. The
    // recursive searches are bounded in depth and in cell solves.
    CVertex IntersectLineCell(const CGeo& line, const CBox2D& cell, double d) const;
    CVertex IntersectLine(const CGeo& line, const CBox2D& cell, double d) const;
    CVertex IntersectLineRecursive(const CGeo& line, const CBox2D& cell, double d) const;
    CVertex IntersectLineBoxed(const CGeo& line, const CBox2D& cell, double d) const;
    CVertex IntersectEdgeStrip(const CEdge& edge, const CBox2D& strip, double d) const;
    // Moves uv1 on this surface and uv2 on the other until their points
    // meet; 1 when they did. Both are written back either way.
    int IntersectSurfacePoint(CSurface& other, CVertex& uv1, CVertex& uv2, double d) const;
    int IntersectSurfacePointByLines(CSurface& other, CVertex& uv1, CVertex& uv2, double d) const;

private:
    void CopyFields(const CSurface& other);
    // One loop as the surface holds it: z dropped, closed, clamped to the
    // knot rectangle, without repeated points, simplified (not oriented).
    void NormalizeTrimLoop(CVertexArray& loop) const;
    int IntersectPair(CSurface& other, CVertex& uv1, CVertex& uv2, double d, bool byLines) const;
    // The kinks along the integer lines of one direction (IsoCurve).
    void AppendKinks(bool acrossU, double low, double high, CVertexArray& out) const;
};

// ---- surfaces from curves (new surfaces owned by the caller, or null) ----
// The ruled surface between two curves made compatible: a Bezier surface for
// Bezier chains, a NURBS surface for NURBS curves; null for anything but
// edges and splines.
CSurface* MakeRuledSurface(const CGeo& first, const CGeo& second, const CString& name);
// The surface of revolution of a Bezier-chain or NURBS profile (an edge as a
// straight NURBS curve); null for a null profile or any other curve.
CSurface* MakeRevolvedSurface(const CGeo* profile, const CRevolveAxis& axis, const CString& name);
// The ruled surface between the curve and its copy moved by the direction.
CSurface* MakeExtrudedSurface(const CGeo& curve, const CVektor& direction, const CString& name);

// The exact box of an object: GetExactBoundingBox of a surface, the union
// over the members of groups (descending), GetBoundingBox of anything else.
CBox3D ExactBoundingBox(const CGeo& geo);
