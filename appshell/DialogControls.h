// What the logic of a dialog of either program needs of its controls, by
// control number: check boxes and radio buttons, texts and the caption,
// list and combo boxes, enabling and focus, and the edits (plain or as
// bounded number edits). The windows answer from their real controls;
// tests answer from memory (CMemoryDialogControls), so that every rule of a
// dialog runs headless. A control number that the layout lacks is ignored
// by the setters and reads as empty, unchecked, unselected or disabled.
#pragma once

#include "appshell/NumberEditLogic.h"

#include "platform/CString.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace brontal {

class IDialogControls {
public:
    virtual ~IDialogControls() = default;

    virtual bool GetCheck(int id) const = 0;
    virtual void SetCheck(int id, bool on) = 0;

    // An edit's text, or another control's label.
    virtual CString GetText(int id) const = 0;
    virtual void SetText(int id, const CString& text) = 0;
    virtual void SetTextLimit(int id, int limit) = 0;
    // The dialog's caption.
    virtual void SetCaption(const CString& text) = 0;

    // List and combo boxes: rows of a text and an integer. SetItems fills
    // the list anew with rows that carry no integer, none selected; AddItem
    // appends a row with its integer.
    virtual void SetItems(int id, const std::vector<CString>& items) = 0;
    virtual void AddItem(int id, const CString& text, int data) = 0;
    virtual int GetItemCount(int id) const = 0;
    // A row's text and integer; empty and -1 for a row outside the list,
    // -1 for a row without an integer.
    virtual CString GetItemText(int id, int row) const = 0;
    virtual int GetItemData(int id, int row) const = 0;
    // The selected row, -1 for none; -1 or a row beyond the list selects none.
    virtual int GetSelection(int id) const = 0;
    virtual void SetSelection(int id, int row) = 0;

    virtual void Enable(int id, bool on) = 0;
    virtual bool IsEnabled(int id) const = 0;
    // Puts the focus on the control; an edit gets its whole text selected.
    virtual void FocusAndSelect(int id) = 0;

    // The edit with this number, null when there is none; valid while the
    // dialog exists.
    virtual IEditControl* Edit(int id) = 0;
    // The bounded number edit on that control, made on the first call.
    virtual CFloatEditLogic& FloatEdit(int id) = 0;
};

// Checks the one radio button of the group that is `chosen`, unchecks the
// others (chosen 0: none checked).
void CheckRadio(IDialogControls& controls, std::initializer_list<int> group, int chosen);
// The first row of a list whose text equals `text` exactly, -1 for none.
int FindExactItem(const IDialogControls& controls, int id, const CString& text);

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
    void SetCaption(const CString& text) override;
    void SetItems(int id, const std::vector<CString>& items) override;
    void AddItem(int id, const CString& text, int data) override;
    int GetItemCount(int id) const override;
    CString GetItemText(int id, int row) const override;
    int GetItemData(int id, int row) const override;
    int GetSelection(int id) const override;
    void SetSelection(int id, int row) override;
    void Enable(int id, bool on) override;
    bool IsEnabled(int id) const override;
    void FocusAndSelect(int id) override;
    IEditControl* Edit(int id) override;
    CFloatEditLogic& FloatEdit(int id) override;

    // What the user does: types into an edit (sets its modified flag),
    // clicks a radio button of a group (the others go off).
    void Type(int id, const CString& text);
    void ClickRadio(std::initializer_list<int> group, int id);
    const std::vector<CString>& GetItems(int id) const;
    int GetTextLimit(int id) const;
    const CString& GetCaption() const { return m_caption; }
    // Times the control got the focus (an edit with its text selected).
    int GetFocusCount(int id) const;

private:
    struct SEdit;
    SEdit& EditAt(int id);
    std::map<int, bool> m_checks;
    std::map<int, CString> m_texts;
    std::map<int, int> m_limits;
    std::map<int, std::vector<CString>> m_items;
    std::map<int, std::vector<int>> m_itemData;
    std::map<int, int> m_selections;
    std::map<int, bool> m_enabled;
    std::map<int, std::unique_ptr<SEdit>> m_edits;
    CString m_caption;
};

} // namespace brontal
