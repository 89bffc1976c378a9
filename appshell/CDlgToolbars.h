// The tool-bar options (layout 2500): which of the five tool bars and the
// status bar show, tool tips, big buttons; the viewer's build adds its
// colour-button option.
#pragma once

#include "appshell/CPackDialog.h"

namespace brontal {

class CDlgToolbars : public CPackDialog {
public:
    enum : UINT { IDD = 2500 };
    // Check boxes of the six visibility flags: tool bars A to E, status bar.
    static constexpr int kShowBoxes[6] = {2501, 2505, 2502, 2503, 2504, 2506};
    enum : int { IDC_COLOR_BUTTONS = 2510, IDC_TOOLTIPS = 2508, IDC_BIG_BUTTONS = 2509 };

    // bViewer: the viewer's build with the colour-button option.
    explicit CDlgToolbars(wxWindow* parent = nullptr, bool bViewer = false);

    BYTE m_bShow[6] = {1, 1, 1, 1, 1, 1};
    BOOL m_bColorButtons = FALSE; // viewer only
    BOOL m_bToolTips = TRUE;
    BOOL m_bBigButtons = FALSE;

    // Reads the check boxes into the flags; answers whether any changed.
    bool ReadBack();
    // Sets the check boxes from the flags.
    bool OnInitDialog() override;

private:
    void OnOK(wxCommandEvent&);
    void OnCancel(wxCommandEvent&);
    void SetCheck(int id, bool on);
    bool GetCheck(int id, bool current) const;

    bool m_bViewer;
};

} // namespace brontal
