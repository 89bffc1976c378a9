// The grid-snap dialog (layout 8150) and the bitmap-size dialog (1560):
// thin windows over SettingsDialogLogic.h.
#pragma once

#include "viewer/dialogs/CViewerPackDialog.h"
#include "viewer/dialogs/SettingsDialogLogic.h"

namespace qap {

class CDlgGridSnap : public CViewerPackDialog {
public:
    explicit CDlgGridSnap(wxWindow* parent) : CViewerPackDialog(parent, IDD_GRID_SNAP), m_logic(m_controls) {}
    CGridSnapLogic m_logic;

protected:
    bool OnInitDialog() override
    {
        m_logic.OnInitDialog();
        return true;
    }
    void OnOK() override
    {
        if (m_logic.OnOK())
            EndDialog(wxID_OK);
    }
};

class CDlgBitmapExport : public CViewerPackDialog {
public:
    // The caller sets m_logic.m_nWidth and m_nHeight; after a non-zero end
    // they hold the new size.
    explicit CDlgBitmapExport(wxWindow* parent);
    CBitmapSizeLogic m_logic;

protected:
    bool OnInitDialog() override
    {
        m_logic.OnInitDialog();
        return true;
    }
    void OnOK() override;
};

} // namespace qap
