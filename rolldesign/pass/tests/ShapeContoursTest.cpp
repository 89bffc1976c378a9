// Outlines of the round, oval and lens sections and of the square, flat,
// box and diamond sections.
#include <gtest/gtest.h>

#include "AreaFormulas.h"
#include "GrooveTestSupport.h"
#include "geometry/curves/CCircle.h"

#include <cmath>

using namespace groove_test;

namespace {

const CCircle& Arc(const CComposite& c, int i) { return dynamic_cast<const CCircle&>(c.Element(i)); }

// The shape's outline alone, before the steps of the pipeline.
int BuildOutline(CQuerschnitt& s)
{
    s.m_pContour = std::make_unique<CComposite>();
    return s.BuildContour();
}

} // namespace

TEST(ShapeContours, RoundIgnoresAFixedRadius)
{
    SPlan p;
    auto s = p.Attach(std::make_unique<CKreis>(100.0 * PI));
    s->m_bFixed1 = 1;
    s->m_dDimension1 = 3.0;
    ASSERT_EQ(s->BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
    EXPECT_NEAR(s->m_dDimension1, 10.0, kTol);
    EXPECT_NEAR(s->m_dHeight, 20.0, kTol);
    EXPECT_NEAR(s->m_dWidth, 20.0, kTol);
    EXPECT_NEAR(s->m_dExtent3, 20.0, kTol);
    const CComposite& c = *s->m_pContour;
    ASSERT_EQ(Kinds(c), "A");
    EXPECT_NEAR(Arc(c, 0).m_Radius, -10.0, kTol);
    ExpectPoint(Arc(c, 0).m_Center, 0.0, 0.0);
    ExpectPoint(c.GetStartPoint(), 0.0, 10.0);
    ExpectPoint(c.GetEndPoint(), 10.0, 0.0);
}

TEST(ShapeContours, OvalOfRatioTwo)
{
    SPlan p;
    auto s = p.Attach(std::make_unique<COval>(OvalArea(20.0, 40.0), 2.0));
    EXPECT_NEAR(s->m_dCurrentArea, 604.667, kGiven);
    ASSERT_EQ(s->BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
    EXPECT_NEAR(s->m_dHeight, 20.0, kTol);
    EXPECT_NEAR(s->m_dWidth, 40.0, kTol);
    const CComposite& c = *s->m_pContour;
    ASSERT_EQ(Kinds(c), "AA");
    EXPECT_NEAR(Arc(c, 0).m_Radius, -30.0, kTol);
    ExpectPoint(Arc(c, 0).m_Center, 0.0, -20.0);
    EXPECT_NEAR(Arc(c, 1).m_Radius, -5.0, kTol);
    ExpectPoint(Arc(c, 1).m_Center, 15.0, 0.0);
    ExpectPoint(c.Element(0).GetEndPoint(), 18.0, 4.0);
    ExpectPoint(c.GetEndPoint(), 20.0, 0.0);
    EXPECT_NEAR(c.GetArea() * 4.0, OvalArea(20.0, 40.0), 1e-6);
}

TEST(ShapeContours, OvalSingleArcAndNarrowing)
{
    SPlan p;
    struct Case {
        const char* name;
        double ratio;
    };
    for (const Case& k : {Case{"ratio 1", 1.0}, Case{"width below height", 0.8}}) {
        SCOPED_TRACE(k.name);
        auto s = p.Attach(std::make_unique<COval>(500.0, 2.0));
        s->m_dRatio = k.ratio;
        const double H = s->GetAreaScale() / 2.0;
        ASSERT_EQ(s->BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
        const CComposite& c = *s->m_pContour;
        ASSERT_EQ(Kinds(c), "A");
        EXPECT_NEAR(Arc(c, 0).m_Radius, -H, kTol);
        ExpectPoint(Arc(c, 0).m_Center, 0.0, 0.0);
    }

    // A fixed main radius below half the width: the side arc meets the
    // vertical at 0.99 of that radius.
    auto s = p.Attach(std::make_unique<COval>(OvalArea(20.0, 40.0), 2.0));
    s->m_bFixed1 = 1;
    s->m_dDimension1 = 19.0;
    ASSERT_EQ(BuildOutline(*s), 1);
    ASSERT_EQ(Kinds(*s->m_pContour), "AA");
    ExpectPoint(s->m_pContour->GetEndPoint(), 0.99 * 19.0, std::sqrt(14.0 * 14.0 - 13.81 * 13.81) - 9.0);
    EXPECT_NEAR(s->m_dWidth, 2.0 * 0.99 * 19.0, kTol);
}

TEST(ShapeContours, LensOfRatioTwoEndsInTheAxisFillet)
{
    SPlan p(2.0, 5.0);
    auto s = p.Attach(std::make_unique<CLinse>(LensArea(20.0, 40.0, 0.0), 2.0));
    EXPECT_NEAR(s->m_dCurrentArea, 559.119, kGiven);
    ASSERT_EQ(BuildOutline(*s), 1);
    EXPECT_NEAR(s->m_dHeight, 20.0, kTol);
    EXPECT_NEAR(s->m_dDimension1, 25.0, kTol);
    EXPECT_NEAR(s->m_dDimension3, 2.0, kTol);
    // The collar limit R - (R + c)(R - H)/(R - H + c + s/2) - 0.01.
    EXPECT_NEAR(25.0 - 30.0 * 15.0 / 21.0 - 0.01, 3.561, kGiven);
    CComposite& c = *s->m_pContour;
    ASSERT_EQ(Kinds(c), "AA");
    EXPECT_NEAR(Arc(c, 0).m_Radius, -25.0, kTol);
    ExpectPoint(Arc(c, 0).m_Center, 0.0, -15.0);
    EXPECT_NEAR(Arc(c, 1).m_Radius, -2.0, kTol);
    EXPECT_NEAR(Arc(c, 1).m_Center.x, 18.0, kGiven);
    EXPECT_NEAR(Arc(c, 1).m_Center.y, -0.682, kGiven);

    // Closing cuts the edge arc at the x axis; the axis fillet of radius
    // min(max(0.5, gap), edge radius) = 2 then ends the contour.
    s->CloseContourAtAxis();
    ASSERT_EQ(Kinds(c), "AA");
    EXPECT_NEAR(c.GetEndPoint().x, 19.880, kGiven);
    EXPECT_EQ(c.GetEndPoint().y, 0.0);
    ASSERT_EQ(s->BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
    const CCircle& fillet = Arc(c, c.Count() - 1);
    EXPECT_NEAR(fillet.m_Radius, -2.0, kTol);
    EXPECT_NEAR(fillet.m_Center.y, 0.0, kTol);
    ExpectPoint(c.GetEndPoint(), fillet.m_Center.x + 2.0, 0.0);
}
