/*
 * Moves values between dialog controls and the settings, the profile or the process-wide unit, and
 * decides what counts as a change. The pages load their controls in OnInitDialog and take them
 * back in OnKillActive; the grid and bitmap-size dialogs do the same with OnInitDialog and OnOK.
 * OnInitDialog has to run first, because the later steps compare with what it showed or
 * remembered. Lengths stay in millimetres in the settings and are converted for display, so a new
 * unit taken on the Common page reaches the Image page when that page becomes active and runs
 * Refresh again.
 */
#include "viewer/dialogs/SettingsDialogLogic.h"

#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "viewer/model/ViewerUnits.h"
#include "viewer/model/CQapDoc.h"

namespace qap {

// Used here for the limits of the edits, while the lengths themselves go through MmPerShownUnit.
// With 0.04 the tolerance range of 0.01 to 10 mm becomes 0.0004 to 0.4 inch.
double UnitFactor()
{
    return g_nUnits == UNIT_MM ? 1.0 : kInchDefaultFactor;
}

// Number and name are set together so that the labels agree with the conversion. A value other
// than UNIT_MM counts as inches, the same test as in UnitFactor.
void SetViewerUnits(int units)
{
    g_nUnits = units;
    g_strUnitName = units != UNIT_MM ? "inch" : "mm";
}

namespace {

void ShowUnitName(brontal::IDialogControls& controls)
{
    controls.SetText(IDC_UNIT_NAME_1, g_strUnitName);
    controls.SetText(IDC_UNIT_NAME_2, g_strUnitName);
}

// A stored length (millimetres) as the edit shows it: in the unit shown,
// brought into the edit's range (unit shown), so that a value from a file
// that the dialog would refuse does not keep the dialog from closing.
double ShownLength(double mm, double minimum, double maximum)
{
    // With millimetres shown, a stored tolerance of 25 appears as 10, the upper limit.
    // StoredLength later sees that 10 is not the stored value and returns 10, so the clamped
    // length replaces the old one.
    return std::clamp(mm / MmPerShownUnit(), minimum, maximum);
}

// The length to store for the value read from an edit that showed `shown`
// for the stored `mm`: the stored value itself when neither the user nor the
// range changed it (a conversion there and back may not give it exactly).
double StoredLength(double read, double shown, double mm)
{
    // The second test catches clamped values and also a `shown` older than the settings. If 1 mm
    // was shown and 2 mm has since been stored, typing 1 again matches `shown` but not the stored
    // 2, so the result is 1 and not the old 2.
    if (read == shown && shown == mm / MmPerShownUnit())
        return mm;
    return read * MmPerShownUnit();
}

int ClampSize(int size)
{
    return std::clamp(size, kBitmapSizeMin, kBitmapSizeMax);
}

} // namespace

// ---- Image page ----

CSettingsImageLogic::CSettingsImageLogic(brontal::IDialogControls& controls, CGlobalSettings& settings)
    : m_controls(controls), m_settings(settings), m_tolerance(controls, IDC_MESH_TOLERANCE),
      m_maxLength(controls, IDC_MESH_MAX_LENGTH)
{
}

void CSettingsImageLogic::OnInitDialog()
{
    // Attached without limits, since these depend on the unit; Refresh below sets them along with
    // the final values.
    m_tolerance.Attach(kSettingsEditLimit, kSettingsFormat, m_settings.m_dMeshTolerance / MmPerShownUnit());
    m_maxLength.Attach(kSettingsEditLimit, kSettingsFormat, m_settings.m_dMeshMaxLength / MmPerShownUnit());
    m_tolerance.SelectAll();
    m_controls.SetCheck(IDC_CULL_BACK_FACES, m_settings.m_bCullBackFaces != 0);
    m_controls.SetCheck(IDC_IMAGE_OPTION, m_settings.m_bImageOption != 0);
    Refresh();
}

// Works from the stored millimetres and not from the text in the edits, so OnKillActive must have
// stored any input before the page is activated again. The shown values are remembered for
// StoredLength.
void CSettingsImageLogic::Refresh()
{
    ShowUnitName(m_controls);
    const double u = UnitFactor();
    m_tolerance.SetRange(kMeshToleranceMin * u, kMeshToleranceMax * u);
    m_maxLength.SetRange(kMeshMaxLengthMin * u, kMeshMaxLengthMax * u);
    m_dShownTolerance = ShownLength(m_settings.m_dMeshTolerance, kMeshToleranceMin * u, kMeshToleranceMax * u);
    m_dShownMaxLength = ShownLength(m_settings.m_dMeshMaxLength, kMeshMaxLengthMin * u, kMeshMaxLengthMax * u);
    m_tolerance.SetValue(m_dShownTolerance);
    m_maxLength.SetValue(m_dShownMaxLength);
}

bool CSettingsImageLogic::OnKillActive()
{
    // Both edits are checked before anything is stored, so a refused value leaves the settings as
    // they were.
    if (!m_tolerance.Read(true) || !m_maxLength.Read(true))
        return false;
    const BYTE cull = m_controls.GetCheck(IDC_CULL_BACK_FACES) ? 1 : 0;
    const BYTE option = m_controls.GetCheck(IDC_IMAGE_OPTION) ? 1 : 0;
    const double tolerance = StoredLength(m_tolerance.GetValue(), m_dShownTolerance, m_settings.m_dMeshTolerance);
    const double maxLength = StoredLength(m_maxLength.GetValue(), m_dShownMaxLength, m_settings.m_dMeshMaxLength);
    // Exact comparison of doubles works here because StoredLength hands back the stored number
    // itself for an untouched length. A recomputed one could differ in its last digits and mark
    // the page as changed.
    if (cull == m_settings.m_bCullBackFaces && option == m_settings.m_bImageOption &&
        tolerance == m_settings.m_dMeshTolerance && maxLength == m_settings.m_dMeshMaxLength)
        return true;
    m_settings.m_bCullBackFaces = cull;
    m_settings.m_bImageOption = option;
    m_settings.m_dMeshTolerance = tolerance;
    m_settings.m_dMeshMaxLength = maxLength;
    m_bChanged = true;
    m_bPageModified = true;
    return true;
}

// ---- Grafic page ----

CSettingsGraficLogic::CSettingsGraficLogic(brontal::IDialogControls& controls, CProfile& profile)
    : m_controls(controls), m_profile(profile), m_angle(controls, IDC_ANGLE_INCREMENT), m_delay(controls, IDC_DELAY_TIME)
{
}

void CSettingsGraficLogic::OnInitDialog()
{
    // The two buffer flags are remembered as they were at opening, so that OnKillActive can tell
    // whether they differ from that state.
    m_bStencilAtOpening = m_profile.GetProfileInt(kSettingsSection, kStencilBufferEntry, 0) != 0;
    m_bStereoAtOpening = m_profile.GetProfileInt(kSettingsSection, kStereoBufferEntry, 0) != 0;
    const double angle = m_profile.GetProfileDouble(kSettingsSection, kAngleIncrementEntry, kDefaultAngleIncrement);
    const double delay = m_profile.GetProfileDouble(kSettingsSection, kDelayTimeEntry, kDefaultDelayTime);
    m_controls.SetCheck(IDC_STENCIL_BUFFER, m_bStencilAtOpening);
    m_controls.SetCheck(IDC_STEREO_BUFFER, m_bStereoAtOpening);
    m_angle.Attach(kSettingsEditLimit, kSettingsFormat, kAngleIncrementMin, kAngleIncrementMax, angle);
    m_delay.Attach(kSettingsEditLimit, kSettingsFormat, kDelayTimeMin, kDelayTimeMax, delay);
}

bool CSettingsGraficLogic::OnKillActive()
{
    // An invalid angle stops the page before the first write, so the four profile values are
    // written together or not at all.
    if (!m_angle.Read(true))
        return false;
    // The delay is read quietly: an invalid text keeps the last valid value.
    const double delay = m_delay.GetValue();
    const bool stencil = m_controls.GetCheck(IDC_STENCIL_BUFFER);
    const bool stereo = m_controls.GetCheck(IDC_STEREO_BUFFER);
    m_profile.WriteProfileInt(kSettingsSection, kStencilBufferEntry, stencil ? 1 : 0);
    m_profile.WriteProfileInt(kSettingsSection, kStereoBufferEntry, stereo ? 1 : 0);
    m_profile.WriteProfileDouble(kSettingsSection, kAngleIncrementEntry, m_angle.GetValue());
    m_profile.WriteProfileDouble(kSettingsSection, kDelayTimeEntry, delay);
    // Compared with the state at opening, not with the last write: ticking a box, leaving the
    // page, then clearing it and leaving again ends with false.
    m_bBufferChanged = stencil != m_bStencilAtOpening || stereo != m_bStereoAtOpening;
    return true;
}

void CSettingsGraficLogic::OnApply()
{
    // Relies on the flag from the last OnKillActive, which therefore has to run before Apply.
    if (m_bBufferChanged)
        MessageBox(AfxLoadString(IDS_BUFFER_CHANGED), AfxLoadString(IDS_BUFFER_CHANGED_CAPTION),
                   MB_OK | MB_ICONINFORMATION);
}

// ---- Common page ----

CSettingsCommonLogic::CSettingsCommonLogic(brontal::IDialogControls& controls, CGlobalSettings& settings)
    : m_controls(controls), m_settings(settings)
{
}

void CSettingsCommonLogic::OnInitDialog()
{
    // Reduces the unit to one of two values, because it also serves as the position in the
    // selection list.
    m_nUnitsAtOpening = g_nUnits != UNIT_MM ? UNIT_INCH : UNIT_MM;
    m_nCurrentUnits = m_nUnitsAtOpening;
    m_controls.SetSelection(IDC_UNITS, m_nUnitsAtOpening);
}

void CSettingsCommonLogic::OnSelectionChanged()
{
    // Choosing the unit at opening again takes the modified mark back.
    m_bPageModified = m_controls.GetSelection(IDC_UNITS) != m_nUnitsAtOpening;
}

bool CSettingsCommonLogic::OnKillActive()
{
    const int selection = m_controls.GetSelection(IDC_UNITS);
    // A negative selection means that nothing is selected and keeps the current unit. Comparing
    // with the current unit makes a second leave without a new choice do nothing.
    if (selection < 0 || selection == m_nCurrentUnits)
        return true;
    // Only the unit shown changes: the settings keep their millimetres.
    SetViewerUnits(selection);
    RefreshUnitPane();
    m_nCurrentUnits = selection;
    m_bChanged = true;
    m_bPageModified = true;
    return true;
}

void CSettingsCommonLogic::OnCancel()
{
    if (m_nCurrentUnits == m_nUnitsAtOpening)
        return;
    // Restores the global unit and its name, then the pane, which was refreshed for the other unit
    // when the page was left.
    SetViewerUnits(m_nUnitsAtOpening);
    m_nCurrentUnits = m_nUnitsAtOpening;
    RefreshUnitPane();
}

// ---- export-option pages ----

CExportCommonLogic::CExportCommonLogic(brontal::IDialogControls& controls, CGlobalSettings& settings, bool& sheetModified)
    : m_controls(controls), m_settings(settings), m_bSheetModified(sheetModified)
{
}

void CExportCommonLogic::OnInitDialog()
{
    m_controls.SetSelection(IDC_NUMBER_FORMAT, int(m_settings.m_nNumberFormat));
    m_controls.SetCheck(IDC_FORCE_DECIMAL_POINT, m_settings.m_bForceDecimalPoint != 0);
}

bool CExportCommonLogic::OnKillActive()
{
    const int format = m_controls.GetSelection(IDC_NUMBER_FORMAT);
    const DWORD force = m_controls.GetCheck(IDC_FORCE_DECIMAL_POINT) ? 1 : 0;
    // A format outside the list (none selected) stays as it was.
    const DWORD newFormat = format < 0 ? m_settings.m_nNumberFormat : DWORD(format);
    // The stored flag is reduced to 0 or 1 before the comparison, so a stored 2 with the box
    // ticked is no change and stays 2.
    if (newFormat != m_settings.m_nNumberFormat || force != (m_settings.m_bForceDecimalPoint != 0 ? 1u : 0u)) {
        m_settings.m_nNumberFormat = newFormat;
        m_settings.m_bForceDecimalPoint = force;
        // Set but not cleared here: the flag belongs to the caller, who passes it by reference and
        // must keep it alive as long as the page.
        m_bSheetModified = true;
    }
    return true;
}

CExportIgesLogic::CExportIgesLogic(brontal::IDialogControls& controls, CGlobalSettings& settings, bool& sheetModified)
    : m_controls(controls), m_settings(settings), m_bSheetModified(sheetModified)
{
}

void CExportIgesLogic::OnInitDialog()
{
    m_controls.SetCheck(IDC_IGES_NURBS, m_settings.m_bIgesNurbs != 0);
    m_controls.SetCheck(IDC_IGES_MODEL_SPACE_CURVES, m_settings.m_bIgesModelSpaceCurves != 0);
}

bool CExportIgesLogic::OnKillActive()
{
    const DWORD nurbs = m_controls.GetCheck(IDC_IGES_NURBS) ? 1 : 0;
    const DWORD curves = m_controls.GetCheck(IDC_IGES_MODEL_SPACE_CURVES) ? 1 : 0;
    // Same comparison as on the common export page. When one flag changes both are written, so the
    // other is stored as 0 or 1 too.
    if (nurbs != (m_settings.m_bIgesNurbs != 0 ? 1u : 0u) ||
        curves != (m_settings.m_bIgesModelSpaceCurves != 0 ? 1u : 0u)) {
        m_settings.m_bIgesNurbs = nurbs;
        m_settings.m_bIgesModelSpaceCurves = curves;
        m_bSheetModified = true;
    }
    return true;
}

// ---- grid and snap ----

CGridSnapLogic::CGridSnapLogic(brontal::IDialogControls& controls)
    : m_controls(controls), m_spacing(controls, IDC_GRID_SPACING), m_step(controls, IDC_SNAP_STEP)
{
    m_values.m_dGridSpacing = 10.0;
    m_values.m_dSnapStep = 0.1;
    m_values.m_bGridOn = 1;
    m_values.m_bSnapOn = 0;
}

void CGridSnapLogic::OnInitDialog()
{
    ShowUnitName(m_controls);
    // The limits and shown lengths are worked out once, so the unit must stay the same until OnOK
    // converts the values back.
    const double u = UnitFactor();
    m_controls.SetCheck(IDC_GRID_ON, m_values.m_bGridOn != 0);
    m_dShownSpacing = ShownLength(m_values.m_dGridSpacing, kGridMin * u, kGridMax * u);
    m_spacing.Attach(kSettingsEditLimit, kSettingsFormat, kGridMin * u, kGridMax * u, m_dShownSpacing);
    m_controls.SetCheck(IDC_SNAP_ON, m_values.m_bSnapOn != 0);
    m_dShownStep = ShownLength(m_values.m_dSnapStep, kGridMin * u, kGridMax * u);
    m_step.Attach(kSettingsEditLimit, kSettingsFormat, kGridMin * u, kGridMax * u, m_dShownStep);
    m_spacing.SelectAll();
}

bool CGridSnapLogic::OnOK()
{
    // Both edits must be valid before m_values is touched; otherwise the caller's values stay
    // whole.
    if (!m_spacing.Read(true) || !m_step.Read(true))
        return false;
    m_values.m_dGridSpacing = StoredLength(m_spacing.GetValue(), m_dShownSpacing, m_values.m_dGridSpacing);
    m_values.m_bGridOn = m_controls.GetCheck(IDC_GRID_ON) ? 1 : 0;
    m_values.m_dSnapStep = StoredLength(m_step.GetValue(), m_dShownStep, m_values.m_dSnapStep);
    m_values.m_bSnapOn = m_controls.GetCheck(IDC_SNAP_ON) ? 1 : 0;
    return true;
}

// ---- bitmap size ----

BitmapSize FitHeightToWidth(int width, double proportion)
{
    // The proportion must be positive. Width 1000 at 1.5 gives 666.67, truncated to 666 and within
    // range. Width 150 at 2.0 gives 75, which is raised to 100, so the width becomes 200.
    const int height = int(width / proportion);
    const int clamped = ClampSize(height);
    if (clamped == height)
        return {width, height};
    return {int(clamped * proportion), clamped};
}

BitmapSize FitWidthToHeight(int height, double proportion)
{
    // Height 3000 at 2.0 gives 6000, which is cut to 4096, so the height becomes 2048.
    const int width = int(height * proportion);
    const int clamped = ClampSize(width);
    if (clamped == width)
        return {width, height};
    return {clamped, int(clamped / proportion)};
}

CBitmapSizeLogic::CBitmapSizeLogic(brontal::IDialogControls& controls)
    : m_controls(controls), m_width(controls, IDC_BITMAP_WIDTH), m_height(controls, IDC_BITMAP_HEIGHT)
{
}

// The proportion comes from the size handed in, 1200 x 800 giving 1.5, and is not recomputed after
// a fit, so truncated sides do not make it drift.
void CBitmapSizeLogic::OnInitDialog()
{
    m_width.Attach(kSettingsEditLimit, kBitmapSizeMin, kBitmapSizeMax, m_nWidth);
    m_height.Attach(kSettingsEditLimit, kBitmapSizeMin, kBitmapSizeMax, m_nHeight);
    m_width.SelectAll();
    // The caller gives a positive height; a size without one keeps 1:1.
    m_dProportion = m_nHeight > 0 && m_nWidth > 0 ? double(m_nWidth) / double(m_nHeight) : 1.0;
    // The box starts cleared, so the two sides are independent until the user ticks it.
    m_controls.SetCheck(IDC_KEEP_PROPORTIONS, false);
}

void CBitmapSizeLogic::FitHeightToWidth()
{
    if (!m_controls.GetCheck(IDC_KEEP_PROPORTIONS))
        return;
    // The qualifier is needed: inside the class the plain name finds the member function, which
    // takes no arguments.
    const BitmapSize size = qap::FitHeightToWidth(m_width.GetValue(), m_dProportion);
    // The width is written back as well, since a clamped height may have changed it.
    m_width.SetValue(size.width);
    m_height.SetValue(size.height);
}

void CBitmapSizeLogic::FitWidthToHeight()
{
    if (!m_controls.GetCheck(IDC_KEEP_PROPORTIONS))
        return;
    const BitmapSize size = qap::FitWidthToHeight(m_height.GetValue(), m_dProportion);
    m_width.SetValue(size.width);
    m_height.SetValue(size.height);
}

bool CBitmapSizeLogic::OnOK(int& result)
{
    // On a refusal `result` is left unset, so the caller may use it only after true.
    if (!m_width.Read(true) || !m_height.Read(true))
        return false;
    const int width = m_width.GetValue();
    const int height = m_height.GetValue();
    result = 0;
    if (width != m_nWidth || height != m_nHeight) {
        m_nWidth = width;
        m_nHeight = height;
        result = 1;
    }
    return true;
}

} // namespace qap
