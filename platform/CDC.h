// The device context: pens, brushes, fonts, lines, polygons, rectangles,
// text, clipping and the logical-to-device mapping, free of any GUI toolkit.
//
// Structure
// ---------
// As in the framework, a CDC is a thin wrapper over two handles: the output
// handle m_hDC (where drawing goes) and the attribute handle m_hAttribDC
// (where text is measured, the mapping is read and device capabilities are
// asked). Usually both are the same handle. A handle (CDeviceHandle) keeps the
// whole drawing state: mapping mode, window and viewport origins and extents,
// current position, selected pen, brush and font, colours, modes, text
// alignment, clip rectangle and the SaveDC stack. Another CDC may borrow the
// handles of a device (copy m_hDC, m_hAttribDC and m_bPrinting) and then draws
// on that device with the same state; this is how a 3D display context is
// laid over the device context of a view.
//
// Setters go to both handles, getters and measuring read the attribute
// handle, drawing goes to the output handle.
//
// Mapping
// -------
// Every mapping is computed here, in doubles, so that every device maps the
// same way:
//   device = round((logical - windowOrg) * viewportExt / windowExt + viewportOrg)
//   logical = round((device - viewportOrg) * windowExt / viewportExt + windowOrg)
// with halves rounded away from zero. The metric modes take their extents
// from the device: window extent (HORZSIZE * k, VERTSIZE * k) with k = 10 for
// MM_LOMETRIC, 100 for MM_HIMETRIC, and (HORZSIZE * 1000 / 254,
// HORZSIZE * 10000 / 254, HORZSIZE * 14400 / 254 in integers) for
// MM_LOENGLISH, MM_HIENGLISH and MM_TWIPS; viewport extent (HORZRES,
// -VERTRES), so logical y grows upward. MM_TEXT has both extents (1, 1).
// Choosing MM_ISOTROPIC starts from the MM_LOMETRIC extents, choosing
// MM_ANISOTROPIC keeps the current extents; the origins never change with the
// mode. Extents can be set only in those two modes and never to 0. In
// MM_ISOTROPIC every change of an extent shrinks one viewport extent so that
// one logical unit is equally long on both axes (pixel sizes from LOGPIXELSX
// and LOGPIXELSY): when the x direction has more device length per logical
// unit, vx := sign(vx) * round(|vx| * ratio), else vy likewise, never below 1
// in magnitude. Set the window extent before the viewport extent.
//
// Text
// ----
// Fonts are described in logical units; before measuring or drawing, height
// and width are scaled by |viewportExt / windowExt| of their axis. Text
// alignment (TA_LEFT, TA_CENTER, TA_RIGHT with TA_TOP, TA_BASELINE,
// TA_BOTTOM) is resolved here into the top-left corner of the text box, turned
// by the font's escapement; TA_UPDATECP is not supported. Text extents and
// metrics are answered in logical units of the attribute handle.
//
// Primitives of a concrete device
// -------------------------------
// A concrete device derives from CDC, calls CreateDeviceHandle() in its
// constructor and implements the protected Do... virtuals below. They
// receive device coordinates only, the state in force as a CDrawAttributes
// record, and fonts as LOGFONTs whose height and width are in device units:
//   DoLine(from, to)            one segment, pen of the attributes
//   DoPolyline(points, n)       n >= 2 connected segments, pen
//   DoPolygon(points, n)        closed polygon, n >= 2: filled with the brush
//                               (polyFillMode), outlined with the pen
//   DoRectangle(rect)           normalised rectangle, filled and outlined; as
//                               in the framework, right and bottom are outside
//   DoEllipse(rect)             ellipse inscribed in the normalised rectangle
//   DoFillRect(rect, colour)    fills the normalised rectangle, no outline
//   DoText(topLeft, text, font, options, pRect)
//                               UTF-8 text whose text box has its (unturned)
//                               top-left corner at topLeft and runs in the
//                               direction of font.lfEscapement; text colour,
//                               background mode and colour of the attributes;
//                               options ETO_OPAQUE (fill *pRect with the
//                               background colour first) and ETO_CLIPPED
//                               (clip the text to *pRect); pRect may be null
//   DoMeasureText(text, font)   width and height of the text box
//   DoGetTextMetrics(font, tm)  metrics of the font, in device units
//   DoGetDeviceCaps(index)      HORZRES, LOGPIXELSX, ... (see the constants)
//   DoGetVisibleRect(rect)      the part of the device that can be drawn
//                               (a paint's update box); FALSE when none
// Every drawing primitive must also respect attrs.hasClip / attrs.clip.
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/GdiObjects.h"
#include "platform/Types.h"

#include <memory>
#include <vector>

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Text alignment.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Raster operations of the pen.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Device capabilities.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;       // width in millimetres
constexpr int VERTSIZE = 6;       // height in millimetres
constexpr int HORZRES = 8;        // width in pixels
constexpr int VERTRES = 10;       // height in pixels
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;    // pixels per inch
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;   // printers: paper size in pixels
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112; // printers: unprintable margin in pixels
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;  // TECHNOLOGY values
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

// Printer escapes answered by Escape (output: a POINT).
constexpr int GETPHYSPAGESIZE = 12;
constexpr int GETPRINTINGOFFSET = 13;

class CDC;

// The drawing state in force, as a primitive of a device receives it. Pen
// width is in device units (0: one pixel); the clip rectangle is in device
// units, normalised, right and bottom outside.
struct CDrawAttributes {
    LOGPEN pen{};
    LOGBRUSH brush{};
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    BOOL hasClip = FALSE;
    RECT clip{};
};

// The state behind a device-context handle (see the file comment).
class CDeviceHandle {
public:
    struct State {
        int mapMode = MM_TEXT;
        POINT windowOrg{0, 0};
        SIZE windowExt{1, 1};
        POINT viewportOrg{0, 0};
        SIZE viewportExt{1, 1};
        POINT position{0, 0}; // current position, logical
        std::shared_ptr<CGdiData> pen, brush, font;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        UINT textAlign = TA_LEFT | TA_TOP;
        int rop2 = R2_COPYPEN;
        int polyFillMode = ALTERNATE;
        BOOL hasClip = FALSE;
        RECT clip{}; // device units, normalised
    };

    explicit CDeviceHandle(CDC* device);
    CDeviceHandle(const CDeviceHandle&) = delete;
    CDeviceHandle& operator=(const CDeviceHandle&) = delete;

    CDC* Device() const { return m_device; }
    State& GetState() { return m_state; }
    const State& GetState() const { return m_state; }

    // Mapping of one coordinate pair; sizes scale by the extents only.
    POINT ToDevice(POINT p) const;
    POINT ToLogical(POINT p) const;
    double ScaleX() const; // viewport extent / window extent, signed
    double ScaleY() const;

    int SetMapMode(int mode);
    CSize SetWindowExt(int cx, int cy);
    CSize SetViewportExt(int cx, int cy);

    // The selected font, pen and clip in device terms.
    LOGFONT DeviceFont() const;
    CDrawAttributes Attributes() const;
    // Area that can be drawn: the device's visible rectangle within the clip.
    CRect VisibleBox() const;
    // Text measured with the selected font, in device units.
    CSize MeasureText(const CString& text) const;
    void TextMetrics(TEXTMETRIC* tm) const;

    int SaveState();
    BOOL RestoreState(int saved);

    // The path being built between BeginPath and EndPath: the rectangles
    // drawn into it (device units, normalised); other figures only mark it.
    struct Path {
        bool open = false;   // between BeginPath and EndPath
        bool closed = false; // ended, ready for SelectClipPath
        bool other = false;  // holds a figure that is not a rectangle
        std::vector<RECT> rects;
    };
    Path& GetPath() { return m_path; }

    // The object that stands for a selected description: its own object
    // while that lives, otherwise a stand-in kept by this handle.
    CGdiObject* ObjectFor(const std::shared_ptr<CGdiData>& data);

private:
    void FixIsotropic();

    CDC* m_device;
    State m_state;
    std::vector<State> m_saved;
    Path m_path;
    std::vector<std::unique_ptr<CGdiObject>> m_standIns;
};

using HDC = CDeviceHandle*;

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    HDC m_hDC = nullptr;        // output handle
    HDC m_hAttribDC = nullptr;  // attribute handle
    BOOL m_bPrinting = FALSE;

    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    ~CDC() override;

    HDC GetSafeHdc() const { return m_hDC; }
    // Borrows a handle for both sides; Detach gives it back.
    BOOL Attach(HDC hDC);
    HDC Detach();
    virtual void SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
    virtual void SetOutputDC(HDC hDC) { m_hDC = hDC; }
    virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    virtual void ReleaseOutputDC() { m_hDC = nullptr; }
    BOOL IsPrinting() const { return m_bPrinting; }
    int GetDeviceCaps(int index) const;

    // Mapping.
    virtual int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint GetViewportOrg() const;
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    virtual CPoint OffsetViewportOrg(int dx, int dy);
    CSize GetViewportExt() const;
    virtual CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    virtual CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    CPoint GetWindowOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CSize GetWindowExt() const;
    virtual CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    virtual CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);

    // Conversions on the attribute handle. Points and rectangle corners map
    // as positions; sizes by the magnitude of the extents only (MulDiv), the
    // sign of the size kept.
    void LPtoDP(POINT* pts, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void LPtoDP(SIZE* size) const;
    void DPtoLP(POINT* pts, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    void DPtoLP(SIZE* size) const;

    // Clipping. The clip box is in logical units of the output handle, its
    // corners converted one by one (with y up, top is the larger y).
    virtual int GetClipBox(RECT* rect) const;
    virtual BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    virtual BOOL RectVisible(const RECT* rect) const;
    // Region in device units; null removes the clip. Modes RGN_COPY and
    // RGN_AND (rectangles only; other modes answer ERROR).
    int SelectClipRgn(CRgn* pRgn);
    int SelectClipRgn(CRgn* pRgn, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);

    // Paths on the output handle. Between BeginPath and EndPath the
    // figures drawn (lines, polylines, polygons, rectangles, ellipses, text)
    // go into the path instead of onto the device. SelectClipPath makes a
    // closed path the clip (RGN_COPY) or cuts the clip with it (RGN_AND) and
    // discards it; only a path of one rectangle can be a clip here (any
    // other path, or another mode, answers FALSE and keeps the path).
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL SelectClipPath(int mode);

    // Drawing objects: the previous object is answered (a stand-in when the
    // previous object itself is gone); null for an empty object.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    virtual CFont* SelectObject(CFont* pFont);
    int SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }
    CGdiObject* SelectObject(CGdiObject* pObject);
    virtual CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;

    // Colours and modes (each setter answers the previous value).
    COLORREF GetBkColor() const;
    virtual COLORREF SetBkColor(COLORREF colour);
    int GetBkMode() const;
    int SetBkMode(int mode);
    COLORREF GetTextColor() const;
    virtual COLORREF SetTextColor(COLORREF colour);
    UINT GetTextAlign() const;
    UINT SetTextAlign(UINT flags);
    int GetROP2() const;
    int SetROP2(int mode);
    int GetPolyFillMode() const;
    int SetPolyFillMode(int mode);

    // Saves the whole state (mapping, objects, colours, modes, clip, current
    // position); answers its number (> 0) or 0. RestoreDC(n) restores save n
    // and drops it and all later ones; a negative n counts back from the
    // latest (-1 is the latest).
    virtual int SaveDC();
    virtual BOOL RestoreDC(int saved);

    // Lines. MoveTo answers the previous position.
    CPoint GetCurrentPosition() const;
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* pts, int count);
    BOOL PolyPolyline(const POINT* pts, const DWORD* counts, int polylines);
    BOOL Polygon(const POINT* pts, int count);

    // Areas.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* rect);
    void FillRect(const RECT* rect, CBrush* pBrush);
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    // A border one logical unit wide inside the rectangle, in the brush colour.
    void FrameRect(const RECT* rect, CBrush* pBrush);

    // Text (UTF-8), placed by the text alignment.
    virtual BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }
    // rect is in logical units; ETO_OPAQUE fills it with the background
    // colour, ETO_CLIPPED clips the text to it.
    virtual BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text)
    {
        return ExtTextOut(x, y, options, rect, text.GetString(), UINT(text.GetLength()));
    }
    // Extent of the first count bytes of a text, on the attribute handle.
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
    CSize GetOutputTextExtent(const char* text, int count) const;
    CSize GetOutputTextExtent(const CString& text) const
    {
        return GetOutputTextExtent(text.GetString(), text.GetLength());
    }
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;
    BOOL GetOutputTextMetrics(TEXTMETRIC* tm) const;

    // GETPHYSPAGESIZE and GETPRINTINGOFFSET (output: POINT) on a printer:
    // 1; 0 for other escapes or a device that is not a printer.
    virtual int Escape(int escape, int inCount, const char* inData, void* outData);

protected:
    // For concrete devices: creates the device's own handle (used for both
    // sides) whose primitives are this object's Do... functions.
    void CreateDeviceHandle();

    virtual void DoLine(POINT from, POINT to, const CDrawAttributes& attrs);
    virtual void DoPolyline(const POINT* pts, int count, const CDrawAttributes& attrs);
    virtual void DoPolygon(const POINT* pts, int count, const CDrawAttributes& attrs);
    virtual void DoRectangle(const RECT& rect, const CDrawAttributes& attrs);
    virtual void DoEllipse(const RECT& rect, const CDrawAttributes& attrs);
    virtual void DoFillRect(const RECT& rect, COLORREF colour, const CDrawAttributes& attrs);
    virtual void DoText(POINT topLeft, const CString& text, const LOGFONT& font, UINT options,
                        const RECT* pRect, const CDrawAttributes& attrs);
    virtual CSize DoMeasureText(const CString& text, const LOGFONT& font);
    virtual void DoGetTextMetrics(const LOGFONT& font, TEXTMETRIC* tm);
    virtual int DoGetDeviceCaps(int index);
    virtual BOOL DoGetVisibleRect(RECT* rect);

private:
    friend class CDeviceHandle;
    template <class T> T* SelectTyped(T* pObject, CGdiData::Kind kind);
    BOOL TextOutImpl(int x, int y, UINT options, const RECT* rect, const char* text, int count);
    // True when a path is open on the output handle: the figure goes into
    // the path (a rectangle when rect is given) and is not drawn.
    bool AddToPath(const RECT* rect = nullptr);

    std::unique_ptr<CDeviceHandle> m_ownHandle;
};
