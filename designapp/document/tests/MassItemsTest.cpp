// The mass-list items that the document takes from the pass plan: kinds,
// colours, names, the superseded finished-product curve, the insertion
// point, the start position and the scale between the hot and the cold
// state.
#include "DesignDocTestSupport.h"

#include "geometry/core/CVertexArray.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/tests/KaliberplanFields.h"

#include <gtest/gtest.h>

#include <set>

using namespace brontal;
using namespace doctest;

namespace {

// Runs RecomputeMassItems on a document with a fixed outline sampler and reads back the item list
// it leaves in the mass distribution. The fixture sets the name texts, sampler, expansion,
// shrinkage and pass count before a test makes its first call. The list lives on between calls, so
// in the tests that recompute repeatedly each result depends on the calls before it. The last test
// needs no document and checks the mapping from row to kind alone.
constexpr double kExpansion = 0.02;
constexpr double kShrink = 0.01;
// 0.02 + 1 - 0.01 = 1.01, the length ratio between the two states.
constexpr double kF = kExpansion + 1.0 - kShrink;
// Absolute, for values up to about 101: doubles near 100 lie about 1.4e-14 apart, which leaves
// room for a few dozen roundings.
constexpr double kMassItemsTol = 1e-12;

// Every outline: three points that thinning keeps.
std::unique_ptr<CVertexArray> Outline(CWalzprodukt&)
{
    // The product is ignored, so expected numbers follow from these points alone. The middle point
    // is well off the chord: at x = 50 the line between the ends has y = 9, the point has 12.
    auto outline = std::make_unique<CVertexArray>();
    outline->Add(CVertex(0.0, 10.0, 0.0));
    outline->Add(CVertex(50.0, 12.0, 0.0));
    outline->Add(CVertex(100.0, 8.0, 0.0));
    return outline;
}

class CMassFixture : public CDocumentFixture {
public:
    // With passes = 0 and a table, the plan keeps its own requested pass count. Without a table
    // only the pass count is written and no rows are built, which makes the recompute scale by the
    // finished product's state instead.
    explicit CMassFixture(int passes = 0, bool table = true)
    {
        AfxGetLanguageStringTable().Set(IDS_MASS_ITEM_PASS_FORMAT, "Pass %s");
        AfxGetLanguageStringTable().Set(IDS_FINISHED_PRODUCT, "Finished Product");
        AfxGetLanguageStringTable().Set(IDS_MASS_SUFFIX_COLD, " (cold)");
        AfxGetLanguageStringTable().Set(IDS_MASS_SUFFIX_HOT, " (hot)");
        doc.SetOutlineSampler(Outline);
        CKaliberplan& plan = *doc.GetKaliberplan();
        plan.GetStartingStock()->SetParameters(kExpansion, kShrink, 0.0);
        if (passes > 0)
            PlanFields(plan).m_nRequestedPassCount = passes;
        if (table) {
            EXPECT_EQ(plan.BuildPassTable(), 1);
        } else {
            PlanFields(plan).m_nPassCount = WORD(passes);
        }
        // Cleared last, so that a modified flag seen later comes from the test's own calls and not
        // from this setup.
        doc.SetModifiedFlag(false);
    }
    CMasListArray& Items() { return doc.GetMassenverteilung()->GetItems(); }
    void SetMassState(BYTE state)
    {
        BYTE old = 0, shape = 0;
        double step = 0.0;
        // Read first so that step and shape go back unchanged; only the state is replaced.
        doc.GetMassenverteilung()->GetSettings(old, step, shape);
        doc.GetMassenverteilung()->SetSettings(state, step, shape);
    }
    std::vector<int> Kinds()
    {
        std::vector<int> kinds;
        for (INT_PTR i = 0; i < Items().GetSize(); ++i)
            kinds.push_back(Items()[i].m_nKind);
        return kinds;
    }
    // Ignores the order of the items but still counts duplicates, so a kind inserted twice fails a
    // comparison.
    std::multiset<int> KindSet()
    {
        const std::vector<int> kinds = Kinds();
        return {kinds.begin(), kinds.end()};
    }
};

} // namespace

TEST(MassItems, KindsColoursNamesAndLabels)
{
    CMassFixture f;
    const int n = f.doc.GetKaliberplan()->GetPassCount();
    ASSERT_GE(n, 2);
    f.doc.RecomputeMassItems(0);
    EXPECT_TRUE(f.doc.IsModified());
    // One view update for the whole recompute, not one per item.
    EXPECT_EQ(f.views.updates, 1);
    ASSERT_EQ(f.Items().GetSize(), n + 1);
    for (int i = 0; i <= n; ++i) {
        SCOPED_TRACE(i);
        const CMasListItem& item = f.Items()[i];
        const bool finished = i == n;
        // Rows 0 to n - 1 come first and the finished product last. The plain 6 + i holds only up
        // to row 6, as kind 13 is left out for rows.
        EXPECT_EQ(item.m_nKind, finished ? 5 : 6 + i);
        // COLORREF holds blue in the high byte: the finished product is blue, row 0 grey and the
        // later rows light blue.
        EXPECT_EQ(item.m_color, finished ? COLORREF(0xFF0000) : i == 0 ? COLORREF(0x808080) : COLORREF(0xFF9C9C));
        EXPECT_EQ(item.m_bLabelled, finished ? 1 : 0);
        const CString expected = finished ? CString("Finished Product (cold)")
                                          : CString("Pass ") + f.doc.GetKaliberplan()->GetPassName(i) + " (cold)";
        EXPECT_EQ(item.m_strName, expected);
        ASSERT_NE(item.m_pCurve, nullptr);
        EXPECT_EQ(item.m_pCurve->GetSize(), 3);
        EXPECT_NE(item.m_dTotal, 0.0); // recomputed
    }
}

TEST(MassItems, ScaleByTheTwoDimensionStates)
{
    struct Case {
        const char* name;
        bool table;   // pass rows (d = 1), else the finished product
        BYTE hot;     // the product's own flag (d = 1 when 0)
        BYTE mass;    // the distribution's flag m
        double fx;    // expected x factor
        const char* suffix;
    };
    // The factor is kF to the power 1 - d - m. With d = 1 and m = 1 it is 1 / 1.01, with exactly
    // one of them set it is 1, and with neither it is 1.01. The suffix follows m alone.
    const Case cases[] = {
        {"rows, distribution cold", true, 0, 1, 1.0 / kF, " (cold)"},
        {"rows, distribution hot", true, 0, 0, 1.0, " (hot)"},
        {"product given hot, distribution cold", false, 1, 1, 1.0, " (cold)"},
        {"product given hot, distribution hot", false, 1, 0, kF, " (hot)"},
        {"product given cold, distribution cold", false, 0, 1, 1.0 / kF, " (cold)"},
        {"product given cold, distribution hot", false, 0, 0, 1.0, " (hot)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMassFixture f(3, c.table);
        f.doc.GetKaliberplan()->GetFinishedProduct()->m_bHot = c.hot;
        f.SetMassState(c.mass);
        f.doc.RecomputeMassItems(0);
        // Three passes and the finished product, with or without a table.
        ASSERT_EQ(f.Items().GetSize(), 4);
        const CPoint2DArray& curve = *f.Items()[1].m_pCurve;
        ASSERT_EQ(curve.GetSize(), 3);
        EXPECT_NEAR(curve[2].x, 100.0 * c.fx, kMassItemsTol);
        // Lengths scale by the factor and the y values, being areas, by its square. For 1 / 1.01,
        // x = 100 becomes about 99.0099 and y = 12 about 11.7636.
        EXPECT_NEAR(curve[1].y, 12.0 * c.fx * c.fx, kMassItemsTol);
        EXPECT_TRUE(f.Items()[3].m_strName.std().ends_with(c.suffix));
    }
}

TEST(MassItems, SupersededCurveInsertionPointAndStart)
{
    CMassFixture f;
    const int n = f.doc.GetKaliberplan()->GetPassCount();
    // A curve drawn in the chart first: its start is the new items' start.
    CMasListItem chart(CString("drawn"), 0x123456, MASS_ITEM_KIND_CHART);
    chart.m_pCurve = std::make_unique<CPoint2DArray>();
    chart.m_pCurve->Add(CPoint2D(7.0, 1.0));
    chart.m_pCurve->Add(CPoint2D(9.0, 1.0));
    f.doc.GetMassenverteilung()->InsertItem(0, chart);
    f.doc.RecomputeMassItems(0);
    ASSERT_EQ(f.Items().GetSize(), n + 2);
    // Inserted from the start on, before the chart's.
    EXPECT_EQ(f.Items()[0].m_nKind, 6);
    EXPECT_EQ(f.Items()[n + 1].m_nKind, MASS_ITEM_KIND_CHART);
    EXPECT_EQ(f.Items()[0].m_dStartX, 7.0);

    // The finished product's curve is superseded: with flag 0 its start is
    // kept for the new ones.
    const int finished = f.Items().FindById(0, 5);
    ASSERT_GE(finished, 0);
    // Differs from the chart's 7.0, so the checks below can tell which curve the start was taken
    // from.
    f.Items()[finished].m_dStartX = 3.0;
    // Copied before the recompute, which renames this item.
    const CString oldName = f.Items()[finished].m_strName;
    f.doc.RecomputeMassItems(0);
    const int superseded = f.Items().FindById(0, 13);
    ASSERT_GE(superseded, 0);
    const CMasListItem& old = f.Items()[superseded];
    EXPECT_EQ(old.m_color, COLORREF(0x8C8C50));
    EXPECT_EQ(old.m_bLabelled, 0);
    EXPECT_EQ(old.m_strName, oldName + "_old");
    // The new finished-product item goes just after it.
    EXPECT_EQ(f.Items()[superseded + 1].m_nKind, 5);
    EXPECT_EQ(f.Items()[superseded + 1].m_dStartX, 3.0);
    EXPECT_EQ(f.Items()[f.Items().FindById(0, 6)].m_dStartX, 3.0);

    // Flag 1: the chart curve's start; the earlier superseded curve goes.
    f.doc.RecomputeMassItems(1);
    int count13 = 0;
    for (int kind : f.Kinds())
        count13 += kind == 13 ? 1 : 0;
    EXPECT_EQ(count13, 1);
    EXPECT_EQ(f.Items()[f.Items().FindById(0, 5)].m_dStartX, 7.0);
}

TEST(MassItems, EightPassesSkipTheSupersededKind)
{
    CMassFixture f(8);
    ASSERT_EQ(f.doc.GetKaliberplan()->GetPassCount(), 8);
    f.doc.RecomputeMassItems(0);
    const std::multiset<int> first = f.KindSet();
    // Rows 0 to 6 give 6 to 12 and row 7 gives 14. Were 13 not skipped, the last row would share
    // its kind with the superseded curve.
    EXPECT_EQ(first, (std::multiset<int>{5, 6, 7, 8, 9, 10, 11, 12, 14}));
    // A second recompute replaces the same nine items (and keeps the old
    // finished-product curve as the superseded one).
    f.doc.RecomputeMassItems(0);
    const std::multiset<int> second = f.KindSet();
    EXPECT_EQ(second, (std::multiset<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    f.doc.RecomputeMassItems(0);
    const std::multiset<int> third = f.KindSet();
    // The superseded curve is replaced, not accumulated: a third run still holds ten items with a
    // single 13.
    EXPECT_EQ(third, second);
}

TEST(MassItems, NothingWithoutAPlanAndShortOutlinesAreDropped)
{
    CMassFixture f;
    // A single point makes no curve, so neither the rows nor the finished product yield an item.
    f.doc.SetOutlineSampler([](CWalzprodukt&) {
        auto outline = std::make_unique<CVertexArray>();
        outline->Add(CVertex(0.0, 1.0, 0.0));
        return outline;
    });
    f.doc.RecomputeMassItems(0);
    EXPECT_EQ(f.Items().GetSize(), 0);
    f.doc.m_pKaliberplan.reset();
    // Cleared again so that the last check sees only what the call without a plan does.
    f.doc.SetModifiedFlag(false);
    f.doc.RecomputeMassItems(0);
    EXPECT_FALSE(f.doc.IsModified());
}

TEST(MassItems, KindOfEachRow)
{
    // Up to row 6 the kind is row + 6, from row 7 on row + 7: rows 6 and 7 stand on either side of
    // the gap at 13.
    const std::pair<int, int> cases[] = {{0, 6}, {1, 7}, {6, 12}, {7, 14}, {8, 15}, {12, 19}};
    for (const auto& [row, kind] : cases) {
        SCOPED_TRACE(row);
        EXPECT_EQ(MassItemKindOfRow(row), kind);
    }
}
