// Entity writers of CIGSFile for drawing sheets: views (410 with 108
// planes), the drawing (404) with its properties (406), subfigures (308,
// 408), hatched areas (230), centre crosses, and the dimension annotations
// as IGES annotation entities (212, 214, 106 form 40, 210, 216, 222, 202).
//
// Annotation sizes at text height h (mm) and drawing scale s: the arrow
// size a = h / s, the gap g = a / 4, the overshoot of witness lines
// o = a / 2; the annotation's offset factor f shifts the dimension line (or
// extends the guide line) by f a.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/algorithms/Distances.h"
#include "geometry/display/CBem.h"
#include "platform/CDC.h"
#include "platform/NumberFormat.h"

// Puts the contents of a drawing sheet into the file as IGES entities, from single records up to
// whole dimensions. The record writers share one pattern: BeginEntity, EntityHead and the
// parameter values up to the closing ';', then WriteDirectoryEntry, with false handed up at the
// first failure. Parts are written before the entity that refers to them, and their pointers are
// copied from m_CurrentEntity before the next entity replaces it. WriteAnnotation picks the
// composing writer for an annotation's kind; that one works out the layout in model units and
// calls the record writers. Scoped guards hold attributes such as use, colour, font and depth.
int g_AnnotationTextColor = 5;
// Decides how WriteAngleAnnotation marks degrees: with this value a "$" in the symbol font, with
// any other value "%%d" in the text font that is set at the time.
int g_DegreeSignMode = IGES_DEGREE_SYMBOL_FONT;

namespace {

// Forms of the entities written here.
constexpr int kLeaderFormTriangle = 2;
// Taken by WriteLeader when the arrow size is exactly 0, as WriteGuideAnnotation passes it.
constexpr int kLeaderFormNone = 4;
constexpr int kCopiousFormCentreCross = 12;
constexpr int kCopiousFormWitnessLine = 40;
constexpr int kPropertyFormName = 15;
// This form makes WriteProperty put a flag before the text, so its record counts two values
// instead of one.
constexpr int kPropertyFormUnits = 17;
constexpr int kPropertyUnitFlagText = 2;
// The level and label of views.
constexpr int kViewLevel = 256;
constexpr const char* kViewLabel = "VIEW";
// Display size of the bounding planes of a view.
constexpr double kViewPlaneDisplaySize = 3.5;
// Line font of the leader of a guide text (dashed).
constexpr int kGuideLineFont = 4;
// Half the size of a centre cross, of a centre mark and of the cross subfigure.
constexpr double kCentreCrossHalf = 0.4;
constexpr double kCrossMarkHalf = 0.5;

// Fractions of the arrow size a.
constexpr double kGapFraction = 0.25;          // g
constexpr double kOvershootFraction = 0.5;     // o
// With a = 4 an outside leader on the side away from the text runs 2.5 * 4 = 10 past its witness
// line.
constexpr double kOutsideLeaderFactor = 2.5;   // leader outside the far witness line
// Moves the baseline of a guide text sideways off the line's direction, by 1.4 for a = 4.
constexpr double kGuideTextShiftFraction = 0.35;
// Width of a leader's arrowhead against its height.
constexpr double kArrowWidthFraction = 1.0 / 3.0;
// The height of a general note's box against the text box height.
constexpr double kNoteHeightFraction = 2.0 / 3.0;
// Legs of an angle whose directions' sine is below this are parallel.
constexpr double kParallelSine = 1e-9;

// Font codes of the text font indices 0 to 12.
constexpr int kTextFontCodes[IGES_TEXT_FONT_COUNT] = {1, 2, 3, 6, 12, 13, 14, 17, 18, 19, 1001, 1002, 1003};

// The angle of a direction against the x axis in [0, 2 pi), counted
// counter-clockwise (the annotation's text angle).
double DirectionAngle(const CVektor& d)
{
    // Only x and y count. A direction straight down gives 3 pi / 2 and not -pi / 2; the test for
    // upright text in WriteRadiusAnnotation relies on this range.
    return OrientedAngleXY(CVektor(1.0, 0.0, 0.0), d);
}

CVertex Midpoint(const CVertex& a, const CVertex& b)
{
    return CVertex((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
}

using AttributeGuard = IgesAttributeGuard;

} // namespace

// Takes an index into the table, not a font code: index 10 gives 1001.
int IgesTextFontCode(int index)
{
    // An index outside the table falls back to the first font, so a note can still be written with
    // a bad setting.
    if (index < 0 || index >= IGES_TEXT_FONT_COUNT)
        return kTextFontCodes[0];
    return kTextFontCodes[index];
}

// ---------------------------------------------------------------------------
// Views, drawings, properties, subfigures
// ---------------------------------------------------------------------------

bool CIGSFile::WritePlane(const CVektor& normal, double distance, const CVertex& point, double displaySize)
{
    // The record holds the plane's equation (normal and distance), a null pointer for the bounding
    // curve, then the point and size for display. The point does not define the plane, so the
    // caller must pass one that lies on it.
    BeginEntity(IGES_PLANE);
    WriteLine(EntityHead().c_str());
    const double head[4] = {normal.x, normal.y, normal.z, distance};
    const int pointer = 0;
    const double tail[4] = {point.x, point.y, point.z, displaySize};
    if (!WriteReals(head, 4, ',') || !WriteInts(&pointer, 1, ',') || !WriteReals(tail, 4, ';'))
        return false;
    return WriteDirectoryEntry();
}

// Writes the four bounding planes and the name property first, because the view's record holds
// their pointers. On success m_CurrentEntity is the view's own pointer, which WriteDrawing needs
// in its list of views.
bool CIGSFile::WriteView(int viewNumber, double scale, const CBox2D& viewBox, const CString& name)
{
    const CVertex lower(viewBox.xmin, viewBox.ymin, 0.0);
    const CVertex upper(viewBox.xmax, viewBox.ymax, 0.0);
    const CVektor nx(1.0, 0.0, 0.0);
    const CVektor ny(0.0, 1.0, 0.0);
    struct PlaneRow {
        CVektor normal;
        double distance;
        CVertex point;
    };
    // The order is the one the view record expects and must stay. Both normals point along the
    // positive axes, so the distance is simply the coordinate: a box from x = 10 to x = 200 gives
    // the planes x = 10 and x = 200.
    const PlaneRow planes[4] = {
        {nx, lower.x, lower}, // left
        {ny, upper.y, upper}, // top
        {nx, upper.x, upper}, // right
        {ny, lower.y, lower}, // bottom
    };
    int planePointers[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!WritePlane(planes[i].normal, planes[i].distance, planes[i].point, kViewPlaneDisplaySize))
            return false;
        // The next WritePlane replaces m_CurrentEntity, so the pointer has to be kept here.
        planePointers[i] = m_CurrentEntity;
    }
    // Set only after the planes, which thus keep the view in force at the call; the name property
    // and the view itself are written with view 0.
    const AttributeGuard view(*this, &CIGSFile::SetView, 0);
    int namePointer = 0;
    {
        // The name belongs to the view, so it is written as a physically dependent entity. The
        // block ends before the view is begun, which keeps the view at the caller's depth.
        IgesDepthGuard dependent(m_PhysicalDepth);
        if (!WriteProperty(kPropertyFormName, name))
            return false;
        namePointer = m_CurrentEntity;
    }
    const AttributeGuard level(*this, &CIGSFile::SetLevel, kViewLevel);
    const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_ANNOTATION);
    BeginEntity(IGES_VIEW);
    SetLabel(kViewLabel);
    WriteLine(EntityHead().c_str());
    const double viewScale = scale;
    // After the four side planes come null pointers for the two depth planes, then no
    // associativities and one property, the name. The 1 must match the number of property pointers
    // after it.
    const int tail[9] = {planePointers[0], planePointers[1], planePointers[2], planePointers[3], 0, 0, 0, 1,
                         namePointer};
    if (!WriteInts(&viewNumber, 1, ',') || !WriteReals(&viewScale, 1, ',') || !WriteInts(tail, 9, ';'))
        return false;
    return WriteDirectoryEntry();
}

// Expects pointers to entities already written. The views, annotations and properties are each
// preceded by their count, so counts and lists must change together.
bool CIGSFile::WriteDrawing(const std::vector<int>& views, const std::vector<CVertex>& origins,
                            const std::vector<int>& annotations, const int properties[3])
{
    BeginEntity(IGES_DRAWING);
    const int viewCount = int(views.size());
    WriteLine((EntityHead() + NumFormat("%d,", viewCount)).c_str());
    for (int i = 0; i < viewCount; ++i) {
        // A view without an origin of its own gets a default-constructed point, so a short origins
        // list is never read past its end.
        const CVertex origin = i < int(origins.size()) ? origins[i] : CVertex();
        const double xy[2] = {origin.x, origin.y};
        if (!WriteInts(&views[i], 1, ',') || !WriteReals(xy, 2, ','))
            return false;
    }
    // The tail goes out in one call so that the ';' lands on the last value, whichever lists are
    // empty. Annotations {21, 23} and properties {7, 0, 9} give 2, 21, 23, 0, 2, 7, 9.
    std::vector<int> tail;
    tail.push_back(int(annotations.size()));
    tail.insert(tail.end(), annotations.begin(), annotations.end());
    tail.push_back(0); // associativities
    std::vector<int> used;
    // Null properties mean none. Zero entries are left out, and the count is taken only
    // afterwards, so it covers just the pointers that are written.
    for (int i = 0; i < 3 && properties; ++i)
        if (properties[i] != 0)
            used.push_back(properties[i]);
    tail.push_back(int(used.size()));
    tail.insert(tail.end(), used.begin(), used.end());
    if (!WriteInts(tail.data(), int(tail.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteProperty(int form, const CString& text)
{
    BeginEntity(IGES_PROPERTY);
    SetForm(form);
    // The number at the head of the list is the count of property values: 2 for the units form
    // (flag and text), 1 for the other forms (the text alone).
    if (form == kPropertyFormUnits) {
        WriteLine((EntityHead() + NumFormat("2,%d,", kPropertyUnitFlagText)).c_str());
    } else {
        WriteLine((EntityHead() + "1,").c_str());
    }
    if (!WriteHollerith(text, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteDrawingSize(int form, const CBox2D& box)
{
    BeginEntity(IGES_PROPERTY);
    SetForm(form);
    WriteLine((EntityHead() + "2,").c_str());
    // Only the extent is stored, not where the box lies: x from 10 to 430 and y from 5 to 302 give
    // 420 and 297.
    const double extent[2] = {box.xmax - box.xmin, box.ymax - box.ymin};
    if (!WriteReals(extent, 2, ';'))
        return false;
    return WriteDirectoryEntry();
}

// The members must have been written already, since the definition holds their pointers. The
// definition use flag marks the entity as a template, which WriteSubfigureInstance then places by
// pointer.
bool CIGSFile::WriteSubfigure(const CString& name, int count, const int* members)
{
    const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_DEFINITION);
    BeginEntity(IGES_SUBFIGURE_DEFINITION);
    WriteLine((EntityHead() + "0,").c_str());
    // An empty name is replaced by a fixed string whose prefix 3H counts its three characters, so
    // the name field is never blank.
    if (name.IsEmpty())
        WriteLine("3HSUB,");
    else if (!WriteHollerith(name, ','))
        return false;
    std::vector<int> tail;
    // A negative count or a null array gives a definition with 0 members. The loop below reads the
    // bound from tail[0], so the written count and the number of pointers agree.
    tail.push_back(count > 0 && members ? count : 0);
    for (int i = 0; i < tail[0]; ++i)
        tail.push_back(members[i]);
    if (!WriteInts(tail.data(), int(tail.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

// Expects the pointer of a subfigure definition written before. One scale serves all three axes.
bool CIGSFile::WriteSubfigureInstance(int subfigure, const CVertex& translation, double scale)
{
    BeginEntity(IGES_SINGULAR_SUBFIGURE_INSTANCE);
    WriteLine((EntityHead() + NumFormat("%d,", subfigure)).c_str());
    const double values[4] = {translation.x, translation.y, translation.z, scale};
    if (!WriteReals(values, 4, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteSectionedArea(int boundary, double angle, double distance)
{
    // These two values are formatted by NumFormat and do not pass through WriteReals, so an
    // infinity or NaN would end up as text in the record. The check comes before BeginEntity, so
    // no half-written entity is left behind.
    if (!std::isfinite(angle) || !std::isfinite(distance)) {
        m_NonFinite = true;
        return false;
    }
    const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_ANNOTATION);
    const AttributeGuard matrix(*this, &CIGSFile::SetTransformMatrix, 0);
    BeginEntity(IGES_SECTIONED_AREA);
    // The record wants the line distance before the angle, the reverse of the parameter order. The
    // last 0 says that there are no inner boundaries.
    WriteLine((EntityHead() + NumFormat("%d,1,0.0,0.0,0.0,%G,%G,0;", boundary, distance, angle)).c_str());
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteCentreCross(const CVertex& p)
{
    const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_ANNOTATION);
    const CVektor up(0.0, kCentreCrossHalf, 0.0);
    const CVektor right(kCentreCrossHalf, 0.0, 0.0);
    // One polyline draws both strokes. About (0, 0) it runs (0, 0.4), (0, -0.4), (0, 0), (-0.4,
    // 0), (0.4, 0): the return through the centre keeps it on the cross, where a direct step from
    // the bottom to the left would add a slanted line.
    CVertexArray points;
    points.Add(p + up);
    points.Add(p - up);
    points.Add(p);
    points.Add(p - right);
    points.Add(p + right);
    return WriteCopiousData(IGES_COPIOUS_XYZ, kCopiousFormCentreCross, points);
}

// ---------------------------------------------------------------------------
// Annotation primitives
// ---------------------------------------------------------------------------

bool CIGSFile::WriteGeneralNote(const CBemText& text, double scale)
{
    // The number of characters of the note as the file holds it.
    const int count = std::max(1, int(IgesFileText(text.m_strText.std()).size()));
    // Box and start point are both taken at the same drawing scale as the rest of the annotation,
    // so the note matches the dimension lines laid out around it.
    const CBox2D box = text.GetTextBox(scale);
    const CVertex start = text.GetTextPoint(scale);
    BeginEntity(IGES_GENERAL_NOTE);
    WriteLine((EntityHead() + NumFormat("1,%d,", count)).c_str());
    // The width is that of the whole box, the height two thirds of it: a box 30 by 6 is written as
    // 30 and 4.
    const double size[2] = {box.xmax - box.xmin, kNoteHeightFraction * (box.ymax - box.ymin)};
    const int font = IgesTextFontCode(m_TextFont);
    const double angles[2] = {M_PI / 2.0, text.m_dAngle};
    const int flags[2] = {0, 0}; // not mirrored, horizontal
    const double xyz[3] = {start.x, start.y, start.z};
    if (!WriteReals(size, 2, ',') || !WriteInts(&font, 1, ',') || !WriteReals(angles, 2, ',') ||
        !WriteInts(flags, 2, ',') || !WriteReals(xyz, 3, ',') || !WriteHollerith(text.m_strText, ';'))
        return false;
    return WriteDirectoryEntry();
}

// Writes a single segment with the arrowhead at head. The record has one z for the whole leader,
// taken from head; tail.z is not written.
bool CIGSFile::WriteLeader(const CVertex& head, const CVertex& tail, double arrowSize)
{
    BeginEntity(IGES_LEADER);
    SetForm(arrowSize == 0.0 ? kLeaderFormNone : kLeaderFormTriangle);
    WriteLine((EntityHead() + "1,").c_str());
    // Arrow height and width come first, then z ahead of the x, y pairs. An arrow size of 3 gives
    // a width of 1.
    const double values[7] = {arrowSize, arrowSize * kArrowWidthFraction, head.z, head.x, head.y, tail.x, tail.y};
    if (!WriteReals(values, 7, ';'))
        return false;
    return WriteDirectoryEntry();
}

// Gaps and overshoot are the caller's business: both ends are written as given.
bool CIGSFile::WriteWitnessLine(const CVertex& start, const CVertex& end)
{
    CVertexArray points;
    points.Add(start);
    points.Add(start); // an invisible first segment of length 0
    points.Add(end);
    return WriteCopiousData(IGES_COPIOUS_XY, kCopiousFormWitnessLine, points);
}

bool CIGSFile::WriteGeneralLabel(int note, int leader)
{
    BeginEntity(IGES_GENERAL_LABEL);
    WriteLine(EntityHead().c_str());
    // The 1 is the number of leaders and must match the pointers after it.
    const int values[3] = {note, 1, leader};
    if (!WriteInts(values, 3, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteLinearDimension(int note, int leader1, int leader2, int witness1, int witness2)
{
    BeginEntity(IGES_LINEAR_DIMENSION);
    WriteLine(EntityHead().c_str());
    // Both leaders come before both witness lines, and the first of each must belong to the same
    // end of the dimension.
    const int values[5] = {note, leader1, leader2, witness1, witness2};
    if (!WriteInts(values, 5, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteRadiusDimension(int note, int leader, const CVertex& centre)
{
    BeginEntity(IGES_RADIUS_DIMENSION);
    WriteLine(EntityHead().c_str());
    const int pointers[2] = {note, leader};
    // Only x and y of the centre enter the record.
    const double xy[2] = {centre.x, centre.y};
    if (!WriteInts(pointers, 2, ',') || !WriteReals(xy, 2, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteAngularDimension(int note, int witness1, int witness2, const CVertex& vertex, double radius,
                                     int leader1, int leader2)
{
    BeginEntity(IGES_ANGULAR_DIMENSION);
    WriteLine(EntityHead().c_str());
    const int head[3] = {note, witness1, witness2};
    const double values[3] = {vertex.x, vertex.y, radius};
    // The leaders stand after the vertex and radius, apart from the witness lines, so the pointers
    // cannot go out in one list as in a linear dimension.
    const int leaders[2] = {leader1, leader2};
    if (!WriteInts(head, 3, ',') || !WriteReals(values, 3, ',') || !WriteInts(leaders, 2, ';'))
        return false;
    return WriteDirectoryEntry();
}

// ---------------------------------------------------------------------------
// Annotations
// ---------------------------------------------------------------------------

bool CIGSFile::WriteAnnotationNote(const CBem& bem, const CVertex& anchor, int align, double angle,
                                   const CString& text, double scale, int& note)
{
    // The dimension's text is no annotation of its own, so a temporary one carries it to
    // WriteGeneralNote. It must take over the text height, or the note would not have the size
    // that TextWidth measured.
    CBemText temporary(anchor, align, angle, text);
    temporary.m_dTextHeight = bem.m_dTextHeight;
    const AttributeGuard color(*this, &CIGSFile::SetColor, g_AnnotationTextColor);
    if (!WriteGeneralNote(temporary, scale))
        return false;
    // Set only on success; on failure the caller's variable keeps its value.
    note = m_CurrentEntity;
    return true;
}

namespace {
// The width of a text at the annotation's height and the scale.
double TextWidth(const CBem& bem, const CString& text, double scale)
{
    // Same text height as in WriteAnnotationNote, and angle 0, so that the x extent of the box is
    // the length of the text.
    CBemText probe(CVertex(), TA_BASELINE, 0.0, text);
    probe.m_dTextHeight = bem.m_dTextHeight;
    const CBox2D box = probe.GetTextBox(scale);
    return box.xmax - box.xmin;
}
} // namespace

// Lays out horizontal and vertical dimensions with the same code by working in the coordinates
// along and across. The order is: place the dimension line, decide whether the text fits between
// the witness lines, write note, witness lines and leaders, and last the dimension that points to
// them.
bool CIGSFile::WriteLinearAnnotation(const CBemThreePoint& bem, bool vertical, double scale)
{
    const double a = bem.ModelTextHeight(scale);
    const double g = kGapFraction * a;
    const double o = kOvershootFraction * a;
    const CString text = bem.ComposeText();
    const double width = TextWidth(bem, text, scale);

    // Along: the measured coordinate (x of a horizontal, y of a vertical
    // dimension); across: the other one. The first point is the one with the
    // smaller coordinate along the dimension, as on the screen.
    auto along = [vertical](const CVertex& p) { return vertical ? p.y : p.x; };
    auto across = [vertical](const CVertex& p) { return vertical ? p.x : p.y; };
    auto make = [vertical](double alongValue, double acrossValue, double z) {
        return vertical ? CVertex(acrossValue, alongValue, z) : CVertex(alongValue, acrossValue, z);
    };
    CVertex p1 = bem.m_pt1;
    CVertex p2 = bem.m_pt2;
    // Later steps take p1 as the lower end: the span would be negative and the outside leaders
    // would point the wrong way without the swap.
    if (along(p1) > along(p2))
        std::swap(p1, p2);
    const double line = across(bem.m_pt3) + bem.m_dOffset * a;
    // i1 and i2 are where the witness lines meet the dimension line, and so where the arrowheads
    // sit.
    const CVertex i1 = make(along(p1), line, p1.z);
    const CVertex i2 = make(along(p2), line, p2.z);
    // These directions run from the measured points to the dimension line, so the overshoot goes
    // past the line on whichever side of the object it lies.
    const CVektor u1 = Normalize(i1 - p1);
    const CVektor u2 = Normalize(i2 - p2);
    const bool shortLines = !vertical && (bem.m_wFlags & BEM_SHORT_EXTENSION_LINES) != 0;
    // Short witness lines start o before the dimension line instead of at the measured point; with
    // the overshoot they are 2 o long. Only horizontal dimensions have them.
    const CVertex w1Start = shortLines ? i1 - o * u1 : p1;
    const CVertex w2Start = shortLines ? i2 - o * u2 : p2;

    // The text sits g off the dimension line: above a horizontal one, left
    // of a vertical one (where it reads upwards).
    const double textLine = vertical ? line - g : line + g;
    const double angle = vertical ? M_PI / 2.0 : 0.0;
    const double middle = (along(i1) + along(i2)) / 2.0;
    const double span = (along(i2) - along(i1)) * scale;
    double d = width + a;
    CVertex anchor;
    int align = TA_CENTER | TA_BASELINE;
    double end1 = middle;
    double end2 = middle;
    // The text goes between the witness lines only if the scaled span is larger than the text
    // width plus a; an equal span counts as outside. At scale 1 with a = 4 and a width of 10, d is
    // 14: a span of 40 puts the text at the middle, a span of 10 puts it outside.
    const bool inside = vertical ? d < span : span > d;
    if (!inside) {
        if (vertical)
            d += g;
        // Outside on the side of the dimension point.
        const bool beyondSecond = vertical ? middle < along(bem.m_pt3) : along(bem.m_pt3) > middle;
        // Horizontal example with i1 at 0, i2 at 10, a = 4, width 10 and the dimension point at
        // 12: the text starts at 14, the second leader runs to 10 + 14 = 24 under its whole
        // length, and the first runs to -10.
        if (beyondSecond) {
            // A vertical text is anchored at its far end and right-aligned, so it fills the
            // stretch back towards i2 and stops a + g short of it.
            const double at = vertical ? along(i2) + d : along(i2) + a;
            anchor = make(at, textLine, i2.z);
            align = vertical ? (TA_RIGHT | TA_BASELINE) : TA_BASELINE;
            end1 = along(i1) - kOutsideLeaderFactor * a;
            end2 = along(i2) + d;
        } else {
            const double at = vertical ? along(i1) - d : along(i1) - a;
            anchor = make(at, textLine, i1.z);
            align = vertical ? TA_BASELINE : (TA_RIGHT | TA_BASELINE);
            end1 = along(i1) - d;
            end2 = along(i2) + kOutsideLeaderFactor * a;
        }
    } else {
        anchor = make(middle, textLine, Midpoint(i1, i2).z);
    }

    int note = 0;
    int witness[2] = {};
    int leader[2] = {};
    {
        // Note, witness lines and leaders are written as physically dependent parts. The block
        // closes before the dimension is written, which therefore keeps the caller's depth.
        IgesDepthGuard dependent(m_PhysicalDepth);
        if (!WriteAnnotationNote(bem, anchor, align, angle, text, scale, note))
            return false;
        if (!WriteWitnessLine(w1Start, i1 + o * u1))
            return false;
        witness[0] = m_CurrentEntity;
        if (!WriteWitnessLine(w2Start, i2 + o * u2))
            return false;
        witness[1] = m_CurrentEntity;
        // The tail decides the look: inside, both leaders meet at the middle; outside, they come
        // from beyond the witness lines with the arrows pointing inwards.
        if (!WriteLeader(i1, make(end1, line, i1.z), a))
            return false;
        leader[0] = m_CurrentEntity;
        if (!WriteLeader(i2, make(end2, line, i2.z), a))
            return false;
        leader[1] = m_CurrentEntity;
    }
    // Has the value of IGES_HIERARCHY_INDEPENDENT: the parts keep their own display attributes,
    // among them the note's text colour.
    const AttributeGuard hierarchy(*this, &CIGSFile::SetHierarchy, 1);
    return WriteLinearDimension(note, leader[0], leader[1], witness[0], witness[1]);
}

bool CIGSFile::WriteRadiusAnnotation(const CBemRadius& bem, double scale)
{
    const double a = bem.ModelTextHeight(scale);
    const double g = kGapFraction * a;
    const CString text = bem.ComposeText();
    // Runs from m_pt2 towards the arrow point m_pt1. Text and leader are both laid out along it.
    const CVektor d = UnitVectorBetween(bem.m_pt2, bem.m_pt1);
    double angle = DirectionAngle(d);
    const double w = TextWidth(bem, text, scale) + a + g;
    // The leader has to be long enough to carry the text, the arrow and a gap. With a = 4, g = 1
    // and a text width of 10 that is 15: if the points are only 5 apart, the leader is drawn
    // through m_pt2 to 15 from m_pt1.
    CVertex end = bem.m_pt2;
    if (PointDistance(bem.m_pt1, bem.m_pt2) < w)
        end = bem.m_pt1 - w * d;
    const CVektor n = PerpendicularXY(d);
    CVertex anchor;
    int align = TA_BASELINE;
    // For directions pointing right the text starts at the leader's end and reads towards the
    // arrow. Exactly vertical directions take the other branch.
    if (angle < M_PI / 2.0 || angle > 3.0 * M_PI / 2.0) {
        anchor = end + g * n;
    } else {
        // Turned by pi so that the text reads upright.
        anchor = end - g * n;
        align = TA_RIGHT | TA_BASELINE;
        // Adds or subtracts pi so that the angle stays in [0, 2 pi): 3 pi / 4 becomes 7 pi / 4,
        // and 5 pi / 4 becomes pi / 4.
        angle += angle < M_PI ? M_PI : -M_PI;
    }
    int note = 0;
    int leader = 0;
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        if (!WriteAnnotationNote(bem, anchor, align, angle, text, scale, note))
            return false;
        if (!WriteLeader(bem.m_pt1, end, a))
            return false;
        leader = m_CurrentEntity;
    }
    return WriteRadiusDimension(note, leader, bem.m_pt3);
}

// Needs at least two points, which WriteAnnotation checks beforehand; the last two give the
// direction of the text.
bool CIGSFile::WriteGuideAnnotation(const CBemGuideText& bem, double scale)
{
    const int count = bem.GetPointCount();
    const CVertexArray& points = *bem.m_pPoints;
    const double a = bem.ModelTextHeight(scale);
    const CVertex last = points[count - 1];
    const CVektor d = UnitVectorBetween(points[count - 2], last);
    // The offset factor moves the end of the line along its last direction, and the text and
    // leader end move with it.
    const CVertex f = last + bem.m_dOffset * a * d;
    const double angle = DirectionAngle(d);
    const CVertex anchor = f - kGuideTextShiftFraction * a * PerpendicularXY(d);
    int note = 0;
    if (!WriteAnnotationNote(bem, anchor, TA_RIGHT | TA_BASELINE, angle, bem.m_strText, scale, note))
        return false;
    // The leader stops a before the text begins. For a line from (0, 0) to (50, 0) with no offset,
    // a = 4 and a width of 10, the right-aligned text covers x = 40 to 50 and the leader ends at
    // 36.
    const double w = TextWidth(bem, bem.m_strText, scale) + a;
    {
        const AttributeGuard font(*this, &CIGSFile::SetLineFont, kGuideLineFont);
        if (!WriteLeader(points[0], f - w * d, 0.0))
            return false;
    }
    // The leader was the last entity written, so m_CurrentEntity is its pointer; the note's
    // pointer had to be saved earlier.
    return WriteGeneralLabel(note, m_CurrentEntity);
}

// p[0], p[1] and p[2], p[3] are the two legs, p[4] the point that sets the arc's radius and the
// side of the text. The layout is worked out in full before the first entity is written.
bool CIGSFile::WriteAngleAnnotation(const CBemWinkel& bem, double scale)
{
    const double a = bem.ModelTextHeight(scale);
    const double g = kGapFraction * a;
    const CVertex* p = bem.m_pt;
    const CVektor leg1 = p[1] - p[0];
    const CVektor leg2 = p[3] - p[2];
    const double lengths = VectorLength(leg1) * VectorLength(leg2);
    CVertex vertex;
    // Comparing with the product of the lengths makes the test depend on the angle alone, not on
    // how long the legs are. Parallel legs, or one of zero length, have no usable intersection, so
    // the midpoint between their first points stands in for the vertex.
    if (lengths <= 0.0 || VectorLength(CrossProduct(leg1, leg2)) <= kParallelSine * lengths)
        vertex = Midpoint(p[0], p[2]);
    else
        vertex = p[0] + ClosestParameterOnLine(p[0], leg1, p[2], leg2) * leg1;
    const double radius = PointDistance(p[4], vertex) + bem.m_dOffset * a;
    const CVertex arc1 = vertex + radius * UnitVectorBetween(vertex, p[0]);
    const CVertex arc2 = vertex + radius * UnitVectorBetween(vertex, p[2]);

    // The witness line of a leg: from near the arc end to the leg's far point.
    auto witness = [g](const CVertex& q1, const CVertex& q2, const CVertex& arcEnd) {
        // far becomes the leg point farther from the arc end, whichever way round the leg was
        // given, and e points from the arc end to it.
        CVertex far = q1;
        CVertex near = q2;
        if (PointDistance(q1, arcEnd) < PointDistance(q2, arcEnd))
            std::swap(far, near);
        const CVektor e = UnitVectorBetween(arcEnd, far);
        if (PointDistance(far, arcEnd) < g)
            far = arcEnd + g * e;
        // The near point is kept only if it lies on the other side of the arc end and at least g
        // away. Otherwise the line is made to start g beyond the arc. With leg points at 2 and 10,
        // the arc end at 10 and g = 1, the line runs from 11 to 2.
        const bool beyond = DotProduct(near - arcEnd, e) <= 0.0 && PointDistance(near, arcEnd) >= g;
        if (!beyond)
            near = arcEnd - g * e;
        return std::make_pair(near, far);
    };
    const auto w1 = witness(p[0], p[1], arc1);
    const auto w2 = witness(p[2], p[3], arc2);

    CString text = bem.m_strValue;
    // Read once for both uses: the "$" added to the text goes with the symbol font set for the
    // note below, so the two must not disagree.
    const bool symbolFont = g_DegreeSignMode == IGES_DEGREE_SYMBOL_FONT;
    if (!bem.m_strSuffix.IsEmpty())
        text += symbolFont ? "$" : "%%d";
    const CVektor q = UnitVectorBetween(vertex, p[4]);
    const CVertex anchor = vertex + (radius + g) * q;
    // This is q turned a quarter clockwise, so the text stands across the radius: with p[4]
    // straight above the vertex, q is (0, 1), the angle is 0 and the text lies level above the
    // arc.
    const double angle = DirectionAngle(CVektor(q.y, -q.x, 0.0));

    const CVektor toArc2 = arc2 - vertex;
    // Turning the arm to arc2 by half the counter-clockwise angle to arc1 gives the arc's middle.
    // Arms (10, 0) and (0, 10) give a quarter turn, half of it pi / 4, and the middle at about
    // (7.07, 7.07) from the vertex.
    const double half = OrientedAngleXY(toArc2, arc1 - vertex) / 2.0;
    const double c = std::cos(half);
    const double s = std::sin(half);
    const CVertex middle = vertex + CVektor(c * toArc2.x - s * toArc2.y, s * toArc2.x + c * toArc2.y, toArc2.z);

    int note = 0;
    int witnessPointers[2] = {};
    int leaders[2] = {};
    {
        IgesDepthGuard dependent(m_PhysicalDepth);
        {
            // Limited to the note, so that the font in force before applies again to whatever is
            // written later.
            const AttributeGuard font(*this, &CIGSFile::SetTextFont,
                                      symbolFont ? IGES_TEXT_FONT_SYMBOL : m_TextFont);
            if (!WriteAnnotationNote(bem, anchor, TA_CENTER | TA_BASELINE, angle, text, scale, note))
                return false;
        }
        if (!WriteWitnessLine(w1.first, w1.second))
            return false;
        witnessPointers[0] = m_CurrentEntity;
        if (!WriteWitnessLine(w2.first, w2.second))
            return false;
        witnessPointers[1] = m_CurrentEntity;
        // Both leaders end at the common middle point, and their arrowheads sit at the arc ends.
        // arc2 comes first, so leaders[0] belongs to the second leg while witnessPointers[0]
        // belongs to the first.
        if (!WriteLeader(arc2, middle, a))
            return false;
        leaders[0] = m_CurrentEntity;
        if (!WriteLeader(arc1, middle, a))
            return false;
        leaders[1] = m_CurrentEntity;
    }
    return WriteAngularDimension(note, witnessPointers[0], witnessPointers[1], vertex, radius, leaders[0],
                                 leaders[1]);
}

// The casts are unchecked, so m_nKind must match the object's real class. A kind not listed here
// returns false.
bool CIGSFile::WriteAnnotation(CBem& annotation, double scale)
{
    bool ok = false;
    switch (annotation.m_nKind) {
    case BEM_TEXT:
        ok = WriteGeneralNote(static_cast<const CBemText&>(annotation), scale);
        break;
    case BEM_HORZ:
    case BEM_VERT: {
        const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_ANNOTATION);
        ok = WriteLinearAnnotation(static_cast<const CBemThreePoint&>(annotation), annotation.m_nKind == BEM_VERT,
                                   scale);
        break;
    }
    case BEM_RADIUS: {
        const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_ANNOTATION);
        ok = WriteRadiusAnnotation(static_cast<const CBemRadius&>(annotation), scale);
        break;
    }
    case BEM_GUIDE_TEXT: {
        const auto& guide = static_cast<const CBemGuideText&>(annotation);
        // Without a last segment there is no leader to write: the sheet
        // goes on without it.
        if (guide.GetPointCount() < 2)
            return true;
        ok = WriteGuideAnnotation(guide, scale);
        break;
    }
    case BEM_ANGLE: {
        const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_ANNOTATION);
        ok = WriteAngleAnnotation(static_cast<const CBemWinkel&>(annotation), scale);
        break;
    }
    default:
        return false;
    }
    if (!ok)
        return false;
    // Keeps the pointer of the entity written last, the annotation's top one, so that a drawing
    // can list it. A guide text skipped above returns true without setting it.
    annotation.m_nIgesEntity = m_CurrentEntity;
    // A cancel also ends in false, although the annotation has been written and its pointer stored
    // by then.
    return m_Cancel == 0;
}

// ---------------------------------------------------------------------------
// Writers without a caller
// ---------------------------------------------------------------------------

bool CIGSFile::WritePoint(const CVertex& point, int symbol)
{
    BeginEntity(IGES_POINT);
    WriteLine(EntityHead().c_str());
    const double xyz[3] = {point.x, point.y, point.z};
    if (!WriteReals(xyz, 3, ',') || !WriteInts(&symbol, 1, ';'))
        return false;
    return WriteDirectoryEntry();
}

// The twelve values go out in the order of the array, so the caller must have laid them out as the
// record wants: each row of the rotation followed by its translation.
bool CIGSFile::WriteTransformation(const double matrix[12])
{
    BeginEntity(IGES_TRANSFORMATION_MATRIX);
    WriteLine(EntityHead().c_str());
    if (!WriteReals(matrix, 12, ';'))
        return false;
    return WriteDirectoryEntry();
}

// Writes a polyline as a spline of straight segments. Fewer than two points give false before
// anything is written. Three points give n = 2 and 3 breakpoints + 2 * 12 coefficients + 12 end
// values = 39 reals.
bool CIGSFile::WritePolylinePath(const CVertexArray& points)
{
    const int n = int(points.GetSize()) - 1;
    if (n < 1)
        return false;
    // Dependent both physically and logically, as the path only serves the entity that uses it.
    IgesDepthGuard physical(m_PhysicalDepth);
    IgesDepthGuard logical(m_LogicalDepth);
    const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_PARAMETRIC);
    BeginEntity(IGES_PARAMETRIC_SPLINE_CURVE);
    WriteLine((EntityHead() + NumFormat("1,0,2,%d,", n)).c_str());
    // The breakpoints are 0, 1, ... n. Each segment thus has parameter length 1, which is why B is
    // the plain difference of its end points.
    std::vector<double> values;
    for (int i = 0; i <= n; ++i)
        values.push_back(double(i));
    // Per segment and coordinate A + B s (C = D = 0), s from 0 to 1.
    for (int i = 0; i < n; ++i) {
        const CVertex& a = points[i];
        const CVektor b = points[i + 1] - a;
        const double rows[3][4] = {{a.x, b.x, 0.0, 0.0}, {a.y, b.y, 0.0, 0.0}, {a.z, b.z, 0.0, 0.0}};
        for (const auto& row : rows)
            values.insert(values.end(), row, row + 4);
    }
    // The end point and its derivatives at the last parameter.
    const CVertex& e = points[n];
    // The slope is constant along a segment, so the last segment's difference is also the
    // derivative at the end.
    const CVektor b = e - points[n - 1];
    const double terminal[3][4] = {{e.x, b.x, 0.0, 0.0}, {e.y, b.y, 0.0, 0.0}, {e.z, b.z, 0.0, 0.0}};
    for (const auto& row : terminal)
        values.insert(values.end(), row, row + 4);
    if (!WriteReals(values.data(), int(values.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

// The three lines of a cross about a centre (across, and from the centre
// down and up), written physically dependent; their DE pointers.
static bool WriteCrossLines(CIGSFile& file, int& depth, const CVertex& c, int pointers[3])
{
    const CVektor x(kCrossMarkHalf, 0.0, 0.0);
    const CVektor y(0.0, kCrossMarkHalf, 0.0);
    const CEdge lines[3] = {CEdge(c - x, c + x), CEdge(c, c - y), CEdge(c, c + y)};
    // The caller's depth counter is passed in because this is no member of CIGSFile. The guard
    // ends with the function, so the entity that collects the lines is written at the caller's own
    // depth.
    IgesDepthGuard dependent(depth);
    for (int i = 0; i < 3; ++i) {
        if (!file.WriteLineEntity(lines[i]))
            return false;
        pointers[i] = file.GetCurrentEntity();
    }
    return true;
}

// The lines come first because the symbol's record points to them. It has no note, three lines
// and, by the closing 0, no leaders.
bool CIGSFile::WriteCentreMarkSymbol(const CVertex& centre)
{
    int lines[3] = {};
    if (!WriteCrossLines(*this, m_PhysicalDepth, centre, lines))
        return false;
    BeginEntity(IGES_GENERAL_SYMBOL);
    WriteLine((EntityHead() + "0,3,").c_str());
    const int tail[4] = {lines[0], lines[1], lines[2], 0};
    if (!WriteInts(tail, 4, ';'))
        return false;
    return WriteDirectoryEntry();
}

bool CIGSFile::WriteCrossSubfigure()
{
    int lines[3] = {};
    // Drawn about a default-constructed point, since each instance brings its own translation.
    if (!WriteCrossLines(*this, m_PhysicalDepth, CVertex(), lines))
        return false;
    // Set after the lines, which keep the caller's use flag; only the subfigure itself is marked
    // as a definition.
    const AttributeGuard use(*this, &CIGSFile::SetEntityUse, IGES_USE_DEFINITION);
    BeginEntity(IGES_SUBFIGURE_DEFINITION);
    WriteLine((EntityHead() + "0,5HCROSS,3,").c_str());
    if (!WriteInts(lines, 3, ';'))
        return false;
    return WriteDirectoryEntry();
}
