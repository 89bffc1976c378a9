/*
 * Keeps the drawing state of a device context, converts logical coordinates to device coordinates
 * and hands the result to the Do... primitives of the device behind the handle. A CDC works
 * through two CDeviceHandle pointers, which may be the same: drawing and clipping tests use the
 * output handle, while most queries read the attribute handle. State setters go through ForBoth,
 * so both handles follow the same changes. Each handle carries its own mapping, selected objects,
 * clip, path and stack of saved states. A drawing call maps its points, records into an open path
 * where it supports that, and otherwise calls the device with a snapshot of the attributes in
 * device units.
 */
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Results beyond the int range
// saturate instead of being cast, because converting an out-of-range double to int is undefined.
int RoundHalfAway(double v)
{
    // Only a NaN differs from itself; it maps to 0 here because it would slip through both range
    // tests below.
    if (!(v == v))
        return 0;
    const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

int ClampToInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A length scaled to another unit; a non-zero length never vanishes.
int ScaleLength(int v, double scale)
{
    if (v == 0)
        return 0;
    // With v = 1 and scale 0.2 the product rounds to 0 and the result becomes 1; with v = -1 it
    // becomes -1. The fallback takes its sign from v alone, so scale is expected to be
    // non-negative, and the callers pass a magnitude.
    const int r = RoundHalfAway(v * scale);
    return r != 0 ? r : (v < 0 ? -1 : 1);
}

CRect Normalized(RECT r)
{
    CRect c(r);
    c.NormalizeRect();
    return c;
}

// Number of characters in a UTF-8 text up to count bytes, never past its end.
int SafeLength(const char* text, int count)
{
    if (!text || count <= 0)
        return 0;
    // strnlen reads at most count bytes, so the text needs no terminator within that span, and an
    // embedded zero byte ends it early.
    return int(strnlen(text, size_t(count)));
}

} // namespace

// ---------------------------------------------------------------------------
// CDeviceHandle

CDeviceHandle::CDeviceHandle(CDC* device) : m_device(device)
{
    // DeviceFont and Attributes dereference these pointers without a null test, so a new handle
    // starts with stock objects selected. SelectObject keeps the slots filled by refusing objects
    // that carry no data.
    m_state.pen = CGdiObject::GetStockObject(BLACK_PEN)->Data();
    m_state.brush = CGdiObject::GetStockObject(WHITE_BRUSH)->Data();
    m_state.font = CGdiObject::GetStockObject(SYSTEM_FONT)->Data();
}

// Device units per logical unit, negative when the axis is mirrored; callers that need a length
// take the magnitude. The division relies on extents being non-zero: the extent setters refuse 0
// and SetMapMode produces at least 1.
double CDeviceHandle::ScaleX() const
{
    return double(m_state.viewportExt.cx) / m_state.windowExt.cx;
}

double CDeviceHandle::ScaleY() const
{
    return double(m_state.viewportExt.cy) / m_state.windowExt.cy;
}

POINT CDeviceHandle::ToDevice(POINT p) const
{
    const State& s = m_state;
    // Everything is computed in double and rounded once, after the viewport origin is added. With
    // window extent 2, viewport extent 3, window origin 0 and viewport origin -10, x = 5 gives 7.5
    // - 10 = -2.5 and so -3; rounding before the offset would give -2.
    return POINT{RoundHalfAway((double(p.x) - s.windowOrg.x) * s.viewportExt.cx / s.windowExt.cx + s.viewportOrg.x),
                 RoundHalfAway((double(p.y) - s.windowOrg.y) * s.viewportExt.cy / s.windowExt.cy + s.viewportOrg.y)};
}

POINT CDeviceHandle::ToLogical(POINT p) const
{
    // The inverse of ToDevice with the window and viewport roles exchanged. Because both
    // directions round, a round trip need not be exact: with window extent 3 and viewport extent
    // 1, logical 4 becomes device 1 and comes back as 3.
    const State& s = m_state;
    return POINT{RoundHalfAway((double(p.x) - s.viewportOrg.x) * s.windowExt.cx / s.viewportExt.cx + s.windowOrg.x),
                 RoundHalfAway((double(p.y) - s.viewportOrg.y) * s.windowExt.cy / s.viewportExt.cy + s.windowOrg.y)};
}

int CDeviceHandle::SetMapMode(int mode)
{
    // A mode outside the range changes nothing and answers 0, which is not the value of a valid
    // mode.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    State& s = m_state;
    const int previous = s.mapMode;
    // Selecting the isotropic or anisotropic mode again must keep the extents the caller has set.
    // The other modes go on and recompute theirs, even when the mode is unchanged.
    if (mode == previous && (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC))
        return previous;
    s.mapMode = mode;
    // MM_TEXT maps one to one. MM_ANISOTROPIC enters neither branch, so it inherits the extents of
    // the previous mode until the caller sets its own. The origins are left alone in every mode.
    if (mode == MM_TEXT) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
    } else if (mode != MM_ANISOTROPIC) {
        auto cap = [this](int index) {
            // A device that reports no size counts as 1, which keeps the extents computed below
            // from becoming zero.
            const int v = m_device->DoGetDeviceCaps(index);
            return v > 0 ? v : 1;
        };
        const LONGLONG hs = cap(HORZSIZE), vs = cap(VERTSIZE);
        // The ratio num/den stays in integers by writing 25.4 mm per inch as 254 tenths. MM_TWIPS
        // has 1440 units per inch, hence 14400/254 per millimetre; a surface 254 mm wide, ten
        // inches, gets a window extent of 14400.
        LONGLONG num = 10, den = 1; // logical units per millimetre
        // The isotropic mode starts out with the tenth-of-a-millimetre extents of MM_LOMETRIC.
        switch (mode == MM_ISOTROPIC ? MM_LOMETRIC : mode) {
        case MM_LOMETRIC: num = 10; break;
        case MM_HIMETRIC: num = 100; break;
        case MM_LOENGLISH: num = 1000; den = 254; break;
        case MM_HIENGLISH: num = 10000; den = 254; break;
        case MM_TWIPS: num = 14400; den = 254; break;
        }
        s.windowExt = SIZE{LONG(std::max<LONGLONG>(1, hs * num / den)), LONG(std::max<LONGLONG>(1, vs * num / den))};
        // The window extent covers the whole surface in logical units and the viewport extent
        // covers it in pixels. The negative height makes logical y grow upwards in these modes.
        s.viewportExt = SIZE{cap(HORZRES), -cap(VERTRES)};
        if (mode == MM_ISOTROPIC)
            FixIsotropic();
    }
    return previous;
}

CSize CDeviceHandle::SetWindowExt(int cx, int cy)
{
    State& s = m_state;
    const CSize previous(s.windowExt);
    // Only the isotropic and anisotropic modes have adjustable extents. A refused call still
    // answers the current extents, so the result does not tell the caller whether anything
    // changed.
    if ((s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0)
        return previous;
    s.windowExt = SIZE{cx, cy};
    if (s.mapMode == MM_ISOTROPIC)
        FixIsotropic();
    return previous;
}

CSize CDeviceHandle::SetViewportExt(int cx, int cy)
{
    State& s = m_state;
    const CSize previous(s.viewportExt);
    if ((s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0)
        return previous;
    s.viewportExt = SIZE{cx, cy};
    // In isotropic mode the window extent should be set before the viewport extent, because
    // FixIsotropic only shrinks the viewport. With equal resolutions, window (2,1) followed by
    // viewport (200,100) keeps 200 by 100. Starting from window (1,1), viewport (200,100) is first
    // cut to 100 by 100, and window (2,1) then leaves 100 by 50.
    if (s.mapMode == MM_ISOTROPIC)
        FixIsotropic();
    return previous;
}

// Makes a logical unit equally long on both axes by shrinking the viewport extent of the axis with
// the longer unit. At 96 dpi on both axes, window 100 by 100 and viewport 200 by -100 give units
// of about 0.0208 and 0.0104 inch, so cx drops to 100 and cy stays -100. The sign of the extent,
// and with it the axis direction, is kept, and the size stays at least 1.
void CDeviceHandle::FixIsotropic()
{
    State& s = m_state;
    int lpx = m_device->DoGetDeviceCaps(LOGPIXELSX);
    int lpy = m_device->DoGetDeviceCaps(LOGPIXELSY);
    // A device without a known resolution is taken as 96 dpi, which also keeps the divisions below
    // defined.
    if (lpx <= 0)
        lpx = 96;
    if (lpy <= 0)
        lpy = 96;
    // Physical length of one logical unit on each axis (in inches).
    const double xdim = std::fabs(double(s.viewportExt.cx) / (double(s.windowExt.cx) * lpx));
    const double ydim = std::fabs(double(s.viewportExt.cy) / (double(s.windowExt.cy) * lpy));
    if (xdim > ydim) {
        const int v = std::max(1, RoundHalfAway(std::fabs(double(s.viewportExt.cx)) * ydim / xdim));
        s.viewportExt.cx = s.viewportExt.cx < 0 ? -v : v;
    } else if (xdim < ydim) {
        const int v = std::max(1, RoundHalfAway(std::fabs(double(s.viewportExt.cy)) * xdim / ydim));
        s.viewportExt.cy = s.viewportExt.cy < 0 ? -v : v;
    }
}

LOGFONT CDeviceHandle::DeviceFont() const
{
    // Works on a copy, so the selected font keeps its logical size. Scaling by magnitudes
    // preserves the sign of lfHeight, which in a LOGFONT tells character height from cell height:
    // -12 at scale 2 becomes -24. A height or width of 0 stays 0 and still asks for the default.
    LOGFONT lf = m_state.font->logFont;
    lf.lfHeight = ScaleLength(lf.lfHeight, std::fabs(ScaleY()));
    lf.lfWidth = ScaleLength(lf.lfWidth, std::fabs(ScaleX()));
    return lf;
}

CDrawAttributes CDeviceHandle::Attributes() const
{
    const State& s = m_state;
    CDrawAttributes a;
    a.pen = s.pen->logPen;
    // A pen of width 0 stays 0, while any other width becomes at least one device unit however
    // small the scale. Only x carries the width of a LOGPEN, so y is cleared below.
    if (a.pen.lopnWidth.x != 0)
        a.pen.lopnWidth.x = std::max(1, std::abs(ScaleLength(a.pen.lopnWidth.x, std::fabs(ScaleX()))));
    a.pen.lopnWidth.y = 0;
    a.brush = s.brush->logBrush;
    a.textColor = s.textColor;
    a.bkColor = s.bkColor;
    a.bkMode = s.bkMode;
    a.rop2 = s.rop2;
    a.polyFillMode = s.polyFillMode;
    a.hasClip = s.hasClip;
    a.clip = s.clip;
    return a;
}

CRect CDeviceHandle::VisibleBox() const
{
    RECT vis{};
    // A device that cannot name its visible area counts as showing nothing. Otherwise the area is
    // cut by the clip, which is already kept in device units, and an empty result is reduced to
    // the zero rectangle.
    if (!m_device->DoGetVisibleRect(&vis))
        return CRect();
    CRect box = Normalized(vis);
    if (m_state.hasClip)
        box.IntersectRect(box, m_state.clip);
    if (box.IsRectEmpty())
        box.SetRectEmpty();
    return box;
}

CSize CDeviceHandle::MeasureText(const CString& text) const
{
    return m_device->DoMeasureText(text, DeviceFont());
}

void CDeviceHandle::TextMetrics(TEXTMETRIC* tm) const
{
    *tm = TEXTMETRIC{};
    m_device->DoGetTextMetrics(DeviceFont(), tm);
}

int CDeviceHandle::SaveState()
{
    // The stored copy shares ownership of the selected pen, brush and font data, so these outlive
    // a later selection. The answer is the new depth of the stack, which serves as a level number
    // starting at 1.
    m_saved.push_back(m_state);
    return int(m_saved.size());
}

BOOL CDeviceHandle::RestoreState(int saved)
{
    const int count = int(m_saved.size());
    // Negative values count back from the newest level: with three saved states, -1 gives level 3
    // and -3 gives level 1. Zero and levels outside the stack fail without touching the state.
    if (saved < 0)
        saved = count + 1 + saved;
    if (saved < 1 || saved > count)
        return FALSE;
    // The state is copied out before the stack is cut, since the cut destroys that entry.
    // Restoring level 2 of 3 discards levels 2 and 3.
    m_state = m_saved[size_t(saved - 1)];
    m_saved.resize(size_t(saved - 1));
    return TRUE;
}

CGdiObject* CDeviceHandle::ObjectFor(const std::shared_ptr<CGdiData>& data)
{
    if (!data)
        return nullptr;
    // Data that still has an owner leads back to that very object. Otherwise an object is made
    // around the data and kept in m_standIns, so the caller borrows the pointer and must not
    // delete it.
    if (data->owner)
        return data->owner;
    m_standIns.push_back(CGdiObject::MakeStandIn(data));
    return m_standIns.back().get();
}

// ---------------------------------------------------------------------------
// CDC: handles

CDC::~CDC()
{
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
}

void CDC::CreateDeviceHandle()
{
    // The new handle belongs to this CDC and is used for both output and attributes. A second call
    // destroys the previous handle, so no other CDC may still be attached to it.
    m_ownHandle = std::make_unique<CDeviceHandle>(this);
    m_hDC = m_hAttribDC = m_ownHandle.get();
}

BOOL CDC::Attach(HDC hDC)
{
    if (hDC == nullptr)
        return FALSE;
    // The handle is borrowed: Attach takes no ownership, so the device that owns it must outlive
    // this use. A null handle is refused and the current handles stay.
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    // Both handles are let go but only the output one is returned, so a separate attribute handle
    // must be known to the caller by other means. A handle owned through m_ownHandle stays alive.
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

int CDC::GetDeviceCaps(int index) const
{
    return m_hAttribDC ? m_hAttribDC->Device()->DoGetDeviceCaps(index) : 0;
}

// Runs f on the output handle and, when different, on the attribute handle;
// answers f's result on the attribute handle (the output one without it).
template <class F> static auto ForBoth(HDC out, HDC attrib, F f) -> decltype(f(*out))
{
    decltype(f(*out)) result{};
    // When both handles are the same, f runs once; a second run would apply a relative move twice
    // or save the state twice. The attribute handle runs last so that its result is the one
    // returned. Without handles the result is the value-initialised one.
    if (out && out != attrib)
        result = f(*out);
    if (attrib)
        result = f(*attrib);
    return result;
}

// ---------------------------------------------------------------------------
// CDC: mapping

int CDC::SetMapMode(int mode)
{
    return ForBoth(m_hDC, m_hAttribDC, [mode](CDeviceHandle& h) { return h.SetMapMode(mode); });
}

int CDC::GetMapMode() const
{
    return m_hAttribDC ? m_hAttribDC->GetState().mapMode : 0;
}

namespace {
using State = CDeviceHandle::State;

// Moves an origin (viewport or window) to (x, y), or by (x, y) when
// relative, on both handles; answers the previous origin.
CPoint MoveOrigin(HDC out, HDC attrib, POINT State::*origin, int x, int y, bool relative)
{
    return ForBoth(out, attrib, [=](CDeviceHandle& h) {
        // A relative move starts from each handle's own origin, so two handles whose origins
        // differ keep their distance.
        POINT& o = h.GetState().*origin;
        const CPoint previous(o);
        o = relative ? POINT{o.x + x, o.y + y} : POINT{x, y};
        return previous;
    });
}

// Scales an extent by xNum/xDenom and yNum/yDenom through its setter, so
// the mode's rules on extents apply; answers the previous extent.
CSize ScaleExtent(HDC out, HDC attrib, SIZE State::*extent, CSize (CDeviceHandle::*set)(int, int), int xNum,
                  int xDenom, int yNum, int yDenom)
{
    return ForBoth(out, attrib, [=](CDeviceHandle& h) {
        const SIZE e = h.GetState().*extent;
        // A zero denominator leaves the extents alone. Otherwise the product is formed in 64 bits
        // before dividing, so 10 * 3 / 2 gives 15, and fractions are cut off. If either axis comes
        // out as 0, the setter refuses the whole change.
        if (xDenom == 0 || yDenom == 0)
            return CSize(e);
        (h.*set)(int(LONGLONG(e.cx) * xNum / xDenom), int(LONGLONG(e.cy) * yNum / yDenom));
        return CSize(e);
    });
}
} // namespace

CPoint CDC::GetViewportOrg() const
{
    return m_hAttribDC ? CPoint(m_hAttribDC->GetState().viewportOrg) : CPoint();
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    return MoveOrigin(m_hDC, m_hAttribDC, &State::viewportOrg, x, y, false);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return MoveOrigin(m_hDC, m_hAttribDC, &State::viewportOrg, dx, dy, true);
}

CSize CDC::GetViewportExt() const
{
    return m_hAttribDC ? CSize(m_hAttribDC->GetState().viewportExt) : CSize();
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    return ForBoth(m_hDC, m_hAttribDC, [cx, cy](CDeviceHandle& h) { return h.SetViewportExt(cx, cy); });
}

CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    return ScaleExtent(m_hDC, m_hAttribDC, &State::viewportExt, &CDeviceHandle::SetViewportExt, xNum, xDenom, yNum,
                       yDenom);
}

CPoint CDC::GetWindowOrg() const
{
    return m_hAttribDC ? CPoint(m_hAttribDC->GetState().windowOrg) : CPoint();
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return MoveOrigin(m_hDC, m_hAttribDC, &State::windowOrg, x, y, false);
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    return MoveOrigin(m_hDC, m_hAttribDC, &State::windowOrg, dx, dy, true);
}

CSize CDC::GetWindowExt() const
{
    return m_hAttribDC ? CSize(m_hAttribDC->GetState().windowExt) : CSize();
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    return ForBoth(m_hDC, m_hAttribDC, [cx, cy](CDeviceHandle& h) { return h.SetWindowExt(cx, cy); });
}

CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    return ScaleExtent(m_hDC, m_hAttribDC, &State::windowExt, &CDeviceHandle::SetWindowExt, xNum, xDenom, yNum,
                       yDenom);
}

void CDC::LPtoDP(POINT* pts, int count) const
{
    if (!m_hAttribDC || !pts)
        return;
    for (int i = 0; i < count; ++i)
        pts[i] = m_hAttribDC->ToDevice(pts[i]);
}

void CDC::LPtoDP(RECT* rect) const
{
    // A RECT is laid out as two points, left/top and right/bottom, and each is mapped by itself.
    // The result is not normalised: where the y axis points up, top can end up greater than
    // bottom.
    if (rect)
        LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::LPtoDP(SIZE* size) const
{
    if (!m_hAttribDC || !size)
        return;
    // A size has no position, so the origins play no part, and the extents are used without their
    // signs so that a positive size stays positive on a mirrored axis.
    const auto& s = m_hAttribDC->GetState();
    size->cx = MulDiv(size->cx, std::abs(s.viewportExt.cx), std::abs(s.windowExt.cx));
    size->cy = MulDiv(size->cy, std::abs(s.viewportExt.cy), std::abs(s.windowExt.cy));
}

void CDC::DPtoLP(POINT* pts, int count) const
{
    if (!m_hAttribDC || !pts)
        return;
    for (int i = 0; i < count; ++i)
        pts[i] = m_hAttribDC->ToLogical(pts[i]);
}

void CDC::DPtoLP(RECT* rect) const
{
    if (rect)
        DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!m_hAttribDC || !size)
        return;
    const auto& s = m_hAttribDC->GetState();
    size->cx = MulDiv(size->cx, std::abs(s.windowExt.cx), std::abs(s.viewportExt.cx));
    size->cy = MulDiv(size->cy, std::abs(s.windowExt.cy), std::abs(s.viewportExt.cy));
}

// ---------------------------------------------------------------------------
// CDC: clipping

int CDC::GetClipBox(RECT* rect) const
{
    if (!m_hDC)
        return ERROR;
    const CRect box = m_hDC->VisibleBox();
    if (box.IsRectEmpty()) {
        if (rect)
            *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    if (rect) {
        // The box is converted through the output handle's mapping, corner by corner, so with a
        // mirrored axis the returned top can exceed the bottom.
        const POINT tl = m_hDC->ToLogical(box.TopLeft());
        const POINT br = m_hDC->ToLogical(box.BottomRight());
        *rect = RECT{tl.x, tl.y, br.x, br.y};
    }
    return SIMPLEREGION;
}

BOOL CDC::PtVisible(int x, int y) const
{
    if (!m_hDC)
        return FALSE;
    // PtInRect leaves out the right and bottom edges, so a point exactly on them counts as not
    // visible.
    return m_hDC->VisibleBox().PtInRect(m_hDC->ToDevice(POINT{x, y})) ? TRUE : FALSE;
}

BOOL CDC::RectVisible(const RECT* rect) const
{
    if (!m_hDC || !rect)
        return FALSE;
    CRect r(m_hDC->ToDevice(POINT{rect->left, rect->top}), m_hDC->ToDevice(POINT{rect->right, rect->bottom}));
    // A mirrored axis can swap the mapped corners, and IntersectRect needs ordered rectangles to
    // find an overlap.
    r.NormalizeRect();
    CRect common;
    return common.IntersectRect(r, m_hDC->VisibleBox()) ? TRUE : FALSE;
}

int CDC::SelectClipRgn(CRgn* pRgn)
{
    return SelectClipRgn(pRgn, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* pRgn, int mode)
{
    if (!m_hDC)
        return ERROR;
    RECT box{};
    if (pRgn && pRgn->GetRgnBox(&box) == ERROR)
        return ERROR;
    // Only replacing and intersecting are supported, and a null region goes with RGN_COPY alone,
    // where it removes the clip.
    if (mode != RGN_COPY && (mode != RGN_AND || !pRgn))
        return ERROR;
    ForBoth(m_hDC, m_hAttribDC, [&](CDeviceHandle& h) {
        auto& s = h.GetState();
        // The region counts by its bounding box and is taken as device units without mapping,
        // unlike the rectangle given to IntersectClipRect. When no clip is set, RGN_AND has
        // nothing to cut and acts like RGN_COPY.
        if (!pRgn) {
            s.hasClip = FALSE;
        } else if (mode == RGN_COPY || !s.hasClip) {
            s.hasClip = TRUE;
            s.clip = box;
        } else {
            CRect c;
            c.IntersectRect(s.clip, box);
            s.clip = c;
        }
        return 0;
    });
    return m_hDC->VisibleBox().IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return ERROR;
    ForBoth(m_hDC, m_hAttribDC, [&](CDeviceHandle& h) {
        // Each handle maps the logical rectangle with its own extents and origins, so the two
        // clips can differ in device units.
        CRect r(h.ToDevice(POINT{left, top}), h.ToDevice(POINT{right, bottom}));
        r.NormalizeRect();
        auto& s = h.GetState();
        if (s.hasClip) {
            CRect c;
            c.IntersectRect(s.clip, r);
            r = c;
        }
        // hasClip stays TRUE even when the intersection is empty. An empty clip hides everything,
        // whereas hasClip FALSE would mean no limit at all.
        s.hasClip = TRUE;
        s.clip = r;
        return 0;
    });
    return m_hDC->VisibleBox().IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::IntersectClipRect(const RECT* rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

// Answers true when a path is open, which tells the drawing method that its shape has been taken
// up and must not be drawn. A rectangle is stored in device units; a call without one only marks
// the path as holding something else. The caller must have checked m_hDC first.
bool CDC::AddToPath(const RECT* rect)
{
    CDeviceHandle::Path& path = m_hDC->GetPath();
    if (!path.open)
        return false;
    if (rect)
        path.rects.push_back(*rect);
    else
        path.other = true;
    return true;
}

BOOL CDC::BeginPath()
{
    if (!m_hDC)
        return FALSE;
    // Starting over drops both an open path and a finished one that was not used.
    m_hDC->GetPath() = CDeviceHandle::Path{};
    m_hDC->GetPath().open = true;
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (!m_hDC || !m_hDC->GetPath().open)
        return FALSE;
    m_hDC->GetPath().open = false;
    m_hDC->GetPath().closed = true;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    if (!m_hDC)
        return FALSE;
    m_hDC->GetPath() = CDeviceHandle::Path{};
    return TRUE;
}

BOOL CDC::SelectClipPath(int mode)
{
    if (!m_hDC)
        return FALSE;
    CDeviceHandle::Path& path = m_hDC->GetPath();
    // Only a finished path made of exactly one rectangle can become a clip, for example BeginPath,
    // Rectangle, EndPath, then this call. A refused path is kept.
    if (!path.closed || path.other || path.rects.size() != 1 || (mode != RGN_COPY && mode != RGN_AND))
        return FALSE;
    // The rectangle is copied before the path is reset, because the reset destroys the list that
    // holds it. It needs no mapping here, since Rectangle stored it in device units.
    const RECT box = path.rects.front();
    path = CDeviceHandle::Path{};
    ForBoth(m_hDC, m_hAttribDC, [&](CDeviceHandle& h) {
        auto& s = h.GetState();
        if (mode == RGN_COPY || !s.hasClip) {
            s.hasClip = TRUE;
            s.clip = box;
        } else {
            CRect c;
            c.IntersectRect(s.clip, box);
            s.clip = c;
        }
        return 0;
    });
    return TRUE;
}

// ---------------------------------------------------------------------------
// CDC: drawing objects

namespace {

std::shared_ptr<CGdiData>* Slot(CDeviceHandle& h, CGdiData::Kind kind)
{
    auto& s = h.GetState();
    switch (kind) {
    case CGdiData::pen: return &s.pen;
    case CGdiData::brush: return &s.brush;
    case CGdiData::font: return &s.font;
    // A region has no slot, as it is turned into a clip instead; SelectObject handles it before it
    // asks for one.
    case CGdiData::region: break;
    }
    return nullptr;
}

} // namespace

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject || !pObject->Data())
        return nullptr;
    const std::shared_ptr<CGdiData> data = pObject->Data();
    if (data->kind == CGdiData::region) {
        // Selecting a region sets the clip and answers null even on success, since there is no
        // previous region object to give back.
        SelectClipRgn(static_cast<CRgn*>(pObject));
        return nullptr;
    }
    HDC answer = m_hAttribDC ? m_hAttribDC : m_hDC;
    if (!answer)
        return nullptr;
    std::shared_ptr<CGdiData> previous;
    ForBoth(m_hDC, m_hAttribDC, [&](CDeviceHandle& h) {
        std::shared_ptr<CGdiData>* slot = Slot(h, data->kind);
        // The old data is taken only from the handle that answers, and before the slot is
        // overwritten. Both handles then share the same new data.
        if (&h == answer)
            previous = *slot;
        *slot = data;
        return 0;
    });
    return answer->ObjectFor(previous);
}

template <class T> T* CDC::SelectTyped(T* pObject, CGdiData::Kind kind)
{
    // An object whose data is of another kind is refused before anything is selected, so the cast
    // below matches the class.
    if (!pObject || !pObject->Data() || pObject->Data()->kind != kind)
        return nullptr;
    // The slot of a kind only ever holds descriptions of that kind, whose
    // objects are of the matching class.
    return static_cast<T*>(SelectObject(static_cast<CGdiObject*>(pObject)));
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return SelectTyped(pPen, CGdiData::pen);
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return SelectTyped(pBrush, CGdiData::brush);
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return SelectTyped(pFont, CGdiData::font);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(CGdiObject::GetStockObject(index));
}

CPen* CDC::GetCurrentPen() const
{
    return m_hAttribDC ? static_cast<CPen*>(m_hAttribDC->ObjectFor(m_hAttribDC->GetState().pen)) : nullptr;
}

CBrush* CDC::GetCurrentBrush() const
{
    return m_hAttribDC ? static_cast<CBrush*>(m_hAttribDC->ObjectFor(m_hAttribDC->GetState().brush)) : nullptr;
}

CFont* CDC::GetCurrentFont() const
{
    return m_hAttribDC ? static_cast<CFont*>(m_hAttribDC->ObjectFor(m_hAttribDC->GetState().font)) : nullptr;
}

// ---------------------------------------------------------------------------
// CDC: colours, modes, saved states

#define CDC_STATE_ACCESSORS(Type, Get, Set, member, valid)                                            \
    Type CDC::Get() const { return m_hAttribDC ? m_hAttribDC->GetState().member : Type{}; }           \
    Type CDC::Set(Type value)                                                                         \
    {                                                                                                 \
        if (!(valid))                                                                                 \
            return Type{};                                                                            \
        return ForBoth(m_hDC, m_hAttribDC, [value](CDeviceHandle& h) {                               \
            const Type previous = h.GetState().member;                                                \
            h.GetState().member = value;                                                              \
            return previous;                                                                          \
        });                                                                                           \
    }

// In these setters the last macro argument tests the parameter named value. A rejected value
// changes nothing and answers 0, which is not a valid background mode, raster operation or fill
// mode. For colours 0 is also plain black, so it does not by itself signal a missing handle.
CDC_STATE_ACCESSORS(COLORREF, GetBkColor, SetBkColor, bkColor, true)
CDC_STATE_ACCESSORS(int, GetBkMode, SetBkMode, bkMode, value == TRANSPARENT || value == OPAQUE)
CDC_STATE_ACCESSORS(COLORREF, GetTextColor, SetTextColor, textColor, true)
CDC_STATE_ACCESSORS(UINT, GetTextAlign, SetTextAlign, textAlign, true)
CDC_STATE_ACCESSORS(int, GetROP2, SetROP2, rop2, value >= R2_BLACK && value <= R2_WHITE)
CDC_STATE_ACCESSORS(int, GetPolyFillMode, SetPolyFillMode, polyFillMode, value == ALTERNATE || value == WINDING)

#undef CDC_STATE_ACCESSORS

int CDC::SaveDC()
{
    return ForBoth(m_hDC, m_hAttribDC, [](CDeviceHandle& h) { return h.SaveState(); });
}

BOOL CDC::RestoreDC(int saved)
{
    BOOL ok = TRUE;
    if (m_hDC && m_hDC != m_hAttribDC)
        ok = m_hDC->RestoreState(saved);
    // RestoreState stands before ok in the condition so that the attribute handle is restored even
    // when the output handle has failed. ForBoth would report only the attribute handle's result.
    if (m_hAttribDC)
        ok = m_hAttribDC->RestoreState(saved) && ok;
    return (m_hDC || m_hAttribDC) ? ok : FALSE;
}

// ---------------------------------------------------------------------------
// CDC: lines and areas

CPoint CDC::GetCurrentPosition() const
{
    return m_hAttribDC ? CPoint(m_hAttribDC->GetState().position) : CPoint();
}

CPoint CDC::MoveTo(int x, int y)
{
    return ForBoth(m_hDC, m_hAttribDC, [x, y](CDeviceHandle& h) {
        const CPoint previous(h.GetState().position);
        // The position is stored in logical units, so changing the mapping between MoveTo and
        // LineTo also shifts the point where the line starts on the device.
        h.GetState().position = POINT{x, y};
        return previous;
    });
}

BOOL CDC::LineTo(int x, int y)
{
    if (!m_hDC)
        return FALSE;
    CDeviceHandle& h = *m_hDC;
    // Inside an open path the line is not drawn, but the position still advances so that later
    // calls start from the right point.
    if (AddToPath()) {
        MoveTo(x, y);
        return TRUE;
    }
    // The line must be drawn before MoveTo, which overwrites the position used here as its start.
    h.Device()->DoLine(h.ToDevice(h.GetState().position), h.ToDevice(POINT{x, y}), h.Attributes());
    MoveTo(x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* pts, int count)
{
    if (!m_hDC || !pts || count < 2)
        return FALSE;
    if (AddToPath())
        return TRUE;
    // The points are mapped in a copy because the caller's array is const and must stay in logical
    // units. The current position is neither used nor moved.
    std::vector<POINT> device(pts, pts + count);
    for (POINT& p : device)
        p = m_hDC->ToDevice(p);
    m_hDC->Device()->DoPolyline(device.data(), count, m_hDC->Attributes());
    return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* pts, const DWORD* counts, int polylines)
{
    if (!m_hDC || !pts || !counts || polylines <= 0)
        return FALSE;
    // The counts are all checked before the first line is drawn, so a bad one leaves no partial
    // output. The upper bound makes the cast to int below exact.
    for (int i = 0; i < polylines; ++i)
        if (counts[i] < 2 || counts[i] > DWORD(std::numeric_limits<int>::max()))
            return FALSE;
    for (int i = 0; i < polylines; ++i) {
        Polyline(pts, int(counts[i]));
        pts += counts[i];
    }
    return TRUE;
}

BOOL CDC::Polygon(const POINT* pts, int count)
{
    if (!m_hDC || !pts || count < 2)
        return FALSE;
    if (AddToPath())
        return TRUE;
    std::vector<POINT> device(pts, pts + count);
    for (POINT& p : device)
        p = m_hDC->ToDevice(p);
    m_hDC->Device()->DoPolygon(device.data(), count, m_hDC->Attributes());
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return FALSE;
    // Mapping comes before AddToPath because the path keeps device units, which SelectClipPath
    // later uses directly as the clip.
    CRect r(m_hDC->ToDevice(POINT{left, top}), m_hDC->ToDevice(POINT{right, bottom}));
    r.NormalizeRect();
    if (AddToPath(&r))
        return TRUE;
    m_hDC->Device()->DoRectangle(r, m_hDC->Attributes());
    return TRUE;
}

BOOL CDC::Rectangle(const RECT* rect)
{
    return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return FALSE;
    CRect r(m_hDC->ToDevice(POINT{left, top}), m_hDC->ToDevice(POINT{right, bottom}));
    r.NormalizeRect();
    // No rectangle is passed, so an ellipse marks the path as one that SelectClipPath refuses.
    if (AddToPath())
        return TRUE;
    m_hDC->Device()->DoEllipse(r, m_hDC->Attributes());
    return TRUE;
}

BOOL CDC::Ellipse(const RECT* rect)
{
    return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    if (!m_hDC || !rect)
        return;
    CRect r(m_hDC->ToDevice(POINT{rect->left, rect->top}), m_hDC->ToDevice(POINT{rect->right, rect->bottom}));
    r.NormalizeRect();
    // The fill goes straight to the device even while a path is open; it is not recorded. The same
    // holds for FillRect and FrameRect.
    m_hDC->Device()->DoFillRect(r, colour, m_hDC->Attributes());
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, colour);
}

void CDC::FillRect(const RECT* rect, CBrush* pBrush)
{
    if (!pBrush || !pBrush->Data() || pBrush->Data()->kind != CGdiData::brush)
        return;
    const LOGBRUSH& lb = pBrush->Data()->logBrush;
    // Only solid brushes paint; with another style the call draws nothing.
    if (lb.lbStyle == BS_SOLID)
        FillSolidRect(rect, lb.lbColor);
}

void CDC::FrameRect(const RECT* rect, CBrush* pBrush)
{
    if (!m_hDC || !rect || !pBrush || !pBrush->Data() || pBrush->Data()->kind != CGdiData::brush)
        return;
    const LOGBRUSH& lb = pBrush->Data()->logBrush;
    if (lb.lbStyle != BS_SOLID)
        return;
    CRect r(m_hDC->ToDevice(POINT{rect->left, rect->top}), m_hDC->ToDevice(POINT{rect->right, rect->bottom}));
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return;
    // The frame is one logical unit thick, rounded to device units and at least 1: a scale of 2.4
    // gives 2, and 0.3 gives 1.
    const int tx = std::max(1, std::abs(RoundHalfAway(m_hDC->ScaleX())));
    const int ty = std::max(1, std::abs(RoundHalfAway(m_hDC->ScaleY())));
    const CDrawAttributes a = m_hDC->Attributes();
    CDC* dev = m_hDC->Device();
    // When opposite edges would touch or overlap, the frame has no interior left and the whole
    // rectangle is filled at once.
    if (r.Width() <= 2 * tx || r.Height() <= 2 * ty) {
        dev->DoFillRect(r, lb.lbColor, a);
        return;
    }
    dev->DoFillRect(CRect(r.left, r.top, r.right, r.top + ty), lb.lbColor, a);
    dev->DoFillRect(CRect(r.left, r.bottom - ty, r.right, r.bottom), lb.lbColor, a);
    // The side strips leave out the rows already covered by the top and bottom strips, so no pixel
    // is painted twice. For a frame 8 high and 1 thick they run from row 1 up to, but not
    // including, row 7.
    dev->DoFillRect(CRect(r.left, r.top + ty, r.left + tx, r.bottom - ty), lb.lbColor, a);
    dev->DoFillRect(CRect(r.right - tx, r.top + ty, r.right, r.bottom - ty), lb.lbColor, a);
}

// ---------------------------------------------------------------------------
// CDC: text

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    return TextOutImpl(x, y, 0, nullptr, text, count);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count)
{
    // A plain cast of a larger count could turn negative, and TextOutImpl would then refuse the
    // call.
    const int n = count > UINT(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(count);
    return TextOutImpl(x, y, options, rect, text, n);
}

BOOL CDC::TextOutImpl(int x, int y, UINT options, const RECT* rect, const char* text, int count)
{
    if (!m_hDC || count < 0 || (count > 0 && !text))
        return FALSE;
    if (AddToPath())
        return TRUE;
    options &= (ETO_OPAQUE | ETO_CLIPPED);
    // Opaque filling and clipping both need the rectangle, so without one neither option applies.
    if (!rect)
        options = 0;
    // Empty text ends here unless an opaque background is wanted, since that rectangle is painted
    // even without characters.
    if (count == 0 && !(options & ETO_OPAQUE))
        return TRUE;
    CDeviceHandle& h = *m_hDC;
    CDC* dev = h.Device();
    const CString str(text, SafeLength(text, count));
    const LOGFONT font = h.DeviceFont();
    const CSize extent = h.MeasureText(str);
    TEXTMETRIC tm{};
    h.TextMetrics(&tm);

    const UINT align = h.GetState().textAlign;
    // Offsets and sums in 64 bits: an anchor near the int range's end or a
    // damaged font size must not overflow; the box corner is clamped.
    std::int64_t along = 0; // offset of the box's left edge along the text direction
    // The horizontal alignment is a field of two bits and TA_CENTER includes the bit of TA_RIGHT,
    // so the whole field is masked and compared instead of testing single bits. The vertical field
    // with TA_BASELINE works the same way. An extent of 101 centred gives an offset of -50.
    switch (align & TA_CENTER) {
    case TA_RIGHT: along = -std::int64_t(extent.cx); break;
    case TA_CENTER: along = -(std::int64_t(extent.cx) / 2); break;
    default: break;
    }
    std::int64_t down = 0; // offset of the box's top edge across it
    switch (align & TA_BASELINE) {
    case TA_BASELINE: down = -std::int64_t(tm.tmAscent); break;
    case TA_BOTTOM: down = -std::int64_t(tm.tmHeight); break;
    default: break;
    }
    const POINT ref = h.ToDevice(POINT{x, y});
    POINT topLeft{ClampToInt(ref.x + along), ClampToInt(ref.y + down)};
    // Escapement is in tenths of a degree, so multiples of 3600 are unrotated and keep the exact
    // integer corner computed above.
    if (font.lfEscapement % 3600 != 0) {
        // Text runs along (cos a, -sin a) on the device (y down); the side
        // below the text lies along (sin a, cos a).
        const double a = font.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0;
        // At 900, a quarter turn, right-aligned text 100 wide has along = -100; with down = 0 the
        // corner lands at ref.x, ref.y + 100. The text runs up from there and ends at the
        // reference point.
        topLeft.x = RoundHalfAway(ref.x + along * std::cos(a) + down * std::sin(a));
        topLeft.y = RoundHalfAway(ref.y - along * std::sin(a) + down * std::cos(a));
    }
    CRect box;
    if (options) {
        box = CRect(h.ToDevice(POINT{rect->left, rect->top}), h.ToDevice(POINT{rect->right, rect->bottom}));
        box.NormalizeRect();
    }
    dev->DoText(topLeft, str, font, options, options ? &box : nullptr, h.Attributes());
    return TRUE;
}

namespace {

CSize ExtentToLogical(const CDeviceHandle& h, CSize device)
{
    // Magnitudes keep the extent positive on a mirrored axis: 30 device units at a scale of 1.5 or
    // -1.5 give 20.
    return CSize(RoundHalfAway(device.cx / std::fabs(h.ScaleX())), RoundHalfAway(device.cy / std::fabs(h.ScaleY())));
}

BOOL MetricsToLogical(CDeviceHandle* h, TEXTMETRIC* tm)
{
    if (!h || !tm)
        return FALSE;
    // The device measures the font already scaled to device units, so its answer has to be divided
    // back. Heights use the y scale and widths the x scale, as the two can differ; the remaining
    // fields stay as the device gave them.
    h->TextMetrics(tm);
    const double sx = std::fabs(h->ScaleX()), sy = std::fabs(h->ScaleY());
    for (LONG* v : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading, &tm->tmExternalLeading})
        *v = RoundHalfAway(*v / sy);
    for (LONG* v : {&tm->tmAveCharWidth, &tm->tmMaxCharWidth, &tm->tmOverhang})
        *v = RoundHalfAway(*v / sx);
    return TRUE;
}

} // namespace

CSize CDC::GetTextExtent(const char* text, int count) const
{
    if (!m_hAttribDC)
        return CSize();
    const CString str(text, SafeLength(text, count));
    // Measures with the attribute handle's font and mapping, while GetOutputTextExtent uses the
    // output handle's; the results can differ when the two handles belong to different devices.
    return ExtentToLogical(*m_hAttribDC, m_hAttribDC->MeasureText(str));
}

CSize CDC::GetOutputTextExtent(const char* text, int count) const
{
    if (!m_hDC)
        return CSize();
    const CString str(text, SafeLength(text, count));
    return ExtentToLogical(*m_hDC, m_hDC->MeasureText(str));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    return MetricsToLogical(m_hAttribDC, tm);
}

BOOL CDC::GetOutputTextMetrics(TEXTMETRIC* tm) const
{
    return MetricsToLogical(m_hDC, tm);
}

int CDC::Escape(int escape, int /*inCount*/, const char* /*inData*/, void* outData)
{
    if (!m_hDC || !outData || (escape != GETPHYSPAGESIZE && escape != GETPRINTINGOFFSET))
        return 0;
    CDC* dev = m_hDC->Device();
    // A device without a physical page width has no page to describe, so the call answers 0 and
    // leaves outData untouched. Otherwise outData must have room for a POINT.
    if (dev->DoGetDeviceCaps(PHYSICALWIDTH) <= 0)
        return 0;
    POINT p{};
    if (escape == GETPHYSPAGESIZE)
        p = POINT{dev->DoGetDeviceCaps(PHYSICALWIDTH), dev->DoGetDeviceCaps(PHYSICALHEIGHT)};
    else
        p = POINT{dev->DoGetDeviceCaps(PHYSICALOFFSETX), dev->DoGetDeviceCaps(PHYSICALOFFSETY)};
    std::memcpy(outData, &p, sizeof p);
    return 1;
}

// ---------------------------------------------------------------------------
// Primitives of a device without output (a context that only borrows handles
// never has its own primitives called).

void CDC::DoLine(POINT, POINT, const CDrawAttributes&) {}
void CDC::DoPolyline(const POINT*, int, const CDrawAttributes&) {}
void CDC::DoPolygon(const POINT*, int, const CDrawAttributes&) {}
void CDC::DoRectangle(const RECT&, const CDrawAttributes&) {}
void CDC::DoEllipse(const RECT&, const CDrawAttributes&) {}
void CDC::DoFillRect(const RECT&, COLORREF, const CDrawAttributes&) {}
void CDC::DoText(POINT, const CString&, const LOGFONT&, UINT, const RECT*, const CDrawAttributes&) {}

CSize CDC::DoMeasureText(const CString&, const LOGFONT&)
{
    // An empty extent makes the horizontal alignment offsets in TextOutImpl zero.
    return CSize();
}

void CDC::DoGetTextMetrics(const LOGFONT&, TEXTMETRIC* tm)
{
    if (tm)
        *tm = TEXTMETRIC{};
}

int CDC::DoGetDeviceCaps(int)
{
    // The callers cope with 0: SetMapMode takes it as 1, FixIsotropic as 96 dpi, and Escape as a
    // device without a page.
    return 0;
}

BOOL CDC::DoGetVisibleRect(RECT* rect)
{
    // Takes the whole surface from the reported resolution as visible. With the default
    // capabilities of 0 that area is empty, so GetClipBox answers NULLREGION.
    if (!rect)
        return FALSE;
    *rect = RECT{0, 0, DoGetDeviceCaps(HORZRES), DoGetDeviceCaps(VERTRES)};
    return TRUE;
}
