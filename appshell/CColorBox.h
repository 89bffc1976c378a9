// The colour button of the design program's dialogs and the plain colour
// field of both programs.
//
// CColorBox is a push button drawn by the program: a colour swatch inside a
// button frame, the caption centred on it, a focus rectangle while it has
// the focus, and a checkerboard over the colour with an embossed caption
// while it is disabled. A click opens the colour dialog; when the user
// accepts a colour it is taken and the click ends there, when the user
// cancels the parent receives the click (wxEVT_BUTTON) as from any button.
// ReplaceDlgItem puts one in place of a dialog's button placeholder.
//
// CColorPreviewWnd paints its whole client area in its colour; layouts hold
// it by the class name "ColorPreviewWnd" (a wxPanel with that subclass).
#pragma once

#include "platform/Types.h"

#include <wx/control.h>
#include <wx/panel.h>

namespace brontal {

// Item states of the drawing.
enum : unsigned {
    COLORBOX_PRESSED = 1,
    COLORBOX_DISABLED = 2,
    COLORBOX_FOCUSED = 4,
};

// Insets of the parts, in pixels from the client edge.
constexpr int kColorBoxOutlineInset = 2;
constexpr int kColorBoxFrameInset = 3;
constexpr int kColorBoxSwatchInset = 5;

// A disabled swatch keeps its colour on the pixels whose x + y is odd.
constexpr bool IsColorBoxDimmedPixel(int x, int y)
{
    return (x + y) % 2 == 0;
}

wxColour ToWxColour(COLORREF colour);
COLORREF FromWxColour(const wxColour& colour);

class CColorBox : public wxControl {
public:
    CColorBox(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // Replaces the parent's control with that number (a button of the
    // layout) by a colour box with its number, caption, place and size;
    // null when there is no such control.
    static CColorBox* ReplaceDlgItem(wxWindow* parent, int id);

    // A new colour is stored and drawn.
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_color; }

    // The click: opens the colour dialog; answers whether the click was
    // handled (a colour was accepted). Unhandled, the parent gets it.
    bool OnClicked();

    // Draws a box of that client size into the device context.
    static void Render(wxWindow* window, wxDC& dc, const wxSize& client, COLORREF colour, const wxString& caption,
                       const wxFont& font, unsigned state);

    bool AcceptsFocus() const override { return IsEnabled(); }

protected:
    // Asks for a colour, starting with the given one; false on cancel.
    virtual bool ChooseColor(COLORREF& colour);
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void Click();

    COLORREF m_color = 0;
    bool m_bPressed = false;
};

class CColorPreviewWnd : public wxPanel {
public:
    CColorPreviewWnd();
    CColorPreviewWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    // The colour of the area; the owner sets it, then refreshes the window.
    COLORREF m_Color = 0;

    static wxClassInfo ms_classInfo;
    wxClassInfo* GetClassInfo() const override { return &ms_classInfo; }
    static wxObject* CreateForLayout() { return new CColorPreviewWnd; }

private:
    void BindEvents();
    void OnErase(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
};

} // namespace brontal
