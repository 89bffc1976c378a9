// Segment contours: the groove of the roll segment with its offsets, roll
// gap line and collar.
#include <gtest/gtest.h>

#include "GrooveTestSupport.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/curves/CCircle.h"

#include <cmath>

using namespace groove_test;

namespace {

// The collar arc of a segment contour: the element before the collar edge.
const CGeo& CollarArc(const CComposite& c) { return c.Element(c.Count() - 2); }

} // namespace

// The section area of 100 pi gives a circle of radius 10 about the origin. Half the width offset
// is applied to the quarter contour, so 0.4 moves the arc's centre to x = 0.2 and -0.4 moves it to
// -0.2. Offsets of exactly 0.2 and -0.2 sit on the threshold and must leave the arc where it was.
TEST(SegmentContours, WidthOffsetMovesTheContourAboveAFifth)
{
    SPlan p;
    struct Case {
        const char* name;
        double offset;
        double centreX;   // of the circle's arc after the move
        const char* front; // the element before the circle's arc
    };
    const Case cases[] = {
        {"0.2: unchanged", 0.2, 0.0, ""},
        {"-0.2: unchanged", -0.2, 0.0, ""},
        {"0.4: a flat groove bottom of half width 0.2", 0.4, 0.2, "E"},
        {"-0.4: narrowed, rounded on the y axis", -0.4, -0.2, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKreis s(100.0 * PI);
        s.m_pPlan = &p.plan;
        s.m_dSegmentWidthOffset = c.offset;
        ASSERT_EQ(s.BuildSegmentContour(CONTOUR_SEGMENT_B_ENTRY), 1);
        const CComposite& contour = *s.m_pContour;
        EXPECT_NEAR(contour.GetStartPoint().x, 0.0, GEO_TOL);
        // The front string has one letter for each element placed before the circle's arc, so its
        // length is also that arc's index: 0 when nothing was added, 1 after a move.
        const int main = int(std::string(c.front).size());
        ASSERT_GT(contour.Count(), main);
        // The sign of a radius carries the direction: the outline runs clockwise from the y axis
        // down to the x axis, hence -10, while the collar rounding turns the other way and is
        // positive.
        EXPECT_NEAR(contour.Element(main).GetRadius(), -10.0, kTol);
        ExpectPoint(contour.Element(main).GetCenterPoint(), c.centreX, 0.0);
        EXPECT_EQ(Kinds(contour).substr(0, size_t(main)), c.front);
        if (c.offset < -0.2) {
            // The rounding arc: centred on the y axis, radius half the
            // distance from the end (9.8, 0) to the axis, tangent to the
            // shifted circle.
            const CGeo& round = contour.Element(0);
            EXPECT_NEAR(round.GetCenterPoint().x, 0.0, kTol);
            EXPECT_NEAR(round.GetRadius(), -4.9, kTol);
            EXPECT_NEAR(VectorAngle(round.GetEndDirection(), contour.Element(1).GetStartDirection()), 0.0, 1e-6);
        }
        // Moving the arc and putting an element in front of it must not tear the outline, so each
        // element has to end where the next one starts.
        for (int i = 0; i + 1 < contour.Count(); ++i)
            EXPECT_LE(PointDistance(contour.Element(i).GetEndPoint(), contour.Element(i + 1).GetStartPoint()), GEO_TOL);
    }
}

// The offsets 0.2 and 0.4 lie on and above the threshold of the width offset, so the same cap is
// checked once over an unmoved circle and once over a moved one.
TEST(SegmentContours, EdgeCapWithTheProductOrAfterTheMove)
{
    SPlan p;
    for (double offset : {0.2, 0.4}) {
        SCOPED_TRACE(offset);
        CKreis s(100.0 * PI);
        s.m_pPlan = &p.plan;
        s.m_nFlags = SECTION_ROUND | int(SECTION_EDGE_CAP);
        s.m_dCapHeight = 1.5;
        s.m_dCapRadius = 4.0;
        s.m_dSegmentWidthOffset = offset;
        // The build has to come before the radius is read: with a cap the circle is fitted, so its
        // radius is taken from the section afterwards instead of being assumed to be 10.
        ASSERT_EQ(s.BuildSegmentContour(CONTOUR_SEGMENT_B_ENTRY), 1);
        const CComposite& contour = *s.m_pContour;
        // The cap stays on the y axis, 1.5 above the fitted circle; the
        // circle below it moves.
        const double r = s.m_dDimension1;
        EXPECT_NEAR(contour.Element(0).GetRadius(), -4.0, kTol);
        ExpectPoint(contour.Element(0).GetCenterPoint(), 0.0, r + 1.5 - 4.0);
        // Element 1 joins the cap to the circle and is not checked here; the circle's own arc is
        // therefore at index 2.
        EXPECT_NEAR(contour.Element(2).GetRadius(), -r, kTol);
        ExpectPoint(contour.Element(2).GetCenterPoint(), offset > 0.2 ? 0.2 : 0.0, 0.0);
    }
}

// Half the depth offset is applied as well: 2.0 lifts the top of the circle from y = 10 to 11 and
// its centre from 0 to 1.
TEST(SegmentContours, DepthOffsetMovesTheContourUp)
{
    SPlan p;
    CKreis s(100.0 * PI);
    s.m_pPlan = &p.plan;
    s.m_dSegmentDepthOffset = 2.0;
    ASSERT_EQ(s.BuildSegmentContour(CONTOUR_SEGMENT_A_ENTRY), 1);
    ExpectPoint(s.m_pContour->GetStartPoint(), 0.0, 11.0);
    ExpectPoint(s.m_pContour->Element(0).GetCenterPoint(), 0.0, 1.0);
}

// The line lies at the smaller of half the gap and 0.49 times the height. For a gap of 40, half
// would be 20, above the whole circle of radius 10, so the limit of 0.49 x 20 = 9.8 applies and
// the line still cuts the groove.
TEST(SegmentContours, GapLineAtHalfTheGapBelowTheHeightLimit)
{
    struct Case {
        const char* name;
        double gap;
        double line;
    };
    const Case cases[] = {
        {"half the roll gap", 3.0, 1.5},
        {"0.49 x the height", 40.0, 0.49 * 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPlan p(c.gap, 3.0);
        CKreis s(100.0 * PI);
        s.m_pPlan = &p.plan;
        ASSERT_EQ(s.BuildSegmentContour(CONTOUR_SEGMENT_B_ENTRY), 1);
        const CComposite& contour = *s.m_pContour;
        // The three elements are the groove's arc, the collar rounding and the straight collar
        // edge; the indices used below depend on this order.
        ASSERT_EQ(Kinds(contour), "AAE");
        EXPECT_NEAR(contour.GetEndPoint().y, c.line, kTol);
        EXPECT_NEAR(contour.Element(2).GetStartPoint().y, c.line, kTol);
        // The groove's half width at the line: the tangent corner of the
        // collar rounding, beyond the circle's point x there.
        const double x = std::sqrt(100.0 - c.line * c.line);
        const CVertex corner = dynamic_cast<const CCircle&>(contour.Element(1)).GetTangentCorner();
        EXPECT_NEAR(corner.y, c.line, kTol);
        EXPECT_GT(corner.x, x);
        // Both stored values are compared exactly, because they must be the corner itself and not
        // a second calculation of it. The corner lies further out than x, which is why the
        // collar's reach below is measured from x: for a gap of 3 that is 9.887 + 3 + 3 = 15.887.
        EXPECT_EQ(s.m_dLastCollarX, corner.x);
        EXPECT_EQ(s.m_dGapHalfWidth[SLOT_B_ENTRY], corner.x);
        // The collar reaches rc + gap beyond the meeting point.
        EXPECT_NEAR(contour.GetEndPoint().x, x + 3.0 + c.gap, 1e-6);
    }
}

TEST(SegmentContours, CollarEndsAtHalfTheSegmentWidth)
{
    // A groove wall at x = 10, gap line 1.5, roll gap 3, collar radius 2.
    struct Case {
        const char* name;
        // Half the segment width, as an x coordinate; 0 switches the limit off.
        double hs;
        double end;
    };
    const Case cases[] = {
        {"no segment width: rc + gap beyond the wall", 0.0, 15.0},
        {"within the segment", 14.0, 14.0},
        {"at the segment's edge", 13.0, 13.0},
        {"beyond the segment: shortened, never below 0.1", 11.0, 12.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComposite contour;
        contour.Add(new CEdge(CVertex(0.0, 10.0, 0.0), CVertex(10.0, 10.0, 0.0)));
        contour.Add(new CEdge(CVertex(10.0, 10.0, 0.0), CVertex(10.0, 0.0, 0.0)));
        // The call changes the contour in place and returns the groove's half width at the gap
        // line. The wall, drawn down to y = 0, is cut there, and a rounding and a collar edge are
        // appended. The edge ends at the smaller of 10 + 2 + 3 = 15 and the half segment width,
        // but at least 0.1 beyond the rounding's end at x = 12, so a half width of 11 gives 12.1.
        EXPECT_NEAR(EndAtRollGap(contour, 1.5, 3.0, 2.0, c.hs), 10.0, kTol);
        ASSERT_EQ(Kinds(contour), "EEAE");
        EXPECT_NEAR(contour.Element(2).GetRadius(), 2.0, kTol);
        // The rounding touches the wall and the gap line, so its centre lies one radius from each:
        // 10 + 2 = 12 and 1.5 + 2 = 3.5.
        ExpectPoint(contour.Element(2).GetCenterPoint(), 12.0, 3.5);
        ExpectPoint(contour.GetEndPoint(), c.end, 1.5);
    }
}

TEST(SegmentContours, CollarRadiiOfEntryAndExit)
{
    struct Case {
        const char* name;
        int own;
        double entry, exit;
        double entryRadius, exitRadius;
    };
    const Case cases[] = {
        {"the roll dimensions' radius", 0, 1.5, 2.5, 3.0, 3.0},
        {"own radii", 1, 1.5, 2.5, 1.5, 2.5},
        {"own radii at least 0.1", 1, 0.05, 0.1, 0.1, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPlan p(3.0, 3.0);
        CKreis s(100.0 * PI);
        s.m_pPlan = &p.plan;
        s.m_bOwnCollarRadii = c.own;
        s.m_dEntryCollarRadius = c.entry;
        s.m_dExitCollarRadius = c.exit;
        // The radii must be set before this call, which builds the contours of all four slots
        // checked below. The built flag is asserted first because the slot pointers are
        // dereferenced afterwards.
        s.EnsureContours();
        ASSERT_EQ(s.m_bSegmentsBuilt, 1);
        for (int slot : {SLOT_A_ENTRY, SLOT_B_ENTRY})
            EXPECT_NEAR(CollarArc(*s.m_pSegmentContour[slot]).GetRadius(), c.entryRadius, kTol);
        for (int slot : {SLOT_A_EXIT, SLOT_B_EXIT})
            EXPECT_NEAR(CollarArc(*s.m_pSegmentContour[slot]).GetRadius(), c.exitRadius, kTol);
    }
}
