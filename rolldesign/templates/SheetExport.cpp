/*
 * Turns laid-out sheets into IGES entities. ExportSheets hands WriteSheets to the file writer as a
 * callback; WriteSheets sets the file-wide options, writes the views in drawing mode and calls
 * WriteTemplate for the sheet entries that have a template. WriteTemplate gathers entity numbers
 * into a subfigure and leaves those of the annotations in m_nIgesEntity, which WriteSheets reads
 * back for the drawing. The CIGSFile carries font, colour, hierarchy, depth and view from one call
 * to the next, so setters must come before the write they are meant for, and GetCurrentEntity must
 * be read before the next write.
 */
#include "SheetExport.h"

#include "CSchablonenbau.h"

#include "exchange/ReaderMessages.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoConst.h"
#include "geometry/core/NumericHelpers.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/display/CBem.h"
#include "geometry/primitives/CEdge.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// IGES line-font patterns.
constexpr int FONT_SOLID = 1;
constexpr int FONT_DASHED = 2;
constexpr int FONT_CENTRE = 4;
constexpr int LEVEL = 1;
constexpr int HIERARCHY_GLOBAL = 1;
constexpr int FORM_HATCH_LINES = 31;
constexpr int FORM_NAME = 15;
constexpr int FORM_DRAWING_SIZE = 16;
constexpr int FORM_DRAWING_UNITS = 17;
constexpr int OPTION_FORCE_POINT = 7;
constexpr const char* DRAWING_UNITS = "MM";

int LineFontOfStyle(WORD style)
{
    // The centre bit is tested first, so a style with both STYLE_CENTRE and STYLE_HIDDEN gets the
    // centre font.
    if (style & STYLE_CENTRE)
        return FONT_CENTRE;
    if (style & STYLE_HIDDEN)
        return FONT_DASHED;
    return FONT_SOLID;
}

// Guide texts take the colour setting of centre lines; a kind that is neither of the two texts
// falls through to the dimension colour.
int AnnotationColour(const CInterfaceSettings& is, const CBem& bem)
{
    if (bem.m_nKind == BEM_TEXT)
        return is.Byte(IFACE_COLOUR_PLAIN_TEXT);
    if (bem.m_nKind == BEM_GUIDE_TEXT)
        return is.Byte(IFACE_COLOUR_CENTRE);
    return is.Byte(IFACE_COLOUR_DIMENSION);
}

// Points on the border count as inside, and z is ignored.
bool Inside(const CBox2D& box, const CVertex& p)
{
    return p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax;
}

// In this mode annotations and sectioned areas are written as shifted copies outside the
// subfigure, so that the drawing can refer to them directly. The first setting must be exactly 1
// here, while WriteSheets takes any nonzero value as drawing mode.
bool InPlaceMode(const CInterfaceSettings& is)
{
    return is.Byte(IFACE_DRAWING_WITH_VIEWS) == 1 && is.Byte(IFACE_ANNOTATIONS_IN_SUBFIGURES) == 0;
}

// Halvings of one Bezier segment and pieces of one chain beyond which the
// polyline gives up (a curve that cannot be flattened: not finite, or
// absurdly long for the tolerance) and the exact curve is written instead.
constexpr int CHORD_MAX_HALVINGS = 40;
constexpr size_t CHORD_MAX_PIECES = 200000;

// The largest distance between a Bezier piece and its chord taken at equal
// parameters. The chord is the same piece raised to the piece's degree with
// its control points evenly spaced from the first to the last, so the
// difference of the two is a Bezier curve whose control points are the
// differences of the control points: it never leaves their largest length,
// over the whole piece.
double ChordDeviationBound(const std::vector<CVertex>& p)
{
    // The piece must have at least two control points. For degree 1 the loop has nothing to visit,
    // the bound stays 0 and a straight piece is accepted as it is.
    const size_t d = p.size() - 1;
    double bound = 0.0;
    for (size_t i = 1; i < d; ++i) {
        // Example: for the cubic (0,0), (1,3), (2,3), (3,0) the chord points are (1,0) and (2,0),
        // so the bound is 3, while the curve itself rises only to 2.25. The bound may cause one
        // halving too many but does not underestimate.
        const double f = double(i) / double(d);
        const CVertex onChord(p[0].x + f * (p[d].x - p[0].x), p[0].y + f * (p[d].y - p[0].y),
                              p[0].z + f * (p[d].z - p[0].z));
        bound = std::max(bound, PointDistance(p[i], onChord));
    }
    return bound;
}

// The piece split at its middle parameter (de Casteljau).
void HalveBezier(const std::vector<CVertex>& p, std::vector<CVertex>& left, std::vector<CVertex>& right)
{
    // Example: (0,0), (1,2), (2,0) gives (0.5,1), (1.5,1) in round 1 and (1,1) in round 2. Left
    // becomes (0,0), (0.5,1), (1,1) and right (1,1), (1.5,1), (2,0); the halves share the middle
    // point.
    std::vector<CVertex> w = p;
    const size_t d = p.size() - 1;
    left.assign(d + 1, CVertex());
    right.assign(d + 1, CVertex());
    left[0] = w[0];
    right[d] = w[d];
    for (size_t k = 1; k <= d; ++k) {
        // The index must rise: w[i] is overwritten in place and still needs w[i + 1] from the
        // round before.
        for (size_t i = 0; i + k <= d; ++i)
            w[i] = CVertex(0.5 * (w[i].x + w[i + 1].x), 0.5 * (w[i].y + w[i + 1].y), 0.5 * (w[i].z + w[i + 1].z));
        left[k] = w[0];
        right[d - k] = w[d - k];
    }
}

// Appends the end points of chords that stay within tol of the piece;
// false when the piece cannot be flattened within the limits.
bool AppendChords(const std::vector<CVertex>& p, double tol, int halvings, std::vector<CVertex>& ends)
{
    if (ChordDeviationBound(p) <= tol) {
        // Only the end is added, because the start is already the last entry of ends. The caller
        // therefore has to seed ends with the first point of the chain.
        ends.push_back(p.back());
        return true;
    }
    // The halvings count for one segment, whereas ends is shared by the whole chain, so the piece
    // limit is a budget for all its segments together.
    if (halvings >= CHORD_MAX_HALVINGS || ends.size() >= CHORD_MAX_PIECES)
        return false;
    std::vector<CVertex> left, right;
    HalveBezier(p, left, right);
    // Left goes before right to keep the end points in order along the curve. After a failure ends
    // is only partly filled and must be dropped.
    return AppendChords(left, tol, halvings + 1, ends) && AppendChords(right, tol, halvings + 1, ends);
}

} // namespace

std::unique_ptr<CComposite> ChordPolyline(const CCseg& chain, double tol)
{
    const int n = chain.m_SegmentCount;
    // Written as a negation so that a tolerance that is not a number is refused too.
    if (n <= 0 || !(tol > 0.0))
        return nullptr;
    std::vector<BYTE> degrees(static_cast<size_t>(n));
    // Neighbouring segments share a control point, hence the degree sum plus one. Example: a cubic
    // followed by a line has degrees 3 and 1 and 5 points, and the line starts at index 3.
    std::vector<CVertex> points(size_t(chain.GetDegreeSum()) + 1);
    chain.GetBezierSegments(degrees.data(), points.data());
    std::vector<CVertex> ends{points[0]};
    size_t first = 0;
    for (int i = 0; i < n; ++i) {
        const size_t d = degrees[size_t(i)];
        // Keeps the slice below within the points if the degrees do not match them.
        if (d == 0 || first + d >= points.size())
            return nullptr;
        const std::vector<CVertex> piece(points.begin() + std::ptrdiff_t(first),
                                         points.begin() + std::ptrdiff_t(first + d + 1));
        if (!AppendChords(piece, tol, 0, ends))
            return nullptr;
        // Advances by the degree, not by degree + 1, since the last point of this piece is the
        // first of the next.
        first += d;
    }
    auto out = std::make_unique<CComposite>();
    for (size_t k = 1; k < ends.size(); ++k) {
        // A segment of length 0 gives no chord.
        if (PointDistance(ends[k - 1], ends[k]) > 0.0)
            out->Add(std::make_unique<CEdge>(ends[k - 1], ends[k]));
    }
    // The result can be empty but not null when all chords have length 0; WriteTemplate tests for
    // both and then writes the exact curve.
    return out;
}

int WriteTemplate(CIGSFile& file, CSchablone& t, const CBox2D& place, CSchablonenbau& set, int& pendingArea)
{
    // Cleared before the early return, so the caller does not pick up an area of an earlier
    // template.
    pendingArea = 0;
    // A template without outline has no extent: nothing to place.
    if (t.GetPartCount() == 0)
        return 1;
    const CDrawingSetting ds = set.GetDrawingSetting();
    const CInterfaceSettings is = set.GetInterfaceSettings();
    const double s = ds.GetScale(t.Kind);
    const CBox2D E = t.GetBoundingBox(1, s);
    // The box E is in unscaled template units and the instance scales by s, so the origin makes up
    // for the scaled lower left corner. Example: place.xmin 100, s 2 and E.xmin -10 give 120, and
    // the left edge lands at 120 + 2 * (-10) = 100.
    t.Origin = CVertex(place.xmin - s * E.xmin, place.ymin - s * E.ymin, 0.0);
    const CVektor shift(t.Origin.x, t.Origin.y, 0.0);
    const bool inPlace = InPlaceMode(is);

    std::vector<int> members;
    // From here on entities are written as dependents of the subfigure. Code that writes something
    // outside it lowers the depth for that one write and raises it again; the calls must stay
    // paired, also on the way out through a break.
    file.RaisePhysicalDepth();
    bool ok = true;
    for (int i = 0; i < t.GetPartCount() && ok; ++i) {
        CGeo* part = t.GetPart(i);
        const WORD style = t.GetPartStyle(i);
        file.SetLineFont(LineFontOfStyle(style));
        file.SetColor(is.ColorOfStyle(style));
        if (is.Byte(IFACE_POLYLINES) && part->IsCseg()) {
            const std::unique_ptr<CComposite> approx = ChordPolyline(*static_cast<const CCseg*>(part), SHEET_POLYLINE_TOLERANCE);
            ok = approx && approx->GetSize() > 0 ? file.WriteObjectArray(*approx) : file.WriteObject(part);
        } else {
            ok = file.WriteObject(part);
        }
        if (!ok)
            break;
        // Taken now because the hatching below writes further entities and moves the current
        // number on.
        const int partEntity = file.GetCurrentEntity();
        members.push_back(partEntity);

        BYTE hatchOn = 0;
        double angle = 0.0, spacing = 0.0;
        ds.GetHatch(t.Kind, hatchOn, angle, spacing);
        // A spacing of 0 or less has no hatching to write.
        if (!(style & STYLE_HATCHED) || !hatchOn || !(spacing > 0.0))
            continue;
        file.SetLineFont(FONT_SOLID);
        file.SetColor(is.Byte(IFACE_COLOUR_HATCH));
        const double radians = DegToRad(angle);
        if (is.Byte(IFACE_HATCH_AS_LINES)) {
            std::unique_ptr<CVertexArray> lines(part->HatchLines(ORIGIN, radians, spacing));
            // Fewer than two points make no line, which is not an error: the part simply stays
            // without hatching.
            if (lines && lines->GetSize() >= 2) {
                ok = file.WriteCopiousData(IGES_COPIOUS_XY, FORM_HATCH_LINES, *lines);
                if (ok)
                    members.push_back(file.GetCurrentEntity());
            }
            continue;
        }
        // The outline just written serves as boundary if the area goes into the subfigure. In
        // in-place mode that outline lies in template coordinates, so the area outside needs a
        // boundary of its own at the sheet position.
        int boundary = partEntity;
        if (inPlace) {
            // A copy is moved, so the template's own part keeps its coordinates for the subfigure
            // and for later use.
            std::unique_ptr<CGeo> moved(CopyGeo(*part));
            if (!moved) {
                ok = false;
                break;
            }
            TranslateGeo(moved.get(), shift);
            file.LowerPhysicalDepth();
            // Blank status 1 hides this second outline, which exists only to bound the hatching;
            // the former status is put back after the write.
            const int blank = file.SetBlankStatus(1);
            ok = file.WriteObject(moved.get());
            file.SetBlankStatus(blank);
            file.RaisePhysicalDepth();
            boundary = file.GetCurrentEntity();
        }
        if (ok && inPlace) {
            file.LowerPhysicalDepth();
            ok = file.WriteSectionedArea(boundary, radians, spacing);
            file.RaisePhysicalDepth();
            pendingArea = file.GetCurrentEntity();
        } else if (ok) {
            ok = file.WriteSectionedArea(boundary, radians, spacing);
            members.push_back(file.GetCurrentEntity());
        }
    }

    // The old value is kept and put back after the definition, before the instance is written.
    const int hierarchy = file.SetHierarchy(HIERARCHY_GLOBAL);
    // The annotations where the printed sheet shows them: the texts moved
    // clear inside the template's cell, one left out where it repeats one
    // before it.
    const CBox2D cell = CSchablone::SheetCellBounds(E, place, s);
    std::vector<SPlacedAnnotation> placed = t.PlaceAnnotations(s, nullptr, &cell);
    for (size_t a = 0; a < placed.size() && ok; ++a) {
        CBem& bem = *t.GetAnnotation(placed[a].index);
        if (placed[a].repeated) {
            // Clears a number left by an earlier write of the same template; otherwise WriteSheets
            // would list that old entity in the drawing.
            bem.m_nIgesEntity = 0;
            continue;
        }
        // The moved copy is what gets written, but the entity number has to end up in bem, since
        // WriteSheets looks it up through GetAnnotation.
        CBem& shown = placed[a].moved ? *placed[a].moved : bem;
        file.SetLineFont(FONT_SOLID);
        file.SetColor(AnnotationColour(is, shown));
        if (inPlace) {
            std::unique_ptr<CBem> copy(shown.Clone());
            if (!copy) {
                ok = false;
                break;
            }
            copy->Translate(shift);
            file.LowerPhysicalDepth();
            ok = file.WriteAnnotation(*copy, s);
            file.RaisePhysicalDepth();
            // The number must be fetched from the copy before it is destroyed at the end of this
            // block.
            bem.m_nIgesEntity = copy->m_nIgesEntity;
        } else {
            ok = file.WriteAnnotation(shown, s);
            bem.m_nIgesEntity = shown.m_nIgesEntity;
            if (ok && bem.m_nIgesEntity > 0)
                members.push_back(bem.m_nIgesEntity);
        }
        // The cross is written unshifted and at raised depth, so it belongs to the subfigure in
        // both modes. A centre outside the outline's box gets none. The cast relies on the kind
        // matching the class.
        if (ok && shown.m_nKind == BEM_RADIUS && ds.CentreMarks) {
            const CVertex centre = static_cast<const CBemRadius&>(shown).m_pt3;
            if (Inside(E, centre)) {
                ok = file.WriteCentreCross(centre);
                if (ok)
                    members.push_back(file.GetCurrentEntity());
            }
        }
    }

    file.SetColor(0);
    file.SetHierarchy(HIERARCHY_GLOBAL);
    // Ends the member level opened above; it runs after a failure as well, which keeps the depth
    // balanced.
    file.LowerPhysicalDepth();
    if (ok)
        ok = file.WriteSubfigure(t.Name, int(members.size()), members.data());
    file.SetHierarchy(hierarchy);
    // The current entity is the definition only as long as nothing else is written between the two
    // calls.
    if (ok)
        ok = file.WriteSubfigureInstance(file.GetCurrentEntity(), t.Origin, s);
    return ok ? 1 : 0;
}

int WriteSheets(CIGSFile& file, CSchablonenbau& set)
{
    const CInterfaceSettings is = set.GetInterfaceSettings();
    const CDrawingSetting ds = set.GetDrawingSetting();
    file.SetOption(IGES_OPTION_DECIMALS, is.Byte(IFACE_DECIMALS));
    file.SetOption(OPTION_FORCE_POINT, is.Byte(IFACE_DECIMAL_POINT));
    file.SetTextFont(is.Byte(IFACE_TEXT_FONT));
    file.SetLineFont(FONT_SOLID);
    file.SetLevel(LEVEL);
    file.SetTransformMatrix(0);
    g_AnnotationTextColor = is.Byte(IFACE_COLOUR_DIMENSION_TEXT);
    g_DegreeSignMode = is.Byte(IFACE_DIMENSION_TEXT_MODE);
    // Step 0 keeps the bar still while a template is being written; further down it is raised to 1
    // for a single step per written template.
    g_Progress.Command(PROGRESS_SET_STEP, 0);

    const bool drawingMode = is.Byte(IFACE_DRAWING_WITH_VIEWS) != 0;
    auto& entries = set.SheetEntries;
    if (drawingMode) {
        for (size_t i = 0; i < entries.size(); ++i) {
            CSheetEntry& e = *entries[i];
            // A nonzero ViewEntity means an earlier entry with the same view number already wrote
            // the view. Entries must arrive here with 0, or no view is written for them. Example:
            // view numbers 1, 1, 2 give two views, and the first entry of each number decides
            // scale, origin and name.
            if (e.ViewEntity != 0 || !e.Template)
                continue;
            CString name;
            name.Format(IDS_SHEET_VIEW_NAME, e.TemplateIndex + 1);
            if (!file.WriteView(e.ViewNumber, ds.GetScale(e.Template->Kind), e.SheetOrigin, name))
                return 0;
            const int view = file.GetCurrentEntity();
            for (auto& other : entries) {
                if (other->ViewNumber == e.ViewNumber)
                    other->ViewEntity = view;
            }
        }
    }

    // Size and units are the same for all drawings: they are written with the first sheet and
    // referred to again by the later ones, while the name property is written per sheet.
    int sizeProperty = 0;
    int unitsProperty = 0;
    const int sheets = set.GetSheetCount();
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        std::vector<int> views;
        std::vector<CVertex> origins;
        std::vector<int> annotations;
        for (auto& entry : entries) {
            CSheetEntry& e = *entry;
            if (e.Sheet != sheet || !e.Template)
                continue;
            // Moves the placement from its own sheet to the common coordinates. Example: 20 to 80
            // in x with a sheet origin of 500 becomes 520 to 580.
            const CBox2D place(e.Placement.xmin + e.SheetOrigin.xmin, e.Placement.xmax + e.SheetOrigin.xmin,
                               e.Placement.ymin + e.SheetOrigin.ymin, e.Placement.ymax + e.SheetOrigin.ymin);
            // SetView returns the view set before, which is put back ahead of the failure check so
            // that an early return does not leave this one active.
            const int view = drawingMode ? file.SetView(e.ViewEntity) : 0;
            int pendingArea = 0;
            const int ok = WriteTemplate(file, *e.Template, place, set, pendingArea);
            if (drawingMode)
                file.SetView(view);
            if (!ok)
                return 0;
            if (drawingMode) {
                // A view is listed once however many templates it holds. Both vectors grow
                // together, so origins[i] belongs to views[i].
                if (std::find(views.begin(), views.end(), e.ViewEntity) == views.end()) {
                    views.push_back(e.ViewEntity);
                    origins.emplace_back(e.SheetOrigin.xmin, e.SheetOrigin.ymin, 0.0);
                }
                if (!is.Byte(IFACE_ANNOTATIONS_IN_SUBFIGURES)) {
                    if (pendingArea)
                        annotations.push_back(pendingArea);
                    // Read right after WriteTemplate, because a further entry using the same
                    // template would overwrite these numbers.
                    for (int a = 0; a < e.Template->GetAnnotationCount(); ++a) {
                        const int de = e.Template->GetAnnotation(a)->m_nIgesEntity;
                        if (de > 0)
                            annotations.push_back(de);
                    }
                }
            }
            g_Progress.Command(PROGRESS_SET_STEP, 1);
            g_Progress.Command(PROGRESS_STEP);
            g_Progress.Command(PROGRESS_SET_STEP, 0);
            // A cancel returns 0 just like a failure; ExportSheets asks CheckCancel again to tell
            // them apart.
            if (file.CheckCancel())
                return 0;
        }
        if (!drawingMode)
            continue;
        CString name;
        name.Format(IDS_SHEET_DRAWING_NAME, sheet);
        if (!file.WriteProperty(FORM_NAME, name))
            return 0;
        const int nameProperty = file.GetCurrentEntity();
        if (!sizeProperty) {
            if (!file.WriteDrawingSize(FORM_DRAWING_SIZE, set.GetPaperBox()))
                return 0;
            sizeProperty = file.GetCurrentEntity();
        }
        if (!unitsProperty) {
            if (!file.WriteProperty(FORM_DRAWING_UNITS, CString(DRAWING_UNITS)))
                return 0;
            unitsProperty = file.GetCurrentEntity();
        }
        file.SetEntityUse(0);
        const int properties[3] = {nameProperty, sizeProperty, unitsProperty};
        if (!file.WriteDrawing(views, origins, annotations, properties))
            return 0;
    }
    return 1;
}

int ExportSheets(CIGSFile& file, const CString& path, CSchablonenbau& set)
{
    const int range = set.GetSheetCount() * int(set.SheetEntries.size());
    bool ok = false;
    try {
        ok = file.WriteWholeFile(path, range, [&] { return WriteSheets(file, set) != 0; });
    } catch (const CException&) {
        // The writer discarded its output before the error left it.
        ok = false;
    }
    // After a cancel no message appears, as the user caused the stop.
    if (!ok && !file.CheckCancel())
        AfxMessageBox(FormatMessageText(IDS_SHEET_EXPORT_FAILED, "s", path.GetString()).GetString(), MB_OK);
    return ok ? 1 : 0;
}
