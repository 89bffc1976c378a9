// Entry point: the STL writer (binary) against the STL reader
// (RoundTrip.h). The input is imported from memory like stl_fuzz. A mesh
// without a facet rightly stores nothing.
#include "CSTLFile.h"
#include "RoundTrip.h"
#include "geometry/mesh/CTrirep.h"

namespace {

bool HasNoFacet(CGroupList& tree)
{
    CGeo* first = tree.GetMembers().IsEmpty() ? nullptr : static_cast<CGeo*>(tree.GetMembers().GetHead());
    const auto* mesh = dynamic_cast<CTrirep*>(first);
    return !mesh || mesh->GetTriangleCount() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::CheckRoundTrip(
        data, size, "roundtrip.stl",
        [](const BYTE* bytes, size_t n) {
            CSTLFile file("roundtrip.stl", 0);
            return std::unique_ptr<CGroupList>(file.ImportBuffer(bytes, n));
        },
        [](const std::string& path, CGeo& tree) {
            CSTLFile file(path.c_str(), 1);
            return file.Export(&tree) != 0;
        },
        brontalfuzz::WholeLoad, HasNoFacet);
    return 0;
}
