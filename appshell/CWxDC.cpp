/*
 * Carries out GDI-style drawing, text measuring and device queries on a wxDC. Each drawing method
 * clips for the length of its call, returns early when nothing would show, and sets the pen, brush
 * or font it needs from its arguments, not from what an earlier call left in the wxDC.
 * SetPageDevice replaces the wxDC's own size and resolution in the device queries and works out
 * the thinnest pen. It reads the user scale at that moment, so it has to be called again after the
 * scale changes.
 */
#include "appshell/CWxDC.h"

#include "appshell/LogFontChoice.h"

#include <wx/dc.h>
#include <wx/font.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

namespace brontal {

namespace {

// A device that reports no resolution is taken for a screen.
constexpr int kDefaultPpi = 96;

wxColour ToColour(COLORREF c)
{
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

// minWidth: the width of one device pixel in the wxDC's logical units
// (more than 1 on a scaled print preview), the thinnest line drawn.
wxPen ToPen(const LOGPEN& lp, int minWidth)
{
    if (lp.lopnStyle == UINT(PS_NULL))
        return *wxTRANSPARENT_PEN;
    wxPenStyle style = wxPENSTYLE_SOLID;
    switch (int(lp.lopnStyle)) {
    case PS_DASH: style = wxPENSTYLE_SHORT_DASH; break;
    case PS_DOT: style = wxPENSTYLE_DOT; break;
    case PS_DASHDOT:
    case PS_DASHDOTDOT: style = wxPENSTYLE_DOT_DASH; break;
    default: break;
    }
    // A width of 0 or less than one device pixel is raised to the minimum: with minWidth 4 a pen
    // of width 1 is drawn 4 wide. Butt caps keep thick lines from reaching beyond their end
    // points.
    wxPen pen(ToColour(lp.lopnColor), std::max(int(lp.lopnWidth.x), minWidth), style);
    pen.SetCap(wxCAP_BUTT);
    return pen;
}

wxBrush ToBrush(const LOGBRUSH& lb)
{
    if (lb.lbStyle == BS_NULL)
        return *wxTRANSPARENT_BRUSH;
    return wxBrush(ToColour(lb.lbColor));
}

// Clips the wxDC to the attributes' clip rectangle while it lives.
class CClip {
public:
    // RECT excludes its right and bottom edges, while a wxRect made from two corner points
    // includes both, hence the -1: 10 to 20 becomes the pixels 10 to 19, width 10. With both an
    // attribute clip and an extra one, the overlap counts.
    CClip(wxDC& dc, const CDrawAttributes& attrs, const RECT* pExtra = nullptr) : m_dc(dc)
    {
        std::optional<wxRect> box;
        if (attrs.hasClip)
            box = wxRect(wxPoint(attrs.clip.left, attrs.clip.top),
                         wxPoint(attrs.clip.right - 1, attrs.clip.bottom - 1));
        if (pExtra) {
            wxRect extra(wxPoint(pExtra->left, pExtra->top), wxPoint(pExtra->right - 1, pExtra->bottom - 1));
            box = box ? box->Intersect(extra) : extra;
        }
        if (box) {
            m_bClipped = true;
            // An empty box is never set on the wxDC; it is only recorded, and callers must ask
            // Empty() and draw nothing.
            if (box->IsEmpty())
                m_bEmpty = true;
            else
                m_dc.SetClippingRegion(*box);
        }
    }
    ~CClip()
    {
        // This call removes the wxDC's whole clipping region, not just the part set here, so two
        // CClip objects must not be alive on one wxDC at the same time.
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
    // Both callers have refused counts below 2, so the cast never sees a negative number.
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        points.emplace_back(pts[i].x, pts[i].y);
    return points;
}

bool Invisible(const CDrawAttributes& attrs)
{
    // R2_NOP leaves the target as it is, so the shape methods can skip drawing.
    return attrs.rop2 == R2_NOP;
}

} // namespace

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
    m_dc.SetPen(ToPen(attrs.pen, m_minPenWidth));
    m_dc.DrawLine(from.x, from.y, to.x, to.y);
}

void CWxDC::DoPolyline(const POINT* pts, int count, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || Invisible(attrs) || count < 2 || attrs.pen.lopnStyle == UINT(PS_NULL))
        return;
    m_dc.SetPen(ToPen(attrs.pen, m_minPenWidth));
    const std::vector<wxPoint> points = ToPoints(pts, count);
    m_dc.DrawLines(int(points.size()), points.data());
}

void CWxDC::DoPolygon(const POINT* pts, int count, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || Invisible(attrs) || count < 2)
        return;
    m_dc.SetPen(ToPen(attrs.pen, m_minPenWidth));
    m_dc.SetBrush(ToBrush(attrs.brush));
    const std::vector<wxPoint> points = ToPoints(pts, count);
    // The polygon is closed by wxDC itself, so the points need not repeat the first one. The fill
    // mode decides whether areas enclosed twice are filled.
    m_dc.DrawPolygon(int(points.size()), points.data(), 0, 0,
                     attrs.polyFillMode == WINDING ? wxWINDING_RULE : wxODDEVEN_RULE);
}

void CWxDC::DoRectangle(const RECT& rect, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || Invisible(attrs))
        return;
    m_dc.SetPen(ToPen(attrs.pen, m_minPenWidth));
    m_dc.SetBrush(ToBrush(attrs.brush));
    m_dc.DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CWxDC::DoEllipse(const RECT& rect, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    if (clip.Empty() || Invisible(attrs))
        return;
    m_dc.SetPen(ToPen(attrs.pen, m_minPenWidth));
    m_dc.SetBrush(ToBrush(attrs.brush));
    m_dc.DrawEllipse(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CWxDC::DoFillRect(const RECT& rect, COLORREF colour, const CDrawAttributes& attrs)
{
    CClip clip(m_dc, attrs);
    // An empty or inverted rectangle fills nothing. The transparent pen below keeps an outline
    // from being drawn around the fill.
    if (clip.Empty() || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(ToColour(colour)));
    m_dc.DrawRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CWxDC::DoText(POINT topLeft, const CString& text, const LOGFONT& font, UINT options,
                   const RECT* pRect, const CDrawAttributes& attrs)
{
    // The fill has a clip of its own, which ends before the one below is made. Made the other way
    // round, its destructor would remove the clipping that the text still needs. The fill also
    // happens for an empty text.
    if ((options & ETO_OPAQUE) && pRect)
        DoFillRect(*pRect, attrs.bkColor, attrs);
    CClip clip(m_dc, attrs, (options & ETO_CLIPPED) ? pRect : nullptr);
    if (clip.Empty() || text.IsEmpty())
        return;
    const wxFont wxfont = ToWxFont(font);
    const wxString s = wxString::FromUTF8(text.GetString(), size_t(text.GetLength()));
    m_dc.SetFont(wxfont);
    // The escapement is in tenths of a degree, so 3600 is a full turn and the text counts as
    // upright.
    const bool rotated = font.lfEscapement % 3600 != 0;
    if (attrs.bkMode == OPAQUE) {
        // The text's cell in the background colour, filled here on every
        // device: the toolkit's own text background moves the current point
        // of some devices (the GTK printer), which then draw the text at the
        // page's origin.
        wxCoord w = 0, h = 0;
        m_dc.GetTextExtent(s, &w, &h);
        const double a = rotated ? font.lfEscapement / 10.0 * std::numbers::pi / 180.0 : 0.0;
        // At an escapement of 900 the angle is 90 degrees: along the text is (0, -1), up the page,
        // and down across it is (1, 0), to the right. A cell of width w and height h then has
        // corners at (x, y), (x, y - w), (x + h, y - w) and (x + h, y).
        const double ax = std::cos(a), ay = -std::sin(a); // along the text (y down)
        const double dx = std::sin(a), dy = std::cos(a);  // down across it
        auto corner = [&](double along, double down) {
            return wxPoint(int(std::lround(topLeft.x + along * ax + down * dx)),
                           int(std::lround(topLeft.y + along * ay + down * dy)));
        };
        const wxPoint cell[4] = {corner(0, 0), corner(w, 0), corner(w, h), corner(0, h)};
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        m_dc.SetBrush(wxBrush(ToColour(attrs.bkColor)));
        m_dc.DrawPolygon(4, cell);
    }
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The GTK printer draws text in its last colour unless the text colour
    // differs from the colour it remembers, which a fill does not update:
    // a brush of another colour and then one of the text colour leave both
    // the remembered and the drawing colour at the text colour.
    const wxColour ink = ToColour(attrs.textColor);
    // The inverse always differs from the ink, since no whole number equals 255 minus itself: 127
    // gives 128.
    m_dc.SetBrush(wxBrush(wxColour(255 - ink.Red(), 255 - ink.Green(), 255 - ink.Blue())));
    m_dc.SetBrush(wxBrush(ink));
    m_dc.SetTextForeground(ink);
    if (rotated)
        m_dc.DrawRotatedText(s, topLeft.x, topLeft.y, font.lfEscapement / 10.0);
    else
        m_dc.DrawText(s, topLeft.x, topLeft.y);
}

CSize CWxDC::DoMeasureText(const CString& text, const LOGFONT& font)
{
    // Measured with the font selected, as the text is drawn, on every
    // device (the printer's centred header measured nothing otherwise).
    const wxFont previous = m_dc.GetFont();
    m_dc.SetFont(ToWxFont(font));
    wxCoord w = 0, h = 0;
    m_dc.GetTextExtent(wxString::FromUTF8(text.GetString(), size_t(text.GetLength())), &w, &h);
    // A wxDC that had no valid font keeps the measuring font; otherwise measuring leaves the
    // selected font as it was.
    if (previous.IsOk())
        m_dc.SetFont(previous);
    return CSize(w, h);
}

void CWxDC::DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm)
{
    if (!tm)
        return;
    *tm = TEXTMETRIC{};
    const wxFont previous = m_dc.GetFont();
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
    // The width of "W" serves as the widest character, but never less than the average, so the
    // maximum can't fall below it.
    tm->tmMaxCharWidth = std::max<LONG>(wideWidth, fm.averageWidth);
    SetTextMetricFontFields(*tm, font);
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = Ppi().y;
}

void CWxDC::SetPageDevice(const SPageDevice& page)
{
    m_page = page;
    double sx = 1.0, sy = 1.0;
    m_dc.GetUserScale(&sx, &sy);
    const double scale = std::min(sx, sy);
    // The smaller scale is used so that a line is at least one pixel thick in both directions. A
    // scale of 0.3 gives 1 / 0.3 = 3.33, rounded up to 4 units; a scale of 1 or more, or one that
    // is not positive, gives 1.
    m_minPenWidth = scale > 0.0 && scale < 1.0 ? int(std::ceil(1.0 / scale)) : 1;
}

wxSize CWxDC::Pixels() const
{
    return m_page ? m_page->pixels : m_dc.GetSize();
}

wxSize CWxDC::Ppi() const
{
    const wxSize ppi = m_page ? m_page->ppi : m_dc.GetPPI();
    // Each axis falls back to the default by itself.
    return wxSize(ppi.x > 0 ? ppi.x : kDefaultPpi, ppi.y > 0 ? ppi.y : kDefaultPpi);
}

wxSize CWxDC::SizeMm() const
{
    return m_page ? m_page->mm : m_dc.GetSizeMM();
}

int CWxDC::DoGetDeviceCaps(int index)
{
    switch (index) {
    case TECHNOLOGY: return m_bPrinter ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE: return SizeMm().x;
    case VERTSIZE: return SizeMm().y;
    case HORZRES: return Pixels().x;
    case VERTRES: return Pixels().y;
    // A device that reports no colour depth is taken for one with 24 bits.
    case BITSPIXEL: return m_dc.GetDepth() > 0 ? m_dc.GetDepth() : 24;
    case PLANES: return 1;
    // GDI answers -1 here for devices with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case LOGPIXELSX: return Ppi().x;
    case LOGPIXELSY: return Ppi().y;
    // For a printer the physical page is given as the same size as the printable area; a screen
    // has none and answers 0.
    case PHYSICALWIDTH: return m_bPrinter ? Pixels().x : 0;
    case PHYSICALHEIGHT: return m_bPrinter ? Pixels().y : 0;
    default: return 0;
    }
}

BOOL CWxDC::DoGetVisibleRect(RECT* rect)
{
    if (!rect)
        return FALSE;
    wxCoord x = 0, y = 0, w = 0, h = 0;
    m_dc.GetClippingBox(&x, &y, &w, &h);
    // Without a usable clipping box the whole surface counts as visible, starting at 0, 0. The
    // answer is FALSE only when that is empty too.
    if (w <= 0 || h <= 0) {
        const wxSize size = Pixels();
        x = 0;
        y = 0;
        w = size.x;
        h = size.y;
    }
    *rect = RECT{x, y, x + w, y + h};
    return w > 0 && h > 0 ? TRUE : FALSE;
}

} // namespace brontal
