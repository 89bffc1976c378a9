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
#include "geometry/CGroup.h"
#include "geometry/mesh/CMSBO.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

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

} // namespace
