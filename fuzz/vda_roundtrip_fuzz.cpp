// Entry point: the VDA-FS writer against the VDA-FS reader (RoundTrip.h).
// The input is that of vda_fuzz (switch bytes, then the file); the stored
// file is read again with every element kind switched on, so that all the
// writer wrote comes back. The writer stores its root as a group of its own.
// The two stores are compared by VdaFileDifference: circles and power-form
// curves and surfaces may move in the last digits with each trip.
#include "CVDAFile.h"
#include "RoundTrip.h"
#include "VdaFileCompare.h"
#include "VdaFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const brontalfuzz::VdaInput input = brontalfuzz::SplitVdaInput(data, size);
    bool firstLoad = true;
    brontalfuzz::CheckRoundTrip(
        input.data, input.size, "roundtrip.vda",
        [&](const BYTE* bytes, size_t n) {
            CVDAFile file;
            brontalfuzz::ApplyVdaSwitches(file, firstLoad ? input.switches : brontalfuzz::kVdaAllSwitches);
            firstLoad = false;
            return std::unique_ptr<CGroupList>(file.ImportBuffer(bytes, n, "roundtrip.vda"));
        },
        [](const std::string& path, CGeo& tree) {
            CVDAFile file;
            return file.Export(path.c_str(), &tree) != 0;
        },
        brontalfuzz::OnlyGroupOfLoad, {},
        [](const std::vector<BYTE>& stored, const std::vector<BYTE>& again) {
            return VdaFileDifference(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()),
                                     std::string_view(reinterpret_cast<const char*>(again.data()), again.size()));
        });
    return 0;
}
