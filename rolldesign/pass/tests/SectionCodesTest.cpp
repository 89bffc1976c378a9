// Section codes: the code table both ways, the known-code test, the section
// kinds, the shape order and the shape groups.
#include <gtest/gtest.h>

#include "SectionCodes.h"

#include <initializer_list>
#include <set>

namespace {

// The section code table, index by index.
TEST(SectionCodes, EveryCodeMapsToItsIndexAndBack)
{
    const int expected[SECTION_CODE_COUNT] = {
        0x000, 0x001, 0x021, 0x041, 0x061, 0x008, 0x028, 0x048, 0x068, 0x003, 0x023, 0x043, 0x063,
        0x002, 0x022, 0x082, 0x0A2, 0x102, 0x122, 0x182, 0x1A2, 0x012, 0x032, 0x092, 0x0B2, 0x112,
        0x132, 0x192, 0x1B2, 0x004, 0x024, 0x044, 0x064, 0x014, 0x034, 0x054, 0x074, 0x005, 0x025,
        0x045, 0x065, 0x015, 0x035, 0x055, 0x075, 0x006, 0x026, 0x016, 0x036,
    };
    for (int i = 0; i < SECTION_CODE_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "index " << i << " code 0x" << std::hex << expected[i]);
        EXPECT_EQ(kSectionCodes[size_t(i)], expected[i]);
        EXPECT_EQ(FindSectionCodeIndex(expected[i]), i);
        EXPECT_EQ(IsKnownSectionCode(expected[i]), i == 0 ? 0 : 1);
        // The bits above the table: the index ignores all of them, the
        // known-code test only 0x200, 0x400 and 0x800.
        EXPECT_EQ(FindSectionCodeIndex(expected[i] | 0xE00), i);
        EXPECT_EQ(IsKnownSectionCode(expected[i] | 0xE00), i == 0 ? 0 : 1);
        EXPECT_EQ(IsKnownSectionCode(expected[i] | 0x1000), 0);
    }
}

TEST(SectionCodes, FlagsOutsideTheTable)
{
    struct Case {
        int flags;
        int index;
        int known;
    };
    const Case cases[] = {
        {0x000, 0, 0},
        {0x1B2 | 0x800, 28, 1},
        {0x042, -1, 0}, // no edge cap on a square
        {0x082 | 0x040, -1, 0},
        {0x007, -1, 0}, // type 7 has no class
        {0x009, -1, 0},
        {0x00F, -1, 0},
        {0x011, -1, 0}, // no convex round
        {0x018, -1, 0},
        {0x013, -1, 0},
        {0x056, -1, 0}, // no edge cap on a diamond
        {0x086, -1, 0}, // corner profiles on squares only
        {0x104, -1, 0},
        {0x200, 0, 0},
        {0x801, 1, 1},
        {-1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        EXPECT_EQ(FindSectionCodeIndex(c.flags), c.index);
        EXPECT_EQ(IsKnownSectionCode(c.flags), c.known);
    }
}

TEST(SectionCodes, SectionKindIndex)
{
    struct Case {
        int flags;
        int kind;
    };
    const Case cases[] = {
        {0x001, KIND_ROUND},  {0x041, KIND_ROUND},   {0x061, KIND_ROUND_FLANK}, {0x021, KIND_ROUND_FLANK},
        {0x008, KIND_OVAL},   {0x028, KIND_OVAL},    {0x048, KIND_OVAL},        {0x068, KIND_OVAL},
        {0x003, KIND_LENS},   {0x023, KIND_LENS},    {0x063, KIND_LENS},
        {0x002, KIND_SQUARE}, {0x022, KIND_SQUARE},  {0x1A2, KIND_SQUARE},      {0x182, KIND_SQUARE},
        {0x012, KIND_SQUARE_CONVEX}, {0x032, KIND_SQUARE_CONVEX}, {0x1B2, KIND_SQUARE_CONVEX},
        {0x004, KIND_FLAT},   {0x024, KIND_FLAT},    {0x064, KIND_FLAT},
        {0x014, KIND_FLAT_CONVEX}, {0x034, KIND_FLAT_CONVEX}, {0x054, KIND_FLAT_CONVEX},
        {0x005, KIND_BOX},    {0x015, KIND_BOX},     {0x025, KIND_BOX},         {0x035, KIND_BOX},
        {0x075, KIND_BOX},
        {0x006, KIND_DIAMOND}, {0x016, KIND_DIAMOND}, {0x026, KIND_DIAMOND},    {0x036, KIND_DIAMOND},
        // anything else is a round
        {0x000, KIND_ROUND},  {0x007, KIND_ROUND},   {0x013, KIND_ROUND},       {0x018, KIND_ROUND},
        {0x202, KIND_ROUND},  {0x800 | 0x003, KIND_ROUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        EXPECT_EQ(SectionKindIndex(c.flags), c.kind);
    }
}

TEST(SectionCodes, ShapeOrder)
{
    const int order[SHAPE_COUNT] = {1, 8, 3, 2, 4, 5, 6};
    for (int i = 0; i < SHAPE_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "code " << order[i]);
        EXPECT_EQ(kShapeOrder[size_t(i)], order[i]);
        EXPECT_EQ(ShapeTypeIndex(order[i]), i);
        EXPECT_EQ(ShapeTypeIndex(order[i] | 0x1F0), i);
    }
    EXPECT_EQ(ShapeTypeIndex(0x48), 1);
    for (int code : {0, 7, 9, 15, 0x10, 0x207}) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        EXPECT_EQ(ShapeTypeIndex(code), -1);
    }
}

// The seven groups over every code of the low five bits, and with a bit
// above them that no group looks at.
TEST(SectionCodes, ShapeGroups)
{
    struct Group {
        const char* name;
        bool (*test)(int);
        std::set<int> members;
    };
    const Group groups[] = {
        {"HasSpread", HasSpread, {3, 5, 6, 8, 19, 21, 22, 24}},
        {"IsStraightSideShape", IsStraightSideShape, {2, 4, 5, 6, 18, 20, 21, 22}},
        {"IsSquareShape", IsSquareShape, {2, 18}},
        {"IsFlatSidedShape", IsFlatSidedShape, {2, 4, 5, 6, 18, 20, 21, 22}},
        {"IsFlatShape", IsFlatShape, {4, 5, 18, 20, 21, 22}},
        {"IsSymmetricShape", IsSymmetricShape, {2, 6, 8, 18, 20, 21, 22}},
        {"IsConvexShape", IsConvexShape, {2, 3, 6, 8, 18, 20, 21, 22}},
    };
    for (const Group& g : groups) {
        for (int code = 0; code < 32; ++code) {
            for (int high : {0, 0x40, 0x1E0, 0x800}) {
                SCOPED_TRACE(testing::Message() << g.name << " code " << code << " high 0x" << std::hex << high);
                EXPECT_EQ(g.test(code | high), g.members.count(code) == 1);
            }
        }
    }
}

} // namespace
