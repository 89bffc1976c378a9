/*
 * Turns what the main view shows into printed pages or a clipboard picture; both routes ask the
 * view's logic for its mode and let that mode choose the drawing. A print job counts its pages in
 * OnPreparePrinting, lays out tables or sheets in OnBeginPrinting, draws pages through PageDC,
 * PageRect and DrawPage, and ends in OnEndPrinting, which puts the tables back to their screen
 * layout. The steps share m_lastPage and the globals g_ViewPrinting, g_SheetMapMode and
 * g_SheetUnitsPerMm, so they depend on that order. The copy draws the picture twice, once as SVG
 * and once as a bitmap, before it opens the clipboard.
 */
#include "designapp/CBrontalViewOutput.h"

#include "designapp/CBrontalView.h"
#include "designapp/DrawingFont.h"
#include "appshell/CWxDC.h"
#include "designapp/document/CDesignDocument.h"
#include "designapp/views/CPrintLayout.h"
#include "designapp/views/CTemplateView.h"

#include "geometry/containers/CGroup.h"
#include "platform/CRecordingDC.h"
#include "platform/GdiObjects.h"
#include "platform/StringTable.h"
#include "rolldesign/templates/CSchablone.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcsvg.h>
#include <wx/docview.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/paper.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace brontal {

namespace {

constexpr int kPageLineChars = 511;
// The copy: geometry views ten times the screen, sheets at a fixed size.
constexpr int kGeometryCopyFactor = 10;
// The sheet copy uses these two numbers both as its pixel size and as its size in millimetres, so
// one SVG pixel is one millimetre and the resolution comes out as 1674 * 25.4 / 1674 = 25.4 dpi.
constexpr int kSheetCopyWidthMm = 1674;
constexpr int kSheetCopyHeightMm = 1200;
constexpr double kSheetCopyScale = 200.0;
constexpr double kMmPerInch = 25.4;
constexpr int kTenthsOfMm = 10; // the paper database's unit
constexpr const char* kCopyTitle = "Brontal";

// These modes are copied at ten times the screen size and drawn on a white ground by DrawCopy; a
// mode that is not listed here is copied through DrawView or, for templates, as a sheet.
bool IsGeometryMode(UINT mode)
{
    return mode == ID_MODE_PRODUCTS_3D || mode == ID_MODE_ROLL_SEGMENTS_3D || mode == ID_MODE_IMPORTED;
}

CString DocumentPath(CBrontalView& view) { return DocumentFilePath(view.GetDocument()); }

// The shared font scaled from the screen's resolution to the device's.
LOGFONT DeviceFont(CDC& dc)
{
    // Scaling works on a copy, so the shared font keeps its screen size for the next caller.
    LOGFONT font = g_DrawingFont;
    CRecordingDC screen;
    ScaleFontToDevice(font, &screen, &dc);
    return font;
}

} // namespace

CString DocumentFilePath(wxDocument* doc)
{
    // A null document, one not yet saved and one without a file name all give an empty string, so
    // callers need no check of their own.
    if (!doc || !doc->GetDocumentSaved() || doc->GetFilename().empty())
        return CString();
    return CString(doc->GetFilename().utf8_str().data());
}

wxDataFormat SvgClipboardFormat()
{
    return wxDataFormat("image/svg+xml");
}

// ---- printing ----

CMainViewPrintout::CMainViewPrintout(CBrontalView& view) : wxPrintout(wxString::FromUTF8(view.GetTitle().GetString())), m_view(view) {}

// The selection is the whole range. Until OnPreparePrinting has counted, m_lastPage still holds
// kMaxPages.
void CMainViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
    *minPage = 1;
    *maxPage = m_lastPage;
    *selFrom = 1;
    *selTo = m_lastPage;
}

void CMainViewPrintout::OnPreparePrinting()
{
    wxPrintout::OnPreparePrinting();
    m_lastPage = kMaxPages;
    // The clamp keeps the range valid for the print dialog: at least page 1 exists, and a count of
    // 1200 sheets would be reported as 999.
    m_lastPage = std::clamp(CountPages(), 1, int(kMaxPages));
}

// Must leave the tables as it found them, because it runs before the job begins: it lays them out
// for the printer, counts, lays them out for the screen again and restores the printing flag.
// Modes other than templates and tables take one page, and so does a job without a logic or a
// device.
int CMainViewPrintout::CountPages()
{
    CMainView* logic = m_view.GetLogic();
    if (!logic || !GetDC())
        return 1;
    const UINT mode = logic->GetViewMode();
    if (mode == ID_MODE_TEMPLATES) {
        // The sheets have to be laid out before they are counted. Templates that are not built, or
        // a layout that fails, still give one page.
        CSchablonenbau* templates = logic->GetDocument().GetSchablonenbau();
        if (!templates || !templates->Built || !templates->LayoutSheets())
            return 1;
        return std::max(1, templates->GetSheetCount());
    }
    if (mode != ID_MODE_TABLES)
        return 1;
    // The tables laid out for the printer as the job lays them out, and
    // paged without drawing.
    CTextTableView& tables = logic->Modes().Tables();
    const bool printing = tables.IsPrinting();
    tables.SetPrinting(true);
    const std::unique_ptr<CWxDC> printer = PageDC();
    CRecordingDC screen;
    const RECT rect = PageRect(mode);
    tables.LayoutForPage(printer.get(), &screen, rect.right - rect.left);
    // PrintPage returns true while more pages follow. With three pages, pages 1 and 2 answer true
    // and raise the count to 2 and then 3; page 3 answers false and 3 is returned. The limit of
    // 999 ends the loop if the answer stays true.
    int pages = 1;
    while (pages < kMaxPages && tables.PrintPage(nullptr, pages, rect.left, rect.top, rect.bottom))
        ++pages;
    // The screen keeps its layout until the job begins.
    LayOutTablesForScreen(tables);
    tables.SetPrinting(printing);
    return pages;
}

void CMainViewPrintout::OnBeginPrinting()
{
    wxPrintout::OnBeginPrinting();
    m_printed = 0;
    // Set before the check for a logic, and cleared by OnEndPrinting also outside its own check,
    // so the flag does not stay set when there is no logic.
    g_ViewPrinting = 1;
    CMainView* logic = m_view.GetLogic();
    if (!logic)
        return;
    CMainViewModes& modes = logic->Modes();
    modes.Tables().SetPrinting(true);
    const UINT mode = logic->GetViewMode();
    // CountPages left the tables in their screen layout, so they are laid out for the printer once
    // more. This layout and its fonts have to last until OnEndPrinting, since DrawPage draws from
    // them page after page.
    if (mode == ID_MODE_TABLES && GetDC()) {
        const std::unique_ptr<CWxDC> printer = PageDC();
        CRecordingDC screen;
        const RECT rect = PageRect(mode);
        modes.Tables().LayoutForPage(printer.get(), &screen, rect.right - rect.left);
    }
    if (mode == ID_MODE_TEMPLATES) {
        CSchablonenbau* templates = logic->GetDocument().GetSchablonenbau();
        if (templates && templates->Built && templates->LayoutSheets()) {
            const CBox2D paper = templates->GetPaperBox();
            // The longer side of the paper chooses the mapping: a box of 841 by 594 gives d = 841.
            // The mapping goes into globals, which have to be set before the first sheet is drawn.
            const double d = std::max(paper.xmax - paper.xmin, std::abs(paper.ymax - paper.ymin));
            const SSheetMapping mapping = ChooseSheetMapping(d);
            g_SheetMapMode = mapping.mapMode;
            g_SheetUnitsPerMm = mapping.unitsPerMm;
        }
    }
}

void CMainViewPrintout::LayOutTablesForScreen(CTextTableView& tables)
{
    // Fonts and scale left from the printer have to go first, or the screen layout would be
    // measured with printer sizes. The new fonts live just for the layout and are deleted at the
    // end, after which HasFonts tells OnEndPrinting that nothing is left to undo.
    tables.DeleteFonts();
    tables.ResetFontScale();
    CRecordingDC screen;
    if (wxWindow* canvas = m_view.GetCanvas()) {
        wxClientDC client(canvas);
        CWxDC dc(client);
        tables.CreateFonts(&dc, &dc);
        tables.Layout(&dc);
    } else {
        // Without a canvas a recording device does the measuring, so the tables still get a
        // layout.
        tables.CreateFonts(&screen, &screen);
        tables.Layout(&screen);
    }
    tables.DeleteFonts();
}

void CMainViewPrintout::OnEndPrinting()
{
    CMainView* logic = m_view.GetLogic();
    if (logic) {
        CTextTableView& tables = logic->Modes().Tables();
        // Fonts still present mean that the printer layout is in force. The screen layout is made
        // while the printing flag is still set, as in CountPages; the flag is dropped afterwards.
        if (logic->GetViewMode() == ID_MODE_TABLES && tables.HasFonts())
            LayOutTablesForScreen(tables);
        tables.SetPrinting(false);
    }
    g_ViewPrinting = 0;
    m_view.Invalidate();
    wxPrintout::OnEndPrinting();
}

std::unique_ptr<CWxDC> CMainViewPrintout::PageDC()
{
    wxDC* wdc = GetDC();
    if (!wdc)
        return nullptr;
    int pageW = 0, pageH = 0, ppiX = 0, ppiY = 0, mmW = 0, mmH = 0;
    GetPageSizePixels(&pageW, &pageH);
    GetPPIPrinter(&ppiX, &ppiY);
    GetPageSizeMM(&mmW, &mmH);
    // A preview draws into a bitmap smaller than the printer's page: the
    // page keeps its printer pixels and the wxDC scales them to the bitmap
    // (on a printer the scale is 1).
    const wxSize device = wdc->GetSize();
    // For a page of 4960 by 7016 pixels previewed in a bitmap of 620 by 877, both scales are
    // 0.125. The scale is set outright, not multiplied, so calling PageDC again for the same page
    // changes nothing.
    if (pageW > 0 && pageH > 0 && device.x > 0 && device.y > 0)
        wdc->SetUserScale(double(device.x) / pageW, double(device.y) / pageH);
    auto dc = std::make_unique<CWxDC>(*wdc, true);
    dc->SetPageDevice({wxSize(pageW, pageH), wxSize(ppiX, ppiY), wxSize(mmW, mmH)});
    return dc;
}

RECT CMainViewPrintout::PageRect(UINT mode)
{
    // 1. The page: printable area, paper and resolution.
    int w = 0, h = 0, ppiX = 0, ppiY = 0;
    GetPageSizePixels(&w, &h);
    GetPPIPrinter(&ppiX, &ppiY);
    const wxRect paper = GetPaperRectPixels();
    SPrintPage metrics;
    // The toolkit gives the paper's corner relative to the printable area, so it is zero or
    // negative; a paper.x of -100 becomes an offset of 100 from the paper's edge to the printable
    // area.
    metrics.offsetX = -paper.x;
    metrics.offsetY = -paper.y;
    metrics.physicalWidth = paper.width;
    metrics.physicalHeight = paper.height;
    metrics.resX = w;
    metrics.resY = h;
    // Pixels to whole millimetres: 4961 pixels at 600 per inch give 4961 * 25.4 / 600 = 210.02,
    // rounded to 210. An unknown resolution gives 0 instead of a division by zero.
    metrics.sizeMmX = ppiX > 0 ? int(std::lround(w * kMmPerInch / ppiX)) : 0;
    metrics.sizeMmY = ppiY > 0 ? int(std::lround(h * kMmPerInch / ppiY)) : 0;
    metrics.width = w;
    metrics.height = h;
    // 2. Margins (none for sheets).
    return PrintPageRect(metrics, mode == ID_MODE_TEMPLATES);
}

bool CMainViewPrintout::OnPrintPage(int page)
{
    CMainView* logic = m_view.GetLogic();
    const std::unique_ptr<CWxDC> pageDC = PageDC();
    if (!pageDC || !logic)
        return false;
    // m_lastPage may have shrunk since the toolkit asked for the page count. Such a page is
    // skipped with true, because false would make the toolkit cancel the job.
    if (page > m_lastPage)
        return true;
    CWxDC& dc = *pageDC;
    const UINT mode = logic->GetViewMode();
    const RECT rect = PageRect(mode);

    // 3. The header line.
    LOGFONT headerFont = DeviceFont(dc);
    CFont font;
    font.CreateFontIndirect(&headerFont);
    CFont* oldFont = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // One line of text including the gap to the next. The header is placed this far above the
    // mode's rectangle, and the page number this far above the bottom of the printable area.
    const int line = tm.tmHeight + tm.tmExternalLeading;
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);
    const int centre = (rect.left + rect.right) / 2;
    if (mode != ID_MODE_TEMPLATES) {
        const CString title = PrintHeaderTitle(DocumentPath(m_view), m_view.GetTitle(), mode == ID_MODE_TABLES);
        dc.TextOut(centre, rect.top - line, title);
    }
    if (mode == ID_MODE_TABLES) {
        // The page line one line above the bottom of the printable area,
        // below the tables, which fill the page down to its margin.
        CString number;
        number.Format(UINT(IDS_PRINT_PAGE_LINE), page);
        if (number.GetLength() > kPageLineChars)
            number = number.Left(kPageLineChars);
        int printableW = 0, printableH = 0;
        GetPageSizePixels(&printableW, &printableH);
        dc.TextOut(centre, printableH - line, number);
    }
    // The font is a local that is destroyed before the device, so it must not stay selected;
    // DrawPage also expects the device with its former alignment.
    dc.SetTextAlign(oldAlign);
    dc.SelectObject(oldFont);

    // 4. The mode's page.
    const bool more = DrawPage(*logic, dc, rect, page);
    ++m_printed;
    // The drawer has the last word on the length of the job: from here HasPage denies the pages
    // that follow, whatever was counted before.
    if (!more)
        m_lastPage = page;
    return true;
}

// Only sheets and tables can answer true; the other modes fit on one page and return false, which
// ends the job after it.
bool CMainViewPrintout::DrawPage(CMainView& logic, CDC& dc, const RECT& page, int number)
{
    const UINT mode = logic.GetViewMode();
    CMainViewModes& modes = logic.Modes();
    switch (mode) {
    case ID_MODE_MASS_CHART: {
        LOGFONT font = DeviceFont(dc);
        modes.Chart().DrawArea(&dc, page, font);
        return false;
    }
    case ID_MODE_TEMPLATES: {
        const CSchablonenbau* templates = logic.GetDocument().GetSchablonenbau();
        if (!templates || !templates->Built || templates->GetSheetCount() == 0)
            return false;
        return DrawSheetPage(dc, *templates, page, number);
    }
    case ID_MODE_TABLES: {
        CTextTableView& tables = modes.Tables();
        // Draws from the layout made in OnBeginPrinting; the same call with a null device did the
        // counting in CountPages.
        return tables.PrintPage(&dc, number, page.left, page.top, page.bottom);
    }
    case ID_MODE_FINISHED_PRODUCT:
    case ID_MODE_PASS_ROWS: {
        // The pass views scale their labels from the screen's resolution.
        int screenX = 0, screenY = 0;
        GetPPIScreen(&screenX, &screenY);
        if (mode == ID_MODE_FINISHED_PRODUCT)
            logic.PrintPassSections(&dc, page, screenY);
        else
            logic.PrintPassRows(&dc, page, screenY);
        return false;
    }
    default: {
        // The geometry views: framed, the geometry clipped to the frame
        // (converted to the view's logical units, as on screen), the axis
        // tripod in the lower left corner.
        dc.Rectangle(&page);
        if (logic.GetShownGeometry()) {
            // Saving and restoring the device drops the clipping and mapping that DrawGeometry
            // sets, so that the axes and the mark are drawn on the plain page.
            const int saved = dc.SaveDC();
            logic.DrawGeometry(&dc, &page);
            dc.RestoreDC(saved);
            logic.DrawAxes(&dc, &page);
            logic.DrawNotCurrentMark(&dc, page, DeviceFont(dc));
        }
        return false;
    }
    }
}

bool SheetPrintPaper(CBrontalView& view, wxPrintData& data)
{
    CMainView* logic = view.GetLogic();
    if (!logic || logic->GetViewMode() != ID_MODE_TEMPLATES)
        return false;
    const CSchablonenbau* templates = logic->GetDocument().GetSchablonenbau();
    if (!templates || !templates->Built)
        return false;
    const CBox2D paper = templates->GetPaperBox();
    const double w = std::abs(paper.xmax - paper.xmin), h = std::abs(paper.ymax - paper.ymin);
    // Written as a negated comparison so that a size that is not a number is refused as well as
    // zero.
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    // The toolkit's papers are upright; the orientation turns them.
    const wxSize upright(int(std::lround(std::min(w, h))), int(std::lround(std::max(w, h))));
    // A drawing of 841 by 594 mm is looked up as 5940 by 8410 tenths and printed in landscape; a
    // square one stays portrait. A size the database does not know is passed on in millimetres as
    // a custom paper.
    const wxPaperSize id =
        wxThePrintPaperDatabase ? wxThePrintPaperDatabase->GetSize(upright * kTenthsOfMm) : wxPAPER_NONE;
    data.SetPaperId(id);
    if (id == wxPAPER_NONE)
        data.SetPaperSize(upright);
    data.SetOrientation(w > h ? wxLANDSCAPE : wxPORTRAIT);
    return true;
}

// ---- clipboard ----

namespace {

// Draws the view's picture for the copy into dc of the given pixel size.
void DrawCopy(CBrontalView& view, CMainView& logic, CDC& dc, CSize size)
{
    const UINT mode = logic.GetViewMode();
    if (IsGeometryMode(mode)) {
        CBrush white(RGB(255, 255, 255));
        const RECT all{0, 0, size.cx, size.cy};
        dc.FillRect(&all, &white);
        logic.DrawAxes(&dc);
        if (CGeo* geometry = logic.GetShownGeometry()) {
            std::unique_ptr<CDC3D> dc3d = logic.CreateDC3D(&dc);
            dc3d->DrawGeo(geometry, FALSE);
            dc3d.reset();
            logic.DrawNotCurrentMark(&dc, all, DeviceFont(dc));
        }
        return;
    }
    if (mode == ID_MODE_TEMPLATES) {
        const CSchablonenbau* templates = logic.GetDocument().GetSchablonenbau();
        CSchablonenbau* editable = logic.GetDocument().GetSchablonenbau();
        // LayoutSheets has to run before the sheet count is read. When nothing can be laid out the
        // function returns without drawing, and the picture stays empty.
        if (!templates || !templates->Built || !editable->LayoutSheets() || templates->GetSheetCount() < 1)
            return;
        g_SheetUnitsPerMm = kSheetCopyScale;
        const int oldMode = dc.SetMapMode(g_SheetMapMode);
        LOGFONT font = g_DrawingFont;
        // The text height in millimetres times 200 units: a height of 3.5 gives -700. The negative
        // sign asks for the height of the characters rather than of the line cell, and the zero
        // width lets the font keep its own proportions.
        font.lfHeight = -int(templates->DrawingSetting.TextHeight[TEXT_HEIGHT_PLAIN] * kSheetCopyScale);
        font.lfWidth = 0;
        CFont sheetFont;
        sheetFont.CreateFontIndirect(&font);
        CFont* old = dc.SelectObject(&sheetFont);
        templates->DrawSheet(&dc, 0, 0, kSheetCopyWidthMm * 100, -kSheetCopyHeightMm * 100, 1);
        dc.SelectObject(old);
        dc.SetMapMode(oldMode);
        return;
    }
    (void)view;
    logic.DrawView(&dc, size, false);
}

} // namespace

bool CopyViewToClipboard(CBrontalView& view)
{
    CMainView* logic = view.GetLogic();
    wxWindow* canvas = view.GetCanvas();
    if (!logic || !canvas)
        return false;
    const UINT mode = logic->GetViewMode();
    wxClientDC reference(canvas);
    const wxSize screenPx = wxGetDisplaySize();
    const wxSize screenMm = wxGetDisplaySizeMM();
    // Pixels and millimetres grow by the same factor, so the resolution stays that of the screen:
    // 1920 pixels on 531 mm become 19200 on 5310, about 91.8 dpi in both cases.
    const int k = IsGeometryMode(mode) ? kGeometryCopyFactor : 1;
    CSize size(k * screenPx.x, k * screenPx.y);
    double widthMm = double(k * screenMm.x), heightMm = double(k * screenMm.y);
    if (mode == ID_MODE_TEMPLATES) {
        size = CSize(kSheetCopyWidthMm, kSheetCopyHeightMm);
        widthMm = kSheetCopyWidthMm;
        heightMm = kSheetCopyHeightMm;
    }
    if (size.cx <= 0 || size.cy <= 0 || widthMm <= 0)
        return false;

    // The SVG picture, through a temporary file.
    const wxString path = wxFileName::CreateTempFileName("brontal-copy");
    {
        const double dpi = size.cx * kMmPerInch / widthMm;
        // The device finishes the SVG file when it is destroyed, so this block has to close before
        // the file is read back.
        wxSVGFileDC svg(path, size.cx, size.cy, dpi, kCopyTitle);
        CWxDC dc(svg);
        // While this is set, drawing code that asks the view for its client size gets the size of
        // the copy instead of the window's. It must be cleared afterwards, or the window would go
        // on drawing at that size.
        view.SetClientSizeOverride(size);
        DrawCopy(view, *logic, dc, size);
        view.SetClientSizeOverride(std::nullopt);
    }
    std::vector<char> svgBytes;
    {
        wxFile file(path);
        if (file.IsOpened()) {
            // A failed length query is negative and becomes an empty buffer. A short read empties
            // it too, so a truncated SVG is not offered and the copy goes on with the bitmap
            // alone.
            svgBytes.resize(size_t(std::max<wxFileOffset>(file.Length(), 0)));
            if (!svgBytes.empty() && file.Read(svgBytes.data(), svgBytes.size()) != ssize_t(svgBytes.size()))
                svgBytes.clear();
        }
    }
    wxRemoveFile(path);
    (void)heightMm;

    // The bitmap: the picture at the client size.
    const wxSize client = canvas->GetClientSize();
    // A bitmap cannot have a side of zero, which a collapsed window would ask for.
    wxBitmap bitmap(std::max(client.x, 1), std::max(client.y, 1), 24);
    {
        wxMemoryDC memory(bitmap);
        CWxDC dc(memory);
        const CSize bitmapSize(client.x, client.y);
        if (mode == ID_MODE_TEMPLATES || IsGeometryMode(mode)) {
            view.SetClientSizeOverride(bitmapSize);
            CBrush white(RGB(255, 255, 255));
            const RECT all{0, 0, bitmapSize.cx, bitmapSize.cy};
            dc.FillRect(&all, &white);
            if (mode != ID_MODE_TEMPLATES)
                DrawCopy(view, *logic, dc, bitmapSize);
            view.SetClientSizeOverride(std::nullopt);
        }
        // Templates are not a geometry mode, so this holds for everything but the geometry views,
        // which DrawCopy has already drawn above. Sheets get their white ground there and their
        // picture here, as on screen.
        if (mode == ID_MODE_TEMPLATES || !IsGeometryMode(mode))
            logic->DrawView(&dc, bitmapSize, false);
    }

    // Opened after all drawing is done, so the clipboard is held briefly and its old content
    // survives when it cannot be opened. The locker closes it on every return.
    wxClipboardLocker locker;
    if (!locker)
        return false;
    wxTheClipboard->Clear();
    auto* both = new wxDataObjectComposite;
    if (!svgBytes.empty()) {
        auto* svg = new wxCustomDataObject(SvgClipboardFormat());
        svg->SetData(svgBytes.size(), svgBytes.data());
        both->Add(svg, true);
    }
    // The first format marked as preferred is the SVG; the bitmap takes that place when there is
    // no SVG. The composite owns the objects added to it, and SetData hands the composite to the
    // clipboard, so nothing is deleted here.
    both->Add(new wxBitmapDataObject(bitmap), svgBytes.empty());
    const bool ok = wxTheClipboard->SetData(both);
    // Flushing lets the picture remain on the clipboard after the program has ended, where the
    // platform supports it.
    wxTheClipboard->Flush();
    return ok;
}

} // namespace brontal
