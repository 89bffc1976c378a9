// The design document's CAD import: reading a file of one of the
// exchange formats into the imported geometry, its statistics, files
// dropped on the main frame.
#include "designapp/document/CDesignDocument.h"

#include "exchange/ExchangeFormats.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <cstdarg>
#include <cstdio>

namespace brontal {

namespace {

// What the import takes of a VDA-FS file: surfaces, curves on surfaces and
// faces, not points, point sets, circles, curves or groups; the faces' trim
// loops normalised.
const SReadOptions kCadReadOptions = {
    {{VDA_CODE_SURF, 1}, {VDA_CODE_CONS, 1}, {VDA_CODE_FACE, 1}, {VDA_CODE_POINT, 0}, {VDA_CODE_PSET, 0},
     {VDA_CODE_CIRCLE, 0}, {VDA_CODE_CURVE, 0}, {VDA_CODE_GROUP, 0}},
    true,
};

// The statistics dialog's lines are formatted into buffers of this size.
constexpr int kStatisticsLineSize = 128;

constexpr const char* kAxisLetters[] = {"x", "y", "z"};

CString FormatLine(UINT id, ...)
{
    const CString format = AfxLoadString(id);
    char buffer[kStatisticsLineSize];
    va_list args;
    va_start(args, id);
    std::vsnprintf(buffer, sizeof buffer, format.GetString(), args);
    va_end(args);
    return CString(buffer);
}

CString FormatWithPath(UINT id, const CString& path)
{
    CString text;
    text.Format(AfxLoadString(id).GetString(), path.GetString());
    return text;
}

} // namespace

CStringArray BuildCadStatisticsLines(const CGroupList* geometry)
{
    int surfaces = 0;
    int patches = 0;
    int facets = 0;
    CBox3D box;
    if (geometry) {
        surfaces = geometry->CountKindOf(RUNTIME_CLASS(CSurface));
        patches = geometry->GetPatchCount();
        facets = geometry->GetFacetCount();
        box = geometry->GetBoundingBox();
    }
    // A flat part has no extent along one axis but still has its box.
    if (!box.HasPoints())
        box = CBox3D(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    const double mins[] = {box.xmin, box.ymin, box.zmin};
    const double maxs[] = {box.xmax, box.ymax, box.zmax};

    CStringArray lines;
    lines.Add(FormatLine(IDS_CAD_STAT_SURFACES, surfaces));
    lines.Add(FormatLine(IDS_CAD_STAT_PATCHES, patches));
    for (int axis = 0; axis < 3; ++axis) {
        lines.Add(FormatLine(IDS_CAD_STAT_MIN, kAxisLetters[axis], mins[axis]));
        lines.Add(FormatLine(IDS_CAD_STAT_MAX, kAxisLetters[axis], maxs[axis]));
    }
    lines.Add(FormatLine(IDS_CAD_STAT_EXTENT_X, box.xmax - box.xmin));
    lines.Add(FormatLine(IDS_CAD_STAT_EXTENT_Y, box.ymax - box.ymin));
    lines.Add(FormatLine(IDS_CAD_STAT_EXTENT_Z, box.zmax - box.zmin));
    lines.Add(FormatLine(IDS_CAD_STAT_FACETS, facets));
    return lines;
}

void CDesignDocument::OnImportCad()
{
    if (!m_pDialogs)
        return;
    CString path;
    int type = 0;
    if (!m_pDialogs->ChooseCadImportFile(path, type))
        return;
    ImportCadFile(path, type);
}

int CDesignDocument::ImportCadFile(const CString& path, int type)
{
    if (type == FILETYPE_NONE) {
        type = FileTypeFromExtension(GetFileExtension(path));
        if (type == FILETYPE_NONE) {
            AfxMessageBox(FormatWithPath(IDS_CAD_TYPE_UNKNOWN, path).GetString());
            return CAD_IMPORT_UNKNOWN_TYPE;
        }
    }
    std::unique_ptr<CGroupList> group = ReadExchangeFile(type, path, kCadReadOptions);
    if (!group)
        return CAD_IMPORT_NOTHING_READ;
    if (group->GetMembers().IsEmpty()) {
        AfxMessageBox(FormatWithPath(IDS_CAD_FILE_EMPTY, path).GetString());
        return CAD_IMPORT_EMPTY;
    }
    // The imported geometry is not part of the design file: the document
    // stays unmodified.
    m_pCadGeometry = std::move(group);
    UpdateAllViews();
    ShowCadStatistics();
    return CAD_IMPORT_OK;
}

void CDesignDocument::ShowCadStatistics()
{
    if (m_pDialogs)
        m_pDialogs->CadStatistics(BuildCadStatisticsLines(m_pCadGeometry.get()));
}

bool CDesignDocument::ImportDroppedFiles(const CStringArray& paths)
{
    bool handed = false;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        const int type = FileTypeFromExtension(GetFileExtension(paths[i]));
        if (type == FILETYPE_NONE)
            break;
        ImportCadFile(paths[i], type);
        handed = true;
    }
    return handed;
}

} // namespace brontal
