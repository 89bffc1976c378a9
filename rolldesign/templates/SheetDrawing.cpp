// Drawing templates and sheets through a device context.

#include "CSchablonenbau.h"
#include "CAnnotationPlacer.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/display/CBem.h"
#include "platform/CDC.h"
#include "platform/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Draws whole sheets and single templates through a device context. DrawSheet picks the entries of
// one sheet, DrawOnSheet turns an entry's placement in millimetres into scale, origin and text
// bounds, and Draw paints each part's hatching and outline, then the annotations. PlaceAnnotations
// decides for Draw which annotations are repeats and which are shown from a moved copy, so the
// stored ones stay unchanged. The two variables here set the sheet's units and are shared by all
// drawing.
int g_SheetMapMode = MM_HIMETRIC;
// MM_HIMETRIC counts in hundredths of a millimetre, so this value belongs to that mode and the two
// must change together.
double g_SheetUnitsPerMm = 100.0;

namespace {

// Scale factors from this on count as print quality.
constexpr double PRINT_QUALITY_SCALE = 100.0;
// Hatch lines are 0.1 mm wide when printed.
constexpr double HATCH_PEN_MM = 0.1;
// Polylines of the parts: chords within this, and no step limit.
constexpr double POLYLINE_TOLERANCE = 0.01;
constexpr double POLYLINE_STEP_LIMIT = 1000.0;
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF GREY = RGB(128, 128, 128);

// The first match wins: a style with both the blue and the red bit is blue, one with none of the
// bits black.
COLORREF ColourOfStyle(WORD style)
{
    if (style & STYLE_BLUE)
        return BLUE;
    if (style & STYLE_RED)
        return RED;
    if (style & STYLE_GREY)
        return GREY;
    return BLACK;
}

// Outside print quality the width is 0, which GDI draws one pixel wide at any scale. In print
// quality 0.1 mm gives 10 units.
int DeviceWidth(double mm, bool printQuality) { return printQuality ? int(mm * g_SheetUnitsPerMm) : 0; }

} // namespace

// A text repeats only if the same text was drawn over an overlapping extent; equal values at
// separate places are both kept.
bool RepeatsDrawnAnnotation(const std::vector<SDrawnAnnotation>& drawn, const CString& text, const CBox2D& extent)
{
    if (text.IsEmpty())
        return false;
    return std::any_of(drawn.begin(), drawn.end(), [&](const SDrawnAnnotation& d) {
        return d.text == text && d.extent.Overlaps(extent);
    });
}

void CSchablone::Draw(CDC* dc, const double scale[2], const double extentMin[2], const double origin[2],
                      const CDrawingSetting& setting, int withAnnotations, double drawScale,
                      std::vector<SDrawnAnnotation>* drawn, const CBox2D* bounds) const
{
    const double sx = scale[0];
    const double sy = scale[1];
    // The offset puts extentMin on origin: with origin 500, extentMin -2 and scale 100 it is 700,
    // and x = -2 lands on 500. It is rounded once, so all parts shift alike.
    const int offX = int(std::floor(origin[0] - extentMin[0] * sx + 0.5));
    const int offY = int(std::floor(origin[1] - extentMin[1] * sy + 0.5));
    const bool printQuality = dc->m_bPrinting || sx >= PRINT_QUALITY_SCALE;
    const auto project = [&](const CVertex& p) {
        return POINT{LONG(std::lround(offX + p.x * sx)), LONG(std::lround(offY + p.y * sy))};
    };
    const int oldMode = dc->SetBkMode(TRANSPARENT);

    for (int i = 0; i < GetPartCount(); ++i) {
        const CGeo* part = GetPart(i);
        const WORD style = GetPartStyle(i);
        // Hatching comes before the part's own outline, so the outline is drawn over the ends of
        // the hatch lines.
        if (style & STYLE_HATCHED) {
            BYTE on = 0;
            double angle = 0.0, spacing = 0.0;
            setting.GetHatch(Kind, on, angle, spacing);
            // A spacing of 0 or less would never end: no hatching then.
            if (on && spacing > 0.0) {
                std::unique_ptr<CVertexArray> lines(part->HatchLines(ORIGIN, DegToRad(angle), spacing));
                if (lines) {
                    CPen pen(PS_SOLID, DeviceWidth(HATCH_PEN_MM, printQuality), BLACK);
                    CPen* old = dc->SelectObject(&pen);
                    // The points come in pairs, one pair for each line; an odd point at the end is
                    // ignored.
                    for (INT_PTR k = 0; k + 1 < lines->GetSize(); k += 2) {
                        dc->MoveTo(project(lines->GetAt(k)));
                        dc->LineTo(project(lines->GetAt(k + 1)));
                    }
                    // The old pen must be back before pen goes out of scope, because GDI does not
                    // delete a pen that is still selected. The same holds for the pens below.
                    dc->SelectObject(old);
                }
            }
        }
        std::unique_ptr<CVertexArray> polyline(part->ToPolyline(0, POLYLINE_TOLERANCE, POLYLINE_STEP_LIMIT));
        if (!polyline || polyline->GetSize() < 2)
            continue;
        std::vector<POINT> points;
        points.reserve(size_t(polyline->GetSize()));
        for (INT_PTR k = 0; k < polyline->GetSize(); ++k)
            points.push_back(project(polyline->GetAt(k)));
        int penStyle = PS_SOLID;
        double width = 0.0;
        setting.GetLineStyle(style, penStyle, width);
        // GDI keeps dash patterns only for thin pens, so centre lines have width 0 even in print
        // and a dashed style stays dashed.
        CPen pen(penStyle, (style & STYLE_CENTRE) ? 0 : DeviceWidth(width, printQuality), ColourOfStyle(style));
        CPen* old = dc->SelectObject(&pen);
        dc->Polyline(points.data(), int(points.size()));
        dc->SelectObject(old);
    }

    if (withAnnotations && GetAnnotationCount() > 0) {
        CPen pen(PS_SOLID, DeviceWidth(setting.LineWidth[LINE_WIDTH_DIMENSION], printQuality), BLACK);
        CPen* old = dc->SelectObject(&pen);
        const int deviceOrigin[2] = {int(std::floor(origin[0] + 0.5)), int(std::floor(origin[1] + 0.5))};
        // The placement is worked out anew at each draw, since text sizes in model units depend on
        // drawScale. The moved copies live until the loop ends.
        for (const SPlacedAnnotation& p : PlaceAnnotations(drawScale, drawn, bounds)) {
            if (p.repeated)
                continue;
            const CBem* bem = p.moved ? p.moved.get() : GetAnnotation(p.index);
            bem->Draw(dc, scale, extentMin, deviceOrigin, drawScale);
        }
        dc->SelectObject(old);
    }
    dc->SetBkMode(oldMode);
}

void CSchablone::DrawOnSheet(CDC* dc, int left, int /*top*/, int /*right*/, int bottom, const CBox2D& placement,
                             const CDrawingSetting& setting) const
{
    if (GetPartCount() == 0)
        return;
    const double s = setting.GetScale(Kind);
    const double U = g_SheetUnitsPerMm;
    const CBox2D extent = GetBoundingBox(1, s);
    const double scale[2] = {U * s, U * s};
    const double extentMin[2] = {extent.xmin, extent.ymin};
    // The placement is in millimetres from the lower left corner: with 100 units per mm, xmin = 20
    // starts 2000 units right of left.
    const double origin[2] = {double(int(left + U * placement.xmin)), double(int(bottom + U * placement.ymin))};
    // The texts stay inside the template's cell.
    const CBox2D cell = SheetCellBounds(extent, placement, s);
    // Without a shared list of drawn texts, repeats are found only within this template, not
    // between templates of a sheet.
    Draw(dc, scale, extentMin, origin, setting, 1, s, nullptr, &cell);
}

CBox2D CSchablone::SheetCellBounds(const CBox2D& extent, const CBox2D& placement, double scale)
{
    // The cell has the placement's size in model units, starting at the extent's lower left: 100
    // mm at scale 2 is 50 units wide, from -25 to 25 if xmin is -25.
    return CBox2D(extent.xmin, extent.xmin + (placement.xmax - placement.xmin) / scale, extent.ymin,
                  extent.ymin + (placement.ymax - placement.ymin) / scale);
}

std::vector<SPlacedAnnotation> CSchablone::PlaceAnnotations(double drawScale, std::vector<SDrawnAnnotation>* drawn,
                                                            const CBox2D* bounds) const
{
    std::vector<SPlacedAnnotation> placed;
    std::vector<SDrawnAnnotation> own;
    // A caller's list carries over from one template to the next; otherwise the list lasts for
    // this call only.
    std::vector<SDrawnAnnotation>& shown = drawn ? *drawn : own;
    // Texts that would cover another or the outline, or leave the bounds,
    // are shown from a moved copy.
    CAnnotationPlacer placer(*this, drawScale, bounds);
    for (int a = 0; a < GetAnnotationCount(); ++a) {
        const CBem* bem = GetAnnotation(a);
        SPlacedAnnotation p;
        p.index = a;
        const CString text = bem->ComposeText();
        // The text stands across its leader or dimension line: half a
        // text height on each side of the extent counts as covered.
        CBox2D extent = bem->GetExtent(drawScale);
        extent.Inflate(0.5 * bem->ModelTextHeight(drawScale));
        p.repeated = RepeatsDrawnAnnotation(shown, text, extent);
        // The earlier of two repeats is the one shown. A repeat is neither placed nor recorded,
        // and the recorded extent is the one before any move, so later tests compare original
        // positions.
        if (!p.repeated) {
            p.moved = placer.Place(*bem);
            shown.push_back({text, extent});
        }
        // Repeats are listed too, so the result has one entry per annotation, in their order.
        placed.push_back(std::move(p));
    }
    return placed;
}

int CSchablonenbau::DrawSheet(CDC* dc, int left, int top, int right, int bottom, int sheet) const
{
    // The entries must be in ascending order of sheet, as the loop stops at the first later one.
    // The answer 1 tells that another sheet follows, 0 that this was the last.
    for (const auto& entry : SheetEntries) {
        if (entry->Sheet > sheet)
            return 1;
        if (entry->Sheet == sheet && entry->Template)
            entry->Template->DrawOnSheet(dc, left, top, right, bottom, entry->Placement, DrawingSetting);
    }
    return 0;
}
