// The document's commands with fake dialogs, fake readers and a fake view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "QapDocTestSupport.h"
#include "exchange/ExchangeFormats.h"
#include "platform/Profile.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

using namespace qap;
using namespace qaptest;

namespace {

// Drives the document through its command ids and checks what changes in its tree, marked array,
// selection, profile entries and view updates. Fakes stand in for the dialogs and the file
// readers, so an import takes its path from chosenPath and gets a fixed group of surface, mesh,
// surface. Tests that need objects import first; a selection made by hand takes two steps, the
// remove mark on the object and its entry in m_pSelection. Table cases share one document, so a
// later case starts from what the earlier ones left.
class QapDocCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.SetDialogs(&dialogs);
        doc.AddView(&view);
        for (const SFileFormat& format : FileFormats()) {
            if (!format.read)
                continue;
            const int type = format.type;
            doc.SetCadReader(type, [this, type](const CString& path) -> std::unique_ptr<CGroupList> {
                // Recorded before the answer is chosen, so a reader that answers null still shows
                // that it was called.
                readType = type;
                readPath = path;
                if (!readerAnswers)
                    return nullptr;
                auto group = std::make_unique<CGroupList>(CString("file"));
                // The mesh sits between the two surfaces, so a marked array with both surfaces
                // first shows that the document ordered them by kind. The squares lie at z = 0 and
                // z = 1, which tells them apart.
                group->GetMembers().AddTail(MakeSquare(0.0));
                group->GetMembers().AddTail(MakeMesh());
                group->GetMembers().AddTail(MakeSquare(1.0));
                return group;
            });
        }
    }

    // Imports a file of three objects: two surfaces and a mesh.
    void Import(const char* path = "/data/part.igs")
    {
        dialogs.chosenPath = path;
        doc.OnCommand(ID_IMPORT_CAD);
    }

    CQapDoc doc;
    CFakeDialogs dialogs;
    CFakeView view;
    ScopedMessageBoxes boxes;
    int readType = 0;
    CString readPath;
    bool readerAnswers = true;
};

} // namespace

TEST_F(QapDocCommands, ImportChoosesTheReaderByExtensionElseByFilterIndex)
{
    // The first four paths have an extension that beats the filter: a.edx with filter 3 is read as
    // type 1, and a.IGS matches in spite of its capitals. The other three name no format, so the
    // filter index gives types 2, 4 and 3.
    struct Case {
        const char* path;
        int filterIndex;
        int expectedType;
    } cases[] = {
        {"/d/a.edx", 3, 1}, {"/d/a.IGS", 1, 2}, {"/d/a.vda", 1, 3}, {"/d/a.stl", 2, 4},
        {"/d/a.txt", 2, 2}, {"/d/noext", 4, 4}, {"/d/a.dat", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        readType = 0;
        dialogs.closingFilterIndex = c.filterIndex;
        Import(c.path);
        EXPECT_EQ(readType, c.expectedType);
        EXPECT_STREQ(readPath, c.path);
    }
    // The profile holds what the last case left, path /d/a.dat with type 3, so reordering the
    // table changes these two values.
    EXPECT_STREQ(AfxGetProfile().GetProfileString("Settings", "CAD Directory", ""), "/d/");
    EXPECT_EQ(AfxGetProfile().GetProfileInt("Settings", "CAD Format", 0), 3u);
}

TEST_F(QapDocCommands, ImportMarksSurfacesThenMeshesAndRefits)
{
    Import();
    ASSERT_EQ(doc.m_pRoot->GetMembers().GetCount(), 1);
    const CGeoArray& marked = doc.m_pMarked->GetMembers();
    ASSERT_EQ(marked.GetSize(), 3);
    EXPECT_TRUE(marked.GetAt(0)->IsSurface());
    EXPECT_TRUE(marked.GetAt(1)->IsSurface());
    EXPECT_TRUE(marked.GetAt(2)->IsTrirep());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.updates, (std::vector<Update>{{HINT_REFIT, nullptr}}));
}

// There are three ways to get no group: the reader answers null, the format has no reader, or
// neither the extension nor filter index 5 leads to a format. The outcome must be the same for the
// three.
TEST_F(QapDocCommands, AFailedOrUnknownReadBeepsAndChangesNothing)
{
    struct Case {
        const char* name;
        const char* path;
        int filterIndex;
        bool readerAnswers;
    } cases[] = {
        {"reader answers null", "/d/a.igs", 1, false},
        {"type without reader", "/d/a.vdp", 1, true},
        {"filter index on no format", "/d/a.txt", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.service.Clear();
        view.updates.clear();
        readerAnswers = c.readerAnswers;
        dialogs.closingFilterIndex = c.filterIndex;
        Import(c.path);
        EXPECT_EQ(doc.m_pRoot->GetMembers().GetCount(), 0);
        EXPECT_EQ(boxes.service.GetBeeps().size(), 1u);
        EXPECT_TRUE(view.updates.empty()) << "the views are not refitted";
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(QapDocCommands, CancelledImportChangesNothing)
{
    dialogs.openOk = false;
    Import();
    EXPECT_EQ(readType, 0);
    EXPECT_TRUE(view.updates.empty());
    EXPECT_FALSE(doc.IsModified());
}

// The file's group goes from 3 members to 2, so the mesh is still in the tree and has merely lost
// its place in the marked array. The deleted surface is both picked and selected, which means the
// pick has to be reset too, or it would refer to an object gone from the tree.
TEST_F(QapDocCommands, DeleteRemovesTheSelectionAndTheMarkedMeshes)
{
    Import();
    CGeo* first = doc.m_pMarked->GetMembers().GetAt(0);
    doc.m_pPicked = first;
    doc.m_nPickIndex = 0;
    first->SetRemoveMark(1);
    doc.m_pSelection->GetMembers().AddTail(first);
    view.updates.clear();
    doc.OnCommand(ID_DELETE_SELECTED);
    const CGeoArray& marked = doc.m_pMarked->GetMembers();
    ASSERT_EQ(marked.GetSize(), 1); // the other surface; the mesh is no longer marked
    EXPECT_TRUE(marked.GetAt(0)->IsSurface());
    EXPECT_EQ(doc.m_pPicked, nullptr);
    EXPECT_EQ(doc.m_nPickIndex, -1);
    EXPECT_TRUE(doc.m_pSelection->GetMembers().IsEmpty());
    EXPECT_EQ(static_cast<CGroupList*>(doc.m_pRoot->GetMembers().GetHead())->GetMembers().GetCount(), 2);
    EXPECT_EQ(view.updates, (std::vector<Update>{{HINT_INVALIDATE, nullptr}}));
}

TEST_F(QapDocCommands, PickNextAndPreviousWrapAround)
{
    Import();
    struct Case {
        UINT command;
        int from;
        int expected;
    } cases[] = {{ID_PICK_NEXT, 2, 0}, {ID_PICK_PREVIOUS, 0, 2}, {ID_PICK_NEXT, -1, 0}, {ID_PICK_NEXT, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " from " << c.from);
        // The index is set by hand, but m_pPicked still holds the object of the case before. In
        // the third case the index is -1 while member 2 is picked, so the old pick mark has to be
        // cleared without help from the index.
        doc.m_nPickIndex = c.from;
        doc.OnCommand(c.command);
        EXPECT_EQ(doc.m_nPickIndex, c.expected);
        CGeo* expected = doc.m_pMarked->GetMembers().GetAt(c.expected);
        EXPECT_EQ(doc.m_pPicked, expected);
        EXPECT_EQ(expected->m_ExtraAttribute, 1);
        int pickedCount = 0;
        doc.m_pMarked->GetMembers().ForEachMember([&](CGeo* p) { pickedCount += p->m_ExtraAttribute; });
        EXPECT_EQ(pickedCount, 1);
    }
}

TEST_F(QapDocCommands, AddingTheSamePickedObjectTwiceKeepsItOnce)
{
    Import();
    doc.OnCommand(ID_PICK_NEXT);
    CGeo* object = doc.m_pPicked;
    doc.OnCommand(ID_ADD_PICKED);
    // From -1 the next pick is member 0 again, so the same object is picked a second time whatever
    // the add did to the pick.
    doc.m_nPickIndex = -1;
    doc.OnCommand(ID_PICK_NEXT);
    ASSERT_EQ(doc.m_pPicked, object);
    doc.OnCommand(ID_ADD_PICKED);
    EXPECT_EQ(doc.m_pSelection->GetMembers().GetCount(), 1);
    EXPECT_EQ(object->m_RemoveMark, 1);
    // Remove takes it out again and clears its mark.
    doc.m_nPickIndex = -1;
    doc.OnCommand(ID_PICK_NEXT);
    doc.OnCommand(ID_REMOVE_PICKED);
    EXPECT_EQ(doc.m_pSelection->GetMembers().GetCount(), 0);
    EXPECT_EQ(object->m_RemoveMark, 0);
}

TEST_F(QapDocCommands, SelectAllAndClearSelection)
{
    Import();
    doc.OnCommand(ID_SELECT_ALL);
    EXPECT_EQ(doc.m_pSelection->GetMembers().GetCount(), 3);
    doc.m_pMarked->GetMembers().ForEachMember([](CGeo* p) { EXPECT_EQ(p->m_RemoveMark, 1); });
    doc.OnCommand(ID_CLEAR_SELECTION);
    EXPECT_EQ(doc.m_pSelection->GetMembers().GetCount(), 0);
    doc.m_pMarked->GetMembers().ForEachMember([](CGeo* p) { EXPECT_EQ(p->m_RemoveMark, 0); });
}

// The length of the direction does not count: (0, 0, 2) with distance 3 takes z from 1 to 4, not
// to 7. A zero direction gives no way to go, so distance 5 leaves z at 1. The third case still has
// 2 root members because the copy made by the second stays in the tree.
TEST_F(QapDocCommands, TranslationWithAZeroDirectionMovesNothingButTheCopyIsAdded)
{
    Import();
    CGeo* surface = doc.m_pMarked->GetMembers().GetAt(1); // z = 1
    surface->SetRemoveMark(1);
    doc.m_pSelection->GetMembers().AddTail(surface);
    struct Case {
        const char* name;
        CVektor direction;
        double distance;
        BOOL moveOriginals;
        double expectedZ;
        int rootMembers;
    } cases[] = {
        {"zero direction in place", CVektor(0, 0, 0), 5.0, TRUE, 1.0, 1},
        {"zero direction as copy", CVektor(0, 0, 0), 5.0, FALSE, 1.0, 2},
        {"unit step in place", CVektor(0, 0, 2), 3.0, TRUE, 4.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.translation.m_vDirection = c.direction;
        dialogs.translation.m_dDistance = c.distance;
        dialogs.translation.m_bMoveOriginals = c.moveOriginals;
        doc.OnCommand(ID_TRANSLATE);
        EXPECT_EQ(surface->GetBoundingBox().zmin, c.expectedZ);
        EXPECT_EQ(doc.m_pRoot->GetMembers().GetCount(), c.rootMembers);
    }
    CGeo* copy = doc.m_pRoot->GetMembers().GetTail();
    EXPECT_STREQ(copy->GetName(), "Translate");
    // The copy is still at z = 1 although the third case moved the original to 4, so a new copy
    // does not join the selection. It is marked, though, which makes four with the three imported
    // objects.
    EXPECT_EQ(copy->GetBoundingBox().zmin, 1.0);
    EXPECT_EQ(doc.m_pMarked->GetMembers().GetSize(), 4);
}

TEST_F(QapDocCommands, MirrorInPlaceFlipsTheNormalsAfterwards)
{
    Import();
    auto* surface = static_cast<CSurface*>(doc.m_pMarked->GetMembers().GetAt(0));
    std::unique_ptr<CGeo> mirroredOnly(CopyGeo(*surface));
    surface->SetRemoveMark(1);
    doc.m_pSelection->GetMembers().AddTail(surface);
    dialogs.mirror.m_vNormal = CVektor(1, 0, 0);
    dialogs.mirror.m_ptPlanePoint = CVertex(0, 0, 0);
    dialogs.mirror.m_bMoveOriginals = TRUE;
    doc.OnCommand(ID_MIRROR);
    // The expected surface is built from a copy taken before the command ran. Mirroring at x = 0
    // reverses the orientation, so the normals are flipped after it. The bounding box is the same
    // whichever way they point, hence the extra look at the start point.
    MirrorGeo(mirroredOnly.get(), CPlane(CVertex(0, 0, 0), CVektor(1, 0, 0)));
    mirroredOnly->FlipNormal();
    EXPECT_EQ(Bounds(surface->GetBoundingBox()), Bounds(mirroredOnly->GetBoundingBox()));
    EXPECT_EQ(surface->GetStartPoint().x, mirroredOnly->GetStartPoint().x);
    EXPECT_EQ(surface->GetStartPoint().y, mirroredOnly->GetStartPoint().y);
}

TEST_F(QapDocCommands, StatisticsOfAnEmptyTree)
{
    // An empty tree has no extent and no triangles, so the sizes must print as zero and
    // Pixel/Triangle as 0 in spite of the zero divisor.
    doc.OnStatistics();
    ASSERT_EQ(dialogs.statistics.size(), 14u);
    EXPECT_STREQ(dialogs.statistics[8], "Size x: 0.0000");
    EXPECT_STREQ(dialogs.statistics[10], "Size z: 0.0000");
    EXPECT_STREQ(dialogs.statistics[11], "Draw Time: 0.000 sec");
    EXPECT_STREQ(dialogs.statistics[13], "Pixel/Triangle: 0");
}

TEST_F(QapDocCommands, GridSnapCancelledStillWritesBackAndMarksModified)
{
    const CGlobalSettings before = doc.m_Settings;
    // Cancel drops the 99.0 waiting in the dialog, yet the command runs to its end, so the
    // document counts as modified and the views redraw. The second run, with OK, takes the same
    // 99.0.
    dialogs.ok = false;
    dialogs.gridSnap.m_dGridSpacing = 99.0;
    doc.OnCommand(ID_GRID_SNAP);
    EXPECT_EQ(doc.m_Settings.m_dGridSpacing, before.m_dGridSpacing);
    EXPECT_EQ(doc.m_Settings.m_bGridOn, before.m_bGridOn);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.updates, (std::vector<Update>{{HINT_INVALIDATE, nullptr}}));
    dialogs.ok = true;
    doc.OnCommand(ID_GRID_SNAP);
    EXPECT_EQ(doc.m_Settings.m_dGridSpacing, 99.0);
}

TEST_F(QapDocCommands, ColourReadsAndWritesTheCustomColours)
{
    Import();
    CGeo* surface = doc.m_pMarked->GetMembers().GetAt(0);
    surface->SetRemoveMark(1);
    doc.m_pSelection->GetMembers().AddTail(surface);
    // The profile is reached through a global function and is not part of the fixture. Without the
    // entry, the value read at the end must come from this command and not from an earlier one.
    AfxGetProfile().DeleteEntry("Color", "CustomColor 0");
    doc.OnCommand(ID_COLOR_SELECTION);
    EXPECT_EQ(dialogs.shownCustom[15], 0xFFFFFFu);
    EXPECT_EQ(surface->m_Color, RGB(1, 2, 3));
    EXPECT_EQ(AfxGetProfile().GetProfileInt("Color", "CustomColor 0", 0), RGB(1, 2, 3));
}

TEST_F(QapDocCommands, EnablingRules)
{
    EXPECT_TRUE(doc.IsCommandEnabled(ID_IMPORT_CAD));
    EXPECT_FALSE(doc.IsCommandEnabled(ID_PICK_NEXT));
    EXPECT_FALSE(doc.IsCommandEnabled(ID_TRANSLATE));
    Import();
    EXPECT_TRUE(doc.IsCommandEnabled(ID_STATISTICS));
    EXPECT_FALSE(doc.IsCommandEnabled(ID_DELETE_SELECTED));
    doc.OnCommand(ID_SELECT_ALL);
    EXPECT_TRUE(doc.IsCommandEnabled(ID_DELETE_SELECTED));
    EXPECT_FALSE(doc.IsCommandEnabled(1));
}

namespace {

// A binary STL file of a grid of side x side small facets of spacing 1
// (three corners a facet, nine floats) in a shuffled order; the corners of
// each record in the file's order.
std::vector<std::array<float, 9>> WriteShuffledGridStl(const std::string& path, int side)
{
    std::vector<std::array<float, 9>> facets;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const float x = float(i), y = float(j);
            // A right triangle with legs of 0.5, so neighbours do not touch. The halves are exact
            // in float, which lets the test compare the corners it reads back without a tolerance.
            facets.push_back({x, y, 0, x + 0.5f, y, 0, x, y + 0.5f, 0});
        }
    // A fixed seed repeats the same order. The standard lays down the sequence of mt19937 but not
    // how std::shuffle draws from it, so the swaps are written out.
    std::mt19937 random(9);
    for (size_t i = facets.size(); i > 1; --i)
        std::swap(facets[i - 1], facets[random() % i]);
    std::string bytes(80, ' ');
    const uint32_t count = uint32_t(facets.size());
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    const float normal[3] = {0, 0, 1};
    for (const auto& f : facets) {
        bytes.append(reinterpret_cast<const char*>(normal), sizeof normal);
        bytes.append(reinterpret_cast<const char*>(f.data()), sizeof(float) * f.size());
        // Two attribute bytes close the record: 12 for the normal, 36 for the corners and 2 here
        // make 50. With side 32 the file has 84 + 1024 * 50 = 51284 bytes.
        bytes.append(2, '\0');
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the caller opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return facets;
}

} // namespace

TEST_F(QapDocCommands, StlFacetsAreReadInSpatialOrderOtherReadsKeepTheFileOrder)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / "viewer_model_stl_spatial_order.stl").string();
    const auto facets = WriteShuffledGridStl(path, 32);
    // The mean distance between the first corners of consecutive triangles
    // of a mesh (spacing 1
    // in the grid; about 21 in its shuffled file).
    const auto meanStep = [](const CTrirep& mesh) {
        const CVertex* v = mesh.GetVertices()->GetData();
        const auto corner = [&](INT_PTR i) { return v[mesh.GetTriangles()->GetAt(i)->m_VertexCorners[0]]; };
        double sum = 0.0;
        const INT_PTR n = mesh.GetTriangles()->GetSize();
        // A step joins two triangles, so the 1024 of this grid give 1023 steps, and the mean needs
        // a mesh of at least two.
        for (INT_PTR i = 1; i < n; ++i) {
            const CVertex a = corner(i - 1), b = corner(i);
            sum += std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
        }
        return sum / double(n - 1);
    };

    doc.SetCadReader(FILETYPE_STL, nullptr); // the program's own reader
    Import(path.c_str());
    const CGeoArray& marked = doc.m_pMarked->GetMembers();
    ASSERT_EQ(marked.GetSize(), 1);
    const auto* shown = dynamic_cast<const CTrirep*>(marked.GetAt(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetFacetCount(), 32 * 32);
    EXPECT_LT(meanStep(*shown), 2.0);

    // Read with the default options (the design program's imports), the
    // triangles are the file's records in their order.
    const std::unique_ptr<CGroupList> read = ReadExchangeFile(FILETYPE_STL, CString(path.c_str()));
    ASSERT_NE(read, nullptr);
    const auto* mesh = dynamic_cast<const CTrirep*>(read->GetMembers().GetHead());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetTriangles()->GetSize(), INT_PTR(facets.size()));
    const CVertex* v = mesh->GetVertices()->GetData();
    for (size_t i = 0; i < facets.size(); ++i) {
        const CVertex& first = v[mesh->GetTriangles()->GetAt(INT_PTR(i))->m_VertexCorners[0]];
        ASSERT_EQ(first, CVertex(facets[i][0], facets[i][1], facets[i][2])) << "facet " << i;
    }
    std::filesystem::remove(path);
}
