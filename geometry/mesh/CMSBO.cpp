#include "geometry/mesh/CMSBO.h"

#include "geometry/CGeoArray.h"
#include "geometry/CVertexArray.h"
#include "geometry/mesh/MSBOBuild.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CArchive.h"
#include "platform/CObArray.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

IMPLEMENT_SERIAL(CMSBOList, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CMSBO, CGeo, VERSIONABLE_SCHEMA | 0)

namespace {

// The stored node record: face, loop, flags, reserved (int16 each), the two
// points (3 doubles each), four link fields of 4 bytes (the record's
// layout from 32-bit addresses, kept whatever the address size here) and the
// sweep key.
constexpr int NODE_RECORD_SIZE = 80;
constexpr int NODE_LINK_FIELDS = 4;
static_assert(4 * sizeof(int16_t) + 6 * sizeof(double) + NODE_LINK_FIELDS * sizeof(int) + sizeof(double) ==
              NODE_RECORD_SIZE);

void StoreNode(CArchive& ar, const CMSBOnode& n)
{
    ar << n.face << n.loop << n.flags << n.reserved;
    ar << n.param.x << n.param.y << n.param.z << n.point.x << n.point.y << n.point.z;
    for (int i = 0; i < NODE_LINK_FIELDS; ++i)
        ar << int(0); // links are addresses: never stored
    ar << n.sweepKey;
}

CMSBOnode LoadNode(CArchive& ar)
{
    CMSBOnode n;
    ar >> n.face >> n.loop >> n.flags >> n.reserved;
    ar >> n.param.x >> n.param.y >> n.param.z >> n.point.x >> n.point.y >> n.point.z;
    for (const double v : {n.param.x, n.param.y, n.param.z, n.point.x, n.point.y, n.point.z}) {
        if (!std::isfinite(v))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    int link = 0;
    for (int i = 0; i < NODE_LINK_FIELDS; ++i)
        ar >> link; // whatever a file holds there is dropped
    ar >> n.sweepKey;
    return n;
}

} // namespace

CMSBOList::CMSBOList() : CList<CMSBOnode, const CMSBOnode&>(10) {}

void CMSBOList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(GetCount());
        for (POSITION pos = GetHeadPosition(); pos;)
            StoreNode(ar, GetNext(pos));
        return;
    }
    int count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    ar.CheckCount(ULONGLONG(count), NODE_RECORD_SIZE);
    std::vector<CMSBOnode> nodes;
    nodes.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        nodes.push_back(LoadNode(ar));
    RemoveAll();
    for (const CMSBOnode& n : nodes)
        AddTail(n);
}

int CMSBOList::CountFreeEdges() const
{
    // Per edge index: the first face using it, and whether another does.
    std::unordered_map<int32_t, std::pair<int, bool>> faces;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CMSBOnode& n = GetNext(pos);
        if (!(n.flags & MSBO_EDGE_POINT) || n.index.edge < 0)
            continue;
        const auto [it, added] = faces.try_emplace(n.index.edge, n.face, false);
        if (!added && it->second.first != n.face)
            it->second.second = true;
    }
    int count = 0;
    for (const auto& entry : faces)
        count += entry.second.second ? 0 : 1;
    return count;
}

CBox3D CMSBOList::GetBoundingBox() const
{
    CBox3D box;
    for (POSITION pos = GetHeadPosition(); pos;)
        box.Extend(GetNext(pos).point);
    return box;
}

CMSBO::CMSBO() = default;

CMSBO::CMSBO(CGeo& source, double tolerance) : m_Tolerance(tolerance)
{
    msbo::BuildResult built = msbo::Build(source, tolerance);
    m_pFaces = built.faces.release();
    m_pNodes = built.nodes.release();
    m_pEdgeCurves = built.edgeCurves.release();
    m_pParameterCurves = built.parameterCurves.release();
}

CMSBO::~CMSBO()
{
    delete m_pFaces;
    delete m_pNodes;
    delete m_pEdgeCurves;
    delete m_pParameterCurves;
}

int CMSBO::IsMSBO() const
{
    return 1;
}

CBox3D CMSBO::GetBoundingBox() const
{
    CBox3D box;
    for (int i = 0; i < GetFaceCount(); ++i)
        box.Union(GetFace(i)->GetBoundingBox());
    return box;
}

int CMSBO::GetFaceCount() const
{
    return m_pFaces ? static_cast<int>(m_pFaces->GetSize()) : 0;
}

CSurface* CMSBO::GetFace(int i) const
{
    if (i < 0 || i >= GetFaceCount())
        return nullptr;
    return static_cast<CSurface*>(m_pFaces->GetAt(i));
}

namespace {

// The first node of every edge use of one loop, in loop order: a use is a
// run of edge points with one edge index.
std::vector<const CMSBOnode*> LoopUses(const CMSBOList* nodes, int face, int loop)
{
    std::vector<const CMSBOnode*> uses;
    if (!nodes)
        return uses;
    int32_t edge = -1;
    for (POSITION pos = nodes->GetHeadPosition(); pos;) {
        const CMSBOnode& n = nodes->GetNext(pos);
        if (n.face != face || n.loop != loop || !(n.flags & MSBO_EDGE_POINT))
            continue;
        if (uses.empty() || n.index.edge != edge)
            uses.push_back(&n);
        edge = n.index.edge;
    }
    return uses;
}

const CMSBOnode* NthUse(const CMSBOList* nodes, int face, int loop, int n)
{
    const std::vector<const CMSBOnode*> uses = LoopUses(nodes, face, loop);
    return n >= 0 && n < int(uses.size()) ? uses[size_t(n)] : nullptr;
}

} // namespace

int CMSBO::CountLoopEdgeUses(int face, int loop) const
{
    return int(LoopUses(m_pNodes, face, loop).size());
}

int CMSBO::GetEdgeUseCurve(int face, int loop, int n) const
{
    const CMSBOnode* use = NthUse(m_pNodes, face, loop, n);
    return use ? use->index.edgeUse : -1;
}

int CMSBO::GetEdgeUseEdge(int face, int loop, int n) const
{
    const CMSBOnode* use = NthUse(m_pNodes, face, loop, n);
    return use ? use->index.edge : -1;
}

int CMSBO::GetEdgeUseOrientation(int face, int loop, int n) const
{
    const CMSBOnode* use = NthUse(m_pNodes, face, loop, n);
    return use && (use->flags & MSBO_SECOND_USE) ? 1 : 0;
}

int CMSBO::CountInnerEdgeUses(int face) const
{
    int count = 0;
    if (CSurface* surface = GetFace(face)) {
        for (int j = 1; j < surface->GetTrimLoopCount(); ++j)
            count += CountLoopEdgeUses(face, j);
    }
    return count;
}
