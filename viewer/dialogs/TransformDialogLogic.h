// The rules of the four transformation dialogs (translate, rotate, scale,
// mirror), apart from their windows: which edits show which values with
// which ranges, how OK reads and checks them, and the two preset buttons of
// the scale dialog. The dialogs hold the values only; the document applies
// them (CQapDoc::OnTranslate and the others).
//
// Every number edit is limited to 40 characters and shows "%.6g". The
// translation's distance takes any value and also "Minimum" or "Maximum":
// the objects are moved until their lowest (highest) extent along the
// direction lies at 0, which needs a box that holds a point.
#pragma once

#include <memory>

#include "viewer/dialogs/BoundEdits.h"
#include "viewer/model/QapDocInterfaces.h"

namespace qap {

// Layouts and controls of the transformation dialogs.
enum TransformDialogId : int {
    IDD_TRANSLATION = 8000,
    IDD_ROTATION = 8010,
    IDD_DILATATION = 8020,
    IDD_MIRROR = 8030,
    IDC_VECTOR_X = 8001, // 8001 to 8003: direction, axis, factors or normal
    IDC_VECTOR_Y = 8002,
    IDC_VECTOR_Z = 8003,
    IDC_POINT_X = 8011,  // 8011 to 8013: axis point, centre or plane point
    IDC_DISTANCE = 8084,
    IDC_ANGLE = 5122,
    IDC_FACTORS_TO_INCH = 8021,
    IDC_FACTORS_TO_MM = 8022,
    IDC_MOVE_ORIGINALS = 3106
};

// The message of a translation that moves nothing (language pack).
inline constexpr UINT IDS_NO_TRANSLATION = 12103;
inline constexpr const char* kNoAxisMessage = "no axis vector supplied";
inline constexpr const char* kNoNormalMessage = "no normal vector supplied";
inline constexpr const char* kFactorTooSmallMessage = "Expand factor is too small";

inline constexpr int kTransformEditLimit = 40;
inline constexpr const char* kTransformFormat = "%.6g";
// The range of the vector and point edits.
inline constexpr double kTransformRange = 1000000.0;
// The range of the rotation angle, in degrees.
inline constexpr double kAngleRange = 360.0;
// A translation distance below this moves nothing.
inline constexpr double kMinTranslationDistance = 1e-6;
// The factors of the scale dialog's two preset buttons.
inline constexpr double kFactorMmToInch = 1.0 / 25.4;
inline constexpr double kFactorInchToMm = 25.4;

// Three edits in a row (x, y, z) from a first control number.
class CBoundTriple {
public:
    CBoundTriple(brontal::IDialogControls& controls, int firstId);
    void Attach(bool ranged, double x, double y, double z);
    void Show(double x, double y, double z);
    // Reads x, y, z with messages; false at the first failure.
    bool Read(double& x, double& y, double& z);
    void SelectFirst() { m_edits[0]->SelectAll(); }

private:
    std::unique_ptr<CBoundFloatEdit> m_edits[3];
};

// What the four dialogs share: a vector, a point (not the translation) and
// the move check box.
class CTransformLogic {
public:
    virtual ~CTransformLogic() = default;
    // Fills the controls; the first edit gets its text selected.
    virtual void OnInitDialog() = 0;
    // Reads and checks; true when the dialog ends with IDOK. A failed read
    // or check has shown its message and keeps the dialog open.
    virtual bool OnOK() = 0;

protected:
    explicit CTransformLogic(brontal::IDialogControls& controls);
    bool ReadVector(CVektor& v) { return m_vector.Read(v.x, v.y, v.z); }
    bool ReadPoint(CVertex& p) { return m_point.Read(p.x, p.y, p.z); }
    BOOL ReadMoveFlag() const { return m_controls.GetCheck(IDC_MOVE_ORIGINALS) ? TRUE : FALSE; }

    brontal::IDialogControls& m_controls;
    CBoundTriple m_vector;
    CBoundTriple m_point;
};

class CTranslationLogic : public CTransformLogic {
public:
    // Direction (0, 0, 0), distance 0, move on, empty box.
    explicit CTranslationLogic(brontal::IDialogControls& controls);
    void OnInitDialog() override;
    bool OnOK() override;

    // The caller sets m_box before the dialog is shown.
    TranslationValues m_values;

private:
    CBoundFloatEdit m_distance;
};

class CRotationLogic : public CTransformLogic {
public:
    // Axis (0, 0, 1), point (0, 0, 0), angle 0, move off.
    explicit CRotationLogic(brontal::IDialogControls& controls);
    void OnInitDialog() override;
    bool OnOK() override;

    RotationValues m_values; // m_dAngle in radians

private:
    CBoundFloatEdit m_angle;
};

class CDilatationLogic : public CTransformLogic {
public:
    // Factors (1, 1, 1), centre (0, 0, 0), move on.
    explicit CDilatationLogic(brontal::IDialogControls& controls);
    void OnInitDialog() override;
    bool OnOK() override;
    // The preset buttons: all three factors 1/25.4 or 25.4.
    void SetAllFactors(double factor);

    DilatationValues m_values;
};

class CMirrorLogic : public CTransformLogic {
public:
    // Normal (1, 0, 0), plane point (0, 0, 0), move off.
    explicit CMirrorLogic(brontal::IDialogControls& controls);
    void OnInitDialog() override;
    bool OnOK() override;

    MirrorValues m_values;
};

} // namespace qap
