// The design document's 3D export: where the passes lie along the export
// axis and the names of the per-pass files.
#include "designapp/document/CDesignDocument.h"

#include "exchange/ExchangeFormats.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/ExportMeshClosing.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/Exceptions.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/sheets/CDocOptions.h"

#include <algorithm>

namespace brontal {

namespace {

// Arrangements of the passes along the export axis.
constexpr int kArrangeByWidths = 0;
constexpr int kArrangeSpaced = 2;

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The integer parameter of the export's triangulation.
constexpr int kExportMeshMinSteps = 1;
// The STL export's text format in the options.
constexpr BYTE kStlFormatText = 1;

} // namespace

CTriParams ExportMeshParams(const CDocOptions& options)
{
    return CTriParams(options.m_dMeshTolerance, options.m_dMeshMaxLength, kExportMeshMinSteps);
}

bool WriteExportGroup(CGeo& group, int type, const CDocOptions& options, const CString& path)
{
    SWriteOptions write;
    write.decimals = options.m_nNumberFormat;
    write.forceDecimalPoint = options.m_bForceDecimalPoint;
    write.igesNurbs = options.m_bIgesNurbs;
    write.igesModelSpaceCurves = options.m_bIgesModelSpaceCurves;
    write.stlText = options.m_nStlFormat == kStlFormatText;
    write.stlMesh = [&options](CGeo& meshed) { return BuildExportMesh(meshed, ExportMeshParams(options)); };
    return WriteExchangeFile(type, group, path, write);
}

CString PassFileName(const CString& path, const CString& passName)
{
    // A pass name never moves the file to another folder.
    CString suffix("_");
    suffix += passName;
    suffix.Replace('/', '_');
    suffix.Replace('\\', '_');
    const std::string& s = path.std();
    size_t nameStart = 0;
    for (size_t i = s.size(); i > 0; --i)
        if (IsPathSeparator(s[i - 1])) {
            nameStart = i;
            break;
        }
    const size_t dot = s.rfind('.');
    const size_t insertAt = (dot != std::string::npos && dot >= nameStart) ? dot : s.size();
    return CString((s.substr(0, insertAt) + suffix.std() + s.substr(insertAt)).c_str());
}

double CDesignDocument::GetPassOffset(int i) const
{
    const CDocOptions& options = *m_pDocOptions;
    if (options.m_nArrangement == kArrangeSpaced)
        return (i - 1) * options.m_dSpacing;
    if (options.m_nArrangement != kArrangeByWidths)
        return 0.0;
    if (!m_pKaliberplan)
        AfxThrowInvalidArgException();
    const CKaliberplan& plan = *m_pKaliberplan;
    const int n = plan.GetRowCount() - 1;
    // The width of a pass row, the last row standing for those beyond it.
    auto width = [&](int k) { return plan.GetRow(std::min(k, n)).m_dSegmentWidth; };
    if (i == 0)
        return -plan.GetRow(1).m_dSegmentWidth; // pass row 1 must exist
    double z = 0.0;
    for (int k = 1; k < i; ++k)
        z += (width(k) + width(k + 1)) / 2.0;
    return z;
}

} // namespace brontal
