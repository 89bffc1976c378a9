/*
 * Keeps the bitmap dialog's width and height in step by asking the logic to refit one side when
 * the other loses focus.
 */
#include "viewer/dialogs/CDlgGridSnap.h"

namespace qap {

CDlgBitmapExport::CDlgBitmapExport(wxWindow* parent) : CViewerPackDialog(parent, IDD_BITMAP_SIZE), m_logic(m_controls)
{
    if (!IsLoaded())
        return;
    if (wxWindow* width = FindWindow(IDC_BITMAP_WIDTH))
        width->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            // Skip lets the text control do its own focus handling too.
            event.Skip();
            m_logic.FitHeightToWidth();
        });
    if (wxWindow* height = FindWindow(IDC_BITMAP_HEIGHT))
        height->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            m_logic.FitWidthToHeight();
        });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_logic.FitHeightToWidth(); }, IDC_KEEP_PROPORTIONS);
}

void CDlgBitmapExport::OnOK()
{
    int result = 0;
    // Any non-zero result ends the dialog with wxID_OK, whatever its value.
    if (m_logic.OnOK(result))
        EndDialog(result ? wxID_OK : 0);
}

} // namespace qap
