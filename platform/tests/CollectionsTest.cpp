// Arrays, lists and maps in memory: growth, range errors, insertion and
// removal, list positions under edits, typed pointer access and map order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CArray.h"
#include "platform/CMap.h"
#include "platform/CObArray.h"
#include "platform/CObList.h"

namespace {

// The value tells items apart after access through a typed pointer. The default argument allows an
// Item to be declared without a number.
struct Item : CObject {
    explicit Item(int v = 0) : value(v) {}
    int value;
};

// Copies the elements into a vector, so that a whole array can be compared in one check. It reads
// through a const reference and so uses the const access.
template <class ARRAY>
std::vector<int> Values(const ARRAY& a)
{
    std::vector<int> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(int(a[i]));
    return out;
}

std::vector<std::string> Values(const CStringList& l)
{
    std::vector<std::string> out;
    // GetNext returns the element at pos and then moves pos on, which is why the loop has no step
    // of its own. After the tail pos is null.
    for (POSITION pos = l.GetHeadPosition(); pos != nullptr;)
        out.push_back(l.GetNext(pos).std());
    return out;
}

// Walks from the tail through GetPrev. An edit that repaired the forward links but not the
// backward ones would pass Values and fail here.
std::vector<std::string> Backwards(const CStringList& l)
{
    std::vector<std::string> out;
    for (POSITION pos = l.GetTailPosition(); pos != nullptr;)
        out.push_back(l.GetPrev(pos).std());
    return out;
}

// ---------------------------------------------------------------- CArray

TEST(CArrayTest, SetSizeValueInitialisesAndKeepsGrowBy)
{
    CArray<double> a;
    EXPECT_TRUE(a.IsEmpty());
    // The upper bound is the size minus one, hence -1 for an empty array.
    EXPECT_EQ(a.GetUpperBound(), -1);
    a.Add(1.5);
    a.Add(2.5);
    // The second argument sets the grow-by. The two existing elements stay, and indices 2 to 4 are
    // new zeros.
    a.SetSize(5, 7);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a.GetUpperBound(), 4);
    EXPECT_EQ(a.GetGrowBy(), 7);
    EXPECT_EQ(a[1], 2.5);
    EXPECT_EQ(a[2], 0.0);
    EXPECT_EQ(a[4], 0.0);

    // Shrinking keeps the front; growing again brings zeros, not the old
    // values; -1 leaves the grow-by alone.
    a[3] = 9.0;
    // This drops the 9.0 at index 3. Growing back to four must clear that place again, even if the
    // memory still holds the old value.
    a.SetSize(3);
    a.SetSize(4);
    EXPECT_EQ(a[3], 0.0);
    EXPECT_EQ(a.GetGrowBy(), 7);

    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetGrowBy(), 7);
}

TEST(CArrayTest, GrowByReservesRoomAhead)
{
    // With a grow-by of 100 the first element takes room for 100, so the
    // block does not move while the array fills up to that.
    CArray<int, int> a;
    // Sets the grow-by without adding an element.
    a.SetSize(0, 100);
    a.Add(0);
    // Taken after the first Add, because that call is the one that reserves the room.
    const int* block = a.GetData();
    for (int i = 1; i < 100; ++i)
        a.Add(i);
    EXPECT_EQ(a.GetData(), block);
    EXPECT_EQ(a[99], 99);
}

TEST(CArrayTest, SetCapacityTakesTheRoomOnceWithoutChangingSizeOrGrowBy)
{
    CArray<int, int> a;
    a.SetSize(2, 5);
    a[0] = 7;
    a[1] = 8;
    // The capacity becomes exactly 1000, not a multiple of the grow-by of 5.
    a.SetCapacity(1000);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.GetCapacity(), 1000);
    EXPECT_EQ(a.GetGrowBy(), 5);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[1], 8);
    // Filling up to the room never moves the block; the new elements are
    // value-initialised as always.
    const int* block = a.GetData();
    // Raises the size from 2 to the full room of 1000 without a new block, so the pointer taken
    // before stays valid.
    a.SetSize(1000);
    EXPECT_EQ(a.GetData(), block);
    EXPECT_EQ(a[999], 0);
    for (int i = 2; i < 1000; ++i)
        a[i] = i;
    // One more element than the room grows the array as always.
    a.Add(1000);
    EXPECT_EQ(a.GetSize(), 1001);
    EXPECT_EQ(a[999], 999);
    EXPECT_EQ(a[1000], 1000);
    // A negative count is refused before anything changes, so the size stays 1001.
    EXPECT_THROW(a.SetCapacity(-1), CInvalidArgException);
    EXPECT_EQ(a.GetSize(), 1001);

    // A count at or below the room changes nothing.
    CArray<int, int> b;
    // The array stays empty but already has a block, whose address the loop below compares.
    b.SetCapacity(100);
    const int* room = b.GetData();
    for (const INT_PTR count : {INT_PTR(0), INT_PTR(10), INT_PTR(100)}) {
        SCOPED_TRACE(count);
        b.SetCapacity(count);
        EXPECT_EQ(b.GetCapacity(), 100);
        EXPECT_EQ(b.GetData(), room);
        EXPECT_TRUE(b.IsEmpty());
    }
}

TEST(CArrayTest, SwapElementsExchangesBlocksAndKeepsGrowBy)
{
    CArray<int, int> a;
    CArray<int, int> b;
    a.SetSize(3, 4);
    b.SetSize(0, 9);
    a[0] = 1;
    a[1] = 2;
    a[2] = 3;
    // Finding this address in b afterwards shows that the block itself changed hands and the
    // elements were not copied.
    const int* block = a.GetData();
    a.SwapElements(b);
    EXPECT_TRUE(a.IsEmpty());
    ASSERT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b.GetData(), block);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(b[2], 3);
    // The grow-by belongs to the array object and does not travel with the block: a keeps 4 and b
    // keeps 9.
    EXPECT_EQ(a.GetGrowBy(), 4);
    EXPECT_EQ(b.GetGrowBy(), 9);
}

TEST(CArrayTest, FillingElementByElementMovesTheBlockLogarithmicallyOften)
{
    // Every move of the block copies all elements: a fixed step (the old
    // grow-by rule) moved it 100 times for 100,000 elements in steps of
    // 1000, and 100,000 times in steps of 1. Growth by half of the room
    // moves it about 30 times from a room of 1 and 12 times from 1000.
    constexpr int kElements = 100000;
    // Leaves some slack above the roughly 30 moves expected from a room of 1, yet is far below the
    // 100 moves that a fixed step of 1000 would need.
    constexpr int kMostMoves = 40;
    for (const INT_PTR growBy : {INT_PTR(0), INT_PTR(1), INT_PTR(1000)}) {
        SCOPED_TRACE(growBy);
        CArray<int, int> a;
        a.SetSize(0, growBy);
        int moves = 0;
        const int* block = nullptr;
        for (int i = 0; i < kElements; ++i) {
            a.Add(i);
            // The first allocation counts as a move too, because block starts as null.
            if (a.GetData() != block) {
                ++moves;
                block = a.GetData();
            }
        }
        EXPECT_LE(moves, kMostMoves);
        EXPECT_EQ(a.GetSize(), kElements);
        EXPECT_EQ(a[kElements - 1], kElements - 1);
        // The grow-by stays what was set.
        EXPECT_EQ(a.GetGrowBy(), growBy);
    }
}

TEST(CArrayTest, BadIndicesAndCountsRaiseInvalidArg)
{
    CArray<int, int> a;
    a.SetSize(3);
    // A const reference selects the const overloads of GetAt and operator[], which have their own
    // range checks to test.
    const CArray<int, int>& ca = a;
    // A typed null pointer selects the InsertAt overload that takes an array.
    CArray<int, int>* none = nullptr;
    // The calls are wrapped so that each can be run by name inside EXPECT_THROW. RemoveAt(2, 2)
    // starts at a valid index, but its range would end at 4 in an array of three.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"GetAt(-1)", [&] { (void)ca.GetAt(-1); }},
        {"GetAt(size)", [&] { (void)ca.GetAt(3); }},
        {"operator[] const", [&] { (void)ca[3]; }},
        {"operator[]", [&] { a[-1] = 1; }},
        {"ElementAt", [&] { a.ElementAt(3) = 1; }},
        {"SetAt(size)", [&] { a.SetAt(3, 1); }},
        {"SetAtGrow(-1)", [&] { a.SetAtGrow(-1, 1); }},
        {"SetSize(-1)", [&] { a.SetSize(-1); }},
        {"InsertAt(-1)", [&] { a.InsertAt(-1, 1); }},
        {"InsertAt count 0", [&] { a.InsertAt(0, 1, 0); }},
        {"InsertAt null array", [&] { a.InsertAt(0, none); }},
        {"RemoveAt(-1)", [&] { a.RemoveAt(-1); }},
        {"RemoveAt past end", [&] { a.RemoveAt(3); }},
        {"RemoveAt range past end", [&] { a.RemoveAt(2, 2); }},
        {"RemoveAt negative count", [&] { a.RemoveAt(0, -1); }},
    };
    for (const auto& [name, call] : cases) {
        EXPECT_THROW(call(), CInvalidArgException) << name;
        // The cases share one array, and their limits assume a size of three. A refused call that
        // still changed the size would also spoil the cases after it.
        EXPECT_EQ(a.GetSize(), 3) << name;
    }

    // The other side of each limit: the first and last valid index and
    // count, each on a fresh array of three.
    const struct {
        const char* name;
        // The array is a parameter here, not a capture, since each row runs on a new one. Inside
        // the lambdas std::as_const selects the const overloads.
        std::function<void(CArray<int, int>&)> call;
        INT_PTR size; // afterwards
    } valid[] = {
        {"GetAt(0)", [](auto& b) { (void)std::as_const(b).GetAt(0); }, 3},
        {"GetAt(size - 1)", [](auto& b) { (void)std::as_const(b).GetAt(2); }, 3},
        {"operator[] const", [](auto& b) { (void)std::as_const(b)[2]; }, 3},
        {"operator[]", [](auto& b) { b[0] = 1; }, 3},
        {"ElementAt", [](auto& b) { b.ElementAt(2) = 1; }, 3},
        {"SetAt(size - 1)", [](auto& b) { b.SetAt(2, 1); }, 3},
        {"SetAtGrow(0)", [](auto& b) { b.SetAtGrow(0, 1); }, 3},
        {"SetSize(0)", [](auto& b) { b.SetSize(0); }, 0},
        {"InsertAt(0)", [](auto& b) { b.InsertAt(0, 1); }, 4},
        {"InsertAt count 1", [](auto& b) { b.InsertAt(3, 1, 1); }, 4},
        {"RemoveAt(0)", [](auto& b) { b.RemoveAt(0); }, 2},
        {"RemoveAt(size - 1)", [](auto& b) { b.RemoveAt(2); }, 2},
        {"RemoveAt range to the end", [](auto& b) { b.RemoveAt(1, 2); }, 1},
        {"RemoveAt count 0", [](auto& b) { b.RemoveAt(3, 0); }, 3},
    };
    // Two rows use index 3, equal to the size: InsertAt(3, 1, 1) appends and gives a size of 4,
    // and RemoveAt(3, 0) is accepted because it removes nothing.
    for (const auto& row : valid) {
        SCOPED_TRACE(row.name);
        CArray<int, int> b;
        b.SetSize(3);
        EXPECT_NO_THROW(row.call(b));
        EXPECT_EQ(b.GetSize(), row.size);
    }
}

TEST(CArrayTest, InsertRemoveAppendCopy)
{
    CArray<int, int> a;
    for (int v : {1, 2, 3})
        a.Add(v);
    // The arguments are index, value and count: two sevens go in before the 2. RemoveAt(1, 3) then
    // takes out 7, 7 and 2.
    a.InsertAt(1, 7, 2);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 7, 7, 2, 3}));
    a.RemoveAt(1, 3);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 3}));
    a.RemoveAt(0, 0);
    EXPECT_EQ(a.GetSize(), 2);

    // Past the end: the gap is zero-filled.
    a.InsertAt(4, 5);
    // The array had two elements, so inserting at index 4 leaves indices 2 and 3 as the gap and
    // makes the size 5.
    EXPECT_EQ(Values(a), (std::vector<int>{1, 3, 0, 0, 5}));

    CArray<int, int> b;
    b.Add(8);
    b.Add(9);
    a.InsertAt(1, &b);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 8, 9, 3, 0, 0, 5}));
    // Append returns the index of the first element it added, which is the old size 2. Adding the
    // seven elements of a gives 9.
    EXPECT_EQ(b.Append(a), 2);
    EXPECT_EQ(b.GetSize(), 9);
    b.Copy(a);
    EXPECT_EQ(Values(b), Values(a));

    // The array's own elements as the source.
    b.RemoveAll();
    b.Add(1);
    b.Add(2);
    // The number of elements to append has to be fixed before the array grows, or the source would
    // grow along with the target.
    EXPECT_EQ(b.Append(b), 2);
    EXPECT_EQ(Values(b), (std::vector<int>{1, 2, 1, 2}));
    // Opening the gap splits the source {1, 2, 1, 2}, with its first element before the gap and
    // the rest behind it. The result must be 1, then the whole old contents, then 2, 1, 2.
    b.InsertAt(1, &b);
    EXPECT_EQ(Values(b), (std::vector<int>{1, 1, 2, 1, 2, 2, 1, 2}));
    b.Copy(b);
    EXPECT_EQ(b.GetSize(), 8);
}

TEST(CArrayTest, AddOfOwnElementSurvivesGrowth)
{
    // The argument refers into the block that the growth replaces.
    CArray<std::string> a;
    // Long enough to need its own heap memory, so reading the argument after its block was
    // replaced would be more likely to show.
    a.Add("first element, long enough to live on the heap");
    for (int i = 0; i < 50; ++i)
        a.Add(a[0]);
    // There are 51 elements at this point, so this grows the size to 81 and leaves empty strings
    // at 51 to 79.
    a.SetAtGrow(80, a[1]);
    // The source at index 80 is itself shifted by the insertion and ends up at 83. Old index 50
    // becomes 53, and index 60 was 57, inside the empty gap.
    a.InsertAt(0, a[80], 3);
    EXPECT_EQ(a.GetSize(), 84);
    for (INT_PTR i : {0, 2, 3, 53, 83})
        EXPECT_EQ(a[i], "first element, long enough to live on the heap") << i;
    EXPECT_EQ(a[60], "");
}

// ---------------------------------------------------------------- typed arrays

TEST(CTypedPtrArrayTest, TypedAccessSharesTheBaseStorage)
{
    Item one(1), two(2);
    CTypedPtrArray<CObArray, Item*> a;
    EXPECT_EQ(a.Add(&one), 0);
    // Index 1 is skipped and becomes null, while the size grows to three.
    a.SetAtGrow(2, &two);
    EXPECT_EQ(a.GetAt(0)->value, 1);
    EXPECT_EQ(a[1], nullptr);
    a[1] = &two;
    EXPECT_EQ(a.ElementAt(1)->value, 2);
    // Reading through the base class shows that the typed assignment went into the same storage.
    const CObArray& base = a;
    EXPECT_EQ(base.GetAt(1), &two);

    CTypedPtrArray<CPtrArray, Item*> p;
    p.InsertAt(0, &two, 2);
    // Inserts the array into itself, turning two elements into four. They all point to the same
    // item, so p[3] reads 2.
    p.InsertAt(1, &p);
    EXPECT_EQ(p.GetSize(), 4);
    EXPECT_EQ(p[3]->value, 2);
    // Destroying the arrays leaves the items alone (they are on the stack).
}

// ---------------------------------------------------------------- lists

TEST(CListTest, PositionsStayValidWhileOthersChange)
{
    CStringList l;
    const POSITION b = l.AddTail("b");
    const POSITION d = l.AddTail("d");
    l.AddHead("a");
    l.InsertAfter(b, "c");
    // A null position means the end of the list on the side of the call: InsertBefore adds at the
    // head and InsertAfter at the tail. Neither raises an error, unlike GetAt or RemoveAt with
    // null.
    l.InsertBefore(nullptr, "0");
    l.InsertAfter(nullptr, "e");
    EXPECT_EQ(Values(l), (std::vector<std::string>{"0", "a", "b", "c", "d", "e"}));
    EXPECT_EQ(Backwards(l), (std::vector<std::string>{"e", "d", "c", "b", "a", "0"}));

    // Takes out a neighbour of both b and d, so their links have to be joined while the two
    // positions stay as they are.
    l.RemoveAt(l.Find("c"));
    l.RemoveHead();
    EXPECT_EQ(l.RemoveTail(), "e");
    // b and d were taken before the edits and still name their elements.
    EXPECT_EQ(l.GetAt(b), "b");
    l.SetAt(d, "D");
    EXPECT_EQ(Values(l), (std::vector<std::string>{"a", "b", "D"}));
    POSITION pos = b;
    // The value returned belongs to the position before the call, and pos then names the following
    // element. After the tail it becomes null.
    EXPECT_EQ(l.GetNext(pos), "b");
    EXPECT_EQ(pos, d);
    EXPECT_EQ(l.GetNext(pos), "D");
    EXPECT_EQ(pos, nullptr);
    pos = b;
    l.GetPrev(pos);
    EXPECT_EQ(pos, l.GetHeadPosition());
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.GetHead(), "a");
    EXPECT_EQ(l.GetTail(), "D");
}

TEST(CListTest, FindAndFindIndex)
{
    CStringList l;
    for (const char* s : {"x", "y", "x", "z"})
        l.AddTail(s);
    const POSITION first = l.Find("x");
    EXPECT_EQ(first, l.GetHeadPosition());
    // The search starts after the given position, not at it. Passing the last hit therefore finds
    // the next one, here index 2, and in the end null.
    const POSITION second = l.Find("x", first);
    EXPECT_EQ(second, l.FindIndex(2));
    EXPECT_EQ(l.Find("x", second), nullptr);
    EXPECT_EQ(l.Find("X"), nullptr);
    EXPECT_EQ(l.GetAt(l.FindIndex(3)), "z");
    // An index out of range, 4 of four elements or -1, gives null and no exception.
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);
}

TEST(CListTest, AddWholeListsIncludingItself)
{
    CStringList l, m;
    l.AddTail("b");
    m.AddTail("x");
    m.AddTail("y");
    // The added list keeps its own order at the head: x, y, b and not y, x, b.
    l.AddHead(&m);
    l.AddTail(&m);
    EXPECT_EQ(Values(l), (std::vector<std::string>{"x", "y", "b", "x", "y"}));
    // The walk over the source must stop at its original tail; following the elements it has just
    // added would never end.
    m.AddTail(&m);
    EXPECT_EQ(Values(m), (std::vector<std::string>{"x", "y", "x", "y"}));
    m.AddHead(&m);
    EXPECT_EQ(m.GetCount(), 8);

    // The copy has its own elements, so emptying l leaves its five in place.
    CStringList copy(l);
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_EQ(copy.GetSize(), 5);
}

TEST(CListTest, EmptyListAndNullPositionRaiseInvalidArg)
{
    CStringList l;
    // GetNext and GetPrev change the position they are given, so they need a variable and not a
    // plain nullptr.
    POSITION none = nullptr;
    // In the last row the cast selects the AddTail overload that takes a whole list.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"GetHead", [&] { (void)l.GetHead(); }},
        {"GetTail", [&] { (void)l.GetTail(); }},
        {"RemoveHead", [&] { l.RemoveHead(); }},
        {"RemoveTail", [&] { l.RemoveTail(); }},
        {"GetNext", [&] { l.GetNext(none); }},
        {"GetPrev", [&] { l.GetPrev(none); }},
        {"GetAt", [&] { (void)l.GetAt(none); }},
        {"SetAt", [&] { l.SetAt(none, "x"); }},
        {"RemoveAt", [&] { l.RemoveAt(none); }},
        {"AddTail(null list)", [&] { l.AddTail(static_cast<CStringList*>(nullptr)); }},
    };
    for (const auto& [name, call] : cases)
        EXPECT_THROW(call(), CInvalidArgException) << name;
    // The list started empty, so this also shows that the failed SetAt and AddTail added nothing.
    EXPECT_TRUE(l.IsEmpty());
}

TEST(CTypedPtrListTest, TypedAccessAndNoOwnership)
{
    Item one(1), two(2), three(3);
    CTypedPtrList<CObList, Item*> l;
    l.AddTail(&two);
    l.AddHead(&one);
    l.InsertAfter(l.GetTailPosition(), &three);
    EXPECT_EQ(l.GetHead()->value, 1);
    EXPECT_EQ(l.GetTail()->value, 3);
    POSITION pos = l.GetHeadPosition();
    int sum = 0;
    // The sum 1 + 2 + 3 shows that the walk reached the three items through typed pointers.
    while (pos != nullptr)
        sum += l.GetNext(pos)->value;
    EXPECT_EQ(sum, 6);
    // On a list that is not const, GetAt returns a reference, so the assignment replaces the
    // stored pointer. The list is now one, three, three, and Find returns the first match, at
    // index 1.
    l.GetAt(l.FindIndex(1)) = &three;
    EXPECT_EQ(l.Find(&three), l.FindIndex(1));
    EXPECT_EQ(l.RemoveHead(), &one);

    CTypedPtrList<CObList, Item*> m;
    m.AddTail(&l);
    EXPECT_EQ(m.GetCount(), 2);

    CTypedPtrList<CPtrList, Item*> p;
    p.AddTail(&two);
    // CPtrList stores untyped pointers; the wrapper returns an Item pointer, so value can be read
    // without a cast.
    EXPECT_EQ(p.RemoveTail()->value, 2);
}

// ---------------------------------------------------------------- maps

TEST(CMapTest, IterationFollowsFirstInsertion)
{
    CMapStringToPtr map;
    int a = 1, b = 2, c = 3;
    map.SetAt("zeta", &a);
    map.SetAt("alpha", &b);
    map["mid"] = &c;
    map.SetAt("zeta", &c); // present: keeps its place
    map.RemoveKey("alpha");
    map.SetAt("alpha", &a); // removed and added again: moves to the end

    std::vector<std::string> keys;
    std::vector<void*> values;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString key;
        void* value = nullptr;
        // Fills in key and value from the entry at pos, then moves pos to the next entry or to
        // null after the last.
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key.std());
        values.push_back(value);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "mid", "alpha"}));
    EXPECT_EQ(values, (std::vector<void*>{&c, &c, &a}));

    // The copy takes over the order: without "zeta" its first key is "mid". The original keeps its
    // three entries.
    CMapStringToPtr copy(map);
    copy.RemoveKey("zeta");
    POSITION pos = copy.GetStartPosition();
    CString key;
    void* value = nullptr;
    copy.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, "mid");
    EXPECT_EQ(map.GetCount(), 3);
}

TEST(CMapTest, LookupSetAtRemove)
{
    CMapWordToPtr map;
    int x = 0;
    void* value = &x;
    EXPECT_FALSE(map.Lookup(7, value));
    EXPECT_EQ(value, &x); // unchanged on a miss
    // This read changes the map, which is why the count is 1 afterwards. Lookup is the way to ask
    // for a key without adding it.
    EXPECT_EQ(map[7], nullptr); // operator[] adds an empty value
    EXPECT_EQ(map.GetCount(), 1);
    map.SetAt(0x1234, &x);
    EXPECT_TRUE(map.Lookup(0x1234, value));
    EXPECT_EQ(value, &x);
    // 0x34 is the low byte of the stored key 0x1234, so a comparison of part of the key would
    // wrongly find it.
    EXPECT_FALSE(map.Lookup(0x34, value));
    EXPECT_TRUE(map.RemoveKey(7));
    // A second removal of the same key reports false and raises no exception.
    EXPECT_FALSE(map.RemoveKey(7));
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);

    CMapStringToOb strings;
    Item item;
    strings.SetAt("Key", &item);
    CObject* found = nullptr;
    EXPECT_FALSE(strings.Lookup("key", found)); // case-sensitive
    EXPECT_TRUE(strings.Lookup("Key", found));
    EXPECT_EQ(found, &item);

    // Called while the map holds an entry; the new table size is reported exactly as given.
    strings.InitHashTable(2003);
    EXPECT_EQ(strings.GetHashTableSize(), 2003u);
}

TEST(CMapTest, RemovingTheEntryJustVisitedIsSafe)
{
    CMapPtrToPtr map;
    // The addresses of these six ints are the keys, so a key can be turned back into its index by
    // subtraction.
    int v[6] = {};
    for (int& i : v)
        map.SetAt(&i, nullptr);
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        void* key = nullptr;
        void* value = nullptr;
        // Moves pos to the next entry before the current one is removed, so the removal does not
        // touch the entry that pos names.
        map.GetNextAssoc(pos, key, value);
        // Removes the entries for indices 0, 2 and 4. Three remain, and the first in order is the
        // one for v[1].
        if ((static_cast<int*>(key) - v) % 2 == 0)
            map.RemoveKey(key);
    }
    EXPECT_EQ(map.GetCount(), 3);
    POSITION pos = map.GetStartPosition();
    void* key = nullptr;
    void* value = nullptr;
    map.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, &v[1]);

    POSITION none = nullptr;
    // A null position, which is also what a finished walk leaves behind, raises an error here.
    EXPECT_THROW(map.GetNextAssoc(none, key, value), CInvalidArgException);
}

} // namespace
