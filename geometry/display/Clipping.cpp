/*
 * Cuts segments, polygons and polylines down to the part inside a rectangle. The segment overloads
 * share one outcode loop and differ in how they compute an edge point: integer points in 128-bit
 * arithmetic, double points in doubles with z carried along. Polygons go point by point through
 * four chained half-plane stages built on the same double cut. Polylines are clipped segment by
 * segment, and what follows an exit is queued as a new row of the same matrix.
 */
#include "Clipping.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"

#include <array>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Outcode bits.
constexpr int OUT_LEFT = 1;
constexpr int OUT_RIGHT = 2;
constexpr int OUT_BELOW = 4;
constexpr int OUT_ABOVE = 8;

// First and last point of a polygon that coincide within this distance
// close it.
constexpr double CLOSED_POLYGON_TOL = GEO_TOL;

// Strict comparisons give a border point code 0. The tests rely on left <= right and bottom <=
// top; with bottom above top, every y would count as outside.
template <class R, class T> int OutCode(const R& r, T x, T y)
{
    int code = 0;
    if (x < r.left)
        code |= OUT_LEFT;
    else if (x > r.right)
        code |= OUT_RIGHT;
    if (y < r.bottom)
        code |= OUT_BELOW;
    else if (y > r.top)
        code |= OUT_ABOVE;
    return code;
}

// The one Cohen-Sutherland loop for integer and double points. cutAtY(p, q,
// y) and cutAtX(p, q, x) give the point of the segment p-q with that y or x.
template <class R, class P, class CutAtY, class CutAtX>
bool CohenSutherland(const R& r, P& a, P& b, CutAtY cutAtY, CutAtX cutAtX)
{
    int codeA = OutCode(r, a.x, a.y);
    int codeB = OutCode(r, b.x, b.y);
    while (codeA | codeB) {
        if (codeA & codeB)
            return false;
        const bool first = codeA != 0;
        const int code = first ? codeA : codeB;
        // A corner region may take two passes: with bounds 0 to 10 both ways, the end (-4, -2) of
        // a segment to (4, 6) has code 5, moves to (-2, 0) with code 1, then to (0, 2) with code
        // 0.
        const P moved = (code & (OUT_BELOW | OUT_ABOVE)) ? cutAtY(a, b, (code & OUT_BELOW) ? r.bottom : r.top)
                                                         : cutAtX(a, b, (code & OUT_LEFT) ? r.left : r.right);
        if (first) {
            a = moved;
            codeA = OutCode(r, a.x, a.y);
        } else {
            b = moved;
            codeB = OutCode(r, b.x, b.y);
        }
    }
    return true;
}

// b1 + (a - a1)(b2 - b1)/(a2 - a1), the quotient rounded half away from
// zero, in 128 bits.
LONG IntegerCut(LONG a1, LONG b1, LONG a2, LONG b2, LONG a)
{
    // The difference of two 32-bit values needs 33 bits, so the product can exceed 64 bits.
    const __int128 num = __int128(LONGLONG(a) - a1) * (LONGLONG(b2) - b1);
    const __int128 den = __int128(LONGLONG(a2) - a1);
    if (den == 0)
        return b1;
    const __int128 absNum = num < 0 ? -num : num;
    const __int128 absDen = den < 0 ? -den : den;
    // Rounds on magnitudes, then restores the sign: 5/2 becomes (10 + 2)/4 = 3, and -5/2 becomes
    // -3.
    __int128 q = (2 * absNum + absDen) / (2 * absDen);
    if ((num < 0) != (den < 0))
        q = -q;
    const __int128 v = __int128(b1) + q;
    return LONG(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
}

// The point of the segment a-b where coordinate k (0 x, 1 y) has the value v.
CVertex CutAt(const CVertex& a, const CVertex& b, int k, double v)
{
    const double da = k == 0 ? b.x - a.x : b.y - a.y;
    // With no extent along k, the result takes its other coordinates from a instead of dividing by
    // zero.
    const double t = da != 0.0 ? (v - (k == 0 ? a.x : a.y)) / da : 0.0;
    CVertex p;
    if (k == 0) {
        p.x = v;
        p.y = da != 0.0 ? a.y + (v - a.x) * (b.y - a.y) / da : a.y;
    } else {
        p.y = v;
        p.x = da != 0.0 ? a.x + (v - a.y) * (b.x - a.x) / da : a.x;
    }
    p.z = a.z + t * (b.z - a.z);
    return p;
}

} // namespace

int TruncateToInt(double v)
{
    // NaN and the limits are tested before the cast, since converting such values to int is
    // undefined.
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

RECT MakeClipRectYUp(double x1, double y1, double x2, double y2)
{
    // The corners may come in any order: (10.7, 2.5) and (-3.9, 8.2) give left -3, top 8, right
    // 10, bottom 2.
    return RECT{TruncateToInt(std::fmin(x1, x2)), TruncateToInt(std::fmax(y1, y2)), TruncateToInt(std::fmax(x1, x2)),
                TruncateToInt(std::fmin(y1, y2))};
}

bool ClipSegmentToRect(const RECT& rect, POINT& a, POINT& b)
{
    // At a horizontal edge y is known and x is solved for, hence the swapped arguments.
    return CohenSutherland(
        rect, a, b, [](const POINT& p, const POINT& q, LONG y) { return POINT{IntegerCut(p.y, p.x, q.y, q.x, y), y}; },
        [](const POINT& p, const POINT& q, LONG x) { return POINT{x, IntegerCut(p.x, p.y, q.x, q.y, x)}; });
}

int ClipSegmentToRect(const RECT& rect, CVertex& a, CVertex& b)
{
    const bool inside = CohenSutherland(
        rect, a, b, [](const CVertex& p, const CVertex& q, LONG y) { return CutAt(p, q, 1, y); },
        [](const CVertex& p, const CVertex& q, LONG x) { return CutAt(p, q, 0, x); });
    return inside ? 1 : 0;
}

int ClipSegmentToRect(const ClipRectYUp& rect, CVertex& a, CVertex& b)
{
    const bool inside = CohenSutherland(
        rect, a, b, [](const CVertex& p, const CVertex& q, double y) { return CutAt(p, q, 1, y); },
        [](const CVertex& p, const CVertex& q, double x) { return CutAt(p, q, 0, x); });
    return inside ? 1 : 0;
}

int ClipPolygonToRect(const CVertexArray& in, CVertexArray& out, const RECT& rect)
{
    // Emptied before in is read, so in and out must be different arrays.
    out.SetSize(0);
    const int n = int(in.GetSize());
    if (n < 3)
        return 0;

    // Stage k keeps the half-plane: 0 x >= left, 1 y >= bottom, 2 x <= right,
    // 3 y <= top.
    constexpr int STAGES = 4;
    auto inside = [&rect](int k, const CVertex& p) {
        switch (k) {
        case 0: return p.x >= rect.left;
        case 1: return p.y >= rect.bottom;
        case 2: return p.x <= rect.right;
        default: return p.y <= rect.top;
        }
    };
    auto edgeCut = [&rect](int k, const CVertex& a, const CVertex& b) {
        switch (k) {
        case 0: return CutAt(a, b, 0, rect.left);
        case 1: return CutAt(a, b, 1, rect.bottom);
        case 2: return CutAt(a, b, 0, rect.right);
        default: return CutAt(a, b, 1, rect.top);
        }
    };
    // first is kept for the closing edge and last for the edge to the next point, even when they
    // lie outside.
    struct Stage {
        bool started = false;
        CVertex first, last;
    };
    std::array<Stage, STAGES> stages;

    // Passes p into stage k; what stage k keeps goes on to stage k + 1.
    auto push = [&](auto& self, int k, const CVertex& p) -> void {
        if (k == STAGES) {
            out.Add(p);
            return;
        }
        Stage& s = stages[size_t(k)];
        if (!s.started) {
            s.started = true;
            s.first = p;
        } else if (inside(k, s.last) != inside(k, p)) {
            self(self, k + 1, edgeCut(k, s.last, p));
        }
        s.last = p;
        if (inside(k, p))
            self(self, k + 1, p);
    };

    for (int i = 0; i < n; ++i)
        push(push, 0, in[i]);

    if (in.IsClosed(CLOSED_POLYGON_TOL)) {
        // Ascending order matters: closing stage k can send a crossing into stage k + 1, changing
        // its last point before that stage is closed.
        for (int k = 0; k < STAGES; ++k) {
            Stage& s = stages[size_t(k)];
            if (s.started && inside(k, s.last) != inside(k, s.first))
                push(push, k + 1, edgeCut(k, s.last, s.first));
        }
        if (out.GetSize() > 0 && !out.IsClosed(CLOSED_POLYGON_TOL))
            out.Add(CVertex(out[0]));
    }
    return int(out.GetSize());
}

void ClipPolylinesToRect(CVertexMatrix& rows, double x1, double y1, double x2, double y2)
{
    const RECT rect = MakeClipRectYUp(x1, y1, x2, y2);
    // Rows appended on the way are clipped in their turn.
    for (INT_PTR r = 0; r < rows.GetSize();) {
        CVertexArray* row = rows[r];
        const int n = row ? int(row->GetSize()) : 0;
        auto kept = std::make_unique<CVertexArray>();
        std::unique_ptr<CVertexArray> rest;
        if (n == 1) {
            const CVertex& p = (*row)[0];
            if (OutCode(rect, p.x, p.y) == 0)
                kept->Add(p);
        }
        for (int i = 0; i + 1 < n; ++i) {
            CVertex a = (*row)[i];
            CVertex b = (*row)[i + 1];
            if (!ClipSegmentToRect(rect, a, b))
                continue;
            // Only the first kept segment adds its start; later ones start where the previous one
            // ended.
            if (kept->GetSize() == 0)
                kept->Add(a);
            kept->Add(b);
            // A moved end means an exit. With 5 points and i = 1, points 2 to 4 become the rest.
            // It is shorter than its row, so repeated clipping comes to an end.
            if (b != (*row)[i + 1]) {
                // The segment leaves: the rest starts at its end point.
                if (i + 2 < n)
                    rest = std::make_unique<CVertexArray>(&row->GetData()[i + 1], n - i - 1);
                break;
            }
        }
        // After a removal the next row sits at index r, so r does not advance. A null row also
        // ends here.
        if (kept->GetSize() == 0) {
            delete row;
            rows.RemoveAt(r);
        } else {
            *row = *kept;
            ++r;
        }
        if (rest)
            rows.Add(std::move(rest));
    }
}
