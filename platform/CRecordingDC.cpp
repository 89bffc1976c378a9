/*
 * Turns drawing calls into records, appended to m_records in call order, and prints those records
 * as text. Text sizes and font metrics are computed from the LOGFONT fields alone, so they do not
 * depend on the fonts installed. The constructor completes the device capabilities first, and the
 * capability, metric and visible-area queries then answer from them.
 */
#include "platform/CRecordingDC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The result must fit in an int.
int Round(double v)
{
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// The size of a font field: its magnitude (INT_MIN gives INT_MAX), or the
// fallback for 0.
int FontSize(LONG value, int fallback)
{
    if (value == 0)
        return fallback;
    // The magnitude is taken in 64 bits because that of INT_MIN does not fit in an int.
    return int(std::min<std::int64_t>(std::llabs(value), std::numeric_limits<int>::max()));
}

// The sign of lfHeight is dropped, so -12 and 12 both give 12; 0 gives 16.
int FontHeight(const LOGFONT& font)
{
    return FontSize(font.lfHeight, 16);
}

// A zero lfWidth means 0.6 of the height: a height of 20 gives 12, and the default 16 gives 9.6,
// rounded to 10.
int CharWidth(const LOGFONT& font)
{
    return FontSize(font.lfWidth, Round(0.6 * FontHeight(font)));
}

int CodePoints(const CString& text)
{
    int n = 0;
    // Counts UTF-8 bytes other than continuation bytes (10xxxxxx), so a two-byte letter counts
    // once.
    for (const char c : text.std())
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

const char* PenStyleName(UINT style)
{
    // The order follows the pen style values, PS_SOLID (0) to PS_INSIDEFRAME (6), because the
    // style is used as the index.
    static const char* const names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "null", "insideframe"};
    return style < 7 ? names[style] : "?";
}

void PutColour(std::ostream& os, COLORREF c)
{
    os << "RGB(" << int(GetRValue(c)) << ',' << int(GetGValue(c)) << ',' << int(GetBValue(c)) << ')';
}

void PutRect(std::ostream& os, const RECT& r)
{
    os << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
}

void PutPen(std::ostream& os, const LOGPEN& pen)
{
    os << " pen(" << PenStyleName(pen.lopnStyle) << ',' << pen.lopnWidth.x << ',';
    PutColour(os, pen.lopnColor);
    os << ')';
}

void PutBrush(std::ostream& os, const LOGBRUSH& brush)
{
    if (brush.lbStyle == BS_NULL) {
        os << " brush(null)";
        return;
    }
    os << " brush(solid,";
    PutColour(os, brush.lbColor);
    os << ')';
}

} // namespace

// Prints the part specific to the kind first, then the clip and raster operation. A black one-unit
// solid line without either extra gives "Line (0,0) (10,5) pen(solid,1,RGB(0,0,0))".
std::string CDrawRecord::ToString() const
{
    std::ostringstream os;
    auto points_ = [&]() {
        for (const POINT& p : points)
            os << " (" << p.x << ',' << p.y << ')';
    };
    switch (kind) {
    case Kind::Line: os << "Line"; points_(); PutPen(os, attrs.pen); break;
    case Kind::Polyline: os << "Polyline"; points_(); PutPen(os, attrs.pen); break;
    case Kind::Polygon: os << "Polygon"; points_(); PutPen(os, attrs.pen); PutBrush(os, attrs.brush); break;
    case Kind::Rectangle: os << "Rectangle "; PutRect(os, rect); PutPen(os, attrs.pen); PutBrush(os, attrs.brush); break;
    case Kind::Ellipse: os << "Ellipse "; PutRect(os, rect); PutPen(os, attrs.pen); PutBrush(os, attrs.brush); break;
    case Kind::FillRect: os << "FillRect "; PutRect(os, rect); os << ' '; PutColour(os, colour); break;
    case Kind::Text:
        os << "Text"; points_();
        os << " \"" << text.std() << "\" font(" << font.lfFaceName << ',' << font.lfHeight << ',' << font.lfWidth
           << ',' << font.lfEscapement << ',' << font.lfWeight << ") colour(";
        PutColour(os, attrs.textColor);
        os << ')';
        if (attrs.bkMode == OPAQUE) {
            os << " bk(opaque,";
            PutColour(os, attrs.bkColor);
            os << ')';
        } else {
            os << " bk(transparent)";
        }
        // Both options print the same rectangle. DoText clears the options when it gets no
        // rectangle, so a flag in its records implies that rect was supplied.
        if (options & ETO_OPAQUE) {
            os << " opaque";
            PutRect(os, rect);
        }
        if (options & ETO_CLIPPED) {
            os << " clipped";
            PutRect(os, rect);
        }
        break;
    }
    // Clip and raster operation appear only when they differ from the default state, which keeps
    // ordinary lines short.
    if (attrs.hasClip) {
        os << " clip";
        PutRect(os, attrs.clip);
    }
    if (attrs.rop2 != R2_COPYPEN)
        os << " rop(" << attrs.rop2 << ')';
    return os.str();
}

CRecordingDC::CRecordingDC(const CDeviceCaps& caps, BOOL printing) : m_caps(caps)
{
    // The resolution is settled before the sizes below, which divide by it.
    if (m_caps.logPixelsX <= 0)
        m_caps.logPixelsX = 96;
    if (m_caps.logPixelsY <= 0)
        m_caps.logPixelsY = 96;
    // A missing size in millimetres is derived from the pixels at 25.4 mm per inch: 1920 pixels at
    // 96 per inch give 508.
    if (m_caps.horzSize <= 0)
        m_caps.horzSize = Round(m_caps.horzRes * 25.4 / m_caps.logPixelsX);
    if (m_caps.vertSize <= 0)
        m_caps.vertSize = Round(m_caps.vertRes * 25.4 / m_caps.logPixelsY);
    m_bPrinting = printing;
    CreateDeviceHandle();
}

std::vector<std::string> CRecordingDC::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(m_records.size());
    for (const CDrawRecord& r : m_records)
        lines.push_back(r.ToString());
    return lines;
}

std::string CRecordingDC::Dump() const
{
    std::string all;
    // Every record ends with a newline, the last one included; without records the result is
    // empty.
    for (const CDrawRecord& r : m_records)
        all += r.ToString() + '\n';
    return all;
}

// The rectangle is copied, so the caller need not keep it. Null returns to the full device area.
void CRecordingDC::SetVisibleRect(const RECT* rect)
{
    m_hasVisible = rect != nullptr;
    if (rect)
        m_visible = *rect;
}

void CRecordingDC::DoLine(POINT from, POINT to, const CDrawAttributes& attrs)
{
    CDrawRecord r;
    r.kind = CDrawRecord::Kind::Line;
    r.points = {from, to};
    // Each record holds its own attributes, so later pen, brush or clip changes do not alter what
    // was recorded.
    r.attrs = attrs;
    m_records.push_back(std::move(r));
}

void CRecordingDC::DoPolyline(const POINT* pts, int count, const CDrawAttributes& attrs)
{
    CDrawRecord r;
    r.kind = CDrawRecord::Kind::Polyline;
    // Copies the points, so the caller's array is needed only during the call. It must hold count
    // points, and count must not be negative.
    r.points.assign(pts, pts + count);
    r.attrs = attrs;
    m_records.push_back(std::move(r));
}

void CRecordingDC::DoPolygon(const POINT* pts, int count, const CDrawAttributes& attrs)
{
    CDrawRecord r;
    r.kind = CDrawRecord::Kind::Polygon;
    // The points are stored as given; no closing point is added.
    r.points.assign(pts, pts + count);
    r.attrs = attrs;
    m_records.push_back(std::move(r));
}

void CRecordingDC::DoRectangle(const RECT& rect, const CDrawAttributes& attrs)
{
    CDrawRecord r;
    r.kind = CDrawRecord::Kind::Rectangle;
    r.rect = rect;
    r.attrs = attrs;
    m_records.push_back(std::move(r));
}

void CRecordingDC::DoEllipse(const RECT& rect, const CDrawAttributes& attrs)
{
    CDrawRecord r;
    r.kind = CDrawRecord::Kind::Ellipse;
    r.rect = rect;
    r.attrs = attrs;
    m_records.push_back(std::move(r));
}

void CRecordingDC::DoFillRect(const RECT& rect, COLORREF colour, const CDrawAttributes& attrs)
{
    CDrawRecord r;
    r.kind = CDrawRecord::Kind::FillRect;
    r.rect = rect;
    // The fill colour has its own field because ToString prints it in place of the pen and brush
    // in attrs.
    r.colour = colour;
    r.attrs = attrs;
    m_records.push_back(std::move(r));
}

void CRecordingDC::DoText(POINT topLeft, const CString& text, const LOGFONT& font, UINT options,
                          const RECT* pRect, const CDrawAttributes& attrs)
{
    CDrawRecord r;
    r.kind = CDrawRecord::Kind::Text;
    r.points = {topLeft};
    r.text = text;
    r.font = font;
    // Without a rectangle the options are dropped, otherwise ToString would print a rect that was
    // never set.
    r.options = pRect ? options : 0;
    if (pRect)
        r.rect = *pRect;
    r.attrs = attrs;
    m_records.push_back(std::move(r));
}

// Every character has the same width: four characters at height 20 and lfWidth 0 measure 48 by 20.
// Empty text has width 0 but keeps the font height.
CSize CRecordingDC::DoMeasureText(const CString& text, const LOGFONT& font)
{
    // A huge font makes the width exceed int: it is clamped.
    const std::int64_t width = std::int64_t(CodePoints(text)) * CharWidth(font);
    return CSize(int(std::min<std::int64_t>(width, std::numeric_limits<int>::max())), FontHeight(font));
}

void CRecordingDC::DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm)
{
    const int h = FontHeight(font);
    *tm = TEXTMETRIC{};
    tm->tmHeight = h;
    tm->tmAscent = Round(0.8 * h);
    // The descent is the remainder, not a second rounding, so ascent and descent always add up to
    // the height: 16 splits into 13 and 3.
    tm->tmDescent = h - tm->tmAscent;
    tm->tmAveCharWidth = CharWidth(font);
    tm->tmMaxCharWidth = tm->tmAveCharWidth;
    SetTextMetricFontFields(*tm, font);
    tm->tmDigitizedAspectX = m_caps.logPixelsX;
    tm->tmDigitizedAspectY = m_caps.logPixelsY;
}

int CRecordingDC::DoGetDeviceCaps(int index)
{
    switch (index) {
    case TECHNOLOGY: return m_caps.technology;
    case HORZSIZE: return m_caps.horzSize;
    case VERTSIZE: return m_caps.vertSize;
    case HORZRES: return m_caps.horzRes;
    case VERTRES: return m_caps.vertRes;
    case BITSPIXEL: return m_caps.bitsPixel;
    case PLANES: return 1;
    // GDI reports -1 here for devices with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case LOGPIXELSX: return m_caps.logPixelsX;
    case LOGPIXELSY: return m_caps.logPixelsY;
    case PHYSICALWIDTH: return m_caps.physicalWidth;
    case PHYSICALHEIGHT: return m_caps.physicalHeight;
    case PHYSICALOFFSETX: return m_caps.physicalOffsetX;
    case PHYSICALOFFSETY: return m_caps.physicalOffsetY;
    // An index not listed above answers 0, which callers cannot tell from a capability that is
    // really 0.
    default: return 0;
    }
}

// Answers the rectangle from SetVisibleRect, or the whole device area from (0,0) when none is set.
// Only a null argument gives FALSE; an empty visible rectangle still gives TRUE.
BOOL CRecordingDC::DoGetVisibleRect(RECT* rect)
{
    if (!rect)
        return FALSE;
    *rect = m_hasVisible ? m_visible : RECT{0, 0, m_caps.horzRes, m_caps.vertRes};
    return TRUE;
}
