/*
 * Moves settings between value structures and numbered controls for three dialogs that share no
 * state. Init fills the controls, and OK or the apply command reads them back; an edit that does
 * not read ends the call before anything is stored. The standard settings also go to the profile
 * when something changed. The derive settings switch dependent controls as boxes are clicked, and
 * the shift hands every value set to the chart at once.
 */
#include "designapp/dialogs/MassSettingsLogic.h"

#include "designapp/document/CDesignDocument.h"

#include "rolldesign/mass/CMassChart.h"
#include "rolldesign/pass/ShapeNames.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <cmath>

namespace brontal {

namespace {

constexpr std::initializer_list<int> kStateGroup = {IDC_MASS_STATE_ON, IDC_MASS_STATE_OFF};
constexpr std::initializer_list<int> kAssignmentGroup = {IDC_DERIVE_DIRECT, IDC_DERIVE_NOT_DIRECT};

// The radio numbers run parallel to DERIVE_SIDE_SELECTIONS: index 2 is control 3003 and stands for
// selection 8. Reordering one without the other would store the wrong side.
int SideRadio(size_t index)
{
    return IDC_DERIVE_SIDE_FIRST + int(index);
}

} // namespace

// ---------------------------------------------------------------- standard

void CMassStandardLogic::Init()
{
    // Only state 1 counts as on; every other value checks the off button.
    CheckRadio(m_c, kStateGroup, m_values.dimensionState == 1 ? IDC_MASS_STATE_ON : IDC_MASS_STATE_OFF);
    CFloatEditLogic& step = m_c.FloatEdit(IDC_MASS_STEP);
    m_c.SetTextLimit(IDC_MASS_STEP, MASS_EDIT_LIMIT);
    step.SetFormat("%.1f");
    step.SetRange(MASS_STEP_MIN, MASS_STEP_MAX);
    step.SetValue(m_values.step);
}

int CMassStandardLogic::OK(COLORREF color1, COLORREF color2)
{
    CFloatEditLogic& stepEdit = m_c.FloatEdit(IDC_MASS_STEP);
    if (!stepEdit.ReadValue(true))
        return MASS_STAY_OPEN;
    const BYTE state = m_c.GetCheck(IDC_MASS_STATE_ON) ? 1 : 0;
    const double step = stepEdit.GetValue();
    // The comparison is with the copy taken at construction, and exact for the step. If nothing
    // differs, neither the values nor the profile are written.
    const bool changed = state != m_initial.dimensionState || step != m_initial.step
                         || m_shape != m_initial.shape || color1 != m_initial.color1 || color2 != m_initial.color2;
    if (!changed)
        return 0;
    m_values.dimensionState = state;
    m_values.step = step;
    m_values.shape = m_shape;
    m_values.color1 = color1;
    m_values.color2 = color2;
    const CString section = AfxLoadString(IDS_MASS_DISTRIBUTION);
    m_profile.WriteProfileDouble(section, AfxLoadString(IDS_PRODUCT_KEY_THIRD), step);
    // The profile gets the shape's name, whereas the values keep its flags.
    m_profile.WriteProfileString(section, AfxLoadString(IDS_MASS_SHAPE_KEY), ShapeTypeName(m_shape));
    m_profile.WriteProfileInt(section, AfxLoadString(IDS_PRODUCT_KEY_HOT), state);
    m_profile.WriteProfileInt(section, MASS_COLOR1_KEY, int(color1));
    m_profile.WriteProfileInt(section, MASS_COLOR2_KEY, int(color2));
    return IDOK;
}

// ---------------------------------------------------------------- derive

void CDeriveMassLogic::Init()
{
    CFloatEditLogic& sections = m_c.FloatEdit(IDC_DERIVE_SECTIONS);
    m_c.SetTextLimit(IDC_DERIVE_SECTIONS, DERIVE_SECTIONS_LIMIT);
    sections.SetFormat("%.0f");
    sections.SetRange(DERIVE_SECTIONS_MIN, DERIVE_SECTIONS_MAX);
    sections.SetValue(m_values.sectionCount);
    m_c.SetCheck(IDC_DERIVE_AXIS_POLYGON, m_values.axisPolygon != 0);
    CheckRadio(m_c, kAssignmentGroup, m_values.directAssignment ? IDC_DERIVE_DIRECT : IDC_DERIVE_NOT_DIRECT);
    // A stored selection outside the table leaves all seven radios clear, and OK then keeps that
    // stored value unless the user picks one.
    for (size_t i = 0; i < DERIVE_SIDE_SELECTIONS.size(); ++i)
        m_c.SetCheck(SideRadio(i), DERIVE_SIDE_SELECTIONS[i] == m_values.sideSelection);
    m_c.SetCheck(IDC_DERIVE_ENVELOPE, m_values.envelope != 0);
    m_c.Enable(IDC_DERIVE_AXIS_POLYGON, m_values.polygonHasPoints);
    // These two read the boxes back from the controls, so they must follow the SetCheck calls
    // above.
    EnableAssignment();
    EnableSides();
}

void CDeriveMassLogic::EnableSides()
{
    const bool on = m_c.GetCheck(IDC_DERIVE_ENVELOPE);
    for (size_t i = 0; i < DERIVE_SIDE_SELECTIONS.size(); ++i)
        m_c.Enable(SideRadio(i), on);
}

void CDeriveMassLogic::EnableAssignment()
{
    // The box can be ticked while the polygon is empty, so the tick alone does not enable the
    // radios.
    const bool on = m_values.polygonHasPoints && m_c.GetCheck(IDC_DERIVE_AXIS_POLYGON);
    m_c.Enable(IDC_DERIVE_DIRECT, on);
    m_c.Enable(IDC_DERIVE_NOT_DIRECT, on);
}

void CDeriveMassLogic::Command(int id, EControlEvent event)
{
    if (event != EControlEvent::Clicked)
        return;
    if (id == IDC_DERIVE_ENVELOPE)
        EnableSides();
    else if (id == IDC_DERIVE_AXIS_POLYGON)
        EnableAssignment();
}

int CDeriveMassLogic::OK()
{
    CFloatEditLogic& sections = m_c.FloatEdit(IDC_DERIVE_SECTIONS);
    if (!sections.ReadValue(true))
        return MASS_STAY_OPEN;
    // Rounds to the nearest whole count: 12.6 gives 13, where a plain cast would give 12.
    m_values.sectionCount = int(std::lround(sections.GetValue()));
    for (size_t i = 0; i < DERIVE_SIDE_SELECTIONS.size(); ++i)
        if (m_c.GetCheck(SideRadio(i))) {
            m_values.sideSelection = DERIVE_SIDE_SELECTIONS[i];
            break;
        }
    m_values.axisPolygon = m_c.GetCheck(IDC_DERIVE_AXIS_POLYGON) ? 1 : 0;
    m_values.directAssignment = m_c.GetCheck(IDC_DERIVE_DIRECT) ? 1 : 0;
    m_values.envelope = m_c.GetCheck(IDC_DERIVE_ENVELOPE) ? 1 : 0;
    // Init may show the box ticked but disabled when the polygon has no points; the tick must not
    // reach the stored values then.
    if (!m_values.polygonHasPoints)
        m_values.axisPolygon = 0;
    return IDOK;
}

// ---------------------------------------------------------------- shift

void CMassShiftLogic::Init()
{
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_SHIFT_EDIT);
    m_c.SetTextLimit(IDC_SHIFT_EDIT, MASS_EDIT_LIMIT);
    edit.SetFormat("%.1f");
    edit.SetRange(-MASS_SHIFT_LIMIT, MASS_SHIFT_LIMIT);
    edit.m_dIncrement = MASS_SHIFT_INCREMENT;
    edit.SetValue(0.0);
}

void CMassShiftLogic::SetValue(double value)
{
    // Reset, spin and loss of focus all come through here. The redraw is last so that it shows the
    // new offset; the chart and the redraw callback may both be absent.
    m_c.FloatEdit(IDC_SHIFT_EDIT).SetValue(value);
    if (m_pChart)
        m_pChart->SetDragOffset(value);
    if (m_redraw)
        m_redraw();
}

void CMassShiftLogic::EditKillFocus()
{
    SetValue(m_c.FloatEdit(IDC_SHIFT_EDIT).GetValue());
}

void CMassShiftLogic::Spin(int delta)
{
    CFloatEditLogic& edit = m_c.FloatEdit(IDC_SHIFT_EDIT);
    // A step that the edit does not allow changes nothing and causes no redraw.
    if (edit.CanStep(delta))
        SetValue(edit.GetSteppedValue(delta));
}

int CMassShiftLogic::Command(int id)
{
    switch (id) {
    case IDC_SHIFT_RESET:
        // Only the preview goes back to zero. After applying 5.0 and then resetting, IsApplied is
        // still true and GetShift still answers 5.0.
        SetValue(0.0);
        return MASS_STAY_OPEN;
    case IDC_SHIFT_APPLY: {
        CFloatEditLogic& edit = m_c.FloatEdit(IDC_SHIFT_EDIT);
        if (!edit.ReadValue(true))
            return MASS_STAY_OPEN;
        // Apply only records the shift for the caller and leaves the dialog open; a later apply
        // overwrites the earlier value.
        m_bApply = true;
        m_dShift = edit.GetValue();
        return MASS_STAY_OPEN;
    }
    case IDC_SHIFT_OK:
        return IDOK;
    default:
        return 0;
    }
}

} // namespace brontal
