// Cleaning of STL triangle soups: the whole-file cleaning sequence (merge
// vertices and normals, drop degenerate and duplicate facets, link the
// neighbours, mark the feature edges) on a sphere of 10^5 and of 10^6 loose
// facets, each facet with its own three corners as an STL file gives them.
//
// Prints facets per second and the peak memory per facet (soup and
// cleaning, above the memory in use before the soup was made) at both
// sizes, and the ratio of the per-facet times. The cost must grow no faster
// than n log n: the ratio must stay at or below 1.3; the program exits with
// 1 when it does not.
//
// Times are the thread's CPU time (the machine may be busy with other
// work), the best of several runs. The allocator keeps the memory that a
// run frees for the next one at both sizes: by default glibc keeps freed
// blocks only up to 32 MB, so the small soup would work in memory the
// process already holds while the large one would pay the first touch of
// every page again, which measures the operating system rather than the
// cleaning. The first run of each size starts from trimmed memory and
// gives the peak memory figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <string>

#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"

#include "BenchSupport.h"

namespace {

using benchsupport::ReadStatusKb;
using benchsupport::ResetPeak;
using benchsupport::ThreadSeconds;

// The largest allowed ratio of the per-facet times at 10^6 and 10^5 facets.
constexpr double kMaxTimeRatio = 1.3;

struct SphereSize {
    int segments; // around the axis
    int rings;    // from pole to pole
    int Facets() const { return 2 * segments * (rings - 1); }
};

// 2 x 250 x 200 = 10^5 and 2 x 1000 x 500 = 10^6 facets.
constexpr SphereSize kSmall{250, 201};
constexpr SphereSize kLarge{1000, 501};

CVertex SpherePoint(const SphereSize& s, int ring, int segment)
{
    constexpr double pi = 3.141592653589793;
    if (ring == 0)
        return CVertex(0, 0, 1);
    if (ring == s.rings)
        return CVertex(0, 0, -1);
    const double theta = pi * ring / s.rings;
    const double phi = 2 * pi * (segment % s.segments) / s.segments;
    return CVertex(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
}

// The facets of a unit sphere, one by one, with outward facet normals.
std::unique_ptr<CTrirep> SphereSoup(const SphereSize& s)
{
    const int n = s.Facets();
    auto mesh = std::make_unique<CTrirep>(CTriParams(), n, 0, 3 * n, n);
    int i = 0;
    auto add = [&](const CVertex& a, const CVertex& b, const CVertex& c) {
        const CVertex corners[3] = {a, b, c};
        const CVertex m((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
        mesh->AddFacet(i++, corners, Normalize(CVektor(m)));
    };
    for (int r = 0; r < s.rings; ++r) {
        for (int j = 0; j < s.segments; ++j) {
            const CVertex p00 = SpherePoint(s, r, j), p01 = SpherePoint(s, r, j + 1);
            const CVertex p10 = SpherePoint(s, r + 1, j), p11 = SpherePoint(s, r + 1, j + 1);
            if (r == 0) {
                add(p00, p10, p11);
            } else if (r == s.rings - 1) {
                add(p00, p10, p01);
            } else {
                add(p00, p10, p11);
                add(p00, p11, p01);
            }
        }
    }
    return mesh;
}

struct Result {
    int facets = 0;
    double secondsPerFacet = 0;
    double peakBytesPerFacet = 0;
};

// One run: the soup is made, then cleaned; the cleaning's CPU time and,
// when asked, the peak memory above what was in use before the soup.
void RunOnce(const SphereSize& s, Result& r, bool measureMemory)
{
    r.facets = s.Facets();
    if (measureMemory)
        malloc_trim(0);
    ResetPeak();
    const long baseKb = ReadStatusKb("VmRSS:");
    std::unique_ptr<CTrirep> mesh = SphereSoup(s);
    const double start = ThreadSeconds();
    mesh->CleanReadStlFile();
    const double stop = ThreadSeconds();
    const long peakKb = ReadStatusKb("VmHWM:");
    benchmark::DoNotOptimize(mesh->GetTriangleCount());
    if (mesh->GetTriangleCount() != r.facets || mesh->CountOpenEdges() != 0) {
        std::printf("unexpected result: %d triangles, %d open edges\n", mesh->GetTriangleCount(),
                    mesh->CountOpenEdges());
        std::exit(2);
    }
    const double perFacet = (stop - start) / r.facets;
    if (r.secondsPerFacet == 0 || perFacet < r.secondsPerFacet)
        r.secondsPerFacet = perFacet;
    if (measureMemory)
        r.peakBytesPerFacet = 1024.0 * double(peakKb - baseKb) / r.facets;
}

} // namespace

int main()
{
    // Freed memory stays with the process (see the top of this file): no
    // block is mapped on its own, and the heap is never given back.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // Rounds of a few small runs and one large run, so that both sizes
    // see the same load of the machine; the best time of each counts.
    constexpr int kRounds = 5;
    constexpr int kSmallPerRound = 3;
    Result small;
    Result large;
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < kSmallPerRound; ++k)
            RunOnce(kSmall, small, round == 0 && k == 0);
        RunOnce(kLarge, large, round == 0);
    }
    for (const Result& r : {small, large}) {
        std::printf("STL-file cleaning of a sphere soup, %8d facets: %12.0f facets/s, peak %6.0f bytes/facet\n",
                    r.facets, 1.0 / r.secondsPerFacet, r.peakBytesPerFacet);
    }
    const double ratio = large.secondsPerFacet / small.secondsPerFacet;
    std::printf("per-facet time ratio 10^6 / 10^5: %.3f (limit %.1f)\n", ratio, kMaxTimeRatio);
    if (ratio > kMaxTimeRatio) {
        std::printf("FAIL: the per-facet time grows faster than allowed\n");
        return 1;
    }
    return 0;
}
