// Position parameters by id, the scaled taper and the section measures.
#include <gtest/gtest.h>

#include "CWalzposition.h"
#include "GrooveTestSupport.h"
#include "ParameterIds.h"
#include "geometry/core/CVertexArray.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace groove_test;

namespace {

// A straight quarter contour from (0, top) to (end, 0).
std::unique_ptr<CComposite> Quarter(double top, double end)
{
    // The measures take a contour's start y as half a height and its end x as half a width, so two
    // points are enough. A start at y 12 reads as a height of 24, an end at x 23 as a width of 46.
    CVertexArray points;
    points.Add(CVertex(0.0, top, 0.0));
    points.Add(CVertex(end, 0.0, 0.0));
    return std::make_unique<CComposite>(points);
}

// A position on a plan with a section of the code (area, ratio).
struct SPosition {
    // Declared before pos, so that it is built first and destroyed last: pos is linked to this
    // plan for its whole life.
    SPlan plan;
    CWalzposition pos;
    SPosition(int code, double area, double ratio = 2.0)
    {
        // The position receives a clone and owns it. The section created here dies with the
        // constructor, so tests must reach the live one through S().
        const std::unique_ptr<CQuerschnitt> s(CreateCrossSection(code, area, ratio));
        pos.SetSection(std::unique_ptr<CQuerschnitt>(CloneCrossSection(s.get())));
        pos.Link(&plan.plan, nullptr);
        // The length bounds later offset writes: with 10 they may run from -5 to 10.
        pos.m_dLength = 10.0;
    }
    // Dereferences without a check. The constructor has always handed pos a section, so this holds
    // as long as no test takes it away.
    CQuerschnitt& S() { return *pos.GetSection(); }
};

// SetValue and GetValue do not mirror each other. A 0.0 from GetValue says nothing about the
// stored value unless the id is ID_OFFSET; other values have to be read from the fields.
TEST(PositionValues, GetValueReadsOnlyTheOffset)
{
    SPosition p(SECTION_ROUND, 300.0);
    ASSERT_EQ(p.pos.SetValue(ID_OFFSET, 2.5), 1);
    // Length and reduction are given non-zero values first, so that the zeros expected below
    // cannot be the stored values themselves.
    ASSERT_EQ(p.pos.SetValue(ID_LENGTH, 12.0), 1);
    ASSERT_EQ(p.pos.SetValue(ID_REDUCTION, 0.2), 1);
    EXPECT_EQ(p.pos.GetValue(ID_OFFSET), 2.5);
    for (int id : {int(ID_LENGTH), int(ID_REDUCTION), int(ID_FILLET_RADIUS), int(ID_NOMINAL_AREA), int(ID_RATIO), 0, 16868, 16870}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(p.pos.GetValue(id), 0.0);
    }
}

// Runs every id through one shared position. The values in the table all differ, so a write that
// lands in another row's field shows up as a wrong number.
TEST(PositionValues, StoredValuesGoWhereTheirIdsSay)
{
    SPosition p(SECTION_OVAL, 300.0);
    struct Case {
        int id;
        double x;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // position as its argument and reads one field straight, bypassing GetValue.
        double (*read)(SPosition&);
    };
    // The side profile ids run from 16994 for index 0 to 17002 for index 8, that is id - 16994. Id
    // 17003 is skipped, and 17004 holds index 9.
    const Case cases[] = {
        {ID_REDUCTION, 0.25, [](SPosition& q) { return q.pos.m_dReduction; }},
        {ID_PRODUCT_FLANK_ANGLE, 0.3, [](SPosition& q) { return q.S().m_dProductFlankAngle; }},
        {ID_ENTRY_COLLAR_RADIUS, 2.5, [](SPosition& q) { return q.S().m_dEntryCollarRadius; }},
        {ID_EXIT_COLLAR_RADIUS, 3.5, [](SPosition& q) { return q.S().m_dExitCollarRadius; }},
        {ID_ENTRY_FLANK_ANGLE, 0.1, [](SPosition& q) { return q.S().m_dEntryFlankAngle; }},
        {ID_EXIT_FLANK_ANGLE, 0.2, [](SPosition& q) { return q.S().m_dExitFlankAngle; }},
        {ID_AUX_VALUE, 7.0, [](SPosition& q) { return q.pos.m_dAuxValue; }},
        {ID_FILLET_RADIUS, 4.0, [](SPosition& q) { return q.pos.m_dFilletRadius; }},
        {ID_HEIGHT_FILLET_RADIUS, 5.0, [](SPosition& q) { return q.pos.m_dHeightFilletRadius; }},
        {ID_WIDTH_FILLET_RADIUS, 6.0, [](SPosition& q) { return q.pos.m_dWidthFilletRadius; }},
        {ID_LENGTH, 11.0, [](SPosition& q) { return q.pos.m_dLength; }},
        {ID_VOLUME, 900.0, [](SPosition& q) { return q.pos.m_dVolume; }},
        {ID_VALUE_16957, 8.0, [](SPosition& q) { return q.pos.m_dValue16957; }},
        {16994, 1.0, [](SPosition& q) { return q.S().m_dSideProfile[0]; }},
        {17002, 9.0, [](SPosition& q) { return q.S().m_dSideProfile[8]; }},
        {17004, 10.0, [](SPosition& q) { return q.S().m_dSideProfile[9]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Set again for each row, because an accepted write clears it. That goes for values kept
        // in the position, such as length and volume, as much as for those of the section.
        p.S().m_bFitted = 1;
        EXPECT_EQ(p.pos.SetValue(c.id, c.x), 1);
        EXPECT_EQ(c.read(p), c.x);
        EXPECT_EQ(p.S().m_bFitted, 0);
    }
    // One id writes both collar radii, replacing the separate 2.5 and 3.5 left by the table.
    ASSERT_EQ(p.pos.SetValue(ID_COLLAR_RADIUS, 1.75), 1);
    EXPECT_EQ(p.S().m_dEntryCollarRadius, 1.75);
    EXPECT_EQ(p.S().m_dExitCollarRadius, 1.75);
    // These reads depend on the loop above, which left 9.0 and 10.0 in the last two profile
    // entries. The ids in the gap and just before the range read 0.
    EXPECT_EQ(GetSectionParameter(&p.S(), 17002), 9.0);
    EXPECT_EQ(GetSectionParameter(&p.S(), 17004), 10.0);
    EXPECT_EQ(GetSectionParameter(&p.S(), 17003), 0.0);
    EXPECT_EQ(GetSectionParameter(&p.S(), 16993), 0.0);

    // Unknown ids and 17003 change nothing.
    const double profile8 = p.S().m_dSideProfile[8];
    // A refused write must leave the fit standing, so the flag starts at 1 here and has to stay 1.
    p.S().m_bFitted = 1;
    for (int id : {17003, 16855, 16870, 17005}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(p.pos.SetValue(id, 3.0), 0);
        EXPECT_EQ(p.S().m_bFitted, 1);
    }
    EXPECT_EQ(p.S().m_dSideProfile[8], profile8);
}

// A ratio that is too small is raised to 0.1 and still accepted: 0.05 and -1.0 both store 0.1,
// while 0.1001 is kept as it is. Square, round and flat refuse the id whatever the value.
TEST(PositionValues, RatioOnlyForShapesWithSpread)
{
    struct Case {
        int code;
        double x;
        int result;
        double ratio;
    };
    const Case cases[] = {
        {SECTION_OVAL, 0.05, 1, 0.1},   {SECTION_OVAL, 0.1, 1, 0.1},    {SECTION_OVAL, 0.1001, 1, 0.1001},
        {SECTION_LENS, 3.0, 1, 3.0},    {SECTION_BOX, 0.5, 1, 0.5},     {SECTION_DIAMOND, -1.0, 1, 0.1},
        {SECTION_SQUARE, 0.05, 0, 1.001}, {SECTION_ROUND, 2.0, 0, 1.001}, {SECTION_FLAT, 2.0, 0, 1.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.x);
        SPosition p(c.code, 300.0, 1.5);
        // Refused rows are compared with the ratio the section holds after construction. The ratio
        // column counts only for accepted rows.
        const double before = p.S().m_dRatio;
        EXPECT_EQ(p.pos.SetValue(ID_RATIO, c.x), c.result);
        EXPECT_EQ(p.S().m_dRatio, c.result ? c.ratio : before);
    }
}

// Both ends of the range belong to it. With length 10 the offset may go from -10/2 = -5 to 10, and
// a thousandth beyond either end is refused.
TEST(PositionValues, OffsetWithinHalfTheLengthBackAndTheLengthAhead)
{
    SPosition p(SECTION_ROUND, 300.0);
    struct Case {
        double x;
        int result;
    };
    for (const Case& c : {Case{-5.0, 1}, Case{-5.001, 0}, Case{10.0, 1}, Case{10.001, 0}, Case{0.0, 1}}) {
        SCOPED_TRACE(c.x);
        // Reset to a value that no row writes, so that a refused write is seen to keep it and no
        // row depends on the one before.
        p.pos.m_dOffset = 1.0;
        EXPECT_EQ(p.pos.SetValue(ID_OFFSET, c.x), c.result);
        EXPECT_EQ(p.pos.m_dOffset, c.result ? c.x : 1.0);
    }
}

// Compares two ways of setting the area. SetArea ignores a change within its tolerance and keeps
// the fit; SetValue drops the fit even when the stored area does not move.
TEST(PositionValues, NominalAreaDropsTheFitEvenWithinTheTolerance)
{
    SPosition p(SECTION_ROUND, 300.0);
    // A real fit comes first, so that there is a flag and a product contour to keep or lose.
    ASSERT_EQ(p.S().FitContour(), 1);
    p.S().SetArea(300.0005);
    EXPECT_EQ(p.S().m_bFitted, 1);
    EXPECT_NE(p.S().m_pProductContourA, nullptr);
    EXPECT_EQ(p.S().m_dNominalArea, 300.0);

    // The same 0.0005 step now goes through the id. The call reports success and clears the fit,
    // yet the nominal area stays 300.
    EXPECT_EQ(p.pos.SetValue(ID_NOMINAL_AREA, 300.0005), 1);
    EXPECT_EQ(p.S().m_bFitted, 0);
    EXPECT_EQ(p.S().m_dNominalArea, 300.0);

    // A step of 50 is beyond the tolerance, so both the nominal and the current area follow.
    EXPECT_EQ(p.pos.SetValue(ID_NOMINAL_AREA, 350.0), 1);
    EXPECT_EQ(p.S().m_dNominalArea, 350.0);
    EXPECT_EQ(p.S().m_dCurrentArea, 350.0);

    // The area writes cleared the fit, so it is made again before checking that a cap fillet
    // radius drops it too. The id is accepted although this section has no edge cap.
    ASSERT_EQ(p.S().FitContour(), 1);
    EXPECT_EQ(p.pos.SetValue(ID_CAP_FILLET_RADIUS, 123.0), 1);
    EXPECT_EQ(p.S().m_bFitted, 0);
}

// The bound applies only to growth. With cap radius 0.1 the bound is 0.1, yet 0.5 and 1.0 pass
// because neither is above the current cap of 1.0.
TEST(PositionValues, CapHeightRefusedAboveHalfTheHeightOrTheCapRadius)
{
    struct Case {
        const char* name;
        double capRadius;
        double x;
        int result;
    };
    // Height 20, current cap 1: the bound is min(10 - 1, cap radius).
    const Case cases[] = {
        {"at the cap radius", 5.0, 5.0, 1},
        {"above the cap radius", 5.0, 5.001, 0},
        {"at half the height less the cap", 20.0, 9.0, 1},
        {"above half the height less the cap", 20.0, 9.001, 0},
        {"below the current cap", 0.1, 0.5, 1},
        {"the current cap", 0.1, 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPosition p(SECTION_FLAT | int(SECTION_EDGE_CAP), 400.0);
        // Set by hand without a fit, so that the bound rests on exactly these numbers: half of 20
        // less the cap of 1 gives 9.
        p.S().m_dHeight = 20.0;
        p.S().m_dCapHeight = 1.0;
        p.S().m_dCapRadius = c.capRadius;
        EXPECT_EQ(p.pos.SetValue(ID_CAP_HEIGHT, c.x), c.result);
        EXPECT_EQ(p.S().m_dCapHeight, c.result ? c.x : 1.0);
    }
}

// Both offsets may reach further forward than back: the depth from -13.5 to 21, the width from -23
// to 46, the ends included.
TEST(PositionValues, SegmentOffsetsWithinTheSectionSize)
{
    // The planted contours give measure 16914 = 18, measure 13 = 21 and
    // dimension 49 = 46; the cap of 1.5 takes 3 off the smaller height.
    struct Case {
        const char* name;
        int id;
        double x;
        int result;
    };
    // 0.9 * 15 = 13.5. The smaller of the two heights counts, 18 from contour A against 24 from
    // contour B.
    const double depthRoom = 0.9 * (18.0 - 3.0);
    const Case cases[] = {
        {"depth: at -0.9 (min height - 2 cap)", ID_SEGMENT_DEPTH_OFFSET, -depthRoom, 1},
        {"depth: below it", ID_SEGMENT_DEPTH_OFFSET, -depthRoom - 0.001, 0},
        {"depth: at the height", ID_SEGMENT_DEPTH_OFFSET, 21.0, 1},
        {"depth: above it", ID_SEGMENT_DEPTH_OFFSET, 21.001, 0},
        {"width: at minus half the width", ID_SEGMENT_WIDTH_OFFSET, -23.0, 1},
        {"width: below it", ID_SEGMENT_WIDTH_OFFSET, -23.001, 0},
        {"width: at the width", ID_SEGMENT_WIDTH_OFFSET, 46.0, 1},
        {"width: above it", ID_SEGMENT_WIDTH_OFFSET, 46.001, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPosition p(SECTION_FLAT | int(SECTION_EDGE_CAP), 400.0);
        CQuerschnitt& s = p.S();
        s.m_dCapHeight = 1.5;
        // No fit runs in this test. The flag and both contours are planted, so the limits follow
        // from known sizes.
        s.m_bFitted = 1;
        // B gives height 24 and width 40, A gives height 18 and width 46. The mixed height is 12 +
        // 9 = 21, and the wider contour sets the width.
        s.m_pProductContourB = Quarter(12.0, 20.0);
        s.m_pProductContourA = Quarter(9.0, 23.0);
        // Both offsets start at 0.5, a value that no row writes, so a refused write can be told
        // from an accepted one.
        s.m_dSegmentDepthOffset = s.m_dSegmentWidthOffset = 0.5;
        EXPECT_EQ(p.pos.SetValue(c.id, c.x), c.result);
        const double stored = c.id == ID_SEGMENT_DEPTH_OFFSET ? s.m_dSegmentDepthOffset : s.m_dSegmentWidthOffset;
        EXPECT_EQ(stored, c.result ? c.x : 0.5);
    }
}

// Each dimension id belongs to certain shapes, and the others refuse it without touching the
// field. In this table the square takes dimension 1, the flat dimension 2 and the diamond
// dimension 3.
TEST(PositionValues, DimensionsOnlyForTheirShapeGroups)
{
    struct Case {
        int code;
        int id;
        int result;
    };
    const Case cases[] = {
        {SECTION_FLAT, ID_DIMENSION_1, 0},   {SECTION_ROUND, ID_DIMENSION_1, 0},  {SECTION_BOX, ID_DIMENSION_1, 0},
        {SECTION_SQUARE, ID_DIMENSION_2, 0}, {SECTION_OVAL, ID_DIMENSION_2, 0},   {SECTION_LENS, ID_DIMENSION_3, 0},
        {SECTION_FLAT, ID_DIMENSION_3, 0},   {SECTION_SQUARE, ID_DIMENSION_1, 1}, {SECTION_FLAT, ID_DIMENSION_2, 1},
        {SECTION_DIAMOND, ID_DIMENSION_3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.id);
        SPosition p(c.code, 900.0, 1.5);
        CQuerschnitt& s = p.S();
        // Fixed, so that the refit keeps the value given.
        s.m_bFixed1 = s.m_bFixed2 = s.m_bFixed3 = 1;
        // All three start at 0.25, well away from the 2.0 written, so the field shows whether the
        // write was kept or refused.
        s.m_dDimension1 = s.m_dDimension2 = s.m_dDimension3 = 0.25;
        EXPECT_EQ(p.pos.SetValue(c.id, 2.0), c.result);
        const double value = c.id == ID_DIMENSION_1 ? s.m_dDimension1
            : c.id == ID_DIMENSION_2                ? s.m_dDimension2
                                                    : s.m_dDimension3;
        EXPECT_EQ(value, c.result ? 2.0 : 0.25);
    }
}

// Integer values are cut to their low byte: 0x1234 reads back as 0x34 and -1 as 0xFF. The result
// says whether the id was accepted, not whether the value is non-zero, so 0x100 gives 1 and then
// reads 0.
TEST(PositionValues, IntegerParameters)
{
    SPosition p(SECTION_SQUARE, 400.0);
    struct Case {
        int id;
        int value;
        int result;
        int read;
    };
    const Case cases[] = {
        {ID_ENABLE, 0x1234, 1, 0x34},         {ID_OWN_COLLAR_RADII, 0x101, 1, 0x01},
        {ID_OPTION_2, 0x2FF, 1, 0xFF},        {ID_OWN_FLANK_ANGLE, -1, 1, 0xFF},
        {ID_FIXED_1, 0x100, 1, 0},            {ID_FIXED_2, 1, 0, 0},
        {ID_FIXED_3, 1, 1, 1},                {ID_FREE_MARKER, 0x305, 1, 0x05},
        {ID_HAS_SIDE_PROFILE, 1, 0, 0},       {16999, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(p.pos.SetInt(c.id, c.value), c.result);
        EXPECT_EQ(p.pos.GetInt(c.id), c.read);
    }

    // Fixed flags by shape group.
    SPosition flat(SECTION_FLAT, 400.0);
    // The flat accepts just the reverse of the square above: fixed 2 is taken, while fixed 1 and 3
    // are refused and stay 0.
    EXPECT_EQ(flat.pos.SetInt(ID_FIXED_1, 1), 0);
    EXPECT_EQ(flat.pos.SetInt(ID_FIXED_2, 1), 1);
    EXPECT_EQ(flat.pos.SetInt(ID_FIXED_3, 1), 0);
    EXPECT_EQ(flat.S().m_bFixed1 + flat.S().m_bFixed3, 0);

    // A side profile reads 1 through 16900, which is never set.
    for (int flags : {0x082, 0x102, 0x1B2}) {
        SCOPED_TRACE(flags);
        // The answer follows the section's flags, not a stored value: this same section read 0 in
        // the table above. Writing 0 is refused and does not turn the 1 off.
        p.S().m_nFlags = flags;
        EXPECT_EQ(p.pos.SetInt(ID_HAS_SIDE_PROFILE, 0), 0);
        EXPECT_EQ(p.pos.GetInt(ID_HAS_SIDE_PROFILE), 1);
    }
}

// A result of 1 does not prove that something was stored. The round accepts both ids and leaves
// its options at 0, so the fields themselves have to be checked.
TEST(PositionValues, SideOptionsOnlyChangeSquares)
{
    SPosition round(SECTION_ROUND, 400.0);
    EXPECT_EQ(round.pos.SetInt(ID_SIDE_OPTION_B, 3), 1);
    EXPECT_EQ(round.pos.SetInt(ID_SIDE_OPTION_A, 2), 1);
    EXPECT_EQ(round.S().m_nSideOptionB, 0);
    EXPECT_EQ(round.S().m_nSideOptionA, 0);

    SPosition square(SECTION_SQUARE | int(SECTION_PROFILE_B), 400.0);
    // The low byte rule holds here as well: 0x103 is stored as 3.
    EXPECT_EQ(square.pos.SetInt(ID_SIDE_OPTION_B, 0x103), 1);
    EXPECT_EQ(square.pos.SetInt(ID_SIDE_OPTION_A, 2), 1);
    EXPECT_EQ(square.S().m_nSideOptionB, 3);
    EXPECT_EQ(square.S().m_nSideOptionA, 2);
    EXPECT_EQ(square.pos.GetInt(ID_SIDE_OPTION_B), 0); // not readable
}

// One value sets and fixes the dimensions that suit the shape: 1 and 3 together for square and
// diamond, 2 alone for flat and box. Oval and round refuse it, as does a square given 1e-7.
TEST(PositionValues, FreeDimensionsOfFlatSidedShapes)
{
    struct Case {
        int code;
        double x;
        int result;
    };
    for (const Case& c : {Case{SECTION_SQUARE, 3.0, 1}, Case{SECTION_DIAMOND, 3.0, 1}, Case{SECTION_FLAT, 3.0, 1},
                          Case{SECTION_BOX, 3.0, 1}, Case{SECTION_SQUARE, 1e-7, 0}, Case{SECTION_OVAL, 3.0, 0},
                          Case{SECTION_ROUND, 3.0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.x);
        SPosition p(c.code, 900.0, 1.5);
        CQuerschnitt& s = p.S();
        EXPECT_EQ(p.pos.SetValue(ID_FREE_DIMENSIONS, c.x), c.result);
        // Tells the two groups apart by which dimensions they use, so each accepted row can also
        // check that the other group's flags stayed 0.
        const bool corner = c.code == SECTION_SQUARE || c.code == SECTION_DIAMOND;
        if (c.result && corner) {
            EXPECT_EQ(s.m_dDimension1, c.x);
            EXPECT_EQ(s.m_dDimension3, c.x);
            // The flags are 0 or 1, so a sum of 2 means that both are set.
            EXPECT_EQ(s.m_bFixed1 + s.m_bFixed3, 2);
            EXPECT_EQ(s.m_bFixed2, 0);
        } else if (c.result) {
            EXPECT_EQ(s.m_dDimension2, c.x);
            EXPECT_EQ(s.m_bFixed2, 1);
            EXPECT_EQ(s.m_bFixed1 + s.m_bFixed3, 0);
        } else {
            // A refusal must not leave a dimension marked as fixed, or the next fit would hold it.
            EXPECT_EQ(s.m_bFixed1 + s.m_bFixed2 + s.m_bFixed3, 0);
        }
    }
}

// A write that triggers a refit must be all or nothing: when the fit fails, values and fixed flags
// return to what they were before the call.
TEST(PositionValues, FailedRefitRestoresTheOldValues)
{
    // A corner radius larger than the square allows cannot be built.
    SPosition p(SECTION_SQUARE, 400.0);
    CQuerschnitt& s = p.S();
    s.m_bFixed1 = 1;
    s.m_dDimension1 = 1.0;
    // A square of area 400 has sides of about 20, so a radius of 500 is far out of reach.
    EXPECT_EQ(p.pos.SetValue(ID_DIMENSION_1, 500.0), 0);
    EXPECT_EQ(s.m_dDimension1, 1.0);

    // Dimension 3 is left free with its own value while dimension 1 is fixed. The failed call
    // would have set both alike, so each value and each flag has to be restored separately.
    s.m_dDimension3 = 0.5;
    s.m_bFixed3 = 0;
    EXPECT_EQ(p.pos.SetValue(ID_FREE_DIMENSIONS, 500.0), 0);
    EXPECT_EQ(s.m_dDimension1, 1.0);
    EXPECT_EQ(s.m_dDimension3, 0.5);
    EXPECT_EQ(s.m_bFixed1, 1);
    EXPECT_EQ(s.m_bFixed3, 0);
}

// The shown taper is the stored one times a factor that depends on the mode: 100 for percent, the
// length 10 over the segment, the subtended degrees over the angle. Modes 3 and -1 use the factor
// 1.
TEST(PositionValues, ScaledTaper)
{
    SPosition p(SECTION_ROUND, 300.0);
    p.pos.m_dLength = 10.0;
    p.pos.m_dTaper = 0.01;
    const double rollDiameter = 400.0;
    struct Case {
        int mode;
        double shown;
    };
    // Mode 2: the 10 mm subtend 10/200 rad = 2.8647889756541 degrees.
    for (const Case& c : {Case{TAPER_PERCENT, 1.0}, Case{TAPER_OVER_SEGMENT, 0.1}, Case{TAPER_OVER_ANGLE, 0.028647889756541},
                          Case{3, 0.01}, Case{-1, 0.01}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_NEAR(p.pos.GetScaledTaper(c.mode, rollDiameter), c.shown, kTol);
        // Cleared so that the write has to compute the taper again: 0.1 over the segment, divided
        // by the length 10, gives back 0.01.
        p.pos.m_dTaper = 0.0;
        EXPECT_EQ(p.pos.SetScaledTaper(c.shown, c.mode, rollDiameter), 1);
        EXPECT_NEAR(p.pos.m_dTaper, 0.01, kTol);
    }

    struct Write {
        const char* name;
        double current;
        double percent;
        int result;
    };
    // The limit is 0.2 in size, whatever the sign, or the current taper where that is larger. From
    // 0.3, 25 percent is accepted and 30.1 percent is not.
    const Write writes[] = {
        {"at the limit", 0.0, 20.0, 1},
        {"above the limit", 0.0, 20.1, 0},
        {"negative above the limit", 0.0, -20.1, 0},
        {"above the limit but not above the current taper", 0.3, 25.0, 1},
        {"above the limit and the current taper", 0.3, 30.1, 0},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        p.pos.m_dTaper = w.current;
        EXPECT_EQ(p.pos.SetScaledTaper(w.percent, TAPER_PERCENT, rollDiameter), w.result);
        EXPECT_NEAR(p.pos.m_dTaper, w.result ? w.percent / 100.0 : w.current, kTol);
    }

    // A mode whose factor is 0 cannot be written.
    p.pos.m_dLength = 0.0;
    p.pos.m_dTaper = 0.05;
    EXPECT_EQ(p.pos.SetScaledTaper(0.1, TAPER_OVER_SEGMENT, rollDiameter), 0);
    EXPECT_EQ(p.pos.m_dTaper, 0.05);
}

// The two sections of the measure tables, built on a plan, with planted
// product contours (B from y 12, A from y 9, ending at x 20 and 23) and
// segment contours (B entry from y 14, A entry from y 10).
struct SMeasured {
    // Declared before s, so that the plan outlives the section attached to it.
    SPlan plan;
    std::unique_ptr<CQuerschnitt> s;
    explicit SMeasured(int code, double area, double ratio)
    {
        s = plan.Attach(std::unique_ptr<CQuerschnitt>(CreateCrossSection(code, area, ratio)));
        // The cap sizes go in before EnsureContours, so that the contours are built with them.
        s->m_dCapHeight = 1.0;
        s->m_dCapRadius = 4.0;
        s->EnsureContours();
    }
    // Replaces contours that are already built, so it has to run after any check on the section as
    // built.
    void Plant()
    {
        s->m_pProductContourB = Quarter(12.0, 20.0);
        s->m_pProductContourA = Quarter(9.0, 23.0);
        s->m_pSegmentContour[SLOT_B_ENTRY] = Quarter(14.0, 30.0);
        s->m_pSegmentContour[SLOT_A_ENTRY] = Quarter(10.0, 30.0);
        // The exit contours start far away at y 50. A measure that read one instead of an entry
        // would give 100 rather than 20 or 28.
        s->m_pSegmentContour[SLOT_B_EXIT] = Quarter(50.0, 30.0);
        s->m_pSegmentContour[SLOT_A_EXIT] = Quarter(50.0, 30.0);
    }
};

TEST(PositionValues, SectionMeasureOnBuiltSections)
{
    // As built, both shapes are symmetric: the heights of the two sides
    // agree, and the edge cap of the flat is taken off code 269 only.
    SMeasured flat(SECTION_FLAT | int(SECTION_EDGE_CAP), 1600.0, 0.0);
    SMeasured lens(SECTION_LENS, 800.0, 2.0);
    for (SMeasured* m : {&flat, &lens}) {
        SCOPED_TRACE(m->s->m_nFlags);
        ASSERT_EQ(m->s->m_bFitted, 1);
        ASSERT_EQ(m->s->m_bSegmentsBuilt, 1);
        const double h = SectionMeasure(m->s.get(), MEASURE_HEIGHT);
        EXPECT_GT(h, 0.0);
        for (int code : {9, 5, 73, 69, 137, 133, 16914, 16915})
            EXPECT_NEAR(SectionMeasure(m->s.get(), code), h, kTol) << code;
        // The cap of height 1 comes off at both ends of the height, hence 2.
        const double cap = m == &flat ? 2.0 : 0.0;
        EXPECT_NEAR(SectionMeasure(m->s.get(), MEASURE_HEIGHT_WITHOUT_CAP), h - cap, kTol);
    }
    // The lens is twice as wide as high, less its rounded edges.
    const double lensHeight = SectionMeasure(lens.s.get(), MEASURE_HEIGHT);
    EXPECT_GT(SectionDimension(lens.s.get(), MEASURE_WIDTH), 1.8 * lensHeight);
    EXPECT_LT(SectionDimension(lens.s.get(), MEASURE_WIDTH), 2.0 * lensHeight);

    struct Case {
        int code;
        double flatValue; // with the planted contours and cap height 1
        double lensValue;
    };
    // The product codes give 2 * 12 = 24 for B, 2 * 9 = 18 for A and 12 + 9 = 21 for both. The
    // segment codes give 2 * 14 = 28, 2 * 10 = 20 and 14 + 10 = 24. Code 269 is 21 less two caps
    // on the flat, and 16914 and 16915 are the smaller and the larger height. The codes listed
    // with 0 yield no measure.
    const Case cases[] = {
        {9, 24.0, 24.0},    {73, 24.0, 24.0},   {137, 24.0, 24.0}, {5, 18.0, 18.0},   {69, 18.0, 18.0},
        {133, 18.0, 18.0},  {13, 21.0, 21.0},   {269, 19.0, 21.0}, {16914, 18.0, 18.0}, {16915, 24.0, 24.0},
        {1, 0.0, 0.0},      {7, 0.0, 0.0},      {15, 0.0, 0.0},    {77, 0.0, 0.0},    {16913, 0.0, 0.0},
        {6, 20.0, 20.0},    {70, 20.0, 20.0},   {134, 20.0, 20.0}, {10, 28.0, 28.0},  {74, 28.0, 28.0},
        {14, 24.0, 24.0},   {78, 24.0, 24.0},   {0, 0.0, 0.0},     {2, 0.0, 0.0},     {4, 0.0, 0.0},
        {8, 0.0, 0.0},      {12, 0.0, 0.0},     {16916, 0.0, 0.0},
    };
    // Planted only now, because the checks above need the contours as they were built.
    flat.Plant();
    lens.Plant();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SectionMeasure(flat.s.get(), c.code), c.flatValue);
        EXPECT_EQ(SectionMeasure(lens.s.get(), c.code), c.lensValue);
    }
    // A null section is allowed and measures 0.
    EXPECT_EQ(SectionMeasure(nullptr, 13), 0.0);
}

TEST(PositionValues, SectionDimensionWidthAndGapWidths)
{
    SMeasured flat(SECTION_FLAT | int(SECTION_EDGE_CAP), 1600.0, 0.0);
    flat.Plant();
    CQuerschnitt& s = *flat.s;
    // Gap half widths: A entry, A exit, B entry, B exit.
    s.m_dGapHalfWidth[SLOT_A_ENTRY] = 4.0;
    s.m_dGapHalfWidth[SLOT_A_EXIT] = 5.0;
    s.m_dGapHalfWidth[SLOT_B_ENTRY] = 2.0;
    s.m_dGapHalfWidth[SLOT_B_EXIT] = 3.0;
    struct Case {
        int flags;
        double value;
    };
    // The order of the steps matters. For 0x02 | 0x0C | 0xC0, A entry and exit give 10, B entry
    // replaces that with 4, and B exit raises it to 6. Taking the largest throughout would give
    // 10.
    const Case cases[] = {
        {49, 46.0},                          // the width: twice the larger end x
        {1, 46.0},  {0, 46.0},               // any code without the segment bit
        {50, 0.0},                           // no side bits
        {0x02 | 0x04 | 0x40, 8.0},           // A entry
        {0x02 | 0x04 | 0x80, 10.0},          // A exit
        {0x02 | 0x04 | 0xC0, 10.0},          // A entry and exit
        {0x02 | 0x08 | 0x40, 4.0},           // B entry
        {0x02 | 0x08 | 0xC0, 6.0},           // B entry and exit
        {0x02 | 0x0C | 0x40, 4.0},           // B entry replaces A entry
        {0x02 | 0x0C | 0x80, 10.0},          // exits: the largest
        {0x02 | 0x0C | 0xC0, 6.0},           // B entry replaces, then B exit
        {0x02 | 0x0C, 0.0},                  // no entry or exit bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(SectionDimension(&s, c.flags), c.value);
    }

    // The cap height of 1 counts only while the edge cap flag is set, and the flank angle only
    // with the flank flag. The stored fields keep their values when a flag is off.
    EXPECT_EQ(SectionEdgeValue(&s), 1.0);
    s.m_dProductFlankAngle = 0.3;
    EXPECT_EQ(SectionOffsetValue(&s), 0.0);
    s.m_nFlags |= SECTION_FLANK;
    EXPECT_EQ(SectionOffsetValue(&s), 0.3);
    s.m_nFlags &= ~int(SECTION_EDGE_CAP);
    EXPECT_EQ(SectionEdgeValue(&s), 0.0);
}

// Equality covers what defines a section, not the state of its fit. The clone must carry the plan
// as well, since a section without it no longer counts as equal.
TEST(PositionValues, SectionEquality)
{
    SPlan plan;
    const std::unique_ptr<CQuerschnitt> a = plan.Attach(std::unique_ptr<CQuerschnitt>(CreateCrossSection(0x0A2, 500.0, 0.0)));
    struct Case {
        const char* name;
        void (*change)(CQuerschnitt&);
        int equal;
    };
    // Each row changes one field of the clone. The rows that expect 1 name what IsEqual leaves
    // out: the fit flag, the current area and the collar radii.
    const Case cases[] = {
        {"copy", [](CQuerschnitt&) {}, 1},
        {"fit state does not count", [](CQuerschnitt& s) { s.m_bFitted = 1, s.m_dCurrentArea = 7.0; }, 1},
        {"collar radii do not count", [](CQuerschnitt& s) { s.m_dEntryCollarRadius = 7.0; }, 1},
        {"plan", [](CQuerschnitt& s) { s.m_pPlan = nullptr; }, 0},
        {"flags", [](CQuerschnitt& s) { s.m_nFlags = 0x022; }, 0},
        {"fixed 2", [](CQuerschnitt& s) { s.m_bFixed2 = 1; }, 0},
        {"option 2", [](CQuerschnitt& s) { s.m_nOption2 = 1; }, 0},
        {"side option A", [](CQuerschnitt& s) { s.m_nSideOptionA = 1; }, 0},
        {"extent 3", [](CQuerschnitt& s) { s.m_dExtent3 = 1.0; }, 0},
        {"nominal area", [](CQuerschnitt& s) { s.m_dNominalArea = 501.0; }, 0},
        {"side profile 9", [](CQuerschnitt& s) { s.m_dSideProfile[9] = 1.0; }, 0},
        {"exit flank angle", [](CQuerschnitt& s) { s.m_dExitFlankAngle = 1.0; }, 0},
        {"product flank angle", [](CQuerschnitt& s) { s.m_dProductFlankAngle = 1.0; }, 0},
        {"cap radius", [](CQuerschnitt& s) { s.m_dCapRadius = 1.0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clone for each row keeps the changes from adding up. The comparison then runs
        // both ways, because the result must not depend on which section is asked.
        const std::unique_ptr<CQuerschnitt> b(CloneCrossSection(a.get()));
        c.change(*b);
        EXPECT_EQ(a->IsEqual(*b), c.equal);
        EXPECT_EQ(b->IsEqual(*a), c.equal);
    }
}

} // namespace

TEST(PositionValues, NonFiniteAndAbsurdValuesAreRefused)
{
    // Each value is refused and the section keeps its values: NaN was taken
    // by the free dimensions (fit reported with height NaN) and, with the
    // fixed flag, by dimension 1 (a square of height 169.8 for 118.4); a
    // side radius of 1e9 made an oval a lens; negative radii counted as
    // positive.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int code;
        double area, ratio;
        int fixed1, fixed3;
        int id;
        double x;
    };
    // The fixed columns matter where a dimension is held during the fit. For the narrow box, area
    // 7000 at ratio 0.3 gives a short side of about 46, so a corner radius of 30 is more than half
    // of it.
    const Case cases[] = {
        {"free dimensions NaN", SECTION_SQUARE, 7000.0, 1.0, 0, 0, ID_FREE_DIMENSIONS, nan},
        {"free dimensions inf", SECTION_BOX, 7000.0, 1.5, 0, 0, ID_FREE_DIMENSIONS, inf},
        {"dimension 1 NaN, fixed", SECTION_SQUARE, 7000.0, 1.0, 1, 0, ID_DIMENSION_1, nan},
        {"dimension 1 negative", SECTION_SQUARE, 7000.0, 1.0, 1, 0, ID_DIMENSION_1, -5.0},
        {"oval side radius 1e9", SECTION_OVAL, 7000.0, 2.0, 0, 1, ID_DIMENSION_3, 1e9},
        {"oval side radius negative", SECTION_OVAL, 7000.0, 2.0, 0, 1, ID_DIMENSION_3, -5.0},
        {"oval main radius NaN", SECTION_OVAL, 7000.0, 2.0, 1, 0, ID_DIMENSION_1, nan},
        {"box corner radius negative", SECTION_BOX, 7000.0, 1.5, 0, 0, ID_DIMENSION_2, -3.0},
        {"box corner radius past the width", SECTION_BOX, 7000.0, 0.3, 0, 0, ID_DIMENSION_2, 30.0},
        {"ratio NaN", SECTION_OVAL, 7000.0, 2.0, 0, 0, ID_RATIO, nan},
        {"area inf", SECTION_OVAL, 7000.0, 2.0, 0, 0, ID_NOMINAL_AREA, inf},
        {"area 0", SECTION_OVAL, 7000.0, 2.0, 0, 0, ID_NOMINAL_AREA, 0.0},
        {"cap height NaN", int(SECTION_OVAL) | SECTION_EDGE_CAP, 7000.0, 2.0, 0, 0, ID_CAP_HEIGHT, nan},
        {"flank angle inf", int(SECTION_OVAL) | SECTION_FLANK, 7000.0, 2.0, 0, 0, ID_PRODUCT_FLANK_ANGLE, inf},
        {"side profile NaN", SECTION_SQUARE, 7000.0, 1.0, 0, 0, ID_SIDE_PROFILE_FIRST, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPosition p(c.code, c.area, c.ratio);
        CQuerschnitt& s = p.S();
        // The fixed dimensions keep the values of a first fit.
        ASSERT_EQ(s.FitContour(), 1);
        s.m_bFixed1 = c.fixed1;
        s.m_bFixed3 = c.fixed3;
        // Dimension 2 is fixed only in the rows that write it, and it starts from a corner radius
        // of 5 that the box can take.
        s.m_bFixed2 = c.id == ID_DIMENSION_2;
        if (s.m_bFixed2)
            s.m_dDimension2 = 5.0;
        // Drops the first fit, so that the next call builds the section with the fixed flags just
        // set.
        s.ClearFitState();
        ASSERT_EQ(s.FitContour(), 1);
        // Copied after the second fit, so that it holds the very state the refused write has to
        // leave behind.
        const CQuerschnitt before(s);
        EXPECT_EQ(p.pos.SetValue(c.id, c.x), 0);
        // (A refused refit has rewritten the extents; the next fit builds
        // them as before.)
        EXPECT_EQ(s.FitContour(), 1);
        EXPECT_EQ(s.IsEqual(before), 1);
        EXPECT_TRUE(std::isfinite(s.m_dHeight) && std::isfinite(s.m_dWidth));
        // Compared within 1e-9, since the sizes may have been computed anew by the fit just made.
        EXPECT_NEAR(s.m_dHeight, before.m_dHeight, 1e-9);
        EXPECT_NEAR(s.m_dWidth, before.m_dWidth, 1e-9);
    }
    // The taper takes only finite numbers.
    SPosition p(SECTION_OVAL, 7000.0);
    // NaN compares false with every number, so a test for being above the limit would not stop it;
    // it needs a check of its own.
    EXPECT_EQ(p.pos.SetScaledTaper(nan, TAPER_PERCENT, 300.0), 0);
    EXPECT_EQ(p.pos.m_dTaper, 0.0);
}
