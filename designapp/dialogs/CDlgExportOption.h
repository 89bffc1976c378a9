// The export-option sheet (caption 12180): five pages over one set of
// export options (elements, solid, orientation, segments, file), and the
// options button 7900 in the button row that opens the profile database
// for export options.
//
// Use: CDlgExportOption sheet(parent, options); if (sheet.DoModal() == IDOK)
// take sheet.GetOptions(). The sheet edits its own copy, so Cancel leaves
// the caller's options alone.
#pragma once

#include "designapp/dialogs/CDlgProfil.h"
#include "designapp/dialogs/ExportOptionLogic.h"
#include "designapp/dialogs/SheetWindows.h"

class wxPropertyGridManager;

namespace brontal {

class CDlgExportOption : public CPackSheet {
public:
    enum { PAGE_ELEMENTS, PAGE_SOLID, PAGE_AUSRICHTUNG, PAGE_SEGMENTS, PAGE_DATEI };

    CDlgExportOption(wxWindow* parent, const CDocOptions& options);
    ~CDlgExportOption() override;

    const CDocOptions& GetOptions() const { return m_options; }
    CDocOptions& Options() { return m_options; }

    // Command 7900: the profile database for export options.
    void OnProfileButton();
    ProfileDialogRunner m_runProfileDialog = RunProfileDialogModal;
    CString m_profileDatabasePath = GetProfileDatabasePath();

    wxPropertyGridManager* Grid() { return m_pGrid; }

protected:
    void OnInitSheet() override;

private:
    class CGridValues;
    void BuildGrid(CSheetPage& page);

    CDocOptions m_options;
    wxPropertyGridManager* m_pGrid = nullptr;
    std::unique_ptr<CGridValues> m_gridValues;
};

} // namespace brontal
