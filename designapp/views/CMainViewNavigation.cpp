// The main view's navigation: drag steps (pan, zoom, rotate), the pivot,
// the buffered redraw and the perspective picker.
#include "designapp/views/CMainView.h"

#include "designapp/DesignCommands.h"

#include "designapp/document/CDesignDocument.h"
#include "designapp/document/DesignDocInterfaces.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "platform/CRecordingDC.h"

#include <cmath>
#include <limits>

namespace brontal {

namespace {

// Logical units per model millimetre, inverted.
constexpr double kNavLogicalToModel = 0.001;

// Guards the double-to-int casts below, since casting a value outside int's range is undefined.
// NaN and infinity fail the first test, and stopping at half of INT_MAX leaves headroom for later
// sums.
bool FitsInt(double v)
{
    return std::isfinite(v) && std::fabs(v) < double(std::numeric_limits<int>::max() / 2);
}

} // namespace

// The rotation matrix is derived from the orientation, so both are replaced together; changing
// m_orientation alone would leave the view drawn with the old angles.
void CMainView::SetOrientation(const CViewOrientation& orientation)
{
    m_orientation = orientation;
    m_matViewRotation = m_orientation.BuildRotation();
}

bool CMainView::IsRotatable() const
{
    return m_nViewMode != ID_MODE_FINISHED_PRODUCT && m_nViewMode != ID_MODE_PASS_ROWS;
}

// Handles a step that CDynamic posted. The movement is read from the live interaction, not from
// the message, so a step that arrives after the drag has ended finds no matching interaction and
// is dropped.
void CMainView::OnDragStep(int event)
{
    if (event == EVENT_KILLFOCUS) {
        EndInteraction();
        Platform().Invalidate();
        return;
    }
    if (event != EVENT_KEYDOWN && event != EVENT_LBUTTONDOWN)
        return;
    CStrg* drag = GetInteraction();
    if (!drag || drag->GetCommandId() != ID_VIEW_DRAG)
        return;
    const CSize delta = drag->GetMoveDelta();
    const EDragStep kind =
        DragStepKind(Platform().IsKeyDown(VK_SHIFT), Platform().IsKeyDown(VK_CONTROL), IsRotatable());
    if (kind == EDragStep::None)
        return;
    int dx = delta.cx;
    int dy = delta.cy;

    if (kind == EDragStep::Rotate) {
        // Device y grows downwards, while CDynamic reports the Up key as +1; negating the mouse
        // value gives both inputs the same sense of rotation.
        if (event == EVENT_LBUTTONDOWN)
            dy = -dy;
        if (dx == 0 && dy == 0)
            return;
        // The pivot and its projection p0 must be taken before RotateView replaces the rotation,
        // because both depend on the old matrices.
        UpdatePivot();
        const CVertex p0 = m_matView.TransformPoint(m_pivot);
        RotateView(dx, dy, kRotationStep);
        m_matView = m_matModel * m_matViewRotation;
        const CVertex p1 = m_matView.TransformPoint(m_pivot);
        // Moving the window origin by the pivot's shift keeps the pivot still on the screen. If it
        // projects to (100, 50) before and (130, 40) after, the origin moves by (30, -10). A shift
        // that does not fit leaves the origin alone.
        if (FitsInt(p1.x - p0.x) && FitsInt(p1.y - p0.y)) {
            m_ptWindowOrg.x += int(p1.x - p0.x);
            m_ptWindowOrg.y += int(p1.y - p0.y);
        }
        m_pPolylineCache.reset();
        ClearZoomHistory();
        RedrawBuffered(false);
        if (m_pShownGeometry) {
            CBox3D box = m_pShownGeometry->GetBoundingBox();
            if (box.IsValid()) {
                box.Transform(m_matView);
                if (FitsInt(box.xmin) && FitsInt(box.xmax) && FitsInt(box.ymin) && FitsInt(box.ymax))
                    m_rcScene = RECT{int(box.xmin + 0.5), int(box.ymin + 0.5), int(box.xmax + 0.5),
                                     int(box.ymax + 0.5)};
            }
        }
        return;
    }

    // Both ends of the movement are converted and then subtracted, so the window and viewport
    // origins cancel out and just the scaled distance remains.
    if (event == EVENT_LBUTTONDOWN) {
        // The device movement in logical units.
        CRecordingDC probe;
        std::unique_ptr<CDC3D> dc = CreateDC3D(&probe);
        POINT p[2] = {{0, 0}, {dx, dy}};
        dc->DPtoLP(p, 2);
        dx = p[1].x - p[0].x;
        dy = p[1].y - p[0].y;
    } else {
        const CSize step = KeyStepDelta(CSize(dx, dy), m_szWindowExt);
        dx = step.cx;
        dy = step.cy;
    }
    if (kind == EDragStep::Pan) {
        // The origin moves against the drag so that the picture follows the pointer: with dx = 40
        // an origin of 500 becomes 460, and the point at 500 now appears 40 units further along.
        m_ptWindowOrg.x -= dx;
        m_ptWindowOrg.y -= dy;
    } else {
        ApplyZoomStep(m_szWindowExt, dx, dy);
    }
    // Pan and zoom change the window mapping but not the projection, so the polyline cache stays
    // usable, unlike after a rotation.
    RedrawBuffered(true);
}

void CMainView::RotateView(int dx, int dy, double step)
{
    RotateByDrag(m_orientation, dx, dy, step);
    m_matViewRotation = m_orientation.BuildRotation();
}

void CMainView::UpdatePivot()
{
    // CDynamic marks the pivot stale on each button press. Keeping it between presses makes a
    // whole drag turn about one model point instead of recomputing it from rounded origins.
    if (!m_bPivotStale)
        return;
    // The transpose of a rotation is its inverse, so this carries the window origin, at depth 0,
    // back into model space. Without rotation, an origin of (2000, 500) gives the pivot (2, 0.5,
    // 0).
    CTransMatrix back = m_matViewRotation;
    back.Transpose();
    m_pivot = back.TransformPoint(
        CVertex(m_ptWindowOrg.x * kNavLogicalToModel, m_ptWindowOrg.y * kNavLogicalToModel, 0.0));
    m_bPivotStale = false;
}

void CMainView::RedrawBuffered(bool useCache)
{
    // The window paints through its back buffer; the next paint replays the
    // cache or, without it, draws the geometry anew without recording.
    m_bRecordCache = useCache;
    if (!useCache)
        m_pPolylineCache.reset();
    Platform().Invalidate();
}

bool CMainView::OnPerspective()
{
    if (m_nViewMode != ID_MODE_PRODUCTS_3D && m_nViewMode != ID_MODE_ROLL_SEGMENTS_3D && m_nViewMode != ID_MODE_IMPORTED)
        return false;
    IDesignDialogs* dialogs = m_document.GetDialogs();
    if (!dialogs)
        return false;
    // The dialog works on copies, so cancelling it or returning a rejected value leaves
    // m_orientation untouched.
    int a1 = m_orientation.m_nAxis1;
    int a2 = m_orientation.m_nAxis2;
    double h = m_orientation.m_dAngleH;
    double v = m_orientation.m_dAngleV;
    if (dialogs->Perspective(a1, a2, h, v) == 0)
        return false;
    // The picker refuses equal or opposite axes; a value outside what it
    // can give leaves the view as it was.
    if (a1 < 0 || a1 > 5 || a2 < 0 || a2 > 5 || !CViewOrientation::ArePerpendicular(a1, a2) || !std::isfinite(h) ||
        !std::isfinite(v))
        return false;
    CViewOrientation next;
    next.m_nAxis1 = a1;
    next.m_nAxis2 = a2;
    next.m_dAngleH = h;
    next.m_dAngleV = v;
    SetOrientation(next);
    OnInitialUpdate();
    Platform().Invalidate();
    return true;
}

} // namespace brontal
