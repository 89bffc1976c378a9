// The mesh records, construction, copies, state flags, marks, boxes, the
// archive and the small queries. Assembly and cleaning are in
// MeshAssembly.cpp, MeshCleaning.cpp, MeshNeighbours.cpp and MeshRegions.cpp.
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/HugeBlocks.h"
#include "geometry/mesh/MeshTables.h"

#include "geometry/algorithms/CCutSeries.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"
#include "platform/ThreadSlices.h"

#include <algorithm>
#include <memory>
#include <atomic>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstring>
#include <vector>

IMPLEMENT_SERIAL(CTripelArray, CPtrArray, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CTrirep, CGeo, VERSIONABLE_SCHEMA | 1)

static const CopyGeoRegistration<CTrirep> s_CopyTrirep(COPYGEO_TRIREP,
                                                       [](const CGeo& g) { return g.IsTrirep() != 0; });

namespace {

// Schemas of the stored mesh.
constexpr UINT kSchemaEmpty = 0; // one int32, no mesh
constexpr UINT kSchemaMesh = 1;  // the whole mesh
constexpr UINT kSchemaDirect = UINT(-1); // Serialize called without a class tag: current layout
// The value that schema 0 stored.
constexpr int kEmptyMeshMarker = 1;
// Bytes of one stored triangle: 13 int32 and 4 bytes.
constexpr ULONGLONG kStoredTriangleBytes = 13 * 4 + 4;

using mesh_detail::IndexIn;

template <class ARRAY>
INT_PTR SizeOf(const std::unique_ptr<ARRAY>& a)
{
    return a ? a->GetSize() : 0;
}

} // namespace

// ---------------------------------------------------------------- CTriParams

void CTriParams::Clamp()
{
    tolerance = std::max(tolerance, MESH_PARAM_MIN);
    length = std::max(length, MESH_PARAM_MIN);
    minSteps = std::max(minSteps, 0);
}

// ---------------------------------------------------------------- owners

namespace {

// The first block of the owner table, there from the start: number 0
// (no mesh, no face) reads from it.
TriangleOwner::Entry g_FirstOwnerBlock[TriangleOwner::kBlockMeshes];

// The table's entry of a number (the table has its block).
TriangleOwner::Entry& TableEntry(uint32_t number)
{
    return const_cast<TriangleOwner::Entry&>(TriangleOwner::EntryOf(number));
}

// The numbers given out and given back.
struct OwnerNumbers {
    std::mutex mutex;
    uint32_t next = 1; // the first index never given out
    // The indices given back and not used up, oldest first: a ring of room
    // for every index given out, so that giving one back cannot fail.
    std::vector<uint32_t> ring;
    size_t first = 0;
    size_t count = 0;
    // The numbers of the faces of triangles without mesh (kept for good).
    std::unordered_map<int, uint32_t> facesWithoutMesh;

    // A number for the entry (under the lock): the index given back
    // longest ago, or a new one; throws TriangleOwnerTableFull when the
    // table is full or has no room.
    uint32_t Take(CTrirep* mesh, int face)
    {
        using Owner = TriangleOwner;
        uint32_t index;
        if (count > 0) {
            index = ring[first];
            first = (first + 1) % ring.size();
            --count;
        } else {
            index = next;
            const uint32_t block = index >> Owner::kBlockBits;
            if (block >= Owner::kMostBlocks)
                throw TriangleOwnerTableFull();
            try {
                GrowRing(size_t(index));
                if (!Owner::s_Blocks[block])
                    Owner::s_Blocks[block] = new Owner::Entry[Owner::kBlockMeshes]();
            } catch (const std::bad_alloc&) {
                throw TriangleOwnerTableFull();
            }
            ++next;
        }
        Owner::Entry& e = TableEntry(index);
        e.mesh = mesh;
        e.face = face;
        return index | (e.generation << Owner::kIndexBits);
    }
    // Gives the number back (under the lock): its entry names nothing and
    // moves to its next generation; the index is used again after those
    // given back before it, or never when its generations are used up.
    void Give(uint32_t number)
    {
        using Owner = TriangleOwner;
        Owner::Entry& e = TableEntry(number);
        e.mesh = nullptr;
        e.face = 0;
        if (++e.generation == Owner::kGenerations)
            return; // the next would be the first again: retired
        ring[(first + count) % ring.size()] = number & Owner::kIndexMask; // within the room grown
        ++count;
    }
    // Room in the ring for the indices up to and including `most`.
    void GrowRing(size_t most)
    {
        if (ring.size() > most)
            return;
        std::vector<uint32_t> grown(std::max<size_t>(2 * ring.size(), most + 1));
        for (size_t k = 0; k < count; ++k)
            grown[k] = ring[(first + k) % ring.size()];
        ring = std::move(grown);
        first = 0;
    }
};

// Created once and never destroyed: meshes may still go while static
// objects are torn down.
OwnerNumbers& TheOwnerNumbers()
{
    static auto* numbers = new OwnerNumbers;
    return *numbers;
}

} // namespace

TriangleOwner::Entry* TriangleOwner::s_Blocks[TriangleOwner::kMostBlocks] = {g_FirstOwnerBlock};

uint32_t TriangleOwner::NumberOf(const CTrirep* mesh) noexcept
{
    return mesh ? mesh->m_OwnerEntry.Number() : 0;
}

uint32_t TriangleOwner::NumberOf(CTrirep* mesh, int face)
{
    OwnerNumbers& numbers = TheOwnerNumbers();
    const std::lock_guard<std::mutex> lock(numbers.mutex);
    std::unordered_map<int, uint32_t>& faces = mesh ? mesh->m_OwnerEntry.Faces() : numbers.facesWithoutMesh;
    const auto [it, made] = faces.try_emplace(face, 0);
    if (made) {
        try {
            it->second = numbers.Take(mesh, face);
        } catch (...) {
            faces.erase(it);
            throw;
        }
    }
    return it->second;
}

TriangleOwnerEntry::TriangleOwnerEntry(CTrirep* mesh)
{
    OwnerNumbers& numbers = TheOwnerNumbers();
    const std::lock_guard<std::mutex> lock(numbers.mutex);
    m_Number = numbers.Take(mesh, 0);
}

TriangleOwnerEntry::~TriangleOwnerEntry()
{
    OwnerNumbers& numbers = TheOwnerNumbers();
    const std::lock_guard<std::mutex> lock(numbers.mutex);
    numbers.Give(m_Number);
    if (m_pFaces)
        for (const auto& [face, number] : *m_pFaces)
            numbers.Give(number);
}

std::unordered_map<int, uint32_t>& TriangleOwnerEntry::Faces()
{
    if (!m_pFaces)
        m_pFaces = std::make_unique<std::unordered_map<int, uint32_t>>();
    return *m_pFaces;
}

// ---------------------------------------------------------------- CTripel

namespace {

// A triangle is read only as an entry of a triangle array, which makes it.
CObject* RefuseLoneTriangle()
{
    AfxThrowArchiveException(CArchiveException::badClass);
}

} // namespace

CRuntimeClass CTripel::classCTripel = {"CTripel", int(sizeof(CTripel)), VERSIONABLE_SCHEMA | 0,
                                       RefuseLoneTriangle, RUNTIME_CLASS(CObject)};
// Registered so that an archive's tag names the class.
static const AFX_CLASSINIT s_TripelClassInit(RUNTIME_CLASS(CTripel));

CTripel::CTripel(const CTripel& other)
{
    *this = other;
}

CTripel& CTripel::operator=(const CTripel& other)
{
    if (this == &other)
        return *this;
    m_pOwner = other.m_pOwner;
    m_Mark = other.m_Mark;
    m_Active = other.m_Active;
    for (int k = 0; k < 3; ++k) {
        m_VertexCorners[k] = other.m_VertexCorners[k];
        m_NormalCorners[k] = other.m_NormalCorners[k];
        m_Neighbours[k] = other.m_Neighbours[k];
        m_EdgeMarks[k] = other.m_EdgeMarks[k];
    }
    if (HasParamCorners()) {
        auto& self = static_cast<CParamTripel&>(*this);
        // A triangle without a stored position leaves this one's.
        if (other.HasParamCorners())
            self.m_Index = static_cast<const CParamTripel&>(other).m_Index;
        std::copy(other.ParamCorners(), other.ParamCorners() + 3, self.m_ParamCorners);
        self.m_Scale = other.GetScale();
    }
    return *this;
}

std::unique_ptr<CTripel> CTripel::NewParamTriangle(const int paramCorners[3], const int neighbours[3],
                                                   const BYTE edgeMarks[3], int index)
{
    return std::make_unique<CParamTripel>(paramCorners, neighbours, edgeMarks, index);
}

std::unique_ptr<CTripel> CTripel::NewParamTriangle()
{
    return std::make_unique<CParamTripel>();
}

int CTripel::GetIndex() const
{
    if (HasParamCorners())
        return static_cast<const CParamTripel*>(this)->m_Index;
    const CTrirep* owner = m_pOwner;
    const CTripelArray* triangles = owner ? owner->GetTriangles() : nullptr;
    if (!triangles)
        return -1;
    return int(triangles->IndexOf(this));
}

std::unique_ptr<CTripel> CTripel::Clone() const
{
    if (HasParamCorners())
        return std::make_unique<CParamTripel>(static_cast<const CParamTripel&>(*this));
    return std::make_unique<CTripel>(*this);
}

CParamTripel::CParamTripel(const int paramCorners[3], const int neighbours[3], const BYTE edgeMarks[3], int index)
    : CParamTripel()
{
    m_Index = index;
    m_Active = 1;
    for (int k = 0; k < 3; ++k) {
        m_ParamCorners[k] = paramCorners[k];
        m_Neighbours[k] = neighbours[k];
        m_EdgeMarks[k] = edgeMarks[k];
    }
}

CParamTripel::CParamTripel(const CParamTripel& other) : CParamTripel()
{
    *this = other;
}

CParamTripel& CParamTripel::operator=(const CParamTripel& other)
{
    CTripel::operator=(other);
    return *this;
}

namespace {

// The three points of a triangle's corners in an array, or false when the
// array is missing or an index is outside it.
bool CornerPoints(const CVertexArray* points, const int corners[3], const CVertex* out[3])
{
    if (!points)
        return false;
    for (int k = 0; k < 3; ++k) {
        if (!IndexIn(corners[k], points->GetSize()))
            return false;
        out[k] = &points->GetData()[corners[k]];
    }
    return true;
}

} // namespace

CVektor CTripel::GetNormal() const
{
    const CVertex* p[3];
    if (!m_pOwner || !CornerPoints(m_pOwner->GetVertices(), m_VertexCorners, p))
        return CVektor();
    return CrossProduct(*p[1] - *p[0], *p[2] - *p[0]);
}

namespace {

// The mean of a triangle's three corner points, ORIGIN when they cannot be
// read.
CVertex CornerMean(const CTrirep* owner, const CVertexArray* points, const int corners[3])
{
    const CVertex* p[3];
    if (!owner || !CornerPoints(points, corners, p))
        return ORIGIN;
    return CVertex((p[0]->x + p[1]->x + p[2]->x) / 3.0, (p[0]->y + p[1]->y + p[2]->y) / 3.0,
                   (p[0]->z + p[1]->z + p[2]->z) / 3.0);
}

} // namespace

CVertex CTripel::GetCentroid() const
{
    return CornerMean(m_pOwner, m_pOwner ? m_pOwner->GetVertices() : nullptr, m_VertexCorners);
}

CVertex CTripel::GetParamCentroid() const
{
    return CornerMean(m_pOwner, m_pOwner ? m_pOwner->m_pParamPoints.get() : nullptr, ParamCorners());
}

CVektor CTripel::GetParamEdgeVector(int edge) const
{
    const CVertex* p[3];
    if (edge < 0 || edge > 2 || !m_pOwner || !CornerPoints(m_pOwner->m_pParamPoints.get(), ParamCorners(), p))
        return CVektor();
    return *p[(edge + 2) % 3] - *p[(edge + 1) % 3];
}

int CTripel::FindEdge(int a, int b) const
{
    for (int e = 0; e < 3; ++e) {
        const int s = m_VertexCorners[(e + 1) % 3];
        const int t = m_VertexCorners[(e + 2) % 3];
        if ((s == a && t == b) || (s == b && t == a))
            return e;
    }
    return -1;
}

// ---------------------------------------------------------------- CTripelArray

CTripelArray::CTripelArray(const CTripelArray& other) : CTypedPtrArray<CPtrArray, CTripel*>()
{
    *this = other;
}

CTripelArray& CTripelArray::operator=(const CTripelArray& other)
{
    if (this == &other)
        return *this;
    DeleteAll();
    SetSize(other.GetSize());
    for (INT_PTR i = 0; i < other.GetSize(); ++i) {
        const CTripel* t = other.GetAt(i);
        SetAt(i, t ? t->Clone().release() : nullptr);
    }
    return *this;
}

CTripelArray::~CTripelArray()
{
    DeleteAll();
}

void CTripelArray::ToPointers()
{
    if (!m_pDense)
        return;
    // Made aside and taken at once: a failure leaves the dense form.
    CPtrArray slots;
    slots.SetCapacity(m_DenseCount);
    slots.SetSize(m_DenseCount);
    for (INT_PTR i = 0; i < m_DenseCount; ++i)
        slots.SetAt(i, DenseAt(i));
    CPtrArray::SwapElements(slots);
    m_pDense = nullptr;
    m_DenseStride = 0;
    m_DenseCount = 0;
}

CTripel** CTripelArray::PointerSlots()
{
    ToPointers();
    return reinterpret_cast<CTripel**>(CPtrArray::GetData());
}

void CTripelArray::TakeDenseRun(CTripel* first, size_t stride, INT_PTR count)
{
    if (!first || stride < sizeof(CTripel) || count <= 0)
        AfxThrowInvalidArgException();
    if (m_pDense ? m_pDense != reinterpret_cast<char*>(first) || m_DenseStride != stride : Base::GetSize() != 0)
        AfxThrowInvalidArgException();
    Base::RemoveAll();
    m_pDense = reinterpret_cast<char*>(first);
    m_DenseStride = stride;
    m_DenseCount = count;
}

void CTripelArray::SetAt(INT_PTR nIndex, CTripel* ptr)
{
    if (m_pDense) {
        if (nIndex < 0 || nIndex >= m_DenseCount)
            AfxThrowInvalidArgException();
        if (ptr == DenseAt(nIndex))
            return;
        ToPointers();
    }
    Base::SetAt(nIndex, ptr);
}

void CTripelArray::SetAtGrow(INT_PTR nIndex, CTripel* ptr)
{
    if (nIndex < 0)
        AfxThrowInvalidArgException();
    if (m_pDense && nIndex < m_DenseCount) {
        SetAt(nIndex, ptr);
        return;
    }
    if (m_pDense && nIndex == m_DenseCount && ptr == DenseAt(nIndex)) {
        ++m_DenseCount;
        return;
    }
    ToPointers();
    Base::SetAtGrow(nIndex, ptr);
}

INT_PTR CTripelArray::Add(CTripel* ptr)
{
    const INT_PTR index = GetSize();
    SetAtGrow(index, ptr);
    return index;
}

INT_PTR CTripelArray::Append(const CTripelArray& src)
{
    const INT_PTR old = GetSize();
    const INT_PTR add = src.GetSize();
    if (add == 0)
        return old;
    ToPointers();
    // Room first: src may be this array.
    CPtrArray::SetCapacity(old + add);
    for (INT_PTR i = 0; i < add; ++i)
        Base::Add(src.GetAt(i));
    return old;
}

void CTripelArray::Copy(const CTripelArray& src)
{
    if (this == &src)
        return;
    CPtrArray slots;
    slots.SetSize(src.GetSize());
    for (INT_PTR i = 0; i < src.GetSize(); ++i)
        slots.SetAt(i, src.GetAt(i));
    CPtrArray::SwapElements(slots);
    m_pDense = nullptr;
    m_DenseStride = 0;
    m_DenseCount = 0;
}

void CTripelArray::InsertAt(INT_PTR nIndex, CTripel* ptr, INT_PTR nCount)
{
    if (nIndex < 0 || nCount <= 0)
        AfxThrowInvalidArgException();
    ToPointers();
    Base::InsertAt(nIndex, ptr, nCount);
}

void CTripelArray::InsertAt(INT_PTR nStartIndex, CTripelArray* pNewArray)
{
    if (pNewArray == nullptr || nStartIndex < 0)
        AfxThrowInvalidArgException();
    const INT_PTR count = pNewArray->GetSize();
    if (count == 0)
        return;
    // Copied first: the array inserted may be this one.
    std::vector<CTripel*> copy(size_t(count), nullptr);
    for (INT_PTR i = 0; i < count; ++i)
        copy[size_t(i)] = pNewArray->GetAt(i);
    ToPointers();
    Base::InsertAt(nStartIndex, copy[0], count);
    for (INT_PTR i = 1; i < count; ++i)
        Base::SetAt(nStartIndex + i, copy[size_t(i)]);
}

void CTripelArray::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    if (nIndex < 0 || nCount < 0 || nCount > GetSize() - nIndex)
        AfxThrowInvalidArgException();
    if (m_pDense && nIndex + nCount == m_DenseCount) {
        // The run's tail: the rest stays in order.
        SetSize(nIndex);
        return;
    }
    ToPointers();
    Base::RemoveAt(nIndex, nCount);
}

void CTripelArray::RemoveAll()
{
    m_pDense = nullptr;
    m_DenseStride = 0;
    m_DenseCount = 0;
    Base::RemoveAll();
}

void CTripelArray::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0)
        AfxThrowInvalidArgException();
    if (m_pDense && nNewSize <= m_DenseCount) {
        if (nGrowBy >= 0)
            Base::SetSize(0, nGrowBy);
        if (nNewSize == 0)
            RemoveAll();
        else
            m_DenseCount = nNewSize;
        return;
    }
    ToPointers();
    Base::SetSize(nNewSize, nGrowBy);
}

void CTripelArray::SetCapacity(INT_PTR nCount)
{
    if (m_pDense && nCount <= m_DenseCount)
        return;
    ToPointers();
    Base::SetCapacity(nCount);
}

void ReleaseSpareRoom(CTripelArray& a)
{
    if (a.IsDense() || a.GetCapacity() <= a.GetSize())
        return;
    CTripel** slots = a.PointerSlots();
    if (!slots)
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(slots + a.GetSize()) + page - 1) / page * page;
    const uintptr_t last = uintptr_t(slots + a.GetCapacity()) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void SizeOnHugePages(CTripelArray& a, INT_PTR n)
{
    if (n > a.GetCapacity()) {
        a.SetCapacity(n);
        AdviseHugePages(a.PointerSlots(), size_t(n) * sizeof(CTripel*));
    }
    a.SetSize(n);
}

INT_PTR CTripelArray::IndexOf(const CTripel* triangle) const
{
    const INT_PTR n = GetSize();
    if (m_pDense) {
        // The triangle's place in the run.
        const auto first = reinterpret_cast<uintptr_t>(m_pDense);
        const auto at = reinterpret_cast<uintptr_t>(triangle);
        if (at < first || (at - first) % m_DenseStride != 0 || (at - first) / m_DenseStride >= size_t(n))
            return -1;
        return INT_PTR((at - first) / m_DenseStride);
    }
    const TripelSlots slots = Slots();
    for (INT_PTR i = 0; i < n; ++i)
        if (slots[size_t(i)] == triangle)
            return i;
    return -1;
}

void CTripelArray::DeleteAll()
{
    if (m_pDense)
        CTripel::DeleteRun(reinterpret_cast<CTripel*>(m_pDense), m_DenseStride, size_t(m_DenseCount));
    else if (Base::GetSize() > 0)
        CTripel::DeleteMany(reinterpret_cast<CTripel* const*>(CPtrArray::GetData()), size_t(Base::GetSize()));
    RemoveAll();
}

void CTripelArray::Serialize(CArchive& ar)
{
    // A triangle is stored as an object of the class CTripel without data.
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetSize()));
        for (INT_PTR i = 0; i < GetSize(); ++i)
            ar.WriteRecordTag(GetAt(i), RUNTIME_CLASS(CTripel));
        return;
    }
    DWORD_PTR count = ar.ReadCount();
    ar.CheckCount(count, 2); // each entry takes at least its 2-byte tag
    CTripelArray loaded;
    while (count-- > 0) {
        std::unique_ptr<CTripel> triangle;
        if (ar.ReadOwnedRecordTag(RUNTIME_CLASS(CTripel)))
            triangle = std::make_unique<CTripel>();
        loaded.Add(std::move(triangle));
    }
    DeleteAll();
    Append(loaded);
    loaded.RemoveAll();
}

// ---------------------------------------------------------------- CTriCellWork

CTriCellWork::CTriCellWork() = default;
CTriCellWork::~CTriCellWork() = default;

// ---------------------------------------------------------------- CTrirep

CTrirep::CTrirep()
{
    ZeroMembers();
}

CTrirep::CTrirep(const CTrirep& other) : CGeo(other)
{
    ZeroMembers();
    m_pSourceSurface = other.m_pSourceSurface;
    m_Params = other.m_Params;
    m_Box = other.m_Box;
    m_ParamBox = other.m_ParamBox;
    m_ChordPoints = other.m_ChordPoints;
    std::unique_ptr<CVertexArray> params(other.m_pParamPoints ? new CVertexArray(*other.m_pParamPoints) : nullptr);
    std::unique_ptr<CVertexArray> vertices(other.GetVertices() ? new CVertexArray(*other.GetVertices()) : nullptr);
    std::unique_ptr<CNormalArray> normals(other.m_pNormals ? new CNormalArray(*other.m_pNormals) : nullptr);
    std::unique_ptr<CTripelArray> triangles(other.GetTriangles() ? new CTripelArray(*other.GetTriangles()) : nullptr);
    m_pParamPoints.reset(params.release());
    m_pVertices.reset(vertices.release());
    m_pNormals.reset(normals.release());
    m_pTriangles.reset(triangles.release());
    SetTriangleOwner();
}

CTrirep::CTrirep(const CTriParams& params, int triangles, int paramPoints, int vertices, int normals)
{
    ZeroMembers();
    m_Params = params;
    std::unique_ptr<CTripelArray> t(triangles > 0 ? new CTripelArray : nullptr);
    std::unique_ptr<CVertexArray> p(paramPoints > 0 ? new CVertexArray : nullptr);
    std::unique_ptr<CVertexArray> v(vertices > 0 ? new CVertexArray : nullptr);
    std::unique_ptr<CNormalArray> n(normals > 0 ? new CNormalArray : nullptr);
    // A large mesh (a whole STL file) fills these arrays next: on huge
    // pages that takes a page fault per 2 MB instead of one per 4 kB.
    if (t)
        SizeOnHugePages(*t, triangles);
    if (p)
        SizeOnHugePages(*p, paramPoints);
    if (v)
        SizeOnHugePages(*v, vertices);
    if (n)
        SizeOnHugePages(*n, normals);
    m_pTriangles.reset(t.release());
    m_pParamPoints.reset(p.release());
    m_pVertices.reset(v.release());
    m_pNormals.reset(n.release());
}

CTrirep::CTrirep(const CTriParams& params, CSurface* source, CTriCellWork& work)
{
    ZeroMembers();
    m_Params = params;
    m_pSourceSurface = source;
    m_pParamPoints.reset(work.points.release());
    m_pTriangles.reset(work.triangles.release());
    if (m_pParamPoints) {
        const CVertex* p = m_pParamPoints->GetData();
        for (INT_PTR i = 0; i < m_pParamPoints->GetSize(); ++i)
            m_ParamBox.Extend(CPoint2D(p[i].x, p[i].y));
    }
    m_Params.flags = MESH_BUILT;
    SetTriangleOwner();
    UpdateTriangleScales();
}

CTrirep::~CTrirep() = default;

void CTrirep::ZeroMembers()
{
    m_pSourceSurface = nullptr;
    m_pParamPoints.reset();
    m_pVertices.reset();
    m_pNormals.reset();
    m_pTriangles.reset();
    m_pCutSeries.reset();
}

void CTrirep::SetTriangleOwner()
{
    if (!m_pTriangles)
        return;
    for (INT_PTR i = 0; i < m_pTriangles->GetSize(); ++i) {
        if (CTripel* t = m_pTriangles->GetAt(i))
            t->m_pOwner = this;
    }
}

// ---- archive ----

void CTrirep::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_Params.tolerance << m_Params.length << m_Params.minSteps;
        CVertexArray none;
        (m_pVertices ? *m_pVertices : none).Serialize(ar);
        CNormalArray noVectors;
        (m_pNormals ? *m_pNormals : noVectors).Serialize(ar);
        (m_pParamPoints ? *m_pParamPoints : none).Serialize(ar);
        const INT_PTR count = SizeOf(m_pTriangles);
        if (count > INT_PTR(0x7FFFFFFF))
            AfxThrowArchiveException(CArchiveException::genericException);
        ar << int(count);
        for (INT_PTR i = 0; i < count; ++i) {
            static const CTripel empty;
            const CTripel* t = m_pTriangles->GetAt(i);
            if (!t)
                t = &empty;
            for (int k = 0; k < 3; ++k)
                ar << t->m_VertexCorners[k];
            for (int k = 0; k < 3; ++k)
                ar << t->m_NormalCorners[k];
            for (int k = 0; k < 3; ++k)
                ar << t->ParamCorners()[k];
            for (int k = 0; k < 3; ++k)
                ar << t->m_Neighbours[k];
            ar << t->GetFace() << t->m_Active;
            for (int k = 0; k < 3; ++k)
                ar << t->m_EdgeMarks[k];
        }
        return;
    }

    const UINT schema = ar.GetObjectSchema();
    if (schema == kSchemaEmpty) {
        int ignored = 0;
        ar >> ignored;
        return;
    }
    if (schema != kSchemaMesh && schema != kSchemaDirect)
        AfxThrowArchiveException(CArchiveException::badSchema);

    // Everything is read into locals; the mesh changes only when the whole
    // record was sound.
    CTriParams params;
    ar >> params.tolerance >> params.length >> params.minSteps;
    if (!std::isfinite(params.tolerance) || !std::isfinite(params.length))
        AfxThrowArchiveException(CArchiveException::genericException);
    auto vertices = std::make_unique<CVertexArray>();
    vertices->Serialize(ar);
    auto normals = std::make_unique<CNormalArray>();
    normals->Serialize(ar);
    auto paramPoints = std::make_unique<CVertexArray>();
    paramPoints->Serialize(ar);
    int count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    ar.CheckCount(ULONGLONG(count), kStoredTriangleBytes);
    auto triangles = std::make_unique<CTripelArray>();
    triangles->SetSize(count);
    const INT_PTR nv = vertices->GetSize();
    const INT_PTR nn = normals->GetSize();
    const INT_PTR np = paramPoints->GetSize();
    for (int i = 0; i < count; ++i) {
        // The corners are read before the triangle is made: a triangle has
        // parameter corners when the mesh has parameter points or the
        // archive holds any other than 0.
        int vertexCorners[3], normalCorners[3], paramCorners[3];
        for (int& c : vertexCorners)
            ar >> c;
        for (int& c : normalCorners)
            ar >> c;
        for (int& c : paramCorners)
            ar >> c;
        const bool withParams = np > 0 || paramCorners[0] != 0 || paramCorners[1] != 0 || paramCorners[2] != 0;
        std::unique_ptr<CTripel> t = withParams ? CTripel::NewParamTriangle() : std::make_unique<CTripel>();
        for (int k = 0; k < 3; ++k) {
            t->m_VertexCorners[k] = vertexCorners[k];
            t->m_NormalCorners[k] = normalCorners[k];
            t->SetParamCorner(k, paramCorners[k]);
        }
        for (int k = 0; k < 3; ++k)
            ar >> t->m_Neighbours[k];
        int face = 0;
        ar >> face >> t->m_Active;
        // The owner first: the face then takes a number of this mesh's.
        t->m_pOwner = this;
        t->SetFace(face);
        for (int k = 0; k < 3; ++k) {
            // A mark has four bits: any above them is a damaged record.
            BYTE mark = 0;
            ar >> mark;
            if (mark > TriangleEdgeMarks::kMarkBits)
                AfxThrowArchiveException(CArchiveException::genericException);
            t->m_EdgeMarks[k] = mark;
        }
        for (int k = 0; k < 3; ++k) {
            const bool bad = (nv > 0 && !IndexIn(t->m_VertexCorners[k], nv)) ||
                             (nn > 0 && !IndexIn(t->m_NormalCorners[k], nn)) ||
                             (np > 0 && !IndexIn(paramCorners[k], np)) ||
                             (t->m_Neighbours[k] != -1 && !IndexIn(t->m_Neighbours[k], count));
            if (bad)
                AfxThrowArchiveException(CArchiveException::genericException);
        }
        t->SetStoredIndex(i);
        triangles->SetAt(i, t.release());
    }

    m_pVertices.reset();
    m_pNormals.reset();
    m_pParamPoints.reset();
    m_pTriangles.reset();
    m_pVertices.reset(nv > 0 ? vertices.release() : nullptr);
    m_pNormals.reset(nn > 0 ? normals.release() : nullptr);
    m_pParamPoints.reset(np > 0 ? paramPoints.release() : nullptr);
    m_pTriangles.reset(count > 0 ? triangles.release() : nullptr);
    FreeCutSeries();
    FreeDisplayCache();
    m_pSourceSurface = nullptr;
    m_Params.tolerance = params.tolerance;
    m_Params.length = params.length;
    m_Params.minSteps = params.minSteps;
    m_Params.flags = MESH_BUILT;
    m_Box = CBox3D();
    m_ParamBox = CBox2D();
    SetTriangleOwner();
}

// ---- parameters and flags ----

bool CTrirep::IsAtLeastAsFine(const CTriParams& requested) const
{
    if (m_Params.minSteps < requested.minSteps)
        return false;
    if (MESH_FINENESS_FACTOR * m_Params.tolerance > requested.tolerance)
        return false;
    if (MESH_FINENESS_FACTOR * m_Params.length > requested.length)
        return false;
    return true;
}

void CTrirep::SetSourceSurface(CSurface* surface)
{
    if (surface == m_pSourceSurface)
        return;
    m_pSourceSurface = surface;
    ClearFlags(MESH_SURFACE_DERIVED);
}

// ---- arrays ----

void CTrirep::SetTriangleCount(int n)
{
    if (!m_pTriangles)
        m_pTriangles.reset(new CTripelArray);
    m_pTriangles->SetSize(n);
}

int CTrirep::GetTriangleCount() const
{
    return int(SizeOf(m_pTriangles));
}

int CTrirep::GetVertexCount() const
{
    return int(SizeOf(m_pVertices));
}

CTripel* CTrirep::GetTriangle(int i)
{
    return m_pTriangles && i >= 0 && i < m_pTriangles->GetSize() ? m_pTriangles->GetAt(i) : nullptr;
}

const CTripel* CTrirep::GetTriangle(int i) const
{
    return m_pTriangles && i >= 0 && i < m_pTriangles->GetSize() ? m_pTriangles->GetAt(i) : nullptr;
}

void CTrirep::SetVertices(std::unique_ptr<CVertexArray> vertices)
{
    m_pVertices = std::move(vertices);
}

void CTrirep::SetTriangles(std::unique_ptr<CTripelArray> triangles)
{
    m_pTriangles = std::move(triangles);
}

int CTrirep::AddVertex(const CVertex& p)
{
    return int(ReaderVertices().Add(p));
}

int CTrirep::AddTriangle(std::unique_ptr<CTripel> triangle)
{
    if (!m_pTriangles)
        m_pTriangles = std::make_unique<CTripelArray>();
    return int(m_pTriangles->Add(std::move(triangle)));
}

void CTrirep::SetVertex(int i, const CVertex& p)
{
    if (!m_pVertices)
        AfxThrowInvalidArgException();
    m_pVertices->SetAt(i, p);
}

void CTrirep::PutTriangle(int i, std::unique_ptr<CTripel> triangle)
{
    if (i < 0)
        AfxThrowInvalidArgException();
    if (i >= GetTriangleCount())
        SetTriangleCount(i + 1);
    if (triangle)
        triangle->SetStoredIndex(i);
    const std::unique_ptr<CTripel> old(m_pTriangles->GetAt(i));
    m_pTriangles->SetAt(i, triangle.release());
}

CVertexArray& CTrirep::ReaderVertices()
{
    if (!m_pVertices)
        m_pVertices = std::make_unique<CVertexArray>();
    return *m_pVertices;
}

namespace {

template <class ARRAY>
void FreeSpareRoom(ARRAY* a)
{
    if (a)
        ReleaseSpareRoom(*a);
}

} // namespace

void CTrirep::Compact()
{
    FreeSpareRoom(m_pTriangles.get());
    FreeSpareRoom(m_pParamPoints.get());
    FreeSpareRoom(m_pVertices.get());
    FreeSpareRoom(m_pNormals.get());
}

// ---- marks ----

namespace {

// Meshes of at least this many triangles (points) are boxed on several
// threads.
constexpr size_t kLeastBoxSliceItems = size_t(1) << 16;

// Calls f for every triangle of the mesh (null slots skipped).
template <class F>
void ForEachTriangle(const std::unique_ptr<CTripelArray>& triangles, F f)
{
    if (!triangles)
        return;
    for (INT_PTR i = 0; i < triangles->GetSize(); ++i) {
        if (CTripel* t = triangles->GetAt(i))
            f(*t);
    }
}

template <class F>
int CountTriangles(const std::unique_ptr<CTripelArray>& triangles, F f)
{
    if (!triangles)
        return 0;
    int n = 0;
    for (INT_PTR i = 0; i < triangles->GetSize(); ++i) {
        const CTripel* t = triangles->GetAt(i);
        if (t && f(*t))
            ++n;
    }
    return n;
}

} // namespace

void CTrirep::ResetMarks()
{
    if (HasFlags(MESH_MARKS_CLEAR))
        return;
    ForEachTriangle(m_pTriangles, [](CTripel& t) { t.m_Mark = t.m_Active ? 0 : 1; });
    SetFlags(MESH_MARKS_CLEAR);
}

void CTrirep::ClearMarks()
{
    ForEachTriangle(m_pTriangles, [](CTripel& t) { t.m_Mark = 0; });
    ClearFlags(MESH_MARKS_CLEAR);
}

void CTrirep::InvertMarks()
{
    ForEachTriangle(m_pTriangles, [](CTripel& t) { t.m_Mark = t.m_Mark ? 0 : 1; });
    ClearFlags(MESH_MARKS_CLEAR);
}

void CTrirep::MarkActive()
{
    ForEachTriangle(m_pTriangles, [](CTripel& t) {
        if (t.m_Active)
            t.m_Mark = 1;
    });
    ClearFlags(MESH_MARKS_CLEAR);
}

void CTrirep::ActivateMarked()
{
    ForEachTriangle(m_pTriangles, [](CTripel& t) { t.m_Active = t.m_Mark ? 1 : 0; });
}

void CTrirep::OrActiveOfActive(BYTE bits)
{
    ForEachTriangle(m_pTriangles, [bits](CTripel& t) {
        if (t.m_Active) {
            t.m_Active |= bits;
            t.m_Mark = 1;
        }
    });
    ClearFlags(MESH_MARKS_CLEAR);
}

void CTrirep::UnmarkTriangles(const CDWordArray& indices)
{
    for (INT_PTR i = 0; i < indices.GetSize(); ++i) {
        CTripel* t = m_pTriangles ? m_pTriangles->GetAt(INT_PTR(indices[i])) : nullptr;
        if (t)
            t->m_Mark = 0;
    }
    ClearFlags(MESH_MARKS_CLEAR);
}

int CTrirep::CountMarkedTriangles() const
{
    return CountTriangles(m_pTriangles, [](const CTripel& t) { return t.m_Mark != 0; });
}

void CTrirep::ClearTriangleFlags()
{
    ForEachTriangle(m_pTriangles, [](CTripel& t) { t.m_Active &= 1; });
}

// ---- queries ----

int CTrirep::CountFaceTriangles(int face) const
{
    return CountTriangles(m_pTriangles, [face](const CTripel& t) { return t.GetFace() == face; });
}

int CTrirep::FirstActiveTriangle() const
{
    if (!m_pTriangles)
        return -1;
    for (INT_PTR i = 0; i < m_pTriangles->GetSize(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (t && t->m_Active)
            return int(i);
    }
    return -1;
}

int CTrirep::CountOpenEdges() const
{
    if (!m_pTriangles)
        return -1;
    int n = 0;
    ForEachTriangle(m_pTriangles, [&n](const CTripel& t) {
        for (int k = 0; k < 3; ++k)
            n += t.m_Neighbours[k] == -1 ? 1 : 0;
    });
    return n;
}

// ---- neighbours, faces, edge marks ----

void CTrirep::ClearFaceNumbers()
{
    ForEachTriangle(m_pTriangles, [](CTripel& t) { t.SetFace(0); });
}

void CTrirep::ResetNeighbours()
{
    ForEachTriangle(m_pTriangles, [](CTripel& t) { std::fill(t.m_Neighbours, t.m_Neighbours + 3, -1); });
}

void CTrirep::ClearEdgeMarksWithinMarks()
{
    const INT_PTR n = SizeOf(m_pTriangles);
    ForEachTriangle(m_pTriangles, [&](CTripel& t) {
        for (int k = 0; k < 3; ++k) {
            const int j = t.m_Neighbours[k];
            const CTripel* u = IndexIn(j, n) ? m_pTriangles->GetAt(j) : nullptr;
            if (u && u->m_Mark == t.m_Mark)
                t.m_EdgeMarks[k] = 0;
        }
    });
}

void CTrirep::ClearEdgeMarkBits(BYTE bits)
{
    ForEachTriangle(m_pTriangles, [bits](CTripel& t) {
        t.m_EdgeMarks.ClearBits(bits);
    });
}

// ---- boxes ----

void CTrirep::UpdateBoundingBox()
{
    if (HasFlags(MESH_BOX_VALID))
        return;
    EvaluateVertices();
    m_Box = CBox3D();
    // The corners used are marked first and the marked points boxed in the
    // array's order: the triangles are read in turn, and a mesh whose
    // triangles visit its points in a random order (a shuffled STL file)
    // costs no cache miss per corner. A large mesh is worked in slices on
    // several threads (a mark is the same whichever slice sets it, and the
    // slices' boxes are joined).
    const int count = GetVertexCount();
    const size_t triangleCount = m_pTriangles ? size_t(m_pTriangles->GetSize()) : 0;
    std::vector<unsigned char> used(size_t(count), 0);
    auto slicesOf = [](size_t n) { return std::clamp<size_t>(n / kLeastBoxSliceItems, 1, 4 * HardwareThreads()); };
    RunSlices(triangleCount, slicesOf(triangleCount), HardwareThreads(), [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const CTripel* t = m_pTriangles->GetAt(INT_PTR(i));
            if (!t || !t->m_Active)
                continue;
            if (!std::all_of(std::begin(t->m_VertexCorners), std::end(t->m_VertexCorners),
                             [count](int c) { return IndexIn(c, count); }))
                continue;
            for (int c : t->m_VertexCorners)
                std::atomic_ref<unsigned char>(used[size_t(c)]).store(1, std::memory_order_relaxed);
        }
    });
    const CVertex* points = count > 0 ? m_pVertices->GetData() : nullptr;
    const size_t pointSlices = slicesOf(size_t(count));
    std::vector<CBox3D> boxes(pointSlices);
    RunSlices(size_t(count), pointSlices, HardwareThreads(), [&](size_t slice, size_t begin, size_t end) {
        CBox3D box;
        for (size_t i = begin; i < end; ++i)
            if (used[i])
                box.Extend(points[i]);
        boxes[slice] = box;
    });
    for (const CBox3D& box : boxes)
        m_Box.Union(box);
    SetFlags(MESH_BOX_VALID);
}

CBox3D CTripel::GetBox() const
{
    CBox3D box;
    const CVertex* p[3];
    if (m_pOwner && CornerPoints(m_pOwner->GetVertices(), m_VertexCorners, p)) {
        for (const CVertex* q : p)
            box.Extend(*q);
    }
    return box;
}

void CTrirep::UpdateTriangleScales()
{
    if (HasFlags(MESH_SCALES_VALID))
        return;
    if (m_pSourceSurface && m_pParamPoints)
        ForEachTriangle(m_pTriangles, [](CTripel& t) { t.UpdateScale(); });
    SetFlags(MESH_SCALES_VALID);
}

void CTripel::UpdateScale()
{
    const CSurface* s = m_pOwner ? m_pOwner->m_pSourceSurface : nullptr;
    if (!s || !m_pOwner->m_pParamPoints || !HasParamCorners())
        return;
    const CVertex c = GetParamCentroid();
    CVektor d[2];
    s->FirstDerivatives(c.x, c.y, d);
    static_cast<CParamTripel*>(this)->m_Scale =
        (VectorLength(d[0]) + MESH_SCALE_EPS) / (VectorLength(d[1]) + MESH_SCALE_EPS);
}

CPlane CTripel::GetParamPlane() const
{
    CVertex c[3];
    if (!GetParamPoints(c))
        return CPlane();
    return CPlane(c[0], c[1], c[2]);
}

// ---- CGeo slots ----

int CTrirep::IsTrirep() const
{
    return 1;
}

void CTrirep::FreeCutSeries()
{
    m_pCutSeries.reset();
}

int CTrirep::GetObjectCount() const
{
    return GetFacetCount();
}

CBox3D CTrirep::GetBoundingBox() const
{
    // The box is a cache of the mesh's own data, refreshed on demand.
    const_cast<CTrirep*>(this)->UpdateBoundingBox();
    return m_Box;
}

int CTrirep::GetFacetCount() const
{
    return CountTriangles(m_pTriangles, [](const CTripel& t) { return t.m_Active != 0; });
}

CTrirep* CTrirep::GetMesh()
{
    return this;
}

void CTrirep::Transform(const CTransMatrix& m)
{
    FreeDisplayCache();
    if (m_pVertices)
        m_pVertices->Transform(m);
    ClearFlags(MESH_BOX_VALID);
}

void CTrirep::FlipNormal()
{
    // Swapping corners 1 and 2 reverses the corner order; edge 0 stays edge
    // 0 (reversed) while edges 1 and 2 trade places, so their neighbours and
    // marks trade places too.
    ForEachTriangle(m_pTriangles, [](CTripel& t) {
        std::swap(t.m_VertexCorners[1], t.m_VertexCorners[2]);
        std::swap(t.m_NormalCorners[1], t.m_NormalCorners[2]);
        t.SwapParamCorners(1, 2);
        std::swap(t.m_Neighbours[1], t.m_Neighbours[2]);
        t.m_EdgeMarks.Swap(1, 2);
    });
    if (m_pNormals)
        m_pNormals->Negate();
    FreeDisplayCache();
}


// ---------------------------------------------------------------- triangle pool

namespace {

// The triangle records stay lean (see the field order in CTrirep.h): a
// large mesh holds millions of triangles, and a surface triangle's fields
// fill the room that a triangle leaves after its own.
static_assert(sizeof(void*) != 8 || sizeof(CParamTripel) <= 80, "a surface triangle grew");

// The lock of a triangle pool: a triangle is taken and given back millions
// of times by one thread at a time (a read, a teardown), where a system
// mutex costs two calls and two atomic operations per triangle; a waiting
// thread gives way.
class PoolLock {
public:
    void lock()
    {
        while (m_Taken.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { m_Taken.clear(std::memory_order_release); }

private:
    std::atomic_flag m_Taken = ATOMIC_FLAG_INIT;
};

// Fixed-size slots for the triangles of one record type (SIZE bytes,
// aligned to ALIGN), cut from huge-page blocks in turn; freed slots are kept
// in a list and used first. Under AddressSanitizer the heap is used, so
// that it still sees every triangle's life.
template <size_t SIZE, size_t ALIGN>
class TripelPool {
public:
    // A slot is aligned as its record needs (not to the largest alignment):
    // 44-byte triangles would otherwise take 48 bytes each. A free
    // slot holds the link to the next one in its first bytes, read and
    // written byte-wise: a plain triangle's slot is only 4-byte aligned.
    static constexpr size_t kSlot = (SIZE + ALIGN - 1) / ALIGN * ALIGN;
    static_assert(kSlot >= sizeof(void*), "a free slot holds the link to the next");
    static constexpr size_t kBlock = 4 * HUGE_BLOCK_SIZE;
    static_assert(HUGE_BLOCK_SIZE % ALIGN == 0, "a block starts aligned for the record");

    void* Get()
    {
        const std::lock_guard<PoolLock> lock(m_Lock);
        if (m_pFree) {
            char* slot = m_pFree;
            m_pFree = NextOf(slot);
            --m_FreeCount;
            return slot;
        }
        if (m_pNext == m_pEnd) {
            if (m_ReadyUsed < m_Ready.size()) {
                m_pNext = m_Ready[m_ReadyUsed++];
                if (m_ReadyUsed == m_Ready.size()) {
                    m_Ready.clear();
                    m_ReadyUsed = 0;
                }
            } else {
                m_pNext = static_cast<char*>(MapHugeBlock(kBlock));
                // Its first huge page takes small pages: a pool that makes
                // a few triangles one by one (a small mesh, a program that
                // meshes little) would take 2 MB for them. Triangles made
                // in numbers past it take huge pages again.
                madvise(m_pNext, HUGE_BLOCK_SIZE, MADV_NOHUGEPAGE);
            }
            m_pEnd = m_pNext + kSlotsPerBlock * kSlot;
        }
        void* slot = m_pNext;
        m_pNext += kSlot;
        return slot;
    }

    void Put(void* p)
    {
        const std::lock_guard<PoolLock> lock(m_Lock);
        auto* slot = static_cast<char*>(p);
        SetNext(slot, m_pFree);
        m_pFree = slot;
        ++m_FreeCount;
    }

private:
    // The link of a free slot, in its first bytes (unaligned).
    static char* NextOf(const char* slot)
    {
        char* next;
        std::memcpy(&next, slot, sizeof next);
        return next;
    }
    static void SetNext(char* slot, char* next) { std::memcpy(slot, &next, sizeof next); }

public:
    // Freed slots linked among themselves before they go back to the pool
    // together (one lock for a whole mesh's triangles).
    class Chain {
    public:
        void Add(void* p)
        {
            auto* slot = static_cast<char*>(p);
            SetNext(slot, m_pFirst);
            m_pFirst = slot;
            if (!m_pLast)
                m_pLast = slot;
            ++m_Count;
        }
        bool Empty() const { return m_Count == 0; }

    private:
        friend class TripelPool;
        char* m_pFirst = nullptr;
        char* m_pLast = nullptr;
        size_t m_Count = 0;
    };

    void Put(Chain& chain)
    {
        if (!chain.m_pFirst)
            return;
        const std::lock_guard<PoolLock> lock(m_Lock);
        SetNext(chain.m_pLast, m_pFree);
        m_pFree = chain.m_pFirst;
        m_FreeCount += chain.m_Count;
        chain = Chain();
    }

    // Maps the blocks that the next count triangles need beyond the room
    // there is (Get takes them in turn) and hands the part of the room that
    // they will fill to the filler.
    void Reserve(size_t count, PageFiller& filler)
    {
        const std::lock_guard<PoolLock> lock(m_Lock);
        size_t left = count > m_FreeCount ? count - m_FreeCount : 0;
        bool first = true; // the first range starts the pool's stream
        uintptr_t end = 0; // where the room handed over ends
        const auto hand = [&](const void* start, size_t bytes) {
            if (first)
                filler.Add(start, bytes);
            else
                filler.Continue(start, bytes);
            first = false;
            end = uintptr_t(start) + bytes;
        };
        const size_t current = size_t(m_pEnd - m_pNext) / kSlot;
        if (current > 0 && left > 0) {
            const size_t used = std::min(current, left);
            hand(m_pNext, used * kSlot);
            left -= used;
        }
        for (size_t k = m_ReadyUsed; k < m_Ready.size() && left > 0; ++k) {
            const size_t used = std::min(kSlotsPerBlock, left);
            hand(m_Ready[k], used * kSlot);
            left -= used;
        }
        while (left > 0) {
            m_Ready.reserve(m_Ready.size() + 1);
            char* block = static_cast<char*>(MapHugeBlock(kBlock));
            m_Ready.push_back(block);
            const size_t used = std::min(kSlotsPerBlock, left);
            hand(block, used * kSlot);
            left -= used;
        }
        // The huge page in which the room ends takes small pages: a huge
        // page there would take 2 MB for the few triangles that end in it
        // (the blocks end on huge-page boundaries, so the page lies inside).
        const uintptr_t page = end / HUGE_BLOCK_SIZE * HUGE_BLOCK_SIZE;
        if (end > page)
            madvise(reinterpret_cast<void*>(page), HUGE_BLOCK_SIZE, MADV_NOHUGEPAGE);
    }

    // Gives the pages of the room not used yet back to the system (the
    // room stays the pool's): after a Reserve for more than came.
    void ReleaseUnused()
    {
        const std::lock_guard<PoolLock> lock(m_Lock);
        const auto release = [](char* from, char* to) {
            const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
            const uintptr_t first = (uintptr_t(from) + page - 1) / page * page;
            const uintptr_t last = uintptr_t(to) / page * page;
            if (last > first)
                madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        };
        if (m_pNext)
            release(m_pNext, m_pEnd);
        for (size_t k = m_ReadyUsed; k < m_Ready.size(); ++k)
            release(m_Ready[k], m_Ready[k] + kBlock);
    }

private:
    static constexpr size_t kSlotsPerBlock = kBlock / kSlot;
    PoolLock m_Lock;
    char* m_pFree = nullptr;
    size_t m_FreeCount = 0;
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    // Blocks mapped ahead by Reserve; those from m_ReadyUsed on are unused.
    std::vector<char*> m_Ready;
    size_t m_ReadyUsed = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledTriangles = false;
#else
constexpr bool kPooledTriangles = true;
#endif

// The pools of the two record types.
using PlainPool = TripelPool<sizeof(CTripel), alignof(CTripel)>;
using ParamPool = TripelPool<sizeof(CParamTripel), alignof(CParamTripel)>;
static_assert(sizeof(CTripel) != sizeof(CParamTripel), "operator delete tells the records apart by size");
// The plain pool's slot and a dense run's stride: 44 bytes, the edge marks
// packed (TriangleEdgeMarks), the face kept with the owner (TriangleOwner).
static_assert(sizeof(void*) != 8 || sizeof(CTripel) == 44, "a triangle's slot grew");

// Created once and never destroyed: triangles may still be freed while
// static objects are torn down. One pool per record type.
template <class POOL>
POOL& Pool()
{
    static auto* pool = new POOL;
    return *pool;
}

} // namespace

void* CTripel::operator new(size_t size)
{
    if (kPooledTriangles && size == sizeof(CTripel))
        return Pool<PlainPool>().Get();
    if (kPooledTriangles && size == sizeof(CParamTripel))
        return Pool<ParamPool>().Get();
    return ::operator new(size);
}

namespace {

// Deletes the triangles slotAt(0) to slotAt(count - 1) (each a triangle or
// null) as delete does one by one, handing the slots back together.
template <class SLOT_AT>
void DeleteTriangles(size_t count, SLOT_AT slotAt)
{
    if (!kPooledTriangles) {
        for (size_t i = 0; i < count; ++i)
            delete slotAt(i);
        return;
    }
    // Each triangle is destroyed as delete would (its own type's destructor)
    // and its slot goes to the pool of its record type, as operator delete
    // picks it by size: a triangle has parameter corners exactly when it is
    // a CParamTripel.
    PlainPool::Chain plain;
    ParamPool::Chain param;
    for (size_t i = 0; i < count; ++i) {
        CTripel* t = slotAt(i);
        if (!t)
            continue;
        if (t->HasParamCorners()) {
            static_cast<CParamTripel*>(t)->~CParamTripel();
            param.Add(t);
        } else {
            t->~CTripel();
            plain.Add(t);
        }
    }
    // A pool is made at its first triangle: one that had none is not made here.
    if (!plain.Empty())
        Pool<PlainPool>().Put(plain);
    if (!param.Empty())
        Pool<ParamPool>().Put(param);
}

} // namespace

void CTripel::DeleteMany(CTripel* const* triangles, size_t count)
{
    DeleteTriangles(count, [triangles](size_t i) { return triangles[i]; });
}

void CTripel::DeleteRun(CTripel* first, size_t stride, size_t count)
{
    char* base = reinterpret_cast<char*>(first);
    DeleteTriangles(count, [base, stride](size_t i) { return reinterpret_cast<CTripel*>(base + i * stride); });
}

bool CTripel::RunsAvailable()
{
    return kPooledTriangles;
}

size_t CTripel::RunStride()
{
    return PlainPool::kSlot;
}

// Runs smaller than this take small pages. Such a run is filled while the
// reader's other work (the merge of the normals) still holds its scratch,
// and a huge page brings 2 MB at the first triangle written into it: the
// file's peak would rise by up to that. A large run fills its huge pages
// soon after they come, and saves their page faults.
constexpr size_t kLeastHugeRun = 8 * HUGE_BLOCK_SIZE;

void* CTripel::ReserveRun(size_t count, PageFiller& filler)
{
    if (!kPooledTriangles || count == 0)
        return nullptr;
    if (count > SIZE_MAX / RunStride())
        throw std::bad_alloc();
    const size_t bytes = count * RunStride();
    void* run = MapHugeBlock(bytes);
    filler.Add(run, bytes);
    if (bytes < kLeastHugeRun) {
        madvise(run, HugeBlockSize(bytes), MADV_NOHUGEPAGE);
        return run;
    }
    // The huge page in which the run ends takes small pages: a huge page
    // there would take 2 MB for the few triangles that end in it.
    const uintptr_t end = uintptr_t(run) + bytes;
    const uintptr_t page = end / HUGE_BLOCK_SIZE * HUGE_BLOCK_SIZE;
    if (end > page)
        madvise(reinterpret_cast<void*>(page), HUGE_BLOCK_SIZE, MADV_NOHUGEPAGE);
    return run;
}

void CTripel::ReleaseRunTail(void* run, size_t used, size_t count)
{
    if (!run || used >= count)
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = uintptr_t(run) + used * RunStride();
    const uintptr_t first = (from + page - 1) / page * page;
    const uintptr_t last = HugeBlockSize(count * RunStride()) + uintptr_t(run);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void CTripel::ReserveSlots(size_t count, PageFiller& filler)
{
    if (kPooledTriangles)
        Pool<PlainPool>().Reserve(count, filler);
}

void CTripel::ReleaseUnusedSlots()
{
    if (kPooledTriangles)
        Pool<PlainPool>().ReleaseUnused();
}

void CTripel::operator delete(CTripel* p, std::destroying_delete_t) noexcept
{
    if (!p)
        return;
    // Destroyed and freed as the record it is (operator new took the room
    // by its size).
    if (p->HasParamCorners()) {
        auto* q = static_cast<CParamTripel*>(p);
        q->~CParamTripel();
        operator delete(static_cast<void*>(q), sizeof(CParamTripel));
    } else {
        p->~CTripel();
        operator delete(static_cast<void*>(p), sizeof(CTripel));
    }
}

void CTripel::operator delete(void* p, size_t size) noexcept
{
    if (!p)
        return;
    if (kPooledTriangles && size == sizeof(CTripel))
        Pool<PlainPool>().Put(p);
    else if (kPooledTriangles && size == sizeof(CParamTripel))
        Pool<ParamPool>().Put(p);
    else
        ::operator delete(p);
}
