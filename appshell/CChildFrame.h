// The frame of each document window, shared by both programs: always
// maximised (a tab of the main frame), with a caption that names the
// document, the window number and the view's title.
#pragma once

#include "platform/CString.h"

#include <wx/defs.h>
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>

namespace brontal {

// What a view tells its frame for the caption.
class IFrameTitleSource {
public:
    virtual ~IFrameTitleSource() = default;
    virtual CString GetTitle() const = 0;
};

using CMDIParentFrameBase = wxDocParentFrameAny<wxAuiMDIParentFrame>;
using CMDIChildFrameBase = wxDocChildFrameAny<wxAuiMDIChildFrame, wxAuiMDIParentFrame>;

class CChildFrame : public CMDIChildFrameBase {
public:
    enum class ECaption { Design, Viewer };

    CChildFrame(wxDocument* doc, wxView* view, wxAuiMDIParentFrame* parent, ECaption style = ECaption::Design);

    // Sets the caption from the document and the view (the framework calls
    // this whenever the title may have changed).
    void OnUpdateFrameTitle(bool bAddToTitle = true);

    // The number of this window among its document's windows: 0 for a
    // document's only window, else 1, 2, ... in the order they were opened.
    int GetWindowNumber() const;

    // The caption text: design program "<title> <n> <view title>" with the
    // number at least 1; viewer "<title> <n> <view title>" with the number
    // as it is.
    static CString FormatCaption(ECaption style, const CString& docTitle, int windowNumber,
                                 const CString& viewTitle);

#ifdef __WXGTK3__
    void GTKHandleRealized() override;
#endif

private:
    ECaption m_style;
};

} // namespace brontal
