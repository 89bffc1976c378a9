/*
 * Stores a tensor-product Bezier patch as a net of control points and evaluates points,
 * derivatives, normals and curvatures on it. The net sits in one contiguous block reached through
 * row pointers, with rows running in t and columns in s, and the degrees are the two counts less
 * one. Constructors, assignment and loading size it through Allocate, which the rest relies on for
 * its limits. Evaluation blends the net with Bernstein weights in one direction and then the
 * other; second derivatives come from difference nets, which feed the curvatures. Point
 * evaluation, iso curves aside, expects a net that is not empty.
 */
#include "CPatch.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/curves/CCseg.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Lets an archive create the object by its class, starting from the default constructor's empty
// patch, which Serialize then fills.
IMPLEMENT_SERIAL(CPatch, CObject, 0)

namespace {

// Edge snaps of the evaluation.
constexpr double SNAP_POINT = 1e-4;         // PointAtSnapped
constexpr double SNAP_DERIVATIVE_U = 1e-6;  // the t snap of DerivativeU and the iso curves
constexpr double SNAP_DERIVATIVE_V = 1e-3;  // the s snap of DerivativeV
// Normals shorter than this are degenerate.
constexpr double DEGENERATE_NORMAL = 1e-20;
// TangentFrame gives up on a normal much sooner than UnitNormal does, and then moves further
// inward, by 0.1 instead of 0.02.
constexpr double DEGENERATE_FRAME = 1e-10;
// Pulls of a degenerate normal toward the patch centre.
constexpr double NORMAL_PULL = 0.02;
constexpr double FRAME_PULL = 0.1;
// Guards of the curvature quotients.
constexpr double GAUSS_GUARD = 1e-12;
constexpr double PRINCIPAL_GUARD = 1e-20;
// Point projection.
constexpr int PROJECT_ITERATIONS = 50;
// The step factor drops by this much per iteration, from 1.0 at the first to 1 - 0.019 * 49 =
// 0.069 at the fiftieth, so it stays positive.
constexpr double PROJECT_DAMPING = 0.019;
constexpr double PROJECT_CONVERGED = 1e-6;
// Least patch area of ApproxCentroid.
constexpr double CENTROID_AREA = 1e-6;

constexpr size_t POINT_BYTES = 3 * sizeof(double);
static_assert(sizeof(CVertex) == POINT_BYTES, "a net is stored as one block of points");

// n is the degree, not the count: callers read n + 1 weights, w[0] to w[n], so w needs room for
// that many.
void Weights(double x, int n, double* w)
{
    g_Binomial.Bernstein(x, n, w);
}

// Sum over j < rows, i < cols of wj[j] wi[i] f(i, j), rows outer.
template <class F>
CVektor TensorSum(F f, const double* wi, int cols, const double* wj, int rows)
{
    CVektor sum;
    for (int j = 0; j < rows; ++j) {
        CVektor row;
        for (int i = 0; i < cols; ++i)
            row += wi[i] * f(i, j);
        sum += wj[j] * row;
    }
    return sum;
}

// The difference nets DU(i, j) = P(i + 1, j) - P(i, j) (m x (n + 1)) and
// DV(i, j) = P(i, j + 1) - P(i, j) ((m + 1) x n) of a net of degrees m, n.
struct DifferenceNets {
    // Degrees of -1, from an empty patch, give two empty nets, and the loops then never touch the
    // null net pointer. For m = 3 and n = 2 the sizes are 3 * 3 = 9 for du and 4 * 2 = 8 for dv.
    DifferenceNets(const CVertex* const* net, int m, int n)
        : m(m), n(n), du(size_t(std::max(m, 0)) * size_t(n + 1)), dv(size_t(m + 1) * size_t(std::max(n, 0)))
    {
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i < m; ++i)
                du[size_t(j) * m + i] = net[j][i + 1] - net[j][i];
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= m; ++i)
                dv[size_t(j) * (m + 1) + i] = net[j + 1][i] - net[j][i];
    }
    // The strides differ: a row of du holds m differences, a row of dv holds m + 1.
    const CVektor& DU(int i, int j) const { return du[size_t(j) * m + i]; }
    const CVektor& DV(int i, int j) const { return dv[size_t(j) * (m + 1) + i]; }

    // S_s and S_t at (s, t).
    CVektor Ss(double s, double t) const
    {
        // A patch of degree 0 in s is constant in s, so its derivative is zero; returning here
        // also keeps a negative degree away from Weights.
        if (m < 1)
            return CVektor();
        double wi[CPatch::MAX_COUNT], wj[CPatch::MAX_COUNT];
        Weights(s, m - 1, wi);
        Weights(t, n, wj);
        // The derivative of a degree m Bezier form is m times the degree m - 1 form of its
        // differences. At s = 0 and t = 0 the weights leave m * (P(1, 0) - P(0, 0)).
        return double(m) * TensorSum([this](int i, int j) { return DU(i, j); }, wi, m, wj, n + 1);
    }
    CVektor St(double s, double t) const
    {
        if (n < 1)
            return CVektor();
        double wi[CPatch::MAX_COUNT], wj[CPatch::MAX_COUNT];
        Weights(s, m, wi);
        Weights(t, n - 1, wj);
        return double(n) * TensorSum([this](int i, int j) { return DV(i, j); }, wi, m + 1, wj, n);
    }
    CVektor Sss(double s, double t) const
    {
        if (m < 2)
            return CVektor();
        double wi[CPatch::MAX_COUNT], wj[CPatch::MAX_COUNT];
        Weights(s, m - 2, wi);
        Weights(t, n, wj);
        // Differences of du are second differences, P(i + 2, j) - 2 P(i + 1, j) + P(i, j). With i
        // at most m - 2, the index i + 1 stays inside du; a cubic gets the factor 3 * 2 = 6.
        return double(m) * double(m - 1) *
               TensorSum([this](int i, int j) { return DU(i + 1, j) - DU(i, j); }, wi, m - 1, wj, n + 1);
    }
    CVektor Stt(double s, double t) const
    {
        if (n < 2)
            return CVektor();
        double wi[CPatch::MAX_COUNT], wj[CPatch::MAX_COUNT];
        Weights(s, m, wi);
        Weights(t, n - 2, wj);
        return double(n) * double(n - 1) *
               TensorSum([this](int i, int j) { return DV(i, j + 1) - DV(i, j); }, wi, m + 1, wj, n - 1);
    }
    CVektor Sst(double s, double t) const
    {
        if (m < 1 || n < 1)
            return CVektor();
        double wi[CPatch::MAX_COUNT], wj[CPatch::MAX_COUNT];
        Weights(s, m - 1, wi);
        Weights(t, n - 1, wj);
        // Differencing du across rows gives the twist P(i + 1, j + 1) - P(i, j + 1) - P(i + 1, j)
        // + P(i, j). Doing the same with dv across columns would give an equal result.
        return double(m) * double(n) *
               TensorSum([this](int i, int j) { return DU(i, j + 1) - DU(i, j); }, wi, m, wj, n);
    }

    int m;
    int n;
    std::vector<CVektor> du;
    std::vector<CVektor> dv;
};

bool IsFinite(const CVertex& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

[[noreturn]] void BadPatch()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

// Smallest stored patch object: a class reference (2 bytes), the two
// counts and one point.
constexpr ULONGLONG MIN_PATCH_OBJECT_BYTES = 2 + 2 + POINT_BYTES;

} // namespace

// Reads count patch objects into a new array. Each object must be a new
// CPatch; it is copied and deleted, and its map entry released so that a
// later back-reference to it fails.
std::unique_ptr<CPatch[]> ReadPatchObjects(CArchive& ar, int count)
{
    // The sign test must precede the cast below, which would turn -1 into a huge unsigned count.
    if (count < 0)
        BadPatch();
    // Done before the array is allocated, so the count is weighed at 2 + 2 + 24 = 28 bytes per
    // object first.
    ar.CheckCount(ULONGLONG(count), MIN_PATCH_OBJECT_BYTES);
    auto patches = std::make_unique<CPatch[]>(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CObject> object(ar.ReadOwnedObject(RUNTIME_CLASS(CPatch)));
        // Released at once: the object dies with this scope on every path.
        ar.ReleaseObject(object.get());
        // The cast yields null both for a null object and for one of another class, so one test
        // rejects either. Patches read so far are freed by the array's owner when the exception
        // leaves.
        auto* patch = dynamic_cast<CPatch*>(object.get());
        if (!patch)
            BadPatch();
        patches[i] = *patch;
    }
    return patches;
}

// ------------------------------------------------------------- lifecycle

CPatch::CPatch() = default;

// Takes point counts, unlike the constructors from rows, which take degrees.
CPatch::CPatch(int uCount, int vCount)
{
    Allocate(uCount, vCount);
}

// A deep copy into a net of its own. One memcpy from row 0 covers the net because its rows are
// contiguous; an empty source skips it, as there is no row 0 to address.
CPatch::CPatch(const CPatch& other) : CObject()
{
    Allocate(other.m_CountU, other.m_CountV);
    if (GetPointCount() > 0)
        std::memcpy(m_pNet.get()[0], other.m_pNet.get()[0], size_t(GetPointCount()) * sizeof(CVertex));
}

CPatch::CPatch(const CVertex* const* rows, int du, int dv) : CPatch(rows, 0, 0, du, dv) {}

// du and dv are degrees, so 3 and 3 copy 4 x 4 = 16 points. The offsets pick a sub-net out of a
// larger one, and the source must reach row vOffset + dv and column uOffset + du; nothing here
// checks that.
CPatch::CPatch(const CVertex* const* rows, int uOffset, int vOffset, int du, int dv)
{
    Allocate(du + 1, dv + 1);
    CopyRows(rows, uOffset, vOffset);
}

CPatch::CPatch(const CVertexMatrix& rows, int uOffset, int vOffset, int du, int dv)
{
    Allocate(du + 1, dv + 1);
    for (int r = 0; r < m_CountV; ++r) {
        const CVertexArray& row = *rows.GetAt(vOffset + r);
        for (int i = 0; i < m_CountU; ++i)
            m_pNet.get()[r][i] = row.GetAt(uOffset + i);
    }
}

// Without the self test, Allocate would replace the very net about to be copied.
CPatch& CPatch::operator=(const CPatch& other)
{
    if (this == &other)
        return *this;
    Allocate(other.m_CountU, other.m_CountV);
    if (GetPointCount() > 0)
        std::memcpy(m_pNet.get()[0], other.m_pNet.get()[0], size_t(GetPointCount()) * sizeof(CVertex));
    return *this;
}

CPatch::~CPatch() = default;

// Row lengths come from the patch's own counts, so Allocate must have run first.
void CPatch::CopyRows(const CVertex* const* rows, int uOffset, int vOffset)
{
    for (int r = 0; r < m_CountV; ++r)
        std::copy_n(rows[vOffset + r] + uOffset, m_CountU, m_pNet.get()[r]);
}

// Keeps the rule that a patch has either a net and two positive counts, or no net and two zero
// counts: a request for 4 x 0 ends up as 0 x 0. Old points are not carried over.
void CPatch::Allocate(int uCount, int vCount)
{
    if (uCount < 0 || vCount < 0 || uCount > MAX_COUNT || vCount > MAX_COUNT)
        AfxThrowInvalidArgException();
    CVertex** net = nullptr;
    if (uCount > 0 && vCount > 0)
        net = AllocRowArrayOf<CVertex>(vCount, uCount);
    // The new net exists before the old one is freed, so an exception from the checks or the
    // allocation leaves the patch unchanged.
    m_pNet.reset(net);
    m_CountU = net ? BYTE(uCount) : 0;
    m_CountV = net ? BYTE(vCount) : 0;
}

void CPatch::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The count in v goes first, and loading reads the two in the same order; the points
        // follow row by row.
        ar << m_CountV << m_CountU;
        if (GetPointCount() > 0)
            ar.Write(m_pNet.get()[0], UINT(size_t(GetPointCount()) * POINT_BYTES));
        return;
    }
    BYTE countV = 0;
    BYTE countU = 0;
    ar >> countV >> countU;
    if (countU < 1 || countV < 1 || countU > MAX_COUNT || countV > MAX_COUNT)
        BadPatch();
    const ULONGLONG count = ULONGLONG(countU) * countV;
    // Points are read and tested in temporaries, and the patch is touched only afterwards, so a
    // short or malformed record leaves its former net in place. A 4 x 4 net takes 16 * 24 = 384
    // bytes.
    const std::string block = ar.ReadExact(count, POINT_BYTES);
    std::vector<CVertex> points(count);
    std::memcpy(points.data(), block.data(), block.size());
    // One NaN or infinite coordinate rejects the whole patch, since it would spread into each sum
    // that uses the point.
    if (!std::all_of(points.begin(), points.end(), IsFinite))
        BadPatch();
    Allocate(countU, countV);
    std::copy(points.begin(), points.end(), m_pNet.get()[0]);
}

// ---------------------------------------------------------------- access

int CPatch::SideIndex(int side, int j, int& column, int& row) const
{
    // j counts columns along a V side and rows along a U side, so the limit is the count of the
    // other direction.
    const int limit = (side & PATCH_SIDE_V) ? m_CountU : m_CountV;
    if (j < 0 || j >= limit)
        return 0;
    // A U side is the last column, or the first with the START flag, and a V side is the last or
    // first row; the INNER flag moves one line inward. Other codes pick a point on the net's
    // diagonal.
    switch (side) {
    case PATCH_SIDE_U: column = m_CountU - 1; row = j; break;
    case PATCH_SIDE_V: column = j; row = m_CountV - 1; break;
    case PATCH_SIDE_U | PATCH_SIDE_START: column = 0; row = j; break;
    case PATCH_SIDE_V | PATCH_SIDE_START: column = j; row = 0; break;
    case PATCH_SIDE_U | PATCH_SIDE_INNER: column = m_CountU - 2; row = j; break;
    case PATCH_SIDE_V | PATCH_SIDE_INNER: column = j; row = m_CountV - 2; break;
    case PATCH_SIDE_U | PATCH_SIDE_START | PATCH_SIDE_INNER: column = 1; row = j; break;
    case PATCH_SIDE_V | PATCH_SIDE_START | PATCH_SIDE_INNER: column = j; row = 1; break;
    default:
        // The diagonal point (j, j) must lie in the net both ways.
        if (j >= m_CountU || j >= m_CountV)
            return 0;
        column = j;
        row = j;
        break;
    }
    return 1;
}

// The INNER flag is masked off, so the result lies on the border even if the caller sets it. An
// invalid j gives a default point.
CVertex CPatch::GetSidePoint(int side, int j) const
{
    int column = 0;
    int row = 0;
    if (!SideIndex(side & ~PATCH_SIDE_INNER, j, column, row))
        return CVertex();
    return GetControlPoint(column, row);
}

// Border point minus its inner neighbour, so the vector points out of the patch at start and end
// sides alike. It is not scaled by the degree: for a cubic row at the U end it is P(3, j) - P(2,
// j), a third of that row's end derivative.
CVektor CPatch::GetSideTangent(int side, int j) const
{
    int column = 0;
    int row = 0;
    if (!SideIndex(side | PATCH_SIDE_INNER, j, column, row))
        return CVektor();
    return GetSidePoint(side, j) - GetControlPoint(column, row);
}

// For s and t in 0..1 the surface lies in the convex hull of its control points, so this box
// contains it but may be larger. An empty patch gives the box as constructed.
CBox3D CPatch::GetControlBox() const
{
    CBox3D box;
    for (int k = 0; k < GetPointCount(); ++k)
        box.Extend(m_pNet.get()[0][k]);
    return box;
}

// Tests the box of the net, not the surface, so a result of 1 does not prove that the segment
// meets the patch.
int CPatch::ControlBoxClipsSegment(const CGeo& segment) const
{
    return GetControlBox().ClipSegment(segment) ? 1 : 0;
}

// Leaves both outputs untouched for an empty patch, so callers must set them beforehand. The range
// bounds the surface but need not be reached by it.
void CPatch::GetZRange(double& zmin, double& zmax) const
{
    if (GetPointCount() == 0)
        return;
    const CVertex* p = m_pNet.get()[0];
    zmin = zmax = p[0].z;
    for (int k = 1; k < GetPointCount(); ++k) {
        zmin = std::min(zmin, p[k].z);
        zmax = std::max(zmax, p[k].z);
    }
}

// Replaces the patch by two flat triangles on its four corners, split along p00 to p11; inner
// control points have no influence.
void CPatch::ApproxCentroid(CVertex& centroid, double& area) const
{
    if (GetPointCount() == 0) {
        centroid = CVertex();
        area = 0.0;
        return;
    }
    const int m = m_CountU - 1;
    const int n = m_CountV - 1;
    const CVertex& p00 = m_pNet.get()[0][0];
    const CVertex& p10 = m_pNet.get()[0][m];
    const CVertex& p01 = m_pNet.get()[n][0];
    const CVertex& p11 = m_pNet.get()[n][m];
    // a1 and a2 are twice the triangle areas, hence the halving here and the divisor 6 below: 2
    // for the doubled areas, 3 for the mean of three corners. A unit square has a1 = a2 = 1 and
    // area 1, and the corner sums (2, 1) and (1, 2) give (3, 3) / 6 = (0.5, 0.5).
    const double a1 = VectorLength(CrossProduct(p10 - p00, p11 - p00));
    const double a2 = VectorLength(CrossProduct(p11 - p00, p01 - p00));
    area = (a1 + a2) / 2.0;
    // Collapsed corners would make the division below blow up, so a corner stands in for the
    // centroid while the tiny area is still returned.
    if (area < CENTROID_AREA) {
        centroid = p00;
        return;
    }
    const CVektor t1 = CVektor(p00) + CVektor(p10) + CVektor(p11);
    const CVektor t2 = CVektor(p00) + CVektor(p01) + CVektor(p11);
    centroid = CVertex((a1 * t1 + a2 * t2) / (6.0 * area));
}

// ------------------------------------------------------------ evaluation

CVertex CPatch::PointAt(double s, double t) const
{
    const int m = m_CountU - 1;
    const int n = m_CountV - 1;
    double wu[MAX_COUNT], wv[MAX_COUNT];
    CVertex rows[MAX_COUNT];
    Weights(s, m, wu);
    Weights(t, n, wv);
    WeightedRowSums(m_pNet.get(), wu, n + 1, m + 1, rows);
    return WeightedPointSum(rows, wv, n + 1);
}

// Near an edge the border row or column is used alone, so neighbouring evaluations land on exactly
// the edge curve, and corners return the control point itself. Values outside 0..1 snap too: t =
// -0.2 gives the edge t = 0.
CVertex CPatch::PointAtSnapped(double s, double t) const
{
    const int m = m_CountU - 1;
    const int n = m_CountV - 1;
    const CVertex* const* net = m_pNet.get();
    double w[MAX_COUNT];
    if (t < SNAP_POINT || t > 1.0 - SNAP_POINT) {
        const CVertex* row = net[t < SNAP_POINT ? 0 : n];
        if (s < SNAP_POINT)
            return row[0];
        if (s > 1.0 - SNAP_POINT)
            return row[m];
        Weights(s, m, w);
        return WeightedPointSum(row, w, m + 1);
    }
    CVertex values[MAX_COUNT];
    if (s < SNAP_POINT || s > 1.0 - SNAP_POINT) {
        const int column = s < SNAP_POINT ? 0 : m;
        for (int j = 0; j <= n; ++j)
            values[j] = net[j][column];
    } else {
        Weights(s, m, w);
        WeightedRowSums(net, w, n + 1, m + 1, values);
    }
    // Reuses w, whose s weights are already spent in values.
    Weights(t, n, w);
    return WeightedPointSum(values, w, n + 1);
}

// Reduces the net to one curve in s at the given t, then differentiates that curve. t may snap to
// an edge, s does not.
CVektor CPatch::DerivativeU(double s, double t) const
{
    const int m = m_CountU - 1;
    if (m < 1)
        return CVektor();
    CVertex q[MAX_COUNT];
    PointsAlongUAt(t, q);
    double wu[MAX_COUNT];
    Weights(s, m - 1, wu);
    CVektor d;
    for (int i = 0; i < m; ++i)
        d += wu[i] * (q[i + 1] - q[i]);
    return double(m) * d;
}

// Mirrors DerivativeU with a much wider snap: s = 0.0005 already uses column 0 here, while
// PointAtSnapped would still blend the columns.
CVektor CPatch::DerivativeV(double s, double t) const
{
    const int n = m_CountV - 1;
    if (n < 1)
        return CVektor();
    CVertex r[MAX_COUNT];
    PointsAlongVAt(s, SNAP_DERIVATIVE_V, r);
    double wv[MAX_COUNT];
    Weights(t, n - 1, wv);
    CVektor d;
    for (int j = 0; j < n; ++j)
        d += wv[j] * (r[j + 1] - r[j]);
    return double(n) * d;
}

// Writes m + 1 points, the control points of the curve of constant t; out must have room for them.
void CPatch::PointsAlongUAt(double t, CVertex* out) const
{
    const int m = m_CountU - 1;
    const int n = m_CountV - 1;
    const CVertex* const* net = m_pNet.get();
    if (t < SNAP_DERIVATIVE_U || t > 1.0 - SNAP_DERIVATIVE_U) {
        std::copy_n(net[t < SNAP_DERIVATIVE_U ? 0 : n], m + 1, out);
        return;
    }
    double wv[MAX_COUNT];
    Weights(t, n, wv);
    for (int i = 0; i <= m; ++i) {
        CVektor sum;
        for (int j = 0; j <= n; ++j)
            sum += wv[j] * CVektor(net[j][i]);
        out[i] = CVertex(sum);
    }
}

// The snap is a parameter because callers differ: DerivativeV passes 1e-3 and IsoCurveAtU 1e-6.
// Writes n + 1 points.
void CPatch::PointsAlongVAt(double s, double snap, CVertex* out) const
{
    const int m = m_CountU - 1;
    const int n = m_CountV - 1;
    const CVertex* const* net = m_pNet.get();
    if (s < snap || s > 1.0 - snap) {
        const int column = s < snap ? 0 : m;
        for (int j = 0; j <= n; ++j)
            out[j] = net[j][column];
        return;
    }
    double wu[MAX_COUNT];
    Weights(s, m, wu);
    WeightedRowSums(net, wu, n + 1, m + 1, out);
}

// Holding t fixed leaves a Bezier curve of the degree in u, so the blended points serve directly
// as its control points. The caller owns the returned curve, which is a default one if there is no
// net.
CCseg* CPatch::IsoCurveAtV(double x) const
{
    if (!m_pNet)
        return new CCseg();
    CVertex q[MAX_COUNT];
    PointsAlongUAt(x, q);
    return new CCseg(1, q, GetDegreeU());
}

CCseg* CPatch::IsoCurveAtU(double x) const
{
    if (!m_pNet)
        return new CCseg();
    CVertex r[MAX_COUNT];
    PointsAlongVAt(x, SNAP_DERIVATIVE_U, r);
    return new CCseg(1, r, GetDegreeV());
}

// d holds two components and is not normalised, so the result scales with its length.
CVektor CPatch::DirectionalDerivative(double s, double t, const double* d) const
{
    return d[0] * DerivativeU(s, t) + d[1] * DerivativeV(s, t);
}

// Where an edge collapses to a point the cross product vanishes, so the normal is taken slightly
// further in: s = 0 moves to 0.01, s = 1 to 0.99. If that fails as well, the vector is returned
// undivided and close to zero, so callers cannot count on unit length.
CVektor CPatch::UnitNormal(double s, double t) const
{
    CVektor normal = CrossProduct(DerivativeU(s, t), DerivativeV(s, t));
    double length = VectorLength(normal);
    if (length < DEGENERATE_NORMAL) {
        const double s2 = s + (0.5 - s) * NORMAL_PULL;
        const double t2 = t + (0.5 - t) * NORMAL_PULL;
        normal = CrossProduct(DerivativeU(s2, t2), DerivativeV(s2, t2));
        length = VectorLength(normal);
        if (length < DEGENERATE_NORMAL)
            length = 1.0;
    }
    return normal / length;
}

// out[0] and out[1] are the raw derivatives and out[2] the normalised normal. On a degenerate
// normal the three are retaken together at the pulled point, so they stay consistent; s = 0 moves
// to -0.5 * 0.9 + 0.5 = 0.05.
void CPatch::TangentFrame(double s, double t, CVektor out[3]) const
{
    const DifferenceNets nets(m_pNet.get(), m_CountU - 1, m_CountV - 1);
    CVektor ss = nets.Ss(s, t);
    CVektor st = nets.St(s, t);
    CVektor normal = CrossProduct(ss, st);
    double length = VectorLength(normal);
    if (length < DEGENERATE_FRAME) {
        const double s2 = (s - 0.5) * (1.0 - FRAME_PULL) + 0.5;
        const double t2 = (t - 0.5) * (1.0 - FRAME_PULL) + 0.5;
        ss = DerivativeU(s2, t2);
        st = DerivativeV(s2, t2);
        normal = CrossProduct(ss, st);
        // The floor prevents a division by zero; a normal shorter than it comes out below unit
        // length.
        length = std::max(VectorLength(normal), DEGENERATE_NORMAL);
    }
    out[0] = ss;
    out[1] = st;
    out[2] = normal / length;
}

// Order of the results: S_s, S_t, S_ss, S_st, S_tt. CurvatureTerms depends on it.
void CPatch::SecondDerivatives(double s, double t, CVektor out[5]) const
{
    const DifferenceNets nets(m_pNet.get(), m_CountU - 1, m_CountV - 1);
    out[0] = nets.Ss(s, t);
    out[1] = nets.St(s, t);
    out[2] = nets.Sss(s, t);
    out[3] = nets.Sst(s, t);
    out[4] = nets.Stt(s, t);
}

void CPatch::DerivativesU(double s, double t, CVektor out[2]) const
{
    const DifferenceNets nets(m_pNet.get(), m_CountU - 1, m_CountV - 1);
    out[0] = nets.Ss(s, t);
    out[1] = nets.Sss(s, t);
}

void CPatch::DerivativesV(double s, double t, CVektor out[2]) const
{
    const DifferenceNets nets(m_pNet.get(), m_CountU - 1, m_CountV - 1);
    out[0] = nets.St(s, t);
    out[1] = nets.Stt(s, t);
}

// With the first and second fundamental forms built on the unnormalised
// normal N = S_s x S_t: C = (E G - F^2) c, B = L' N' - M'^2 and
// o = sqrt(c) ((N' E + L' G) / 2 - M' F), c = N.N; H = o / C, K = B / C.
void CPatch::CurvatureTerms(double s, double t, double& o, double& b, double& c, double* normalLength) const
{
    CVektor d[5];
    SecondDerivatives(s, t, d);
    const double e = DotProduct(d[0], d[0]);
    const double f = DotProduct(d[0], d[1]);
    const double g = DotProduct(d[1], d[1]);
    const CVektor normal = CrossProduct(d[0], d[1]);
    const double l2 = DotProduct(normal, d[2]);
    const double m2 = DotProduct(normal, d[3]);
    const double n2 = DotProduct(normal, d[4]);
    const double nn = DotProduct(normal, normal);
    // E G - F^2 equals N.N, so c grows with the fourth power of the normal's length and reaches
    // zero where the normal vanishes. Hence the guards in the quotients.
    c = (e * g - f * f) * nn;
    b = l2 * n2 - m2 * m2;
    o = std::sqrt(nn) * ((n2 * e + l2 * g) / 2.0 - m2 * f);
    if (normalLength)
        *normalLength = std::sqrt(nn);
}

// Computes H - sqrt(H^2 - K) with C kept as a common divisor. With E = G = 1, F = 0, L' = 2, N' =
// 4 and M' = 0, o is 3, b is 8 and c is 1, giving 3 - 1 = 2 here and 4 for the maximum. The sign
// follows the direction of S_s x S_t.
double CPatch::MinPrincipalCurvature(double s, double t) const
{
    double o, b, c;
    CurvatureTerms(s, t, o, b, c);
    // Rounding can make o^2 - B C slightly negative at an umbilic.
    return (o - std::sqrt(std::max(0.0, o * o - b * c))) / (c + PRINCIPAL_GUARD);
}

double CPatch::MaxPrincipalCurvature(double s, double t) const
{
    double o, b, c;
    CurvatureTerms(s, t, o, b, c);
    return (o + std::sqrt(std::max(0.0, o * o - b * c))) / (c + PRINCIPAL_GUARD);
}

// A vanishing normal makes b zero as well, so the guard turns 0 / 0 into 0.
double CPatch::GaussianCurvature(double s, double t) const
{
    double o, b, c;
    CurvatureTerms(s, t, o, b, c);
    return b / (c + GAUSS_GUARD);
}

// start carries the first guess as parameters in x and y, and the result likewise is (u, v, 0),
// not a point in space. If the iterations run out, the last estimate is returned without notice.
CVertex CPatch::ProjectPoint(const CVertex& target, const CVertex& start) const
{
    double u = start.x;
    double v = start.y;
    for (int k = 0; k < PROJECT_ITERATIONS; ++k) {
        const double f = 1.0 - PROJECT_DAMPING * k;
        CVektor frame[3];
        TangentFrame(u, v, frame);
        // Expresses the remaining offset in the tangent frame. x and y are the parameter steps;
        // the part along the normal is dropped, as it is the distance from the surface.
        const CVektor step = SolveLinear3(frame[0], frame[1], frame[2], target - PointAt(u, v));
        const double nu = std::clamp(u + f * step.x, 0.0, 1.0);
        const double nv = std::clamp(v + f * step.y, 0.0, 1.0);
        // Measured after clamping, so a step that only pushes against the border counts as no
        // change and ends the search there.
        const double change = std::fabs(nu - u) + std::fabs(nv - v);
        u = nu;
        v = nv;
        if (change <= PROJECT_CONVERGED)
            break;
    }
    return CVertex(u, v, 0.0);
}
