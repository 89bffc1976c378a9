// The STL export of a solid boundary model: its faces are written as the
// surfaces they are, one after the other, and a model without faces writes
// nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "exchange/stl/CSTLFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

// The sewing tolerance of the model.
constexpr double kSewingTol = 0.01;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class StlSolidExportTest : public ::testing::Test {
protected:
    StlSolidExportTest() : m_boxScope(m_boxes)
    {
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        t.Set(12153, "Writing ");
        t.Set(12155, "Cancel?");
        t.Set(13008, "Cannot open %s.");
    }
    ~StlSolidExportTest() override { AfxGetLanguageStringTable().Clear(); }

    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope;
    ScratchFolder m_folder{"stlsolid"};
};

TEST_F(StlSolidExportTest, ModelWithoutFacesWritesNothing)
{
    const std::string path = m_folder.Path("old.stl");
    std::ofstream(path, std::ios::binary) << "old contents";
    CMSBO empty;
    CGroupList group(CString("g"));
    group.GetMembers().AddTail(new CMSBO());
    for (CGeo* object : {static_cast<CGeo*>(&empty), static_cast<CGeo*>(&group)}) {
        CSTLFile out(path.c_str(), 1);
        EXPECT_EQ(out.Export(object), 0);
        EXPECT_EQ(ReadBytes(path), "old contents");
    }
}

TEST_F(StlSolidExportTest, ModelWritesTheMeshesOfItsFaces)
{
    // Two unit squares sharing a side, and a triangle: the model's faces.
    CGroupList faces(CString("faces"));
    faces.GetMembers().AddTail(new CBezSurf(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 0), "a"));
    faces.GetMembers().AddTail(new CBezSurf(CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(1, 1, 0), CVertex(2, 1, 0), "b"));
    faces.GetMembers().AddTail(new CBezSurf(CVertex(0, 1, 0), CVertex(1, 1, 0), CVertex(0, 2, 1), "c"));
    CMSBO model(faces, kSewingTol);
    ASSERT_EQ(model.GetFaceCount(), 3);
    // The faces alone (which triangulates them), then the model: the same
    // facets in the same order.
    const std::string alone = m_folder.Path("faces.stl"), solid = m_folder.Path("solid.stl");
    CSTLFile(alone.c_str(), 1).Export(&faces);
    int facets = 0;
    for (int i = 0; i < model.GetFaceCount(); ++i) {
        ASSERT_NE(model.GetFace(i)->GetMesh(), nullptr);
        facets += model.GetFace(i)->GetMesh()->GetFacetCount();
    }
    CSTLFile out(solid.c_str(), 1);
    ASSERT_EQ(out.Export(&model), 1);
    const std::string bytes = ReadBytes(solid);
    ASSERT_EQ(bytes.size(), 84 + 50 * size_t(facets));
    EXPECT_EQ(bytes.substr(80), ReadBytes(alone).substr(80));
}

} // namespace
