// Entry point: the EDX writer against the EDX reader (RoundTrip.h). The
// input is imported from memory like edx_fuzz.
#include "CEdxFile.h"
#include "RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::CheckRoundTrip(
        data, size, "roundtrip.edx",
        [](const BYTE* bytes, size_t n) {
            CEdxFile file;
            return std::unique_ptr<CGroupList>(file.ImportBuffer(bytes, n, "roundtrip.edx"));
        },
        [](const std::string& path, CGeo& tree) {
            CEdxFile file;
            return file.Export(path.c_str(), &tree);
        },
        brontalfuzz::OnlyGroupOfLoad);
    return 0;
}
