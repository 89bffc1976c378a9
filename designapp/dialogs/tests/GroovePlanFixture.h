// Pass plans for the groove editor's tests: square stock of 60 rolled to
// rounds in n passes, positions 0 and 1 of the stock's section and one
// round position for each area fraction, optionally with coupled passes.
#pragma once

#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzposition.h"

#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <memory>
#include <vector>

namespace groove_test {

constexpr double kStockSize = 60.0;
constexpr double kCollarRadius = 4.0;

// Returns a calculated plan that belongs to the caller, or null when the pass table can't be
// built. The finished product gets two positions plus one for each entry of fractions, in the
// vector's order, so {0.8, 0.6} makes four.
inline std::unique_ptr<CKaliberplan> RoundPlan(int passes, const std::vector<double>& fractions, int coupled = 0)
{
    auto plan = std::make_unique<CKaliberplan>();
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = SECTION_SQUARE;
    stock->m_dSize = kStockSize;
    stock->SetParameters(0.015, 0.0015, 0.0);
    // Section and area are read before the stock is moved into the plan, because the local pointer
    // is null after the move.
    const std::unique_ptr<CQuerschnitt> stockSection = stock->GetCrossSection(STOCK_SIZE_LAST_PASS);
    const double area = stock->GetArea(STOCK_SIZE_HOT);
    plan->SetStartingStock(std::move(stock));
    auto dims = std::make_unique<CWalzenabmessung>();
    auto& d = dims->m_values;
    d[ROLL_DIAMETER] = 300.0;
    d[ROLL_BORE_DIAMETER] = 100.0;
    d[ROLL_ENTRY_EDGE_RADIUS] = 5.0;
    d[ROLL_GAP] = 3.0;
    d[ROLL_COLLAR_RADIUS] = kCollarRadius;
    d[ROLL_MIN_CAP_RADIUS] = 2.0;
    // The values of the stands lie in consecutive slots, counted from the index of the first
    // stand.
    for (int s = 0; s < ROLL_STAND_COUNT; ++s) {
        d[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 120.0;
        d[size_t(ROLL_SEGMENT_ANGLE_1 + s)] = 60.0;
    }
    plan->SetRollDimensionValues(std::move(dims));
    PlanFields(*plan).m_pGrenzabnahme = std::make_unique<CGrenzabnahme>();
    PlanFields(*plan).m_pFinishedProduct = std::make_unique<CFertigprodukt>();
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, stockSection.get()));
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(30.0, 3.0, stockSection.get()));
    for (double f : fractions) {
        // A fraction refers to the hot area of the stock, so 0.5 makes a circle with half that
        // area.
        const CKreis round(f * area);
        plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &round));
    }
    plan->GetFinishedProduct()->LinkToPlan(plan.get());
    PlanFields(*plan).m_nRequestedPassCount = passes;
    // The cast wraps outside 0 to 65535: -1 would become 65535.
    PlanFields(*plan).m_nFirstStandPassCount = WORD(coupled);
    // Any answer but 1 drops the plan, so a test must check for null before it uses the result.
    if (plan->BuildPassTable() != 1)
        return nullptr;
    plan->Recalculate();
    return plan;
}

// The bytes of the plan's own record.
inline std::vector<BYTE> PlanBytes(CKaliberplan& plan)
{
    CMemFile file;
    {
        // The archive buffers its output. It is closed before Detach takes the bytes, or the end
        // of the record could be missing.
        CArchive ar(&file, CArchive::store);
        plan.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

} // namespace groove_test
