// Area formulas of the groove shapes and the solvers that size a shape from
// an area and one dimension.
//
// All routines are pure numeric functions on doubles. The square relations
// and the diamond routines that depend on the starting stock's area factor
// or on a user's corner radius are members of CQuerschnitt (CQuerschnitt.h).
//
// Every solver ends: bisections and the diamond fixed point stop at their
// tolerance or after AREA_SOLVER_MAX_STEPS steps with their last value; an
// area or dimension that is zero, negative or not finite gives 0.
#pragma once

class CKaliberplan;
class CQuerschnitt;

// Area of square stock over the square of its side (a square with the
// stock's rounded corners).
inline constexpr double STOCK_AREA_FACTOR_DEFAULT = 0.9816825;
// Absolute gap that ends the square and diamond bisections and the diamond
// fixed point.
inline constexpr double AREA_SOLVER_TOL = 1e-6;
// Relative gap that ends the lens and oval bisections.
inline constexpr double AREA_SOLVER_REL_TOL = 1e-8;
// Height and width of an oval closer than this make a circle.
inline constexpr double OVAL_CIRCLE_TOL = 1e-6;
// Upper bound of the steps of any solver.
inline constexpr int AREA_SOLVER_MAX_STEPS = 500;

// Empirical lines of the convex square: side radius and corner radius as
// functions of the diagonal x (slope, offset); the half-diagonal forms use
// twice the slope.
inline constexpr double CONVEX_SIDE_RADIUS_SLOPE = 0.8659072;
inline constexpr double CONVEX_SIDE_RADIUS_OFFSET = 7.164087;
inline constexpr double CONVEX_CORNER_RADIUS_SLOPE = 0.090927713;
inline constexpr double CONVEX_CORNER_RADIUS_OFFSET = 1.101983;
inline constexpr double CONVEX_SIDE_RADIUS_HALF_SLOPE = 1.7318144;
inline constexpr double CONVEX_CORNER_RADIUS_HALF_SLOPE = 0.181855426;

// Area of a circle of diameter d widened by two tangent flanks of angle a
// (no flank for a <= 0).
double FlankedCircleArea(double d, double a);
// The diameter of that shape for area A.
double FlankedCircleDiameter(double area, double a);
// Radius of the arc through a lens of height a and width b.
double LensArcRadius(double a, double b);
// Area of a lens of height and width a, b (either order) whose arcs are cut
// by a roll gap c.
double LensArea(double a, double b, double c);
// Area of a two-radius oval: half width W, half height H, side radius r,
// main radius R.
double OvalAreaFromRadii(double W, double H, double r, double R);
// Area of an oval of height and width a, b (either order) with tangent arcs.
double OvalArea(double a, double b);
// Area of a diamond of width w and height h across its rounded corners, top
// and bottom corner radius rt, side corner radius rs.
double DiamondArea(double w, double h, double rt, double rs);

// Lens height for width w and area A (the width for height w when A is
// larger than the circle of diameter w), and the reverse.
double SolveLensSizeForArea(double w, double area, double c);
double SolveLensSizeForLargeArea(double h, double area, double c);
// The same for the oval.
double SolveOvalSizeForArea(double w, double area);
double SolveOvalSizeForLargeArea(double h, double area);

// The starting stock's area factor of a pass schedule (the default until
// the pass schedule provides it).
double GetPlanStockAreaFactor(const CKaliberplan& plan);

// Input modes of the finished-product sizing.
enum ESectionSizeMode : int {
    SIZE_MODE_AREA = 0,        // I1 is the area
    SIZE_MODE_DIMENSIONS = 1,  // round: diameter; square, flat: side; others: width I1, height I2
    SIZE_MODE_AREA_WIDTH = 2,  // square, flat: diagonal; others: area I1, width I2
    SIZE_MODE_AREA_HEIGHT = 3, // area I1, height I2
};

struct SSectionSize {
    double area = 0.0;
    double ratio = 1.0;
};

// Area and ratio of a shape (type code) from the two inputs of the finished
// product dialog. The section supplies the stock's area factor and a fixed
// corner radius. A ratio whose divisor is zero or not finite becomes 1.
SSectionSize SizeSectionFromInput(const CQuerschnitt& section, int shape, int mode, double i1, double i2);
