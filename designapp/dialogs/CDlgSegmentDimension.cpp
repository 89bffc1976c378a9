/*
 * Builds a sheet of five pages that work on one copy of the roll dimensions, held in m_record, so
 * the caller's record stays untouched until it fetches the result. Page edits and the profile
 * dialog lead to the same pair of members, the record and the modified flag. The profile button
 * leaves the active page, runs the dialog on a further copy, and brings the page back once that
 * copy has been taken over.
 */
#include "designapp/dialogs/CDlgSegmentDimension.h"

#include "designapp/dialogs/ExportOptionLogic.h"

namespace brontal {

CDlgSegmentDimension::CDlgSegmentDimension(wxWindow* parent, const CWalzenabmessung& record)
    : CPackSheet(parent, IDS_SEGMENT_CAPTION), m_record(record)
{
    // The order of the ids fixes the page numbers, so it has to match the PAGE_ enumerators in the
    // header: IDD_SEGMENT_BREITE comes third and is PAGE_BREITE, 2.
    for (UINT id : {IDD_SEGMENT_COMMON, IDD_SEGMENT_GRAVUR, IDD_SEGMENT_BREITE, IDD_SEGMENT_UMFANG,
                    IDD_SEGMENT_FRAESEN}) {
        CSheetPage& page = AddPage(id, 0);
        // The five logics get the same record and the same flag, so IsModified and GetRecord
        // answer for the sheet as a whole and not for one page.
        page.SetLogic(std::make_unique<CSegmentPageLogic>(page.Controls(), id, m_record, m_bModified));
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnProfileButton(); }, IDC_PROFILE_BUTTON);
}

void CDlgSegmentDimension::OnInitSheet()
{
    // The button has to exist before the row is placed, because PlaceRow positions controls that
    // are already there.
    CreateRowButton(IDC_PROFILE_BUTTON, IDS_PROFILE_BUTTON);
    const wxSize b = ButtonSize();
    PlaceRow(SpacedButtonRow(GetClientSize().x, b.x, b.y));
}

void CDlgSegmentDimension::OnProfileButton()
{
    CSheetPage* page = GetActivePage();
    // The page is left before the record is copied below, so the dialog starts from the record as
    // it stands after the page has been deactivated.
    if (page)
        page->Deactivate();
    CDlgProfil dialog(this, PROFILE_KIND_ROLL_DIMENSIONS, m_profileDatabasePath);
    // This assignment gives the dialog its own copy; m_record keeps its values while the dialog
    // runs.
    dialog.WorkingRollDimensions() = m_record;
    const int result = m_runProfileDialog(dialog);
    // The decision needs both the dialog's result and whether Apply was used. When the record was
    // taken over, the page is activated again so that it works with the new values.
    if (TakeOverRollDimensions(m_record, dialog.WorkingRollDimensions(), result, dialog.IsApplied())) {
        m_bModified = true;
        if (page)
            page->Activate();
    }
}

} // namespace brontal
