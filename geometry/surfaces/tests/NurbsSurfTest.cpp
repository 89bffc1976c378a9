// NURBS surfaces: construction, the Bezier form and the NURBS form of
// Bezier surfaces.
#include <gtest/gtest.h>

#include "BezierFixtures.h"
#include "NurbsFixtures.h"
#include "geometry/core/CDoubleArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <memory>
#include <string>

using namespace nurbs_test;

// --------------------------------------------------------------- construction

TEST(NurbsSurface, WeightsWithinTheUnitToleranceGiveAPolynomialSurface)
{
    // The weights alternate between 1 + 1e-7 and 1 - 1e-7, so none is exactly 1. They still count
    // as unit weights: no weight net is stored, and GetWeight has to answer exactly 1.0 without
    // one.
    const auto s = MakeSurface(2, 2, 3, 3, WavyNet, [](int i, int j) { return (i + j) % 2 ? 1.0 + 1e-7 : 1.0 - 1e-7; });
    EXPECT_EQ(s->m_Rational, 0);
    EXPECT_EQ(s->m_ppWeights, nullptr);
    EXPECT_EQ(s->GetWeight(1, 1), 1.0);
    const auto r = MakeSurface(2, 2, 3, 3, WavyNet, VaryingWeight);
    EXPECT_EQ(r->m_Rational, 1);
    EXPECT_EQ(r->GetWeight(1, 2), VaryingWeight(1, 2));
}

TEST(NurbsSurface, BicubicKnotCountsAndOrders)
{
    const auto s = MakeSurface(4, 3, 4, 4);
    // With clamped knots a direction has spans + order - 1 points and points + order knots: in u 4
    // + 3 = 7 points and 7 + 4 = 11 knots, in v 6 points and 10 knots.
    EXPECT_EQ(s->GetKnotCountU(), 11);
    EXPECT_EQ(s->GetKnotCountV(), 10);
    EXPECT_EQ(s->GetOrderU(), 4);
    EXPECT_EQ(s->GetOrderV(), 4);
    EXPECT_EQ(s->m_PatchCount, 12);
    EXPECT_EQ(s->GetPointCountU(), 7);
    EXPECT_EQ(s->GetPointCountV(), 6);
    EXPECT_EQ(s->IsNurbsSurf(), 1);
    EXPECT_EQ(s->GetTrimKind(), TRIM_RECTANGLE);
}

TEST(NurbsSurface, CopyAndAssignmentCopyTheNets)
{
    const auto s = MakeSurface(3, 2, 4, 3, WavyNet, VaryingWeight);
    s->m_Flag1 = 7;
    s->m_Flag2 = 9;
    const CNurbsSurf copy(*s);
    ExpectSameSurface(copy, *s);
    CNurbsSurf assigned;
    // The target first holds a 2 x 2 net without weights, so the next assignment has to replace it
    // with a net of another size (6 x 4) and add a weight net.
    assigned = *MakeSurface(1, 1, 2, 2);
    assigned = copy;
    ExpectSameSurface(assigned, *s);
    // CopyGeo hands back a base pointer that the caller owns. The dynamic_cast check has to stop
    // the test before the static_cast below relies on the type.
    const std::unique_ptr<CGeo> viaCopyGeo(CopyGeo(*s));
    ASSERT_NE(dynamic_cast<CNurbsSurf*>(viaCopyGeo.get()), nullptr);
    ExpectSameSurface(*static_cast<CNurbsSurf*>(viaCopyGeo.get()), *s);
}

TEST(NurbsSurface, NurbsFormOfTwoCubicBezierPatchesKeepsTheNet)
{
    const auto bezier = bezier_test::Grid(2, 1, 4, 4);
    const std::unique_ptr<CGeo> g(bezier->ToNurbs());
    const auto* s = dynamic_cast<const CNurbsSurf*>(g.get());
    ASSERT_NE(s, nullptr);
    // Two patches give four spans, 7 points less the degree 3. Keeping the Bezier net makes the
    // joint a triple knot, so two of the four spans have zero length.
    EXPECT_EQ(s->m_nU, 4);
    EXPECT_EQ(s->m_nV, 1);
    EXPECT_EQ(s->GetOrderU(), 4);
    EXPECT_EQ(s->GetOrderV(), 4);
    ASSERT_EQ(s->GetPointCountU(), 7);
    ASSERT_EQ(s->GetPointCountV(), 4);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 7; ++i) {
            // Neighbouring patches share their border column, so patch 1 starts at column 3: i = 3
            // reads its local column 0, and i = 5 its local column 2.
            const int patch = i < 3 ? 0 : 1;
            EXPECT_EQ(s->GetControlPoint(i, j), bezier->GetControlPoint(patch, i - 3 * patch, j)) << i << ", " << j;
        }
    EXPECT_LT(GridDistance(*s, *bezier), 1e-12);
}

TEST(NurbsSurface, NurbsFormRaisesPatchesOfLowerDegree)
{
    // The two lambdas give the order per patch column and per patch row: 2 and 4 in u, 3 and 2 in
    // v. The NURBS form has one order per direction, so it takes the larger, 4 and 3.
    const auto record = bezier_test::Record(
        2, 2, [](int iu, int) { return iu == 0 ? 2 : 4; }, [](int, int iv) { return iv == 0 ? 3 : 2; },
        bezier_test::Wavy);
    const CBezSurf bezier(*record);
    const CNurbsSurf s(bezier);
    EXPECT_EQ(s.GetOrderU(), 4);
    EXPECT_EQ(s.GetOrderV(), 3);
    EXPECT_LT(GridDistance(s, bezier), 1e-12);
}

TEST(NurbsSurface, BezierSurfaceOfDegree16HasNoNurbsForm)
{
    // The last two arguments are orders, so 17 means degree 16. Exceeding the limit in one
    // direction is enough to get null, while order 16 in both still converts.
    EXPECT_EQ(std::unique_ptr<CGeo>(bezier_test::Grid(1, 1, 17, 2)->ToNurbs()), nullptr);
    EXPECT_EQ(std::unique_ptr<CGeo>(bezier_test::Grid(1, 1, 2, 17)->ToNurbs()), nullptr);
    EXPECT_NE(std::unique_ptr<CGeo>(bezier_test::Grid(1, 1, 16, 16)->ToNurbs()), nullptr);
}

// ---------------------------------------------------------------- Bezier form

TEST(NurbsSurfaceBezierForm, PolynomialBicubicGivesOnePatchPerSpanPair)
{
    const auto s = MakeSurface(3, 2, 4, 4);
    const std::unique_ptr<CGeo> g(s->ToBezier(0.01));
    const auto* b = dynamic_cast<const CBezSurf*>(g.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nU, 3);
    EXPECT_EQ(b->m_nV, 2);
    for (int i = 0; i < b->m_PatchCount; ++i) {
        EXPECT_EQ(b->GetPatch(i)->GetDegreeU(), 3);
        EXPECT_EQ(b->GetPatch(i)->GetDegreeV(), 3);
    }
    // The bound is far below the 0.01 passed to ToBezier: a polynomial surface converts exactly,
    // up to rounding, so the tolerance must not show in the result.
    EXPECT_LT(GridDistance(*s, *b, 20), 1e-9);
    EXPECT_EQ(b->m_Name, s->m_Name);
    // The constructor from a NURBS surface builds the same surface.
    const CBezSurf built(*s, 0.01);
    EXPECT_EQ(built.m_PatchCount, 6);
    EXPECT_LT(GridDistance(built, *b, 20), 1e-12);
}

TEST(NurbsSurfaceBezierForm, RationalQuarterTurnMeetsTheTolerance)
{
    const auto s = QuarterTurn();
    ASSERT_EQ(s->m_Rational, 1);
    constexpr double tol = 1e-3;
    const std::unique_ptr<CGeo> g(s->ToBezier(tol));
    const auto* b = dynamic_cast<const CBezSurf*>(g.get());
    ASSERT_NE(b, nullptr);
    // Split in u (along the arc) only, at most 5 passes: fewer than 2^5 spans.
    EXPECT_GT(b->m_nU, 1);
    EXPECT_LE(b->m_nU, 32);
    EXPECT_EQ(b->m_nV, 1);
    // The tested points: the middles of the spans along the v breakpoints.
    for (int i = 0; i < b->m_nU; ++i)
        for (const double v : {0.0, 1.0}) {
            const double u = b->m_KnotsU.GetSpanMid(i);
            EXPECT_LE(PointDistance(s->PointAt(u, v), b->PointAt(u, v)), tol) << u << ", " << v;
        }
    // The tolerance is held at the tested points only. Between them the deviation may be somewhat
    // larger, hence the factor 2 on this denser grid.
    EXPECT_LT(GridDistance(*s, *b, 40), 2 * tol);
}

TEST(NurbsSurface, ArrayConstructorTakesTheRowsOfTheNet)
{
    // Two spans of order 3 and one of order 2 give 4 x 2 points, which is why the loops below
    // build two rows of four.
    const auto s = MakeSurface(2, 1, 3, 2, WavyNet, VaryingWeight);
    const std::vector<double> ku = ClampedKnots(2, 3);
    const std::vector<double> kv = ClampedKnots(1, 2);
    CDoubleArray knotsU;
    CDoubleArray knotsV;
    for (const double k : ku)
        knotsU.Add(k);
    for (const double k : kv)
        knotsV.Add(k);
    CObArray rows;
    std::vector<std::vector<double>> weights(2);
    std::vector<double*> weightRows;
    for (int j = 0; j < 2; ++j) {
        auto* row = new CVertexArray;
        for (int i = 0; i < 4; ++i) {
            row->Add(WavyNet(i, j));
            weights[j].push_back(VaryingWeight(i, j));
        }
        rows.Add(row);
        // The pointer is taken only once the row is full, because push_back may move the vector's
        // storage and leave an earlier pointer dangling.
        weightRows.push_back(weights[j].data());
    }
    const CNurbsSurf t(3, 2, knotsU, knotsV, weightRows.data(), rows, nullptr, CString("Nurbssurf"));
    ExpectSameSurface(t, *s);
    // CObArray does not delete its elements, so the rows allocated above are freed here, after the
    // comparison.
    for (INT_PTR j = 0; j < rows.GetSize(); ++j)
        delete rows[j];
    const CObArray none;
    EXPECT_THROW(CNurbsSurf(3, 2, knotsU, knotsV, nullptr, none, nullptr, CString()), CInvalidArgException);
}

TEST(NurbsSurface, NetBoxTransformAndNetCopies)
{
    auto s = MakeSurface(2, 2, 3, 3, WavyNet, VaryingWeight);
    CBox3D net;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            net.Extend(WavyNet(i, j));
    const CBox3D box = s->GetBoundingBox();
    // The box is that of the control points, not a tight one around the surface, so the values
    // match the net exactly.
    EXPECT_EQ(box.xmin, net.xmin);
    EXPECT_EQ(box.ymin, net.ymin);
    EXPECT_EQ(box.zmin, net.zmin);
    EXPECT_EQ(box.xmax, net.xmax);
    EXPECT_EQ(box.ymax, net.ymax);
    EXPECT_EQ(box.zmax, net.zmax);

    const CEdge through(CVertex(1.0, 1.0, -5.0), CVertex(1.0, 1.0, 5.0));
    const CEdge beside(CVertex(-9.0, -9.0, -5.0), CVertex(-9.0, -9.0, 5.0));
    EXPECT_EQ(s->Intersects(through), 1);
    EXPECT_EQ(s->Intersects(beside), 0);

    const CVertex before = s->PointAt(1.3, 0.7);
    CTransMatrix m;
    m.ApplyTranslation(CVektor(1.0, -2.0, 0.5));
    s->Transform(m);
    // The rational basis functions sum to one, so moving the control points by a vector moves each
    // surface point by the same vector, and the weights stay as they were.
    ExpectNear(s->PointAt(1.3, 0.7), before + CVektor(1.0, -2.0, 0.5), 1e-12);
    EXPECT_EQ(s->GetWeight(2, 1), VaryingWeight(2, 1));

    CVertex** points = s->NewControlNet();
    double** weights = s->NewWeightNet();
    // The copied nets are indexed row first, [j][i], the reverse of GetControlPoint(i, j). The
    // caller frees them with FreeRowArray.
    EXPECT_EQ(points[3][1], s->GetControlPoint(1, 3));
    EXPECT_EQ(weights[3][1], s->GetWeight(1, 3));
    FreeRowArray(points);
    FreeRowArray(weights);
    EXPECT_EQ(MakeSurface(1, 1, 2, 2)->NewWeightNet(), nullptr);
}

TEST(NurbsSurface, HiddenSurfaceKeepsItsCutSeries)
{
    auto s = MakeSurface(2, 2, 3, 3);
    auto series = std::make_unique<CCutSeries>();
    // The raw pointer is taken before the move empties series. Comparing addresses at the end
    // shows that CutByPlanes left the old series in place instead of building a new one for the
    // hidden surface.
    const CCutSeries* kept = series.get();
    s->m_pCutSeries = std::move(series);
    s->m_Visible = 0;
    CVertexArray planes;
    planes.Add(CVertex(1.0, 0.0, 0.0));
    s->CutByPlanes(planes, CVektor(1.0, 0.0, 0.0));
    EXPECT_EQ(s->m_pCutSeries.get(), kept);
}
