// Outlines of the round, oval and lens sections and of the square, flat,
// box and diamond sections.
#include <gtest/gtest.h>

#include "AreaFormulas.h"
#include "GrooveTestSupport.h"
#include "geometry/curves/CCircle.h"
#include "platform/StringTable.h"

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

TEST(ShapeContours, LensSingleArcAndEdgeRadius)
{
    // Ratio 1: one arc of radius h/2.
    SPlan p;
    auto s = p.Attach(std::make_unique<CLinse>(500.0, 2.0));
    s->m_dRatio = 1.0;
    const double h = s->GetAreaScale();
    ASSERT_EQ(BuildOutline(*s), 1);
    ASSERT_EQ(Kinds(*s->m_pContour), "A");
    EXPECT_NEAR(Arc(*s->m_pContour, 0).m_Radius, -h / 2.0, kTol);
    ExpectPoint(Arc(*s->m_pContour, 0).m_Center, 0.0, 0.0);

    // Roll gap 30, height 40: the edge radius is h/4 = 10, below the collar
    // limit 50 - 53 x 30 / (30 + 3 + 15) - 0.01.
    SPlan wide(30.0, 3.0);
    auto lens = wide.Attach(std::make_unique<CLinse>(LensArea(40.0, 80.0, 0.0), 2.0));
    ASSERT_EQ(BuildOutline(*lens), 1);
    EXPECT_NEAR(lens->m_dHeight, 40.0, kTol);
    EXPECT_NEAR(lens->m_dDimension3, 10.0, kTol);
    EXPECT_NEAR(Arc(*lens->m_pContour, 1).m_Radius, -10.0, kTol);
}

TEST(ShapeContours, PlainSquareOfArea1000)
{
    SPlan p;
    auto s = p.Attach(std::make_unique<CQuadrat>(1000.0));
    ASSERT_EQ(s->FitContour(), 1);
    // One build: the trial area is still the nominal one.
    EXPECT_EQ(s->m_dCurrentArea, 1000.0);
    EXPECT_NEAR(s->m_dExtent3, 31.916, kGiven);
    EXPECT_NEAR(s->m_dDimension1, 4.662, kGiven);
    EXPECT_NEAR(s->m_dDimension3, 4.662, kGiven);
    EXPECT_EQ(s->m_dDimension2, 0.0);
    EXPECT_NEAR(s->m_dHeight, 41.274, kGiven);
    EXPECT_NEAR(s->m_dWidth, 41.274, kGiven);
    EXPECT_NEAR(4.0 * s->m_pProductContourB->GetArea(), 1000.0, 1e-6);

    auto flat = p.Attach(std::make_unique<CFlach>(1000.0));
    ASSERT_EQ(flat->FitContour(), 1);
    EXPECT_NEAR(flat->m_dHeight, 31.916, kGiven);
    EXPECT_NEAR(flat->m_dDimension2, 4.662, kGiven);
    EXPECT_NEAR(flat->m_dExtent3, 54.461, kGiven);
}

TEST(ShapeContours, PlainFlatOfSide40)
{
    SPlan p;
    auto s = p.Attach(std::make_unique<CFlach>(1600.0 * STOCK_AREA_FACTOR_DEFAULT));
    s->m_bFixed2 = 1;
    s->m_dDimension2 = 4.0;
    ASSERT_EQ(BuildOutline(*s), 1);
    EXPECT_NEAR(s->m_dHeight, 40.0, kTol);
    EXPECT_NEAR(s->m_dExtent3, 2.0 * (20.0 * std::sqrt(2.0) + 4.0), kTol);
    EXPECT_NEAR(s->m_dExtent3, 64.569, kGiven);
    const CComposite& c = *s->m_pContour;
    ASSERT_EQ(Kinds(c), "EAE");
    ExpectPoint(c.GetStartPoint(), 0.0, 20.0);
    ExpectPoint(Arc(c, 1).m_Center, 16.0, 16.0);
    ExpectPoint(c.GetEndPoint(), 20.0, 0.0);
}

TEST(ShapeContours, ContradictoryDimensionsFail)
{
    SPlan p;
    struct Case {
        const char* name;
        int code;
        int fixed;      // bit 0, 1, 2: dimension 1, 2, 3 is fixed to the value
        double value;
        int result;
    };
    // With fixed corner radii r the side is sqrt(r^2 (4 - pi) + A); r is half
    // of it for r^2 = A / pi.
    const double rHalf = std::sqrt(1000.0 / (4.0 - (4.0 - PI)));
    const Case cases[] = {
        {"square corner radii equal to half the side", SECTION_SQUARE, 5, rHalf, 1},
        {"square corner radii above half the side", SECTION_SQUARE, 5, rHalf + 0.01, 0},
        {"square top radius above half the side", SECTION_SQUARE, 1,
         std::sqrt(1000.0 / STOCK_AREA_FACTOR_DEFAULT) / 2.0 + 0.01, 0},
        {"convex square side radius below the half diagonal", SECTION_SQUARE | int(SECTION_CONVEX), 2, 10.0, 0},
        {"flat corner radius above half the side", SECTION_FLAT, 2, 16.0, 0},
        {"box corner radius at half the height", SECTION_BOX, 2, 50.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, 1000.0, 1.0));
        s->m_pPlan = &p.plan;
        double* dims[] = {&s->m_dDimension1, &s->m_dDimension2, &s->m_dDimension3};
        int* fixed[] = {&s->m_bFixed1, &s->m_bFixed2, &s->m_bFixed3};
        for (int d = 0; d < 3; ++d) {
            if (c.fixed & (1 << d)) {
                *dims[d] = c.value;
                *fixed[d] = 1;
            }
        }
        EXPECT_EQ(BuildOutline(*s), c.result);
        EXPECT_EQ(s->FitContour(), c.result);
        EXPECT_EQ(s->m_bFitted, c.result);
    }
}

TEST(ShapeContours, RatioOneMatchesTheSquareShapes)
{
    SPlan p;
    struct Case {
        const char* name;
        int code;
        int sameAs;
    };
    const Case cases[] = {
        {"box builds the flat", SECTION_BOX, SECTION_FLAT},
        {"diamond builds the square", SECTION_DIAMOND, SECTION_SQUARE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CQuerschnitt> s(CreateCrossSection(k.code, 1000.0, 1.0));
        std::unique_ptr<CQuerschnitt> ref(CreateCrossSection(k.sameAs, 1000.0, 1.0));
        s->m_pPlan = ref->m_pPlan = &p.plan;
        s->m_dRatio = 1.0;
        ASSERT_EQ(BuildOutline(*s), 1);
        ASSERT_EQ(BuildOutline(*ref), 1);
        const CComposite& a = *s->m_pContour;
        const CComposite& b = *ref->m_pContour;
        ASSERT_EQ(Kinds(a), Kinds(b));
        for (int i = 0; i < a.Count(); ++i) {
            SCOPED_TRACE(i);
            ExpectPoint(a.Element(i).GetStartPoint(), b.Element(i).GetStartPoint().x, b.Element(i).GetStartPoint().y,
                        1e-9);
            ExpectPoint(a.Element(i).GetEndPoint(), b.Element(i).GetEndPoint().x, b.Element(i).GetEndPoint().y, 1e-9);
            EXPECT_NEAR(a.Element(i).GetRadius(), b.Element(i).GetRadius(), 1e-9);
        }
        EXPECT_NEAR(s->m_dHeight, ref->m_dHeight, 1e-9);
        EXPECT_NEAR(s->m_dWidth, ref->m_dWidth, 1e-9);
    }
    // Extent 3: the diamond's width against the square's side.
    CRaute diamond(1000.0, 1.0);
    CQuadrat square(1000.0);
    diamond.m_pPlan = square.m_pPlan = &p.plan;
    diamond.m_dRatio = 1.0;
    ASSERT_EQ(BuildOutline(diamond), 1);
    ASSERT_EQ(BuildOutline(square), 1);
    EXPECT_NEAR(diamond.m_dExtent3, square.m_dWidth, 1e-9);
    EXPECT_NEAR(square.m_dExtent3, 31.916, kGiven);
}

TEST(ShapeContours, NarrowBoxesTakeTheCornerThatFitsOrAreRefused)
{
    // The plain box's default corner radius (the square's over the ratio)
    // reached past half the width below a ratio of about 0.43: the top edge
    // ran back over the axis and the contour enclosed up to 4.45 times its
    // area (3000 at ratio 0.3). Convex boxes of ratio 0.47 to 0.58 gained
    // an arc of 358 degrees (2269 for 314). Each now fits to simple quarter
    // outlines of its area, with a corner inside the width, or is refused.
    SPlan p(3.0);
    struct Case {
        int code;
        double area, ratio;
        bool fits; // a plain box always fits
    };
    const Case cases[] = {
        {SECTION_BOX, 3000.0, 0.3, true},   {SECTION_BOX, 3000.0, 0.1, true},
        {SECTION_BOX, 3000.0, 0.425, true}, {SECTION_BOX, 300.0, 0.2, true},
        {SECTION_BOX, 30.0, 0.1, true},     {SECTION_BOX, 50000.0, 0.15, true},
        {int(SECTION_BOX) | SECTION_CONVEX, 314.0, 0.47, false},
        {int(SECTION_BOX) | SECTION_CONVEX, 314.0, 0.5, false},
        {int(SECTION_BOX) | SECTION_CONVEX, 314.0, 0.58, false},
        {int(SECTION_BOX) | SECTION_CONVEX, 3000.0, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " area " << c.area << " ratio " << c.ratio);
        std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, c.area, c.ratio));
        s->m_pPlan = &p.plan;
        const bool fitted = ExpectSoundFit(*s);
        if (c.fits) {
            EXPECT_TRUE(fitted);
        }
        if (fitted) {
            EXPECT_GT(s->m_dDimension2, 0.0);
            EXPECT_LT(s->m_dDimension2, s->m_dWidth / 2.0);
        }
    }
}

TEST(ShapeContours, ConvexBoxesTooWideOrTooTallAreRefusedWithTheirReason)
{
    // The convex box's arcs follow the ratio (top arc R1 = R·ratio, side
    // arcs R3 = R/ratio): from a ratio of about 2.45 (area 20,000; 3 for
    // 1,000) the side arcs meet the y axis below the top and never reach the
    // top arc; at 0.43 and below the top arc meets the x axis inside the
    // sides. No convex box of those ratios exists: the fit is refused, and
    // the section says why for the place where the ratio was edited. Boxes
    // that exist keep no reason.
    SPlan p(0.5);
    struct Case {
        int code;
        double area, ratio;
        UINT reason; // 0: it fits
    };
    const Case cases[] = {
        {0x15, 20000.0, 2.45, IDS_REFUSED_BOX_SIDE_ARCS}, {0x35, 20000.0, 3.0, IDS_REFUSED_BOX_SIDE_ARCS},
        {0x55, 1000.0, 3.0, IDS_REFUSED_BOX_SIDE_ARCS},   {0x75, 1000.0, 4.0, IDS_REFUSED_BOX_SIDE_ARCS},
        {0x15, 1000.0, 0.3, IDS_REFUSED_BOX_TOP_ARC},     {0x15, 20000.0, 0.35, IDS_REFUSED_BOX_TOP_ARC},
        {0x15, 1000.0, 0.2, IDS_REFUSED_BOX_TOP_ARC},     {0x15, 20000.0, 2.4, 0},
        {0x15, 1000.0, 2.5, 0},                           {0x15, 1000.0, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code << std::dec << " area " << c.area
                                        << " ratio " << c.ratio);
        std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, c.area, c.ratio));
        ASSERT_NE(s, nullptr);
        s->m_pPlan = &p.plan;
        EXPECT_EQ(ExpectSoundFit(*s), c.reason == 0);
        EXPECT_EQ(s->m_nRefusalText, c.reason);
        EXPECT_EQ(s->GetRefusalText(), c.reason ? AfxLoadString(c.reason) : CString());
        if (c.reason) {
            EXPECT_FALSE(s->GetRefusalText().IsEmpty());
            // A change of the ratio forgets the reason.
            s->SetRatio(1.0);
            EXPECT_EQ(s->m_nRefusalText, 0u);
            EXPECT_TRUE(ExpectSoundFit(*s));
        }
    }
    EXPECT_EQ(AfxLoadString(IDS_REFUSED_BOX_SIDE_ARCS),
              CString("A convex box of this ratio cannot be built: its side arcs do not reach its top arc."));
    EXPECT_EQ(AfxLoadString(IDS_REFUSED_BOX_TOP_ARC),
              CString("A convex box of this ratio cannot be built: its top arc does not reach its side arcs."));
}
