// Segment queries of a mesh: where a segment first meets the active
// triangles, and whether it meets any.
#include "geometry/mesh/CTrirep.h"

#include "geometry/CVertexArray.h"
#include "geometry/Distances.h"

double IntersectTriangleSegment(const CTripel& triangle, const CVertex& a, const CVertex& b)
{
    const CTrirep* owner = triangle.m_pOwner;
    if (!owner || !owner->m_pVertices)
        return -1.0;
    const INT_PTR nv = owner->m_pVertices->GetSize();
    CVertex corners[3];
    for (int c = 0; c < 3; ++c) {
        const int k = triangle.m_VertexCorners[c];
        if (k < 0 || k >= nv)
            return -1.0;
        corners[c] = owner->m_pVertices->GetAt(k);
    }
    const CVektor normal = triangle.GetNormal();
    if (DotProduct(normal, normal) <= MESH_FACET_NORMAL_ZERO2)
        return -1.0;
    const CVektor n = Normalize(normal);
    const double da = DotProduct(n, a - corners[0]);
    const double db = DotProduct(n, b - corners[0]);
    if (da * db > 0.0)
        return -1.0;
    const double t = da == db ? 0.0 : da / (da - db);
    const CVertex p = a + t * (b - a);
    return PointInTriangle(corners, p) ? t : -1.0;
}

double CTrirep::IntersectLine(const CGeo& line)
{
    UpdateBoundingBox();
    const CVertex a = line.GetStartPoint();
    const CVertex b = line.GetEndPoint();
    // The first hit in index order, not necessarily the nearest.
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        const double s = IntersectTriangleSegment(*t, a, b);
        if (s > 0.0)
            return s;
    }
    return -1.0;
}

int CTrirep::HitsLine(const CGeo& line)
{
    UpdateBoundingBox();
    const CVertex a = line.GetStartPoint();
    const CVertex b = line.GetEndPoint();
    for (int i = 0; i < GetTriangleCount(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (!t || !t->m_Active || !t->m_Box.ClipSegment(line))
            continue;
        if (IntersectTriangleSegment(*t, a, b) >= 0.0)
            return 1;
    }
    return 0;
}
