// The solid boundary model (CMSBO) on real IGES parts and on a generated
// body, as Import, the model and the IGES solid output run one after the
// other:
//   - the real parts of other systems that the tests read (hammer.iges,
//     bearing.iges, nozzle.igs), where their packages are installed, each
//     at the sewing tolerances 0.001, 0.01, 0.1 and 1;
//   - the gridded box of the tests at 1, 10 and 100 times its 96 faces, at
//     the tolerance 0.01.
// Each case runs in a fresh process of this program (kOneCase), under an
// address-space limit and an alarm, so that a case that runs away ends
// with a line instead of taking the machine. The process reports the
// model's wall-clock time, its peak resident size above the memory in use
// before it (and the whole process's peak: import, model, output and the
// reading back), the time of the output, the boundary points of the faces' loops, the free edges, and
// whether the part written as an IGES solid and read back has the box of
// the part as read (every face kept). The goal: at most kMostSeconds and
// kMostPeakMiB per real part; the generated body's time per boundary point
// at 100 times its faces at most kMostGrowth times that at 1 time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/tests/SolidBodies.h"
#include "platform/MessageBox.h"

#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::ReadStatusKb;
using benchsupport::ResetPeak;

// The argument that makes this program run one case and exit.
constexpr char kOneCase[] = "--one-case";
// A case that runs longer or maps more than this is stopped.
constexpr unsigned kCaseSeconds = 120;
constexpr rlim_t kCaseBytes = rlim_t(4) << 30;
constexpr double kMostSeconds = 10.0;
constexpr double kMostPeakMiB = 500.0;
// Per point, the model of the largest body works in memory far beyond the
// processor's caches, the smallest one within them: about twice the time
// per point is the cost of that, not of the model's work.
constexpr double kMostGrowth = 3.0;
// Boxes agree when their corners differ by at most this share of the
// part's size.
constexpr double kBoxShare = 1e-6;

struct RealPart {
    const char* path;
    const char* package;
};
const RealPart kRealParts[] = {
    {"/usr/share/opencascade/data/iges/hammer.iges", "opencascade-examples"},
    {"/usr/share/opencascade/data/iges/bearing.iges", "opencascade-examples"},
    {"/usr/share/petsc/3.18/share/petsc/datafiles/meshes/nozzle.igs", "libpetsc3.18-dev-examples"},
};
const double kTolerances[] = {0.001, 0.01, 0.1, 1.0};
// The generated body: the gridded box, its faces times 1, 10 and 100.
struct Generated {
    int scaleU, scaleV;
};
const Generated kGenerated[] = {{1, 1}, {2, 5}, {10, 10}};
constexpr double kGeneratedTolerance = 0.01;

bool SameBox(const CBox3D& a, const CBox3D& b)
{
    const double size = std::max({a.xmax - a.xmin, a.ymax - a.ymin, a.zmax - a.zmin, 1e-9});
    const double d = std::max({std::fabs(a.xmin - b.xmin), std::fabs(a.ymin - b.ymin), std::fabs(a.zmin - b.zmin),
                               std::fabs(a.xmax - b.xmax), std::fabs(a.ymax - b.ymax), std::fabs(a.zmax - b.zmax)});
    return d <= kBoxShare * size;
}

// One case in this process: the source ("gen:U:V" or an IGES file) sewn
// at the tolerance; prints one line of figures.
int OneCase(const std::string& source, double tolerance, const std::string& scratch)
{
    const rlimit limit{kCaseBytes, kCaseBytes};
    setrlimit(RLIMIT_AS, &limit);
    alarm(kCaseSeconds);
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    std::unique_ptr<CGeo> part;
    if (source.rfind("gen:", 0) == 0) {
        int u = 1, v = 1;
        std::sscanf(source.c_str() + 4, "%d:%d", &u, &v);
        part = msbo_test::GriddedBox(u, v);
    } else {
        CIGSFile reader;
        part = reader.Import(source.c_str());
        if (!part) {
            std::printf("not read\n");
            return 2;
        }
    }
    const CBox3D readBox = part->GetBoundingBox();
    benchsupport::TrimOwnMemory();
    ResetPeak();
    const long baseKb = ReadStatusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    try {
        const CMSBO model(*part, tolerance);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double peakMiB = double(ReadStatusKb("VmHWM:") - baseKb) / 1024.0;
        const auto writing = std::chrono::steady_clock::now();
        CIGSFile writer;
        const bool written = writer.Export(scratch.c_str(), const_cast<CMSBO*>(&model));
        const double writeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - writing).count();
        if (!written) {
            std::printf("%8.3f s %8.1f MiB  not written\n", seconds, peakMiB);
            return 2;
        }
        CIGSFile reader;
        const std::unique_ptr<CGroupList> back(reader.Import(scratch.c_str()));
        const bool kept = back && SameBox(readBox, back->GetBoundingBox());
        std::printf("%8.3f s %7.1f MiB %6d faces %7d points %6d after sewing %5d free edges  written in %6.3f s, "
                    "box %s\n",
                    seconds, peakMiB, model.GetFaceCount(), model.GetLoopPointCount(),
                    int(model.GetNodes()->GetCount()), model.GetNodes()->CountFreeEdges(), writeSeconds,
                    kept ? "kept" : "LOST");
        return kept ? 0 : 3;
    } catch (...) {
        std::printf("exception out of the model after %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return 2;
    }
}

// Runs one case in a fresh process; answers its line (or why it stopped).
struct CaseResult {
    std::string line;
    bool ok = false;
    double seconds = 0.0;
    double peakMiB = 0.0;
    int points = 0;
};

CaseResult RunCase(const std::string& source, double tolerance, const std::string& folder)
{
    CaseResult r;
    const std::string out = folder + "/case.txt";
    char tol[32];
    std::snprintf(tol, sizeof tol, "%.17g", tolerance);
    const benchsupport::ProcessRun run = benchsupport::RunMeasured(
        benchsupport::SelfPath(), {kOneCase, source, tol, folder + "/written.igs"}, "", out);
    r.line = benchsupport::ReadWholeFile(out);
    while (!r.line.empty() && r.line.back() == '\n')
        r.line.pop_back();
    if (r.line.empty())
        r.line = "stopped (time or memory limit)";
    r.ok = run.ok;
    char whole[64];
    std::snprintf(whole, sizeof whole, ", process peak %.0f MiB", double(run.peakKb) / 1024.0);
    r.line += whole;
    std::sscanf(r.line.c_str(), "%lf s %lf MiB %*d faces %d points", &r.seconds, &r.peakMiB, &r.points);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kOneCase) == 0)
        return OneCase(argv[2], std::atof(argv[3]), argv[4]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string folder = (fs::temp_directory_path() / "msbobench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::printf("cannot create a temporary folder\n");
        return 2;
    }
    int status = 0;
    std::printf("Solid boundary model: wall clock and peak resident size of the model alone, each case a fresh "
                "process\n");
    for (const RealPart& part : kRealParts) {
        if (!fs::exists(part.path)) {
            std::printf("%s: missing (package %s), skipped\n", part.path, part.package);
            continue;
        }
        std::printf("%s\n", fs::path(part.path).filename().c_str());
        for (double tolerance : kTolerances) {
            const CaseResult r = RunCase(part.path, tolerance, folder);
            const bool goal = r.ok && r.seconds <= kMostSeconds && r.peakMiB <= kMostPeakMiB;
            std::printf("  tolerance %-6g %s%s\n", tolerance, r.line.c_str(), goal ? "" : "  (goal missed)");
            if (!goal)
                status = 1;
        }
    }
    std::printf("gridded box, tolerance %g\n", kGeneratedTolerance);
    double perPoint[std::size(kGenerated)] = {};
    for (size_t g = 0; g < std::size(kGenerated); ++g) {
        const std::string source =
            "gen:" + std::to_string(kGenerated[g].scaleU) + ":" + std::to_string(kGenerated[g].scaleV);
        const CaseResult r = RunCase(source, kGeneratedTolerance, folder);
        std::printf("  %3dx faces %s\n", kGenerated[g].scaleU * kGenerated[g].scaleV, r.line.c_str());
        if (!r.ok)
            status = 1;
        if (r.points > 0)
            perPoint[g] = r.seconds / r.points;
    }
    for (size_t g = 1; g < std::size(kGenerated); ++g) {
        if (perPoint[0] <= 0.0 || perPoint[g] <= 0.0)
            continue;
        const double growth = perPoint[g] / perPoint[0];
        std::printf("  time per boundary point at %dx / at 1x: %.2f%s\n", kGenerated[g].scaleU * kGenerated[g].scaleV,
                    growth, growth <= kMostGrowth ? "" : " (goal missed)");
        if (growth > kMostGrowth)
            status = 1;
    }
    fs::remove_all(folder);
    return status;
}
