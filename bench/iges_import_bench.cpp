// The whole IGES import of generated files of 10^4 and 10^5 entities: a mix
// of B-spline curves (126), B-spline surfaces (128) and the transformation
// matrices (124) that they name. Import time must grow linearly (the 10^5
// file within 1.3 times the per-entity time of the 10^4 file). After the
// runs the larger file is read once by DRAW's igesread (Open CASCADE, run
// with fixed arguments), and its time is printed beside ours as a ratio.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "platform/MessageBox.h"

#include "BenchSupport.h"

namespace {

using benchsupport::IgesRecord;

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr double kMostRatio = 1.3;
// Of every ten entities: one matrix, six curves, three surfaces.
constexpr int kMixPeriod = 10;
constexpr int kCurvesPerPeriod = 6;

std::string Path(int n)
{
    return (std::filesystem::temp_directory_path() / ("iges-import-bench-" + std::to_string(n) + ".igs")).string();
}

// The parameter tokens of entity k (its type first).
std::vector<std::string> Parameters(int k, int& type)
{
    const double x = k % 1000;
    const double y = k / 1000;
    auto num = [](double v) {
        char s[32];
        std::snprintf(s, sizeof s, "%g", v);
        return std::string(s);
    };
    std::vector<std::string> t;
    const int slot = k % kMixPeriod;
    if (slot == 0) {
        type = 124; // a translation
        t = {"124", "1.", "0.", "0.", num(x), "0.", "1.", "0.", num(y), "0.", "0.", "1.", "0."};
    } else if (slot <= kCurvesPerPeriod) {
        type = 126; // a planar cubic through four points
        t = {"126", "3", "3", "1", "0", "1", "0", "0.", "0.", "0.", "0.", "1.", "1.", "1.", "1.", "1.", "1.", "1.",
             "1."};
        for (int i = 0; i < 4; ++i)
            for (const double c : {double(i), double((i * 7 + k) % 5), 0.0})
                t.push_back(num(c));
        t.insert(t.end(), {"0.", "1.", "0.", "0.", "1."});
    } else {
        type = 128; // a bicubic patch
        t = {"128", "3", "3", "3", "3", "0", "0", "1", "0", "0"};
        for (int knots = 0; knots < 2; ++knots)
            t.insert(t.end(), {"0.", "0.", "0.", "0.", "1.", "1.", "1.", "1."});
        for (int i = 0; i < 16; ++i)
            t.push_back("1.");
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                for (const double c : {double(i), double(j), double((i + j + k) % 3)})
                    t.push_back(num(c));
        t.insert(t.end(), {"0.", "1.", "0.", "1."});
    }
    return t;
}

// A valid IGES file of n entities; curves and surfaces name the matrix of
// their group of ten.
std::string MakeFile(int n)
{
    const std::string path = Path(n);
    std::ofstream out(path, std::ios::binary);
    out << IgesRecord("import benchmark", 'S', 1)
        << IgesRecord(",,6HTAVRIX,5Hx.igs,4Htest,4Hv1.0,32,38,6,308,15,6HTAVRIX,1.0,2,2HMM,", 'G', 1)
        << IgesRecord("32768,10.0,15H20240101.120000,0.1E-9,1000.0,7HUnknown,7HUnknown,41,0;", 'G', 2);
    std::ostringstream p;
    std::vector<std::array<int, 4>> entries; // type, first P record, records, matrix
    int pSequence = 0;
    for (int k = 0; k < n; ++k) {
        int type = 0;
        const std::vector<std::string> tokens = Parameters(k, type);
        const int first = pSequence + 1;
        std::string line;
        char de[16];
        std::snprintf(de, sizeof de, " %7d", 2 * k + 1);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string token = tokens[i] + (i + 1 == tokens.size() ? ";" : ",");
            if (line.size() + token.size() > 64) {
                line.resize(64, ' ');
                p << IgesRecord(line + de, 'P', ++pSequence);
                line.clear();
            }
            line += token;
        }
        line.resize(64, ' ');
        p << IgesRecord(line + de, 'P', ++pSequence);
        const int matrix = type == 124 ? 0 : 2 * (k - k % kMixPeriod) + 1;
        entries.push_back({type, first, pSequence - first + 1, matrix});
    }
    char a[80], b[80];
    for (int k = 0; k < n; ++k) {
        const auto& e = entries[size_t(k)];
        const char* status = e[0] == 124 ? "00000200" : "00000000";
        std::snprintf(a, sizeof a, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", e[0], e[1], 0, 1, 0, 0, e[3], 0, status);
        std::snprintf(b, sizeof b, "%8d%8d%8d%8d%8d%16s%8s%8d", e[0], 0, 0, e[2], 0, "", "", 0);
        out << IgesRecord(a, 'D', 2 * k + 1) << IgesRecord(b, 'D', 2 * k + 2);
    }
    out << p.str();
    char t[80];
    std::snprintf(t, sizeof t, "S%07dG%07dD%07dP%07d", 1, 2, 2 * n, pSequence);
    out << IgesRecord(t, 'T', 1);
    return path;
}

void ImportFile(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string path = MakeFile(n);
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    for (auto _ : state) {
        CIGSFile f;
        std::unique_ptr<CGroupList> list(f.Import(path.c_str()));
        if (!list || f.GetFailedCount() != 0)
            state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(list.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(ImportFile)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Seconds that DRAW's igesread takes for the file (timed inside DRAW, so
// that its start-up does not count), or a negative value without DRAW.
double DrawReadSeconds(const std::string& path)
{
    const std::string draw = benchsupport::FindDraw();
    if (draw.empty())
        return -1.0;
    const std::string script = path + ".tcl";
    const std::string output = path + ".out";
    {
        std::ofstream s(script);
        s << "pload DATAEXCHANGE\nputs \"READ [time {igesread " << path << " shape *}]\"\nexit\n";
    }
    const bool ran = benchsupport::RunProgram("/usr/bin/timeout", {"600", draw, "-b"}, script, output);
    const std::string s = benchsupport::ReadWholeFile(output);
    std::filesystem::remove(script);
    std::filesystem::remove(output);
    std::smatch m;
    if (!ran || !std::regex_search(s, m, std::regex("READ ([0-9]+) microseconds")))
        return -1.0;
    return std::stod(m[1].str()) * 1e-6;
}

// The console output, the time per entity of each size, their ratio and
// the comparison with DRAW.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const auto n = run.counters.find("items_per_second");
            if (n != run.counters.end() && n->second.value > 0)
                m_perEntity[run.run_name.args] = 1.0 / n->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto small = m_perEntity.find(std::to_string(kSmall));
        const auto large = m_perEntity.find(std::to_string(kLarge));
        if (small == m_perEntity.end() || large == m_perEntity.end())
            return;
        std::printf("entities per second: %.0f (10^4 entities), %.0f (10^5 entities)\n", 1.0 / small->second,
                    1.0 / large->second);
        const double ratio = large->second / small->second;
        std::printf("per-entity time of the 10^5-entity file / 10^4-entity file: %.2f (at most %.1f): %s\n", ratio,
                    kMostRatio, ratio <= kMostRatio ? "ok" : "TOO SLOW");
        const double ours = large->second * kLarge;
        const double draw = DrawReadSeconds(MakeFile(kLarge));
        if (draw > 0)
            std::printf("10^5-entity file: our import %.3f s, DRAW igesread %.3f s, ratio ours / DRAW %.2f\n", ours,
                        draw, ours / draw);
        else
            std::printf("10^5-entity file: our import %.3f s; DRAW (package occt-draw) did not run\n", ours);
    }

private:
    std::map<std::string, double> m_perEntity;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const int n : {kSmall, kLarge})
        std::filesystem::remove(Path(n));
    return 0;
}
