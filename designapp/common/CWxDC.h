// The platform's device context over a wxWidgets device context: screen,
// memory bitmap, printer or SVG. Every coordinate the primitives receive is a
// device pixel of the wxDC, which must keep its own mapping at identity (the
// platform device context does the mapping).
#pragma once

#include "platform/CDC.h"

class wxDC;

namespace brontal {

class CWxDC : public CDC {
public:
    // The wxDC must outlive this object. bPrinter makes the device answer
    // like a printer (TECHNOLOGY, m_bPrinting).
    explicit CWxDC(wxDC& dc, bool bPrinter = false);
    ~CWxDC() override;

    wxDC& GetWxDC() const { return m_dc; }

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
    wxDC& m_dc;
    bool m_bPrinter;
};

} // namespace brontal
