// Entry point: the IGES writer against the IGES reader (RoundTrip.h). The
// input is imported from memory like iges_fuzz.
#include "CIGSFile.h"
#include "RoundTrip.h"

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
            return file.Export(path.c_str(), &tree);
        });
    return 0;
}
