// A dialog's controls as plain values, for the headless tests of the
// dialog logic: edits (typing marks them modified), checks, labels,
// lists, enabling and focus; the caption. Controls spring into being when
// first used, except those named missing.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "appshell/DialogControls.h"

namespace qaptest {

// Keeps a dialog's controls in maps keyed by control number, so dialog logic can run without
// windows. Setters and EditAt create an entry on first use; the const getters only look, and
// answer off, empty, -1 or enabled for a number they do not know. A float edit's logic is built on
// the fake edit of the same number, so text typed there reaches it. Tests play the user by
// changing these values, and nothing here calls the logic back.
class CFakeEdit : public brontal::IEditControl {
public:
    bool HasWindow() const override { return true; }
    CString GetText() const override { return m_text; }
    // Leaves the modified flag alone, unlike Type: text set by the program does not count as the
    // user's change.
    void SetText(const CString& text) override { m_text = text; }
    bool IsModified() const override { return m_modified; }
    void SetModified(bool modified) override { m_modified = modified; }
    // Only counts the calls, so a test can tell how often the text was selected.
    void FocusAndSelectAll() override { ++m_selectAllCount; }
    // What the user does: the text changes and the control is modified.
    void Type(const char* text)
    {
        m_text = text;
        m_modified = true;
    }
    CString m_text;
    bool m_modified = false;
    int m_selectAllCount = 0;
    int m_limit = 0;
};

class CFakeControls : public brontal::IDialogControls {
public:
    struct List {
        // Each row is its text and its item data.
        std::vector<std::pair<CString, int>> rows;
        int selection = -1;
    };

    bool GetCheck(int id) const override { return m_checks.count(id) && m_checks.at(id); }
    void SetCheck(int id, bool on) override { m_checks[id] = on; }
    CString GetText(int id) const override
    {
        // A number counts as an edit once EditAt has created one; until then its text is kept as a
        // label. A label's text is no longer returned after an edit with that number appears.
        if (m_edits.count(id))
            return m_edits.at(id)->GetText();
        return m_labels.count(id) ? m_labels.at(id) : CString();
    }
    void SetText(int id, const CString& text) override
    {
        if (m_edits.count(id))
            m_edits.at(id)->SetText(text);
        else
            m_labels[id] = text;
    }
    void SetTextLimit(int id, int characters) override { EditAt(id).m_limit = characters; }
    void SetCaption(const CString& text) override { m_caption = text; }
    void SetItems(int id, const std::vector<CString>& items) override
    {
        // A new List also drops the old selection back to -1.
        m_lists[id] = List();
        for (const CString& item : items)
            AddItem(id, item, -1);
    }
    void AddItem(int id, const CString& text, int data) override { m_lists[id].rows.emplace_back(text, data); }
    int GetItemCount(int id) const override { return m_lists.count(id) ? int(m_lists.at(id).rows.size()) : 0; }
    CString GetItemText(int id, int row) const override
    {
        return row >= 0 && row < GetItemCount(id) ? m_lists.at(id).rows[size_t(row)].first : CString();
    }
    int GetItemData(int id, int row) const override
    {
        return row >= 0 && row < GetItemCount(id) ? m_lists.at(id).rows[size_t(row)].second : -1;
    }
    int GetSelection(int id) const override { return m_lists.count(id) ? m_lists.at(id).selection : -1; }
    void SetSelection(int id, int row) override
    {
        List& list = m_lists[id];
        // A row outside the list selects nothing, so rows must be added before one is selected:
        // row 2 of a two-row list gives -1.
        list.selection = row >= 0 && row < int(list.rows.size()) ? row : -1;
    }
    void Enable(int id, bool on) override { m_enabled[id] = on; }
    bool IsEnabled(int id) const override { return !m_enabled.count(id) || m_enabled.at(id); }
    void FocusAndSelect(int id) override { m_focus = id; }
    brontal::IEditControl* Edit(int id) override { return &EditAt(id); }
    brontal::CFloatEditLogic& FloatEdit(int id) override
    {
        // Created once per number, so later calls get the same logic with its state.
        auto& logic = m_floatEdits[id];
        if (!logic)
            logic = std::make_unique<brontal::CFloatEditLogic>(EditAt(id));
        return *logic;
    }

    CFakeEdit& EditAt(int id)
    {
        auto& edit = m_edits[id];
        if (!edit)
            edit = std::make_unique<CFakeEdit>();
        return *edit;
    }
    std::vector<CString> ListTexts(int id) const
    {
        std::vector<CString> texts;
        for (int i = 0; i < GetItemCount(id); ++i)
            texts.push_back(GetItemText(id, i));
        return texts;
    }
    // A fixed list, as a layout's combo box brings it.
    void SetListRows(int id, std::initializer_list<const char*> rows)
    {
        m_lists[id] = List();
        for (const char* row : rows)
            AddItem(id, row, 0);
    }

    std::map<int, std::unique_ptr<CFakeEdit>> m_edits;
    // Declared after m_edits and so destroyed before it: the logics go before the edits they were
    // built on.
    std::map<int, std::unique_ptr<brontal::CFloatEditLogic>> m_floatEdits;
    std::map<int, bool> m_checks;
    std::map<int, CString> m_labels;
    std::map<int, bool> m_enabled;
    std::map<int, List> m_lists;
    CString m_caption;
    int m_focus = 0;
};

// Loads the viewer's English pack texts once, and records message boxes
// for the lifetime of a test.
class CMessageRecorder {
public:
    // m_boxes is declared before m_scope, so it exists when the scope receives it and outlives the
    // scope.
    CMessageRecorder() : m_scope(m_boxes)
    {
        // A function-local static loads the pack with the first recorder only; later ones reuse
        // it.
        static const bool loaded = AfxGetLanguageStringTable().LoadPack(VIEWER_PACK_DIR);
        (void)loaded;
    }
    CRecordingMessageBoxService m_boxes;

private:
    CMessageBoxServiceScope m_scope;
};

} // namespace qaptest
