// Entry point: the VDA-FS import.
//
// The first two bytes of the input choose the element kinds that the import
// converts (see VdaFuzzInput.h); the rest is the file, imported from memory
// through the entry that the file import calls with the file's bytes. The
// import answers a group or null and never raises; an exception, a crash, a
// sanitizer report, a leak or a hang is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CVDAFile.h"
#include "FuzzSupport.h"
#include "VdaFuzzInput.h"
#include "geometry/containers/CGroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    CVDAFile file;
    const brontalfuzz::VdaInput input = brontalfuzz::SplitVdaInput(data, size);
    brontalfuzz::ApplyVdaSwitches(file, input.switches);
    std::unique_ptr<CGroupList> list(file.ImportBuffer(input.data, input.size, "input.vda"));
    return 0;
}
