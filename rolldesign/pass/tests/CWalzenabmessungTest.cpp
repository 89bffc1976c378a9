// Roll dimensions: constructor and profile defaults, comparison, the valid
// roll diameters, the description and both archive layouts.
#include <gtest/gtest.h>

#include "CWalzenabmessung.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Sets the archive mode for one test and puts the document mode back.
class RollArchiveMode {
public:
    // The mode belongs to the process, not to a record, so it stays in force for whatever is
    // stored or loaded until this object goes out of scope.
    explicit RollArchiveMode(int mode) { SetRollDimensionArchiveMode(mode); }
    // Goes back to the document mode, not to the mode found at construction. Two nested objects
    // would therefore leave the outer scope in the wrong mode.
    ~RollArchiveMode() { SetRollDimensionArchiveMode(ROLL_ARCHIVE_DOCUMENT); }
};

// The record is not const because Serialize serves both directions. The archive is closed before
// the file gives up its bytes, so that nothing it may still hold is missing from the result.
Bytes Store(CWalzenabmessung& record)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// An exception from Serialize passes through to the caller, which the truncation check relies on.
void Load(CWalzenabmessung& record, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    record.Serialize(ar);
}

// The profile is empty, so the values come from the built-in defaults.
std::unique_ptr<CWalzenabmessung> ProfileRecord()
{
    CProfile profile;
    return LoadRollDimensionDefaults(profile);
}

TEST(CWalzenabmessung, ConstructorAndProfileDefaults)
{
    const CWalzenabmessung fresh;
    EXPECT_EQ(fresh.m_strName, CString("Walzsegment"));
    EXPECT_TRUE(fresh.m_strDescription.IsEmpty());
    // Starts as zeros, so the three entries set below are the only non-zero values of a fresh
    // record.
    std::array<double, ROLL_VALUE_COUNT> expected = {};
    expected[ROLL_ENTRY_EDGE_RADIUS] = 5.0;
    expected[ROLL_CAP_HEIGHT] = 1.0;
    expected[ROLL_CAP_FILLET_RADIUS] = 1000.0;
    EXPECT_EQ(fresh.m_values, expected);
    EXPECT_EQ(fresh.m_flags, (std::array<BYTE, ROLL_FLAG_COUNT>{}));

    const auto profile = ProfileRecord();
    // Listed in index order. The 19 numbers fill the front of the 30-value array and the rest
    // become zero.
    expected = {370, 240, 5, 3, 3, 3.1, 100, 100, 100, 100, 100, 0, 0, 0, 0, 0, 1.5, 0.08726646259972, 5.1};
    EXPECT_EQ(profile->m_values, expected);
    // The flank angle is kept in radians: 5 degrees is about 0.0872665.
    EXPECT_NEAR(profile->m_values[ROLL_FLANK_ANGLE], 5.0 * 3.141592653589793 / 180.0, 1e-13);
    EXPECT_FALSE(fresh.Equals(*profile));
    EXPECT_TRUE(profile->Equals(*ProfileRecord()));

    // Stored values win over the defaults.
    CProfile store;
    // Profile values are texts, so "460" has to come back as the number 460.0.
    store.WriteProfileString(AfxLoadString(IDS_ROLL_SECTION), AfxLoadString(12422), "460");
    EXPECT_EQ(LoadRollDimensionDefaults(store)->m_values[ROLL_DIAMETER], 460.0);
}

TEST(CWalzenabmessung, EqualsIgnoresTexts)
{
    CWalzenabmessung a;
    CWalzenabmessung b;
    b.m_strName = "Other";
    b.m_strDescription = "text";
    EXPECT_EQ(a.Equals(b), 1);
    // Index 29 is the last flag, which shows that the comparison runs to the end of the array.
    b.m_flags[29] = 1;
    EXPECT_EQ(a.Equals(b), 0);
    // Copies the flags too, so the next difference lies in the values alone.
    b = a;
    b.m_values[29] = 0.5;
    EXPECT_EQ(a.Equals(b), 0);
}

TEST(CWalzenabmessung, ValidRollDiameters)
{
    CWalzenabmessung record;
    for (const double d : {300.0, 370.0, 460.0, 560.0, 680.0, 800.0, 850.0, 930.0}) {
        SCOPED_TRACE(d);
        record.m_values[ROLL_DIAMETER] = d;
        EXPECT_EQ(record.IsValidRollDiameter(), 1);
    }
    // 369.9 and 370.1 show that a diameter near a valid one is not rounded to it.
    for (const double d : {0.0, 369.9, 370.1, 1000.0, -370.0}) {
        SCOPED_TRACE(d);
        record.m_values[ROLL_DIAMETER] = d;
        EXPECT_EQ(record.IsValidRollDiameter(), 0);
    }
}

TEST(CWalzenabmessung, FormatDescription)
{
    auto record = ProfileRecord();
    // Diameters are printed without decimals and the other figures with one, so 370 gives "370"
    // and 5 gives "5.0". The name is built from the diameter.
    record->FormatDescription();
    EXPECT_EQ(record->m_strName, CString("Walze_370"));
    EXPECT_EQ(record->m_strDescription,
              CString("Roll Diameter: 370\r\n Bore Diameter: 240\r\n Entry Edge Radius: 5.0\r\n Roll Gap: 3.0"
                      "\r\n Collar Radius: 3.0\r\n Cap Height: 1.5\r\n Segment Width Stand 1: 100.0"
                      "\r\n Segment Angle Stand 1: 0.0"));
}

TEST(CWalzenabmessung, ArchiveLayouts)
{
    auto record = ProfileRecord();
    // Marks the first and last flag and the last value, so a shifted or shortened layout shows up.
    record->m_flags[0] = 7;
    record->m_flags[29] = 9;
    record->m_values[29] = 2.5;
    record->FormatDescription();

    // The common block is 30 flag bytes followed by 30 doubles of 8 bytes: 30 + 240 = 270.
    Bytes expected(record->m_flags.begin(), record->m_flags.end());
    for (const double v : record->m_values) {
        BYTE b[8];
        std::memcpy(b, &v, 8);
        expected.insert(expected.end(), b, b + 8);
    }
    ASSERT_EQ(expected.size(), 270u);

    {
        RollArchiveMode mode(ROLL_ARCHIVE_DOCUMENT);
        const Bytes bytes = Store(*record);
        EXPECT_EQ(bytes, expected);
        CWalzenabmessung read;
        Load(read, bytes);
        EXPECT_TRUE(read.Equals(*record));
        EXPECT_EQ(read.m_strName, CString("Walzsegment")); // not stored in this mode
    }
    {
        RollArchiveMode mode(ROLL_ARCHIVE_DATABASE);
        const Bytes bytes = Store(*record);
        // The version takes 4 bytes and the common block 270. The two texts lie between them,
        // hence more than 274.
        ASSERT_GT(bytes.size(), 274u);
        UINT version = 0;
        std::memcpy(&version, bytes.data(), 4);
        EXPECT_EQ(version, 1u);
        EXPECT_EQ(Bytes(bytes.end() - 270, bytes.end()), expected);
        CWalzenabmessung read;
        Load(read, bytes);
        EXPECT_TRUE(read.Equals(*record));
        EXPECT_EQ(read.m_strName, record->m_strName);
        EXPECT_EQ(read.m_strDescription, record->m_strDescription);

        // A truncated record raises and leaves the record unchanged.
        CWalzenabmessung target;
        // One byte less cuts the last double, after the texts and the other values could be read.
        EXPECT_THROW(Load(target, Bytes(bytes.begin(), bytes.end() - 1)), CArchiveException);
        EXPECT_TRUE(target.Equals(CWalzenabmessung()));
        EXPECT_EQ(target.m_strName, CString("Walzsegment"));
    }
    {
        // With a mode that is neither of the two named ones, storing still writes the common block
        // while loading takes nothing.
        RollArchiveMode mode(5);
        EXPECT_EQ(Store(*record), expected);
        CWalzenabmessung read;
        Load(read, expected);
        EXPECT_TRUE(read.Equals(CWalzenabmessung())); // nothing read
    }
}

} // namespace
