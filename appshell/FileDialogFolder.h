// The folder memory of the file dialogs of both programs: each kind of
// file (documents, exports, drawing sheets, imports) opens in the folder
// of the current document, else in the folder last chosen for that kind,
// kept in the profile section FILE_DIALOG_PROFILE_SECTION under the kind's
// key.
#pragma once

#include "platform/CString.h"

class CProfile;

namespace brontal {

inline constexpr const char* FILE_DIALOG_PROFILE_SECTION = "Settings";
// The key of the programs' own documents (Open and Save As).
inline constexpr const char* PROJECT_PROFILE_DIRECTORY = "Project Directory";

// The folder of a path, up to and including its last separator; empty
// when it has none.
CString FolderOf(const CString& path);
// The first folder of a file dialog for the kind of file (a key): the
// document's folder, else the folder last used for that kind, else the
// current folder.
CString FileDialogFolder(CProfile& profile, const char* key, const CString& documentPath);
// Remembers the folder of the path chosen in a file dialog of that kind.
void RememberFileDialogFolder(CProfile& profile, const char* key, const CString& path);

} // namespace brontal
