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
#include "geometry/CLine.h"

#include <memory>

class CByteArray;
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

    std::unique_ptr<CPatch[]> m_pPatches;
};
