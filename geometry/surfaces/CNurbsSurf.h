// CNurbsSurf: the rational B-spline surface (NURBS surface).
//
// Orders kU, kV (degree + 1, at most 16) and the span counts m_nU, m_nV of
// the two clamped knot vectors (zero-length spans included) fix the net:
// mV = nV + kV - 1 rows of mU = nU + kU - 1 points; point (i, j), row j
// and column i, is the control point of u index i and v index j. Span
// (iu, iv) is influenced by the points of u index iu .. iu + kU - 1 and v
// index iv .. iv + kV - 1. Weights, when held, lie out like the net; no
// weight rows means every weight is 1.0 and the surface is polynomial.
//
// Both nets are row arrays of one block each (AllocRowArray) owned by the
// surface. Evaluation uses fixed buffers on the stack and never allocates.
// Derivatives of a rational surface follow the quotient rule (they are the
// derivatives of the surface itself, not of its projected net).
//
// Archive (schema 0, versionable): the CSurface record, WORD kU, WORD kV,
// BYTE flag 1, BYTE flag 2, the mV x mU points (three doubles each), then,
// for a rational surface only, mV x mU weights. Loading checks the orders
// (1 .. 16), that the knot vectors carry these orders and the span counts,
// that the patch count is nU x nV, the size of the net against the bytes
// left and that every number is finite; a bad record raises the archive
// exception and leaves the surface as it was.
#pragma once

#include "CSurface.h"
#include "geometry/core/NumericHelpers.h"

#include <functional>
#include <memory>

class CBezSurf;
class CCnurb;
class CDoubleArray;
class CObArray;
class CRevolveAxis;
class CSpline;

class CNurbsSurf : public CSurface {
    DECLARE_SERIAL(CNurbsSurf)

public:
    // Weights within this of 1.0 count as 1 (UpdateRationalFlag).
    static constexpr double UNIT_WEIGHT_TOL = 1e-6;
    // End points (and weights) this close make a direction closed.
    static constexpr double CLOSED_TOL = 1e-6;
    // Largest order in either direction.
    static constexpr int MAX_ORDER = CKnotenvektor::MAX_ORDER;
    // Distance below which CheckControlNet separates neighbouring points,
    // and the distance that it gives them.
    static constexpr double NET_SEPARATION = 0.001;
    // Tolerance of the Bezier form that the plane cuts work on.
    static constexpr double CUT_BEZIER_TOL = 0.01;

    // Row arrays of one block each.
    struct RowDeleter {
        void operator()(void* p) const { FreeRowArray(p); }
    };
    using PointRows = std::unique_ptr<CVertex*, RowDeleter>;
    using WeightRows = std::unique_ptr<double*, RowDeleter>;

    WORD m_OrderU = 0;
    WORD m_OrderV = 0;
    // Copied and stored; no operation reads them.
    BYTE m_Flag1 = 0;
    BYTE m_Flag2 = 0;
    WeightRows m_ppWeights; // null: every weight is 1.0
    PointRows m_ppPoints;

    // ---- construction ----
    CNurbsSurf();
    CNurbsSurf(const CNurbsSurf& other);
    CNurbsSurf& operator=(const CNurbsSurf& other);
    // nU, nV spans of orders kU, kV; nU + 2kU - 1 u knots and nV + 2kV - 1
    // v knots; mV rows of mU weights (or null) and of points; loops (null:
    // the knot rectangle) and name. The caller guarantees the sizes.
    CNurbsSurf(int nU, int nV, int kU, int kV, const double* knotsU, const double* knotsV,
               const double* const* weights, const double* const* points, const CObArray* loops,
               const CString& name);
    // The same from knot arrays and the rows of the net as CVertexArray
    // objects (all of the first row's length); no rows raise the
    // invalid-argument exception.
    CNurbsSurf(int kU, int kV, const CDoubleArray& knotsU, const CDoubleArray& knotsV, double** weights,
               const CObArray& rows, const CObArray* loops, const CString& name);
    // The Bezier surface in NURBS form: every patch raised to the highest
    // degrees, inner breakpoints of multiplicity degree.
    explicit CNurbsSurf(const CBezSurf& bezier);
    // The ruled surface between two CCnurb curves of the same order, knots
    // and point count (u along the curves, v linear from c1 to c2).
    CNurbsSurf(const CGeo& c1, const CGeo& c2, const CString& name);
    // The surface of revolution of a CCnurb profile (exact circle arcs).
    CNurbsSurf(const CSpline& profile, const CRevolveAxis& axis, const CString& name);
    // The CCnurb curve swept along the vector d (x, y, z of the point).
    CNurbsSurf(const CSpline& curve, const CVertex& d, const CString& name);
    ~CNurbsSurf() override;

    void Serialize(CArchive& ar) override;

    // ---- net ----
    int GetPointCountU() const { return m_nU + m_OrderU - 1; }
    int GetPointCountV() const { return m_nV + m_OrderV - 1; }
    CVertex GetControlPoint(int column, int row) const { return m_ppPoints.get()[row][column]; }
    // 1.0 without weight rows.
    double GetWeight(int column, int row) const { return m_ppWeights ? m_ppWeights.get()[row][column] : 1.0; }
    void AllocateNet() { AllocateNetOfSize(GetPointCountU(), GetPointCountV()); }
    // New point rows; new weight rows when rational, else none.
    void AllocateNetOfSize(int columns, int rows);
    void FreeNets();
    void FreePointRows() { m_ppPoints.reset(); }
    void FreeWeightRows() { m_ppWeights.reset(); }
    // Keeps the weight rows only when a weight differs from 1.0.
    void UpdateRationalFlag();
    // A copy of the weight rows (null without), owned by the caller
    // (FreeRowArray).
    double** NewWeightNet() const;
    // Moves points that lie closer than NET_SEPARATION to a neighbour in
    // their row or column apart along the net; returns 1.
    int CheckControlNet();

    // ---- editing; the shape stays ----
    // Inserts x[j] r[j] times (negative counts as 0) in u (direction 1) or
    // v (any other); the caches are left alone.
    int InsertKnots(const double* x, const int* r, int m, int direction);
    void InsertKnotToMultiplicityU(double x, int m);
    void InsertKnotToMultiplicityV(double x, int m);
    // Clamps both ends of both directions (full end multiplicity); the
    // surface and the counts stay. The caches are left alone.
    void ClampEnds();

    // ---- evaluation ----
    CVertex PolynomialPointAt(double u, double v) const;
    CVertex RationalPointAt(double u, double v) const;
    // The mixed partial derivative of order (ku, kv) in the spans found
    // for (u, v), or in (iu, iv).
    CVektor PartialDerivativeAt(double u, double v, int ku, int kv) const;
    CVektor PartialDerivative(double u, double v, int iu, int iv, int ku, int kv) const;
    // Derivatives of the weighted net A(k, l) and of the weights W(k, l)
    // for k <= du, l <= dv (rows of dv + 1 entries).
    void HomogeneousDerivatives(double u, double v, int iu, int iv, int du, int dv, CVertex* A, double* W) const;

    // ---- CGeo slots ----
    int IsNurbsSurf() const override;
    void DrawControlNet(CDrawParams* params) override;
    // The CSurface box, else the box of the control points.
    CBox3D GetBoundingBox() const override;
    int Intersects(const CGeo& other) const override;
    void Transform(const CTransMatrix& m) override;
    void ReverseU() override;
    void ReverseV() override;
    // Cuts the Bezier form (CUT_BEZIER_TOL) and keeps its series; nothing
    // for a hidden surface.
    void CutByPlanes(const CVertexArray& points, const CVektor& normal) override;
    // A new CBezSurf; rational surfaces approximated within tol.
    CGeo* ToBezier(double tol) const override;
    CGeo* ToNurbs() const override;

    // ---- CSurface slots ----
    void ResetKnotsU() override;
    void ResetKnotsV() override;
    int GetKnotCountU() const override;
    int GetKnotCountV() const override;
    int GetOrderU() const override;
    int GetOrderV() const override;
    CVertex PointAt(double u, double v) const override;
    CVektor DerivativeUInSpan(double u, double v, int iu, int iv) const override;
    CVektor DerivativeU(double u, double v) const override;
    CVektor DerivativeVInSpan(double u, double v, int iu, int iv) const override;
    CVektor DerivativeV(double u, double v) const override;
    void FirstDerivatives(double u, double v, CVektor out[2]) const override;
    CVektor DirectionalDerivativeInSpan(double u, double v, int iu, int iv, const double* direction) const override;
    // du Lv S_u + dv Lu S_v in the span into which the direction points
    // from a breakpoint (Lu, Lv the span lengths).
    CVektor DirectionalDerivative(double u, double v, const double* direction) const override;
    CVektor NormalInSpan(double u, double v, int iu, int iv) const override;
    CVektor Normal(double u, double v) const override;
    void TangentFrame(double u, double v, CVektor out[3]) const override;
    void SecondDerivatives(double u, double v, CVektor out[5]) const override;
    void DerivativesU(double u, double v, CVektor out[2]) const override;
    void DerivativesV(double u, double v, CVektor out[2]) const override;
    CVertex** NewControlNet() const override;
    void UpdateClosedU() override;
    void UpdateClosedV() override;
    void SnapEdgeToPlane(const CPlane* plane, int side) override;
    void InsertKnotU(double u) override;
    void InsertKnotV(double v) override;

private:
    // Copies orders, flags and both nets of other (the CSurface part is
    // the caller's).
    void CopyNets(const CNurbsSurf& other);
    // The span of a knot vector that evaluates x, stepping back over spans
    // of length 0 at the end.
    static int EvalSpan(const CKnotenvektor& knots, double x);
    // Mixed derivatives S(k, l) for k <= du, l <= dv in spans (iu, iv)
    // (rows of dv + 1 entries), by the quotient rule when rational.
    void DerivativeTable(double u, double v, int iu, int iv, int du, int dv, CVektor* S) const;
    // Runs the edit on every row as a NURBS curve along u and takes the
    // rows, the u knots and the span count back.
    void EditRowsU(const std::function<void(CCnurb&)>& edit);
    // Row 0 from a, row 1 from b moved by shift: a surface linear in v of
    // order 2 over a's u knots, with the default loops.
    void BuildLinearV(const CCnurb& a, const CCnurb& b, const CVektor& shift);
    // The net transposed (u and v exchanged), knots, orders and counts too.
    void SwapDirections();
    // Clamps the u direction; nothing when both ends are clamped.
    void ClampEndsU();
    // Makes x the seam of a direction closed in u.
    void MoveSeamU(double x);
};

// The trim loops of a caller's array (the CVertexArray rows that it holds)
// as a new matrix; null for a null array.
std::unique_ptr<CVertexMatrix> TrimLoopsFromArray(const CObArray* loops);
