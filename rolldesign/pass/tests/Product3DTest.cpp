// The 3D surfaces of products and roll segments: the loft of a row, its
// bands and rounded corners, the ends of the product surface, the segment
// laid along the roll, its rounded entry edge and start face, and the
// segment lengths.
#include <gtest/gtest.h>

#include "Plan3DTestSupport.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace plan3d_test;

namespace {

constexpr double kContourTol = 1e-3;
constexpr double kExact = 1e-9;

// Distance of a section point (x, y) from a contour: the nearest of dense
// samples, refined by the curve's own search.
double DistanceToContour(const CCseg& contour, double x, double y)
{
    double best = HUGE_VAL;
    double bestT = contour.m_StartParam;
    const int k = 400;
    for (int i = 0; i <= k; ++i) {
        const double t = contour.m_StartParam + (contour.m_EndParam - contour.m_StartParam) * i / k;
        const CVertex p = contour.GetPointAt(t);
        const double d = std::hypot(p.x - x, p.y - y);
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    const double t = contour.ParamOfPoint(bestT, CVertex(x, y, 0.0));
    const CVertex p = contour.GetPointAt(t);
    return std::min(best, std::hypot(p.x - x, p.y - y));
}

} // namespace

TEST(Product3D, SameSectionsGiveAStraightPrismOfTheContour)
{
    SRowPlan rp;
    auto row = rp.Row({0.0, 40.0, 40.0, 40.0}, {2000.0, 2000.0, 2000.0, 2000.0});
    const CBezSurf* s = Surface(row->GetGeometry(9));
    ASSERT_NE(s, nullptr);
    const CCseg* contour = row->GetPosition(1)->GetContour(CONTOUR_PRODUCT | CONTOUR_SIDE_B | CONTOUR_ENTRY);
    ASSERT_NE(contour, nullptr);
    const double total = row->GetTotalLength();
    for (const CVertex& p : SamplePoints(*s, 12)) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        EXPECT_GE(p.x, -kExact);
        EXPECT_LE(p.x, total + kExact);
        // The section's x runs along -z after the turn.
        EXPECT_LT(DistanceToContour(*contour, -p.z, p.y), kContourTol);
    }
    // No corner: every band ends where the next one starts.
    for (int i = 1; i + 1 < row->GetPositionCount(); ++i) {
        SCOPED_TRACE(i);
        const CWalzposition* pos = row->GetPosition(i);
        EXPECT_NEAR(pos->m_heightBandEnd.z, pos->m_dZ, kExact);
        EXPECT_NEAR(pos->GetNext()->m_heightBandStart.z, pos->m_dZ, kExact);
    }
}

TEST(Product3D, ProductEndsInThePlaneOfItsTotalLength)
{
    // The last two sections differ: the surface still ends exactly at the
    // total length, and it starts at x = 0 with the contour of position 0.
    SRowPlan rp;
    auto row = rp.Row({0.0, 40.0, 40.0, 40.0}, {2400.0, 2200.0, 2000.0, 1800.0});
    for (int selector : {5, 9}) {
        SCOPED_TRACE(selector);
        const CBezSurf* s = Surface(row->GetGeometry(selector));
        ASSERT_NE(s, nullptr);
        const int side = selector == 9 ? CONTOUR_SIDE_B : CONTOUR_SIDE_A;
        const CCseg* start = row->GetPosition(0)->GetContour(CONTOUR_PRODUCT | side | CONTOUR_EXIT);
        ASSERT_NE(start, nullptr);
        for (const CVertex& p : EdgePoints(*s, false, 10)) {
            EXPECT_NEAR(p.x, 0.0, kExact);
            EXPECT_LT(DistanceToContour(*start, -p.z, p.y), kContourTol);
        }
        for (const CVertex& p : EdgePoints(*s, true, 10))
            EXPECT_NEAR(p.x, row->GetTotalLength(), 1e-6);
    }
}

TEST(Product3D, SlightCornerStaysSharp)
{
    // Heights that differ by a hair: the tangent length of the rounding is
    // below 0.1, so both band points sit on the corner.
    SRowPlan rp;
    auto row = rp.Row({0.0, 40.0, 40.0, 40.0}, {2000.0, 2000.0, 1999.0, 1999.0});
    ASSERT_NE(row->GetGeometry(9), nullptr);
    const CWalzposition* B = row->GetPosition(2);
    const CWalzposition* C = row->GetPosition(3);
    EXPECT_NEAR(PointDistance(B->m_heightBandEnd, C->m_heightBandStart), 0.0, kExact);
    EXPECT_NEAR(B->m_heightBandEnd.z, B->m_dZ, 0.01);
}

TEST(Product3D, CalculatedPlanGivesFiniteSurfacesForEverySelector)
{
    auto plan = RoundPlan(5, {0.5, 0.35, 0.25});
    for (int i = 0; i <= plan->GetPassCount(); ++i) {
        SCOPED_TRACE(i);
        CWalzprodukt& row = plan->GetRow(i);
        for (int selector : {5, 9}) {
            const CBezSurf* s = Surface(row.GetGeometry(selector));
            ASSERT_NE(s, nullptr);
            ForEachControlPoint(*s, [](const CVertex& p) {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            });
            for (const CVertex& p : EdgePoints(*s, false, 8))
                EXPECT_NEAR(p.x, 0.0, kExact);
        }
    }
}

TEST(Product3D, SegmentLengthsFollowTheRollGeometry)
{
    SRowPlan rp;
    auto row = rp.Row({0.0, 50.0}, {2000.0, 1500.0});
    const double R = kRollDiameter / 2.0;
    CWalzposition* P = row->GetPosition(0);
    CWalzposition* Q = row->GetPosition(1);
    Q->m_dTaper = 0.01;
    Q->m_dOffset = 0.5;
    struct Case {
        const char* name;
        double rp, rq;
        bool meanHeight;
    };
    const Case cases[] = {{"small reductions", 0.02, 0.05, true}, {"one large", 0.02, 0.2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P->m_dReduction = c.rp;
        Q->m_dReduction = c.rq;
        const double b = c.meanHeight
                             ? (SectionMeasure(P->GetSection(), 13) + SectionMeasure(Q->GetSection(), 13)) / 6.0
                             : (Q->GetSection()->m_dNominalArea / SectionDimension(Q->GetSection(), 49) +
                                P->GetSection()->m_dNominalArea / SectionDimension(P->GetSection(), 49)) / 4.0;
        row->ComputeSegmentLengths();
        const double f = R / (R - b);
        const double g = (1.0 - 0.01) * f * 50.0 + 0.5;
        EXPECT_NEAR(Q->m_dEffectiveRadius, R - b, kExact);
        EXPECT_NEAR(Q->m_dRadiusRatio, f, kExact);
        EXPECT_NEAR(Q->m_dSegmentLength, g, kExact);
        EXPECT_NEAR(Q->m_dValue16957, 0.0, kExact);
        EXPECT_GT(b, 0.0);
    }
}

TEST(Product3D, SegmentAngleIsTheFullAngleWhenThePositionsFallShort)
{
    SRowPlan rp;
    auto row = rp.Row({0.0, 30.0, 40.0, 40.0}, {2400.0, 2400.0, 2200.0, 2000.0});
    row->ComputeSegmentLengths();
    const double R = kRollDiameter / 2.0;
    const double laid = row->SumSegmentLengths(3) - row->SumSegmentLengths(1);
    row->m_dSegmentAngle = 60.0;
    EXPECT_NEAR(row->GetSegmentAngle(), 60.0 * DEG_TO_RAD, kExact);
    row->m_dSegmentAngle = laid / R / DEG_TO_RAD; // no room left
    EXPECT_NEAR(row->GetSegmentAngle(), laid / R, kExact);

    // The surface reaches the end of the full angle: its far edge lies in the
    // plane through the axis at that angle.
    row->m_dSegmentAngle = 60.0;
    const CBezSurf* s = Surface(row->GetGeometry(6));
    ASSERT_NE(s, nullptr);
    const double a = 60.0 * DEG_TO_RAD;
    for (const CVertex& p : EdgePoints(*s, true, 6))
        EXPECT_NEAR(std::atan2(p.x, p.y), a, 1e-6);
}

TEST(Product3D, SegmentWithoutSegmentAngleEndsWithItsLastPosition)
{
    // No segment angle: the positions set the segment's length. A last
    // position that halves the area over 12 mm has its exit rounded into
    // the straight run after it, which no position holds; the surface still
    // ends in the plane through the axis at the laid length.
    SRowPlan rp(5.0);
    auto row = rp.Row({0.0, 30.0, 12.0}, {2400.0, 2400.0, 1200.0});
    row->ComputeSegmentLengths();
    row->m_dSegmentAngle = 0.0;
    const double end = (row->SumSegmentLengths(2) - row->SumSegmentLengths(1)) / (kRollDiameter / 2.0);
    EXPECT_NEAR(row->GetSegmentAngle(), end, kExact);
    const CBezSurf* s = Surface(row->GetGeometry(6));
    ASSERT_NE(s, nullptr);
    for (const CVertex& p : EdgePoints(*s, true, 6))
        EXPECT_NEAR(std::atan2(p.x, p.y), end, 1e-6);
}

TEST(Product3D, UnwrappedSelectorsGiveTheSameSurfacesFlat)
{
    SRowPlan rp(0.05); // an entry edge of 0.1 or less stays sharp
    auto row = rp.Row({0.0, 30.0, 40.0, 40.0}, {2400.0, 2400.0, 2200.0, 2000.0});
    row->ComputeSegmentLengths();
    const double R = kRollDiameter / 2.0;
    for (int side : {0, 4}) {
        SCOPED_TRACE(side);
        const CBezSurf* wrapped = Surface(row->GetGeometry(6 + side));
        const CBezSurf* flat = Surface(row->GetGeometry(518 + side));
        ASSERT_NE(wrapped, nullptr);
        ASSERT_NE(flat, nullptr);
        // Corners of the flat surface, wrapped, are the wrapped surface's.
        for (int cu : {0, 1})
            for (int cv : {0, 1}) {
                CVertex p = flat->PointAt(cu ? flat->m_KnotsU.GetEndParam() : flat->m_KnotsU.GetStartParam(),
                                          cv ? flat->m_KnotsV.GetEndParam() : flat->m_KnotsV.GetStartParam());
                const CVertex q = wrapped->PointAt(
                    cu ? wrapped->m_KnotsU.GetEndParam() : wrapped->m_KnotsU.GetStartParam(),
                    cv ? wrapped->m_KnotsV.GetEndParam() : wrapped->m_KnotsV.GetStartParam());
                p = CVertex(p.y * std::sin(p.x / R), p.y * std::cos(p.x / R), p.z);
                EXPECT_LT(PointDistance(p, q), 1e-6);
            }
        // The flat one runs along x from the plane x = 0.
        for (const CVertex& p : EdgePoints(*flat, false, 6))
            EXPECT_NEAR(p.x, 0.0, 1e-6);
        // Sharp entry edge: the wrapped one starts in the plane x = 0 at the
        // groove, without a start face down to the bore.
        for (const CVertex& p : EdgePoints(*wrapped, false, 6)) {
            EXPECT_NEAR(p.x, 0.0, 1e-6);
            EXPECT_GT(p.y, kBoreDiameter / 2.0 + 1.0);
        }
    }
}

TEST(Product3D, RoundedEntryEdgeEndsInTheStartFace)
{
    SRowPlan rp(5.0);
    auto row = rp.Row({0.0, 30.0, 40.0, 40.0}, {2400.0, 2400.0, 2200.0, 2000.0});
    row->ComputeSegmentLengths();
    const CBezSurf* s = Surface(row->GetGeometry(6));
    ASSERT_NE(s, nullptr);
    // The start face "Rollersurf" runs from the bore line in the plane x = 0.
    for (const CVertex& p : EdgePoints(*s, false, 6)) {
        EXPECT_NEAR(p.x, 0.0, 1e-6);
        EXPECT_NEAR(p.y, kBoreDiameter / 2.0, 1e-6);
    }
    // Its far edge is the fillet's foot line, still in the plane x = 0.
    ASSERT_GT(s->m_nV, 1);
    const double v1 = s->m_KnotsV.GetBreakpoint(1);
    for (int i = 0; i <= 6; ++i) {
        const double u = s->m_KnotsU.GetStartParam() + (s->m_KnotsU.GetEndParam() - s->m_KnotsU.GetStartParam()) * i / 6;
        EXPECT_NEAR(s->PointAt(u, v1).x, 0.0, 1e-6);
    }
    ForEachControlPoint(*s, [](const CVertex& p) { EXPECT_GE(p.x, -1e-6); });
}

TEST(Product3D, RowWithoutUsableSectionsGivesNoSurface)
{
    // A section of no area has no contour: no surface and no crash.
    SRowPlan rp;
    auto row = rp.Row({0.0, 40.0, 40.0}, {2000.0, 2000.0, 2000.0});
    row->GetPosition(1)->GetSection()->m_dNominalArea = 0.0;
    row->Invalidate();
    for (int selector : {5, 9, 6, 10, 518, 522}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(row->GetGeometry(selector), nullptr);
    }
    row->ComputeSegmentLengths();
    for (int i = 1; i < row->GetPositionCount(); ++i)
        EXPECT_TRUE(std::isfinite(row->GetPosition(i)->m_dSegmentLength));
}
