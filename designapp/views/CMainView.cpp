/*
 * Runs the main view's modes: it chooses the scene, frames it, paints it and handles zooming,
 * centring and dragging. SelectMode stores the mode and calls OnInitialUpdate, which computes the
 * initial window origin and extent; zoom, centre and fit then change only the current pair.
 * CreateDC3D turns that pair into a device mapping and serves both painting and the conversion of
 * mouse positions, so the two agree. The shown geometry belongs to the document and is compared
 * with the document's current one before it is drawn.
 */
#include "designapp/views/CMainView.h"

#include "designapp/DrawingFont.h"
#include "designapp/document/CDesignDocument.h"
#include "designapp/views/CViewArtwork.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/CBox3D.h"
#include "platform/CDC.h"
#include "platform/CRecordingDC.h"
#include "platform/GdiObjects.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brontal {

namespace {

using M = SViewMode::EMissing;
constexpr UINT kNo3D = CViewArtwork::IDB_NO_3D;
constexpr UINT kNoTable = CViewArtwork::IDB_NO_PASS_TABLE;

// Ties each mode's command to its title, icon, the test for missing content and the notice shown
// when that content is absent. The mode that is never empty has zeros for its notice.
constexpr SViewMode kViewModes[] = {
    {ID_MODE_FINISHED_PRODUCT, IDS_FINISHED_PRODUCT, 10007, M::Never, 0, 0, 0},
    {ID_MODE_PASS_ROWS, 12045, 10008, M::PassTable, 12116, 12117, kNoTable},
    {ID_MODE_PRODUCTS_3D, 12042, 10009, M::Groups3D, 12114, 12115, kNo3D},
    {ID_MODE_ROLL_SEGMENTS_3D, 12043, 10010, M::Groups3D, 12114, 12115, kNo3D},
    {ID_MODE_MASS_CHART, IDS_MASS_DISTRIBUTION, 10014, M::MassDistribution, 12118, 12119, 0},
    {ID_MODE_TEMPLATES, 12050, 10011, M::Templates, 12110, 12111, kNo3D},
    {ID_MODE_TABLES, 12051, 10012, M::Groups3D, 12114, 12115, kNo3D},
    {ID_MODE_IMPORTED, 12046, 10013, M::ImportedGeometry, 12112, 12113, 0},
};

bool IsGeometryMode(UINT mode)
{
    return mode == ID_MODE_PRODUCTS_3D || mode == ID_MODE_ROLL_SEGMENTS_3D || mode == ID_MODE_IMPORTED;
}

} // namespace

// Also the test for whether a command is a mode at all: null means it is not. The result points
// into the constant table and stays valid.
const SViewMode* FindViewMode(UINT command)
{
    for (const SViewMode& mode : kViewModes)
        if (mode.command == command)
            return &mode;
    return nullptr;
}

CMainView::CMainView(IViewPlatform& platform, CDesignDocument& document)
    : CViewCAD(platform), m_document(document)
{
    // The scale sits in the model matrix; SetupGeometry multiplies it with the rotation to get the
    // view matrix.
    m_matModel.ApplyScale(CVektor(kModelScale, kModelScale, kModelScale));
}

// A missing plan, distribution, template set or import counts as nothing to show, just like an
// empty one.
bool CMainView::HasNothingToShow(const SViewMode& mode) const
{
    const CKaliberplan* plan = m_document.GetKaliberplan();
    switch (mode.missing) {
    case M::Never: return false;
    case M::PassTable: return !plan || plan->GetRowCount() == 0;
    case M::Groups3D: return !plan || !plan->Has3D();
    case M::MassDistribution: {
        const CMassenverteilung* mass = m_document.GetMassenverteilung();
        return !mass || mass->IsEmpty();
    }
    case M::Templates: {
        const CSchablonenbau* templates = m_document.GetSchablonenbau();
        return !templates || !templates->Built;
    }
    case M::ImportedGeometry: {
        const CGroupList* imported = m_document.GetCadGeometry();
        return !imported || imported->GetMembers().IsEmpty();
    }
    }
    // Reached only by a value outside the cases above, which is then treated as having content.
    return false;
}

std::optional<SEmptyViewNotice> CMainView::GetEmptyNotice() const
{
    const SViewMode* mode = FindViewMode(m_nViewMode);
    if (!mode || !HasNothingToShow(*mode))
        return std::nullopt;
    return SEmptyViewNotice{mode->noticeText1, mode->noticeText2, mode->noticeBitmap};
}

bool CMainView::SelectMode(UINT command, std::optional<SEmptyViewNotice>& notice)
{
    // Cleared first, so that a refused command never leaves an old notice with the caller.
    notice.reset();
    const SViewMode* mode = FindViewMode(command);
    // Choosing the current mode again is refused, which keeps its zoom and history.
    if (!mode || m_nViewMode == command)
        return false;
    m_nViewMode = mode->command;
    m_nTitleId = mode->titleId;
    m_nIconId = mode->iconId;
    // Needs the new mode already stored, since the set-up reads m_nViewMode throughout.
    OnInitialUpdate();
    notice = GetEmptyNotice();
    return true;
}

bool CMainView::IsViewCommand(UINT command)
{
    if (FindViewMode(command))
        return true;
    switch (command) {
    case ID_VIEW_PERSPECTIVE:
    case ID_VIEW_ZOOM_BOX:
    case ID_VIEW_ZOOM_BACK:
    case ID_VIEW_CENTRE:
    case ID_VIEW_FIT:
    case ID_VIEW_DRAG:
    case ID_CHART_POLYGON: return true;
    default: return false;
    }
}

SViewCommandState CMainView::GetCommandState(UINT command) const
{
    SViewCommandState state;
    const UINT m = m_nViewMode;
    if (FindViewMode(command)) {
        // A mode command gets only its check mark here; its enabled state stays at the default.
        state.checked = command == m;
        return state;
    }
    switch (command) {
    case ID_VIEW_PERSPECTIVE: state.enabled = IsGeometryMode(m); break;
    case ID_VIEW_ZOOM_BOX:
    // The zoom box and fit also work on the chart, whereas stepping back, centring and dragging
    // below do not.
    case ID_VIEW_FIT: state.enabled = m != ID_MODE_TEMPLATES && m != ID_MODE_TABLES; break;
    case ID_VIEW_ZOOM_BACK:
    case ID_VIEW_CENTRE:
    case ID_VIEW_DRAG: state.enabled = m != ID_MODE_MASS_CHART && m != ID_MODE_TEMPLATES && m != ID_MODE_TABLES; break;
    case ID_CHART_POLYGON: state.enabled = m == ID_MODE_MASS_CHART; break;
    default: break;
    }
    return state;
}

// Sets up the scene for the current mode and resets the view to its initial window. SelectMode and
// OnFit both come through here.
void CMainView::OnInitialUpdate()
{
    if (HasToolTip())
        SetToolTipAutoPop(m_nViewMode == ID_MODE_MASS_CHART ? kToolTipAutoPop : 0);
    // Emptied before SetupGeometry, which may fill it with the polylines of the new scene.
    m_pPolylineCache.reset();
    ClearZoomHistory();
    // The chart, the templates and the tables set up their scenes with
    // their drawing; every mode from 16007 on besides them is a geometry
    // view.
    if (m_nViewMode < ID_MODE_PRODUCTS_3D || (m_nViewMode >= ID_MODE_MASS_CHART && m_nViewMode <= ID_MODE_TABLES))
        m_pShownGeometry = nullptr;
    else
        SetupGeometry();
    if (m_nViewMode == ID_MODE_FINISHED_PRODUCT)
        SetupPassSections();
    else if (m_nViewMode == ID_MODE_PASS_ROWS)
        SetupPassRows();
    m_pModes->Setup(m_nViewMode);
    // Comes last because the set-ups above determine the initial values.
    m_szWindowExt = m_szInitialWindowExt;
    m_ptWindowOrg = m_ptInitialWindowOrg;
}

// Asks the document afresh on each call, so DrawView can tell whether the group stored at set-up
// is still the current one. The caller does not own the result.
CGeo* CMainView::CurrentGeometry() const
{
    CKaliberplan* plan = m_document.GetKaliberplan();
    if (m_nViewMode == ID_MODE_PRODUCTS_3D && plan)
        return plan->Get3DProducts();
    if (m_nViewMode == ID_MODE_ROLL_SEGMENTS_3D && plan)
        return plan->Get3DSegments();
    if (m_nViewMode == ID_MODE_IMPORTED)
        return m_document.GetCadGeometry();
    return nullptr;
}

void CMainView::SetupGeometry()
{
    CGeo* geometry = CurrentGeometry();
    // Stored even when null, so that nothing of an earlier mode remains on show.
    m_pShownGeometry = geometry;
    if (!geometry)
        return;
    for (int i = 0; i < 3; ++i)
        m_matModel[i][3] = 0.0;
    m_matView = m_matModel * m_matViewRotation;
    CBox3D box = geometry->GetBoundingBox();
    // A group without members has no box: the scene keeps its values.
    if (!box.IsValid())
        return;
    box.Transform(m_matView);
    // A first scene from the transformed box, which stands if the measuring draw below yields no
    // usable extent.
    m_rcScene = RECT{int(std::lround(box.xmin)), int(std::lround(box.ymin)), int(std::lround(box.xmax)),
                     int(std::lround(box.ymax))};
    // The box of a surface holds its control points, which stand off the
    // surface: framed by it, the picture sat off centre and touched one
    // edge. The scene is what the drawing covers: the geometry drawn once
    // into a context that shows nothing; its polylines are kept for the
    // first paint, which replays them.
    CDC nowhere;
    CDC3D measure(&nowhere);
    measure.m_matView = m_matView;
    // Requires at least one record, so that the first one can start the union of rectangles.
    if (std::unique_ptr<CPolyPolyline> drawn = measure.DrawGeo(geometry, TRUE); drawn && drawn->GetSize() > 0) {
        RECT extent = drawn->GetAt(0)->GetRect();
        for (int i = 1; i < drawn->GetSize(); ++i) {
            const RECT& r = drawn->GetAt(i)->GetRect();
            extent = RECT{std::min(extent.left, r.left), std::min(extent.top, r.top), std::max(extent.right, r.right),
                          std::max(extent.bottom, r.bottom)};
        }
        // An extent that is a single point keeps the scene from the box and discards the records;
        // the first paint then draws the geometry itself.
        if (extent.right > extent.left || extent.bottom > extent.top) {
            m_rcScene = extent;
            m_pPolylineCache = std::move(drawn);
        }
    }
    const int w = m_rcScene.right - m_rcScene.left;
    const int h = std::abs(m_rcScene.bottom - m_rcScene.top);
    // The origin is the centre of the scene, because the mappings place the window origin in the
    // middle of the viewport.
    m_ptInitialWindowOrg = CPoint((m_rcScene.left + m_rcScene.right) / 2, (m_rcScene.top + m_rcScene.bottom) / 2);
    // The margin is shared by both sides: at 10 percent, a width of 2000 would become 2200,
    // leaving 100 on each.
    m_szInitialWindowExt = CSize(w + MulDiv(w, kMarginPercent, 100), h + MulDiv(h, kMarginPercent, 100));
}

void CMainView::DrawView(CDC* dc, CSize client, bool toScreen)
{
    // Every mode is painted into the window's back buffer and copied to the
    // screen in one step (the chart's memory bitmap included).
    (void)toScreen;
    if (!dc)
        return;
    dc->SetBkMode(OPAQUE);
    CBrush white(RGB(255, 255, 255));
    const RECT all{0, 0, client.cx, client.cy};
    // The background is painted before the checks below, so a busy or missing plan shows a white
    // area and not old contents.
    dc->FillRect(&all, &white);
    const CKaliberplan* plan = m_document.GetKaliberplan();
    // The callback may be unset and is tested before it is called, since calling an empty function
    // object throws.
    if (!plan || plan->IsBusy() || (m_busy && m_busy()))
        return;
    // The separate mode views get the first chance to draw; the cases below run only if they
    // decline.
    if (m_pModes->Draw(m_nViewMode, dc, client))
        return;
    switch (m_nViewMode) {
    case ID_MODE_FINISHED_PRODUCT: DrawPassSections(dc); return;
    case ID_MODE_PASS_ROWS: DrawPassSectionsLabelled(dc); return;
    case ID_MODE_MASS_CHART:
    case ID_MODE_TEMPLATES:
    case ID_MODE_TABLES:
        return; // drawn by their own views
    default:
        break;
    }
    DrawAxes(dc);
    // The document may have replaced its geometry since the set-up (a new
    // generation): nothing is drawn from a group that is gone.
    if (!m_pShownGeometry || m_pShownGeometry != CurrentGeometry())
        return;
    // The geometry's display context maps the device for the scene; the
    // notice is written in the window's pixels.
    const int saved = dc->SaveDC();
    DrawGeometry(dc);
    dc->RestoreDC(saved);
    DrawNotCurrentMark(dc, RECT{0, 0, client.cx, client.cy}, g_DrawingFont);
}

// Wraps the context and gives it the mapping of the current mode. Callers also pass a recording
// context just to convert points. Templates and tables get no mapping here.
std::unique_ptr<CDC3D> CMainView::CreateDC3D(CDC* dc, const RECT* printRect, bool preview)
{
    std::unique_ptr<CDC3D> dc3d;
    if (printRect && preview)
        dc3d = std::make_unique<CDC3D2>(dc);
    else
        dc3d = std::make_unique<CDC3D>(dc);
    switch (m_nViewMode) {
    case ID_MODE_FINISHED_PRODUCT: ApplyFramedMapping(*dc3d, MM_ISOTROPIC, printRect); break;
    case ID_MODE_MASS_CHART: ApplyFramedMapping(*dc3d, MM_LOMETRIC, printRect); break;
    case ID_MODE_PASS_ROWS: ApplyPassRowsMapping(*dc3d, printRect); break;
    case ID_MODE_TEMPLATES:
    case ID_MODE_TABLES: break;
    default: ApplyGeometryMapping(*dc3d, printRect); break;
    }
    return dc3d;
}

void CMainView::ApplyGeometryMapping(CDC3D& dc, const RECT* printRect)
{
    dc.SetMapMode(MM_ISOTROPIC);
    dc.m_matView = m_matView;
    // A zero extent cannot be used as a scale. The member itself is corrected, so later calls see
    // 1 as well.
    if (m_szWindowExt.cx == 0)
        m_szWindowExt.cx = 1;
    if (m_szWindowExt.cy == 0)
        m_szWindowExt.cy = 1;
    // In MM_ISOTROPIC the window extent must be set before the viewport extent, because GDI then
    // shrinks the viewport to keep both axes at one scale.
    dc.SetWindowExt(m_szWindowExt.cx, m_szWindowExt.cy);
    dc.SetWindowOrg(m_ptWindowOrg.x, m_ptWindowOrg.y);
    if (printRect) {
        // Top minus bottom is negative, which makes y point up: a page from 0 to 600 gives -600.
        // The screen branch does the same with the client height.
        dc.SetViewportExt(printRect->right - printRect->left, printRect->top - printRect->bottom);
        dc.SetViewportOrg((printRect->left + printRect->right) / 2, (printRect->top + printRect->bottom) / 2);
    } else {
        const CSize client = Platform().GetClientSize();
        dc.SetViewportExt(client.cx, -client.cy);
        dc.SetViewportOrg(client.cx / 2, client.cy / 2);
    }
}

// Maps the scene like the geometry mapping but keeps room for labels around it while the view is
// at its initial window.
void CMainView::ApplyFramedMapping(CDC3D& dc, int mapMode, const RECT* printRect)
{
    RECT area;
    if (printRect) {
        area = *printRect;
    } else {
        const CSize client = Platform().GetClientSize();
        area = RECT{0, 0, client.cx, client.cy};
    }
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    const bool atInitial = m_szWindowExt == m_szInitialWindowExt && m_ptWindowOrg == m_ptInitialWindowOrg;
    // A drag moves the origin away from its initial value; keeping the room until the drag ends
    // stops the picture from changing scale halfway.
    if ((m_bDragActive && m_bLabelsReserved) || atInitial) {
        m_bLabelsReserved = true;
        // The room is measured in the font the labels are drawn in: on
        // paper the shared font scaled to the printer, as the pass views
        // draw it (in the screen's font the printed position numbers fell
        // below the page's frame).
        LOGFONT font = g_DrawingFont;
        if (printRect && m_nScreenDpi > 0 && m_nPrinterDpi > 0) {
            // From 96 to 600 dots per inch, a height of -16 becomes -100.
            font.lfHeight = MulDiv(font.lfHeight, m_nPrinterDpi, m_nScreenDpi);
            font.lfWidth = MulDiv(font.lfWidth, m_nPrinterDpi, m_nScreenDpi);
        }
        CFont labelFont;
        labelFont.CreateFontIndirect(&font);
        CFont* old = dc.SelectObject(&labelFont);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        // The label font is needed only for measuring and is taken out before its scope ends.
        dc.SelectObject(old);
        // The viewport shrinks but stays centred on the area, so half of the reserved room falls
        // on each side.
        width -= kLabelChars * tm.tmAveCharWidth;
        height -= kLabelLines * tm.tmHeight;
    } else {
        m_bLabelsReserved = false;
    }
    dc.SetMapMode(mapMode);
    dc.m_matView = m_matView;
    dc.SetWindowExt(m_szWindowExt.cx, m_szWindowExt.cy);
    dc.SetWindowOrg(m_ptWindowOrg.x, m_ptWindowOrg.y);
    dc.SetViewportExt(width, -height);
    dc.SetViewportOrg((area.left + area.right) / 2, (area.top + area.bottom) / 2);
}

// The separate mode views may take the event first. Zoom box and centre react to the left button
// alone, while dragging and polygon picking receive every event and sort them out themselves.
void CMainView::HandleResult(int command, int event)
{
    if (m_pModes->HandleResult(m_nViewMode, command, event))
        return;
    if (command == ID_VIEW_ZOOM_BOX && event == EVENT_LBUTTONDOWN)
        ZoomToBox();
    else if (command == ID_VIEW_CENTRE && event == EVENT_LBUTTONDOWN)
        RecentreOnPoint();
    else if (command == ID_VIEW_DRAG)
        OnDragStep(event);
    else if (command == int(ID_MASS_POLYGON))
        OnPickModelPolygon(event);
}

void CMainView::ZoomToBox()
{
    CRecordingDC probe;
    // The box is converted with the mapping still in force, so this has to precede the changes to
    // the window below.
    std::unique_ptr<CDC3D> dc = CreateDC3D(&probe);
    RECT box = m_rcZoom;
    dc->DPtoLP(&box);
    // The old window is saved before it is overwritten, for OnZoomBack to return to.
    PushZoom(m_ptWindowOrg, m_szWindowExt);
    // Logical y points up, so top minus bottom is positive. A box from 200 to 600 across and 900
    // down to 500 gives an extent of 400 by 400 about (400, 700).
    m_szWindowExt = CSize(box.right - box.left, box.top - box.bottom);
    m_ptWindowOrg = CPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    Platform().Invalidate();
}

void CMainView::RecentreOnPoint()
{
    CRecordingDC probe;
    std::unique_ptr<CDC3D> dc = CreateDC3D(&probe);
    POINT p = m_ptInteraction;
    dc->DPtoLP(&p);
    // Only the origin moves; the extent and so the scale stay, and nothing is added to the zoom
    // history.
    m_ptWindowOrg = CPoint(p.x, p.y);
    Platform().Invalidate();
}

bool CMainView::OnZoomBack()
{
    POINT origin;
    SIZE extent;
    // With an empty history the window stays as it is and the caller gets false.
    if (!PopZoom(origin, extent))
        return false;
    m_ptWindowOrg = CPoint(origin.x, origin.y);
    m_szWindowExt = CSize(extent.cx, extent.cy);
    Platform().Invalidate();
    return true;
}

void CMainView::OnFit()
{
    ClearZoomHistory();
    m_szWindowExt = m_szInitialWindowExt;
    m_ptWindowOrg = m_ptInitialWindowOrg;
    // Repeats the whole set-up, so geometry replaced in the document since the last one is
    // measured and framed afresh.
    OnInitialUpdate();
    Platform().Invalidate();
}

// Zoom box, centre and drag only start an interaction here; their effect comes later through
// HandleResult. The other commands act at once or are handed on.
void CMainView::OnNavigationCommand(UINT command)
{
    switch (command) {
    case ID_VIEW_ZOOM_BOX:
    case ID_VIEW_CENTRE:
    case ID_VIEW_DRAG: OnStartInteraction(int(command)); break;
    case ID_CHART_POLYGON: m_pModes->StartChartPolygon(m_nViewMode); break;
    case ID_VIEW_ZOOM_BACK: OnZoomBack(); break;
    case ID_VIEW_FIT: OnFit(); break;
    case ID_VIEW_PERSPECTIVE: OnPerspective(); break;
    default: break;
    }
}

} // namespace brontal
