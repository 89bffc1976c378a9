// Entity writers of CIGSFile for surfaces: parametric spline surfaces (114),
// rational B-spline surfaces (128), trimmed surfaces (144 with their 142
// boundaries and 106 parameter-space loops) and meshes as trimmed planar
// faces. Temporary conversions are owned by unique_ptr, so they go on
// every path.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPatch.h"

namespace {
// Coefficients per direction of one bicubic 114 patch and per coordinate.
constexpr int kBicubicCoefficients = 4;
constexpr int kPatchCoefficients = kBicubicCoefficients * kBicubicCoefficients;
// 114 type "cubic" and patch type "Cartesian product".
constexpr int kSurfaceTypeCubic = 3;
constexpr int kPatchTypeCartesian = 1;
// 142: curve creation unspecified, preferred representation the
// parameter-space curve; 144: the outer boundary is given.
constexpr int kCurveCreationUnspecified = 0;
constexpr int kPreferParameterCurve = 1;
constexpr int kOuterBoundaryGiven = 1;
// Names of the triangle patches and the planar faces of a mesh, and the
// fewest boundary points (closing point included) of a face that is more
// than a triangle.
const char* const kTriangleSurfaceName = "Tri";
const char* const kPlaneSurfaceName = "Plane3D";
constexpr int kPlaneBoundaryMinPoints = 5;

// Relative share of the parameter rectangle's area that the outer loop
// may miss and still count as the rectangle.
constexpr double kRectangleAreaTol = 1e-9;

// Whether the surface's only loop is its whole parameter rectangle. The
// trim kind looks at the loop's corners alone, so a triangle over three
// corners of the rectangle (the "Tri" patches of a mesh) has the kind of
// the rectangle; its area tells them apart.
bool IsRectangleOnly(const CSurface& surface)
{
    if (surface.GetTrimKind() != TRIM_RECTANGLE)
        return false;
    const CVertexArray* outer = surface.GetTrimLoop(0);
    const CBox2D box = surface.GetKnotBounds();
    const double rectangle = (box.xmax - box.xmin) * (box.ymax - box.ymin);
    return outer && std::fabs(outer->AreaXY()) >= (1.0 - kRectangleAreaTol) * std::fabs(rectangle);
}

double Coordinate(const CVertex& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The 4 x 4 power coefficients of a 114 patch as the record gives them:
// the patch's coefficients where it has them, 0 elsewhere.
CVertex PowerCoefficient(const CPatch& patch, int pu, int pv)
{
    return pu < patch.GetCountU() && pv < patch.GetCountV() ? patch.GetControlPoint(pu, pv) : CVertex(0.0, 0.0, 0.0);
}

bool SameNet(const CBezSurf& a, const CBezSurf& b)
{
    if (a.m_nU != b.m_nU || a.m_nV != b.m_nV)
        return false;
    for (int j = 0; j < a.m_nV; ++j)
        for (int i = 0; i < a.m_nU; ++i) {
            const CPatch& p = *a.GetPatchAt(i, j);
            const CPatch& q = *b.GetPatchAt(i, j);
            if (p.GetCountU() != q.GetCountU() || p.GetCountV() != q.GetCountV())
                return false;
            for (int pv = 0; pv < p.GetCountV(); ++pv)
                for (int pu = 0; pu < p.GetCountU(); ++pu) {
                    const CVertex x = p.GetControlPoint(pu, pv);
                    const CVertex y = q.GetControlPoint(pu, pv);
                    if (x.x != y.x || x.y != y.y || x.z != y.z)
                        return false;
                }
        }
    return true;
}

// Whether the power form (coefficients over the spans of the breakpoints)
// reads back, through the reader's own conversion, as exactly the Bezier
// net of the surface. The two conversions round: for most nets the power
// form comes back a few units in the last place away, and every further
// store would move the surface again.
bool PowerFormReadsBack(const CBezSurf& surface, const CBezSurf& power, const std::vector<double>& breaksU,
                        const std::vector<double>& breaksV)
{
    const int m = surface.m_nU;
    const int n = surface.m_nV;
    auto patches = std::make_unique<CPatch[]>(size_t(m) * size_t(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            CPatch& patch = patches[size_t(i) + size_t(j) * size_t(m)];
            patch.Allocate(kBicubicCoefficients, kBicubicCoefficients);
            for (int pv = 0; pv < kBicubicCoefficients; ++pv)
                for (int pu = 0; pu < kBicubicCoefficients; ++pu)
                    patch.SetControlPoint(pu, pv, PowerCoefficient(*power.GetPatchAt(i, j), pu, pv));
        }
    const std::unique_ptr<CBezSurf> read =
        IgesSurfaceFromPowerPatches(std::move(patches), m, n, breaksU.data(), breaksV.data());
    return read && SameNet(surface, *read);
}

std::vector<double> Breakpoints(const CKnotenvektor& knots, int spans)
{
    const std::unique_ptr<double[]> values(knots.NewBreakpoints());
    if (!values)
        return {};
    return std::vector<double>(values.get(), values.get() + spans + 1);
}
} // namespace

bool CIGSFile::WriteSurface(const CSurface& surface)
{
    if (surface.IsBezSurf())
        return WriteBezierSurface(static_cast<const CBezSurf&>(surface));
    if (surface.IsNurbsSurf())
        return WriteNurbsSurface(static_cast<const CNurbsSurf&>(surface));
    return false;
}

bool CIGSFile::WriteBezierSurface(const CBezSurf& surface)
{
    const int maxDegree = std::max(surface.GetOrderU(), surface.GetOrderV());
    if (UsesNurbsOutput(maxDegree)) {
        std::unique_ptr<CGeo> nurbs(surface.ToNurbs());
        auto* converted = dynamic_cast<CNurbsSurf*>(nurbs.get());
        return converted && WriteNurbsSurface(*converted);
    }
    const int m = surface.m_nU;
    const int n = surface.m_nV;
    if (m < 1 || n < 1)
        return false;
    const std::vector<double> breaksU = Breakpoints(surface.m_KnotsU, m);
    const std::vector<double> breaksV = Breakpoints(surface.m_KnotsV, n);
    if (breaksU.empty() || breaksV.empty())
        return false;
    const std::unique_ptr<CBezSurf> power(surface.ToPowerBasis());
    if (!power)
        return false;
    // Coefficients of the span parameters s = u - U(i), t = v - V(j).
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            power->GetPatchAt(i, j)->ScalePowerCoefficients(1.0 / (breaksU[i + 1] - breaksU[i]),
                                                             1.0 / (breaksV[j + 1] - breaksV[j]));
    // Numbers written exactly promise a surface that reads back exactly:
    // where the power form cannot give it, the B-spline form (its control
    // points are the Bezier points themselves) is written instead.
    if (m_Options[8] <= 0 && !PowerFormReadsBack(surface, *power, breaksU, breaksV)) {
        std::unique_ptr<CGeo> nurbs(surface.ToNurbs());
        auto* converted = dynamic_cast<CNurbsSurf*>(nurbs.get());
        return converted && WriteNurbsSurface(*converted);
    }

    BeginEntity(IGES_PARAMETRIC_SPLINE_SURFACE);
    char head[64];
    std::snprintf(head, sizeof head, "%d,%d,%d,%d,%d,\n", int(IGES_PARAMETRIC_SPLINE_SURFACE), kSurfaceTypeCubic,
                  kPatchTypeCartesian, m, n);
    WriteLine(head);
    if (!WriteReals(breaksU.data(), m + 1, ','))
        return false;
    WriteLine("\n");
    if (!WriteReals(breaksV.data(), n + 1, ','))
        return false;
    WriteLine("\n");
    std::vector<double> values;
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const CPatch* patch = power->GetPatchAt(i, j);
            for (int axis = 0; axis < 3; ++axis)
                for (int pv = 0; pv < kBicubicCoefficients; ++pv)
                    for (int pu = 0; pu < kBicubicCoefficients; ++pu)
                        values.push_back(Coordinate(PowerCoefficient(*patch, pu, pv), axis));
        }
        // The group j = N of the column.
        values.insert(values.end(), size_t(3 * kPatchCoefficients), 0.0);
    }
    if (!WriteReals(values.data(), int(values.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteNurbsSurface(const CNurbsSurf& surface)
{
    const int ku = surface.m_OrderU;
    const int kv = surface.m_OrderV;
    const int countU = surface.GetPointCountU();
    const int countV = surface.GetPointCountV();
    const int knotsU = surface.m_KnotsU.GetKnotCount();
    const int knotsV = surface.m_KnotsV.GetKnotCount();
    if (ku < 1 || kv < 1 || knotsU != countU + ku || knotsV != countV + kv)
        return false;
    BeginEntity(IGES_RATIONAL_BSPLINE_SURFACE);
    char head[128];
    std::snprintf(head, sizeof head, "%d,%d,%d,%d,%d,%d,%d,%d,0,0,\n", int(IGES_RATIONAL_BSPLINE_SURFACE),
                  countU - 1, countV - 1, ku - 1, kv - 1, surface.IsClosedU() ? 1 : 0, surface.IsClosedV() ? 1 : 0,
                  surface.m_Rational ? 0 : 1);
    WriteLine(head);
    const std::unique_ptr<double[]> u(surface.m_KnotsU.NewKnotArray());
    const std::unique_ptr<double[]> v(surface.m_KnotsV.NewKnotArray());
    if (!WriteReals(u.get(), knotsU, ','))
        return false;
    WriteLine("\n");
    if (!WriteReals(v.get(), knotsV, ','))
        return false;
    WriteLine("\n");
    std::vector<double> values;
    for (int j = 0; j < countV; ++j)
        for (int i = 0; i < countU; ++i)
            values.push_back(surface.m_Rational ? surface.GetWeight(i, j) : 1.0);
    if (!WriteReals(values.data(), int(values.size()), ','))
        return false;
    WriteLine("\n");
    values.clear();
    for (int j = 0; j < countV; ++j)
        for (int i = 0; i < countU; ++i) {
            const CVertex p = surface.GetControlPoint(i, j);
            values.insert(values.end(), {p.x, p.y, p.z});
        }
    if (!WriteReals(values.data(), int(values.size()), ','))
        return false;
    WriteLine("\n");
    const double range[4] = {u[0], u[knotsU - 1], v[0], v[knotsV - 1]};
    if (!WriteReals(range, 4, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteTrimmedSurface(const CSurface& surface)
{
    const int loops = surface.GetTrimLoopCount();
    const bool traced = m_Options[IGES_OPTION_TRIM_CURVES] != 0 && surface.IsBezSurf();
    // A surface without loops is written bare: a 144 needs its outer boundary.
    const bool trimmed = loops > 0 && (!IsRectangleOnly(surface) || traced);
    if (!trimmed)
        return WriteSurface(surface);
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        if (!WriteSurface(surface))
            return false;
    }
    const int surfaceEntity = GetCurrentEntity();
    std::vector<int> boundaries;
    for (int i = 0; i < loops; ++i) {
        IgesDepthGuard physical(m_PhysicalDepth);
        IgesDepthGuard logical(m_LogicalDepth);
        // A loop known exactly (a planar face bounded by a curve that is
        // also its neighbours' edge) is written as that curve's image, so
        // that the face's edge is the curve itself and not the chords of
        // its polyline, which stand a sag away from the neighbouring edge.
        std::unique_ptr<CCseg> exactModel, exactParam;
        if (surface.GetExactTrimLoop(i, exactModel, exactParam)) {
            if (!WriteExactChain(*exactParam))
                return false;
        } else {
            const CVertexArray* loop = surface.GetTrimLoop(i);
            if (!loop || !WriteCopiousData(IGES_COPIOUS_XY, IGES_COPIOUS_FORM_PLANAR_PATH, *loop))
                return false;
        }
        const int parameterCurve = GetCurrentEntity();
        int modelCurve = 0;
        if (traced) {
            if (exactModel) {
                if (!WriteExactChain(*exactModel))
                    return false;
            } else {
                const std::unique_ptr<CCseg> curve(surface.GetTrimLoopCurve(i, kTrimLoopCurveTolerance));
                if (!curve || !WriteCurveObject(*curve))
                    return false;
            }
            modelCurve = GetCurrentEntity();
        }
        const int use = SetEntityUse(IGES_USE_PARAMETRIC);
        BeginEntity(IGES_CURVE_ON_SURFACE);
        SetEntityUse(use);
        const int values[6] = {int(IGES_CURVE_ON_SURFACE), kCurveCreationUnspecified, surfaceEntity,
                               parameterCurve,             modelCurve,                kPreferParameterCurve};
        WriteInts(values, 6, ';');
        if (!WriteDirectoryEntry())
            return false;
        boundaries.push_back(GetCurrentEntity());
    }
    BeginEntity(IGES_TRIMMED_SURFACE);
    std::vector<int> values = {int(IGES_TRIMMED_SURFACE), surfaceEntity, kOuterBoundaryGiven, loops - 1};
    values.insert(values.end(), boundaries.begin(), boundaries.end());
    WriteInts(values.data(), int(values.size()), ';');
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteMesh(CTrirep& mesh)
{
    const int faces = mesh.AssignPlanarFaces(m_MeshFaceTolerance);
    const CTripelArray* triangles = mesh.GetTriangles();
    for (int face = 1; face <= faces; ++face) {
        const int count = mesh.CountFaceTriangles(face);
        std::unique_ptr<CBezSurf> surface;
        if (count < 2) {
            // The face's one triangle.
            for (INT_PTR i = 0; triangles && i < triangles->GetSize() && !surface; ++i) {
                const CTripel* t = triangles->GetAt(i);
                CVertex corners[3];
                if (t && t->GetFace() == face && t->GetCornerPoints(corners))
                    surface = std::make_unique<CBezSurf>(corners[0], corners[1], corners[2], kTriangleSurfaceName);
            }
        } else {
            const std::unique_ptr<CVertexArray> boundary(mesh.GetFaceBoundary(face));
            const int points = boundary ? int(boundary->GetSize()) : 0;
            if (points >= kPlaneBoundaryMinPoints)
                surface = std::make_unique<CBezSurf>(*boundary, kPlaneSurfaceName);
            else if (points >= 3)
                surface = std::make_unique<CBezSurf>((*boundary)[0], (*boundary)[1], (*boundary)[2],
                                                     kTriangleSurfaceName);
        }
        if (surface && !WriteTrimmedSurface(*surface))
            return false;
        for (int k = 0; k < count; ++k)
            g_Progress.Command(PROGRESS_STEP, 0);
        if (CheckCancel())
            return false;
    }
    return true;
}
