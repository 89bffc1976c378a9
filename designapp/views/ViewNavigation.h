// The arithmetic of moving the main view's picture, window-free: the view
// orientation with its principal-axis state machine, and the steps of a
// drag (which kind, how a key press or a mouse movement becomes a pan or
// zoom step, and when a zoom step is refused).
//
// The orientation is two principal axes (indices 0 +X, 1 +Y, 2 +Z, 3 -X,
// 4 -Y, 5 -Z): the model axis along the screen's x and the one along its y,
// always perpendicular, plus a horizontal and a vertical angle of at most
// 45 degrees each. Turning past 45 degrees swaps in the next axis (the
// next-axis table) so that the angles stay small.
#pragma once

#include "geometry/core/CTransMatrix.h"
#include "platform/Types.h"

namespace brontal {

class CViewOrientation {
public:
    // The angle in degrees at which the next axis takes over.
    static constexpr double kMaxAngle = 45.0;
    // Degrees per rotation step.
    static constexpr double kStep = 2.0;
    // Pixels of mouse movement per rotation step (at least one step).
    static constexpr int kPixelsPerStep = 15;
    // No axis (never returned for two perpendicular axes).
    static constexpr int kNoAxis = -1;

    // The axis that takes the place of `replaced` when `stays` stays.
    static int NextAxis(int stays, int replaced);
    // i + 3 for i < 3, else i - 3.
    static int Opposite(int axis) { return axis < 3 ? axis + 3 : axis - 3; }
    // Whether two axis indices (0 to 5) are perpendicular.
    static bool ArePerpendicular(int a, int b) { return a != b && Opposite(a) != b; }

    // One rotation step by a movement (dx, dy): the smaller component is
    // dropped when less than half the other, each remaining one becomes
    // d / 15 steps (at least one), then the angles move by step degrees
    // each, changing axes past 45 degrees.
    void Rotate(int dx, int dy, double step = kStep);

    // The view rotation of this orientation, built on an identity.
    CTransMatrix BuildRotation() const;

    int m_nAxis1 = 0;       // model axis along the screen's x
    int m_nAxis2 = 1;       // model axis along the screen's y
    double m_dAngleH = 0.0; // degrees, within +-45
    double m_dAngleV = 0.0; // degrees, within +-45
};

// What a drag step does.
enum class EDragStep { None, Pan, Zoom, Rotate };

// Shift pans, else Ctrl zooms, else the step rotates; rotation is refused
// (None) where the view cannot rotate.
EDragStep DragStepKind(bool shift, bool ctrl, bool canRotate);

// Key presses move by one fiftieth of the visible extent per press.
constexpr int kKeyStepsPerExtent = 50;
// A zoom step never brings an extent to this many logical units or below.
constexpr int kMinZoomExtent = 1000;

// A key step of a pan or zoom: (MulDiv(dx, extent x, 50), MulDiv(dy,
// extent y, 50)).
CSize KeyStepDelta(CSize delta, CSize extent);

// A zoom step of (dx, dy): n is dx when |dy| < |dx|, else dy; the step keeps
// the extent's aspect; the extent shrinks by it only when both new values
// stay above 1000. Answers whether the extent changed.
bool ApplyZoomStep(CSize& extent, int dx, int dy);

} // namespace brontal
