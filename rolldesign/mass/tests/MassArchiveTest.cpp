// The stored layout of the mass distribution, byte for byte, the older item
// versions, and damaged archives.
#include <gtest/gtest.h>

#include "MassTestSupport.h"
#include "rolldesign/mass/CMassenverteilung.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <limits>

using namespace mass_test;
using pass_archive::LoadError;
using pass_archive::LoadRecord;
using pass_archive::StoreRecord;

namespace {

constexpr LONGLONG kCreated = 1700000000;

// A distribution of one item with a three-point curve, one filter and two
// station groups.
void FillSample(CMassenverteilung& m)
{
    m.SetSettings(0, 25.5, 3);
    CMasListItem item(CString("Bar"), RGB(0, 0, 255), MASS_KIND_DERIVED);
    item.m_bLabelled = 0;
    item.m_dTotal = 3500.0;
    item.m_dStartX = 10.0;
    item.m_created = CTime(kCreated);
    item.m_pCurve = Curve({{0.0, 100.0}, {10.0, 200.0}, {20.0, 150.0}});
    item.AddFilter(std::make_unique<CFilter>(2.0, 0.5, 5.0, 15.0));
    item.m_bHasGroups = 1;
    item.m_pGroups = std::make_unique<CIntArray>();
    for (int v : {0, 1, 1, 0, 1, 1, 0})
        item.m_pGroups->Add(v);
    m.InsertItem(0, item);
}

Bytes SampleBytes()
{
    Bytes e;
    Put<BYTE>(e, 0);        // dimension-state flag
    Put<double>(e, 25.5);   // step length
    Put<BYTE>(e, 3);        // shape code
    PutNewClass(e, "CMasListArray");
    Put<int>(e, 1);         // count
    Put<int>(e, 0);         // grow-by
    Put<int>(e, 3);         // item version
    PutString(e, "Bar");
    Put<UINT>(e, RGB(0, 0, 255));
    Put<int>(e, MASS_KIND_DERIVED);
    Put<int>(e, 1);         // shown
    Put<int>(e, 0);         // labelled
    Put<double>(e, 3500.0); // total
    Put<double>(e, 10.0);   // start position
    Put<LONGLONG>(e, kCreated);
    PutNewClass(e, "CPoint2DArray");
    Put<int>(e, 3);
    Put<int>(e, 0);
    for (double v : {0.0, 100.0, 10.0, 200.0, 20.0, 150.0})
        Put<double>(e, v);
    PutNewClass(e, "CFilterArray");
    Put<int>(e, 1);
    PutNewClass(e, "CFilter");
    for (double v : {2.0, 0.5, 5.0, 15.0})
        Put<double>(e, v);
    Put<int>(e, 1);         // has groups
    Put<int>(e, 7);
    for (int v : {0, 1, 1, 0, 1, 1, 0})
        Put<int>(e, v);
    return e;
}

// The bytes of a list of one hand-made item of the given version (a
// version-1 item has no time, items below version 3 no groups).
Bytes ListWithItem(int version, LONGLONG created)
{
    Bytes e;
    Put<int>(e, 1);
    Put<int>(e, 4);
    Put<int>(e, version);
    PutString(e, "Old");
    Put<UINT>(e, RGB(1, 2, 3));
    Put<int>(e, MASS_KIND_FINISHED);
    Put<int>(e, 1);
    Put<int>(e, 1);
    Put<double>(e, 7.0);
    Put<double>(e, 0.0);
    if (version > 1)
        Put<LONGLONG>(e, created);
    PutNewClass(e, "CPoint2DArray");
    Put<int>(e, 2);
    Put<int>(e, 0);
    for (double v : {0.0, 1.0, 2.0, 1.0})
        Put<double>(e, v);
    Put<WORD>(e, 0); // no filters
    if (version > 2) {
        Put<int>(e, 1);
        Put<int>(e, 2);
        Put<int>(e, 0);
        Put<int>(e, 0);
    }
    return e;
}

} // namespace

TEST(MassArchive, GoldenBytesOfOneItem)
{
    CMassenverteilung m;
    FillSample(m);
    EXPECT_EQ(StoreRecord(m), SampleBytes());
}

TEST(MassArchive, GoldenBytesReadBack)
{
    CMassenverteilung m;
    LoadRecord(m, SampleBytes());
    BYTE flag = 9, shape = 9;
    double step = 0.0;
    m.GetSettings(flag, step, shape);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(step, 25.5);
    EXPECT_EQ(shape, 3);
    ASSERT_EQ(m.GetItems().GetSize(), 1);
    const CMasListItem& item = m.GetItems()[0];
    EXPECT_EQ(item.m_strName, "Bar");
    EXPECT_EQ(item.m_strLabel, "Bar");
    EXPECT_EQ(item.m_color, RGB(0, 0, 255));
    EXPECT_EQ(item.m_nKind, MASS_KIND_DERIVED);
    EXPECT_EQ(item.m_bShown, 1);
    EXPECT_EQ(item.m_bLabelled, 0);
    EXPECT_EQ(item.m_dTotal, 3500.0);
    EXPECT_EQ(item.m_dStartX, 10.0);
    EXPECT_EQ(item.m_created.GetTime(), kCreated);
    ASSERT_TRUE(item.m_pCurve);
    EXPECT_TRUE(item.m_pCurve->IsEqual(*Curve({{0.0, 100.0}, {10.0, 200.0}, {20.0, 150.0}})));
    ASSERT_TRUE(item.m_pFilters);
    ASSERT_EQ(item.m_pFilters->GetSize(), 1);
    const CFilter* f = item.m_pFilters->GetAt(0);
    EXPECT_EQ(f->m_dFactor, 2.0);
    EXPECT_EQ(f->m_dOffset, 0.5);
    EXPECT_EQ(f->m_dFrom, 5.0);
    EXPECT_EQ(f->m_dTo, 15.0);
    ASSERT_TRUE(item.m_pGroups);
    ASSERT_EQ(item.m_pGroups->GetSize(), 7);
    EXPECT_EQ(item.m_pGroups->GetAt(1), 1);
    EXPECT_EQ(item.m_pGroups->GetAt(3), 0);
    // Not stored: sequence, selection, station data.
    EXPECT_EQ(item.m_nSequence, -1);
    EXPECT_FALSE(item.m_pStationValues);
    // The derive settings keep their defaults.
    BYTE envelope = 0, axis = 9, direct = 0;
    int side = 0, count = 0;
    m.GetDeriveSettings(envelope, side, count, axis, direct);
    EXPECT_EQ(envelope, 1);
    EXPECT_EQ(side, 15);
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(m.GetPolygonPointCount(), 0);
}

TEST(MassArchive, OlderItemVersionsLoad)
{
    struct Case {
        int version;
        bool storedTime;
        bool groups;
    };
    const Case cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const LONGLONG before = CTime::GetCurrentTime().GetTime();
        CMasListArray list;
        LoadRecord(list, ListWithItem(c.version, kCreated));
        ASSERT_EQ(list.GetSize(), 1);
        EXPECT_EQ(list.GetGrowBy(), 4);
        const CMasListItem& item = list[0];
        EXPECT_EQ(item.m_strName, "Old");
        EXPECT_EQ(item.m_color, RGB(1, 2, 3));
        EXPECT_EQ(item.m_nKind, MASS_KIND_FINISHED);
        EXPECT_EQ(item.m_dTotal, 7.0);
        ASSERT_TRUE(item.m_pCurve);
        EXPECT_EQ(item.m_pCurve->GetSize(), 2);
        EXPECT_FALSE(item.m_pFilters);
        if (c.storedTime) {
            EXPECT_EQ(item.m_created.GetTime(), kCreated);
        } else {
            EXPECT_GE(item.m_created.GetTime(), before); // the time of loading
        }
        EXPECT_EQ(item.m_bHasGroups, c.groups ? 1 : 0);
        EXPECT_EQ(bool(item.m_pGroups), c.groups);
        if (c.groups) {
            EXPECT_EQ(item.m_pGroups->GetSize(), 2);
        }
    }
}

TEST(MassArchive, ItemIsWrittenAsVersionThree)
{
    CMasListArray list;
    LoadRecord(list, ListWithItem(1, 0));
    const Bytes stored = StoreRecord(list);
    int version = 0;
    std::memcpy(&version, stored.data() + 8, 4);
    EXPECT_EQ(version, 3);
}

TEST(MassArchive, ShapeCodeZeroLoadsAsOne)
{
    Bytes e = SampleBytes();
    e[9] = 0; // the shape byte after the flag and the step
    CMassenverteilung m;
    LoadRecord(m, e);
    EXPECT_EQ(m.m_nShape, 1);
}

TEST(MassArchive, ReadingReplacesTheItemList)
{
    CMassenverteilung m;
    FillSample(m);
    m.InsertItem(1, CMasListItem());
    m.InsertItem(2, CMasListItem());
    LoadRecord(m, SampleBytes());
    EXPECT_EQ(m.GetItems().GetSize(), 1);
}

TEST(MassArchive, NullItemListReadsAsEmptyList)
{
    Bytes e;
    Put<BYTE>(e, 1);
    Put<double>(e, 30.0);
    Put<BYTE>(e, 2);
    Put<WORD>(e, 0);
    CMassenverteilung m;
    FillSample(m);
    LoadRecord(m, e);
    EXPECT_EQ(m.GetItems().GetSize(), 0);
    EXPECT_TRUE(m.IsEmpty());
}

TEST(MassArchive, CountsFromTheFileAreChecked)
{
    // Offsets in the sample: the list's count at 10 + 4 + 2 + 13 = 29, its
    // grow-by at 33.
    constexpr size_t kCount = 29;
    constexpr size_t kGrowBy = 33;
    const Bytes good = SampleBytes();
    const size_t groupCount = good.size() - 4 * 8;
    const size_t filterCount = groupCount - 4 - 4 * 8 - (6 + 7) - 4;
    struct Case {
        const char* what;
        size_t offset;
        int value;
    };
    const Case cases[] = {
        {"negative item count", kCount, -1},
        {"item count beyond the file", kCount, 2},
        {"huge item count", kCount, 0x7FFFFFFF},
        {"negative grow-by", kGrowBy, -5},
        {"negative filter count", filterCount, -1},
        {"huge filter count", filterCount, 0x10000000},
        {"negative group count", groupCount, -1},
        {"group count beyond the file", groupCount, 8},
        {"huge group count", groupCount, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        CMassenverteilung m;
        m.SetSettings(1, 30.0, 8);
        EXPECT_NE(LoadError(m, bad), -1);
        // The distribution is as it was.
        EXPECT_EQ(m.m_nShape, 8);
        EXPECT_EQ(m.GetItems().GetSize(), 0);
    }
}

TEST(MassArchive, LargeGrowByIsCut)
{
    Bytes e = SampleBytes();
    const int growBy = 5000;
    std::memcpy(e.data() + 33, &growBy, 4);
    CMassenverteilung m;
    LoadRecord(m, e);
    EXPECT_EQ(m.GetItems().GetGrowBy(), 1024);
}

TEST(MassArchive, NonFiniteNumbersAreRefused)
{
    const Bytes good = SampleBytes();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The step length, the item's total, a filter's factor.
    const size_t filterFactor = good.size() - 4 * 8 - 4 - 4 * 8;
    for (size_t offset : {size_t(1), size_t(37 + 4 + 4 + 16), filterFactor}) {
        SCOPED_TRACE(offset);
        Bytes bad = good;
        std::memcpy(bad.data() + offset, &nan, 8);
        CMassenverteilung m;
        EXPECT_NE(LoadError(m, bad), -1);
    }
}

TEST(MassArchive, TruncatedArchiveRaisesAndKeepsTheDistribution)
{
    const Bytes good = SampleBytes();
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        CMassenverteilung m;
        m.SetSettings(1, 30.0, 8);
        m.InsertItem(0, CMasListItem());
        EXPECT_EQ(LoadError(m, cut), CArchiveException::endOfFile);
        EXPECT_EQ(m.m_nShape, 8);
        EXPECT_EQ(m.GetItems().GetSize(), 1);
    }
}

// Every single flipped bit of a stored distribution is either refused with
// an archive error, or reads into a distribution whose stored bytes read back
// into the same distribution: storing it, reading that and storing again
// gives the same bytes (a flip may land in a value that the reader accepts
// and the writer writes in its own form, such as an older item version).
TEST(MassArchive, FlippedBitIsRefusedOrReadIntoADistributionThatStoresStably)
{
    const Bytes good = SampleBytes();
    int refused = 0;
    int read = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(testing::Message() << "byte " << i << " bit " << bit);
            Bytes bad = good;
            bad[i] = BYTE(bad[i] ^ (1 << bit));
            CMassenverteilung m;
            if (LoadError(m, bad) != -1) {
                ++refused;
                continue;
            }
            ++read;
            const Bytes stored = StoreRecord(m);
            CMassenverteilung again;
            ASSERT_EQ(LoadError(again, stored), -1);
            EXPECT_EQ(StoreRecord(again), stored);
        }
    }
    // Flips in counts, class tags and lengths are refused; flips in plain
    // values read.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

// The bytes of a file of the test data (empty when it cannot be read).
Bytes ReadTestData(const std::string& path)
{
    Bytes bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        bytes.push_back(BYTE(c));
    std::fclose(f);
    return bytes;
}

TEST(MassArchive, TaggedDistributionFromTheTestData)
{
    const std::string path = std::string(TEST_DATA_DIR) + "/distribution.arc";
    const Bytes bytes = ReadTestData(path);
    ASSERT_FALSE(bytes.empty()) << path;

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> ob(ar.ReadObject(RUNTIME_CLASS(CMassenverteilung)));
    auto* m = dynamic_cast<CMassenverteilung*>(ob.get());
    ASSERT_NE(m, nullptr);
    // The same record as the sample, behind the class tag.
    Bytes expected;
    PutNewClass(expected, "CMassenverteilung");
    const Bytes sample = SampleBytes();
    expected.insert(expected.end(), sample.begin(), sample.end());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(pass_archive::StoreObject(m), bytes);
}

// A damaged distribution whose second item reads its curve as a
// back-reference to an object of the first item, which that item's copy
// has deleted since. The read must be refused without touching the object
// (the sanitizer pass reports a use after free otherwise).
TEST(MassArchive, BackReferenceWhereAnOwnedObjectIsReadIsRefused)
{
    const std::string path = std::string(TEST_DATA_DIR) + "/owned-back-reference.arc";
    const Bytes bytes = ReadTestData(path);
    ASSERT_FALSE(bytes.empty()) << path;

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(std::unique_ptr<CObject>(ar.ReadObject(nullptr)), CArchiveException);
}
