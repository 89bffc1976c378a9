/*
 * Wraps a single point with its two marks as a geometry object and supplies the archive helpers
 * that the primitives share. The point answers for start, end, centre and every curve parameter.
 * When loading, a primitive first asks PrimitiveHasData whether fields follow, then reads its
 * coordinates through SerializeTriple, which works in both directions depending on the archive.
 */
#include "geometry/primitives/CGeoVertex.h"

#include "geometry/core/CTransMatrix.h"
#include "platform/CArchive.h"

#include <cmath>

IMPLEMENT_SERIAL(CGeoVertex, CGeo, VERSIONABLE_SCHEMA | 1)

static const CopyGeoRegistration<CGeoVertex> s_CopyVertex(COPYGEO_VERTEX,
                                                          [](const CGeo& g) { return g.IsVertex() != 0; });

void SerializeTriple(CArchive& ar, double& x, double& y, double& z)
{
    if (ar.IsStoring()) {
        ar << x << y << z;
        return;
    }
    // The values go into a buffer first, so a short read or a refused coordinate leaves x, y and z
    // unchanged.
    double v[3];
    ar >> v[0] >> v[1] >> v[2];
    for (double d : v) {
        // One NaN or infinity refuses the whole triple, before it can spread through later
        // distance and box calculations.
        if (!std::isfinite(d))
            AfxThrowArchiveException(CArchiveException::genericException);
    }
    x = v[0];
    y = v[1];
    z = v[2];
}

bool PrimitiveHasData(CArchive& ar)
{
    // Objects read through a class tag carry the stored schema; a direct
    // Serialize call (no tag) reads the current layout.
    const UINT schema = ar.GetObjectSchema();
    // On false the caller must read nothing more, since no fields follow in the archive.
    if (schema == 0)
        return false;
    if (schema == 1 || schema == UINT(-1))
        return true;
    // This throws, so no path reaches the end without a return value.
    AfxThrowArchiveException(CArchiveException::badSchema);
}

CGeoVertex::CGeoVertex(const CVertex& p) : m_Point(p) {}

CGeoVertex::CGeoVertex(const CGeoVertex& src)
    : CGeo(src), m_StartMark(src.m_StartMark), m_EndMark(src.m_EndMark), m_Point(src.m_Point)
{
}

CGeoVertex& CGeoVertex::operator=(const CGeoVertex& src)
{
    if (this != &src) {
        CGeo::operator=(src);
        m_StartMark = src.m_StartMark;
        m_EndMark = src.m_EndMark;
        m_Point = src.m_Point;
    }
    return *this;
}

void CGeoVertex::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_StartMark << m_EndMark;
        SerializeVertex(ar, m_Point);
    } else if (PrimitiveHasData(ar)) {
        // Marks and point are committed together after the last read, so a failed load does not
        // mix old and new fields. With schema 0 this branch is skipped and they keep their values.
        int marks[2];
        ar >> marks[0] >> marks[1];
        CVertex p;
        SerializeVertex(ar, p);
        m_StartMark = marks[0];
        m_EndMark = marks[1];
        m_Point = p;
        FreeDisplayCache();
    }
}

int CGeoVertex::IsVertex() const { return 1; }
int CGeoVertex::GetStartMark() const { return m_StartMark; }
int CGeoVertex::GetEndMark() const { return m_EndMark; }
void CGeoVertex::SetStartMark(int mark) { m_StartMark = mark; }
void CGeoVertex::SetEndMark(int mark) { m_EndMark = mark; }
CVertex CGeoVertex::GetStartPoint() const { return m_Point; }
CVertex CGeoVertex::GetEndPoint() const { return m_Point; }
CVertex CGeoVertex::GetCenterPoint() const { return m_Point; }

CBox3D CGeoVertex::GetBoundingBox() const
{
    CBox3D box;
    box.Extend(m_Point);
    return box;
}
CVertex CGeoVertex::GetPointAt(double) const { return m_Point; }

// There is just one point, so setting the start also moves the end, and SetEndPoint likewise moves
// the start.
void CGeoVertex::SetStartPoint(const CVertex& p)
{
    FreeDisplayCache();
    m_Point = p;
}

void CGeoVertex::SetEndPoint(const CVertex& p)
{
    FreeDisplayCache();
    m_Point = p;
}

void CGeoVertex::Transform(const CTransMatrix& m)
{
    FreeDisplayCache();
    m_Point = m.TransformPoint(m_Point);
}
