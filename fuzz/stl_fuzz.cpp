// Entry point: the STL import.
//
// The input is imported from memory through the entries that the file
// imports call with the file's bytes: as the viewer imports a file the user
// opened, then as the pass-design calculation reads a mesh. Both answer a
// result or null and never raise; an exception, a crash, a sanitizer
// report, a leak or a hang is a fault.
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
    {
        CSTLFile file("input.stl", 0);
        std::unique_ptr<CGroupList> list(file.ImportBuffer(data, size));
    }
    CSTLFile file("input.stl", 0);
    std::unique_ptr<CTrirep> mesh(file.ImportMeshBuffer(data, size));
    return 0;
}
