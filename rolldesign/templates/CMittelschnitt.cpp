/*
 * Stores and loads a mid-section template as the base template record followed by three doubles in
 * fixed order.
 */
#include "CMittelschnitt.h"

#include "platform/CArchive.h"
#include "rolldesign/pass/CQuerschnitt.h"

IMPLEMENT_SERIAL(CMittelschnitt, CSchablone, VERSIONABLE_SCHEMA | 0)

CMittelschnitt::CMittelschnitt() = default;

void CMittelschnitt::Serialize(CArchive& ar)
{
    ar.GetObjectSchema();
    if (ar.IsStoring()) {
        SerializeTemplate(ar);
        ar << HalfHeight << Depth << SegmentAngle;
        return;
    }
    SerializeTemplate(ar);
    // All three are read before any is assigned, so a read that throws changes none of them.
    const double halfHeight = ReadFiniteValue(ar);
    const double depth = ReadFiniteValue(ar);
    const double angle = ReadFiniteValue(ar);
    HalfHeight = halfHeight;
    Depth = depth;
    SegmentAngle = angle;
}
