// The geometry views of the main view: the 3D products (16007), the roll
// segments with the surface-check marks (16008) and the imported geometry
// with the mass distribution's outline polygon (16012), drawn as wire
// frames; and the picking of that polygon in the view (16958).
#include "designapp/views/CMainView.h"

#include "designapp/DesignCommands.h"
#include "geometry/display/StringGrid.h"

#include "designapp/document/CDesignDocument.h"

#include "geometry/containers/CGroup.h"
#include "geometry/curves/CCseg.h"
#include "geometry/display/CDrawParams.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CDC.h"
#include "platform/CRecordingDC.h"
#include "platform/GdiObjects.h"
#include "platform/StringTable.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CMarkArray.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace brontal {

namespace {

constexpr double kLogicalToModel = 0.001;
constexpr COLORREF kPolygonColour = RGB(0, 0, 255);
constexpr COLORREF kRubberColour = RGB(0, 0, 0);
// The not-current notice over stale 3D groups: red, one average character
// width in from the area's top-left corner.
constexpr COLORREF kNotCurrentColour = RGB(200, 0, 0);
constexpr UINT IDS_3D_NOT_CURRENT = 13188;

// The surfaces of a group in member order, as the surface check walks them.
std::vector<const CSurface*> SurfacesOf(CGeo* geometry)
{
    // Stays empty for a null pointer or for geometry that is not a group, as the cast then yields
    // null.
    std::vector<const CSurface*> out;
    auto* group = dynamic_cast<CGroupList*>(geometry);
    if (!group)
        return out;
    group->VisitMembers([&out](CGeo& member) {
        if (member.IsSurface())
            out.push_back(static_cast<const CSurface*>(&member));
        return true;
    });
    return out;
}

} // namespace

// Draws the shown geometry, replaying the recorded polylines when there are any. The cache may
// already be filled by SetupGeometry; otherwise the first recording draw fills it, and
// OnInitialUpdate empties it.
void CMainView::DrawGeometry(CDC* dc, const RECT* printRect)
{
    if (!dc || !m_pShownGeometry)
        return;
    std::unique_ptr<CDC3D> dc3d = CreateDC3D(dc, printRect);
    RECT clip{0, 0, 0, 0};
    bool visible;
    if (printRect) {
        // In print the given rectangle replaces the clip box and counts as visible; on screen an
        // error or an empty region means there is nothing to paint.
        clip = *printRect;
        dc3d->DPtoLP(&clip);
        visible = true;
    } else {
        const int kind = dc3d->GetClipBox(&clip);
        visible = kind != ERROR && kind != NULLREGION;
    }
    if (visible && ClipToScene(*dc3d, clip)) {
        if (m_pPolylineCache) {
            dc3d->DrawPolylines(m_pPolylineCache.get());
        } else {
            // Walking the geometry is the slow path. The records are kept only if recording was
            // asked for.
            std::unique_ptr<CPolyPolyline> records = dc3d->DrawGeo(m_pShownGeometry, m_bRecordCache ? TRUE : FALSE);
            if (m_bRecordCache)
                m_pPolylineCache = std::move(records);
        }
        DrawSurfaceMarks(*dc3d);
    }
    // A cleared flag thus suppresses recording for one draw only.
    m_bRecordCache = true;
    if (m_nViewMode == ID_MODE_IMPORTED)
        DrawMassPolygon(*dc3d);
}

// Stale groups stay on show; this only decides whether the notice is written over them, so it
// needs a stale plan, one of the two plan-based 3D modes and geometry on display.
bool CMainView::ShowsStale3D() const
{
    if (m_nViewMode != ID_MODE_PRODUCTS_3D && m_nViewMode != ID_MODE_ROLL_SEGMENTS_3D)
        return false;
    const CKaliberplan* plan = m_document.GetKaliberplan();
    return plan && plan->Is3DStale() && m_pShownGeometry;
}

void CMainView::DrawNotCurrentMark(CDC* dc, const RECT& area, const LOGFONT& font)
{
    if (!dc || !ShowsStale3D())
        return;
    CFont markFont;
    markFont.CreateFontIndirect(&font);
    CFont* oldFont = dc->SelectObject(&markFont);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    // At least one pixel, even if the font reports no average width.
    const int inset = std::max(1, int(tm.tmAveCharWidth));
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    const COLORREF oldColour = dc->SetTextColor(kNotCurrentColour);
    const int oldMode = dc->SetBkMode(OPAQUE);
    // The inset is taken off both sides: an 800 pixel area with an inset of 7 leaves 786 for the
    // text.
    const int width = int(area.right - area.left) - 2 * inset;
    int y = int(area.top) + inset;
    for (const CString& line : BreakTextIntoLines(dc, AfxLoadString(IDS_3D_NOT_CURRENT), width)) {
        dc->TextOut(int(area.left) + inset, y, line);
        y += tm.tmHeight;
    }
    // Puts back the caller's settings, and the old font before markFont is destroyed.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldFont);
}

// Draws a small three-axis cross at each point found by the surface check, in the colour of its
// mark kind. The result is a flat sequence of lists with surfaces as the outer loop and kinds as
// the inner, so this walk must keep the order of the check.
void CMainView::DrawSurfaceMarks(CDC3D& dc)
{
    if (m_nViewMode != ID_MODE_ROLL_SEGMENTS_3D || !m_pShownGeometry)
        return;
    const CKaliberplan* plan = m_document.GetKaliberplan();
    const CVertexMatrix* lists = plan ? plan->GetCheckResult() : nullptr;
    const CMarkArray* kinds = m_document.GetSurfaceMarks();
    if (!lists || !kinds || kinds->GetSize() < 1)
        return;
    const std::vector<const CSurface*> surfaces = SurfacesOf(m_pShownGeometry);
    const int listCount = int(lists->GetSize());
    int i = 0;
    for (const CSurface* surface : surfaces) {
        for (int j = 0; j < int(kinds->GetSize()); ++j) {
            // Counted before the list is tested, so an empty list still uses up its place. With
            // three kinds, the third surface's second kind is list 2 * 3 + 1 = 7.
            const int list = i++;
            // The lists come from an earlier check: a group or a mark list
            // changed since then has fewer lists than this walk.
            if (list >= listCount)
                return;
            const CVertexArray* points = lists->GetAt(list);
            if (!points || points->GetSize() < 1)
                continue;
            CPen pen(PS_SOLID, 0, COLORREF(kinds->GetAt(j).m_crColor));
            CPen* old = dc.SelectObject(&pen);
            for (int k = 0; k < int(points->GetSize()); ++k) {
                const CVertex& uv = points->GetAt(k);
                // The stored vertex holds surface parameters in x and y, not a position; the
                // surface turns them into a point in space.
                const double param[2] = {uv.x, uv.y};
                CVertex p;
                surface->EvaluateAtUV(p, param);
                // Each stroke reaches half the mark length to either side of the point, along x, y
                // and z in turn.
                const double h = kMarkLength / 2.0;
                dc.MoveTo3D(CVertex(p.x - h, p.y, p.z));
                dc.LineTo3D(CVertex(p.x + h, p.y, p.z));
                dc.MoveTo3D(CVertex(p.x, p.y - h, p.z));
                dc.LineTo3D(CVertex(p.x, p.y + h, p.z));
                dc.MoveTo3D(CVertex(p.x, p.y, p.z - h));
                dc.LineTo3D(CVertex(p.x, p.y, p.z + h));
            }
            // Deselected before the pen is destroyed at the end of this pass; the next kind brings
            // its own.
            dc.SelectObject(old);
        }
    }
}

// Draws the document's polygon as a contour rounded with kPolygonRadius. Fewer than two points
// make no line and are skipped.
void CMainView::DrawMassPolygon(CDC3D& dc)
{
    const CMassenverteilung* mass = m_document.GetMassenverteilung();
    const CVertexArray* polygon = mass ? mass->GetPolygon() : nullptr;
    if (!polygon || polygon->GetSize() < 2)
        return;
    CCseg contour(*polygon, kPolygonRadius);
    // 3 device pixels in logical units, rounded down.
    const CSize window = dc.GetWindowExt();
    const CSize viewport = dc.GetViewportExt();
    const std::int64_t vx = std::abs(std::int64_t(viewport.cx));
    // 64-bit arithmetic keeps the product from overflowing. A window of 10000 units on 800 pixels
    // gives 3 * 10000 / 800 = 37 units. A viewport without width falls back to the plain pixel
    // count.
    const int width = vx > 0 ? int(kPolygonPenPixels * std::abs(std::int64_t(window.cx)) / vx) : kPolygonPenPixels;
    CPen pen(PS_SOLID, width, kPolygonColour);
    CPen* old = dc.SelectObject(&pen);
    CDrawParams params;
    params.m_Mode = DRAW_WIREFRAME;
    params.m_pTarget = &dc;
    contour.Draw(params);
    dc.SelectObject(old);
}

// Clears what an earlier pick left behind and installs the cursor under ID_MASS_POLYGON, the
// number by which HandleResult passes its events to OnPickModelPolygon.
void CMainView::StartModelPolygon()
{
    m_pPickedPoints.reset();
    m_pickMarks.clear();
    SetInteraction(std::make_unique<CPickCursor>(int(ID_MASS_POLYGON), this));
    Platform().SetFocus();
    Platform().SetStatusPrompt(AfxLoadString(IDS_MASS_PICK_PROMPT));
}

void CMainView::OnPickModelPolygon(int event)
{
    switch (event) {
    case EVENT_KILLFOCUS:
        // Losing the focus cancels the pick: the points are dropped and the document keeps its
        // polygon.
        EndInteraction();
        m_pPickedPoints.reset();
        m_pickMarks.clear();
        Platform().SetStatusPrompt(CString());
        Platform().Invalidate();
        break;
    case EVENT_LBUTTONDOWN: {
        if (!m_pPickedPoints)
            m_pPickedPoints = std::make_unique<CVertexArray>();
        const CPoint p(m_ptInteraction.x, m_ptInteraction.y);
        m_ptLastClick = p;
        m_ptRubberEnd = p;
        // Each click is kept twice, in model coordinates for the document and in device pixels for
        // the overlay.
        m_pPickedPoints->Add(DeviceToModel(p));
        m_pickMarks.push_back(p);
        Platform().OverlayChanged();
        break;
    }
    case EVENT_MOUSEMOVE:
        // Before the first click there is no start for a rubber line, so moves are ignored.
        if (m_pPickedPoints && m_pPickedPoints->GetSize() > 0) {
            m_ptRubberEnd = CPoint(m_ptInteraction.x, m_ptInteraction.y);
            Platform().OverlayChanged();
        }
        break;
    case EVENT_RBUTTONDOWN: {
        // The interaction ends before the polygon dialog is opened below. That dialog opens even
        // when no point was picked, in which case the document's polygon is left alone.
        EndInteraction();
        CMassenverteilung* mass = m_document.GetMassenverteilung();
        if (m_pPickedPoints && m_pPickedPoints->GetSize() > 0 && mass) {
            mass->SetPolygon(*m_pPickedPoints);
            m_document.SetModifiedFlag();
        }
        m_pPickedPoints.reset();
        m_pickMarks.clear();
        Platform().SetStatusPrompt(CString());
        Platform().Invalidate();
        // The polygon dialog comes back with the picked points, to be
        // checked, edited, confirmed or picked again.
        m_document.OnMassPolygon();
        break;
    }
    default: break;
    }
}

// Marks the clicks and draws the dotted line from the last click to the pointer, leaving the
// context as it was found.
void CMainView::DrawPickOverlay(CDC* dc)
{
    if (!dc || !m_pPickedPoints || m_pickMarks.empty())
        return;
    const int saved = dc->SaveDC();
    // The marks are stored in device pixels, so the overlay needs a mapping of one unit per pixel;
    // RestoreDC brings back the previous one.
    dc->SetMapMode(MM_TEXT);
    CPen solid(PS_SOLID, 0, kRubberColour);
    CPen* old = dc->SelectObject(&solid);
    const int a = kPickMarkHalf;
    for (const CPoint& p : m_pickMarks) {
        dc->MoveTo(p.x - a, p.y - a);
        // The end pixel is not drawn by LineTo, so the extra 1 makes both arms equally long.
        dc->LineTo(p.x + a + 1, p.y + a + 1);
        dc->MoveTo(p.x - a, p.y + a);
        dc->LineTo(p.x + a + 1, p.y - a - 1);
    }
    // With the pointer still on the last click the line would have no length.
    if (m_ptRubberEnd != m_ptLastClick) {
        CPen dotted(PS_DOT, 0, kRubberColour);
        dc->SelectObject(&dotted);
        dc->MoveTo(m_ptLastClick.x, m_ptLastClick.y);
        dc->LineTo(m_ptRubberEnd.x, m_ptRubberEnd.y);
        dc->SelectObject(&solid);
    }
    // The pen is taken out while solid still exists; both pens are destroyed on return.
    dc->SelectObject(old);
    dc->RestoreDC(saved);
}

// Converts a device point by running the view's mapping backwards.
CVertex CMainView::DeviceToModel(POINT device)
{
    CRecordingDC probe;
    // The recording context takes on the view's current mapping without drawing anything, so
    // DPtoLP answers as it would for the window.
    std::unique_ptr<CDC3D> dc = CreateDC3D(&probe);
    dc->DPtoLP(&device);
    CTransMatrix back = m_matViewRotation;
    // The inverse of a rotation is its transpose.
    back.Transpose();
    // Depth is unknown from a click and taken as 0, so the point lies in the plane through the
    // origin parallel to the screen. Logical (2500, -1200) becomes (2.5, -1.2, 0) before it is
    // rotated back.
    return back.TransformPoint(CVertex(device.x * kLogicalToModel, device.y * kLogicalToModel, 0.0));
}

} // namespace brontal
