// Building the IGES directory of generated files of 10^4 and 10^5 lines.
// The directory array grows while it is read; its time per entry must stay
// flat as the file grows (the 10^5 file within 1.3 times the per-entry time
// of the 10^4 file). The ratio is printed after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/CIgesDirectory.h"

#include "BenchSupport.h"

namespace {

using benchsupport::IgesRecord;

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr double kMostRatio = 1.3;

// A file of n lines: two D records and one P record each.
std::string MakeFile(int n)
{
    // The line count is part of the name, so the two sizes never share a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("iges-directory-bench-" + std::to_string(n) + ".igs")).string();
    std::ofstream out(path, std::ios::binary);
    out << IgesRecord("directory benchmark", 'S', 1)
        << IgesRecord(",,6HTAVRIX,5Hx.igs,4Htest,4Hv1.0,32,38,6,308,15,6HTAVRIX,1.0,2,2HMM,", 'G', 1)
        << IgesRecord("32768,10.0,15H20240101.120000,0.1E-9,1000.0,7HUnknown,7HUnknown,41,0;", 'G', 2);
    char a[80], b[80];
    for (int k = 0; k < n; ++k) {
        // Nine fields of eight columns fill the 72 columns before the section letter. The second
        // field names the entity's P record, k + 1, since each line needs just one.
        std::snprintf(a, sizeof a, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", 110, k + 1, 0, 1, 0, 0, 0, 0, "00000000");
        std::snprintf(b, sizeof b, "%8d%8d%8d%8d%8d%16s%8s%8d", 110, 0, 0, 1, 0, "", "", 0);
        out << IgesRecord(a, 'D', 2 * k + 1) << IgesRecord(b, 'D', 2 * k + 2);
    }
    for (int k = 0; k < n; ++k) {
        // Even the longest text, for k = 99999, has 26 characters, so the resize only pads and
        // never cuts.
        std::string p = "110,0.,0.,0.," + std::to_string(k) + ".,0.,0.;";
        p.resize(64, ' ');
        char de[16];
        // Columns 65 to 72 point back to the entity's first D record. For k = 4 the D records are
        // 9 and 10, and P record 5 carries 9.
        std::snprintf(de, sizeof de, " %7d", 2 * k + 1);
        out << IgesRecord(p + de, 'P', k + 1);
    }
    return path;
}

void BuildDirectory(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string path = MakeFile(n);
    // The file is written before the timing starts, but each iteration opens it again and reads
    // the global section, so both count in the time per entry.
    for (auto _ : state) {
        CIGSFile f;
        f.OpenForRead(path.c_str());
        f.ReadGlobalSection();
        std::unique_ptr<CIgesDirectory> directory(f.ReadDirectory());
        // The size is compared with n and not 2 * n, because two D records make one entry.
        if (!directory || directory->GetSize() != n)
            state.SkipWithError("the directory is incomplete");
        benchmark::DoNotOptimize(directory.get());
    }
    // RatioReporter gets its time per entry from this rate; without it no ratio would be printed.
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    std::filesystem::remove(path);
}
BENCHMARK(BuildDirectory)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console output, and the time per entry of each size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the time per entry of plain iteration runs under the benchmark's argument text, such
    // as "10000". Aggregates, failed runs and runs without a rate are passed over, and a repeated
    // run replaces the earlier value. The console output still gets all runs.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const auto* n = run.counters.find("items_per_second") != run.counters.end()
                                ? &run.counters.at("items_per_second")
                                : nullptr;
            // The inverse of the rate: 5,000,000 entries a second become 200 ns an entry.
            if (n && n->value > 0)
                m_perEntry[run.run_name.args] = 1.0 / n->value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto small = m_perEntry.find(std::to_string(kSmall));
        const auto large = m_perEntry.find(std::to_string(kLarge));
        // A command-line filter can leave out one size, and then there is nothing to compare.
        if (small == m_perEntry.end() || large == m_perEntry.end())
            return;
        // With 200 ns small and 240 ns large the ratio is 1.20 and passes; 280 ns gives 1.40 and
        // prints TOO SLOW. The verdict is only text, as main returns 0 either way.
        const double ratio = large->second / small->second;
        std::printf("per-entry time of the 10^5-entry directory / 10^4-entry directory: %.2f (at most %.1f): %s\n",
                    ratio, kMostRatio, ratio <= kMostRatio ? "ok" : "TOO SLOW");
    }

private:
    std::map<std::string, double> m_perEntry;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
