// Archive layouts of the containers, groups and primitives, byte for byte,
// and the handling of damaged archives.
#include <gtest/gtest.h>

#include "ArchiveRoundTrip.h"

#include "geometry/primitives/CConic.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Lets the expected bytes be written as plain integers. The cast keeps the low eight bits, so each
// value should lie between 0 and 255.
void Append(Bytes& b, std::initializer_list<int> values)
{
    for (int v : values)
        b.push_back(BYTE(v));
}

// Adds the characters without length or terminator; the caller writes the length byte first, and
// it must match the text.
void Append(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
}

// Copies the value as it lies in memory, so the type decides the width and the machine the byte
// order. Callers name int explicitly where a four-byte field is meant. It suits plain types such
// as int and double.
template <class T>
void AppendRaw(Bytes& b, T v)
{
    BYTE raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    b.insert(b.end(), raw, raw + sizeof(T));
}

// The cause of the archive exception that loading raises; -1 for none.
template <class T>
int LoadFailure(const Bytes& bytes)
{
    // The loaded object is dropped, since just the failure matters. Exceptions of other types are
    // not caught and reach the test itself.
    try {
        ArchiveLoad<T>(bytes);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

// The head of a stored CGroupList named "Root" with n members.
Bytes RootHead(int members)
{
    // Built in archive order: the new-class tag 0xFFFF, schema 0, the length 10 and the class
    // name, then the length 4 and the group's name, and the member count as two bytes, low byte
    // first. The count goes into a single byte here, so it must stay below 256.
    Bytes b;
    Append(b, {0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00});
    Append(b, "CGroupList");
    Append(b, {0x04});
    Append(b, "Root");
    Append(b, {members, 0x00});
    return b;
}

TEST(ContainerArchive, VertexArrayLayout)
{
    CVertexArray pts;
    // Three points and a grow-by of 16. The archive stores both numbers, which is why the grow-by
    // appears in the expected bytes.
    pts.SetSize(3, 16);
    pts[0] = CVertex(1, 2, 3);
    pts[1] = CVertex(4, 5, 6);
    pts[2] = CVertex(-1, 0.5, 1e300);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        pts.Serialize(ar);
        ar.Close();
    }
    const Bytes bytes = file.Detach();
    Bytes expected;
    AppendRaw<int>(expected, 3);
    AppendRaw<int>(expected, 16);
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, -1.0, 0.5, 1e300})
        AppendRaw(expected, d);
    // Two ints make 8 bytes, and three points of three doubles make 3 * 3 * 8 = 72.
    ASSERT_EQ(bytes.size(), 8u + 72u);
    EXPECT_EQ(bytes, expected);

    // A polygon: its normal, then its points in the same layout; 2D points
    // take 16 bytes each.
    CPolygon polygon(CVektor(0, 0, -1), new CVertexArray(pts));
    CPoint2DArray flat(pts);
    for (CObject* ob : {static_cast<CObject*>(&polygon), static_cast<CObject*>(&flat)}) {
        CMemFile out;
        CArchive store(&out, CArchive::store);
        ob->Serialize(store);
        store.Close();
        Bytes want;
        if (ob == &polygon) {
            for (double d : {0.0, 0.0, -1.0})
                AppendRaw(want, d);
            want.insert(want.end(), expected.begin(), expected.end());
        } else {
            AppendRaw<int>(want, 3);
            // Building the flat array from the points does not carry over their grow-by, so a 0
            // stands here.
            AppendRaw<int>(want, 0);
            for (double d : {1.0, 2.0, 4.0, 5.0, -1.0, 0.5})
                AppendRaw(want, d);
        }
        EXPECT_EQ(out.Detach(), want);
    }

    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CVertexArray loaded;
    // A point that was there before the load must be gone afterwards; if loading appended, the
    // size would be 4.
    loaded.Add(CVertex(9, 9, 9));
    loaded.Serialize(ar);
    ASSERT_EQ(loaded.GetSize(), 3);
    EXPECT_EQ(loaded.GetGrowBy(), 16);
    EXPECT_EQ(loaded[2], pts[2]);
}

TEST(ContainerArchive, StoredGrowByDecidesNoHugeReservation)
{
    // The grow-by read from a file is kept for sound values; a huge one
    // (which would make the array reserve tens of gigabytes) is cut down.
    struct Case {
        int count, growBy;
        INT_PTR keptGrowBy;
    };
    // The cap is 1 << 16 = 65536 points. It holds for an empty array too, because the danger lies
    // in the next Add and not in the points that were read.
    const Case cases[] = {{1, 0, 0}, {1, 100, 100}, {1, 0x7FFFFFFF, 1 << 16}, {0, 0x7FFFFFFF, 1 << 16}};
    for (const Case& c : cases) {
        Bytes bytes;
        AppendRaw<int>(bytes, c.count);
        AppendRaw<int>(bytes, c.growBy);
        for (int i = 0; i < 3 * c.count; ++i)
            AppendRaw(bytes, 2.5);
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        CVertexArray loaded;
        loaded.Serialize(ar);
        ASSERT_EQ(loaded.GetSize(), c.count);
        EXPECT_EQ(loaded.GetGrowBy(), c.keptGrowBy) << c.growBy;
        // This makes the array grow for real, so a grow-by that was reported small but used large
        // would show here.
        loaded.Add(CVertex(1, 2, 3)); // grows by the kept value
        EXPECT_EQ(loaded[c.count], CVertex(1, 2, 3));
    }
}

TEST(ContainerArchive, GroupListWithEdgeGoldenBytes)
{
    // The group lives on the stack, but its members are created with new and handed over; the test
    // does not delete them.
    CGroupList root("Root");
    auto* edge = new CEdge(CVertex(1, 2, 3), CVertex(4, 5, 6));
    root.GetMembers().AddTail(edge);

    Bytes expected = RootHead(1);
    // The primitive is stored under schema 1, low byte first, where the group has schema 0; 5 is
    // the length of the class name.
    Append(expected, {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00});
    Append(expected, "CEdge");
    Append(expected, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}); // marks -1, -1
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
        AppendRaw(expected, d);
    EXPECT_EQ(ArchiveStore(&root), expected);

    // Loads the handwritten bytes and not the stored ones, so reading and writing are each checked
    // against the layout and cannot agree on a shared error.
    auto loaded = ArchiveLoad<CGroupList>(expected);
    ASSERT_EQ(loaded->GetMembers().GetCount(), 1);
    EXPECT_EQ(loaded->GetName(), CString("Root"));
    const CGeo* member = loaded->GetMembers().GetHead();
    ASSERT_TRUE(member->IsEdge());
    EXPECT_EQ(member->GetStartPoint(), CVertex(1, 2, 3));
    EXPECT_EQ(member->GetEndPoint(), CVertex(4, 5, 6));
    EXPECT_EQ(member->GetStartMark(), -1);
}

TEST(ContainerArchive, NestedGroupArrayGoldenBytes)
{
    // A: an edge and list B; B: an edge and an unnamed empty array. Map
    // indices: 1 class CGroupArray, 2 A, 3 class CEdge, 4 the first edge,
    // 5 class CGroupList, 6 B, 7 the second edge, 8 the empty array.
    CGroupArray a("A");
    // The first edge introduces the class CEdge to the archive. The one in B then needs no name,
    // which is what the expected bytes below are about.
    a.GetMembers().Add(new CEdge(CVertex(1, 2, 3), CVertex(4, 5, 6)));
    auto* b = new CGroupList("B");
    b->GetMembers().AddTail(new CEdge(CVertex(0, 0, 0), CVertex(0, 0, 1)));
    b->GetMembers().AddTail(new CGroupArray);
    a.GetMembers().Add(b);

    Bytes expected;
    // 0x0B is the length of CGroupArray. Class and object each take the next map index, in the
    // order in which they are written.
    Append(expected, {0xFF, 0xFF, 0x00, 0x00, 0x0B, 0x00});
    Append(expected, "CGroupArray");
    Append(expected, {0x01, 'A', 0x02, 0x00});
    Append(expected, {0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00});
    Append(expected, "CEdge");
    Append(expected, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
        AppendRaw(expected, d);
    Append(expected, {0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00});
    Append(expected, "CGroupList");
    Append(expected, {0x01, 'B', 0x02, 0x00});
    // A class reference is 0x8000 plus the map index, low byte first: index 3 gives 0x8003 and so
    // the bytes 03 80. No name or schema is repeated.
    Append(expected, {0x03, 0x80}); // CEdge again
    Append(expected, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    for (double d : {0.0, 0.0, 0.0, 0.0, 0.0, 1.0})
        AppendRaw(expected, d);
    Append(expected, {0x01, 0x80}); // CGroupArray again
    // The empty name is a single length byte 0, followed by the two-byte member count 0.
    Append(expected, {0x00, 0x00, 0x00});
    EXPECT_EQ(ArchiveStore(&a), expected);

    const auto loaded = ArchiveLoad<CGroupArray>(expected);
    ASSERT_EQ(loaded->GetMembers().GetSize(), 2);
    const auto* list = static_cast<const CGroupList*>(loaded->GetMembers()[1]);
    ASSERT_TRUE(list->IsGroupList());
    EXPECT_EQ(list->GetName(), CString("B"));
    ASSERT_EQ(list->GetMembers().GetCount(), 2);
    EXPECT_EQ(list->GetMembers().GetHead()->GetEndPoint(), CVertex(0, 0, 1));
    EXPECT_TRUE(list->GetMembers().GetTail()->IsGroupArray());
}

TEST(ContainerArchive, SerialClassesAreRegisteredByName)
{
    // Schema 0x80000000 (versionable, version 0) except the raw point and
    // vector arrays (0); the primitives store their fields under version 1.
    struct Row {
        const CRuntimeClass* cls;
        const char* name;
        UINT schema;
        const CRuntimeClass* base; // null: not checked
    };
    // An archive finds a class by its name and checks its schema, so changing an entry of this
    // table makes archives written earlier unreadable unless the loading code is adapted.
    const Row rows[] = {
        {RUNTIME_CLASS(CGeo), "CGeo", 0x80000000u, nullptr},
        {RUNTIME_CLASS(CGeoVertex), "CGeoVertex", 0x80000001u, RUNTIME_CLASS(CGeo)},
        {RUNTIME_CLASS(CGeoVektor), "CGeoVektor", 0x80000001u, RUNTIME_CLASS(CGeo)},
        {RUNTIME_CLASS(CLine), "CLine", 0x80000001u, RUNTIME_CLASS(CGeo)},
        {RUNTIME_CLASS(CPlane), "CPlane", 0x80000001u, RUNTIME_CLASS(CGeo)},
        {RUNTIME_CLASS(CEdge), "CEdge", 0x80000001u, RUNTIME_CLASS(CGeo)},
        {RUNTIME_CLASS(CConic), "CConic", 0x80000001u, RUNTIME_CLASS(CGeo)},
        {RUNTIME_CLASS(CGroup), "CGroup", 0x80000000u, RUNTIME_CLASS(CGeo)},
        {RUNTIME_CLASS(CGroupArray), "CGroupArray", 0x80000000u, RUNTIME_CLASS(CGroup)},
        {RUNTIME_CLASS(CGroupList), "CGroupList", 0x80000000u, RUNTIME_CLASS(CGroup)},
        {RUNTIME_CLASS(CGeoArray), "CGeoArray", 0x80000000u, nullptr},
        {RUNTIME_CLASS(CGeoList), "CGeoList", 0x80000000u, nullptr},
        {RUNTIME_CLASS(CVertexArray), "CVertexArray", 0u, nullptr},
        {RUNTIME_CLASS(CVektorArray), "CVektorArray", 0u, nullptr},
        {RUNTIME_CLASS(CPoint2DArray), "CPoint2DArray", 0x80000000u, nullptr},
        {RUNTIME_CLASS(CVertexMatrix), "CVertexMatrix", 0x80000000u, nullptr},
        {RUNTIME_CLASS(CPolygon), "CPolygon", 0x80000000u, nullptr},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(r.cls->m_lpszClassName, r.name);
        EXPECT_EQ(r.cls->m_wSchema, r.schema) << r.name;
        if (r.base) {
            EXPECT_EQ(r.cls->m_pBaseClass, r.base) << r.name;
        }
        // Loading goes from the stored name to the class through this lookup, so it must lead back
        // to the same runtime class object.
        EXPECT_EQ(CRuntimeClass::FromName(r.name), r.cls) << r.name;
        // CreateObject returns a new heap object that the caller has to delete, hence the
        // unique_ptr. Loading needs this default construction before it can fill in any fields.
        const std::unique_ptr<CObject> made(r.cls->CreateObject());
        ASSERT_NE(made, nullptr) << r.name;
        EXPECT_EQ(made->GetRuntimeClass(), r.cls) << r.name;
    }
}

TEST(ContainerArchive, SchemaZeroPrimitivesLoadWithoutData)
{
    // The older layout: the class tag only.
    Bytes bytes = RootHead(2);
    // Schema 0 tells the edge that no marks or points follow, so the next tag comes straight after
    // the class name.
    Append(bytes, {0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00});
    Append(bytes, "CEdge");
    Append(bytes, {0x03, 0x80}); // the same class again: a reference to class index 3
    auto loaded = ArchiveLoad<CGroupList>(bytes);
    ASSERT_EQ(loaded->GetMembers().GetCount(), 2);
    // The second edge is the telling one: had the first consumed even one byte of data, this
    // reference would have been misread. Without stored fields an edge keeps its default ends, the
    // origin and (1, 0, 0).
    const CGeo* second = loaded->GetMembers().GetTail();
    ASSERT_TRUE(second->IsEdge());
    EXPECT_EQ(second->GetStartPoint(), ORIGIN);
    EXPECT_EQ(second->GetEndPoint(), CVertex(1, 0, 0));
}

// A tree with every primitive, both group kinds, a null member and repeated
// classes (stored as class references after the first).
std::unique_ptr<CGroupList> MakeTree()
{
    // The caller gets the root through the unique_ptr; the members are raw pointers handed to
    // their groups.
    auto root = std::make_unique<CGroupList>("Root");
    const double c[6] = {1, 0, 1, 0, 0, -1};
    auto* inner = new CGroupArray("inner");
    inner->GetMembers().Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 1, 1)));
    inner->GetMembers().Add(new CLine(CVertex(1, 0, 0), VEC_Y));
    // An empty slot must survive as a slot, so that the members after it in a larger array would
    // keep their positions.
    inner->GetMembers().Add(nullptr);
    auto* deeper = new CGroupList("deeper");
    auto* vertex = new CGeoVertex(CVertex(7, 8, 9));
    // A mark other than the -1 seen in the plain edges, so the round trip shows that the value is
    // really stored.
    vertex->m_StartMark = 2;
    deeper->GetMembers().AddTail(vertex);
    deeper->GetMembers().AddTail(new CGeoVektor(CVektor(0, 0, -1)));
    deeper->GetMembers().AddTail(new CPlane(CVertex(0, 0, 5), VEC_Z));
    deeper->GetMembers().AddTail(new CConic(c, CVertex(1, 0, 0), CVertex(0, 1, 0)));
    // The second edge sits in a different group from the first, which shows that class references
    // reach across groups.
    deeper->GetMembers().AddTail(new CEdge(CVertex(2, 2, 2), CVertex(3, 3, 3)));
    root->GetMembers().AddTail(inner);
    root->GetMembers().AddTail(deeper);
    root->GetMembers().AddTail(new CGroupArray("empty"));
    return root;
}

size_t CountOccurrences(const Bytes& bytes, const std::string& s)
{
    // The search resumes one byte after the start of each match, so overlapping matches count as
    // well: aa occurs twice in aaa.
    size_t n = 0;
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), s.begin(), s.end())) != bytes.end(); ++it)
        ++n;
    return n;
}

TEST(ContainerArchive, NestedGroupsRoundTrip)
{
    const auto tree = MakeTree();
    const Bytes bytes = ArchiveStore(tree.get());
    // Each class name is written once; later objects use class references.
    EXPECT_EQ(CountOccurrences(bytes, "CEdge"), 1u);
    EXPECT_EQ(CountOccurrences(bytes, "CGroupArray"), 1u);
    EXPECT_EQ(CountOccurrences(bytes, "CGroupList"), 1u);

    const auto loaded = ArchiveLoad<CGroupList>(bytes);
    EXPECT_EQ(loaded->GetObjectCount(), tree->GetObjectCount());
    // Storing the loaded tree again must give identical bytes. This covers names, order, marks and
    // the null member at once, without comparing each field.
    EXPECT_EQ(ArchiveStore(loaded.get()), bytes);

    const auto* inner = static_cast<const CGroupArray*>(loaded->GetMembers().GetHead());
    ASSERT_TRUE(inner->IsGroupArray());
    EXPECT_EQ(inner->GetName(), CString("inner"));
    ASSERT_EQ(inner->GetMembers().GetSize(), 3);
    EXPECT_EQ(inner->GetMembers()[2], nullptr);
    EXPECT_EQ(inner->GetMembers()[1]->GetStartDirection().y, 1.0);
    // The search descends into nested groups: the conic is a member of the inner list, not of the
    // root.
    CGeo* conic = loaded->GetNthKindOf(RUNTIME_CLASS(CConic), 0);
    ASSERT_NE(conic, nullptr);
    EXPECT_EQ(conic->GetTypeCode(), 1);
    EXPECT_EQ(conic->GetEndPoint(), CVertex(0, 1, 0));
    EXPECT_EQ(loaded->GetNthKindOf(RUNTIME_CLASS(CGeoVertex), 0)->GetStartMark(), 2);
}

TEST(ContainerArchive, MatrixAndPolygonRoundTrip)
{
    CVertexMatrix rows;
    // The box constructor turns a rectangle into five points, which the size check below relies
    // on. The empty row after it shows that a row without points survives too.
    rows.Add(new CVertexArray(CBox2D(0, 1, 0, 1)));
    rows.Add(new CVertexArray);
    const Bytes bytes = ArchiveStore(&rows);
    const auto loaded = ArchiveLoad<CVertexMatrix>(bytes);
    ASSERT_EQ(loaded->GetSize(), 2);
    EXPECT_EQ(loaded->GetAt(0)->GetSize(), 5);
    EXPECT_EQ(ArchiveStore(loaded.get()), bytes);

    CPolygon polygon(VEC_Z, new CVertexArray(CBox2D(0, 2, 0, 2)));
    const Bytes polyBytes = ArchiveStore(&polygon);
    const auto loadedPolygon = ArchiveLoad<CPolygon>(polyBytes);
    EXPECT_EQ(loadedPolygon->m_Normal.z, 1.0);
    // Reads a point from the middle of the outline, so the order of the points is checked and not
    // just their number.
    EXPECT_EQ(loadedPolygon->m_pPoints->GetAt(2), CVertex(2, 2, 0));

    CPoint2DArray flat;
    flat.Add(CPoint2D(1, 2));
    const auto loadedFlat = ArchiveLoad<CPoint2DArray>(ArchiveStore(&flat));
    ASSERT_EQ(loadedFlat->GetSize(), 1);
    EXPECT_EQ(loadedFlat->GetAt(0), CPoint2D(1, 2));
}

TEST(ContainerArchive, UnexpectedClassesAreRefused)
{
    // A point array where a geometry object belongs.
    Bytes notGeo = RootHead(1);
    Append(notGeo, {0xFF, 0xFF, 0x00, 0x00, 0x0C, 0x00});
    Append(notGeo, "CVertexArray");
    // Count 0 and grow-by 0 make a well-formed empty array, so the class is the one thing wrong
    // with this archive.
    Append(notGeo, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(LoadFailure<CGroupList>(notGeo), CArchiveException::badClass);

    // An edge where a matrix row belongs.
    Bytes notRow;
    Append(notRow, {0xFF, 0xFF, 0x00, 0x00, 0x0D, 0x00});
    Append(notRow, "CVertexMatrix");
    // The two-byte count 1, then the new-class tag, schema 1 and the name length 5. No edge data
    // follows, so the class has to be refused before any fields are read; otherwise the cause
    // would be the end of the file.
    Append(notRow, {0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00});
    Append(notRow, "CEdge");
    EXPECT_EQ(LoadFailure<CVertexMatrix>(notRow), CArchiveException::badClass);

    // A group where a CGroupArray is asked for.
    const CGroupList list("Root");
    EXPECT_EQ(LoadFailure<CGroupArray>(ArchiveStore(&list)), CArchiveException::badClass);
}

TEST(ContainerArchive, DamagedArchivesRaiseTheArchiveError)
{
    const auto tree = MakeTree();
    const Bytes good = ArchiveStore(tree.get());
    // Every truncation fails cleanly.
    for (size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        EXPECT_NE(LoadFailure<CGroupList>(cut), -1) << "length " << n;
    }

    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    std::vector<Case> cases;
    {
        // A member count far beyond the data.
        Bytes b = RootHead(0);
        // Removes the two-byte count. In its place 0xFFFF announces a four-byte count, and that is
        // 0x7FFFFFFF. Loading must run into the end of the data rather than set aside room for so
        // many members.
        b.resize(b.size() - 2);
        Append(b, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
        cases.push_back({"huge count", b, CArchiveException::endOfFile});
    }
    {
        // The same edge twice: two owners.
        Bytes b = RootHead(2);
        // Schema 0 has no edge data, so the reference to the same edge can follow directly. An
        // object reference is the bare index, without the 0x8000 of a class reference.
        Append(b, {0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00});
        Append(b, "CEdge");
        // Indices: 1 the group's class, 2 the group, 3 the edge's class, 4 the edge.
        Append(b, {0x04, 0x00});
        cases.push_back({"shared member", b, CArchiveException::badIndex});
    }
    {
        // The group as its own member.
        Bytes b = RootHead(1);
        // Index 2 is the group itself, which is already known to the archive while its members are
        // being read.
        Append(b, {0x02, 0x00});
        cases.push_back({"cycle", b, CArchiveException::badIndex});
    }
    {
        // A schema that no version of the class wrote.
        Bytes b = RootHead(1);
        Append(b, {0xFF, 0xFF, 0x07, 0x00, 0x05, 0x00});
        Append(b, "CEdge");
        // Adds 56 zero bytes, the size of a complete edge with two ints and six doubles (8 + 48).
        // The data is thus long enough, and the schema 7 remains the reason for the failure.
        b.resize(b.size() + 56);
        cases.push_back({"unknown schema", b, CArchiveException::badSchema});
    }
    {
        // A non-finite coordinate.
        Bytes b = RootHead(1);
        Append(b, {0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00});
        Append(b, "CGeoVertex");
        AppendRaw<int>(b, -1);
        AppendRaw<int>(b, -1);
        AppendRaw(b, 0.0);
        // Just y is damaged while marks, x and z are sound, so each coordinate has to be checked
        // on its own.
        AppendRaw(b, std::numeric_limits<double>::quiet_NaN());
        AppendRaw(b, 0.0);
        cases.push_back({"NaN", b, CArchiveException::genericException});
    }
    {
        // A negative point count.
        Bytes b;
        Append(b, {0xFF, 0xFF, 0x00, 0x00, 0x0C, 0x00});
        Append(b, "CVertexArray");
        // The count is read as a signed int, so -5 must be caught before it is used as a size.
        AppendRaw<int>(b, -5);
        AppendRaw<int>(b, 0);
        cases.push_back({"negative count", b, CArchiveException::genericException});
    }
    for (const Case& c : cases) {
        // The conversion to std::string makes this a comparison of characters; two char pointers
        // would be compared by address.
        const bool array = c.what == std::string("negative count");
        // This one archive has a point array as its root object. Loading it as a group list would
        // stop at badClass and never reach the count.
        const int cause = array ? LoadFailure<CVertexArray>(c.bytes) : LoadFailure<CGroupList>(c.bytes);
        EXPECT_EQ(cause, c.cause) << c.what;
    }
}

} // namespace
