// Archive records of Bezier patches and surfaces and of the legacy surface
// records: the stored bytes, round trips, and damaged records.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace bezier_test;

namespace {

using Bytes = std::vector<BYTE>;

// Appends the raw memory of v, so the byte order is the machine's own and T has to be trivially
// copyable. The argument's type decides how many bytes are added, which is why callers cast:
// WORD(3) gives two bytes, a plain 3 would give four.
template <class T>
void Put(Bytes& b, T v)
{
    BYTE raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
}

// Overwrites bytes in place and does not grow the buffer, so at + sizeof(T) must not pass the end.
// T is deduced from the argument as in Put: INT(3) replaces four bytes, a double eight.
template <class T>
void PutAt(Bytes& b, size_t at, T v)
{
    std::memcpy(b.data() + at, &v, sizeof(T));
}

// Builds the tag of a class that appears for the first time in an archive: the mark 0xFFFF, the
// schema, the name length and the name without a terminator. "CPatch" gives 2 + 2 + 2 + 6 = 12
// bytes. Later objects of the class carry a two-byte reference instead.
void PutClassTag(Bytes& b, WORD schema, const std::string& name)
{
    Put(b, WORD(0xFFFF));
    Put(b, schema);
    Put(b, WORD(name.size()));
    b.insert(b.end(), name.begin(), name.end());
}

// The patch record: v count, u count, the points row by row.
Bytes PatchRecord(const CPatch& p)
{
    // Built from the patch's accessors rather than through Serialize, so a comparison with stored
    // bytes checks the format independently of the code under test.
    Bytes b;
    Put(b, BYTE(p.GetCountV()));
    Put(b, BYTE(p.GetCountU()));
    for (int j = 0; j < p.GetCountV(); ++j) {
        for (int i = 0; i < p.GetCountU(); ++i) {
            const CVertex q = p.GetControlPoint(i, j);
            Put(b, q.x);
            Put(b, q.y);
            Put(b, q.z);
        }
    }
    return b;
}

// Runs write on a storing archive over memory and returns the bytes. The archive is closed before
// the bytes are taken, because a storing archive may still hold buffered data. The callback runs
// before Stored returns, so callers can capture locals by reference.
template <class F>
Bytes Stored(F write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    return file.Detach();
}

// WriteObject puts the class tag in front of the object's data and enters class and object in the
// archive's index map. Bytes from here must be read with ReadObject; bytes from a direct Serialize
// call must be read with Serialize.
Bytes StoredObject(const CObject* object)
{
    return Stored([object](CArchive& ar) { ar.WriteObject(object); });
}

// Reads one object and checks that the archive is used up.
std::unique_ptr<CObject> LoadObject(const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // A null class argument lets ReadObject build whatever class the tag names, so callers check
    // the type with dynamic_cast. The unique_ptr takes ownership of the result.
    std::unique_ptr<CObject> object(ar.ReadObject(nullptr));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(ar.BytesLeft(), 0u);
    return object;
}

// Returns the offset of the first match at or after from, or npos. The bound adds text.size() to i
// instead of subtracting it from b.size(), which would wrap around for a buffer shorter than the
// text.
size_t Find(const Bytes& b, const std::string& text, size_t from = 0)
{
    for (size_t i = from; i + text.size() <= b.size(); ++i)
        if (std::memcmp(b.data() + i, text.data(), text.size()) == 0)
            return i;
    return std::string::npos;
}

void ExpectSamePatches(const CBezSurf& a, const CBezSurf& b)
{
    // ASSERT stops the helper here when the counts differ, so the loop does not ask b for patches
    // beyond its count. It leaves this helper alone; the calling test goes on.
    ASSERT_EQ(a.m_PatchCount, b.m_PatchCount);
    for (int i = 0; i < a.m_PatchCount; ++i) {
        SCOPED_TRACE("patch " + std::to_string(i));
        ExpectSamePatch(*a.GetPatch(i), *b.GetPatch(i));
    }
}

// ------------------------------------------------------------------ patch

TEST(BezierPatchArchive, RecordIsVCountFirstThenPoints)
{
    const CPatch p = SamplePatch(4, 3, 0.0, 0.0, Wavy);
    // Serialize is called on a non-const copy, which leaves p untouched as the reference for the
    // loaded patch.
    CPatch stored(p);
    const Bytes b = Stored([&stored](CArchive& ar) { stored.Serialize(ar); });
    // Two count bytes and 4 x 3 points of three doubles: 2 + 12 * 24 = 290. GoodSurface uses the
    // same number to step over a patch of this size.
    ASSERT_EQ(b.size(), 290u);
    EXPECT_EQ(b[0], 3); // v count
    EXPECT_EQ(b[1], 4); // u count
    Bytes expected = {3, 4};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            // The control points sample Wavy evenly over the unit square: four u positions are 1/3
            // apart, three v positions 1/2 apart. The u index runs fastest, matching the row order
            // of the record.
            const CVertex q = Wavy(i / 3.0, j / 2.0);
            Put(expected, q.x);
            Put(expected, q.y);
            Put(expected, q.z);
        }
    EXPECT_EQ(b, expected);

    CPatch loaded;
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
    ExpectSamePatch(loaded, p);
}

TEST(BezierPatchArchive, CountLimitsOnBothSides)
{
    const struct {
        BYTE cv;
        BYTE cu;
        bool good;
    } cases[] = {{1, 1, true}, {17, 17, true}, {0, 4, false}, {4, 0, false}, {18, 1, false}, {1, 18, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cv) + " x " + std::to_string(c.cu));
        Bytes b = {c.cv, c.cu};
        // The point block matches the counts even in the bad cases, so 18 x 1 fails on its count
        // and not for lack of data. For 17 x 17 there are 867 doubles.
        for (int k = 0; k < c.cv * c.cu * 3; ++k)
            Put(b, 0.5 * k);
        // The target starts as a valid patch with known points, so the failing cases can show that
        // a rejected count leaves it unchanged.
        CPatch p = SamplePatch(2, 2, 0.0, 0.0, Plane);
        CMemFile file(b);
        CArchive ar(&file, CArchive::load);
        if (c.good) {
            p.Serialize(ar);
            EXPECT_EQ(p.GetCountU(), c.cu);
            EXPECT_EQ(p.GetCountV(), c.cv);
            // The last point in storage order ends with the last double written. For 17 x 17 that
            // is 0.5 * 866 = 433, which a reader that swapped or skipped values would miss.
            EXPECT_EQ(p.GetControlPoint(c.cu - 1, c.cv - 1).z, 0.5 * (c.cv * c.cu * 3 - 1));
        } else {
            EXPECT_THROW(p.Serialize(ar), CArchiveException);
            ExpectSamePatch(p, SamplePatch(2, 2, 0.0, 0.0, Plane));
        }
    }
}

// ---------------------------------------------------------------- surface

TEST(BezierSurfaceArchive, RoundTripWithKnotsLoopNameColourAndType)
{
    auto s = Grid(2, 2, 4, 3);
    // Uneven spans that do not start at zero in v, so knots replaced by uniform defaults during
    // loading would show up in the comparisons below.
    const double us[] = {0.0, 1.5, 4.0};
    const double vs[] = {-1.0, 0.0, 0.5};
    ASSERT_TRUE(s->SetKnotsU(us));
    ASSERT_TRUE(s->SetKnotsV(vs));
    CVertexArray loop;
    for (const CVertex& q : {CVertex(0, -1, 0), CVertex(4, -1, 0), CVertex(2, 0.5, 0), CVertex(0, -1, 0)})
        loop.Add(q);
    s->SetOuterTrimLoop(&loop);
    s->m_Name = "Walze oben";
    s->m_Color = 0x00123456;
    s->m_TypeCode = 7;

    const Bytes b = StoredObject(s.get());
    // The class tag and the base record, then the patches.
    CBezSurf& ref = *s;
    const Bytes base = Stored([&ref](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CBezSurf));
        // Enters the surface in the index map as WriteObject would: class 1, object 2. Without
        // this call the indices that follow would be one lower and the class reference expected
        // below would not match.
        ar.MapObject(&ref);
        ref.CSurface::Serialize(ar);
    });
    EXPECT_EQ(Bytes(base.begin(), base.begin() + 14), Bytes({0xFF, 0xFF, 3, 0, 8, 0, 'C', 'B', 'e', 'z', 'S', 'u', 'r', 'f'}));
    Bytes expected = base;
    // The loop's row took indices 3 (class) and 4 (row): "CPatch" is 5.
    PutClassTag(expected, 0, "CPatch");
    const Bytes first = PatchRecord(*s->GetPatch(0));
    expected.insert(expected.end(), first.begin(), first.end());
    for (int i = 1; i < 4; ++i) {
        // The high bit marks a reference to a class already in the map and the low bits hold its
        // index, giving 0x8005. Patch objects take indices of their own, but the class index stays
        // 5 for all later patches.
        Put(expected, WORD(0x8000 | 5));
        const Bytes record = PatchRecord(*s->GetPatch(i));
        expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(b, expected);
    // A second search starting just past the first hit finds nothing: the class name is written
    // once, however many patches follow.
    EXPECT_EQ(Find(b, "CPatch", Find(b, "CPatch") + 1), std::string::npos);

    const std::unique_ptr<CObject> object = LoadObject(b);
    auto* loaded = dynamic_cast<CBezSurf*>(object.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_nU, 2);
    EXPECT_EQ(loaded->m_nV, 2);
    EXPECT_EQ(loaded->m_Name, CString("Walze oben"));
    EXPECT_EQ(loaded->m_Color, 0x00123456u);
    EXPECT_EQ(loaded->m_TypeCode, 7);
    EXPECT_EQ(loaded->GetTrimKind(), TRIM_TRIMMED);
    ASSERT_EQ(loaded->GetTrimLoopCount(), 1);
    EXPECT_EQ(loaded->GetTrimLoop(0)->GetSize(), 4);
    EXPECT_EQ(loaded->GetTrimLoop(0)->GetAt(2), CVertex(2, 0.5, 0));
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(loaded->m_KnotsU.GetBreakpoint(i), us[i]);
        EXPECT_EQ(loaded->m_KnotsV.GetBreakpoint(i), vs[i]);
    }
    ExpectSamePatches(*loaded, *s);
    // The parameters lie inside the second span of each direction, 1.5 to 4 in u and 0 to 0.5 in
    // v, so the last patch is evaluated. The tolerance is zero because doubles pass through the
    // archive bit for bit.
    ExpectNear(loaded->PointAt(3.0, 0.25), s->PointAt(3.0, 0.25), 0.0, "evaluation");
}

// A good two-patch surface record and the offsets of its parts.
struct GoodSurface {
    GoodSurface() : surface(Grid(2, 1, 4, 3)), bytes(StoredObject(surface.get()))
    {
        const size_t name = Find(bytes, "CPatch");
        // Skips the six letters of the class name, so firstPatch is the offset of the v count byte
        // and firstPatch + 1 that of the u count.
        firstPatch = name + 6;
        // The first record takes 290 bytes and the class reference of the second patch two more.
        // secondPatch - 2 is therefore where the second object begins.
        secondPatch = firstPatch + 290 + 2;
    }
    // Mark, schema, name length and the eight letters of "CBezSurf" make 14 bytes. The patch count
    // is the first field behind them.
    static constexpr size_t PATCH_COUNT_AT = 2 + 2 + 2 + 8; // after the class tag
    // Declared before bytes on purpose: members are initialised in declaration order, and the
    // constructor stores the surface to fill bytes.
    std::unique_ptr<CBezSurf> surface;
    Bytes bytes;
    size_t firstPatch = 0;
    size_t secondPatch = 0;
};

TEST(BezierSurfaceArchive, DamagedRecordsRaiseTheArchiveException)
{
    const GoodSurface good;
    ASSERT_NE(dynamic_cast<CBezSurf*>(LoadObject(good.bytes).get()), nullptr);
    // Confirms that the second patch ends the record. If the format or the grid size changes, this
    // fails before the offsets below damage the wrong bytes.
    ASSERT_EQ(good.bytes.size(), good.secondPatch + 290);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh copy of the good bytes and so carries a single kind of damage.
    auto mutate = [&](const char* name, auto change) {
        Bytes b = good.bytes;
        change(b);
        cases.push_back({name, b});
    };
    mutate("patch u count 0", [&](Bytes& b) { b[good.firstPatch + 1] = 0; });
    mutate("patch v count 0", [&](Bytes& b) { b[good.secondPatch] = 0; });
    mutate("patch u count 18", [&](Bytes& b) { b[good.secondPatch + 1] = 18; });
    mutate("patch v count 18", [&](Bytes& b) { b[good.firstPatch] = 18; });
    mutate("patch count 3 for 2 x 1", [&](Bytes& b) { PutAt(b, GoodSurface::PATCH_COUNT_AT, INT(3)); });
    mutate("patch count 1 for 2 x 1", [&](Bytes& b) { PutAt(b, GoodSurface::PATCH_COUNT_AT, INT(1)); });
    mutate("truncated point block", [&](Bytes& b) { b.resize(b.size() - 10); });
    mutate("NaN point", [&](Bytes& b) {
        // Behind the two count bytes, five points of 24 bytes are skipped and then one double:
        // this is the y coordinate of the sixth point.
        PutAt(b, good.secondPatch + 2 + 5 * 24 + 8, std::numeric_limits<double>::quiet_NaN());
    });
    mutate("infinite point", [&](Bytes& b) {
        PutAt(b, good.firstPatch + 2, std::numeric_limits<double>::infinity());
    });
    // "CPlane" has as many letters as "CPatch", so the stored name length still fits and the class
    // itself is what is wrong.
    mutate("an object of another class", [&](Bytes& b) { std::memcpy(b.data() + good.firstPatch - 6, "CPlane", 6); });
    mutate("a null patch", [&](Bytes& b) {
        // Cuts off the second patch together with its class reference; the zero word put in its
        // place is the tag of a null object.
        b.resize(good.secondPatch - 2);
        Put(b, WORD(0));
    });
    {
        // Three u spans for two patch columns.
        CBezSurf wrongKnots(*good.surface);
        // Four breakpoints bound three spans. The patch count and the patches stay as they were,
        // so the record disagrees in its knots alone.
        wrongKnots.m_KnotsU = CKnotenvektor(nullptr, 4, 0);
        cases.push_back({"u knots with 3 spans for 2 columns", StoredObject(&wrongKnots)});
        CBezSurf fewKnots(*good.surface);
        fewKnots.m_KnotsV = CKnotenvektor(nullptr, 3, 0);
        cases.push_back({"v knots with 2 spans for 1 row", StoredObject(&fewKnots)});
    }
    {
        // The second patch refers back to the first.
        CBezSurf& s = *good.surface;
        const CPatch first(*s.GetPatch(0));
        cases.push_back({"a back-reference to a patch already read", Stored([&s, &first](CArchive& ar) {
                             ar.WriteClass(RUNTIME_CLASS(CBezSurf));
                             ar.MapObject(&s);
                             s.CSurface::Serialize(ar);
                             // Writing the same address twice makes the archive emit an index the
                             // second time instead of a second patch record.
                             ar.WriteObject(&first);
                             ar.WriteObject(&first);
                         })});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemFile file(c.bytes);
        CArchive ar(&file, CArchive::load);
        // The delete frees the object if a damaged record is accepted after all, so a failing case
        // does not leak.
        EXPECT_THROW(delete ar.ReadObject(nullptr), CArchiveException);
    }
}

TEST(BezierSurfaceArchive, BadRecordLeavesTheSurfaceAsItWas)
{
    const GoodSurface good;
    // Drops the class tag, because target.Serialize reads the contents directly. Offsets into the
    // full record therefore shrink by PATCH_COUNT_AT.
    Bytes b(good.bytes.begin() + GoodSurface::PATCH_COUNT_AT, good.bytes.end());
    // Index shift: read in place, the record's own class and object are not
    // in the map, so the stored class reference of the second patch is
    // wrong; damage the first patch, which is read before.
    b[good.firstPatch - GoodSurface::PATCH_COUNT_AT] = 0;
    CBezSurf target(*Grid(1, 1, 3, 3));
    target.m_Name = "Bleibt";
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(target.Serialize(ar), CArchiveException);
    EXPECT_EQ(target.m_PatchCount, 1);
    EXPECT_EQ(target.m_nU, 1);
    // The name belongs to the base record, which is read ahead of the patches. Finding the old
    // name shows that fields already read are not left in the target when a later patch fails.
    EXPECT_EQ(target.m_Name, CString("Bleibt"));
    ExpectSamePatch(*target.GetPatch(0), SamplePatch(3, 3, 0.0, 0.0, Wavy));
}

TEST(BezierSurfaceArchive, LoadInPlaceKeepsWhatTheRecordDoesNotHold)
{
    auto source = Grid(3, 1, 3, 2);
    // Serialize is called directly on both sides, so neither map holds the surface or its class,
    // and the class references of the second and third patch resolve correctly.
    const Bytes b = Stored([&source](CArchive& ar) { source->Serialize(ar); });
    CBezSurf target(*Grid(1, 1, 2, 2));
    target.m_Tag = 42;
    target.m_Visible = 0;
    target.m_Spare = 7;
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    target.Serialize(ar);
    ExpectSamePatches(target, *source);
    EXPECT_EQ(target.m_Tag, 42);
    EXPECT_EQ(target.m_Visible, 0);
    EXPECT_EQ(target.m_Spare, 7);
}

TEST(BezierSurfaceArchive, LaterBackReferenceToADeletedPatchFails)
{
    const auto s = Grid(2, 1, 2, 2);
    const Bytes b = Stored([&s](CArchive& ar) {
        ar.WriteObject(s.get());
        ar.WriteObject(s->GetPatch(1)); // written as a back-reference
    });
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> surface(ar.ReadObject(RUNTIME_CLASS(CBezSurf)));
    ASSERT_NE(surface, nullptr);
    // The surface's record is sound and loads; the trailing index points to a patch object read
    // along with it. An exception is required here, as returning the mapped address would hand out
    // a deleted object.
    EXPECT_THROW(ar.ReadObject(nullptr), CArchiveException);
}

// ---------------------------------------------------------------- legacy

// A legacy record written field by field: counts (v before u), the patches
// as objects, the boundary polylines and the name.
void WriteLegacyRecord(CArchive& ar, const CSurface1& r, const std::vector<const CVertexArray*>& boundaries)
{
    // The patch count has to equal the product of the other two. The damaged lists below write
    // these three fields by hand in the same order.
    ar << INT(r.m_PatchCount) << INT(r.m_nV) << INT(r.m_nU);
    for (int i = 0; i < r.m_PatchCount; ++i)
        ar.WriteObject(&r.m_pPatches[i]);
    ar << INT(boundaries.size());
    for (const CVertexArray* a : boundaries)
        ar.WriteObject(a);
    // The name follows the boundary objects, so a reader must consume all of them, null entries
    // included, to reach it.
    ar << r.m_Name;
}

CVertex HalfCylinder(double x, double y)
{
    // Each unit of x is half a turn. At x = 2 the sine comes out near -2.4e-16 rather than 0, so
    // the seam points are not bitwise equal and the closure test needs a tolerance.
    const double a = std::acos(-1.0) * x; // two patch columns close the circle
    return CVertex(std::cos(a), std::sin(a), y);
}

TEST(LegacySurfaceArchive, BoundaryObjectsAreReadAndDropped)
{
    const auto record = Record(
        1, 2, [](int, int) { return 3; }, [](int, int) { return 2; }, Wavy, "Alt");
    CVertexArray a(CBox2D(0.0, 1.0, 0.0, 2.0));
    CVertexArray c(CBox2D(0.2, 0.8, 0.5, 1.5));
    constexpr DWORD SENTINEL = 0x5EA1ED00;
    const Bytes b = Stored([&](CArchive& ar) {
        // Three boundary entries, one of them null. The sentinel stored next is read correctly
        // only if the loader consumes exactly this record.
        WriteLegacyRecord(ar, *record, {&a, &c, nullptr});
        ar << SENTINEL;
        ar.WriteObject(&c); // a back-reference to a dropped polyline
    });
    CMemFile file(b);
    CArchive ar(&file, CArchive::load);
    CSurface1 loaded;
    loaded.Serialize(ar);
    DWORD next = 0;
    ar >> next;
    EXPECT_EQ(next, SENTINEL);
    EXPECT_EQ(loaded.m_PatchCount, 2);
    EXPECT_EQ(loaded.m_nU, 1);
    EXPECT_EQ(loaded.m_nV, 2);
    EXPECT_EQ(loaded.m_Name, CString("Alt"));
    ExpectSamePatch(loaded.m_pPatches[1], record->m_pPatches[1]);
    EXPECT_THROW(ar.ReadObject(nullptr), CArchiveException);
}

// Two records in list layout, written field by field.
Bytes LegacyList(const CSurface1& first, const CSurface1& second)
{
    return Stored([&](CArchive& ar) {
        ar << INT(2);
        for (const CSurface1* r : {&first, &second}) {
            ar.WriteClass(RUNTIME_CLASS(CSurface1));
            // Mapping each record before its contents gives the same indices as WriteObject. The
            // second WriteClass call then yields a reference to the class, not a second full tag.
            ar.MapObject(r);
            WriteLegacyRecord(ar, *r, {});
        }
    });
}

TEST(LegacySurfaceArchive, ListOfTwoRecordsGivesTwoSurfaces)
{
    const auto tube = Record(
        2, 1, [](int, int) { return 4; }, [](int, int) { return 3; }, HalfCylinder, "Rohr");
    const auto sheet = Record(
        1, 3, [](int, int) { return 2; }, [](int, int) { return 2; }, Plane, "Blech");
    const Bytes b = LegacyList(*tube, *sheet);

    CSurfaceList list;
    {
        CMemFile file(b);
        CArchive ar(&file, CArchive::load);
        list.Serialize(ar);
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    ASSERT_EQ(list.GetCount(), 2);
    const CBezSurf& s1 = *list.GetHead();
    const CBezSurf& s2 = *list.GetTail();
    EXPECT_EQ(s1.m_Name, CString("Rohr"));
    EXPECT_EQ(s2.m_Name, CString("Blech"));
    EXPECT_EQ(s1.m_nU, 2);
    EXPECT_EQ(s2.m_nV, 3);
    for (const CBezSurf* s : {&s1, &s2}) {
        SCOPED_TRACE(s->m_Name.GetString());
        // The legacy record stores counts but no knots, so loading has to supply them: uniform
        // unit spans from zero. The tube's bounds end at u = 2, the sheet's at v = 3.
        EXPECT_TRUE(s->m_KnotsU.IsUniform());
        EXPECT_TRUE(s->m_KnotsV.IsUniform());
        EXPECT_EQ(s->m_KnotsU.GetSpanCount(), s->m_nU);
        EXPECT_EQ(s->m_KnotsV.GetSpanCount(), s->m_nV);
        EXPECT_EQ(s->GetTrimKind(), TRIM_RECTANGLE);
        const CBox2D bounds = s->GetKnotBounds();
        EXPECT_EQ(bounds.xmax, double(s->m_nU));
        EXPECT_EQ(bounds.ymax, double(s->m_nV));
    }
    EXPECT_EQ(s1.IsClosedU(), 1);
    EXPECT_EQ(s1.IsClosedV(), 0);
    EXPECT_EQ(s2.IsClosedU(), 0);
    ExpectSamePatch(*s1.GetPatch(1), tube->m_pPatches[1]);
    ExpectSamePatch(*s2.GetPatch(2), sheet->m_pPatches[2]);

    // Stored again, the list writes the same bytes and loads back.
    const Bytes again = Stored([&list](CArchive& ar) { list.Serialize(ar); });
    // Byte equality is possible because both records were written without boundaries; boundary
    // objects are dropped on loading and could not be stored again.
    EXPECT_EQ(again, b);
    CSurfaceList reloaded;
    CMemFile file(again);
    CArchive ar(&file, CArchive::load);
    reloaded.Serialize(ar);
    ASSERT_EQ(reloaded.GetCount(), 2);
    ExpectSamePatches(*reloaded.GetHead(), s1);
    ExpectSamePatches(*reloaded.GetTail(), s2);
}

TEST(LegacySurfaceArchive, DamagedListsRaiseTheArchiveException)
{
    const auto good = Record(
        2, 1, [](int, int) { return 2; }, [](int, int) { return 2; }, Plane, "Gut");
    CVertexArray boundary(CBox2D(0.0, 1.0, 0.0, 1.0));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    auto list = [](INT count, auto body) {
        return Stored([count, body](CArchive& ar) {
            ar << count;
            body(ar);
        });
    };
    // Writes just the start of a record, class and map entry. The cases add the contents by hand,
    // so the damage lies in the fields and not in the tag.
    auto record = [](CArchive& ar, const CSurface1& r) {
        ar.WriteClass(RUNTIME_CLASS(CSurface1));
        ar.MapObject(&r);
    };
    const CPatch patch = SamplePatch(2, 2, 0.0, 0.0, Plane);
    const std::vector<Case> cases = {
        {"negative list count", list(-1, [](CArchive&) {})},
        {"list count beyond the archive", list(1000000, [&](CArchive& ar) {
             record(ar, *good);
             WriteLegacyRecord(ar, *good, {});
         })},
        {"patch count not nu x nv", list(1, [&](CArchive& ar) {
             record(ar, *good);
             // In stored order this is 3 patches, nv = 1 and nu = 2, while 1 x 2 gives 2.
             ar << INT(3) << INT(1) << INT(2);
         })},
        {"negative u count", list(1, [&](CArchive& ar) {
             record(ar, *good);
             // The product 0 * -1 is 0 and agrees with the patch count, so a check of the product
             // alone would let this pass; the sign has to be tested too.
             ar << INT(0) << INT(0) << INT(-1);
         })},
        {"negative boundary count", list(1, [&](CArchive& ar) {
             record(ar, *good);
             ar << INT(0) << INT(0) << INT(0) << INT(-2);
         })},
        {"boundary count beyond the archive", list(1, [&](CArchive& ar) {
             record(ar, *good);
             // Zero patches keep the counts consistent. One real boundary follows, so the first
             // read succeeds and the count of 100000 is what cannot be met.
             ar << INT(0) << INT(0) << INT(0) << INT(100000);
             ar.WriteObject(&boundary);
             ar << CString("x");
         })},
        {"a boundary object of another class", list(1, [&](CArchive& ar) {
             record(ar, *good);
             ar << INT(0) << INT(0) << INT(0) << INT(1);
             ar.WriteObject(&patch);
             ar << CString("x");
         })},
        {"a patch of another class", list(1, [&](CArchive& ar) {
             record(ar, *good);
             ar << INT(1) << INT(1) << INT(1);
             ar.WriteObject(&boundary);
             ar << INT(0) << CString("x");
         })},
        {"a record of another class", list(1, [&](CArchive& ar) {
             ar.WriteClass(RUNTIME_CLASS(CVertexArray));
             ar.MapObject(good.get());
             WriteLegacyRecord(ar, *good, {});
         })},
        {"a back-reference to a patch of the record before", list(2, [&](CArchive& ar) {
             record(ar, *good);
             WriteLegacyRecord(ar, *good, {});
             // A separate record gives the second map entry its own address. The patch written
             // below was already stored with the first record and goes out as an index.
             const auto other = std::make_unique<CSurface1>();
             record(ar, *other);
             ar << INT(1) << INT(1) << INT(1);
             ar.WriteObject(&good->m_pPatches[0]);
             ar << INT(0) << CString("x");
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSurfaceList target;
        target.AddTail(Grid(1, 1, 2, 2));
        CMemFile file(c.bytes);
        CArchive ar(&file, CArchive::load);
        EXPECT_THROW(target.Serialize(ar), CArchiveException);
        // The surface present before loading is still the sole entry. In the last case the first
        // record is sound, so a loader that appended as it read would leave two.
        EXPECT_EQ(target.GetCount(), 1);
    }
}

} // namespace
