// Entry point: the welded seams between the faces of an exchange file.
//
// The input is read as an IGES file, as the viewer imports one, and the
// faces that it holds are meshed and their seams welded as the viewer does
// before it draws them (qap::MeshExchangeFaces), at the viewer's chord
// tolerance for the model's size; then meshed once more, as after a change
// of the tolerance, so that new meshes meet welded ones. Neither raises; an
// exception, a crash, a sanitizer report, a leak or a hang is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CIGSFile.h"
#include "FuzzSupport.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTriParams.h"
#include "viewer/model/DisplayMeshTolerance.h"
#include "viewer/model/ExchangeFaceMeshes.h"

namespace {

// The viewer's default chord tolerance and largest edge length.
constexpr double kWeldFuzzTolerance = 0.1;
constexpr double kWeldFuzzLength = 1000.0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    CIGSFile file;
    std::unique_ptr<CGroupList> list(file.ImportBuffer(data, size, "input.igs"));
    if (!list)
        return 0;
    CGroupList root;
    root.GetMembers().AddTail(std::move(list));
    const double tolerance = qap::DisplayMeshTolerance(kWeldFuzzTolerance, root.GetBoundingBox());
    qap::MeshExchangeFaces(root, CTriParams(tolerance, kWeldFuzzLength, 1));
    qap::MeshExchangeFaces(root, CTriParams(tolerance / 2, kWeldFuzzLength, 1));
    return 0;
}
