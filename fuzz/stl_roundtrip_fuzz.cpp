// Entry point: the STL writer (binary) against the STL reader
// (RoundTrip.h). The input is imported from memory like stl_fuzz. A mesh
// without a facet rightly stores nothing, and so does a mesh none of whose
// facets a binary record can hold (corners beyond the floats' range, or
// that floats do not tell apart) when the export says so in its report of
// what it did not write.
#include "CSTLFile.h"
#include "RoundTrip.h"
#include "exchange/ExportWalk.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

// The last export refused with its report of what it did not write.
bool g_RefusedWithReport = false;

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
            CRecordingMessageBoxService boxes;
            CMessageBoxServiceScope scope(boxes);
            CSTLFile file(path.c_str(), 1);
            const bool written = file.Export(&tree) != 0;
            const CString caption = AfxLoadString(IDS_EXPORT_CAPTION);
            g_RefusedWithReport = !written && !boxes.GetCalls().empty() && boxes.GetCalls().back().caption == caption;
            return written;
        },
        brontalfuzz::WholeLoad, [](CGroupList& tree) { return HasNoFacet(tree) || g_RefusedWithReport; });
    return 0;
}
