// Floods over regions of a mesh that stop at constraint edges, and the
// growing of marked regions.
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshTables.h"

#include "geometry/core/CVertexArray.h"

#include <memory>
#include <vector>

using namespace mesh_detail;

// ---------------------------------------------------------------- regions

CDWordArray* CTrirep::CollectRegion(int t)
{
    // Held by a smart pointer until each return releases it: the caller owns the array and gets an
    // empty one, not null, when t names no triangle.
    auto region = std::make_unique<CDWordArray>();
    ResetMarks();
    ClearFlags(MESH_MARKS_CLEAR);
    const int n = GetTriangleCount();
    if (!IndexIn(t, n) || !m_pTriangles->GetAt(t) || m_pTriangles->GetAt(t)->m_Mark)
        return region.release();
    std::vector<int> stack{t};
    // Marking on push rather than on pop keeps a triangle that is reachable over two edges from
    // entering the stack twice, so the region lists no index twice. The marks stay set after the
    // return.
    m_pTriangles->GetAt(t)->m_Mark = 1;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        region->Add(DWORD(i));
        const CTripel* tri = m_pTriangles->GetAt(i);
        for (int e = 0; e < 3; ++e) {
            const int j = tri->m_Neighbours[e];
            // Only this triangle's own edge mark is tested, so a constraint has to be marked on
            // both sides of the edge to stop floods from either side.
            if (tri->m_EdgeMarks[e] & EDGE_CONSTRAINT || !IndexIn(j, n))
                continue;
            CTripel* u = m_pTriangles->GetAt(j);
            if (u && !u->m_Mark) {
                u->m_Mark = 1;
                stack.push_back(j);
            }
        }
    }
    return region.release();
}

// Spreads marks to neighbours without looking at edge marks, so unlike CollectRegion it crosses
// constraint edges. The current marks are first copied into the face numbers, whose old values are
// lost; a triangle marked during a scan therefore does not pass its mark on in that scan.
void CTrirep::ExpandMarks(int n)
{
    ClearFaceNumbers();
    const int count = GetTriangleCount();
    for (int i = 0; i < count; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (t && t->m_Mark)
            t->SetFace(1);
    }
    for (int round = 0; round < n; ++round) {
        for (int i = 0; i < count; ++i) {
            const CTripel* t = m_pTriangles->GetAt(i);
            if (!t || t->GetFace() == 0)
                continue;
            for (int j : t->m_Neighbours) {
                if (IndexIn(j, count))
                    if (CTripel* u = m_pTriangles->GetAt(j))
                        u->m_Mark = 1;
            }
        }
    }
    ClearFlags(MESH_MARKS_CLEAR);
}

// Points come out in increasing index, each once, not in flood order: triangles with corners (4,
// 7, 2) and (7, 4, 9) give points 2, 4, 7, 9. The caller owns the array.
CVertexArray* CTrirep::RegionParameterPoints(int t)
{
    auto points = std::make_unique<CVertexArray>();
    const std::unique_ptr<CDWordArray> region(CollectRegion(t));
    const INT_PTR np = m_pParamPoints ? m_pParamPoints->GetSize() : 0;
    std::vector<char> used(size_t(np), 0);
    for (INT_PTR k = 0; k < region->GetSize(); ++k) {
        CTripel* tri = m_pTriangles->GetAt(INT_PTR(region->GetAt(k)));
        // Takes back the mark that CollectRegion left. No null test is needed, since the flood
        // lists only slots that hold a triangle.
        tri->m_Mark = 0;
        for (int c = 0; c < 3; ++c)
            if (const int p = tri->ParamCorners()[c]; IndexIn(p, np))
                used[size_t(p)] = 1;
    }
    for (INT_PTR p = 0; p < np; ++p) {
        if (used[size_t(p)])
            points->Add(m_pParamPoints->GetAt(p));
    }
    return points.release();
}
