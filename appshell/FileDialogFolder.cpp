/*
 * Picks the starting folder of a file dialog from the document's path, the profile or the working
 * directory, in that order, and stores the folder of a chosen path.
 */
#include "appshell/FileDialogFolder.h"

#include "platform/Profile.h"

#include <wx/filefn.h>

namespace brontal {

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString FileDialogFolder(CProfile& profile, const char* key, const CString& documentPath)
{
    CString folder = FolderOf(documentPath);
    if (folder.IsEmpty())
        folder = profile.GetProfileString(FILE_DIALOG_PROFILE_SECTION, key);
    if (folder.IsEmpty())
        folder = CString(wxGetCwd().utf8_string().c_str());
    return folder;
}

void RememberFileDialogFolder(CProfile& profile, const char* key, const CString& path)
{
    const CString folder = FolderOf(path);
    // A bare file name has no folder and must not overwrite the remembered one with nothing.
    if (!folder.IsEmpty())
        profile.WriteProfileString(FILE_DIALOG_PROFILE_SECTION, key, folder);
}

} // namespace brontal
