// How CGroupArray and CGroupList answer the virtual operations: by applying
// them to their members in member order (null members skipped) and
// combining the answers. Every test runs for both group kinds.
#include "geometry/tests/BoxTestSupport.h"

#include <gtest/gtest.h>

#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/core/CVertexArray.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A member that writes every forwarded call to a log and answers fixed
// values.
class Spy : public CGeo {
public:
    // The log is borrowed and not owned: it has to outlive every spy that writes to it. The value
    // scales the fixed answers below, so that the shares of two spies in a combined result can be
    // told apart.
    Spy(std::string name, Log* log, int value = 1) : m_Name(std::move(name)), m_Log(log), m_Value(value) {}
    // A copy writes to the same log under the name with an apostrophe added, so its entries differ
    // from those of its source.
    Spy(const Spy& o) : CGeo(o), m_Name(o.m_Name + "'"), m_Log(o.m_Log), m_Value(o.m_Value) {}

    // Const, so that const operations could log as well. An entry is the operation and the current
    // name, such as "Reverse a".
    void Note(const char* op) const { m_Log->push_back(std::string(op) + " " + m_Name); }

    void FreeMesh() override { Note("FreeMesh"); }
    void FreeCutSeries() override { Note("FreeCutSeries"); }
    void Reverse() override { Note("Reverse"); }
    // The attribute setters log and then call the base, so the spy really takes the value;
    // VisibilityFlags reads m_Visible from it.
    void SetColor(COLORREF c) override { Note("SetColor"); CGeo::SetColor(c); }
    void SetVisible(int f) override { Note("SetVisible"); CGeo::SetVisible(f); }
    void SetRemoveMark(int m) override { Note("SetRemoveMark"); CGeo::SetRemoveMark(m); }
    void SetExtraAttribute(int v) override { Note("SetExtraAttribute"); CGeo::SetExtraAttribute(v); }
    void BuildTriangleTree() override { Note("BuildTriangleTree"); }
    void FreeTriangleTree() override { Note("FreeTriangleTree"); }
    void Triangulate(const CTriParams&) override { Note("Triangulate"); }
    void FlipNormal() override { Note("FlipNormal"); }
    void Transform(const CTransMatrix&) override { Note("Transform"); }
    void ReduceDegree() override { Note("ReduceDegree"); }
    void CropToTrimLoops() override { Note("CropToTrimLoops"); }
    void NormalizeTrimLoops() override { Note("NormalizeTrimLoops"); }
    void ResetTrimLoops() override { Note("ResetTrimLoops"); }
    void ClampTrimLoops() override { Note("ClampTrimLoops"); }
    void ReverseU() override { Note("ReverseU"); }
    void ReverseV() override { Note("ReverseV"); }
    void CutByPlanes(const CVertexArray&, const CVektor&) override { Note("CutByPlanes"); }
    void MapDistanceFromLine(const CLine&, const CVektor&) override { Note("MapDistanceFromLine"); }
    void RemoveMarked() override { Note("RemoveMarked"); }

    // With the values 1 and 2 of the fixture a sum over the members gives 3 here and 30 for the
    // facets, while asking one member alone would give neither.
    int GetPatchCount() const override { return m_Value; }
    int GetFacetCount() const override { return 10 * m_Value; }
    double GetMeasure(int, double a, double, double) const override { return a * m_Value; }
    // The boxes of the two fixture spies differ in their upper x alone, 1 and 2, so their union
    // ends at x = 2.
    CBox3D GetBoundingBox() const override { return CBox3D(0, m_Value, 0, 1, 0, 1); }
    CVertex GetClosestPointTo(const CGeo&) const override { return CVertex(0, 0, m_Value); }
    CVertexArray* ToPolyline(int count, double, double) const override
    {
        // The caller takes over the new array. Its size shows both the count passed on and the spy
        // that answered: count 3 and value 2 give 5 points.
        auto* p = new CVertexArray;
        p->SetSize(count + m_Value);
        return p;
    }
    CVertexMatrix* GetCutPolylines(int plane) const override
    {
        // One polyline per unit of the value, each with as many points as the plane argument, so
        // the argument can be checked in the combined result.
        auto* m = new CVertexMatrix;
        for (int i = 0; i < m_Value; ++i) {
            m->Add(new CVertexArray);
            m->GetAt(i)->SetSize(plane);
        }
        return m;
    }
    // A spy of value 1 has no Bezier form and answers null; one of a higher value answers a new
    // edge that the caller owns.
    CGeo* ToBezier(double) const override { return m_Value > 1 ? new CEdge : nullptr; }
    // Renaming changes the name used in later log entries too.
    void SetName(const CString& name) override { m_Name = name.GetString(); }
    CString GetName() const override { return CString(m_Name.c_str()); }

    std::string m_Name;
    Log* m_Log;
    int m_Value;
};

// These overloads hide that one group keeps an array and the other a linked list, so that each
// typed test is written once. Both append at the end and accept null.
void AddMember(CGroupArray& g, CGeo* p) { g.GetMembers().Add(p); }
void AddMember(CGroupList& g, CGeo* p) { g.GetMembers().AddTail(p); }

// A snapshot of the member pointers in order. Null entries are kept, so an index matches the
// position at which a member was added: spy "b" of the fixture is at 2.
std::vector<CGeo*> Members(const CGroupArray& g)
{
    std::vector<CGeo*> v;
    for (INT_PTR i = 0; i < g.GetMembers().GetSize(); ++i)
        v.push_back(g.GetMembers()[i]);
    return v;
}

// GetNext returns the member at pos and moves pos on; pos becomes null behind the tail, which ends
// the loop.
std::vector<CGeo*> Members(const CGroupList& g)
{
    std::vector<CGeo*> v;
    for (POSITION pos = g.GetMembers().GetHeadPosition(); pos != nullptr;)
        v.push_back(g.GetMembers().GetNext(pos));
    return v;
}

// A fresh log and group for each test, with the group kind as the template parameter. The null
// entry stands between the spies, so a walk that stopped at null would miss "b".
template <class G>
class GroupForwarding : public ::testing::Test {
protected:
    // Members: spy "a" (value 1), a null entry, spy "b" (value 2).
    GroupForwarding() : group("g")
    {
        AddMember(group, new Spy("a", &log, 1));
        AddMember(group, nullptr);
        AddMember(group, new Spy("b", &log, 2));
    }
    // Declared before the group, so it is built first and destroyed last: the spies' pointer to it
    // stays valid for as long as the group lives.
    Log log;
    G group;
};

using GroupKinds = ::testing::Types<CGroupArray, CGroupList>;
// Runs every TYPED_TEST below once per group kind; there TypeParam is the kind, and fixture
// members need this-> because the base class depends on it.
TYPED_TEST_SUITE(GroupForwarding, GroupKinds);

TYPED_TEST(GroupForwarding, CallsReachEveryMemberInOrder)
{
    const CVertexArray planes;
    const CTransMatrix matrix;
    const CTriParams params;
    const CLine line;
    // The calls are plain function pointers, which lambdas without captures convert to. The
    // arguments are therefore handed to every row, whether it uses them or not.
    struct Row {
        const char* op;
        void (*call)(CGeo&, const CVertexArray&, const CTransMatrix&, const CTriParams&, const CLine&);
    };
    // Reverse and ResetTrimLoops have tests of their own: the first also changes the member order,
    // the second reaches the members in one group kind alone.
    const Row rows[] = {
        // First, before SetRemoveMark marks the members.
        {"RemoveMarked", [](CGeo& g, auto&, auto&, auto&, auto&) { g.RemoveMarked(); }},
        {"FreeMesh", [](CGeo& g, auto&, auto&, auto&, auto&) { g.FreeMesh(); }},
        {"FreeCutSeries", [](CGeo& g, auto&, auto&, auto&, auto&) { g.FreeCutSeries(); }},
        {"BuildTriangleTree", [](CGeo& g, auto&, auto&, auto&, auto&) { g.BuildTriangleTree(); }},
        {"FreeTriangleTree", [](CGeo& g, auto&, auto&, auto&, auto&) { g.FreeTriangleTree(); }},
        {"SetColor", [](CGeo& g, auto&, auto&, auto&, auto&) { g.SetColor(0x123456); }},
        {"SetRemoveMark", [](CGeo& g, auto&, auto&, auto&, auto&) { g.SetRemoveMark(1); }},
        {"SetExtraAttribute", [](CGeo& g, auto&, auto&, auto&, auto&) { g.SetExtraAttribute(9); }},
        {"Triangulate", [](CGeo& g, auto&, auto&, const CTriParams& p, auto&) { g.Triangulate(p); }},
        {"FlipNormal", [](CGeo& g, auto&, auto&, auto&, auto&) { g.FlipNormal(); }},
        {"Transform", [](CGeo& g, auto&, const CTransMatrix& m, auto&, auto&) { g.Transform(m); }},
        {"ReduceDegree", [](CGeo& g, auto&, auto&, auto&, auto&) { g.ReduceDegree(); }},
        {"CropToTrimLoops", [](CGeo& g, auto&, auto&, auto&, auto&) { g.CropToTrimLoops(); }},
        {"NormalizeTrimLoops", [](CGeo& g, auto&, auto&, auto&, auto&) { g.NormalizeTrimLoops(); }},
        {"ClampTrimLoops", [](CGeo& g, auto&, auto&, auto&, auto&) { g.ClampTrimLoops(); }},
        {"ReverseU", [](CGeo& g, auto&, auto&, auto&, auto&) { g.ReverseU(); }},
        {"ReverseV", [](CGeo& g, auto&, auto&, auto&, auto&) { g.ReverseV(); }},
        {"CutByPlanes", [](CGeo& g, const CVertexArray& pts, auto&, auto&, auto&) { g.CutByPlanes(pts, VEC_Z); }},
        {"MapDistanceFromLine",
         [](CGeo& g, auto&, auto&, auto&, const CLine& l) { g.MapDistanceFromLine(l, VEC_Z); }},
        {"SetVisible", [](CGeo& g, auto&, auto&, auto&, auto&) { g.SetVisible(0x1000); }},
    };
    for (const Row& row : rows) {
        // Emptied per row, so the comparison sees the calls of this operation and not those of
        // earlier rows.
        this->log.clear();
        row.call(this->group, planes, matrix, params, line);
        const std::string op = row.op;
        // RemoveMarked walks from the last member to the first.
        const Log expected = op == "RemoveMarked" ? Log{op + " b", op + " a"} : Log{op + " a", op + " b"};
        EXPECT_EQ(this->log, expected) << op;
    }
    // The group's own attributes stay as they were.
    EXPECT_EQ(this->group.m_Color, GEO_NO_COLOR);
    // The rows above passed a mark of 1 and an attribute of 9; they went to the members, and the
    // group still has 0 for both.
    EXPECT_EQ(this->group.m_RemoveMark, 0);
    EXPECT_EQ(this->group.m_ExtraAttribute, 0);
}

// The two kinds differ here: the list passes the call on to both spies, the array leaves the log
// empty. IsGroupList picks the expectation at run time because one body serves both kinds.
TYPED_TEST(GroupForwarding, ResetTrimLoopsOnlyInTheListForm)
{
    this->group.ResetTrimLoops();
    const Log expected = this->group.IsGroupList() ? Log{"ResetTrimLoops a", "ResetTrimLoops b"} : Log{};
    EXPECT_EQ(this->log, expected);
}

TYPED_TEST(GroupForwarding, PlaneCutsStepTheProgressInTheListForm)
{
    // The progress position is global, so it is set to 0 before the cut, and again afterwards to
    // leave no count behind for other tests.
    g_Progress.Command(PROGRESS_SET_POSITION, 0);
    this->group.CutByPlanes(CVertexArray(), VEC_Z);
    // One step (of 1) after each of the two members.
    EXPECT_EQ(g_Progress.GetPosition(), this->group.IsGroupList() ? 2 : 0);
    g_Progress.Command(PROGRESS_SET_POSITION, 0);
}

// Most expected numbers combine the answers for the values 1 and 2. The null entry adds nothing to
// any of them.
TYPED_TEST(GroupForwarding, CombinedAnswers)
{
    auto& g = this->group;
    // The group itself and its two spies; the null entry is not counted.
    EXPECT_EQ(g.GetObjectCount(), 3);
    EXPECT_EQ(g.GetPatchCount(), 3);
    EXPECT_EQ(g.GetFacetCount(), 30);
    // The second argument reaches each spy: 2.0 * 1 + 2.0 * 2 = 6.
    EXPECT_EQ(g.GetMeasure(0, 2.0, 0, 0), 6.0);
    EXPECT_TRUE(boxtest::BoxIs(g.GetBoundingBox(), 0, 2, 0, 1, 0, 1));
    // The member point with the smallest signed distance from the plane.
    EXPECT_EQ(g.GetClosestPointTo(PLANE_Z), CVertex(0, 0, 1));
    // For this plane the other spy's point wins, so the sign of the distance decides and not its
    // size: the point at z = 2 lies further from z = 0 than that at z = 1.
    EXPECT_EQ(g.GetClosestPointTo(PLANE_MZ), CVertex(0, 0, 2));
    // Group defaults stay: no start point, no length.
    EXPECT_EQ(g.GetStartPoint(), ORIGIN);
    EXPECT_EQ(g.GetLength(), 0.0);

    // The caller owns the matrix. It has one row per spy and none for the null entry; the row of
    // "b" has 3 + 2 points.
    std::unique_ptr<CVertexMatrix> polylines(g.ToPolylineMatrix(3, 0.0, 1000.0));
    ASSERT_NE(polylines, nullptr);
    ASSERT_EQ(polylines->GetSize(), 2);
    EXPECT_EQ(polylines->GetAt(1)->GetSize(), 5);
    std::unique_ptr<CVertexMatrix> cuts(g.GetCutPolylines(4));
    ASSERT_NE(cuts, nullptr);
    // The rows of all members are joined in one matrix: one from "a" and two from "b", each of 4
    // points.
    ASSERT_EQ(cuts->GetSize(), 3);
    EXPECT_EQ(cuts->GetAt(2)->GetSize(), 4);

    // A group without members still counts itself as one object. The polyline queries then answer
    // null and not an empty matrix, so callers have to check for it, and the closest point falls
    // back to the origin.
    TypeParam empty("empty");
    EXPECT_EQ(empty.GetObjectCount(), 1);
    EXPECT_TRUE(boxtest::IsEmptyBox(empty.GetBoundingBox()));
    EXPECT_EQ(empty.ToPolylineMatrix(3, 0.0, 1000.0), nullptr);
    EXPECT_EQ(empty.GetCutPolylines(0), nullptr);
    EXPECT_EQ(empty.GetClosestPointTo(PLANE_Z), ORIGIN);
}

// The bit 0x1000 in the argument asks for the flag to be passed on to the members; the lowest bit
// is the flag itself.
TYPED_TEST(GroupForwarding, VisibilityFlags)
{
    auto& g = this->group;
    auto* a = static_cast<Spy*>(Members(g)[0]);
    // Without 0x1000 just the group's own flag changes: the member stays visible and no call
    // reaches it.
    g.SetVisible(0);
    EXPECT_EQ(g.m_Visible, 0);
    EXPECT_EQ(a->m_Visible, 1);
    EXPECT_TRUE(this->log.empty());
    g.SetVisible(0x1000);
    EXPECT_EQ(a->m_Visible, 0);
    // With both bits set, the group and its members become visible together.
    g.SetVisible(0x1001);
    EXPECT_EQ(g.m_Visible, 1);
    EXPECT_EQ(a->m_Visible, 1);
}

// Each spy is reversed once, in the old order, and then the entries change places. Comparing
// pointers shows that the same objects are moved, not copied; the null entry keeps its middle
// place.
TYPED_TEST(GroupForwarding, ReverseTurnsMembersAndOrder)
{
    auto& g = this->group;
    const std::vector<CGeo*> before = Members(g);
    g.Reverse();
    const std::vector<CGeo*> after = Members(g);
    EXPECT_EQ(after, (std::vector<CGeo*>{before[2], before[1], before[0]}));
    EXPECT_EQ(this->log, (Log{"Reverse a", "Reverse b"}));
}

// Numbering starts at 5, each spy takes one number, and the return value 7 is the next free one.
// The null entry uses no number, and the group keeps its own name.
TYPED_TEST(GroupForwarding, NumberNamePassesTheIndexOn)
{
    auto& g = this->group;
    EXPECT_EQ(g.NumberName("p", 5), 7);
    EXPECT_EQ(g.GetName(), CString("g"));
    EXPECT_EQ(Members(g)[0]->GetName(), CString("a_5"));
    EXPECT_EQ(Members(g)[2]->GetName(), CString("b_6"));
}

TYPED_TEST(GroupForwarding, ConversionsCopyWhatDoesNotConvert)
{
    // The result is a new group of the same kind and name, owned by the caller.
    std::unique_ptr<CGeo> converted(this->group.ToBezier(0.01));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetRuntimeClass(), this->group.GetRuntimeClass());
    EXPECT_EQ(converted->GetName(), CString("g"));
    const std::vector<CGeo*> members = Members(static_cast<TypeParam&>(*converted));
    // Three entries become two: the null entry of the source is dropped, whereas a member that
    // cannot be converted or copied leaves a null in its place.
    ASSERT_EQ(members.size(), 2u);
    // Spy "a" gives no Bezier form and is not one that CopyGeo copies;
    // spy "b" converts to a segment.
    EXPECT_EQ(members[0], nullptr);
    ASSERT_NE(members[1], nullptr);
    EXPECT_TRUE(members[1]->IsEdge());

    // A member that CopyGeo knows is copied.
    TypeParam edges("e");
    // An edge stands in for a spy here because CopyGeo can copy it; its end point shows that the
    // geometry came along.
    AddMember(edges, new CEdge(ORIGIN, CVertex(2, 0, 0)));
    std::unique_ptr<CGeo> copied(edges.ToNurbs());
    const std::vector<CGeo*> copies = Members(static_cast<TypeParam&>(*copied));
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_NE(copies[0], nullptr);
    EXPECT_EQ(copies[0]->GetEndPoint(), CVertex(2, 0, 0));
}

// The nesting mixes both group kinds whatever the root is, so each walk has to pass from one kind
// into the other.
TYPED_TEST(GroupForwarding, CountFindAndCollectThroughNestedGroups)
{
    // root: edge e1, group inner (line, edge e2, group innermost (plane)), edge e3
    TypeParam root("root");
    auto* e1 = new CEdge;
    auto* inner = new CGroupList("inner");
    auto* line = new CLine;
    auto* e2 = new CEdge;
    auto* innermost = new CGroupArray("innermost");
    auto* plane = new CPlane;
    auto* e3 = new CEdge;
    inner->GetMembers().AddTail(line);
    inner->GetMembers().AddTail(e2);
    inner->GetMembers().AddTail(innermost);
    innermost->GetMembers().Add(plane);
    AddMember(root, e1);
    AddMember(root, inner);
    AddMember(root, e3);

    // Every group counts itself as well as its content: the root, e1, five for inner (itself,
    // line, e2, innermost and plane) and e3 make 8.
    EXPECT_EQ(root.GetObjectCount(), 1 + 1 + (1 + 1 + 1 + (1 + 1)) + 1);
    EXPECT_EQ(root.CountKindOf(RUNTIME_CLASS(CEdge)), 3);
    // A matching member counts once and is not searched (as in GetNthKindOf);
    // the root itself is not counted.
    EXPECT_EQ(root.CountKindOf(RUNTIME_CLASS(CGroup)), 1);
    EXPECT_EQ(root.CountKindOf(RUNTIME_CLASS(CPlane)), 1);
    // The index follows a depth-first walk in member order, so e2 inside inner comes before e3 at
    // the top. An index behind the last match gives null.
    EXPECT_EQ(root.GetNthKindOf(RUNTIME_CLASS(CEdge), 0), e1);
    EXPECT_EQ(root.GetNthKindOf(RUNTIME_CLASS(CEdge), 1), e2);
    EXPECT_EQ(root.GetNthKindOf(RUNTIME_CLASS(CEdge), 2), e3);
    EXPECT_EQ(root.GetNthKindOf(RUNTIME_CLASS(CEdge), 3), nullptr);
    EXPECT_EQ(root.GetNthKindOf(RUNTIME_CLASS(CGroup), 1), nullptr); // a matching group is not searched
    // Neither group matches CPlane, so the search goes down two levels to reach it.
    EXPECT_EQ(root.GetNthKindOf(RUNTIME_CLASS(CPlane), 0), plane);

    std::unique_ptr<CGeoArray> edges(root.CollectKindOf(RUNTIME_CLASS(CEdge)));
    ASSERT_NE(edges, nullptr);
    ASSERT_EQ(edges->GetSize(), 3);
    EXPECT_EQ(edges->GetAt(1), e2);
    // The collected array holds the very objects that are still members of root, so it is emptied
    // before the unique_ptr destroys it. The other collections below are emptied for the same
    // reason.
    edges->RemoveAll();
    // Groups are never collected themselves: their members are asked.
    EXPECT_EQ(root.CollectKindOf(RUNTIME_CLASS(CGroupArray)), nullptr);
    std::unique_ptr<CGeoArray> noCircles(root.CollectTypeCode(77));
    EXPECT_EQ(noCircles, nullptr);

    // Unlike the array form, which answers null when nothing matches, the list form answers an
    // empty list.
    std::unique_ptr<CGeoList> none(root.CollectKindOfList(RUNTIME_CLASS(CGroupList)));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0);
    none->RemoveAll();
    std::unique_ptr<CGeoArray> all(root.CollectAll());
    ASSERT_EQ(all->GetSize(), 5);
    // The order is again depth first without the groups: e1, line, e2, plane, e3.
    EXPECT_EQ(all->GetAt(3), plane);
    all->RemoveAll();
    std::unique_ptr<CGeoList> allList(root.CollectAllList());
    ASSERT_EQ(allList->GetCount(), 5);
    EXPECT_EQ(allList->GetTail(), e3);
    allList->RemoveAll();
    // Code 0 yields all five leaves here, as CollectAllList does.
    std::unique_ptr<CGeoList> byCode(root.CollectTypeCodeList(0));
    EXPECT_EQ(byCode->GetCount(), 5);
    byCode->RemoveAll();
}

// Marked members go at the top level and inside inner, while unmarked ones stay with their order
// and addresses.
TYPED_TEST(GroupForwarding, RemoveMarkedAtEveryDepth)
{
    TypeParam root("root");
    auto* keep = new CEdge;
    auto* marked = new CEdge;
    marked->m_RemoveMark = 1;
    auto* inner = new CGroupList("inner");
    auto* innerMarked = new CLine;
    innerMarked->m_RemoveMark = 1;
    auto* innerKeep = new CLine;
    inner->GetMembers().AddTail(innerMarked);
    inner->GetMembers().AddTail(innerKeep);
    auto* markedGroup = new CGroupArray("gone");
    // This edge has no mark of its own: it leaves the root because the group around it is marked.
    markedGroup->GetMembers().Add(new CEdge);
    markedGroup->m_RemoveMark = 1;
    AddMember(root, keep);
    AddMember(root, marked);
    AddMember(root, inner);
    AddMember(root, markedGroup);

    root.RemoveMarked();
    EXPECT_EQ(Members(root), (std::vector<CGeo*>{keep, inner}));
    ASSERT_EQ(inner->GetMembers().GetCount(), 1);
    EXPECT_EQ(inner->GetMembers().GetHead(), innerKeep);
}

TYPED_TEST(GroupForwarding, CopiesAreDeep)
{
    TypeParam original("orig");
    original.m_Color = 0x00FF00;
    AddMember(original, new CEdge(ORIGIN, CVertex(3, 0, 0)));
    // The copy takes over the name and the members but not the colour, which goes back to
    // GEO_NO_COLOR.
    const TypeParam copy(original);
    EXPECT_EQ(copy.GetName(), CString("orig"));
    EXPECT_EQ(copy.m_Color, GEO_NO_COLOR);
    ASSERT_EQ(Members(copy).size(), 1u);
    // Different addresses show that the member was copied and is not shared between the two
    // groups.
    EXPECT_NE(Members(copy)[0], Members(original)[0]);

    std::unique_ptr<CGeo> viaCopyGeo(CopyGeo(original));
    ASSERT_NE(viaCopyGeo, nullptr);
    EXPECT_EQ(viaCopyGeo->GetRuntimeClass(), original.GetRuntimeClass());
    // A plain CGroup is not a kind that CopyGeo copies, so the answer is null.
    EXPECT_EQ(CopyGeo(CGroup("plain")), nullptr);

    TypeParam assigned("other");
    // The target has a member beforehand, to show that assignment replaces the members and does
    // not append to them.
    AddMember(assigned, new CEdge);
    assigned = original;
    EXPECT_EQ(assigned.GetName(), CString("orig"));
    ASSERT_EQ(Members(assigned).size(), 1u);
    EXPECT_EQ(Members(assigned)[0]->GetEndPoint(), CVertex(3, 0, 0));
}

} // namespace
