// The 3D export's output: which bodies the export options select, how they
// are placed and coloured, the built group, and the files of command 16001.
#include "designapp/document/DesignDocOutput.h"
#include "designapp/document/tests/DesignDocTestSupport.h"

#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CBox3D.h"
#include "geometry/surfaces/CSurface.h"
#include "rolldesign/pass/tests/Plan3DTestSupport.h"
#include "rolldesign/sheets/CDocOptions.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

using namespace brontal;
using doctest::CDocumentFixture;

namespace {

constexpr double kRollRadius = plan3d_test::kRollDiameter / 2.0;
constexpr double kTol = 1e-9;

// A design with a calculated plan of two passes (rows 0, 1 and 2) whose
// 3D groups count as built.
class COutputFixture : public CDocumentFixture {
public:
    COutputFixture()
    {
        doc.m_pKaliberplan = plan3d_test::RoundPlan(2, {0.5, 0.35});
        PlanFields(plan()).m_bHas3D = 1;
        options() = CDocOptions();
    }
    CKaliberplan& plan() { return *doc.GetKaliberplan(); }
    CDocOptions& options() { return *doc.GetDocOptions(); }
    int n() { return plan().GetRowCount() - 1; }
};

CVertex Apply(const SOutputItem& item, const CVertex& p) { return item.matrix.TransformPoint(p); }

void ExpectPoint(const CVertex& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

std::vector<const SOutputItem*> Of(const std::vector<SOutputItem>& items, EOutputBody body)
{
    std::vector<const SOutputItem*> out;
    for (const SOutputItem& i : items)
        if (i.body == body)
            out.push_back(&i);
    return out;
}

} // namespace

TEST(Output3D, TurnedProductsTurnTheirQuadrantMasks)
{
    const std::map<int, int> turns = {{2, 1}, {1, 8}, {8, 4}, {4, 2}, {3, 9},
                                      {9, 12}, {12, 6}, {6, 3}, {15, 15}};
    for (const auto& [from, to] : turns) {
        SCOPED_TRACE(from);
        EXPECT_EQ(TurnQuadrants(from), to);
    }
}

TEST(Output3D, ContentSelectsProductsAndSegmentsByRow)
{
    COutputFixture f;
    ASSERT_EQ(f.n(), 2);
    struct Case {
        BYTE content;
        int pass;
        std::vector<int> productRows, segmentRows;
    };
    const Case cases[] = {
        // Row i holds the products of row i - 1 and the segments of row i;
        // the last row also the product leaving it, so that the rows
        // together hold every product of the whole output.
        {EXPORT_SEGMENTS_AND_PRODUCTS, -1, {0, 1, 2}, {1, 1, 2, 2}},
        {EXPORT_SEGMENTS_AND_PRODUCTS, 0, {}, {}},
        {EXPORT_SEGMENTS_AND_PRODUCTS, 1, {0}, {1, 1}},
        {EXPORT_SEGMENTS_AND_PRODUCTS, 2, {1, 2}, {2, 2}},
        {EXPORT_SEGMENTS, -1, {}, {1, 1, 2, 2}},
        {EXPORT_PRODUCTS, -1, {0, 1, 2}, {}},
        {EXPORT_PRODUCTS, 0, {0}, {}},
        {EXPORT_FINISHED_PART, -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.content) * 10 + c.pass);
        f.options().m_nContent = c.content;
        const std::vector<SOutputItem> items = f.doc.Plan3DOutput(c.pass);
        std::vector<int> products, segments;
        for (const SOutputItem& i : items) {
            if (i.body == OUTPUT_PRODUCT_SURFACES) {
                products.push_back(i.row);
                EXPECT_EQ(i.color, OUTPUT_PRODUCT_COLOR);
            } else if (i.body == OUTPUT_SEGMENT_SURFACE) {
                segments.push_back(i.row);
                EXPECT_EQ(i.color, OUTPUT_SEGMENT_COLOR);
            }
            EXPECT_EQ(i.colored, i.body != OUTPUT_FINISHED_PART);
        }
        EXPECT_EQ(products, c.productRows);
        EXPECT_EQ(segments, c.segmentRows);
    }
    // Every product of the whole output is in one pass's output, once.
    for (const BYTE content : {EXPORT_SEGMENTS_AND_PRODUCTS, EXPORT_PRODUCTS}) {
        SCOPED_TRACE(int(content));
        f.options().m_nContent = content;
        auto productRows = [&](int pass) {
            std::vector<int> rows;
            for (const SOutputItem& i : f.doc.Plan3DOutput(pass))
                if (i.body == OUTPUT_PRODUCT_SURFACES)
                    rows.push_back(i.row);
            return rows;
        };
        std::vector<int> perPass;
        for (int pass = 0; pass <= f.n(); ++pass)
            for (const int row : productRows(pass))
                perPass.push_back(row);
        EXPECT_EQ(perPass, productRows(-1));
    }
    // The finished part: the last row, solid, all quadrants as stored,
    // keeping its own colours.
    f.options().m_nContent = EXPORT_FINISHED_PART;
    f.options().m_nQuadrants = 6;
    const std::vector<SOutputItem> items = f.doc.Plan3DOutput(-1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].body, OUTPUT_FINISHED_PART);
    EXPECT_EQ(items[0].row, 2);
    EXPECT_EQ(items[0].quadrants, 6);
    EXPECT_FALSE(items[0].colored);
}

TEST(Output3D, QuadrantMasksSelectSegmentHalvesAndFaceOptions)
{
    COutputFixture f;
    f.options().m_nContent = EXPORT_SEGMENTS;
    f.options().m_bSolidFaces = 1;
    struct Case {
        BYTE quadrants;
        BYTE arrangement, perPass;
        std::vector<int> selectors; // row 1 then row 2, lower before upper
        std::vector<int> flags;
        int maskGiven;
    };
    const int L = OUTPUT_FACES_NO_LEFT, R = OUTPUT_FACES_NO_RIGHT;
    // Segments of the same ring sector: the same gap and a segment angle
    // longer than every arc of contact.
    for (int row = 1; row <= f.n(); ++row) {
        f.plan().GetRow(row).m_dRollGap = f.plan().GetRow(1).m_dRollGap;
        f.plan().GetRow(row).m_dSegmentAngle = 30.0;
    }
    const Case cases[] = {
        // Adjacent bodies share their side faces: row 1 (i < n) has none on
        // the right, row 2 (i > 1) none on the left.
        {15, 0, 0, {6, 10, 6, 10}, {R, R, L, L}, 15},
        {3, 0, 0, {10, 10}, {R, L}, 3},
        {12, 0, 0, {6, 6}, {R, L}, 12},
        {1, 0, 0, {10, 10}, {0, 0}, 1},
        {8, 0, 0, {6, 6}, {0, 0}, 8},
        {6, 0, 0, {6, 10, 6, 10}, {0, 0, 0, 0}, 6},
        // No low bit: every quadrant.
        {0x30, 0, 0, {6, 10, 6, 10}, {R, R, L, L}, 15},
        // Other arrangements and per-pass files: whole bodies.
        {15, 1, 0, {6, 10, 6, 10}, {0, 0, 0, 0}, 15},
        {15, 2, 0, {6, 10, 6, 10}, {0, 0, 0, 0}, 15},
        {15, 0, 1, {6, 10, 6, 10}, {0, 0, 0, 0}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.quadrants) * 100 + c.arrangement * 10 + c.perPass);
        f.options().m_nQuadrants = c.quadrants;
        f.options().m_nArrangement = c.arrangement;
        f.options().m_bFilePerPass = c.perPass;
        std::vector<int> selectors, flags;
        for (const SOutputItem& i : f.doc.Plan3DOutput(-1)) {
            EXPECT_EQ(i.body, OUTPUT_SEGMENT_SOLID);
            EXPECT_EQ(i.quadrants, c.maskGiven);
            EXPECT_EQ(i.reverseU, i.selector == OUTPUT_SEGMENT_UPPER);
            selectors.push_back(i.selector);
            flags.push_back(i.flags);
        }
        EXPECT_EQ(selectors, c.selectors);
        EXPECT_EQ(flags, c.flags);
    }
    // Neighbours on rings of another outer radius (another gap) keep their
    // side faces, each a closed body of its own.
    f.options().m_nQuadrants = 15;
    f.options().m_nArrangement = 0;
    f.options().m_bFilePerPass = 0;
    CWalzprodukt& second = f.plan().GetRow(2);
    second.m_dRollGap += 1.0;
    for (const SOutputItem& i : f.doc.Plan3DOutput(-1))
        EXPECT_EQ(i.flags, 0);
    second.m_dRollGap = f.plan().GetRow(1).m_dRollGap;
    // A longer neighbour on the same ring leaves out the shared face too,
    // and keeps the part of it beyond the shorter one's angle.
    second.m_dSegmentAngle = 40.0;
    const double shorter = f.plan().GetRow(1).GetSegmentAngle();
    ASSERT_GT(second.GetSegmentAngle(), shorter);
    for (const SOutputItem& i : f.doc.Plan3DOutput(-1)) {
        SCOPED_TRACE(i.row);
        EXPECT_EQ(i.flags, i.row == 1 ? R : L);
        EXPECT_EQ(i.rightRestFrom, 0.0);
        EXPECT_EQ(i.leftRestFrom, i.row == 2 ? shorter : 0.0);
    }
}

TEST(Output3D, SegmentVariantsAndSegmentFlags)
{
    COutputFixture f;
    f.options().m_nContent = EXPORT_SEGMENTS;
    struct Case {
        BYTE variant, u, v;
        int lower, upper, flags;
    };
    const Case cases[] = {
        {0, 0, 0, 6, 10, 0},
        {1, 0, 0, 0x206, 0x20A, 0},
        {0, 1, 0, 6, 10, 2},
        {0, 0, 1, 6, 10, 1},
        {1, 1, 1, 0x206, 0x20A, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower * 100 + c.u * 10 + c.v);
        f.options().m_bSegmentVariant = c.variant;
        f.options().m_bSegmentParamU = c.u;
        f.options().m_bSegmentParamV = c.v;
        const std::vector<SOutputItem> items = f.doc.Plan3DOutput(1);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].body, OUTPUT_SEGMENT_SURFACE);
        EXPECT_EQ(items[0].selector, c.lower);
        EXPECT_EQ(items[1].selector, c.upper);
        EXPECT_EQ(items[0].flags, c.flags);
        EXPECT_EQ(items[1].flags, c.flags);
    }
}

TEST(Output3D, ProductsArePlacedOnTheRollAxisAlongTheExportAxis)
{
    COutputFixture f;
    CDocOptions& o = f.options();
    o.m_nArrangement = 2;
    o.m_dSpacing = 250.0;
    // Content 0, all rows: the product of row i - 1 at z = (i - 1) * 250,
    // lifted onto the roll axis.
    const std::vector<SOutputItem> all = f.doc.Plan3DOutput(-1);
    std::vector<const SOutputItem*> products = Of(all, OUTPUT_PRODUCT_SURFACES);
    ASSERT_EQ(products.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ExpectPoint(Apply(*products[size_t(k)], CVertex(1, 2, 3)), 1, 2 + kRollRadius, 3 + 250.0 * k);
    }
    // A single pass lies at z = 0; the product leaving the last pass lies
    // one place beyond it, as in the whole output.
    ExpectPoint(Apply(f.doc.Plan3DOutput(2)[0], CVertex(1, 2, 3)), 1, 2 + kRollRadius, 3);
    const std::vector<SOutputItem> lastPass = f.doc.Plan3DOutput(2);
    const std::vector<const SOutputItem*> lastProducts = Of(lastPass, OUTPUT_PRODUCT_SURFACES);
    ASSERT_EQ(lastProducts.size(), 2u);
    EXPECT_EQ(lastProducts[1]->row, 2);
    ExpectPoint(Apply(*lastProducts[1], CVertex(1, 2, 3)), 1, 2 + kRollRadius, 3 + 250.0);
    // At the product axis: not lifted.
    o.m_bOriginAtProductAxis = 1;
    ExpectPoint(Apply(f.doc.Plan3DOutput(2)[0], CVertex(1, 2, 3)), 1, 2, 3);
    // The quarter turn about X comes last: (x, y, z) to (x, -z, y).
    o.m_bRotate90 = 1;
    ExpectPoint(Apply(f.doc.Plan3DOutput(2)[0], CVertex(1, 2, 3)), 1, -3, 2);
}

TEST(Output3D, ProductsOfContentTwoAreScaledBackByTheExpansionFactor)
{
    COutputFixture f;
    CDocOptions& o = f.options();
    o.m_nContent = EXPORT_PRODUCTS;
    o.m_nArrangement = 1;
    for (int i = 0; i <= 2; ++i) {
        SCOPED_TRACE(i);
        o.m_bUnscaledProducts = 0;
        const double g = 1.0 / f.plan().GetPassExpansionFactor(i);
        EXPECT_NE(g, 1.0);
        // Not lifted onto the roll axis: only content 0 is.
        ExpectPoint(Apply(f.doc.Plan3DOutput(i)[0], CVertex(10, 20, 30)), 10 * g, 20 * g, 30 * g);
        o.m_bUnscaledProducts = 1;
        ExpectPoint(Apply(f.doc.Plan3DOutput(i)[0], CVertex(10, 20, 30)), 10, 20, 30);
    }
}

TEST(Output3D, TurnedProductsAreTurnedAndShiftedByTheFirstContact)
{
    COutputFixture f;
    CDocOptions& o = f.options();
    o.m_bProductsTurned = 1;
    o.m_nArrangement = 1;
    CKaliberplan& plan = f.plan();
    // The first-contact angles of the rows (radians).
    plan.GetRow(1).GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE] = 0.25;
    plan.GetRow(2).GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE] = 0.5;
    // a = r - w/2 with w the width (measure 13) of the stock's first
    // section.
    const double a = kRollRadius - SectionMeasure(plan.GetRow(0).GetPosition(0)->GetSection(), 13) / 2.0;
    ASSERT_GT(a, 0.0);
    ASSERT_LT(a, kRollRadius);
    struct Case {
        BYTE content;
        int pass, row;
        double v;
    };
    // v is the angle of the row after the product's row, the last row
    // standing for those beyond it.
    for (const Case& c : {Case{EXPORT_SEGMENTS_AND_PRODUCTS, 1, 0, 0.25}, Case{EXPORT_SEGMENTS_AND_PRODUCTS, 3, 2, 0.5},
                          Case{EXPORT_PRODUCTS, 1, 1, 0.5}}) {
        SCOPED_TRACE(c.pass);
        o.m_nContent = c.content;
        o.m_nQuadrants = 3;
        const std::vector<SOutputItem> items = f.doc.Plan3DOutput(c.pass);
        const std::vector<const SOutputItem*> products = Of(items, OUTPUT_PRODUCT_SURFACES);
        ASSERT_EQ(products.size(), 1u);
        EXPECT_EQ(products[0]->row, c.row);
        const double L = plan.GetRow(c.row).GetPositionLength(1);
        const double P = plan.GetPositionValue(c.row, 1, 16869);
        const double tx = c.v * a - (L + P);
        if (c.content == EXPORT_SEGMENTS_AND_PRODUCTS) {
            // Turned a quarter about X and lifted onto the roll axis.
            EXPECT_EQ(products[0]->quadrants, 9);
            ExpectPoint(Apply(*products[0], CVertex(0, 1, 0)), tx, kRollRadius, 1);
        } else {
            // Content 2 keeps its orientation and mask, and is scaled.
            EXPECT_EQ(products[0]->quadrants, 3);
            const double g = 1.0 / plan.GetPassExpansionFactor(c.pass);
            ExpectPoint(Apply(*products[0], CVertex(0, 1, 0)), tx, g, 0);
        }
    }
}

TEST(Output3D, SegmentsAreMirroredOntoTheUpperRollAndTurnedByTheFirstContact)
{
    COutputFixture f;
    CDocOptions& o = f.options();
    o.m_nContent = EXPORT_SEGMENTS;
    o.m_nArrangement = 2;
    o.m_dSpacing = 100.0;
    const double r = kRollRadius;
    // Pass 2 at z = 100: the lower segment as it is, the upper one mirrored
    // in the plane y = r.
    {
        const std::vector<SOutputItem> items = f.doc.Plan3DOutput(-1);
        ASSERT_EQ(items.size(), 4u);
        ExpectPoint(Apply(items[2], CVertex(1, 2, 3)), 1, 2, 103);
        ExpectPoint(Apply(items[3], CVertex(1, 2, 3)), 1, 2 * r - 2, 103);
    }
    // At the product axis both move down by r: the mirror plane is y = 0.
    o.m_bOriginAtProductAxis = 1;
    {
        const std::vector<SOutputItem> items = f.doc.Plan3DOutput(2);
        ExpectPoint(Apply(items[0], CVertex(1, 2, 3)), 1, 2 - r, 3);
        ExpectPoint(Apply(items[1], CVertex(1, 2, 3)), 1, r - 2, 3);
    }
    // The first-contact angle turns about -Z before the rest.
    const double e = 0.3;
    f.plan().GetRow(2).GetErstkontakt()->m_values[CONTACT_RESULT_ANGLE] = e;
    o.m_bFirstContactAngle = 1;
    {
        const std::vector<SOutputItem> items = f.doc.Plan3DOutput(2);
        ExpectPoint(Apply(items[0], CVertex(1, 0, 0)), std::cos(e), -std::sin(e) - r, 0);
        ExpectPoint(Apply(items[1], CVertex(1, 0, 0)), std::cos(e), std::sin(e) + r, 0);
    }
    // The quarter turn about X acts last.
    o.m_bRotate90 = 1;
    o.m_bFirstContactAngle = 0;
    {
        const std::vector<SOutputItem> items = f.doc.Plan3DOutput(2);
        ExpectPoint(Apply(items[0], CVertex(1, 2, 3)), 1, -3, 2 - r);
    }
}

TEST(Output3D, FinishedPartIsScaledToColdDimensionsAndTurned)
{
    COutputFixture f;
    CDocOptions& o = f.options();
    o.m_nContent = EXPORT_FINISHED_PART;
    // Stock parameters 0.015 and 0.0015: 1 / (0.015 + 1 - 0.0015).
    const double s = 1.0 / 1.0135;
    ExpectPoint(Apply(f.doc.Plan3DOutput(-1)[0], CVertex(10, 20, 30)), 10 * s, 20 * s, 30 * s);
    o.m_bRotate90 = 1;
    ExpectPoint(Apply(f.doc.Plan3DOutput(-1)[0], CVertex(10, 20, 30)), 10 * s, -30 * s, 20 * s);
    o.m_bUnscaledFinishedPart = 1;
    ExpectPoint(Apply(f.doc.Plan3DOutput(-1)[0], CVertex(10, 20, 30)), 10, -30, 20);
}

TEST(Output3D, AllRowsArrangedByWidthsNeedPassRowOne)
{
    COutputFixture f;
    PlanFields(f.plan()).m_passTable.resize(1);
    f.options().m_nArrangement = 0;
    EXPECT_THROW(f.doc.Plan3DOutput(-1), CInvalidArgException);
    // A single pass is not placed and needs no other row.
    f.options().m_nContent = EXPORT_PRODUCTS;
    EXPECT_EQ(f.doc.Plan3DOutput(0).size(), 1u);
}

// ---- the built group ----

TEST(Output3D, BuiltGroupHoldsThePlacedColouredBodies)
{
    COutputFixture f;
    CDocOptions& o = f.options();
    o.m_nContent = EXPORT_SEGMENTS;
    const std::unique_ptr<CGroupList> whole = f.doc.Build3DOutput(1);
    EXPECT_EQ(whole->GetName(), CString("3D-Output"));
    ASSERT_EQ(whole->GetMembers().GetCount(), 2);
    CGeo* lower = static_cast<CGeo*>(whole->GetMembers().GetHead());
    CGeo* upper = static_cast<CGeo*>(whole->GetMembers().GetTail());
    EXPECT_EQ(lower->m_Color, OUTPUT_SEGMENT_COLOR);
    EXPECT_EQ(upper->m_Color, OUTPUT_SEGMENT_COLOR);
    // The upper body is the lower one mirrored in y = r.
    const CBox3D lo = lower->GetBoundingBox();
    const CBox3D up = upper->GetBoundingBox();
    EXPECT_NEAR(up.ymin, 2 * kRollRadius - lo.ymax, 1e-6);
    EXPECT_NEAR(up.ymax, 2 * kRollRadius - lo.ymin, 1e-6);
    EXPECT_NEAR(up.xmin, lo.xmin, 1e-6);
    EXPECT_NEAR(up.xmax, lo.xmax, 1e-6);

    // Mask 3: upper halves only; mask 1: the same restricted to z <= 0.
    o.m_nQuadrants = 3;
    const std::unique_ptr<CGroupList> halves = f.doc.Build3DOutput(1);
    ASSERT_EQ(halves->GetMembers().GetCount(), 1);
    const CBox3D h = halves->GetBoundingBox();
    EXPECT_LT(h.zmin, -1.0);
    EXPECT_GT(h.zmax, 1.0);
    EXPECT_NEAR(h.ymin, up.ymin, 1e-6);
    o.m_nQuadrants = 1;
    const std::unique_ptr<CGroupList> quarter = f.doc.Build3DOutput(1);
    ASSERT_EQ(quarter->GetMembers().GetCount(), 1);
    const CBezSurf* q = plan3d_test::Surface(static_cast<CGeo*>(quarter->GetMembers().GetHead()));
    ASSERT_NE(q, nullptr);
    double zmin = HUGE_VAL, zmax = -HUGE_VAL;
    for (const CVertex& p : plan3d_test::SamplePoints(*q, 20)) {
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
    }
    EXPECT_LE(zmax, 1e-6);
    EXPECT_LT(zmin, -1.0);

    // Products and the finished part.
    o.m_nContent = EXPORT_PRODUCTS;
    o.m_nQuadrants = 15;
    o.m_bSolidFaces = 1;
    const std::unique_ptr<CGroupList> product = f.doc.Build3DOutput(2);
    ASSERT_EQ(product->GetMembers().GetCount(), 1);
    CGeo* body = static_cast<CGeo*>(product->GetMembers().GetHead());
    ASSERT_TRUE(body->IsKindOf(RUNTIME_CLASS(CGroupArray)));
    CGeoArray& faces = static_cast<CGroupArray*>(body)->GetMembers();
    for (INT_PTR i = 0; i < faces.GetSize(); ++i)
        EXPECT_EQ(faces.GetAt(i)->m_Color, OUTPUT_PRODUCT_COLOR); // the group passes it on
    EXPECT_EQ(body->CountKindOf(RUNTIME_CLASS(CSurface)), 3); // the surface, front and back
}
