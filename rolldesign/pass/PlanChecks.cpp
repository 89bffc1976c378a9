// The checks of a pass schedule before its 3D groups are built: errors
// that stop the generate command and warnings that the user may accept.
#include "CKaliberplan.h"
#include "ParameterIds.h"
#include "PlanTexts.h"
#include "CWalzenabmessung.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Text numbers of the checks.
enum EPlanCheckText : UINT {
    IDS_CHECK_STOCK_TOO_LARGE = 13050,
    IDS_CHECK_BORE_TOO_LARGE = 13051,     // %.1f bore, roll diameter, stock, entry edge radius, most bore
    IDS_CHECK_SEGMENT_TOO_NARROW = 13052, // %d the stand's pass count, %f the least width
    IDS_CHECK_GAP_TOO_LARGE = 13053,
    IDS_CHECK_COLLAR_TOO_LARGE = 13055,
    IDS_CHECK_CAP_RADIUS_TOO_LARGE = 13056,
    IDS_CHECK_PRODUCT_TOO_LONG = 13064,
    IDS_CHECK_ROLL_DIAMETER = 13065,      // %.1f the diameter, %s the standard ones
    IDS_CHECK_AREA_MISSED = 13066,        // %s pass, %d position, %.2f built and nominal area, %.2f off (%)
    IDS_CHECK_EDGE_RADIUS_TOO_LARGE = 13067,
    IDS_CHECK_SECTION_NOT_BUILT = 13068,  // %s the pass name, %d the position
    IDS_CHECK_ABOVE_LIMIT = 13088,        // %s pass, %d position, %.1f its reduction and its maximum (%)
    IDS_CHECK_BELOW_LIMIT = 13089,        // %s pass, %d position, %.1f its reduction and its minimum (%)
};

// Bounds of the checks, as parts of the stock size r or the roll diameter.
constexpr double STOCK_PER_ROLL_DIAMETER = 0.5;
constexpr double GAP_PER_STOCK = 0.25;
constexpr double COLLAR_PER_STOCK = 0.5;
constexpr double EDGE_RADIUS_PER_COLLAR = 3.0;
constexpr double CAP_RADIUS_PER_STOCK = 0.2;
constexpr double SEGMENT_WIDTH_MARGIN = 0.1;
constexpr double PRODUCT_LENGTH_PER_ROLL_DIAMETER = 0.75 * 3.14159265358979323846;
// A position counts as distributed when the product of its passes' 1 - r
// meets its total area ratio within this share.
constexpr double DISTRIBUTION_CHECK_TOL = 1e-4;
// A pass lies outside its limit reductions from half a tenth of a percent
// on (the warnings show tenths).
constexpr double LIMIT_CHECK_TOL = 0.0005;
// The position's reductions are named in percent.
constexpr double CHECK_PERCENT = 100.0;
// The positions 0 and 1 are the part's ends, which are not distributed.
constexpr int CHECK_FIRST_DISTRIBUTED = 2;
// The formatted check texts hold at most this many characters; those
// that give the figures behind them more, and the unreachable reduction,
// which lists the limits of every free pass, more still.
constexpr size_t CHECK_TEXT_SIZE = 127;
constexpr size_t CHECK_FIGURES_TEXT_SIZE = 300;
constexpr size_t CHECK_REACH_TEXT_SIZE = 1000;

} // namespace

double CKaliberplan::GetMaxContourExtent(int pass) const
{
    // The segment curves of a row run their collars out to the segment's
    // edge, so their end points would ask for a wider segment than the one
    // they were built for, and a wider one after every generation. What the
    // groove itself needs is where its side B collars reach without a
    // segment width (the collar's rounding and the roll gap beyond it),
    // which each segment contour keeps whatever width it was built with.
    const CWalzprodukt& row = GetRow(pass);
    double x = 0.0;
    for (int i = 1; i < row.GetPositionCount(); ++i) {
        const CWalzposition* position = row.GetPosition(i);
        CQuerschnitt* s = position ? position->GetSection() : nullptr;
        if (!s)
            continue;
        s->EnsureContours();
        if (!s->m_bSegmentsBuilt)
            continue;
        x = std::max({x, s->m_dCollarReach[SLOT_B_ENTRY], s->m_dCollarReach[SLOT_B_EXIT]});
    }
    return x;
}

int CKaliberplan::CheckErrors(CStringArray& list, int) const
{
    list.RemoveAll();
    if (!m_pStartingStock || !m_pRollDimensions)
        return 0;
    double r = m_pStartingStock->GetSize(STOCK_SIZE_HOT);
    if (m_pStartingStock->m_nKind == SECTION_SQUARE) {
        // Square stock counts with its size across the corners.
        std::unique_ptr<CQuerschnitt> section = m_pStartingStock->GetCrossSection(STOCK_SIZE_HOT);
        if (section) {
            section->m_pPlan = const_cast<CKaliberplan*>(this);
            r = section->DiagonalForSide(r, 0);
        }
    }
    const auto& d = m_pRollDimensions->m_values;
    auto add = [&](UINT id) { list.Add(AfxLoadString(id)); };
    if (r > STOCK_PER_ROLL_DIAMETER * d[ROLL_DIAMETER])
        add(IDS_CHECK_STOCK_TOO_LARGE);
    if (d[ROLL_BORE_DIAMETER] > d[ROLL_DIAMETER] - r - d[ROLL_ENTRY_EDGE_RADIUS])
        list.Add(FormatCheckedText(CHECK_FIGURES_TEXT_SIZE, IDS_CHECK_BORE_TOO_LARGE, "fffff", d[ROLL_BORE_DIAMETER],
                                   d[ROLL_DIAMETER], r, d[ROLL_ENTRY_EDGE_RADIUS],
                                   d[ROLL_DIAMETER] - r - d[ROLL_ENTRY_EDGE_RADIUS]));
    int k = 0;
    for (int e = 0; e <= m_nPassCount && size_t(e) < m_passTable.size(); ++e) {
        if (!CheckIndex(e))
            continue;
        ++k;
        const double t = 2.0 * GetMaxContourExtent(e) + SEGMENT_WIDTH_MARGIN;
        if (d[size_t(ROLL_SEGMENT_WIDTH_1 + GetStandIndex(e))] < t)
            list.Add(FormatCheckedText(CHECK_TEXT_SIZE, IDS_CHECK_SEGMENT_TOO_NARROW, "df", k, t));
    }
    if (d[ROLL_GAP] > GAP_PER_STOCK * r)
        add(IDS_CHECK_GAP_TOO_LARGE);
    if (d[ROLL_COLLAR_RADIUS] > COLLAR_PER_STOCK * r)
        add(IDS_CHECK_COLLAR_TOO_LARGE);
    if (d[ROLL_ENTRY_EDGE_RADIUS] > EDGE_RADIUS_PER_COLLAR * d[ROLL_COLLAR_RADIUS])
        add(IDS_CHECK_EDGE_RADIUS_TOO_LARGE);
    if (d[ROLL_MIN_CAP_RADIUS] > CAP_RADIUS_PER_STOCK * r)
        add(IDS_CHECK_CAP_RADIUS_TOO_LARGE);
    // Every groove of the passes must be buildable: a section refused by
    // its shape (dimensions that contradict each other, a corner that does
    // not fit) has no contours for the 3D groups.
    ForEachPassSection([&](int pass, int pos, CQuerschnitt& s) {
        if (!s.FitContourKept())
            list.Add(FormatCheckedText(CHECK_TEXT_SIZE, IDS_CHECK_SECTION_NOT_BUILT, "sd",
                                      static_cast<const char*>(GetPassName(pass)), pos + 1));
    });
    // Every position's passes must take its total reduction as the
    // tables show it: the product of 1 - r over the free passes meets the
    // last pass's area over the stock's (less the first stand's passes).
    // A position the passes cannot reach is named with what they reach.
    const int n = m_nPassCount;
    const int m = m_nFirstStandPassCount;
    for (int j : UndistributedPositions()) {
        const double target = DistributionTarget(j);
        list.Add(FormatCheckedText(CHECK_REACH_TEXT_SIZE, IDS_PLAN_REDUCTION_OUT_OF_REACH, "dfdfs", j + 1,
                                   (1.0 - target) * CHECK_PERCENT, n - m, (1.0 - FreePassReach(j)) * CHECK_PERCENT,
                                   static_cast<const char*>(DescribeReachLimits(j))));
    }
    return list.GetSize() > 0 ? 1 : 0;
}

std::vector<SLimitBreach> CKaliberplan::PassesOutsideLimits(int pos, int firstPass) const
{
    std::vector<SLimitBreach> out;
    if (!m_bHasPlan || m_passTable.size() != size_t(m_nPassCount) + 1)
        return out;
    std::vector<double> lower, upper;
    GetPassLimits(pos, lower, upper);
    for (int i = std::max(firstPass, 1); i <= m_nPassCount && size_t(i) < upper.size(); ++i) {
        const double r = GetPosition(i, pos)->m_dReduction;
        if (r > upper[size_t(i)] + LIMIT_CHECK_TOL)
            out.push_back({i, r, upper[size_t(i)], true});
        else if (r < lower[size_t(i)] - LIMIT_CHECK_TOL)
            out.push_back({i, r, lower[size_t(i)], false});
    }
    return out;
}

double CKaliberplan::DistributionTarget(int j) const
{
    const double stock = GetSectionArea(0, j);
    double target = GetSectionArea(m_nPassCount, j) / stock;
    for (int i = 1; i <= m_nFirstStandPassCount; ++i)
        target /= 1.0 - GetPosition(i, j)->m_dReduction;
    return target;
}

std::vector<int> CKaliberplan::UndistributedPositions() const
{
    std::vector<int> out;
    const int n = m_nPassCount;
    const int m = m_nFirstStandPassCount;
    if (!m_bHasPlan || n <= m || m_passTable.size() != size_t(n) + 1)
        return out;
    const int count = GetRow(0).GetPositionCount();
    for (int j = CHECK_FIRST_DISTRIBUTED; j < count; ++j) {
        if (!(GetSectionArea(0, j) > 0.0))
            continue;
        const double target = DistributionTarget(j);
        double chain = 1.0;
        for (int i = m + 1; i <= n; ++i)
            chain *= 1.0 - GetPosition(i, j)->m_dReduction;
        if (!std::isfinite(target) || std::fabs(chain - target) > DISTRIBUTION_CHECK_TOL * target)
            out.push_back(j);
    }
    return out;
}

int CKaliberplan::LayOutUndistributedPositions()
{
    // A position whose passes could not take its total reduction (under
    // the limits of the time) keeps the reductions of the failed search.
    // Once the limits let the passes reach it, it is laid out again as
    // building the plan does; a position still out of reach is left to
    // the check, which names it.
    int laidOut = 0;
    for (int j : UndistributedPositions()) {
        const double target = DistributionTarget(j);
        if (!std::isfinite(target) || FreePassReach(j) > target * (1.0 + DISTRIBUTION_CHECK_TOL))
            continue;
        CKaliberplan backup(*this);
        SelectAllSpreadTables();
        if (DistributeReduction(j)) {
            ++laidOut;
        } else {
            *this = backup;
        }
    }
    if (laidOut)
        Recalculate();
    return laidOut;
}

CString CKaliberplan::DescribeAreaMiss(int pass, int pos) const
{
    const CWalzprodukt* row =
        pass >= 0 && size_t(pass) < m_passTable.size() ? m_passTable[size_t(pass)].get() : nullptr;
    const CWalzposition* position = row && pos >= 0 && pos < row->GetPositionCount() ? row->GetPosition(pos) : nullptr;
    CQuerschnitt* s = position ? position->GetSection() : nullptr;
    if (!s || s->FitContour() || s->m_nFitStatus != FIT_STATUS_MISSED)
        return CString();
    const double nominal = s->m_dNominalArea;
    const double built = s->GetBuiltArea();
    return FormatCheckedText(CHECK_FIGURES_TEXT_SIZE, IDS_CHECK_AREA_MISSED, "sdfff",
                             static_cast<const char*>(GetPassName(pass)), pos + 1, built, nominal,
                             (built / nominal - 1.0) * CHECK_PERCENT);
}

CString CKaliberplan::DescribeAreaMisses(int pos) const
{
    CString lines;
    for (int pass = 1; pass <= m_nPassCount && size_t(pass) < m_passTable.size(); ++pass) {
        const CString text = DescribeAreaMiss(pass, pos);
        if (text.IsEmpty())
            continue;
        if (!lines.IsEmpty())
            lines += "\n";
        lines += text;
    }
    return lines;
}

void CKaliberplan::ForEachPassSection(const std::function<void(int, int, CQuerschnitt&)>& fn) const
{
    for (int pass = 1; pass <= m_nPassCount && size_t(pass) < m_passTable.size(); ++pass) {
        const CWalzprodukt* row = m_passTable[size_t(pass)].get();
        if (!row)
            continue;
        for (int pos = 0; pos < row->GetPositionCount(); ++pos) {
            const CWalzposition* position = row->GetPosition(pos);
            if (CQuerschnitt* s = position ? position->GetSection() : nullptr)
                fn(pass, pos, *s);
        }
    }
}

int CKaliberplan::CheckWarnings(CStringArray& list, int)
{
    list.RemoveAll();
    if (m_pFinishedProduct)
        m_pFinishedProduct->ComputeFilletRadii();
    if (!m_pRollDimensions)
        return 0;
    if (!m_pRollDimensions->IsValidRollDiameter())
        list.Add(FormatCheckedText(CHECK_FIGURES_TEXT_SIZE, IDS_CHECK_ROLL_DIAMETER, "fs",
                                   m_pRollDimensions->m_values[ROLL_DIAMETER],
                                   static_cast<const char*>(CWalzenabmessung::StandardDiameterList())));
    if (m_pFinishedProduct
        && m_pFinishedProduct->GetTotalLength() > PRODUCT_LENGTH_PER_ROLL_DIAMETER * m_pRollDimensions->m_values[ROLL_DIAMETER])
        list.Add(AfxLoadString(IDS_CHECK_PRODUCT_TOO_LONG));
    // A fit that ended without reaching the nominal area keeps the
    // contours that came nearest; the user is told which, and by how much.
    ForEachPassSection([&](int pass, int pos, CQuerschnitt&) {
        if (CString text = DescribeAreaMiss(pass, pos); !text.IsEmpty())
            list.Add(text);
    });
    // A reduction typed by hand, or a shape changed, may leave free passes
    // outside their limit reductions: each is named with its limit, so
    // that Generate never passes over it without a word.
    if (m_bHasPlan && m_passTable.size() == size_t(m_nPassCount) + 1) {
        const int count = GetRow(0).GetPositionCount();
        for (int j = CHECK_FIRST_DISTRIBUTED; j < count; ++j)
            for (const SLimitBreach& b : PassesOutsideLimits(j, m_nFirstStandPassCount + 1))
                list.Add(FormatCheckedText(CHECK_FIGURES_TEXT_SIZE, b.above ? IDS_CHECK_ABOVE_LIMIT : IDS_CHECK_BELOW_LIMIT,
                                           "sdff", static_cast<const char*>(GetPassName(b.pass)), j + 1,
                                           b.reduction * CHECK_PERCENT, b.limit * CHECK_PERCENT));
    }
    return list.GetSize() > 0 ? 1 : 0;
}
