// Points, vectors, angles, constants and boxes.
#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"

#include "geometry/tests/BoxTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Compares without a tolerance: a result that is off by one bit fails, while -0.0 and 0.0 count as
// equal.
void ExpectVec(const CVektor& v, double x, double y, double z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

void ExpectExactPoint(const CVertex& p, double x, double y, double z)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

// A segment or line seen through the virtual operations only.
class TestSegment : public CGeo {
public:
    TestSegment(const CVertex& s, const CVertex& e) : m_S(s), m_E(e) {}
    CVertex GetStartPoint() const override { return m_S; }
    CVertex GetEndPoint() const override { return m_E; }
    // Not normalised: its length is the distance between the ends, and it is the zero vector when
    // both ends coincide.
    CVektor GetStartDirection() const override { return m_E - m_S; }

private:
    CVertex m_S;
    CVertex m_E;
};

} // namespace

TEST(VectorTest, PrincipalAxisByIndex)
{
    // Indices 0 to 2 give the positive axes and 3 to 5 the negative ones; the values just outside,
    // 6 and -1, give the zero vector.
    const struct {
        int axis;
        CVektor expected;
    } cases[] = {
        {0, {1, 0, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}}, {3, {-1, 0, 0}},
        {4, {0, -1, 0}}, {5, {0, 0, -1}}, {6, {0, 0, 0}}, {-1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        // The int argument picks the axis constructor; a double such as DEG_90 would be taken as
        // an angle in radians.
        const CVektor v(c.axis);
        ExpectVec(v, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST(VectorTest, FromAngleSnapsTinyComponents)
{
    // In doubles cos(PI / 2) comes out near 6e-17 and sin(PI) near 1e-16; the exact comparison
    // passes only because the constructor sets such remainders to 0.
    ExpectVec(CVektor(DEG_90), 0.0, 1.0, 0.0);
    ExpectVec(CVektor(PI), -1.0, 0.0, 0.0);
    ExpectVec(CVektor(DEG_270), 0.0, -1.0, 0.0);
    const CVektor v(DEG_30);
    EXPECT_EQ(v.x, std::cos(DEG_30));
    EXPECT_EQ(v.y, std::sin(DEG_30));
}

TEST(VectorTest, PointOnSegmentIsComputedFromTheNearerEnd)
{
    const CVertex a(0.1, 0.7, 1e-3);
    const CVertex b(0.3, -2.9, 5.5);
    // From b: b - 0.25 (b - a) gives exactly -2 in y; from a it would give
    // -1.9999999999999998.
    ExpectExactPoint(CVertex(a, b, 0.75), 0.25, -2.0, 4.12525);
    ExpectExactPoint(CVertex(a, b, 0.0), a.x, a.y, a.z);
    ExpectExactPoint(CVertex(a, b, 1.0), b.x, b.y, b.z);
    ExpectExactPoint(CVertex(a, b), 0.2, -1.1, 2.7505);
}

TEST(VectorTest, DivisionAndNormalizeGuards)
{
    const CVektor v(3, 4, 0);
    // The binary operator returns the vector unchanged for a divisor near zero. The operator /=
    // below has no such guard and yields 3 / 0 = infinity.
    ExpectVec(v / 0.0, 3, 4, 0);
    ExpectVec(v / 1e-21, 3, 4, 0);
    ExpectVec(v / 2.0, 1.5, 2, 0);
    CVektor w = v;
    w /= 0.0;
    EXPECT_TRUE(std::isinf(w.x));
    ExpectVec(Normalize(CVektor(0, 0, 0)), 0, 0, 0);
    // A length of 1e-21 is treated like zero, so the vector comes back as it was; callers cannot
    // count on a result of length 1.
    ExpectVec(Normalize(CVektor(0, 0, 1e-21)), 0, 0, 1e-21);
    ExpectVec(Normalize(CVektor(0, 0, -5)), 0, 0, -1);
    const CVektor n = Normalize(v);
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.y, 0.8);
}

TEST(VectorTest, ProductsAndDistances)
{
    const CVektor a(1, 2, 3);
    const CVektor b(-2, 0.5, 4);
    ExpectVec(CrossProduct(a, b), 2 * 4 - 3 * 0.5, 3 * -2 - 1 * 4, 1 * 0.5 - 2 * -2);
    EXPECT_EQ(DotProduct(a, b), -2 + 1 + 12);
    CVektor c = a;
    c.CrossWith(b);
    ExpectVec(c, 6.5, -10, 4.5);
    // A quarter turn counter-clockwise in the XY plane that drops z: (2, 3, 7) becomes (-3, 2, 0).
    ExpectVec(PerpendicularXY(CVektor(2, 3, 7)), -3, 2, 0);
    ExpectVec(CVektor(CPoint2D(1, 2), CPoint2D(4, -2)), 3, -4, 0);

    const CVertex p(1, 1, 1);
    const CVertex q(4, 5, 13);
    EXPECT_EQ(PointDistance(p, q), 13.0);
    EXPECT_EQ(DistanceXY(p, q), 5.0);
    EXPECT_EQ(SquaredDistance(p, q), 169.0);
    EXPECT_EQ(SquaredDistanceXY(p, q), 25.0);
    ExpectVec(q - p, 3, 4, 12);
    ExpectExactPoint(p + CVektor(1, 2, 3), 2, 3, 4);
    ExpectExactPoint(p - CVektor(1, 2, 3), 0, -1, -2);
    // The result is the sum of the two unit vectors, so the lengths 2 and 3 carry no weight; it
    // has length sqrt(2), not 1.
    ExpectVec(BisectorDirection(CVektor(2, 0, 0), CVektor(0, 0, 3)), 1, 0, 1);
}

TEST(VectorTest, DominantAxis)
{
    // The component with the largest absolute value wins and a tie goes to the lower index: (0.5,
    // -0.7, 0.7) gives 1, and the zero vector gives 0.
    const struct {
        CVektor v;
        int axis;
    } cases[] = {
        {{-5, 3, 1}, 0}, {{1, 1, 0}, 0}, {{0, 0, -2}, 2}, {{0, 0, 0}, 0}, {{0.5, -0.7, 0.7}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.DominantAxis(), c.axis) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(VectorTest, Angles)
{
    const struct {
        CVektor a, b;
        // Unsigned, from 0 to PI; a zero vector counts as perpendicular and gives DEG_90.
        double angle;
        // Counted counter-clockwise from a to b in the XY plane, so it can exceed PI: from +x to
        // -y it is 3 * PI / 2, where the unsigned angle is PI / 2.
        double oriented;
    } cases[] = {
        // Near anti-parallel: acos would give exactly pi, the asin branch
        // keeps the small angle.
        {{1, 0, 0}, {-1, 1e-9, 0}, PI - 1e-9, PI - 1e-9},
        {{1, 0, 0}, {-1, -1e-9, 0}, PI - 1e-9, PI + 1e-9},
        {{1, 2, 3}, {1, 2, 3}, 0.0, 0.0},
        {{1, 0, 0}, {0, 1, 0}, DEG_90, DEG_90},
        {{1, 0, 0}, {0, -1, 0}, DEG_90, 3 * PI / 2},
        {{1, 0, 0}, {1, 1e-8, 0}, 1e-8, 1e-8},
        {{0, 0, 0}, {1, 0, 0}, DEG_90, DEG_90},
        {{2, 0, 0}, {-3, 0, 0}, PI, PI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(VectorAngle(c.a, c.b), c.angle, 1e-15);
        EXPECT_NEAR(OrientedAngleXY(c.a, c.b), c.oriented, 1e-15);
    }
    EXPECT_EQ(VectorAngle(CVektor(1, 2, 3), CVektor(2, 4, 6)), 0.0);
    const TestSegment s1(ORIGIN, CVertex(1, 0, 0));
    const TestSegment s2(ORIGIN, CVertex(0, 0, 4));
    EXPECT_EQ(StartDirectionAngle(s1, s2), DEG_90);
}

TEST(ConstantsTest, ScalarValues)
{
    EXPECT_EQ(PI, 4.0 * std::atan(1.0));
    EXPECT_EQ(PI, 3.141592653589793);
    EXPECT_EQ(DEG_TO_RAD, 0.017453292519943295);
    EXPECT_EQ(TWO_PI, 6.283185307179586);
    EXPECT_EQ(SQRT2, std::sqrt(2.0));
    EXPECT_EQ(DEG_180, PI);
    EXPECT_EQ(DEG_90, 90.0 * PI / 180.0);
    EXPECT_EQ(DEG_0_01, 0.01 * PI / 180.0);
    EXPECT_EQ(GEO_TOL, 1e-6);
    EXPECT_EQ(CURRENT_FILE_VERSION, 280);
    // Until a document sets it, serialisers read the current version.
    EXPECT_EQ(g_FileVersion, 280);
}

TEST(ConstantsTest, DirectionsAreExactCosineAndSine)
{
    // Correctly rounded cos and sin of n * PI / 180.
    const struct {
        const CVektor& dir;
        double x, y;
    } cases[] = {
        {DIR_10, 0.984807753012208, 0.17364817766693033},
        {DIR_20, 0.9396926207859084, 0.3420201433256687},
        {DIR_30, 0.8660254037844387, 0.49999999999999994},
        {DIR_60, 0.5000000000000001, 0.8660254037844386},
        {DIR_89, 0.017452406437283376, 0.9998476951563913},
        {DIR_91, -0.017452406437283477, 0.9998476951563913},
        {DIR_120, -0.4999999999999998, 0.8660254037844387},
        {DIR_150, -0.8660254037844387, 0.49999999999999994},
        {DIR_160, -0.9396926207859083, 0.3420201433256689},
        {DIR_170, -0.984807753012208, 0.17364817766693028},
    };
    // Mirrored directions differ in their last digits: the y of DIR_10 ends in 033 and that of
    // DIR_170 in 028, since 170 * PI / 180 is itself rounded. Deriving one constant from another
    // by symmetry would break the exact comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ExpectVec(c.dir, c.x, c.y, 0.0);
    }
    // The same bits as turning VEC_X through the transform matrix.
    CTransMatrix m;
    m.ApplyRotation(VEC_Z, DEG_120);
    const CVektor turned = m.TransformVector(VEC_X);
    ExpectVec(DIR_120, turned.x, turned.y, turned.z);
}

TEST(Box3DTest, EmptyBoxAndExtend)
{
    CBox3D box;
    // A default box holds min = DBL_MAX and max = -DBL_MAX, so the first point added replaces all
    // six bounds without a special case.
    EXPECT_TRUE(boxtest::IsEmptyBox(box));
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_FALSE(box.HasPoints());
    EXPECT_FALSE(box.IsValid());
    EXPECT_NE(box.Outcode(ORIGIN), 0);
    EXPECT_NE(box.Outcode(CVertex(1e300, -1e300, 0)), 0);

    box.Extend(CVertex(1, 2, 3));
    EXPECT_TRUE(boxtest::BoxIs(box, 1, 1, 2, 2, 3, 3));
    EXPECT_TRUE(box.IsEmpty()); // degenerate: min = max
    // HasPoints tells a box around one point from an untouched box; IsEmpty cannot, as it is true
    // for both.
    EXPECT_TRUE(box.HasPoints());
    EXPECT_TRUE(box.IsValid());
    EXPECT_TRUE(box.Contains(CVertex(1, 2, 3)));

    // An ordered constructor on an empty box's values gives an unbounded box.
    const CBox2D unbounded{CBox3D()};
    EXPECT_TRUE(boxtest::BoxIs(unbounded, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX));

    // The cube constructor is not ordered.
    EXPECT_TRUE(CBox3D(-1.0).IsEmpty());
    EXPECT_FALSE(CBox3D(2.0).IsEmpty());
    // The argument is half the edge: 2.0 spans -2 to 2, so the diagonal is sqrt(3 * 4 * 4) =
    // sqrt(48). With -1.0 the minimum is 1 and the maximum -1, which makes that box empty.
    EXPECT_EQ(CBox3D(2.0).DiagonalLength(), std::sqrt(48.0));

    const CVertex pts[] = {{1, 5, -1}, {-2, 0, 4}, {0, 7, 2}};
    const CBox3D ofPoints(pts, 3);
    EXPECT_TRUE(boxtest::BoxIs(ofPoints, -2, 1, 0, 7, -1, 4));
    EXPECT_TRUE(boxtest::IsEmptyBox(CBox3D(pts, 0)));
    CVertexArray arr;
    for (const CVertex& p : pts)
        arr.Add(p);
    const CBox3D ofArray(arr);
    EXPECT_TRUE(boxtest::BoxIs(ofArray, -2, 1, 0, 7, -1, 4));
    EXPECT_TRUE(boxtest::IsEmptyBox(CBox3D(CVertexArray())));
    const CBox3D three(pts[0], pts[1], pts[2]);
    EXPECT_TRUE(boxtest::BoxIs(three, -2, 1, 0, 7, -1, 4));
}

TEST(Box3DTest, OrderedConstructorsAndSetOperations)
{
    // The bounds come in pairs for x, y and z, and each pair is sorted on its own: (3, 1) becomes
    // 1 to 3 and (0, -4) becomes -4 to 0.
    const CBox3D a(3, 1, 5, 2, 0, -4);
    EXPECT_TRUE(boxtest::BoxIs(a, 1, 3, 2, 5, -4, 0));
    const double raw[6] = {1, 0, 1, 0, 1, 0};
    EXPECT_TRUE(boxtest::BoxIs(CBox3D(raw), 0, 1, 0, 1, 0, 1));
    EXPECT_TRUE(boxtest::BoxIs(CBox3D(CVertex(1, 1, 1), CVertex(0, 2, -1)), 0, 1, 1, 2, -1, 1));
    const CBox3D flat(CBox2D(4, 2, 1, 3));
    EXPECT_TRUE(boxtest::BoxIs(flat, 2, 4, 1, 3, 0, 0));

    // Disjoint in x: the intersection keeps min > max there.
    CBox3D i(0, 1, 0, 1, 0, 1);
    // The larger minimum and the smaller maximum are kept: max(0, 2) = 2 and min(1, 3) = 1. The
    // result is not reset to the default box, so IsEmpty has to be asked afterwards.
    i.Intersect(CBox3D(2, 3, 0, 1, 0, 1));
    EXPECT_TRUE(boxtest::BoxIs(i, 2, 1, 0, 1, 0, 1));
    EXPECT_TRUE(i.IsEmpty());

    CBox3D u(0, 1, 0, 1, 0, 1);
    u.Union(CBox3D(2, 3, -1, 0.5, 0, 1));
    EXPECT_TRUE(boxtest::BoxIs(u, 0, 3, -1, 1, 0, 1));
    // The inverted bounds of a default box make it neutral in a union, so a running union can
    // start from one.
    CBox3D e;
    e.Union(u);
    EXPECT_TRUE(boxtest::BoxIs(e, u));

    const CBox3D unit(0, 1, 0, 1, 0, 1);
    EXPECT_TRUE(unit.Overlaps(CBox3D(1, 2, 1, 2, 1, 2))); // touching
    EXPECT_FALSE(unit.Overlaps(CBox3D(1.1, 2, 0, 1, 0, 1)));
    EXPECT_TRUE(unit.Overlaps(unit));

    CBox3D moved = unit;
    moved.Offset(CVektor(1, 2, 3));
    EXPECT_TRUE(boxtest::BoxIs(moved, 1, 2, 2, 3, 3, 4));
    moved.Inflate(0.5);
    EXPECT_TRUE(boxtest::BoxIs(moved, 0.5, 2.5, 1.5, 3.5, 2.5, 4.5));
    moved.AddToBounds(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(boxtest::BoxIs(moved, 1.5, 4.5, 4.5, 7.5, 7.5, 10.5));
}

TEST(Box3DTest, SlabAroundAPlane)
{
    // Unbounded except on the dominant axis of the normal.
    const CBox3D slab(CPlane(CVertex(1, 2, 3), CVektor(0.2, -0.9, 0.1)), 0.5);
    // The largest component of the normal is y (-0.9), so only y is bounded, from 2 - 0.5 to 2 +
    // 0.5. The tilt of the plane is ignored: away from its base point the plane leaves the slab.
    EXPECT_TRUE(boxtest::BoxIs(slab, -DBL_MAX, DBL_MAX, 1.5, 2.5, -DBL_MAX, DBL_MAX));
    const CBox3D z(PLANE_MZ, 1.0);
    EXPECT_TRUE(boxtest::BoxIs(z, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -1, 1));
}

TEST(Box3DTest, Measures)
{
    const CBox3D b(-1, 3, 0, 2, 1, 2);
    EXPECT_EQ(b.MaxExtent(), 4.0);
    EXPECT_EQ(b.LongestAxis(), 0);
    EXPECT_EQ(CBox3D(0, 1, 0, 5, 0, 5).LongestAxis(), 1); // tie keeps the first
    EXPECT_EQ(b.DiagonalLength(), std::sqrt(16.0 + 4.0 + 1.0));
    ExpectVec(b.GetSize(), 4, 2, 1);
    // Only x and y are centred; z is 0 although the box runs from 1 to 2. GetPoint with flags 0
    // gives the middle on all three axes.
    ExpectExactPoint(b.GetCentre(), 1, 1, 0);
    EXPECT_FALSE(CBox3D(0, 2e6, 0, 1, 0, 1).IsValid());
    // The limit of 1e6 on both sides, on every bound.
    const double limit = 1e6;
    const double beyond = std::nextafter(limit, 2 * limit);
    EXPECT_TRUE(CBox3D(-limit, limit, -limit, limit, -limit, limit).IsValid());
    for (int bound = 0; bound < 6; ++bound) {
        SCOPED_TRACE(bound);
        double b[6] = {-1, 1, -1, 1, -1, 1};
        b[bound] = bound % 2 ? beyond : -beyond;
        EXPECT_FALSE(CBox3D(b).IsValid());
    }

    const CBox3D h = CBox3D(-1.5, 2.2, 0.1, 0.9, -0.1, 3.0).GetIntegerHull();
    EXPECT_TRUE(boxtest::BoxIs(h, -2, 3, 0, 1, -1, 3));
}

TEST(Box3DTest, GetPointByFlags)
{
    const CBox3D b(0, 10, 0, 20, 0, 30);
    const struct {
        // The bits are 1 xmin, 2 xmax, 4 ymax, 8 ymin, 0x10 zmin and 0x20 zmax. The two y bits are
        // the other way round than in Outcode, where 4 means below ymin, so an outcode must not be
        // passed here as flags. An axis without a bit uses its middle.
        int flags;
        CVertex expected;
    } cases[] = {
        {1 | 8 | 0x20, {0, 0, 30}},
        {0, {5, 10, 15}},
        {2 | 4 | 0x10, {10, 20, 0}},
        {3 | 0xC | 0x30, {5, 10, 15}}, // both bits of an axis: the middle
        {1, {0, 10, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ExpectExactPoint(b.GetPoint(c.flags), c.expected.x, c.expected.y, c.expected.z);
    }
    ExpectExactPoint(b.GetCornerXmaxYminZmax(), 10, 0, 30);
    ExpectExactPoint(b.GetCornerXminYmaxZmin(), 0, 20, 0);
}

TEST(Box3DTest, OutcodeAndClipping)
{
    const CBox3D b(0, 1, 0, 1, 0, 1);
    // Each side has its own bit: 1 and 2 for x below and above, 4 and 8 for y, 16 and 32 for z. A
    // point on a face counts as inside, so (1, 1, 1) gives 0.
    EXPECT_EQ(b.Outcode(CVertex(-1, 0.5, 0.5)), 1);
    EXPECT_EQ(b.Outcode(CVertex(2, 2, 2)), 2 | 8 | 32);
    EXPECT_EQ(b.Outcode(CVertex(0.5, -1, -1)), 4 | 16);
    EXPECT_EQ(b.Outcode(CVertex(1, 1, 1)), 0);

    const struct {
        CVertex s, e;
        bool hits;
    } cases[] = {
        {{-1, 2, 0.5}, {2, 2, 0.5}, false},      // both above: shared bit
        {{-1, -1, 0.5}, {2, 2, 0.5}, true},      // through the box
        {{0.2, 0.2, 0.2}, {0.3, 0.3, 0.3}, true}, // inside
        {{-1, 0, 0.5}, {1, 2, 0.5}, true},       // through the corner (0, 1)
        {{-1, 0.1, 0.5}, {1, 2.1, 0.5}, false},  // passes the corner outside
        {{-1, 0.5, -1}, {0.5, 0.5, 2}, true},
        {{2, 0.5, 0.5}, {0.5, 0.5, 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s.x + 10 * c.s.y);
        const TestSegment seg(c.s, c.e);
        EXPECT_EQ(b.ClipSegment(seg), c.hits);
        const TestSegment back(c.e, c.s);
        EXPECT_EQ(b.ClipSegment(back), c.hits);
        // In 2D only the agreement between both directions is checked, since dropping z can turn a
        // miss into a hit, as it does in the last case.
        EXPECT_EQ(CBox2D(0, 1, 0, 1).ClipSegment(seg), CBox2D(0, 1, 0, 1).ClipSegment(back));
    }
}

TEST(Box3DTest, LineThroughBox)
{
    const CBox3D b(0, 1, 0, 1, 0, 1);
    // The direction is the start direction; a line is unbounded both ways.
    EXPECT_TRUE(b.IntersectsLine(TestSegment(CVertex(5, 0.5, 0.5), CVertex(6, 0.5, 0.5))));
    EXPECT_TRUE(b.IntersectsLine(TestSegment(CVertex(-1, -1, 0), CVertex(0, 0, 1))));
    EXPECT_FALSE(b.IntersectsLine(TestSegment(CVertex(-1, 3, 0.5), CVertex(0, 3, 0.5))));
    // Equal ends give a zero direction, which defines no line: the answer is false even though the
    // point lies inside the box.
    EXPECT_FALSE(b.IntersectsLine(TestSegment(CVertex(0.5, 0.5, 0.5), CVertex(0.5, 0.5, 0.5))));
}

TEST(Box2DTest, ConstructionAndComparison)
{
    const CBox2D b(2, 0, 3, 1);
    EXPECT_TRUE(boxtest::BoxIs(b, 0, 2, 1, 3));
    // Equality allows a small difference on each bound: 1e-7 passes, 2e-6 does not.
    EXPECT_TRUE(b == CBox2D(1e-7, 2 - 1e-7, 1 + 1e-7, 3));
    EXPECT_FALSE(b == CBox2D(2e-6, 2, 1, 3));
    EXPECT_TRUE(b != CBox2D(0, 2, 1, 3.01));

    const CBox2D tri = CBox2D::MinMaxOfThree(CVertex(1, 5, 9), CVertex(-1, 2, 0), CVertex(4, 3, 0));
    EXPECT_TRUE(tri == CBox2D(-1, 4, 2, 5));
    const CPoint2D pts[] = {{1, 1}, {-2, 4}};
    EXPECT_TRUE(CBox2D(pts, 2) == CBox2D(-2, 1, 1, 4));
    EXPECT_TRUE(CBox2D(pts, 0).IsEmpty());
    const double raw[4] = {5, 1, 5, 1};
    EXPECT_TRUE(CBox2D(raw) == CBox2D(1, 5, 1, 5));
    EXPECT_TRUE(CBox2D(TestSegment(CVertex(3, -1, 7), CVertex(1, 2, 0))) == CBox2D(1, 3, -1, 2));

    EXPECT_TRUE(b * -2.0 == CBox2D(-4, 0, -6, -2));
    // The shift is subtracted: 0 to 2 becomes -1 to 1, the box as seen from a new origin at (1,
    // 1).
    EXPECT_TRUE(b.Shifted(1, 1) == CBox2D(-1, 1, 0, 2));
    // Adds bound by bound: 0 + 1, 2 + 2, 1 + 3 and 3 + 4. This is not a union, which would give 0
    // to 2 and 1 to 4.
    EXPECT_TRUE(b + CBox2D(1, 2, 3, 4) == CBox2D(1, 4, 4, 7));
}

TEST(Box2DTest, Operations)
{
    CBox2D b(0, 4, 0, 2);
    EXPECT_EQ(b.MaxExtent(), 4.0);
    EXPECT_EQ(b.DiagonalLength(), std::sqrt(20.0));
    EXPECT_TRUE(b.ContainsBox(CBox2D(1, 4, 0, 1)));
    EXPECT_FALSE(b.ContainsBox(CBox2D(1, 5, 0, 1)));
    EXPECT_TRUE(b.Contains(CPoint2D(4, 2)));
    EXPECT_EQ(b.Outcode(CPoint2D(-1, 3)), 1 | 8);
    EXPECT_EQ(b.OutcodeXY(CVertex(5, -1, 100)), 2 | 4);
    EXPECT_TRUE(b.ContainsPoint(CVertex(1, 1, -50)));
    EXPECT_TRUE(b.Overlaps(CBox2D(4, 5, 2, 3)));
    EXPECT_FALSE(b.Overlaps(CBox2D(4.5, 5, 0, 3)));

    CBox2D c = b;
    // The z of the vector becomes the shift in y, so its y of 100 has no effect.
    c.OffsetXZ(CVektor(1, 100, 2));
    EXPECT_TRUE(c == CBox2D(1, 5, 2, 4));
    c.OffsetXY(CVektor(-1, -2, 100));
    EXPECT_TRUE(c == b);
    c.MoveToOrigin();
    EXPECT_TRUE(c == b);
    c.Offset(-3, -3);
    c.MoveToOrigin();
    EXPECT_TRUE(c == b);
    c.ScaleXY(2, 3);
    EXPECT_TRUE(c == CBox2D(0, 8, 0, 6));
    c.Inflate(1);
    EXPECT_TRUE(c == CBox2D(-1, 9, -1, 7));
    c.Union(CBox2D(20, 21, -5, 0));
    EXPECT_TRUE(c == CBox2D(-1, 21, -5, 7));
    EXPECT_TRUE(CBox2D(-0.5, 0.5, 1.2, 1.8).GetIntegerHull() == CBox2D(-1, 1, 1, 2));
}

TEST(Box2DTest, IntegerRectangles)
{
    // left = xmin, top = ymax, right = xmax, bottom = ymin; halves away from zero.
    const CRect r = CBox2D(-2.5, 2.5, -0.4, 7.5).ToRect();
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.right, 3);
    // -0.4 rounds to 0 and not down to -1 as in GetIntegerHull, so the rectangle can be slightly
    // smaller than the box.
    EXPECT_EQ(r.bottom, 0);
    const CSize s = CBox2D(0, 2.5, 0, 1.4).GetSizeRounded();
    EXPECT_EQ(s.cx, 3);
    EXPECT_EQ(s.cy, 1);
    // Out of the int range: clamped, never undefined.
    EXPECT_EQ(CBox2D(0, 1e300, 0, 1).ToRect().right, std::numeric_limits<int>::max());

    // Device rectangle through a projection that flips y (as screens do).
    CTransMatrix m;
    // A point is scaled first and then moved, although the translation is applied to the matrix
    // first: x = 100 + 10 * 2 = 120 and y = 50 - 10 * 1 = 40.
    m.ApplyTranslation(CVektor(100, 50, 0));
    m.ApplyScale(CVektor(10, -10, 1));
    const CRect d = CBox2D(0, 2, 0, 1).ToDeviceRect(m);
    EXPECT_EQ(d.left, 100);
    // The flipped y maps 0 to 50 and 1 to 40; as in ToRect, top takes the larger value, so top is
    // greater than bottom here.
    EXPECT_EQ(d.top, 50);
    EXPECT_EQ(d.right, 120);
    EXPECT_EQ(d.bottom, 40);
}
