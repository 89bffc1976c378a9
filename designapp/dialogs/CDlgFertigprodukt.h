// The finished-product dialogs as windows over their logic
// (FinishedProductLogic.h):
//   CDlgFertigprodukt   layout 4001, the list of positions. DoModal answers
//                       1 when the product changed (also after Cancel).
//   CDlgEditFertigProd  layout 4100, one position at a time with the
//                       preview 4102 and the shape symbol 3203; it stands
//                       over the top of its parent, which stays open.
//   CDlgFPStandard      layout 4150, the stored defaults.
#pragma once

#include "designapp/dialogs/FinishedProductLogic.h"
#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CPackDialog.h"

class wxNotebook;

namespace brontal {

class CQMonitor;
class CQuerSymbol;
class CSectionControlEvent;

// Wires a pack dialog's controls to a logic's Command: buttons, radios,
// lists, choices, and edits losing the focus.
void BindDialogCommands(wxWindow& window, const std::function<void(int, EControlEvent)>& command);

class CDlgFPStandard : public CPackDialog {
public:
    explicit CDlgFPStandard(wxWindow* parent);
    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();

private:
    CWxDialogControls m_controls;
    CProductDefaultsLogic m_logic;
};

class CDlgEditFertigProd : public CPackDialog {
public:
    CDlgEditFertigProd(wxWindow* parent, CFertigprodukt* product, int index, double defaultRadius);
    ~CDlgEditFertigProd() override;

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();
    CEditPositionLogic& Logic() { return m_logic; }
    CQMonitor* Preview() const { return m_pPreview; }
    CQuerSymbol* Symbol() const { return m_pSymbol; }
    // Shows tab 0 (size) or 1 (sides).
    void ShowTab(int tab);

private:
    void ShowState();
    void OnPreviewRequest(CSectionControlEvent& event);
    void OnSymbol(CSectionControlEvent& event);
    void Place();

    CWxDialogControls m_controls;
    CEditPositionLogic m_logic;
    CQMonitor* m_pPreview = nullptr;
    CQuerSymbol* m_pSymbol = nullptr;
    wxNotebook* m_pTabs = nullptr;
};

class CDlgFertigprodukt : public CPackDialog {
public:
    // The dialog works on the product in place (the document hands a
    // copy); the stock may be null.
    CDlgFertigprodukt(wxWindow* parent, CFertigprodukt& product, const CAusgangsmaterial* stock);

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();
    CFinishedProductLogic& Logic() { return m_logic; }

    // How the position editor and the defaults run (modal; tests replace
    // them).
    std::function<int(CDlgEditFertigProd&)> runEditor;
    std::function<int(CDlgFPStandard&)> runDefaults;

private:
    CWxDialogControls m_controls;
    CFinishedProductLogic m_logic;
};

} // namespace brontal
