// Cross-sections: defaults and the four constructors of every shape, the
// factories, the fit state, the edge-cap check, the measure callbacks and
// the 317-byte archive record.
#include <gtest/gtest.h>

#include "PassArchiveSupport.h"

#include "CQuerschnitt.h"
#include "geometry/primitives/CEdge.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

#if __has_include("geometry/curves/CCseg.h")
#include "geometry/curves/CCseg.h"
// The curve checks compile if the CCseg header can be found; without it the remaining tests still
// build.
#define BRONTAL_HAVE_CSEG 1
#else
#define BRONTAL_HAVE_CSEG 0
#endif

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Ties a class name to its type code, its default ratio and a factory. The pointer from make
// belongs to the caller, who wraps it in a unique_ptr.
struct ShapeCase {
    const char* name;
    int type;
    double ratioDefault;
    std::function<CQuerschnitt*()> make;
};

// The table is a local static, so it is built on the first call and not during static
// initialisation.
const std::vector<ShapeCase>& Shapes()
{
    static const std::vector<ShapeCase> shapes = {
        {"CKreis", SECTION_ROUND, 1.001, [] { return new CKreis; }},
        {"CQuadrat", SECTION_SQUARE, 1.001, [] { return new CQuadrat; }},
        {"CLinse", SECTION_LENS, 2.0, [] { return new CLinse; }},
        {"CFlach", SECTION_FLAT, 1.001, [] { return new CFlach; }},
        {"CRechteck", SECTION_BOX, 1.0, [] { return new CRechteck; }},
        {"CRaute", SECTION_DIAMOND, 1.001, [] { return new CRaute; }},
        {"COval", SECTION_OVAL, 2.0, [] { return new COval; }},
    };
    return shapes;
}

// A straight contour whose points tell it apart from the others.
std::unique_ptr<CComposite> Contour(double id)
{
    auto c = std::make_unique<CComposite>();
    // The two edges share the corner (id, id): for id 2 they run from (0, 2) to (2, 2) and on to
    // (3, 0).
    c->Add(new CEdge(CVertex(0, id, 0), CVertex(id, id, 0)));
    c->Add(new CEdge(CVertex(id, id, 0), CVertex(id + 1, 0, 0)));
    return c;
}

// Checks a deep copy: other addresses for the composite and its elements, but equal classes and
// end points. A failing ASSERT leaves this helper only, and the calling test goes on.
void ExpectSameContour(const CComposite* copy, const CComposite* src)
{
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(src, nullptr);
    EXPECT_NE(copy, src);
    ASSERT_EQ(copy->Count(), src->Count());
    for (int i = 0; i < src->Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(&copy->Element(i), &src->Element(i));
        EXPECT_EQ(copy->Element(i).GetRuntimeClass(), src->Element(i).GetRuntimeClass());
        EXPECT_EQ(copy->Element(i).GetStartPoint(), src->Element(i).GetStartPoint());
        EXPECT_EQ(copy->Element(i).GetEndPoint(), src->Element(i).GetEndPoint());
    }
}

#if BRONTAL_HAVE_CSEG
// Compares the two end points and the addresses, not the course of the curve between them.
void ExpectSameCurve(const CCseg* copy, const CCseg* src)
{
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(src, nullptr);
    EXPECT_NE(copy, src);
    EXPECT_EQ(copy->GetStartPoint(), src->GetStartPoint());
    EXPECT_EQ(copy->GetEndPoint(), src->GetEndPoint());
}
#endif

// Fields that are not contours, compared whole.
void ExpectSameValues(const CQuerschnitt& a, const CQuerschnitt& b)
{
    // The plan is a shared link, so its address must match. The position and the working contour
    // are left out, because copies drop them and the tests check that separately. A new value
    // field belongs both here and in FillFields, or a copy that loses it goes unnoticed.
    EXPECT_EQ(a.m_pPlan, b.m_pPlan);
    EXPECT_EQ(a.m_nFlags, b.m_nFlags);
    EXPECT_EQ(a.m_bFitted, b.m_bFitted);
    EXPECT_EQ(a.m_bSegmentsBuilt, b.m_bSegmentsBuilt);
    EXPECT_EQ(a.m_bFixed1, b.m_bFixed1);
    EXPECT_EQ(a.m_bFixed2, b.m_bFixed2);
    EXPECT_EQ(a.m_bFixed3, b.m_bFixed3);
    EXPECT_EQ(a.m_bOwnCollarRadii, b.m_bOwnCollarRadii);
    EXPECT_EQ(a.m_nOption2, b.m_nOption2);
    EXPECT_EQ(a.m_bOwnFlankAngle, b.m_bOwnFlankAngle);
    EXPECT_EQ(a.m_nSideOptionB, b.m_nSideOptionB);
    EXPECT_EQ(a.m_nSideOptionA, b.m_nSideOptionA);
    EXPECT_EQ(a.m_dHeight, b.m_dHeight);
    EXPECT_EQ(a.m_dWidth, b.m_dWidth);
    EXPECT_EQ(a.m_dExtent3, b.m_dExtent3);
    EXPECT_EQ(a.m_dCurrentArea, b.m_dCurrentArea);
    EXPECT_EQ(a.m_dNominalArea, b.m_dNominalArea);
    EXPECT_EQ(a.m_dSegmentArea, b.m_dSegmentArea);
    EXPECT_EQ(a.m_dLastCollarX, b.m_dLastCollarX);
    for (int i = 0; i < SLOT_COUNT; ++i)
        EXPECT_EQ(a.m_dGapHalfWidth[i], b.m_dGapHalfWidth[i]) << i;
    EXPECT_EQ(a.m_dRatio, b.m_dRatio);
    EXPECT_EQ(a.m_dProductFlankAngle, b.m_dProductFlankAngle);
    EXPECT_EQ(a.m_dDimension1, b.m_dDimension1);
    EXPECT_EQ(a.m_dDimension2, b.m_dDimension2);
    EXPECT_EQ(a.m_dDimension3, b.m_dDimension3);
    EXPECT_EQ(a.m_dCapHeight, b.m_dCapHeight);
    EXPECT_EQ(a.m_dCapRadius, b.m_dCapRadius);
    EXPECT_EQ(a.m_dSegmentDepthOffset, b.m_dSegmentDepthOffset);
    EXPECT_EQ(a.m_dSegmentWidthOffset, b.m_dSegmentWidthOffset);
    EXPECT_EQ(a.m_dEntryFlankAngle, b.m_dEntryFlankAngle);
    EXPECT_EQ(a.m_dExitFlankAngle, b.m_dExitFlankAngle);
    EXPECT_EQ(a.m_dEntryCollarRadius, b.m_dEntryCollarRadius);
    EXPECT_EQ(a.m_dExitCollarRadius, b.m_dExitCollarRadius);
    for (int i = 0; i < SIDE_PROFILE_PARAM_COUNT; ++i)
        EXPECT_EQ(a.m_dSideProfile[i], b.m_dSideProfile[i]) << i;
}

// Every field set to a value of its own (flags and ratio left alone).
void FillFields(CQuerschnitt& s)
{
    s.m_pPlan = reinterpret_cast<CKaliberplan*>(&s); // a link only, never followed here
    s.m_bFitted = 1;
    s.m_bSegmentsBuilt = 1;
    s.m_bFixed1 = 1;
    // The second fixed flag differs from its neighbours, so a record that swaps it with one of
    // them is caught.
    s.m_bFixed2 = 0;
    s.m_bFixed3 = 1;
    s.m_bOwnCollarRadii = 1;
    s.m_nOption2 = 2;
    s.m_bOwnFlankAngle = 1;
    s.m_nSideOptionB = 3;
    s.m_nSideOptionA = 5;
    s.m_dHeight = 21.0;
    s.m_dWidth = 22.0;
    s.m_dExtent3 = 23.0;
    s.m_dCurrentArea = 99.0;
    s.m_dNominalArea = 101.5;
    s.m_dSegmentArea = 120.0;
    s.m_dLastCollarX = 11.5;
    // The index is added to the value, so slots that change places show up in the comparison.
    for (int i = 0; i < SLOT_COUNT; ++i)
        s.m_dGapHalfWidth[i] = 12.0 + i;
    s.m_dProductFlankAngle = 0.125;
    s.m_dDimension1 = 3.25;
    s.m_dDimension2 = 4.5;
    s.m_dDimension3 = 5.75;
    s.m_dCapHeight = 2.5;
    s.m_dCapRadius = 7.5;
    s.m_dSegmentDepthOffset = -0.5;
    s.m_dSegmentWidthOffset = 0.75;
    s.m_dEntryFlankAngle = 0.0625;
    s.m_dExitFlankAngle = 0.03125;
    s.m_dEntryCollarRadius = 4.0;
    s.m_dExitCollarRadius = 6.0;
    for (int i = 0; i < SIDE_PROFILE_PARAM_COUNT; ++i)
        s.m_dSideProfile[i] = 30.0 + i;
}

// ---- construction ----

TEST(CQuerschnitt, DefaultsOfBaseAndShapes)
{
    const CQuerschnitt base;
    EXPECT_EQ(base.m_nFlags, 0);
    EXPECT_EQ(base.m_dRatio, 1.001);
    EXPECT_STREQ(base.GetRuntimeClass()->m_lpszClassName, "CQuerschnitt");
    // The schema number is 0 and the versionable bit stands beside it. RecordLayout shows that the
    // stored schema word is plain 0.
    EXPECT_EQ(base.GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA | 0);
    for (const ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CQuerschnitt> s(c.make());
        // The default section: all zero but flags, ratio and collar radii.
        CQuerschnitt expected;
        // Flags and ratio are the two fields in which a new shape may differ from a new base
        // section.
        expected.m_nFlags = c.type;
        expected.m_dRatio = c.ratioDefault;
        ExpectSameValues(*s, expected);
        EXPECT_EQ(s->m_dEntryCollarRadius, 1.0);
        EXPECT_EQ(s->m_dExitCollarRadius, 1.0);
        EXPECT_EQ(s->m_pPosition, nullptr);
        EXPECT_EQ(s->m_pContour, nullptr);
        EXPECT_EQ(s->m_pProductContourA, nullptr);
        EXPECT_EQ(s->m_pProductContourB, nullptr);
        for (int i = 0; i < SLOT_COUNT; ++i) {
            EXPECT_EQ(s->m_pSegmentContour[i], nullptr);
            EXPECT_EQ(s->m_pProductCurve[i], nullptr);
            EXPECT_EQ(s->m_pSegmentCurve[i], nullptr);
        }
        EXPECT_STREQ(s->GetRuntimeClass()->m_lpszClassName, c.name);
        EXPECT_EQ(s->GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA | 0);
        // An archive names the class of an object by text, so the lookup by name must lead to the
        // same runtime class.
        EXPECT_EQ(CRuntimeClass::FromName(c.name), s->GetRuntimeClass());
        EXPECT_TRUE(s->IsKindOf(RUNTIME_CLASS(CQuerschnitt)));
    }
}

// Value constructors through CreateCrossSection: the ratio floor of lens and
// diamond (1.001) and box (0.1) on both sides; the oval keeps any ratio; the
// shapes without spread keep their default.
TEST(CQuerschnitt, ValueConstructorsAndCreate)
{
    struct Case {
        int code;
        double ratio;
        double expectedRatio;
        const char* className;
    };
    const Case cases[] = {
        {SECTION_LENS, 0.9, 1.001, "CLinse"},     {SECTION_LENS, 1.001, 1.001, "CLinse"},
        {SECTION_LENS, 1.0011, 1.0011, "CLinse"}, {SECTION_DIAMOND, 1.0, 1.001, "CRaute"},
        {SECTION_DIAMOND, 1.5, 1.5, "CRaute"},    {SECTION_BOX, 0.05, 0.1, "CRechteck"},
        {SECTION_BOX, 0.1, 0.1, "CRechteck"},     {SECTION_BOX, 0.1001, 0.1001, "CRechteck"},
        {SECTION_OVAL, 0.5, 0.5, "COval"},        {SECTION_OVAL, 3.0, 3.0, "COval"},
        {SECTION_ROUND, 0.5, 1.001, "CKreis"},    {SECTION_SQUARE, 5.0, 1.001, "CQuadrat"},
        {SECTION_FLAT, 5.0, 1.001, "CFlach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " ratio " << c.ratio);
        const std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, 250.0, c.ratio));
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->GetRuntimeClass()->m_lpszClassName, c.className);
        EXPECT_EQ(s->m_nFlags, c.code);
        EXPECT_EQ(s->m_dNominalArea, 250.0);
        // Both areas start from the value passed in; they part later, when a fit works on the
        // current area.
        EXPECT_EQ(s->m_dCurrentArea, 250.0);
        // Exact comparison works here because the ratio either passes unchanged or is replaced by
        // a constant, with no arithmetic on it.
        EXPECT_EQ(s->m_dRatio, c.expectedRatio);
    }
    // The constructors themselves.
    EXPECT_EQ(CLinse(10.0, 0.9).m_dRatio, 1.001);
    EXPECT_EQ(CRaute(10.0, 1.2).m_dRatio, 1.2);
    EXPECT_EQ(CRechteck(10.0, 0.05).m_dRatio, 0.1);
    EXPECT_EQ(COval(10.0, 0.05).m_dRatio, 0.05);
    EXPECT_EQ(CKreis(10.0).m_dNominalArea, 10.0);
}

TEST(CQuerschnitt, CreateWithOptionBits)
{
    // The low four bits choose the shape and the higher bits are options: 0x15 is 0x10 plus 5, the
    // box. The whole code is kept in the flags.
    const std::unique_ptr<CQuerschnitt> box(CreateCrossSection(0x15, 300.0, 1.4));
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetRuntimeClass()->m_lpszClassName, "CRechteck");
    EXPECT_EQ(box->m_nFlags, 0x15);
    EXPECT_EQ(box->m_dRatio, 1.4);
    EXPECT_EQ(box->m_dNominalArea, 300.0);

    // The code is 0x9B2 when combined; its low digit 2 gives the square, and the option bits up to
    // 0x800 survive.
    const std::unique_ptr<CQuerschnitt> square(CreateCrossSection(0x1B2 | 0x800, 100.0, 0.0));
    ASSERT_NE(square, nullptr);
    EXPECT_STREQ(square->GetRuntimeClass()->m_lpszClassName, "CQuadrat");
    EXPECT_EQ(square->m_nFlags, 0x1B2 | 0x800);

    // Type codes without a shape give null and not some default section, so a caller must test the
    // result.
    for (int type : {0, 7, 9, 10, 15}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(CreateCrossSection(type, 100.0, 1.5), nullptr);
    }
}

TEST(CQuerschnitt, ConversionDropsOptionsAndRaisesTheRatio)
{
    // A convert constructor takes a section of another shape. The type code comes from the class
    // being built and not from the source, which is why the table lists the expected type for each
    // class.
    struct Case {
        const char* name;
        std::function<CQuerschnitt*(const CQuerschnitt&)> convert;
        int type;
        double ratio;
        double expectedRatio;
    };
    // The oval has a floor of 1.001 here, while its value constructor accepts 0.5 or 0.05
    // unchanged. Round, square and flat have no floor on this path: 0.05 goes through, although
    // their value constructors would have set 1.001.
    const Case cases[] = {
        {"lens 0.9", [](const CQuerschnitt& s) { return new CLinse(CQuerschnitt::Convert(), s); }, 3, 0.9, 1.001},
        {"lens 1.001", [](const CQuerschnitt& s) { return new CLinse(CQuerschnitt::Convert(), s); }, 3, 1.001, 1.001},
        {"lens 1.3", [](const CQuerschnitt& s) { return new CLinse(CQuerschnitt::Convert(), s); }, 3, 1.3, 1.3},
        {"oval 1.0", [](const CQuerschnitt& s) { return new COval(CQuerschnitt::Convert(), s); }, 8, 1.0, 1.001},
        {"diamond 0.5", [](const CQuerschnitt& s) { return new CRaute(CQuerschnitt::Convert(), s); }, 6, 0.5, 1.001},
        {"box 0.05", [](const CQuerschnitt& s) { return new CRechteck(CQuerschnitt::Convert(), s); }, 5, 0.05, 0.1},
        {"box 0.1", [](const CQuerschnitt& s) { return new CRechteck(CQuerschnitt::Convert(), s); }, 5, 0.1, 0.1},
        {"box 0.2", [](const CQuerschnitt& s) { return new CRechteck(CQuerschnitt::Convert(), s); }, 5, 0.2, 0.2},
        {"round 0.05", [](const CQuerschnitt& s) { return new CKreis(CQuerschnitt::Convert(), s); }, 1, 0.05, 0.05},
        {"square 0.05", [](const CQuerschnitt& s) { return new CQuadrat(CQuerschnitt::Convert(), s); }, 2, 0.05, 0.05},
        {"flat 0.05", [](const CQuerschnitt& s) { return new CFlach(CQuerschnitt::Convert(), s); }, 4, 0.05, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKreis src;
        FillFields(src);
        // The low digit 1 is the round. Conversion must strip the 0x60 and 0x800 bits as well, so
        // that a lens made from this ends with flags 3.
        src.m_nFlags = 0x61 | 0x800; // round with flank and cap
        src.m_dRatio = c.ratio;
        // The address serves as a non-null marker; the new section must start without a position.
        src.m_pPosition = reinterpret_cast<CWalzposition*>(&src);
        const std::unique_ptr<CQuerschnitt> s(c.convert(src));
        EXPECT_EQ(s->m_nFlags, c.type);
        EXPECT_EQ(s->m_dRatio, c.expectedRatio);
        EXPECT_EQ(s->m_pPosition, nullptr);
        // Everything else is copied; the fit of the round is not the fit of
        // the new shape.
        CQuerschnitt expected(src);
        // Starting from a full copy of the source and changing the named exceptions makes the
        // comparison cover the fields that have to be carried over too.
        expected.m_nFlags = c.type;
        expected.m_dRatio = c.expectedRatio;
        expected.m_bFitted = expected.m_bSegmentsBuilt = 0;
        ExpectSameValues(*s, expected);
    }
}

TEST(CQuerschnitt, ConvertCrossSection)
{
    CLinse lens(200.0, 1.5);
    FillFields(lens);
    lens.m_nFlags = 0x63;

    // Another shape with options: the full code, fixed flags cleared, no fit.
    std::unique_ptr<CQuerschnitt> oval(ConvertCrossSection(0x48, &lens));
    ASSERT_NE(oval, nullptr);
    // The code 0x48 is shape 8 with option 0x40. Unlike the convert constructor, which would leave
    // plain 8, this function puts the whole code into the new section.
    EXPECT_STREQ(oval->GetRuntimeClass()->m_lpszClassName, "COval");
    EXPECT_EQ(oval->m_nFlags, 0x48);
    EXPECT_EQ(oval->m_dRatio, 1.5);
    // The source had fixed flags 1, 0, 1. They refer to dimensions of the lens, and with a new
    // shape they have to be given up along with the fit.
    EXPECT_EQ(oval->m_bFixed1 + oval->m_bFixed2 + oval->m_bFixed3, 0);
    EXPECT_EQ(oval->m_bFitted, 0);
    EXPECT_EQ(oval->m_bSegmentsBuilt, 0);

    // The same code on the same shape keeps the fit and the fixed flags.
    lens.m_nFlags = SECTION_LENS;
    // With an equal code, options included, the call behaves like a copy: fitted and segments
    // built stay 1, and the fixed flags stay 1, 0, 1.
    std::unique_ptr<CQuerschnitt> same(ConvertCrossSection(SECTION_LENS, &lens));
    ASSERT_NE(same, nullptr);
    ExpectSameValues(*same, lens);

    // An unknown type code and a missing source are both answered with null.
    EXPECT_EQ(ConvertCrossSection(7, &lens), nullptr);
    EXPECT_EQ(ConvertCrossSection(SECTION_ROUND, nullptr), nullptr);
}

// ---- copies ----

TEST(CQuerschnitt, CopyOwnsCopiesOfTheBuiltContours)
{
    CRaute src(150.0, 1.3);
    // This also sets the fitted and segments-built flags, without which the copy would leave the
    // contours behind.
    FillFields(src);
    // The low digit must stay 6, the diamond, because CloneCrossSection picks the class by it and
    // the loop below expects a CRaute on both routes.
    src.m_nFlags = 0x16;
    src.m_pPosition = reinterpret_cast<CWalzposition*>(&src);
    // The working contour gets points of its own, though the copy is expected not to take it over.
    src.m_pContour = Contour(1.0);
    src.m_pProductContourA = Contour(2.0);
    src.m_pProductContourB = Contour(3.0);
    for (int i = 0; i < SLOT_COUNT; ++i)
        src.m_pSegmentContour[i] = Contour(10.0 + i);
#if BRONTAL_HAVE_CSEG
    for (int i = 0; i < SLOT_COUNT; ++i) {
        // Product curves lie at y = i and segment curves at y = 10 + i, so neither a wrong slot
        // nor a mix-up of the two kinds can pass.
        src.m_pProductCurve[i].reset(new CCseg(CVertex(0, i, 0), CVertex(1, i, 0)));
        src.m_pSegmentCurve[i].reset(new CCseg(CVertex(0, 10 + i, 0), CVertex(1, 10 + i, 0)));
    }
#endif

    // The copy constructor and the clone function have to agree, so both routes run through the
    // same checks.
    for (const bool viaClone : {false, true}) {
        SCOPED_TRACE(viaClone ? "CloneCrossSection" : "copy constructor");
        const std::unique_ptr<CQuerschnitt> copy(viaClone ? CloneCrossSection(&src) : new CRaute(src));
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, "CRaute");
        ExpectSameValues(*copy, src);
        // The position and the working contour stay with the source. The plan link, compared
        // above, is carried over.
        EXPECT_EQ(copy->m_pPosition, nullptr);
        EXPECT_EQ(copy->m_pContour, nullptr);
        // The copy needs contours of its own: the source keeps its unique_ptr, and a shared
        // composite would be deleted twice.
        ExpectSameContour(copy->m_pProductContourA.get(), src.m_pProductContourA.get());
        ExpectSameContour(copy->m_pProductContourB.get(), src.m_pProductContourB.get());
        for (int i = 0; i < SLOT_COUNT; ++i) {
            SCOPED_TRACE(i);
            ExpectSameContour(copy->m_pSegmentContour[i].get(), src.m_pSegmentContour[i].get());
#if BRONTAL_HAVE_CSEG
            ExpectSameCurve(copy->m_pProductCurve[i].get(), src.m_pProductCurve[i].get());
            ExpectSameCurve(copy->m_pSegmentCurve[i].get(), src.m_pSegmentCurve[i].get());
#endif
        }
    }

    // Without the fit and the segment builds nothing is copied.
    src.m_bFitted = 0;
    src.m_bSegmentsBuilt = 0;
    // The source still holds its contours at this point, so the flags decide what is copied and
    // not the pointers. Both flags are cleared together, and this check does not tell which of
    // them guards which contour.
    const CRaute unfitted(src);
    EXPECT_EQ(unfitted.m_pProductContourA, nullptr);
    EXPECT_EQ(unfitted.m_pProductContourB, nullptr);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        EXPECT_EQ(unfitted.m_pSegmentContour[i], nullptr);
        EXPECT_EQ(unfitted.m_pProductCurve[i], nullptr);
        EXPECT_EQ(unfitted.m_pSegmentCurve[i], nullptr);
    }
}

TEST(CQuerschnitt, CloneTakesTheClassOfTheTypeCode)
{
    // Indexed by the low four bits of the flags; a null entry means that no shape has this code
    // and the clone must be null.
    const char* classes[16] = {nullptr, "CKreis", "CQuadrat", "CLinse", "CFlach", "CRechteck", "CRaute", nullptr,
                               "COval", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int type = 0; type < 16; ++type) {
        SCOPED_TRACE(type);
        // The source is a plain base section on purpose. Its runtime class says nothing about a
        // shape, so the class of the clone can come from the type code alone.
        CQuerschnitt src;
        // The added bit must not disturb the choice: type 8 gives 0x28, which is cloned as a COval
        // with flags 0x28.
        src.m_nFlags = type | 0x20;
        src.m_dNominalArea = 42.0;
        const std::unique_ptr<CQuerschnitt> copy(CloneCrossSection(&src));
        if (!classes[type]) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, classes[type]);
        EXPECT_EQ(copy->m_nFlags, type | 0x20);
        EXPECT_EQ(copy->m_dNominalArea, 42.0);
    }
    EXPECT_EQ(CloneCrossSection(nullptr), nullptr);
}

// ---- state ----

TEST(CQuerschnitt, SetAreaKeepsTheFitForSmallChanges)
{
    struct Case {
        double area;
        bool changes;
    };
    // Around 100 a difference of 0.0005 is ignored in both directions and one of 0.002 counts, so
    // the tolerance lies between these two.
    const Case cases[] = {{100.0, false}, {100.0005, false}, {99.9995, false}, {100.002, true}, {99.998, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        CKreis s(100.0);
        // A value unlike the nominal area makes it visible whether SetArea has written the current
        // area.
        s.m_dCurrentArea = 98.0; // the fit's working value
        s.m_bFitted = s.m_bSegmentsBuilt = 1;
        s.SetArea(c.area);
        // With 100.0005 the nominal area stays 100 and is not nudged, and the working value 98
        // survives. With 100.002 both areas become 100.002 and both fit flags drop to 0, as the
        // contours no longer belong to that area.
        EXPECT_EQ(s.m_dNominalArea, c.changes ? c.area : 100.0);
        EXPECT_EQ(s.m_dCurrentArea, c.changes ? c.area : 98.0);
        EXPECT_EQ(s.m_bFitted, c.changes ? 0 : 1);
        EXPECT_EQ(s.m_bSegmentsBuilt, c.changes ? 0 : 1);
    }
}

TEST(CQuerschnitt, FlagsSideOptionsAndWorkingContour)
{
    CFlach s;
    s.m_bFixed1 = s.m_bFixed2 = s.m_bFixed3 = 1;
    s.m_bFitted = s.m_bSegmentsBuilt = 1;
    s.SetFlagsKeepShape(0x74 | 0x200);
    EXPECT_EQ(s.m_nFlags, 0x274);
    // New flags invalidate the fixed dimensions and the fit, so a caller that wants fixed
    // dimensions has to set them after this call.
    EXPECT_EQ(s.m_bFixed1 + s.m_bFixed2 + s.m_bFixed3, 0);
    EXPECT_EQ(s.m_bFitted + s.m_bSegmentsBuilt, 0);
    // Only the option part of the argument is taken: 0x33 gives 0x30, the flat's own 4 is added,
    // and the former 0x270 bits are replaced.
    s.SetFlagsKeepShape(0x33); // the type code stays that of the class
    EXPECT_EQ(s.m_nFlags, 0x34);

    s.m_nSideOptionA = 2;
    s.m_nSideOptionB = 7;
    // The side named in the selector decides, whether it is joined with entry or exit. A selector
    // that names no side, as in the last of these calls, gets option A.
    EXPECT_EQ(s.GetSideOption(CONTOUR_PRODUCT | CONTOUR_SIDE_B | CONTOUR_ENTRY), 7);
    EXPECT_EQ(s.GetSideOption(CONTOUR_PRODUCT | CONTOUR_SIDE_A | CONTOUR_EXIT), 2);
    EXPECT_EQ(s.GetSideOption(CONTOUR_SEGMENT), 2);

    s.ClearContour(); // nothing to clear
    s.m_pContour = Contour(1.0);
    // The address is kept to show that clearing empties the composite in place. Pointers to the
    // working contour stay valid, and a second allocation is not needed.
    CComposite* working = s.m_pContour.get();
    s.ClearContour();
    EXPECT_EQ(s.m_pContour.get(), working);
    EXPECT_EQ(s.m_pContour->Count(), 0);

    // There is no fit and no product contour has been set, so the caller gets null and has to be
    // ready for it.
    EXPECT_EQ(s.GetProduct(), nullptr);
}

TEST(CQuerschnitt, EdgeCapCheck)
{
    // The check answers 1 or 0 and may also change the radius, so the table holds both. The radius
    // is first raised to the larger of 1 and the cap height: height 3 with radius 2 gives radius
    // 3, which is within 6 and passes. A radius that is too large is refused, not reduced: 6.001
    // comes back as it was with result 0.
    struct Case {
        const char* name;
        int flags;
        double capHeight;
        double capRadius;
        int fixed1;
        double dim1;
        int result;
        double radiusAfter;
    };
    // Width 10: the cap radius may be up to 6.
    const Case cases[] = {
        {"no edge cap flag", 0x03, 2.0, 3.0, 0, 0.0, 0, 3.0},
        {"cap height below 0.01", 0x43, 0.0099, 3.0, 0, 0.0, 0, 3.0},
        {"cap height 0.01", 0x43, 0.01, 3.0, 0, 0.0, 1, 3.0},
        {"cap radius 0.6 x width", 0x43, 0.5, 6.0, 0, 0.0, 1, 6.0},
        {"cap radius above 0.6 x width", 0x43, 0.5, 6.001, 0, 0.0, 0, 6.001},
        {"cap radius half of fixed dimension 1", 0x43, 0.5, 4.0, 1, 8.0, 1, 4.0},
        {"cap radius above half of fixed dimension 1", 0x43, 0.5, 4.001, 1, 8.0, 0, 4.001},
        {"dimension 1 not fixed: the shape's default (0) is not checked", 0x43, 0.5, 4.001, 0, 8.0, 1, 4.001},
        {"radius raised to 1", 0x43, 0.5, 0.2, 0, 0.0, 1, 1.0},
        {"radius raised to the cap height", 0x43, 3.0, 2.0, 0, 0.0, 1, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLinse s;
        // In 0x43 the 0x40 bit is the edge cap and 3 the lens. With 0x03 the cap bit is missing
        // and the answer is 0, whatever the cap values are.
        s.m_nFlags = c.flags;
        s.m_dWidth = 10.0;
        s.m_dCapHeight = c.capHeight;
        s.m_dCapRadius = c.capRadius;
        // Fixing dimension 1 adds a second limit of half its value: with 8 the radius may reach 4,
        // and 4.001 is refused although the width would allow 6.
        s.m_bFixed1 = c.fixed1;
        s.m_dDimension1 = c.dim1;
        EXPECT_EQ(s.CheckEdgeFeature(), c.result);
        EXPECT_EQ(s.m_dCapRadius, c.radiusAfter);
        // For a lens the cap height stays as entered; the round may lower it, as the next test
        // shows.
        EXPECT_EQ(s.m_dCapHeight, c.capHeight);
    }
}

TEST(CQuerschnitt, RoundEdgeCapStaysInsideTheCircle)
{
    CKreis s;
    s.m_nFlags = 0x41;
    s.m_dHeight = 20.0;
    s.m_dWidth = 20.0;
    s.m_dCapHeight = 6.0;
    // The radius is within the general limit of 0.6 x 20 = 12, so the base check passes and the
    // round's own limit is what acts.
    s.m_dCapRadius = 11.0;
    ASSERT_EQ(s.CheckEdgeFeature(), 1);
    const double a = 10.0;
    // The corner of a square of side 2a lies (sqrt(2) - 1) * a beyond the circle of radius a.
    // Staying 0.001 below that keeps the root in the next formula above zero. For a = 10 the cap
    // height drops from 6 to about 4.141.
    const double e = (std::sqrt(2.0) - 1.0) * a - 0.001;
    EXPECT_DOUBLE_EQ(s.m_dCapHeight, e);
    // With e + a about 14.1411 the root is about 0.168, so the radius falls from 11 to about
    // 7.155. The operations are written out to be compared as doubles, within the few units in the
    // last place that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(s.m_dCapRadius, (e + a + std::sqrt(2 * a * a - (e + a) * (e + a))) / 2);

    // A small cap is left as it is.
    s.m_dCapHeight = 1.0;
    s.m_dCapRadius = 2.0;
    // Height 1 is below the limit of about 4.141, and radius 2 is above both 1 and the height, so
    // neither value is touched. They were assigned again because the first check had overwritten
    // them.
    ASSERT_EQ(s.CheckEdgeFeature(), 1);
    EXPECT_EQ(s.m_dCapHeight, 1.0);
    EXPECT_EQ(s.m_dCapRadius, 2.0);

    // The base check decides first.
    s.m_nFlags = SECTION_ROUND;
    // Without the 0x40 bit the base check answers 0, and the round's limit has no say.
    EXPECT_EQ(s.CheckEdgeFeature(), 0);
}

TEST(CQuerschnitt, MeasureCallbacks)
{
    // The round's diameter is twice dimension 1, 2 x 3.25 = 6.5. As shape parameter, square and
    // diamond give dimension 1, flat and box dimension 2; round, lens and oval answer 0.
    struct Case {
        int code;
        double diameter;
        double shapeParameter;
    };
    const Case cases[] = {
        {SECTION_ROUND, 6.5, 0.0}, {SECTION_SQUARE, 0.0, 3.25}, {SECTION_LENS, 0.0, 0.0}, {SECTION_FLAT, 0.0, 4.5},
        {SECTION_BOX, 0.0, 4.5},   {SECTION_DIAMOND, 0.0, 3.25}, {SECTION_OVAL, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::unique_ptr<CQuerschnitt> s(CreateCrossSection(c.code, 100.0, 1.5));
        s->m_dDimension1 = 3.25;
        s->m_dDimension2 = 4.5;
        s->m_dDimension3 = 5.75;
        s->m_bFitted = 1; // the callbacks read the fitted dimensions
        EXPECT_EQ(SectionDiameter(s.get()), c.diameter);
        EXPECT_EQ(SectionShapeParameter(s.get()), c.shapeParameter);
    }
    // The callbacks accept a missing section and answer 0, so a caller need not test for null
    // first.
    EXPECT_EQ(SectionDiameter(nullptr), 0.0);
    EXPECT_EQ(SectionShapeParameter(nullptr), 0.0);

    // The round's default radius is that of the circle of the current area.
    CKreis round(100.0);
    // This section has no fit, so the radius is derived from the area: pi * r * r = 100 gives r of
    // about 5.642.
    EXPECT_DOUBLE_EQ(round.GetDimension1(), std::sqrt(100.0 / 3.141592653589793));

    CQuadrat square;
    square.m_dWidth = 8.0;
    square.m_dExtent3 = 6.0;
    // In both samples the smaller extent comes out as the primary one: 6 out of 8 and 6 for the
    // square, 8 out of 8 and 9 for the flat. It is held in a different field in the two cases.
    EXPECT_EQ(square.GetPrimaryExtent(), 6.0);
    EXPECT_EQ(square.GetSecondaryExtent(), 8.0);
    CFlach flat;
    flat.m_dWidth = 8.0;
    flat.m_dExtent3 = 9.0;
    EXPECT_EQ(flat.GetPrimaryExtent(), 8.0);
    EXPECT_EQ(flat.GetSecondaryExtent(), 9.0);
    EXPECT_EQ(CLinse().GetPrimaryExtent(), 0.0);
}

// ---- archive ----

Bytes SerializeFields(CQuerschnitt& s)
{
    // Calling Serialize directly writes the bare record without a class tag, so offsets count from
    // its first byte. The archive is closed before the file is detached, so that nothing it still
    // buffers is missing from the bytes.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    s.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// Reads a bare record, the counterpart of SerializeFields. An exception from the load passes
// through to the caller, which the test of damaged records relies on.
void LoadFields(CQuerschnitt& s, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    s.Serialize(ar);
}

using pass_archive::Put;

template <class T>
void PutAt(Bytes& out, size_t offset, T v)
{
    // Overwrites bytes in place and does not grow the buffer, so offset + sizeof(T) must lie
    // within it. The type sets the width, which is why the integer calls name it explicitly.
    std::memcpy(out.data() + offset, &v, sizeof(T));
}

// Offsets of the record's fields.
constexpr size_t OFF_FLAGS = 13;
// The shape byte and three 4-byte fixed flags put the flags word at 1 + 12 = 13, and the two side
// options follow at 17 and 21.
constexpr size_t OFF_SIDE_B = 17;
constexpr size_t OFF_SIDE_A = 21;
// The side options end at 25, and nine reserved integers take 36 bytes: 25 + 36 = 61. From here on
// the record consists of doubles.
constexpr size_t OFF_NOMINAL_AREA = 61;
constexpr size_t OFF_ROLL_GAP = 77;
// There are 23 doubles between the start of the nominal area and this one, ten of them side
// profile parameters: 61 + 23 * 8 = 245.
constexpr size_t OFF_EXIT_FLANK = 245;
// The exit flank angle ends at 253, and eight reserved doubles add 64.
constexpr size_t RECORD_SIZE = 317;

TEST(CQuerschnittArchive, RecordLayout)
{
    CQuadrat s;
    FillFields(s);
    s.m_pPlan = nullptr; // no plan: roll gap and cap fillet radius are 0
    s.m_nFlags = 0x1B2;
    s.m_dRatio = 1.25;

    Bytes expected;
    // The byte is written as 0 although the section is a square; the shape travels in the flags
    // word, and the byte matters on loading when that word is not usable.
    Put<BYTE>(expected, 0);         // legacy shape byte
    Put<UINT>(expected, 1);         // fixed 1
    Put<UINT>(expected, 0);         // fixed 2
    Put<UINT>(expected, 1);         // fixed 3
    Put<int>(expected, 0x1B2);      // flags
    Put<int>(expected, 3);          // side option B
    Put<int>(expected, 5);          // side option A
    for (int i = 0; i < 9; ++i)
        Put<int>(expected, 0);      // reserved
    Put(expected, 101.5);           // nominal area
    Put(expected, 1.25);            // ratio
    Put(expected, 0.0);             // roll gap of the plan
    Put(expected, 0.125);           // product flank angle
    Put(expected, 2.5);             // cap height
    Put(expected, 7.5);             // cap radius
    Put(expected, 0.0);             // cap fillet radius of the plan
    Put(expected, 3.25);            // dimension 1
    Put(expected, 4.5);             // dimension 2
    Put(expected, 5.75);            // dimension 3
    Put(expected, -0.5);            // segment depth offset
    Put(expected, 0.75);            // segment width offset
    Put(expected, 0.0625);          // entry flank angle
    for (int i = 0; i < 10; ++i)
        Put(expected, 30.0 + i);    // side profile parameters
    Put(expected, 0.03125);         // exit flank angle
    for (int i = 0; i < 8; ++i)
        Put(expected, 0.0);         // reserved

    const Bytes written = SerializeFields(s);
    // Checks the hand-built record first, so a slip in the list above is not mistaken for a fault
    // of the serializer.
    ASSERT_EQ(expected.size(), RECORD_SIZE);
    EXPECT_EQ(written, expected);
    double d;
    // Confirms two of the offset constants against real output; the tests below patch records at
    // these places and would otherwise hit other fields.
    std::memcpy(&d, written.data() + OFF_NOMINAL_AREA, 8);
    EXPECT_EQ(d, 101.5);
    std::memcpy(&d, written.data() + OFF_EXIT_FLANK, 8);
    EXPECT_EQ(d, 0.03125);

    // As an object: the class tag with the class name and schema 0, then
    // the record.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The cast selects the operator for objects, which puts the class tag in front of the
        // record, instead of writing the fields alone.
        ar << static_cast<const CObject*>(&s);
        ar.Close();
    }
    Bytes tagged;
    // 0xFFFF announces a class that is new to this archive. The 8 is the length of the name, which
    // follows without a terminating zero, so the tagged object has 6 + 8 + 317 = 331 bytes.
    Put<WORD>(tagged, 0xFFFF);
    Put<WORD>(tagged, 0);
    Put<WORD>(tagged, 8);
    for (char ch : std::string("CQuadrat"))
        tagged.push_back(BYTE(ch));
    tagged.insert(tagged.end(), expected.begin(), expected.end());
    EXPECT_EQ(file.Detach(), tagged);
}

TEST(CQuerschnittArchive, RoundTripOfEveryShape)
{
    for (const ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CQuerschnitt> src(c.make());
        FillFields(*src);
        // FillFields left an address that is no real plan. Storing takes the roll gap and the cap
        // fillet radius from the plan, so the link has to be removed first.
        src->m_pPlan = nullptr;
        // Or-ing the option in keeps the type code. The results, 0x21 to 0x28, are within 1 to
        // 512, so the load accepts the word and does not turn to the legacy byte.
        src->m_nFlags |= 0x20;
        src->m_dRatio = 1.75;

        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << static_cast<const CObject*>(src.get());
            ar.Close();
        }
        CMemFile in(file.Detach());
        CArchive ar(&in, CArchive::load);
        // The object is created from the class name in the tag, and the caller owns it. The base
        // class is passed as the expected kind, which makes the downcast below valid.
        std::unique_ptr<CObject> ob(ar.ReadOwnedObject(RUNTIME_CLASS(CQuerschnitt)));
        ASSERT_NE(ob, nullptr);
        EXPECT_STREQ(ob->GetRuntimeClass()->m_lpszClassName, c.name);
        const CQuerschnitt& back = static_cast<const CQuerschnitt&>(*ob);

        // The stored fields come back; the current area is the nominal
        // area, the fit is cleared; the rest has its defaults.
        CQuerschnitt expected;
        // What the record does not hold must come back as in a new section: the collar radii,
        // stored nowhere, are 1 again and not the 4 and 6 of the source.
        expected.m_nFlags = src->m_nFlags;
        expected.m_bFixed1 = src->m_bFixed1;
        expected.m_bFixed2 = src->m_bFixed2;
        expected.m_bFixed3 = src->m_bFixed3;
        expected.m_nSideOptionB = src->m_nSideOptionB;
        expected.m_nSideOptionA = src->m_nSideOptionA;
        expected.m_dNominalArea = src->m_dNominalArea;
        // The source had 99 as its current area and 101.5 as its nominal one; after loading both
        // are 101.5.
        expected.m_dCurrentArea = src->m_dNominalArea;
        expected.m_dRatio = src->m_dRatio;
        expected.m_dProductFlankAngle = src->m_dProductFlankAngle;
        expected.m_dCapHeight = src->m_dCapHeight;
        expected.m_dCapRadius = src->m_dCapRadius;
        expected.m_dDimension1 = src->m_dDimension1;
        expected.m_dDimension2 = src->m_dDimension2;
        expected.m_dDimension3 = src->m_dDimension3;
        expected.m_dSegmentDepthOffset = src->m_dSegmentDepthOffset;
        expected.m_dSegmentWidthOffset = src->m_dSegmentWidthOffset;
        expected.m_dEntryFlankAngle = src->m_dEntryFlankAngle;
        expected.m_dExitFlankAngle = src->m_dExitFlankAngle;
        std::copy(std::begin(src->m_dSideProfile), std::end(src->m_dSideProfile), expected.m_dSideProfile);
        ExpectSameValues(back, expected);
    }
}

// A flags word of 0 or above 512 gives way to the legacy shape byte; the
// values read from the plan's roll dimensions are ignored.
TEST(CQuerschnittArchive, LegacyShapeByte)
{
    struct Case {
        int storedFlags;
        int flagsRead;
    };
    // The limit itself counts as valid: 512 is kept, and 513 gives way to the byte. A negative
    // word is treated like one that is too large, so -1 also yields 5.
    const Case cases[] = {
        {0x300, 5}, {0, 5}, {513, 5}, {512, 512}, {0x1B2, 0x1B2}, {1, 1}, {-1, 5},
    };
    CRechteck s;
    const Bytes record = SerializeFields(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedFlags);
        Bytes bytes = record;
        // The byte is stored as 0, so a value has to be patched in before it can serve as the
        // fallback.
        bytes[0] = 5;
        PutAt<int>(bytes, OFF_FLAGS, c.storedFlags);
        PutAt<double>(bytes, OFF_ROLL_GAP, 9.0);
        CRechteck back;
        // Set beforehand to show that the load itself clears the fit, since a new section would
        // have 0 here anyway.
        back.m_bFitted = back.m_bSegmentsBuilt = 1;
        LoadFields(back, bytes);
        EXPECT_EQ(back.m_nFlags, c.flagsRead);
        EXPECT_EQ(back.m_bFitted + back.m_bSegmentsBuilt, 0);
    }
}

TEST(CQuerschnittArchive, DamagedRecordsLeaveTheSection)
{
    CLinse stored(80.0, 1.4);
    FillFields(stored);
    stored.m_pPlan = nullptr;
    const Bytes record = SerializeFields(stored);
    ASSERT_EQ(record.size(), RECORD_SIZE);

    // The target differs from the stored section in area and ratio and has its fit flag set, so a
    // half-finished load or an early reset would show. The load therefore has to read and check
    // the record before it changes the first field.
    auto expectUnchanged = [](const Bytes& bytes) {
        CLinse target(50.0, 1.2);
        target.m_bFitted = 1;
        const CLinse before(target);
        EXPECT_THROW(LoadFields(target, bytes), CArchiveException);
        ExpectSameValues(target, before);
    };
    // Covers the lengths 0 to 316. The last 64 bytes are reserved, yet a record that lacks part of
    // them is refused as well.
    for (size_t n = 0; n < record.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "truncated to " << n);
        expectUnchanged(Bytes(record.begin(), record.begin() + std::ptrdiff_t(n)));
    }
    // Non-finite numbers in any stored double.
    for (size_t off = OFF_NOMINAL_AREA; off < OFF_EXIT_FLANK + 8; off += 8) {
        // Runs over the 24 doubles from offset 61 to 245. This includes the roll gap and the cap
        // fillet radius, whose values are ignored but must still be finite; the reserved doubles
        // from 253 on are not tried.
        SCOPED_TRACE(testing::Message() << "NaN at " << off);
        Bytes bytes = record;
        PutAt(bytes, off, std::numeric_limits<double>::quiet_NaN());
        expectUnchanged(bytes);
        // Replaces the NaN at the same offset, so the record has one bad number at a time.
        PutAt(bytes, off, std::numeric_limits<double>::infinity());
        expectUnchanged(bytes);
    }
    // Side options are bytes.
    for (size_t off : {OFF_SIDE_B, OFF_SIDE_A}) {
        // The fields are 4 bytes wide in the record, but the accepted range is 0 to 255: 256 and
        // -1 are refused, and 255 is the largest value that loads.
        SCOPED_TRACE(off);
        Bytes bytes = record;
        PutAt<int>(bytes, off, 256);
        expectUnchanged(bytes);
        PutAt<int>(bytes, off, -1);
        expectUnchanged(bytes);
        PutAt<int>(bytes, off, 255);
        CLinse back;
        LoadFields(back, bytes);
        // Looks at the option whose offset was patched, which also proves that the two offsets are
        // not interchanged.
        EXPECT_EQ(off == OFF_SIDE_B ? back.m_nSideOptionB : back.m_nSideOptionA, 255);
    }
}

} // namespace
