/*
 * Keeps the state that the free-form surfaces share: attributes, knots, trim loops and the caches
 * built from them. Copying and assignment both go through CopyFields, which duplicates the owned
 * loops and curves and leaves the caches out. Serialize writes one layout but reads several,
 * chosen by g_FileVersion, into locals before it touches a member. Code that changes shape or
 * knots has to drop the caches, since nothing here detects a stale one. The evaluation slots at
 * the end are neutral, so an object of this class itself evaluates to the origin and zero vectors.
 */
#include "CSurface.h"

#include "geometry/core/CDisplayCache.h"
#include "geometry/curves/CCseg.h"
#include "geometry/algorithms/CKantenNode.h"
#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <utility>

IMPLEMENT_SERIAL(CSurface, CGeo, VERSIONABLE_SCHEMA | 3)

// ---------------------------------------------------------------- construction

CSurface::CSurface()
    : m_PatchCount(0), m_nU(0), m_nV(0), m_ClosedU(0), m_ClosedV(0), m_Rational(0), m_Spare(0), m_TypeCode(0)
{
}

// A delegating constructor cannot initialise members as well, so the name is assigned in the body,
// after the default constructor has zeroed the counts and flags.
CSurface::CSurface(const CString& name) : CSurface()
{
    m_Name = name;
}

CSurface::CSurface(const CSurface& other)
    : CGeo(other), m_PatchCount(0), m_nU(0), m_nV(0), m_ClosedU(0), m_ClosedV(0), m_Rational(0), m_Spare(0),
      m_TypeCode(0)
{
    CopyFields(other);
}

CSurface& CSurface::operator=(const CSurface& other)
{
    // Without this test a self-assignment would destroy the trim loops and source curves below
    // before CopyFields could copy them.
    if (this == &other)
        return *this;
    InvalidateCaches();
    m_pTrimLoops.reset();
    m_TrimSourceCurves.clear();
    CGeo::operator=(other);
    CopyFields(other);
    return *this;
}

CSurface::~CSurface()
{
    // During destruction virtual calls stop at this class, so the overrides of a derived surface
    // are no longer reached from here.
    InvalidateCaches();
}

void CSurface::CopyFields(const CSurface& other)
{
    m_Rational = other.m_Rational;
    m_nU = other.m_nU;
    m_nV = other.m_nV;
    m_PatchCount = other.m_PatchCount;
    m_ClosedU = other.m_ClosedU;
    m_ClosedV = other.m_ClosedV;
    m_Spare = other.m_Spare;
    m_SharedEdgeSampling = other.m_SharedEdgeSampling;
    m_TypeCode = other.m_TypeCode;
    m_Name = other.m_Name;
    m_KnotsU = other.m_KnotsU;
    m_KnotsV = other.m_KnotsV;
    // A deep copy, because each surface owns its matrix; a null source stays null and so keeps the
    // meaning "untrimmed".
    m_pTrimLoops = other.m_pTrimLoops ? std::make_unique<CVertexMatrix>(*other.m_pTrimLoops) : nullptr;
    m_TrimSourceCurves.clear();
    for (const std::unique_ptr<CCseg>& curve : other.m_TrimSourceCurves)
        m_TrimSourceCurves.push_back(std::make_unique<CCseg>(*curve));
}

// ---------------------------------------------------------------- archive

namespace {

[[noreturn]] void BadSurface()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

// A loop matrix read in place. A matrix without rows means "no loops"
// (null); a point that is not finite is damage.
std::unique_ptr<CVertexMatrix> ReadLoops(CArchive& ar)
{
    auto loops = std::make_unique<CVertexMatrix>();
    loops->Serialize(ar);
    if (loops->GetSize() == 0)
        return nullptr;
    for (INT_PTR r = 0; r < loops->GetSize(); ++r) {
        const CVertexArray& row = *loops->GetAt(r);
        for (INT_PTR i = 0; i < row.GetSize(); ++i) {
            const CVertex& p = row[i];
            // Catches NaN as well as infinity; a NaN would make later range comparisons false
            // instead of failing visibly. The throw releases the matrix through its unique_ptr.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                BadSurface();
        }
    }
    return loops;
}

} // namespace

void CSurface::Serialize(CArchive& ar)
{
    // CGeo's own Serialize writes nothing; of its attributes only the colour
    // is stored, here.
    if (ar.IsStoring()) {
        // Taken before the first write because GetTrimKind raises an exception for a matrix
        // without rows; that way no partial record is left. The same value is stored and decides
        // below whether a matrix follows.
        const int kind = GetTrimKind();
        // The v count precedes the u count, while the closed flags and knot vectors go u first;
        // the reading branch depends on exactly this order.
        ar << INT(m_PatchCount) << INT(m_nV) << INT(m_nU);
        ar << WORD(m_ClosedU) << WORD(m_ClosedV);
        ar << DWORD(m_Color);
        ar << m_Name;
        ar << m_Rational;
        ar << DWORD(kind);
        ar << DWORD(m_TypeCode);
        m_KnotsU.Serialize(ar);
        m_KnotsV.Serialize(ar);
        if (kind != TRIM_NONE)
            m_pTrimLoops->Serialize(ar);
        return;
    }

    // Such a document holds no data for this class: nothing is consumed from the archive and the
    // surface keeps its state.
    if (g_FileVersion < FIRST_VERSION_WITH_DATA)
        return;

    // Everything is read aside and replaces the surface's state only when
    // the whole record was read and found sound.
    const bool full = g_FileVersion >= FIRST_VERSION_WITH_FLAGS;
    // The zeros stand in for fields that a layout lacks. Version 270, for example, has neither
    // closed flags nor kind and type code, so the surface loads as open with type code 0.
    INT patches = 0;
    INT nv = 0;
    INT nu = 0;
    WORD closedU = 0;
    WORD closedV = 0;
    DWORD color = 0;
    CString name;
    BYTE rational = 0;
    DWORD kind = 0;
    DWORD typeCode = 0;
    ar >> patches >> nv >> nu;
    if (full)
        ar >> closedU >> closedV;
    ar >> color >> name >> rational;
    if (full)
        ar >> kind >> typeCode;
    if (patches < 0 || nu < 0 || nv < 0)
        BadSurface();
    CKnotenvektor knotsU;
    CKnotenvektor knotsV;
    knotsU.Serialize(ar);
    knotsV.Serialize(ar);
    // The parameter rectangle reads breakpoint m_nU and m_nV.
    if (knotsU.GetSpanCount() < nu || knotsV.GetSpanCount() < nv)
        BadSurface();
    // Before version 280 a matrix is present whatever the kind says, and an empty one means
    // untrimmed. At version 275 with kind 0 it must still be read, or the archive position would
    // be wrong for the next object; at version 280 with kind 0 there is none. The kind itself is
    // not kept.
    std::unique_ptr<CVertexMatrix> loops;
    if (g_FileVersion < FIRST_VERSION_LOOPS_BY_KIND || kind != TRIM_NONE)
        loops = ReadLoops(ar);

    InvalidateCaches();
    m_PatchCount = patches;
    m_nV = nv;
    m_nU = nu;
    m_ClosedU = closedU;
    m_ClosedV = closedV;
    m_Color = color;
    m_Name = name;
    m_Rational = rational;
    m_TypeCode = int(typeCode);
    m_KnotsU = knotsU;
    m_KnotsV = knotsV;
    m_pTrimLoops = std::move(loops);
    // The chains are not in the archive, so those still held belong to the replaced loops.
    m_TrimSourceCurves.clear();
}

// ---------------------------------------------------------------- caches

void CSurface::InvalidateCaches()
{
    FreeCutSeries();
    FreeTriangleTree();
    FreeMesh();
    FreeDisplayCache();
}

void CSurface::ClearTrimLoops()
{
    // Cleared even without loops, so that no chain survives to be matched with later loops. The
    // mesh is freed only if loops were really removed.
    m_TrimSourceCurves.clear();
    if (!m_pTrimLoops)
        return;
    m_pTrimLoops.reset();
    FreeMesh();
}

void CSurface::FreeMesh()
{
    m_pMesh.reset();
}

void CSurface::FreeCutSeries()
{
    m_pCutSeries.reset();
}

void CSurface::FreeTriangleTree()
{
    m_pTriTree.reset();
}

// ---------------------------------------------------------------- small members

void CSurface::ResetKnots()
{
    ResetKnotsU();
    ResetKnotsV();
}

// Loops are stored in knot parameters, so changing the range puts them out of place. The reset
// comes after the knot change so that it works with the new values; the other three range setters
// follow the same order.
void CSurface::SetEvenKnotsU(double a, double b)
{
    m_KnotsU.SetEvenKnots(a, b);
    ResetTrimLoops();
}

void CSurface::SetEvenKnotsV(double a, double b)
{
    m_KnotsV.SetEvenKnots(a, b);
    ResetTrimLoops();
}

void CSurface::SetKnotRangeU(double a, double b)
{
    m_KnotsU.SetRange(a, b);
    ResetTrimLoops();
}

void CSurface::SetKnotRangeV(double a, double b)
{
    m_KnotsV.SetRange(a, b);
    ResetTrimLoops();
}

// Unlike the range setters, this leaves the trim loops at their old parameter values. The caches
// go before the knots change, whatever SetKnots answers.
int CSurface::SetKnotsU(const double* values)
{
    InvalidateCaches();
    return m_KnotsU.SetKnots(values);
}

int CSurface::SetKnotsV(const double* values)
{
    InvalidateCaches();
    return m_KnotsV.SetKnots(values);
}

// ---------------------------------------------------------------- CGeo slots

int CSurface::IsSurface() const
{
    return 1;
}

int CSurface::IsRational() const
{
    return m_Rational;
}

void CSurface::SetName(const CString& name)
{
    m_Name = name;
}

CString CSurface::GetName() const
{
    return m_Name;
}

void CSurface::SetTypeCode(int code)
{
    m_TypeCode = code;
}

int CSurface::GetTypeCode() const
{
    return m_TypeCode;
}

// The display polylines are built by the display code and the
// triangulation by the mesh code (geometry/display/, geometry/mesh/); the
// members that reach into the mesh live with it (SurfaceMesh.cpp).

int CSurface::GetPatchCount() const
{
    return m_PatchCount;
}

// The surface keeps ownership. The pointer is null until a mesh is built and dangles after
// FreeMesh or InvalidateCaches.
CTrirep* CSurface::GetMesh()
{
    return m_pMesh.get();
}

CVertexMatrix* CSurface::GetCutPolylines(int plane) const
{
    // The cut lines are held as parameters, u in x and v in y; the virtual PointAt maps them to
    // the derived surface's points.
    return CutSeriesRows(m_pCutSeries.get(), plane, [this](const CVertex& uv) { return PointAt(uv.x, uv.y); });
}

// ---------------------------------------------------------------- surface slots

void CSurface::ResetKnotsU() {}
void CSurface::ResetKnotsV() {}
int CSurface::GetKnotCountU() const { return 0; }
int CSurface::GetKnotCountV() const { return 0; }
int CSurface::GetOrderU() const { return 0; }
int CSurface::GetOrderV() const { return 0; }
CVertex CSurface::PointAt(double, double) const { return ORIGIN; }
// Forwards through the virtual call, so a class that overrides only PointAt gets a matching fast
// version.
CVertex CSurface::PointAtFast(double u, double v) const { return PointAt(u, v); }
CVektor CSurface::DerivativeUInSpan(double, double, int, int) const { return VEC_ZERO; }
CVektor CSurface::DerivativeU(double, double) const { return VEC_ZERO; }
CVektor CSurface::DerivativeVInSpan(double, double, int, int) const { return VEC_ZERO; }
CVektor CSurface::DerivativeV(double, double) const { return VEC_ZERO; }
void CSurface::FirstDerivatives(double u, double v, CVektor out[2]) const
{
    out[0] = DerivativeU(u, v);
    out[1] = DerivativeV(u, v);
}
// The directional derivatives and normals are not assembled from DerivativeU and DerivativeV;
// overriding those two alone leaves these at zero.
CVektor CSurface::DirectionalDerivativeInSpan(double, double, int, int, const double*) const { return VEC_ZERO; }
CVektor CSurface::DirectionalDerivative(double, double, const double*) const { return VEC_ZERO; }
CVektor CSurface::NormalInSpan(double, double, int, int) const { return VEC_ZERO; }
CVektor CSurface::Normal(double, double) const { return VEC_ZERO; }
// This slot and the next three write nothing, so the caller's array keeps its earlier contents.
// FirstDerivatives, by contrast, fills both entries.
void CSurface::TangentFrame(double, double, CVektor[3]) const {}
void CSurface::SecondDerivatives(double, double, CVektor[5]) const {}
void CSurface::DerivativesU(double, double, CVektor[2]) const {}
void CSurface::DerivativesV(double, double, CVektor[2]) const {}
CVertex** CSurface::NewControlNet() const { return nullptr; }
void CSurface::UpdateClosedU() {}
void CSurface::UpdateClosedV() {}
void CSurface::SnapEdgeToPlane(const CPlane*, int) {}
void CSurface::InsertKnotU(double) {}
void CSurface::InsertKnotV(double) {}
void CSurface::DrawRegion(double, double, double, double, int, CDC3D*) {}
void CSurface::DrawIsoLineU(double, double, double, int, CDC3D*) {}
void CSurface::DrawIsoLineV(double, double, double, int, CDC3D*) {}

CKantenNode* CSurface::BuildTrimEdgeTree() const
{
    auto edges = std::make_unique<CKantenArray>();
    for (int i = 0; i < GetTrimLoopCount(); ++i) {
        const CVertexArray* loop = GetTrimLoop(i);
        // A loop of n points gives n - 1 edges: a rectangle stored as 5 points, the last repeating
        // the first, gives 4. No edge is added from last to first, so a loop must be stored
        // closed. A null loop or a single point adds nothing.
        for (INT_PTR k = 0; loop && k + 1 < loop->GetSize(); ++k)
            edges->Add(CKante(loop->GetAt(k), loop->GetAt(k + 1)));
    }
    // Until this point the unique_ptr frees the array if an Add throws; release then passes it to
    // the node.
    return new CKantenNode(edges.release());
}
