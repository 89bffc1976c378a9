/*
 * Lets the user edit a view's stereo mode and its shift, base and distance in a two-page sheet
 * that works on a copy. FromView fills a CStereoSheetValues, RunStereoSheet shows the dialog on
 * it, and ApplyToView writes the result back. The dialog stores a page's controls when the page is
 * left and loads the sliders when the eye page is shown. Shift, base and distance sit at indices
 * 0, 1 and 2 of the value arrays, the positions and the slider ids, so these orders must stay in
 * step.
 */
#include "viewer/view/CDlgStereoPropertySheet.h"

#include "viewer/view/CCADView.h"
#include "viewer/view/CQapView.h"

#include "platform/CString.h"
#include "platform/MessageBox.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace qap {

namespace {

constexpr int kSliderIds[3] = {CDlgStereoPropertySheet::IDC_SHIFT, CDlgStereoPropertySheet::IDC_BASE,
                               CDlgStereoPropertySheet::IDC_DISTANCE};
// Index i stands for stereo mode i + 1; the constructor and LeaveCurrentPage both rely on this.
constexpr int kModeIds[3] = {CDlgStereoPropertySheet::IDC_MODE_ANAGLYPH,
                             CDlgStereoPropertySheet::IDC_MODE_QUAD_BUFFER,
                             CDlgStereoPropertySheet::IDC_MODE_STENCIL};

wxString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return wxString::FromUTF8(text.GetString());
}

// A page from the pack's layout, or an empty panel when the pack has none.
wxWindow* LoadPage(wxWindow* book, UINT id)
{
    if (wxPanel* panel = wxXmlResource::Get()->LoadPanel(book, wxString::Format("IDD_%u", id)))
        return panel;
    // In an empty panel GetSlider and GetModeButton find nothing and return null, and their
    // callers then skip the control.
    return new wxPanel(book, wxID_ANY);
}

void ShowWarning(UINT textId, UINT captionId)
{
    CString text, caption;
    text.LoadString(textId);
    caption.LoadString(captionId);
    MessageBox(text.GetString(), caption.GetString(), MB_OK | MB_ICONWARNING);
}

} // namespace

// ---- the values ----

CStereoSheetValues CStereoSheetValues::FromView(const CCADView& view)
{
    CStereoSheetValues v;
    v.m_nMode = view.m_nStereoMode;
    v.m_default = {kDefaultStereoShift, kDefaultStereoBase, kDefaultStereoDistance};
    v.m_max = {view.m_dStereoShiftMax, view.m_dStereoBaseMax, view.m_dStereoDistanceMax};
    v.m_value = {view.m_dStereoShift, view.m_dStereoBase, view.m_dStereoDistance};
    return v;
}

int CStereoSheetValues::SliderPosition(double value, double max)
{
    // A maximum of 0 would divide by zero, so it gives position 0. Otherwise a value of 1 with
    // maximum 3 gives int(33.33) = 33.
    if (max == 0.0)
        return 0;
    return int(double(kSliderMax) * value / max);
}

double CStereoSheetValues::SliderValue(int position, double max)
{
    // Undoes SliderPosition except for the truncation: position 33 with maximum 3 gives 0.99, not
    // 1.
    return position * 0.01 * max;
}

void CStereoSheetValues::LeaveModePage(int checkedMode)
{
    if (checkedMode != m_nMode)
        m_nMode = BYTE(checkedMode);
}

std::array<int, 3> CStereoSheetValues::ShowEyePage()
{
    // Cancel resets nothing until this flag is set. The positions recorded below are what
    // LeaveEyePage compares with to detect a moved slider.
    m_bEyePageCreated = true;
    for (int i = 0; i < 3; ++i)
        m_initialPositions[size_t(i)] = SliderPosition(m_value[size_t(i)], m_max[size_t(i)]);
    return m_initialPositions;
}

void CStereoSheetValues::LeaveEyePage(const std::array<int, 3>& positions)
{
    for (size_t i = 0; i < 3; ++i) {
        // The value is recomputed from its position whether or not the slider moved, so it takes
        // on the slider's steps of one hundredth of the maximum.
        m_value[i] = SliderValue(positions[i], m_max[i]);
        if (positions[i] != m_initialPositions[i])
            m_bChanged = true;
    }
}

void CStereoSheetValues::Cancel()
{
    if (!m_bEyePageCreated)
        return;
    m_value = m_default;
    // The recorded positions follow the defaults because FinishCancel sets the sliders from them.
    for (size_t i = 0; i < 3; ++i)
        m_initialPositions[i] = SliderPosition(m_default[i], m_max[i]);
}

bool CStereoSheetValues::ApplyToView(CCADView& view) const
{
    // Kept to put back a refused mode, and to tell below whether the view's mode really changed.
    const BYTE old = view.m_nStereoMode;
    bool refused = false;
    view.m_nStereoMode = m_nMode;
    if (m_nMode == STEREO_QUAD_BUFFER && !view.m_bStereoBuffer) {
        view.m_nStereoMode = old;
        refused = true;
        ShowWarning(IDS_NO_QUAD_BUFFER, IDS_NO_QUAD_BUFFER_CAPTION);
    } else if (m_nMode == STEREO_STENCIL && !view.m_bStencilBuffer) {
        view.m_nStereoMode = old;
        refused = true;
        ShowWarning(IDS_NO_STENCIL, IDS_NO_STENCIL_CAPTION);
    }
    // The three values are taken even when the mode was refused.
    view.m_dStereoShift = m_value[SHIFT];
    view.m_dStereoBase = m_value[BASE];
    view.m_dStereoDistance = m_value[DISTANCE];
    if (view.m_nStereoMode != old || m_bChanged)
        view.Invalidate();
    return refused;
}

// ---- the sheet ----

CDlgStereoPropertySheet::CDlgStereoPropertySheet(wxWindow* parent, CStereoSheetValues& values)
    : m_values(values)
{
    Create(parent, wxID_ANY, Text(IDS_CAPTION));
    SetName("stereo_sheet");
    CreateButtons(wxOK | wxCANCEL);
    wxBookCtrlBase* book = GetBookCtrl();
    m_pModePage = LoadPage(book, IDD_MODE);
    m_pEyePage = LoadPage(book, IDD_EYE);
    book->AddPage(m_pModePage, m_pModePage->GetLabel().empty() ? wxString("Mode") : m_pModePage->GetLabel());
    book->AddPage(m_pEyePage, m_pEyePage->GetLabel().empty() ? wxString("Eyes") : m_pEyePage->GetLabel());
    for (int id : kSliderIds)
        if (wxSlider* slider = GetSlider(id)) {
            slider->SetRange(0, CStereoSheetValues::kSliderMax);
            slider->SetTickFreq(CStereoSheetValues::kTickFrequency);
            slider->SetLineSize(1);
            slider->SetPageSize(CStereoSheetValues::kPageSize);
        }
    // The mode page's initialisation.
    const int checked = m_values.CheckedMode();
    // CheckedMode turns mode 0 into 1, so the index starts at 0; mode 3 gives index 2, the last
    // entry.
    if (wxRadioButton* button = GetModeButton(kModeIds[checked - 1]))
        button->SetValue(true);
    m_nShownPage = 0;
    // Bound once both pages are in the book, so that building it does not run these handlers.
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CDlgStereoPropertySheet::OnPageChanging, this);
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CDlgStereoPropertySheet::OnPageChanged, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FinishOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FinishCancel(); }, wxID_CANCEL);
    LayoutDialog();
}

wxSlider* CDlgStereoPropertySheet::GetSlider(int id) const
{
    return m_pEyePage ? dynamic_cast<wxSlider*>(m_pEyePage->FindWindow(id)) : nullptr;
}

wxRadioButton* CDlgStereoPropertySheet::GetModeButton(int id) const
{
    return m_pModePage ? dynamic_cast<wxRadioButton*>(m_pModePage->FindWindow(id)) : nullptr;
}

void CDlgStereoPropertySheet::ShowEyeValues()
{
    const std::array<int, 3> positions = m_values.ShowEyePage();
    for (int i = 0; i < 3; ++i)
        if (wxSlider* slider = GetSlider(kSliderIds[i]))
            slider->SetValue(positions[size_t(i)]);
}

void CDlgStereoPropertySheet::LeaveCurrentPage()
{
    if (m_nShownPage == 0) {
        for (int i = 0; i < 3; ++i)
            if (wxRadioButton* button = GetModeButton(kModeIds[i]); button && button->GetValue())
                m_values.LeaveModePage(i + 1);
    } else if (m_nShownPage == 1) {
        // Starting from the recorded positions makes a missing slider count as unmoved.
        std::array<int, 3> positions = m_values.m_initialPositions;
        for (int i = 0; i < 3; ++i)
            if (wxSlider* slider = GetSlider(kSliderIds[i]))
                positions[size_t(i)] = slider->GetValue();
        m_values.LeaveEyePage(positions);
    }
}

void CDlgStereoPropertySheet::ShowPage(int page)
{
    if (page == m_nShownPage)
        return;
    LeaveCurrentPage();
    // ChangeSelection sends no page events, so leaving and showing are done by hand here.
    // m_nShownPage must still name the old page when LeaveCurrentPage runs.
    GetBookCtrl()->ChangeSelection(size_t(page));
    m_nShownPage = page;
    if (page == 1)
        ShowEyeValues();
}

void CDlgStereoPropertySheet::OnPageChanging(wxBookCtrlEvent& event)
{
    // Runs before the switch, while m_nShownPage still names the page being left.
    LeaveCurrentPage();
    event.Skip();
}

void CDlgStereoPropertySheet::OnPageChanged(wxBookCtrlEvent& event)
{
    m_nShownPage = event.GetSelection();
    if (m_nShownPage == 1)
        ShowEyeValues();
    event.Skip();
}

void CDlgStereoPropertySheet::FinishOK()
{
    // The page open at OK gets no page change, so it is stored here.
    LeaveCurrentPage();
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void CDlgStereoPropertySheet::FinishCancel()
{
    // Comes before the slider loop, which reads the positions it resets. The open page is not
    // stored, but a mode stored by an earlier page change stays.
    m_values.Cancel();
    for (int i = 0; i < 3; ++i)
        if (wxSlider* slider = GetSlider(kSliderIds[i]); slider && m_values.m_bEyePageCreated)
            slider->SetValue(m_values.m_initialPositions[size_t(i)]);
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void RunStereoSheet(wxWindow* parent, CStereoSheetValues& values)
{
    // No result code is returned: whichever button closed the sheet, the outcome is what values
    // now holds.
    CDlgStereoPropertySheet sheet(parent, values);
    sheet.ShowModal();
}

} // namespace qap
