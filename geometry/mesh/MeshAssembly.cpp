// Mesh assembly: facets added one by one or whole meshes appended, and
// the vertices and normals of a surface mesh evaluated on its source
// surface (and moved along the normals).
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CoincidentPoints.h"
#include "geometry/mesh/HugeBlocks.h"
#include "geometry/mesh/MeshTables.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

using namespace mesh_detail;

namespace {

// Gives a unit vector for a degenerate facet too. A given normal that is too short is replaced by
// the cross product of the corner edges, so its side follows the order of the corners: (0,0,0),
// (2,0,0), (0,2,0) with a zero normal give (0,0,4) and then (0,0,1). Corners on one line leave
// VEC_Z.
CVektor FacetNormal(const CVertex c[3], const CVektor& given)
{
    CVektor n = given;
    if (DotProduct(n, n) < MESH_FACET_NORMAL_MIN2)
        n = CrossProduct(c[1] - c[0], c[2] - c[0]);
    if (DotProduct(n, n) > MESH_FACET_NORMAL_ZERO2)
        return Normalize(n);
    return VEC_Z;
}

// Only ever lengthens the array. Facets may arrive in any order of index, and a plain SetSize for
// a lower index would cut off the elements of the facets above it.
template <class ARRAY>
void GrowTo(ARRAY& a, INT_PTR size)
{
    if (a.GetSize() < size)
        a.SetSize(size);
}


} // namespace

// Each array is tested on its own, so one that exists keeps its contents while the others are
// created.
void CTrirep::EnsureFacetArrays()
{
    if (!m_pVertices)
        m_pVertices.reset(new CVertexArray);
    if (!m_pNormals)
        m_pNormals.reset(new CNormalArray);
    if (!m_pTriangles)
        m_pTriangles.reset(new CTripelArray);
}

// Facet i gets three vertices of its own at 3i to 3i + 2, shared with no other facet: i = 2 writes
// 6, 7 and 8 and needs at least 9 vertices. The normal corners are left for the caller to set.
CTripel& CTrirep::NewFacet(int i, const CVertex corners[3])
{
    if (i < 0)
        AfxThrowInvalidArgException();
    EnsureFacetArrays();
    auto t = std::make_unique<CTripel>();
    t->m_Active = 1;
    t->m_pOwner = this;
    GrowTo(*m_pVertices, 3 * INT_PTR(i) + 3);
    for (int k = 0; k < 3; ++k) {
        t->m_VertexCorners[k] = 3 * i + k;
        m_pVertices->SetAt(3 * INT_PTR(i) + k, corners[k]);
    }
    GrowTo(*m_pTriangles, INT_PTR(i) + 1);
    // A facet already stored under this index is replaced; the array holds plain pointers, so the
    // old object has to be deleted here.
    delete m_pTriangles->GetAt(i);
    m_pTriangles->SetAt(i, t.get());
    return *t.release();
}

// The normals are stored as given, neither normalised nor replaced when short, in contrast to
// AddFacet.
void CTrirep::AddFacetWithCornerNormals(int i, const CVertex corners[3], const CVektor normals[3])
{
    CTripel& t = NewFacet(i, corners);
    GrowTo(*m_pNormals, 3 * INT_PTR(i) + 3);
    for (int k = 0; k < 3; ++k) {
        t.m_NormalCorners[k] = 3 * i + k;
        m_pNormals->SetAt(3 * INT_PTR(i) + k, normals[k]);
    }
}

// All three corners refer to the single normal at index i. AddFacetWithCornerNormals numbers the
// same array by 3i + k, so mixing both in one mesh would overwrite normals: slot 3 is facet 3's
// normal here, but the first corner of facet 1 there.
void CTrirep::AddFacet(int i, const CVertex corners[3], const CVektor& normal)
{
    const CVektor n = FacetNormal(corners, normal);
    CTripel& t = NewFacet(i, corners);
    std::fill(t.m_NormalCorners, t.m_NormalCorners + 3, i);
    GrowTo(*m_pNormals, INT_PTR(i) + 1);
    m_pNormals->SetAt(i, n);
}

namespace {

// Room for n elements, not touched; the first `advised` of them (all by
// default) advised for huge pages.
template <class ARRAY>
void ReserveOnHugePages(ARRAY& a, int n, int advised = INT_MAX)
{
    // The advice is given only for a newly made block. With n = 3000 and advised = 500, room for
    // 3000 elements is made and the first 500 are advised; a negative count advises none.
    if (n > a.GetCapacity()) {
        a.SetCapacity(n);
        AdviseHugePages(a.GetData(), size_t(std::min(n, std::max(advised, 0))) * sizeof(*a.GetData()));
    }
}

} // namespace

// Makes room ahead of the facets without changing the sizes of the arrays. The result is non-null
// only when a run was reserved, and is then what AddFacetInRun expects as its first argument;
// otherwise the facets are added one by one.
void* CTrirep::ReserveFacets(int facets, int vertices, PageFiller* filler, bool run)
{
    EnsureFacetArrays();
    facets = std::max(facets, 0);
    // A run holds the facets from index 0 on without gaps, so it is possible only while no
    // triangle is stored yet.
    const bool inRun = run && CTripel::RunsAvailable() && m_pTriangles->GetSize() == 0;
    if (!inRun) {
        if (facets > m_pTriangles->GetCapacity()) {
            m_pTriangles->SetCapacity(facets);
            AdviseHugePages(m_pTriangles->PointerSlots(), size_t(facets) * sizeof(CTripel*));
        }
    }
    ReserveOnHugePages(*m_pNormals, facets);
    // The vertices' room is a guess: only the part that a closed mesh of
    // these facets fills (a vertex for two facets) takes huge pages. A huge
    // page filled in part holds all of its 2 MB.
    ReserveOnHugePages(*m_pVertices, std::max(vertices, 0), facets / 2);
    if (!filler || facets == 0)
        return nullptr;
    void* room = nullptr;
    if (inRun) {
        room = CTripel::ReserveRun(size_t(facets), *filler);
    } else {
        CTripel::ReserveSlots(size_t(facets), *filler);
        // Only the part beyond the present size goes to the filler; the slots before it already
        // hold facets.
        if (m_pTriangles->GetSize() < facets)
            filler->Add(m_pTriangles->PointerSlots() + m_pTriangles->GetSize(),
                        size_t(facets - m_pTriangles->GetSize()) * sizeof(CTripel*));
    }
    // The range assumes one normal per facet, which no longer holds once the facet normals are
    // merged.
    if (!HasFlags(MESH_NORMALS_MERGED) && m_pNormals->GetSize() < facets)
        filler->Add(m_pNormals->GetData() + m_pNormals->GetSize(),
                    size_t(facets - m_pNormals->GetSize()) * sizeof(SNormal3f));
    return room;
}

// The vertices must already be in the mesh. Without a vertex array the count is 0, so every index
// is refused, and the exception comes before anything is changed.
void CTrirep::AddFacetOnVertices(int i, const int vertices[3], const CVektor& normal)
{
    const INT_PTR nv = m_pVertices ? m_pVertices->GetSize() : 0;
    if (i < 0 || !IndexIn(vertices[0], nv) || !IndexIn(vertices[1], nv) || !IndexIn(vertices[2], nv))
        AfxThrowInvalidArgException();
    EnsureFacetArrays();
    const CVertex* v = m_pVertices->GetData();
    const CVertex corners[3] = {v[vertices[0]], v[vertices[1]], v[vertices[2]]};
    const CVektor n = FacetNormal(corners, normal);
    GrowTo(*m_pNormals, INT_PTR(i) + 1);
    m_pNormals->SetAt(i, n);
    AddTriangleOnVertices(i, vertices, i);
}

// Writes only the normal's slot. It is the counterpart of AddFacetOnOwnNormal, which adds the
// triangle referring to normal i without storing that normal.
void CTrirep::SetFacetNormal(int i, const CVertex corners[3], const CVektor& given)
{
    if (i < 0)
        AfxThrowInvalidArgException();
    EnsureFacetArrays();
    const CVektor n = FacetNormal(corners, given);
    GrowTo(*m_pNormals, INT_PTR(i) + 1);
    m_pNormals->SetAt(i, n);
}

void CTrirep::AddFacetOnOwnNormal(int i, const int vertices[3], INT_PTR vertexCount)
{
    // The vertex count is the caller's: the vertices may grow on another
    // thread meanwhile, so that their array is not read here.
    const INT_PTR nv = vertexCount;
    if (i < 0 || !IndexIn(vertices[0], nv) || !IndexIn(vertices[1], nv) || !IndexIn(vertices[2], nv))
        AfxThrowInvalidArgException();
    AddTriangleOnVertices(i, vertices, i);
}

// Constructs facet i in place in the room that ReserveFacets returned, instead of allocating it
// singly. The normal with index i is only referred to, so it has to be stored separately.
void CTrirep::AddFacetInRun(void* run, int i, const int vertices[3], INT_PTR vertexCount)
{
    const INT_PTR nv = vertexCount;
    if (!run || i < 0 || !IndexIn(vertices[0], nv) || !IndexIn(vertices[1], nv) || !IndexIn(vertices[2], nv))
        AfxThrowInvalidArgException();
    EnsureFacetArrays();
    // Facets of a run must come strictly in the order 0, 1, 2 and so on: the array is told only a
    // start, a stride and a count, which cannot express a gap.
    if (m_pTriangles->GetSize() != i)
        AfxThrowInvalidArgException();
    const size_t stride = CTripel::RunStride();
    auto* t = ::new (static_cast<char*>(run) + size_t(i) * stride) CTripel();
    t->m_Active = 1;
    t->m_pOwner = this;
    std::copy(vertices, vertices + 3, t->m_VertexCorners);
    std::fill(t->m_NormalCorners, t->m_NormalCorners + 3, i);
    m_pTriangles->TakeDenseRun(static_cast<CTripel*>(run), stride, INT_PTR(i) + 1);
}

void CTrirep::TakeMergedFacetNormals(const int* newIndex, int n)
{
    RenumberCorners(1, newIndex, n);
    // From here on ReserveFacets no longer hands the normals' room to its filler.
    SetFlags(MESH_NORMALS_MERGED);
}

// Checks no index; the callers above do that first. All three corners get the same normal index,
// and a facet already stored at i is deleted and replaced.
void CTrirep::AddTriangleOnVertices(int i, const int vertices[3], int normal)
{
    EnsureFacetArrays();
    auto t = std::make_unique<CTripel>();
    t->m_Active = 1;
    t->m_pOwner = this;
    std::copy(vertices, vertices + 3, t->m_VertexCorners);
    std::fill(t->m_NormalCorners, t->m_NormalCorners + 3, normal);
    GrowTo(*m_pTriangles, INT_PTR(i) + 1);
    delete m_pTriangles->GetAt(i);
    m_pTriangles->SetAt(i, t.release());
}

// ---------------------------------------------------------------- exact point table

namespace {

// The table is at most half full.
constexpr size_t kExactTableLoad = 2;
// A power of two, and doubling keeps it one, so that a hash can be reduced to a slot number by
// masking.
constexpr size_t kExactTableLeast = 64;

// Whether the two points are the same bits (0 and -0 differ).
bool SameBits(const CVertex& a, const CVertex& b)
{
    // Comparing bits instead of doubles also lets a point with a NaN coordinate match itself,
    // which == would never do.
    uint64_t x[3], y[3];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}

// 100 points need 200 slots and get 256 (64, 128, 256); no points still give 64.
size_t TableSizeFor(size_t points)
{
    size_t size = kExactTableLeast;
    while (size < points * kExactTableLoad)
        size *= 2;
    return size;
}

} // namespace

CExactPointTable::CExactPointTable(CVertexArray& points, int expected)
    : m_points(points), m_slots()
{
    Resize(TableSizeFor(size_t(std::max(expected, 0))));
    ReserveOnHugePages(points, std::max(expected, 0));
    // Points already in the array are found too.
    for (int k = 0; k < int(points.GetSize()); ++k) {
        if (m_used + 1 > m_slots.size() / kExactTableLoad)
            Grow();
        Place(k);
        ++m_used;
    }
}

// Empties every slot, so the points have to be placed again afterwards. The size must be a power
// of two: 64 gives the mask 63 and 6 index bits.
void CExactPointTable::Resize(size_t size)
{
    m_slots.assign(size, 0);
    m_indexMask = size - 1;
    m_indexBits = 0;
    while ((size_t(1) << m_indexBits) < size)
        ++m_indexBits;
}

uint32_t CExactPointTable::TagOf(uint64_t hash) const
{
    // The slot's bits above the index; none in a table of 2^32 slots. The
    // slot number comes from the hash's low bits, the tag from its top.
    const int tagBits = 32 - m_indexBits;
    // With 256 slots the low 8 bits of a slot hold the point's number and the upper 24 the top 24
    // bits of the hash. The test for zero tag bits avoids a shift by 64, which is undefined.
    return tagBits > 0 ? uint32_t(hash >> (64 - tagBits)) << m_indexBits : 0;
}

void CExactPointTable::Place(int k)
{
    const uint64_t hash = Hash(m_points.GetData()[k]);
    size_t i = size_t(hash & m_indexMask);
    while (m_slots[i] != 0)
        i = (i + 1) & m_indexMask;
    // The index is stored plus one, because 0 marks an empty slot. Nothing is compared with the
    // points already placed.
    m_slots[i] = TagOf(hash) | uint32_t(k + 1);
}

// Hashes the bits of the coordinates, in keeping with SameBits: points that compare equal there
// get equal hashes. Each coordinate has its own multiplier, so that swapped coordinates do not
// systematically collide.
uint64_t CExactPointTable::Hash(const CVertex& p)
{
    uint64_t b[3];
    std::memcpy(&b[0], &p.x, sizeof(double));
    std::memcpy(&b[1], &p.y, sizeof(double));
    std::memcpy(&b[2], &p.z, sizeof(double));
    uint64_t h = b[0] * 0x9E3779B97F4A7C15ull ^ (b[1] + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full ^
                 (b[2] + 0x85EBCA77C2B2AE63ull) * 0x165667B19E3779F9ull;
    // Round coordinates such as 1.0 or 2.0 have zeros in their low bits, and multiplication
    // carries only upwards. The shifts bring the high bits down to where the slot number is taken.
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

void CExactPointTable::Grow()
{
    // The points are placed again from the array: a slot's tag bits depend
    // on the table's size.
    Resize(m_slots.size() * 2);
    const int n = int(m_points.GetSize());
    for (int k = 0; k < n; ++k)
        Place(k);
}

int CExactPointTable::Add(const CVertex& p)
{
    return AddHashed(p, Hash(p));
}

void CExactPointTable::Add(const CVertex* points, int n, int* indices)
{
    // Two stages ahead: the slot of a point kAhead points ahead is asked
    // for; kAhead / 2 points ahead that slot has come, and the point it
    // names (when its tag matches) is asked for. In a file whose facets are
    // not in a spatial order, the point that a corner repeats lies anywhere
    // in the array.
    constexpr int kAhead = 16;
    constexpr int kPointAhead = kAhead / 2;
    // A ring of the hashes still to come, so that each point is hashed once although it is used at
    // three distances.
    uint64_t hashes[kAhead];
    for (int k = 0; k < std::min(n, kAhead); ++k) {
        hashes[k] = Hash(points[k]);
        __builtin_prefetch(&m_slots[size_t(hashes[k] & m_indexMask)]);
    }
    for (int k = 0; k < n; ++k) {
        // Has to be read before the ring is refilled below, as point k + 16 takes the same place.
        // For k = 3 the hash comes from place 3, the look ahead uses place 11, and point 19 then
        // goes into place 3.
        const uint64_t hash = hashes[k % kAhead];
        if (k + kPointAhead < n) {
            const uint64_t near = hashes[(k + kPointAhead) % kAhead];
            const uint32_t slot = m_slots[size_t(near & m_indexMask)];
            const uint32_t indexMask = uint32_t(m_indexMask);
            // The slot may change before its point's turn, or belong to another point. That costs
            // only a useless prefetch, since AddHashed searches again; the limit keeps the address
            // within the array.
            if (slot != 0 && (slot & ~indexMask) == TagOf(near) && (slot & indexMask) <= uint32_t(m_points.GetSize()))
                __builtin_prefetch(m_points.GetData() + (slot & indexMask) - 1);
        }
        if (k + kAhead < n) {
            const uint64_t ahead = Hash(points[k + kAhead]);
            hashes[k % kAhead] = ahead;
            __builtin_prefetch(&m_slots[size_t(ahead & m_indexMask)]);
        }
        indices[k] = AddHashed(points[k], hash);
    }
}

int CExactPointTable::AddHashed(const CVertex& p, uint64_t hash)
{
    const CVertex* points = m_points.GetData();
    const uint32_t tag = TagOf(hash);
    const uint32_t indexMask = uint32_t(m_indexMask);
    const uint32_t tagMask = ~indexMask;
    size_t i = size_t(hash & m_indexMask);
    for (; m_slots[i] != 0; i = (i + 1) & m_indexMask) {
        const uint32_t slot = m_slots[i];
        // The tag spares most reads of the point array. Equal tags do not prove equal points, so
        // the bits still decide.
        if ((slot & tagMask) == tag && SameBits(points[(slot & indexMask) - 1], p))
            return int(slot & indexMask) - 1;
    }
    const int k = int(m_points.Add(p));
    // The search stopped at this empty slot, which lies on the point's own probe path, so a later
    // search for the same bits finds it.
    m_slots[i] = tag | uint32_t(k + 1);
    // In a table of 64 slots the 33rd point triggers the growth to 128. The point is already in
    // the array by then, so Grow places it with the others.
    if (++m_used > m_slots.size() / kExactTableLoad)
        Grow();
    return k;
}

// Copies the other mesh's facets behind the present ones and shifts their indices. A source
// without a triangle array adds nothing, not even its vertices.
void CTrirep::Append(const CTrirep* other)
{
    if (!other || !other->GetTriangles())
        return;
    // Appending a mesh to itself would read arrays that are growing at the same time, so it works
    // from a copy.
    if (other == this) {
        const CTrirep copy(*this);
        Append(&copy);
        return;
    }
    m_pParamPoints.reset();
    int a = 0;
    int b = 0;
    if (other->GetVertices()) {
        if (!m_pVertices)
            m_pVertices.reset(new CVertexArray);
        a = int(m_pVertices->GetSize());
        m_pVertices->Append(*other->GetVertices());
    }
    if (other->m_pNormals) {
        if (!m_pNormals)
            m_pNormals.reset(new CNormalArray);
        b = int(m_pNormals->GetSize());
        m_pNormals->Append(*other->m_pNormals);
    }
    if (!m_pTriangles)
        m_pTriangles.reset(new CTripelArray);
    const int old = int(m_pTriangles->GetSize());
    const INT_PTR count = other->GetTriangles()->GetSize();
    m_pTriangles->SetSize(old + count);
    for (INT_PTR k = 0; k < count; ++k) {
        const CTripel* src = other->GetTriangles()->GetAt(k);
        // An empty slot stays empty instead of being closed up, because the neighbour indices
        // count the slots.
        if (!src)
            continue;
        std::unique_ptr<CTripel> t = src->Clone();
        t->SetStoredIndex(old + int(k));
        for (int c = 0; c < 3; ++c) {
            // With 10 vertices and 4 triangles here before, vertex corner 2 becomes 12 and
            // neighbour 1 becomes 5. A negative neighbour is no index and stays as it is.
            t->m_VertexCorners[c] += a;
            t->m_NormalCorners[c] += b;
            if (t->m_Neighbours[c] >= 0)
                t->m_Neighbours[c] += old;
        }
        m_pTriangles->SetAt(old + k, t.release());
    }
    SetTriangleOwner();
    // An assignment, not an addition: the flags for evaluated vertices and normals, box, offset
    // and merged normals described the mesh before appending. As the parameter points are gone
    // too, a later evaluation keeps the joined vertices.
    m_Params.flags = MESH_BUILT;
}

// ---------------------------------------------------------------- surface meshes

void CTrirep::EvaluateVertices()
{
    if (HasFlags(MESH_VERTICES_EVALUATED))
        return;
    // With no surface or no parameter points there is nothing to evaluate; the present vertices
    // stay and count as evaluated.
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
    PlaceChordPoints(*vertices);
    m_pVertices.reset(vertices.release());
    for (INT_PTR i = 0; i < GetTriangleCount(); ++i) {
        // There is one vertex per parameter point under the same index, so the parameter corners
        // serve as vertex corners. This must precede the merging, which works on the new vertices.
        if (CTripel* t = m_pTriangles->GetAt(i))
            std::copy(t->ParamCorners(), t->ParamCorners() + 3, t->m_VertexCorners);
    }
    MergeCoincidentVertices();
    // The new vertices lie on the surface itself, so an earlier offset is undone and
    // OffsetAlongNormals may run again.
    ClearFlags(MESH_BOX_VALID | MESH_OFFSET | MESH_SEAMS_WELDED);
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
    auto normals = std::make_unique<CNormalArray>();
    // Three normals per facet slot, empty slots included, so that corner c of facet i is at 3i + c
    // without a lookup.
    normals->SetSize(3 * INT_PTR(n));
    for (int i = 0; i < n; ++i) {
        CTripel* t = m_pTriangles->GetAt(i);
        if (!t)
            continue;
        for (int c = 0; c < 3; ++c) {
            const int p = t->ParamCorners()[c];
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
    // A second call does nothing, even with another distance, until the vertices are evaluated
    // anew.
    if (HasFlags(MESH_OFFSET))
        return;
    // Comes first because the evaluation clears the offset flag and replaces the vertices; run
    // later, it would discard the moved points.
    EvaluateVertices();
    EvaluateNormals();
    const int n = GetTriangleCount();
    const INT_PTR nv = m_pVertices ? m_pVertices->GetSize() : 0;
    const INT_PTR nn = m_pNormals ? m_pNormals->GetSize() : 0;
    auto moved = std::make_unique<CVertexArray>();
    // Each corner gets its own point, since corners sharing a vertex may have different normals,
    // as at a crease, and then move apart. The merging below joins those that still coincide.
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
    // Marking the vertices as evaluated keeps EvaluateVertices from putting the unmoved surface
    // points back.
    SetFlags(MESH_OFFSET | MESH_VERTICES_EVALUATED);
}
