// Entry point: the settings values that reach other parsers.
//
// The input is a settings file (INI text). The design program's readers of
// stored values then read it as they do at start: the recent-file list,
// the drawing font, the tip of the day's position and time stamp (with a
// tips file of this process), the stored tool-bar layout and the
// rolling-design defaults (stock, finished product, roll dimensions, limit
// reductions), whose numbers must be finite: a stored number that reads as
// +-HUGE_VAL falls back to the default. A crash, a sanitizer report, a
// leak, a hang or a non-finite default is a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "CAusgangsmaterial.h"
#include "CGrenzabnahme.h"
#include "CWalzenabmessung.h"
#include "CWalzprodukt.h"
#include "FuzzSupport.h"
#include "appshell/CRecentFileList.h"
#include "designapp/CTipReader.h"
#include "appshell/CToolbarState.h"
#include "designapp/DrawingFont.h"
#include "platform/Profile.h"

namespace {

void CheckFinite(double value, const char* what)
{
    if (!std::isfinite(value)) {
        std::fprintf(stderr, "the stored %s reads as %g\n", what, value);
        std::abort();
    }
}

const std::string& TipsFile()
{
    static const char kTips[] = "; tips\nFirst tip.\n\n Not a tip\nSecond tip.\nThird tip.\n";
    static const std::string& path =
        brontalfuzz::WriteInputFile(reinterpret_cast<const uint8_t*>(kTips), sizeof kTips - 1, "tips.txt");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    const std::string& tips = TipsFile();
    CProfile profile;
    profile.FromText(std::string(reinterpret_cast<const char*>(data), size));

    for (const size_t most : {size_t(0), size_t(4), size_t(16)}) {
        for (const std::string& path : brontal::CRecentFileList::Read(profile, most))
            if (path.empty()) {
                std::fprintf(stderr, "an empty recent file\n");
                std::abort();
            }
    }

    LOGFONT font{};
    brontal::ReadFontFromProfile("Font", font, profile);
    brontal::LoadDrawingFont(profile);

    {
        // A stored time stamp "now" stands for the tips file's own, so
        // that the stored position is used rather than the file's start.
        if (profile.GetProfileString("Tip", "TimeStamp", "") == "now") {
            std::FILE* f = std::fopen(tips.c_str(), "r");
            if (f) {
                profile.WriteProfileString("Tip", "TimeStamp", brontal::CTipReader::TimeStampOf(f));
                std::fclose(f);
            }
        }
        brontal::CTipReader reader(tips.c_str(), profile);
        reader.GetNextTipString();
    }

    const CString layout = profile.GetProfileString("Toolbars", "Layout", "");
    const std::set<std::string> panes = {"documents", "400", "401", "402", "403", "404"};
    (void)brontal::CToolbarState::IsUsable(layout.std(), panes);

    CAusgangsmaterial stock;
    stock.LoadStockDefaults(profile);
    CheckFinite(stock.GetSize(STOCK_SIZE_COLD), "stock size");
    double expansion = 0, shrink = 0, loss = 0;
    stock.GetParameters(expansion, shrink, loss);
    CheckFinite(expansion, "stock expansion");
    CheckFinite(shrink, "stock shrink");
    CheckFinite(loss, "stock surface loss");

    const SProductDefaults product = LoadProductDefaults(profile);
    CheckFinite(product.length, "product length");
    CheckFinite(product.filletRadius, "product fillet radius");
    CheckFinite(product.third, "product reference value");

    const std::unique_ptr<CWalzenabmessung> roll = LoadRollDimensionDefaults(profile);
    for (const double value : roll->m_values)
        CheckFinite(value, "roll dimension");

    CGrenzabnahme limits;
    limits.LoadDefaults(profile);
    for (const auto& [low, entry] : limits.Entries()) {
        CheckFinite(entry.minimum, "limit reduction minimum");
        CheckFinite(entry.maximum, "limit reduction maximum");
    }
    return 0;
}
