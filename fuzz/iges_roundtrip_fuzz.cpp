// Entry point: the IGES writer against the IGES reader (RoundTrip.h). The
// input is imported from memory like iges_fuzz.
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "CIGSFile.h"
#include "IgesStamps.h"
#include "RoundTrip.h"

namespace {

// The writer stamps the file with the time of the store, in the Start
// section's creation line and twice in the Global section. A store of a
// large file under the sanitizers takes about a second, so two stores in a
// row land in different seconds; the stamps are set to one value (same
// length, so the records keep their layout) and the stores compare by what
// they hold.
void FixStamps(const std::string& path)
{
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    text = WithoutIgesStamps(std::move(text));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::CheckRoundTrip(
        data, size, "roundtrip.igs",
        [](const BYTE* bytes, size_t n) {
            CIGSFile file;
            return std::unique_ptr<CGroupList>(file.ImportBuffer(bytes, n, "roundtrip.igs"));
        },
        [](const std::string& path, CGeo& tree) {
            CIGSFile file;
            if (!file.Export(path.c_str(), &tree))
                return false;
            FixStamps(path);
            return true;
        });
    return 0;
}
