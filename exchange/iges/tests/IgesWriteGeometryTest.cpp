// The IGES entity writers of curves, surfaces, trimmed surfaces and meshes:
// which entities an object becomes, their status and form, their
// parameter records, the failure on non-finite numbers, and DRAW's reading
// of the files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "platform/MessageBox.h"

using namespace igestest;

namespace {

using Entity = WrittenEntity;

// The tolerance is absolute and serves both for parameters read from the file and for distances
// between points after reading back.
constexpr double kValueTol = 1e-9;
// DRAW's box of a transferred shape against the written geometry, relative
// to the geometry's size.
constexpr double kDrawBoxTol = 1e-6;

std::vector<int> TypesOf(const std::vector<Entity>& entities)
{
    std::vector<int> types;
    for (const Entity& e : entities)
        types.push_back(e.type);
    return types;
}

// Export and WriteWith both write with.igs in the test's folder. The tests that run DRAW or the
// importer open that name again afterwards, so they see the result of the last call.
class IgesWriteGeometryTest : public ::testing::Test {
protected:
    TempFolder folder;
    TestTexts texts;

    // A file of the one object, written with the options.
    std::vector<Entity> Export(const CGeo& object, std::initializer_list<std::pair<int, int>> options = {})
    {
        // WriteObject takes a non-const pointer, and the cast lets the tests keep their geometry
        // const.
        return WriteWith([&](CIGSFile& f) { return f.WriteObject(const_cast<CGeo*>(&object)); }, options);
    }

    // A whole file whose entities the function writes.
    std::vector<Entity> WriteWith(const std::function<bool(CIGSFile&)>& write,
                                  std::initializer_list<std::pair<int, int>> options = {})
    {
        // Each option is a pair of option number and value.
        return WriteEntitiesTo(folder.Path("with.igs"), write, options);
    }
};

// An IGES arc has no direction flag and runs counter-clockwise from its start to its end. A
// clockwise arc can therefore be written only with its ends exchanged, which is why both cases
// give the same record: z = 2, centre (1, 1), start (2, 1), end (1, 2).
TEST_F(IgesWriteGeometryTest, LineAndArcsRunCounterClockwise)
{
    const std::vector<Entity> line = Export(CEdge(CVertex(1, 2, 3), CVertex(4, 5, 6)));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].type, IGES_LINE);
    EXPECT_EQ(line[0].status, 0);
    EXPECT_EQ(line[0].params, (std::vector<std::string>{"110", "1.", "2.", "3.", "4.", "5.", "6."}));

    // A quarter circle about (1, 1, 2) from A = (2, 1) to B = (1, 2); the
    // clockwise one from B to A is written from A to B as well.
    const CVertex c(1, 1, 2), a(2, 1, 2), b(1, 2, 2);
    const struct {
        const char* name;
        CCircle arc;
    } cases[] = {
        {"counter-clockwise A to B", CCircle(c, a, b, 1.0)},
        {"clockwise B to A", CCircle(c, b, a, -1.0)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<Entity> e = Export(k.arc);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].type, IGES_CIRCULAR_ARC);
        EXPECT_EQ(e[0].params, (std::vector<std::string>{"100", "2.", "1.", "1.", "2.", "1.", "1.", "2."}));
    }
}

// The parametric spline 112 holds polynomials up to degree 3, so a quartic becomes a B-spline 126
// whatever the option says. For a cubic the option decides.
TEST_F(IgesWriteGeometryTest, SplineEntityByDegreeAndOption)
{
    const CVertex cubic[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
    const CVertex quartic[5] = {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {3, 2, 1}, {4, 0, 1}};
    const CCseg cubicChain(1, cubic, 3);
    const CCseg quarticChain(1, quartic, 4);
    // The table holds references to the curves declared above it, so these must outlive the loop.
    const struct {
        const char* name;
        const CCseg& curve;
        int option5;
        int type;
        int degreeIndex; // parameter index of the degree (126 M) or type (112)
        int degreeValue;
    } cases[] = {
        {"cubic, option off", cubicChain, 0, IGES_PARAMETRIC_SPLINE_CURVE, 1, 3},
        {"cubic, option on", cubicChain, 1, IGES_RATIONAL_BSPLINE_CURVE, 2, 3},
        {"quartic, option off", quarticChain, 0, IGES_RATIONAL_BSPLINE_CURVE, 2, 4},
        {"quartic, option on", quarticChain, 1, IGES_RATIONAL_BSPLINE_CURVE, 2, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<Entity> e = Export(k.curve, {{IGES_OPTION_NURBS, k.option5}});
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].type, k.type);
        // The two entities keep the number in different places: the 112 has its spline type first,
        // while the 126 has its upper index first and the degree second.
        EXPECT_EQ(e[0].Int(size_t(k.degreeIndex)), k.degreeValue);
    }
}

// The five points serve a degree 1 and a degree 3 segment that share the joint points[1]. The
// record is indexed by hand: breakpoints from 5, segment 0 from 8, segment 1 from 20 and the
// terminal values from 32, with four numbers per coordinate.
TEST_F(IgesWriteGeometryTest, ParametricSplineCoefficientsAndTerminalValues)
{
    // A straight segment (degree 1) over [0, 2], then a cubic over [2, 3].
    const BYTE degrees[2] = {1, 3};
    const double knots[3] = {0, 2, 3};
    const CVertex points[5] = {{0, 0, 0}, {2, 4, 6}, {3, 4, 6}, {4, 5, 6}, {5, 5, 7}};
    const CCseg chain(2, degrees, knots, points);
    const std::vector<Entity> e = Export(chain);
    ASSERT_EQ(e.size(), 1u);
    const Entity& s = e[0];
    ASSERT_EQ(s.type, IGES_PARAMETRIC_SPLINE_CURVE);
    // 112, type 3, continuity 0, 3 dimensions, N = 2, 3 breakpoints,
    // 2 x 12 coefficients, 12 terminal values.
    ASSERT_EQ(s.params.size(), 5u + 3u + 24u + 12u);
    EXPECT_EQ(std::vector<std::string>(s.params.begin(), s.params.begin() + 5),
              (std::vector<std::string>{"112", "3", "0", "3", "2"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(s.Real(5 + size_t(i)), knots[i], kValueTol);
    // Segment 0: A = start, B = (end - start) / 2, C = D = 0 per coordinate.
    const double start[3] = {0, 0, 0}, slope[3] = {1, 2, 3};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const size_t at = 8 + 4 * size_t(axis);
        EXPECT_NEAR(s.Real(at), start[axis], kValueTol);
        EXPECT_NEAR(s.Real(at + 1), slope[axis], kValueTol);
        // The text is compared, not the value, so the unused higher coefficients must be exact
        // zeros without rounding noise.
        EXPECT_EQ(s.params[at + 2], "0.");
        EXPECT_EQ(s.params[at + 3], "0.");
    }
    // The polynomial of segment 1 in s = t - 2 and the terminal values at
    // t = 3 agree with the curve: end point, and the derivatives / k!.
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const size_t at = 20 + 4 * size_t(axis);
        // For y the segment's control values 4, 4, 5, 5 give A = 4, B = 0, C = 3 and D = -2. Their
        // sum is the end value 5, and the slope at the end is 0 + 6 - 6 = 0, as the tangent table
        // below expects.
        const double A = s.Real(at), B = s.Real(at + 1), C = s.Real(at + 2), D = s.Real(at + 3);
        const double end[3] = {5, 5, 7};
        EXPECT_NEAR(A + B + C + D, end[axis], kValueTol);
        const size_t tv = 32 + 4 * size_t(axis);
        EXPECT_NEAR(s.Real(tv), end[axis], kValueTol);
        EXPECT_NEAR(s.Real(tv + 1), B + 2 * C + 3 * D, kValueTol);
        // At s = 1 half the second derivative is C + 3 D and a sixth of the third is D, so for y
        // these two are -3 and -2.
        EXPECT_NEAR(s.Real(tv + 2), C + 3 * D, kValueTol);
        EXPECT_NEAR(s.Real(tv + 3), D, kValueTol);
        // The end tangent of a cubic Bezier segment is 3 (P3 - P2) over a
        // span of length 1.
        const double tangent[3] = {3, 0, 3};
        EXPECT_NEAR(B + 2 * C + 3 * D, tangent[axis], kValueTol);
    }
}

// One span of order 3 needs three points and six knots. No weights are passed, so the record must
// carry weights of 1 and the polynomial flag 1.
TEST_F(IgesWriteGeometryTest, NurbsCurveOfAPolynomialCurve)
{
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    const CVertex points[3] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    const CCnurb curve(1, 3, knots, nullptr, points, "n");
    const std::vector<Entity> e = Export(curve);
    ASSERT_EQ(e.size(), 1u);
    const Entity& n = e[0];
    ASSERT_EQ(n.type, IGES_RATIONAL_BSPLINE_CURVE);
    // K = 2, M = 2, planar 0, closed 0, polynomial 1, periodic 0; 6 knots,
    // 3 weights, 9 coordinates, range and normal.
    ASSERT_EQ(n.params.size(), 7u + 6u + 3u + 9u + 5u);
    EXPECT_EQ(std::vector<std::string>(n.params.begin(), n.params.begin() + 7),
              (std::vector<std::string>{"126", "2", "2", "0", "0", "1", "0"}));
    // The knots fill parameters 7 to 12, the weights 13 to 15 and the coordinates 16 to 24. The
    // parameter range and the normal follow from 25 on.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(n.Real(7 + size_t(i)), knots[i], kValueTol);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(n.params[13 + size_t(i)], "1.");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(n.Real(16 + 3 * size_t(i)), points[i].x, kValueTol);
        EXPECT_NEAR(n.Real(17 + 3 * size_t(i)), points[i].y, kValueTol);
        EXPECT_NEAR(n.Real(18 + 3 * size_t(i)), points[i].z, kValueTol);
    }
    EXPECT_EQ(std::vector<std::string>(n.params.begin() + 25, n.params.end()),
              (std::vector<std::string>{"0.", "1.", "0.", "0.", "1."}));
}

// The first edge is 0.0005 long and is dropped, but the array of two curves still becomes a
// composite, now with one member. That member is written as dependent, while the composite itself
// is independent.
TEST_F(IgesWriteGeometryTest, CompositeLeavesOutShortMembers)
{
    CGeoArray curves;
    curves.Add(new CEdge(CVertex(0, 0, 0), CVertex(0.0005, 0, 0)));
    curves.Add(new CEdge(CVertex(0.0005, 0, 0), CVertex(3, 0, 0)));
    const std::vector<Entity> e = WriteWith([&](CIGSFile& f) { return f.WriteObjectArray(curves); });
    ASSERT_EQ(TypesOf(e), (std::vector<int>{IGES_LINE, IGES_COMPOSITE_CURVE}));
    EXPECT_EQ(e[0].status, 10000);
    EXPECT_EQ(e[1].status, 0);
    EXPECT_EQ(e[1].params, (std::vector<std::string>{"102", "1", "1"}));

    // One curve is written alone.
    CGeoArray single;
    single.Add(new CEdge(CVertex(0, 0, 0), CVertex(3, 0, 0)));
    EXPECT_EQ(TypesOf(WriteWith([&](CIGSFile& f) { return f.WriteObjectArray(single); })),
              (std::vector<int>{IGES_LINE}));
}

// The constructor gives the patch a trim loop around its whole parameter rectangle. Such a loop
// cuts nothing away, so a single untrimmed surface is expected.
TEST_F(IgesWriteGeometryTest, BilinearPatchAsParametricSplineSurface)
{
    const CVertex p00(0, 0, 0), p10(2, 0, 1), p01(0, 3, 2), p11(2, 3, 5);
    const CBezSurf patch(p00, p10, p01, p11, "quad");
    const std::vector<Entity> e = Export(patch);
    ASSERT_EQ(e.size(), 1u) << "the parameter rectangle alone is no trim";
    const Entity& s = e[0];
    ASSERT_EQ(s.type, IGES_PARAMETRIC_SPLINE_SURFACE);
    EXPECT_EQ(s.status, 0);
    ASSERT_EQ(s.params.size(), 5u + 2u + 2u + 96u);
    EXPECT_EQ(std::vector<std::string>(s.params.begin(), s.params.begin() + 5),
              (std::vector<std::string>{"114", "3", "1", "1", "1"}));
    // The spans are taken from the written breakpoints, so the test does not depend on the patch's
    // parameter range. The expected coefficients below are scaled by them.
    const double du = s.Real(6) - s.Real(5), dv = s.Real(8) - s.Real(7);
    ASSERT_GT(du, 0.0);
    ASSERT_GT(dv, 0.0);
    // x(u, v) = A + B s + E t + F s t over the spans; the rest zero.
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        auto c = [axis](const CVertex& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
        // The sixteen coefficients per coordinate run with the power of s fastest, so index 1 is
        // s, index 4 is t and index 5 is s t. For z the corners 0, 1, 2 and 5 give a mixed term of
        // (5 - 1 - 2 + 0) / (du dv) = 2 / (du dv).
        std::vector<double> expected(16, 0.0);
        expected[0] = c(p00);
        expected[1] = (c(p10) - c(p00)) / du;
        expected[4] = (c(p01) - c(p00)) / dv;
        expected[5] = (c(p11) - c(p10) - c(p01) + c(p00)) / (du * dv);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(s.Real(9 + 16 * size_t(axis) + size_t(k)), expected[size_t(k)], kValueTol) << k;
    }
    // The three coordinates use 3 * 16 = 48 numbers from parameter 9 on. The other 48 of the 96
    // must be written too, as zeros.
    for (size_t k = 9 + 48; k < s.params.size(); ++k)
        EXPECT_EQ(s.params[k], "0.") << k;
}

// The cases fix when a surface becomes a trimmed surface: a rectangle loop does so only with
// option 6, a triangle's loop or a hole does so without it, and a surface without a loop never
// does. In the trimmed cases option 6 also adds the model curve 112 beside the parameter curve.
TEST_F(IgesWriteGeometryTest, TrimmedSurfacesAndTheirStatus)
{
    const CBezSurf quad(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 2, 0), CVertex(2, 2, 1), "quad");
    CBezSurf bare(quad);
    bare.ClearTrimLoops();
    ASSERT_EQ(bare.GetTrimKind(), TRIM_NONE);
    const CBezSurf triangle(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 2, 0), "Tri");
    CBezSurf holed(quad);
    // The hole is a closed path in parameter coordinates, so its first point is repeated at the
    // end.
    CVertexArray hole;
    for (const CVertex& p : {CVertex(0.25, 0.25, 0), CVertex(0.75, 0.25, 0), CVertex(0.75, 0.75, 0),
                             CVertex(0.25, 0.75, 0), CVertex(0.25, 0.25, 0)})
        hole.Add(p);
    holed.AddInnerTrimLoop(&hole);
    ASSERT_EQ(holed.GetTrimKind(), TRIM_WITH_HOLES);

    // The constants are short names for the case table and also serve as labels of the switch
    // below.
    constexpr int S = IGES_PARAMETRIC_SPLINE_SURFACE, C = IGES_COPIOUS_DATA, B = IGES_CURVE_ON_SURFACE,
                  T = IGES_TRIMMED_SURFACE, P = IGES_PARAMETRIC_SPLINE_CURVE;
    const struct {
        const char* name;
        const CBezSurf& surface;
        int option6;
        std::vector<int> types;
    } cases[] = {
        {"rectangle only", quad, 0, {S}},
        {"rectangle, option 6", quad, 1, {S, C, P, B, T}},
        {"no loop", bare, 0, {S}},
        {"no loop, option 6", bare, 1, {S}},
        {"triangle", triangle, 0, {S, C, B, T}},
        {"rectangle and hole", holed, 0, {S, C, B, C, B, T}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<Entity> e = Export(k.surface, {{IGES_OPTION_TRIM_CURVES, k.option6}});
        ASSERT_EQ(TypesOf(e), k.types);
        // A surface that stands alone is independent. In the trimmed cases the same surface is a
        // dependent part of the entity 144.
        if (k.types.size() == 1) {
            EXPECT_EQ(e[0].status, 0);
            continue;
        }
        // Status and form by role, and the references of 142 and 144.
        std::vector<int> boundaries;
        // These hold the numbers of the curves seen last. That works because a loop's curves come
        // before the 142 that refers to them.
        int parameterCurve = 0, modelCurve = 0;
        for (const Entity& x : e) {
            SCOPED_TRACE(x.de);
            switch (x.type) {
            case S:
                EXPECT_EQ(x.status, 10000);
                break;
            case C:
                EXPECT_EQ(x.status, 30000);
                EXPECT_EQ(x.form, IGES_COPIOUS_FORM_PLANAR_PATH);
                EXPECT_EQ(x.Int(1), IGES_COPIOUS_XY);
                parameterCurve = x.de;
                break;
            case P:
                EXPECT_EQ(x.status, 30000);
                modelCurve = x.de;
                break;
            case B:
                EXPECT_EQ(x.status, 30500);
                // The surface is the first entity, so the reference is 1. A model curve number of
                // 0 says that the loop has no curve in space.
                EXPECT_EQ(x.params, (std::vector<std::string>{"142", "0", "1", std::to_string(parameterCurve),
                                                              std::to_string(modelCurve), "1"}));
                boundaries.push_back(x.de);
                // Without this reset the next boundary would be expected to name the model curve
                // of the loop before it.
                modelCurve = 0;
                break;
            case T: {
                EXPECT_EQ(x.status, 0);
                // The count covers the inner boundaries, so the outer one is subtracted: one loop
                // gives 0, a rectangle with a hole gives 1. The outer boundary is listed first.
                std::vector<std::string> expected = {"144", "1", "1", std::to_string(boundaries.size() - 1)};
                for (int d : boundaries)
                    expected.push_back(std::to_string(d));
                EXPECT_EQ(x.params, expected);
                break;
            }
            }
        }
    }
}

// The first nine values are two upper indices of 1, two degrees of 1 and five flags, of which just
// the polynomial one is set. The knots take parameters 10 to 17, the weights 18 to 21 and the
// points 22 to 33, and the last four are the parameter ranges.
TEST_F(IgesWriteGeometryTest, NurbsSurfaceRecord)
{
    // Bilinear NURBS: 2 x 2 points, orders 2, one span each way.
    const double knots[4] = {0, 0, 1, 1};
    const CVertex row0[2] = {{0, 0, 0}, {2, 0, 1}};
    const CVertex row1[2] = {{0, 3, 2}, {2, 3, 5}};
    const double xyz0[6] = {0, 0, 0, 2, 0, 1};
    const double xyz1[6] = {0, 3, 2, 2, 3, 5};
    // Each row holds the x, y and z of two points in sequence, so the surface takes its points as
    // an array of row pointers.
    const double* rows[2] = {xyz0, xyz1};
    CNurbsSurf surface(1, 1, 2, 2, knots, knots, nullptr, rows, nullptr, "n");
    const std::vector<Entity> e = Export(surface);
    ASSERT_EQ(e.size(), 1u);
    const Entity& n = e[0];
    ASSERT_EQ(n.type, IGES_RATIONAL_BSPLINE_SURFACE);
    ASSERT_EQ(n.params.size(), 10u + 4u + 4u + 4u + 12u + 4u);
    EXPECT_EQ(std::vector<std::string>(n.params.begin(), n.params.begin() + 10),
              (std::vector<std::string>{"128", "1", "1", "1", "1", "0", "0", "1", "0", "0"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(n.params[18 + size_t(i)], "1.");
    const CVertex order[4] = {row0[0], row0[1], row1[0], row1[1]}; // u fastest
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(n.Real(22 + 3 * size_t(i)), order[i].x, kValueTol);
        EXPECT_NEAR(n.Real(23 + 3 * size_t(i)), order[i].y, kValueTol);
        EXPECT_NEAR(n.Real(24 + 3 * size_t(i)), order[i].z, kValueTol);
    }
    EXPECT_EQ(std::vector<std::string>(n.params.end() - 4, n.params.end()),
              (std::vector<std::string>{"0.", "1.", "0.", "1."}));
}

// Coplanar triangles that touch must become one face, written as a plane and, where needed, a trim
// loop. The loop is closed, so a triangle has 3 + 1 = 4 points and the trapezoid 4 + 1 = 5,
// without the inner diagonal.
TEST_F(IgesWriteGeometryTest, MeshFacesAsTrianglesAndPlanes)
{
    // A square and a trapezoid beside it (points 4, 5).
    const CVertex square[6] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {4, 0, 0}, {3, 2, 0}};
    const struct {
        const char* name;
        std::vector<std::array<int, 3>> triangles;
        int boundaryPoints; // points of the 106 loop; 0: the bare plane
    } cases[] = {
        {"one triangle", {{0, 1, 2}}, 4},
        // The square's outline is the plane's whole parameter rectangle.
        {"two triangles forming a square", {{0, 1, 2}, {0, 2, 3}}, 0},
        {"two triangles forming a trapezoid", {{1, 4, 5}, {1, 5, 2}}, 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int n = int(k.triangles.size());
        CTrirep mesh(CTriParams(), n, 0, 3 * n, n);
        for (int i = 0; i < n; ++i) {
            // The facets are passed by coordinates, so corners shared by two triangles are added
            // twice.
            const CVertex c[3] = {square[k.triangles[size_t(i)][0]], square[k.triangles[size_t(i)][1]],
                                  square[k.triangles[size_t(i)][2]]};
            mesh.AddFacet(i, c, CVektor(0, 0, 1));
        }
        mesh.SetTriangleCount(n);
        mesh.CleanReadStlFile();
        const std::vector<Entity> e = Export(mesh);
        if (k.boundaryPoints == 0) {
            EXPECT_EQ(TypesOf(e), (std::vector<int>{IGES_PARAMETRIC_SPLINE_SURFACE}));
            continue;
        }
        ASSERT_EQ(TypesOf(e), (std::vector<int>{IGES_PARAMETRIC_SPLINE_SURFACE, IGES_COPIOUS_DATA,
                                                IGES_CURVE_ON_SURFACE, IGES_TRIMMED_SURFACE}));
        EXPECT_EQ(e[1].Int(2), k.boundaryPoints);
    }
}

// The export must stop at the first bad object and leave the file of that name as it was. The good
// edge before the bad curve means that the failure comes after writing has begun on an earlier
// member.
TEST_F(IgesWriteGeometryTest, NonFiniteCoordinateFailsAndKeepsTheOldFile)
{
    AfxGetLanguageStringTable().Set(13020, "Cannot write %s: a coordinate is not a finite number.");
    const std::string path = folder.Path("old.igs");
    WriteBytes(path, "old contents");
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        // The recorder is shared by the three rounds and must be emptied for the count of one
        // message to hold.
        boxes.Clear();
        CGroupList root("Root");
        const CVertex points[4] = {{0, 0, 0}, {1, bad, 0}, {2, 1, 0}, {3, 0, 0}};
        auto* curve = new CCseg(1, points, 3);
        curve->SetName("Bad curve");
        root.GetMembers().AddTail(new CEdge(CVertex(0, 0, 0), CVertex(1, 1, 0)));
        root.GetMembers().AddTail(curve);
        // This second bad object must not bring a second message, since the export has already
        // stopped at the curve.
        root.GetMembers().AddTail(new CEdge(CVertex(0, 0, 0), CVertex(1, inf, 0)));
        CIGSFile f;
        EXPECT_FALSE(f.Export(path.c_str(), &root));
        EXPECT_EQ(ReadBytes(path), "old contents");
        ASSERT_EQ(boxes.GetCalls().size(), 1u);
        EXPECT_STREQ(boxes.GetCalls()[0].text.GetString(), "Cannot write Bad curve: a coordinate is not a finite number.");
        // The folder may hold nothing but the old file, so a partly written file must not be left
        // behind either.
        EXPECT_EQ(folder.Files(), (std::vector<std::string>{"old.igs"}));
    }
}

} // namespace

namespace {

// The box measures 2 by 3 by 1 and has twelve triangles, two in succession for each side. The
// corner order turns counter-clockwise seen from outside. The facet normals are passed as zero
// vectors.
std::unique_ptr<CTrirep> MakeBoxMesh()
{
    // The sizes follow from the triangle count: 12 triangles with 3 corners each make 36.
    auto mesh = std::make_unique<CTrirep>(CTriParams(), 12, 0, 36, 12);
    const CVertex p[8] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {0, 0, 1}, {2, 0, 1}, {2, 3, 1}, {0, 3, 1}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int i = 0; i < 12; ++i) {
        const CVertex c[3] = {p[faces[i][0]], p[faces[i][1]], p[faces[i][2]]};
        mesh->AddFacet(i, c, CVektor(0, 0, 0));
    }
    mesh->SetTriangleCount(12);
    mesh->CleanReadStlFile();
    return mesh;
}

} // namespace

// Each kind of object is written and read by DRAW, which must call the shape valid and find the
// expected faces. The twelve triangles of the box mesh have to arrive as 6 faces, and curves have
// none.
TEST_F(IgesWriteGeometryTest, DrawReadsEveryKindWritten)
{
    const CVertex cubic[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
    const CVertex quartic[5] = {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {3, 2, 1}, {4, 0, 1}};
    const double knots[4] = {0, 0, 1, 1};
    const double xyz0[6] = {0, 0, 0, 2, 0, 1};
    const double xyz1[6] = {0, 3, 2, 2, 3, 5};
    const double* rows[2] = {xyz0, xyz1};
    const CBezSurf quad(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 2, 0), CVertex(2, 2, 1), "quad");
    CBezSurf holed(quad);
    CVertexArray hole;
    for (const CVertex& p : {CVertex(0.25, 0.25, 0), CVertex(0.75, 0.25, 0), CVertex(0.75, 0.75, 0),
                             CVertex(0.25, 0.75, 0), CVertex(0.25, 0.25, 0)})
        hole.Add(p);
    holed.AddInnerTrimLoop(&hole);
    const std::unique_ptr<CTrirep> box = MakeBoxMesh();
    const CCseg cubicChain(1, cubic, 3);
    const CCseg quarticChain(1, quartic, 4);
    const CNurbsSurf nurbs(1, 1, 2, 2, knots, knots, nullptr, rows, nullptr, "n");
    const CEdge line(CVertex(1, 2, 3), CVertex(4, 5, 6));
    const CCircle arc(CVertex(1, 1, 2), CVertex(1, 2, 2), CVertex(2, 1, 2), -1.0);

    const struct {
        const char* name;
        const CGeo& object;
        int option5;
        int option6;
        int faces; // faces of the transferred shape
        // The box lists the three minima and then the three maxima. The two spline curves leave it
        // empty, because their control points do not give the extent directly, and the comparison
        // is skipped for them.
        std::vector<double> box;
    } cases[] = {
        {"line", line, 0, 0, 0, {1, 2, 3, 4, 5, 6}},
        {"arc", arc, 0, 0, 0, {1, 1, 2, 2, 2, 2}},
        {"112", cubicChain, 0, 0, 0, {}},
        {"126", quarticChain, 0, 0, 0, {}},
        {"114", quad, 0, 0, 1, {0, 0, 0, 2, 2, 1}},
        {"128", nurbs, 0, 0, 1, {0, 0, 0, 2, 3, 5}},
        {"114 as 128", quad, 1, 0, 1, {0, 0, 0, 2, 2, 1}},
        {"hole", holed, 0, 0, 1, {0, 0, 0, 2, 2, 1}},
        {"option 6", quad, 0, 1, 1, {0, 0, 0, 2, 2, 1}},
        {"mesh box", *box, 0, 0, 6, {0, 0, 0, 2, 3, 1}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Export(k.object, {{IGES_OPTION_NURBS, k.option5}, {IGES_OPTION_TRIM_CURVES, k.option6}});
        const std::string path = folder.Path("with.igs");
        const std::string out = RunDraw(DrawCheckScript(path), folder);
        ExpectNoDrawComplaints(out);
        EXPECT_NE(out.find("This shape seems to be valid"), std::string::npos) << out;
        EXPECT_EQ(DrawShapeCount(out, "FACE"), k.faces) << out;
        if (k.box.empty())
            continue;
        const std::vector<double> box = DrawBoundingOf(out);
        ASSERT_EQ(box.size(), 6u) << out;
        // The tolerance grows with the longest side: for the 128 surface with sides 2, 3 and 5 it
        // is 5 * 1e-6.
        const double size = std::max({k.box[3] - k.box[0], k.box[4] - k.box[1], k.box[5] - k.box[2]});
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(box[i], k.box[i], kDrawBoxTol * size) << i << "\n" << out;
    }
}

namespace {

// The parameter at the share f of a curve's range.
double ParamAt(const CGeo& curve, double f)
{
    // Splines carry a parameter range of their own, such as 0 to 3 for the mixed chain below. The
    // other curves are taken over 0 to 1.
    if (const auto* spline = dynamic_cast<const CSpline*>(&curve))
        return spline->m_StartParam + f * (spline->m_EndParam - spline->m_StartParam);
    return f;
}

// The only geometry object of an imported file, or null.
const CGeo* OnlyMember(const CGroupList* list)
{
    // Several objects give null just like an empty import, so the caller's one check covers both.
    // The pointer returned belongs to a member of the list, so the list has to be kept while it is
    // used.
    if (!list || list->GetMembers().GetCount() != 1)
        return nullptr;
    return list->GetMembers().GetHead();
}

// Eight steps give nine shares from 0 to 1, both ends included, which makes 9 points on a curve
// and 81 on a surface. Eighths are exact in binary, so the ends are met without rounding.
constexpr int kGridSteps = 8;

} // namespace

// Each object is written, imported and compared at equal shares of its own and the read object's
// parameter range. A shifted or scaled range is therefore accepted, but a different speed along
// the curve is not, except for the arc, which has its own checks.
TEST_F(IgesWriteGeometryTest, CurvesAndSurfacesReadBackEqual)
{
    // Seven points make two cubic segments that share the fourth point: 2 * 3 + 1.
    const CVertex cubic[7] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}, {5, -2, 1}, {6, 0, 2}, {7, 1, 2}};
    const CVertex quartic[5] = {{0, 0, 0}, {1, 2, 0}, {2, 3, 1}, {3, 2, 1}, {4, 0, 1}};
    const BYTE degrees[2] = {1, 3};
    const double spans[3] = {0, 2, 3};
    const CVertex mixed[5] = {{0, 0, 0}, {2, 4, 6}, {3, 4, 6}, {4, 5, 6}, {5, 5, 7}};
    // Two spans of order 3 have four points and seven knots. The knot 0.4 makes the spans unequal,
    // and the weights differ so that losing them would change the shape.
    const double nurbsKnots[7] = {0, 0, 0, 0.4, 1, 1, 1};
    const double weights[4] = {1, 2, 0.5, 1};
    const CVertex nurbsPoints[4] = {{0, 0, 0}, {1, 3, 0}, {3, 3, 1}, {4, 0, 2}};
    const double knots[4] = {0, 0, 1, 1};
    const double xyz0[6] = {0, 0, 0, 2, 0, 1};
    const double xyz1[6] = {0, 3, 2, 2, 3, 5};
    const double* rows[2] = {xyz0, xyz1};

    const CEdge line(CVertex(1, 2, 3), CVertex(4, 5, 6));
    const CCseg twoCubics(2, cubic, 3);
    const CCseg quarticChain(1, quartic, 4);
    const CCseg mixedChain(2, degrees, spans, mixed);
    const CCnurb rational(2, 3, nurbsKnots, weights, nurbsPoints, "r");
    const CBezSurf quad(CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(0, 2, 0), CVertex(2, 2, 1), "quad");
    const CNurbsSurf nurbs(1, 1, 2, 2, knots, knots, nullptr, rows, nullptr, "n");
    const CCircle arc(CVertex(1, 1, 2), CVertex(1, 2, 2), CVertex(2, 1, 2), -1.0);
    // Coordinates that no short decimal holds, written with 16 decimals.
    const CVertex odd[4] = {{1.0 / 3, 0.1, 0}, {1.7, 2.0 / 7, 0.3}, {M_PI, 2.2, 1.0 / 9}, {4.1, M_E, 1}};
    const CCseg oddChain(1, odd, 3);
    const CBezSurf oddQuad(odd[0], odd[1], odd[2], odd[3], "odd");
    constexpr int kManyDecimals = 16;

    const struct {
        const char* name;
        const CGeo& object;
        int option5;
        int decimals;
        // The default lets every row but the arc's leave the flag out.
        bool arc = false;
    } cases[] = {
        {"110", line, 0, 0},
        // The file's arc runs counter-clockwise, and the arc read is a
        // rational curve of another parametrisation: its ends swap and its
        // points lie on the quarter circle.
        {"100 clockwise", arc, 0, 0, true},
        {"112", twoCubics, 0, 0},
        {"112 of degrees 1 and 3", mixedChain, 0, 0},
        {"112 of odd numbers", oddChain, 0, kManyDecimals},
        {"126 of a chain", twoCubics, 1, 0},
        {"126 quartic", quarticChain, 0, 0},
        {"126 rational", rational, 0, 0},
        {"114", quad, 0, 0},
        {"114 of odd numbers", oddQuad, 0, kManyDecimals},
        {"128 of a Bezier surface", quad, 1, 0},
        {"128 of odd numbers", oddQuad, 1, kManyDecimals},
        {"128", nurbs, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The decimals matter for values such as 1/3, which a short decimal would put further off
        // than the tolerance of 1e-9.
        Export(k.object, {{IGES_OPTION_NURBS, k.option5}, {IGES_OPTION_DECIMALS, k.decimals}});
        CIGSFile reader;
        const std::unique_ptr<CGroupList> list(reader.Import(folder.Path("with.igs").c_str()));
        const CGeo* read = OnlyMember(list.get());
        // A null result also means that the import gave more than one object, for instance a
        // surface together with its parts.
        ASSERT_NE(read, nullptr);
        for (int i = 0; i <= kGridSteps; ++i) {
            const double f = double(i) / kGridSteps;
            if (const auto* surface = dynamic_cast<const CSurface*>(&k.object)) {
                const auto* back = dynamic_cast<const CSurface*>(read);
                ASSERT_NE(back, nullptr);
                // The two knot rectangles are read separately, because the grid compares equal
                // shares of each and not equal parameters.
                const CBox2D a = surface->GetKnotBounds(), b = back->GetKnotBounds();
                for (int j = 0; j <= kGridSteps; ++j) {
                    const double g = double(j) / kGridSteps;
                    const CVertex p = surface->PointAt(a.xmin + f * (a.xmax - a.xmin), a.ymin + g * (a.ymax - a.ymin));
                    const CVertex q = back->PointAt(b.xmin + f * (b.xmax - b.xmin), b.ymin + g * (b.ymax - b.ymin));
                    EXPECT_NEAR(PointDistance(p, q), 0.0, kValueTol) << f << ", " << g;
                }
            } else if (k.arc) {
                const CVertex q = read->GetPointAt(ParamAt(*read, f));
                // The distance 1 from the centre and the equal z keep the point on the full
                // circle. The two lower bounds on x and y below then restrict it to the quarter
                // from (2, 1) to (1, 2), so the three-quarter arc between the same ends would
                // fail.
                EXPECT_NEAR(PointDistance(q, arc.m_Center), 1.0, kValueTol) << f;
                EXPECT_NEAR(q.z, arc.m_Center.z, kValueTol) << f;
                EXPECT_GE(q.x, arc.m_Center.x - kValueTol) << f;
                EXPECT_GE(q.y, arc.m_Center.y - kValueTol) << f;
                if (i == 0 || i == kGridSteps) {
                    // The original runs clockwise from (1, 2) to (2, 1), so the read curve's start
                    // has to meet its end and the reverse. Points in between are not compared one
                    // to one because the parametrisations differ.
                    EXPECT_NEAR(PointDistance(q, k.object.GetPointAt(1.0 - f)), 0.0, kValueTol) << f;
                }
            } else {
                const CVertex p = k.object.GetPointAt(ParamAt(k.object, f));
                const CVertex q = read->GetPointAt(ParamAt(*read, f));
                EXPECT_NEAR(PointDistance(p, q), 0.0, kValueTol) << f;
            }
        }
    }
}

// Plain CSpline and CSurface objects are of no kind that the writers can turn into an entity. The
// export has to fail as a whole instead of leaving them out, and the old file must survive.
TEST_F(IgesWriteGeometryTest, UnknownSplineOrSurfaceKindFailsTheExport)
{
    const std::string path = folder.Path("old.igs");
    WriteBytes(path, "old contents");
    CGroupList curveRoot("Root");
    curveRoot.GetMembers().AddTail(new CSpline());
    CGroupList surfaceRoot("Root");
    surfaceRoot.GetMembers().AddTail(new CSurface());
    for (CGroupList* root : {&curveRoot, &surfaceRoot}) {
        CIGSFile f;
        EXPECT_FALSE(f.Export(path.c_str(), root));
        EXPECT_EQ(ReadBytes(path), "old contents");
    }
}

// The test calls WriteMesh directly, so it opens the file and starts the parameter section itself,
// then ends with AbortWrite.
TEST_F(IgesWriteGeometryTest, CancelBetweenMeshFacesStopsTheMesh)
{
    // Six square faces, each a bare plane; the cancel is confirmed at the
    // second question, after the second face.
    const std::unique_ptr<CTrirep> box = MakeBoxMesh();
    // The first question is answered with no, so the writing goes on, and the second with yes.
    CancelScope cancel({IDNO, IDYES});
    CIGSFile f;
    ASSERT_TRUE(f.OpenForWrite(folder.Path("cancel.igs").c_str()));
    f.BeginSection(IGES_SECTION_PARAMETER);
    EXPECT_FALSE(f.WriteMesh(*box));
    // Each square face is one surface entity, so two entities mean that the mesh stopped right
    // after the second of its six faces. Exactly two questions show that none was asked after the
    // confirmed cancel.
    EXPECT_EQ(f.GetEntityCount(), 2);
    EXPECT_EQ(cancel.Boxes().GetCalls().size(), 2u);
    f.AbortWrite();
}

// Polylines in the array have no name to report, so the message gives the position counted from 1:
// the bad one is second and appears as "2".
TEST_F(IgesWriteGeometryTest, NonFinitePolylinePointFailsTheArrayExport)
{
    AfxGetLanguageStringTable().Set(13020, "Cannot write %s: a coordinate is not a finite number.");
    const std::string path = folder.Path("old.igs");
    WriteBytes(path, "old contents");
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CVertexArray good, bad;
    good.Add(CVertex(0, 0, 0));
    good.Add(CVertex(1, 0, 0));
    bad.Add(CVertex(0, 0, 0));
    bad.Add(CVertex(std::numeric_limits<double>::quiet_NaN(), 0, 0));
    CObArray polylines;
    polylines.Add(&good);
    polylines.Add(&bad);
    CIGSFile f;
    EXPECT_FALSE(f.ExportArray(path.c_str(), &polylines));
    // The array holds pointers to the two polylines on the stack, which are not its own, so it is
    // emptied before they go out of scope.
    polylines.RemoveAll();
    EXPECT_EQ(ReadBytes(path), "old contents");
    ASSERT_EQ(boxes.GetCalls().size(), 1u);
    EXPECT_STREQ(boxes.GetCalls()[0].text.GetString(), "Cannot write 2: a coordinate is not a finite number.");
}
