// What the dialog logic of the viewer needs of a dialog's controls, by
// control number: number edits, check boxes, static texts, list and combo
// boxes, enabling and focus. The windows implement it over their wx
// controls (CWxDialogControls); headless tests implement it with plain
// values. A control number that the layout lacks is ignored by the setters
// and reads as empty, unchecked or unselected.
#pragma once

#include "appshell/NumberEditLogic.h"
#include "platform/CString.h"

namespace qap {

class IDialogControls {
public:
    virtual ~IDialogControls() = default;

    // The text control with this number, null when there is none. The
    // control stays valid while the dialog exists.
    virtual brontal::IEditControl* Edit(int id) = 0;
    virtual void SetTextLimit(int id, int characters) = 0;

    virtual bool GetCheck(int id) const = 0;
    virtual void SetCheck(int id, bool on) = 0;

    // A static text's label.
    virtual void SetLabel(int id, const CString& text) = 0;
    // The dialog's caption.
    virtual void SetCaption(const CString& text) = 0;

    virtual void Enable(int id, bool on) = 0;
    virtual bool IsEnabled(int id) const = 0;
    virtual void SetFocus(int id) = 0;

    // List boxes and combo boxes: rows with a text and an integer.
    virtual void ListReset(int id) = 0;
    virtual void ListAdd(int id, const CString& text, int data) = 0;
    virtual int ListCount(int id) const = 0;
    // The selected row, -1 for none.
    virtual int ListGetSel(int id) const = 0;
    // Selects a row; -1 (or a row beyond the list) selects none.
    virtual void ListSetSel(int id, int row) = 0;
    virtual CString ListGetText(int id, int row) const = 0;
    virtual int ListGetData(int id, int row) const = 0;
};

// The first row whose text equals `text` exactly, -1 for none.
int ListFindExact(const IDialogControls& controls, int id, const CString& text);

} // namespace qap
