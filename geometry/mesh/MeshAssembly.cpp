// Mesh assembly: facets added one by one or whole meshes appended, and
// the vertices and normals of a surface mesh evaluated on its source
// surface (and moved along the normals).
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshTables.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <memory>

using namespace mesh_detail;

namespace {

CVektor FacetNormal(const CVertex c[3], const CVektor& given)
{
    CVektor n = given;
    if (DotProduct(n, n) < MESH_FACET_NORMAL_MIN2)
        n = CrossProduct(c[1] - c[0], c[2] - c[0]);
    if (DotProduct(n, n) > MESH_FACET_NORMAL_ZERO2)
        return Normalize(n);
    return VEC_Z;
}

template <class ARRAY>
void GrowTo(ARRAY& a, INT_PTR size)
{
    if (a.GetSize() < size)
        a.SetSize(size);
}


} // namespace

CTripel& CTrirep::NewFacet(int i, const CVertex corners[3])
{
    if (i < 0)
        AfxThrowInvalidArgException();
    if (!m_pVertices)
        m_pVertices.reset(new CVertexArray);
    if (!m_pNormals)
        m_pNormals.reset(new CVektorArray);
    if (!m_pTriangles)
        m_pTriangles.reset(new CTripelArray);
    auto t = std::make_unique<CTripel>();
    t->m_Index = i;
    t->m_Active = 1;
    t->m_pOwner = this;
    GrowTo(*m_pVertices, 3 * INT_PTR(i) + 3);
    for (int k = 0; k < 3; ++k) {
        t->m_VertexCorners[k] = 3 * i + k;
        m_pVertices->SetAt(3 * INT_PTR(i) + k, corners[k]);
    }
    GrowTo(*m_pTriangles, INT_PTR(i) + 1);
    delete m_pTriangles->GetAt(i);
    m_pTriangles->SetAt(i, t.get());
    return *t.release();
}

void CTrirep::AddFacetWithCornerNormals(int i, const CVertex corners[3], const CVektor normals[3])
{
    CTripel& t = NewFacet(i, corners);
    GrowTo(*m_pNormals, 3 * INT_PTR(i) + 3);
    for (int k = 0; k < 3; ++k) {
        t.m_NormalCorners[k] = 3 * i + k;
        m_pNormals->SetAt(3 * INT_PTR(i) + k, normals[k]);
    }
}

void CTrirep::AddFacet(int i, const CVertex corners[3], const CVektor& normal)
{
    const CVektor n = FacetNormal(corners, normal);
    CTripel& t = NewFacet(i, corners);
    std::fill(t.m_NormalCorners, t.m_NormalCorners + 3, i);
    GrowTo(*m_pNormals, INT_PTR(i) + 1);
    m_pNormals->SetAt(i, n);
}

void CTrirep::Append(const CTrirep* other)
{
    if (!other || !other->m_pTriangles)
        return;
    if (other == this) {
        const CTrirep copy(*this);
        Append(&copy);
        return;
    }
    m_pParamPoints.reset();
    int a = 0;
    int b = 0;
    if (other->m_pVertices) {
        if (!m_pVertices)
            m_pVertices.reset(new CVertexArray);
        a = int(m_pVertices->GetSize());
        m_pVertices->Append(*other->m_pVertices);
    }
    if (other->m_pNormals) {
        if (!m_pNormals)
            m_pNormals.reset(new CVektorArray);
        b = int(m_pNormals->GetSize());
        m_pNormals->Append(*other->m_pNormals);
    }
    if (!m_pTriangles)
        m_pTriangles.reset(new CTripelArray);
    const int old = int(m_pTriangles->GetSize());
    const INT_PTR count = other->m_pTriangles->GetSize();
    m_pTriangles->SetSize(old + count);
    for (INT_PTR k = 0; k < count; ++k) {
        const CTripel* src = other->m_pTriangles->GetAt(k);
        if (!src)
            continue;
        auto t = std::make_unique<CTripel>(*src);
        t->m_Index = old + int(k);
        for (int c = 0; c < 3; ++c) {
            t->m_VertexCorners[c] += a;
            t->m_NormalCorners[c] += b;
            if (t->m_Neighbours[c] >= 0)
                t->m_Neighbours[c] += old;
        }
        m_pTriangles->SetAt(old + k, t.release());
    }
    SetTriangleOwner();
    m_Params.flags = MESH_BUILT;
}

// ---------------------------------------------------------------- surface meshes

void CTrirep::EvaluateVertices()
{
    if (HasFlags(MESH_VERTICES_EVALUATED))
        return;
    if (!m_pSourceSurface || !m_pParamPoints) {
        SetFlags(MESH_VERTICES_EVALUATED);
        return;
    }
    const INT_PTR n = m_pParamPoints->GetSize();
    auto vertices = std::make_unique<CVertexArray>();
    vertices->SetSize(n);
    const CVertex* uv = m_pParamPoints->GetData();
    for (INT_PTR k = 0; k < n; ++k)
        vertices->SetAt(k, m_pSourceSurface->PointAt(uv[k].x, uv[k].y));
    m_pVertices.reset(vertices.release());
    for (INT_PTR i = 0; i < GetTriangleCount(); ++i) {
        if (CTripel* t = m_pTriangles->GetAt(i))
            std::copy(t->m_ParamCorners, t->m_ParamCorners + 3, t->m_VertexCorners);
    }
    MergeCoincidentVertices();
    ClearFlags(MESH_BOX_VALID | MESH_OFFSET);
    SetFlags(MESH_VERTICES_EVALUATED);
}

void CTrirep::EvaluateNormals()
{
    if (HasFlags(MESH_NORMALS_EVALUATED))
        return;
    if (!m_pParamPoints || !m_pSourceSurface) {
        SetFlags(MESH_NORMALS_EVALUATED);
        return;
    }
    const INT_PTR np = m_pParamPoints->GetSize();
    const int n = GetTriangleCount();
    auto normals = std::make_unique<CVektorArray>();
    normals->SetSize(3 * INT_PTR(n));
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int c = 0; c < 3; ++c) {
            const int p = t->m_ParamCorners[c];
            if (IndexIn(p, np)) {
                const CVertex& uv = m_pParamPoints->GetAt(p);
                normals->SetAt(3 * INT_PTR(i) + c, m_pSourceSurface->Normal(uv.x, uv.y));
            }
            t->m_NormalCorners[c] = 3 * i + c;
        }
    }
    m_pNormals.reset(normals.release());
    MergeCoincidentNormals();
    SetFlags(MESH_NORMALS_EVALUATED);
}

void CTrirep::OffsetAlongNormals(double d)
{
    if (HasFlags(MESH_OFFSET))
        return;
    EvaluateVertices();
    EvaluateNormals();
    const int n = GetTriangleCount();
    const INT_PTR nv = m_pVertices ? m_pVertices->GetSize() : 0;
    const INT_PTR nn = m_pNormals ? m_pNormals->GetSize() : 0;
    auto moved = std::make_unique<CVertexArray>();
    moved->SetSize(3 * INT_PTR(n));
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int c = 0; c < 3; ++c) {
            const int v = t->m_VertexCorners[c];
            const int k = t->m_NormalCorners[c];
            CVertex p = IndexIn(v, nv) ? m_pVertices->GetAt(v) : ORIGIN;
            if (IndexIn(k, nn))
                p += d * m_pNormals->GetAt(k);
            moved->SetAt(3 * INT_PTR(i) + c, p);
            t->m_VertexCorners[c] = 3 * i + c;
        }
    }
    m_pVertices.reset(moved.release());
    MergeCoincidentVertices();
    ClearFlags(MESH_BOX_VALID);
    SetFlags(MESH_OFFSET | MESH_VERTICES_EVALUATED);
}
