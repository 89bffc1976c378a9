/*
 * Shows the mass item editor and its four helper windows, passing button presses, scrolling and
 * closing on to logic objects that hold the rules. The editor's logic opens the point, increment
 * and filter windows through callbacks set in the constructor, and the filter window opens the
 * single-filter window the same way. A helper works by reference on its parent's logic or data, so
 * what it applies is there when it ends. Fonts are set before the logic fills the controls, and
 * widths are measured after that.
 */
#include "designapp/dialogs/CDlgMasEdit.h"

#include "designapp/dialogs/MassSettingsLogic.h"

#include "appshell/CColorBox.h"
#include "appshell/DialogEnd.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace brontal {

namespace {

// The apply dialogs' scroll bar over the parent's list.
void ShowScroll(wxWindow& dialog, int id, const SListScroll& scroll)
{
    // The cast gives null when the layout has no such control or another type stands there;
    // nothing is shown then.
    if (auto* bar = dynamic_cast<wxScrollBar*>(dialog.FindWindow(id))) {
        // The highest position a scroll bar reaches is its range less the thumb, so the range is
        // one more than the maximum: maximum 4 gives range 5 and positions 0 to 4.
        bar->SetScrollbar(scroll.position, 1, scroll.maximum + 1, 1);
        bar->Enable(scroll.enabled);
    }
}

// Line up, line down and thumb tracking move the list's selection.
void BindScroll(wxWindow& dialog, int id, std::function<void(int)> moved)
{
    // The callback is captured by value because the handlers outlive this call. It gets the bar's
    // position, an index into the list, and not a step.
    for (const auto& type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_THUMBTRACK})
        dialog.Bind(type, [moved](wxScrollEvent& e) { moved(e.GetPosition()); }, id);
}

// The list is as wide as its heading plus a scroll bar and a character.
void FitListToHeading(wxWindow& dialog, int listId, int headingId)
{
    auto* list = dialog.FindWindow(listId);
    auto* heading = dialog.FindWindow(headingId);
    if (!list || !heading)
        return;
    // The heading is measured in the font it has now, so UseFixedFont must have run before.
    const int width = heading->GetTextExtent(heading->GetLabel()).GetWidth()
                      + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &dialog) + list->GetCharWidth();
    // The width only grows: a layout minimum larger than the heading needs is kept, and the
    // minimum height stays as it was.
    list->SetMinSize(wxSize(std::max(width, list->GetMinSize().GetWidth()), list->GetMinSize().GetHeight()));
    heading->SetMinSize(heading->GetTextExtent(heading->GetLabel()));
}

} // namespace

// Call it before FitListToHeading, which measures the heading in its current font. Ids without a
// window are passed over.
void UseFixedFont(wxWindow& dialog, std::initializer_list<int> ids)
{
    // The size comes from the dialog's own font, so the columns line up without the text growing
    // or shrinking against the other controls.
    const wxFont fixed(wxFontInfo(dialog.GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    for (int id : ids)
        if (wxWindow* w = dialog.FindWindow(id))
            w->SetFont(fixed);
}

// ---------------------------------------------------------------- editor

CDlgMasEdit::CDlgMasEdit(wxWindow* parent, const CMasListItem& item, UINT titleId)
    : CPackDialog(parent, IDD_MASS_EDIT), m_controls(*this), m_logic(m_controls, item, titleId)
{
    // The pointer is checked for null at both later uses, so the editor also runs without a colour
    // box.
    m_pColor = CColorBox::ReplaceDlgItem(this, IDC_EDIT_COLOR);
    for (int id : {IDC_EDIT_CHANGE, IDC_EDIT_ADD, IDC_EDIT_DELETE, IDC_EDIT_INCREMENT, IDC_EDIT_FILTERS,
                   IDC_EDIT_REVERSE})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressButton(id); }, id);
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { PressButton(IDC_EDIT_CHANGE); }, IDC_POINT_LIST);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { m_logic.Spin(1); }, IDC_EDIT_START_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { m_logic.Spin(-1); }, IDC_EDIT_START_SPIN);
    // Focus events do not travel up to the parent window, so this one is bound on the field
    // itself. Skip lets the control do its own focus handling afterwards.
    if (wxWindow* start = FindWindow(IDC_EDIT_START))
        start->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            m_logic.StartKillFocus();
            e.Skip();
        });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressClose(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressClose(); });

    // The helper window lives on the stack for the length of DoModal. It gets the editor's logic
    // by reference, so points applied in it reach the list while it is still open.
    m_logic.m_runPointDialog = [this](CMassEditLogic& editor, int mode) {
        CDlgMasItem dialog(this, editor, mode);
        return dialog.DoModal();
    };
    m_logic.m_runIncrement = [this](double& increment) {
        CDlgIncrement dialog(this, increment);
        return dialog.DoModal();
    };
    m_logic.m_runFilters = [this](CFilterArray& filters) {
        CDlgMasFilter dialog(this, filters);
        return dialog.DoModal();
    };
}

bool CDlgMasEdit::OnInitDialog()
{
    UseFixedFont(*this, {IDC_POINT_LIST, IDC_POINT_HEADING});
    m_logic.Init();
    SetTitle(ToWx(m_logic.GetTitle()));
    if (auto* spin = dynamic_cast<wxSpinButton*>(FindWindow(IDC_EDIT_START_SPIN))) {
        // The button serves for its up and down events; its value is not read here. Starting at 0
        // in a range that is equal on both sides leaves room to step either way.
        spin->SetRange(-MASS_SPIN_RANGE, MASS_SPIN_RANGE);
        spin->SetValue(0);
    }
    if (m_pColor)
        m_pColor->SetColor(m_logic.GetItem().m_color);
    // This follows the font change and Init, and comes before Fit, which sizes the window from the
    // minimum sizes set here.
    FitListToHeading(*this, IDC_POINT_LIST, IDC_POINT_HEADING);
    Fit();
    CentreOnScreen();
    return true;
}

void CDlgMasEdit::PressButton(int id)
{
    m_logic.Command(id);
}

void CDlgMasEdit::PressClose()
{
    // The colour reaches the logic at closing. Without a colour box the item's own colour is
    // handed back, so it does not count as a new one.
    EndDialogModalOrNot(*this, m_logic.Close(m_pColor ? m_pColor->GetColor() : m_logic.GetItem().m_color));
}

// ---------------------------------------------------------------- point

CDlgMasItem::CDlgMasItem(wxWindow* parent, CMassEditLogic& editor, int mode)
    : CPackDialog(parent, IDD_MASS_POINT), m_controls(*this), m_editor(editor), m_logic(m_controls, editor, mode)
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressClose(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressClose(); });
    BindScroll(*this, IDC_POINT_SCROLL, [this](int position) { ScrollTo(position); });
}

bool CDlgMasItem::OnInitDialog()
{
    // When Init refuses, the end is put off with CallAfter until events are handled again, because
    // the dialog is still being set up at this point. The answer is then 0.
    if (!m_logic.Init()) {
        CallAfter([this] { EndDialogModalOrNot(*this, 0); });
        return false;
    }
    SetTitle(ToWx(AfxLoadString(m_logic.GetTitleId())));
    UpdateScroll();
    CentreOnParent();
    return true;
}

void CDlgMasItem::UpdateScroll()
{
    // The position and limits come from the editor, whose list the bar walks, and not from this
    // window's own logic.
    ShowScroll(*this, IDC_POINT_SCROLL, m_editor.Scroll());
}

void CDlgMasItem::PressOK()
{
    // The result of OK does not end the window. The bar is set again because applying a point can
    // change the parent's list.
    m_logic.OK();
    UpdateScroll();
}

void CDlgMasItem::ScrollTo(int position)
{
    // After the move the bar is set from the editor's state, so it shows where the list really
    // stands.
    m_logic.ScrollTo(position);
    UpdateScroll();
}

void CDlgMasItem::PressClose()
{
    EndDialogModalOrNot(*this, m_logic.Close());
}

// ---------------------------------------------------------------- increment

CDlgIncrement::CDlgIncrement(wxWindow* parent, double& increment)
    : CPackDialog(parent, IDD_MASS_INCREMENT), m_controls(*this), m_logic(m_controls, increment)
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgIncrement::OnInitDialog()
{
    m_logic.Init();
    CentreOnParent();
    return true;
}

void CDlgIncrement::PressOK()
{
    // An answer other than IDOK keeps the window open for another try.
    if (m_logic.OK() == IDOK)
        EndDialogModalOrNot(*this, IDOK);
}

void CDlgIncrement::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

// ---------------------------------------------------------------- filters

CDlgMasFilter::CDlgMasFilter(wxWindow* parent, CFilterArray& filters)
    : CPackDialog(parent, IDD_MASS_FILTERS), m_controls(*this), m_logic(m_controls, filters)
{
    for (int id : {IDC_FILTER_CHANGE, IDC_FILTER_APPEND, IDC_FILTER_INSERT, IDC_FILTER_DELETE})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressButton(id); }, id);
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { PressButton(IDC_FILTER_CHANGE); }, IDC_POINT_LIST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressClose(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressClose(); });
    // The single-filter window works on this window's logic by reference, as the point window does
    // on the editor's.
    m_logic.m_runFilterDialog = [this](CMassFilterLogic& list, int mode) {
        CDlgFilterItem dialog(this, list, mode);
        return dialog.DoModal();
    };
}

bool CDlgMasFilter::OnInitDialog()
{
    UseFixedFont(*this, {IDC_POINT_LIST, IDC_POINT_HEADING});
    m_logic.Init();
    FitListToHeading(*this, IDC_POINT_LIST, IDC_POINT_HEADING);
    Fit();
    CentreOnScreen();
    return true;
}

void CDlgMasFilter::PressButton(int id)
{
    m_logic.Command(id);
}

void CDlgMasFilter::PressClose()
{
    EndDialogModalOrNot(*this, m_logic.Close());
}

// ---------------------------------------------------------------- filter

CDlgFilterItem::CDlgFilterItem(wxWindow* parent, CMassFilterLogic& list, int mode)
    : CPackDialog(parent, IDD_MASS_FILTER), m_controls(*this), m_list(list), m_logic(m_controls, list, mode)
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressClose(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressClose(); });
    BindScroll(*this, IDC_FILTER_SCROLL, [this](int position) { ScrollTo(position); });
}

bool CDlgFilterItem::OnInitDialog()
{
    // As in the point window, a refused Init ends the dialog with 0 once events are handled again.
    if (!m_logic.Init()) {
        CallAfter([this] { EndDialogModalOrNot(*this, 0); });
        return false;
    }
    SetTitle(ToWx(AfxLoadString(m_logic.GetTitleId())));
    UpdateScroll();
    CentreOnParent();
    return true;
}

void CDlgFilterItem::UpdateScroll()
{
    // The scroll state belongs to the parent's filter list, so it is read from there after each
    // apply and move.
    ShowScroll(*this, IDC_FILTER_SCROLL, m_list.Scroll());
}

void CDlgFilterItem::PressOK()
{
    m_logic.OK();
    UpdateScroll();
}

void CDlgFilterItem::ScrollTo(int position)
{
    m_logic.ScrollTo(position);
    UpdateScroll();
}

void CDlgFilterItem::PressClose()
{
    EndDialogModalOrNot(*this, m_logic.Close());
}

} // namespace brontal
