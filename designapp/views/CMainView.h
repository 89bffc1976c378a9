// The main view's logic, window-free: the eight view modes with their
// titles, frame icons and empty-view notices, the command state, the paint
// dispatch, the display context's mappings and the scene set-up. The
// toolkit view (CBrontalView) forwards its events here and draws through a
// device context adapter; tests drive it with a fake platform and the
// recording device context.
#pragma once

#include "designapp/views/CViewCAD.h"
#include "designapp/views/CMainViewModes.h"

#include "geometry/display/CDC3D.h"
#include "platform/Types.h"

#include <functional>
#include <memory>
#include <optional>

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
    enum : UINT { MODE_FIRST = 16005, MODE_LAST = 16012 };

    CMainView(IViewPlatform& platform, CDesignDocument& document);

    // A mode command: false when the mode is already current (nothing
    // happens). Otherwise the mode, title and icon change, the scene is set
    // up, and the notice (if the mode has nothing to show) is returned in
    // notice.
    bool SelectMode(UINT command, std::optional<SEmptyViewNotice>& notice);
    UINT GetViewMode() const { return m_nViewMode; }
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
    static constexpr int kLabelChars = 4;       // label room: average character widths
    static constexpr int kLabelLines = 3;       // label room: text heights

    // ---- modes 16009 to 16011, printing and copy ----
    CDesignDocument& GetDocument() const { return m_document; }
    // The chart, template and text-table modes (never null).
    CMainViewModes& Modes() { return *m_pModes; }
    // The document's title changed (Part of the header table in 16011).
    void UpdateHeaderFileName(const CString& path) { m_pModes->UpdateHeaderFileName(m_nViewMode, path); }

private:
    bool HasNothingToShow(const SViewMode& mode) const;
    void SetupGeometry();
    CGeo* CurrentGeometry() const;
    void ApplyGeometryMapping(CDC3D& dc, const RECT* printRect);
    void ApplyFramedMapping(CDC3D& dc, int mapMode, const RECT* printRect);

    CDesignDocument& m_document;
    UINT m_nViewMode = MODE_FIRST;
    UINT m_nTitleId = 12233;
    UINT m_nIconId = 10007;
    bool m_bLabelsReserved = true;
    RECT m_rcScene{0, 0, 0, 0};
    CGeo* m_pShownGeometry = nullptr;
    std::function<bool()> m_busy;
    std::unique_ptr<CMainViewModes> m_pModes = std::make_unique<CMainViewModes>(*this);
};

} // namespace brontal
