// The mass-list item editor (layout 3309) and its helpers: the point dialog
// (3400), the increment (3700), the filter list (3500) and one filter
// (3600). The rules are in MassEditLogic.h; these windows show them.
//
// Use (the list dialog and the chart's context menu):
//   CDlgMasEdit dialog(parent, item, IDS_MASS_EDIT_TITLE);
//   if (dialog.DoModal() == 1) item = dialog.GetItem();
// DoModal answers 1 when the copy changed (points, filters, start position
// or colour), else 0; the caller's item is never touched by the dialog.
//
// The point and filter dialogs are apply dialogs: OK applies and keeps the
// dialog up, Close ends it (1 when anything was applied). Their scroll bar
// (controls 3403 and 3605) walks the parent's list.
#pragma once

#include "designapp/dialogs/MassEditLogic.h"
#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CPackDialog.h"

namespace brontal {

class CColorBox;

enum : int {
    IDC_POINT_SCROLL = 3403,
    IDC_FILTER_SCROLL = 3605,
};

class CDlgMasEdit : public CPackDialog {
public:
    CDlgMasEdit(wxWindow* parent, const CMasListItem& item, UINT titleId);

    bool OnInitDialog() override;
    void PressButton(int id);
    // Closing (Cancel, Escape, the close box): the colour is taken.
    void PressClose();
    CMasListItem& GetItem() { return m_logic.GetItem(); }
    CMassEditLogic& Logic() { return m_logic; }
    CColorBox* ColorBox() const { return m_pColor; }

private:
    CWxDialogControls m_controls;
    CMassEditLogic m_logic;
    CColorBox* m_pColor = nullptr;
};

class CDlgMasItem : public CPackDialog {
public:
    CDlgMasItem(wxWindow* parent, CMassEditLogic& editor, int mode);

    bool OnInitDialog() override;
    void PressOK();
    void PressClose();
    void ScrollTo(int position);
    CMassPointLogic& Logic() { return m_logic; }

private:
    void UpdateScroll();

    CWxDialogControls m_controls;
    CMassEditLogic& m_editor;
    CMassPointLogic m_logic;
};

class CDlgIncrement : public CPackDialog {
public:
    CDlgIncrement(wxWindow* parent, double& increment);

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();

private:
    CWxDialogControls m_controls;
    CIncrementLogic m_logic;
};

class CDlgMasFilter : public CPackDialog {
public:
    CDlgMasFilter(wxWindow* parent, CFilterArray& filters);

    bool OnInitDialog() override;
    void PressButton(int id);
    void PressClose();
    CMassFilterLogic& Logic() { return m_logic; }

private:
    CWxDialogControls m_controls;
    CMassFilterLogic m_logic;
};

class CDlgFilterItem : public CPackDialog {
public:
    CDlgFilterItem(wxWindow* parent, CMassFilterLogic& list, int mode);

    bool OnInitDialog() override;
    void PressOK();
    void PressClose();
    void ScrollTo(int position);
    CFilterItemLogic& Logic() { return m_logic; }

private:
    void UpdateScroll();

    CWxDialogControls m_controls;
    CMassFilterLogic& m_list;
    CFilterItemLogic m_logic;
};

// The fixed-pitch font of the point and filter lists and their headings.
void UseFixedFont(wxWindow& dialog, std::initializer_list<int> ids);

} // namespace brontal
