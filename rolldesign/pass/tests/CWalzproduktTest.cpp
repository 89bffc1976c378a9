// Rolled and finished products: positions and links, lengths, volumes,
// scaled copies, caches, archives, the profile defaults, and the plan's
// pass names and expansion factor.
#include <gtest/gtest.h>

#include "geometry/tests/AllocationFaults.h"
#include "CKaliberplan.h"
#include "CWalzprodukt.h"
#include "GrooveTestSupport.h"
#include "ParameterIds.h"
#include "PassArchiveSupport.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CVertexArray.h"
#include "platform/Exceptions.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <memory>
#include <new>

using namespace pass_archive;
using groove_test::kTol;
using groove_test::SPlan;

namespace {

// The position clones the section, so the local round may end with this function.
std::unique_ptr<CWalzposition> Position(double length, double radius, double area)
{
    const CKreis round(area);
    return std::make_unique<CWalzposition>(length, radius, &round);
}

// A product of positions with these lengths and areas (radius 2).
template <class T = CWalzprodukt>
std::unique_ptr<T> Product(std::initializer_list<std::pair<double, double>> positions)
{
    // The class is a parameter so that the same rows can be built as finished products.
    // AddPosition takes over each position and links it.
    auto p = std::make_unique<T>();
    for (const auto& [length, area] : positions)
        p->AddPosition(Position(length, 2.0, area));
    return p;
}

// Checks both directions of ownership and the neighbour links at either end, where they must be
// null. It expects a row without empty slots, and a null plan for a product that is not linked.
void ExpectLinked(const CWalzprodukt& p, CKaliberplan* plan)
{
    for (int i = 0; i < p.GetPositionCount(); ++i) {
        SCOPED_TRACE(i);
        const CWalzposition* pos = p.GetPosition(i);
        ASSERT_NE(pos, nullptr);
        EXPECT_EQ(pos->m_pProduct, &p);
        EXPECT_EQ(pos->m_pPlan, plan);
        EXPECT_EQ(pos->GetSection()->m_pPlan, plan);
        EXPECT_EQ(pos->GetSection()->m_pPosition, pos);
        EXPECT_EQ(pos->m_pPrevious, i > 0 ? p.GetPosition(i - 1) : nullptr);
        EXPECT_EQ(pos->m_pNext, i + 1 < p.GetPositionCount() ? p.GetPosition(i + 1) : nullptr);
    }
}

TEST(CWalzprodukt, ConstructionAndTotalLength)
{
    const CWalzprodukt empty;
    EXPECT_EQ(empty.GetPositionCount(), 0);
    EXPECT_EQ(empty.m_dSegmentWidth, 100.0);
    EXPECT_EQ(empty.m_dSegmentAngle, 0.0);
    EXPECT_EQ(empty.m_dRollGap, 0.0);
    EXPECT_EQ(empty.GetName(), CString(""));
    EXPECT_EQ(empty.GetTotalLength(), 0.0);
    EXPECT_EQ(empty.GetErstkontakt()->m_flags[CONTACT_FLAG_MARKER], 4);

    // The length of position 0 does not count, since a length is the distance from the position
    // before. A single position gives 0, and 25, 10 and 5.5 give 10 + 5.5 = 15.5.
    EXPECT_EQ(Product({{25.0, 100.0}})->GetTotalLength(), 0.0);
    EXPECT_EQ(Product({{25.0, 100.0}, {10.0, 100.0}, {5.5, 100.0}})->GetTotalLength(), 15.5);
}

TEST(CWalzprodukt, VolumesAreFrustums)
{
    auto p = Product({{0.0, 100.0}, {3.0, 400.0}, {2.0, 400.0}});
    // Preset so that the zero below proves the first volume is written and not just skipped.
    p->GetPosition(0)->m_dVolume = 5.0;
    p->ComputeVolumes();
    EXPECT_EQ(p->GetPosition(0)->m_dVolume, 0.0);
    // A frustum has the volume h / 3 * (A1 + A2 + sqrt(A1 * A2)). With h = 3 and areas 100 and 400
    // this is 100 + 400 + 200 = 700; with h = 2 and equal areas of 400 it is the plain prism, 800.
    EXPECT_NEAR(p->GetPosition(1)->m_dVolume, 700.0, kTol);
    EXPECT_NEAR(p->GetPosition(2)->m_dVolume, 800.0, kTol);
}

TEST(CWalzprodukt, MaxAreaFromStartOrFromThirdPosition)
{
    auto p = Product({{0.0, 900.0}, {3.0, 800.0}, {2.0, 300.0}, {2.0, 400.0}});
    // Argument 1 searches the row from the start and finds 900. Argument 0 begins at the third
    // position, so 900 and 800 are passed over and 400 wins.
    EXPECT_EQ(p->GetMaxArea(1), 900.0);
    EXPECT_EQ(p->GetMaxArea(0), 400.0);
}

TEST(CWalzprodukt, PositionsAreLinkedWhereverTheyGo)
{
    SPlan plan;
    auto p = Product({{0.0, 100.0}, {3.0, 200.0}});
    p->LinkToPlan(&plan.plan);
    ExpectLinked(*p, &plan.plan);

    // The count of 2 inserts two positions at index 1. They are separate objects with equal
    // contents, and the former position 1 moves to index 3.
    p->InsertPosition(1, Position(7.0, 2.0, 150.0), 2);
    ASSERT_EQ(p->GetPositionCount(), 4);
    EXPECT_EQ(p->GetPosition(1)->m_dLength, 7.0);
    EXPECT_EQ(p->GetPosition(2)->m_dLength, 7.0);
    EXPECT_NE(p->GetPosition(1), p->GetPosition(2));
    EXPECT_EQ(p->GetPosition(3)->m_dLength, 3.0);
    ExpectLinked(*p, &plan.plan);

    // Remembered to show that ReplacePosition hands the old object back to the caller instead of
    // deleting it.
    CWalzposition* second = p->GetPosition(2);
    std::unique_ptr<CWalzposition> old = p->ReplacePosition(2, Position(9.0, 2.0, 150.0));
    EXPECT_EQ(old.get(), second);
    EXPECT_EQ(p->GetPosition(2)->m_dLength, 9.0);
    ExpectLinked(*p, &plan.plan);

    // Beyond the end the array grows; the slots between stay empty.
    EXPECT_EQ(p->SetPosition(6, Position(4.0, 2.0, 150.0)), nullptr);
    // Setting index 6 in a row of four makes seven slots, so 4 and 5 hold null and a caller of
    // GetPosition must check for it.
    ASSERT_EQ(p->GetPositionCount(), 7);
    EXPECT_EQ(p->GetPosition(4), nullptr);
    EXPECT_EQ(p->GetPosition(5), nullptr);
    EXPECT_EQ(p->GetPosition(6)->m_pProduct, p.get());
    EXPECT_EQ(p->GetPosition(6)->m_pPlan, &plan.plan);
    // The neighbour links skip the empty slots: 3 and 6 point at each other until the gap is
    // filled.
    EXPECT_EQ(p->GetPosition(6)->m_pPrevious, p->GetPosition(3));
    EXPECT_EQ(p->GetPosition(3)->m_pNext, p->GetPosition(6));
    // Filling the gap has to redo the links on both sides. Otherwise 3 and 6 would still bypass
    // the new positions.
    p->SetPosition(4, Position(1.0, 2.0, 150.0));
    p->SetPosition(5, Position(1.0, 2.0, 150.0));
    ExpectLinked(*p, &plan.plan);

    auto section = std::make_unique<COval>(300.0, 2.0);
    // The new section knows neither plan nor position. Handing it over through the product sets
    // both links.
    p->SetPositionSection(1, std::move(section));
    EXPECT_TRUE(p->GetPosition(1)->GetSection()->IsKindOf(RUNTIME_CLASS(COval)));
    ExpectLinked(*p, &plan.plan);

    // With seven positions, index 9 cannot be inserted at, and 7 is already one past the last that
    // can be read.
    EXPECT_THROW(p->InsertPosition(9, Position(1.0, 2.0, 1.0)), CInvalidArgException);
    EXPECT_THROW(p->GetPosition(7), CInvalidArgException);
}

TEST(CWalzprodukt, InvalidateDropsResultsContoursAndCaches)
{
    SPlan plan;
    auto p = Product({{0.0, 100.0}, {3.0, 200.0}});
    p->LinkToPlan(&plan.plan);
    // Fills the three things that invalidation drops: contact results, fitted contours and cached
    // geometry. It runs before each case because the case before may have cleared them.
    auto prime = [&] {
        CErstkontakt& contact = *p->GetErstkontakt();
        contact.m_values = {};
        for (int i = 0; i < 6; ++i)
            contact.m_values[size_t(i)] = 1.0 + i;
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(p->GetPosition(i)->GetSection()->FitContour(), 1);
        p->SetCachedGeometry(9, CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    };
    // Of the primed values 1 to 6, just those at indices 2 to 4 are zeroed. Indices 0, 1 and 5
    // must come through unchanged.
    auto expectInvalidated = [&] {
        const CErstkontakt& contact = *p->GetErstkontakt();
        EXPECT_EQ(contact.m_values[0], 1.0);
        EXPECT_EQ(contact.m_values[1], 2.0);
        EXPECT_EQ(contact.m_values[2], 0.0);
        EXPECT_EQ(contact.m_values[3], 0.0);
        EXPECT_EQ(contact.m_values[4], 0.0);
        EXPECT_EQ(contact.m_values[5], 6.0);
        EXPECT_EQ(p->GetPosition(0)->GetSection()->m_bFitted, 0);
        EXPECT_EQ(p->GetPosition(1)->GetSection()->m_bFitted, 0);
        EXPECT_EQ(p->GetCachedGeometry(9), nullptr);
    };
    struct Case {
        const char* name;
        // These lambdas capture the product, so a plain function pointer would not do.
        std::function<int()> change;
        int changes;
    };
    // The cases share one product, and the order matters further on: the roll gap is left at 2.5
    // and the taper of position 1 at one percent.
    const Case cases[] = {
        {"Invalidate", [&] { p->Invalidate(); return 1; }, 1},
        {"accepted value", [&] { return p->SetPositionValue(1, ID_LENGTH, 4.0); }, 1},
        {"accepted integer", [&] { return p->SetPositionInt(1, ID_ENABLE, 0); }, 1},
        {"new roll gap", [&] { p->SetRollGap(2.5); return 1; }, 1},
        {"accepted taper", [&] { return p->SetScaledTaper(1, 1.0, TAPER_PERCENT); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prime();
        ASSERT_NE(p->GetCachedGeometry(9), nullptr);
        // The setters return the number of changes, and a result of 1 goes together with
        // invalidation.
        EXPECT_EQ(c.change(), c.changes);
        expectInvalidated();
    }

    // Refused values and an unchanged roll gap keep everything.
    struct Kept {
        const char* name;
        std::function<int()> change;
    };
    // The same roll gap of 2.5 was set by the cases above, so this call changes nothing. Keeping
    // the results matters because they would otherwise be computed again for no reason.
    const Kept kept[] = {
        {"refused value", [&] { return p->SetPositionValue(1, ID_OFFSET, -100.0); }},
        {"refused integer", [&] { return p->SetPositionInt(1, ID_HAS_SIDE_PROFILE, 1); }},
        {"same roll gap", [&] { p->SetRollGap(2.5); return 0; }},
        {"taper of position 0", [&] { return p->SetScaledTaper(0, 1.0, TAPER_PERCENT); }},
    };
    for (const Kept& c : kept) {
        SCOPED_TRACE(c.name);
        prime();
        EXPECT_EQ(c.change(), 0);
        EXPECT_EQ(p->GetErstkontakt()->m_values[2], 3.0);
        EXPECT_EQ(p->GetPosition(1)->GetSection()->m_bFitted, 1);
        EXPECT_NE(p->GetCachedGeometry(9), nullptr);
    }
    // The refused taper left position 0 at zero, while position 1 still has the percent accepted
    // earlier.
    EXPECT_EQ(p->GetScaledTaper(0, TAPER_PERCENT), 0.0);
    EXPECT_EQ(p->GetScaledTaper(1, TAPER_PERCENT), 1.0);
}

TEST(CWalzprodukt, RollDimensionsByStand)
{
    SPlan plan;
    std::array<double, ROLL_VALUE_COUNT>& v = plan.plan.GetRollDimensions()->m_values;
    // Each value is 1000 plus its index, so an expected number tells which entry was read.
    for (int i = 0; i < ROLL_VALUE_COUNT; ++i)
        v[size_t(i)] = 1000.0 + i;
    struct Case {
        int stand;
        double width, angle;
    };
    // A sixth or seventh stand is rolled with the fifth stand's segment.
    for (const Case& c : {Case{-1, 100.0, 0.0}, Case{0, 1006.0, 1011.0}, Case{4, 1010.0, 1015.0},
                          Case{5, 1010.0, 1015.0}, Case{6, 1010.0, 1015.0}}) {
        // Widths start at index 6 and angles at index 11, one for each of five stands: stand 4
        // reads 6 + 4 = 10 and 11 + 4 = 15. With stand -1 the width and angle keep the
        // constructor's 100 and 0.
        SCOPED_TRACE(c.stand);
        CWalzprodukt p;
        p.LinkToPlan(&plan.plan);
        p.m_nStandIndex = c.stand;
        p.ApplyRollDimensions();
        EXPECT_EQ(p.m_dSegmentWidth, c.width);
        EXPECT_EQ(p.m_dSegmentAngle, c.angle);
        // The edge radius, diameters and roll gap do not depend on the stand, so they are taken
        // even for stand -1.
        EXPECT_EQ(p.m_dEntryEdgeRadius, 1002.0);
        EXPECT_EQ(p.m_dRollDiameter, 1000.0);
        EXPECT_EQ(p.m_dBoreDiameter, 1001.0);
        EXPECT_EQ(p.m_dRollGap, 1003.0);
    }
}

TEST(CWalzprodukt, BoundingBoxAndProfiles)
{
    SPlan plan;
    // Rounds of radius 10 and 5; lengths 0, 6 and 4; segment lengths 1, 2, 3.
    auto p = Product({{0.0, 100.0 * PI}, {6.0, 25.0 * PI}, {4.0, 100.0 * PI}});
    p->LinkToPlan(&plan.plan);
    // Differ from the lengths, so a profile that used the wrong one of the two would show it.
    for (int i = 0; i < 3; ++i)
        p->GetPosition(i)->m_dSegmentLength = 1.0 + i;
    const CBox3D box = p->GetBoundingBox();
    constexpr double fit = 1e-3; // the area fit's tolerance on a radius of 10
    EXPECT_EQ(box.xmin, 0.0);
    // The axial extent is the total length, 6 + 4 = 10. The cross extents come from the largest
    // radius, which is the 10 of an area of 100 * PI.
    EXPECT_EQ(box.xmax, 10.0);
    EXPECT_NEAR(box.ymin, -10.0, fit);
    EXPECT_NEAR(box.ymax, 10.0, fit);
    EXPECT_NEAR(box.zmin, -10.0, fit);
    EXPECT_NEAR(box.zmax, 10.0, fit);

    struct Case {
        int code;
        double x[3];
        double y[3];
    };
    // The x values are running sums without the first position's share: lengths give 0, 6, 10 and
    // segment lengths give 0, 2, 2 + 3 = 5. A y of -1 means that the height is not checked.
    const Case cases[] = {
        {MEASURE_HEIGHT_B, {0.0, 6.0, 10.0}, {10.0, 5.0, 10.0}},
        {MEASURE_WIDTH, {0.0, 6.0, 10.0}, {10.0, 5.0, 10.0}},
        {CONTOUR_SEGMENT | CONTOUR_SIDE_A, {0.0, 2.0, 5.0}, {-1.0, -1.0, -1.0}}, // segment lengths
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::unique_ptr<CVertexArray> profile = p->SampleProfile(c.code);
        ASSERT_EQ(profile->GetSize(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ((*profile)[i].x, c.x[i]);
            if (c.y[i] >= 0.0) {
                // The radii come from fitting a contour to the area, so they are compared with the
                // fit's tolerance, while x is exact.
                EXPECT_NEAR((*profile)[i].y, c.y[i], fit);
            }
            EXPECT_EQ((*profile)[i].z, 0.0);
        }
    }
}

TEST(CWalzprodukt, FilletRadiiFittedToTheProfiles)
{
    SPlan plan;
    // Rounds of radius 10, 5 and 10, 50 apart: a corner in the height and
    // the width profile at position 1, where the given radius 2 fits.
    auto p = Product({{0.0, 100.0 * PI}, {50.0, 25.0 * PI}, {50.0, 100.0 * PI}});
    p->LinkToPlan(&plan.plan);
    for (int i = 0; i < 3; ++i) {
        // The given radii are 1, 2 and 3. The results start at 99, a value that no fit here should
        // give, so an untouched field stands out.
        p->GetPosition(i)->m_dFilletRadius = 1.0 + i;
        p->GetPosition(i)->m_dHeightFilletRadius = p->GetPosition(i)->m_dWidthFilletRadius = 99.0;
    }
    p->ComputeFilletRadii();
    // The first position has no span before it and so no corner to round, which gives 0 whatever
    // its given radius.
    EXPECT_EQ(p->GetPosition(0)->m_dHeightFilletRadius, 0.0);
    EXPECT_EQ(p->GetPosition(0)->m_dWidthFilletRadius, 0.0);
    EXPECT_NEAR(p->GetPosition(1)->m_dHeightFilletRadius, 2.0, kTol);
    EXPECT_NEAR(p->GetPosition(1)->m_dWidthFilletRadius, 2.0, kTol);
    // For the last position the test requires just that both fields were written.
    EXPECT_NE(p->GetPosition(2)->m_dHeightFilletRadius, 99.0);
    EXPECT_NE(p->GetPosition(2)->m_dWidthFilletRadius, 99.0);
}

TEST(CWalzprodukt, CopiesArePositionsDeepAndTheFirstCaches)
{
    SPlan plan;
    // A finished product is used so that the copy has to keep the derived class and its flag as
    // well.
    auto src = Product<CFertigprodukt>({{0.0, 100.0}, {3.0, 200.0}});
    src->m_bHot = 1;
    src->LinkToPlan(&plan.plan);
    src->m_nPassIndex = 3;
    src->m_nStandIndex = 2;
    src->m_dSegmentAngle = 12.0;
    src->m_dRollGap = 2.0;
    src->SetName("1a");
    src->GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE] = 0.25;
    src->SetCachedGeometry(10, CEdge(CVertex(0, 0, 0), CVertex(2, 0, 0)));

    // Clone is called through the product and must return the dynamic class. A plain copy of the
    // base would lose the hot flag.
    const std::unique_ptr<CWalzprodukt> copy = src->Clone();
    ASSERT_TRUE(copy->IsKindOf(RUNTIME_CLASS(CFertigprodukt)));
    EXPECT_EQ(static_cast<CFertigprodukt&>(*copy).m_bHot, 1);
    EXPECT_EQ(copy->m_pPlan, &plan.plan);
    EXPECT_EQ(copy->m_nPassIndex, 3);
    EXPECT_EQ(copy->m_nStandIndex, 2);
    EXPECT_EQ(copy->m_dSegmentAngle, 12.0);
    EXPECT_EQ(copy->m_dRollGap, 2.0);
    EXPECT_EQ(copy->GetName(), CString("1a"));
    EXPECT_EQ(copy->GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE], 0.25);
    ASSERT_EQ(copy->GetPositionCount(), 2);
    EXPECT_NE(copy->GetPosition(1), src->GetPosition(1));
    EXPECT_EQ(copy->GetPosition(1)->m_dLength, 3.0);
    // The copied positions link to the copy and to each other, not to the source. Unlike a
    // position copied by itself, they have a row to belong to.
    ExpectLinked(*copy, &plan.plan);
    ASSERT_NE(copy->GetCachedGeometry(10), nullptr);
    // The cached edge is duplicated. If both products held the same object, invalidating one would
    // pull it from under the other.
    EXPECT_NE(copy->GetCachedGeometry(10), src->GetCachedGeometry(10));
    EXPECT_TRUE(static_cast<CFertigprodukt&>(*copy) == *src);
}

TEST(CWalzprodukt, GeometrySlots)
{
    struct Case {
        int selector;
        int slot;
    };
    // In these selectors the bits 0x40, 0x80 and 0x100 make no difference: 0x45 and 0x105 share
    // slot 0 with 5, and 0x8A shares slot 3 with 10. The bit 0x200 does, as 518 is 6 + 512 and
    // gets slot 4 instead of 2. A result of -1 means no slot.
    for (const Case& c : {Case{5, 0}, Case{9, 1}, Case{6, 2}, Case{10, 3}, Case{518, 4}, Case{522, 5}, Case{0x45, 0},
                          Case{0x8A, 3}, Case{0x105, 0}, Case{1, -1}, Case{13, -1}, Case{0x305, -1}}) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(CWalzprodukt::GeometrySlot(c.selector), c.slot);
    }
    CWalzprodukt p;
    const CEdge edge(CVertex(0, 0, 0), CVertex(3, 0, 0));
    p.SetCachedGeometry(13, edge); // no slot: nothing kept
    EXPECT_EQ(p.GetCachedGeometry(13), nullptr);
    p.SetCachedGeometry(522, edge);
    ASSERT_NE(p.GetCachedGeometry(522), nullptr);
    // The cache keeps a copy, so the caller's edge need not outlive the product.
    EXPECT_NE(p.GetCachedGeometry(522), &edge);
    EXPECT_EQ(p.GetCachedGeometry(522)->GetEndPoint().x, 3.0);
    p.FreeGeometry();
    EXPECT_EQ(p.GetCachedGeometry(522), nullptr);
}

// Lengths grow by the factor, areas by its square, and ratios and flags stay. The section is given
// a distinct value in nearly each field, so a field left unscaled would be noticed.
TEST(CWalzprodukt, ScaledCopyOfAHotFinishedProduct)
{
    SPlan plan;
    CFertigprodukt hot;
    hot.m_bHot = 1;
    hot.LinkToPlan(&plan.plan);
    auto section = std::make_unique<CFlach>(400.0);
    section->m_nFlags = SECTION_FLAT | int(SECTION_EDGE_CAP);
    section->m_dHeight = 20.0;
    section->m_dWidth = 21.0;
    section->m_dExtent3 = 22.0;
    for (int i = 0; i < SLOT_COUNT; ++i)
        section->m_dGapHalfWidth[i] = 1.0 + i;
    section->m_dDimension1 = 2.0;
    section->m_dDimension2 = 3.0;
    section->m_dDimension3 = 4.0;
    section->m_dCapHeight = 0.5;
    section->m_dCapRadius = 5.0;
    section->m_dSegmentDepthOffset = 0.25;
    section->m_dSegmentWidthOffset = -0.75;
    for (int i = 0; i < SIDE_PROFILE_PARAM_COUNT; ++i)
        section->m_dSideProfile[i] = 10.0 + i;
    section->m_dSegmentArea = 500.0;
    section->m_dRatio = 1.5;
    // Both positions clone the same section, so it stays with the caller and can be passed twice.
    hot.AddPosition(std::make_unique<CWalzposition>(0.0, 1.0, section.get()));
    hot.AddPosition(std::make_unique<CWalzposition>(30.0, 3.0, section.get()));

    // 1.25 and the inputs are exact in binary, so the products can be compared without a
    // tolerance.
    const double x = 1.25;
    const std::unique_ptr<CWalzprodukt> scaled = hot.GetScaledCopy(x);
    ASSERT_TRUE(scaled->IsKindOf(RUNTIME_CLASS(CFertigprodukt)));
    // The copy is cold. Asking it for a scaled copy again would give a plain copy, so the
    // expansion cannot be applied twice.
    EXPECT_EQ(static_cast<CFertigprodukt&>(*scaled).m_bHot, 0);
    ASSERT_EQ(scaled->GetPositionCount(), 2);
    ExpectLinked(*scaled, &plan.plan);
    const CWalzposition& pos = *scaled->GetPosition(1);
    // 30 * 1.25 = 37.5, and the fillet radius 3 becomes 3.75. The two fitted radii must follow it.
    EXPECT_EQ(pos.m_dLength, 37.5);
    EXPECT_EQ(pos.m_dFilletRadius, 3.75);
    EXPECT_EQ(pos.m_dHeightFilletRadius, 3.75);
    EXPECT_EQ(pos.m_dWidthFilletRadius, 3.75);
    const CQuerschnitt& s = *pos.GetSection();
    EXPECT_EQ(s.m_nFlags, SECTION_FLAT | int(SECTION_EDGE_CAP));
    EXPECT_EQ(s.m_dHeight, 25.0);
    EXPECT_EQ(s.m_dWidth, 26.25);
    EXPECT_EQ(s.m_dExtent3, 27.5);
    for (int i = 0; i < SLOT_COUNT; ++i)
        EXPECT_EQ(s.m_dGapHalfWidth[i], (1.0 + i) * x) << i;
    EXPECT_EQ(s.m_dDimension1, 2.5);
    EXPECT_EQ(s.m_dDimension2, 3.75);
    EXPECT_EQ(s.m_dDimension3, 5.0);
    EXPECT_EQ(s.m_dCapHeight, 0.625);
    EXPECT_EQ(s.m_dCapRadius, 6.25);
    EXPECT_EQ(s.m_dSegmentDepthOffset, 0.3125);
    // The sign of an offset is kept: -0.75 * 1.25 = -0.9375.
    EXPECT_EQ(s.m_dSegmentWidthOffset, -0.9375);
    for (int i = 0; i < SIDE_PROFILE_PARAM_COUNT; ++i)
        EXPECT_EQ(s.m_dSideProfile[i], (10.0 + i) * x) << i;
    // Areas take the square of the factor: 1.25 * 1.25 = 1.5625, so 400 becomes 625 and 500
    // becomes 781.25.
    EXPECT_EQ(s.m_dNominalArea, 625.0);
    EXPECT_EQ(s.m_dCurrentArea, 625.0);
    EXPECT_EQ(s.m_dSegmentArea, 781.25);
    EXPECT_EQ(s.m_dRatio, 1.5);
    // The contour has not been fitted to the new size, so it must be fitted again before use.
    EXPECT_EQ(s.m_bFitted, 0);

    // Without the flag, and for a plain rolled product: a plain copy.
    hot.m_bHot = 0;
    // The factor is ignored when the product is not hot, so the length stays 30.
    const std::unique_ptr<CWalzprodukt> cold = hot.GetScaledCopy(x);
    EXPECT_TRUE(static_cast<CFertigprodukt&>(*cold) == hot);
    EXPECT_EQ(cold->GetPosition(1)->m_dLength, 30.0);
    auto row = Product({{0.0, 100.0}, {3.0, 200.0}});
    // A plain rolled product has no hot flag and is copied at its own size, in its own class.
    const std::unique_ptr<CWalzprodukt> rowCopy = row->GetScaledCopy(x);
    EXPECT_FALSE(rowCopy->IsKindOf(RUNTIME_CLASS(CFertigprodukt)));
    EXPECT_EQ(rowCopy->GetPosition(1)->m_dLength, 3.0);
}

TEST(CWalzprodukt, FinishedProductEqualityAndBestMatch)
{
    auto a = Product<CFertigprodukt>({{0.0, 100.0}, {3.0, 200.0}});
    struct Case {
        const char* name;
        void (*change)(CFertigprodukt&);
        bool equal;
    };
    // Equality covers the hot flag, the number of positions, their lengths and radii, and the
    // sections. A computed figure such as the reduction is left out.
    const Case cases[] = {
        {"copy", [](CFertigprodukt&) {}, true},
        {"hot flag", [](CFertigprodukt& p) { p.m_bHot = 1; }, false},
        {"one more position", [](CFertigprodukt& p) { p.AddPosition(Position(1.0, 2.0, 100.0)); }, false},
        {"length", [](CFertigprodukt& p) { p.GetPosition(1)->m_dLength = 3.5; }, false},
        {"fillet radius", [](CFertigprodukt& p) { p.GetPosition(0)->m_dFilletRadius = 3.5; }, false},
        {"section", [](CFertigprodukt& p) { p.GetPosition(1)->GetSection()->m_dCapRadius = 3.5; }, false},
        {"reduction does not count", [](CFertigprodukt& p) { p.GetPosition(1)->m_dReduction = 0.5; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFertigprodukt b(*a);
        c.change(b);
        EXPECT_EQ(*a == b, c.equal);
        // Comparing both ways guards against a check that looks at one side alone, for instance at
        // the shorter row.
        EXPECT_EQ(b == *a, c.equal);
    }

    // Best match: fewest differences from the start index on, first wins.
    auto row = Product({{0.0, 100.0}, {3.0, 200.0}, {4.0, 200.0}, {3.0, 200.0}, {3.0, 300.0}});
    auto target = Product({{3.0, 200.0}, {3.0, 250.0}, {9.0, 250.0}});
    struct Match {
        int index, start, found;
    };
    // Target 0 equals positions 1 and 3, so starting at 2 finds 3, and starting at 4 leaves just
    // 4. Target 1 differs in area alone from 1, 3 and 4, and the first wins. Target 2 differs in
    // both length and area throughout, so the start index itself is returned.
    for (const Match& m : {Match{0, 0, 1}, Match{0, 2, 3}, Match{0, 4, 4}, Match{1, 0, 1}, Match{2, 0, 0}, Match{2, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << m.index << " from " << m.start);
        EXPECT_EQ(row->FindBestMatch(*target, m.index, m.start), m.found);
    }
}

TEST(CWalzprodukt, ArchiveOfProductAndFinishedProduct)
{
    auto p = Product<CFertigprodukt>({{0.0, 100.0}});
    p->m_bHot = 1;
    p->m_nPassIndex = 4;
    p->m_nStandIndex = -1;
    p->m_dSegmentWidth = 90.0;
    p->m_dSegmentAngle = 11.0;
    p->m_dEntryEdgeRadius = 5.0;
    p->m_dRollDiameter = 400.0;
    p->m_dBoreDiameter = 150.0;
    p->m_dRollGap = 3.0;
    p->GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE] = 0.125;
    p->GetErstkontakt()->m_values[CONTACT_RESULT_SHIFT] = 9.0; // not stored

    // The fixed end of the record: three integers, seven doubles and 160 zero bytes, 12 + 56 + 160
    // = 228 in total.
    Bytes tail;
    Put(tail, 1);
    Put(tail, 4);
    Put(tail, -1);
    for (double v : {90.0, 11.0, 5.0, 400.0, 150.0, 3.0, 0.125})
        Put(tail, v);
    tail.insert(tail.end(), 160, 0);
    const size_t positionBytes = StoreObject(p->GetPosition(0)).size();

    // Copying into the base class drops the hot flag, so storing this object gives the base layout
    // without the finished product's extra byte.
    CWalzprodukt asRow(*p);
    const Bytes rowBytes = StoreRecord(asRow); // the rolled product's own layout
    // Two bytes of position count, the position object, then the fixed end. The count 1 is stored
    // low byte first as 1, 0.
    ASSERT_EQ(rowBytes.size(), 2 + positionBytes + tail.size());
    EXPECT_EQ(Bytes(rowBytes.begin(), rowBytes.begin() + 2), (Bytes{1, 0}));
    EXPECT_EQ(Bytes(rowBytes.end() - long(tail.size()), rowBytes.end()), tail);

    const Bytes finished = StoreRecord(*p);
    Bytes expected = rowBytes;
    // The finished product appends its flag as a single byte, so the base part stays identical for
    // both classes.
    expected.push_back(1);
    EXPECT_EQ(finished, expected);

    SPlan plan;
    CFertigprodukt read;
    // Linked before loading, so the positions that arrive later must pick up the plan from the
    // product.
    read.LinkToPlan(&plan.plan);
    LoadRecord(read, finished);
    EXPECT_EQ(read.m_bHot, 1);
    EXPECT_EQ(read.m_nPassIndex, 4);
    EXPECT_EQ(read.m_nStandIndex, -1);
    EXPECT_EQ(read.m_dSegmentWidth, 90.0);
    EXPECT_EQ(read.m_dSegmentAngle, 11.0);
    EXPECT_EQ(read.m_dEntryEdgeRadius, 5.0);
    EXPECT_EQ(read.m_dRollDiameter, 400.0);
    EXPECT_EQ(read.m_dBoreDiameter, 150.0);
    EXPECT_EQ(read.m_dRollGap, 3.0);
    EXPECT_EQ(read.GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE], 0.125);
    // The shift was 9.0 when stored. It is not in the record, so a fresh product still shows 0.
    EXPECT_EQ(read.GetErstkontakt()->m_values[CONTACT_RESULT_SHIFT], 0.0);
    ASSERT_EQ(read.GetPositionCount(), 1);
    ExpectLinked(read, &plan.plan);
    p->LinkToPlan(&plan.plan); // sections compare their plan links
    EXPECT_TRUE(read == *p);

    CWalzprodukt readRow;
    LoadRecord(readRow, rowBytes);
    EXPECT_EQ(readRow.m_nPassIndex, 4);
    ASSERT_EQ(readRow.GetPositionCount(), 1);
    // Without a plan the positions still get their product and neighbour links.
    ExpectLinked(readRow, nullptr);
}

TEST(CWalzprodukt, ArchiveRefusesRowsOfOtherClassesAndKeepsTheProduct)
{
    auto good = Product({{0.0, 100.0}, {3.0, 200.0}});
    const Bytes written = StoreRecord(*good);
    // The size of the first stored position, needed below to place a cut inside the second.
    const size_t firstPosition = StoreObject(good->GetPosition(0)).size();

    // One element that is a section, not a position.
    Bytes wrongClass;
    Put(wrongClass, WORD(1));
    const CKreis round(100.0);
    const Bytes sectionBytes = StoreObject(&round);
    wrongClass.insert(wrongClass.end(), sectionBytes.begin(), sectionBytes.end());
    // Appends the fixed end of a good record, 228 bytes, so that the wrong element is the sole
    // fault.
    wrongClass.insert(wrongClass.end(), written.end() - 4 - 4 - 4 - 56 - 160, written.end());
    // A null element.
    Bytes nullElement;
    Put(nullElement, WORD(1));
    // The zero tag of a null object. An empty slot is possible in memory, but a record with one is
    // refused.
    Put(nullElement, WORD(0));
    nullElement.insert(nullElement.end(), written.end() - 4 - 4 - 4 - 56 - 160, written.end());
    // A count beyond the bytes left.
    Bytes hugeCount = written;
    // Low byte first this is 0x7FFE, or 32766 positions, far more than the data can hold.
    hugeCount[0] = 0xFE;
    hugeCount[1] = 0x7F;

    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
    };
    const Case cases[] = {
        {"a section where a position belongs", wrongClass, CArchiveException::badClass},
        {"a null position", nullElement, CArchiveException::genericException},
        {"a count beyond the data", hugeCount, CArchiveException::endOfFile},
        {"cut in the reserved bytes", Bytes(written.begin(), written.end() - 1), CArchiveException::endOfFile},
        {"cut in the second position", Bytes(written.begin(), written.begin() + 2 + long(firstPosition) + 20),
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pass index 7 and area 50 occur in none of the records, so a partial load would be
        // noticed.
        auto target = Product({{0.0, 50.0}});
        target->m_nPassIndex = 7;
        EXPECT_EQ(LoadError(*target, c.bytes), c.cause);
        EXPECT_EQ(target->m_nPassIndex, 7);
        ASSERT_EQ(target->GetPositionCount(), 1);
        EXPECT_EQ(target->GetPosition(0)->GetSection()->m_dNominalArea, 50.0);
    }

    CFertigprodukt finished;
    finished.m_bHot = 1;
    finished.AddPosition(Position(0.0, 1.0, 70.0));
    // The base part of this record is complete and the missing flag byte comes last. The finished
    // product must therefore not take over the base data before its own byte has been read.
    EXPECT_EQ(LoadError(finished, written), CArchiveException::endOfFile); // no flag byte
    EXPECT_EQ(finished.m_bHot, 1);
    ASSERT_EQ(finished.GetPositionCount(), 1);
    EXPECT_EQ(finished.GetPosition(0)->GetSection()->m_dNominalArea, 70.0);
}

TEST(CWalzprodukt, EveryCutArchiveRaisesAndLeaksNothing)
{
    auto p = Product<CFertigprodukt>({{0.0, 100.0}, {3.0, 200.0}});
    p->GetPosition(1)->ChangeShape(0x1B2);
    const Bytes whole = StoreObject(p.get());
    // Cuts the archive at each length from empty to one byte short, so an end can fall inside a
    // class name, a count or a number.
    for (size_t n = 0; n < whole.size(); ++n) {
        CMemFile file(Bytes(whole.begin(), whole.begin() + long(n)));
        CArchive ar(&file, CArchive::load);
        std::unique_ptr<CObject> root;
        // Taking the result into the pointer frees the object should a cut archive be accepted
        // after all.
        EXPECT_THROW(root.reset(ar.ReadObject(nullptr)), CArchiveException) << n;
    }
    CMemFile file(whole);
    CArchive ar(&file, CArchive::load);
    // Reading with the base class accepts a derived object and returns it in its own class.
    std::unique_ptr<CObject> root(ar.ReadObject(RUNTIME_CLASS(CWalzprodukt)));
    ASSERT_TRUE(root && root->IsKindOf(RUNTIME_CLASS(CFertigprodukt)));
    EXPECT_TRUE(static_cast<CFertigprodukt&>(*root) == *p);
}

// Every allocation of a copy, an add, an insert and a load fails in turn:
// each step then frees what it made, and an add, insert or load leaves the
// product as it was.
TEST(CWalzprodukt, FailedAllocationsLeakNothingAndChangeNothing)
{
    using alloc_faults::LiveBlocks;
    using alloc_faults::SweepFailures;
    const auto source = Product({{0.0, 100.0}, {3.0, 200.0}, {4.0, 300.0}});
    const Bytes written = StoreRecord(*source);
    // Swallows the two kinds of exception that a failed allocation may surface as. Another kind
    // would escape and fail the test.
    const auto run = [](auto&& step) {
        try {
            step();
        } catch (const CException&) {
        } catch (const std::bad_alloc&) {
        }
    };

    // Taken after the source, its bytes and the helper exist, so the count covers what the copy
    // alone allocates.
    long before = LiveBlocks();
    const long copies = SweepFailures(
        [&] { run([&] { const CWalzprodukt copy(*source); }); },
        [&](long k, bool) { EXPECT_EQ(LiveBlocks(), before) << "copy, allocation " << k; });
    // Guards against a sweep that reached hardly any allocation and so would prove nothing.
    EXPECT_GT(copies, 3);

    std::unique_ptr<CWalzprodukt> target;
    // The count is taken between freeing the old target and building the new one. It therefore
    // excludes the target, which must be freed before the count is compared.
    const auto fresh = [&] {
        target.reset();
        before = LiveBlocks();
        target = Product({{0.0, 50.0}});
        target->m_nPassIndex = 7;
    };
    // (No trace scope here: the test framework keeps the room of its first
    // one, which the block count would take for a leak.)
    const auto unchanged = [&](long k, const char* step) {
        EXPECT_EQ(target->m_nPassIndex, 7) << step << ", allocation " << k;
        ASSERT_EQ(target->GetPositionCount(), 1) << step << ", allocation " << k;
        EXPECT_EQ(target->GetPosition(0)->GetSection()->m_dNominalArea, 50.0) << step << ", allocation " << k;
        EXPECT_EQ(target->GetPosition(0)->m_pProduct, target.get()) << step << ", allocation " << k;
    };

    fresh();
    // The position is made inside the step, so its own allocations fail in turn as well as those
    // of the row.
    SweepFailures([&] { run([&] { target->AddPosition(Position(3.0, 2.0, 40.0)); }); },
                  [&](long k, bool failed) {
                      if (failed)
                          unchanged(k, "add");
                      // Freeing the target first brings the count back to the state that fresh
                      // recorded. A difference is then a leak or a double release.
                      target.reset();
                      EXPECT_EQ(LiveBlocks(), before) << "add, allocation " << k;
                      fresh();
                  });
    // Three positions from one argument need further copies, so a failure can come after some are
    // made. Either the row stays at one or it has 1 + 3 = 4.
    SweepFailures([&] { run([&] { target->InsertPosition(0, Position(3.0, 2.0, 40.0), 3); }); },
                  [&](long k, bool failed) {
                      if (failed)
                          unchanged(k, "insert");
                      else
                          EXPECT_EQ(target->GetPositionCount(), 4);
                      target.reset();
                      EXPECT_EQ(LiveBlocks(), before) << "insert, allocation " << k;
                      fresh();
                  });
    // A load replaces the row, so success leaves the three positions of the source and not 1 + 3.
    SweepFailures([&] { run([&] { LoadRecord(*target, written); }); },
                  [&](long k, bool failed) {
                      if (failed)
                          unchanged(k, "load");
                      else
                          EXPECT_EQ(target->GetPositionCount(), 3);
                      target.reset();
                      EXPECT_EQ(LiveBlocks(), before) << "load, allocation " << k;
                      fresh();
                  });
}

TEST(CWalzprodukt, ProductDefaultsInTheProfile)
{
    // With nothing stored, each field falls back to its built-in default.
    CProfile empty;
    const SProductDefaults d = LoadProductDefaults(empty);
    EXPECT_EQ(d.length, 30.0);
    EXPECT_EQ(d.filletRadius, 3.0);
    EXPECT_EQ(d.third, 100.0);
    EXPECT_EQ(d.hot, 1);

    CProfile profile;
    // The four values differ from the defaults, so a key that was not written or not found would
    // show up on reading.
    SaveProductDefaults(profile, 42.5, 2.25, 88.0, 0);
    const SProductDefaults read = LoadProductDefaults(profile);
    EXPECT_EQ(read.length, 42.5);
    EXPECT_EQ(read.filletRadius, 2.25);
    EXPECT_EQ(read.third, 88.0);
    EXPECT_EQ(read.hot, 0);
    const CString section = AfxLoadString(IDS_FINISHED_PRODUCT);
    // The flag is stored as a number type, so code that reads the profile directly must not expect
    // a text.
    EXPECT_EQ(profile.GetValueType(section, AfxLoadString(IDS_PRODUCT_KEY_HOT)), REG_DWORD);
    EXPECT_EQ(profile.GetEntryNames(section).size(), 4u);
}

TEST(CKaliberplan, PassNamesAndExpansionFactor)
{
    CKaliberplan plan;
    EXPECT_EQ(plan.GetPassExpansionFactor(0), 1.0); // no stock, no passes
    auto stock = std::make_unique<CAusgangsmaterial>();
    // The first two figures are the ones that show in the factors below: 1 + 0.015 is the starting
    // expansion, and 0.0015 is what shrinks away over the passes.
    stock->SetParameters(0.015, 0.0015, 0.1);
    plan.SetStartingStock(std::move(stock));
    EXPECT_EQ(plan.GetPassExpansionFactor(3), 1.015); // no passes to spread the shrink over
    // Set directly through the field access, without building a plan that really has five passes.
    PlanFields(plan).m_nPassCount = 5;
    struct Case {
        int pass;
        double factor;
    };
    // The shrink is spread evenly: 1.015 - 0.0015 * pass / 5. Pass 1 gives 1.015 - 0.0003 =
    // 1.0147, and pass 5 has the whole shrink, 1.0135.
    for (const Case& c : {Case{0, 1.015}, Case{1, 1.0147}, Case{4, 1.0138}, Case{5, 1.0135}}) {
        SCOPED_TRACE(c.pass);
        EXPECT_NEAR(plan.GetPassExpansionFactor(c.pass), c.factor, kTol);
    }

    const char* names[] = {"0", "1a", "1b", "2", "3", "4"};
    // Names come from the table entry, not from the index: index 2 is "1b" and index 3 is "2".
    for (const char* name : names) {
        PlanFields(plan).m_passTable.push_back(std::make_unique<CWalzprodukt>());
        PlanFields(plan).m_passTable.back()->SetName(name);
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plan.GetPassName(i), CString(names[i])) << i;
    // Six entries make 5 the last valid index. Values outside either end raise instead of
    // returning an empty name.
    EXPECT_THROW(plan.GetPassName(6), CInvalidArgException);
    EXPECT_THROW(plan.GetPassName(-1), CInvalidArgException);
    // A name of more than two characters is kept whole.
    PlanFields(plan).m_passTable[5]->SetName("123");
    EXPECT_EQ(plan.GetPassName(5), CString("123"));
}

TEST(CErstkontakt, ConstructorsAndArchive)
{
    const CErstkontakt fresh;
    EXPECT_EQ(fresh.m_flags[0], 0);
    // The 4 is set by the constructors, so it is present even in an object that was never given
    // settings.
    EXPECT_EQ(fresh.m_flags[1], 4);
    for (int i = 2; i < CONTACT_FLAG_COUNT; ++i)
        EXPECT_EQ(fresh.m_flags[size_t(i)], 0) << i;
    for (double v : fresh.m_values)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(fresh.m_strFile, CString(""));

    // The arguments go to flag 0, the height offset, the base angle and the file. The result
    // values stay zero.
    CErstkontakt settings(1, -2.5, 0.75, "/tmp/stock.stl");
    EXPECT_EQ(settings.m_flags[0], 1);
    EXPECT_EQ(settings.m_flags[1], 4);
    EXPECT_EQ(settings.m_values[CONTACT_HEIGHT_OFFSET], -2.5);
    EXPECT_EQ(settings.m_values[CONTACT_BASE_ANGLE], 0.75);
    EXPECT_EQ(settings.m_values[CONTACT_RESULT_ANGLE], 0.0);
    EXPECT_EQ(settings.m_strFile, CString("/tmp/stock.stl"));

    // Marks a flag and the last value that no constructor argument reaches, so copy and archive
    // must carry the whole arrays.
    settings.m_flags[7] = 0x55;
    settings.m_values[19] = 19.0;
    settings.m_values[CONTACT_RESULT_SHIFT] = 3.0;
    const CErstkontakt copy(settings);
    Bytes expected;
    Put(expected, 1);
    expected.insert(expected.end(), settings.m_flags.begin(), settings.m_flags.end());
    for (double v : settings.m_values)
        Put(expected, v);
    // The text is stored as one length byte and its characters: 14 for this path, which makes 15
    // bytes.
    expected.push_back(14);
    for (char ch : std::string("/tmp/stock.stl"))
        expected.push_back(BYTE(ch));
    ASSERT_EQ(expected.size(), 4u + 20u + 160u + 15u);
    // Storing the copy and not the original checks the copy constructor along with the layout.
    CErstkontakt stored(copy);
    EXPECT_EQ(StoreRecord(stored), expected);

    Bytes otherVersion = expected;
    // The first integer is read but does not steer the loading, so the content after it is taken
    // as usual.
    otherVersion[0] = 9; // ignored
    CErstkontakt read;
    LoadRecord(read, otherVersion);
    EXPECT_EQ(read.m_flags, settings.m_flags);
    EXPECT_EQ(read.m_values, settings.m_values);
    EXPECT_EQ(read.m_strFile, settings.m_strFile);

    CErstkontakt cut;
    // The cut falls in the file name, the last item. Flags and values were already readable by
    // then, and the name must still stay empty.
    EXPECT_EQ(LoadError(cut, Bytes(expected.begin(), expected.end() - 3)), CArchiveException::endOfFile);
    EXPECT_EQ(cut.m_flags[1], 4);
    EXPECT_EQ(cut.m_strFile, CString(""));
}

} // namespace
