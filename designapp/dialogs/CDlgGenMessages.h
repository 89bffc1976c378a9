// The lists of the generation's errors (layout 5210, title 13001) and
// warnings (layout 5200, title 13000): the texts in list box 5201 in order.
// The error list only informs; OK on the warning list answers IDOK (the
// generation goes on), Cancel answers 0.
#pragma once

#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CPackDialog.h"

#include <vector>

class CStringArray;

namespace brontal {

enum : UINT {
    IDD_GEN_WARNING = 5200,
    IDD_GEN_ERROR = 5210,
    IDS_GEN_WARNING_TITLE = 13000,
    IDS_GEN_ERROR_TITLE = 13001,
};
inline constexpr int IDC_GEN_MESSAGES = 5201;

// A message longer than this many characters is shown on several lines of
// the list, broken between words; its further lines are indented.
inline constexpr int GEN_MESSAGE_LINE_CHARS = 100;

// The lines of the list in order: each message, broken as above.
std::vector<CString> GenMessageLines(const CStringArray& messages);

class CDlgGenMessages : public CPackDialog {
public:
    CDlgGenMessages(wxWindow* parent, UINT templateId, UINT titleId, const CStringArray& messages);

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();

private:
    // Widens the list to its longest message, within the screen.
    void WidenToLongestLine();
    CWxDialogControls m_controls;
    UINT m_nTitleId;
    const CStringArray& m_messages;
};

class CDlgGenError : public CDlgGenMessages {
public:
    CDlgGenError(wxWindow* parent, const CStringArray& errors)
        : CDlgGenMessages(parent, IDD_GEN_ERROR, IDS_GEN_ERROR_TITLE, errors)
    {
    }
};

class CDlgGenWarning : public CDlgGenMessages {
public:
    CDlgGenWarning(wxWindow* parent, const CStringArray& warnings)
        : CDlgGenMessages(parent, IDD_GEN_WARNING, IDS_GEN_WARNING_TITLE, warnings)
    {
    }
};

} // namespace brontal
