// The mapping of a model window onto the viewport and the fixed light and
// material sets of the viewer's OpenGL context.
#include "viewer/app/GLMapping.h"
#include "viewer/model/CColorSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace qap;

TEST(GLMapping, WindowIsWidenedToTheViewportRatio)
{
    struct Case {
        int cx, cy;
        double in[4];   // xmin, xmax, ymin, ymax
        double out[4];
        double scale;
    };
    const Case cases[] = {
        // 200 wide, 100 high on 400 x 400: heightened by 50 on each side.
        {400, 400, {-100, 100, -50, 50}, {-100, 100, -100, 100}, 2.0},
        {400, 400, {0, 200, 0, 100}, {0, 200, -50, 150}, 2.0},
        // 100 wide, 200 high on 400 x 400: widened.
        {400, 400, {0, 100, 0, 200}, {-50, 150, 0, 200}, 2.0},
        // Already in ratio: unchanged.
        {800, 400, {0, 200, 0, 100}, {0, 200, 0, 100}, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " " << c.in[0] << ".." << c.in[1]);
        const SWindowMapping m = FitWindowToViewport(c.cx, c.cy, c.in[0], c.in[1], c.in[2], c.in[3]);
        EXPECT_DOUBLE_EQ(m.xmin, c.out[0]);
        EXPECT_DOUBLE_EQ(m.xmax, c.out[1]);
        EXPECT_DOUBLE_EQ(m.ymin, c.out[2]);
        EXPECT_DOUBLE_EQ(m.ymax, c.out[3]);
        EXPECT_DOUBLE_EQ(m.scale, c.scale);
        EXPECT_DOUBLE_EQ(m.offsetX, -c.scale * c.out[0]);
        EXPECT_DOUBLE_EQ(m.offsetY, -c.scale * c.out[2]);
    }
}

TEST(GLMapping, DegenerateWindowOrViewportKeepsScaleOne)
{
    for (const SWindowMapping& m : {FitWindowToViewport(0, 100, 0, 1, 0, 1), FitWindowToViewport(100, 100, 5, 5, 0, 1)}) {
        EXPECT_DOUBLE_EQ(m.scale, 1.0);
        EXPECT_DOUBLE_EQ(m.offsetX, 0.0);
        EXPECT_DOUBLE_EQ(m.offsetY, 0.0);
    }
}

namespace {

// Where a view point (relative to the window's centre and the middle of the
// depth range) lands in the frustum: eye coordinates as the projection maps
// them, and the point on the unit-distance plane.
struct SFrustumPoint {
    double x, y, distance; // unit-distance picture point, distance from the eye
};
SFrustumPoint IntoFrustum(const SCentralFrustum& f, const SCentralEye& e, double x, double y, double z)
{
    const double ex = f.scale * x - e.eye * e.base;
    const double ey = f.scale * e.yStretch * y;
    const double distance = f.eyeDistance - f.scale * z;
    return {ex / distance, ey / distance, distance};
}

} // namespace

TEST(GLMapping, CentralFrustumShowsTheWholeWindowAndDepthRange)
{
    constexpr double kDistance = 2.2, kShift = -0.0123611, kBase = 0.0358333;
    struct Eye {
        const char* name;
        SCentralEye eye;
    };
    const Eye eyes[] = {
        {"mono", {kDistance, kBase, kShift, 1, 1.0}},
        {"first stereo image", {kDistance, kBase, kShift, -1, 1.0}},
        {"largest base and shift", {kDistance, 0.358333, -0.123611, -1, 1.0}},
        {"eye near the scene", {0.1, kBase, kShift, 1, 1.0}},
        {"quad-buffer stretch", {kDistance, kBase, kShift, 1, 1.4}},
    };
    struct Case {
        const char* name;
        int cx, cy;
        double zmin, zmax;
    };
    const Case cases[] = {
        {"square viewport, shallow scene", 400, 400, -10, 10},
        {"2:1 viewport", 800, 400, -10, 10},
        {"1:2 viewport", 300, 600, -10, 10},
        {"shallow scene far from z = 0", 800, 400, 4990, 5010},
        {"scene as deep as wide", 800, 400, -50, 50},
        {"deep scene", 800, 400, 0, 200},
        {"scene 100 times deeper than wide, 2:1", 800, 400, 0, 10000},
        {"scene 100 times deeper than wide, 1:2", 300, 600, -5000, 5000},
    };
    for (const Case& c : cases) {
        for (const Eye& e : eyes) {
            SCOPED_TRACE(std::string(c.name) + ", " + e.name);
            // A window of 100 x 100 model units about the origin.
            const SCentralFrustum f = CentralFrustum(c.cx, c.cy, -50, 50, -50, 50, c.zmin, c.zmax, e.eye);
            const double n = f.nearPlane;
            // Width against height as the viewport's, the shift at unit distance.
            EXPECT_NEAR((f.right - f.left) / (f.top - f.bottom), double(c.cx) / c.cy, 1e-12);
            EXPECT_NEAR((f.left + f.right) / 2 / n, e.eye.eye * e.eye.shift, 1e-12);
            EXPECT_NEAR(f.top / n, 1.0, 1e-12);
            EXPECT_NEAR(f.bottom / n, -1.0, 1e-12);
            // The widened window's height maps onto 2 units.
            const double height = c.cx >= c.cy ? 100.0 : 100.0 * c.cy / c.cx;
            const double width = height * c.cx / c.cy;
            EXPECT_NEAR(f.scale, 2.0 / height, 1e-12);
            // Every corner of the widened window at the front and at the back
            // of the depth range is in the picture and between the planes.
            const double halfDepth = (c.zmax - c.zmin) / 2;
            for (double x : {-width / 2, width / 2})
                for (double y : {-height / 2, height / 2})
                    for (double z : {-halfDepth, halfDepth}) {
                        const SFrustumPoint p = IntoFrustum(f, e.eye, x, y, z);
                        EXPECT_GT(p.distance, f.nearPlane) << x << " " << y << " " << z;
                        EXPECT_LT(p.distance, f.farPlane) << x << " " << y << " " << z;
                        EXPECT_GE(p.x, f.left / n - 1e-12) << x << " " << y << " " << z;
                        EXPECT_LE(p.x, f.right / n + 1e-12) << x << " " << y << " " << z;
                        EXPECT_GE(p.y, -1.0 - 1e-12) << x << " " << y << " " << z;
                        EXPECT_LE(p.y, 1.0 + 1e-12) << x << " " << y << " " << z;
                    }
            EXPECT_GT(n, 0.0);
        }
        // A scene that lies within the eye's reach keeps the eye distance
        // and the usual planes 1 and 10.
        if ((c.zmax - c.zmin) / 2 * 2.0 / (c.cx >= c.cy ? 100.0 : 100.0 * c.cy / c.cx) < 1.0) {
            SCOPED_TRACE(std::string(c.name) + ", the usual planes");
            const SCentralFrustum f = CentralFrustum(c.cx, c.cy, -50, 50, -50, 50, c.zmin, c.zmax, eyes[0].eye);
            EXPECT_DOUBLE_EQ(f.eyeDistance, kDistance);
            EXPECT_DOUBLE_EQ(f.nearPlane, 1.0);
            EXPECT_DOUBLE_EQ(f.farPlane, 10.0);
        }
    }
}

TEST(GLMapping, LightAndMaterialSetsOfBothModels)
{
    struct Row {
        float lightDiffuse, lightSpecular, modelAmbient;
        float matAmbient, matDiffuse, matSpecular, shininess;
    };
    const Row rows[2] = {
        {0.5f, 0.5f, 0.5f, 0.2f, 0.7f, 0.5f, 50.0f},
        {0.2f, 0.7f, 0.3f, 0.15f, 0.3f, 0.5f, 6.0f},
    };
    for (int model = 0; model < 2; ++model) {
        SCOPED_TRACE(model);
        const SLightSet& l = kLightSets[model];
        const SMaterialSet& m = kMaterialSets[model];
        const Row& r = rows[model];
        for (const SRgba& v : {l.ambient}) {
            EXPECT_EQ(v.r, 0.0f);
            EXPECT_EQ(v.g, 0.0f);
            EXPECT_EQ(v.b, 0.0f);
            EXPECT_EQ(v.a, 1.0f);
        }
        auto grey = [](const SRgba& v, float value) {
            EXPECT_EQ(v.r, value);
            EXPECT_EQ(v.g, value);
            EXPECT_EQ(v.b, value);
            EXPECT_EQ(v.a, 1.0f);
        };
        grey(l.diffuse, r.lightDiffuse);
        grey(l.specular, r.lightSpecular);
        grey(l.modelAmbient, r.modelAmbient);
        grey(m.ambient, r.matAmbient);
        grey(m.diffuse, r.matDiffuse);
        grey(m.specular, r.matSpecular);
        EXPECT_EQ(m.shininess, r.shininess);
    }
    const int directions[8][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0},
                                  {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(kLightDirections[i][k], directions[i][k]);
        EXPECT_EQ(kLightDirections[i][3], 0);
    }
}

TEST(GLMapping, LightsOfASchemeOrLightZeroAlone)
{
    EXPECT_EQ(LightMaskOf(nullptr), 1u);
    EXPECT_EQ(LightModelOf(nullptr), 0);
    CColorSetup builtIn;
    builtIn.FillBuiltIn(COLUMN_SCREEN);
    EXPECT_EQ(LightMaskOf(&builtIn), 5u);
    EXPECT_EQ(LightModelOf(&builtIn), 1);
    CColorSetup odd;
    odd.m_nLightModel = 7; // not a model: the first set
    EXPECT_EQ(LightModelOf(&odd), 0);
}

TEST(GLMapping, CentralFrustumFilledByTheWindowsBox)
{
    // The window's box (the widened window from the front to the back of
    // the depth range) fills the picture: every corner inside it, the
    // nearest face reaching its edge, the picture's proportions kept.
    constexpr double kDistance = 2.2, kShift = -0.0123611, kBase = 0.0358333;
    struct Case {
        const char* name;
        int cx, cy;
        double zmin, zmax;
    };
    const Case cases[] = {
        {"flat scene", 800, 400, -0.001, 0.001},
        {"scene as deep as wide", 800, 400, -50, 50},
        {"deep scene, tall viewport", 300, 600, 0, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCentralEye eye{kDistance, kBase, kShift, 1, 1.0, true};
        const SCentralFrustum f = CentralFrustum(c.cx, c.cy, -50, 50, -50, 50, c.zmin, c.zmax, eye);
        SCentralEye plain = eye;
        plain.fillWindow = false;
        const SCentralFrustum unfilled = CentralFrustum(c.cx, c.cy, -50, 50, -50, 50, c.zmin, c.zmax, plain);
        const double n = f.nearPlane;
        EXPECT_NEAR((f.right - f.left) / (f.top - f.bottom), double(c.cx) / c.cy, 1e-12);
        EXPECT_EQ(f.scale, unfilled.scale);
        EXPECT_EQ(f.eyeDistance, unfilled.eyeDistance);
        const double height = c.cx >= c.cy ? 100.0 : 100.0 * c.cy / c.cx;
        const double width = height * c.cx / c.cy;
        const double halfDepth = (c.zmax - c.zmin) / 2;
        double reach = 0.0; // the largest share of the picture's half sizes
        for (double x : {-width / 2, width / 2})
            for (double y : {-height / 2, height / 2})
                for (double z : {-halfDepth, halfDepth}) {
                    const SFrustumPoint p = IntoFrustum(f, eye, x, y, z);
                    const double halfW = (f.right - f.left) / 2 / n, centre = (f.left + f.right) / 2 / n;
                    const double halfH = f.top / n;
                    reach = std::max({reach, std::fabs(p.x - centre) / halfW, std::fabs(p.y) / halfH});
                    EXPECT_GT(p.distance, f.nearPlane);
                    EXPECT_LT(p.distance, f.farPlane);
                }
        EXPECT_NEAR(reach, 1.0, 1e-9) << "the nearest face reaches the picture's edge";
        // The flat scene fills the picture as the window fills the parallel one.
        if (c.zmax - c.zmin < 0.01) {
            EXPECT_NEAR(f.top / n, 1.0 / kDistance, 0.01);
        }
    }
}
