// STL import against two independent readers on the same file.
//
// A binary STL file of 10^6 facets of a closed body (a sphere, 2 x 1000 x
// 500 facets) is written to a temporary folder. Then, in the same run and
// each the best of a few runs of wall-clock time:
//   - our import: CSTLFile::Import, reading the file and the STL-file
//     cleaning sequence, as the viewer opens a file; each run in a fresh
//     process (this program started again), so that no memory kept from
//     an earlier import helps it, as none helps the peers;
//   - admesh with its default report (program start included);
//   - DRAW's readstl, timed inside DRAW (its start and plug-in loading
//     excluded).
// Prints the three times, the ratios ours / admesh and ours / DRAW (below 1
// means faster), our peak memory per facet (the peak resident size of the
// import above the size before it) and, for information, the time of a
// further import in the same process. The goal is to be faster than
// both. A peer that is not installed is reported as missing, not as a
// failure; a wrong import result exits with 2.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/stl/CSTLFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTrirep.h"

#include "BenchSupport.h"

namespace {

using benchsupport::FindProgram;
using benchsupport::ReadStatusKb;
using benchsupport::ReadWholeFile;
using benchsupport::RunProgram;

namespace fs = std::filesystem;

constexpr int kSegments = 1000; // around the axis
constexpr int kRings = 501;     // from pole to pole
constexpr int kFacets = 2 * kSegments * (kRings - 1);
constexpr int kRuns = 3;
constexpr double kPi = 3.141592653589793;

// Where admesh may be installed.
constexpr const char* kAdmeshPrograms[] = {"/usr/bin/admesh", "/usr/local/bin/admesh"};
// The line DRAW prints with readstl's time in microseconds.
constexpr char kDrawTimeTag[] = "READSTL_US ";
// The argument that makes this program import one file and print its time.
constexpr char kImportOnce[] = "--import-once";

struct Point {
    float x, y, z;
};

Point SpherePoint(int ring, int segment)
{
    if (ring == 0)
        return {0, 0, 1};
    if (ring == kRings)
        return {0, 0, -1};
    const double theta = kPi * ring / kRings;
    const double phi = 2 * kPi * (segment % kSegments) / kSegments;
    return {float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)), float(std::cos(theta))};
}

void PutFloats(std::vector<char>& out, std::initializer_list<float> values)
{
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k)
            out.push_back(char((bits >> (8 * k)) & 0xFF));
    }
}

// The closed sphere as a binary STL file, outward facets.
void WriteSphere(const std::string& path)
{
    std::vector<char> bytes(80, '\0');
    const char header[] = "sphere of 10^6 facets";
    std::memcpy(bytes.data(), header, sizeof header - 1);
    for (int k = 0; k < 4; ++k)
        bytes.push_back(char((uint32_t(kFacets) >> (8 * k)) & 0xFF));
    bytes.reserve(bytes.size() + size_t(kFacets) * 50);
    auto add = [&](const Point& a, const Point& b, const Point& c) {
        const float mx = (a.x + b.x + c.x) / 3, my = (a.y + b.y + c.y) / 3, mz = (a.z + b.z + c.z) / 3;
        const float len = std::sqrt(mx * mx + my * my + mz * mz);
        PutFloats(bytes, {mx / len, my / len, mz / len, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
        bytes.push_back(0);
        bytes.push_back(0);
    };
    for (int r = 0; r < kRings; ++r) {
        for (int j = 0; j < kSegments; ++j) {
            const Point p00 = SpherePoint(r, j), p01 = SpherePoint(r, j + 1);
            const Point p10 = SpherePoint(r + 1, j), p11 = SpherePoint(r + 1, j + 1);
            if (r == 0) {
                add(p00, p10, p11);
            } else if (r == kRings - 1) {
                add(p00, p10, p01);
            } else {
                add(p00, p10, p11);
                add(p00, p11, p01);
            }
        }
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct OurResult {
    double seconds = std::numeric_limits<double>::max();
    double peakBytesPerFacet = 0;
};

void ImportOnce(const std::string& path, OurResult& result, bool measureMemory)
{
    if (measureMemory) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
    }
    const long baseKb = ReadStatusKb("VmRSS:");
    const double start = Now();
    std::unique_ptr<CGroupList> list;
    {
        CSTLFile file(path.c_str(), 0);
        list.reset(file.Import());
    }
    const double seconds = Now() - start;
    const long peakKb = ReadStatusKb("VmHWM:");
    CTrirep* mesh = list && list->GetMembers().GetCount() == 1 ? list->GetMembers().GetHead()->GetMesh() : nullptr;
    if (!mesh || mesh->GetFacetCount() != kFacets || mesh->CountOpenEdges() != 0) {
        std::printf("unexpected import result: %d facets, %d open edges\n", mesh ? mesh->GetFacetCount() : 0,
                    mesh ? mesh->CountOpenEdges() : 0);
        std::exit(2);
    }
    result.seconds = std::min(result.seconds, seconds);
    if (measureMemory)
        result.peakBytesPerFacet = 1024.0 * double(peakKb - baseKb) / kFacets;
}

// admesh's default report on the file, program start included.
std::optional<double> TimeAdmesh(const std::string& path, const std::string& folder)
{
    const std::string admesh = FindProgram({kAdmeshPrograms[0], kAdmeshPrograms[1]});
    if (admesh.empty())
        return std::nullopt;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < kRuns; ++i) {
        const double start = Now();
        if (!RunProgram(admesh, {path}, "", folder + "/admesh.txt"))
            return std::nullopt;
        best = std::min(best, Now() - start);
    }
    return best;
}

// DRAW's readstl on the file, timed inside DRAW.
std::optional<double> TimeDraw(const std::string& path, const std::string& folder)
{
    const std::string draw = benchsupport::FindDraw();
    if (draw.empty())
        return std::nullopt;
    const std::string script = folder + "/readstl.tcl";
    std::ofstream(script) << "pload MODELING XSDRAW\n"
                          << "set t0 [clock microseconds]\n"
                          << "readstl m " << path << "\n"
                          << "puts \"" << kDrawTimeTag << "[expr {[clock microseconds] - $t0}]\"\n"
                          << "exit\n";
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < kRuns; ++i) {
        const std::string out = folder + "/draw.txt";
        RunProgram(draw, {"-b"}, script, out);
        const std::string s = ReadWholeFile(out);
        const size_t at = s.find(kDrawTimeTag);
        if (at == std::string::npos)
            return std::nullopt;
        best = std::min(best, 1e-6 * std::strtod(s.c_str() + at + std::strlen(kDrawTimeTag), nullptr));
    }
    return best;
}

void PrintPeer(const char* name, const std::optional<double>& seconds, double ours)
{
    if (!seconds) {
        std::printf("%-34s missing (not installed or failed)\n", name);
        return;
    }
    std::printf("%-34s %8.3f s   ratio ours / peer %.3f%s\n", name, *seconds, ours / *seconds,
                ours < *seconds ? "" : "   (goal missed: not faster)");
}

// Our import in a fresh process: this program started again with
// kImportOnce and the file, printing the seconds and the peak per facet.
std::optional<OurResult> ImportInFreshProcess(const std::string& path, const std::string& folder)
{
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec)
        return std::nullopt;
    const std::string out = folder + "/ours.txt";
    if (!RunProgram(self, {kImportOnce, path}, "", out))
        return std::nullopt;
    OurResult r;
    if (std::sscanf(ReadWholeFile(out).c_str(), "%lf %lf", &r.seconds, &r.peakBytesPerFacet) != 2)
        return std::nullopt;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kImportOnce) == 0) {
        OurResult once;
        ImportOnce(argv[2], once, true);
        std::printf("%.6f %.1f\n", once.seconds, once.peakBytesPerFacet);
        return 0;
    }
    std::string folder = (fs::temp_directory_path() / "stlbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::printf("cannot create a temporary folder\n");
        return 2;
    }
    const std::string path = folder + "/sphere.stl";
    WriteSphere(path);

    OurResult ours;
    for (int i = 0; i < kRuns; ++i) {
        const std::optional<OurResult> run = ImportInFreshProcess(path, folder);
        if (!run) {
            std::printf("our import failed\n");
            return 2;
        }
        ours.seconds = std::min(ours.seconds, run->seconds);
        if (i == 0)
            ours.peakBytesPerFacet = run->peakBytesPerFacet;
    }
    // Two imports in this process: the second reuses the memory that the
    // first kept.
    OurResult warm;
    ImportOnce(path, warm, false);
    warm = OurResult();
    ImportOnce(path, warm, false);
    const std::optional<double> admesh = TimeAdmesh(path, folder);
    const std::optional<double> draw = TimeDraw(path, folder);

    std::printf("STL import of a binary sphere of %d facets (best of %d, wall clock)\n", kFacets, kRuns);
    std::printf("%-34s %8.3f s   peak %.0f bytes/facet\n", "ours (read and clean, new process)", ours.seconds,
                ours.peakBytesPerFacet);
    std::printf("%-34s %8.3f s\n", "ours (a further import)", warm.seconds);
    PrintPeer("admesh (default report)", admesh, ours.seconds);
    PrintPeer("DRAW readstl", draw, ours.seconds);

    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
