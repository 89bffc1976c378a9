// The tolerance that the views mesh surfaces with: the settings' value,
// capped by the scene's size.
#include <gtest/gtest.h>

#include "viewer/model/DisplayMeshTolerance.h"

#include <cmath>

using namespace qap;

TEST(DisplayMeshTolerance, SettingHoldsUnlessTheSceneIsSmallBesideIt)
{
    // A box of 0.10 x 0.12 x 0.03 units (diagonal 0.159) and one of
    // 200 x 150 x 50 millimetres (diagonal 274.1).
    const CBox3D small(0.0, 0.10, 0.0, 0.12, 0.0, 0.03);
    const CBox3D part(0.0, 200.0, 0.0, 150.0, 0.0, 50.0);
    const double smallCap = 4e-4 * std::sqrt(0.10 * 0.10 + 0.12 * 0.12 + 0.03 * 0.03);
    struct Case {
        const char* name;
        double setting;
        CBox3D scene;
        double expected;
    } cases[] = {
        {"default setting, part in millimetres", 0.1, part, 0.1},
        {"default setting, small model: capped", 0.1, small, smallCap},
        {"finer setting than the cap holds", 1e-5, small, 1e-5},
        {"coarse setting, part: capped", 1.0, part, 4e-4 * part.DiagonalLength()},
        {"box without points caps nothing", 0.1, CBox3D(), 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DisplayMeshTolerance(c.setting, c.scene), c.expected, 1e-12);
    }
}
