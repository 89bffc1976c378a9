// The arithmetic of moving the main view's picture, window-free: how a
// drag turns the view orientation (appshell/ViewOrientation.h), and the
// steps of a drag (which kind, how a key press or a mouse movement becomes a
// pan or zoom step, and when a zoom step is refused).
#pragma once

#include "appshell/ViewOrientation.h"
#include "platform/Types.h"

namespace brontal {

// Degrees per rotation step of a drag.
constexpr double kRotationStep = 2.0;
// Pixels of mouse movement per rotation step (at least one step).
constexpr int kPixelsPerRotationStep = 15;

// One rotation step of the orientation by a movement (dx, dy): the smaller
// component is dropped when less than half the other, each remaining one
// becomes d / 15 steps (at least one), then the angles move by step degrees
// each, changing axes past 45 degrees.
void RotateByDrag(CViewOrientation& orientation, int dx, int dy, double step = kRotationStep);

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
