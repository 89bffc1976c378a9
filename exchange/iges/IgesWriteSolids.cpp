// Entity writers of CIGSFile for the solid boundary model: the manifold
// solid (186), its shell (514), the faces (510) with their untrimmed
// surfaces, the loops (508) with one parameter-space curve (106 form 11)
// per edge use, the edge list (504) of the model's edge curves and the
// vertex lists (502) of the curve ends and of the edges that collapse to a
// point. Everything a record refers to is written before the record.
#include <cstdlib>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/CellGrid.h"
#include "geometry/surfaces/CSurface.h"

namespace {
// 186: no void shells.
constexpr int kNoVoidShells = 0;
// 514 forms: a closed and an open shell.
constexpr int kShellFormClosed = 1;
constexpr int kShellFormOpen = 2;
// 502 and 504 form 1 (the only form of the lists).
constexpr int kVertexListForm = 1;
constexpr int kEdgeListForm = 1;
// 508: one parameter-space curve per edge use, flagged isoparametric.
constexpr int kCurvesPerEdgeUse = 1;
constexpr int kIsoparametric = 1;
// Curve ends closer than this are one vertex of the edge list.
constexpr double kVertexMergeTol = 1e-6;

// The vertices of the edge list: a curve end within kVertexMergeTol of a
// vertex already listed is the nearest such vertex, else a new one. The
// vertices are found through a cell grid, so a model of many edges costs
// no search through all of them per end.
class CurveEndVertices {
public:
    explicit CurveEndVertices(CVertexArray& points) : m_Points(points), m_Grid(2.0 * kVertexMergeTol) {}

    // The index of p's vertex in the points.
    int Add(const CVertex& p)
    {
        const CVektor reach(kVertexMergeTol, kVertexMergeTol, kVertexMergeTol);
        int nearest = -1;
        double least = kVertexMergeTol * kVertexMergeTol;
        m_Grid.Visit(p - reach, p + reach, [&](int i) {
            const double d = SquaredDistance(m_Points[i], p);
            if (d <= least && (nearest < 0 || d < least || i < nearest)) {
                nearest = i;
                least = d;
            }
        });
        if (nearest >= 0)
            return nearest;
        const int added = int(m_Points.Add(p));
        m_Grid.Add(added, p);
        return added;
    }

private:
    CVertexArray& m_Points;
    CCellGrid<int> m_Grid;
};

// The number of each edge-curve entry as the loops refer to it: point
// objects -1, -2, ... in array order (their place in the vertex list of
// point edges), curves 1, 2, ... (their place in the edge list); 0 for an
// empty entry.
std::vector<int> NumberEdges(const CGeoArray& edges)
{
    std::vector<int> numbers(size_t(edges.GetSize()), 0);
    int points = 0;
    int curves = 0;
    for (INT_PTR i = 0; i < edges.GetSize(); ++i) {
        const CGeo* edge = edges.GetAt(i);
        if (edge)
            numbers[size_t(i)] = edge->IsVertex() ? -++points : ++curves;
    }
    return numbers;
}
} // namespace

bool CIGSFile::WriteSolid(const CMSBO& model)
{
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        if (!WriteShell(model))
            return false;
    }
    const int shell = GetCurrentEntity();
    {
        const IgesAttributeGuard hierarchy(*this, &CIGSFile::SetHierarchy, IGES_HIERARCHY_INDEPENDENT);
        BeginEntity(IGES_MANIFOLD_SOLID);
    }
    const int values[4] = {int(IGES_MANIFOLD_SOLID), shell, IGES_ORIENTATION_AGREES, kNoVoidShells};
    if (!WriteInts(values, 4, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteShell(const CMSBO& model)
{
    int vertexList = 0;
    if (!WriteVertexObjects(model, vertexList))
        return false;
    int edgeList = 0;
    if (!WriteEdgeList(model, edgeList))
        return false;
    std::vector<int> values = {int(IGES_SHELL), model.GetFaceCount()};
    const CGeoArray* edges = model.GetEdgeCurves();
    const std::vector<int> numbers = edges ? NumberEdges(*edges) : std::vector<int>();
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        for (int i = 0; i < model.GetFaceCount(); ++i) {
            if (!WriteFace(model, i, vertexList, edgeList, numbers))
                return false;
            values.push_back(GetCurrentEntity());
            values.push_back(model.IsFaceReversed(i) ? IGES_ORIENTATION_REVERSED : IGES_ORIENTATION_AGREES);
        }
    }
    {
        const IgesAttributeGuard hierarchy(*this, &CIGSFile::SetHierarchy, IGES_HIERARCHY_INDEPENDENT);
        BeginEntity(IGES_SHELL);
    }
    SetForm(model.GetOpenShellFlag() == 1 ? kShellFormOpen : kShellFormClosed);
    if (!WriteInts(values.data(), int(values.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteVertexObjects(const CMSBO& model, int& vertexList)
{
    vertexList = 0;
    const CGeoArray* edges = model.GetEdgeCurves();
    CVertexArray points;
    for (INT_PTR i = 0; edges && i < edges->GetSize(); ++i) {
        const CGeo* edge = edges->GetAt(i);
        if (edge && edge->IsVertex())
            points.Add(edge->GetStartPoint());
    }
    if (points.GetSize() == 0)
        return true;
    if (!WriteVertexList(points))
        return false;
    vertexList = GetCurrentEntity();
    return true;
}

bool CIGSFile::WriteEdgeList(const CMSBO& model, int& edgeList)
{
    edgeList = 0;
    const CGeoArray* edges = model.GetEdgeCurves();
    // Per edge: curve DE pointer, start and end index in the vertex list.
    std::vector<int> records;
    CVertexArray vertices;
    CurveEndVertices ends(vertices);
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        for (INT_PTR i = 0; edges && i < edges->GetSize(); ++i) {
            CGeo* edge = edges->GetAt(i);
            if (!edge || edge->IsVertex())
                continue;
            const int entities = GetEntityCount();
            {
                const IgesAttributeGuard hierarchy(*this, &CIGSFile::SetHierarchy, IGES_HIERARCHY_INDEPENDENT);
                if (!WriteObject(edge))
                    return false;
            }
            // An edge that wrote no entity (hidden, or of no writable kind)
            // would leave the list pointing at another entity.
            if (GetEntityCount() == entities)
                return false;
            records.push_back(GetCurrentEntity());
            records.push_back(ends.Add(edge->GetStartPoint()) + 1);
            records.push_back(ends.Add(edge->GetEndPoint()) + 1);
        }
    }
    if (records.empty())
        return true;
    if (!WriteVertexList(vertices))
        return false;
    const int vertexList = GetCurrentEntity();
    const int count = int(records.size() / 3);
    std::vector<int> values = {int(IGES_EDGE_LIST), count};
    for (int k = 0; k < count; ++k) {
        const int* edge = &records[3 * size_t(k)];
        values.insert(values.end(), {edge[0], vertexList, edge[1], vertexList, edge[2]});
    }
    {
        const IgesAttributeGuard hierarchy(*this, &CIGSFile::SetHierarchy, IGES_HIERARCHY_INDEPENDENT);
        const IgesAttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_PARAMETRIC);
        BeginEntity(IGES_EDGE_LIST);
    }
    SetForm(kEdgeListForm);
    if (!WriteInts(values.data(), int(values.size()), ';'))
        return false;
    if (!WriteDirectoryEntry())
        return false;
    edgeList = GetCurrentEntity();
    return true;
}

bool CIGSFile::WriteFace(const CMSBO& model, int face, int vertexList, int edgeList,
                         const std::vector<int>& edgeNumbers)
{
    const CSurface* surface = face >= 0 && face < model.GetFaceCount() ? model.GetFace(face) : nullptr;
    if (!surface)
        return false;
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        if (!WriteSurface(*surface))
            return false;
    }
    const int surfaceEntity = GetCurrentEntity();
    const int loops = surface->GetTrimLoopCount();
    std::vector<int> values = {int(IGES_FACE), surfaceEntity, loops, IGES_FIRST_LOOP_OUTER};
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        for (int j = 0; j < loops; ++j) {
            if (!WriteLoop(model, face, j, vertexList, edgeList, edgeNumbers))
                return false;
            values.push_back(GetCurrentEntity());
        }
    }
    {
        const IgesAttributeGuard hierarchy(*this, &CIGSFile::SetHierarchy, IGES_HIERARCHY_INDEPENDENT);
        BeginEntity(IGES_FACE);
    }
    if (!WriteInts(values.data(), int(values.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteLoop(const CMSBO& model, int face, int loop, int vertexList, int edgeList,
                         const std::vector<int>& numbers)
{
    const CGeoArray* edges = model.GetEdgeCurves();
    const CVertexMatrix* curves = model.GetParameterCurves();
    if (!edges || !curves || numbers.size() != size_t(edges->GetSize()))
        return false;
    const int uses = model.CountLoopEdgeUses(face, loop);
    std::vector<int> values = {int(IGES_LOOP), uses};
    {
        IgesDepthGuard physical(m_PhysicalDepth);
        IgesDepthGuard logical(m_LogicalDepth);
        // A face whose loops the model runs the other way round (its surface
        // points against its neighbours') is written with its loops running
        // round its own surface, as every face's do, and reversed in the
        // shell: its uses in the opposite order, each along its parameter
        // curve backwards and turned against the edge.
        const bool turned = model.IsFaceReversed(face) != 0;
        for (int n = 0; n < uses; ++n) {
            const int k = turned ? uses - 1 - n : n;
            const int row = model.GetEdgeUseCurve(face, loop, k);
            const int edge = std::abs(model.GetEdgeUseEdge(face, loop, k));
            const bool marked = model.GetEdgeUseOrientation(face, loop, k) != 0;
            // The model's indices are checked like any other: a use that
            // names no parameter curve or no edge fails the loop.
            if (row < 0 || row >= curves->GetSize() || !curves->GetAt(row) || edge >= int(numbers.size()) ||
                numbers[size_t(edge)] == 0)
                return false;
            {
                const IgesAttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_PARAMETRIC);
                CVertexArray backwards;
                if (turned) {
                    const CVertexArray& along = *curves->GetAt(row);
                    for (INT_PTR i = along.GetSize(); i-- > 0;)
                        backwards.Add(along[i]);
                }
                if (!WriteCopiousData(IGES_COPIOUS_XY, IGES_COPIOUS_FORM_PLANAR_PATH,
                                      turned ? backwards : *curves->GetAt(row)))
                    return false;
            }
            const int number = numbers[size_t(edge)];
            const bool point = number < 0;
            // Each edge curve runs along its unmarked use, so that use agrees
            // with the curve and the marked one (the second use of a shared
            // edge, running the other way) disagrees.
            const int orientation = marked != turned ? IGES_ORIENTATION_REVERSED : IGES_ORIENTATION_AGREES;
            values.insert(values.end(), {point ? int(IGES_EDGE_USE_VERTEX) : int(IGES_EDGE_USE_EDGE),
                                         point ? vertexList : edgeList, std::abs(number), orientation,
                                         kCurvesPerEdgeUse, kIsoparametric, GetCurrentEntity()});
        }
    }
    {
        const IgesAttributeGuard hierarchy(*this, &CIGSFile::SetHierarchy, IGES_HIERARCHY_INDEPENDENT);
        BeginEntity(IGES_LOOP);
    }
    if (!WriteInts(values.data(), int(values.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteVertexList(const CVertexArray& points)
{
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        BeginEntity(IGES_VERTEX_LIST);
    }
    SetForm(kVertexListForm);
    const int head[2] = {int(IGES_VERTEX_LIST), int(points.GetSize())};
    std::vector<double> values;
    for (INT_PTR i = 0; i < points.GetSize(); ++i)
        values.insert(values.end(), {points[i].x, points[i].y, points[i].z});
    if (!WriteInts(head, 2, values.empty() ? ';' : ','))
        return false;
    if (!values.empty() && !WriteReals(values.data(), int(values.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}
