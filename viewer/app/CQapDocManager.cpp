#include "viewer/app/CQapDocManager.h"

#include "appshell/CFileDialogExt.h"
#include "appshell/CRecentFileList.h"
#include "appshell/FileDialogFolder.h"
#include "viewer/app/QapStartup.h"

#include "platform/Profile.h"

#include <wx/filehistory.h>
#include <wx/filename.h>

namespace qap {

CQapDocManager::CQapDocManager() : wxDocManager(0, false)
{
    Initialize();
}

wxDocTemplate* CQapDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path,
                                                  long flags, bool save)
{
    return brontal::CFileDialogExt::SelectDocumentPath(*this, brontal::PROJECT_PROFILE_DIRECTORY, templates,
                                                       noTemplates, path, flags, save);
}

wxFileHistory* CQapDocManager::OnCreateFileHistory()
{
    auto* history = new wxFileHistory(kRecentFileCount);
    history->SetMenuPathStyle(wxFH_PATH_SHOW_ALWAYS);
    return history;
}

void CQapDocManager::LoadRecentFiles()
{
    ShowRecentFiles(brontal::CRecentFileList::Read(AfxGetProfile(), kRecentFileCount));
}

void CQapDocManager::AddFileToHistory(const wxString& file)
{
    wxFileName name(file);
    name.MakeAbsolute();
    ShowRecentFiles(
        brontal::CRecentFileList::Add(AfxGetProfile(), name.GetFullPath().utf8_string(), kRecentFileCount));
}

void CQapDocManager::RemoveFileFromHistory(size_t i)
{
    wxFileHistory* history = GetFileHistory();
    if (!history || i >= history->GetCount())
        return;
    const std::string path = history->GetHistoryFile(i).utf8_string();
    ShowRecentFiles(brontal::CRecentFileList::Remove(AfxGetProfile(), path, kRecentFileCount));
}

void CQapDocManager::ShowRecentFiles(const std::vector<std::string>& files)
{
    wxFileHistory* history = GetFileHistory();
    if (!history)
        return;
    while (history->GetCount() > 0)
        history->RemoveFileFromHistory(0);
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        history->AddFileToHistory(wxString::FromUTF8(*it));
}

} // namespace qap
