/*
 * Shows tips one at a time in a dialog that owns the CTipReader supplying the text and the
 * start-up choice. The reader is created first and has its first text by the time ShowTip runs.
 * The next-tip button makes it read on and shows the result, and OK stores the check box. The
 * dialog also paints the bulb frame, whose width sets where the tip's text wraps.
 */
#include "designapp/CTipDlg.h"

#include "appshell/CArtwork.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>

namespace brontal {

CTipDlg::CTipDlg(wxWindow* parent, const char* path)
    : CPackDialog(parent, IDD), m_reader(std::make_unique<CTipReader>(path))
{
    m_bStartup = m_reader->GetShowAtStartup();
    // Without a loaded layout there are no controls to bind.
    if (!IsLoaded())
        return;
    Bind(wxEVT_BUTTON, &CTipDlg::OnNextTip, this, IDC_NEXTTIP);
    Bind(wxEVT_BUTTON, &CTipDlg::OnOK, this, wxID_OK);
    if (wxWindow* frame = GetDlgItem(IDC_BULB))
        frame->Bind(wxEVT_PAINT, &CTipDlg::OnPaintBulb, this);
}

bool CTipDlg::OnInitDialog()
{
    if (auto* box = GetItem<wxCheckBox>(IDC_STARTUP))
        box->SetValue(m_bStartup);
    // Without a file the reader has no further tip to give, so the button is greyed.
    if (!m_reader->IsFileOpen())
        if (wxWindow* next = GetDlgItem(IDC_NEXTTIP))
            next->Disable();
    ShowTip();
    return true;
}

void CTipDlg::ShowTip()
{
    auto* text = GetItem<wxStaticText>(IDC_TIPSTRING);
    if (!text)
        return;
    CString tip = m_reader->GetTip();
    // The tip is a line as read from the file, with its line end, which would show as an extra
    // empty line.
    tip.TrimRight("\r\n");
    text->SetLabel(wxString::FromUTF8(tip.GetString()));
    if (wxWindow* frame = GetDlgItem(IDC_BULB))
        text->Wrap(frame->GetClientSize().x - 24);
    Layout();
}

void CTipDlg::OnNextTip(wxCommandEvent&)
{
    m_reader->GetNextTipString();
    ShowTip();
}

void CTipDlg::OnOK(wxCommandEvent&)
{
    if (auto* box = GetItem<wxCheckBox>(IDC_STARTUP))
        m_bStartup = box->GetValue();
    // The choice is stored here only, not when the box is clicked.
    m_reader->StoreShowAtStartup(m_bStartup);
    EndModal(wxID_OK);
}

void CTipDlg::OnPaintBulb(wxPaintEvent& event)
{
    auto* frame = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!frame)
        return;
    // wxWidgets needs a wxPaintDC on the painted window in a paint handler, here the frame and not
    // the dialog.
    wxPaintDC dc(frame);
    const wxSize size = frame->GetClientSize();
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxBitmap bulb = CArtwork::GetBitmap(CArtwork::IDB_LIGHTBULB);
    dc.DrawBitmap(bulb, 8, 8, true);
    CString heading;
    heading.LoadString(IDS_TIP_HEADING);
    wxFont font = frame->GetFont().Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.4);
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    const wxString text = wxString::FromUTF8(heading.GetString());
    const wxSize extent = dc.GetTextExtent(text);
    // Starts 12 pixels right of the bulb and is centred on its height: a bulb of 32 and a text of
    // 20 give y = 8 + 6 = 14.
    dc.DrawText(text, 8 + bulb.GetWidth() + 12, 8 + (bulb.GetHeight() - extent.y) / 2);
}

} // namespace brontal
