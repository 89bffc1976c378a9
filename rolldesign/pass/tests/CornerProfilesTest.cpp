// Corner profiles of the square standing on a corner.
#include <gtest/gtest.h>

#include "GrooveTestSupport.h"

#include <cmath>

using namespace groove_test;

namespace {

// The plain square of area 1000: half height and width 20.637, side corner
// radius 4.662.
constexpr double kCornerProfilesArea = 1000.0;

// Side B's parameters t, p1 .. p4 and kind.
void SetProfileB(CQuerschnitt& s, int kind, double t, double p1 = 0.0, double p2 = 0.0, double p3 = 0.0,
                 double p4 = 0.0)
{
    s.m_nFlags |= SECTION_PROFILE_B;
    s.m_nSideOptionB = BYTE(kind);
    const double p[] = {t, p1, p2, p3, p4};
    std::copy(std::begin(p), std::end(p), s.m_dSideProfile);
}

// The product contour of side B.
std::unique_ptr<CComposite> Build(CQuerschnitt& s)
{
    EXPECT_EQ(s.BuildShapeContour(CONTOUR_PRODUCT_B, 1), 1);
    return std::make_unique<CComposite>(*s.m_pContour);
}

void ExpectSameContour(const CComposite& a, const CComposite& b)
{
    ASSERT_EQ(Kinds(a), Kinds(b));
    for (int i = 0; i < a.Count(); ++i) {
        SCOPED_TRACE(i);
        ExpectPoint(a.Element(i).GetStartPoint(), b.Element(i).GetStartPoint().x, b.Element(i).GetStartPoint().y);
        ExpectPoint(a.Element(i).GetEndPoint(), b.Element(i).GetEndPoint().x, b.Element(i).GetEndPoint().y);
        EXPECT_NEAR(a.Element(i).GetRadius(), b.Element(i).GetRadius(), kTol);
    }
}

void ExpectTangentJoints(const CComposite& c)
{
    for (int i = 0; i + 1 < c.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(PointDistance(c.Element(i).GetEndPoint(), c.Element(i + 1).GetStartPoint()), GEO_TOL);
        EXPECT_NEAR(VectorAngle(c.Element(i).GetEndDirection(), c.Element(i + 1).GetStartDirection()), 0.0, 1e-6);
    }
}

struct SSquares {
    SPlan p;
    std::unique_ptr<CComposite> plain;
    double H = 0.0;
    SSquares()
    {
        CQuadrat ref(kCornerProfilesArea);
        ref.m_pPlan = &p.plan;
        plain = Build(ref);
        H = ref.m_dHeight / 2.0;
    }
    std::unique_ptr<CQuadrat> Square()
    {
        auto s = std::make_unique<CQuadrat>(kCornerProfilesArea);
        s->m_pPlan = &p.plan;
        return s;
    }
};

} // namespace

TEST(CornerProfiles, FlatBetweenTheRollGapAndTheTop)
{
    SSquares sq;
    ASSERT_NEAR(sq.H, 20.637, kGiven);
    struct Case {
        const char* name;
        int kind;
        double t;
        bool applies;
    };
    const double gap = 3.0;
    const Case cases[] = {
        {"below the roll gap", 1, gap - 0.001, false},
        {"at the roll gap", 1, gap, true},
        {"at 0.99 of half the height", 1, 0.99 * sq.H, true},
        {"above 0.99 of half the height", 1, 0.99 * sq.H + 0.001, false},
        {"kind 2 below the roll gap", 2, gap - 0.001, false},
        {"kind 3 above the top", 3, 0.99 * sq.H + 0.001, false},
        {"kind 5 does nothing", 5, 10.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sq.Square();
        SetProfileB(*s, c.kind, c.t, 0.0, 0.0, 0.0, 0.0);
        auto contour = Build(*s);
        if (!c.applies) {
            ExpectSameContour(*contour, *sq.plain);
            continue;
        }
        ExpectQuarterContour(*contour);
        ExpectTangentJoints(*contour);
        ExpectPoint(contour->GetStartPoint(), 0.0, c.t);
        ASSERT_TRUE(contour->Element(0).IsEdge());
        EXPECT_NEAR(contour->Element(0).GetEndPoint().y, c.t, kTol);
        // The corner at the flat's end is rounded with max(2, min(t, p2)).
        ASSERT_TRUE(contour->Element(1).IsCircle());
        EXPECT_NEAR(contour->Element(1).GetRadius(), -2.0, kTol);
    }
}

TEST(CornerProfiles, SideAUsesItsOwnFlagKindAndParameters)
{
    SSquares sq;
    auto s = sq.Square();
    s->m_nFlags |= SECTION_PROFILE_A;
    s->m_nSideOptionA = 1;
    s->m_dSideProfile[SIDE_PROFILE_PARAMS_PER_SIDE] = 12.0;
    EXPECT_EQ(s->BuildShapeContour(CONTOUR_PRODUCT_A, 1), 1);
    ExpectPoint(s->m_pContour->GetStartPoint(), 0.0, 12.0);
    // Side B has no flag.
    ExpectSameContour(*Build(*s), *sq.plain);
}

TEST(CornerProfiles, KindZeroIsTheFlat)
{
    SSquares sq;
    auto zero = sq.Square();
    auto one = sq.Square();
    SetProfileB(*zero, 0, 12.0);
    SetProfileB(*one, 1, 12.0);
    ExpectSameContour(*Build(*zero), *Build(*one));
}

TEST(CornerProfiles, ArchTakesTheRadiusThroughTheFlatPoint)
{
    SSquares sq;
    const double t = 15.0;
    auto s = sq.Square();
    SetProfileB(*s, 2, t);
    auto contour = Build(*s);
    ExpectQuarterContour(*contour);
    ExpectTangentJoints(*contour);
    const double W = s->m_dWidth / 2.0;
    const double rc = s->m_dDimension3;
    const double D = ((W - rc) * (W - rc) + t * t - rc * rc) / (2.0 * (t - rc));
    ASSERT_TRUE(contour->Element(0).IsCircle());
    EXPECT_NEAR(contour->Element(0).GetRadius(), -D, kTol);
    ExpectPoint(contour->Element(0).GetCenterPoint(), 0.0, t - D);
    ExpectPoint(contour->GetStartPoint(), 0.0, t);

    // A larger p2 or p3 wins.
    auto wide = sq.Square();
    SetProfileB(*wide, 2, t, 0.0, 0.0, D + 20.0);
    auto arch = Build(*wide);
    EXPECT_NEAR(arch->Element(0).GetRadius(), -(D + 20.0), kTol);
}

TEST(CornerProfiles, CrownRiseIsHalvedUntilItFits)
{
    SSquares sq;
    const double t = 12.0;
    // A crown rising 8 above the flat with radii 10 does not fit the flat.
    auto s = sq.Square();
    SetProfileB(*s, 3, t, t + 8.0, 0.0, 10.0, 10.0);
    auto contour = Build(*s);
    ExpectQuarterContour(*contour);
    ExpectTangentJoints(*contour);
    // The flat ends on the side x + y = sqrt(2) x 15.958 at x = 10.568: the
    // rises 8 and 4 leave no room (X1 = 0.84 and 5.7 below r1 = 10), the
    // rise 2 does (X1 = X2 = 18.4).
    EXPECT_NEAR(contour->GetStartPoint().y, t + 2.0, kTol);
    // Crown, fillet, flat.
    ASSERT_GE(contour->Count(), 3);
    EXPECT_TRUE(contour->Element(0).IsCircle());
    EXPECT_LT(contour->Element(0).GetRadius(), 0.0);
    EXPECT_TRUE(contour->Element(1).IsCircle());
    EXPECT_GT(contour->Element(1).GetRadius(), 0.0);
    EXPECT_TRUE(contour->Element(2).IsEdge());
    EXPECT_NEAR(contour->Element(2).GetStartPoint().y, t, kTol);

    // A small rise with room keeps it.
    auto low = sq.Square();
    SetProfileB(*low, 3, t, t + 0.5, 0.0, 2.0, 2.0);
    EXPECT_NEAR(Build(*low)->GetStartPoint().y, t + 0.5, kTol);
}

TEST(CornerProfiles, ReroundedCornerIgnoresT)
{
    SSquares sq;
    for (double t : {0.0, 100.0}) {
        SCOPED_TRACE(t);
        auto s = sq.Square();
        SetProfileB(*s, 4, t, 0.0, 0.0, 8.0);
        auto contour = Build(*s);
        ExpectQuarterContour(*contour);
        ExpectTangentJoints(*contour);
        ASSERT_EQ(Kinds(*contour), "AEA");
        EXPECT_NEAR(contour->Element(0).GetRadius(), -8.0, kTol);
        EXPECT_NEAR(contour->Element(0).GetCenterPoint().x, 0.0, kTol);
    }
}

TEST(CornerProfiles, OtherShapesNeverChange)
{
    SPlan p;
    for (int type : {SECTION_ROUND, SECTION_LENS, SECTION_FLAT}) {
        SCOPED_TRACE(type);
        std::unique_ptr<CQuerschnitt> plain(CreateCrossSection(type, kCornerProfilesArea, 2.0));
        std::unique_ptr<CQuerschnitt> flagged(CreateCrossSection(type, kCornerProfilesArea, 2.0));
        plain->m_pPlan = flagged->m_pPlan = &p.plan;
        SetProfileB(*flagged, 1, 10.0);
        ExpectSameContour(*Build(*flagged), *Build(*plain));
    }
}

TEST(CornerProfiles, ArchThatDoesNotFitLeavesTheSquare)
{
    // Below about 0.23 H (plain) or 0.30 H (convex) no arch through T
    // touches the side corner (D < 0): the contour shrank to one arc off
    // the y axis (area 25.8 of a square of 300) or gained an arc of 258
    // degrees. Over the whole band of t the contour is a simple quarter
    // outline: the square's own where the arch does not fit, an arch from
    // T where it does.
    for (int code : {int(SECTION_SQUARE), int(SECTION_SQUARE) | SECTION_CONVEX}) {
        SPlan p(0.5);
        auto square = [&] {
            std::unique_ptr<CQuerschnitt> s(CreateCrossSection(code, 300.0, 1.0));
            s->m_pPlan = &p.plan;
            return s;
        };
        auto ref = square();
        const std::unique_ptr<CComposite> plain = Build(*ref);
        const double H = ref->m_dHeight / 2.0;
        int unchanged = 0, arched = 0;
        for (double share = 0.05; share < 0.99; share += 0.02) {
            SCOPED_TRACE(testing::Message() << "code " << code << " t " << share << " H");
            auto s = square();
            SetProfileB(*s, 2, share * H);
            const std::unique_ptr<CComposite> c = Build(*s);
            EXPECT_EQ(QuarterFault(*c), "");
            if (std::fabs(c->GetStartPoint().y - share * H) < kTol) {
                ++arched;
            } else {
                ExpectSameContour(*c, *plain);
                ++unchanged;
            }
        }
        EXPECT_GT(unchanged, 0);
        EXPECT_GT(arched, 0);
        // The section of an arch that fits is fitted to its area.
        auto s = square();
        SetProfileB(*s, 2, 0.9 * H);
        ExpectSoundFit(*s);
    }
}

TEST(CornerProfiles, EveryProfileIsACutOfTheSquareWithArcsEndingOnTheirCircles)
{
    // Over a grid of areas, flats and radii every kind builds arcs whose
    // ends lie on their circles and never encloses more than the plain
    // square: a corner profile only removes material. Among the cases: an
    // arch of radius 9.2292105 through a flat at 9.2292105 on a square of
    // 20,000 (its circle about the origin never reaches the side; it ended
    // 83 mm off its circle, at the side on the x axis) and a crown rising to
    // 83.0628945 there (it reached beyond the square's sides, +0.84 %).
    constexpr double kRadii[] = {0.0, 2.0, 9.2292105, 30.0, 83.0628945};
    constexpr double kFlats[] = {0.1, 0.3, 0.46, 0.7, 0.95}; // of the half height
    SPlan p(0.5);
    int builds = 0, profiled = 0;
    for (const int code : {int(SECTION_SQUARE), int(SECTION_SQUARE) | SECTION_CONVEX}) {
        for (const double area : {300.0, 4570.73163, 20000.0}) {
            for (const double ratio : {1.0, 1.3}) {
                std::unique_ptr<CQuerschnitt> ref(CreateCrossSection(code, area, ratio));
                ref->m_pPlan = &p.plan;
                const std::unique_ptr<CComposite> plain = Build(*ref);
                const double H = ref->m_dHeight / 2.0;
                std::vector<double> flats;
                for (const double share : kFlats)
                    flats.push_back(share * H);
                flats.push_back(9.2292105);
                for (const double t : flats) {
                    for (const double r1 : kRadii) {
                        for (const double r2 : kRadii) {
                            for (int kind = 1; kind <= 4; ++kind) {
                                SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code << std::dec << " area "
                                                                << area << " ratio " << ratio << " kind " << kind
                                                                << " t " << t << " radii " << r1 << " " << r2);
                                std::unique_ptr<CQuerschnitt> s(CreateCrossSection(code, area, ratio));
                                s->m_pPlan = &p.plan;
                                // Kind 2: the arch radius p2 = p3 = r1; kind 3:
                                // the crown top p1 = t + r2, radii p3 = r1 and
                                // p4 = r2; kind 4: the radius p3 = r1.
                                SetProfileB(*s, kind, t, t + r2, r1, r1, r2);
                                const std::unique_ptr<CComposite> c = Build(*s);
                                ++builds;
                                const double size = std::max(1.0, c->GetStartPoint().y);
                                for (int i = 0; i < c->Count(); ++i) {
                                    const CGeo& g = c->Element(i);
                                    if (!g.IsCircle())
                                        continue;
                                    const double r = std::fabs(g.GetRadius());
                                    EXPECT_NEAR(PointDistance(g.GetStartPoint(), g.GetCenterPoint()), r, 1e-7 * size)
                                        << "start of arc " << i;
                                    EXPECT_NEAR(PointDistance(g.GetEndPoint(), g.GetCenterPoint()), r, 1e-7 * size)
                                        << "end of arc " << i;
                                }
                                EXPECT_LE(c->GetArea(), plain->GetArea() * (1.0 + 1e-9));
                                EXPECT_EQ(QuarterFault(*c), "");
                                profiled += c->GetArea() < plain->GetArea() * (1.0 - 1e-9) ? 1 : 0;
                            }
                        }
                    }
                }
            }
        }
    }
    // Most of the grid does change the square.
    EXPECT_GT(profiled, builds / 2);
}
