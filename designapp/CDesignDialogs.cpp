#include "designapp/CDesignDialogs.h"

#include "designapp/views/CDlgEmptyView.h"

#include <wx/app.h>

#include "platform/CObArray.h"
#include "platform/MessageBox.h"

namespace brontal {

namespace {

// The texts of a list, one a line.
CString JoinLines(const CStringArray& lines)
{
    CString text;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        if (i > 0)
            text += "\n";
        text += lines[i];
    }
    return text;
}

} // namespace

// The dialogs that the dialog work brings; until then Cancel.
int CDesignDialogs::DeriveMass(SDeriveMassValues&) { return IDCANCEL; }
int CDesignDialogs::MassList(CMasListArray&, int) { return IDCANCEL; }
int CDesignDialogs::MassStandard(SMassStandardValues&) { return IDCANCEL; }
int CDesignDialogs::FinishedProduct(CFertigprodukt&, const CAusgangsmaterial*) { return 0; }
int CDesignDialogs::EditGroove(CKaliberplan&, CKaliberplan&) { return IDCANCEL; }
int CDesignDialogs::StartingMaterial(CAusgangsmaterial&, SSheetReport&) { return IDCANCEL; }
int CDesignDialogs::LimitReduction(CGrenzabnahme&) { return IDCANCEL; }
int CDesignDialogs::RollSegments(CWalzenabmessung&, SSheetReport&) { return IDCANCEL; }
int CDesignDialogs::DrawingLayout(CDrawingSetting&, SSheetReport&) { return IDCANCEL; }
int CDesignDialogs::TitleBlock(CTitleBlock&, SSheetReport&) { return IDCANCEL; }
int CDesignDialogs::ExchangeInterface(CInterfaceSettings&, SSheetReport&) { return IDCANCEL; }
int CDesignDialogs::ProcessControl(SProcessControlValues&) { return IDCANCEL; }
int CDesignDialogs::MassPolygon(CVertexArray&, bool&) { return 0; }
int CDesignDialogs::SurfaceCheck(CMarkArray&) { return IDCANCEL; }
bool CDesignDialogs::FirstContact(CKaliberplan&) { return false; }

void CDesignDialogs::EmptyViewNotice(UINT firstText, UINT secondText, UINT bitmap)
{
    CDlgEmptyView dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog.m_nFirstTextId = firstText;
    dialog.m_nSecondTextId = secondText;
    dialog.m_nBitmapId = bitmap;
    dialog.DoModal();
}

void CDesignDialogs::GenerationErrors(const CStringArray& errors)
{
    AfxMessageBox(JoinLines(errors), MB_OK | MB_ICONERROR);
}

int CDesignDialogs::GenerationWarnings(const CStringArray& warnings)
{
    return AfxMessageBox(JoinLines(warnings), MB_OKCANCEL | MB_ICONWARNING) == IDOK ? 1 : 0;
}

} // namespace brontal
