// Limit reductions: the built-in table, lookups by the key's low byte, the
// profile defaults and the archive.
#include <gtest/gtest.h>

#include "PassArchiveSupport.h"

#include "CGrenzabnahme.h"
#include "SectionCodes.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The table is not const because Serialize is one method for both directions. Close comes before
// Detach so that buffered bytes are not missing.
Bytes Store(CGrenzabnahme& table)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    table.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// An exception from a short record passes through to the caller, which the truncation test relies
// on.
void Load(CGrenzabnahme& table, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    table.Serialize(ar);
}

using pass_archive::Put;

TEST(CGrenzabnahme, BuiltInTable)
{
    const CGrenzabnahme table;
    // Seven shapes combined with seven give 49 entries; the order counts, so round to square and
    // square to round are separate.
    EXPECT_EQ(table.Entries().size(), 49u);
    struct Case {
        const char* name;
        int from, to;
        double minimum, maximum;
    };
    const std::vector<Case> cases = {
        {"round to round", SECTION_ROUND, SECTION_ROUND, 0, 0.05},
        {"round to square", SECTION_ROUND, SECTION_SQUARE, 0.06, 0.15},
        {"oval to lens", SECTION_OVAL, SECTION_LENS, 0.001, 0.45},
        {"lens to square", SECTION_LENS, SECTION_SQUARE, 0.12, 0.48},
        {"square to diamond", SECTION_SQUARE, SECTION_DIAMOND, 0, 0.25},
        {"flat to round", SECTION_FLAT, SECTION_ROUND, 0.1, 0.25},
        {"box to flat", SECTION_BOX, SECTION_FLAT, 0, 0.3},
        {"diamond to flat", SECTION_DIAMOND, SECTION_FLAT, 0.12, 0.2},
        {"diamond to diamond", SECTION_DIAMOND, SECTION_DIAMOND, 0, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start value -1 occurs in no entry, so limits that were not written would be noticed.
        double lo = -1, hi = -1;
        EXPECT_EQ(table.GetLimits(LimitKey(c.from, c.to), lo, hi), 1);
        EXPECT_EQ(lo, c.minimum);
        EXPECT_EQ(hi, c.maximum);
    }
    // Shape code 7 has no class: no entry.
    double lo = -1, hi = -1;
    // A failed lookup returns 0 and also sets both limits to 0; it does not leave the caller's
    // values in place.
    EXPECT_EQ(table.GetLimits(0x77, lo, hi), 0);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
}

TEST(CGrenzabnahme, KeysUseTheLowByte)
{
    CGrenzabnahme table;
    const WORD key = LimitKey(SECTION_OVAL, SECTION_ROUND);
    // Bits above the low byte do not count: the key with 0x0100 added changes the existing oval to
    // round entry, so the count stays 49, and the key with 0xFF00 finds the same entry again.
    table.SetLimits(WORD(0x0100 | key), 0.2, 0.35);
    EXPECT_EQ(table.Entries().size(), 49u);
    double lo = 0, hi = 0;
    EXPECT_EQ(table.GetLimits(key, lo, hi), 1);
    EXPECT_EQ(lo, 0.2);
    EXPECT_EQ(hi, 0.35);
    EXPECT_EQ(table.GetLimits(WORD(0xFF00 | key), lo, hi), 1);
    EXPECT_EQ(hi, 0.35);
    // A new key adds an entry.
    table.SetLimits(0x77, 0.01, 0.02);
    EXPECT_EQ(table.Entries().size(), 50u);
    EXPECT_EQ(table.GetLimits(0x77, lo, hi), 1);
    EXPECT_EQ(lo, 0.01);
}

TEST(CGrenzabnahme, ArchiveRoundTripAndOrder)
{
    CGrenzabnahme table;
    table.SetLimits(LimitKey(SECTION_BOX, SECTION_BOX), 0.05, 0.33);
    const Bytes bytes = Store(table);
    // The record is a WORD with the count and then 18 bytes an entry, 2 for the key and 16 for two
    // doubles: 884 bytes in all.
    ASSERT_EQ(bytes.size(), 2u + 49u * 18u);
    WORD count = 0;
    std::memcpy(&count, bytes.data(), 2);
    EXPECT_EQ(count, 49);
    // Ascending key order.
    WORD previous = 0;
    for (size_t i = 0; i < 49; ++i) {
        WORD key = 0;
        std::memcpy(&key, bytes.data() + 2 + i * 18, 2);
        // The strict comparison also rules out a key that occurs twice, and a key of 0.
        EXPECT_GT(key, previous);
        previous = key;
    }
    CGrenzabnahme read;
    // This differs from the stored entry, so the comparison below fails if loading leaves old
    // values in place.
    read.SetLimits(LimitKey(SECTION_ROUND, SECTION_ROUND), 0.3, 0.3); // overwritten by the record
    Load(read, bytes);
    for (const auto& [low, entry] : table.Entries()) {
        SCOPED_TRACE(int(low));
        double lo = -1, hi = -1;
        ASSERT_EQ(read.GetLimits(WORD(entry.key), lo, hi), 1);
        EXPECT_EQ(lo, entry.minimum);
        EXPECT_EQ(hi, entry.maximum);
    }
}

TEST(CGrenzabnahme, ArchiveSwapsAndStartsFromTheBuiltInTable)
{
    Bytes bytes;
    Put(bytes, WORD(1));
    Put(bytes, WORD(LimitKey(SECTION_SQUARE, SECTION_OVAL)));
    Put(bytes, 0.4);
    Put(bytes, 0.1);
    CGrenzabnahme table;
    table.SetLimits(LimitKey(SECTION_ROUND, SECTION_OVAL), 0.2, 0.2);
    Load(table, bytes);
    double lo = 0, hi = 0;
    table.GetLimits(LimitKey(SECTION_SQUARE, SECTION_OVAL), lo, hi);
    EXPECT_EQ(lo, 0.1);
    EXPECT_EQ(hi, 0.4);
    table.GetLimits(LimitKey(SECTION_ROUND, SECTION_OVAL), lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.41);
}

TEST(CGrenzabnahme, TruncatedTableRaisesAndKeepsTheTable)
{
    CGrenzabnahme source;
    const Bytes bytes = Store(source);
    // The cuts fall inside the count, right after it, right after the first entry (2 + 18 = 20)
    // and inside the last double. The changed flat entry must survive them, so the table may be
    // replaced only once the record has been read completely.
    for (const size_t cut : {size_t(1), size_t(2), size_t(20), bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        CGrenzabnahme table;
        table.SetLimits(LimitKey(SECTION_FLAT, SECTION_FLAT), 0.01, 0.02);
        EXPECT_THROW(Load(table, Bytes(bytes.begin(), bytes.begin() + cut)), CArchiveException);
        double lo = 0, hi = 0;
        table.GetLimits(LimitKey(SECTION_FLAT, SECTION_FLAT), lo, hi);
        EXPECT_EQ(lo, 0.01);
        EXPECT_EQ(hi, 0.02);
    }
    // A count larger than the bytes that follow.
    Bytes big;
    // 60000 entries would need 1080000 bytes and only the 2 of a key follow, so the count must not
    // be believed before the data has arrived.
    Put(big, WORD(60000));
    Put(big, WORD(0x11));
    CGrenzabnahme table;
    EXPECT_THROW(Load(table, big), CArchiveException);
}

TEST(CGrenzabnahme, ProfileDefaults)
{
    CProfile profile;
    CGrenzabnahme saved;
    saved.SetLimits(LimitKey(SECTION_ROUND, SECTION_OVAL), 0.07, 0.39);
    saved.SaveDefaults(profile);
    const CString section = AfxLoadString(IDS_LIMITS_SECTION);
    // Two values, minimum and maximum, for 49 pairs make 98 entries. Their names join the two
    // shapes and Min or Max; renaming a shape would cut the link to stored profiles.
    EXPECT_EQ(profile.GetEntryNames(section).size(), 98u);
    // The fallback -1 tells a missing entry from a stored limit, which may be 0.
    EXPECT_EQ(profile.GetProfileDouble(section, "RoundOvalMin", -1.0), 0.07);
    EXPECT_EQ(profile.GetProfileDouble(section, "RoundOvalMax", -1.0), 0.39);
    EXPECT_EQ(profile.GetProfileDouble(section, "DiamondFlatMin", -1.0), 0.12);

    // The new table starts with the built-in limits, so only round to oval, 0.07 and 0.39, proves
    // that values really came from the profile.
    CGrenzabnahme loaded;
    loaded.LoadDefaults(profile);
    for (const auto& [low, entry] : saved.Entries()) {
        SCOPED_TRACE(int(low));
        double lo = -1, hi = -1;
        ASSERT_EQ(loaded.GetLimits(WORD(entry.key), lo, hi), 1);
        EXPECT_EQ(lo, entry.minimum);
        EXPECT_EQ(hi, entry.maximum);
    }
    // Without stored values the current ones stay.
    CProfile empty;
    CGrenzabnahme kept;
    kept.SetLimits(LimitKey(SECTION_BOX, SECTION_ROUND), 0.3, 0.31);
    // The fallback of each lookup is the table's current value. Box to round keeps 0.3 and 0.31
    // and does not return to the built-in limits.
    kept.LoadDefaults(empty);
    double lo = 0, hi = 0;
    kept.GetLimits(LimitKey(SECTION_BOX, SECTION_ROUND), lo, hi);
    EXPECT_EQ(lo, 0.3);
    EXPECT_EQ(hi, 0.31);
}

} // namespace
