// The profile database dialogs: CDlgProfil (layout 1100) lists the stored
// drawing layouts, export options and roll dimensions in a grid, stores the
// caller's current settings under a new name (add 1102), deletes a record
// (3106) and hands one back (apply 1103); CDlgProfilName (layout 1110) asks
// for the name and description of a new record.
//
// Use: construct with the kind, put the current settings into the working
// record of that kind (WorkingDrawingLayout, ...), DoModal. Take the working
// record back when the result is non-zero and IsApplied(). Apply ends the
// dialog with IDOK, close (8, Escape) with the added flag.
#pragma once

#include "designapp/dialogs/ProfilDialogLogic.h"

#include "appshell/CPackDialog.h"

#include <functional>

class wxPropertyGridManager;
class wxPGProperty;

namespace brontal {

class CDlgProfilName : public CPackDialog {
public:
    CDlgProfilName(wxWindow* parent, const CString& name, const CString& description);

    CString m_strName;
    CString m_strDescription;

    // What OK does: reads the two texts; ends with 1, or with 0 after the
    // message when the name is empty.
    void PressOK();

    // Shows the two texts (what DoModal runs first).
    bool OnInitDialog() override;
};

class CDlgProfil : public CPackDialog {
public:
    CDlgProfil(wxWindow* parent, int kind, const CString& databasePath = GetProfileDatabasePath());
    ~CDlgProfil() override;

    CDrawingSetting& WorkingDrawingLayout() { return m_logic.Database().WorkingDrawingLayout(); }
    CDocOptions& WorkingExportOptions() { return m_logic.Database().WorkingExportOptions(); }
    CWalzenabmessung& WorkingRollDimensions() { return m_logic.Database().WorkingRollDimensions(); }

    bool IsApplied() const { return m_logic.IsApplied(); }
    bool IsAdded() const { return m_logic.IsAdded(); }
    CProfilDialogLogic& Logic() { return m_logic; }
    wxPropertyGridManager* Grid() { return m_pGrid; }

    // Reads the database and fills the grid (what DoModal runs first).
    bool OnInitDialog() override;

    // The buttons' actions.
    void DeleteSelected();
    void AddCurrent();
    void ApplySelected();
    void CloseDialog();

    // Shows the name dialog; tests answer it without a modal loop.
    std::function<int(CDlgProfilName&)> m_runNameDialog = [](CDlgProfilName& d) { return d.DoModal(); };

private:
    void FillGrid();
    void UpdateButtons();
    SProfileGridSelection Selection() const;

    CProfilDialogLogic m_logic;
    wxPropertyGridManager* m_pGrid = nullptr;
};

// The sheets' profile button: opens the dialog for a kind on a copy of the
// sheet's record and answers whether a record was applied into it.
// `run` shows the dialog (tests replace the modal loop).
using ProfileDialogRunner = std::function<int(CDlgProfil&)>;
int RunProfileDialogModal(CDlgProfil& dialog);

} // namespace brontal
