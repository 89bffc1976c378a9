// The view orientation of both programs' 3D views: two principal axes
// (indices 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z), the model axis along the
// screen's x and the one along its y, always perpendicular, plus a
// horizontal and a vertical angle of at most 45 degrees each. Turning past
// 45 degrees swaps in the next axis (the next-axis table) so that the angles
// stay small. How a mouse movement or key press becomes a turn is each
// program's own (designapp/views/ViewNavigation.h, viewer/view/ViewNavigation.h).
#pragma once

#include "geometry/core/CTransMatrix.h"

namespace brontal {

class CViewOrientation {
public:
    static constexpr int kAxisCount = 6;
    // The angle in degrees at which the next axis takes over.
    static constexpr double kMaxAngle = 45.0;
    // No axis (never returned for two perpendicular axes).
    static constexpr int kNoAxis = -1;
    // Angles within this of 0 count as 0.
    static constexpr double kUnturnedTolerance = 1e-6;

    // The axis that takes the place of `replaced` when `stays` stays: the
    // axis of their cross product; kNoAxis for parallel axes or an index
    // outside 0 to 5.
    static int NextAxis(int stays, int replaced);
    // i + 3 for i < 3, else i - 3.
    static int Opposite(int axis) { return axis < 3 ? axis + 3 : axis - 3; }
    // Whether two axis indices (0 to 5) are perpendicular.
    static bool ArePerpendicular(int a, int b) { return a != b && Opposite(a) != b; }

    // Where an angle that passes 45 degrees by a turn of d ends on the next
    // axis: the design program's views take d minus the old angle, the
    // viewer's the new angle moved by 90 degrees towards zero.
    enum class EPastLimit { TurnMinusOld, Minus90 };

    // Turns the horizontal angle by dH and the vertical one by dV degrees.
    // An angle past 45 degrees hands its axis on; a vertical turn past 45
    // degrees first brings a horizontal angle larger than `step` back
    // towards zero by `step` (the vertical angle then stays).
    void Turn(double dH, double dV, double step, EPastLimit pastLimit);

    // Both angles 0 (within kUnturnedTolerance).
    bool IsUnturned() const;

    // The view rotation of this orientation, built on an identity.
    CTransMatrix BuildRotation() const;

    int m_nAxis1 = 0;       // model axis along the screen's x
    int m_nAxis2 = 1;       // model axis along the screen's y
    double m_dAngleH = 0.0; // degrees, within +-45
    double m_dAngleV = 0.0; // degrees, within +-45
};

} // namespace brontal
