// Entity writers of CIGSFile for curves: lines (110), arcs (100), parametric
// splines (112), rational B-spline curves (126) and composite curves (102).
// Every writer writes the entities it refers to first, then its own
// parameter record, and frames it with BeginEntity / WriteDirectoryEntry.
// Temporary conversions are owned by unique_ptr, so they go on every path.
#include <cstdio>
#include <memory>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"

namespace {
// Largest degree that a parametric spline (112) carries.
constexpr int kParametricSplineMaxDegree = 3;
// Coefficients per coordinate of one 112 segment (A, B, C, D).
constexpr int kCubicCoefficients = kParametricSplineMaxDegree + 1;
// Spline type "cubic" and continuity of the 112 record.
constexpr int kSplineTypeCubic = 3;
constexpr int kSplineContinuity = 0;
constexpr int kSplineDimensions = 3;

// The 112 coefficients of the curve as the writer writes them: per
// segment A, B, C, D of the span parameter, the powers above the segment's
// degree zero.
std::vector<CVertex> SpanCoefficients(const CCpoly& curve)
{
    CCpoly scaled(curve);
    scaled.ScaleCoefficientsToSpans();
    std::vector<CVertex> out(size_t(curve.m_SegmentCount) * kCubicCoefficients, CVertex(0, 0, 0));
    for (int i = 0; i < curve.m_SegmentCount; ++i) {
        const int degree = scaled.GetSegmentDegree(i);
        for (int j = 0; j <= degree && j < kCubicCoefficients; ++j)
            out[size_t(i) * kCubicCoefficients + size_t(j)] = scaled.GetCoefficient(i, j);
    }
    return out;
}

// Whether the power form of the chain reads back, through the reader's own
// conversion, as exactly the chain. The two conversions round: for most
// chains the power form comes back a few units in the last place away, and
// every further store would move the curve again.
bool PowerFormReadsBack(const CSpline& chain, const CCpoly& power)
{
    const int n = power.m_SegmentCount;
    if (n < 1)
        return true; // nothing to move: the 112 writer refuses it
    std::vector<double> breaks;
    for (int i = 0; i <= n; ++i)
        breaks.push_back(power.m_Knots.GetKnot(i));
    const std::vector<CVertex> coefficients = SpanCoefficients(power);
    const std::unique_ptr<CCseg> read =
        IgesChainFromPowerSegments(n, kParametricSplineMaxDegree, breaks.data(), coefficients.data());
    if (!read || read->m_SegmentCount != chain.m_SegmentCount || read->m_PointCount != chain.m_PointCount)
        return false;
    for (int i = 0; i <= n; ++i)
        if (read->m_Knots.GetKnot(i) != chain.m_Knots.GetKnot(i))
            return false;
    for (int k = 0; k < chain.m_PointCount; ++k)
        if (!(read->GetControlPoint(k) == chain.GetControlPoint(k)))
            return false;
    return true;
}
// The chain as the B-spline curve of its own points: each segment raised
// to the chain's highest degree, every breakpoint kept at full
// multiplicity. The kernel's conversion removes the knots whose removal
// moves the curve by less than a tolerance relative to its size, which can
// move a curve by some hundredths; a shared edge must not move.
std::unique_ptr<CCnurb> ExactNurbsOfChain(const CCseg& source)
{
    const int degree = source.GetMaxDegree();
    const int segments = source.m_SegmentCount;
    if (degree < 1 || degree >= CKnotenvektor::MAX_ORDER || segments < 1)
        return nullptr;
    CCseg chain(source);
    for (int i = 0; i < segments; ++i)
        chain.ElevateSegmentDegree(i, degree);
    if (chain.m_PointCount != degree * segments + 1)
        return nullptr;
    std::vector<double> knots;
    for (int i = 0; i <= segments; ++i)
        knots.insert(knots.end(), size_t(i == 0 || i == segments ? degree + 1 : degree),
                     chain.m_Knots.GetBreakpoint(i));
    std::vector<CVertex> points;
    for (int k = 0; k < chain.m_PointCount; ++k)
        points.push_back(chain.GetControlPoint(k));
    return std::make_unique<CCnurb>(degree * (segments - 1) + 1, degree + 1, knots.data(), nullptr, points.data(),
                                    chain.m_Name);
}
} // namespace

// Raises a depth counter for the lifetime of the guard.
IgesDepthGuard::IgesDepthGuard(int& counter) : m_Counter(counter) { ++m_Counter; }
IgesDepthGuard::~IgesDepthGuard() { --m_Counter; }

IgesAttributeGuard::IgesAttributeGuard(CIGSFile& file, int (CIGSFile::*setter)(int), int value)
    : m_File(file), m_Setter(setter), m_Previous((file.*setter)(value))
{
}
IgesAttributeGuard::~IgesAttributeGuard() { (m_File.*m_Setter)(m_Previous); }

bool CIGSFile::UsesNurbsOutput(int maxDegree) const
{
    return m_Options[IGES_OPTION_NURBS] != 0 || maxDegree > kParametricSplineMaxDegree;
}

bool CIGSFile::WriteLineEntity(const CEdge& edge)
{
    BeginEntity(IGES_LINE);
    WriteLine(EntityHead().c_str());
    const double values[6] = {edge.m_StartPoint.x, edge.m_StartPoint.y, edge.m_StartPoint.z,
                              edge.m_EndPoint.x,   edge.m_EndPoint.y,   edge.m_EndPoint.z};
    if (!WriteReals(values, 6, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteArc(const CCircle& arc)
{
    CVertex start = arc.m_StartPoint;
    CVertex end = arc.m_EndPoint;
    // The file's arcs run counter-clockwise.
    if (arc.m_Radius < 0.0)
        std::swap(start, end);
    BeginEntity(IGES_CIRCULAR_ARC);
    WriteLine(EntityHead().c_str());
    const double values[7] = {arc.m_Center.z, arc.m_Center.x, arc.m_Center.y, start.x, start.y, end.x, end.y};
    if (!WriteReals(values, 7, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteSpline(const CSpline& spline)
{
    if (spline.IsCseg())
        return WriteCurveObject(spline);
    if (spline.IsCpoly())
        return WriteParametricSpline(static_cast<const CCpoly&>(spline));
    if (spline.IsCnurb())
        return WriteNurbsCurve(static_cast<const CCnurb&>(spline));
    return false;
}

bool CIGSFile::WriteCurveObject(const CSpline& chain)
{
    if (UsesNurbsOutput(chain.GetMaxDegree())) {
        const CCnurb nurbs(chain);
        return WriteNurbsCurve(nurbs);
    }
    const CCpoly poly(chain);
    // Numbers written exactly promise a curve that reads back exactly:
    // where the power form cannot give it, the B-spline form (its control
    // points are the Bezier points themselves) is written instead.
    if (m_Options[IGES_OPTION_DECIMALS] <= 0 && !PowerFormReadsBack(chain, poly)) {
        const CCnurb nurbs(chain);
        return WriteNurbsCurve(nurbs);
    }
    return WriteParametricSpline(poly);
}

bool CIGSFile::WriteExactChain(const CCseg& chain)
{
    if (!UsesNurbsOutput(chain.GetMaxDegree())) {
        const CCpoly poly(chain);
        if (m_Options[IGES_OPTION_DECIMALS] > 0 || PowerFormReadsBack(chain, poly))
            return WriteParametricSpline(poly);
    }
    const std::unique_ptr<CCnurb> nurbs = ExactNurbsOfChain(chain);
    return nurbs && WriteNurbsCurve(*nurbs);
}

bool CIGSFile::WriteParametricSpline(const CCpoly& curve)
{
    if (UsesNurbsOutput(curve.GetMaxDegree())) {
        std::unique_ptr<CGeo> nurbs(curve.ToNurbs());
        auto* spline = dynamic_cast<CCnurb*>(nurbs.get());
        return spline && WriteNurbsCurve(*spline);
    }
    const int n = curve.m_SegmentCount;
    if (n < 1)
        return false;
    const std::vector<CVertex> span = SpanCoefficients(curve);

    BeginEntity(IGES_PARAMETRIC_SPLINE_CURVE);
    char head[64];
    std::snprintf(head, sizeof head, "%d,%d,%d,%d,%d,", int(IGES_PARAMETRIC_SPLINE_CURVE), kSplineTypeCubic,
                  kSplineContinuity, kSplineDimensions, n);
    WriteLine(head);
    std::vector<double> values;
    for (int i = 0; i <= n; ++i)
        values.push_back(curve.m_Knots.GetKnot(i));
    // Per segment and coordinate: A + B s + C s^2 + D s^3 with s = t - T(i).
    auto coefficients = [&](int i, int axis) {
        std::vector<double> abcd(kCubicCoefficients);
        for (int j = 0; j < kCubicCoefficients; ++j) {
            const CVertex& c = span[size_t(i) * kCubicCoefficients + size_t(j)];
            abcd[size_t(j)] = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
        }
        return abcd;
    };
    for (int i = 0; i < n; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            const std::vector<double> abcd = coefficients(i, axis);
            values.insert(values.end(), abcd.begin(), abcd.end());
        }
    // Terminal values at T(N): the value and the first, second and third
    // derivative divided by 1!, 2! and 3!, taken from the last segment at
    // its span length; for a cubic these are A + B s + C s^2 + D s^3,
    // B + 2 C s + 3 D s^2, C + 3 D s and D.
    const double s = curve.m_Knots.GetKnot(n) - curve.m_Knots.GetKnot(n - 1);
    for (int axis = 0; axis < 3; ++axis) {
        const std::vector<double> c = coefficients(n - 1, axis);
        values.push_back(c[0] + s * (c[1] + s * (c[2] + s * c[3])));
        values.push_back(c[1] + s * (2.0 * c[2] + 3.0 * s * c[3]));
        values.push_back(c[2] + 3.0 * s * c[3]);
        values.push_back(c[3]);
    }
    if (!WriteReals(values.data(), int(values.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteNurbsCurve(const CCnurb& curve)
{
    const int knotCount = curve.GetKnotCount();
    const int order = curve.m_Order;
    const int pointCount = curve.m_PointCount;
    if (order < 1 || pointCount < order || knotCount != pointCount + order)
        return false;
    BeginEntity(IGES_RATIONAL_BSPLINE_CURVE);
    const int rational = curve.IsRational() ? 1 : 0;
    char head[96];
    std::snprintf(head, sizeof head, "%d,%d,%d,0,%d,%d,0,\n", int(IGES_RATIONAL_BSPLINE_CURVE), pointCount - 1,
                  order - 1, curve.m_Closed ? 1 : 0, rational ? 0 : 1);
    WriteLine(head);
    const std::unique_ptr<double[]> knots(curve.m_Knots.NewKnotArray());
    if (!WriteReals(knots.get(), knotCount, ','))
        return false;
    WriteLine("\n");
    std::vector<double> values;
    for (int i = 0; i < pointCount; ++i)
        values.push_back(rational ? curve.GetWeight(i) : 1.0);
    if (!WriteReals(values.data(), pointCount, ','))
        return false;
    WriteLine("\n");
    values.clear();
    for (int i = 0; i < pointCount; ++i) {
        const CVertex p = curve.GetControlPoint(i);
        values.insert(values.end(), {p.x, p.y, p.z});
    }
    if (!WriteReals(values.data(), int(values.size()), ','))
        return false;
    WriteLine("\n");
    const double tail[5] = {curve.m_StartParam, curve.m_EndParam, 0.0, 0.0, 1.0};
    if (!WriteReals(tail, 5, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteObjectArray(const CGeoArray& curves)
{
    const int count = int(curves.GetSize());
    if (count == 1)
        return WriteObject(curves.GetAt(0));
    std::vector<int> members;
    bool ok = true;
    {
        const int matrix = SetTransformMatrix(0);
        const int use = SetEntityUse(IGES_USE_GEOMETRY);
        IgesDepthGuard dependent(m_PhysicalDepth);
        for (int i = 0; i < count && ok; ++i) {
            CGeo* member = curves.GetAt(i);
            if (!member || member->GetLength() <= kCompositeMinMemberLength)
                continue;
            ok = WriteObject(member);
            if (ok)
                members.push_back(GetCurrentEntity());
        }
        SetEntityUse(use);
        SetTransformMatrix(matrix);
    }
    return ok && WriteCompositeCurve(members.data(), int(members.size()));
}

bool CIGSFile::WriteCompositeCurve(const int* dePointers, int count)
{
    BeginEntity(IGES_COMPOSITE_CURVE);
    char head[48];
    std::snprintf(head, sizeof head, "%d,%d%c", int(IGES_COMPOSITE_CURVE), count, count > 0 ? ',' : ';');
    WriteLine(head);
    if (count > 0)
        WriteInts(dePointers, count, ';');
    else
        WriteLine("\n");
    return WriteDirectoryEntry();
}
