/*
 * Implements pens, brushes, fonts and regions as thin objects that share a CGdiData record. The
 * Create methods fill a new record and pass it to Adopt, which first lets go of the one held
 * before; GetObject and the GetLog methods copy the description out again. A record remembers one
 * owner, the first object to adopt it, and lives until its last holder lets go. The stock objects
 * are built together on first use, and CreateStockObject shares their records instead of copying
 * them.
 */
#include "platform/GdiObjects.h"

#include "platform/CDC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

void SetTextMetricFontFields(TEXTMETRIC& tm, const LOGFONT& font)
{
    // A weight of 0 means no preference in a LOGFONT, while the metrics have to name a real
    // weight.
    tm.tmWeight = font.lfWeight != 0 ? font.lfWeight : FW_NORMAL;
    tm.tmFirstChar = ' ';
    tm.tmLastChar = '~';
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmItalic = font.lfItalic;
    tm.tmUnderlined = font.lfUnderline;
    tm.tmStruckOut = font.lfStrikeOut;
    tm.tmPitchAndFamily = font.lfPitchAndFamily;
    tm.tmCharSet = font.lfCharSet;
}

// The field is cleared first, so faceName must not point into lf itself. At most LF_FACESIZE - 1
// bytes are copied, which leaves the last zero in place as terminator; a longer name is cut.
void SetLogFontFaceName(LOGFONT& lf, const char* faceName)
{
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
}

CGdiObject::~CGdiObject()
{
    // The record may outlive this object through other holders, so its owner pointer must be
    // cleared or it would dangle.
    DeleteObject();
}

// The record comes in by value, which keeps it alive through DeleteObject even when it is the one
// this object already holds. An owner that is already set is left alone, so later holders only
// share.
void CGdiObject::Adopt(std::shared_ptr<CGdiData> data)
{
    DeleteObject();
    m_data = std::move(data);
    if (m_data && m_data->owner == nullptr)
        m_data->owner = this;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_data)
        return FALSE;
    // A mere sharer must not clear the owner, and the test has to come before the reset, after
    // which the record can no longer be reached from here.
    if (m_data->owner == this)
        m_data->owner = nullptr;
    m_data.reset();
    return TRUE;
}

// Copies at most count bytes of the description and answers how many, so a smaller count gives
// just the start of the structure. Without a record, or for a region, the answer is 0.
int CGdiObject::GetObject(int count, void* buffer) const
{
    if (!m_data)
        return 0;
    const void* src = nullptr;
    int size = 0;
    switch (m_data->kind) {
    case CGdiData::pen: src = &m_data->logPen; size = int(sizeof(LOGPEN)); break;
    case CGdiData::brush: src = &m_data->logBrush; size = int(sizeof(LOGBRUSH)); break;
    case CGdiData::font: src = &m_data->logFont; size = int(sizeof(LOGFONT)); break;
    case CGdiData::region: return 0;
    }
    // A null buffer asks for the size needed; count plays no part then.
    if (buffer == nullptr)
        return size;
    const int n = std::min(count, size);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, src, size_t(n));
    return n;
}

// Wraps a record in a new object of the class that matches its kind. The new object becomes the
// owner only if the record has none. The pointer must not be null, as its kind is read at once.
std::unique_ptr<CGdiObject> CGdiObject::MakeStandIn(const std::shared_ptr<CGdiData>& data)
{
    std::unique_ptr<CGdiObject> obj;
    switch (data->kind) {
    case CGdiData::pen: obj = std::make_unique<CPen>(); break;
    case CGdiData::brush: obj = std::make_unique<CBrush>(); break;
    case CGdiData::font: obj = std::make_unique<CFont>(); break;
    case CGdiData::region: obj = std::make_unique<CRgn>(); break;
    }
    obj->Adopt(data);
    return obj;
}

namespace {

std::shared_ptr<CGdiData> MakePenData(int style, int width, COLORREF colour)
{
    auto d = std::make_shared<CGdiData>();
    d->kind = CGdiData::pen;
    d->logPen.lopnStyle = UINT(style);
    // LOGPEN keeps the width in x and does not use y. The sign is dropped, so -3 and 3 give the
    // same pen.
    d->logPen.lopnWidth = POINT{std::abs(width), 0};
    d->logPen.lopnColor = colour;
    return d;
}

std::shared_ptr<CGdiData> MakeBrushData(UINT style, COLORREF colour)
{
    auto d = std::make_shared<CGdiData>();
    d->kind = CGdiData::brush;
    d->logBrush.lbStyle = style;
    d->logBrush.lbColor = colour;
    return d;
}

std::shared_ptr<CGdiData> MakeFontData(const LOGFONT& lf)
{
    auto d = std::make_shared<CGdiData>();
    d->kind = CGdiData::font;
    d->logFont = lf;
    // The caller's structure may hold a name that fills the whole field, so a terminator is
    // forced.
    d->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return d;
}

LOGFONT StockFont(int height, int weight, BYTE pitch, const char* face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitch;
    SetLogFontFaceName(lf, face);
    return lf;
}

// The stock objects live for the whole process; each is its own owner.
struct StockTable {
    // Sized by the highest index used here; a slot that the constructor does not fill stays null.
    std::unique_ptr<CGdiObject> objects[DEFAULT_GUI_FONT + 1];

    StockTable()
    {
        auto brush = [](COLORREF c, UINT style = BS_SOLID) {
            // The record is new and has no owner, so the object made here becomes its owner.
            return CGdiObject::MakeStandIn(MakeBrushData(style, c));
        };
        // Width 0 is GDI's pen of one device pixel, whatever the mapping mode.
        auto pen = [](int style, COLORREF c) { return CGdiObject::MakeStandIn(MakePenData(style, 0, c)); };
        auto font = [](const LOGFONT& lf) { return CGdiObject::MakeStandIn(MakeFontData(lf)); };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        objects[NULL_BRUSH] = brush(RGB(0, 0, 0), BS_NULL);
        objects[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
        objects[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
        objects[NULL_PEN] = pen(PS_NULL, RGB(0, 0, 0));
        objects[OEM_FIXED_FONT] = font(StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Monospace"));
        objects[ANSI_FIXED_FONT] = font(StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Monospace"));
        objects[ANSI_VAR_FONT] = font(StockFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Sans"));
        objects[SYSTEM_FONT] = font(StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "Sans"));
        objects[DEVICE_DEFAULT_FONT] = font(StockFont(16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Sans"));
        objects[SYSTEM_FIXED_FONT] = font(StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Monospace"));
        // A negative height asks for the height of the characters, a positive one for that of the
        // whole cell, as in the fonts above.
        objects[DEFAULT_GUI_FONT] = font(StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Sans"));
    }
};

} // namespace

CGdiObject* CGdiObject::GetStockObject(int index)
{
    // Built once, on the first call. The table keeps ownership, so callers must not delete the
    // pointer they get.
    static StockTable table;
    if (index < 0 || index > DEFAULT_GUI_FONT)
        return nullptr;
    return table.objects[index].get();
}

BOOL CGdiObject::CreateStockObject(int index)
{
    CGdiObject* stock = GetStockObject(index);
    if (stock == nullptr)
        return FALSE;
    // The stock object stays the owner, so deleting this object later drops only its share and
    // leaves the stock object intact.
    Adopt(stock->Data());
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    // Checked before Adopt, so a refused style leaves the pen held until now in place.
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return FALSE;
    Adopt(MakePenData(style, width, colour));
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pLogPen)
{
    return pLogPen ? CreatePen(int(pLogPen->lopnStyle), pLogPen->lopnWidth.x, pLogPen->lopnColor) : FALSE;
}

int CPen::GetLogPen(LOGPEN* pLogPen) const
{
    return GetObject(int(sizeof(LOGPEN)), pLogPen) ? TRUE : FALSE;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    Adopt(MakeBrushData(BS_SOLID, colour));
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* pLogBrush)
{
    // Only solid and null brushes can be made; any other style is refused and the present brush is
    // kept.
    if (!pLogBrush || (pLogBrush->lbStyle != BS_SOLID && pLogBrush->lbStyle != BS_NULL))
        return FALSE;
    Adopt(MakeBrushData(pLogBrush->lbStyle, pLogBrush->lbColor));
    return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const
{
    return GetObject(int(sizeof(LOGBRUSH)), pLogBrush) ? TRUE : FALSE;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* pLogFont)
{
    if (!pLogFont)
        return FALSE;
    Adopt(MakeFontData(*pLogFont));
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    SetLogFontFaceName(lf, faceName);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* pDC)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Holds tenths of a point for now; CreatePointFontIndirect turns it into a logical height.
    lf.lfHeight = pointSize;
    SetLogFontFaceName(lf, faceName);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* pLogFont, CDC* pDC)
{
    if (!pLogFont)
        return FALSE;
    // Works on a copy, because the height is rewritten and the caller's structure is const.
    LOGFONT lf = *pLogFont;
    // Tenths of a point to device pixels (720 tenths per inch), then the
    // vertical distance in logical units: a character height (negative).
    const int dpi = (pDC && pDC->m_hAttribDC) ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // A height of 120, which is 12 points, gives 96 * 120 / 720 = 16 pixels at 96 dpi. Two points
    // are converted so that a shifted origin cancels out in their difference.
    POINT pts[2] = {{0, 0}, {0, MulDiv(dpi, lf.lfHeight, 720)}};
    if (pDC && pDC->m_hAttribDC)
        pDC->DPtoLP(pts, 2);
    // The difference may have either sign, depending on which way the y axis of the mapping mode
    // runs; the font needs it negative.
    lf.lfHeight = -std::abs(pts[1].y - pts[0].y);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    return GetObject(int(sizeof(LOGFONT)), pLogFont) ? TRUE : FALSE;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    auto d = std::make_shared<CGdiData>();
    d->kind = CGdiData::region;
    CRect r(left, top, right, bottom);
    // Swapped edges are put in order, so (10, 10, 0, 0) is stored as (0, 0, 10, 10).
    r.NormalizeRect();
    d->rgnBox = r;
    Adopt(std::move(d));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* pRect)
{
    return pRect ? CreateRectRgn(pRect->left, pRect->top, pRect->right, pRect->bottom) : FALSE;
}

// The box is optional: with a null pointer the call still tells the kind of region. A rectangle
// without width or height counts as NULLREGION, though its box is still copied out; without a
// record the answer is ERROR and pRect is left untouched.
int CRgn::GetRgnBox(RECT* pRect) const
{
    if (!Data())
        return ERROR;
    if (pRect)
        *pRect = Data()->rgnBox;
    return CRect(Data()->rgnBox).IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}
