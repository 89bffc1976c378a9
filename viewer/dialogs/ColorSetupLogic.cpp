/*
 * Edits colour schemes at three levels: the list with its two defaults, one scheme, and that
 * scheme's lights. The list logic opens a scheme through the ItemDialog callback and refills its
 * controls when that answers IDOK. The scheme logic works on a private copy and moves it into the
 * shared CColorConfig in OnOK, after the name has passed its check. The light logic knows no
 * configuration: its two bytes must be set before OnInitDialog and are read back after OnOK. A
 * result of 1 means changed and 0 unchanged, from the lights up to the list.
 */
#include "viewer/dialogs/ColorSetupLogic.h"

#include "platform/MessageBox.h"

namespace qap {

// ---- CColorSetupLogic ----

CColorSetupLogic::CColorSetupLogic(brontal::IDialogControls& controls, CColorConfig* config, ItemDialog itemDialog)
    : m_controls(controls), m_pConfig(config), m_itemDialog(std::move(itemDialog))
{
}

bool CColorSetupLogic::OnInitDialog()
{
    m_bModified = false;
    if (!m_pConfig)
        return false;
    FillLists();
    // The list opens on the screen default. The button update must follow, because it reads the
    // selected row.
    SelectScheme(m_pConfig->m_strDefault[0]);
    UpdateDeleteButton();
    return true;
}

// Rebuilds all three lists in the configuration's order and selects the two defaults by name. The
// scheme list is left for the caller to select, since a refill drops its old selection.
void CColorSetupLogic::FillLists()
{
    for (int id : {IDC_SCREEN_DEFAULT, IDC_PRINTER_DEFAULT, IDC_SCHEME_LIST})
        m_controls.SetItems(id, {});
    for (int i = 0; i < m_pConfig->GetCount(); ++i) {
        const CString& name = m_pConfig->GetNameAt(i);
        for (int id : {IDC_SCREEN_DEFAULT, IDC_PRINTER_DEFAULT, IDC_SCHEME_LIST})
            m_controls.AddItem(id, name, i);
    }
    m_controls.SetSelection(IDC_SCREEN_DEFAULT, brontal::FindExactItem(m_controls, IDC_SCREEN_DEFAULT, m_pConfig->m_strDefault[0]));
    m_controls.SetSelection(IDC_PRINTER_DEFAULT,
                          brontal::FindExactItem(m_controls, IDC_PRINTER_DEFAULT, m_pConfig->m_strDefault[1]));
}

void CColorSetupLogic::SelectScheme(const CString& name)
{
    m_controls.SetSelection(IDC_SCHEME_LIST, brontal::FindExactItem(m_controls, IDC_SCHEME_LIST, name));
}

CString CColorSetupLogic::SelectedScheme() const
{
    const int row = m_controls.GetSelection(IDC_SCHEME_LIST);
    return row < 0 ? CString() : m_controls.GetItemText(IDC_SCHEME_LIST, row);
}

// A scheme can be deleted when it is selected and is neither default: with defaults A and B,
// selecting C enables the button and selecting A disables it.
void CColorSetupLogic::UpdateDeleteButton()
{
    const int row = m_controls.GetSelection(IDC_SCHEME_LIST);
    bool enable = false;
    if (row >= 0 && m_pConfig) {
        const CString name = m_controls.GetItemText(IDC_SCHEME_LIST, row);
        enable = name != m_pConfig->m_strDefault[0] && name != m_pConfig->m_strDefault[1];
    }
    m_controls.Enable(IDC_DELETE_SCHEME, enable);
}

void CColorSetupLogic::RunItemDialog(int mode)
{
    if (m_controls.GetSelection(IDC_SCHEME_LIST) < 0)
        return;
    CString name = SelectedScheme();
    // The item dialog's changed result, 1, equals IDOK. An OK without a change gives 0, so the
    // lists and the modified flag stay as they are. `name` comes back as the final name, so a
    // renamed or copied scheme is the one selected.
    if (m_itemDialog && m_itemDialog(mode, name) == IDOK)
        AfterItemDialog(name);
}

// Needs no selected row, unlike edit and copy, and starts with an empty name.
void CColorSetupLogic::OnNew()
{
    CString name;
    if (m_itemDialog && m_itemDialog(ITEM_COLOR_NEW, name) == IDOK)
        AfterItemDialog(name);
}

void CColorSetupLogic::AfterItemDialog(const CString& name)
{
    m_bModified = true;
    FillLists();
    SelectScheme(name);
    UpdateDeleteButton();
}

void CColorSetupLogic::OnDelete()
{
    const int row = m_controls.GetSelection(IDC_SCHEME_LIST);
    if (row < 0 || !m_pConfig)
        return;
    const CString name = m_controls.GetItemText(IDC_SCHEME_LIST, row);
    if (!m_pConfig->Lookup(name))
        return;
    // The defaults stay whatever the button's state says.
    if (name == m_pConfig->m_strDefault[0] || name == m_pConfig->m_strDefault[1])
        return;
    if (MessageBox(kDeleteQuestion, kDeleteCaption, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    m_bModified = true;
    m_pConfig->RemoveKey(name);
    FillLists();
    // The selection stays on the same row, which now holds the next scheme. Deleting row 2 of 3
    // leaves 2 rows, so row 1 is taken; an empty list ends with -1.
    const int count = m_controls.GetItemCount(IDC_SCHEME_LIST);
    int select = row;
    if (select >= count)
        select = count - 1;
    if (select < 0)
        select = 0;
    m_controls.SetSelection(IDC_SCHEME_LIST, select < count ? select : -1);
    UpdateDeleteButton();
}

// `index` 0 is the screen default and 1 the printer default. Choosing the current default again
// does not count as a change.
void CColorSetupLogic::DefaultChanged(int index, int comboId)
{
    if (!m_pConfig)
        return;
    const int row = m_controls.GetSelection(comboId);
    if (row < 0)
        return;
    const CString name = m_controls.GetItemText(comboId, row);
    if (name == m_pConfig->m_strDefault[index])
        return;
    m_pConfig->m_strDefault[index] = name;
    m_bModified = true;
    // The old default may have become deletable, or the selected scheme may just have become a
    // default.
    UpdateDeleteButton();
}

// ---- CItemColorLogic ----

CItemColorLogic::CItemColorLogic(brontal::IDialogControls& controls, int mode, const CString& name, CColorConfig* config,
                                 Services services)
    : m_controls(controls), m_nMode(mode), m_strName(name), m_pConfig(config), m_services(std::move(services))
{
}

bool CItemColorLogic::OnInitDialog()
{
    m_bChanged = false;
    if (!m_pConfig || m_nMode == 0)
        return false;
    m_controls.SetTextLimit(IDC_SCHEME_NAME, kSchemeNameLimit);
    brontal::IEditControl* nameEdit = m_controls.Edit(IDC_SCHEME_NAME);
    if (m_nMode == ITEM_COLOR_EDIT || m_nMode == ITEM_COLOR_COPY) {
        const CColorSetup* scheme = m_pConfig->Lookup(m_strName);
        if (!scheme)
            return false;
        // All edits go to this copy; the scheme in the configuration keeps its values until OnOK.
        m_pWorking = std::make_unique<CColorSetup>(*scheme);
        if (nameEdit) {
            nameEdit->SetText(m_strName);
            nameEdit->SetModified(false);
        }
        if (m_nMode == ITEM_COLOR_EDIT) {
            m_controls.SetCaption(kEditCaption);
            m_controls.FocusAndSelect(IDC_ITEM_LIST);
        } else {
            m_controls.SetCaption(kCopyCaption);
            if (nameEdit)
                nameEdit->FocusAndSelectAll();
        }
    } else {
        // A new scheme starts with the built-in screen colours and no name, so OnOK refuses it
        // until one is typed.
        m_strName.Empty();
        m_pWorking = std::make_unique<CColorSetup>();
        m_pWorking->FillBuiltIn(COLUMN_SCREEN);
        if (nameEdit)
            nameEdit->SetText(m_strName);
        m_controls.SetCaption(kNewCaption);
    }
    m_controls.SetItems(IDC_ITEM_LIST, {});
    // Each row carries its colour key as data. The handlers go back from the key to the scheme's
    // index with ColorItemIndex, so they don't depend on row numbers.
    for (int i = 0; i < m_pWorking->GetSize() && i < kColorItemCount; ++i)
        m_controls.AddItem(IDC_ITEM_LIST, ColorItemName(kColorItems[i].key), kColorItems[i].key);
    m_controls.SetSelection(IDC_ITEM_LIST, 0);
    // Must come after the selection above, because SelectedKey reads the selected row. The preview
    // is then told to repaint whatever it showed before.
    m_previewColor = m_pWorking->GetSize() > 0 ? m_pWorking->GetColor(SelectedKey()) : 0;
    if (m_services.showPreview)
        m_services.showPreview(m_previewColor, true);
    return true;
}

int CItemColorLogic::SelectedKey() const
{
    const int row = m_controls.GetSelection(IDC_ITEM_LIST);
    return row < 0 ? -1 : m_controls.GetItemData(IDC_ITEM_LIST, row);
}

void CItemColorLogic::ShowColor(COLORREF colour)
{
    const bool changed = colour != m_previewColor;
    m_previewColor = colour;
    if (m_services.showPreview)
        m_services.showPreview(colour, changed);
}

void CItemColorLogic::OnItemSelected()
{
    const int key = SelectedKey();
    if (key < 0 || !m_pWorking)
        return;
    ShowColor(m_pWorking->GetColor(key));
}

void CItemColorLogic::OnChooseColor()
{
    const int key = SelectedKey();
    const int index = ColorItemIndex(key);
    if (key < 0 || index < 0 || !m_pWorking || index >= m_pWorking->GetSize() || !m_services.chooseColor)
        return;
    // The dialog edits a local colour. Cancelling it, or accepting the same colour, leaves the
    // scheme and m_bChanged alone.
    COLORREF colour = m_pWorking->GetColor(key);
    if (!m_services.chooseColor(colour))
        return;
    if (colour == m_pWorking->GetColor(key))
        return;
    m_pWorking->SetAt(index, colour);
    m_bChanged = true;
    ShowColor(colour);
}

void CItemColorLogic::OnLights()
{
    if (!m_pWorking || !m_services.editLights)
        return;
    // Locals again, so a light dialog that ends without a change cannot touch the working scheme.
    BYTE model = m_pWorking->m_nLightModel;
    BYTE lights = m_pWorking->m_byLights;
    if (!m_services.editLights(model, lights))
        return;
    m_pWorking->m_nLightModel = model;
    m_pWorking->m_byLights = lights;
    m_bChanged = true;
}

bool CItemColorLogic::OnOK(int& result)
{
    brontal::IEditControl* nameEdit = m_controls.Edit(IDC_SCHEME_NAME);
    CString name = nameEdit ? nameEdit->GetText() : m_strName;
    // Cut before the uniqueness check, so the name that is checked is the name that is stored: of
    // 70 characters the first 60 count.
    if (name.GetLength() > kSchemeNameLimit)
        name = name.Left(kSchemeNameLimit);
    // In edit mode the scheme's own name is no clash.
    const bool ownName = m_nMode == ITEM_COLOR_EDIT && name == m_strName;
    if (name.IsEmpty() || (!ownName && m_pConfig->Lookup(name))) {
        AfxMessageBox(kUniqueNameMessage, MB_OK | MB_ICONERROR);
        if (nameEdit)
            nameEdit->FocusAndSelectAll();
        return false;
    }
    result = 0;
    // New and copied schemes always answer 1, even when no colour was touched, because the
    // configuration gained an entry.
    if (m_nMode == ITEM_COLOR_NEW || m_nMode == ITEM_COLOR_COPY) {
        m_pConfig->SetAt(name, std::move(m_pWorking));
        m_strName = name;
        result = 1;
    } else if (name != m_strName) {
        // A rename stores the scheme under the new name, moves the defaults over and removes the
        // old key last, so no default names a scheme that is gone. If A is both defaults and
        // becomes B, both entries read B.
        m_pConfig->SetAt(name, std::move(m_pWorking));
        for (CString& defaultName : m_pConfig->m_strDefault)
            if (defaultName == m_strName)
                defaultName = name;
        m_pConfig->RemoveKey(m_strName);
        m_strName = name;
        result = 1;
    } else if (m_bChanged) {
        // Same name but new colours or lights: the working copy takes the place of the stored
        // scheme.
        m_pConfig->SetAt(name, std::move(m_pWorking));
        result = 1;
    } else {
        m_pWorking.reset();
    }
    return true;
}

int CItemColorLogic::OnCancel()
{
    m_pWorking.reset();
    return 0;
}

// ---- CLightSetupLogic ----

void CLightSetupLogic::OnInitDialog()
{
    m_bChanged = false;
    // Bit i belongs to control 8111 + i: a value of 5 checks lights 0 and 2, which are controls
    // 8111 and 8113.
    for (int i = 0; i < kLightCount; ++i)
        m_controls.SetCheck(IDC_LIGHT_FIRST + i, (m_byLights >> i) & 1);
    m_controls.SetCheck(IDC_LIGHT_MODEL_0, m_nLightModel == 0);
    m_controls.SetCheck(IDC_LIGHT_MODEL_1, m_nLightModel == 1);
}

int CLightSetupLogic::OnOK()
{
    BYTE lights = 0;
    for (int i = 0; i < kLightCount; ++i)
        if (m_controls.GetCheck(IDC_LIGHT_FIRST + i))
            lights = BYTE(lights | (1u << i));
    // Only the second button is read, so with neither button checked the model is 0.
    const BYTE model = m_controls.GetCheck(IDC_LIGHT_MODEL_1) ? 1 : 0;
    // Compared with the values given at the start: 5 with light 1 added becomes 7 and answers 1,
    // while checking a light and clearing it again answers 0.
    if (lights != m_byLights || model != m_nLightModel) {
        m_byLights = lights;
        m_nLightModel = model;
        m_bChanged = true;
    }
    return m_bChanged ? 1 : 0;
}

} // namespace qap
