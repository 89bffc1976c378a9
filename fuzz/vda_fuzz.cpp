// Entry point: the VDA-FS import.
//
// The input is written to a file in a private temporary folder and imported
// with every element kind switched on, as a caller that wants everything
// would. The import answers a group or null and never raises; an exception,
// a crash, a sanitizer report, a leak or a hang is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CVDAFile.h"
#include "FuzzSupport.h"
#include "geometry/containers/CGroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    const std::string& path = brontalfuzz::WriteInputFile(data, size, "input.vda");
    CVDAFile file;
    for (int code = 0; code < VDA_CODE_COUNT; ++code)
        file.SetImportSwitch(code, 1);
    std::unique_ptr<CGroupList> list(file.Import(path.c_str()));
    return 0;
}
