#include "viewer/app/GLMapping.h"

#include <algorithm>
#include <cmath>

#include "viewer/model/CColorSetup.h"

namespace qap {

SWindowMapping FitWindowToViewport(int cx, int cy, double xmin, double xmax, double ymin, double ymax)
{
    SWindowMapping m{xmin, xmax, ymin, ymax, 1.0, 0.0, 0.0};
    const double w = (xmax - xmin) / 2.0;
    const double h = (ymax - ymin) / 2.0;
    if (cx <= 0 || cy <= 0 || !(w > 0.0) || !(h > 0.0))
        return m;
    const double t = double(cy) / double(cx);
    if (h / w >= t) {
        const double grow = (h / w / t - 1.0) * w;
        m.xmin -= grow;
        m.xmax += grow;
    } else {
        const double grow = (t / (h / w) - 1.0) * h;
        m.ymin -= grow;
        m.ymax += grow;
    }
    m.scale = double(cx) / (m.xmax - m.xmin);
    m.offsetX = -m.scale * m.xmin;
    m.offsetY = -m.scale * m.ymin;
    return m;
}

namespace {
// The planes of a scene that lies between them: these, as the stereo
// display always had them.
constexpr double kUsualNearPlane = 1.0;
constexpr double kUsualFarPlane = 10.0;
// The planes stay clear of the scene's depth range by this share of their
// distance from the eye.
constexpr double kDepthMargin = 0.05;

// The least distance from the eye at which the window (half sizes aspect and
// 1 in frustum units, centred on the eye's axis but for the eye's base)
// lies inside the frustum of the eye.
double WindowFillingDistance(double aspect, const SCentralEye& e)
{
    double nearest = std::max(1.0, e.yStretch);
    // Right edge: (aspect - eye b) / D <= eye s + aspect; left edge:
    // (-aspect - eye b) / D >= eye s - aspect. A shift beyond the picture's
    // half width leaves no distance that fits: that edge is not asked for.
    const double b = e.eye * e.base, s = e.eye * e.shift;
    if (aspect + s > 0.0)
        nearest = std::max(nearest, (aspect - b) / (aspect + s));
    if (aspect - s > 0.0)
        nearest = std::max(nearest, (aspect + b) / (aspect - s));
    return nearest;
}
} // namespace

SCentralFrustum CentralFrustum(int cx, int cy, double xmin, double xmax, double ymin, double ymax, double zmin,
                               double zmax, const SCentralEye& eye)
{
    SCentralFrustum f;
    const double aspect = cx > 0 && cy > 0 ? double(cx) / double(cy) : 1.0;
    const SWindowMapping m = FitWindowToViewport(cx, cy, xmin, xmax, ymin, ymax);
    const double height = m.ymax - m.ymin;
    f.scale = height > 0.0 && std::isfinite(height) ? 2.0 / height : 1.0;
    const double halfDepth = std::isfinite(zmax - zmin) ? std::fabs(zmax - zmin) / 2.0 * f.scale : 0.0;
    // The front of the depth range no nearer than where the window fills
    // the picture.
    const double distance = std::isfinite(eye.distance) ? eye.distance : 0.0;
    f.eyeDistance = std::max(distance, WindowFillingDistance(aspect, eye) + halfDepth);
    const double front = f.eyeDistance - halfDepth;
    const double back = f.eyeDistance + halfDepth;
    f.nearPlane = std::min(kUsualNearPlane, front * (1.0 - kDepthMargin));
    f.farPlane = std::max(kUsualFarPlane, back * (1.0 + kDepthMargin));
    // The extents at unit distance, taken to the near plane.
    double halfWidth = aspect, halfHeight = 1.0;
    if (eye.fillWindow) {
        // How far the corners of the window's box reach from the axis at
        // unit distance; the picture's half sizes shrink to that reach.
        double reachX = 0.0, reachY = 0.0;
        const double b = eye.eye * eye.base, s = eye.eye * eye.shift;
        for (double z : {-halfDepth, halfDepth}) {
            const double d = f.eyeDistance - z;
            for (double x : {-aspect, aspect})
                reachX = std::max(reachX, std::fabs((x - b) / d - s));
            reachY = std::max(reachY, eye.yStretch / d);
        }
        const double k = std::min(reachX > 0.0 ? aspect / reachX : 1.0, reachY > 0.0 ? 1.0 / reachY : 1.0);
        if (k > 1.0 && std::isfinite(k)) {
            halfWidth = aspect / k;
            halfHeight = 1.0 / k;
        }
    }
    const double n = f.nearPlane;
    f.left = (eye.eye * eye.shift - halfWidth) * n;
    f.right = (eye.eye * eye.shift + halfWidth) * n;
    f.bottom = -halfHeight * n;
    f.top = halfHeight * n;
    return f;
}

const SLightSet kLightSets[kLightModelCount] = {
    {{0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}},
    {{0, 0, 0, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.7f, 0.7f, 0.7f, 1}, {0.3f, 0.3f, 0.3f, 1}},
};

const SMaterialSet kMaterialSets[kLightModelCount] = {
    {{0.2f, 0.2f, 0.2f, 1}, {0.7f, 0.7f, 0.7f, 1}, {0.5f, 0.5f, 0.5f, 1}, 50.0f},
    {{0.15f, 0.15f, 0.15f, 1}, {0.3f, 0.3f, 0.3f, 1}, {0.5f, 0.5f, 0.5f, 1}, 6.0f},
};

const int kLightDirections[kLightCount][4] = {
    {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, -1, 0, 0},
    {-1, 1, 1, 0}, {1, 1, 1, 0}, {1, -1, 1, 0}, {-1, -1, 1, 0},
};

int LightModelOf(const CColorSetup* scheme)
{
    if (!scheme || scheme->m_nLightModel >= kLightModelCount)
        return 0;
    return scheme->m_nLightModel;
}

unsigned LightMaskOf(const CColorSetup* scheme)
{
    return scheme ? unsigned(scheme->m_byLights) : 1u;
}

} // namespace qap
