// The options of the IGES output of drawing sheets: 60 bytes in three
// blocks of 20, one per page of the exchange-interface sheet (common
// options, colour map, IGES options). Bytes without a name are reserved and
// zero.
//
// Archive (called directly by its owner, no class tag): the 60 bytes in
// order. Profile defaults: section 12900 with one entry per named byte but
// the decimal-point byte and the two drawing-mode bytes, which are not kept
// in the profile.
#pragma once

#include "platform/Types.h"

#include <array>

class CArchive;
class CProfile;

inline constexpr int INTERFACE_BLOCK_SIZE = 20;

// Byte indices.
enum EInterfaceByte : int {
    IFACE_DECIMALS = 0,          // decimals of IGES numbers (0: the writer's default)
    IFACE_POLYLINES = 1,         // curves as polylines instead of exact entities
    IFACE_DECIMAL_POINT = 2,     // force a decimal point in numbers
    IFACE_COLOUR_THICK = 20,     // IGES colour numbers by line class ...
    IFACE_COLOUR_THIN = 21,
    IFACE_COLOUR_HIDDEN = 22,
    IFACE_COLOUR_CENTRE = 23,    // ... also of guide-text annotations
    IFACE_COLOUR_DIMENSION = 24,
    IFACE_COLOUR_DIMENSION_TEXT = 25,
    IFACE_COLOUR_PLAIN_TEXT = 26,
    IFACE_COLOUR_HATCH = 27,
    IFACE_COLOUR_OTHER = 28,     // stored only
    IFACE_HATCH_AS_LINES = 40,   // 1 copious-data lines, 0 sectioned areas
    IFACE_TEXT_FONT = 41,        // IGES text font index
    IFACE_DIMENSION_TEXT_MODE = 42,
    IFACE_DRAWING_WITH_VIEWS = 43,
    IFACE_ANNOTATIONS_IN_SUBFIGURES = 44,
    INTERFACE_BYTE_COUNT = 3 * INTERFACE_BLOCK_SIZE,
};

// Text number of the profile section.
inline constexpr UINT IDS_EXCHANGE_INTERFACE = 12900;

class CInterfaceSettings {
public:
    // The defaults: the writer's number format, curves as polylines, the
    // colour map 8, 5, 7, 7, 7, 5, 5, 2, 6, hatching as lines, font 8.
    CInterfaceSettings();

    void Serialize(CArchive& ar);

    // The IGES colour number of a style word, in the order of the line
    // classes (thick, thin, centre, hidden); 0 for none of them.
    BYTE ColorOfStyle(UINT style) const;

    // Each kept byte from the profile with its current value as default.
    void LoadDefaults(CProfile& profile);
    void LoadDefaults();
    void SaveDefaults(CProfile& profile) const;
    void SaveDefaults() const;

    // The three 20-byte blocks, as the pages of the sheet edit them.
    BYTE* Common() { return Bytes.data(); }
    BYTE* ColorMap() { return Bytes.data() + INTERFACE_BLOCK_SIZE; }
    BYTE* Iges() { return Bytes.data() + 2 * INTERFACE_BLOCK_SIZE; }
    const BYTE* Common() const { return Bytes.data(); }
    const BYTE* ColorMap() const { return Bytes.data() + INTERFACE_BLOCK_SIZE; }
    const BYTE* Iges() const { return Bytes.data() + 2 * INTERFACE_BLOCK_SIZE; }

    BYTE& Byte(int index) { return Bytes[size_t(index)]; }
    BYTE Byte(int index) const { return Bytes[size_t(index)]; }

    // The three blocks Common, ColorMap and Iges, one after the other.
    std::array<BYTE, INTERFACE_BYTE_COUNT> Bytes = {};
};
