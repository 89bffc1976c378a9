// Sheet settings records: defaults, the paper table, the lookup tables, the
// description of a stored layout, the archive layouts of the three records
// and their profile defaults.
#include <gtest/gtest.h>

#include "CDrawingSetting.h"
#include "CInterfaceSettings.h"
#include "CSheetEntry.h"
#include "CTitleBlock.h"
#include "LineClasses.h"
#include "SheetsTestSupport.h"
#include "platform/CTime.h"
#include "platform/GdiObjects.h"
#include "platform/Profile.h"
#include "platform/TempFile.h"

#include <cstdio>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

using namespace sheets_test;

// GoogleTest builds a new fixture for each test, so the strings are loaded again before every body
// and m_state lives exactly as long as one test. The tests switch the static archive mode and
// g_FileVersion in mid-body and do not put them back themselves, so a new test that touches either
// one belongs on this fixture.
class SheetSettings : public testing::Test {
protected:
    void SetUp() override { LoadEnglishPack(); }
    ArchiveStateScope m_state;
};

std::string SettingText(UINT id) { return AfxLoadString(id).std(); }

TEST_F(SheetSettings, DrawingSettingDefaultsAndCopies)
{
    CDrawingSetting s;
    EXPECT_EQ(s.Name, CString("Drawing Setting"));
    EXPECT_EQ(s.Description, CString("A1 - 840x594, Landscape"));
    EXPECT_EQ(s.PaperFormat, 4);
    EXPECT_EQ(s.Landscape, 1);
    EXPECT_EQ(s.PaperWidth, 840.0);
    EXPECT_EQ(s.PaperHeight, 594.0);
    // Two of the fourteen flags start off: indexes 7 and 13.
    EXPECT_EQ(s.ShowElement, (std::array<BYTE, 14>{1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(s.Scale, (std::array<double, 3>{0.5, 0.5, 0.5}));
    EXPECT_EQ(s.Distance, (std::array<double, 6>{7, 5, 5, 5, 10, 10}));
    EXPECT_EQ(s.LineWidth, (std::array<double, 4>{0.4, 0.25, 0.15, 0.2}));
    EXPECT_EQ(s.HatchOn, (std::array<BYTE, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(s.HatchAngle, (std::array<double, 5>{45, 45, 45, 45, 45}));
    EXPECT_EQ(s.HatchSpacing, (std::array<double, 5>{15, 15, 10, 10, 10}));
    EXPECT_EQ(s.FrameFlags, (std::array<BYTE, 6>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(s.TextHeight, (std::array<double, 5>{2.5, 5.0, 4.5, 7.2, 2.5}));
    EXPECT_EQ(s.CentreMarks, 1);

    // Copies carry every field, the texts included.
    s.Name = "Mine";
    // The last hatch entry and the last member checked above are changed, so a copy that stops
    // short of the end differs from its source.
    s.HatchSpacing[4] = 3.5;
    s.CentreMarks = 0;
    // The database layout stores the name and description as well as the body. In the document
    // layout both sides would lack the texts, and a copy that dropped the name would still compare
    // equal.
    CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DATABASE);
    const CDrawingSetting copy(s);
    CDrawingSetting assigned;
    assigned = s;
    EXPECT_EQ(StoreRecord(const_cast<CDrawingSetting&>(copy)), StoreRecord(s));
    EXPECT_EQ(StoreRecord(assigned), StoreRecord(s));
}

// Checks the table in both orientations, its edges, and how UpdatePaperSize applies it to a
// record.
TEST_F(SheetSettings, PaperTable)
{
    // Sizes are held as short and long side, because the orientation argument decides which of
    // them is the width.
    struct Row {
        int code;
        double shortSide;
        double longSide;
        const char* name;
    };
    const Row rows[] = {
        {0, 0, 0, "Custom Size"},
        {1, 210, 297, "ISO A4 210 x 297 mm"},
        {4, 594, 840, "ISO A1 594 x 840 mm"},
        {13, 184.1, 266.7, "Inch 7.25 x 10.5 - Executive"},
        {21, 279.4, 431.8, "Inch 11 x 17 - B  Ledger"},
        {31, 1016, 1397, "Inch 40 x 55 - K size sheet"},
    };
    // With orientation 1 the long side is the width: code 4 gives 840 x 594. With 0 the sides swap
    // and the same code gives 594 x 840.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(PaperFormatWidth(r.code, 1), r.longSide);
        EXPECT_EQ(PaperFormatHeight(r.code, 1), r.shortSide);
        EXPECT_EQ(PaperFormatWidth(r.code, 0), r.shortSide);
        EXPECT_EQ(PaperFormatHeight(r.code, 0), r.longSide);
        EXPECT_EQ(AfxLoadString(PaperFormatNameId(r.code)), CString(r.name));
    }
    // Codes on either side of 0 to 31 must give size 0 and name id 0 instead of reading outside
    // the table. 255 is the largest value a stored code byte can have.
    for (const int code : {-1, 32, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(PaperFormatWidth(code, 1), 0.0);
        EXPECT_EQ(PaperFormatHeight(code, 0), 0.0);
        EXPECT_EQ(PaperFormatNameId(code), 0u);
    }

    // Every name of the combo box is in the pack.
    for (int code = 0; code <= PAPER_FORMAT_LAST; ++code)
        EXPECT_FALSE(AfxLoadString(PaperFormatNameId(code)).IsEmpty()) << code;

    CDrawingSetting s;
    s.PaperFormat = 2;
    s.Landscape = 0;
    s.UpdatePaperSize();
    EXPECT_EQ(s.PaperWidth, 297.0);
    EXPECT_EQ(s.PaperHeight, 420.0);
    // The custom code has no size of its own, so UpdatePaperSize must leave the record's numbers
    // alone: the width stays at the 123 just set and the height at the 420 left by code 2.
    s.PaperFormat = PAPER_FORMAT_CUSTOM;
    s.PaperWidth = 123.0;
    s.UpdatePaperSize();
    EXPECT_EQ(s.PaperWidth, 123.0);
    EXPECT_EQ(s.PaperHeight, 420.0);
    // 32 is the first code past the table. Unlike a custom code set on purpose, it loses its size:
    // the code becomes custom and 123 x 420 becomes 0 x 0.
    s.PaperFormat = 32;
    s.UpdatePaperSize();
    EXPECT_EQ(s.PaperFormat, PAPER_FORMAT_CUSTOM);
    EXPECT_EQ(s.PaperWidth, 0.0);
    EXPECT_EQ(s.PaperHeight, 0.0);
}

// The stream's default format drops trailing zeros, so 2.0 prints as "2" and 0.15 as "0.15". The
// expected texts in the case table rely on this.
std::string Show(double v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

// Runs the lookups and FormatDescription through one table of text results. The inputs differ from
// entry to entry, so each result shows which array entry was picked.
TEST_F(SheetSettings, LookupTablesAndDescription)
{
    CDrawingSetting s;
    // Each scale, hatch angle, spacing and colour below is unique within its group. A lookup that
    // reads the neighbouring entry therefore gives a visibly wrong number. The line widths keep
    // their defaults.
    s.Scale = {2, 3, 4};
    s.HatchOn = {1, 0, 1, 0, 1};
    s.HatchAngle = {30, 40, 50, 60, 70};
    s.HatchSpacing = {1, 2, 3, 4, 5};
    CInterfaceSettings iface;
    iface.Byte(IFACE_COLOUR_THICK) = 11;
    iface.Byte(IFACE_COLOUR_THIN) = 12;
    iface.Byte(IFACE_COLOUR_HIDDEN) = 13;
    iface.Byte(IFACE_COLOUR_CENTRE) = 14;

    auto lineStyle = [&](UINT style) {
        // The outputs start at -1, a value no case expects, so a lookup that returns without
        // setting them shows up in the text.
        int pen = -1;
        double width = -1;
        s.GetLineStyle(style, pen, width);
        return std::to_string(pen) + " " + Show(width);
    };
    auto hatch = [&](int kind) {
        // 9 is neither on nor off, so a flag that GetHatch leaves unset cannot pass for a real
        // answer.
        BYTE on = 9;
        double angle = -1;
        double spacing = -1;
        s.GetHatch(kind, on, angle, spacing);
        return std::to_string(on) + " " + Show(angle) + " " + Show(spacing);
    };
    auto colour = [&](UINT style) { return std::to_string(iface.ColorOfStyle(style)); };
    const std::string solid = std::to_string(PS_SOLID) + " ";
    const std::string dashDot = std::to_string(PS_DASHDOT) + " ";
    const std::string dotted = std::to_string(PS_DOT) + " ";

    // A separate record with default values is described here, since the scales and hatches of s
    // were changed above.
    CDrawingSetting described;
    described.FormatDescription();
    // The expected text is put together from the same string resources that the description uses,
    // so only the order, the separators and the number format are fixed here. Each further entry
    // begins with CR LF and a space.
    std::string description = SettingText(12630) + " 840x594";
    description += "\r\n " + SettingText(12631) + ": 1";
    for (const UINT id : {12517u, 12518u, 12519u, 12520u, 12521u})
        description += "\r\n " + SettingText(id) + ": 1";
    // Numbers appear with two decimals, so 0.5 is expected as "0.50". The four line widths below
    // follow the order of the LineWidth array while their string ids count down from 12923 to
    // 12920.
    description += "\r\n " + SettingText(12641) + ": 0.50\r\n " + SettingText(12642) + ": 0.50";
    description += "\r\n " + SettingText(12923) + ": 0.40\r\n " + SettingText(12922) + ": 0.25";
    description += "\r\n " + SettingText(12921) + ": 0.15\r\n " + SettingText(12920) + ": 0.20";

    // The call is kept as a function and made only inside the loop, so a failure is reported under
    // its own trace text.
    struct Case {
        const char* what;
        std::function<std::string()> got;
        std::string want;
    };
    // Paper sizes match within a tolerance: 297.09 still finds code 1 and 297.11 does not. The
    // orientation must fit too, so 210 x 297 as landscape gives 0. Styles are bit sets with an
    // order of precedence: 0x01 wins in 0x4B, 0x40 beats 0x08 in 0x48, and 0x08 beats 0x02 in
    // 0x0A. Kinds without an entry of their own get scale 1 or the hatch "0 45 10", and a style
    // with none of the known bits gets a solid pen of width 0 and colour 0.
    const Case cases[] = {
        {"FindPaperFormat(297.05, 209.95, 1)", [] { return std::to_string(FindPaperFormat(297.05, 209.95, 1)); }, "1"},
        {"FindPaperFormat(300, 210, 1)", [] { return std::to_string(FindPaperFormat(300, 210, 1)); }, "0"},
        {"FindPaperFormat(297.09, 210, 1)", [] { return std::to_string(FindPaperFormat(297.09, 210, 1)); }, "1"},
        {"FindPaperFormat(297.11, 210, 1)", [] { return std::to_string(FindPaperFormat(297.11, 210, 1)); }, "0"},
        {"FindPaperFormat(210, 297, 0)", [] { return std::to_string(FindPaperFormat(210, 297, 0)); }, "1"},
        {"FindPaperFormat(210, 297, 1)", [] { return std::to_string(FindPaperFormat(210, 297, 1)); }, "0"},
        {"FindPaperFormat(215.9, 279.4, 0)", [] { return std::to_string(FindPaperFormat(215.9, 279.4, 0)); }, "14"},
        {"FindPaperFormat(1397, 1016, 1)", [] { return std::to_string(FindPaperFormat(1397, 1016, 1)); }, "31"},
        {"GetScale(5)", [&] { return Show(s.GetScale(5)); }, "1"},
        {"GetScale(9)", [&] { return Show(s.GetScale(9)); }, "1"},
        {"GetScale(23)", [&] { return Show(s.GetScale(23)); }, "1"},
        {"GetScale(-1)", [&] { return Show(s.GetScale(-1)); }, "1"},
        {"GetScale(0)", [&] { return Show(s.GetScale(0)); }, "2"},
        {"GetScale(13)", [&] { return Show(s.GetScale(13)); }, "2"},
        {"GetScale(14)", [&] { return Show(s.GetScale(14)); }, "2"},
        {"GetScale(4)", [&] { return Show(s.GetScale(4)); }, "3"},
        {"GetScale(1)", [&] { return Show(s.GetScale(1)); }, "4"},
        {"GetScale(3)", [&] { return Show(s.GetScale(3)); }, "4"},
        {"GetScale(17)", [&] { return Show(s.GetScale(17)); }, "4"},
        {"GetScale(22)", [&] { return Show(s.GetScale(22)); }, "4"},
        {"GetScale(16)", [&] { return Show(s.GetScale(16)); }, "1"},
        {"GetLineStyle(0x0A)", [&] { return lineStyle(0x0A); }, dashDot + "0.15"},
        {"GetLineStyle(0x01)", [&] { return lineStyle(0x01); }, solid + "0.4"},
        {"GetLineStyle(0x4B)", [&] { return lineStyle(0x4B); }, solid + "0.4"},
        {"GetLineStyle(0x04)", [&] { return lineStyle(0x04); }, solid + "0.25"},
        {"GetLineStyle(0x20)", [&] { return lineStyle(0x20); }, solid + "0.25"},
        {"GetLineStyle(0x48)", [&] { return lineStyle(0x48); }, solid + "0.25"},
        {"GetLineStyle(0x08)", [&] { return lineStyle(0x08); }, dashDot + "0.15"},
        {"GetLineStyle(0x02)", [&] { return lineStyle(0x02); }, dotted + "0.25"},
        {"GetLineStyle(0x00)", [&] { return lineStyle(0x00); }, solid + "0"},
        {"GetLineStyle(0x10)", [&] { return lineStyle(0x10); }, solid + "0"},
        {"GetHatch(9)", [&] { return hatch(9); }, "0 45 10"},
        {"GetHatch(5)", [&] { return hatch(5); }, "0 45 10"},
        {"GetHatch(0)", [&] { return hatch(0); }, "1 30 1"},
        {"GetHatch(14)", [&] { return hatch(14); }, "1 30 1"},
        {"GetHatch(4)", [&] { return hatch(4); }, "0 40 2"},
        {"GetHatch(20)", [&] { return hatch(20); }, "1 50 3"},
        {"GetHatch(2)", [&] { return hatch(2); }, "0 60 4"},
        {"GetHatch(21)", [&] { return hatch(21); }, "0 60 4"},
        {"GetHatch(19)", [&] { return hatch(19); }, "1 70 5"},
        {"ColorOfStyle(0x0A)", [&] { return colour(0x0A); }, "14"},
        {"ColorOfStyle(0x01)", [&] { return colour(0x01); }, "11"},
        {"ColorOfStyle(0x4B)", [&] { return colour(0x4B); }, "11"},
        {"ColorOfStyle(0x40)", [&] { return colour(0x40); }, "12"},
        {"ColorOfStyle(0x48)", [&] { return colour(0x48); }, "12"},
        {"ColorOfStyle(0x08)", [&] { return colour(0x08); }, "14"},
        {"ColorOfStyle(0x02)", [&] { return colour(0x02); }, "13"},
        {"ColorOfStyle(0x10)", [&] { return colour(0x10); }, "0"},
        {"FormatDescription: name", [&] { return described.Name.std(); }, SettingText(12630) + " 840x594"},
        {"FormatDescription: description", [&] { return described.Description.std(); }, description},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got(), c.want);
    }
}

// Stores one record in both layouts, compares the bytes with a hand-built expectation, and reads
// them back into fresh records.
TEST_F(SheetSettings, DrawingSettingArchiveLayouts)
{
    CDrawingSetting s;
    s.Name = "Sheet A3";
    s.Description = "two\r\nlines";
    s.PaperFormat = 2;
    s.PaperWidth = 420;
    s.PaperHeight = 297;
    // Several changes are made to the last element of an array, where a loop that ends too early
    // would lose them.
    s.ShowElement[13] = 1;
    s.Distance[5] = 12.5;
    s.HatchAngle[0] = 30;
    s.HatchSpacing[4] = 7;
    s.TextHeight[4] = 3.5;
    s.CentreMarks = 0;

    const Bytes body = DrawingBody(s);
    // This one is an assertion because the later comparisons are pointless with a body of the
    // wrong length. The literal 268 below also pins the constant itself, since changing it would
    // break stored data.
    ASSERT_EQ(body.size(), size_t(DRAWING_SETTING_BODY_SIZE));
    EXPECT_EQ(body.size(), 268u);

    // Document layout: the body alone; name and description stay behind.
    const Bytes document = StoreRecord(s);
    EXPECT_EQ(document, body);
    CDrawingSetting read;
    LoadRecord(read, document);
    // The stored record was called "Sheet A3", so finding the default texts here shows that the
    // document layout carries neither string.
    EXPECT_EQ(read.Name, CString("Drawing Setting"));
    EXPECT_EQ(read.Description, CString("A1 - 840x594, Landscape"));
    EXPECT_EQ(DrawingBody(read), body);

    // Database layout: int32 1, the two strings, the body.
    CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DATABASE);
    Bytes expected;
    // The prefix is built by the test support and not by the class, so a mistake made in both
    // storing and loading cannot cancel itself out.
    PutDatabasePrefix(expected, "Sheet A3", "two\r\nlines");
    Append(expected, body);
    const Bytes database = StoreRecord(s);
    EXPECT_EQ(database, expected);
    // Each short string is one length byte plus its characters: 8 for the name and 10 for the
    // description, with CR and LF counted. The total is 4 + 9 + 11 + 268 = 292 bytes.
    EXPECT_EQ(database.size(), 4 + (1 + 8) + (1 + 10) + 268u);
    CDrawingSetting fromDatabase;
    LoadRecord(fromDatabase, database);
    EXPECT_EQ(fromDatabase.Name, s.Name);
    EXPECT_EQ(fromDatabase.Description, s.Description);
    EXPECT_EQ(DrawingBody(fromDatabase), body);

    // A record cut short raises and leaves the target as it was.
    CDrawingSetting target;
    // Only the final byte is missing, so nearly every field could be read before the error. A
    // loader that wrote straight into the target would already have replaced the name by then.
    EXPECT_THROW(LoadRecord(target, Bytes(database.begin(), database.end() - 1)), CArchiveException);
    EXPECT_EQ(target.Name, CString("Drawing Setting"));
    EXPECT_EQ(DrawingBody(target), DrawingBody(CDrawingSetting()));
}

// The older paper block of documents before version 276: the paper code
// from 0 and the orientation, no size.
Bytes OldLayoutBody(BYTE code, BYTE landscape)
{
    // The paper block of the current body takes 18 bytes: one for the code, one for the
    // orientation and two doubles of 8. The old layout has just the first two, so everything from
    // offset 18 on is appended and the old body is 252 bytes long.
    const Bytes current = DrawingBody(CDrawingSetting());
    Bytes old = {code, landscape};
    old.insert(old.end(), current.begin() + 18, current.end());
    return old;
}

// Covers the version switch at 276 from both sides, and paper codes that the table does not hold.
TEST_F(SheetSettings, OlderDocumentsAndPaperCodesAboveTheTable)
{
    // 275 is the last version with the short paper block. The loader takes the version from this
    // global, as the bytes themselves do not tell the layouts apart.
    g_FileVersion = 275;
    struct Case {
        BYTE code;
        BYTE landscape;
        int format;
        double width;
        double height;
    };
    // Old codes count from 0, so loading adds one: 3 becomes 4 and, in landscape, 840 x 594. 30
    // becomes 31, the last valid code. 255 becomes 256, which would wrap to 0 in a byte and look
    // like a deliberate custom size. The expected 0 x 0 shows that it is treated as out of range.
    const Case cases[] = {
        {3, 1, 4, 840, 594},
        {3, 0, 4, 594, 840},
        {0, 0, 1, 210, 297},
        {30, 1, 31, 1397, 1016},
        {31, 1, 0, 0, 0},  // code 32: above the table
        {255, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        CDrawingSetting s;
        // The stored body has 1 here. Clearing the flag in the target makes the check below prove
        // that reading went on at the right offset after the shorter paper block.
        s.ShowElement[0] = 0;
        LoadRecord(s, OldLayoutBody(c.code, c.landscape));
        EXPECT_EQ(s.PaperFormat, c.format);
        EXPECT_EQ(s.Landscape, c.landscape);
        EXPECT_EQ(s.PaperWidth, c.width);
        EXPECT_EQ(s.PaperHeight, c.height);
        EXPECT_EQ(s.ShowElement[0], 1); // the rest follows unchanged
        EXPECT_EQ(s.CentreMarks, 1);
    }

    // From version 276 on, and in the database layout whatever the version,
    // the paper block is read as written.
    CDrawingSetting custom;
    // A custom size cannot be worked out from the table, so 500 x 400 survives only if the stored
    // numbers are really read.
    custom.PaperFormat = PAPER_FORMAT_CUSTOM;
    custom.PaperWidth = 500;
    custom.PaperHeight = 400;
    const Bytes body = DrawingBody(custom);
    for (const int version : {276, 280}) {
        SCOPED_TRACE(version);
        g_FileVersion = version;
        CDrawingSetting s;
        LoadRecord(s, body);
        EXPECT_EQ(DrawingBody(s), body);
    }
    // The version is set back to the old one on purpose: the database layout must ignore it and
    // read the full 18-byte paper block.
    g_FileVersion = 275;
    CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DATABASE);
    Bytes database;
    PutDatabasePrefix(database, "n", "d");
    Append(database, body);
    CDrawingSetting s;
    LoadRecord(s, database);
    EXPECT_EQ(DrawingBody(s), body);

    // A current-layout code above 31 becomes the custom size 0 x 0.
    CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DOCUMENT);
    g_FileVersion = CURRENT_FILE_VERSION;
    Bytes above = DrawingBody(CDrawingSetting());
    // Byte 0 of the body is the paper code. The body still holds 840 x 594, and s holds 500 x 400
    // from the load before, so the zeros expected below can come from neither.
    above[0] = 32;
    LoadRecord(s, above);
    EXPECT_EQ(s.PaperFormat, PAPER_FORMAT_CUSTOM);
    EXPECT_EQ(s.PaperWidth, 0.0);
    EXPECT_EQ(s.PaperHeight, 0.0);
}

TEST_F(SheetSettings, TitleBlockAndInterfaceSettings)
{
    // The constructor fills in the current date. Taking the time before and after it lets the
    // check accept either date, so the test does not fail when midnight falls in between.
    const CTime before = CTime::GetCurrentTime();
    CTitleBlock block;
    const CTime after = CTime::GetCurrentTime();
    EXPECT_EQ(block.LargeBlock, 1);
    EXPECT_EQ(block.WideBlock, 1);
    EXPECT_EQ(block.LargeGrid, 0);
    EXPECT_EQ(block.Language, 0);
    const char* defaults[] = {"Painter", "Title1",   "Title2",   "Company1", "Company2",   "Number",
                              "Page",    "change for", "change by", "Useage",   "DIN 7168",   "DIN 1302",
                              "1:1",     "Weight",   "56NiCrMoV7", "Part",    "Die number"};
    // The loop stops before Date, whose text depends on the clock and is checked separately.
    for (int i = 0; i < CTitleBlock::Date; ++i)
        EXPECT_EQ(block.Texts[size_t(i)], CString(defaults[i])) << i;
    EXPECT_FALSE(block.Texts[CTitleBlock::Date].IsEmpty());
    EXPECT_TRUE(block.Texts[CTitleBlock::Date] == before.Format(IDS_DATE_FORMAT)
                || block.Texts[CTitleBlock::Date] == after.Format(IDS_DATE_FORMAT));

    // Four bytes, then the eighteen strings, the date included.
    block.Language = TITLE_LANGUAGE_FRENCH;
    // A fixed text replaces today's date, which makes the expected bytes the same on every run.
    block.Texts[CTitleBlock::Date] = "2024-02-29";
    block.Texts[CTitleBlock::Material] = "St 52";
    Bytes expected = {1, 1, 0, 2};
    for (const CString& t : block.Texts)
        PutString(expected, t);
    EXPECT_EQ(StoreRecord(block), expected);
    CTitleBlock read;
    LoadRecord(read, expected);
    EXPECT_EQ(read.Language, 2);
    // The date is compared as well: loading from an archive replaces the one set by the
    // constructor, whereas LoadDefaults leaves it alone.
    EXPECT_EQ(read.Texts, block.Texts);

    // Interface settings: 60 bytes in their order.
    CInterfaceSettings iface;
    Bytes bytes(60, 0);
    bytes[1] = 1;
    const BYTE colours[] = {8, 5, 7, 7, 7, 5, 5, 2, 6};
    // The nine colours fill bytes 20 to 28. The colour map is the 20 bytes from 20 to 39, so its
    // last eleven entries stay 0.
    std::copy(std::begin(colours), std::end(colours), bytes.begin() + 20);
    bytes[40] = 1;
    bytes[41] = 8;
    EXPECT_EQ(StoreRecord(iface), bytes);
    EXPECT_EQ(Bytes(iface.ColorMap(), iface.ColorMap() + 20), Bytes(bytes.begin() + 20, bytes.begin() + 40));
    // 59 is the last byte of the record and 2 is the decimal point flag, both 0 by default.
    // Setting them shows that loading reaches the end and keeps the positions.
    bytes[59] = 4;
    bytes[2] = 1;
    LoadRecord(iface, bytes);
    EXPECT_EQ(iface.Byte(59), 4);
    EXPECT_EQ(iface.Byte(IFACE_DECIMAL_POINT), 1);
    CInterfaceSettings target;
    // Byte 2 of the short data differs from its default, so a partial load would show in the
    // comparison that follows.
    EXPECT_THROW(LoadRecord(target, Bytes(bytes.begin(), bytes.end() - 1)), CArchiveException);
    EXPECT_EQ(target.Bytes, CInterfaceSettings().Bytes);

    CSheetEntry entry;
    EXPECT_EQ(entry.Template, nullptr);
    EXPECT_EQ(entry.Reserved, 0);
}

// An empty profile affects the records differently: the title block is reset to fixed values,
// while the other two records are left as they are.
TEST_F(SheetSettings, EmptyProfileGivesAnEmptyEnglishTitleBlock)
{
    CProfile empty;
    CTitleBlock block;
    // Kept for comparison, because LoadDefaults must not touch the date set at construction.
    const CString date = block.Texts[CTitleBlock::Date];
    block.LoadDefaults(empty);
    EXPECT_EQ(block.LargeBlock, 1);
    EXPECT_EQ(block.WideBlock, 1);
    // The constructor sets this flag to 0, so the 1 comes from the fallback in LoadDefaults. The
    // texts change likewise, from sample entries such as "Painter" to empty.
    EXPECT_EQ(block.LargeGrid, 1);
    EXPECT_EQ(block.Language, TITLE_LANGUAGE_ENGLISH);
    for (int i = 0; i < CTitleBlock::Date; ++i)
        EXPECT_TRUE(block.Texts[size_t(i)].IsEmpty()) << i;
    EXPECT_EQ(block.Texts[CTitleBlock::Date], date);

    // The other two keep their values where the profile has none.
    CDrawingSetting s;
    // 0.25 differs from the default 0.5, so the check can tell a kept value from one that was
    // reset.
    s.Scale[1] = 0.25;
    s.LoadDefaults(empty);
    EXPECT_EQ(DrawingBody(s), [] {
        CDrawingSetting expected;
        expected.Scale[1] = 0.25;
        return DrawingBody(expected);
    }());
    CInterfaceSettings iface;
    iface.Byte(IFACE_TEXT_FONT) = 3;
    iface.LoadDefaults(empty);
    EXPECT_EQ(iface.Byte(IFACE_TEXT_FONT), 3);
}

// Values unlike every default, so that a value that was not saved or not
// loaded shows.
void Change(CDrawingSetting& s, CTitleBlock& b, CInterfaceSettings& i)
{
    s.PaperFormat = 2;
    s.Landscape = 0;
    s.PaperWidth = 1.0; // replaced by the paper format's size on loading
    s.PaperHeight = 2.0;
    for (size_t k = 0; k < s.ShowElement.size(); ++k)
        s.ShowElement[k] = BYTE(k % 2);
    s.Scale = {0.125, 0.75, 0.65};
    s.Distance = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    s.LineWidth = {0.7, 0.35, 0.18, 0.13};
    s.HatchOn = {0, 1, 0, 1, 0};
    s.HatchAngle = {0, 30, 60, 90, 135.25};
    s.HatchSpacing = {1, 2, 3, 4, 2.75};
    s.FrameFlags = {0, 1, 0, 1, 0, 1};
    s.TextHeight = {1.8, 3.5, 5, 7, 10};
    s.CentreMarks = 0;

    b.LargeBlock = 0;
    b.WideBlock = 0;
    b.LargeGrid = 0;
    b.Language = TITLE_LANGUAGE_CHINESE;
    // The quotes and the two-byte UTF-8 letter test whether the profile file gives back text that
    // needs escaping or is not plain ASCII. The number makes each entry unique, so swapped entries
    // are noticed.
    for (int k = 0; k < CTitleBlock::Date; ++k)
        b.Texts[size_t(k)].Format("entry %d \"quoted\" \xC3\xA4", k);

    // Every byte gets its own value, and the largest, 100 + 59 = 159, still fits. A byte saved
    // under the wrong name can be traced by its number.
    for (int k = 0; k < INTERFACE_BYTE_COUNT; ++k)
        i.Byte(k) = BYTE(100 + k);
}

// Saves all three records to a file in this process and loads them in a child, so the values can
// only match if they went through the file.
TEST_F(SheetSettings, ProfileDefaultsSurviveASecondProcess)
{
    // The process id keeps test runs at the same time from sharing a file. A leftover of the same
    // name is removed first, since old entries would upset the counts below.
    const std::string path = (GetTempFolder() + "/sheet_settings_" + std::to_string(::getpid()) + ".ini").std();
    std::remove(path.c_str());
    CDrawingSetting s;
    CTitleBlock b;
    CInterfaceSettings i;
    Change(s, b, i);
    {
        CProfile profile;
        profile.SetFilePath(path.c_str());
        s.SaveDefaults(profile);
        b.SaveDefaults(profile);
        i.SaveDefaults(profile);
        // Entries by their texts; doubles as "%.13G" text.
        EXPECT_EQ(profile.GetProfileInt("Drawing Layout", "Paper Format", 0), 2u);
        EXPECT_EQ(profile.GetProfileString("Drawing Layout", "Scale Cross-Sections"), CString("0.65"));
        EXPECT_EQ(profile.GetProfileString("Title Block", "Material"), b.Texts[CTitleBlock::Material]);
        // REG_NONE means that there is no such entry: the date is not saved.
        EXPECT_EQ(profile.GetValueType("Title Block", "Date"), REG_NONE);
        // The text font is byte 41, so Change gave it 100 + 41 = 141.
        EXPECT_EQ(profile.GetProfileInt("Exchange Interface", "Text Font", 0), 141u);
        EXPECT_EQ(profile.GetEntryNames("Exchange Interface").size(), 14u);
        EXPECT_EQ(profile.GetEntryNames("Drawing Layout").size(), 58u);
        // 21 entries are the four settings and the seventeen texts without the date.
        EXPECT_EQ(profile.GetEntryNames("Title Block").size(), 21u);
    }

    // What the second process should find: the saved values, the paper size
    // from the format; of the interface settings only the bytes that the
    // profile keeps (not 2, 43, 44 nor the reserved ones).
    CDrawingSetting wantLayout(s);
    // Format 2 in portrait is 297 x 420, which takes the place of the 1 x 2 set by Change.
    wantLayout.PaperWidth = 297;
    wantLayout.PaperHeight = 420;
    CInterfaceSettings wantIface;
    // These are the 14 entries counted above. The other 46 bytes of wantIface keep their
    // constructor values, which is what a fresh record in the child should still have after
    // loading.
    for (const int k : {0, 1, 20, 21, 22, 23, 24, 25, 26, 27, 28, 40, 41, 42})
        wantIface.Byte(k) = i.Byte(k);
    const Bytes wantLayoutBody = DrawingBody(wantLayout);

    // The block runs in a child process and passes only if that ends with exit code 0. The empty
    // pattern accepts whatever was printed. Test expectations that fail in the child would not
    // reach the parent, so it counts differences and reports them by its exit code.
    EXPECT_EXIT(
        {
            CProfile profile;
            profile.SetFilePath(path.c_str());
            CDrawingSetting layout;
            CTitleBlock block;
            CInterfaceSettings iface;
            const CString date = block.Texts[CTitleBlock::Date];
            layout.LoadDefaults(profile);
            block.LoadDefaults(profile);
            iface.LoadDefaults(profile);
            int wrong = 0;
            if (DrawingBody(layout) != wantLayoutBody) {
                std::fprintf(stderr, "drawing layout differs\n");
                // At most 80 differences can add up: one each for the layout, the title block
                // settings and the date, 17 texts and 60 bytes. That stays below 256, where an
                // exit code would wrap round to 0 and look like success.
                ++wrong;
            }
            if (block.LargeBlock != b.LargeBlock || block.WideBlock != b.WideBlock || block.LargeGrid != b.LargeGrid
                || block.Language != b.Language) {
                std::fprintf(stderr, "title block bytes differ\n");
                ++wrong;
            }
            for (int k = 0; k < CTitleBlock::Date; ++k)
                if (block.Texts[size_t(k)] != b.Texts[size_t(k)]) {
                    std::fprintf(stderr, "title block entry %d differs\n", k);
                    ++wrong;
                }
            if (block.Texts[CTitleBlock::Date] != date) {
                // The child compares with the date its own block had before loading, not with the
                // parent's, which may be a day older.
                std::fprintf(stderr, "the date was loaded\n");
                ++wrong;
            }
            for (int k = 0; k < INTERFACE_BYTE_COUNT; ++k)
                if (iface.Byte(k) != wantIface.Byte(k)) {
                    std::fprintf(stderr, "interface byte %d differs\n", k);
                    ++wrong;
                }
            std::exit(wrong);
        },
        testing::ExitedWithCode(0), "");
    // Only the parent gets here, after the child has ended, so the file is not removed while it is
    // still being read.
    std::remove(path.c_str());
}

} // namespace
