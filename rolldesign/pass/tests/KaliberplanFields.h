// The fields of a pass plan for tests that put a plan together in a state
// that no command reaches in one step (a pass table set row by row, a flag
// set by hand) or look at a field that no caller reads. The plan names this
// class its friend; the code of the programs goes through the plan's
// methods.
#pragma once

#include "rolldesign/pass/tests/KaliberplanFields.h"
#include "rolldesign/pass/CKaliberplan.h"

class CKaliberplanFields {
public:
    explicit CKaliberplanFields(CKaliberplan& plan)
        : m_bHasPlan(plan.m_bHasPlan), m_bTableCalculated(plan.m_bTableCalculated), m_bHas3D(plan.m_bHas3D),
          m_bBusy(plan.m_bBusy), m_bCancelled(plan.m_bCancelled), m_nPlanKind(plan.m_nPlanKind),
          m_nRequestedPassCount(plan.m_nRequestedPassCount), m_nFirstStandPassCount(plan.m_nFirstStandPassCount),
          m_nPassCount(plan.m_nPassCount), m_t3DTime(plan.m_t3DTime), m_strStatus(plan.m_strStatus),
          m_pStartingStock(plan.m_pStartingStock), m_passTable(plan.m_passTable), m_shrinkTable(plan.m_shrinkTable),
          m_p3DProducts(plan.m_p3DProducts), m_p3DSegments(plan.m_p3DSegments), m_3DOutput(plan.m_3DOutput),
          m_pCheckResult(plan.m_pCheckResult), m_pFinishedProduct(plan.m_pFinishedProduct),
          m_pGrenzabnahme(plan.m_pGrenzabnahme), m_pRollDimensions(plan.m_pRollDimensions)
    {
    }

    BYTE& m_bHasPlan;
    BYTE& m_bTableCalculated;
    BYTE& m_bHas3D;
    BYTE& m_bBusy;
    BYTE& m_bCancelled;
    BYTE& m_nPlanKind;
    int& m_nRequestedPassCount;
    WORD& m_nFirstStandPassCount;
    WORD& m_nPassCount;
    std::int64_t& m_t3DTime;
    CString& m_strStatus;
    std::unique_ptr<CAusgangsmaterial>& m_pStartingStock;
    std::vector<std::unique_ptr<CWalzprodukt>>& m_passTable;
    std::vector<double>& m_shrinkTable;
    std::unique_ptr<CGroupList>& m_p3DProducts;
    std::unique_ptr<CGroupList>& m_p3DSegments;
    std::vector<std::unique_ptr<CObject>>& m_3DOutput;
    std::unique_ptr<CVertexMatrix>& m_pCheckResult;
    std::unique_ptr<CFertigprodukt>& m_pFinishedProduct;
    std::unique_ptr<CGrenzabnahme>& m_pGrenzabnahme;
    std::unique_ptr<CWalzenabmessung>& m_pRollDimensions;
};

// The fields of a plan: PlanFields(plan).m_bHas3D = 1.
inline CKaliberplanFields PlanFields(CKaliberplan& plan) { return CKaliberplanFields(plan); }
