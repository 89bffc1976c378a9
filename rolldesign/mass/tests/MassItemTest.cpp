// Curves of the mass distribution: filters, totals, stations, groups, copies
// and the list operations; the distribution's settings and defaults.
#include <gtest/gtest.h>

#include "MassTestSupport.h"
#include "geometry/core/CProgressReporter.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CMassenverteilung.h"

#include <cfloat>
#include <string>
#include <vector>

using namespace mass_test;

namespace {

std::vector<CPoint2D> Points(const CPoint2DArray& a)
{
    // Copies the points into a vector, so that their number can be compared with the expected list
    // and they can be walked with a range-based for.
    std::vector<CPoint2D> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i]);
    return out;
}

void ExpectPoints(const CPoint2DArray& a, const std::vector<CPoint2D>& expected)
{
    const std::vector<CPoint2D> got = Points(a);
    // The sizes must agree before the loop, which indexes both vectors by the size of one. A
    // failing ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12);
    }
}

} // namespace

// A filter turns y into factor * y + offset, inside its x range if it has one. With factor 2 on
// the range 5 to 15, the value 15 at x = 5 becomes 30, while the ramp point 0.001 outside keeps
// the unfiltered 14.999, so the step stays narrow. For the range 10 to 20 only 9.999 is added,
// because the curve itself ends at 20.
TEST(MassItem, FiltersAsTable)
{
    struct Case {
        const char* what;
        CFilter filter;
        std::vector<CPoint2D> expected;
    };
    // The curve (0, 10), (10, 20), (20, 10).
    const Case cases[] = {
        {"whole range: no point inserted, every point scaled", CFilter(2.0, 1.0),
         {{0, 21}, {10, 41}, {20, 21}}},
        {"a range inside the curve gets its ramp points", CFilter(2.0, 0.0, 5.0, 15.0),
         {{0, 10}, {4.999, 14.999}, {5, 30}, {10, 40}, {15, 30}, {15.001, 14.999}, {20, 10}}},
        {"a range on existing points inserts only the outer ramp points", CFilter(0.5, 0.0, 10.0, 20.0),
         {{0, 10}, {9.999, 19.999}, {10, 10}, {20, 5}}},
        {"values pushed to or below zero become the floor", CFilter(1.0, -15.0),
         {{0, 1e-6}, {10, 5}, {20, 1e-6}}},
        {"a zero factor floors the whole range", CFilter(0.0, 0.0), {{0, 1e-6}, {10, 1e-6}, {20, 1e-6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ApplyFilters changes the stored curve in place, so each case needs a fresh item.
        CMasListItem item = ItemWithCurve({{0, 10}, {10, 20}, {20, 10}});
        item.AddFilter(std::make_unique<CFilter>(c.filter));
        item.ApplyFilters();
        ExpectPoints(*item.m_pCurve, c.expected);
        for (const CPoint2D& p : Points(*item.m_pCurve))
            EXPECT_GT(p.y, 0.0);
    }
}

TEST(MassItem, FiltersApplyInOrder)
{
    CMasListItem item = ItemWithCurve({{0, 10}, {10, 10}});
    // The order shows in the numbers: 10 * 2 + 5 gives 25, while the reverse order would give (10
    // + 5) * 2 = 30.
    item.AddFilter(std::make_unique<CFilter>(2.0, 0.0));
    item.AddFilter(std::make_unique<CFilter>(1.0, 5.0));
    item.ApplyFilters();
    ExpectPoints(*item.m_pCurve, {{0, 25}, {10, 25}});
}

TEST(MassItem, NothingToFilter)
{
    // A filter without a curve must neither fail nor create a curve.
    CMasListItem empty;
    empty.AddFilter(std::make_unique<CFilter>(2.0, 0.0));
    empty.ApplyFilters(); // no curve
    EXPECT_FALSE(empty.m_pCurve);
    CMasListItem unfiltered = ItemWithCurve({{0, -1}, {1, 2}});
    unfiltered.ApplyFilters(); // without filters not even the floor applies
    ExpectPoints(*unfiltered.m_pCurve, {{0, -1}, {1, 2}});
}

// The total is the trapezoid area under the filtered curve: (100 + 300) / 2 * 10 = 2000, and 4000
// with the doubling filter. A single point spans no width and gives 0. In the last case 1e308 *
// 1e10 overflows, and the total becomes 0 instead of infinity.
TEST(MassItem, RecomputeAsTable)
{
    struct Case {
        const char* what;
        std::vector<CPoint2D> curve;
        bool filter;
        double total;
    };
    const Case cases[] = {
        {"no point", {}, false, 0.0},
        {"one point", {{5, 100}}, true, 0.0},
        {"two points", {{0, 100}, {10, 300}}, false, 2000.0},
        {"filtered: twice the area", {{0, 100}, {10, 300}}, true, 4000.0},
        {"area beyond the range of a double: no total", {{0, 1e308}, {1e10, 1e308}}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMasListItem item;
        // The preset 99 shows that Recompute writes the total even when there is nothing to
        // integrate.
        item.m_dTotal = 99.0;
        // The case without points leaves the pointer null, so it covers a missing curve rather
        // than an empty array.
        if (!c.curve.empty()) {
            item.m_pCurve = std::make_unique<CPoint2DArray>();
            for (const CPoint2D& p : c.curve)
                item.m_pCurve->Add(p);
        }
        if (c.filter)
            item.AddFilter(std::make_unique<CFilter>(2.0, 0.0));
        item.Recompute();
        EXPECT_DOUBLE_EQ(item.m_dTotal, c.total);
        if (!c.curve.empty())
            ExpectPoints(*item.m_pCurve, c.curve); // the stored curve stays
    }
}

// GetAdjustedCurve shifts the whole curve along x until its first point lies at m_dStartX. For a
// start of -3 the points 5 and 8 move by -8 to -3 and 0, so the distance of 3 and the y values
// must survive.
TEST(MassItem, AdjustedCurve)
{
    struct Case {
        double start;
        double firstX;
    };
    // The curve starts at 5; a difference below 1e-6 leaves it.
    const Case cases[] = {{5.0, 5.0}, {5.0 + 0.9e-6, 5.0}, {5.0 + 1.1e-6, 5.0 + 1.1e-6}, {-3.0, -3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        CMasListItem item = ItemWithCurve({{5, 1}, {8, 2}});
        item.m_dStartX = c.start;
        item.GetAdjustedCurve();
        // The first x is compared exactly: it has to be either the untouched 5 or the requested
        // start itself, not a nearby sum.
        EXPECT_EQ(item.GetStartX(), c.firstX);
        EXPECT_DOUBLE_EQ(item.m_pCurve->GetAt(1).x - item.m_pCurve->GetAt(0).x, 3.0);
        EXPECT_EQ(item.m_pCurve->GetAt(1).y, 2.0);
    }
    // Without a curve the requested start of 4 has nothing to act on, and GetStartX reports 0.
    CMasListItem none;
    none.m_dStartX = 4.0;
    none.GetAdjustedCurve();
    EXPECT_EQ(none.GetStartX(), 0.0);
}

// An item is valid only with a curve of at least two points and with its shown flag set. The steps
// add one condition at a time and then take the flag away again.
TEST(MassItem, Validity)
{
    CMasListItem item;
    EXPECT_FALSE(item.IsValid());
    item.m_pCurve = Curve({{0, 1}});
    EXPECT_FALSE(item.IsValid());
    item.m_pCurve->Add(CPoint2D(1, 1));
    EXPECT_TRUE(item.IsValid());
    item.m_bShown = 0;
    EXPECT_FALSE(item.IsValid());
}

// A station runs from its x to the next one, but the last station takes the rest of the curve.
// With n = 2 the first covers 0 to 10 (1000) and the second 10 to 30 (2000), although x[2] is only
// 20. The texts show the value divided by 1000 with one decimal; the two escaped bytes are the
// UTF-8 superscript three.
TEST(MassItem, StationsAsTable)
{
    // A constant area 100 from x = 0 to 30: 1000 per 10 of length.
    const double x[] = {0.0, 10.0, 20.0, 30.0};
    struct Case {
        int n;
        std::vector<double> values;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {1, {3000.0}, {"3.0 cm\xC2\xB3"}},
        {2, {1000.0, 2000.0}, {"1.0 cm\xC2\xB3", "2.0 cm\xC2\xB3"}},
        {3, {1000.0, 1000.0, 1000.0}, {"1.0 cm\xC2\xB3", "1.0 cm\xC2\xB3", "1.0 cm\xC2\xB3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        CMasListItem item = ItemWithCurve({{0, 100}, {30, 100}});
        item.SetStations(c.n, x);
        // Both arrays must exist before they are read below, so these checks end the test on
        // failure.
        ASSERT_TRUE(item.m_pStationValues);
        ASSERT_TRUE(item.m_pStationTexts);
        ASSERT_EQ(item.m_pStationValues->GetSize(), c.n);
        for (int i = 0; i < c.n; ++i) {
            EXPECT_DOUBLE_EQ(item.m_pStationValues->GetAt(i), c.values[size_t(i)]);
            EXPECT_EQ(item.m_pStationTexts->GetAt(i), c.texts[size_t(i)]);
        }
    }
    // Stations without a curve still get their entries, with value 0 and a matching text, so
    // readers can index them.
    CMasListItem noCurve;
    noCurve.SetStations(2, x);
    EXPECT_EQ(noCurve.m_pStationValues->GetAt(1), 0.0);
    EXPECT_EQ(noCurve.m_pStationTexts->GetAt(1), "0.0 cm\xC2\xB3");
    // With n = 0 no array is created, even though the item has a curve.
    CMasListItem nothing = ItemWithCurve({{0, 100}, {30, 100}});
    nothing.SetStations(0, x);
    EXPECT_FALSE(nothing.m_pStationValues);
}

// A 0 in the group list opens a group and also closes the list, hence five entries for four
// stations. Each group sums two stations of 1000 to 2000, shown as 2.0, and the percentage is the
// other item's sum over the own one: 1000 / 2000 = 50 %. If either sum is zero, the text is "--".
TEST(MassItem, CompareGroupsAsTable)
{
    // Four stations in two groups: stations 0..1 and 2..3 (separators at
    // 0, 2 and 4 of the group list).
    const double x[] = {0.0, 10.0, 20.0, 30.0, 40.0};
    struct Case {
        const char* what;
        double ownArea;   // constant area of this item
        double otherArea; // constant area of the other item
        const char* text;
    };
    const Case cases[] = {
        {"both positive", 100.0, 50.0, "2.0 cm\xC2\xB3 <> 50.0 %"},
        {"own sum zero", 0.0, 50.0, "--"},
        {"other sum zero", 100.0, 0.0, "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMasListItem own = ItemWithCurve({{0, c.ownArea}, {40, c.ownArea}});
        CMasListItem other = ItemWithCurve({{0, c.otherArea}, {40, c.otherArea}});
        own.m_bHasGroups = 1;
        own.m_pGroups = std::make_unique<CIntArray>();
        for (int v : {0, 1, 0, 1, 0})
            own.m_pGroups->Add(v);
        // The stations come first on both items, because CompareGroups sums their values and
        // replaces the texts that SetStations made.
        own.SetStations(4, x);
        other.SetStations(4, x);
        own.CompareGroups(4, other);
        // Each station of a group carries the text of the whole group, so all four read the same.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(own.m_pStationTexts->GetAt(k), c.text) << k;
    }
}

// The list 0, 0, 1, 0 makes station 0 a group of its own and joins stations 1 and 2. The single
// station keeps the text from SetStations; the pair sums to 2000 on both sides, which gives 100 %.
TEST(MassItem, CompareGroupsSkipsSingleStationsAndNeedsGroups)
{
    const double x[] = {0.0, 10.0, 20.0, 30.0};
    CMasListItem own = ItemWithCurve({{0, 100}, {30, 100}});
    CMasListItem other = ItemWithCurve({{0, 100}, {30, 100}});
    own.SetStations(3, x);
    other.SetStations(3, x);
    own.CompareGroups(3, other); // no groups: nothing
    EXPECT_EQ(own.m_pStationTexts->GetAt(0), "1.0 cm\xC2\xB3");
    own.m_bHasGroups = 1;
    own.m_pGroups = std::make_unique<CIntArray>();
    for (int v : {0, 0, 1, 0}) // a group of one station, then one of two
        own.m_pGroups->Add(v);
    own.CompareGroups(3, other);
    EXPECT_EQ(own.m_pStationTexts->GetAt(0), "1.0 cm\xC2\xB3");
    EXPECT_EQ(own.m_pStationTexts->GetAt(1), "2.0 cm\xC2\xB3 <> 100.0 %");
    EXPECT_EQ(own.m_pStationTexts->GetAt(2), "2.0 cm\xC2\xB3 <> 100.0 %");
    own.CompareGroups(0, other); // n = 0: nothing
}

// Copy constructor and assignment must give the same result: all data cloned into own buffers, the
// creation stamp kept, and the selection cleared.
TEST(MassItem, CopiesAreDeepAndNeverSelected)
{
    CMasListItem src = ItemWithCurve({{0, 1}, {2, 3}}, "Src", RGB(9, 8, 7), MASS_KIND_CHART);
    src.m_bSelected = 1;
    src.m_nSequence = 4;
    src.m_bHasGroups = 1;
    src.m_pGroups = std::make_unique<CIntArray>();
    src.m_pGroups->Add(0);
    src.AddFilter(std::make_unique<CFilter>(3.0, 0.0));
    const double x[] = {0, 1, 2};
    // Stations are set so that the value and text arrays exist and can be checked in the copies.
    src.SetStations(2, x);

    CMasListItem copy(src);
    // The target starts with a longer curve and selected, so the assignment has to replace
    // existing contents and not just fill empty members.
    CMasListItem assigned = ItemWithCurve({{5, 5}, {6, 6}, {7, 7}});
    assigned.m_bSelected = 1;
    assigned = src;
    for (const CMasListItem* c : {&copy, &assigned}) {
        EXPECT_EQ(c->m_bSelected, 0);
        EXPECT_EQ(c->m_strName, "Src");
        EXPECT_EQ(c->m_color, RGB(9, 8, 7));
        EXPECT_EQ(c->m_nKind, MASS_KIND_CHART);
        EXPECT_EQ(c->m_nSequence, 4);
        EXPECT_EQ(c->m_created, src.m_created);
        ASSERT_TRUE(c->m_pCurve && c->m_pFilters && c->m_pGroups && c->m_pStationValues && c->m_pStationTexts);
        EXPECT_NE(c->m_pCurve.get(), src.m_pCurve.get());
        EXPECT_NE(c->m_pFilters->GetAt(0), src.m_pFilters->GetAt(0));
        EXPECT_TRUE(c->m_pCurve->IsEqual(*src.m_pCurve));
        EXPECT_EQ(c->m_pFilters->GetAt(0)->m_dFactor, 3.0);
    }
    // Changing the source afterwards shows that the copy does not share its points.
    src.m_pCurve->ElementAt(0).y = 100.0;
    EXPECT_EQ(copy.m_pCurve->GetAt(0).y, 1.0);
    // Self-assignment keeps everything but the selection.
    src.m_bSelected = 1;
    // The item must not release its own arrays before copying from them; the changed value 100 has
    // to be there afterwards.
    src = src;
    EXPECT_EQ(src.m_bSelected, 0);
    ASSERT_TRUE(src.m_pCurve);
    EXPECT_EQ(src.m_pCurve->GetAt(0).y, 100.0);
}

// Reversing mirrors x between the ends and keeps the x range: x becomes first + last - x, so the
// point at 3 moves to 2 + 10 - 3 = 9 with its y. The points are also stored in reverse order, so x
// still ascends.
TEST(MassItem, ReverseCurve)
{
    CMasListItem item = ItemWithCurve({{2, 1}, {3, 2}, {10, 3}});
    item.ReverseCurve();
    ExpectPoints(*item.m_pCurve, {{2, 3}, {9, 2}, {10, 1}});
    // There is no first or last point to mirror between, so an empty array is rejected just like a
    // missing curve.
    CMasListItem empty;
    empty.m_pCurve = std::make_unique<CPoint2DArray>();
    EXPECT_THROW(empty.ReverseCurve(), CInvalidArgException);
    CMasListItem none;
    EXPECT_THROW(none.ReverseCurve(), CInvalidArgException);
}

TEST(MassList, Operations)
{
    // Duplicate builds the new name from this string, so it must be set before the call.
    AfxGetLanguageStringTable().Set(IDS_MASS_COPY_PREFIX, "Copy of");
    CMasListArray list;
    // Only A counts as valid: B has a single point and C gets hidden.
    list.Add(ItemWithCurve({{0, 1}, {1, 1}}, "A", 0, MASS_KIND_FINISHED));
    list.Add(ItemWithCurve({{0, 1}}, "B", 0, MASS_KIND_CHART));
    list.Add(ItemWithCurve({{0, 1}, {1, 1}}, "C", 0, MASS_KIND_FINISHED));
    list[2].m_bShown = 0;
    EXPECT_EQ(list.CountValid(), 1);

    // The first argument of FindById is a position among the items of that kind, not a list index.
    // Position 1 of the finished ones is C at index 2, although C is hidden.
    EXPECT_EQ(list.FindById(0, MASS_KIND_FINISHED), 0);
    EXPECT_EQ(list.FindById(1, MASS_KIND_FINISHED), 2);
    EXPECT_EQ(list.FindById(3, MASS_KIND_FINISHED), -1);
    EXPECT_EQ(list.FindById(0, MASS_KIND_DERIVED), -1);

    // New items carry no sequence number that can be found; Renumber assigns each its list index.
    EXPECT_EQ(list.FindBySequence(0), -1);
    list.Renumber();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.FindBySequence(i), i);

    // The source is selected so that the cleared flag of the duplicate means something. The
    // duplicate goes to the end of the list.
    list[0].m_bSelected = 1;
    const int copy = list.Duplicate(0);
    EXPECT_EQ(copy, 3);
    EXPECT_EQ(list[3].m_strName, "Copy of A");
    EXPECT_EQ(list[3].m_bSelected, 0);
    EXPECT_NE(list[3].m_pCurve.get(), list[0].m_pCurve.get());
    // The list now holds four items, so 4 is the first index out of range.
    EXPECT_THROW(list.Duplicate(4), CInvalidArgException);
}

TEST(MassList, FindCurveAt)
{
    CMasListArray list;
    list.Add(ItemWithCurve({{0, 100}, {100, 100}}, "low"));
    list.Add(ItemWithCurve({{0, 110}, {100, 110}}, "high"));
    list.Add(ItemWithCurve({{0, 104}, {100, 104}}, "hidden"));
    // The hidden curve at 104 is the nearest one to the point at 103, so a search that did not
    // skip it would return 2 there.
    list[2].m_bShown = 0;
    struct Case {
        CPoint2D p;
        int index;
    };
    const Case cases[] = {
        {{50, 100}, 0},  // on the curve
        {{50, 103}, 0},  // nearer the low curve
        {{50, 107}, 1},  // nearer the high one
        {{50, 114}, 1},  // within 4 % of 110 (4.4)
        {{50, 115}, -1}, // beyond every margin
        {{-3, 100}, -1}, // inside the widened box but no segment under it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(list.FindCurveAt(c.p), c.index);
    }
}

// The locals start with values other than the expected ones, so the getters must write every
// output. The polygon pointer is null in a new object.
TEST(Massenverteilung, Defaults)
{
    CMassenverteilung m;
    BYTE flag = 0, shape = 0;
    double step = 0.0;
    m.GetSettings(flag, step, shape);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(step, 30.0);
    EXPECT_EQ(shape, 1);
    EXPECT_EQ(m.GetPolygonPointCount(), 0);
    EXPECT_EQ(m.GetPolygon(), nullptr);
    EXPECT_EQ(m.GetItems().GetSize(), 0);
    EXPECT_TRUE(m.IsEmpty());

    m.SetDeriveSettings(0, 4, 200, 1, 0);
    BYTE envelope = 9, axis = 9, direct = 9;
    int side = 0, count = 0;
    m.GetDeriveSettings(envelope, side, count, axis, direct);
    EXPECT_EQ(envelope, 0);
    EXPECT_EQ(side, 4);
    EXPECT_EQ(count, 200);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(direct, 0);
}

// InitDefaults takes the shape from a profile entry and resets the other settings to their
// defaults. Capitalised and lower-case names are both recognised; a missing, empty or unknown name
// gives shape 1.
TEST(Massenverteilung, InitDefaultsReadsTheShapeName)
{
    std::string dir = TEST_DATA_DIR;
    dir = dir.substr(0, dir.rfind('/')) + "/../../../resources/English30";
    // The string pack has to be loaded first, because the profile section and key are themselves
    // strings from the table.
    ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(dir.c_str())) << dir;
    const CString section = AfxLoadString(IDS_MASS_DISTRIBUTION);
    const CString key = AfxLoadString(IDS_MASS_SHAPE_KEY);
    ASSERT_FALSE(section.IsEmpty());
    struct Case {
        const char* stored; // null: no entry
        int shape;
    };
    const Case cases[] = {{nullptr, 1}, {"Oval", 8}, {"diamond", 6}, {"Hexagon", 1}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // The entry is deleted before each case, so the case without an entry does not see a value
        // left by an earlier run.
        AfxGetProfile().DeleteEntry(section, key);
        if (c.stored)
            AfxGetProfile().WriteProfileString(section, key, c.stored);
        CMassenverteilung m;
        // Values unlike the defaults are set first, so the checks below show that InitDefaults
        // overwrites them.
        m.SetSettings(0, 12.0, 5);
        m.InitDefaults();
        EXPECT_EQ(m.m_nShape, c.shape);
        EXPECT_EQ(m.m_bDimensionState, 1);
        EXPECT_EQ(m.m_dStepLength, 30.0);
        // InitDefaults leaves an empty polygon object, while the constructor alone leaves none.
        ASSERT_NE(m.GetPolygon(), nullptr);
        EXPECT_EQ(m.GetPolygonPointCount(), 0);
    }
    // The profile outlives this test, so the last stored name must not stay behind.
    AfxGetProfile().DeleteEntry(section, key);
}

TEST(Massenverteilung, ItemsAndPolygon)
{
    CMassenverteilung m;
    // Both inserts go to index 0, so the later, default-built item pushes this one to index 1. The
    // default name is "Data".
    m.InsertItem(0, ItemWithCurve({{0, 1}, {1, 1}}, "second"));
    m.InsertItem(0, CMasListItem());
    EXPECT_EQ(m.GetItems()[0].m_strName, "Data");
    EXPECT_EQ(m.GetItems()[1].m_strName, "second");
    EXPECT_FALSE(m.IsEmpty());
    CMassenverteilung one;
    one.InsertItem(0, ItemWithCurve({{4, 1}}));
    EXPECT_FALSE(one.IsEmpty()); // one point is enough

    m.GetItems()[1].AddFilter(std::make_unique<CFilter>(3.0, 0.0));
    m.RecomputeItems();
    // The area of 1 under the curve times the filter factor 3; the item without a curve gets 0.
    EXPECT_DOUBLE_EQ(m.GetItems()[1].m_dTotal, 3.0);
    EXPECT_EQ(m.GetItems()[0].m_dTotal, 0.0);

    CVertexArray poly;
    poly.Add(CVertex(0, 0, 0));
    poly.Add(CVertex(1, 0, 0));
    m.SetPolygon(poly);
    EXPECT_EQ(m.GetPolygonPointCount(), 2);
    poly.Add(CVertex(2, 0, 0));
    EXPECT_EQ(m.GetPolygonPointCount(), 2); // a copy
}

// A list longer than n is cut to n entries, and its last remaining entry becomes 0 so that the
// final group stays closed: n = 5 first leaves 0, 1, 1, 0, 1 and then ends in 0. A list of n or
// fewer entries stays untouched, even if it ends in 1.
TEST(Massenverteilung, TruncateItemLists)
{
    struct Case {
        int n;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {7, {0, 1, 1, 0, 1, 1}},
        {6, {0, 1, 1, 0, 1, 1}},
        {5, {0, 1, 1, 0, 0}},
        {2, {0, 0}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        CMassenverteilung m;
        CMasListItem grouped;
        grouped.m_bHasGroups = 1;
        grouped.m_pGroups = std::make_unique<CIntArray>();
        for (int v : {0, 1, 1, 0, 1, 1})
            grouped.m_pGroups->Add(v);
        CMasListItem flagless = grouped;
        flagless.m_bHasGroups = 0; // only items with groups are cut
        m.InsertItem(0, grouped);
        m.InsertItem(1, flagless);
        m.TruncateItemLists(c.n);
        const CIntArray& g = *m.GetItems()[0].m_pGroups;
        ASSERT_EQ(g.GetSize(), INT_PTR(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(g.GetAt(INT_PTR(i)), c.expected[i]) << i;
        EXPECT_EQ(m.GetItems()[1].m_pGroups->GetSize(), 6);
    }
}

TEST(Massenverteilung, PollCancelAsksTheReporter)
{
    CRecordingHostHooks hooks;
    CRecordingMessageBoxService boxes;
    CHostHooksScope hookScope(hooks);
    CMessageBoxServiceScope boxScope(boxes);
    CMassenverteilung m;
    // The progress object is global, so its state is reset here and again at the end; a confirmed
    // cancel would otherwise reach other tests.
    g_Progress.Command(PROGRESS_RESET);
    EXPECT_EQ(m.PollCancel(), 0); // Escape not down: not asked
    EXPECT_TRUE(boxes.GetCalls().empty());
    hooks.SetKeyDown(VK_ESCAPE, true);
    // The answer must be queued before the poll that asks for it. Each poll with Escape down shows
    // one box, hence two calls in the end.
    boxes.QueueAnswer(IDNO);
    EXPECT_EQ(m.PollCancel(), 0);
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(m.PollCancel(), 1);
    EXPECT_EQ(boxes.GetCalls().size(), 2u);
    g_Progress.Command(PROGRESS_RESET);
}
