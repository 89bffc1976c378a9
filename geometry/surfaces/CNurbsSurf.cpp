/*
 * Builds NURBS surfaces from raw nets, Bezier surfaces and curves, stores and loads them, and
 * transforms and cuts them. A constructor that fills its own net sets counts, orders, knots and
 * m_Rational first, because AllocateNet takes the row sizes and the choice of weight rows from
 * them. Points and weights follow, then the trim loops and the closed flags. Loading fills a
 * separate surface and assigns it once the record has passed the checks. Plane cuts go through a
 * temporary Bezier form and keep its cut series.
 */
#include "CNurbsSurf.h"

#include "CBezSurf.h"
#include "geometry/core/CDoubleArray.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/core/Visibility.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

// With a versionable schema the archive leaves the stored number to Serialize, which picks it up
// with GetObjectSchema, instead of refusing a differing number itself.
IMPLEMENT_SERIAL(CNurbsSurf, CSurface, VERSIONABLE_SCHEMA | 0)

static const CopyGeoRegistration<CNurbsSurf> s_CopyNurbsSurf(COPYGEO_NURBSSURF,
                                                             [](const CGeo& g) { return g.IsNurbsSurf() != 0; });

namespace {

// Radius given to a profile point on the axis of revolution.
// Revolution axis codes: u along the arc, or u along the profile.
constexpr int REVOLVE_U_ALONG_ARC = 1;
constexpr int REVOLVE_U_ALONG_PROFILE = 2;
// Order of the straight direction of ruled and extruded surfaces.
constexpr int LINEAR_ORDER = 2;

// Ends loading on a bad record. It does not return, so the code after a failed check is not
// reached.
[[noreturn]] void BadNurbsSurf()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

// NaN and infinity raise the archive exception here, before they reach a net, where they would
// spread through later arithmetic.
double ReadFinite(CArchive& ar)
{
    double v = 0.0;
    ar >> v;
    if (!std::isfinite(v))
        BadNurbsSurf();
    return v;
}

} // namespace

// The rows are copied, so the array stays the caller's. Entries that are not CVertexArray objects,
// null ones included, are passed over, so the matrix can have fewer rows than the array. An array
// without usable rows gives an empty matrix, not null.
std::unique_ptr<CVertexMatrix> TrimLoopsFromArray(const CObArray* loops)
{
    if (!loops)
        return nullptr;
    auto m = std::make_unique<CVertexMatrix>();
    for (INT_PTR i = 0; i < loops->GetSize(); ++i)
        if (const auto* row = dynamic_cast<const CVertexArray*>(loops->GetAt(i)))
            m->Add(std::make_unique<CVertexArray>(*row));
    return m;
}

// ------------------------------------------------------------- lifecycle

CNurbsSurf::CNurbsSurf() = default;

// The base part has to be copied first: CopyNets reads the span counts and m_Rational from this
// object, not from other.
CNurbsSurf::CNurbsSurf(const CNurbsSurf& other) : CSurface(other)
{
    CopyNets(other);
}

CNurbsSurf& CNurbsSurf::operator=(const CNurbsSurf& other)
{
    // On self-assignment FreeNets would destroy the net that CopyNets is about to read.
    if (this == &other)
        return *this;
    FreeNets();
    CSurface::operator=(other);
    CopyNets(other);
    return *this;
}

CNurbsSurf::~CNurbsSurf()
{
    FreeNets();
}

// Ends without nets when other has no points, so weight rows of an earlier state do not survive.
void CNurbsSurf::CopyNets(const CNurbsSurf& other)
{
    m_OrderU = other.m_OrderU;
    m_OrderV = other.m_OrderV;
    m_Flag1 = other.m_Flag1;
    m_Flag2 = other.m_Flag2;
    FreeNets();
    if (!other.m_ppPoints)
        return;
    const int mu = GetPointCountU();
    const int mv = GetPointCountV();
    AllocateNetOfSize(mu, mv);
    // Row 0 starts the single block, so one copy covers the net: 7 columns by 4 rows are 28 points
    // in sequence.
    std::copy(other.m_ppPoints.get()[0], other.m_ppPoints.get()[0] + size_t(mu) * size_t(mv), m_ppPoints.get()[0]);
    // A surface can be flagged rational without holding weight rows. The new rows are then filled
    // with 1.0, the value that GetWeight reports in that case.
    if (m_ppWeights && other.m_ppWeights)
        std::copy(other.m_ppWeights.get()[0], other.m_ppWeights.get()[0] + size_t(mu) * size_t(mv),
                  m_ppWeights.get()[0]);
    else if (m_ppWeights)
        std::fill(m_ppWeights.get()[0], m_ppWeights.get()[0] + size_t(mu) * size_t(mv), 1.0);
}

CNurbsSurf::CNurbsSurf(int nU, int nV, int kU, int kV, const double* knotsU, const double* knotsV,
                       const double* const* weights, const double* const* points, const CObArray* loops,
                       const CString& name)
    : CSurface(name)
{
    m_nU = nU;
    m_nV = nV;
    m_PatchCount = nU * nV;
    m_OrderU = WORD(kU);
    m_OrderV = WORD(kV);
    m_Rational = weights ? 1 : 0;
    // Four spans of order 4 take 4 + 8 - 1 = 11 knots, which equals the 7 points of a row plus the
    // order.
    m_KnotsU = CKnotenvektor(knotsU, nU + 2 * kU - 1, kU);
    m_KnotsV = CKnotenvektor(knotsV, nV + 2 * kV - 1, kV);
    AllocateNet();
    const int mu = GetPointCountU();
    for (int j = 0; j < GetPointCountV(); ++j)
        for (int i = 0; i < mu; ++i) {
            // A row holds x, y, z of its points one after another, so point 2 is read from doubles
            // 6, 7 and 8.
            const double* p = points[j] + 3 * i;
            m_ppPoints.get()[j][i] = CVertex(p[0], p[1], p[2]);
            if (weights)
                m_ppWeights.get()[j][i] = weights[j][i];
        }
    // The matrix still belongs to m after SetTrimLoops and is freed at the end of the constructor.
    const std::unique_ptr<CVertexMatrix> m = TrimLoopsFromArray(loops);
    SetTrimLoops(m.get());
    // Runs before the closed flags are set: when the weights all count as 1 the rows are gone and
    // the flags depend on the points alone.
    UpdateRationalFlag();
    UpdateClosedU();
    UpdateClosedV();
}

CNurbsSurf::CNurbsSurf(int kU, int kV, const CDoubleArray& knotsU, const CDoubleArray& knotsV, double** weights,
                       const CObArray& rows, const CObArray* loops, const CString& name)
    : CSurface(name)
{
    if (rows.GetSize() == 0)
        AfxThrowInvalidArgException();
    const auto* first = dynamic_cast<const CVertexArray*>(rows.GetAt(0));
    if (!first)
        AfxThrowInvalidArgException();
    const int mv = int(rows.GetSize());
    const int mu = int(first->GetSize());
    m_OrderU = WORD(kU);
    m_OrderV = WORD(kV);
    // Here the net size is given and the spans follow: 7 points of order 4 make 7 - 4 + 1 = 4
    // spans. The knot arrays must hold as many values as the two CKnotenvektor calls below read;
    // this is not checked.
    m_nU = mu - kU + 1;
    m_nV = mv - kV + 1;
    m_PatchCount = m_nU * m_nV;
    m_Rational = weights ? 1 : 0;
    m_KnotsU = CKnotenvektor(knotsU.GetData(), m_nU + 2 * kU - 1, kU);
    m_KnotsV = CKnotenvektor(knotsV.GetData(), m_nV + 2 * kV - 1, kV);
    AllocateNet();
    for (int j = 0; j < mv; ++j) {
        const auto* row = dynamic_cast<const CVertexArray*>(rows.GetAt(j));
        // Throwing after AllocateNet does not leak the net. The destructor does not run, but the
        // unique_ptr members free their rows.
        if (!row)
            AfxThrowInvalidArgException();
        for (int i = 0; i < mu; ++i) {
            m_ppPoints.get()[j][i] = row->GetAt(i);
            if (weights)
                m_ppWeights.get()[j][i] = weights[j][i];
        }
    }
    const std::unique_ptr<CVertexMatrix> m = TrimLoopsFromArray(loops);
    SetTrimLoops(m.get());
    UpdateRationalFlag();
    UpdateClosedU();
    UpdateClosedV();
}

CNurbsSurf::CNurbsSurf(const CBezSurf& bezier) : CSurface(bezier.m_Name)
{
    // Degree raising changes the patches, so it works on a copy and leaves bezier as it was.
    CBezSurf copy(bezier);
    // For a Bezier surface GetOrderU gives the highest degree, without the + 1 of a NURBS order.
    // The patches are brought to this common degree because a NURBS net has a single order per
    // direction.
    const int du = copy.GetOrderU();
    const int dv = copy.GetOrderV();
    for (int i = 0; i < copy.m_PatchCount; ++i) {
        copy.GetPatch(i)->ElevateDegreeU(du);
        copy.GetPatch(i)->ElevateDegreeV(dv);
    }
    m_OrderU = WORD(du + 1);
    m_OrderV = WORD(dv + 1);
    // An inner breakpoint of multiplicity degree adds spans of length zero. Three patches of
    // degree 3 give 3 * 2 + 1 = 7 spans and 7 + 4 - 1 = 10 points, the same as 3 * 3 + 1 points of
    // joined patches.
    m_nU = du * (bezier.m_nU - 1) + 1;
    m_nV = dv * (bezier.m_nV - 1) + 1;
    m_PatchCount = m_nU * m_nV;
    m_Color = bezier.m_Color;
    m_ppPoints.reset(copy.NewControlNet());
    m_KnotsU = copy.m_KnotsU;
    m_KnotsU.SetOrder(m_OrderU);
    m_KnotsV = copy.m_KnotsV;
    m_KnotsV.SetOrder(m_OrderV);
    SetTrimLoops(copy.m_pTrimLoops.get());
    UpdateRationalFlag();
    UpdateClosedU();
    UpdateClosedV();
}

// Joins the points of equal index, so b needs at least as many points as a. The closed flags are
// left to the calling constructors.
void CNurbsSurf::BuildLinearV(const CCnurb& a, const CCnurb& b, const CVektor& shift)
{
    m_nU = a.m_SegmentCount;
    m_nV = 1;
    m_OrderU = WORD(a.m_Order);
    m_OrderV = LINEAR_ORDER;
    m_PatchCount = m_nU;
    m_Rational = (a.IsRational() || b.IsRational()) ? 1 : 0;
    m_KnotsU = a.m_Knots;
    // One span of order 2 needs 1 + 2 * 2 - 1 = 4 knots.
    m_KnotsV = CKnotenvektor(nullptr, 2 * LINEAR_ORDER, LINEAR_ORDER);
    AllocateNet();
    for (int i = 0; i < GetPointCountU(); ++i) {
        m_ppPoints.get()[0][i] = a.m_pPoints[i];
        m_ppPoints.get()[1][i] = b.m_pPoints[i] + shift;
        if (m_ppWeights) {
            m_ppWeights.get()[0][i] = a.GetWeight(i);
            m_ppWeights.get()[1][i] = b.GetWeight(i);
        }
    }
    ResetTrimLoops();
}

CNurbsSurf::CNurbsSurf(const CGeo& c1, const CGeo& c2, const CString& name) : CSurface(name)
{
    const auto* a = dynamic_cast<const CCnurb*>(&c1);
    const auto* b = dynamic_cast<const CCnurb*>(&c2);
    // On a failed test the surface keeps its name but has no net. Knots are not compared: a's
    // knots serve both borders, so the caller must pass curves with equal knots.
    if (!a || !b || a->m_PointCount != b->m_PointCount || a->m_Order != b->m_Order)
        return;
    BuildLinearV(*a, *b, CVektor());
    UpdateClosedU();
    UpdateClosedV();
}

CNurbsSurf::CNurbsSurf(const CSpline& curve, const CVertex& d, const CString& name) : CSurface(name)
{
    const auto* c = dynamic_cast<const CCnurb*>(&curve);
    if (!c)
        return;
    // The curve serves as both borders, the second one shifted by d, so both rows carry the same
    // weights.
    BuildLinearV(*c, *c, CVektor(d));
    UpdateRationalFlag();
    UpdateClosedU();
}

// The net is the product of the profile and an arc of radius 1 about the origin. It is built in a
// local frame whose z axis is the axis of revolution and moved into space at the end.
CNurbsSurf::CNurbsSurf(const CSpline& profile, const CRevolveAxis& axis, const CString& name) : CSurface(name)
{
    const auto* p = dynamic_cast<const CCnurb*>(&profile);
    if (!p)
        return;
    const CLine& line = axis.m_Axis;
    const CVertex A = line.m_Point;
    const CVektor D = line.m_Direction;
    const CVektor X = profile.ProfileRadialDirection(line);
    const CVektor Y = CrossProduct(D, X);
    const CCnurb arc(CVertex(0.0, 0.0, 0.0), axis.m_StartAngle, axis.m_EndAngle, 1.0);

    // Orientation values other than REVOLVE_U_ALONG_PROFILE put u along the arc.
    const bool uAlongProfile = axis.m_Orientation == REVOLVE_U_ALONG_PROFILE;
    const CCnurb& cu = uAlongProfile ? *p : arc;
    const CCnurb& cv = uAlongProfile ? arc : *p;
    m_nU = cu.m_SegmentCount;
    m_nV = cv.m_SegmentCount;
    m_OrderU = WORD(cu.m_Order);
    m_OrderV = WORD(cv.m_Order);
    m_KnotsU = cu.m_Knots;
    m_KnotsV = cv.m_Knots;
    m_PatchCount = m_nU * m_nV;
    // Set even for a profile without weights, because the circular arc brings weights of its own
    // and AllocateNet must make rows for them.
    m_Rational = 1;
    AllocateNet();
    for (int i = 0; i < p->m_PointCount; ++i) {
        const CVertex& P = p->m_pPoints[i];
        const double r = axis.ProfileRadius(P, X);
        const double h = DotProduct(P - A, D);
        for (int j = 0; j < arc.m_PointCount; ++j) {
            const CVertex& Q = arc.m_pPoints[j];
            // The unit arc is scaled by the profile radius and lifted to the height of the profile
            // point: radius 2, height 5 and arc point (1, 1) give (2, 2, 5).
            const CVertex local(r * Q.x, r * Q.y, h);
            // The weight of a product surface is the product of the curve weights: 1.0 on the
            // profile and 0.5 on the arc give 0.5.
            const double w = p->GetWeight(i) * arc.GetWeight(j);
            const int row = uAlongProfile ? j : i;
            const int column = uAlongProfile ? i : j;
            m_ppPoints.get()[row][column] = local;
            m_ppWeights.get()[row][column] = w;
        }
    }
    ResetTrimLoops();
    UpdateClosedU();
    UpdateClosedV();
    // Local frame (X, Y, D) at A into place.
    CTransMatrix rotation;
    rotation.ApplyRows(X, Y, D);
    rotation.Transpose();
    CTransMatrix place;
    place.ApplyTranslation(CVektor(A));
    // The net must be complete by now, since Transform moves the stored points and then sets the
    // closed flags again.
    Transform(place * rotation);
}

// ---------------------------------------------------------------- archive

void CNurbsSurf::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CSurface::Serialize(ar);
        ar << WORD(m_OrderU) << WORD(m_OrderV) << m_Flag1 << m_Flag2;
        const int mu = m_ppPoints ? GetPointCountU() : 0;
        const int mv = m_ppPoints ? GetPointCountV() : 0;
        for (int j = 0; j < mv; ++j)
            for (int i = 0; i < mu; ++i) {
                const CVertex& p = m_ppPoints.get()[j][i];
                ar << p.x << p.y << p.z;
            }
        // The flag decides, not the presence of rows, because loading tests the same flag.
        // GetWeight supplies 1.0 where rows are missing, so the record has its full length either
        // way.
        if (m_Rational)
            for (int j = 0; j < mv; ++j)
                for (int i = 0; i < mu; ++i)
                    ar << GetWeight(i, j);
        return;
    }
    (void)ar.GetObjectSchema();
    // Reading goes into a separate object, so an exception part way leaves this surface unchanged.
    CNurbsSurf loaded;
    loaded.CSurface::Serialize(ar);
    WORD ku = 0;
    WORD kv = 0;
    ar >> ku >> kv >> loaded.m_Flag1 >> loaded.m_Flag2;
    // An empty surface stores no net; any other needs orders, knots and
    // counts that describe one net.
    const bool empty = ku == 0 && kv == 0 && loaded.m_nU == 0 && loaded.m_nV == 0;
    if (!empty) {
        if (ku < 1 || ku > MAX_ORDER || kv < 1 || kv > MAX_ORDER)
            BadNurbsSurf();
        if (loaded.m_KnotsU.GetOrder() != ku || loaded.m_KnotsV.GetOrder() != kv)
            BadNurbsSurf();
        // The net is sized from the span counts while the knots choose the span; if they
        // disagreed, a span could refer to points outside the net.
        if (loaded.m_KnotsU.GetSpanCount() != loaded.m_nU || loaded.m_KnotsV.GetSpanCount() != loaded.m_nV)
            BadNurbsSurf();
        if (loaded.m_nU < 1 || loaded.m_nV < 1)
            BadNurbsSurf();
        // Compared in 64 bits because the product can exceed an int: 65536 * 65536 is 2^32.
        if (LONGLONG(loaded.m_PatchCount) != LONGLONG(loaded.m_nU) * LONGLONG(loaded.m_nV))
            BadNurbsSurf();
    }
    loaded.m_OrderU = ku;
    loaded.m_OrderV = kv;
    if (!empty) {
        // Added in 64 bits, since a span count near INT_MAX plus an order would overflow an int.
        const ULONGLONG mu = ULONGLONG(loaded.m_nU) + ku - 1;
        const ULONGLONG mv = ULONGLONG(loaded.m_nV) + kv - 1;
        // The point counts are ints in memory.
        if (mu > ULONGLONG(INT_MAX) || mv > ULONGLONG(INT_MAX))
            BadNurbsSurf();
        // A point takes 24 bytes, or 32 with its weight. The check comes before AllocateNet, so a
        // short record cannot cause a huge allocation.
        const ULONGLONG perPoint = 3 * sizeof(double) + (loaded.m_Rational ? sizeof(double) : 0);
        // mu and mv are below 2^31 each, so their product fits.
        ar.CheckCount(mu * mv, perPoint);
        loaded.AllocateNet();
        for (ULONGLONG j = 0; j < mv; ++j)
            for (ULONGLONG i = 0; i < mu; ++i) {
                CVertex& p = loaded.m_ppPoints.get()[j][i];
                p.x = ReadFinite(ar);
                p.y = ReadFinite(ar);
                p.z = ReadFinite(ar);
            }
        if (loaded.m_Rational)
            for (ULONGLONG j = 0; j < mv; ++j)
                for (ULONGLONG i = 0; i < mu; ++i)
                    loaded.m_ppWeights.get()[j][i] = ReadFinite(ar);
    }
    // What the record does not hold stays as it was.
    loaded.m_Visible = m_Visible;
    loaded.m_Tag = m_Tag;
    loaded.m_RemoveMark = m_RemoveMark;
    loaded.m_ExtraAttribute = m_ExtraAttribute;
    loaded.m_Spare = m_Spare;
    *this = loaded;
}

// ------------------------------------------------------------------- net

void CNurbsSurf::AllocateNetOfSize(int columns, int rows)
{
    // The old block is freed here, so callers that still need its contents must have copied them
    // before.
    m_ppPoints.reset(AllocRowArrayOf<CVertex>(rows, columns));
    if (m_Rational)
        m_ppWeights.reset(AllocRowArrayOf<double>(rows, columns));
    else
        FreeWeightRows();
}

void CNurbsSurf::FreeNets()
{
    FreePointRows();
    FreeWeightRows();
}

// Rows whose weights are all within 1e-6 of 1.0 are dropped; a common weight of 2.0 keeps them.
// The test is negated so that a NaN counts as different from 1. Without rows m_Rational stays as
// it is.
void CNurbsSurf::UpdateRationalFlag()
{
    if (!m_ppWeights)
        return;
    const size_t n = size_t(GetPointCountU()) * size_t(GetPointCountV());
    const double* w = m_ppWeights.get()[0];
    const bool rational =
        std::any_of(w, w + n, [](double x) { return !(std::fabs(x - 1.0) <= UNIT_WEIGHT_TOL); });
    if (rational) {
        m_Rational = 1;
    } else {
        FreeWeightRows();
        m_Rational = 0;
    }
}

double** CNurbsSurf::NewWeightNet() const
{
    if (!m_ppWeights)
        return nullptr;
    const int mu = GetPointCountU();
    const int mv = GetPointCountV();
    double** out = AllocRowArrayOf<double>(mv, mu);
    std::copy(m_ppWeights.get()[0], m_ppWeights.get()[0] + size_t(mu) * size_t(mv), out[0]);
    return out;
}

CVertex** CNurbsSurf::NewControlNet() const
{
    if (!m_ppPoints)
        return nullptr;
    const int mu = GetPointCountU();
    const int mv = GetPointCountV();
    CVertex** out = AllocRowArrayOf<CVertex>(mv, mu);
    std::copy(m_ppPoints.get()[0], m_ppPoints.get()[0] + size_t(mu) * size_t(mv), out[0]);
    return out;
}

// Compares the first and last point of each row and stops at the first gap. The negated tests make
// a NaN distance count as open.
void CNurbsSurf::UpdateClosedU()
{
    m_ClosedU = 0;
    if (!m_ppPoints)
        return;
    const int last = GetPointCountU() - 1;
    for (int j = 0; j < GetPointCountV(); ++j) {
        if (!(PointDistance(GetControlPoint(0, j), GetControlPoint(last, j)) <= CLOSED_TOL))
            return;
        // Weights must agree too, because moving the seam treats the first and last entries of a
        // row as one control point.
        if (!(std::fabs(GetWeight(0, j) - GetWeight(last, j)) <= CLOSED_TOL))
            return;
    }
    m_ClosedU = 1;
}

void CNurbsSurf::UpdateClosedV()
{
    m_ClosedV = 0;
    if (!m_ppPoints)
        return;
    const int last = GetPointCountV() - 1;
    for (int i = 0; i < GetPointCountU(); ++i) {
        if (!(PointDistance(GetControlPoint(i, 0), GetControlPoint(i, last)) <= CLOSED_TOL))
            return;
        if (!(std::fabs(GetWeight(i, 0) - GetWeight(i, last)) <= CLOSED_TOL))
            return;
    }
    m_ClosedV = 1;
}

// ------------------------------------------------------------- CGeo slots

int CNurbsSurf::IsNurbsSurf() const { return 1; }

// The control points bound the surface as long as the weights are positive. They lie in one block,
// so the box is built from the first point and the total count.
CBox3D CNurbsSurf::GetBoundingBox() const
{
    CBox3D box = CSurface::GetBoundingBox();
    if (!box.IsEmpty() || !m_ppPoints)
        return box;
    return CBox3D(m_ppPoints.get()[0], GetPointCountU() * GetPointCountV());
}

// Decides by the bounding box alone, so a hit does not prove contact with the surface itself.
int CNurbsSurf::Intersects(const CGeo& other) const
{
    return GetBoundingBox().ClipSegment(other) ? 1 : 0;
}

// The weights stay, since an affine map of a rational surface acts on its control points alone.
// Caches and trim source curves are handled before the early return, so they follow even without a
// net.
void CNurbsSurf::Transform(const CTransMatrix& m)
{
    InvalidateCaches();
    TransformTrimSourceCurves(m);
    if (!m_ppPoints)
        return;
    CVertex* p = m_ppPoints.get()[0];
    const size_t n = size_t(GetPointCountU()) * size_t(GetPointCountV());
    for (size_t k = 0; k < n; ++k)
        p[k].Transform(m);
    // The closed flags follow the net, as after every other change of it: a
    // matrix that is not rigid (a scale, or a singular one read from a file)
    // can close or open the surface.
    UpdateClosedU();
    UpdateClosedV();
}

CGeo* CNurbsSurf::ToNurbs() const { return CopyGeo(*this); }

// A hidden surface returns before FreeCutSeries and so keeps its earlier series. If no Bezier form
// can be made, the old series is already gone and none replaces it.
void CNurbsSurf::CutByPlanes(const CVertexArray& points, const CVektor& normal)
{
    if (!IsShown(*this))
        return;
    FreeCutSeries();
    std::unique_ptr<CGeo> bezier(ToBezier(CUT_BEZIER_TOL));
    auto* b = dynamic_cast<CBezSurf*>(bezier.get());
    if (!b)
        return;
    b->CutByPlanes(points, normal);
    // The Bezier form is dropped: its series becomes this surface's own.
    m_pCutSeries = std::move(b->m_pCutSeries);
}

// ---------------------------------------------------------- CSurface slots

void CNurbsSurf::ResetKnotsU() { m_KnotsU = CKnotenvektor(nullptr, GetKnotCountU(), m_OrderU); }
void CNurbsSurf::ResetKnotsV() { m_KnotsV = CKnotenvektor(nullptr, GetKnotCountV(), m_OrderV); }
int CNurbsSurf::GetKnotCountU() const { return m_nU + 2 * m_OrderU - 1; }
int CNurbsSurf::GetKnotCountV() const { return m_nV + 2 * m_OrderV - 1; }
int CNurbsSurf::GetOrderU() const { return m_OrderU; }
int CNurbsSurf::GetOrderV() const { return m_OrderV; }
