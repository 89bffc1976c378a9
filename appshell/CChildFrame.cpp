#include "appshell/CChildFrame.h"

#include "appshell/CArtwork.h"

namespace brontal {

CChildFrame::CChildFrame(wxDocument* doc, wxView* view, wxAuiMDIParentFrame* parent, ECaption style)
    : m_style(style)
{
    // Created here rather than by the base's constructor, so that the window
    // is realised with this class's GTKHandleRealized in place.
    Create(doc, view, parent, wxID_ANY, doc ? doc->GetUserReadableName() : wxString(), wxDefaultPosition,
           wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxMAXIMIZE);
    SetIcon(CArtwork::SmallProgramIcon());
}

#ifdef __WXGTK3__
void CChildFrame::GTKHandleRealized()
{
    // A tab child is a plain GTK container inside the parent's notebook, yet
    // its class derives from the top-level window, whose realisation treats
    // the container as a GtkWindow (resize grip, decorations) and makes GTK
    // print a failed cast and a critical assertion for every new document
    // window. Only the plain window's part applies here.
    wxWindow::GTKHandleRealized();
}
#endif

int CChildFrame::GetWindowNumber() const
{
    wxDocument* doc = GetDocument();
    if (!doc)
        return 0;
    const wxList& views = doc->GetViews();
    if (views.GetCount() < 2)
        return 0;
    int number = 0;
    for (wxList::compatibility_iterator node = views.GetFirst(); node; node = node->GetNext()) {
        ++number;
        auto* view = static_cast<wxView*>(node->GetData());
        if (view->GetFrame() == this)
            return number;
    }
    return 0;
}

CString CChildFrame::FormatCaption(ECaption style, const CString& docTitle, int windowNumber,
                                   const CString& viewTitle)
{
    if (style == ECaption::Design && windowNumber <= 0)
        windowNumber = 1;
    CString caption;
    caption.Format("%s <%d> %s", docTitle.GetString(), windowNumber, viewTitle.GetString());
    return caption;
}

void CChildFrame::OnUpdateFrameTitle(bool bAddToTitle)
{
    wxDocument* doc = GetDocument();
    if (!doc || !bAddToTitle)
        return;
    CString viewTitle;
    for (wxList::compatibility_iterator node = doc->GetViews().GetFirst(); node; node = node->GetNext()) {
        auto* view = static_cast<wxView*>(node->GetData());
        if (view->GetFrame() != this)
            continue;
        if (auto* source = dynamic_cast<IFrameTitleSource*>(view))
            viewTitle = source->GetTitle();
        break;
    }
    const CString docTitle(doc->GetUserReadableName().utf8_string());
    const CString caption = FormatCaption(m_style, docTitle, GetWindowNumber(), viewTitle);
    const wxString text = wxString::FromUTF8(caption.GetString());
    if (GetTitle() != text)
        SetTitle(text);
}

} // namespace brontal
