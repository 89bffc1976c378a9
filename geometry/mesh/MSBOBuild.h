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

namespace msbo {

// Sewing rounds: the round tolerance starts at T / 2^(SEW_ROUNDS - 1) and
// doubles each round up to T.
inline constexpr int SEW_ROUNDS = 6;
// A projection this close to a segment end (as a fraction of the segment)
// reuses that end instead of inserting a point.
inline constexpr double SPLIT_END_FRACTION = 0.01;
// The candidates of one neighbourhood search (the nearest node per face).
inline constexpr int MAX_CANDIDATES = 10;
// A use whose points all lie this close to its start becomes a point.
inline constexpr double POINT_EDGE_TOL = 0.001;
// The tolerance of the model-space curves traced from the edge uses.
inline constexpr double EDGE_CURVE_TOL = 0.01;
// GetTrimLoopPolylines arguments: the curvature tolerance and the refining
// flag; the chord step is minus half the sewing tolerance.
inline constexpr double LOOP_CURVATURE_TOL = 0.1;
inline constexpr int LOOP_REFINE_FLAG = 1;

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
    // The points that splitting inserted into the loops.
    int insertedNodes = 0;
};

// Builds the model of every CSurface that the source collects, sewn with the
// tolerance. A source without surfaces gives empty containers.
BuildResult Build(CGeo& source, double tolerance);

} // namespace msbo
