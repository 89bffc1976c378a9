/*
 * Edits a polygon as a list of points, with a second dialog for the coordinates of one point.
 * Buttons, and a double click in the list, become commands to the logic object. The logic reaches
 * back through two callbacks set in the constructor, one running the point dialog and one asking
 * for a CAD file. The polygon window ends with IDOK only when the logic answers so, and with 0 on
 * cancel.
 */
#include "designapp/dialogs/CDlgPolygon.h"

#include "designapp/dialogs/CadFileDialogs.h"

#include "designapp/dialogs/CDlgMasEdit.h"
#include "designapp/dialogs/MassSettingsLogic.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/DialogEnd.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/settings.h>

namespace brontal {

namespace {

// The list shows at least this many rows.
constexpr int kPolygonListRows = 20;

} // namespace

// The class declares m_controls before m_logic, so the adapter is built when the logic receives
// it; the two fields must keep that order.
CDlgPolygon::CDlgPolygon(wxWindow* parent, CVertexArray& points)
    : CPackDialog(parent, IDD_MASS_POLYGON), m_controls(*this), m_logic(m_controls, points)
{
    for (int id : {IDC_POLYGON_CHANGE, IDC_POLYGON_APPEND, IDC_POLYGON_INSERT, IDC_POLYGON_DELETE,
                   IDC_POLYGON_REVERSE, IDC_POLYGON_PICK, IDC_POLYGON_IMPORT})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressButton(id); }, id);
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { PressButton(IDC_POLYGON_CHANGE); }, IDC_POLYGON_LIST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
    // Both callbacks capture the dialog, which works because the logic is its member and dies with
    // it.
    m_logic.m_runCoordinate = [this](int number, CVertex& point) {
        CDlgKoordinate dialog(this, number, point);
        return dialog.DoModal();
    };
    m_logic.m_chooseCadFile = [this](CString& path, int& type) {
        CFileDialogExt dialog(true, wxFD_FILE_MUST_EXIST, AfxLoadString(IDS_POLYGON_IMPORT_FILTER), this);
        dialog.SetTitle(wxString::FromUTF8(AfxLoadString(IDS_IMPORT_TITLE).GetString()));
        // On cancel, path and type keep the values the logic passed in.
        if (dialog.DoModal() != wxID_OK)
            return false;
        path = dialog.GetPathName();
        type = dialog.GetFileType();
        return true;
    };
}

bool CDlgPolygon::OnInitDialog()
{
    // The font has to be set first, because the sizes below are measured with it.
    UseFixedFont(*this, {IDC_POLYGON_LIST, IDC_POLYGON_HEADING});
    if (auto* list = GetItem<wxListBox>(IDC_POLYGON_LIST)) {
        const wxWindow* heading = FindWindow(IDC_POLYGON_HEADING);
        // Wide enough for the heading, a scroll bar and one spare character. If these measure 300,
        // 17 and 8 pixels, the list gets at least 325; with characters 16 high, its 20 rows need
        // 320.
        const int width = (heading ? heading->GetTextExtent(heading->GetLabel()).GetWidth() : 0)
                          + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + list->GetCharWidth();
        list->SetMinSize(wxSize(width, kPolygonListRows * list->GetCharHeight()));
    }
    m_logic.Init();
    // Fit relies on the list's minimum size, and centring relies on the size that Fit leaves.
    Fit();
    CentreOnScreen();
    return true;
}

void CDlgPolygon::PressButton(int id)
{
    // A command can end the dialog as well as OK can, which is how a request to pick in the view
    // closes it.
    if (m_logic.Command(id) == IDOK)
        EndDialogModalOrNot(*this, IDOK);
}

void CDlgPolygon::PressOK()
{
    if (m_logic.OK() == IDOK)
        EndDialogModalOrNot(*this, IDOK);
}

void CDlgPolygon::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

// ---------------------------------------------------------------- point

CDlgKoordinate::CDlgKoordinate(wxWindow* parent, int number, CVertex& point)
    : CPackDialog(parent, IDD_MASS_COORDINATE), m_controls(*this), m_logic(m_controls, number, point)
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgKoordinate::OnInitDialog()
{
    SetTitle(wxString::FromUTF8(m_logic.GetTitle().GetString()));
    m_logic.Init();
    CentreOnParent();
    return true;
}

void CDlgKoordinate::PressOK()
{
    const int result = m_logic.OK();
    // Any result but MASS_STAY_OPEN ends the dialog and goes back through m_runCoordinate to the
    // polygon logic.
    if (result != MASS_STAY_OPEN)
        EndDialogModalOrNot(*this, result);
}

void CDlgKoordinate::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

} // namespace brontal
