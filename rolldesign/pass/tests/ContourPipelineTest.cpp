// The steps of the contour pipeline, the fit to the nominal area and the
// contours of every section code.
#include <gtest/gtest.h>

#include "AreaFormulas.h"
#include "GrooveTestSupport.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"

#include <cmath>

using namespace groove_test;

namespace {

// Typical values of a section of the property table.
constexpr double kArea = 1000.0;
constexpr double kCapHeight = 1.5;
constexpr double kCapRadius = 3.1;
constexpr double kFlankAngle = 5.0 * DEG_TO_RAD;
constexpr double kProfileT = 5.0;

// The ratio a new section of the shape gets in the groove editor.
double TypicalRatio(int type)
{
    switch (type) {
    case SECTION_LENS:
    case SECTION_OVAL:
        return 2.0;
    case SECTION_BOX:
    case SECTION_DIAMOND:
        return 1.5;
    default:
        return 1.0;
    }
}

std::unique_ptr<CQuerschnitt> TypicalSection(SPlan& p, int code)
{
    std::unique_ptr<CQuerschnitt> s(CreateCrossSection(code, kArea, TypicalRatio(SectionType(code))));
    s->m_pPlan = &p.plan;
    s->m_dCapHeight = kCapHeight;
    s->m_dCapRadius = kCapRadius;
    s->m_dProductFlankAngle = kFlankAngle;
    s->m_dSideProfile[0] = kProfileT;
    s->m_dSideProfile[SIDE_PROFILE_PARAMS_PER_SIDE] = kProfileT;
    return s;
}

} // namespace

TEST(ContourPipeline, EverySectionCodeFitsAndBuildsQuarterContours)
{
    // Without a roll gap the segment contours end on the x axis too.
    SPlan p(0.0, 3.0, 5.1);
    for (int index = 1; index < SECTION_CODE_COUNT; ++index) {
        const int code = kSectionCodes[size_t(index)];
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code);
        auto s = TypicalSection(p, code);
        ASSERT_EQ(s->FitContour(), 1);
        const double built = 2.0 * (s->m_pProductContourA->GetArea() + s->m_pProductContourB->GetArea());
        EXPECT_NEAR(built, kArea, 0.001);
        s->EnsureContours();
        ASSERT_EQ(s->m_bSegmentsBuilt, 1);
        for (int c : {CONTOUR_PRODUCT_A, CONTOUR_PRODUCT_B, CONTOUR_SEGMENT_A_ENTRY, CONTOUR_SEGMENT_A_EXIT,
                      CONTOUR_SEGMENT_B_ENTRY, CONTOUR_SEGMENT_B_EXIT}) {
            SCOPED_TRACE(c);
            const CComposite* contour = s->GetCachedContour(c);
            ASSERT_NE(contour, nullptr);
            ExpectQuarterContour(*contour);
        }
    }
}
