#include "designapp/CBrontalView.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/window.h>

namespace brontal {

wxIMPLEMENT_DYNAMIC_CLASS(CBrontalView, wxView);

namespace {

// The drawing area of a view: paints through the view.
class CViewCanvas : public wxWindow {
public:
    CViewCanvas(wxWindow* parent, wxView* view) : wxWindow(parent, wxID_ANY), m_view(view)
    {
        SetBackgroundColour(*wxWHITE);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            if (m_view)
                m_view->OnDraw(&dc);
        });
    }
    void Forget() { m_view = nullptr; }

private:
    wxView* m_view;
};

} // namespace

bool CBrontalView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    auto* parent = dynamic_cast<wxAuiMDIParentFrame*>(wxTheApp->GetTopWindow());
    if (!parent)
        return false;
    auto* frame = new CChildFrame(doc, this, parent);
    m_pCanvas = new CViewCanvas(frame, this);
    SetFrame(frame);
    frame->OnUpdateFrameTitle();
    frame->Show();
    return true;
}

void CBrontalView::OnDraw(wxDC* /*dc*/)
{
}

bool CBrontalView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    if (auto* canvas = dynamic_cast<CViewCanvas*>(m_pCanvas))
        canvas->Forget();
    Activate(false);
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

CString CBrontalView::GetTitle() const
{
    CString title;
    title.LoadString(m_nTitleId);
    return title;
}

} // namespace brontal
