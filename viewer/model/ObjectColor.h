// The colour in which the drawing shows an object: colour item 9 when it is
// picked (extra attribute set), else item 7 when it is selected (remove mark
// set), else the object's own colour when it has one (no GEO_NO_COLOR bit),
// else item 3. Item colours come from the scheme, or from the built-in
// screen column without one.
#pragma once

#include "platform/Types.h"

class CGeo;

namespace qap {

class CColorSetup;

COLORREF ObjectDrawColor(const CGeo& object, const CColorSetup* scheme);
// The object's own colour when it has one, else item 3: the colour of an
// object that is neither picked nor selected.
COLORREF OwnOrItemColor(const CGeo& object, const CColorSetup* scheme);

} // namespace qap
