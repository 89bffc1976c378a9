// The design program's speed as a designer feels it, headless: a new
// design to a generated schedule, Generate again after one groove change,
// saving and opening the design, and the export of the 3D products and
// roll segments in each exchange format, each for 16 and 32 passes. Every time is
// the median of a few runs; the ratio 32 / 16 passes shows whether a step
// grows faster than the schedule (2.0 is linear).
#include "designapp/document/CDesignDocument.h"
#include "designapp/document/tests/DesignDocTestSupport.h"
#include "exchange/ExchangeFormats.h"
#include "geometry/core/CommonHelpers.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzenabmessung.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/pass/CWalzprodukt.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using namespace brontal;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;
// Segments wide enough for every contour of the built table, so that the
// plan checks pass for any pass count.
constexpr double kWideSegment = 1000.0;
// The value changed between the two generations: the offset of one pass.
constexpr EPositionValueId kOffsetId = ID_OFFSET;
constexpr double kOffset = 1.5;
// The position whose offset changes (the last one when there are fewer).
constexpr int kFirstPosition = 2;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A design with a calculated table of the given pass count.
bool PrepareDesign(CDesignDocument& doc, int passes)
{
    doc.OnNewDocument();
    CKaliberplan& plan = *doc.GetKaliberplan();
    plan.SetPassCount(plan.GetPlanKind(), passes);
    if (plan.BuildPassTable() != 1)
        return false;
    CWalzenabmessung& dims = *plan.GetRollDimensions();
    for (int s = 0; s < ROLL_STAND_COUNT; ++s)
        dims.m_values[size_t(ROLL_SEGMENT_WIDTH_1 + s)] = kWideSegment;
    return plan.IsTableCalculated();
}

// The exchange formats of File > Export 3D: file type and extension.
struct SExportFormat {
    int type;
    const char* extension;
};
constexpr SExportFormat kFormats[] = {
    {FILETYPE_IGES, ".igs"}, {FILETYPE_STL, ".stl"}, {FILETYPE_VDA, ".vda"}, {FILETYPE_EDX, ".edx"}};
constexpr size_t kFormatCount = std::size(kFormats);

struct SStepTimes {
    double generate = 0, regenerate = 0, save = 0, open = 0;
    double exports[kFormatCount] = {};
    bool ok = false;
};

SStepTimes Measure(int passes, const std::filesystem::path& folder)
{
    SStepTimes t;
    std::vector<double> gen, regen, save, open;
    std::vector<double> exports[kFormatCount];
    const std::string path = (folder / ("design-" + std::to_string(passes) + ".brt")).string();
    for (int run = 0; run < kRuns; ++run) {
        doctest::CFakeDialogs dialogs;
        dialogs.result = 1;
        CDesignDocument doc;
        doc.SetDialogs(&dialogs);

        auto t0 = Clock::now();
        if (!PrepareDesign(doc, passes))
            return t;
        doc.OnGenerate();
        auto t1 = Clock::now();
        if (!doc.GetKaliberplan()->Has3D())
            return t;

        CKaliberplan& plan = *doc.GetKaliberplan();
        const int pass = passes / 2;
        const int pos = std::min(kFirstPosition, plan.GetRow(pass).GetPositionCount() - 1);
        if (plan.EditValue(pass, pos, kOffsetId, kOffset, 0) == 0)
            return t;
        plan.Recalculate();
        auto t2 = Clock::now();
        doc.OnGenerate();
        auto t3 = Clock::now();

        if (!doc.OnSaveDocument(path.c_str()))
            return t;
        auto t4 = Clock::now();
        CDesignDocument again;
        again.SetDialogs(&dialogs);
        if (!again.OnOpenDocument(path.c_str()))
            return t;
        auto t5 = Clock::now();

        auto s = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        // The export as the command writes it, with the design's options.
        for (size_t f = 0; f < kFormatCount; ++f) {
            const std::string file =
                (folder / ("design-" + std::to_string(passes) + kFormats[f].extension)).string();
            const auto e0 = Clock::now();
            if (doc.Export3DFiles(CString(file.c_str()), kFormats[f].type) < 1)
                return t;
            exports[f].push_back(s(e0, Clock::now()));
        }
        gen.push_back(s(t0, t1));
        regen.push_back(s(t2, t3));
        save.push_back(s(t3, t4));
        open.push_back(s(t4, t5));
    }
    t.generate = Median(gen);
    t.regenerate = Median(regen);
    t.save = Median(save);
    t.open = Median(open);
    for (size_t f = 0; f < kFormatCount; ++f)
        t.exports[f] = Median(exports[f]);
    t.ok = true;
    return t;
}

} // namespace

int main()
{
    const auto folder = std::filesystem::temp_directory_path() / "design-bench";
    std::filesystem::create_directories(folder);
    const int counts[2] = {16, 32};
    SStepTimes times[2];
    for (int i = 0; i < 2; ++i) {
        times[i] = Measure(counts[i], folder);
        if (!times[i].ok) {
            std::printf("design of %d passes: could not be built and generated\n", counts[i]);
            return 1;
        }
    }
    std::filesystem::remove_all(folder);
    struct SRow {
        const char* name;
        double SStepTimes::*field;
    };
    const SRow rows[] = {
        {"new design to generated schedule", &SStepTimes::generate},
        {"generate again after one groove change", &SStepTimes::regenerate},
        {"save the design", &SStepTimes::save},
        {"open the design", &SStepTimes::open},
    };
    std::printf("%-42s %12s %12s %10s\n", "step (median of 3)", "16 passes", "32 passes", "32 / 16");
    for (const SRow& r : rows) {
        const double a = times[0].*r.field, b = times[1].*r.field;
        std::printf("%-42s %9.2f ms %9.2f ms %10.2f\n", r.name, 1e3 * a, 1e3 * b, a > 0 ? b / a : 0.0);
    }
    for (size_t f = 0; f < kFormatCount; ++f) {
        const double a = times[0].exports[f], b = times[1].exports[f];
        const std::string name = std::string("export 3D as ") + (kFormats[f].extension + 1);
        std::printf("%-42s %9.2f ms %9.2f ms %10.2f\n", name.c_str(), 1e3 * a, 1e3 * b, a > 0 ? b / a : 0.0);
    }
    return 0;
}
