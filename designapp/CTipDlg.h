// The tip-of-the-day dialog (layout 1200): one tip of "tips.txt" at a time,
// a light bulb with a heading, the next-tip button and the choice to show
// tips at start.
#pragma once

#include "appshell/CPackDialog.h"
#include "designapp/CTipReader.h"

#include <memory>

namespace brontal {

class CTipDlg : public CPackDialog {
public:
    enum : UINT { IDD = 1200, IDC_TIPSTRING = 1201, IDC_STARTUP = 1202, IDC_NEXTTIP = 1203, IDC_BULB = 1204 };
    enum : UINT { IDS_TIP_HEADING = 14022 };

    // path: the tips file ("tips.txt" in the current folder).
    explicit CTipDlg(wxWindow* parent = nullptr, const char* path = "tips.txt");

    bool ShowAtStartup() const { return m_reader->GetShowAtStartup(); }
    const CString& GetTip() const { return m_reader->GetTip(); }
    CTipReader& GetReader() { return *m_reader; }

protected:
    bool OnInitDialog() override;

private:
    void ShowTip();
    void OnNextTip(wxCommandEvent&);
    void OnOK(wxCommandEvent&);
    void OnPaintBulb(wxPaintEvent&);

    std::unique_ptr<CTipReader> m_reader;
    bool m_bStartup = true;
};

} // namespace brontal
