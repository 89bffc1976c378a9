#include "designapp/views/ViewNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace brontal {

namespace {

// Row: the axis that stays; column: the axis that is replaced.
constexpr int kNextAxis[6][6] = {
    {-1, 2, 4, -1, 5, 1}, {5, -1, 0, 2, -1, 3}, {1, 3, -1, 4, 0, -1},
    {-1, 5, 1, -1, 2, 4}, {2, -1, 3, 5, -1, 0}, {4, 0, -1, 1, 3, -1},
};

// Rotation steps of a movement component: d / 15, at least one with its
// sign; zero stays zero.
int StepsOf(int d)
{
    if (d > 0)
        return std::max(1, d / CViewOrientation::kPixelsPerStep);
    if (d < 0)
        return std::min(-1, d / CViewOrientation::kPixelsPerStep);
    return 0;
}

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

} // namespace

int CViewOrientation::NextAxis(int stays, int replaced)
{
    if (stays < 0 || stays > 5 || replaced < 0 || replaced > 5)
        return kNoAxis;
    return kNextAxis[stays][replaced];
}

void CViewOrientation::Rotate(int dx, int dy, double step)
{
    // 1. The smaller component goes (both tests on the values as given).
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    if (2 * ax < ay)
        dx = 0;
    if (2 * ay < ax)
        dy = 0;
    // 2. Steps.
    dx = StepsOf(dx);
    dy = StepsOf(dy);
    // 3. Horizontal.
    const double h = m_dAngleH + dx * step;
    if (std::fabs(h) <= kMaxAngle) {
        m_dAngleH = h;
    } else {
        const int next = NextAxis(m_nAxis2, m_nAxis1);
        if (next != kNoAxis)
            m_nAxis1 = m_dAngleH > 0.0 ? Opposite(next) : next;
        m_dAngleH = dx * step - m_dAngleH;
    }
    // 4. Vertical; the horizontal angle is brought back towards zero first.
    const double v = m_dAngleV + dy * step;
    if (std::fabs(v) <= kMaxAngle) {
        m_dAngleV = v;
    } else if (std::fabs(m_dAngleH) <= step) {
        m_dAngleH = 0.0;
        const int next = NextAxis(m_nAxis1, m_nAxis2);
        if (next != kNoAxis)
            m_nAxis2 = m_dAngleV < 0.0 ? Opposite(next) : next;
        m_dAngleV = dy * step - m_dAngleV;
    } else {
        m_dAngleH += m_dAngleH < 0.0 ? step : -step;
    }
}

CTransMatrix CViewOrientation::BuildRotation() const
{
    CTransMatrix rotation;
    rotation.SetIdentity();
    rotation.ApplyViewRotation(m_nAxis1, m_nAxis2, m_dAngleH * kRadiansPerDegree, m_dAngleV * kRadiansPerDegree);
    return rotation;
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
