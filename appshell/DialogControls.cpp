/*
 * Implements the dialog controls in memory, with maps keyed by control number, and adds two
 * helpers that work on any implementation. The const getters give a default for an unknown number
 * and add no entry, while edits are created on first use by EditAt. Once a number has an edit, its
 * text is read and written there rather than in m_texts, so GetText and SetText look for an edit
 * first.
 */
#include "appshell/DialogControls.h"

namespace brontal {

void CheckRadio(IDialogControls& controls, std::initializer_list<int> group, int chosen)
{
    for (int id : group)
        controls.SetCheck(id, id == chosen);
}

int FindExactItem(const IDialogControls& controls, int id, const CString& text)
{
    const int count = controls.GetItemCount(id);
    for (int row = 0; row < count; ++row) {
        if (controls.GetItemText(id, row) == text)
            return row;
    }
    return -1;
}

// An edit in memory: its text, modified flag and number logic.
struct CMemoryDialogControls::SEdit : IEditControl {
    SEdit() : logic(*this) {}
    bool HasWindow() const override { return true; }
    CString GetText() const override { return text; }
    void SetText(const CString& t) override { text = t; }
    bool IsModified() const override { return modified; }
    void SetModified(bool m) override { modified = m; }
    void FocusAndSelectAll() override { ++focus; }

    CString text;
    bool modified = false;
    int focus = 0;
    CFloatEditLogic logic;
};

// Defined here because destroying the map of edits needs SEdit complete, and the header only
// declares it.
CMemoryDialogControls::CMemoryDialogControls() = default;
CMemoryDialogControls::~CMemoryDialogControls() = default;

CMemoryDialogControls::SEdit& CMemoryDialogControls::EditAt(int id)
{
    auto& slot = m_edits[id];
    if (!slot)
        slot = std::make_unique<SEdit>();
    return *slot;
}

bool CMemoryDialogControls::GetCheck(int id) const
{
    auto it = m_checks.find(id);
    return it != m_checks.end() && it->second;
}

void CMemoryDialogControls::SetCheck(int id, bool on) { m_checks[id] = on; }

CString CMemoryDialogControls::GetText(int id) const
{
    if (auto e = m_edits.find(id); e != m_edits.end())
        return e->second->text;
    auto it = m_texts.find(id);
    return it == m_texts.end() ? CString() : it->second;
}

void CMemoryDialogControls::SetText(int id, const CString& text)
{
    if (auto e = m_edits.find(id); e != m_edits.end()) {
        e->second->text = text;
        return;
    }
    m_texts[id] = text;
}

void CMemoryDialogControls::SetTextLimit(int id, int limit) { m_limits[id] = limit; }

void CMemoryDialogControls::SetCaption(const CString& text) { m_caption = text; }

void CMemoryDialogControls::SetItems(int id, const std::vector<CString>& items)
{
    m_items[id] = items;
    // Each row gets -1 so that texts and integers keep the same length; the old selection would
    // point into the replaced list.
    m_itemData[id].assign(items.size(), -1);
    m_selections[id] = -1;
}

void CMemoryDialogControls::AddItem(int id, const CString& text, int data)
{
    m_items[id].push_back(text);
    std::vector<int>& rows = m_itemData[id];
    // Pads with -1 up to the row before the new one, so that the integer lands on its own row:
    // with two rows present, the list has three after the push, the integers are sized to two and
    // the new one becomes the third.
    rows.resize(m_items[id].size() - 1, -1);
    rows.push_back(data);
}

int CMemoryDialogControls::GetItemCount(int id) const { return int(GetItems(id).size()); }

CString CMemoryDialogControls::GetItemText(int id, int row) const
{
    const std::vector<CString>& items = GetItems(id);
    return row >= 0 && row < int(items.size()) ? items[size_t(row)] : CString();
}

int CMemoryDialogControls::GetItemData(int id, int row) const
{
    auto it = m_itemData.find(id);
    if (it == m_itemData.end() || row < 0 || row >= int(it->second.size()))
        return -1;
    return it->second[size_t(row)];
}

int CMemoryDialogControls::GetSelection(int id) const
{
    auto it = m_selections.find(id);
    return it == m_selections.end() ? -1 : it->second;
}

void CMemoryDialogControls::SetSelection(int id, int row) { m_selections[id] = row; }

void CMemoryDialogControls::Enable(int id, bool on) { m_enabled[id] = on; }

bool CMemoryDialogControls::IsEnabled(int id) const
{
    // Unlike a check mark, enabling defaults to true: only an explicit Enable(id, false) makes
    // this read false.
    auto it = m_enabled.find(id);
    return it == m_enabled.end() || it->second;
}

void CMemoryDialogControls::FocusAndSelect(int id) { EditAt(id).FocusAndSelectAll(); }

IEditControl* CMemoryDialogControls::Edit(int id)
{
    SEdit& edit = EditAt(id);
    // A text set before the edit existed moves into it. Erasing the old entry matters, since
    // otherwise every later call would put that text back over what the edit holds by then.
    if (auto t = m_texts.find(id); t != m_texts.end()) {
        edit.text = t->second;
        m_texts.erase(t);
    }
    return &edit;
}

CFloatEditLogic& CMemoryDialogControls::FloatEdit(int id)
{
    IEditControl* edit = Edit(id);
    return static_cast<SEdit*>(edit)->logic;
}

// SetText changes the text without touching the modified flag, so a rule that depends on the flag
// has to be exercised through Type.
void CMemoryDialogControls::Type(int id, const CString& text)
{
    SEdit& edit = EditAt(id);
    edit.text = text;
    edit.modified = true;
}

void CMemoryDialogControls::ClickRadio(std::initializer_list<int> group, int id) { CheckRadio(*this, group, id); }

const std::vector<CString>& CMemoryDialogControls::GetItems(int id) const
{
    // The result is a reference, so the empty list must outlive the call.
    static const std::vector<CString> none;
    auto it = m_items.find(id);
    return it == m_items.end() ? none : it->second;
}

int CMemoryDialogControls::GetTextLimit(int id) const
{
    auto it = m_limits.find(id);
    return it == m_limits.end() ? 0 : it->second;
}

int CMemoryDialogControls::GetFocusCount(int id) const
{
    auto it = m_edits.find(id);
    return it == m_edits.end() ? 0 : it->second->focus;
}

} // namespace brontal
