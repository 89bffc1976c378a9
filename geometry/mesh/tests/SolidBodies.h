// Closed bodies of many faces for the tests of the solid boundary model and
// of its output.
#pragma once

#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CBezSurf.h"

#include <memory>

namespace msbo_test {

// The closed box [0, 3] x [0, 2] x [0, 1] whose six sides are cut into grids
// of bilinear faces, each side with its own counts (times the scale), so
// that the faces of two neighbouring sides meet with their corners at
// different places along the box's edges (T-junctions), and the points of
// their loops lie at different places too. 96 x scaleU x scaleV faces
// (each side's first count times scaleU, its second times scaleV), every
// face's normal (u x v) outwards; the box's sides are `size` times 3, 2
// and 1 long.
inline std::unique_ptr<CGroupArray> GriddedBox(int scaleU, int scaleV, double size = 1.0)
{
    auto group = std::make_unique<CGroupArray>("gridded box");
    const double X = 3 * size, Y = 2 * size, Z = 1 * size;
    // A side: origin, the two directions (u x v outwards) and its counts.
    struct Side {
        CVertex o;
        CVektor u, v;
        int nu, nv;
    };
    const Side sides[] = {
        {{0, 0, 0}, {0, Y, 0}, {X, 0, 0}, 5, 7}, // z = 0
        {{0, 0, Z}, {X, 0, 0}, {0, Y, 0}, 4, 3}, // z = Z
        {{0, 0, 0}, {X, 0, 0}, {0, 0, Z}, 6, 2}, // y = 0
        {{0, Y, 0}, {0, 0, Z}, {X, 0, 0}, 3, 5}, // y = Y
        {{0, 0, 0}, {0, 0, Z}, {0, Y, 0}, 3, 4}, // x = 0
        {{X, 0, 0}, {0, Y, 0}, {0, 0, Z}, 5, 2}, // x = X
    };
    for (const Side& s : sides) {
        const int nu = s.nu * scaleU, nv = s.nv * scaleV;
        auto at = [&](int a, int b) { return s.o + s.u * (double(a) / nu) + s.v * (double(b) / nv); };
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                group->GetMembers().Add(new CBezSurf(at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1), "face"));
    }
    return group;
}

// The gridded box with both counts of every side times the scale:
// 96 x scale^2 faces.
inline std::unique_ptr<CGroupArray> GriddedBox(int scale)
{
    return GriddedBox(scale, scale);
}

} // namespace msbo_test
