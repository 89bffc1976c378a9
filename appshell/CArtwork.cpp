/*
 * Draws the pictures as vector shapes at the size asked for, so no image files are loaded. The
 * public methods pick a painter function and hand it to Paint, which prepares a transparent
 * bitmap, sets up the scaling and runs the painter on it. Tool-bar painters come from a table
 * searched by glyph; the splash, bulb and about pictures have painters of their own. All are built
 * from a few shape helpers, which set the pen and brush on the shared context and leave them set,
 * so the order of calls decides both the colours and what covers what.
 */
#include "appshell/CArtwork.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace brontal {

namespace {

using Painter = std::function<void(wxGraphicsContext&)>;

// A transparent bitmap of the given size, painted in a 32 x 32 design space
// that is scaled uniformly and centred (design 0: drawn in pixels).
wxBitmap Paint(const wxSize& size, const Painter& paint, double design = 32.0)
{
    // A new image has no alpha channel and InitAlpha starts it opaque, so it is cleared to 0 here;
    // whatever the painter leaves untouched stays see-through.
    wxImage image(size);
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    std::fill(alpha, alpha + size.x * size.y, 0);
    wxBitmap bitmap(image, 32);
    {
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        // Without a graphics context the painter is skipped and the result is a fully transparent
        // bitmap.
        if (gc) {
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            if (design > 0) {
                // The shorter side sets the scale and the longer one gets equal margins. For 24 x
                // 16 the scale is 16 / 32 = 0.5 and the shift is (24 - 16) / 2 = 4 pixels across
                // and 0 down. Translate has to come before Scale, because otherwise the shift
                // would be scaled as well.
                const double scale = std::min(size.x, size.y) / design;
                gc->Translate((size.x - design * scale) / 2, (size.y - design * scale) / 2);
                gc->Scale(scale, scale);
            }
            paint(*gc);
        }
        dc.SelectObject(wxNullBitmap);
    }
    return bitmap;
}

// The palette shared by the glyphs. The shape helpers take kInk as their default line colour.
const wxColour kInk(40, 44, 52);
const wxColour kPaper(255, 255, 255);
const wxColour kBlue(37, 99, 190);
const wxColour kSteel(120, 136, 156);
const wxColour kRed(196, 48, 43);
const wxColour kGreen(46, 140, 70);
const wxColour kGold(232, 170, 40);

// The width is in the painter's units and scales with the picture: the default 2 becomes 1 pixel
// on a 16-pixel glyph. Round caps let separate strokes that share an end point look joined.
void Pen(wxGraphicsContext& gc, const wxColour& c, double width = 2.0)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(c).Width(width).Join(wxJOIN_ROUND).Cap(wxCAP_ROUND)));
}

// The outline is centred on the edge, so half the pen's width falls outside the rectangle: a box
// from 5 to 27 covers about 4 to 28. Painters must leave that margin at the border of the design
// space.
void Box(wxGraphicsContext& gc, double x, double y, double w, double h,
         const wxColour& fill, const wxColour& line = kInk)
{
    Pen(gc, line);
    gc.SetBrush(wxBrush(fill));
    gc.DrawRectangle(x, y, w, h);
}

void Line(wxGraphicsContext& gc, double x1, double y1, double x2, double y2,
          const wxColour& c = kInk, double width = 2.0)
{
    Pen(gc, c, width);
    gc.StrokeLine(x1, y1, x2, y2);
}

void Circle(wxGraphicsContext& gc, double cx, double cy, double r,
            const wxColour& fill, const wxColour& line = kInk)
{
    Pen(gc, line);
    // An invalid colour such as wxNullColour asks for an outline only, so what was drawn before
    // shows through.
    gc.SetBrush(fill.IsOk() ? wxBrush(fill) : *wxTRANSPARENT_BRUSH);
    gc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
}

// A sheet with its top right corner cut off by 7 units; the two lines at the end draw the folded
// flap. Width and height must be more than 7 for the shape to hold.
void Page(wxGraphicsContext& gc, double x, double y, double w, double h)
{
    wxGraphicsPath p = gc.CreatePath();
    p.MoveToPoint(x, y);
    p.AddLineToPoint(x + w - 7, y);
    p.AddLineToPoint(x + w, y + 7);
    p.AddLineToPoint(x + w, y + h);
    p.AddLineToPoint(x, y + h);
    p.CloseSubpath();
    Pen(gc, kInk);
    gc.SetBrush(wxBrush(kPaper));
    gc.DrawPath(p);
    Line(gc, x + w - 7, y, x + w - 7, y + 7);
    Line(gc, x + w - 7, y + 7, x + w, y + 7);
}

// Centres the text on (cx, cy) by its measured extent. The height is a point size in the painter's
// units, not the exact height of the letters.
void Text(wxGraphicsContext& gc, const wxString& text, double cx, double cy, double height,
          const wxColour& colour, bool bold = true)
{
    wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).Bold(bold));
    // Replaces the 10 points given above, since that constructor argument is only a starting
    // value. The font must be set on the context before the text is measured.
    font.SetFractionalPointSize(height);
    gc.SetFont(font, colour);
    double w = 0, h = 0;
    gc.GetTextExtent(text, &w, &h);
    gc.DrawText(text, cx - w / 2, cy - h / 2);
}

void Window(wxGraphicsContext& gc, double x, double y, double w, double h)
{
    Box(gc, x, y, w, h, kPaper);
    Pen(gc, kInk);
    gc.SetBrush(wxBrush(kBlue));
    gc.DrawRectangle(x, y, w, 5);
}

// The handle runs down to the right. Its start at 0.7 r in both directions lies on the rim,
// because 0.7 is about the cosine of 45 degrees.
void Magnifier(wxGraphicsContext& gc, double cx, double cy, double r)
{
    Circle(gc, cx, cy, r, wxColour(220, 234, 250));
    Line(gc, cx + r * 0.7, cy + r * 0.7, cx + r * 1.6, cy + r * 1.6, kInk, 3.5);
}

void Arrow(wxGraphicsContext& gc, double x1, double y1, double x2, double y2,
           const wxColour& c = kInk)
{
    Line(gc, x1, y1, x2, y2, c);
    // The head is two strokes of 5.5 units running back from the tip, each 0.5 radians off the
    // shaft. For an arrow from (16, 22) up to (16, 12) they end near (18.6, 16.8) and (13.4,
    // 16.8). atan2 copes with vertical shafts, where a quotient would divide by zero.
    const double a = std::atan2(y2 - y1, x2 - x1);
    const double l = 5.5;
    Line(gc, x2, y2, x2 - l * std::cos(a - 0.5), y2 - l * std::sin(a - 0.5), c);
    Line(gc, x2, y2, x2 - l * std::cos(a + 0.5), y2 - l * std::sin(a + 0.5), c);
}

// A roll pair with a groove between them, seen from the side.
void RollPair(wxGraphicsContext& gc, double cx, double cy, double r, double gap)
{
    // The gap is measured between the facing edges, so each centre lies half the gap plus the
    // radius from cy. With cy 16, radius 9 and gap 6 the centres are at 4 and 28, and the outer
    // parts of the rolls run off a square bitmap.
    Circle(gc, cx, cy - gap / 2 - r, r, kSteel);
    Circle(gc, cx, cy + gap / 2 + r, r, kSteel);
}

// A cube in an oblique view: front square and the top and side faces.
void Cube(wxGraphicsContext& gc, const wxColour& fill, const wxColour& line, double x = 4, double y = 11,
          double a = 17)
{
    // The depth is drawn as a shift up and to the right by 0.4 of the edge. With the defaults that
    // is 6.8, so the cube spans 4 to 27.8 across and 4.2 to 28 down.
    const double d = a * 0.4;
    wxGraphicsPath p = gc.CreatePath();
    p.AddRectangle(x, y, a, a);
    // The top and side are left open: the edges they omit are already drawn by a neighbouring
    // face, so no line is stroked twice.
    p.MoveToPoint(x, y); p.AddLineToPoint(x + d, y - d); p.AddLineToPoint(x + a + d, y - d);
    p.AddLineToPoint(x + a, y);
    p.MoveToPoint(x + a + d, y - d); p.AddLineToPoint(x + a + d, y + a - d); p.AddLineToPoint(x + a, y + a);
    Pen(gc, line);
    gc.SetBrush(fill.IsOk() ? wxBrush(fill) : *wxTRANSPARENT_BRUSH);
    gc.DrawPath(p);
}

void Triangle(wxGraphicsContext& gc, double x1, double y1, double x2, double y2, double x3, double y3,
              const wxColour& fill)
{
    wxGraphicsPath p = gc.CreatePath();
    p.MoveToPoint(x1, y1); p.AddLineToPoint(x2, y2); p.AddLineToPoint(x3, y3); p.CloseSubpath();
    Pen(gc, kInk);
    gc.SetBrush(wxBrush(fill));
    gc.DrawPath(p);
}

// The tool-bar glyphs, one row each.
struct SGlyphRow {
    // A plain function pointer is enough because the painters capture nothing.
    EGlyph glyph;
    void (*paint)(wxGraphicsContext&);
};

// The order of the rows has no effect on the result, as FindGlyph compares the glyph value and not
// the position; with two rows for one glyph the first would win. Coordinates are in the 32 x 32
// design space, with y growing downwards.
const SGlyphRow kGlyphs[] = {
    {EGlyph::New,
     [](wxGraphicsContext& gc) { Page(gc, 7, 3, 18, 26); }},
    {EGlyph::Open,
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 8, 24, 19, kGold);
        Box(gc, 3, 6, 10, 4, kGold);
        Arrow(gc, 16, 22, 16, 12, kInk);
    }},
    {EGlyph::Save,
     [](wxGraphicsContext& gc) {
        Box(gc, 4, 4, 24, 24, kBlue);
        Box(gc, 9, 4, 14, 9, kPaper);
        Box(gc, 8, 18, 16, 10, kPaper);
    }},
    {EGlyph::Copy,
     [](wxGraphicsContext& gc) { Page(gc, 3, 3, 16, 20); Page(gc, 13, 9, 16, 20); }},
    {EGlyph::PrintPreview,
     [](wxGraphicsContext& gc) { Page(gc, 4, 3, 18, 25); Magnifier(gc, 17, 17, 6); }},
    {EGlyph::Print,
     [](wxGraphicsContext& gc) {
        // Order matters: the printer body covers the lower end of the upper sheet, and the lower
        // sheet is then laid over the body.
        Box(gc, 9, 3, 14, 10, kPaper);
        Box(gc, 3, 12, 26, 11, kSteel);
        Box(gc, 9, 19, 14, 10, kPaper);
    }},
    {EGlyph::About,
     [](wxGraphicsContext& gc) {
        // Giving the line the fill's colour avoids the dark rim that the default would draw.
        Circle(gc, 16, 16, 13, kBlue, kBlue);
        Text(gc, "i", 16, 16, 17, kPaper);
    }},
    {EGlyph::ContextHelp,
     [](wxGraphicsContext& gc) {
        Circle(gc, 16, 16, 13, kGreen, kGreen);
        Text(gc, "?", 16, 16, 17, kPaper);
    }},
    {EGlyph::FinishedProduct, // finished product: round bar section
     [](wxGraphicsContext& gc) { Circle(gc, 16, 16, 12, kBlue); }},
    {EGlyph::StartingMaterial, // starting material: square billet
     [](wxGraphicsContext& gc) { Box(gc, 5, 5, 22, 22, kGold); }},
    {EGlyph::ProcessControl,
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 11, 6, 10, kSteel);
        Box(gc, 13, 11, 6, 10, kSteel);
        Box(gc, 23, 11, 6, 10, kSteel);
        Arrow(gc, 2, 27, 30, 27, kRed);
    }},
    {EGlyph::PositionSequence,
     [](wxGraphicsContext& gc) {
        // Three rows at y = 7, 16 and 25, each a bullet and a line.
        for (int i = 0; i < 3; ++i) {
            Circle(gc, 7, 7 + 9 * i, 2.5, kInk);
            Line(gc, 13, 7 + 9 * i, 28, 7 + 9 * i);
        }
    }},
    {EGlyph::GrooveEditor, // groove editor: roll pair with an oval pass
     [](wxGraphicsContext& gc) {
        // The gap between the rolls runs from 13 to 19 while the oval runs from 12 to 20, so it is
        // drawn last and cuts one unit into each roll.
        RollPair(gc, 16, 16, 9, 6);
        Pen(gc, kInk);
        gc.SetBrush(wxBrush(kRed));
        gc.DrawEllipse(7, 12, 18, 8);
    }},
    {EGlyph::Generate,
     [](wxGraphicsContext& gc) {
        wxGraphicsPath p = gc.CreatePath();
        p.MoveToPoint(8, 4);
        p.AddLineToPoint(27, 16);
        p.AddLineToPoint(8, 28);
        p.CloseSubpath();
        Pen(gc, kGreen);
        gc.SetBrush(wxBrush(kGreen));
        gc.DrawPath(p);
    }},
    {EGlyph::SurfaceCheck,
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 12, 26, 16, kSteel);
        // The two strokes of the tick meet at (14, 16).
        Line(gc, 8, 8, 14, 16, kGreen, 3.5);
        Line(gc, 14, 16, 27, 3, kGreen, 3.5);
    }},
    {EGlyph::LimitReduction,
     [](wxGraphicsContext& gc) {
        Box(gc, 4, 4, 24, 6, kSteel);
        Arrow(gc, 16, 12, 16, 28, kRed);
    }},
    {EGlyph::RollSegments,
     [](wxGraphicsContext& gc) {
        Box(gc, 4, 9, 24, 14, kSteel);
        Box(gc, 12, 9, 8, 14, kPaper);
        Line(gc, 1, 16, 4, 16);
        Line(gc, 28, 16, 31, 16);
    }},
    {EGlyph::FirstContact,
     [](wxGraphicsContext& gc) {
        // The roll's lower edge is at 15 and the outline adds one unit, so it just touches the
        // stock's top at 16, where the red dot marks the spot.
        Circle(gc, 16, 8, 7, kSteel);
        Box(gc, 4, 16, 24, 10, kGold);
        Circle(gc, 16, 16, 2.5, kRed, kRed);
    }},
    {EGlyph::ProductLength, // finished product along its length
     [](wxGraphicsContext& gc) {
        Box(gc, 2, 11, 28, 10, kBlue);
        // Paper-coloured lines across the bar divide it into three pieces.
        Line(gc, 12, 11, 12, 21, kPaper);
        Line(gc, 22, 11, 22, 21, kPaper);
    }},
    {EGlyph::PassRows,
     [](wxGraphicsContext& gc) {
        Box(gc, 2, 4, 28, 6, kGold);
        Box(gc, 2, 13, 24, 6, kBlue);
        Box(gc, 2, 22, 20, 6, kBlue);
    }},
    {EGlyph::Products3D, // 3D products
     [](wxGraphicsContext& gc) {
        Box(gc, 4, 12, 16, 16, kBlue);
        // The top and side faces share one path because both take the lighter blue. Cube has a
        // single fill for the whole body, so it cannot give the front a colour of its own.
        wxGraphicsPath p = gc.CreatePath();
        p.MoveToPoint(4, 12); p.AddLineToPoint(12, 4); p.AddLineToPoint(28, 4);
        p.AddLineToPoint(20, 12); p.CloseSubpath();
        p.MoveToPoint(20, 12); p.AddLineToPoint(28, 4); p.AddLineToPoint(28, 20);
        p.AddLineToPoint(20, 28); p.CloseSubpath();
        Pen(gc, kInk);
        gc.SetBrush(wxBrush(wxColour(120, 160, 220)));
        gc.DrawPath(p);
    }},
    {EGlyph::RollSegments3D, // 3D roll segments
     [](wxGraphicsContext& gc) {
        Pen(gc, kInk);
        gc.SetBrush(wxBrush(kSteel));
        gc.DrawRectangle(8, 6, 16, 20);
        gc.SetBrush(wxBrush(wxColour(170, 182, 196)));
        // The ellipses are centred on the rectangle's ends at x = 8 and x = 24, which makes it
        // read as a lying cylinder. They come last to cover its straight end lines.
        gc.DrawEllipse(4, 6, 8, 20);
        gc.DrawEllipse(20, 6, 8, 20);
    }},
    {EGlyph::MassChart,
     [](wxGraphicsContext& gc) {
        Line(gc, 4, 3, 4, 28);
        Line(gc, 4, 28, 29, 28);
        wxGraphicsPath p = gc.CreatePath();
        p.MoveToPoint(5, 24); p.AddLineToPoint(11, 14); p.AddLineToPoint(18, 18);
        p.AddLineToPoint(27, 6);
        Pen(gc, kRed, 2.5);
        // StrokePath draws the line only; DrawPath would also fill the area under the open curve.
        gc.StrokePath(p);
    }},
    {EGlyph::Templates,
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 5, 26, 22, kPaper);
        Pen(gc, kBlue);
        // Box has left a paper brush set, so the brush is cleared to keep the ellipse hollow. The
        // two lines then join its ends at x = 9 and x = 23 to the frame.
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        gc.DrawEllipse(9, 11, 14, 10);
        Line(gc, 3, 16, 9, 16, kBlue);
        Line(gc, 23, 16, 29, 16, kBlue);
    }},
    {EGlyph::Tables, // text tables
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 4, 26, 24, kPaper);
        for (double y : {10.0, 16.0, 22.0})
            Line(gc, 3, y, 29, y, kSteel, 1.5);
        Line(gc, 12, 4, 12, 28, kSteel, 1.5);
        // The header band is painted last, over the top of the column line and along the first
        // rule at y = 10.
        Box(gc, 3, 4, 26, 6, kBlue);
    }},
    {EGlyph::ImportedGeometry,
     [](wxGraphicsContext& gc) {
        wxGraphicsPath p = gc.CreatePath();
        p.MoveToPoint(4, 24); p.AddLineToPoint(12, 6); p.AddLineToPoint(28, 10);
        p.AddLineToPoint(22, 28); p.CloseSubpath();
        // A second subpath joins two opposite corners and splits the outline into two triangles.
        p.MoveToPoint(12, 6); p.AddLineToPoint(22, 28);
        Pen(gc, kGreen);
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        gc.DrawPath(p);
    }},
    {EGlyph::Drag,
     [](wxGraphicsContext& gc) {
        Arrow(gc, 16, 16, 16, 3); Arrow(gc, 16, 16, 16, 29);
        Arrow(gc, 16, 16, 3, 16); Arrow(gc, 16, 16, 29, 16);
    }},
    {EGlyph::Perspective, // perspective: axis tripod
     [](wxGraphicsContext& gc) {
        Arrow(gc, 12, 20, 12, 3, kGreen);
        Arrow(gc, 12, 20, 29, 20, kRed);
        Arrow(gc, 12, 20, 3, 29, kBlue);
    }},
    {EGlyph::ZoomBox,
     [](wxGraphicsContext& gc) {
        // The pen is built by hand because Pen makes solid lines only. The lens is drawn
        // afterwards and hides the lower right corner of the dashed frame.
        gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kInk).Width(1.5).Style(wxPENSTYLE_SHORT_DASH)));
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        gc.DrawRectangle(2, 2, 20, 16);
        Magnifier(gc, 17, 17, 6);
    }},
    {EGlyph::ZoomBack,
     [](wxGraphicsContext& gc) {
        Magnifier(gc, 13, 13, 8);
        Arrow(gc, 17, 13, 9, 13, kInk);
    }},
    {EGlyph::CentreOnPoint,
     [](wxGraphicsContext& gc) {
        // The ring is hollow; the cross hairs run through it and the red dot goes on top of their
        // crossing.
        Circle(gc, 16, 16, 9, wxNullColour);
        Line(gc, 16, 2, 16, 30);
        Line(gc, 2, 16, 30, 16);
        Circle(gc, 16, 16, 2.5, kRed, kRed);
    }},
    {EGlyph::Fit,
     [](wxGraphicsContext& gc) {
        Box(gc, 9, 9, 14, 14, kBlue);
        Arrow(gc, 8, 8, 2, 2); Arrow(gc, 24, 8, 30, 2);
        Arrow(gc, 8, 24, 2, 30); Arrow(gc, 24, 24, 30, 30);
    }},
    {EGlyph::NewWindow,
     [](wxGraphicsContext& gc) {
        Window(gc, 3, 4, 22, 18);
        // The plus sign is centred on (24, 24), over the window's lower right corner.
        Line(gc, 24, 18, 24, 30, kGreen, 3);
        Line(gc, 18, 24, 30, 24, kGreen, 3);
    }},
    {EGlyph::CloseWindow,
     [](wxGraphicsContext& gc) {
        Window(gc, 3, 4, 22, 18);
        Line(gc, 19, 19, 29, 29, kRed, 3);
        Line(gc, 29, 19, 19, 29, kRed, 3);
    }},
    {EGlyph::TileHorizontally,
     [](wxGraphicsContext& gc) { Window(gc, 3, 3, 26, 12); Window(gc, 3, 17, 26, 12); }},
    {EGlyph::TileVertically,
     [](wxGraphicsContext& gc) { Window(gc, 3, 3, 12, 26); Window(gc, 17, 3, 12, 26); }},
    {EGlyph::Cascade,
     [](wxGraphicsContext& gc) {
        Window(gc, 2, 2, 18, 14); Window(gc, 7, 8, 18, 14); Window(gc, 12, 14, 18, 14);
    }},
    {EGlyph::ArrangeIcons,
     [](wxGraphicsContext& gc) {
        Box(gc, 2, 3, 28, 26, kPaper);
        for (double x : {5.0, 14.0, 23.0})
            Box(gc, x, 21, 5, 5, kBlue);
    }},
    // viewer: display modes
    {EGlyph::Wireframe,
     [](wxGraphicsContext& gc) { Cube(gc, wxNullColour, kInk); }},
    {EGlyph::Shaded,
     [](wxGraphicsContext& gc) { Cube(gc, kSteel, kSteel); }},
    {EGlyph::MeshWireframe,
     [](wxGraphicsContext& gc) {
        Cube(gc, wxNullColour, kInk);
        Line(gc, 4, 11, 22, 29, kRed, 1.5); Line(gc, 11, 4, 29, 22, kBlue, 1.5);
    }},
    {EGlyph::ShadedWireframe,
     [](wxGraphicsContext& gc) { Cube(gc, kSteel, kInk); }},
    {EGlyph::Stereo, // red and green eyes
     [](wxGraphicsContext& gc) {
        Circle(gc, 10, 16, 7, kRed); Circle(gc, 22, 16, 7, kGreen);
        Line(gc, 17, 16, 15, 16);
    }},
    {EGlyph::CentralProjection, // rays meeting in a point
     [](wxGraphicsContext& gc) {
        Line(gc, 3, 16, 29, 4); Line(gc, 3, 16, 29, 28); Line(gc, 24, 6, 24, 26, kBlue, 3);
        Circle(gc, 3.5, 16, 2, kRed, kRed);
    }},
    {EGlyph::StereoSheet,
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 5, 26, 22, kPaper);
        Circle(gc, 11, 14, 4, kRed); Circle(gc, 21, 14, 4, kGreen);
        Line(gc, 7, 23, 25, 23, kSteel); Circle(gc, 15, 23, 2, kBlue, kBlue);
    }},
    // viewer: interactions
    {EGlyph::Dynamic, // turning arrows about a cube
     [](wxGraphicsContext& gc) {
        // A smaller cube than the default, so that the arc has room around it.
        Cube(gc, kSteel, kInk, 8, 8, 14);
        wxGraphicsPath p = gc.CreatePath();
        // Angles are in radians, and as y grows downwards those between pi and 2 pi lie above the
        // centre. The arc from 3.6 to 5.9 therefore passes over the cube and ends near (28.1,
        // 11.1), close to the tip of the arrow drawn below.
        p.AddArc(16, 16, 13, 3.6, 5.9, true);
        Pen(gc, kBlue); gc.SetBrush(*wxTRANSPARENT_BRUSH); gc.StrokePath(p);
        Arrow(gc, 26, 8, 28.5, 12.5, kBlue);
    }},
    {EGlyph::StereoAdjust,
     [](wxGraphicsContext& gc) {
        Circle(gc, 10, 12, 6, kRed); Circle(gc, 22, 12, 6, kGreen);
        Arrow(gc, 16, 26, 4, 26, kInk); Arrow(gc, 16, 26, 28, 26, kInk);
    }},
    // viewer: geometry
    {EGlyph::Import,
     [](wxGraphicsContext& gc) {
        Page(gc, 13, 3, 16, 22);
        Cube(gc, kGreen, kInk, 3, 16, 11);
        Arrow(gc, 21, 10, 10, 18, kBlue);
    }},
    {EGlyph::Translate,
     [](wxGraphicsContext& gc) {
        // The pale box is the old place and the filled one the new; the arrow leads from one to
        // the other.
        Box(gc, 3, 15, 10, 10, kPaper, kSteel); Box(gc, 18, 5, 10, 10, kSteel);
        Arrow(gc, 10, 18, 20, 12, kBlue);
    }},
    {EGlyph::Scale,
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 5, 22, 22, kPaper, kSteel);
        // Both boxes share the lower left corner at (3, 27), so the arrow shows growth away from a
        // fixed point.
        Box(gc, 3, 17, 10, 10, kSteel);
        Arrow(gc, 13, 17, 24, 6, kBlue);
    }},
    {EGlyph::Mirror,
     [](wxGraphicsContext& gc) {
        Line(gc, 16, 2, 16, 30, kBlue, 2);
        // The triangles mirror each other about x = 16: 13 pairs with 19 and 4 with 28.
        Triangle(gc, 13, 8, 13, 24, 4, 24, kSteel);
        Triangle(gc, 19, 8, 19, 24, 28, 24, kPaper);
    }},
    {EGlyph::Rotate,
     [](wxGraphicsContext& gc) {
        Box(gc, 10, 10, 12, 12, kSteel);
        wxGraphicsPath p = gc.CreatePath();
        // The end angle is smaller than the start, so the clockwise sweep passes through 2 pi and
        // covers about half a turn. It ends near (27.5, 19.5), where the arrow head sits.
        p.AddArc(16, 16, 12, 3.4, 0.3, true);
        Pen(gc, kBlue); gc.SetBrush(*wxTRANSPARENT_BRUSH); gc.StrokePath(p);
        Arrow(gc, 27, 16, 27.5, 20, kBlue);
    }},
    {EGlyph::FlipNormals,
     [](wxGraphicsContext& gc) {
        Line(gc, 3, 20, 29, 20, kInk, 3);
        Arrow(gc, 10, 20, 10, 4, kGreen); Arrow(gc, 22, 20, 22, 30, kRed);
    }},
    {EGlyph::ResetTrimLoops,
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 3, 26, 26, kSteel);
        Circle(gc, 16, 16, 7, kPaper, kRed);
        Line(gc, 11, 11, 21, 21, kRed); Line(gc, 21, 11, 11, 21, kRed);
    }},
    {EGlyph::ColourSelection,
     [](wxGraphicsContext& gc) {
        Circle(gc, 11, 11, 7, kRed); Circle(gc, 21, 11, 7, kGreen); Circle(gc, 16, 20, 7, kBlue);
    }},
    {EGlyph::SelectAll,
     [](wxGraphicsContext& gc) {
        // Four squares in a 2 x 2 grid. ClearSelection draws the same grid in paper white, so the
        // two buttons read as a pair.
        for (double x : {4.0, 18.0})
            for (double y : {4.0, 18.0})
                Box(gc, x, y, 10, 10, wxColour(255, 0, 128));
    }},
    {EGlyph::ClearSelection,
     [](wxGraphicsContext& gc) {
        for (double x : {4.0, 18.0})
            for (double y : {4.0, 18.0})
                Box(gc, x, y, 10, 10, kPaper, kSteel);
    }},
    {EGlyph::PickNext,
     [](wxGraphicsContext& gc) { Box(gc, 3, 9, 14, 14, wxColour(0, 230, 230)); Arrow(gc, 18, 16, 30, 16); }},
    {EGlyph::PickPrevious,
     [](wxGraphicsContext& gc) { Box(gc, 15, 9, 14, 14, wxColour(0, 230, 230)); Arrow(gc, 14, 16, 2, 16); }},
    {EGlyph::AddPicked,
     [](wxGraphicsContext& gc) {
        Box(gc, 3, 9, 16, 16, wxColour(0, 230, 230));
        Line(gc, 25, 4, 25, 16, kGreen, 3); Line(gc, 19, 10, 31, 10, kGreen, 3);
    }},
    {EGlyph::RemovePicked,
     [](wxGraphicsContext& gc) { Box(gc, 3, 9, 16, 16, wxColour(0, 230, 230)); Line(gc, 19, 10, 31, 10, kRed, 3); }},
    {EGlyph::Delete,
     [](wxGraphicsContext& gc) { Line(gc, 6, 6, 26, 26, kRed, 4); Line(gc, 26, 6, 6, 26, kRed, 4); }},
    {EGlyph::Statistics,
     [](wxGraphicsContext& gc) {
        // Each bar's top and height add up to 28, which gives them a common base line.
        Box(gc, 5, 18, 5, 10, kBlue); Box(gc, 13, 10, 5, 18, kGreen); Box(gc, 21, 4, 5, 24, kRed);
    }},
    {EGlyph::GridSnap,
     [](wxGraphicsContext& gc) {
        // Dots at 5, 12, 19 and 26 in both directions. The red line starts and ends exactly on two
        // of them.
        for (double x = 5; x < 30; x += 7)
            for (double y = 5; y < 30; y += 7)
                Circle(gc, x, y, 1.2, kInk, kInk);
        Line(gc, 12, 12, 26, 26, kRed);
    }},
    {EGlyph::Settings,
     [](wxGraphicsContext& gc) {
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart, reach from radius 9 to 14. They are drawn before the
            // disc of radius 9 so that it covers their inner ends.
            const double a = i * M_PI / 4;
            Line(gc, 16 + 9 * std::cos(a), 16 + 9 * std::sin(a), 16 + 14 * std::cos(a), 16 + 14 * std::sin(a),
                 kSteel, 4);
        }
        Circle(gc, 16, 16, 9, kSteel); Circle(gc, 16, 16, 4, kPaper);
    }},
};
// Stands in for a glyph without a table row, so a button still gets a visible picture.
void PaintNoGlyph(wxGraphicsContext& gc)
{
    Box(gc, 6, 6, 20, 20, kSteel);
}

// A linear search, returning null when no row matches. EGlyph::None has no row and so ends there
// too.
const SGlyphRow* FindGlyph(EGlyph glyph)
{
    for (const SGlyphRow& row : kGlyphs)
        if (row.glyph == glyph)
            return &row;
    return nullptr;
}

// Splash: a roll stand seen from the side with the program's name.
// The splash's background and texts; the picture between them is the
// program's own.
void PaintSplashFrame(wxGraphicsContext& gc, double w, double h, const char* name, const char* line)
{
    wxFont title(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).Bold());
    title.SetFractionalPointSize(h * 0.16);
    gc.SetFont(title, *wxWHITE);
    gc.DrawText(name, w * 0.06, h * 0.12);
    wxFont sub(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
    sub.SetFractionalPointSize(h * 0.045);
    gc.SetFont(sub, wxColour(220, 230, 245));
    gc.DrawText(line, w * 0.06, h * 0.68);
    gc.DrawText("Kavul", w * 0.06, h * 0.82);
}

// The viewer's splash: a shaded surface patch as a wire frame on the same
// blue ground.
void PaintViewerSplash(wxGraphicsContext& gc, double w, double h)
{
    gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, 0, h, wxColour(24, 46, 84), wxColour(48, 96, 160)));
    // No pen, so the ground reaches the edges without a border line.
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.DrawRectangle(0, 0, w, h);
    const double cx = w * 0.74, cy = h * 0.36, s = h * 0.045;
    constexpr int kCells = 6;
    // A saddle seen from above in an oblique projection.
    auto at = [&](int i, int j) {
        const double u = i - kCells / 2.0, v = j - kCells / 2.0;
        const double z = (u * u - v * v) * 0.12;
        return wxPoint2DDouble(cx + (u - v) * s * 1.2, cy + (u + v) * s * 0.6 - z * s);
    };
    // A cell is painted after its neighbours with smaller indices, which lie further back, so
    // nearer cells cover farther ones.
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            // The corners go round the cell in order; swapping the last two would make the outline
            // cross itself.
            const wxPoint2DDouble p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            // Five greys from 150 to 198 repeat along the diagonals. The blue part is 40 higher,
            // at most 238, so the cap at 255 matters only if these numbers are raised.
            const int shade = 150 + 12 * ((i + j) % 5);
            gc.SetBrush(wxBrush(wxColour(shade, shade, std::min(255, shade + 40))));
            gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(20, 30, 60)).Width(1)));
            wxGraphicsPath path = gc.CreatePath();
            path.MoveToPoint(p[0]);
            for (int k = 1; k < 4; ++k)
                path.AddLineToPoint(p[k]);
            path.CloseSubpath();
            gc.DrawPath(path);
        }
    PaintSplashFrame(gc, w, h, "Qap", "3D viewer of EDX, IGES, VDA-FS and STL files");
}

void PaintSplash(wxGraphicsContext& gc, double w, double h)
{
    gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, 0, h, wxColour(24, 46, 84), wxColour(48, 96, 160)));
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.DrawRectangle(0, 0, w, h);
    // rolls and a glowing bar between them
    const double cx = w * 0.78, cy = h * 0.5, r = h * 0.26, gap = h * 0.08;
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(20, 24, 30)).Width(2)));
    // The gradient's bright focus lies a third of the radius left of the roll's centre and 0.3 of
    // it above. The lower roll uses the same offsets, so both seem lit from one side.
    gc.SetBrush(gc.CreateRadialGradientBrush(cx - r / 3, cy - gap / 2 - r * 1.3, cx, cy - gap / 2 - r, r,
                                             wxColour(210, 218, 228), wxColour(110, 122, 140)));
    gc.DrawEllipse(cx - r, cy - gap / 2 - 2 * r, 2 * r, 2 * r);
    gc.SetBrush(gc.CreateRadialGradientBrush(cx - r / 3, cy + gap / 2 + r * 0.7, cx, cy + gap / 2 + r, r,
                                             wxColour(210, 218, 228), wxColour(110, 122, 140)));
    gc.DrawEllipse(cx - r, cy + gap / 2, 2 * r, 2 * r);
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, cx, 0, wxColour(255, 200, 60), wxColour(240, 90, 30)));
    // The bar ends at cx, where the rolls are closest. It takes 0.9 of the gap: at a height of 300
    // the gap is 24 and the bar 21.6, leaving 1.2 free on each side.
    gc.DrawRectangle(0, cy - gap * 0.45, cx, gap * 0.9);

    PaintSplashFrame(gc, w, h, "Brontal", "Roll-pass design for bars, rods and sections");
}

void PaintBulb(wxGraphicsContext& gc)
{
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(wxColour(150, 110, 0)).Width(1.5)));
    // The gradient's outer circle has the centre and radius of the ellipse below, so kGold is
    // reached exactly at the rim.
    gc.SetBrush(gc.CreateRadialGradientBrush(13, 10, 16, 13, 11, wxColour(255, 250, 200), kGold));
    gc.DrawEllipse(5, 2, 22, 22);
    // Drawn after the glass, whose lower end it covers from y = 22.
    Box(gc, 11, 22, 10, 7, wxColour(180, 180, 180), wxColour(90, 90, 90));
    Line(gc, 11, 25, 21, 25, wxColour(90, 90, 90), 1.5);
}

// Serves both the about box and the program icons, so its shapes must stay readable at 16 pixels.
void PaintAboutPicture(wxGraphicsContext& gc)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, 0, 32, wxColour(24, 46, 84), wxColour(48, 96, 160)));
    gc.DrawRoundedRectangle(0, 0, 32, 32, 4);
    RollPair(gc, 16, 16, 7, 4);
    // RollPair leaves an ink pen set; without this the bar would get a dark outline.
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(wxColour(250, 140, 40)));
    gc.DrawRectangle(2, 14.5, 14, 3);
}

} // namespace

wxBitmap CArtwork::GetBitmap(unsigned id)
{
    switch (id) {
    case IDB_SPLASH:
        // With design 0 nothing is scaled, so the size passed to the painter must be the same as
        // the bitmap's.
        return Paint(wxSize(480, 300), [](wxGraphicsContext& gc) { PaintSplash(gc, 480, 300); }, 0);
    case IDB_LIGHTBULB:
        return Paint(wxSize(48, 48), PaintBulb);
    case IDB_ABOUT:
        return Paint(wxSize(96, 96), PaintAboutPicture);
    default:
        return wxBitmap();
    }
}

wxBitmap CArtwork::ViewerSplash()
{
    return Paint(wxSize(480, 300), [](wxGraphicsContext& gc) { PaintViewerSplash(gc, 480, 300); }, 0);
}

wxBitmap CArtwork::ToolGlyph(EGlyph glyph, const wxSize& size)
{
    const SGlyphRow* row = FindGlyph(glyph);
    // The fallback keeps the result a valid bitmap of the requested size whatever glyph is passed.
    return Paint(size, row ? row->paint : PaintNoGlyph);
}

wxBitmap CArtwork::ToolGlyphMono(EGlyph glyph, const wxSize& size)
{
    // The glyph is painted in colour and then converted by way of a wxImage, so no second set of
    // painters is needed and the shapes match the coloured ones.
    return wxBitmap(ToolGlyph(glyph, size).ConvertToImage().ConvertToGreyscale(), 32);
}

bool CArtwork::HasGlyph(EGlyph glyph)
{
    return FindGlyph(glyph) != nullptr;
}

wxIconBundle CArtwork::ProgramIcons()
{
    wxIconBundle bundle;
    for (int size : {16, 32, 48, 64}) {
        wxIcon icon;
        // Each size is painted afresh instead of being resized from another, so the lines are
        // smoothed for that size; at 16 pixels the scale is 0.5, at 64 it is 2.
        icon.CopyFromBitmap(Paint(wxSize(size, size), PaintAboutPicture));
        bundle.AddIcon(icon);
    }
    return bundle;
}

} // namespace brontal

namespace brontal {

wxIcon CArtwork::SmallProgramIcon()
{
    // The bundle holds an icon of exactly this size, so nothing is scaled. Every call paints all
    // four sizes to use one.
    return ProgramIcons().GetIcon(wxSize(16, 16));
}

} // namespace brontal
