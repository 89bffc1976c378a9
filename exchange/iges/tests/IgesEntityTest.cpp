// The IGES curve, point, matrix and surface entities: what each reader
// takes from its hand-written record and which kernel object it builds,
// the guards on counts and missing references, and the real files of
// Debian packages entity by entity.
#include <gtest/gtest.h>

#include "geometry/tests/BoxTestSupport.h"

#include <filesystem>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/CIgesDirectory.h"
#include "exchange/iges/IgesEntities.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "exchange/iges/IgesTrimming.h"
#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/primitives/CGeoVektor.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/algorithms/CKantenNode.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/GeoConst.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"

using namespace igestest;

namespace {

// Angles and points computed from exact input agree to this.
constexpr double kTol = 1e-9;

// Compares coordinate by coordinate, so tol bounds each axis on its own and not the distance
// between the points. The tolerance is absolute: at coordinates in the thousands 1e-9 asks for
// nearly full double precision, so callers with large values pass a scaled one. The checks are
// EXPECTs; a mismatch in x still reports y and z and the calling test goes on.
void ExpectPoint(const CVertex& actual, const CVertex& expected, double tol = kTol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// All six bounds.
void ExpectBox(const CBox3D& actual, const CBox3D& expected, double tol = kTol)
{
    // The CBox3D literals of these tables list the bounds in pairs by axis, xmin, xmax, ymin,
    // ymax, zmin, zmax: CBox3D(0, 6, 0, 5, 0, 0) is 6 wide in x, 5 in y and flat in z. Two corner
    // points given one after the other would compile just as well and mean another box.
    boxtest::ExpectBoxNear(actual, expected, tol);
}

// Exact comparison, with no tolerance. It fits directions along an axis, whose components are
// copied or normalized without rounding, such as (0, 0, 2) to (0, 0, 1). A direction at a slant
// would need a tolerance. A component of -0.0 still equals 0.0 here.
void ExpectVektor(const CVektor& actual, const CVektor& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// A test file read as the import reads it: Global section, directory and
// every entity parsed; entities are built on demand by DE pointer.
class EntityFile {
public:
    // The order matters: the Global section is read first, then the directory, then the record of
    // every directory entry, and no geometry is built before all records are in place. An entity
    // may point to one that stands later in the file, so building while parsing would meet entries
    // without a record.
    explicit EntityFile(const std::string& path)
    {
        m_File.OpenForRead(path.c_str());
        // EXPECT and not ASSERT, since the ASSERT macros return from the enclosing function and
        // gtest does not allow them in a constructor. A failure here is recorded and construction
        // continues.
        EXPECT_TRUE(m_File.ReadGlobalSection()) << path;
        m_Directory.reset(m_File.ReadDirectory());
        // The results are appended in directory order, so position i in m_Parsed belongs to
        // directory entry i. A failed entity is stored like the others and does not end the loop,
        // which lets the guard tests look at many bad records in one file.
        for (INT_PTR i = 0; i < m_Directory->GetSize(); ++i)
            m_Parsed.push_back(m_File.ReadEntity(m_Directory->ElementAt(i)));
    }

    // DE pointers are the odd numbers 1, 3, 5 and so on, because an entity takes two directory
    // records; integer division turns them into indices. DE 1 gives 0, DE 3 gives 1 and DE 15
    // gives 7. The way back is 2 * index + 1.
    CIgesDirEntry& Entry(int de) { return m_Directory->ElementAt(de / 2); }
    // Hands out the number that ReadEntity returned, so the guard table can compare it with 0 or 1
    // while the other tests use it as a truth value. A DE past the directory makes at() throw,
    // which ends the test with an error and not with a wild read.
    int Parsed(int de) const { return m_Parsed.at(size_t(de / 2)); }
    template <class T>
    T* Item(int de)
    {
        // Null has two causes here: the entry holds no record because parsing failed, or the
        // record is of another class than T. Tests that need to tell them apart look at
        // Entry(de).m_pItem as well. The callers use the result as a plain pointer and do not
        // delete it, unlike the copy from Geometry, which they own.
        return dynamic_cast<T*>(Entry(de).m_pItem);
    }
    // A copy of the entity's geometry (built on first use), or null.
    std::unique_ptr<CGeo> Geometry(int de) { return std::unique_ptr<CGeo>(Entry(de).GetGeometryCopy(Directory())); }
    CIgesDirectory* Directory() { return m_Directory.get(); }

private:
    // Members are destroyed in reverse order of declaration, so the directory goes before the file
    // object it was read from. Keep this order when adding members.
    CIGSFile m_File;
    std::unique_ptr<CIgesDirectory> m_Directory;
    // Indexed like the directory, by DE / 2.
    std::vector<int> m_Parsed;
};

std::string Data(const char* name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

class IgesEntityTest : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so this member is built before the test body
    // runs and lives until after it ends.
    TestTexts texts;
};

} // namespace

// ---------------------------------------------------------------------------
// Curves, points and directions
// ---------------------------------------------------------------------------

TEST_F(IgesEntityTest, ArcAnglesAndCentreSnap)
{
    EntityFile file(Data("arcs.igs"));
    // The angles must rise from a to b within one turn. For (0, 1) to (1, 0) the end angle 0 lies
    // before the start PI / 2, so the end becomes TWO_PI. The rows at y = -1e-12 sit a hair below
    // the x axis: as a start this must count as 0, since an angle just under TWO_PI would push the
    // end a quarter turn beyond it, while as an end it must count as a full TWO_PI.
    const struct {
        int de;
        const char* what;
        double a, b;
        CVertex start; // first point of the built curve
    } table[] = {
        {1, "start = end: full circle", 0.0, TWO_PI, CVertex(1, 0, 0)},
        {3, "(1, 0) to (0, 1)", 0.0, PI / 2, CVertex(1, 0, 0)},
        {5, "(0, 1) to (1, 0)", PI / 2, TWO_PI, CVertex(0, 1, 0)},
        {7, "end at y = -1e-12", PI / 2, TWO_PI, CVertex(0, 1, 0)},
        {9, "start at y = -1e-12", 0.0, PI / 2, CVertex(1, 0, 0)},
        {11, "start x 5e-7 off the centre's", PI / 2, PI, CVertex(2, 5, 7)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* arc = dynamic_cast<const CCnurb*>(geo.get());
        ASSERT_NE(arc, nullptr);
        // A circle has no exact polynomial form, so an arc kept exactly needs weights.
        EXPECT_TRUE(arc->IsRational());
        EXPECT_NEAR(arc->m_StartParam, row.a, kTol);
        EXPECT_NEAR(arc->m_EndParam, row.b, kTol);
        // Checked without tolerance, because the comparison above would let an end parameter pass
        // that lies up to 1e-9 beyond the full turn.
        EXPECT_LE(arc->m_EndParam, TWO_PI);
        // Besides the angles this ties the parameter range to real points. In the last row the
        // file's start is 5e-7 off in x, far more than kTol, so the point (2, 5, 7) is reached
        // only if the start was moved onto the centre's x before the curve was built.
        ExpectPoint(arc->GetStartPoint(), row.start);
    }
    // The snapped start coordinate is the centre's exactly.
    const auto* snapped = file.Item<CIgesT100>(11);
    // The record is asked as well as the curve, since the curve's point is computed and could only
    // be compared within a tolerance.
    ASSERT_NE(snapped, nullptr);
    EXPECT_EQ(snapped->m_Start.x, 2.0);
    EXPECT_EQ(snapped->m_Centre.z, 7.0);
}

TEST_F(IgesEntityTest, CurveEntitiesBuildTheirKernelObjects)
{
    EntityFile file(Data("curves.igs"));
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF green = RGB(0, 255, 0);
    const struct {
        int de;
        const char* what;
        // Each row brings its own check because the entities build different classes. An ASSERT
        // inside such a lambda returns from the lambda alone, so a failing row does not keep the
        // following rows from running. The lambdas receive a plain pointer that may be null; the
        // dynamic_cast passes null through and the ASSERT after it catches it.
        std::function<void(const CGeo*)> check;
    } table[] = {
        {3, "106 form 11, IP 1: one polyline at z = ZT",
         [](const CGeo* g) {
             const auto* line = dynamic_cast<const CCseg*>(g);
             ASSERT_NE(line, nullptr);
             // Three points give two straight segments that share the middle point, hence control
             // points 0 to 2 and not four. The record lists x and y per point and one common
             // height, so z = 4 has to show up in all three.
             ASSERT_EQ(line->m_SegmentCount, 2);
             EXPECT_EQ(line->GetMaxDegree(), 1);
             EXPECT_EQ(line->GetControlPoint(0), CVertex(0, 0, 4));
             EXPECT_EQ(line->GetControlPoint(1), CVertex(1, 0, 4));
             EXPECT_EQ(line->GetControlPoint(2), CVertex(1, 1, 4));
         }},
        {5, "106 form 2: a group of points in the entry's colour",
         [&](const CGeo* g) {
             const auto* group = dynamic_cast<const CGroupArray*>(g);
             ASSERT_NE(group, nullptr);
             const CVertex expected[] = {CVertex(0, 0, 4), CVertex(1, 0, 4), CVertex(1, 1, 4)};
             // Form 2 has the same three points as the polyline above, but they must stay separate
             // points. The colour is checked on each member, since a member that kept its default
             // colour would be drawn wrong even if the group had the right one.
             ASSERT_EQ(group->GetMembers().GetSize(), 3);
             for (int i = 0; i < 3; ++i) {
                 const auto* p = dynamic_cast<const CGeoVertex*>(group->GetMembers()[i]);
                 ASSERT_NE(p, nullptr);
                 EXPECT_EQ(p->m_Point, expected[i]);
                 EXPECT_EQ(p->m_Color, red);
             }
         }},
        {7, "106 form 31: point pairs as segments, the odd last point dropped",
         [&](const CGeo* g) {
             const auto* group = dynamic_cast<const CGroupArray*>(g);
             ASSERT_NE(group, nullptr);
             // Points 1 and 2 make the first segment, points 3 and 4 the second, and a fifth has
             // no partner. The step from (1, 0, 0) to (1, 1, 0) must not appear as a segment; that
             // is what separates this form from a polyline.
             ASSERT_EQ(group->GetMembers().GetSize(), 2);
             const CVertex ends[2][2] = {{CVertex(0, 0, 0), CVertex(1, 0, 0)}, {CVertex(1, 1, 0), CVertex(2, 2, 0)}};
             for (int i = 0; i < 2; ++i) {
                 const auto* e = dynamic_cast<const CEdge*>(group->GetMembers()[i]);
                 ASSERT_NE(e, nullptr);
                 EXPECT_EQ(e->m_StartPoint, ends[i][0]);
                 EXPECT_EQ(e->m_EndPoint, ends[i][1]);
                 EXPECT_EQ(e->m_Color, green);
             }
         }},
        {9, "126 with V0 = V1 keeps its whole knot range",
         [](const CGeo* g) {
             const auto* c = dynamic_cast<const CCnurb*>(g);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->m_Order, 3);
             // Cutting to a range with equal ends would leave a curve of no length, so such a
             // range is taken as no cut and the curve keeps its knots from 0 to 1.
             EXPECT_EQ(c->m_StartParam, 0.0);
             EXPECT_EQ(c->m_EndParam, 1.0);
             ExpectPoint(c->GetStartPoint(), CVertex(0, 0, 0));
             ExpectPoint(c->GetEndPoint(), CVertex(2, 0, 0));
         }},
        {11, "126 cut to [V0, V1] with V1 clamped to the last knot",
         [](const CGeo* g) {
             const auto* c = dynamic_cast<const CCnurb*>(g);
             ASSERT_NE(c, nullptr);
             // The cut moves the start to V0 = 0.25, and a V1 above the last knot ends at that
             // knot, 1. The start point then is x = 2 * 0.25 = 0.5 and y = 2 * 0.25 * 0.75 =
             // 0.375. Checking the point shows that the shape was kept and not just the parameter
             // relabelled.
             EXPECT_NEAR(c->m_StartParam, 0.25, kTol);
             EXPECT_NEAR(c->m_EndParam, 1.0, kTol);
             // x(t) = 2t, y(t) = 2t(1 - t) on this parabola.
             ExpectPoint(c->GetStartPoint(), CVertex(0.5, 0.375, 0));
         }},
        {13, "116 point",
         [](const CGeo* g) {
             const auto* p = dynamic_cast<const CGeoVertex*>(g);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->m_Point, CVertex(1, 2, 3));
         }},
        {15, "123 direction",
         [](const CGeo* g) {
             const auto* v = dynamic_cast<const CGeoVektor*>(g);
             ASSERT_NE(v, nullptr);
             // The entity's own geometry keeps the length 2 from the file. The unit vector is a
             // separate answer of the directory, checked after the loop, so normalizing the record
             // itself would break this row.
             ExpectVektor(v->m_Vektor, CVektor(0, 0, 2));
         }},
        {19, "106 IP 3: the vectors dropped",
         [](const CGeo* g) {
             const auto* line = dynamic_cast<const CCseg*>(g);
             ASSERT_NE(line, nullptr);
             // With IP 3 a point is followed by a vector, six numbers in a row. Reading them three
             // at a time would turn the vectors into points and give more than the one segment
             // between (0, 0, 0) and (1, 2, 3).
             ASSERT_EQ(line->m_SegmentCount, 1);
             EXPECT_EQ(line->GetControlPoint(0), CVertex(0, 0, 0));
             EXPECT_EQ(line->GetControlPoint(1), CVertex(1, 2, 3));
         }},
        {17, "104 ellipse arc lifted to ZT",
         [](const CGeo* g) {
             ASSERT_NE(g, nullptr);
             // Asked through the base class, so the row does not depend on which concrete curve
             // class the arc becomes. The ends are computed from the ellipse, with half axes 2 and
             // 1, and are held to 1e-6 instead of the exact equality used for copied coordinates.
             EXPECT_TRUE(g->IsCnurb());
             ExpectPoint(g->GetStartPoint(), CVertex(2, 0, 3), 1e-6);
             ExpectPoint(g->GetEndPoint(), CVertex(0, 1, 3), 1e-6);
         }},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        row.check(geo.get());
    }
    // The unit start direction of a direction entity is what the analytic
    // surfaces read.
    ExpectVektor(file.Directory()->GetUnitDirectionAt(15 / 2), CVektor(0, 0, 1));
}

// The dropped C and D values are 9 in the file so that a reader that takes them by mistake shows a
// 9 among its coefficients. Both the record and the built curve are checked, since the record
// keeps the file's numbers while the curve depends on the span lengths.
TEST_F(IgesEntityTest, SplineCurveKeepsTheCoefficientsOfItsDegree)
{
    // CTYPE 1: A and B of each coordinate, C and D (all 9) dropped.
    EntityFile file(Data("curves.igs"));
    ASSERT_TRUE(file.Parsed(1));
    const auto* spline = file.Item<CIgesT112>(1);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->m_Degree, 1);
    // Two segments need three breakpoints. The spans differ, 2 and 3, so a builder that takes all
    // spans as equal or as 1 cannot give the right end points.
    EXPECT_EQ(spline->m_Breakpoints, (std::vector<double>{0, 2, 5}));
    // The coefficients are stored segment by segment, and a vertex gathers the same power of x, y
    // and z: A then B of the first segment, then A and B of the second. At degree 1 that makes two
    // per segment, four in all; the file lists them by coordinate instead.
    const std::vector<CVertex> expected = {CVertex(1, 10, 100), CVertex(2, 20, 200), CVertex(5, 50, 500),
                                           CVertex(4, 40, 400)};
    EXPECT_EQ(spline->m_Coefficients, expected);

    // Built: B scaled by the spans 2 and 3, one straight Bezier segment each.
    std::unique_ptr<CGeo> geo = file.Geometry(1);
    const auto* chain = dynamic_cast<const CCseg*>(geo.get());
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->m_SegmentCount, 2);
    EXPECT_EQ(chain->GetMaxDegree(), 1);
    // The end of the first segment is A + B * span = 1 + 2 * 2 = 5 in x, which is also the A of
    // the second one, so the chain closes without a gap. The second ends at 5 + 4 * 3 = 17. The y
    // and z values are 10 and 100 times as large, which shows up mixed coordinates.
    ExpectPoint(chain->GetControlPoint(0), CVertex(1, 10, 100));
    ExpectPoint(chain->GetControlPoint(1), CVertex(5, 50, 500));
    ExpectPoint(chain->GetControlPoint(2), CVertex(17, 170, 1700));
}

// The joined curve is compared by its ends and its box together. The ends alone would also fit a
// curve that skipped a member in the middle: the three arcs run from (1, 0) to (0, -1), and just
// the box reaching x = -1 and y = 1 shows that the way round was taken.
TEST_F(IgesEntityTest, CompositeCurvesJoinTheirMembers)
{
    EntityFile file(Data("composite.igs"));
    EXPECT_FALSE(file.Parsed(13)); // its record starts with 116
    const struct {
        int de;
        const char* what;
        CVertex start, end;
        CBox3D box;
    } table[] = {
        {1, "three arcs end to end make one curve, the far arc left out", CVertex(1, 0, 0), CVertex(0, -1, 0),
         CBox3D(-1, 1, -1, 1, 0, 0)},
        {11, "built from the member that parsed", CVertex(0, 0, 0), CVertex(0, 1, 0), CBox3D(0, 0, 0, 1, 0, 0)},
        {17, "the arc's own matrix first, the composite's second", CVertex(10, 1, 0), CVertex(9, 0, 0),
         CBox3D(9, 10, 0, 1, 0, 0)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        ASSERT_NE(geo, nullptr);
        // The joined result has to be one spline; a group of the member curves would have the same
        // box but could not serve as a single boundary or profile.
        ASSERT_TRUE(geo->IsSpline());
        // Either sense of the joined curve will do.
        const bool forward = PointDistance(geo->GetStartPoint(), row.start) < 1e-6;
        // One test on the start picks the sense for both ends. If the start fits neither expected
        // end, forward is false and the two comparisons below fail, so a wrong curve is not taken
        // for a reversed one.
        ExpectPoint(geo->GetStartPoint(), forward ? row.start : row.end, 1e-6);
        ExpectPoint(geo->GetEndPoint(), forward ? row.end : row.start, 1e-6);
        const CBox3D box = geo->GetBoundingBox();
        // Both arrays list the bounds in the same order, so the index in a failure message names
        // the bound: field 3 is ymax.
        const double got[6] = {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
        const double want[6] = {row.box.xmin, row.box.xmax, row.box.ymin, row.box.ymax, row.box.zmin, row.box.zmax};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6) << "box field " << i;
    }
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

TEST_F(IgesEntityTest, PlanesAndOffsetSurface)
{
    EntityFile file(Data("surfaces.igs"));
    const struct {
        int de;
        const char* what;
        CVertex point;
        CVektor normal;
    } table[] = {
        {1, "108 (0, 0, 2), D = 5: the plane z = 5", CVertex(0, 0, 5), CVektor(0, 0, 1)},
        {3, "140 of distance 5: exactly its base", CVertex(0, 0, 5), CVektor(0, 0, 1)},
        {27, "190: through the location along the normal", CVertex(1, 2, 3), CVektor(0, 0, 1)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* plane = dynamic_cast<const CPlane*>(geo.get());
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->m_Point, row.point);
        ExpectVektor(plane->m_Normal, row.normal);
    }
}

// The IGES polynomial of a test patch: sum over the powers p, q below the
// order of (base + 4 q + p) s^p t^q.
double PatchPolynomial(double base, int order, double s, double t)
{
    // The coefficients are numbered with a stride of 4 at any order, because the file holds the 16
    // terms of a cubic patch even when fewer are kept. For base 1, order 2, s = 0.5 and t = 0.25
    // the terms used are 1, 2, 5 and 6: 1 + 2 * 0.5 + 5 * 0.25 + 6 * 0.125 = 4. With a stride of 2
    // the last two would be 3 and 4.
    double sum = 0.0;
    for (int q = 0; q < order; ++q)
        for (int p = 0; p < order; ++p)
            sum += (base + 4 * q + p) * std::pow(s, p) * std::pow(t, q);
    return sum;
}

TEST_F(IgesEntityTest, SplineSurfaceFromPowerForm)
{
    EntityFile file(Data("surfaces.igs"));
    // The local parameters are the distances from the patch's lower breakpoints, not shares of the
    // span. For u = 2 in the patch from 1 to 3 that makes s = 1, though the point is halfway. Its
    // base 1001 differs so much from 1 that reading the wrong patch, or failing to step over the
    // 48 reals between the two, cannot go unnoticed.
    const struct {
        int de;
        const char* what;
        int order; // patch order kept from the file
        double u, v;
        double base; // coefficient numbering of the patch holding (u, v)
        double s, t; // local parameters of IGES there
    } table[] = {
        {5, "CTYPE 1: only u^0, u^1, v^0, v^1 and the product term", 2, 0.5, 0.25, 1, 0.5, 0.25},
        {7, "2 x 1: first patch", 4, 0.5, 1.0, 1, 0.5, 1.0},
        {7, "2 x 1: second patch after the 48 dropped reals", 4, 2.0, 1.5, 1001, 1.0, 1.5},
        {57, "CTYPE 2^31 - 1: cubic", 4, 0.5, 0.25, 1, 0.5, 0.25},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* surface = dynamic_cast<const CBezSurf*>(geo.get());
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->GetName().Left(4), CString("T114"));
        const CVertex p = surface->PointAt(row.u, row.v);
        // The three coordinates use the same powers with coefficients shifted by 100 and 200, so
        // swapped coordinates give wrong values and not merely a different but plausible point.
        const CVertex expected(PatchPolynomial(row.base, row.order, row.s, row.t),
                               PatchPolynomial(row.base + 100, row.order, row.s, row.t),
                               PatchPolynomial(row.base + 200, row.order, row.s, row.t));
        // The tolerance grows with the distance from the origin. The second patch has coefficients
        // above 1000, where a fixed 1e-9 would be close to the rounding of the sum.
        ExpectPoint(p, expected, 1e-9 * PointDistance(expected, ORIGIN));
    }
    // The linear surface keeps degree 1; the wide one its two patches over
    // the breakpoints 0, 1, 3 and 0, 2.
    std::unique_ptr<CGeo> linear = file.Geometry(5);
    // For this class the two getters count the degree: a patch with the terms u^0 and u^1 answers
    // 1, while the order column above lists it as 2. The B-spline surfaces below keep an order of
    // 2 for the same degree, so the numbers of the two classes must not be compared directly.
    EXPECT_EQ(static_cast<CBezSurf&>(*linear).GetOrderU(), 1);
    EXPECT_EQ(static_cast<CBezSurf&>(*linear).GetOrderV(), 1);
    std::unique_ptr<CGeo> wide = file.Geometry(7);
    const auto& w = static_cast<CBezSurf&>(*wide);
    ASSERT_EQ(w.m_nU, 2);
    ASSERT_EQ(w.m_nV, 1);
    const CBox2D range = w.GetKnotBounds();
    EXPECT_EQ(range.xmin, 0.0);
    EXPECT_EQ(range.xmax, 3.0);
    EXPECT_EQ(range.ymin, 0.0);
    EXPECT_EQ(range.ymax, 2.0);
    // The inner breakpoint is 1 and not the middle 1.5 of the range, since the spans are 1 and 2
    // long. Equal spacing would shift the point at u = 2 that the table evaluates.
    EXPECT_EQ(w.m_KnotsU.GetBreakpoint(1), 1.0);
    // A u span of length 0 still builds; the import leaves it out.
    std::unique_ptr<CGeo> flat = file.Geometry(37);
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(static_cast<CBezSurf&>(*flat).IsOuterTrimLoopDegenerate());
}

// The two rows share one surface shape and differ in the range stated by the file. A range equal
// to the knots becomes an explicit rectangle as outer loop; a narrower one neither cuts the
// surface nor leaves a loop. Later tests rely on this: DE 9 serves as the trimmed surface and DE
// 11 as the untrimmed one.
TEST_F(IgesEntityTest, BSplineSurfaceLoopOnlyWhereTheRangeIsTheKnotRange)
{
    EntityFile file(Data("surfaces.igs"));
    const struct {
        int de;
        const char* what;
        bool loop;
    } table[] = {
        {9, "U0..V1 equal to the knot range: the rectangle as outer loop", true},
        {11, "U0..V1 inside the knot range: no loop, the full range kept", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* surface = dynamic_cast<const CNurbsSurf*>(geo.get());
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->m_OrderU, 2);
        EXPECT_EQ(surface->m_OrderV, 2);
        const CBox2D range = surface->GetKnotBounds();
        EXPECT_EQ(range.xmin, 0.0);
        EXPECT_EQ(range.xmax, 1.0);
        EXPECT_EQ(range.ymin, 0.0);
        EXPECT_EQ(range.ymax, 1.0);
        // The surface maps (u, v) to (u, v, 0), so a swap of the two directions would show at this
        // point, where u and v differ.
        ExpectPoint(surface->PointAt(0.25, 0.5), CVertex(0.25, 0.5, 0));
        if (!row.loop) {
            EXPECT_EQ(surface->GetTrimLoopCount(), 0);
            continue;
        }
        ASSERT_EQ(surface->GetTrimLoopCount(), 1);
        // The loop is closed by repeating its first point, so a rectangle has five points. It runs
        // counter-clockwise from the lower corner, first along u. The corners are copied from the
        // range, which is why they are compared without tolerance.
        const CVertexArray& loop = *surface->GetTrimLoop(0);
        const CVertex corners[] = {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 1, 0), CVertex(0, 1, 0),
                                   CVertex(0, 0, 0)};
        ASSERT_EQ(loop.GetSize(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(loop[i], corners[i]);
    }
}

// Both nets tempt a reader to tidy them up. Points 2e-6 apart could be merged as equal, which
// would collapse the sliver, and points that coincide in a pole could be pushed apart. The first
// row needs them kept distinct, the second needs them kept together.
TEST_F(IgesEntityTest, BSplineSurfaceKeepsTheFileControlNet)
{
    EntityFile file(Data("surfaces.igs"));
    const struct {
        int de;
        const char* what;
        CVertex corner00, corner10; // net points (0, 0) and (1, 0) once built
    } table[] = {
        {53, "sliver 2e-6 wide: the net as in the file", CVertex(0, 0, 0), CVertex(2e-6, 0, 0)},
        {55, "pole: its points stay in the pole", CVertex(0, 0, 0), CVertex(0, 0, 0)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* surface = dynamic_cast<const CNurbsSurf*>(geo.get());
        ASSERT_NE(surface, nullptr);
        // The tolerance has to be far below the sliver's width: with the usual 1e-9 the check
        // would still work, but 1e-15 states that the net is taken over and not recomputed. The
        // third point, (0, 1), shows that the second index runs along y.
        ExpectPoint(surface->GetControlPoint(0, 0), row.corner00, 1e-15);
        ExpectPoint(surface->GetControlPoint(1, 0), row.corner10, 1e-15);
        ExpectPoint(surface->GetControlPoint(0, 1), CVertex(0, 1, 0), 1e-15);
    }
}

namespace {
// Samples of a surface on a grid over its knot range (with insideLoops
// only those inside its trim loops), measured in the frame of an axis: the
// largest |residual(rho, h)| (rho the distance from the axis, h the height
// along it from the location), and the ranges of h and rho.
struct AxisMeasure {
    // Starts at 0 and the height range starts reversed, so the first sample replaces both bounds.
    // If no sample is taken the residual stays 0 and would pass any limit; callers that measure
    // inside trim loops therefore also check that rhomax is above 0.
    double residual = 0.0;
    double hmin = DBL_MAX, hmax = -DBL_MAX;
    double rhomax = 0.0;
};

// The axis must have length 1. The height is the projection of the offset on it, and rho is the
// length of what remains: for the axis (0, 0, 1), a point 3 beside and 4 above the location gives
// h = 4 and rho = 3. With (0, 0, 2) the height would come out as 8 and the remainder would not be
// perpendicular to the axis.
AxisMeasure MeasureAboutAxis(const CSurface& surface, const CVertex& location, const CVektor& axis,
                             const std::function<double(double rho, double h)>& residual, bool insideLoops = false)
{
    // Twelve steps make 13 samples in each direction, both ends of the range included, so rims,
    // seams and poles are hit. As 12 is a multiple of 4, samples also fall on the quarter points
    // of the range. A step count without them could miss the largest height of a torus or sphere
    // that the tables expect within 1e-6.
    constexpr int kSamples = 12;
    AxisMeasure m;
    const CBox2D range = surface.GetKnotBounds();
    // The pointer owns the tree. Without insideLoops it is null, and the test in the loop then
    // lets the whole grid through.
    const std::unique_ptr<CKantenNode> loops(insideLoops ? surface.BuildTrimEdgeTree() : nullptr);
    // Lies at or beyond the upper ends of the range and not below 0: a range of 0 to 1 in both
    // directions gives (1, 1, 0), one from -3 to -1 gives (0, 0, 0).
    const CVertex corner(std::max(range.xmax, 0.0), std::max(range.ymax, 0.0), 0.0);
    for (int i = 0; i <= kSamples; ++i)
        for (int j = 0; j <= kSamples; ++j) {
            const double u = range.xmin + (range.xmax - range.xmin) * i / kSamples;
            const double v = range.ymin + (range.ymax - range.ymin) * j / kSamples;
            // A negative class means outside the loops and the sample is skipped; 0 and above is
            // measured. Without this a trimmed face would also be measured on the parts of its
            // surface that have been cut away.
            if (loops && loops->ClassifyPoint(CVertex(u, v, 0.0), corner) < 0)
                continue;
            const CVektor d = surface.PointAt(u, v) - location;
            const double h = DotProduct(d, axis);
            const double rho = VectorLength(d - axis * h);
            // The absolute value is kept, so points inside and outside the expected surface count
            // alike and cannot cancel.
            m.residual = std::max(m.residual, std::fabs(residual(rho, h)));
            m.hmin = std::min(m.hmin, h);
            m.hmax = std::max(m.hmax, h);
            m.rhomax = std::max(m.rhomax, rho);
        }
    return m;
}

// What a point of a revolved analytic surface satisfies: on the cylinder,
// the cone or the torus of its record.
std::function<double(double, double)> AnalyticResidual(const CIgesRevolvedAnalytic& record)
{
    // Copied into locals and captured by value, so the returned function stays valid after this
    // call and does not refer to the record. What the two sizes mean depends on the entity type,
    // as the cases below show.
    const double a = record.m_Size[0];
    const double b = record.m_Size[1];
    switch (record.m_pEntry->m_Type) {
    case IGES_CYLINDRICAL_SURFACE:
        // The radius may be negative in the file (DE 21 has -10) while rho is a distance and
        // cannot be, hence the absolute value here and in the other cases.
        return [a](double rho, double) { return rho - std::fabs(a); };
    case IGES_CONICAL_SURFACE:
        // The radius grows with the height by the tangent of the half angle b, in radians. For
        // radius 10 and 45 degrees it is 10 + 100 * 1 = 110 at height 100, the largest rho in the
        // table of analytic surfaces. The absolute value covers heights beyond the apex, where the
        // sum turns negative.
        return [a, b](double rho, double h) { return rho - std::fabs(a + h * std::tan(b)); };
    case IGES_SPHERICAL_SURFACE:
        return [a](double rho, double h) { return std::hypot(rho, h) - std::fabs(a); };
    default: // torus: minor radius a about the major radius b (the tube
             // may reach across the axis, to rho = -(b + a cos t))
        return [a, b](double rho, double h) {
            // A measured rho has no sign, so a point of the tube that crossed the axis appears on
            // the near side. With major radius 2 and minor radius 5 the tube reaches -3, measured
            // as 3: the circle about +2 is off by 4, the mirrored one about -2 gives 3 + 2 - 5 =
            // 0. Taking the smaller error accepts both parts of the tube.
            return std::min(std::fabs(std::hypot(rho - std::fabs(b), h) - std::fabs(a)),
                            std::fabs(std::hypot(rho + std::fabs(b), h) - std::fabs(a)));
        };
    }
}
} // namespace

TEST_F(IgesEntityTest, AnalyticSurfacesRevolvedAndPlaced)
{
    // All at the location (1, 2, 3) along +z.
    EntityFile file(Data("surfaces.igs"));
    // These records describe unbounded cylinders and cones, so the reader has to choose a length;
    // the table fixes it at 100 from the location upward. For the torus of 20 and 5 the largest
    // rho is 20 + 5 = 25, and the height runs from -5 to 5.
    const struct {
        int de;
        const char* what;
        double hmin, hmax, rhomax;
    } table[] = {
        {19, "192 of radius 10: 100 high from its location", 0, 100, 10},
        {21, "192 of radius -10 accepted", 0, 100, 10},
        {23, "194 of 45 degrees ends at radius R + 100", 0, 100, 110},
        {25, "198 of 20 and 5", -5, 5, 25},
        {35, "192 with a reference direction", 0, 100, 10},
        {59, "196 of radius 5 without axis", -5, 5, 5},
        {61, "196 of radius 5 along +z", -5, 5, 5},
        {63, "196 of radius -5 along +x", -5, 5, 5},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* surface = dynamic_cast<const CSurface*>(geo.get());
        ASSERT_NE(surface, nullptr);
        const auto* record = file.Item<CIgesRevolvedAnalytic>(row.de);
        ASSERT_NE(record, nullptr);
        ExpectPoint(record->m_Location, CVertex(1, 2, 3));
        // Measured about z even for the sphere whose own axis is +x: a sphere looks the same about
        // any axis through its centre, so its row has the same numbers. The direction of the axis
        // is left to the second part of the test.
        const AxisMeasure m = MeasureAboutAxis(*surface, CVertex(1, 2, 3), CVektor(0, 0, 1), AnalyticResidual(*record));
        EXPECT_LT(m.residual, 1e-6);
        EXPECT_NEAR(m.hmin, row.hmin, 1e-6);
        EXPECT_NEAR(m.hmax, row.hmax, 1e-6);
        EXPECT_NEAR(m.rhomax, row.rhomax, 1e-6);
    }
    // A sphere's poles lie on its axis, and its normal points away from its
    // centre, as a face on it expects.
    const struct {
        int de;
        CVektor axis;
    } spheres[] = {{59, CVektor(0, 0, 1)}, {61, CVektor(0, 0, 1)}, {63, CVektor(1, 0, 0)}};
    for (const auto& row : spheres) {
        SCOPED_TRACE(row.de);
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* surface = dynamic_cast<const CSurface*>(geo.get());
        ASSERT_NE(surface, nullptr);
        const CBox2D r = surface->GetKnotBounds();
        const CVertex centre(1, 2, 3);
        // An inner value of u, away from the seam at the ends of the range. At a pole the choice
        // of u makes no difference.
        const double u = 0.3 * r.xmin + 0.7 * r.xmax;
        // The v range runs from pole to pole, so its two ends at the same u are the two poles.
        const CVertex poles[2] = {surface->PointAt(u, r.ymin), surface->PointAt(u, r.ymax)};
        for (const CVertex& pole : poles)
            EXPECT_NEAR(std::fabs(DotProduct(pole - centre, row.axis)), 5.0, 1e-9);
        // The values keep clear of 0 and 1. At the poles the surface's edge shrinks to a point,
        // its u derivative vanishes and the two tangents define no normal.
        for (double t : {0.2, 0.5, 0.8}) {
            const double uv[2] = {u, r.ymin + t * (r.ymax - r.ymin)};
            // A positive product means that the normal leans away from the centre. It has to hold
            // for the radius of -5 too: a negative size must not turn the surface inside out.
            EXPECT_GT(DotProduct(surface->NormalAtUV(uv), surface->PointAtUV(uv) - centre), 0.0) << t;
        }
    }
}

// The corners fix more than the outline: they say which parameter runs along which curve and in
// which sense. In the ruled surface the fourth corner is lifted to (1, 1, 1), out of the plane of
// the others, so a second line run backwards would put the lifted corner at (u0, v1) and fail.
TEST_F(IgesEntityTest, SurfacesFromCurves)
{
    EntityFile file(Data("surfaces.igs"));
    // The corners at the ends of the knot range in u and v.
    const struct {
        int de;
        const char* what;
        CVertex corners[4]; // (u0, v0), (u1, v0), (u0, v1), (u1, v1)
    } table[] = {
        {43, "118 between two lines",
         {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(1, 1, 1)}},
        {45, "122 of a B-spline curve swept to the terminate point",
         {CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 0, 5), CVertex(1, 0, 5)}},
        {51, "122 of a line swept to the terminate point",
         {CVertex(0, 0, 0), CVertex(0, 0, 1), CVertex(3, 0, 0), CVertex(3, 0, 1)}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* surface = dynamic_cast<const CSurface*>(geo.get());
        ASSERT_NE(surface, nullptr);
        const CBox2D r = surface->GetKnotBounds();
        ExpectPoint(surface->PointAt(r.xmin, r.ymin), row.corners[0], 1e-9);
        ExpectPoint(surface->PointAt(r.xmax, r.ymin), row.corners[1], 1e-9);
        ExpectPoint(surface->PointAt(r.xmin, r.ymax), row.corners[2], 1e-9);
        ExpectPoint(surface->PointAt(r.xmax, r.ymax), row.corners[3], 1e-9);
    }
    // 120: the line x = 5 from z = 0 to 10 turned half about the z axis.
    ASSERT_TRUE(file.Parsed(47));
    std::unique_ptr<CGeo> geo = file.Geometry(47);
    const auto* revolved = dynamic_cast<const CSurface*>(geo.get());
    ASSERT_NE(revolved, nullptr);
    // Radius and height are what is measured here; the angle turned does not enter. A constant rho
    // of 5 with heights from 0 to 10 shows that the line kept its distance from the axis and its
    // full length.
    const AxisMeasure m =
        MeasureAboutAxis(*revolved, ORIGIN, CVektor(0, 0, 1), [](double rho, double) { return rho - 5.0; });
    EXPECT_LT(m.residual, 1e-9);
    EXPECT_NEAR(m.hmin, 0.0, 1e-9);
    EXPECT_NEAR(m.hmax, 10.0, 1e-9);
}

TEST_F(IgesEntityTest, RevolutionOfMoreThanAFullTurnIsOneTurn)
{
    // Saved by the fuzz entry point: the 120 at 47 turns the line x = 5
    // from z = 0 to 10 about the z axis from 504 to some 1.4e13 radians;
    // its arc's span count overflowed an int. It is one full turn: a closed
    // cylinder of four quarter arcs.
    EntityFile file(Data("fuzz-revolution-huge-sweep.igs"));
    ASSERT_TRUE(file.Parsed(47));
    std::unique_ptr<CGeo> geo = file.Geometry(47);
    const auto* revolved = dynamic_cast<const CSurface*>(geo.get());
    ASSERT_NE(revolved, nullptr);
    // Four arcs are joined at three inner places, and a double knot leaves an empty span at each,
    // so the count is 4 + 3 = 7. It stays this small whatever the file's sweep, which is the guard
    // against a span count taken from the angle.
    EXPECT_EQ(revolved->m_PatchCount, 7); // four quarter arcs, joined by double knots
    EXPECT_TRUE(revolved->IsClosed());
    const AxisMeasure m =
        MeasureAboutAxis(*revolved, ORIGIN, CVektor(0, 0, 1), [](double rho, double) { return rho - 5.0; });
    EXPECT_LT(m.residual, 1e-9);
    EXPECT_NEAR(m.hmin, 0.0, 1e-9);
    EXPECT_NEAR(m.hmax, 10.0, 1e-9);
}

TEST_F(IgesEntityTest, RevolutionWhoseAxisIsNotALineGivesNoGeometry)
{
    EntityFile file(Data("surfaces.igs"));
    // The record is well formed and parses; that its axis pointer leads to something other than a
    // line comes out when the surface is built. The answer then is null and the entity does not
    // count as unreadable.
    ASSERT_TRUE(file.Parsed(31));
    EXPECT_EQ(file.Geometry(31), nullptr);
}

// ---------------------------------------------------------------------------
// Guards: counts, degrees and missing references
// ---------------------------------------------------------------------------

TEST_F(IgesEntityTest, GuardedEntitiesGiveNoGeometry)
{
    EntityFile file(Data("guarded.igs"));
    // The columns parsed and record are separate because all four combinations occur. Most bad
    // counts give 0 and no record. Records with useless references parse and stay. The surface of
    // degree 16 fails but keeps its record, and the curve with K 0 is passed over: reported as
    // read, with no record left behind.
    const struct {
        int de;
        const char* what;
        int parsed;
        bool record;
    } table[] = {
        {1, "composite none of whose members has geometry", 1, true},
        {5, "ruled surface whose curve has no geometry", 1, true},
        {9, "revolution whose axis has no record", 1, true},
        {11, "record starting with another type number", 0, false},
        {13, "bounded plane with boundary pointer 0", 1, true},
        {15, "B-spline surface of degree 16", 0, true},
        {17, "polyline of one point", 1, true},
        {19, "composite count -1", 0, false},
        {21, "copious data IP 4", 0, false},
        {23, "copious data N 0", 0, false},
        {25, "spline curve CTYPE 0", 0, false},
        {27, "spline curve N beyond the file", 0, false},
        {29, "spline surface M 0", 0, false},
        {31, "spline surface N -1", 0, false},
        {33, "B-spline curve of degree 16", 0, false},
        {35, "B-spline curve K 0: passed over", 1, false},
        {37, "B-spline surface K1 -1", 0, false},
        {39, "B-spline surface net beyond the file", 0, false},
        {41, "B-spline curve K beyond the file", 0, false},
        {43, "cylinder of radius 0", 0, false},
        {49, "cone of angle 0", 0, false},
        {51, "point with a negative display pointer", 0, false},
        {53, "composite member beyond the directory", 0, false},
        {55, "B-spline surface net of 2^62 points", 0, false},
        {57, "spline surface of 2^62 patches", 0, false},
        {59, "sphere of radius 0", 0, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(file.Parsed(row.de), row.parsed);
        EXPECT_EQ(file.Entry(row.de).m_pItem != nullptr, row.record);
        // Asked for every row, those without a record included: an entry that failed to parse must
        // answer with null, since other entities may still point to it.
        EXPECT_EQ(file.Geometry(row.de), nullptr);
    }
}

TEST_F(IgesEntityTest, ImportCountsEachFailedEntityOnce)
{
    // The members are the top-level entities with geometry; a surface whose
    // loop encloses no area is left out.
    const struct {
        const char* file;
        int failed;
        INT_PTR members;
    } table[] = {
        {"arcs.igs", 0, 6},
        {"curves.igs", 0, 10},
        {"surfaces.igs", 0, 22},
        {"composite.igs", 1, 3},
        {"guarded.igs", 20, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file);
        // Made anew for each file, so the recorded calls belong to this import. The scope that
        // installs it must be declared after it: it is then destroyed first and does not outlive
        // the service it refers to.
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        std::unique_ptr<CGroupList> list(f.Import(Data(row.file).c_str()));
        EXPECT_EQ(f.GetFailedCount(), row.failed);
        // One message reports the whole import, however many entities failed: 20 failures still
        // make one call.
        EXPECT_EQ(boxes.GetCalls().size(), row.failed ? 1u : 0u);
        // Nothing read, and the user told why: no result.
        if (row.members == 0 && row.failed) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetMembers().GetCount(), row.members);
    }
}

// ---------------------------------------------------------------------------
// Real files, read in place from Debian packages
// ---------------------------------------------------------------------------

namespace {
// Whether entities of the type must build geometry (the matrices never do).
struct RealFileType {
    int type;
    // Looked up by type in the test below. A type listed with false still has to parse and leave a
    // record; its geometry is simply not asked for.
    bool builds;
};

const RealFileType kRealFileTypes[] = {
    {IGES_CIRCULAR_ARC, true},
    {IGES_COMPOSITE_CURVE, true},
    {IGES_LINE, true},
    {IGES_POINT, true},
    {IGES_SURFACE_OF_REVOLUTION, true},
    {IGES_DIRECTION, true},
    {IGES_TRANSFORMATION_MATRIX, false},
    {IGES_RATIONAL_BSPLINE_CURVE, true},
    {IGES_RATIONAL_BSPLINE_SURFACE, true},
    {IGES_PLANE_SURFACE, true},
    {IGES_CYLINDRICAL_SURFACE, true},
    {IGES_CONICAL_SURFACE, true},
    {IGES_TOROIDAL_SURFACE, true},
};
} // namespace

// The map of each file does two jobs. It states how many entities of a type the file has, and it
// selects the types whose records and geometry are examined. Entities of other types just have to
// parse.
TEST_F(IgesEntityTest, RealFilesParseAndBuildEveryEntity)
{
    const std::string idf = "/usr/share/freecad/Mod/Idf/Idflibs/";
    const struct {
        std::string path;
        const char* package;
        std::map<int, int> counts; // the entities of each checked type in the file
    } table[] = {
        {"/usr/share/petsc/3.18/share/petsc/datafiles/meshes/nozzle.igs",
         "libpetsc3.18-dev-examples",
         {{100, 18}, {110, 4}, {116, 12}, {123, 24}, {124, 18}, {126, 4}, {128, 2}, {190, 2}, {192, 2}, {194, 2},
          {198, 6}}},
        {idf + "SOT23.igs", "freecad-common", {{100, 104}, {102, 146}, {110, 480}, {120, 36}, {124, 104}, {126, 212},
                                               {128, 37}}},
        {idf + "SOT404.igs", "freecad-common", {{100, 6}, {102, 148}, {110, 766}, {120, 1}, {124, 7}, {126, 6},
                                                {128, 74}}},
        {idf + "RLF_12545.igs", "freecad-common", {{102, 96}, {110, 474}, {126, 6}, {128, 47}}},
        {idf + "SOD_323.igs", "freecad-common", {{102, 160}, {110, 686}, {126, 20}, {128, 75}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        if (!std::filesystem::exists(row.path)) {
            // GTEST_SKIP returns from the whole test, so the rows after a file that is not
            // installed are not run either. The message names the package to install.
            GTEST_SKIP() << "missing " << row.path << ": install " << row.package << " (tools/install-deps.sh test)";
        }
        EntityFile file(row.path);
        std::map<int, int> checked;
        for (INT_PTR i = 0; i < file.Directory()->GetSize(); ++i) {
            // Undoes the division by two in EntityFile: index 7 becomes DE 15, which Entry maps
            // back to 7.
            const int de = int(2 * i + 1);
            const int type = file.Entry(de).m_Type;
            EXPECT_TRUE(file.Parsed(de)) << "DE " << de;
            if (row.counts.count(type) == 0)
                continue;
            SCOPED_TRACE("type " + std::to_string(type) + ", DE " + std::to_string(de));
            ++checked[type];
            ASSERT_NE(file.Entry(de).m_pItem, nullptr);
            for (const RealFileType& t : kRealFileTypes) {
                if (t.type == type && t.builds) {
                    EXPECT_NE(file.Geometry(de), nullptr);
                }
            }
            // Cylinders, cones and tori lie on the surfaces of their records,
            // tori whose tube reaches across their axis included.
            const auto* analytic = file.Item<CIgesRevolvedAnalytic>(de);
            // The cast is null for records that are not revolved analytic surfaces, so no list of
            // types is needed here.
            if (analytic) {
                std::unique_ptr<CGeo> geo = file.Geometry(de);
                const auto* surface = dynamic_cast<const CSurface*>(geo.get());
                ASSERT_NE(surface, nullptr);
                const AxisMeasure m = MeasureAboutAxis(*surface, analytic->m_Location, analytic->m_Axis,
                                                       AnalyticResidual(*analytic));
                // The limit grows with the entity's sizes, and the leading 1 keeps it from
                // dropping below 1e-6 for tiny ones. A radius of 10 with no second size gives
                // 1.1e-5.
                EXPECT_LT(m.residual, 1e-6 * (1.0 + std::fabs(analytic->m_Size[0]) + std::fabs(analytic->m_Size[1])));
            }
        }
        // Comparing whole maps catches a type that was expected and did not occur at all, which
        // the checks inside the loop could not notice.
        EXPECT_EQ(checked, row.counts);
    }
}

// ---------------------------------------------------------------------------
// Grouping, instance and annotation entities
// ---------------------------------------------------------------------------

namespace {
// The ends of the one line a group (of a group, ...) holds.
void ExpectGroupLine(const CGeo* geo, const CVertex& start, const CVertex& end)
{
    // Steps down as long as the current object is a group, requiring exactly one member at each
    // level, and stops at the first object that is not one. The depth therefore does not matter to
    // the caller. A null argument ends the loop at once and is reported by the check behind it. A
    // failure returns from this helper alone.
    const CGeo* member = geo;
    while (const auto* group = dynamic_cast<const CGroupArray*>(member)) {
        ASSERT_EQ(group->GetMembers().GetSize(), 1);
        member = group->GetMembers().GetAt(0);
    }
    ASSERT_NE(member, nullptr);
    ASSERT_TRUE(member->IsEdge());
    ExpectPoint(member->GetStartPoint(), start);
    ExpectPoint(member->GetEndPoint(), end);
}
} // namespace

TEST_F(IgesEntityTest, ColourDefinitionsAndColourPointers)
{
    EntityFile file(Data("groups.igs"));
    // The file gives colour shares in percent. They are limited to 0 to 100 and scaled to 255 with
    // the fraction cut off: 50 gives 127.5 and so 127, 120 gives 255, and a negative share gives
    // 0. Rounding instead of cutting would make 128 and fail.
    const struct {
        int de;
        const char* what;
        COLORREF colour;
    } definitions[] = {
        {1, "100, 50, 0", RGB(255, 127, 0)},
        {3, "120 % red", RGB(255, 127, 0)},
        {5, "negative red", RGB(0, 0, 0)},
        {7, "green", RGB(0, 255, 0)},
    };
    for (const auto& row : definitions) {
        SCOPED_TRACE(row.what);
        const auto* record = file.Item<CIgesT314>(row.de);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_Color, row.colour);
        // A colour definition is a record that other entities point to, so it must not appear as
        // an object of its own.
        EXPECT_EQ(file.Geometry(row.de), nullptr);
    }
    // A negative colour number is the negated DE of a colour definition. The entry at DE 13 exists
    // but is a line, so a reader has to check what the pointer leads to and fall back to white.
    const struct {
        int de;
        const char* what;
        COLORREF colour;
    } arcs[] = {
        {9, "colour -7: the 314 at DE 7", RGB(0, 255, 0)},
        {11, "colour -13: a line, so white", RGB(255, 255, 255)},
    };
    for (const auto& row : arcs) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CGeo> arc = file.Geometry(row.de);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->m_Color, row.colour);
    }
}

TEST_F(IgesEntityTest, SubfigureDefinitionAndPlacedInstances)
{
    EntityFile file(Data("groups.igs"));
    std::unique_ptr<CGeo> definition = file.Geometry(15);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetName(), CString("BOLT"));
    ExpectGroupLine(definition.get(), CVertex(1, 0, 0), CVertex(2, 0, 0));

    // Turned a quarter about z, then scaled by 2 about the origin, then
    // moved by (10, 0, 0): (1, 0, 0) -> (0, 1, 0) -> (0, 2, 0) -> (10, 2, 0).
    const struct {
        int de;
        const char* what;
        double scale; // as kept in the record
        CVertex start, end;
    } instances[] = {
        {19, "matrix, scale 2, translation", 2.0, CVertex(10, 2, 0), CVertex(10, 4, 0)},
        {21, "scale 0 read as 1", 1.0, CVertex(1, 0, 0), CVertex(2, 0, 0)},
    };
    for (const auto& row : instances) {
        SCOPED_TRACE(row.what);
        const auto* record = file.Item<CIgesT408>(row.de);
        ASSERT_NE(record, nullptr);
        // The record keeps a directory index and not the DE pointer: DE 15 becomes 7.
        EXPECT_EQ(record->m_Definition, 7);
        // A scale of 0 would shrink the instance to a point; it is replaced by 1 in the record
        // already, so the builder does not have to treat it again.
        EXPECT_EQ(record->m_Scale, row.scale);
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        ExpectGroupLine(geo.get(), row.start, row.end);
    }
}

TEST_F(IgesEntityTest, AssociativitiesByFormNotesAndProperties)
{
    EntityFile file(Data("groups.igs"));
    // The members are directory indices: 4 is the arc at DE 9, 5 the arc at DE 11 and 6 the line
    // at DE 13. The forms place other values in front of the list, such as a view or a number.
    // Taking one of those for a member would show in this exact comparison of the vectors.
    const struct {
        int de;
        const char* what;
        std::vector<int> members; // directory indices
        INT_PTR built;            // members of the built group; 0: no geometry
    } table[] = {
        {25, "form 5: type number only", {}, 0},
        {27, "form 1: arc and line", {4, 6}, 2},
        {33, "form 3: one view, one entity", {6}, 1},
        {35, "form 16: a value, then the list", {6}, 1},
        {37, "form 7", {5}, 1},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        const auto* record = file.Item<CIgesT402>(row.de);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_Members, row.members);
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* group = dynamic_cast<const CGroupArray*>(geo.get());
        if (row.built == 0) {
            // An associativity with no members gives null and not an empty group, so the import
            // gets nothing to add for it.
            EXPECT_EQ(geo, nullptr);
            continue;
        }
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetMembers().GetSize(), row.built);
        // The associativity passes no visibility to its members.
        EXPECT_EQ(geo->m_Visible & 0x1000, 0);
    }
    // Notes and properties are read and build nothing.
    for (int de : {23, 29, 31}) {
        SCOPED_TRACE("DE " + std::to_string(de));
        EXPECT_TRUE(file.Parsed(de));
        EXPECT_NE(file.Entry(de).m_pItem, nullptr);
        EXPECT_EQ(file.Geometry(de), nullptr);
    }
}

TEST_F(IgesEntityTest, GroupingEntitiesFailOnBadCountsAndPointers)
{
    EntityFile file(Data("groups-guarded.igs"));
    // The bad pointer or count is found while parsing, so the record is discarded whole. The
    // counts beyond the file matter especially: a reader that trusts them would reserve memory or
    // read on far past the end of its data.
    const struct {
        int de;
        const char* what;
    } failing[] = {
        {3, "308 member pointer 0"},      {5, "402 count -1"},
        {7, "402 form 16 value -1"},      {9, "406 count 0"},
        {11, "408 definition 0"},         {13, "212 NS -1"},
        {15, "402 views beyond the file"}, {17, "402 entities beyond the file"},
        {19, "406 values beyond the file"}, {21, "308 members beyond the file"},
    };
    for (const auto& row : failing) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(file.Parsed(row.de));
        EXPECT_EQ(file.Entry(row.de).m_pItem, nullptr);
    }
    // Parsed, but without geometry: a definition beyond the directory, and
    // a subfigure whose only member failed.
    for (int de : {23, 25}) {
        SCOPED_TRACE("DE " + std::to_string(de));
        EXPECT_TRUE(file.Parsed(de));
        // Here the parse result is true although nothing can be built, since a reference is
        // followed at build time. Such entities do not add to the failed count.
        EXPECT_EQ(file.Geometry(de), nullptr);
    }
}

TEST_F(IgesEntityTest, ImportOfGroupsAndOfNotesOnly)
{
    const struct {
        const char* file;
        INT_PTR members;
    } table[] = {
        // Arcs 9 and 11, the definition 15, instances 19 and 21 and the
        // groups 27, 33, 35 and 37; no note, property or colour.
        {"groups.igs", 9},
        {"notes.igs", 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.file);
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        std::unique_ptr<CGroupList> list(f.Import(Data(row.file).c_str()));
        // A file that was read well but holds nothing to show gives an empty list. Null is
        // reserved for an import that read nothing and reported failures, as with guarded.igs, so
        // callers can tell the two apart.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(f.GetFailedCount(), 0);
        EXPECT_EQ(list->GetMembers().GetCount(), row.members);
    }
}

TEST_F(IgesEntityTest, ImportDropsOnlySurfacesWithATooSmallOuterLoop)
{
    EntityFile file(Data("surfaces.igs"));
    // Builds a loop in the surface's parameter space, with u in x and v in y. The lists repeat the
    // first point at the end to close the loop.
    auto loop = [](std::initializer_list<CVertex> points) {
        auto a = std::make_unique<CVertexArray>();
        for (const CVertex& p : points)
            a->Add(p);
        return a;
    };
    const CVertex o(0.1, 0.1, 0), a(0.9, 0.1, 0), b(0.9, 0.9, 0), c(0.1, 0.9, 0);
    // Heights of 2e-6 and 5e-7 over a width of 1: areas of 2e-6 and 5e-7.
    const struct {
        const char* what;
        std::unique_ptr<CVertexArray> outer;
        bool dropped;
    } table[] = {
        {"counter-clockwise square", loop({o, a, b, c, o}), false},
        {"clockwise square", loop({o, c, b, a, o}), false},
        {"three points", loop({o, a, o}), true},
        {"area 2e-6", loop({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(1, 2e-6, 0), CVertex(0, 2e-6, 0),
                            CVertex(0, 0, 0)}),
         false},
        {"clockwise, area 5e-7", loop({CVertex(0, 0, 0), CVertex(0, 5e-7, 0), CVertex(1, 5e-7, 0),
                                       CVertex(1, 0, 0), CVertex(0, 0, 0)}),
         true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CGeo> geo = file.Geometry(9);
        auto* surface = dynamic_cast<CSurface*>(geo.get());
        ASSERT_NE(surface, nullptr);
        // The points are put in place as a builder leaves them (the loop
        // setter itself refuses loops of three points).
        surface->SetOuterTrimLoop(loop({o, a, b, c, o}).get());
        ASSERT_EQ(surface->GetTrimLoopCount(), 1);
        // A reference to the surface's own loop: clearing and refilling it changes the surface
        // directly, without passing through the setter again.
        CVertexArray& outer = *surface->GetTrimLoop(0);
        outer.RemoveAll();
        for (INT_PTR i = 0; i < row.outer->GetSize(); ++i)
            outer.Add((*row.outer)[i]);
        EXPECT_EQ(IgesIsDroppedFromResult(*geo), row.dropped);
    }
    // Untrimmed surfaces and other objects are kept.
    std::unique_ptr<CGeo> untrimmed = file.Geometry(11);
    ASSERT_NE(untrimmed, nullptr);
    EXPECT_FALSE(IgesIsDroppedFromResult(*untrimmed));
    EntityFile arcs(Data("arcs.igs"));
    EXPECT_FALSE(IgesIsDroppedFromResult(*arcs.Geometry(1)));
}

// ---------------------------------------------------------------------------
// Trimmed and bounded surfaces
// ---------------------------------------------------------------------------

namespace {
// What the model-space trim handler was given, for the test that installs it.
struct ModelTrimCall {
    int curves;
    bool outer;
};
// Global because the handler is a free function that receives just the surface, the curves and the
// flag, with no place for state of a test. ModelTrimRecorder empties it when it is made, and tests
// that check several entities clear it between them.
std::vector<ModelTrimCall> g_ModelTrimCalls;

// Notes the call and leaves the surface alone. While it is installed, model-space boundaries
// therefore add no loops, and a test that wants to see the real trimming must not use the
// recorder.
void RecordModelTrim(CSurface&, const CGeoArray& curves, bool outer)
{
    g_ModelTrimCalls.push_back({int(curves.GetSize()), outer});
}

// Holds the handler for the length of a scope. The destructor puts the earlier one back, also when
// an ASSERT leaves the test early; otherwise the following tests would run with a handler that
// trims nothing.
class ModelTrimRecorder {
public:
    ModelTrimRecorder() : m_Previous(SetIgesModelTrimHandler(&RecordModelTrim)) { g_ModelTrimCalls.clear(); }
    ~ModelTrimRecorder() { SetIgesModelTrimHandler(m_Previous); }

private:
    IgesModelTrimHandler m_Previous;
};

// The x and y ranges of a loop's points.
CBox2D LoopBox(const CVertexArray& loop)
{
    // Trim loops hold u in x and v in y, so dropping z loses nothing and the result can be
    // compared with the surface's knot bounds.
    return CBox2D(CBox3D(loop));
}
} // namespace

TEST_F(IgesEntityTest, TrimmedSurfacesTakeTheirParameterLoops)
{
    ModelTrimRecorder recorder;
    EntityFile file(Data("trim.igs"));
    const CBox2D unit(0, 1, 0, 1), a(0.1, 0.3, 0.1, 0.3), b(0.6, 0.8, 0.6, 0.8);
    // The order of the loops matters: the outer one comes first and the holes follow in the order
    // of the file. When no outer boundary is given (N1 0) the surface's own rectangle must stay in
    // first place, or the first hole would be taken as the outline.
    const struct {
        int de;
        const char* what;
        std::vector<CBox2D> loops; // boxes of the trim loops in order
    } table[] = {
        {11, "N1 0, two inner: the knot rectangle stays outer", {unit, a, b}},
        {13, "outer A, inner B", {a, b}},
        {27, "boundary on another surface left out", {unit}},
        {53, "no boundary: untrimmed", {unit}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(file.Parsed(row.de));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* surface = dynamic_cast<const CSurface*>(geo.get());
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->GetTrimLoopCount(), int(row.loops.size()));
        for (int i = 0; i < surface->GetTrimLoopCount(); ++i)
            EXPECT_EQ(LoopBox(*surface->GetTrimLoop(i)), row.loops[size_t(i)]) << "loop " << i;
    }
    // Checked once after the loop. The list is emptied when the recorder is made and not again
    // here, so it covers all four surfaces: loops with parameter-space curves must not take the
    // way through the handler.
    EXPECT_TRUE(g_ModelTrimCalls.empty());
}

TEST_F(IgesEntityTest, ModelSpaceBoundariesGoToTheTrimHandler)
{
    ModelTrimRecorder recorder;
    EntityFile file(Data("trim.igs"));
    // Both surfaces have one model-space boundary, and the handler must learn whether it is the
    // outline or a hole. The points of the curve do not tell that, so the flag is the one way it
    // gets there.
    const struct {
        int de;
        const char* what;
        bool outer;
    } table[] = {
        {19, "N1 1: outer flag set", true},
        {21, "N1 0: outer flag clear", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        g_ModelTrimCalls.clear();
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        ASSERT_NE(dynamic_cast<const CSurface*>(geo.get()), nullptr);
        ASSERT_EQ(g_ModelTrimCalls.size(), 1u);
        EXPECT_EQ(g_ModelTrimCalls[0].curves, 1);
        EXPECT_EQ(g_ModelTrimCalls[0].outer, row.outer);
    }
}

TEST_F(IgesEntityTest, BoundedPlaneIsAPlanarSurfaceTrimmedByItsBoundary)
{
    EntityFile file(Data("bounded-plane.igs"));
    std::unique_ptr<CGeo> geo = file.Geometry(3);
    const auto* surface = dynamic_cast<const CBezSurf*>(geo.get());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetName(), CString("Plane3D"));
    ASSERT_EQ(surface->GetTrimLoopCount(), 1);
    // The loop's image is the 2 x 1 rectangle in z = 0.
    const CVertexArray& loop = *surface->GetTrimLoop(0);
    // A closed loop needs at least four points, a triangle with its first point repeated. The
    // exact number depends on how the boundary is sampled and is left open.
    ASSERT_GE(loop.GetSize(), 4);
    CBox3D box;
    for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
        // The loop is in the patch's own parameters, which need not match x and y, so its points
        // are mapped back into space before they are compared with the rectangle.
        const CVertex p = surface->PointAt(loop[i].x, loop[i].y);
        EXPECT_NEAR(p.z, 0.0, 1e-9);
        box.Extend(p);
    }
    EXPECT_NEAR(box.xmin, 0.0, 1e-3);
    EXPECT_NEAR(box.xmax, 2.0, 1e-3);
    EXPECT_NEAR(box.ymin, 0.0, 1e-3);
    EXPECT_NEAR(box.ymax, 1.0, 1e-3);
}

TEST_F(IgesEntityTest, ModelSpaceOuterBoundaryTrimsTheSurfaceThroughItsMesh)
{
    // Without a recording handler the model-space square goes into the
    // surface's mesh and comes back as its outer loop.
    EntityFile file(Data("trim.igs"));
    std::unique_ptr<CGeo> geo = file.Geometry(19);
    const auto* surface = dynamic_cast<const CSurface*>(geo.get());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->GetTrimLoopCount(), 1);
    EXPECT_EQ(surface->GetTrimKind(), 3);
    const CVertexArray& loop = *surface->GetTrimLoop(0);
    ASSERT_GE(loop.GetSize(), 4);
    for (INT_PTR i = 0; i < loop.GetSize(); ++i) {
        // The square spans 0.2 to 0.4 in both directions, written as a distance of at most 0.1
        // from the middle 0.3, with a small allowance because the points come back from the mesh.
        EXPECT_NEAR(loop[i].x, 0.3, 0.1 + 1e-6);
        EXPECT_NEAR(loop[i].y, 0.3, 0.1 + 1e-6);
    }
}

TEST_F(IgesEntityTest, BoundarySenseAppliesToModelSpaceCurvesOnly)
{
    EntityFile file(Data("trim.igs"));
    std::unique_ptr<CGeo> model = file.Geometry(31);
    ASSERT_NE(model, nullptr);
    // The boundary's sense is reversed, so the line is handed out from (1, 0, 0) to (0, 0, 0).
    ExpectPoint(model->GetStartPoint(), CVertex(1, 0, 0));
    ExpectPoint(model->GetEndPoint(), CVertex(0, 0, 0));
    std::unique_ptr<CGeo> parameter = file.Geometry(33);
    ASSERT_NE(parameter, nullptr);
    ExpectPoint(parameter->GetStartPoint(), CVertex(0.1, 0.1, 0));
    ExpectPoint(parameter->GetEndPoint(), CVertex(0.1, 0.1, 0));
    // The closed square starts and ends at (0.1, 0.1), so its ends say nothing about its
    // direction. The second point of the polyline does: (0.3, 0.1) means that the file's order was
    // kept, while a reversed square would go to (0.1, 0.3) first.
    std::unique_ptr<CVertexArray> points(parameter->ToPolyline(-1, 0.1, 1000.0));
    ASSERT_GE(points->GetSize(), 2);
    ExpectPoint((*points)[1], CVertex(0.3, 0.1, 0));
}

TEST_F(IgesEntityTest, BoundedSurfaces)
{
    ModelTrimRecorder recorder;
    EntityFile file(Data("trim.igs"));
    // Over the plane z = 5 with reference direction +Y: the patch over the
    // TYPE 0 boundary (0..2 x 0..1) only, its u running along +Y from the
    // corner (2, 0, 5).
    std::unique_ptr<CGeo> planar = file.Geometry(49);
    const auto* surface = dynamic_cast<const CBezSurf*>(planar.get());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetName(), CString("Plane3D"));
    const CBox2D knots = surface->GetKnotBounds();
    // Three corners pin down the patch: u runs from (2, 0, 5) along +y and v along -x. The cross
    // product of +y and -x is +z, so turning the patch to the reference direction keeps its normal
    // upward.
    ExpectPoint(surface->PointAt(knots.xmin, knots.ymin), CVertex(2, 0, 5));
    ExpectPoint(surface->PointAt(knots.xmax, knots.ymin), CVertex(2, 1, 5));
    ExpectPoint(surface->PointAt(knots.xmin, knots.ymax), CVertex(0, 0, 5));
    ASSERT_EQ(surface->GetTrimLoopCount(), 1);
    // The boundary fills the patch, so its loop is the whole knot rectangle. A patch made larger
    // than the boundary would leave a margin and fail here.
    EXPECT_EQ(LoopBox(*surface->GetTrimLoop(0)), knots);

    // TYPE 1 on the patch: the parameter-space boundary as outer loop; the
    // boundary of another surface is left out.
    std::unique_ptr<CGeo> bounded = file.Geometry(51);
    const auto* trimmed = dynamic_cast<const CSurface*>(bounded.get());
    ASSERT_NE(trimmed, nullptr);
    ASSERT_EQ(trimmed->GetTrimLoopCount(), 1);
    EXPECT_EQ(LoopBox(*trimmed->GetTrimLoop(0)), CBox2D(0.1, 0.3, 0.1, 0.3));
    EXPECT_TRUE(g_ModelTrimCalls.empty());
}

TEST_F(IgesEntityTest, TrimmingEntitiesFailOnBadCountsAndMissingCurves)
{
    EntityFile file(Data("trim-guarded.igs"));
    // As with the other guarded files, a bad count, type or sense makes the entity fail while
    // parsing and leaves no record. The failing rows and the entities that parse but build nothing
    // are kept apart, since they differ in the failed count of an import.
    const struct {
        int de;
        const char* what;
    } failing[] = {
        {3, "141 TYPE -1"}, {5, "141 N 0"},    {7, "141 SENSE 0"},          {9, "141 N beyond the file"},
        {11, "142 no curve"}, {13, "143 TYPE 2"}, {17, "144 N2 -1"},
        {19, "144 N2 beyond the file"},
    };
    for (const auto& row : failing) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(file.Parsed(row.de));
        EXPECT_EQ(file.Entry(row.de).m_pItem, nullptr);
    }
    // Boundaries without curves build nothing; the surface they bound
    // stays untrimmed; a trimmed surface on itself builds nothing.
    EXPECT_EQ(file.Geometry(21), nullptr);
    EXPECT_EQ(file.Geometry(23), nullptr);
    std::unique_ptr<CGeo> untrimmed = file.Geometry(25);
    const auto* surface = dynamic_cast<const CSurface*>(untrimmed.get());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->GetTrimLoopCount(), 1);
    EXPECT_EQ(LoopBox(*surface->GetTrimLoop(0)), CBox2D(0, 1, 0, 1));
    EXPECT_TRUE(file.Parsed(27));
    // The entity names itself as its surface. Building it asks for its own geometry again, so the
    // builder has to notice the circle and give up; without that the calls would go on until the
    // stack is used up.
    EXPECT_EQ(file.Geometry(27), nullptr);
    // A 144 that announces an outer boundary (N1 1) and names none (PTO 0)
    // is its surface within the surface's own boundary.
    ASSERT_TRUE(file.Parsed(15));
    std::unique_ptr<CGeo> outerless = file.Geometry(15);
    const auto* own = dynamic_cast<const CSurface*>(outerless.get());
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetTrimLoopCount(), 1);
    EXPECT_EQ(LoopBox(*own->GetTrimLoop(0)), CBox2D(0, 1, 0, 1));
}

namespace {
// A file of trimmed surfaces (144) on the unit square patch (128), as the
// import reads it: each face's PTS, N1, PTO and inner boundaries; a
// boundary is a 142 whose parameter-space curve is a closed square
// polyline (126) from lo to hi in both directions.
std::string TrimFaceFile(const std::vector<std::vector<std::string>>& faces)
{
    // An entity's place in this list sets its DE, 2i + 1: the patch is 1, the inner square's curve
    // 3 and its boundary 5, the outer square's curve 7 and its boundary 9, and the faces start at
    // 11. The texts refer to one another by these numbers and so do the tests (PTO 9, inner 5), so
    // new entities belong at the end.
    std::vector<std::vector<std::string>> p = {
        {"128,1,1,1,1,0,0,1,0,0,0,0,1,1,0,0,1,1,1,1,1,1,0,0,0,1,0,0,0,1,0,", "1,1,0,0,1,0,1;"},
        {"126,4,1,0,0,1,0,0,0,1,2,3,4,4,1,1,1,1,1,.25,.25,0,.75,.25,0,.75,", ".75,0,.25,.75,0,.25,.25,0,0,4,0,0,1;"},
        {"142,1,1,3,0,1;"},
        {"126,4,1,0,0,1,0,0,0,1,2,3,4,4,1,1,1,1,1,.1,.1,0,.9,.1,0,.9,.9,0,", ".1,.9,0,.1,.1,0,0,4,0,0,1;"},
        {"142,1,1,7,0,1;"},
    };
    // The five shared entities carry other status fields than the faces. The test expects exactly
    // one object per 144 in the result, so the patch and the boundaries must not turn up as
    // objects of their own.
    const char* sub = "00010000";
    std::vector<std::pair<int, const char*>> types = {{128, sub}, {126, "00010500"}, {142, sub}, {126, "00010500"},
                                                      {142, sub}};
    for (const auto& face : faces) {
        // Fields are joined by commas and the record ends with a semicolon: {"1", "1", "0", "0"}
        // becomes "144,1,1,0,0;".
        std::string text = "144";
        for (const std::string& t : face)
            text += "," + t;
        p.push_back({text + ";"});
        types.emplace_back(144, "00000000");
    }
    std::string bytes = Record("outer boundaries", 'S', 1) + "\r\n";
    for (const std::string& g : GlobalRecords())
        bytes += g + "\r\n";
    std::string pBytes;
    int line = 1;
    for (size_t i = 0; i < p.size(); ++i) {
        const int de = 2 * int(i) + 1;
        // The directory entry must name the first P line of its data, so it is written before the
        // inner loop advances the counter. The first two entities have two lines each and start at
        // 1 and 3, the next three start at 5, 6 and 8, and the first face at 9. The P section is
        // collected separately because it follows the whole directory.
        bytes += DRecords(types[i].first, line, 0, types[i].second, 0, int(p[i].size()), 0, de);
        for (const std::string& data : p[i])
            pBytes += PRecord(data, de, line++) + "\r\n";
    }
    char counts[40];
    // The closing record repeats the number of records in each section: one S, two G, two D per
    // entity, and the P lines, one less than the counter, which already points past the last. With
    // one face that is D 12 and P 9. The four groups of eight characters fit the buffer.
    std::snprintf(counts, sizeof counts, "S%07dG%07dD%07dP%07d", 1, 2, 2 * int(p.size()), line - 1);
    return bytes + pBytes + Record(counts, 'T', 1) + "\r\n";
}
} // namespace

// A trimmed surface that announces an outer boundary (N1 = 1) but names
// none (PTO = 0) is read with its surface's own boundary as the outer one,
// its inner boundaries as holes; the import says so once for all of them.
TEST_F(IgesEntityTest, TrimmedSurfaceWithoutItsOuterBoundaryTakesTheSurfaces)
{
    const CBox2D unit(0, 1, 0, 1), hole(0.25, 0.75, 0.25, 0.75), outer(0.1, 0.9, 0.1, 0.9);
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> faces;
        std::vector<std::vector<CBox2D>> loops; // per face read
        // Counts the faces without a named outer boundary, not the messages. The last row uses the
        // same inner hole with a proper outer boundary, so it shows that neither count nor message
        // is set off by the hole.
        int outerless;
    } table[] = {
        {"N1 1, PTO 0, no inner", {{"1", "1", "0", "0"}}, {{unit}}, 1},
        {"N1 1, PTO 0, one inner", {{"1", "1", "1", "0", "5"}}, {{unit, hole}}, 1},
        {"two such faces, one message",
         {{"1", "1", "0", "0"}, {"1", "1", "1", "0", "5"}},
         {{unit}, {unit, hole}},
         2},
        {"N1 1 with its outer boundary", {{"1", "1", "1", "9", "5"}}, {{outer, hole}}, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const std::string bytes = TrimFaceFile(row.faces);
        // Read twice in a row: the same surfaces and the same one message.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            CRecordingMessageBoxService boxes;
            CMessageBoxServiceScope scope(boxes);
            CIGSFile f;
            std::unique_ptr<CGroupList> list(f.ImportBuffer(bytes.data(), bytes.size(), "faces.igs"));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(f.GetFailedCount(), 0);
            ASSERT_EQ(size_t(list->GetMembers().GetCount()), row.loops.size());
            size_t face = 0;
            POSITION pos = list->GetMembers().GetHeadPosition();
            while (pos) {
                const auto* surface = dynamic_cast<const CSurface*>(list->GetMembers().GetNext(pos));
                ASSERT_NE(surface, nullptr);
                // Advances together with the list, so the members must come in the order of the
                // faces in the file.
                const std::vector<CBox2D>& loops = row.loops[face++];
                ASSERT_EQ(surface->GetTrimLoopCount(), int(loops.size()));
                for (int i = 0; i < surface->GetTrimLoopCount(); ++i)
                    EXPECT_EQ(LoopBox(*surface->GetTrimLoop(i)), loops[size_t(i)]) << "loop " << i;
            }
            EXPECT_EQ(f.GetOuterlessTrimCount(), row.outerless);
            const auto calls = boxes.GetCalls();
            if (row.outerless == 0) {
                EXPECT_TRUE(calls.empty());
                continue;
            }
            ASSERT_EQ(calls.size(), 1u);
            // The number in the text covers all such faces of the import. The wording stays the
            // same for a single one, "1 trimmed surfaces".
            EXPECT_EQ(calls[0].text, std::to_string(row.outerless) + " trimmed surfaces without outer boundary.");
            EXPECT_EQ(calls[0].type, UINT(MB_OK));
        }
    }
}

TEST_F(IgesEntityTest, RealFilesImportTheirSolidsAndGroups)
{
    const std::string meshes = "/usr/share/petsc/3.18/share/petsc/datafiles/meshes/";
    const std::string idf = "/usr/share/freecad/Mod/Idf/Idflibs/";
    const struct {
        std::string path;
        const char* package;
        INT_PTR topLevel;       // members of the result
        int nested;             // 0: surfaces at the top; else the group depth of the faces
        // The value -1 means that no fixed number is asked for; the import then just has to
        // contain at least one surface.
        INT_PTR surfaces;       // surfaces in the whole result
    } table[] = {
        {meshes + "nozzle.igs", "libpetsc3.18-dev-examples", 1, 2, 14},
        {meshes + "unit_sphere.igs", "libpetsc3.18-dev-examples", 1, 2, 8},
        {idf + "SOT23.igs", "freecad-common", 73, 0, 73},
        {idf + "SOT404.igs", "freecad-common", 1, 1, -1},
        {idf + "RLF_12545.igs", "freecad-common", 1, 1, -1},
        {idf + "SOD_323.igs", "freecad-common", 1, 1, -1},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        if (!std::filesystem::exists(row.path)) {
            GTEST_SKIP() << "missing " << row.path << ": install " << row.package << " (tools/install-deps.sh test)";
        }
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        std::unique_ptr<CGroupList> list(f.Import(row.path.c_str()));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(f.GetFailedCount(), 0);
        ASSERT_EQ(list->GetMembers().GetCount(), row.topLevel);
        // Count the surfaces, descending through the groups.
        INT_PTR surfaces = 0;
        // A std::function because the lambda calls itself and so needs a name it can capture. It
        // descends through nested CGroupArray objects; the outermost list is walked by the loop
        // below. Objects that are neither group nor surface are passed over.
        std::function<void(const CGeo&)> visit = [&](const CGeo& g) {
            if (const auto* group = dynamic_cast<const CGroupArray*>(&g)) {
                for (INT_PTR i = 0; i < group->GetMembers().GetSize(); ++i)
                    visit(*group->GetMembers().GetAt(i));
            } else if (dynamic_cast<const CSurface*>(&g)) {
                ++surfaces;
            }
        };
        for (POSITION pos = list->GetMembers().GetHeadPosition(); pos;) {
            const CGeo* g = list->GetMembers().GetNext(pos);
            // With no nesting the faces lie directly in the result, so the members must be
            // surfaces. In the other files the top holds a group.
            if (row.nested == 0)
                EXPECT_NE(dynamic_cast<const CSurface*>(g), nullptr);
            else
                EXPECT_NE(dynamic_cast<const CGroupArray*>(g), nullptr);
            visit(*g);
        }
        if (row.nested == 2) {
            // One solid holding one shell.
            const auto* solid = dynamic_cast<const CGroupArray*>(list->GetMembers().GetHead());
            ASSERT_NE(solid, nullptr);
            ASSERT_EQ(solid->GetMembers().GetSize(), 1);
            EXPECT_NE(dynamic_cast<const CGroupArray*>(solid->GetMembers().GetAt(0)), nullptr);
        }
        if (row.surfaces >= 0) {
            EXPECT_EQ(surfaces, row.surfaces);
        } else {
            EXPECT_GT(surfaces, 0);
        }
    }
}

TEST_F(IgesEntityTest, RealFilesKeepTheirCoordinatesWhateverTheirUnits)
{
    // The Global section names the unit (flag and name); the coordinates
    // are taken as they stand, so the exact box of the import is the one
    // written in the file's own unit (DRAW's box in millimetres, divided by
    // 25.4 for the files in inches).
    const std::string idf = "/usr/share/freecad/Mod/Idf/Idflibs/";
    constexpr double kBoxShare = 1e-6; // of the box's largest side
    const struct {
        const char* name;
        const char* unit; // unit flag and name of the Global section
        CBox3D box;
    } table[] = {
        {"SOD_323.igs", ",2,2HMM,", CBox3D(-1.34499828, 1.35499886, -0.6750002, 0.6750002, -0.08382, 0.79069948)},
        {"SOT23.igs", ",1,4HINCH,", CBox3D(-0.057480315, 0.057480315, -0.04826999, 0.049212598, 0.0, 0.04015748)},
        {"SOT404.igs", ",1,4HINCH,",
         CBox3D(-0.197637332, 0.196063468, -0.304566115, 0.312362985, -5.25216e-05, 0.188923906)},
        {"RLF_12545.igs", ",1,4HINCH,",
         CBox3D(-0.245598782, 0.246527203, -0.246127624, 0.245998361, 0.000393701, 0.185433071)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const std::string path = idf + row.name;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "missing " << path << ": install freecad-common (tools/install-deps.sh test)";
        // The Global section is joined before it is searched, because a field may be broken across
        // two records and would not be found in either of them.
        std::string global;
        for (const std::string& r : SplitRecords(ReadBytes(path)))
            if (r.size() > 72 && r[72] == 'G')
                global += r.substr(0, 72);
        // The strings are in the IGES form of a length, the letter H and the text, so 4HINCH is
        // the four letters INCH. This makes sure the file really names the unit that the row is
        // about before the coordinates are judged.
        EXPECT_NE(global.find(row.unit), std::string::npos) << global;
        CRecordingMessageBoxService boxes;
        CMessageBoxServiceScope scope(boxes);
        CIGSFile f;
        std::unique_ptr<CGroupList> list(f.Import(path.c_str()));
        ASSERT_NE(list, nullptr);
        // For the first file the widest side is x with about 2.7, so the bounds may be off by
        // 2.7e-6. A conversion from inches to millimetres would change the others by a factor of
        // 25.4.
        ExpectBox(ExactBoundingBox(*list), row.box, kBoxShare * row.box.MaxExtent());
    }
}

TEST_F(IgesEntityTest, RealSolidFacesLieOnTheSurfacesOfTheirKinds)
{
    const std::string path = "/usr/share/petsc/3.18/share/petsc/datafiles/meshes/nozzle.igs";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "missing " << path << ": install libpetsc3.18-dev-examples (tools/install-deps.sh test)";
    EntityFile file(path);
    // Records keep pointers as directory indices: entry k has DE 2k + 1.
    auto de = [](int index) { return 2 * index + 1; };
    // The solid and its one shell.
    int solidDe = -1;
    for (INT_PTR i = 0; i < file.Directory()->GetSize(); ++i)
        if (file.Directory()->ElementAt(i).m_Type == IGES_MANIFOLD_SOLID)
            solidDe = int(2 * i + 1);
    // Still -1 if the file holds no solid, which stops the test before the number is used as a DE.
    ASSERT_GT(solidDe, 0);
    std::unique_ptr<CGeo> solid = file.Geometry(solidDe);
    const auto* solidGroup = dynamic_cast<const CGroupArray*>(solid.get());
    ASSERT_NE(solidGroup, nullptr);
    ASSERT_EQ(solidGroup->GetMembers().GetSize(), 1);
    const auto* shellGroup = dynamic_cast<const CGroupArray*>(solidGroup->GetMembers().GetAt(0));
    ASSERT_NE(shellGroup, nullptr);
    const auto* shell = file.Item<CIgesT514>(de(file.Item<CIgesT186>(solidDe)->m_Shell));
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->m_Faces.size(), 14u);
    // Equal numbers on both sides are needed by the loop below, which matches face i of the record
    // with member i of the group. If a face were left out, the later ones would be compared with
    // the wrong surfaces.
    ASSERT_EQ(shellGroup->GetMembers().GetSize(), 14);

    // Each face (in the shell's order) by the type of its surface entity,
    // its samples on that entity's plane, cylinder, cone or torus; a
    // B-spline face keeps the net of its 128.
    // (Two tori have a minor radius above the major one: their profile
    // circle crosses the axis.)
    constexpr double kOnSurface = 1e-9;
    std::map<int, int> kinds;
    for (size_t i = 0; i < shell->m_Faces.size(); ++i) {
        SCOPED_TRACE("face " + std::to_string(i));
        const auto* face = file.Item<CIgesT510>(de(shell->m_Faces[i]));
        ASSERT_NE(face, nullptr);
        // The kind comes from the surface entity that the face points to and not from the class
        // that was built, so the sums at the end describe the file.
        const int type = file.Entry(de(face->m_Surface)).m_Type;
        ++kinds[type];
        const auto* surface = dynamic_cast<const CSurface*>(shellGroup->GetMembers().GetAt(INT_PTR(i)));
        ASSERT_NE(surface, nullptr);
        if (type == IGES_PLANE_SURFACE) {
            const auto* plane = file.Item<CIgesT190>(de(face->m_Surface));
            EXPECT_EQ(surface->GetName(), CString("Plane3D"));
            // For a plane the height above it is the whole error, and rho is ignored. Samples are
            // limited to the inside of the trim loops, since it is the face that is tested.
            const AxisMeasure m = MeasureAboutAxis(*surface, plane->m_Location, Normalize(plane->m_Normal),
                                                   [](double, double h) { return h; }, true);
            EXPECT_LT(m.residual, kOnSurface);
            EXPECT_GT(m.rhomax, 0.0); // samples were taken
        } else if (const auto* analytic = file.Item<CIgesRevolvedAnalytic>(de(face->m_Surface))) {
            const AxisMeasure m = MeasureAboutAxis(*surface, analytic->m_Location, Normalize(analytic->m_Axis),
                                                   AnalyticResidual(*analytic), true);
            EXPECT_LT(m.residual, kOnSurface);
            EXPECT_GT(m.rhomax, 0.0); // samples were taken
        } else {
            ASSERT_EQ(type, IGES_RATIONAL_BSPLINE_SURFACE);
            std::unique_ptr<CGeo> base = file.Geometry(de(face->m_Surface));
            ASSERT_NE(dynamic_cast<const CNurbsSurf*>(surface), nullptr);
            // Tolerance 0: the face must carry over the surface's control net as it is. The base
            // is built afresh from the same entity for the comparison.
            ExpectBox(surface->GetBoundingBox(), base->GetBoundingBox(), 0.0);
        }
    }
    const std::map<int, int> expected = {{IGES_PLANE_SURFACE, 2},           {IGES_CYLINDRICAL_SURFACE, 2},
                                         {IGES_CONICAL_SURFACE, 2},         {IGES_TOROIDAL_SURFACE, 6},
                                         {IGES_RATIONAL_BSPLINE_SURFACE, 2}};
    // The counts add up to the 14 faces, so each face went through one of the branches above with
    // the expected kind.
    EXPECT_EQ(kinds, expected);
}

// ---------------------------------------------------------------------------
// Boundary representation
// ---------------------------------------------------------------------------

TEST_F(IgesEntityTest, LoopsTakeTheirEdgesBySlot)
{
    EntityFile file(Data("brep.igs"));
    // The edge list keeps one slot per edge: edge 2 has no curve, and the
    // uses of edges 3 and 4 still find lines 5 and 7.
    const auto* list = file.Item<CIgesT504>(11);
    ASSERT_NE(list, nullptr);
    // Called for its effect and not for its result, which is dropped at once: the list has to have
    // built its curves before they are asked for by slot.
    file.Geometry(11);
    // Slots count from 0 while the file numbers its edges from 1, so edge 2 is slot 1. If the slot
    // without a curve were closed up, edge 3 would answer with the line of edge 4, and loops would
    // take wrong sides without any error.
    EXPECT_EQ(list->GetEdgeCurve(1), nullptr);
    ASSERT_NE(list->GetEdgeCurve(2), nullptr);
    ExpectPoint(list->GetEdgeCurve(2)->GetStartPoint(), CVertex(1, 0, 0));
    ASSERT_NE(list->GetEdgeCurve(3), nullptr);
    ExpectPoint(list->GetEdgeCurve(3)->GetStartPoint(), CVertex(1, 1, 0));
    EXPECT_EQ(list->GetEdgeCurve(5), nullptr);

    const struct {
        int de;
        const char* what;
        // A loop is taken in parameter space only if its uses provide such curves throughout. In
        // the mixed row one kind of use is not enough, and the whole loop goes to model space,
        // since curves of the two spaces cannot be joined.
        int parameterCurves;
        INT_PTR fragments; // 0: one curve
        CBox3D box;
    } table[] = {
        {15, "triangle past the empty slot", 0, 0, CBox3D(0, 1, 0, 1, 0, 0)},
        {17, "edges 4 apart: two fragments", 0, 2, CBox3D(0, 6, 0, 5, 0, 0)},
        {21, "mixed uses: model space", 0, 0, CBox3D(0, 1, 0, 1, 0, 0)},
        {25, "parameter space", 1, 0, CBox3D(0.1, 0.3, 0.1, 0.3, 0, 0)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const auto* loop = file.Item<CIgesT508>(row.de);
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->HasParameterCurves(), row.parameterCurves);
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        ASSERT_NE(geo, nullptr);
        const auto* group = dynamic_cast<const CGroupArray*>(geo.get());
        if (row.fragments == 0) {
            EXPECT_EQ(group, nullptr);
        } else {
            // Edges that do not meet stay apart as a group of fragments; joining them would invent
            // a side 4 long that the file does not have. The box still covers both pieces.
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->GetMembers().GetSize(), row.fragments);
        }
        ExpectBox(geo->GetBoundingBox(), row.box);
    }
}

TEST_F(IgesEntityTest, LoopEdgesEndAtTheirVertices)
{
    // The second line ends 0.02 beyond its vertex, where the third line
    // starts: the loop ends it at the vertex and runs round the unit square;
    // a vertex far from the lines' ends moves nothing.
    EntityFile file(Data("brep-vertex-gap.igs"));
    // The two rows mark both sides of the rule. A gap of 0.02 is closed, so ymax is 1 and not
    // 1.02. A vertex 0.98 away is no longer taken for the line's end, so the line keeps its length
    // and ymax stays 1.02.
    const struct {
        int de;
        const char* what;
        CBox3D box;
    } table[] = {
        {13, "vertex 0.02 beside the line's end", CBox3D(0, 1, 0, 1, 0, 0)},
        {19, "vertex 0.98 away", CBox3D(0, 1, 0, 1.02, 0, 0)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        ASSERT_NE(geo, nullptr);
        ExpectBox(geo->GetBoundingBox(), row.box);
    }
    // The second line's vertices give its ends.
    const auto* list = file.Item<CIgesT504>(11);
    ASSERT_NE(list, nullptr);
    CVertex start, end;
    // The slot counts from 0, so 1 is the second line; the flag asks for the start with false and
    // for the end with true. The vertex comes back through the last argument, and the result says
    // whether there was one.
    ASSERT_TRUE(list->GetEdgeVertex(file.Directory(), 1, false, start));
    ASSERT_TRUE(list->GetEdgeVertex(file.Directory(), 1, true, end));
    ExpectPoint(start, CVertex(1, 0, 0));
    ExpectPoint(end, CVertex(1, 1, 0));
    EXPECT_FALSE(list->GetEdgeVertex(file.Directory(), 4, false, start));
}

TEST_F(IgesEntityTest, FacesShellsAndSolids)
{
    ModelTrimRecorder recorder;
    const CBox2D unit(0, 1, 0, 1), a(0.1, 0.3, 0.1, 0.3);
    // The second and third row ask the same DE in two files and expect different loops. A loop
    // marked as not outer (OF 0) is a hole in the surface's rectangle, except in files from a
    // certain sender, where it is the outline. The face alone does not decide this.
    const struct {
        const char* file;
        int de;
        const char* what;
        std::vector<CBox2D> loops;
    } faces[] = {
        {"brep.igs", 27, "parameter loop, OF 1", {a}},
        {"brep.igs", 35, "parameter loop, OF 0: a hole", {unit, a}},
        {"brep-sender.igs", 35, "OF 0 from this sender: outer", {a}},
    };
    for (const auto& row : faces) {
        SCOPED_TRACE(row.what);
        // Opened anew for each row, because the treatment depends on the file as a whole.
        EntityFile file(Data(row.file));
        std::unique_ptr<CGeo> geo = file.Geometry(row.de);
        const auto* surface = dynamic_cast<const CSurface*>(geo.get());
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->GetTrimLoopCount(), int(row.loops.size()));
        for (int i = 0; i < surface->GetTrimLoopCount(); ++i)
            EXPECT_EQ(LoopBox(*surface->GetTrimLoop(i)), row.loops[size_t(i)]) << "loop " << i;
    }

    EntityFile file(Data("brep.igs"));
    // Model-space loops go to the trim handler: one curve, or the fragments.
    const struct {
        int de;
        int curves;
    } model[] = {{29, 1}, {37, 2}};
    for (const auto& row : model) {
        SCOPED_TRACE("DE " + std::to_string(row.de));
        g_ModelTrimCalls.clear();
        ASSERT_NE(file.Geometry(row.de), nullptr);
        ASSERT_EQ(g_ModelTrimCalls.size(), 1u);
        EXPECT_EQ(g_ModelTrimCalls[0].curves, row.curves);
        EXPECT_TRUE(g_ModelTrimCalls[0].outer);
    }

    // The solid names its shell by the shell's second record; the shell's
    // second face (flag 0) is reversed in v.
    std::unique_ptr<CGeo> solid = file.Geometry(33);
    const auto* shells = dynamic_cast<const CGroupArray*>(solid.get());
    ASSERT_NE(shells, nullptr);
    // The solid gives a group holding a group for its shell, which holds the faces. The outer
    // level stays even with a single shell.
    ASSERT_EQ(shells->GetMembers().GetSize(), 1);
    const auto* shell = dynamic_cast<const CGroupArray*>(shells->GetMembers().GetAt(0));
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->GetMembers().GetSize(), 2);
    const auto* kept = dynamic_cast<const CSurface*>(shell->GetMembers().GetAt(0));
    const auto* reversed = dynamic_cast<const CSurface*>(shell->GetMembers().GetAt(1));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(reversed, nullptr);
    const CBox2D k = kept->GetKnotBounds(), r = reversed->GetKnotBounds();
    // At the low corner the kept face has (0, 0, 0) and the reversed one (0, 1, 0): the v
    // direction is swapped while u is not. Reversing one direction turns the normal round;
    // reversing both would leave it as it was.
    ExpectPoint(kept->PointAt(k.xmin, k.ymin), CVertex(0, 0, 0));
    ExpectPoint(reversed->PointAt(r.xmin, r.ymin), CVertex(0, 1, 0));
}

TEST_F(IgesEntityTest, BrepEntitiesFailOnBadCounts)
{
    EntityFile file(Data("brep-guarded.igs"));
    // All entities of this file have to fail while parsing and leave no record, so that loops,
    // shells and faces pointing to them find an empty entry instead of half-read lists.
    for (int de : {1, 3, 5, 7, 9, 11, 13, 15, 17}) {
        SCOPED_TRACE("DE " + std::to_string(de));
        EXPECT_FALSE(file.Parsed(de));
        EXPECT_EQ(file.Entry(de).m_pItem, nullptr);
    }
}

TEST_F(IgesEntityTest, CylinderFaceReachesOneBeyondItsLoops)
{
    EntityFile file(Data("brep-cylinder.igs"));
    const struct {
        int de;
        const char* what;
    } table[] = {
        {19, "model-space loops"},
        // The file's parameter space (angle, height) is not the surface's:
        // the loops come from the edges all the same.
        {29, "loops with parameter-space curves"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // Made inside the loop, so the list of calls starts empty for each face and the single
        // call expected below belongs to it.
        ModelTrimRecorder recorder;
        std::unique_ptr<CGeo> face = file.Geometry(row.de);
        ASSERT_NE(dynamic_cast<const CSurface*>(face.get()), nullptr);
        // Loops from z 5 to 25: the surface from 4 to 26, 22 long.
        const CBox3D box = face->GetBoundingBox();
        // The cylinder's record has no height, so the face takes it from its loops with a margin
        // of 1 at each end: 5 - 1 = 4 and 25 + 1 = 26. The margin keeps the rims inside the
        // surface and off its border. The fixed length of 100 used for a cylinder without a face
        // would not match.
        EXPECT_NEAR(box.zmin, 4.0, kTol);
        EXPECT_NEAR(box.zmax, 26.0, kTol);
        ASSERT_EQ(g_ModelTrimCalls.size(), 1u);
        // Both rims arrive in one call: neither circle bounds the band alone.
        EXPECT_EQ(g_ModelTrimCalls[0].curves, 2);
        EXPECT_TRUE(g_ModelTrimCalls[0].outer);
    }
}

TEST_F(IgesEntityTest, SeamUsedBothWaysBoundsNothing)
{
    // The band's loop runs up its seam and down again: the face keeps one
    // loop that goes all the way round, not two pieces cut apart along the
    // seam line.
    EntityFile file(Data("brep-seam.igs"));
    std::unique_ptr<CGeo> geo = file.Geometry(19);
    const auto* face = dynamic_cast<const CSurface*>(geo.get());
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->GetTrimLoopCount(), 1);
    const CBox2D loop = LoopBox(*face->GetTrimLoop(0));
    const CBox2D knots = face->GetKnotBounds();
    // The loop has to span the whole u range of the face. Two pieces split at the seam, or a loop
    // stopping short of it, would leave one of the ends uncovered.
    EXPECT_NEAR(loop.xmin, knots.xmin, kTol);
    EXPECT_NEAR(loop.xmax, knots.xmax, kTol);
}

TEST_F(IgesEntityTest, PlaneFaceLoopFollowsASmallArc)
{
    // A loop 6 long with a corner rounded by a quarter circle of radius
    // 0.04: the loop's chords along the arc stay within 0.001 of it (a
    // single chord would be 0.0117 off), as a neighbouring face that shares
    // the arc sees it.
    constexpr double kRadius = 0.04;
    // With radius 0.04 a chord over the angle w lies 0.04 * (1 - cos(w / 2)) off the arc. Two
    // chords for the quarter are about 0.003 off, three about 0.0014, four about 0.0008, so at
    // least four equal chords are needed. A sampling step tied to the size of the whole loop would
    // be too coarse here.
    constexpr double kMostOffArc = 0.001;
    constexpr double kInCorner = 1e-9;
    const CVertex centre(5.96, 1.36, 0.0);
    EntityFile file(Data("brep-fillet.igs"));
    std::unique_ptr<CGeo> geo = file.Geometry(23);
    const auto* face = dynamic_cast<const CSurface*>(geo.get());
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->GetTrimLoopCount(), 1);
    const CVertexArray& loop = *face->GetTrimLoop(0);
    auto inCorner = [&](const CVertex& p) {
        // The arc fills the quadrant above and to the right of its centre. Its ends lie exactly on
        // the quadrant's borders, at (6, 1.36) and (5.96, 1.4), and the small allowance keeps
        // rounding from excluding them.
        return p.x >= centre.x - kInCorner && p.y >= centre.y - kInCorner;
    };
    int chords = 0;
    for (INT_PTR k = 1; k < loop.GetSize(); ++k) {
        const CVertex a = face->PointAt(loop[k - 1].x, loop[k - 1].y);
        const CVertex b = face->PointAt(loop[k].x, loop[k].y);
        // Only chords with both ends on the arc are measured; those of the straight sides have
        // middles far from the circle and say nothing about the sampling.
        if (!inCorner(a) || !inCorner(b))
            continue;
        ++chords;
        const CVertex middle((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
        // The middle of a chord is its point farthest from the arc, so checking it bounds the
        // whole chord.
        EXPECT_LE(kRadius - PointDistance(middle, centre), kMostOffArc) << "chord " << k;
    }
    // Without this the test would pass on a loop that cuts the corner off and has no chord in it.
    EXPECT_GT(chords, 0);
}

TEST_F(IgesEntityTest, PlaneFaceWithParameterCurvesIsBoundedByItsEdges)
{
    // The loop's parameter-space line runs from angle 0 to 360: the planar
    // patch is fitted round the circle of its edge instead.
    EntityFile file(Data("brep-cylinder.igs"));
    std::unique_ptr<CGeo> planar = file.Geometry(35);
    ASSERT_NE(dynamic_cast<const CSurface*>(planar.get()), nullptr);
    EXPECT_EQ(planar->GetName(), CString("Plane3D"));
    // The edge is a circle of radius 2 at height 5, so the patch must reach from -2 to 2 in both
    // directions. A patch fitted to the parameter-space line would be 360 long.
    ExpectBox(planar->GetBoundingBox(), CBox3D(-2, 2, -2, 2, 5, 5));
}
