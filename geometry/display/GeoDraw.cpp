// The drawing members of the kernel classes: CGeo::Draw, the display caches
// of segments, lines, planes and meshes, and the drawing of point arrays.
#include "CDC3D.h"
#include "geometry/core/CDisplayCache.h"
#include "CDrawParams.h"
#include "geometry/core/Visibility.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"

#include <cmath>
#include <memory>

namespace {

// What each drawing mode does with an object.
struct DrawModeRow {
    int mode;
    bool mesh;           // triangulate and ready the mesh
    bool meshVertices;   // evaluate the mesh's vertices on its surface
    bool meshNormals;    // evaluate its corner normals too
    bool wireframe;      // draw the display cache
    bool controlNet;     // draw the control net
};

constexpr DrawModeRow DRAW_MODES[] = {
    {DRAW_WIREFRAME, false, false, false, true, false},
    {DRAW_MESH, true, true, false, false, false},
    {DRAW_MESH_NORMALS, true, true, true, false, false},
    {DRAW_MESH_WIREFRAME, true, true, false, true, false},
    {DRAW_MESH_NORMALS_ALT, true, true, true, false, false},
    {DRAW_CONTROL_NET, false, false, false, false, true},
    {DRAW_MESH_AS_STORED, true, false, false, false, false},
};

const DrawModeRow* FindDrawMode(int mode)
{
    for (const DrawModeRow& r : DRAW_MODES)
        if (r.mode == mode)
            return &r;
    return nullptr;
}

// The symbol of an infinite line or a plane: a circle about the point in
// the plane normal to the direction, a stroke back to the point and one
// along the direction.
constexpr double LINE_SYMBOL_RADIUS = 0.2;
constexpr int LINE_SYMBOL_CIRCLE_STEPS = 18; // 20 degrees each
constexpr double LINE_SYMBOL_LENGTH = 6.0;
constexpr int LINE_SYMBOL_POINTS = LINE_SYMBOL_CIRCLE_STEPS + 3;

CDisplayCache* NewLineSymbol(const CVertex& p, const CVektor& d)
{
    const CVektor axis = CrossProduct(VEC_Z, d);
    const double angle = VectorAngle(VEC_Z, d);
    CVertex points[LINE_SYMBOL_POINTS];
    for (int i = 0; i < LINE_SYMBOL_CIRCLE_STEPS; ++i) {
        const double a = i * DEG_20;
        const CVertex onCircle(p.x + LINE_SYMBOL_RADIUS * std::cos(a), p.y + LINE_SYMBOL_RADIUS * std::sin(a), p.z);
        points[i] = onCircle.RotateAbout(p, axis, angle);
    }
    points[LINE_SYMBOL_CIRCLE_STEPS] = points[0]; // the circle closes exactly
    points[LINE_SYMBOL_CIRCLE_STEPS + 1] = p;
    points[LINE_SYMBOL_CIRCLE_STEPS + 2] = p + LINE_SYMBOL_LENGTH * d;
    return new CDisplayCache(points, LINE_SYMBOL_POINTS);
}

} // namespace

void CGeo::Draw(const CDrawParams& params)
{
    if (IsGroupArray()) {
        if (auto* group = dynamic_cast<CGroupArray*>(this))
            group->GetMembers().ForEachMember([&params](CGeo* member) { member->Draw(params); });
        return;
    }
    if (IsGroupList()) {
        if (auto* group = dynamic_cast<CGroupList*>(this))
            group->GetMembers().ForEachMember([&params](CGeo* member) { member->Draw(params); });
        return;
    }
    if (!IsShown(*this))
        return;
    const DrawModeRow* row = FindDrawMode(params.m_Mode);
    if (!row)
        return;
    if (row->mesh) {
        // A record without triangulation parameters asks for the defaults.
        Triangulate(params.m_pTriParams ? *params.m_pTriParams : CTriParams());
        if (CTrirep* mesh = GetMesh())
            mesh->PrepareForDraw(params);
    }
    if (row->wireframe) {
        if (!m_pDisplayCache)
            UpdateDisplayCache();
        if (m_pDisplayCache)
            m_pDisplayCache->Draw(params);
    }
    if (row->controlNet) {
        // The net drawing takes the record by pointer; it gets a copy.
        CDrawParams net = params;
        DrawControlNet(&net);
    }
}

void CEdge::UpdateDisplayCache()
{
    FreeDisplayCache();
    const CVertex ends[2] = {m_StartPoint, m_EndPoint};
    m_pDisplayCache = new CDisplayCache(ends, 2);
}

void CLine::UpdateDisplayCache()
{
    FreeDisplayCache();
    m_pDisplayCache = NewLineSymbol(m_Point, m_Direction);
}

void CPlane::UpdateDisplayCache()
{
    FreeDisplayCache();
    m_pDisplayCache = NewLineSymbol(m_Point, m_Normal);
}

void CTrirep::UpdateDisplayCache()
{
    FreeDisplayCache();
    auto cache = std::make_unique<CDisplayCache>(*this);
    if (cache->GetPolylineCount() > 0)
        m_pDisplayCache = cache.release();
}

void CTrirep::PrepareForDraw(const CDrawParams& params)
{
    if (!IsShown(*this))
        return;
    const DrawModeRow* row = FindDrawMode(params.m_Mode);
    if (!row)
        return;
    if (row->meshVertices)
        EvaluateVertices();
    if (row->meshNormals)
        EvaluateNormals();
}

void CTripel::Draw(const CDrawParams&) const {}

void CVertexArray::Draw(const CDrawParams& params) const
{
    const CDisplayCache cache(*this);
    cache.Draw(params);
}

void CVertexArray::DrawSegments(CDC3D* dc) const
{
    if (!dc)
        return;
    for (INT_PTR i = 0; i + 1 < GetSize(); i += 2) {
        dc->MoveTo3D(GetAt(i));
        dc->LineTo3D(GetAt(i + 1));
    }
}

// ---- the display cache ----
// Its outline of a mesh and its drawing are declared with the cache (a
// root class) and defined here, with the mesh and the device context.

CDisplayCache::CDisplayCache(const CTrirep& mesh)
{
    if (!mesh.GetTriangles() || !mesh.GetVertices())
        return;
    const CVertexArray& vertices = *mesh.GetVertices();
    const INT_PTR count = vertices.GetSize();
    for (INT_PTR t = 0; t < mesh.GetTriangles()->GetSize(); ++t) {
        const CTripel* tri = mesh.GetTriangles()->GetAt(t);
        if (!tri || !tri->m_Active)
            continue;
        CVertex outline[4];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const int index = tri->m_VertexCorners[k];
            if (index < 0 || index >= count) {
                valid = false;
                break;
            }
            outline[k] = vertices[index];
        }
        if (!valid)
            continue;
        outline[3] = outline[0];
        Append(outline, 4);
    }
}

void CDisplayCache::Draw(const CDrawParams& params) const
{
    if (params.m_LineMode != DRAW_TARGET_DC || !params.m_pTarget)
        return;
    CDC3D* dc = params.m_pTarget;
    int point = 0;
    for (const int n : m_Counts) {
        for (int i = 0; i < n; ++i, ++point) {
            const CVertex p = GetPoint(point);
            if (i == 0)
                dc->MoveTo3D(p);
            else
                dc->LineTo3D(p);
        }
    }
}
