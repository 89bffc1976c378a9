// Shared pieces of the template builders: what they read of a rolled
// product (stations, the roll surface of a side) and the chain helpers.
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/CString.h"
#include "platform/Types.h"

#include <memory>

class CBezSurf;
class CCseg;
class CGeo;
class CWalzprodukt;

// The kind of a template for a product: with flagged sections the kinds of
// the side code's set (13/17/18/19 for side code 74, 14/20/21/22 for any
// other), else the plain kind.
BYTE TemplateKindFor(int kind, const CWalzprodukt& product, int sideCode);

// The station (angle on the roll, radians) of a position: its cumulative
// segment angle (position value 16957); 0 for a missing position.
double PositionStation(const CWalzprodukt& product, int index);

// The roll surface of a side code: the product's segment surface of that
// side (built on demand); null when the product cannot give one or it is
// not a Bezier surface.
const CBezSurf* RollSurfaceOf(CWalzprodukt& product, int sideCode);

// The cross-section template name of a counter value: the letters, the
// stand number + 1, "a"/"b" for the flagged kinds, "t"/"m" for position
// and mid-way templates.
CString TemplateName(int value, int kind, int standNumber);

// A chain of one straight segment.
std::unique_ptr<CCseg> StraightChain(const CVertex& a, const CVertex& b);
// The join of two chains (A, then B; see CCseg's join constructor).
std::unique_ptr<CCseg> JoinChains(const CCseg& a, const CCseg& b);
// A copy mirrored in the plane x = 0 and reversed.
std::unique_ptr<CCseg> MirroredReversedX(const CCseg& c);
// The whole groove from a half: the half mirrored in x = 0 and reversed,
// joined with the half itself (first = the mirrored copy when mirrorFirst).
std::unique_ptr<CCseg> WholeFromHalf(const CCseg& half, bool mirrorFirst);

// The circle through three points of the xy plane: its centre and signed
// radius (negative when the points run clockwise). False, with nothing
// set, for points on one line (within a relative tolerance), which have
// no circle.
bool CircleThrough(const CVertex& a, const CVertex& b, const CVertex& c, CVertex& centre, double& radius);
