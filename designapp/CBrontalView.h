// The design program's main view: for now the window that a document frame
// shows and the title its frame puts in the caption; its drawing modes come
// with the view's own work.
#pragma once

#include "designapp/common/CChildFrame.h"
#include "designapp/DesignCommands.h"

#include "platform/Types.h"

#include <wx/docview.h>

namespace brontal {

class CBrontalView : public wxView, public IFrameTitleSource {
public:
    enum : UINT { IDS_TITLE_FINISHED_PRODUCT = 12233 }; // the title of the first view mode

    CBrontalView() = default;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    bool OnClose(bool deleteWindow) override;
    void OnChangeFilename() override;

    CString GetTitle() const override;
    UINT GetViewMode() const { return m_nViewMode; }

private:
    UINT m_nViewMode = ID_MODE_FINISHED_PRODUCT;
    UINT m_nTitleId = IDS_TITLE_FINISHED_PRODUCT;
    wxWindow* m_pCanvas = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CBrontalView);
};

} // namespace brontal
