/*
 * Turns pairs of lower and upper section curves into a sorted list of volume cells and links the
 * cells to points of a spine polyline. The constructor settles origin and cell size, cuts the
 * sections into columns and rows, then stores neighbours as array indices. For a spine,
 * AssignSpinePoints comes first, then ComputeLevels, which reads the assigned points, then
 * RefineAssignment, which follows the levels. Curve x becomes y of the aligned frame and curve y
 * becomes z.
 */
#include "rolldesign/mass/CCellArray.h"

#include "geometry/core/CProgressReporter.h"
#include "rolldesign/mass/MassProgress.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

namespace {

// A slice of material thinner or smaller than this holds nothing.
constexpr double SLICE_TOL = 1e-10;
// Boundary curves closer than this at a column centre give no rows (the
// capacity estimate).
constexpr double THICKNESS_TOL = 1e-6;
// The refinement moves a path point only when it lies farther than this
// share of the smallest cell side from the midpoint of its neighbours.
constexpr double REFINE_SHARE = 0.005;
// The smoothing of one path settles long before this many passes; the cap
// only guards against a path that keeps trading moves.
constexpr int REFINE_MAX_PASSES = 10000;

// The y of the curve at x on the segment i - 1 .. i.
double YAt(const CVertexArray& c, INT_PTR i, double x)
{
    const CVertex& a = c.GetAt(i - 1);
    const CVertex& b = c.GetAt(i);
    // A vertical segment has no slope to divide by, so its later point gives the value.
    if (b.x == a.x)
        return b.y;
    return a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
}

// The y of the curve at x anywhere in its range (the end values outside).
double YAtX(const CVertexArray& c, double x)
{
    const INT_PTR n = c.GetSize();
    if (x <= c.GetAt(0).x)
        return c.GetAt(0).y;
    // Here x lies beyond the first point, so the point found has a predecessor for YAt. The points
    // must ascend in x.
    for (INT_PTR i = 1; i < n; ++i)
        if (x <= c.GetAt(i).x)
            return YAt(c, i, x);
    return c.GetAt(n - 1).y;
}

bool HasMaterial(const CVertexArray* lower, const CVertexArray* upper)
{
    // Later code walks both curves with one index, so unequal point counts rule a section out just
    // as a missing curve does.
    if (!lower || !upper || lower->GetSize() == 0 || lower->GetSize() != upper->GetSize())
        return false;
    for (INT_PTR i = 0; i < lower->GetSize(); ++i) {
        const CVertex& l = lower->GetAt(i);
        const CVertex& u = upper->GetAt(i);
        if (!std::isfinite(l.x) || !std::isfinite(l.y) || !std::isfinite(u.y))
            return false;
    }
    return true;
}

double SquaredDistance3(const CVertex& a, const CVertex& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

CCellArray::CCellArray(const std::vector<const CVertexArray*>& lower, const std::vector<const CVertexArray*>& upper,
                       double step)
    : m_step(step), m_width(step), m_height(CELL_HEIGHT_STEPS * step)
{
    const size_t sections = std::min(lower.size(), upper.size());
    CBox3D box;
    for (size_t s = 0; s < sections; ++s) {
        if (!HasMaterial(lower[s], upper[s]))
            continue;
        for (const CVertexArray* c : {lower[s], upper[s]})
            for (INT_PTR i = 0; i < c->GetSize(); ++i)
                box.Extend(c->GetAt(i));
    }
    // A step that is zero, negative or NaN, or a box that no curve has extended, leaves the array
    // without cells.
    if (!(step > 0.0) || box.xmin > box.xmax || box.ymin > box.ymax) {
        BuildNeighbours();
        return;
    }
    const double xmin = box.xmin, xmax = box.xmax, ymin = box.ymin, ymax = box.ymax;
    m_origin = CVertex(0.0, xmin, ymin);

    // The cell size: doubled until the grid stays within its cap, then
    // fitted to the box.
    double columns = 0.0, rows = 0.0;
    for (;;) {
        // An extent of 10 with cells 3 wide gives floor(3.33) + 1 = 4 columns, later fitted to 2.5
        // each. The added 1 keeps one column when the box has no width.
        columns = std::floor((xmax - xmin) / m_width) + 1.0;
        rows = std::floor((ymax - ymin) / m_height) + 1.0;
        if (columns * rows * double(sections) <= CELL_GRID_MAX)
            break;
        // Doubling both sides cuts the count to about a quarter: 2000 columns, 1000 rows and 10
        // sections make 20 million, then about 5 million.
        m_width *= 2.0;
        m_height *= 2.0;
    }
    // A box without extent keeps the unfitted size, because a zero width or height would become a
    // divisor below.
    if (xmax > xmin)
        m_width = (xmax - xmin) / columns;
    if (ymax > ymin)
        m_height = (ymax - ymin) / rows;

    // Capacity: per section its rows, plus the rows between the curves at
    // every column centre the section spans.
    double estimate = 0.0;
    for (size_t s = 0; s < sections; ++s) {
        if (!HasMaterial(lower[s], upper[s]))
            continue;
        estimate += rows;
        const double first = lower[s]->GetAt(0).x;
        const double last = lower[s]->GetAt(lower[s]->GetSize() - 1).x;
        for (double c = std::floor((first - xmin) / m_width); c * m_width + xmin <= last; c += 1.0) {
            const double centre = xmin + (c + 0.5) * m_width;
            if (centre < first || centre > last)
                continue;
            const double t = YAtX(*upper[s], centre) - YAtX(*lower[s], centre);
            if (t > THICKNESS_TOL)
                estimate += std::ceil(t / m_height);
        }
    }
    // The estimate only reserves memory; a wrong guess costs a reallocation or some surplus, not a
    // cell.
    SetCapacity(INT_PTR(std::min(estimate, CELL_GRID_MAX)));

    // Ascending sections here, and ascending columns and rows in BuildSection, produce the order
    // that the binary search of FindCell depends on.
    for (size_t s = 0; s < sections; ++s) {
        if (!HasMaterial(lower[s], upper[s]))
            continue;
        BuildSection(int(s), *lower[s], *upper[s], xmin, ymin);
        MassProgress(PROGRESS_STEP);
    }
    FreeExtra();
    // Neighbours are indices and may lie in the following section, so they can be looked up only
    // once every section is in.
    BuildNeighbours();
}

void CCellArray::BuildSection(int s, const CVertexArray& lower, const CVertexArray& upper, double xmin, double ymin)
{
    // Working copies, since points are inserted at cell edges and used points are removed.
    CVertexArray L(lower);
    CVertexArray U(upper);
    const double firstX = L.GetAt(0).x;
    const double lastX = L.GetAt(L.GetSize() - 1).x;
    double left = firstX;
    const int cFirst = int((firstX - xmin) / m_width);
    // An end exactly on a column edge belongs to the column before it: 4.0 widths give ceil(4.0) -
    // 1 = 3. The last row is found the same way.
    const int cLast = int(std::ceil((lastX - xmin) / m_width)) - 1;
    for (int c = cFirst; c <= cLast && L.GetSize() > 0; ++c) {
        const double E = std::min(xmin + (c + 1) * m_width, lastX);
        // The column holds no width of this section, as when all its points share one x.
        if (!(E > left))
            continue;
        // Points 0 to k will form this column, with point k at its right edge E. If no point lies
        // there, one is interpolated into both curves, which keeps their indices paired.
        INT_PTR k = 0;
        while (k < L.GetSize() - 1 && L.GetAt(k).x < E)
            ++k;
        if (k > 0 && L.GetAt(k).x > E && L.GetAt(k).x > L.GetAt(k - 1).x) {
            L.InsertAt(k, CVertex(E, YAt(L, k, E), 0.0));
            U.InsertAt(k, CVertex(E, YAt(U, k, E), 0.0));
        }
        double B = DBL_MAX, T = -DBL_MAX;
        for (INT_PTR i = 0; i <= k; ++i) {
            B = std::min(B, L.GetAt(i).y);
            T = std::max(T, U.GetAt(i).y);
        }
        if (B < T) {
            const int rFirst = int((B - ymin) / m_height);
            const int rLast = int(std::ceil((T - ymin) / m_height)) - 1;
            // The first row starts at the lowest point and each later one at the top of the row
            // before, so rows neither overlap nor leave gaps.
            double bottom = B;
            for (int r = rFirst; r <= rLast; ++r) {
                const double top = std::min(ymin + (r + 1) * m_height, T);
                // Points where either curve crosses y = top, into both.
                for (INT_PTR i = 0; i < k; ++i) {
                    const double x0 = L.GetAt(i).x, x1 = L.GetAt(i + 1).x;
                    if (!(x1 > x0))
                        continue;
                    // Both curves may cross in one segment. The nearer crossing goes in first, and
                    // the rest of the segment is examined on the next turn of the loop. With y at
                    // -1 and 3 relative to top over x from 0 to 8, the crossing is 8 * -1 / -4 =
                    // 2.
                    double cross = DBL_MAX;
                    for (const CVertexArray* c2 : {&L, &U}) {
                        const double y0 = c2->GetAt(i).y - top, y1 = c2->GetAt(i + 1).y - top;
                        if ((y0 < 0.0 && y1 > 0.0) || (y0 > 0.0 && y1 < 0.0))
                            cross = std::min(cross, x0 + (x1 - x0) * y0 / (y0 - y1));
                    }
                    if (cross > x0 && cross < x1) {
                        L.InsertAt(i + 1, CVertex(cross, YAt(L, i + 1, cross), 0.0));
                        U.InsertAt(i + 1, CVertex(cross, YAt(U, i + 1, cross), 0.0));
                        ++k;
                    }
                }
                // Sums twice the area by the trapezoid rule, each clipped height times the
                // distance between the neighbouring points. Heights of 3 at x = 0 and x = 2 give 2
                // * 3 + 2 * 3 = 12, halved to 6 in the volume. The inserted crossings keep the
                // heights linear between points.
                double A = 0.0;
                for (INT_PTR i = 0; i <= k; ++i) {
                    const double h = std::min(U.GetAt(i).y, top) - std::max(L.GetAt(i).y, bottom);
                    if (h > SLICE_TOL)
                        A += (L.GetAt(std::min(i + 1, k)).x - L.GetAt(std::max<INT_PTR>(i - 1, 0)).x) * h;
                }
                if (A > SLICE_TOL)
                    Add(CCell(s, c, r, m_step * A / 2.0));
                bottom = top;
            }
        }
        // The point at E stays behind as the first point of the next column.
        L.RemoveAt(0, k);
        U.RemoveAt(0, k);
        left = E;
    }
}

int CCellArray::FindCell(int section, int column, int row) const
{
    const auto key = std::make_tuple(section, column, row);
    // The search ends with lo at the first cell not ordered before the key, which is the array
    // size when the key lies beyond the last cell.
    INT_PTR lo = 0, hi = GetSize();
    while (lo < hi) {
        const INT_PTR mid = (lo + hi) / 2;
        const CCell& c = GetAt(mid);
        const auto k = std::make_tuple(c.section, c.column, c.row);
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < GetSize()) {
        const CCell& c = GetAt(lo);
        if (c.section == section && c.column == column && c.row == row)
            return int(lo);
    }
    return -1;
}

int CCellArray::FindCellAt(const CVertex& p) const
{
    if (!(m_step > 0.0) || !(m_width > 0.0) || !(m_height > 0.0))
        return -1;
    const double s = p.x / m_step, c = (p.y - m_origin.y) / m_width, r = (p.z - m_origin.z) / m_height;
    // Converting a double outside the int range is undefined, so such positions are turned away
    // first, and so is NaN, which fails the comparisons.
    constexpr double kLimit = 2147483647.0;
    if (!(std::fabs(s) < kLimit && std::fabs(c) < kLimit && std::fabs(r) < kLimit))
        return -1;
    return FindCell(int(s), int(c), int(r));
}

CBox3D CCellArray::GetCellBox(int i) const
{
    // The box is the full grid cell, even where the material fills only part of it.
    const CCell& c = GetAt(i);
    const double x0 = c.section * m_step;
    const double y0 = m_origin.y + c.column * m_width;
    const double z0 = m_origin.z + c.row * m_height;
    return CBox3D(x0, x0 + m_step, y0, y0 + m_width, z0, z0 + m_height);
}

CVertex CCellArray::GetCellCentre(int i) const
{
    // The middle of all three sides (CBox3D::GetCentre answers z = 0).
    const CCell& c = GetAt(i);
    return CVertex((c.section + 0.5) * m_step, m_origin.y + (c.column + 0.5) * m_width,
                   m_origin.z + (c.row + 0.5) * m_height);
}

std::unique_ptr<CVertexArray> CCellArray::GetCellCentres() const
{
    auto centres = std::make_unique<CVertexArray>();
    centres->SetCapacity(GetSize());
    for (INT_PTR i = 0; i < GetSize(); ++i)
        centres->Add(GetCellCentre(int(i)));
    return centres;
}

void CCellArray::BuildNeighbours()
{
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        CCell& cell = ElementAt(i);
        // Found neighbours are packed at the front and the rest stay -1, so readers stop at the
        // first negative entry. The lists must be rebuilt whenever cells are added, removed or
        // reordered.
        cell.neighbours.fill(-1);
        int n = 0;
        for (int ds = -1; ds <= 1; ++ds)
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr) {
                    if (ds == 0 && dc == 0 && dr == 0)
                        continue;
                    const int j = FindCell(cell.section + ds, cell.column + dc, cell.row + dr);
                    if (j >= 0)
                        cell.neighbours[size_t(n++)] = j;
                }
    }
}

void CCellArray::AssignSpinePoints(const CVertexArray& spine)
{
    const int n = int(spine.GetSize());
    if (n == 0 || GetSize() == 0)
        return;
    // Searching about sqrt(n) samples first spares comparing each centre with the whole spine. For
    // n = 10 the stride is 3 and the samples are points 0, 3, 6, 9 and 9 again; the clamped extra
    // entry makes sure the end is included.
    const int stride = std::max(1, int(std::sqrt(double(n))));
    const int sampleCount = (n + stride - 1) / stride + 1;
    CVertexArray samples;
    samples.SetCapacity(sampleCount);
    for (int i = 0; i < sampleCount; ++i)
        samples.Add(spine.GetAt(std::min(i * stride, n - 1)));
    const std::unique_ptr<CVertexArray> centres = GetCellCentres();
    const std::unique_ptr<CUIntArray> cellToSample(centres->FindNearestIn(samples));
    MassProgress(PROGRESS_STEP);
    const std::unique_ptr<CUIntArray> sampleToSpine(samples.FindNearestIn(spine));
    MassProgress(PROGRESS_STEP);
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        const CVertex& p = centres->GetAt(i);
        int k = int(sampleToSpine->GetAt(INT_PTR(cellToSample->GetAt(i))));
        bool down = false;
        // From the sample's place on the spine, walks to nearer points one at a time. Equal
        // distances also count, so repeated spine points do not stop the walk.
        while (k > 0 && SquaredDistance3(spine.GetAt(k - 1), p) <= SquaredDistance3(spine.GetAt(k), p)) {
            --k;
            down = true;
        }
        // After a walk down, a tie could lead straight back up, so only one direction is taken.
        if (!down)
            while (k < n - 1 && SquaredDistance3(spine.GetAt(k + 1), p) <= SquaredDistance3(spine.GetAt(k), p))
                ++k;
        ElementAt(i).spine = k;
    }
    MassProgress(PROGRESS_STEP);
}

void CCellArray::ComputeLevels(const CVertexArray& spine)
{
    std::vector<int> current;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        CCell& c = ElementAt(i);
        // Level -1 marks a cell not yet reached. Cells whose box contains their own spine point
        // start the breadth-first search at level 0.
        c.level = -1;
        if (GetCellBox(int(i)).Contains(spine.GetAt(c.spine))) {
            c.level = 0;
            current.push_back(int(i));
        }
    }
    MassProgress(PROGRESS_STEP);
    // The cells are sorted, so the last one has the highest section. With 1000 cells and last
    // section 10, progress advances once per 100 cells reached.
    const int lastSection = GetSize() > 0 ? GetAt(GetSize() - 1).section : 0;
    const INT_PTR perStep = lastSection > 0 ? std::max<INT_PTR>(1, GetSize() / lastSection) : 0;
    INT_PTR sinceStep = 0;
    for (int level = 0; !current.empty(); ++level) {
        std::vector<int> next;
        for (int i : current) {
            for (int j : GetAt(i).neighbours) {
                if (j < 0)
                    break;
                CCell& nb = ElementAt(j);
                if (nb.level != -1)
                    continue;
                // Setting the level before queueing keeps a cell from being queued twice, and the
                // first level set is the smallest number of steps.
                nb.level = level + 1;
                next.push_back(j);
                if (perStep > 0 && ++sinceStep >= perStep) {
                    MassProgress(PROGRESS_STEP);
                    sinceStep = 0;
                }
            }
        }
        current.swap(next);
    }
}

void CCellArray::RefineAssignment(const CVertexArray& spine)
{
    const int n = int(spine.GetSize());
    if (n == 0)
        return;
    // Squared because it is compared with squared distances: a smallest side of 8 gives 0.04 and a
    // threshold of 0.0016.
    const double side = REFINE_SHARE * std::min({m_step, m_width, m_height});
    const double threshold = side * side;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        // Cells at level 0 or -1 keep their assigned point. Since level 0 cells are not changed
        // here, the order in which cells are refined does not affect the ends of the paths.
        if (GetAt(i).level <= 0)
            continue;
        // The path runs from the cell's centre through the first neighbour of lower level each
        // time, down to a level 0 cell, whose centre is then replaced by its spine point.
        std::vector<CVertex> path{GetCellCentre(int(i))};
        int cell = int(i);
        while (GetAt(cell).level > 0) {
            int next = -1;
            for (int j : GetAt(cell).neighbours) {
                if (j < 0)
                    break;
                const int l = GetAt(j).level;
                if (l >= 0 && l < GetAt(cell).level) {
                    next = j;
                    break;
                }
            }
            if (next < 0)
                break;
            cell = next;
            path.push_back(GetCellCentre(cell));
        }
        if (GetAt(cell).level != 0)
            continue;
        int end = GetAt(cell).spine;
        path.back() = spine.GetAt(end);
        const size_t last = path.size() - 1;
        // Pulls the path taut: inner points move to the midpoint of their neighbours while the
        // spine end slides along. A pass that moves nothing ends it.
        for (int pass = 0, moved = 1; moved && pass < REFINE_MAX_PASSES; ++pass) {
            moved = 0;
            for (size_t j = 1; j < last; ++j) {
                const CVertex mid((path[j - 1].x + path[j + 1].x) / 2.0, (path[j - 1].y + path[j + 1].y) / 2.0,
                                  (path[j - 1].z + path[j + 1].z) / 2.0);
                // A midpoint outside the existing cells is refused, so the path bends around gaps
                // in the material instead of cutting across them.
                if (SquaredDistance3(path[j], mid) > threshold && FindCellAt(mid) >= 0) {
                    path[j] = mid;
                    moved = 1;
                }
            }
            // With only two points in the path, the probe is the cell's own centre. Each slide
            // must shorten the distance strictly, so the loop cannot swing between two equal
            // points.
            const CVertex& probe = path[last - 1];
            for (;;) {
                const double d = SquaredDistance3(spine.GetAt(end), probe);
                if (end > 0 && SquaredDistance3(spine.GetAt(end - 1), probe) < d)
                    --end;
                else if (end < n - 1 && SquaredDistance3(spine.GetAt(end + 1), probe) < d)
                    ++end;
                else
                    break;
                moved = 1;
            }
            path[last] = spine.GetAt(end);
        }
        ElementAt(i).spine = end;
    }
}
