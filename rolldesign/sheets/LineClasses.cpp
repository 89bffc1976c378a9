#include "LineClasses.h"

#include "CDrawingSetting.h"
#include "CInterfaceSettings.h"
#include "platform/GdiObjects.h"

#include <iterator>

namespace {

// Thick outline, thin lines, centre line, hidden line, in the order of the
// tests; the last row is the answer when none matches.
constexpr SLineClass kLineClasses[] = {
    {LINE_STYLE_THICK, PS_SOLID, LINE_WIDTH_THICK, IFACE_COLOUR_THICK},
    {LINE_STYLE_THIN | LINE_STYLE_THIN_B | LINE_STYLE_THIN_C, PS_SOLID, LINE_WIDTH_THIN, IFACE_COLOUR_THIN},
    {LINE_STYLE_CENTRE, PS_DASHDOT, LINE_WIDTH_CENTRE, IFACE_COLOUR_CENTRE},
    {LINE_STYLE_HIDDEN, PS_DOT, LINE_WIDTH_THIN, IFACE_COLOUR_HIDDEN},
    {0, PS_SOLID, -1, -1},
};

} // namespace

const SLineClass& LineClassOfStyle(UINT style)
{
    for (const SLineClass& c : kLineClasses)
        if (c.styleMask & style)
            return c;
    return kLineClasses[std::size(kLineClasses) - 1];
}
