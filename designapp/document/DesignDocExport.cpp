// The design document's 3D export: where the passes lie along the export
// axis and the names of the per-pass files.
#include "designapp/document/CDesignDocument.h"

#include "exchange/ExchangeFormats.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CTripel.h"
#include "geometry/mesh/ExportMeshClosing.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/Exceptions.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/sheets/CDocOptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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
// The significant digits of a text STL's numbers when the options give
// none ("%G").
constexpr int kStlTextDefaultDigits = 6;
// The most significant digits the options offer.
constexpr int kExportMaxDigits = 16;

bool WritesTextStl(int type, const CDocOptions& options)
{
    return type == FILETYPE_STL && options.m_nStlFormat == kStlFormatText;
}

// The edges of the mesh that only one triangle uses, corners compared
// exactly (as a reader of the written file pairs them).
SExportMeshReport ReportExportMesh(const CTrirep& mesh)
{
    std::vector<std::array<CVertex, 3>> facets;
    facets.reserve(size_t(mesh.GetTriangleCount()));
    for (int i = 0; i < mesh.GetTriangleCount(); ++i) {
        std::array<CVertex, 3> corners;
        if (mesh.GetTriangle(i)->GetCornerPoints(corners.data()))
            facets.push_back(corners);
    }
    const SEdgePairing pairing = CheckEdgePairing(facets);
    SExportMeshReport report;
    report.facets = pairing.facets;
    report.openEdges = pairing.openEdges;
    report.overusedEdges = pairing.overusedEdges;
    return report;
}

} // namespace

CTriParams ExportMeshParams(const CDocOptions& options)
{
    return CTriParams(options.ExportMeshTolerance(), options.ExportMeshMaxLength(), kExportMeshMinSteps);
}

double ExportRoundingStep(int type, const CDocOptions& options, double magnitude)
{
    int digits = options.m_nNumberFormat;
    if (type == FILETYPE_STL) {
        if (!WritesTextStl(type, options))
            return 0.0; // 32-bit floats
        if (digits <= 0)
            digits = kStlTextDefaultDigits; // only exact integers are snapped
    } else if (digits <= 0) {
        return 0.0; // every number reads back exactly
    }
    // "%.*G" keeps `digits` significant digits: the last one's place is
    // 10^(exponent - digits + 1), and a value rounds by half of it.
    const double exponent = magnitude > 0.0 && std::isfinite(magnitude) ? std::floor(std::log10(magnitude)) : 0.0;
    const double lastDigit = std::pow(10.0, exponent - digits + 1.0);
    double step = 0.5 * lastDigit;
    // Values this close to an integer are written as the integer.
    if (options.m_nNumberFormat > 0)
        step = std::max(step, std::pow(10.0, -double(options.m_nNumberFormat)));
    return step;
}

double ExportAllowedRounding(int type, const CDocOptions& options)
{
    return WritesTextStl(type, options) ? options.ExportMeshTolerance() : EXPORT_COORDINATE_ACCURACY;
}

int ExportDigitsNeeded(int type, const CDocOptions& options, double magnitude)
{
    CDocOptions trial(options);
    for (int digits = 1; digits < kExportMaxDigits; ++digits) {
        trial.m_nNumberFormat = BYTE(digits);
        if (ExportRoundingStep(type, trial, magnitude) <= ExportAllowedRounding(type, trial))
            return digits;
    }
    return kExportMaxDigits;
}

bool WriteExportGroup(CGeo& group, int type, const CDocOptions& options, const CString& path,
                      SExportMeshReport* report)
{
    SWriteOptions write;
    write.decimals = options.m_nNumberFormat;
    write.forceDecimalPoint = options.m_bForceDecimalPoint;
    write.igesNurbs = options.m_bIgesNurbs;
    write.igesModelSpaceCurves = options.m_bIgesModelSpaceCurves;
    write.stlText = options.m_nStlFormat == kStlFormatText;
    write.stlMesh = [&options, report](CGeo& meshed) {
        std::unique_ptr<CTrirep> mesh = BuildExportMesh(meshed, ExportMeshParams(options));
        if (report && mesh)
            *report = ReportExportMesh(*mesh);
        return mesh;
    };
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
