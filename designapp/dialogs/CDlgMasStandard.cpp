/*
 * Connects three small modal windows to logic objects that hold their rules. Each constructor
 * wraps the window in a control adapter, hands that to the logic and binds the buttons.
 * OnInitDialog then lets the logic set up the controls, and an OK press asks the logic for a
 * result before the window may end. Cancel and the close box end with 0 and do not consult the
 * logic.
 */
#include "designapp/dialogs/CDlgMasStandard.h"

#include "designapp/dialogs/SectionControls.h"

#include "appshell/CColorBox.h"
#include "appshell/DialogEnd.h"

#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

namespace brontal {

// ---------------------------------------------------------------- standard

CDlgMasStandard::CDlgMasStandard(wxWindow* parent, SMassStandardValues& values)
    : CPackDialog(parent, IDD_MASS_STANDARD), m_controls(*this), m_values(values),
      m_logic(m_controls, values, AfxGetProfile())
{
    // Each of these three pointers is tested before use. The cast gives null when the control is
    // absent or is not a CQuerSymbol.
    m_pColor1 = CColorBox::ReplaceDlgItem(this, IDC_MASS_COLOR1);
    m_pColor2 = CColorBox::ReplaceDlgItem(this, IDC_MASS_COLOR2);
    m_pSymbol = dynamic_cast<CQuerSymbol*>(FindWindow(IDC_MASS_SHAPE));
    // The shape symbol may open its menu, and each shape picked there is taken.
    Bind(EVT_QUERSYMBOL_NOTIFY, [this](CSectionControlEvent& e) {
        if (e.GetNotifyCode() == QUERSYMBOL_CHANGED && m_pSymbol)
            ShapeChanged(m_pSymbol->GetSectionFlags());
        // Set for each notification, not just for a change.
        e.SetResult(1);
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgMasStandard::OnInitDialog()
{
    m_logic.Init();
    FindWindow(m_values.dimensionState == 1 ? IDC_MASS_STATE_ON : IDC_MASS_STATE_OFF)->SetFocus();
    // The logic sees the colours only as arguments of OK, so the window itself has to put them
    // into the boxes.
    if (m_pColor1)
        m_pColor1->SetColor(m_values.color1);
    if (m_pColor2)
        m_pColor2->SetColor(m_values.color2);
    ShowShape();
    CentreOnScreen();
    return true;
}

// Takes the shape from the logic to the symbol; ShapeChanged carries it the other way. The window
// keeps no copy of its own.
void CDlgMasStandard::ShowShape()
{
    if (!m_pSymbol)
        return;
    m_pSymbol->AdjustSize();
    m_pSymbol->SetSectionFlags(m_logic.GetShape());
}

void CDlgMasStandard::ShapeChanged(int sectionFlags)
{
    m_logic.ShapeChanged(sectionFlags);
}

void CDlgMasStandard::PressOK()
{
    // Without a colour box the stored colour is passed on, so a missing box cannot look like a
    // changed colour.
    const COLORREF c1 = m_pColor1 ? m_pColor1->GetColor() : m_values.color1;
    const COLORREF c2 = m_pColor2 ? m_pColor2->GetColor() : m_values.color2;
    const int result = m_logic.OK(c1, c2);
    if (result != MASS_STAY_OPEN)
        EndDialogModalOrNot(*this, result);
}

void CDlgMasStandard::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

// ---------------------------------------------------------------- derive

CDlgAbleiten::CDlgAbleiten(wxWindow* parent, SDeriveMassValues& values)
    : CPackDialog(parent, IDD_MASS_DERIVE), m_controls(*this), m_logic(m_controls, values)
{
    // The id is captured by value because the loop variable is gone when the click arrives.
    for (int id : {IDC_DERIVE_ENVELOPE, IDC_DERIVE_AXIS_POLYGON})
        Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { m_logic.Command(id, EControlEvent::Clicked); }, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgAbleiten::OnInitDialog()
{
    m_logic.Init();
    CentreOnScreen();
    return true;
}

void CDlgAbleiten::PressOK()
{
    // Any result other than IDOK leaves the window open.
    if (m_logic.OK() == IDOK)
        EndDialogModalOrNot(*this, IDOK);
}

void CDlgAbleiten::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

// ---------------------------------------------------------------- shift

CDlgMassShift::CDlgMassShift(wxWindow* parentView, CMassChart* chart)
    : CPackDialog(parentView, IDD_MASS_SHIFT), m_controls(*this), m_logic(m_controls, chart, [parentView] {
          // Captured by value, as the constructor's parameter no longer exists when the logic asks
          // for a redraw. The view must outlive the dialog.
          if (parentView)
              parentView->Refresh(true);
      })
{
    for (int id : {IDC_SHIFT_RESET, IDC_SHIFT_APPLY, IDC_SHIFT_OK})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { PressButton(id); }, id);
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { Spin(1); }, IDC_SHIFT_SPIN);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { Spin(-1); }, IDC_SHIFT_SPIN);
    if (wxWindow* edit = FindWindow(IDC_SHIFT_EDIT))
        edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            m_logic.EditKillFocus();
            // The edit control needs the focus event for its own handling, so it is passed on.
            e.Skip();
        });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PressCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { PressCancel(); });
}

bool CDlgMassShift::OnInitDialog()
{
    // Starting at 0 in a symmetric range leaves the same room for both arrows. The position is not
    // read here: a step reaches the logic only as +1 or -1.
    if (auto* spin = GetItem<wxSpinButton>(IDC_SHIFT_SPIN)) {
        spin->SetRange(-MASS_SPIN_RANGE, MASS_SPIN_RANGE);
        spin->SetValue(0);
    }
    m_logic.Init();
    return true;
}

void CDlgMassShift::PressButton(int id)
{
    // Reset, apply and OK all go through Command; only an answer of IDOK closes the window.
    if (m_logic.Command(id) == IDOK)
        EndDialogModalOrNot(*this, IDOK);
}

void CDlgMassShift::Spin(int delta)
{
    m_logic.Spin(delta);
}

void CDlgMassShift::PressCancel()
{
    EndDialogModalOrNot(*this, 0);
}

} // namespace brontal
