/*
 * Builds a sheet whose pages share one layout record and one changed flag, and lets the profile
 * dialog replace that record as a whole.
 */
#include "designapp/dialogs/CDlgPropertySheetLayout.h"

#include "designapp/dialogs/ExportOptionLogic.h"

namespace brontal {

CDlgPropertySheetLayout::CDlgPropertySheetLayout(wxWindow* parent, const CDrawingSetting& layout)
    : CPackSheet(parent, IDS_DRAWING_LAYOUT), m_layout(layout)
{
    // The order must match the PAGE_ enum, since IsAnnotationChanged finds its page by that index.
    for (UINT id : {IDD_LAYOUT_PAPIER, IDD_LAYOUT_ELEMENT, IDD_LAYOUT_SCALE, IDD_LAYOUT_ABSTAND, IDD_LAYOUT_LINIEN,
                    IDD_LAYOUT_HATCH, IDD_LAYOUT_RAHMEN, IDD_LAYOUT_ANNOTATION}) {
        CSheetPage& page = AddPage(id, 0);
        page.SetLogic(MakeLayoutPageLogic(id, page.Controls(), m_layout, m_bChanged));
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnProfileButton(); }, IDC_PROFILE_BUTTON);
}

void CDlgPropertySheetLayout::OnInitSheet()
{
    CreateRowButton(IDC_PROFILE_BUTTON, IDS_PROFILE_BUTTON);
    const wxSize b = ButtonSize();
    PlaceRow(SpacedButtonRow(GetClientSize().x, b.x, b.y));
}

void CDlgPropertySheetLayout::OnProfileButton()
{
    CSheetPage* page = GetActivePage();
    // Comes before the copy below, so that whatever the page writes on leaving is included.
    if (page)
        page->Deactivate();
    CDlgProfil dialog(this, PROFILE_KIND_DRAWING_LAYOUT, m_profileDatabasePath);
    dialog.WorkingDrawingLayout() = m_layout;
    const int result = m_runProfileDialog(dialog);
    if (result != 0 && dialog.IsApplied()) {
        m_layout = dialog.WorkingDrawingLayout();
        m_bChanged = true;
        // Activated again so that the page can show the replaced layout.
        if (page)
            page->Activate();
    }
}

} // namespace brontal
