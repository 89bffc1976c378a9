// The arithmetic of the viewer's view navigation, without windows or
// OpenGL: the turning of the view orientation (appshell/ViewOrientation.h)
// by mouse or key steps, the model window's fitting, zoom and pan,
// the snapping of cursor points, the bounds of the stereo parameters and the
// extent of the grid overlay.
#pragma once

#include "appshell/ViewOrientation.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertex.h"

namespace qap {

using brontal::CViewOrientation;

// Angles within this of 0 count as 0 (snapping, the grid overlay).
inline constexpr double kAngleTolerance = CViewOrientation::kUnturnedTolerance;
// The smallest width or height of the model window after a zoom.
inline constexpr double kMinWindowSide = 0.001;
// Margins of a fitted window: 2 % of its width and height, 5 % of its depth.
inline constexpr double kFitMarginXY = 0.02;
inline constexpr double kFitMarginZ = 0.05;
// The largest number of grid steps in either direction.
inline constexpr int kMaxGridSteps = 200;
// The smallest grid spacing drawn, and the smallest snap step used.
inline constexpr double kMinGridSpacing = 1e-5;
inline constexpr double kMinSnapStep = 1e-6;

// Turns the orientation by mouse or key steps (dx, dy) of `increment`
// degrees each: the smaller step is dropped when below half the larger,
// each angle step is limited to max(1, floor(9 / increment)) increments,
// and an angle beyond 45 degrees moves to the neighbouring axis, moved by
// 90 degrees towards zero.
void TurnOrientation(CViewOrientation& orientation, int dx, int dy, double increment);

// The view matrix for OpenGL (column-major, the matrix as it maps points).
void ToGLMatrix(const CTransMatrix& m, double out[16]);

// The box of a box's corners after the transform.
CBox3D TransformedBox(const CBox3D& box, const CTransMatrix& m);

// A model window around a box in view coordinates: widened by 2 % of its
// width in x and of its height in y on each side, and by 5 % of its depth in
// z, a zero depth margin replaced by the larger of the other two.
CBox3D FitWindowAround(const CBox3D& viewBox);
// The depth range of the window refitted to a box in view coordinates (5 %).
void RefitDepth(CBox3D& window, const CBox3D& viewBox);

// Moves both x ends inwards by d and both y ends by d x height / width;
// false (window unchanged) when a side would become shorter than 0.001.
bool ZoomWindow(CBox3D& window, double d);
// Moves the window by (-dx, -dy).
void PanWindow(CBox3D& window, double dx, double dy);

// A window point in pixels (y from the top) in view units (y from the bottom).
struct SPixelMapping {
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    int cy = 0;
};
CVertex PixelToView(const SPixelMapping& mapping, double x, double y);
// The view point rotated back into the model (transposed view matrix).
CVertex ViewToModel(const CTransMatrix& viewMatrix, const CVertex& viewPoint);

// Whether snapping applies: asked, the view unturned, snapping on and a
// step above 1e-6.
bool SnapApplies(const CViewOrientation& orientation, bool snapOn, double step);
// The nearest multiple of the step (halves away from zero).
double SnapToStep(double value, double step);

// A stereo parameter moved by dy x bound / cy + dx x bound / cx, then kept
// between 0 and its bound (a negative bound gives the range bound .. 0).
double MoveStereoParameter(double value, int dx, int dy, double bound, int cx, int cy);
double ClampToBound(double value, double bound);

// The grid points: x from left to right and y from top down, each rounded
// towards zero to multiples of the spacing; none beyond 200 steps.
struct SGridExtent {
    bool draw = false;
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
};
SGridExtent GridExtent(double xmin, double xmax, double ymin, double ymax, double spacing);

} // namespace qap
