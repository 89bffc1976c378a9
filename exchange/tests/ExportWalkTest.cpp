// The export walk: the order and kind of the sink calls, hidden objects,
// failures and cancels, the count of objects a format cannot hold and the
// report of the four writers, and the size-based conversion tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "exchange/ExportWalk.h"
#include "exchange/edx/CEdxFile.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/stl/CSTLFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

// Builds small object trees, sends them through CExportWalk or through a whole file writer, and
// compares the outcome with literal lists and texts. RecordingSink turns the object, group and
// step calls of the walk into short strings such as "arc 2", so one vector comparison checks kind,
// object and order together. The fixture fills the shared string table and records message boxes,
// which lets a test read the report on unwritten objects as plain text. The last test needs
// neither sink nor writer: it checks the numbers that ConversionTolerance returns.
constexpr int kFailTag = 99;

// Records the calls it gets with the object's tag (a group's name);
// answers NotWritten for points and planes ("other"), fails at the object
// tagged kFailTag.
class RecordingSink : public CExportSink {
public:
    std::vector<std::string> calls;
    // Answered to the walk by WritesHiddenObjects. While false, a hidden object gets its step call
    // but no call for its kind.
    bool writeHidden = false;

    bool WritesHiddenObjects() const override { return writeHidden; }
    bool Step(CGeo& object) override
    {
        calls.push_back("step " + Name(object));
        return true;
    }
    ExportResult Point(CGeoVertex& p) override { return Note("point", p, ExportResult::NotWritten); }
    ExportResult Segment(CEdge& e) override { return Note("segment", e); }
    ExportResult Line(CLine& l) override { return Note("line", l); }
    ExportResult Arc(CCircle& a) override { return Note("arc", a); }
    ExportResult Spline(CSpline& s) override { return Note("spline", s); }
    ExportResult Surface(CSurface& s) override { return Note("surface", s); }
    ExportResult Mesh(CTrirep& m) override { return Note("mesh", m); }
    bool GroupBegin(CGroup& g) override
    {
        calls.push_back("begin " + Name(g));
        return true;
    }
    bool GroupEnd(CGroup& g) override
    {
        calls.push_back("end " + Name(g));
        return true;
    }
    ExportResult Other(CGeo& o) override { return Note("other", o, ExportResult::NotWritten); }

private:
    static std::string Name(const CGeo& g)
    {
        // Groups go by name and other objects by tag, so the expected lists read "begin inner" but
        // "arc 2". An object without a tag of its own could not be told apart in them.
        return g.IsGroup() ? std::string(g.GetName().GetString()) : std::to_string(g.m_Tag);
    }
    ExportResult Note(const char* kind, CGeo& g, ExportResult result = ExportResult::Written)
    {
        // Recorded before the result is chosen, so a failing object still shows in the list: the
        // tag 99 edge leaves "segment 99" and then Failed.
        calls.push_back(std::string(kind) + " " + Name(g));
        // The fail tag outranks the result passed in; even a point, which otherwise answers
        // NotWritten, would fail with it.
        return g.m_Tag == kFailTag ? ExportResult::Failed : result;
    }
};

// Hands back the same pointer with its own type, so an object can be created, tagged and added in
// one expression, or kept as a CCseg whose m_Visible is set afterwards.
template <class T>
T* Tagged(T* object, int tag)
{
    object->m_Tag = tag;
    return object;
}

class ExportWalkTest : public ::testing::Test {
protected:
    // The string table is shared by the whole program, so it is emptied before it is filled here
    // and again in the destructor; otherwise texts would carry over between tests. The expected
    // messages are put together from these entries: 13023 gives the sentence, 13030 and up the
    // names of the kinds.
    ExportWalkTest() : m_boxScope(m_boxes)
    {
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        t.Set(12153, "Writing ");
        t.Set(12155, "Cancel?");
        t.Set(13022, "File Export");
        t.Set(13023, "%d objects not written: %s");
        t.Set(13030, "point");
        t.Set(13031, "vector");
        t.Set(13032, "segment");
        t.Set(13033, "line");
        t.Set(13034, "plane");
        t.Set(13035, "arc");
        t.Set(13036, "curve");
        t.Set(13037, "surface");
        t.Set(13038, "solid");
        t.Set(13039, "mesh");
        t.Set(13047, "other object");
    }
    ~ExportWalkTest() override { AfxGetLanguageStringTable().Clear(); }

    // The texts of the message boxes shown.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : m_boxes.GetCalls())
            texts.push_back(call.text.GetString());
        return texts;
    }

    // Must stay declared before m_boxScope, which is constructed from it: members are built in
    // this order and destroyed in reverse, so the scope never outlives the service it refers to.
    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope;
    ScratchFolder m_folder{"exportwalk"};
};

TEST_F(ExportWalkTest, VisitsEveryObjectOnceInMemberOrder)
{
    CGroupList root(CString("root"));
    root.GetMembers().AddTail(Tagged(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)), 1));
    auto* inner = new CGroupArray(CString("inner"));
    inner->GetMembers().Add(Tagged(new CCircle(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), 1.0), 2));
    // The null member must leave no trace: the expected list goes from "step 2" straight to "point
    // 3".
    inner->GetMembers().Add(nullptr);
    inner->GetMembers().Add(Tagged(new CGeoVertex(CVertex(1, 2, 3)), 3));
    root.GetMembers().AddTail(inner);
    auto* hidden = Tagged(new CCseg(CVertex(0, 0, 0), CVertex(1, 1, 1)), 4);
    hidden->m_Visible = 0;
    root.GetMembers().AddTail(hidden);
    root.GetMembers().AddTail(Tagged(new CPlane(CVertex(0, 0, 0), CVektor(0, 0, 1)), 5));

    RecordingSink sink;
    CExportWalk walk(sink);
    EXPECT_TRUE(walk.Visit(&root));
    // An object's step follows its own call, and a group's step follows its end, after the steps
    // of its members. The hidden curve 4 appears as a bare "step 4".
    const std::vector<std::string> expected = {
        "begin root", "segment 1", "step 1", "begin inner", "arc 2", "step 2", "point 3", "step 3",
        "end inner",  "step inner", "step 4", "other 5", "step 5", "end root", "step root"};
    EXPECT_EQ(sink.calls, expected);
    // Point 3 and plane 5 answered NotWritten. The hidden curve, passed over on purpose, is not
    // counted.
    EXPECT_EQ(walk.GetNotWrittenCount(), 2);
    EXPECT_EQ(walk.GetNotWrittenKinds(), (std::vector<UINT>{IDS_EXPORT_KIND_POINT, IDS_EXPORT_KIND_PLANE}));
    EXPECT_EQ(std::string(walk.NotWrittenText().GetString()), "2 objects not written: point, plane");

    // A sink that writes hidden objects gets the hidden curve too.
    RecordingSink all;
    all.writeHidden = true;
    CExportWalk walkAll(all);
    EXPECT_TRUE(walkAll.Visit(&root));
    EXPECT_NE(std::find(all.calls.begin(), all.calls.end(), "spline 4"), all.calls.end());

    // Reset forgets the count.
    walk.Reset();
    EXPECT_EQ(walk.GetNotWrittenCount(), 0);
    EXPECT_TRUE(walk.NotWrittenText().IsEmpty());
}

TEST_F(ExportWalkTest, FailureEndsTheWalkAndTheMemberWalkStops)
{
    CGroupList root(CString("root"));
    root.GetMembers().AddTail(Tagged(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)), kFailTag));
    // Must never be reached; a "segment 6" in the list would mean the walk went on after the
    // failure.
    root.GetMembers().AddTail(Tagged(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)), 6));
    RecordingSink sink;
    CExportWalk walk(sink);
    EXPECT_FALSE(walk.Visit(&root));
    // No step after the failed object, nothing after it, no group end.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin root", "segment 99"}));

    // The member walk itself: member order, nulls skipped, an early stop.
    CGroupArray array(CString("array"));
    array.GetMembers().Add(Tagged(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)), 1));
    array.GetMembers().Add(nullptr);
    array.GetMembers().Add(Tagged(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)), 2));
    array.GetMembers().Add(Tagged(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)), 3));
    std::vector<int> seen;
    EXPECT_FALSE(array.VisitMembers([&](CGeo& g) {
        seen.push_back(g.m_Tag);
        // True for the first member (one seen), false for the second (two seen), so the member
        // tagged 3 is not visited and VisitMembers returns false.
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    CGroup bare(CString("bare"));
    // The callback would stop the walk at once, so a true result shows that it was not called: a
    // plain CGroup has no members to visit.
    EXPECT_TRUE(bare.VisitMembers([](CGeo&) { return false; }));
}

TEST_F(ExportWalkTest, WritersReportWhatTheirFormatCannotHoldOnce)
{
    // Per writer: a scene of what it cannot hold beside what it can, and
    // the one message after the export.
    const auto mesh = [] {
        auto* m = new CTrirep(CTriParams(), 1, 0, 3, 1);
        const CVertex c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        m->AddFacet(0, c, CVektor(0, 0, 1));
        m->SetTriangleCount(1);
        m->CleanReadStlFile();
        return m;
    };
    const struct {
        const char* writer;
        // Factories instead of finished objects: each call makes a new one, so the mesh listed
        // twice for VDA-FS becomes two separate members of the tree.
        std::function<CGeo*()> extra[3];
        const char* message;
    } cases[] = {
        {"igs",
         {[] { return new CGeoVertex(CVertex(1, 2, 3)); }, [] { return new CGeoVektor(CVektor(0, 0, 1)); },
          [] { return new CGeoVertex(CVertex(3, 2, 1)); }},
         "3 objects not written: point, vector"},
        {"vda",
         {mesh, [] { return new CPlane(CVertex(0, 0, 0), CVektor(0, 0, 1)); }, mesh},
         "3 objects not written: mesh, plane"},
        {"edx",
         {[] { return new CGeoVertex(CVertex(1, 2, 3)); }, [] { return new CLine(CVertex(0, 0, 0), CVektor(1, 0, 0)); },
          [] { return new CPlane(CVertex(0, 0, 0), CVektor(0, 0, 1)); }},
         "3 objects not written: point, line, plane"},
        {"stl",
         {[] { return new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)); },
          [] { return new CCircle(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), 1.0); },
          [] { return new CGeoVertex(CVertex(1, 2, 3)); }},
         "3 objects not written: segment, arc, point"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.writer);
        // Drops the boxes of the previous writer, since Messages returns all recorded since the
        // last Clear.
        m_boxes.Clear();
        CGroupList root(CString("root"));
        // A surface is something all four formats can hold, so the export succeeds and the message
        // concerns the extra objects alone.
        root.GetMembers().AddTail(new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0),
                                               CVertex(1, 1, 0), "s"));
        for (const auto& make : k.extra)
            root.GetMembers().AddTail(make());
        const std::string path = m_folder.Path(std::string("out.") + k.writer);
        bool written = false;
        if (std::string(k.writer) == "igs") {
            CIGSFile file;
            written = file.Export(path.c_str(), &root);
        } else if (std::string(k.writer) == "vda") {
            CVDAFile file;
            written = file.Export(path.c_str(), &root) != 0;
        } else if (std::string(k.writer) == "edx") {
            CEdxFile file;
            written = file.Export(path.c_str(), &root);
        } else {
            CSTLFile file(path.c_str(), 1);
            written = file.Export(&root) != 0;
        }
        EXPECT_TRUE(written);
        EXPECT_EQ(Messages(), (std::vector<std::string>{k.message}));
        // Stops the test here unless there is exactly one box, because the next line reads the
        // first entry.
        ASSERT_EQ(m_boxes.GetCalls().size(), 1u);
        EXPECT_EQ(std::string(m_boxes.GetCalls()[0].caption.GetString()), "File Export");
    }
    // A tree that STL cannot hold at all writes no file, and says why.
    m_boxes.Clear();
    CGroupList curves(CString("curves"));
    curves.GetMembers().AddTail(new CEdge(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    CSTLFile file(m_folder.Path("curves.stl").c_str(), 1);
    EXPECT_EQ(file.Export(&curves), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"1 objects not written: segment"}));
}

TEST_F(ExportWalkTest, ConversionToleranceIsAShareOfTheSize)
{
    // A flat square 4 wide: its box has no depth but still its size.
    const CBezSurf flat(CVertex(0, 0, 0), CVertex(4, 0, 0), CVertex(0, 3, 0), CVertex(4, 3, 0), "flat");
    // The longest side of the box counts: 4 * 0.001 = 0.004. The diagonal of the 4 by 3 face,
    // which is 5, would give 0.005.
    EXPECT_DOUBLE_EQ(ConversionTolerance(flat, 0.001), 0.004);
    // The last two arguments are the lower and upper limit: 0.004 is cut to 0.002 here and raised
    // to 0.01 in the next check.
    EXPECT_DOUBLE_EQ(ConversionTolerance(flat, 0.001, 1e-6, 0.002), 0.002);
    EXPECT_DOUBLE_EQ(ConversionTolerance(flat, 0.001, 0.01, 1.0), 0.01);
    // No points, no size: the lower limit.
    const CGroupList empty(CString("empty"));
    // Without limits given, the lower one is 0, so a caller that needs a tolerance above zero for
    // an empty tree has to pass its own.
    EXPECT_EQ(ConversionTolerance(empty, 0.001), 0.0);
    EXPECT_EQ(ConversionTolerance(empty, 0.001, 1e-6, 1.0), 1e-6);
}

} // namespace
