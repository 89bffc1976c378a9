// Entry point: the IGES import.
//
// The input is imported from memory through the entry that the file import
// calls with the file's bytes. The import answers a group list or null and
// never raises; an exception, a crash, a sanitizer report, a leak or a hang
// is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CIGSFile.h"
#include "FuzzSupport.h"
#include "geometry/containers/CGroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    CIGSFile file;
    std::unique_ptr<CGroupList> list(file.ImportBuffer(data, size, "input.igs"));
    return 0;
}
