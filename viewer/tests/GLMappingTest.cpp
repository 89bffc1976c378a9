// The mapping of a model window onto the viewport and the fixed light and
// material sets of the viewer's OpenGL context.
#include "viewer/app/GLMapping.h"
#include "viewer/model/CColorSetup.h"

#include <gtest/gtest.h>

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

TEST(GLMapping, CentralFrustumTakesTheViewportsRatioAndTheScenesDepth)
{
    constexpr double kDistance = 2.2, kShift = -0.0123611;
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
        {"deep scene", 800, 400, 0, 200},
        {"scene deeper than twice the eye distance", 800, 400, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window of 100 x 100 model units.
        for (int eye : {-1, 1}) {
            const SCentralFrustum f = CentralFrustum(c.cx, c.cy, -50, 50, -50, 50, c.zmin, c.zmax, kDistance, kShift, eye);
            const double n = f.nearPlane;
            // Width against height as the viewport's, the shift at unit distance.
            EXPECT_NEAR((f.right - f.left) / (f.top - f.bottom), double(c.cx) / c.cy, 1e-12);
            EXPECT_NEAR((f.left + f.right) / 2 / n, eye * kShift, 1e-12);
            EXPECT_NEAR(f.top / n, 1.0, 1e-12);
            EXPECT_NEAR(f.bottom / n, -1.0, 1e-12);
            // The widened window's height maps onto 2 units.
            const double height = c.cx >= c.cy ? 100.0 : 100.0 * c.cy / c.cx;
            EXPECT_NEAR(f.scale, 2.0 / height, 1e-12);
            // The scene's depth lies between the planes (but for what comes
            // nearer than the eye); a shallow one keeps the usual planes 1
            // and 10.
            const double halfDepth = (c.zmax - c.zmin) / 2 * f.scale;
            if (halfDepth < kDistance) {
                EXPECT_LT(n, kDistance - halfDepth);
            }
            EXPECT_GT(n, 0.0);
            EXPECT_GT(f.farPlane, kDistance + halfDepth);
            if (halfDepth < 1.0) {
                EXPECT_DOUBLE_EQ(n, 1.0);
                EXPECT_DOUBLE_EQ(f.farPlane, 10.0);
            }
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
