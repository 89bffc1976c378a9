// Plans and rows for the tests of the 3D surfaces and output groups: a
// calculated plan of square stock rolled to rounds, and single rows of
// given sections linked to a plan with roll dimensions.
#pragma once

#include <gtest/gtest.h>

#include "CKaliberplan.h"
#include "ParameterIds.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPatch.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace plan3d_test {

constexpr double kStockSize = 60.0;
constexpr double kRollDiameter = 300.0;
constexpr double kBoreDiameter = 100.0;

// Roll dimensions of the tests: rolls of 300, bore 100, segment angle 60
// degrees and width 120 for every stand, the given entry edge radius.
inline std::unique_ptr<CWalzenabmessung> RollDimensions(double entryEdge)
{
    auto dims = std::make_unique<CWalzenabmessung>();
    auto& d = dims->m_values;
    d[ROLL_DIAMETER] = kRollDiameter;
    d[ROLL_BORE_DIAMETER] = kBoreDiameter;
    d[ROLL_ENTRY_EDGE_RADIUS] = entryEdge;
    d[ROLL_GAP] = 3.0;
    d[ROLL_COLLAR_RADIUS] = 4.0;
    d[ROLL_MIN_CAP_RADIUS] = 2.0;
    for (int s = 0; s < ROLL_STAND_COUNT; ++s) {
        d[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = 120.0;
        d[size_t(ROLL_SEGMENT_ANGLE_1 + s)] = 60.0;
    }
    return dims;
}

// Square stock of 60 rolled in n passes to a round product whose positions
// from 2 on have the given fractions of the stock's area; built, not yet
// calculated when calculate is false.
inline std::unique_ptr<CKaliberplan> RoundPlan(int n, const std::vector<double>& fractions, double entryEdge = 5.0,
                                               bool calculate = true)
{
    auto plan = std::make_unique<CKaliberplan>();
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = SECTION_SQUARE;
    stock->m_dSize = kStockSize;
    stock->SetParameters(0.015, 0.0015, 0.0);
    const std::unique_ptr<CQuerschnitt> stockSection = stock->GetCrossSection(STOCK_SIZE_LAST_PASS);
    const double area = stock->GetArea(STOCK_SIZE_HOT);
    plan->SetStartingStock(std::move(stock));
    plan->SetRollDimensionValues(RollDimensions(entryEdge));
    PlanFields(*plan).m_pGrenzabnahme = std::make_unique<CGrenzabnahme>();
    PlanFields(*plan).m_pFinishedProduct = std::make_unique<CFertigprodukt>();
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, stockSection.get()));
    plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(30.0, 3.0, stockSection.get()));
    for (double f : fractions) {
        const CKreis round(f * area);
        plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(40.0, 3.0, &round));
    }
    plan->GetFinishedProduct()->LinkToPlan(plan.get());
    PlanFields(*plan).m_nRequestedPassCount = n;
    if (calculate) {
        EXPECT_EQ(plan->BuildPassTable(), 1);
        plan->Recalculate();
        plan->ApplyRollDimensionsToRows();
    }
    return plan;
}

// A plan with stock and roll dimensions only, for rows built by the tests.
struct SRowPlan {
    CKaliberplan plan;
    explicit SRowPlan(double entryEdge = 5.0)
    {
        auto stock = std::make_unique<CAusgangsmaterial>();
        stock->m_nKind = SECTION_SQUARE;
        stock->m_dSize = kStockSize;
        plan.SetStartingStock(std::move(stock));
        plan.SetRollDimensionValues(RollDimensions(entryEdge));
    }
    // A row of positions with the given lengths and round sections of the
    // given areas, linked to the plan, with the roll values of stand 0.
    std::unique_ptr<CWalzprodukt> Row(const std::vector<double>& lengths, const std::vector<double>& areas,
                                      double radius = 3.0)
    {
        auto row = std::make_unique<CWalzprodukt>();
        row->LinkToPlan(&plan);
        for (size_t i = 0; i < lengths.size(); ++i) {
            const CKreis round(areas[i]);
            row->AddPosition(std::make_unique<CWalzposition>(lengths[i], radius, &round));
        }
        row->m_nStandIndex = 0;
        row->ApplyRollDimensions();
        return row;
    }
};

inline const CBezSurf* Surface(CGeo* geo)
{
    return geo && geo->IsBezSurf() ? static_cast<const CBezSurf*>(geo) : nullptr;
}

// Calls fn on every control point of the surface.
inline void ForEachControlPoint(const CBezSurf& s, const std::function<void(const CVertex&)>& fn)
{
    for (int i = 0; i < s.m_PatchCount; ++i) {
        const CPatch* p = s.GetPatch(i);
        for (int r = 0; r < p->GetCountV(); ++r)
            for (int c = 0; c < p->GetCountU(); ++c)
                fn(p->GetControlPoint(c, r));
    }
}

// Points of the surface on a grid of (k + 1) x (k + 1) parameters.
inline std::vector<CVertex> SamplePoints(const CBezSurf& s, int k)
{
    std::vector<CVertex> points;
    for (int i = 0; i <= k; ++i)
        for (int j = 0; j <= k; ++j) {
            const double u = s.m_KnotsU.GetStartParam() + (s.m_KnotsU.GetEndParam() - s.m_KnotsU.GetStartParam()) * i / k;
            const double v = s.m_KnotsV.GetStartParam() + (s.m_KnotsV.GetEndParam() - s.m_KnotsV.GetStartParam()) * j / k;
            points.push_back(s.PointAt(u, v));
        }
    return points;
}

// The edge v = v start (or v end) sampled at k + 1 points.
inline std::vector<CVertex> EdgePoints(const CBezSurf& s, bool atEnd, int k)
{
    std::vector<CVertex> points;
    const double v = atEnd ? s.m_KnotsV.GetEndParam() : s.m_KnotsV.GetStartParam();
    for (int i = 0; i <= k; ++i)
        points.push_back(
            s.PointAt(s.m_KnotsU.GetStartParam() + (s.m_KnotsU.GetEndParam() - s.m_KnotsU.GetStartParam()) * i / k, v));
    return points;
}

} // namespace plan3d_test
