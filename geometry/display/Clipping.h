// Clipping of segments, polygons and polylines against an axis-parallel
// rectangle.
//
// The rectangle is an integer RECT in y-up order: left the smaller x, top the
// larger y, right the larger x, bottom the smaller y. Points on its border
// count as inside.
//
// Segments are clipped by Cohen-Sutherland: the outcode of a point is 1 left
// of the rectangle, 2 right of it, plus 4 below (y < bottom) and 8 above
// (y > top). While an end has a code and the two codes share no bit, the
// first end with a code moves to the edge its code names, a horizontal edge
// (codes 4, 8) before a vertical one (1, 2), and its code is recomputed.
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/Types.h"

class CVertexArray;
class CVertexMatrix;

// Toward zero, clamped to the int range; not a number gives 0.
int TruncateToInt(double v);

// The y-up rectangle spanned by two corner points, each bound truncated
// toward zero (clamped to the int range).
RECT MakeClipRectYUp(double x1, double y1, double x2, double y2);

// Clips the integer segment a-b in place; the points on an edge are found
// with a multiply-divide rounded half away from zero (exact in 128 bits, so
// no coordinate overflows). False when the segment lies wholly outside
// (the points are then left somewhere on the way).
bool ClipSegmentToRect(const RECT& rect, POINT& a, POINT& b);

// The same for double points: the edge crossings are computed in doubles
// (x = x1 + (y - y1)(x2 - x1)/(y2 - y1), likewise for y); z is interpolated
// along the segment. 1 when a part remains, else 0.
int ClipSegmentToRect(const RECT& rect, CVertex& a, CVertex& b);

// A rectangle of exact double bounds in y-up order (left <= right,
// bottom <= top), for clipping in parameter space.
struct ClipRectYUp {
    double left;
    double top;
    double right;
    double bottom;
};

// ClipSegmentToRect for double points against exact double bounds.
int ClipSegmentToRect(const ClipRectYUp& rect, CVertex& a, CVertex& b);

// Sutherland-Hodgman against the four edges in the order x >= left,
// y >= bottom, x <= right, y <= top, every point passed through the four
// stages in turn. A closed input polygon (first and last point within
// 1e-6) is closed at every stage, and the output is closed as well (its
// first point repeated at its end); an open input is clipped as a chain
// without its closing edge. out is sized to the result; answers the number
// of output points (0 for an input under 3 points).
int ClipPolygonToRect(const CVertexArray& in, CVertexArray& out, const RECT& rect);

// Clips every polyline of the matrix against the rectangle spanned by the
// corners (x1, y1) and (x2, y2) (MakeClipRectYUp): points inside stay, a
// segment that enters starts the kept part at its entry point, a segment
// that leaves ends it at its exit point, and the rest of the polyline (from
// the end of the leaving segment on) becomes a new row at the end of the
// matrix, clipped in its turn. A row with nothing inside is deleted and
// removed. A single-point row stays when its point is inside.
void ClipPolylinesToRect(CVertexMatrix& rows, double x1, double y1, double x2, double y2);
