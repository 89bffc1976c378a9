/*
 * Draws and runs a colour swatch button and a plain colour field, and converts between COLORREF
 * and wxColour. Mouse and keyboard input both lead to Click, where OnClicked asks ChooseColor for
 * a colour; when none is accepted, the click goes on as a button event. An accepted colour passes
 * through SetColor, whose refresh brings on OnPaint. OnPaint turns the live state into flags for
 * the static Render, which gets colour, caption and state as arguments and needs no CColorBox
 * object.
 */
#include "appshell/CColorBox.h"

#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace brontal {

namespace {

// Room around the caption in the best size.
constexpr int kCaptionMargin = 2 * kColorBoxSwatchInset + 8;

// A client of 75 by 23 with inset 5 gives a rectangle at (5, 5) of 65 by 13. An inset of half the
// client or more gives a zero or negative size, which Render checks for the swatch.
wxRect Inset(const wxSize& client, int n)
{
    return wxRect(n, n, client.x - 2 * n, client.y - 2 * n);
}

} // namespace

// Red sits in the lowest byte, then green, then blue: 0x00FF8040 gives red 64, green 128 and blue
// 255. The top byte is ignored.
wxColour ToWxColour(COLORREF colour)
{
    return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Alpha is dropped and the top byte stays 0, so a COLORREF with bits set there does not survive
// the round trip unchanged.
COLORREF FromWxColour(const wxColour& colour)
{
    return COLORREF(colour.Red()) | (COLORREF(colour.Green()) << 8) | (COLORREF(colour.Blue()) << 16);
}

// ---- CColorBox ----

CColorBox::CColorBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)
{
    // The label must be set before SetInitialSize, which fills in missing dimensions from
    // DoGetBestSize, and that measures the label.
    SetLabel(label);
    // Render fills the whole client area, so nothing has to be erased first; the refreshes in this
    // class pass false for the same reason.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(size);
    Bind(wxEVT_PAINT, &CColorBox::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CColorBox::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, not as a button down; without
    // this binding it would not count as a press.
    Bind(wxEVT_LEFT_DCLICK, &CColorBox::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CColorBox::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CColorBox::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CColorBox::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CColorBox::OnFocus, this);
}

// FindWindow also searches nested children, so the box is created under the old control's own
// parent, which need not be the given window. That parent owns the box; the caller must not delete
// it.
CColorBox* CColorBox::ReplaceDlgItem(wxWindow* parent, int id)
{
    wxWindow* old = parent ? parent->FindWindow(id) : nullptr;
    if (!old || old->GetParent() == nullptr)
        return nullptr;
    wxWindow* owner = old->GetParent();
    auto* box = new CColorBox(owner, id, old->GetLabel(), old->GetPosition(), old->GetSize());
    box->Enable(old->IsEnabled());
    box->SetToolTip(old->GetToolTipText());
    if (wxSizer* sizer = old->GetContainingSizer())
        sizer->Replace(old, box, true);
    box->MoveAfterInTabOrder(old);
    // Destroyed last, because the sizer slot and the tab position are taken over from the old
    // control while it still exists. Pointers to it are invalid from here on.
    old->Destroy();
    return box;
}

void CColorBox::SetColor(COLORREF colour)
{
    if (colour == m_color)
        return;
    m_color = colour;
    Refresh(false);
}

wxSize CColorBox::DoGetBestSize() const
{
    // An empty caption is measured as one letter, so the height still fits a line of text.
    const wxSize text = GetTextExtent(GetLabel().empty() ? wxString("M") : GetLabel());
    // The margin is 2 * 5 + 8 = 18 on each side, so a caption of 40 by 15 asks for 76 by 51.
    return wxSize(text.x + 2 * kCaptionMargin, text.y + 2 * kCaptionMargin);
}

// The argument is written only after OK, so a cancelled dialog leaves the caller's colour as it
// was.
bool CColorBox::ChooseColor(COLORREF& colour)
{
    wxColourData data;
    data.SetColour(ToWxColour(colour));
    data.SetChooseFull(true);
    wxColourDialog dialog(nullptr, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    colour = FromWxColour(dialog.GetColourData().GetColour());
    return true;
}

bool CColorBox::OnClicked()
{
    COLORREF colour = m_color;
    if (!ChooseColor(colour))
        return false;
    SetColor(colour);
    return true;
}

void CColorBox::Click()
{
    if (OnClicked())
        return;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

void CColorBox::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    SetFocus();
    m_bPressed = true;
    // With the mouse captured, the release reaches OnLeftUp even when the pointer has left the box
    // by then.
    CaptureMouse();
    Refresh(false);
    event.Skip();
}

void CColorBox::OnLeftUp(wxMouseEvent& event)
{
    if (!m_bPressed)
        return;
    // The pressed state and the capture end before Click, because Click may open a modal dialog
    // that needs the mouse itself.
    m_bPressed = false;
    if (HasCapture())
        ReleaseMouse();
    Refresh(false);
    // Letting go outside the box abandons the click.
    if (wxRect(GetClientSize()).Contains(event.GetPosition()))
        Click();
}

// Space and Return click at once, without the pressed look. Other keys are skipped so that the
// framework can still use them, for instance Tab for moving on.
void CColorBox::OnKeyDown(wxKeyEvent& event)
{
    if (IsEnabled() && (event.GetKeyCode() == WXK_SPACE || event.GetKeyCode() == WXK_RETURN))
        Click();
    else
        event.Skip();
}

void CColorBox::OnFocus(wxFocusEvent& event)
{
    Refresh(false);
    event.Skip();
}

void CColorBox::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    unsigned state = 0;
    if (m_bPressed)
        state |= COLORBOX_PRESSED;
    if (!IsEnabled())
        state |= COLORBOX_DISABLED;
    if (HasFocus())
        state |= COLORBOX_FOCUSED;
    Render(this, dc, GetClientSize(), m_color, GetLabel(), GetFont(), state);
}

void CColorBox::Render(wxWindow* window, wxDC& dc, const wxSize& client, COLORREF colour, const wxString& caption,
                       const wxFont& font, unsigned state)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    wxRendererNative& renderer = wxRendererNative::Get();

    // 1. The band outside the outline, with the focus rectangle on it.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(wxRect(client));
    if (state & COLORBOX_FOCUSED)
        renderer.DrawFocusRect(window, dc, wxRect(client));
    // 2. The outline.
    dc.SetPen(wxPen(face));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(Inset(client, kColorBoxOutlineInset));
    // 3. The button frame; 4. the swatch painted over its inside.
    int flags = 0;
    if (state & COLORBOX_PRESSED)
        flags |= wxCONTROL_PRESSED;
    if (state & COLORBOX_DISABLED)
        flags |= wxCONTROL_DISABLED;
    // The frame starts 3 pixels in and the swatch 5, so a rim of 2 pixels of the button stays
    // visible.
    renderer.DrawPushButton(window, dc, Inset(client, kColorBoxFrameInset), flags);
    const wxRect swatch = Inset(client, kColorBoxSwatchInset);
    // A client of 10 pixels or less in either direction has no room for a swatch, and then gets no
    // caption either.
    if (swatch.IsEmpty())
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(colour)));
    dc.DrawRectangle(swatch);
    // 5. A disabled box dims its colour with a checkerboard.
    if (state & COLORBOX_DISABLED) {
        dc.SetPen(wxPen(face));
        // The pattern counts from the client's corner, not the swatch's: the first pixel (5, 5)
        // has the sum 10 and is covered, (6, 5) keeps the colour.
        for (int y = swatch.GetTop(); y <= swatch.GetBottom(); ++y)
            for (int x = swatch.GetLeft(); x <= swatch.GetRight(); ++x)
                if (IsColorBoxDimmedPixel(x, y))
                    dc.DrawPoint(x, y);
    }
    // 6. The caption, one pixel lower right while pressed, embossed while
    // disabled.
    if (caption.empty())
        return;
    wxRect area = swatch;
    // The label is centred, so 2 extra pixels of width and height shift it by 1: at width 65 the
    // centre moves from 32.5 to 33.5.
    if (state & COLORBOX_PRESSED)
        area.SetSize(area.GetSize() + wxSize(2, 2));
    // Ellipsize measures with the font of the device context, so the font has to be set first.
    dc.SetFont(font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString shown = wxControl::Ellipsize(caption, dc, wxELLIPSIZE_END, area.width);
    if (state & COLORBOX_DISABLED) {
        // The highlight copy is drawn first, one pixel lower right, so that the grey text lies on
        // top of it.
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
        wxRect shadow = area;
        shadow.Offset(1, 1);
        dc.DrawLabel(shown, shadow, wxALIGN_CENTER);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    } else {
        dc.SetTextForeground(text);
    }
    dc.DrawLabel(shown, area, wxALIGN_CENTER);
}

// ---- CColorPreviewWnd ----

wxClassInfo CColorPreviewWnd::ms_classInfo(wxT("ColorPreviewWnd"), &wxPanel::ms_classInfo, nullptr,
                                           int(sizeof(CColorPreviewWnd)), CColorPreviewWnd::CreateForLayout);

// Serves CreateForLayout, where the object exists before its window does. Both constructors bind
// the same handlers.
CColorPreviewWnd::CColorPreviewWnd()
{
    BindEvents();
}

CColorPreviewWnd::CColorPreviewWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size)
{
    BindEvents();
}

void CColorPreviewWnd::BindEvents()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // OnErase does not skip the event, which keeps the default erasing from running before the
    // paint.
    Bind(wxEVT_ERASE_BACKGROUND, &CColorPreviewWnd::OnErase, this);
    Bind(wxEVT_PAINT, &CColorPreviewWnd::OnPaint, this);
}

void CColorPreviewWnd::OnErase(wxEraseEvent&)
{
    // The paint fills everything.
}

void CColorPreviewWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(m_Color)));
    dc.DrawRectangle(wxRect(GetClientSize()));
}

} // namespace brontal
