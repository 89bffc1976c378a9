// The rules of the drawing-layout sheet (CDlgPropertySheetLayout): eight
// pages over one drawing layout, and the paper page's rules that keep
// paper format, size and orientation in step.
#pragma once

#include "designapp/dialogs/BoundPageLogic.h"

#include "rolldesign/sheets/CDrawingSetting.h"

namespace brontal {

enum : UINT {
    IDD_LAYOUT_PAPIER = 6110,
    IDD_LAYOUT_ELEMENT = 6120,
    IDD_LAYOUT_SCALE = 8040,
    IDD_LAYOUT_ABSTAND = 6150,
    IDD_LAYOUT_LINIEN = 6161,
    IDD_LAYOUT_HATCH = 6180,
    IDD_LAYOUT_RAHMEN = 6170,
    IDD_LAYOUT_ANNOTATION = 6200,
};
enum : int {
    IDC_PAPER_FORMAT = 6111,
    IDC_PAPER_WIDTH_MM = 6112,
    IDC_PAPER_HEIGHT_MM = 6113,
    IDC_PAPER_WIDTH_IN = 6114,
    IDC_PAPER_HEIGHT_IN = 6115,
    IDC_PAPER_PORTRAIT = 6116,
    IDC_PAPER_LANDSCAPE = 6117,
    IDC_CENTRE_MARKS = 3204, // annotation page
};
inline constexpr double MM_PER_INCH = 25.4;
inline constexpr double PAPER_MM_MIN = 1.0;
inline constexpr double PAPER_MM_MAX = 2000.0;
inline constexpr double PAPER_IN_MIN = 1.0;
inline constexpr double PAPER_IN_MAX = 100.0;
// Hatch spacings start above 0: a spacing of 0 cannot be drawn.
inline constexpr double HATCH_SPACING_MIN = 0.01;

// The page logic of a layout page other than the paper page, bound to the
// layout's fields.
std::unique_ptr<CBoundPageLogic> MakeLayoutPageLogic(UINT templateId, IDialogControls& controls,
                                                     CDrawingSetting& layout, bool& sheetChanged);

class CLayoutPaperLogic : public CBoundPageLogic {
public:
    CLayoutPaperLogic(IDialogControls& controls, CDrawingSetting& layout, bool& sheetChanged);

    void Init() override;
    void SetActive() override;
    bool KillActive() override;
    void Command(int id, EControlEvent event) override;

private:
    // An edit lost the focus: the first size that differs is taken and the
    // format follows it. False when an edit holds no valid number.
    bool TakeTypedSize();
    void FormatChanged();
    void OrientationClicked();
    void Show();

    CDrawingSetting& m_layout;
};

} // namespace brontal
