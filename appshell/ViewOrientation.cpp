/*
 * Turns a view by adding to its two angles and, once an angle passes the limit, swapping one of
 * its two axes. Turn finds the new axis through NextAxis and rebases the angle with PastLimit;
 * BuildRotation later reads the same four fields. The horizontal part of a turn runs first, so the
 * vertical part already sees its new axis and angle.
 */
#include "appshell/ViewOrientation.h"

#include <cmath>
#include <numbers>

namespace brontal {

namespace {

// Row: the axis that stays; column: the axis that is replaced.
constexpr int kNextAxisTable[CViewOrientation::kAxisCount][CViewOrientation::kAxisCount] = {
    {-1, 2, 4, -1, 5, 1}, {5, -1, 0, 2, -1, 3}, {1, 3, -1, 4, 0, -1},
    {-1, 5, 1, -1, 2, 4}, {2, -1, 3, 5, -1, 0}, {4, 0, -1, 1, 3, -1},
};

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The angle on the next axis after `angle` turned by `turn` passed 45
// degrees.
double PastLimit(double angle, double turn, CViewOrientation::EPastLimit rule)
{
    // With angle 40 and turn 10 this gives -30, while the other rule gives 50 - 90 = -40.
    if (rule == CViewOrientation::EPastLimit::TurnMinusOld)
        return turn - angle;
    const double turned = angle + turn;
    return turned > 0.0 ? turned - 90.0 : turned + 90.0;
}

} // namespace

int CViewOrientation::NextAxis(int stays, int replaced)
{
    // Both indices are checked before the lookup, since a bad one would read outside the table.
    if (stays < 0 || stays >= kAxisCount || replaced < 0 || replaced >= kAxisCount)
        return kNoAxis;
    return kNextAxisTable[stays][replaced];
}

void CViewOrientation::Turn(double dH, double dV, double step, EPastLimit pastLimit)
{
    // Horizontal.
    const double h = m_dAngleH + dH;
    if (std::fabs(h) <= kMaxAngle) {
        m_dAngleH = h;
    } else {
        // From axes 0 and 1 at 40 degrees, a turn by 10 looks up row 1, column 0 and finds 5; the
        // old angle is positive, so axis 1 becomes Opposite(5) = 2. The axis is chosen before the
        // angle is overwritten, because the choice needs the old sign.
        const int next = NextAxis(m_nAxis2, m_nAxis1);
        if (next != kNoAxis)
            m_nAxis1 = m_dAngleH > 0.0 ? Opposite(next) : next;
        m_dAngleH = PastLimit(m_dAngleH, dH, pastLimit);
    }
    // Vertical; the horizontal angle is brought back towards zero first.
    const double v = m_dAngleV + dV;
    if (std::fabs(v) <= kMaxAngle) {
        m_dAngleV = v;
    } else if (std::fabs(m_dAngleH) <= step) {
        m_dAngleH = 0.0;
        const int next = NextAxis(m_nAxis1, m_nAxis2);
        if (next != kNoAxis)
            m_nAxis2 = m_dAngleV < 0.0 ? Opposite(next) : next;
        m_dAngleV = PastLimit(m_dAngleV, dV, pastLimit);
    } else {
        // The vertical turn is dropped in this call, so the caller has to repeat it. With a
        // horizontal angle of 12 and a step of 5, two calls give 7 and 2, and the third sets 0 and
        // swaps the axis.
        m_dAngleH += m_dAngleH < 0.0 ? step : -step;
    }
}

bool CViewOrientation::IsUnturned() const
{
    return std::fabs(m_dAngleH) <= kUnturnedTolerance && std::fabs(m_dAngleV) <= kUnturnedTolerance;
}

CTransMatrix CViewOrientation::BuildRotation() const
{
    CTransMatrix rotation;
    rotation.SetIdentity();
    rotation.ApplyViewRotation(m_nAxis1, m_nAxis2, m_dAngleH * kRadiansPerDegree, m_dAngleV * kRadiansPerDegree);
    return rotation;
}

} // namespace brontal
