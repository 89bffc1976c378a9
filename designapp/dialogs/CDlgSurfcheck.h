// The surface-check dialog (layout 4901): one grid group per check mark
// (colour, lower and upper bound), the menu button 4905 that adds a mark of
// a chosen kind and button 3106 that deletes the selected one. The dialog
// edits the caller's marks in place.
//
// Use: CDlgSurfcheck dialog(parent, marks); when dialog.DoModal() == IDOK
// run the surface check and mark the document modified. OK answers IDOK;
// Cancel and Escape answer the modified flag (1 after any change, which
// equals IDOK).
#pragma once

#include "designapp/dialogs/SurfcheckLogic.h"

#include "appshell/CPackDialog.h"

#include <memory>

class wxMenu;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxString;

namespace brontal {

class CDlgSurfcheck : public CPackDialog {
public:
    CDlgSurfcheck(wxWindow* parent, CMarkArray& marks);
    ~CDlgSurfcheck() override;

    bool OnInitDialog() override;

    // A kind chosen from the menu button's menu (command 33009 + kind).
    void AddMark(int command);
    // Button 3106: deletes the mark of the selected group.
    void DeleteMark();
    void PressCancel();

    bool IsModified() const { return m_logic.IsModified(); }
    wxPropertyGrid* Grid() { return m_pGrid; }
    // The toolkit takes menu ids below 0x7FFF: the kind commands 33009 + k
    // are moved down by 0x8000 in the menu.
    static int MenuItemId(int command) { return command - MENU_ID_SHIFT; }
    static int MenuCommand(int itemId) { return itemId + MENU_ID_SHIFT; }
    static constexpr int MENU_ID_SHIFT = 0x8000;
    // The grid's name of mark index's group or item (MARK_ITEM_GROUP ..).
    static wxString ItemName(int index, int item);

    // The menu that the button 4905 drops down.
    wxMenu* KindMenu() { return m_pMenu.get(); }

private:
    void AddMarkGroup(int index);
    void OnPropertyChanged(wxPropertyGridEvent& event);
    void UpdateDeleteButton();

    CSurfcheckLogic m_logic;
    wxPropertyGrid* m_pGrid = nullptr;
    std::unique_ptr<wxMenu> m_pMenu;
};

} // namespace brontal
