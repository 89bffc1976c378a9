/*
 * Holds the state of one pass schedule and keeps its parts consistent while they are created,
 * copied, replaced, queried and archived. A plan gets its contents from InitNew, from assignment
 * or from the loading half of Serialize; the setters then discard what their change outdates,
 * through Clear3DGroups for the 3D results alone or through Invalidate for the pass table as well.
 * The pass table is indexed by pass number with the stock in row 0, so a full table has one row
 * more than the pass count. Rows and the finished product hold a link back to their plan, which
 * has to be renewed after they are created, copied, loaded or reshaped. Queries by pass go through
 * GetRow, which throws when the row does not exist, so most accessors need a filled table.
 */
#include "CKaliberplan.h"

#include "AreaFormulas.h"
#include "CQuerschnitt.h"
#include "ParameterIds.h"
#include "platform/CArchive.h"
#include "platform/Profile.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <string>

namespace {

// Parameter ids that name a roll value, and the value's index.
struct SRollValueId {
    int id;
    int index;
};
// Searched in order by GetRollValue. An id without a row here reads as 0, so a new roll value
// needs an entry before it can be asked for by id.
constexpr SRollValueId kRollValueIds[] = {
    {ID_ROLL_DIAMETER, ROLL_DIAMETER},
    {ID_ROLL_GAP, ROLL_GAP},
    {ID_COLLAR_RADIUS, ROLL_COLLAR_RADIUS},
    {ID_CAP_FILLET_RADIUS, ROLL_CAP_FILLET_RADIUS},
};

// First-stand pass counts whose further passes share the first stand.
constexpr int FIRST_STAND_TWO = 2;
constexpr int FIRST_STAND_THREE = 3;
// Letters name the passes of the first stand ("1a", "1b", ...).
constexpr int PASS_LETTERS = 26;

// Reads an owned object of a class (or null).
template <class T>
std::unique_ptr<T> ReadOwned(CArchive& ar, const CRuntimeClass* cls)
{
    // The cast itself checks nothing; it relies on the caller passing the runtime class that
    // belongs to T. Ownership goes straight into the pointer, so a later exception while loading
    // still frees the object.
    return std::unique_ptr<T>(static_cast<T*>(ar.ReadOwnedObject(cls)));
}

// Reads the pass table: one object array (of exactly that class) of rolled
// products, each read as an object the table owns.
std::vector<std::unique_ptr<CWalzprodukt>> ReadPassTable(CArchive& ar)
{
    UINT schema = 0;
    DWORD tag = 0;
    const CRuntimeClass* cls = ar.ReadClass(RUNTIME_CLASS(CObArray), &schema, &tag);
    if (!cls)
        AfxThrowArchiveException(CArchiveException::genericException);
    if (cls != RUNTIME_CLASS(CObArray))
        AfxThrowArchiveException(CArchiveException::badClass);
    // The array takes its place in the archive's object map as the
    // framework's reader gives it one; it is released after reading, so
    // that a later reference to it is refused.
    CObArray placeholder;
    // Mapped before the rows are read, because objects are numbered in the order they start in the
    // archive: the array comes first and its rows after it. Mapping it later would shift the
    // numbers that back references use.
    ar.MapObject(&placeholder);
    const DWORD_PTR count = ar.ReadCount();
    // The count comes from the archive, so it is checked before reserve allocates memory for it.
    ar.CheckCount(count, 2);
    std::vector<std::unique_ptr<CWalzprodukt>> rows;
    rows.reserve(size_t(count));
    for (DWORD_PTR i = 0; i < count; ++i)
        rows.push_back(ReadOwned<CWalzprodukt>(ar, RUNTIME_CLASS(CWalzprodukt)));
    ar.ReleaseObject(&placeholder);
    return rows;
}

} // namespace

IMPLEMENT_SERIAL(CKaliberplan, CObject, VERSIONABLE_SCHEMA | 0)

CKaliberplan::CKaliberplan() : m_strStatus(" ") {}

CKaliberplan::~CKaliberplan() = default;

// The members first take their defaults, then the assignment does the copying, so both ways of
// copying follow the same rules about what is left out.
CKaliberplan::CKaliberplan(const CKaliberplan& src) : CObject(src) { *this = src; }

CKaliberplan& CKaliberplan::operator=(const CKaliberplan& src)
{
    // Without this test, assigning a plan to itself would clear the very parts it is about to
    // copy.
    if (this == &src)
        return *this;
    Clear();
    // Clear leaves the result of the last surface check alone, so it is dropped here; it belonged
    // to the target's old geometry.
    m_pCheckResult.reset();
    m_bHasPlan = src.m_bHasPlan;
    m_bTableCalculated = src.m_bTableCalculated;
    m_bHas3D = src.m_bHas3D;
    m_b3DStale = src.m_b3DStale;
    m_nPlanKind = src.m_nPlanKind;
    m_nRequestedPassCount = src.m_nRequestedPassCount;
    m_nFirstStandPassCount = src.m_nFirstStandPassCount;
    m_nPassCount = src.m_nPassCount;
    m_t3DTime = src.m_t3DTime;
    m_strStatus = src.m_strStatus;
    m_shrinkTable = src.m_shrinkTable;
    if (src.m_pGrenzabnahme)
        m_pGrenzabnahme = std::make_unique<CGrenzabnahme>(*src.m_pGrenzabnahme);
    if (src.m_pRollDimensions)
        m_pRollDimensions = std::make_unique<CWalzenabmessung>(*src.m_pRollDimensions);
    if (src.m_pStartingStock)
        m_pStartingStock = std::make_unique<CAusgangsmaterial>(*src.m_pStartingStock);
    if (src.m_pFinishedProduct)
        m_pFinishedProduct = std::make_unique<CFertigprodukt>(*src.m_pFinishedProduct);
    // A null row is copied as null rather than skipped, since the index of a row is its pass
    // number.
    for (const std::unique_ptr<CWalzprodukt>& row : src.m_passTable)
        m_passTable.push_back(row ? row->Clone() : nullptr);
    if (src.m_p3DProducts)
        m_p3DProducts = std::make_unique<CGroupList>(*src.m_p3DProducts);
    if (src.m_p3DSegments)
        m_p3DSegments = std::make_unique<CGroupList>(*src.m_p3DSegments);
    // The cloned rows still have to be tied to this plan, or they would not read roll values and
    // the stock's area factor from the copy. This runs after all parts are in place.
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
        if (row)
            row->LinkToPlan(this);
    if (m_pFinishedProduct)
        m_pFinishedProduct->LinkToPlan(this);
    return *this;
}

// ---- life cycle ----

void CKaliberplan::Clear()
{
    // Removes table, counts and 3D results first, then the parts. The plan kind, the requested
    // pass count, the first-stand pass count and the status text survive, so the next build can
    // still use them.
    Invalidate(1);
    m_pStartingStock.reset();
    m_pFinishedProduct.reset();
    m_pGrenzabnahme.reset();
    m_pRollDimensions.reset();
    m_3DOutput.clear();
}

void CKaliberplan::Invalidate(int reset)
{
    // Has to run before the table is emptied, because it walks the rows to free their geometry.
    Clear3DGroups();
    m_passTable.clear();
    m_bTableCalculated = 0;
    // With reset 0 the pass count, the shrink table and the has-plan flag stay, which leaves a
    // plan that has passes but no rows. Code that uses the pass count must therefore check the
    // table size too.
    if (reset) {
        m_shrinkTable.clear();
        m_nPassCount = 0;
        m_bHasPlan = 0;
    }
}

void CKaliberplan::Clear3DGroups()
{
    m_p3DProducts.reset();
    m_p3DSegments.reset();
    // The rows themselves stay with their calculated values; only their cached geometry goes, so
    // the 3D groups can be built again from the same table.
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
        if (row)
            row->FreeGeometry();
    m_3DOutput.clear();
    m_bHas3D = 0;
    m_b3DStale = 0;
}

int CKaliberplan::InitNew(CProfile& profile)
{
    // The order below matters: the stock's defaults must be loaded before its section is taken,
    // and the roll dimensions must exist before their gap is handed to the product.
    Clear();
    m_pGrenzabnahme = std::make_unique<CGrenzabnahme>();
    m_pGrenzabnahme->LoadDefaults(profile);
    m_pStartingStock = std::make_unique<CAusgangsmaterial>();
    m_pStartingStock->LoadStockDefaults(profile);
    m_pRollDimensions = LoadRollDimensionDefaults(profile);
    const SProductDefaults defaults = LoadProductDefaults(profile);
    m_pFinishedProduct = std::make_unique<CFertigprodukt>();
    m_pFinishedProduct->m_bHot = BYTE(defaults.hot);
    m_pFinishedProduct->LinkToPlan(this);
    const int kind = defaults.hot == 1 ? STOCK_SIZE_HOT_UNEXPANDED : STOCK_SIZE_LAST_PASS;
    const std::unique_ptr<CQuerschnitt> section = m_pStartingStock->GetCrossSection(kind);
    // Position 0 starts with length 0 and fillet radius 1; position 1 takes the stored length and
    // fillet radius. Both are given the same stock section.
    m_pFinishedProduct->AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, section.get()));
    m_pFinishedProduct->AddPosition(
        std::make_unique<CWalzposition>(defaults.length, defaults.filletRadius, section.get()));
    m_pFinishedProduct->SetRollGap(m_pRollDimensions->m_values[ROLL_GAP]);
    return 1;
}

int CKaliberplan::InitNew() { return InitNew(AfxGetProfile()); }

// ---- setters ----

int CKaliberplan::SetRollDimensions(const CWalzenabmessung& dims)
{
    // Equal dimensions return before anything is cleared, so confirming unchanged values keeps the
    // 3D results.
    if (m_pRollDimensions && m_pRollDimensions->Equals(dims))
        return 0;
    m_pRollDimensions = std::make_unique<CWalzenabmessung>(dims);
    Clear3DGroups();
    UpdateAfterRollChange();
    return 1;
}

// Adapts the existing rows instead of building a new table: align the positions, give the last
// pass the new hot values, redistribute what changed, trim, relink and recompute. The new product
// is stored even when there is no table to adapt.
int CKaliberplan::RebuildPassTable(const CFertigprodukt& product)
{
    if (m_pFinishedProduct && *m_pFinishedProduct == product)
        return 0;
    // A product size that is no usable number never reaches the table.
    if (!product.HasUsableValues())
        return 0;
    m_pFinishedProduct = std::make_unique<CFertigprodukt>(product);
    m_pFinishedProduct->LinkToPlan(this);
    m_pFinishedProduct->ComputeVolumes();
    if (m_passTable.empty() || m_nPassCount == 0)
        return 1;

    Clear3DGroups();
    // Must be cleared before the recalculation at the end, because Recalculate does nothing while
    // the table counts as calculated.
    m_bTableCalculated = 0;
    double e = 0.0, k = 0.0, loss = 0.0;
    if (m_pStartingStock)
        m_pStartingStock->GetParameters(e, k, loss);
    // The last pass is rolled hot, so it is compared with the product at hot size. With e = 0.012
    // and k = 0.010 the factor is 1.002; without a stock both are 0 and the factor is 1.
    const std::unique_ptr<CWalzprodukt> hot = m_pFinishedProduct->GetScaledCopy(1.0 + e - k);
    hot->LinkToPlan(this);
    CWalzprodukt& last = *m_passTable.back();
    const int count = hot->GetPositionCount();
    for (int i = 0; i < count; ++i) {
        if (last.GetPositionCount() == 0)
            break;
        // Finds which existing position resembles new position i most. If position 2 of five was
        // deleted, new position 2 matches old position 3, so a copy of 3 goes in at 2 in every row
        // and the table grows to six; the surplus at the end is cut after the loop. The search
        // start is clamped because the product may have more positions than the rows.
        const int j = last.FindBestMatch(*hot, i, std::min(i, last.GetPositionCount() - 1));
        if (j >= 0 && j != i) {
            for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
                row->InsertPosition(std::min(i, row->GetPositionCount()),
                                    std::make_unique<CWalzposition>(*row->GetPosition(j)));
        }
        if (i >= last.GetPositionCount())
            continue;
        CWalzposition& target = *last.GetPosition(i);
        const CWalzposition& source = *hot->GetPosition(i);
        // A position that did not change skips the copying and the redistribution.
        if (target.CountDifferences(source) == 0)
            continue;
        CQuerschnitt* hotSection = source.GetSection();
        if (!hotSection)
            continue;
        // Area, length and fillet radius are set before the shape changes, and the dimensions
        // after it, since those apply to the new shape.
        last.SetPositionValue(i, ID_NOMINAL_AREA, hotSection->m_dNominalArea);
        last.SetPositionValue(i, ID_LENGTH, source.m_dLength);
        last.SetPositionValue(i, ID_FILLET_RADIUS, source.m_dFilletRadius);
        target.ChangeShape(hotSection->m_nFlags);
        if (IsStraightSideShape(hotSection->m_nFlags)) {
            // The two dimensions are read from the fitted section, so the fit has to come first.
            hotSection->FitContour();
            last.SetPositionValue(i, ID_DIMENSION_1, hotSection->m_dDimension1);
            last.SetPositionValue(i, ID_DIMENSION_3, hotSection->m_dDimension3);
        }
        // Runs once the last pass holds its new area and shape, so that the reductions are spread
        // towards the new end values.
        DistributeReduction(i);
    }
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable) {
        if (row->GetPositionCount() > count)
            row->RemovePositions(count, row->GetPositionCount() - count);
        // Inserting and removing positions leaves links out of date, so they are renewed in every
        // row before volumes, areas and lengths are computed from them.
        row->LinkToPlan(this);
        row->LinkNeighbours();
    }
    ComputeVolumePasses();
    ComputeAreaPasses();
    ComputeLengthPasses();
    // Positions 0 and 1 take the stock's and the shrink table's values.
    constexpr int FIRST_DISTRIBUTED_POSITION = 2;
    for (int pos = FIRST_DISTRIBUTED_POSITION; pos < count; ++pos)
        ApplyReductionsAtPosition(pos);
    UpdateAfterRollChange();
    Recalculate();
    return 1;
}

void CKaliberplan::SetStartingMaterial(std::unique_ptr<CAusgangsmaterial> stock)
{
    Invalidate(1);
    m_pStartingStock = std::move(stock);
    if (!m_pFinishedProduct || !m_pStartingStock)
        return;
    const int kind = m_pFinishedProduct->m_bHot ? STOCK_SIZE_HOT_UNEXPANDED : STOCK_SIZE_LAST_PASS;
    // Only as many sections are replaced as the product has positions, two at most. Each position
    // receives a section of its own from a separate call.
    for (int i = 0; i < std::min(2, m_pFinishedProduct->GetPositionCount()); ++i)
        if (m_pFinishedProduct->GetPosition(i))
            m_pFinishedProduct->SetPositionSection(i, m_pStartingStock->GetCrossSection(kind));
    m_pFinishedProduct->LinkToPlan(this);
}

// Only swaps the table of limits; reductions already distributed stay as they are until something
// redistributes them.
void CKaliberplan::SetGrenzabnahme(std::unique_ptr<CGrenzabnahme> limits) { m_pGrenzabnahme = std::move(limits); }

void CKaliberplan::SetErstkontakt(int pass, const CErstkontakt& record)
{
    // Both bounds are needed: a plan can have a pass count while its table is empty. A pass
    // outside the range is ignored rather than raising an error.
    if (m_bHasPlan && pass >= 0 && pass <= m_nPassCount && size_t(pass) < m_passTable.size() && m_passTable[size_t(pass)])
        *m_passTable[size_t(pass)]->GetErstkontakt() = record;
}

void CKaliberplan::SetPassCount(int kind, int count)
{
    constexpr int KIND_ALWAYS_NEW = 1;
    // With 5 passes and kind 0 stored, asking for 7 with kind 0 keeps the table and only notes the
    // request, while asking for 7 with kind 1 discards it. Going from kind 2 to kind 0 discards it
    // even when the count stays 5; going from kind 1 to kind 2 with the count unchanged does not.
    if ((count != m_nPassCount && (kind != m_nPlanKind || kind == KIND_ALWAYS_NEW)) || (kind == 0 && m_nPlanKind != 0))
        Invalidate(1);
    m_nRequestedPassCount = count;
    m_nPlanKind = BYTE(kind);
}

void CKaliberplan::SetProcessMode(int m)
{
    if (m == m_nFirstStandPassCount)
        return;
    Invalidate(1);
    m_nFirstStandPassCount = WORD(m);
}

// ---- accessors ----

CWalzprodukt& CKaliberplan::GetRow(int pass) const
{
    if (pass < 0 || size_t(pass) >= m_passTable.size() || !m_passTable[size_t(pass)])
        AfxThrowInvalidArgException();
    return *m_passTable[size_t(pass)];
}

CWalzposition* CKaliberplan::GetPosition(int pass, int pos) const { return GetRow(pass).GetPosition(pos); }

double CKaliberplan::GetSectionArea(int pass, int pos) const
{
    // With a stock, pass 0 gives the same area for every position and does not touch the table, so
    // it also works before the table is built.
    if (pass == 0 && m_pStartingStock)
        return m_pStartingStock->GetArea(STOCK_SIZE_HOT);
    const CQuerschnitt* s = GetPosition(pass, pos)->GetSection();
    return s ? s->m_dNominalArea : 0.0;
}

int CKaliberplan::GetSectionFlags(int pass, int pos) const
{
    // The range follows the pass count, not the table size: a pass within the count but without a
    // row still raises the error in GetRow.
    if (pass < 0 || pass > m_nPassCount)
        return 0;
    const CQuerschnitt* s = GetPosition(pass, pos)->GetSection();
    return s ? s->m_nFlags : 0;
}

int CKaliberplan::GetSectionMode(int pass, int pos) const { return GetPositionMode(pass, pos, ID_OWN_COLLAR_RADII); }
int CKaliberplan::GetEdgeMode(int pass, int pos) const { return GetPositionMode(pass, pos, ID_OPTION_2); }
int CKaliberplan::GetAngleMode(int pass, int pos) const { return GetPositionMode(pass, pos, ID_OWN_FLANK_ANGLE); }

int CKaliberplan::GetPositionMode(int pass, int pos, int id) const { return GetPosition(pass, pos)->GetInt(id); }

double CKaliberplan::GetPositionAuxValue(int pass, int pos) const
{
    return GetPosition(pass, pos)->m_dStored[POSITION_STORED_AUX];
}

double CKaliberplan::GetPositionValue(int pass, int pos, int id) const { return GetPosition(pass, pos)->GetValue(id); }

double CKaliberplan::GetScaledPositionValue(int pass, int pos, int mode) const
{
    return pass == 0 || pos == 0 ? 0.0 : GetRow(pass).GetScaledTaper(pos, mode);
}

int CKaliberplan::SetScaledPositionValue(int pass, int pos, double x, int mode)
{
    return GetRow(pass).SetScaledTaper(pos, x, mode);
}

std::vector<double> CKaliberplan::GetValueAlongPasses(int pos) const
{
    std::vector<double> out;
    if (!m_bHasPlan)
        return out;
    out.push_back(0.0);
    for (int i = 1; i <= m_nPassCount; ++i)
        out.push_back(GetPosition(i, pos)->m_dReduction);
    return out;
}

double CKaliberplan::GetSectionExtent(int pass, int pos) const
{
    CQuerschnitt* s = GetPosition(pass, pos)->GetSection();
    if (!s)
        return 0.0;
    // The segment area is valid only once the contours exist. They are made on demand, so this
    // const query can change the section's cached state.
    s->EnsureContours();
    return s->m_dSegmentArea;
}

double CKaliberplan::GetSectionExtentRatio(int pass, int pos) const
{
    const CQuerschnitt* s = GetPosition(pass, pos)->GetSection();
    const double extent = GetSectionExtent(pass, pos);
    return s && s->m_dNominalArea != 0.0 ? extent / s->m_dNominalArea : 0.0;
}

double CKaliberplan::EvalSection(int pass, int pos, double (*fn)(CQuerschnitt*)) const
{
    // The section is passed on unchecked, so fn must cope with null for a position that has none.
    return fn(GetPosition(pass, pos)->GetSection());
}

double CKaliberplan::EvalSectionCode(int pass, int pos, double (*fn)(CQuerschnitt*, int), int code) const
{
    return fn(GetPosition(pass, pos)->GetSection(), code);
}

bool CKaliberplan::HasPassGroupChange(int pass, int pos) const
{
    constexpr int FIRST_PASS_POSITION = 2;
    if (pass <= 0 || pos < FIRST_PASS_POSITION)
        return false;
    // True at the pass where spread ends, for example when pass 3 has a shape with spread and pass
    // 4 one without; it is then true for pass 4 only.
    return HasSpread(GetSectionFlags(pass - 1, pos)) && !HasSpread(GetSectionFlags(pass, pos));
}

bool CKaliberplan::IsPositionEnabled(int pass, int pos) const
{
    return HasPassGroupChange(pass, pos) && GetPosition(pass, pos)->GetInt(ID_ENABLE) != 0;
}

int CKaliberplan::SetPositionValue(int pass, int pos, int id, double x)
{
    CWalzprodukt& row = GetRow(pass);
    const int accepted = row.SetPositionValue(pos, id, x);
    // Keeps area and reduction in step: with 2000 in the previous pass and x = 0.2 the nominal
    // area becomes 1600. The last pass is left out, so its area stays as set, and passes after
    // this one are not adjusted here.
    if (accepted && id == ID_REDUCTION && pass > 0 && pass < m_nPassCount) {
        const CQuerschnitt* previous = GetPosition(pass - 1, pos)->GetSection();
        if (previous)
            row.SetPositionValue(pos, ID_NOMINAL_AREA, (1.0 - x) * previous->m_dNominalArea);
    }
    return accepted;
}

double CKaliberplan::GetRollValue(int id) const
{
    if (!m_pRollDimensions)
        return 0.0;
    for (const SRollValueId& row : kRollValueIds)
        if (row.id == id)
            return m_pRollDimensions->m_values[size_t(row.index)];
    return 0.0;
}

double CKaliberplan::GetStockAreaFactor() const
{
    return m_pStartingStock ? m_pStartingStock->m_dAreaFactor : STOCK_AREA_FACTOR_DEFAULT;
}

CString CKaliberplan::GetPassName(int i) const
{
    if (i < 0 || size_t(i) >= m_passTable.size() || !m_passTable[size_t(i)])
        AfxThrowInvalidArgException();
    return m_passTable[size_t(i)]->GetName();
}

double CKaliberplan::GetPassExpansionFactor(int i) const
{
    double e = 0.0, k = 0.0, loss = 0.0;
    if (m_pStartingStock)
        m_pStartingStock->GetParameters(e, k, loss);
    // Without passes there is no shrink to spread over them.
    const double shrink = m_nPassCount > 0 ? double(i) * k / double(m_nPassCount) : 0.0;
    return 1.0 + e - shrink;
}

// Unlike SetStartingMaterial, this keeps the pass table and the product's sections, so the caller
// has to bring them up to date.
void CKaliberplan::SetStartingStock(std::unique_ptr<CAusgangsmaterial> stock) { m_pStartingStock = std::move(stock); }

void CKaliberplan::SetRollDimensionValues(std::unique_ptr<CWalzenabmessung> dims)
{
    m_pRollDimensions = std::move(dims);
}

// Free functions need only a declaration of the plan class, so code that reads a plan value
// through them does not depend on the full class definition.
double GetPlanRollValue(const CKaliberplan& plan, int id) { return plan.GetRollValue(id); }

double GetPlanStockAreaFactor(const CKaliberplan& plan) { return plan.GetStockAreaFactor(); }

// ---- stands, names and shrink ----

int CKaliberplan::GetStandIndex(int pass) const
{
    const int m = m_nFirstStandPassCount;
    if (pass <= 0)
        return -1;
    if (pass == 1)
        return 0;
    // With m = 3, pass 1 has stand 0, passes 2 and 3 have none, and pass 4 gets 4 - 3 = 1. With m
    // = 0, pass 4 gets 3. From the fifth stand on, passes share index 4.
    if ((m == FIRST_STAND_TWO && pass <= FIRST_STAND_TWO) || (m == FIRST_STAND_THREE && pass <= FIRST_STAND_THREE))
        return -1;
    const int s = m == FIRST_STAND_TWO ? pass - FIRST_STAND_TWO : m == FIRST_STAND_THREE ? pass - FIRST_STAND_THREE : pass - 1;
    return std::min(s, PLAN_LAST_STAND);
}

bool CKaliberplan::CheckIndex(int pass) const { return GetStandIndex(pass) >= 0; }

void CKaliberplan::NamePasses()
{
    const int m = m_nFirstStandPassCount;
    for (size_t row = 0; row < m_passTable.size(); ++row) {
        CWalzprodukt* product = m_passTable[row].get();
        if (!product)
            continue;
        const int i = int(row);
        // Gives -1 for the stock, so its name becomes "0". With m = 2 the rows are named 0, 1a,
        // 1b, 2, 3; with m = 0 they are 0, 1, 2, 3. Unlike GetStandIndex, this gives all
        // first-stand passes stand 0 and has no upper limit.
        const int s = i == 0 ? -1 : m == 0 ? i - 1 : i <= m ? 0 : i - m;
        std::string name;
        // Letters run out after 26 passes, so a 27th pass of the first stand is called "1.27".
        if (m > 0 && s == 0)
            name = i <= PASS_LETTERS ? "1" + std::string(1, char('a' + i - 1)) : "1." + std::to_string(i);
        else
            name = std::to_string(s + 1);
        product->SetName(name.c_str());
        product->m_nPassIndex = i;
        product->m_nStandIndex = s;
    }
}

void CKaliberplan::ComputeShrinkTable()
{
    double e = 0.0, k = 0.0, loss = 0.0;
    if (m_pStartingStock)
        m_pStartingStock->GetParameters(e, k, loss);
    const int n = m_nPassCount;
    const double a = 1.0 + e;
    m_shrinkTable.assign(size_t(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        // The ratio of linear size after and before pass i; squaring it turns it into an area
        // ratio. With e = 0.01, k = 0.02 and 2 passes, pass 1 gives 1 - (1.00 / 1.01)² = 0.0197.
        // With no passes the loop does not run, so nothing is divided by zero.
        const double ratio = (a - i * k / n) / (a - (i - 1) * k / n);
        m_shrinkTable[size_t(i)] = 1.0 - ratio * ratio;
    }
}

// ---- archive ----

void CKaliberplan::Serialize(CArchive& ar)
{
    // Set ahead of both branches, because writing and reading the roll dimensions must use the
    // same layout.
    SetRollDimensionArchiveMode(ROLL_ARCHIVE_DOCUMENT);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pStartingStock.get());
        ar.WriteObject(m_pFinishedProduct.get());
        ar.WriteObject(m_pGrenzabnahme.get());
        ar.WriteObject(m_pRollDimensions.get());
        ar << m_bHasPlan;
        // Without a plan the record ends after this byte, and the loading half likewise reads
        // nothing more.
        if (!m_bHasPlan)
            return;
        ar << m_bTableCalculated << m_bHas3D << m_nPassCount << m_nPlanKind << m_nRequestedPassCount
           << m_nFirstStandPassCount;
        // Rows that are not calculated are not stored; after loading, such a plan has its counts
        // but an empty table.
        if (m_bTableCalculated) {
            // The rows as one object array that does not own them.
            CObArray table;
            for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
                table.Add(row.get());
            ar.WriteObject(&table);
        }
        if (m_bHas3D) {
            ar << LONGLONG(m_t3DTime);
            ar.WriteObject(m_p3DProducts.get());
            ar.WriteObject(m_p3DSegments.get());
        }
        return;
    }

    // Everything is read and checked before the plan changes.
    std::unique_ptr<CAusgangsmaterial> stock = ReadOwned<CAusgangsmaterial>(ar, RUNTIME_CLASS(CAusgangsmaterial));
    std::unique_ptr<CFertigprodukt> product = ReadOwned<CFertigprodukt>(ar, RUNTIME_CLASS(CFertigprodukt));
    std::unique_ptr<CGrenzabnahme> limits = ReadOwned<CGrenzabnahme>(ar, RUNTIME_CLASS(CGrenzabnahme));
    std::unique_ptr<CWalzenabmessung> dims = ReadOwned<CWalzenabmessung>(ar, RUNTIME_CLASS(CWalzenabmessung));
    BYTE hasPlan = 0, tableCalculated = 0, has3D = 0, kind = 0;
    WORD n = 0, m = 0;
    int requested = PLAN_DEFAULT_PASS_COUNT;
    LONGLONG time3D = 0;
    std::vector<std::unique_ptr<CWalzprodukt>> table;
    std::unique_ptr<CGroupList> products3D, segments3D;
    ar >> hasPlan;
    if (hasPlan) {
        // The order and the types must match the stored sequence exactly, since the archive holds
        // no field names.
        ar >> tableCalculated >> has3D >> n >> kind >> requested >> m;
        // A first stand of more passes than the plan has names rows that
        // do not exist.
        if (m > n)
            AfxThrowArchiveException(CArchiveException::genericException);
        if (tableCalculated) {
            table = ReadPassTable(ar);
            // Without a finished product the expected count is -1, which no row can have, so a
            // table that comes without its product is refused.
            const int positions = product ? product->GetPositionCount() : -1;
            if (table.size() != size_t(n) + 1)
                AfxThrowArchiveException(CArchiveException::genericException);
            for (const std::unique_ptr<CWalzprodukt>& row : table)
                if (!row || row->GetPositionCount() != positions)
                    AfxThrowArchiveException(CArchiveException::genericException);
        }
        if (has3D) {
            ar >> time3D;
            products3D = ReadOwned<CGroupList>(ar, RUNTIME_CLASS(CGroupList));
            segments3D = ReadOwned<CGroupList>(ar, RUNTIME_CLASS(CGroupList));
        }
    }

    // From here on the checked parts replace the old ones. An exception raised earlier leaves the
    // plan untouched, and the local pointers free whatever had been read.
    m_pStartingStock = std::move(stock);
    m_pFinishedProduct = std::move(product);
    m_pGrenzabnahme = std::move(limits);
    m_pRollDimensions = std::move(dims);
    m_bHasPlan = hasPlan ? 1 : 0;
    m_bTableCalculated = tableCalculated && hasPlan ? 1 : 0;
    m_bHas3D = has3D && hasPlan ? 1 : 0;
    m_nPassCount = hasPlan ? n : 0;
    m_nPlanKind = hasPlan ? kind : 0;
    m_nRequestedPassCount = hasPlan ? requested : PLAN_DEFAULT_PASS_COUNT;
    m_nFirstStandPassCount = hasPlan ? m : 0;
    m_t3DTime = time3D;
    m_passTable = std::move(table);
    // Not stored in the archive; it is worked out again below from the loaded stock and pass
    // count.
    m_shrinkTable.clear();
    m_p3DProducts = std::move(products3D);
    m_p3DSegments = std::move(segments3D);

    if (m_pFinishedProduct) {
        // The plan's roll dimensions take precedence over any gap the product was stored with, so
        // the two agree after loading.
        if (m_pRollDimensions)
            m_pFinishedProduct->SetRollGap(m_pRollDimensions->m_values[ROLL_GAP]);
        if (m_pFinishedProduct->GetPositionCount() > 0 && m_pFinishedProduct->GetPosition(0))
            m_pFinishedProduct->SetPositionValue(0, ID_FILLET_RADIUS, 0.0);
    }
    if (m_bHasPlan) {
        ComputeShrinkTable();
        if (!m_passTable.empty()) {
            // Naming also sets each row's pass and stand index, and the link gives access to this
            // plan; both are done before the roll dimensions are applied.
            NamePasses();
            for (const std::unique_ptr<CWalzprodukt>& row : m_passTable) {
                row->LinkToPlan(this);
                row->ApplyRollDimensions();
            }
        }
    }
    if (m_pFinishedProduct)
        m_pFinishedProduct->LinkToPlan(this);
    for (const std::unique_ptr<CWalzprodukt>& row : m_passTable)
        row->LinkToPlan(this);
    // Comes last because it needs the finished, linked rows, and it can drop the 3D results again
    // when the groups do not fit them.
    if (m_bHas3D)
        RestoreGeometryCaches();
}

// ---- table queries ----

int CKaliberplan::GetLastPassIndex() const
{
    if (!m_bHasPlan)
        return 0;
    // Further passes of the first stand do not count separately: 8 passes with m = 3 give 6, and
    // with m = 2 they give 7.
    if (m_nFirstStandPassCount == FIRST_STAND_TWO)
        return m_nPassCount - 1;
    if (m_nFirstStandPassCount == FIRST_STAND_THREE)
        return m_nPassCount - 2;
    return m_nPassCount;
}

int CKaliberplan::CountTemplatePasses() const
{
    if (!m_bHasPlan)
        return 0;
    // An empty table counts as having no such sections, so the result is then just the last pass
    // index.
    const bool flagged = !m_passTable.empty() && m_passTable.back() && m_passTable.back()->HasSectionFlags();
    return GetLastPassIndex() + (flagged ? 1 : 0);
}
