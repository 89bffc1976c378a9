#include "viewer/app/GLMapping.h"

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
