/*
 * Wraps a free vector as a geometry object, so that code working on CGeo can store, transform and
 * compare it. The vector serves as both start and end direction, and comparisons are handed to the
 * other object.
 */
#include "geometry/primitives/CGeoVektor.h"

#include "geometry/primitives/CGeoVertex.h"
#include "geometry/core/CTransMatrix.h"
#include "platform/CArchive.h"

IMPLEMENT_SERIAL(CGeoVektor, CGeo, VERSIONABLE_SCHEMA | 1)

static const CopyGeoRegistration<CGeoVektor> s_CopyVektor(COPYGEO_VEKTOR,
                                                          [](const CGeo& g) { return g.IsVektor() != 0; });

CGeoVektor::CGeoVektor(const CVektor& v) : m_Vektor(v) {}

CGeoVektor::CGeoVektor(const CGeoVektor& src) : CGeo(src), m_Vektor(src.m_Vektor) {}

CGeoVektor& CGeoVektor::operator=(const CGeoVektor& src)
{
    if (this != &src) {
        CGeo::operator=(src);
        m_Vektor = src.m_Vektor;
    }
    return *this;
}

void CGeoVektor::Serialize(CArchive& ar)
{
    CGeo::Serialize(ar);
    if (ar.IsStoring()) {
        SerializeVektor(ar, m_Vektor);
    } else if (PrimitiveHasData(ar)) {
        // Loading straight into the member is enough, because SerializeTriple assigns only after
        // all three values have passed.
        SerializeVektor(ar, m_Vektor);
        FreeDisplayCache();
    }
}

int CGeoVektor::IsVektor() const { return 1; }
CVektor CGeoVektor::GetStartDirection() const { return m_Vektor; }
CVektor CGeoVektor::GetEndDirection() const { return m_Vektor; }

void CGeoVektor::Transform(const CTransMatrix& m)
{
    FreeDisplayCache();
    // A vector has no position, hence TransformVector where points use TransformPoint.
    m_Vektor = m.TransformVector(m_Vektor);
}

double CGeoVektor::DeviationFrom(const CGeo& other) const
{
    // A segment answers through its own vector branch, so the call does not come back here.
    if (other.IsEdge() || other.IsCircle())
        return other.DeviationFrom(*this);
    return 0.0;
}
