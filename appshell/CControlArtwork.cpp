#include "appshell/CControlArtwork.h"

#include "appshell/PerspektiveLogic.h"
#include "geometry/core/CVertex.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cmath>

namespace brontal {

namespace {

const wxColour kMagenta(255, 0, 255);
const wxColour kControlInk(40, 44, 52);
const wxColour kFace(236, 236, 236);
const wxColour kPressed(208, 212, 220);
const wxColour kFocus(37, 99, 190);
const wxColour kAxisColours[3] = {wxColour(196, 48, 43), wxColour(46, 140, 70), wxColour(37, 99, 190)};

constexpr int kViewWidth = 40;
constexpr int kViewHeight = 32;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

void Triangle(wxDC& dc, const wxPoint& a, const wxPoint& b, const wxPoint& c)
{
    const wxPoint points[3] = {a, b, c};
    dc.DrawPolygon(3, points);
}

// Where a model direction lands in a preset's picture: the axis to the
// right and the axis up turned by the two tilt angles, then seen from the
// front (screen y grows down).
wxPoint Project(const SPerspektivePreset& p, int axis, double length, const wxPoint& centre)
{
    const CVektor d(axis);
    const CVektor right(p.axis1), up(p.axis2);
    const CVektor toward = CrossProduct(right, up);
    // Screen coordinates before the tilt: right, up, towards the viewer.
    const double x = DotProduct(d, right), y = DotProduct(d, up), z = DotProduct(d, toward);
    const double a1 = p.angle1 * kDegree, a2 = p.angle2 * kDegree;
    // Turn about the up axis by angle 1, then about the right axis by angle 2.
    const double x1 = x * std::cos(a1) + z * std::sin(a1);
    const double z1 = -x * std::sin(a1) + z * std::cos(a1);
    const double y2 = y * std::cos(a2) - z1 * std::sin(a2);
    return wxPoint(centre.x + int(std::lround(x1 * length)), centre.y - int(std::lround(y2 * length)));
}

// Spin image 0 (decrease: a triangle pointing left) or 1 (increase: one
// pointing right) with its left edge at x0.
void DrawSpinArrow(wxDC& dc, int index, int x0)
{
    dc.SetPen(wxPen(kControlInk));
    dc.SetBrush(wxBrush(kControlInk));
    const int cy = CControlArtwork::kSpinImageHeight / 2;
    const int cx = x0 + CControlArtwork::kSpinImageWidth / 2;
    if (index == 0)
        Triangle(dc, {cx - 4, cy}, {cx + 3, cy - 6}, {cx + 3, cy + 6});
    else
        Triangle(dc, {cx + 4, cy}, {cx - 3, cy - 6}, {cx - 3, cy + 6});
}

} // namespace

wxBitmap CControlArtwork::SpinStrip()
{
    wxBitmap strip(2 * kSpinImageWidth, kSpinImageHeight, 24);
    {
        wxMemoryDC dc(strip);
        dc.SetBackground(wxBrush(kMagenta));
        dc.Clear();
        DrawSpinArrow(dc, 0, 0);
        DrawSpinArrow(dc, 1, kSpinImageWidth);
        dc.SelectObject(wxNullBitmap);
    }
    strip.SetMask(new wxMask(strip, kMagenta));
    return strip;
}

wxBitmap CControlArtwork::SpinImage(int index)
{
    // Drawn on its own, not cut from the masked strip: the toolkit's cutting
    // of a masked bitmap whose width is no multiple of 4 reads past the
    // mask. The magenta ground becomes transparent through an alpha
    // channel, so no mask is made at all.
    wxBitmap picture(kSpinImageWidth, kSpinImageHeight, 24);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(wxBrush(kMagenta));
        dc.Clear();
        DrawSpinArrow(dc, index == 0 ? 0 : 1, 0);
        dc.SelectObject(wxNullBitmap);
    }
    wxImage image = picture.ConvertToImage();
    image.SetMaskColour(kMagenta.Red(), kMagenta.Green(), kMagenta.Blue());
    image.InitAlpha(); // the mask colour becomes alpha 0, the mask goes
    return wxBitmap(image);
}

wxBitmap CControlArtwork::ViewButton(const wxString& name)
{
    long number = 0;
    if (name.length() != 6 || !name.StartsWith("VIEW") || !name.Mid(4, 1).ToLong(&number) || number < 1
        || number > long(kPerspektivePresets.size()))
        return wxBitmap();
    const wxChar state = name[5];
    if (state != 'U' && state != 'D' && state != 'F')
        return wxBitmap();
    const SPerspektivePreset& preset = kPerspektivePresets[size_t(number - 1)];

    wxBitmap bitmap(kViewWidth, kViewHeight, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(state == 'D' ? kPressed : kFace));
    dc.Clear();
    const wxPoint shift = state == 'D' ? wxPoint(1, 1) : wxPoint(0, 0);
    const wxPoint centre = wxPoint(kViewWidth / 2, kViewHeight / 2 + 2) + shift;
    // A unit cube's edges along the three axes from the origin corner.
    dc.SetPen(wxPen(wxColour(150, 156, 166)));
    const double edge = 10.0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            if (a == b)
                continue;
            const wxPoint pa = Project(preset, a, edge, centre);
            const wxPoint pb = Project(preset, b, edge, centre);
            dc.DrawLine(pa, pa + (pb - centre));
        }
    // The three axes, coloured x red, y green, z blue.
    for (int a = 0; a < 3; ++a) {
        dc.SetPen(wxPen(kAxisColours[a], 2));
        dc.DrawLine(centre, Project(preset, a, 14.0, centre));
    }
    dc.SetPen(wxPen(state == 'F' ? kFocus : kControlInk, state == 'F' ? 2 : 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, kViewWidth, kViewHeight);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace brontal
