/*
 * Draws the notice bitmaps, frame icons and drag cursors of the views in code and hands them out
 * by resource id. Notices and cursors go through Paint, which runs a drawing callback on a
 * transparent canvas, while frame icons take a glyph from CArtwork at several sizes. Nothing is
 * cached, so each request draws its picture again, and an unknown id falls through to a default
 * result.
 */
#include "designapp/views/CViewArtwork.h"

#include "appshell/CArtwork.h"
#include "designapp/views/CStrg.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <memory>

namespace brontal {

namespace {

// The painters use fixed pixel coordinates made for this size, so a change here crops or pads the
// drawing and does not scale it.
constexpr int kNoticeSize = 64;
constexpr int kIconSizes[] = {16, 24, 32, 48};
constexpr int kCursorSize = 32;

// A transparent bitmap painted through a graphics context.
template <class F>
wxBitmap Paint(int w, int h, F paint)
{
    wxImage image(w, h);
    // InitAlpha makes the image opaque, so the loop has to clear each pixel; otherwise the
    // unpainted background would show as a solid block.
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetAlpha(x, y, 0);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (gc)
        paint(*gc);
    // The context writes its drawing back to the image when it is destroyed, so it must go before
    // the bitmap is made. Without a context the result is a fully transparent bitmap.
    gc.reset();
    return wxBitmap(image);
}

// 11020: a roll pair with a question mark (nothing built in 3D yet).
void PaintNo3D(wxGraphicsContext& gc)
{
    gc.SetPen(wxPen(wxColour(60, 60, 60), 2));
    gc.SetBrush(wxBrush(wxColour(170, 180, 195)));
    gc.DrawEllipse(8, 2, 48, 24);
    gc.DrawEllipse(8, 38, 48, 24);
    gc.SetBrush(wxBrush(wxColour(240, 150, 40)));
    // The bar covers y 28 to 36, between the ellipses that end at 26 and start at 38.
    gc.DrawRectangle(4, 28, 56, 8);
    gc.SetFont(wxFont(wxFontInfo(20).Bold()), wxColour(200, 30, 30));
    gc.DrawText("?", 26, 18);
}

// 11021: an empty table.
void PaintNoTable(wxGraphicsContext& gc)
{
    gc.SetPen(wxPen(wxColour(60, 60, 60), 2));
    gc.SetBrush(*wxWHITE_BRUSH);
    gc.DrawRectangle(6, 6, 52, 52);
    // Gives row lines at y 18, 30, 42 and 54; the frame's lower edge is at 6 + 52 = 58.
    for (int y = 18; y < 58; y += 12)
        gc.StrokeLine(6, y, 58, y);
    gc.StrokeLine(24, 6, 24, 58);
    gc.SetPen(wxPen(wxColour(200, 30, 30), 4));
    gc.StrokeLine(12, 52, 52, 12);
}

EGlyph ModeGlyph(UINT id)
{
    switch (id) {
    case 10007: return EGlyph::ProductLength;
    case 10008: return EGlyph::PassRows;
    case 10009: return EGlyph::Products3D;
    case 10010: return EGlyph::RollSegments3D;
    case 10011: return EGlyph::Templates;
    case 10012: return EGlyph::Tables;
    case 10013: return EGlyph::ImportedGeometry;
    case 10014: return EGlyph::MassChart;
    default: return EGlyph::None;
    }
}

// The drag cursors: a circular arrow (rotate), a cross of arrows (pan) or a
// magnifier (zoom); filled when the button is pressed.
wxCursor DrawCursor(int kind, bool pressed)
{
    wxBitmap bitmap = Paint(kCursorSize, kCursorSize, [&](wxGraphicsContext& gc) {
        const wxColour ink = pressed ? wxColour(0, 0, 0) : wxColour(30, 30, 30);
        gc.SetPen(wxPen(*wxWHITE, 4));
        // Draws each shape twice, 4 wide in white and then 2 wide in ink, which leaves a white rim
        // of about one pixel on both sides, visible on dark backgrounds.
        auto stroke = [&](auto draw) {
            gc.SetPen(wxPen(*wxWHITE, 4));
            draw();
            gc.SetPen(wxPen(ink, 2));
            draw();
        };
        gc.SetBrush(pressed ? wxBrush(wxColour(250, 200, 60)) : *wxTRANSPARENT_BRUSH);
        if (kind == 0) { // rotate
            stroke([&] { gc.DrawEllipse(6, 6, 20, 20); });
            stroke([&] { gc.StrokeLine(22, 4, 26, 9); gc.StrokeLine(26, 9, 20, 11); });
        } else if (kind == 1) { // pan
            stroke([&] { gc.StrokeLine(16, 3, 16, 29); gc.StrokeLine(3, 16, 29, 16); });
            stroke([&] { gc.StrokeLine(12, 7, 16, 3); gc.StrokeLine(16, 3, 20, 7); });
            stroke([&] { gc.StrokeLine(12, 25, 16, 29); gc.StrokeLine(16, 29, 20, 25); });
        } else { // zoom
            stroke([&] { gc.DrawEllipse(4, 4, 16, 16); });
            stroke([&] { gc.StrokeLine(18, 18, 28, 28); });
        }
    });
    wxImage image = bitmap.ConvertToImage();
    // The hotspot must be set before the cursor is built from the image. 32 / 2 = 16 is the centre
    // of the rotate circle (6 to 26) and the crossing point of the pan arrows.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kCursorSize / 2);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kCursorSize / 2);
    return wxCursor(image);
}

} // namespace

wxBitmap CViewArtwork::GetBitmap(UINT id)
{
    switch (id) {
    case IDB_NO_3D: return Paint(kNoticeSize, kNoticeSize, PaintNo3D);
    case IDB_NO_PASS_TABLE: return Paint(kNoticeSize, kNoticeSize, PaintNoTable);
    // An invalid bitmap, so callers can test it with IsOk.
    default: return wxBitmap();
    }
}

wxIconBundle CViewArtwork::GetFrameIcon(UINT id)
{
    wxIconBundle bundle;
    for (int size : kIconSizes) {
        wxIcon icon;
        icon.CopyFromBitmap(CArtwork::ToolGlyph(ModeGlyph(id), wxSize(size, size)));
        bundle.AddIcon(icon);
    }
    return bundle;
}

wxCursor CViewArtwork::GetCursor(int id)
{
    switch (id) {
    case IDC_DRAG_ROTATE: return DrawCursor(0, false);
    case IDC_DRAG_PAN: return DrawCursor(1, false);
    case IDC_DRAG_ZOOM: return DrawCursor(2, false);
    case IDC_DRAG_ROTATE_PRESSED: return DrawCursor(0, true);
    case IDC_DRAG_PAN_PRESSED: return DrawCursor(1, true);
    case IDC_DRAG_ZOOM_PRESSED: return DrawCursor(2, true);
    default: return wxCursor(wxCURSOR_ARROW);
    }
}

} // namespace brontal
