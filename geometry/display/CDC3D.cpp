/*
 * Turns model points into lines on a borrowed device context, either segment by segment, in
 * polyline runs, or as records that can be replayed. MoveTo3D and LineTo3D project a point and
 * pass it to the virtual MoveTo and LineTo, or, while recording, straight into the shared point
 * buffer. RecordBuffer then turns each run into a record and draws it through the virtual
 * DrawPolylineRecord. In CDC3D2 that drawing refills the same buffer with clipped device points,
 * so a run must be taken out before it is drawn and the next one started afterwards.
 */
#include "CDC3D.h"

#include "CDrawParams.h"
#include "Clipping.h"
#include "geometry/core/CGeo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Records reserved when recording begins.
constexpr int RECORDS_RESERVED = 1000;

// The clip rectangle of a new CDC3D2: far beyond any device.
constexpr LONG CDC3D2_CLIP_LIMIT = 30000;

// An extent of 0 counts as 1, so that the mapping never divides by it.
double ExtentOrOne(LONG v)
{
    return v != 0 ? double(v) : 1.0;
}

// Accepts corners in either order, so a y-up rectangle such as (0, 50, 100, 0) becomes (0, 0, 100,
// 50).
RECT Normalized(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// |MulDiv(v, num, den)| with a denominator of 0 taken as 1.
LONG ScaledLength(LONG v, LONG num, LONG den)
{
    // Extents can be negative when an axis is flipped, yet a length must stay positive: v = 16,
    // num = 1000, den = -500 gives MulDiv = -32 and a result of 32.
    return std::abs(MulDiv(v, num, den != 0 ? den : 1));
}

} // namespace

// ---------------------------------------------------------------------------
// CPolylineRecord, CPolylineBuffer

CPolylineRecord::CPolylineRecord(const POINT* points, int count)
{
    m_Rect = RECT{0, 0, 0, 0};
    if (!points || count <= 0)
        return;
    m_Points.assign(points, points + count);
    // Seeded with the first point rather than zeros, which would pull the origin into the bounds
    // of a run lying far from it.
    m_Rect = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : m_Points) {
        m_Rect.left = std::min(m_Rect.left, p.x);
        m_Rect.top = std::min(m_Rect.top, p.y);
        m_Rect.right = std::max(m_Rect.right, p.x);
        m_Rect.bottom = std::max(m_Rect.bottom, p.y);
    }
}

bool CPolylineRecord::IsOutside(const RECT& clip) const
{
    // The comparisons are strict, so a rectangle that shares just an edge with the clip counts as
    // inside.
    return m_Rect.right < clip.left || m_Rect.left > clip.right || m_Rect.bottom < clip.top ||
           m_Rect.top > clip.bottom;
}

// The vector gets its full size at once and is written by index; m_Count alone tells how many
// entries are valid.
CPolylineBuffer::CPolylineBuffer(CDC* pDC) : m_pDC(pDC), m_Points(POLYLINE_BUFFER_CAPACITY) {}

void CPolylineBuffer::Append(POINT p)
{
    if (m_Count > 0) {
        const POINT& last = m_Points[size_t(m_Count - 1)];
        if (last.x == p.x && last.y == p.y)
            return;
    }
    // The last point is copied before Draw resets the count, then becomes the first of the next
    // run so the line has no gap. With 2000 points held, the 2001st causes one Polyline of 2000
    // and leaves two points in the buffer.
    if (IsFull()) {
        const POINT last = GetLast();
        Draw();
        m_Points[0] = last;
        m_Count = 1;
    }
    m_Points[size_t(m_Count++)] = p;
}

void CPolylineBuffer::StartAt(POINT p)
{
    Draw();
    m_Points[0] = p;
    m_Count = 1;
}

void CPolylineBuffer::Draw()
{
    if (m_Count >= 2 && m_pDC)
        m_pDC->Polyline(m_Points.data(), m_Count);
    m_Count = 0;
}

std::unique_ptr<CPolylineRecord> CPolylineBuffer::TakeRecord()
{
    // A lone point stays in the buffer here; the StartAt or Clear that follows in the callers
    // discards it.
    if (m_Count < 2)
        return nullptr;
    auto record = std::make_unique<CPolylineRecord>(m_Points.data(), m_Count);
    m_Count = 0;
    return record;
}

// ---------------------------------------------------------------------------
// CDC3D

CDC3D::CDC3D(CDC* pDC) : m_pBuffer(std::make_unique<CPolylineBuffer>(pDC))
{
    // Immediate drawing uses the handles copied here, while the buffer calls Polyline on pDC
    // itself; both reach the same device. A null pDC leaves the handles as the base class set
    // them, and the buffer then draws nothing.
    if (pDC) {
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
        m_bPrinting = pDC->m_bPrinting;
    }
}

// This body runs before the base destructor, which therefore finds neither of the borrowed
// handles.
CDC3D::~CDC3D()
{
    // The handles are borrowed.
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
}

// Here and in the forwarding methods below, the CDC:: qualifier is essential: an unqualified call
// would enter the same virtual method again without end.
int CDC3D::GetMapMode() const
{
    return CDC::GetMapMode();
}

CPoint CDC3D::SetWindowOrg(int x, int y)
{
    return CDC::SetWindowOrg(x, y);
}

CSize CDC3D::GetWindowExt() const
{
    return CDC::GetWindowExt();
}

CPoint CDC3D::GetWindowOrg() const
{
    return CDC::GetWindowOrg();
}

CSize CDC3D::GetViewportExt() const
{
    return CDC::GetViewportExt();
}

CPoint CDC3D::GetViewportOrg() const
{
    return CDC::GetViewportOrg();
}

void CDC3D::LPtoDP(RECT* rect) const
{
    CDC::LPtoDP(rect);
}

void CDC3D::LPtoDP(POINT* points, int count) const
{
    CDC::LPtoDP(points, count);
}

void CDC3D::DPtoLP(RECT* rect) const
{
    CDC::DPtoLP(rect);
}

void CDC3D::DPtoLP(POINT* points, int count) const
{
    CDC::DPtoLP(points, count);
}

CPoint CDC3D::ProjectPoint(const CVertex& p) const
{
    return m_matView.Project(p);
}

CPoint CDC3D::ProjectToDevice(const CVertex& p) const
{
    POINT pt = ProjectPoint(p);
    CDC::LPtoDP(&pt, 1);
    return CPoint(pt);
}

void CDC3D::DeviceToLogicalSize(int pair[2]) const
{
    const CSize w = CDC::GetWindowExt();
    const CSize v = CDC::GetViewportExt();
    // The height goes with the y extents and the width with the x extents: a height of 20 with
    // window cy 1000 and viewport cy 500 becomes 40.
    pair[0] = MulDiv(pair[0], std::abs(w.cy), std::abs(v.cy));
    pair[1] = MulDiv(pair[1], std::abs(w.cx), std::abs(v.cx));
}

BOOL CDC3D::GetTextMetrics(TEXTMETRIC* tm) const
{
    return CDC::GetTextMetrics(tm);
}

void CDC3D::SetClipRect(const RECT& rect)
{
    m_rcClip = Normalized(rect);
    // Inside the path bracket the rectangle is captured rather than painted. RGN_COPY replaces the
    // previous clip region instead of intersecting with it, so a later rectangle may be larger
    // than the earlier one.
    BeginPath();
    Rectangle(&m_rcClip);
    EndPath();
    SelectClipPath(RGN_COPY);
}

BOOL CDC3D::MoveTo(int x, int y)
{
    // While buffering, StartAt first draws the run collected so far, so a move is what ends one
    // polyline and opens the next.
    if (m_bBuffering)
        m_pBuffer->StartAt(POINT{x, y});
    else
        CDC::MoveTo(x, y);
    return TRUE;
}

BOOL CDC3D::LineTo(int x, int y)
{
    if (m_bBuffering)
        m_pBuffer->Append(POINT{x, y});
    else
        CDC::LineTo(x, y);
    return TRUE;
}

void CDC3D::FillRect(const RECT* rect, CBrush* pBrush)
{
    CDC::FillRect(rect, pBrush);
}

void CDC3D::DrawPolylineRecord(const CPolylineRecord* record)
{
    if (!record || record->GetCount() < 2 || (m_bClip && record->IsOutside(m_rcClip)))
        return;
    Polyline(record->GetPoints(), record->GetCount());
}

// Requires the record array made by BeginRecording. The buffer is empty on return unless it held a
// single point, so callers start the next run themselves.
void CDC3D::RecordBuffer()
{
    std::unique_ptr<CPolylineRecord> record = m_pBuffer->TakeRecord();
    if (!record)
        return;
    // The raw pointer is taken before the move empties the unique_ptr; it stays valid because the
    // array now owns the same heap object.
    const CPolylineRecord* drawn = record.get();
    m_pRecords->Add(std::move(record));
    ++m_nRecords;
    DrawPolylineRecord(drawn);
}

void CDC3D::MoveTo3D(const CVertex& p)
{
    const CPoint pt = ProjectPoint(p);
    if (!m_bRecording) {
        MoveTo(pt.x, pt.y);
        return;
    }
    // The finished run is taken first; otherwise the Draw inside StartAt would send its points
    // straight to the device, unrecorded.
    RecordBuffer();
    m_pBuffer->StartAt(pt);
}

void CDC3D::LineTo3D(const CVertex& p)
{
    const CPoint pt = ProjectPoint(p);
    if (!m_bRecording) {
        LineTo(pt.x, pt.y);
        return;
    }
    // The split must happen before Append, which would draw a full buffer itself and keep no
    // record. A run of 2001 distinct points gives one record of 2000 and a second of two points,
    // starting at the joint.
    if (m_pBuffer->IsFull()) {
        const POINT joint = m_pBuffer->GetLast();
        RecordBuffer();
        m_pBuffer->StartAt(joint);
    }
    m_pBuffer->Append(pt);
}

void CDC3D::BeginBuffering()
{
    m_bBuffering = TRUE;
    // Points still pending from an earlier run are dropped, not drawn.
    m_pBuffer->Clear();
}

void CDC3D::EndBuffering()
{
    // While recording, the buffer holds the open run of logical points, which belongs to the next
    // record, so it is left for EndRecording.
    if (!m_bBuffering || m_bRecording)
        return;
    m_pBuffer->Draw();
    m_bBuffering = FALSE;
}

void CDC3D::BeginRecording()
{
    m_bRecording = TRUE;
    m_nRecords = 0;
    BeginBuffering();
    m_pRecords = std::make_unique<CPolyPolyline>();
    m_pRecords->Reserve(RECORDS_RESERVED);
}

std::unique_ptr<CPolyPolyline> CDC3D::EndRecording()
{
    if (!m_bRecording)
        return nullptr;
    // The open run has to be stored while the array is still held here; after the return
    // m_pRecords is null until the next BeginRecording.
    RecordBuffer();
    m_bRecording = FALSE;
    m_bBuffering = FALSE;
    m_pBuffer->Clear();
    return std::move(m_pRecords);
}

std::unique_ptr<CPolyPolyline> CDC3D::DrawGeo(CGeo* geo, BOOL keep)
{
    if (!geo)
        return nullptr;
    BeginBuffering();
    if (keep)
        BeginRecording();
    CDrawParams params;
    params.m_Mode = DRAW_WIREFRAME;
    params.m_pTarget = this;
    geo->Draw(params);
    // With keep set this call does nothing, and EndRecording closes the last run instead. Either
    // way buffering is off afterwards, even if it was on before the call.
    EndBuffering();
    return keep ? EndRecording() : nullptr;
}

CDC3D* CDC3D::DrawPolylines(const CPolyPolyline* records)
{
    if (records)
        for (int i = 0; i < records->GetSize(); ++i)
            DrawPolylineRecord(records->GetAt(i));
    return this;
}

// ---------------------------------------------------------------------------
// CDC3D2

CDC3D2::CDC3D2(CDC* pDC) : CDC3D(pDC)
{
    m_rcClip = RECT{-CDC3D2_CLIP_LIMIT, -CDC3D2_CLIP_LIMIT, CDC3D2_CLIP_LIMIT, CDC3D2_CLIP_LIMIT};
    // Same area as m_rcClip, but with the larger y in top, the order used when clipping lines.
    m_rcLineClip = RECT{-CDC3D2_CLIP_LIMIT, CDC3D2_CLIP_LIMIT, CDC3D2_CLIP_LIMIT, -CDC3D2_CLIP_LIMIT};
    RecalcMapping();
}

// Derives device = logical * scale + offset from the mode, extents and origins. Each setter that
// changes one of these must call it, or conversions would go on using the old mapping.
void CDC3D2::RecalcMapping()
{
    const double wx = ExtentOrOne(m_szWindowExt.cx);
    const double wy = ExtentOrOne(m_szWindowExt.cy);
    double vx = ExtentOrOne(m_szViewportExt.cx);
    double vy = ExtentOrOne(m_szViewportExt.cy);
    switch (m_nMapMode) {
    case MM_ANISOTROPIC:
        m_dScaleX = vx / wx;
        m_dScaleY = vy / wy;
        break;
    // A window of 100 x 100 and a viewport of 400 x -200 give d = 2 and e = 1, so vx shrinks to
    // 200 and the scales are 2 and -2; copysign keeps the flipped axis. The shrunken side is
    // stored, so a later window extent starts from it and not from the size first requested.
    case MM_ISOTROPIC: {
        // One logical unit equally long on both axes: the viewport side that
        // is too long for the window's aspect ratio shrinks. The stored side
        // is the new value plus 0.5, truncated; the scales keep it unrounded.
        const double d = std::fabs(vx / std::fabs(vy));
        const double e = std::fabs(wx / wy);
        if (d > e) {
            vx = std::copysign(std::fabs(vy) * e, vx);
            m_szViewportExt.cx = TruncateToInt(vx + 0.5);
        } else if (d < e) {
            vy = std::copysign(std::fabs(vx) / e, vy);
            m_szViewportExt.cy = TruncateToInt(vy + 0.5);
        }
        m_dScaleX = vx / wx;
        m_dScaleY = vy / wy;
        break;
    }
    default:
        m_dScaleX = 1.0;
        m_dScaleY = 1.0;
        break;
    }
    // Chosen so that the window origin lands on the viewport origin: with origins 10 and 100 and a
    // scale of 2 the offset is 80, and 10 maps to 100. It uses the scales, so it comes after them.
    m_dOffsetX = m_ptViewportOrg.x - m_ptWindowOrg.x * m_dScaleX;
    m_dOffsetY = m_ptViewportOrg.y - m_ptWindowOrg.y * m_dScaleY;
}

POINT CDC3D2::ToDevice(POINT p) const
{
    return POINT{TruncateToInt(p.x * m_dScaleX + m_dOffsetX), TruncateToInt(p.y * m_dScaleY + m_dOffsetY)};
}

POINT CDC3D2::ToLogical(POINT p) const
{
    // The divisors cannot be zero, since both scales are built from extents that ExtentOrOne keeps
    // away from 0.
    return POINT{TruncateToInt((p.x - m_dOffsetX) / m_dScaleX), TruncateToInt((p.y - m_dOffsetY) / m_dScaleY)};
}

// Resets extents and origins too, so the mode has to be set before them.
int CDC3D2::SetMapMode(int mode)
{
    const int previous = m_nMapMode;
    m_nMapMode = mode;
    m_szWindowExt = SIZE{1, 1};
    m_szViewportExt = SIZE{1, 1};
    m_ptWindowOrg = POINT{0, 0};
    m_ptViewportOrg = POINT{0, 0};
    RecalcMapping();
    return previous;
}

CPoint CDC3D2::SetViewportOrg(int x, int y)
{
    const CPoint previous(m_ptViewportOrg);
    m_ptViewportOrg = POINT{x, y};
    RecalcMapping();
    return previous;
}

CSize CDC3D2::SetViewportExt(int cx, int cy)
{
    const CSize previous(m_szViewportExt);
    // In MM_TEXT the extents are ignored and the current ones returned; the origins, by contrast,
    // can be set in every mode.
    if (m_nMapMode != MM_TEXT) {
        m_szViewportExt = SIZE{cx, cy};
        RecalcMapping();
    }
    return previous;
}

CSize CDC3D2::SetWindowExt(int cx, int cy)
{
    const CSize previous(m_szWindowExt);
    if (m_nMapMode != MM_TEXT) {
        m_szWindowExt = SIZE{cx, cy};
        RecalcMapping();
    }
    return previous;
}

CPoint CDC3D2::SetWindowOrg(int x, int y)
{
    const CPoint previous(m_ptWindowOrg);
    m_ptWindowOrg = POINT{x, y};
    RecalcMapping();
    return previous;
}

void CDC3D2::LPtoDP(RECT* rect) const
{
    // A RECT is laid out as two consecutive POINTs, (left, top) and (right, bottom). With a
    // negative scale the result has its sides swapped, as nothing is normalised here.
    if (rect)
        LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC3D2::LPtoDP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i)
        points[i] = ToDevice(points[i]);
}

void CDC3D2::DPtoLP(RECT* rect) const
{
    if (rect)
        DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC3D2::DPtoLP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i)
        points[i] = ToLogical(points[i]);
}

CPoint CDC3D2::ProjectToDevice(const CVertex& p) const
{
    return CPoint(ToDevice(ProjectPoint(p)));
}

void CDC3D2::DeviceToLogicalSize(int*) const {}

BOOL CDC3D2::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!CDC::GetTextMetrics(tm))
        return FALSE;
    // The borrowed context works in device units, so heights are scaled by the y extents and
    // widths by the x extents; fields not listed keep their device values.
    const SIZE w = m_szWindowExt, v = m_szViewportExt;
    for (LONG* f : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading, &tm->tmExternalLeading})
        *f = ScaledLength(*f, w.cy, v.cy);
    for (LONG* f : {&tm->tmAveCharWidth, &tm->tmMaxCharWidth, &tm->tmOverhang})
        *f = ScaledLength(*f, w.cx, v.cx);
    return TRUE;
}

CSize CDC3D2::GetTextExtent(LPCSTR text, int count) const
{
    const CSize extent = CDC::GetTextExtent(text, count);
    return CSize(ScaledLength(extent.cx, m_szWindowExt.cx, m_szViewportExt.cx),
                 ScaledLength(extent.cy, m_szWindowExt.cy, m_szViewportExt.cy));
}

void CDC3D2::SetClipRect(const RECT& rect)
{
    m_rcClip = Normalized(rect);
    m_rcLineClip = RECT{m_rcClip.left, m_rcClip.bottom, m_rcClip.right, m_rcClip.top};
}

int CDC3D2::GetClipBox(RECT* rect) const
{
    const int kind = CDC::GetClipBox(rect);
    // The rectangle is converted just when the call reports a region; for ERROR and NULLREGION it
    // is left as the base call left it.
    if (kind != ERROR && kind != NULLREGION)
        DPtoLP(rect);
    return kind;
}

BOOL CDC3D2::TextOut(int x, int y, const char* text, int count)
{
    // The test looks at the anchor point alone: text starting inside is output whole even if it
    // runs past the border, and text starting outside is skipped whole.
    if (m_bClip && (x < m_rcClip.left || x > m_rcClip.right || y < m_rcClip.top || y > m_rcClip.bottom))
        return TRUE;
    const POINT d = ToDevice(POINT{x, y});
    return CDC::TextOut(d.x, d.y, text, count);
}

BOOL CDC3D2::TextOutClipped(int x, int y, const CString& text)
{
    return TextOut(x, y, text.GetString(), text.GetLength());
}

CVertex CDC3D2::LogicalToModel(POINT p) const
{
    const CVertex logical((p.x - m_dOffsetX) / m_dScaleX, ((m_ptWindowOrg.y - p.y) - m_dOffsetY) / m_dScaleY, 0.0);
    // Works on a copy, leaving the member unchanged. A transpose equals the inverse for a pure
    // rotation, but it would not undo a scale.
    CTransMatrix transposed = m_matModel;
    transposed.Transpose();
    return transposed.TransformPoint(logical);
}

BOOL CDC3D2::MoveTo(int x, int y)
{
    const POINT d = ToDevice(POINT{x, y});
    if (m_bBuffering)
        m_pBuffer->StartAt(d);
    else
        CDC::MoveTo(d.x, d.y);
    // The last point is kept in logical units, because LineTo clips before it maps.
    m_ptLast = POINT{x, y};
    return TRUE;
}

BOOL CDC3D2::LineTo(int x, int y)
{
    POINT end{x, y};
    if (m_bClip) {
        POINT start = m_ptLast;
        // A segment wholly outside still moves the current point, so the next one starts from the
        // true position.
        if (!ClipSegmentToRect(m_rcLineClip, start, end)) {
            MoveTo(x, y);
            return TRUE;
        }
        // A changed start means the line enters the rectangle here, so a new run is opened at the
        // entry point. With x clipped to 0..100, a line from -50 to 50 is drawn from 0 to 50.
        if (start.x != m_ptLast.x || start.y != m_ptLast.y)
            MoveTo(start.x, start.y);
    }
    const POINT d = ToDevice(end);
    if (m_bBuffering)
        m_pBuffer->Append(d);
    else
        CDC::LineTo(d.x, d.y);
    // Stores the requested end, not the clipped one. A following segment then starts outside, its
    // start gets clipped, and the run breaks instead of joining exit and entry points with a false
    // line.
    m_ptLast = POINT{x, y};
    return TRUE;
}

void CDC3D2::FillRect(const RECT* rect, CBrush* pBrush)
{
    if (!rect)
        return;
    // Mapped in a copy, so the caller's rectangle stays in logical units.
    RECT device = *rect;
    LPtoDP(&device);
    CDC::FillRect(&device, pBrush);
}

void CDC3D2::DrawPolylineRecord(const CPolylineRecord* record)
{
    if (!record || record->GetCount() < 2)
        return;
    const bool wasBuffering = m_bBuffering != FALSE;
    BeginBuffering();
    // The bounds test is a quick rejection of the whole record; LineTo still clips each segment of
    // those that pass.
    if (!m_bClip || !record->IsOutside(m_rcClip)) {
        const POINT* pts = record->GetPoints();
        MoveTo(pts[0].x, pts[0].y);
        for (int i = 1; i < record->GetCount(); ++i)
            LineTo(pts[i].x, pts[i].y);
    }
    // Drawn explicitly because EndBuffering does nothing while recording, and is not called at all
    // if buffering was already on.
    m_pBuffer->Draw();
    if (!wasBuffering)
        EndBuffering();
}
