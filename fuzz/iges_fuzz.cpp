// Entry point: the IGES import.
//
// The input is written to a file in a private temporary folder and imported
// as the viewer imports a file the user opened. The import answers a group
// list or null and never raises; an exception, a crash, a sanitizer report,
// a leak or a hang is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CIGSFile.h"
#include "FuzzSupport.h"
#include "geometry/containers/CGroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    const std::string& path = brontalfuzz::WriteInputFile(data, size, "input.igs");
    CIGSFile file;
    std::unique_ptr<CGroupList> list(file.Import(path.c_str()));
    return 0;
}
