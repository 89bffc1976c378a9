#include "CKaliberplan.h"

#include "AreaFormulas.h"
#include "CQuerschnitt.h"
#include "ParameterIds.h"
#include "platform/Exceptions.h"

namespace {

// Parameter ids that name a roll value, and the value's index.
struct SRollValueId {
    int id;
    int index;
};
constexpr SRollValueId kRollValueIds[] = {
    {ID_ROLL_DIAMETER, ROLL_DIAMETER},
    {ID_ROLL_GAP, ROLL_GAP},
    {ID_COLLAR_RADIUS, ROLL_COLLAR_RADIUS},
    {ID_CAP_FILLET_RADIUS, ROLL_CAP_FILLET_RADIUS},
};

} // namespace

CKaliberplan::CKaliberplan() : m_strStatus(" ") {}

CKaliberplan::~CKaliberplan() = default;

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

void CKaliberplan::SetStartingStock(std::unique_ptr<CAusgangsmaterial> stock) { m_pStartingStock = std::move(stock); }

void CKaliberplan::SetRollDimensionValues(std::unique_ptr<CWalzenabmessung> dims)
{
    m_pRollDimensions = std::move(dims);
}

double GetPlanRollValue(const CKaliberplan& plan, int id) { return plan.GetRollValue(id); }

double GetPlanStockAreaFactor(const CKaliberplan& plan) { return plan.GetStockAreaFactor(); }
