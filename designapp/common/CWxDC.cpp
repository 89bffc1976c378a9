/*
 * Carries out the drawing and measuring calls of a GDI-style device context on a wxDC. Each
 * drawing method gets its pen, brush, clip and modes with the call, sets them on the wxDC anew and
 * draws, so little depends on what an earlier call left there. A CClip on the stack limits the
 * output for the length of one call. Fonts go through ToWxFont for drawing as well as measuring,
 * so measured sizes fit the drawn text.
 */
#include "designapp/common/CWxDC.h"

#include "designapp/common/LogFontChoice.h"

#include <wx/dc.h>
#include <wx/font.h>

#include <cstring>
#include <optional>
#include <vector>

namespace brontal {

namespace {

wxColour ToColour(COLORREF c)
{
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

wxPen ToPen(const LOGPEN& lp)
{
    if (lp.lopnStyle == UINT(PS_NULL))
        return *wxTRANSPARENT_PEN;
    wxPenStyle style = wxPENSTYLE_SOLID;
    switch (int(lp.lopnStyle)) {
    case PS_DASH: style = wxPENSTYLE_SHORT_DASH; break;
    case PS_DOT: style = wxPENSTYLE_DOT; break;
    case PS_DASHDOT:
    // The pen styles used here have no dash-dot-dot, so it is drawn as dash-dot. Styles not listed
    // stay solid.
    case PS_DASHDOTDOT: style = wxPENSTYLE_DOT_DASH; break;
    default: break;
    }
    // Widths of 0 and 1 both give a one-unit line; 3 stays 3.
    wxPen pen(ToColour(lp.lopnColor), lp.lopnWidth.x > 1 ? int(lp.lopnWidth.x) : 1, style);
    // The default round cap would lengthen wide lines and dashes by half the width at each end.
    pen.SetCap(wxCAP_BUTT);
    return pen;
}

wxBrush ToBrush(const LOGBRUSH& lb)
{
    // Every other brush style, hatches included, becomes a solid fill in lbColor.
    if (lb.lbStyle == BS_NULL)
        return *wxTRANSPARENT_BRUSH;
    return wxBrush(ToColour(lb.lbColor));
}

// Clips the wxDC to the attributes' clip rectangle while it lives.
class CClip {
public:
    CClip(wxDC& dc, const CDrawAttributes& attrs, const RECT* pExtra = nullptr) : m_dc(dc)
    {
        std::optional<wxRect> box;
        // RECT excludes its right and bottom edge, while this wxRect constructor includes both
        // points. Left 10 and right 20 become the points 10 and 19, which is a width of 10.
        if (attrs.hasClip)
            box = wxRect(wxPoint(attrs.clip.left, attrs.clip.top),
                         wxPoint(attrs.clip.right - 1, attrs.clip.bottom - 1));
        if (pExtra) {
            wxRect extra(wxPoint(pExtra->left, pExtra->top), wxPoint(pExtra->right - 1, pExtra->bottom - 1));
            // With both rectangles given, only their overlap may be drawn on.
            box = box ? box->Intersect(extra) : extra;
        }
        if (box) {
            m_bClipped = true;
            // Rectangles that do not overlap set no region; the caller must ask Empty and draw
            // nothing.
            if (box->IsEmpty())
                m_bEmpty = true;
            else
                m_dc.SetClippingRegion(*box);
        }
    }
    ~CClip()
    {
        // This removes all clipping from the wxDC, not just this object's, so two CClip objects on
        // one wxDC must not overlap in time.
        if (m_bClipped && !m_bEmpty)
            m_dc.DestroyClippingRegion();
    }
    bool Empty() const { return m_bEmpty; }

private:
    wxDC& m_dc;
    bool m_bClipped = false;
    bool m_bEmpty = false;
};

std::vector<wxPoint> ToPoints(const POINT* pts, int count)
{
    std::vector<wxPoint> points;
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        points.emplace_back(pts[i].x, pts[i].y);
    return points;
}

// R2_NOP is the one raster mode honoured; the others draw as a plain copy. Filled rectangles and
// text do not ask for it.
bool Invisible(const CDrawAttributes& attrs)
{
    return attrs.rop2 == R2_NOP;
}

} // namespace

// A wxDC cannot be copied, so the one passed in must outlive this object.
CWxDC::CWxDC(wxDC& dc, bool bPrinter) : m_dc(dc), m_bPrinter(bPrinter)
{
    m_bPrinting = bPrinter ? TRUE : FALSE;
    CreateDeviceHandle();
}

CWxDC::~CWxDC() = default;

void CWxDC::DoLine(POINT from, POINT to, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || Invisible(attrs) || attrs.pen.lopnStyle == UINT(PS_NULL))
        return;
    m_dc.SetPen(ToPen(attrs.pen));
    m_dc.DrawLine(from.x, from.y, to.x, to.y);
}

void CWxDC::DoPolyline(const POINT* pts, int count, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    // Tested before the points are converted, as a line needs two of them.
    if (clip.Empty() || Invisible(attrs) || count < 2 || attrs.pen.lopnStyle == UINT(PS_NULL))
        return;
    m_dc.SetPen(ToPen(attrs.pen));
    const std::vector<wxPoint> points = ToPoints(pts, count);
    m_dc.DrawLines(int(points.size()), points.data());
}

void CWxDC::DoPolygon(const POINT* pts, int count, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || Invisible(attrs) || count < 2)
        return;
    m_dc.SetPen(ToPen(attrs.pen));
    m_dc.SetBrush(ToBrush(attrs.brush));
    const std::vector<wxPoint> points = ToPoints(pts, count);
    // The modes differ where an outline crosses itself: the middle of a five-pointed star is
    // filled under the winding rule and left open under odd-even.
    m_dc.DrawPolygon(int(points.size()), points.data(), 0, 0,
                     attrs.polyFillMode == WINDING ? wxWINDING_RULE : wxODDEVEN_RULE);
}

void CWxDC::DoRectangle(const RECT& rect, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || Invisible(attrs))
        return;
    m_dc.SetPen(ToPen(attrs.pen));
    m_dc.SetBrush(ToBrush(attrs.brush));
    // Left 10 and right 30 give a width of 20, so the outline stays inside the excluded right and
    // bottom edge.
    m_dc.DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CWxDC::DoEllipse(const RECT& rect, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || Invisible(attrs))
        return;
    m_dc.SetPen(ToPen(attrs.pen));
    m_dc.SetBrush(ToBrush(attrs.brush));
    m_dc.DrawEllipse(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CWxDC::DoFillRect(const RECT& rect, COLORREF colour, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Without a pen the fill has no outline in another colour.
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(ToColour(colour)));
    m_dc.DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CWxDC::DoText(POINT topLeft, const CString& text, const LOGFONT& font, UINT options,
                   const RECT* pRect, const CDrawAttributes& attrs)
{
    // The background is filled before the text's own clip exists, because the CClip inside
    // DoFillRect would take that clip away when it ends.
    if ((options & ETO_OPAQUE) && pRect)
        DoFillRect(*pRect, attrs.bkColor, attrs);
    CClip clip(m_dc, attrs, (options & ETO_CLIPPED) ? pRect : nullptr);
    if (clip.Empty() || text.IsEmpty())
        return;
    m_dc.SetFont(ToWxFont(font));
    m_dc.SetTextForeground(ToColour(attrs.textColor));
    m_dc.SetTextBackground(ToColour(attrs.bkColor));
    m_dc.SetBackgroundMode(attrs.bkMode == OPAQUE ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
    const wxString s = wxString::FromUTF8(text.GetString(), size_t(text.GetLength()));
    // lfEscapement counts tenths of a degree: 900 is drawn at 90.0 degrees, while 3600 is a full
    // turn and takes the plain path.
    if (font.lfEscapement % 3600 != 0)
        m_dc.DrawRotatedText(s, topLeft.x, topLeft.y, font.lfEscapement / 10.0);
    else
        m_dc.DrawText(s, topLeft.x, topLeft.y);
    // Text backgrounds are switched off again so that a solid one does not carry over into later
    // drawing.
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

CSize CWxDC::DoMeasureText(const CString& text, const LOGFONT& font)
{
    wxCoord w = 0, h = 0;
    const wxFont wxfont = ToWxFont(font);
    // The font is passed along with the call, so the wxDC's current font stays as it was.
    m_dc.GetTextExtent(wxString::FromUTF8(text.GetString(), size_t(text.GetLength())), &w, &h,
                       nullptr, nullptr, &wxfont);
    return CSize(w, h);
}

void CWxDC::DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm)
{
    if (!tm)
        return;
    *tm = TEXTMETRIC{};
    const wxFont previous = m_dc.GetFont();
    // GetFontMetrics reads only the current font, so the font is swapped in and the previous one
    // put back, if there was a valid one.
    m_dc.SetFont(ToWxFont(font));
    const wxFontMetrics fm = m_dc.GetFontMetrics();
    wxCoord wideWidth = 0, wideHeight = 0;
    m_dc.GetTextExtent("W", &wideWidth, &wideHeight);
    if (previous.IsOk())
        m_dc.SetFont(previous);
    tm->tmHeight = fm.height;
    tm->tmAscent = fm.ascent;
    tm->tmDescent = fm.descent;
    tm->tmInternalLeading = fm.internalLeading;
    tm->tmExternalLeading = fm.externalLeading;
    tm->tmAveCharWidth = fm.averageWidth;
    // The width of "W" serves as the widest character, but never less than the average: 13 against
    // an average of 7 gives 13.
    tm->tmMaxCharWidth = std::max<LONG>(wideWidth, fm.averageWidth);
    SetTextMetricFontFields(*tm, font);
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = m_dc.GetPPI().y;
}

int CWxDC::DoGetDeviceCaps(int index)
{
    switch (index) {
    case TECHNOLOGY: return m_bPrinter ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE: return m_dc.GetSizeMM().x;
    case VERTSIZE: return m_dc.GetSizeMM().y;
    case HORZRES: return m_dc.GetSize().x;
    case VERTRES: return m_dc.GetSize().y;
    case BITSPIXEL: return m_dc.GetDepth() > 0 ? m_dc.GetDepth() : 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    // 96 replaces a missing resolution, which matters because ScaleFontToDevice divides by the
    // source device's value. From 96 to 600, a height of 24 becomes 150.
    case LOGPIXELSX: return m_dc.GetPPI().x > 0 ? m_dc.GetPPI().x : 96;
    case LOGPIXELSY: return m_dc.GetPPI().y > 0 ? m_dc.GetPPI().y : 96;
    case PHYSICALWIDTH: return m_bPrinter ? m_dc.GetSize().x : 0;
    case PHYSICALHEIGHT: return m_bPrinter ? m_dc.GetSize().y : 0;
    default: return 0;
    }
}

BOOL CWxDC::DoGetVisibleRect(RECT* rect)
{
    if (!rect)
        return FALSE;
    wxCoord x = 0, y = 0, w = 0, h = 0;
    m_dc.GetClippingBox(&x, &y, &w, &h);
    // An empty clipping box is taken as no clip, and the whole surface is reported instead.
    if (w <= 0 || h <= 0) {
        const wxSize size = m_dc.GetSize();
        x = 0;
        y = 0;
        w = size.x;
        h = size.y;
    }
    *rect = RECT{x, y, x + w, y + h};
    // FALSE means that the surface itself has no area; the rectangle is filled in even then.
    return w > 0 && h > 0 ? TRUE : FALSE;
}

} // namespace brontal
