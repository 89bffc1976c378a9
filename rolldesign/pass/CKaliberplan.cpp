#include "CKaliberplan.h"

#include "AreaFormulas.h"
#include "CQuerschnitt.h"
#include "ParameterIds.h"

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

void CKaliberplan::SetStartingStock(std::unique_ptr<CAusgangsmaterial> stock) { m_pStartingStock = std::move(stock); }

void CKaliberplan::SetRollDimensionValues(std::unique_ptr<CWalzenabmessung> dims)
{
    m_pRollDimensions = std::move(dims);
}

double GetPlanRollValue(const CKaliberplan& plan, int id) { return plan.GetRollValue(id); }

double GetPlanStockAreaFactor(const CKaliberplan& plan) { return plan.GetStockAreaFactor(); }
