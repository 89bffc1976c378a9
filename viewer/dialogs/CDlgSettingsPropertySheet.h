// The viewer's two property sheets: the settings sheet (pages Image 8070,
// Grafic 8080, Common 8060) and the export-option sheet (pages Common 1402,
// IGES 1443), with caption string 14124. Each page is a panel of the
// language pack (IDD_<number>, class wxPanel) over its logic of
// SettingsDialogLogic.h. A page that refuses to be left keeps the sheet on
// it (tab change, OK and Apply); OK and Apply run every page's OnApply.
#pragma once

#include <memory>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/panel.h>
#include <wx/propdlg.h>

#include "viewer/dialogs/CWxDialogControls.h"
#include "viewer/dialogs/SettingsDialogLogic.h"

class CProfile;

namespace qap {

class CViewerPropertyPage : public wxPanel {
public:
    CViewerPropertyPage(wxWindow* parent, wxTopLevelWindow* sheet, UINT templateId);
    bool IsLoaded() const { return m_bLoaded; }
    UINT GetTemplateId() const { return m_nTemplateId; }
    brontal::IDialogControls& Controls() { return m_controls; }
    void SetLogic(CPageLogic* logic) { m_pLogic = logic; }
    CPageLogic* GetLogic() const { return m_pLogic; }

private:
    UINT m_nTemplateId;
    bool m_bLoaded = false;
    CWxDialogControls m_controls;
    CPageLogic* m_pLogic = nullptr;
};

class CViewerPropertySheet : public wxPropertySheetDialog {
public:
    CViewerPropertySheet(wxWindow* parent, UINT captionId);
    ~CViewerPropertySheet() override;

    // Fills every page once and lays the sheet out; false when a page is
    // missing from the pack.
    bool Prepare();
    int Run();
    // The page shown, and a page by its template number.
    CViewerPropertyPage* GetActivePage() const;
    CViewerPropertyPage* FindPage(UINT templateId) const;
    // Brings a page to the front as a tab click does; false when the page
    // shown refused to be left.
    bool SetActivePage(UINT templateId);
    // The buttons.
    void PressOK();
    void PressApply();
    void PressCancel();

protected:
    CViewerPropertyPage* AddPage(UINT templateId, const char* title);
    std::vector<CViewerPropertyPage*> m_pages;

private:
    bool LeaveActivePage();
    void ApplyAll();
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    bool m_bPrepared = false;
    bool m_bPrepareResult = false;
    bool m_bSwitching = false;
};

class CDlgSettingsPropertySheet : public CViewerPropertySheet {
public:
    CDlgSettingsPropertySheet(wxWindow* parent, CProfile& profile);
    // The copy that the pages edit; the caller sets it before and reads it
    // after the sheet.
    CGlobalSettings m_settings;
    // Whether a page reported a change (Image values, Grafic buffers,
    // Common unit).
    bool IsChanged() const;

    std::unique_ptr<CSettingsImageLogic> m_pImage;
    std::unique_ptr<CSettingsGraficLogic> m_pGrafic;
    std::unique_ptr<CSettingsCommonLogic> m_pCommon;
};

class CDlgOptionExportPropertySheet : public CViewerPropertySheet {
public:
    explicit CDlgOptionExportPropertySheet(wxWindow* parent);
    CGlobalSettings m_settings;
    bool m_bModified = false;

    std::unique_ptr<CExportCommonLogic> m_pCommon;
    std::unique_ptr<CExportIgesLogic> m_pIges;
};

} // namespace qap
