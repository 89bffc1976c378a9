// Fixed-size value types, colour values, points, sizes and rectangles in the
// shape the rest of the system expects them. Sizes are fixed explicitly: a
// "LONG" is 32 bits here as in the stored files, never the 64-bit C++ long.
#pragma once

#include <cstdint>
#include <cstddef>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using LONGLONG = long long; // 64 bits on every target; never plain long
using ULONGLONG = unsigned long long;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using LPCTSTR = const char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPSTR = char*;

#ifndef TRUE
// Guarded because a platform header included earlier may already define it.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque iterator position of the list and map classes.
struct __POSITION {};
using POSITION = __POSITION*;

// Red sits in the lowest byte and the top byte stays 0: RGB(1, 2, 3) is 0x00030201. Each component
// keeps its low 8 bits only, so 256 becomes 0 instead of being clamped to 255.
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

constexpr WORD LOWORD(DWORD_PTR v) { return WORD(v & 0xFFFF); }
// Bits above the low 32 are dropped on 64-bit targets. The half comes back unsigned: a packed -1
// reads as 65535 until the caller casts it to a signed 16-bit type.
constexpr WORD HIWORD(DWORD_PTR v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return BYTE((v >> 8) & 0xFF); }
// The high word is widened before the shift, since a WORD promotes to a signed int that 0x8000 <<
// 16 would overflow. MAKELONG(0x5678, 0x1234) is 0x12345678.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo | (WORD(hi) << 8)); }

// number * numerator / denominator with a 64-bit intermediate, rounded to the
// nearest integer with halves away from zero; -1 when denominator is 0 or
// the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// Right and bottom lie just outside the area: left 2 and right 5 cover the columns 2, 3 and 4.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Adds operations but no data to SIZE, so converting between the two loses nothing. Sums are plain
// 32-bit arithmetic without an overflow check.
class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int x, int y) : SIZE{x, y} {}
    constexpr CSize(SIZE s) : SIZE(s) {}
    constexpr bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    constexpr bool operator!=(const SIZE& o) const { return !(*this == o); }
    constexpr CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
    constexpr CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
    constexpr CSize operator-() const { return CSize(-cx, -cy); }
    void operator+=(SIZE o) { cx += o.cx; cy += o.cy; }
    void operator-=(SIZE o) { cx -= o.cx; cy -= o.cy; }
    void SetSize(int x, int y) { cx = x; cy = y; }
};

// A position, kept apart from the distance that CSize holds: the argument's type selects the
// overload, and the difference of two points is a CSize, while a point moved by a size stays a
// point.
class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int x, int y) : POINT{x, y} {}
    constexpr CPoint(POINT p) : POINT(p) {}
    // Explicit, so that a size turns into a point only where the caller asks for it.
    constexpr explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    constexpr bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const POINT& o) const { return !(*this == o); }
    constexpr CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    constexpr CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    constexpr CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    constexpr CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
    void operator+=(SIZE s) { x += s.cx; y += s.cy; }
    void operator-=(SIZE s) { x -= s.cx; y -= s.cy; }
    void operator+=(POINT p) { x += p.x; y += p.y; }
    void operator-=(POINT p) { x -= p.x; y -= p.y; }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void SetPoint(int nx, int ny) { x = nx; y = ny; }
};

// Edges are stored as given, without ordering them. A rectangle dragged from right to left
// therefore has a negative Width() and counts as empty until NormalizeRect() swaps its edges.
class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    // The far corner is derived from the size: point (10, 20) with size (30, 40) gives right 40
    // and bottom 60.
    constexpr CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    constexpr CRect(POINT tl, POINT br) : RECT{tl.x, tl.y, br.x, br.y} {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // The division truncates toward zero, so edges 0 and 5 give 2 but -5 and 0 give -2. The sum of
    // the two edges must itself fit in an int.
    constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Inverted edges count as empty as well as equal ones. (5, 5, 5, 5) is empty but not null,
    // because IsRectNull() wants all four edges at zero.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top are inside, right and bottom are not, so a point on the shared edge of two
    // adjacent rectangles belongs to just one of them. An empty or inverted rectangle contains no
    // point.
    constexpr bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr bool operator==(const RECT& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const RECT& o) const { return !(*this == o); }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void NormalizeRect();
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Each side moves by the amount, so the width grows by 2 * dx: edges 10 and 20 inflated by 2
    // become 8 and 22.
    void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Nothing stops the edges from crossing: a width of 10 deflated by 6 turns edges 10 and 20
    // into 16 and 14, which IsRectEmpty() reports as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    // Intersection and union as the framework defines them: an empty result
    // becomes the null rectangle and the call answers false.
    bool IntersectRect(const RECT& a, const RECT& b);
    // Gives the smallest rectangle around both, including any gap between them.
    bool UnionRect(const RECT& a, const RECT& b);
    // Keeps the size. Both distances are computed before OffsetRect() changes left and top.
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
};
