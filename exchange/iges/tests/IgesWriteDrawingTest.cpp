// The IGES writers of drawing sheets: views, drawings and their
// properties, subfigures, hatching, centre crosses, and the layout of the
// dimension annotations as IGES annotation entities.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/display/CBem.h"

using namespace igestest;

namespace {

using Entity = WrittenEntity;

// Reals are written with six significant digits.
constexpr double kTol = 1e-4;
// Status of the parts of a dimension: physically dependent, annotation.
constexpr int kDependentAnnotation = 10100;

// Each test calls the CIGSFile writers through WriteWith, which puts one whole file in the
// temporary folder and returns its entities for checking. Both helpers use the same file name, so
// a second call in a test replaces the first result on disk.
class IgesWriteDrawingTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestTexts texts;

    // The function returns the writers' own success value, so several writers can be chained with
    // && and the first failure ends the chain.
    std::vector<Entity> WriteWith(const std::function<bool(CIGSFile&)>& write)
    {
        return WriteEntitiesTo(folder.Path("sheet.igs"), write);
    }

    std::vector<Entity> WriteAnnotation(CBem& bem, double scale = 1.0)
    {
        return WriteWith([&](CIGSFile& f) { return f.WriteAnnotation(bem, scale); });
    }
};

// Reducing a file to its type numbers lets one ASSERT_EQ check both the count and the order, which
// the indexing of the entities after it relies on.
std::vector<int> Types(const std::vector<Entity>& entities)
{
    std::vector<int> types;
    for (const Entity& e : entities)
        types.push_back(e.type);
    return types;
}

// Parameter 0 is the entity type number, so the first data value is parameter 1. The values are
// compared with consecutive parameters from first on, within an absolute tolerance.
void ExpectReals(const Entity& e, size_t first, std::initializer_list<double> values)
{
    size_t i = first;
    for (double v : values) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        EXPECT_NEAR(e.Real(i), v, kTol);
        ++i;
    }
}

} // namespace

// Indices 0 to 12 have codes of their own. The values just outside, -1 and 13, fall back to code
// 1, the same as index 0.
TEST(IgesTextFontTest, FontCodesOfTheIndices)
{
    const std::pair<int, int> cases[] = {{0, 1}, {3, 6}, {9, 19}, {10, 1001}, {12, 1003}, {-1, 1}, {13, 1}};
    for (const auto& [index, code] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(IgesTextFontCode(index), code);
    }
    // These are the globals' starting values, so a test that changes one has to put it back, as
    // the percent degree mark test does.
    EXPECT_EQ(g_AnnotationTextColor, 5);
    EXPECT_EQ(g_DegreeSignMode, 0);
}

// An empty string still becomes a note: its text is one blank, "1H " in the count-H-characters
// form, and its character count is 1. The rotation 0.5 given to the constructor comes back as
// parameter 7.
TEST_F(IgesWriteDrawingTest, EmptyTextWritesOneBlankInTheChosenFont)
{
    CBemText text(CVertex(2, 3, 0), 8, 0.5, "");
    const auto entities = WriteWith([&](CIGSFile& f) {
        f.SetTextFont(10);
        f.SetColor(7);
        return f.WriteAnnotation(text, 1.0);
    });
    ASSERT_EQ(entities.size(), 1u);
    const Entity& note = entities[0];
    EXPECT_EQ(note.type, IGES_GENERAL_NOTE);
    EXPECT_EQ(note.color, 7);
    EXPECT_EQ(note.Int(1), 1);
    EXPECT_EQ(note.Int(2), 1);    // character count
    EXPECT_EQ(note.Int(5), 1001); // font code of index 10
    ExpectReals(note, 6, {M_PI / 2.0, 0.5, 0, 0});
    EXPECT_EQ(note.params.at(13), "1H ");
    // The writer stores the note's directory number in the annotation. An entity takes two
    // directory lines, so the numbers run 1, 3, 5 and so on.
    EXPECT_EQ(text.m_nIgesEntity, 1);
}

// A sheet's texts (title block, notes) are the user's: the file holds them
// in ASCII, and the note's character count is that of the text written.
TEST_F(IgesWriteDrawingTest, TextsOfTheUserAreWrittenInAscii)
{
    // The literals are split after \x9F and \x98 because the following "e" and "3" are hex digits
    // and would otherwise be read as part of the escape.
    CBemText text(CVertex(2, 3, 0), 8, 0.0, "Walzstra\xC3\x9F" "e \xC3\x98" "30 \xE2\x80\x94 K\xC3\xB6ln");
    const std::string path = folder.Path("sheet.igs");
    const auto entities = WriteEntitiesTo(path, [&](CIGSFile& f) {
        return f.WriteAnnotation(text, 1.0) && f.WriteProperty(15, CString("Blatt f\xC3\xBCr Gr\xC3\xB6\xC3\x9F" "e"));
    });
    ASSERT_EQ(entities.size(), 2u);
    // The text has 21 characters in 26 UTF-8 bytes, and the sharp s and the umlaut each become two
    // letters while the three-byte dash becomes one underscore. The count 23 therefore matches
    // neither input length, only the ASCII text written.
    EXPECT_EQ(entities[0].Int(2), 23); // characters of the note
    EXPECT_EQ(entities[0].params.at(13), "23HWalzstrasse O30 _ Koeln");
    EXPECT_EQ(entities[1].params.back(), "18HBlatt fuer Groesse");
    const std::string bytes = ReadBytes(path);
    // The scan covers the whole file, so it also catches a non-ASCII byte outside the two records
    // checked above.
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80u) << "byte " << i;
}

// The text "LONG5" is the prefix and the measured length. With D = 8.85 + 3 the right case starts
// the text one arrow length beyond the point, at 5 + 3 = 8, and ends it at 5 + 11.85 = 16.85. The
// left case mirrors this from x = 0, with the text from -11.85 to -3. The leader on the side
// without text is 2.5 arrow lengths long: 0 - 7.5 or 5 + 7.5.
TEST_F(IgesWriteDrawingTest, HorizontalTextTooWideGoesOutsideOnTheSideOfTheDimensionPoint)
{
    // a = 3, g = 0.75, o = 1.5; "LONG5" is 8.85 wide, D = 11.85 > 5.
    struct Case {
        const char* name;
        double p3x;
        double noteX;    // text point (left end of the text)
        double leader1X; // end of the leader from the first witness line
        double leader2X;
    };
    const Case cases[] = {
        {"right", 10.0, 8.0, -7.5, 16.85},
        {"left", -10.0, -11.85, -11.85, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBemHorz dim(CVertex(0, 0, 0), CVertex(5, 0, 0), CVertex(c.p3x, 10, 0));
        dim.m_strPrefix = "LONG";
        const auto e = WriteAnnotation(dim);
        ASSERT_EQ(Types(e), (std::vector<int>{212, 106, 106, 214, 214, 216}));
        ExpectReals(e[0], 3, {8.85, 2.0});
        ExpectReals(e[0], 10, {c.noteX, 10.75, 0});
        EXPECT_EQ(e[0].color, 5);
        EXPECT_EQ(e[1].form, 40);
        // After the common z come three points. The first two coincide at the measured point, and
        // the third lies o = 1.5 beyond the dimension line: 10 + 1.5 = 11.5.
        ExpectReals(e[1], 3, {0, 0, 0, 0, 0, 0, 11.5});
        ExpectReals(e[2], 3, {0, 5, 0, 5, 0, 5, 11.5});
        EXPECT_EQ(e[3].form, 2);
        // The values are the arrowhead's size 3 by 1, the depth, the tip at the witness line and
        // the tail.
        ExpectReals(e[3], 2, {3, 1, 0, 0, 10, c.leader1X, 10});
        ExpectReals(e[4], 2, {3, 1, 0, 5, 10, c.leader2X, 10});
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(e[i].status, kDependentAnnotation) << i;
        EXPECT_EQ(e[5].status, 101);
        EXPECT_EQ(e[5].params, (std::vector<std::string>{"216", "1", "7", "9", "3", "5"}));
        // The dimension is the sixth entity, hence number 2 * 5 + 1 = 11. The stored number is
        // that of the dimension, not of its note.
        EXPECT_EQ(dim.m_nIgesEntity, 11);
    }
}

// The first point lies right of the second, yet the witness lines and leaders are expected from
// left to right. The third point's x = 5 does not move the text, which stays centred at 10. The
// short witness lines start o = 1.5 before the dimension line, at 8.5, instead of at the measured
// point.
TEST_F(IgesWriteDrawingTest, HorizontalTextThatFitsIsCentredAndShortWitnessLines)
{
    CBemHorz dim(CVertex(20, 0, 0), CVertex(0, 0, 0), CVertex(5, 10, 0));
    dim.m_wFlags = BEM_SHORT_EXTENSION_LINES;
    const auto e = WriteAnnotation(dim);
    ASSERT_EQ(Types(e), (std::vector<int>{212, 106, 106, 214, 214, 216}));
    // "20" is 3.54 wide, centred over x = 10.
    ExpectReals(e[0], 10, {10 - 1.77, 10.75, 0});
    ExpectReals(e[1], 4, {0, 8.5, 0, 8.5, 0, 11.5});
    ExpectReals(e[3], 5, {0, 10, 10, 10});
    ExpectReals(e[4], 5, {20, 10, 10, 10});
}

// The inside case passes the upper point first, the other case the lower one, and both must give
// the lower witness line first. In the second case the one digit is 1.77 wide, so D = 1.77 + 3 +
// 0.75 = 5.52 exceeds the distance 4. The text then runs from y = 7.75 to 9.52, and the lower
// leader goes 7.5 down from 0.
TEST_F(IgesWriteDrawingTest, VerticalTextInsideOrAboveTheUpperPoint)
{
    // Dimension line x = -20; the text reads upwards g = 0.75 left of it.
    struct Case {
        const char* name;
        CVertex p1, p2, p3;
        double noteY; // text point (lower end of the text)
        double leader1Y, leader2Y;
        double upperY;
    };
    const Case cases[] = {
        // "40" fits: centred at y = 20.
        {"inside", {0, 40, 0}, {0, 0, 0}, {-20, 20, 0}, 20 - 1.77, 20, 20, 40},
        // "5" does not fit: D = 1.77 + 3 + 0.75 ends the text above the upper point.
        {"above", {0, 0, 0}, {0, 4, 0}, {-20, 10, 0}, 4 + 5.52 - 1.77, -7.5, 9.52, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBemVert dim(c.p1, c.p2, c.p3);
        const auto e = WriteAnnotation(dim);
        ASSERT_EQ(Types(e), (std::vector<int>{212, 106, 106, 214, 214, 216}));
        ExpectReals(e[0], 7, {M_PI / 2.0});
        ExpectReals(e[0], 10, {-20.75, c.noteY, 0});
        // The witness lines pass the dimension line by o = 1.5, so they end at x = -20 - 1.5 =
        // -21.5.
        ExpectReals(e[1], 4, {0, 0, 0, 0, -21.5, 0});
        ExpectReals(e[2], 4, {0, c.upperY, 0, c.upperY, -21.5, c.upperY});
        ExpectReals(e[3], 5, {-20, 0, -20, c.leader1Y});
        ExpectReals(e[4], 5, {-20, c.upperY, -20, c.leader2Y});
    }
}

// The leader runs from (20, 5) to its tip (0, 0), and text along that direction would stand upside
// down. The expected angle is therefore that of the opposite direction, atan2(5, 20), about 0.245.
// The value R10 is the distance from the tip to the centre (-10, 0).
TEST_F(IgesWriteDrawingTest, RadiusPointingLeftIsTurnedByPiAndRightAligned)
{
    CBemRadius dim(CVertex(0, 0, 0), CVertex(20, 5, 0), CVertex(-10, 0, 0));
    const auto e = WriteAnnotation(dim);
    ASSERT_EQ(Types(e), (std::vector<int>{212, 214, 222}));
    const double angle = std::atan2(5.0, 20.0);
    ExpectReals(e[0], 7, {angle});
    // Right-aligned "R10" (5.31 wide) ending g = 0.75 beside the leader end.
    const double len = std::hypot(20.0, 5.0);
    // The text's end is moved off the leader end by g along the normal, to about (19.82, 5.73).
    // Going back 5.31 along the text direction gives the left end, about (14.67, 4.44).
    const double ax = 20 - 0.75 * 5.0 / len;
    const double ay = 5 + 0.75 * 20.0 / len;
    ExpectReals(e[0], 10, {ax - 5.31 * std::cos(angle), ay - 5.31 * std::sin(angle), 0});
    EXPECT_EQ(e[0].params.at(13), "3HR10");
    ExpectReals(e[1], 5, {0, 0, 20, 5});
    EXPECT_EQ(e[2].status, 100);
    EXPECT_EQ(e[2].params, (std::vector<std::string>{"222", "1", "3", "-10.", "0."}));
}

// The note ends at the last guide point x = 10, so it starts at 6.46. The leader stops another 3
// before that, at 3.46, with arrowhead size 0. The label 210 that joins note and leader is back to
// line font 1, so the dashed font must not carry over to the next entity.
TEST_F(IgesWriteDrawingTest, GuideTextLeaderIsDashedWithoutArrowhead)
{
    CBemGuideText guide;
    guide.m_strText = "AB";
    guide.m_pPoints = std::make_unique<CVertexArray>();
    guide.m_pPoints->Add(CVertex(0, 0, 0));
    guide.m_pPoints->Add(CVertex(10, 0, 0));
    const auto e = WriteAnnotation(guide);
    ASSERT_EQ(Types(e), (std::vector<int>{212, 214, 210}));
    EXPECT_EQ(e[0].status, 0);
    // Right-aligned at F - 0.35 a n = (10, -1.05): "AB" is 3.54 wide.
    ExpectReals(e[0], 10, {10 - 3.54, -1.05, 0});
    EXPECT_EQ(e[1].form, 4);
    EXPECT_EQ(e[1].lineFont, 4);
    ExpectReals(e[1], 2, {0, 0, 0, 0, 0, 10 - 6.54, 0});
    EXPECT_EQ(e[2].lineFont, 1);
    EXPECT_EQ(e[2].params, (std::vector<std::string>{"210", "1", "1", "3"}));
}

// With no points m_pPoints stays null, and with one point there is no segment. Both must return
// success without an entity, since a false result would stop the && chain before the second text.
TEST_F(IgesWriteDrawingTest, GuideTextWithoutSegmentWritesNothingAndTheSheetGoesOn)
{
    for (int points = 0; points < 2; ++points) {
        SCOPED_TRACE(points);
        CBemGuideText guide;
        if (points > 0) {
            guide.m_pPoints = std::make_unique<CVertexArray>();
            guide.m_pPoints->Add(CVertex(1, 1, 0));
        }
        CBemText after(CVertex(0, 0, 0), 8, 0.0, "X");
        const auto e =
            WriteWith([&](CIGSFile& f) { return f.WriteAnnotation(guide, 1.0) && f.WriteAnnotation(after, 1.0); });
        EXPECT_EQ(Types(e), (std::vector<int>{212}));
    }
}

// The legs y = 0 and y = 10 never meet, so the vertex is the midpoint of their first points, (0,
// 0) and (0, 10). The radius is the distance from there to the fifth point (5, 5).
TEST_F(IgesWriteDrawingTest, AngleWithParallelLegsTakesTheMidpointAsVertex)
{
    CBemWinkel dim;
    dim.m_pt[0] = CVertex(0, 0, 0);
    dim.m_pt[1] = CVertex(10, 0, 0);
    dim.m_pt[2] = CVertex(0, 10, 0);
    dim.m_pt[3] = CVertex(10, 10, 0);
    dim.m_pt[4] = CVertex(5, 5, 0);
    dim.m_strValue = "30";
    dim.m_strSuffix = "d";
    const auto e = WriteAnnotation(dim);
    ASSERT_EQ(Types(e), (std::vector<int>{212, 106, 106, 214, 214, 202}));
    // In the starting degree mode the suffix "d" becomes "$", which stands for the degree sign in
    // the symbol font.
    EXPECT_EQ(e[0].params.at(13), "3H30$");
    EXPECT_EQ(e[0].Int(5), 1002); // the symbol font while the note is written
    // V = (0, 5), R = 5; the legs' arc ends are (0, 0) and (0, 10).
    ExpectReals(e[5], 4, {0, 5, 5});
    EXPECT_EQ(e[5].Int(1), 1);
    EXPECT_EQ(e[5].Int(2), 3);
    EXPECT_EQ(e[5].Int(3), 5);
    EXPECT_EQ(e[5].Int(7), 7);
    EXPECT_EQ(e[5].Int(8), 9);
    EXPECT_EQ(e[5].status, 100);
}

TEST_F(IgesWriteDrawingTest, AngleOfCrossingLegsAndPercentDegreeMark)
{
    CBemWinkel dim;
    dim.m_pt[0] = CVertex(0, 10, 0);
    dim.m_pt[1] = CVertex(0, 20, 0);
    dim.m_pt[2] = CVertex(10, 0, 0);
    dim.m_pt[3] = CVertex(20, 0, 0);
    dim.m_pt[4] = CVertex(6, 8, 0);
    dim.m_strValue = "90";
    dim.m_strSuffix = "d";
    g_DegreeSignMode = IGES_DEGREE_PERCENT_CODE;
    const auto e = WriteAnnotation(dim);
    // The mode is global, so it is set back before the first ASSERT, which could leave the test
    // early.
    g_DegreeSignMode = IGES_DEGREE_SYMBOL_FONT;
    ASSERT_EQ(Types(e), (std::vector<int>{212, 106, 106, 214, 214, 202}));
    EXPECT_EQ(e[0].params.at(13), "5H90%%d");
    EXPECT_EQ(e[0].Int(5), 1);
    ExpectReals(e[5], 4, {0, 0, 10});
    // Witness line 1 from g before the arc end (0, 10) to the far point.
    ExpectReals(e[1], 4, {0, 9.25, 0, 9.25, 0, 20});
    // Both leaders end in the middle of the arc.
    const double m = 10 / std::sqrt(2.0);
    ExpectReals(e[3], 5, {10, 0, m, m});
    ExpectReals(e[4], 5, {0, 10, m, m});
}

// The file object is never opened, so the refusal is checked by the return value alone.
TEST_F(IgesWriteDrawingTest, UnknownKindFails)
{
    CBem bem;
    bem.m_nKind = 9;
    CIGSFile f;
    EXPECT_FALSE(f.WriteAnnotation(bem, 1.0));
}

// The four planes are the left, top, right and bottom sides of the box, and the view names them as
// 1, 3, 5 and 7 in that order. Each plane record holds the normal, the offset, no bounding curve
// and the position and size of its symbol. The name property comes before the view, which refers
// to it as 9.
TEST_F(IgesWriteDrawingTest, ViewWithPlanesNameAndLabel)
{
    CBox2D box;
    box.xmin = 0;
    box.ymin = 0;
    box.xmax = 100;
    box.ymax = 50;
    const auto e = WriteWith([&](CIGSFile& f) { return f.WriteView(3, 0.5, box, "TOP"); });
    ASSERT_EQ(Types(e), (std::vector<int>{108, 108, 108, 108, 406, 410}));
    ExpectReals(e[0], 1, {1, 0, 0, 0, 0, 0, 0, 0, 3.5});
    ExpectReals(e[1], 1, {0, 1, 0, 50, 0, 100, 50, 0, 3.5});
    ExpectReals(e[2], 1, {1, 0, 0, 100, 0, 100, 50, 0, 3.5});
    ExpectReals(e[3], 1, {0, 1, 0, 0, 0, 0, 0, 0, 3.5});
    EXPECT_EQ(e[4].form, 15);
    EXPECT_EQ(e[4].status, 10000);
    EXPECT_EQ(e[4].params, (std::vector<std::string>{"406", "1", "3HTOP"}));
    EXPECT_EQ(e[5].label, "VIEW");
    EXPECT_EQ(e[5].level, 256);
    EXPECT_EQ(e[5].status, 100);
    EXPECT_EQ(e[5].params, (std::vector<std::string>{"410", "3", "0.5", "1", "3", "5", "7", "0", "0", "0", "1", "9"}));
}

// The entity numbers passed in are made-up inputs that must reappear unchanged in the records. The
// 0 among the properties marks an empty place and is left out, so the drawing ends with the count
// 2 and the numbers 5 and 7.
TEST_F(IgesWriteDrawingTest, SheetEntityRecords)
{
    CBox2D size;
    size.xmin = -10;
    size.ymin = 0;
    size.xmax = 410;
    size.ymax = 297;
    const int members[2] = {1, 3};
    const int properties[3] = {5, 0, 7};
    const auto e = WriteWith([&](CIGSFile& f) {
        return f.WriteProperty(17, "MM") && f.WriteDrawingSize(16, size) && f.WriteSubfigure("", 2, members) &&
               f.WriteSubfigureInstance(5, CVertex(1, 2, 3), 0.5) && f.WriteSectionedArea(3, 1e-5, 2.5) &&
               f.WriteCentreCross(CVertex(1, 1, 0)) && f.WriteDrawing({9}, {CVertex(4, 6, 0)}, {11, 13}, properties);
    });
    ASSERT_EQ(Types(e), (std::vector<int>{406, 406, 308, 408, 230, 106, 404}));
    EXPECT_EQ(e[0].form, 17);
    EXPECT_EQ(e[0].params, (std::vector<std::string>{"406", "2", "2", "2HMM"}));
    EXPECT_EQ(e[1].form, 16);
    // The size is the extent of the box, not its upper corner: 410 - (-10) = 420.
    EXPECT_EQ(e[1].params, (std::vector<std::string>{"406", "2", "420.", "297."}));
    EXPECT_EQ(e[2].status, 200);
    // An empty subfigure name is replaced by "SUB".
    EXPECT_EQ(e[2].params, (std::vector<std::string>{"308", "0", "3HSUB", "2", "1", "3"}));
    EXPECT_EQ(e[3].params, (std::vector<std::string>{"408", "5", "1.", "2.", "3.", "0.5"}));
    EXPECT_EQ(e[4].status, 100);
    EXPECT_EQ(e[4].params, (std::vector<std::string>{"230", "3", "1", "0.0", "0.0", "0.0", "2.5", "1E-005", "0"}));
    EXPECT_EQ(e[5].form, 12);
    EXPECT_EQ(e[5].status, 100);
    // The cross is one path of five points with arms of 0.4: down the vertical stroke from 1.4 to
    // 0.6, back to the centre, then left to 0.6 and right to 1.4.
    ExpectReals(e[5], 1, {2, 5, 1, 1.4, 0, 1, 0.6, 0, 1, 1, 0, 0.6, 1, 0, 1.4, 1, 0});
    EXPECT_EQ(e[6].params,
              (std::vector<std::string>{"404", "1", "9", "4.", "6.", "2", "11", "13", "0", "2", "5", "7"}));
}

TEST_F(IgesWriteDrawingTest, WritersWithoutCaller)
{
    CVertexArray path;
    path.Add(CVertex(0, 0, 0));
    path.Add(CVertex(2, 1, 0));
    const double matrix[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    const auto e = WriteWith([&](CIGSFile& f) {
        return f.WritePoint(CVertex(1, 2, 3), 0) && f.WriteTransformation(matrix) && f.WritePolylinePath(path) &&
               f.WriteCentreMarkSymbol(CVertex(1, 1, 0)) && f.WriteCrossSubfigure();
    });
    ASSERT_EQ(Types(e), (std::vector<int>{116, 124, 112, 110, 110, 110, 228, 110, 110, 110, 308}));
    EXPECT_EQ(e[0].params, (std::vector<std::string>{"116", "1.", "2.", "3.", "0"}));
    ExpectReals(e[1], 1, {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7});
    EXPECT_EQ(e[2].status, 30500);
    // The path is a linear spline in two dimensions with one segment over [0, 1]. Its x is 0 + 2 s
    // and its y is 0 + 1 s, and the terminal values repeat the end point (2, 1) and the slope (2,
    // 1).
    ExpectReals(e[2], 1, {1, 0, 2, 1, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0});
    ExpectReals(e[3], 1, {0.5, 1, 0, 1.5, 1, 0});
    EXPECT_EQ(e[6].params, (std::vector<std::string>{"228", "0", "3", "7", "9", "11", "0"}));
    ExpectReals(e[8], 1, {0, 0, 0, 0, -0.5, 0});
    EXPECT_EQ(e[10].status, 200);
    EXPECT_EQ(e[10].params, (std::vector<std::string>{"308", "0", "5HCROSS", "3", "15", "17", "19"}));
}

// Unlike the record tests, the references here are real numbers of entities in the file, so DRAW
// can follow them from the drawing to the view, the notes and the properties.
TEST_F(IgesWriteDrawingTest, DrawReadsAWholeSheet)
{
    CBox2D box;
    box.xmin = 0;
    box.ymin = 0;
    box.xmax = 420;
    box.ymax = 297;
    CBemText text(CVertex(10, 10, 0), 8, 0.0, "NOTE");
    CBemHorz horz(CVertex(0, 0, 0), CVertex(50, 0, 0), CVertex(20, 20, 0));
    CBemVert vert(CVertex(0, 0, 0), CVertex(0, 40, 0), CVertex(-20, 20, 0));
    CBemRadius radius(CVertex(10, 0, 0), CVertex(30, 10, 0), CVertex(0, 0, 0));
    CBemGuideText guide;
    guide.m_strText = "GUIDE";
    guide.m_pPoints = std::make_unique<CVertexArray>();
    guide.m_pPoints->Add(CVertex(0, 0, 0));
    guide.m_pPoints->Add(CVertex(20, 20, 0));
    CBemWinkel angle;
    angle.m_pt[0] = CVertex(0, 10, 0);
    angle.m_pt[1] = CVertex(0, 20, 0);
    angle.m_pt[2] = CVertex(10, 0, 0);
    angle.m_pt[3] = CVertex(20, 0, 0);
    angle.m_pt[4] = CVertex(6, 8, 0);
    angle.m_strValue = "90";
    CBem* annotations[] = {&text, &horz, &vert, &radius, &guide, &angle};
    WriteWith([&](CIGSFile& f) {
        if (!f.WriteView(1, 1.0, box, "MAIN"))
            return false;
        // The number must be read before the next write: WriteView ends with the view itself,
        // after its planes and name.
        const int view = f.GetCurrentEntity();
        const CEdge edge(CVertex(0, 0, 0), CVertex(10, 0, 0));
        if (!f.WriteLineEntity(edge))
            return false;
        const int member = f.GetCurrentEntity();
        if (!f.WriteSubfigure("PART", 1, &member))
            return false;
        if (!f.WriteSubfigureInstance(f.GetCurrentEntity(), CVertex(5, 5, 0), 1.0))
            return false;
        CVertexArray square;
        for (const CVertex& p :
             {CVertex(0, 0, 0), CVertex(10, 0, 0), CVertex(10, 10, 0), CVertex(0, 10, 0), CVertex(0, 0, 0)})
            square.Add(p);
        if (!f.WriteCopiousData(IGES_COPIOUS_XY, 63, square) ||
            !f.WriteSectionedArea(f.GetCurrentEntity(), 0.785398, 2.5) || !f.WriteCentreCross(CVertex(1, 1, 0)))
            return false;
        std::vector<int> notes;
        for (CBem* bem : annotations) {
            if (!f.WriteAnnotation(*bem, 1.0))
                return false;
            // WriteAnnotation leaves the number of the finished annotation here, which the drawing
            // needs instead of the numbers of its parts.
            notes.push_back(bem->m_nIgesEntity);
        }
        if (!f.WriteDrawingSize(16, box))
            return false;
        int properties[3] = {f.GetCurrentEntity(), 0, 0};
        if (!f.WriteProperty(17, "MM"))
            return false;
        properties[1] = f.GetCurrentEntity();
        if (!f.WriteProperty(15, "SHEET"))
            return false;
        properties[2] = f.GetCurrentEntity();
        return f.WriteDrawing({view}, {CVertex(0, 0, 0)}, notes, properties);
    });
    const std::string path = folder.Path("sheet.igs");
    const std::string out = RunDraw("pload XDE\nxnorm iges\nxload " + path + "\ndata c\n", folder);
    EXPECT_EQ(out.find("Failure"), std::string::npos) << out;
    EXPECT_EQ(out.find("not available"), std::string::npos) << out;
    EXPECT_TRUE(DrawLines(out, "F:").empty()) << out;
    // One known warning about the version flag is accepted, and another warning fails the test.
    for (const std::string& w : DrawLines(out, "W:"))
        EXPECT_NE(w.find("Version Flag parameter is incorrect"), std::string::npos) << w;
}
