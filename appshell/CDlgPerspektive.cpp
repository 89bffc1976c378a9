/*
 * Lets the user pick a viewing direction from two axes and two tilt angles, by combo box, by
 * dragging on a field or by preset button. SetSelection fills the members, OnInitDialog shows
 * them, and GetSelection reads them back after the dialog has ended with wxID_OK. While the dialog
 * is open, the angle members follow the field's notifications, whereas axes chosen by hand stay in
 * the combo boxes until OnOK collects them. Controls are looked up by number at each use, and one
 * that the layout lacks is passed over.
 */
#include "appshell/CDlgPerspektive.h"

#include "appshell/DialogEnd.h"

#include "appshell/CControlArtwork.h"
#include "appshell/CPerspektiveWnd.h"

#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

namespace brontal {

namespace {

// The preset pictures' name endings: up, down (pressed), focused.
constexpr char kStateUp = 'U';
constexpr char kStateDown = 'D';
constexpr char kStateFocused = 'F';

wxRect ToRect(const SPixelRect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

} // namespace

CDlgPerspektive::CDlgPerspektive(wxWindow* parent) : CPackDialog(parent, IDD)
{
    // Without a loaded layout there are no controls to serve, so nothing is bound.
    if (!IsLoaded())
        return;
    Bind(wxEVT_CHOICE, &CDlgPerspektive::OnAxisChanged, this, IDC_AXIS_UP);
    Bind(wxEVT_CHOICE, &CDlgPerspektive::OnAxisChanged, this, IDC_AXIS_RIGHT);
    Bind(EVT_PERSPEKTIVE, &CDlgPerspektive::OnFieldNotify, this, IDC_FIELD);
    // One binding covers the whole range of preset numbers; OnPreset tells the buttons apart by
    // the event's id.
    Bind(wxEVT_BUTTON, &CDlgPerspektive::OnPreset, this, IDC_PRESET_FIRST, IDC_PRESET_LAST);
    Bind(wxEVT_BUTTON, &CDlgPerspektive::OnOKButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgPerspektive::OnCancel, this, wxID_CANCEL);
    // Mouse events do not travel up to the parent as command events do, so the double click is
    // bound on each button itself.
    for (int id = IDC_PRESET_FIRST; id <= IDC_PRESET_LAST; ++id)
        if (wxWindow* button = GetDlgItem(id))
            button->Bind(wxEVT_LEFT_DCLICK, &CDlgPerspektive::OnPresetDClick, this);
}

// Only the members are written, so call this before OnInitDialog for the values to be shown. The
// first axis points right and the second up, each as an index into the combo box entries.
void CDlgPerspektive::SetSelection(int axis1, int axis2, double angle1, double angle2)
{
    m_nAxis1 = axis1;
    m_nAxis2 = axis2;
    m_dAngle1 = angle1;
    m_dAngle2 = angle2;
}

void CDlgPerspektive::GetSelection(int& axis1, int& axis2, double& angle1, double& angle2) const
{
    axis1 = m_nAxis1;
    axis2 = m_nAxis2;
    angle1 = m_dAngle1;
    angle2 = m_dAngle2;
}

CPerspektive* CDlgPerspektive::GetField() const
{
    return GetItem<CPerspektive>(IDC_FIELD);
}

wxChoice* CDlgPerspektive::GetAxisChoice(int id) const
{
    return GetItem<wxChoice>(id);
}

bool CDlgPerspektive::OnInitDialog()
{
    for (int id = IDC_PRESET_FIRST; id <= IDC_PRESET_LAST; ++id) {
        auto* button = GetItem<wxButton>(id);
        if (!button)
            continue;
        // The caption names the pictures, as bitmap buttons do.
        const wxString name = button->GetLabel();
        // A button captioned VIEW1 asks for VIEW1U here and for VIEW1D and VIEW1F below. When the
        // caption names no picture, the button keeps it as plain text.
        const wxBitmap up = CControlArtwork::ViewButton(name + kStateUp);
        if (!up.IsOk())
            continue;
        // The pictures go on while the caption is there (the button makes
        // room for a picture only beside a caption), then the caption goes.
        button->SetBitmap(up);
        button->SetBitmapPressed(CControlArtwork::ViewButton(name + kStateDown));
        button->SetBitmapFocus(CControlArtwork::ViewButton(name + kStateFocused));
        button->SetLabel(wxString());
    }
    LayOut();
    for (int id : {IDC_AXIS_UP, IDC_AXIS_RIGHT}) {
        if (wxChoice* choice = GetAxisChoice(id)) {
            // Entries from the layout are removed so that an entry's index equals the axis number
            // that SetSelection and OnOK work with.
            choice->Clear();
            for (const char* axis : kAxisNames)
                choice->Append(axis);
        }
    }
    // Comes after the filling, because an entry can be selected only once it exists.
    ShowSelection(m_dAngle1, m_dAngle2);
    CentreOnParent();
    return true;
}

// Measures first and places afterwards, since placing overwrites the sizes that are the input. One
// control stands for its kind: the first preset for all preset buttons, the up box for both combo
// boxes, the first angle text for both texts. A control that is not there leaves the input's
// initial values in place.
void CDlgPerspektive::LayOut()
{
    SPerspektiveLayoutInput in;
    in.charWidth = GetCharWidth();
    auto sizeOf = [this](int id, int& width, int& height) {
        if (wxWindow* w = GetDlgItem(id)) {
            const wxSize size = w->GetSize();
            width = size.x;
            height = size.y;
        }
    };
    sizeOf(IDC_PRESET_FIRST, in.buttonWidth, in.buttonHeight);
    sizeOf(IDC_AXIS_UP, in.comboWidth, in.comboHeight);
    sizeOf(IDC_ANGLE1, in.textWidth, in.textHeight);
    sizeOf(wxID_OK, in.okWidth, in.okHeight);
    const SPerspektiveLayout layout = ComputePerspektiveLayout(in);
    auto place = [this](int id, const SPixelRect& r) {
        if (wxWindow* w = GetDlgItem(id))
            w->SetSize(ToRect(r));
    };
    for (int i = 0; i < int(layout.presets.size()); ++i) {
        // Each preset has a companion control at the same offset in its own number range, and the
        // two are placed as a pair.
        place(IDC_PRESET_FIRST + i, layout.presets[size_t(i)]);
        place(IDC_COMPANION_FIRST + i, layout.companions[size_t(i)]);
    }
    place(IDC_FIELD, layout.field);
    place(IDC_AXIS_UP, layout.comboUp);
    place(IDC_AXIS_RIGHT, layout.comboRight);
    place(IDC_ANGLE2, layout.textAngle2);
    place(IDC_ANGLE1, layout.textAngle1);
    place(wxID_OK, layout.ok);
    place(wxID_CANCEL, layout.cancel);
    // Stored before the resize, so that DoGetBestSize already answers with the computed size when
    // it is asked.
    m_layoutClient = wxSize(layout.clientWidth, layout.clientHeight);
    SetClientSize(m_layoutClient);
}

// Until LayOut has run, the stored width is 0 and the base class decides. Afterwards the computed
// client size plus the window's borders counts, so that fitting the dialog keeps the computed
// layout.
wxSize CDlgPerspektive::DoGetBestSize() const
{
    if (m_layoutClient.x > 0)
        return ClientToWindowSize(m_layoutClient);
    return CPackDialog::DoGetBestSize();
}

// The third axis follows from the other two, so this has to run after either combo box changes. It
// takes the selections from the boxes, not from the members, which may lag behind.
void CDlgPerspektive::UpdateLabel()
{
    wxChoice* right = GetAxisChoice(IDC_AXIS_RIGHT);
    wxChoice* up = GetAxisChoice(IDC_AXIS_UP);
    CPerspektive* field = GetField();
    if (!right || !up || !field)
        return;
    field->SetLabel(wxString::FromUTF8(ThirdAxisName(right->GetSelection(), up->GetSelection()).GetString()));
}

void CDlgPerspektive::ShowAngles()
{
    const std::pair<int, double> shown[] = {{IDC_ANGLE1, m_dAngle1}, {IDC_ANGLE2, m_dAngle2}};
    for (const auto& [id, angle] : shown) {
        auto* text = GetItem<wxTextCtrl>(id);
        if (!text)
            continue;
        const wxString value = wxString::FromUTF8(FormatHalfDegree(angle).GetString());
        // Text that is already right is left alone. ChangeValue, unlike SetValue, sends no text
        // event.
        if (text->GetValue() != value)
            text->ChangeValue(value);
    }
}

// The tilt is relative to the chosen axes, so a new axis starts again at 0 and 0. The axis members
// stay as they are until OnOK.
void CDlgPerspektive::OnAxisChanged(wxCommandEvent&)
{
    UpdateLabel();
    if (CPerspektive* field = GetField())
        field->SetAngles(0.0, 0.0);
}

// An accept from the field takes the same way as the OK button, including the check of the axes.
// On a change the angles are fetched from the field and then shown; other codes are ignored.
void CDlgPerspektive::OnFieldNotify(wxCommandEvent& event)
{
    if (event.GetInt() == PERSPEKTIVE_ACCEPT) {
        OnOK();
        return;
    }
    if (event.GetInt() != PERSPEKTIVE_CHANGED)
        return;
    if (CPerspektive* field = GetField())
        field->GetAngles(m_dAngle1, m_dAngle2);
    ShowAngles();
}

// A number without a preset changes nothing. The axes are stored here, but the angles are only
// handed to the field; the angle members are written when its change notification arrives.
void CDlgPerspektive::ApplyPreset(int button)
{
    const SPerspektivePreset* preset = FindPerspektivePreset(button);
    if (!preset)
        return;
    m_nAxis1 = preset->axis1;
    m_nAxis2 = preset->axis2;
    ShowSelection(preset->angle1, preset->angle2);
}

// Selecting an entry by program sends no choice event, so OnAxisChanged does not run and cannot
// set the angles back to 0. The boxes are set before UpdateLabel, which reads them.
void CDlgPerspektive::ShowSelection(double angle1, double angle2)
{
    if (wxChoice* right = GetAxisChoice(IDC_AXIS_RIGHT))
        right->SetSelection(m_nAxis1);
    if (wxChoice* up = GetAxisChoice(IDC_AXIS_UP))
        up->SetSelection(m_nAxis2);
    UpdateLabel();
    if (CPerspektive* field = GetField())
        field->SetAngles(angle1, angle2);
}

void CDlgPerspektive::OnPreset(wxCommandEvent& event)
{
    ApplyPreset(event.GetId());
}

// A double click applies the preset and confirms the dialog in one go. The button is taken from
// the event because the handler is shared by the presets.
void CDlgPerspektive::OnPresetDClick(wxMouseEvent& event)
{
    auto* button = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!button)
        return;
    ApplyPreset(button->GetId());
    OnOK();
}

void CDlgPerspektive::OnOK()
{
    wxChoice* right = GetAxisChoice(IDC_AXIS_RIGHT);
    wxChoice* up = GetAxisChoice(IDC_AXIS_UP);
    // The boxes take precedence because a choice by hand is not copied to the members; those serve
    // only when a box is missing.
    const int a = right ? right->GetSelection() : m_nAxis1;
    const int b = up ? up->GetSelection() : m_nAxis2;
    // Checked before anything is stored: after the message the dialog stays open with its members
    // unchanged, and the user can choose again.
    if (!AxesAreDistinct(a, b)) {
        MessageBox(kAxesMessage, kAxesCaption, MB_OK);
        return;
    }
    m_nAxis1 = a;
    m_nAxis2 = b;
    // Rounding waits until here, so while the dialog is open the members keep the angles as the
    // field gave them.
    m_dAngle1 = RoundToHalfDegree(m_dAngle1);
    m_dAngle2 = RoundToHalfDegree(m_dAngle2);
    EndDialog(wxID_OK);
}

void CDlgPerspektive::OnOKButton(wxCommandEvent&)
{
    OnOK();
}

// Ends with 0, not wxID_CANCEL. The members are not reset, so the caller has to go by the result
// before using GetSelection.
void CDlgPerspektive::OnCancel(wxCommandEvent&)
{
    EndDialog(0);
}

// OnOK and OnCancel both finish here, so the way of closing is settled in one place.
void CDlgPerspektive::EndDialog(int code)
{
    EndDialogModalOrNot(*this, code);
}

} // namespace brontal
