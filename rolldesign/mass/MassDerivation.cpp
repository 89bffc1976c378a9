// The derivations of a mass-distribution curve from imported geometry:
// plane cuts along the x axis measured one by one, or along the outline
// polygon through the cell grid and the spine.
#include "rolldesign/mass/CMassenverteilung.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/algorithms/PointMatching.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "exchange/ReaderMessages.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CCellArray.h"
#include "rolldesign/mass/MassDerivation.h"
#include "rolldesign/mass/MassProgress.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Progress kind of the derivations.
constexpr int MASS_PROGRESS_KIND = 22;
// Cut polylines whose ends lie this close are joined.
constexpr double MASS_CUT_JOIN_TOL = 0.5;
// The x-axis step leaves this much of the length unused, so that the last
// plane stays inside the part.
constexpr double X_STEP_MARGIN = 0.012345;
// No section area is below this.
constexpr double MIN_SECTION_AREA = 0.001;
// Widths of a section at or below this measure nothing (full height).
constexpr double WIDTH_TOL = 1e-9;
// Curves are thinned with this tolerance before they are stored.
constexpr double THIN_TOL = 0.01;
// An axis shorter than this falls back to the x axis; a gap shorter than
// this is not closed; sections thinner than this are closed already.
constexpr double AXIS_TOL = 1e-6;
constexpr double GAP_TOL = 1e-6;
// Whether an axis is +Z exactly.
constexpr double Z_AXIS_TOL = 1e-12;
// The closing points of a gap lie this share of the way across it.
constexpr double GAP_CLOSE_SHARE = 0.001;
// The spine: corners rounded with this radius; polyline steps of at most
// L / (SPINE_STEPS_PER_SECTION * n); tolerance and count of ToPolyline.
constexpr double SPINE_RADIUS = 50.0;
constexpr double SPINE_STEPS_PER_SECTION = 20.0;
constexpr double SPINE_TOLERANCE = 0.1;
constexpr int SPINE_COUNT = -2;
// Spreading: half-width of the triangles, a share of the spine's length
// but at most this.
constexpr double SPREAD_SHARE = 0.01;
constexpr double SPREAD_MAX = 10.0;
// Reduction: vertical tolerance as a share of the largest value.
constexpr double REDUCE_SHARE = 1e-4;
// The fixed parts of the polygon derivation's progress range.
constexpr int POLYGON_RANGE_EXTRA = 8;

// Names given to the new item when the geometry has no name of its own.
const char* const X_AXIS_NAME = "X-Axis";
const char* const SPINE_NAME = "Spine";

// Choosing the coordinate by index lets the same helpers serve the x-axis cuts, measured in y and
// z, and the envelope frame, measured in x and y.
double Coord(const CVertex& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

// The lowest and highest vertical coordinate (index v) at which the
// polylines cross the line "horizontal coordinate (index h) = at";
// +DBL_MAX and -DBL_MAX without a crossing.
void Crossings(const CVertexMatrix& lines, double at, int h, int v, double& low, double& high)
{
    // The range starts inverted, so a line that meets no polyline leaves low > high, which
    // GetSectionEnvelope tests for.
    low = DBL_MAX;
    high = -DBL_MAX;
    auto take = [&](double z) {
        low = std::min(low, z);
        high = std::max(high, z);
    };
    for (INT_PTR r = 0; r < lines.GetSize(); ++r) {
        const CVertexArray* row = lines.GetAt(r);
        if (!row)
            continue;
        int previousSide = 0;
        for (INT_PTR i = 0; i < row->GetSize(); ++i) {
            const CVertex& p = row->GetAt(i);
            const double ph = Coord(p, h);
            const int side = ph < at ? -1 : (ph > at ? 1 : 0);
            // The first point has no segment before it and counts only when it lies on the line
            // itself.
            if (i == 0) {
                if (side == 0)
                    take(Coord(p, v));
            } else if (side != previousSide) {
                if (side == 0) {
                    take(Coord(p, v));
                } else {
                    const CVertex& q = row->GetAt(i - 1);
                    const double qh = Coord(q, h);
                    // The sides differ, so ph - qh is not zero. From q = (2, 10) to p = (4, 20)
                    // the line at 3 gives 10 + 1 * 10 / 2 = 15. When q lies on the line the term
                    // vanishes and q's own height is taken, so a run along the line also adds the
                    // point where the polyline leaves it.
                    take(Coord(q, v) + (at - qh) * (Coord(p, v) - Coord(q, v)) / (ph - qh));
                }
            }
            previousSide = side;
        }
    }
}

// The horizontal coordinate as the side selection's halves clamp it.
double ClampHorizontal(double x, int side)
{
    const bool negative = side & MASS_SIDE_H_NEGATIVE;
    const bool positive = side & MASS_SIDE_H_POSITIVE;
    if (negative && positive)
        return x;
    // Without the positive flag the values are limited to 0 from above, so -5 stays and 5 becomes
    // 0; with that flag alone it is the other way round.
    if (!positive)
        return std::min(x, 0.0);
    return std::max(x, 0.0);
}

// The horizontal coordinates of every point, sorted, clamped and made
// strictly increasing.
std::vector<double> HorizontalValues(const CVertexMatrix& lines, int h, int side)
{
    std::vector<double> values;
    for (INT_PTR r = 0; r < lines.GetSize(); ++r)
        if (const CVertexArray* row = lines.GetAt(r))
            for (INT_PTR i = 0; i < row->GetSize(); ++i)
                values.push_back(Coord(row->GetAt(i), h));
    // Clamping after the sort is possible because it never reverses the order. It can create equal
    // values, which the compaction then drops: -3, -1, 2, 5 limited to the negative half gives -3,
    // -1, 0, 0 and finally -3, -1, 0.
    std::sort(values.begin(), values.end());
    for (double& x : values)
        x = ClampHorizontal(x, side);
    values.resize(size_t(CompactSortedDoubles(values.data(), int(values.size()), 0.0)));
    return values;
}

// Sets the reporter up from a reset state and starts it last. Each return in the derivations after
// this call goes through FinishProgress first, so that the reporter is stopped again.
void StartProgress(int range)
{
    const CString status = AfxLoadString(IDS_MASS_DERIVING);
    const CString cancel = AfxLoadString(IDS_PROGRESS_CANCEL) + "\n" + status;
    MassProgress(PROGRESS_RESET);
    MassProgress(PROGRESS_SET_KIND, MASS_PROGRESS_KIND);
    MassProgress(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>(status.GetString()));
    MassProgress(PROGRESS_SET_CANCEL_TEXT, reinterpret_cast<INT_PTR>(cancel.GetString()));
    MassProgress(PROGRESS_SET_RANGE, range);
    MassProgress(PROGRESS_SET_POSITION, 0);
    MassProgress(PROGRESS_SET_STEP, 1);
    MassProgress(PROGRESS_START);
}

void FinishProgress()
{
    MassProgress(PROGRESS_STOP);
    MessageBeep(MB_OK);
}

} // namespace

// Spreads the cells' volumes along the spine: every cell's volume becomes a
// triangle of the same area sampled at the spine positions s.
void SpreadAlongSpine(const CCellArray& cells, const std::vector<double>& s, std::vector<double>& y, double h)
{
    const int n = int(s.size());
    if (n == 0)
        return;
    // Progress follows the section numbers of the cells: it advances by the difference whenever
    // the section changes, not once per cell.
    int lastSection = cells.GetSize() > 0 ? cells.GetAt(0).section : 0;
    for (INT_PTR i = 0; i < cells.GetSize(); ++i) {
        const CCell& cell = cells.GetAt(i);
        if (cell.section != lastSection) {
            MassProgress(PROGRESS_ADVANCE, cell.section - lastSection);
            lastSection = cell.section;
        }
        const double m = cell.volume;
        // Written as a negation so that a NaN volume is skipped together with zero and negative
        // ones.
        if (!(m > 0.0))
            continue;
        const int k = std::clamp(cell.spine, 0, n - 1);
        const double sk = s[size_t(k)];
        // The foot of the triangle is the nearest spine point more than h before the peak; if
        // there is none, the start of the spine serves as the foot, and likewise its end on the
        // other side.
        int leftIndex = 0;
        for (int j = k - 1; j >= 0; --j)
            if (s[size_t(j)] < sk - h) {
                leftIndex = j;
                break;
            }
        int rightIndex = n - 1;
        for (int j = k + 1; j < n; ++j)
            if (s[size_t(j)] > sk + h) {
                rightIndex = j;
                break;
            }
        const double left = s[size_t(leftIndex)];
        const double right = s[size_t(rightIndex)];
        if (!(right > left)) {
            y[size_t(k)] += m; // a spine of one point keeps the volume there
            continue;
        }
        // The peak height that gives the triangle the area m. With points 5 apart, h = 10 and the
        // peak at 50, the feet are 35 and 65; a volume of 600 then gives p = 2 * 600 / 30 = 40.
        const double p = 2.0 * m / (right - left);
        // The feet themselves get nothing, as the triangle is zero there. When the peak is the
        // first spine point the loop is empty and its division by sk - left is not reached.
        for (int j = leftIndex + 1; j < k; ++j)
            y[size_t(j)] += (s[size_t(j)] - left) * p / (sk - left);
        y[size_t(k)] += p;
        for (int j = k + 1; j < rightIndex; ++j)
            y[size_t(j)] += (right - s[size_t(j)]) * p / (right - sk);
    }
}

// The curve reduced to the points that its shape needs: straight runs
// within a tolerance become one segment of the same area.
CVertexArray ReduceCurve(const std::vector<double>& x, const std::vector<double>& y)
{
    CVertexArray out;
    const int n = int(x.size());
    if (n == 0)
        return out;
    double largest = 0.0;
    for (double v : y)
        largest = std::max(largest, v);
    const double tol = REDUCE_SHARE * largest;
    out.Add(CVertex(x[0], y[0], 0.0));
    // K is the sample where the current segment starts and accepted the last sample it could be
    // stretched to; j tries one sample further.
    int K = 0;
    int accepted = -1;
    for (int j = 1; j < n;) {
        double Y = y[size_t(j)];
        bool ok = true;
        if (j > K + 1) {
            double S = 0.0;
            for (int i = K + 1; i <= j; ++i)
                S += (x[size_t(i)] - x[size_t(i - 1)]) * (y[size_t(i)] + y[size_t(i - 1)]) / 2.0;
            const double dx = x[size_t(j)] - x[size_t(K)];
            // The end height that makes the trapezoid from K to j as large as the sampled area S.
            // Heights 4, 5, 4 at x = 0, 1, 2 give S = 9 and Y = 2 * 9 / 2 - 4 = 5.
            Y = dx > 0.0 ? 2.0 * S / dx - y[size_t(K)] : y[size_t(j)];
            ok = Y >= 0.0;
            // Every sample of the run, the end one included, must lie within tol of the segment.
            // In the example above the end sample 4 is 1 away from Y = 5, far over a tolerance of
            // 0.0005, so the run is refused.
            for (int i = K + 1; ok && i <= j; ++i) {
                const double t = dx > 0.0 ? (x[size_t(i)] - x[size_t(K)]) / dx : 1.0;
                const double onSegment = y[size_t(K)] + (Y - y[size_t(K)]) * t;
                ok = std::fabs(y[size_t(i)] - onSegment) <= tol;
            }
        }
        if (ok) {
            const CVertex vertex(x[size_t(j)], std::max(Y, 0.0), 0.0);
            // A segment that already has an end vertex is lengthened by moving that vertex; the
            // first step from a new K adds one.
            if (accepted > K)
                out.SetAt(out.GetSize() - 1, vertex);
            else
                out.Add(vertex);
            accepted = j;
            ++j;
        } else {
            // The next segment starts at the last accepted sample. A refusal needs j > K + 1, and
            // the step to K + 1 is accepted without a test, so accepted is beyond K here and the
            // loop makes progress.
            K = accepted;
            j = K + 1;
        }
    }
    return out;
}

double CMassenverteilung::GetSectionArea(const CVertexMatrix& polylines) const
{
    constexpr int H = 1; // y
    constexpr int V = 2; // z
    double sum = 0.0;
    // Sums twice the signed area under the polylines, without regard to the side selection. A
    // closed loop running over its top towards larger y counts positive, one running the other way
    // is subtracted: the square (0,0), (0,10), (10,10), (10,0), (0,0) gives 200, halved to 100.
    if (m_bEnvelope == 0) {
        for (INT_PTR r = 0; r < polylines.GetSize(); ++r)
            if (const CVertexArray* row = polylines.GetAt(r))
                for (INT_PTR i = 1; i < row->GetSize(); ++i) {
                    const CVertex& a = row->GetAt(i - 1);
                    const CVertex& b = row->GetAt(i);
                    sum += (b.z + a.z) * (b.y - a.y);
                }
        return std::max(0.5 * sum, MIN_SECTION_AREA);
    }
    const int side = m_nSideSelection;
    const std::vector<double> ys = HorizontalValues(polylines, H, side);
    double lowPrev = DBL_MAX, highPrev = -DBL_MAX;
    for (size_t k = 0; k < ys.size(); ++k) {
        double low = 0.0, high = 0.0;
        Crossings(polylines, ys[k], H, V, low, high);
        if (k > 0) {
            double e = 0.0;
            if (side == MASS_SIDE_ALL) {
                const double w0 = highPrev - lowPrev, w1 = high - low;
                // A position without a crossing has a negative width, so the strips on both sides
                // of it add nothing.
                if (w0 > WIDTH_TOL && w1 > WIDTH_TOL)
                    e = w0 + w1;
            } else if (!(side & MASS_SIDE_V_LOWER)) {
                // The strip between the zero line and the upper curve, with heights below zero cut
                // off. Heights 10 and 20 over a width of 5 give 5 * 30, halved at the end to 75.
                e = std::max(highPrev, 0.0) + std::max(high, 0.0);
            } else if (!(side & MASS_SIDE_V_UPPER)) {
                e = -(std::min(lowPrev, 0.0) + std::min(low, 0.0));
            }
            sum += (ys[k] - ys[k - 1]) * e;
        }
        lowPrev = low;
        highPrev = high;
    }
    return std::max(0.5 * sum, MIN_SECTION_AREA);
}

std::unique_ptr<CVertexMatrix> CMassenverteilung::GetSectionEnvelope(const CVertexMatrix* polylines,
                                                                     const CVektor& axis) const
{
    if (!polylines || polylines->GetPointCount() == 0)
        return nullptr;
    // Works on a copy, since the change of basis alters the points and the caller's polylines must
    // stay as they are.
    CVertexMatrix lines(*polylines);
    const CVektor q = Normalize(axis);
    if (!(std::fabs(q.x) + std::fabs(q.y) <= Z_AXIS_TOL && q.z >= 0.0)) {
        // u is the part of +Z perpendicular to the axis, the vertical of the section, and v the
        // horizontal across it. For an axis along +X, u is +Z and v is +Y.
        const CVektor u = Normalize(CrossProduct(CrossProduct(q, VEC_Z), q));
        const CVektor v = CrossProduct(u, q);
        lines.ChangeBasis(v, u, q);
    }
    constexpr int H = 0; // x
    constexpr int V = 1; // y
    const int side = m_nSideSelection;
    const std::vector<double> xs = HorizontalValues(lines, H, side);
    auto lower = std::make_unique<CVertexArray>();
    auto upper = std::make_unique<CVertexArray>();
    std::vector<double> kept;
    for (double x : xs) {
        double low = 0.0, high = 0.0;
        Crossings(lines, x, H, V, low, high);
        // A clamped coordinate that no polyline reaches holds no material.
        if (low > high)
            continue;
        lower->Add(CVertex(x, low, 0.0));
        upper->Add(CVertex(x, high, 0.0));
        kept.push_back(x);
    }
    if (kept.empty())
        return nullptr;
    // Scaling y by 0 flattens the curve of the side not selected onto the zero line, so the
    // section then reaches from that line to the other curve.
    if (!(side & MASS_SIDE_V_LOWER))
        lower->ScaleAbout(CVektor(1.0, 0.0, 0.0), ORIGIN);
    else if (!(side & MASS_SIDE_V_UPPER))
        upper->ScaleAbout(CVektor(1.0, 0.0, 0.0), ORIGIN);

    // Intervals [x_k, x_k+1) that a polyline segment spans; the last one
    // counts as covered.
    const int m = int(kept.size());
    // Counts by differences: a segment adds 1 where it starts and takes it back where it ends, and
    // the running sum below tells how many segments span each interval. With kept = 0, 10, 20, 30,
    // a segment from 10 to 30 marks intervals 1 and 2.
    std::vector<int> cover(size_t(m) + 1, 0);
    for (INT_PTR r = 0; r < lines.GetSize(); ++r) {
        const CVertexArray* row = lines.GetAt(r);
        if (!row)
            continue;
        for (INT_PTR i = 1; i < row->GetSize(); ++i) {
            // Segment ends are clamped like the kept values, otherwise the searches below would
            // compare unlike coordinates.
            double a = ClampHorizontal(row->GetAt(i - 1).x, side);
            double b = ClampHorizontal(row->GetAt(i).x, side);
            if (a > b)
                std::swap(a, b);
            const int from = int(std::lower_bound(kept.begin(), kept.end(), a) - kept.begin());
            const int to = int(std::upper_bound(kept.begin(), kept.end(), b) - kept.begin()) - 1;
            if (from < to) {
                ++cover[size_t(from)];
                --cover[size_t(to)];
            }
        }
    }
    std::vector<bool> covered(size_t(m), false);
    for (int k = 0, run = 0; k < m; ++k) {
        run += cover[size_t(k)];
        covered[size_t(k)] = run > 0 || k == m - 1;
    }
    auto midpoint = [&](int i) {
        const CVertex& l = lower->GetAt(i);
        const CVertex& u = upper->GetAt(i);
        return CVertex((l.x + u.x) / 2.0, (l.y + u.y) / 2.0, 0.0);
    };
    auto thick = [&](int i) { return upper->GetAt(i).y - lower->GetAt(i).y > GAP_TOL; };
    // Runs from the right because closing points are inserted behind k, which leaves the entries
    // up to k in place for the passes still to come.
    for (int k = m - 2; k >= 0; --k) {
        if (covered[size_t(k)])
            continue;
        int j = k + 1;
        // The search ends at the latest at the last entry, which is marked as covered.
        while (!covered[size_t(j)])
            ++j;
        if (!(kept[size_t(j)] - kept[size_t(k)] > GAP_TOL))
            continue;
        const CVertex mk = midpoint(k);
        CVertex towards = midpoint(j);
        if (thick(j)) {
            // Both curves get the same point, so the section has no thickness there and the gap
            // holds no area. For midpoints at x = 10 and 20 the right closing point lies at 19.99.
            const CVertex p(towards.x + GAP_CLOSE_SHARE * (mk.x - towards.x),
                            towards.y + GAP_CLOSE_SHARE * (mk.y - towards.y), 0.0);
            lower->InsertAt(j, p);
            upper->InsertAt(j, p);
            towards = p;
        }
        if (thick(k)) {
            // Inserted at the same index, so it lands before the right closing point; in the
            // example it lies at about 10.01. An end that is already thin needs no point.
            const CVertex p(mk.x + GAP_CLOSE_SHARE * (towards.x - mk.x), mk.y + GAP_CLOSE_SHARE * (towards.y - mk.y),
                            0.0);
            lower->InsertAt(j, p);
            upper->InsertAt(j, p);
        }
    }
    // BuildMassDistribution relies on this order: row 0 is the lower curve, row 1 the upper.
    auto result = std::make_unique<CVertexMatrix>();
    result->Add(std::move(lower));
    result->Add(std::move(upper));
    return result;
}

bool CMassenverteilung::HasDerivableGeometry(const CGeo& geometry)
{
    return geometry.CountKindOf(RUNTIME_CLASS(CSurface)) > 0 || geometry.CountKindOf(RUNTIME_CLASS(CTrirep)) > 0;
}

void CMassenverteilung::BuildMassDistributionX(CGeo& geometry)
{
    if (!HasDerivableGeometry(geometry)) {
        AfxMessageBox(IDS_MASS_NO_GEOMETRY);
        return;
    }
    // At least one section, so the division by n and the access to entry n - 1 below are valid.
    const int n = std::max(1, m_nSectionCount);
    StartProgress(n + 2);
    const CBox3D box = geometry.GetBoundingBox();
    const double step = (box.xmax - box.xmin - X_STEP_MARGIN) / n;
    MassProgress(PROGRESS_STEP);
    // Geometry without length along x has nothing to cut.
    if (!(step > 0.0) || !std::isfinite(step)) {
        FinishProgress();
        return;
    }
    CVertexArray points;
    points.SetCapacity(n);
    for (int i = 0; i < n; ++i)
        points.Add(CVertex(box.xmin + (i + 0.5) * step, 0.0, 0.0));
    MassProgress(PROGRESS_STEP);
    geometry.CutByPlanes(points, VEC_X);
    // Only after the cut are the end points moved to the limits of the box: the planes stay inside
    // the part while the curve covers its full length. Moving them earlier would put the cuts on
    // the end faces.
    points.ElementAt(0).x = box.xmin;
    points.ElementAt(n - 1).x = box.xmax;

    MassProgress(PROGRESS_SET_POSITION, 0);
    MassProgress(PROGRESS_SET_RANGE, n);
    for (int i = 0; i < n; ++i) {
        double value = 0.0;
        // A missing cut leaves the value at 0, whereas a measured one is at least 0.001.
        if (std::unique_ptr<CVertexMatrix> cuts{geometry.GetCutPolylines(i)}) {
            JoinPolylines(*cuts, MASS_CUT_JOIN_TOL);
            value = GetSectionArea(*cuts);
        }
        points.ElementAt(i).y = value;
        MassProgress(PROGRESS_STEP);
        if (PollCancel())
            break;
    }
    // Also reached after a cancel, so the cut series is released in either case.
    geometry.FreeCutSeries();
    points.Thin(THIN_TOL);

    CString name = geometry.GetName();
    if (name.IsEmpty())
        name = X_AXIS_NAME;
    CMasListItem item(name, 0, MASS_KIND_DERIVED);
    item.m_pCurve = std::make_unique<CPoint2DArray>(points);
    item.m_dStartX = points.GetAt(0).x;
    // The item is finished before it is inserted, because the list receives a copy that later
    // changes here would not reach.
    item.Recompute();
    InsertItem(0, item);
    FinishProgress();
}

void CMassenverteilung::BuildMassDistribution(CGeo& geometry)
{
    const int n = std::max(1, m_nSectionCount);
    const int surfaces = geometry.CountKindOf(RUNTIME_CLASS(CSurface));
    const int A = surfaces > 0 ? surfaces : n;
    // The extra 2 * n + 1 belongs to the level and refinement steps, which run only without direct
    // assignment. With n = 1000 and no surfaces the range is 4008 with it and 6009 without.
    StartProgress((m_bDirectAssignment ? A : A + 2 * n + 1) + 3 * n + POLYGON_RANGE_EXTRA);
    CString name = geometry.GetName();
    if (name.IsEmpty())
        name = SPINE_NAME;

    // The aligned frame.
    CVektor a = VEC_X;
    // Only the first and last outline points set the axis, and their height difference is dropped.
    // Points (0, 0, 5) and (300, 400, 9) give a = (0.6, 0.8, 0); ends that coincide in plan keep
    // the x axis.
    if (m_pPolygon && m_pPolygon->GetSize() >= 2) {
        const CVektor d(m_pPolygon->GetAt(0), m_pPolygon->GetAt(m_pPolygon->GetSize() - 1));
        const CVektor flat(d.x, d.y, 0.0);
        if (VectorLength(flat) >= AXIS_TOL)
            a = Normalize(flat);
    }
    // As a is horizontal, u is +Z and v the horizontal across it, the same directions
    // GetSectionEnvelope derives from this axis.
    const CVektor u = Normalize(CrossProduct(CrossProduct(a, VEC_Z), a));
    const CVektor v = CrossProduct(u, a);
    MassProgress(PROGRESS_STEP);

    const CBox3D box = geometry.GetBoundingBox();
    MassProgress(PROGRESS_STEP);
    if (box.xmin > box.xmax || box.ymin > box.ymax || box.zmin > box.zmax) {
        FinishProgress(); // no geometry at all
        return;
    }
    // The axis may run obliquely to the box, so all eight corners are projected onto it to find
    // the extent.
    double dmin = DBL_MAX, dmax = -DBL_MAX;
    for (int corner : {0x01 | 0x08 | 0x10, 0x02 | 0x08 | 0x10, 0x01 | 0x04 | 0x10, 0x02 | 0x04 | 0x10,
                       0x01 | 0x08 | 0x20, 0x02 | 0x08 | 0x20, 0x01 | 0x04 | 0x20, 0x02 | 0x04 | 0x20}) {
        const CVertex c = box.GetPoint(corner);
        const double d = DotProduct(a, c);
        dmin = std::min(dmin, d);
        dmax = std::max(dmax, d);
    }
    const double step = (dmax - dmin) / n;
    if (!(step > 0.0)) {
        FinishProgress(); // no length along the axis
        return;
    }
    CVertexArray points;
    points.SetCapacity(n);
    for (int i = 0; i < n; ++i) {
        // Planes lie in the middle of equal slices: an extent of 0 to 1000 in 1000 sections is cut
        // at 0.5, 1.5 and so on up to 999.5.
        const double d = dmin + (i + 0.5) * step;
        points.Add(CVertex(a.x * d, a.y * d, a.z * d));
    }
    geometry.CutByPlanes(points, a);

    std::vector<std::unique_ptr<CVertexArray>> lower(static_cast<size_t>(n)), upper(static_cast<size_t>(n));
    bool cancelled = false;
    for (int i = 0; i < n; ++i) {
        if (std::unique_ptr<CVertexMatrix> cuts{geometry.GetCutPolylines(i)}) {
            JoinPolylines(*cuts, MASS_CUT_JOIN_TOL);
            if (std::unique_ptr<CVertexMatrix> env = GetSectionEnvelope(cuts.get(), a)) {
                // A section without an envelope keeps null in both arrays, so index i still
                // matches the cut.
                lower[size_t(i)].reset(env->GetAt(0));
                upper[size_t(i)].reset(env->GetAt(1));
                env->RemoveAll(); // the rows now belong to the two arrays
            }
        }
        MassProgress(PROGRESS_STEP);
        if (PollCancel()) {
            cancelled = true;
            break;
        }
    }
    geometry.FreeCutSeries();
    if (cancelled) {
        FinishProgress();
        return;
    }
    std::vector<const CVertexArray*> lowerRows(static_cast<size_t>(n)), upperRows(static_cast<size_t>(n));
    for (size_t i = 0; i < size_t(n); ++i) {
        lowerRows[i] = lower[i].get();
        upperRows[i] = upper[i].get();
    }
    CCellArray cells(lowerRows, upperRows, step);
    // The pointers in lowerRows and upperRows are invalid from here on and must not be used again.
    lower.clear();
    upper.clear();

    // The spine in the aligned frame.
    std::unique_ptr<CCseg> spineCurve;
    if (m_pPolygon && m_pPolygon->GetSize() > 0)
        spineCurve = std::make_unique<CCseg>(*m_pPolygon, SPINE_RADIUS);
    else
        spineCurve = std::make_unique<CCseg>(CVertex(a.x * dmin, a.y * dmin, 0.0), CVertex(a.x * dmax, a.y * dmax, 0.0));
    // The shift is given in the original coordinates and so has to come before the change of
    // basis. A spine without an outline then runs from 0 to dmax - dmin along the new x axis.
    TranslateGeo(spineCurve.get(), CVektor(-a.x * dmin, -a.y * dmin, 0.0));
    ChangeBasisGeo(spineCurve.get(), a, v, VEC_Z);
    const double length = spineCurve->GetLength();
    // The step limit makes the spine much finer than the sections: a length of 2000 with n = 1000
    // allows steps of 0.1 at most.
    std::unique_ptr<CVertexArray> spine(
        spineCurve->ToPolyline(SPINE_COUNT, SPINE_TOLERANCE, length / (SPINE_STEPS_PER_SECTION * n)));
    MassProgress(PROGRESS_STEP);
    if (!spine || spine->GetSize() == 0) {
        FinishProgress();
        return;
    }

    // Runs in both modes and comes first; the optional steps after it work on the same cells and
    // spine before the volumes are spread.
    cells.AssignSpinePoints(*spine);
    if (!m_bDirectAssignment) {
        cells.ComputeLevels(*spine);
        cells.RefineAssignment(*spine);
    }

    // Arc-length positions of the spine points.
    const int count = int(spine->GetSize());
    // Both start at zero: s[0] is the origin of the arc length, and the spreading only adds to y.
    std::vector<double> s(size_t(count), 0.0), y(size_t(count), 0.0);
    for (int k = 1; k < count; ++k)
        s[size_t(k)] = s[size_t(k - 1)] + PointDistance(spine->GetAt(k - 1), spine->GetAt(k));
    // The half-width is 5 for a spine of length 500 and is held at 10 from a length of 1000 on.
    SpreadAlongSpine(cells, s, y, std::min(SPREAD_SHARE * length, SPREAD_MAX));

    // The spread values are volume per length of spine, that is areas, so the result is the same
    // kind of curve as the one from the x-axis cuts.
    CVertexArray reduced = ReduceCurve(s, y);
    reduced.Thin(THIN_TOL);
    CMasListItem item(name, 0, MASS_KIND_DERIVED);
    item.m_pCurve = std::make_unique<CPoint2DArray>(reduced);
    // Positions are arc lengths counted from the start of the spine, hence 0, where the x-axis
    // derivation takes the first point of its curve.
    item.m_dStartX = 0.0;
    item.Recompute();
    InsertItem(0, item);
    FinishProgress();
}
