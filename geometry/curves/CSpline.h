// The common base of the free-form curves (Bezier chains CCseg, power-basis
// curves and NURBS curves): a sequence of polynomial segments laid end to
// end over a parameter range. The base holds what all of them share: the
// segment and point counts, the parameter range, a knot vector whose spans
// are the segments, the control points, a table of each segment's first
// control point and a name. It adds the spline operations (segment degrees,
// knots, derivatives, breakpoints, trimming) as virtual functions whose
// base bodies are neutral; the curve classes give them meaning.
//
// The generic services (length, polyline, cumulative lengths, curvature,
// the parameter searches of SplineQueries.cpp) work for every spline through
// the virtual evaluation operations.
//
// Archive (schema 0): segment count, point count (int32 each), start and
// end parameter (doubles), closed flag (WORD, only in documents of version
// 272 and later), colour (DWORD), name (string), the knot vector's own
// record without a class tag, then the points (24 bytes each). Every count
// is checked against what the archive still holds; a bad record raises the
// archive exception and leaves the object as it was.
//
// Also here: CCseg1, the legacy segment record of old documents, which is
// only read and held; storing it is refused.
#pragma once

#include "geometry/core/CGeo.h"
#include "geometry/core/CKnotenvektor.h"

#include "platform/Exceptions.h"

#include <memory>
#include <new>

class CLine;
class CPlane;

class CSpline : public CGeo {
    DECLARE_SERIAL(CSpline)
public:
    // Defining points farther than this from the origin make a curve
    // implausible (HasPointsWithinBounds).
    static constexpr double MAX_COORDINATE = 100000.0;
    // Below this curvature the radius is reported as NO_RADIUS.
    static constexpr double CURVATURE_TOL = 1e-6;
    static constexpr double NO_RADIUS = 1e6;
    // Upper bound on the chords of one segment in polylines and lengths.
    static constexpr int MAX_SEGMENT_CHORDS = 30;

    int m_SegmentCount = 0;
    int m_PointCount = 0;
    WORD m_Closed = 0;
    double m_StartParam = 0.0;
    double m_EndParam = 1.0;
    CKnotenvektor m_Knots;
    std::unique_ptr<CVertex[]> m_pPoints;
    // Entry i points at the first control point of segment i (n entries).
    std::unique_ptr<CVertex*[]> m_ppSegmentPoints;
    CString m_Name;

    CSpline();
    // Counts, knots, range, closed flag and name; a copy of the points; no
    // segment table (the derived class builds it).
    CSpline(const CSpline& src);
    // As the copy constructor, after freeing the own points, table and
    // display cache.
    CSpline& operator=(const CSpline& src);
    ~CSpline() override;

    void Serialize(CArchive& ar) override;

    // ---- accessors (j < 0 counts from the segment's end: -1 is its last point) ----
    CVertex GetControlPoint(int k) const;
    CVertex GetSegmentPoint(int i, int j) const;
    CVertex& GetSegmentPointRef(int i, int j);
    void SetSegmentPoint(int i, int j, const CVertex& p);
    void SetControlPoint(int k, const CVertex& p);
    // A new array (new[]) of copies of all points; the caller owns it.
    CVertex* CopyPoints() const;
    double GetStartParam() const { return m_StartParam; }
    double GetParamLength() const { return m_EndParam - m_StartParam; }
    // Range [a, b] and the breakpoints rescaled linearly onto it.
    void SetParamRange(double a, double b);
    // Range [a, b] and evenly spaced breakpoints over it.
    void SetEvenParamRange(double a, double b);
    // The knot vector's values, then the range from the vector.
    void SetKnotValues(const double* values, int count);
    // The knots only; the range ends stay.
    void ShiftKnots(double d);
    void ScaleKnots(double f);
    double GetLocalParam(double t, int i) const { return m_Knots.GetLocalParam(t, i); }
    // 0 when a defining point lies farther than MAX_COORDINATE from the
    // origin, else 1.
    int HasPointsWithinBounds() const;
    // Entry 0 = the points, entry i = entry i - 1 + degree(i - 1); the table
    // is allocated only when there is none.
    void BuildSegmentTable();
    // Frees the table and builds it anew.
    void RebuildSegmentTable();
    // Raises segment i to the degree by the Bezier degree-elevation rule;
    // nothing when i is out of range or the degree is not higher.
    void ElevateSegmentDegree(int i, int degree);

    // ---- the spline operations (neutral here) ----
    virtual int GetSegmentDegree(int i) const;
    virtual int GetDegreeAt(double t) const;
    virtual int GetKnotCount() const;
    virtual int GetDegreeSum() const;
    virtual int GetMaxDegree() const;
    virtual void ResetKnots();
    // out[0] the first, out[1] the second derivative with respect to t.
    virtual void EvaluateDerivatives(double t, CVektor out[2]) const;
    virtual CVektor SecondDerivativeAt(double t) const;
    virtual double GetMaxCurvature() const;
    // 1 / GetMaxCurvature, NO_RADIUS for a curvature within CURVATURE_TOL.
    virtual double GetMinRadius() const;
    // 1 / GetCurvatureAt(t), NO_RADIUS for a curvature within CURVATURE_TOL.
    virtual double GetRadiusAt(double t) const;
    // A new copy (new[]) of the segment degrees, or null.
    virtual BYTE* NewDegreeArray() const;
    virtual void TrimToRange(double a, double b);
    virtual void ReparametrizeByLength();
    virtual void InsertBreakpoint(double t);
    virtual void DumpPoints() const;

    // Replaces the curve between parameters a < b by one cubic from the
    // point at a to the point at b along the tangents there (CubicChains.cpp;
    // Bezier chains only).
    void ReplaceRangeByCubic(double a, double b);

    // |d1 x d2| / |d1|^3 at t; 0 below degree 2 or for a vanishing d1.
    double GetCurvatureAt(double t) const;

    // ---- generic services ----
    double GetSegmentLength(int i) const;
    // Chords that approximate the curve between a and b within tol: 1 to 30.
    int SegmentCountForTolerance(double a, double b, double tol) const;
    // ceil(chord between the points at a and b / step), at least 1 (and at
    // most a million); 1 for a step that is not positive.
    int StepCount(double a, double b, double step) const;
    // A new array (new[]) of n + 1 lengths from the start to each breakpoint.
    double* GetCumulativeLengths() const;

    // ---- queries (SplineQueries.cpp); none changes the curve ----
    // Parameter of the curve point nearest to p, searched from t0.
    double ParamOfPoint(double t0, const CVertex& p) const;
    // Parameter whose point lies at chord distance |s| from the point at
    // t0, after t0 for s > 0, before it for s < 0.
    double ParamAtChordDistance(double t0, double s) const;
    // Parameter where the curve crosses the plane (bisection over the range).
    double FindPlaneCrossing(const CPlane& plane) const;
    // 1 and the parameters of an intersection of a and b in the xy plane,
    // 0 when none is found.
    static int IntersectCurves(const CSpline& a, const CSpline& b, double* ta, double* tb);
    // Parameters of the closest pair of points of this curve and b; 1 when
    // their squared distance is below limit.
    int ClosestParams(const CSpline& b, double* ta, double* tb, double limit) const;
    // Index of the first breakpoint whose point lies closer than tol to p,
    // or -1.
    int FindBreakpointNear(const CVertex& p, double tol) const;
    // The corner of the end tangents of the span holding t.
    CVertex TangentIntersectionAt(double t) const;
    // The point at t moved towards the centre of curvature.
    CVertex GetCurvatureCentre(double t) const;
    // Unit direction from the axis towards the curve point farthest from it.
    CVektor ProfileRadialDirection(const CLine& axis) const;

    // ---- CGeo operations ----
    int IsSpline() const override;
    void Reverse() override;
    CVertex GetStartPoint() const override;
    CVertex GetEndPoint() const override;
    void SetStartParam(double t) override;
    void SetEndParam(double t) override;
    void SetName(const CString& name) override;
    void UpdateDisplayCache() override;
    CString GetName() const override;
    double GetLength() const override;
    // count -1: one chord at least and a tolerance of 0.001 of the box's
    // largest extent. Each segment gets max(count, chords for the tolerance,
    // chords for the step limit when below 999) chords, at most 30 when
    // count >= 0.
    CVertexArray* ToPolyline(int count, double tolerance, double step) const override;

protected:
    // The fields of the base record, read and checked before any of them
    // replaces the object's own.
    struct Record {
        int segments = 0;
        int points = 0;
        WORD closed = 0;
        double start = 0.0;
        double end = 1.0;
        DWORD color = GEO_NO_COLOR;
        CString name;
        CKnotenvektor knots;
        std::unique_ptr<CVertex[]> pts;
    };
    static void ReadRecord(CArchive& ar, Record& r);
    void WriteRecord(CArchive& ar) const;
    // Takes over a record that has been read completely.
    void AdoptRecord(Record& r);
    // Stores the degree of segment i where the class keeps degree bytes.
    virtual void SetSegmentDegree(int i, int degree);
    // |d1|^2 and |d1 x d2|^2 of the derivatives at t.
    void TangentMeasures(double t, double& tangentSq, double& crossSq) const;
    // Length of the polygon of `chords` equal parameter steps from a to b.
    double ChordSum(double a, double b, int chords) const;
    // The debug dump of the points: "%d\n" with the count, one
    // "%d: %f, %f, %f\n" line per point, then "\n".
    void WritePointDump() const;
    // The span holding t and its length (1 when it has none).
    int SpanOf(double t, double* length) const;
};

// The legacy segment record: degree bytes and points, read only.
class CCseg1 : public CObject {
    DECLARE_SERIAL(CCseg1)
public:
    int m_ByteCount = 0;
    int m_PointCount = 0;
    std::unique_ptr<BYTE[]> m_pBytes;
    std::unique_ptr<CVertex[]> m_pPoints;

    CCseg1() = default;
    // Loading: a 4-byte count c, c degree bytes (1 to 16 each), then as
    // many points as the bytes sum to. Storing is refused (the archive
    // exception readOnly): the record is only read, and a stored tag
    // without it would make the saved file unreadable.
    void Serialize(CArchive& ar) override;
};

// Reads n points of 24 bytes after checking that the archive holds them;
// rejects non-finite coordinates.
std::unique_ptr<CVertex[]> ReadSplinePoints(CArchive& ar, int n);
// Raises the archive exception for a damaged spline record.
[[noreturn]] void ThrowBadSplineRecord();
// An array of n (at least 1) elements; a failed allocation raises the
// framework's memory exception.
template <class T>
std::unique_ptr<T[]> NewSplineArray(LONGLONG n)
{
    try {
        return std::unique_ptr<T[]>(new T[size_t(n < 1 ? 1 : n)]);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}
