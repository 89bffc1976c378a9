// The dimension annotations: construction, copies, extents, transforms and
// the archive. Drawing is in CBemDraw.cpp.
#include "CBem.h"

#include "geometry/primitives/CGeoVertex.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "platform/CArchive.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Gives six kinds of sheet annotation their measured value texts, model-unit extents, point
// transforms, copies and archive form. Flags, text height, offset and four texts live in the base
// class, while the subclasses add their own points. Extents are computed on request from the text
// height divided by the drawing scale, so nothing cached has to follow a change of scale. Loading
// runs in two phases: helpers read into locals in the stored order, and members are assigned once
// the reads have succeeded. The kind is not archived; constructors set it and Clone relies on it,
// so kind and class must agree.
IMPLEMENT_SERIAL(CBem, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CBemText, CBem, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CBemHorz, CBem, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CBemVert, CBem, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CBemRadius, CBem, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CBemGuideText, CBem, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CBemWinkel, CBem, VERSIONABLE_SCHEMA | 0)

namespace {

// A translation shorter than this moves nothing.
constexpr double BEM_TRANSLATE_TOL = 1e-12;

// Extents in text heights: the room of the text above a horizontal
// dimension line, left and right of a vertical one, and the gap beyond the
// text of a radius leader.
constexpr double HORZ_TEXT_ROOM = 1.25;
// The drawing puts the baseline 0.25 text heights left of the dimension line; one text height on
// top of that gives 1.25.
constexpr double VERT_TEXT_ROOM_LEFT = 1.25;
// Matches the 0.5 text heights by which the drawn extension lines overshoot the dimension line.
constexpr double VERT_TEXT_ROOM_RIGHT = 0.5;
// Has to equal the leader margin used in drawing, or extent and drawn leader would differ in
// length.
constexpr double RADIUS_LEADER_ROOM = 1.25;

// The baseline lies a quarter of the text height above the box's bottom.
constexpr double BASELINE_FRACTION = 0.25;

// The prefix of a radius value.
constexpr const char* RADIUS_PREFIX = "R";

// Presence byte of the guide text's leader.
constexpr BYTE LEADER_ABSENT = 0;
constexpr BYTE LEADER_PRESENT = 1;

// Reads one double and throws on NaN or infinity. Callers keep the result in a local, so a bad
// number stops the load before a member has changed.
double ReadFinite(CArchive& ar)
{
    double v = 0.0;
    ar >> v;
    if (!std::isfinite(v))
        AfxThrowArchiveException(CArchiveException::genericException);
    return v;
}

CVertex ReadVertex(CArchive& ar)
{
    CVertex p;
    SerializeVertex(ar, p);
    return p;
}

// The fields of the base part, read before they are committed.
struct BaseFields {
    WORD flags = 0;
    double textHeight = 0.0;
    double offset = 0.0;
};

// The read order must mirror the store branch of SerializeBase, since the stream carries no field
// names.
BaseFields ReadBase(CArchive& ar)
{
    BaseFields b;
    ar >> b.flags;
    b.textHeight = ReadFinite(ar);
    b.offset = ReadFinite(ar);
    return b;
}

struct TextFields {
    CString value, origValue, prefix, suffix;
};

TextFields ReadTexts(CArchive& ar)
{
    TextFields t;
    ar >> t.value >> t.origValue >> t.prefix >> t.suffix;
    return t;
}

CVektor AsVektor(const CVertex& p)
{
    return CVektor(p.x, p.y, p.z);
}

} // namespace

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a multi-byte
// character counts once: the bytes C3 98 35 give 2. An empty text gives 0.
int BemCharCount(const CString& text)
{
    int n = 0;
    for (const char c : std::string_view(text.GetString(), size_t(text.GetLength())))
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// ---------------------------------------------------------------------------
// CBem

CBem::CBem(const CBem& src)
    : CObject(src), m_nKind(src.m_nKind), m_wFlags(src.m_wFlags), m_dTextHeight(src.m_dTextHeight),
      m_dOffset(src.m_dOffset), m_strValue(src.m_strValue), m_strOrigValue(src.m_strOrigValue),
      m_strPrefix(src.m_strPrefix), m_strSuffix(src.m_strSuffix), m_nIgesEntity(src.m_nIgesEntity)
{
}

// Subclasses call this for storing only. When loading they use ReadBase directly, so that the base
// fields are committed together with their own.
void CBem::SerializeBase(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_wFlags << m_dTextHeight << m_dOffset;
        return;
    }
    const BaseFields b = ReadBase(ar);
    m_wFlags = b.flags;
    m_dTextHeight = b.textHeight;
    m_dOffset = b.offset;
}

// Stores the texts in the order ReadTexts expects; a change to one needs the same change in the
// other.
void CBem::SerializeTexts(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strValue << m_strOrigValue << m_strPrefix << m_strSuffix;
        return;
    }
    TextFields t = ReadTexts(ar);
    m_strValue = t.value;
    m_strOrigValue = t.origValue;
    m_strPrefix = t.prefix;
    m_strSuffix = t.suffix;
}

void CBem::Serialize(CArchive& ar)
{
    SerializeBase(ar);
}

CBox2D CBem::GetExtent(double) const
{
    return CBox2D();
}

void CBem::Transform(const CTransMatrix&) {}

CBem* CBem::Clone() const
{
    // The kind picks the copy; an object whose class does not match its
    // kind is not copied.
    switch (m_nKind) {
    // A plain CBem also has this kind by default, but fails the cast and so yields null.
    case BEM_TEXT:
        if (auto* p = dynamic_cast<const CBemText*>(this))
            return new CBemText(*p);
        break;
    case BEM_HORZ:
        if (auto* p = dynamic_cast<const CBemHorz*>(this))
            return new CBemHorz(*p);
        break;
    case BEM_VERT:
        if (auto* p = dynamic_cast<const CBemVert*>(this))
            return new CBemVert(*p);
        break;
    case BEM_RADIUS:
        if (auto* p = dynamic_cast<const CBemRadius*>(this))
            return new CBemRadius(*p);
        break;
    case BEM_GUIDE_TEXT:
        if (auto* p = dynamic_cast<const CBemGuideText*>(this))
            return new CBemGuideText(*p);
        break;
    case BEM_ANGLE:
        if (auto* p = dynamic_cast<const CBemWinkel*>(this))
            return new CBemWinkel(*p);
        break;
    default:
        break;
    }
    return nullptr;
}

void CBem::Translate(const CVektor& v)
{
    // Skips building a matrix for a negligible move. Otherwise the virtual Transform lets each
    // kind move its own points.
    if (VectorLength(v) < BEM_TRANSLATE_TOL)
        return;
    CTransMatrix m;
    m.ApplyTranslation(v);
    Transform(m);
}

CString CBem::ComposeText() const
{
    // Prefix "R", value "12.5" and an empty suffix give "R12.5".
    return m_strPrefix + m_strValue + m_strSuffix;
}

// ---------------------------------------------------------------------------
// CBemText

CBemText::CBemText()
{
    m_nKind = BEM_TEXT;
}

CBemText::CBemText(const CVertex& anchor, int align, double angle, const CString& text)
    : m_ptAnchor(anchor), m_nAlign(align), m_dAngle(angle), m_strText(text)
{
    m_nKind = BEM_TEXT;
}

void CBemText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeBase(ar);
        // The alignment is written as a DWORD, which fixes its width in the stream at 32 bits;
        // loading converts it back to int.
        ar << m_ptAnchor.x << m_ptAnchor.y << m_ptAnchor.z << DWORD(m_nAlign) << m_dAngle << m_strText;
        return;
    }
    const BaseFields b = ReadBase(ar);
    const CVertex anchor = ReadVertex(ar);
    DWORD align = 0;
    ar >> align;
    const double angle = ReadFinite(ar);
    CString text;
    ar >> text;
    // Every field has been read by now, so an exception above leaves the object as it was.
    m_wFlags = b.flags;
    m_dTextHeight = b.textHeight;
    m_dOffset = b.offset;
    m_ptAnchor = anchor;
    m_nAlign = int(align);
    m_dAngle = angle;
    m_strText = text;
}

CBox2D CBemText::GetTextBox(double scale) const
{
    const double s = ModelTextHeight(scale);
    // With a text height of 3 and scale 1, four characters take 0.59 * 4 * 3 = 7.08 units;
    // centred, the box runs from -3.54 to 3.54.
    const double w = BEM_CHAR_WIDTH * BemCharCount(m_strText) * s;
    double c = 0.0;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the masked value is compared as a whole;
    // a plain bit test would take right-aligned text for centred.
    if ((m_nAlign & TA_CENTER) == TA_CENTER)
        c = -w / 2.0;
    else if ((m_nAlign & TA_CENTER) == TA_RIGHT)
        c = -w;
    // Model y points up, so top alignment hangs the box below the anchor, from -s to 0. Baseline
    // alignment gives -0.25 s to 0.75 s and bottom alignment 0 to s. TA_BASELINE (24) contains the
    // bit of TA_BOTTOM (8), hence the same masked comparison.
    double d = -s;
    if ((m_nAlign & TA_BASELINE) == TA_BASELINE)
        d = -BASELINE_FRACTION * s;
    else if ((m_nAlign & TA_BASELINE) == TA_BOTTOM)
        d = 0.0;
    return CBox2D(c, c + w, d, d + s);
}

CVertex CBemText::GetTextPoint(double scale) const
{
    const CBox2D box = GetTextBox(scale);
    // The left end of the baseline, still relative to the anchor. For left and baseline alignment
    // it is (0, 0), so the result is the anchor itself.
    const CVektor p(box.xmin, box.ymin + BASELINE_FRACTION * (box.ymax - box.ymin), 0.0);
    const double c = std::cos(m_dAngle);
    const double s = std::sin(m_dAngle);
    return m_ptAnchor + CVektor(c * p.x - s * p.y, s * p.x + c * p.y, 0.0);
}

CBox2D CBemText::GetExtent(double scale) const
{
    CBox2D box = GetTextBox(scale);
    // The turn comes before the shift because the box is still relative to the anchor, which is
    // the pivot of the text.
    RotateBox2D(box, m_dAngle);
    box.OffsetXY(AsVektor(m_ptAnchor));
    return box;
}

void CBemText::Transform(const CTransMatrix& m)
{
    // Only the anchor moves. Angle and text height stay, so a rotating or scaling matrix
    // repositions the text without turning or resizing it.
    m_ptAnchor = m.TransformPoint(m_ptAnchor);
}

// ---------------------------------------------------------------------------
// The three-point dimensions

void CBemThreePoint::Transform(const CTransMatrix& m)
{
    // The value text is not measured again; it keeps what the constructor formatted or the archive
    // supplied.
    m_pt1 = m.TransformPoint(m_pt1);
    m_pt2 = m.TransformPoint(m_pt2);
    m_pt3 = m.TransformPoint(m_pt3);
}

// The stream does not record whether the flags and offset are repeated, so each class must pass
// the same repeatBase for storing and loading. A mismatch would shift all the reads that follow.
void CBemThreePoint::SerializePoints(CArchive& ar, bool repeatBase)
{
    if (ar.IsStoring()) {
        SerializeBase(ar);
        for (const CVertex* p : {&m_pt1, &m_pt2, &m_pt3})
            ar << p->x << p->y << p->z;
        if (repeatBase)
            ar << m_wFlags << m_dOffset;
        SerializeTexts(ar);
        return;
    }
    BaseFields b = ReadBase(ar);
    const CVertex p1 = ReadVertex(ar);
    const CVertex p2 = ReadVertex(ar);
    const CVertex p3 = ReadVertex(ar);
    if (repeatBase) {
        // The second copy wins.
        ar >> b.flags;
        // The text height is not part of the repetition and stays as first read.
        b.offset = ReadFinite(ar);
    }
    const TextFields t = ReadTexts(ar);
    m_wFlags = b.flags;
    m_dTextHeight = b.textHeight;
    m_dOffset = b.offset;
    m_pt1 = p1;
    m_pt2 = p2;
    m_pt3 = p3;
    m_strValue = t.value;
    m_strOrigValue = t.origValue;
    m_strPrefix = t.prefix;
    m_strSuffix = t.suffix;
}

CBemHorz::CBemHorz()
{
    // Set in the default constructor too, since a loaded object starts from it and the archive
    // does not carry the kind.
    m_nKind = BEM_HORZ;
}

CBemHorz::CBemHorz(const CVertex& p1, const CVertex& p2, const CVertex& p3) : CBemThreePoint(p1, p2, p3)
{
    m_nKind = BEM_HORZ;
    // Points at x = 10 and x = 52.5 measure 42.5, whichever comes first.
    m_strValue = FormatNumber(std::fabs(p1.x - p2.x), BEM_VALUE_PRECISION);
}

void CBemHorz::Serialize(CArchive& ar)
{
    SerializePoints(ar, true);
}

CBox2D CBemHorz::GetExtent(double scale) const
{
    const double s = ModelTextHeight(scale);
    // The top allows for the text above the line: with p3.y = 20, offset 0 and s = 3 it is 20 +
    // 1.25 * 3 = 23.75, unless a measured point lies higher.
    return CBox2D(std::min(m_pt1.x, m_pt2.x), std::max(m_pt1.x, m_pt2.x), std::min({m_pt3.y, m_pt1.y, m_pt2.y}),
                  std::max({m_pt3.y + (m_dOffset + HORZ_TEXT_ROOM) * s, m_pt1.y, m_pt2.y}));
}

CBemVert::CBemVert()
{
    m_nKind = BEM_VERT;
}

CBemVert::CBemVert(const CVertex& p1, const CVertex& p2, const CVertex& p3) : CBemThreePoint(p1, p2, p3)
{
    m_nKind = BEM_VERT;
    m_strValue = FormatNumber(std::fabs(p1.y - p2.y), BEM_VALUE_PRECISION);
}

void CBemVert::Serialize(CArchive& ar)
{
    SerializePoints(ar, false);
}

CBox2D CBemVert::GetExtent(double scale) const
{
    const double s = ModelTextHeight(scale);
    // The offset moves both sides alike. With p3.x = 20, offset 0 and s = 3 the line and its text
    // take x from 16.25 to 21.5, widened where a measured point lies outside.
    return CBox2D(std::min({m_pt3.x + (m_dOffset - VERT_TEXT_ROOM_LEFT) * s, m_pt1.x, m_pt2.x}),
                  std::max({m_pt3.x + (m_dOffset + VERT_TEXT_ROOM_RIGHT) * s, m_pt1.x, m_pt2.x}),
                  std::min(m_pt1.y, m_pt2.y), std::max(m_pt1.y, m_pt2.y));
}

CBemRadius::CBemRadius()
{
    m_nKind = BEM_RADIUS;
}

CBemRadius::CBemRadius(const CVertex& p1, const CVertex& p2, const CVertex& p3) : CBemThreePoint(p1, p2, p3)
{
    m_nKind = BEM_RADIUS;
    m_strValue = FormatNumber(PointDistance(p1, p3), BEM_VALUE_PRECISION);
    m_strOrigValue = m_strValue;
    m_strPrefix = CString(RADIUS_PREFIX);
}

void CBemRadius::Serialize(CArchive& ar)
{
    SerializePoints(ar, false);
}

CBox2D CBemRadius::GetExtent(double scale) const
{
    const double s = ModelTextHeight(scale);
    // The added 1 makes room for a one-character prefix, as set by the constructor. For "12.5"
    // this is (5 * 0.59 + 1.25) * s = 4.2 s, or 12.6 units at s = 3.
    const double length = ((BemCharCount(m_strValue) + 1) * BEM_CHAR_WIDTH + RADIUS_LEADER_ROOM) * s;
    CVertex end = m_pt2;
    // A leader too short for its text is lengthened from p1 through p2, as the drawing does; the
    // stored p2 is unchanged.
    if (PointDistance(m_pt1, m_pt2) < length)
        end = m_pt1 + length * UnitVectorBetween(m_pt1, m_pt2);
    return CBox2D(end, m_pt1);
}

// ---------------------------------------------------------------------------
// CBemGuideText

CBemGuideText::CBemGuideText()
{
    m_nKind = BEM_GUIDE_TEXT;
}

CBemGuideText::CBemGuideText(const CBemGuideText& src) : CBem(src), m_strText(src.m_strText)
{
    // The array is owned by one object, so the copy gets its own points and later transforms do
    // not affect the source. Without a leader the pointer stays null.
    if (src.m_pPoints)
        m_pPoints = std::make_unique<CVertexArray>(*src.m_pPoints);
}

// Defined here because the header only forward-declares CVertexArray, and unique_ptr needs the
// complete type to delete it.
CBemGuideText::~CBemGuideText() = default;

int CBemGuideText::GetPointCount() const
{
    // A missing leader counts as zero points, so callers need a single test for fewer than two.
    return m_pPoints ? int(m_pPoints->GetSize()) : 0;
}

void CBemGuideText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeBase(ar);
        // Without a leader the text is not written either, and loading such a record leaves the
        // text empty.
        if (!m_pPoints) {
            ar << LEADER_ABSENT;
            return;
        }
        ar << LEADER_PRESENT;
        ar.WriteObject(m_pPoints.get());
        ar << m_strText;
        return;
    }
    const BaseFields b = ReadBase(ar);
    BYTE present = 0;
    ar >> present;
    if (present != LEADER_ABSENT && present != LEADER_PRESENT)
        AfxThrowArchiveException(CArchiveException::genericException);
    std::unique_ptr<CVertexArray> points;
    CString text;
    if (present == LEADER_PRESENT) {
        // The unique_ptr takes ownership at once, so the points are freed if reading the text
        // throws.
        points.reset(static_cast<CVertexArray*>(ar.ReadOwnedObject(RUNTIME_CLASS(CVertexArray))));
        ar >> text;
    }
    m_wFlags = b.flags;
    m_dTextHeight = b.textHeight;
    m_dOffset = b.offset;
    // Replaces the leader held so far, which is freed here, or clears it when the record has none.
    m_pPoints = std::move(points);
    m_strText = text;
}

CBox2D CBemGuideText::GetExtent(double scale) const
{
    if (GetPointCount() < 2)
        return CBox2D();
    const CVertex p0 = m_pPoints->GetAt(0);
    const CVertex p1 = m_pPoints->GetAt(1);
    // Carries the leader past its second point by the offset: offset 2 at s = 3 adds 6 units.
    const CVertex e = p1 + m_dOffset * ModelTextHeight(scale) * UnitVectorBetween(p0, p1);
    return CBox2D(p0, e);
}

void CBemGuideText::Transform(const CTransMatrix& m)
{
    if (m_pPoints)
        m_pPoints->Transform(m);
}

// ---------------------------------------------------------------------------
// CBemWinkel

CBemWinkel::CBemWinkel()
{
    m_nKind = BEM_ANGLE;
}

void CBemWinkel::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeBase(ar);
        for (const CVertex& p : m_pt)
            ar << p.x << p.y << p.z;
        SerializeTexts(ar);
        return;
    }
    const BaseFields b = ReadBase(ar);
    // A local array, so that a failure at a later point or in the texts does not leave a mix of
    // old and new points in m_pt.
    CVertex pts[POINT_COUNT];
    for (CVertex& p : pts)
        p = ReadVertex(ar);
    const TextFields t = ReadTexts(ar);
    m_wFlags = b.flags;
    m_dTextHeight = b.textHeight;
    m_dOffset = b.offset;
    std::copy(std::begin(pts), std::end(pts), std::begin(m_pt));
    m_strValue = t.value;
    m_strOrigValue = t.origValue;
    m_strPrefix = t.prefix;
    m_strSuffix = t.suffix;
}

CBox2D CBemWinkel::GetExtent(double) const
{
    // Starts empty and grows over the five stored points; the scale is ignored because neither
    // text room nor offset enters.
    CBox2D box;
    for (const CVertex& p : m_pt)
        box.Extend(CPoint2D(p.x, p.y));
    return box;
}

void CBemWinkel::Transform(const CTransMatrix& m)
{
    for (CVertex& p : m_pt)
        p = m.TransformPoint(p);
}
