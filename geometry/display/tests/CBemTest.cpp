/*
 * Checks the annotation classes derived from CBem in two groups: their behaviour in memory
 * (defaults, value texts, extents, translation, cloning) and their archive format. Expected
 * records are put together byte by byte with Builder, while Store and Load run an object's
 * Serialize against a memory file, so the two sides can be compared as plain byte vectors. The
 * table kKinds supplies one sample annotation per derived class, and the tests that must hold for
 * all of them loop over it. Reading is tested both for good records and for shortened or altered
 * ones, which must end in CArchiveException or in a normal load.
 */
#include "CBem.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"
#include "platform/CDC.h"
#include "platform/CFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Absolute tolerance for coordinates of moderate size. Widths such as 10 x 0.59 x 3 have no exact
// binary form, so boxes are compared with this margin and not for equality.
constexpr double TOL = 1e-12;

// Little-endian bytes in the archive's layout.
struct Builder {
    // Appenders return the builder itself, so a record is written as one chain and its bytes are
    // taken from b at the end.
    Bytes b;
    Builder& Word(WORD v)
    {
        b.push_back(BYTE(v & 0xFF));
        b.push_back(BYTE(v >> 8));
        return *this;
    }
    Builder& Dword(DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(BYTE((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Builder& Byte(BYTE v)
    {
        b.push_back(v);
        return *this;
    }
    // Word and Dword shift their bytes out, but here the eight bytes are copied in the host's own
    // order, so the result is little-endian only on a little-endian host.
    Builder& Double(double v)
    {
        BYTE raw[8];
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
        return *this;
    }
    Builder& Point(const CVertex& p) { return Double(p.x).Double(p.y).Double(p.z); }
    // One length byte, then the characters without a terminator: "abc" becomes 3, 'a', 'b', 'c'
    // and an empty string a single 0. The length is narrowed to a byte, so only short strings fit.
    Builder& Str(const char* s)
    {
        const size_t n = std::strlen(s);
        b.push_back(BYTE(n));
        b.insert(b.end(), s, s + n);
        return *this;
    }
    // The part at the front of each record: 2 + 8 + 8 = 18 bytes.
    Builder& Base(WORD flags, double height, double offset) { return Word(flags).Double(height).Double(offset); }
};

// Calls Serialize directly, so the bytes hold the object's data without a class tag in front. The
// archive is closed before Detach so that nothing it buffers is left out of the result.
Bytes Store(CObject& ob)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ob.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// Fills an existing object of the right class. Exceptions from Serialize pass through to the
// caller, which the tests on damaged records rely on.
void Load(CObject& ob, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    ob.Serialize(ar);
}

void ExpectBox(const CBox2D& actual, double xmin, double xmax, double ymin, double ymax, double tol = TOL)
{
    EXPECT_NEAR(actual.xmin, xmin, tol);
    EXPECT_NEAR(actual.xmax, xmax, tol);
    EXPECT_NEAR(actual.ymin, ymin, tol);
    EXPECT_NEAR(actual.ymax, ymax, tol);
}

// Compares with a default-constructed box, so the tests need not know which limits stand for
// "empty". The comparison is exact because no arithmetic should have touched the values.
void ExpectEmpty(const CBox2D& box)
{
    const CBox2D empty;
    EXPECT_EQ(box.xmin, empty.xmin);
    EXPECT_EQ(box.xmax, empty.xmax);
    EXPECT_EQ(box.ymin, empty.ymin);
    EXPECT_EQ(box.ymax, empty.ymax);
}

// An empty list leaves m_pPoints null and does not create an array of size zero. Tests use this to
// get a guide text without a leader.
std::unique_ptr<CBemGuideText> GuideText(std::initializer_list<CVertex> pts, const char* text)
{
    auto g = std::make_unique<CBemGuideText>();
    if (pts.size() > 0) {
        g->m_pPoints = std::make_unique<CVertexArray>();
        for (const CVertex& p : pts)
            g->m_pPoints->Add(p);
    }
    g->m_strText = text;
    return g;
}

// The five points all differ, so a point that is swapped, skipped or read twice shows up in a
// comparison.
std::unique_ptr<CBemWinkel> Angle()
{
    auto a = std::make_unique<CBemWinkel>();
    const CVertex pts[5] = {{10, 0, 0}, {20, 0, 0}, {0, 10, 0}, {0, 20, 0}, {7, 7, 0}};
    std::copy(std::begin(pts), std::end(pts), std::begin(a->m_pt));
    return a;
}

// One annotation of every kind, with the points each stores.
struct KindCase {
    const char* name;
    // Builds a new object on each call, so a test may change its object without affecting the next
    // one.
    std::function<std::unique_ptr<CBem>()> make;
    // Casts by reference, so an object of the wrong class throws std::bad_cast instead of yielding
    // a null pointer.
    std::function<std::vector<CVertex>(const CBem&)> points;
};

std::vector<CVertex> ThreePoints(const CBem& b)
{
    const auto& d = dynamic_cast<const CBemThreePoint&>(b);
    return {d.m_pt1, d.m_pt2, d.m_pt3};
}

// Several tests walk this table, and the round trip writes and reads in its order. The name labels
// failures and also serves there as suffix text. The guide text must have a point list, since its
// points function dereferences m_pPoints without a check.
const KindCase kKinds[] = {
    {"text", [] { return std::make_unique<CBemText>(CVertex(1, 2, 3), 8, 0.5, CString("abc")); },
     [](const CBem& b) { return std::vector<CVertex>{dynamic_cast<const CBemText&>(b).m_ptAnchor}; }},
    {"horizontal", [] { return std::make_unique<CBemHorz>(CVertex(0, 0, 0), CVertex(12.5, 1, 0), CVertex(3, 5, 0)); },
     ThreePoints},
    {"vertical", [] { return std::make_unique<CBemVert>(CVertex(0, 0, 0), CVertex(1, 7, 0), CVertex(3, 5, 0)); },
     ThreePoints},
    {"radius", [] { return std::make_unique<CBemRadius>(CVertex(10, 0, 0), CVertex(20, 5, 0), CVertex(0, 0, 0)); },
     ThreePoints},
    {"guide text", [] { return GuideText({{0, 0, 0}, {4, 3, 0}, {9, 3, 0}}, "note"); },
     [](const CBem& b) {
         const auto& g = dynamic_cast<const CBemGuideText&>(b);
         std::vector<CVertex> v;
         for (INT_PTR i = 0; i < g.m_pPoints->GetSize(); ++i)
             v.push_back(g.m_pPoints->GetAt(i));
         return v;
     }},
    {"angle", [] { return Angle(); },
     [](const CBem& b) {
         const auto& a = dynamic_cast<const CBemWinkel&>(b);
         return std::vector<CVertex>(std::begin(a.m_pt), std::end(a.m_pt));
     }},
};

} // namespace

TEST(BemModel, DefaultsAndRegisteredSchemas)
{
    const CBem b;
    EXPECT_EQ(b.m_nKind, BEM_TEXT);
    EXPECT_EQ(b.m_wFlags, 0);
    EXPECT_EQ(b.m_dTextHeight, 3.0);
    EXPECT_EQ(b.m_dOffset, 0.0);
    EXPECT_EQ(b.m_nIgesEntity, 0);
    EXPECT_TRUE(b.ComposeText().IsEmpty());
    const CBemText t;
    // With the GDI constants, 8 is TA_LEFT | TA_BOTTOM.
    EXPECT_EQ(t.m_nAlign, 8);
    EXPECT_EQ(t.m_dAngle, 0.0);

    struct Row {
        CRuntimeClass* cls;
        BYTE kind;
        // The top bit is MFC's VERSIONABLE_SCHEMA mark and the low bits hold the schema number: 1
        // for the guide text, 0 for the other classes.
        UINT schema;
    };
    const Row rows[] = {
        {RUNTIME_CLASS(CBem), BEM_TEXT, 0x80000000u},        {RUNTIME_CLASS(CBemText), BEM_TEXT, 0x80000000u},
        {RUNTIME_CLASS(CBemHorz), BEM_HORZ, 0x80000000u},    {RUNTIME_CLASS(CBemVert), BEM_VERT, 0x80000000u},
        {RUNTIME_CLASS(CBemRadius), BEM_RADIUS, 0x80000000u}, {RUNTIME_CLASS(CBemGuideText), BEM_GUIDE_TEXT, 0x80000001u},
        {RUNTIME_CLASS(CBemWinkel), BEM_ANGLE, 0x80000000u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cls->m_lpszClassName);
        EXPECT_EQ(r.cls->m_wSchema, r.schema);
        // Creates the object from its runtime class alone, so the kind must already be set by the
        // default constructor.
        std::unique_ptr<CObject> ob(r.cls->CreateObject());
        auto* bem = dynamic_cast<CBem*>(ob.get());
        ASSERT_NE(bem, nullptr);
        EXPECT_EQ(bem->m_nKind, r.kind);
        // The lookup by name must lead back to the same class record, because a class tag in an
        // archive carries only the name.
        EXPECT_EQ(CRuntimeClass::FromName(r.cls->m_lpszClassName), r.cls);
    }
}

TEST(BemModel, ConstructorsComposeTheValueTexts)
{
    // The value is the distance between the first and third points, here 10. The second point,
    // 11.18 away from the first, does not enter into it.
    const CBemRadius r(CVertex(10, 0, 0), CVertex(20, 5, 0), CVertex(0, 0, 0));
    EXPECT_EQ(r.m_strValue, CString("10"));
    EXPECT_EQ(r.m_strOrigValue, CString("10"));
    EXPECT_EQ(r.m_strPrefix, CString("R"));
    EXPECT_EQ(r.ComposeText(), CString("R10"));

    // Only the x difference counts: |0 - 12.5| = 12.5, although the points also differ by 3 in y.
    EXPECT_EQ(CBemHorz(CVertex(12.5, 0, 0), CVertex(0, 3, 0), CVertex(0, 5, 0)).m_strValue, CString("12.5"));
    // The y difference is 7.25, which is exact in binary, so the expected "7.3" fixes that a tie
    // is rounded up to one decimal; rounding to even would give "7.2".
    EXPECT_EQ(CBemVert(CVertex(0, 2, 0), CVertex(0, 9.25, 0), CVertex(0, 5, 0)).m_strValue, CString("7.3"));

    CBemHorz h(CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(0, 0, 0));
    h.m_strPrefix = "~";
    h.m_strSuffix = " mm";
    EXPECT_EQ(h.ComposeText(), CString("~4 mm"));
}

TEST(BemModel, TextBoxFollowsTheAlignment)
{
    struct Row {
        const char* name;
        int align;
        // Limits relative to the anchor. The width is 10 x 0.59 x 3 = 17.7, and with baseline
        // alignment a quarter of the height, 0.75, lies below the anchor and 2.25 above it.
        double xmin, xmax, ymin, ymax;
    };
    // 10 characters, height 3 at scale 1: 17.7 wide.
    const Row rows[] = {
        {"centre, baseline", TA_CENTER | TA_BASELINE, -8.85, 8.85, -0.75, 2.25},
        {"left, bottom", TA_LEFT | TA_BOTTOM, 0, 17.7, 0, 3},
        {"right, top", TA_RIGHT | TA_TOP, -17.7, 0, -3, 0},
        {"right, baseline", TA_RIGHT | TA_BASELINE, -17.7, 0, -0.75, 2.25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CBemText t(CVertex(100, 50, 0), r.align, 0.0, CString("0123456789"));
        ExpectBox(t.GetTextBox(1.0), r.xmin, r.xmax, r.ymin, r.ymax);
        // With angle 0 the extent is the text box shifted by the anchor (100, 50).
        ExpectBox(t.GetExtent(1.0), r.xmin + 100, r.xmax + 100, r.ymin + 50, r.ymax + 50);
    }
    // At scale 2 the text is half as high in model units.
    const CBemText half(CVertex(0, 0, 0), TA_CENTER | TA_BASELINE, 0.0, CString("0123456789"));
    // The effective height is 3 / 2 = 1.5, so the width is 8.85, half of it 4.425, and the part
    // below the baseline 0.375.
    ExpectBox(half.GetTextBox(2.0), -4.425, 4.425, -0.375, 1.125);
}

TEST(BemModel, TextPointIsTheBaselineStartTurnedWithTheText)
{
    // Centred text 17.7 wide starts 8.85 to the left of the anchor, and the anchor is already on
    // the baseline.
    const CBemText flat(CVertex(100, 50, 0), TA_CENTER | TA_BASELINE, 0.0, CString("0123456789"));
    const CVertex p = flat.GetTextPoint(1.0);
    EXPECT_NEAR(p.x, 100 - 8.85, TOL);
    EXPECT_NEAR(p.y, 50.0, TOL);

    // With bottom alignment the baseline lies 0.25 x 3 = 0.75 above the anchor. The quarter turn
    // carries that offset (0, 0.75) to (-0.75, 0), so it reduces x and leaves y alone.
    const CBemText up(CVertex(100, 50, 0), TA_LEFT | TA_BOTTOM, M_PI / 2, CString("0123456789"));
    const CVertex q = up.GetTextPoint(1.0); // (0, 0.75) turned by 90 degrees
    EXPECT_NEAR(q.x, 100 - 0.75, TOL);
    EXPECT_NEAR(q.y, 50.0, TOL);
}

TEST(BemModel, ExtentByKind)
{
    CBemHorz h(CVertex(0, 1, 0), CVertex(20, -2, 0), CVertex(5, 10, 0));
    h.m_dOffset = 1.0;
    // The first two points set x from 0 to 20 and the lower y of -2. The top lies above the third
    // point's y of 10, by 2.25 text heights of 3, giving 16.75.
    ExpectBox(h.GetExtent(1.0), 0, 20, -2, 10 + 2.25 * 3);

    CBemVert v(CVertex(0, 0, 0), CVertex(2, 30, 0), CVertex(10, 5, 0));
    v.m_dOffset = 2.0;
    // The effective height s is 3 / 1.5 = 2, so the right edge is 10 + 5 = 15. Here the third
    // point's x matters, and y comes from the first two points.
    ExpectBox(v.GetExtent(1.5), 0, 10 + 2.5 * 2, 0, 30); // s = 2

    // "10": L = (3 x 0.59 + 1.25) x 3 = 9.06; p2 is 11.18 away, so it ends there.
    const CBemRadius far(CVertex(10, 0, 0), CVertex(20, 5, 0), CVertex(0, 0, 0));
    // The 3 in the length counts the characters of the composed text "R10", prefix included. The
    // third point (0, 0) is not part of the box, which starts at x = 10.
    ExpectBox(far.GetExtent(1.0), 10, 20, 0, 5);
    // Closer than L: the leader is lengthened to L along p1 -> p2.
    const CBemRadius near(CVertex(10, 0, 0), CVertex(13, 0, 0), CVertex(0, 0, 0));
    // The second point is only 3 away, so the end moves from 13 to 10 + 9.06 = 19.06.
    ExpectBox(near.GetExtent(1.0), 10, 19.06, 0, 0, 1e-9);

    auto g = GuideText({{0, 0, 0}, {3, 4, 0}, {30, 4, 0}}, "x");
    g->m_dOffset = 5.0;
    // The leader runs from the first point through the second and on by the offset, ending at (6,
    // 8). The third point at x = 30 does not widen the box.
    ExpectBox(g->GetExtent(3.0), 0, 6, 0, 8); // s = 1, e = (3, 4) + 5 (0.6, 0.8)

    ExpectBox(Angle()->GetExtent(1.0), 0, 20, 0, 20);
    ExpectEmpty(CBem().GetExtent(1.0));
}

TEST(BemModel, GuideTextWithFewerThanTwoPointsHasNoExtent)
{
    ExpectEmpty(GuideText({}, "x")->GetExtent(1.0));
    ExpectEmpty(GuideText({{1, 2, 0}}, "x")->GetExtent(1.0));
    // Two points are enough for a direction. With the offset at 0 the box ends exactly at the
    // second point.
    ExpectBox(GuideText({{1, 2, 0}, {4, 6, 0}}, "x")->GetExtent(1.0), 1, 4, 2, 6);
}

TEST(BemModel, TranslateMovesEveryPointOfEveryKind)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<CBem> original = k.make();
        const std::vector<CVertex> before = k.points(*original);

        // Clone hands over a new object that the caller must delete, hence the unique_ptr.
        std::unique_ptr<CBem> tiny(original->Clone());
        tiny->Translate(CVektor(0, 0, 1e-13));
        EXPECT_EQ(k.points(*tiny), before) << "below 1e-12 nothing moves";

        std::unique_ptr<CBem> moved(original->Clone());
        // The shift of 5 and the sample coordinates are exact in binary, so the moved points can
        // be compared for equality.
        moved->Translate(CVektor(5, 0, 0));
        const std::vector<CVertex> after = k.points(*moved);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], CVertex(before[i].x + 5, before[i].y, before[i].z)) << "point " << i;
    }
    // Without a point list there is nothing to move; the call must neither dereference the null
    // pointer nor create a list.
    CBemGuideText none;
    none.Translate(CVektor(5, 0, 0));
    EXPECT_EQ(none.m_pPoints, nullptr);
}

TEST(BemModel, CloneCopiesByKind)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CBem> original = k.make();
        // The values set here differ from the defaults (flags 0, height 3, offset 0, entity 0), so
        // a member that Clone forgets is noticed.
        original->m_wFlags = 9;
        original->m_dTextHeight = 2.5;
        original->m_dOffset = -1.5;
        original->m_strSuffix = "s";
        original->m_nIgesEntity = 77;
        const std::unique_ptr<CBem> copy(original->Clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetRuntimeClass(), original->GetRuntimeClass());
        EXPECT_EQ(copy->m_nKind, original->m_nKind);
        EXPECT_EQ(copy->m_wFlags, 9);
        EXPECT_EQ(copy->m_dTextHeight, 2.5);
        EXPECT_EQ(copy->m_dOffset, -1.5);
        EXPECT_EQ(copy->ComposeText(), original->ComposeText());
        EXPECT_EQ(copy->m_strOrigValue, original->m_strOrigValue);
        EXPECT_EQ(copy->m_nIgesEntity, 77);
        EXPECT_EQ(k.points(*copy), k.points(*original));
    }

    // The guide text owns its copy of the points.
    auto g = GuideText({{0, 0, 0}, {1, 1, 0}}, "t");
    const std::unique_ptr<CBem> copy(g->Clone());
    auto& gc = dynamic_cast<CBemGuideText&>(*copy);
    ASSERT_NE(gc.m_pPoints, nullptr);
    // Different addresses show that the array was copied, so moving one annotation cannot move the
    // other's leader.
    EXPECT_NE(gc.m_pPoints.get(), g->m_pPoints.get());
    EXPECT_EQ(gc.m_strText, CString("t"));
    // A null point list stays null in the copy and does not turn into an empty array.
    const std::unique_ptr<CBem> bare(GuideText({}, "")->Clone());
    EXPECT_EQ(dynamic_cast<CBemGuideText&>(*bare).m_pPoints, nullptr);

    // Clone must return null when m_nKind is none of its kinds, and also when the kind is known
    // but does not match the object's class.
    CBemText wrong;
    wrong.m_nKind = 6;
    EXPECT_EQ(wrong.Clone(), nullptr);
    wrong.m_nKind = BEM_RADIUS; // a kind its class is not
    EXPECT_EQ(wrong.Clone(), nullptr);
}

TEST(BemArchive, GoldenBytesOfEveryClass)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<CBem>()> make;
        Bytes expected;
        // Record length worked out apart from Builder, for example 18 + 3 x 24 + 4 = 94 for the
        // vertical dimension with its four empty texts. A size of 0 marks the row whose expected
        // bytes are only the start of the record.
        size_t size;
    };
    const CVertex p1(1, 2, 3), p2(4, 5, 6), p3(7, 8, 9);
    const Row rows[] = {
        {"base", [] { return std::make_unique<CBem>(); }, Builder().Base(0, 3.0, 0.0).b, 18},
        {"text", [] { return std::make_unique<CBemText>(); },
         Builder().Base(0, 3.0, 0.0).Point(CVertex()).Dword(8).Double(0.0).Str("").b, 55},
        {"horizontal",
         [&] {
             // Default-constructed and then filled member by member, so no value text is composed
             // and the four strings stay empty.
             auto h = std::make_unique<CBemHorz>();
             h->m_pt1 = p1, h->m_pt2 = p2, h->m_pt3 = p3;
             h->m_wFlags = 1;
             h->m_dOffset = 2.0;
             return h;
         },
         Builder().Base(1, 3.0, 2.0).Point(p1).Point(p2).Point(p3).Word(1).Double(2.0).Str("").Str("").Str("").Str("").b,
         104},
        {"vertical", [] { return std::make_unique<CBemVert>(); },
         Builder().Base(0, 3.0, 0.0).Point({}).Point({}).Point({}).Str("").Str("").Str("").Str("").b, 94},
        {"radius", [] { return std::make_unique<CBemRadius>(CVertex(10, 0, 0), CVertex(20, 5, 0), CVertex()); },
         Builder()
             .Base(0, 3.0, 0.0)
             .Point({10, 0, 0})
             .Point({20, 5, 0})
             .Point({})
             .Str("10")
             .Str("10")
             .Str("R")
             .Str("")
             .b,
         99},
        {"guide text without points", [] { return std::make_unique<CBemGuideText>(); },
         Builder().Base(0, 3.0, 0.0).Byte(0).b, 19},
        {"guide text", [] { return GuideText({{1, 2, 3}}, "ab"); },
         Builder()
             .Base(0, 3.0, 0.0)
             .Byte(1)
             .Word(0xFFFF)
             .b,
         0},
        {"angle", [] { return std::make_unique<CBemWinkel>(); },
         Builder().Base(0, 3.0, 0.0).Point({}).Point({}).Point({}).Point({}).Point({}).Str("").Str("").Str("").Str("").b,
         142},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::unique_ptr<CBem> ob = r.make();
        const Bytes bytes = Store(*ob);
        if (r.size == 0) {
            // The point list as an archived object (a new class tag: schema,
            // name), its data, then the text.
            const size_t n = r.expected.size();
            // Here n is 18 + 1 + 2 = 21. The check comes first and stops the test, because the
            // iterators below reach up to n + 16.
            ASSERT_GT(bytes.size(), n + 16);
            EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(n)), r.expected);
            // The two bytes at n hold the schema and are skipped; the next word is the length of
            // the class name, 12 characters.
            EXPECT_EQ(Bytes(bytes.begin() + long(n + 2), bytes.begin() + long(n + 4)), Builder().Word(12).b);
            EXPECT_EQ(std::string(bytes.begin() + long(n + 4), bytes.begin() + long(n + 16)), "CVertexArray");
            // Counted from the end of the record, so this check does not depend on what lies
            // between the class name and the array's data.
            const Bytes tail = Builder().Dword(1).Dword(0).Point({1, 2, 3}).Str("ab").b;
            EXPECT_EQ(Bytes(bytes.end() - long(tail.size()), bytes.end()), tail);
            continue;
        }
        EXPECT_EQ(bytes.size(), r.size);
        EXPECT_EQ(bytes, r.expected);
        // And back.
        std::unique_ptr<CObject> back(ob->GetRuntimeClass()->CreateObject());
        // Storing the loaded object again and comparing bytes covers each archived member without
        // naming it.
        Load(*back, bytes);
        EXPECT_EQ(Store(*back), bytes);
    }
}

TEST(BemArchive, HorizontalDimensionReadsItsRepeatedFlagsAndOffset)
{
    // The copies after the points win over those of the base part.
    const Bytes bytes = Builder()
                            .Base(8, 2.5, 9.0)
                            .Point({0, 0, 0})
                            .Point({10, 0, 0})
                            .Point({5, 4, 0})
                            .Word(1)
                            .Double(1.5)
                            .Str("10")
                            .Str("")
                            .Str("")
                            .Str("")
                            .b;
    CBemHorz h;
    Load(h, bytes);
    EXPECT_EQ(h.m_wFlags, 1);
    EXPECT_EQ(h.m_dOffset, 1.5);
    // The text height is stored only in the base part, so its value of 2.5 survives while flags 8
    // and offset 9.0 are replaced.
    EXPECT_EQ(h.m_dTextHeight, 2.5);
    EXPECT_EQ(h.m_pt2, CVertex(10, 0, 0));
    EXPECT_EQ(h.m_strValue, CString("10"));

    // Written and read back, both copies agree again.
    h.m_wFlags = 9;
    h.m_dOffset = -2.0;
    CBemHorz back;
    Load(back, Store(h));
    EXPECT_EQ(back.m_wFlags, 9);
    EXPECT_EQ(back.m_dOffset, -2.0);
}

// The free text and the guide text store only their own text.
bool StoresFourTexts(const CBem& b)
{
    return b.m_nKind != BEM_TEXT && b.m_nKind != BEM_GUIDE_TEXT;
}

TEST(BemArchive, AnnotationsRoundTripAsObjects)
{
    CMemFile file;
    {
        // Every object lives until the archive is closed: the archive
        // knows the objects it wrote by their addresses.
        std::vector<std::unique_ptr<CBem>> written;
        // Declared after the vector and therefore destroyed before it, even if an exception leaves
        // the block.
        CArchive ar(&file, CArchive::store);
        for (const KindCase& k : kKinds) {
            written.push_back(k.make());
            CBem* ob = written.back().get();
            // The suffix is set only where it is archived; in the other two kinds it would be lost
            // and could not be compared.
            if (StoresFourTexts(*ob))
                ob->m_strSuffix = k.name;
            // Writing through a CObject pointer puts the class tag in front of the data, which is
            // what lets the reader create the right class by itself.
            ar << static_cast<CObject*>(ob);
        }
        ar.Close();
    }
    CMemFile in(file.Detach());
    CArchive ar(&in, CArchive::load);
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<CBem> expected = k.make();
        // Asking for CBem accepts the derived classes too. The caller owns the result and frees it
        // at the end of each pass; each object was written once, so no later record refers back to
        // a freed one.
        std::unique_ptr<CObject> ob(ar.ReadObject(RUNTIME_CLASS(CBem)));
        auto* b = dynamic_cast<CBem*>(ob.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetRuntimeClass(), expected->GetRuntimeClass());
        EXPECT_EQ(b->m_nKind, expected->m_nKind);
        if (StoresFourTexts(*b)) {
            EXPECT_EQ(b->m_strSuffix, CString(k.name));
            // The object from the table has no suffix, so the loaded text must be its text with
            // the kind's name appended.
            EXPECT_EQ(b->ComposeText(), expected->ComposeText() + k.name);
        }
        EXPECT_EQ(k.points(*b), k.points(*expected));
        if (auto* t = dynamic_cast<CBemText*>(b)) {
            EXPECT_EQ(t->m_strText, CString("abc"));
        }
        if (auto* g = dynamic_cast<CBemGuideText*>(b)) {
            EXPECT_EQ(g->m_strText, CString("note"));
        }
    }
}

TEST(BemArchive, DamagedRecordsRaiseTheArchiveErrorAndChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::function<std::unique_ptr<CBem>()> make;
        Bytes bytes;
    };
    const Bytes goodHorz = Builder()
                               .Base(1, 3.0, 0.0)
                               .Point({0, 0, 0})
                               .Point({10, 0, 0})
                               .Point({5, 4, 0})
                               .Word(1)
                               .Double(0.0)
                               .Str("10")
                               .Str("")
                               .Str("")
                               .Str("")
                               .b;
    // The full horizontal record is 106 bytes. Without its last byte it lacks only the length of
    // the final empty text; at 40 bytes it stops two bytes short of the end of the first point (18
    // + 24 = 42). The overlong text announces 40 characters and supplies one. The last row carries
    // a well-formed class tag, but for CBem, which is not a point array.
    const Row rows[] = {
        {"horizontal cut in its last text", [] { return std::make_unique<CBemHorz>(); },
         Bytes(goodHorz.begin(), goodHorz.end() - 1)},
        {"horizontal cut in its points", [] { return std::make_unique<CBemHorz>(); },
         Bytes(goodHorz.begin(), goodHorz.begin() + 40)},
        {"text height not a number", [] { return std::make_unique<CBemText>(); },
         Builder().Base(0, nan, 0.0).Point({}).Dword(8).Double(0).Str("").b},
        {"text angle infinite", [] { return std::make_unique<CBemText>(); },
         Builder().Base(0, 3.0, 0.0).Point({}).Dword(8).Double(HUGE_VAL).Str("").b},
        {"text longer than the file", [] { return std::make_unique<CBemText>(); },
         Builder().Base(0, 3.0, 0.0).Point({}).Dword(8).Double(0).Byte(40).Byte('a').b},
        {"angle point not a number", [] { return std::make_unique<CBemWinkel>(); },
         Builder().Base(0, 3.0, 0.0).Point({}).Point({0, nan, 0}).Point({}).Point({}).Point({}).Str("").Str("").Str("").Str("").b},
        {"guide text presence byte 2", [] { return std::make_unique<CBemGuideText>(); },
         Builder().Base(0, 3.0, 0.0).Byte(2).b},
        {"guide text leader missing", [] { return std::make_unique<CBemGuideText>(); },
         Builder().Base(0, 3.0, 0.0).Byte(1).b},
        {"guide text leader of another class", [] { return std::make_unique<CBemGuideText>(); },
         Builder().Base(0, 3.0, 0.0).Byte(1).Word(0xFFFF).Word(0).Word(4).Byte('C').Byte('B').Byte('e').Byte('m').b},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::unique_ptr<CBem> ob = r.make();
        // Values that none of the records contain, so a partial load would show. For this to hold
        // even when the last byte is missing, Serialize must read the whole record before it
        // assigns anything.
        ob->m_dTextHeight = 7.0;
        ob->m_strValue = "kept";
        const Bytes before = Store(*ob);
        EXPECT_THROW(Load(*ob, r.bytes), CArchiveException);
        // Compares the archived members only. The free text and the guide text do not store
        // m_strValue, so for them the height of 7.0 is the telling value.
        EXPECT_EQ(Store(*ob), before) << "the object keeps its values";
    }
    // The undamaged record loads.
    CBemHorz h;
    // Shows that the two shortened records above are refused because of the cut and not because of
    // their contents.
    EXPECT_NO_THROW(Load(h, goodHorz));
}

TEST(BemArchive, EveryCutAndEveryBrokenByteLoadsOrRaisesTheArchiveError)
{
    // Each kind stored as an object: every shorter file and every file with
    // one byte set to 0xFF either loads or raises the archive error.
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<CBem> ob = k.make();
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << static_cast<CObject*>(ob.get());
            ar.Close();
        }
        const Bytes good = file.Detach();
        std::vector<Bytes> damaged;
        // Starts at length 0, so the empty file is included, and stops one byte short of the full
        // record.
        for (size_t n = 0; n < good.size(); ++n)
            damaged.emplace_back(good.begin(), good.begin() + long(n));
        for (size_t i = 0; i < good.size(); ++i) {
            Bytes b = good;
            b[i] = 0xFF;
            damaged.push_back(b);
        }
        int refused = 0;
        for (const Bytes& bytes : damaged) {
            CMemFile in(bytes);
            CArchive ar(&in, CArchive::load);
            // Only CArchiveException is caught. Another exception type would leave the loop and
            // fail the test, and an object that does load is freed by the unique_ptr.
            try {
                std::unique_ptr<CObject> back(ar.ReadObject(RUNTIME_CLASS(CBem)));
            } catch (const CArchiveException&) {
                ++refused;
            }
        }
        // Every cut file is refused.
        EXPECT_GE(refused, int(good.size()));
    }
}
