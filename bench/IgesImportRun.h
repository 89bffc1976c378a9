// The IGES import of one file as the programs read it, checked: run by the
// IGES import bench's own option and by the lean import program
// (iges_read.cpp), which the bench times as our side.
#pragma once

#include <cstdio>
#include <memory>

#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"
#include "platform/MessageBox.h"

namespace igesimportrun {

// The argument that imports one file, checks it and exits: kImportOnce path.
constexpr char kImportOnce[] = "--import-once";

// The import (its messages recorded, not shown), checked; 2 when entities
// failed or nothing came.
inline int ImportOnce(const char* path)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    CIGSFile f;
    std::unique_ptr<CGroupList> list(f.Import(path));
    if (!list || f.GetFailedCount() != 0 || list->GetMembers().GetCount() == 0) {
        std::printf("the import failed: %d entities failed\n", f.GetFailedCount());
        return 2;
    }
    return 0;
}

} // namespace igesimportrun
