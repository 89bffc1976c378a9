// The stereo property sheet of a view (command 15041): the stereo mode page
// (layout 8130: radio buttons 8131, 8132, 8133 for modes 1, 2, 3) and the eye
// page (layout 8140: sliders 8141 shift, 3602 base, 8142 distance). The
// sheet works on copies (CStereoSheetValues); the view's handler takes them
// back and refuses quad-buffer stereo without stereo buffers and stencil
// stereo without a stencil buffer.
#pragma once

#include "platform/Types.h"

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <array>

class wxSlider;
class wxRadioButton;

namespace qap {

class CCADView;

// The values the sheet edits and the rules of its pages.
struct CStereoSheetValues {
    enum : int { kSliderMax = 100, kTickFrequency = 10, kPageSize = 10 };
    enum : int { SHIFT = 0, BASE = 1, DISTANCE = 2 };

    BYTE m_nMode = 1;
    bool m_bChanged = false;
    std::array<double, 3> m_default{};
    std::array<double, 3> m_max{};
    std::array<double, 3> m_value{};
    // The eye page: created (shown at least once) and its positions then.
    bool m_bEyePageCreated = false;
    std::array<int, 3> m_initialPositions{};

    static CStereoSheetValues FromView(const CCADView& view);

    // Slider position of a value: 100 x value / maximum, truncated.
    static int SliderPosition(double value, double max);
    // A value from a position: position x 0.01 x maximum.
    static double SliderValue(int position, double max);

    // The mode page: the radio button to check (a mode below 2 checks the first).
    int CheckedMode() const { return m_nMode < 2 ? 1 : m_nMode; }
    void LeaveModePage(int checkedMode);
    // The eye page: its positions when shown; taken back when left.
    std::array<int, 3> ShowEyePage();
    void LeaveEyePage(const std::array<int, 3>& positions);
    // Cancel: once the eye page was created, every value becomes its default.
    void Cancel();

    // The handler's steps 2 to 4: the mode taken with its refusals (a
    // warning box each), the three values copied, the view invalidated
    // when the mode changed or a slider moved. Answers whether a mode was
    // refused.
    bool ApplyToView(CCADView& view) const;
};

class CDlgStereoPropertySheet : public wxPropertySheetDialog {
public:
    enum : UINT {
        IDS_CAPTION = 14124,
        IDD_MODE = 8130,
        IDD_EYE = 8140,
        IDC_MODE_ANAGLYPH = 8131,
        IDC_MODE_QUAD_BUFFER = 8132,
        IDC_MODE_STENCIL = 8133,
        IDC_SHIFT = 8141,
        IDC_BASE = 3602,
        IDC_DISTANCE = 8142,
    };

    CDlgStereoPropertySheet(wxWindow* parent, CStereoSheetValues& values);

    // Shows the eye page (it is created then) or the mode page.
    void ShowPage(int page);
    // Leaves the current page, storing it; OK and Cancel as the buttons do.
    void LeaveCurrentPage();
    void FinishOK();
    void FinishCancel();

    wxSlider* GetSlider(int id) const;
    wxRadioButton* GetModeButton(int id) const;

private:
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void ShowEyeValues();

    CStereoSheetValues& m_values;
    wxWindow* m_pModePage = nullptr;
    wxWindow* m_pEyePage = nullptr;
    int m_nShownPage = -1;
};

// Shows the sheet modally on the values; Cancel resets as the page says.
void RunStereoSheet(wxWindow* parent, CStereoSheetValues& values);

} // namespace qap
