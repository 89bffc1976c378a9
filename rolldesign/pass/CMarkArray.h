#pragma once
// Check marks of the roll-segment surface check: each mark names a kind of
// measure, a value range [from, to) and the colour in which the points it
// finds are shown.

#include "platform/CArray.h"

#include <cstdint>

// One check mark, 24 bytes, stored raw (colour, kind, from, to; little-endian).
struct CMarkitem {
    // Kinds: 0 kinks at u patch joints (lines of constant v), 1 kinks at v
    // joints, 2 both; 3 radius of curvature along u, 4 along v, 5 both.
    // Kinds 0 to 2 take their bounds in degrees, 3 to 5 in length units.
    std::uint32_t m_crColor = 0;
    std::int32_t m_nKind = 0;
    double m_dFrom = 0.0;
    double m_dTo = 0.0;

    CMarkitem() = default;
    CMarkitem(std::uint32_t color, std::int32_t kind, double from, double to)
        : m_crColor(color), m_nKind(kind), m_dFrom(from), m_dTo(to)
    {
    }
    bool operator==(const CMarkitem&) const = default;
};
static_assert(sizeof(CMarkitem) == 24, "a mark is stored as its 24 bytes");

// The document's list of marks. Archive: 32-bit count, 32-bit grow-by, then
// count times the 24 bytes of a mark. Loading checks count and grow-by
// against the bytes left and raises the archive exception on a bad array.
class CMarkArray : public CArray<CMarkitem> {
    DECLARE_SERIAL(CMarkArray)
public:
    CMarkArray() = default;
    CMarkArray(const CMarkArray& src);
    CMarkArray& operator=(const CMarkArray& src);

    void Serialize(CArchive& ar) override;
};
