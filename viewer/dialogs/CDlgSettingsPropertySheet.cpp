/*
 * Runs tabbed sheets whose pages are panels with a separate logic object each. A derived
 * constructor adds its pages and attaches their logic; Prepare then fills them before the sheet is
 * used. Leaving a page goes through LeaveActivePage, whether by tab, by SetActivePage, by OK or by
 * Apply, and a page coming to the front gets OnSetActive. The derived sheet owns the logic, the
 * book owns the page windows.
 */
#include "viewer/dialogs/CDlgSettingsPropertySheet.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "appshell/DialogEnd.h"
#include "platform/StringTable.h"
#include "viewer/dialogs/DialogHost.h"

namespace qap {

// ---- CViewerPropertyPage ----

CViewerPropertyPage::CViewerPropertyPage(wxWindow* parent, wxTopLevelWindow* sheet, UINT templateId)
    : m_nTemplateId(templateId), m_controls(this, sheet)
{
    m_bLoaded = wxXmlResource::Get()->LoadPanel(this, parent, wxString::Format("IDD_%u", templateId));
    // The panel still becomes a real window when its layout is missing, so that the book can take
    // it as a page; Prepare later reports the failure.
    if (!m_bLoaded)
        Create(parent, wxID_ANY);
}

// ---- CViewerPropertySheet ----

CViewerPropertySheet::CViewerPropertySheet(wxWindow* parent, UINT captionId)
{
    Create(parent, wxID_ANY, ToWx(AfxLoadString(captionId)));
    CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressApply(); }, wxID_APPLY);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CViewerPropertySheet::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CViewerPropertySheet::OnPageChanged, this);
}

CViewerPropertySheet::~CViewerPropertySheet()
{
    // The pages' logic goes with the derived sheet: no event reaches it now.
    GetBookCtrl()->Unbind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CViewerPropertySheet::OnPageChanging, this);
    GetBookCtrl()->Unbind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CViewerPropertySheet::OnPageChanged, this);
}

CViewerPropertyPage* CViewerPropertySheet::AddPage(UINT templateId, const char* title)
{
    auto* page = new CViewerPropertyPage(GetBookCtrl(), this, templateId);
    GetBookCtrl()->AddPage(page, title);
    // m_pages must keep the book's order, because SetActivePage uses one index for both.
    m_pages.push_back(page);
    return page;
}

bool CViewerPropertySheet::Prepare()
{
    // A second call returns the first answer without filling the pages again, which could
    // overwrite what has been typed.
    if (m_bPrepared)
        return m_bPrepareResult;
    m_bPrepared = true;
    m_bPrepareResult = true;
    for (CViewerPropertyPage* page : m_pages) {
        // A missing layout does not stop the loop: the other pages are still filled, but the sheet
        // reports false.
        if (!page->IsLoaded())
            m_bPrepareResult = false;
        else if (page->GetLogic())
            page->GetLogic()->OnInitDialog();
    }
    // No tab change announces the first page, so its OnSetActive is called here, after the pages
    // are filled.
    if (CViewerPropertyPage* active = GetActivePage(); active && active->GetLogic())
        active->GetLogic()->OnSetActive();
    LayoutDialog();
    return m_bPrepareResult;
}

int CViewerPropertySheet::Run()
{
    return GetDialogHost().runModal(*this, [this] { return Prepare(); });
}

CViewerPropertyPage* CViewerPropertySheet::GetActivePage() const
{
    return dynamic_cast<CViewerPropertyPage*>(GetBookCtrl()->GetCurrentPage());
}

CViewerPropertyPage* CViewerPropertySheet::FindPage(UINT templateId) const
{
    for (CViewerPropertyPage* page : m_pages)
        if (page->GetTemplateId() == templateId)
            return page;
    return nullptr;
}

bool CViewerPropertySheet::LeaveActivePage()
{
    CViewerPropertyPage* page = GetActivePage();
    // A page without logic can always be left.
    return !page || !page->GetLogic() || page->GetLogic()->OnKillActive();
}

bool CViewerPropertySheet::SetActivePage(UINT templateId)
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->GetTemplateId() != templateId)
            continue;
        // The page already shown is neither asked to leave nor activated again.
        if (GetBookCtrl()->GetSelection() == int(i))
            return true;
        if (!LeaveActivePage())
            return false;
        // The page has already agreed to be left and OnSetActive follows below, so the flag mutes
        // both event handlers; an event from the book would otherwise repeat these calls.
        m_bSwitching = true;
        GetBookCtrl()->ChangeSelection(i);
        m_bSwitching = false;
        if (m_pages[i]->GetLogic())
            m_pages[i]->GetLogic()->OnSetActive();
        return true;
    }
    return false;
}

void CViewerPropertySheet::OnPageChanging(wxBookCtrlEvent& event)
{
    if (!m_bSwitching && !LeaveActivePage())
        event.Veto();
}

void CViewerPropertySheet::OnPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    if (m_bSwitching)
        return;
    if (CViewerPropertyPage* page = GetActivePage(); page && page->GetLogic())
        page->GetLogic()->OnSetActive();
}

void CViewerPropertySheet::ApplyAll()
{
    // Runs over all pages, not just the one shown, and clears each modified mark only after that
    // page's OnApply.
    for (CViewerPropertyPage* page : m_pages) {
        if (CPageLogic* logic = page->GetLogic()) {
            logic->OnApply();
            logic->ClearPageModified();
        }
    }
}

void CViewerPropertySheet::PressOK()
{
    if (!LeaveActivePage())
        return;
    ApplyAll();
    brontal::EndDialogModalOrNot(*this, wxID_OK);
}

void CViewerPropertySheet::PressApply()
{
    if (!LeaveActivePage())
        return;
    ApplyAll();
}

void CViewerPropertySheet::PressCancel()
{
    // Cancel asks no page for leave, so invalid input cannot hold the sheet open.
    for (CViewerPropertyPage* page : m_pages)
        if (CPageLogic* logic = page->GetLogic())
            logic->OnCancel();
    brontal::EndDialogModalOrNot(*this, 0);
}

// ---- the two sheets ----

CDlgSettingsPropertySheet::CDlgSettingsPropertySheet(wxWindow* parent, CProfile& profile)
    : CViewerPropertySheet(parent, IDS_SETTINGS_CAPTION)
{
    CViewerPropertyPage* image = AddPage(IDD_SETTINGS_IMAGE, "Image");
    CViewerPropertyPage* grafic = AddPage(IDD_SETTINGS_GRAFIC, "Grafic");
    CViewerPropertyPage* common = AddPage(IDD_SETTINGS_COMMON, "Common");
    // Each logic needs its page's controls, so the pages come first. The pages keep plain
    // pointers; the unique_ptr members own the logic.
    m_pImage = std::make_unique<CSettingsImageLogic>(image->Controls(), m_settings);
    m_pGrafic = std::make_unique<CSettingsGraficLogic>(grafic->Controls(), profile);
    m_pCommon = std::make_unique<CSettingsCommonLogic>(common->Controls(), m_settings);
    image->SetLogic(m_pImage.get());
    grafic->SetLogic(m_pGrafic.get());
    common->SetLogic(m_pCommon.get());
    // wxEVT_CHOICE travels up from the control to its parents, so binding at the page suffices.
    common->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_pCommon->OnSelectionChanged(); }, IDC_UNITS);
}

bool CDlgSettingsPropertySheet::IsChanged() const
{
    return m_pImage->m_bChanged || m_pGrafic->m_bBufferChanged || m_pCommon->m_bChanged;
}

CDlgOptionExportPropertySheet::CDlgOptionExportPropertySheet(wxWindow* parent)
    : CViewerPropertySheet(parent, IDS_SETTINGS_CAPTION)
{
    CViewerPropertyPage* common = AddPage(IDD_EXPORT_COMMON, "Common");
    CViewerPropertyPage* iges = AddPage(IDD_EXPORT_IGES, "IGES");
    // Both pages get the same settings object and the same m_bModified.
    m_pCommon = std::make_unique<CExportCommonLogic>(common->Controls(), m_settings, m_bModified);
    m_pIges = std::make_unique<CExportIgesLogic>(iges->Controls(), m_settings, m_bModified);
    common->SetLogic(m_pCommon.get());
    iges->SetLogic(m_pIges.get());
}

} // namespace qap
