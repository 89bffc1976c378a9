// The outline-polygon dialog (layout 3100) and its point dialog (3110).
// The rules are in MassPolygonLogic.h.
//
// Use: CDlgPolygon dialog(parent, points); DoModal() answers IDOK when the
// polygon was confirmed (two or more points) or picking in the view was
// asked for (IsPickRequested), 0 when cancelled. The points are the
// caller's copy, edited in place.
#pragma once

#include "designapp/dialogs/MassPolygonLogic.h"
#include "designapp/dialogs/SheetWindows.h"

#include "appshell/CPackDialog.h"

namespace brontal {

class CDlgPolygon : public CPackDialog {
public:
    CDlgPolygon(wxWindow* parent, CVertexArray& points);

    bool OnInitDialog() override;
    void PressButton(int id);
    void PressOK();
    void PressCancel();
    bool IsPickRequested() const { return m_logic.IsPickRequested(); }
    CPolygonLogic& Logic() { return m_logic; }

private:
    CWxDialogControls m_controls;
    CPolygonLogic m_logic;
};

class CDlgKoordinate : public CPackDialog {
public:
    // number: -1 append, 0 insert, n > 0 change point n.
    CDlgKoordinate(wxWindow* parent, int number, CVertex& point);

    bool OnInitDialog() override;
    void PressOK();
    void PressCancel();

private:
    CWxDialogControls m_controls;
    CCoordinateLogic m_logic;
};

} // namespace brontal
