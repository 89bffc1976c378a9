// Starting stock: sizes by kind, areas, cross-sections, the profile
// defaults and the 133-byte archive record.
#include <gtest/gtest.h>

#include "PassArchiveSupport.h"

#include "CAusgangsmaterial.h"
#include "CQuerschnitt.h"
#include "ShapeNames.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// With no entries in the profile, the stock takes the fallback value for its settings, which gives
// the tests below a known start.
CAusgangsmaterial ProfileStock()
{
    CProfile profile; // memory only, empty: the profile defaults
    CAusgangsmaterial stock;
    stock.LoadStockDefaults(profile);
    return stock;
}

TEST(CAusgangsmaterial, ConstructorAndProfileDefaults)
{
    // A new stock has no kind, size or density yet, but its area factor is already usable.
    const CAusgangsmaterial fresh;
    EXPECT_EQ(fresh.m_nKind, 0);
    EXPECT_EQ(fresh.m_dSize, 0.0);
    EXPECT_EQ(fresh.m_dDensity, 0.0);
    EXPECT_EQ(fresh.m_dAreaFactor, 0.9816825);

    const CAusgangsmaterial stock = ProfileStock();
    EXPECT_EQ(stock.m_nKind, SECTION_SQUARE);
    EXPECT_EQ(stock.m_dSize, 60.0);
    EXPECT_EQ(stock.m_dSurfaceLoss, 0.1);
    EXPECT_EQ(stock.m_dExpansion, 0.015);
    EXPECT_EQ(stock.m_dShrink, 0.0015);
    EXPECT_EQ(stock.m_dDensity, 7885.0);
    EXPECT_EQ(stock.m_dAreaFactor, 0.9816825);
}

TEST(CAusgangsmaterial, SizesAndAreasByKind)
{
    CAusgangsmaterial stock = ProfileStock();
    // The hot size expands first and then loses the surface layer on both sides: 60 * 1.015 - 2 *
    // 0.1 = 60.7. Taking the loss off before the expansion would give 60.697.
    EXPECT_NEAR(stock.GetSize(STOCK_SIZE_HOT), 60.7, 1e-12);
    // For the last pass the expansion is reduced by the shrink, 0.015 - 0.0015 = 0.0135, and the
    // hot size is scaled from 1.015 to 1.0135.
    EXPECT_NEAR(stock.GetSize(STOCK_SIZE_LAST_PASS), 60.7 * 1.0135 / 1.015, 1e-12);
    EXPECT_NEAR(stock.GetSize(STOCK_SIZE_LAST_PASS), 60.6103, 1e-4);
    EXPECT_NEAR(stock.GetSize(STOCK_SIZE_HOT_UNEXPANDED), 60.7 / 1.015, 1e-12);
    EXPECT_EQ(stock.GetSize(STOCK_SIZE_COLD), 60.0);
    // A size kind without a case of its own gives the cold size.
    EXPECT_EQ(stock.GetSize(7), 60.0);

    EXPECT_NEAR(stock.GetArea(STOCK_SIZE_HOT), 0.9816825 * 60.7 * 60.7, 1e-9);
    std::unique_ptr<CQuerschnitt> square = stock.GetCrossSection(STOCK_SIZE_HOT);
    ASSERT_TRUE(square);
    EXPECT_EQ(SectionType(square->m_nFlags), SECTION_SQUARE);
    EXPECT_NEAR(square->m_dNominalArea, 0.9816825 * 60.7 * 60.7, 1e-9);

    // For a round the size is the diameter, so 60 gives PI * 30 * 30, and the area factor of the
    // square plays no part.
    stock.m_nKind = SECTION_ROUND;
    EXPECT_NEAR(stock.GetArea(STOCK_SIZE_COLD), 3.141592653589793 * 900.0, 1e-9);
    std::unique_ptr<CQuerschnitt> round = stock.GetCrossSection(STOCK_SIZE_COLD);
    ASSERT_TRUE(round);
    EXPECT_EQ(SectionType(round->m_nFlags), SECTION_ROUND);
    EXPECT_NEAR(round->m_dNominalArea, 3.141592653589793 * 900.0, 1e-9);

    double e = 0, k = 0, t = 0;
    // The order is expansion, shrink, surface loss, the same for setting and getting. The three
    // are plain doubles, so a swap would compile.
    stock.SetParameters(0.02, 0.003, 0.4);
    stock.GetParameters(e, k, t);
    EXPECT_EQ(e, 0.02);
    EXPECT_EQ(k, 0.003);
    EXPECT_EQ(t, 0.4);
}

TEST(CAusgangsmaterial, ProfileKindAndRoundTrip)
{
    CProfile profile;
    const CString section = AfxLoadString(IDS_STARTING_MATERIAL);
    const CString key = AfxLoadString(IDS_STOCK_KEY_KIND);
    struct Case {
        const char* text;
        BYTE kind;
    };
    // The name of the round is matched without regard to case. Other text gives a square, even the
    // name of a real shape such as the oval, since a stock is either round or square here.
    for (const Case& c : {Case{"Round", SECTION_ROUND}, Case{"round", SECTION_ROUND}, Case{"Square", SECTION_SQUARE},
                          Case{"Oval", SECTION_SQUARE}, Case{"Billet", SECTION_SQUARE}}) {
        SCOPED_TRACE(c.text);
        profile.WriteProfileString(section, key, c.text);
        CAusgangsmaterial stock;
        stock.LoadStockDefaults(profile);
        EXPECT_EQ(stock.m_nKind, c.kind);
    }

    // The values differ from the profile defaults, so an entry that was not saved or not found
    // would come back as its default and fail the comparison.
    CAusgangsmaterial saved = ProfileStock();
    saved.m_nKind = SECTION_ROUND;
    saved.m_dSize = 123.5;
    saved.SetParameters(0.0125, 0.002, 0.25);
    saved.m_dDensity = 7800.0;
    saved.m_dAreaFactor = 0.97;
    CProfile store;
    saved.SaveDefaults(store);
    // The kind is stored as the shape's name, not as its number.
    EXPECT_EQ(store.GetProfileString(section, key), ShapeTypeName(SECTION_ROUND));
    CAusgangsmaterial loaded;
    loaded.LoadStockDefaults(store);
    EXPECT_EQ(loaded.m_nKind, SECTION_ROUND);
    EXPECT_EQ(loaded.m_dSize, 123.5);
    EXPECT_EQ(loaded.m_dExpansion, 0.0125);
    EXPECT_EQ(loaded.m_dShrink, 0.002);
    EXPECT_EQ(loaded.m_dSurfaceLoss, 0.25);
    EXPECT_EQ(loaded.m_dDensity, 7800.0);
    EXPECT_EQ(loaded.m_dAreaFactor, 0.97);
}

using pass_archive::Put;

TEST(CAusgangsmaterial, ArchiveRecord)
{
    CAusgangsmaterial stock;
    stock.m_nKind = SECTION_ROUND;
    stock.m_dSize = 60.0;
    stock.m_dExpansion = 0.015;
    stock.m_dShrink = 0.0015;
    stock.m_dSurfaceLoss = 0.1;
    stock.m_dDensity = 7885.0;
    stock.m_dAreaFactor = 0.98;
    // The bytes count up from 1, so a block that is dropped, shifted or zeroed does not compare
    // equal.
    for (int i = 0; i < STOCK_RESERVED_BYTES; ++i)
        stock.m_reserved[i] = BYTE(i + 1);

    // The record is built by hand in the order of the file: 4 bytes of version, 1 of kind, six
    // doubles with 48 and the reserved block with 80, together 133. Changing the order or a width
    // breaks the reading of existing records.
    Bytes expected;
    Put(expected, UINT(1));
    Put(expected, BYTE(1));
    for (double v : {60.0, 0.015, 0.0015, 0.1, 7885.0, 0.98})
        Put(expected, v);
    for (int i = 0; i < STOCK_RESERVED_BYTES; ++i)
        expected.push_back(BYTE(i + 1));
    ASSERT_EQ(expected.size(), 133u);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        stock.Serialize(ar);
        // The archive is closed before the bytes are taken, so that its buffer has reached the
        // file.
        ar.Close();
    }
    const Bytes written = file.Detach();
    EXPECT_EQ(written, expected);

    // A copy keeps the reserved block; a read gives every field back.
    const CAusgangsmaterial copy(stock);
    EXPECT_EQ(copy.m_reserved, stock.m_reserved);
    Bytes withOtherVersion = written;
    withOtherVersion[0] = 7; // the version is ignored
    CMemFile in(withOtherVersion);
    CArchive ar(&in, CArchive::load);
    CAusgangsmaterial read;
    read.Serialize(ar);
    EXPECT_EQ(read.m_nKind, 1);
    EXPECT_EQ(read.m_dSize, 60.0);
    EXPECT_EQ(read.m_dExpansion, 0.015);
    EXPECT_EQ(read.m_dShrink, 0.0015);
    EXPECT_EQ(read.m_dSurfaceLoss, 0.1);
    EXPECT_EQ(read.m_dDensity, 7885.0);
    EXPECT_EQ(read.m_dAreaFactor, 0.98);
    EXPECT_EQ(read.m_reserved, stock.m_reserved);

    // A truncated record raises and leaves the stock unchanged.
    CMemFile cut(Bytes(written.begin(), written.end() - 10));
    CArchive cutAr(&cut, CArchive::load);
    CAusgangsmaterial target = ProfileStock();
    EXPECT_THROW(target.Serialize(cutAr), CArchiveException);
    EXPECT_EQ(target.m_dSize, 60.0);
    EXPECT_EQ(target.m_nKind, SECTION_SQUARE);
}

} // namespace
