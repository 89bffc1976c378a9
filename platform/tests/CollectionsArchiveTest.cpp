// Archive layouts of the collections, byte for byte, and their behaviour on
// damaged archives.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/CFile.h"
#include "platform/CMap.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"

namespace collections_archive_test {

using Bytes = std::vector<BYTE>;

// The live counter lets a test see how many objects a load created and whether each was deleted
// once. The 13 letters of the class name become part of the stored bytes, so renaming the class
// changes the expected archives below.
class CCollTestItem : public CObject {
    DECLARE_SERIAL(CCollTestItem)
public:
    // Loading creates an item through this constructor before Serialize fills in the value. Both
    // constructors count up, to balance the destructor.
    CCollTestItem() { ++live; }
    explicit CCollTestItem(int v) : value(v) { ++live; }
    ~CCollTestItem() override { --live; }
    void Serialize(CArchive& ar) override
    {
        // The int is stored as four little-endian bytes, so a value of 7 appears as 07 00 00 00 in
        // the expected data.
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    int value = 0;
    static int live;
};
// The schema number 1 is written with the class name, as the 01 00 that follows FF FF in the
// tagged layouts.
IMPLEMENT_SERIAL(CCollTestItem, CObject, 1)
int CCollTestItem::live = 0;

// A file that cannot tell its length, like a pipe: the archive then cannot
// check a count against the bytes left, and the collections must still stop
// at the end of the data.
class CStreamLikeFile : public CMemFile {
public:
    explicit CStreamLikeFile(Bytes data) : CMemFile(std::move(data)) {}
    // LoadError catches CArchiveException alone, so if this file exception escaped from a load,
    // the test would fail instead of getting a cause code.
    ULONGLONG GetLength() const override { AfxThrowFileException(CFileException::genericException); }
};

Bytes Store(CObject& ob)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ob.Serialize(ar);
    // The archive buffers its output and would otherwise not be flushed until its destructor,
    // which runs after the return value has been built. Without this call the bytes could be
    // missing from the result.
    ar.Close();
    return file.GetBufferBytes();
}

// Exceptions from a damaged archive pass through to the caller; tests that expect one use
// LoadError.
void Load(CObject& ob, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    ob.Serialize(ar);
}

// Returns the cause of the archive exception, or none if the load completes. The object belongs to
// the caller, who can then look at what the failed load left in it.
int LoadError(CObject& ob, CFile& file)
{
    try {
        // Declared inside the try block, so that the archive is gone before the handler runs while
        // the file still exists.
        CArchive ar(&file, CArchive::load);
        ob.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

int LoadError(CObject& ob, const Bytes& bytes)
{
    CMemFile file(bytes);
    return LoadError(ob, file);
}

// Joins the parts in order, so that an expected archive can be written one record at a time.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The terminating zero is left out, because a stored class name has its length in front instead.
Bytes Text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// Stores a, compares the bytes, loads them into an array that had other
// contents and compares the elements.
template <class ARRAY>
void ExpectRoundTrip(ARRAY& a, const Bytes& expected, const char* name)
{
    // The literal bytes are checked against the store and then used as input for the load.
    // Matching mistakes in both directions therefore cannot cancel each other out.
    EXPECT_EQ(Store(a), expected) << name;
    ARRAY b;
    // Three elements are more than any caller's expected data holds, so a load that kept old
    // elements would show up in the size.
    b.SetSize(3);
    Load(b, expected);
    ASSERT_EQ(b.GetSize(), a.GetSize()) << name;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        EXPECT_EQ(b[i], a[i]) << name << " " << i;
}

TEST(CollectionsArchiveTest, NumberArraysStoreCountThenLittleEndianElements)
{
    CByteArray bytes;
    bytes.Add(0x01);
    bytes.Add(0xFE);
    ExpectRoundTrip(bytes, {0x02, 0x00, 0x01, 0xFE}, "byte");

    CWordArray words;
    words.Add(0x1234);
    words.Add(0xFFFF);
    ExpectRoundTrip(words, {0x02, 0x00, 0x34, 0x12, 0xFF, 0xFF}, "word");

    CDWordArray dwords;
    dwords.Add(0x12345678);
    ExpectRoundTrip(dwords, {0x01, 0x00, 0x78, 0x56, 0x34, 0x12}, "dword");

    CUIntArray uints;
    uints.Add(0xA1B2C3D4);
    ExpectRoundTrip(uints, {0x01, 0x00, 0xD4, 0xC3, 0xB2, 0xA1}, "uint");

    CArray<double> doubles;
    doubles.Add(1.0);
    // 1.0 is 0x3FF0000000000000 as an IEEE double; with the low byte first, the last two bytes are
    // F0 3F.
    ExpectRoundTrip(doubles, {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, "double");

    CByteArray empty;
    // The count is written even for an empty array, so two zero bytes remain.
    ExpectRoundTrip(empty, {0x00, 0x00}, "empty");
}

TEST(CollectionsArchiveTest, CountsFrom0xFFFFUseTheLongForm)
{
    struct Case {
        DWORD count;
        Bytes header;
    };
    // A 16-bit count is enough up to 0xFFFE. The word 0xFFFF announces a 32-bit count, so a count
    // of exactly 0xFFFF needs the long form too. For 0x10000 the header is FF FF, then 00 00 01
    // 00, and the archive is 6 + 65536 bytes long.
    const Case cases[] = {
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CByteArray a;
        a.SetSize(c.count);
        // Since 7 is odd, the pattern takes 256 steps to repeat, so elements shifted by a few
        // places would not compare equal.
        for (DWORD i = 0; i < c.count; ++i)
            a[i] = BYTE(i * 7);
        const Bytes stored = Store(a);
        ASSERT_EQ(stored.size(), c.header.size() + c.count) << c.count;
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + c.header.size()), c.header) << c.count;
        EXPECT_EQ(stored.back(), BYTE((c.count - 1) * 7)) << c.count;

        CByteArray b;
        Load(b, stored);
        ASSERT_EQ(b.GetSize(), INT_PTR(c.count));
        EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), c.count)) << c.count;
    }
}

TEST(CollectionsArchiveTest, ShortDataRaisesEndOfFileAndKeepsTheOldElements)
{
    // The long form announces 0xFFFFFFFF elements, but four bytes follow, enough for a single
    // DWORD. Room for the announced count would take nearly 16 GB, so the load has to fail on the
    // data and not on memory.
    const Bytes hugeCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    struct Case {
        const char* name;
        Bytes data;
    };
    // The first case ends inside the two-byte count, the second has two of three elements, and the
    // third has two of an element's four bytes.
    const Case cases[] = {
        {"count without data", {0x01}},
        {"one element missing", {0x03, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"half an element", {0x01, 0x00, 1, 0}},
        {"count 0xFFFFFFFF", hugeCount},
    };
    for (const Case& c : cases) {
        // The memory file can tell how many bytes are left, the stream-like one cannot. Both ways
        // must end in the same error.
        for (bool stream : {false, true}) {
            CDWordArray a;
            a.Add(5);
            CStreamLikeFile streamFile(c.data);
            CMemFile memFile(c.data);
            CFile& file = stream ? static_cast<CFile&>(streamFile) : memFile;
            EXPECT_EQ(LoadError(a, file), CArchiveException::endOfFile) << c.name << " stream " << stream;
            // The old 5 must still be there: even the elements that could be read, two in the
            // second case, may not reach the array.
            ASSERT_EQ(a.GetSize(), 1) << c.name;
            EXPECT_EQ(a[0], 5u) << c.name;
        }
    }

    // The same for an array of strings, read one element at a time.
    CStringArray strings;
    strings.Add("keep");
    // Read as strings, the bytes after the count are a length of 1 with the byte 2, then a length
    // of 3 with a single byte left.
    CStreamLikeFile streamFile(hugeCount);
    EXPECT_EQ(LoadError(strings, streamFile), CArchiveException::endOfFile);
    // Two strings are announced and the data ends after the first, "a", which must not replace
    // "keep".
    EXPECT_EQ(LoadError(strings, Bytes{0x02, 0x00, 0x01, 'a'}), CArchiveException::endOfFile);
    ASSERT_EQ(strings.GetSize(), 1);
    EXPECT_EQ(strings[0], "keep");
}

TEST(CollectionsArchiveTest, StringCollectionsStoreCountThenStrings)
{
    // After the count, each string has its length in front: 02 for "ab", and a lone 00 for the
    // empty string. Array and list share this layout.
    const Bytes expected = {0x02, 0x00, 0x02, 'a', 'b', 0x00};
    CStringArray array;
    array.Add("ab");
    array.Add("");
    EXPECT_EQ(Store(array), expected);
    CStringArray loadedArray;
    Load(loadedArray, expected);
    ASSERT_EQ(loadedArray.GetSize(), 2);
    EXPECT_EQ(loadedArray[0], "ab");
    EXPECT_EQ(loadedArray[1], "");

    CStringList list;
    list.AddTail("ab");
    list.AddTail("");
    EXPECT_EQ(Store(list), expected);
    // Loading a list appends to what it holds.
    CStringList loadedList;
    loadedList.AddTail("x");
    Load(loadedList, expected);
    ASSERT_EQ(loadedList.GetCount(), 3);
    EXPECT_EQ(loadedList.GetHead(), "x");
    EXPECT_EQ(loadedList.GetAt(loadedList.FindIndex(1)), "ab");
}

// The stored form of [item(7), null, the same item again].
Bytes TaggedItems()
{
    // The parts are the count 3; a new-class tag FF FF with schema 1 and name length 13; the name;
    // the value 7; a null tag; and a back-reference. Classes and objects share one numbering, in
    // which the class is 1 and the item 2, so the repeated item is stored as 02 00.
    return Concat({{0x03, 0x00},
                   {0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00},
                   Text("CCollTestItem"),
                   {0x07, 0x00, 0x00, 0x00},
                   {0x00, 0x00},
                   {0x02, 0x00}});
}

TEST(CollectionsArchiveTest, ObjectCollectionsStoreTaggedObjects)
{
    CCollTestItem item(7);
    CObArray array;
    array.Add(&item);
    array.Add(nullptr);
    array.Add(&item);
    EXPECT_EQ(Store(array), TaggedItems());

    CObList list;
    list.AddTail(&item);
    list.AddTail(nullptr);
    list.AddTail(&item);
    EXPECT_EQ(Store(list), TaggedItems());

    CObArray loadedArray;
    Load(loadedArray, TaggedItems());
    ASSERT_EQ(loadedArray.GetSize(), 3);
    ASSERT_TRUE(loadedArray[0]->IsKindOf(RUNTIME_CLASS(CCollTestItem)));
    EXPECT_EQ(static_cast<CCollTestItem*>(loadedArray[0])->value, 7);
    EXPECT_EQ(loadedArray[1], nullptr);
    // The back-reference yields the same pointer, not a second object. That is why one delete
    // covers both elements.
    EXPECT_EQ(loadedArray[2], loadedArray[0]);
    delete loadedArray[0];

    CTypedPtrList<CObList, CCollTestItem*> loadedList;
    Load(loadedList, TaggedItems());
    ASSERT_EQ(loadedList.GetCount(), 3);
    EXPECT_EQ(loadedList.GetHead()->value, 7);
    EXPECT_EQ(loadedList.GetTail(), loadedList.GetHead());
    delete loadedList.GetHead();
    // Each load created one item, and both have been deleted, which leaves the local item on the
    // stack.
    EXPECT_EQ(CCollTestItem::live, 1);
}

TEST(CollectionsArchiveTest, DamagedObjectArrayKeepsWhatItBuilt)
{
    // Three objects announced, one present: the array holds the one object
    // that was built, so that its owner can delete it.
    Bytes data = TaggedItems();
    // Count, class header, class name and value make 25 bytes. The cut removes the null and the
    // back-reference, so the data ends where the second object's tag should be.
    data.resize(2 + 6 + 13 + 4);
    CObArray array;
    CObList list;
    for (CObject* container : {static_cast<CObject*>(&array), static_cast<CObject*>(&list)})
        EXPECT_EQ(LoadError(*container, data), CArchiveException::endOfFile);
    ASSERT_EQ(array.GetSize(), 1);
    ASSERT_EQ(list.GetCount(), 1);
    delete array[0];
    delete list.GetHead();

    // After the huge count comes one null tag, so no item is built and the live count can be
    // checked for 0 at the end.
    const Bytes hugeCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    CStreamLikeFile streamFile(hugeCount);
    EXPECT_EQ(LoadError(array, streamFile), CArchiveException::endOfFile);
    EXPECT_EQ(LoadError(array, hugeCount), CArchiveException::endOfFile);
    EXPECT_EQ(CCollTestItem::live, 0);
}

TEST(CollectionsArchiveTest, StringToObjectMapStoresEntriesInIterationOrder)
{
    CCollTestItem item(5);
    CMapStringToOb map;
    map.SetAt("k2", &item);
    map.SetAt("k1", nullptr);
    // Each entry is its key followed by a tagged object. "k2" comes first because it was inserted
    // first; sorted keys would give the other order.
    const Bytes expected = Concat({{0x02, 0x00},
                                   {0x02, 'k', '2'},
                                   {0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00},
                                   Text("CCollTestItem"),
                                   {0x05, 0x00, 0x00, 0x00},
                                   {0x02, 'k', '1'},
                                   {0x00, 0x00}});
    EXPECT_EQ(Store(map), expected);

    CMapStringToOb loaded;
    Load(loaded, expected);
    ASSERT_EQ(loaded.GetCount(), 2);
    POSITION pos = loaded.GetStartPosition();
    CString key;
    CObject* value = nullptr;
    loaded.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, "k2");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(static_cast<CCollTestItem*>(value)->value, 5);
    // The map does not delete its objects, so the test has to.
    delete value;
    loaded.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, "k1");
    EXPECT_EQ(value, nullptr);

    // The data ends between a key and its value: "k" is complete, but no object tag follows.
    EXPECT_EQ(LoadError(loaded, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'k'}), CArchiveException::endOfFile);
}

TEST(CollectionsArchiveTest, SerialArraysTravelAsTaggedObjects)
{
    // Written by class tag and recreated by class name.
    CWordArray words;
    words.Add(0xBEEF);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Inserting through a CObject pointer writes the class tag before the contents. Calling
        // Serialize directly, as Store does, would write the contents alone.
        ar << static_cast<const CObject*>(&words);
        ar.Close();
    }
    // The schema is 0 here and the class name has 10 letters. The array's own layout follows, with
    // count 1 and then EF BE.
    EXPECT_EQ(file.GetBufferBytes(),
              Concat({{0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00}, Text("CWordArray"), {0x01, 0x00, 0xEF, 0xBE}}));

    CMemFile in(file.GetBufferBytes());
    CArchive ar(&in, CArchive::load);
    CWordArray* loaded = nullptr;
    // The archive creates the array and hands it over, so the caller deletes it.
    ar >> loaded;
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetSize(), 1);
    EXPECT_EQ(loaded->GetAt(0), 0xBEEF);
    delete loaded;
}

TEST(CollectionsArchiveTest, PointerCollectionsStoreNothing)
{
    int x = 0;
    CPtrArray array;
    array.Add(&x);
    CPtrList list;
    list.AddTail(&x);
    CMapPtrToPtr ptrMap;
    ptrMap.SetAt(&x, &x);
    CMapWordToPtr wordMap;
    wordMap.SetAt(1, &x);
    CMapStringToPtr stringMap;
    stringMap.SetAt("x", &x);
    // Each collection holds one entry, so the empty result is not due to an empty collection: not
    // even a count is written.
    for (CObject* ob : std::initializer_list<CObject*>{&array, &list, &ptrMap, &wordMap, &stringMap})
        EXPECT_TRUE(Store(*ob).empty()) << ob->GetRuntimeClass()->m_lpszClassName;
}

} // namespace collections_archive_test
