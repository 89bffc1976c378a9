// The dense form of the triangle array: triangles made one after another in
// a run of pool slots, read without a slot array, and the changes that turn
// it into the pointer form.
#include "CTrirep.h"
#include "HugeBlocks.h"

#include "geometry/tests/AllocationFaults.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A run of room for `room` triangles; the first n made in it, triangle i
// with index i, and taken by the array in the dense form. Null when the
// triangles come from the heap. (Unused where the address sanitizer
// leaves out the tests that free runs of their own.)
[[maybe_unused]] char* MakeDenseRun(CTripelArray& a, int n, int room)
{
    PageFiller filler;
    char* run = static_cast<char*>(CTripel::ReserveRun(size_t(room), filler));
    filler.Start();
    filler.Wait();
    if (!run)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        auto* t = ::new (run + size_t(i) * CTripel::RunStride()) CTripel();
        t->m_NormalCorners[0] = i; // tells the triangles apart
        a.TakeDenseRun(reinterpret_cast<CTripel*>(run), CTripel::RunStride(), i + 1);
    }
    return run;
}

[[maybe_unused]] std::vector<CTripel*> Contents(const CTripelArray& a)
{
    std::vector<CTripel*> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(a.GetAt(i));
    return v;
}

// What a change did, as the test keeps the model of the array: the
// triangles that left it (the test deletes them) and those new to it.
struct Change {
    std::vector<CTripel*>& model;
    std::vector<CTripel*>& removed;
    std::vector<const void*>& made; // every triangle the case made outside the run
    CTripel* New()
    {
        auto* t = new CTripel;
        t->m_NormalCorners[0] = -1 - int(made.size());
        made.push_back(t);
        return t;
    }
};

} // namespace

// Each change on a dense array gives exactly what it gives on a plain
// vector of the same pointers; the changes that keep the order keep the
// dense form, the others take the pointer form first. Afterwards every
// slot (those of the run and of the triangles made by the case) was freed
// once: the next triangles take exactly those slots, none twice.
// The pool of triangle records and its runs exist only where AddressSanitizer
// does not replace them with single heap blocks: their tests are built there.
#if !defined(__SANITIZE_ADDRESS__)
TEST(DenseTripelArrayTest, ChangesLeaveTheDenseFormOnlyWhenTheyBreakTheOrder)
{
    static constexpr int kN = 10;
    using Step = std::function<void(CTripelArray&, Change&, char* run)>;
    struct Case {
        const char* name;
        bool staysDense;
        int room; // the run's room (kN, or more for a case that adds the next)
        Step step;
    };
    const auto replace = [](Change& c, size_t i, CTripel* t) {
        c.removed.push_back(c.model[i]);
        c.model[i] = t;
    };
    const std::vector<Case> cases = {
        {"SetAt of the same triangle", true, kN, [](CTripelArray& a, Change&, char*) { a.SetAt(3, a.GetAt(3)); }},
        {"SetAt of another triangle", false, kN,
         [&](CTripelArray& a, Change& c, char*) {
             CTripel* t = c.New();
             a.SetAt(3, t);
             replace(c, 3, t);
         }},
        {"SetAt of null", false, kN,
         [&](CTripelArray& a, Change& c, char*) {
             a.SetAt(5, nullptr);
             replace(c, 5, nullptr);
         }},
        {"RemoveAt inside", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             a.RemoveAt(2, 3);
             c.removed.insert(c.removed.end(), c.model.begin() + 2, c.model.begin() + 5);
             c.model.erase(c.model.begin() + 2, c.model.begin() + 5);
         }},
        {"RemoveAt of the tail", true, kN,
         [](CTripelArray& a, Change& c, char*) {
             a.RemoveAt(kN - 2, 2);
             c.removed.insert(c.removed.end(), c.model.end() - 2, c.model.end());
             c.model.resize(kN - 2);
         }},
        {"InsertAt", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             CTripel* t = c.New();
             a.InsertAt(4, t);
             c.model.insert(c.model.begin() + 4, t);
         }},
        {"InsertAt of nulls", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             a.InsertAt(1, nullptr, 2);
             c.model.insert(c.model.begin() + 1, 2, nullptr);
         }},
        {"InsertAt of an array", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             CTripelArray other;
             other.Add(c.New());
             other.Add(c.New());
             a.InsertAt(2, &other);
             c.model.insert(c.model.begin() + 2, {other.GetAt(0), other.GetAt(1)});
             other.RemoveAll();
         }},
        {"Add of another triangle", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             CTripel* t = c.New();
             EXPECT_EQ(a.Add(t), kN);
             c.model.push_back(t);
         }},
        {"Add of the run's next triangle", true, kN + 1,
         [](CTripelArray& a, Change& c, char* run) {
             auto* t = ::new (run + size_t(kN) * CTripel::RunStride()) CTripel();
             EXPECT_EQ(a.Add(t), kN);
             c.model.push_back(t);
         }},
        {"SetAtGrow past the end", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             CTripel* t = c.New();
             a.SetAtGrow(kN + 1, t);
             c.model.push_back(nullptr);
             c.model.push_back(t);
         }},
        {"SetSize growing", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             a.SetSize(kN + 3);
             c.model.resize(kN + 3, nullptr);
         }},
        {"SetSize shrinking", true, kN,
         [](CTripelArray& a, Change& c, char*) {
             a.SetSize(kN - 3);
             c.removed.insert(c.removed.end(), c.model.end() - 3, c.model.end());
             c.model.resize(kN - 3);
         }},
        {"Copy into it", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             CTripelArray other;
             other.Add(c.New());
             other.Add(nullptr);
             a.Copy(other);
             c.removed.insert(c.removed.end(), c.model.begin(), c.model.end());
             c.model = Contents(other);
             other.RemoveAll();
         }},
        {"Append of another array", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             CTripelArray other;
             other.Add(c.New());
             EXPECT_EQ(a.Append(other), kN);
             c.model.push_back(other.GetAt(0));
             other.RemoveAll();
         }},
        {"Append of itself", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             a.Append(a);
             c.model.insert(c.model.end(), c.model.begin(), c.model.end());
             a.SetSize(kN); // each triangle once again
             c.model.resize(kN);
         }},
        {"PointerSlots", false, kN,
         [](CTripelArray& a, Change& c, char*) {
             CTripel** slots = a.PointerSlots();
             EXPECT_EQ(std::vector<CTripel*>(slots, slots + kN), c.model);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<CTripel*> model, removed;
        std::vector<const void*> made;
        std::vector<const void*> slots; // every slot the case takes
        {
            CTripelArray a;
            char* run = MakeDenseRun(a, kN, k.room);
            ASSERT_NE(run, nullptr);
            ASSERT_TRUE(a.IsDense());
            for (int i = 0; i < k.room; ++i)
                slots.push_back(run + size_t(i) * CTripel::RunStride());
            model = Contents(a);
            for (int i = 0; i < kN; ++i)
                ASSERT_EQ(model[size_t(i)], reinterpret_cast<CTripel*>(run + size_t(i) * CTripel::RunStride()));
            Change change{model, removed, made};
            k.step(a, change, run);
            EXPECT_EQ(a.IsDense(), k.staysDense);
            ASSERT_EQ(Contents(a), model);
            const TripelSlots view = a.Slots();
            for (size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(view[i], model[i]);
            EXPECT_THROW(a.GetAt(INT_PTR(model.size())), CInvalidArgException);
            for (CTripel* t : removed)
                if (std::find(model.begin(), model.end(), t) == model.end())
                    delete t;
        } // the array deletes the rest
        slots.insert(slots.end(), made.begin(), made.end());
        std::vector<std::unique_ptr<CTripel>> next;
        std::vector<const void*> taken;
        for (size_t i = 0; i < slots.size(); ++i) {
            next.push_back(std::make_unique<CTripel>());
            taken.push_back(next.back().get());
        }
        std::sort(slots.begin(), slots.end());
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(taken, slots);
    }
}
#endif

// A copy of a dense array is a deep copy in the pointer form; the dense
// array is not changed by it.
// The pool of triangle records and its runs exist only where AddressSanitizer
// does not replace them with single heap blocks: their tests are built there.
#if !defined(__SANITIZE_ADDRESS__)
TEST(DenseTripelArrayTest, CopyOfADenseArrayIsADeepPointerCopy)
{
    CTripelArray a;
    ASSERT_NE(MakeDenseRun(a, 50, 50), nullptr);
    const std::vector<CTripel*> before = Contents(a);
    CTripelArray copy(a);
    CTripelArray assigned;
    assigned = a;
    EXPECT_TRUE(a.IsDense());
    EXPECT_EQ(Contents(a), before);
    for (const CTripelArray* c : {&copy, &assigned}) {
        EXPECT_FALSE(c->IsDense());
        ASSERT_EQ(c->GetSize(), 50);
        for (INT_PTR i = 0; i < 50; ++i) {
            EXPECT_NE(c->GetAt(i), a.GetAt(i));
            EXPECT_EQ(c->GetAt(i)->m_NormalCorners[0], int(i));
        }
    }
}
#endif

// The triangles of a run, deleted one by one, by a purge of the mesh or
// with the array, go back to the pool's free slots: the next triangles
// take exactly those slots. A run's memory is never a slot of the free
// list before: a run is fresh room of its own.
// The pool of triangle records and its runs exist only where AddressSanitizer
// does not replace them with single heap blocks: their tests are built there.
#if !defined(__SANITIZE_ADDRESS__)
TEST(DenseTripelArrayTest, DeletedRunTrianglesGiveTheirSlotsToLaterTriangles)
{
    constexpr int kN = 2000;
    // Free slots of earlier triangles: not used for the run.
    std::vector<const void*> earlier;
    {
        std::vector<std::unique_ptr<CTripel>> old;
        for (int k = 0; k < 100; ++k) {
            old.push_back(std::make_unique<CTripel>());
            earlier.push_back(old.back().get());
        }
    }
    CTrirep mesh;
    auto triangles = std::make_unique<CTripelArray>();
    CTripelArray& a = *triangles;
    char* run = MakeDenseRun(a, kN, kN);
    ASSERT_NE(run, nullptr);
    for (const void* p : earlier)
        ASSERT_TRUE(p < run || p >= run + size_t(kN) * CTripel::RunStride());
    for (INT_PTR i = 0; i < kN; ++i) {
        a.GetAt(i)->m_pOwner = &mesh;
        a.GetAt(i)->m_Mark = BYTE(i % 2 == 1); // marked: purged
    }
    // One taken out and deleted alone, then the odd ones purged: the rest
    // keep their order.
    delete a.GetAt(kN - 1);
    a.SetSize(kN - 1);
    EXPECT_TRUE(a.IsDense());
    mesh.SetTriangles(std::move(triangles));
    mesh.PurgeDeletedTriangles();
    ASSERT_EQ(mesh.GetTriangleCount(), kN / 2);
    for (int i = 0; i < kN / 2; ++i)
        ASSERT_EQ(mesh.GetTriangles()->GetAt(i), reinterpret_cast<CTripel*>(run + size_t(2 * i) * CTripel::RunStride()));
    const auto takeNext = [](int count) {
        std::vector<std::unique_ptr<CTripel>> next;
        for (int k = 0; k < count; ++k)
            next.push_back(std::make_unique<CTripel>());
        return next;
    };
    const auto inRun = [run](const std::vector<std::unique_ptr<CTripel>>& v) {
        std::vector<size_t> slots;
        for (const auto& t : v) {
            const char* p = reinterpret_cast<const char*>(t.get());
            EXPECT_TRUE(p >= run && p < run + size_t(kN) * CTripel::RunStride());
            slots.push_back(size_t(p - run) / CTripel::RunStride());
        }
        std::sort(slots.begin(), slots.end());
        return slots;
    };
    std::vector<size_t> oddSlots;
    for (int i = 1; i < kN; i += 2)
        oddSlots.push_back(size_t(i));
    EXPECT_EQ(inRun(takeNext(kN / 2)), oddSlots); // the purged and the one deleted alone
    mesh.SetTriangles(nullptr); // the rest with the array
    std::vector<size_t> evenSlots;
    for (int i = 0; i < kN; i += 2)
        evenSlots.push_back(size_t(i));
    EXPECT_EQ(inRun(takeNext(kN / 2)), evenSlots);
}
#endif

// The change that takes the pointer form makes the slot array first: when
// any allocation of it fails, the array keeps its dense form and its
// triangles, and nothing is held.
// The pool of triangle records and its runs exist only where AddressSanitizer
// does not replace them with single heap blocks: their tests are built there.
#if !defined(__SANITIZE_ADDRESS__)
TEST(DenseTripelArrayTest, AFailedChangeLeavesTheDenseArrayAsItWas)
{
    constexpr int kN = 40;
    CTripelArray a;
    ASSERT_NE(MakeDenseRun(a, kN, kN), nullptr);
    const std::vector<CTripel*> before = Contents(a);
    auto other = std::make_unique<CTripel>();
    const std::vector<std::pair<const char*, std::function<void(CTripelArray&)>>> changes = {
        {"SetAt", [&](CTripelArray& x) { x.SetAt(3, other.get()); }},
        {"RemoveAt", [](CTripelArray& x) { x.RemoveAt(3); }},
        {"InsertAt", [&](CTripelArray& x) { x.InsertAt(3, other.get()); }},
        {"Add", [&](CTripelArray& x) { x.Add(other.get()); }},
        {"SetSize", [](CTripelArray& x) { x.SetSize(kN + 5); }},
        {"PointerSlots", [](CTripelArray& x) { x.PointerSlots(); }},
    };
    const auto restore = [&] {
        a.RemoveAll();
        a.TakeDenseRun(before[0], CTripel::RunStride(), kN);
    };
    for (const auto& entry : changes) {
        SCOPED_TRACE(entry.first);
        const auto& change = entry.second; // a name the lambda below can capture (clang 14 captures no structured binding)
        long live = 0;
        const long failures = alloc_faults::SweepFailures(
            [&] {
                restore();
                live = alloc_faults::LiveBlocks();
                try {
                    change(a);
                } catch (const CException&) {
                } catch (const std::bad_alloc&) {
                }
            },
            [&](long k, bool failed) {
                if (!failed)
                    return;
                // The first allocation makes the slot array; a later one
                // (the change itself) fails on the pointer form.
                EXPECT_EQ(Contents(a), before);
                if (k == 0) {
                    EXPECT_TRUE(a.IsDense());
                    EXPECT_EQ(alloc_faults::LiveBlocks(), live);
                }
            });
        EXPECT_GE(failures, 1);
    }
    restore();
}
#endif
