// What the logic of a dialog page needs of its controls, by control number:
// check boxes and radio buttons, texts, list selections, enabling, and the
// bounded number edits. The window side (CWxDialogControls, SheetWindows.h)
// answers from the page's real controls; tests answer from memory
// (CMemoryDialogControls), so that every rule of a page runs headless.
#pragma once

#include "appshell/NumberEditLogic.h"

#include "platform/CString.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace brontal {

// How a control reported itself to its page.
enum class EControlEvent { Clicked, SelChange, DblClk, KillFocus };

class IDialogControls {
public:
    virtual ~IDialogControls() = default;

    virtual bool GetCheck(int id) const = 0;
    virtual void SetCheck(int id, bool on) = 0;
    virtual CString GetText(int id) const = 0;
    virtual void SetText(int id, const CString& text) = 0;
    virtual void SetTextLimit(int id, int limit) = 0;
    // Fills a list or combo box.
    virtual void SetItems(int id, const std::vector<CString>& items) = 0;
    // The selected entry, -1 for none.
    virtual int GetSelection(int id) const = 0;
    virtual void SetSelection(int id, int index) = 0;
    virtual void Enable(int id, bool on) = 0;
    virtual bool IsEnabled(int id) const = 0;
    // The bounded number edit on that control, made on the first call.
    virtual CFloatEditLogic& FloatEdit(int id) = 0;
    // Puts the focus on an edit and selects its whole text.
    virtual void FocusAndSelect(int id) = 0;
};

// Checks the one radio button of the group that is `chosen`, unchecks the
// others (chosen 0: none checked).
void CheckRadio(IDialogControls& controls, std::initializer_list<int> group, int chosen);

// Controls held in memory. A control that was never set reads unchecked,
// empty, unselected and enabled.
class CMemoryDialogControls : public IDialogControls {
public:
    CMemoryDialogControls();
    ~CMemoryDialogControls() override;

    bool GetCheck(int id) const override;
    void SetCheck(int id, bool on) override;
    CString GetText(int id) const override;
    void SetText(int id, const CString& text) override;
    void SetTextLimit(int id, int limit) override;
    void SetItems(int id, const std::vector<CString>& items) override;
    int GetSelection(int id) const override;
    void SetSelection(int id, int index) override;
    void Enable(int id, bool on) override;
    bool IsEnabled(int id) const override;
    CFloatEditLogic& FloatEdit(int id) override;
    void FocusAndSelect(int id) override;

    // What the user does: types into an edit (sets its modified flag),
    // clicks a radio button of a group (the others go off).
    void Type(int id, const CString& text);
    void ClickRadio(std::initializer_list<int> group, int id);
    const std::vector<CString>& GetItems(int id) const;
    int GetTextLimit(int id) const;
    // Times the edit got the focus with its text selected.
    int GetFocusCount(int id) const;

private:
    struct SEdit;
    SEdit& Edit(int id);
    std::map<int, bool> m_checks;
    std::map<int, CString> m_texts;
    std::map<int, int> m_limits;
    std::map<int, std::vector<CString>> m_items;
    std::map<int, int> m_selections;
    std::map<int, bool> m_enabled;
    std::map<int, std::unique_ptr<SEdit>> m_edits;
};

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
