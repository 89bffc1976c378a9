// The facets of a written binary STL file as stored (the 32-bit floats
// widened), read without any cleaning, and the check that they form closed
// bodies facing outward: what an STL reader that pairs edges exactly finds;
// and what admesh, where it is installed, finds to mend in the file.
#pragma once

#include "exchange/stl/tests/AdmeshSupport.h"
#include "geometry/mesh/ExportMeshClosing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace stlfacets {

inline std::vector<std::array<CVertex, 3>> ReadBinaryFacets(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::array<CVertex, 3>> facets;
    constexpr size_t kHeader = 84, kRecord = 50, kCountAt = 80, kCornersAt = 12;
    if (bytes.size() < kHeader)
        return facets;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + kCountAt, sizeof count);
    EXPECT_EQ(bytes.size(), kHeader + size_t(count) * kRecord) << path;
    for (size_t i = 0; i < count && kHeader + (i + 1) * kRecord <= bytes.size(); ++i) {
        const char* r = bytes.data() + kHeader + i * kRecord + kCornersAt;
        std::array<CVertex, 3> f;
        for (size_t c = 0; c < 3; ++c) {
            float xyz[3];
            std::memcpy(xyz, r + sizeof xyz * c, sizeof xyz);
            f[c] = CVertex(xyz[0], xyz[1], xyz[2]);
        }
        facets.push_back(f);
    }
    return facets;
}

// Every edge of the file's facets pairs with one other facet's edge run the
// other way; no facet has two equal corners; the volume is positive.
inline void ExpectClosedAndOutward(const std::string& path)
{
    const SEdgePairing p = CheckEdgePairing(ReadBinaryFacets(path));
    EXPECT_GT(p.facets, 0);
    EXPECT_EQ(p.degenerate, 0);
    EXPECT_EQ(p.openEdges, 0);
    EXPECT_EQ(p.backwardEdges, 0);
    EXPECT_EQ(p.overusedEdges, 0);
    EXPECT_GT(p.volume, 0.0) << "facing inward";
}

// admesh finds no facet to mend, add or turn, and a positive volume.
inline void ExpectAdmeshFindsNothingToMend(const std::string& path)
{
    if (!admeshtest::HasAdmesh())
        return;
    using admeshtest::ReportValue;
    const std::string report = admeshtest::RunAdmesh(path);
    EXPECT_EQ(ReportValue(report, "Degenerate facets"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Total disconnected facets"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Backwards edges"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Facets reversed"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Facets added"), 0.0) << report;
    EXPECT_GT(ReportValue(report, "Volume"), 0.0) << report;
}

} // namespace stlfacets
