// The mass-distribution list dialog (layout 3210) and its station-group
// dialog (layout 378). The rules are CMassListLogic and CCompositeLogic
// (MassListLogic.h); these windows show them.
//
// CDlgMasList: a report list (control 3101) with one row per item in list
// order, each row's picture the item's state (hidden, shown, shown and
// labelled) beside a swatch of its colour; a click on the state picture
// cycles the state, a double click elsewhere edits the item, a label
// edited in place renames it. Closing ends with 1 when the list changed.
//
// Use: CDlgMasList dialog(parent, items, stationCount); DoModal().
#pragma once

#include "designapp/dialogs/MassListLogic.h"

#include "appshell/CPackDialog.h"

class wxListCtrl;
class wxListEvent;
class wxImageList;

namespace brontal {

class CDlgMasList : public CPackDialog {
public:
    CDlgMasList(wxWindow* parent, CMasListArray& items, int stationCount);
    ~CDlgMasList() override;

    bool OnInitDialog() override;
    // A button of the dialog (as its click does).
    void PressButton(int id);
    // A click on the state picture of a row.
    void ClickState(int row);
    // Closing: ends with the modified flag.
    void PressClose();

    CMassListLogic& Logic() { return m_logic; }
    wxListCtrl* List() const { return m_pList; }
    // A point on a row's state picture, in the coordinates of the window
    // that takes the list's clicks.
    wxPoint StatePoint(int row) const;
    wxWindow* ClickWindow() const;

private:
    void FillRows();
    void UpdateButtons();
    bool IsOnStatePicture(int row, int x) const;
    void OnListClick(wxMouseEvent& event);
    void OnActivated(wxListEvent& event);

    CMassListLogic m_logic;
    wxListCtrl* m_pList = nullptr;
    std::unique_ptr<wxImageList> m_pImages;
    int m_swatchWidth = 16;
};

class CDlgComposite : public CPackDialog {
public:
    CDlgComposite(wxWindow* parent, const CMasListItem& item, int stationCount);

    bool OnInitDialog() override;
    void PressButton(int id);
    void PressOK();
    void PressCancel();
    // The selection changed: join and split follow it.
    void UpdateButtons();

    CCompositeLogic& Logic() { return m_logic; }
    CMasListItem& GetItem() { return m_logic.GetItem(); }

private:
    std::vector<int> Selected() const;
    void FillRows();

    CCompositeLogic m_logic;
};

} // namespace brontal
