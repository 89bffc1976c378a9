// Parameter readers and builders of the untrimmed surface entities: 108
// plane, 114 parametric spline surface, 118 ruled surface, 120 surface of
// revolution, 122 tabulated cylinder, 128 rational B-spline surface, 140
// offset surface, and the analytic surfaces 190 plane, 192 cylinder, 194
// cone, 196 sphere and 198 torus.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CKnotenvektor.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPatch.h"

static const IgesEntityTypeRegistration s_Plane({IGES_PLANE, "plane", 1, &CIGSFile::ReadT108});
static const IgesEntityTypeRegistration s_SplineSurface({IGES_PARAMETRIC_SPLINE_SURFACE,
                                                         "parametric spline surface", 10, &CIGSFile::ReadT114});
static const IgesEntityTypeRegistration s_Ruled({IGES_RULED_SURFACE, "ruled surface", 5, &CIGSFile::ReadT118});
static const IgesEntityTypeRegistration s_Revolution({IGES_SURFACE_OF_REVOLUTION, "surface of revolution", 10,
                                                      &CIGSFile::ReadT120});
static const IgesEntityTypeRegistration s_Tabulated({IGES_TABULATED_CYLINDER, "tabulated cylinder", 10,
                                                     &CIGSFile::ReadT122});
static const IgesEntityTypeRegistration s_NurbsSurface({IGES_RATIONAL_BSPLINE_SURFACE,
                                                        "rational B-spline surface", 10, &CIGSFile::ReadT128});
static const IgesEntityTypeRegistration s_Offset({IGES_OFFSET_SURFACE, "offset surface", 1, &CIGSFile::ReadT140});
static const IgesEntityTypeRegistration s_PlaneSurface({IGES_PLANE_SURFACE, "plane surface", 5,
                                                        &CIGSFile::ReadT190});
static const IgesEntityTypeRegistration s_Cylinder({IGES_CYLINDRICAL_SURFACE, "right circular cylindrical surface",
                                                    5, &CIGSFile::ReadT192});
static const IgesEntityTypeRegistration s_Cone({IGES_CONICAL_SURFACE, "right circular conical surface", 5,
                                                &CIGSFile::ReadT194});
static const IgesEntityTypeRegistration s_Sphere({IGES_SPHERICAL_SURFACE, "spherical surface", 5,
                                                  &CIGSFile::ReadT196});
static const IgesEntityTypeRegistration s_Torus({IGES_TOROIDAL_SURFACE, "toroidal surface", 5,
                                                 &CIGSFile::ReadT198});

namespace {
// Plane forms: unbounded (0) and hole (-1) give the plane; 1 is bounded.
constexpr int kPlaneFormBounded = 1;
// The analytic surfaces' form that carries a reference direction.
constexpr int kAnalyticFormParametrised = 1;

// 114: the largest patch order (cubic), the coefficients of one patch
// (16 per coordinate), and the powers per parameter in the file.
constexpr int kPatchMaxOrder = 4;
constexpr int kPatchPowers = 4;
constexpr int kPatchReals = 3 * kPatchPowers * kPatchPowers;

// The height of the cylinders and cones built from the analytic surfaces,
// from the location plane along the axis.
constexpr double kAnalyticHeight = 100.0;

// A straight edge as the straight Bezier chain between its ends; any other
// curve as it is.
std::unique_ptr<CGeo> StraightAsChain(std::unique_ptr<CGeo> curve)
{
    if (curve && curve->IsEdge())
        return std::make_unique<CCseg>(*curve);
    return curve;
}
} // namespace

// ---------------------------------------------------------------------------
// 108 plane
// ---------------------------------------------------------------------------

int CIGSFile::ReadT108(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    double abcd[4];
    int pointer = 0;
    double rest[4]; // X, Y, Z, SIZE of the display symbol
    if (!ReadReals(abcd, 4) || !ReadInteger(pointer) || !ReadReals(rest, 4))
        return 0;
    auto item = std::make_unique<CIgesT108>();
    item->m_A = abcd[0];
    item->m_B = abcd[1];
    item->m_C = abcd[2];
    item->m_D = abcd[3];
    // The negative pointer of a hole names its boundary too.
    item->m_Boundary = pointer == 0 ? -1 : PointerToIndex(std::llabs(static_cast<long long>(pointer)));
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT108::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !m_pEntry)
        return;
    const CVektor n = Normalize(CVektor(m_A, m_B, m_C));
    // Without a normal there is no plane.
    if (VectorLength(n) == 0.0)
        return;
    const CPlane plane(CVertex(m_D * n.x, m_D * n.y, m_D * n.z), n);
    if (m_pEntry->m_Form < kPlaneFormBounded) {
        m_pGeometry = new CPlane(plane);
        return;
    }
    // A bounded plane is the planar one-patch surface over its boundary; the
    // zero reference direction lets the surface choose its own axes.
    if (m_pEntry->m_Form != kPlaneFormBounded || !directory || m_Boundary < 0)
        return;
    CIgesDirEntry* boundaryEntry = directory->GetEntry(m_Boundary);
    std::unique_ptr<CGeo> boundary(boundaryEntry ? boundaryEntry->GetGeometryCopy(directory) : nullptr);
    if (boundary)
        m_pGeometry = new CBezSurf(plane, ORIGIN, *boundary, CString("Plane3D"));
}

// ---------------------------------------------------------------------------
// 114 parametric spline surface
// ---------------------------------------------------------------------------

CIgesT114::CIgesT114() = default;
CIgesT114::~CIgesT114() = default;

int CIGSFile::ReadT114(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int ctype = 0, ptype = 0, m = 0, n = 0;
    if (!ReadInteger(ctype) || !ReadInteger(ptype) || !ReadInteger(m) || !ReadInteger(n))
        return 0;
    if (ctype < 1 || m < 1 || n < 1)
        return 0;
    // Breakpoints, the patches and the dropped patch after every u segment
    // but the last: every real takes at least its delimiter.
    // (The patches are checked alone first, so that the sum cannot overflow.)
    const long long patches = static_cast<long long>(m) * n;
    if (!IsCountPlausible(patches, kPatchReals))
        return 0;
    const long long reals = (m + 1LL) + (n + 1LL) + kPatchReals * (patches + m - 1);
    if (!IsCountPlausible(reals, 1))
        return 0;
    // ctype may be as large as an int holds: compared before adding one.
    const int order = ctype < kPatchMaxOrder - 1 ? ctype + 1 : kPatchMaxOrder;
    auto item = std::make_unique<CIgesT114>();
    item->m_M = m;
    item->m_N = n;
    item->m_TU.resize(size_t(m) + 1);
    item->m_TV.resize(size_t(n) + 1);
    if (!ReadReals(item->m_TU.data(), m + 1) || !ReadReals(item->m_TV.data(), n + 1))
        return 0;
    if (!IgesIsNonDecreasing(item->m_TU) || !IgesIsNonDecreasing(item->m_TV))
        return 0;
    item->m_pPatches = std::make_unique<CPatch[]>(size_t(patches));
    double c[kPatchReals];
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            if (!ReadReals(c, kPatchReals))
                return 0;
            // Per coordinate four groups (v^0 .. v^3) of u^0 .. u^3; the
            // powers beyond the order are dropped.
            CPatch& patch = item->m_pPatches[size_t(i) + size_t(j) * size_t(m)];
            patch.Allocate(order, order);
            for (int q = 0; q < order; ++q)
                for (int p = 0; p < order; ++p) {
                    const int k = q * kPatchPowers + p;
                    patch.SetControlPoint(p, q, CVertex(c[k], c[k + 16], c[k + 32]));
                }
        }
        if (i + 1 < m && !ReadReals(c, kPatchReals))
            return 0;
    }
    item->BuildGeometry(nullptr);
    entry.m_pItem = item.release();
    return 1;
}

std::unique_ptr<CBezSurf> IgesSurfaceFromPowerPatches(std::unique_ptr<CPatch[]> patches, int m, int n,
                                                      const double* tu, const double* tv)
{
    // Each patch from power form over its spans to Bezier form.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            patches[size_t(i) + size_t(j) * size_t(m)].FromPowerBasis(tu[i + 1] - tu[i], tv[j + 1] - tv[j]);
    // The surface of the M x N patches with the breakpoints TU and TV (and
    // the knot rectangle as its loop).
    auto surface = std::make_unique<CBezSurf>(patches.get(), m, n, tu, tv, nullptr, "T114");
    surface->ReduceDegree();
    return surface;
}

void CIgesT114::BuildGeometry(CIgesDirectory*)
{
    if (m_pGeometry || !m_pPatches)
        return;
    m_pGeometry = IgesSurfaceFromPowerPatches(std::move(m_pPatches), m_M, m_N, m_TU.data(), m_TV.data()).release();
}

// ---------------------------------------------------------------------------
// 118 ruled surface, 120 surface of revolution, 122 tabulated cylinder
// ---------------------------------------------------------------------------

int CIGSFile::ReadT118(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int first = -1, second = -1, dirflg = 0, devflg = 0;
    if (!ReadPointer(first) || !ReadPointer(second) || !ReadInteger(dirflg) || !ReadInteger(devflg))
        return 0;
    auto item = std::make_unique<CIgesT118>();
    item->m_First = first;
    item->m_Second = second;
    item->m_DirectionFlag = dirflg;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT118::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    CIgesDirEntry* first = directory->GetEntry(m_First);
    CIgesDirEntry* second = directory->GetEntry(m_Second);
    auto a = StraightAsChain(std::unique_ptr<CGeo>(first ? first->GetGeometryCopy(directory) : nullptr));
    auto b = StraightAsChain(std::unique_ptr<CGeo>(second ? second->GetGeometryCopy(directory) : nullptr));
    // Both curves are needed.
    if (!a || !b || !a->IsSpline() || !b->IsSpline())
        return;
    if (m_DirectionFlag == 1)
        b->Reverse();
    static_cast<CSpline&>(*a).SetParamRange(0.0, 1.0);
    static_cast<CSpline&>(*b).SetParamRange(0.0, 1.0);
    m_pGeometry = MakeRuledSurface(*a, *b, "T118");
}

int CIGSFile::ReadT120(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int axis = -1, generatrix = -1;
    double angles[2];
    if (!ReadPointer(axis) || !ReadPointer(generatrix) || !ReadReals(angles, 2))
        return 0;
    auto item = std::make_unique<CIgesT120>();
    item->m_Axis = axis;
    item->m_Generatrix = generatrix;
    item->m_StartAngle = angles[0];
    item->m_EndAngle = angles[1];
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT120::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory || !m_pEntry)
        return;
    // The axis is a line as it stands (it is not built for this), an
    // infinite line through its start along its direction.
    const CIgesDirEntry* axisEntry = directory->GetEntry(m_Axis);
    if (!axisEntry || axisEntry->m_Type != IGES_LINE || !axisEntry->m_pItem || !axisEntry->m_pItem->m_pGeometry)
        return;
    const CGeo& line = *axisEntry->m_pItem->m_pGeometry;
    CLine axis(line.GetStartPoint(), Normalize(line.GetStartDirection()));
    axis.SnapDirection();
    // The angles come from the file: angles that are not numbers give no
    // surface, and a sweep of more than a full turn is one full turn (the
    // surface would only cover itself again, and the arc's span count grows
    // with the sweep).
    if (!std::isfinite(m_StartAngle) || !std::isfinite(m_EndAngle))
        return;
    double endAngle = m_EndAngle;
    if (std::fabs(endAngle - m_StartAngle) > TWO_PI)
        endAngle = m_StartAngle + std::copysign(TWO_PI, endAngle - m_StartAngle);
    CIgesDirEntry* generatrixEntry = directory->GetEntry(m_Generatrix);
    std::unique_ptr<CGeo> generatrix(generatrixEntry ? generatrixEntry->GetGeometryCopy(directory) : nullptr);
    if (!generatrix)
        return;
    std::unique_ptr<CSurface> surface(MakeRevolvedSurface(
        generatrix.get(), CRevolveAxis(axis, m_StartAngle, endAngle, 0), CString(m_pEntry->m_Label)));
    if (!surface)
        return;
    surface->ReverseV();
    m_pGeometry = surface.release();
}

int CIGSFile::ReadT122(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int directrix = -1;
    CVertex terminate;
    if (!ReadPointer(directrix) || !ReadPoint(terminate))
        return 0;
    auto item = std::make_unique<CIgesT122>();
    item->m_Directrix = directrix;
    item->m_Terminate = terminate;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT122::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    CIgesDirEntry* entry = directory->GetEntry(m_Directrix);
    std::unique_ptr<CGeo> curve =
        StraightAsChain(std::unique_ptr<CGeo>(entry ? entry->GetGeometryCopy(directory) : nullptr));
    if (!curve || !curve->IsSpline())
        return;
    auto& directrix = static_cast<CSpline&>(*curve);
    directrix.SetParamRange(0.0, 1.0);
    const CVektor sweep = m_Terminate - directrix.GetStartPoint();
    if (curve->IsCnurb()) {
        m_pGeometry = new CNurbsSurf(directrix, CVertex(sweep.x, sweep.y, sweep.z), "T122");
    } else if (curve->IsCseg()) {
        // The ruled surface between the chain and its copy moved by sweep.
        std::unique_ptr<CGeo> moved(CopyGeo(*curve));
        TranslateGeo(moved.get(), sweep);
        m_pGeometry = new CBezSurf(*curve, *moved, "T122");
    }
}

// ---------------------------------------------------------------------------
// 128 rational B-spline surface
// ---------------------------------------------------------------------------

int CIGSFile::ReadT128(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    int k1 = 0, k2 = 0, m1 = 0, m2 = 0;
    if (!ReadInteger(k1) || !ReadInteger(k2) || !ReadInteger(m1) || !ReadInteger(m2))
        return 0;
    if (m1 < 0 || m2 < 0 || k1 < m1 || k2 < m2)
        return 0;
    // A degree the kernel cannot build: the record stays, without surface.
    if (m1 > IGES_MAX_SPLINE_DEGREE || m2 > IGES_MAX_SPLINE_DEGREE) {
        entry.m_pItem = new CIgesT128;
        return 0;
    }
    const long long knotsU = static_cast<long long>(k1) + m1 + 2;
    const long long knotsV = static_cast<long long>(k2) + m2 + 2;
    const long long points = (k1 + 1LL) * (k2 + 1LL);
    // Five properties, knots, weights, points and the rectangle: every
    // value takes at least its delimiter. (The net is checked alone first,
    // so that the sum cannot overflow.)
    if (!IsCountPlausible(points, 4) || !IsCountPlausible(5 + knotsU + knotsV + 4 * points + 4, 1))
        return 0;
    int prop = 0;
    for (int i = 0; i < 5; ++i)
        if (!ReadInteger(prop))
            return 0;
    auto item = std::make_unique<CIgesT128>();
    item->m_K1 = k1;
    item->m_K2 = k2;
    item->m_M1 = m1;
    item->m_M2 = m2;
    item->m_KnotsU.resize(size_t(knotsU));
    item->m_KnotsV.resize(size_t(knotsV));
    item->m_Weights.resize(size_t(points));
    item->m_Coordinates.resize(3 * size_t(points));
    if (!ReadReals(item->m_KnotsU.data(), int(knotsU)) || !ReadReals(item->m_KnotsV.data(), int(knotsV)) ||
        !ReadReals(item->m_Weights.data(), int(points)))
        return 0;
    for (size_t i = 0; i < size_t(points); ++i)
        if (!ReadReals(&item->m_Coordinates[3 * i], 3))
            return 0;
    double range[4];
    if (!ReadReals(range, 4))
        return 0;
    if (!IgesIsNonDecreasing(item->m_KnotsU) || !IgesIsNonDecreasing(item->m_KnotsV))
        return 0;
    item->m_U0 = range[0];
    item->m_U1 = range[1];
    item->m_V0 = range[2];
    item->m_V1 = range[3];
    item->BuildGeometry(nullptr);
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT128::BuildGeometry(CIgesDirectory*)
{
    if (m_pGeometry || m_KnotsU.empty() || m_KnotsV.empty())
        return;
    // Rows of K1 + 1 weights and points, one per v index.
    const size_t columns = size_t(m_K1) + 1;
    const size_t rows = size_t(m_K2) + 1;
    std::vector<const double*> weightRows(rows);
    std::vector<const double*> pointRows(rows);
    for (size_t j = 0; j < rows; ++j) {
        weightRows[j] = &m_Weights[j * columns];
        pointRows[j] = &m_Coordinates[3 * j * columns];
    }
    auto surface = std::make_unique<CNurbsSurf>(m_K1 + 1 - m_M1, m_K2 + 1 - m_M2, m_M1 + 1, m_M2 + 1,
                                                m_KnotsU.data(), m_KnotsV.data(), weightRows.data(),
                                                pointRows.data(), nullptr, "Nurbssurf");
    // U0..U1 x V0..V1 becomes the outer loop only where it is the knot
    // range; otherwise it does not restrict the surface.
    const CBox2D range(m_U0, m_U1, m_V0, m_V1);
    if (surface->GetKnotBounds() == range) {
        const CVertexArray rectangle(range);
        surface->SetOuterTrimLoop(&rectangle);
    } else {
        surface->ClearTrimLoops();
    }
    // The net stays as the file gives it: coincident neighbours (a pole of
    // a revolved or filleted face) are valid geometry, and moving them
    // would move the surface off the file's.
    m_pGeometry = surface.release();
    // The surface holds the net now.
    m_Weights = {};
    m_Coordinates = {};
}

// ---------------------------------------------------------------------------
// 140 offset surface
// ---------------------------------------------------------------------------

int CIGSFile::ReadT140(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    double v[4]; // NX, NY, NZ, D: not applied
    int base = -1;
    if (!ReadReals(v, 4) || !ReadPointer(base))
        return 0;
    auto item = std::make_unique<CIgesT140>();
    item->m_Base = base;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT140::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    CIgesDirEntry* base = directory->GetEntry(m_Base);
    if (base && base->m_pItem != this)
        m_pGeometry = base->GetGeometryCopy(directory);
}

// ---------------------------------------------------------------------------
// 190 plane surface; 192, 194, 198 cylinder, cone and torus
// ---------------------------------------------------------------------------

int CIGSFile::ReadT190(CIgesDirEntry& entry)
{
    if (!BeginParameters(entry))
        return 0;
    auto item = std::make_unique<CIgesT190>();
    if (!ReadPointer(item->m_LocationIndex) || !ReadPointer(item->m_NormalIndex))
        return 0;
    if (entry.m_Form == kAnalyticFormParametrised && !ReadPointer(item->m_ReferenceIndex))
        return 0;
    entry.m_pItem = item.release();
    return 1;
}

void CIgesT190::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    m_Location = directory->GetPointAt(m_LocationIndex);
    m_Normal = directory->GetUnitDirectionAt(m_NormalIndex);
    if (m_ReferenceIndex >= 0)
        m_Reference = directory->GetUnitDirectionAt(m_ReferenceIndex);
    m_pGeometry = new CPlane(m_Location, m_Normal);
}

namespace {
// The size values of the revolved analytic surfaces as read, checked (none
// may be 0) and stored in the record's order.
enum class AnalyticKind { Cylinder, Cone, Sphere, Torus };
} // namespace

static int ReadRevolvedAnalytic(CIGSFile& file, CIgesDirEntry& entry, std::unique_ptr<CIgesRevolvedAnalytic> item,
                                AnalyticKind kind)
{
    // The sphere gives its centre and radius first, and its axis only in
    // form 1; the others give location and axis before their sizes.
    const bool sphere = kind == AnalyticKind::Sphere;
    if (!file.ReadPointer(item->m_LocationIndex) || (!sphere && !file.ReadPointer(item->m_AxisIndex)))
        return 0;
    double size[2] = {0.0, 0.0};
    const int count = kind == AnalyticKind::Cylinder || sphere ? 1 : 2;
    if (!file.ReadReals(size, count))
        return 0;
    for (int i = 0; i < count; ++i)
        if (size[i] == 0.0)
            return 0;
    if (sphere && entry.m_Form == kAnalyticFormParametrised && !file.ReadPointer(item->m_AxisIndex))
        return 0;
    if (entry.m_Form == kAnalyticFormParametrised && !file.ReadPointer(item->m_ReferenceIndex))
        return 0;
    switch (kind) {
    case AnalyticKind::Cylinder:
    case AnalyticKind::Sphere:
        item->m_Size[0] = size[0];
        break;
    case AnalyticKind::Cone: // radius, semi-angle in degrees
        item->m_Size[0] = size[0];
        item->m_Size[1] = size[1] * DEG_TO_RAD;
        break;
    case AnalyticKind::Torus: // read major then minor; kept minor first
        item->m_Size[0] = size[1];
        item->m_Size[1] = size[0];
        break;
    }
    entry.m_pItem = item.release();
    return 1;
}

int CIGSFile::ReadT192(CIgesDirEntry& entry)
{
    return BeginParameters(entry) &&
           ReadRevolvedAnalytic(*this, entry, std::make_unique<CIgesT192>(), AnalyticKind::Cylinder);
}

int CIGSFile::ReadT194(CIgesDirEntry& entry)
{
    return BeginParameters(entry) &&
           ReadRevolvedAnalytic(*this, entry, std::make_unique<CIgesT194>(), AnalyticKind::Cone);
}

int CIGSFile::ReadT196(CIgesDirEntry& entry)
{
    return BeginParameters(entry) &&
           ReadRevolvedAnalytic(*this, entry, std::make_unique<CIgesT196>(), AnalyticKind::Sphere);
}

int CIGSFile::ReadT198(CIgesDirEntry& entry)
{
    return BeginParameters(entry) &&
           ReadRevolvedAnalytic(*this, entry, std::make_unique<CIgesT198>(), AnalyticKind::Torus);
}

void CIgesRevolvedAnalytic::BuildGeometry(CIgesDirectory* directory)
{
    if (m_pGeometry || !directory)
        return;
    m_Location = directory->GetPointAt(m_LocationIndex);
    // A sphere of form 0 has no axis: it stands along +Z.
    m_Axis = m_AxisIndex >= 0 ? directory->GetUnitDirectionAt(m_AxisIndex) : VEC_Z;
    if (m_ReferenceIndex >= 0)
        m_Reference = directory->GetUnitDirectionAt(m_ReferenceIndex);
    if (!m_pEntry)
        return;
    m_pGeometry = NewSurface(m_Axis, m_pEntry->m_Form == kAnalyticFormParametrised ? &m_Reference : nullptr)
                      .release();
}

std::unique_ptr<CSurface> CIgesRevolvedAnalytic::NewSurface(const CVektor& axis, const CVektor* reference) const
{
    if (!m_pEntry)
        return nullptr;
    // The profile in the XZ plane.
    std::unique_ptr<CGeo> profile;
    switch (m_pEntry->m_Type) {
    case IGES_CYLINDRICAL_SURFACE:
        profile = std::make_unique<CEdge>(CVertex(m_Size[0], 0, 0), CVertex(m_Size[0], 0, kAnalyticHeight));
        break;
    case IGES_CONICAL_SURFACE:
        profile = std::make_unique<CEdge>(CVertex(m_Size[0], 0, 0),
                                          CVertex(m_Size[0] + kAnalyticHeight * std::tan(m_Size[1]), 0,
                                                  kAnalyticHeight));
        break;
    case IGES_SPHERICAL_SURFACE: // the half circle from the south pole to the north pole
        profile = std::make_unique<CCnurb>(ORIGIN, -PI / 2, PI / 2, std::fabs(m_Size[0]));
        RotateGeoAboutOrigin(profile.get(), VEC_X, PI / 2);
        break;
    case IGES_TOROIDAL_SURFACE: // minor radius about the major one
        profile = std::make_unique<CCnurb>(CVertex(m_Size[1], 0, 0), 0.0, TWO_PI, std::fabs(m_Size[0]));
        RotateGeoAboutOrigin(profile.get(), VEC_X, PI / 2);
        break;
    default:
        return nullptr;
    }
    // Placement: +Z turned onto the axis (by the frame of the reference
    // direction when there is one), then moved to the location.
    CTransMatrix orientation;
    if (reference)
        orientation.ApplyFrameZ(axis, *reference);
    else
        orientation.ApplyAlignToZ(axis);
    orientation.Transpose();
    CTransMatrix placement;
    placement.ApplyTranslation(CVektor(m_Location.x, m_Location.y, m_Location.z));
    placement = placement * orientation;
    std::unique_ptr<CSurface> surface(MakeRevolvedSurface(
        profile.get(), CRevolveAxis(CLine(ORIGIN, VEC_Z), 0.0, TWO_PI, 0), CString(m_pEntry->m_Label)));
    if (surface)
        surface->Transform(placement);
    return surface;
}
