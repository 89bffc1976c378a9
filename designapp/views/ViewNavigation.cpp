#include "designapp/views/ViewNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brontal {

namespace {

// Rotation steps of a movement component: d / 15, at least one with its
// sign; zero stays zero.
int StepsOf(int d)
{
    if (d > 0)
        return std::max(1, d / kPixelsPerRotationStep);
    if (d < 0)
        return std::min(-1, d / kPixelsPerRotationStep);
    return 0;
}

} // namespace

void RotateByDrag(CViewOrientation& orientation, int dx, int dy, double step)
{
    // 1. The smaller component goes (both tests on the values as given).
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    if (2 * ax < ay)
        dx = 0;
    if (2 * ay < ax)
        dy = 0;
    // 2. Steps; 3. and 4. the turn, past 45 degrees the step minus the old angle.
    orientation.Turn(StepsOf(dx) * step, StepsOf(dy) * step, step, CViewOrientation::EPastLimit::TurnMinusOld);
}

EDragStep DragStepKind(bool shift, bool ctrl, bool canRotate)
{
    if (shift)
        return EDragStep::Pan;
    if (ctrl)
        return EDragStep::Zoom;
    return canRotate ? EDragStep::Rotate : EDragStep::None;
}

CSize KeyStepDelta(CSize delta, CSize extent)
{
    return CSize(MulDiv(delta.cx, extent.cx, kKeyStepsPerExtent), MulDiv(delta.cy, extent.cy, kKeyStepsPerExtent));
}

bool ApplyZoomStep(CSize& extent, int dx, int dy)
{
    const int n = std::abs(dy) < std::abs(dx) ? dx : dy;
    CSize step;
    if (extent.cy < extent.cx)
        step = CSize(n, extent.cx != 0 ? MulDiv(n, extent.cy, extent.cx) : 0);
    else
        step = CSize(extent.cy != 0 ? MulDiv(n, extent.cx, extent.cy) : 0, n);
    const CSize next(extent.cx - step.cx, extent.cy - step.cy);
    if (next.cx <= kMinZoomExtent || next.cy <= kMinZoomExtent)
        return false;
    extent = next;
    return true;
}

} // namespace brontal
