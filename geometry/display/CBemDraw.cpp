// Drawing of the dimension annotations on a device context: extension lines,
// dimension lines, arrowheads, arcs and texts, in sizes that are multiples of
// the text height in model units s = text height / drawing scale.
//
// Two roundings of device points: "rounded" (half away from zero) for the
// lines of the horizontal and vertical dimensions and for text anchors,
// "cut" (+ 0.5, truncated toward zero) for the radius leader and centre
// cross, the guide text's line and the angle's extension lines. Arrowheads
// and arcs are mapped by a matrix and drawn through a temporary CDC3D, which
// rounds.
#include "CBem.h"

#include "CDC3D.h"
#include "CDrawParams.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/core/GeoConst.h"
#include "geometry/algorithms/MeetPoints.h"
#include "geometry/curves/CCircle.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>

namespace {

// Layout sizes in text heights.
constexpr double EXTENSION_OVERSHOOT = 0.5;    // extension lines beyond the dimension line
constexpr double TEXT_LIFT = 0.25;             // baseline above the dimension line
constexpr double TEXT_MARGIN = 1.0;            // room added to the text width for the fit test
constexpr double OUTSIDE_TEXT_GAP = 1.0;       // from the witness line to an outside text
constexpr double OUTSIDE_EXTRA = 0.25;         // dimension line beyond an outside text
constexpr double OUTSIDE_STUB = 2.5;           // dimension line beyond the other arrow
constexpr double RADIUS_LEADER_MARGIN = 1.25;  // shortest leader beyond the text width
constexpr double CENTRE_CROSS_HALF = 0.2;      // half stroke of the centre cross
constexpr double GUIDE_TEXT_LIFT = 0.35;       // guide text above its line
constexpr double ANGLE_EXTENSION_GAP = 0.25;   // angle extension lines beyond the arc

// Points closer than this count as one for the direction of the arrows.
constexpr double ARROW_DIRECTION_TOL = 1e-6;

// A current font within this fraction of the required height is kept.
constexpr double FONT_HEIGHT_TOLERANCE = 0.05;
// Device units per millimetre of a printer's mapping modes.
constexpr double LOMETRIC_UNITS_PER_MM = 10.0;
constexpr double HIENGLISH_UNITS_PER_MM = 1000.0 / 25.4;
constexpr double OTHER_UNITS_PER_MM = 100.0;
// Device points of lines and texts stay within the devices' 28-bit
// coordinate space, so that a damaged sheet cannot overflow the text layout.
constexpr int DEVICE_COORD_LIMIT = 1 << 27;
// The largest font height handed to a device, in device units.
constexpr int FONT_HEIGHT_LIMIT = 32767;
// Font escapements are in tenths of a degree.
constexpr double ESCAPEMENT_UNITS_PER_DEGREE = 10.0;

// Half the opening of the arrowhead template, as the tangent of 7.5 degrees.
constexpr double ARROW_HALF_WIDTH = 0.1316525;

constexpr UINT ALIGN_BASELINE_CENTRE = TA_BASELINE | TA_CENTER; // 30
constexpr UINT ALIGN_BASELINE_RIGHT = TA_BASELINE | TA_RIGHT;   // 26
constexpr UINT ALIGN_BASELINE_LEFT = TA_BASELINE | TA_LEFT;     // 24

// The value plus 0.5, truncated toward zero; kept within the int range (not
// a number gives 0).
int CutToInt(double v)
{
    if (std::isnan(v))
        return 0;
    const double shifted = v + 0.5;
    if (shifted >= double(INT_MAX))
        return INT_MAX;
    if (shifted <= double(INT_MIN))
        return INT_MIN;
    return int(shifted);
}

// A drawing scale that gives no finite text height (0, or a damaged
// annotation) draws nothing.
bool DrawableTextHeight(double s)
{
    return std::isfinite(s);
}

// The device mapping of one Draw call.
class DeviceMapping {
public:
    DeviceMapping(const double scale[2], const double origin[2], const int deviceOrigin[2])
        : m_sx(scale[0]), m_sy(scale[1]), m_ox(origin[0]), m_oy(origin[1]), m_dx(deviceOrigin[0]),
          m_dy(deviceOrigin[1])
    {
    }
    double X(double x) const { return m_dx + (x - m_ox) * m_sx; }
    double Y(double y) const { return m_dy + (y - m_oy) * m_sy; }
    CPoint Rounded(const CVertex& p) const { return Limited(RoundToInt(X(p.x)), RoundToInt(Y(p.y))); }
    CPoint Cut(const CVertex& p) const { return Limited(CutToInt(X(p.x)), CutToInt(Y(p.y))); }

private:
    static CPoint Limited(int x, int y)
    {
        return CPoint(std::clamp(x, -DEVICE_COORD_LIMIT, DEVICE_COORD_LIMIT),
                      std::clamp(y, -DEVICE_COORD_LIMIT, DEVICE_COORD_LIMIT));
    }
    double m_sx, m_sy, m_ox, m_oy, m_dx, m_dy;
};

void LineRounded(CDC* dc, const DeviceMapping& map, const CVertex& a, const CVertex& b)
{
    dc->MoveTo(map.Rounded(a));
    dc->LineTo(map.Rounded(b));
}

void LineCut(CDC* dc, const DeviceMapping& map, const CVertex& a, const CVertex& b)
{
    dc->MoveTo(map.Cut(a));
    dc->LineTo(map.Cut(b));
}

// Mirror in y when sy < 0, scale uniformly by sx, move so that the origin
// lands on the device origin (post-multiplied: applied to a point in
// reverse order).
CTransMatrix DeviceMatrix(const double scale[2], const double origin[2], const int deviceOrigin[2])
{
    CTransMatrix m;
    m.ApplyTranslation(CVektor(deviceOrigin[0] - origin[0] * scale[0], deviceOrigin[1] - origin[1] * scale[1], 0.0));
    m.ApplyUniformScale(scale[0]);
    if (scale[1] < 0.0)
        m.ApplyReflection(CVektor(0.0, 1.0, 0.0));
    return m;
}

// The wire-frame drawing of points or objects in device coordinates through
// a display context on dc whose view is the identity.
struct DeviceDrawing {
    CDC3D dc3d;
    CDrawParams params;
    explicit DeviceDrawing(CDC* dc) : dc3d(dc)
    {
        params.m_Mode = DRAW_WIREFRAME;
        params.m_pTarget = &dc3d;
    }
};

// The polar angle of d: from +x counter-clockwise, in [0, 2 pi).
double PolarAngleXY(const CVektor& d)
{
    return OrientedAngleXY(VEC_X, d);
}

// A dimension's text: the composed text through a temporary free text of
// the annotation's text height.
void DrawDimensionText(const CBem& bem, const CVertex& anchor, UINT align, double angle, CDC* dc,
                       const double scale[2], const double origin[2], const int deviceOrigin[2], double drawScale)
{
    CBemText text(anchor, int(align), angle, bem.ComposeText());
    text.m_dTextHeight = bem.m_dTextHeight;
    text.Draw(dc, scale, origin, deviceOrigin, drawScale);
}

// The text width estimate plus a margin, in model units.
double TextRoom(const CString& text, double margin, double s)
{
    return (BEM_CHAR_WIDTH * BemCharCount(text) + margin) * s;
}

} // namespace

void DrawAnnotationArrow(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                         const CVertex& tip, const CVektor& dir, double size)
{
    if (!dc)
        return;
    const CVertex shape[] = {{0.0, 0.0, 0.0}, {-1.0, ARROW_HALF_WIDTH, 0.0}, {-1.0, -ARROW_HALF_WIDTH, 0.0},
                             {0.0, 0.0, 0.0}};
    CTransMatrix m = DeviceMatrix(scale, origin, deviceOrigin);
    m.ApplyTranslation(CVektor(tip.x, tip.y, tip.z));
    m.ApplyRotation(VEC_Z, PolarAngleXY(dir));
    m.ApplyScale(CVektor(size, size, 1.0));
    CVertexArray points;
    for (const CVertex& p : shape)
        points.Add(m.TransformPoint(p));
    DeviceDrawing drawing(dc);
    points.Draw(drawing.params);
}

void DrawAnnotationGeo(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2], CGeo& geo)
{
    if (!dc)
        return;
    geo.Transform(DeviceMatrix(scale, origin, deviceOrigin));
    DeviceDrawing drawing(dc);
    geo.Draw(drawing.params);
}

// ---------------------------------------------------------------------------

void CBem::Draw(CDC*, const double[2], const double[2], const int[2], double) const {}

void CBemText::Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                    double drawScale) const
{
    if (!dc || m_strText.IsEmpty())
        return;
    int height = 0;
    if (dc->IsPrinting()) {
        double unitsPerMm = OTHER_UNITS_PER_MM;
        if (dc->GetMapMode() == MM_LOMETRIC)
            unitsPerMm = LOMETRIC_UNITS_PER_MM;
        else if (dc->GetMapMode() == MM_HIENGLISH)
            unitsPerMm = HIENGLISH_UNITS_PER_MM;
        height = RoundToInt(m_dTextHeight * unitsPerMm);
    } else {
        height = RoundToInt(m_dTextHeight * scale[0] / drawScale);
    }
    // A damaged text height must not reach the device's text layout as a
    // size its arithmetic cannot hold.
    height = std::clamp(height, -FONT_HEIGHT_LIMIT, FONT_HEIGHT_LIMIT);

    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const bool keepFont =
        m_dAngle == 0.0 && std::fabs(double(tm.tmHeight) - height) <= FONT_HEIGHT_TOLERANCE * std::abs(height);
    CFont font;
    CFont* oldFont = nullptr;
    if (!keepFont) {
        LOGFONT lf{};
        if (const CFont* current = dc->GetCurrentFont())
            current->GetLogFont(&lf);
        lf.lfHeight = -height;
        lf.lfWidth = 0;
        if (m_dAngle != 0.0)
            lf.lfEscapement = lf.lfOrientation =
                RoundToInt(m_dAngle / DEG_TO_RAD * ESCAPEMENT_UNITS_PER_DEGREE);
        font.CreateFontIndirect(&lf);
        oldFont = dc->SelectObject(&font);
    }

    const DeviceMapping map(scale, origin, deviceOrigin);
    const CPoint at = map.Rounded(m_ptAnchor);
    const UINT oldAlign = dc->SetTextAlign(UINT(m_nAlign));
    dc->TextOut(at.x, at.y, m_strText);
    dc->SetTextAlign(oldAlign);

    if (!keepFont) {
        dc->SelectObject(oldFont);
        font.DeleteObject();
    }
}

void CBemHorz::Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                    double drawScale) const
{
    if (!dc)
        return;
    const DeviceMapping map(scale, origin, deviceOrigin);
    const double s = ModelTextHeight(drawScale);
    if (!DrawableTextHeight(s))
        return;
    // The left point first, whatever the stored order.
    const bool swap = m_pt2.x < m_pt1.x;
    const CVertex& a = swap ? m_pt2 : m_pt1;
    const CVertex& b = swap ? m_pt1 : m_pt2;

    // Dimension line and the feet of the extension lines.
    const double y = m_pt3.y + m_dOffset * s;
    const CVertex f1(a.x, y, a.z);
    const CVertex f2(b.x, y, b.z);

    // Extension lines.
    const CVektor u1 = UnitVectorBetween(a, f1);
    const CVektor u2 = UnitVectorBetween(b, f2);
    const bool shortLines = (m_wFlags & BEM_SHORT_EXTENSION_LINES) != 0;
    LineRounded(dc, map, shortLines ? f1 - EXTENSION_OVERSHOOT * s * u1 : a, f1 + EXTENSION_OVERSHOOT * s * u1);
    LineRounded(dc, map, shortLines ? f2 - EXTENSION_OVERSHOOT * s * u2 : b, f2 + EXTENSION_OVERSHOOT * s * u2);

    // Text: between the arrows when it fits, else outside on the side of p3.
    const CString text = ComposeText();
    const double room = TextRoom(text, TEXT_MARGIN, s);
    const double mid = (f1.x + f2.x) / 2.0;
    const double textY = y + TEXT_LIFT * s;
    const bool fits = f2.x - f1.x > room;
    const double outside = room + OUTSIDE_EXTRA * s;
    const bool left = m_pt3.x <= mid;
    if (fits)
        DrawDimensionText(*this, CVertex(mid, textY, 0.0), ALIGN_BASELINE_CENTRE, 0.0, dc, scale, origin,
                          deviceOrigin, drawScale);
    else if (left)
        DrawDimensionText(*this, CVertex(f1.x - OUTSIDE_TEXT_GAP * s, textY, 0.0), ALIGN_BASELINE_RIGHT, 0.0, dc,
                          scale, origin, deviceOrigin, drawScale);
    else
        DrawDimensionText(*this, CVertex(f2.x + OUTSIDE_TEXT_GAP * s, textY, 0.0), ALIGN_BASELINE_LEFT, 0.0, dc,
                          scale, origin, deviceOrigin, drawScale);

    // Dimension line and arrowheads.
    if (fits) {
        LineRounded(dc, map, f1, f2);
        CVektor d = VEC_X;
        if (PointDistance(f1, f2) >= ARROW_DIRECTION_TOL)
            d = UnitVectorBetween(f1, f2);
        DrawAnnotationArrow(dc, scale, origin, deviceOrigin, f1, -1.0 * d, s);
        DrawAnnotationArrow(dc, scale, origin, deviceOrigin, f2, d, s);
        return;
    }
    const double leftRun = left ? outside : OUTSIDE_STUB * s;
    const double rightRun = left ? OUTSIDE_STUB * s : outside;
    LineRounded(dc, map, f1, CVertex(f1.x - leftRun, y, f1.z));
    LineRounded(dc, map, f2, CVertex(f2.x + rightRun, y, f2.z));
    DrawAnnotationArrow(dc, scale, origin, deviceOrigin, f1, VEC_X, s);
    DrawAnnotationArrow(dc, scale, origin, deviceOrigin, f2, -1.0 * VEC_X, s);
}

void CBemVert::Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                    double drawScale) const
{
    if (!dc)
        return;
    const DeviceMapping map(scale, origin, deviceOrigin);
    const double s = ModelTextHeight(drawScale);
    if (!DrawableTextHeight(s))
        return;
    // The lower point first.
    const bool ordered = m_pt2.y > m_pt1.y;
    const CVertex& a = ordered ? m_pt1 : m_pt2;
    const CVertex& b = ordered ? m_pt2 : m_pt1;
    const double x = m_pt3.x + m_dOffset * s;

    // Extension lines (the short form is the horizontal dimension's only).
    const double overshootA = (x - a.x < 0.0 ? -1.0 : 1.0) * EXTENSION_OVERSHOOT * s;
    const double overshootB = (x - b.x < 0.0 ? -1.0 : 1.0) * EXTENSION_OVERSHOOT * s;
    LineRounded(dc, map, a, CVertex(x + overshootA, a.y, a.z));
    LineRounded(dc, map, b, CVertex(x + overshootB, b.y, b.z));

    // Text, turned by 90 degrees, its baseline left of the dimension line.
    const CString text = ComposeText();
    const double room = TextRoom(text, TEXT_MARGIN, s);
    const double mid = (a.y + b.y) / 2.0;
    const double textX = x - TEXT_LIFT * s;
    const bool fits = room < b.y - a.y;
    const double outside = room + OUTSIDE_EXTRA * s;
    const bool above = m_pt3.y > mid;
    if (fits)
        DrawDimensionText(*this, CVertex(textX, mid, 0.0), ALIGN_BASELINE_CENTRE, DEG_90, dc, scale, origin,
                          deviceOrigin, drawScale);
    else if (above)
        DrawDimensionText(*this, CVertex(textX, b.y + outside, 0.0), ALIGN_BASELINE_RIGHT, DEG_90, dc, scale, origin,
                          deviceOrigin, drawScale);
    else
        DrawDimensionText(*this, CVertex(textX, a.y - outside, 0.0), ALIGN_BASELINE_LEFT, DEG_90, dc, scale, origin,
                          deviceOrigin, drawScale);

    // Dimension line and arrowheads.
    const CVertex fa(x, a.y, a.z);
    const CVertex fb(x, b.y, b.z);
    const CVektor up(0.0, 1.0, 0.0);
    if (fits) {
        LineRounded(dc, map, fa, fb);
        DrawAnnotationArrow(dc, scale, origin, deviceOrigin, fa, -1.0 * up, s);
        DrawAnnotationArrow(dc, scale, origin, deviceOrigin, fb, up, s);
        return;
    }
    const double belowRun = above ? OUTSIDE_STUB * s : outside;
    const double aboveRun = above ? outside : OUTSIDE_STUB * s;
    LineRounded(dc, map, fa, CVertex(x, a.y - belowRun, a.z));
    LineRounded(dc, map, fb, CVertex(x, b.y + aboveRun, b.z));
    DrawAnnotationArrow(dc, scale, origin, deviceOrigin, fa, up, s);
    DrawAnnotationArrow(dc, scale, origin, deviceOrigin, fb, -1.0 * up, s);
}

void CBemRadius::Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                      double drawScale) const
{
    if (!dc)
        return;
    const DeviceMapping map(scale, origin, deviceOrigin);
    const double s = ModelTextHeight(drawScale);
    if (!DrawableTextHeight(s))
        return;
    const CVektor d = UnitVectorBetween(m_pt2, m_pt1);
    const double a = PolarAngleXY(d);
    const CString text = ComposeText();
    const double length = TextRoom(text, RADIUS_LEADER_MARGIN, s);
    const CVertex q = PointDistance(m_pt1, m_pt2) < length ? m_pt1 - length * d : m_pt2;

    // The text never reads upside down.
    const CVektor lift = TEXT_LIFT * s * PerpendicularXY(d);
    if (a < DEG_90 || a > DEG_270)
        DrawDimensionText(*this, q + lift, ALIGN_BASELINE_LEFT, a, dc, scale, origin, deviceOrigin, drawScale);
    else
        DrawDimensionText(*this, q - lift, ALIGN_BASELINE_RIGHT, a >= DEG_180 ? a - DEG_180 : a + DEG_180, dc, scale,
                          origin, deviceOrigin, drawScale);

    LineCut(dc, map, q, m_pt1);
    DrawAnnotationArrow(dc, scale, origin, deviceOrigin, m_pt1, d, s);

    if (m_wFlags & BEM_CENTRE_CROSS) {
        const double h = CENTRE_CROSS_HALF * s;
        LineCut(dc, map, CVertex(m_pt3.x - h, m_pt3.y, m_pt3.z), CVertex(m_pt3.x + h, m_pt3.y, m_pt3.z));
        LineCut(dc, map, CVertex(m_pt3.x, m_pt3.y - h, m_pt3.z), CVertex(m_pt3.x, m_pt3.y + h, m_pt3.z));
    }
}

void CBemGuideText::Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                         double drawScale) const
{
    const int n = GetPointCount();
    if (!dc || n < 2)
        return;
    const DeviceMapping map(scale, origin, deviceOrigin);
    const double s = ModelTextHeight(drawScale);
    if (!DrawableTextHeight(s))
        return;
    const CVertex first = m_pPoints->GetAt(0);
    const CVertex last = m_pPoints->GetAt(n - 1);
    const CVektor d = UnitVectorBetween(m_pPoints->GetAt(n - 2), last);
    const CVertex e = last + m_dOffset * s * d;

    {
        // The leader straight from its first point to the text, dash-dotted.
        CPen pen(PS_DASHDOT, 0, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&pen);
        LineCut(dc, map, first, e);
        dc->SelectObject(oldPen);
    }

    CBemText text(e - GUIDE_TEXT_LIFT * s * PerpendicularXY(d), int(ALIGN_BASELINE_RIGHT), PolarAngleXY(d), m_strText);
    text.m_dTextHeight = m_dTextHeight;
    text.Draw(dc, scale, origin, deviceOrigin, drawScale);
}

void CBemWinkel::Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                      double drawScale) const
{
    if (!dc)
        return;
    const DeviceMapping map(scale, origin, deviceOrigin);
    const double s = ModelTextHeight(drawScale);
    if (!DrawableTextHeight(s))
        return;

    // The vertex: where the legs meet, or between them when they are
    // parallel (or a leg has no direction).
    const CLine leg1(m_pt[0], m_pt[1]);
    const CLine leg2(m_pt[2], m_pt[3]);
    const bool legsHaveDirections = PointDistance(m_pt[0], m_pt[1]) > GEO_TOL && PointDistance(m_pt[2], m_pt[3]) > GEO_TOL;
    const CVertex c = legsHaveDirections && DirectionsDiffer(leg1, leg2)
                          ? ClosestPointOfLinesThrough(leg1, leg2)
                          : CVertex((m_pt[0].x + m_pt[2].x) / 2.0, (m_pt[0].y + m_pt[2].y) / 2.0,
                                    (m_pt[0].z + m_pt[2].z) / 2.0);

    double r = PointDistance(c, m_pt[4]) + m_dOffset * s;
    const CVektor u1 = UnitVectorBetween(c, m_pt[0]);
    const CVektor u2 = UnitVectorBetween(c, m_pt[2]);
    const CVertex a1 = c + r * u1;
    const CVertex a2 = c + r * u2;

    // Text outside the arc, along its tangent.
    const CVektor w = UnitVectorBetween(c, m_pt[4]);
    DrawDimensionText(*this, c + (r + TEXT_LIFT * s) * w, ALIGN_BASELINE_CENTRE, PolarAngleXY(CVektor(w.y, -w.x, 0.0)),
                      dc, scale, origin, deviceOrigin, drawScale);

    // Extension lines: each crosses the arc and reaches at least g beyond it.
    const double g = ANGLE_EXTENSION_GAP * s;
    const auto extension = [&](const CVertex& p, const CVertex& q, const CVertex& end) {
        const bool pFarther = PointDistance(p, end) >= PointDistance(q, end);
        CVertex from = pFarther ? p : q;
        CVertex to = pFarther ? q : p;
        if (PointDistance(from, end) < g)
            from = end + g * UnitVectorBetween(end, from);
        const CVektor out = UnitVectorBetween(end, from);
        if (DotProduct(from - end, to - end) > 0.0 || PointDistance(to, end) < g)
            to = end - g * out;
        LineCut(dc, map, from, to);
    };
    extension(m_pt[0], m_pt[1], a1);
    extension(m_pt[2], m_pt[3], a2);

    // The arc from A2 to A1; flag 2 takes the other way round.
    CVektor t1 = PerpendicularXY(u1);
    CVektor t2 = -1.0 * PerpendicularXY(u2);
    if (m_wFlags & BEM_OTHER_ARC) {
        r = -r;
        t1 = -1.0 * t1;
        t2 = -1.0 * t2;
    }
    CCircle arc(c, a2, a1, r);
    if (std::isfinite(r) && std::isfinite(c.x) && std::isfinite(c.y))
        DrawAnnotationGeo(dc, scale, origin, deviceOrigin, arc);

    DrawAnnotationArrow(dc, scale, origin, deviceOrigin, a1, t1, s);
    DrawAnnotationArrow(dc, scale, origin, deviceOrigin, a2, t2, s);
}
