// Small pieces shared by the contour builders of the groove sections: arcs
// in the quarter-section frame, meeting points with the axes, insertion of
// new elements and the closing tidy-up of a contour.
//
// All arcs of the builders run clockwise (negative radius). "From its top"
// means the start at the highest point of the circle, "at angle 0" the end
// at its rightmost point.
#pragma once

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/primitives/CLine.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"

#include <memory>

namespace groove {

// The integer attribute of every element of a finished contour.
inline constexpr int CONTOUR_TAG = 1;
// Upper bound of the steps of every bisection of the builders; each halves
// an interval that starts below 1e6 and stops at 1e-6.
inline constexpr int BISECTION_MAX_STEPS = 100;
// Bisections of the builders stop at this gap.
inline constexpr double BISECTION_TOL = 1e-6;

// A clockwise arc of radius |r| about the centre, starting at its top and
// ending at angle 0.
std::unique_ptr<CCircle> ArcFromTop(const CVertex& centre, double r);
// Start at the top, end at angle 0.
void StartAtTop(CCircle& arc);
void EndAtAngleZero(CCircle& arc);

// The point where the line through p along d meets the line y = level
// (z = 0); p itself when d runs along x.
CVertex MeetHorizontal(const CVertex& p, const CVektor& d, double level);
// The same with the y axis (x = 0).
CVertex MeetYAxis(const CVertex& p, const CVektor& d);

// The contour parameter of the first element (in contour order) that the
// ray along the line crosses; -1 when none does.
double FirstHitAlongContour(const CComposite& contour, const CLine& line);

// The element index of a contour parameter: a hit at the very end of the
// last element (u = Count()) belongs to the last element.
int ElementOfParam(const CComposite& contour, double u);
// The point at a contour parameter, the end of the last element included.
CVertex PointOfParam(const CComposite& contour, double u);
// Inserts the element at i (the contour owns it from now on); Add appends.
void InsertElement(CComposite& contour, int i, std::unique_ptr<CGeo> element);
void AppendElement(CComposite& contour, std::unique_ptr<CGeo> element);
// Deletes every element after i, and every element before i.
void DeleteAfter(CComposite& contour, int i);
void DeleteBefore(CComposite& contour, int i);
// A copy of the element mirrored in the plane through the origin with the
// given normal, run backwards.
std::unique_ptr<CGeo> MirroredReversed(const CGeo& element, const CVektor& normal);
// Tags every element and tidies the contour.
void TagAndTidy(CComposite& contour);

// Whether the contour is a quarter outline of a section: it starts on the
// y axis above the origin, ends on the x axis right of it, and every
// element runs to the right and downwards (edges by their direction, arcs
// by their tangents over a sweep of at most 90 degrees), with joined ends.
// Such a path lies in the first quadrant, cannot cross itself and encloses
// a positive area with the axes; a reversed arc, an arc that turns back or
// a point or NaN in the contour fails the test.
bool IsQuarterOutline(const CComposite& contour);

} // namespace groove
