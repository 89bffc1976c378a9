// Area formulas of the groove shapes, the square relations, the diamond,
// lens and oval solvers, the shapes' default dimensions and the sizing of
// a finished product from dialog inputs.
#include <gtest/gtest.h>

#include "AreaFormulas.h"
#include "CQuerschnitt.h"
#include "geometry/core/GeoConst.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Absolute tolerance for closed formulas. Results of iterative solvers and expected values rounded
// to three decimals get wider ones at their checks.
constexpr double kAreaFormulasTol = 1e-9;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(AreaFormulas, ClosedFormsMatchTheirReferenceValues)
{
    struct Case {
        const char* name;
        double value;
        double expected;
        double tol;
    };
    // The lens 20 x 40 has a half width of 20 and a half height of 10, so its arc radius is (400 +
    // 100) / 20 = 25. The oval joins arcs of radius 30 and 5: their centres lie 15 and 20 from the
    // middle on the two axes, and sqrt(225 + 400) = 25 = 30 - 5 makes the arcs touch smoothly. The
    // near-circle oval counts as a circle of the mean diameter, 10.00000025.
    const std::vector<Case> cases = {
        {"flanked circle without flank", FlankedCircleArea(10.0, 0.0), PI * 25.0, kAreaFormulasTol},
        {"flanked circle, negative angle", FlankedCircleArea(10.0, -0.3), PI * 25.0, kAreaFormulasTol},
        {"flanked circle with flank", FlankedCircleArea(10.0, 0.1),
         (PI + 2.0 * (std::tan(0.1) - 0.1)) * 25.0, kAreaFormulasTol},
        {"flanked diameter inverts", FlankedCircleDiameter(FlankedCircleArea(12.0, 0.2), 0.2), 12.0, kAreaFormulasTol},
        {"lens arc radius", LensArcRadius(20.0, 40.0), 25.0, kAreaFormulasTol},
        {"near-circle oval", OvalArea(10.0, 10.0000005), PI * 10.00000025 * 10.00000025 / 4.0, kAreaFormulasTol},
        {"oval 20 x 40", OvalArea(20.0, 40.0), 604.667, 1e-3},
        {"oval 40 x 20", OvalArea(40.0, 20.0), 604.667, 1e-3},
        {"oval from its radii", OvalAreaFromRadii(20.0, 10.0, 5.0, 30.0), OvalArea(20.0, 40.0), kAreaFormulasTol},
        {"lens 20 x 40", LensArea(20.0, 40.0, 0.0), 559.119, 1e-3},
        {"lens order", LensArea(20.0, 10.0, 0.0), LensArea(10.0, 20.0, 0.0), kAreaFormulasTol},
        // A square diamond with sharp corners is half the product of its
        // diagonals.
        {"sharp diamond", DiamondArea(10.0, 10.0, 0.0, 0.0), 50.0, kAreaFormulasTol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.value, c.expected, c.tol);
    }
    // The roll gap cuts the lens's tips.
    EXPECT_LT(LensArea(20.0, 40.0, 2.0), LensArea(20.0, 40.0, 0.0));
}

// The numbers follow from the area factor: the side is sqrt(1000 / 0.9816825) = 31.916, and the
// radius is sqrt((31.916 * 31.916 - 1000) / (4 - PI)) = 4.662. The diagonal over the rounded
// corners is 31.916 * sqrt(2) - 2 * 4.662 * (sqrt(2) - 1) = 41.274.
TEST(AreaFormulas, PlainSquareOfArea1000)
{
    const CQuadrat square;
    EXPECT_DOUBLE_EQ(square.GetStockAreaFactor(), 0.9816825);
    EXPECT_NEAR(square.SideForArea(1000.0, 0), 31.916, 1e-3);
    EXPECT_NEAR(square.CornerRadiusForArea(1000.0), 4.662, 1e-3);
    EXPECT_NEAR(square.SizeForArea(1000.0, 0), 41.274, 1e-3);
    // The corner radius of the area gives the stock's factor back.
    const double side = square.SideForArea(1000.0, 0);
    const double r = square.CornerRadiusForArea(1000.0);
    // Rounding the four corners of a square takes (4 - PI) * r * r from side * side, here about
    // 18.66.
    EXPECT_NEAR(side * side - (4.0 - PI) * r * r, 1000.0, 1e-6);
}

// Area, side and diagonal are each computed from one another and back, so a change to one relation
// without its inverse shows up here. The plain section runs twice, as convex is an argument of the
// calls and not a state of the section.
TEST(AreaFormulas, SquareRelationsRoundTrip)
{
    CQuadrat plain;
    CQuadrat fixedRadius;
    // The flag makes m_dDimension3 count as the corner radius; it then stays 3 whatever the area,
    // while the plain section's radius grows with the area.
    fixedRadius.m_bFixed3 = 1;
    fixedRadius.m_dDimension3 = 3.0;
    struct Case {
        const char* name;
        const CQuerschnitt* section;
        int convex;
    };
    const std::vector<Case> cases = {
        {"plain", &plain, 0}, {"fixed corner radius", &fixedRadius, 0}, {"convex", &plain, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const double area : {400.0, 1000.0, 6400.0}) {
            SCOPED_TRACE(area);
            const double diag = c.section->SizeForArea(area, c.convex);
            EXPECT_NEAR(c.section->AreaForDiagonal(diag, c.convex), area, 1e-4);
            const double side = c.section->SideForArea(area, c.convex);
            EXPECT_NEAR(c.section->AreaForSide(side, c.convex), area, 1e-4);
            EXPECT_NEAR(c.section->DiagonalForSide(c.section->SideForDiagonal(diag, c.convex), c.convex), diag, 1e-5);
            // Even with its corners rounded off the diagonal stays longer than the side: 41.274
            // against 31.916 for the plain square of area 1000.
            EXPECT_GT(diag, side);
        }
    }
    // The fixed radius takes the place of the stock's radius.
    EXPECT_NEAR(fixedRadius.AreaForSide(30.0, 0), 900.0 - 9.0 * (4.0 - PI), kAreaFormulasTol);
}

TEST(AreaFormulas, ConvexRadiiUseTheEmpiricalLines)
{
    const CQuadrat square;
    // Both radii are straight lines over the convex diagonal of the area, so the 1 matters: the
    // plain diagonal would give other radii.
    const double diag = square.SizeForArea(1000.0, 1);
    EXPECT_NEAR(square.ConvexSideRadius(1000.0), 0.8659072 * diag + 7.164087, kAreaFormulasTol);
    EXPECT_NEAR(square.ConvexCornerRadius(1000.0), 0.090927713 * diag + 1.101983, kAreaFormulasTol);
}

TEST(AreaFormulas, DiamondRadiiAndSolvers)
{
    const CRaute diamond;
    const double rc = diamond.CornerRadiusForArea(900.0);
    // At ratio 1 the diamond is a square, so its top and side corners both take the square's
    // corner radius.
    EXPECT_NEAR(diamond.DiamondTopCornerRadius(900.0, 1.0), rc, kAreaFormulasTol);
    EXPECT_NEAR(diamond.DiamondSideCornerRadius(900.0, 1.0), rc, kAreaFormulasTol);
    // Ratio 1: the fixed point is the rounded square with equal radii.
    const double a = diamond.SolveDiamondArea(40.0, 40.0);
    const double r = diamond.CornerRadiusForArea(a);
    EXPECT_NEAR(DiamondArea(40.0, 40.0, r, r), a, 1e-5);
    EXPECT_NEAR(a, diamond.AreaForDiagonal(40.0, 0), 1e-5);

    // Width below the square's diagonal: the diagonal.
    const double diag = diamond.SizeForArea(900.0, 0);
    // SolveForArea takes a width and returns a height. The square's diagonal for area 900 is about
    // 39.16, so a width of 38.16 would ask for a diamond higher than wide and yields the diagonal
    // instead. SolveForLargeArea takes the height, and its limit lies on the other side: a height
    // above the diagonal yields the diagonal.
    EXPECT_DOUBLE_EQ(diamond.SolveForArea(diag - 1.0, 900.0), diag);
    EXPECT_DOUBLE_EQ(diamond.SolveForLargeArea(diag + 1.0, 900.0), diag);
    // Otherwise the height gives the area back, and the width for it.
    const double h = diamond.SolveForArea(60.0, 900.0);
    const double ratio = 60.0 / h;
    EXPECT_NEAR(DiamondArea(60.0, h, diamond.DiamondTopCornerRadius(900.0, ratio),
                            diamond.DiamondSideCornerRadius(900.0, ratio)),
                900.0, 1e-3);
    // Feeding the height back returns the width of 60, so the two solvers are inverse to each
    // other in this range.
    EXPECT_NEAR(diamond.SolveForLargeArea(h, 900.0), 60.0, 1e-4);
    // The closed half height is that of the sharp diamond of the same area.
    EXPECT_GT(diamond.DiamondHalfHeight(900.0, 1.5), 0.0);
}

// The solvers get one size and the area and find the other size. The circle on the given size,
// here PI * 100 = 314.16, decides whether the answer is the smaller or the larger dimension.
TEST(AreaFormulas, LensAndOvalSolvers)
{
    const double area = 250.0; // below the circle of diameter 20
    // 250 is less than 314.16, so the 20 is the width and the result is a height below 20. It goes
    // in as the first argument of LensArea.
    const double lensHeight = SolveLensSizeForArea(20.0, area, 0.0);
    EXPECT_NEAR(LensArea(lensHeight, 20.0, 0.0), area, 1e-5);
    const double ovalHeight = SolveOvalSizeForArea(20.0, area);
    EXPECT_NEAR(OvalArea(ovalHeight, 20.0), area, 1e-5);
    EXPECT_LT(ovalHeight, 20.0);

    // Above the circle of diameter 20 the 20 is a height: a width comes back.
    const double large = 500.0;
    ASSERT_GT(large, PI * 100.0);
    // With 500 the result is the larger size and goes in second.
    const double lensWidth = SolveLensSizeForArea(20.0, large, 0.0);
    EXPECT_GT(lensWidth, 20.0);
    EXPECT_NEAR(LensArea(20.0, lensWidth, 0.0), large, 1e-4);
    EXPECT_DOUBLE_EQ(lensWidth, SolveLensSizeForLargeArea(20.0, large, 0.0));
    const double ovalWidth = SolveOvalSizeForArea(20.0, large);
    EXPECT_GT(ovalWidth, 20.0);
    EXPECT_NEAR(OvalArea(20.0, ovalWidth), large, 1e-4);
    // And the other way round.
    EXPECT_NEAR(SolveLensSizeForLargeArea(20.0, area, 0.0), lensHeight, kAreaFormulasTol);
    EXPECT_NEAR(SolveOvalSizeForLargeArea(20.0, area), ovalHeight, kAreaFormulasTol);
}

// Zero, negative and NaN inputs must come back as some finite number; which number is left open.
// The test also has to end: ordered comparisons with NaN are false, so a loop that waits for a
// difference to drop below a tolerance would run on without a limit on its steps.
TEST(AreaFormulas, SolversEndOnBadInput)
{
    const CRaute section;
    using Solver = std::function<double(double)>;
    // Most entries pass x as both size and area. The last two keep a usable width and spoil only
    // the area, which gets past a check that looks at the width alone. The lambdas that use
    // section hold it by reference, so it must outlive the list.
    const std::vector<std::pair<const char*, Solver>> solvers = {
        {"SolveLensSizeForArea", [](double x) { return SolveLensSizeForArea(x, x, 0.0); }},
        {"SolveLensSizeForLargeArea", [](double x) { return SolveLensSizeForLargeArea(x, x, 0.0); }},
        {"SolveOvalSizeForArea", [](double x) { return SolveOvalSizeForArea(x, x); }},
        {"SolveOvalSizeForLargeArea", [](double x) { return SolveOvalSizeForLargeArea(x, x); }},
        {"SizeForArea convex", [&](double x) { return section.SizeForArea(x, 1); }},
        {"DiagonalForSide convex", [&](double x) { return section.DiagonalForSide(x, 1); }},
        {"SolveDiamondArea", [&](double x) { return section.SolveDiamondArea(x, x); }},
        {"SolveForArea", [&](double x) { return section.SolveForArea(x, x); }},
        {"SolveForLargeArea", [&](double x) { return section.SolveForLargeArea(x, x); }},
        {"SolveForArea, good width", [&](double x) { return section.SolveForArea(50.0, x); }},
        {"SolveLensSizeForArea, good width", [](double x) { return SolveLensSizeForArea(20.0, x, 0.0); }},
    };
    for (const auto& [name, solve] : solvers) {
        for (const double x : {0.0, -5.0, kNaN}) {
            SCOPED_TRACE(testing::Message() << name << " with " << x);
            EXPECT_TRUE(std::isfinite(solve(x)));
        }
    }
}

TEST(AreaFormulas, ShapeDimensionsFollowTheArea)
{
    CQuadrat square(1000.0);
    EXPECT_NEAR(square.GetDimension1(), 4.662, 1e-3);
    EXPECT_DOUBLE_EQ(square.GetDimension2(), 0.0);
    EXPECT_DOUBLE_EQ(square.GetDimension3(), square.GetDimension1());
    // Setting the flag on an existing section is enough: the dimensions are worked out on request
    // from area and flags. The corner radius changes to the convex one, and dimension 2 goes from
    // 0 to the radius of the bulged sides.
    square.m_nFlags |= SECTION_CONVEX;
    EXPECT_DOUBLE_EQ(square.GetDimension1(), square.ConvexCornerRadius(1000.0));
    EXPECT_DOUBLE_EQ(square.GetDimension2(), square.ConvexSideRadius(1000.0));

    CFlach flat(1000.0);
    EXPECT_DOUBLE_EQ(flat.GetDimension1(), 0.0);
    EXPECT_DOUBLE_EQ(flat.GetDimension2(), flat.CornerRadiusForArea(1000.0));

    const CRechteck box(1000.0, 2.0);
    // The area scale is the height. The box takes half the square's corner radius, 4.662 / 2 =
    // 2.331, so h is sqrt((1000 + 4.665) / 2), about 22.41.
    const double h = box.GetAreaScale();
    const double c = box.CornerRadiusForArea(1000.0) / 2.0;
    EXPECT_NEAR(2.0 * h * h - (4.0 - PI) * c * c, 1000.0, 1e-6); // width 2h, corner radius c
    EXPECT_DOUBLE_EQ(box.GetDimension2(), box.CornerRadiusForArea(1000.0) / 2.0);

    // 559.119 is the area of the lens 20 x 40, so ratio 2 must lead back to height 20 and arc
    // radius 25. The area is rounded to three decimals, hence the wider tolerance than for the
    // oval below, whose area comes from OvalArea itself.
    const CLinse lens(559.119, 2.0);
    EXPECT_NEAR(lens.GetAreaScale(), 20.0, 1e-4);
    EXPECT_NEAR(lens.GetDimension1(), 25.0, 1e-4);
    EXPECT_NEAR(lens.GetDimension3(), 0.1, 1e-6); // no roll gap: h / 200

    const COval oval(OvalArea(20.0, 40.0), 2.0);
    EXPECT_NEAR(oval.GetAreaScale(), 20.0, 1e-9);
    // Dimension 1 is the radius of the long arcs and dimension 3 that of the ends, the same 30 and
    // 5 that OvalAreaFromRadii takes.
    EXPECT_NEAR(oval.GetDimension1(), 30.0, 1e-9);
    EXPECT_NEAR(oval.GetDimension3(), 5.0, 1e-9);

    const CRaute diamond(800.0, 1.5);
    const double dh = diamond.GetAreaScale();
    EXPECT_NEAR(diamond.SolveDiamondArea(dh, 1.5 * dh), 800.0, 1e-3);

    const CKreis round(PI * 100.0);
    // The dimension of a round is its radius, not its diameter: PI * 100 gives 10.
    EXPECT_NEAR(round.GetDimension1(), 10.0, 1e-9);
}

TEST(AreaFormulas, FinishedProductSizing)
{
    const CQuadrat section;
    // What i1 and i2 mean depends on mode and shape; ratio is width over height.
    struct Case {
        const char* name;
        int shape;
        int mode;
        double i1, i2;
        double area, ratio;
    };
    // Area mode takes i1 as the area and ignores i2, and a round does so in the area and height
    // mode too. A square reads i1 as its side, 0.9816825 * 900 = 883.514, and a flat in the area
    // and width mode as its diagonal. Lens, oval and box take width before height, or the area
    // before the known size. A box of height 0 gives area 0 and ratio 1 in place of a division by
    // zero.
    const std::vector<Case> cases = {
        {"area mode", SECTION_OVAL, SIZE_MODE_AREA, 700.0, 30.0, 700.0, 1.0},
        {"round diameter", SECTION_ROUND, SIZE_MODE_DIMENSIONS, 20.0, 0.0, PI * 100.0, 1.0},
        {"round other mode", SECTION_ROUND, SIZE_MODE_AREA_HEIGHT, 300.0, 5.0, 300.0, 1.0},
        {"square side", SECTION_SQUARE, SIZE_MODE_DIMENSIONS, 30.0, 0.0, 0.9816825 * 900.0, 1.0},
        {"flat diagonal", SECTION_FLAT, SIZE_MODE_AREA_WIDTH, section.SizeForArea(1000.0, 0), 0.0, 1000.0, 1.0},
        {"lens width, height", SECTION_LENS, SIZE_MODE_DIMENSIONS, 40.0, 20.0, 559.119, 2.0},
        {"oval width, height", SECTION_OVAL, SIZE_MODE_DIMENSIONS, 40.0, 20.0, 604.667, 2.0},
        {"oval area, width", SECTION_OVAL, SIZE_MODE_AREA_WIDTH, 604.667, 40.0, 604.667, 2.0},
        {"oval area, height", SECTION_OVAL, SIZE_MODE_AREA_HEIGHT, 604.667, 20.0, 604.667, 2.0},
        {"lens area, width", SECTION_LENS, SIZE_MODE_AREA_WIDTH, 559.119, 40.0, 559.119, 2.0},
        {"lens area, height", SECTION_LENS, SIZE_MODE_AREA_HEIGHT, 559.119, 20.0, 559.119, 2.0},
        {"box width, height", SECTION_BOX, SIZE_MODE_DIMENSIONS, 40.0, 20.0, 800.0, 2.0},
        {"box area, width", SECTION_BOX, SIZE_MODE_AREA_WIDTH, 800.0, 40.0, 800.0, 2.0},
        {"box area, height", SECTION_BOX, SIZE_MODE_AREA_HEIGHT, 800.0, 20.0, 800.0, 2.0},
        {"box zero height", SECTION_BOX, SIZE_MODE_DIMENSIONS, 40.0, 0.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same CQuadrat serves for the different shapes, so the shape argument and not the
        // type of the section selects the formulas.
        const SSectionSize size = SizeSectionFromInput(section, c.shape, c.mode, c.i1, c.i2);
        EXPECT_NEAR(size.area, c.area, 1e-3);
        EXPECT_NEAR(size.ratio, c.ratio, 1e-5);
    }
    // Diamond: the larger input is the width.
    const SSectionSize d1 = SizeSectionFromInput(section, SECTION_DIAMOND, SIZE_MODE_DIMENSIONS, 30.0, 45.0);
    EXPECT_NEAR(d1.area, section.SolveDiamondArea(30.0, 45.0), kAreaFormulasTol);
    EXPECT_NEAR(d1.ratio, 1.5, kAreaFormulasTol);
    // The area from the first sizing goes back in with one of the two sizes, and the ratio 45 / 30
    // = 1.5 must return from either side.
    const SSectionSize d2 = SizeSectionFromInput(section, SECTION_DIAMOND, SIZE_MODE_AREA_WIDTH, d1.area, 45.0);
    EXPECT_NEAR(d2.ratio, 1.5, 1e-4);
    const SSectionSize d3 = SizeSectionFromInput(section, SECTION_DIAMOND, SIZE_MODE_AREA_HEIGHT, d1.area, 30.0);
    EXPECT_NEAR(d3.ratio, 1.5, 1e-4);
    // A width below the square's diagonal is raised to it: ratio 1.
    const SSectionSize d4 = SizeSectionFromInput(section, SECTION_DIAMOND, SIZE_MODE_AREA_WIDTH, 900.0, 5.0);
    // The diagonal for area 900 is about 39.16, far above the width of 5, so width and height both
    // become the diagonal.
    EXPECT_NEAR(d4.ratio, 1.0, 1e-6);
}

} // namespace
