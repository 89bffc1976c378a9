// Growth of the point searches of the geometry kernel: nearest points of
// another set, the merge of near points (points in a cube, and on a sphere
// about (1, 1, 1), where the merge keys all but coincide) and the chaining
// of shuffled segments, each at 10^5 and 10^6 points. Prints the time per
// point at both sizes and their ratio, which must stay at or below 1.5
// (n log n growth); the answers on the smaller set must equal those of the
// key walks that the searches replaced. The hatching of a star polygon by
// 200 lines is timed likewise at 10^4 and 10^5 vertices (time per vertex
// and ratio), its segments on the smaller star compared with those of every
// line crossed with every edge. Exits with 1 when any of them fails.
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/PointMatching.h"
#include "geometry/tests/PointSearchReference.h"
#include "platform/CArray.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSmall = 100000;
constexpr int kLarge = 1000000;
constexpr double kMaxRatio = 1.5;

double Seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

CVertexArray FromVector(const std::vector<CVertex>& v)
{
    CVertexArray a;
    a.SetSize(INT_PTR(v.size()));
    std::copy(v.begin(), v.end(), a.GetData());
    return a;
}

std::vector<CVertex> Cube(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> c(0.0, 1.0);
    std::vector<CVertex> v(static_cast<size_t>(n));
    for (CVertex& p : v)
        p = CVertex(c(rng), c(rng), c(rng));
    return v;
}

// n points as n / 2 pairs, the second of each moved by up to jitter on
// every axis, shuffled: what the merge of a mesh's shared corners sees.
std::vector<CVertex> Pairs(const std::vector<CVertex>& base, double jitter, std::mt19937& rng)
{
    std::uniform_real_distribution<double> j(-jitter, jitter);
    std::vector<CVertex> v;
    v.reserve(2 * base.size());
    for (const CVertex& p : base) {
        v.push_back(p);
        v.emplace_back(p.x + j(rng), p.y + j(rng), p.z + j(rng));
    }
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

std::vector<CVertex> Sphere(int n, double radius, std::mt19937& rng)
{
    std::normal_distribution<double> g;
    std::vector<CVertex> v(static_cast<size_t>(n));
    for (CVertex& p : v)
        p = CVertex(1, 1, 1) + radius * Normalize(CVektor(g(rng), g(rng), g(rng)));
    return v;
}

std::vector<int> ToVector(const CUIntArray& a)
{
    return std::vector<int>(a.GetData(), a.GetData() + a.GetSize());
}

// One measured operation on a set of n points, made once: run() is the
// kernel's search (timed), same() compares its last answers with the key
// walk's.
struct Trial {
    std::function<void()> run;
    std::function<bool()> same;
};

struct Case {
    const char* name;
    std::function<Trial(int n)> make;
    int checkSize; // the size at which the answers are compared
};

Trial NearestPoints(int n)
{
    std::mt19937 rng(1);
    auto other = std::make_shared<CVertexArray>(FromVector(Cube(n, rng)));
    auto queries = std::make_shared<CVertexArray>(FromVector(Cube(n, rng)));
    auto found = std::make_shared<std::unique_ptr<CUIntArray>>();
    return {[=] { found->reset(queries->FindNearestIn(*other)); },
            [=] { return ToVector(**found) == reference::FindNearestIn(*queries, *other); }};
}

Trial Merge(std::vector<CVertex> pts, double tol)
{
    auto array = std::make_shared<CVertexArray>(FromVector(pts));
    auto reps = std::make_shared<std::unique_ptr<CUIntArray>>();
    return {[=] { reps->reset(array->MatchNearestPairs(tol)); },
            [=] { return ToVector(**reps) == reference::MatchNearestPairs(*array, tol); }};
}

// A tolerance of a fifth of the mean spacing of the pairs, the jitter a
// twentieth: the same picture at every size.
Trial MergeCube(int n)
{
    std::mt19937 rng(2);
    const double spacing = std::cbrt(1.0 / (n / 2));
    return Merge(Pairs(Cube(n / 2, rng), spacing / 20, rng), spacing / 5);
}

Trial MergeSphere(int n)
{
    std::mt19937 rng(3);
    constexpr double radius = 2.0;
    const double spacing = std::sqrt(4 * PI * radius * radius / (n / 2));
    return Merge(Pairs(Sphere(n / 2, radius, rng), spacing / 20, rng), spacing / 5);
}

// n / 2 segments of 100 random walks, shuffled; the end of one segment is
// the start of the next.
Trial ChainShuffled(int n)
{
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::vector<std::pair<CVertex, CVertex>> segments;
    const int walks = 100;
    for (int w = 0; w < walks; ++w) {
        CVertex p(100 * step(rng), 100 * step(rng), 100 * step(rng));
        for (int k = 0; k < n / 2 / walks; ++k) {
            const CVertex q(p.x + step(rng), p.y + step(rng), p.z + step(rng));
            segments.emplace_back(p, q);
            p = q;
        }
    }
    std::shuffle(segments.begin(), segments.end(), rng);
    auto pts = std::make_shared<CVertexArray>();
    pts->SetSize(INT_PTR(2 * segments.size()));
    for (size_t i = 0; i < segments.size(); ++i) {
        (*pts)[INT_PTR(2 * i)] = segments[i].first;
        (*pts)[INT_PTR(2 * i + 1)] = segments[i].second;
    }
    constexpr double tol = 1e-6;
    auto chains = std::make_shared<std::unique_ptr<CVertexMatrix>>();
    return {[=] { chains->reset(ChainSegments(*pts, tol)); },
            [=] {
                const auto expected =
                    reference::ChainSegments(int(pts->GetSize()), reference::MatchNearestPairs(*pts, tol));
                const CVertexMatrix& rows = **chains;
                if (rows.GetSize() != INT_PTR(expected.size()))
                    return false;
                for (size_t c = 0; c < expected.size(); ++c) {
                    const CVertexArray& row = *rows.GetAt(INT_PTR(c));
                    if (row.GetSize() != INT_PTR(expected[c].size()))
                        return false;
                    for (size_t k = 0; k < expected[c].size(); ++k)
                        if (!(row[INT_PTR(k)] == (*pts)[expected[c][k]]))
                            return false;
                }
                return true;
            }};
}

// ---- hatching

constexpr int kHatchSmall = 10000;
constexpr int kHatchLarge = 100000;
constexpr int kHatchLines = 200;

// A closed star of n vertices (n / 2 spikes) between the radii 0.5 and 1,
// the vertices a little off the regular angles.
CVertexArray Star(int n)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> wobble(-0.2, 0.2);
    CVertexArray a;
    a.SetSize(n + 1);
    for (int i = 0; i < n; ++i) {
        const double angle = (i + wobble(rng)) * 2 * PI / n;
        const double r = i % 2 == 0 ? 1.0 : 0.5;
        a[i] = CVertex(r * std::cos(angle), r * std::sin(angle), 0.0);
    }
    a[n] = a[0];
    return a;
}

// The hatch segments of every line crossed with every edge: the crossing
// parameters of each line sorted and paired.
std::vector<CVertex> HatchByAllEdges(const CVertexArray& poly, double spacing)
{
    // The lines of CVertexArray::Hatch at angle 0 with ref at the origin:
    // y = k spacing from x = xmin - 1 to x = xmax + 1.
    double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
    for (INT_PTR i = 0; i < poly.GetSize(); ++i) {
        xmin = std::min(xmin, poly[i].x), xmax = std::max(xmax, poly[i].x);
        ymin = std::min(ymin, poly[i].y), ymax = std::max(ymax, poly[i].y);
    }
    std::vector<CVertex> out;
    const double k0 = std::ceil(ymin / spacing), k1 = std::ceil(ymax / spacing) - 1;
    for (double k = k0; k <= k1; ++k) {
        const double y = k * spacing;
        std::vector<double> xs;
        for (INT_PTR i = 0; i + 1 < poly.GetSize(); ++i) {
            const CVertex& a = poly[i];
            const CVertex& b = poly[i + 1];
            if ((a.y >= y) != (b.y >= y))
                xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t j = 0; j + 1 < xs.size(); j += 2) {
            out.emplace_back(xs[j], y, 0.0);
            out.emplace_back(xs[j + 1], y, 0.0);
        }
    }
    return out;
}

bool SameSegments(const CVertexArray& found, const std::vector<CVertex>& expected)
{
    if (found.GetSize() != INT_PTR(expected.size()))
        return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::fabs(found[INT_PTR(i)].x - expected[i].x) > 1e-9 || std::fabs(found[INT_PTR(i)].y - expected[i].y) > 1e-9)
            return false;
    return true;
}

bool HatchBenchmark()
{
    constexpr int kRuns = 3; // per size; the fastest counts
    const double spacing = 2.0 / kHatchLines;
    const int sizes[2] = {kHatchSmall, kHatchLarge};
    const CVertexArray stars[2] = {Star(kHatchSmall), Star(kHatchLarge)};
    std::unique_ptr<CVertexArray> segments[2];
    double perVertex[2] = {HUGE_VAL, HUGE_VAL};
    for (int run = 0; run < kRuns; ++run)
        for (int k = 0; k < 2; ++k)
            perVertex[k] = std::min(perVertex[k], Seconds([&] {
                                        segments[k].reset(stars[k].Hatch(ORIGIN, 0.0, spacing));
                                    }) / sizes[k]);
    const bool same = SameSegments(*segments[0], HatchByAllEdges(stars[0], spacing));
    const double ratio = perVertex[1] / perVertex[0];
    const bool fast = ratio <= kMaxRatio;
    std::printf("%-45s 10^4: %7.3f us/vertex 10^5: %7.3f us/vertex ratio %.2f %s  answers %s (at %d vertices)\n",
                "hatching of a star (200 lines)", perVertex[0] * 1e6, perVertex[1] * 1e6, ratio,
                fast ? "(<= 1.5)" : "ABOVE 1.5", same ? "equal every edge crossed" : "DIFFER from every edge crossed",
                kHatchSmall);
    std::fflush(stdout);
    return fast && same;
}

} // namespace

int main()
{
    // Freed memory stays with the program, at both sizes: otherwise the
    // large arrays of the larger size come fresh from the system on every
    // run (their pages faulted in one by one) while the smaller ones are
    // reused, and the ratio would measure the system's paging.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The key walk on the sphere is quadratic (minutes at 10^5): its
    // answers are compared on a set of 2 x 10^4 points there.
    constexpr int kSphereCheck = 20000;
    constexpr int kRuns = 4; // per size; the fastest counts
    const Case cases[] = {
        {"nearest points (cube)", NearestPoints, kSmall},
        {"merge of near points (cube)", MergeCube, kSmall},
        {"merge of near points (sphere about (1,1,1))", MergeSphere, kSphereCheck},
        {"chaining of shuffled segments", ChainShuffled, kSmall},
    };
    bool ok = true;
    for (const Case& c : cases) {
        bool same = true;
        if (c.checkSize != kSmall) {
            const Trial check = c.make(c.checkSize);
            check.run();
            same = check.same();
        }
        // The sizes take turns, so that both see the same load of the
        // machine; the fastest run of each counts.
        const int sizes[2] = {kSmall, kLarge};
        const Trial trials[2] = {c.make(kSmall), c.make(kLarge)};
        double perPoint[2] = {HUGE_VAL, HUGE_VAL};
        for (int run = 0; run < kRuns; ++run)
            for (int k = 0; k < 2; ++k)
                perPoint[k] = std::min(perPoint[k], Seconds(trials[k].run) / sizes[k]);
        if (c.checkSize == kSmall)
            same = same && trials[0].same();
        const double ratio = perPoint[1] / perPoint[0];
        const bool fast = ratio <= kMaxRatio;
        std::printf("%-45s 10^5: %7.3f us/point  10^6: %7.3f us/point  ratio %.2f %s  answers %s (at %d points)\n",
                    c.name, perPoint[0] * 1e6, perPoint[1] * 1e6, ratio, fast ? "(<= 1.5)" : "ABOVE 1.5",
                    same ? "equal the key walk" : "DIFFER from the key walk", c.checkSize);
        std::fflush(stdout);
        ok = ok && fast && same;
    }
    ok = HatchBenchmark() && ok;
    return ok ? 0 : 1;
}
