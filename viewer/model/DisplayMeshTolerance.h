// The chord tolerance that the views mesh surfaces with for drawing.
#pragma once

#include "geometry/core/CBox3D.h"

namespace qap {

// The display meshes' chord tolerance is at most this fraction of the scene
// box's diagonal, so that a model drawn in metres or inches is meshed as
// finely, for its size, as one in millimetres with the default setting.
// The trimmed faces of an exchange file hold the same points along their
// common edges (their seams are welded: ExchangeFaceMeshes.h), so no crack
// opens there; the cap bounds how far a chord strays from a curved face,
// and how far apart faces that are not welded (surfaces without trim loops,
// which follow a shared edge by the chords of their grids) may lie. At Fit
// in a 1024 x 768 window the scene's drawn extent spans at most 1024
// pixels, so either is 4e-4 x 1024 = 0.41 pixel times the ratio of the
// diagonal to the drawn extent at most: below a pixel unless the scene is
// seen along its longest side. Models in millimetres with a diagonal of 250 or more (the usual
// parts, the big benchmark files) keep the default 0.1, so their first
// frame costs what it did.
inline constexpr double kDisplayMeshSceneFraction = 4e-4;

// The tolerance to mesh with: the user's setting, or the scene's cap where
// that is finer. A box without points caps nothing.
double DisplayMeshTolerance(double setting, const CBox3D& scene);

} // namespace qap
