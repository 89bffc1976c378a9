// The 3D results of the pass schedule: the position volumes measured on
// the product surfaces, the length iteration that gives every earlier pass
// the volumes of the last one (expanded by its thermal factor), and the two
// groups "3D-Products" and "3D-Segments" laid out side by side; after
// loading, the rows' surface caches restored from the stored groups.
#include "CKaliberplan.h"
#include "CWalzposition.h"
#include "CWalzprodukt.h"
#include "ParameterIds.h"

#include "geometry/algorithms/CCutSeries.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CBezSurf.h"

#include <cmath>
#include <ctime>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int PRODUCT_B = 9;
constexpr int PRODUCT_A = 5;
constexpr int SEGMENT_B = 6;
constexpr int SEGMENT_A = 10;
constexpr int WHOLE = 15;
constexpr int FIRST_ADJUSTED = 2;
constexpr int MAX_ITERATIONS = 11;
constexpr double MAX_STEP_SHARE = 0.05;
constexpr double VOLUME_CHANGE_TOL = 1e-6;
constexpr double CONVERGENCE = 1e-5;
constexpr double SPACING_FACTOR = 1.1;
constexpr COLORREF PRODUCTS_COLOUR = 0x00FF00;
constexpr COLORREF SEGMENTS_COLOUR = 0xFFFFFF;
constexpr double SEAM_TOL = 1e-9;

// The parameter polyline of a surface edge v = const in span parameters.
std::vector<CVertex> EdgeLine(int nu, double v)
{
    std::vector<CVertex> line;
    for (int u = 0; u <= nu; ++u)
        line.emplace_back(double(u), v, 0.0);
    return line;
}

// Every surface of a group, depth first.
void CollectSurfaces(CGeo* geo, std::vector<CBezSurf*>& out)
{
    if (!geo)
        return;
    if (geo->IsBezSurf()) {
        out.push_back(static_cast<CBezSurf*>(geo));
        return;
    }
    if (auto* list = dynamic_cast<CGroupList*>(geo)) {
        POSITION pos = list->GetMembers().GetHeadPosition();
        while (pos)
            CollectSurfaces(static_cast<CGeo*>(list->GetMembers().GetNext(pos)), out);
    } else if (auto* array = dynamic_cast<CGroupArray*>(geo)) {
        for (INT_PTR i = 0; i < array->GetMembers().GetSize(); ++i)
            CollectSurfaces(static_cast<CGeo*>(array->GetMembers().GetAt(i)), out);
    }
}

// The piece of a surface between two u breakpoints, knots reset.
std::unique_ptr<CBezSurf> UPiece(const CBezSurf& s, int from, int to)
{
    auto piece = std::make_unique<CBezSurf>(s);
    piece->TrimToRect(s.m_KnotsU.GetBreakpoint(from), s.m_KnotsV.GetStartParam(), s.m_KnotsU.GetBreakpoint(to),
                      s.m_KnotsV.GetEndParam());
    piece->ResetKnots();
    // The boundary loop of a trimmed piece still runs over the old knots (a
    // piece from the middle starts at its first breakpoint, not at 0): it
    // is laid over the new ones, or the piece is evaluated and meshed
    // outside its patches.
    if (piece->GetTrimKind() == TRIM_TRIMMED)
        piece->ResetTrimLoops();
    return piece;
}

CVertex CornerPoint(const CBezSurf& s, int iu)
{
    return s.PointAt(s.m_KnotsU.GetBreakpoint(iu), s.m_KnotsV.GetStartParam());
}

} // namespace

// ---- position volumes ----

void CWalzprodukt::ComputePositionVolumes()
{
    const int n = GetPositionCount();
    if (n < 2)
        return;
    CVertexArray cuts;
    for (int i = 1; i <= n - 2; ++i)
        cuts.Add(CVertex(SumLengths(i), 0.0, 0.0));
    std::vector<double> sums(size_t(n), 0.0);
    for (int selector : {PRODUCT_B, PRODUCT_A}) {
        CGeo* geo = GetGeometry(selector);
        if (!geo || !geo->IsBezSurf())
            return;
        CBezSurf surface(*static_cast<CBezSurf*>(geo));
        const std::unique_ptr<CBezSurf> power(surface.ToPowerBasis());
        if (cuts.GetSize() > 0)
            surface.CutByPlanes(cuts, -VEC_X);
        std::vector<CVertex> lower = EdgeLine(surface.m_nU, 0.0);
        for (int j = 1; j <= n - 1; ++j) {
            std::vector<CVertex> upper;
            if (j < n - 1) {
                // A plane without a cut line leaves the volumes as they were.
                const CCutSeries* series = surface.m_pCutSeries.get();
                if (!series || j - 1 >= series->GetSize() || !series->GetAt(j - 1) || series->GetAt(j - 1)->GetSize() < 1)
                    return;
                const std::unique_ptr<CVertexArray> line(series->GetCutLine(j - 1, 0));
                if (!line || line->GetSize() < 2)
                    return;
                surface.PointsToSpanParams(1, *line);
                surface.PointsToSpanParams(2, *line);
                for (INT_PTR k = 0; k < line->GetSize(); ++k)
                    upper.push_back(line->GetAt(k));
                if (upper.front().x > upper.back().x)
                    std::reverse(upper.begin(), upper.end());
            } else {
                upper = EdgeLine(surface.m_nU, double(surface.m_nV));
            }
            sums[size_t(j)] +=
                power->GetVolumeBetween(int(lower.size()), lower.data(), int(upper.size()), upper.data());
            lower = std::move(upper);
        }
    }
    for (int j = 1; j < n; ++j)
        GetPosition(j)->m_dVolume = 2.0 * std::fabs(sums[size_t(j)]);
}

// ---- the plan's 3D results ----

void CKaliberplan::ApplyRollDimensionsToRows()
{
    if (!m_bHasPlan)
        return;
    Clear3DGroups();
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
        if (row)
            row->ApplyRollDimensions();
}

int CKaliberplan::PollCancel()
{
    m_bCancelled = g_Progress.QueryCancel() ? 1 : 0;
    return m_bCancelled;
}

double CKaliberplan::GetStandRollValue(int pass) const
{
    if (!m_pRollDimensions)
        return 0.0;
    const int stand = GetStandIndex(pass);
    return m_pRollDimensions->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + (stand < 0 ? 0 : stand))];
}

double CKaliberplan::NextPositionLength(int iteration, double v, double V, double T, double previousV,
                                        double previousVolume)
{
    if (iteration == 0)
        return T * v / V;
    if (!(std::fabs(V - previousVolume) > VOLUME_CHANGE_TOL))
        return v;
    double step = (v - previousV) * (T - V) / (V - previousVolume);
    const double cap = MAX_STEP_SHARE * v;
    if (std::fabs(step) > cap)
        step = step < 0.0 ? -cap : cap;
    return v + step;
}

int CKaliberplan::Build3DGroups()
{
    Clear3DGroups();
    ApplyRollDimensionsToRows();
    // A document without a table builds and calculates one first.
    if (m_passTable.empty() && m_pFinishedProduct && m_pStartingStock) {
        if (!BuildPassTable())
            return 0;
        Recalculate();
        ApplyRollDimensionsToRows();
    }
    if (!m_bHasPlan || !m_bTableCalculated || m_passTable.empty())
        return 0;
    const int N = std::min(int(m_nPassCount), GetRowCount() - 1);
    if (N < 0)
        return 0;
    m_bBusy = 1;
    m_bCancelled = 0;
    double e = 0.0, k = 0.0, loss = 0.0;
    if (m_pStartingStock)
        m_pStartingStock->GetParameters(e, k, loss);
    std::vector<double> lin(static_cast<size_t>(N), 0.0);
    std::vector<double> vol(static_cast<size_t>(N), 0.0);
    for (int i = 0; i < N; ++i) {
        lin[size_t(i)] = (1.0 + e - i * k / N) / (1.0 + e - k);
        vol[size_t(i)] = lin[size_t(i)] * lin[size_t(i)] * lin[size_t(i)];
    }
    const int P = m_pFinishedProduct ? m_pFinishedProduct->GetPositionCount() : 0;
    const int rows = GetRowCount();
    const int t = CountTemplatePasses();

    const auto run = [&]() {
        CWalzprodukt& last = GetRow(N);
        g_Progress.Command(PROGRESS_SELECT_PHASE, 0);
        g_Progress.Command(PROGRESS_SET_RANGE, 2);
        last.BuildProductSurface(PRODUCT_A);
        last.BuildProductSurface(PRODUCT_B);
        g_Progress.Command(PROGRESS_STEP);
        last.ComputePositionVolumes();
        g_Progress.Command(PROGRESS_NEXT_PHASE);
        g_Progress.Command(PROGRESS_SET_RANGE, N);
        if (PollCancel())
            return;

        // The lengths of the earlier passes.
        for (int i = 0; i < N; ++i) {
            CWalzprodukt& row = GetRow(i);
            const int count = std::min(P, row.GetPositionCount());
            std::vector<double> lastV(size_t(std::max(count, 0)), 0.0), lastL(lastV);
            std::vector<char> seen(lastV.size(), 0);
            for (int it = 0; it < MAX_ITERATIONS; ++it) {
                row.BuildProductSurface(PRODUCT_A);
                row.BuildProductSurface(PRODUCT_B);
                row.ComputePositionVolumes();
                bool converged = true;
                for (int j = FIRST_ADJUSTED; j < count; ++j) {
                    const double v = row.GetPosition(j)->m_dLength;
                    const double V = row.GetPosition(j)->m_dVolume;
                    const double T = (j < last.GetPositionCount() ? last.GetPosition(j)->m_dVolume : 0.0) *
                                     vol[size_t(i)];
                    // An empty or unmeasured position keeps its length.
                    if (!(V > 0.0) || !(T > 0.0) || !(v > 0.0) || !std::isfinite(V) || !std::isfinite(T))
                        continue;
                    const double length =
                        NextPositionLength(seen[size_t(j)] ? 1 : 0, v, V, T, lastL[size_t(j)], lastV[size_t(j)]);
                    seen[size_t(j)] = 1;
                    lastV[size_t(j)] = V;
                    lastL[size_t(j)] = v;
                    if (!std::isfinite(length) || !(length > 0.0))
                        continue;
                    if (length != v)
                        row.SetPositionLength(j, length);
                    if (std::fabs((v - length) / v) > CONVERGENCE)
                        converged = false;
                }
                if (converged)
                    break;
            }
            g_Progress.Command(PROGRESS_STEP);
            if (PollCancel())
                return;
        }
        ComputeSegmentLengths();

        m_p3DProducts = std::make_unique<CGroupList>("3D-Products");
        m_p3DSegments = std::make_unique<CGroupList>("3D-Segments");
        const double m = std::ceil(SPACING_FACTOR * last.GetMaxWidth());
        const double R = m_pRollDimensions ? m_pRollDimensions->m_values[ROLL_DIAMETER] / 2.0 : 0.0;
        g_Progress.Command(PROGRESS_NEXT_PHASE, 0);
        g_Progress.Command(PROGRESS_SET_RANGE, rows + t);

        double z = -GetStandRollValue(1);
        double pw = GetStandRollValue(1);
        for (int i = 0; i < rows; ++i) {
            std::unique_ptr<CGroupArray> G = GetRow(i).BuildSurfaceGroup(WHOLE);
            if (CheckIndex(i)) {
                z += (GetStandRollValue(i) + pw) / 2.0;
                pw = GetStandRollValue(i);
            }
            TranslateGeoArray(*G, CVektor(0.0, (rows - i) * m + R, z));
            m_p3DProducts->GetMembers().AddTail(std::move(G));
            g_Progress.Command(PROGRESS_STEP);
            if (PollCancel())
                return;
        }
        z = -GetStandRollValue(1);
        pw = GetStandRollValue(1);
        for (int i = 1; i < rows; ++i) {
            if (!CheckIndex(i))
                continue;
            CWalzprodukt& row = GetRow(i);
            row.BuildSegmentSurface(SEGMENT_B);
            std::unique_ptr<CBezSurf> S = row.CopyGeometry(SEGMENT_B, WHOLE, 0);
            z += (GetStandRollValue(i) + pw) / 2.0;
            pw = GetStandRollValue(i);
            if (S) {
                TranslateGeo(S.get(), CVektor(0.0, 0.0, z));
                m_p3DSegments->GetMembers().AddTail(std::move(S));
            }
            g_Progress.Command(PROGRESS_STEP);
            if (PollCancel())
                return;
            if (i == rows - 1 && row.HasSectionFlags()) {
                row.BuildSegmentSurface(SEGMENT_A);
                std::unique_ptr<CBezSurf> S2 = row.CopyGeometry(SEGMENT_A, WHOLE, 0);
                if (S2) {
                    MirrorGeo(S2.get(), PLANE_X);
                    S2->ReverseU();
                    TranslateGeo(S2.get(), CVektor(0.0, 0.0, z));
                    m_p3DSegments->GetMembers().AddTail(std::move(S2));
                }
                g_Progress.Command(PROGRESS_STEP);
                if (PollCancel())
                    return;
            }
        }
        m_p3DProducts->SetColor(PRODUCTS_COLOUR);
        m_p3DSegments->SetColor(SEGMENTS_COLOUR);
        m_t3DTime = std::int64_t(std::time(nullptr));
        m_bHas3D = 1;
        m_b3DStale = 0;
    };
    run();
    if (m_bCancelled)
        Clear3DGroups();
    m_bBusy = 0;
    return m_bHas3D;
}

// ---- restore after loading ----

void CKaliberplan::RestoreGeometryCaches()
{
    const auto drop = [this]() {
        m_p3DProducts.reset();
        m_p3DSegments.reset();
        for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
            if (row)
                row->FreeGeometry();
        m_bHas3D = 0;
    };
    // One group per row in "3D-Products"; the segments of the stand rows
    // (and the lower one of the last row) in "3D-Segments".
    std::vector<CGeo*> rowGroups;
    if (m_p3DProducts) {
        POSITION pos = m_p3DProducts->GetMembers().GetHeadPosition();
        while (pos)
            rowGroups.push_back(static_cast<CGeo*>(m_p3DProducts->GetMembers().GetNext(pos)));
    }
    std::vector<CBezSurf*> segments;
    CollectSurfaces(m_p3DSegments.get(), segments);
    const int rows = GetRowCount();
    if (rows < 1 || int(rowGroups.size()) < rows) {
        drop();
        return;
    }
    int standRows = 0;
    for (int i = 1; i < rows; ++i)
        if (CheckIndex(i))
            ++standRows;
    const bool lowerSegment = GetRow(rows - 1).HasSectionFlags() && rows > 1 && CheckIndex(rows - 1);
    if (int(segments.size()) < standRows + (lowerSegment ? 1 : 0)) {
        drop();
        return;
    }
    // Products: the whole surface runs side B's quarter, its mirror, side
    // A's mirror and side A's quarter (mirrored in y) around the section;
    // the half joint is the first breakpoint back on the level of the start.
    for (int i = 0; i < rows; ++i) {
        // A row whose quarters were not joined keeps no cache: its surfaces
        // are built again when asked for.
        std::vector<CBezSurf*> parts;
        CollectSurfaces(rowGroups[size_t(i)], parts);
        if (parts.size() != 1)
            continue;
        const CBezSurf& whole = *parts.front();
        const int nu = whole.m_nU;
        const CVertex start = CornerPoint(whole, 0);
        int halfAt = -1;
        for (int k = 2; k < nu; k += 2) {
            const CVertex p = CornerPoint(whole, k);
            if (std::fabs(p.y - start.y) < SEAM_TOL && std::fabs(p.z - start.z) > SEAM_TOL) {
                halfAt = k;
                break;
            }
        }
        if (halfAt < 0 || (nu - halfAt) % 2 != 0)
            continue;
        const int nq = halfAt / 2;
        const int np = (nu - halfAt) / 2;
        // Side B: moved so that its start corner lies at y = 0 and its top
        // at z = 0 (the product's axis).
        std::unique_ptr<CBezSurf> b = UPiece(whole, 0, nq);
        const CVertex corner = CornerPoint(*b, 0);
        const CVertex top = CornerPoint(*b, b->m_nU);
        TranslateGeo(b.get(), CVektor(-corner.x, -corner.y, -top.z));
        // Side A: the third piece is side A turned by 180 degrees about x.
        std::unique_ptr<CBezSurf> a = UPiece(whole, halfAt, halfAt + np);
        const CVertex aCorner = CornerPoint(*a, 0);
        const CVertex aTop = CornerPoint(*a, a->m_nU);
        TranslateGeo(a.get(), CVektor(-aCorner.x, -aCorner.y, -aTop.z));
        RotateGeo(a.get(), ORIGIN, VEC_X, PI);
        CWalzprodukt& row = GetRow(i);
        row.SetCachedGeometry(PRODUCT_B, *b);
        row.SetCachedGeometry(PRODUCT_A, *a);
    }
    // Segments: the stored body joins the segment (z <= 0) with its mirror.
    const auto segmentHalf = [](const CBezSurf& s) {
        const int nu = s.m_nU;
        std::unique_ptr<CBezSurf> half = UPiece(s, 0, nu / 2);
        const CVertex joint = CornerPoint(s, nu / 2);
        TranslateGeo(half.get(), CVektor(0.0, 0.0, -joint.z));
        return half;
    };
    int k = 0;
    for (int i = 1; i < rows; ++i) {
        if (!CheckIndex(i))
            continue;
        // A body that is not a segment joined with its mirror leaves the
        // cache empty: the segment is built again when asked for.
        const CBezSurf& stored = *segments[size_t(k++)];
        if (stored.m_nU % 2 == 0)
            GetRow(i).SetCachedGeometry(SEGMENT_B, *segmentHalf(stored));
        if (i == rows - 1 && lowerSegment) {
            CBezSurf lower(*segments[size_t(k++)]);
            lower.ReverseU();
            MirrorGeo(&lower, PLANE_X);
            if (lower.m_nU % 2 == 0)
                GetRow(i).SetCachedGeometry(SEGMENT_A, *segmentHalf(lower));
        }
    }
}
