// Owning object containers, the point arrays and matrices, the collect
// defaults of a leaf object and the collect/delete helpers.
#include "geometry/tests/BoxTestSupport.h"

#include <gtest/gtest.h>

#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CConic.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/containers/GeoDelete.h"
#include "platform/Exceptions.h"

#include <memory>

namespace {

// Counts its live instances, so that tests see what a container deletes.
class Counted : public CEdge {
public:
    // Each constructor counts up and the destructor counts down, so live equals the number of
    // existing instances. Without a copy constructor of its own, a copied Counted would lower the
    // count when it dies without ever having raised it.
    Counted() { ++live; }
    Counted(const Counted& o) : CEdge(o) { ++live; }
    ~Counted() override { --live; }
    // Shared by the tests in this file, which compare it with absolute numbers, so a test that
    // uses Counted has to bring it back to zero.
    static int live;
};
int Counted::live = 0;

TEST(Containers, DeepCopyKeepsNullForObjectsItCannotCopy)
{
    const double c[6] = {1, 0, 1, 0, 0, -1};
    CGeoArray array;
    array.Add(new CEdge(ORIGIN, CVertex(1, 2, 3)));
    array.Add(new CConic(c, ORIGIN, ORIGIN));
    array.Add(new CGroup("plain group"));
    array.Add(nullptr);

    // Only the edge is duplicated. The conic, the group and the null entry each become a null slot
    // instead of being dropped, so the copy still has four entries and every index matches the
    // source.
    const CGeoArray copy(array);
    ASSERT_EQ(copy.GetSize(), 4);
    ASSERT_NE(copy[0], nullptr);
    EXPECT_NE(copy[0], array[0]);
    EXPECT_EQ(copy[0]->GetEndPoint(), CVertex(1, 2, 3));
    EXPECT_EQ(copy[1], nullptr);
    EXPECT_EQ(copy[2], nullptr);
    EXPECT_EQ(copy[3], nullptr);

    // The list counts null entries as well, so the trip from array to list and back keeps size and
    // positions.
    const CGeoList list(array);
    EXPECT_EQ(list.GetCount(), 4);
    const CGeoArray back(list);
    EXPECT_EQ(back.GetSize(), 4);
    EXPECT_EQ(back[1], nullptr);
}

TEST(Containers, DestructorAndAssignmentDeleteMembers)
{
    {
        CGeoArray a;
        a.Add(new Counted);
        a.Add(new Counted);
        CGeoList l;
        l.AddTail(new Counted);
        // Two in a and one in l.
        EXPECT_EQ(Counted::live, 3);
        // Counted copies through CopyGeo as a plain CEdge.
        CGeoArray b;
        b.Add(new Counted);
        // Assignment deletes the old member of b, taking live from 4 to 3. The two new members are
        // plain edges and are not counted, which leaves the two in a and the one in l.
        b = a;
        EXPECT_EQ(Counted::live, 2 + 1);
        EXPECT_EQ(b.GetSize(), 2);
        // An assignment that cleared the target before copying would end up with an empty array
        // here.
        b = b; // self-assignment keeps the members
        EXPECT_EQ(b.GetSize(), 2);
        CGeoList m;
        m.AddTail(new Counted);
        // The same balance for lists: the old member of m goes, and the copy of the one in l is
        // not counted.
        m = l;
        EXPECT_EQ(Counted::live, 3);
    }
    // Checked outside the inner block, because the containers delete their members when that scope
    // ends.
    EXPECT_EQ(Counted::live, 0);
}

TEST(Containers, ShallowFormsShareTheObjects)
{
    CGeoArray owner;
    owner.Add(new CEdge);
    owner.Add(new CLine);
    // The list holds the same pointers as owner. Both containers delete what they hold, so only
    // one of them may still have the pointers when it is destroyed.
    CGeoList shared(owner, GEO_SHALLOW);
    ASSERT_EQ(shared.GetCount(), 2);
    EXPECT_EQ(shared.GetHead(), owner[0]);
    shared.RemoveAll(); // borrowed: emptied before it dies

    auto* group = new CGroupList(owner, GEO_SHALLOW, "shared");
    EXPECT_EQ(group->GetMembers().GetTail(), owner[1]);
    // RemoveAll drops the pointers without deleting the objects. It has to run before the group is
    // deleted, or the edge and the line would be deleted there and again by owner.
    group->GetMembers().RemoveAll();
    delete group;
    EXPECT_EQ(owner.GetSize(), 2);
}

TEST(Containers, BoxOfMembers)
{
    // No members, or members without extent (a line), give the empty box;
    // an edge adds its end points.
    CGeoArray array;
    EXPECT_TRUE(boxtest::IsEmptyBox(array.GetBox()));
    array.Add(new CLine(ORIGIN, VEC_X));
    EXPECT_TRUE(boxtest::IsEmptyBox(array.GetBox()));
    array.Add(new CEdge(CVertex(2, -1, 0), CVertex(1, 1, 3)));
    // The end points are not sorted by axis: x runs 2 to 1 and y runs -1 to 1. The box orders each
    // axis by itself, giving x 1..2, y -1..1 and z 0..3.
    EXPECT_TRUE(boxtest::BoxIs(array.GetBox(), 1, 2, -1, 1, 0, 3));
}

TEST(Containers, CollectDefaultsOfALeaf)
{
    // The edge lives on the stack, while the containers returned below delete their members. Each
    // one that holds the edge must therefore be emptied before its unique_ptr destroys it.
    CEdge edge;
    std::unique_ptr<CGeoArray> found(edge.CollectKindOf(RUNTIME_CLASS(CEdge)));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetAt(0), &edge);
    found->RemoveAll();
    // With no match the array forms return null, whereas the list forms below return an empty list
    // that the caller still has to delete.
    EXPECT_EQ(edge.CollectKindOf(RUNTIME_CLASS(CLine)), nullptr);
    EXPECT_EQ(edge.CollectTypeCode(5), nullptr);

    std::unique_ptr<CGeoList> none(edge.CollectKindOfList(RUNTIME_CLASS(CLine)));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->IsEmpty());
    std::unique_ptr<CGeoList> byCode(edge.CollectTypeCodeList(0));
    ASSERT_EQ(byCode->GetCount(), 1);
    byCode->RemoveAll();
    std::unique_ptr<CGeoArray> all(edge.CollectAll());
    ASSERT_EQ(all->GetSize(), 1);
    all->RemoveAll();
    std::unique_ptr<CGeoList> allList(edge.CollectAllList());
    ASSERT_EQ(allList->GetCount(), 1);
    allList->RemoveAll();
}

TEST(Containers, DeleteAndCollectHelpers)
{
    CObArray objects;
    objects.Add(new Counted);
    // A null entry between two objects must not stop the deletion.
    objects.Add(nullptr);
    objects.Add(new Counted);
    DeleteAllObjects(objects);
    EXPECT_EQ(objects.GetSize(), 0);
    CObList list;
    list.AddTail(new Counted);
    DeleteAllObjectsOfList(list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Counted::live, 0);

    // Leaves of nested groups, in member order.
    CGeoArray members;
    // No explicit delete is needed: members owns e1 and inner, and inner owns e2 and e3.
    auto* e1 = new CEdge;
    auto* e2 = new CLine;
    auto* e3 = new CPlane;
    auto* inner = new CGroupList("inner");
    inner->GetMembers().AddTail(e2);
    inner->GetMembers().AddTail(e3);
    members.Add(e1);
    members.Add(inner);

    CObArray leaves;
    leaves.Add(nullptr); // the append forms keep what is there
    AppendAllMembersOfArray(leaves, &members);
    // One null that was there before plus three leaves. The nested group itself is not listed,
    // only what it contains.
    ASSERT_EQ(leaves.GetSize(), 4);
    EXPECT_EQ(leaves[1], e1);
    EXPECT_EQ(leaves[3], e3);
    // Unlike the append form, the copy form clears the target first, so the leading null is gone
    // and three leaves remain.
    CopyAllMembers(leaves, &members);
    EXPECT_EQ(leaves.GetSize(), 3);
    // A null source counts as one without members, and the target is still emptied.
    CopyAllMembers(leaves, static_cast<const CGeoArray*>(nullptr));
    EXPECT_EQ(leaves.GetSize(), 0);

    CObList leafList;
    CopyAllMembersToList(leafList, &members);
    ASSERT_EQ(leafList.GetCount(), 3);
    EXPECT_EQ(leafList.GetTail(), e3);
    CGroupList group(new CGeoList);
    CopyAllMembersToList(leafList, group);
    EXPECT_TRUE(leafList.IsEmpty());
}

TEST(Containers, VertexArrayConstructorsAndQueries)
{
    // The box takes its limits as x from, x to, y from, y to. Its outline starts at the lower left
    // corner, runs counterclockwise and repeats the first corner, so four corners give five
    // points.
    const CVertexArray box(CBox2D(0, 2, 0, 1));
    const CVertex expected[] = {CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 1, 0), CVertex(0, 1, 0),
                                CVertex(0, 0, 0)};
    ASSERT_EQ(box.GetSize(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(box[i], expected[i]);

    // The argument selects the axis, 0 to 2 for x to z. An empty array answers 0.0.
    EXPECT_EQ(CVertexArray().GetMinCoordinate(2), 0.0);
    EXPECT_EQ(box.GetMinCoordinate(1), 0.0);
    EXPECT_THROW(CVertexArray().CloseLoop(), CInvalidArgException);

    CVertexMatrix rows;
    // The rows split the five expected points into the first two and the last three; joining them
    // in row order restores the sequence.
    rows.Add(new CVertexArray(expected, 2));
    rows.Add(new CVertexArray(expected + 2, 3));
    const CVertexArray joined(rows);
    EXPECT_EQ(joined.GetSize(), 5);
    EXPECT_EQ(joined[4], expected[4]);
    const CVertexMatrix rowsCopy(rows);
    EXPECT_NE(rowsCopy[0], rows[0]);
    EXPECT_EQ(rowsCopy[1]->GetSize(), 3);

    CPoint2DArray flat(box);
    EXPECT_EQ(flat[2], CPoint2D(2, 1));
    // Sorts by y in ascending order: the values 0, 0, 1, 1, 0 become 0, 0, 0, 1, 1.
    flat.SortBy(1);
    EXPECT_EQ(flat[4].y, 1.0);
    const CVertexArray lifted(flat);
    EXPECT_EQ(lifted[0].z, 0.0);

    CPolygon polygon(VEC_Z, new CVertexArray(box));
    const CPolygon polygonCopy(polygon);
    EXPECT_NE(polygonCopy.m_pPoints, polygon.m_pPoints);
    EXPECT_EQ(polygonCopy.m_pPoints->GetSize(), 5);
}

TEST(Containers, VertexArrayEditing)
{
    CVertexArray pts;
    pts.Add(CVertex(0, 0, 0));
    pts.Add(CVertex(4, 0, 0));
    // Three points split the stretch from 0 to 4 into four equal steps of 1.
    pts.InsertPointsBetween(0, 3);
    ASSERT_EQ(pts.GetSize(), 5);
    EXPECT_EQ(pts[1], CVertex(1, 0, 0));
    EXPECT_EQ(pts[3], CVertex(3, 0, 0));

    // Grid crossings of (0.5, 0.5) - (2.5, 1.5): x = 1, x = 2 and y = 1 (at
    // x = 1.5), in order along the segment.
    CVertexArray seg;
    seg.Add(CVertex(0.5, 0.5, 7));
    seg.Add(CVertex(2.5, 1.5, 7));
    EXPECT_EQ(seg.InsertGridCrossings(0), 3);
    ASSERT_EQ(seg.GetSize(), 5);
    // The slope is 1/2, so x = 1 gives y = 0.5 + 0.25 = 0.75. Inserted points get z = 0 even
    // though both ends lie at z = 7.
    EXPECT_EQ(seg[1], CVertex(1, 0.75, 0));
    EXPECT_EQ(seg[2], CVertex(1.5, 1, 0));
    EXPECT_EQ(seg[3], CVertex(2, 1.25, 0));
    // A segment from a grid point along a grid line gains nothing at its ends.
    CVertexArray onGrid;
    onGrid.Add(CVertex(1, 1, 0));
    onGrid.Add(CVertex(3, 1, 0));
    EXPECT_EQ(onGrid.InsertGridCrossings(0), 1);
    EXPECT_EQ(onGrid[1], CVertex(2, 1, 0));

    CVertexArray square(CBox2D(0, 1, 0, 1));
    // The closing point has to follow the new start: the loop now begins at the old index 1 and
    // its last point repeats that corner.
    square.RotateClosedStart(1);
    EXPECT_EQ(square[0], CVertex(1, 0, 0));
    EXPECT_EQ(square[4], CVertex(1, 0, 0));
    square.RotateClosedStart(-1);
    EXPECT_EQ(square[0], CVertex(0, 0, 0));
    // The ends (0, 0, 0) and (4, 0, 0) differ, so the polyline is not closed and the rotation
    // leaves it alone.
    CVertexArray open(pts);
    open.RotateClosedStart(2);
    EXPECT_EQ(open[0], CVertex(0, 0, 0));

    pts.ProjectOntoPlane(CPlane(CVertex(0, 0, 0), VEC_X));
    EXPECT_EQ(pts[4], CVertex(0, 0, 0));
    pts.Fill(CVertex(1, 2, 3));
    EXPECT_EQ(pts[2], CVertex(1, 2, 3));
}

TEST(Containers, SortByKey)
{
    CEdge a, b, c;
    CGeoDoubleArray keys;
    keys.Add(CGeoDouble(&a, 3.0));
    keys.Add(CGeoDouble(&b, -1.0));
    keys.Add(CGeoDouble(&c, 2.0));
    // Ascending by key: -1 (b), 2 (c), 3 (a). Each object pointer has to travel with its key.
    keys.Sort();
    EXPECT_EQ(keys[0].object, &b);
    EXPECT_EQ(keys[1].object, &c);
    EXPECT_EQ(keys[2].object, &a);
}

} // namespace
