// A seeded sweep of every section code over areas of 30 to 50,000 mm² and
// the ratios a plan can give: each fitted product contour is a simple
// quarter outline right of the y axis and above the x axis whose section
// has the nominal area, or the section is refused.
#include <gtest/gtest.h>

#include "GrooveTestSupport.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/curves/CCircle.h"

#include <cmath>
#include <algorithm>
#include <random>
#include <vector>

using namespace groove_test;

namespace {

constexpr double kMinArea = 30.0;
constexpr double kMaxArea = 50000.0;
constexpr double kAreaRelTol = 1e-6;

double RatioFloor(int type) { return type == SECTION_BOX ? 0.1 : 1.001; }
double RatioCeiling(int type) { return type == SECTION_BOX ? 10.0 : 6.0; }

// The side profile of a square of half height H as a designer would give
// it: a flat (1), an arch (2, through T alone or with a radius of its own)
// or a crown (3) in the upper half, and a re-rounded corner (4). (Lower
// flats cut most of the square away, and the area then jumps where the
// profile stops fitting; the band of arches is a test of its own.)
void DrawProfile(std::mt19937& rng, double H, int& kind, double p[SIDE_PROFILE_PARAMS_PER_SIDE])
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    kind = 1 + int(unit(rng) * 4.0);
    std::fill(p, p + SIDE_PROFILE_PARAMS_PER_SIDE, 0.0);
    switch (kind) {
    case 1: p[0] = (0.5 + 0.49 * unit(rng)) * H; break;
    case 2:
        p[0] = (0.6 + 0.39 * unit(rng)) * H;
        if (unit(rng) < 0.5)
            p[2] = (1.0 + 2.0 * unit(rng)) * H;
        break;
    case 3:
        p[0] = (0.5 + 0.45 * unit(rng)) * H;
        p[1] = p[0] + unit(rng) * (H - p[0]);
        p[3] = (1.0 + 2.0 * unit(rng)) * H;
        p[4] = 0.3 * unit(rng) * H;
        break;
    default: p[3] = unit(rng) * H; break;
    }
}

} // namespace

TEST(ContourSweep, EveryCodeIsSimpleRightOfTheAxisAndOfItsArea)
{
    // Roll gap 3, collar radius 3, cap fillet 5.1; caps and flanks as the
    // roll dimensions' defaults give them.
    SPlan p(3.0, 3.0, 5.1);
    std::mt19937 rng(75);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto logUniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(rng)); };
    constexpr int kCasesPerCode = 40;
    int fitted = 0;
    for (int index = 1; index < SECTION_CODE_COUNT; ++index) {
        const int code = kSectionCodes[size_t(index)];
        const int type = SectionType(code);
        for (int k = 0; k < kCasesPerCode; ++k) {
            // The ends of the ranges first, then random values.
            const double area = k < 2 ? (k == 0 ? kMinArea : kMaxArea) : logUniform(kMinArea, kMaxArea);
            const double ratio = !HasSpread(type) ? 1.0
                                 : k < 2          ? (k == 0 ? RatioFloor(type) : RatioCeiling(type))
                                                  : logUniform(RatioFloor(type), RatioCeiling(type));
            std::unique_ptr<CQuerschnitt> s(CreateCrossSection(code, area, ratio));
            s->m_pPlan = &p.plan;
            s->m_dCapHeight = 1.5;
            s->m_dCapRadius = 3.1;
            s->m_dProductFlankAngle = 5.0 * DEG_TO_RAD;
            const double H = 0.7 * std::sqrt(area);
            int kindB, kindA;
            DrawProfile(rng, H, kindB, s->m_dSideProfile);
            DrawProfile(rng, H, kindA, s->m_dSideProfile + SIDE_PROFILE_PARAMS_PER_SIDE);
            s->m_nSideOptionB = BYTE(kindB);
            s->m_nSideOptionA = BYTE(kindA);
            SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code << std::dec << " area " << area
                                            << " ratio " << ratio << " profiles " << kindB << " " << kindA);
            const int answer = s->FitContour();
            // The crown's rise is halved until it fits, so its area jumps
            // with the trial area: such a fit may miss, and says so by
            // failing with its contours kept (the plan checks warn of it).
            const bool crown = (code & SECTION_PROFILE_B && kindB == 3) || (code & SECTION_PROFILE_A && kindA == 3);
            if (!answer && crown && s->m_nFitStatus == FIT_STATUS_MISSED) {
                EXPECT_EQ(s->FitContourKept(), 1);
                ++fitted;
                continue;
            }
            if (!answer) {
                // Refused: the section says so, and has no contours.
                EXPECT_EQ(s->m_nFitStatus, FIT_STATUS_FAILED);
                EXPECT_EQ(s->m_pProductContourA, nullptr);
                continue;
            }
            ++fitted;
            EXPECT_EQ(s->m_nFitStatus, FIT_STATUS_CONVERGED);
            ASSERT_NE(s->m_pProductContourB, nullptr);
            ASSERT_NE(s->m_pProductContourA, nullptr);
            EXPECT_EQ(QuarterFault(*s->m_pProductContourB), "");
            EXPECT_EQ(QuarterFault(*s->m_pProductContourA), "");
            const double built = 2.0 * (s->m_pProductContourB->GetArea() + s->m_pProductContourA->GetArea());
            EXPECT_NEAR(built, area, kAreaRelTol * area);
        }
    }
    // Refusals are the exception: the convex box's side radii allow ratios
    // of about 0.2 to 2.5 only, and the smallest sections leave no room
    // for a cap.
    EXPECT_GT(fitted, 0.9 * kCasesPerCode * (SECTION_CODE_COUNT - 1));
}
