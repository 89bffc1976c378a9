// The transform matrix: composition order, elementary transforms, no-op
// thresholds, projection and the view orientation.
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/GeoConst.h"

#include <gtest/gtest.h>

#include "PointChecks.h"

#include <climits>
#include <cmath>
#include <functional>

namespace {

// Compares element by element with no tolerance, so a true result shows that a no-op or a copy
// left each number exactly as it was. The sizes are compared first, which keeps the indices taken
// from a within the range of b. A NaN element makes the result false, since NaN is unequal to
// itself.
bool SameElements(const CTransMatrix& a, const CTransMatrix& b)
{
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols())
        return false;
    for (int i = 0; i < a.GetRows(); ++i)
        for (int j = 0; j < a.GetCols(); ++j)
            if (a.GetAt(i, j) != b.GetAt(i, j))
                return false;
    return true;
}

} // namespace

TEST(CTransMatrixTest, ElementaryTransformsMapPoints)
{
    // Each row carries its own sequence of calls, run on a fresh matrix. In the second row (1, 0,
    // 0) is first turned to (0, 1, 0) and then shifted to (1, 1, 0); shifting first would give (0,
    // 2, 0). Scaling about (1, 1, 1) turns the offset (1, 1, 1) into (2, 3, 4), hence (3, 4, 5),
    // and the plane z = 5 sends z = 3 to 2 * 5 - 3 = 7.
    const struct {
        const char* name;
        std::function<void(CTransMatrix&)> build;
        CVertex in, out;
    } cases[] = {
        // Post-multiplication: the operation applied last acts first.
        {"translate then rotate, origin",
         [](CTransMatrix& m) { m.ApplyTranslation(CVektor(1, 0, 0)); m.ApplyRotation(VEC_Z, DEG_90); },
         {0, 0, 0}, {1, 0, 0}},
        {"translate then rotate, x",
         [](CTransMatrix& m) { m.ApplyTranslation(CVektor(1, 0, 0)); m.ApplyRotation(VEC_Z, DEG_90); },
         {1, 0, 0}, {1, 1, 0}},
        {"rotate about a point",
         [](CTransMatrix& m) { m.ApplyRotationAbout(CVertex(1, 0, 0), VEC_Z, PI); },
         {2, 0, 0}, {0, 0, 0}},
        {"rotation axis is normalised",
         [](CTransMatrix& m) { m.ApplyRotation(CVektor(0, 0, 7), DEG_90); },
         {1, 0, 5}, {0, 1, 5}},
        {"rotation about x", [](CTransMatrix& m) { m.ApplyRotation(VEC_X, DEG_90); }, {0, 1, 0}, {0, 0, 1}},
        {"scale about a point",
         [](CTransMatrix& m) { m.ApplyScaleAbout(CVektor(2, 3, 4), CVertex(1, 1, 1)); },
         {2, 2, 2}, {3, 4, 5}},
        {"uniform scale", [](CTransMatrix& m) { m.ApplyUniformScale(-2); }, {1, 2, 3}, {-2, -4, -6}},
        {"reflection", [](CTransMatrix& m) { m.ApplyReflection(VEC_X); }, {3, 1, 2}, {-3, 1, 2}},
        {"reflection in a diagonal",
         [](CTransMatrix& m) { m.ApplyReflection(Normalize(CVektor(1, 1, 0))); },
         {1, 0, 7}, {0, -1, 7}},
        {"change of basis",
         [](CTransMatrix& m) { m.ApplyRows(VEC_Y, VEC_Z, VEC_X); }, {1, 2, 3}, {2, 3, 1}},
        {"set translation replaces",
         [](CTransMatrix& m) { m.ApplyTranslation(CVektor(9, 9, 9)); m.SetTranslation(CVektor(1, 2, 3)); },
         {0, 0, 0}, {1, 2, 3}},
        {"add translation",
         [](CTransMatrix& m) { m.SetTranslation(CVektor(1, 2, 3)); m.AddTranslation(CVektor(1, 1, 1)); },
         {1, 1, 1}, {3, 4, 5}},
        {"align -Z onto +Z", [](CTransMatrix& m) { m.ApplyAlignToZ(VEC_MZ); }, {0, 0, -1}, {0, 0, 1}},
        {"mirror in PLANE_X", [](CTransMatrix& m) { m.ApplyMirror(PLANE_X); }, {3, 1, 2}, {-3, 1, 2}},
        {"mirror in a shifted plane",
         [](CTransMatrix& m) { m.ApplyMirror(CPlane(CVertex(0, 0, 5), VEC_MZ)); }, {1, 2, 3}, {1, 2, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTransMatrix m;
        c.build(m);
        ExpectNear(m.TransformPoint(c.in), c.out);
    }
}

TEST(CTransMatrixTest, NoOpThresholds)
{
    // The default constructor supplies the reference, so the cases below must leave a matrix as it
    // was constructed.
    const CTransMatrix identity;
    // The thresholds differ by operation: a translation is dropped by its length, while a rotation
    // is dropped at angle zero and a turn of 1e-13 still counts. For the alignment the direction
    // matters and not the length, so (0, 0, 5) behaves like +Z.
    const struct {
        const char* name;
        std::function<void(CTransMatrix&)> build;
    } cases[] = {
        {"translation shorter than 1e-12", [](CTransMatrix& m) { m.ApplyTranslation(CVektor(5e-13, 0, 0)); }},
        {"rotation by exactly 0", [](CTransMatrix& m) { m.ApplyRotation(VEC_X, 0.0); }},
        {"rotation about a point by 0", [](CTransMatrix& m) { m.ApplyRotationAbout(CVertex(5, 5, 5), VEC_X, 0.0); }},
        {"scale by ones", [](CTransMatrix& m) { m.ApplyScale(CVektor(1, 1, 1)); }},
        {"align +Z", [](CTransMatrix& m) { m.ApplyAlignToZ(VEC_Z); }},
        {"align long +Z", [](CTransMatrix& m) { m.ApplyAlignToZ(CVektor(0, 0, 5)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTransMatrix m;
        c.build(m);
        // The exact comparison matters here: a stored shift of 5e-13 would be too small for a
        // tolerant check to notice.
        EXPECT_TRUE(SameElements(m, identity));
    }
    // Just above the thresholds something happens.
    CTransMatrix t;
    t.ApplyTranslation(CVektor(1e-11, 0, 0));
    // The translation sits in the last column, with the x part in row 0.
    EXPECT_EQ(t.GetAt(0, 3), 1e-11);
    CTransMatrix r;
    r.ApplyRotation(VEC_Z, 1e-13);
    // For a turn about z this element holds the sine of the angle, about 1e-13 here.
    EXPECT_NE(r.GetAt(1, 0), 0.0);
}

TEST(CTransMatrixTest, RotationOntoZ)
{
    // At exactly -Z any axis perpendicular to z gives a valid half turn, so the list holds that
    // direction, one that is 1e-13 off it, and vectors that are not of unit length.
    const CVektor dirs[] = {{0, 0, -1}, {1, 0, 0}, {0, -3, 0}, {1, 2, 3}, {-1e-13, 0, -4}, {0.3, -0.2, -5}};
    for (const CVektor& d : dirs) {
        // Packs the three components into one number for the failure message: (1, 2, 3) shows as
        // 321.
        SCOPED_TRACE(d.x + 10 * d.y + 100 * d.z);
        const CTransMatrix m(d);
        // The rotation keeps lengths, so the direction is normalised first; (1, 2, 3) itself would
        // arrive as (0, 0, sqrt(14)).
        const CVektor u = m.TransformVector(Normalize(d));
        ExpectNear(CVertex(u), CVertex(0, 0, 1));
        // A rotation keeps lengths and the handedness.
        const CVektor x = m.TransformVector(VEC_X);
        const CVektor y = m.TransformVector(VEC_Y);
        // A reflection could also send the direction to +Z and keep lengths, but it would flip the
        // sign of this cross product.
        ExpectNear(CVertex(CrossProduct(x, y)), CVertex(m.TransformVector(VEC_Z)));
        EXPECT_NEAR(VectorLength(x), 1.0, 1e-12);
    }
    // -Z: the half turn that also swaps x and y.
    const CTransMatrix half(VEC_MZ);
    // Many half turns send -Z to +Z; this check pins the one about the diagonal between x and y.
    ExpectNear(CVertex(half.TransformVector(VEC_X)), CVertex(0, 1, 0));

    // Frames: the first vector goes onto +Z (FrameZ) or +X (FrameX), the
    // cross product with the second onto +Y or +Z.
    const CVektor a(1, 1, 0);
    // With these vectors the cross product of a and b is (1, -1, 0), which is perpendicular to a
    // and gives the second axis of both frames.
    const CVektor b(0, 0, 1);
    CTransMatrix fz;
    fz.ApplyFrameZ(a, b);
    ExpectNear(CVertex(fz.TransformVector(Normalize(a))), CVertex(0, 0, 1));
    ExpectNear(CVertex(fz.TransformVector(Normalize(CrossProduct(a, b)))), CVertex(0, 1, 0));
    CTransMatrix fx;
    fx.ApplyFrameX(a, b);
    ExpectNear(CVertex(fx.TransformVector(Normalize(a))), CVertex(1, 0, 0));
    ExpectNear(CVertex(fx.TransformVector(Normalize(CrossProduct(a, b)))), CVertex(0, 0, 1));
}

TEST(CTransMatrixTest, ProjectionRoundsHalfAwayFromZero)
{
    // Halves go away from zero on both sides, so 2.5 gives 3 and -0.5 gives -1, while 0.49 gives
    // 0. Coordinates beyond the int range end at its limits instead of overflowing.
    const struct {
        CVertex p;
        int x, y;
    } cases[] = {
        {{2.5, -2.5, 0}, 3, -3},
        {{-0.5, 0.49, 0}, -1, 0},
        {{1.4999, -1.5001, 0}, 1, -2},
        {{1e300, -1e300, 0}, INT_MAX, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p.x);
        CTransMatrix m;
        m.ApplyTranslation(CVektor(0, 0, 7)); // z does not take part
        // The returned point and the one written through ProjectTo must agree, so both are held
        // against the same expected pair.
        const CPoint q = m.Project(c.p);
        EXPECT_EQ(q.x, c.x);
        EXPECT_EQ(q.y, c.y);
        POINT out{};
        m.ProjectTo(c.p, out);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y);
    }
    // A scaled drawing projection: (1.25, -1.25) times 2 is (2.5, -2.5).
    CTransMatrix s;
    s.ApplyUniformScale(2);
    EXPECT_EQ(s.Project(CVertex(1.25, -1.25, 100)), CPoint(3, -3));

    CTransMatrix t;
    t.SetTranslation(CVektor(10, 20, 30));
    // A POINT has no z and is taken at z = 0, so the result's z is the translation's 30 alone.
    const CVertex p2 = t.TransformPoint2D(POINT{1, 2});
    ExpectNear(p2, CVertex(11, 22, 30));
}

TEST(CTransMatrixTest, ViewOrientation)
{
    // Start values that differ from the expected results, so a pass shows that all four outputs
    // were written.
    int i = -1, j = -1;
    double a1 = 99, a2 = 99;
    CTransMatrix(0, 1, 0, 0).GetViewOrientation(&i, &j, &a1, &a2);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 1);
    EXPECT_EQ(a1, 0.0);
    EXPECT_EQ(a2, 0.0);

    // Screen x along -Y, screen y along +Z.
    const CTransMatrix side(4, 2, 0, 0);
    ExpectNear(CVertex(side.TransformVector(CVektor(0, -1, 0))), CVertex(1, 0, 0));
    ExpectNear(CVertex(side.TransformVector(VEC_Z)), CVertex(0, 1, 0));
    side.GetViewOrientation(&i, &j, &a1, &a2);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 2);

    // Small turns are read back in degrees.
    const double cases[][2] = {{10, 0}, {0, 10}, {-20, 0}, {0, -15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0] + 100 * c[1]);
        CTransMatrix m;
        // The angles go in as radians and come back as degrees. Each row turns about one of the
        // two angles, so a swap of the two outputs would show.
        m.ApplyViewRotation(0, 1, c[0] * DEG_TO_RAD, c[1] * DEG_TO_RAD);
        m.GetViewOrientation(&i, &j, &a1, &a2);
        EXPECT_EQ(i, 0);
        EXPECT_EQ(j, 1);
        EXPECT_NEAR(a1, c[0], 1e-9);
        EXPECT_NEAR(a2, c[1], 1e-9);
    }
}

TEST(CTransMatrixTest, GeneralArithmetic)
{
    CTransMatrix a(2, 3);
    CTransMatrix b(3, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            // Writes through the row operator, while b is filled through SetAt with row and column
            // exchanged: i = 1, j = 2 puts 6 into a(1, 2) and 6 into b(2, 1).
            a[i][j] = i * 3 + j + 1; // 1 2 3 / 4 5 6
            b.SetAt(j, i, j * 2 + i + 1); // 1 2 / 3 4 / 5 6
        }
    // Row times column: 1*1 + 2*3 + 3*5 = 22 and 4*2 + 5*4 + 6*6 = 64. Small integers are exact in
    // a double, so plain equality is enough.
    const CTransMatrix p = a * b;
    ASSERT_EQ(p.GetRows(), 2);
    ASSERT_EQ(p.GetCols(), 2);
    EXPECT_EQ(p.GetAt(0, 0), 22.0);
    EXPECT_EQ(p.GetAt(0, 1), 28.0);
    EXPECT_EQ(p.GetAt(1, 0), 49.0);
    EXPECT_EQ(p.GetAt(1, 1), 64.0);

    CTransMatrix t = a;
    t.Transpose();
    ASSERT_EQ(t.GetRows(), 3);
    EXPECT_EQ(t.GetAt(2, 1), 6.0);
    EXPECT_EQ(a.GetAt(1, 2), 6.0); // the copy is independent

    // This is 3a, so the 5 in the middle becomes 15; the difference below is 2a and turns 3 into
    // 6.
    const CTransMatrix sum = a + a * 2.0;
    EXPECT_EQ(sum.GetAt(1, 1), 15.0);
    const CTransMatrix diff = 3.0 * a - a;
    EXPECT_EQ(diff.GetAt(0, 2), 6.0);
    CTransMatrix acc = a;
    acc += a;
    acc -= a;
    // The element 4 goes to 8, back to 4, and is then halved to 2.
    acc.Scale(0.5);
    EXPECT_EQ(acc.GetAt(1, 0), 2.0);

    CTransMatrix m;
    m.ApplyTranslation(CVektor(1, 2, 3));
    CTransMatrix n;
    n.ApplyUniformScale(2);
    // The right factor acts first: (1, 1, 1) is doubled to (2, 2, 2) and then moved to (3, 4, 5).
    // The compound operator must give the very same elements.
    const CTransMatrix mn = MultiplyTransforms(m, n);
    CTransMatrix chained = m;
    chained *= n;
    EXPECT_TRUE(SameElements(mn, chained));
    ExpectNear(mn.TransformPoint(CVertex(1, 1, 1)), CVertex(3, 4, 5));

    CTransMatrix r;
    r.Resize(3, 5);
    EXPECT_EQ(r.GetRows(), 3);
    EXPECT_EQ(r.GetAt(2, 4), 0.0);
    // The identity is 4 by 4 whatever size the matrix had before, here 3 by 5.
    r.SetIdentity();
    EXPECT_EQ(r.GetCols(), 4);
    EXPECT_EQ(r.GetAt(3, 3), 1.0);
    CTransMatrix copy;
    // The target takes over the 2 by 3 size of the source along with its elements.
    copy.CopyFrom(a);
    EXPECT_TRUE(SameElements(copy, a));
    // A negative row count ends as zero rows.
    CTransMatrix negative(-1, 4);
    EXPECT_EQ(negative.GetRows(), 0);
}

TEST(CTransMatrixTest, Orthographic)
{
    CTransMatrix m;
    // The x range -2 to 6, the y range 1 to 3 and the distances 1 to 11 along -Z each map onto -1
    // to 1. For x = 6 that is 2 * (6 + 2) / 8 - 1 = 1.
    m.SetOrtho(-2.0f, 6.0f, 1.0f, 3.0f, 1.0f, 11.0f);
    ExpectNear(m.TransformPoint(CVertex(-2, 1, -1)), CVertex(-1, -1, -1));
    ExpectNear(m.TransformPoint(CVertex(6, 3, -11)), CVertex(1, 1, 1));
    EXPECT_EQ(m.GetAt(3, 3), 1.0);
    EXPECT_EQ(m.GetAt(3, 0), 0.0);
}
