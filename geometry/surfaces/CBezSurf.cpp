/*
 * Stores a surface as a grid of m_nU by m_nV Bezier patches in one array with u running fastest,
 * so patch (iu, iv) sits at iu + iv * m_nU. A knot vector per direction maps a global parameter
 * pair to a patch and to local parameters inside it. Copying, loading and converting all bring in
 * the counts first, then size the array from m_PatchCount, then fill it. The control net, row and
 * chain builders walk neighbouring patches and store a point shared at a joint once. A null patch
 * array stands for an empty surface, and several methods test for it before they touch the grid.
 */
#include "CBezSurf.h"

#include "CSurface1.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

// VERSIONABLE_SCHEMA lets the archive pass records with another schema number on to Serialize
// instead of rejecting them for the mismatch.
IMPLEMENT_SERIAL(CBezSurf, CSurface, VERSIONABLE_SCHEMA | 3)

static const CopyGeoRegistration<CBezSurf> s_CopyBezSurf(COPYGEO_BEZSURF,
                                                         [](const CGeo& g) { return g.IsBezSurf() != 0; });

namespace {

// Least total area for an area-weighted centroid.
constexpr double CENTROID_TOTAL_AREA = 1e-10;

// Ends a load whose counts contradict each other. It throws and never returns, so the checks in
// Serialize need no branch after the call.
[[noreturn]] void BadBezSurface()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

} // namespace

// ------------------------------------------------------------- lifecycle

CBezSurf::CBezSurf() = default;

// The base copy has to run first because it brings m_PatchCount, which AllocatePatches reads. The
// patches are then copied one by one, so the two surfaces own separate arrays.
CBezSurf::CBezSurf(const CBezSurf& other) : CSurface(other)
{
    AllocatePatches();
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i] = other.m_pPatches[i];
}

// Takes over the grid and patches of the legacy surface, but not its knots or trim loops, which
// are reset here. The order matters: the knot resets read m_nU and m_nV, and the closed flags are
// found by comparing patches that must already be in place.
CBezSurf::CBezSurf(const CSurface1& legacy) : CSurface(legacy.m_Name)
{
    m_nU = legacy.m_nU;
    m_nV = legacy.m_nV;
    m_PatchCount = legacy.m_PatchCount;
    AllocatePatches();
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i] = legacy.m_pPatches[i];
    ResetKnotsU();
    ResetKnotsV();
    ResetTrimLoops();
    UpdateClosedU();
    UpdateClosedV();
}

CBezSurf& CBezSurf::operator=(const CBezSurf& other)
{
    // Without this test a self-assignment would replace the patch array before copying from it,
    // and the patches would be lost.
    if (this == &other)
        return *this;
    CSurface::operator=(other);
    AllocatePatches();
    for (int i = 0; i < m_PatchCount; ++i)
        m_pPatches[i] = other.m_pPatches[i];
    return *this;
}

CBezSurf::~CBezSurf() = default;

// Replaces the array with m_PatchCount default patches, or with null when the count is not
// positive. The old patches are destroyed, so pointers handed out earlier by FindPatch,
// GetSidePatch or ControlPointPtr must not be used afterwards.
void CBezSurf::AllocatePatches()
{
    m_pPatches = m_PatchCount > 0 ? std::make_unique<CPatch[]>(size_t(m_PatchCount)) : nullptr;
}

void CBezSurf::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The base part goes first because loading needs its patch count to know how many patch
        // objects follow.
        CSurface::Serialize(ar);
        for (int i = 0; i < m_PatchCount; ++i)
            ar.WriteObject(&m_pPatches[i]);
        return;
    }
    // Every schema shares the layout; the base reads by document version.
    (void)ar.GetObjectSchema();
    // Reading goes into a temporary, so an exception from a damaged record leaves this surface as
    // it was. Only a fully read and checked surface is assigned at the end.
    CBezSurf loaded;
    loaded.CSurface::Serialize(ar);
    // The patch array and every span search rely on these.
    if (LONGLONG(loaded.m_PatchCount) != LONGLONG(loaded.m_nU) * LONGLONG(loaded.m_nV))
        BadBezSurface();
    // A grid needs exactly one knot span per patch in each direction, since FindPatch uses the
    // span numbers directly as patch indices.
    if (loaded.m_KnotsU.GetSpanCount() != loaded.m_nU || loaded.m_KnotsV.GetSpanCount() != loaded.m_nV)
        BadBezSurface();
    loaded.m_pPatches = ReadPatchObjects(ar, loaded.m_PatchCount);
    // Keeps the convention that an empty surface has a null array, whatever the reader returned
    // for a count of 0.
    if (loaded.m_PatchCount == 0)
        loaded.m_pPatches.reset();
    // What the record does not hold stays as it was.
    loaded.m_Visible = m_Visible;
    // These fields are carried over from this object because the assignment at the end would
    // otherwise replace them with the temporary's values.
    loaded.m_Tag = m_Tag;
    loaded.m_RemoveMark = m_RemoveMark;
    loaded.m_ExtraAttribute = m_ExtraAttribute;
    loaded.m_Spare = m_Spare;
    *this = loaded;
}

// ---------------------------------------------------------------- access

CPatch* CBezSurf::FindPatch(double u, double v, double* s, double* t) const
{
    // On an empty surface s and t are left unwritten, so a caller must test the result before
    // using them.
    if (!m_pPatches)
        return nullptr;
    const int iu = m_KnotsU.FindSpan(u);
    const int iv = m_KnotsV.FindSpan(v);
    *s = m_KnotsU.GetLocalParam(u, iu);
    *t = m_KnotsV.GetLocalParam(v, iv);
    // The pointer leads into this surface's own array. It stays owned by the surface, and changes
    // made through it alter the surface even though the method is const.
    return GetPatchAt(iu, iv);
}

CPatch* CBezSurf::FindPatch(const double* uv, double* s, double* t) const
{
    return FindPatch(uv[0], uv[1], s, t);
}

CPatch* CBezSurf::PatchAt(const double* uv) const
{
    double s = 0.0;
    double t = 0.0;
    return FindPatch(uv[0], uv[1], &s, &t);
}

// Returns the i-th patch along one border, or null when the index falls outside the array. In a
// grid of 3 by 2 patches, i = 1 gives index 2 + 3 = 5 on the u end side, 1 + 3 = 4 on the v end
// side, 3 on the u start side and 1 on the v start side.
CPatch* CBezSurf::GetSidePatch(int side, int i) const
{
    int index = 0;
    // The inner flag does not affect which patch is meant, so it is masked out before the side is
    // chosen.
    switch (side & ~PATCH_SIDE_INNER) {
    case PATCH_SIDE_U: index = (m_nU - 1) + i * m_nU; break;
    case PATCH_SIDE_V: index = i + (m_nV - 1) * m_nU; break;
    case PATCH_SIDE_U | PATCH_SIDE_START: index = i * m_nU; break;
    case PATCH_SIDE_V | PATCH_SIDE_START: index = i; break;
    default: index = 0; break;
    }
    // The test covers the whole array and not the single border, so i has to stay below the number
    // of patches along that side.
    if (index < 0 || index >= m_PatchCount)
        return nullptr;
    return &m_pPatches[index];
}

CVertex CBezSurf::GetControlPoint(int i, int column, int row) const
{
    return m_pPatches[i].GetControlPoint(column, row);
}

// Changes the patch alone. Caches and closed flags are not refreshed here, so code that relies on
// them after an edit has to call InvalidateCaches, UpdateClosedU or UpdateClosedV itself.
void CBezSurf::SetControlPoint(int i, int column, int row, const CVertex& p)
{
    m_pPatches[i].SetControlPoint(column, row, p);
}

void CBezSurf::SetControlPointAt(int iu, int iv, int column, int row, const CVertex& p)
{
    GetPatchAt(iu, iv)->SetControlPoint(column, row, p);
}

// Gives direct write access to a point inside the patch, with no notice to the surface when it is
// changed.
CVertex* CBezSurf::ControlPointPtr(int i, int column, int row)
{
    return m_pPatches[i].ControlPointPtr(column, row);
}

int CBezSurf::GetPatchDegreeU(int iu, int iv) const
{
    return GetPatchAt(iu, iv)->GetDegreeU();
}

int CBezSurf::GetPatchDegreeV(int iu, int iv) const
{
    return GetPatchAt(iu, iv)->GetDegreeV();
}

// Adds up the points patch by patch, so a point on a joint counts once for each patch that holds
// it. Two 4 by 4 patches side by side give 32, while their control net has only 28 points.
int CBezSurf::CountPatchPoints() const
{
    int sum = 0;
    for (int i = 0; i < m_PatchCount; ++i)
        sum += m_pPatches[i].GetPointCount();
    return sum;
}

void CBezSurf::GetZRange(double& zmin, double& zmax) const
{
    for (int i = 0; i < m_PatchCount; ++i) {
        double lo = 0.0;
        double hi = 0.0;
        m_pPatches[i].GetZRange(lo, hi);
        // The first patch sets both limits, so the values passed in do not widen the range.
        // Without patches they are left untouched, and the caller has to preset them.
        zmin = i == 0 ? lo : std::min(zmin, lo);
        zmax = i == 0 ? hi : std::max(zmax, hi);
    }
}

// ---------------------------------------------------------- grid degrees

int CBezSurf::GetOrderU() const
{
    // The result is the highest degree in the grid, not degree plus one, so patches of degree 3
    // and 5 give 5. An empty grid gives 0.
    int degree = 0;
    for (int i = 0; i < m_PatchCount; ++i)
        degree = std::max(degree, m_pPatches[i].GetDegreeU());
    return degree;
}

int CBezSurf::GetOrderV() const
{
    int degree = 0;
    for (int i = 0; i < m_PatchCount; ++i)
        degree = std::max(degree, m_pPatches[i].GetDegreeV());
    return degree;
}

int CBezSurf::GetColumnMaxDegreeU(int iu) const
{
    int degree = 0;
    for (int iv = 0; iv < m_nV; ++iv)
        degree = std::max(degree, GetPatchDegreeU(iu, iv));
    return degree;
}

int CBezSurf::GetRowMaxDegreeV(int iv) const
{
    int degree = 0;
    for (int iu = 0; iu < m_nU; ++iu)
        degree = std::max(degree, GetPatchDegreeV(iu, iv));
    return degree;
}

// Sums the degrees up one patch column. One more than this sum is the number of net rows, because
// neighbouring patches share their joint row.
int CBezSurf::GetColumnDegreeSumV(int iu) const
{
    int sum = 0;
    for (int iv = 0; iv < m_nV; ++iv)
        sum += GetPatchDegreeV(iu, iv);
    return sum;
}

int CBezSurf::GetRowDegreeSumU(int iv) const
{
    int sum = 0;
    for (int iu = 0; iu < m_nU; ++iu)
        sum += GetPatchDegreeU(iu, iv);
    return sum;
}

// ---------------------------------------------------------- control nets

CByteArray* CBezSurf::NewDegreeRowU(int iv) const
{
    // One byte per patch in the row, in u order. The caller owns the returned array.
    auto bytes = std::make_unique<CByteArray>();
    bytes->SetSize(m_nU);
    for (int iu = 0; iu < m_nU; ++iu)
        bytes->SetAt(iu, BYTE(GetPatchDegreeU(iu, iv)));
    return bytes.release();
}

CByteArray* CBezSurf::NewDegreeColumnV(int iu) const
{
    auto bytes = std::make_unique<CByteArray>();
    bytes->SetSize(m_nV);
    for (int iv = 0; iv < m_nV; ++iv)
        bytes->SetAt(iv, BYTE(GetPatchDegreeV(iu, iv)));
    return bytes.release();
}

// True when all patches in a column have the same point count in u and all patches in a row have
// the same count in v. Different columns or rows may still differ from each other. NewControlNet
// and NewControlMatrix need this, as they take their dimensions from the first row and column.
bool CBezSurf::IsRegularGrid() const
{
    if (!m_pPatches || m_nU < 1 || m_nV < 1)
        return false;
    for (int iv = 0; iv < m_nV; ++iv) {
        for (int iu = 0; iu < m_nU; ++iu) {
            const CPatch* p = GetPatchAt(iu, iv);
            if (p->GetCountU() < 1 || p->GetCountV() < 1)
                return false;
            if (p->GetCountU() != GetPatchAt(iu, 0)->GetCountU() || p->GetCountV() != GetPatchAt(0, iv)->GetCountV())
                return false;
        }
    }
    return true;
}

// Builds the whole net as rows of points, or returns null when the grid is not regular. The caller
// takes over the allocated rows.
CVertex** CBezSurf::NewControlNet() const
{
    if (!IsRegularGrid())
        return nullptr;
    // Joint points are shared, so two cubic patches in u need 3 + 3 + 1 = 7 columns and not 8.
    const int width = GetRowDegreeSumU(0) + 1;
    const int height = GetColumnDegreeSumV(0) + 1;
    CVertex** net = AllocRowArrayOf<CVertex>(height, width);
    int r = 0;
    for (int iv = 0; iv < m_nV; ++iv) {
        const int rows = GetPatchAt(0, iv)->GetCountV();
        for (int k = 0; k < rows; ++k, ++r) {
            int c = 0;
            for (int iu = 0; iu < m_nU; ++iu) {
                const CPatch* p = GetPatchAt(iu, iv);
                // Each patch after the first starts on the previous one's
                // last point.
                for (int i = iu == 0 ? 0 : 1; i < p->GetCountU(); ++i)
                    net[r][c++] = p->GetControlPoint(i, k);
            }
        }
        // The joint row is therefore written twice, and the upper patch row's values remain. With
        // two cubic patch rows the first fills rows 0 to 3 and the second rows 3 to 6, which
        // matches a height of 7.
        --r; // the next patch row's first net row is this one's last
    }
    return net;
}

// Collects one line of points running in v through patch column iu, with j choosing the control
// column inside each patch. The caller owns the result.
CVertexArray* CBezSurf::NewControlRow(int iu, int j) const
{
    auto points = std::make_unique<CVertexArray>();
    for (int iv = 0; iv < m_nV; ++iv) {
        const CPatch* p = GetPatchAt(iu, iv);
        // The index is resolved anew for each patch because the counts across the line may differ
        // between patches.
        const int d = NetIndex(j, p->GetCountU());
        for (int row = iv == 0 ? 0 : 1; row < p->GetCountV(); ++row)
            points->Add(p->GetControlPoint(d, row));
    }
    return points.release();
}

// The counterpart of NewControlRow: the line runs in u through patch row iv, and j chooses the
// control row.
CVertexArray* CBezSurf::NewControlRowU(int iv, int j) const
{
    auto points = std::make_unique<CVertexArray>();
    for (int iu = 0; iu < m_nU; ++iu) {
        const CPatch* p = GetPatchAt(iu, iv);
        const int d = NetIndex(j, p->GetCountV());
        for (int column = iu == 0 ? 0 : 1; column < p->GetCountU(); ++column)
            points->Add(p->GetControlPoint(column, d));
    }
    return points.release();
}

CCseg* CBezSurf::IsoCurveSegment(int iv, int first, int last, int j) const
{
    return NewIsoChain(iv, first, last, j, true);
}

CCseg* CBezSurf::IsoCurveSegmentV(int iu, int first, int last, int j) const
{
    return NewIsoChain(iu, first, last, j, false);
}

// Makes a curve with one segment per patch from first to last, both included. Here line is the
// fixed patch index across the run and j the control line inside those patches. The caller owns
// the curve.
CCseg* CBezSurf::NewIsoChain(int line, int first, int last, int j, bool alongU) const
{
    std::vector<BYTE> degrees;
    std::vector<CVertex> points;
    for (int k = first; k <= last; ++k) {
        const CPatch* p = alongU ? GetPatchAt(k, line) : GetPatchAt(line, k);
        const int across = alongU ? p->GetCountV() : p->GetCountU();
        const int along = alongU ? p->GetCountU() : p->GetCountV();
        const int d = NetIndex(j, across);
        // Each segment takes its own patch's degree, so the chain may mix degrees. Degrees 3 and 5
        // need 3 + 5 + 1 = 9 points, which is what the loop below gathers by skipping the repeated
        // joint point.
        degrees.push_back(BYTE(along - 1));
        // Each patch after the first starts on the previous one's last point.
        for (int i = k == first ? 0 : 1; i < along; ++i)
            points.push_back(alongU ? p->GetControlPoint(i, d) : p->GetControlPoint(d, i));
    }
    return new CCseg(int(degrees.size()), degrees.data(), nullptr, points.data());
}

CVertexMatrix* CBezSurf::NewControlMatrix() const
{
    if (!IsRegularGrid())
        return nullptr;
    auto matrix = std::make_unique<CVertexMatrix>();
    for (int iv = 0; iv < m_nV; ++iv)
        for (int k = 0; k + 1 < GetPatchAt(0, iv)->GetCountV(); ++k)
            matrix->Add(NewControlRowU(iv, k));
    // The topmost row has no patch row after it and is added here. Two cubic patch rows give 3 + 3
    // + 1 = 7 rows.
    matrix->Add(NewControlRowU(m_nV - 1, -1));
    return matrix.release();
}

// ----------------------------------------------------------- grid checks

namespace {

// Largest distance between point i of two lines of points, i < n.
template <class A, class B>
double LargestGap(A a, B b, int n)
{
    // With n of zero or less the result is 0, which passes a tolerance test.
    double d = 0.0;
    for (int i = 0; i < n; ++i)
        d = std::max(d, PointDistance(a(i), b(i)));
    return d;
}

} // namespace

// Sets the flag by comparing the first column of the first patch with the last column of the last
// patch in every patch row. One differing point count or one gap above BORDER_TOL is enough to
// make the surface open, and an empty surface counts as closed.
void CBezSurf::UpdateClosedU()
{
    if (!m_pPatches) {
        m_ClosedU = 1;
        return;
    }
    for (int iv = 0; iv < m_nV; ++iv) {
        const CPatch* a = GetPatchAt(0, iv);
        const CPatch* b = GetPatchAt(m_nU - 1, iv);
        if (a->GetCountV() != b->GetCountV()) {
            m_ClosedU = 0;
            return;
        }
        const int n = a->GetCountV();
        if (n <= 1)
            continue;
        // The last point of each border column is the next patch row's
        // first and is not compared.
        const double d = LargestGap([a](int i) { return a->GetControlPoint(0, i); },
                                    [b](int i) { return b->GetControlPoint(b->GetCountU() - 1, i); }, n - 1);
        if (d > BORDER_TOL) {
            m_ClosedU = 0;
            return;
        }
    }
    m_ClosedU = 1;
}

void CBezSurf::UpdateClosedV()
{
    if (!m_pPatches) {
        m_ClosedV = 1;
        return;
    }
    for (int iu = 0; iu < m_nU; ++iu) {
        const CPatch* a = GetPatchAt(iu, 0);
        const CPatch* b = GetPatchAt(iu, m_nV - 1);
        // Borders with different point counts cannot be compared point by point, so they count as
        // open.
        if (a->GetCountU() != b->GetCountU()) {
            m_ClosedV = 0;
            return;
        }
        const int n = a->GetCountU();
        if (n <= 1)
            continue;
        // As in UpdateClosedU, the last point of each border row is left out of the comparison.
        const double d = LargestGap([a](int i) { return a->GetControlPoint(i, 0); },
                                    [b](int i) { return b->GetControlPoint(i, b->GetCountV() - 1); }, n - 1);
        if (d > BORDER_TOL) {
            m_ClosedV = 0;
            return;
        }
    }
    m_ClosedV = 1;
}

// Checks the joints between neighbouring patches, first in u and then in v, and returns 1 if no
// measured gap exceeds BORDER_TOL. Only positions are compared, so a sharp bend at a joint still
// passes.
int CBezSurf::CheckPatchContinuity() const
{
    int result = 1;
    for (int iv = 0; iv < m_nV; ++iv) {
        for (int iu = 1; iu < m_nU; ++iu) {
            const CPatch* l = GetPatchAt(iu - 1, iv);
            const CPatch* r = GetPatchAt(iu, iv);
            const int lc = l->GetCountU() - 1;
            double d = 0.0;
            if (l->GetCountV() == r->GetCountV()) {
                d = LargestGap([l, lc](int i) { return l->GetControlPoint(lc, i); },
                               [r](int i) { return r->GetControlPoint(0, i); }, l->GetCountV());
            } else {
                // With different point counts the inner points have no partners, so only the two
                // ends of the joint are measured.
                d = std::max(PointDistance(l->GetControlPoint(lc, 0), r->GetControlPoint(0, 0)),
                             PointDistance(l->GetControlPoint(lc, l->GetCountV() - 1),
                                           r->GetControlPoint(0, r->GetCountV() - 1)));
            }
            if (d > BORDER_TOL)
                result = 0;
        }
    }
    for (int iu = 0; iu < m_nU; ++iu) {
        for (int iv = 1; iv < m_nV; ++iv) {
            const CPatch* lo = GetPatchAt(iu, iv - 1);
            const CPatch* up = GetPatchAt(iu, iv);
            const int lr = lo->GetCountV() - 1;
            double d = 0.0;
            if (lo->GetCountU() == up->GetCountU()) {
                d = LargestGap([lo, lr](int i) { return lo->GetControlPoint(i, lr); },
                               [up](int i) { return up->GetControlPoint(i, 0); }, lo->GetCountU());
            } else {
                d = std::max(PointDistance(lo->GetControlPoint(0, lr), up->GetControlPoint(0, 0)),
                             PointDistance(lo->GetControlPoint(lo->GetCountU() - 1, lr),
                                           up->GetControlPoint(up->GetCountU() - 1, 0)));
            }
            if (d > BORDER_TOL)
                result = 0;
        }
    }
    return result;
}

void CBezSurf::DebugPrintCounts() const
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "NumPatches      : %10d\n", m_PatchCount);
    std::fputs(buffer, stderr);
    std::snprintf(buffer, sizeof buffer, "NumBezPoints    : %10d\n", CountPatchPoints());
    std::fputs(buffer, stderr);
    std::snprintf(buffer, sizeof buffer, "NumParfaces     : %10d\n", GetTrimLoopCount());
    std::fputs(buffer, stderr);
    std::snprintf(buffer, sizeof buffer, "NumParfacePoints: %10d\n", GetTrimLoopPointCount());
    std::fputs(buffer, stderr);
}

// ----------------------------------------------------------------- knots

void CBezSurf::ResetKnotsU()
{
    m_KnotsU = CKnotenvektor(nullptr, GetKnotCountU(), 0);
}

void CBezSurf::ResetKnotsV()
{
    m_KnotsV = CKnotenvektor(nullptr, GetKnotCountV(), 0);
}

// A direction with n patches has n + 1 breakpoints, so three patches need four.
int CBezSurf::GetKnotCountU() const
{
    return m_nU + 1;
}

int CBezSurf::GetKnotCountV() const
{
    return m_nV + 1;
}

// ------------------------------------------------------------- CGeo slots

int CBezSurf::IsBezSurf() const
{
    return 1;
}

CBox3D CBezSurf::GetBoundingBox() const
{
    // A flat box (a planar surface) holds points; only one with min above
    // max on an axis holds none.
    CBox3D box = CSurface::GetBoundingBox();
    if (box.xmin <= box.xmax && box.ymin <= box.ymax && box.zmin <= box.zmax)
        return box;
    // The base gave a box without points, so it is widened by the control box of each patch.
    // Without patches it stays empty.
    for (int i = 0; i < m_PatchCount; ++i)
        box.Union(m_pPatches[i].GetControlBox());
    return box;
}

// Averages the patch centroids weighted by their approximate areas. Patches of area 1 at x = 0 and
// area 3 at x = 4 give (0 + 12) / 4 = 3.
CVertex CBezSurf::GetCentroid() const
{
    CVektor sum;
    double total = 0.0;
    for (int i = 0; i < m_PatchCount; ++i) {
        CVertex c;
        double a = 0.0;
        m_pPatches[i].ApproxCentroid(c, a);
        sum += a * CVektor(c);
        total += a;
    }
    return total > CENTROID_TOTAL_AREA ? CVertex(sum / total) : CVertex(sum);
}

// The surface is already in Bezier form, so the argument is not needed and a full copy is
// returned, which the caller owns.
CGeo* CBezSurf::ToBezier(double) const
{
    return new CBezSurf(*this);
}

