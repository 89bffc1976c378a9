// Colour schemes in the profile and the colour choice of the drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "QapDocTestSupport.h"
#include "platform/Profile.h"
#include "viewer/model/CColorSetup.h"
#include "viewer/model/ObjectColor.h"

using namespace qap;
using namespace qaptest;

namespace {

// Builds the bytes of a stored scheme value: the name, its terminating zero (the + 1) and then the
// record, so "Mine" with a 78-byte record gives 83 bytes.
std::vector<BYTE> StoredValue(const char* name, const std::vector<BYTE>& record)
{
    std::vector<BYTE> v(name, name + std::strlen(name) + 1);
    v.insert(v.end(), record.begin(), record.end());
    return v;
}

// Checks that the configuration holds exactly the two built-in schemes, in order, each named as
// the default of its own column. A failed ASSERT leaves this helper only, not the test that called
// it.
void ExpectBuiltIns(const CColorConfig& config)
{
    ASSERT_EQ(config.GetCount(), 2);
    EXPECT_STREQ(config.GetNameAt(0), "Screen and Color Printer");
    EXPECT_STREQ(config.GetNameAt(1), "Monochrome Printer");
    EXPECT_STREQ(config.m_strDefault[0], "Screen and Color Printer");
    EXPECT_STREQ(config.m_strDefault[1], "Monochrome Printer");
    for (int column : {0, 1}) {
        const CColorSetup& s = config.GetSchemeAt(column);
        // Must stop here on a wrong size, since the loop below reads every index up to
        // kColorItemCount.
        ASSERT_EQ(s.GetSize(), kColorItemCount);
        for (int i = 0; i < kColorItemCount; ++i)
            EXPECT_EQ(s.GetAt(i), column ? kColorItems[i].printer : kColorItems[i].screen);
        EXPECT_EQ(s.m_nLightModel, 1);
        EXPECT_EQ(s.m_byLights, 5); // lights 0 and 2
    }
}

// A profile holding one scheme "Mine" as both defaults.
void StoreOne(CProfile& profile, const std::vector<BYTE>& record)
{
    // The result is a complete, loadable profile. The damage cases call this first and then
    // overwrite one value, so a later write replaces what is stored here.
    profile.WriteProfileInt("Color", "NumColorSetup", 1);
    const std::vector<BYTE> v = StoredValue("Mine", record);
    profile.WriteProfileBinary("Color", "ColorSetup 0", v.data(), UINT(v.size()));
    profile.WriteProfileString("Color", "ScreenDefault", "Mine");
    profile.WriteProfileString("Color", "PrinterDefault", "Mine");
}

} // namespace

TEST(ColorScheme, ItemTableAndFixedKeys)
{
    // Keys are not positions: key 9 sits at index 8, key 11 follows at index 9 because there is no
    // key 10, and key 0 comes last at index 11.
    EXPECT_EQ(ColorItemIndex(9), 8);
    EXPECT_EQ(ColorItemIndex(11), 9);
    EXPECT_EQ(ColorItemIndex(0), 11);
    EXPECT_EQ(ColorItemIndex(10), -1);
    EXPECT_STREQ(ColorItemName(7), "Wire Color Selected Geometry");
    EXPECT_STREQ(ColorItemName(10), "Unnamed");
    EXPECT_EQ(DefaultItemColor(1, false), RGB(16, 16, 128));
    EXPECT_EQ(DefaultItemColor(1, true), RGB(255, 255, 255));
    struct Case {
        int key;
        COLORREF color;
    } fixed[] = {{13, RGB(255, 0, 0)}, {14, RGB(0, 255, 0)}, {15, RGB(0, 0, 255)},
                 {16, RGB(255, 255, 255)}, {17, RGB(255, 255, 255)}, {18, RGB(0, 0, 0)}, {19, RGB(255, 255, 255)}};
    // Every item of the table gets a colour that none of the fixed keys has, so a lookup of keys
    // 13 to 19 that read the table instead would return RGB(1, 1, 1) and fail.
    CColorSetup scheme;
    scheme.FillBuiltIn(COLUMN_SCREEN);
    for (int i = 0; i < kColorItemCount; ++i)
        scheme.SetAt(i, RGB(1, 1, 1));
    for (const Case& c : fixed) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(scheme.GetColor(c.key), c.color);
    }
    float rgb[3];
    // Components are scaled from 0..255 to 0..1, so the red of key 13 gives 1.0 and 0.0 exactly.
    scheme.GetColorF(13, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.0f);
}

TEST(ColorScheme, NewAndBuiltInSchemes)
{
    // A new scheme has no colours at all until FillBuiltIn or a load gives it some, and its light
    // values differ from the built-in 1 and 5.
    CColorSetup fresh;
    EXPECT_EQ(fresh.GetSize(), 0);
    EXPECT_EQ(fresh.m_nLightModel, 0);
    EXPECT_EQ(fresh.m_byLights, 1);
    CColorConfig config;
    ExpectBuiltIns(config);
    EXPECT_FALSE(config.FindScheme(0, "nothing"));
    // A successful find also makes the scheme the default of that column, as the next check shows.
    // That is why the built-ins are checked before it.
    EXPECT_TRUE(config.FindScheme(0, "Monochrome Printer"));
    EXPECT_STREQ(config.m_strDefault[0], "Monochrome Printer");
    // Even with no schemes left, copying the default of column 1 yields a usable scheme, filled
    // from the built-in printer colours.
    config.RemoveAll();
    std::unique_ptr<CColorSetup> copy = config.CopyDefaultScheme(1);
    EXPECT_EQ(copy->GetColor(1), RGB(255, 255, 255)); // printer column
}

TEST(ColorScheme, AnEmptyProfileGivesTheTwoBuiltIns)
{
    CProfile profile;
    CColorConfig config;
    // A new configuration already holds the built-ins, so it is emptied first; otherwise the check
    // would pass even if Load did nothing.
    config.RemoveAll();
    config.Load(profile);
    ExpectBuiltIns(config);
}

TEST(ColorScheme, StoredValueIsNameZeroAndTheRecord)
{
    CProfile profile;
    CColorConfig config;
    config.Save(profile);
    std::vector<BYTE> value;
    ASSERT_TRUE(profile.GetProfileBinary("Color", "ColorSetup 1", value));
    const char* name = "Monochrome Printer";
    // The record takes 78 bytes: a header of 4, 12 entries of 6 bytes each (72), and 2 bytes for
    // the lights.
    ASSERT_EQ(value.size(), std::strlen(name) + 1 + 78);
    EXPECT_EQ(std::string(value.begin(), value.begin() + std::ptrdiff_t(std::strlen(name))), name);
    const BYTE* r = value.data() + std::strlen(name) + 1;
    EXPECT_EQ(r[-1], 0);
    // Two 16-bit numbers, low byte first: 2, then the entry count 12 (0x0C).
    EXPECT_EQ(std::vector<BYTE>(r, r + 4), (std::vector<BYTE>{0x02, 0x00, 0x0C, 0x00}));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Each entry is a 16-bit key, low byte first, followed by a 32-bit colour. Entry 1, for
        // example, starts at byte 10 of the record, with its colour at byte 12. The colour is
        // copied out with memcpy because its address need not be aligned for a DWORD.
        const BYTE* e = r + 4 + 6 * i;
        EXPECT_EQ(e[0] | (e[1] << 8), kColorItems[i].key);
        DWORD c;
        std::memcpy(&c, e + 2, 4);
        EXPECT_EQ(c, kColorItems[i].printer);
    }
    // The entries end at 4 + 12 x 6 = 76, where the light model follows, then the byte of light
    // bits.
    EXPECT_EQ(r[76], 1);
    EXPECT_EQ(r[77], 5);
    DWORD count = 0;
    ASSERT_TRUE(profile.GetDword("Color", "NumColorSetup", count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(profile.GetValueType("Color", "ScreenDefault"), REG_SZ);

    // The round trip: what Save wrote must load into an emptied configuration as the same two
    // schemes.
    CColorConfig back;
    back.RemoveAll();
    back.Load(profile);
    ExpectBuiltIns(back);
}

TEST(ColorScheme, AStoredSchemeLoadsWhole)
{
    CColorSetup mine;
    mine.FillBuiltIn(COLUMN_SCREEN);
    // SetAt takes a position and GetColor a key: position 2 holds key 3, which is the key read
    // back below.
    mine.SetAt(2, RGB(10, 20, 30));
    // Both light values differ from the built-in 1 and 5, so the check of m_byLights below cannot
    // pass on a value left over from FillBuiltIn.
    mine.m_nLightModel = 0;
    mine.m_byLights = 0x81;
    CProfile profile;
    StoreOne(profile, mine.EncodeRecord());
    CColorConfig config;
    config.Load(profile);
    // The configuration was not emptied before the load, so a count of 1 shows that loading
    // replaces the built-ins instead of adding to them.
    ASSERT_EQ(config.GetCount(), 1);
    ASSERT_NE(config.Lookup("Mine"), nullptr);
    EXPECT_EQ(config.Lookup("Mine")->GetColor(3), RGB(10, 20, 30));
    EXPECT_EQ(config.Lookup("Mine")->m_byLights, 0x81);
    EXPECT_STREQ(config.m_strDefault[1], "Mine");
}

// A profile is accepted whole or not at all: one bad value among good ones discards the stored
// scheme too, and both built-ins take its place.
TEST(ColorScheme, AnyDamageGivesBothBuiltIns)
{
    CColorSetup good;
    good.FillBuiltIn(COLUMN_SCREEN);
    const std::vector<BYTE> record = good.EncodeRecord();
    std::vector<BYTE> eleven(record.begin(), record.begin() + 4 + 11 * 6);
    eleven[2] = 11;
    std::vector<BYTE> unknownKey = record;
    // Byte 4 is the low byte of the first entry's key, directly after the header.
    unknownKey[4] = 10; // key 10 is not in the table
    std::vector<BYTE> badHeader = record;
    badHeader[0] = 3;
    struct Case {
        const char* name;
        std::function<void(CProfile&)> damage;
    } cases[] = {
        {"11 entries (72 bytes)", [&](CProfile& p) { StoreOne(p, eleven); }},
        {"unknown key", [&](CProfile& p) { StoreOne(p, unknownKey); }},
        {"bad header", [&](CProfile& p) { StoreOne(p, badHeader); }},
        {"default naming no scheme",
         [&](CProfile& p) {
             StoreOne(p, record);
             p.WriteProfileString("Color", "PrinterDefault", "Other");
         }},
        {"count as a string",
         [&](CProfile& p) {
             StoreOne(p, record);
             // The text reads as the right count, but the value's type is now a string, and that
             // alone must reject the profile.
             p.WriteProfileString("Color", "NumColorSetup", "1");
         }},
        {"scheme as a string",
         [&](CProfile& p) {
             StoreOne(p, record);
             p.WriteProfileString("Color", "ColorSetup 0", "Mine");
         }},
        {"missing scheme",
         [&](CProfile& p) {
             StoreOne(p, record);
             // The count promises a "ColorSetup 1" that was never stored.
             p.WriteProfileInt("Color", "NumColorSetup", 2);
         }},
        {"default as a number",
         [&](CProfile& p) {
             StoreOne(p, record);
             p.WriteProfileInt("Color", "ScreenDefault", 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Profile and configuration are new for each case, so no damage carries over to the next.
        CProfile profile;
        c.damage(profile);
        CColorConfig config;
        config.Load(profile);
        ExpectBuiltIns(config);
    }
}

TEST(ColorScheme, SavingFewerSchemesDeletesTheSurplusValues)
{
    CProfile profile;
    CColorConfig config;
    auto extra = std::make_unique<CColorSetup>();
    extra->FillBuiltIn(COLUMN_SCREEN);
    // Values are numbered from 0, so the third scheme is stored as "ColorSetup 2".
    config.SetAt("Third", std::move(extra));
    config.Save(profile);
    ASSERT_EQ(profile.GetValueType("Color", "ColorSetup 2"), REG_BINARY);
    config.RemoveKey("Third");
    config.Save(profile);
    // REG_NONE means that the value is gone. Saving two schemes must delete number 2 and leave
    // number 1 in place, or the profile would keep a scheme that the count no longer covers.
    EXPECT_EQ(profile.GetValueType("Color", "ColorSetup 2"), REG_NONE);
    EXPECT_EQ(profile.GetValueType("Color", "ColorSetup 1"), REG_BINARY);
    DWORD count = 0;
    ASSERT_TRUE(profile.GetDword("Color", "NumColorSetup", count));
    EXPECT_EQ(count, 2u);
}

TEST(ObjectColor, PickedThenSelectedThenOwnColourThenItem3)
{
    CColorSetup scheme;
    scheme.FillBuiltIn(COLUMN_PRINTER);
    // The three items get colours that spell their keys, so a failure shows which item was taken.
    // ColorItemIndex turns the key into the position that SetAt expects, 9 into 8 for instance.
    scheme.SetAt(ColorItemIndex(9), RGB(9, 9, 9));
    scheme.SetAt(ColorItemIndex(7), RGB(7, 7, 7));
    scheme.SetAt(ColorItemIndex(3), RGB(3, 3, 3));
    struct Case {
        const char* name;
        int picked, selected;
        COLORREF own;
        bool withScheme;
        COLORREF expected;
    } cases[] = {
        {"picked and selected", 1, 1, RGB(50, 60, 70), true, RGB(9, 9, 9)},
        {"picked", 1, 0, GEO_NO_COLOR, true, RGB(9, 9, 9)},
        {"selected", 0, 1, RGB(50, 60, 70), true, RGB(7, 7, 7)},
        {"own colour", 0, 0, RGB(50, 60, 70), true, RGB(50, 60, 70)},
        {"no own colour", 0, 0, GEO_NO_COLOR, true, RGB(3, 3, 3)},
        {"no-colour bit with bits below", 0, 0, GEO_NO_COLOR | RGB(1, 2, 3), true, RGB(3, 3, 3)},
        {"no scheme, picked", 1, 0, GEO_NO_COLOR, false, RGB(0, 230, 230)},
        {"no scheme, selected", 0, 1, GEO_NO_COLOR, false, RGB(255, 0, 128)},
        {"no scheme, item 3", 0, 0, GEO_NO_COLOR, false, RGB(255, 255, 255)},
    };
    // The rows with several properties set prove the precedence: picked wins over selected, and
    // selected over an own colour. The rows without a scheme expect the built-in screen colours,
    // although the scheme here was filled from the printer column.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The object is owned here and deleted at the end of each pass, so marks and colour start
        // afresh for every case.
        std::unique_ptr<CGeo> object(MakeSquare(0.0));
        object->m_ExtraAttribute = c.picked;
        object->m_RemoveMark = c.selected;
        object->m_Color = c.own;
        EXPECT_EQ(ObjectDrawColor(*object, c.withScheme ? &scheme : nullptr), c.expected);
    }
}
