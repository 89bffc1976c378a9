// The parallel mapping of a model window onto a viewport, and the fixed
// light and material sets of the viewer's OpenGL context. Plain arithmetic
// and tables, without OpenGL, so that they are tested headless.
#pragma once

#include "platform/Types.h"

namespace qap {

class CColorSetup;

// A model window (x and y) widened to the viewport's ratio, and the pixel
// mapping: pixel = scale x coordinate + offset.
struct SWindowMapping {
    double xmin = 0.0, xmax = 1.0, ymin = 0.0, ymax = 1.0;
    double scale = 1.0;
    double offsetX = 0.0, offsetY = 0.0;
};

// Widens the window in x or in y (never shrinks it) so that it has the
// ratio of the cx x cy viewport, then maps it onto the viewport's width.
// A degenerate window or viewport (a side not above zero) keeps the window
// and maps with scale 1.
SWindowMapping FitWindowToViewport(int cx, int cy, double xmin, double xmax, double ymin, double ymax);

// The eye of one image of the central projection. distance is the eye's
// distance from the middle of the scene's depth range and base its sideways
// offset, both in frustum units (the model window is 2 units high there);
// shift is the asymmetric shift of the frustum at unit distance; eye is -1
// for the first image of a stereo pair, +1 for the second and the mono
// image; yStretch stretches the picture in y (the quad-buffer display).
struct SCentralEye {
    double distance = 0.0;
    double base = 0.0;
    double shift = 0.0;
    int eye = 1;
    double yStretch = 1.0;
    // The frustum narrowed about its axis until the window's box (the
    // window from the front to the back of the depth range) fills the
    // picture: the nearest face of the box reaches the picture's edges.
    bool fillWindow = false;
};

// The central projection of one image: the frustum (as glFrustum takes it),
// the scale that maps the model window into it and the eye's distance from
// the middle of the depth range. The window, widened to the viewport's
// ratio, is mapped onto a rectangle 2 high and 2 x cx/cy wide, so that the
// picture keeps the model's proportions in any viewport. The eye stands at
// the given distance from the middle of the depth range zmin to zmax (view
// units), but never so near that the front of that range comes closer than
// where the window fills the picture: then everything inside the window and
// the depth range, however deep, is in front of the eye and in the picture.
// The near and far planes enclose the depth range.
struct SCentralFrustum {
    double left = -1.0, right = 1.0, bottom = -1.0, top = 1.0, nearPlane = 1.0, farPlane = 10.0;
    double scale = 1.0;       // model units to frustum units
    double eyeDistance = 0.0; // from the eye to the middle of the depth range, frustum units
};
SCentralFrustum CentralFrustum(int cx, int cy, double xmin, double xmax, double ymin, double ymax, double zmin,
                               double zmax, const SCentralEye& eye);

// Four components of a light or material value.
struct SRgba {
    float r, g, b, a;
};

// The light values of one lighting model, the same for all eight lights.
struct SLightSet {
    SRgba ambient;
    SRgba diffuse;
    SRgba specular;
    SRgba modelAmbient; // the light model's ambient
};

// The material of front and back faces of one lighting model.
struct SMaterialSet {
    SRgba ambient;
    SRgba diffuse;
    SRgba specular;
    float shininess;
};

inline constexpr int kLightModelCount = 2;
inline constexpr int kLightCount = 8;

// Lighting model 0 and 1 (CColorSetup::m_nLightModel).
extern const SLightSet kLightSets[kLightModelCount];
extern const SMaterialSet kMaterialSets[kLightModelCount];
// Directions of lights 0 to 7 (directional lights, w = 0).
extern const int kLightDirections[kLightCount][4];

// The lighting model of a scheme (0 without one; an unknown model counts as 0).
int LightModelOf(const CColorSetup* scheme);
// The lights switched on: bit i for light i; light 0 only without a scheme.
unsigned LightMaskOf(const CColorSetup* scheme);

} // namespace qap
