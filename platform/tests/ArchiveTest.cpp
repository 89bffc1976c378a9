// Byte layout and robustness of the binary archive.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CString.h"

namespace archive_test {

using Bytes = std::vector<BYTE>;

// Stand-ins for a named group and an edge, under the class names that the
// geometry stores, so the bytes can be compared with real documents.
class CEdge : public CObject {
    DECLARE_SERIAL(CEdge)
public:
    CEdge() { ++live; }
    ~CEdge() override { --live; }
    static int live;
};
IMPLEMENT_SERIAL(CEdge, CObject, 0)
int CEdge::live = 0;

class CGroupList : public CObject {
    DECLARE_SERIAL(CGroupList)
public:
    CGroupList() { ++live; }
    ~CGroupList() override
    {
        for (CObject* p : members)
            delete p;
        --live;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << name;
            ar.WriteCount(members.size());
            for (CObject* p : members)
                ar << p;
        } else {
            ar >> name;
            const DWORD_PTR n = ar.ReadCount();
            for (DWORD_PTR i = 0; i < n; ++i)
                members.push_back(ar.ReadOwnedObject(nullptr));
        }
    }
    CString name;
    std::vector<CObject*> members;
    static int live;
};
IMPLEMENT_SERIAL(CGroupList, CObject, 0)
int CGroupList::live = 0;

// A class that can read two schemas of itself.
class CVersioned : public CObject {
    DECLARE_SERIAL(CVersioned)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << value;
        } else {
            loadedSchema = ar.GetObjectSchema();
            if (loadedSchema >= 2)
                ar >> value;
        }
    }
    int value = 7;
    UINT loadedSchema = 0;
};
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 2)

class CFixed : public CObject {
    DECLARE_SERIAL(CFixed)
};
IMPLEMENT_SERIAL(CFixed, CObject, 3)

// Refers to another object, for back-references and shared objects.
class CHolder : public CObject {
    DECLARE_SERIAL(CHolder)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << a << b;
        } else {
            ar >> a >> b;
        }
    }
    CObject* a = nullptr;
    CObject* b = nullptr;
};
IMPLEMENT_SERIAL(CHolder, CObject, 1)

template <class F>
Bytes Store(F&& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Detach();
}

Bytes B(std::initializer_list<int> v)
{
    Bytes out;
    for (int x : v)
        out.push_back(BYTE(x));
    return out;
}

void Append(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

} // namespace archive_test

using namespace archive_test;

TEST(Archive, GoldenBytesOfGroupWithEdge)
{
    CGroupList group;
    group.name = "Root";
    group.members.push_back(new CEdge);
    group.members.push_back(new CEdge);

    const Bytes bytes = Store([&](CArchive& ar) { ar << &group; });

    Bytes expected = B({0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00});
    Append(expected, "CGroupList");
    expected.push_back(0x04);
    Append(expected, "Root");
    for (int x : {0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00})
        expected.push_back(BYTE(x));
    Append(expected, "CEdge");
    // The second edge names its class by index 3 (class 1, group 2, class 3).
    expected.push_back(0x03);
    expected.push_back(0x80);
    EXPECT_EQ(bytes, expected);

    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CGroupList* loaded = nullptr;
    ar >> loaded;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name, "Root");
    ASSERT_EQ(loaded->members.size(), 2u);
    EXPECT_TRUE(loaded->members[0]->IsKindOf(RUNTIME_CLASS(CEdge)));
    EXPECT_TRUE(loaded->members[1]->IsKindOf(RUNTIME_CLASS(CEdge)));
    EXPECT_NE(loaded->members[0], loaded->members[1]);
    delete loaded;
}

TEST(Archive, BackReferencesLoadAsTheSameObject)
{
    CHolder holder;
    CEdge shared;
    holder.a = &shared;
    holder.b = &shared;
    const Bytes bytes = Store([&](CArchive& ar) { ar << &holder << &holder; });
    // holder: class 1, object 2; edge: class 3, object 4; then the edge by
    // index 4 and the holder by index 2.
    const Bytes tail(bytes.end() - 4, bytes.end());
    EXPECT_EQ(tail, B({0x04, 0x00, 0x02, 0x00}));

    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CObject *first = nullptr, *second = nullptr;
    ar >> first >> second;
    EXPECT_EQ(first, second);
    auto* h = static_cast<CHolder*>(first);
    EXPECT_EQ(h->a, h->b);
    delete h->a;
    delete h;
}

TEST(Archive, BigIndicesUseTheLongForms)
{
    // 0x7FFF objects of one class push the indices past the WORD forms.
    std::vector<CEdge> edges(0x8001);
    const Bytes bytes = Store([&](CArchive& ar) {
        for (auto& e : edges)
            ar << &e;
        ar << &edges[0x8000];
        ar << &edges[0];
        CFixed f;
        ar << &f;
    });
    // Object n (0-based) has index n + 2; the last edge is index 0x8002.
    // A back-reference to it: 0x7FFF then DWORD 0x8002.
    // The new class CFixed takes index 0x8003 and its object 0x8004.
    const size_t n = bytes.size();
    // Layout of the tail: big back-reference (6), small one (2), new class (12).
    EXPECT_EQ(Bytes(bytes.begin() + long(n - 20), bytes.begin() + long(n - 14)),
              B({0xFF, 0x7F, 0x02, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Bytes(bytes.begin() + long(n - 14), bytes.begin() + long(n - 12)), B({0x02, 0x00}));

    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    std::vector<CObject*> loaded(0x8001);
    for (auto& p : loaded)
        ar >> p;
    CObject *again = nullptr, *first = nullptr, *fixed = nullptr;
    ar >> again >> first >> fixed;
    EXPECT_EQ(again, loaded[0x8000]);
    EXPECT_EQ(first, loaded[0]);
    EXPECT_TRUE(fixed->IsKindOf(RUNTIME_CLASS(CFixed)));
    for (auto* p : loaded)
        delete p;
    delete fixed;

    // A class referenced by a big index: a second CFixed after the
    // 0x8003rd map entry is written as 0x7FFF, DWORD 0x80000000 | index.
    const Bytes bytes2 = Store([&](CArchive& ar) {
        for (auto& e : edges)
            ar << &e;
        CFixed f1, f2;
        ar << &f1 << &f2;
    });
    EXPECT_EQ(Bytes(bytes2.end() - 6, bytes2.end()), B({0xFF, 0x7F, 0x03, 0x80, 0x00, 0x80}));
    CMemFile in2(bytes2);
    CArchive ar2(&in2, CArchive::load);
    std::vector<CObject*> all(0x8003);
    for (auto& p : all)
        ar2 >> p;
    EXPECT_TRUE(all[0x8002]->IsKindOf(RUNTIME_CLASS(CFixed)));
    for (auto* p : all)
        delete p;
}

TEST(Archive, BackReferencesOnBothSidesOfTheLongForm)
{
    // Object n (0-based) has index n + 2: edge 0x7FFC is the last index of
    // the WORD form (0x7FFE), edge 0x7FFD the first of the long form.
    std::vector<CEdge> edges(0x7FFE);
    const Bytes bytes = Store([&](CArchive& ar) {
        for (auto& e : edges)
            ar << &e;
        ar << &edges[0x7FFC] << &edges[0x7FFD];
    });
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), B({0xFE, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00}));

    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    std::vector<CObject*> loaded(edges.size());
    for (auto& p : loaded)
        ar >> p;
    CObject *last = nullptr, *first = nullptr;
    ar >> last >> first;
    EXPECT_EQ(last, loaded[0x7FFC]);
    EXPECT_EQ(first, loaded[0x7FFD]);
    for (auto* p : loaded)
        delete p;
}

TEST(Archive, ScalarLayout)
{
    const Bytes bytes = Store([](CArchive& ar) {
        ar << BYTE(0xAB) << WORD(0x1234) << int(-2) << DWORD(0xDEADBEEF) << 1.0 << LONGLONG(0x0102030405060708LL)
           << true << 2.5f;
    });
    EXPECT_EQ(bytes, B({0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0, 0, 0,
                        0xF0, 0x3F, 8, 7, 6, 5, 4, 3, 2, 1, 1, 0x00, 0x00, 0x20, 0x40}));

    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    BYTE b;
    WORD w;
    int i;
    DWORD d;
    double x;
    LONGLONG t;
    bool flag;
    float f;
    ar >> b >> w >> i >> d >> x >> t >> flag >> f;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(t, 0x0102030405060708LL);
    EXPECT_TRUE(flag);
    EXPECT_EQ(f, 2.5f);
    // Past the end: typed reads throw, raw reads answer what they got.
    char buf[4];
    EXPECT_EQ(ar.Read(buf, 4), 0u);
    try {
        ar >> w;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(Archive, CountsAtTheirBoundaries)
{
    struct Case {
        DWORD count;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, B({0x00, 0x00})},
        {0xFFFE, B({0xFE, 0xFF})},
        {0xFFFF, B({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x10000, B({0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, c.bytes) << c.count;
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }
}

TEST(Archive, StringLengthsAtTheirBoundaries)
{
    struct Case {
        size_t length;
        Bytes prefix;
    };
    const Case cases[] = {
        {0, B({0x00})},
        {254, B({0xFE})},
        {255, B({0xFF, 0xFF, 0x00})},
        {0xFFFD, B({0xFF, 0xFD, 0xFF})},
        {0xFFFE, B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {0xFFFF, B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {0x10000, B({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        for (size_t i = 0; i < text.size(); i += 7)
            text[i] = char('a' + i % 26);
        const Bytes bytes = Store([&](CArchive& ar) { ar << CString(text); });
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(c.prefix.size())), c.prefix) << c.length;
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back.std(), text) << c.length;
    }
}

TEST(Archive, Windows1252TextRoundTripsAsTheSameBytes)
{
    const Bytes stored = B({0x0B, 0xE4, ' ', 0xDF, ' ', 0xB0, ' ', 0xB2, 0xB3, ' ', 0x80, 0x81});
    CMemFile in(stored);
    CArchive ar(&in, CArchive::load);
    CString text;
    ar >> text;
    EXPECT_EQ(text, "\xC3\xA4 \xC3\x9F \xC2\xB0 \xC2\xB2\xC2\xB3 \xE2\x82\xAC\xC2\x81"); // ä ß ° ²³ € U+0081
    EXPECT_EQ(Store([&](CArchive& out) { out << text; }), stored);

    // A character that the code page lacks is written as '?'.
    EXPECT_EQ(Store([](CArchive& out) { out << CString("\xE2\x88\x9E"); }), B({0x01, '?'}));
}

TEST(Archive, ReadsUtf16Strings)
{
    // 0xFF, 0xFFFE marks UTF-16LE text; then the length in characters.
    const Bytes stored = B({0xFF, 0xFE, 0xFF, 0x02, 0xE4, 0x00, 0xAC, 0x20});
    CMemFile in(stored);
    CArchive ar(&in, CArchive::load);
    CString text;
    ar >> text;
    EXPECT_EQ(text, "\xC3\xA4\xE2\x82\xAC");
}

TEST(Archive, SchemaChecks)
{
    // CVersioned stored under schema 1 (an older version) loads and reports 1.
    Bytes oldVersion = B({0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00});
    Append(oldVersion, "CVersioned");
    {
        CMemFile in(oldVersion);
        CArchive ar(&in, CArchive::load);
        CVersioned* p = nullptr;
        ar >> p;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->loadedSchema, 1u);
        EXPECT_EQ(p->value, 7);
        delete p;
    }
    // A current one is written with schema 2 and reports 2.
    {
        CVersioned v;
        v.value = 42;
        const Bytes bytes = Store([&](CArchive& ar) { ar << &v; });
        EXPECT_EQ(bytes[2], 0x02);
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        CVersioned* p = nullptr;
        ar >> p;
        EXPECT_EQ(p->loadedSchema, 2u);
        EXPECT_EQ(p->value, 42);
        delete p;
    }
    // A fixed-schema class accepts only its own schema.
    Bytes wrongSchema = B({0xFF, 0xFF, 0x02, 0x00, 0x06, 0x00});
    Append(wrongSchema, "CFixed");
    CMemFile in(wrongSchema);
    CArchive ar(&in, CArchive::load);
    try {
        CObject* p;
        ar >> p;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
}

TEST(Archive, DamagedTagsRaiseTheRightCause)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    Bytes unknownClass = B({0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00});
    Append(unknownClass, "CNobody");
    Bytes edgeThenClassAsObject = B({0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00});
    Append(edgeThenClassAsObject, "CEdge");
    edgeThenClassAsObject.push_back(0x01); // index 1 is the class, not an object
    edgeThenClassAsObject.push_back(0x00);
    Bytes edgeThenObjectAsClass = edgeThenClassAsObject;
    edgeThenObjectAsClass.resize(edgeThenObjectAsClass.size() - 2);
    edgeThenObjectAsClass.push_back(0x02); // index 2 is the edge object
    edgeThenObjectAsClass.push_back(0x80);
    Bytes longName = B({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10});
    longName.resize(longName.size() + 0x1000, 'A');
    const Case cases[] = {
        {"index never assigned", B({0x05, 0x00}), CArchiveException::badIndex},
        {"class index never assigned", B({0x09, 0x80}), CArchiveException::badIndex},
        {"big index never assigned", B({0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}), CArchiveException::badIndex},
        {"unknown class", unknownClass, CArchiveException::badClass},
        {"class name too long", longName, CArchiveException::badClass},
        {"class index used as object", edgeThenClassAsObject, CArchiveException::badIndex},
        {"object index used as class", edgeThenObjectAsClass, CArchiveException::badIndex},
    };
    for (const auto& c : cases) {
        CMemFile in(c.bytes);
        CArchive ar(&in, CArchive::load);
        std::vector<CObject*> read;
        try {
            for (int i = 0; i < 3; ++i) {
                CObject* p = nullptr;
                ar >> p;
                read.push_back(p);
            }
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
        }
        for (auto* p : read)
            delete p;
    }
}

TEST(Archive, TypedReadOfAnotherClassRaisesBadClass)
{
    CEdge edge;
    const Bytes bytes = Store([&](CArchive& ar) { ar << &edge; });
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CGroupList* group = nullptr;
    try {
        ar >> group;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    EXPECT_EQ(CEdge::live, 1); // only the local edge
}

TEST(Archive, HalfReadObjectsAreDestroyed)
{
    CGroupList group;
    group.name = "G";
    for (int i = 0; i < 3; ++i)
        group.members.push_back(new CEdge);
    Bytes bytes = Store([&](CArchive& ar) { ar << &group; });
    bytes.resize(bytes.size() - 1); // the last class reference is cut
    const int edgesBefore = CEdge::live, groupsBefore = CGroupList::live;
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CObject* p = nullptr;
    EXPECT_THROW(ar >> p, CArchiveException);
    EXPECT_EQ(CEdge::live, edgesBefore);
    EXPECT_EQ(CGroupList::live, groupsBefore);
}

TEST(Archive, EveryPrefixAndRandomFlipsFailCleanly)
{
    CGroupList group;
    group.name = "A group with a longer name";
    for (int i = 0; i < 4; ++i)
        group.members.push_back(new CEdge);
    auto* inner = new CGroupList;
    inner->name = "inner";
    inner->members.push_back(new CEdge);
    group.members.push_back(inner);
    CVersioned v;
    const Bytes good = Store([&](CArchive& ar) { ar << &group << &v << &group; });

    auto load = [](const Bytes& bytes) {
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        CObject *a = nullptr, *b = nullptr, *c = nullptr;
        try {
            ar >> a >> b >> c;
        } catch (const CException&) {
            delete a;
            delete b;
            return false;
        }
        delete a;
        delete b;
        return true;
    };
    const int edgesBefore = CEdge::live;
    EXPECT_TRUE(load(good));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(load(Bytes(good.begin(), good.begin() + long(n)))) << "prefix " << n;
    std::mt19937 rng(12345);
    for (int round = 0; round < 2000; ++round) {
        Bytes bad = good;
        for (int k = 0; k < 1 + round % 3; ++k)
            bad[rng() % bad.size()] ^= BYTE(1 + rng() % 255);
        load(bad); // may load or fail; must not crash or leak
    }
    EXPECT_EQ(CEdge::live, edgesBefore);
}

TEST(Archive, HugeStringLengthFailsWithoutAllocating)
{
    // Length 0xFFFFFFFE announced, 3 bytes present.
    const Bytes bytes = B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'});
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CString s;
    EXPECT_THROW(ar >> s, CArchiveException);
}

TEST(Archive, AnOwnedObjectCannotBeReadTwice)
{
    // A damaged group lists its first member twice: the second read is a
    // back-reference, which an owning container must refuse.
    CGroupList group;
    group.members.push_back(new CEdge);
    Bytes bytes = Store([&](CArchive& ar) { ar << &group; });
    bytes[6 + 10 + 1] = 0x02; // count 2
    bytes.push_back(0x04);    // the edge again, by its index
    bytes.push_back(0x00);
    const int before = CEdge::live;
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    try {
        CObject* p;
        ar >> p;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    EXPECT_EQ(CEdge::live, before);
}

TEST(Archive, MapObjectMakesBackReferences)
{
    CEdge outside;
    CHolder holder;
    holder.a = &outside;
    const Bytes bytes = Store([&](CArchive& ar) {
        ar.MapObject(&outside);
        ar << &holder;
    });
    // outside is index 1; the holder's first member is a back-reference.
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CEdge other;
    ar.MapObject(&other);
    CHolder* h = nullptr;
    ar >> h;
    EXPECT_EQ(h->a, &other);
    EXPECT_EQ(h->b, nullptr);
    delete h;
}

TEST(Archive, ReleasedObjectKeepsItsIndexButRefusesBackReferences)
{
    CEdge first;
    CEdge second;
    const Bytes bytes = Store([&](CArchive& ar) {
        ar << &first << &second << &first << &second;
    });
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    std::unique_ptr<CObject> a(ar.ReadObject(nullptr));
    std::unique_ptr<CObject> b(ar.ReadObject(nullptr));
    // The reader keeps a copy and deletes the object it read.
    ar.ReleaseObject(a.get());
    a.reset();
    try {
        ar.ReadObject(nullptr);
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    // The index of the next object still counts the released one.
    EXPECT_EQ(ar.ReadObject(nullptr), b.get());
}

// Plain records stored under a class of their own (as a mesh stores its
// triangles) take the tags and object indices that objects of that class
// take: the bytes are those of the objects, a reader counts them in step,
// and no back-reference hands a record out, as an object or a second time.
TEST(Archive, RecordsTakeTheTagsAndIndicesOfObjects)
{
    struct Record {
        int value;
    };
    const Record r1{1};
    const Record r2{2};
    CEdge e1;
    CEdge e2;
    CEdge after;
    const Bytes asRecords = Store([&](CArchive& ar) {
        for (const Record* r : {&r1, static_cast<const Record*>(nullptr), &r2, &r1})
            ar.WriteRecordTag(r, RUNTIME_CLASS(CEdge)); // a CEdge has no data
        ar << &after << &after;
    });
    const Bytes asObjects = Store([&](CArchive& ar) {
        ar << &e1 << static_cast<CObject*>(nullptr) << &e2 << &e1 << &after << &after;
    });
    EXPECT_EQ(asRecords, asObjects);

    struct Case {
        const char* what;
        const CRuntimeClass* requested;
        bool asObject; // the fourth entry read as an object
        int cause;
    };
    const Case cases[] = {
        {"a record twice", RUNTIME_CLASS(CEdge), false, CArchiveException::badIndex},
        {"a record as an object", RUNTIME_CLASS(CEdge), true, CArchiveException::badIndex},
        {"another class", RUNTIME_CLASS(CFixed), false, CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMemFile in(asRecords);
        CArchive ar(&in, CArchive::load);
        try {
            EXPECT_TRUE(ar.ReadOwnedRecordTag(c.requested));
            EXPECT_FALSE(ar.ReadOwnedRecordTag(c.requested));
            EXPECT_TRUE(ar.ReadOwnedRecordTag(c.requested));
            if (c.asObject)
                ar.ReadObject(nullptr);
            else
                ar.ReadOwnedRecordTag(c.requested);
            FAIL() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
        if (c.cause != CArchiveException::badIndex)
            continue;
        // The object after the records is entered at its own index.
        const std::unique_ptr<CObject> a(ar.ReadObject(nullptr));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(ar.ReadObject(nullptr), a.get());
    }
}

TEST(Archive, WorksOverARealFile)
{
    char path[] = "/tmp/archive-test-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        for (int i = 0; i < 10000; ++i)
            ar << double(i);
        ar << CString("end");
        ar.Close();
    }
    {
        CFile file(path, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.BytesLeft(), 80004u);
        double x = 0;
        for (int i = 0; i < 10000; ++i) {
            ar >> x;
            ASSERT_EQ(x, double(i));
        }
        CString s;
        ar >> s;
        EXPECT_EQ(s, "end");
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    CFile::Remove(path);
    EXPECT_THROW(CFile(path, CFile::modeRead), CFileException);
}

TEST(Archive, FlushWhileLoadingGivesBackWhatWasReadAhead)
{
    // A reader that finds no header word moves back and reads again from
    // the first byte: the file must stand where the archive stands.
    const Bytes bytes = B({0x10, 0x27, 0x01, 0x00, 0x00, 0x00, 0xAA});
    for (bool realFile : {false, true}) {
        char path[] = "/tmp/archive-flush-XXXXXX";
        std::unique_ptr<CFile> file;
        if (realFile) {
            const int fd = mkstemp(path);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
            close(fd);
            file = std::make_unique<CFile>(path, CFile::modeRead);
        } else {
            file = std::make_unique<CMemFile>(bytes);
        }
        {
            CArchive ar(file.get(), CArchive::load);
            WORD w = 0;
            ar >> w;
            EXPECT_EQ(w, 0x2710);
            ar.Flush();
            EXPECT_EQ(file->GetPosition(), 2u) << realFile;
            file->Seek(-2, CFile::current);
            int i = 0;
            BYTE tail = 0;
            ar >> w >> i >> tail;
            EXPECT_EQ(w, 0x2710);
            EXPECT_EQ(i, 1);
            EXPECT_EQ(tail, 0xAA);
            EXPECT_THROW(ar >> tail, CArchiveException);
        }
        file.reset();
        if (realFile)
            CFile::Remove(path);
    }
}

TEST(Archive, DeeplyNestedObjectsFailInsteadOfOverflowingTheStack)
{
    // Each group's one member is another group: five bytes per level, so a
    // small damaged file could nest deeper than the stack allows.
    auto nested = [](int depth) {
        Bytes b = B({0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00});
        Append(b, "CGroupList");
        for (int i = 1; i < depth; ++i)
            b.insert(b.end(), {0x00, 0x01, 0x00, 0x01, 0x80}); // "", 1 member, class 1
        b.insert(b.end(), {0x00, 0x00, 0x00});                 // the last: "", no members
        return b;
    };
    const int before = CGroupList::live;
    for (int depth : {2, CArchive::kMaxObjectNesting}) {
        const Bytes ok = nested(depth);
        CMemFile in(ok);
        CArchive ar(&in, CArchive::load);
        CObject* p = nullptr;
        ASSERT_NO_THROW(ar >> p) << depth;
        EXPECT_EQ(CGroupList::live, before + depth);
        delete p;
    }
    for (int depth : {CArchive::kMaxObjectNesting + 1, 200000}) {
        const Bytes deep = nested(depth);
        CMemFile in(deep);
        CArchive ar(&in, CArchive::load);
        CObject* p = nullptr;
        try {
            ar >> p;
            delete p;
            ADD_FAILURE() << "no exception at depth " << depth;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::genericException);
        }
        EXPECT_EQ(CGroupList::live, before);
    }
}
