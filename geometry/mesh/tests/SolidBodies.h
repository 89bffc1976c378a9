// Closed bodies of many faces for the tests of the solid boundary model and
// of its output.
#pragma once

#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/surfaces/CBezSurf.h"

#include <cmath>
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

// The closed box [0, 3] x [0, 2] x [0, 1] of six faces (normals
// outwards) whose top is a larger plane trimmed by a loop that strays from
// the box along its side x = 3: there the loop runs at x = 3 + gap(y),
// the gap wandering between `least` and `most` (`periods` waves along the
// side, `least` at its ends), as the trim curves of a file stray from the
// edges their faces share. The side x = 3 is cut into `sideFaces` equal
// faces across y, whose corners the top's loop passes at the gap there.
inline constexpr int WANDER_PERIODS = 2;
inline constexpr int WANDER_POINTS = 40;
inline std::unique_ptr<CGroupArray> BoxWithWanderingSide(double least, double most, int periods = WANDER_PERIODS,
                                                         int sideFaces = 1)
{
    constexpr double X = 3, Y = 2, Z = 1, MARGIN = 0.5;
    auto group = std::make_unique<CGroupArray>("box with a wandering side");
    const CVertex c[8] = {{0, 0, 0}, {X, 0, 0}, {0, Y, 0}, {X, Y, 0}, {0, 0, Z}, {X, 0, Z}, {0, Y, Z}, {X, Y, Z}};
    auto add = [&](const CVertex& p00, const CVertex& p10, const CVertex& p01, const CVertex& p11) {
        group->GetMembers().Add(new CBezSurf(p00, p10, p01, p11, "face"));
    };
    add(c[0], c[2], c[1], c[3]); // z = 0
    add(c[0], c[1], c[4], c[5]); // y = 0
    add(c[2], c[6], c[3], c[7]); // y = Y
    add(c[0], c[4], c[2], c[6]); // x = 0
    for (int k = 0; k < sideFaces; ++k) { // x = X
        const double y0 = Y * k / sideFaces, y1 = Y * (k + 1) / sideFaces;
        add(CVertex(X, y0, 0), CVertex(X, y1, 0), CVertex(X, y0, Z), CVertex(X, y1, Z));
    }
    // The top: u along x, v along y, MARGIN beyond the box all round.
    const double w = X + 2 * MARGIN, h = Y + 2 * MARGIN;
    auto* top = new CBezSurf(CVertex(-MARGIN, -MARGIN, Z), CVertex(X + MARGIN, -MARGIN, Z),
                             CVertex(-MARGIN, Y + MARGIN, Z), CVertex(X + MARGIN, Y + MARGIN, Z), "top");
    auto uv = [&](double x, double y) { return CVertex((x + MARGIN) / w, (y + MARGIN) / h, 0); };
    CVertexArray loop;
    loop.Add(uv(0, 0));
    for (int k = 0; k <= WANDER_POINTS; ++k) {
        const double y = Y * k / WANDER_POINTS;
        const double wave = 0.5 * (1 - std::cos(TWO_PI * periods * y / Y));
        loop.Add(uv(X + least + (most - least) * wave, y));
    }
    loop.Add(uv(0, Y));
    loop.Add(uv(0, 0));
    top->SetOuterTrimLoop(&loop);
    group->GetMembers().Add(top);
    return group;
}

} // namespace msbo_test
