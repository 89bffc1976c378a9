#include "viewer/dialogs/PictureOutput.h"

#include <algorithm>
#include <vector>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/gdicmn.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "appshell/CFileDialogExt.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "viewer/dialogs/CDlgGridSnap.h"
#include "viewer/dialogs/CWxDialogControls.h"
#include "viewer/dialogs/DialogHost.h"

namespace qap {

namespace {

constexpr int kPictureRgbBytes = 3;

// The size the save dialog's button works on (the dialog runs modally, one
// at a time).
PixelSize* g_pExportSize = nullptr;

wxWindow* CreateSaveExtra(wxWindow* parent)
{
    auto* panel = new wxPanel;
    if (!wxXmlResource::Get()->LoadPanel(panel, parent, wxString::Format("IDD_%u", unsigned(IDD_BITMAP_SAVE_EXTRA)))) {
        delete panel;
        return new wxPanel(parent);
    }
    panel->Bind(
        wxEVT_BUTTON,
        [panel](wxCommandEvent&) {
            if (g_pExportSize)
                OnBitmapSizeButton(wxGetTopLevelParent(panel), *g_pExportSize);
        },
        IDC_BITMAP_SIZE_BUTTON);
    return panel;
}

// The picture as the toolkit's image (rows from the top, red green blue).
wxImage ToImage(const CDibImage& picture)
{
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = picture.GetPixel(x, y);
            unsigned char* p = out + (size_t(y) * size_t(width) + size_t(x)) * kPictureRgbBytes;
            p[0] = uint8_t(rgb >> 16);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb);
        }
    }
    return image;
}

// A tile's rows (bottom first, red green blue) as a picture (top first).
wxImage TileImage(const std::vector<uint8_t>& rows, int edge, size_t stride)
{
    wxImage image(edge, edge, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < edge; ++y) {
        const uint8_t* src = rows.data() + size_t(edge - 1 - y) * stride;
        std::copy(src, src + size_t(edge) * kPictureRgbBytes, out + size_t(y) * size_t(edge) * kPictureRgbBytes);
    }
    return image;
}

} // namespace

void OnBitmapSizeButton(wxWindow* parent, PixelSize& size)
{
    CDlgBitmapExport dialog(parent);
    dialog.m_logic.m_nWidth = size.width;
    dialog.m_logic.m_nHeight = size.height;
    if (dialog.Run() == wxID_OK) {
        size.width = dialog.m_logic.m_nWidth;
        size.height = dialog.m_logic.m_nHeight;
    }
}

bool AskBitmapExport(wxWindow* parent, PixelSize& size, CString& path)
{
    // Without the extra part of the pack the command does nothing.
    if (!wxXmlResource::Get()->GetResourceNode(wxString::Format("IDD_%u", unsigned(IDD_BITMAP_SAVE_EXTRA))))
        return false;
    brontal::CFileDialogExt dialog(false, wxFD_OVERWRITE_PROMPT, AfxLoadString(IDS_BITMAP_FILTER), parent);
    dialog.SetMessage(ToWx(AfxLoadString(IDS_BITMAP_TITLE)));
    dialog.SetExtraControlCreator(CreateSaveExtra);
    PixelSize* previous = g_pExportSize;
    g_pExportSize = &size;
    CString chosen;
    int filter = 0;
    const bool ok = GetDialogHost().fileDialog(dialog, chosen, filter);
    g_pExportSize = previous;
    if (!ok)
        return false;
    path = chosen;
    return true;
}

void ScreenPixelsPerMetre(int& x, int& y)
{
    const wxSize pixels = wxGetDisplaySize();
    const wxSize mm = wxGetDisplaySizeMM();
    x = PixelsPerMetre(pixels.x, mm.x);
    y = PixelsPerMetre(pixels.y, mm.y);
}

bool RunBitmapExport(wxWindow* parent, const PixelSize& proposed, const ModelWindow& window, int maxViewportWidth,
                     int maxViewportHeight, ITileRenderer& renderer)
{
    PixelSize size = proposed;
    CString path;
    if (!AskBitmapExport(parent, size, path))
        return false;
    BitmapExportRequest request{size, maxViewportWidth, maxViewportHeight, window, 0, 0};
    ScreenPixelsPerMetre(request.pixelsPerMetreX, request.pixelsPerMetreY);
    CString error;
    if (!ExportBitmapFile(path, request, renderer, error)) {
        AfxMessageBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool CopyPictureToClipboard(const CDibImage& picture)
{
    if (!picture.IsValid())
        return false;
    const wxImage image = ToImage(picture);
    wxClipboardLocker locker;
    if (!locker)
        return false;
    wxTheClipboard->Clear();
    return wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
}

PageMetrics PrintoutPageMetrics(const wxPrintout& printout)
{
    int pageW = 0, pageH = 0, mmW = 0, mmH = 0;
    printout.GetPageSizePixels(&pageW, &pageH);
    printout.GetPageSizeMM(&mmW, &mmH);
    const wxRect paper = printout.GetPaperRectPixels();
    // The paper's rectangle is given relative to the printable area.
    return PageMetrics{pageW, pageH, mmW, mmH, -paper.x, -paper.y, paper.width, paper.height};
}

CTiledPrintout::CTiledPrintout(const wxString& title, ITileRenderer& renderer, const ModelWindow& window)
    : wxPrintout(title), m_renderer(renderer), m_window(window)
{
}

void CTiledPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
    *minPage = *maxPage = *selFrom = *selTo = 1;
}

void CTiledPrintout::DrawTiles(wxDC& dc, const PixelRect& target, const ModelWindow& window, int edge)
{
    if (!m_renderer.BeginTiles(edge))
        return;
    const size_t stride = size_t(edge) * kPictureRgbBytes;
    std::vector<uint8_t> rows(stride * size_t(edge));
    for (const Tile& tile : TileLayout(target.Width(), target.Height(), edge, window)) {
        if (!m_renderer.RenderTile(tile.window, edge, rows.data(), stride))
            break;
        dc.DrawBitmap(wxBitmap(TileImage(rows, edge, stride)), target.left + tile.x, target.top + tile.y);
    }
    m_renderer.EndTiles();
}

bool CTiledPrintout::OnPrintPage(int)
{
    if (IsPreview())
        return true;
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    const PageMetrics page = PrintoutPageMetrics(*this);
    const PixelRect target = PrintTargetRect(page);
    m_lastTarget = target;
    if (target.Width() <= 0 || target.Height() <= 0)
        return true;
    const int edge = PrintTileEdge(target.Width(), target.Height());
    m_lastEdge = edge;
    if (m_prepare)
        m_prepare();
    const ModelWindow window = WidenToPicture(m_window, target.Width(), target.Height());
    dc->SetClippingRegion(target.left, target.top, target.Width(), target.Height());
    // The tiles are put together into one picture, drawn at once: tiles
    // drawn one by one meet with a seam where the device scales or smooths
    // the edges of each picture (a PDF file's viewer does).
    CDibImage picture(target.Width(), target.Height());
    if (picture.IsValid()) {
        if (RenderTiled(picture, window, edge, m_renderer))
            dc->DrawBitmap(wxBitmap(ToImage(picture)), target.left, target.top);
    } else {
        // A picture larger than one image may be: its tiles one by one.
        DrawTiles(*dc, target, window, edge);
    }
    dc->DestroyClippingRegion();
    // A printer's context starts with the black pen; the toolkit's printer
    // device has none until one is set, and would stroke nothing.
    dc->SetPen(*wxBLACK_PEN);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->DrawRectangle(target.left, target.top, target.Width(), target.Height());
    if (m_finish)
        m_finish();
    return true;
}

} // namespace qap
