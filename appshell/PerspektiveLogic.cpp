/*
 * Maps two tilt angles to a marker pixel and back, and computes the marks and the dialog layout
 * around that field. A hundred degrees span the width or height less one pixel; the second angle
 * grows upwards while pixel rows grow downwards, so its sign flips. SetClientSize has to come
 * before SetAngles, because the scale comes from the size and a resize leaves the marker's pixel
 * alone. The axis helpers rely on indices i and i + 3 being opposite directions.
 */
#include "appshell/PerspektiveLogic.h"

#include "geometry/core/CVertex.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace brontal {

namespace {

// A component of the third axis larger than this names it.
constexpr double kAxisComponentMin = 0.1;
// Half degrees per degree.
constexpr double kHalvesPerDegree = 2.0;

// Truncation after adding a half rounds to nearest for values from 0 up, which is what angles
// within -50 to +50 give.
int RoundPixel(double v)
{
    return int(v + 0.5);
}

} // namespace

const char* const kAxisNames[kAxisCount] = {"+X", "+Y", "+Z", "-X", "-Y", "-Z"};

void CPerspektiveField::SetClientSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void CPerspektiveField::SetAngles(double angle1, double angle2)
{
    const double c = PixelsPerDegreeX();
    const double e = PixelsPerDegreeY();
    // With a field of 201 by 201 pixels the scale is 2 per degree: angles (10, 10) land at x = 20
    // + 100 = 120 and y = 100 - 20 = 80.
    m_x = RoundPixel(c * angle1 + kMaxTilt * c);
    m_y = RoundPixel(kMaxTilt * e - e * angle2);
}

void CPerspektiveField::GetAngles(double& angle1, double& angle2) const
{
    const double c = PixelsPerDegreeX();
    const double e = PixelsPerDegreeY();
    // A field of one pixel or less has no angles to offer.
    angle1 = c > 0.0 ? (m_x - kMaxTilt * c) / c : 0.0;
    angle2 = e > 0.0 ? (kMaxTilt * e - m_y) / e : 0.0;
}

bool CPerspektiveField::MoveMarker(int dx, int dy)
{
    // The inner max keeps the upper limit at 0 for an empty field; std::clamp needs it not to be
    // below the lower one.
    const int x = std::clamp(m_x + dx, 0, std::max(m_width - 1, 0));
    const int y = std::clamp(m_y + dy, 0, std::max(m_height - 1, 0));
    if (x == m_x && y == m_y)
        return false;
    m_x = x;
    m_y = y;
    return true;
}

SPixelRect CPerspektiveField::AngleRect(int i) const
{
    // For a width of 201 and i = 1, l is 20 and r is 180, which is 40 degrees either side of the
    // centre at 100. Right() then gives the edge pixel itself.
    const int l = int(std::lround(i * m_width / 10.0));
    const int t = int(std::lround(i * m_height / 10.0));
    const int r = int(std::lround(m_width - 1 - i * m_width / 10.0));
    const int b = int(std::lround(m_height - 1 - i * m_height / 10.0));
    return {l, t, r - l, b - t};
}

std::array<SPixelLine, 2> CPerspektiveField::AxisLines() const
{
    return {SPixelLine{0, m_height / 2, m_width - 1, m_height / 2},
            SPixelLine{m_width / 2, 0, m_width / 2, m_height - 1}};
}

std::array<SPixelLine, 4> CPerspektiveField::MarkerStrokes(int x, int y)
{
    // Each stroke starts 8 pixels from the centre and ends 9 away, so drawn without its end pixel
    // it is symmetric.
    return {SPixelLine{x - 8, y, x + 9, y}, SPixelLine{x, y + 8, x, y - 9},
            SPixelLine{x - 8, y + 8, x + 9, y - 9}, SPixelLine{x + 8, y + 8, x - 9, y - 9}};
}

std::array<SPixelLine, 2> CPerspektiveField::CrosshairLines(int x, int y) const
{
    return {SPixelLine{1, y, m_width, y}, SPixelLine{x, 1, x, m_height}};
}

std::array<SPixelLine, 2> CPerspektiveField::FocusEdge() const
{
    return {SPixelLine{1, m_height - 1, m_width - 1, m_height - 1},
            SPixelLine{m_width - 1, m_height - 1, m_width - 1, 0}};
}

SPixelRect CPerspektiveField::LabelArea(int oldWidth, int oldHeight, int newWidth, int newHeight) const
{
    // Labels share their right edge and grow to the left, so the larger width and height cover
    // both.
    const int width = std::max(oldWidth, newWidth);
    const int height = std::max(oldHeight, newHeight);
    return {LabelRight() - width, LabelTop(), width, height};
}

CString ThirdAxisName(int axis1, int axis2)
{
    // Axes 0 and 2 give X x Z = -Y, so i is 1 and the name is entry 4, "-Y". Parallel axes give a
    // zero product and fall through to the empty name.
    const CVektor third = CrossProduct(CVektor(axis1), CVektor(axis2));
    const double components[3] = {third.x, third.y, third.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(components[i]) > kAxisComponentMin)
            return kAxisNames[components[i] > 0.0 ? i : i + 3];
    }
    return CString();
}

// Doubling makes half degrees whole numbers: 12.3 becomes 24.6, rounds to 25 and returns as 12.5.
double RoundToHalfDegree(double angle)
{
    // + 0.0 turns a rounded -0 into 0, so that no "-0.0" shows.
    return std::round(angle * kHalvesPerDegree) / kHalvesPerDegree + 0.0;
}

CString FormatHalfDegree(double angle)
{
    return CString(NumFormat("%.1f", RoundToHalfDegree(angle)));
}

bool AxesAreDistinct(int axis1, int axis2)
{
    // Opposite axes lie 3 apart, such as 1 (+Y) and 4 (-Y).
    return axis1 != axis2 && std::abs(axis1 - axis2) != 3;
}

// The button ids must match the dialog's preset range, which they fill without gaps.
const std::array<SPerspektivePreset, 7> kPerspektivePresets = {{
    {SPerspektiveControls::IDC_PRESET_FIRST, 0, 1, 0.0, 0.0},
    {SPerspektiveControls::IDC_PRESET_FIRST + 1, 0, 2, 0.0, 0.0},
    {SPerspektiveControls::IDC_PRESET_FIRST + 2, 4, 2, 0.0, 0.0},
    {SPerspektiveControls::IDC_PRESET_FIRST + 3, 0, 1, -20.0, -30.0},
    {SPerspektiveControls::IDC_PRESET_FIRST + 4, 0, 1, 20.0, 30.0},
    {SPerspektiveControls::IDC_PRESET_FIRST + 5, 0, 2, -20.0, -30.0},
    {SPerspektiveControls::IDC_PRESET_LAST, 0, 2, 20.0, 30.0},
}};

const SPerspektivePreset* FindPerspektivePreset(int button)
{
    for (const SPerspektivePreset& p : kPerspektivePresets)
        if (p.button == button)
            return &p;
    return nullptr;
}

SPerspektiveLayout ComputePerspektiveLayout(const SPerspektiveLayoutInput& in)
{
    SPerspektiveLayout out;
    const int a = in.charWidth;
    const int pitch = in.buttonHeight + 3;
    for (size_t i = 0; i < out.presets.size(); ++i) {
        const int y = a + int(i) * pitch;
        out.presets[i] = {a, y, in.buttonWidth, in.buttonHeight};
        out.companions[i] = {in.buttonWidth + 2 * a, y, a, in.okHeight};
    }
    // The 18 is the six gaps of 3 between seven preset buttons. This side leaves 2a between the
    // field and the OK row, whose bottom lines up with the last preset.
    const int side = 7 * in.buttonHeight - 3 * a - in.okHeight - in.comboHeight + 18;
    out.field = {in.buttonWidth + 5 * a, in.comboHeight + 2 * a, side, side};
    out.comboUp = {out.field.x + (side - in.comboWidth) / 2, out.field.y - a - in.comboHeight, in.comboWidth,
                   in.comboHeight};
    out.comboRight = {out.field.Right() + a, out.field.y + (side - in.comboHeight) / 2, in.comboWidth,
                      in.comboHeight};
    out.textAngle2 = {out.field.x, out.field.y - a - in.textHeight, in.textWidth, in.textHeight};
    out.textAngle1 = {out.field.Right() + a, out.field.Bottom() - in.textHeight, in.textWidth, in.textHeight};
    const int okY = 7 * in.buttonHeight - in.okHeight + 18 + a;
    const int pair = 2 * in.okWidth + 6 * a;
    const int okX = out.field.x + (side - pair) / 2;
    out.ok = {okX, okY, in.okWidth, in.okHeight};
    out.cancel = {okX + in.okWidth + 6 * a, okY, in.okWidth, in.okHeight};
    int right = 0, bottom = 0;
    // Collects the furthest right and bottom edges. A new control has to pass through here too, or
    // the client area may cut it off.
    auto hold = [&](const SPixelRect& r) {
        right = std::max(right, r.Right());
        bottom = std::max(bottom, r.Bottom());
    };
    for (size_t i = 0; i < out.presets.size(); ++i) {
        hold(out.presets[i]);
        hold(out.companions[i]);
    }
    for (const SPixelRect* r : {&out.field, &out.comboUp, &out.comboRight, &out.textAngle2, &out.textAngle1,
                                &out.ok, &out.cancel})
        hold(*r);
    out.clientWidth = right + a;
    out.clientHeight = bottom + a;
    return out;
}

} // namespace brontal
