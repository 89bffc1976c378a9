// The viewer's document manager: four recent files, kept in the profile as
// the common CRecentFileList describes (each change written at once).
#pragma once

#include <wx/docview.h>

namespace qap {

class CQapDocManager : public wxDocManager {
public:
    CQapDocManager();

    // Shows the stored list (at start).
    void LoadRecentFiles();

    // The open dialog starts where documents were last chosen, which the
    // chosen file's folder then becomes.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long flags,
                                      bool save = false) override;

    wxFileHistory* OnCreateFileHistory() override;
    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(size_t i) override;

private:
    void ShowRecentFiles(const std::vector<std::string>& files);
};

} // namespace qap
