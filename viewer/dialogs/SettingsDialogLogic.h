// The rules of the viewer's settings dialogs, apart from their windows:
//   the settings sheet's pages Image (8070), Grafic (8080), Common (8060),
//   the export-option sheet's pages Common (1402) and IGES (1443),
//   the grid-snap dialog (8150) and the bitmap-size dialog (1560).
// Each sheet edits its own copy of the document's CGlobalSettings; the
// Grafic page writes four profile values and the Common page the process's
// unit when they are left, whatever closes the sheet afterwards.
#pragma once

#include "viewer/dialogs/BoundEdits.h"
#include "viewer/model/CGlobalSettings.h"
#include "viewer/model/QapDocInterfaces.h"

class CProfile;

namespace qap {

enum SettingsDialogId : int {
    IDD_SETTINGS_IMAGE = 8070,
    IDC_MESH_TOLERANCE = 7940,
    IDC_MESH_MAX_LENGTH = 7941,
    IDC_CULL_BACK_FACES = 8071,
    IDC_IMAGE_OPTION = 8072,
    IDC_UNIT_NAME_1 = 3114,
    IDC_UNIT_NAME_2 = 3115,

    IDD_SETTINGS_GRAFIC = 8080,
    IDC_STENCIL_BUFFER = 8082,
    IDC_STEREO_BUFFER = 8081,
    IDC_ANGLE_INCREMENT = 5122,
    IDC_DELAY_TIME = 8085,

    IDD_SETTINGS_COMMON = 8060,
    IDC_UNITS = 8061,

    IDD_EXPORT_COMMON = 1402,
    IDC_NUMBER_FORMAT = 7943,
    IDC_FORCE_DECIMAL_POINT = 7944,
    IDD_EXPORT_IGES = 1443,
    IDC_IGES_NURBS = 1553,
    IDC_IGES_MODEL_SPACE_CURVES = 1554,

    IDD_GRID_SNAP = 8150,
    IDC_GRID_SPACING = 4106,
    IDC_GRID_ON = 8071,
    IDC_SNAP_STEP = 4107,
    IDC_SNAP_ON = 8151,

    IDD_BITMAP_SIZE = 1560,
    IDC_BITMAP_WIDTH = 1561,
    IDC_BITMAP_HEIGHT = 1562,
    IDC_KEEP_PROPORTIONS = 1563
};

enum SettingsText : UINT {
    IDS_BUFFER_CHANGED_CAPTION = 14122,
    IDS_BUFFER_CHANGED = 14123,
    IDS_SETTINGS_CAPTION = 14124
};

// The profile values of the Grafic page, section "Settings".
inline constexpr const char* kStencilBufferEntry = "Stencil Buffer";
inline constexpr const char* kStereoBufferEntry = "Stereo Buffer";
inline constexpr const char* kAngleIncrementEntry = "Angle Increment";
inline constexpr const char* kDelayTimeEntry = "Delay time";
inline constexpr double kDefaultAngleIncrement = 3.0;
inline constexpr double kDefaultDelayTime = 0.0;

inline constexpr int kSettingsEditLimit = 40;
inline constexpr const char* kSettingsFormat = "%.4g";

// The ranges of the edits, in millimetres; scaled by UnitFactor() for the
// unit shown (the lengths themselves are stored in millimetres and shown
// converted, MmPerShownUnit).
inline constexpr double kMeshToleranceMin = 0.01;
inline constexpr double kMeshToleranceMax = 10.0;
inline constexpr double kMeshMaxLengthMin = 0.1;
inline constexpr double kMeshMaxLengthMax = 1000.0;
inline constexpr double kGridMin = 0.001;
inline constexpr double kGridMax = 1000.0;
inline constexpr double kAngleIncrementMin = 1.0;
inline constexpr double kAngleIncrementMax = 45.0;
inline constexpr double kDelayTimeMin = 0.0;
inline constexpr double kDelayTimeMax = 2.0;

// The bitmap size range in pixels.
inline constexpr int kBitmapSizeMin = 100;
inline constexpr int kBitmapSizeMax = 4096;

// 1 for millimetres, 0.04 for inches (g_nUnits).
double UnitFactor();
// Sets g_nUnits and g_strUnitName ("mm", "inch").
void SetViewerUnits(int units);

// A property page's part of the sheet: changed flags and the Apply state.
class CPageLogic {
public:
    virtual ~CPageLogic() = default;
    virtual void OnInitDialog() = 0;
    virtual void OnSetActive() {}
    // False: the page stays active (a message was shown).
    virtual bool OnKillActive() = 0;
    virtual void OnApply() {}
    // The sheet is cancelled.
    virtual void OnCancel() {}
    // The framework's SetModified: the sheet enables Apply.
    bool IsPageModified() const { return m_bPageModified; }
    void ClearPageModified() { m_bPageModified = false; }

protected:
    bool m_bPageModified = false;
};

class CSettingsImageLogic : public CPageLogic {
public:
    CSettingsImageLogic(brontal::IDialogControls& controls, CGlobalSettings& settings);
    void OnInitDialog() override;
    void OnSetActive() override { Refresh(); }
    bool OnKillActive() override;
    bool m_bChanged = false;

private:
    void Refresh();
    brontal::IDialogControls& m_controls;
    CGlobalSettings& m_settings;
    CBoundFloatEdit m_tolerance;
    CBoundFloatEdit m_maxLength;
    // The two lengths as shown (unit shown), the settings' in millimetres.
    double m_dShownTolerance = 0.0;
    double m_dShownMaxLength = 0.0;
};

class CSettingsGraficLogic : public CPageLogic {
public:
    CSettingsGraficLogic(brontal::IDialogControls& controls, CProfile& profile);
    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnApply() override;
    bool m_bBufferChanged = false;

private:
    brontal::IDialogControls& m_controls;
    CProfile& m_profile;
    bool m_bStencilAtOpening = false;
    bool m_bStereoAtOpening = false;
    CBoundFloatEdit m_angle;
    CBoundFloatEdit m_delay;
};

class CSettingsCommonLogic : public CPageLogic {
public:
    CSettingsCommonLogic(brontal::IDialogControls& controls, CGlobalSettings& settings);
    void OnInitDialog() override;
    void OnSelectionChanged();
    bool OnKillActive() override;
    // A unit taken when the page was left goes back to the unit at opening:
    // the document's lengths were not converted.
    void OnCancel() override;
    bool m_bChanged = false;

private:
    brontal::IDialogControls& m_controls;
    CGlobalSettings& m_settings;
    int m_nUnitsAtOpening = 0;
    int m_nCurrentUnits = 0;
};

class CExportCommonLogic : public CPageLogic {
public:
    CExportCommonLogic(brontal::IDialogControls& controls, CGlobalSettings& settings, bool& sheetModified);
    void OnInitDialog() override;
    bool OnKillActive() override;

private:
    brontal::IDialogControls& m_controls;
    CGlobalSettings& m_settings;
    bool& m_bSheetModified;
};

class CExportIgesLogic : public CPageLogic {
public:
    CExportIgesLogic(brontal::IDialogControls& controls, CGlobalSettings& settings, bool& sheetModified);
    void OnInitDialog() override;
    bool OnKillActive() override;

private:
    brontal::IDialogControls& m_controls;
    CGlobalSettings& m_settings;
    bool& m_bSheetModified;
};

class CGridSnapLogic {
public:
    explicit CGridSnapLogic(brontal::IDialogControls& controls);
    void OnInitDialog();
    // True when the dialog ends with IDOK (the values stored).
    bool OnOK();
    // Spacing 10.0, step 0.1, grid on, snap off until the caller sets them;
    // the lengths in millimetres, shown in the viewer's unit.
    GridSnapValues m_values;

private:
    brontal::IDialogControls& m_controls;
    CBoundFloatEdit m_spacing;
    CBoundFloatEdit m_step;
    double m_dShownSpacing = 0.0;
    double m_dShownStep = 0.0;
};

class CBitmapSizeLogic {
public:
    explicit CBitmapSizeLogic(brontal::IDialogControls& controls);
    void OnInitDialog();
    // Focus leaves the width, or the check box is clicked.
    void FitHeightToWidth();
    // Focus leaves the height.
    void FitWidthToHeight();
    // False: the dialog stays open. Otherwise it ends with `result`: 1 when
    // the size changed (stored), else 0.
    bool OnOK(int& result);

    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dProportion = 1.0;

private:
    brontal::IDialogControls& m_controls;
    CBoundIntEdit m_width;
    CBoundIntEdit m_height;
};

// The fitting rules of the bitmap-size dialog, on plain numbers: the other
// side from one side and the proportion width / height, truncated and
// clamped to 100 to 4096; when the clamp bites, the given side follows
// the clamped one.
struct BitmapSize {
    int width;
    int height;
};
BitmapSize FitHeightToWidth(int width, double proportion);
BitmapSize FitWidthToHeight(int height, double proportion);

} // namespace qap
