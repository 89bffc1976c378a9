// The numerical side of the free-form curves: fits of one cubic to sample
// points, and the preparation of several curves for a ruled or swept
// surface (one representation, one parameter range, the same breakpoints
// and segment degrees).
//
// The single-cubic fits keep the end points: out[0] = q[0] and out[3] =
// q[n - 1]. The directions t0 and t1 point along the travel at both ends;
// the fits with end tangents find lengths alpha >= 0 and beta <= 0 with
// out[1] = out[0] + alpha t0 and out[2] = out[3] + beta t1. The least-squares
// systems go through LinearAlgebra::SolveLeastSquaresQR.
//
// SetCubicTangentPoints (the arc rule for the inner points of a cubic) is
// declared in CCseg.h.
#pragma once

#include "geometry/core/CVertex.h"

class CGeo;
class CSpline;

// ---- single cubics ----

// t (1 - 0.09393480312 ((2t - 3) t + 1) / ((1 - t) t + 1.775302002)): a
// rational warp of [0, 1] that keeps 0, 0.5 and 1.
double ParamWarpB(double t);

// Least squares in 3D over position rows and the cross product of each
// sample's tangent (estimated from its neighbours) with the cubic's
// derivative; samples far off the plane of the chord and t0 are placed by
// construction.
void FitCubicWithEndTangents(const CVertex* q, int n, const CVektor& t0, const CVektor& t1, CVertex out[4]);
// The same with the sample tangents tq given.
void FitCubicWithSampleTangents(const CVertex* q, const CVektor* tq, int n, const CVektor& t0, const CVektor& t1,
                                CVertex out[4]);
// One least-squares problem over the x and y of the inner samples.
void FitCubicPlanar(const CVertex* q, int n, const CVektor& t0, const CVektor& t1, CVertex out[4]);
// As FitCubicPlanar with a tangent row per sample.
void FitCubicPlanarWithTangents(const CVertex* q, const CVektor* tq, int n, const CVektor& t0, const CVektor& t1,
                                CVertex out[4]);
// The mean of the exact per-sample solutions in the xy plane.
void FitCubicPlanarDirect(const CVertex* q, int n, const CVektor& t0, const CVektor& t1, CVertex out[4]);
// Free inner points: 10 passes of least squares and parameter correction.
void FitCubicFree(const CVertex* q, int n, CVertex out[4]);
// As FitCubicFree with the inner points along the start directions of c0
// (from its start point) and c1 (from its start point).
void FitCubicToCurveDirections(const CVertex* q, int n, const CGeo& c0, const CGeo& c1, CVertex out[4]);

// ---- compatible curves ----
// Entries are replaced in place where a curve changes its class; the old
// objects are deleted, so callers must use the array's entries afterwards.

// Edges and splines: all become NURBS curves of one order when one of them
// is a NURBS curve, else edges become Bezier chains; differing ranges become
// [0, 1]; differing segment counts are aligned (MakeBreakpointsCompatible
// with 0.001).
void MakeCurvesCompatible(CGeo** curves, int count);
void MakeCurvesCompatible(CSpline** curves, int count);
// Merges the breakpoints of the curves (those from skipStart + 1 to
// n - skipEnd - 1), joins positions closer than tol, inserts what each
// curve lacks and gives every curve uniform knots.
void MakeBreakpointsCompatible(CSpline** curves, int count, double tol, int skipStart, int skipEnd);
// As MakeBreakpointsCompatible with the curves placed along the list by the
// distances of their start points, nearest-value matching, and breakpoints
// spread apart where they would lie closer than 0.1 on a curve.
void SpreadBreakpointsCompatible(CSpline** curves, int count, double tol, int skipStart, int skipEnd);
// Arc-length knots scaled so that breakpoint skipStart is 0 and breakpoint
// n - skipEnd is 1, then SpreadBreakpointsCompatible.
void MakeCurvesCompatibleByLength(CSpline** curves, int count, double tol, int skipStart, int skipEnd);
// Range [0, 1] for every curve, then SpreadBreakpointsCompatible with 0.01.
void MakeCurvesCompatibleUnitRange(CSpline** curves, int count);
// Knots by the cumulative turning of the tangent, scaled as by length, then
// SpreadBreakpointsCompatible.
void MakeCurvesCompatibleByTurning(CSpline** curves, int count, double tol, int skipStart, int skipEnd);
// Raises segment i of every curve to the largest degree of segment i.
void MatchSegmentDegrees(CSpline** curves, int count);
// Inserts breakpoints until every curve has the largest segment count.
void MakeSegmentCountsEqual(CSpline** curves, int count);
