// NURBS surfaces: knot insertion, clamping, the seam, reversal, snapping and
// the separation of coincident control points.
#include <gtest/gtest.h>

#include "NurbsFixtures.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CVertexArray.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace nurbs_test;

namespace {


// The points are added in the given order and the loop is not closed here. A caller who wants a
// closed loop repeats the first point at the end.
std::unique_ptr<CVertexArray> Loop(std::initializer_list<CVertex> points)
{
    auto loop = std::make_unique<CVertexArray>();
    for (const CVertex& p : points)
        loop->Add(p);
    return loop;
}

} // namespace

TEST(NurbsSurfaceEdit, KnotInsertionKeepsTheSurface)
{
    // The breakpoints are 0, 1.1, 2.4, 3.9 in u and 0, 1.1, 2.4 in v. So 0.7 and 2.2 fall inside u
    // spans, 0.5 falls inside a v span, and 1.1 hits an inner v breakpoint.
    const auto s = MakeSurface(3, 2, 4, 3, WavyNet, VaryingWeight);
    const struct {
        const char* name;
        int direction;
        double x;
        int r;
    } cases[] = {{"u once", 1, 0.7, 1}, {"u twice", 1, 2.2, 2}, {"v once", 2, 0.5, 1}, {"v on a breakpoint", 2, 1.1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNurbsSurf t(*s);
        EXPECT_EQ(t.InsertKnots(&c.x, &c.r, 1, c.direction), 1);
        // The span count grows by the multiplicity inserted, even where both knots share one
        // value: "u twice" takes nU from 3 to 5. Spans of zero length are therefore counted, and
        // the patch count follows them.
        EXPECT_EQ(t.m_nU, s->m_nU + (c.direction == 1 ? c.r : 0));
        EXPECT_EQ(t.m_nV, s->m_nV + (c.direction == 1 ? 0 : c.r));
        EXPECT_EQ(t.m_PatchCount, t.m_nU * t.m_nV);
        // An existing knot adds to the result: 1.1 in v goes from multiplicity 1 to 2.
        EXPECT_EQ((c.direction == 1 ? t.m_KnotsU : t.m_KnotsV).GetMultiplicity(c.x),
                  (c.direction == 1 ? s->m_KnotsU : s->m_KnotsV).GetMultiplicity(c.x) + c.r);
        // Points are compared at equal parameters, so the insertion must keep the parametrization
        // as well as the shape.
        EXPECT_LT(GridDistance(*s, t), 1e-12);
    }
    CNurbsSurf t(*s);
    const double x = 0.7;
    // A negative multiplicity inserts nothing. The call returns 0 and the surface must stay
    // identical to the last bit.
    const int none = -2;
    EXPECT_EQ(t.InsertKnots(&x, &none, 1, 1), 0);
    ExpectSameSurface(t, *s);
}

TEST(NurbsSurfaceEdit, ClampingAClampedSurfaceChangesNothing)
{
    // The comparison below is exact. Multiplying points by such uneven weights and dividing again
    // could change a last bit, so ClampEnds has to leave a clamped net untouched instead of
    // recomputing it.
    const auto s = MakeSurface(3, 2, 4, 3, WavyNet, [](int i, int j) { return (i + j) % 2 ? 1.0 + 1e-7 : 1.3; });
    CNurbsSurf t(*s);
    t.ClampEnds();
    ExpectSameSurface(t, *s);
}

TEST(NurbsSurfaceEdit, ClampingAnOpenSurfaceKeepsItsShape)
{
    // Uniform unclamped knots 0 .. 7 of order 3 in u.
    const double ku[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const double kv[4] = {0, 0, 1, 1};
    std::vector<std::vector<double>> rows(2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 5; ++i) {
            const CVertex p = WavyNet(i, j);
            rows[j].insert(rows[j].end(), {p.x, p.y, p.z});
        }
    const double* r[2] = {rows[0].data(), rows[1].data()};
    // Three spans of order 3 need 3 + 3 - 1 = 5 points in a row and 8 knots. The surface is
    // defined from the third knot to the third from the end, that is for u from 2 to 5.
    const CNurbsSurf s(3, 1, 3, 2, ku, kv, nullptr, r, nullptr, CString("Open"));
    CNurbsSurf t(s);
    t.ClampEnds();
    EXPECT_EQ(t.m_nU, s.m_nU);
    EXPECT_EQ(t.GetPointCountU(), s.GetPointCountU());
    // Full clamping means multiplicity equal to the order, here 3, at both ends of the range. The
    // point count stays at 5, so the outer knots are replaced and none are added.
    EXPECT_EQ(t.m_KnotsU.GetMultiplicity(2.0), 3);
    EXPECT_EQ(t.m_KnotsU.GetMultiplicity(5.0), 3);
    EXPECT_LT(GridDistance(s, t), 1e-12);
    // A clamped net starts and ends in the surface's corners.
    ExpectNear(t.GetControlPoint(0, 0), s.PointAt(2.0, 0.0), 1e-12);
    ExpectNear(t.GetControlPoint(4, 1), s.PointAt(5.0, 1.0), 1e-12);
}

TEST(NurbsSurfaceEdit, SeamAtABreakpointOfFullMultiplicityOnlyRotatesTheRows)
{
    const auto s = Revolved(CVertex(2.0, 0.0, 0.0), CVertex(3.0, 0.0, 2.0), TWO_PI, 1);
    ASSERT_EQ(s->m_ClosedU, 1);
    const int mu = s->GetPointCountU();
    CNurbsSurf t(*s);
    const double x = 0.5 * PI;
    // The quarter arcs meet at this angle, where the knot already has the multiplicity that splits
    // the arc. Moving the seam here needs no new knots, which is why the counts must not change.
    t.InsertKnotU(x);
    ASSERT_EQ(t.GetPointCountU(), mu);
    ASSERT_EQ(t.m_nU, s->m_nU);
    // The point of the arc at 90 degrees (index 2) starts every row.
    for (int j = 0; j < s->GetPointCountV(); ++j)
        for (int i = 0; i < mu; ++i) {
            // The first and last points of a closed row coincide, so one of them is dropped when
            // the row wraps and the new start is repeated at the end. For a row of nine points the
            // sources are 2 to 8, then 1 and 2.
            const int from = i < mu - 2 ? i + 2 : i - (mu - 2) + 1;
            EXPECT_EQ(t.GetControlPoint(i, j), s->GetControlPoint(from, j)) << i << ", " << j;
            EXPECT_EQ(t.GetWeight(i, j), s->GetWeight(from, j)) << i << ", " << j;
        }
    EXPECT_NEAR(t.m_KnotsU.GetStartParam(), x, 1e-15);
    EXPECT_NEAR(t.m_KnotsU.GetEndParam(), x + TWO_PI, 1e-12);
    EXPECT_EQ(t.m_ClosedU, 1);
    // The rectangle loop follows the knots.
    const CBox3D loop = t.m_pTrimLoops->GetBox();
    EXPECT_NEAR(loop.xmin, x, 1e-12);
    EXPECT_NEAR(loop.xmax, x + TWO_PI, 1e-12);
    EXPECT_NEAR(loop.ymin, 0.0, 1e-15);
    EXPECT_NEAR(loop.ymax, 1.0, 1e-15);
    // The same points, at parameters moved by the seam.
    for (const double u : {0.6 * PI, 1.3 * PI, 1.9 * PI})
        ExpectNear(t.PointAt(u, 0.4), s->PointAt(u, 0.4), 1e-12);
    // The angle 0.2 pi lies before the new seam, so it is now reached one full turn later.
    ExpectNear(t.PointAt(2.2 * PI, 0.4), s->PointAt(0.2 * PI, 0.4), 1e-12);
    // An open surface and a seam at the end are left alone.
    CNurbsSurf open(*MakeSurface(3, 2, 3, 3));
    const CNurbsSurf before(open);
    open.InsertKnotU(1.0);
    ExpectSameSurface(open, before);
    CNurbsSurf end(*s);
    end.InsertKnotU(TWO_PI);
    ExpectSameSurface(end, *s);
}

TEST(NurbsSurfaceEdit, SeamInVRotatesTheRows)
{
    const auto s = Revolved(CVertex(2.0, 0.0, 0.0), CVertex(3.0, 0.0, 2.0), TWO_PI, 2);
    ASSERT_EQ(s->m_ClosedV, 1);
    CNurbsSurf t(*s);
    t.InsertKnotV(PI);
    const int mv = s->GetPointCountV();
    for (int j = 0; j < mv; ++j) {
        // Half a turn is two quarter arcs of two points each, so row 4 becomes the first. With
        // nine rows the sources are 4 to 8, then 1 to 4. Row 0 is skipped because it repeats row
        // 8.
        const int from = j < mv - 4 ? j + 4 : j - (mv - 4) + 1;
        EXPECT_EQ(t.GetControlPoint(1, j), s->GetControlPoint(1, from)) << j;
    }
    ExpectNear(t.PointAt(0.3, 1.5 * PI), s->PointAt(0.3, 1.5 * PI), 1e-12);
}

TEST(NurbsSurfaceEdit, ReversingTwiceRestoresNetKnotsAndLoops)
{
    for (const bool inU : {true, false}) {
        SCOPED_TRACE(inU ? "u" : "v");
        const auto s = MakeSurface(3, 2, 4, 3, WavyNet, VaryingWeight);
        // This triangle runs counter-clockwise and repeats its first point to close. Its lack of
        // symmetry makes a mirroring that goes wrong visible.
        const auto loop = Loop({CVertex(0.5, 0.3, 0), CVertex(2.5, 0.4, 0), CVertex(2.0, 1.8, 0), CVertex(0.5, 0.3, 0)});
        s->SetOuterTrimLoop(loop.get());
        const CNurbsSurf original(*s);
        CNurbsSurf t(*s);
        inU ? t.ReverseU() : t.ReverseV();
        // Once: the same surface with the direction mirrored, the loop kept
        // counter-clockwise.
        const CBox2D r = s->GetKnotBounds();
        const double u = r.xmin + 0.3 * (r.xmax - r.xmin);
        const double v = r.ymin + 0.8 * (r.ymax - r.ymin);
        // Reversal maps a parameter to the sum of the range ends minus itself. In u the range is 0
        // to 3.9, so 1.17 is found again at 2.73.
        const double mu = inU ? r.xmin + r.xmax - u : u;
        const double mv = inU ? v : r.ymin + r.ymax - v;
        ExpectNear(t.PointAt(mu, mv), s->PointAt(u, v), 1e-12);
        // Mirroring one parameter turns a loop clockwise. A positive area after a single reversal
        // shows that the order of its points was reversed too.
        EXPECT_GT(t.GetTrimLoop(0)->AreaXY(), 0.0);
        inU ? t.ReverseU() : t.ReverseV();
        for (int j = 0; j < t.GetPointCountV(); ++j)
            for (int i = 0; i < t.GetPointCountU(); ++i) {
                // Reversal just reorders points and weights, so two of them must restore these
                // exactly. Knots and loop points are mirrored by arithmetic and may differ by
                // rounding.
                EXPECT_EQ(t.GetControlPoint(i, j), original.GetControlPoint(i, j));
                EXPECT_EQ(t.GetWeight(i, j), original.GetWeight(i, j));
            }
        for (int i = 0; i < t.GetKnotCountU(); ++i)
            EXPECT_NEAR(t.m_KnotsU.GetKnot(i), original.m_KnotsU.GetKnot(i), 1e-14);
        for (int i = 0; i < t.GetKnotCountV(); ++i)
            EXPECT_NEAR(t.m_KnotsV.GetKnot(i), original.m_KnotsV.GetKnot(i), 1e-14);
        const CVertexArray& a = *t.GetTrimLoop(0);
        const CVertexArray& b = *original.GetTrimLoop(0);
        ASSERT_EQ(a.GetSize(), b.GetSize());
        // The comparison goes index by index, so the loop must also get back its original starting
        // point.
        for (INT_PTR i = 0; i < a.GetSize(); ++i)
            ExpectNear(a[i], b[i], 1e-14);
    }
}

TEST(NurbsSurfaceEdit, SnappingMovesOneSideOntoThePlane)
{
    const auto s = MakeSurface(2, 2, 3, 3);
    const struct {
        const char* name;
        int side;
        bool row;  // the side is a row (v side) or a column (u side)
        int index; // that row or column, -1 for the last
    } cases[] = {{"u end", SIDE_U_END, false, -1},
                 {"u start", SIDE_U_START, false, 0},
                 {"v end", SIDE_V_END, true, -1},
                 {"v start", SIDE_V_START, true, 0}};
    // The normal has unit length, so the dot product in the check below is a signed distance. The
    // plane is tilted against all three axes, which makes the points of a side move by different
    // amounts.
    const CPlane plane(CVertex(1.5, 1.0, 0.2), Normalize(CVektor(0.3, 0.2, 1.0)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNurbsSurf t(*s);
        t.SnapEdgeToPlane(&plane, c.side);
        const int count = c.row ? t.GetPointCountU() : t.GetPointCountV();
        const int line = c.index >= 0 ? 0 : (c.row ? t.GetPointCountV() : t.GetPointCountU()) - 1;
        const int inner = line == 0 ? 1 : line - 1;
        for (int k = 0; k < count; ++k) {
            const CVertex p = c.row ? t.GetControlPoint(k, line) : t.GetControlPoint(line, k);
            const CVertex q = c.row ? s->GetControlPoint(k, inner) : s->GetControlPoint(inner, k);
            const CVertex old = c.row ? s->GetControlPoint(k, line) : s->GetControlPoint(line, k);
            EXPECT_NEAR(DotProduct(p - plane.m_Point, plane.m_Normal), 0.0, 1e-12);
            // On the line through the old point and its inner neighbour.
            EXPECT_LT(VectorLength(CrossProduct(p - q, old - q)), 1e-12);
        }
    }
}

TEST(NurbsSurfaceEdit, CheckControlNetSeparatesAPoleRow)
{
    // Row 0 collapses into one point; row 1 runs along x.
    const auto s = MakeSurface(3, 2, 3, 3, [](int i, int j) {
        return j == 0 ? CVertex(0.0, 0.0, 0.0) : CVertex(i - 2.0, j, 0.1 * j * j);
    });
    const CNurbsSurf before(*s);
    // The result is 1 both here, where points move, and for the spread net below, where none do.
    // It does not tell whether the net was changed.
    EXPECT_EQ(s->CheckControlNet(), 1);
    const int mu = s->GetPointCountU();
    const int c = mu / 2;
    for (int i = 0; i < mu; ++i)
        ExpectNear(s->GetControlPoint(i, 0), CVertex(0.001 * (i - c), 0.0, 0.0), 1e-15, std::to_string(i));
    for (int j = 1; j < s->GetPointCountV(); ++j)
        for (int i = 0; i < mu; ++i)
            EXPECT_EQ(s->GetControlPoint(i, j), before.GetControlPoint(i, j));

    const auto spread = MakeSurface(3, 2, 3, 3);
    const CNurbsSurf kept(*spread);
    EXPECT_EQ(spread->CheckControlNet(), 1);
    ExpectSameSurface(*spread, kept);
}
