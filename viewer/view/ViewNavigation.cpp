/*
 * Holds the arithmetic behind moving the view: turning, fitting, zooming and panning the window
 * box, mapping pixels to view and model coordinates, snapping, stereo parameters and the grid's
 * extent. The functions keep no state; they work on the values passed in, some changing a box or
 * orientation in place. A point under the mouse goes through PixelToView and then ViewToModel.
 */
#include "viewer/view/ViewNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qap {

namespace {

constexpr double kMaxStepDegrees = 9.0; // the largest turn of one step, in whole increments

double Margin(double side, double fraction)
{
    return side * fraction;
}

} // namespace

void TurnOrientation(CViewOrientation& o, int dx, int dy, double increment)
{
    // A drag mostly along one axis turns about one axis only: (3, 10) becomes (0, 10), while (6,
    // 10) keeps both parts.
    if (std::abs(dx) < std::abs(dy)) {
        if (2 * std::abs(dx) < std::abs(dy))
            dx = 0;
    } else if (2 * std::abs(dy) < std::abs(dx)) {
        dy = 0;
    }
    // The limit is a whole number of increments, and at least one: increment 2 gives 8 degrees, 15
    // gives 15. The increment must be above zero.
    const double limit = std::max(1.0, std::floor(kMaxStepDegrees / increment)) * increment;
    const double d1 = std::clamp(dx * increment, -limit, limit);
    const double d2 = std::clamp(dy * increment, -limit, limit);
    o.Turn(d1, d2, increment, CViewOrientation::EPastLimit::Minus90);
}

void ToGLMatrix(const CTransMatrix& m, double out[16])
{
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            out[col * 4 + row] = m.GetAt(row, col);
}

CBox3D TransformedBox(const CBox3D& box, const CTransMatrix& m)
{
    CBox3D result = box;
    result.Transform(m);
    return result;
}

CBox3D FitWindowAround(const CBox3D& v)
{
    const double mx = Margin(v.xmax - v.xmin, kFitMarginXY);
    const double my = Margin(v.ymax - v.ymin, kFitMarginXY);
    double mz = Margin(v.zmax - v.zmin, kFitMarginZ);
    // A flat box has no depth to take a margin from, so it borrows the larger side margin.
    if (mz == 0.0)
        mz = std::max(mx, my);
    return CBox3D(v.xmin - mx, v.xmax + mx, v.ymin - my, v.ymax + my, v.zmin - mz, v.zmax + mz);
}

void RefitDepth(CBox3D& window, const CBox3D& v)
{
    const CBox3D fitted = FitWindowAround(v);
    window.zmin = fitted.zmin;
    window.zmax = fitted.zmax;
}

bool ZoomWindow(CBox3D& w, double d)
{
    const double width = w.xmax - w.xmin;
    const double height = w.ymax - w.ymin;
    if (!(width > 0.0))
        return false;
    // Scaling d by the aspect keeps the proportions: 200 x 100 with d = 10 becomes 180 x 90. A
    // negative d enlarges the window.
    const double dy = d * height / width;
    if (width - 2.0 * d < kMinWindowSide || height - 2.0 * dy < kMinWindowSide)
        return false;
    w.xmin += d;
    w.xmax -= d;
    w.ymin += dy;
    w.ymax -= dy;
    return true;
}

void PanWindow(CBox3D& w, double dx, double dy)
{
    // The window moves against the drag, so the picture follows it.
    w.xmin -= dx;
    w.xmax -= dx;
    w.ymin -= dy;
    w.ymax -= dy;
}

CVertex PixelToView(const SPixelMapping& m, double x, double y)
{
    // Pixel rows count downwards and view y upwards, hence cy - y.
    return CVertex((x - m.offsetX) / m.scale, (m.cy - y - m.offsetY) / m.scale, 0.0);
}

CVertex ViewToModel(const CTransMatrix& viewMatrix, const CVertex& p)
{
    // The transpose undoes the matrix only while it is a pure rotation.
    CTransMatrix back = viewMatrix;
    back.Transpose();
    return back.TransformPoint(p);
}

bool SnapApplies(const CViewOrientation& orientation, bool snapOn, double step)
{
    return orientation.IsUnturned() && snapOn && step > kMinSnapStep;
}

double SnapToStep(double value, double step)
{
    return std::round(value / step) * step;
}

double ClampToBound(double value, double bound)
{
    // The bound may be negative, and std::clamp needs its limits in order: with -5, the value -7
    // gives -5 and 2 gives 0.
    return std::clamp(value, std::min(0.0, bound), std::max(0.0, bound));
}

double MoveStereoParameter(double value, int dx, int dy, double bound, int cx, int cy)
{
    // A drag across the full width covers the whole bound: bound 10, cx 200 and dx 50 add 2.5.
    if (cx > 0)
        value += dx * bound / cx;
    if (cy > 0)
        value += dy * bound / cy;
    return ClampToBound(value, bound);
}

SGridExtent GridExtent(double xmin, double xmax, double ymin, double ymax, double a)
{
    SGridExtent g;
    if (!(a >= kMinGridSpacing))
        return g;
    g.left = std::trunc(xmin / a) * a;
    g.right = std::trunc(xmax / a) * a;
    g.bottom = std::trunc(ymin / a) * a;
    g.top = std::trunc(ymax / a) * a;
    // The added half spacing makes the int conversion below round to the nearest count instead of
    // dropping one to rounding error.
    const double columns = (g.right + a / 2 - g.left) / a;
    const double rows = (g.top - (g.bottom - a / 2)) / a;
    // The comparisons in double come first, so NaN or a huge count never reaches the conversion to
    // int.
    if (!(columns <= kMaxGridSteps + 1.0) || !(rows <= kMaxGridSteps + 1.0) || int(columns) > kMaxGridSteps
        || int(rows) > kMaxGridSteps)
        return g;
    g.draw = true;
    return g;
}

} // namespace qap
