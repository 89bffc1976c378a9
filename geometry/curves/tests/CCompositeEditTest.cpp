// Contour editing: splitting, merging, straightening, range replacement,
// point elements, mark numbering and tags.
#include <gtest/gtest.h>

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace contour_test;

// ---- splitting ----

TEST(CCompositeEdit, SplitAtAParameter)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)});
    c.SetElementTags(5);
    c.SplitAt(1.0000005); // at most 1e-6 from the joint: nothing
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Element(1).GetStartPoint(), CVertex(2, 0, 0));
    c.SplitAt(0.999999); // the fraction 0.999999 lies inside element 0
    EXPECT_EQ(c.Count(), 4);
    c = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)});
    c.SetElementTags(5);
    c.NumberElements(0, 50);
    c.SplitAt(1.5);
    ASSERT_EQ(Kinds(c), "EEEE");
    EXPECT_EQ(c.Element(1).GetEndPoint(), CVertex(2, 1, 0));
    EXPECT_EQ(c.Element(2).GetStartPoint(), CVertex(2, 1, 0));
    EXPECT_EQ(c.Element(2).GetEndPoint(), CVertex(2, 2, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.Element(i).m_Tag, 5) << i;
    // Both halves keep the marks of the element split.
    EXPECT_EQ(Marks(c), (std::vector<int>{0, 8, 16, 24, 16, 24, 32, 50}));

    // A negative parameter extends element 0 before its start.
    CComposite d = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0)});
    d.SplitAt(-0.5);
    ASSERT_EQ(Kinds(d), "EE");
    EXPECT_EQ(d.Element(0).GetEndPoint(), CVertex(-1, 0, 0));
    EXPECT_EQ(d.Element(1).GetStartPoint(), CVertex(-1, 0, 0));
    EXPECT_EQ(d.Element(1).GetEndPoint(), CVertex(2, 0, 0));
    EXPECT_THROW(d.SplitAt(2.5), CInvalidArgException);
    EXPECT_EQ(d.Count(), 2);

    // An arc splits at its own parameter into two arcs of the same circle.
    CComposite arc;
    arc.Add(new CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(0, 1, 0), 1.0));
    arc.SplitAt(0.5);
    ASSERT_EQ(Kinds(arc), "AA");
    const CVertex mid(std::sqrt(0.5), std::sqrt(0.5), 0);
    ExpectNearContour(arc.Element(0).GetEndPoint(), mid);
    ExpectNearContour(arc.Element(1).GetStartPoint(), mid);
    EXPECT_EQ(arc.Element(1).GetEndPoint(), CVertex(0, 1, 0));
    EXPECT_EQ(arc.Element(1).GetRadius(), 1.0);
}

TEST(CCompositeEdit, DuplicateAtInsertsAnUntrimmedCopy)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0)});
    c.DuplicateAt(1.0000005);
    EXPECT_EQ(c.Count(), 2);
    c.DuplicateAt(1.25);
    ASSERT_EQ(Kinds(c), "EEE");
    for (int i : {1, 2}) {
        EXPECT_EQ(c.Element(i).GetStartPoint(), CVertex(2, 0, 0));
        EXPECT_EQ(c.Element(i).GetEndPoint(), CVertex(2, 2, 0));
    }
    EXPECT_NE(&c.Element(1), &c.Element(2));
}

TEST(CCompositeEdit, SplitArcsAtYExtremes)
{
    struct Case {
        const char* name;
        CCircle arc;
        CVertex split; // the extreme; the arc stays whole when no split
        bool splits;
    };
    const Case cases[] = {
        {"left turn over the top", CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(-1, 0, 0), 1.0), CVertex(0, 1, 0), true},
        {"left turn under the bottom", CCircle(ORIGIN, CVertex(-1, 0, 0), CVertex(1, 0, 0), 1.0), CVertex(0, -1, 0),
         true},
        {"right turn over the top", CCircle(ORIGIN, CVertex(-1, 0, 0), CVertex(1, 0, 0), -1.0), CVertex(0, 1, 0),
         true},
        {"right turn under the bottom", CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(-1, 0, 0), -1.0),
         CVertex(0, -1, 0), true},
        {"quarter", CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(0, 1, 0), 1.0), CVertex(), false},
        {"end 1e-6 from the vertical", CCircle(ORIGIN, CVertex(1, 0, 0), CVertex(-1e-6, 1, 0), 1.0), CVertex(), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CComposite c;
        c.Add(new CCircle(k.arc));
        c.Element(0).SetStartMark(0);
        c.Element(0).SetEndMark(30);
        EXPECT_EQ(c.SplitArcsAtYExtremes(), k.splits ? 1 : 0);
        if (!k.splits) {
            EXPECT_EQ(c.Count(), 1);
            continue;
        }
        ASSERT_EQ(Kinds(c), "AA");
        ExpectNearContour(c.Element(0).GetEndPoint(), k.split);
        ExpectNearContour(c.Element(1).GetStartPoint(), k.split);
        EXPECT_EQ(c.Element(1).GetEndPoint(), k.arc.m_EndPoint);
        EXPECT_EQ(Marks(c), (std::vector<int>{0, 10, 20, 30}));
        EXPECT_EQ(c.ArcsMonotoneInY(), 1);
    }
    // Several such arcs: every one is split, the last ones too.
    CComposite wave;
    wave.Add(new CCircle(ORIGIN, CVertex(-1, 0, 0), CVertex(1, 0, 0), -1.0));
    wave.Add(new CCircle(CVertex(2, 0, 0), CVertex(1, 0, 0), CVertex(3, 0, 0), 1.0));
    EXPECT_EQ(wave.SplitArcsAtYExtremes(), 1);
    EXPECT_EQ(Kinds(wave), "AAAA");
    ExpectNearContour(wave.Element(2).GetEndPoint(), CVertex(2, -1, 0));
    ExpectHeadToTail(wave);
}

// ---- merging and straightening ----

TEST(CCompositeEdit, MergeJointOfCollinearEdges)
{
    // The first edge's start mark is set: it is kept and extended, a point
    // element without marks stays where the second was.
    CComposite c = Kinked(0, 1, 2);
    c.Element(0).m_Tag = 1;
    c.Element(1).m_Tag = 2;
    SetMarks(c, {0, 5, -1, 9});
    EXPECT_EQ(c.MergeJoint(0, 1), 1);
    ASSERT_EQ(Kinds(c), "EP");
    EXPECT_EQ(c.Element(0).GetStartPoint(), CVertex(-1, 0, 0));
    EXPECT_EQ(c.Element(0).GetEndPoint(), CVertex(2, 0, 0));
    EXPECT_EQ(c.Element(1).GetStartPoint(), CVertex(2, 0, 0));
    EXPECT_EQ(Marks(c), (std::vector<int>{0, 9, -1, -1}));
    EXPECT_EQ(c.Element(0).m_Tag, 1);
    EXPECT_EQ(c.Element(1).m_Tag, 2);

    // Its start mark unset and the second's end mark set: the second is
    // kept and extended back.
    CComposite d = Kinked(0, 1, 2);
    SetMarks(d, {-1, 5, 6, 9});
    EXPECT_EQ(d.MergeJoint(0, 1), 1);
    ASSERT_EQ(Kinds(d), "PE");
    EXPECT_EQ(d.Element(0).GetStartPoint(), CVertex(-1, 0, 0));
    EXPECT_EQ(d.Element(1).GetStartPoint(), CVertex(-1, 0, 0));
    EXPECT_EQ(d.Element(1).GetEndPoint(), CVertex(2, 0, 0));
    EXPECT_EQ(Marks(d), (std::vector<int>{-1, -1, 6, 9}));

    // A vanishing edge merges whatever the angle; a point element between
    // the edges names their joint.
    CComposite e = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 5e-7, 0)});
    e.InsertAt(1, new CGeoVertex(CVertex(1, 0, 0)));
    EXPECT_EQ(e.MergeJoint(1, 1), 1);
    EXPECT_EQ(Kinds(e), "EPP");
    EXPECT_EQ(e.Element(0).GetEndPoint(), CVertex(1, 5e-7, 0));

    // Nothing to merge: an arc, a missing neighbour, a real corner.
    CComposite f = Kinked(30);
    f.Add(new CCircle(CVertex(1, 1, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), 1.0));
    EXPECT_EQ(f.MergeJoint(0, 1), 0);
    EXPECT_EQ(f.MergeJoint(1, 2), 0);
    EXPECT_EQ(f.MergeJoint(0, 0), 0);
    EXPECT_EQ(f.MergeJoint(-1, 0), 0);
    EXPECT_EQ(Kinds(f), "EEA");
}

TEST(CCompositeEdit, MergeJointMakesANearlyTangentJointTangent)
{
    struct Case {
        const char* name;
        double degrees;
        double first, second;
        const char* kinds; // after the call
    };
    const Case cases[] = {
        {"0.005 degrees, first shorter", 0.005, 1, 2, "AE"},
        {"0.005 degrees, second shorter", 0.005, 2, 1, "EA"},
        {"-0.005 degrees (right turn), second shorter", -0.005, 1.5, 1, "EA"},
        {"0.02 degrees", 0.02, 1, 2, "EE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CComposite c = Kinked(k.degrees, k.first, k.second);
        SetMarks(c, {0, 10, 10, 20});
        c.Element(0).m_Tag = 7;
        c.Element(1).m_Tag = 8;
        const CVertex start = c.GetStartPoint();
        const CVertex end = c.GetEndPoint();
        EXPECT_EQ(c.MergeJoint(0, 1), std::string(k.kinds) != "EE" ? 1 : 0);
        ASSERT_EQ(Kinds(c), k.kinds);
        // The ends stay; the joint closes and turns by less than before.
        EXPECT_EQ(c.GetStartPoint(), start);
        ExpectNearContour(c.GetEndPoint(), end);
        EXPECT_EQ(Marks(c), (std::vector<int>{0, 10, 10, 20}));
        EXPECT_EQ(c.Element(0).m_Tag, 7);
        EXPECT_EQ(c.Element(1).m_Tag, 8);
        if (std::string(k.kinds) == "EE")
            continue;
        ExpectNearContour(c.Element(0).GetEndPoint(), c.Element(1).GetStartPoint(), GEO_TOL);
        EXPECT_LT(c.CornerAngle(0, 1), 1e-9);
        EXPECT_EQ(c.IsValid(1), 1);
        // The arc turns the way the joint did.
        const int arc = k.kinds[0] == 'A' ? 0 : 1;
        EXPECT_EQ(c.Element(arc).GetRadius() > 0.0, k.degrees > 0.0);
    }
}

TEST(CCompositeEdit, StraightenRun)
{
    // arc, edge, point, edge, arc: the edges and the point between the arcs
    // become one edge and a point element at its end.
    CComposite c;
    c.Add(new CCircle(CVertex(0, 1, 0), CVertex(-1, 1, 0), CVertex(0, 0, 0), 1.0));
    c.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    c.Add(new CGeoVertex(CVertex(1, 0, 0)));
    c.Add(new CEdge(CVertex(1, 0, 0), CVertex(3, 0.001, 0)));
    c.Add(new CCircle(CVertex(3, 1.001, 0), CVertex(3, 0.001, 0), CVertex(4, 1.001, 0), 1.0));
    c.SetElementTags(0);
    c.Element(1).m_Tag = 4;
    EXPECT_EQ(c.StraightenRun(1), 1);
    ASSERT_EQ(Kinds(c), "AEPPA");
    EXPECT_EQ(c.Element(1).GetStartPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(c.Element(1).GetEndPoint(), CVertex(3, 0.001, 0));
    EXPECT_EQ(c.Element(1).m_Tag, 4);
    EXPECT_EQ(c.Element(2).GetStartPoint(), CVertex(3, 0.001, 0));
    EXPECT_EQ(c.Element(3).GetStartPoint(), CVertex(3, 0.001, 0));

    // From the second edge: the run reaches back to the first.
    CComposite d = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 0, 0)});
    EXPECT_EQ(d.StraightenRun(2), 1);
    EXPECT_EQ(Kinds(d), "PPE");
    EXPECT_EQ(d.Element(2).GetStartPoint(), CVertex(0, 0, 0));
    EXPECT_EQ(d.Element(2).GetEndPoint(), CVertex(3, 0, 0));
    EXPECT_EQ(d.Element(0).GetStartPoint(), CVertex(0, 0, 0));

    // A lone edge between arcs: nothing; an arc alone: its chord.
    CComposite e;
    e.Add(new CCircle(CVertex(0, 1, 0), CVertex(-1, 1, 0), CVertex(0, 0, 0), 1.0));
    e.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    EXPECT_EQ(e.StraightenRun(0), 1);
    EXPECT_EQ(Kinds(e), "EP");
    EXPECT_EQ(e.Element(0).GetStartPoint(), CVertex(-1, 1, 0));
    EXPECT_EQ(e.Element(0).GetEndPoint(), CVertex(1, 0, 0));
    CComposite f;
    f.Add(new CCircle(CVertex(0, 1, 0), CVertex(-1, 1, 0), CVertex(0, 0, 0), 1.0));
    f.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    f.Add(new CCircle(CVertex(1, 1, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), 1.0));
    EXPECT_EQ(f.StraightenRun(1), 0);
    EXPECT_EQ(Kinds(f), "AEA");
}

// ---- point elements ----

TEST(CCompositeEdit, PointElementsAndDegenerateElements)
{
    struct Case {
        const char* name;
        double length;
        int dropped;
    };
    const Case cases[] = {{"5e-7", 5e-7, 1}, {"0.99e-6", 0.99e-6, 1}, {"1.01e-6", 1.01e-6, 0}, {"zero", 0.0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1 + k.length, 0, 0)});
        c.Element(1).m_Tag = 6;
        SetMarks(c, {0, 1, 2, 3});
        EXPECT_EQ(c.DropDegenerateElement(1), k.dropped);
        EXPECT_EQ(Kinds(c), k.dropped ? "EP" : "EE");
        EXPECT_EQ(c.Element(1).m_Tag, 6);
        EXPECT_EQ(Marks(c), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(c.Element(1).GetStartPoint(), CVertex(1, 0, 0));
        EXPECT_EQ(c.DropDegenerateElement(-1), 0);
        EXPECT_EQ(c.DropDegenerateElement(1), 0); // a point, or long enough
    }

    // SetToPoint moves a point element, replaces anything else.
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0)});
    c.Element(1).m_Tag = 3;
    c.SetToPoint(1, CVertex(5, 5, 0));
    ASSERT_EQ(Kinds(c), "EP");
    CGeo* point = &c.Element(1);
    c.SetToPoint(1, CVertex(6, 6, 0));
    EXPECT_EQ(&c.Element(1), point);
    EXPECT_EQ(point->GetStartPoint(), CVertex(6, 6, 0));
    EXPECT_EQ(point->m_Tag, 3);

    // Snapping: to the end of the element before; at index 0 to the start
    // of the first segment element.
    CComposite s;
    s.Add(new CGeoVertex(CVertex(9, 9, 0)));
    s.Add(new CGeoVertex(CVertex(9, 9, 0)));
    s.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    s.Add(new CGeoVertex(CVertex(9, 9, 0)));
    s.Add(new CGeoVertex(CVertex(9, 9, 0)));
    s.SnapPointsToNeighbours();
    const CVertex expected[5] = {CVertex(0, 0, 0), CVertex(0, 0, 0), CVertex(0, 0, 0), CVertex(1, 0, 0),
                                 CVertex(1, 0, 0)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.Element(i).GetStartPoint(), expected[i]) << i;
    CComposite lonely;
    lonely.Add(new CGeoVertex(CVertex(1, 1, 0)));
    EXPECT_THROW(lonely.SnapPointsToNeighbours(), CInvalidArgException);

    // Deleting: points only, a range, a range outside the contour.
    s.RemovePoints();
    EXPECT_EQ(Kinds(s), "E");
    CComposite r = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(3, 0, 0)});
    r.DeleteElements(0, 0);
    r.DeleteElements(1, -2);
    EXPECT_EQ(r.Count(), 3);
    EXPECT_THROW(r.DeleteElements(2, 2), CInvalidArgException);
    EXPECT_THROW(r.DeleteElements(-1, 1), CInvalidArgException);
    EXPECT_EQ(r.Count(), 3);
    r.DeleteElements(1, 2);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.GetEndPoint(), CVertex(1, 0, 0));

    // A replacement takes the tag and marks; a bad index deletes the
    // replacement.
    CComposite t = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0)});
    t.Element(0).m_Tag = 2;
    SetMarks(t, {4, 8});
    auto* arc = new CCircle(ORIGIN, 1.0);
    EXPECT_EQ(t.ReplaceElement(0, arc), arc);
    EXPECT_EQ(arc->m_Tag, 2);
    EXPECT_EQ(Marks(t), (std::vector<int>{4, 8}));
    EXPECT_THROW(t.ReplaceElement(1, new CEdge), CInvalidArgException);
    // The element already stored there stays.
    EXPECT_EQ(t.ReplaceElement(0, arc), arc);
    EXPECT_EQ(&t.Element(0), arc);
    EXPECT_EQ(arc->m_Radius, 1.0);
}

// ---- range replacement and insertion ----

TEST(CCompositeEdit, ReplaceRangeByAContour)
{
    // The vertical edge of a step is replaced by a detour; the corners stay.
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)});
    const CComposite detour = Polyline({CVertex(1, 0, 0), CVertex(1, 3, 0), CVertex(3, 3, 0), CVertex(3, 2, 0)});
    EXPECT_EQ(c.ReplaceRange(0, 2, detour), 0);
    ASSERT_EQ(Kinds(c), "EEEEE");
    EXPECT_EQ(c.Element(0).GetEndPoint(), CVertex(1, 0, 0));
    EXPECT_EQ(c.Element(4).GetStartPoint(), CVertex(3, 2, 0));
    EXPECT_EQ(c.GetEndPoint(), CVertex(4, 2, 0));
    ExpectHeadToTail(c);

    // A spike replaced by a straight edge: both joints merge.
    CComposite s = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 0, 0), CVertex(4, 0, 0)});
    EXPECT_EQ(s.ReplaceRange(0, 3, Polyline({CVertex(1, 0, 0), CVertex(3, 0, 0)})), 3);
    ASSERT_EQ(Kinds(s), "EPP");
    EXPECT_EQ(s.Element(0).GetEndPoint(), CVertex(4, 0, 0));
    EXPECT_EQ(s.Element(1).GetStartPoint(), CVertex(4, 0, 0));
    EXPECT_EQ(s.Element(2).GetStartPoint(), CVertex(4, 0, 0));

    // Both bounds inside one element: its halves are trimmed apart.
    CComposite one = Polyline({CVertex(0, 0, 0), CVertex(4, 0, 0)});
    EXPECT_EQ(one.ReplaceRange(0, 0, Polyline({CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 0, 0)})), 0);
    ASSERT_EQ(Kinds(one), "EEEE");
    EXPECT_EQ(one.Element(0).GetEndPoint(), CVertex(1, 0, 0));
    EXPECT_EQ(one.Element(3).GetStartPoint(), CVertex(3, 0, 0));
    EXPECT_EQ(one.Element(3).GetEndPoint(), CVertex(4, 0, 0));
    ExpectHeadToTail(one);

    // A trim that leaves nothing of a bound turns it into a point element.
    CComposite t = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(0, 1, 0)});
    t.ReplaceRange(0, 2, Polyline({CVertex(0, 0, 0), CVertex(0.5, 0.5, 0), CVertex(1, 1, 0)}));
    EXPECT_EQ(Kinds(t), "PEEE");
    ExpectHeadToTail(t);

    // An empty replacement raises before anything changes.
    CComposite u = Polyline({CVertex(0, 0, 0), CVertex(4, 0, 0)});
    EXPECT_THROW(u.ReplaceRange(0, 0, CComposite()), CInvalidArgException);
    EXPECT_EQ(Kinds(u), "E");
}

TEST(CCompositeEdit, ReplaceRangeByAnElementTakesMarksFromTheBounds)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)});
    c.NumberElements(0, 60); // 0/10, 20/30, 40/60
    c.ReplaceRange(0, 2, CEdge(CVertex(1, 0, 0), CVertex(3, 2, 0)));
    ASSERT_EQ(Kinds(c), "EEE");
    EXPECT_EQ(c.Element(1).GetStartPoint(), CVertex(1, 0, 0));
    EXPECT_EQ(c.Element(1).GetEndPoint(), CVertex(3, 2, 0));
    EXPECT_EQ(Marks(c), (std::vector<int>{0, 10, 10, 40, 40, 60}));
    ExpectHeadToTail(c);

    // Marks of its own are kept.
    CComposite d = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)});
    d.NumberElements(0, 60);
    CEdge marked(CVertex(1, 0, 0), CVertex(3, 2, 0));
    marked.SetStartMark(12);
    marked.SetEndMark(35);
    d.ReplaceRange(0, 2, marked);
    EXPECT_EQ(Marks(d), (std::vector<int>{0, 10, 12, 35, 40, 60}));
}

TEST(CCompositeEdit, InsertionsSpreadMarksBetweenTheNeighbours)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0)});
    SetMarks(c, {0, 10, 20, 30});
    c.InsertElementWithMarks(1, new CEdge(CVertex(1, 0, 0), CVertex(1, 0, 0)));
    EXPECT_EQ(Marks(c), (std::vector<int>{0, 10, 13, 16, 20, 30}));

    // Unset marks at the joint: the outer marks of the neighbours bound the
    // run.
    CComposite d = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0)});
    SetMarks(d, {0, -1, -1, 30});
    d.InsertElementWithMarks(1, new CEdge);
    EXPECT_EQ(Marks(d), (std::vector<int>{0, 6, 12, 18, 24, 30}));

    // A contour: marks spread in steps between the neighbours; a copy that
    // lands on a point element takes its place (and its marks).
    CComposite e;
    e.Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    e.Add(new CGeoVertex(CVertex(1, 0, 0)));
    e.Add(new CEdge(CVertex(1, 0, 0), CVertex(2, 0, 0)));
    SetMarks(e, {0, 10, -1, -1, 20, 30});
    e.Element(1).m_Tag = 9;
    const CComposite two = Polyline({CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(1, 0, 0)});
    e.InsertContourWithMarks(1, two);
    ASSERT_EQ(Kinds(e), "EEEE");
    EXPECT_EQ(Marks(e), (std::vector<int>{0, 10, -1, -1, 15, 20, 20, 30}));
    EXPECT_EQ(e.Element(1).m_Tag, 9);
    EXPECT_EQ(e.Element(1).GetEndPoint(), CVertex(1, 1, 0));
    EXPECT_EQ(e.Element(2).m_Tag, 0);
    e.InsertContourWithMarks(1, CComposite());
    EXPECT_EQ(e.Count(), 4);

    // Nothing to take marks from: the element is not lost.
    CComposite empty;
    EXPECT_THROW(empty.InsertElementWithMarks(0, new CEdge), CInvalidArgException);
}

// ---- marks and tags ----

TEST(CCompositeEdit, NumberElementsSpreadsMarksEvenly)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(3, 0, 0), CVertex(4, 0, 0)});
    c.NumberElements(0, 100);
    EXPECT_EQ(Marks(c), (std::vector<int>{0, 12, 24, 36, 48, 60, 72, 100}));
    c.NumberElements(100, 0);
    EXPECT_EQ(Marks(c), (std::vector<int>{100, 88, 76, 64, 52, 40, 28, 0}));

    // RenumberAll spreads from the first start mark to the last end mark.
    SetMarks(c, {10, -1, 5, 5, -1, 3, 7, 50});
    c.RenumberAll();
    EXPECT_EQ(Marks(c), (std::vector<int>{10, 15, 20, 25, 30, 35, 40, 50}));

    CComposite empty;
    empty.NumberElements(0, 100);
    EXPECT_THROW(empty.RenumberAll(), CInvalidArgException);
}

TEST(CCompositeEdit, RenumberMarksFillsRunsBetweenTwoMarks)
{
    struct Case {
        const char* name;
        int a, b;
        std::vector<int> before, after;
    };
    const Case cases[] = {
        {"one run", 10, 40, {10, -1, -1, 40}, {10, 20, 30, 40}},
        {"uneven step", 10, 20, {10, -1, -1, 20}, {10, 13, 16, 20}},
        {"two runs, outside untouched", 10, 40, {-1, 10, -1, 25, -1, -1, 40, -1}, {-1, 10, 17, 25, 30, 35, 40, -1}},
        {"stops after b", 10, 25, {10, -1, 25, -1, -1, 40}, {10, 17, 25, -1, -1, 40}},
        {"a not present", 11, 40, {10, -1, -1, 40}, {10, -1, -1, 40}},
        {"a unset", -1, 40, {10, -1, -1, 40}, {10, -1, -1, 40}},
        {"no set mark after the run", 10, 40, {10, -1, -1, -1}, {10, -1, -1, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CComposite c;
        for (size_t i = 0; i < k.before.size() / 2; ++i)
            c.Add(new CEdge);
        SetMarks(c, k.before);
        c.RenumberMarks(k.a, k.b);
        EXPECT_EQ(Marks(c), k.after);
    }
}

TEST(CCompositeEdit, TagsAndTranslationOfRanges)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(3, 0, 0)});
    c.SetElementTags(1);
    c.SetTagsInRange(1, 2, 8);
    EXPECT_EQ(c.Element(0).m_Tag, 1);
    EXPECT_EQ(c.Element(1).m_Tag, 8);
    EXPECT_EQ(c.Element(2).m_Tag, 8);
    EXPECT_THROW(c.SetTagsInRange(2, 3, 0), CInvalidArgException);

    c.TranslateRange(1, 1, CVektor(0, 1, 0));
    EXPECT_EQ(c.Element(0).GetEndPoint(), CVertex(1, 0, 0));
    EXPECT_EQ(c.Element(1).GetStartPoint(), CVertex(1, 1, 0));
    EXPECT_EQ(c.Element(1).GetEndPoint(), CVertex(2, 1, 0));
    EXPECT_EQ(c.Element(2).GetStartPoint(), CVertex(2, 0, 0));
    c.TranslateRange(0, 2, CVektor(1e-13, 0, 0)); // below the translation threshold
    EXPECT_EQ(c.GetStartPoint(), CVertex(0, 0, 0));
}

} // namespace
