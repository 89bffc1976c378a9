#include "geometry/mesh/CMSBO.h"

#include "geometry/containers/CGeoArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/MSBOBuild.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CArchive.h"
#include "platform/CObArray.h"
#include "platform/Exceptions.h"

#include <cmath>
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
    // Per edge index: its first use, whether it has another (the other
    // face's, or the same face's on the far side of a seam), and whether
    // that first use stays at the point it starts from. An edge that
    // collapses to a point (a loop running along the pole of a sphere or
    // the apex of a cone) has no side that a neighbour could miss: with
    // one use it is no gap in the body. The list holds the loops in order,
    // each after its closing point, so a use starts at the node before its
    // first point.
    struct EdgeUses {
        int32_t first;
        bool shared;
        bool point;
    };
    std::unordered_map<int32_t, EdgeUses> uses;
    const CMSBOnode* previous = nullptr;
    CVertex useStart;
    int32_t use = -1;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CMSBOnode& n = GetNext(pos);
        const CMSBOnode* before = previous;
        previous = &n;
        if (!(n.flags & MSBO_EDGE_POINT) || n.index.edge < 0)
            continue;
        if (before && n.index.edgeUse != use) {
            use = n.index.edgeUse;
            useStart = before->point;
        }
        const bool atStart = before && PointDistance(n.point, useStart) <= msbo::POINT_EDGE_TOL;
        const auto [it, added] = uses.try_emplace(n.index.edge, EdgeUses{n.index.edgeUse, false, atStart});
        if (added)
            continue;
        if (it->second.first != n.index.edgeUse)
            it->second.shared = true;
        else
            it->second.point = it->second.point && atStart;
    }
    int count = 0;
    for (const auto& entry : uses)
        count += entry.second.shared || entry.second.point ? 0 : 1;
    return count;
}

CBox3D CMSBOList::GetBoundingBox() const
{
    CBox3D box;
    for (POSITION pos = GetHeadPosition(); pos;)
        box.Extend(GetNext(pos).point);
    return box;
}

// The uses of one face: one list of first nodes per loop.
struct CMSBO::UseTable {
    std::vector<std::vector<std::vector<const CMSBOnode*>>> faces;

    const std::vector<const CMSBOnode*>* Loop(int face, int loop) const
    {
        if (face < 0 || face >= int(faces.size()) || loop < 0 || loop >= int(faces[size_t(face)].size()))
            return nullptr;
        return &faces[size_t(face)][size_t(loop)];
    }
};

CMSBO::CMSBO() = default;

CMSBO::CMSBO(CGeo& source, double tolerance) : m_Tolerance(tolerance)
{
    if (!std::isfinite(tolerance) || tolerance <= 0.0)
        AfxThrowInvalidArgException();
    msbo::BuildResult built = msbo::Build(source, tolerance);
    // A use is a run of edge points with one use index within a loop (a loop
    // that turns back along a seam has two uses of one edge in a row).
    auto uses = std::make_unique<UseTable>();
    uses->faces.resize(size_t(built.faces->GetSize()));
    const CMSBOnode* previous = nullptr;
    for (POSITION pos = built.nodes->GetHeadPosition(); pos;) {
        const CMSBOnode& n = built.nodes->GetNext(pos);
        if (!(n.flags & MSBO_EDGE_POINT)) {
            previous = nullptr;
            continue;
        }
        auto& loops = uses->faces[size_t(n.face)];
        if (loops.size() <= size_t(n.loop))
            loops.resize(size_t(n.loop) + 1);
        if (!previous || previous->index.edgeUse != n.index.edgeUse)
            loops[size_t(n.loop)].push_back(&n);
        previous = &n;
    }
    m_pUses = std::move(uses);
    m_LoopPoints = built.loopPoints;
    m_ReversedFaces = std::move(built.reversedFaces);
    m_pFaces = std::move(built.faces);
    m_pNodes = std::move(built.nodes);
    m_pEdgeCurves = std::move(built.edgeCurves);
    m_pParameterCurves = std::move(built.parameterCurves);
}

// The members' classes are complete here.
CMSBO::~CMSBO() = default;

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

int CMSBO::IsFaceReversed(int i) const
{
    return i >= 0 && size_t(i) < m_ReversedFaces.size() && m_ReversedFaces[size_t(i)] ? 1 : 0;
}

const CMSBOnode* CMSBO::FindUse(int face, int loop, int n) const
{
    const std::vector<const CMSBOnode*>* uses = m_pUses ? m_pUses->Loop(face, loop) : nullptr;
    return uses && n >= 0 && n < int(uses->size()) ? (*uses)[size_t(n)] : nullptr;
}

int CMSBO::CountLoopEdgeUses(int face, int loop) const
{
    const std::vector<const CMSBOnode*>* uses = m_pUses ? m_pUses->Loop(face, loop) : nullptr;
    return uses ? int(uses->size()) : 0;
}

int CMSBO::GetEdgeUseCurve(int face, int loop, int n) const
{
    const CMSBOnode* use = FindUse(face, loop, n);
    return use ? use->index.edgeUse : -1;
}

int CMSBO::GetEdgeUseEdge(int face, int loop, int n) const
{
    const CMSBOnode* use = FindUse(face, loop, n);
    return use ? use->index.edge : -1;
}

int CMSBO::GetEdgeUseOrientation(int face, int loop, int n) const
{
    const CMSBOnode* use = FindUse(face, loop, n);
    return use && (use->flags & MSBO_SECOND_USE) ? 1 : 0;
}

int CMSBO::CountInnerEdgeUses(int face) const
{
    int count = 0;
    if (m_pUses && face >= 0 && face < int(m_pUses->faces.size())) {
        const auto& loops = m_pUses->faces[size_t(face)];
        for (size_t j = 1; j < loops.size(); ++j)
            count += int(loops[j].size());
    }
    return count;
}
