/*
 * Makes the view's mouse cursors at run time, so no cursor images are loaded. A request by number
 * is answered with the stock blank cursor, with one already kept, or through a table that pairs
 * the number with a figure and a pressed state. The figure is then stroked into a transparent
 * bitmap, which becomes an image and then a cursor. Each drawn cursor is kept in a static map, so
 * a number is drawn once.
 */
#include "viewer/view/ViewCursors.h"

#include "viewer/view/Interactions.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <cmath>
#include <map>
#include <memory>

namespace qap {

namespace {

constexpr int kSize = 32;
constexpr int kHot = kSize / 2;

enum class EMark { Turn, Pan, Zoom, Stereo, StereoShift, StereoDistance, Pick };

// A black figure with a white rim on a transparent square, hot spot in the
// middle; a pressed button fills the middle dot.
wxCursor Draw(EMark mark, bool pressed)
{
    wxImage image(kSize, kSize);
    image.InitAlpha();
    // InitAlpha leaves the image opaque, so the alpha is cleared by hand; otherwise the figure
    // would sit on a solid square.
    std::fill(image.GetAlpha(), image.GetAlpha() + kSize * kSize, 0);
    wxBitmap bitmap(image, 32);
    {
        // This block ends the graphics context first and then the DC, so neither still holds the
        // bitmap when it is converted below.
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) {
            // Both passes stroke the same path: white 4 wide, then black 2 wide over it, which
            // leaves a rim of 1 on either side. In the other order the white would cover the
            // black.
            for (int pass = 0; pass < 2; ++pass) {
                gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(pass == 0 ? *wxWHITE : *wxBLACK).Width(pass == 0 ? 4 : 2)));
                gc->SetBrush(*wxTRANSPARENT_BRUSH);
                wxGraphicsPath p = gc->CreatePath();
                switch (mark) {
                case EMark::Turn:
                    // Angles are in radians with y pointing down. The arc ends at 2.8, about (5.6,
                    // 19.7), and the short stroke meets it at (5, 20).
                    p.AddArc(kHot, kHot, 11, 0.3, 2.8, true);
                    p.MoveToPoint(kHot - 10, kHot + 9); p.AddLineToPoint(kHot - 11, kHot + 4);
                    break;
                case EMark::Pan:
                    p.MoveToPoint(kHot, 2); p.AddLineToPoint(kHot, kSize - 2);
                    p.MoveToPoint(2, kHot); p.AddLineToPoint(kSize - 2, kHot);
                    break;
                case EMark::Zoom:
                    p.AddCircle(kHot - 3, kHot - 3, 8);
                    // The handle starts at (19, 19), on the circle's rim: 13 + 8 * 0.71 is about
                    // 18.7.
                    p.MoveToPoint(kHot + 3, kHot + 3); p.AddLineToPoint(kSize - 3, kSize - 3);
                    break;
                case EMark::Stereo:
                case EMark::StereoShift:
                case EMark::StereoDistance:
                    p.AddCircle(kHot - 7, kHot, 5);
                    p.AddCircle(kHot + 7, kHot, 5);
                    if (mark == EMark::StereoShift) {
                        p.MoveToPoint(4, kHot + 10); p.AddLineToPoint(kSize - 4, kHot + 10);
                    } else if (mark == EMark::StereoDistance) {
                        p.MoveToPoint(kHot, 2); p.AddLineToPoint(kHot, kHot - 6);
                    }
                    break;
                case EMark::Pick:
                    p.MoveToPoint(kHot, 4); p.AddLineToPoint(kHot, kSize - 4);
                    p.MoveToPoint(4, kHot); p.AddLineToPoint(kSize - 4, kHot);
                    p.AddRectangle(kHot - 5, kHot - 5, 10, 10);
                    break;
                }
                gc->StrokePath(p);
            }
            // Filled after both passes, so that the dot lies on top of the figure's lines.
            if (pressed) {
                gc->SetPen(*wxBLACK_PEN);
                gc->SetBrush(*wxBLACK_BRUSH);
                gc->DrawEllipse(kHot - 3, kHot - 3, 6, 6);
            }
        }
        dc.SelectObject(wxNullBitmap);
    }
    wxImage cursorImage = bitmap.ConvertToImage();
    // The hot spot must be set before the cursor is built, as wxCursor reads it from the image's
    // options.
    cursorImage.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kHot);
    cursorImage.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kHot);
    return wxCursor(cursorImage);
}

} // namespace

wxCursor ViewCursor(int id)
{
    if (id == kBlankCursor)
        return wxCursor(wxCURSOR_BLANK);
    // The map has no lock, so calls must come from one thread.
    static std::map<int, wxCursor> cursors;
    if (const auto it = cursors.find(id); it != cursors.end())
        return it->second;
    struct { int id; EMark mark; bool pressed; } const table[] = {
        {CURSOR_DYNAMIC_GROUP, EMark::Turn, false},  {CURSOR_DYNAMIC, EMark::Turn, false},
        {CURSOR_DYNAMIC_PAN, EMark::Pan, false},     {CURSOR_DYNAMIC_ZOOM, EMark::Zoom, false},
        {CURSOR_DYNAMIC_DOWN, EMark::Turn, true},    {CURSOR_DYNAMIC_PAN_DOWN, EMark::Pan, true},
        {CURSOR_DYNAMIC_ZOOM_DOWN, EMark::Zoom, true},
        {CURSOR_PROP_GROUP, EMark::Stereo, false},   {CURSOR_PROP, EMark::Stereo, false},
        {CURSOR_PROP_SHIFT, EMark::StereoShift, false}, {CURSOR_PROP_CTRL, EMark::StereoDistance, false},
        {CURSOR_PROP_DOWN, EMark::Stereo, true},     {CURSOR_PROP_DOWN_SHIFT, EMark::StereoShift, true},
        {CURSOR_PROP_DOWN_CTRL, EMark::StereoDistance, true},
        {CURSOR_PICK, EMark::Pick, false},
    };
    for (const auto& row : table) {
        if (row.id == id) {
            const wxCursor cursor = Draw(row.mark, row.pressed);
            cursors[id] = cursor;
            return cursor;
        }
    }
    // An unknown number is not kept, so it runs through the table again at each call.
    return wxCursor(wxCURSOR_ARROW);
}

} // namespace qap
