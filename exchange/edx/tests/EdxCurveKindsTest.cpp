// Every curve kind that an EDX file can hold is written: segments, arcs
// (the mixed form of a curve record), Bezier chains, polynomial and NURBS
// curves (as Bezier chains), also inside groups; none is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchange/edx/CEdxFile.h"
#include "exchange/tests/ScratchFolder.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

constexpr double kPointTol = 1e-12;
// The reader makes a cubic Bezier chain of an arc read: its points lie on
// the circle within this share of the radius.
constexpr double kOnCircleShare = 1e-3;

std::vector<CGeo*> Members(CGeo* group)
{
    std::vector<CGeo*> out;
    if (auto* list = dynamic_cast<CGroupList*>(group))
        for (POSITION pos = list->GetMembers().GetHeadPosition(); pos;)
            out.push_back(list->GetMembers().GetNext(pos));
    return out;
}

double Distance(const CVertex& a, const CVertex& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class EdxCurveKindsTest : public ::testing::Test {
protected:
    EdxCurveKindsTest() : m_boxScope(m_boxes)
    {
        CStringTable& t = AfxGetLanguageStringTable();
        t.Clear();
        t.Set(12152, "Reading ");
        t.Set(12153, "Writing ");
        t.Set(12155, "Cancel?");
        t.Set(361, "Group %d");
    }
    ~EdxCurveKindsTest() override { AfxGetLanguageStringTable().Clear(); }

    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope;
    ScratchFolder m_folder{"edxcurves"};
};

TEST_F(EdxCurveKindsTest, SegmentsArcsAndSplinesAreAllWritten)
{
    const CVertex a(0.5, 1.0 / 3.0, 2), b(4, -1, 2.25);
    const CVertex centre(1, 1, 0.5);
    CGroupList scene(CString("scene"));
    scene.GetMembers().AddTail(new CEdge(a, b));
    scene.GetMembers().AddTail(new CCircle(centre, CVertex(2, 1, 0.5), CVertex(1, 2, 0.5), 1.0));
    scene.GetMembers().AddTail(new CCircle(centre, CVertex(1, 2, 0.5), CVertex(2, 1, 0.5), -1.0));
    scene.GetMembers().AddTail(new CCnurb(CVertex(0, 0, 0), 0.0, 0.5 * PI, 2.0));
    const CVertex cubic[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
    scene.GetMembers().AddTail(new CCpoly(CCseg(1, cubic, 3)));
    auto* inner = new CGroupList(CString("inner"));
    inner->GetMembers().AddTail(new CEdge(b, a));
    scene.GetMembers().AddTail(inner);

    const std::string path = m_folder.Path("curves.edx");
    {
        CEdxFile file;
        ASSERT_TRUE(file.Export(path.c_str(), &scene));
    }
    // Nothing was left out, so nothing is reported.
    EXPECT_TRUE(m_boxes.GetCalls().empty());

    CEdxFile reader;
    const std::unique_ptr<CGroupList> root(reader.Import(path.c_str()));
    ASSERT_NE(root, nullptr);
    const std::vector<CGeo*> groups = Members(root.get());
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<CGeo*> read = Members(groups[0]);
    ASSERT_EQ(read.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(read[i]->IsSpline());
    }
    // The segment: a straight chain between its ends.
    EXPECT_LE(Distance(read[0]->GetStartPoint(), a), kPointTol);
    EXPECT_LE(Distance(read[0]->GetEndPoint(), b), kPointTol);
    // The arcs: from start to end on their circle, either way round.
    // Both run over the quarter between (2, 1) and (1, 2), not round the
    // rest of the circle.
    const double h = std::sqrt(0.5);
    const CVertex middle(1 + h, 1 + h, 0.5);
    const struct {
        size_t index;
        CVertex start, end;
    } arcs[] = {{1, CVertex(2, 1, 0.5), CVertex(1, 2, 0.5)}, {2, CVertex(1, 2, 0.5), CVertex(2, 1, 0.5)}};
    for (const auto& arc : arcs) {
        SCOPED_TRACE(arc.index);
        const CGeo& curve = *read[arc.index];
        EXPECT_LE(Distance(curve.GetStartPoint(), arc.start), kPointTol);
        EXPECT_LE(Distance(curve.GetEndPoint(), arc.end), kPointTol);
        const std::unique_ptr<CVertexArray> points(curve.ToPolyline(0, 0.001, 1000.0));
        ASSERT_NE(points, nullptr);
        ASSERT_GE(points->GetSize(), 3);
        double nearestToMiddle = 1.0;
        for (INT_PTR k = 0; k < points->GetSize(); ++k) {
            EXPECT_NEAR(Distance((*points)[k], centre), 1.0, kOnCircleShare);
            EXPECT_GE((*points)[k].x, 1.0 - kOnCircleShare);
            EXPECT_GE((*points)[k].y, 1.0 - kOnCircleShare);
            nearestToMiddle = std::min(nearestToMiddle, Distance((*points)[k], middle));
        }
        EXPECT_LT(nearestToMiddle, 0.1);
    }
    // The NURBS quarter circle of radius 2 and the polynomial cubic.
    EXPECT_LE(Distance(read[3]->GetStartPoint(), CVertex(2, 0, 0)), 1e-9);
    EXPECT_LE(Distance(read[3]->GetEndPoint(), CVertex(0, 2, 0)), 1e-9);
    EXPECT_LE(Distance(read[4]->GetStartPoint(), cubic[0]), kPointTol);
    EXPECT_LE(Distance(read[4]->GetEndPoint(), cubic[3]), kPointTol);
    // The group's segment.
    const std::vector<CGeo*> innerRead = Members(read[5]);
    ASSERT_EQ(innerRead.size(), 1u);
    EXPECT_LE(Distance(innerRead[0]->GetStartPoint(), b), kPointTol);
    EXPECT_LE(Distance(innerRead[0]->GetEndPoint(), a), kPointTol);
}

} // namespace
