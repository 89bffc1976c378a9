// Section codes: the flags word of a groove cross-section and what is read
// from it without the section itself.
//
// The low four bits of a flags word are the shape type code; the bits above
// them select options of the shape. 49 section codes list the combinations
// that the dialogs offer; their index in the code table is the number of
// the list entry and picture. The shapes have a fixed display order (round,
// oval, lens, square, flat, box, diamond) used by dialog lists, profile keys
// and the name tables (ShapeNames.h).
//
// Contour selector codes name one contour of a section: product or segment,
// side A or side B, entry or exit.
#pragma once

#include <array>
#include <initializer_list>

// Bits of a section's flags word.
enum ESectionFlag : int {
    SECTION_TYPE_MASK = 0x00F,    // shape type code (ESectionType)
    SECTION_CONVEX = 0x010,       // straight sides become arcs (square, flat, box, diamond)
    SECTION_FLANK = 0x020,        // the product contour ends in a straight flank
    SECTION_EDGE_CAP = 0x040,     // the top is raised by an edge cap (round, oval, lens, flat, box)
    SECTION_PROFILE_B = 0x080,    // corner profile on side B (square)
    SECTION_PROFILE_A = 0x100,    // corner profile on side A (square)
    SECTION_CODE_MASK = 0x1FF,    // the bits that the section code table covers
    // With a first-stand pass count, a section with either of these bits
    // takes its cap radius from pass 1.
    SECTION_FIRST_STAND_CAP_1 = 0x200,
    SECTION_FIRST_STAND_CAP_2 = 0x400,
    SECTION_UNUSED = 0x800,       // stored, no meaning here
    // Bits that neither the contours nor the known-code test look at.
    SECTION_IGNORED_BITS = SECTION_FIRST_STAND_CAP_1 | SECTION_FIRST_STAND_CAP_2 | SECTION_UNUSED,
};

// Shape type codes (low four bits of the flags word). 7 and 9 to 15 have no
// class.
enum ESectionType : int {
    SECTION_NONE = 0,
    SECTION_ROUND = 1,   // CKreis
    SECTION_SQUARE = 2,  // CQuadrat, standing on a corner
    SECTION_LENS = 3,    // CLinse
    SECTION_FLAT = 4,    // CFlach, a square lying on a side
    SECTION_BOX = 5,     // CRechteck
    SECTION_DIAMOND = 6, // CRaute
    SECTION_OVAL = 8,    // COval
};

// Contour selector bits.
enum EContourSelector : int {
    CONTOUR_PRODUCT = 0x01,
    CONTOUR_SEGMENT = 0x02,
    CONTOUR_SIDE_A = 0x04,
    CONTOUR_SIDE_B = 0x08,
    CONTOUR_ENTRY = 0x40,
    CONTOUR_EXIT = 0x80,
};

// The contours that a section keeps: the product contours of both sides
// (entry) and the four segment contours.
enum EContourCode : int {
    CONTOUR_PRODUCT_A = CONTOUR_PRODUCT | CONTOUR_SIDE_A | CONTOUR_ENTRY,       // 69
    CONTOUR_PRODUCT_B = CONTOUR_PRODUCT | CONTOUR_SIDE_B | CONTOUR_ENTRY,       // 73
    CONTOUR_SEGMENT_A_ENTRY = CONTOUR_SEGMENT | CONTOUR_SIDE_A | CONTOUR_ENTRY, // 70
    CONTOUR_SEGMENT_A_EXIT = CONTOUR_SEGMENT | CONTOUR_SIDE_A | CONTOUR_EXIT,   // 134
    CONTOUR_SEGMENT_B_ENTRY = CONTOUR_SEGMENT | CONTOUR_SIDE_B | CONTOUR_ENTRY, // 74
    CONTOUR_SEGMENT_B_EXIT = CONTOUR_SEGMENT | CONTOUR_SIDE_B | CONTOUR_EXIT,   // 138
};

constexpr int SectionType(int flags) { return flags & SECTION_TYPE_MASK; }

// ---- the section code table ----

inline constexpr int SECTION_CODE_COUNT = 49;
inline constexpr std::array<int, SECTION_CODE_COUNT> kSectionCodes = {
    0x000,
    0x001, 0x021, 0x041, 0x061,                         // round
    0x008, 0x028, 0x048, 0x068,                         // oval
    0x003, 0x023, 0x043, 0x063,                         // lens
    0x002, 0x022, 0x082, 0x0A2, 0x102, 0x122, 0x182, 0x1A2, // square
    0x012, 0x032, 0x092, 0x0B2, 0x112, 0x132, 0x192, 0x1B2, // square, convex
    0x004, 0x024, 0x044, 0x064,                         // flat
    0x014, 0x034, 0x054, 0x074,                         // flat, convex
    0x005, 0x025, 0x045, 0x065,                         // box
    0x015, 0x035, 0x055, 0x075,                         // box, convex
    0x006, 0x026, 0x016, 0x036,                         // diamond; the last two convex
};

// Index 0..48 of the flags word's low nine bits in the code table, or -1.
int FindSectionCodeIndex(int flags);
// 1 when the flags word without SECTION_IGNORED_BITS is one of the codes at
// indices 1 to 48 (0 is not a section), else 0.
int IsKnownSectionCode(int flags);

// ---- shape order ----

inline constexpr int SHAPE_COUNT = 7;
inline constexpr std::array<int, SHAPE_COUNT> kShapeOrder = {
    SECTION_ROUND, SECTION_OVAL, SECTION_LENS, SECTION_SQUARE, SECTION_FLAT, SECTION_BOX, SECTION_DIAMOND,
};

// Index 0..6 of the flags word's type code in the shape order, -1 when it
// has no place there.
int ShapeTypeIndex(int flags);

// ---- section kinds: ten named groups of section codes ----

inline constexpr int SECTION_KIND_COUNT = 10;
enum ESectionKind : int {
    KIND_ROUND = 0,
    KIND_ROUND_FLANK = 1,
    KIND_OVAL = 2,
    KIND_LENS = 3,
    KIND_SQUARE = 4,
    KIND_SQUARE_CONVEX = 5,
    KIND_FLAT = 6,
    KIND_FLAT_CONVEX = 7,
    KIND_BOX = 8,
    KIND_DIAMOND = 9,
};

// The section kind of a flags word, taken with the edge-cap and corner
// profile bits cleared; anything not listed is a round (KIND_ROUND).
int SectionKindIndex(int flags);

// ---- shape groups ----

// Members of a group as a set of codes 0..31.
constexpr unsigned ShapeCodeSet(std::initializer_list<int> codes)
{
    unsigned set = 0;
    for (int c : codes)
        set |= 1u << c;
    return set;
}

// Groups tested on the low four bits (the type code).
constexpr bool HasSpread(int flags) { return (ShapeCodeSet({3, 5, 6, 8}) >> (flags & 0x0F)) & 1u; }
constexpr bool IsStraightSideShape(int flags) { return (ShapeCodeSet({2, 4, 5, 6}) >> (flags & 0x0F)) & 1u; }
constexpr bool IsSquareShape(int flags) { return (flags & 0x0F) == SECTION_SQUARE; }
// Groups tested on the low five bits (the type code and SECTION_CONVEX).
constexpr bool IsFlatSidedShape(int flags)
{
    return (ShapeCodeSet({2, 4, 5, 6, 18, 20, 21, 22}) >> (flags & 0x1F)) & 1u;
}
constexpr bool IsFlatShape(int flags) { return (ShapeCodeSet({4, 5, 18, 20, 21, 22}) >> (flags & 0x1F)) & 1u; }
constexpr bool IsSymmetricShape(int flags)
{
    return (ShapeCodeSet({2, 6, 8, 18, 20, 21, 22}) >> (flags & 0x1F)) & 1u;
}
constexpr bool IsConvexShape(int flags)
{
    return (ShapeCodeSet({2, 3, 6, 8, 18, 20, 21, 22}) >> (flags & 0x1F)) & 1u;
}
