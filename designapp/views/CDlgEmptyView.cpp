/*
 * Fills a notice dialog from three numbers that must be set before OnInitDialog runs, then fits
 * the window to the resulting texts and picture.
 */
#include "designapp/views/CDlgEmptyView.h"

#include "designapp/views/CViewArtwork.h"

#include "platform/CString.h"

#include <wx/statbmp.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace brontal {

namespace {
// The width at which the notice's texts wrap (DIPs).
constexpr int kTextWidth = 360;
} // namespace

CDlgEmptyView::CDlgEmptyView(wxWindow* parent) : CPackDialog(parent, IDD) {}

bool CDlgEmptyView::OnInitDialog()
{
    const std::pair<UINT, int> texts[] = {{m_nFirstTextId, IDC_FIRST_TEXT}, {m_nSecondTextId, IDC_SECOND_TEXT}};
    for (const auto& [textId, control] : texts) {
        if (textId == 0)
            continue;
        CString text;
        text.LoadString(textId);
        if (auto* label = GetItem<wxStaticText>(control)) {
            label->SetLabel(wxString::FromUTF8(text.GetString()));
            // Wrap breaks the label as it stands, so it has to follow SetLabel. FromDIP makes 360
            // into 540 pixels at 150 percent scaling.
            label->Wrap(FromDIP(kTextWidth));
            // Drops the old minimum and cached best size, so that the sizer measures the wrapped
            // text.
            label->SetMinSize(wxDefaultSize);
            label->InvalidateBestSize();
        }
    }
    if (auto* picture = GetItem<wxStaticBitmap>(IDC_PICTURE)) {
        // An unknown number gives an empty picture.
        picture->SetBitmap(m_nBitmapId != 0 ? CViewArtwork::GetBitmap(m_nBitmapId) : wxBitmap());
        picture->Show(m_nBitmapId != 0);
    }
    if (wxSizer* sizer = GetSizer())
        sizer->SetSizeHints(this);
    Layout();
    return true;
}

} // namespace brontal
