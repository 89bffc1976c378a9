// The longitudinal outlines of a product and its drawing on a recording
// device: run-outs, position lines, trimmed curves, shape labels and
// position numbers.
#include <gtest/gtest.h>

#include "Plan3DTestSupport.h"
#include "ShapeNames.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CComposite.h"
#include "geometry/display/CDC3D.h"
#include "geometry/display/CDrawParams.h"
#include "geometry/display/LabelRows.h"
#include "platform/CRecordingDC.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace plan3d_test;

namespace {

constexpr double kProductOutlineTol = 1e-6;
constexpr double kScale = 10.0;

struct SDrawing {
    CRecordingDC device;
    CDC3D dc{&device};
    CDrawParams params;
    SDrawing()
    {
        dc.m_matView[0][0] = kScale;
        dc.m_matView[1][1] = kScale;
        params.m_Mode = 1;
        params.m_pTarget = &dc;
    }
    std::vector<CDrawRecord> Records(CDrawRecord::Kind kind) const
    {
        std::vector<CDrawRecord> out;
        for (const CDrawRecord& r : device.GetRecords())
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
};

} // namespace

TEST(ProductOutline, RunOutOnlyAfterARisingLastStep)
{
    SRowPlan rp;
    struct Case {
        const char* name;
        std::vector<double> areas;
    };
    const Case cases[] = {{"flat end", {2400.0, 2200.0, 2000.0, 2000.0}}, {"rising end", {2400.0, 2200.0, 2000.0, 1600.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = rp.Row({0.0, 40.0, 40.0, 40.0}, c.areas);
        const std::unique_ptr<CVertexArray> points = row->SampleProfile(9);
        const CVertex last = points->GetAt(points->GetSize() - 1);
        CComposite* outline = row->GetOutline(9);
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(row->GetOutline(9), outline); // cached
        // Either way the outline ends at the last position's x; without a
        // run-out at the last point itself.
        EXPECT_NEAR(outline->GetEndPoint().x, last.x, kProductOutlineTol);
        if (c.areas[2] == c.areas[3])
            EXPECT_NEAR(outline->GetEndPoint().y, last.y, kProductOutlineTol);
        else
            EXPECT_GT(outline->GetEndPoint().y, last.y); // on the rounding arc
        const CCseg* curve = row->GetContourGeometry(9);
        ASSERT_NE(curve, nullptr);
        EXPECT_LT(PointDistance(curve->GetEndPoint(), outline->GetEndPoint()), kProductOutlineTol);
        EXPECT_LT(PointDistance(curve->GetStartPoint(), points->GetAt(0)), kProductOutlineTol);
    }
    EXPECT_EQ(CWalzprodukt::OutlineSlotIndex(5), 0);
    EXPECT_EQ(CWalzprodukt::OutlineSlotIndex(0x40 | 50), 5);
    EXPECT_EQ(CWalzprodukt::OutlineSlotIndex(13), -1);
}

TEST(ProductOutline, DrawsProfilesAndPositionLinesOnly)
{
    SRowPlan rp;
    auto row = rp.Row({0.0, 40.0, 40.0, 40.0}, {2400.0, 2200.0, 2000.0, 2000.0});
    SDrawing d;
    row->Draw(d.params, 0, 0);
    EXPECT_TRUE(d.Records(CDrawRecord::Kind::Text).empty());
    // Immediate drawing: first one line per position end, from side B
    // (above) to side A (below), then the two profiles.
    const std::vector<CDrawRecord> lines = d.Records(CDrawRecord::Kind::Line);
    ASSERT_EQ(lines.size(), d.device.GetRecords().size());
    ASSERT_GT(lines.size(), 4u);
    double x = 0.0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        x += row->GetPosition(i)->m_dLength;
        const CPoint top = d.dc.ProjectPoint(CVertex(x, 0.0, 0.0));
        EXPECT_EQ(lines[size_t(i)].points[0].x, top.x);
        EXPECT_EQ(lines[size_t(i)].points[1].x, top.x);
        const double h = SectionMeasure(row->GetPosition(i)->GetSection(), 9) / 2.0;
        EXPECT_NEAR(std::abs(lines[size_t(i)].points[0].y - lines[size_t(i)].points[1].y), 2.0 * h * kScale, 2.0);
    }
    // The two profiles, untrimmed: each reaches the total length, one on
    // either side of the axis.
    const CPoint end = d.dc.ProjectPoint(CVertex(row->GetTotalLength(), 0.0, 0.0));
    int reachedAbove = 0, reachedBelow = 0;
    for (size_t i = 4; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].points[1].x, end.x);
        if (lines[i].points[1].x == end.x)
            ++(lines[i].points[1].y > 0 ? reachedAbove : reachedBelow);
    }
    EXPECT_EQ(reachedAbove, 1);
    EXPECT_EQ(reachedBelow, 1);
}

TEST(ProductOutline, LabelsAndNumbersAtThePositionEnds)
{
    SRowPlan rp;
    auto row = rp.Row({0.0, 40.0, 40.0}, {2400.0, 2200.0, 2000.0});
    SDrawing d;
    const UINT before = d.dc.SetTextAlign(TA_BASELINE);
    d.dc.SetTextAlign(before);
    row->Draw(d.params, 1, 1);
    EXPECT_EQ(d.dc.GetTextAlign(), before);
    const std::vector<CDrawRecord> texts = d.Records(CDrawRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 6u);
    const int h = d.dc.GetTextExtent(ShapeLabel(SECTION_ROUND), 1).cy;
    const double W = row->GetMaxWidth();
    double x = 0.0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        x += row->GetPosition(i)->m_dLength;
        // The label on the axis, centred on it in height, half a character
        // after the position's line: the line does not run through it.
        const CPoint p = d.dc.ProjectPoint(CVertex(x, 0.0, 0.0));
        const CString label = ShapeLabel(SECTION_ROUND);
        const int gap = std::abs(d.dc.GetTextExtent(label, 1).cx) / 2;
        EXPECT_EQ(texts[size_t(i)].text, label);
        EXPECT_EQ(texts[size_t(i)].points[0].x, p.x + gap);
        EXPECT_GT(texts[size_t(i)].points[0].x, p.x);
        EXPECT_EQ(texts[size_t(i)].points[0].y, p.y + h / 2);
        // The number at (px - cx / 2, py - cy / 4) of the point below the
        // widest section.
        const CPoint q = d.dc.ProjectPoint(CVertex(x, -W / 2.0, 0.0));
        const CString number = std::to_string(i + 1).c_str();
        const CSize extent = d.dc.GetTextExtent(number, number.GetLength());
        EXPECT_EQ(texts[size_t(3 + i)].text, number);
        EXPECT_EQ(texts[size_t(3 + i)].points[0].x, q.x - extent.cx / 2);
        EXPECT_EQ(texts[size_t(3 + i)].points[0].y, q.y - extent.cy / 4);
    }
}

// Short positions: the labels and numbers at their ends would pile on each
// other and on the position lines. Every number is drawn, each in a row of
// its own where needed; a label stands only where it has room between its
// line and the next (the last after the product's end), and no two texts
// overlap.
TEST(ProductOutline, LabelsOfShortPositionsDoNotOverlap)
{
    SRowPlan rp;
    auto row = rp.Row({0.0, 0.5, 0.5, 0.5, 40.0}, {2400.0, 2300.0, 2200.0, 2100.0, 2000.0});
    SDrawing d;
    row->Draw(d.params, 1, 1);
    const std::vector<CDrawRecord> texts = d.Records(CDrawRecord::Kind::Text);
    // The labels of positions 4 (40 long after it) and 5, then the five
    // numbers.
    ASSERT_EQ(texts.size(), 7u);
    const CPoint line4 = d.dc.ProjectPoint(CVertex(1.5, 0.0, 0.0));
    EXPECT_GT(texts[0].points[0].x, line4.x);
    for (size_t i = 2; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].text, CString(std::to_string(i - 1).c_str()));
    struct SBox {
        std::string text;
        int left, top, right, bottom;
    };
    std::vector<SBox> boxes;
    for (const CDrawRecord& t : texts) {
        const CString s = t.text;
        const CSize size = d.dc.GetTextExtent(s, s.GetLength());
        boxes.push_back({s.GetString(), t.points[0].x, t.points[0].y, t.points[0].x + size.cx, t.points[0].y + size.cy});
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const SBox& a = boxes[i];
            const SBox& b = boxes[j];
            const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(overlap) << "\"" << a.text << "\" " << i << " and \"" << b.text << "\" " << j;
        }
    // The last position, far from the others, keeps its place on the axis.
    const CPoint p = d.dc.ProjectPoint(CVertex(row->GetTotalLength(), 0.0, 0.0));
    const int h = d.dc.GetTextExtent(ShapeLabel(SECTION_ROUND), 1).cy;
    EXPECT_EQ(texts[1].points[0].y, p.y + h / 2);
}

TEST(LabelRows, EachSpanTakesTheFirstFreeRow)
{
    struct SCase {
        const char* name;
        std::vector<SLabelSpan> spans;
        int rows;
        std::vector<int> expected;
    } cases[] = {
        {"apart", {{0, 10}, {20, 30}, {40, 50}}, 3, {0, 0, 0}},
        {"piled", {{0, 10}, {2, 12}, {4, 14}}, 3, {0, 1, 2}},
        {"no room left", {{0, 10}, {2, 12}, {4, 14}}, 2, {0, 1, -1}},
        {"the gap counts", {{0, 10}, {12, 22}}, 2, {0, 1}},
        {"back to row 0", {{0, 10}, {5, 15}, {30, 40}}, 2, {0, 1, 0}},
        {"mirrored spans", {{10, 0}, {12, 2}}, 2, {0, 1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssignLabelRows(c.spans, c.rows, 3), c.expected);
    }
    EXPECT_EQ(AlternatingRowOffset(0), 0);
    EXPECT_EQ(AlternatingRowOffset(1), -1);
    EXPECT_EQ(AlternatingRowOffset(2), 1);
    EXPECT_EQ(AlternatingRowOffset(3), -2);
    EXPECT_EQ(AlternatingRowOffset(4), 2);
}

TEST(ProductOutline, SampledOutlineAndWidestSection)
{
    SRowPlan rp;
    auto row = rp.Row({0.0, 40.0, 40.0}, {2400.0, 2200.0, 2000.0});
    const std::unique_ptr<CVertexArray> samples = row->SampleOutline();
    ASSERT_EQ(samples->GetSize(), 500);
    const CVertex first = samples->GetAt(0);
    const double y9 = SectionMeasure(row->GetPosition(0)->GetSection(), 9) / 2.0;
    const double y5 = SectionMeasure(row->GetPosition(0)->GetSection(), 5) / 2.0;
    EXPECT_NEAR(first.x, 0.0, kProductOutlineTol);
    EXPECT_NEAR(first.y, 2.0 * (y9 + y5), kProductOutlineTol);
    EXPECT_NEAR(samples->GetAt(499).x, row->GetTotalLength(), kProductOutlineTol);
    double widest = 0.0;
    for (int i = 0; i < 3; ++i)
        widest = std::max(widest, SectionDimension(row->GetPosition(i)->GetSection(), 49));
    EXPECT_EQ(row->GetMaxSectionWidth(), widest);
    // The caches go with the other geometry.
    row->FreeGeometry();
    EXPECT_NE(row->GetOutline(5), nullptr);
}
