// The perspective picker's arithmetic without a window: the field's marker
// and angles, the marks it draws, the dialog's axis names, third axis,
// rounding, presets and run-time layout.
#pragma once

#include "platform/CString.h"

#include <array>
#include <vector>

namespace brontal {

// Axis indices: 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z.
constexpr int kAxisCount = 6;
extern const char* const kAxisNames[kAxisCount];

// Rectangles and segments in client pixels.
struct SPixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool operator==(const SPixelRect&) const = default;
};
struct SPixelLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const SPixelLine&) const = default;
};

// One tilt angle runs from -50 to +50 degrees across the field.
constexpr double kMaxTilt = 50.0;
// Marker steps of the arrow keys.
constexpr int kArrowStep = 1;
constexpr int kArrowStepShift = 5;

// The field: a square of client pixels on which the marker stands.
class CPerspektiveField {
public:
    void SetClientSize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Places the marker at the angles (pixel = round(c * angle + 50c)).
    void SetAngles(double angle1, double angle2);
    // The angles of the marker position.
    void GetAngles(double& angle1, double& angle2) const;

    void SetMarker(int x, int y) { m_x = x; m_y = y; }
    int GetMarkerX() const { return m_x; }
    int GetMarkerY() const { return m_y; }
    // Moves the marker by (dx, dy), kept within the client area; answers
    // whether it moved.
    bool MoveMarker(int dx, int dy);

    // The angle rectangle of index i (0 outermost, 50 degrees; 4 is 10).
    SPixelRect AngleRect(int i) const;
    // The degrees that rectangle i marks (50 - 10i).
    static int AngleOfRect(int i) { return 50 - 10 * i; }
    // The two axes across the field.
    std::array<SPixelLine, 2> AxisLines() const;
    // The four strokes of the marker star at (x, y).
    static std::array<SPixelLine, 4> MarkerStrokes(int x, int y);
    // The crosshair through (x, y).
    std::array<SPixelLine, 2> CrosshairLines(int x, int y) const;
    // The focus edge along the bottom and the right.
    std::array<SPixelLine, 2> FocusEdge() const;
    // Where the label is written: its right edge and top.
    int LabelRight() const { return m_width / 2 - 3; }
    int LabelTop() const { return m_height / 2 + 2; }
    // The area that a label of the old size and one of the new size cover.
    SPixelRect LabelArea(int oldWidth, int oldHeight, int newWidth, int newHeight) const;

private:
    double PixelsPerDegreeX() const { return (m_width - 1) / 100.0; }
    double PixelsPerDegreeY() const { return (m_height - 1) / 100.0; }

    int m_width = 0, m_height = 0;
    int m_x = 0, m_y = 0;
};

// The name of the axis that points at the viewer when axis1 points right
// and axis2 up; empty for equal or opposite axes.
CString ThirdAxisName(int axis1, int axis2);
// Rounded to a multiple of 0.5, halves away from zero.
double RoundToHalfDegree(double angle);
// The text of an angle field: RoundToHalfDegree, "%.1f".
CString FormatHalfDegree(double angle);
// False for equal or opposite axes.
bool AxesAreDistinct(int axis1, int axis2);

// The controls of the viewing-direction dialog (CDlgPerspektive).
struct SPerspektiveControls {
    enum : int {
        IDC_FIELD = 2701,
        IDC_AXIS_UP = 2702,     // axis 2
        IDC_AXIS_RIGHT = 2703,  // axis 1
        IDC_PRESET_FIRST = 2704,
        IDC_PRESET_LAST = 2710,
        IDC_COMPANION_FIRST = 2711,
        IDC_ANGLE1 = 12093,
        IDC_ANGLE2 = 12094,
    };
};

struct SPerspektivePreset {
    int button;
    int axis1, axis2;
    double angle1, angle2;
};
extern const std::array<SPerspektivePreset, 7> kPerspektivePresets;
// The preset of a button id; null for another id.
const SPerspektivePreset* FindPerspektivePreset(int button);

// The dialog's layout from the dialog font's average character width and
// the sizes that the template gives its controls.
struct SPerspektiveLayoutInput {
    int charWidth = 0;
    int buttonWidth = 0, buttonHeight = 0;
    int comboWidth = 0, comboHeight = 0;
    int textWidth = 0, textHeight = 0;
    int okWidth = 0, okHeight = 0;
};
struct SPerspektiveLayout {
    std::array<SPixelRect, 7> presets;
    std::array<SPixelRect, 7> companions;
    SPixelRect field;
    SPixelRect comboUp;     // 2702
    SPixelRect comboRight;  // 2703
    SPixelRect textAngle2;  // 12094
    SPixelRect textAngle1;  // 12093
    SPixelRect ok, cancel;
    int clientWidth = 0, clientHeight = 0;
};
SPerspektiveLayout ComputePerspektiveLayout(const SPerspektiveLayoutInput& in);

} // namespace brontal
