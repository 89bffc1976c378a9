// The pass schedule of one design document: the root of the pass design
// model. It owns the starting stock, the limit reductions and the roll
// dimensions; the groove cross-sections of its positions read the roll
// values and the stock's area factor through it.
//
// The fields are kept in the order of the model (flags, counts, status
// text, then the owned objects); the pass table, the finished product and
// the 3D groups come with the pass table.
#pragma once

#include "CAusgangsmaterial.h"
#include "CGrenzabnahme.h"
#include "CWalzenabmessung.h"
#include "platform/CObject.h"
#include "platform/CString.h"

#include <cstdint>
#include <memory>

// Passes asked for by a new plan.
inline constexpr int PLAN_DEFAULT_PASS_COUNT = 5;

class CKaliberplan : public CObject {
public:
    // All flags 0, requested pass count 5, counts 0, status text " ", no
    // owned objects.
    CKaliberplan();
    ~CKaliberplan() override;
    CKaliberplan(const CKaliberplan&) = delete;
    CKaliberplan& operator=(const CKaliberplan&) = delete;

    // The roll value of a parameter id: roll diameter (16912), roll gap
    // (16911), collar radius (16860), cap fillet radius (16939); 0 for any
    // other id and while the plan has no roll dimensions.
    double GetRollValue(int id) const;
    // The starting stock's area factor; the default without a stock.
    double GetStockAreaFactor() const;

    // Take ownership of a new part (the old one is deleted).
    void SetStartingStock(std::unique_ptr<CAusgangsmaterial> stock);
    void SetRollDimensionValues(std::unique_ptr<CWalzenabmessung> dims);
    CAusgangsmaterial* GetStartingStock() const { return m_pStartingStock.get(); }
    CWalzenabmessung* GetRollDimensions() const { return m_pRollDimensions.get(); }

    BYTE m_bHasPlan = 0;
    BYTE m_bTableCalculated = 0;
    BYTE m_bHas3D = 0;
    BYTE m_nPlanKind = 0;
    int m_nRequestedPassCount = PLAN_DEFAULT_PASS_COUNT;
    WORD m_nFirstStandPassCount = 0;
    WORD m_nPassCount = 0;
    std::int64_t m_t3DTime = 0;
    CString m_strStatus;
    std::unique_ptr<CAusgangsmaterial> m_pStartingStock;
    std::unique_ptr<CGrenzabnahme> m_pGrenzabnahme;
    std::unique_ptr<CWalzenabmessung> m_pRollDimensions;
};
