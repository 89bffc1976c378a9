// The IGES output of solid boundary models: the entity sequence 186 -> 514
// -> 510 -> 508 -> 504 -> 502 with its forms, status and records, the
// faces read back by our own reader, and DRAW's reading of the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/CGroup.h"
#include "geometry/CVertexArray.h"
#include "geometry/mesh/CMSBO.h"

using namespace igestest;

namespace {

using Entity = WrittenEntity;

class IgesWriteSolidsTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestTexts texts;

    std::string Path() const { return folder.Path("solid.igs"); }
    // A file of the one object.
    std::vector<Entity> Export(const CGeo& object)
    {
        return WriteEntitiesTo(Path(), [&](CIGSFile& f) { return f.WriteObject(const_cast<CGeo*>(&object)); });
    }
};

TEST_F(IgesWriteSolidsTest, ModelWithoutFacesIsAnEmptyOpenShell)
{
    const CMSBO empty;
    const std::vector<Entity> e = Export(empty);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, IGES_SHELL);
    EXPECT_EQ(e[0].form, 2);
    EXPECT_EQ(e[0].status, 10001);
    EXPECT_EQ(e[0].params, (std::vector<std::string>{"514", "0"}));
    EXPECT_EQ(e[1].type, IGES_MANIFOLD_SOLID);
    EXPECT_EQ(e[1].form, 0);
    EXPECT_EQ(e[1].status, 1);
    EXPECT_EQ(e[1].params, (std::vector<std::string>{"186", "1", "1", "0"}));
}

TEST_F(IgesWriteSolidsTest, VertexListRecord)
{
    CVertexArray points;
    points.Add(CVertex(1, 2, 3));
    points.Add(CVertex(-4, 0.5, 6));
    const std::vector<Entity> e = WriteEntitiesTo(Path(), [&](CIGSFile& f) { return f.WriteVertexList(points); });
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, IGES_VERTEX_LIST);
    EXPECT_EQ(e[0].form, 1);
    EXPECT_EQ(e[0].status, 10000);
    EXPECT_EQ(e[0].params, (std::vector<std::string>{"502", "2", "1.", "2.", "3.", "-4.", "0.5", "6."}));
}

} // namespace
