// The construction of the solid boundary model (CMSBO): the faces' boundary
// loops become nodes, the nodes are sewn together across faces within the
// tolerance, and the sewn loops are cut into edges and edge uses with their
// curves. The model's constructor takes the result over; the steps are
// reachable here so that the sewing can be examined on its own.
#pragma once

#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CMSBO.h"
#include "platform/CObArray.h"

#include <array>
#include <memory>
#include <vector>

namespace msbo {

// Sewing rounds: the round tolerance starts at T / 2^(SEW_ROUNDS - 1) and
// doubles each round up to T.
inline constexpr int SEW_ROUNDS = 6;
// A projection this close to a segment end (as a fraction of the segment)
// reuses that end instead of inserting a point.
inline constexpr double SPLIT_END_FRACTION = 0.01;
// A use whose points all lie this close to its start becomes a point.
inline constexpr double POINT_EDGE_TOL = 0.001;
// The tolerance of the model-space curves traced from the edge uses.
inline constexpr double EDGE_CURVE_TOL = 0.01;
// The faces' loops as polylines (GetTrimLoopPolylines): chords of one
// step (minus the step as its argument, no cap on the parts of a segment)
// and the refining flag. The step is half the sewing tolerance, so that a
// point of one face has a point of the face across within the tolerance,
// but never so short that the loops together get more than
// LOOP_CHORD_POINTS points: the points, and with them the sewing's time and
// memory, stay bounded however long the loops are against the tolerance (a
// part 20,000 long at 0.01 got hundreds of millions). The sewing then
// starts from the other face's segments, not its points. The curvature
// tolerance (the largest distance of a chord from the face's boundary) is
// LOOP_CURVATURE_TOL; chords longer than half the sewing tolerance follow
// the bends within LOOP_DEVIATION_SHARE of it as well (the loops sampled
// with it and no chord step, LOOP_NO_CHORD_STEP, also give the length).
inline constexpr double LOOP_CURVATURE_TOL = 0.1;
inline constexpr double LOOP_DEVIATION_SHARE = 0.125;
inline constexpr double LOOP_NO_CHORD_STEP = -1000.0;
inline constexpr int LOOP_REFINE_FLAG = 1;
inline constexpr double LOOP_CHORD_POINTS = 250000.0;

// Where a split at projection parameter s falls on its segment.
enum class SplitAt { Start, Inside, End };
SplitAt ClassifySplit(double s);

// The colour of the n-th edge (counted from 0) that two faces share.
COLORREF SharedEdgeColour(int n);
// The colour of an edge used by one face only.
inline constexpr COLORREF FREE_EDGE_COLOUR = RGB(255, 255, 255);

struct BuildResult {
    std::unique_ptr<CObArray> faces;
    std::unique_ptr<CMSBOList> nodes;
    std::unique_ptr<CGeoArray> edgeCurves;
    std::unique_ptr<CVertexMatrix> parameterCurves;
    // The pairs of nodes matched in each sewing round.
    std::array<int, SEW_ROUNDS> matchesPerRound{};
    // The pairs of nodes matched by geometry after the rounds (what the
    // rounds left open).
    int gapMatches = 0;
    // The points of the sampled loops before sewing.
    int loopPoints = 0;
    // The points that splitting inserted into the loops.
    int insertedNodes = 0;
    // The slits between two faces sewn at both ends that were sewn up.
    int bridgedSlits = 0;
    // The most cells that a grid of the loop segments held at once.
    size_t mostGridCells = 0;
    // Per face: 1 when its loops run the other way round in the shell (its
    // surface points inwards where its neighbours' point outwards).
    std::vector<char> reversedFaces;
};

// Builds the model of every CSurface that the source collects, sewn with the
// tolerance, its loops' chords bounded by chordPoints (see
// LOOP_CHORD_POINTS). A source without surfaces gives empty containers.
BuildResult Build(CGeo& source, double tolerance, double chordPoints = LOOP_CHORD_POINTS);

} // namespace msbo
