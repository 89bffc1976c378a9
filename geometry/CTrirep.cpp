/*
 * Manages the lifetime, copying and loading of a triangle mesh. CTrirep owns its point, normal and
 * triangle arrays, the triangle array owns its triangles, and each triangle points back to a mesh
 * through which it finds its vertices. A copy therefore duplicates the arrays first and then
 * redirects the triangles' back pointers to the new mesh. Several geometric services have only
 * weak default bodies here.
 */
#include "geometry/CTrirep.h"

#include "geometry/CCutSeries.h"
#include "geometry/CVertexArray.h"

// Archives identify objects by these class names, so renaming a class breaks the loading of stored
// data.
IMPLEMENT_SERIAL(CTripel, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CTripelArray, CObArray, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CTrirep, CGeo, VERSIONABLE_SCHEMA | 0)

static const CopyGeoRegistration<CTrirep> s_CopyTrirep(COPYGEO_TRIREP,
                                                       [](const CGeo& g) { return g.IsTrirep() != 0; });

// ---------------------------------------------------------------- CTripel

CTripel::CTripel(const CTripel& other) : CObject()
{
    *this = other;
}

CTripel& CTripel::operator=(const CTripel& other)
{
    if (this == &other)
        return *this;
    // The copy still refers to the source's mesh; whoever puts it into another mesh must reset
    // this, as SetTriangleOwner does.
    m_pOwner = other.m_pOwner;
    m_Index = other.m_Index;
    m_Face = other.m_Face;
    m_Mark = other.m_Mark;
    m_Active = other.m_Active;
    m_Scale = other.m_Scale;
    for (int k = 0; k < 3; ++k) {
        m_ParamCorners[k] = other.m_ParamCorners[k];
        m_VertexCorners[k] = other.m_VertexCorners[k];
        m_NormalCorners[k] = other.m_NormalCorners[k];
        m_Neighbours[k] = other.m_Neighbours[k];
        m_EdgeMarks[k] = other.m_EdgeMarks[k];
    }
    m_Box = other.m_Box;
    return *this;
}

// The result is not normalised: its length is twice the triangle's area. Corners (0,0,0), (2,0,0)
// and (0,3,0) give (0,0,6) for an area of 3. Without an owner, vertices or valid corner indices it
// is a default CVektor.
CVektor CTripel::GetNormal() const
{
    if (!m_pOwner || !m_pOwner->m_pVertices)
        return CVektor();
    const CVertexArray& v = *m_pOwner->m_pVertices;
    for (int k = 0; k < 3; ++k) {
        if (m_VertexCorners[k] < 0 || m_VertexCorners[k] >= v.GetSize())
            return CVektor();
    }
    const CVertex& a = v[m_VertexCorners[0]];
    return CrossProduct(v[m_VertexCorners[1]] - a, v[m_VertexCorners[2]] - a);
}

// ---------------------------------------------------------------- CTripelArray

CTripelArray::CTripelArray(const CTripelArray& other) : CTypedPtrArray<CObArray, CTripel*>()
{
    *this = other;
}

CTripelArray& CTripelArray::operator=(const CTripelArray& other)
{
    // Without this test, DeleteAll would destroy the very triangles about to be copied.
    if (this == &other)
        return *this;
    // Must come before SetSize, which discards pointers without deleting their objects.
    DeleteAll();
    SetSize(other.GetSize());
    for (INT_PTR i = 0; i < other.GetSize(); ++i) {
        const CTripel* t = other.GetAt(i);
        // Empty slots stay empty, so every triangle keeps its index.
        SetAt(i, t ? new CTripel(*t) : nullptr);
    }
    return *this;
}

// The base array stores bare pointers and would not delete the triangles itself.
CTripelArray::~CTripelArray()
{
    DeleteAll();
}

void CTripelArray::DeleteAll()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}

void CTripelArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CObArray::Serialize(ar);
        return;
    }
    DWORD_PTR count = ar.ReadCount();
    ar.CheckCount(count, 2); // each entry takes at least its 2-byte tag
    // Reading into a temporary leaves the present contents untouched if the archive throws; its
    // destructor then frees what was read so far.
    CTripelArray loaded;
    while (count-- > 0) {
        auto* triangle = static_cast<CTripel*>(ar.ReadOwnedObject(RUNTIME_CLASS(CTripel)));
        try {
            loaded.Add(triangle);
        } catch (...) {
            // Until Add succeeds no array owns the triangle, so it has to be freed here.
            delete triangle;
            throw;
        }
    }
    DeleteAll();
    Append(loaded);
    // Append copied only the pointers, so the temporary must forget them or its destructor would
    // delete triangles now held by this array.
    loaded.RemoveAll();
}

// ---------------------------------------------------------------- CTriTree

// The search structure over the triangles comes with the mesh code; the
// tree already owns its array.
CTriTree::CTriTree(CTripelArray* pTriangles) : m_pTriangles(pTriangles) {}

// The array must come from new and have no other owner; its own destructor deletes the triangles.
CTriTree::~CTriTree()
{
    delete m_pTriangles;
}

// ---------------------------------------------------------------- CTrirep

CTrirep::CTrirep()
{
    ZeroMembers();
}

CTrirep::CTrirep(const CTrirep& other) : CGeo(other)
{
    // Members missing in the source are not assigned below, so they must be null before the
    // destructor sees them. The cut series is not copied and stays null.
    ZeroMembers();
    // Shared with the source, not cloned; the destructor leaves it alone.
    m_pSourceSurface = other.m_pSourceSurface;
    m_Params = other.m_Params;
    m_Box = other.m_Box;
    m_ParamBox = other.m_ParamBox;
    if (other.m_pParamPoints)
        m_pParamPoints = new CVertexArray(*other.m_pParamPoints);
    if (other.m_pVertices)
        m_pVertices = new CVertexArray(*other.m_pVertices);
    if (other.m_pNormals)
        m_pNormals = new CVektorArray(*other.m_pNormals);
    if (other.m_pTriangles) {
        m_pTriangles = new CTripelArray(*other.m_pTriangles);
        // The copied triangles still point to the other mesh and would take their vertices from
        // there.
        SetTriangleOwner();
    }
}

CTrirep::~CTrirep()
{
    delete m_pParamPoints;
    delete m_pVertices;
    delete m_pNormals;
    delete m_pTriangles;
    delete m_pCutSeries;
}

void CTrirep::ZeroMembers()
{
    m_pSourceSurface = nullptr;
    m_pParamPoints = nullptr;
    m_pVertices = nullptr;
    m_pNormals = nullptr;
    m_pTriangles = nullptr;
    m_pCutSeries = nullptr;
}

// Has to run whenever m_pTriangles receives triangles from elsewhere, since GetNormal reads the
// vertices through the owner.
void CTrirep::SetTriangleOwner()
{
    if (!m_pTriangles)
        return;
    for (INT_PTR i = 0; i < m_pTriangles->GetSize(); ++i) {
        if (CTripel* t = m_pTriangles->GetAt(i))
            t->m_pOwner = this;
    }
}

int CTrirep::IsTrirep() const
{
    return 1;
}

void CTrirep::FreeCutSeries()
{
    delete m_pCutSeries;
    // Keeps a second call, or the destructor, from deleting it again.
    m_pCutSeries = nullptr;
}

int CTrirep::GetObjectCount() const
{
    return GetFacetCount();
}

// Returns the stored box without looking at the vertices, so it is only as current as the last
// write to m_Box.
CBox3D CTrirep::GetBoundingBox() const
{
    return m_Box;
}

// Skips empty slots and inactive triangles: five slots with one empty and one inactive give 3. The
// result is therefore no bound for looping over m_pTriangles, and each call walks the whole array.
int CTrirep::GetFacetCount() const
{
    if (!m_pTriangles)
        return 0;
    int count = 0;
    for (INT_PTR i = 0; i < m_pTriangles->GetSize(); ++i) {
        const CTripel* t = m_pTriangles->GetAt(i);
        if (t && t->m_Active)
            ++count;
    }
    return count;
}

CTrirep* CTrirep::GetMesh()
{
    return this;
}

// Stand-ins until the mesh code defines these services: a mesh built by this
// code holds no triangles, so it has no boundary, meets no line and has
// nothing to move or mark.
__attribute__((weak)) CVertexMatrix* CTrirep::GetBoundaryPolylines() const { return nullptr; }
// Being weak, each of these bodies gives way at link time to an ordinary definition in another
// object file, without a duplicate symbol error.
__attribute__((weak)) void CTrirep::InsertConstraintPolyline(CVertexArray*) {}
__attribute__((weak)) int CTrirep::HitsLine(const CGeo&) { return 0; }
__attribute__((weak)) double CTrirep::IntersectLine(const CGeo&) { return -1.0; }
__attribute__((weak)) void CTrirep::UpdateBoundingBox() {}
__attribute__((weak)) void CTrirep::OffsetAlongNormals(double) {}
__attribute__((weak)) void CTrirep::ClearTriangleFlags() {}

void CTrirep::AddConstraintPolylines(CVertexMatrix* polylines)
{
    if (!polylines)
        return;
    // Null entries are passed on as they are, so InsertConstraintPolyline has to cope with them.
    for (INT_PTR i = 0; i < polylines->GetSize(); ++i)
        InsertConstraintPolyline(polylines->GetAt(i));
}
