// The drawing-layout sheet (caption 12500): eight pages over one drawing
// layout (paper, elements, scales, distances, lines, hatching, frame,
// annotation) and the profile button 7900. Apply stays disabled.
//
// Use: CDlgPropertySheetLayout sheet(parent, layout); when sheet.DoModal()
// == IDOK and sheet.IsChanged(), take sheet.GetLayout(); when also
// sheet.IsAnnotationChanged(), pass the new text heights on to the
// templates' annotations.
#pragma once

#include "designapp/dialogs/CDlgProfil.h"
#include "designapp/dialogs/LayoutSheetLogic.h"
#include "designapp/dialogs/SheetWindows.h"

namespace brontal {

class CDlgPropertySheetLayout : public CPackSheet {
public:
    enum { PAGE_PAPIER, PAGE_ELEMENT, PAGE_SCALE, PAGE_ABSTAND, PAGE_LINIEN, PAGE_HATCH, PAGE_RAHMEN,
           PAGE_ANNOTATION };

    CDlgPropertySheetLayout(wxWindow* parent, const CDrawingSetting& layout);

    const CDrawingSetting& GetLayout() const { return m_layout; }
    bool IsChanged() const { return m_bChanged; }
    bool IsAnnotationChanged() { return GetPage(PAGE_ANNOTATION).LogicAs<CBoundPageLogic>().IsChanged(); }

    // Command 7900: the profile database for drawing layouts.
    void OnProfileButton();
    ProfileDialogRunner m_runProfileDialog = RunProfileDialogModal;
    CString m_profileDatabasePath = GetProfileDatabasePath();

protected:
    void OnInitSheet() override;

private:
    CDrawingSetting m_layout;
    bool m_bChanged = false;
};

} // namespace brontal
