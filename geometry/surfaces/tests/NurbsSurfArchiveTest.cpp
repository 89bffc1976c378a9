// The archive record of NURBS surfaces: layout, round trips and damaged
// records.
#include <gtest/gtest.h>

#include "ArchiveRoundTrip.h"

#include "NurbsFixtures.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace nurbs_test;

namespace {

using Bytes = std::vector<BYTE>;

// The copy through memcpy is needed because values in the record sit at arbitrary byte offsets.
// Reading a double through a cast pointer could break its alignment. The caller must keep at +
// sizeof(T) within the buffer, as nothing here checks it.
template <class T>
T At(const Bytes& b, size_t at)
{
    T v;
    std::memcpy(&v, b.data() + at, sizeof(T));
    return v;
}

// Bytes of the class tag of a new "CNurbsSurf" object: 0xFFFF, the schema,
// the name length and the name.
constexpr size_t TAG_SIZE = 2 + 2 + 2 + 10;

// Where the surface's own part starts in its stored object.
size_t OwnPartAt(const CNurbsSurf& s)
{
    // The qualified call bypasses virtual dispatch, so just the base class part is written and its
    // length measured. The const_cast is needed because Serialize also loads and so is not const.
    return TAG_SIZE + ArchiveStored([&s](CArchive& ar) { const_cast<CNurbsSurf&>(s).CSurface::Serialize(ar); }).size();
}

// Ownership moves to the result when the cast succeeds. Otherwise the object is deleted here and
// the result is null. Unread bytes are reported but do not stop the load.
std::unique_ptr<CNurbsSurf> Load(const Bytes& b)
{
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> object(ar.ReadObject(nullptr));
    EXPECT_EQ(ar.BytesLeft(), 0u);
    auto* s = dynamic_cast<CNurbsSurf*>(object.get());
    if (s)
        object.release();
    return std::unique_ptr<CNurbsSurf>(s);
}

} // namespace

TEST(NurbsSurfaceArchive, OwnPartIsOrdersFlagsNetAndWeights)
{
    for (const bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        // An empty WeightFn makes MakeSurface pass no weight rows, which gives the polynomial
        // variant of the record.
        const auto s = MakeSurface(2, 1, 3, 2, WavyNet, rational ? WeightFn(VaryingWeight) : WeightFn());
        s->m_Flag1 = 0x5A;
        s->m_Flag2 = 0xA5;
        const Bytes b = ArchiveStoredObject(s.get());
        const size_t at = OwnPartAt(*s);
        // Two spans of order 3 give 2 + 3 - 1 = 4 columns, one span of order 2 gives 2 rows.
        const size_t points = 4 * 2;
        // Six bytes hold two WORD orders and two BYTE flags, then come 24 bytes a point and, if
        // rational, 8 a weight: 198 bytes without weights and 262 with them.
        ASSERT_EQ(b.size(), at + 6 + points * 24 + (rational ? points * 8 : 0));
        EXPECT_EQ(At<WORD>(b, at), 3);
        EXPECT_EQ(At<WORD>(b, at + 2), 2);
        EXPECT_EQ(At<BYTE>(b, at + 4), 0x5A);
        EXPECT_EQ(At<BYTE>(b, at + 5), 0xA5);
        // Row 1, column 2 and its weight.
        const size_t point = at + 6 + (1 * 4 + 2) * 24;
        EXPECT_EQ(At<double>(b, point), WavyNet(2, 1).x);
        EXPECT_EQ(At<double>(b, point + 8), WavyNet(2, 1).y);
        EXPECT_EQ(At<double>(b, point + 16), WavyNet(2, 1).z);
        if (rational) {
            EXPECT_EQ(At<double>(b, at + 6 + points * 24 + (1 * 4 + 2) * 8), VaryingWeight(2, 1));
        }

        const auto loaded = Load(b);
        ASSERT_NE(loaded, nullptr);
        ExpectSameSurface(*loaded, *s);
        EXPECT_EQ(loaded->m_Name, s->m_Name);
    }
}

TEST(NurbsSurfaceArchive, DamagedRecordsRaiseTheArchiveException)
{
    const auto s = MakeSurface(2, 2, 3, 3, WavyNet, VaryingWeight);
    const Bytes good = ArchiveStoredObject(s.get());
    const size_t at = OwnPartAt(*s);
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    auto patched = [&](const char* name, size_t where, auto value) {
        // Each case starts from a fresh copy of the good record, so it carries a single fault. The
        // type of the value matters: the orders are two-byte fields, hence the WORD casts below.
        Bytes b = good;
        BytesPutAt(b, where, value);
        cases.push_back({name, b});
    };
    patched("u order 0", at, WORD(0));
    patched("v order 17", at + 2, WORD(17));
    // Order 2 is valid by itself and fails just because the stored u knots have order 3.
    patched("u order other than the knots' order", at, WORD(2));
    // The weights come last, so the final eight bytes are the weight of the last control point.
    patched("a NaN weight", good.size() - 8, std::numeric_limits<double>::quiet_NaN());
    patched("an infinite point", at + 6 + 8, std::numeric_limits<double>::infinity());
    cases.push_back({"a truncated net", Bytes(good.begin(), good.end() - 8)});
    {
        CNurbsSurf wrong(*s);
        wrong.m_KnotsU = CKnotenvektor(nullptr, s->GetKnotCountU() + 1, s->m_OrderU);
        cases.push_back({"u knots with a span more than nU", ArchiveStoredObject(&wrong)});
    }
    {
        CNurbsSurf wrong(*s);
        wrong.m_PatchCount = 5;
        cases.push_back({"a patch count other than nU x nV", ArchiveStoredObject(&wrong)});
    }
    {
        // A net count far beyond the bytes left: nU of 2^29.
        CNurbsSurf wrong(*s);
        // The other counts are kept consistent with nU, so that the size of the net is what fails:
        // 2^30 patches for nV = 2, which still fits an int, and nU + 5 knots for order 3. The nets
        // go before storing, as they hold far fewer points than nU now claims.
        wrong.m_nU = 1 << 29;
        wrong.m_PatchCount = wrong.m_nU * 2;
        wrong.m_KnotsU = CKnotenvektor(nullptr, wrong.m_nU + 5, 3);
        wrong.FreeNets();
        cases.push_back({"a net larger than the archive", ArchiveStoredObject(&wrong)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemFile file(c.bytes);
        CArchive ar(&file, CArchive::load);
        // The delete frees the object should a damaged record load after all.
        EXPECT_THROW(delete ar.ReadObject(nullptr), CArchiveException);
    }
}

TEST(NurbsSurfaceArchive, BadRecordLeavesTheSurfaceAsItWas)
{
    const auto s = MakeSurface(2, 2, 3, 3, WavyNet, VaryingWeight);
    Bytes b(ArchiveStoredObject(s.get()));
    // Losing the last weight makes the load fail late, after orders, flags and points could
    // already have been read.
    b.resize(b.size() - 8);
    // Serialize is called directly on the target, so the class tag that ReadObject would consume
    // has to be cut off.
    const Bytes record(b.begin() + TAG_SIZE, b.end());
    auto target = MakeSurface(1, 1, 2, 2);
    const CNurbsSurf before(*target);
    CMemFile file(record);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(target->Serialize(ar), CArchiveException);
    ExpectSameSurface(*target, before);
}
