// The document's change notification and the unit conversion.
#include <gtest/gtest.h>

#include "QapDocTestSupport.h"
#include "viewer/model/ViewerUnits.h"

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"

#include <functional>

using namespace qap;
using namespace qaptest;

// Each kind runs against its own document holding two squares. The first square is at once a root
// member, the pick and the sole selection member, so every hint in the table has an object to
// carry.
TEST(QapDocNotify, EachKindGivesItsModifiedFlagAndHintSequence)
{
    struct Case {
        int kind;
        bool modified;
        // Separate from the modified flag because the two differ: kinds 2 and 4 mark the document
        // modified but must leave the scene box as it was.
        bool boxUpdated;
        // hints, with the object: 'p' picked, 's' selection, '0' null
        std::vector<std::pair<int, char>> hints;
    } cases[] = {
        {1, true, true, {{HINT_REFIT, '0'}}},
        {2, true, false, {{HINT_INVALIDATE, '0'}}},
        {3, true, true, {{HINT_REFIT, '0'}}},
        {4, true, false, {{HINT_INVALIDATE, '0'}}},
        {5, false, false, {{HINT_HIGHLIGHT_PICKED, 'p'}}},
        {6, false, false, {{HINT_REDRAW_OBJECT, 'p'}}},
        {7, false, false, {{HINT_HIGHLIGHT_PICKED, 'p'}, {HINT_REDRAW_OBJECT, 'p'}}},
        {8, false, false, {{HINT_REDRAW_OBJECT, 's'}}},
        {9, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CQapDoc doc;
        CFakeView view;
        doc.AddView(&view);
        CGeo* square = MakeSquare(3.0);
        doc.m_pRoot->GetMembers().AddTail(square);
        doc.m_pRoot->GetMembers().AddTail(MakeSquare(4.0));
        doc.m_pPicked = square;
        doc.m_pSelection->GetMembers().AddTail(square);
        doc.NotifyChange(c.kind);
        EXPECT_EQ(doc.IsModified(), c.modified);
        // The unit squares at z = 3 and z = 4 together span 0..1 in x and y and 3..4 in z. A kind
        // that does not refit must leave the box of plus and minus 100 that the document had
        // before, although the tree already holds the squares.
        const std::vector<double> expectedBox =
            c.boxUpdated ? std::vector<double>{0.0, 1.0, 0.0, 1.0, 3.0, 4.0} : HundredBox();
        EXPECT_EQ(Bounds(doc.m_SceneBox), expectedBox);
        std::vector<Update> expected;
        // The table can only name the objects by letter, since the square and the selection exist
        // only once the case's document is built. The letters become pointers here.
        for (auto [hint, who] : c.hints)
            expected.push_back({hint, who == 'p' ? static_cast<CObject*>(square)
                                      : who == 's' ? static_cast<CObject*>(doc.m_pSelection.get())
                                                   : nullptr});
        // The whole sequence is compared, so order and number count: kind 7 must highlight before
        // it redraws, and an update sent by AddView or the setup would show up as an extra entry.
        EXPECT_EQ(view.updates, expected);
        // The square is in both the root's list and the selection's. It leaves the selection
        // before the document is destroyed, so that only the root's list still holds it then.
        doc.m_pSelection->GetMembers().RemoveAll();
    }
}

TEST(QapDocNotify, WithoutPickOrSelectionTheObjectHintsAreLeftOutOrCarryNull)
{
    // Without an object, kinds 5 and 8 send nothing at all, while kind 6 still sends its redraw
    // with null. Kind 7 combines both rules: its highlight disappears and its redraw stays.
    struct Case {
        int kind;
        std::vector<Update> hints;
    } cases[] = {
        {5, {}},
        {6, {{HINT_REDRAW_OBJECT, nullptr}}},
        {7, {{HINT_REDRAW_OBJECT, nullptr}}},
        {8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CQapDoc doc;
        CFakeView view;
        doc.AddView(&view);
        doc.NotifyChange(c.kind);
        EXPECT_EQ(view.updates, c.hints);
    }
}

// The picked square sits inside a group, one level below the root, so a reset that touched only
// the root's direct members would leave its attribute at 1.
TEST(QapDocNotify, ClearPickResetsTheExtraAttributeOfTheWholeTree)
{
    CQapDoc doc;
    auto* group = new CGroupList(CString("g"));
    CGeo* inner = MakeSquare(0.0);
    group->GetMembers().AddTail(inner);
    doc.m_pRoot->GetMembers().AddTail(group);
    // The attribute must be non-zero before ClearPick, or the check for 0 would prove nothing.
    inner->SetExtraAttribute(1);
    doc.m_pPicked = inner;
    doc.ClearPick();
    EXPECT_EQ(inner->m_ExtraAttribute, 0);
    EXPECT_EQ(doc.m_pPicked, nullptr);
}

TEST(QapDocSceneBox, ATrimmedSurfaceCountsWithItsTrimmedPartOnly)
{
    // A tilted plane patch over 0..100 in x, y and z; trimmed to the first
    // tenth of both parameters it covers 0..10 (the cut faces of unbounded
    // planes, cylinders and cones read from IGES files are of this kind).
    constexpr double kSide = 100.0;
    constexpr double kTrim = 0.1;
    struct Case {
        const char* name;
        bool trimmed;
        double extent;
    } cases[] = {{"trimmed", true, kSide * kTrim}, {"untrimmed", false, kSide}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQapDoc doc;
        // The corners give z = x over the whole patch, so a single extent describes all three axes
        // of the expected box.
        auto* patch = new CBezSurf(CVertex(0, 0, 0), CVertex(kSide, 0, kSide), CVertex(0, kSide, 0),
                                   CVertex(kSide, kSide, kSide), CString("patch"));
        if (c.trimmed) {
            CVertexArray loop;
            // The loop lives in the parameter plane (z stays 0) and is closed by repeating its
            // first point. It is the same square in both parameters, so the expected box does not
            // depend on which parameter runs along x.
            for (const auto& [u, v] : {std::pair{0.0, 0.0}, {kTrim, 0.0}, {kTrim, kTrim}, {0.0, kTrim}, {0.0, 0.0}})
                loop.Add(CVertex(u, v, 0.0));
            patch->SetOuterTrimLoop(&loop);
        }
        doc.m_pRoot->GetMembers().AddTail(patch);
        doc.NotifyChange(CHANGE_GEOMETRY);
        const std::vector<double> expected = {0.0, c.extent, 0.0, c.extent, 0.0, c.extent};
        const std::vector<double> box = Bounds(doc.m_SceneBox);
        // The tolerance comes to 0.1 model units, while a box that ignored the trim loop would
        // miss the upper bounds by 90.
        for (size_t i = 0; i < box.size(); ++i)
            EXPECT_NEAR(box[i], expected[i], kSide * 1e-3) << "bound " << i;
    }
}

TEST(QapDocSceneBox, AFlatSceneKeepsItsExtentAndGetsADepthFromIt)
{
    // The views fit the scene box: a drawing in one plane, a straight line
    // or a single point far from the origin is framed where it lies, each
    // side without extent widened by 5 % of the longest side (a point gets
    // the empty tree's cube about it).
    struct Case {
        const char* name;
        // A function rather than an object, so that each shape is created only when its own case
        // adds it to a document.
        std::function<CGeo*()> make;
        std::vector<double> expected;
    };
    // The flat sides follow from the longest one. The first plate is 40 long, 5 % is 2, so z = 5
    // becomes 3..7; the second is 20 long, so x = -7 becomes -8..-6. The line is 200 long and gets
    // 10 on either side in x and z. The point has no longest side and gets 100 on either side of
    // each coordinate.
    const Case cases[] = {
        {"plate in a plane of constant z",
         [] {
             return new CBezSurf(CVertex(1000, 2000, 5), CVertex(1040, 2000, 5), CVertex(1000, 2020, 5),
                                 CVertex(1040, 2020, 5), CString("plate"));
         },
         {1000, 1040, 2000, 2020, 3, 7}},
        {"plate in a plane of constant x",
         [] {
             return new CBezSurf(CVertex(-7, 0, 0), CVertex(-7, 10, 0), CVertex(-7, 0, 20), CVertex(-7, 10, 20),
                                 CString("plate"));
         },
         {-8, -6, 0, 10, 0, 20}},
        {"line along y", [] { return new CEdge(CVertex(3, -50, 4), CVertex(3, 150, 4)); },
         {-7, 13, -50, 150, -6, 14}},
        {"single point", [] { return new CGeoVertex(CVertex(500, 600, 700)); }, {400, 600, 500, 700, 600, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQapDoc doc;
        doc.m_pRoot->GetMembers().AddTail(c.make());
        doc.NotifyChange(CHANGE_GEOMETRY);
        const std::vector<double> box = Bounds(doc.m_SceneBox);
        for (size_t i = 0; i < box.size(); ++i)
            EXPECT_NEAR(box[i], c.expected[i], 1e-9) << "bound " << i;
    }
}
