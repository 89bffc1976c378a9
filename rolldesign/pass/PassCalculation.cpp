// The pass calculation: a new pass table, the distribution of each
// position's total reduction over the passes, areas, segment lengths and
// volumes along the passes, spread factors from the spread tables, fillet
// and cap radii, tapers and the edits of the pass-table dialogs.
#include "CKaliberplan.h"

#include "AreaFormulas.h"
#include "CQuerschnitt.h"
#include "CWalzposition.h"
#include "ParameterIds.h"
#include "PlanTexts.h"
#include "SectionCodes.h"
#include "ShapeNames.h"
#include "SpreadTables.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The positions 0 and 1 are the part's ends; the calculation runs from here.
constexpr int FIRST_CALC_POSITION = 2;
// Largest reduction of one pass.
constexpr double MAX_PASS_REDUCTION = PLAN_MAX_PASS_REDUCTION;
// Status text of a calculated table.
// Reduction from a pass to the last beyond which the fillet radius takes
// the stock's hot size.
constexpr double FILLET_HOT_SIZE_REDUCTION = 0.05;
// Contact length: area threshold over the position's own area, the share
// of the first longer segment, and the length when nothing bounds it.
constexpr double CONTACT_AREA_FACTOR = 1.1;
constexpr double CONTACT_SEGMENT_SHARE = 0.5;
// Long enough that both comparisons with 1.5 round diameters in SelectSpreadTable fail, so a
// position without a bounding neighbour gets the general table.
constexpr double CONTACT_UNBOUNDED = 1e6;
// Round into oval: relative area step within which a segment counts whole,
// and the share of the first segment beyond.
constexpr double OVAL_LENGTH_AREA_STEP = 0.1;
constexpr double OVAL_LENGTH_SEGMENT_SHARE = 1.0 / 3.0;
// Spread table choice: side of a square above which the large-stock tables
// apply, and contact length in round diameters for the short tables.
constexpr double LARGE_SQUARE_SIDE = 80.0;
constexpr double CONTACT_DIAMETERS = 1.5;
// Spread table selectors.
enum ESpreadSelector : int {
    // The value is stored as a byte in the position's options and goes from there to
    // LookupSpreadRatio and LookupSpreadFactor, so renumbering an entry changes the table they
    // pick.
    SPREAD_GENERAL = 0,
    SPREAD_AFTER_SPREAD = 1,
    SPREAD_AFTER_SPREAD_ROUND = 2,
    SPREAD_SQUARE_LARGE = 3,
    SPREAD_SQUARE_SMALL = 4,
    SPREAD_DIAMOND_SQUARE = 5,
};
// Tolerance on the total reduction of a position.
constexpr double REDUCTION_TOL = 1e-6;
// The distribution's bracket of the interpolation parameter, its bisection
// steps and its iteration limits.
constexpr double SEARCH_LOW = -0.6;
constexpr double SEARCH_HIGH = 1.6;
// Eight halvings shrink the bracket from 2.2 to about 0.0086, close enough for the slope steps
// that follow.
constexpr int SEARCH_BISECTIONS = 8;
constexpr int SEARCH_MAX_ITERATIONS = 100;
// Eight of these steps are bisections, which leaves twelve slope steps before
// DistributeWithFixedPass gives up on the marked set and frees one more pass.
constexpr int FIXED_PASS_MAX_ITERATIONS = 20;
// First stand: tolerance on the height and iteration limit.
constexpr double FIRST_STAND_HEIGHT_TOL = 0.001;
constexpr int FIRST_STAND_MAX_ITERATIONS = 100;
// Taper: share of the reduction and the reduction above which it applies.
constexpr double TAPER_SHARE = 7.0 / 40.0;
constexpr double TAPER_MIN_REDUCTION = 0.06;
// Section flags that take the cap radius from the first pass.
constexpr int FIRST_STAND_CAP_FLAGS = SECTION_FIRST_STAND_CAP_1 | SECTION_FIRST_STAND_CAP_2;
// Shape sequences that a new table tries at a position, best first.
constexpr size_t BUILD_SEQUENCE_TRIES = 6;
// Option byte that holds the spread table selector.
constexpr int OPTION_SPREAD_TABLE = 0;

// Volume of a frustum between two areas over a length, solved for length.
double FrustumLength(double volume, double a, double b)
{
    // The volume is length / 3 * (a + b + sqrt(a * b)), solved here for the length. Areas 400 and
    // 100 with volume 7000 give a sum of 700 and a length of 30. A negative product is held at 0
    // for the root, and two zero areas give length 0 instead of a division by zero.
    const double d = a + b + std::sqrt(std::max(0.0, a * b));
    return d > 0.0 ? 3.0 * volume / d : 0.0;
}

int ShapeOf(int flags) { return SectionType(flags); }

// Reductions are shown to the user in percent.
constexpr double REFUSAL_PERCENT = 100.0;

// The name of a pass for a refusal's text; its number when the table has
// no such row.
CString PassNameForText(const CKaliberplan& plan, int pass)
{
    if (pass >= 0 && pass < plan.GetRowCount())
        return plan.GetPassName(pass);
    CString number;
    number.Format("%d", pass);
    return number;
}

} // namespace

// ---- helpers on the table ----

namespace {

struct SPlanNumbers {
    double e = 0.0;
    double k = 0.0;
};

// Without a starting stock both numbers stay 0, which makes the scale factor 1 + e - k equal to 1.
// The third parameter is read because the call demands it and is then dropped.
SPlanNumbers StockNumbers(const CKaliberplan& plan)
{
    SPlanNumbers out;
    double loss = 0.0;
    if (plan.GetStartingStock())
        plan.GetStartingStock()->GetParameters(out.e, out.k, loss);
    return out;
}

// Row 0 stands for the whole table: the loops below index each row with this count, so the rows
// must keep the same number of positions. An empty table gives 0 and the loops do nothing.
int PositionCount(const CKaliberplan& plan) { return plan.GetRowCount() ? plan.GetRow(0).GetPositionCount() : 0; }

// The shape of a pass; pass 0 is the stock's kind, passes before it none.
int ShapeAt(const CKaliberplan& plan, int pass, int pos)
{
    // SelectSpreadTable asks for the pass two before the current one, which is -1 for pass 1.
    if (pass < 0)
        return SECTION_NONE;
    if (pass == 0)
        return plan.GetStartingStock() ? plan.GetStartingStock()->m_nKind : int(SECTION_NONE);
    return ShapeOf(plan.GetSectionFlags(pass, pos));
}

double Reduction(const CKaliberplan& plan, int pass, int pos) { return plan.GetPosition(pass, pos)->m_dReduction; }

double SectionRatio(const CKaliberplan& plan, int pass, int pos)
{
    const CQuerschnitt* s = plan.GetPosition(pass, pos)->GetSection();
    return s ? s->m_dRatio : 1.0;
}

// Dimension 1 of the fitted section of pass 1.
double FittedDimension1(const CKaliberplan& plan, int pos)
{
    CQuerschnitt* s = plan.GetPosition(1, pos)->GetSection();
    if (!s)
        return 0.0;
    // The fit comes before the read, as the dimension wanted is the one the fitted contour has.
    s->FitContour();
    return s->m_dDimension1;
}

// Dimension 1 of pass 1 into a further first-stand pass, when its fixed
// flag can be set.
void CopyFirstPassDimension(CKaliberplan& plan, int pass, int pos, double dim1)
{
    if (plan.GetRow(pass).SetPositionInt(pos, ID_FIXED_1, 1))
        plan.SetPositionValue(pass, pos, ID_DIMENSION_1, dim1);
}

} // namespace

// ---- new table ----

bool CKaliberplan::CanBuildPassTable() const
{
    // The pointers are tested first because the return below dereferences two of them. A product
    // with exactly two positions passes; the loops that start at position 2 then have nothing to
    // distribute.
    if (!m_pStartingStock || !m_pFinishedProduct || !m_pGrenzabnahme || !m_pRollDimensions ||
        m_pFinishedProduct->GetPositionCount() < FIRST_CALC_POSITION)
        return false;
    // A stock or product size that is no usable number would fill the
    // table with such numbers.
    return m_pStartingStock->IsUsable() && m_pFinishedProduct->HasUsableValues();
}

// Builds the rows from a scaled copy of the product, links them, sets shapes and spread tables,
// fills volumes, areas and lengths, and then distributes the reduction position by position. The
// order matters, as each stage reads what the one before has written. Returns 0 without touching
// the table if the inputs are not usable, and 1 otherwise, even where a position could not be
// distributed.
int CKaliberplan::BuildPassTable()
{
    if (!CanBuildPassTable())
        return 0;
    // The pass count is the largest of the requested count, 1 and, with a first stand, m + 2. With
    // m = 3 and 4 passes requested the table gets 5.
    const int m = m_nFirstStandPassCount;
    // The first stand's further passes come on top of at least two free
    // passes, which the distribution needs.
    const int n = std::max({m_nRequestedPassCount, 1, m > 0 ? m + FIRST_CALC_POSITION : 0});
    Invalidate(1);
    // The volume, area and length passes and DistributeReduction return at once while this flag is
    // 0, so it is set before the table is filled.
    m_bHasPlan = 1;
    m_nPassCount = WORD(n);
    ComputeShrinkTable();
    const SPlanNumbers c = StockNumbers(*this);
    m_pFinishedProduct->LinkToPlan(this);
    // The rows are copied from a product scaled by 1 + e - k, not from the product itself, which
    // keeps its own sizes. With e = 0.012 and k = 0.004 the factor is 1.008.
    const std::unique_ptr<CWalzprodukt> hot = m_pFinishedProduct->GetScaledCopy(1.0 + c.e - c.k);
    const int count = hot->GetPositionCount();
    // There are n + 1 rows, so that a row's index is its pass number: row 0 is the stock and row n
    // the last pass.
    for (int i = 0; i <= n; ++i) {
        auto row = std::make_unique<CWalzprodukt>();
        for (int j = 0; j < count; ++j)
            row->AddPosition(std::make_unique<CWalzposition>(*hot->GetPosition(j)));
        m_passTable.push_back(std::move(row));
    }
    NamePasses();
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable) {
        row->LinkToPlan(this);
        row->LinkNeighbours();
        row->ApplyRollDimensions();
    }
    // Row 0 is the stock; every pass starts with the product's shapes,
    // and the passes before the last take their own below.
    for (int j = 0; j < count; ++j)
        GetPosition(0, j)->ChangeShape(m_pStartingStock->m_nKind);
    SelectAllSpreadTables();
    // Positions 0 and 1 are left out of the distribution, yet ComputeAreaPasses reads their
    // reductions. They get each pass's shrinkage here, before the areas are computed.
    for (int i = 1; i <= n; ++i)
        for (int j = 0; j < FIRST_CALC_POSITION; ++j)
            SetPositionValue(i, j, ID_REDUCTION, m_shrinkTable[size_t(i)]);
    // The lengths come last because they are solved from the volumes and the areas; swapping the
    // calls would use values left over from the copied product.
    ComputeVolumePasses();
    ComputeAreaPasses();
    ComputeLengthPasses();
    // Each position takes the best shape sequence whose distribution
    // succeeds; a sequence that the distribution refuses after all (its
    // spread corrections) gives way to the next. Where none succeeds the
    // position keeps the sequence that reaches furthest, undistributed,
    // and CheckErrors reports it.
    for (int j = FIRST_CALC_POSITION; j < count; ++j) {
        const std::vector<std::vector<int>> ranked = RankShapeSequences(j);
        bool distributed = false;
        for (size_t k = 0; k < ranked.size() && k < BUILD_SEQUENCE_TRIES && !distributed; ++k)
            distributed = TryShapeSequence(j, ranked[k]) != 0;
        // The table may still hold the shapes of the last sequence tried, so the first one is
        // applied again. Its result is ignored, since failure is accepted here.
        if (!distributed && !ranked.empty()) {
            TryShapeSequence(j, ranked.front());
        } else if (!distributed) {
            // With no sequence to try, the first-stand passes take their lower limits before the
            // distribution, because DistributeReduction treats their reductions as given and
            // divides them out of the total.
            std::vector<double> lower, upper;
            GetPassLimits(j, lower, upper);
            for (int i = 1; i <= m; ++i)
                SetPositionValue(i, j, ID_REDUCTION, lower[size_t(i)]);
            DistributeReduction(j);
        }
    }
    // The refused tries have noted reasons on the way. The build as a whole has not been refused,
    // so none of them may stay for the user to see.
    m_strRefusal = CString();
    // This also calculates the new table, as it ends with Recalculate.
    UpdateAfterRollChange();
    return 1;
}

// ---- recalculation ----

void CKaliberplan::Recalculate()
{
    // A table already marked as calculated is left alone, so whoever changes a value must clear
    // m_bTableCalculated before calling this.
    if (!m_bHasPlan || m_bTableCalculated || m_passTable.empty())
        return;
    Clear3DGroups();
    ApplySpreadFactors();
    const int n = m_nPassCount;
    const int count = PositionCount(*this);
    // The last row's radii must be known first, as the radii of the earlier passes are scaled from
    // them below.
    GetRow(n).ComputeFilletRadii();
    const double hotSize = m_pStartingStock ? m_pStartingStock->GetSize(STOCK_SIZE_HOT) : 0.0;
    const double last = GetPassExpansionFactor(n);
    for (int i = 0; i < n; ++i) {
        const double f = GetPassExpansionFactor(i) / last;
        for (int j = FIRST_CALC_POSITION; j < count; ++j) {
            // The last pass's height radius is scaled by the thermal factor and raised to the
            // stock's hot size where much reduction is still to come. With a radius of 10, a
            // factor of 1.002, a hot size of 12 and areas of 1000 here and 900 at the end, the
            // remaining reduction is 0.1 and the radius becomes 12 instead of 10.02. A radius
            // already above the hot size stays.
            double rho = GetPosition(n, j)->m_dHeightFilletRadius * f;
            const double a = GetSectionArea(i, j);
            if (a > 0.0 && 1.0 - GetSectionArea(n, j) / a > FILLET_HOT_SIZE_REDUCTION && rho <= hotSize)
                rho = hotSize;
            SetPositionValue(i, j, ID_FILLET_RADIUS, rho);
        }
    }
    m_strStatus = AfxLoadString(IDS_PROGRAM_NAME);
    m_bTableCalculated = 1;
}

// Row 0, the stock, is left out because it has no reduction of its own. Returns 0 when there is no
// table.
int CKaliberplan::RecomputeRows()
{
    if (m_nPassCount == 0 || m_passTable.empty())
        return 0;
    for (int i = 1; i <= m_nPassCount; ++i)
        GetRow(i).RecomputeRow();
    return 1;
}

void CWalzprodukt::RecomputeRow()
{
    auto term = [this](int j) {
        const CWalzposition* p = GetPosition(j);
        const CQuerschnitt* s = p->GetSection();
        return p->m_dReduction > TAPER_MIN_REDUCTION && s && HasSpread(s->m_nFlags) ? TAPER_SHARE * p->m_dReduction
                                                                                       : 0.0;
    };
    for (int j = FIRST_CALC_POSITION; j < GetPositionCount(); ++j)
        GetPosition(j)->m_dTaper = (term(j - 1) + term(j)) / 2.0;
    Invalidate();
}

// ---- edits ----

namespace {

enum EEditKind { EDIT_NONE, EDIT_INT, EDIT_VALUE };

constexpr int kIntEditIds[] = {ID_OWN_COLLAR_RADII, ID_OPTION_2, ID_OWN_FLANK_ANGLE, ID_FIXED_1,
                               ID_FIXED_2,          ID_FIXED_3,  ID_HAS_SIDE_PROFILE, ID_FREE_MARKER};
constexpr int kValueEditIds[] = {ID_CAP_HEIGHT,          ID_PRODUCT_FLANK_ANGLE, ID_SEGMENT_DEPTH_OFFSET,
                                 ID_SEGMENT_WIDTH_OFFSET, ID_OFFSET,             ID_ENTRY_COLLAR_RADIUS,
                                 ID_EXIT_COLLAR_RADIUS,   ID_ENTRY_FLANK_ANGLE,  ID_EXIT_FLANK_ANGLE,
                                 ID_DIMENSION_1,          ID_DIMENSION_2,        ID_DIMENSION_3,
                                 ID_AUX_VALUE,            ID_RATIO,              ID_FILLET_RADIUS,
                                 ID_HEIGHT_FILLET_RADIUS, ID_WIDTH_FILLET_RADIUS, ID_LENGTH,
                                 ID_NOMINAL_AREA,         ID_VOLUME,             ID_VALUE_16957};
// Ids with a case of their own in ApplyEdit, such as the reduction or the shape code, give
// EDIT_NONE here just as unknown ids do. ApplyEdit asks for the kind in its default branch, where
// EDIT_NONE means refusal; a new plain parameter therefore has to be entered in one of the two
// lists.
EEditKind EditKind(int id)
{
    if (std::find(std::begin(kIntEditIds), std::end(kIntEditIds), id) != std::end(kIntEditIds))
        return EDIT_INT;
    if (std::find(std::begin(kValueEditIds), std::end(kValueEditIds), id) != std::end(kValueEditIds))
        return EDIT_VALUE;
    return EDIT_NONE;
}

// Whether an edit id uses the double value of the edit.
bool UsesEditValue(int id)
{
    // The first three ids are named one by one because they have their own cases in ApplyEdit and
    // stand in neither list; without them a value that is not finite would get past the check in
    // EditValue.
    return id == ID_REDUCTION || id == ID_TAPER || id == ID_COUPLED_REDUCTION || EditKind(id) == EDIT_VALUE;
}

} // namespace

// The first reason wins. The inner methods note the precise one before they return 0, and the
// general text that EditValue adds at the end takes effect when nothing else was noted.
void CKaliberplan::NoteRefusal(const CString& reason)
{
    if (m_strRefusal.IsEmpty())
        m_strRefusal = reason;
}

// Applies one edit and returns 0 with a reason in m_strRefusal if it is refused. An accepted edit
// marks the table as not calculated and drops the 3D groups, but does not recalculate; that is
// left to the caller.
int CKaliberplan::EditValue(int pass, int pos, CPlanEditId editId, double x, int ival)
{
    const int id = editId.Get();
    m_strRefusal = CString();
    const auto refuse = [&] {
        NoteRefusal(FormatPlanText(IDS_REFUSE_VALUE, "sd", static_cast<const char*>(PassNameForText(*this, pass)),
                                   pos + 1));
        return 0;
    };
    if (!m_bHasPlan || m_passTable.empty())
        return refuse();
    // The value goes in only as a finite number (integer edits do not use
    // it).
    if (UsesEditValue(id) && !std::isfinite(x))
        return refuse();
    // A refused reduction leaves the table as it was: the searches behind
    // it write their trial values into the table as they go. A shape
    // change or an enabled position keeps what its distribution set (the
    // user changes the shapes pass by pass, and the table in between need
    // not be distributable).
    const bool restoreOnRefusal = id == ID_REDUCTION || id == ID_COUPLED_REDUCTION || id == ID_RATIO;
    // Stays empty for the edits that are not restored. Restoring it then would leave the plan
    // without rows, which is why the same flag guards both the saving and the restoring.
    STableState saved;
    if (restoreOnRefusal)
        saved = SaveTableState();
    int result = ApplyEdit(pass, pos, id, x, ival);
    // A ratio at which the section's shape cannot be built is refused with
    // the section's reason (a convex box too wide or too tall).
    if (result && id == ID_RATIO)
        if (CQuerschnitt* section = GetPosition(pass, pos)->GetSection()) {
            // The contours are built with the new ratio first, so that the text read next speaks
            // of this ratio.
            section->EnsureContours();
            const CString why = section->GetRefusalText();
            if (!why.IsEmpty()) {
                NoteRefusal(why);
                result = 0;
            }
        }
    if (!result) {
        if (restoreOnRefusal)
            RestoreTableState(std::move(saved));
        return refuse();
    }
    m_bTableCalculated = 0;
    Clear3DGroups();
    return result;
}

int CKaliberplan::ApplyEdit(int pass, int pos, int id, double x, int ival)
{
    const int m = m_nFirstStandPassCount;
    const int n = m_nPassCount;
    switch (id) {
    case ID_ENABLE:
        // Setting the state a position already has is a success without any work. Enabling
        // redistributes the position, whereas disabling leaves its reductions as they are.
        if ((ival != 0) == IsPositionEnabled(pass, pos))
            return 1;
        GetRow(pass).SetPositionInt(pos, ID_ENABLE, ival);
        return ival ? DistributeReduction(pos) : 1;
    case ID_SHAPE_CODE: return ChangeShapeAlongPasses(pass, pos, ival);
    case ID_REDUCTION: {
        // Accepted only within the range: a value that fails a comparison
        // is out of it.
        const bool inRange = pass >= 0 && size_t(pass) < m_shrinkTable.size() && x <= MAX_PASS_REDUCTION &&
                             x >= m_shrinkTable[size_t(pass)];
        const CString name = PassNameForText(*this, pass);
        if (!(x <= MAX_PASS_REDUCTION))
            NoteRefusal(FormatPlanText(IDS_REFUSE_ABOVE_LARGEST, "sff", static_cast<const char*>(name),
                                       x * REFUSAL_PERCENT, MAX_PASS_REDUCTION * REFUSAL_PERCENT));
        else if (!inRange && pass >= 0 && size_t(pass) < m_shrinkTable.size())
            NoteRefusal(FormatPlanText(IDS_REFUSE_BELOW_SHRINKAGE, "sff", static_cast<const char*>(name),
                                       x * REFUSAL_PERCENT, m_shrinkTable[size_t(pass)] * REFUSAL_PERCENT));
        else if (inRange && m != 0 && (m >= pass || n < m + FIRST_CALC_POSITION))
            NoteRefusal(FormatPlanText(IDS_REFUSE_COUPLED_PASS, "s", static_cast<const char*>(name)));
        // With a first stand of m passes, a single reduction can be set only behind the stand and
        // only if at least two passes follow it. With m = 2, passes 1 and 2 are refused, and so is
        // every pass of a table with fewer than 4. The tests repeat those above because the chain
        // there only picks the text.
        if (!inRange || (m != 0 && (m >= pass || n < m + FIRST_CALC_POSITION)))
            return 0;
        // The search looks up spread ratios through the stored table selectors, so these have to
        // match the present shapes and areas before it starts.
        SelectAllSpreadTables();
        const int result = DistributeWithFixedPass(pass, pos, x);
        // This runs after a failed distribution too; EditValue then puts the saved table back.
        ApplyReductionsAtPosition(pos);
        return result;
    }
    case ID_TAPER: return SetScaledPositionValue(pass, pos, x, ival);
    // The pass and position are not used here: the value is the reduction of pass 1, and it goes
    // to every position from 2 on.
    case ID_COUPLED_REDUCTION: return RedistributeAll(x);
    default:
        switch (EditKind(id)) {
        case EDIT_INT: return GetRow(pass).SetPositionInt(pos, id, ival);
        case EDIT_VALUE: return SetPositionValue(pass, pos, id, x);
        case EDIT_NONE: return 0;
        }
    }
    return 0;
}

// The rows are deep copies, since the searches change the positions in place. A missing row is
// kept as a null entry so that the index stays the pass number.
CKaliberplan::STableState CKaliberplan::SaveTableState() const
{
    STableState state;
    state.tableCalculated = m_bTableCalculated;
    state.rows.reserve(m_passTable.size());
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
        state.rows.push_back(row ? row->Clone() : nullptr);
    return state;
}

// The saved rows replace the current ones and are linked to the plan and to their neighbours
// again, as after building. The refusal text is not part of the state, so the reason for the
// refusal survives.
void CKaliberplan::RestoreTableState(STableState state)
{
    m_passTable = std::move(state.rows);
    m_bTableCalculated = state.tableCalculated;
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable) {
        if (!row)
            continue;
        row->LinkToPlan(this);
        row->LinkNeighbours();
    }
}

// ---- spread ----

double CKaliberplan::ContactLength(int pass, int pos) const
{
    // Adds up the segments around a position until the area exceeds 1.1 times its own; the segment
    // leading to that larger area counts half. For an area of 100, going back over 105 (segment
    // 40) to 200 (segment 60) gives 40 + 30, and going forward to 150 (segment 20) adds 10, in
    // total 80.
    const int count = PositionCount(*this);
    if (pos >= count - 1)
        return CONTACT_UNBOUNDED;
    const double threshold = CONTACT_AREA_FACTOR * GetSectionArea(pass, pos);
    const CWalzprodukt& row = GetRow(pass);
    double length = 0.0;
    for (int o = pos; o >= FIRST_CALC_POSITION; --o) {
        if (GetSectionArea(pass, o - 1) > threshold) {
            length += CONTACT_SEGMENT_SHARE * row.GetPositionLength(o);
            break;
        }
        length += row.GetPositionLength(o);
    }
    // The two directions differ at the end of the part: running out of positions backwards keeps
    // the length found so far, while running out forwards means nothing bounds the contact.
    for (int o = pos + 1; o < count; ++o) {
        if (GetSectionArea(pass, o) > threshold)
            return length + CONTACT_SEGMENT_SHARE * row.GetPositionLength(o);
        length += row.GetPositionLength(o);
    }
    return CONTACT_UNBOUNDED;
}

void CKaliberplan::SelectSpreadTable(int i, int j)
{
    const int m = m_nFirstStandPassCount;
    // b is the shape entering the pass and d the shape leaving it. The branches below overlap and
    // the first match wins, so their order is part of the rule.
    const int b = ShapeAt(*this, i - 1, j);
    const int d = ShapeAt(*this, i, j);
    // Side of a square section of the area of a pass at this position.
    auto squareSide = [this, j](int pass) {
        const CQuerschnitt* s = GetPosition(pass, j)->GetSection();
        return s ? s->SideForArea(GetSectionArea(pass, j), 0) : 0.0;
    };
    // A side of exactly 80 still takes the small table, and so does a missing section, whose side
    // counts as 0.
    auto squareTable = [&](int pass) { return squareSide(pass) > LARGE_SQUARE_SIDE ? SPREAD_SQUARE_LARGE : SPREAD_SQUARE_SMALL; };
    auto roundDiameter = [this, j](int pass) { return FlankedCircleDiameter(GetSectionArea(pass, j), 0.0); };
    int h = SPREAD_TABLE_NONE;
    if (m != 0 && i <= m) {
        h = b == SECTION_SQUARE ? squareTable(0) : SPREAD_GENERAL;
    } else if ((b == SECTION_DIAMOND && d == SECTION_SQUARE) || (b == SECTION_SQUARE && d == SECTION_DIAMOND)) {
        h = SPREAD_DIAMOND_SQUARE;
    } else if (HasSpread(b) && d == SECTION_SQUARE && ShapeAt(*this, i - 2, j) == SECTION_SQUARE) {
        // Square, spread, square: the size that decides is that of the square two passes back, not
        // that of the section in between.
        h = squareTable(i - 2);
    } else if (HasSpread(d) && b == SECTION_SQUARE) {
        h = squareTable(i - 1);
    } else if (HasSpread(b)) {
        // The round is taken two passes back, held at the stock for pass 1. With a diameter of 50
        // the limit is 75: a contact length of 60 takes one of the short tables, one of 90 the
        // general table.
        if (ContactLength(i, j) < CONTACT_DIAMETERS * roundDiameter(std::max(i - 2, 0)))
            h = (d == SECTION_ROUND || d == SECTION_FLAT) ? SPREAD_AFTER_SPREAD_ROUND : SPREAD_AFTER_SPREAD;
        else
            h = SPREAD_GENERAL;
    } else if (HasSpread(d)) {
        h = ContactLength(i, j) <= CONTACT_DIAMETERS * roundDiameter(i - 1) ? SPREAD_AFTER_SPREAD : SPREAD_GENERAL;
    }
    // GetPrevSpreadRatio and CalcSpreadFactor read the selector from here, so it must be chosen
    // again when shapes or areas have changed.
    GetPosition(i, j)->m_options[OPTION_SPREAD_TABLE] = BYTE(h);
}

void CKaliberplan::SelectAllSpreadTables()
{
    const int count = PositionCount(*this);
    for (int i = 1; i <= m_nPassCount; ++i)
        for (int j = FIRST_CALC_POSITION; j < count; ++j)
            SelectSpreadTable(i, j);
}

double CKaliberplan::GetPrevSpreadRatio(int i, int j) const
{
    // The lookup uses the ratio stored in the section of the pass before. That ratio has to be up
    // to date, which is why the loops that set ratios run upwards through the passes.
    return LookupSpreadRatio(GetPosition(i, j)->m_options[OPTION_SPREAD_TABLE], SectionRatio(*this, i - 1, j));
}

double CKaliberplan::CalcSpreadFactor(int i, int j) const
{
    const int b = ShapeAt(*this, i - 1, j);
    const int d = ShapeAt(*this, i, j);
    if (!HasSpread(d))
        return 1.0;
    const double r = Reduction(*this, i, j);
    const int h = GetPosition(i, j)->m_options[OPTION_SPREAD_TABLE];
    if (HasSpread(b)) {
        const double f = GetPrevSpreadRatio(i, j);
        // After a pass with spread, the part of the reduction up to f brings no spread, and the
        // rest is taken relative to the area left after f. With r = 0.28 and f = 0.10 the table is
        // entered with 0.18 / 0.90 = 0.20. At or below f the smallest spread ratio applies.
        return r > f ? LookupSpreadFactor(h, (r - f) / (1.0 - f)) : SECTION_RATIO_MIN_SPREAD;
    }
    if (!(b == SECTION_ROUND && d == SECTION_OVAL))
        return LookupSpreadFactor(h, r);
    // Round into oval: the rolled length within a tenth of the area.
    CQuerschnitt* previous = GetPosition(i - 1, j)->GetSection();
    double g = 0.0;
    if (previous) {
        previous->FitContour();
        g = previous->GetDiameter();
    }
    if (!(g > 0.0))
        return LookupSpreadFactor(h, r);
    const CWalzprodukt& row = GetRow(i);
    const double a = GetSectionArea(i, j);
    const int count = PositionCount(*this);
    // The step is measured against the neighbour's area: from 95 to a neighbour of 100 it is 0.05
    // and the segment counts whole, to one of 120 it is about 0.21 and the segment counts a third.
    // A smaller neighbour gives a negative step and counts whole; an area of 0 ends the walk.
    auto near = [a](double t) { return t != 0.0 && (t - a) / t <= OVAL_LENGTH_AREA_STEP; };
    double lambda = 0.0;
    for (int o = j; o >= FIRST_CALC_POSITION; --o) {
        if (!near(GetSectionArea(i, o - 1))) {
            lambda += OVAL_LENGTH_SEGMENT_SHARE * row.GetPositionLength(o);
            break;
        }
        lambda += row.GetPositionLength(o);
    }
    for (int o = j + 1; o < count; ++o) {
        if (!near(GetSectionArea(i, o))) {
            lambda += OVAL_LENGTH_SEGMENT_SHARE * row.GetPositionLength(o);
            break;
        }
        lambda += row.GetPositionLength(o);
    }
    // Roll diameter and rolled length go in as multiples of the entering round's diameter. The
    // lookups above handle the case where that diameter is missing or not positive, so there is no
    // division by zero here.
    return InterpolateCoefficients(r, row.m_dRollDiameter / g, lambda / g);
}

void CKaliberplan::ApplySpreadFactors()
{
    const int count = PositionCount(*this);
    // The passes form the outer loop and run upwards because a factor may depend on the ratio just
    // set for the pass before.
    for (int i = 1; i <= m_nPassCount; ++i)
        for (int j = FIRST_CALC_POSITION; j < count; ++j)
            SetPositionValue(i, j, ID_RATIO, CalcSpreadFactor(i, j));
}

// ---- reductions along the passes ----

void CKaliberplan::ApplyReductionsAtPosition(int j)
{
    if (!m_bHasPlan || m_passTable.empty())
        return;
    const int n = m_nPassCount;
    const int m = m_nFirstStandPassCount;
    const int count = PositionCount(*this);
    auto segmentLength = [this](int i, int o) {
        // Position 0 has no segment before it.
        if (o < 1)
            return 0.0;
        return FrustumLength(GetPosition(i, o)->m_dVolume, GetSectionArea(i, o - 1), GetSectionArea(i, o));
    };
    // Each area follows from the one before, so the passes run upwards: 1000 with reductions 0.20
    // and 0.25 gives 800 and then 600. The last pass is left out, as its area and lengths are the
    // product's. The length of position j + 1 is set as well because its segment begins at this
    // position.
    for (int i = 1; i < n; ++i) {
        SetPositionValue(i, j, ID_NOMINAL_AREA, GetSectionArea(i - 1, j) * (1.0 - Reduction(*this, i, j)));
        SetPositionValue(i, j, ID_LENGTH, segmentLength(i, j));
        if (j + 1 < count)
            SetPositionValue(i, j + 1, ID_LENGTH, segmentLength(i, j + 1));
    }
    // A second loop, since the factor for round into oval reads the areas and lengths set above.
    // It includes the last pass, whose ratio does depend on its reduction.
    for (int i = 1; i <= n; ++i) {
        SetPositionValue(i, j, ID_RATIO, CalcSpreadFactor(i, j));
        ApplyCapRadius(i, j);
    }
    if (m != 0) {
        const double dim1 = FittedDimension1(*this, j);
        for (int i = 2; i <= m; ++i)
            CopyFirstPassDimension(*this, i, j, dim1);
    }
    m_bTableCalculated = 0;
}

void CKaliberplan::GetPassLimits(int j, std::vector<double>& lower, std::vector<double>& upper) const
{
    const int n = m_nPassCount;
    lower.assign(size_t(n) + 1, 0.0);
    upper.assign(size_t(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        double lo = 0.0, hi = 0.0;
        if (m_pGrenzabnahme)
            m_pGrenzabnahme->GetLimits(LimitKey(ShapeAt(*this, i - 1, j), ShapeAt(*this, i, j)), lo, hi);
        const double shrink = size_t(i) < m_shrinkTable.size() ? m_shrinkTable[size_t(i)] : 0.0;
        // No pass may reduce less than its shrinkage, and the upper limit is never below the lower
        // one. Limits of 0 and 0 with a shrinkage of 0.01 become 0.01 and 0.01, so such a pass has
        // no room for the interpolation.
        lo = std::max(lo, shrink);
        hi = std::max(hi, lo);
        lower[size_t(i)] = lo;
        upper[size_t(i)] = hi;
    }
}

// Writes a trial set of reductions into the table and returns the share of the area left behind
// the first stand: 0.20 and 0.25 give 0.8 * 0.75 = 0.6. The reductions actually set can differ
// from those asked for, so callers must go by the product or read the table again.
double CKaliberplan::EvaluateReductions(int j, const std::vector<double>& reductions)
{
    double product = 1.0;
    for (int i = m_nFirstStandPassCount + 1; i <= m_nPassCount; ++i) {
        double r = std::clamp(reductions[size_t(i)], 0.0, MAX_PASS_REDUCTION);
        const bool spread = HasSpread(ShapeAt(*this, i, j));
        if (spread && HasSpread(ShapeAt(*this, i - 1, j)))
            r = std::max(r, GetPrevSpreadRatio(i, j));
        // An enabled position without spread does not take the requested value at all, but exactly
        // the ratio that belongs to the section before it.
        if (IsPositionEnabled(i, j) && !spread)
            r = GetPrevSpreadRatio(i, j);
        SetPositionValue(i, j, ID_REDUCTION, r);
        // The ratio is set before the loop moves on, because the next pass looks up its own limit
        // with it.
        SetPositionValue(i, j, ID_RATIO, CalcSpreadFactor(i, j));
        product *= 1.0 - r;
    }
    return product;
}

namespace {

// The total reduction of a position: the last pass's area over the stock's,
// without the first stand's passes. Out of reach at 1 or more.
double TotalRatio(const CKaliberplan& plan, int j)
{
    // A stock of 1000 and a last area of 300 give 0.3; one first-stand pass of 0.25 is divided
    // out, which leaves 0.3 / 0.75 = 0.4 for the other passes. Without a stock area the infinite
    // result makes the callers refuse the position.
    const double stock = plan.GetSectionArea(0, j);
    if (!(stock > 0.0))
        return std::numeric_limits<double>::infinity();
    double total = plan.GetSectionArea(plan.GetPassCount(), j) / stock;
    for (int i = 1; i <= plan.GetFirstStandPassCount(); ++i)
        total /= 1.0 - Reduction(plan, i, j);
    return total;
}

std::vector<double> CurrentReductions(const CKaliberplan& plan, int j)
{
    std::vector<double> r(size_t(plan.GetPassCount()) + 1, 0.0);
    for (int i = 1; i <= plan.GetPassCount(); ++i)
        r[size_t(i)] = Reduction(plan, i, j);
    return r;
}

} // namespace

// Finds the common interpolation parameter t of the marked passes (each at
// lower + t (upper - lower)) whose product of (1 - r) meets R.
static bool SearchReductions(CKaliberplan& plan, int j, double target, const std::vector<bool>& marked,
                             int maxIterations)
{
    std::vector<double> lower, upper;
    plan.GetPassLimits(j, lower, upper);
    // Unmarked passes keep the reduction they have in the table; only the marked ones move with t.
    std::vector<double> r = CurrentReductions(plan, j);
    auto evaluate = [&](double t) {
        for (size_t i = 1; i < r.size(); ++i)
            if (marked[i])
                r[i] = lower[i] + t * (upper[i] - lower[i]);
        return plan.EvaluateReductions(j, r);
    };
    double tLow = SEARCH_LOW, tHigh = SEARCH_HIGH;
    double pLow = evaluate(tLow), pHigh = evaluate(tHigh);
    for (int iteration = 1; iteration <= maxIterations; ++iteration) {
        double t;
        if (iteration <= SEARCH_BISECTIONS) {
            t = (tLow + tHigh) / 2.0;
        } else {
            double slope = (pHigh - pLow) / (tHigh - tLow);
            if (!std::isfinite(slope) || slope == 0.0)
                return false;
            // The product should fall as t grows. A rising slope would send the step the wrong
            // way, so it is replaced by -1.
            if (slope > 0.0)
                slope = -1.0;
            // With a product of 0.42 at 0.70, a target of 0.40 and a slope of -0.5, the next t is
            // 0.74.
            t = tHigh + (target - pHigh) / slope;
        }
        const double p = evaluate(t);
        // The trial that meets the target is already in the table, so there is nothing to copy on
        // success. After a failure the table holds the last trial.
        if (std::fabs(target - p) <= REDUCTION_TOL)
            return true;
        // While bisecting, a product below the target means too much reduction, so t becomes the
        // upper end. Afterwards the newest point replaces the upper end whatever its side, and the
        // lower end stays as the fixed point for the slope.
        if (p < target || iteration > SEARCH_BISECTIONS) {
            tHigh = t;
            pHigh = p;
        } else {
            tLow = t;
            pLow = p;
        }
    }
    return false;
}

// Checks first that the target lies between the products at no reduction and at the upper limits,
// then searches one common t for all passes behind the first stand. Returns 1 once areas, lengths
// and ratios have been updated; after a failure the trial values remain in the table.
int CKaliberplan::DistributeReduction(int j)
{
    if (!m_bHasPlan || m_passTable.empty() || j < FIRST_CALC_POSITION || j >= PositionCount(*this))
        return 0;
    const int n = m_nPassCount;
    const int m = m_nFirstStandPassCount;
    const double target = TotalRatio(*this, j);
    // Written as a negation so that an infinite ratio and one that is not a number are refused as
    // well.
    if (!(target < 1.0)) {
        NoteRefusal(FormatPlanText(IDS_REFUSE_NOT_SMALLER, "d", j + 1));
        return 0;
    }
    std::vector<double> lower, upper;
    GetPassLimits(j, lower, upper);
    std::vector<double> r = CurrentReductions(*this, j);
    for (int i = m + 1; i <= n; ++i)
        r[size_t(i)] = 0.0;
    // Even with 0 requested, spread sections can force a reduction. If these alone already take
    // more than the total, no distribution exists.
    if (EvaluateReductions(j, r) < target)
        return 0;
    for (int i = m + 1; i <= n; ++i)
        r[size_t(i)] = upper[size_t(i)];
    if (const double reached = EvaluateReductions(j, r); reached > target) {
        NoteRefusal(FormatPlanText(IDS_REFUSE_OUT_OF_REACH, "dff", j + 1, (1.0 - reached) * REFUSAL_PERCENT,
                                   (1.0 - target) * REFUSAL_PERCENT));
        return 0;
    }
    std::vector<bool> marked(size_t(n) + 1, false);
    for (int i = m + 1; i <= n; ++i)
        marked[size_t(i)] = true;
    if (!SearchReductions(*this, j, target, marked, SEARCH_MAX_ITERATIONS))
        return 0;
    ApplyReductionsAtPosition(j);
    return 1;
}

// Holds pass p at x and lets the other passes make up the rest, freeing as few of them as
// possible: it starts with the next pass after p and adds one more whenever the search fails.
// Success also requires that p still has the value x at the end.
int CKaliberplan::DistributeWithFixedPass(int p, int j, double x)
{
    if (!m_bHasPlan || m_passTable.empty() || j < FIRST_CALC_POSITION || j >= PositionCount(*this) || p < 1 ||
        p > m_nPassCount)
        return 0;
    const int n = m_nPassCount;
    const int m = m_nFirstStandPassCount;
    const double target = TotalRatio(*this, j);
    if (!(target < 1.0)) {
        NoteRefusal(FormatPlanText(IDS_REFUSE_NOT_SMALLER, "d", j + 1));
        return 0;
    }
    const CString name = PassNameForText(*this, p);
    // What the other passes must take, as the user reads it.
    const auto leavesTooMuch = [&] {
        NoteRefusal(FormatPlanText(IDS_REFUSE_LEAVES_TOO_MUCH, "dfsf", j + 1, x * REFUSAL_PERCENT,
                                   static_cast<const char*>(name), (1.0 - target / (1.0 - x)) * REFUSAL_PERCENT));
        return 0;
    };
    // If the other passes at their upper limits still leave more area than target / (1 - x), the
    // reason is their reach; otherwise no combination was found.
    const auto noMatch = [&] {
        if (FreePassReach(j, p) > target / (1.0 - x))
            return leavesTooMuch();
        NoteRefusal(FormatPlanText(IDS_REFUSE_NO_MATCH, "ds", j + 1, static_cast<const char*>(name)));
        return 0;
    };
    // Reach of the free passes: all at 0 and all at the largest reduction.
    double atZero = 1.0, atMax = 1.0;
    // A rough test before the table is touched: with x = 0.2 the product is 0.8 when the others do
    // nothing, so a target of 0.9 cannot be met, as x alone takes too much.
    for (int i = m + 1; i <= n; ++i) {
        if (i == p) {
            atZero *= 1.0 - x;
            atMax *= 1.0 - x;
        } else {
            atMax *= 1.0 - MAX_PASS_REDUCTION;
        }
    }
    if (atZero < target) {
        NoteRefusal(FormatPlanText(IDS_REFUSE_ABOVE_TOTAL, "dfsf", j + 1, x * REFUSAL_PERCENT,
                                   static_cast<const char*>(name), (1.0 - target) * REFUSAL_PERCENT));
        return 0;
    }
    if (atMax > target)
        return leavesTooMuch();
    const int count = PositionCount(*this);
    for (int i = 0; i <= n; ++i)
        for (int o = 0; o < count; ++o)
            GetPosition(i, o)->m_nFreeMarker = 0;
    SetPositionValue(p, j, ID_REDUCTION, x);
    std::vector<bool> marked(size_t(n) + 1, false);
    int next = p;
    for (int attempt = 0; attempt < n; ++attempt) {
        // The next pass after p, cycling, outside the first stand.
        bool found = false;
        for (int step = 0; step < n && !found; ++step) {
            // With 5 passes, no first stand and p = 3 the order is 4, 5, 1, 2. First-stand passes,
            // marked ones and enabled ones are skipped.
            next = next >= n ? 1 : next + 1;
            if (next <= m || next == p || marked[size_t(next)] || IsPositionEnabled(next, j))
                continue;
            found = true;
        }
        if (!found)
            break;
        marked[size_t(next)] = true;
        GetPosition(next, j)->m_nFreeMarker = 1;
        // The evaluation may have clamped or raised the fixed pass like any other. The total then
        // fits but the user's value does not, so this counts as no match.
        if (SearchReductions(*this, j, target, marked, FIXED_PASS_MAX_ITERATIONS))
            return std::fabs(Reduction(*this, p, j) - x) <= REDUCTION_TOL ? 1 : noMatch();
    }
    return noMatch();
}

// The smallest share of area that the passes other than the given one can leave, each at its upper
// limit but no higher than the largest pass reduction.
double CKaliberplan::FreePassReach(int j, int except) const
{
    std::vector<double> lower, upper;
    GetPassLimits(j, lower, upper);
    double product = 1.0;
    for (int i = m_nFirstStandPassCount + 1; i <= m_nPassCount; ++i)
        if (i != except)
            product *= 1.0 - std::min(upper[size_t(i)], MAX_PASS_REDUCTION);
    return product;
}

CString CKaliberplan::DescribeReachLimits(int j) const
{
    std::vector<double> lower, upper;
    GetPassLimits(j, lower, upper);
    CString list;
    for (int i = m_nFirstStandPassCount + 1; i <= m_nPassCount; ++i) {
        // EvaluateReductions cuts a request at the largest pass reduction, so the list shows that
        // value and says so with a different text.
        const bool capped = upper[size_t(i)] > MAX_PASS_REDUCTION;
        const CString item = FormatPlanText(capped ? IDS_PLAN_REACH_LIMIT_CAPPED : IDS_PLAN_REACH_LIMIT, "sssf",
                                            static_cast<const char*>(GetPassName(i)),
                                            static_cast<const char*>(ShapeTypeName(ShapeAt(*this, i - 1, j))),
                                            static_cast<const char*>(ShapeTypeName(ShapeAt(*this, i, j))),
                                            std::min(upper[size_t(i)], MAX_PASS_REDUCTION) * REFUSAL_PERCENT);
        if (!list.IsEmpty())
            list += "; ";
        list += item;
    }
    return list;
}

// Finds the reduction at which pass i has the same height without cap as pass 1. The search runs
// at position 2; a later position simply copies the reduction found there, so position 2 has to be
// done first.
int CKaliberplan::ApplyFirstStand(int i, int j)
{
    if (!m_bHasPlan || i < 2 || i > m_nPassCount || j < FIRST_CALC_POSITION)
        return 0;
    if (j > FIRST_CALC_POSITION)
        return SetPositionValue(i, j, ID_REDUCTION, Reduction(*this, i, FIRST_CALC_POSITION));
    auto height = [this](int pass) {
        return EvalSectionCode(pass, FIRST_CALC_POSITION, &SectionMeasure, MEASURE_HEIGHT_WITHOUT_CAP);
    };
    const double c = height(1);
    CQuerschnitt* previous = GetPosition(i - 1, j)->GetSection();
    if (!previous)
        return 0;
    // Two starting points for the search: no reduction with the width of the section before, and
    // the spread ratio with the side belonging to the area left after it.
    double r0 = 0.0;
    double h0 = SectionDimension(previous, MEASURE_WIDTH);
    double r1 = std::min(GetPrevSpreadRatio(i, j), MAX_PASS_REDUCTION);
    double h1 = previous->SideForArea((1.0 - r1) * GetSectionArea(i - 1, j), 1);
    const double dim1 = FittedDimension1(*this, j);
    for (int iteration = 0; iteration < FIRST_STAND_MAX_ITERATIONS; ++iteration) {
        const double slope = (h1 - h0) / (r1 - r0);
        if (!std::isfinite(slope) || slope == 0.0)
            return 0;
        // With a wanted height of 50, 60 at reduction 0 and 52 at 0.16, the slope is -50 and the
        // next reduction 0.20.
        const double r = r1 + (c - h1) / slope;
        if (!std::isfinite(r))
            return 0;
        // Reduction, ratio and dimension are all set before the height is measured, because the
        // section's height follows from them.
        SetPositionValue(i, j, ID_REDUCTION, r);
        SetPositionValue(i, j, ID_RATIO, CalcSpreadFactor(i, j));
        CopyFirstPassDimension(*this, i, j, dim1);
        const double h = height(i);
        if (std::fabs(h - c) <= FIRST_STAND_HEIGHT_TOL)
            return 1;
        r0 = r1;
        h0 = h1;
        r1 = r;
        h1 = h;
    }
    return 0;
}

// ---- table passes ----

void CKaliberplan::ComputeVolumePasses()
{
    if (!m_bHasPlan || m_passTable.empty() || !m_pFinishedProduct)
        return;
    m_pFinishedProduct->ComputeVolumes();
    const int n = m_nPassCount;
    const double last = GetPassExpansionFactor(n);
    const double p = m_pFinishedProduct->m_bHot == 1 ? last * last * last : 1.0;
    const int count = std::min(PositionCount(*this), m_pFinishedProduct->GetPositionCount());
    for (int j = 0; j < count; ++j) {
        const double v = m_pFinishedProduct->GetPosition(j)->m_dVolume;
        for (int q = 0; q <= n; ++q) {
            // Volumes grow with the cube of the thermal factor relative to the last pass: 1.002
            // gives about 1.006. The last pass has factor 1 and keeps the product's volume times
            // p.
            const double f = GetPassExpansionFactor(q) / last;
            SetPositionValue(q, j, ID_VOLUME, p * v * f * f * f);
        }
    }
}

void CKaliberplan::ComputeAreaPasses()
{
    if (!m_bHasPlan || m_passTable.empty() || !m_pStartingStock)
        return;
    const int n = m_nPassCount;
    const double stock = m_pStartingStock->GetArea(STOCK_SIZE_LAST_PASS);
    const double last = GetPassExpansionFactor(n);
    const int count = PositionCount(*this);
    for (int j = 0; j < count; ++j)
        for (int i = 0; i < n; ++i) {
            const double f = GetPassExpansionFactor(i) / last;
            double a = f * f * stock;
            // The area is the smaller of the scaled stock area and the previous area less the
            // pass's reduction. With 998 from the stock, 1000 before and a reduction of 0.01, it
            // is 990. The inner loop must run upwards for this.
            if (i >= 1)
                a = std::min(a, GetSectionArea(i - 1, j) * (1.0 - Reduction(*this, i, j)));
            SetPositionValue(i, j, ID_NOMINAL_AREA, a);
        }
}

void CKaliberplan::ComputeLengthPasses()
{
    if (!m_bHasPlan || m_passTable.empty())
        return;
    const int count = PositionCount(*this);
    for (int i = 0; i < m_nPassCount; ++i)
        for (int j = 0; j < count; ++j) {
            double length = 0.0;
            if (j >= 1) {
                const double v = GetPosition(i, j)->m_dVolume;
                const double stock = GetSectionArea(0, j);
                // The stock is a bar of constant section, so its length is volume over area; the
                // later passes taper between two positions and use the frustum. Position 0 has
                // length 0, and the last pass is not touched.
                length = i == 0 ? (stock > 0.0 ? v / stock : 0.0)
                                : FrustumLength(v, GetSectionArea(i, j - 1), GetSectionArea(i, j));
            }
            SetPositionValue(i, j, ID_LENGTH, length);
        }
}

// ---- roll dimensions and cap radii ----

void CKaliberplan::UpdateAfterRollChange()
{
    if (!m_bHasPlan || m_passTable.empty() || !m_pRollDimensions)
        return;
    const auto& roll = m_pRollDimensions->m_values;
    const int n = m_nPassCount;
    const int count = PositionCount(*this);
    Clear3DGroups();
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
        row->ApplyRollDimensions();
    // A roll value goes to the positions whose mode is 0; the others keep a value of their own.
    // The same holds for the flank angles and cap heights below.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < count; ++j)
            if (GetSectionMode(i, j) == 0)
                SetPositionValue(i, j, ID_COLLAR_RADIUS, roll[ROLL_COLLAR_RADIUS]);
    if (m_pFinishedProduct)
        m_pFinishedProduct->SetRollGap(roll[ROLL_GAP]);
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
        row->SetRollGap(roll[ROLL_GAP]);
    for (int i = 1; i <= n; ++i)
        for (int j = FIRST_CALC_POSITION; j < count; ++j)
            if (GetAngleMode(i, j) == 0)
                SetPositionValue(i, j, ID_PRODUCT_FLANK_ANGLE, roll[ROLL_FLANK_ANGLE]);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < count; ++j)
            if (GetEdgeMode(i, j) == 0)
                SetPositionValue(i, j, ID_CAP_HEIGHT, roll[ROLL_CAP_HEIGHT]);
    for (int i = 1; i <= n; ++i)
        for (int j = FIRST_CALC_POSITION; j < count; ++j)
            ApplyCapRadius(i, j);
    // New roll values make the table's values stale.
    m_bTableCalculated = 0;
    // Recalculate would return at once if the flag cleared just above were still 1.
    Recalculate();
}

void CKaliberplan::ApplyCapRadius(int i, int j)
{
    if (!m_bHasPlan || i < 1 || i > m_nPassCount)
        return;
    CWalzposition* position = GetPosition(i, j);
    CQuerschnitt* section = position->GetSection();
    if (!section)
        return;
    // With a first stand, pass 1 itself and the sections carrying one of these flags take the cap
    // radius from pass 1; otherwise the pass before supplies it. The radius is the source's fitted
    // dimension 3, but not less than the rolls' minimum.
    const bool fromFirst = m_nFirstStandPassCount != 0 && (i == 1 || (section->m_nFlags & FIRST_STAND_CAP_FLAGS));
    CQuerschnitt* source = GetPosition(fromFirst ? 1 : i - 1, j)->GetSection();
    if (!source)
        return;
    source->FitContour();
    const double minimum = m_pRollDimensions ? m_pRollDimensions->m_values[ROLL_MIN_CAP_RADIUS] : 0.0;
    section->m_dCapRadius = std::max(source->m_dDimension3, minimum);
    if (section->m_nFlags & SECTION_EDGE_CAP)
        position->Invalidate();
    GetRow(i).Invalidate();
}

// ---- shapes ----

int CKaliberplan::ChangeShapeAtPass(int i, int j, int flags)
{
    if (!GetPosition(i, j)->ChangeShape(flags)) {
        NoteRefusal(FormatPlanText(IDS_REFUSE_SHAPE, "sd", static_cast<const char*>(PassNameForText(*this, i)), j + 1));
        return 0;
    }
    ApplyCapRadius(i, j);
    return 1;
}

int CKaliberplan::ChangeShapeAlongPasses(int i, int j, int flags)
{
    const int m = m_nFirstStandPassCount;
    const int count = PositionCount(*this);
    // Read before any shape changes, because the comparisons below need the shape the position
    // had.
    const int oldShape = ShapeAt(*this, i, j);
    if (m != 0 && i <= m) {
        for (int o = FIRST_CALC_POSITION; o < count; ++o)
            if (!ChangeShapeAtPass(1, o, flags))
                return 0;
        for (int pass = 2; pass <= m; ++pass)
            for (int o = FIRST_CALC_POSITION; o < count; ++o) {
                const int own = GetSectionFlags(pass, o);
                // The later first-stand passes keep their own shapes and take over just the edge
                // cap bit from the new flags.
                if (!ChangeShapeAtPass(pass, o, (own & ~SECTION_EDGE_CAP) | (flags & SECTION_EDGE_CAP)))
                    return 0;
            }
        // If the shape type is the same, the reductions stay valid and only the values derived
        // from them are renewed. A new type changes the spread, so the first stand is worked out
        // again from pass 1's present reduction.
        if (ShapeOf(flags) == oldShape) {
            for (int o = FIRST_CALC_POSITION; o < count; ++o)
                ApplyReductionsAtPosition(o);
            return 1;
        }
        return RedistributeAll(Reduction(*this, 1, FIRST_CALC_POSITION));
    }
    if (!ChangeShapeAtPass(i, j, flags))
        return 0;
    if (ShapeOf(flags) == oldShape) {
        if (HasSpread(flags))
            SetPositionValue(i, j, ID_RATIO, CalcSpreadFactor(i, j));
        return 1;
    }
    SelectAllSpreadTables();
    return DistributeReduction(j);
}

int CKaliberplan::RedistributeAll(double x)
{
    SelectAllSpreadTables();
    const int count = PositionCount(*this);
    // Position 2 must come first, as the others copy their first-stand values from it. The loop
    // stops at the first failure and leaves the positions already done as they are; restoring them
    // is up to EditValue.
    for (int o = FIRST_CALC_POSITION; o < count; ++o)
        if (!RedistributeFirstStand(o, x))
            return 0;
    return 1;
}

int CKaliberplan::RedistributeFirstStand(int j, double x)
{
    const int m = m_nFirstStandPassCount;
    if (m == 0 || j < FIRST_CALC_POSITION)
        return 0;
    // Position 2 is solved: pass 1 takes x and the further first-stand passes are searched for
    // equal height. The other positions copy reductions, ratios and dimension 1 from it, which
    // keeps the first stand the same along the part.
    if (j == FIRST_CALC_POSITION) {
        SetPositionValue(1, j, ID_REDUCTION, x);
        SetPositionValue(1, j, ID_RATIO, CalcSpreadFactor(1, j));
        for (int i = 2; i <= m; ++i)
            if (!ApplyFirstStand(i, j))
                return 0;
    } else {
        const double dim1 = FittedDimension1(*this, FIRST_CALC_POSITION);
        for (int i = 1; i <= m; ++i) {
            SetPositionValue(i, j, ID_REDUCTION, Reduction(*this, i, FIRST_CALC_POSITION));
            SetPositionValue(i, j, ID_RATIO, SectionRatio(*this, i, FIRST_CALC_POSITION));
            CopyFirstPassDimension(*this, i, j, dim1);
        }
    }
    // The first-stand reductions are now fixed, and the remaining passes share what is left of the
    // total.
    return DistributeReduction(j);
}
