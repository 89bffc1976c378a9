// Small pass plans for the template tests: rows of round sections with
// their stations, and a grooved roll surface of revolution put into the
// rows' geometry cache for the side codes.
#pragma once

#include <gtest/gtest.h>

#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CCseg.h"
#include "geometry/primitives/CLine.h"
#include "geometry/surfaces/CBezSurf.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CQuerschnitt.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <memory>
#include <vector>

namespace templates_test {

// Roll values of every row.
constexpr double kRollDiameter = 400.0;
constexpr double kBoreDiameter = 300.0;
constexpr double kRollGap = 4.0;
constexpr double kSegmentWidth = 80.0;
// The groove of the synthetic roll surface (depths below the roll radius):
// collar at depth 1 from z = -15 to -12, flank to (-5, depth 6), bottom to
// (0, depth 7).
constexpr double kCollarDepth = 1.0;
constexpr double kGrooveDepth = 7.0;

// The roll surface: the groove profile in the plane x = 0 (y the distance
// from the roll axis, z along it) turned about the z axis over the
// segment, so that the station angle (from +y towards +x) runs from 0 to
// the segment angle with v.
inline std::unique_ptr<CBezSurf> RollSurface(double segmentAngleRad)
{
    const double R = kRollDiameter / 2.0;
    CVertexArray profile;
    profile.Add(CVertex(0.0, R - kCollarDepth, -15.0));
    profile.Add(CVertex(0.0, R - kCollarDepth, -12.0));
    profile.Add(CVertex(0.0, R - 6.0, -5.0));
    profile.Add(CVertex(0.0, R - kGrooveDepth, 0.0));
    const CCseg chain(profile);
    const CRevolveAxis axis(CLine(ORIGIN, CVektor(0.0, 0.0, -1.0)), 0.0, segmentAngleRad,
                            CRevolveAxis::U_ALONG_PROFILE);
    return std::make_unique<CBezSurf>(chain, axis, CString("Roll"));
}

struct SRowLayout {
    std::vector<double> areas;     // section areas of positions 0 .. m - 1
    std::vector<double> stations;  // stations (radians) of positions 0 .. m - 1
    double segmentAngleDeg = 30.0;
    int flagged = 0;               // give the last position the corner-profile flag
};

// A plan of `passes` passes whose rows all follow the layout; every pass gets
// templates (no coupled first-stand passes).
inline std::unique_ptr<CKaliberplan> MakePlan(int passes, const SRowLayout& layout)
{
    auto plan = std::make_unique<CKaliberplan>();
    auto stock = std::make_unique<CAusgangsmaterial>();
    stock->m_nKind = SECTION_SQUARE;
    stock->m_dSize = 60.0;
    plan->SetStartingStock(std::move(stock));
    auto dims = std::make_unique<CWalzenabmessung>();
    for (int i = 0; i < ROLL_VALUE_COUNT; ++i)
        dims->m_values[size_t(i)] = 10.0 + i;
    plan->SetRollDimensionValues(std::move(dims));
    PlanFields(*plan).m_pGrenzabnahme = std::make_unique<CGrenzabnahme>();
    PlanFields(*plan).m_pFinishedProduct = std::make_unique<CFertigprodukt>();
    for (size_t i = 0; i < layout.areas.size(); ++i) {
        const CKreis round(layout.areas[i]);
        plan->GetFinishedProduct()->AddPosition(std::make_unique<CWalzposition>(i == 0 ? 0.0 : 20.0, 3.0, &round));
    }
    PlanFields(*plan).m_bHasPlan = 1;
    PlanFields(*plan).m_bTableCalculated = 1;
    PlanFields(*plan).m_nPassCount = WORD(passes);
    PlanFields(*plan).m_nFirstStandPassCount = 0;
    PlanFields(*plan).m_nPlanKind = 2;
    PlanFields(*plan).m_nRequestedPassCount = passes;
    const std::unique_ptr<CBezSurf> surface = RollSurface(DegToRad(layout.segmentAngleDeg));
    for (int row = 0; row <= passes; ++row) {
        auto product = std::make_unique<CWalzprodukt>();
        for (size_t i = 0; i < layout.areas.size(); ++i) {
            const CKreis round(layout.areas[i]);
            product->AddPosition(std::make_unique<CWalzposition>(i == 0 ? 0.0 : 20.0, 3.0, &round));
        }
        PlanFields(*plan).m_passTable.push_back(std::move(product));
    }
    for (int row = 0; row <= passes; ++row) {
        CWalzprodukt& product = plan->GetRow(row);
        product.LinkToPlan(plan.get());
        product.m_nPassIndex = row;
        product.m_nStandIndex = row - 1;
        product.m_dSegmentWidth = kSegmentWidth;
        product.m_dSegmentAngle = layout.segmentAngleDeg;
        product.m_dRollDiameter = kRollDiameter;
        product.m_dBoreDiameter = kBoreDiameter;
        product.m_dRollGap = kRollGap;
        for (size_t i = 0; i < layout.stations.size() && int(i) < product.GetPositionCount(); ++i)
            product.GetPosition(int(i))->m_dValue16957 = layout.stations[i];
        if (layout.flagged)
            product.GetPosition(product.GetPositionCount() - 1)->GetSection()->m_nFlags |= 0x080;
        product.SetCachedGeometry(0x46, *surface);
        product.SetCachedGeometry(0x4A, *surface);
    }
    return plan;
}

} // namespace templates_test
