// The four transformation dialogs of the viewer (layouts 8000, 8010, 8020,
// 8030): thin windows over the logic of TransformDialogLogic.h. The values
// are in m_logic.m_values before and after the dialog runs.
#pragma once

#include "viewer/dialogs/CViewerPackDialog.h"
#include "viewer/dialogs/TransformDialogLogic.h"

namespace qap {

template <class Logic, UINT Template>
class CDlgTransform : public CViewerPackDialog {
public:
    explicit CDlgTransform(wxWindow* parent) : CViewerPackDialog(parent, Template), m_logic(m_controls) {}
    Logic m_logic;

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

using CDlgTranslation = CDlgTransform<CTranslationLogic, IDD_TRANSLATION>;
using CDlgRotation = CDlgTransform<CRotationLogic, IDD_ROTATION>;
using CDlgMirror = CDlgTransform<CMirrorLogic, IDD_MIRROR>;

class CDlgDilatation : public CDlgTransform<CDilatationLogic, IDD_DILATATION> {
public:
    explicit CDlgDilatation(wxWindow* parent);
};

} // namespace qap
