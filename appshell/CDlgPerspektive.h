// The viewing-direction dialog (layout 2700): the axis that points right
// (combo box 2703) and the one that points up (2702), two tilt angles
// chosen on the perspective field (2701) and shown in 12093 and 12094, and
// seven preset buttons (2704 to 2710). The controls are placed at run time
// from the sizes the layout gives them (ComputePerspektiveLayout).
#pragma once

#include "appshell/CPackDialog.h"
#include "appshell/PerspektiveLogic.h"

class wxChoice;
class wxCommandEvent;
class wxMouseEvent;

namespace brontal {

class CPerspektive;

class CDlgPerspektive : public CPackDialog, public SPerspektiveControls {
public:
    enum : UINT { IDD = 2700 };
    static constexpr const char* kAxesMessage = "Achsen m\xC3\xBC\xC3\x9F" "en unterschiedlich sein!";
    static constexpr const char* kAxesCaption = "Error";

    explicit CDlgPerspektive(wxWindow* parent = nullptr);

    void SetSelection(int axis1, int axis2, double angle1, double angle2);
    void GetSelection(int& axis1, int& axis2, double& angle1, double& angle2) const;

    // Loads the preset pictures, lays the controls out, fills the combo
    // boxes and places the marker.
    bool OnInitDialog() override;

    // OK: refuses equal or opposite axes with a message, else takes the
    // axes and the rounded angles and ends with wxID_OK.
    void OnOK();
    // Applies the preset of that button.
    void ApplyPreset(int button);

    CPerspektive* GetField() const;
    wxChoice* GetAxisChoice(int id) const;

private:
    void LayOut();
    // Selects the two axes in the combo boxes, names the third and places
    // the marker at the angles.
    void ShowSelection(double angle1, double angle2);
    void ShowAngles();
    void UpdateLabel();
    void EndDialog(int code);
    void OnAxisChanged(wxCommandEvent& event);
    void OnFieldNotify(wxCommandEvent& event);
    void OnPreset(wxCommandEvent& event);
    void OnPresetDClick(wxMouseEvent& event);
    void OnOKButton(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    wxSize DoGetBestSize() const override;

    int m_nAxis1 = 0;
    int m_nAxis2 = 1;
    double m_dAngle1 = 0.0;
    double m_dAngle2 = 0.0;
    wxSize m_layoutClient;
};

} // namespace brontal
