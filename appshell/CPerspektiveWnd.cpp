/*
 * Paints a field of axes, nested angle rectangles, a label and a marker, and lets mouse and arrow
 * keys move the marker. The geometry and the marker live in m_field; the window feeds it its
 * client size, draws the shapes it answers and turns input into calls on it. Input handlers change
 * m_field first, then ask for a repaint, and last send EVT_PERSPEKTIVE with a code that tells a
 * change from an acceptance.
 */
#include "appshell/CPerspektiveWnd.h"

#include <wx/dcbuffer.h>

namespace brontal {

wxDEFINE_EVENT(EVT_PERSPEKTIVE, wxCommandEvent);

namespace {

// The colour of the field (the stock light grey).
const wxColour kFieldColour(192, 192, 192);
// The degrees are written this far right of and above a rectangle's corner.
constexpr int kDegreeOffsetX = 2;
constexpr int kDegreeOffsetY = -2;
constexpr int kAngleRects = 5;

void DrawLine(wxDC& dc, const SPixelLine& l)
{
    dc.DrawLine(l.x1, l.y1, l.x2, l.y2);
}

} // namespace

// Written out by hand so that the class is registered under the name "Perspektive", which differs
// from its C++ name; CreateForLayout makes the object when it is created by that name.
wxClassInfo CPerspektive::ms_classInfo(wxT("Perspektive"), &wxPanel::ms_classInfo, nullptr, int(sizeof(CPerspektive)),
                                       CPerspektive::CreateForLayout);

bool RegisterPerspektiveClass()
{
    // Registers nothing itself: the constructor of ms_classInfo did that. True means that the name
    // leads to this very class.
    return wxClassInfo::FindClass("Perspektive") == &CPerspektive::ms_classInfo;
}

CPerspektive::CPerspektive()
{
    // Both constructors bind the handlers, so a window created in two steps reacts like one
    // created at once.
    BindEvents();
}

CPerspektive::CPerspektive(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxWANTS_CHARS | wxBORDER_NONE)
{
    BindEvents();
}

void CPerspektive::BindEvents()
{
    // wxAutoBufferedPaintDC requires this style; the background is then left to OnPaint, which
    // fills the whole area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPerspektive::OnPaint, this);
    Bind(wxEVT_MOTION, &CPerspektive::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CPerspektive::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CPerspektive::OnLeftDClick, this);
    Bind(wxEVT_KEY_DOWN, &CPerspektive::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CPerspektive::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CPerspektive::OnFocus, this);
    Bind(wxEVT_SIZE, &CPerspektive::OnSize, this);
}

void CPerspektive::SyncSize()
{
    // Run before the field is painted or its marker set or moved, so that m_field works with the
    // present size even if no size event has come yet.
    const wxSize size = GetClientSize();
    m_field.SetClientSize(size.x, size.y);
}

void CPerspektive::OnSize(wxSizeEvent& event)
{
    SyncSize();
    Refresh(false);
    event.Skip();
}

void CPerspektive::Notify(int code)
{
    wxCommandEvent event(EVT_PERSPEKTIVE, GetId());
    event.SetEventObject(this);
    event.SetInt(code);
    // Handlers run before this returns, so callers bring m_field up to date first. As a command
    // event it also travels up to the parent windows.
    ProcessWindowEvent(event);
}

void CPerspektive::SetAngles(double angle1, double angle2)
{
    SyncSize();
    m_field.SetAngles(angle1, angle2);
    Refresh(false);
    // Setting the angles from code notifies just as a click does; a handler that calls SetAngles
    // in answer will be entered again.
    Notify(PERSPEKTIVE_CHANGED);
}

void CPerspektive::GetAngles(double& angle1, double& angle2) const
{
    m_field.GetAngles(angle1, angle2);
}

void CPerspektive::SetLabel(const wxString& label)
{
    if (label == m_label)
        return;
    // Repaint the area that the old and the new label cover.
    // Measured in the font that paints it: the parent's.
    const wxWindow& painter = GetParent() ? *GetParent() : *this;
    // An empty label is measured as a blank, which still has the height of a line.
    const wxSize oldSize = painter.GetTextExtent(m_label.empty() ? wxString(" ") : m_label);
    const wxSize newSize = painter.GetTextExtent(label.empty() ? wxString(" ") : label);
    m_label = label;
    const SPixelRect area = m_field.LabelArea(oldSize.x, oldSize.y, newSize.x, newSize.y);
    RefreshRect(wxRect(area.x, area.y, area.width, area.height), false);
}

void CPerspektive::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    SyncSize();
    dc.SetBackground(wxBrush(kFieldColour));
    dc.Clear();
    if (GetParent())
        dc.SetFont(GetParent()->GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);

    for (const SPixelLine& axis : m_field.AxisLines())
        DrawLine(dc, axis);
    for (int i = 0; i < kAngleRects; ++i) {
        const SPixelRect r = m_field.AngleRect(i);
        // The first corner is repeated because DrawLines does not close the outline by itself.
        const wxPoint corners[5] = {{r.x, r.y}, {r.Right(), r.y}, {r.Right(), r.Bottom()}, {r.x, r.Bottom()}, {r.x, r.y}};
        dc.DrawLines(5, corners);
        // Rectangle 0 gets no degrees.
        if (i >= 1) {
            const wxString degrees = wxString::Format("%d", CPerspektiveField::AngleOfRect(i)) + wxString::FromUTF8("\u00B0");
            // With a right edge of 50 and a top of 100 the text starts at (52, 98).
            dc.DrawText(degrees, r.Right() + kDegreeOffsetX, r.y + kDegreeOffsetY);
        }
    }
    // The edge shows the focus by its colour, which is why OnFocus repaints.
    dc.SetPen(HasFocus() ? *wxWHITE_PEN : *wxBLACK_PEN);
    for (const SPixelLine& edge : m_field.FocusEdge())
        DrawLine(dc, edge);

    if (!m_label.empty()) {
        const wxSize size = dc.GetTextExtent(m_label);
        // Aligned to the right: with LabelRight at 200, a label 60 pixels wide starts at 140.
        dc.DrawText(m_label, m_field.LabelRight() - size.x, m_field.LabelTop());
    }
    dc.SetPen(*wxBLACK_PEN);
    for (const SPixelLine& stroke : CPerspektiveField::MarkerStrokes(m_field.GetMarkerX(), m_field.GetMarkerY()))
        DrawLine(dc, stroke);
    // Drawn last, so the dotted lines lie over everything else.
    if (m_bCrosshair) {
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
        for (const SPixelLine& line : m_field.CrosshairLines(m_crossX, m_crossY))
            DrawLine(dc, line);
    }
}

void CPerspektive::OnMotion(wxMouseEvent& event)
{
    // The crosshair stands in for the cursor from the first move on.
    if (!m_bCrosshair)
        SetCursor(wxCursor(wxCURSOR_BLANK));
    m_bCrosshair = true;
    m_crossX = event.GetX();
    m_crossY = event.GetY();
    Refresh(false);
}

void CPerspektive::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    SyncSize();
    m_field.SetMarker(event.GetX(), event.GetY());
    // Before the first mouse move there is no crosshair to bring along.
    if (m_bCrosshair) {
        m_crossX = event.GetX();
        m_crossY = event.GetY();
    }
    Refresh(false);
    Notify(PERSPEKTIVE_CHANGED);
}

void CPerspektive::OnLeftDClick(wxMouseEvent&)
{
    // The first click of the pair has already set the marker through OnLeftDown, so only the
    // acceptance is left to report.
    Notify(PERSPEKTIVE_ACCEPT);
}

void CPerspektive::OnKeyDown(wxKeyEvent& event)
{
    const int step = event.ShiftDown() ? kArrowStepShift : kArrowStep;
    int dx = 0, dy = 0;
    switch (event.GetKeyCode()) {
    case WXK_LEFT: case WXK_NUMPAD_LEFT: dx = -step; break;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: dx = step; break;
    case WXK_UP: case WXK_NUMPAD_UP: dy = -step; break;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: dy = step; break;
    // Other keys are passed on for normal handling.
    default: event.Skip(); return;
    }
    SyncSize();
    // When MoveMarker answers false, neither a repaint nor a notification follows.
    if (m_field.MoveMarker(dx, dy)) {
        Refresh(false);
        Notify(PERSPEKTIVE_CHANGED);
    }
}

void CPerspektive::OnFocus(wxFocusEvent& event)
{
    Refresh(false);
    event.Skip();
}

} // namespace brontal
