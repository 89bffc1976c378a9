/*
 * Converts between the area of a rolled section and its dimensions for round, square, lens, box,
 * diamond and oval shapes. Closed formulas are used where they exist; the other directions bisect
 * the matching area formula between geometric bounds. The CQuerschnitt methods add the corner
 * radii, which follow from the stock area factor, a fixed radius or the convex slopes, and the
 * shape classes derive their default dimensions from m_dCurrentArea and m_dRatio.
 * SizeSectionFromInput sits on top and turns a user's two inputs into an area and a
 * width-to-height ratio. Unusable input to the solvers gives 0, which SafeRatio then turns into a
 * ratio of 1.
 */
#include "AreaFormulas.h"

#include "CQuerschnitt.h"
#include "ParameterIds.h"
#include "geometry/core/GeoConst.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double SQRT_HALF = 0.7071067811865476; // sqrt(0.5)
// Rounding the four corners of a square with radius r removes (4 - PI) * r * r: the square of side
// 2r less its inscribed circle.
constexpr double FOUR_MINUS_PI = 4.0 - PI;
// The lens corner at the roll gap: at least this part of the height.
constexpr double LENS_GAP_MIN_PER_HEIGHT = 1.0 / 200.0;
// ... at most this part of the height, and at most LENS_GAP_MAX.
constexpr double LENS_GAP_MAX_PER_HEIGHT = 0.25;
// This limit takes over from a height of 60 on, where a quarter of the height reaches 15.
constexpr double LENS_GAP_MAX = 15.0;

// A positive finite value that a solver can work with.
bool Usable(double x) { return std::isfinite(x) && x > 0.0; }

// Bisection between the bounds a and b (in either order). compare(m) > 0
// moves bound a to the midpoint m, < 0 moves bound b, 0 is an exact hit.
// done(a, b) ends the loop; so does the step bound. Returns the last
// midpoint.
template <class Compare, class Done>
double Bisect(double a, double b, Compare compare, Done done)
{
    double m = 0.5 * (a + b);
    // The bounds are not checked for enclosing the target. If they do not, the loop closes in on
    // one of them.
    for (int step = 0; step < AREA_SOLVER_MAX_STEPS; ++step) {
        m = 0.5 * (a + b);
        const double c = compare(m);
        if (c == 0.0)
            return m;
        if (c > 0.0)
            a = m;
        else
            b = m;
        if (done(a, b))
            break;
    }
    return m;
}

// Sign of target - value as the bisection's compare result.
double Sign(double target, double value)
{
    // With a NaN both comparisons are false and the result is 0, which Bisect takes as an exact
    // hit and stops.
    return target > value ? 1.0 : (target < value ? -1.0 : 0.0);
}

bool AbsoluteGapReached(double a, double b) { return std::fabs(a - b) <= AREA_SOLVER_TOL; }

// Gap relative to the reference bound; against a reference of 0 the gap is
// taken absolutely.
bool RelativeGapReached(double gap, double reference)
{
    const double ref = std::fabs(reference);
    return ref > 0.0 ? std::fabs(gap) / ref <= AREA_SOLVER_REL_TOL : std::fabs(gap) <= AREA_SOLVER_REL_TOL;
}

// Square root with a rounding-negative argument taken as 0.
double ClampedSqrt(double x) { return std::sqrt(std::max(0.0, x)); }

// Numerator over divisor; 1 when the divisor is zero or either is not finite.
double SafeRatio(double numerator, double divisor)
{
    // The division runs before the check; a zero divisor gives infinity or NaN, which is then
    // discarded. A zero numerator over a valid divisor still returns 0, not 1.
    const double r = numerator / divisor;
    return divisor != 0.0 && std::isfinite(r) ? r : 1.0;
}

} // namespace

// ---- free formulas ----

double FlankedCircleArea(double d, double a)
{
    // Two tangents that meet beyond the circle add r * r * (tan(a) - a) per tip, with a in
    // radians. Two tips and r = d / 2 give the term k; for a = 0 or below the plain circle
    // remains.
    const double k = a > 0.0 ? 2.0 * (std::tan(a) - a) : 0.0;
    return (PI + k) * d * d / 4.0;
}

// Solves FlankedCircleArea for d, so the term k must stay the same in both. A negative area gives
// 0.
double FlankedCircleDiameter(double area, double a)
{
    const double k = a > 0.0 ? 2.0 * (std::tan(a) - a) : 0.0;
    return 2.0 * ClampedSqrt(area / (PI + k));
}

// Radius of the arc over the chord b with rise a / 2, that is (a * a + b * b) / (4 * a). Height 10
// and width 20 give (4 + 1) * 10 / 4 = 12.5. The height a must not be zero.
double LensArcRadius(double a, double b)
{
    const double q = b / a;
    return (q * q + 1.0) * a / 4.0;
}

double LensArea(double a, double b, double c)
{
    // From here on a is the height and b the width, so callers may pass the two in either order.
    if (a > b)
        std::swap(a, b);
    const double R = LensArcRadius(a, b);
    const double h = a / 2.0;
    const double e = c / 2.0;
    // Distance from the middle to the centre of the corner circle of radius e, which touches both
    // arcs from inside. Its centre lies R - e from the arc's centre, so s * s = (R - e)^2 - (R -
    // h)^2, written here as a product.
    const double s = ClampedSqrt(((b / 2.0) * (b / 2.0) / h - e) * (h - e));
    // For equal a and b the divisor is zero, the arctangent becomes PI / 2 and the sum below
    // reduces to the circle's area.
    const double theta = std::atan(s / (R - h));
    return 2.0 * ((R * R - e * e) * theta - (R - h) * s) + PI * e * e;
}

// W and H are the half axes, r the radius at the sides and R the one at top and bottom. The arcs
// meet on the line through their centres, whose angle has the sine below; clamping keeps rounding
// from leaving the domain of asin. R and r must differ.
double OvalAreaFromRadii(double W, double H, double r, double R)
{
    const double sine = std::clamp((R - H) / (R - r), -1.0, 1.0);
    return PI * R * R - 2.0 * (std::asin(sine) * (r + R) * (R - r) + (W - r) * (R - H));
}

double OvalArea(double a, double b)
{
    // For equal axes both radii coincide and the sine would be 0 / 0, so a nearly round oval is
    // taken as a circle of the mean diameter.
    if (std::fabs(a - b) < OVAL_CIRCLE_TOL)
        return FlankedCircleArea((a + b) / 2.0, 0.0);
    const double W = std::max(a, b) / 2.0;
    const double H = std::min(a, b) / 2.0;
    // These radii make the arcs meet without a kink: W = 2 and H = 1 give r = 0.5 and R = 3, and
    // 1.5^2 + 2^2 equals (3 - 0.5)^2. The solvers below and COval repeat the same relations, so a
    // change must reach them all.
    return OvalAreaFromRadii(W, H, H * H / W, (W / H + 1.0) * W / 2.0);
}

// w and h are measured over the rounded corners. a and b extend them to the half diagonals of the
// sharp diamond, whose area 2 * a * b then loses the material outside the four corner arcs. rt
// rounds the top and bottom corners, rs the side ones.
double DiamondArea(double w, double h, double rt, double rs)
{
    const double theta = std::atan(h / w);
    const double a = w / 2.0 + rs * (1.0 / std::sin(theta) - 1.0);
    const double b = h / 2.0 + rt * (1.0 / std::cos(theta) - 1.0);
    return 2.0 * (a * b - rt * rt * (std::tan(theta) - theta) - rs * rs * (1.0 / std::tan(theta) - (PI / 2.0 - theta)));
}

// ---- lens and oval solvers ----

double SolveLensSizeForArea(double w, double area, double c)
{
    if (!Usable(w) || !Usable(area) || !std::isfinite(c))
        return 0.0;
    // At the circle's area the unknown height would equal w; a larger area needs the sibling
    // solver. Both hand over only on a strict comparison with the same circle, so they cannot call
    // each other endlessly.
    if (area > FlankedCircleArea(w, 0.0))
        return SolveLensSizeForLargeArea(w, area, c);
    // Bound a is the w side, bound b the c side; the gap is relative to the
    // w side.
    return Bisect(
        w, c, [&](double m) { return -Sign(area, LensArea(m, w, c)); },
        [](double ws, double cs) { return RelativeGapReached(ws - cs, ws); });
}

double SolveLensSizeForLargeArea(double h, double area, double c)
{
    if (!Usable(h) || !Usable(area) || !std::isfinite(c))
        return 0.0;
    if (area < FlankedCircleArea(h, 0.0))
        return SolveLensSizeForArea(h, area, c);
    // Bound a is the 2A/h side, bound b the h side.
    return Bisect(
        2.0 * area / h, h, [&](double m) { return -Sign(area, LensArea(h, m, c)); },
        [](double upper, double hs) { return RelativeGapReached(upper - hs, upper); });
}

double SolveOvalSizeForArea(double w, double area)
{
    if (!Usable(w) || !Usable(area))
        return 0.0;
    if (area > FlankedCircleArea(w, 0.0))
        return SolveOvalSizeForLargeArea(w, area);
    const double W = w / 2.0;
    // Bound a is the lower half height, bound b the upper one.
    const double g = Bisect(
        area / (2.0 * w), W,
        [&](double m) { return Sign(area, OvalAreaFromRadii(W, m, m * m / W, (W / m + 1.0) * W / 2.0)); },
        [](double lo, double hi) { return RelativeGapReached(hi - lo, hi); });
    return 2.0 * g;
}

double SolveOvalSizeForLargeArea(double h, double area)
{
    if (!Usable(h) || !Usable(area))
        return 0.0;
    if (area < FlankedCircleArea(h, 0.0))
        return SolveOvalSizeForArea(h, area);
    const double H = h / 2.0;
    // Bound a is the H side (lower half width), bound b the A/h side.
    const double f = Bisect(
        H, area / h, [&](double m) { return Sign(area, OvalAreaFromRadii(m, H, H * H / m, (m / H + 1.0) * m / 2.0)); },
        [](double lo, double upper) { return RelativeGapReached(upper - lo, upper); });
    return 2.0 * f;
}

// ---- square relations ----

double CQuerschnitt::GetStockAreaFactor() const
{
    // The factor is the section area over the square of its side; what is missing to 1 is lost at
    // the rounded corners. A NaN from the plan fails the range check too and gives the default.
    const double f = m_pPlan ? GetPlanStockAreaFactor(*m_pPlan) : STOCK_AREA_FACTOR_DEFAULT;
    // A factor outside (0, 1] would make the corner radius imaginary.
    return f > 0.0 && f <= 1.0 ? f : STOCK_AREA_FACTOR_DEFAULT;
}

// From area = f * s * s and area = s * s - (4 - PI) * r * r, solved for r. A factor of 1 means
// sharp corners and gives 0.
double CQuerschnitt::CornerRadiusForArea(double area) const
{
    return ClampedSqrt((1.0 / GetStockAreaFactor() - 1.0) * area / FOUR_MINUS_PI);
}

double CQuerschnitt::ConvexSideRadius(double area) const
{
    // The radius is linear in the convex diagonal, so that diagonal is solved first. The same
    // slope and offset are used in AreaForDiagonal, which keeps size and radius consistent.
    return CONVEX_SIDE_RADIUS_SLOPE * SizeForArea(area, 1) + CONVEX_SIDE_RADIUS_OFFSET;
}

double CQuerschnitt::ConvexCornerRadius(double area) const
{
    return CONVEX_CORNER_RADIUS_SLOPE * SizeForArea(area, 1) + CONVEX_CORNER_RADIUS_OFFSET;
}

namespace {

// Diagonal over side of a square with the stock's rounded corners.
double PlainDiagonalPerSide(double f)
{
    // e is the corner radius per unit of side. Rounding shortens the sharp diagonal by r *
    // (sqrt(2) - 1) at both ends; for f = 1 the result is sqrt(2).
    const double e = std::sqrt((1.0 - f) / FOUR_MINUS_PI);
    return SQRT2 - 2.0 * e * (SQRT2 - 1.0);
}

} // namespace

double CQuerschnitt::AreaForDiagonal(double x, int convex) const
{
    if (convex) {
        const double R = CONVEX_SIDE_RADIUS_SLOPE * x + CONVEX_SIDE_RADIUS_OFFSET;
        const double rc = CONVEX_CORNER_RADIUS_SLOPE * x + CONVEX_CORNER_RADIUS_OFFSET;
        // u is the distance of the corner arc's centre from the middle. c is the offset of a side
        // arc's centre along each diagonal, found from the condition that the two centres lie R -
        // rc apart.
        const double u = x / 2.0 - rc;
        const double c = std::fabs(u - ClampedSqrt(2.0 * (R - rc) * (R - rc) - u * u)) / 2.0;
        const double theta = std::atan(c / (c + u));
        return PI * R * R - 4.0 * ((R * R - rc * rc) * theta + c * u);
    }
    if (m_bFixed3) {
        const double r = m_dDimension3;
        // With a fixed corner radius r, t is the diagonal of the sharp square. For x = 100 and r =
        // 5, t is about 104.14 and the area about 5401.3.
        const double t = x + 2.0 * r * (SQRT2 - 1.0);
        return t * t / 2.0 - FOUR_MINUS_PI * r * r;
    }
    const double f = GetStockAreaFactor();
    const double s = x / PlainDiagonalPerSide(f);
    return f * s * s;
}

double CQuerschnitt::SizeForArea(double area, int convex) const
{
    if (!Usable(area))
        return 0.0;
    if (convex) {
        // The convex square lies between a circle and a sharp square of equal area, and their
        // diagonals are the bounds: about 11.28 and 14.14 for area 100. The compare has no zero
        // result, so only the gap or the step bound ends the search.
        return Bisect(
            2.0 * std::sqrt(area / PI), std::sqrt(2.0 * area),
            [&](double m) { return area < AreaForDiagonal(m, 1) ? -1.0 : 1.0; }, AbsoluteGapReached);
    }
    if (m_bFixed3) {
        const double r = m_dDimension3;
        // Reverses the fixed-radius branch of AreaForDiagonal: side of the sharp square first,
        // then its diagonal less the two corner losses.
        const double s = ClampedSqrt(FOUR_MINUS_PI * r * r + area);
        return SQRT2 * s - 2.0 * r * (SQRT2 - 1.0);
    }
    const double f = GetStockAreaFactor();
    return std::sqrt(area / f) * PlainDiagonalPerSide(f);
}

double CQuerschnitt::SideForDiagonal(double x, int convex) const
{
    if (convex) {
        const double u = x / 2.0;
        const double R = CONVEX_SIDE_RADIUS_HALF_SLOPE * u + CONVEX_SIDE_RADIUS_OFFSET;
        const double rc = CONVEX_CORNER_RADIUS_HALF_SLOPE * u + CONVEX_CORNER_RADIUS_OFFSET;
        const double c = std::fabs(u - rc - ClampedSqrt(2.0 * (R - rc) * (R - rc) - (u - rc) * (u - rc)));
        // c is twice the centre offset used in AreaForDiagonal, so SQRT_HALF * c is how far the
        // side arc's centre lies beyond the middle. R less that distance is half the side.
        return 2.0 * (R - SQRT_HALF * c);
    }
    return x / PlainDiagonalPerSide(GetStockAreaFactor());
}

double CQuerschnitt::DiagonalForSide(double x, int convex) const
{
    if (convex) {
        if (!Usable(x))
            return 0.0;
        // Bound a is x (lower), bound b is 2x (upper).
        return Bisect(
            x, 2.0 * x, [&](double m) { return x < SideForDiagonal(m, 1) ? -1.0 : 1.0; }, AbsoluteGapReached);
    }
    return PlainDiagonalPerSide(GetStockAreaFactor()) * x;
}

double CQuerschnitt::SideForArea(double area, int convex) const
{
    if (convex)
        return SideForDiagonal(SizeForArea(area, 1), 1);
    if (m_bFixed3)
        return ClampedSqrt(m_dDimension3 * m_dDimension3 * FOUR_MINUS_PI + area);
    return ClampedSqrt(area / GetStockAreaFactor());
}

double CQuerschnitt::AreaForSide(double x, int convex) const
{
    if (convex)
        return AreaForDiagonal(DiagonalForSide(x, 1), 1);
    if (m_bFixed3)
        return x * x - m_dDimension3 * m_dDimension3 * FOUR_MINUS_PI;
    return GetStockAreaFactor() * x * x;
}

// ---- box and diamond ----

double CQuerschnitt::BoxHeightForArea(double area, double ratio) const
{
    if (!Usable(ratio))
        return 0.0;
    // The corner radius shrinks with the ratio, as in CRechteck::GetDimension2. The next line
    // solves area = ratio * h * h - (4 - PI) * c * c for the height.
    const double c = CornerRadiusForArea(area) / ratio;
    return ClampedSqrt((FOUR_MINUS_PI * c * c + area) / ratio);
}

double CQuerschnitt::DiamondTopCornerRadius(double area, double ratio) const
{
    const double phi = std::atan(1.0 / ratio);
    // The factor is 1 for a ratio of 1, where phi is 45 degrees. For a ratio of 2 it is about 1.89
    // here and about 0.36 for the side corners: a wide diamond gets blunt tops and sharp sides.
    return (1.0 - std::sin(phi)) * CornerRadiusForArea(area) / (1.0 - SQRT_HALF);
}

double CQuerschnitt::DiamondSideCornerRadius(double area, double ratio) const
{
    const double phi = std::atan(1.0 / ratio);
    return (1.0 - std::cos(phi)) * CornerRadiusForArea(area) / (1.0 - SQRT_HALF);
}

double CQuerschnitt::DiamondHalfHeight(double area, double ratio) const
{
    const double phi = std::atan(1.0 / ratio);
    const double t = std::tan(phi);
    const double rt = DiamondTopCornerRadius(area, ratio);
    const double rs = DiamondSideCornerRadius(area, ratio);
    // DiamondArea solved for b with a = b / t, so the result reaches to the sharp tip and not just
    // to the rounded corner.
    return ClampedSqrt(((2.0 * (1.0 / t + phi) - PI) * rs * rs + 2.0 * rt * rt * (t - phi) + area) * t / 2.0);
}

double CQuerschnitt::SolveDiamondArea(double h, double w) const
{
    if (!Usable(h) || !Usable(w))
        return 0.0;
    // The radii depend on the area they produce: iterate to the fixed point.
    const double ratio = w / h;
    // The iteration starts from the sharp diamond, whose area needs no radii.
    double a = w * h / 2.0;
    double b = a;
    for (int step = 0; step < AREA_SOLVER_MAX_STEPS; ++step) {
        b = DiamondArea(w, h, DiamondTopCornerRadius(a, ratio), DiamondSideCornerRadius(a, ratio));
        // The negated comparison also ends the loop when the difference is NaN; the return below
        // turns such a result into 0.
        if (!(std::fabs(a - b) > AREA_SOLVER_TOL))
            break;
        a = b;
    }
    return std::isfinite(b) ? b : 0.0;
}

double CQuerschnitt::SolveForArea(double w, double area) const
{
    if (!Usable(w) || !Usable(area))
        return 0.0;
    const double r0 = SizeForArea(area, 0);
    // r0 is the height at equal axes. A narrower w would need a height above it, which belongs to
    // SolveForLargeArea, so r0 is returned as the limit.
    if (w < r0)
        return r0;
    // Bound a is the A/w side, bound b the r0 side.
    return Bisect(
        area / w, r0,
        [&](double m) {
            // The radii follow from the target area, which is known, so each trial height needs no
            // inner iteration as in SolveDiamondArea.
            const double ratio = w / m;
            return area > DiamondArea(w, m, DiamondTopCornerRadius(area, ratio), DiamondSideCornerRadius(area, ratio))
                ? 1.0 : -1.0;
        },
        AbsoluteGapReached);
}

double CQuerschnitt::SolveForLargeArea(double h, double area) const
{
    if (!Usable(h) || !Usable(area))
        return 0.0;
    const double r0 = SizeForArea(area, 0);
    if (h > r0)
        return r0;
    // Bound a is the r0 side, bound b the 2A/h side.
    return Bisect(
        r0, 2.0 * area / h,
        [&](double m) {
            const double ratio = m / h;
            return area > DiamondArea(m, h, DiamondTopCornerRadius(area, ratio), DiamondSideCornerRadius(area, ratio))
                ? 1.0 : -1.0;
        },
        AbsoluteGapReached);
}

// ---- the shapes' default dimensions ----

double CQuadrat::GetDimension1() const
{
    return (m_nFlags & SECTION_CONVEX) ? ConvexCornerRadius(m_dCurrentArea) : CornerRadiusForArea(m_dCurrentArea);
}
double CQuadrat::GetDimension2() const
{
    return (m_nFlags & SECTION_CONVEX) ? ConvexSideRadius(m_dCurrentArea) : 0.0;
}
double CQuadrat::GetDimension3() const { return GetDimension1(); }

// Areas grow with the square of the size, so the height is the root of the area over that of a
// lens of height 1 and width m_dRatio. COval and CRaute scale in the same way.
double CLinse::GetAreaScale() const { return ClampedSqrt(m_dCurrentArea / LensArea(1.0, m_dRatio, 0.0)); }
double CLinse::GetDimension1() const
{
    const double h = GetAreaScale();
    return LensArcRadius(h, m_dRatio * h);
}
double CLinse::GetDimension3() const
{
    const double h = GetAreaScale();
    const double gap = m_pPlan ? GetPlanRollValue(*m_pPlan, ID_ROLL_GAP) : 0.0;
    // The lower limit is applied before the upper ones. A height of 40 allows 0.2 to 10, so a roll
    // gap of 12 becomes 10; without a plan the gap is 0 and gives 0.2.
    return std::min({std::max(gap, h * LENS_GAP_MIN_PER_HEIGHT), h * LENS_GAP_MAX_PER_HEIGHT, LENS_GAP_MAX});
}

// The slots are exchanged against CQuadrat: here the first and third hold the side radius and the
// second the corner radius.
double CFlach::GetDimension1() const
{
    return (m_nFlags & SECTION_CONVEX) ? ConvexSideRadius(m_dCurrentArea) : 0.0;
}
double CFlach::GetDimension2() const
{
    return (m_nFlags & SECTION_CONVEX) ? ConvexCornerRadius(m_dCurrentArea) : CornerRadiusForArea(m_dCurrentArea);
}
double CFlach::GetDimension3() const { return GetDimension1(); }

double CRechteck::GetAreaScale() const { return BoxHeightForArea(m_dCurrentArea, m_dRatio); }
double CRechteck::GetDimension1() const
{
    // One pair of sides gets the radius times the ratio, the other in GetDimension3 the radius
    // divided by it. For a ratio of 2 they differ by a factor of 4.
    return (m_nFlags & SECTION_CONVEX) ? m_dRatio * ConvexSideRadius(m_dCurrentArea) : 0.0;
}
double CRechteck::GetDimension2() const
{
    const double corner = (m_nFlags & SECTION_CONVEX) ? ConvexCornerRadius(m_dCurrentArea)
                                                      : CornerRadiusForArea(m_dCurrentArea);
    return m_dRatio != 0.0 ? corner / m_dRatio : 0.0;
}
double CRechteck::GetDimension3() const
{
    return (m_nFlags & SECTION_CONVEX) && m_dRatio != 0.0 ? ConvexSideRadius(m_dCurrentArea) / m_dRatio : 0.0;
}

double CRaute::GetAreaScale() const
{
    // The corner radii grow with the root of the area, so the unit diamond keeps its proportions
    // when scaled. An unusable ratio gives 0 here and skips the division.
    const double unit = SolveDiamondArea(1.0, m_dRatio);
    return unit > 0.0 ? ClampedSqrt(m_dCurrentArea / unit) : 0.0;
}
double CRaute::GetDimension1() const { return DiamondTopCornerRadius(m_dCurrentArea, m_dRatio); }
double CRaute::GetDimension2() const
{
    return (m_nFlags & SECTION_CONVEX) ? m_dRatio * ConvexSideRadius(m_dCurrentArea) : 0.0;
}
double CRaute::GetDimension3() const { return DiamondSideCornerRadius(m_dCurrentArea, m_dRatio); }

double COval::GetAreaScale() const { return ClampedSqrt(m_dCurrentArea / OvalArea(1.0, m_dRatio)); }
double COval::GetDimension1() const
{
    const double h = GetAreaScale();
    // The radius R of OvalArea with W = m_dRatio * h / 2 and H = h / 2; GetDimension3 is the
    // matching r = H * H / W.
    return h * m_dRatio * (m_dRatio + 1.0) / 4.0;
}
double COval::GetDimension3() const { return GetAreaScale() / (2.0 * m_dRatio); }

// ---- finished-product sizing ----

SSectionSize SizeSectionFromInput(const CQuerschnitt& section, int shape, int mode, double i1, double i2)
{
    // The default result takes i1 as the area and a ratio of 1. Modes that give an area with a
    // width or height rely on it and set only the ratio from i2; an unknown shape returns it
    // unchanged.
    SSectionSize out{i1, 1.0};
    if (mode == SIZE_MODE_AREA)
        return out;
    switch (shape) {
    case SECTION_ROUND:
        if (mode == SIZE_MODE_DIMENSIONS)
            out.area = FlankedCircleArea(i1, 0.0);
        break;
    case SECTION_SQUARE:
    case SECTION_FLAT:
        if (mode == SIZE_MODE_DIMENSIONS)
            out.area = section.AreaForSide(i1, 0);
        else if (mode == SIZE_MODE_AREA_WIDTH)
            out.area = section.AreaForDiagonal(i1, 0);
        break;
    case SECTION_LENS:
        if (mode == SIZE_MODE_DIMENSIONS) {
            out.area = LensArea(i2, i1, 0.0);
            out.ratio = SafeRatio(i1, i2);
        } else if (mode == SIZE_MODE_AREA_WIDTH) {
            // The solver supplies the missing height. If it returns 0 for unusable input, the
            // ratio stays 1.
            out.ratio = SafeRatio(i2, SolveLensSizeForArea(i2, i1, 0.0));
        } else if (mode == SIZE_MODE_AREA_HEIGHT) {
            out.ratio = SafeRatio(SolveLensSizeForLargeArea(i2, i1, 0.0), i2);
        }
        break;
    case SECTION_BOX:
        if (mode == SIZE_MODE_DIMENSIONS) {
            out.area = i1 * i2;
            out.ratio = SafeRatio(i1, i2);
        } else if (mode == SIZE_MODE_AREA_WIDTH) {
            // With area = width * height, the ratio is width^2 / area, or area / height^2 in the
            // next mode: area 200 gives 2 both for width 20 and for height 10. Corner rounding is
            // not counted.
            out.ratio = SafeRatio(i2 * i2, i1);
        } else if (mode == SIZE_MODE_AREA_HEIGHT) {
            out.ratio = SafeRatio(i1, i2 * i2);
        }
        break;
    case SECTION_DIAMOND:
        if (mode == SIZE_MODE_DIMENSIONS) {
            // The larger input becomes the width, so the ratio does not fall below 1 whatever the
            // order of entry.
            const double width = std::max(i1, i2);
            const double height = std::min(i1, i2);
            out.area = section.SolveDiamondArea(height, width);
            out.ratio = SafeRatio(width, height);
        } else if (mode == SIZE_MODE_AREA_WIDTH) {
            const double diagonal = section.SizeForArea(i1, 0);
            // A width below the diagonal of the equal-area square is raised to it, so SolveForArea
            // gets a width it can solve for. The height mode lowers its input to the same
            // diagonal.
            const double width = i2 > diagonal ? i2 : diagonal;
            out.ratio = SafeRatio(width, section.SolveForArea(width, i1));
        } else if (mode == SIZE_MODE_AREA_HEIGHT) {
            const double diagonal = section.SizeForArea(i1, 0);
            const double height = i2 < diagonal ? i2 : diagonal;
            out.ratio = SafeRatio(section.SolveForLargeArea(height, i1), height);
        }
        break;
    case SECTION_OVAL:
        if (mode == SIZE_MODE_DIMENSIONS) {
            // OvalArea sorts its axes itself, but the ratio keeps the order of entry and may be
            // below 1.
            out.area = OvalArea(i2, i1);
            out.ratio = SafeRatio(i1, i2);
        } else if (mode == SIZE_MODE_AREA_WIDTH) {
            out.ratio = SafeRatio(i2, SolveOvalSizeForArea(i2, i1));
        } else if (mode == SIZE_MODE_AREA_HEIGHT) {
            out.ratio = SafeRatio(SolveOvalSizeForLargeArea(i2, i1), i2);
        }
        break;
    default:
        break;
    }
    return out;
}
