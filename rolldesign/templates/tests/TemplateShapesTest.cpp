// The parts and dimensions of the cross-section, mid-section and monitor
// templates.

#include "PlanFixture.h"
#include "TemplateTestSupport.h"

#include "rolldesign/templates/CMittelschnitt.h"
#include "rolldesign/templates/CSMonitor.h"
#include "rolldesign/templates/CSQuerschnitt.h"
#include "rolldesign/templates/TemplateGeometry.h"

#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/GeoConst.h"
#include "geometry/display/CBem.h"
#include "geometry/core/CommonHelpers.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <string>
#include <vector>

using namespace templates_test;

namespace {

constexpr double kShapeTol = 1e-9;

const CCseg& Chain(const CSchablone& t, int i) { return static_cast<const CCseg&>(*t.GetPart(i)); }

std::vector<int> AnnotationKinds(const CSchablone& t)
{
    std::vector<int> kinds;
    for (int i = 0; i < t.GetAnnotationCount(); ++i)
        kinds.push_back(t.GetAnnotation(i)->m_nKind);
    return kinds;
}

template <class T>
std::vector<const T*> AnnotationsOf(const CSchablone& t)
{
    std::vector<const T*> out;
    for (int i = 0; i < t.GetAnnotationCount(); ++i) {
        if (const auto* a = dynamic_cast<const T*>(t.GetAnnotation(i)))
            out.push_back(a);
    }
    return out;
}

void ExpectPointNear(const CVertex& p, double x, double y, double tol = kShapeTol)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// The angle of a direction measured from +y towards +x.
double AngleFromY(const CVertex& p) { return std::atan2(p.x, p.y); }

} // namespace

TEST(CrossSectionTemplate, PositionTemplateParts)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CWalzprodukt& product = plan->GetRow(1);
    CSQuerschnitt t;
    ASSERT_EQ(t.BuildAtPosition(product, 2, 0x46), 1);
    EXPECT_EQ(t.Kind, TEMPLATE_AT_POSITION);
    EXPECT_EQ(t.GetStation(), 0.2);
    EXPECT_EQ(t.GetNumber(), -1);
    ASSERT_EQ(t.GetPartCount(), 4);
    const WORD styles[] = {STYLE_THICK, 0x8001, STYLE_CENTRE, STYLE_CENTRE};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.GetPartStyle(i), styles[i]);

    // Part 0 is the half contour made whole, left to right.
    const CCseg& half = *product.GetPosition(2)->GetContour(0x46);
    const CCseg& whole = Chain(t, 0);
    EXPECT_EQ(whole.m_SegmentCount, 2 * half.m_SegmentCount);
    ExpectPointNear(whole.GetStartPoint(), -half.GetEndPoint().x, half.GetEndPoint().y);
    ExpectPointNear(whole.GetEndPoint(), half.GetEndPoint().x, half.GetEndPoint().y);
    ExpectPointNear(whole.GetPointAt(half.m_SegmentCount), 0.0, half.GetStartPoint().y);

    // The plate ends with the corner line (w, -w) .. (-w, -w) .. (-w, -s).
    const double w = kSegmentWidth / 2.0;
    const double s = kRollGap / 2.0;
    const CCseg& plate = Chain(t, 1);
    ExpectPointNear(plate.GetStartPoint(), -half.GetEndPoint().x, -half.GetEndPoint().y);
    ExpectPointNear(plate.GetEndPoint(), -w, -s);
    ExpectPointNear(plate.GetPointAt(plate.m_SegmentCount - 1), -w, -w);
    // The centre lines.
    ExpectPointNear(Chain(t, 2).GetStartPoint(), -1.05 * w, 0.0);
    ExpectPointNear(Chain(t, 2).GetEndPoint(), 1.05 * w, 0.0);
    const double d = SectionMeasure(product.GetPosition(2)->GetSection(), 0x46) / 2.0;
    ExpectPointNear(Chain(t, 3).GetStartPoint(), 0.0, -1.05 * w);
    ExpectPointNear(Chain(t, 3).GetEndPoint(), 0.0, d + 0.05 * w);
}

TEST(CrossSectionTemplate, StationTemplateCutsTheRollSurface)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CWalzprodukt& product = plan->GetRow(1);
    CSQuerschnitt t;
    ASSERT_EQ(t.BuildAtStation(product, 0.15, TEMPLATE_MID_WAY, 0x46), 1);
    EXPECT_EQ(t.Kind, TEMPLATE_MID_WAY);
    EXPECT_EQ(t.GetStation(), 0.15);
    ASSERT_EQ(t.GetPartCount(), 4);
    // The groove of the roll in the template plane: lead-in from the roll
    // gap, collar, flank and bottom on the axis, and its mirror image.
    const double w = kSegmentWidth / 2.0;
    const double s = kRollGap / 2.0;
    const CCseg& whole = Chain(t, 0);
    ASSERT_EQ(whole.m_SegmentCount, 6);
    const double points[][2] = {{-w, -s}, {-12, -kCollarDepth}, {-5, -6}, {0, -kGrooveDepth},
                                {5, -6},  {12, -kCollarDepth},  {w, -s}};
    for (int i = 0; i <= 6; ++i) {
        SCOPED_TRACE(i);
        ExpectPointNear(whole.GetPointAt(i), points[i][0], points[i][1], 1e-3);
    }
    // The vertical centre line reaches past the groove's depth.
    ExpectPointNear(Chain(t, 3).GetEndPoint(), 0.0, kGrooveDepth + 0.05 * w, 1e-3);
}

TEST(CrossSectionTemplate, StationBeyondTheEndIsClamped)
{
    struct Case {
        double segmentDeg;
        double end;
    };
    // The segment angle or the last station, whichever is larger.
    for (const Case& c : {Case{30.0, DegToRad(30.0)}, Case{10.0, 0.3}}) {
        SCOPED_TRACE(c.segmentDeg);
        auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, c.segmentDeg, 0});
        CSQuerschnitt t;
        ASSERT_EQ(t.BuildAtStation(plan->GetRow(1), 5.0, TEMPLATE_AT_END_STATION, 0x46), 1);
        EXPECT_DOUBLE_EQ(t.GetStation(), c.end - 0.001);
        CSQuerschnitt inside;
        ASSERT_EQ(inside.BuildAtStation(plan->GetRow(1), c.end - 0.002, TEMPLATE_AT_END_STATION, 0x46), 1);
        EXPECT_DOUBLE_EQ(inside.GetStation(), c.end - 0.002);
    }
}

TEST(CrossSectionTemplate, FlaggedKindsBySideCode)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 1});
    CWalzprodukt& product = plan->GetRow(1);
    struct Case {
        int kind;
        int side;
        int expected;
    };
    const Case cases[] = {{TEMPLATE_AT_END_STATION, 0x46, 21}, {TEMPLATE_MID_WAY, 0x46, 22},
                          {TEMPLATE_AT_END_STATION, 0x4A, 18}, {TEMPLATE_MID_WAY, 0x4A, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CSQuerschnitt t;
        ASSERT_EQ(t.BuildAtStation(product, 0.15, c.kind, c.side), 1);
        EXPECT_EQ(t.Kind, c.expected);
    }
    CSQuerschnitt a, b;
    ASSERT_EQ(a.BuildAtPosition(product, 1, 0x46), 1);
    ASSERT_EQ(b.BuildAtPosition(product, 1, 0x4A), 1);
    EXPECT_EQ(a.Kind, 20);
    EXPECT_EQ(b.Kind, 17);
}

TEST(CrossSectionTemplate, DimensionsOfAPositionTemplate)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CSQuerschnitt t;
    ASSERT_EQ(t.BuildAtPosition(plan->GetRow(1), 1, 0x46), 1);
    t.Name = "A1t";
    t.BuildDimensions();
    const std::vector<int> kinds = AnnotationKinds(t);
    ASSERT_GE(kinds.size(), 6u);
    // Name, width, arc offset, reference width, depth, opening radius.
    const std::vector<int> head = {BEM_TEXT, BEM_HORZ, BEM_HORZ, BEM_HORZ, BEM_VERT, BEM_RADIUS};
    EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.begin() + 6), head);
    for (size_t i = 6; i < kinds.size(); ++i)
        EXPECT_TRUE(kinds[i] == BEM_RADIUS || kinds[i] == BEM_HORZ || kinds[i] == BEM_VERT);

    const CCseg& C = Chain(t, 0);
    const CBox2D B = t.GetBoundingBox(0, 1.0);
    const double ym = C.GetPointAt(C.m_SegmentCount / 2).y;
    const double e = 0.05 * B.xmax;
    const auto* name = static_cast<const CBemText*>(t.GetAnnotation(0));
    EXPECT_EQ(name->m_strText, CString("A1t"));
    EXPECT_EQ(name->m_nAlign, 14);
    EXPECT_EQ(name->m_dTextHeight, 6.0);
    ExpectPointNear(name->m_ptAnchor, B.xmax + e, std::max(ym + e, 0.9 * B.xmax));

    const auto* width = static_cast<const CBemHorz*>(t.GetAnnotation(1));
    EXPECT_EQ(width->m_dOffset, 3.0);
    EXPECT_NEAR(width->m_pt1.x, -width->m_pt2.x, kShapeTol);
    EXPECT_EQ(width->m_pt1.y, 0.0);
    EXPECT_EQ(width->m_pt3.y, ym);
    EXPECT_EQ(static_cast<const CBem*>(t.GetAnnotation(2))->m_dOffset, 1.5);
    const auto* reference = static_cast<const CBemHorz*>(t.GetAnnotation(3));
    EXPECT_EQ(reference->m_dOffset, 4.5);
    EXPECT_EQ(reference->m_wFlags, 1);
    EXPECT_EQ(reference->m_strPrefix, CString("("));
    EXPECT_EQ(reference->m_strSuffix, CString(")"));
    EXPECT_NEAR(reference->m_pt1.y, C.GetPointAt(1.0).y, kShapeTol);
    const auto* depth = static_cast<const CBemVert*>(t.GetAnnotation(4));
    ExpectPointNear(depth->m_pt1, 0.0, ym);
    ExpectPointNear(depth->m_pt2, B.xmax + e, 0.0);
    ExpectPointNear(depth->m_pt3, B.xmax + e, ym);

    // A rebuild replaces the annotations.
    const int count = t.GetAnnotationCount();
    t.BuildDimensions();
    EXPECT_EQ(t.GetAnnotationCount(), count);
}

TEST(CrossSectionTemplate, NameTextOfALowTemplateAndStraightOpening)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CSQuerschnitt t;
    ASSERT_EQ(t.BuildAtStation(plan->GetRow(1), 0.15, TEMPLATE_MID_WAY, 0x46), 1);
    t.BuildDimensions();
    const CBox2D B = t.GetBoundingBox(0, 1.0);
    const auto* name = static_cast<const CBemText*>(t.GetAnnotation(0));
    // The groove bottom lies below the x axis: the text stands at 0.9 of
    // the right extent.
    ExpectPointNear(name->m_ptAnchor, 1.05 * B.xmax, 0.9 * B.xmax);
    // The straight opening of this groove has no circle: no arc offset and
    // no opening radius; the straight segments get no radius either.
    EXPECT_EQ(AnnotationKinds(t), (std::vector<int>{BEM_TEXT, BEM_HORZ, BEM_HORZ, BEM_VERT}));
}

TEST(CrossSectionTemplate, DimensionsNeedAnOutline)
{
    CSQuerschnitt empty;
    EXPECT_THROW(empty.BuildDimensions(), CInvalidArgException);
    EXPECT_THROW(empty.GetBoundingBox(0, 1.0), CInvalidArgException);
}

TEST(MidSectionTemplate, PartsOfTheSegment)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CMittelschnitt m;
    ASSERT_EQ(m.Build(plan->GetRow(1), 0x46), 1);
    EXPECT_EQ(m.Kind, TEMPLATE_MID_SECTION);
    EXPECT_EQ(m.HalfHeight, kBoreDiameter / 2.0);
    EXPECT_EQ(m.Depth, (kRollDiameter - kRollGap) / 2.0);
    EXPECT_DOUBLE_EQ(m.SegmentAngle, DegToRad(30.0));
    ASSERT_EQ(m.GetPartCount(), 5);
    const WORD styles[] = {0x8001, STYLE_CENTRE, STYLE_CENTRE, STYLE_THICK, 0x64};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.GetPartStyle(i), styles[i]);
    // The segment ends at 30 degrees from +y: start angle 60 degrees from +x.
    const double a0 = DegToRad(60.0);
    const double H = m.HalfHeight;
    const double D = m.Depth;
    // The body starts with the lead-in from the bore on the y axis and
    // closes there along the bore circle.
    ExpectPointNear(Chain(m, 0).GetStartPoint(), 0.0, H, 1e-6);
    ExpectPointNear(Chain(m, 0).GetEndPoint(), 0.0, H, 1e-6);
    // Axes: the start corner lies right of the y axis and above the x axis.
    ExpectPointNear(Chain(m, 1).GetStartPoint(), 0.0, -0.03 * D);
    ExpectPointNear(Chain(m, 1).GetEndPoint(), 0.0, 1.03 * D);
    ExpectPointNear(Chain(m, 2).GetStartPoint(), -0.03 * D, 0.0);
    ExpectPointNear(Chain(m, 2).GetEndPoint(), 0.03 * D, 0.0);
    // The outline: start edge, roll circle to the start angle, radial to
    // the bore.
    ExpectPointNear(Chain(m, 3).GetStartPoint(), 0.0, H, 1e-6);
    ExpectPointNear(Chain(m, 3).GetEndPoint(), H * std::cos(a0), H * std::sin(a0), 1e-6);
    ExpectPointNear(Chain(m, 4).GetStartPoint(), -0.03 * D * std::cos(a0), -0.03 * D * std::sin(a0), 1e-6);
    ExpectPointNear(Chain(m, 4).GetEndPoint(), 1.03 * D * std::cos(a0), 1.03 * D * std::sin(a0), 1e-6);
}

TEST(MidSectionTemplate, GuideTextsAndAngleDimensionsPerStationCount)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 5.0, 0});
    CMittelschnitt m;
    ASSERT_EQ(m.Build(plan->GetRow(1), 0x46), 1);
    m.SegmentAngle = 0.0; // no segment beyond the stations
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        std::vector<double> stations;
        std::vector<CString> labels;
        for (int i = 0; i < n; ++i) {
            stations.push_back(0.05 * (i + 1));
            labels.push_back(CString(std::string(size_t(i + 1), 'X').c_str()));
        }
        m.BuildFromPositions(n, stations.data(), labels.data());
        const auto guides = AnnotationsOf<CBemGuideText>(m);
        const auto angles = AnnotationsOf<CBemWinkel>(m);
        ASSERT_EQ(int(guides.size()), n);
        EXPECT_EQ(int(angles.size()), 2 * ((n - 1) / 2));
        EXPECT_EQ(AnnotationsOf<CBemText>(m).size(), 1u);
        for (const CBemGuideText* g : guides)
            EXPECT_DOUBLE_EQ(g->m_dOffset, 0.59 * n + 5.0);
        for (size_t k = 0; k < angles.size(); ++k) {
            // Pairs: outer length, inner angle in degrees.
            const double theta = stations[2 * (k / 2) + 2];
            if (k % 2 == 0) {
                EXPECT_EQ(angles[k]->m_strValue, FormatNumber(theta * m.Depth, 1));
                EXPECT_EQ(angles[k]->m_dOffset, 1.0);
            } else {
                EXPECT_EQ(angles[k]->ComposeText(), FormatNumber(RadToDeg(theta), 2) + "\xC2\xB0");
                EXPECT_EQ(angles[k]->m_dOffset, 3.0);
            }
        }
    }
}

TEST(MidSectionTemplate, SegmentBeyondTheLastStationMovesTheLastMarks)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CMittelschnitt m;
    ASSERT_EQ(m.Build(plan->GetRow(1), 0x46), 1);
    m.Name = "M";
    const double stations[] = {0.1, 0.2, 0.3, 0.4};
    const CString labels[] = {"a", "b", "c", "d"};
    m.BuildFromPositions(4, stations, labels);
    const auto guides = AnnotationsOf<CBemGuideText>(m);
    ASSERT_EQ(guides.size(), 4u);
    const double expected[] = {0.1, 0.2, (0.2 + m.SegmentAngle) / 2.0, m.SegmentAngle};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(guides[size_t(i)]->GetPointCount(), 2);
        EXPECT_NEAR(AngleFromY(guides[size_t(i)]->m_pPoints->GetAt(0)), expected[i], 1e-12);
        EXPECT_NEAR(VectorLength(CVektor(guides[size_t(i)]->m_pPoints->GetAt(1))), 1.05 * m.Depth, 1e-9);
    }
    // The name above the segment's end direction.
    const auto texts = AnnotationsOf<CBemText>(m);
    ASSERT_EQ(texts.size(), 1u);
    const double Rt = 1.05 * m.Depth + 2.0;
    ExpectPointNear(texts[0]->m_ptAnchor, Rt * std::sin(m.SegmentAngle), Rt);
    // The body's arcs are centred on the roll axis: no radius dimension.
    EXPECT_TRUE(AnnotationsOf<CBemRadius>(m).empty());
}

TEST(MonitorTemplate, KindsSelectorsAndStyles)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CWalzposition& position = *plan->GetRow(1).GetPosition(2);
    struct Case {
        int mode;
        int turned;
        int kind;
        int first, second;
        WORD outline, centre;
    };
    const Case cases[] = {
        {1, 0, 11, 0x49, 0x45, 0x101, 0x108},  {78, 0, 12, 0x4A, 0x46, 0x401, 0x408},
        {142, 0, 12, 0x8A, 0x86, 0x001, 0x008}, {1, 1, 10, 0x49, 0x45, 0x201, 0x208},
        {78, 1, 10, 0x4A, 0x46, 0x201, 0x208},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.turned);
        EXPECT_EQ(CSMonitor::FirstSelector(c.mode), c.first);
        EXPECT_EQ(CSMonitor::SecondSelector(c.mode), c.second);
        CSMonitor t(position, c.mode, c.turned, 0);
        EXPECT_EQ(t.Kind, c.kind);
        const CCseg* A = position.GetContour(c.first);
        const CCseg* B = position.GetContour(c.second);
        ASSERT_TRUE(A && B);
        // The four parts, then one mark per inner breakpoint of part 1.
        ASSERT_EQ(t.GetPartCount(), 4 + 2 * B->m_SegmentCount - 1);
        EXPECT_EQ(t.GetPartStyle(0), c.outline);
        EXPECT_EQ(t.GetPartStyle(1), c.outline);
        EXPECT_EQ(t.GetPartStyle(2), c.centre);
        EXPECT_EQ(t.GetPartStyle(3), c.centre);
        for (int i = 4; i < t.GetPartCount(); ++i)
            EXPECT_EQ(t.GetPartStyle(i), STYLE_THICK);
        // Part 0 ends at A's end, part 1 at B's end mirrored below the axis;
        // turned templates lie rotated by 90 degrees.
        CVertex end0 = A->GetEndPoint();
        CVertex end1(B->GetEndPoint().x, -B->GetEndPoint().y, 0.0);
        CVertex across(1.06 * A->GetEndPoint().x, 0.0, 0.0);
        if (c.turned) {
            end0 = CVertex(-end0.y, end0.x, 0.0);
            end1 = CVertex(-end1.y, end1.x, 0.0);
            across = CVertex(0.0, across.x, 0.0);
        }
        ExpectPointNear(t.GetPart(0)->GetEndPoint(), end0.x, end0.y, 1e-9);
        ExpectPointNear(t.GetPart(1)->GetEndPoint(), end1.x, end1.y, 1e-9);
        ExpectPointNear(t.GetPart(2)->GetEndPoint(), across.x, across.y, 1e-9);
        EXPECT_EQ(t.GetAnnotationCount(), 0);
    }
}

TEST(MonitorTemplate, DimensionsAndCornerLines)
{
    auto plan = MakePlan(1, {{300, 280, 260, 240}, {0.0, 0.1, 0.2, 0.3}, 30.0, 0});
    CWalzposition& position = *plan->GetRow(1).GetPosition(2);
    const int marks = 2 * position.GetContour(0x46)->m_SegmentCount - 1;
    {
        SCOPED_TRACE("kind 12");
        CSMonitor t(position, 78, 0, 1);
        ASSERT_EQ(t.GetPartCount(), 8 + marks);
        for (int i = 4; i < 8; ++i)
            EXPECT_EQ(t.GetPartStyle(i), STYLE_THIN_LINE);
        // The width runs between the two sharp corners, mirror images.
        const auto horz = AnnotationsOf<CBemHorz>(t);
        ASSERT_EQ(horz.size(), 1u);
        EXPECT_NEAR(horz[0]->m_pt1.x, -horz[0]->m_pt2.x, 1e-9);
        EXPECT_EQ(horz[0]->m_dTextHeight, 3.5);
        EXPECT_EQ(horz[0]->m_dOffset, 1.0);
        EXPECT_EQ(AnnotationsOf<CBemVert>(t).size(), 2u);
        // A rebuild keeps one set of corner lines.
        t.BuildDimensions();
        EXPECT_EQ(t.GetPartCount(), 8 + marks);
    }
    {
        SCOPED_TRACE("kind 11");
        CSMonitor t(position, 1, 0, 1);
        ASSERT_EQ(t.GetPartCount(), 4 + 2 * position.GetContour(0x45)->m_SegmentCount - 1);
        const auto horz = AnnotationsOf<CBemHorz>(t);
        ASSERT_EQ(horz.size(), 1u);
        // Without the corner construction the width runs between part 0's ends.
        ExpectPointNear(horz[0]->m_pt1, t.GetPart(0)->GetStartPoint().x, t.GetPart(0)->GetStartPoint().y);
        ExpectPointNear(horz[0]->m_pt2, t.GetPart(0)->GetEndPoint().x, t.GetPart(0)->GetEndPoint().y);
    }
}

TEST(MonitorTemplate, RadiusDimensionsSkipShortAndFlatArcs)
{
    // Half outline: an arc of radius 0.5 (chord 0.71), one of radius 5 and
    // one of radius 2000 (chord 10), joined end to end.
    const CCseg small(ORIGIN, 0.0, PI / 2.0, 0.5);
    const CCseg normal(CVertex(0.0, -4.5, 0.0), PI / 2.0, PI, 5.0);
    const CVertex end2 = normal.GetEndPoint();
    const CCseg flat(CVertex(end2.x + 2000.0, end2.y, 0.0), PI, PI + 0.005, 2000.0);
    const std::unique_ptr<CCseg> half = JoinChains(*JoinChains(small, normal), flat);
    ASSERT_EQ(half->m_SegmentCount, 3);
    CSMonitor t;
    t.AddPart(WholeFromHalf(*half, true), STYLE_THICK);
    t.AddPart(WholeFromHalf(*half, true), STYLE_THICK);
    t.BuildDimensions();
    const auto radii = AnnotationsOf<CBemRadius>(t);
    ASSERT_EQ(radii.size(), 2u);
    for (const CBemRadius* r : radii) {
        EXPECT_NEAR(PointDistance(r->m_pt1, r->m_pt3), 5.0, 1e-3);
        EXPECT_EQ(r->m_dTextHeight, 3.5);
    }
    // Parts 0 and 1 are needed.
    CSMonitor bare;
    EXPECT_THROW(bare.BuildDimensions(), CInvalidArgException);
}

TEST(MonitorTemplate, ArcAtTheAxisIsCentredOnItInBothOutlines)
{
    // Half outline from the axis: an arc whose centre lies 0.3 off the axis
    // (beyond the snap of a thousandth of its radius), then two more arcs.
    const CVertex centre(0.3, -4.99, 0.0);
    const double r = std::hypot(0.3, 4.99);
    const double a0 = std::atan2(4.99, -0.3);
    const CCseg top(centre, a0, a0 + 0.5, r);
    const CVertex e1 = top.GetEndPoint();
    const CCseg side(CVertex(e1.x + 8.0 * std::cos(a0 + 0.5), e1.y + 8.0 * std::sin(a0 + 0.5), 0.0),
                     a0 + 0.5 + PI, a0 + 1.0 + PI, 8.0);
    const CVertex e2 = side.GetEndPoint();
    const CCseg foot(CVertex(e2.x + 6.0, e2.y, 0.0), PI, PI + 0.6, 6.0);
    const std::unique_ptr<CCseg> half = JoinChains(*JoinChains(top, side), foot);
    ASSERT_EQ(half->m_SegmentCount, 3);
    CSMonitor t;
    t.AddPart(WholeFromHalf(*half, true), STYLE_THICK);
    t.AddPart(WholeFromHalf(*half, true), STYLE_THICK);
    t.BuildDimensions();
    // Part 0 dimensions segments 0, 1, 2, part 1 segments 1 and 2; segment
    // 2 of the whole outline is the arc that ends on the axis.
    const auto radii = AnnotationsOf<CBemRadius>(t);
    ASSERT_EQ(radii.size(), 5u);
    EXPECT_EQ(radii[2]->m_pt3.x, 0.0);
    EXPECT_EQ(radii[4]->m_pt3.x, 0.0);
    EXPECT_NE(radii[3]->m_pt3.x, 0.0);
}

TEST(MonitorTemplate, PositionWithoutContoursGivesNoParts)
{
    CWalzposition empty;
    CSMonitor t(empty, 1, 0, 1);
    EXPECT_EQ(t.Kind, TEMPLATE_MONITOR);
    EXPECT_EQ(t.GetPartCount(), 0);
    EXPECT_EQ(CSMonitor().Kind, TEMPLATE_MONITOR);
}
