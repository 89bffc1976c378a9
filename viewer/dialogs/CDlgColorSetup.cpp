/*
 * Wires the colour dialogs' buttons and lists to their logic objects, which decide what happens,
 * and supplies those objects with the windows they need. The scheme dialog hands its logic a
 * callback that runs the item dialog; the item dialog hands over callbacks for the colour choice,
 * the light dialog and the preview. Edited values come back through reference parameters.
 */
#include "viewer/dialogs/CDlgColorSetup.h"

#include <algorithm>

#include <wx/listbox.h>
#include <wx/sizer.h>

#include "appshell/CColorBox.h"
#include "viewer/dialogs/DialogHost.h"

namespace qap {

namespace {
// Room beside the longest item name of the colour list: the list's border
// and padding and a vertical scroll bar (pixels).
constexpr int kItemListTextMargin = 40;
} // namespace

// ---- CDlgColorSetup ----

CDlgColorSetup::CDlgColorSetup(wxWindow* parent, CColorConfig* config)
    : CViewerPackDialog(parent, IDD_COLOR_SETUP),
      m_logic(m_controls, config, [this, config](int mode, CString& name) {
          CDlgItemColor item(this, mode, name, config);
          const int result = item.Run();
          // The name goes back to the list logic whatever the result, a cancelled run included.
          name = item.m_logic.GetName();
          return result;
      })
{
    if (!IsLoaded())
        return;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnEdit(); }, IDC_EDIT_SCHEME);
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { m_logic.OnEdit(); }, IDC_SCHEME_LIST);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_logic.OnSchemeSelected(); }, IDC_SCHEME_LIST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnCopy(); }, IDC_COPY_SCHEME);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnDelete(); }, IDC_DELETE_SCHEME);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnNew(); }, IDC_NEW_SCHEME);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_logic.OnScreenDefaultChanged(); }, IDC_SCREEN_DEFAULT);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_logic.OnPrinterDefaultChanged(); }, IDC_PRINTER_DEFAULT);
}

// ---- CDlgItemColor ----

CDlgItemColor::CDlgItemColor(wxWindow* parent, int mode, const CString& name, CColorConfig* config)
    : CViewerPackDialog(parent, IDD_ITEM_COLOR), m_logic(m_controls, mode, name, config, MakeServices())
{
    if (!IsLoaded())
        return;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnChooseColor(); }, IDC_CHOOSE_COLOR);
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { m_logic.OnChooseColor(); }, IDC_ITEM_LIST);
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_logic.OnItemSelected(); }, IDC_ITEM_LIST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnLights(); }, IDC_LIGHTS);
}

// Runs while m_logic is being constructed, before m_pPreview gets its initial null. The body
// therefore only captures this; members are read when a callback is called.
CItemColorLogic::Services CDlgItemColor::MakeServices()
{
    CItemColorLogic::Services services;
    services.chooseColor = [this](COLORREF& colour) {
        COLORREF custom[kCustomColorCount];
        LoadCustomColors(custom);
        if (!GetDialogHost().chooseColor(this, colour, custom))
            return false;
        // Custom colours are stored only after an accepted choice; a cancelled one leaves the
        // saved set as it was.
        SaveCustomColors(custom);
        return true;
    };
    services.editLights = [this](BYTE& model, BYTE& lights) {
        CDlgLightSetup dialog(this);
        dialog.m_logic.m_nLightModel = model;
        dialog.m_logic.m_byLights = lights;
        // A zero end leaves the caller's model and lights untouched.
        if (dialog.Run() == 0)
            return false;
        model = dialog.m_logic.m_nLightModel;
        lights = dialog.m_logic.m_byLights;
        return true;
    };
    services.showPreview = [this](COLORREF colour, bool changed) {
        if (!m_pPreview)
            return;
        // The colour is stored even when no change is reported; only the repaint is spared.
        m_pPreview->m_Color = colour;
        if (changed)
            m_pPreview->Refresh();
    };
    return services;
}

bool CDlgItemColor::OnInitDialog()
{
    // The preview takes the place of the layout's placeholder.
    if (wxWindow* place = FindWindow(IDC_PREVIEW_PLACE)) {
        m_pPreview = new brontal::CColorPreviewWnd(place->GetParent(), IDC_PREVIEW, place->GetPosition(),
                                                   place->GetSize());
        // Replace only takes the placeholder out of the sizer. It remains a child window, hence
        // the Hide below.
        if (wxSizer* sizer = place->GetContainingSizer())
            sizer->Replace(place, m_pPreview);
        place->Hide();
    }
    // Must follow the creation of the preview, because showPreview drops every colour while
    // m_pPreview is null.
    if (!m_logic.OnInitDialog())
        return false;
    // The list as wide as its longest item name, so that none is cut off.
    if (auto* list = dynamic_cast<wxListBox*>(FindWindow(IDC_ITEM_LIST))) {
        int widest = 0;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            widest = std::max(widest, list->GetTextExtent(list->GetString(i)).x);
        const wxSize least = list->GetMinSize();
        // The minimum width only grows: with a longest name of 180 pixels and a minimum of 150 it
        // becomes 220, while a minimum of 300 stays. The minimum height is kept.
        list->SetMinSize(wxSize(std::max(least.x, widest + kItemListTextMargin), least.y));
    }
    return true;
}

void CDlgItemColor::OnOK()
{
    int result = 0;
    // A refusal by the logic keeps the dialog open.
    if (m_logic.OnOK(result))
        EndDialog(result);
}

// ---- CDlgLightSetup ----

CDlgLightSetup::CDlgLightSetup(wxWindow* parent) : CViewerPackDialog(parent, IDD_LIGHT_SETUP), m_logic(m_controls) {}

} // namespace qap
