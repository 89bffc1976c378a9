// The steps of the contour pipeline, the fit to the nominal area and the
// contours of every section code.
#include <gtest/gtest.h>

#include "AreaFormulas.h"
#include "GrooveTestSupport.h"
#include "geometry/primitives/CEdge.h"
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
// A corner profile 2 below the top of the square of area 1000.
constexpr double kProfileT = 18.0;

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
    // Product contours end on the x axis, segment contours on the gap line
    // at half the roll gap (the sections are high enough for it).
    for (double gap : {0.0, 3.0}) {
        SPlan p(gap, 3.0, 5.1);
        for (int index = 1; index < SECTION_CODE_COUNT; ++index) {
            const int code = kSectionCodes[size_t(index)];
            // Codes with a corner profile are built with every kind.
            const bool profiled = code & (SECTION_PROFILE_A | SECTION_PROFILE_B);
            for (int kind = 0; kind <= (profiled ? 4 : 0); ++kind) {
                SCOPED_TRACE(testing::Message() << "gap " << gap << " code 0x" << std::hex << code << " kind " << kind);
                auto s = TypicalSection(p, code);
                s->m_nSideOptionA = s->m_nSideOptionB = BYTE(kind);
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
                    ExpectQuarterContour(*contour, (c & CONTOUR_SEGMENT) ? gap / 2.0 : 0.0);
                }
            }
        }
    }
}

TEST(ContourPipeline, AxisFilletOnlyWhereTheContourIsNotVertical)
{
    SPlan p;
    struct Case {
        const char* name;
        int code;
        const char* kinds;
    };
    const Case cases[] = {
        {"round ends vertically", SECTION_ROUND, "A"},
        {"flat ends in a vertical side", SECTION_FLAT, "EAE"},
        // The lens is cut at the axis by its edge arc and ends in a fillet
        // of radius min(max(0.5, gap), edge radius) centred on the x axis.
        {"lens crosses the axis", SECTION_LENS, "AA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, 1000.0, 2.0));
        s->m_pPlan = &p.plan;
        ASSERT_EQ(s->BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
        const CComposite& contour = *s->m_pContour;
        EXPECT_EQ(Kinds(contour), c.kinds);
        const CGeo& last = contour.Element(contour.Count() - 1);
        EXPECT_NEAR(VectorAngle(last.GetEndDirection(), CVektor(0.0, -1.0, 0.0)), 0.0, 1e-9);
    }
    CLinse lens(1000.0, 2.0);
    lens.m_pPlan = &p.plan;
    ASSERT_EQ(lens.BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
    const CGeo& fillet = lens.m_pContour->Element(1);
    EXPECT_NEAR(fillet.GetRadius(), -std::min(3.0, lens.m_dDimension3), kTol);
    EXPECT_NEAR(fillet.GetCenterPoint().y, 0.0, kTol);
}

TEST(ContourPipeline, FlankFromATenthOfADegree)
{
    SPlan p;
    struct Case {
        const char* name;
        double angle;
        const char* kinds;
    };
    const Case cases[] = {
        {"0.09 degrees: no flank", 0.09 * DEG_TO_RAD, "A"},
        {"0.1 degrees: a flank, steep enough to need no axis fillet", 0.1 * DEG_TO_RAD, "AE"},
        {"5 degrees: a flank and the axis fillet", 5.0 * DEG_TO_RAD, "AEA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKreis s(100.0 * PI);
        s.m_pPlan = &p.plan;
        s.m_nFlags = SECTION_ROUND | int(SECTION_FLANK);
        s.m_dProductFlankAngle = c.angle;
        ASSERT_EQ(s.BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
        const CComposite& contour = *s.m_pContour;
        ASSERT_EQ(Kinds(contour), c.kinds);
        if (contour.Count() < 2)
            continue;
        // The flank leaves the circle at the angle b, inclined by b against
        // the vertical.
        ExpectPoint(contour.Element(1).GetStartPoint(), 10.0 * std::cos(c.angle), 10.0 * std::sin(c.angle), 1e-9);
        EXPECT_NEAR(VectorAngle(contour.Element(1).GetStartDirection(), CVektor(0.0, -1.0, 0.0)), c.angle, 1e-9);
    }
}

TEST(ContourPipeline, EdgeCapJoinsByTangentOrFillet)
{
    struct Case {
        const char* name;
        double capFillet;
        const char* kinds;
    };
    const Case cases[] = {
        {"fillet radius 1000: straight common tangent", 1000.0, "AEA"},
        {"fillet radius 5.1", 5.1, "AAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPlan p(3.0, 3.0, c.capFillet);
        CKreis s(100.0 * PI);
        s.m_pPlan = &p.plan;
        s.m_nFlags = SECTION_ROUND | int(SECTION_EDGE_CAP);
        s.m_dCapHeight = 1.5;
        s.m_dCapRadius = 4.0;
        ASSERT_EQ(s.BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
        const CComposite& contour = *s.m_pContour;
        ExpectQuarterContour(contour);
        ASSERT_EQ(Kinds(contour), c.kinds);
        EXPECT_NEAR(s.m_dHeight, 23.0, kTol);
        ExpectPoint(contour.GetStartPoint(), 0.0, 11.5);
        EXPECT_NEAR(contour.Element(0).GetRadius(), -4.0, kTol);
        ExpectPoint(contour.Element(0).GetCenterPoint(), 0.0, 7.5);
        EXPECT_NEAR(contour.Element(2).GetRadius(), -10.0, kTol);
        if (contour.Element(1).IsCircle()) {
            EXPECT_NEAR(contour.Element(1).GetRadius(), c.capFillet, kTol);
        }
        // Every joint is tangent.
        for (int i = 0; i + 1 < contour.Count(); ++i)
            EXPECT_NEAR(VectorAngle(contour.Element(i).GetEndDirection(), contour.Element(i + 1).GetStartDirection()),
                        0.0, 1e-6);
    }
}

TEST(ContourPipeline, FitStopsWhenTheShapeCannotBeBuilt)
{
    SPlan p;
    CQuadrat s(1000.0);
    s.m_pPlan = &p.plan;
    s.m_bFixed1 = 1;
    s.m_dDimension1 = 30.0;
    EXPECT_EQ(s.FitContour(), 0);
    EXPECT_EQ(s.m_bFitted, 0);
    s.EnsureContours();
    EXPECT_EQ(s.m_bSegmentsBuilt, 0);
    EXPECT_EQ(s.BuildSegmentContour(CONTOUR_SEGMENT_B_ENTRY), 1);
    EXPECT_EQ(s.m_pContour->Count(), 0);
    EXPECT_EQ(s.BuildContourCurve(CONTOUR_PRODUCT_B), 0);
    EXPECT_EQ(s.BuildContourCurve(CONTOUR_SEGMENT_B_ENTRY), 0);
}

TEST(ContourPipeline, SegmentAreaIsTwiceTheLargerSum)
{
    // A flank widens the contours of its end: the larger sum decides. Each
    // build leaves the area under its contour before the collar.
    SPlan p;
    struct Case {
        const char* name;
        double entryFlank;
        double exitFlank;
        bool exitDecides;
    };
    const Case cases[] = {
        {"exit flank", 0.0, 30.0 * DEG_TO_RAD, true},
        {"wider entry flank", 40.0 * DEG_TO_RAD, 30.0 * DEG_TO_RAD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuadrat s(1000.0);
        s.m_pPlan = &p.plan;
        s.m_dEntryFlankAngle = c.entryFlank;
        s.m_dExitFlankAngle = c.exitFlank;
        double area[SLOT_COUNT];
        for (int code :
             {CONTOUR_SEGMENT_A_ENTRY, CONTOUR_SEGMENT_A_EXIT, CONTOUR_SEGMENT_B_ENTRY, CONTOUR_SEGMENT_B_EXIT}) {
            ASSERT_EQ(s.BuildSegmentContour(code), 1);
            area[ContourSlot(code)] = s.m_dSegmentArea;
        }
        EXPECT_NE(area[SLOT_A_EXIT], area[SLOT_A_ENTRY]);
        s.EnsureContours();
        ASSERT_EQ(s.m_bSegmentsBuilt, 1);
        const double entry = area[SLOT_A_ENTRY] + area[SLOT_B_ENTRY];
        const double exit = area[SLOT_A_EXIT] + area[SLOT_B_EXIT];
        EXPECT_EQ(exit > entry, c.exitDecides);
        EXPECT_DOUBLE_EQ(s.m_dSegmentArea, 2.0 * std::max(entry, exit));
    }
}

TEST(ContourPipeline, ContourCurvesGoToTheirSlots)
{
    SPlan p;
    CQuadrat s(1000.0);
    s.m_pPlan = &p.plan;
    struct Case {
        int code;
        CCsegPtr* slot;
    };
    const Case cases[] = {
        {CONTOUR_PRODUCT_A, &s.m_pProductCurve[SLOT_A_ENTRY]},
        {CONTOUR_PRODUCT | CONTOUR_SIDE_B | CONTOUR_EXIT, &s.m_pProductCurve[SLOT_B_EXIT]},
        {CONTOUR_SEGMENT_A_EXIT, &s.m_pSegmentCurve[SLOT_A_EXIT]},
        {CONTOUR_SEGMENT_B_ENTRY, &s.m_pSegmentCurve[SLOT_B_ENTRY]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(s.BuildContourCurve(c.code), 1);
        ASSERT_NE(c.slot->get(), nullptr);
        const CComposite* contour = s.GetCachedContour(c.code);
        ASSERT_NE(contour, nullptr);
        ExpectPoint((*c.slot)->GetStartPoint(), 0.0, contour->GetStartPoint().y, 1e-9);
        ExpectPoint((*c.slot)->GetEndPoint(), contour->GetEndPoint().x, contour->GetEndPoint().y, 1e-9);
    }
    // No entry or exit bit: nothing selected.
    EXPECT_EQ(s.BuildContourCurve(CONTOUR_PRODUCT | CONTOUR_SIDE_A), 0);
}

namespace {

// A section whose outline is a square quarter of the area that a rule
// gives for the current area; it counts its builds.
struct SProbeSection : CQuerschnitt {
    double (*rule)(double) = nullptr;
    int builds = 0;
    int BuildContour() override
    {
        ++builds;
        const double h = std::sqrt(rule(m_dCurrentArea)) / 2.0;
        m_pContour->Add(new CEdge(CVertex(0.0, h, 0.0), CVertex(h, h, 0.0)));
        m_pContour->Add(new CEdge(CVertex(h, h, 0.0), CVertex(h, 0.0, 0.0)));
        m_dHeight = m_dWidth = 2.0 * h;
        return 1;
    }
};

} // namespace

TEST(ContourPipeline, FitBySecantStepsAtMost19Iterations)
{
    struct Case {
        const char* name;
        double (*rule)(double);
        int builds;      // two per iteration
        double current;  // the last trial area
        int answer;      // 1 when the built area meets the nominal one
    };
    const Case cases[] = {
        // B = 2T: the secant through (0, 0) and (1000, 2000) hits 500.
        {"linear", [](double a) { return 2.0 * a; }, 4, 500.0, 1},
        // The built area never reaches the nominal one: after 19
        // iterations the fit answers 0 but keeps the last trial's contours.
        // The first secant step leads to 1000 + 600 / 0.4; a flat secant
        // then stays there.
        {"unreachable", [](double) { return 400.0; }, 38, 2500.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SProbeSection s;
        s.rule = c.rule;
        s.m_dNominalArea = s.m_dCurrentArea = 1000.0;
        EXPECT_EQ(s.FitContour(), c.answer);
        EXPECT_EQ(s.m_bFitted, 1);
        EXPECT_EQ(s.builds, c.builds);
        EXPECT_NEAR(s.m_dCurrentArea, c.current, 1e-9);
        ASSERT_NE(s.m_pProductContourA, nullptr);
        ASSERT_NE(s.m_pProductContourB, nullptr);
        // Fitted: nothing more is built, and the answer stays.
        EXPECT_EQ(s.FitContour(), c.answer);
        EXPECT_EQ(s.FitContourKept(), 1);
        EXPECT_EQ(s.builds, c.builds);
    }
}

TEST(ContourPipeline, BadAreasEndWithoutContours)
{
    // Areas no dialog should let through still end the fit and the segment
    // builds: without a contour, or with what the shape could build.
    SPlan p;
    for (double area : {0.0, -100.0, std::nan(""), 1e300}) {
        for (int index = 1; index < SECTION_CODE_COUNT; ++index) {
            const int code = kSectionCodes[size_t(index)];
            SCOPED_TRACE(testing::Message() << "area " << area << " code 0x" << std::hex << code);
            auto s = TypicalSection(p, code);
            s->m_dNominalArea = s->m_dCurrentArea = area;
            const int met = s->FitContour();
            // Success only with contours; contours without success only
            // as a miss.
            EXPECT_LE(met, s->m_bFitted);
            if (s->m_bFitted && !met) {
                EXPECT_EQ(s->m_nFitStatus, FIT_STATUS_MISSED);
            }
            s->EnsureContours();
            EXPECT_LE(s->m_bSegmentsBuilt, s->m_bFitted);
        }
    }
}

TEST(ContourPipeline, AxisFilletOfALowFlankStaysOnTheFlank)
{
    // A product flank whose section half height is near the roll gap: the
    // fillet at the axis (radius max(0.5, gap)) reached past the flank,
    // its arcs ran backwards (area -49.5 for a round of 6 with gap 3 and
    // the flank of 5 degrees) and the fit drove the section to a contour
    // of one point, marked fitted. Each now fits to simple quarter outlines
    // of its area, the fillet centred on the x axis and ending on the
    // flank.
    struct Case {
        const char* name;
        int code;
        double area, ratio, gap;
    };
    const double F = STOCK_AREA_FACTOR_DEFAULT;
    const Case cases[] = {
        {"round of 6, gap 3", int(SECTION_ROUND) | SECTION_FLANK, PI * 9.0, 1.0, 3.0},
        {"round of 4, gap 3", int(SECTION_ROUND) | SECTION_FLANK, PI * 4.0, 1.0, 3.0},
        {"round of 6, gap 6", int(SECTION_ROUND) | SECTION_FLANK, PI * 9.0, 1.0, 6.0},
        {"flat of side 1.93 s", int(SECTION_FLAT) | SECTION_FLANK, F * 5.79 * 5.79, 1.0, 3.0},
        {"flat of side 1.5 s", int(SECTION_FLAT) | SECTION_FLANK, F * 4.5 * 4.5, 1.0, 3.0},
        {"box of ratio 2, root of A 8.5", int(SECTION_BOX) | SECTION_FLANK, 8.5 * 8.5, 2.0, 3.0},
        {"box of ratio 2, root of A 6", int(SECTION_BOX) | SECTION_FLANK, 36.0, 2.0, 3.0},
        {"oval of 30", int(SECTION_OVAL) | SECTION_FLANK, 30.0, 2.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPlan p(c.gap);
        std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, c.area, c.ratio));
        s->m_pPlan = &p.plan;
        s->m_dProductFlankAngle = kFlankAngle;
        ASSERT_TRUE(ExpectSoundFit(*s));
        EXPECT_GT(s->m_dHeight, 0.0);
        const CComposite& contour = *s->m_pProductContourB;
        const CGeo& last = contour.Element(contour.Count() - 1);
        if (last.IsCircle()) {
            EXPECT_NEAR(last.GetCenterPoint().y, 0.0, 1e-9);
            EXPECT_LT(last.GetRadius(), 0.0);
        }
    }
}

TEST(ContourPipeline, EdgeCapDecidedOncePerFitConverges)
{
    // The edge cap was checked on every trial; the cap switched on and off
    // with the trial area, the area jumped and the fit kept a contour 7.1 %
    // (oval with cap, 173.3) or 12 % (lens with flank and cap, 161.7) short
    // of its area. Decided once, at the nominal area, the fit converges.
    SPlan p(3.0, 3.0, 5.1);
    struct Case {
        int code;
        double area;
    };
    const Case cases[] = {
        {int(SECTION_OVAL) | SECTION_EDGE_CAP, 173.3},
        {int(SECTION_LENS) | SECTION_FLANK | SECTION_EDGE_CAP, 161.7},
        {int(SECTION_ROUND) | SECTION_EDGE_CAP, 120.0},
        {int(SECTION_BOX) | SECTION_EDGE_CAP, 150.0},
        {int(SECTION_FLAT) | SECTION_FLANK | SECTION_EDGE_CAP, 140.0},
    };
    for (const Case& c : cases)
        for (double ratio = 1.1; ratio < 4.0; ratio += 0.05)
            for (double scale : {0.9, 1.0, 1.1}) {
                SCOPED_TRACE(testing::Message() << "code " << c.code << " area " << c.area * scale << " ratio " << ratio);
                std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, c.area * scale, ratio));
                s->m_pPlan = &p.plan;
                s->m_dCapHeight = kCapHeight;
                s->m_dCapRadius = kCapRadius;
                s->m_dProductFlankAngle = kFlankAngle;
                ExpectSoundFit(*s);
            }
}

namespace {

// The area between a quarter contour and the axes, from its elements
// alone: half the integral of x dy - y dx along the contour (the axes add
// nothing, being lines through the origin); for an arc of centre c,
// radius r and signed sweep f from a to b that is c x (b - a) + r^2 f.
double EnclosedQuarterArea(const CComposite& c)
{
    double twice = 0.0;
    for (int i = 0; i < c.Count(); ++i) {
        const CGeo& g = c.Element(i);
        const CVertex a = g.GetStartPoint(), b = g.GetEndPoint();
        if (g.IsCircle()) {
            const CCircle& arc = static_cast<const CCircle&>(g);
            const CVertex m = arc.GetCenterPoint();
            const double sweep = (arc.m_Radius < 0.0 ? -1.0 : 1.0) * arc.GetSweepAngle();
            twice += m.x * (b.y - a.y) - m.y * (b.x - a.x) + arc.m_Radius * arc.m_Radius * sweep;
        } else if (g.IsEdge()) {
            twice += a.x * b.y - b.x * a.y;
        } else {
            EXPECT_LE(PointDistance(a, b), 0.0) << "element " << i << " is neither an edge nor an arc";
        }
    }
    return std::fabs(twice) / 2.0;
}

} // namespace

// The area built at a trial area: twice both product contours' areas.
double BuiltAtTrial(CQuerschnitt& s, double trial)
{
    s.m_dCurrentArea = trial;
    if (!s.BuildShapeContour(CONTOUR_PRODUCT_B, 1))
        return -1.0;
    const CComposite sideB(*s.m_pContour);
    if (!s.BuildShapeContour(CONTOUR_PRODUCT_A, 1))
        return -1.0;
    return 2.0 * (sideB.GetArea() + s.m_pContour->GetArea());
}

TEST(ContourPipeline, NoFitAnswersSuccessWhileMissingItsArea)
{
    // Where the built area bends with the trial area (corner profiles) the
    // secant steps stalled and the fit ended fitted but off its area: 0x182
    // of 4,570.73163 at ratio 1.82591 with the crown at 37 ended at 4,630.47
    // (+1.3 %). A bracketing step now reaches the area, checked against the
    // area enclosed by the contours' elements. Only where the built area
    // jumps across the nominal one (the crown's rise halved once more, an
    // arch that stops meeting the side) no trial reaches it: the fit then
    // answers failure (it answered success, 4,639.14 against 4,570.73 mm²)
    // and keeps the contours of the nearer side of the jump.
    SPlan p(0.5);
    const int codes[] = {0x182, 0x1a2, 0x0b2, 0x112, 0x192, 0x102};
    const double ratios[] = {1.3, 1.82591, 2.4};
    const double areas[] = {1000.0, 4570.73163, 20000.0};
    const std::pair<double, double> rises[] = {{10.0, 0.0}, {40.0, 40.0}, {40.0, 10.0}};
    int converged = 0, jumps = 0, cases = 0;
    for (const int code : codes) {
      for (const double ratio : ratios) {
        for (const double area : areas) {
            for (int kind = 0; kind <= 4; ++kind) {
                for (const double t : {7.0, 16.0, 25.0, 37.0}) {
                    for (const auto& [rise, radius] : rises) {
                        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code << std::dec << " ratio "
                                                        << ratio << " area " << area << " kind " << kind << " t "
                                                        << t << " rise " << rise << " radius " << radius);
                        std::unique_ptr<CQuerschnitt> s(CreateCrossSection(code, area, ratio));
                        ASSERT_NE(s, nullptr);
                        s->m_pPlan = &p.plan;
                        s->m_nSideOptionA = s->m_nSideOptionB = BYTE(kind);
                        for (const int side : {0, SIDE_PROFILE_PARAMS_PER_SIDE}) {
                            const double values[] = {t, t + rise, radius, radius, rise};
                            std::copy(std::begin(values), std::end(values), s->m_dSideProfile + side);
                        }
                        ++cases;
                        const int answer = s->FitContour();
                        if (s->m_nFitStatus == FIT_STATUS_FAILED) {
                            EXPECT_EQ(answer, 0);
                            continue;
                        }
                        ASSERT_NE(s->m_pProductContourA, nullptr);
                        ASSERT_NE(s->m_pProductContourB, nullptr);
                        const double built = 2.0 * (EnclosedQuarterArea(*s->m_pProductContourA) +
                                                    EnclosedQuarterArea(*s->m_pProductContourB));
                        const double tolerance = std::min(0.001, 1e-6 * area) + 1e-9 * area;
                        if (answer) {
                            ++converged;
                            EXPECT_EQ(s->m_nFitStatus, FIT_STATUS_CONVERGED);
                            EXPECT_NEAR(built, area, tolerance) << "success while missing the area";
                            continue;
                        }
                        ++jumps;
                        // A miss answers failure, keeps its contours (they
                        // are drawn and built on) and says what it built.
                        EXPECT_EQ(s->m_nFitStatus, FIT_STATUS_MISSED);
                        EXPECT_EQ(s->FitContourKept(), 1);
                        EXPECT_GT(std::fabs(built - area), tolerance);
                        EXPECT_NEAR(s->GetBuiltArea(), built, 1e-6 * area);
                        // A miss only at a jump: within a hundred-thousandth
                        // of the kept trial the built area lies on both
                        // sides of the nominal one (near the jump it flips
                        // between them; a stalled secant missed by percents
                        // with the built area changing smoothly).
                        const double trial = s->m_dCurrentArea;
                        bool below = false, above = false;
                        for (int k = -100; k <= 100; ++k) {
                            const double b = BuiltAtTrial(*s, trial * (1.0 + k * 1e-7));
                            below = below || (b >= 0.0 && b < area);
                            above = above || b > area;
                        }
                        EXPECT_TRUE(below && above) << "missed " << built << " without a jump";
                    }
                }
            }
        }
      }
    }
    // The grid holds misses, and they stay rare.
    EXPECT_GT(jumps, 0);
    EXPECT_GT(converged, 9 * cases / 10);
    EXPECT_LT(jumps, cases / 10);
}
