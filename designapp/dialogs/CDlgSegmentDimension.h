// The roll-segment dimension sheet (caption 12420): five pages over the
// roll dimensions of the pass schedule (common, engraving, segment widths,
// segment angles, milling) and the profile button 7900.
//
// Use: CDlgSegmentDimension sheet(parent, rollDimensions); when
// sheet.DoModal() == IDOK and sheet.IsModified(), take sheet.GetRecord().
#pragma once

#include "designapp/dialogs/CDlgProfil.h"
#include "designapp/dialogs/SegmentDimensionLogic.h"
#include "designapp/dialogs/SheetWindows.h"

namespace brontal {

class CDlgSegmentDimension : public CPackSheet {
public:
    enum { PAGE_COMMON, PAGE_GRAVUR, PAGE_BREITE, PAGE_UMFANG, PAGE_FRAESEN };

    CDlgSegmentDimension(wxWindow* parent, const CWalzenabmessung& record);

    const CWalzenabmessung& GetRecord() const { return m_record; }
    bool IsModified() const { return m_bModified; }

    // Command 7900: the profile database for roll dimensions.
    void OnProfileButton();
    ProfileDialogRunner m_runProfileDialog = RunProfileDialogModal;
    CString m_profileDatabasePath = GetProfileDatabasePath();

protected:
    void OnInitSheet() override;

private:
    CWalzenabmessung m_record;
    bool m_bModified = false;
};

} // namespace brontal
