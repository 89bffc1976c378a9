// The STL import of one file as the viewer imports it, checked: run by the
// STL bench's own options and by the lean import program (stl_read.cpp),
// which the bench times as our side.
#pragma once

#include <cstdio>
#include <memory>

#include "exchange/stl/CSTLFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/DeviceSwitches.h"

namespace stlimportrun {

// The argument that imports one file as the viewer opens one (CSTLFile::
// Import: reading and the STL-file cleaning sequence), checks the result
// and exits: kImportOnce path facets openEdges (-1: not checked).
constexpr char kImportOnce[] = "--import-once";
// The argument that imports one file as the viewer imports it (the facets
// read in spatial order, FacetOrder.h), checks that a mesh came and exits:
// kImportViewer path.
constexpr char kImportViewer[] = "--import-viewer";

// The import, checked; 2 on a wrong result.
inline int ImportOnce(const char* path, int facets, int openEdges)
{
    std::unique_ptr<CGroupList> list;
    {
        CSTLFile file(path, 0);
        list = file.Import();
    }
    CTrirep* mesh = list && list->GetMembers().GetCount() == 1 ? list->GetMembers().GetHead()->GetMesh() : nullptr;
    if (!mesh || (facets >= 0 && mesh->GetFacetCount() != facets) ||
        (openEdges >= 0 && mesh->CountOpenEdges() != openEdges)) {
        std::printf("unexpected import result: %d facets, %d open edges\n", mesh ? mesh->GetFacetCount() : 0,
                    mesh ? mesh->CountOpenEdges() : 0);
        return 2;
    }
    return 0;
}

// The viewer's import (the facets in spatial order), checked; 2 when no
// mesh came.
inline int ImportViewer(const char* path)
{
    std::unique_ptr<CGroupList> list;
    {
        CSTLFile file(path, 0);
        file.SetSpatialOrder(DeviceOn(EDevice::SpatialOrder)); // as the viewer reads
        list = file.Import();
    }
    if (!list || list->GetMembers().GetCount() != 1 || !list->GetMembers().GetHead()->GetMesh()) {
        std::printf("unexpected import result: no mesh\n");
        return 2;
    }
    return 0;
}

} // namespace stlimportrun
