// CPatch: one tensor-product Bezier patch of a CBezSurf.
//
// The control net holds v count rows of u count points; point (column,
// row) = (u index, v index), row 0 is the v = 0 edge and column 0 the
// u = 0 edge. Row pointers and points live in one block (AllocRowArray), so
// the net is copied, read and written as one run of points, row after row.
// Counts of 0 mean an empty patch without a net. The evaluation works on
// fixed buffers of MAX_COUNT points, so a count never exceeds 17 (degree 16).
//
// Evaluation takes local parameters (s, t) in [0, 1]; outside that range
// the polynomials extrapolate.
//
// Archive record (schema 0, fixed): BYTE v count, BYTE u count, then
// v count x u count points of three doubles, row 0 first. Loading accepts
// counts 1 .. 17 and finite points only and leaves the patch unchanged when
// the record is bad.
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"
#include "geometry/core/NumericHelpers.h"
#include "platform/CObject.h"

#include <memory>

class CArchive;
class CCseg;
class CDC3D;
class CGeo;
class CPlane;
class CSpline;
class CTransMatrix;
class CVertexArray;
class CVertexMatrix;

// Side codes of a patch line (SideIndex) and of the patch grid
// (CBezSurf::GetSidePatch): bit 1 a u-side (a column), bit 2 a v-side (a
// row), bit 4 the start side, bit 8 the line one step inside.
enum PatchSideBits {
    PATCH_SIDE_U = 1,
    PATCH_SIDE_V = 2,
    PATCH_SIDE_START = 4,
    PATCH_SIDE_INNER = 8
};

class CPatch : public CObject {
    DECLARE_SERIAL(CPatch)

public:
    // Largest point count in either direction (degree 16).
    static constexpr int MAX_COUNT = CBinomialTable::MaxOrder;

    CPatch();
    // Counts set, net allocated, points not initialised.
    CPatch(int uCount, int vCount);
    CPatch(const CPatch& other);
    // Counts du + 1 and dv + 1; row r from the first du + 1 points of rows[r].
    CPatch(const CVertex* const* rows, int du, int dv);
    // Row r from rows[vOffset + r] starting at point uOffset.
    CPatch(const CVertex* const* rows, int uOffset, int vOffset, int du, int dv);
    CPatch(const CVertexMatrix& rows, int uOffset, int vOffset, int du, int dv);
    // From the first segments of four curves: row 0, last row, column 0,
    // last column; cubic in a direction where one of its curves is curved,
    // else linear; inner points by zero twist (BezSurfBuild.cpp).
    explicit CPatch(const CSpline* const curves[4]);
    // The same with four cross curves that correct the inner points.
    CPatch(const CSpline* const boundary[4], const CSpline* const cross[4]);
    CPatch& operator=(const CPatch& other);
    ~CPatch() override;

    void Serialize(CArchive& ar) override;

    // Frees the net and allocates one of vCount rows of uCount points (not
    // initialised); counts of 0 give the empty patch. A count outside
    // 0 .. MAX_COUNT raises the invalid-argument exception.
    void Allocate(int uCount, int vCount);

    // ---- access (indices not validated) ----
    CVertex GetControlPoint(int column, int row) const { return m_pNet.get()[row][column]; }
    void SetControlPoint(int column, int row, const CVertex& p) { m_pNet.get()[row][column] = p; }
    CVertex* ControlPointPtr(int column, int row) { return &m_pNet.get()[row][column]; }
    // The rows of the net (null for an empty patch).
    const CVertex* const* GetNet() const { return m_pNet.get(); }
    int GetCountU() const { return m_CountU; }
    int GetCountV() const { return m_CountV; }
    int GetDegreeU() const { return m_CountU - 1; }
    int GetDegreeV() const { return m_CountV - 1; }
    int GetPointCount() const { return m_CountU * m_CountV; }

    // 1 and the position of point j along the side line (see the side
    // codes); 0 and no position when j lies outside the line.
    int SideIndex(int side, int j, int& column, int& row) const;
    // The point j of the side line (side without the inner bit); the origin
    // when j lies outside.
    CVertex GetSidePoint(int side, int j) const;
    // Side point j minus the point j of the line one step inside: the
    // outward cross-boundary direction.
    CVektor GetSideTangent(int side, int j) const;
    // Control point number index on one edge of the net by side code (1 the
    // u-end column, 5 the u-start column, 2 the v-end row, 6 the v-start
    // row; the index counts along the edge); the origin outside the net
    // (BezSurfStartEdge.cpp).
    CVertex GetCorner(int side, int index) const;

    CBox3D GetControlBox() const;
    // CBox3D::ClipSegment of the segment against the control box.
    int ControlBoxClipsSegment(const CGeo& segment) const;
    // Smallest and largest z of the control points.
    void GetZRange(double& zmin, double& zmax) const;
    // Centroid and area of the two corner triangles (P00, P10, P11) and
    // (P00, P11, P01); a patch of almost no area answers P00.
    void ApproxCentroid(CVertex& centroid, double& area) const;

    // ---- evaluation (local parameters) ----
    CVertex PointAt(double s, double t) const;
    // PointAt that reads the edge rows and columns directly within 1e-4 of
    // an edge (the display and triangulation loops).
    CVertex PointAtSnapped(double s, double t) const;
    CVektor DerivativeU(double s, double t) const;
    CVektor DerivativeV(double s, double t) const;
    // d[0] S_s + d[1] S_t.
    CVektor DirectionalDerivative(double s, double t, const double* d) const;
    CVektor UnitNormal(double s, double t) const;
    // out = S_s, S_t, unit normal.
    void TangentFrame(double s, double t, CVektor out[3]) const;
    // out = S_s, S_t, S_ss, S_st, S_tt.
    void SecondDerivatives(double s, double t, CVektor out[5]) const;
    // out = S_s, S_ss and S_t, S_tt.
    void DerivativesU(double s, double t, CVektor out[2]) const;
    void DerivativesV(double s, double t, CVektor out[2]) const;
    double MinPrincipalCurvature(double s, double t) const;
    double MaxPrincipalCurvature(double s, double t) const;
    double GaussianCurvature(double s, double t) const;
    // Iso curves as new one-segment Bezier chains (owned by the caller):
    // along u at t = x, along v at s = x.
    CCseg* IsoCurveAtV(double x) const;
    CCseg* IsoCurveAtU(double x) const;

    // ---- drawing along parameter lines (local parameters; display code) ----
    // The segment from (a, c) to (b, d): one LineTo3D to its end when the
    // patch is bilinear, else 1 + int(10 max(|b - a|, |d - c|)) equal steps,
    // each followed by a LineTo3D.
    void DrawSegment(double a, double c, double b, double d, CDC3D* dc) const;
    // The iso line at local u from v0 to v1 (one LineTo3D when the patch is
    // linear in v, else 1 + int(10 |v1 - v0|) steps); DrawIsoLineV likewise
    // at local v along u.
    void DrawIsoLineU(double u, double v0, double v1, CDC3D* dc) const;
    void DrawIsoLineV(double v, double u0, double u1, CDC3D* dc) const;
    // The same points appended to out at index (which advances), the start
    // point first when withStart is set.
    void CollectSegment(double a, double c, double b, double d, int withStart, CVertexArray& out, int& index) const;
    void CollectIsoLineU(double u, double v0, double v1, int withStart, CVertexArray& out, int& index) const;
    void CollectIsoLineV(double v, double u0, double u1, int withStart, CVertexArray& out, int& index) const;

    // The local parameters (u, v, 0) of the patch point nearest to target,
    // by damped steps in the tangent frame from start, clamped to [0, 1].
    CVertex ProjectPoint(const CVertex& target, const CVertex& start) const;

    // ---- editing of the net (BezSurfEdit.cpp) ----
    // Point j along the side line (side & 7, addressed as SideIndex does);
    // nothing when j lies outside the line.
    void SetSidePoint(int side, int j, const CVertex& p);
    // De Casteljau subdivision at local t: left / lower hold the part
    // [0, t], right / upper the part [t, 1], both of this degree.
    void SplitU(double t, CPatch& left, CPatch& right) const;
    void SplitV(double t, CPatch& lower, CPatch& upper) const;
    // The point order of every row (column) reversed.
    void ReverseU();
    void ReverseV();
    // Exchanges the counts and nets of two patches.
    static void Swap(CPatch& a, CPatch& b);
    // The net holds power-basis coefficients (column i, row j: the
    // coefficient of s^i t^j) over a du x dv box; afterwards the Bezier
    // points of the same polynomial over the unit square.
    void FromPowerBasis(double du, double dv);
    // Bezier points become the power-basis coefficients on the unit square.
    void ToPowerBasis();
    void Transform(const CTransMatrix& m);
    // Fits the side (SIDE_U_END, SIDE_U_START, SIDE_V_END, SIDE_V_START)
    // onto the plane line by line: a straight line ends on the plane, a
    // crossing curved line is trimmed at the plane, a curved line short of
    // it has its end point moved along its end tangent onto the plane.
    void SnapEdgeToPlane(const CPlane* plane, int side);
    // On a power-basis patch: the integral of z (x_s y_t - x_t y_s) over
    // s in [s0, s1], t between the line (s0, t0)-(s1, t2) and the line
    // (s0, t1)-(s1, t3). The whole patch is (0, 0, 1, 1, 0, 1).
    double VolumeIntegral(double s0, double t0, double t1, double s1, double t2, double t3) const;
    double MeanCurvature(double s, double t) const;

    // Wraps a patch designed unrolled around a roll of radius r (degree 2
    // directions are raised to 3 first; SurfaceTrace.cpp).
    void WrapAroundRoll(double r);
    // Replaces a patch of degree 1 to 3 in u and v designed unrolled by a
    // bicubic approximation of its image wrapped onto radius r: fitted
    // boundary curves (mode 1: the end columns as circular arcs in the
    // xy plane, mode 2 and above: the last column only) and inner points
    // from the wrapped cross-boundary tangents. Other degrees, or an end
    // column turning by more than one cubic arc holds, leave the patch.
    void WrapAroundRollByFit(double r, int mode);
    // The four inner points of a patch with at least 4 x 4 points from four
    // cross-boundary tangent curves (row 0, last row, column 0, last
    // column), scaled to the lengths of the boundary polygons.
    void SetInnerPointsFromCrossTangents(const CSpline* const curves[4]);

    // ---- net operations (BezSurfNet.cpp) ----
    // Raise the u (v) degree to d; nothing when the degree is already d or
    // more. The surface stays the same.
    void ElevateDegreeU(int d);
    void ElevateDegreeV(int d);
    // Lowers each direction to the least degree that represents the net
    // exactly (relative tolerance on the forward differences); never raises.
    void ReduceDegree();
    // Counts exchanged, new point (j, i) = old point (i, j).
    void Transpose();
    // Coefficient (i, j) of a power-basis net times a^i b^j.
    void ScalePowerCoefficients(double a, double b);
    // The hodograph nets in u and in v.
    void ToDerivativeNetU();
    void ToDerivativeNetV();
    // The net of S_s x S_t (degrees 2m - 1 and 2n - 1); unchanged when a
    // degree is above MAX_NORMAL_NET_DEGREE, whose normal net the binomial
    // table cannot form.
    static constexpr int MAX_NORMAL_NET_DEGREE = 8;
    void ToNormalNet();
    // Every point of the chosen net line moves to where the line through it
    // and its partner on the neighbouring line meets the plane (side bits
    // as SideIndex; with PATCH_SIDE_INNER the inner line moves).
    void SnapEdgeLineToPlane(const CPlane& plane, int side);

private:
    struct NetDeleter {
        void operator()(CVertex** p) const { FreeRowArray(p); }
    };

    void CopyRows(const CVertex* const* rows, int uOffset, int vOffset);
    // The control points of the curve along u at t (u count points; the
    // edge row within 1e-6 of an edge) and of the curve along v at s
    // (v count points; the edge column within snap of an edge).
    void PointsAlongUAt(double t, CVertex* out) const;
    void PointsAlongVAt(double s, double snap, CVertex* out) const;
    // Adds to the zero-twist inner points of a bicubic patch the
    // corrections of four cubic cross curves (first segments used).
    void AddCrossCorrections(const CCseg* const cross[4]);
    // Curvature terms of SecondDerivatives (see the source).
    // normalLength, when given, receives |S_s x S_t|.
    void CurvatureTerms(double s, double t, double& o, double& b, double& c, double* normalLength = nullptr) const;

    BYTE m_CountU = 0;
    BYTE m_CountV = 0;
    std::unique_ptr<CVertex*, NetDeleter> m_pNet;
};

// Reads count patch objects (count checked against the bytes left) into a
// new array. Each must be a new CPatch object; it is copied into the array,
// deleted, and released from the archive's object map, so that a later
// back-reference to it raises the archive exception.
std::unique_ptr<CPatch[]> ReadPatchObjects(CArchive& ar, int count);
