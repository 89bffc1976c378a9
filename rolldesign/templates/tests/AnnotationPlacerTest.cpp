// Texts of a template drawn clear of each other and of the outline: what
// the placer moves, what it leaves, and that the stored annotations stay
// as they are.
#include "rolldesign/templates/CAnnotationPlacer.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"
#include "platform/CRecordingDC.h"
#include "rolldesign/sheets/CDrawingSetting.h"
#include "rolldesign/templates/CSchablone.h"
#include "rolldesign/templates/TemplateGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <string>

namespace {

using Quad = CAnnotationPlacer::Quad;

// Separating axes of two text boxes: true when their insides meet.
bool PlacerBoxesMeet(const Quad& p, const Quad& q)
{
    for (const Quad* poly : {&p, &q})
        for (size_t i = 0; i < 4; ++i) {
            const CPoint2D& a = (*poly)[i];
            const CPoint2D& b = (*poly)[(i + 1) % 4];
            const double nx = b.y - a.y, ny = a.x - b.x;
            double pmin = HUGE_VAL, pmax = -HUGE_VAL, qmin = HUGE_VAL, qmax = -HUGE_VAL;
            for (const CPoint2D& c : p) {
                pmin = std::min(pmin, c.x * nx + c.y * ny);
                pmax = std::max(pmax, c.x * nx + c.y * ny);
            }
            for (const CPoint2D& c : q) {
                qmin = std::min(qmin, c.x * nx + c.y * ny);
                qmax = std::max(qmax, c.x * nx + c.y * ny);
            }
            if (pmax <= qmin || qmax <= pmin)
                return false;
        }
    return true;
}

std::unique_ptr<CBemGuideText> Guide(const CVertex& from, const CVertex& to, const char* text, double offset)
{
    auto g = std::make_unique<CBemGuideText>();
    g->m_pPoints = std::make_unique<CVertexArray>();
    g->m_pPoints->Add(from);
    g->m_pPoints->Add(to);
    g->m_strText = text;
    g->m_dOffset = offset;
    return g;
}

// A template of one thick horizontal edge from (-50, 0) to (50, 0).
struct PlacerFixture : ::testing::Test {
    void SetUp() override { edge.AddPart(StraightChain(CVertex(-50, 0, 0), CVertex(50, 0, 0)), STYLE_THICK); }
    CSchablone edge;
    // With text heights of 1, the cases' sizes count in text heights.
    static constexpr double kScale = 1.0;
};

// Each case: an annotation placed after an earlier one (or alone); whether
// it must move; and that what is drawn stands free of the edge and of the
// earlier text.
TEST_F(PlacerFixture, MovesOnlyTextsThatCoverATextOrTheOutline)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CBem>()> earlier;
        std::function<std::unique_ptr<CBem>()> placed;
        bool moves;
    };
    const Case cases[] = {
        {"a guide text alone, above the edge", nullptr,
         [] { return Guide(CVertex(0, 10, 0), CVertex(0, 20, 0), "A1t", 4.0); }, false},
        {"a guide text on the same leader as another",
         [] { return Guide(CVertex(0, 10, 0), CVertex(0, 20, 0), "A1t", 4.0); },
         [] { return Guide(CVertex(0, 10, 0), CVertex(0, 20, 0), "B1t", 4.0); }, true},
        {"a radius text across the edge", nullptr,
         [] { return std::make_unique<CBemRadius>(CVertex(0, 3, 0), CVertex(0, -1, 0), CVertex(0, -30, 0)); }, true},
        {"a radius text clear of the edge", nullptr,
         [] { return std::make_unique<CBemRadius>(CVertex(0, 20, 0), CVertex(0, 35, 0), CVertex(0, 60, 0)); }, false},
        {"a width dimension whose text meets the name",
         [] { return std::make_unique<CBemText>(CVertex(0, 3, 0), 30, 0.0, CString("Name")); },
         [] { return std::make_unique<CBemHorz>(CVertex(-20, 0, 0), CVertex(20, 0, 0), CVertex(0, 2, 0)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnnotationPlacer placer(edge, kScale);
        Quad earlierBox{};
        std::unique_ptr<CBem> earlier = c.earlier ? c.earlier() : nullptr;
        if (earlier) {
            earlier->m_dTextHeight = 1.0;
            ASSERT_EQ(placer.Place(*earlier), nullptr);
            ASSERT_TRUE(CAnnotationPlacer::TextBoxOf(*earlier, kScale, earlierBox));
        }
        const std::unique_ptr<CBem> bem = c.placed();
        bem->m_dTextHeight = 1.0;
        Quad before{};
        ASSERT_TRUE(CAnnotationPlacer::TextBoxOf(*bem, kScale, before));
        const std::unique_ptr<CBem> moved = placer.Place(*bem);
        EXPECT_EQ(moved != nullptr, c.moves);
        Quad drawn{};
        ASSERT_TRUE(CAnnotationPlacer::TextBoxOf(moved ? *moved : *bem, kScale, drawn));
        if (earlier) {
            EXPECT_FALSE(PlacerBoxesMeet(drawn, earlierBox));
        }
        const Quad edgeBox{CPoint2D(-50, 0), CPoint2D(50, 0), CPoint2D(50, 1e-9), CPoint2D(-50, 1e-9)};
        EXPECT_FALSE(PlacerBoxesMeet(drawn, edgeBox));
        Quad after{};
        ASSERT_TRUE(CAnnotationPlacer::TextBoxOf(*bem, kScale, after));
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(after[k].x, before[k].x) << "the stored annotation stays";
            EXPECT_EQ(after[k].y, before[k].y);
        }
    }
}

// With bounds (a template's cell on a sheet) a text that would reach past
// them is moved inside, clear of the edge; without bounds it stays.
TEST_F(PlacerFixture, KeepsTextsInsideTheBounds)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CBem>()> make;
    };
    const Case cases[] = {
        {"a name past the right side",
         [] { return std::make_unique<CBemText>(CVertex(43, 3, 0), 24, 0.0, CString("Name A1")); }},
        {"a radius text past the top",
         [] { return std::make_unique<CBemRadius>(CVertex(20, 4, 0), CVertex(20, 14, 0), CVertex(20, -30, 0)); }},
        {"a width dimension above the top",
         [] { return std::make_unique<CBemHorz>(CVertex(-20, 0, 0), CVertex(20, 0, 0), CVertex(0, 9.5, 0)); }},
    };
    const CBox2D bounds(-45.0, 45.0, -10.0, 10.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CBem> bem = c.make();
        bem->m_dTextHeight = 1.0;
        Quad stored{};
        ASSERT_TRUE(CAnnotationPlacer::TextBoxOf(*bem, kScale, stored));
        // The margin that a text box keeps around its letters may reach
        // past the bounds (a third of the text height here).
        constexpr double kMargin = 0.3;
        const auto inside = [&](const Quad& q) {
            return std::all_of(q.begin(), q.end(), [&](const CPoint2D& p) {
                return p.x >= bounds.xmin - kMargin && p.x <= bounds.xmax + kMargin && p.y >= bounds.ymin - kMargin &&
                       p.y <= bounds.ymax + kMargin;
            });
        };
        ASSERT_FALSE(inside(stored)) << "the case starts past the bounds";

        CAnnotationPlacer free(edge, kScale);
        EXPECT_EQ(free.Place(*bem), nullptr) << "without bounds the text stands free where it is";

        CAnnotationPlacer placer(edge, kScale, &bounds);
        const std::unique_ptr<CBem> moved = placer.Place(*bem);
        ASSERT_NE(moved, nullptr);
        Quad drawn{};
        ASSERT_TRUE(CAnnotationPlacer::TextBoxOf(*moved, kScale, drawn));
        EXPECT_TRUE(inside(drawn));
        ASSERT_TRUE(placer.LastBox().has_value());
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(placer.LastBox()->at(k).x, drawn[k].x);
            EXPECT_EQ(placer.LastBox()->at(k).y, drawn[k].y);
        }
        const Quad edgeBox{CPoint2D(-50, 0), CPoint2D(50, 0), CPoint2D(50, 1e-9), CPoint2D(-50, 1e-9)};
        EXPECT_FALSE(PlacerBoxesMeet(drawn, edgeBox));
    }
}

// Drawing a template twice moves the same texts to the same places and
// leaves its stored annotations as they were.
TEST_F(PlacerFixture, DrawingKeepsTheStoredAnnotations)
{
    edge.AddAnnotation(Guide(CVertex(0, 10, 0), CVertex(0, 20, 0), "A1t", 4.0));
    edge.AddAnnotation(Guide(CVertex(0, 10, 0), CVertex(0, 20, 0), "B1t", 4.0));
    const auto* second = static_cast<const CBemGuideText*>(edge.GetAnnotation(1));
    const CDrawingSetting setting;
    const double scale[2] = {4.0, -4.0};
    const double extentMin[2] = {-60.0, -10.0};
    const double origin[2] = {0.0, 400.0};
    CRecordingDC first, again;
    edge.Draw(&first, scale, extentMin, origin, setting, 1, kScale);
    edge.Draw(&again, scale, extentMin, origin, setting, 1, kScale);
    EXPECT_EQ(first.Lines(), again.Lines());
    EXPECT_EQ(second->m_dOffset, 4.0);
    const CBox2D plain = edge.GetBoundingBox(1, kScale);
    EXPECT_GT(plain.ymax, second->GetExtent(kScale).ymax) << "the box counts the moved text";
}

} // namespace
