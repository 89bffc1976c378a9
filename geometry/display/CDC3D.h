// The 3D display context: a device context laid over the device context of a
// view, a page or a metafile (it borrows that context's handles), through
// which geometry, passes and drawing sheets are drawn.
//
// It projects model points with the view matrix (rows 0 and 1 only: a
// parallel projection, each coordinate rounded half away from zero), batches
// consecutive segments into polylines of up to 2000 points, can record the
// projected polylines so that a repaint replays them without projecting
// again, and keeps a clip rectangle.
//
// CDC3D leaves the logical-to-device mapping to the borrowed context.
// CDC3D2 keeps the borrowed context in device units and maps by itself in
// doubles (own mapping mode, window and viewport), clips lines arithmetically
// in logical units and converts text extents and metrics to logical units.
//
// Polyline handling has three states:
//   immediate  (construction, EndBuffering, EndRecording): every MoveTo and
//              LineTo goes to the device at once;
//   buffering  (BeginBuffering): MoveTo/LineTo collect points, drawn in runs
//              of up to 2000 with one Polyline call each; a point equal to
//              the last one collected is dropped;
//   recording  (BeginRecording, buffering as well): MoveTo3D/LineTo3D
//              collect logical points; every finished run becomes a record
//              (drawn at once); runs longer than 2000 points are split into
//              records that share their joint point.
// Runs of fewer than 2 points are neither drawn nor recorded.
//
// The framework operations that no drawing path changes (PtVisible,
// RectVisible, ExtTextOut, Escape, the mapping of CDC3D, ...) are the
// borrowed context's own: the handles are the same.
#pragma once

#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertex.h"
#include "platform/CDC.h"

#include <algorithm>
#include <memory>
#include <vector>

class CGeo;

// Points a polyline buffer holds; no record holds more.
inline constexpr int POLYLINE_BUFFER_CAPACITY = 2000;

// A run of logical points with its bounding rectangle (left the smallest x,
// top the smallest y, right the largest x, bottom the largest y).
class CPolylineRecord {
public:
    // Copies the points and scans them for the rectangle (no points and an
    // empty rectangle for a count below 1).
    CPolylineRecord(const POINT* points, int count);

    const RECT& GetRect() const { return m_Rect; }
    int GetCount() const { return int(m_Points.size()); }
    const POINT* GetPoints() const { return m_Points.data(); }
    // True when the rectangle lies wholly left of, right of, above or below
    // the normalised clip rectangle; touching counts as inside.
    bool IsOutside(const RECT& clip) const;

private:
    RECT m_Rect;
    std::vector<POINT> m_Points;
};

// The records taken while recording, in order; owns them.
class CPolyPolyline {
public:
    int GetSize() const { return int(m_Records.size()); }
    const CPolylineRecord* GetAt(int i) const { return m_Records.at(size_t(i)).get(); }
    void Add(std::unique_ptr<CPolylineRecord> record) { m_Records.push_back(std::move(record)); }
    void Reserve(int n) { m_Records.reserve(size_t(n)); }

private:
    std::vector<std::unique_ptr<CPolylineRecord>> m_Records;
};

// The points collected for one Polyline call of a device context.
class CPolylineBuffer {
public:
    // Draws on pDC (not owned).
    explicit CPolylineBuffer(CDC* pDC);

    int GetCount() const { return m_Count; }
    bool IsFull() const { return m_Count == POLYLINE_BUFFER_CAPACITY; }
    // The last point; (0, 0) when empty.
    POINT GetLast() const { return m_Count > 0 ? m_Points[size_t(m_Count - 1)] : POINT{0, 0}; }
    const POINT* GetPoints() const { return m_Points.data(); }

    // Nothing when p equals the last point. A full buffer is drawn first and
    // starts again at its last point.
    void Append(POINT p);
    // Draws what is buffered, then holds just p.
    void StartAt(POINT p);
    // One Polyline call for 2 or more points; empties the buffer.
    void Draw();
    // Empties the buffer without drawing.
    void Clear() { m_Count = 0; }
    // A record of the buffered points (null for fewer than 2); the buffer is
    // emptied without drawing.
    std::unique_ptr<CPolylineRecord> TakeRecord();

private:
    CDC* m_pDC;
    int m_Count = 0;
    std::vector<POINT> m_Points;
};

class CDC3D : public CDC {
public:
    // Clipping on; off at construction, set by the caller after SetClipRect.
    BOOL m_bClip = FALSE;
    // The view matrix; only rows 0 and 1 are used.
    CTransMatrix m_matView;

    // Borrows the output and attribute handles and the printing flag of
    // pDC (never released); both matrices identity, empty clip rectangle,
    // immediate state.
    explicit CDC3D(CDC* pDC);
    ~CDC3D() override;

    // ---- mapping (CDC3D: the borrowed context's; CDC3D2: its own) ----
    using CDC::LPtoDP;
    using CDC::DPtoLP;
    virtual int GetMapMode() const;
    virtual CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    virtual CSize GetWindowExt() const;
    virtual CPoint GetWindowOrg() const;
    virtual CSize GetViewportExt() const;
    virtual CPoint GetViewportOrg() const;
    virtual void LPtoDP(RECT* rect) const;
    virtual void LPtoDP(POINT* points, int count = 1) const;
    virtual void DPtoLP(RECT* rect) const;
    virtual void DPtoLP(POINT* points, int count = 1) const;

    // The logical point of a model point.
    CPoint ProjectPoint(const CVertex& p) const;
    // The device point of a model point.
    virtual CPoint ProjectToDevice(const CVertex& p) const;
    // A font's device (height, width) pair converted in place to logical
    // units: height * |window cy| / |viewport cy|, width likewise in x
    // (CDC3D2 leaves it unchanged).
    virtual void DeviceToLogicalSize(int pair[2]) const;
    virtual BOOL GetTextMetrics(TEXTMETRIC* tm) const;
    // Text extents on the attribute handle (not scaled by CDC3D2 either);
    // this form measures the first count bytes.
    using CDC::GetTextExtent;
    CSize GetTextExtent(const CString& text, int count) const
    {
        return CDC::GetTextExtent(text.GetString(), std::min(count, text.GetLength()));
    }

    // Keeps the normalised rectangle (not in force until m_bClip is set);
    // CDC3D also makes it the clip of the output handle.
    virtual void SetClipRect(const RECT& rect);
    const RECT& GetClipRect() const { return m_rcClip; }

    // ---- lines ----
    virtual BOOL MoveTo(int x, int y);
    BOOL MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    virtual BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    virtual void FillRect(const RECT* rect, CBrush* pBrush);
    // CDC3D: one Polyline of the record's points, unless clipping is on and
    // the record lies wholly outside the clip rectangle.
    virtual void DrawPolylineRecord(const CPolylineRecord* record);

    void MoveTo3D(const CVertex& p);
    void LineTo3D(const CVertex& p);

    void BeginBuffering();
    // Draws what is buffered and ends buffering; nothing while recording.
    void EndBuffering();
    // Recording (and buffering) on, with a new empty record array.
    void BeginRecording();
    // The last run becomes the last record; the records are handed over and
    // recording and buffering end. Null when not recording.
    std::unique_ptr<CPolyPolyline> EndRecording();

    // Draws the object in wire-frame (mode 1) through this context,
    // buffered; with keep set also recorded, and the records are returned.
    // Null for a null object or without keep.
    std::unique_ptr<CPolyPolyline> DrawGeo(CGeo* geo, BOOL keep);
    // DrawPolylineRecord for every record in order.
    CDC3D* DrawPolylines(const CPolyPolyline* records);

    bool IsBuffering() const { return m_bBuffering != FALSE; }
    bool IsRecording() const { return m_bRecording != FALSE; }

protected:
    // The buffered run becomes a record, which is drawn.
    void RecordBuffer();

    BOOL m_bBuffering = FALSE;
    BOOL m_bRecording = FALSE;
    CTransMatrix m_matModel;
    std::unique_ptr<CPolylineBuffer> m_pBuffer;
    int m_nRecords = 0;
    std::unique_ptr<CPolyPolyline> m_pRecords;
    RECT m_rcClip{0, 0, 0, 0};
};

// The display context with its own mapping in doubles. A window or viewport
// extent of 0 counts as 1 here, so the mapping stays finite.
class CDC3D2 : public CDC3D {
public:
    explicit CDC3D2(CDC* pDC);

    using CDC::SetViewportExt;
    using CDC::SetViewportOrg;
    using CDC::SetWindowExt;
    using CDC3D::SetWindowOrg;
    int SetMapMode(int mode) override;
    CPoint SetViewportOrg(int x, int y) override;
    CSize SetViewportExt(int cx, int cy) override;
    CSize SetWindowExt(int cx, int cy) override;
    int GetClipBox(RECT* rect) const override;
    using CDC::TextOut;
    // Nothing (TRUE) when clipping is on and (x, y) lies outside the clip
    // rectangle (borders inside); else at the mapped point.
    BOOL TextOut(int x, int y, const char* text, int count) override;

    int GetMapMode() const override { return m_nMapMode; }
    CPoint SetWindowOrg(int x, int y) override;
    CSize GetWindowExt() const override { return CSize(m_szWindowExt); }
    CPoint GetWindowOrg() const override { return CPoint(m_ptWindowOrg); }
    CSize GetViewportExt() const override { return CSize(m_szViewportExt); }
    CPoint GetViewportOrg() const override { return CPoint(m_ptViewportOrg); }
    void LPtoDP(RECT* rect) const override;
    void LPtoDP(POINT* points, int count = 1) const override;
    void DPtoLP(RECT* rect) const override;
    void DPtoLP(POINT* points, int count = 1) const override;
    CPoint ProjectToDevice(const CVertex& p) const override;
    void DeviceToLogicalSize(int pair[2]) const override;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const override;
    void SetClipRect(const RECT& rect) override;
    BOOL MoveTo(int x, int y) override;
    BOOL LineTo(int x, int y) override;
    void FillRect(const RECT* rect, CBrush* pBrush) override;
    void DrawPolylineRecord(const CPolylineRecord* record) override;

    // The model point of a logical point (z = 0), through the transpose of
    // the model matrix.
    CVertex LogicalToModel(POINT p) const;
    BOOL TextOutClipped(int x, int y, const CString& text);
    // The extent on the attribute handle in logical units (each side as
    // |MulDiv(side, window extent, viewport extent)|).
    using CDC3D::GetTextExtent;
    CSize GetTextExtent(LPCSTR text, int count) const;

    // The y-up clip rectangle used for lines (left, larger y, right,
    // smaller y).
    const RECT& GetLineClipRect() const { return m_rcLineClip; }

private:
    void RecalcMapping();
    POINT ToDevice(POINT p) const;
    POINT ToLogical(POINT p) const;

    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    int m_nMapMode = MM_TEXT;
    POINT m_ptViewportOrg{0, 0};
    SIZE m_szViewportExt{1, 1};
    POINT m_ptWindowOrg{0, 0};
    SIZE m_szWindowExt{1, 1};
    RECT m_rcLineClip;
    POINT m_ptLast{0, 0};
};
