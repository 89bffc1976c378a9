/*
 * Checks geometry transforms at three levels: helpers that hand a matrix to a geometry object,
 * members of vectors, boxes and point arrays that move their own data, and the mapping that wraps
 * flat geometry around a circle. A recording object stands in for real geometry, counting the
 * matrices it receives and applying them to one point, so a skipped transform can be told from one
 * that was carried out. Many inputs sit on either side of a small threshold, 1e-13 being ignored
 * and 1e-11 taking effect. Objects put into arrays and lists are locals of the test, so those
 * lists are emptied before the test ends.
 */
#include "geometry/algorithms/ObjectTransforms.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CKnotenvektor.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/GeoConst.h"
#include "platform/CObArray.h"

#include "geometry/tests/BoxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Counts the transforms it receives and moves one point with them.
class CRecordingGeo : public CGeo {
public:
    void Transform(const CTransMatrix& m) override
    {
        // A transform skipped as a no-op never gets here, so calls stays 0. Even an identity
        // matrix counts once it is delivered.
        ++calls;
        // Results accumulate: each transform starts from where the previous one left the point, so
        // tests that chain calls must follow the running position from (1, 2, 3).
        point = m.TransformPoint(point);
    }
    int calls = 0;
    CVertex point{1.0, 2.0, 3.0};
};

// The tolerance is absolute and applies to each coordinate separately; looser values are passed
// where finite differences or curve fitting add error.
void ExpectPoint(const CVertex& p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

} // namespace

// The rows bracket the threshold from both sides. The angle -1e-11 must still rotate, so the
// magnitude counts and not the sign. Per-axis scaling by (1, 1, 1) and a change to the standard
// basis are delivered although they move nothing, while aligning a zero direction is skipped
// because it has no direction to turn.
TEST(ObjectTransformsTest, NoOpThresholds)
{
    const struct {
        const char* what;
        std::function<void(CGeo*)> op;
        int calls;
    } cases[] = {
        {"translate 1e-13", [](CGeo* g) { TranslateGeo(g, CVektor(1e-13, 0, 0)); }, 0},
        {"translate 1e-11", [](CGeo* g) { TranslateGeo(g, CVektor(0, 1e-11, 0)); }, 1},
        {"rotate 1e-13", [](CGeo* g) { RotateGeo(g, ORIGIN, VEC_Z, 1e-13); }, 0},
        {"rotate -1e-11", [](CGeo* g) { RotateGeo(g, ORIGIN, VEC_Z, -1e-11); }, 1},
        {"scale 1 + 1e-13", [](CGeo* g) { ScaleGeo(g, ORIGIN, 1 + 1e-13); }, 0},
        {"scale 1 + 1e-11", [](CGeo* g) { ScaleGeo(g, ORIGIN, 1 + 1e-11); }, 1},
        {"scale about (1,1,1)", [](CGeo* g) { ScaleGeoAbout(g, CVektor(1, 1, 1), ORIGIN); }, 1},
        {"align +Z", [](CGeo* g) { AlignGeoToZ(g, CVektor(0, 0, 1)); }, 0},
        {"align nearly +Z", [](CGeo* g) { AlignGeoToZ(g, CVektor(1e-13, 0, 5)); }, 0},
        {"align zero", [](CGeo* g) { AlignGeoToZ(g, CVektor(0, 0, 0)); }, 0},
        {"align -Z", [](CGeo* g) { AlignGeoToZ(g, CVektor(0, 0, -1)); }, 1},
        {"align frame +Z", [](CGeo* g) { AlignGeoFrameToZ(g, VEC_Z, VEC_X); }, 0},
        {"align frame X", [](CGeo* g) { AlignGeoFrameToZ(g, VEC_X, VEC_Y); }, 1},
        {"change basis", [](CGeo* g) { ChangeBasisGeo(g, VEC_X, VEC_Y, VEC_Z); }, 1},
    };
    for (const auto& c : cases) {
        // A fresh object per row keeps the counts independent.
        CRecordingGeo g;
        c.op(&g);
        EXPECT_EQ(g.calls, c.calls) << c.what;
    }
}

// Arrays and boxes have no call counter, so movement is detected from their values. A turn of
// 1e-11 shifts the point (1, 2, 3) by about 2e-11 in x, which the comparison has to notice.
TEST(ObjectTransformsTest, NoOpThresholdsOfPointArraysAndBoxes)
{
    // Below the threshold nothing moves; just above it the values change.
    const struct {
        const char* what;
        std::function<void(CVertexArray&, CBox3D&)> op;
        bool moves;
    } cases[] = {
        {"rotate points 1e-13", [](CVertexArray& p, CBox3D&) { p.RotateAbout(ORIGIN, VEC_Z, 1e-13); }, false},
        {"rotate points 1e-11", [](CVertexArray& p, CBox3D&) { p.RotateAbout(ORIGIN, VEC_Z, 1e-11); }, true},
        {"align points nearly +Z", [](CVertexArray& p, CBox3D&) { p.AlignToZ(CVektor(1e-13, 0, 5)); }, false},
        {"align points -Z", [](CVertexArray& p, CBox3D&) { p.AlignToZ(CVektor(0, 0, -1)); }, true},
        {"rotate box 1e-13", [](CVertexArray&, CBox3D& b) { b.Rotate(VEC_Z, 1e-13); }, false},
        {"rotate box -1e-11", [](CVertexArray&, CBox3D& b) { b.Rotate(VEC_Z, -1e-11); }, true},
    };
    for (const auto& c : cases) {
        CVertexArray pts;
        pts.Add(CVertex(1, 2, 3));
        CBox3D box(0, 2, 0, 1, 0, 3);
        c.op(pts, box);
        // An operation touches either the points or the box, so a change in one of them is enough.
        const bool moved = pts[0] != CVertex(1, 2, 3) || !boxtest::BoxIs(box, 0, 2, 0, 1, 0, 3);
        EXPECT_EQ(moved, c.moves) << c.what;
    }
}

TEST(ObjectTransformsTest, ObjectTransformsMovePoints)
{
    CRecordingGeo g;
    TranslateGeo(&g, CVektor(1, 1, 1));
    ExpectPoint(g.point, 2, 3, 4);
    RotateGeo(&g, CVertex(2, 0, 0), VEC_Z, PI / 2); // (2,3) about (2,0): (-1, 0)
    ExpectPoint(g.point, -1, 0, 4);
    // The centre shares the point's z of 4, so doubling the distance moves x from -1 to -2 and
    // leaves z alone.
    ScaleGeo(&g, CVertex(0, 0, 4), 2.0);
    ExpectPoint(g.point, -2, 0, 4);
    AlignGeoToZ(&g, CVektor(0, 0, -1)); // a half turn: z changes sign
    // A half turn about any axis in the XY plane takes -Z to +Z, so x and y depend on the axis
    // chosen and only z is checked.
    EXPECT_NEAR(g.point.z, -4, 1e-12);

    CRecordingGeo a;
    CRecordingGeo b;
    CObArray array;
    array.Add(&a);
    // Array transforms have to step over null entries and still reach the objects behind them.
    array.Add(nullptr);
    array.Add(&b);
    TranslateGeoArray(array, CVektor(1e-13, 0, 0));
    EXPECT_EQ(a.calls + b.calls, 0);
    TranslateGeoArray(array, CVektor(0, 0, 1));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    ScaleGeoArrayAbout(array, CVektor(2, 2, 2), ORIGIN);
    // The point was lifted from (1, 2, 3) to (1, 2, 4) by the translation, then doubled about the
    // origin.
    ExpectPoint(b.point, 2, 4, 8);
}

TEST(ObjectTransformsTest, VectorRotateMatchesMatrixAndHasNoThreshold)
{
    // A single vector is rotated even by 1e-13, unlike the objects and arrays, so y must be
    // exactly sin(1e-13) and not 0.
    const CVektor tiny = VEC_X.Rotate(VEC_Z, 1e-13);
    EXPECT_EQ(tiny.y, std::sin(1e-13));
    const struct {
        CVektor v, axis;
        double angle;
    } cases[] = {
        {{1, 2, 3}, {0, 0, 1}, 0.7},
        {{-1, 0.5, 2}, {1, 1, 1}, -2.1},
        {{0.3, -4, 1}, {2, -1, 0.5}, PI},
    };
    for (const auto& c : cases) {
        CTransMatrix m;
        m.ApplyRotation(c.axis, c.angle);
        const CVektor expected = m.TransformVector(c.v);
        const CVektor got = c.v.Rotate(c.axis, c.angle);
        // Equality is exact, so the vector rotation must round just as the matrix does. A change
        // to the order of arithmetic in one of them can break this. Two of the axes are not of
        // unit length, so both must also treat such axes alike.
        EXPECT_EQ(got.x, expected.x);
        EXPECT_EQ(got.y, expected.y);
        EXPECT_EQ(got.z, expected.z);
    }
    ExpectPoint(CVertex(1, 0, 5).Rotate(VEC_Z, PI / 2), 0, 1, 5);
    ExpectPoint(CVertex(2, 0, 5).RotateAbout(CVertex(1, 0, 0), VEC_Z, PI), 0, 0, 5);
}

TEST(ObjectTransformsTest, SnapToIntegers)
{
    CVektor v(0.9999999999999, -1e-13, 2.5);
    v.SnapToIntegers();
    EXPECT_EQ(v.x, 1.0);
    EXPECT_EQ(v.y, 0.0);
    // The comparison with 0.0 also passes for -0.0, so the sign bit is tested separately: snapping
    // -1e-13 keeps its sign.
    EXPECT_TRUE(std::signbit(v.y));
    EXPECT_EQ(v.z, 2.5);

    double loose[3] = {-0.9999999999999, 3.00000000001, 7.0 + 1e-13};
    SnapToIntegers3(loose);
    EXPECT_EQ(loose[0], -1.0);
    EXPECT_EQ(loose[1], 3.00000000001); // 1e-11 away: kept
    EXPECT_EQ(loose[2], 7.0);
}

TEST(ObjectTransformsTest, RotateBox2D)
{
    CBox2D box;
    // Here ymin holds the larger y and ymax the smaller, and the rotation has to keep that order.
    // A quarter turn takes (x, y) to (-y, x), so x spans -1 to 0 and y spans 0 to 2, stored as
    // ymin 2 and ymax 0.
    box.xmin = 0;
    box.xmax = 2;
    box.ymin = 1;
    box.ymax = 0;
    RotateBox2D(box, PI / 2);
    EXPECT_TRUE(boxtest::BoxIs(box, -1, 0, 2, 0, 1e-15));

    CBox2D same;
    same.xmin = 0;
    same.xmax = 2;
    same.ymin = 1;
    same.ymax = 0;
    RotateBox2D(same, 0.0);
    EXPECT_TRUE(boxtest::BoxIs(same, 0, 2, 1, 0));
}

TEST(ObjectTransformsTest, BoxTransforms)
{
    const CBox3D box(0, 2, 0, 1, 0, 3);
    CBox3D turned = box;
    // The 3D box keeps ascending bounds: y from 0 to 1 becomes x from -1 to 0, and x from 0 to 2
    // becomes y from 0 to 2.
    turned.Rotate(VEC_Z, PI / 2);
    EXPECT_TRUE(boxtest::BoxIs(turned, -1, 0, 0, 2, 0, 3, 1e-12));

    CBox3D scaled = box;
    // A negative factor swaps the two z bounds, so 0 to 3 must come out as -3 to 0 and not as 0 to
    // -3.
    scaled.Scale(CVektor(2, 1, -1));
    EXPECT_TRUE(boxtest::BoxIs(scaled, 0, 4, 0, 1, -3, 0));

    // The constant VEC_XYZ itself means "no scale"; an empty box stays empty.
    CBox3D empty;
    empty.Scale(VEC_XYZ);
    EXPECT_TRUE(boxtest::IsEmptyBox(empty));
    // A local (1, 1, 1) is a separate object from the constant, so the scale is also tried with
    // ordinary factors, on an empty and on a filled box.
    const CVektor ones(1, 1, 1);
    empty.Scale(ones);
    EXPECT_TRUE(boxtest::IsEmptyBox(empty));
    CBox3D rebuilt = box;
    rebuilt.Scale(ones);
    EXPECT_TRUE(boxtest::BoxIs(rebuilt, box));

    CBox2D flat(0, 2, 0, 1);
    flat.Rotate(VEC_Z, PI);
    EXPECT_TRUE(boxtest::BoxIs(flat, -2, 0, -1, 0, 1e-12));
}

TEST(ObjectTransformsTest, WrapAroundCircle)
{
    const double r = 5.0;
    CVertex top(0, r, 7);
    top.WrapAroundCircle(r);
    ExpectPoint(top, 0, r, 7);
    // On the unrolled side x is an arc length, so the angle is x / r, measured from +Y towards +X.
    // With r = 5, x = 7.854 gives PI / 2 and the point lands at (5, 0). z is not changed.
    CVertex quarter(PI * r / 2, r, 7);
    quarter.WrapAroundCircle(r);
    ExpectPoint(quarter, r, 0, 7);
    EXPECT_NEAR(PolarAngleFromY(quarter), PI / 2, 1e-12);
    EXPECT_EQ(UnrolledAngle(CVertex(PI * r / 2, 0, 0), r), PI / 2);

    // The wrapped direction is the derivative of the point wrap.
    const CVertex p(1.3, 4.0, 2.0);
    const CVektor v(0.6, -0.8, 0.25);
    const double h = 1e-6;
    CVertex p0 = p - v * h;
    CVertex p1 = p + v * h;
    p0.WrapAroundCircle(r);
    p1.WrapAroundCircle(r);
    CPointDirection pd;
    SetPointAndDirection(pd, p, v);
    WrapPointAndDirection(pd, r);
    CVertex wp = p;
    wp.WrapAroundCircle(r);
    ExpectPoint(pd.point, wp.x, wp.y, wp.z);
    // The central difference has an error of order h squared plus rounding divided by h, hence the
    // looser 1e-8. The direction keeps its derivative length and is not normalised. Its z stays
    // 0.25 because wrapping leaves z alone.
    ExpectPoint(CVertex(pd.dir), (p1.x - p0.x) / (2 * h), (p1.y - p0.y) / (2 * h), 0.25, 1e-8);

    // The 2D mapping at the wrapped point gives the same x and y.
    CPoint2D d2(v.x, v.y);
    // The angle is taken from the wrapped point, so wp must already be wrapped when it is passed
    // in.
    d2.RotateByPolar(wp, r);
    EXPECT_NEAR(d2.x, pd.dir.x, 1e-12);
    EXPECT_NEAR(d2.y, pd.dir.y, 1e-12);
}

TEST(ObjectTransformsTest, WrappedCubicFollowsTheArc)
{
    // A flat profile at radius 10 over a quarter turn: the wrapped cubic's
    // inner points are those of the circular quarter arc.
    const double r = 10.0;
    const double len = PI * r / 2;
    CVertex pts[4] = {{0, r, 0}, {len / 3, r, 0}, {2 * len / 3, r, 0}, {len, r, 0}};
    AdjustEndSegments(pts, 4, r);
    // The standard handle length for a circular arc is 4/3 * r * tan(angle / 4), about 5.523 here.
    // The flat control points are len / 3 = 5.236 apart, so wrapping them one by one would not
    // give this arc.
    const double k = r * 4.0 / 3.0 * std::tan(PI / 8);
    ExpectPoint(pts[0], 0, r, 0);
    ExpectPoint(pts[1], k, r, 0, 1e-9);
    ExpectPoint(pts[2], r, k, 0, 1e-9);
}

TEST(ObjectTransformsTest, ListsAndPointArrays)
{
    CRecordingGeo a;
    CRecordingGeo b;
    CGeoList list;
    list.AddTail(&a);
    list.AddTail(&b);
    RotateGeoList(list, ORIGIN, VEC_Z, 1e-13);
    EXPECT_EQ(a.calls + b.calls, 0);
    TranslateGeoList(list, CVektor(1, 0, 0));
    ExpectPoint(b.point, 2, 2, 3);
    list.RemoveAll(); // borrowed members

    CVertexArray pts;
    pts.Add(CVertex(1, 0, 0));
    pts.Add(CVertex(0, 2, 0));
    pts.Translate(CVektor(0, 0, 1));
    pts.RotateAbout(CVertex(0, 0, 0), VEC_Z, PI / 2);
    ExpectPoint(pts[0], 0, 1, 1);
    ExpectPoint(pts[1], -2, 0, 1);
    // Scaling is relative to the centre: y = 0 becomes 1 + 3 * (0 - 1) = -2. The first point
    // shares the centre's x and y and has a z factor of 1, so it stays put.
    pts.ScaleAbout(CVektor(2, 3, 1), CVertex(0, 1, 0));
    ExpectPoint(pts[0], 0, 1, 1);
    ExpectPoint(pts[1], -4, -2, 1);

    // Parameters carried between knot vectors of the same spans.
    const double fromKnots[] = {0, 0, 1, 3, 3};
    const CKnotenvektor from(fromKnots, 5, 2);
    const CKnotenvektor to(nullptr, 5, 2); // uniform 0 0 1 2 2
    CPoint2DArray uv;
    uv.Add(CPoint2D(2.0, 7.0));
    uv.MapU(from, to);
    // The value 2 lies halfway through the span 1 to 3, so it maps halfway into the span 1 to 2.
    EXPECT_DOUBLE_EQ(uv[0].x, 1.5);
    EXPECT_EQ(uv[0].y, 7.0);
    uv.SwapXY();
    uv.Offset(1, 1);
    // Swapping gives (7, 1.5) before the offset is added.
    EXPECT_EQ(uv[0], CPoint2D(8.0, 2.5));
}

// Each row pairs an array member with the matrix call it should equal. The points are then moved
// three ways, by the member, by a matrix of points and singly through TransformPoint, and must
// agree.
TEST(ObjectTransformsTest, PointArrayMembersApplyOneMatrix)
{
    const CPlane mirror(CVertex(1, 0, 0), Normalize(CVektor(1, 1, 0)));
    const CVektor dir(1, 2, -2);
    const CVektor a(0, 1, 0), b(0, 0, 1), c(1, 0, 0);
    const struct {
        const char* what;
        std::function<void(CVertexArray&)> member;
        std::function<void(CTransMatrix&)> build;
    } cases[] = {
        {"scale", [](CVertexArray& p) { p.Scale(CVektor(2, -1, 3)); }, [](CTransMatrix& m) { m.ApplyScale(CVektor(2, -1, 3)); }},
        {"mirror", [&](CVertexArray& p) { p.Mirror(mirror); }, [&](CTransMatrix& m) { m.ApplyMirror(mirror); }},
        {"align", [&](CVertexArray& p) { p.AlignToZ(dir); }, [&](CTransMatrix& m) { m.ApplyAlignToZ(dir); }},
        {"basis", [&](CVertexArray& p) { p.ChangeBasis(a, b, c); }, [&](CTransMatrix& m) { m.ApplyRows(a, b, c); }},
    };
    CVertexArray pts;
    pts.Add(CVertex(1, 2, 3));
    pts.Add(CVertex(-4, 0.5, 2));
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        CTransMatrix m;
        t.build(m);
        // Working on a copy lets every case start from the same points.
        CVertexArray moved = pts;
        t.member(moved);
        CVertexMatrix rows;
        rows.Add(new CVertexArray(pts));
        rows.Add(nullptr); // null rows are skipped
        rows.Transform(m);
        for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
            const CVertex e = m.TransformPoint(pts[i]);
            ExpectPoint(moved[i], e.x, e.y, e.z);
            ExpectPoint(rows.GetPoint(0, int(i)), e.x, e.y, e.z);
        }
    }
    // The row basis takes (x, y, z) to (y, z, x), also for vectors.
    CVektorArray vecs;
    vecs.Add(CVektor(1, 2, 3));
    vecs.ChangeBasis(a, b, c);
    ExpectPoint(CVertex(vecs[0]), 2, 3, 1);
    vecs.Rotate(VEC_Z, 1e-13); // below the threshold: untouched
    // The exact comparison shows the skip: a turn by 1e-13 would have lowered x by 3e-13.
    EXPECT_EQ(vecs[0].x, 2.0);
    vecs.Rotate(VEC_Z, PI / 2);
    ExpectPoint(CVertex(vecs[0]), -3, 2, 1);
}

TEST(ObjectTransformsTest, LineAndListMembers)
{
    // Snapping after an import: near-integer components become exact.
    CLine line(ORIGIN, VEC_X);
    // The direction is assigned directly, so the test controls the exact values that SnapDirection
    // receives.
    line.m_Direction = CVektor(0.9999999999999, 1e-13, 0);
    line.SnapDirection();
    EXPECT_EQ(line.m_Direction.x, 1.0);
    EXPECT_EQ(line.m_Direction.y, 0.0);
    CPlane plane(ORIGIN, VEC_Z);
    plane.m_Normal = CVektor(0, -1e-13, -0.9999999999999);
    plane.SnapDirection();
    EXPECT_EQ(plane.m_Normal.z, -1.0);

    // A scaling matrix leaves a direction that is no longer of unit length.
    CTransMatrix scale;
    scale.ApplyScale(CVektor(3, 1, 1));
    CLine scaled(CVertex(1, 1, 0), VEC_X);
    scaled.Transform(scale);
    ExpectPoint(scaled.m_Point, 3, 1, 0);
    ExpectPoint(CVertex(scaled.m_Direction), 3, 0, 0);

    // Wrapping: the point as a point wrap, the direction normalised.
    const double r = 4.0;
    CLine unrolled(CVertex(PI * r / 2, r, 1), VEC_Y);
    unrolled.WrapAroundCircle(r);
    ExpectPoint(unrolled.m_Point, r, 0, 1);
    // At the quarter position the outward direction +Y has turned to +X.
    ExpectPoint(CVertex(unrolled.m_Direction), 1, 0, 0);

    // Type codes 4 and 8 are promoted to 20 and 24, others stay.
    class CCodedGeo : public CGeo {
    public:
        explicit CCodedGeo(int code) : m_Code(code) {}
        // Both accessors are overridden so that the list can read and write the code through the
        // base class.
        void SetTypeCode(int code) override { m_Code = code; }
        int GetTypeCode() const override { return m_Code; }
        int m_Code;
    };
    CCodedGeo g4(4), g8(8), g5(5);
    CGeoList list;
    list.AddTail(&g4);
    // The null entry sits between members, so both list calls must pass it to reach g8 and g5.
    list.AddTail(nullptr);
    list.AddTail(&g8);
    list.AddTail(&g5);
    list.PromoteTypeCodes();
    EXPECT_EQ(g4.m_Code, 20);
    EXPECT_EQ(g8.m_Code, 24);
    EXPECT_EQ(g5.m_Code, 5);
    list.SetTypeCode(2);
    // SetTypeCode gives all three objects the code 2 as it stands, replacing the promoted values.
    EXPECT_EQ(g4.m_Code + g8.m_Code + g5.m_Code, 6);
    list.RemoveAll(); // borrowed members
}
