/*
 * Runs the design document's modal dialogs and turns each outcome into a result code, an updated
 * record or a filled report. A call builds its dialog on the stack over the main window, hands it
 * the caller's data and maps or passes on what DoModal answers. For roll segments, drawing layout,
 * title block and exchange interface, edits reach the caller's record only after OK, and the
 * report then tells what changed. The generation's error and warning lists fall back on message
 * boxes when DoModal answers a negative number.
 */
#include "designapp/CDesignDialogs.h"

#include "designapp/views/CDlgEmptyView.h"

#include <wx/app.h>
#include "designapp/dialogs/CDlgAusgangsmat.h"
#include "designapp/dialogs/CDlgEditKaliber.h"
#include "designapp/dialogs/CDlgErstkontakt.h"
#include "designapp/dialogs/CDlgFertigprodukt.h"
#include "designapp/dialogs/CDlgGenMessages.h"
#include "designapp/dialogs/CDlgGrenzabnahme.h"
#include "designapp/dialogs/CDlgProcessControl.h"
#include "designapp/dialogs/CDlgPropertySheetLayout.h"
#include "designapp/dialogs/CDlgSegmentDimension.h"
#include "designapp/dialogs/CDlgSettingsSheets.h"
#include "designapp/dialogs/CDlgSurfcheck.h"

#include "platform/CObArray.h"
#include "platform/MessageBox.h"

#include <wx/app.h>

namespace brontal {

namespace {

// The texts of a list, one a line.
CString JoinLines(const CStringArray& lines)
{
    CString text;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        // The break goes before each line but the first, so the text has no trailing newline: "a"
        // and "b" give "a\nb", and an empty list gives an empty text.
        if (i > 0)
            text += "\n";
        text += lines[i];
    }
    return text;
}

// The dialogs open over the main window.
wxWindow* DialogParent()
{
    // wxTheApp is null while no application object exists; the dialog then gets a null parent.
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// What a sheet of three pages with a save-as-default box reports; the
// changed pages go into the caller's copy.
template <class Sheet, class Record> int RunPagedSheet(Sheet& sheet, Record& record, SSheetReport& report)
{
    const int result = sheet.DoModal();
    // Only OK touches the record and the change flags; after another result they stay as the
    // caller passed them.
    if (result == IDOK) {
        // The report's array sets the number of pages asked, so a sheet must answer IsPageChanged
        // for each of its indices.
        for (size_t page = 0; page < report.pageChanged.size(); ++page)
            report.pageChanged[page] = sheet.IsPageChanged(int(page));
        report.changed = sheet.TakeChangedInto(record);
    }
    // Read whatever the result, so a cancelled sheet reports its box too; a caller that wants it
    // only after OK must look at the result as well.
    report.saveAsDefault = sheet.IsSaveAsDefaults();
    return result;
}

} // namespace

int CDesignDialogs::RollSegments(CWalzenabmessung& dims, SSheetReport& report)
{
    CDlgSegmentDimension sheet(DialogParent(), dims);
    const int result = sheet.DoModal();
    // An OK without edits leaves dims and the report alone. The flag is only ever set to true
    // here, so the caller has to pass it in as false to tell the two cases apart.
    if (result == IDOK && sheet.IsModified()) {
        dims = sheet.GetRecord();
        report.changed = true;
    }
    return result;
}

int CDesignDialogs::DrawingLayout(CDrawingSetting& layout, SSheetReport& report)
{
    CDlgPropertySheetLayout sheet(DialogParent(), layout);
    const int result = sheet.DoModal();
    if (result == IDOK && sheet.IsChanged()) {
        layout = sheet.GetLayout();
        report.changed = true;
        // Written only along with a changed layout; after Cancel or an OK without edits it keeps
        // the caller's value.
        report.annotationChanged = sheet.IsAnnotationChanged();
    }
    return result;
}

int CDesignDialogs::TitleBlock(CTitleBlock& block, SSheetReport& report)
{
    CDlgTitleblock sheet(DialogParent(), block);
    return RunPagedSheet(sheet, block, report);
}

int CDesignDialogs::ExchangeInterface(CInterfaceSettings& settings, SSheetReport& report)
{
    CDlgPropertySheetInterface sheet(DialogParent(), settings);
    return RunPagedSheet(sheet, settings, report);
}

int CDesignDialogs::LimitReduction(CGrenzabnahme& limits)
{
    CDlgGrenzabnahme dialog(DialogParent(), limits);
    return dialog.DoModal();
}

int CDesignDialogs::ProcessControl(SProcessControlValues& values)
{
    CDlgProcessControl dialog(DialogParent(), values);
    return dialog.DoModal();
}

int CDesignDialogs::SurfaceCheck(CMarkArray& marks)
{
    CDlgSurfcheck dialog(DialogParent(), marks);
    return dialog.DoModal();
}

// The groove editor answers 1 when the document must take the working plan.
int CDesignDialogs::EditGroove(CKaliberplan& plan, CKaliberplan& working)
{
    CDlgEditKaliber dialog(DialogParent(), plan, working);
    return dialog.DoModal();
}

bool CDesignDialogs::FirstContact(CKaliberplan& plan)
{
    CDlgErstkontakt dialog(DialogParent(), plan);
    dialog.DoModal();
    // The answer is the dialog's modified state and not the button that closed it, so DoModal's
    // result is dropped.
    return dialog.IsModified();
}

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
    CDlgGenError dialog(DialogParent(), errors);
    if (dialog.DoModal() < 0) // no layout in the pack: the texts in a message box
        AfxMessageBox(JoinLines(errors), MB_OK | MB_ICONERROR);
}

int CDesignDialogs::GenerationWarnings(const CStringArray& warnings)
{
    CDlgGenWarning dialog(DialogParent(), warnings);
    const int result = dialog.DoModal();
    // The negative result has to be caught before the last line, which would otherwise turn a
    // dialog that was not shown into a 0, the same as Cancel. Both ways end in 1 for OK and 0 for
    // anything else.
    if (result < 0)
        return AfxMessageBox(JoinLines(warnings), MB_OKCANCEL | MB_ICONWARNING) == IDOK ? 1 : 0;
    return result == IDOK ? 1 : 0;
}

// ---- finished product and starting material ----

int CDesignDialogs::FinishedProduct(CFertigprodukt& product, const CAusgangsmaterial* stock)
{
    CDlgFertigprodukt dialog(DialogParent(), product, stock);
    const int result = dialog.DoModal();
    // A positive answer passes through as it is, so the caller can tell several of them apart; 0
    // and negative answers become 0, for example -1.
    return result > 0 ? result : 0;
}

int CDesignDialogs::StartingMaterial(CAusgangsmaterial& stock, SSheetReport& report)
{
    CDlgAusgangsmat sheet(DialogParent(), stock);
    const int result = sheet.DoModal();
    // Unlike the other sheets, this one fills the report after Cancel too, so the caller must read
    // it together with the result.
    report.changed = sheet.IsModified();
    // Only the size and effective pages are asked; the third entry is always false.
    report.pageChanged = {sheet.SizeLogic().IsPageModified(), sheet.EffectiveLogic().IsPageModified(), false};
    report.saveAsDefault = sheet.IsSaveAsDefaults();
    return result;
}

} // namespace brontal
