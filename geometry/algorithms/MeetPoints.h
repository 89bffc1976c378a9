// Meet points, tangent points and closest points of pairs of primitive
// objects in the xy plane: point objects (IsVertex), segments (IsEdge),
// lines (IsLine) and circular arcs (IsCircle, used through the object's
// centre, signed radius and end points, so no curve class is needed here).
// A segment counts as the infinite line through it. The signed radius of an
// arc is its sense and, with the side argument, chooses between two
// solutions. A dispatcher given an object of none of these four kinds
// answers ORIGIN.
#pragma once

#include "geometry/core/CVertex.h"

class CGeo;
class CLine;
class CPlane;

// Set by every line-plane intersection: 1 when the line was parallel to the
// plane (the answer is then ORIGIN), else 0.
extern int g_NoIntersection;

// ---- building blocks ----
// The tangent point for a segment coming from p to the circle.
CVertex TangentPointFromPoint(const CVertex& p, const CGeo& circle);
// The tangent point for a segment leaving the circle towards p.
CVertex TangentPointToPoint(const CGeo& circle, const CVertex& p);
// The same for a circle given by its centre and signed radius.
CVertex TangentPointFromPoint(const CVertex& p, const CVertex& centre, double r);
CVertex TangentPointToPoint(const CVertex& centre, double r, const CVertex& p);
// centre - r PerpendicularXY(Normalize(v)): where the tangent has direction v.
CVertex CircleTangentPoint(const CGeo& circle, const CVektor& v);
CVertex CircleTangentPointAtAngle(const CGeo& circle, double angle);
CVertex CircleLineMeetPoint(const CGeo& circle, const CLine& line, double side);
CVertex LineCircleMeetPoint(const CLine& line, const CGeo& circle, double side);
CVertex CircleCircleMeetPoint(const CGeo& c1, const CGeo& c2, double side);
// The closest points of the lines through a and b (start point and unit
// start direction): mode 1 the point on a, mode 2 the point on b, mode 0 the
// point on a when |ta| < |tb|, any other the midpoint.
CVertex ClosestPointOfLines(const CGeo& a, const CGeo& b, int mode);
// ClosestPointOfLines(a, CLine(b), 0) and ClosestPointOfLines(CLine(a), b, 0).
CVertex ClosestPointToLine(const CGeo& a, const CGeo& b);
CVertex ClosestPointFromLine(const CGeo& a, const CGeo& b);
// ClosestPointOfLines of the lines through two objects, mode 0.
CVertex ClosestPointOfLinesThrough(const CGeo& a, const CGeo& b);
// The foot of p on the line through the object (unit direction).
CVertex ProjectPointToLine(const CGeo& line, const CVertex& p);
// The same with the direction of any length.
CVertex ProjectPointToLineScaled(const CGeo& line, const CVertex& p);
// The point of the line at distance r from p, further along the direction.
CVertex LinePointAtDistance(const CGeo& line, const CVertex& p, double r);
// The line-plane intersection; sets g_NoIntersection.
CVertex LinePlaneIntersection(const CLine& line, const CPlane& plane);
CVertex IntersectLineOfPlane(const CGeo& obj, const CPlane& plane);
CVertex IntersectThreePlanes(const CPlane& p1, const CPlane& p2, const CPlane& p3);
// The point at t between the object's start and end points.
CVertex PointBetweenEnds(const CGeo& obj, double t);
// The midpoint of the object's start point and p.
CVertex MidpointWith(const CGeo& obj, const CVertex& p);
// v - (v . n) n: the part of v in the plane.
CVektor RemoveNormalComponent(const CPlane& plane, const CVektor& v);

// ---- dispatchers: the meet point of a on b ----
// An object that answers IsCircle takes part as its arc.
CVertex MeetPoint(const CGeo& a, const CGeo& b, double side);
CVertex MeetPoint(const CGeo& a, const CGeo& b);
CVertex MeetPointVertex(const CGeo& a, const CVertex& p);
CVertex MeetPointCircle(const CGeo& a, const CGeo& circle, double side);
CVertex MeetPointLine(const CGeo& a, const CLine& l, double side);
CVertex MeetPointSegment(const CGeo& a, const CGeo& segment);
CVertex LineMeetPoint(const CGeo& a, const CLine& l);
CVertex CircleMeetPoint(const CGeo& circle, const CGeo& b, double side);
CVertex CircleMeetPoint(const CGeo& circle, const CGeo& b);
CVertex PointOnObjectFrom(const CVertex& p, const CGeo& g);
CVertex LineMeetPointWith(const CLine& l, const CGeo& b);
CVertex LineMeetPointWith(const CGeo& lineObj, const CGeo& b);
CVertex LineOrCircleMeetPoint(const CLine& l, const CGeo& b, double side);
CVertex LineOrCircleMeetPoint(const CGeo& lineObj, const CGeo& b, double side);
