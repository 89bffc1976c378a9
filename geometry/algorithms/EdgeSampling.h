// The points at which a curve of model space that bounds faces is sampled
// for their meshes. Two faces that share an edge each see it through their
// own surface and parameter curve (or parameter segment), with their own
// parametrisation and direction; the rule here depends only on the curve's
// shape in model space, so that both faces place the same points along it
// and their meshes meet without a crack.
#pragma once

#include "geometry/core/CVertex.h"
#include "geometry/core/GeoConst.h"

#include <functional>
#include <vector>

// The largest turning of the tangent along one chord of a sampled edge.
inline constexpr double EDGE_CHORD_TURN = 1.5 * DEG_TO_RAD;
// The chord count is the turning over EDGE_CHORD_TURN, rounded up after
// this share of a chord is taken off: circular arcs of whole multiples of
// the chord's turning (a quarter, a half circle) stay clear of the step
// where two estimates of the same turning could round differently, and a
// chord of a sampled edge, seen again as an edge, stays one chord.
inline constexpr double EDGE_CHORD_SLACK = 0.25;
// The most chords of one edge.
inline constexpr int EDGE_MOST_CHORDS = 1024;

// The parameters t_0 = 0 < t_1 < ... < t_n = 1 of the points that sample
// the curve point(t), t in [0, 1]: n from the curve's total turning, the
// points dividing its length into n equal parts. The same for every
// parametrisation of the same curve and for either direction (up to the
// accuracy of the length, a few parts in a million of a chord). A curve
// without length gives {0, 1}.
std::vector<double> EdgeSampleParameters(const std::function<CVertex(double)>& point);
