// The design program's page logic over the controls of both programs
// (IDialogControls): the window side (CWxDialogControls, SheetWindows.h)
// answers from the page's real controls; tests answer from memory
// (CMemoryDialogControls), so that every rule of a page runs headless.
#pragma once

#include "appshell/DialogControls.h"

namespace brontal {

// How a control reported itself to its page.
enum class EControlEvent { Clicked, SelChange, DblClk, KillFocus };

// The logic of one page of a property sheet: shown for the first time
// (Init), shown (SetActive), left (KillActive: false keeps the page up),
// the sheet ends with OK (OK), and what its controls report (Command).
class IPageLogic {
public:
    virtual ~IPageLogic() = default;
    virtual void Init() {}
    virtual void SetActive() {}
    virtual bool KillActive() { return true; }
    virtual void OK() {}
    virtual void Command(int /*id*/, EControlEvent /*event*/) {}
};

} // namespace brontal
