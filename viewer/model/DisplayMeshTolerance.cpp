#include "viewer/model/DisplayMeshTolerance.h"

#include <algorithm>
#include <cmath>

namespace qap {

double DisplayMeshTolerance(double setting, const CBox3D& scene)
{
    if (!scene.HasPoints())
        return setting;
    const double cap = kDisplayMeshSceneFraction * scene.DiagonalLength();
    // A scene without extent (a single point) gives no useful cap.
    if (!std::isfinite(cap) || cap <= 0.0)
        return setting;
    return std::min(setting, cap);
}

} // namespace qap
