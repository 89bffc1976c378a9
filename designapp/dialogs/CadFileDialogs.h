// The file dialogs of the design document's CAD import (command 16000), 3D
// export (16001) and drawing-sheet export (16817). The import dialog starts
// in the document's folder (else the folder of the last import) with the
// last import's format; the export dialog carries an options button that
// opens the export-option sheet on a copy of the options, which the caller
// takes only when the file dialog ends with OK (and the sheet with OK).
#pragma once

#include "designapp/dialogs/CDlgExportOption.h"

#include "rolldesign/templates/SheetExport.h"

#include "appshell/FileDialogFolder.h"

#include "platform/Profile.h"

#include <wx/filedlgcustomize.h>

#include <functional>

namespace brontal {

enum : UINT {
    IDS_IMPORT_TITLE = 12157,
    IDS_EXPORT_TITLE = 12158,
    IDS_CAD_FILTER = 12159,   // EDX, IGES, VDA-FS, STL: the filter index is the type
    IDS_EXPORT_OPTIONS_BUTTON = 12162,
};
inline constexpr const char* CAD_PROFILE_SECTION = FILE_DIALOG_PROFILE_SECTION;
inline constexpr const char* CAD_PROFILE_FORMAT = "CAD Format";
inline constexpr const char* CAD_PROFILE_DIRECTORY = "CAD Directory";
// The keys of the folder memory (appshell/FileDialogFolder.h) of the
// design program's other kinds of file.
inline constexpr const char* EXPORT_PROFILE_DIRECTORY = "Export Directory";
inline constexpr const char* SHEET_PROFILE_DIRECTORY = "Sheet Directory";
inline constexpr int CAD_FORMAT_COUNT = 4;

struct SCadFileChoice {
    CString path;
    int type = 0; // 1 EDX, 2 IGES, 3 VDA-FS, 4 STL
};

// The import dialog's first folder (FileDialogFolder of the imports).
CString CadImportFolder(const CString& documentPath, CProfile& profile);
// The import dialog's filter (from 0) from the remembered format (from 1).
int CadImportFilterIndex(CProfile& profile);
// Remembers the folder and the format (filter from 0) of an import.
void RememberCadImport(CProfile& profile, const CString& path, int filterIndex);

// The export dialog's options button: the sheet edits a copy of the
// options and hands it back only when it ends with OK.
class CExportOptionsHook : public wxFileDialogCustomizeHook {
public:
    CExportOptionsHook(wxWindow* parent, const CDocOptions& options) : m_parent(parent), m_options(options) {}

    void AddCustomControls(wxFileDialogCustomize& customizer) override;
    // What the button does.
    void OnOptionsButton();

    const CDocOptions& GetOptions() const { return m_options; }
    // Shows the sheet; tests answer it without a modal loop.
    std::function<int(CDlgExportOption&)> m_runSheet = [](CDlgExportOption& sheet) { return sheet.DoModal(); };

private:
    wxWindow* m_parent;
    CDocOptions m_options;
};

// Command 16000: true with the chosen file and its type.
bool ShowCadImportDialog(wxWindow* parent, const CString& documentPath, SCadFileChoice& choice);
// Command 16001: true with the chosen file, its type and the options as the
// options button left them (the document takes them with SetDocOptions).
bool ShowCadExportDialog(wxWindow* parent, const CString& documentPath, const CDocOptions& options,
                         SCadFileChoice& choice, CDocOptions& chosenOptions);
// Command 16817: the IGES file of the drawing sheets.
bool ShowSheetExportDialog(wxWindow* parent, const CString& documentPath, CString& path);

} // namespace brontal
