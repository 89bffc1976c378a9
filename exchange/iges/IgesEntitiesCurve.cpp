// Parameter readers and builders of the curve, point, direction and matrix
// entities: 100 circular arc, 102 composite curve, 104 conic arc, 106
// copious data, 110 line, 112 parametric spline curve, 116 point, 123
// direction, 124 transformation matrix and 126 rational B-spline curve.
#include <cmath>
#include <memory>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CurveChaining.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"

static const IgesEntityTypeRegistration s_Arc({IGES_CIRCULAR_ARC, "circular arc", 1, &CIGSFile::ReadT100});
static const IgesEntityTypeRegistration s_Composite({IGES_COMPOSITE_CURVE, "composite curve", 1,
                                                     &CIGSFile::ReadT102});
static const IgesEntityTypeRegistration s_Conic({IGES_CONIC_ARC, "conic arc", 2, &CIGSFile::ReadT104});
static const IgesEntityTypeRegistration s_Copious({IGES_COPIOUS_DATA, "copious data", 3, &CIGSFile::ReadT106});
static const IgesEntityTypeRegistration s_Line({IGES_LINE, "line", 1, &CIGSFile::ReadT110});
static const IgesEntityTypeRegistration s_Spline({IGES_PARAMETRIC_SPLINE_CURVE, "parametric spline curve", 5,
                                                  &CIGSFile::ReadT112});
static const IgesEntityTypeRegistration s_Point({IGES_POINT, "point", 1, &CIGSFile::ReadT116});
static const IgesEntityTypeRegistration s_Direction({IGES_DIRECTION, "direction", 1, &CIGSFile::ReadT123});
static const IgesEntityTypeRegistration s_Matrix({IGES_TRANSFORMATION_MATRIX, "transformation matrix", 1,
                                                  &CIGSFile::ReadT124});
static const IgesEntityTypeRegistration s_Nurbs({IGES_RATIONAL_BSPLINE_CURVE, "rational B-spline curve", 5,
                                                 &CIGSFile::ReadT126});

namespace {
// An arc's start or end coordinate this close to the centre's is the
// centre's.
constexpr double kArcSnapTol = 1e-6;
// Below this y a start direction lies under the x axis (its angle is
// reflected); the end direction is reflected for any y below 0.
constexpr double kArcStartBelowAxisTol = 1e-10;
// An arc whose end angle comes this close after its start angle runs the
// full circle.
constexpr double kArcSweepTol = 1e-10;
// Both angles this close to 0 give the full circle from 0.
constexpr double kArcZeroAngleTol = 1e-6;
// A parameter range of a 126 shorter than this is taken as the whole curve.
constexpr double kCurveRangeTol = 1e-10;

// Copious data: the forms of point sets and of segment pairs.
constexpr int kCopiousFormPointsFirst = 1;
constexpr int kCopiousFormPointsLast = 3;
constexpr int kCopiousFormSegments = 31;
// Reals per point by interpretation flag: x, y (common z); x, y, z; and
// x, y, z with a vector.
constexpr int kCopiousRealsXY = 2;
constexpr int kCopiousRealsXYZ = 3;
constexpr int kCopiousRealsXYZVector = 6;

// The spline curve's degree limit (IGES cubic) and its coefficients per
// coordinate and segment (A, B, C, D).
constexpr int kSplineMaxDegree = 3;
constexpr int kSplineCoefficients = 4;

void SnapToCentre(double& v, double centre)
{
    if (std::fabs(centre - v) < kArcSnapTol)
        v = centre;
}

} // namespace

// The composite's curve: its members joined end to end where they meet
// within the chaining gap. Lines take part as straight Bezier chains (the
// chaining joins spline curves). The result is the chain the joins built
// last (they are appended behind the members), or the first member when
// none joined; members left apart from it are dropped.
CGeo* JoinCompositeMembers(std::vector<std::unique_ptr<CGeo>>& members)
{
    CGeoArray curves; // owns its members
    for (std::unique_ptr<CGeo>& m : members) {
        if (m->IsEdge())
            m = std::make_unique<CCseg>(*m);
        curves.Add(std::move(m));
    }
    const INT_PTR before = curves.GetSize();
    ChainCurves(curves);
    const INT_PTR n = curves.GetSize();
    if (n == 0)
        return nullptr;
    const INT_PTR keep = n < before ? n - 1 : 0;
    CGeo* kept = curves[keep];
    curves.RemoveAt(keep);
    return kept;
}

static_assert(IGES_MAX_SPLINE_DEGREE == CKnotenvektor::MAX_ORDER - 1, "the kernel's largest order");

bool IgesIsNonDecreasing(const std::vector<double>& values)
{
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1])
            return false;
    return true;
}

int CIGSFile::ReadReals(double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!ReadReal(values[i]))
            return 0;
    return 1;
}

int CIGSFile::ReadPoint(CVertex& p)
{
    double v[3];
    if (!ReadReals(v, 3))
        return 0;
    p = CVertex(v[0], v[1], v[2]);
    return 1;
}

// ---------------------------------------------------------------------------
// 100 circular arc
// ---------------------------------------------------------------------------

int CIGSFile::ReadT100(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    // ZT, X1, Y1 (centre), X2, Y2 (start), X3, Y3 (end).
    double v[7];
    if (!ReadReals(v, 7))
        return 0;
    for (int i : {3, 5})
        SnapToCentre(v[i], v[1]);
    for (int i : {4, 6})
        SnapToCentre(v[i], v[2]);
    auto item = std::make_unique<CIgesT100>();
    item->m_Centre = CVertex(v[1], v[2], v[0]);
    item->m_Start = CVertex(v[3], v[4], 0.0);
    item->m_End = CVertex(v[5], v[6], 0.0);
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT100::BuildGeometry(CIgesDirectory*)
{
    if (m_pGeometry)
        return;
    const CVertex centre(m_Centre.x, m_Centre.y, 0.0);
    const CVektor r = m_Start - centre;
    const CVektor s = m_End - centre;
    double a = VectorAngle(VEC_X, r);
    if (r.y < -kArcStartBelowAxisTol)
        a = TWO_PI - a;
    double b = VectorAngle(VEC_X, s);
    if (s.y < 0.0)
        b = TWO_PI - b;
    if (b < a || b - a < kArcSweepTol)
        b += TWO_PI;
    if (std::fabs(a) < kArcZeroAngleTol && std::fabs(b) < kArcZeroAngleTol) {
        a = 0.0;
        b = TWO_PI;
    }
    m_pGeometry = new CCnurb(m_Centre, a, b, VectorLength(r));
}

// ---------------------------------------------------------------------------
// 102 composite curve
// ---------------------------------------------------------------------------

int CIGSFile::ReadT102(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int count = 0;
    std::vector<int> members;
    if (!ReadPointerList(count, members))
        return 0;
    auto item = std::make_unique<CIgesT102>();
    item->m_Members = std::move(members);
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT102::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    // The members' copies in order; those without geometry are left out.
    std::vector<std::unique_ptr<CGeo>> curves;
    for (int index : m_Members) {
        CIgesDirEntry* member = directory->GetEntry(index);
        if (CGeo* copy = member ? member->GetGeometryCopy(directory) : nullptr)
            curves.emplace_back(copy);
    }
    if (curves.empty())
        return;
    m_pGeometry = JoinCompositeMembers(curves);
}

// ---------------------------------------------------------------------------
// 104 conic arc
// ---------------------------------------------------------------------------

int CIGSFile::ReadT104(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    // A, B, C, D, E, F, ZT, X1, Y1, X2, Y2.
    double v[11];
    if (!ReadReals(v, 11))
        return 0;
    auto item = std::make_unique<CIgesT104>();
    item->m_ZT = v[6];
    item->m_Conic = CConic(v, CVertex(v[7], v[8], 0.0), CVertex(v[9], v[10], 0.0));
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT104::BuildGeometry(CIgesDirectory*)
{
    if (m_pGeometry)
        return;
    auto curve = std::make_unique<CCnurb>(m_Conic);
    TranslateGeo(curve.get(), CVektor(0.0, 0.0, m_ZT));
    m_pGeometry = curve.release();
}

// ---------------------------------------------------------------------------
// 106 copious data
// ---------------------------------------------------------------------------

CIgesT106::CIgesT106() = default;
CIgesT106::~CIgesT106() = default;

int CIGSFile::ReadT106(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int ip = 0;
    int n = 0;
    if (!ReadInteger(ip) || ip > IGES_COPIOUS_XYZ_VECTOR || !ReadInteger(n) || n < 1)
        return 0;
    double zt = 0.0;
    if (ip == IGES_COPIOUS_XY && !ReadReal(zt))
        return 0;
    const int realsEach = ip == IGES_COPIOUS_XYZ_VECTOR ? kCopiousRealsXYZVector
                          : ip == IGES_COPIOUS_XYZ      ? kCopiousRealsXYZ
                                                        : kCopiousRealsXY;
    // Every real takes at least its delimiter.
    if (!IsCountPlausible(static_cast<long long>(n) * realsEach, 1))
        return 0;
    auto points = std::make_unique<CVertexArray>();
    points->SetSize(n);
    double v[kCopiousRealsXYZVector];
    for (int i = 0; i < n; ++i) {
        if (!ReadReals(v, realsEach))
            return 0;
        const double z = realsEach == kCopiousRealsXY ? (ip == IGES_COPIOUS_XY ? zt : 0.0) : v[2];
        points->SetAt(i, CVertex(v[0], v[1], z));
    }
    auto item = std::make_unique<CIgesT106>();
    item->m_IP = ip;
    item->m_pPoints = std::move(points);
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT106::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !m_pPoints || !m_pEntry)
        return;
    const CVertexArray& points = *m_pPoints;
    const int n = int(points.GetSize());
    const int form = m_pEntry->m_Form;
    if (form == kCopiousFormSegments || (form >= kCopiousFormPointsFirst && form <= kCopiousFormPointsLast)) {
        // Points or segments, each in the entry's colour.
        const COLORREF colour = m_pEntry->GetColor(directory);
        auto members = std::make_unique<CGeoArray>();
        if (form == kCopiousFormSegments) {
            for (int k = 0; k + 1 < n; k += 2) {
                auto edge = std::make_unique<CEdge>(points[k], points[k + 1]);
                edge->SetColor(colour);
                members->Add(std::move(edge));
            }
        } else {
            for (int k = 0; k < n; ++k) {
                auto point = std::make_unique<CGeoVertex>(points[k]);
                point->SetColor(colour);
                members->Add(std::move(point));
            }
        }
        if (members->GetSize() == 0)
            return;
        m_pGeometry = new CGroupArray(std::move(members));
        return;
    }
    // A polyline needs two points at least.
    if (n >= 2)
        m_pGeometry = new CCseg(points);
}

// ---------------------------------------------------------------------------
// 110 line
// ---------------------------------------------------------------------------

int CIGSFile::ReadT110(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    CVertex a, b;
    if (!ReadPoint(a) || !ReadPoint(b))
        return 0;
    auto item = std::make_unique<CIgesT110>();
    item->m_pGeometry = new CEdge(a, b);
    entry.m_pItem = item.release();
    return 1;
}

// ---------------------------------------------------------------------------
// 112 parametric spline curve
// ---------------------------------------------------------------------------

int CIGSFile::ReadT112(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    // CTYPE, H, NDIM, N.
    int ctype = 0, h = 0, ndim = 0, n = 0;
    if (!ReadInteger(ctype) || !ReadInteger(h) || !ReadInteger(ndim) || !ReadInteger(n))
        return 0;
    if (ctype < 1 || n < 1)
        return 0;
    const long long reals = (n + 1LL) + 3LL * kSplineCoefficients * n;
    if (!IsCountPlausible(reals, 1))
        return 0;
    const int degree = ctype < kSplineMaxDegree ? ctype : kSplineMaxDegree;
    std::vector<double> breakpoints(size_t(n) + 1);
    if (!ReadReals(breakpoints.data(), n + 1))
        return 0;
    if (!IgesIsNonDecreasing(breakpoints))
        return 0;
    std::vector<CVertex> coefficients(size_t(n) * size_t(degree + 1));
    for (int i = 0; i < n; ++i) {
        double c[3][kSplineCoefficients];
        for (auto& axis : c)
            if (!ReadReals(axis, kSplineCoefficients))
                return 0;
        // The first degree + 1 of A, B, C, D; the rest is dropped.
        for (int k = 0; k <= degree; ++k)
            coefficients[size_t(i) * size_t(degree + 1) + size_t(k)] = CVertex(c[0][k], c[1][k], c[2][k]);
    }
    auto item = std::make_unique<CIgesT112>();
    item->m_Degree = degree;
    item->m_Breakpoints = std::move(breakpoints);
    item->m_Coefficients = std::move(coefficients);
    entry.m_pItem = item.release();
    return 1;
}

std::unique_ptr<CCseg> IgesChainFromPowerSegments(int n, int degree, const double* t, const CVertex* coefficients)
{
    if (n < 1)
        return nullptr;
    // IGES evaluates segment i in s = t - T(i); the power-basis curve takes
    // the local parameter of each span.
    // A segment whose highest coefficients are zero is of the lower degree
    // (at least 1): a line written as a cubic with C = D = 0 reads back as a
    // line, so that writing and reading it again changes nothing.
    std::vector<BYTE> degrees;
    std::vector<CVertex> kept;
    for (int i = 0; i < n; ++i) {
        const CVertex* c = coefficients + size_t(i) * size_t(degree + 1);
        int d = degree;
        while (d > 1 && c[d] == CVertex(0, 0, 0))
            --d;
        degrees.push_back(static_cast<BYTE>(d));
        kept.insert(kept.end(), c, c + d + 1);
    }
    CCpoly poly(n, degrees.data(), t, kept.data());
    poly.NormalizeCoefficients();
    return std::make_unique<CCseg>(poly);
}

void CIgesT112::BuildGeometry(CIgesDirectory*)
{
    const int n = int(m_Breakpoints.size()) - 1;
    if (m_pGeometry || n < 1)
        return;
    m_pGeometry = IgesChainFromPowerSegments(n, m_Degree, m_Breakpoints.data(), m_Coefficients.data()).release();
}

// ---------------------------------------------------------------------------
// 116 point, 123 direction
// ---------------------------------------------------------------------------

int CIGSFile::ReadT116(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    CVertex p;
    int symbol = -1;
    if (!ReadPoint(p) || !ReadOptionalPointer(symbol))
        return 0;
    auto item = std::make_unique<CIgesT116>();
    item->m_Point = p;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT116::BuildGeometry(CIgesDirectory*)
{
    if (!m_pGeometry)
        m_pGeometry = new CGeoVertex(m_Point);
}

int CIGSFile::ReadT123(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    CVertex p;
    if (!ReadPoint(p))
        return 0;
    auto item = std::make_unique<CIgesT123>();
    item->m_Direction = CVektor(p.x, p.y, p.z);
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT123::BuildGeometry(CIgesDirectory*)
{
    if (!m_pGeometry)
        m_pGeometry = new CGeoVektor(m_Direction);
}

// ---------------------------------------------------------------------------
// 124 transformation matrix
// ---------------------------------------------------------------------------

int CIGSFile::ReadT124(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    // R11 R12 R13 T1, R21 R22 R23 T2, R31 R32 R33 T3: rows 0 to 2.
    double v[12];
    if (!ReadReals(v, 12))
        return 0;
    auto item = std::make_unique<CIgesT124>();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            item->m_Matrix.SetAt(row, col, v[row * 4 + col]);
    entry.m_pItem = item.release();
    return 1;
}

// ---------------------------------------------------------------------------
// 126 rational B-spline curve
// ---------------------------------------------------------------------------

int CIGSFile::ReadT126(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int k = 0, m = 0;
    if (!ReadInteger(k) || !ReadInteger(m))
        return 0;
    // No curve to make: passed over without record.
    if (k < 1 || m < 0 || static_cast<long long>(k) + m + 2 < 3)
        return 1;
    if (m > IGES_MAX_SPLINE_DEGREE || k < m)
        return 0;
    const long long knotCount = static_cast<long long>(k) + m + 2;
    const long long pointCount = static_cast<long long>(k) + 1;
    // Four properties, knots, weights, points and the range: every real
    // takes at least its delimiter.
    if (!IsCountPlausible(knotCount + 4 * pointCount + 2, 1))
        return 0;
    int prop = 0;
    for (int i = 0; i < 4; ++i)
        if (!ReadInteger(prop))
            return 0;
    std::vector<double> knots(static_cast<size_t>(knotCount));
    std::vector<double> weights(static_cast<size_t>(pointCount));
    std::vector<CVertex> points(static_cast<size_t>(pointCount));
    if (!ReadReals(knots.data(), int(knotCount)) || !ReadReals(weights.data(), int(pointCount)))
        return 0;
    for (CVertex& p : points)
        if (!ReadPoint(p))
            return 0;
    double v0 = 0.0, v1 = 0.0;
    if (!ReadReal(v0) || !ReadReal(v1))
        return 0;
    if (!IgesIsNonDecreasing(knots) || !(knots.back() > knots.front()))
        return 0;
    const double first = knots.front();
    const double last = knots.back();
    v0 = std::fmin(std::fmax(v0, first), last);
    v1 = std::fmin(std::fmax(v1, first), last);
    if (v1 - v0 < kCurveRangeTol) {
        v0 = first;
        v1 = last;
    }
    const int spans = k + 1 - m;
    auto curve = std::make_unique<CCnurb>(spans, m + 1, knots.data(), weights.data(), points.data(), "T126");
    curve->TrimToRange(v0, v1);
    auto item = std::make_unique<CIgesT126>();
    item->m_pGeometry = curve.release();
    entry.m_pItem = item.release();
    return 1;
}
