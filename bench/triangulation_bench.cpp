// Surface triangulation with trim constraints: a bicubic NURBS surface of
// 10 x 10 spans (made from 10 x 10 Bezier patches over the breakpoints
// 0 .. 10 in u and v) trimmed by a circular hole of radius 3 about the
// middle of its knot rectangle in 128 segments, triangulated at
// three chord tolerances whose triangle counts grow about tenfold from one
// to the next. Each run builds the cells, inserts the hole as constraint
// edges, classifies the regions and evaluates vertices and normals.
//
// Prints triangles per second and the peak memory per triangle (above the
// memory in use before the run) at each tolerance, and the ratio of the
// per-triangle times of the largest and the smallest mesh. The ratio must
// stay at or below 1.5; the program exits with 1 when it does not.
//
// Times are the thread's CPU time, the best of several runs; freed memory
// stays with the process so that no size pays the first touch of its
// pages alone (see mesh_bench.cpp).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <memory>
#include <string>

#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPatch.h"
#include "geometry/surfaces/CSurface1.h"

#include "BenchSupport.h"

namespace {

using benchsupport::ReadStatusKb;
using benchsupport::ResetPeak;
using benchsupport::ThreadSeconds;

// The largest allowed ratio of the per-triangle times, largest / smallest.
constexpr double kMaxTimeRatio = 1.5;
constexpr int kSpans = 10;
constexpr int kBicubicPoints = 4;
constexpr int kHoleSegments = 128;
constexpr double kHoleRadius = 3.0;
constexpr double kPi = 3.141592653589793;

// Chord tolerances giving about 2 x 10^3, 1.5 x 10^4 and 1.6 x 10^5 triangles
// (the largest close to the cap of 30 subdivisions per cell side).
constexpr double kTolerances[] = {3e-3, 3e-4, 2e-6};

CVertex Shape(double x, double y)
{
    return CVertex(x, y, 0.8 * std::sin(0.9 * x) * std::cos(0.7 * y) + 0.05 * x * y);
}

std::unique_ptr<CNurbsSurf> HoledSurface()
{
    CSurface1 record;
    record.m_nU = kSpans;
    record.m_nV = kSpans;
    record.m_PatchCount = kSpans * kSpans;
    record.m_Name = "bench";
    record.m_pPatches = std::make_unique<CPatch[]>(size_t(record.m_PatchCount));
    for (int iv = 0; iv < kSpans; ++iv) {
        for (int iu = 0; iu < kSpans; ++iu) {
            CPatch p(kBicubicPoints, kBicubicPoints);
            for (int j = 0; j < kBicubicPoints; ++j)
                for (int i = 0; i < kBicubicPoints; ++i)
                    p.SetControlPoint(i, j, Shape(iu + i / 3.0, iv + j / 3.0));
            record.m_pPatches[iu + iv * kSpans] = p;
        }
    }
    auto surface = std::make_unique<CNurbsSurf>(CBezSurf(record));
    const CBox2D r = surface->GetKnotBounds();
    CVertexArray outer;
    for (const CVertex& p : {CVertex(r.xmin, r.ymin, 0), CVertex(r.xmax, r.ymin, 0), CVertex(r.xmax, r.ymax, 0),
                             CVertex(r.xmin, r.ymax, 0), CVertex(r.xmin, r.ymin, 0)})
        outer.Add(p);
    surface->SetOuterTrimLoop(&outer);
    const double cu = 0.5 * (r.xmin + r.xmax);
    const double cv = 0.5 * (r.ymin + r.ymax);
    const double radius = kHoleRadius * (r.xmax - r.xmin) / kSpans;
    CVertexArray hole;
    for (int k = 0; k <= kHoleSegments; ++k) {
        const double a = -2.0 * kPi * (k % kHoleSegments) / kHoleSegments;
        hole.Add(CVertex(cu + radius * std::cos(a), cv + radius * std::sin(a), 0.0));
    }
    surface->AddInnerTrimLoop(&hole);
    return surface;
}

struct Result {
    double tolerance = 0;
    int triangles = 0;
    int active = 0;
    double secondsPerTriangle = 0;
    double peakBytesPerTriangle = 0;
};

void RunOnce(Result& r, bool measureMemory)
{
    std::unique_ptr<CNurbsSurf> surface = HoledSurface();
    if (measureMemory)
        malloc_trim(0);
    ResetPeak();
    const long baseKb = ReadStatusKb("VmRSS:");
    const double start = ThreadSeconds();
    surface->Triangulate(CTriParams(r.tolerance, 1000.0, 1));
    const double stop = ThreadSeconds();
    const long peakKb = ReadStatusKb("VmHWM:");
    const CTrirep* mesh = surface->m_pMesh.get();
    if (!mesh || !mesh->HasFlags(MESH_TRIMMED) || mesh->GetFacetCount() >= mesh->GetTriangleCount()) {
        std::printf("unexpected result: no trimmed mesh with a hole\n");
        std::exit(2);
    }
    r.triangles = mesh->GetTriangleCount();
    r.active = mesh->GetFacetCount();
    benchmark::DoNotOptimize(r.active);
    const double perTriangle = (stop - start) / r.triangles;
    if (r.secondsPerTriangle == 0 || perTriangle < r.secondsPerTriangle)
        r.secondsPerTriangle = perTriangle;
    if (measureMemory)
        r.peakBytesPerTriangle = 1024.0 * double(peakKb - baseKb) / r.triangles;
}

} // namespace

int main()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    constexpr int kRounds = 5;
    constexpr int kSizes = int(sizeof(kTolerances) / sizeof(kTolerances[0]));
    Result results[kSizes];
    for (int s = 0; s < kSizes; ++s)
        results[s].tolerance = kTolerances[s];
    // Rounds over all sizes, so that each sees the same load of the machine.
    for (int round = 0; round < kRounds; ++round)
        for (Result& r : results)
            for (int k = 0; k < (r.triangles > 0 && r.triangles < 50000 ? 3 : 1); ++k)
                RunOnce(r, round == 0 && k == 0);
    for (const Result& r : results) {
        std::printf("triangulation of a 10 x 10 bicubic NURBS surface with a hole, tolerance %8.1e: %7d triangles "
                    "(%7d active), %10.0f triangles/s, peak %6.0f bytes/triangle\n",
                    r.tolerance, r.triangles, r.active, 1.0 / r.secondsPerTriangle, r.peakBytesPerTriangle);
    }
    const double ratio = results[kSizes - 1].secondsPerTriangle / results[0].secondsPerTriangle;
    std::printf("per-triangle time ratio largest / smallest: %.3f (limit %.1f)\n", ratio, kMaxTimeRatio);
    if (ratio > kMaxTimeRatio) {
        std::printf("FAIL: the per-triangle time grows faster than allowed\n");
        return 1;
    }
    return 0;
}
