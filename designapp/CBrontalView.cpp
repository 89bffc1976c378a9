#include "designapp/CBrontalView.h"

#include "designapp/CMainFrame.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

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
    // The menu of a document window.
    if (wxMenuBar* menuBar = wxXmlResource::Get()->LoadMenuBar("IDR_10006")) {
        if (auto* mainFrame = dynamic_cast<CMainFrame*>(parent))
            mainFrame->PrepareMenuBar(menuBar);
        frame->SetMenuBar(menuBar);
    }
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
    // The recent-file list must forget this window's menu before it goes.
    if (auto* frame = dynamic_cast<wxFrame*>(GetFrame()); frame && frame->GetMenuBar()) {
        wxMenuBar* menuBar = frame->GetMenuBar();
        for (size_t m = 0; m < menuBar->GetMenuCount(); ++m)
            if (wxMenuItem* mru = menuBar->GetMenu(m)->FindItem(XRCID("mru")); mru && mru->GetSubMenu())
                GetDocumentManager()->FileHistoryRemoveMenu(mru->GetSubMenu());
    }
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

void CBrontalView::OnChangeFilename()
{
    if (auto* frame = dynamic_cast<CChildFrame*>(GetFrame()))
        frame->OnUpdateFrameTitle();
}

CString CBrontalView::GetTitle() const
{
    CString title;
    title.LoadString(m_nTitleId);
    return title;
}

} // namespace brontal
