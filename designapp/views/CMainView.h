// The main view's logic, window-free: the eight view modes with their
// titles, frame icons and empty-view notices, the command state, the paint
// dispatch, the display context's mappings and the scene set-up. The
// toolkit view (CBrontalView) forwards its events here and draws through a
// device context adapter; tests drive it with a fake platform and the
// recording device context.
#pragma once

#include "designapp/views/CViewCAD.h"
#include "designapp/views/ViewNavigation.h"
#include "designapp/views/CMainViewModes.h"

#include "rolldesign/pass/CWalzprodukt.h"

#include "geometry/core/CVertexArray.h"
#include "geometry/display/CDC3D.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CGeo;

namespace brontal {

class CDesignDocument;

// One view mode: its command, title string, frame icon and the notice shown
// when it is chosen with nothing to show.
struct SViewMode {
    enum class EMissing { Never, PassTable, Groups3D, MassDistribution, Templates, ImportedGeometry };
    UINT command;
    UINT titleId;
    UINT iconId;
    EMissing missing;
    UINT noticeText1;
    UINT noticeText2;
    UINT noticeBitmap; // 0: no picture
};

// The modes in command order 16005 to 16012.
const SViewMode* FindViewMode(UINT command);

// The empty-view notice of a mode choice.
struct SEmptyViewNotice {
    UINT text1 = 0;
    UINT text2 = 0;
    UINT bitmap = 0;
};

// Enabled and checked state of a view command.
struct SViewCommandState {
    bool enabled = true;
    std::optional<bool> checked; // only the mode commands carry a check mark
};

class CMainView : public CViewCAD {
public:

    CMainView(IViewPlatform& platform, CDesignDocument& document);

    // A mode command: false when the mode is already current (nothing
    // happens). Otherwise the mode, title and icon change, the scene is set
    // up, and the notice (if the mode has nothing to show) is returned in
    // notice.
    bool SelectMode(UINT command, std::optional<SEmptyViewNotice>& notice);
    UINT GetViewMode() const { return m_nViewMode; }
    // The notice of the current mode while it has nothing to show (the
    // window draws its texts in place of the empty picture).
    std::optional<SEmptyViewNotice> GetEmptyNotice() const;
    UINT GetTitleId() const { return m_nTitleId; }
    UINT GetIconId() const { return m_nIconId; }

    // Whether the view handles the command, and its state.
    static bool IsViewCommand(UINT command);
    SViewCommandState GetCommandState(UINT command) const;

    // Scene set-up for the current mode; resets the zoom.
    void OnInitialUpdate();
    // Paints the current mode on a client area of the given size.
    void DrawView(CDC* dc, CSize client, bool toScreen);
    // A display context over dc set up for the mode. printRect: the
    // printable rectangle when printing; preview: print preview.
    std::unique_ptr<CDC3D> CreateDC3D(CDC* dc, const RECT* printRect = nullptr, bool preview = false);

    // The geometry of modes 16007, 16008 and 16012; null otherwise.
    CGeo* GetShownGeometry() const { return m_pShownGeometry; }
    const RECT& GetSceneRect() const { return m_rcScene; }
    bool AreLabelsReserved() const { return m_bLabelsReserved; }
    // Whether the plan is building its 3D groups (every paint is white then).
    void SetBusyQuery(std::function<bool()> busy) { m_busy = std::move(busy); }

    // Results of interactions (posted 0x403): the navigation's handlers.
    void HandleResult(int command, int event) override;
    // 16103 result: the stored device rectangle becomes the visible extent
    // (the earlier one goes onto the zoom history).
    void ZoomToBox();
    // 16105 result: the stored device point becomes the view centre.
    void RecentreOnPoint();
    // 16104: back to the newest zoom of the history; false when empty.
    bool OnZoomBack();
    // 16106: the whole scene again.
    void OnFit();
    // A view command other than the modes (16103 to 16106, 16921).
    void OnNavigationCommand(UINT command);

    // Named numbers of the mapping.
    static constexpr int kModelScale = 1000;    // logical units per millimetre
    static constexpr int kMarginPercent = 2;    // the geometry set-up's margin
    // Label room: 8 average character widths across (4 a side: the shape
    // label after a product's end, half a character clear of it, takes
    // more than 2 in the usual fonts and was cut off at the frame) and 3
    // text heights.
    static constexpr int kLabelChars = 8;
    static constexpr int kLabelLines = 3;

    // ---- modes 16009 to 16011, printing and copy ----
    CDesignDocument& GetDocument() const { return m_document; }
    // The chart, template and text-table modes (never null).
    CMainViewModes& Modes() { return *m_pModes; }
    // The document's title changed (the header of the text tables, mode 16011, shows its file name).
    void UpdateHeaderFileName(const CString& path) { m_pModes->UpdateHeaderFileName(m_nViewMode, path); }

private:
    bool HasNothingToShow(const SViewMode& mode) const;
    void SetupGeometry();
    CGeo* CurrentGeometry() const;
    void ApplyGeometryMapping(CDC3D& dc, const RECT* printRect);
    void ApplyFramedMapping(CDC3D& dc, int mapMode, const RECT* printRect);

    CDesignDocument& m_document;
    UINT m_nViewMode = ID_MODE_FINISHED_PRODUCT;
    UINT m_nTitleId = IDS_FINISHED_PRODUCT;
    UINT m_nIconId = 10007;
    bool m_bLabelsReserved = true;
    RECT m_rcScene{0, 0, 0, 0};
    CGeo* m_pShownGeometry = nullptr;
    std::function<bool()> m_busy;

    // ---- navigation, pass views and geometry views ----
public:
    // The orientation (axes and angles) of the geometry modes; setting it
    // rebuilds the view rotation.
    const CViewOrientation& GetOrientation() const { return m_orientation; }
    void SetOrientation(const CViewOrientation& orientation);

    // 16921 result: one drag step (pan, zoom or rotate) by the interaction's
    // move delta; event 8 ends the drag.
    void OnDragStep(int event);
    // One rotation step; the view rotation follows.
    void RotateView(int dx, int dy, double step);
    // The point at the window centre becomes the pivot when it is stale.
    void UpdatePivot();
    // Repaints through the back buffer; without the cache the geometry is
    // drawn anew and not recorded.
    void RedrawBuffered(bool useCache);
    // 16102: the perspective picker through the document's dialogs; true
    // when it changed the orientation.
    bool OnPerspective();

    // ---- pass views (16005, 16006) ----
    void SetupPassSections();
    void SetupPassRows();
    void DrawPassSections(CDC* dc, const RECT* printRect = nullptr);
    void DrawPassSectionsLabelled(CDC* dc, const RECT* printRect = nullptr);
    // The printed pages of modes 16005 and 16006: the frame, the printer
    // font (scaled from the screen's to the printer's resolution).
    void PrintPassSections(CDC* dc, const RECT& printRect, int screenDpi);
    void PrintPassRows(CDC* dc, const RECT& printRect, int screenDpi);
    // The printed label of row i: string 12048 for the stock, else the pass
    // number; process mode 1 numbers the first stand's three passes 1a, 1b,
    // 1c.
    static CString PrintedRowLabel(int row, int processMode);
    int GetPassPitch() const { return m_nPassPitch; }
    int GetLabelOffset() const { return m_nLabelOffset; }
    // The row labels of the last 16006 paint, top to bottom.
    const std::vector<CString>& GetDrawnRowLabels() const { return m_drawnRowLabels; }

    // ---- geometry views (16007, 16008, 16012) ----
    void DrawGeometry(CDC* dc, const RECT* printRect = nullptr);
    void DrawSurfaceMarks(CDC3D& dc);
    // Whether the view shows 3D groups of the last generation that the plan
    // no longer follows (it failed its checks since).
    bool ShowsStale3D() const;
    // The not-current notice in red at the top left of the area, broken into
    // lines of the area's width, in the given font (the shared drawing font
    // for the device); nothing unless ShowsStale3D.
    void DrawNotCurrentMark(CDC* dc, const RECT& area, const LOGFONT& font);
    bool HasPolylineCache() const { return m_pPolylineCache != nullptr; }
    // The picking of the mass distribution's outline polygon (16958).
    void StartModelPolygon();
    void OnPickModelPolygon(int event);
    const CVertexArray* GetPickedPoints() const { return m_pPickedPoints.get(); }
    // The picking's X marks and rubber line over the scene.
    void DrawPickOverlay(CDC* dc);
    // A device point in model millimetres (z = 0 before the rotation).
    CVertex DeviceToModel(POINT device);

    static constexpr double kPolygonRadius = 50.0; // mm, corners of the outline polygon
    static constexpr int kPolygonPenPixels = 3;
    static constexpr double kMarkLength = 1.0; // mm, the cross through a mark
    static constexpr int kPickMarkHalf = 5;    // device pixels of a picked point's X
    static constexpr int kPitchMarginPercent = 5;
    static constexpr UINT kStockLabelId = 12048;
    static constexpr int kMaxLabelChars = 79;

private:
    bool IsRotatable() const;
    void ApplyPassRowsMapping(CDC3D& dc, const RECT* printRect);
    // The shared font converted to logical units of the context, created in
    // font; screenDpi/printerDpi scale it for a printer (0: no scaling).
    void CreateLogicalFont(CDC3D& dc, CFont& font, int screenDpi = 0, int printerDpi = 0) const;
    bool ClipToScene(CDC3D& dc, RECT clip);
    void DrawPassRows(CDC3D& dc, bool printed);
    void DrawMassPolygon(CDC3D& dc);

    CViewOrientation m_orientation;
    int m_nPassPitch = 0;
    int m_nLabelOffset = 0;
    std::vector<CString> m_drawnRowLabels;
    std::unique_ptr<CPolyPolyline> m_pPolylineCache;
    bool m_bRecordCache = true;
    std::unique_ptr<CVertexArray> m_pPickedPoints;
    std::vector<CPoint> m_pickMarks;
    CPoint m_ptLastClick{0, 0};
    CPoint m_ptRubberEnd{0, 0};
    int m_nPrinterDpi = 0; // while printing: the printer's pixels per inch
    int m_nScreenDpi = 0;
    std::unique_ptr<CMainViewModes> m_pModes = std::make_unique<CMainViewModes>(*this);
};

} // namespace brontal
