// The colour-setup dialogs of the viewer (layouts 8090, 8100, 8110): thin
// windows over ColorSetupLogic.h. The list dialog runs the item dialog,
// which runs the light dialog and the colour dialog, all through the
// dialog host.
#pragma once

#include "viewer/dialogs/CViewerPackDialog.h"
#include "viewer/dialogs/ColorSetupLogic.h"

namespace brontal {
class CColorPreviewWnd;
}

namespace qap {

class CDlgColorSetup : public CViewerPackDialog {
public:
    // The configuration is the caller's (not owned).
    CDlgColorSetup(wxWindow* parent, CColorConfig* config);
    CColorSetupLogic m_logic;

protected:
    bool OnInitDialog() override { return m_logic.OnInitDialog(); }
    void OnOK() override { EndDialog(m_logic.OnOK()); }
};

class CDlgItemColor : public CViewerPackDialog {
public:
    CDlgItemColor(wxWindow* parent, int mode, const CString& name, CColorConfig* config);
    CItemColorLogic m_logic;
    brontal::CColorPreviewWnd* GetPreview() const { return m_pPreview; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(m_logic.OnCancel()); }

private:
    CItemColorLogic::Services MakeServices();
    brontal::CColorPreviewWnd* m_pPreview = nullptr;
};

class CDlgLightSetup : public CViewerPackDialog {
public:
    explicit CDlgLightSetup(wxWindow* parent);
    CLightSetupLogic m_logic;

protected:
    bool OnInitDialog() override
    {
        m_logic.OnInitDialog();
        return true;
    }
    void OnOK() override { EndDialog(m_logic.OnOK()); }
};

} // namespace qap
