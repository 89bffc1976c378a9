/*
 * Does the rounding division and the rectangle operations that are too long for the header.
 * Intersection and union read both arguments before they write the object, so an argument may be
 * the object itself.
 */
#include "platform/Types.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::uint64_t p = static_cast<std::uint64_t>(product < 0 ? -product : product);
    const std::uint64_t d = static_cast<std::uint64_t>(std::llabs(denominator));
    std::uint64_t q = p / d;
    // For 7 * 1 / 2, q is 3 with remainder 1, and 1 * 2 >= 2 makes it 4; -7 gives -4, as the sign
    // is put back last.
    if ((p % d) * 2 >= d) // halves round away from zero
        ++q;
    // The negative range reaches one further, so INT_MIN is still a valid result.
    if (q > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) + (negative ? 1u : 0u))
        return -1;
    return negative ? int(-std::int64_t(q)) : int(q);
}

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

bool CRect::IntersectRect(const RECT& a, const RECT& b)
{
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (r.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    *this = r;
    return true;
}

bool CRect::UnionRect(const RECT& a, const RECT& b)
{
    const CRect ra(a), rb(b);
    // An empty operand must drop out, or its position would stretch the union.
    if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    if (ra.IsRectEmpty()) {
        *this = rb;
        return true;
    }
    if (rb.IsRectEmpty()) {
        *this = ra;
        return true;
    }
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
    return true;
}
