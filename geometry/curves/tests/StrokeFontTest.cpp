// The built-in stroke font and lettering.
#include <gtest/gtest.h>

#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/tests/SplineTestCurves.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr double kStrokeFontTol = 1e-12;

// The strokes of an outline as point lists.
std::vector<std::vector<CVertex>> Strokes(const CGeoArray& outline)
{
    std::vector<std::vector<CVertex>> out;
    for (INT_PTR i = 0; i < outline.GetSize(); ++i) {
        const auto* c = dynamic_cast<const CCseg*>(outline.GetAt(i));
        EXPECT_NE(c, nullptr);
        if (!c)
            continue;
        EXPECT_EQ(c->GetMaxDegree(), 1);
        out.emplace_back(c->m_pPoints.get(), c->m_pPoints.get() + c->m_PointCount);
    }
    return out;
}

void ExpectStrokes(const CGeoArray& outline, const std::vector<std::vector<CVertex>>& expected)
{
    const auto strokes = Strokes(outline);
    ASSERT_EQ(strokes.size(), expected.size());
    for (size_t s = 0; s < strokes.size(); ++s) {
        SCOPED_TRACE(s);
        ASSERT_EQ(strokes[s].size(), expected[s].size());
        for (size_t k = 0; k < strokes[s].size(); ++k)
            ExpectNear(strokes[s][k], expected[s][k]);
    }
}

TEST(StrokeFont, CharacterSetAndTellingRows)
{
    std::set<int> expected = {33, 34, 36, 61, 63, 95, 127};
    for (int c = 38; c <= 59; ++c)
        expected.insert(c);
    for (int c = 65; c <= 90; ++c)
        expected.insert(c);
    for (int c = 97; c <= 122; ++c)
        expected.insert(c);
    ASSERT_EQ(expected.size(), 81u);
    std::set<int> withOutline;
    for (int c = 0; c < 128; ++c) {
        if (CGeoArray(char(c)).GetSize() > 0)
            withOutline.insert(c);
    }
    EXPECT_EQ(withOutline, expected);

    ExpectStrokes(CGeoArray('-'), {{CVertex(0.16, 0.36, 0), CVertex(0.88, 0.36, 0)}});
    ExpectStrokes(CGeoArray('I'), {{CVertex(0.36, 0.84, 0), CVertex(0.12, 0, 0)},
                                   {CVertex(0.40, 0.84, 0), CVertex(0.16, 0, 0)},
                                   {CVertex(0.24, 0.84, 0), CVertex(0.52, 0.84, 0)},
                                   {CVertex(0, 0, 0), CVertex(0.28, 0, 0)}});
    // 127 shares the record of 33; the code is taken modulo 128.
    ExpectStrokes(CGeoArray(char(127)), Strokes(CGeoArray('!')));
    ExpectStrokes(CGeoArray(char('I' | 0x80)), Strokes(CGeoArray('I')));

    // Proportions: capitals reach 0.84, everything stays within the
    // descender and a little above the capitals.
    for (int c : expected) {
        SCOPED_TRACE(c);
        const CBox3D box = CGeoArray(char(c)).GetBox();
        EXPECT_GE(box.ymin, -0.28);
        EXPECT_LE(box.ymax, 0.92);
        EXPECT_EQ(box.zmin, 0.0);
        EXPECT_EQ(box.zmax, 0.0);
        if (c >= 'A' && c <= 'Z') {
            EXPECT_NEAR(box.ymax, 0.84, kStrokeFontTol);
        }
    }
}

TEST(StrokeFont, Lettering)
{
    const CGeoArray a('A');
    const CGeoArray b('B');
    const double advance = a.GetBox().xmax;
    const CGroupArray text(CString("A B"), ORIGIN, 1.0, 0.0);
    EXPECT_EQ(text.GetName(), CString("A B"));
    const CGeoArray& members = text.GetMembers();
    ASSERT_EQ(members.GetSize(), a.GetSize() + b.GetSize());
    // A as it is, then B moved right by A's largest x only (the blank
    // adds nothing).
    CGeoArray expected(a);
    for (INT_PTR i = 0; i < b.GetSize(); ++i) {
        auto* c = dynamic_cast<CCseg*>(b.GetAt(i));
        auto moved = std::make_unique<CCseg>(*c);
        for (int k = 0; k < moved->m_PointCount; ++k)
            moved->m_pPoints[k].x += advance;
        expected.Add(std::move(moved));
    }
    ExpectStrokes(members, Strokes(expected));

    // Height, angle and position: (x, y) becomes position + h (-y, x).
    const CGroupArray turned(CString("-"), CVertex(10, 5, 0), 2.0, PI / 2);
    ExpectStrokes(turned.GetMembers(), {{CVertex(10 - 0.72, 5 + 0.32, 0), CVertex(10 - 0.72, 5 + 1.76, 0)}});

    // A character of the document's code page is one glyph: the byte of
    // "\xC4" (A with diaeresis) modulo 128 is 'D'.
    const CGroupArray umlaut(CString("\xC3\x84"), ORIGIN, 1.0, 0.0);
    ExpectStrokes(umlaut.GetMembers(), Strokes(CGeoArray('D')));
    EXPECT_EQ(CGroupArray(CString(" "), ORIGIN, 1.0, 0.0).GetMembers().GetSize(), 0);
}

} // namespace
