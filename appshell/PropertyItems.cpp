/*
 * Implements property-grid items for a stepped double, a pair of bounded numbers and a check box,
 * with the editors and renderers they need. Typed text reaches an item through StringToValue,
 * which returns true only when there is a new value to take; button clicks and Space go through
 * ChangePropertyValue, so the grid announces them. The pair holds its numbers as one text and
 * passes them to its sub-items in RefreshChildren. Check-box items depend on being drawn: drawing
 * records where the box is and hooks the grid's events.
 */
#include "appshell/PropertyItems.h"

#include "appshell/CControlArtwork.h"

#include "platform/NumberFormat.h"

#include <wx/propgrid/editors.h>
#include <wx/dc.h>
#include <wx/renderer.h>

#include <set>

namespace brontal {

namespace {

// The text of an item's own value (attached to a grid or not).
wxString ShownText(const wxPGProperty& property)
{
    wxVariant value = property.GetValue();
    return property.ValueToString(value, wxPG_EDITABLE_VALUE);
}

// ---- the spin item's editor: a text field and two image buttons ----

class CSpinButtonsEditor : public wxPGTextCtrlEditor {
public:
    wxString GetName() const override { return "BrontalBoundedSpin"; }

    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        // The buttons come first because the text field gets the width they leave. Button 0
        // decreases and button 1 increases, as OnEvent expects, and OnEvent finds them again as
        // the secondary control.
        auto* buttons = new wxPGMultiButton(grid, size);
        buttons->Add(CControlArtwork::SpinImage(0));
        buttons->Add(CControlArtwork::SpinImage(1));
        wxPGWindowList windows = wxPGTextCtrlEditor::CreateControls(grid, property, pos, buttons->GetPrimarySize());
        buttons->Finalize(grid, pos);
        windows.SetSecondary(buttons);
        return windows;
    }

    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* control, wxEvent& event) const override
    {
        auto* spin = dynamic_cast<CBoundedDoubleSpinProp*>(property);
        auto* buttons = dynamic_cast<wxPGMultiButton*>(grid->GetEditorControlSecondary());
        if (spin && buttons && event.GetEventType() == wxEVT_BUTTON && buttons->GetCount() == 2) {
            const int direction = event.GetId() == buttons->GetButtonId(0) ? -1
                                  : event.GetId() == buttons->GetButtonId(1) ? +1
                                                                             : 0;
            if (direction != 0) {
                spin->OnClickButton(direction);
                // The open text field still shows the old number, so it is rewritten. This happens
                // even when the step was held at a bound, which discards typed text not yet taken.
                if (wxWindow* text = grid->GetEditorControl())
                    SetControlStringValue(spin, text, ShownText(*spin));
                return false; // the item has taken and announced its new value
            }
        }
        return wxPGTextCtrlEditor::OnEvent(grid, property, control, event);
    }
};

const wxPGEditor* SpinButtonsEditor()
{
    // The static makes registration happen once, on first use; the library takes ownership of the
    // editor.
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CSpinButtonsEditor);
    return editor;
}

// ---- the check box in the name column ----

// The editor of a check-box item: no control at all. A text field in the
// value column would hold the value as it was when the item was selected
// and write it back when the selection moves on, undoing a click in the box.
class CNoControlEditor : public wxPGEditor {
public:
    wxString GetName() const override { return "CheckBoxInName"; }
    wxPGWindowList CreateControls(wxPropertyGrid*, wxPGProperty*, const wxPoint&, const wxSize&) const override
    {
        return wxPGWindowList(nullptr);
    }
    void UpdateControl(wxPGProperty*, wxWindow*) const override {}
    bool OnEvent(wxPropertyGrid*, wxPGProperty*, wxWindow*, wxEvent&) const override { return false; }
};

const wxPGEditor* NoControlEditor()
{
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CNoControlEditor);
    return editor;
}

class CCheckBoxNameRenderer : public wxPGDefaultRenderer {
public:
    bool Render(wxDC& dc, const wxRect& rect, const wxPropertyGrid* grid, wxPGProperty* property, int column,
                int item, int flags) const override
    {
        auto* check = dynamic_cast<CCheckBoxProp*>(property);
        if (!check || !grid)
            return wxPGDefaultRenderer::Render(dc, rect, grid, property, column, item, flags);
        CCheckBoxProp::HookGrid(const_cast<wxPropertyGrid&>(*grid));
        // The name rectangle inset by one pixel, made square.
        wxRect box = wxRect(rect).Deflate(1);
        // For a name cell at x 20 with height 20, the box is 18 by 18 and covers x 21 to 38. The
        // name starts at 40, and its width is cut so that its right edge stays in place.
        box.width = box.height;
        // Kept in the grid's unscrolled coordinates, where the clicks are
        // looked up: the cell may be drawn into a buffer of the visible rows
        // whose y does not count from the grid's top.
        wxRect kept = box;
        // With a row top of 100 and the box one pixel into the cell, the kept y is 101 wherever
        // the cell was drawn. For a negative row top the drawn y stays.
        if (const int rowTop = property->GetY(); rowTop >= 0)
            kept.y = rowTop + (box.y - rect.y);
        check->SetCheckRect(kept);
        // The name from one pixel right of the box.
        wxRect name = rect;
        name.x = box.GetRight() + 2;
        name.width = rect.GetRight() - name.x + 1;
        // The order matters: the name is drawn first, then the strip to its left is filled with
        // the background, and the box goes on top. Filling the strip later would cover the box.
        const bool done = wxPGDefaultRenderer::Render(dc, name, grid, property, column, item, flags);
        const bool selected = (flags & Selected) != 0;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(selected ? grid->GetSelectionBackgroundColour() : grid->GetCellBackgroundColour()));
        dc.DrawRectangle(wxRect(rect.x, rect.y, name.x - rect.x, rect.height));
        const wxColour text = dc.GetTextForeground();
        int state = check->IsChecked() ? int(wxCONTROL_CHECKED) : 0;
        if (!check->IsEnabled())
            state |= wxCONTROL_DISABLED;
        wxRendererNative::Get().DrawCheckBox(const_cast<wxPropertyGrid*>(grid), dc, box, state);
        dc.SetTextForeground(text);
        return done;
    }
};

// The value column of a check-box item stays empty.
class CEmptyRenderer : public wxPGCellRenderer {
public:
    bool Render(wxDC&, const wxRect&, const wxPropertyGrid*, wxPGProperty*, int, int, int) const override
    {
        return false;
    }
};

// One instance of each serves every check-box item. GetCellRenderer hands out their addresses, so
// they must outlive the grids.
CCheckBoxNameRenderer g_checkBoxNameRenderer;
CEmptyRenderer g_emptyRenderer;

// The grids whose check-box items get their mouse and key events.
std::set<const wxPropertyGrid*>& HookedGrids()
{
    static std::set<const wxPropertyGrid*> grids;
    return grids;
}

CCheckBoxProp* CheckBoxAt(wxPropertyGrid& grid, const wxPoint& windowPoint, wxPoint& gridPoint)
{
    // The grid's hit test takes the window's point; the boxes are kept in
    // unscrolled coordinates.
    gridPoint = grid.CalcUnscrolledPosition(windowPoint);
    const wxPropertyGridHitTestResult hit = grid.HitTest(windowPoint);
    // Only column 0, the name column, counts. gridPoint is set even when null is returned.
    if (hit.GetColumn() != 0)
        return nullptr;
    return dynamic_cast<CCheckBoxProp*>(hit.GetProperty());
}

} // namespace

// ---- CBoundedDoubleSpinProp ----

CBoundedDoubleSpinProp::CBoundedDoubleSpinProp(const wxString& name, double value, double minimum, double maximum,
                                               const wxString& description, long data)
    : wxFloatProperty(name, wxPG_LABEL, value), m_dMin(minimum), m_dMax(maximum), m_cDecimalPoint(LocaleDecimalPoint())
{
    SetHelpString(description);
    SetClientData(reinterpret_cast<void*>(data));
}

// A value already outside the new range stays as it is; the bounds apply from the next step or
// typed text.
void CBoundedDoubleSpinProp::SetRange(double minimum, double maximum, double step)
{
    m_dMin = minimum;
    m_dMax = maximum;
    m_dStep = step == 0.0 ? PROP_DEFAULT_STEP : step;
}

void CBoundedDoubleSpinProp::OnClickButton(int direction)
{
    const wxVariant current = GetValue();
    const double value = current.IsNull() ? 0.0 : current.GetDouble();
    // Steps the full value, not the rounded text: 1.234 shows as 1.23, and a step of 0.1 makes it
    // 1.334, shown as 1.33.
    const double next = SpinStep(value, direction < 0 ? -1 : +1, m_dStep, m_dMin, m_dMax);
    if (next == value)
        return; // held at a bound: nothing changes, nobody is told
    const wxVariant stepped(next);
    if (wxPropertyGrid* grid = GetGrid())
        grid->ChangePropertyValue(this, stepped);
    else
        SetValue(stepped);
}

wxString CBoundedDoubleSpinProp::ValueToString(wxVariant& value, int) const
{
    if (value.IsNull())
        return wxString();
    // The decimal point was read from the locale at construction, so the locale has to be settled
    // before items are made; TrimFraction cuts nothing if it meets a different character.
    return wxString(FormatPropertyNumber(value.GetDouble(), m_nDecimals, m_bTrimZeros, m_cDecimalPoint).GetString());
}

bool CBoundedDoubleSpinProp::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    // Unedited text is no change. Without this test a value of 1.23456, shown as 1.23, would
    // become 1.23 when the untouched text is committed.
    if (text == ShownText(*this))
        return false;
    double value = 0.0;
    if (CheckBoundedDouble(CString(text.utf8_string()), m_dMin, m_dMax, &value) != ECheckResult::Accepted)
        return false;
    // The text can differ while the number is the same, such as 2.50 typed over 2.5.
    if (!variant.IsNull() && variant.GetType() == "double" && variant.GetDouble() == value)
        return false;
    variant = value;
    return true;
}

const wxPGEditor* CBoundedDoubleSpinProp::DoGetEditorClass() const
{
    return SpinButtonsEditor();
}

// ---- CBoundedNumberSubProp ----

CBoundedNumberSubProp::CBoundedNumberSubProp(const wxString& name, double value, int minimum, int maximum,
                                             const wxString& description)
    : wxFloatProperty(name, wxPG_LABEL, value), m_bounds{minimum, maximum}, m_cDecimalPoint(LocaleDecimalPoint())
{
    SetHelpString(description);
}

wxString CBoundedNumberSubProp::ValueToString(wxVariant& value, int) const
{
    if (value.IsNull())
        return wxString();
    return wxString(FormatPropertyNumber(value.GetDouble(), m_nDecimals, m_bTrimZeros, m_cDecimalPoint).GetString());
}

bool CBoundedNumberSubProp::StringToValue(wxVariant& variant, const wxString& text, int argFlags) const
{
    if (text == ShownText(*this))
        return false;
    // The whole-number reading only decides acceptance, hence no output pointer. The base class
    // reads the text again as a double, so 12.5 keeps its fraction.
    if (CheckBoundedNumber(CString(text.utf8_string()), m_bounds, nullptr) != ECheckResult::Accepted)
        return false;
    return wxFloatProperty::StringToValue(variant, text, argFlags);
}

// ---- CBoundedNumberPairProp ----

CBoundedNumberPairProp::CBoundedNumberPairProp(const wxString& name, int firstMin, int firstMax, int secondMin,
                                               int secondMax, const wxString& firstName, const wxString& secondName,
                                               long data)
    : wxPGProperty(name, wxPG_LABEL), m_first{firstMin, firstMax}, m_second{secondMin, secondMax}
{
    SetClientData(reinterpret_cast<void*>(data));
    // The grid asks a composed item for its new value when a sub-item changes.
    ChangeFlag(wxPG_PROP_COMPOSED_VALUE, true);
    // The children must exist before SetValue, as RefreshChildren fills only those present. Index
    // 0 goes with m_first and index 1 with m_second, the order of the numbers in the text.
    AddPrivateChild(new CBoundedNumberSubProp(firstName, 0.0, firstMin, firstMax));
    AddPrivateChild(new CBoundedNumberSubProp(secondName, 0.0, secondMin, secondMax));
    SetValue(wxVariant(HeldText({0.0, 0.0})));
}

CBoundedNumberSubProp* CBoundedNumberPairProp::GetSub(unsigned index) const
{
    return index < GetChildCount() ? dynamic_cast<CBoundedNumberSubProp*>(Item(index)) : nullptr;
}

wxString CBoundedNumberPairProp::ComposedText() const
{
    wxString text;
    for (unsigned i = 0; i < GetChildCount(); ++i) {
        if (i)
            text += ", ";
        text += ShownText(*Item(i));
    }
    return text;
}

// The passed variant is ignored, so a new held value shows only after RefreshChildren has handed
// it to the sub-items.
wxString CBoundedNumberPairProp::ValueToString(wxVariant&, int) const
{
    return ComposedText();
}

bool CBoundedNumberPairProp::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    // Sub-items at 12.5 and 8 show 12.5, 8. CheckNumberPair yields whole numbers, so without this
    // test committing the unedited text would cut 12.5 to 12.
    if (text == ComposedText())
        return false;
    std::vector<int> values;
    if (CheckNumberPair(CString(text.utf8_string()), m_first, m_second, &values) != ECheckResult::Accepted)
        return false;
    // The pair holds the numbers at full precision; RefreshChildren hands
    // them to the sub-items, whose texts make the pair's shown text.
    variant = wxVariant(HeldText(std::vector<double>(values.begin(), values.end())));
    return true;
}

wxVariant CBoundedNumberPairProp::ChildChanged(wxVariant&, int childIndex, wxVariant& childValue) const
{
    std::vector<double> values;
    for (unsigned i = 0; i < GetChildCount(); ++i) {
        // The changed number comes from childValue, as the sub-item may still hold the old one.
        // With 10, 20 held and 25 given for index 1, the result is 10, 25.
        const wxVariant value = int(i) == childIndex ? childValue : Item(i)->GetValue();
        values.push_back(value.IsNull() ? 0.0 : value.GetDouble());
    }
    return wxVariant(HeldText(values));
}

void CBoundedNumberPairProp::RefreshChildren()
{
    // The held text gives the sub-items their numbers.
    const std::string text = GetValue().IsNull() ? std::string() : GetValue().GetString().utf8_string();
    size_t start = 0;
    // Missing numbers are not filled with 0 as in SplitNumberList: for the text 5, start becomes
    // 2, past the size of 1, and the second sub-item keeps its value.
    for (unsigned i = 0; i < GetChildCount() && start <= text.size(); ++i) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        Item(i)->SetValue(wxVariant(ScanDouble(text.substr(start, end - start).c_str())));
        start = end + 1;
    }
}

// Seventeen significant digits bring a finite double back exactly; 0.1 is held as
// 0.10000000000000001. RefreshChildren splits at the comma, so the numbers themselves must be
// written without one.
wxString CBoundedNumberPairProp::HeldText(const std::vector<double>& values)
{
    wxString text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += ", ";
        text += NumFormat("%.17g", values[i]);
    }
    return text;
}

// ---- CCheckBoxProp ----

CCheckBoxProp::CCheckBoxProp(const wxString& name, bool checked, const wxString& description, long data)
    : wxPGProperty(name, wxPG_LABEL)
{
    SetValue(wxVariant(long(checked ? 1 : 0)));
    SetHelpString(description);
    SetClientData(reinterpret_cast<void*>(data));
    ChangeFlag(wxPG_PROP_NOEDITOR, true);
}

wxString CCheckBoxProp::ValueToString(wxVariant& value, int) const
{
    return value.IsNull() ? wxString() : wxString::Format("%ld", value.GetLong());
}

bool CCheckBoxProp::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    long v = 0;
    // All numbers but 0 mean checked, so 5 is stored as 1. The variant is written even when false
    // is returned because the state is the same.
    if (!text.ToLong(&v))
        return false;
    variant = wxVariant(long(v != 0 ? 1 : 0));
    return variant != GetValue();
}

wxPGCellRenderer* CCheckBoxProp::GetCellRenderer(int column) const
{
    return column == 0 ? static_cast<wxPGCellRenderer*>(&g_checkBoxNameRenderer)
                       : static_cast<wxPGCellRenderer*>(&g_emptyRenderer);
}

const wxPGEditor* CCheckBoxProp::DoGetEditorClass() const
{
    return NoControlEditor();
}

void CCheckBoxProp::Toggle()
{
    const wxVariant toggled(long(IsChecked() ? 0 : 1));
    if (wxPropertyGrid* grid = GetGrid()) {
        grid->ChangePropertyValue(this, toggled);
        grid->RefreshProperty(this);
    } else {
        SetValue(toggled);
    }
}

void CCheckBoxProp::OnClickName(const wxPoint& pt)
{
    // m_checkRect is empty until the first drawing, so no click can hit before then. pt must be in
    // unscrolled coordinates, as CheckBoxAt gives them.
    if (IsEnabled() && m_checkRect.Contains(pt))
        Toggle();
}

// In the box the first press has already toggled through OnClickName, so the double click sets the
// state back. On the name the first press does nothing, and the item ends up toggled once.
void CCheckBoxProp::OnDblClk(const wxPoint& /*pt*/)
{
    // The second press of a double click comes as the double click alone:
    // in the box it toggles as a click does, on the name it toggles too.
    if (IsEnabled())
        Toggle();
}

bool CCheckBoxProp::PushChar(int ch)
{
    if (ch == ' ')
        OnDblClk(wxPoint(m_checkRect.GetLeft() - 1, m_checkRect.GetTop() - 1));
    return true;
}

void CCheckBoxProp::HookGrid(wxPropertyGrid& grid)
{
    // Render calls this at each drawing. Binding a grid again would run two handlers for one click
    // and toggle twice.
    if (!HookedGrids().insert(&grid).second)
        return;
    // Destroy events of child windows can travel up to the grid, hence the test of the sender. The
    // pointer is erased because a later grid at the same address would otherwise never be hooked.
    grid.Bind(wxEVT_DESTROY, [&grid](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == &grid)
            HookedGrids().erase(&grid);
        event.Skip();
    });
    // These handlers run before the grid's own, and Skip lets the grid go on, for example to
    // select the row. Capturing the grid by reference holds because the handlers go away with it.
    grid.Bind(wxEVT_LEFT_DOWN, [&grid](wxMouseEvent& event) {
        wxPoint pt;
        if (CCheckBoxProp* check = CheckBoxAt(grid, event.GetPosition(), pt))
            check->OnClickName(pt);
        event.Skip();
    });
    grid.Bind(wxEVT_LEFT_DCLICK, [&grid](wxMouseEvent& event) {
        wxPoint pt;
        if (CCheckBoxProp* check = CheckBoxAt(grid, event.GetPosition(), pt))
            check->OnDblClk(pt);
        event.Skip();
    });
    auto key = [&grid](wxKeyEvent& event) {
        auto* check = dynamic_cast<CCheckBoxProp*>(grid.GetSelection());
        // Space for a selected check-box item is not skipped, so the grid does not act on it too.
        // The handler is bound to key-down and character events, and toggling on key-down only
        // keeps one press from counting twice.
        if (!check || event.GetKeyCode() != WXK_SPACE) {
            event.Skip();
            return;
        }
        if (event.GetEventType() == wxEVT_KEY_DOWN)
            check->PushChar(' ');
    };
    grid.Bind(wxEVT_KEY_DOWN, key);
    grid.Bind(wxEVT_CHAR, key);
}

} // namespace brontal
