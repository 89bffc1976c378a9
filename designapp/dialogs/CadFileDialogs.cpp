/*
 * Runs the file dialogs for CAD import, 3D export and drawing-sheet export, which share one
 * pattern. Each loads its filter and title, starts in a folder found from the profile and the
 * document's path, and runs modally. On OK it remembers the folder and then fills the caller's
 * output arguments. On any other answer it returns false, with both the profile and the output
 * arguments left as they were. The export dialog also carries a hook whose button edits a private
 * copy of the options.
 */
#include "designapp/dialogs/CadFileDialogs.h"

#include "appshell/CFileDialogExt.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <algorithm>

namespace brontal {

CString CadImportFolder(const CString& documentPath, CProfile& profile)
{
    return FileDialogFolder(profile, CAD_PROFILE_DIRECTORY, documentPath);
}

// The profile counts formats from 1 and the dialog counts filters from 0. A missing entry reads as
// 1 and gives filter 0; a stored 3 gives 2; a stored 9 is limited to 4 and gives 3, so a damaged
// entry cannot select a filter that does not exist.
int CadImportFilterIndex(CProfile& profile)
{
    const int format = int(profile.GetProfileInt(CAD_PROFILE_SECTION, CAD_PROFILE_FORMAT, 1));
    return std::clamp(format, 1, CAD_FORMAT_COUNT) - 1;
}

void RememberCadImport(CProfile& profile, const CString& path, int filterIndex)
{
    RememberFileDialogFolder(profile, CAD_PROFILE_DIRECTORY, path);
    // The inverse of CadImportFilterIndex: filter 2 is stored as 3 and read back as 2.
    profile.WriteProfileInt(CAD_PROFILE_SECTION, CAD_PROFILE_FORMAT, filterIndex + 1);
}

void CExportOptionsHook::AddCustomControls(wxFileDialogCustomize& customizer)
{
    wxFileDialogButton* button = customizer.AddButton(PackText(IDS_EXPORT_OPTIONS_BUTTON));
    // The handler captures this hook, so the hook has to live as long as the file dialog can send
    // the button's event.
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOptionsButton(); });
}

void CExportOptionsHook::OnOptionsButton()
{
    // The sheet starts from the hook's current options, so a second press shows what an earlier OK
    // accepted. Any other answer drops the sheet's changes and keeps those earlier ones.
    CDlgExportOption sheet(m_parent, m_options);
    if (m_runSheet(sheet) == IDOK)
        m_options = sheet.GetOptions();
}

bool ShowCadImportDialog(wxWindow* parent, const CString& documentPath, SCadFileChoice& choice)
{
    CProfile& profile = AfxGetProfile();
    const CString filter = AfxLoadString(IDS_CAD_FILTER);
    CFileDialogExt dialog(true, wxFD_FILE_MUST_EXIST, filter, parent);
    dialog.SetMessage(PackText(IDS_IMPORT_TITLE));
    dialog.SetDirectory(ToWx(CadImportFolder(documentPath, profile)));
    // The filter starts at the format of the last import; the export dialog below sets no filter
    // and remembers none.
    dialog.SetFilterIndex(CadImportFilterIndex(profile));
    if (dialog.DoModal() != wxID_OK)
        return false;
    // Saved after OK alone, so a cancelled dialog changes neither the remembered folder nor the
    // format.
    RememberCadImport(profile, dialog.GetPathName(), dialog.GetFilterIndex());
    choice.path = dialog.GetPathName();
    choice.type = dialog.GetFileType();
    return true;
}

bool ShowCadExportDialog(wxWindow* parent, const CString& documentPath, const CDocOptions& options,
                         SCadFileChoice& choice, CDocOptions& chosenOptions)
{
    const CString filter = AfxLoadString(IDS_CAD_FILTER);
    CFileDialogExt dialog(false, wxFD_OVERWRITE_PROMPT, filter, parent);
    dialog.SetMessage(PackText(IDS_EXPORT_TITLE));
    CProfile& profile = AfxGetProfile();
    dialog.SetDirectory(ToWx(FileDialogFolder(profile, EXPORT_PROFILE_DIRECTORY, documentPath)));
    // The hook copies the options and must stay alive until DoModal returns, since the dialog
    // calls it while it is shown. It has to be attached before DoModal for the button to appear.
    CExportOptionsHook hook(parent, options);
    dialog.SetCustomizeHook(hook);
    if (dialog.DoModal() != wxID_OK)
        return false;
    // Exports have a folder key of their own, so an export does not move the folder in which the
    // next import starts.
    RememberFileDialogFolder(profile, EXPORT_PROFILE_DIRECTORY, dialog.GetPathName());
    choice.path = dialog.GetPathName();
    choice.type = dialog.GetFileType();
    // Taken from the hook only now, after OK. Options accepted in the sheet are lost if the file
    // dialog itself is then cancelled.
    chosenOptions = hook.GetOptions();
    return true;
}

// The same course as the 3D export but without options or a file type: the caller gets just the
// path. The folder is remembered under the key for sheets.
bool ShowSheetExportDialog(wxWindow* parent, const CString& documentPath, CString& path)
{
    const CString filter = AfxLoadString(IDS_SHEET_SAVE_FILTER);
    CFileDialogExt dialog(false, wxFD_OVERWRITE_PROMPT, filter, parent);
    dialog.SetMessage(PackText(IDS_SHEET_SAVE_TITLE));
    CProfile& profile = AfxGetProfile();
    dialog.SetDirectory(ToWx(FileDialogFolder(profile, SHEET_PROFILE_DIRECTORY, documentPath)));
    if (dialog.DoModal() != wxID_OK)
        return false;
    RememberFileDialogFolder(profile, SHEET_PROFILE_DIRECTORY, dialog.GetPathName());
    path = dialog.GetPathName();
    return true;
}

} // namespace brontal
