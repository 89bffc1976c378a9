/*
 * Supplies the neutral behaviour that geometric objects fall back on, manages the attributes and
 * the owned display cache, and copies objects whose class the caller does not know. The cache
 * pointer starts null, is dropped on assignment and is deleted with the object, so two objects
 * never share one through copying. Copying by CopyGeo works from a table ordered by number: source
 * files register a test and a copy function, and the first test that accepts the object decides.
 */
#include "geometry/core/CGeo.h"

#include "geometry/core/CDisplayCache.h"

#include <cfloat>
#include <map>

IMPLEMENT_SERIAL(CGeo, CObject, VERSIONABLE_SCHEMA | 0)

CGeo::CGeo()
{
    InitAttributes();
}

CGeo::CGeo(const CGeo& other) : CObject()
{
    // Has to come first: it nulls the cache pointer, which the destructor would otherwise delete
    // uninitialised, and zeroes the two attributes that are not copied below.
    InitAttributes();
    m_Tag = other.m_Tag;
    m_Visible = other.m_Visible;
    m_Color = other.m_Color;
}

CGeo& CGeo::operator=(const CGeo& other)
{
    if (this == &other)
        return *this;
    // The cache shows the shape held before the assignment, so it must go; the source's cache
    // stays with the source. The self-assignment test above keeps a still valid cache from being
    // thrown away.
    FreeDisplayCache();
    m_Visible = other.m_Visible;
    m_RemoveMark = other.m_RemoveMark;
    m_ExtraAttribute = other.m_ExtraAttribute;
    m_Tag = other.m_Tag;
    m_Color = other.m_Color;
    return *this;
}

CGeo::~CGeo()
{
    FreeDisplayCache();
}

int CGeo::InitAttributes()
{
    m_Tag = -1;
    m_Visible = 1;
    m_Color = GEO_NO_COLOR;
    m_RemoveMark = 0;
    m_ExtraAttribute = 0;
    // Overwrites the pointer without deleting anything, so an object that already has a cache
    // needs FreeDisplayCache before this is called.
    m_pDisplayCache = nullptr;
    return 0;
}

int CGeo::FreeDisplayCache()
{
    if (m_pDisplayCache) {
        m_pDisplayCache->Clear();
        delete m_pDisplayCache;
        // Nulling the pointer makes repeated calls harmless, such as an assignment followed by the
        // destructor.
        m_pDisplayCache = nullptr;
    }
    return 0;
}

void CGeo::Serialize(CArchive&)
{
    // The attributes are never stored.
}

// A derived class overrides the tests it satisfies. Rows of the CopyGeo table can ask these tests
// too, so changing an answer may also change which row copies the object.
int CGeo::IsVertex() const { return 0; }
int CGeo::IsVektor() const { return 0; }
int CGeo::IsEdge() const { return 0; }
int CGeo::IsLine() const { return 0; }
int CGeo::IsCircle() const { return 0; }
int CGeo::IsPlane() const { return 0; }
int CGeo::IsSpline() const { return 0; }
int CGeo::IsCnurb() const { return 0; }
int CGeo::IsCpoly() const { return 0; }
int CGeo::IsCseg() const { return 0; }
int CGeo::IsSurface() const { return 0; }
int CGeo::IsBezSurf() const { return 0; }
int CGeo::IsNurbsSurf() const { return 0; }
int CGeo::IsTrirep() const { return 0; }
int CGeo::IsComposite() const { return 0; }
int CGeo::IsMSBO() const { return 0; }
int CGeo::IsGroup() const { return 0; }
int CGeo::IsGroupArray() const { return 0; }
int CGeo::IsGroupList() const { return 0; }

int CGeo::GetStartMark() const { return 0; }
int CGeo::GetEndMark() const { return 0; }
void CGeo::SetStartMark(int) {}
void CGeo::SetEndMark(int) {}

void CGeo::FreeMesh() {}
void CGeo::FreeCutSeries() {}
void CGeo::Reverse() {}

double CGeo::GetAreaBetween(double, double) const { return 0.0; }
double CGeo::GetArea() const { return 0.0; }
double CGeo::GetRevolvedVolumeBetween(double, double) const { return 0.0; }
double CGeo::GetRevolvedVolume() const { return 0.0; }
int CGeo::GetBezierSegments(BYTE*, CVertex*) const { return 0; }
int CGeo::IsRational() const { return 0; }

// The neutral results are also possible real ones: a caller cannot tell an object at the origin
// from one that has no start point, and has to ask a type test first.
CVektor CGeo::GetStartDirection() const { return VEC_ZERO; }
CVektor CGeo::GetEndDirection() const { return VEC_ZERO; }
CVertex CGeo::GetStartPoint() const { return ORIGIN; }
CVertex CGeo::GetEndPoint() const { return ORIGIN; }
CVertex CGeo::GetCenterPoint() const { return ORIGIN; }
CVertex CGeo::GetPointAt(double) const { return ORIGIN; }
CVektor CGeo::GetTangentAt(double) const { return VEC_ZERO; }
void CGeo::SetStartParam(double) {}
void CGeo::SetStartPoint(const CVertex&) {}
void CGeo::SetEndParam(double) {}
void CGeo::SetEndPoint(const CVertex&) {}

// Goes through the virtual setter, so a class that overrides only SetStartPoint gets trimming as
// well; with the default setter the call has no effect.
void CGeo::TrimStartTo(const CVertex& p)
{
    SetStartPoint(p);
}

void CGeo::TrimEndTo(const CVertex& p)
{
    SetEndPoint(p);
}

int CGeo::GetObjectCount() const { return 1; }
void CGeo::SetName(const CString&) {}

void CGeo::SetColor(COLORREF color)
{
    m_Color = color;
}

void CGeo::SetVisible(int flags)
{
    // Higher bits are dropped: 3 shows the object, 2 hides it.
    m_Visible = flags & 1;
}

void CGeo::SetRemoveMark(int mark)
{
    m_RemoveMark = mark;
}

void CGeo::SetExtraAttribute(int value)
{
    m_ExtraAttribute = value;
}

// With this default the cache pointer can still be null after the call, so it has to be tested
// before use.
void CGeo::UpdateDisplayCache() {}
void CGeo::BuildTriangleTree() {}
void CGeo::FreeTriangleTree() {}
void CGeo::Triangulate(const CTriParams&) {}
void CGeo::DrawControlNet(CDrawParams*) {}
CBox3D CGeo::GetBoundingBox() const { return CBox3D(); }
int CGeo::GetPatchCount() const { return 0; }
int CGeo::GetFacetCount() const { return 0; }

int CGeo::CountKindOf(const CRuntimeClass* pClass) const
{
    // IsKindOf also accepts base classes, so asking for CGeo's own runtime class counts an object
    // of a derived class too.
    return IsKindOf(pClass) ? 1 : 0;
}

CGeo* CGeo::GetNthKindOf(const CRuntimeClass*, int)
{
    return nullptr;
}

CVertex CGeo::GetClosestPointTo(const CGeo&) const { return ORIGIN; }
CTrirep* CGeo::GetMesh() { return nullptr; }
double CGeo::GetMeasure(int, double, double, double) const { return 0.0; }

CVertex CGeo::GetCentroid() const { return ORIGIN; }
int CGeo::Intersects(const CGeo&) const { return 0; }
void CGeo::RemoveMarked() {}
void CGeo::FlipNormal() {}
void CGeo::Transform(const CTransMatrix&) {}
void CGeo::ReduceDegree() {}

void CGeo::CropToTrimLoops() {}
void CGeo::NormalizeTrimLoops() {}
void CGeo::ResetTrimLoops() {}
void CGeo::ClampTrimLoops() {}
void CGeo::ReverseU() {}
void CGeo::ReverseV() {}

void CGeo::SetTypeCode(int) {}
void CGeo::CutByPlanes(const CVertexArray&, const CVektor&) {}
void CGeo::MapDistanceFromLine(const CLine&, const CVektor&) {}

CGeo* CGeo::ToBezier(double) const { return nullptr; }
CGeo* CGeo::ToNurbs() const { return nullptr; }

CString CGeo::GetName() const { return CString(); }
int CGeo::GetTypeCode() const { return 0; }

// The returned index is meant for the next object, so a series is numbered by passing it on. An
// unnamed object with prefix "Part" and index 3 is given "Part_3" and the result is 4; one named
// "A" is given "A_3". The suffix is added to the current name, so a second pass with 7 would make
// that "A_3_7" where the class stores its name.
int CGeo::NumberName(const CString& prefix, int index)
{
    CString suffix;
    suffix.Format("_%d", index);
    CString base = GetName();
    if (base.IsEmpty())
        base = prefix;
    if (base.IsEmpty())
        base = "Id";
    SetName(base + suffix);
    return index + 1;
}

double CGeo::GetParamOfPoint(const CVertex&) const { return 0.0; }
double CGeo::GetLength() const { return 0.0; }
double CGeo::GetRadius() const { return 0.0; }
double CGeo::GetMinY() const { return DBL_MAX; }
double CGeo::GetMaxY() const { return -DBL_MAX; }
double CGeo::DistanceFrom(const CGeo&) const { return 0.0; }
double CGeo::SignedDistance(const CVertex&) const { return 0.0; }
double CGeo::IntersectParam(const CGeo&) const { return -1.0; }
double CGeo::Classify(const CGeo&) const { return -1.0; }
double CGeo::DeviationFrom(const CGeo&) const { return 0.0; }

CVertexArray* CGeo::ToPolyline(int, double, double) const { return nullptr; }
CVertexMatrix* CGeo::ToPolylineMatrix(int, double, double) const { return nullptr; }
CVertexMatrix* CGeo::GetCutPolylines(int) const { return nullptr; }

// An object without a start direction of its own contributes the zero vector here.
double StartDirectionAngle(const CGeo& g1, const CGeo& g2)
{
    return VectorAngle(g1.GetStartDirection(), g2.GetStartDirection());
}

// ---- CopyGeo ----

namespace {

// Both pointers are non-null in a stored row, because registration ignores incomplete ones;
// CopyGeo therefore calls them unchecked.
struct CopyGeoRow {
    CopyGeoTest test;
    CopyGeoFunc copy;
};

// Built on first use, so that registrations from static initialisers of any
// source file find it ready.
std::map<int, CopyGeoRow>& CopyGeoRows()
{
    static std::map<int, CopyGeoRow> rows;
    return rows;
}

} // namespace

void RegisterCopyGeoRow(int order, CopyGeoTest test, CopyGeoFunc copy)
{
    if (test && copy)
        CopyGeoRows()[order] = CopyGeoRow{test, copy};
}

CGeo* CopyGeo(const CGeo& geo)
{
    // The first accepting test ends the search, even when its copy function returns null. An
    // object that satisfies the tests at 3 and 7 is handled by row 3 alone, so a more general test
    // needs the higher number.
    for (const auto& [order, row] : CopyGeoRows()) {
        if (row.test(geo))
            return row.copy(geo);
    }
    // Reached when no test accepts the object, which includes a class whose row was never
    // registered; callers must be ready for null.
    return nullptr;
}
