// Items of the property grid beyond the stock ones:
//   CBoundedDoubleSpinProp  a double with a two-half spin button (decrease,
//                           increase) that keeps to its bounds;
//   CBoundedNumberPairProp  two bounded numbers edited as one text
//                           "height, width", with two CBoundedNumberSubProp;
//   CCheckBoxProp           a check box drawn in the name column, toggled by
//                           a click in it, a double click or Space.
// The grid owns the items (Append / AppendIn). Numbers are shown with a
// number of decimals and trimmed zeros (PropertyItemLogic.h).
#pragma once

#include "appshell/PropertyItemLogic.h"

#include <wx/propgrid/props.h>
#include <wx/propgrid/propgrid.h>

#include <vector>

namespace brontal {

class CBoundedDoubleSpinProp : public wxFloatProperty {
public:
    CBoundedDoubleSpinProp(const wxString& name, double value, double minimum, double maximum,
                           const wxString& description = wxString(), long data = 0);

    // A step of 0 becomes PROP_DEFAULT_STEP.
    void SetRange(double minimum, double maximum, double step);
    void SetDecimals(int decimals) { m_nDecimals = decimals; }
    double GetStep() const { return m_dStep; }

    // A click on the decrease (direction -1) or increase (+1) half: one
    // step, kept within the bounds; the grid's owner is told of a change.
    void OnClickButton(int direction);

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    // Typed text: anything but a number within the bounds is refused with
    // a message in the words of the numeric edits that names the range.
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    const wxPGEditor* DoGetEditorClass() const override;
    // No toolkit validator: the check above speaks for the item.
    wxValidator* DoGetValidator() const override { return nullptr; }

private:
    double m_dMin;
    double m_dMax;
    double m_dStep = PROP_DEFAULT_STEP;
    int m_nDecimals = 2;
    bool m_bTrimZeros = true;
    char m_cDecimalPoint;
};

class CBoundedNumberSubProp : public wxFloatProperty {
public:
    CBoundedNumberSubProp(const wxString& name, double value, int minimum, int maximum,
                          const wxString& description = wxString());

    void SetDecimals(int decimals) { m_nDecimals = decimals; }
    SIntBounds GetBounds() const { return m_bounds; }

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    // Typed text: a number outside the bounds is refused with a message.
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;

private:
    SIntBounds m_bounds;
    int m_nDecimals = 1;
    bool m_bTrimZeros = true;
    char m_cDecimalPoint;
};

class CBoundedNumberPairProp : public wxPGProperty {
public:
    // Adds its two sub-items (names first and second, values 0).
    CBoundedNumberPairProp(const wxString& name, int firstMin, int firstMax, int secondMin, int secondMax,
                           const wxString& firstName = "Height", const wxString& secondName = "Width",
                           long data = 0);

    CBoundedNumberSubProp* GetSub(unsigned index) const;
    // The text "first, second" of the sub-items' values.
    wxString ComposedText() const;

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    // "first, second": both within their bounds are given to the sub-items;
    // otherwise the height or width message and nothing changes.
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    wxVariant ChildChanged(wxVariant& thisValue, int childIndex, wxVariant& childValue) const override;
    void RefreshChildren() override;

private:
    // The value the pair holds: its numbers at full precision.
    static wxString HeldText(const std::vector<double>& values);

    SIntBounds m_first;
    SIntBounds m_second;
};

class CCheckBoxProp : public wxPGProperty {
public:
    CCheckBoxProp(const wxString& name, bool checked, const wxString& description = wxString(), long data = 0);

    bool IsChecked() const { return GetValue().GetLong() != 0; }
    // The square where the box was drawn last (the grid's unscrolled
    // coordinates); empty before the first drawing.
    const wxRect& GetCheckRect() const { return m_checkRect; }
    void SetCheckRect(const wxRect& rect) const { m_checkRect = rect; }

    // A click in the name column at pt (grid coordinates): toggles when
    // the item is enabled and pt lies in the box.
    void OnClickName(const wxPoint& pt);
    // A double click (its second press arrives as the double click alone):
    // an enabled item toggles, in the box as on the name.
    void OnDblClk(const wxPoint& pt);
    // A character for the item: Space toggles; every character is taken.
    bool PushChar(int ch);

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    wxPGCellRenderer* GetCellRenderer(int column) const override;
    const wxPGEditor* DoGetEditorClass() const override;

    // Routes the grid's clicks, double clicks and Space to its check-box
    // items; done on the first drawing of such an item, once per grid.
    static void HookGrid(wxPropertyGrid& grid);

private:
    void Toggle();

    mutable wxRect m_checkRect;
};

} // namespace brontal
