// The platform's device context over a wxWidgets device context: screen,
// memory bitmap, printer or SVG. Every coordinate the primitives receive is a
// logical unit of the wxDC, which keeps its own mapping at identity (the
// platform device context does the mapping) except for a print preview: its
// bitmap is scaled by the wxDC so that the page keeps the printer's pixels,
// and SetPageDevice makes the device report the printer's page.
// Text is drawn the same way on every device: an OPAQUE background box is
// filled here, never by the toolkit.
#pragma once

#include "platform/CDC.h"

#include <wx/gdicmn.h>

#include <optional>

class wxDC;

namespace brontal {

class CWxDC : public CDC {
public:
    // The wxDC must outlive this object. bPrinter makes the device answer
    // like a printer (TECHNOLOGY, m_bPrinting).
    explicit CWxDC(wxDC& dc, bool bPrinter = false);
    ~CWxDC() override;

    wxDC& GetWxDC() const { return m_dc; }

    // The page a printout lays out, in the printer's pixels, whatever the
    // wxDC's own size and resolution (a print preview's bitmap, whose wxDC
    // scale is set first: the thinnest line stays one pixel of the bitmap).
    struct SPageDevice {
        wxSize pixels; // HORZRES, VERTRES
        wxSize ppi;    // LOGPIXELSX, LOGPIXELSY
        wxSize mm;     // HORZSIZE, VERTSIZE
    };
    void SetPageDevice(const SPageDevice& page);

protected:
    void DoLine(POINT from, POINT to, const CDrawAttributes& attrs) override;
    void DoPolyline(const POINT* pts, int count, const CDrawAttributes& attrs) override;
    void DoPolygon(const POINT* pts, int count, const CDrawAttributes& attrs) override;
    void DoRectangle(const RECT& rect, const CDrawAttributes& attrs) override;
    void DoEllipse(const RECT& rect, const CDrawAttributes& attrs) override;
    void DoFillRect(const RECT& rect, COLORREF colour, const CDrawAttributes& attrs) override;
    void DoText(POINT topLeft, const CString& text, const LOGFONT& font, UINT options,
                const RECT* pRect, const CDrawAttributes& attrs) override;
    CSize DoMeasureText(const CString& text, const LOGFONT& font) override;
    void DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm) override;
    int DoGetDeviceCaps(int index) override;
    BOOL DoGetVisibleRect(RECT* rect) override;

private:
    wxSize Pixels() const;
    wxSize Ppi() const;
    wxSize SizeMm() const;

    wxDC& m_dc;
    bool m_bPrinter;
    std::optional<SPageDevice> m_page;
    int m_minPenWidth = 1;
};

} // namespace brontal
