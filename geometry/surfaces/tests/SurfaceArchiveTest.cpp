// The surface base record: the stored layout byte for byte, the older
// layouts by document version, and damaged records.
#include <gtest/gtest.h>

#include "ArchiveRoundTrip.h"

#include "AnalyticSurfaces.h"
#include "CSurface.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace surface_test;

namespace {

using Bytes = std::vector<BYTE>;

// Sets the global document version for one block and puts the old one back on leaving it, also
// when a failed ASSERT returns early. The member is initialised before the constructor body
// changes the global, so it holds the value to restore.
struct FileVersionScope {
    explicit FileVersionScope(int v) : saved(g_FileVersion) { g_FileVersion = v; }
    ~FileVersionScope() { g_FileVersion = saved; }
    int saved;
};

void PutBytes(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// Written directly behind a record. It is read back intact only if the load consumed exactly the
// record's bytes.
constexpr DWORD SENTINEL = 0x5EA1ED00;

Bytes Store(CSurface& s)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    s.Serialize(ar);
    // The archive is closed before the bytes are taken, so that nothing it still buffers is
    // missing from the result.
    ar.Close();
    return file.Detach();
}

// Loads the record, then reads the sentinel that follows it.
void LoadWithSentinel(CSurface& s, const Bytes& record)
{
    Bytes b = record;
    BytesPut(b, SENTINEL);
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    s.Serialize(ar);
    DWORD next = 0;
    ar >> next;
    EXPECT_EQ(next, SENTINEL);
}

// A loop matrix stored in place: its count and tagged rows.
Bytes StoredMatrix(const CVertexMatrix& m)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // Serialize serves both directions and so is called on a non-const object; here the archive
    // only stores. The const parameter lets callers pass temporaries such as RectangleLoops().
    const_cast<CVertexMatrix&>(m).Serialize(ar);
    ar.Close();
    return file.Detach();
}

// One row, the outline of u 0 to 3 and v 0 to 2, which is enough to tell a loaded matrix from an
// empty one.
CVertexMatrix RectangleLoops()
{
    CVertexMatrix m;
    m.Add(new CVertexArray(CBox2D(0.0, 3.0, 0.0, 2.0)));
    return m;
}

// The fields of a stored surface record, and what a document of the given
// version holds of them, up to the loop matrix.
struct TrimRecord {
    INT patches = 0;
    INT nv = 0;
    INT nu = 0;
    WORD closedU = 0;
    WORD closedV = 0;
    DWORD color = GEO_NO_COLOR;
    std::string name;
    BYTE rational = 0;
    DWORD kind = 0;
    DWORD typeCode = 0;
    INT spansU = 0; // uniform knot vectors of order 0
    INT spansV = 0;

    // Builds the expected bytes independently of CSurface::Serialize. The oldest versions hold
    // nothing, the middle ones lack the closed flags, kind and type code, and the later ones hold
    // everything. The caller appends the loop matrix, because whether one follows depends on
    // version and kind.
    Bytes Write(int version = CURRENT_FILE_VERSION) const
    {
        Bytes b;
        if (version < CSurface::FIRST_VERSION_WITH_DATA)
            return b;
        // These fields make up 12 bytes: two words and two double words. That is the difference
        // between the 38 bytes of version 268 and the 50 of version 275.
        const bool full = version >= CSurface::FIRST_VERSION_WITH_FLAGS;
        BytesPut(b, patches);
        BytesPut(b, nv);
        BytesPut(b, nu);
        if (full) {
            BytesPut(b, closedU);
            BytesPut(b, closedV);
        }
        BytesPut(b, color);
        // The length takes a single byte, so a name used here must stay below 256 characters.
        b.push_back(BYTE(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(rational);
        if (full) {
            BytesPut(b, kind);
            BytesPut(b, typeCode);
        }
        for (INT spans : {spansU, spansV}) {
            // Three spans need four knots, but an empty knot vector stores zero knots, not one.
            const INT knots = spans == 0 ? 0 : spans + 1;
            // The older form takes 16 bytes per direction and the newer one 10. Version 265
            // therefore also comes to 50 bytes, although it lacks the 12 bytes of flags.
            if (version <= 265) { // four words: flag, spans, order, knots
                BytesPut(b, INT(1));
                BytesPut(b, spans);
                BytesPut(b, INT(0));
                BytesPut(b, knots);
            } else {
                b.push_back(1);
                b.push_back(0);
                BytesPut(b, spans);
                BytesPut(b, knots);
            }
        }
        return b;
    }
};

// The kind reaches the bytes only from the versions with flags on; for older ones the argument has
// no effect.
Bytes DefaultRecord(int version, DWORD kind = 0)
{
    TrimRecord r;
    r.kind = kind;
    return r.Write(version);
}

} // namespace

TEST(SurfaceArchiveTest, StoresTheNewestLayoutAtEveryVersion)
{
    // Spelled out by hand instead of taken from TrimRecord, so that the helper used by the other
    // tests is not the only witness of the layout.
    Bytes expected;
    BytesPut(expected, INT(0));
    BytesPut(expected, INT(0));
    BytesPut(expected, INT(0));
    BytesPut(expected, WORD(0));
    BytesPut(expected, WORD(0));
    BytesPut(expected, DWORD(0x01000000));
    expected.push_back(0);
    expected.push_back(0);
    BytesPut(expected, DWORD(0));
    BytesPut(expected, DWORD(0));
    // Ten bytes per knot vector: flag 1, order 0, then four bytes each for the span and knot
    // counts.
    PutBytes(expected, Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    PutBytes(expected, Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(expected.size(), 50u);

    // The global version steers loading only. Even at 263, where a load reads nothing, storing
    // gives the full newest record.
    for (int version : {CURRENT_FILE_VERSION, 275, 268, 263}) {
        SCOPED_TRACE(version);
        FileVersionScope scope(version);
        CSurface s;
        EXPECT_EQ(Store(s), expected);
    }
}

TEST(SurfaceArchiveTest, StoresCountsVBeforeUAndTheLoopsOfATrimmedSurface)
{
    FileVersionScope scope(CURRENT_FILE_VERSION);
    Paraboloid s(3, 2);
    s.m_ClosedU = 1;
    s.m_TypeCode = 7;
    s.m_Name = "S";
    s.m_Rational = 1;
    s.m_Color = 0x00112233;
    s.SetOuterTrimLoop(Polyline({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}).get());

    TrimRecord r;
    r.patches = 6;
    r.nv = 2;
    r.nu = 3;
    r.closedU = 1;
    r.color = 0x00112233;
    r.name = "S";
    r.rational = 1;
    // The test never sets a kind on the surface; storing must derive it from the outer loop given
    // above.
    r.kind = TRIM_TRIMMED;
    r.typeCode = 7;
    r.spansU = 3;
    r.spansV = 2;
    Bytes expected = r.Write();
    // The 50 bytes of an empty record plus the one character of the name.
    ASSERT_EQ(expected.size(), 51u);
    // The patch count fills bytes 0 to 3, so the low byte of the v count is at 4 and that of the u
    // count at 8.
    EXPECT_EQ(expected[4], 2); // v count before u count
    EXPECT_EQ(expected[8], 3);
    // The matrix bytes come from the surface's own loops, so this checks that they follow the
    // record, not how a matrix is laid out.
    PutBytes(expected, StoredMatrix(*s.m_pTrimLoops));
    EXPECT_EQ(Store(s), expected);

    // And back.
    CSurface back;
    LoadWithSentinel(back, expected);
    EXPECT_EQ(back.m_PatchCount, 6);
    EXPECT_EQ(back.m_nU, 3);
    EXPECT_EQ(back.m_nV, 2);
    EXPECT_EQ(back.m_ClosedU, 1);
    EXPECT_EQ(back.m_ClosedV, 0);
    EXPECT_EQ(back.m_Color, 0x00112233u);
    EXPECT_EQ(back.m_Name, CString("S"));
    EXPECT_EQ(back.m_Rational, 1);
    EXPECT_EQ(back.m_TypeCode, 7);
    EXPECT_EQ(back.m_KnotsU.GetSpanCount(), 3);
    EXPECT_EQ(back.m_KnotsV.GetSpanCount(), 2);
    ASSERT_EQ(back.GetTrimLoopCount(), 1);
    EXPECT_TRUE(back.GetTrimLoop(0)->IsEqual(*s.GetTrimLoop(0)));
}

TEST(SurfaceArchiveTest, LoadsTheRecordOfEveryDocumentVersion)
{
    const Bytes loops = StoredMatrix(RectangleLoops());
    const Bytes noRows = StoredMatrix(CVertexMatrix());
    const struct {
        int version;
        size_t recordSize; // before the loop matrix
        Bytes matrix;      // what follows the record
        DWORD kind;
        // The value -1 marks a version whose load must leave the surface untouched; 0 means
        // loaded, but without loops.
        int loopsLoaded;
    } cases[] = {
        {263, 0, {}, 0, -1},             // nothing is read: the surface keeps its state
        {265, 50, loops, 0, 1},          // older knot vectors, then the matrix
        {268, 38, loops, 0, 1},          // newer knot vectors, then the matrix
        {275, 50, loops, 0, 1},          // the matrix whatever the kind
        {275, 50, noRows, 0, 0},         // a matrix without rows is "no loops"
        {280, 50, {}, 0, 0},             // kind 0: no matrix
        {280, 50, loops, TRIM_RECTANGLE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        FileVersionScope scope(c.version);
        Bytes record = DefaultRecord(c.version, c.kind);
        EXPECT_EQ(record.size(), c.recordSize);
        PutBytes(record, c.matrix);

        // Non-default values make both outcomes visible: version 263 must keep them, and the other
        // versions must overwrite them with the record's empty name and zero count.
        CSurface s("kept");
        s.m_nU = 1;
        ASSERT_NO_FATAL_FAILURE(LoadWithSentinel(s, record));
        if (c.loopsLoaded < 0) {
            EXPECT_EQ(s.m_Name, CString("kept"));
            EXPECT_EQ(s.m_nU, 1);
            continue;
        }
        EXPECT_EQ(s.m_Name, CString(""));
        EXPECT_EQ(s.m_nU, 0);
        EXPECT_EQ(s.m_Color, GEO_NO_COLOR);
        EXPECT_EQ(s.GetTrimLoopCount(), c.loopsLoaded);
        // Having no loops is represented by a null pointer, never by an empty matrix that was
        // loaded.
        EXPECT_EQ(s.m_pTrimLoops == nullptr, c.loopsLoaded == 0);
    }
}

TEST(SurfaceArchiveTest, AnOldDocumentWithoutLoopRowsStoresAgain)
{
    CSurface s;
    {
        // The old version must apply to the load alone, so its scope ends before the surface is
        // stored again.
        FileVersionScope scope(275);
        Bytes record = DefaultRecord(275);
        PutBytes(record, StoredMatrix(CVertexMatrix()));
        LoadWithSentinel(s, record);
    }
    EXPECT_EQ(s.m_pTrimLoops, nullptr);
    EXPECT_EQ(s.GetTrimKind(), TRIM_NONE);
    FileVersionScope scope(CURRENT_FILE_VERSION);
    // Kind 0 with no matrix behind it. An empty matrix kept from the old document would show up
    // here as a different kind or as extra bytes.
    EXPECT_EQ(Store(s), DefaultRecord(CURRENT_FILE_VERSION));
}

TEST(SurfaceArchiveTest, DamagedRecordsRaiseAndLeaveTheSurface)
{
    FileVersionScope scope(CURRENT_FILE_VERSION);
    auto withCounts = [](INT patches, INT nv, INT nu) {
        Bytes b = DefaultRecord(CURRENT_FILE_VERSION);
        // Overwrites the first twelve bytes in stored order: patches, v count, u count. The knot
        // vectors keep zero spans, so a count of 1 already exceeds them.
        std::memcpy(b.data(), &patches, 4);
        std::memcpy(b.data() + 4, &nv, 4);
        std::memcpy(b.data() + 8, &nu, 4);
        return b;
    };
    // Knot vectors of s spans for a surface of 2 x 1 patches.
    auto withSpans = [](int su, int sv) {
        TrimRecord r;
        r.patches = 2;
        r.nu = 2;
        r.nv = 1;
        r.spansU = su;
        r.spansV = sv;
        return r.Write();
    };
    Bytes nanLoop = DefaultRecord(CURRENT_FILE_VERSION, TRIM_TRIMMED);
    {
        CVertexMatrix m;
        m.Add(new CVertexArray(CBox2D(0.0, 1.0, 0.0, 1.0)));
        // The record is well formed up to here; only the x of the loop's third point is bad, so
        // the failure comes at the very end of the load.
        m.GetAt(0)->ElementAt(2).x = std::numeric_limits<double>::quiet_NaN();
        PutBytes(nanLoop, StoredMatrix(m));
    }
    Bytes truncated = DefaultRecord(CURRENT_FILE_VERSION);
    // Thirty bytes end right after the type code, just before the u knot vector.
    truncated.resize(30);

    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"negative patch count", withCounts(-1, 0, 0)},
        {"negative v count", withCounts(0, -1, 0)},
        {"negative u count", withCounts(0, 0, -1)},
        {"u count beyond the u spans", withCounts(0, 0, 1)},
        {"v count beyond the v spans", withCounts(0, 1, 0)},
        {"one u span short", withSpans(1, 1)},
        {"one v span short", withSpans(2, 0)},
        {"loop point not a number", nanLoop},
        {"truncated record", truncated},
        {"kind without its matrix", DefaultRecord(CURRENT_FILE_VERSION, TRIM_RECTANGLE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Paraboloid s(2, 1);
        s.m_Name = "kept";
        // Gives the surface the kind TRIM_RECTANGLE, which the check below must still find after
        // the failed load.
        s.ResetTrimLoops();
        // No sentinel here: its four bytes would stand in for the missing part of a truncated
        // record.
        CMemFile file(c.bytes);
        CArchive ar(&file, CArchive::load);
        // Some records fail only in the loop matrix, after name, counts and knots were read. The
        // checks below hold only if none of those reach the surface before the whole record is
        // accepted.
        EXPECT_THROW(s.Serialize(ar), CArchiveException);
        EXPECT_EQ(s.m_Name, CString("kept"));
        EXPECT_EQ(s.m_nU, 2);
        EXPECT_EQ(s.m_nV, 1);
        EXPECT_EQ(s.m_KnotsU.GetSpanCount(), 2);
        EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
    }

    // The same counts with enough spans load.
    CSurface sound;
    // The counterpart to the short span cases: the same counts of 2 and 1 with matching spans
    // load, so those cases fail for their spans alone.
    LoadWithSentinel(sound, withSpans(2, 1));
    EXPECT_EQ(sound.m_nU, 2);
    EXPECT_EQ(sound.GetKnotBounds(), CBox2D(0.0, 2.0, 0.0, 1.0));
}

TEST(SurfaceArchiveTest, EveryTruncationOfATrimmedRecordRaises)
{
    FileVersionScope scope(CURRENT_FILE_VERSION);
    Paraboloid stored(3, 2);
    stored.m_Name = "face";
    stored.SetOuterTrimLoop(Polyline({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}}).get());
    stored.AddInnerTrimLoop(Polyline({{0.5, 0.2, 0}, {0.5, 0.8, 0}, {1, 0.8, 0}, {1, 0.2, 0}, {0.5, 0.2, 0}}).get());
    const Bytes bytes = Store(stored);
    // Runs from the empty file to one byte short of the whole. The record takes 54 bytes with its
    // four-letter name, so from n = 54 on the cut falls in the loop matrix.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        Paraboloid s(1, 1);
        s.ResetTrimLoops();
        CMemFile file(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)));
        CArchive ar(&file, CArchive::load);
        EXPECT_THROW(s.Serialize(ar), CArchiveException);
        EXPECT_EQ(s.m_nU, 1);
        EXPECT_EQ(s.m_Name, CString(""));
        EXPECT_EQ(s.GetTrimKind(), TRIM_RECTANGLE);
    }
    // The uncut bytes load with both loops, so the exceptions above come from the cuts.
    CSurface back;
    LoadWithSentinel(back, bytes);
    ASSERT_EQ(back.GetTrimLoopCount(), 2);
    EXPECT_TRUE(back.GetTrimLoop(1)->IsEqual(*stored.GetTrimLoop(1)));
}
