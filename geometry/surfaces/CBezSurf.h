// CBezSurf: the kernel's free-form surface, a rectangular grid of m_nU x
// m_nV tensor-product Bezier patches (CPatch); patch (iu, iv) is element
// iu + iv x m_nU of one owned array.
//
// Patch column iu covers the u span [b_iu, b_iu+1] of the u knot vector (a
// breakpoint list of m_nU + 1 values), patch row iv the v span likewise;
// inside a patch the local parameters are (u - b_iu) / span length and
// (v - c_iv) / span length. Neighbouring patches share their border control
// points; they may have different degrees, and then only the ends of the
// shared border meet.
//
// Evaluation at global (u, v) finds the patch and the local parameters and
// divides derivatives by the span lengths when a knot vector is explicit.
//
// Archive layout (schema 3, versionable): the CSurface record, then each
// patch in index order as a CPatch object. Loading checks that the patch
// count is m_nU x m_nV, that the knot vectors have exactly m_nU and m_nV
// spans and that every patch object is a new CPatch; a bad record raises
// the archive exception and leaves the surface as it was.
#pragma once

#include "CPatch.h"
#include "CSurface.h"
#include "geometry/primitives/CLine.h"

#include <memory>

class CByteArray;
class CObArray;
class CVertexArray;
class CCseg;
class CNurbsSurf;
class CObArray;
class CDrawParams;
class CSurface1;
class CTransMatrix;

// The axis record of the revolved-surface constructors: the axis line, the
// start and end angle (radians) and an orientation code.
class CRevolveAxis {
public:
    // Orientation codes: u runs around the axis (the arc) or along the
    // profile.
    enum Orientation { U_AROUND_AXIS = 1, U_ALONG_PROFILE = 2 };
    // A profile point on the axis keeps this radius, so that no patch
    // collapses to a point.
    static constexpr double MIN_RADIUS = 1e-6;

    CRevolveAxis() = default;
    CRevolveAxis(const CLine& axis, double startAngle, double endAngle, int orientation)
        : m_Axis(axis), m_StartAngle(startAngle), m_EndAngle(endAngle), m_Orientation(orientation)
    {
    }
    CRevolveAxis(const CRevolveAxis& other)
        : m_Axis(other.m_Axis), m_StartAngle(other.m_StartAngle), m_EndAngle(other.m_EndAngle),
          m_Orientation(other.m_Orientation)
    {
    }
    CRevolveAxis& operator=(const CRevolveAxis& other) = default;

    // The radius at which a profile point goes round the axis: its distance
    // from the axis, negative on the far side of the axis from the profile's
    // radial direction (a profile that crosses the axis), and at least
    // MIN_RADIUS in size (a point on the axis takes +MIN_RADIUS).
    double ProfileRadius(const CVertex& point, const CVektor& radial) const;

    CLine m_Axis;
    double m_StartAngle = 0.0;
    double m_EndAngle = 0.0;
    int m_Orientation = 0;
};

class CBezSurf : public CSurface {
    DECLARE_SERIAL(CBezSurf)

public:
    // Largest distance at which border points count as one (closed flags,
    // patch continuity).
    static constexpr double BORDER_TOL = 1e-6;

    CBezSurf();
    CBezSurf(const CBezSurf& other);
    // A surface from a legacy record: its name, counts and patches, uniform
    // knots, the full rectangle as the only loop and updated closed flags.
    explicit CBezSurf(const CSurface1& legacy);
    // The triangle p0 p1 p2: one bilinear patch with row 0 = p0, p1 and
    // row 1 = p2, p1 + p2 - p0 (a parallelogram), uniform knots, and the
    // one loop (0, 0), (1, 0), (0, 1), (0, 0) that trims it to the triangle
    // (BezSurfTriangle.cpp).
    CBezSurf(const CVertex& p0, const CVertex& p1, const CVertex& p2, const CString& name);
    CBezSurf& operator=(const CBezSurf& other);
    ~CBezSurf() override;

    // ---- NURBS conversions ----
    // The patch grid over a whole net (rows of points): nu x nv patches of
    // u degree du[iu] and v degree dv[iv], neighbours sharing their border
    // points; nu + 1 and nv + 1 breakpoints (null: uniform); the loops (null:
    // the knot rectangle).
    CBezSurf(const CVertex* const* rows, int nu, int nv, const BYTE* du, const BYTE* dv, const double* knotsU,
             const double* knotsV, const CObArray* loops, const CString& name);
    // The Bezier form of the NURBS surface within the tolerance (ToBezier).
    CBezSurf(const CNurbsSurf& nurbs, double tolerance);
    // A new CNurbsSurf of the same surface; null for patches of degree 16.
    CGeo* ToNurbs() const override;

    // ---- constructions (BezSurfBuild.cpp) ----
    // Loop arguments are lists of CVertexArray rows (a CVertexMatrix); null
    // gives the knot rectangle. Breakpoint arguments may be null (uniform).
    // One bilinear patch: row 0 = p00, p10; row 1 = p01, p11.
    CBezSurf(const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11, const CString& name);
    // (The whole net by rows with degree lists: see the NURBS conversions.)
    // The same from a matrix of rows; a row or point missing raises the
    // invalid-argument exception.
    CBezSurf(const CObArray& rows, const CByteArray& du, const CByteArray& dv, const CObArray* loops,
             const CString& name);
    // Copies of nu x nv patches (index iu + iv x nu).
    CBezSurf(const CPatch* patches, int nu, int nv, const double* knotsU, const double* knotsV, const CObArray* loops,
             const CString& name);
    // The ruled surface between two spline curves over the segments of the
    // shorter one; an argument that is no spline curve gives no patches.
    CBezSurf(const CGeo& c1, const CGeo& c2, const CString& name);
    // The planar face over a closed polygon: the patch is the polygon's box
    // in its fitted plane, u and v are lengths from the box corner and the
    // polygon is the loop.
    CBezSurf(const CVertexArray& polygon, const CString& name);
    // The frame of the planar faces: toPlane moves the plane's point to the
    // origin, turns the plane's normal onto z and flattens; toWorld turns
    // back. The in-plane x axis is unit(a x n) with a = unit(n x d), or a =
    // VEC_Y (VEC_X for a normal along VEC_Y) when d is parallel to n.
    static void PlanarFrame(const CPlane& plane, const CVektor& d, CTransMatrix& toPlane, CTransMatrix& toWorld);
    // The surface of revolution of a profile about the axis record
    // (orientation 1: u around the axis, 2: u along the profile; others
    // give no patches): cubic arcs scaled by each profile point's distance
    // from the axis (at least 1e-6) and its height along it.
    CBezSurf(const CSpline& profile, const CRevolveAxis& axis, const CString& name);
    // The sphere about the centre: the half circle short of the axis by
    // 0.001 of the radius at both ends, revolved about the x axis.
    CBezSurf(const CVertex& centre, double r, const CString& name);
    // Straight cylinder sections of radius r along the path's spans: linear
    // along the path, cubic around.
    CBezSurf(const CSpline& path, double r, const CString& name);
    // The planar face from a plane, a reference direction and a boundary
    // curve (or group array of curves) in the plane: one bilinear patch over
    // the boundary's box in the plane widened by 1 on every side, u and v in
    // [0, 1], the boundary as its trim loop (AddTrimCurves).
    CBezSurf(const CPlane& plane, const CVertex& direction, const CGeo& boundary, const CString& name);
    // A cubic transition across the gap between side (side & 3) of a and the
    // start side of the same kind of b. Edges closer than TRANSITION_GAP are
    // first pulled back into a and b by that length along their cross
    // tangents (written into a and b).
    static constexpr double TRANSITION_GAP = 0.01;
    CBezSurf(CBezSurf& a, CBezSurf& b, int side, const CString& name);
    // Glues other to a side (SIDE_U_END, ...): 1 when the grids match along
    // it and the edges meet within TRANSITION_GAP at every breakpoint; knots
    // become uniform and the loop the rectangle. 0 changes nothing.
    int AppendSurface(const CBezSurf& other, int side);
    // Appends along the side a cubic transition "Intersurf" from the side's
    // control points to those of the curve (one per boundary point, as the
    // end tangents); boundary points within TRANSITION_GAP of the curve are
    // pulled back first. Nothing when the counts differ or every boundary
    // point already touches the curve.
    void AddTransitionToCurve(const CCseg& curve, const CVektor* endTangents, int side);
    // A new surface (owned by the caller): a copy, extended along the side
    // by its mirror image in the plane, reversed in u.
    CBezSurf* JoinMirrored(const CPlane& plane, int side) const;

    void Serialize(CArchive& ar) override;

    // ---- patches (indices not validated unless stated) ----
    CPatch* GetPatch(int i) const { return &m_pPatches[i]; }
    CPatch* GetPatchAt(int iu, int iv) const { return &m_pPatches[iu + iv * m_nU]; }
    // The patch whose spans hold (u, v) and the local parameters; a
    // parameter on an inner breakpoint belongs to the patch that starts
    // there. Null for a surface without patches.
    CPatch* FindPatch(double u, double v, double* s, double* t) const;
    CPatch* FindPatch(const double* uv, double* s, double* t) const;
    CPatch* PatchAt(const double* uv) const;
    // Patch i along a side of the grid (side codes of CPatch); null when
    // the index lies outside the patch array.
    CPatch* GetSidePatch(int side, int i) const;
    CVertex GetControlPoint(int i, int column, int row) const;
    void SetControlPoint(int i, int column, int row, const CVertex& p);
    void SetControlPointAt(int iu, int iv, int column, int row, const CVertex& p);
    CVertex* ControlPointPtr(int i, int column, int row);
    int GetPatchDegreeU(int iu, int iv) const;
    int GetPatchDegreeV(int iu, int iv) const;
    // Sum of the patches' point counts (shared points in each patch).
    int CountPatchPoints() const;
    // Over all patches; the outputs stay unchanged without patches.
    void GetZRange(double& zmin, double& zmax) const;

    // ---- grid degrees ----
    // The highest u (v) degree of all patches; 0 without patches.
    int GetOrderU() const override;
    int GetOrderV() const override;
    int GetColumnMaxDegreeU(int iu) const;
    int GetRowMaxDegreeV(int iv) const;
    // Sum of the v degrees over patch column iu, of the u degrees over
    // patch row iv.
    int GetColumnDegreeSumV(int iu) const;
    int GetRowDegreeSumU(int iv) const;

    // ---- control nets (new results owned by the caller) ----
    // The u degrees of patch row iv, the v degrees of patch column iu.
    CByteArray* NewDegreeRowU(int iv) const;
    CByteArray* NewDegreeColumnV(int iu) const;
    // The whole net, shared borders once, in one block (FreeRowArray); null
    // for a grid without patches or whose degrees are not regular (a u
    // count that depends on more than the column, a v count on more than
    // the row).
    CVertex** NewControlNet() const override;
    // The points along v at net column j of patch column iu (j < 0 counts
    // from the patch's end), through all patch rows, shared points once.
    CVertexArray* NewControlRow(int iu, int j) const;
    // The points along u at net row j of patch row iv.
    CVertexArray* NewControlRowU(int iv, int j) const;
    // Every distinct net row along u; null for a grid that is not regular.
    CVertexMatrix* NewControlMatrix() const;
    // Bezier chains through patches first .. last of a patch row (column)
    // at net row (column) j.
    CCseg* IsoCurveSegment(int iv, int first, int last, int j) const;
    CCseg* IsoCurveSegmentV(int iu, int first, int last, int j) const;

    // ---- grid checks ----
    void UpdateClosedU() override;
    void UpdateClosedV() override;
    // 1 when every shared border matches within BORDER_TOL (only at its
    // ends between patches of different degrees), else 0.
    int CheckPatchContinuity() const;
    void DebugPrintCounts() const;

    // ---- knots ----
    void ResetKnotsU() override;
    void ResetKnotsV() override;
    int GetKnotCountU() const override;
    int GetKnotCountV() const override;

    // ---- CGeo slots ----
    int IsBezSurf() const override;
    // The CSurface box, else the union of the patches' control boxes.
    CBox3D GetBoundingBox() const override;
    // Area-weighted centroid of the patches' corner triangles.
    CVertex GetCentroid() const override;
    // A new copy; the tolerance is not used.
    CGeo* ToBezier(double tolerance) const override;
    // Bodies of the mesh and display code.
    void UpdateDisplayCache() override;
    void Triangulate(const CTriParams& params) override;
    void DrawControlNet(CDrawParams* params) override;
    void CutByPlanes(const CVertexArray& points, const CVektor& normal) override;
    void DrawRegion(double u0, double v0, double u1, double v1, int withStart, CDC3D* dc) override;
    void DrawIsoLineU(double u, double v0, double v1, int withStart, CDC3D* dc) override;
    void DrawIsoLineV(double v, double u0, double u1, int withStart, CDC3D* dc) override;

    // ---- evaluation (global parameters) ----
    CVertex PointAt(double u, double v) const override;
    CVertex PointAtFast(double u, double v) const override;
    CVektor DerivativeUInSpan(double u, double v, int iu, int iv) const override;
    CVektor DerivativeU(double u, double v) const override;
    CVektor DerivativeVInSpan(double u, double v, int iu, int iv) const override;
    CVektor DerivativeV(double u, double v) const override;
    // a b times the derivative along d, in the patch into which d points
    // from a breakpoint (a, b the span lengths).
    CVektor DirectionalDerivative(double u, double v, const double* direction) const override;
    CVektor DirectionalDerivativeInPatch(double u, double v, const double* direction, int iu, int iv) const;
    CVektor NormalInSpan(double u, double v, int iu, int iv) const override;
    CVektor Normal(double u, double v) const override;
    void TangentFrame(double u, double v, CVektor out[3]) const override;
    void SecondDerivatives(double u, double v, CVektor out[5]) const override;
    void DerivativesU(double u, double v, CVektor out[2]) const override;
    void DerivativesV(double u, double v, CVektor out[2]) const override;
    double GaussianCurvatureAt(const double* uv) const;
    // Unit normal at (u, v) meant to combine the patches meeting on an
    // inner breakpoint; it sums normals of the patch that holds (u, v).
    CVektor NormalAtKnot(double u, double v) const;
    // At fixed u, the v at which a circle of radius R touching the plane
    // x = 0 also touches the surface, searched from uv; points[0] is the
    // touch point on the plane, points[1] the one on the surface. Answers
    // the final (u, v) in uvOut.
    void SolveFilletContactV(double* uvOut, double radius, const double* uv, CVertex points[2]) const;

    // ---- editing (BezSurfEdit.cpp) ----
    // Knot insertion by subdivision: nothing at a breakpoint (KNOT_TOL) or
    // outside the open parameter range; the loops keep their values.
    void SplitPatchColumnsAt(double u);
    void SplitPatchRowsAt(double v);
    // On a surface closed in that direction: u (v) becomes the seam, the
    // grid is rotated and the loops are carried to the new parameters.
    void InsertKnotU(double u) override;
    void InsertKnotV(double v) override;
    // Writes net column j (j < 0 from the end) of patch column iu through
    // all patch rows, and the neighbour column that shares it; answers the
    // running index into points. Too few points raise the invalid-argument
    // exception.
    int SetControlColumn(int iu, int j, const CVertexArray& points);
    // Writes net row i of patch row iv across all patch columns; answers iv.
    int SetControlRow(int iv, int i, const CVertexArray& points);
    void ReverseU() override;
    void ReverseV() override;
    // A copy whose patches hold power-basis coefficients (owned by the
    // caller).
    CBezSurf* ToPowerBasis() const;
    void SnapEdgeToPlane(const CPlane* plane, int side) override;
    void Transform(const CTransMatrix& m) override;
    // The corner-quadrilateral centroid of the patch with the smallest
    // signed distance from other; ORIGIN without patches.
    CVertex GetClosestPointTo(const CGeo& other) const override;
    // Signed volume between the surface and the plane z = 0.
    double GetRevolvedVolume() const override;
    // On a power-basis surface with span parameters: the volume over the
    // part of the domain between the lower and the upper parameter polyline.
    double GetVolumeBetween(int n1, const CVertex* lower, int n2, const CVertex* upper) const;
    // Cuts the surface back in v to the plane (start's y is the chains'
    // start parameter) and rebuilds it with uniform knots and the rectangle
    // loop.
    void CutAtPlaneV(const CPlane& plane, const CVertex& start);

    // ---- curves and wraps (SurfaceTrace.cpp; new results owned by the caller) ----
    // The 3D chain along the straight parameter segment from (au, av) to
    // (bu, bv): an exact iso curve when u (or v) is constant within
    // TRACE_TOL, else cubic pieces between densified parameter points; null
    // when both ends coincide within TRACE_TOL.
    static constexpr double TRACE_TOL = 1e-6;
    CCseg* TraceParamCurve(double au, double av, double bu, double bv, double tolerance) const;
    // The polyline traced in monotone runs and joined; null when no run
    // gave a curve.
    CCseg* TraceLoopCurve(const CVertexArray& polyline, double tolerance) const;

    // ---- plane cuts as curves ----
    // The cut line (u, v points; new, the caller's) of the plane through the
    // surface that holds the point nearest to ref (the first wins a tie);
    // null when the plane misses. Stores the cut series.
    CVertexArray* NearestPlaneCutLine(const CPlane& plane, const CVertex& ref);
    // That line traced as a curve; null when the plane misses.
    CCseg* PlaneCutCurves(const CPlane& plane, const CVertex& ref, double tolerance);
    // The origin-nearest cut as one cubic per u span between the cut's
    // points on u breakpoints; null with fewer than two of them.
    CCseg* PlaneCutCubicChain(const CPlane& plane);
    // The same chain through the parameter points on u breakpoints, with a
    // plane of its own at each joint; sized from those points.
    CCseg* PlaneCutKnotChain(const CVertex* points, int count) const;
    // Wraps a surface designed unrolled (x along the circumference, y the
    // distance from the axis) around a roll of radius r, loops included.
    void WrapAroundRoll(double r);
    // Splits patch columns (rows) whose x extent exceeds limit x r, until
    // none does.
    void SplitForWrap(double r, double limit);
    // Raises to degree 3 the directions of patches that are curved enough
    // in x (a line of x extent above WRAP_STRAIGHT_EXTENT).
    static constexpr double WRAP_STRAIGHT_EXTENT = 0.1;
    void RaiseCurvedToCubic();
    void WrapPatches(double r);
    // Every loop point carried from the unrolled copy onto this wrapped
    // surface.
    void WrapTrimLoops(const CBezSurf& unrolled, double r);
    // The largest distance above tolerance between the wrapped surface and
    // the wrapped points of its unrolled copy (0 when all lie within).
    double CheckWrap(const CBezSurf& unrolled, double r, double tolerance) const;
    // The cubic fillet arc of radius R between the plane x = 0 and the
    // surface along v at the fixed u: points[0] on the plane, points[3] on
    // the surface; answers (u, v, 0), or (-1, -1, 0) with the points
    // untouched when the offset centre does not reach x = R within one
    // v range's length beyond the range.
    CVertex FilletArcToPlaneX(double* uvOut, double R, double u, CVertex points[4]) const;
    // count points (x, area, 0) from x = 0 to the x of the surface's last
    // corner: the area between the surface and the height of that corner
    // per unit of x, summed over strips of the patch columns (new, owned
    // by the caller).
    CVertexArray* NewSectionDistribution(int count) const;

    // ---- net operations (BezSurfNet.cpp) ----
    void ElevateColumnDegreeU(int iu, int d);
    void ElevateRowDegreeV(int iv, int d);
    void ElevateToMaxDegree();
    void UnifyPatchDegrees();
    void ElevateColumnsToMaxU();
    void ElevateRowsToMaxV();
    void ReduceDegree() override;
    void SwapUV();
    // On a power-basis copy: the coefficients refer to the offsets from the
    // span starts instead of the local parameters.
    void ScalePowerBasisToSpans();
    void ToDerivativeNetsU();
    void ToDerivativeNetsV();
    void ToNormalNets();
    // z of every control point becomes its signed distance from the line.
    void MapDistanceFromLine(const CLine& line, const CVektor& direction) override;
    // Makes the first patch row tangent-continuous along u at its joints.
    void AlignRowJoints();
    int TrimToRect(double ua, double va, double ub, double vb) override;
    void CropToTrimLoops() override;
    // Makes the patches that meet at grid corner (a, b) tangent-continuous
    // there by moving the inner corner points of the patches that flags
    // select (CORNER_UR, CORNER_UL, CORNER_LL, CORNER_LR) along the fitted
    // tangent plane's normal; the edge points next to the corner are
    // projected onto that plane. Answers the number of selected patches
    // that exist; below 2 nothing changes.
    enum CornerPatch { CORNER_UR = 1, CORNER_UL = 2, CORNER_LL = 4, CORNER_LR = 8 };
    int FitCornerTangentPlane(int a, int b, int flags);

    // ---- joints and the start edge of a roll segment (BezSurfStartEdge.cpp) ----
    // Raises the degree across (v) to 3 and, in each of the four control
    // rows, puts the control points on both sides of every u patch joint on
    // one line through the joint point, so that neighbouring patches meet
    // tangentially (legs keep their lengths).
    void AlignPatchJoints();
    // Replaces the sharp edge between a wrapped segment surface and its
    // start plane x = 0 by a rolling-ball fillet of radius w: a strip
    // "Bezsurf" of one cubic patch across per u patch, joined with a
    // transition to the surface cut back behind the fillet's touching line.
    // Nothing changes when no fillet arc can be found.
    void RoundStartEdge(double w);
    // Appends along the v start the ruled surface "Rollersurf" between the
    // v-start edge and its copy flattened onto the line x = 0, y = r (each
    // control point keeps its z, lowered to at least 0.1 below its
    // predecessor's).
    void AddStartFace(double r);

    // ---- plane section cut (BezSurfCut.cpp) ----
    // For a surface moved so that the cutting plane is z = 0: the point
    // (u, v, 0) of the section nearest along the steepest descent from uv,
    // in the patch that holds uv, and the unit direction (du, dv, 0) of the
    // level line z = const at uv (global parameters).
    CVertex ProjectToCut(const CVertex& uv) const;
    CVektor CutDirectionAt(const CVertex& uv) const;

private:
    // Builds the patch array of the present count (uninitialised patches).
    void AllocatePatches();
    // The net column / row d of a patch (d < 0 counts from the end).
    static int NetIndex(int j, int count) { return j < 0 ? j + count : j; }
    bool IsRegularGrid() const;
    // The Bezier chain through patches first .. last of patch row (alongU)
    // or column line at net row (column) j.
    CCseg* NewIsoChain(int line, int first, int last, int j, bool alongU) const;
    // The patch of spans (iu, iv), the local parameters of (u, v) there and
    // the divisors of first derivatives a and b (the span lengths of an
    // explicit knot vector, 1 for a uniform one).
    struct SpanPoint {
        const CPatch* patch;
        double s;
        double t;
        double a;
        double b;
    };
    SpanPoint Locate(double u, double v, int iu, int iv) const;
    SpanPoint Locate(double u, double v) const;
    // The editing operations of both directions (columns / u when the flag
    // is set, rows / v otherwise).
    void SplitPatchLinesAt(bool columns, double x);
    void MoveSeamTo(bool inU, double x);
    int SetControlLine(bool column, int line, int j, const CVertexArray& points);

    // The cubic chain through the points on u breakpoints; the inner points
    // come from patches snapped to the fixed plane, or, when null, to a
    // plane of each joint.
    CCseg* KnotChain(const CVertex* points, int count, const CPlane* fixedPlane) const;

    std::unique_ptr<CPatch[]> m_pPatches;
};

// A new surface (owned by the caller): a copy of the surface extended along
// the side by a transition "Intersurf2" and a copy of other, which must be a
// Bezier surface (null otherwise). The caller's surfaces stay unchanged.
CBezSurf* JoinSurfacesWithTransition(const CBezSurf& surface, const CGeo& other, int side);
// The fold repair of a fillet strip (one patch row of four control rows:
// row 0 the touching line on the surface, row 3 the foot line on x = 0):
// where row 0 runs back against the foot line it is cut where it first
// reaches its end height and led straight to its end point, the corner
// rounded by at most 0.1 w; row 1 is bridged over the same range when it
// folds too. The strip keeps one patch per u patch. Answers 1 when row 0
// was repaired (BezSurfStartEdge.cpp).
int RepairFilletStripFold(CBezSurf& strip, double w);
// The box [-a, a] x [-b, b] x [-c, c] as the unfolded grid "WUERFEL".
CBezSurf* NewCubeSurface(double a, double b, double c);
// The ruled surface "Tube" between the circle about the centre and its copy
// raised by the height.
CBezSurf* MakeTube(const CVertex& centre, double radius, double height);
// An arrow of length a along the x axis: a shaft of radius 0.05 a up to
// 0.7 a and a cone head of radius 0.1 a to the tip.
CBezSurf* NewArrowSurface(double a, const CString& name);
// The polygon with its corners rounded by r, extruded by h along z ("Rbox").
CBezSurf* NewRboxSurface(const CVertexArray& polygon, double r, double h);
