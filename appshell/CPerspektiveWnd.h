// The perspective field: a square on which the user places a marker with
// the mouse or the arrow keys (Shift: five pixels a step) to choose two
// tilt angles from -50 to +50 degrees. It draws a cross of axes, the angle
// rectangles with their degrees, the name of the axis that points at the
// viewer, the marker, a crosshair under the mouse and a focus edge. Every
// change repaints the whole field from a back buffer (no XOR drawing).
//
// Layouts hold the field by the class name "Perspektive" (a wxPanel with
// that subclass). It tells its parent of a new marker position and of a
// double click with a CPerspektiveEvent (codes PERSPEKTIVE_CHANGED and
// PERSPEKTIVE_ACCEPT).
#pragma once

#include "appshell/PerspektiveLogic.h"

#include <wx/event.h>
#include <wx/panel.h>

namespace brontal {

// Notification codes of the field.
enum : int {
    PERSPEKTIVE_CHANGED = 0, // the marker moved
    PERSPEKTIVE_ACCEPT = 5,  // double click
};

// A wxCommandEvent with the field's id; GetInt() is the code.
wxDECLARE_EVENT(EVT_PERSPEKTIVE, wxCommandEvent);

// Registers the class name "Perspektive" for layouts; answers whether it
// is known (it registers itself at start, calling again does nothing).
bool RegisterPerspektiveClass();

class CPerspektive : public wxPanel {
public:
    CPerspektive();
    CPerspektive(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    // Places the marker at the angles, repaints and tells the parent.
    void SetAngles(double angle1, double angle2);
    void GetAngles(double& angle1, double& angle2) const;
    // The name of the axis that points at the viewer, "+Z" at start.
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }

    const CPerspektiveField& GetField() const { return m_field; }
    bool IsCrosshairShown() const { return m_bCrosshair; }

    static wxClassInfo ms_classInfo;
    wxClassInfo* GetClassInfo() const override { return &ms_classInfo; }
    static wxObject* CreateForLayout() { return new CPerspektive; }

private:
    void BindEvents();
    void Notify(int code);
    void SyncSize();
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnSize(wxSizeEvent& event);

    CPerspektiveField m_field;
    wxString m_label = "+Z";
    bool m_bCrosshair = false;
    int m_crossX = 0, m_crossY = 0;
};

} // namespace brontal
