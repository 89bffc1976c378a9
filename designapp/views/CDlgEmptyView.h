// The notice of a view mode that has nothing to show (layout 2000): two
// texts and an optional picture, chosen by number by the caller.
#pragma once

#include "appshell/CPackDialog.h"

#include "platform/Types.h"

namespace brontal {

class CDlgEmptyView : public CPackDialog {
public:
    enum : UINT { IDD = 2000, IDC_FIRST_TEXT = 18003, IDC_SECOND_TEXT = 18004, IDC_PICTURE = 18005 };

    explicit CDlgEmptyView(wxWindow* parent);

    UINT m_nFirstTextId = 0;  // 0 leaves the layout's text
    UINT m_nSecondTextId = 0; // 0 leaves the layout's text
    UINT m_nBitmapId = 0;     // 0 shows no picture

    // Fills the controls; a test calls it to show the dialog modeless.
    bool OnInitDialog() override;
};

} // namespace brontal
