// The design program's document manager: six recent files, kept in the
// profile as CRecentFileList describes (each change written at once, merged
// with the stored list), shown with their full paths, and a greyed "Recent
// File" placeholder in each recent-file menu while the list is empty.
#pragma once

#include "appshell/CommandIds.h"

#include <wx/docview.h>

#include <string>
#include <vector>

namespace brontal {

class CBrontalDocManager : public wxDocManager {
public:
    enum : unsigned {
        kRecentFiles = 6,
        ID_FILE_MRU_PLACEHOLDER = brontal::ID_FILE_MRU_FILE1, // the menus' "Recent File" item
    };

    CBrontalDocManager();

    // Shows the stored list (at start).
    void LoadRecentFiles();

    // The open dialog starts where project files were last chosen
    // (FileDialogFolder), which the chosen file's folder then becomes.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long flags,
                                      bool save = false) override;

    wxFileHistory* OnCreateFileHistory() override;
    void AddFileToHistory(const wxString& file) override;
    void RemoveFileFromHistory(size_t i) override;
    void FileHistoryAddFilesToMenu(wxMenu* menu) override;

    // The print preview fits the screen that shows the main window.
    wxPreviewFrame* CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent,
                                       const wxString& title) override;
    // Its size and place in this screen area: nine tenths of its height, as
    // wide as a portrait page needs, centred on the parent's rectangle and
    // kept inside the area.
    static wxRect PreviewFrameRect(const wxRect& screenArea, const wxRect& parent);

    // The print data that the print dialog and the preview start with: the
    // paper and orientation of the drawing layout when the view prints the
    // drawing sheets, else the last choice of the print dialog.
    wxPrintData StartPrintData(wxView* view) const;
    // Reads the last choice from the settings (at start); keeps a new one
    // there.
    void LoadPrintChoice();
    void KeepPrintChoice(const wxPrintData& data);

private:
    // File > Print and Print Preview of the current view, starting with
    // StartPrintData; a print keeps the dialog's choice.
    void OnPrintView(wxCommandEvent& event);
    void OnPreviewView(wxCommandEvent& event);

    // Replaces the shown list by this one, most recent first.
    void ShowRecentFiles(const std::vector<std::string>& files);
    void ShowPlaceholder(wxMenu* menu);

    wxString m_placeholderLabel;
};

} // namespace brontal
