// A device that draws nothing and keeps every primitive it receives, with its
// device coordinates and the pen, brush, font and colours in force, so that
// tests can compare what a drawing routine put out.
//
// Text is measured by a fixed rule: with H = |font height| in device units
// (16 when the height is 0), each character (UTF-8 code point) is
// |font width| wide, or round(0.6 H) when the width is 0; the text box is
// H high; ascent round(0.8 H), descent H - ascent, no leading, no overhang.
//
// Printable form, one record per line (colours as RGB(r,g,b)):
//   Line (x1,y1) (x2,y2) pen(solid,0,RGB(0,0,0))
//   Polyline (x,y) (x,y) ... pen(...)
//   Polygon (x,y) ... pen(...) brush(solid,RGB(...))   brush(null) for none
//   Rectangle (l,t,r,b) pen(...) brush(...)
//   Ellipse (l,t,r,b) pen(...) brush(...)
//   FillRect (l,t,r,b) RGB(...)
//   Text (x,y) "text" font(face,height,width,escapement,weight) colour(RGB(...))
//        bk(transparent) or bk(opaque,RGB(...)), then opaque(l,t,r,b) and/or
//        clipped(l,t,r,b) for the ExtTextOut options
// followed by " clip(l,t,r,b)" while a clip is set and " rop(n)" for a raster
// operation other than R2_COPYPEN. Text positions are the top-left corner of
// the text box (the alignment already applied).
#pragma once

#include "platform/CDC.h"

#include <string>
#include <vector>

// Size and resolution of a device. A size in millimetres of 0 is derived
// from the resolution: round(pixels * 25.4 / pixels per inch).
struct CDeviceCaps {
    int horzRes = 1000;
    int vertRes = 800;
    int logPixelsX = 96;
    int logPixelsY = 96;
    int horzSize = 0;
    int vertSize = 0;
    int physicalWidth = 0;   // printers only
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
    int bitsPixel = 24;
    int technology = DT_RASDISPLAY;
};

struct CDrawRecord {
    enum class Kind { Line, Polyline, Polygon, Rectangle, Ellipse, FillRect, Text };
    Kind kind = Kind::Line;
    std::vector<POINT> points; // line, polyline, polygon; text: the top-left corner
    RECT rect{};               // rectangle, ellipse, fill; text: the option rectangle
    COLORREF colour = 0;       // fill colour
    CString text;
    LOGFONT font{};            // device units
    UINT options = 0;          // ETO_OPAQUE, ETO_CLIPPED
    CDrawAttributes attrs;

    std::string ToString() const;
};

class CRecordingDC : public CDC {
public:
    explicit CRecordingDC(const CDeviceCaps& caps = CDeviceCaps(), BOOL printing = FALSE);

    const std::vector<CDrawRecord>& GetRecords() const { return m_records; }
    // The records in printable form, one string per record.
    std::vector<std::string> Lines() const;
    // All records, one per line.
    std::string Dump() const;
    void ClearRecords() { m_records.clear(); }

    // The part of the device a paint may draw (device units); null for the
    // whole device.
    void SetVisibleRect(const RECT* rect);

protected:
    void DoLine(POINT from, POINT to, const CDrawAttributes& attrs) override;
    void DoPolyline(const POINT* pts, int count, const CDrawAttributes& attrs) override;
    void DoPolygon(const POINT* pts, int count, const CDrawAttributes& attrs) override;
    void DoRectangle(const RECT& rect, const CDrawAttributes& attrs) override;
    void DoEllipse(const RECT& rect, const CDrawAttributes& attrs) override;
    void DoFillRect(const RECT& rect, COLORREF colour, const CDrawAttributes& attrs) override;
    void DoText(POINT topLeft, const CString& text, const LOGFONT& font, UINT options, const RECT* pRect,
                const CDrawAttributes& attrs) override;
    CSize DoMeasureText(const CString& text, const LOGFONT& font) override;
    void DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) override;
    int DoGetDeviceCaps(int index) override;
    BOOL DoGetVisibleRect(RECT* rect) override;

private:
    CDeviceCaps m_caps;
    bool m_hasVisible = false;
    RECT m_visible{};
    std::vector<CDrawRecord> m_records;
};
