// Handing a new object over to a container that owns its elements: every
// allocation of a hand-over fails in turn, and then nothing leaks and the
// container keeps exactly what it had.
#include "geometry/tests/AllocationFaults.h"

#include <gtest/gtest.h>

#include "geometry/algorithms/CCutSeries.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CComposite.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface1.h"
#include "platform/Exceptions.h"

#include <functional>
#include <memory>
#include <new>

namespace {

using alloc_faults::LiveBlocks;
using alloc_faults::SweepFailures;

// Longer than a string's own small buffer, so that copying it allocates.
const char* const kLongName = "a group name longer than any small string buffer";

// One kind of hand-over: a container of one element made anew, a step that
// hands a new element to it, and what the container then holds.
struct HandOverCase {
    const char* name;
    // Replaces the container with a new one holding a single element. It has to run before the
    // other steps, which dereference the container.
    std::function<void()> fresh;
    std::function<void()> handOver;
    std::function<INT_PTR()> count;
    // Address of the element at the front, compared by identity, so an equal copy in its place
    // would count as a change.
    std::function<const void*()> first;
    std::function<void()> drop;
};

// Builds the closures of one case around a single container. C needs GetCount and GetHead, which
// is why the array types below get small wrappers; make returns a filled unique_ptr<C>, and hand
// receives the container by reference.
template <class C, class MAKE, class HAND>
HandOverCase Case(const char* name, MAKE make, HAND hand)
{
    // The closures capture by value and std::function needs copyable callables, so the unique_ptr
    // sits behind a shared_ptr: copies of the case still work on the same container. It is null
    // until fresh has run and again after drop.
    auto target = std::make_shared<std::unique_ptr<C>>();
    return {name,
            [=] { *target = make(); },
            [=] { hand(**target); },
            [=] { return INT_PTR((*target)->GetCount()); },
            [=] { return static_cast<const void*>((*target)->GetHead()); },
            [=] { target->reset(); }};
}

// Fits containers whose Add takes a unique_ptr and elements with a default constructor; the lists,
// filled through AddTail, get lambdas of their own.
template <class C, class E>
std::unique_ptr<C> WithOne()
{
    auto c = std::make_unique<C>();
    c->Add(std::make_unique<E>());
    return c;
}

// Swallows the two exception types that a failed allocation may raise here, so the checks after
// the step still run. Other exceptions pass through to the caller.
void RunQuietly(const std::function<void()>& step)
{
    try {
        step();
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
}

TEST(OwnedHandOver, FailedAllocationsLeakNothingAndChangeNothing)
{
    // GetHead/GetCount read the arrays' first element and size as for the
    // lists.
    struct GeoArray : CGeoArray {
        CGeo* GetHead() const { return GetAt(0); }
        INT_PTR GetCount() const { return GetSize(); }
    };
    struct Matrix : CVertexMatrix {
        CVertexArray* GetHead() const { return GetAt(0); }
        INT_PTR GetCount() const { return GetSize(); }
    };
    struct Triangles : CTripelArray {
        CTripel* GetHead() const { return GetAt(0); }
        INT_PTR GetCount() const { return GetSize(); }
    };
    struct Plane : CCutPlane {
        CCutLine* GetHead() const { return GetAt(0); }
        INT_PTR GetCount() const { return GetSize(); }
    };
    struct Contour1 : CComposite {
        CGeo* GetHead() const { return GetAt(0); }
        INT_PTR GetCount() const { return GetSize(); }
    };
    // WithOne would make a default edge; this contour starts with a real one from the origin to
    // (1, 0, 0), and the new vertex is later inserted at its start point.
    const auto contour = [] {
        auto c = std::make_unique<Contour1>();
        c->Add(std::make_unique<CEdge>(ORIGIN, CVertex(1, 0, 0)));
        return c;
    };
    const std::vector<HandOverCase> cases = {
        Case<GeoArray>("object array, add", WithOne<GeoArray, CEdge>,
                       [](GeoArray& a) { a.Add(std::make_unique<CEdge>()); }),
        Case<GeoArray>("object array, insert", WithOne<GeoArray, CEdge>,
                       [](GeoArray& a) { a.InsertAt(1, std::make_unique<CEdge>()); }),
        Case<CGeoList>("object list, add at the tail",
                       [] {
                           auto l = std::make_unique<CGeoList>();
                           l->AddTail(std::make_unique<CEdge>());
                           return l;
                       },
                       [](CGeoList& l) { l.AddTail(std::make_unique<CEdge>()); }),
        Case<Matrix>("point matrix, add", WithOne<Matrix, CVertexArray>,
                     [](Matrix& m) { m.Add(std::make_unique<CVertexArray>()); }),
        Case<Matrix>("point matrix, insert", WithOne<Matrix, CVertexArray>,
                     [](Matrix& m) { m.InsertAt(0, std::make_unique<CVertexArray>()); }),
        Case<Triangles>("triangle array, add", WithOne<Triangles, CTripel>,
                        [](Triangles& t) { t.Add(std::make_unique<CTripel>()); }),
        Case<Plane>("cut plane, add", WithOne<Plane, CCutLine>,
                    [](Plane& p) { p.Add(std::make_unique<CCutLine>()); }),
        Case<CSurfaceList>("surface list, add at the tail",
                           [] {
                               auto l = std::make_unique<CSurfaceList>();
                               l->AddTail(std::make_unique<CBezSurf>());
                               return l;
                           },
                           [](CSurfaceList& l) { l.AddTail(std::make_unique<CBezSurf>()); }),
        Case<Contour1>("contour, insert with marks", contour,
                       [](Contour1& c) { c.InsertElementWithMarks(0, std::make_unique<CGeoVertex>(ORIGIN)); }),
    };
    // The triangles' pool is made at the first triangle and kept.
    std::make_unique<CTripel>().reset();
    for (const HandOverCase& c : cases) {
        long before = LiveBlocks();
        const void* first = nullptr;
        // The order matters: the live blocks are counted while this case has no container, so the
        // container's own blocks show up as a surplus until drop frees them. The front element is
        // noted last, once it exists.
        const auto fresh = [&] {
            before = LiveBlocks();
            c.fresh();
            first = c.first();
        };
        fresh();
        // (Messages name the case: a trace scope's allocations would count
        // as a leak.)
        const long failures = SweepFailures([&] { RunQuietly(c.handOver); },
                                            [&](long k, bool failed) {
                                                // One element before the hand-over: a failed one
                                                // must leave 1, a completed one gives 2.
                                                EXPECT_EQ(c.count(), failed ? 1 : 2) << c.name << ", allocation " << k;
                                                // Checked after a failure only, because a successful
                                                // insert at index 0 puts the new element in front.
                                                if (failed) {
                                                    EXPECT_EQ(c.first(), first) << c.name << ", allocation " << k;
                                                }
                                                // The container has to go before the blocks are
                                                // compared. What then remains above the baseline is
                                                // a leak, such as a new element that neither the
                                                // container nor the caller freed.
                                                c.drop();
                                                EXPECT_EQ(LiveBlocks(), before) << c.name << ", allocation " << k;
                                                // The next round needs a container again, with its
                                                // own baseline and front address.
                                                fresh();
                                            });
        // The room for it at least (triangles come from a pool of their own).
        EXPECT_GE(failures, 1) << c.name;
        // The callback ends by building a fresh container, so one is still standing here.
        c.drop();
    }
}

// A group takes its member container over also when the group itself fails
// to build; a group that shares another container's objects never deletes
// them.
TEST(OwnedHandOver, GroupsTakeTheirMembersOverAlsoWhenTheyFail)
{
    long before = LiveBlocks();
    std::unique_ptr<CGeoArray> members;
    // Members must be empty on entry: an old array would be counted in the baseline and then freed
    // by the assignment, and the later comparison would be off by its blocks.
    const auto fresh = [&] {
        before = LiveBlocks();
        members = std::make_unique<CGeoArray>();
        members->Add(std::make_unique<CEdge>(ORIGIN, CVertex(1, 0, 0)));
    };
    // Runs the sweep for one way of building a group; make takes the array by value and returns
    // the group.
    const auto build = [&](auto&& make) {
        fresh();
        const long failures = SweepFailures(
            [&] {
                RunQuietly([&] {
                    // The move empties members before make's body runs, so from here on a failure
                    // has to be cleaned up by make's parameter or by the group.
                    auto group = make(std::move(members));
                    EXPECT_EQ(group->GetObjectCount(), 2);
                });
            },
            [&](long k, bool) {
                // Frees the array if the step ended before the move; otherwise members is already
                // null and this does nothing.
                members.reset();
                EXPECT_EQ(LiveBlocks(), before) << "allocation " << k;
                fresh();
            });
        // At least the group object itself and the copy of its long name allocate.
        EXPECT_GE(failures, 2);
        members.reset();
    };
    build([](std::unique_ptr<CGeoArray> m) { return std::make_unique<CGroupArray>(std::move(m), kLongName); });
    build([](std::unique_ptr<CGeoArray> m) {
        auto list = std::make_unique<CGeoList>(*m); // deep copies
        // The originals stay with m until the lambda returns while the copies move into the group,
        // so a failure here has to release both sets.
        return std::make_unique<CGroupList>(std::move(list), kLongName);
    });

    CGeoArray owner;
    owner.Add(std::make_unique<CEdge>(ORIGIN, CVertex(1, 0, 0)));
    owner.Add(std::make_unique<CEdge>(CVertex(1, 0, 0), CVertex(1, 1, 0)));
    // Counted with the owner already filled, and not renewed between rounds: the same two edges
    // must survive the whole sweep.
    before = LiveBlocks();
    SweepFailures(
        [&] {
            RunQuietly([&] {
                CGroupList shared(owner, GEO_SHALLOW, kLongName);
                EXPECT_EQ(shared.GetMembers().GetCount(), 2);
                // Emptying the group's list by hand tests removal as well as the destructor;
                // neither may delete the owner's edges.
                shared.GetMembers().RemoveAll();
            });
        },
        [&](long k, bool) {
            EXPECT_EQ(LiveBlocks(), before) << "shared, allocation " << k;
            // Stops this callback before owner[1] is read from an array that is too short.
            ASSERT_EQ(owner.GetSize(), 2);
            // Reads through the stored pointer: the second edge ends at (1, 1, 0), so y must still
            // be 1.
            EXPECT_EQ(owner[1]->GetEndPoint().y, 1.0) << "shared, allocation " << k;
        });
}

} // namespace
