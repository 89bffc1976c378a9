/*
 * Opens the dialogs a viewer document asks for and brings their answers back through reference
 * arguments. A dialog is built on the stack and works on values of its own, which are copied to
 * the caller after wxID_OK, so a false answer leaves the path and the value structures as they
 * were. The colour-setup command answers a number instead, and it writes to the profile and passes
 * schemes on only when that number is not 0.
 */
#include "viewer/dialogs/CQapDocDialogs.h"

#include "appshell/CDlgStatistik.h"
#include "appshell/CFileDialogExt.h"
#include "platform/CObArray.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "viewer/dialogs/CDlgColorSetup.h"
#include "viewer/dialogs/CDlgGridSnap.h"
#include "viewer/dialogs/CDlgSettingsPropertySheet.h"
#include "viewer/dialogs/CDlgTransform.h"
#include "viewer/dialogs/DialogHost.h"
#include "viewer/model/CQapDoc.h"

namespace qap {

bool CQapDocDialogs::OpenCadFile(const CString& initialFolder, int& filterIndex, CString& path)
{
    brontal::CFileDialogExt dialog(true, wxFD_FILE_MUST_EXIST, AfxLoadString(IDS_IMPORT_FILTER), m_pParent);
    dialog.SetMessage(ToWx(AfxLoadString(IDS_IMPORT_TITLE)));
    if (!initialFolder.IsEmpty())
        dialog.SetDirectory(ToWx(initialFolder));
    // The profile keeps the 1-based index of the framework's dialog.
    if (filterIndex >= 1)
        dialog.SetFilterIndex(filterIndex - 1);
    // The dialog counts filters from 0: a kept index of 3 goes in as 2, and a choice of 0 comes
    // back as 1. A kept index below 1 sets no filter and starts this variable at 0.
    int chosenFilter = filterIndex >= 1 ? filterIndex - 1 : 0;
    CString chosen;
    if (!GetDialogHost().fileDialog(dialog, chosen, chosenFilter))
        return false;
    path = chosen;
    filterIndex = chosenFilter + 1;
    return true;
}

bool CQapDocDialogs::Translation(TranslationValues& values)
{
    CDlgTranslation dialog(m_pParent);
    // Only the box is handed in. Anything else in the caller's values is ignored and then
    // overwritten on OK.
    dialog.m_logic.m_values.m_box = values.m_box;
    if (dialog.Run() != wxID_OK)
        return false;
    values = dialog.m_logic.m_values;
    return true;
}

bool CQapDocDialogs::Dilatation(DilatationValues& values)
{
    // The caller's values are output only here, as in Mirror and Rotation: the dialog starts from
    // its own defaults.
    CDlgDilatation dialog(m_pParent);
    if (dialog.Run() != wxID_OK)
        return false;
    values = dialog.m_logic.m_values;
    return true;
}

bool CQapDocDialogs::Mirror(MirrorValues& values)
{
    CDlgMirror dialog(m_pParent);
    if (dialog.Run() != wxID_OK)
        return false;
    values = dialog.m_logic.m_values;
    return true;
}

bool CQapDocDialogs::Rotation(RotationValues& values)
{
    CDlgRotation dialog(m_pParent);
    if (dialog.Run() != wxID_OK)
        return false;
    values = dialog.m_logic.m_values;
    return true;
}

bool CQapDocDialogs::ChooseColor(COLORREF& color, COLORREF (&customColors)[kCustomColorCount])
{
    return GetDialogHost().chooseColor(m_pParent, color, customColors);
}

void CQapDocDialogs::ShowStatistics(const std::vector<CString>& lines)
{
    // The dialog gets a pointer to this array, so it must outlive the runModal call below.
    CStringArray array;
    for (const CString& line : lines)
        array.Add(line);
    brontal::CDlgStatistik dialog(m_pParent, brontal::CDlgStatistik::IDD_VIEWER);
    if (!dialog.IsLoaded())
        return;
    dialog.m_pLines = &array;
    GetDialogHost().runModal(dialog, [&dialog] {
        dialog.OnInitDialog();
        return true;
    });
}

bool CQapDocDialogs::GridSnap(GridSnapValues& values)
{
    CDlgGridSnap dialog(m_pParent);
    dialog.m_logic.m_values = values;
    if (dialog.Run() != wxID_OK)
        return false;
    values = dialog.m_logic.m_values;
    return true;
}

// A false answer can come with `changed` set to true; `copy` is still untouched then.
bool CQapDocDialogs::Settings(CGlobalSettings& copy, bool& changed)
{
    CDlgSettingsPropertySheet sheet(m_pParent, AfxGetProfile());
    sheet.m_settings = copy;
    const int result = sheet.Run();
    // The unit and the Grafic page's values are taken when their page is
    // left, whatever ends the sheet.
    changed = sheet.IsChanged();
    if (result != wxID_OK)
        return false;
    copy = sheet.m_settings;
    return true;
}

bool CQapDocDialogs::ExportOptions(CGlobalSettings& copy, bool& changed)
{
    CDlgOptionExportPropertySheet sheet(m_pParent);
    sheet.m_settings = copy;
    // Unlike in Settings, `changed` is not written after Cancel, so the caller must give it a
    // value beforehand.
    if (sheet.Run() != wxID_OK)
        return false;
    changed = sheet.m_bModified;
    copy = sheet.m_settings;
    return true;
}

int RunColorSetupCommand(wxWindow* parent, CProfile& profile, const ColorSchemeSink& distribute)
{
    CColorConfig config;
    config.Load(profile);
    CDlgColorSetup dialog(parent, &config);
    const int result = dialog.Run();
    if (result == 0)
        return 0;
    config.Save(profile);
    // The two copies die when this function returns, so `distribute` must not keep the references
    // it gets.
    const std::unique_ptr<CColorSetup> screen = config.CopyDefaultScheme(COLUMN_SCREEN);
    const std::unique_ptr<CColorSetup> printer = config.CopyDefaultScheme(COLUMN_PRINTER);
    if (distribute)
        distribute(*screen, *printer);
    return result;
}

} // namespace qap
