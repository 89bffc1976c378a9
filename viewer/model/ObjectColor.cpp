/*
 * Chooses an object's drawing colour by testing its marks in order of precedence, then its own
 * colour; a null scheme turns each item lookup to the built-in screen colours.
 */
#include "viewer/model/ObjectColor.h"

#include "geometry/core/CGeo.h"
#include "viewer/model/CColorSetup.h"

namespace qap {

COLORREF ObjectDrawColor(const CGeo& object, const CColorSetup* scheme)
{
    auto item = [scheme](int key) { return scheme ? scheme->GetColor(key) : DefaultItemColor(key, false); };
    if (object.m_ExtraAttribute)
        return item(COLOR_MARK_WIREFRAME);
    if (object.m_RemoveMark)
        return item(COLOR_WIRE_SELECTED);
    return OwnOrItemColor(object, scheme);
}

COLORREF OwnOrItemColor(const CGeo& object, const CColorSetup* scheme)
{
    // The flag bit alone decides: GEO_NO_COLOR | RGB(1, 2, 3) still takes item 3.
    if ((object.m_Color & GEO_NO_COLOR) == 0)
        return object.m_Color;
    return scheme ? scheme->GetColor(COLOR_WIRE_GEOMETRY) : DefaultItemColor(COLOR_WIRE_GEOMETRY, false);
}

} // namespace qap
