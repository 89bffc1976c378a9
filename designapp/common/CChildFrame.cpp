/*
 * Keeps the caption of a document's child window up to date. OnUpdateFrameTitle finds the view
 * shown in this frame, takes its title and the window number, and lets FormatCaption join them
 * with the document's name.
 */
#include "designapp/common/CChildFrame.h"

#include "designapp/common/CArtwork.h"

namespace brontal {

CChildFrame::CChildFrame(wxDocument* doc, wxView* view, wxAuiMDIParentFrame* parent, ECaption style)
    : CMDIChildFrameBase(doc, view, parent, wxID_ANY, doc ? doc->GetUserReadableName() : wxString(),
                         wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxMAXIMIZE),
      m_style(style)
{
    SetIcon(CArtwork::SmallProgramIcon());
}

int CChildFrame::GetWindowNumber() const
{
    wxDocument* doc = GetDocument();
    if (!doc)
        return 0;
    const wxList& views = doc->GetViews();
    // A single view needs no number and gives 0; with two or more, the number is the 1-based place
    // of this frame's view in the document's list.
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
    // Design captions start at 1: "Plan", 0 and "Passes" give "Plan <1> Passes", where another
    // style keeps the 0.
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
        // A view without IFrameTitleSource leaves its part of the caption empty.
        if (auto* source = dynamic_cast<IFrameTitleSource*>(view))
            viewTitle = source->GetTitle();
        break;
    }
    const CString docTitle(doc->GetUserReadableName().utf8_string());
    const CString caption = FormatCaption(m_style, docTitle, GetWindowNumber(), viewTitle);
    const wxString text = wxString::FromUTF8(caption.GetString());
    // An unchanged caption is not set again.
    if (GetTitle() != text)
        SetTitle(text);
}

} // namespace brontal
