// Shape names, labels and section-kind names from the English pack.
#include <gtest/gtest.h>

#include "SectionCodes.h"
#include "ShapeNames.h"
#include "platform/StringTable.h"

#include <string>

namespace {

// The English pack of the source tree, loaded before any test asks for a
// name (the tables are filled once per process).
class EnglishPack : public testing::Environment {
public:
    // GoogleTest runs this before the first test. The pack's path is found from the test data
    // directory by dropping its last component and climbing three levels, so moving either
    // directory in the tree breaks the load.
    void SetUp() override
    {
        std::string dir = TEST_DATA_DIR;
        dir = dir.substr(0, dir.rfind('/')) + "/../../../resources/English30";
        ASSERT_TRUE(AfxGetLanguageStringTable().LoadPack(dir.c_str())) << dir;
    }
};

// The initializer registers the environment during static initialization, before the tests are
// run. GoogleTest takes ownership of the object, so it must not be deleted here.
const testing::Environment* const g_pack = testing::AddGlobalTestEnvironment(new EnglishPack);

// Only the low four bits choose the shape: 0x1B2 ends in 2 and is a square, 0x815 ends in 5 and is
// a box.
TEST(ShapeNames, NamesAndLabelsInShapeOrder)
{
    struct Case {
        int flags;
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {0x01, "Round", "RD"},  {0x08, "Oval", "OV"},   {0x03, "Lens", "LN"},    {0x02, "Square", "SQ"},
        {0x04, "Flat", "FL"},   {0x05, "Box", "BX"},    {0x06, "Diamond", "DI"},
        // option bits do not change the shape
        {0x48, "Oval", "OV"},   {0x1B2, "Square", "SQ"}, {0x815, "Box", "BX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        EXPECT_EQ(ShapeTypeName(c.flags), c.name);
        EXPECT_EQ(ShapeLabel(c.flags), c.label);
    }
    EXPECT_EQ(GetMaxShapeNameLength(), 7); // "Diamond"
}

// Here the option bits do count, but not for every shape: 0x10 turns square and flat into their
// convex kinds, while box and diamond keep their plain names with it. Code 0 yields "Round",
// whereas ShapeTypeName returns an empty text for it.
TEST(ShapeNames, SectionKindNames)
{
    struct Case {
        int flags;
        const char* name;
    };
    const Case cases[] = {
        {0x001, "Round"},  {0x021, "Round with flank"}, {0x048, "Oval"},          {0x063, "Lens"},
        {0x1A2, "Square"}, {0x032, "Convex square"},    {0x044, "Flat"},          {0x014, "Convex flat"},
        {0x035, "Box"},    {0x036, "Diamond"},          {0x000, "Round"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        EXPECT_EQ(SectionKindName(c.flags), c.name);
    }
}

// The whole text has to match a shape name, with case ignored. A leading blank, an extra letter or
// a label such as "RD" gives SECTION_NONE, as do empty and null texts.
TEST(ShapeNames, ShapeTypeFromName)
{
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"Round", SECTION_ROUND}, {"oval", SECTION_OVAL},     {"LENS", SECTION_LENS}, {"sQuArE", SECTION_SQUARE},
        {"Flat", SECTION_FLAT},   {"box", SECTION_BOX},       {"DIAMOND", SECTION_DIAMOND},
        {"", SECTION_NONE},       {nullptr, SECTION_NONE},    {"Rounds", SECTION_NONE}, {" Round", SECTION_NONE},
        {"RD", SECTION_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(ShapeTypeFromName(c.text), c.code);
    }
}

// The valid codes are 1 to 6 and 8, so these values probe both ends and the hole at 7.
TEST(ShapeNames, OutsideTheShapeOrderIsEmpty)
{
    for (int code : {0, 7, 9, 15}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(ShapeTypeName(code).IsEmpty());
        EXPECT_TRUE(ShapeLabel(code).IsEmpty());
    }
}

// The tables keep the texts of their first use.
TEST(ShapeNames, LoadedOnce)
{
    // This look-up makes sure the tables are filled before the string is replaced. Without it,
    // running this test alone would load "Circle" as the first text.
    EXPECT_EQ(ShapeTypeName(SECTION_ROUND), "Round");
    const CStringTable saved = AfxGetLanguageStringTable();
    AfxGetLanguageStringTable().Set(IDS_SHAPE_NAME_FIRST, "Circle");
    LoadShapeNames();
    EXPECT_EQ(ShapeTypeName(SECTION_ROUND), "Round");
    EXPECT_EQ(ShapeTypeFromName("Circle"), SECTION_NONE);
    // The string table is shared by the whole process, so the copy is put back for later tests.
    // The checks above are non-fatal, so a failing one does not skip this step.
    AfxGetLanguageStringTable() = saved;
}

} // namespace
