/*
 * Sorts a section's flags word into table indices, a validity flag or a kind; each function masks
 * off the bits it does not need, then searches a constant table linearly.
 */
#include "SectionCodes.h"

#include <algorithm>

int FindSectionCodeIndex(int flags)
{
    // Higher bits are dropped, not rejected: 0x241 becomes 0x041 and gives index 3.
    const int code = flags & SECTION_CODE_MASK;
    const auto it = std::find(kSectionCodes.begin(), kSectionCodes.end(), code);
    return it == kSectionCodes.end() ? -1 : int(it - kSectionCodes.begin());
}

int IsKnownSectionCode(int flags)
{
    // Bits above 0x800 survive this mask, so a word carrying one matches nothing and gives 0.
    const int code = flags & ~SECTION_IGNORED_BITS;
    return std::find(kSectionCodes.begin() + 1, kSectionCodes.end(), code) != kSectionCodes.end() ? 1 : 0;
}

int ShapeTypeIndex(int flags)
{
    const int type = SectionType(flags);
    // The result is a display position, not the type code: 0x028 has type 8 and gives 1.
    const auto it = std::find(kShapeOrder.begin(), kShapeOrder.end(), type);
    return it == kShapeOrder.end() ? -1 : int(it - kShapeOrder.begin());
}

namespace {

struct SKindCode {
    int code;
    int kind;
};

// Codes (without edge cap and corner profiles) that are not plain rounds.
constexpr SKindCode kKindCodes[] = {
    {0x002, KIND_SQUARE},  {0x022, KIND_SQUARE},
    {0x003, KIND_LENS},    {0x023, KIND_LENS},
    {0x004, KIND_FLAT},    {0x024, KIND_FLAT},
    {0x005, KIND_BOX},     {0x015, KIND_BOX},     {0x025, KIND_BOX},     {0x035, KIND_BOX},
    {0x006, KIND_DIAMOND}, {0x016, KIND_DIAMOND}, {0x026, KIND_DIAMOND}, {0x036, KIND_DIAMOND},
    {0x008, KIND_OVAL},    {0x028, KIND_OVAL},
    {0x012, KIND_SQUARE_CONVEX}, {0x032, KIND_SQUARE_CONVEX},
    {0x014, KIND_FLAT_CONVEX},   {0x034, KIND_FLAT_CONVEX},
    {0x021, KIND_ROUND_FLANK},
};

} // namespace

int SectionKindIndex(int flags)
{
    const int code = flags & ~(SECTION_EDGE_CAP | SECTION_PROFILE_B | SECTION_PROFILE_A);
    for (const SKindCode& k : kKindCodes)
        if (k.code == code)
            return k.kind;
    // Code 0 ends here too, so this result alone does not prove a round.
    return KIND_ROUND;
}
