// The design document's 3D export: where the passes lie along the export
// axis and the names of the per-pass files.
#include "designapp/document/CDesignDocument.h"
#include "designapp/document/ExportMeshClosing.h"

#include "exchange/ExchangeFormats.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/mesh/CTrirep.h"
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

std::unique_ptr<CTrirep> BuildExportMesh(CGeo& group, const CDocOptions& options,
                                         const std::function<void(EMeshCleaningStep)>& observer)
{
    CTriParams params(options.m_dMeshTolerance, options.m_dMeshMaxLength, kExportMeshMinSteps);
    params.Clamp();
    auto mesh = std::make_unique<CTrirep>();
    const std::vector<std::vector<CSurface*>> bodies = CollectExportBodies(group);
    size_t count = 0;
    for (const auto& body : bodies)
        count += body.size();
    if (count <= 1) {
        // A single surface is written as it is meshed.
        for (const auto& body : bodies)
            for (CSurface* surface : body) {
                surface->Triangulate(params);
                mesh->Append(surface->GetMesh());
            }
        return mesh;
    }
    // The curved surfaces are meshed; the planar faces that close a body
    // are filled in later from the curved meshes' own boundary points.
    std::vector<SPlanarCap> caps;
    for (size_t b = 0; b < bodies.size(); ++b) {
        for (CSurface* surface : bodies[b]) {
            SPlanarCap cap;
            if (DescribePlanarCap(*surface, cap)) {
                cap.body = int(b);
                caps.push_back(std::move(cap));
                continue;
            }
            surface->Triangulate(params);
            const int first = mesh->GetTriangleCount();
            mesh->Append(surface->GetMesh());
            for (int i = first; i < mesh->GetTriangleCount(); ++i)
                if (CTripel* t = mesh->m_pTriangles->GetAt(i))
                    t->m_Face = int(b) + 1;
        }
    }
    // The surfaces' meshes meet at shared edges: one clean mesh.
    using Step = void (CTrirep::*)();
    static constexpr std::pair<EMeshCleaningStep, Step> kSteps[] = {
        {MESH_STEP_TIDY, &CTrirep::Tidy},
        {MESH_STEP_REMOVE_UNUSED_VERTICES, &CTrirep::RemoveUnusedVertices},
        {MESH_STEP_MERGE_VERTICES, &CTrirep::MergeCoincidentVertices},
        {MESH_STEP_REMOVE_DEGENERATE, &CTrirep::RemoveDegenerateTriangles},
        {MESH_STEP_REMOVE_DUPLICATES, &CTrirep::RemoveDuplicateTriangles},
        {MESH_STEP_BUILD_NEIGHBOURS, &CTrirep::BuildNeighbours},
        {MESH_STEP_FIX_BOUNDARY_VERTICES, &CTrirep::FixBoundaryVertices},
    };
    for (const auto& [step, run] : kSteps) {
        if (observer)
            observer(step);
        ((*mesh).*run)();
    }

    SExportMesh work;
    if (mesh->m_pVertices)
        work.vertices.assign(mesh->m_pVertices->GetData(), mesh->m_pVertices->GetData() + mesh->m_pVertices->GetSize());
    for (int i = 0; i < mesh->GetTriangleCount(); ++i) {
        const CTripel* t = mesh->m_pTriangles->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        work.triangles.push_back({t->m_VertexCorners[0], t->m_VertexCorners[1], t->m_VertexCorners[2]});
        work.bodies.push_back(std::max(t->m_Face, 1) - 1);
    }
    CloseExportBodies(work, caps, int(bodies.size()), params);

    auto closed = std::make_unique<CTrirep>();
    for (size_t i = 0; i < work.triangles.size(); ++i) {
        const CVertex corners[3] = {work.vertices[size_t(work.triangles[i][0])],
                                    work.vertices[size_t(work.triangles[i][1])],
                                    work.vertices[size_t(work.triangles[i][2])]};
        closed->AddFacet(int(i), corners, CVektor(0.0, 0.0, 0.0));
    }
    closed->MergeCoincidentVertices();
    closed->BuildNeighbours();
    return closed;
}

bool WriteExportGroup(CGeo& group, int type, const CDocOptions& options, const CString& path)
{
    SWriteOptions write;
    write.decimals = options.m_nNumberFormat;
    write.forceDecimalPoint = options.m_bForceDecimalPoint;
    write.igesNurbs = options.m_bIgesNurbs;
    write.igesModelSpaceCurves = options.m_bIgesModelSpaceCurves;
    write.stlText = options.m_nStlFormat == kStlFormatText;
    write.stlMesh = [&options](CGeo& meshed) { return BuildExportMesh(meshed, options); };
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
