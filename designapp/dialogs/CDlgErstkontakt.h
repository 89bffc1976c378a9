// The first-contact dialog (layout 4700): a property grid with one group
// per pass row of the plan, and the buttons that take the values (5),
// compute (4702), reset the selected row (3106) and close (8). The dialog
// changes the plan's rows directly.
//
// Use: CDlgErstkontakt dialog(parent, plan); dialog.DoModal(); then
// dialog.IsModified() tells whether the plan changed.
#pragma once

#include "designapp/dialogs/FirstContactLogic.h"

#include "appshell/CPackDialog.h"

#include <memory>

class wxPropertyGrid;

namespace brontal {

class CDlgErstkontakt : public CPackDialog {
public:
    CDlgErstkontakt(wxWindow* parent, CKaliberplan& plan);
    ~CDlgErstkontakt() override;

    bool OnInitDialog() override;

    void TakeValues() { m_logic->TakeValues(); }
    void Compute() { m_logic->Compute(); }
    void ResetSelectedRow() { m_logic->ResetSelectedRow(); }
    // Ends the dialog with the modified flag.
    void EndWithResult();

    bool IsModified() const { return m_logic->IsModified(); }
    wxPropertyGrid* Grid() { return m_pGrid; }

private:
    class CGridRows;
    void BuildGrid();

    CKaliberplan& m_plan;
    wxPropertyGrid* m_pGrid = nullptr;
    std::unique_ptr<CGridRows> m_rows;
    std::unique_ptr<CFirstContactLogic> m_logic;
};

} // namespace brontal
