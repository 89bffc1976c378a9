// Entry point: the STL import.
//
// The input is written to a file in a private temporary folder and imported
// as the viewer imports a file the user opened, then read again as the
// pass-design calculation reads a mesh. Both answer a result or null and
// never raise; an exception, a crash, a sanitizer report, a leak or a hang
// is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CSTLFile.h"
#include "FuzzSupport.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTrirep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    const std::string& path = brontalfuzz::WriteInputFile(data, size, "input.stl");
    {
        CSTLFile file(path.c_str(), 0);
        std::unique_ptr<CGroupList> list(file.Import());
    }
    CSTLFile file(path.c_str(), 0);
    std::unique_ptr<CTrirep> mesh(file.ImportMesh());
    return 0;
}
